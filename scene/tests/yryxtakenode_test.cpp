// Take nodes: the channel tree and its copies, channel lookups and the named channels, user
// property channels, and the translation re-expressed in a rotated frame.
#include "scene/tests/scenetest.h"

#include "foundation/yryxxmatrix.h"
#include "objectmodel/yryxuserproperty.h"

using namespace scenetest;

namespace
{

// A leaf channel with a curve of that value under the parent.
YFCurveNode* AddLeaf(YFCurveNode* parent, const char* name, float value = 0.0f, YDataType* type = nullptr)
{
    YFCurveNode* leaf = YFCurveNodeCreate(name, type);
    leaf->FCurveSet(YFCurveCreate(), false);
    leaf->FCurveGet()->SetValue(value);
    parent->Add(leaf);
    return leaf;
}

// Returns the new group so that calls can be nested: the inner call makes "Light" and the outer
// one puts "Color" beneath it. An empty leaf list gives a bare group.
YFCurveNode* AddGroup(YFCurveNode* parent, const char* name, std::initializer_list<const char*> leaves)
{
    YFCurveNode* group = YFCurveNodeCreate(name, static_cast<YDataType*>(nullptr));
    parent->Add(group);
    for (const char* leaf : leaves)
        AddLeaf(group, leaf);
    return group;
}

// "Transform" with "T", "R" and "S", each with "X", "Y" and "Z".
void AddTransform(YRyxTakeNode& take)
{
    YFCurveNode* transform = AddGroup(take.GetYFCurveNode(), "Transform", {});
    for (const char* part : {"T", "R", "S"})
        AddGroup(transform, part, {"X", "Y", "Z"});
}

// Collects a curve's keys as pairs of seconds and value in index order, so that two curves can be
// compared with one vector comparison.
std::vector<std::pair<double, float>> Keys(YFCurve* curve)
{
    std::vector<std::pair<double, float>> keys;
    for (int i = 0; i < curve->KeyGetCount(); ++i)
        keys.emplace_back(curve->KeyGetTime(i).GetSecondDouble(), curve->KeyGetValue(i));
    return keys;
}

void AddKey(YFCurve* curve, double seconds, float value)
{
    // The index returned for the new key is used straight away to set its value, so the helper
    // does not depend on where among the existing keys it landed.
    const int index = curve->KeyAdd(Seconds(seconds));
    curve->KeySetValue(index, value);
}

TEST(TakeNode, ANewTakeHasAnEmptyTreeUnderDefaults)
{
    YRyxTakeNode take("Walk");
    EXPECT_STREQ(take.GetName(), "Walk");
    ASSERT_NE(take.GetYFCurveNode(), nullptr);
    EXPECT_STREQ(take.GetYFCurveNode()->GetName(), "Defaults");
    EXPECT_EQ(take.GetYFCurveNode()->GetCount(), 0);
    EXPECT_EQ(take.GetYFCurveNode()->FCurveGet(), nullptr);
    // An error id of -1 stands for no error; the failed lookups in the tests below give 0.
    EXPECT_EQ(take.GetLastErrorID(), -1);
    take.SetName(nullptr);
    EXPECT_STREQ(take.GetName(), "");
    YTime start = Seconds(1.0), stop = Seconds(2.0);
    // Without any key there is no interval to report, so the call returns false.
    EXPECT_FALSE(take.GetAnimationInterval(start, stop));
}

// Checks the getters in both ways of finding a channel, by a path of names and by the data type of
// the node, and that a failed search leaves an error while a successful one leaves none.
TEST(TakeNode, NamedChannelsAreFoundByNameOrDataType)
{
    YRyxTakeNode take("Default");
    AddTransform(take);
    YFCurveNode* root = take.GetYFCurveNode();
    AddGroup(AddGroup(root, "Light", {"Intensity", "Fog"}), "Color", {"X", "Y", "Z"});
    AddGroup(root, "BackgroundColor (Color)", {"X", "Y", "Z"});
    // "Shown" and "Reach" resemble none of the getters' names. The visibility and reach getters
    // can find them only through the data type given here.
    AddLeaf(root, "Shown", 0.0f, YDataTypeVisibility::DataType);
    AddLeaf(root, "Reach", 0.0f, YDataTypeIKReachRotation::DataType);

    struct Case
    {
        const char* getter;
        // A pointer to the getter, so that one loop can call getters that differ only in the
        // channel they look for.
        YFCurve* (YRyxTakeNode::*get)();
        const char* path; // null: not found
    };
    const Case cases[] = {
        {"TranslationX", &YRyxTakeNode::GetTranslationX, "Transform/T/X"},
        {"EulerRotationY", &YRyxTakeNode::GetEulerRotationY, "Transform/R/Y"},
        {"ScaleZ", &YRyxTakeNode::GetScaleZ, "Transform/S/Z"},
        {"ColorG", &YRyxTakeNode::GetColorG, "Light/Color/Y"},
        {"LightIntensity", &YRyxTakeNode::GetLightIntensity, "Light/Intensity"},
        {"LightFog", &YRyxTakeNode::GetLightFog, "Light/Fog"},
        {"BackgroundColorB", &YRyxTakeNode::GetBackgroundColorB, "BackgroundColor (Color)/Z"},
        {"Visibility", &YRyxTakeNode::GetVisibility, "Shown"},
        {"IKReachRotation", &YRyxTakeNode::GetIKReachRotation, "Reach"},
        {"IKReachTranslation", &YRyxTakeNode::GetIKReachTranslation, nullptr},
        {"CameraRoll", &YRyxTakeNode::GetCameraRoll, nullptr},
        {"MaterialDiffuseColorR", &YRyxTakeNode::GetMaterialDiffuseColorR, nullptr},
    };
    for (const Case& c : cases)
    {
        // A failed lookup leaves its error in the take. Clearing it first makes the id seen after
        // the call belong to this case, whether -1 is expected or 0.
        take.GetError().ClearLastError();
        YFCurve* curve = (take.*c.get)();
        if (c.path)
        {
            EXPECT_EQ(curve, CurveAt(&take, c.path)) << c.getter;
            EXPECT_NE(curve, nullptr) << c.getter;
            EXPECT_EQ(take.GetLastErrorID(), -1) << c.getter;
        }
        else
        {
            EXPECT_EQ(curve, nullptr) << c.getter;
            EXPECT_EQ(take.GetLastErrorID(), 0) << c.getter;
            EXPECT_STREQ(take.GetLastErrorString(), "Curve not found") << c.getter;
        }
    }
    // A node found without a curve is not found either.
    EXPECT_EQ(take.GetYFCurve(nullptr, nullptr, "Transform"), nullptr);
    // Curves named "X" exist under several groups, but a group name that is not found must fail
    // the lookup and not fall through to one of them.
    EXPECT_EQ(take.GetYFCurve("Missing", nullptr, "X"), nullptr);
}

// With no names and no type the lookup means the root itself. The test takes the root through
// three states: no curve, a curve without keys, a curve with one key. Only the last counts as
// animated.
TEST(TakeNode, ThreeNullNamesGiveTheRootCurve)
{
    YRyxTakeNode take("Default");
    EXPECT_EQ(take.GetYFCurve(nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(take.GetLastErrorID(), 0);
    EXPECT_FALSE(take.IsChannelAnimated(nullptr, nullptr, nullptr));
    YFCurve* curve = YFCurveCreate();
    take.GetYFCurveNode()->FCurveSet(curve, false);
    EXPECT_EQ(take.GetYFCurve(nullptr, nullptr, nullptr), curve);
    EXPECT_FALSE(take.IsChannelAnimated(nullptr, nullptr, nullptr));
    curve->KeyAdd(Seconds(1.0));
    EXPECT_TRUE(take.IsChannelAnimated(nullptr, nullptr, nullptr));
    // A data type given as the third argument starts a real search, which finds nothing here, so
    // the animated root does not answer for it.
    EXPECT_FALSE(take.IsChannelAnimated(nullptr, nullptr, YDataTypeVisibility::DataType));
}

// A copied take must own separate curves with equal keys, and must start without the error its
// source was holding.
TEST(TakeNode, ACopyHasItsOwnTree)
{
    YRyxTakeNode source("Default");
    AddTransform(source);
    AddKey(source.GetTranslationX(), 1.0, 5.0f);
    source.GetTranslationX();
    source.GetCameraRoll(); // leaves an error the copy does not take

    YRyxTakeNode copy(source);
    EXPECT_STREQ(copy.GetName(), "Default");
    EXPECT_EQ(copy.GetLastErrorID(), -1);
    // Different pointers come first: if both takes shared one curve, the comparison of keys below
    // would hold without proving anything.
    ASSERT_NE(copy.GetTranslationX(), source.GetTranslationX());
    EXPECT_EQ(Keys(copy.GetTranslationX()), Keys(source.GetTranslationX()));
    // Key 0 becomes 9 in the copy, while the source's key must still be the 5 it was given.
    copy.GetTranslationX()->KeySetValue(0, 9.0f);
    EXPECT_EQ(source.GetTranslationX()->KeyGetValue(0), 5.0f);

    // The call widens the interval it is given, so the infinities are passed the wrong way round
    // as an empty one. The single key at 1.0 then pulls start down and stop up to 1.0.
    YTime start = YTime::kPlusInfinity, stop = YTime::kMinusInfinity;
    EXPECT_TRUE(copy.GetAnimationInterval(start, stop));
    EXPECT_EQ(start, Seconds(1.0));
    EXPECT_EQ(stop, Seconds(1.0));
}

TEST(TakeNode, AContainerRootTakesItsContainersWithIt)
{
    // Below a container the children are referred to: the leaf stays with its owner.
    YFCurveNode* owned = YFCurveNodeCreate("Owned", static_cast<YDataType*>(nullptr));
    {
        // The take lives in an inner block so that its destruction, together with its root and the
        // inner container, happens before the leaf is looked at again.
        YRyxTakeNode take("Default");
        YFCurveNode* root = take.GetYFCurveNode();
        root->SetContainerType(YFCurveNode::eFLAG_CONTAINER);
        YFCurveNode* inner = YFCurveNodeCreate("Inner", static_cast<YDataType*>(nullptr));
        inner->SetContainerType(YFCurveNode::eFLAG_CONTAINER);
        inner->Add(owned);
        root->Add(inner);
    }
    EXPECT_STREQ(owned->GetName(), "Owned");
    // The leaf outlived the take and belongs to this test, which has to destroy it itself.
    owned->Destroy();
}

using UserPropertyChannels = SceneTest;

// A channel with children answers a member number with that child's curve. A channel without
// children answers member 0 with its own curve. Everything else, a null property included, gives
// null and an error.
TEST_F(UserPropertyChannels, AMemberOfAUserPropertyChannelIsItsChildOrItsOwnCurve)
{
    YRyxTakeNode take("Default");
    AddTransform(take);
    AddLeaf(take.GetYFCurveNode(), "Gain");
    YRyxUserProperty* rotation = manager.CreateYRyxUserProperty("Lcl Rotation", "Vector", "");
    YRyxUserProperty* gain = manager.CreateYRyxUserProperty("Gain", "Real", "");
    YRyxUserProperty* missing = manager.CreateYRyxUserProperty("Missing", "Real", "");

    struct Case
    {
        YRyxUserProperty* property;
        unsigned member;
        const char* path; // null: no curve
    };
    // "Lcl Rotation" is looked up under "Transform" as "R", so member 1 is "Y" and member 3 lies
    // past "Z". "Gain" has no children: member 0 is its own curve and member 1 does not exist.
    const Case cases[] = {
        {rotation, 1, "Transform/R/Y"}, {rotation, 3, nullptr}, {gain, 0, "Gain"}, {gain, 1, nullptr},
        {missing, 0, nullptr},          {nullptr, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        take.GetError().ClearLastError();
        YFCurve* curve = take.GetPropertyAnimation(c.property, c.member);
        const std::string what =
            (c.property ? std::string(c.property->GetName()) : "null") + " " + std::to_string(c.member);
        EXPECT_EQ(curve, c.path ? CurveAt(&take, c.path) : nullptr) << what;
        EXPECT_EQ(take.GetLastErrorID(), c.path ? -1 : 0) << what;
    }
}

// Rotation about Z by 90 degrees, sampled at the key times of all three axes.
TEST(RotatedTranslation, KeysOfEveryAxisAreMergedAndResampled)
{
    YRyxTakeNode take("Default");
    AddTransform(take);
    YFCurve* x = take.GetTranslationX();
    YFCurve* y = take.GetTranslationY();
    YFCurve* z = take.GetTranslationZ();
    // X has keys at 1 and 3, Y at 2 and 3, Z has none. Merged, that makes the three times 1, 2 and
    // 3, with the shared time 3 counted once, and each axis must end with a key at all three.
    AddKey(x, 1.0, 1.0f);
    AddKey(x, 3.0, 3.0f);
    AddKey(y, 2.0, 2.0f);
    AddKey(y, 3.0, 4.0f);
    z->SetValue(0.5f);
    // The old animation, sampled before the change.
    std::vector<YRyxVector4> old;
    for (double t : {1.0, 2.0, 3.0})
        old.emplace_back(x->Evaluate(Seconds(t)), y->Evaluate(Seconds(t)), z->Evaluate(Seconds(t)), 0.0);
    int events = 0;
    const YFCurveCallback count = [](YFCurve*, YFCurveEvent*, void* data) { ++*static_cast<int*>(data); };
    x->CallbackRegister(count, &events);

    const YRyxVector4 rotation(0.0, 0.0, 90.0, 0.0);
    ASSERT_TRUE(take.AddRotationToTranslation(rotation));
    YRyxXMatrix matrix;
    matrix.SetR(rotation);
    YFCurve* axes[3] = {x, y, z};
    for (int k = 0; k < 3; ++k)
    {
        ASSERT_EQ(axes[k]->KeyGetCount(), 3) << k;
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(axes[k]->KeyGetTime(i), Seconds(1.0 + i)) << k << " " << i;
            // The expected value goes through the same matrix and the same narrowing to float as a
            // stored key, so the comparison can be exact.
            EXPECT_EQ(axes[k]->KeyGetValue(i), float(matrix.MultT(old[size_t(i)])[k])) << k << " " << i;
            EXPECT_EQ(axes[k]->KeyGetInterpolation(i), unsigned(YFCURVE_INTERPOLATION_CUBIC));
        }
        // The default value is the rotated value at the last key.
        EXPECT_EQ(axes[k]->GetValue(), float(matrix.MultT(old[2])[k])) << k;
    }
    // (1, 2) at time 1 turned a quarter about Z.
    EXPECT_NEAR(x->KeyGetValue(0), -2.0f, 1e-5);
    // Y has no key at time 1, where it evaluates to the 2 of its first key. The point there is (1,
    // 2), which the quarter turn takes to (-2, 1).
    EXPECT_NEAR(y->KeyGetValue(0), 1.0f, 1e-5);
    // X got three keys and a new default value, yet its listener was called once: the rewrite is
    // reported as a single change.
    EXPECT_EQ(events, 1);
    x->CallbackUnregister(count, &events);
}

// Y has no key, so its default of 5 is used at X's key time. The point (1, 5) turns into (-5, 1),
// and Y gains a key at that time to hold its part.
TEST(RotatedTranslation, KeylessAxesAreSampledAtTheirOldDefault)
{
    YRyxTakeNode take("Default");
    AddTransform(take);
    AddKey(take.GetTranslationX(), 1.0, 1.0f);
    take.GetTranslationY()->SetValue(5.0f);
    ASSERT_TRUE(take.AddRotationToTranslation(YRyxVector4(0.0, 0.0, 90.0, 0.0)));
    ASSERT_EQ(take.GetTranslationY()->KeyGetCount(), 1);
    EXPECT_NEAR(take.GetTranslationX()->KeyGetValue(0), -5.0f, 1e-5);
    EXPECT_NEAR(take.GetTranslationY()->KeyGetValue(0), 1.0f, 1e-5);
}

// With no key on any axis there are no times to sample. The default point (2, 0) turns into (0, 2)
// and no keys are made.
TEST(RotatedTranslation, WithoutKeysOnlyTheDefaultsTurn)
{
    YRyxTakeNode take("Default");
    AddTransform(take);
    take.GetTranslationX()->SetValue(2.0f);
    ASSERT_TRUE(take.AddRotationToTranslation(YRyxVector4(0.0, 0.0, 90.0, 0.0)));
    EXPECT_EQ(take.GetTranslationX()->KeyGetCount(), 0);
    EXPECT_NEAR(take.GetTranslationX()->GetValue(), 0.0f, 1e-6);
    EXPECT_NEAR(take.GetTranslationY()->GetValue(), 2.0f, 1e-6);
}

// "Z" is left out on purpose. The call has to fail before it writes anything, so that X and Y are
// not left half turned.
TEST(RotatedTranslation, AMissingAxisChangesNothing)
{
    YRyxTakeNode take("Default");
    YFCurveNode* transform = AddGroup(take.GetYFCurveNode(), "Transform", {});
    AddGroup(transform, "T", {"X", "Y"});
    AddKey(take.GetTranslationX(), 1.0, 1.0f);
    take.GetTranslationY()->SetValue(3.0f);
    EXPECT_FALSE(take.AddRotationToTranslation(YRyxVector4(0.0, 0.0, 90.0, 0.0)));
    EXPECT_EQ(take.GetLastErrorID(), 0);
    EXPECT_EQ(Keys(take.GetTranslationX()), (std::vector<std::pair<double, float>>{{1.0, 1.0f}}));
    EXPECT_EQ(take.GetTranslationY()->GetValue(), 3.0f);
}

using RotatedTranslationCallOuts = SceneTest;

// The default take's translation writes into the object's property; a listener of that write
// destroys the object, whose take then stays until the rotation is done.
TEST_F(RotatedTranslationCallOuts, TheOwnerMayGoWhileTheTakeTurns)
{
    ObjectPtr object = MakeObject();
    YRyxTakeNode* take = object->GetDefaultTakeNode();
    AddTransform(*take);
    for (int k = 0; k < 3; ++k)
        object->RegisterDefaultTakeCallback(object->translation, k,
                                            CurveAt(take, (std::string("T/") + "XYZ"[k]).c_str()));
    AddKey(take->GetTranslationX(), 1.0, 1.0f);
    // The listener is installed last. The key added above is already in place by now, so the write
    // that destroys the object comes from the rotation.
    object->handler->onDataChanged = [&](YProperty*) { object.reset(); };
    // The object, and with it the owner of this take, goes away during the call. The call must
    // still finish on the take and report success, so nothing may touch the take after this line.
    EXPECT_TRUE(take->AddRotationToTranslation(YRyxVector4(0.0, 0.0, 90.0, 0.0)));
    EXPECT_EQ(object, nullptr);
}

} // namespace
