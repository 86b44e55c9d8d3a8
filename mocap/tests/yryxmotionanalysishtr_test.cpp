// HTR files: header, units, rotation orders and sections read by the file object, the reader's
// nodes, limits, end nodes, rest pose and keys, the writer's layout and refusals, round trips,
// damaged and hostile files.
#include "character/yryxpose.h"
#include "foundation/yconfigfile.h"
#include "foundation/ylibglobal.h"
#include "foundation/ymathutils.h"
#include "foundation/yryxxmatrix.h"
#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "mocap/tests/yryxmocaptest.h"
#include "mocap/tests/yryxwrittentext.h"
#include "mocap/yryxfilemotionanalysishtr.h"
#include "mocap/yryxreadermotionanalysishtr.h"
#include "mocap/yryxwritermotionanalysishtr.h"
#include "ryxfile/tests/ryxtestutil.h"
#include "scene/yryxlimitsutilities.h"
#include "scene/yryxskeleton.h"
#include "scene/yryxtakeinfo.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace htrtest
{
using namespace ryxmocaptest;

// Messages of the file objects made with messages enabled.
std::vector<std::string> gHtrMessages;
void HtrCollect(const char* message)
{
    gHtrMessages.push_back(message);
}

// The message boxes a read or write showed: title, text, first button.
std::vector<std::string> gHtrBoxes;
int HtrBox(const char* title, const char* message, const char* button, const char*, const char*, int)
{
    gHtrBoxes.push_back(std::string(title) + "|" + message + "|" + button);
    return 1;
}

// A progress callback that destroys the scene's top nodes the second time it runs (the first
// progress of the frames).
YRyxSdkManager* gHtrDestroyManager = nullptr;
YRyxNode* gHtrDestroyTarget = nullptr;
int gHtrProgressCalls = 0;
void HtrDestroyingProgress(const char*, const char*, float)
{
    if (++gHtrProgressCalls < 2 || !gHtrDestroyManager || !gHtrDestroyTarget) return;
    YRyxNode* target = gHtrDestroyTarget;
    gHtrDestroyTarget = nullptr;
    while (target->GetChildCount() > 0)
        gHtrDestroyManager->DestroyYRyxNode(target->GetChild(0), true);
}

// Rotation about one axis (0 X, 1 Y, 2 Z), degrees.
YgeRMatrix HtrAxis(int axis, double degrees)
{
    double angles[3] = {0.0, 0.0, 0.0};
    angles[axis] = degrees;
    YgeRMatrix m;
    YmIJKtoR(m.mData, angles[0], angles[1], angles[2], 0);
    return m;
}

// a x b, a applied first.
YgeRMatrix HtrThen(const YgeRMatrix& a, const YgeRMatrix& b)
{
    YgeRMatrix m;
    YmRR(m.mData, b.mData, a.mData);
    return m;
}

YgeRMatrix HtrEuler(double x, double y, double z)
{
    YgeRMatrix m;
    YmIJKtoR(m.mData, x, y, z, 0);
    return m;
}

void HtrExpectBlock(const double* a, const double* b, double tolerance, const std::string& label)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a[4 * r + c], b[4 * r + c], tolerance) << label << " (" << r << ", " << c << ")";
}

std::string HtrFile(const std::string& hierarchy, const std::string& base, const std::string& frames,
                    const std::string& header = "NumSegments 2\nNumFrames 2\nDataFrameRate 30\n")
{
    return "[Header]\nFileType htr\nDataType HTRS\n" + header + "[SegmentNames&Hierarchy]\n" + hierarchy +
           "[BasePosition]\n" + base + frames + "[EndOfFile]\n";
}

const std::string kHtrTwoHierarchy = "A\tGLOBAL\nB\tA\n";
const std::string kHtrTwoBase = "A 0 0 0 0 0 0 10\nB 0 10 0 0 0 0 20\n";
const std::string kHtrTwoFrames = "[A]\n1 0 0 0 0 0 0 1\n2 0 0 0 0 0 0 1\n[B]\n1 0 0 0 0 0 0 1\n2 0 0 0 0 0 0 1\n";

class HtrTest : public MocapTest
{
protected:
    void SetUp() override
    {
        MocapTest::SetUp();
        // The configuration file is the test's own.
        m_config = YLib_GetConfigDirectory();
        YLib_SetConfigDirectory((m_dir + "/").c_str());
        gHtrMessages.clear();
        gHtrBoxes.clear();
    }

    void TearDown() override
    {
        YLib_SetConfigDirectory(m_config.c_str());
        MocapTest::TearDown();
    }

    static void SetMinimize(const char* value)
    {
        YConfigFile config("@Application.txt");
        ASSERT_TRUE(config.Set("MotionImportHTR", "MinimizeRotationOffset", value));
    }

    // The file object over the text with messages collected; ReadMain's result in ok.
    std::unique_ptr<YRyxFileMotionAnalysisHtr> Parse(const std::string& text, bool& ok)
    {
        auto file = std::make_unique<YRyxFileMotionAnalysisHtr>(true);
        file->SetErrorCallback(HtrCollect);
        file->SetWarningCallback(HtrCollect);
        const std::string path = Put("parsed.htr", text);
        ok = file->Open(path.c_str(), "r") == 0 && file->ReadMain(nullptr) != 0;
        return file;
    }

    bool ReadHtr(const std::string& path, YRyxScene* scene = nullptr,
                 const std::function<void(YStreamOptionsMotion&)>& adjust = {}, int* error = nullptr)
    {
        YRyxReaderMotionAnalysisHtr reader(m_manager);
        if (!reader.FileOpen(path.c_str())) return false;
        YStreamOptions* options = reader.GetReadOptions(true);
        if (!options)
        {
            if (error) *error = reader.GetLastErrorID();
            return false;
        }
        if (adjust) adjust(static_cast<YStreamOptionsMotion&>(*options));
        const bool ok = reader.Read(scene ? *scene : *m_scene, options);
        if (error) *error = reader.GetLastErrorID();
        options->Destroy(0);
        return ok;
    }

    bool WriteHtr(YRyxScene& scene, YRyxNode* root, const std::string& path, int frames, double rate,
                  const std::function<void(YStreamOptionsMotion&)>& adjust = {}, int* error = nullptr)
    {
        YRyxWriterMotionAnalysisHtr writer(m_manager);
        if (root) root->SetSelected(true);
        if (!writer.FileCreate(path.c_str()))
        {
            if (error) *error = writer.GetLastErrorID();
            return false;
        }
        YStreamOptions* options = writer.GetWriteOptions();
        auto& motion = static_cast<YStreamOptionsMotion&>(*options);
        motion.SetFrameCount(frames);
        motion.SetTimeMode(YTime::eModeGlobal, rate);
        if (adjust) adjust(motion);
        const bool ok = writer.Write(scene, options);
        if (error) *error = writer.GetLastErrorID();
        options->Destroy(0);
        const bool closed = writer.FileClose();
        return ok && closed;
    }

    static YRyxNode* Find(YRyxNode* node, const std::string& name) { return FindNode(node, name); }

    // The current take's T and R keys of a node at a key index.
    static std::array<double, 6> Keys(YRyxNode* node, int key)
    {
        YRyxTakeNode* take = node->GetCurrentTakeNode();
        YFCurve* curves[6] = {take->GetTranslationX(),   take->GetTranslationY(),   take->GetTranslationZ(),
                              take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ()};
        std::array<double, 6> values{};
        for (int c = 0; c < 6; ++c)
            values[size_t(c)] = curves[c]->KeyGetValue(key);
        return values;
    }

