// The node's property object: its properties in order with types, flags and defaults, the
// accessors bound into them, the enumeration texts, the pivot records, its class, and the checks
// and registry moves of node-to-node connections.
#include "scene/tests/scenetest.h"

#include <utility>
#include <vector>

#include "objectmodel/yplugfilter.h"
#include "scene/yryxbuiltinproperty.h"

using namespace scenetest;

namespace
{

using NodeProperties = SceneTest;

// Rows are matched to properties by index, so a property added, dropped or moved in the object
// shifts each row after it. Whoever adds one must put its row at the same place in this table.
TEST_F(NodeProperties, PropertiesAreListedInOrderWithTypesFlagsAndDefaults)
{
    struct Case
    {
        const char* name;
        yPropertyType type;
        uint32_t flags;
        // Null means the text is not compared. The two object properties, LookAtProperty and
        // UpVectorProperty, use this.
        const char* value;
    };
    // The text of a vector holds three components with six decimals; W does not appear in it.
    const char* const zero = "{0.000000,0.000000,0.000000}";
    const char* const one = "{1.000000,1.000000,1.000000}";
    const Case cases[] = {
        {"QuaternionInterpolate", ePropertyBool, 0, "False"},
        {"RotationOffset", ePropertyVector3D, 0, zero},
        {"RotationPivot", ePropertyVector3D, 0, zero},
        {"RotationPivotUpdateOffset", ePropertyVector3D, ePropertyFlagNotStored, zero},
        {"ScalingOffset", ePropertyVector3D, 0, zero},
        {"ScalingPivot", ePropertyVector3D, 0, zero},
        {"ScalingPivotUpdateOffset", ePropertyVector3D, ePropertyFlagNotStored, zero},
        {"TranslationActive", ePropertyBool, 0, "False"},
        {"TranslationMin", ePropertyVector3D, 0, zero},
        {"TranslationMax", ePropertyVector3D, 0, zero},
        {"TranslationMinX", ePropertyBool, 0, "False"},
        {"TranslationMinY", ePropertyBool, 0, "False"},
        {"TranslationMinZ", ePropertyBool, 0, "False"},
        {"TranslationMaxX", ePropertyBool, 0, "False"},
        {"TranslationMaxY", ePropertyBool, 0, "False"},
        {"TranslationMaxZ", ePropertyBool, 0, "False"},
        {"RotationOrder", ePropertyEnum, 0, "Euler XYZ"},
        {"RotationSpaceForLimitOnly", ePropertyBool, 0, "False"},
        {"RotationStiffnessX", ePropertyDouble, 0, "0.000000"},
        {"RotationStiffnessY", ePropertyDouble, 0, "0.000000"},
        {"RotationStiffnessZ", ePropertyDouble, 0, "0.000000"},
        {"AxisLen", ePropertyDouble, 0, "0.000000"},
        {"PreRotation", ePropertyVector3D, 0, zero},
        {"PostRotation", ePropertyVector3D, 0, zero},
        {"RotationActive", ePropertyBool, 0, "False"},
        {"RotationMin", ePropertyVector3D, 0, zero},
        {"RotationMax", ePropertyVector3D, 0, zero},
        {"RotationMinX", ePropertyBool, 0, "False"},
        {"RotationMinY", ePropertyBool, 0, "False"},
        {"RotationMinZ", ePropertyBool, 0, "False"},
        {"RotationMaxX", ePropertyBool, 0, "False"},
        {"RotationMaxY", ePropertyBool, 0, "False"},
        {"RotationMaxZ", ePropertyBool, 0, "False"},
        {"InheritType", ePropertyEnum, 0, "RrSs"},
        {"ScalingActive", ePropertyBool, 0, "False"},
        {"ScalingMin", ePropertyVector3D, 0, zero},
        {"ScalingMax", ePropertyVector3D, 0, zero},
        {"ScalingMinX", ePropertyBool, 0, "False"},
        {"ScalingMinY", ePropertyBool, 0, "False"},
        {"ScalingMinZ", ePropertyBool, 0, "False"},
        {"ScalingMaxX", ePropertyBool, 0, "False"},
        {"ScalingMaxY", ePropertyBool, 0, "False"},
        {"ScalingMaxZ", ePropertyBool, 0, "False"},
        {"GeometricTranslation", ePropertyVector3D, 0, zero},
        {"GeometricRotation", ePropertyVector3D, 0, zero},
        {"GeometricScaling", ePropertyVector3D, 0, one},
        {"LookAtProperty", ePropertyObject, ePropertyFlagBuiltIn, nullptr},
        {"UpVectorProperty", ePropertyObject, ePropertyFlagBuiltIn, nullptr},
        {"Show", ePropertyBool, 0, "True"},
        {"NegativePercentShapeSupport", ePropertyBool, 0, "True"},
        {"Lcl Translation", ePropertyVector3D, ePropertyFlagAnimated, zero},
        {"Lcl Rotation", ePropertyVector3D, ePropertyFlagAnimated, zero},
        {"Lcl Scaling", ePropertyVector3D, ePropertyFlagAnimated, one},
        {"Visibility", ePropertyDouble, ePropertyFlagAnimated, "1.000000"},
    };
    YRyxNodeProperties* properties = MakeNode()->GetProperties();
    // An assertion that stops the test, because the loop below runs to the object's own count and
    // would read past the end of the table if the object had more properties than rows.
    ASSERT_EQ(properties->GetPropertyCount(), int(std::size(cases)));
    for (int i = 0; i < properties->GetPropertyCount(); ++i)
    {
        const Case& c = cases[i];
        YProperty* property = properties->GetProperty(i);
        EXPECT_STREQ(property->GetPropertyName(), c.name);
        EXPECT_EQ(property->GetPropertyType(), c.type) << c.name;
        // The whole flag word is compared, so an extra flag fails just as a missing one does.
        EXPECT_EQ(property->GetPropertyFlag(), c.flags) << c.name;
        if (c.value)
        {
            EXPECT_EQ(std::string(property->AsString()), c.value) << c.name;
        }
        // Only the four made last are animatable, each of the data type of its name.
        const bool animatable = i >= 50;
        // Counting from 0, rows 50 to 53 are Lcl Translation, Lcl Rotation, Lcl Scaling and
        // Visibility. A new property placed before them moves this bound as well as the table.
        EXPECT_EQ(property->IsAnimatable(), animatable) << c.name;
        if (animatable)
        {
            // The data type is looked up by the property's own name, so the name in the row serves
            // both checks. The other properties are not checked for a data type.
            EXPECT_EQ(property->GetPropertyDataType(), YDataTypeGet(c.name)) << c.name;
        }
    }
    // The table leaves out this property's text, so its nature is checked here: it lists objects,
    // connected in the source direction.
    EXPECT_TRUE(properties->LookAtProperty.IsPropertyObjectList());
    EXPECT_EQ(properties->LookAtProperty.GetDirection(), uint32_t(YPlug::yDirectionSrc));
}

// A new node holds what Reset writes (Reset on it changes no value and only sends its four
// notifications), and nodes' animatable properties all read one description.
TEST_F(NodeProperties, ANewNodeIsAsResetAndItsAnimatablePropertiesShareOneDescription)
{
    // A second node is needed only to compare descriptions in the last loop; Reset is called on
    // the other one.
    YRyxNode* first = MakeNode();
    YRyxNode* node = MakeNode();
    YRyxNodeProperties* properties = node->GetProperties();
    // The texts are taken before Reset and compared by index afterwards, which works because Reset
    // is expected to leave the list itself as it was.
    std::vector<std::string> made;
    for (int i = 0; i < properties->GetPropertyCount(); ++i)
        made.push_back(std::string(properties->GetProperty(i)->AsString()));
    DataListener listener;
    properties->RegisterNotify(&listener);
    EXPECT_TRUE(node->Reset());
    properties->RemoveNotify(&listener);
    // One notified change is heard as two entries, as the Set of RotationStiffnessZ in the next
    // test shows with 20 and 21. Four notifications therefore give 8.
    EXPECT_EQ(listener.heard.size(), 8u);
    for (int i = 0; i < properties->GetPropertyCount(); ++i)
        EXPECT_EQ(std::string(properties->GetProperty(i)->AsString()), made[size_t(i)])
            << properties->GetProperty(i)->GetPropertyName();
    // Relies on the enumeration running from 0 to eAnimatableCount - 1 without gaps, since its
    // values are made by casting the counter.
    for (int which = 0; which < YRyxNodeProperties::eAnimatableCount; ++which)
    {
        const auto animatable = YRyxNodeProperties::EAnimatable(which);
        const YProperty* mine = node->GetProperties()->FindAnimatable(animatable);
        const YProperty* theirs = first->GetProperties()->FindAnimatable(animatable);
        ASSERT_NE(mine, nullptr);
        // The pointers are compared, not the contents: two equal but separate descriptions would
        // fail.
        EXPECT_EQ(mine->GetPropertyInfo(), theirs->GetPropertyInfo()) << which;
        EXPECT_TRUE(mine->GetPropertyInfo()->IsShared());
        EXPECT_TRUE(mine->IsDynamic());
        EXPECT_TRUE(mine->IsAnimated());
    }
}

TEST_F(NodeProperties, AccessorsAreBoundIntoTheProperties)
{
    YRyxNodeProperties* properties = MakeNode()->GetProperties();
    DataListener listener;
    properties->RegisterNotify(&listener);

    // The accessors write without notifications; the data operations go through them, notified.
    properties->SetAxisLen(2.5);
    EXPECT_EQ(properties->AxisLen.Get(), 2.5);
    properties->RotationStiffnessZ.Set(0.25);
    EXPECT_EQ(properties->GetRotationStiffnessZ(), 0.25);
    // The whole list is compared, so it also proves that SetAxisLen, called while the listener was
    // registered, sent nothing. Only the Set made on the property itself appears, as its pair of
    // entries.
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"20 RotationStiffnessZ", "21 RotationStiffnessZ"}));
    properties->RemoveNotify(&listener);
    // Their setters only store: a set no one hears calls nothing out.
    EXPECT_TRUE(properties->AxisLen.SetterOnlyStores());
    EXPECT_TRUE(properties->PreRotation.SetterOnlyStores());

    // Vectors keep X, Y and Z; read back W is 1.
    properties->SetPreRotation(YgeTVector{10, 20, 30, 7});
    // The vector was written with W = 7. That value is dropped, and W comes back as 1.
    const YgeTVector pre = properties->GetPreRotation();
    EXPECT_EQ(pre.Z, 30.0);
    EXPECT_EQ(pre.W, 1.0);
    // The two comparisons differ only in W, 1 against 0. The second one shows that W takes part in
    // the comparison, so the first really covers it.
    EXPECT_FALSE(pre != YRyxVector4(10, 20, 30, 1));
    EXPECT_TRUE(pre != YRyxVector4(10, 20, 30, 0));

    // Enumerations hold ints and name them through the object.
    properties->RotationOrder.Set(eSphericXYZ);
    // The integer and the text are read from the same stored value: 6 is the last entry of the
    // rotation order table, which the enumeration test below walks through.
    EXPECT_EQ(properties->RotationOrder.AsInteger(), 6);
    EXPECT_EQ(std::string(properties->RotationOrder.AsString()), "Spheric XYZ");
    properties->SetInheritType(eInheritRrs);
    EXPECT_EQ(std::string(properties->InheritType.AsString()), "Rrs");
}

