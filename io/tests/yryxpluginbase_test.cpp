// Plug-in translator bases: pattern roots, the retained and excluded lists that preprocessing
// fills, and the world transform handed to the scene root.
#include "io/yryxpluginbase.h"
#include "foundation/yryxxmatrix.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace
{
using namespace ryxsdk_600;

// Stands in for a format plug-in by filling the two hooks that the base calls, the world transform
// and the alternative root names. The public fields steer both, so a test can change the answers
// between two calls of Preprocess.
class ScaledImport : public YRyxPluginImportBase
{
public:
    void ComputeWorldTransform(YgeAMatrix& world) override
    {
        worldComputed = true;
        // Copies the raw elements because the two matrix types differ, so both arrays must have
        // the same element type, size and order. A scale of 2 puts 2.0 into elements 0, 5 and 10.
        std::memcpy(world.mData, YRyxXMatrix(translation, YRyxVector4(), YRyxVector4(scale, scale, scale)).mMatrix.mData,
                    sizeof world.mData);
    }
    bool IsAlternativeRyxRootNode(YRyxNode* node) override
    {
        // strstr accepts the word anywhere in the name; with acceptReferences off, no node counts
        // as an alternative root.
        return acceptReferences && std::strstr(node->GetName(), "Reference");
    }

    double scale = 1.0;
    YRyxVector4 translation;
    bool acceptReferences = false;
    bool worldComputed = false;
};

class PluginBaseTest : public ::testing::Test
{
protected:
    YRyxNode* Node(const char* name, YRyxNode* parent, double scale = 1.0)
    {
        YRyxNode* node = manager.CreateYRyxNode(name);
        EXPECT_TRUE(parent->AddChild(node));
        node->SetDefaultS(YRyxVector4(scale, scale, scale));
        return node;
    }

    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    YRyxNode* root = scene->GetRootNode();
    ScaledImport import;
};

TEST_F(PluginBaseTest, PatternRootsByNameOrByTheDerivedClass)
{
    EXPECT_TRUE(import.IsRyxRootNode(Node("Ryx_Root", root)));
    // a name that only holds the pattern is a user's
    for (const char* name : {"Ryx_Root1", "Scene_Ryx_Root", "arm_Ryx_Root_grp", "ns:Ryx_Root"})
        EXPECT_FALSE(import.IsRyxRootNode(Node(name, root))) << name;
    YRyxNode* lower = Node("ryx_root", root);
    YRyxNode* reference = Node("Reference", root);
    EXPECT_FALSE(import.IsRyxRootNode(lower));
    EXPECT_FALSE(import.IsRyxRootNode(reference));
    EXPECT_FALSE(import.IsRyxRootNode(nullptr));
    import.acceptReferences = true;
    EXPECT_TRUE(import.IsRyxRootNode(reference));
}

TEST_F(PluginBaseTest, IdentityPatternRootIsDroppedAndItsChildrenRetained)
{
    YRyxNode* pattern = Node("Ryx_Root", root);
    YRyxNode* hips = Node("Hips", pattern);
    YRyxNode* camera = Node("Camera", pattern);
    YRyxNode* plain = Node("Plain", root);
    YRyxNode* grandchild = Node("Spine", hips);
    import.Preprocess(root);
    EXPECT_TRUE(import.worldComputed);
    EXPECT_EQ(import.GetRetainedNodes().GetCount(), 2);
    // Direct children only, in child order: hips, then camera. Spine stays out because its parent
    // is an ordinary node, and Plain because its parent is the scene root.
    EXPECT_EQ(import.GetRetainedNodes().GetAt(0), hips);
    EXPECT_EQ(import.GetRetainedNodes().GetAt(1), camera);
    EXPECT_TRUE(import.IsExcludedRyxRoot(pattern));
    for (YRyxNode* node : {pattern, hips, camera}) EXPECT_FALSE(import.NeedRyxRoot(node)) << node->GetName();
    for (YRyxNode* node : {plain, grandchild, root}) EXPECT_TRUE(import.NeedRyxRoot(node)) << node->GetName();
}

TEST_F(PluginBaseTest, WorldTransformDecidesWhichPatternRootsStay)
{
    // Scales multiply down from the scene root, which receives the world transform: 2.0 x 0.5
    // gives 1 and the pattern root goes, 2.0 x 1.0 gives 2 and it stays. In the last two rows
    // 1.00001 lies within the 1e-4 tolerance and 1.001 outside it.
    const struct
    {
        double world, pattern;
        bool excluded;
    } rows[] = {{2.0, 1.0, false}, {2.0, 0.5, true}, {1.0, 1.00001, true}, {1.0, 1.001, false}};
    for (const auto& row : rows)
    {
        // The previous row's world transform went into the root.
        root->SetDefaultS(YRyxVector4(1, 1, 1));
        YRyxNode* pattern = Node("Ryx_Root", root, row.pattern);
        YRyxNode* child = Node("Child", pattern);
        import.scale = row.world;
        import.Preprocess(root);
        EXPECT_EQ(import.IsExcludedRyxRoot(pattern), row.excluded) << row.world << " " << row.pattern;
        EXPECT_FALSE(import.NeedRyxRoot(pattern));
        // The child is retained in place of its parent only when the parent is dropped; when the
        // parent stays, it is the retained node and the child is an ordinary one.
        EXPECT_EQ(import.NeedRyxRoot(child), !row.excluded);
    }
}

TEST_F(PluginBaseTest, RetainedListRestartsWhileExcludedRootsAccumulate)
{
    YRyxNode* first = Node("Ryx_Root", root);
    YRyxNode* firstChild = Node("A", first);
    import.Preprocess(root);
    // Scale 3 takes the first root out of identity, so the second call keeps it as a node, while
    // the new root beside it has no child to retain.
    first->SetDefaultS(YRyxVector4(3, 3, 3));
    YRyxNode* second = Node("Ryx_Root", root);
    import.Preprocess(root);
    // The first root is now retained; it stays in the excluded list of the earlier call.
    EXPECT_EQ(import.GetRetainedNodes().GetCount(), 1);
    EXPECT_EQ(import.GetRetainedNodes().GetAt(0), first);
    EXPECT_TRUE(import.IsExcludedRyxRoot(first));
    EXPECT_TRUE(import.IsExcludedRyxRoot(second));
    // "A" was retained by the first call only; the restarted list no longer holds it, so it needs
    // a root again.
    EXPECT_TRUE(import.NeedRyxRoot(firstChild));
    EXPECT_EQ(import.GetExcludedRoots().GetCount(), 2);
    import.Preprocess(nullptr);
    EXPECT_EQ(import.GetRetainedNodes().GetCount(), 1) << "a null root changes nothing";
}

TEST_F(PluginBaseTest, AffineIdentityToleranceAndIgnoredColumn)
{
    // Each row changes one element of a default matrix. Elements 3, 7, 11 and 15 are ignored, even
    // a zero at 15. NaN compares false with every number, so the check has to ask for "within
    // tolerance" and not for "outside it" to refuse the last row.
    const struct
    {
        int element;
        double value;
        bool identity;
    } rows[] = {{12, 1e-4, true}, {1, -1e-4, true}, {14, 1.01e-4, false}, {0, 1.0 + 2e-4, false},
                {10, 1.0 - 5e-5, true}, {3, 5.0, true}, {7, -2.0, true}, {11, 1.0, true}, {15, 0.0, true},
                {13, std::numeric_limits<double>::quiet_NaN(), false}};
    for (const auto& row : rows)
    {
        YgeAMatrix matrix;
        matrix.mData[row.element] = row.value;
        EXPECT_EQ(YRyxPluginImportBase::IsAffineIdentity(matrix), row.identity) << row.element << " " << row.value;
    }
}

TEST_F(PluginBaseTest, WorldTransformGoesToTheRootsDefaults)
{
    import.scale = 2.0;
    import.translation = YRyxVector4(1, 2, 3);
    YRyxNode* top = Node("Top", root);
    import.Preprocess(root);
    YRyxVector4 t, s;
    root->GetDefaultT(t);
    root->GetDefaultS(s);
    EXPECT_NEAR(t.mData[2], 3.0, 1e-9);
    EXPECT_NEAR(s.mData[0], 2.0, 1e-9);
    // The recomputed hierarchy places the top node through the root.
    EXPECT_NEAR(top->GetGlobalMatrix(YRyxNode::eSourceSet).mData[0], 2.0, 1e-9);
    // Element 13 is the y translation: top was given none of its own, so the root's 2 shows
    // through.
    EXPECT_NEAR(top->GetGlobalMatrix(YRyxNode::eSourceSet).mData[13], 2.0, 1e-9);
}

} // namespace
