// The plug-in's SDK manager and node: every node the manager makes is a RyxSornNode with its
// defaults, the host path and shape accessors, the one merge-node matcher, and the node's strings.
#include "plugin/ryxsornmergenodematcher.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornsdkmanager.h"
#include "plugin/tests/ryxsorntest.h"
#include "scene/yryxscene.h"

using namespace ryxsdk_600;

namespace
{
using RyxSornSdkManagerTest = PluginTest;

TEST_F(RyxSornSdkManagerTest, EveryNodeIsAPluginNodeWithItsDefaults)
{
    RyxSornSdkManager manager(RyxSornSdkManager::eImport);
    EXPECT_EQ(manager.GetMode(), RyxSornSdkManager::eImport);
    // The scene comes from the same manager, so its root node must be of the plug-in's type too,
    // as checked below.
    YRyxScene* scene = manager.CreateYRyxScene();
    // as the file reader makes them: through the base manager's create operation
    YRyxNode* made = static_cast<YRyxSdkManager&>(manager).CreateYRyxNode("Arm");
    // The cast gives null if the call through the base type made a plain SDK node; the assertion
    // after it stops the test before the pointer is used.
    auto* node = dynamic_cast<RyxSornNode*>(made);
    ASSERT_NE(node, nullptr);
    // The name is given bare and comes back with the "Model::" prefix.
    EXPECT_STREQ(node->GetName(), "Model::Arm");
    EXPECT_NE(dynamic_cast<RyxSornNode*>(scene->GetRootNode()), nullptr);
    EXPECT_EQ(node->GetDagPath(), nullptr);
    EXPECT_EQ(node->GetShapeObject(), nullptr);
    // -1 stands for no shape index, since 0 is an index a node can be given.
    EXPECT_EQ(node->GetShapeIndex(), -1);
    EXPECT_STREQ(node->mNameSpace, "");
    // The joined condition is false only when all three flags are false.
    EXPECT_FALSE(node->mCreateNameSpace || node->mMerged || node->mVertexCountMismatch);
    EXPECT_TRUE(node->mClusterName.isEmpty());
    EXPECT_EQ(node->mUserPropertyAttributeNames.GetCount(), 0);
    const double* pivot = node->GetRelativePivot();
    EXPECT_EQ(pivot[0] + pivot[1] + pivot[2], 0.0);
    // The product becomes 0 if the scaling of any axis defaults to 0.
    EXPECT_EQ(node->GetGlobalScaling().X * node->GetGlobalScaling().Y * node->GetGlobalScaling().Z, 1.0);
    EXPECT_EQ(node->GetGlobalTranslation().W, 1.0);
    // The test never adds Arm to the scene, so that node is left to the manager's own destruction
    // at the end of the test.
    EXPECT_TRUE(manager.DestroyYRyxScene(scene, true));
}

TEST_F(RyxSornSdkManagerTest, HostPathShapeAndTransformValues)
{
    const HDagPath group = HSceneBuilder::transform("group");
    // The path returned is the transform's, "|group|cam"; the camera shape lies one step below it.
    const HDagPath camera = HSceneBuilder::shaped(HFn::kCamera, "cam", group);
    RyxSornSdkManager manager(RyxSornSdkManager::eExport);
    RyxSornNode* node = manager.CreateRyxSornNode("cam", &camera);
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetName(), "Model::cam");
    ASSERT_NE(node->GetDagPath(), nullptr);
    EXPECT_EQ(node->GetDagPath()->fullPathName(), "|group|cam");
    // a null path marks the node as having none
    node->SetDagPath(nullptr);
    EXPECT_EQ(node->GetDagPath(), nullptr);
    node->SetDagPath(&group);
    EXPECT_EQ(*node->GetDagPath(), group);

    // Extending changes the path in place, so a copy is extended and the camera path stays on the
    // transform.
    HDagPath shapePath = camera;
    ASSERT_TRUE(shapePath.extendToShape());
    const HObject shape = shapePath.node();
    node->SetShapeObject(&shape);
    ASSERT_NE(node->GetShapeObject(), nullptr);
    // Compares the objects, not the addresses: the accessor need not return the pointer it was
    // given.
    EXPECT_EQ(*node->GetShapeObject(), shape);
    node->SetShapeObject(nullptr);
    EXPECT_EQ(node->GetShapeObject(), nullptr);