// The node keeps its animatable properties and their user properties as found; what it reads is
// what a search by name finds, through renames, removals and new user properties.
TEST_F(NodeProperties, TheAnimatablePropertiesAreFoundAsByName)
{
    YRyxNode* node = MakeNode();
    YRyxNodeProperties* properties = node->GetProperties();
    EXPECT_TRUE(node->GetVisibility());
    // The answer the object gives for the enumerator must be the very property that a search by
    // name returns, not merely one with the same value.
    EXPECT_EQ(properties->FindAnimatable(YRyxNodeProperties::eVisibility), properties->FindPropertyByName("Visibility"));

    // A built-in property renamed to the name comes first in the list: it is the one read.
    properties->Show.Set(false);
    // Show stands at index 48 and the real Visibility at 53, so a search from the front meets the
    // renamed one first. Show was set to false beforehand, while Visibility still holds its
    // default of 1, so the value read tells which of the two was used.
    ASSERT_TRUE(properties->Show.SetPropertyName("Visibility", false));
    EXPECT_EQ(properties->FindAnimatable(YRyxNodeProperties::eVisibility), &properties->Show);
    EXPECT_FALSE(node->GetVisibility());
    // Renaming it back must make the original property the answer again. An answer kept from
    // before the rename would still point at Show.
    ASSERT_TRUE(properties->Show.SetPropertyName("Show", false));
    EXPECT_TRUE(node->GetVisibility());

    // The default values are read through the first user property of the property.
    YRyxVector4 translation;
    node->SetDefaultT(YRyxVector4(1.0, 2.0, 3.0, 1.0));
    // Index 1 is Y, written as 2.0 in the line before, so the value has made the full way into the
    // node and back.
    EXPECT_EQ(node->GetDefaultT(translation)[1], 2.0);
    YProperty* lclRotation = properties->FindAnimatable(YRyxNodeProperties::eLclRotation);
    // This is the user property the node already has for its local rotation. It is kept in a
    // variable because it has to be recognised after a second one is added.
    YRyxUserProperty* published = node->GetProperty(lclRotation);
    ASSERT_NE(published, nullptr);
    // Now two user properties are bound to the same property. The one added later comes behind, so
    // the earlier one must remain the answer.
    node->AddProperty(manager.CreateYRyxUserProperty(lclRotation));
    EXPECT_EQ(properties->FindAnimatableUserProperty(YRyxNodeProperties::eLclRotation), published);
    // Detached, the published one takes its property with it.
    node->RemoveProperty(published);
    EXPECT_EQ(properties->FindAnimatable(YRyxNodeProperties::eLclRotation), nullptr);
    EXPECT_EQ(properties->FindAnimatableUserProperty(YRyxNodeProperties::eLclRotation), nullptr);
    // The vector is preset to 5 so that an untouched result can be told from a written one. With
    // the property gone, SetDefaultR has nowhere to store its 9 and GetDefaultR leaves the
    // caller's values alone, so 5 is expected and not 9 or 0.
    YRyxVector4 rotation(5.0, 5.0, 5.0, 1.0);
    node->SetDefaultR(YRyxVector4(9.0, 9.0, 9.0, 1.0));
    EXPECT_EQ(node->GetDefaultR(rotation)[0], 5.0);

    // Gone from the list: not found, and nothing written.
    ASSERT_EQ(properties->PropertyDestroy(properties->FindPropertyByName("Visibility")), 0);
    EXPECT_EQ(properties->FindAnimatable(YRyxNodeProperties::eVisibility), nullptr);
    EXPECT_FALSE(node->GetVisibility());
    node->SetVisibility(true);
    // Without the property the visibility reads as false, and the set to true just before does not
    // change that.
    EXPECT_FALSE(node->GetVisibility());
    EXPECT_TRUE(properties->Show.Get());
}