    // The lines of a written file.
    static std::vector<std::string> Lines(const std::string& path)
    {
        std::istringstream in(ReadFile(path));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The first frame line of the section: frame 1, six zeros (to the single precision of keys of
    // values near 100), the scale 1.0.
    static void ExpectRestFrame(const std::vector<std::string>& lines, const std::string& section)
    {
        const auto at = std::find(lines.begin(), lines.end(), section);
        ASSERT_NE(at, lines.end()) << section;
        ASSERT_NE(at + 1, lines.end()) << section;
        std::istringstream line(*(at + 1));
        int frame = 0;
        line >> frame;
        EXPECT_EQ(frame, 1) << section;
        for (int k = 0; k < 6; ++k)
        {
            double value = 1.0;
            line >> value;
            EXPECT_NEAR(value, 0.0, 1e-5) << section << " value " << k;
        }
        std::string scale;
        line >> scale;
        EXPECT_EQ(scale, "1.0") << section;
    }

    std::string m_config;
};

TEST_F(HtrTest, HeaderDefaultsAndOptions)
{
    YRyxFileMotionAnalysisHtr fresh(false);
    EXPECT_EQ(fresh.mFrameRate, 60);
    EXPECT_EQ(fresh.mBoneLengthAxis, 1);
    EXPECT_DOUBLE_EQ(fresh.mCalibrationFactor, 0.1);
    EXPECT_EQ(fresh.mSection, -1);
    // No configuration file: "Yes".
    EXPECT_TRUE(fresh.mMinimizeRotationOffset);

    YRyxReaderMotionAnalysisHtr reader(m_manager);
    ASSERT_TRUE(reader.FileOpen(DataPath("walk.htr").c_str()));
    std::unique_ptr<YStreamOptions, void (*)(YStreamOptions*)> options(reader.GetReadOptions(true),
                                                                        [](YStreamOptions* o)
                                                                        {
                                                                            if (o) o->Destroy(0);
                                                                        });
    ASSERT_NE(options, nullptr);
    auto& motion = static_cast<YStreamOptionsMotion&>(*options);
    EXPECT_EQ(motion.GetFrameCount(), 3);
    EXPECT_DOUBLE_EQ(motion.GetFrameRate(), 30.0);
    EXPECT_EQ(motion.GetOption(YStreamOptionsMotion::eImportCreateReferenceNode), YStreamOptionsMotion::eOn);
}

TEST_F(HtrTest, SectionAndHeaderFailuresNameTheirCause)
{
    struct Case
    {
        std::string text;
        std::string message; // empty: the read fails without one
    } cases[] = {
        {"[SegmentNames&Hierarchy]\nA GLOBAL\n", "Header not found"},
        {"[Header]\nNumSegments 1\n[BasePosition]\nA 0 0 0 0 0 0 1\n", "Hierarchy not found"},
        {HtrFile("A GLOBAL\n", "A 0 0 0 0 0 0 1\n", "[A]\n"), "Bad segment count"},
        {HtrFile(kHtrTwoHierarchy, kHtrTwoBase, ""), "Animation data not found"},
        {HtrFile(kHtrTwoHierarchy, kHtrTwoBase, kHtrTwoFrames, "NumSegments 2\nDataFrameRate 0\n"),
         "Can't read data frame rate"},
        {HtrFile(kHtrTwoHierarchy, kHtrTwoBase, kHtrTwoFrames, "NumSegments 2\nDataFrameRate -5\n"),
         "Can't read data frame rate"},
        {HtrFile(kHtrTwoHierarchy, kHtrTwoBase, kHtrTwoFrames, "NumSegments 2\nEulerRotationOrder ABC\n"),
         "Unknown euler rotation order"},
        {HtrFile(kHtrTwoHierarchy, kHtrTwoBase, kHtrTwoFrames, "NumSegments 2\nRotationUnits grad\n"),
         "Unknown rotation units"},
        {HtrFile(kHtrTwoHierarchy, kHtrTwoBase, kHtrTwoFrames, "NumSegments 2\nBoneLengthAxis W\n"),
         "Unknown bone length axis"},
        {"[Header]\nFileType bvh\n", "Unknown file type"},
        {"[Header]\nFileVersion 2\n", "Unexpected end of file"},
        // More segments than the rest of the file can hold.
        {HtrFile(kHtrTwoHierarchy, kHtrTwoBase, kHtrTwoFrames, "NumSegments 100000\n"), "Can't read segment count"},
        // Base positions out of hierarchy order.
        {HtrFile(kHtrTwoHierarchy, "B 0 10 0 0 0 0 20\nA 0 0 0 0 0 0 10\n", kHtrTwoFrames), ""},
    };
    for (const Case& c : cases)
    {
        gHtrMessages.clear();
        bool ok = true;
        auto file = Parse(c.text, ok);
        EXPECT_FALSE(ok) << c.message;
        if (c.message.empty())
            EXPECT_TRUE(gHtrMessages.empty()) << gHtrMessages.front();
        else
        {
            ASSERT_FALSE(gHtrMessages.empty()) << c.message;
            EXPECT_NE(gHtrMessages.back().find(c.message), std::string::npos) << gHtrMessages.back();
        }
    }

    // A base-position line whose rotation cannot be read reports the parts after it.
    gHtrMessages.clear();
    bool ok = true;
    auto file = Parse(HtrFile(kHtrTwoHierarchy, "A 0 0 0 0 x\n", kHtrTwoFrames), ok);
    EXPECT_FALSE(ok);
    ASSERT_EQ(gHtrMessages.size(), 2u);
    EXPECT_NE(gHtrMessages[0].find("Can't read segment length"), std::string::npos);
    EXPECT_NE(gHtrMessages[1].find("Unexpected end of file"), std::string::npos);
    EXPECT_EQ(gHtrMessages[0].rfind("HTR read error (line ", 0), 0u) << gHtrMessages[0];
}

TEST_F(HtrTest, UnitsAndScaleFactorConvertLengths)
{
    struct Case
    {
        const char* header;
        double factor; // centimetres per file unit, after the scale factor
        bool warned;
    } cases[] = {
        {"CalibrationUnits mm\n", 0.1, false},
        {"CalibrationUnits cm\nScaleFactor 2\n", 0.5, false},
        {"CalibrationUnits in\n", 2.54, false},
        {"CalibrationUnits cm\nCalibrationUnits furlong\n", 1.0, true},
    };
    for (const Case& c : cases)
    {
        gHtrMessages.clear();
        bool ok = false;
        auto file = Parse(HtrFile(kHtrTwoHierarchy, "A 4 -8 12 0 0 0 10\nB 0 10 0 0 0 0 20\n", kHtrTwoFrames,
                                  std::string("NumSegments 2\n") + c.header),
                          ok);
        ASSERT_TRUE(ok) << c.header;
        const YRyxHtrSegment* a = file->GetSegment(0);
        EXPECT_DOUBLE_EQ(a->mBaseTranslation[0], 4 * c.factor) << c.header;
        EXPECT_DOUBLE_EQ(a->mBaseTranslation[1], -8 * c.factor) << c.header;
        EXPECT_DOUBLE_EQ(a->mBaseLength, 10 * c.factor) << c.header;
        EXPECT_EQ(!gHtrMessages.empty(), c.warned) << c.header;
    }
}

TEST_F(HtrTest, RotationOrderNamesListTheLastAppliedAxisFirst)
{
    const double p = 30, q = -20, r = 50;
    struct Case
    {
        const char* order;
        YgeRMatrix expected;
    } cases[] = {
        {"ZYX", HtrThen(HtrThen(HtrAxis(0, p), HtrAxis(1, q)), HtrAxis(2, r))},
        {"XYZ", HtrThen(HtrThen(HtrAxis(2, p), HtrAxis(1, q)), HtrAxis(0, r))},
        {"YXZ", HtrThen(HtrThen(HtrAxis(2, p), HtrAxis(0, q)), HtrAxis(1, r))},
    };
    for (const Case& c : cases)
    {
        bool ok = false;
        auto file = Parse(HtrFile(kHtrTwoHierarchy, "A 0 0 0 30 -20 50 10\nB 0 10 0 0 0 0 20\n", kHtrTwoFrames,
                                  std::string("NumSegments 2\nEulerRotationOrder ") + c.order + "\n"),
                          ok);
        ASSERT_TRUE(ok) << c.order;
        HtrExpectBlock(file->GetSegment(0)->mBaseRotation.mData, c.expected.mData, 1e-12, c.order);
    }
    // Radians.
    bool ok = false;
    auto file = Parse(HtrFile(kHtrTwoHierarchy, "A 0 0 0 1.5707963267948966 0 0 10\nB 0 10 0 0 0 0 20\n",
                              kHtrTwoFrames, "NumSegments 2\nRotationUnits Radians\n"),
                      ok);
    ASSERT_TRUE(ok);
    HtrExpectBlock(file->GetSegment(0)->mBaseRotation.mData, HtrAxis(0, 90).mData, 1e-12, "radians");
}

TEST_F(HtrTest, HeaderDeclaringFewerSegmentsFails)
{
    // The fourth hierarchy line is skipped; its base-position line stands where a frame section
    // is expected.
    const std::string text = HtrFile("A GLOBAL\nB A\nC A\nD A\n",
                                     "A 0 0 0 0 0 0 1\nB 0 0 0 0 0 0 1\nC 0 0 0 0 0 0 1\nD 0 0 0 0 0 0 1\n",
                                     "[A]\n1 0 0 0 0 0 0 1\n[B]\n1 0 0 0 0 0 0 1\n[C]\n1 0 0 0 0 0 0 1\n",
                                     "NumSegments 3\nNumFrames 1\n");
    bool ok = false;
    auto file = Parse(text, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(file->GetSegmentCount(), 3);
    int error = -1;
    EXPECT_FALSE(ReadHtr(Put("fewer.htr", text), nullptr, {}, &error));
    EXPECT_EQ(error, YRyxReader::eFileCorrupted);
}

TEST_F(HtrTest, ReadsNodesLimitsEndNodesAndRestPose)
{
    SetMinimize("No");
    ASSERT_TRUE(ReadHtr(DataPath("walk.htr")));
    YRyxNode* top = TopNode("Model::HTR:reference");
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(ChildNames(top), std::vector<std::string>{"Hips"});
    YRyxNode* hips = top->GetChild(0);
    EXPECT_EQ(ChildNames(hips), (std::vector<std::string>{"Spine", "Leg"}));
    EXPECT_EQ(ChildNames(Find(hips, "Spine")), std::vector<std::string>{"Spine_End"});
    ASSERT_NE(hips->GetSkeleton(), nullptr);
    EXPECT_EQ(hips->GetSkeleton()->GetSkeletonType(), YRyxSkeleton::eLimbNode);

    // Defaults: millimetres to centimetres, the base rotation as Euler XYZ.
    YRyxVector4 t, r;
    hips->GetDefaultT(t);
    hips->GetDefaultR(r);
    EXPECT_NEAR(t[0], 1.0, 1e-12);
    EXPECT_NEAR(t[1], 90.0, 1e-12);
    EXPECT_NEAR(r[1], 30.0, 1e-9);

    // The end node: one bone length along Y, an end site for the writer.
    YRyxNode* end = Find(hips, "Leg_End");
    ASSERT_NE(end, nullptr);
    end->GetDefaultT(t);
    EXPECT_NEAR(std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]), 45.0, 1e-9);
    EXPECT_TRUE(YRyxWriterMotionAnalysisHtr::IsEndSite(end));
    EXPECT_FALSE(YRyxWriterMotionAnalysisHtr::IsEndSite(Find(hips, "Leg")));
    EXPECT_DOUBLE_EQ(YRyxWriterMotionAnalysisHtr::GetAxisLength(Find(hips, "Leg")), 45.0);
    // Only that end node: a leaf with the same limits (manual rotation, no bone length) that the
    // user named otherwise or animates is a segment of its own.
    struct LeafCase
    {
        const char* name;
        bool keyed;
        bool endSite;
    } leaves[] = {{"Leg_End", false, true}, {"Toe", false, false}, {"Leg_End", true, false}, {"Spine_End", false, false}};
    for (const LeafCase& c : leaves)
    {
        YRyxNode* leaf = m_manager.CreateYRyxNode(c.name);
        Find(hips, "Leg")->AddChild(leaf);
        YRyxLimitsUtilities(leaf->GetLimits()).SetAuto(YRyxLimitsUtilities::eRotation, false);
        if (c.keyed)
        {
            leaf->CreateTakeNode("walk");
            leaf->SetCurrentTakeNode("walk");
            YFCurveKey key;
            key.Set(YTime(), 5.0f);
            leaf->GetCurrentTakeNode()->GetEulerRotationZ()->KeyAdd(YTime(), key);
        }
        EXPECT_EQ(YRyxWriterMotionAnalysisHtr::IsEndSite(leaf), c.endSite) << c.name << (c.keyed ? ", keyed" : "");
        m_manager.DestroyYRyxNode(leaf, true);
    }

    // Limits: manual, spheric, the clamp range.
    YRyxLimitsUtilities limits(Find(hips, "Spine")->GetLimits());
    EXPECT_FALSE(limits.GetAuto(YRyxLimitsUtilities::eRotation));
    EXPECT_EQ(limits.GetRotationType(), YRyxLimitsUtilities::eRotationSpheric);
    EXPECT_NEAR(limits.GetMax(YRyxLimitsUtilities::eRotation)[1], 150.0, 1e-9);

    // The take named after the file, three frames at 30 per second.
    YRyxTakeInfo* info = m_scene->GetTakeInfo("walk");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->mLocalTimeSpan.GetStop().Get(), (PeriodOf(30.0) * 2).Get());

