// BVH files: hierarchy and channel orders read into limb nodes and curves, the writer's layout,
// round trips through the writer and reader, damaged and hostile files, and the public corpus.
#include "foundation/tests/corpusfolder.h"
#include "foundation/ymathutils.h"
#include "foundation/yryxxmatrix.h"
#include "io/yryximporter.h"
#include "mocap/yryxfilebiovision.h"
#include "mocap/yryxreaderbiovision.h"
#include "mocap/yryxwriterbiovision.h"
#include "mocap/tests/yryxmocaptest.h"
#include "ryxfile/tests/ryxtestutil.h"
#include "scene/yryxskeleton.h"
#include "scene/yryxtakeinfo.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace bvhtest
{
using namespace ryxmocaptest;

// Sets the global rotation filter for a test and puts it back.
class BvhFilterSetting
{
public:
    // The current filter is saved in the initializer list, before the body replaces it; the other
    // order would save the new value and restore nothing.
    explicit BvhFilterSetting(int filter) : m_was(YFCURVE_GetRotationFilterToApply())
    {
        YFCURVE_SetRotationFilterToApply(filter);
    }
    ~BvhFilterSetting() { YFCURVE_SetRotationFilterToApply(m_was); }
    // A copy would put the saved filter back a second time, possibly after someone else had
    // changed it, so copying is ruled out.
    BvhFilterSetting(const BvhFilterSetting&) = delete;
    BvhFilterSetting& operator=(const BvhFilterSetting&) = delete;

private:
    int m_was;
};

// ReadBvh and WriteBvh run the complete call sequence of reader and writer, and the comparison
// helpers look at rotation matrices and global transforms, since different Euler angles can stand
// for one rotation. The two members at the end keep the curves as the file gives them while a test
// runs.
class BvhTest : public MocapTest
{
protected:
    // Opens, takes the options from the file, lets the test change them, reads into the scene.
    bool ReadBvh(const std::string& path, YRyxScene* scene = nullptr,
                 const std::function<void(YStreamOptionsMotion&)>& adjust = {}, int* error = nullptr)
    {
        YRyxReaderBiovision reader(m_manager);
        // Nothing is stored in error on this path, so a test that expects a failure to open has to
        // use a reader of its own.
        if (!reader.FileOpen(path.c_str())) return false;
        YStreamOptions* options = reader.GetReadOptions(true);
        if (!options)
        {
            if (error) *error = reader.GetLastErrorID();
            return false;
        }
        if (adjust) adjust(static_cast<YStreamOptionsMotion&>(*options));
        // A null scene stands for the fixture's own. Tests that compare two reads pass separate
        // scenes, so that nodes of the same name do not meet.
        const bool ok = reader.Read(scene ? *scene : *m_scene, options);
        if (error) *error = reader.GetLastErrorID();
        options->Destroy(0);
        return ok;
    }

    // Writes the scene with the root selected, frames from the take read from the file.
    bool WriteBvh(YRyxScene& scene, YRyxNode* root, const std::string& path, int frames, double rate,
                  const std::function<void(YStreamOptionsMotion&)>& adjust = {}, YRyxWriterBiovision* given = nullptr)
    {
        YRyxWriterBiovision own(m_manager);
        // A test passes its own writer when it needs the error text afterwards; the local one is
        // gone once this function returns.
        YRyxWriterBiovision& writer = given ? *given : own;
        // With a null root the selection stays as it is, so a second write of the same scene can
        // rely on the root selected for the first.
        if (root) root->SetSelected(true);
        if (!writer.FileCreate(path.c_str())) return false;
        YStreamOptions* options = writer.GetWriteOptions();
        auto& motion = static_cast<YStreamOptionsMotion&>(*options);
        motion.SetFrameCount(frames);
        motion.SetTimeMode(YTime::eModeGlobal, rate);
        if (adjust) adjust(motion);
        const bool ok = writer.Write(scene, options);
        options->Destroy(0);
        // Closing is a step of its own, ahead of the combined result, so the file is closed even
        // if Write failed, and a failure to close counts as well.
        const bool closed = writer.FileClose();
        return ok && closed;
    }

    static YRyxNode* Find(YRyxNode* node, const std::string& name) { return FindNode(node, name); }
    static std::vector<YRyxNode*> AllNodes(YRyxNode* node) { return NodesBelow(node); }

    // The node's rotation block at the frame, from its current take's Euler XYZ keys.
    static YgeRMatrix KeyRotation(YRyxNode* node, int key)
    {
        YRyxTakeNode* take = node->GetCurrentTakeNode();
        YgeRMatrix matrix;
        // Builds the matrix from the three key values at one index, so all three rotation curves
        // must have a key there.
        YmIJKtoR(matrix.mData, take->GetEulerRotationX()->KeyGetValue(key),
                 take->GetEulerRotationY()->KeyGetValue(key), take->GetEulerRotationZ()->KeyGetValue(key), 0);
        return matrix;
    }

    // Compares the upper 3 by 3 block of a matrix with four values to a row, hence the index 4 * r
    // + c. The fourth row and column are not looked at.
    static void ExpectSameBlock(const YgeRMatrix& a, const YgeRMatrix& b, const std::string& label)
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(a.mData[4 * r + c], b.mData[4 * r + c], 1e-5) << label << " (" << r << ", " << c << ")";
    }

    // Every global transform of the named nodes equal in both scenes at each frame.
    static void ExpectSameMotion(YRyxScene& a, YRyxScene& b, const std::vector<std::string>& names, int frames,
                                 double rate, double tolerance)
    {
        // Both scenes are sampled from time 0 at the given rate, and a joint is looked up by name
        // in each, so the names must be unique within a scene.
        for (const std::string& name : names)
            ExpectSameGlobalMotion(Find(a.GetRootNode(), name), Find(b.GetRootNode(), name), YTime(),
                                   PeriodOf(rate), frames, tolerance, name);
    }

    // Joints, channels, frames and frame time of a file, as the file class reads them.
    struct Figures
    {
        bool ok = false;
        int joints = 0;
        int channels = 0;
        int frames = 0;
        double frameTime = 0.0;
    };

    // Uses the file class directly and hands ReadMain no scene, which gives the counts without
    // building nodes. If the file cannot be opened, ok stays false and the numbers stay 0.
    static Figures FiguresOf(const std::string& path)
    {
        Figures figures;
        YRyxFileBiovision file(false);
        if (file.Open(path.c_str(), "r") != 0) return figures;
        figures.ok = file.ReadMain(nullptr) == 1;
        figures.joints = file.GetJointCount();
        figures.channels = file.GetTotalChannelCount();
        figures.frames = file.GetFrameCount();
        figures.frameTime = file.GetFrameTime();
        return figures;
    }

    // Without it a channel that keeps one value could lose its keys, and the tests count keys and
    // read them by index.
    ReducerOff m_reducerOff;
    // Filter 0 for the length of each test, so the angles are compared as they were read. A test
    // that sets another filter in its body gets back to 0 at the end of that body, and only then
    // does this member restore the setting from before the test.
    BvhFilterSetting m_noFilter{0};
};