// A node just made answers for its four animatable properties with the user properties the walk
// of its list finds, before anything else asks or changes.
TEST_F(NodeProperties, ANewNodeKnowsTheUserPropertiesOfItsAnimatableOnes)
{
    YRyxNode* node = MakeNode();
    YRyxNodeProperties* properties = node->GetProperties();
    for (int i = 0; i < YRyxNodeProperties::eAnimatableCount; ++i)
    {
        const auto which = YRyxNodeProperties::EAnimatable(i);
        YProperty* property = properties->FindAnimatable(which);
        ASSERT_NE(property, nullptr);
        // The object's own answer is taken before the node's list is searched in the next line, so
        // that search cannot be what fills it in.
        YRyxUserProperty* user = properties->FindAnimatableUserProperty(which);
        // Two nulls would compare equal here, which is why the pointer is also checked for null
        // right after.
        EXPECT_EQ(user, node->GetProperty(property)) << YRyxNodeProperties::GetAnimatableName(which);
        ASSERT_NE(user, nullptr);
        // The binding is followed back as well: the user property must lead to the property it was
        // found from.
        EXPECT_EQ(user->GetBoundProperty(), property);
    }
}

// Between visibility sets the node's user properties change; each set writes through the first
// user property bound to the visibility, and the four animatable ones are found as a search of
// the list finds them, also past the length from which the list is indexed.
TEST_F(NodeProperties, VisibilitySetsFollowTheUserPropertiesAsTheyChange)
{
    // Each change receives a new node and its visibility property, and runs after a set to false
    // and before a set to true.
    struct Case
    {
        const char* what;
        std::function<void(YRyxNode&, YProperty&)> change;
    };
    // These are made from a name and a type rather than from a property, so they lengthen the
    // node's list without becoming candidates for any of the animatable properties.
    const auto addUnbound = [this](YRyxNode& node, int count)
    {
        for (int i = 0; i < count; ++i)
            node.AddProperty(manager.CreateYRyxUserProperty(("Extra" + std::to_string(i)).c_str(), "Number", ""));
    };
    // Walks the node's whole list in order and gathers the user properties bound to the property.
    // It is the plain reference for the faster answers under test: its first element is the one a
    // set must write through.
    const auto bound = [](YRyxNode& node, YProperty& property)
    {
        std::vector<YRyxUserProperty*> found;
        for (int i = 0; i < node.GetPropertyCount(); ++i)
            if (node.GetProperty(i)->GetBoundProperty() == &property) found.push_back(node.GetProperty(i));
        return found;
    };
    const Case cases[] = {
        {"nothing", [](YRyxNode&, YProperty&) {}},
        {"unbound ones added", [&](YRyxNode& node, YProperty&) { addUnbound(node, 5); }},
        {"a second one of the visibility",
         [this](YRyxNode& node, YProperty& visibility) { node.AddProperty(manager.CreateYRyxUserProperty(&visibility)); }},
        // The published one goes with its property when detached: the others are moved.
        {"a later one removed",
         [&](YRyxNode& node, YProperty& visibility)
         {
             YRyxUserProperty* second = manager.CreateYRyxUserProperty(&visibility);
             node.AddProperty(second);
             node.AddProperty(manager.CreateYRyxUserProperty(&visibility));
             // The hold spans the removal, so the user property stays alive while it is being
             // detached. What remains bound to the visibility is the published one and the one
             // added last.
             YRyxUserProperty::Hold hold(second);
             node.RemoveProperty(second);
         }},
        {"a later one moved to the end",
         [&](YRyxNode& node, YProperty& visibility)
         {
             YRyxUserProperty* second = manager.CreateYRyxUserProperty(&visibility);
             node.AddProperty(second);
             // The two unbound ones go between the second and the third, so the bound ones are not
             // neighbours in the list. After the move their order is published, third, second, and
             // the published one must still be written.
             addUnbound(node, 2);
             node.AddProperty(manager.CreateYRyxUserProperty(&visibility));
             // Here the hold is essential: the same user property is added again after its
             // removal, so it must outlive the time it spends outside the node.
             YRyxUserProperty::Hold hold(second);
             node.RemoveProperty(second);
             node.AddProperty(second);
         }},
        {"many added, then a second one of each",
         [&](YRyxNode& node, YProperty&)
         {
             // 80 is chosen to take the list past the length from which it is indexed; the smaller
             // cases stay with a handful. If that length is raised, this count has to stay above
             // it.
             addUnbound(node, 80);
             // The second ones stand behind the 80 unbound ones. For each of the four properties
             // the published one, near the front, must still win.
             for (int i = 0; i < YRyxNodeProperties::eAnimatableCount; ++i)
                 node.AddProperty(manager.CreateYRyxUserProperty(
                     node.GetProperties()->FindAnimatable(YRyxNodeProperties::EAnimatable(i))));
         }},
        {"many added, one of them removed",
         [&](YRyxNode& node, YProperty&)
         {
             addUnbound(node, 80);
             // The 80 extras are the end of the list, Extra79 being last, so 40 from the end is
             // Extra40. Removing it from the middle moves the 39 behind it, which an index of
             // positions has to follow.
             YRyxUserProperty* extra = node.GetProperty(node.GetPropertyCount() - 40);
             ASSERT_NE(extra, nullptr);
             YRyxUserProperty::Hold hold(extra);
             node.RemoveProperty(extra);
         }},
        {"the published one removed",
         [](YRyxNode& node, YProperty& visibility)
         {
             // Removing this one takes the visibility property off the node too, so the later set
             // to true finds nothing to write and the value stays at the 0 of the first set.
             YRyxUserProperty* user = node.GetProperty(&visibility);
             YRyxUserProperty::Hold hold(user);
             node.RemoveProperty(user);
         }},
        {"the property renamed",
         [](YRyxNode&, YProperty& visibility) { ASSERT_TRUE(visibility.SetPropertyName("Hidden Away", false)); }},
    };
    // Each case gets its own node, so no change carries over into the next.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        YRyxNode* node = MakeNode();
        YRyxNode::Hold holdNode(node);
        YRyxNodeProperties* properties = node->GetProperties();
        YProperty* visibility = properties->FindAnimatable(YRyxNodeProperties::eVisibility);
        ASSERT_NE(visibility, nullptr);
        // One case detaches the property from its node, yet its value is read after the change.
        // The hold keeps it alive until the end of the pass.
        YPlugHold holdVisibility(visibility);
        // This first set gives a known start of 0 and makes the node look up its user properties
        // once. Any answer it keeps from now on has to survive the change, or be renewed by it.
        node->SetVisibility(false);
        c.change(*node, *visibility);
        node->SetVisibility(true);

        for (int i = 0; i < YRyxNodeProperties::eAnimatableCount; ++i)
        {
            const auto which = YRyxNodeProperties::EAnimatable(i);
            YProperty* property = properties->FindAnimatable(which);
            // If the property is no longer found by name, its user property must be null as well;
            // an old pointer to it would fail here.
            EXPECT_EQ(properties->FindAnimatableUserProperty(which), property ? node->GetProperty(property) : nullptr)
                << YRyxNodeProperties::GetAnimatableName(which);
        }
        // False in two cases: when the property was renamed, and when it left together with its
        // published user property.
        const bool named = properties->FindAnimatable(YRyxNodeProperties::eVisibility) == visibility;
        const std::vector<YRyxUserProperty*> users = bound(*node, *visibility);
        // A set reaches the channel only if the property is found by name and a user property is
        // bound to it. After the rename the binding still exists but the name does not, so this is
        // false.
        const bool written = named && !users.empty();
        // The property shows whether the second set arrived: 1 if it did, or the 0 of the first
        // set if the name was no longer found.
        EXPECT_EQ(visibility->AsDouble(), named ? 1.0 : 0.0);
        // Written through the first user property only; without one the channel keeps the last set.
        if (written)
        {
            // Preset to a value neither set writes, so a call that stores nothing cannot pass for
            // a good one.
            double value = -1.0;
            users[0]->GetDefaultValue(value);
            EXPECT_EQ(value, 1.0);
        }
        EXPECT_EQ(node->GetDefaultVisibility(), 1.0);
        YFCurveNode* channel = node->GetDefaultTakeNode()->GetYFCurveNode()->FindRecursive("Visibility");
        // A missing channel is accepted only when the property is not found by name either. If the
        // property is still there, the assertion below fails the test.
        if (!channel && !named) continue; // gone with its property
        ASSERT_NE(channel, nullptr);
        ASSERT_NE(channel->FCurveGet(), nullptr);
        // The curve must agree with the property. In the rename case the channel is still there
        // and holds 0 from the first set, since the second one did not pass through it.
        EXPECT_EQ(channel->FCurveGet()->GetValue(), written ? 1.0f : 0.0f);
    }
}

