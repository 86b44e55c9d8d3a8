// Node finders: duplicate names against the walk and a registry (nodes, generic nodes, media of the
// other kind in a layer; other media of geometry in the geometry tests), the check states, and bad scaling of bones, negative and
// non-uniform scales, static and sampled.
#include <string>
#include <vector>

#include "fcurve/yfcurvekey.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxtexture.h"
#include "geometry/yryxvideo.h"
#include "scene/tests/scenetest.h"

namespace
{

using namespace scenetest;

std::vector<std::string> Names(YArrayTemplate<YRyxNode*>& nodes)
{
    std::vector<std::string> names;
    for (int i = 0; i < nodes.GetCount(); ++i)
        names.emplace_back(nodes[i]->GetName());
    return names;
}

using DuplicateNames = SceneTest;

TEST_F(DuplicateNames, LaterNodesOfATakenNameAreFound)
{
    YRyxNode* parent = MakeNode("P");
    YRyxNode* first = MakeNode("A");
    YRyxNode* second = MakeNode("A");
    ASSERT_TRUE(parent->AddChild(first));
    ASSERT_TRUE(parent->AddChild(second));

    YRyxNodeFinderDuplicateName finder(nullptr);
    YArrayTemplate<YRyxNode*>& found = finder.Apply(parent);
    ASSERT_EQ(found.GetCount(), 1);
    EXPECT_EQ(found[0], second);
    EXPECT_EQ(finder.GetRoot(), parent);
    ASSERT_EQ(finder.GetDuplicateNodeArray().GetCount(), 1);
    EXPECT_EQ(finder.GetDuplicateNodeArray()[0], second);
    // Listed once each (by object), the twin too.
    EXPECT_EQ(Names(finder.GetNodeArray()), (std::vector<std::string>{"Model::P", "Model::A", "Model::A"}));

    // A second walk without Reset sees every node as taken.
    finder.Apply(parent);
    EXPECT_EQ(finder.GetFound().GetCount(), 4);
    finder.Reset();
    EXPECT_EQ(finder.GetFound().GetCount(), 0);
    EXPECT_EQ(finder.GetNodeArray().GetCount(), 0);

    // With the node-name check off every visit is listed, twins too, and nothing clashes.
    finder.SetState(YRyxNodeFinderDuplicateName::eNodeName, false);
    finder.Apply(parent);
    finder.Apply(parent);
    EXPECT_EQ(finder.GetNodeArray().GetCount(), 6);
    EXPECT_EQ(finder.GetFound().GetCount(), 0);
    EXPECT_EQ(finder.GetDuplicateNodeArray().GetCount(), 0);
}

TEST_F(DuplicateNames, StatesOutsideTheirRangeReadFalseAndAreNotWritten)
{
    YRyxNodeFinderDuplicateName finder(nullptr);
    const bool defaults[] = {true, false, false, false, true};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(finder.GetState(i), defaults[i]) << i;
    finder.SetState(5, true);
    finder.SetState(-1, true);
    EXPECT_FALSE(finder.GetState(5));
    EXPECT_FALSE(finder.GetState(-1));
}

// Names of the registry's tree below its root count as taken (the root's own name does not).
TEST_F(DuplicateNames, NamesOfTheRegistryTreeAreTaken)
{
    YRyxEntity entity(manager);
    YRyxNode* arm = MakeNode("Arm");
    ASSERT_TRUE(entity.GetRootNode()->AddChild(arm));
    ASSERT_TRUE(arm->AddChild(MakeNode("Hand")));

    YRyxNode* top = MakeNode("RootNode");
    YRyxNode* hand = MakeNode("Hand");
    ASSERT_TRUE(top->AddChild(hand));
    YRyxNodeFinderDuplicateName finder(&entity);
    finder.Apply(top);
    EXPECT_EQ(Names(finder.GetFound()), std::vector<std::string>{"Model::Hand"});

    // The index follows the registry between walks.
    arm->RemoveChild(arm->GetChild(0));
    finder.Reset();
    finder.Apply(top);
    EXPECT_EQ(finder.GetFound().GetCount(), 0);
}

TEST_F(DuplicateNames, GenericNodeNamesCompareWithTheRegistry)
{
    YRyxEntity entity(manager);
    YRyxGenericNode* generic = manager.CreateYRyxGenericNode("Settings");
    generic->SetEntity(&entity);
    YRyxNodeFinderDuplicateName finder(&entity);
    EXPECT_FALSE(finder.CheckGenericNodeName(nullptr));
    EXPECT_FALSE(finder.CheckGenericNodeName("Other"));
    EXPECT_TRUE(finder.CheckGenericNodeName("Settings"));
    ASSERT_EQ(finder.GetDuplicateGenericNodeArray().GetCount(), 1);
    EXPECT_EQ(finder.GetDuplicateGenericNodeArray()[0], generic);
    finder.SetState(YRyxNodeFinderDuplicateName::eGenericNodeName, false);
    EXPECT_FALSE(finder.CheckGenericNodeName("Settings"));
}

// AT and AM take any pointer: a material in a textures element (or a texture in a materials one)
// is passed over by the media checks instead of being read as the other kind, in or out of a scene.
TEST_F(DuplicateNames, MediaOfTheOtherKindInALayerArePassedOver)
{
    for (bool inScene : {false, true})
    {
        SCOPED_TRACE(inScene ? "in a scene" : "alone");
        YRyxNode* node = MakeNode("Body");
        YRyxMesh* mesh = manager.CreateYRyxMesh();
        node->SetNodeAttribute(mesh);
        YRyxScene* scene = inScene ? manager.CreateYRyxScene() : nullptr;
        if (scene)
        {
            ASSERT_TRUE(scene->GetRootNode()->AddChild(node));
        }
        YRyxMaterial* red = manager.CreateYRyxMaterial("Red");
        YRyxTexture* wood = manager.CreateYRyxTexture("Wood");
        YRyxVideo* clip = manager.CreateYRyxVideo("Clip");
        ASSERT_TRUE(wood->GetPropertyHandler()->ConnectSrc(clip->GetPropertyHandler()));
        ASSERT_EQ(mesh->AT(red, 0), 0);
        ASSERT_EQ(mesh->AT(wood, 0), 1);
        ASSERT_EQ(mesh->AM(wood, 0), 0);
        ASSERT_EQ(mesh->AM(red, 0), 1);

        YRyxNodeFinderDuplicateName finder(scene ? scene->GetEntity() : nullptr);
        for (int state : {YRyxNodeFinderDuplicateName::eMaterialName, YRyxNodeFinderDuplicateName::eTextureName,
                          YRyxNodeFinderDuplicateName::eVideoName})
            finder.SetState(state, true);
        finder.Apply(node);
        ASSERT_EQ(finder.GetMaterialArray().GetCount(), 1);
        EXPECT_EQ(finder.GetMaterialArray()[0], red);
        ASSERT_EQ(finder.GetTextureArray().GetCount(), 1);
        EXPECT_EQ(finder.GetTextureArray()[0], wood);
        ASSERT_EQ(finder.GetVideoArray().GetCount(), 1);
        EXPECT_EQ(finder.GetVideoArray()[0], clip);
        if (scene) manager.DestroyYRyxScene(scene, true);
    }
}

// ---------------------------------------------------------------------------------------------
// Bad scale

class BadScale : public SceneTest
{
protected:
    // A node with a child (unless it is a leaf), optionally a bone, with the static scale given.
    YRyxNode* Make(double x, double y, double z, bool bone, bool leaf = false)
    {
        YRyxNode* node = MakeNode("Scaled");
        if (!leaf) node->AddChild(MakeNode("Child"));
        if (bone)
        {
            attributes.emplace_back(new TestAttribute(manager, YRyxNodeAttribute::eSkeleton));
            node->SetNodeAttribute(attributes.back().get());
        }
        const double values[3] = {x, y, z};
        const char* paths[3] = {"S/X", "S/Y", "S/Z"};
        for (int i = 0; i < 3; ++i)
            CurveAt(node->GetDefaultTakeNode(), paths[i])->SetValue(float(values[i]));
        return node;
    }
    void TearDown() override
    {
        for (int i = 0; i < manager.GetYRyxNodeCount(); ++i)
            manager.GetYRyxNode(i)->SetNodeAttribute(nullptr);
    }

