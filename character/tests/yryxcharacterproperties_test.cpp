// A character's property object: the property list, values copied from the filter set, setters
// with their clamps and write-backs, read-only and animatable flags, texts, links made by
// connecting node handlers, the control set loaded from a connected plug, and call-outs that
// destroy the character.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "character/character.h"
#include "geometry/yryxmaterial.h"
#include "objectmodel/ypropertyobjectlist.h"
#include "scene/scene.h"

using namespace ryxsdk_600;

namespace
{

// Lets a unique_ptr end a character through Destroy() instead of a plain delete.
struct PropertiesDeleter
{
    void operator()(YRyxTakeNodeContainer* container) const { container->Destroy(); }
};

// Everything but the node keeps its default, so a test using this link changes the node without
// supplying a template name or an offset.
YRyxCharacterLink LinkWithNode(YRyxNode* node)
{
    YRyxCharacterLink link;
    link.mNode = node;
    return link;
}

class CharacterProperties : public ::testing::Test
{
protected:
    YRyxCharacterProperties& Properties()
    {
        // The cast is unchecked and relies on a character's handler being of this class, which
        // AnswersAsItsRegisteredClass tests.
        return *static_cast<YRyxCharacterProperties*>(character->GetPropertyHandler());
    }
    YProperty& Property(const char* name)
    {
        YProperty* property = Properties().FindPropertyByName(name);
        EXPECT_NE(property, nullptr) << name;
        return *property;
    }
    // Meant for names of object lists alone, since the cast does not check the property's type.
    YPropertyObjectList& List(const char* name) { return static_cast<YPropertyObjectList&>(Property(name)); }
    template <class T> T Get(const char* name)
    {
        // The property is handed a bare address, so T must match what it stores: bool for flags,
        // int for enumerations, double for numbers and YgeTVector for vectors. The value starts
        // zeroed.
        T value{};
        Property(name).GetData(&value, 0, nullptr, nullptr);
        return value;
    }
    // Going through SetData runs the property's setter where it has one; clamping and writing back
    // to the filter set depend on that. T must match the stored type, as in Get.
    template <class T> void Set(const char* name, T value) { Property(name).SetData(&value, 0, nullptr, nullptr); }
    YRyxFilterSet& Filters() { return character->GetFilterSet(); }