// The file holds a root, joints with 3 and with 6 channels, and end sites. The channel count
// decides which curves get keys, while the offset goes into the default translation.
TEST_F(BvhTest, ReadsHierarchyChannelsAndKeys)
{
    ASSERT_TRUE(ReadBvh(DataPath("skeleton.bvh")));
    YRyxNode* reference = TopNode("Model::BVH:reference");
    ASSERT_NE(reference, nullptr);
    ASSERT_EQ(ChildNames(reference), std::vector<std::string>{"Hips"});
    YRyxNode* hips = reference->GetChild(0);
    EXPECT_EQ(ChildNames(hips), (std::vector<std::string>{"Spine", "Leg"}));
    YRyxNode* hand = Find(hips, "Hand");
    ASSERT_NE(hand, nullptr);
    // End sites are named after their joint, without animation.
    EXPECT_EQ(ChildNames(hand), std::vector<std::string>{"Hand_End"});
    EXPECT_EQ(ChildNames(Find(hips, "Leg")), std::vector<std::string>{"Leg_End"});
    YRyxNode* end = Find(hips, "Hand_End");
    ASSERT_NE(end->GetSkeleton(), nullptr);
    EXPECT_EQ(end->GetSkeleton()->GetSkeletonType(), YRyxSkeleton::eLimbNode);
    EXPECT_EQ(end->GetCurrentTakeNode()->GetEulerRotationX()->KeyGetCount(), 0);
    YRyxVector4 t;
    EXPECT_NEAR(end->GetDefaultT(t)[1], 4.0, 1e-9);

    // The take is named after the file and spans the three frames at 30 Hz.
    EXPECT_STREQ(m_scene->GetCurrentTakeName(), "skeleton");
    YRyxTakeInfo* info = m_scene->GetTakeInfo(YString("skeleton"));
    ASSERT_NE(info, nullptr);
    // Three frames stand at 0, 1 and 2 periods, so the span stops at two periods, not three.
    EXPECT_EQ(info->mLocalTimeSpan.GetStop(), PeriodOf(30.0) * 2);

    // The root's translation keys; a 3-channel joint keys rotation only and keeps its offset.
    YRyxTakeNode* root = hips->GetCurrentTakeNode();
    ASSERT_EQ(root->GetTranslationX()->KeyGetCount(), 3);
    EXPECT_FLOAT_EQ(root->GetTranslationY()->KeyGetValue(1), 2.5f);
    YRyxNode* spine = Find(hips, "Spine");
    // No translation keys here: a joint with only rotation channels stays at its offset, checked
    // below as 10 along Y.
    EXPECT_EQ(spine->GetCurrentTakeNode()->GetTranslationX()->KeyGetCount(), 0);
    EXPECT_EQ(spine->GetCurrentTakeNode()->GetEulerRotationZ()->KeyGetCount(), 3);
    EXPECT_NEAR(spine->GetDefaultT(t)[1], 10.0, 1e-9);
    // The 6-channel joint below the root takes its translation from the frames.
    EXPECT_FLOAT_EQ(Find(hips, "Leg")->GetCurrentTakeNode()->GetTranslationZ()->KeyGetValue(2), 1.0f);
}

// The root's offset places it at rest; its position channels, when it has some, key where it goes.
TEST_F(BvhTest, RootOffsetPlacesTheRoot)
{
    // The same offset of 1 2 3 is read with and without position channels. With them the second
    // frame moves the root to 4 5 6; without them it stays at the offset.
    for (const char* channels : {"CHANNELS 3 Zrotation Xrotation Yrotation", "CHANNELS 6 Xposition Yposition Zposition "
                                                                             "Zrotation Xrotation Yrotation"})
    {
        const bool positions = std::string(channels).find("Xposition") != std::string::npos;
        YRyxScene* scene = m_manager.CreateYRyxScene();
        const std::string path =
            Put("offset.bvh", std::string("HIERARCHY\nROOT R\n{\nOFFSET 1 2 3\n") + channels +
                                  "\n}\nMOTION\nFrames: 2\nFrame Time: 0.0333333\n" +
                                  (positions ? "1 2 3 0 0 0\n4 5 6 0 0 0\n" : "0 0 0\n0 0 0\n"));
        ASSERT_TRUE(ReadBvh(path, scene)) << channels;
        YRyxNode* root = Find(scene->GetRootNode(), "R");
        ASSERT_NE(root, nullptr);
        YRyxVector4 t;
        root->GetDefaultT(t);
        EXPECT_NEAR((t - YRyxVector4(1, 2, 3)).Length(), 0.0, 1e-6) << channels;
        // One period after the start is the second of the two frames.
        const YRyxVector4 last = root->GetGlobalFromCurrentTake(PeriodOf(30.0)).GetT();
        EXPECT_NEAR((last - (positions ? YRyxVector4(4, 5, 6) : YRyxVector4(1, 2, 3))).Length(), 0.0, 1e-5) << channels;
    }
}

// Rebuilds the expected rotation from the values in the file and compares it with the Euler XYZ
// keys the reader stored, whatever channel order the joint has.
TEST_F(BvhTest, RotationsComposeInChannelOrder)
{
    ASSERT_TRUE(ReadBvh(DataPath("skeleton.bvh")));
    struct Case
    {
        const char* joint;
        int key;
        // The channel values in file order and the axes they turn about.
        double values[3];
        // Axis 0 is X, 1 is Y and 2 is Z, listed as the joint lists its channels.
        int axes[3];
    };
    const Case cases[] = {
        {"Hips", 0, {10, 20, 30}, {2, 0, 1}},
        {"Hips", 2, {14, 24, 175}, {2, 0, 1}},
        {"Spine", 1, {6, -14, 26}, {2, 0, 1}},
        {"Hand", 2, {-20, 45, 100}, {0, 1, 2}},
        {"Leg", 0, {40, -30, 60}, {1, 0, 2}},
    };
    for (const Case& c : cases)
    {
        // The last channel listed applies first.
        YgeRMatrix expected;
        // Each channel becomes a turn about one axis, multiplied on the right of the product so
        // far. For key 0 of Hips this gives Z 10 times X 20 times Y 30. Multiplying on the left
        // would reverse the order and fail for every joint that turns about more than one axis.
        for (int k = 0; k < 3; ++k)
        {
            double angles[3] = {0, 0, 0};
            angles[c.axes[k]] = c.values[k];
            YgeRMatrix axis;
            YmIJKtoR(axis.mData, angles[0], angles[1], angles[2], 0);
            YmRR(expected.mData, expected.mData, axis.mData);
        }
        ExpectSameBlock(KeyRotation(Find(m_scene->GetRootNode(), c.joint), c.key), expected,
                        std::string(c.joint) + " key " + std::to_string(c.key));
    }
}