    // The rest pose under the pose name of the top node.
    ASSERT_EQ(m_scene->GetPoseCount(), 1);
    YRyxPose* pose = m_scene->GetPose(0);
    EXPECT_STREQ(pose->GetName(), "Pose::HTR:reference_RESTPOSE");
    ASSERT_EQ(pose->GetCount(), 3);
    EXPECT_STREQ(pose->GetNodeName(2).ToChars(), "Leg");
    EXPECT_TRUE(pose->IsLocalMatrix(2));
    EXPECT_NEAR(pose->GetMatrix(2).Get(3, 0), 6.0, 1e-12);
}

TEST_F(HtrTest, FrameKeysByConfigurationKey)
{
    ReducerOff reducer;
    const YgeRMatrix base = HtrEuler(0, 30, 0);
    for (const char* value : {"No", "Yes"})
    {
        SetMinimize(value);
        YRyxScene* scene = m_manager.CreateYRyxScene();
        ASSERT_TRUE(ReadHtr(DataPath("walk.htr"), scene)) << value;
        YRyxNode* hips = Find(scene->GetRootNode(), "Hips");
        YRyxNode* spine = Find(scene->GetRootNode(), "Spine");
        ASSERT_TRUE(hips && spine);
        // Translation: the line in centimetres plus the base translation.
        const auto k1 = Keys(hips, 1);
        EXPECT_NEAR(k1[0], 1.0 + 1.0, 1e-5) << value;
        EXPECT_NEAR(k1[2], -2.0 - 0.5, 1e-5) << value;
        // Frame 2: the line's rotation, X first for ZYX, then the base rotation.
        const YgeRMatrix line = HtrThen(HtrThen(HtrAxis(0, 5), HtrAxis(1, 10)), HtrAxis(2, 15));
        YgeRMatrix expected = HtrThen(line, base);
        if (std::string(value) == "Yes")
        {
            // Relative to the rest orientation: the rest inverse, then the key.
            YgeRMatrix restInverse;
            YmRi(restInverse.mData, base.mData);
            expected = HtrThen(restInverse, expected);
        }
        HtrExpectBlock(HtrEuler(k1[3], k1[4], k1[5]).mData, expected.mData, 1e-5, value);
        // A frame without rotation: the base itself, or no rotation relative to the rest.
        for (YRyxNode* node : {hips, spine})
        {
            const auto k0 = Keys(node, 0);
            YRyxVector4 rest;
            node->GetDefaultR(rest);
            const bool minimize = std::string(value) == "Yes";
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(k0[size_t(3 + c)], minimize ? 0.0 : rest[c], 1e-4) << value << " axis " << c;
        }
        // The limits stand in the keys' frame: at the first frame (the rest pose), the rotation axis
        // (post-rotation) after the node's rotation, and the rotation default (pre-rotation) after
        // the parent's, give the segment's bone frame at rest (X along the bone, the file's Y).
        for (const char* name : {"Hips", "Spine", "Leg"})
        {
            YRyxNode* node = Find(scene->GetRootNode(), name);
            const YRyxLimitsUtilities limits(node->GetLimits());
            YgeRMatrix rest, bone, atFirst, parentAtFirst;
            YgeSetRM(rest, node->GetGlobalFromDefaultTake().mMatrix);
            bone = HtrThen(HtrAxis(2, 90), rest);
            YgeSetRM(atFirst, node->GetGlobalFromCurrentTake(YTime()).mMatrix);
            YgeSetRM(parentAtFirst, node->GetParent()->GetGlobalFromCurrentTake(YTime()).mMatrix);
            const YRyxVector4 post = limits.GetRotationAxis();
            const YRyxVector4 pre = limits.GetDefault(YRyxLimitsUtilities::eRotation);
            HtrExpectBlock(HtrThen(HtrEuler(post[0], post[1], post[2]), atFirst).mData, bone.mData, 1e-5,
                           std::string(value) + " " + name + " post-rotation");
            HtrExpectBlock(HtrThen(HtrEuler(pre[0], pre[1], pre[2]), parentAtFirst).mData, bone.mData, 1e-5,
                           std::string(value) + " " + name + " pre-rotation");
        }
        // The scale column never reaches the keys.
        YFCurve* scale = hips->GetCurrentTakeNode()->GetScaleX();
        ASSERT_EQ(scale->KeyGetCount(), 3);
        EXPECT_EQ(scale->KeyGetValue(1), 1.0f);
        m_manager.DestroyYRyxScene(scene, true);
    }
}