    // Members are destroyed in reverse order, so the character goes while its manager still
    // exists. Swapping the two lines would break that.
    YRyxSdkManager manager;
    std::unique_ptr<YRyxCharacter, PropertiesDeleter> character{new YRyxCharacter(manager, "Constraint::Hero")};
};

TEST_F(CharacterProperties, ListHoldsTypedPropertiesLinkListsThenFiveLists)
{
    YRyxCharacterProperties& properties = Properties();
    // 191 typed properties, 187 link lists and 5 further lists: 191 + 187 + 5 = 383. The index
    // ranges in the loops below rest on this layout.
    ASSERT_EQ(properties.GetPropertyCount(), 383);
    struct Case
    {
        int index;
        const char* name;
        yPropertyType type;
    };
    // The rows sit mostly where the type or the group changes, such as 44 to 45 from number to
    // vector, or 377 to 378 from link lists to the last five. An inserted or missing property
    // shifts later rows and shows up here.
    const Case cases[] = {
        {0, "Active", ePropertyBool},
        {2, "Weight", ePropertyDouble},
        {3, "PullIterationCount", ePropertyDouble},
        {4, "Posture", ePropertyEnum},
        {13, "AnkleProximityCompensationMode", ePropertyEnum},
        {14, "MassCenterCompensation", ePropertyDouble},
        {44, "ReachActorLowerChestRotation", ePropertyDouble},
        {45, "HipsTOffset", ePropertyVector3D},
        {46, "ChestTOffset", ePropertyVector3D},
        {47, "LeftUpLegRoll", ePropertyDouble},
        {63, "RollExtractionMode", ePropertyEnum},
        {124, "MirrorMode", ePropertyBool},
        {183, "FingerSolving", ePropertyBool},
        {190, "ContactBehaviour", ePropertyEnum},
        {191, "HipsLink", ePropertyObject},
        {378, "SourceObject", ePropertyObject},
        {379, "DestinationObject", ePropertyObject},
        {380, "Actor", ePropertyObject},
        {381, "Character", ePropertyObject},
        {382, "ControlSet", ePropertyObject},
    };
    for (const Case& c : cases)
    {
        YProperty* property = properties.GetProperty(c.index);
        ASSERT_NE(property, nullptr) << c.index;
        EXPECT_STREQ(property->GetPropertyName(), c.name) << c.index;
        EXPECT_EQ(property->GetPropertyType(), c.type) << c.name;
    }

    // Link lists follow the body-part ids; the four nameless parts have none.
    int lists = 0, previous = -1;
    // Link lists fill indexes 191 to 377, one for each body part that has a name.
    for (int i = 191; i < 378; ++i)
    {
        YProperty* property = properties.GetProperty(i);
        const int id = properties.GetLinkListId(property);
        // Ids must rise strictly but may leave gaps, which is how the nameless parts are skipped.
        // Starting previous at -1 admits id 0 and stops the test at the first property that is not
        // a link list, as those answer -1.
        ASSERT_GT(id, previous) << property->GetPropertyName();
        const char* part = nullptr;
        ASSERT_TRUE(YRyxCharacter::GetCharacterNodeNameFromNodeId(id, &part));
        // For example, the part "Hips" gives the property "HipsLink".
        EXPECT_EQ(std::string(property->GetPropertyName()), std::string(part) + "Link");
        EXPECT_TRUE(property->IsDynamic() && property->IsPropertyObjectList());
        previous = id;
        ++lists;
    }
    EXPECT_EQ(lists, 187);
    EXPECT_EQ(properties.GetLinkListId(properties.FindPropertyByName("ReferenceLink")), eCharacterReference);
    // Being an object list is not enough: the control set's list belongs to no body part and
    // answers -1.
    EXPECT_EQ(properties.GetLinkListId(&properties.ControlSet), -1);

    // 75 read-only properties, all animatable; 25 more animatable ones.
    int readOnly = 0, animatable = 0;
    // The range stops before the link lists, so the totals below cover the typed properties alone.
    for (int i = 0; i < 191; ++i)
    {
        YProperty* property = properties.GetProperty(i);
        // Each flag counts as 1 or 0 in the sum.
        readOnly += property->IsReadOnly();
        animatable += property->IsAnimatable();
        if (property->IsReadOnly())
        {
            EXPECT_TRUE(property->IsAnimatable()) << property->GetPropertyName();
            // A read-only property is registered without a setter, which explains why a write to
            // one later leaves its filter parameter untouched.
            EXPECT_EQ(property->GetPropertyInfo()->mSetter, nullptr) << property->GetPropertyName();
        }
    }
    EXPECT_EQ(readOnly, 75);
    // The read-only ones are counted here as well: 75 + 25 = 100.
    EXPECT_EQ(animatable, 100);
    EXPECT_TRUE(Property("Weight").IsAnimatable());
    EXPECT_FALSE(Property("LeftUpLegRollMode").IsAnimatable());

    // The five lists: sources, except "DestinationObject"; the first two are sub-plugs.
    EXPECT_TRUE(properties.SourceObject.IsSubPlug() && properties.DestinationObject.IsSubPlug());
    EXPECT_FALSE(properties.ControlSet.IsSubPlug());
    EXPECT_EQ(properties.DestinationObject.GetDirection(), uint32_t(YPlug::yDirectionDst));
    EXPECT_EQ(properties.Actor.GetDirection(), uint32_t(YPlug::yDirectionSrc));
    EXPECT_TRUE(properties.ControlSet.IsPropertyObjectList());
}

TEST_F(CharacterProperties, AnswersAsItsRegisteredClass)
{
    YRyxCharacterProperties& properties = Properties();
    EXPECT_STREQ(properties.GetClassIdName(), "YRyxCharacterProperties");
    // A class id of zero would mean that the class had not been registered.
    EXPECT_NE(YRyxCharacterProperties::ClassId, 0);
    // The property object must answer to its own class and to each of these bases, because callers
    // test the type through Is.
    for (int id : {YRyxCharacterProperties::ClassId, YRyxPropertyHandler::ClassId, YObject::ClassId, YPlug::ClassId})
        EXPECT_TRUE(properties.Is(id)) << id;
    // The control set plug's handler shares the same base but is a class of its own.
    EXPECT_FALSE(properties.Is(YRyxControlSetPlugProperties::ClassId));
    EXPECT_EQ(properties.GetYRyxCharacter(), character.get());
    EXPECT_EQ(properties.GetYRyxObject(), character.get());
}

TEST_F(CharacterProperties, StartFromTheFilterSet)
{
    EXPECT_TRUE(Get<bool>("Active"));
    EXPECT_FALSE(Get<bool>("Lock"));
    EXPECT_EQ(Get<double>("Weight"), 100.0);
    // Expected values come from the filter set's own defaults, so a change of a default needs no
    // change here.
    EXPECT_EQ(Get<double>("PullIterationCount"), YRyxFilterSet::GetParameterDefaultValue(0));
    // This property mirrors the mode of parameter 3; the value of the same parameter belongs to
    // "ScaleCompensation", which is not copied.
    EXPECT_EQ(Get<int>("ScaleCompensationMode"), Filters().GetParameterMode(3));
    EXPECT_EQ(Get<double>("FootBottomToAnkle"), YRyxFilterSet::GetParameterDefaultValue(45));
    EXPECT_EQ(Get<double>("CtrlNeckStiffness"), YRyxFilterSet::GetParameterDefaultValue(124));
    // The compensation values are not copied.
    EXPECT_EQ(Get<double>("ScaleCompensation"), 0.0);
    // One vector property gathers three parameters: 38, 39 and 40 become X, Y and Z. No parameter
    // stands behind W, which is 1.
    const YgeTVector hips = Get<YgeTVector>("HipsTOffset");
    EXPECT_EQ(hips.X, Filters().GetParameterValue(38));
    EXPECT_EQ(hips.Y, Filters().GetParameterValue(39));
    EXPECT_EQ(hips.Z, Filters().GetParameterValue(40));
    EXPECT_EQ(hips.W, 1.0);
}

TEST_F(CharacterProperties, SettersClampStoreAndWriteBack)
{
    struct Case
    {
        const char* name;
        double value;
        double stored;
        int parameter; // the value written back, -1 for none
    };
    // Two ranges appear: the iteration count is kept within 0 to 30, so 45 becomes 30, and the
    // measurements within 0.01 to 1000, so 0 becomes 0.01. Not-a-number has to end at the lower
    // bound. Rows with -1 store the value and write nothing back.
    const Case cases[] = {
        {"PullIterationCount", -5.0, 0.0, 0},
        {"PullIterationCount", 45.0, 30.0, 0},
        {"PullIterationCount", 12.0, 12.0, 0},
        {"FootBottomToAnkle", 0.0, 0.01, 45},
        {"FootBottomToAnkle", 5000.0, 1000.0, 45},
        {"FootContactSize", 7.5, 7.5, 51},
        {"HandOutToWrist", -1.0, 0.01, 61},
        {"LeftHandThumbTip", 2000.0, 1000.0, 141},
        {"RightFootExtraFingerTip", 0.001, 0.01, 164},
        {"FootBottomToAnkle", std::nan(""), 0.01, 45},
        {"PullIterationCount", std::nan(""), 0.0, 0},
        {"LeftUpLegRoll", 80.0, 80.0, -1},
        {"OrientationDamping", 3.0, 3.0, -1},
        {"Weight", 40.0, 40.0, -1},
    };
    for (const Case& c : cases)
    {
        // The rows share one character and their order matters: the count holds 12 and the ankle
        // height 1000 when their not-a-number rows run. Finding 0 and 0.01 afterwards proves that
        // the value was clamped, not ignored.
        Set<double>(c.name, c.value);
        EXPECT_EQ(Get<double>(c.name), c.stored) << c.name << " " << c.value;
        // The parameter must hold the clamped value, not the one passed in.
        if (c.parameter >= 0) { EXPECT_EQ(Filters().GetParameterValue(c.parameter), c.stored) << c.name; }
    }
    // Stores only: the mirrored parameters keep their values.
    EXPECT_EQ(Filters().GetParameterValue(67), YRyxFilterSet::GetParameterDefaultValue(67));
    // Writing 80 and 3 to the two properties above must leave parameters 67 and 76 at their
    // defaults.
    EXPECT_EQ(Filters().GetParameterValue(76), YRyxFilterSet::GetParameterDefaultValue(76));

    // Bools set a mode to 1 or 0; enumerations of a value set the value, not the mode.
    Set<bool>("LeftUpLegRollMode", true);
    EXPECT_EQ(Filters().GetParameterMode(67), 1);
    Set<bool>("LeftUpLegRollMode", false);
    EXPECT_EQ(Filters().GetParameterMode(67), 0);
    // Remembered so that a setter writing to the mode instead of the value is caught.
    const int pivotMode = Filters().GetParameterMode(64);
    Set<int>("HandFloorPivot", 2);
    // The enumeration's integer is stored as a double in the parameter.
    EXPECT_EQ(Filters().GetParameterValue(64), 2.0);
    EXPECT_EQ(Filters().GetParameterMode(64), pivotMode);
    Set<int>("ContactBehaviour", 1);
    EXPECT_EQ(Filters().GetParameterValue(174), 1.0);
    // Enumerations of a mode set the mode; the property keeps a mode the parameter refuses.
    Set<int>("OrientationDampingMode", 2);
    EXPECT_EQ(Filters().GetParameterMode(76), 2);
    Set<int>("DisplacementMemoryMode", 7);
    EXPECT_EQ(Get<int>("DisplacementMemoryMode"), 7);

    // A read-only property has no setter, but SetData still stores; the parameter stays.
    Set<double>("MassCenterCompensation", 55.0);
    EXPECT_EQ(Get<double>("MassCenterCompensation"), 55.0);
    // The property now holds 55 while its parameter keeps the default, so the two may differ until
    // they are copied one way or the other.
    EXPECT_EQ(Filters().GetParameterValue(7), YRyxFilterSet::GetParameterDefaultValue(7));
    // A vector's getter answers W = 1 whatever the property holds.
    Set<YgeTVector>("HipsTOffset", YgeTVector{1.0, 2.0, 3.0, 9.0});
    const YgeTVector hips = Properties().HipsTOffsetGet();
    EXPECT_EQ(hips.X, 1.0);
    EXPECT_EQ(hips.Z, 3.0);
    EXPECT_EQ(hips.W, 1.0);
}

TEST_F(CharacterProperties, FilterSetToPropertiesCopiesAsEachPropertyAsks)
{
    YRyxFilterSet& filters = Filters();
    // An enumeration cuts the fraction off instead of rounding: 1.7 gives Posture 1, and 0.9 below
    // gives RollExtractionMode 0.
    filters.SetParameterValue(1, 1.7);
    filters.SetParameterValue(66, 0.9);
    filters.SetParameterValue(45, 5000.0);   // clamped as the property's setter clamps
    filters.SetParameterValue(0, -3.0);      // clamped as the property's setter clamps
    filters.SetParameterValue(3, 42.0);      // not copied
    filters.SetParameterValue(67, 33.0);     // through SetData
    filters.SetParameterValue(40, -7.0);
    filters.SetParameterMode(2, 1);
    filters.SetParameterMode(8, 0);
    // Picks a mode other than the current one, so the check cannot pass on a value that was
    // already there.
    const int damping = filters.GetParameterMode(76) == 1 ? 2 : 1;
    filters.SetParameterMode(76, damping);
    Properties().FilterSetToProperties();

    EXPECT_EQ(Get<int>("Posture"), 1);
    EXPECT_EQ(Get<int>("RollExtractionMode"), 0);
    EXPECT_EQ(Get<double>("FootBottomToAnkle"), 1000.0);
    EXPECT_EQ(Get<double>("PullIterationCount"), 0.0);
    // The property shows 1000 while the parameter stays at 5000. Copying in this direction must
    // clamp without the write-back that a normal call of the setter does.
    EXPECT_EQ(filters.GetParameterValue(45), 5000.0) << "the filter set keeps what it was given";
    // Parameter 3 holds 42, yet the property stays at its initial 0.
    EXPECT_EQ(Get<double>("ScaleCompensation"), 0.0);
    EXPECT_EQ(Get<double>("LeftUpLegRoll"), 33.0);
    EXPECT_EQ(Get<YgeTVector>("HipsTOffset").Z, -7.0);
    EXPECT_TRUE(Get<bool>("ForceActorSpace"));
    EXPECT_FALSE(Get<bool>("ApplyLimits"));
    EXPECT_EQ(Get<int>("OrientationDampingMode"), damping);
    // The mode's setter wrote back what was read.
    EXPECT_EQ(filters.GetParameterMode(76), damping);

    // Values a file may hold truncate without overflow.
    struct Case
    {
        double value;
        int expected;
    };
    // Converting a double outside the range of int, or not-a-number, is undefined in C++. The copy
    // therefore has to limit large values to the largest or smallest int and turn not-a-number
    // into 0; ordinary values are cut toward zero, -0.9 to 0.
    const Case cases[] = {{-0.9, 0},
                          {2.99, 2},
                          {1e300, std::numeric_limits<int>::max()},
                          {-1e300, std::numeric_limits<int>::min()},
                          {std::nan(""), 0}};
    for (const Case& c : cases)
    {
        // Parameter 132 is the one mirrored by "HipsTranslationMode".
        filters.SetParameterValue(132, c.value);
        Properties().FilterSetToProperties();
        EXPECT_EQ(Get<int>("HipsTranslationMode"), c.expected) << c.value;
    }
}

// What a reader puts in the properties goes back into the filter set, also where no setter
// writes it; copying the filter set out again then changes nothing.
TEST_F(CharacterProperties, PropertiesToFilterSetRestoresWhatTheyMirror)
{
    // This setter writes nothing back, so parameter 67 does not yet know the 33; the same holds
    // for the vector below.
    Set<double>("LeftUpLegRoll", 33.0);
    Set<YgeTVector>("HipsTOffset", YgeTVector{1.5, 2.5, -7.0, 1.0});
    // Mode and property agree before the call, and the call must leave the mode at 1.
    Filters().SetParameterMode(2, 1);
    Set<bool>("ForceActorSpace", true);
    // Now the properties are the source and the filter set the target, so values that no setter
    // passed on arrive here.
    Properties().PropertiesToFilterSet();
    EXPECT_EQ(Filters().GetParameterValue(67), 33.0);
    EXPECT_EQ(Filters().GetParameterValue(38), 1.5);
    EXPECT_EQ(Filters().GetParameterValue(39), 2.5);
    EXPECT_EQ(Filters().GetParameterValue(40), -7.0);
    EXPECT_EQ(Filters().GetParameterMode(2), 1);
    // Had a value not reached the filter set, copying back would overwrite the property with the
    // old one and the checks below would fail.
    Properties().FilterSetToProperties();
    EXPECT_EQ(Get<double>("LeftUpLegRoll"), 33.0);
    EXPECT_EQ(Get<YgeTVector>("HipsTOffset").Y, 2.5);
    EXPECT_TRUE(Get<bool>("ForceActorSpace"));
}

TEST_F(CharacterProperties, EnumerationsNameTheirValues)
{
    struct Case
    {
        const char* name;
        int value;
        const char* text;
    };
    // The expected texts come from the shared string functions. The last row has none: a value
    // without a name must answer null, not an empty text.
    const Case cases[] = {
        {"Posture", 1, YCharacter_GetPostureString(1)},
        {"FootFloorPivot", 2, YCharacter_GetFootFloorPivotString(2)},
        {"HandFloorPivot", 2, YCharacter_GetHandFloorPivotString(2)},
        {"HandContactType", 3, YCharacter_GetHandContactTypeString(3)},
        {"AnkleStabilizationTimeMode", 1, YCharacter_GetAutoUserModeString(1)},
        {"ContactBehaviour", 9, nullptr},
    };
    for (const Case& c : cases)
    {
        if (c.text) EXPECT_STREQ(Property(c.name).GetValueAsString(c.value), c.text) << c.name;
        else EXPECT_EQ(Property(c.name).GetValueAsString(c.value), nullptr) << c.name;
    }
    // Foot and hand pivot differ at value 2, so a property attached to the wrong one of these two
    // functions fails in the table above.
    EXPECT_STRNE(YCharacter_GetFootFloorPivotString(2), YCharacter_GetHandFloorPivotString(2));
}

TEST_F(CharacterProperties, ConnectingANodeHandlerLinksTheBodyPart)
{
    YRyxNode* hand = manager.CreateYRyxNode("Hand");
    YRyxCharacterLink link;
    link.mTemplateName = "LeftHandTemplate";
    link.mOffsetT = YRyxVector4(1, 2, 3, 1);
    // A link is accepted without a node. Its template name and offset are there to show that
    // connecting a node leaves them alone.
    ASSERT_TRUE(character->SetCharacterLink(eCharacterLeftHand, link));

    YPropertyObjectList& list = List("LeftHandLink");
    // Adding the node's property handler to the list is what sets the link's node; the link itself
    // is not touched directly here.
    ASSERT_TRUE(list.Add(hand->GetPropertyHandler()));
    YRyxCharacterLink out;
    ASSERT_TRUE(character->GetCharacterLink(eCharacterLeftHand, &out));
    EXPECT_EQ(out.mNode, hand);
    EXPECT_STREQ(out.mTemplateName, "LeftHandTemplate");
    EXPECT_EQ(out.mOffsetT, YRyxVector4(1, 2, 3, 1));
    // The link is known on both sides, so the node counts it too and must lose the count again
    // when disconnected.
    EXPECT_EQ(hand->GetCharacterLinkCount(), 1);

    // Before a connection nothing changes; the base sees it.
    YRyxNode* other = manager.CreateYRyxNode("Other");
    // Called by hand to isolate the stage before a connection: the link must still name the first
    // node.
    Properties().PlugNotify(nullptr, yConnectSrcBegin, &list, -1, other->GetPropertyHandler(), 0, nullptr);
    ASSERT_TRUE(character->GetCharacterLink(eCharacterLeftHand, &out));
    EXPECT_EQ(out.mNode, hand);

    // Disconnecting removes the node alone. The template name keeps the link in existence, so the
    // getter still answers true.
    ASSERT_TRUE(list.Clear());
    ASSERT_TRUE(character->GetCharacterLink(eCharacterLeftHand, &out));
    EXPECT_EQ(out.mNode, nullptr);
    EXPECT_STREQ(out.mTemplateName, "LeftHandTemplate");
    EXPECT_EQ(hand->GetCharacterLinkCount(), 0);

    // Setting a link with updateProperty lists the node's handler; replacing it relinks.
    ASSERT_TRUE(character->SetCharacterLink(eCharacterLeftHand, LinkWithNode(other)));
    // The list follows the link in this direction as well and holds the node's handler once,
    // without a duplicate from the notification that adding it sets off.
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(0), other->GetPropertyHandler());
    // Replacing an entry disconnects the old handler and connects the new one, so the link and the
    // counts of both nodes must change.
    ASSERT_TRUE(list.SetAt(0, hand->GetPropertyHandler()));
    ASSERT_TRUE(character->GetCharacterLink(eCharacterLeftHand, &out));
    EXPECT_EQ(out.mNode, hand);
    EXPECT_EQ(other->GetCharacterLinkCount(), 0);