// The 90 stands first in one file and last in the other, but under the Z channel both times. The
// results agree only if a value goes to the axis its channel names, not to its place in the line.
TEST_F(BvhTest, ZxyAndXyzOrdersGiveTheSameSingleAxisRotation)
{
    const std::string head = "HIERARCHY\nROOT R\n{\nOFFSET 0 0 0\nCHANNELS 6 Xposition Yposition Zposition "
                             "Xrotation Yrotation Zrotation\nJOINT A\n{\nOFFSET 1 0 0\nCHANNELS 3 ";
    const std::string tail = "\nEnd Site\n{\nOFFSET 1 0 0\n}\n}\n}\nMOTION\nFrames: 1\nFrame Time: 0.04\n";
    ASSERT_TRUE(ReadBvh(Put("zxy.bvh", head + "Zrotation Xrotation Yrotation" + tail + "0 0 0 0 0 0 90 0 0\n")));
    YRyxScene* other = m_manager.CreateYRyxScene();
    ASSERT_TRUE(ReadBvh(Put("xyz.bvh", head + "Xrotation Yrotation Zrotation" + tail + "0 0 0 0 0 0 0 0 90\n"),
                        other));
    YRyxNode* a = Find(m_scene->GetRootNode(), "A");
    YRyxNode* b = Find(other->GetRootNode(), "A");
    ExpectSameBlock(KeyRotation(a, 0), KeyRotation(b, 0), "Z 90");
    EXPECT_NEAR(a->GetCurrentTakeNode()->GetEulerRotationZ()->KeyGetValue(0), 90.0, 1e-4);
}

TEST_F(BvhTest, FrameTimeKeepsTheFileRate)
{
    // The rate is compared for each row, and the mode shows whether it was recognised as a
    // standard one. 0.0333333 gives exactly 30, not 30.00003, while 0.0123 stays at its own
    // reciprocal under the global mode.
    struct Case
    {
        const char* frameTime;
        double rate;
        YTime::ETimeMode mode;
    };
    // Frame times of four digits or more name their standard mode; any other rate is the file's.
    const Case cases[] = {{"0.0333333", 30.0, YTime::eMode30},
                          {".0083333", 120.0, YTime::eMode120},
                          {"0.008333", 120.0, YTime::eMode120},
                          {"0.01", 100.0, YTime::eMode100},
                          {"0.0417083750417", 23.976, YTime::eMode23976},
                          {"0.4", 2.5, YTime::eModeGlobal},
                          {"0.0123", 1.0 / 0.0123, YTime::eModeGlobal}};
    for (const Case& c : cases)
    {
        // A root with no channels needs no numbers in its frames, so blank lines serve for the two
        // announced.
        const std::string path = Put("rate.bvh", std::string("HIERARCHY\nROOT R\n{\nOFFSET 0 0 0\nCHANNELS 0\n}\n"
                                                             "MOTION\nFrames: 2\nFrame Time: ") +
                                                     c.frameTime + "\n\n\n");
        YRyxReaderBiovision reader(m_manager);
        ASSERT_TRUE(reader.FileOpen(path.c_str()));
        // The custom deleter calls Destroy, which also covers the early return of a failed
        // assertion in the loop.
        std::unique_ptr<YStreamOptions, void (*)(YStreamOptions*)> options(reader.GetReadOptions(true),
                                                                           [](YStreamOptions* o) { o->Destroy(0); });
        ASSERT_NE(options, nullptr) << c.frameTime;
        auto& motion = static_cast<YStreamOptionsMotion&>(*options);
        EXPECT_NEAR(motion.GetFrameRate(), c.rate, 1e-9) << c.frameTime;
        EXPECT_EQ(motion.GetTimeMode(), c.mode) << c.frameTime;
        EXPECT_EQ(motion.GetFrameCount(), 2);
        EXPECT_EQ(motion.GetOption(YStreamOptionsMotion::eImportCreateReferenceNode), YStreamOptionsMotion::eOn);
    }
    YStreamOptionsMotion defaults;
    YRyxFileBiovision file(false);
    // No hierarchy is present: ReadOptions needs only the motion header.
    ASSERT_EQ(file.Open(Put("zero.bvh", "MOTION\nFrames: 1\nFrame Time: 0\n").c_str(), "r"), 0);
    YStreamOptionsMotion options;
    options.SetTimeMode(YTime::eModeGlobal, 50.0);
    // A frame time of 0 gives no rate, so the one already in the options, 50, is kept and the
    // frame time becomes 1 / 50 = 0.02.
    ASSERT_EQ(file.ReadOptions(&options), 1);
    EXPECT_DOUBLE_EQ(options.GetFrameRate(), 50.0);
    EXPECT_DOUBLE_EQ(file.GetFrameTime(), 0.02);
    EXPECT_EQ(options.GetFrameCount(), 1);
}

TEST_F(BvhTest, KeysStayAtTheFileRateAndOneFrameKeepsItsKey)
{
    const std::string head = "HIERARCHY\nROOT Hips\n{\nOFFSET 0 0 0\nCHANNELS 6 Xposition Yposition Zposition "
                             "Zrotation Yrotation Xrotation\nEnd Site\n{\nOFFSET 0 3 0\n}\n}\nMOTION\n";
    // 23.976 frames per second: frame 1000 stands 1000 / 23.976 s after the start, not 1000 / 24.
    std::string frames = "Frames: 1001\nFrame Time: 0.0417083750417\n";
    // The X position equals the frame number, and the loop includes 1000, which makes the 1001
    // announced lines.
    for (int f = 0; f <= 1000; ++f)
        frames += std::to_string(f) + " 0 0 0 0 0\n";
    ASSERT_TRUE(ReadBvh(Put("ntsc.bvh", head + frames)));
    YFCurve* x = Find(m_scene->GetRootNode(), "Hips")->GetCurrentTakeNode()->GetTranslationX();
    ASSERT_EQ(x->KeyGetCount(), 1001);
    // At this rate the last key stands at about 41.708 s; at 24 it would stand at 41.667 s, a
    // whole frame early, far outside the tolerance.
    EXPECT_NEAR(x->KeyGetTime(1000).GetSecondDouble(), 1000.0 / 23.976, 1e-6);
    const YRyxTakeInfo* info = m_scene->GetTakeInfo("ntsc");
    ASSERT_NE(info, nullptr);
    EXPECT_NEAR(info->mLocalTimeSpan.GetStop().GetSecondDouble(), 1000.0 / 23.976, 1e-6);

    // A one-frame file keeps that frame as a key on every channel, the constant ones included.
    YRyxScene* single = m_manager.CreateYRyxScene();
    ASSERT_TRUE(ReadBvh(Put("pose.bvh", head + "Frames: 1\nFrame Time: 0.008333\n1 0 3 0 0 0\n"), single));
    YRyxTakeNode* take = Find(single->GetRootNode(), "Hips")->GetCurrentTakeNode();
    ASSERT_NE(take, nullptr);
    YFCurve* curves[] = {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ(),
                         take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ()};
    // An assertion, because the values below are read at key 0 and that key has to exist.
    for (YFCurve* curve : curves)
        ASSERT_EQ(curve->KeyGetCount(), 1);
    EXPECT_FLOAT_EQ(curves[0]->KeyGetValue(0), 1.0f);
    EXPECT_FLOAT_EQ(curves[1]->KeyGetValue(0), 0.0f);
    EXPECT_FLOAT_EQ(curves[2]->KeyGetValue(0), 3.0f);
}

