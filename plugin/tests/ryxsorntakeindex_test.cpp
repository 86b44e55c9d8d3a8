// The index a host imports a take by: a take added through the SDK to a file the plug-in wrote goes
// after the file's own, so that "RYXImport -t 0" still imports the file's take and "-t 1" the added
// one, whichever RYX row writes the edited file; an unchanged copy of the file of a still rig keeps
// its one take, so that "-t 0" imports it.
#include "plugin/tests/ryxsornroundtrip.h"
#include "plugin/tests/yryxsweep.h"
#include "sornapi/hscenefile.h"

#include <gtest/gtest.h>

#include <functional>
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
protected:
    // Reads the plug-in's file through the SDK, lets the edit change the scene read and writes it
    // in the RYX row; "" or what failed.
    static std::string CopyThroughSdk(const std::string& plugin, int row, const std::string& path,
                                      const std::function<bool(YRyxScene&)>& edit)
    {
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        std::string failure = ryxsweep::ImportRow(manager, YRyxImporter::eRyxBinary, plugin, "", *scene);
        if (failure.empty() && !edit(*scene)) failure = "the edit failed";
        if (!failure.empty()) return failure;
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(row);
        if (!exporter->Export(*scene)) failure = std::string("export: ") + exporter->GetLastErrorString();
        manager.DestroyYRyxExporter(exporter);
        return failure;
    }
    // Adds "Take 002", from frame 25 to 72, after the file's take.
    static bool AddTake(YRyxScene& scene)
    {
        if (!scene.CreateTake("Take 002")) return false;
        YRyxTakeInfo info;
        info.mName = "Take 002";
        YTime start, stop;
        start.SetSecondDouble(25.0 / 30.0); // the host counts 30 frames a second ("units -time 8")
        stop.SetSecondDouble(72.0 / 30.0);
        info.mLocalTimeSpan.Set(start, stop);
        info.mReferenceTimeSpan = info.mLocalTimeSpan;
        return scene.SetTakeInfo(info);
    }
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
        ASSERT_EQ(CopyThroughSdk(plugin, row, edited, AddTake), "") << where;
        ASSERT_TRUE(ImportIntoNewSession(edited, "-t 0")) << where << ": " << m_errors;
        EXPECT_EQ(TakeIndexPlayback(HSceneFile::listing()), "playback 1 30") << where;
        ASSERT_TRUE(ImportIntoNewSession(edited, "-t 1")) << where << ": " << m_errors;
        EXPECT_EQ(TakeIndexPlayback(HSceneFile::listing()), "playback 25 72") << where;
    }
}

// A negative whole number is no take index, as scripts pass it for the file's take: the import takes
// the take it takes without an index; what is no whole number stays refused and imports nothing.
TEST_F(RyxSornTakeIndexTest, ANegativeWholeNumberIsNoTakeIndex)
{
    ryxsweep::RegisterFormats();
    Build(kRoundTripJointScene);
    ASSERT_FALSE(HasFatalFailure());
    const std::string plugin = Path("rig.ryx");
    ASSERT_TRUE(ExportTo(plugin)) << m_errors;
    const std::string edited = Path("two takes.ryx");
    ASSERT_EQ(CopyThroughSdk(plugin, YRyxExporter::eRyxBinary, edited, AddTake), "");
    NewSession();
    const std::string empty = HSceneFile::listing();
    ASSERT_TRUE(ImportIntoNewSession(edited)) << m_errors;
    const std::string plain = HSceneFile::listing();
    ASSERT_NE(plain, empty);
    for (const char* index : {"-1", "-5", "-2147483648"})
    {
        EXPECT_TRUE(ImportIntoNewSession(edited, std::string("-t ") + index)) << index << ": " << m_errors;
        EXPECT_EQ(HSceneFile::listing(), plain) << index;
    }
    for (const char* index : {"abc", "0.5", "-0.5", "-1x"})
    {
        EXPECT_FALSE(ImportIntoNewSession(edited, std::string("-t ") + index)) << index;
        EXPECT_NE(m_errors.find("Use syntax: RYXImport"), std::string::npos) << index << ": " << m_errors;
        EXPECT_EQ(HSceneFile::listing(), empty) << index << ": nothing imported";
    }
}

TEST_F(RyxSornTakeIndexTest, AnUnchangedCopyOfAStillRigKeepsItsTake)
{
    ryxsweep::RegisterFormats();
    Build(RoundTripStillJointScene());
    ASSERT_FALSE(HasFatalFailure());
    const std::string plugin = Path("still.ryx");
    ASSERT_TRUE(ExportTo(plugin)) << m_errors;
    ASSERT_TRUE(ImportIntoNewSession(plugin, "-t 0")) << m_errors;
    const std::string playback = TakeIndexPlayback(HSceneFile::listing());
    EXPECT_EQ(playback, "playback 1 30");
    for (const int row : {int(YRyxExporter::eRyxBinary), int(YRyxExporter::eRyxAscii), int(YRyxExporter::eRyx5Binary)})
    {
        const std::string where = YRyxExporter::GetFileFormatDescription(row);
        const std::string copy = Path("copy" + std::to_string(row) + ".ryx");
        ASSERT_EQ(CopyThroughSdk(plugin, row, copy, [](YRyxScene&) { return true; }), "") << where;
        ASSERT_TRUE(ImportIntoNewSession(copy, "-t 0")) << where << ": " << m_errors;
        EXPECT_EQ(TakeIndexPlayback(HSceneFile::listing()), playback) << where;
    }
}

} // namespace
