// The index a host imports a take by: a take added through the SDK to a file the plug-in wrote goes
// after the file's own, so that "RYXImport -t 0" still imports the file's take and "-t 1" the added
// one, whichever RYX row writes the edited file.
#include "plugin/tests/ryxsornroundtrip.h"
#include "plugin/tests/yryxsweep.h"
#include "sornapi/hscenefile.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace ryxsdk_600;

// The listing's playback range line.
std::string TakeIndexPlayback(const std::string& listing)
{
    const size_t at = listing.find("playback ");
    return at == std::string::npos ? "" : listing.substr(at, listing.find('\n', at) - at);
}

class RyxSornTakeIndexTest : public RyxSornRoundTripTest
{
};

TEST_F(RyxSornTakeIndexTest, ATakeAddedThroughTheSdkComesAfterTheFilesOwn)
{
    ryxsweep::RegisterFormats();
    Build(kRoundTripJointScene);
    ASSERT_FALSE(HasFatalFailure());
    const std::string plugin = Path("rig.ryx");
    ASSERT_TRUE(ExportTo(plugin)) << m_errors;
    for (const int row : {int(YRyxExporter::eRyxBinary), int(YRyxExporter::eRyxAscii), int(YRyxExporter::eRyx5Binary)})
    {
        const std::string where = YRyxExporter::GetFileFormatDescription(row);
        const std::string edited = Path("edited" + std::to_string(row) + ".ryx");
        {
            YRyxSdkManager manager;
            YRyxScene* scene = manager.CreateYRyxScene();
            ASSERT_EQ(ryxsweep::ImportRow(manager, YRyxImporter::eRyxBinary, plugin, "", *scene), "") << where;
            ASSERT_TRUE(scene->CreateTake("Take 002")) << where;
            YRyxTakeInfo info;
            info.mName = "Take 002";
            YTime start, stop;
            start.SetSecondDouble(25.0 / 30.0); // the host counts 30 frames a second ("units -time 8")
            stop.SetSecondDouble(72.0 / 30.0);
            info.mLocalTimeSpan.Set(start, stop);
            info.mReferenceTimeSpan = info.mLocalTimeSpan;
            ASSERT_TRUE(scene->SetTakeInfo(info)) << where;
            YRyxExporter* exporter = manager.CreateYRyxExporter();
            exporter->Initialize(edited.c_str());
            exporter->SetFileFormat(row);
            ASSERT_TRUE(exporter->Export(*scene)) << where << ": " << exporter->GetLastErrorString();
            manager.DestroyYRyxExporter(exporter);
        }
        ASSERT_TRUE(ImportIntoNewSession(edited, "-t 0")) << where << ": " << m_errors;
        EXPECT_EQ(TakeIndexPlayback(HSceneFile::listing()), "playback 1 30") << where;
        ASSERT_TRUE(ImportIntoNewSession(edited, "-t 1")) << where << ": " << m_errors;
        EXPECT_EQ(TakeIndexPlayback(HSceneFile::listing()), "playback 25 72") << where;
    }
}

} // namespace