// The key counts of the joint's translation and rotation curves in its current take.
std::vector<int> BvhKeyCounts(YRyxNode* joint)
{
    // A joint that was not found or has no take gives an empty list, and a curve that does not
    // exist gives -1. Either one fails the comparison in the test instead of ending in a null
    // pointer.
    YRyxTakeNode* take = joint ? joint->GetCurrentTakeNode() : nullptr;
    if (!take) return {};
    std::vector<int> counts;
    for (YFCurve* curve : {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ(),
                           take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ()})
        counts.push_back(curve ? curve->KeyGetCount() : -1);
    return counts;
}

TEST_F(BvhTest, OneFrameSurvivesEveryRoadAUserTakes)
{
    // The user's settings: the constant-key reducer and the unroll filter on. The reducer alone
    // used to clear the lone key of every curve.
    YFCURVE_SetUseConstantKeyReducer(true);
    // Replaces the fixture's filter 0 for this body only; its destructor puts the 0 back.
    BvhFilterSetting unroll(2);
    const std::string head = "HIERARCHY\nROOT Hips\n{\nOFFSET 0 0 0\nCHANNELS 6 Xposition Yposition Zposition "
                             "Zrotation Xrotation Yrotation\nJOINT Spine\n{\nOFFSET 0 5 0\nCHANNELS 3 Zrotation "
                             "Xrotation Yrotation\nEnd Site\n{\nOFFSET 0 3 0\n}\n}\n}\nMOTION\n";
    const std::string pose = Put("pose.bvh", head + "Frames: 1\nFrame Time: 0.0333333\n1 2 3 10 20 30 40 50 60\n");
    // The expected counts: one key on each of the six curves for the root, and one on the rotation
    // curves alone for a joint with three channels.
    const std::vector<int> six{1, 1, 1, 1, 1, 1};
    const std::vector<int> rotations{0, 0, 0, 1, 1, 1};
    struct Case
    {
        const char* label;
        std::string file;
        std::function<void(YStreamOptionsMotion&)> adjust;
    };
    const Case cases[] = {
        {"as proposed", pose, {}},
        {"frame time 0", Put("still.bvh", head + "Frames: 1\nFrame Time: 0\n1 2 3 10 20 30 40 50 60\n"), {}},
        {"start equal to end", pose,
         [](YStreamOptionsMotion& o)
         {
             // The options now begin five frames into the take and cover one frame, so start and
             // end fall together; the key must still be made.
             o.SetStart(PeriodOf(30.0) * 5);
             o.SetFrameCount(1);
         }},
        {"every option on", pose,
         [](YStreamOptionsMotion& o)
         {
             // Goes through the options by index up to eOptionCount, so an option added later is
             // covered without a change here.
             for (uint32_t i = 0; i < YStreamOptionsMotion::eOptionCount; ++i)
                 o.SetOption(i, YStreamOptionsMotion::eOn);
         }},
        {"first frame of a longer file", Put("walk.bvh", head + "Frames: 2\nFrame Time: 0.0333333\n1 2 3 10 20 30 40 "
                                                                "50 60\n4 5 6 11 21 31 41 51 61\n"),
         [](YStreamOptionsMotion& o) { o.SetFrameCount(1); }},
    };
    for (const Case& c : cases)
    {
        // A new scene for each row, otherwise the lookup by name could find the joints of the row
        // before.
        YRyxScene* scene = m_manager.CreateYRyxScene();
        ASSERT_TRUE(ReadBvh(c.file, scene, c.adjust)) << c.label;
        EXPECT_EQ(BvhKeyCounts(Find(scene->GetRootNode(), "Hips")), six) << c.label;
        EXPECT_EQ(BvhKeyCounts(Find(scene->GetRootNode(), "Spine")), rotations) << c.label;
    }

    // Through the importer, with the options it takes from the file.
    YRyxImporter* importer = m_manager.CreateYRyxImporter();
    ASSERT_TRUE(importer->Initialize(pose.c_str()));
    // The format is set after Initialize, which is also the order the other importer test keeps
    // for each file.
    importer->SetFileFormat(YRyxImporter::eBiovisionBvh);
    YRyxScene* imported = m_manager.CreateYRyxScene();
    EXPECT_TRUE(importer->Import(*imported));
    m_manager.DestroyYRyxImporter(importer);
    EXPECT_EQ(BvhKeyCounts(Find(imported->GetRootNode(), "Hips")), six);

    // Written back as one frame ("Frames: 1" and one line) and read again, values kept.
    YRyxScene* first = m_manager.CreateYRyxScene();
    ASSERT_TRUE(ReadBvh(pose, first));
    const std::string copy = Path("copy.bvh");
    ASSERT_TRUE(WriteBvh(*first, Find(first->GetRootNode(), "Hips"), copy, 1, 30.0));
    const std::string text = ReadFile(copy);
    const std::string motion = text.substr(text.find("MOTION\n"));
    // Cuts the text from MOTION to the end of the frame time line, so the header is compared
    // exactly and the frame values are left out.
    EXPECT_EQ(motion.substr(0, motion.find('\n', motion.find("Frame Time:")) + 1),
              "MOTION\nFrames:\t1\nFrame Time:\t0.0333333\n");
    // Three header lines and one line of values: a second frame would make it five.
    EXPECT_EQ(std::count(motion.begin(), motion.end(), '\n'), 4);
    YRyxScene* second = m_manager.CreateYRyxScene();
    ASSERT_TRUE(ReadBvh(copy, second));
    EXPECT_EQ(BvhKeyCounts(Find(second->GetRootNode(), "Hips")), six);
    EXPECT_EQ(BvhKeyCounts(Find(second->GetRootNode(), "Spine")), rotations);
    ExpectSameMotion(*first, *second, {"Hips", "Spine"}, 1, 30.0, 1e-4);
}

TEST_F(BvhTest, FrameCountsAndFailedFrames)
{
    // Options asking for fewer frames read only those.
    ASSERT_TRUE(ReadBvh(DataPath("skeleton.bvh"), nullptr, [](YStreamOptionsMotion& o) { o.SetFrameCount(2); }));
    // The file has three frames, so a count of two keys shows that the option limits the read.
    EXPECT_EQ(Find(m_scene->GetRootNode(), "Hips")->GetCurrentTakeNode()->GetEulerRotationX()->KeyGetCount(), 2);

    // Fewer frame lines than announced: the read fails and leaves nothing of it, with the
    // reference node or without.
    for (const bool reference : {true, false})
    {
        YRyxScene* other = m_manager.CreateYRyxScene();
        // Counted after the scene is created, so the scene's own nodes are in the figure and any
        // rise comes from the failed read.
        const int nodes = m_manager.GetYRyxNodeCount();
        int error = -1;
        EXPECT_FALSE(ReadBvh(DataPath("bvh_bad_short.bvh"), other,
                             [&](YStreamOptionsMotion& o)
                             {
                                 o.SetOption(YStreamOptionsMotion::eImportCreateReferenceNode,
                                             reference ? YStreamOptionsMotion::eOn : YStreamOptionsMotion::eOff);
                             },
                             &error));
        EXPECT_EQ(error, YRyxReader::eFileCorrupted);
        EXPECT_EQ(other->GetRootNode()->GetChildCount(), 0) << reference;
        // The child count of the root would miss nodes that were created but never attached; the
        // manager's total includes them.
        EXPECT_EQ(m_manager.GetYRyxNodeCount(), nodes) << reference;
    }
}