    YRyxNodeFinderBadScale finder;
    std::vector<TestAttributePtr> attributes;
};

TEST_F(BadScale, StaticScalesByKind)
{
    struct Case
    {
        const char* what;
        double x, y, z;
        bool bone, leaf, boneCheck, negativeCheck;
        double epsilon;
        int bones, negatives, nonUniforms;
    };
    const double tiny = 2.220446049250313e-16;
    const Case cases[] = {
        {"bone scaled uniformly", 1.5, 1.5, 1.5, true, false, true, true, tiny, 1, 0, 0},
        {"leaf bone", 1.5, 1.5, 1.5, true, true, true, true, tiny, 0, 0, 0},
        {"plain node scaled uniformly", 1.5, 1.5, 1.5, false, false, true, true, tiny, 0, 0, 0},
        {"negative leaf", -1.0, -1.0, -1.0, false, true, true, true, tiny, 0, 1, 0},
        {"non-uniform leaf", 1.0, 2.0, 1.0, false, true, true, true, tiny, 0, 0, 0},
        {"non-uniform beyond epsilon", 1.0, 1.0, 1.000002, false, false, false, false, 1e-6, 0, 0, 1},
        {"non-uniform within epsilon", 1.0, 1.0, 1.0000005, false, false, false, false, 1e-6, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        finder.Reset();
        finder.SetCheckBoneScale(c.boneCheck);
        finder.SetCheckNegativeScale(c.negativeCheck);
        finder.SetEpsilon(c.epsilon);
        YRyxNode* node = Make(c.x, c.y, c.z, c.bone, c.leaf);
        finder.ApplyRecursive(node);
        EXPECT_EQ(finder.BoneScaleStaticNodeArray().GetCount(), c.bones);
        EXPECT_EQ(finder.NegativeScaleStaticNodeArray().GetCount(), c.negatives);
        EXPECT_EQ(finder.NonUniformScaleStaticNodeArray().GetCount(), c.nonUniforms);
        EXPECT_EQ(finder.GetFound().GetCount(), c.bones + c.negatives + c.nonUniforms);
        // The bone option is only lent to one node.
        EXPECT_EQ(finder.GetCheckBoneScale(), c.boneCheck);
    }
}

// The current take is sampled every 1/24 s from its first key: a dip at a sample is found, one
// between samples is not; a take without keys tests the default values only.
TEST_F(BadScale, AnimatedScalesAreSampledFromTheFirstKey)
{
    struct Case
    {
        double dipAt;
        int negatives;
    };
    for (const Case& c : {Case{0.5, 1}, Case{0.52, 0}})
    {
        SCOPED_TRACE(c.dipAt);
        finder.Reset();
        YRyxNode* node = Make(1.0, 1.0, 1.0, false, true);
        ASSERT_NE(node->CreateTakeNode("Walk"), nullptr);
        ASSERT_TRUE(node->SetCurrentTakeNode("Walk"));
        YFCurve* x = CurveAt(node->GetCurrentTakeNode(), "S/X");
        for (double t : {0.0, c.dipAt - 0.001, c.dipAt, c.dipAt + 0.001, 1.0})
        {
            const int index = x->KeyAdd(Seconds(t));
            x->KeySet(index, Seconds(t), t == c.dipAt ? -1.0f : 1.0f, YFCURVE_INTERPOLATION_LINEAR);
        }
        finder.ApplyRecursive(node);
        EXPECT_EQ(finder.NegativeScaleAnimatedNodeArray().GetCount(), c.negatives);
        EXPECT_EQ(finder.NegativeScaleStaticNodeArray().GetCount(), 0);
    }

    finder.Reset();
    YRyxNode* unkeyed = Make(1.0, 1.0, -2.0, false, true);
    ASSERT_NE(unkeyed->CreateTakeNode("Still"), nullptr);
    ASSERT_TRUE(unkeyed->SetCurrentTakeNode("Still"));
    finder.ApplyRecursive(unkeyed);
    EXPECT_EQ(finder.NegativeScaleStaticNodeArray().GetCount(), 1);
    EXPECT_EQ(finder.NegativeScaleAnimatedNodeArray().GetCount(), 1);
}

} // namespace