    // The handler of anything but a node leaves the link alone.
    YRyxMaterial* material = manager.CreateYRyxMaterial("Skin");
    // The list accepts the material's handler, but its object is not a node, so no link comes into
    // being.
    ASSERT_TRUE(List("HeadLink").Add(material->GetPropertyHandler()));
    EXPECT_FALSE(character->GetCharacterLink(eCharacterHead, nullptr));
}

TEST_F(CharacterProperties, ConnectingAControlSetPlugLoadsTheControlSet)
{
    YRyxScene* scene = manager.CreateYRyxScene();
    YRyxControlSetPlug* plug = scene->GetControlSetPlug(scene->CreateControlSetPlug("Rig"));
    auto& plugProperties = *static_cast<YRyxControlSetPlugProperties*>(plug->GetPropertyHandler());
    YRyxNode* hips = manager.CreateYRyxNode("Hips");
    // The plug is filled before it is connected, because its content is read at the moment of
    // connection.
    plugProperties.GetBodyPartList(0)->Add(hips->GetPropertyHandler());

    ASSERT_TRUE(Properties().ControlSet.Add(plug->GetPropertyHandler()));
    YRyxControlSetLink link;
    ASSERT_TRUE(character->GetControlSet().GetControlSetLink(eCharacterHips, &link));
    EXPECT_EQ(link.mNode, hips);

    ASSERT_TRUE(Properties().ControlSet.Clear());
    // Disconnecting the plug does not unload: what was read from it stays in the character's
    // control set.
    EXPECT_TRUE(character->GetControlSet().GetControlSetLink(eCharacterHips, nullptr));
}