TEST_F(BvhTest, NamesHierarchiesAndReferenceNode)
{
    // Names stop at a blank; a second hierarchy replaces the first; without option 8 the joints go
    // straight under the scene root.
    const std::string text = "HIERARCHY\nROOT Old\n{\nOFFSET 0 0 0\nCHANNELS 0\n}\n"
                             "HIERARCHY\nROOT Left Arm\n{\nOFFSET 0 0 0\nCHANNELS 3 Xrotation Yrotation Zrotation\n"
                             "End Site\n{\nOFFSET 0 0 1\n}\n}\nMOTION\nFrames: 1\nFrame Time: 0.1\n1 2 3\n";
    ASSERT_TRUE(ReadBvh(Put("names.bvh", text), nullptr, [](YStreamOptionsMotion& o)
                        { o.SetOption(YStreamOptionsMotion::eImportCreateReferenceNode, YStreamOptionsMotion::eOff); }));
    // The root line reads "Left Arm", of which only the first word becomes the name, and the end
    // site takes its name from that word.
    EXPECT_EQ(ChildNames(m_scene->GetRootNode()), std::vector<std::string>{"Left"});
    EXPECT_EQ(ChildNames(TopNode("Model::Left")), std::vector<std::string>{"Left_End"});

    // Duplicate names are refused and leave nothing.
    YRyxScene* other = m_manager.CreateYRyxScene();
    // As above, the total is taken before the read, so joints made before the duplicate was
    // noticed would show.
    const int nodes = m_manager.GetYRyxNodeCount();
    int error = -1;
    EXPECT_FALSE(ReadBvh(Put("dup.bvh", "HIERARCHY\nROOT A\n{\nOFFSET 0 0 0\nCHANNELS 0\nJOINT A\n{\nOFFSET 0 0 0\n"
                                        "CHANNELS 0\n}\n}\nMOTION\nFrames: 1\nFrame Time: 0.1\n"),
                         other, {}, &error));
    EXPECT_EQ(error, YRyxReader::eFileCorrupted);
    EXPECT_EQ(other->GetRootNode()->GetChildCount(), 0);
    EXPECT_EQ(m_manager.GetYRyxNodeCount(), nodes);
}

TEST_F(BvhTest, BadFilesFailCleanlyAndSayWhy)
{
    // Each refusal names its cause, the line and the file.
    struct Case
    {
        std::string path;
        // True where the error already shows while the options are read, which covers MOTION and
        // the two lines after it. Errors in the hierarchy or in the frames let the options through
        // and make Read fail.
        bool optionsFail;
        std::string error;
    };
    // Five opening lines and 100000 joints of four lines make 400005, the line the expected
    // message names. The braces are never closed and there is no MOTION.
    std::string deep = "HIERARCHY\nROOT R\n{\nOFFSET 0 0 0\nCHANNELS 0\n";
    for (int i = 0; i < 100000; ++i)
        deep += "JOINT J\n{\nOFFSET 0 0 0\nCHANNELS 0\n";
    const std::string root = "HIERARCHY\nROOT R\n{\nOFFSET 0 0 0\nCHANNELS 3 Xrotation Yrotation Zrotation\n}\n";
    const Case cases[] = {
        {DataPath("bvh_bad_channels7.bvh"), false, "line 9: channel count outside 0 to 6) in \"bvh_bad_channels7.bvh\""},
        {DataPath("bvh_bad_channels_negative.bvh"), false, "line 9: channel count outside 0 to 6)"},
        {DataPath("bvh_bad_frames_count.bvh"), false, "line 32: more frames than the rest of the file holds)"},
        {Put("deep.bvh", deep), true, "line 400005: MOTION missing) in \"deep.bvh\""},
        {Put("nomotion.bvh", "HIERARCHY\nROOT R\n{\nOFFSET 0 0 0\nCHANNELS 0\n}\n"), true, "line 6: MOTION missing)"},
        {Put("badchannel.bvh", "HIERARCHY\nROOT R\n{\nOFFSET 0 0 0\nCHANNELS 1 Wrotation\n}\nMOTION\nFrames: 1\n"
                               "Frame Time: 1\n"),
         false, "line 5: channel name expected)"},
        {Put("order.bvh", "HIERARCHY\nROOT R\n{\nCHANNELS 0\nOFFSET 0 0 0\n}\nMOTION\nFrames: 1\nFrame Time: 1\n"),
         false, "line 4: OFFSET expected)"},
        {Put("empty.bvh", "\n\n"), true, "line 2: MOTION missing)"},
        {Put("brace.bvh", "HIERARCHY\nROOT R\nOFFSET 0 0 0\nMOTION\nFrames: 1\nFrame Time: 1\n"), false, "line 3: \"{\" expected)"},
        {Put("noroot.bvh", "HIERARCHY\nJOINT R\nMOTION\nFrames: 1\nFrame Time: 1\n"), false, "line 2: ROOT expected)"},
        {Put("frames.bvh", root + "MOTION\nFrame Time: 1\n"), true, "line 8: \"Frames:\" and a count expected)"},
        {Put("time.bvh", root + "MOTION\nFrames: 2\nFrameTime 1\n"), true, "line 9: \"Frame Time:\" and a number expected)"},
        {Put("negative.bvh", root + "MOTION\nFrames: -2\nFrame Time: 1\n1 2 3\n4 5 6\n"), true,
         "line 8: \"Frames:\" and a count expected)"},
        {Put("shortline.bvh", root + "MOTION\nFrames: 2\nFrame Time: 1\n1 2 3\n4 5\n"), false, "line 11: frame 2: 3 numbers expected) in \"shortline.bvh\""},
        {Put("missing.bvh", root + "MOTION\nFrames: 3\nFrame Time: 1\n1 2 3\n4 5 6\n"), false, "line 11: frame 3 of 3 missing)"},
        {Put("vast.bvh", root + "MOTION\nFrames: 2000000000\nFrame Time: 1\n1 2 3\n"), false, "line 9: more frames than the rest of the file holds)"},
    };
    for (const Case& c : cases)
    {
        YRyxScene* scene = m_manager.CreateYRyxScene();
        YRyxReaderBiovision reader(m_manager);
        ASSERT_TRUE(reader.FileOpen(c.path.c_str())) << c.path;
        YStreamOptions* options = reader.GetReadOptions(true);
        // Where the failure comes is checked as well as that it comes, since a caller who only
        // asks for the options sees just the first kind.
        EXPECT_EQ(options == nullptr, c.optionsFail) << c.path;
        if (options)
        {
            EXPECT_FALSE(reader.Read(*scene, options)) << c.path;
            options->Destroy(0);
        }
        EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eFileCorrupted) << c.path;
        const std::string text = reader.GetLastErrorString();
        EXPECT_EQ(text.rfind("File is corrupted (BVH, ", 0), 0u) << text;
        // The rows hold only a part of the message, some with the file name and some without, so
        // the common beginning is checked on its own above.
        EXPECT_NE(text.find(c.error), std::string::npos) << text;
    }
    // Files that are not damaged are not called so: one of another kind, and one of no frame.
    const std::pair<std::string, std::string> sound[] = {
        {Put("zero.bvh", root + "MOTION\nFrames: 0\nFrame Time: 1\n"),
         "Nothing the BVH reader imports: \"zero.bvh\" (line 8: the header counts no frame)"},
        {Put("points.bvh", "PathFileType\t4\t(X/Y/Z)\tpoints.trc\n"),
         "Not a BVH file: \"points.bvh\" (line 1: HIERARCHY or MOTION expected)"},
    };
    // Both files give no options and the same error ID as a damaged one, so only the text tells
    // the three situations apart.
    for (const auto& [path, error] : sound)
    {
        YRyxReaderBiovision reader(m_manager);
        ASSERT_TRUE(reader.FileOpen(path.c_str())) << path;
        EXPECT_EQ(reader.GetReadOptions(true), nullptr) << path;
        EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eFileCorrupted) << path;
        EXPECT_EQ(reader.GetLastErrorString(), error);
    }
    // The deep file read with options of its own fails as well, at the depth limit.
    YRyxReaderBiovision reader(m_manager);
    // The file was put there by the table above. Using options made here skips GetReadOptions,
    // which refused it for its lack of MOTION, and lets Read walk into the nesting.
    ASSERT_TRUE(reader.FileOpen(Path("deep.bvh").c_str()));
    YStreamOptionsMotion options;
    EXPECT_FALSE(reader.Read(*m_scene, &options));
    EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eFileCorrupted);
    EXPECT_FALSE(reader.Read(*m_scene, nullptr));
    EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eStreamOptionsNotSet);
    EXPECT_TRUE(reader.FileClose());
    // The first close succeeds even though the reads failed; the second has nothing to close and
    // says so.
    EXPECT_FALSE(reader.FileClose());
    EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eFileNotOpened);
}