// Rotation orders are named from 0 to 6 and inherit types from 0 to 2. Values just outside, such
// as -1 and 7, must give null and not read beyond the tables; 3 is valid for one table and outside
// the other.
TEST_F(NodeProperties, EnumerationTextsCoverTheirTablesOnly)
{
    struct Case
    {
        int value;
        const char* rotationOrder;
        const char* inheritType;
    };
    const Case cases[] = {
        {-1, nullptr, nullptr},        {0, "Euler XYZ", "RrSs"},   {1, "Euler XZY", "RrSs"},
        {2, "Euler YZX", "Rrs"},       {3, "Euler YXZ", nullptr},  {4, "Euler ZXY", nullptr},
        {5, "Euler ZYX", nullptr},     {6, "Spheric XYZ", nullptr}, {7, nullptr, nullptr},
    };
    YRyxNodeProperties* properties = MakeNode()->GetProperties();
    for (const Case& c : cases)
    {
        const char* order = properties->RotationOrderAsString(c.value);
        const char* inherit = properties->InheritTypeAsString(c.value);
        // Null is turned into the word "null" on both sides, because building a string from a null
        // pointer, or comparing one with it, is undefined. It also makes the comparison one of
        // texts, not of addresses.
        EXPECT_EQ(order ? std::string(order) : "null", c.rotationOrder ? c.rotationOrder : "null") << c.value;
        EXPECT_EQ(inherit ? std::string(inherit) : "null", c.inheritType ? c.inheritType : "null") << c.value;
    }
}

