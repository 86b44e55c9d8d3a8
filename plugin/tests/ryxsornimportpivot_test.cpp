// The import's preparation of the SDK scene: pivot sets fitted to the host, pre/post helper joints,
// the bad-scale warning, helper roots of motion files and the world transform of the host's master
// scale and up axis.
#include "plugin/ryxsornimport.h"

#include "fcurve/yfcurve.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/tests/ryxsorntest.h"
#include "geometry/yryxmesh.h"
#include "scene/yryxcamera.h"
#include "scene/yryxnodelimits.h"
#include "scene/yryxskeleton.h"
#include "scene/yryxscene.h"
#include "scene/yryxtakenode.h"

using namespace ryxsdk_600;

namespace
{
// Builds small SDK scenes by hand, runs single preparation steps of the import on them and checks
// the nodes, meshes and dialogs that result. The nodes come from the import's own manager, hang
// under the scene root and are then passed to a step by way of that root or directly. The user
// parameters are one shared instance, so the fixture resets them on both sides of a test. Dialog
// text is read back from the host's record, and a test that expects a dialog queues the user's
// answer before calling the step.
class RyxSornImportPivotTest : public PluginTest
{
protected:
    // The base set-up runs first, then the shared parameters go back to their defaults. The
    // import's UI flag is switched on so that warnings arrive as dialogs the tests can read.
    void SetUp() override
    {
        PluginTest::SetUp();
        RyxSornUserParams::Instance()->Reset();
        RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kImportShowUI, true);
        m_scene = Manager().CreateYRyxScene();
    }
    // Undoes SetUp in reverse: the scene is destroyed while the manager inside m_import still
    // exists, and the parameters are reset so that a changed scale or flag does not reach the next
    // test.
    void TearDown() override
    {
        Manager().DestroyYRyxScene(m_scene, true);
        RyxSornUserParams::Instance()->Reset();
        PluginTest::TearDown();
    }
    // Scene and nodes must come from this manager: the tests cast its nodes to RyxSornNode to
    // reach mMerged.
    RyxSornSdkManager& Manager() { return m_import.GetSdkManager(); }
    YRyxNode* Root() { return m_scene->GetRootNode(); }
    YRyxNode* Add(YRyxNode* parent, const char* name)
    {
        YRyxNode* node = Manager().CreateYRyxNode(name);
        parent->AddChild(node);
        return node;
    }
    // Adds one key per pair of seconds and value; KeyAdd returns the index that KeySetValue needs.
    // A null curve fails the test but returns only from this helper, so the calling test carries
    // on.
    static void Keys(YFCurve* curve, const std::vector<std::pair<double, float>>& keys)
    {
        ASSERT_NE(curve, nullptr);
        for (const auto& [seconds, value] : keys)
        {
            YTime time;
            time.SetSecondDouble(seconds);
            curve->KeySetValue(curve->KeyAdd(time), value);
        }
    }
    // Compares the first three components only; the fourth is not checked.
    static void ExpectVector(const YRyxVector4& v, double x, double y, double z)
    {
        EXPECT_NEAR(v.mData[0], x, 1e-6);
        EXPECT_NEAR(v.mData[1], y, 1e-6);
        EXPECT_NEAR(v.mData[2], z, 1e-6);
    }
    // Joins each recorded dialog as "title: message", in the order of the record, so one
    // comparison covers count, order and text.
    static std::vector<std::string> Messages()
    {
        std::vector<std::string> messages;
        for (const HRecordEntry& entry : dialogs())
            messages.push_back(entry.title + ": " + entry.message);
        return messages;
    }

    RyxSornImport m_import;
    YRyxScene* m_scene = nullptr;
};