TEST_F(BvhTest, RefusalsReachTheImporter)
{
    // A file that cannot be opened names its path and the reason, through the importer too.
    const std::string absent = Path("absent.bvh");
    YRyxReaderBiovision reader(m_manager);
    EXPECT_FALSE(reader.FileOpen(absent.c_str()));
    EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eFileNotOpened);
    const std::string notOpened = "Cannot open file \"" + absent + "\" for reading (No such file or directory).";
    EXPECT_EQ(reader.GetLastErrorString(), notOpened);
    YRyxImporter* importer = m_manager.CreateYRyxImporter();
    // Initialize accepts a path that does not exist; the failure to open appears only at Import.
    ASSERT_TRUE(importer->Initialize(absent.c_str()));
    importer->SetFileFormat(YRyxImporter::eBiovisionBvh);
    EXPECT_FALSE(importer->Import(*m_scene));
    EXPECT_EQ(importer->GetLastErrorString(), notOpened);

    // A damaged file: the importer gives the reader's own error.
    const std::string damaged = Put("cut.bvh", "HIERARCHY\nROOT R\n{\nOFFSET 0 0 0\nCHANNELS 3 Xrotation Yrotation "
                                               "Zrotation\n}\nMOTION\nFrames: 2\nFrame Time: 1\n1 2 3\n4 5\n");
    ASSERT_TRUE(importer->Initialize(damaged.c_str()));
    importer->SetFileFormat(YRyxImporter::eBiovisionBvh);
    const bool imported = importer->Import(*m_scene);
    // Copied into a string of its own before the importer is destroyed, since the text is compared
    // after that.
    const std::string text = importer->GetLastErrorString();
    m_manager.DestroyYRyxImporter(importer);
    EXPECT_FALSE(imported);
    EXPECT_EQ(text, "File is corrupted (BVH, line 11: frame 2: 3 numbers expected) in \"cut.bvh\"");
}

// Writes the sample skeleton and takes the text apart line by line, collecting the channel lines,
// one joint's offset and the number of values in each frame.
TEST_F(BvhTest, WriterLayout)
{
    ASSERT_TRUE(ReadBvh(DataPath("skeleton.bvh")));
    // A tiny offset is written as 0.
    YRyxNode* leg = Find(m_scene->GetRootNode(), "Leg");
    leg->SetDefaultT(YRyxVector4(3.0, -2.0, 0.000001, 1.0));
    const std::string path = Path("out.bvh");
    ASSERT_TRUE(WriteBvh(*m_scene, Find(m_scene->GetRootNode(), "Hips"), path, 3, 30.0));
    const std::string text = ReadFile(path);
    std::istringstream lines(text);
    std::string line;
    std::vector<std::string> channels, offsets;
    std::vector<size_t> valueCounts;
    bool motion = false;
    while (std::getline(lines, line))
    {
        const size_t first = line.find_first_not_of(' ');
        // The indentation is cut off first, so a keyword is recognised at whatever depth its joint
        // stands.
        const std::string word = first == std::string::npos ? "" : line.substr(first);
        if (word.rfind("CHANNELS", 0) == 0) channels.push_back(word);
        // Picks out the offset of Leg by its first digit, the one that was given the tiny Z value
        // above.
        if (word.rfind("OFFSET 3", 0) == 0) offsets.push_back(word);
        if (word.rfind("Frame Time:", 0) == 0)
        {
            // The lines after the frame time are frames, and the loop goes on at once so the
            // header line itself is not counted as one.
            motion = true;
            continue;
        }
        if (motion)
        {
            std::istringstream values(word);
            double v;
            size_t n = 0;
            while (values >> v)
                ++n;
            valueCounts.push_back(n);
            EXPECT_EQ(line.back(), ' ');
        }
    }
    EXPECT_EQ(text.rfind("HIERARCHY\nROOT Hips\n{\n", 0), 0u);
    EXPECT_NE(text.find("MOTION\nFrames:\t3\nFrame Time:\t0.0333333\n"), std::string::npos);
    EXPECT_EQ(channels, (std::vector<std::string>{
                            "CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation",
                            "CHANNELS 3 Zrotation Xrotation Yrotation", "CHANNELS 3 Zrotation Xrotation Yrotation",
                            "CHANNELS 3 Zrotation Xrotation Yrotation"}));
    EXPECT_EQ(offsets, std::vector<std::string>{"OFFSET 3 -2 0"});
    // Six channels for the root and three for each of the other three joints: 6 + 3 * 3 = 15 in
    // each frame.
    EXPECT_EQ(valueCounts, (std::vector<size_t>{15, 15, 15}));

    // With translation on, every joint has 6 channels; the file reads back to the same motion.
    ASSERT_TRUE(WriteBvh(*m_scene, nullptr, path, 3, 30.0, [](YStreamOptionsMotion& o)
                         { o.SetOption(YStreamOptionsMotion::eTranslation, YStreamOptionsMotion::eOn); }));
    // Leg had six channels in the source and got three in the first write; with translation on, no
    // joint is left with three.
    EXPECT_EQ(ReadFile(path).find("CHANNELS 3"), std::string::npos);
}