TEST_F(HtrTest, ReferenceNodeOptionAndFewerFrames)
{
    ReducerOff reducer;
    ASSERT_TRUE(ReadHtr(DataPath("walk.htr"), nullptr,
                        [](YStreamOptionsMotion& options)
                        {
                            options.SetOption(YStreamOptionsMotion::eImportCreateReferenceNode,
                                              YStreamOptionsMotion::eOff);
                            options.SetFrameCount(2);
                        }));
    EXPECT_EQ(ChildNames(m_scene->GetRootNode()), std::vector<std::string>{"Hips"});
    // Two keys each, and the third line of each section was passed over.
    for (const char* name : {"Hips", "Spine", "Leg"})
    {
        YRyxNode* node = Find(m_scene->GetRootNode(), name);
        ASSERT_NE(node, nullptr) << name;
        EXPECT_EQ(node->GetCurrentTakeNode()->GetTranslationX()->KeyGetCount(), 2) << name;
    }
    // Frame 2 of Spine: (1, 2, 3) mm from the base (0, 100, 0) mm, keyed relative to the rest in the
    // frame of Hips at rest, which turns 30 degrees about Y.
    const double c30 = std::sqrt(3.0) / 2.0, s30 = 0.5;
    const auto spine = Keys(Find(m_scene->GetRootNode(), "Spine"), 1);
    EXPECT_NEAR(spine[0], 0.1 * c30 + 0.3 * s30, 1e-6);
    EXPECT_NEAR(spine[1], 10.2, 1e-5);
    EXPECT_NEAR(spine[2], -0.1 * s30 + 0.3 * c30, 1e-6);
    // The rest pose is named after the scene's root node.
    ASSERT_EQ(m_scene->GetPoseCount(), 1);
    EXPECT_EQ(std::string(m_scene->GetPose(0)->GetName()),
              std::string("Pose::") + m_scene->GetRootNode()->GetNameWithoutNameSpacePrefix().ToChars() +
                  "_RESTPOSE");
}

TEST_F(HtrTest, BadFilesFailCleanlyAndSayWhy)
{
    const std::string good = ReadFile(DataPath("walk.htr"));
    struct Case
    {
        std::string path;
        bool optionsFail;
        std::string error; // the cause, line and file the text names
    } cases[] = {
        {DataPath("htr_bad_cyclic.htr"), false, "(HTR: a segment is its own ancestor) in \"htr_bad_cyclic.htr\""},
        {DataPath("htr_bad_rate0.htr"), true, "(HTR, line 8: Can't read data frame rate)"},
        {DataPath("htr_bad_counts.htr"), true, "(HTR, line 7: Can't read frame count)"},
        // No content line, or no header before the first section.
        {Put("comment.htr", "# nothing else\n"), true, "(HTR: empty file) in \"comment.htr\""},
        {Put("noheader.htr", "[SegmentNames&Hierarchy]\nA GLOBAL\n"), true, "(HTR, line 1: \"[Header]\" expected)"},
        // A segment naming itself as parent beside a root.
        {Put("self.htr", HtrFile("A GLOBAL\nB B\n", kHtrTwoBase, kHtrTwoFrames)), false, "(HTR: a segment is its own ancestor)"},
        // Two roots.
        {Put("roots.htr", HtrFile("A GLOBAL\nB GLOBAL\n", kHtrTwoBase, kHtrTwoFrames)), false, "(HTR: two root segments) in \"roots.htr\""},
        // More frames than the options frame count can find lines for.
        {Put("frames.htr", HtrFile(kHtrTwoHierarchy, kHtrTwoBase, kHtrTwoFrames,
                                   "NumSegments 2\nNumFrames 20\n")), false, "(HTR, line 12: more frames than the rest of the file holds)"},
        // A section named twice.
        {Put("twice.htr", HtrFile(kHtrTwoHierarchy, kHtrTwoBase,
                                  "[A]\n1 0 0 0 0 0 0 1\n2 0 0 0 0 0 0 1\n[A]\n1 0 0 0 0 0 0 1\n2 0 0 0 0 0 0 1\n")), false, "(HTR, line 16: a segment's frames come twice)"},
        // Duplicate segment names.
        {Put("duplicate.htr", HtrFile("A GLOBAL\nA A\n", "A 0 0 0 0 0 0 1\nA 0 0 0 0 0 0 1\n",
                                      "[A]\n1 0 0 0 0 0 0 1\n2 0 0 0 0 0 0 1\n[A]\n1 0 0 0 0 0 0 1\n")), false, "(HTR: duplicate node names) in \"duplicate.htr\""},
        // A name past 255 characters.
        {Put("long.htr", HtrFile(std::string(300, 'n') + " GLOBAL\nB " + std::string(300, 'n') + "\n", kHtrTwoBase,
                                 kHtrTwoFrames)), false, "(HTR, line 12: base positions out of hierarchy order)"},
    };
    const int nodes = m_manager.GetYRyxNodeCount();
    for (const Case& c : cases)
    {
        YRyxReaderMotionAnalysisHtr reader(m_manager);
        ASSERT_TRUE(reader.FileOpen(c.path.c_str())) << c.path;
        YStreamOptions* options = reader.GetReadOptions(true);
        EXPECT_EQ(options == nullptr, c.optionsFail) << c.path;
        if (options)
        {
            static_cast<YStreamOptionsMotion*>(options)->ErrorBoxCallback = HtrBox;
            EXPECT_FALSE(reader.Read(*m_scene, options)) << c.path;
            options->Destroy(0);
        }
        EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eFileCorrupted) << c.path;
        const std::string text = reader.GetLastErrorString();
        EXPECT_EQ(text.rfind("File is corrupted (HTR", 0), 0u) << text;
        EXPECT_NE(text.find(c.error), std::string::npos) << text;
        YRyxNode* root = m_scene->GetRootNode();
        while (root->GetChildCount() > 0)
            m_manager.DestroyYRyxNode(root->GetChild(0), true);
        // Nodes of a refused hierarchy are not left with the manager.
        EXPECT_EQ(m_manager.GetYRyxNodeCount(), nodes) << c.path;
    }
    // The duplicate names were shown.
    ASSERT_EQ(gHtrBoxes.size(), 1u);
    EXPECT_EQ(gHtrBoxes[0].rfind("Error|Duplicate names found in duplicate.htr:", 0), 0u) << gHtrBoxes[0];

    // Without options or file.
    YRyxReaderMotionAnalysisHtr reader(m_manager);
    EXPECT_FALSE(reader.Read(*m_scene, nullptr));
    EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eFileNotOpened);
    ASSERT_TRUE(reader.FileOpen(DataPath("walk.htr").c_str()));
    EXPECT_FALSE(reader.Read(*m_scene, nullptr));
    EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eStreamOptionsNotSet);
    EXPECT_FALSE(reader.FileOpen(Path("missing.htr").c_str()));
    EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eFileNotOpened);
    EXPECT_FALSE(reader.IsFileOpen());
}