    const double pivot[3] = {1.0, 2.0, 3.0};
    node->SetRelativePivot(pivot);
    EXPECT_EQ(node->GetRelativePivot()[2], 3.0);
    // The W given, 9, is not kept: the translation reads back with W 1, as for a point, while X, Y
    // and Z are stored.
    node->SetGlobalTranslation(YgeTVector{4.0, 5.0, 6.0, 9.0});
    EXPECT_EQ(node->GetGlobalTranslation().Z, 6.0);
    EXPECT_EQ(node->GetGlobalTranslation().W, 1.0);
    node->SetGlobalRotation(YgeRVector{10.0, 20.0, 30.0, 0.0});
    EXPECT_EQ(node->GetGlobalRotation().Y, 20.0);
    node->SetGlobalScaling(YgeSVector{2.0, 2.0, 2.0, 0.0});
    EXPECT_EQ(node->GetGlobalScaling().X, 2.0);
    node->SetShapeIndex(0);
    EXPECT_EQ(node->GetShapeIndex(), 0);
    node->SetPivotState(YRyxNode::eSourceSet, YRyxNode::ePivotReference);
    // Starts at a value other than the one set, so a getter that writes nothing is noticed.
    YRyxNode::EPivotState state = YRyxNode::ePivotActive;
    node->GetPivotState(YRyxNode::eSourceSet, state);
    EXPECT_EQ(state, YRyxNode::ePivotReference);

    // a node the manager does not hold
    RyxSornSdkManager other(RyxSornSdkManager::eExport);
    // A manager refuses a node it does not hold, sets its error to not found and leaves the node
    // alive, which lets the owner destroy it two lines below.
    EXPECT_FALSE(other.DestroyRyxSornNode(node, false));
    EXPECT_EQ(other.GetLastErrorID(), YRyxSdkManager::eObjectNotFound);
    EXPECT_TRUE(manager.DestroyRyxSornNode(node, false));
    // No scene was made in this test, so there is no root node to count and the total falls to 0.
    EXPECT_EQ(manager.GetYRyxNodeCount(), 0);
}

TEST_F(RyxSornSdkManagerTest, OneMergeNodeMatcher)
{
    // On the heap because its destruction, at a chosen point, is part of the test.
    auto* manager = new RyxSornSdkManager(RyxSornSdkManager::eImport);
    RyxSornMergeNodeMatcher* matcher = manager->CreateRyxSornMergeNodeMatcher();
    ASSERT_NE(matcher, nullptr);
    EXPECT_EQ(&matcher->GetManager(), manager);
    EXPECT_EQ(matcher->GetImport(), nullptr);
    // A second request returns the existing matcher instead of making another, so callers share
    // one for each manager.
    EXPECT_EQ(manager->CreateRyxSornMergeNodeMatcher(), matcher);
    // the argument is not looked at: the manager's own matcher goes
    EXPECT_TRUE(manager->DestroyRyxSornMergeNodeMatcher(nullptr));
    // The matcher is gone and this pointer dangles; passing it is possible only because the
    // argument is not read. False means there was none left to destroy.
    EXPECT_FALSE(manager->DestroyRyxSornMergeNodeMatcher(matcher));
    // one left at destruction goes with the manager (the sanitizer sees a leak otherwise)
    manager->CreateRyxSornMergeNodeMatcher();
    delete manager;
}

// The name table stores each string's address as a plain integer, so the table cannot free it by
// itself; destroying the node must turn the value back into a YString and delete it.
TEST_F(RyxSornSdkManagerTest, DestroyingANodeFreesItsAttributeNames)
{
    RyxSornSdkManager manager(RyxSornSdkManager::eImport);
    RyxSornNode* parent = manager.CreateRyxSornNode("parent", nullptr);
    RyxSornNode* child = manager.CreateRyxSornNode("child", nullptr);
    // The child is attached so that destroying the parent can reach it.
    ASSERT_TRUE(parent->AddChild(child));
    for (RyxSornNode* node : {parent, child})
        for (const char* label : {"weight", "Label with blanks", "long label ........................................."})
            node->mUserPropertyAttributeNames.Add(label, uintptr_t(new YString("attribute made for it")));
    // With true the destruction goes down to the child: two nodes with three labels each, so six
    // strings are freed and the node count drops from 2 to 0.
    EXPECT_TRUE(manager.DestroyRyxSornNode(parent, true));
    EXPECT_EQ(manager.GetYRyxNodeCount(), 0);
    // the manager's destruction frees the strings of nodes still held
    RyxSornNode* kept = manager.CreateRyxSornNode("kept", nullptr);
    // No destroy call follows; the manager leaving scope must free both the node and this string.
    kept->mUserPropertyAttributeNames.Add("weight", uintptr_t(new YString("w")));
}
} // namespace