TEST_F(NodeProperties, PivotRecordsStartAsStoredDataOnly)
{
    YRyxNodeProperties* properties = MakeNode()->GetProperties();
    for (YRyxNode::EPivotSet set : {YRyxNode::eSourceSet, YRyxNode::eDestinationSet})
    {
        YRyxNodeProperties::YRyxPivot& pivot = properties->GetPivot(set);
        // Written as a negated != with W given as 1, so the fourth component is checked along with
        // the other three.
        EXPECT_FALSE(pivot.mRotationOffset != YRyxVector4(0, 0, 0, 1));
        EXPECT_FALSE(pivot.mScalingPivotUpdateOffset != YRyxVector4(0, 0, 0, 1));
        // Scaling starts at 1 and not at 0 like the offsets; a zero start would flatten the
        // geometry.
        EXPECT_FALSE(pivot.mGeometricScaling != YRyxVector4(1, 1, 1, 1));
        EXPECT_EQ(pivot.mRotationOrder, eEulerXYZ);
        EXPECT_FALSE(pivot.mRotationSpaceForLimitOnly);
        EXPECT_EQ(pivot.mGlobalMatrix.mData[0], 1.0);
        // The matrix starts with a usable first element but is marked as not valid, so its content
        // does not count as a computed result yet.
        EXPECT_FALSE(pivot.mGlobalMatrixValid);
        // The same state the placement cases use for a set that is stored but not in use.
        EXPECT_EQ(pivot.mPivotState, YRyxNode::ePivotReference);
    }
    // The two sets must be separate records. If GetPivot gave one record for both, all the checks
    // in the loop would still pass.
    EXPECT_NE(&properties->GetPivot(YRyxNode::eSourceSet), &properties->GetPivot(YRyxNode::eDestinationSet));
}