TEST_F(HtrTest, ListenerDestroyingTheNodesDuringTheRead)
{
    gHtrDestroyManager = &m_manager;
    gHtrDestroyTarget = m_scene->GetRootNode();
    gHtrProgressCalls = 0;
    // The first progress of the frames destroys every node under the scene root.
    ReadHtr(DataPath("walk.htr"), nullptr,
            [](YStreamOptionsMotion& options) { options.ProgressCallback = HtrDestroyingProgress; });
    gHtrDestroyManager = nullptr;
    EXPECT_GE(gHtrProgressCalls, 2);
    EXPECT_EQ(m_scene->GetRootNode()->GetChildCount(), 0);
}

// The write's progress call-out of the number set destroys every node named "Leg": the scene's and
// the copy the write converts into, which the manager lists too.
int gHtrLegCalls = 0;
int gHtrLegDestroyAt = 0;
void HtrDestroyEveryLeg(const char*, const char*, float)
{
    if (++gHtrLegCalls != gHtrLegDestroyAt || !gHtrDestroyManager) return;
    while (YRyxNode* leg = gHtrDestroyManager->FindYRyxNode("Leg", 0))
        gHtrDestroyManager->DestroyYRyxNode(leg, true);
}

// While converting (calls 1 to 3 of three frames), before the segments (4) and between them (6):
// the write stops, and the file that was there stays.
TEST_F(HtrTest, ACallOutThatDestroysAJointOrItsCopyStopsTheWrite)
{
    for (const int at : {1, 4, 6})
    {
        SCOPED_TRACE(at);
        YRyxScene* scene = m_manager.CreateYRyxScene();
        ASSERT_TRUE(ReadHtr(DataPath("walk.htr"), scene));
        const std::string path = Put("kept.htr", "the user's file");
        YRyxWriterMotionAnalysisHtr writer(m_manager);
        Find(scene->GetRootNode(), "Hips")->SetSelected(true);
        ASSERT_TRUE(writer.FileCreate(path.c_str()));
        auto* options = static_cast<YStreamOptionsMotion*>(writer.GetWriteOptions());
        options->SetFrameCount(3);
        options->SetTimeMode(YTime::eModeGlobal, 30.0);
        options->ProgressCallback = HtrDestroyEveryLeg;
        gHtrDestroyManager = &m_manager;
        gHtrLegCalls = 0;
        gHtrLegDestroyAt = at;
        EXPECT_FALSE(writer.Write(*scene, options));
        gHtrDestroyManager = nullptr;
        EXPECT_STREQ(writer.GetLastErrorString(),
                     "The export was stopped: a node being written was destroyed during the write.");
        options->Destroy(0);
        writer.FileClose();
        EXPECT_EQ(ReadFile(path), "the user's file");
        EXPECT_EQ(m_manager.FindYRyxNode("Leg", 0), nullptr);
        m_manager.DestroyYRyxScene(scene, true);
    }
}

TEST_F(HtrTest, WriterLayoutAndRefusals)
{
    ASSERT_TRUE(ReadHtr(DataPath("walk.htr")));
    YRyxNode* hips = Find(m_scene->GetRootNode(), "Hips");
    const std::string path = Path("out.htr");
    ASSERT_TRUE(WriteHtr(*m_scene, hips, path, 3, 25.0));
    const std::vector<std::string> lines = Lines(path);
    const std::vector<std::string> header = {"[Header]",
                                             "FileType HTR",
                                             "DataType HTRS",
                                             "FileVersion 1",
                                             "NumSegments 3",
                                             "NumFrames 3",
                                             "DataFrameRate 25",
                                             "EulerRotationOrder ZYX",
                                             "CalibrationUnits mm",
                                             "RotationUnits Degrees",
                                             "GlobalAxisofGravity Y",
                                             "BoneLengthAxis Y",
                                             "ScaleFactor 1.0",
                                             "[SegmentNames&Hierarchy]",
                                             "Hips\tGLOBAL",
                                             "Spine\tHips",
                                             "Leg\tHips",
                                             "[BasePosition]"};
    ASSERT_GE(lines.size(), header.size() + 3 + 3 * 4 + 1);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + std::ptrdiff_t(header.size())), header);
    // Base positions in millimetres and degrees, as the file gave them: the translations of
    // segments below a turned rest (Hips turns 30 degrees about Y) too.
    EXPECT_EQ(lines[header.size()].rfind("Hips\t10\t900\t-20\t", 0), 0u) << lines[header.size()];
    const double bases[3][3] = {{10, 900, -20}, {0, 100, 0}, {60, -80, 0}};
    for (size_t i = 0; i < 3; ++i)
    {
        std::istringstream line(lines[header.size() + i]);
        std::string name;
        double t[3] = {0, 0, 0};
        line >> name >> t[0] >> t[1] >> t[2];
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(t[c], bases[i][c], 1e-3) << lines[header.size() + i];
    }
    EXPECT_EQ(lines[header.size() + 3], "[Hips]");
    // The file's first frame is the rest pose: keys relative to the base position are zeros.
    for (const char* section : {"[Hips]", "[Spine]", "[Leg]"})
        ExpectRestFrame(lines, section);
    EXPECT_EQ(lines.back(), "[EndOfFile]");

    // The frame rate is truncated.
    ASSERT_TRUE(WriteHtr(*m_scene, hips, path, 1, 29.97));
    EXPECT_EQ(Lines(path)[6], "DataFrameRate 29");

    int error = -1;
    // No usable frame period.
    EXPECT_FALSE(WriteHtr(*m_scene, hips, path, 1, 30.0,
                          [](YStreamOptionsMotion& options) { options.SetTimeMode(YTime::eModeGlobal, 1e300); },
                          &error));
    EXPECT_EQ(error, YRyxWriter::eStreamOptionsNotSet);
    // A name with a blank.
    Find(hips, "Leg")->SetName("Model::Left Leg");
    EXPECT_FALSE(WriteHtr(*m_scene, hips, path, 1, 30.0,
                          [](YStreamOptionsMotion& options) { options.ErrorBoxCallback = HtrBox; }, &error));
    EXPECT_EQ(error, YRyxWriter::eUnidentifiedError);
    ASSERT_EQ(gHtrBoxes.size(), 1u);
    EXPECT_EQ(gHtrBoxes[0].rfind("Error|Spaces are not allowed in HTR node names:", 0), 0u) << gHtrBoxes[0];
    EXPECT_EQ(gHtrBoxes[0].substr(gHtrBoxes[0].size() - 3), "|OK");
    Find(hips, "Left Leg")->SetName("Model::Leg");
    // A target that cannot be replaced (a folder) is refused when the file is created.
    ASSERT_EQ(mkdir(Path("folder.htr").c_str(), 0700), 0);
    EXPECT_FALSE(WriteHtr(*m_scene, hips, Path("folder.htr"), 1, 30.0, {}, &error));
    EXPECT_EQ(error, YRyxWriter::eFileNotOpened);

    // Nothing to write.
    YRyxScene* empty = m_manager.CreateYRyxScene();
    YRyxWriterMotionAnalysisHtr writer(m_manager);
    ASSERT_TRUE(writer.FileCreate(path.c_str()));
    YStreamOptions* options = writer.GetWriteOptions();
    EXPECT_FALSE(writer.Write(*empty, options));
    EXPECT_EQ(writer.GetLastErrorID(), YRyxWriter::eFileNotCreated);
    EXPECT_STREQ(writer.GetLastErrorString(), "Can not find root node. The scene holds no skeleton.");
    options->Destroy(0);
    m_manager.DestroyYRyxScene(empty, true);
}

