// Times a motion export cannot keep, on every motion row of the exporter: a take whose span has no
// bound is refused naming the take and its start or stop; keys outside the frames written are named
// with the take, and so is a start the file keeps no place for; frames numbered from a start past
// 32 bits are refused naming the start where the file numbers its frames so; and a marker seen at
// the origin, which AOA and MCD files take for an occluded one, is named.
#include "io/yryxexporter.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/tests/yryxmocaptest.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxmarker.h"
#include "scene/yryxopticalreference.h"
#include "scene/yryxtakeinfo.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace motiontimestest
{
using namespace ryxmocaptest;

class MotionTimesTest : public MocapTest
{
protected:
    // "Hips" > "Arm" and a marker "Dot" under "Dots", keyed at frames 0, 10 and 20 of "Take 001",
    // which spans them at 30 frames per second; the marker at the origin at frame 0.
    void Build()
    {
        m_scene->GetGlobalTimeSettings()->SetTimeMode(YTime::eMode30);
        const char* take = "Take 001";
        m_scene->CreateTake(take);
        m_scene->SetCurrentTake(take);
        YRyxNode* hips = AddSkeletonJoint(m_manager, m_scene->GetRootNode(), "Hips", true,
                                          YRyxVector4(0, 90, 0), YRyxVector4(), take);
        AddSkeletonJoint(m_manager, hips, "Arm", false, YRyxVector4(10, 0, 0), YRyxVector4(), take);
        YRyxNode* dots = m_manager.CreateYRyxNode("Dots");
        dots->SetNodeAttribute(m_manager.CreateYRyxOpticalReference());
        m_scene->GetRootNode()->AddChild(dots);
        YRyxNode* dot = m_manager.CreateYRyxNode("Dot");
        YRyxMarker* marker = m_manager.CreateYRyxMarker();
        marker->SetType(YRyxMarker::eOpticalMarker);
        dot->SetNodeAttribute(marker);
        dots->AddChild(dot);
        dot->CreateTakeNode(take);
        dot->SetCurrentTakeNode(take);
        const YTime period = PeriodOf(30.0);
        for (YRyxNode* node : {hips, dot})
            for (int f : {0, 10, 20})
            {
                YFCurveKey key;
                key.Set(period * f, float(f));
                TransformCurves(node)[0]->KeyAdd(period * f, key);
            }
        SetSpan(YTime(0), period * 20);
    }

    void SetSpan(YTime start, YTime stop)
    {
        YRyxTakeInfo info;
        info.mName = "Take 001";
        info.mLocalTimeSpan.Set(start, stop);
        m_scene->SetTakeInfo(info);
    }

    // The row's export with its default options (adjusted when asked; the AMC row's hold the ASF
    // file's skeleton): true when written; what it said, or why not.
    bool Export(int row, std::string& said, const std::function<void(YStreamOptionsMotion&)>& adjust = {})
    {
        const std::string path = Path(std::string("out.") + YRyxExporter::GetFileFormatExtension(row));
        YRyxExporter* exporter = m_manager.CreateYRyxExporter();
        YStreamOptions* options = nullptr;
        if (row == YRyxExporter::eAcclaimAmc)
        {
            exporter->SetFileFormat(YRyxExporter::eAcclaimAsf);
            options = exporter->GetExportOptions();
            exporter->Initialize(Path("out.asf").c_str());
            exporter->Export(*m_scene, options);
        }
        else
        {
            exporter->SetFileFormat(row);
            options = exporter->GetExportOptions();
        }
        if (adjust && options) adjust(static_cast<YStreamOptionsMotion&>(*options));
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(row);
        const bool written = exporter->Export(*m_scene, options);
        YString message;
        exporter->GetMessage(message);
        said = written ? std::string(message.ToChars()) : std::string(exporter->GetLastErrorString());
        if (options) options->Destroy(0);
        m_manager.DestroyYRyxExporter(exporter);
        return written;
    }

    static std::vector<int> MotionRows()
    {
        std::vector<int> rows;
        for (int row = 0; row < YRyxExporter::eFileFormatCount; ++row)
            if (IsMotionExporterRow(row) && row != YRyxExporter::eAcclaimAsf) rows.push_back(row);
        return rows;
    }
};

TEST_F(MotionTimesTest, ASpanWithoutABoundIsRefusedNamingTheTake)
{
    Build();
    const YTime period = PeriodOf(30.0);
    struct Case
    {
        YTime start, stop;
        const char* bound;
    };
    const Case cases[] = {{YTime::kMinusInfinity, period * 20, "start"},
                          {YTime(std::numeric_limits<int64_t>::min()), period * 20, "start"},
                          {YTime(0), YTime::kPlusInfinity, "stop"},
                          {period * 20, YTime(0), "start"}};
    for (int row : MotionRows())
        for (const Case& c : cases)
        {
            SetSpan(c.start, c.stop);
            std::string said;
            EXPECT_FALSE(Export(row, said)) << YRyxExporter::GetFileFormatExtension(row);
            for (const char* named : {"\"Take 001\"", c.bound})
                EXPECT_NE(said.find(named), std::string::npos)
                    << YRyxExporter::GetFileFormatExtension(row) << ": no " << named << " in \"" << said
                    << "\"";
        }
}

TEST_F(MotionTimesTest, KeysOutsideTheFramesWrittenAreNamedWithTheTake)
{
    Build();
    SetSpan(PeriodOf(30.0) * 5, PeriodOf(30.0) * 15);
    for (int row : MotionRows())
    {
        std::string said;
        ASSERT_TRUE(Export(row, said)) << YRyxExporter::GetFileFormatExtension(row) << ": " << said;
        EXPECT_NE(said.find("frames written of the take \"Take 001\""), std::string::npos)
            << YRyxExporter::GetFileFormatExtension(row) << ": " << said;
        // the skeleton's rows name the joints, the marker rows the markers
        EXPECT_TRUE(said.find("do not come back: Hips") != std::string::npos ||
                    said.find("do not come back: Dot") != std::string::npos)
            << YRyxExporter::GetFileFormatExtension(row) << ": " << said;
    }
}

TEST_F(MotionTimesTest, AStartTheFileKeepsNoPlaceForNamesTheTake)
{
    Build();
    SetSpan(PeriodOf(30.0) * 5, PeriodOf(30.0) * 20);
    for (int row : MotionRows())
    {
        std::string said;
        ASSERT_TRUE(Export(row, said)) << YRyxExporter::GetFileFormatExtension(row) << ": " << said;
        const std::string extension = YRyxExporter::GetFileFormatExtension(row);
        const bool keepsNoStart =
            extension == "bvh" || extension == "vpm" || extension == "aoa" || extension == "mcd";
        EXPECT_EQ(said.find("keep no start time: the take \"Take 001\", starting at ") != std::string::npos,
                  keepsNoStart)
            << extension << ": " << said;
    }
}

TEST_F(MotionTimesTest, FramesNumberedPast32BitsAreRefusedNamingTheStart)
{
    Build();
    // Far before frame -2^31 at 30 frames per second, and the frame count that a take of it gives.
    const YTime start(-PeriodOf(30.0).Get() * (int64_t(1) << 32));
    for (int row : {int(YRyxExporter::eAcclaimAmc), int(YRyxExporter::eMotionAnalysisHtr),
                    int(YRyxExporter::eAscensionBrd)})
    {
        std::string said;
        EXPECT_FALSE(Export(row, said,
                            [start](YStreamOptionsMotion& options)
                            {
                                options.SetStart(start);
                                options.SetFrameCount(21);
                            }))
            << YRyxExporter::GetFileFormatExtension(row);
        for (const char* named : {"start", "32 bits"})
            EXPECT_NE(said.find(named), std::string::npos)
                << YRyxExporter::GetFileFormatExtension(row) << ": no " << named << " in \"" << said << "\"";
    }
}

TEST_F(MotionTimesTest, AMarkerSeenAtTheOriginIsNamedWhereTheFileTakesItForOccluded)
{
    Build();
    for (int row : MotionRows())
    {
        std::string said;
        ASSERT_TRUE(Export(row, said)) << YRyxExporter::GetFileFormatExtension(row) << ": " << said;
        const std::string extension = YRyxExporter::GetFileFormatExtension(row);
        const bool takesOrigin = extension == "aoa" || extension == "mcd";
        EXPECT_EQ(said.find("marker at the origin for an occluded one") != std::string::npos &&
                      said.find(": Dot.") != std::string::npos,
                  takesOrigin)
            << extension << ": " << said;
    }
}

} // namespace motiontimestest