TEST_F(NodeProperties, TheClassIsRegisteredUnderItsName)
{
    YRyxNodeProperties* properties = MakeNode()->GetProperties();
    const int id = YRyxNodeProperties::ClassId;
    EXPECT_GT(id, 2);
    // The node answers with the class id of its property object, not with one of its own.
    EXPECT_EQ(YRyxNode::GetClassID(), id);
    EXPECT_EQ(YPlug_GetClassId("YRyxNodeProperties"), id);
    EXPECT_STREQ(properties->GetClassIdName(), "YRyxNodeProperties");
    // The class itself and the bases it derives from are all accepted by Is.
    for (int kind : {id, YRyxPropertyHandler::ClassId, YObject::ClassId, YPlug::ClassId})
        EXPECT_TRUE(properties->Is(kind)) << kind;
    // An unrelated property class must be refused; otherwise an Is that accepts everything would
    // pass the loop above.
    EXPECT_FALSE(properties->Is(YRyxMarkerProperties::ClassId));
}

TEST_F(NodeProperties, ConnectionsMoveChildrenBetweenRegistries)
{
    // The entity is the registry in this test, and its root node serves as the parent, so the
    // parent already has a registry when the first child arrives.
    YRyxEntity entity(manager);
    YRyxEntity* registry = &entity;
    YRyxNode* parent = entity.GetRootNode();
    YRyxNode* child = MakeNode("Child");
    YRyxNode* stranger = MakeNode("Stranger");

    // A node without a registry joins the parent's, and leaves it with the parent.
    EXPECT_TRUE(parent->AddChild(child));
    EXPECT_EQ(child->GetEntity(), registry);
    parent->RemoveChild(child);
    EXPECT_EQ(child->GetEntity(), nullptr);

    // A node of the same registry is refused, on the would-be parent.
    stranger->SetEntity(registry, false);
    EXPECT_FALSE(parent->AddChild(stranger));
    // The error is read from the parent, since that is the node AddChild was called on; the
    // refused node is only checked for having no parent.
    EXPECT_EQ(parent->GetLastErrorID(), YRyxNode::eCyclicGraph);
    EXPECT_EQ(stranger->GetParent(), nullptr);
    stranger->SetEntity(nullptr, false);
    // With its registry cleared, the same node is accepted by the same parent, which shows that
    // the shared registry was the cause of the refusal.
    EXPECT_TRUE(parent->AddChild(stranger));
}