TEST_F(HtrTest, KeysAreRelativeToTheBasePosition)
{
    // An animated chain without limits of its own: frame 0 stands in the rest pose.
    YRyxNode* root = m_manager.CreateYRyxNode("Root");
    YRyxNode* child = m_manager.CreateYRyxNode("Child");
    m_scene->GetRootNode()->AddChild(root);
    root->AddChild(child);
    root->SetDefaultT(YRyxVector4(1, 2, 3, 1));
    child->SetDefaultT(YRyxVector4(0, 5, 0, 1));
    const YTime period = PeriodOf(30.0);
    for (YRyxNode* node : {root, child})
    {
        node->CreateTakeNode("Take");
        node->SetCurrentTakeNode("Take");
        YRyxVector4 t;
        node->GetDefaultT(t);
        YRyxTakeNode* take = node->GetCurrentTakeNode();
        YFCurve* curves[6] = {take->GetTranslationX(),   take->GetTranslationY(),   take->GetTranslationZ(),
                              take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ()};
        const double values[2][6] = {{t[0], t[1], t[2], 0, 0, 0}, {t[0] + 1, t[1], t[2], 0, 0, 30}};
        for (int c = 0; c < 6; ++c)
        {
            ASSERT_TRUE(curves[c]->KeyModifyBegin(2));
            for (int f = 0; f < 2; ++f)
                curves[c]->KeySet(f, period * f, float(values[f][c]));
            curves[c]->KeyModifyEnd(2);
        }
    }
    const std::string path = Path("chain.htr");
    ASSERT_TRUE(WriteHtr(*m_scene, root, path, 2, 30.0));
    const std::vector<std::string> lines = Lines(path);
    // Each section's frame 1 stands in the rest pose: zeros.
    ExpectRestFrame(lines, "[Root]");
    ExpectRestFrame(lines, "[Child]");
    // An ordinary leaf is a segment of its own.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Child\tRoot"), lines.end());

    // Read back: both segments with their keys, the leaf with an end node.
    YRyxScene* back = m_manager.CreateYRyxScene();
    ASSERT_TRUE(ReadHtr(path, back));
    YRyxNode* top = back->GetRootNode()->GetChild(0);
    ASSERT_EQ(ChildNames(top), std::vector<std::string>{"Root"});
    EXPECT_EQ(ChildNames(top->GetChild(0)), std::vector<std::string>{"Child"});
    EXPECT_EQ(ChildNames(top->GetChild(0)->GetChild(0)), std::vector<std::string>{"Child_End"});
    EXPECT_EQ(top->GetChild(0)->GetCurrentTakeNode()->GetTranslationX()->KeyGetCount(), 2);
    m_manager.DestroyYRyxScene(back, true);
}

// A joint standing on its parent's origin makes the parent a bone of no length, which points
// nowhere: the parent's segment keeps its own frame, and the chain comes back standing and turning
// as it did, at rest and at every frame.
TEST_F(HtrTest, ABoneOfNoLengthKeepsItsJointsFrame)
{
    YRyxNode* root = m_manager.CreateYRyxNode("Root");
    YRyxNode* twist = m_manager.CreateYRyxNode("Twist");
    YRyxNode* tip = m_manager.CreateYRyxNode("Tip");
    m_scene->GetRootNode()->AddChild(root);
    root->AddChild(twist);
    twist->AddChild(tip);
    root->SetDefaultT(YRyxVector4(1, 2, 3, 1));
    for (const double zero : {0.0, -0.0})
    {
        SCOPED_TRACE(std::signbit(zero) ? "-0" : "0");
        twist->SetDefaultT(YRyxVector4(0, zero, 0, 1));
        tip->SetDefaultT(YRyxVector4(0, 5, 0, 1));
        root->CreateTakeNode("Take");
        root->SetCurrentTakeNode("Take");
        YFCurve* turn = root->GetCurrentTakeNode()->GetEulerRotationZ();
        ASSERT_TRUE(turn->KeyModifyBegin(2));
        turn->KeySet(0, YTime(), 0.0f);
        turn->KeySet(1, PeriodOf(30.0), 30.0f);
        turn->KeyModifyEnd(2);
        const std::string path = Path("twist.htr");
        ASSERT_TRUE(WriteHtr(*m_scene, root, path, 2, 30.0));
        YRyxScene* back = m_manager.CreateYRyxScene();
        ASSERT_TRUE(ReadHtr(path, back));
        for (const char* name : {"Root", "Twist", "Tip"})
        {
            YRyxNode* was = Find(m_scene->GetRootNode(), name);
            YRyxNode* now = Find(back->GetRootNode(), name);
            ASSERT_NE(now, nullptr) << name;
            const YRyxXMatrix restWas = was->GetGlobalFromDefaultTake();
            const YRyxXMatrix restNow = now->GetGlobalFromDefaultTake();
            for (int k = 0; k < 15; ++k)
            {
                if (k % 4 == 3) continue;
                EXPECT_NEAR(restWas.mMatrix.mData[k], restNow.mMatrix.mData[k], 1e-4)
                    << name << " at rest, element " << k;
            }
            for (int f = 0; f < 2; ++f)
            {
                const YRyxXMatrix a = was->GetGlobalFromCurrentTake(PeriodOf(30.0) * f);
                const YRyxXMatrix b = now->GetGlobalFromCurrentTake(PeriodOf(30.0) * f);
                for (int k = 0; k < 15; ++k)
                {
                    if (k % 4 == 3) continue;
                    EXPECT_NEAR(a.mMatrix.mData[k], b.mMatrix.mData[k], 1e-4)
                        << name << " frame " << f << ", element " << k;
                }
            }
        }
        m_manager.DestroyYRyxScene(back, true);
    }
}