TEST_F(CharacterProperties, ALinkListTakenAwayIsForgotten)
{
    YRyxNode* head = manager.CreateYRyxNode("Head");
    YProperty* list = Properties().FindPropertyByName("HeadLink");
    // PropertyDestroy answers 0 on success.
    ASSERT_EQ(Properties().PropertyDestroy(list), 0);
    EXPECT_EQ(Properties().FindPropertyByName("HeadLink"), nullptr);
    // Without its list the link still changes.
    EXPECT_TRUE(character->SetCharacterLink(eCharacterHead, LinkWithNode(head)));
    // The character must not keep a pointer to the destroyed list; setting the link would
    // otherwise try to update it.
    EXPECT_EQ(head->GetCharacterLinkCount(), 1);
}

// A handler that destroys the character when asked for its object.
class Saboteur : public YRyxPropertyHandler
{
public:
    void DefaultValueChanged(YRyxUserProperty*) override {}
    YRyxObject* GetYRyxObject() override
    {
        // The pointer is cleared before Destroy runs, so a further question during the destruction
        // does not destroy the character twice.
        if (victim) std::exchange(victim, nullptr)->Destroy();
        // A valid node is answered although the character is gone, which tempts the caller to
        // finish the link on a destroyed object.
        return node;
    }
    YRyxTakeNodeContainer* victim = nullptr;
    YRyxObject* node = nullptr;
};