// Goes through the refusals in turn: a scene without a skeleton, a node name with a blank, a
// second close and a folder that does not exist. The writer and the options are the same for the
// first two.
TEST_F(BvhTest, WriterRefusals)
{
    YRyxWriterBiovision writer(m_manager);
    ASSERT_TRUE(writer.FileCreate(Path("none.bvh").c_str()));
    YStreamOptions* options = writer.GetWriteOptions();
    EXPECT_FALSE(writer.Write(*m_scene, options));
    EXPECT_EQ(writer.GetLastErrorID(), YRyxWriter::eFileNotCreated);
    EXPECT_STREQ(writer.GetLastErrorString(), "Can not find root node. The scene holds no skeleton.");

    YRyxNode* root = m_manager.CreateYRyxNode("Left Arm");
    m_scene->GetRootNode()->AddChild(root);
    root->SetSelected(true);
    // The callback is a plain function pointer, so its lambda can capture nothing and reaches this
    // text only because it is static.
    static std::string boxText;
    // A static keeps its value when the test is repeated in one process, so it is emptied before
    // use.
    boxText.clear();
    options->ErrorBoxCallback = [](const char*, const char* message, const char*, const char*, const char*, int)
    {
        boxText = message;
        return 1;
    };
    EXPECT_FALSE(writer.Write(*m_scene, options));
    EXPECT_EQ(writer.GetLastErrorID(), YRyxWriter::eUnidentifiedError);
    EXPECT_EQ(boxText.rfind("Spaces are not allowed in BVH node names:\n    ", 0), 0u);
    EXPECT_NE(boxText.find("Left Arm"), std::string::npos);
    // The message goes both to the callback and to the writer's error, word for word, so a caller
    // without a callback can still get it.
    EXPECT_EQ(writer.GetLastErrorString(), boxText);
    options->Destroy(0);
    EXPECT_TRUE(writer.FileClose());
    EXPECT_FALSE(writer.FileClose());
    EXPECT_FALSE(writer.FileCreate((Path("missing") + "/x.bvh").c_str()));
    EXPECT_EQ(writer.GetLastErrorID(), YRyxWriter::eFileNotOpened);
}

// A progress call-out that destroys a joint below the root once the hierarchy is written: the
// frames could no longer hold that joint's channels, so the write stops and the file that was
// there stays.
YRyxSdkManager* gBvhDestroyManager = nullptr;
void BvhDestroyLegOnProgress(const char*, const char*, float percent)
{
    // The callback does nothing in the first half of the progress, nor when no manager is set.
    if (percent < 50.0f || !gBvhDestroyManager) return;
    // Looked up again on each call: after the first destruction nothing is found, so the later
    // calls change nothing.
    if (YRyxNode* leg = gBvhDestroyManager->FindYRyxNode("Leg", 0))
        gBvhDestroyManager->DestroyYRyxNode(leg, true);
}

TEST_F(BvhTest, AJointDestroyedDuringTheWriteStopsIt)
{
    ASSERT_TRUE(ReadBvh(DataPath("skeleton.bvh")));
    const std::string path = Path("kept.bvh");
    // Content that is no BVH text, so that a partly written export in its place would be noticed.
    WriteFile(path, "the user's file");
    YRyxWriterBiovision writer(m_manager);
    gBvhDestroyManager = &m_manager;
    EXPECT_FALSE(WriteBvh(
        *m_scene, Find(m_scene->GetRootNode(), "Hips"), path, 10, 30.0,
        [](YStreamOptionsMotion& o) { o.ProgressCallback = BvhDestroyLegOnProgress; }, &writer));
    // Cleared right after the write, because the pointer leads to the fixture's manager, which
    // does not outlive this test.
    gBvhDestroyManager = nullptr;
    EXPECT_STREQ(writer.GetLastErrorString(),
                 "The export was stopped: a joint being written was destroyed during the write.");
    EXPECT_EQ(ReadFile(path), "the user's file");
    // Shows that the callback did fire; otherwise the write would not have been put to the test.
    EXPECT_EQ(Find(m_scene->GetRootNode(), "Leg"), nullptr);
}

// A chain the reader could not take back is refused before any recursive walk; the deepest one it
// takes is written.
TEST_F(BvhTest, WriterRefusesHierarchiesDeeperThanTheReaderTakes)
{
    // Tries the limit itself and one level more, so an error of one in either direction shows.
    for (const int depth : {YRyxFileBiovision::kMaxDepth, YRyxFileBiovision::kMaxDepth + 1})
    {
        SCOPED_TRACE(depth);
        YRyxScene* scene = m_manager.CreateYRyxScene();
        YRyxNode* root = m_manager.CreateYRyxNode("root");
        scene->GetRootNode()->AddChild(root);
        root->SetSelected(true);
        YRyxNode* parent = root;
        // The chain hangs below the root, so depth counts the joints under it and the whole chain
        // has one node more.
        for (int i = 0; i < depth; ++i)
        {
            YRyxNode* child = m_manager.CreateYRyxNode(("j" + std::to_string(i)).c_str());
            parent->AddChild(child);
            parent = child;
        }
        YRyxWriterBiovision writer(m_manager);
        ASSERT_TRUE(writer.FileCreate(Path("deep.bvh").c_str()));
        YStreamOptions* options = writer.GetWriteOptions();
        static_cast<YStreamOptionsMotion*>(options)->SetFrameCount(1);
        const bool written = writer.Write(*scene, options);
        options->Destroy(0);
        writer.FileClose();
        // True for the first depth and false for the second. The error text is looked at only
        // after a refusal.
        EXPECT_EQ(written, depth <= YRyxFileBiovision::kMaxDepth);
        if (!written) { EXPECT_STREQ(writer.GetLastErrorString(), "The hierarchy is too deep for a BVH file."); }
    }
}

// Reads, writes and reads again, then compares global transforms at each frame, so a changed
// channel order or other Euler angles do no harm as long as the motion is the same.
TEST_F(BvhTest, RoundTripKeepsTheMotion)
{
    struct Case
    {
        const char* label;
        bool translation;
    };
    for (const Case c : {Case{"rotation only", false}, Case{"with translation", true}})
    {
        YRyxScene* first = m_manager.CreateYRyxScene();
        ASSERT_TRUE(ReadBvh(DataPath("skeleton.bvh"), first));
        const std::string path = Path("round.bvh");
        ASSERT_TRUE(WriteBvh(*first, Find(first->GetRootNode(), "Hips"), path, 3, 30.0,
                             [&](YStreamOptionsMotion& o)
                             { o.SetOption(YStreamOptionsMotion::eTranslation,
                                           c.translation ? YStreamOptionsMotion::eOn : YStreamOptionsMotion::eOff); }))
            << c.label;
        YRyxScene* second = m_manager.CreateYRyxScene();
        ASSERT_TRUE(ReadBvh(path, second)) << c.label;
        SCOPED_TRACE(c.label);
        // Leg has 6 channels in the source: its translation goes only with translation on.
        std::vector<std::string> names{"Hips", "Spine", "Hand", "Hand_End"};
        if (c.translation) names.push_back("Leg");
        ExpectSameMotion(*first, *second, names, 3, 30.0, 1e-4);
        // Hips, Spine, Hand and Leg with the two end sites make six, the starting node included.
        EXPECT_EQ(AllNodes(Find(second->GetRootNode(), "Hips")).size(), 6u);
    }
}