// A root standing on the scene's origin, turning about every axis, past 180 degrees: the limits
// the write brings up to date call it a bone of no length (turning "spheric"), which must not turn
// the frames it writes. Read back, the root and its child turn and stand as they did at every frame.
TEST_F(HtrTest, ARootOnTheOriginIsWrittenTurningInItsOwnOrder)
{
    YRyxNode* root = m_manager.CreateYRyxNode("Root");
    YRyxNode* tip = m_manager.CreateYRyxNode("Tip");
    m_scene->GetRootNode()->AddChild(root);
    root->AddChild(tip);
    tip->SetDefaultT(YRyxVector4(0, 10, 0, 1));
    root->CreateTakeNode("Take");
    root->SetCurrentTakeNode("Take");
    YRyxTakeNode* take = root->GetCurrentTakeNode();
    const double turns[3][3] = {{10, 20, 10}, {260, -10, 200}, {-190, 40, 380}};
    for (int c = 0; c < 3; ++c)
    {
        YFCurve* curve = c == 0 ? take->GetEulerRotationX() : c == 1 ? take->GetEulerRotationY() : take->GetEulerRotationZ();
        ASSERT_TRUE(curve->KeyModifyBegin(3));
        for (int f = 0; f < 3; ++f)
            curve->KeySet(f, PeriodOf(30.0) * f, float(turns[f][c]));
        curve->KeyModifyEnd(3);
    }
    const std::string path = Path("origin.htr");
    ASSERT_TRUE(WriteHtr(*m_scene, root, path, 3, 30.0));
    YRyxScene* back = m_manager.CreateYRyxScene();
    ASSERT_TRUE(ReadHtr(path, back));
    for (const char* name : {"Root", "Tip"})
    {
        YRyxNode* was = Find(m_scene->GetRootNode(), name);
        YRyxNode* now = Find(back->GetRootNode(), name);
        ASSERT_NE(now, nullptr) << name;
        for (int f = 0; f < 3; ++f)
        {
            const YRyxXMatrix a = was->GetGlobalFromCurrentTake(PeriodOf(30.0) * f);
            const YRyxXMatrix b = now->GetGlobalFromCurrentTake(PeriodOf(30.0) * f);
            for (int k = 0; k < 15; ++k)
            {
                if (k % 4 == 3) continue;
                EXPECT_NEAR(a.mMatrix.mData[k], b.mMatrix.mData[k], 1e-4) << name << " frame " << f << ", element " << k;
            }
        }
    }
    m_manager.DestroyYRyxScene(back, true);
}

// A joint turned after its matrices were asked for (as binding a skin asks) moves turned: the
// matrices the node cached are not what the file's frames hold.
TEST_F(HtrTest, AJointTurnedSinceItsMatricesWereAskedIsWrittenTurned)
{
    YRyxNode* hip = m_manager.CreateYRyxNode("Hip");
    YRyxNode* knee = m_manager.CreateYRyxNode("Knee");
    m_scene->GetRootNode()->AddChild(hip);
    hip->AddChild(knee);
    hip->SetDefaultT(YRyxVector4(3, 10, -2, 1));
    knee->SetDefaultT(YRyxVector4(0, -4, 0, 1));
    knee->SetDefaultR(YRyxVector4(0, 0, 20, 0));
    knee->GetGlobalFromDefaultTake();
    knee->SetDefaultR(YRyxVector4(0, 10, 55, 0));
    const std::string path = Path("bent.htr");
    ASSERT_TRUE(WriteHtr(*m_scene, hip, path, 2, 30.0));
    YRyxScene* back = m_manager.CreateYRyxScene();
    ASSERT_TRUE(ReadHtr(path, back));
    YRyxNode* now = Find(back->GetRootNode(), "Knee");
    ASSERT_NE(now, nullptr);
    // the scene's own, computed afresh
    knee->SetCurrentTakeNode(0);
    const YRyxXMatrix was = knee->GetGlobalFromDefaultTake();
    const YRyxXMatrix got = now->GetGlobalFromCurrentTake(YTime());
    for (int k = 0; k < 15; ++k)
    {
        if (k % 4 == 3) continue;
        EXPECT_NEAR(was.mMatrix.mData[k], got.mMatrix.mData[k], 1e-4) << "element " << k;
    }
    m_manager.DestroyYRyxScene(back, true);
}