// Each node stands for one case of the pivot set-up: camera without target, camera with target,
// joint, limited node and plain node. The later calls reuse the same nodes, so their order
// matters.
TEST_F(RyxSornImportPivotTest, PivotSetsFittedToTheHost)
{
    // Set 0 holds the values as the file gives them, set 1 those fitted to the host.
    constexpr auto kSet0 = YRyxNode::eSourceSet;
    constexpr auto kSet1 = YRyxNode::eDestinationSet;
    YRyxNode* freeCamera = Add(Root(), "shot");
    freeCamera->SetNodeAttribute(Manager().CreateYRyxCamera());
    YRyxNode* aimedCamera = Add(Root(), "aimed");
    aimedCamera->SetNodeAttribute(Manager().CreateYRyxCamera());
    aimedCamera->SetTarget(Add(Root(), "aim"));
    // A value other than zero or 90 degrees shows that the aimed camera's post-rotation is neither
    // replaced nor added to.
    aimedCamera->SetPostRotation(kSet0, YRyxVector4(10, 0, 0));
    YRyxNode* joint = Add(Root(), "joint");
    joint->SetNodeAttribute(Manager().CreateYRyxSkeleton());
    joint->SetPreRotation(kSet0, YRyxVector4(0, 0, 30));
    joint->SetRotationPivot(kSet0, YRyxVector4(1, 2, 3));
    // The prefix before "::" is there for the report, which is expected to name the node as
    // "limited" alone.
    YRyxNode* limited = Add(Root(), "ns::limited");
    limited->SetPreRotation(kSet0, YRyxVector4(15, 0, 0));
    limited->GetLimits()->SetRotationLimitActive(true);
    // A minimum on X alone is enough for the node to count as limited.
    limited->GetLimits()->mRotationLimits.SetLimitMinActive(true, false, false);
    YRyxNode* plain = Add(Root(), "plain");
    plain->SetPreRotation(kSet0, YRyxVector4(0, 45, 0));
    plain->SetRotationPivot(kSet0, YRyxVector4(4, 5, 6));
    plain->SetRotationOffset(kSet0, YRyxVector4(7, 8, 9));

    // One answer is enough, since only the limited node raises a dialog.
    user().queueAnswer("Ok");
    m_import.SetSornPivotsRecursive(Root());

    // a camera without a target turns 90 degrees about Y; one with a target keeps its post-rotation
    ExpectVector(freeCamera->GetPostRotation(kSet0), 0, 90, 0);
    ExpectVector(aimedCamera->GetPostRotation(kSet0), 10, 0, 0);
    // a joint keeps its pre-rotation and its pivots for the host
    ExpectVector(joint->GetPreRotation(kSet1), 0, 0, 30);
    ExpectVector(joint->GetRotationPivot(kSet1), 1, 2, 3);
    // a limited non-joint with a pre-rotation loses its limits, with the report, as its rotation
    // takes the pre-rotation
    EXPECT_FALSE(limited->GetLimits()->GetRotationLimitActive());
    ExpectVector(limited->GetPreRotation(kSet1), 0, 0, 0);
    EXPECT_EQ(Messages(),
              std::vector<std::string>{
                  "RYX import error: Node  limited has to resample its rotation because it has a "
                  "PreRotation.\nSince the node also has rotation limits, those limits cannot be applied "
                  "due to the resampling and will be dropped\n"});
    // without limits the host gets no pre-rotation; the file's stays in set 0 to be baked
    ExpectVector(plain->GetPreRotation(kSet0), 0, 45, 0);
    ExpectVector(plain->GetPreRotation(kSet1), 0, 0, 0);
    ExpectVector(plain->GetRotationPivot(kSet1), 4, 5, 6);
    ExpectVector(plain->GetRotationOffset(kSet1), 7, 8, 9);
    YRyxNode::EPivotState state = YRyxNode::ePivotReference;
    plain->GetPivotState(kSet1, state);
    EXPECT_EQ(state, YRyxNode::ePivotActive);

    // old files: pivots in use, rotation pivots removed only where no host node was bound
    plain->SetPivotState(kSet0, YRyxNode::ePivotReference);
    // Set 0 was just put back to the reference state, so finding it active again is the work of
    // this call.
    m_import.EnablePivotUse(Root());
    plain->GetPivotState(kSet0, state);
    EXPECT_EQ(state, YRyxNode::ePivotActive);
    // Marking the node as merged stands for a bound host node: its pivot (4, 5, 6) survives the
    // next call, while the unmarked joint loses (1, 2, 3).
    static_cast<RyxSornNode*>(plain)->mMerged = true;
    m_import.RemoveRotationPivotOnNotPresentNode(Root());
    ExpectVector(plain->GetRotationPivot(kSet0), 4, 5, 6);
    ExpectVector(joint->GetRotationPivot(kSet0), 0, 0, 0);
    // This variant ignores the merged mark and clears the rotation offset along with the pivot.
    m_import.RemoveRotationPivot(Root());
    ExpectVector(plain->GetRotationPivot(kSet0), 0, 0, 0);
    ExpectVector(plain->GetRotationOffset(kSet0), 0, 0, 0);
}