// A leaf joint standing on its parent's origin and turning: the limits the write brings up to date
// for its end site call it a bone of no length (turning "spheric"), which must not turn the frames
// it writes. Read back, every joint stands and turns as it did.
TEST_F(BvhTest, ALeafOnItsParentsOriginIsWrittenTurningInItsOwnOrder)
{
    YRyxScene* first = m_manager.CreateYRyxScene();
    YRyxNode* hips = AddSkeletonJoint(m_manager, first->GetRootNode(), "Hips", true, YRyxVector4(0, 90, 0), YRyxVector4(), "Take");
    YRyxNode* knee = AddSkeletonJoint(m_manager, hips, "Knee", false, YRyxVector4(0, -40, 0), YRyxVector4(), "Take");
    // Foot gets a zero offset, which puts it on the origin of Knee.
    YRyxNode* foot = AddSkeletonJoint(m_manager, knee, "Foot", false, YRyxVector4(), YRyxVector4(), "Take");
    // A row is a frame and a column an axis, X to Z. Large angles on several axes at once make a
    // wrong order of rotation show clearly.
    const double turns[3][3] = {{10, 20, 10}, {100, -10, 150}, {-170, 40, 80}};
    for (YRyxNode* joint : {hips, foot})
        for (int axis = 0; axis < 3; ++axis)
        {
            // The three translation curves come first in the list, so the rotation about an axis
            // is at 3 + axis.
            YFCurve* curve = TransformCurves(joint)[size_t(3 + axis)];
            ASSERT_TRUE(curve->KeyModifyBegin(3));
            // Three keys, one frame apart at 30 Hz, the same number and rate the write below uses.
            // Knee gets none in this loop.
            for (int f = 0; f < 3; ++f)
                curve->KeySet(f, PeriodOf(30.0) * f, float(turns[f][axis]));
            curve->KeyModifyEnd(3);
        }
    const std::string path = Path("leaf.bvh");
    ASSERT_TRUE(WriteBvh(*first, hips, path, 3, 30.0));
    YRyxScene* second = m_manager.CreateYRyxScene();
    ASSERT_TRUE(ReadBvh(path, second));
    ExpectSameMotion(*first, *second, {"Hips", "Knee", "Foot"}, 3, 30.0, 1e-4);
}

// Sweeps damage over a short valid file. Whether a copy reads or fails, the scene root must hold
// at most one child afterwards.
TEST_F(BvhTest, DamagedCopiesReadOrFailCleanly)
{
    // Small: every copy is a whole sanitized read.
    const std::string good = "HIERARCHY\nROOT R\n{\nOFFSET 0 0 0\nCHANNELS 2 Xposition Zrotation\nJOINT A\n{\n"
                             "OFFSET 1 0 0\nCHANNELS 1 Yrotation\nEnd Site\n{\nOFFSET 1 0 0\n}\n}\n}\nMOTION\n"
                             "Frames: 2\nFrame Time: 0.04\n1 2 3\n-1 3e1 inf\n";
    // The text has one joint below the root, three channels in all, and numbers in several
    // spellings, among them 3e1 and inf, so that damage falls on many kinds of token.
    const ryxtest::Bytes bytes(good.begin(), good.end());
    const std::string path = Path("damaged.bvh");
    int read = 0, failed = 0;
    ryxtest::DamageSweep(bytes, 81, 3, " \t\r\n{}0123456789.-+eE:JOINTEndSiteCHANNELSXYZrotation",
                         [&](ryxtest::Bytes& damaged, const std::string& label)
                         {
                             WriteFile(path, std::string(damaged.begin(), damaged.end()));
                             YRyxNode* root = m_scene->GetRootNode();
                             const bool ok = ReadBvh(path);
                             ++(ok ? read : failed);
                             EXPECT_LE(root->GetChildCount(), 1) << label;
                             // Emptied after each copy, read or not, so nodes from one do not
                             // count against the next.
                             while (root->GetChildCount() > 0)
                                 m_manager.DestroyYRyxNode(root->GetChild(0), true);
                         });
    // A sweep in which all copies failed, or none did, would prove little, so both counts must be
    // above zero.
    EXPECT_GT(read, 0);
    EXPECT_GT(failed, 0);
}

TEST_F(BvhTest, CorpusFilesReadAndWriteBack)
{
    const std::string folder = CorpusFolder(RYX_CORPUS_DIR, "bvh");
    // Without the corpus folder the test is skipped, not failed.
    if (folder.empty()) GTEST_SKIP() << "no corpus";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        if (entry.path().extension() != ".bvh") continue;
        ++files;
        const std::string source = entry.path().string();
        SCOPED_TRACE(source);
        // The figures come from the file class alone, so they can be compared with those of the
        // copy independently of the scene in between.
        const Figures figures = FiguresOf(source);
        ASSERT_TRUE(figures.ok);
        EXPECT_GT(figures.joints, 1);
        EXPECT_GT(figures.channels, 0);
        EXPECT_GT(figures.frames, 0);
        EXPECT_GT(figures.frameTime, 0.0);
        YRyxScene* scene = m_manager.CreateYRyxScene();
        double rate = 0.0;
        // The adjust hook changes nothing here; it only picks up the rate found in the file, which
        // the write below needs.
        ASSERT_TRUE(ReadBvh(source, scene, [&](YStreamOptionsMotion& o) { rate = o.GetFrameRate(); }));
        YRyxNode* reference = scene->GetRootNode()->GetChild(0);
        // The reference node holds the single root joint, and that joint is what gets written.
        ASSERT_EQ(reference->GetChildCount(), 1);
        const std::string copy = Path("copy.bvh");
        ASSERT_TRUE(WriteBvh(*scene, reference->GetChild(0), copy, figures.frames, rate));
        const Figures back = FiguresOf(copy);
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.frames, figures.frames);
        // The frame time is printed with a limited number of digits, such as 0.0333333 for 30 Hz,
        // so it is compared with a tolerance.
        EXPECT_NEAR(back.frameTime, 1.0 / rate, 1e-6);
        // Every joint and end site comes back, with 6 channels on the root and 3 on the others.
        EXPECT_EQ(back.joints, figures.joints);
        // Destroyed on every round so that the scenes of long captures do not pile up in the
        // manager.
        m_manager.DestroyYRyxScene(scene, true);
    }
    CorpusFilesRead(folder, files);
    // Guards against a folder that exists but holds too few files, where the loop would pass with
    // little or nothing checked.
    EXPECT_GE(files, 9);
}

} // namespace bvhtest