// Hears every notification of the objects it is registered on, as "kind action plug peer depth"
// (depth: the owners the notification was passed up through), naming plugs by the test's table.
class MakingHearer : public YPlug
{
public:
    // The order of the tests matters: null gives "-", properties give their own name and need no
    // entry in the table, other plugs are looked up, and a sub-plug falls back to the name of its
    // owner. A plug that matches nothing gives "?", so an unexpected one still shows up in the
    // text.
    std::string Describe(YPlug* plug) const
    {
        if (!plug) return "-";
        if (plug->Is(YProperty::ClassId)) return static_cast<YProperty*>(plug)->GetPropertyName();
        for (const auto& [known, name] : names)
            if (known == plug) return name;
        if (plug->IsSubPlug())
            for (const auto& [known, name] : names)
                if (known == plug->GetOwnerPlug()) return "sub of " + name;
        return "?";
    }
    // Counts the frames by following previous to the end. A null callstack gives 0, which means
    // the notification was heard on the object itself and not passed up from something it owns.
    static int Depth(YPlugCallstack* callstack)
    {
        int depth = 0;
        for (; callstack; callstack = callstack->previous)
            ++depth;
        return depth;
    }
    // For example, action 4 on Parent at index 1 with Made as peer and no callstack becomes "c4
    // Parent 1 Made 0". Like the two below, it returns 1 after recording.
    int PlugNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, int index, YPlug* peer,
                   yConnectionType, YPlug*) override
    {
        heard.push_back("c" + std::to_string(int(action)) + " " + Describe(plug) + " " + std::to_string(index) + " " +
                        Describe(peer) + " " + std::to_string(Depth(callstack)));
        return 1;
    }
    // State and data entries begin with another letter and leave out index and peer, so they
    // cannot be mistaken for a connection entry.
    int PlugStateNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, void*, void*, int) override
    {
        heard.push_back("s" + std::to_string(int(action)) + " " + Describe(plug) + " " +
                        std::to_string(Depth(callstack)));
        return 1;
    }
    int PlugDataNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, void*, void*, int) override
    {
        heard.push_back("d" + std::to_string(int(action)) + " " + Describe(plug) + " " +
                        std::to_string(Depth(callstack)));
        return 1;
    }

    // The pointers serve only as keys compared by address. The first matching entry wins.
    std::vector<std::pair<YPlug*, std::string>> names;
    std::vector<std::string> heard;
};

// A new node's properties are all owned by its property object, each with a live handle, and
// their names read through the shared descriptions.
TEST_F(NodeProperties, EveryPropertyOfANewNodeIsOwnedByItsPropertyObject)
{
    YRyxNode* first = MakeNode("First");
    YRyxNode* node = MakeNode("Second");
    YRyxNodeProperties* properties = node->GetProperties();
    // Must hold before the loop, because the same index is used on both nodes.
    ASSERT_EQ(properties->GetPropertyCount(), first->GetProperties()->GetPropertyCount());
    for (int i = 0; i < properties->GetPropertyCount(); ++i)
    {
        YProperty* property = properties->GetProperty(i);
        EXPECT_EQ(property->GetOwnerPlug(), properties) << i;
        EXPECT_EQ(property->GetOwnerObject(), properties) << i;
        EXPECT_TRUE(HdlYPlug(property).IsValid()) << i;
        // The search returns the property it started from, which also shows that no two properties
        // of a new node share a name: the later one would find the earlier.
        EXPECT_EQ(properties->FindPropertyByName(property->GetPropertyName()), property) << i;
        // Built-in ones read the one description every node shares.
        const YProperty* theirs = first->GetProperties()->GetProperty(i);
        EXPECT_EQ(static_cast<const YProperty*>(property)->GetPropertyInfo(), theirs->GetPropertyInfo())
            << property->GetPropertyName();
    }
}

// A built-in property registered by a class that overrides ConnectOwnedPlug, or whose own class
// overrides SetOwnerPlug: each override is still called, once, and the property is owned.
const YPropertyInfo* OwnerCallsShared()
{
    // Made once, on the first call, and then handed to each object in these tests, in the way
    // nodes share the descriptions of their built-in properties.
    static const YPropertyInfo* const shared = YPropertyInfo::MakeShared("Gain", nullptr, nullptr, ePropertyDouble, 0);
    return shared;
}

class OwnerCallsProperty : public YPropertyTemplate<double>
{
public:
    // Counts and then passes the call on to the base, which does the actual work. Without that the
    // ownership checks in the test would fail.
    bool SetOwnerPlug(YPlug* owner) override
    {
        ++setOwnerCalls;
        return YPropertyTemplate<double>::SetOwnerPlug(owner);
    }
    int setOwnerCalls = 0;
};

// The property type is a parameter, so the override on the object can be combined with a property
// that has an override of its own or with a plain one.
template <class Property> class OwnerCallsObject : public YObject
{
public:
    // Registration runs in the constructor body, after gain and connectCalls have been
    // initialised, so a call counted here is not reset to 0 afterwards. The object is already of
    // this class at that point, so a virtual call reaches the override below, but it would not
    // reach one in a class derived from this.
    OwnerCallsObject() { YRyxRegisterBuiltInProperty<OwnerCallsObject>(this, gain, OwnerCallsShared(), 0); }
    bool ConnectOwnedPlug(YPlug* plug) override
    {
        ++connectCalls;
        return YObject::ConnectOwnedPlug(plug);
    }
    Property gain;
    int connectCalls = 0;
};