// The name ending decides the check. A "__Pre_" node is reported when its rotation keys change
// value, a "__Post_" node even for a single key on scale, and a node with neither ending is left
// alone.
TEST_F(RyxSornImportPivotTest, KeysOnHelperJointsAreReported)
{
    // Three keys of the same value, 5, do not turn the joint, so no report is expected.
    YRyxNode* still = Add(Root(), "arm__Pre_");
    Keys(still->GetDefaultTakeNode()->GetEulerRotationX(), {{0, 5.f}, {1, 5.f}, {2, 5.f}});
    YRyxNode* turning = Add(Root(), "leg__Pre_");
    Keys(turning->GetDefaultTakeNode()->GetEulerRotationY(), {{0, 5.f}, {1, 25.f}});
    YRyxNode* post = Add(Root(), "leg__Post_");
    Keys(post->GetDefaultTakeNode()->GetScaleZ(), {{0, 1.f}});
    YRyxNode* plain = Add(Root(), "leg");
    Keys(plain->GetDefaultTakeNode()->GetEulerRotationY(), {{0, 5.f}, {1, 25.f}});

    // Two dialogs are expected, one for each reported joint, and each needs its own answer.
    user().queueAnswer("Ok");
    user().queueAnswer("Ok");
    m_import.ValidatePreAndPostJoints(Root());
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{
                  "RYX import error: KeyFrames found in the rotation channel for node: leg__Pre_ , "
                  "\n Keyframing rotation in a PreRotation node can lead to undefined behavior.",
                  "RYX import error: KeyFrames found in an animation channel for node: "
                  "leg__Post_ , \n Keyframing animation in a PostRotation node can lead to "
                  "undefined behavior."}));
    // the curves stay as they were
    EXPECT_EQ(still->GetDefaultTakeNode()->GetEulerRotationX()->KeyGetCount(), 3);
}

// The non-uniform-scale warning goes to the log always and to a dialog with the export show flag.
TEST_F(RyxSornImportPivotTest, BadScaleFollowsTheExportShowFlag)
{
    // Only X gets keys, from 1 to 3, so at one second the scale is about (3, 1, 1) and no longer
    // uniform.
    YRyxNode* stretched = Add(Root(), "stretched");
    YRyxNode* child = Add(stretched, "child");
    // The report needs both halves: a non-uniform scale on the parent and a child with this
    // inherit type.
    child->SetTransformationInheritType(eInheritRrSs);
    ASSERT_TRUE(m_scene->CreateTake("Take 1"));
    // The take must be current before the keys are added, because they go to the current take's
    // node.
    m_scene->SetCurrentTake("Take 1");
    Keys(stretched->GetCurrentTakeNode()->GetScaleX(), {{0, 1.f}, {1, 3.f}});
    for (const bool show : {true, false})
    {
        SCOPED_TRACE(show);
        host().record().clear();
        RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportShowUI, show);
        // The import flag is set to the opposite, so the result shows which of the two flags
        // governs the dialog.
        RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kImportShowUI, !show);
        user().queueAnswer("Ok");
        // The return value reports the bad scale whether or not the dialog is shown.
        EXPECT_TRUE(m_import.CheckBadScale(Root()));
        const std::vector<std::string> messages = Messages();
        ASSERT_EQ(messages.size(), show ? 1u : 0u);
        if (show)
        {
            EXPECT_EQ(messages[0],
                      "RYX import Error: Node stretched has a Non-uniform scale and one or more child that "
                      "have a RrSs-type scaling which is not supported by Sorn. Some shearing that was "
                      "not present in Pantomat may appear on a child.\n");
        }
        user().clear();
    }
}

// The format text, such as "BVH:reference", is replaced by "Ryx_Root" and the rest of the name is
// kept, in both the current and the initial name.
TEST_F(RyxSornImportPivotTest, MotionFileReferencesBecomeHelperRoots)
{
    YRyxNode* actor = Add(Root(), "Actor BVH:reference");
    // Both texts occur and the later one in the name is replaced, so the order of the list
    // decides, not the position in the name.
    YRyxNode* other = Add(Root(), "AMC:reference HTR:reference");
    YRyxNode* plain = Add(Root(), "reference");
    EXPECT_TRUE(m_import.IsRyxRootNode(actor));
    EXPECT_STREQ(actor->GetName(), "Model::Actor Ryx_Root");
    EXPECT_STREQ(actor->GetInitialName(), "Model::Actor Ryx_Root");
    // the first text of the list that occurs wins
    EXPECT_TRUE(m_import.IsAlternativeRyxRootNode(other));
    EXPECT_STREQ(other->GetName(), "Model::AMC:reference Ryx_Root");
    // A bare "reference" without a format prefix is no match, and a null node gives false.
    EXPECT_FALSE(m_import.IsAlternativeRyxRootNode(plain));
    EXPECT_FALSE(m_import.IsAlternativeRyxRootNode(nullptr));
}