// A listener that destroys the character at the first data notification.
class DataSaboteur : public YPlug
{
public:
    int PlugDataNotify(YPlugCallstack*, yPlugAction, YPlug*, void*, void*, int) override
    {
        // Counted before the destruction, so the call that ends the character is included.
        ++calls;
        if (victim) std::exchange(victim, nullptr)->Destroy();
        return 1;
    }
    YRyxTakeNodeContainer* victim = nullptr;
    int calls = 0;
};

TEST_F(CharacterProperties, CallOutsThatDestroyTheCharacterEndTheWork)
{
    // A link list's source that destroys the character while it is asked for its node.
    YRyxNode* hips = manager.CreateYRyxNode("Hips");
    auto* saboteur = new Saboteur;
    saboteur->node = hips;
    // Fetched while the fixture still owns the character, since List goes through that pointer.
    YPropertyObjectList& hipsLink = List("HipsLink");
    // Releasing hands the destruction to the saboteur; if the fixture kept ownership it would
    // destroy the character a second time.
    saboteur->victim = character.release();
    // The character, and this list with it, is destroyed during the call, so the reference is dead
    // afterwards.
    hipsLink.Add(saboteur);
    // The node was answered after the character had gone, so no link may have been made to it.
    EXPECT_EQ(hips->GetCharacterLinkCount(), 0);
    saboteur->Destroy(0);

    // A listener of the copied values that destroys the character during the copy.
    character.reset(new YRyxCharacter(manager, "Constraint::Second"));
    auto* listener = new DataSaboteur;
    Properties().RegisterNotify(listener);
    listener->victim = character.get();
    // Taken before the release, because Properties() needs the fixture's pointer.
    YRyxCharacterProperties& properties = Properties();
    character.release();
    // The first notification destroys the object whose method is running, so the copy must notice
    // and leave without touching its members again.
    properties.FilterSetToProperties();
    // A full copy has far more than ten values to write, so a small count shows that it stopped
    // early.
    EXPECT_LT(listener->calls, 10);
    listener->Destroy(0);
}

} // namespace