// The same without the ConnectOwnedPlug override.
template <class Property> class OwnerCallsPlainObject : public YObject
{
public:
    OwnerCallsPlainObject() { YRyxRegisterBuiltInProperty<OwnerCallsPlainObject>(this, gain, OwnerCallsShared(), 0); }
    Property gain;
};

TEST(BuiltInProperties, OverridesOfOwnerAdoptionAreCalledWhileMade)
{
    // The four objects cover each combination: both overrides, only the object's, only the
    // property's, and none. Exactly one call is expected, so an override that is skipped and one
    // that is called twice both fail.
    auto* both = new OwnerCallsObject<OwnerCallsProperty>;
    EXPECT_EQ(both->connectCalls, 1);
    EXPECT_EQ(both->gain.setOwnerCalls, 1);
    auto* owner = new OwnerCallsObject<YPropertyTemplate<double>>;
    EXPECT_EQ(owner->connectCalls, 1);
    auto* property = new OwnerCallsPlainObject<OwnerCallsProperty>;
    EXPECT_EQ(property->gain.setOwnerCalls, 1);
    auto* neither = new OwnerCallsPlainObject<YPropertyTemplate<double>>;
    const std::vector<std::pair<YObject*, YProperty*>> made = {
        {both, &both->gain}, {owner, &owner->gain}, {property, &property->gain}, {neither, &neither->gain}};
    for (const auto& [object, gain] : made)
    {
        // Ownership and name must come out the same whichever of the overrides exist.
        EXPECT_EQ(gain->GetOwnerPlug(), object);
        EXPECT_STREQ(gain->GetPropertyName(), "Gain");
        // Checked first, since the next line reads index 0.
        ASSERT_EQ(object->GetPropertyCount(), 1);
        EXPECT_EQ(object->GetProperty(0), gain);
        // Comes last in the loop, because gain is a member of the object and goes with it.
        object->Destroy(0);
    }
}

// What listeners on the parent, on a sibling and on the new node hear while a node is made and
// added, in order.
TEST_F(NodeProperties, ListenersHearTheSameWhileANodeIsMadeAndAdded)
{
    YRyxNode* parent = MakeNode("Parent");
    YRyxNode* sibling = MakeNode("Sibling");
    // The sibling is added before any listener is registered, so its own joining is not heard. It
    // takes child index 0, leaving 1 for the new node.
    ASSERT_TRUE(parent->AddChild(sibling));
    MakingHearer onParent;
    MakingHearer onSibling;
    MakingHearer onMade;
    onParent.names = {{parent->GetProperties(), "Parent"}, {sibling->GetProperties(), "Sibling"}};
    parent->GetProperties()->RegisterNotify(&onParent);
    sibling->GetProperties()->RegisterNotify(&onSibling);
    // Made while the parent and the sibling are already listened to, so anything its making sent
    // them would be recorded. The table has no name for it until the next line, so such an entry
    // would show "?".
    YRyxNode* made = MakeNode("Made");
    onParent.names.emplace_back(made->GetProperties(), "Made");
    onSibling.names = onMade.names = onParent.names;
    // A listener can be registered only once the node exists, so this one hears the adding but not
    // the making.
    made->GetProperties()->RegisterNotify(&onMade);
    ASSERT_TRUE(parent->AddChild(made));
    // The listeners are local objects, so they are taken off before the test ends; the nodes must
    // not keep pointers to them.
    parent->GetProperties()->RemoveNotify(&onParent);
    sibling->GetProperties()->RemoveNotify(&onSibling);
    made->GetProperties()->RemoveNotify(&onMade);
    // Joining the lines into one text lets a single comparison cover content, order and count, and
    // a failure prints the whole sequence.
    const auto joined = [](const std::vector<std::string>& heard)
    {
        std::string text;
        for (const std::string& line : heard)
            text += line + ";";
        return text;
    };
    // The parent's side hears the even actions and the new node's side the odd ones. The index is
    // -1 in the first two entries of each and is set only in the last: 1 on the parent, where Made
    // stands behind Sibling, and 0 on Made, where Parent is the first.
    EXPECT_EQ(joined(onParent.heard), "c0 Parent -1 Made 0;c2 Parent -1 Made 0;c4 Parent 1 Made 0;");
    // A sibling hears nothing when another child joins their common parent.
    EXPECT_EQ(joined(onSibling.heard), "");
    EXPECT_EQ(joined(onMade.heard), "c1 Made -1 Parent 0;c3 Made -1 Parent 0;c5 Made 0 Parent 0;");
    EXPECT_EQ(made->GetParent(), parent);
    EXPECT_EQ(parent->GetChild(1), made);
}

} // namespace