// Master scale and up axis become the world transform; a Y-up host at scale 1 changes nothing.
TEST_F(RyxSornImportPivotTest, WorldTransformOfTheHost)
{
    YRyxNode* hips = Add(Root(), "hips");
    Add(Root(), "spot");
    // Preprocess settles the world transform, which the propagation then uses, so it comes first.
    // Null stands for no change, and the children stay directly under the root.
    m_import.Preprocess(Root());
    m_import.PropagateWorldTransformToChildrenOf(Root());
    EXPECT_EQ(m_import.GetWorldTransform(), nullptr);
    ASSERT_EQ(Root()->GetChildCount(false), 2);
    EXPECT_EQ(Root()->GetChild(0), hips);

    HValue ignored;
    ASSERT_TRUE(host().execute("upAxis -axis z", false, false, ignored));
    RyxSornUserParams::Instance()->SetDoubleParam(YRyxUserParams::kImportMasterScale, 2.0);
    YgeAMatrix world;
    m_import.ComputeWorldTransform(world);
    // The first three rows of the matrix: a quarter turn about X times the scale 2. The Y axis (0,
    // 1, 0) becomes (0, 0, 2), the new up, and Z becomes (0, -2, 0).
    const double expected[12] = {2, 0, 0, 0, 0, 0, 2, 0, 0, -2, 0, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(world.mData[i], expected[i], 1e-12) << i;

    // Axis and scale have changed since the first call, so the stored transform has to be worked
    // out again before it is propagated.
    m_import.Preprocess(Root());
    ASSERT_NE(m_import.GetWorldTransform(), nullptr);
    m_import.PropagateWorldTransformToChildrenOf(Root());
    // A single new node now carries the transform, and both former children hang below it in their
    // old order with hips first.
    ASSERT_EQ(Root()->GetChildCount(false), 1);
    YRyxNode* wrapper = Root()->GetChild(0);
    EXPECT_STREQ(wrapper->GetName(), "Model::Ryx_Root");
    EXPECT_NE(dynamic_cast<RyxSornNode*>(wrapper), nullptr);
    ASSERT_EQ(wrapper->GetChildCount(false), 2);
    EXPECT_EQ(wrapper->GetChild(0), hips);
    YRyxVector4 r, s;
    ExpectVector(wrapper->GetDefaultR(r), 90, 0, 0);
    ExpectVector(wrapper->GetDefaultS(s), 2, 2, 2);
}
// Split points are merged back only in a mesh whose polygon vertices use no control point twice.
TEST_F(RyxSornImportPivotTest, HardEdgeSplitsMergedOnlyWithoutSharedPoints)
{
    // Makes a node with a four-point mesh and the given polygons. Points 1 and 3 share position
    // and normal, which makes them candidates for merging.
    auto mesh = [&](const char* name, const std::vector<std::vector<int>>& polygons)
    {
        YRyxNode* node = Add(Root(), name);
        YRyxMesh* made = Manager().CreateYRyxMesh();
        node->SetNodeAttribute(made);
        made->InitControlPoints(4);
        made->InitNormals(4);
        // point 3 stands where point 1 does: a split of point 1
        const double xyz[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}};
        for (int i = 0; i < 4; ++i)
            made->SetControlPointAt(YRyxVector4(xyz[i][0], xyz[i][1], xyz[i][2]), YRyxVector4(0, 0, 1), i);
        for (const std::vector<int>& polygon : polygons)
        {
            made->BeginPolygon();
            for (int point : polygon)
                made->AddPolygon(point);
            made->EndPolygon();
        }
        return made;
    };
    // The triangle uses points 0, 3 and 2 once each, so point 3 may fold into point 1: three
    // points remain and corner 1 now reads 1.
    YRyxMesh* split = mesh("split", {{0, 3, 2}});
    // Points 0 and 2 serve both triangles, so this mesh keeps its four points although 1 and 3
    // coincide here too.
    YRyxMesh* shared = mesh("shared", {{0, 1, 2}, {3, 2, 0}});
    m_import.MergeMeshOnNormalPerPolyVertex(Root());
    EXPECT_EQ(split->GetControlPointsCount(), 3);
    EXPECT_EQ(split->GetPolygonVertex(0, 1), 1);
    EXPECT_EQ(shared->GetControlPointsCount(), 4);
}
} // namespace