// Read either way (the configuration key), under every combination of the options the reader and
// the writer preset, written and read back: every segment and end node stands where it stood at
// every frame, turned as it was when read the same way, and a second write gives the same file.
TEST_F(HtrTest, RoundTripsKeepSegmentsBasePositionsAndMotion)
{
    ReducerOff reducer;
    struct Case
    {
        const char* label;
        std::string text;
        double unit;    // millimetres the file's length unit holds
        bool boneAxisY; // the writer's bone length axis: a segment's frame comes back as it was
    } cases[] = {
        {"walk", ReadFile(DataPath("walk.htr")), 1.0, true},
        {"cm XYZ", ReadFile(DataPath("walk.htr")), 10.0, true},
        {"bone axis Z", ReadFile(DataPath("walk.htr")), 1.0, false},
    };
    std::string& variant = cases[1].text;
    variant.replace(variant.find("EulerRotationOrder ZYX"), 22, "EulerRotationOrder XYZ");
    variant.replace(variant.find("CalibrationUnits mm"), 19, "CalibrationUnits cm");
    cases[2].text.replace(cases[2].text.find("BoneLengthAxis Y"), 16, "BoneLengthAxis Z");

    // The options the rows preset, found in the options' own list: the reader's, then the writer's.
    struct Offered
    {
        bool reader;
        YStreamOptionsMotion::EOption option;
    };
    std::vector<Offered> offered;
    {
        YRyxReaderMotionAnalysisHtr reader(m_manager);
        ASSERT_TRUE(reader.FileOpen(DataPath("walk.htr").c_str()));
        YRyxWriterMotionAnalysisHtr writer(m_manager);
        for (const bool isReader : {true, false})
        {
            YStreamOptions* options = isReader ? reader.GetReadOptions(true) : writer.GetWriteOptions();
            ASSERT_NE(options, nullptr);
            for (int i = 0; i < YStreamOptionsMotion::eOptionCount; ++i)
            {
                const auto option = YStreamOptionsMotion::EOption(i);
                if (static_cast<YStreamOptionsMotion*>(options)->GetOption(option) !=
                    YStreamOptionsMotion::eNotSet)
                    offered.push_back({isReader, option});
            }
            options->Destroy(0);
        }
    }
    ASSERT_EQ(offered.size(), 3u) << "the reference node; from the global position, a single root";
    struct Run
    {
        const Case* c;
        const char* minimize;
        unsigned combination; // bit k: option k of those offered on
    };
    std::vector<Run> runs;
    for (const Case& c : cases)
        for (const char* minimize : {"No", "Yes"})
            for (unsigned combination = 0; combination < 1u << offered.size(); ++combination)
                runs.push_back({&c, minimize, combination});
    YStreamOptionsMotion names;
    for (const Run& run : runs)
    {
        const Case& c = *run.c;
        const char* const minimize = run.minimize;
        const unsigned combination = run.combination;
        std::string label = std::string(c.label) + ", read " + minimize;
        const auto apply = [&](bool reader)
        {
            return [&, reader](YStreamOptionsMotion& options)
            {
                for (size_t k = 0; k < offered.size(); ++k)
                    if (offered[k].reader == reader)
                        options.SetOption(offered[k].option, combination & (1u << k)
                                                                 ? YStreamOptionsMotion::eOn
                                                                 : YStreamOptionsMotion::eOff);
            };
        };
        for (size_t k = 0; k < offered.size(); ++k)
            label += std::string(", ") + names.GetOptionName(uint32_t(offered[k].option)).ToChars() +
                     (combination & (1u << k) ? " on" : " off");
        SCOPED_TRACE(label);
        SetMinimize(minimize);
        YRyxScene* first = m_manager.CreateYRyxScene();
        ASSERT_TRUE(ReadHtr(Put("first.htr", c.text), first, apply(true)));
        const std::string written = Path("second.htr");
        ASSERT_TRUE(WriteHtr(*first, Find(first->GetRootNode(), "Hips"), written, 3, 30.0, apply(false)));
        const std::vector<std::string> lines = Lines(written);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line)
                                { return line.find("_End") != std::string::npos; }),
                  0);
        // Base positions in millimetres: the bone lengths come back as the file gave them.
        bool ok = false;
        auto file = Parse(ReadFile(written), ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(file->GetSegmentCount(), 3);
        EXPECT_NEAR(file->GetSegment(0)->mBaseLength, 10.0 * c.unit, 1e-4);
        EXPECT_NEAR(file->GetSegment(2)->mBaseLength, 45.0 * c.unit, 1e-4);
        EXPECT_STREQ(file->GetSegment(1)->mParentName, "Hips");
        // A write leaves the scene's limits as they were: written again, it gives the same file.
        ASSERT_TRUE(
            WriteHtr(*first, Find(first->GetRootNode(), "Hips"), Path("again.htr"), 3, 30.0, apply(false)));
        ExpectSameFileText(ReadFile(written), ReadFile(Path("again.htr")), "the scene written again");

        // Read back either way, every segment and end node is where it was at every frame;
        // read the same way, every one turns as it did (but for a bone along another axis
        // than the writer's, whose frame the file turns onto it).
        for (const char* again : {"No", "Yes"})
        {
            SetMinimize(again);
            YRyxScene* second = m_manager.CreateYRyxScene();
            ASSERT_TRUE(ReadHtr(written, second, apply(true))) << again;
            EXPECT_EQ(ChildNames(Find(second->GetRootNode(), "Hips")),
                      (std::vector<std::string>{"Spine", "Leg"}))
                << again;
            const bool same = std::string(again) == minimize;
            const bool rotations = same && (c.boneAxisY || std::string(again) == "Yes");
            for (const char* name : {"Hips", "Spine", "Leg", "Spine_End", "Leg_End"})
                for (int f = 0; f < 3; ++f)
                {
                    const YTime time = PeriodOf(30.0) * f;
                    const YRyxXMatrix ga = Find(first->GetRootNode(), name)->GetGlobalFromCurrentTake(time);
                    const YRyxXMatrix gb = Find(second->GetRootNode(), name)->GetGlobalFromCurrentTake(time);
                    // The file holds six digits: an angle to 0.0005 degrees, which moves a
                    // joint 4.5 m out (the centimetre case's leg) by up to 0.004 cm.
                    for (int k = rotations ? 0 : 12; k < 15; ++k)
                    {
                        if (k % 4 == 3) continue;
                        EXPECT_NEAR(ga.mMatrix.mData[k], gb.mMatrix.mData[k],
                                    1e-5 * (1.0 + std::abs(ga.mMatrix.mData[k])) + (k >= 12 ? 1e-3 : 0.0))
                            << again << " " << name << " frame " << f << " element " << k;
                    }
                }
            // Written again, the file comes back as it was: the same words, the same numbers
            // to the single precision of the keys they came through. The first write of a
            // bone along another axis, keyed as the file gives them, turns the segments'
            // frames onto the writer's axis, the root's turn in its base position; read again,
            // every frame is the segment's own and the root's turn goes into its frames, once.
            if (same)
            {
                std::string was = ReadFile(written);
                YRyxScene* turned = nullptr;
                const std::string next = Path("third.htr");
                ASSERT_TRUE(
                    WriteHtr(*second, Find(second->GetRootNode(), "Hips"), next, 3, 30.0, apply(false)))
                    << again;
                if (!rotations)
                {
                    was = ReadFile(next);
                    turned = m_manager.CreateYRyxScene();
                    ASSERT_TRUE(ReadHtr(next, turned, apply(true))) << again;
                    ASSERT_TRUE(
                        WriteHtr(*turned, Find(turned->GetRootNode(), "Hips"), next, 3, 30.0, apply(false)))
                        << again;
                }
                ExpectSameFileText(was, ReadFile(next), again);
                if (turned) m_manager.DestroyYRyxScene(turned, true);
            }
            m_manager.DestroyYRyxScene(second, true);
        }
        m_manager.DestroyYRyxScene(first, true);
    }
    SetMinimize("Yes");
}

TEST_F(HtrTest, ImporterAndExporterRows)
{
    YRyxMocap_RegisterFormats();
    YRyxImporter* importer = m_manager.CreateYRyxImporter();
    ASSERT_TRUE(importer->Initialize(DataPath("walk.htr").c_str()));
    importer->SetFileFormat(YRyxImporter::eMotionAnalysisHtr);
    ASSERT_TRUE(importer->Import(*m_scene)) << importer->GetLastErrorString();
    m_manager.DestroyYRyxImporter(importer);
    YRyxNode* top = TopNode("Model::HTR:reference");
    ASSERT_NE(top, nullptr);
    top->GetChild(0)->SetSelected(true);

    YRyxExporter* exporter = m_manager.CreateYRyxExporter();
    ASSERT_TRUE(exporter->Initialize(Path("rows.htr").c_str()));
    exporter->SetFileFormat(YRyxExporter::eMotionAnalysisHtr);
    YStreamOptions* options = exporter->GetExportOptions();
    ASSERT_NE(options, nullptr);
    static_cast<YStreamOptionsMotion*>(options)->SetFrameCount(3);
    EXPECT_TRUE(exporter->Export(*m_scene, options)) << exporter->GetLastErrorString();
    exporter->ReleaseExportOptions(options);
    m_manager.DestroyYRyxExporter(exporter);
    EXPECT_EQ(Lines(Path("rows.htr"))[4], "NumSegments 3");
}

TEST_F(HtrTest, DamagedCopiesReadOrFailCleanly)
{
    const std::string good = HtrFile(kHtrTwoHierarchy, "A 0 0 0 0 0 0 10\nB 0 10 0 5 0 0 20\n",
                                     "[B]\n1 0 0 0 0 0 0 1\n2 1 0 0 0 5 0 1\n[A]\n1 0 0 0 0 0 0 1\n2 0 0 0 9 0 0 1\n",
                                     "NumSegments 2\nNumFrames 2\nDataFrameRate 30\nCalibrationUnits cm\n");
    const ryxtest::Bytes bytes(good.begin(), good.end());
    YRyxNode* root = m_scene->GetRootNode();
    const int nodes = m_manager.GetYRyxNodeCount();
    const std::string path = Path("damaged.htr");
    int read = 0, failed = 0;
    ryxtest::DamageSweep(bytes, 80, 3, " \t\r\n\n0123456789.-+eE#[]&ABGLOBAL",
                         [&](ryxtest::Bytes& damaged, const std::string& label)
                         {
                             WriteFile(path, std::string(damaged.begin(), damaged.end()));
                             ++(ReadHtr(path) ? read : failed);
                             EXPECT_LE(root->GetChildCount(), 1) << label;
                             while (root->GetChildCount() > 0)
                                 m_manager.DestroyYRyxNode(root->GetChild(0), true);
                         });
    EXPECT_GT(read, 0);
    EXPECT_GT(failed, 0);
    EXPECT_EQ(m_manager.GetYRyxNodeCount(), nodes);
}

} // namespace htrtest
