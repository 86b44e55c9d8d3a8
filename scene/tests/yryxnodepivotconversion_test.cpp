// Pivot animation conversion: after a conversion the other pivot model gives the same global
// transforms at the sample times; offsets move curves and keys without resampling; geometry
// pivots are moved or applied; tolerances, unusable frame rates, the reset that bakes every pivot,
// and listeners that destroy nodes meanwhile.
#include "scene/tests/scenetest.h"

#include <cmath>

#include "geometry/yryxmesh.h"

using namespace scenetest;

namespace
{

using PivotConversion = SceneTest;

// KeyAdd returns the index of the key it places, and that index goes straight into KeySetValue.
void KeyAtTime(YFCurve* curve, double seconds, float value)
{
    curve->KeySetValue(curve->KeyAdd(Seconds(seconds)), value);
}

// Root and child with animation in the take "Walk", current on both; the child is scaled
// uniformly.
struct AnimatedRig
{
    YRyxNode* root;
    YRyxNode* child;
};

AnimatedRig MakeAnimatedRig(YRyxSdkManager& manager)
{
    AnimatedRig rig{manager.CreateYRyxNode("Root"), manager.CreateYRyxNode("Child")};
    rig.root->AddChild(rig.child);
    for (YRyxNode* node : {rig.root, rig.child})
    {
        // The take is created and made current first, because the GetCurrentTakeNode calls below
        // fetch the take that receives the keys.
        node->CreateTakeNode("Walk");
        node->SetCurrentTakeNode("Walk");
        node->SetRotationActive(true);
    }
    YRyxTakeNode* root = rig.root->GetCurrentTakeNode();
    KeyAtTime(root->GetTranslationY(), 0, 1.0f);
    KeyAtTime(root->GetTranslationY(), 1, -2.0f);
    KeyAtTime(root->GetEulerRotationY(), 0, 0.0f);
    KeyAtTime(root->GetEulerRotationY(), 1, 45.0f);
    YRyxTakeNode* child = rig.child->GetCurrentTakeNode();
    KeyAtTime(child->GetTranslationX(), 0, 0.0f);
    KeyAtTime(child->GetTranslationX(), 1, 10.0f);
    KeyAtTime(child->GetEulerRotationX(), 0, 0.0f);
    // The X rotation goes up to 30 and back to 0 while Z turns to 90, so between the end keys the
    // child turns about two axes at once. Comparing only the first and last sample would miss the
    // X part.
    KeyAtTime(child->GetEulerRotationX(), 0.5, 30.0f);
    KeyAtTime(child->GetEulerRotationX(), 1, 0.0f);
    KeyAtTime(child->GetEulerRotationZ(), 0, 0.0f);
    KeyAtTime(child->GetEulerRotationZ(), 1, 90.0f);
    // The scale curves get a value but no keys, so Evaluate has to fall back on that value. Equal
    // factors commute with rotations, so the child's scale adds no shear.
    for (YFCurve* s : {child->GetScaleX(), child->GetScaleY(), child->GetScaleZ()})
        s->SetValue(1.5f);
    return rig;
}

// The set matrices of the nodes with the default transform taken from each node's current take
// at the time.
std::vector<YRyxMatrix> SetModelAt(const std::vector<YRyxNode*>& nodes, YRyxNode::EPivotSet set, double seconds)
{
    // All defaults are written before the first matrix is read, because a child's global transform
    // depends on its parent's defaults. The defaults are not restored, so the last sampled time
    // stays in the nodes after the call.
    for (YRyxNode* node : nodes)
    {
        YRyxTakeNode* take = node->GetCurrentTakeNode();
        const YTime time = Seconds(seconds);
        node->SetDefaultT(YRyxVector4(take->GetTranslationX()->Evaluate(time), take->GetTranslationY()->Evaluate(time),
                                      take->GetTranslationZ()->Evaluate(time)));
        node->SetDefaultR(YRyxVector4(take->GetEulerRotationX()->Evaluate(time),
                                      take->GetEulerRotationY()->Evaluate(time),
                                      take->GetEulerRotationZ()->Evaluate(time)));
        node->SetDefaultS(YRyxVector4(take->GetScaleX()->Evaluate(time), take->GetScaleY()->Evaluate(time),
                                      take->GetScaleZ()->Evaluate(time)));
    }
    std::vector<YRyxMatrix> matrices;
    for (YRyxNode* node : nodes)
        matrices.push_back(node->GetGlobalMatrix(set, true));
    return matrices;
}

// The case tables fill this by position: state, rotation pivot, rotation offset, pre-rotation,
// post-rotation. Reordering the fields would silently change what every table row means.
struct PivotValues
{
    YRyxNode::EPivotState state;
    YRyxVector4 pivot, offset, pre, post;
};

// Covers only the state and these four vectors. Scaling pivots, geometric transforms and the
// rotation order keep whatever the node has, and tests that need them set them separately.
void Give(YRyxNode* node, YRyxNode::EPivotSet set, const PivotValues& values)
{
    node->SetPivotState(set, values.state);
    node->SetRotationPivot(set, values.pivot);
    node->SetRotationOffset(set, values.offset);
    node->SetPreRotation(set, values.pre);
    node->SetPostRotation(set, values.post);
}

constexpr YRyxNode::EPivotState kActive = YRyxNode::ePivotActive;
constexpr YRyxNode::EPivotState kStored = YRyxNode::ePivotReference;

// Converting from one set into the other keeps every global transform at the samples: the set
// converted from, before, against the set converted into, after.
TEST_F(PivotConversion, BothPivotModelsGiveTheSameGlobalTransformsAtTheSamples)
{
    struct Case
    {
        const char* what;
        bool full;
        YRyxNode::EPivotSet into;
        // "From" values go into the set being converted from and "into" values into the target
        // set, whichever of the two sets that is in the case.
        PivotValues rootFrom, rootInto, childFrom, childInto;
    };
    const YRyxVector4 o;
    // Some target sets are only stored yet hold 9s or 5s: the transforms must still match,
    // whatever values a stored target contained beforehand. The cases also mix nodes with and
    // without pivots, so a parent's change has to be carried through to its child.
    const Case cases[] = {
        {"pivots, offsets, pre- and post-rotations",
         false,
         YRyxNode::eDestinationSet,
         {kActive, {1, 2, 0}, {0, 0, 3}, {10, 0, 0}, {0, 20, 0}},
         {kActive, {0, 1, 0}, o, {0, 0, 15}, {15, 0, 0}},
         {kActive, {0, 0, 2}, {1, 0, 0}, {0, 30, 0}, {5, 0, 0}},
         {kStored, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}}},
        {"into set 0 from a set with the parent's pivot only",
         false,
         YRyxNode::eSourceSet,
         {kActive, {0, 0, 4}, o, o, {0, 0, 40}},
         {kStored, o, o, o, o},
         {kStored, o, o, o, o},
         {kActive, o, {2, 0, 0}, {20, 0, 0}, {0, 10, 0}}},
        {"full conversion of offsets and pre-rotations",
         true,
         YRyxNode::eSourceSet,
         {kActive, o, {0, 1, 0}, {0, 0, 25}, o},
         {kActive, o, {3, 0, 0}, {10, 0, 0}, o},
         {kActive, o, o, {0, 35, 0}, o},
         {kStored, o, {5, 5, 5}, {5, 5, 5}, o}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case needs a new rig, since a conversion rewrites the curves it works on.
        AnimatedRig rig = MakeAnimatedRig(manager);
        const YRyxNode::EPivotSet from =
            c.into == YRyxNode::eSourceSet ? YRyxNode::eDestinationSet : YRyxNode::eSourceSet;
        Give(rig.root, from, c.rootFrom);
        Give(rig.root, c.into, c.rootInto);
        Give(rig.child, from, c.childFrom);
        Give(rig.child, c.into, c.childInto);
        const std::vector<YRyxNode*> nodes{rig.root, rig.child};
        std::vector<std::vector<YRyxMatrix>> before;
        // Taken before the conversion, because the original curves are gone afterwards. The 31
        // samples from 0 to 1 s use the same 1/30 s spacing as the conversion rate; between
        // samples equality is not required.
        for (int k = 0; k <= 30; ++k)
            before.push_back(SetModelAt(nodes, from, k / 30.0));

        // Both conversions are called on the root only, yet the child is compared too, so each of
        // them has to work down the hierarchy.
        if (c.full)
            rig.root->ConvertPivotAnimationRecursive(c.into, 30.0, false);
        else
            rig.root->ConvertPivotAnimation(c.into, 30.0, false);

        for (int k = 0; k <= 30; ++k)
        {
            // The same times are now read from the converted curves through the target set. The
            // assertion ends the test at the first wrong element, so a broken conversion does not
            // print up to 31 * 2 * 16 = 992 failures.
            const std::vector<YRyxMatrix> after = SetModelAt(nodes, c.into, k / 30.0);
            for (std::size_t n = 0; n < nodes.size(); ++n)
                for (int e = 0; e < 16; ++e)
                    ASSERT_NEAR(after[n].mData[e], before[std::size_t(k)][n].mData[e], 2e-4)
                        << "sample " << k << " node " << n << " element " << e;
        }
    }
}

// Each case: one node keyed in two takes; how far the translation moves and whether the rotation
// was resampled.
TEST_F(PivotConversion, OffsetsMoveValuesAndKeysWithoutResampling)
{
    struct Case
    {
        const char* what;
        PivotValues from, into;
        double rate;
        bool full;
        // Expected shift of the X translation, added to the curve's own value and to both keys; 0
        // means the curves stay as they were.
        float moved;
    };
    const YRyxVector4 o;
    const YRyxVector4 one(1, 0, 0);
    // The shift is what the source set adds beyond the target: offsets 1.5 - 0.5 give 1, and a
    // pivot of 2 against a stored set gives 2. With both sets stored, the differing pre-rotation
    // must not cause resampling. The last three rates must leave everything alone; NaN needs its
    // own row because it compares false with everything, so a plain "rate <= 0" test would not
    // catch it.
    const Case cases[] = {
        {"rotation offsets", {kActive, o, {1.5, 0, 0}, o, o}, {kActive, o, {0.5, 0, 0}, o, o}, 30.0, false, 1.0f},
        {"the full conversion too", {kActive, o, one, o, o}, {kActive, o, o, o, o}, 30.0, true, 1.0f},
        {"rotation pivots", {kActive, {2, 0, 0}, o, o, o}, {kStored, o, o, o, o}, 24.0, false, 2.0f},
        {"both sets stored", {kStored, o, one, o, o}, {kStored, o, one, one, o}, 30.0, true, 0.0f},
        {"a frame rate of 0", {kActive, o, one, o, o}, {kActive, o, o, o, o}, 0.0, false, 0.0f},
        {"a negative frame rate", {kActive, o, one, o, o}, {kActive, o, o, o, o}, -30.0, true, 0.0f},
        {"no frame rate", {kActive, o, one, o, o}, {kActive, o, o, o, o}, std::nan(""), true, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        YRyxNode* node = MakeNode();
        // "Walk" joins the take the node already has, giving indexes 0 and 1. It is not made
        // current, so the checks below require takes to be converted whether current or not.
        node->CreateTakeNode("Walk");
        Give(node, YRyxNode::eSourceSet, c.from);
        Give(node, YRyxNode::eDestinationSet, c.into);
        for (int take = 0; take < 2; ++take)
        {
            YRyxTakeNode* t = node->GetTakeNode(take);
            KeyAtTime(t->GetTranslationX(), 0, 1.0f);
            KeyAtTime(t->GetTranslationX(), 2, 4.0f);
            KeyAtTime(t->GetEulerRotationY(), 0, 0.0f);
            KeyAtTime(t->GetEulerRotationY(), 2, 10.0f);
            // The curve's own value differs from both keys, so a conversion that moved only the
            // keys would show up here.
            t->GetTranslationX()->SetValue(7.0f);
        }
        if (c.full)
            node->ConvertPivotAnimationRecursive(YRyxNode::eDestinationSet, c.rate, false);
        else
            node->ConvertPivotAnimation(YRyxNode::eDestinationSet, c.rate, false);
        for (int take = 0; take < 2; ++take)
        {
            YRyxTakeNode* t = node->GetTakeNode(take);
            YFCurve* x = t->GetTranslationX();
            EXPECT_EQ(x->GetValue(), 7.0f + c.moved);
            // Two keys mean the curve was shifted in place; resampling 2 s at 30 frames per second
            // would leave 61. The values are small enough for float to hold exactly, hence the
            // exact comparisons.
            ASSERT_EQ(x->KeyGetCount(), 2);
            EXPECT_EQ(x->KeyGetValue(0), 1.0f + c.moved);
            EXPECT_EQ(x->KeyGetValue(1), 4.0f + c.moved);
            // A curve without keys must not gain any from the conversion.
            EXPECT_EQ(t->GetTranslationY()->KeyGetCount(), 0);
            EXPECT_EQ(t->GetEulerRotationY()->KeyGetCount(), 2);
        }
    }
}

// Every rotation key is 0, so the baked keys show the post-rotation alone: the light conversion
// gives +30 and the full one -30. The two calls are therefore not interchangeable for nodes with a
// post-rotation.
TEST_F(PivotConversion, ThePostRotationIsComposedDifferentlyByTheTwoConversions)
{
    for (bool full : {false, true})
    {
        SCOPED_TRACE(full ? "full" : "light");
        YRyxNode* node = MakeNode();
        node->SetRotationActive(true);
        YRyxTakeNode* take = node->GetDefaultTakeNode();
        KeyAtTime(take->GetEulerRotationZ(), 0, 0.0f);
        KeyAtTime(take->GetEulerRotationZ(), 1, 0.0f);
        Give(node, YRyxNode::eSourceSet, {kActive, {}, {}, {}, {0, 0, 30}});
        Give(node, YRyxNode::eDestinationSet, {kActive, {}, {}, {}, {}});
        if (full)
            node->ConvertPivotAnimationRecursive(YRyxNode::eDestinationSet, 30.0, false);
        else
            node->ConvertPivotAnimation(YRyxNode::eDestinationSet, 30.0, false);
        YFCurve* z = node->GetDefaultTakeNode()->GetEulerRotationZ();
        ASSERT_EQ(z->KeyGetCount(), 31);
        // Key 15 lies at 0.5 s, well away from the two original keys, so it can only come from
        // resampling.
        EXPECT_NEAR(z->KeyGetValue(15), full ? -30.0f : 30.0f, 1e-4);
    }
}

TEST_F(PivotConversion, GeometryPivotsAreMovedOrApplied)
{
    // The light conversion moves the pivot by the rotation pivot's change over the default
    // scaling, a zero factor counting as 1.
    YRyxNode* node = MakeNode();
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    node->SetNodeAttribute(mesh);
    mesh->InitControlPoints(1);
    mesh->GetControlPoints()[0] = YRyxVector4(1, 0, 0, 1);
    // The zero is on Y, the axis the pivot moves along, so the division by the scaling meets it: 5
    // / 1 = 5, not 5 / 0.
    node->SetDefaultS(YRyxVector4(2, 0, 1));
    Give(node, YRyxNode::eSourceSet, {kActive, {0, 5, 0}, {}, {}, {}});
    node->ConvertPivotAnimation(YRyxNode::eDestinationSet, 30.0, false);
    YRyxXMatrix pivot;
    mesh->GetPivot(pivot);
    // The mesh pivot moves by -5 while the translation gains 5. The control point itself stays put
    // in the light conversion.
    EXPECT_EQ(pivot.GetT()[1], -5.0);
    EXPECT_EQ(mesh->GetControlPoints()[0][0], 1.0);
    EXPECT_EQ(node->GetDefaultTakeNode()->GetTranslationY()->GetValue(), 5.0f);

    // The full conversion applies the geometric transform difference to the points.
    mesh->SetPivot(YRyxXMatrix());
    node->SetGeometricTranslation(YRyxNode::eSourceSet, YRyxVector4(0, 0, 1));
    node->SetGeometricRotation(YRyxNode::eSourceSet, YRyxVector4(0, 0, 90));
    node->SetGeometricScaling(YRyxNode::eSourceSet, YRyxVector4(2, 2, 2));
    node->SetPivotState(YRyxNode::eDestinationSet, kActive);
    // The zero Y factor must not spoil the inverse of the target transform. The point (1, 0, 0) is
    // scaled to (2, 0, 0), turned by 90 degrees to (0, 2, 0) and moved to (0, 2, 1).
    node->SetGeometricScaling(YRyxNode::eDestinationSet, YRyxVector4(1, 0, 1));
    node->ConvertPivotAnimationRecursive(YRyxNode::eDestinationSet, 30.0, false);
    const YRyxVector4 point = mesh->GetControlPoints()[0];
    EXPECT_NEAR(point[0], 0.0, 1e-12);
    EXPECT_NEAR(point[1], 2.0, 1e-12);
    EXPECT_NEAR(point[2], 1.0, 1e-12);
    // The points took the whole difference, so the mesh pivot must remain the identity; changing
    // both would apply it twice.
    mesh->GetPivot(pivot);
    EXPECT_EQ(pivot, YRyxXMatrix());
}

TEST_F(PivotConversion, ScalingPivotDifferencesWithinTheToleranceAreIgnored)
{
    // The two values lie on either side of 1e-6: the first must keep the 2 original keys, the
    // second must give 31 over one second.
    for (double difference : {5e-7, 2e-6})
    {
        SCOPED_TRACE(difference);
        YRyxNode* node = MakeNode();
        YRyxTakeNode* take = node->GetDefaultTakeNode();
        KeyAtTime(take->GetTranslationX(), 0, 0.0f);
        KeyAtTime(take->GetTranslationX(), 1, 1.0f);
        Give(node, YRyxNode::eSourceSet, {kActive, {}, {}, {}, {}});
        node->SetScalingPivot(YRyxNode::eSourceSet, YRyxVector4(difference, 0, 0));
        node->ConvertPivotAnimationRecursive(YRyxNode::eDestinationSet, 30.0, false);
        // A scaling pivot makes the converter resample the translation.
        EXPECT_EQ(take->GetTranslationX()->KeyGetCount(), difference > 1e-6 ? 31 : 2);
    }
}

TEST_F(PivotConversion, ResettingBakesThePivotsAndClearsBothSets)
{
    AnimatedRig rig = MakeAnimatedRig(manager);
    for (YRyxNode* node : {rig.root, rig.child})
    {
        Give(node, YRyxNode::eSourceSet, {kActive, {1, 0, 0}, {0, 2, 0}, {0, 0, 30}, {10, 0, 0}});
        // The target set starts with values of its own, so the checks show that both sets are
        // cleared and not just the one holding the pivots in use.
        Give(node, YRyxNode::eDestinationSet, {kActive, {4, 4, 4}, {4, 4, 4}, {4, 4, 4}, {4, 4, 4}});
        node->SetRotationOrder(YRyxNode::eSourceSet, eEulerZXY);
        // This value is expected to survive the reset, unlike the pivots, rotations and rotation
        // order.
        node->SetScalingPivotUpdateOffset(YRyxNode::eSourceSet, YRyxVector4(3, 3, 3, 1));
    }
    rig.root->ResetPivotSetAndConvertAnimation();
    for (YRyxNode* node : {rig.root, rig.child})
    {
        for (YRyxNode::EPivotSet set : {YRyxNode::eSourceSet, YRyxNode::eDestinationSet})
        {
            for (const YRyxVector4* v : {&node->GetRotationPivot(set), &node->GetRotationOffset(set),
                                         &node->GetPreRotation(set), &node->GetPostRotation(set)})
                EXPECT_EQ(*v, YRyxVector4(0, 0, 0, 0));
            EXPECT_EQ(node->GetGeometricScaling(set), YRyxVector4(1, 1, 1, 1));
            ERotationOrder order;
            node->GetRotationOrder(set, order);
            EXPECT_EQ(order, eEulerXYZ);
            YRyxNode::EPivotState state;
            node->GetPivotState(set, state);
            EXPECT_EQ(state, kActive);
        }
        EXPECT_EQ(node->GetScalingPivotUpdateOffset(YRyxNode::eSourceSet), YRyxVector4(3, 3, 3, 1));
        // Sampled every 1/30 s over the keyed second.
        YFCurve* rotation = node->GetCurrentTakeNode()->GetEulerRotationY();
        // The child had no Y rotation keys before, so for it the bake has to create keys in an
        // empty curve. The reset takes no frame rate; the 1/30 s step is its own.
        ASSERT_EQ(rotation->KeyGetCount(), 31);
        EXPECT_EQ(rotation->KeyGetTime(1), Seconds(1.0 / 30.0));
    }
}

TEST_F(PivotConversion, ListenersMayDestroyNodesWhileTheirCurvesMove)
{
    AnimatedRig rig = MakeAnimatedRig(manager);
    YRyxNode* grandchild = MakeNode("Grandchild");
    rig.child->AddChild(grandchild);
    // Every node has an offset and a pre-rotation to convert, so there is still work planned for
    // the child and grandchild when they disappear.
    for (YRyxNode* node : {rig.root, rig.child, grandchild})
        Give(node, YRyxNode::eSourceSet, {kActive, {}, {1, 0, 0}, {0, 0, 20}, {}});
    // The default take's translation value reaches the child's property, whose listener
    // destroys the child and its subtree.
    DataListener listener;
    rig.child->GetProperties()->RegisterNotify(&listener);
    listener.onNotify = [&]
    {
        // The count is 3 only until the subtree is gone, so later notifications cannot destroy the
        // child a second time through the stale pointer.
        if (manager.GetYRyxNodeCount() == 3) manager.DestroyYRyxNode(rig.child, true);
    };
    rig.root->ConvertPivotAnimation(YRyxNode::eDestinationSet, 30.0, false);
    // Without this check the test could pass on the node count of some other path; it confirms
    // that the conversion did notify the listener.
    EXPECT_FALSE(listener.heard.empty());
    EXPECT_EQ(manager.GetYRyxNodeCount(), 1);
    // The root's current take is still fully resampled after its descendants were destroyed. Only
    // the root may be used here, as the other two pointers are dangling.
    EXPECT_EQ(rig.root->GetCurrentTakeNode()->GetEulerRotationY()->KeyGetCount(), 31);
}

} // namespace
