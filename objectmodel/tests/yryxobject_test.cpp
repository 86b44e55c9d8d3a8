// The SDK object base: names with their kind's prefix, the list of user properties, user properties
// bound and unbound by the property handler, the manager's name prefixing and the quiet progress.
#include "objectmodel/yryxobject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "objectmodel/yprogress.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/tests/objecttestutil.h"
#include "objectmodel/yryxpropertyhandler.h"
#include "objectmodel/yryxuserproperty.h"

namespace ryxsdk_600
{
// The manager belongs to the scene model, which this test program does not link; the object base
// only keeps a reference to it.
class YRyxSdkManager
{
};
} // namespace ryxsdk_600

using namespace ryxsdk_600;

namespace
{

using test::Log;
using UP = YRyxUserProperty;

// Records what the handler is told. Each PropertyNotify call adds one line, the event's number and
// the property's name, such as "8 Tint"; tests compare the whole list, so the order of events is
// checked as well as their number.
class TestHandler : public YRyxPropertyHandler
{
public:
    void DefaultValueChanged(YRyxUserProperty*) override {}
    YRyxObject* GetYRyxObject() override { return object; }
    bool PropertyNotify(yObjectListEvent event, YProperty* property, bool dynamic, const char*) override
    {
        // The animatable flag is read while the event is being delivered, so a property that
        // becomes animatable only afterwards is logged without the suffix.
        log.push_back(std::to_string(int(event)) + " " + property->GetPropertyName() +
                      (property->IsAnimatable() ? " animatable" : ""));
        return true;
    }

    // Set by the TestObject that is given this handler and not owned; stays null in tests that use
    // the handler alone.
    YRyxObject* object = nullptr;
    Log log;
};

// An SDK object of any namespace. Like the scene's animatable objects, it makes the property
// behind a user property when one is attached and destroys it when it is detached.
class TestObject : public YRyxObject
{
public:
    // Without a handler the object only keeps its list: attached user properties get no YProperty
    // made for them and stay as they were.
    TestObject(YRyxSdkManager& manager, const char* name, ENameSpace kind, TestHandler* handlerArg = nullptr)
        : YRyxObject(manager, name), m_kind(kind), m_handler(handlerArg)
    {
        if (m_handler) m_handler->object = this;
    }
    ENameSpace GetNameSpace() const override { return m_kind; }
    YRyxPropertyHandler* GetPropertyHandler() override { return m_handler; }
    // Called by AddProperty once for a user property that really enters the list; adding a listed
    // one again leaves no line in the log.
    void PropertyAdded(YRyxUserProperty* property) override
    {
        log.push_back("added " + std::string(property->GetName()));
        // The result is ignored on purpose of the binding rule: a user property that already
        // stands for a property is refused here and keeps that property, yet still counts as
        // added.
        if (m_handler) m_handler->CreateYProperty(property);
    }
    void PropertyRemoved(YRyxUserProperty* property) override
    {
        log.push_back("removed " + std::string(property->GetName()));
        // Destroys the property itself, not just the link, so other user properties standing for
        // the same property lose it too. One that is not bound makes this return false and nothing
        // happens.
        if (m_handler) m_handler->DestroyYProperty(property);
    }

    Log log;

private:
    ENameSpace m_kind;
    // Not owned; the fixture creates and destroys the handler. May be null.
    TestHandler* m_handler;
};

// Gives each test a freshly constructed handler and a manager. The handler is a plug, so it is
// ended through Destroy, and the handle tells whether there is still one to end.
class SdkObjects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        handler = new TestHandler;
        handler->Construct(nullptr);
        handle = HdlYPlug(handler);
    }
    void TearDown() override
    {
        // Runs after the test body's locals are gone, so objects and user properties are destroyed
        // before the handler they refer to. The handle is asked instead of the raw pointer, so
        // Destroy is called only if it still gives a plug.
        if (YPlug* plug = handle.GetPlug()) plug->Destroy(0);
    }

    YRyxSdkManager manager;
    TestHandler* handler = nullptr;
    HdlYPlug handle;
};

TEST(SdkNames, PrefixName)
{
    struct Case
    {
        const char* prefix;
        const char* name;
        const char* expected;
    };
    // The name is cut after its first "::", whatever stands before it, and the prefix is put in
    // front of the rest: "a::b::c" leaves "b::c". If nothing is left, or the name is null, "Name"
    // takes its place. A single colon is no separator, so "a:b" stays whole.
    const Case cases[] = {
        {"Model::", "Cube", "Model::Cube"},
        {"Model::", "Model::Cube", "Model::Cube"},
        {"Model::", "Foo::Cube", "Model::Cube"},
        {"Model::", "", "Model::Name"},
        {"Model::", "Foo::", "Model::Name"},
        {nullptr, "a::b::c", "b::c"},
        {"", "Cube", "Cube"},
        {"Pose::", nullptr, "Pose::Name"},
        {"Model::", "a:b", "Model::a:b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(YRyxPrefixName(c.prefix, c.name)), c.expected)
            << (c.prefix ? c.prefix : "null") << " " << (c.name ? c.name : "null");
}

TEST_F(SdkObjects, SetNameAddsTheKindsPrefixAndKeepsTheInitialName)
{
    struct Case
    {
        YRyxObject::ENameSpace kind;
        const char* name;
        const char* expected;
    };
    // The object's GetNameSpace picks the prefix. A kind with an empty prefix still loses the one
    // it was given: "Foo::Skin" under value 13 becomes "Skin".
    const Case cases[] = {
        {YRyxObject::eNode, "Cube", "Model::Cube"},
        {YRyxObject::eNode, "Model::Cube", "Model::Cube"},
        {YRyxObject::eNode, "Foo::Cube", "Model::Cube"},
        {YRyxObject::eNode, "", "Model::Name"},
        {YRyxObject::eNoPrefix, "Skin", "Skin"},
        {YRyxObject::eCharacter, "Skin", "Constraint::Skin"},
        {YRyxObject::ENameSpace(13), "Foo::Skin", "Skin"},
    };
    for (const Case& c : cases)
    {
        TestObject object(manager, "Initial", c.kind);
        EXPECT_STREQ(object.GetName(), "Initial") << "kept unchanged until SetName";
        object.SetName(c.name);
        EXPECT_STREQ(object.GetName(), c.expected) << c.name;
        EXPECT_STREQ(object.GetInitialName(), "Initial");
    }
    TestObject object(manager, "A", YRyxObject::eNode);
    object.SetName("B");
    object.SetInitialName("C");
    EXPECT_STREQ(object.GetName(), "C") << "a new initial name resets the current one";
    EXPECT_EQ(&object.GetSdkManager(), &manager);
}

TEST_F(SdkObjects, PrefixesAndNamesWithoutThem)
{
    // Indexed by the numeric value of ENameSpace. Several kinds share a prefix (4 and 5 "Video::",
    // 6 and 8 "Constraint::", 9 and 11 "Pose::") and 0, 10 and 13 have none, so a kind cannot be
    // told from its prefix alone.
    const char* const prefixes[] = {"",
                                    "Model::",
                                    "Texture::",
                                    "Material::",
                                    "Video::",
                                    "Video::",
                                    "Constraint::",
                                    "MarkerSet::",
                                    "Constraint::",
                                    "Pose::",
                                    "",
                                    "Pose::",
                                    "ControlSetPlug::",
                                    ""};
    for (int value = 0; value < 14; value++)
        EXPECT_EQ(std::string(YRyxObject::GetDefaultNameSpacePrefix(YRyxObject::ENameSpace(value))),
                  prefixes[value])
            << value;
    // A value outside the table gives an empty string, not null, so the result can be made into a
    // std::string directly.
    EXPECT_EQ(std::string(YRyxObject::GetDefaultNameSpacePrefix(YRyxObject::ENameSpace(-1))), "");

    struct Case
    {
        YRyxObject::ENameSpace kind;
        const char* name;
        const char* expected;
    };
    // For a node a foreign prefix is cut as well as its own: "Texture::Cube" gives "Cube". Only
    // the first "::" counts, so "a::b::c" keeps "b::c".
    const Case cases[] = {
        {YRyxObject::eNode, "Model::Cube", "Cube"},
        {YRyxObject::eNode, "Texture::Cube", "Cube"},
        {YRyxObject::eNoPrefix, "Skin", "Skin"},
        {YRyxObject::eNode, "a::b::c", "b::c"},
        {YRyxObject::eNode, "Cube", "Cube"},
        {YRyxObject::eNoPrefix, "Deformer::Skin", "Deformer::Skin"}, // the empty prefix always matches
    };
    for (const Case& c : cases)
    {
        // The constructor stores the name as given, without adding the kind's prefix, so these
        // names reach the call unchanged.
        TestObject object(manager, c.name, c.kind);
        EXPECT_EQ(std::string(object.GetNameWithoutNameSpacePrefix()), c.expected) << c.name;
    }
    // The static form knows no kind and cuts after the first "::"; null gives an empty string.
    EXPECT_EQ(std::string(YRyxObject::RemovePrefix("Model::Cube")), "Cube");
    EXPECT_EQ(std::string(YRyxObject::RemovePrefix("Cube")), "Cube");
    EXPECT_EQ(std::string(YRyxObject::RemovePrefix(nullptr)), "");
}

TEST_F(SdkObjects, AssignmentCopiesNamesOnlyWithinOneNamespace)
{
    TestObject node(manager, "Model::Cube", YRyxObject::eNode);
    TestObject otherNode(manager, "Model::Sphere", YRyxObject::eNode);
    TestObject texture(manager, "Texture::Wood", YRyxObject::eTexture);
    // Makes the current and the initial name differ ("Model::Ball" and "Model::Sphere"), so the
    // checks below can tell that each is copied to its own place.
    otherNode.SetName("Ball");
    // Assigning through the base reference runs YRyxObject's operator alone. Assigning the
    // TestObjects directly would also copy m_kind, and the node would take on the other object's
    // namespace.
    YRyxObject& base = node;
    base = texture;
    EXPECT_STREQ(node.GetName(), "Model::Cube");
    base = otherNode;
    EXPECT_STREQ(node.GetName(), "Model::Ball");
    EXPECT_STREQ(node.GetInitialName(), "Model::Sphere");
}

TEST_F(SdkObjects, UserPropertyList)
{
    // No handler is given, so the three user properties stay unbound and the flag counts come from
    // the flags they were constructed with.
    TestObject object(manager, "Model::Cube", YRyxObject::eNode);
    UP a(manager, "A", UP::eReal, "", UP::eAnimatable);
    UP b(manager, "B", UP::eBool, "", UP::eAnimatable | UP::eTemporary);
    UP c(manager, "C", UP::eBool, "", 0);
    // The second &a must neither add an entry nor call PropertyAdded, which is why the log below
    // holds three lines for four calls.
    for (UP* p : {&a, &b, &a, &c})
        object.AddProperty(p);
    object.AddProperty(nullptr);
    EXPECT_EQ(object.log, (Log{"added A", "added B", "added C"}));
    EXPECT_EQ(object.GetPropertyCount(), 3);
    // Counts the entries that have the flag: A and B are animatable, only B is temporary, none is
    // a user one. Without an argument the whole list is counted.
    EXPECT_EQ(object.GetPropertyCount(UP::eAnimatable), 2);
    EXPECT_EQ(object.GetPropertyCount(UP::eTemporary), 1);
    EXPECT_EQ(object.GetPropertyCount(UP::eUser), 0);
    EXPECT_EQ(object.GetProperty(0), &a);
    // With three entries the valid indexes are 0 to 2; the count itself and negative values give
    // null.
    EXPECT_EQ(object.GetProperty(3), nullptr);
    EXPECT_EQ(object.GetProperty(-1), nullptr);
    EXPECT_EQ(object.FindPropertyByName("B"), &b);
    EXPECT_EQ(object.FindPropertyByName("b"), nullptr);
    EXPECT_EQ(object.FindPropertyByName(nullptr), nullptr);
    // The cast selects the lookup by property. None of the listed user properties has a property
    // behind it, yet null must not be taken as a match for them.
    EXPECT_EQ(object.GetProperty(static_cast<YProperty*>(nullptr)), nullptr);

    UP stranger(manager, "S", UP::eBool, "", 0);
    // Neither a user property that was never added nor null changes the list: only the removal of
    // B brings the count from 3 to 2.
    object.RemoveProperty(&stranger);
    object.RemoveProperty(nullptr);
    object.RemoveProperty(&b);
    EXPECT_EQ(object.log.back(), "removed B");
    // Later entries move down to close the gap, C from index 2 to 1, so an index does not stay
    // valid across a removal.
    EXPECT_EQ(object.GetProperty(1), &c);
    EXPECT_EQ(object.GetPropertyCount(), 2);
}

TEST_F(SdkObjects, AttachingAUserPropertyMakesItsProperty)
{
    TestObject node(manager, "Model::Cube", YRyxObject::eNode, handler);
    // This constructor takes the type by name and no flags, hence the check below that the
    // property made is not a user property.
    UP tint(manager, "Tint", "Color", "Tint colour");
    UP plain(manager, "Weight", UP::eReal, "", UP::eUser | UP::eTemporary);
    UP animated(manager, "Spin", UP::eVector, "", UP::eAnimatable);
    node.AddProperty(&tint);
    node.AddProperty(&plain);
    node.AddProperty(&animated);
    // Each attachment raises event 8 and then 11 for the new property. Spin is animatable by the
    // end, but both its lines lack the suffix.
    EXPECT_EQ(handler->log, (Log{"8 Tint", "11 Tint", "8 Weight", "11 Weight", "8 Spin", "11 Spin"}))
        << "the animatable flag comes after the property events";

    YProperty* tintProperty = handler->FindPropertyByName("Tint");
    ASSERT_NE(tintProperty, nullptr);
    // Comparing a user property with a YProperty asks whether it stands for that very property,
    // not whether their descriptions agree.
    EXPECT_TRUE(tint == tintProperty);
    EXPECT_EQ(node.GetProperty(tintProperty), &tint);
    EXPECT_EQ(tint.GetPropertyHandler(), handler);
    EXPECT_EQ(tintProperty->GetPropertyType(), ePropertyColorRGB);
    EXPECT_STREQ(tintProperty->GetPropertyLabel(), "Tint colour");
    EXPECT_FALSE(tintProperty->IsUserProperty());

    YProperty* weight = handler->FindPropertyByName("Weight");
    ASSERT_NE(weight, nullptr);
    EXPECT_EQ(weight->GetPropertyType(), ePropertyDouble);
    EXPECT_STREQ(weight->GetPropertyLabel(), "Weight") << "the name stands in for an empty label";
    EXPECT_TRUE(weight->IsUserProperty());
    EXPECT_TRUE(weight->IsTemporary());
    EXPECT_FALSE(weight->IsAnimatable());
    EXPECT_FALSE(weight->IsAnimated());

    YProperty* spin = handler->FindPropertyByName("Spin");
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->GetPropertyType(), ePropertyVector3D);
    EXPECT_TRUE(spin->IsAnimatable());
    // The one animatable flag shows in both: the property made for it can be animated and is
    // already reported as animated, while Weight, without the flag, is neither.
    EXPECT_TRUE(spin->IsAnimated());

    // Once bound, the description comes from the property.
    spin->SetPropertyLabel("Turn");
    // The user property was constructed with an empty label, so "Turn" can only have been read
    // from the bound property.
    EXPECT_EQ(std::string(animated.GetLabel(false)), "Turn");
    EXPECT_TRUE(animated.GetFlag(UP::eAnimatable));
    EXPECT_FALSE(animated.GetFlag(UP::eUser));

    // A second binding is refused; detaching destroys the property and unbinds.
    EXPECT_FALSE(handler->CreateYProperty(&tint));
    // The refused call must not leave a stray property behind: there are still the three made by
    // the attachments.
    EXPECT_EQ(handler->GetPropertyCount(), 3);
    // Taken before the removal, since tintProperty points to a destroyed object afterwards. The
    // handle can still be asked; the pointer is only compared.
    HdlYPlug hTint(tintProperty);
    node.RemoveProperty(&tint);
    EXPECT_FALSE(hTint.IsValid());
    EXPECT_FALSE(tint == tintProperty);
    EXPECT_EQ(handler->GetPropertyCount(), 2);
    EXPECT_FALSE(handler->DestroyYProperty(&tint)) << "no longer bound";
    EXPECT_FALSE(handler->DestroyYProperty(nullptr));
    EXPECT_FALSE(handler->CreateYProperty(nullptr));
    EXPECT_EQ(std::string(tint.GetName()), "Tint") << "the pending record still describes it";
}

// Random attachments (several user properties may stand for one property), detachments, rebinds
// and properties destroyed behind the user properties' backs: the user property found for a
// property is always the one a walk over the list finds first.
TEST_F(SdkObjects, UserPropertyFoundForAPropertyIsTheFirstInTheList)
{
    TestObject node(manager, "Model::Cube", YRyxObject::eNode, handler);
    // The seed is fixed, so a failing step number leads to the same sequence when run again with
    // the same standard library.
    std::mt19937 rng(23);
    // Count must not be zero, or count - 1 would wrap around; callers make sure that there is
    // something to pick from.
    auto pick = [&rng](std::size_t count)
    { return std::uniform_int_distribution<std::size_t>(0, count - 1)(rng); };
    // Properties made so far, with their address kept for searches after their destruction.
    std::vector<std::pair<YProperty*, HdlYPlug>> properties;
    // Outlive the object, which keeps them listed.
    std::vector<std::unique_ptr<UP>> users;
    // The reference answer, a plain search in list order. A destroyed property's address matches
    // no entry unless a newer property has been given the same address, and then both lookups must
    // find that one.
    auto walk = [&node](YProperty* property) -> UP*
    {
        for (int i = 0; i < node.GetPropertyCount(); i++)
            if (*node.GetProperty(i) == property) return node.GetProperty(i);
        return nullptr;
    };
    auto keep = [&properties](YProperty* property)
    {
        // Null is skipped, so properties holds only addresses that once belonged to a property.
        if (property) properties.emplace_back(property, HdlYPlug(property));
    };
    auto attached = [&]() -> UP*
    {
        return node.GetPropertyCount() ? node.GetProperty(int(pick(std::size_t(node.GetPropertyCount()))))
                                       : nullptr;
    };
    // Made before the loop because each step picks from properties, which must not be empty.
    keep(handler->CreatePropertyFromType("P", ePropertyDouble, nullptr, false, false, nullptr));
    for (int step = 0; step < 1500; step++)
    {
        // Copies, not references: keep can make the vector grow and move its elements.
        const auto [someProperty, someHandle] = properties[pick(properties.size())];
        switch (pick(7))
        {
        case 0:
            // This property has no user property yet, so looking it up gives null until a later
            // step wraps it.
            keep(handler->CreatePropertyFromType("P", ePropertyDouble, nullptr, false, false, nullptr));
            break;
        case 1: // around a live property, which other user properties may stand for too
            // Only a live property may be wrapped. The addresses of destroyed ones are kept just
            // to be searched for.
            if (!someHandle.IsValid()) break;
            users.push_back(std::make_unique<UP>(manager, someProperty));
            // The handler refuses to bind it again, so it keeps someProperty and no further
            // property is made.
            node.AddProperty(users.back().get());
            break;
        case 2: // unbound: attaching binds it to a new property
            users.push_back(std::make_unique<UP>(manager, "U", UP::eReal, "", 0));
            node.AddProperty(users.back().get());
            // Read after AddProperty, because the binding is made during that call.
            keep(users.back()->GetBoundProperty());
            break;
        case 3: // detaching destroys the bound property
            // If several entries stand for the same property, the others stay in the list but no
            // longer match it.
            if (UP* user = attached()) node.RemoveProperty(user);
            break;
        case 4: // behind the user properties' backs
            // The entries remain in the list unbound, so a lookup that remembered them by address
            // has to notice that they no longer match.
            if (someHandle.IsValid()) handler->PropertyDestroy(someProperty);
            break;
        case 5: // unbound or bound again while attached
            if (UP* user = attached())
            {
                // Binding and unbinding here changes which property an entry stands for without
                // changing the list, so a lookup cannot rely on list changes alone.
                if (user->GetBoundProperty())
                    handler->DestroyYProperty(user);
                else if (handler->CreateYProperty(user))
                    keep(user->GetBoundProperty());
            }
            break;
        case 6: // attached again, or after its detachment
            // May pick one that is still listed, which changes nothing, or a detached one, which
            // goes to the end; if unbound, it gets a new property there.
            if (!users.empty()) node.AddProperty(users[pick(users.size())].get());
            break;
        }
        // Eight random addresses a step, live and dead alike, so a wrong answer shows up close to
        // the step that caused it.
        for (int check = 0; check < 8; check++)
        {
            YProperty* property = properties[pick(properties.size())].first;
            ASSERT_EQ(node.GetProperty(property), walk(property)) << "step " << step;
        }
    }
    // Makes sure that the run built up a list of some length; on a nearly empty one the
    // comparisons above would prove little.
    EXPECT_GT(node.GetPropertyCount(), 50);
}

// Attaching a user property already attached changes nothing, in a short list (searched) and in a
// long one (indexed) alike; one attached again after its detachment goes to the end.
TEST_F(SdkObjects, AttachingTwiceKeepsOneEntryAtAnyLength)
{
    // Without a handler the attachments neither make nor destroy properties; the bindings come
    // from the UP constructor and last through removal.
    TestObject object(manager, "Cube", YRyxObject::eNode);
    std::vector<YProperty*> properties;
    std::vector<std::unique_ptr<UP>> users;
    for (int i = 0; i < 100; i++)
    {
        properties.push_back(handler->CreatePropertyFromType("P", ePropertyDouble, nullptr, false, false, nullptr));
        users.push_back(std::make_unique<UP>(manager, properties.back()));
        object.AddProperty(users.back().get());
        // The first and a middle entry are added again at each length; with i = 9 that is entries
        // 0 and 4. The two counts below then show that only the new one was taken.
        object.AddProperty(users.front().get());
        object.AddProperty(users[std::size_t(i / 2)].get());
        ASSERT_EQ(object.GetPropertyCount(), i + 1);
        ASSERT_EQ(object.GetPropertyChangeCount(), uint32_t(i + 1));
        ASSERT_EQ(object.GetProperty(i), users.back().get());
        ASSERT_EQ(object.GetProperty(properties.back()), users.back().get());
    }
    object.RemoveProperty(users[10].get());
    object.RemoveProperty(users[10].get());
    EXPECT_EQ(object.GetPropertyCount(), 99);
    // The property itself still lives and users[10] still stands for it, but only listed user
    // properties are found.
    EXPECT_EQ(object.GetProperty(properties[10]), nullptr);
    object.AddProperty(users[10].get());
    EXPECT_EQ(object.GetProperty(99), users[10].get());
    EXPECT_EQ(object.GetProperty(properties[10]), users[10].get());
    // Counts real changes to the list: 100 additions, one removal (the repeated one does nothing)
    // and one addition again make 102.
    EXPECT_EQ(object.GetPropertyChangeCount(), 102u);
}

TEST_F(SdkObjects, CreateYPropertyByUserType)
{
    struct Case
    {
        UP::EUserPropertyType type;
        bool made;
        yPropertyType propertyType;
    };
    // The type of the property made for each user type. The unidentified type and a value past the
    // last one are refused, and then no property may be left in the handler.
    const Case cases[] = {
        {UP::eUnidentified, false, ePropertyUnknown},
        {UP::eBool, true, ePropertyBool},
        {UP::eReal, true, ePropertyDouble},
        {UP::eColor, true, ePropertyColorRGB},
        {UP::eInteger, true, ePropertyInt},
        {UP::eVector, true, ePropertyVector3D},
        {UP::EUserPropertyType(6), false, ePropertyUnknown},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.type));
        // New properties go to the end, so the count before the call is also the index of the one
        // it makes.
        const int before = handler->GetPropertyCount();
        UP user(manager, "P", c.type, "", 0);
        EXPECT_EQ(handler->CreateYProperty(&user), c.made);
        EXPECT_EQ(handler->GetPropertyCount(), before + (c.made ? 1 : 0));
        // When nothing was made there is no property at that index to look at, and none to
        // destroy.
        if (!c.made) continue;
        EXPECT_EQ(handler->GetProperty(before)->GetPropertyType(), c.propertyType);
        EXPECT_EQ(user.GetPropertyType(), c.type) << "read back from the bound property";
        handler->DestroyYProperty(&user);
    }
}

TEST_F(SdkObjects, UserPropertyDescription)
{
    EXPECT_EQ(UP::GetPropertyTypeName(UP::eUnidentified), std::string("Unidentified"));
    EXPECT_EQ(UP::GetPropertyTypeName(UP::eVector), std::string("Vector"));
    // Values outside the enumeration give null, so a caller must check before making a string of
    // the result.
    EXPECT_EQ(UP::GetPropertyTypeName(UP::EUserPropertyType(6)), nullptr);
    EXPECT_EQ(UP::GetPropertyTypeName(UP::EUserPropertyType(-1)), nullptr);

    // From type names: exact case, unknown or null names are "Unidentified".
    struct Case
    {
        const char* typeName;
        UP::EUserPropertyType expected;
    };
    for (const Case& c :
         {Case{"Bool", UP::eBool}, Case{"Integer", UP::eInteger}, Case{"integer", UP::eUnidentified},
          Case{nullptr, UP::eUnidentified}, Case{"Matrix", UP::eUnidentified}})
        EXPECT_EQ(UP(manager, "X", c.typeName, "").GetPropertyType(), c.expected)
            << (c.typeName ? c.typeName : "null");

    UP unbound(manager, "Name", "Real", "");
    // The argument decides whether the name may stand in for an empty label: false gives the label
    // as it is, true falls back to "Name".
    EXPECT_EQ(std::string(unbound.GetLabel(false)), "");
    EXPECT_EQ(std::string(unbound.GetLabel(true)), "Name");
    EXPECT_FALSE(unbound.GetFlag(UP::eAnimatable));
    UP flagged(manager, "F", UP::eReal, "Label", UP::eAnimatable | UP::eUser);
    EXPECT_TRUE(flagged.GetFlag(UP::eUser));
    EXPECT_FALSE(flagged.GetFlag(UP::eTemporary));
    EXPECT_TRUE(flagged.GetFlag(UP::EFlags(3))) << "shares a bit with the pending flags";
    EXPECT_EQ(std::string(flagged.GetLabel(true)), "Label");

    // Around an existing property: no pending record; the bound type maps to the user type.
    struct Bound
    {
        yPropertyType type;
        UP::EUserPropertyType expected;
    };
    // The mapping is not reversible: RGB and RGBA colours both read as eColor, though creating
    // from eColor makes an RGB one. Types without a user type, such as strings, read as
    // eUnidentified.
    const Bound bound[] = {
        {ePropertyInt, UP::eInteger},         {ePropertyBool, UP::eBool},
        {ePropertyDouble, UP::eReal},         {ePropertyVector3D, UP::eVector},
        {ePropertyColorRGB, UP::eColor},      {ePropertyColorRGBA, UP::eColor},
        {ePropertyString, UP::eUnidentified}, {ePropertyEnum, UP::eUnidentified},
    };
    for (const Bound& b : bound)
    {
        YProperty* property = handler->CreatePropertyFromType("B", b.type, nullptr, true, false, nullptr);
        ASSERT_NE(property, nullptr);
        // Takes its whole description from the property and keeps none of its own, unlike a user
        // property constructed from a name and type.
        UP around(manager, property);
        EXPECT_TRUE(around == property);
        EXPECT_FALSE(around == nullptr);
        EXPECT_EQ(around.GetPropertyType(), b.expected) << int(b.type);
        EXPECT_TRUE(around.GetFlag(UP::eAnimatable));
        // Once bound, the flag is answered from the property: the value 3 gives false here
        // although the property is animatable, whereas the pending flags above matched it by a
        // shared bit.
        EXPECT_FALSE(around.GetFlag(UP::EFlags(3)));
        EXPECT_EQ(std::string(around.GetName()), property->GetPropertyName());
        EXPECT_EQ(std::string(around.GetLabel(false)), "");
        // From here on the pointer is only compared, never followed.
        handler->PropertyDestroy(property);
        // A property destroyed behind its back leaves the user property unbound, with nothing to tell.
        EXPECT_FALSE(around == property);
        EXPECT_EQ(std::string(around.GetName()), "");
        EXPECT_EQ(around.GetPropertyType(), UP::eUnidentified);
        EXPECT_FALSE(around.GetFlag(UP::eAnimatable));
    }
}

TEST_F(SdkObjects, HandlerClassAndAnimatableCreation)
{
    // Is accepts the class and its bases but not an unrelated class such as YProperty. TestHandler
    // registers no class of its own, so it answers as YRyxPropertyHandler.
    EXPECT_TRUE(handler->Is(YRyxPropertyHandler::ClassId));
    EXPECT_TRUE(handler->Is(YObject::ClassId));
    EXPECT_TRUE(handler->Is(YPlug::ClassId));
    EXPECT_FALSE(handler->Is(YProperty::ClassId));
    EXPECT_STREQ(handler->GetClassIdName(), "YRyxPropertyHandler");
    EXPECT_EQ(handler->GetClassGroupId(), YObject().GetClassGroupId());

    YProperty* p = handler->CreatePropertyFromType("A", ePropertyDouble, nullptr, true, false, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsAnimatable());
    // The property is animatable by now, but neither event saw it so: the flag is set after both
    // have been sent.
    EXPECT_EQ(handler->log, (Log{"8 A", "11 A"}));
    // A type that the handler does not make gives null, so callers must check the result before
    // using it.
    EXPECT_EQ(handler->CreatePropertyFromType("F", ePropertyFloat, nullptr, true, false, nullptr), nullptr);
}

TEST(Progress, TheQuietGlobalProgress)
{
    IProgress* progress = YGetGlobalProgress();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(YGetGlobalProgress(), progress);
    // Asking for its own interface gives the same object back, while an id it does not know gives
    // null.
    EXPECT_EQ(progress->IQuery(IID_IProgress, 0), progress);
    EXPECT_NE(progress->IQuery(IID_IRegister, 0), nullptr);
    EXPECT_EQ(progress->IQuery(5, 0), nullptr);

    EXPECT_FALSE(progress->SetProgressInfo("Initialization... (x)", "Please wait!", 0));
    progress->SetStatus("Reading");
    EXPECT_STREQ(progress->GetProgressTitle(), "Reading");
    // The text passed to SetProgressInfo is not kept as the value, and the title comes from
    // SetStatus. SetProgressTitle below returns false and leaves that title alone.
    EXPECT_STREQ(progress->GetProgressValue(), "");
    EXPECT_FALSE(progress->SetProgressTitle("Other"));
    EXPECT_STREQ(progress->GetProgressTitle(), "Reading");
    progress->ClearStatus();
    EXPECT_STREQ(progress->GetProgressTitle(), "");
    EXPECT_STREQ(progress->GetPixmapFilename(), "");

    // The progress is shared by the whole process, so the cancel state is cleared before it is
    // checked.
    progress->ProgressClear();
    EXPECT_FALSE(progress->GetCanCancelCommand());
    // The order of these three calls matters: asking whether to cancel is what makes cancelling
    // possible, so GetCanCancelCommand gives false before this call and true after it.
    EXPECT_FALSE(progress->GetCancelCommand());
    EXPECT_TRUE(progress->GetCanCancelCommand());
    progress->SetCancelCommand();
    EXPECT_TRUE(progress->GetCancelCommand());
    // Clearing also drops a cancel request, so one made during an earlier operation does not stop
    // the next.
    progress->ProgressClear();
    EXPECT_FALSE(progress->GetCancelCommand());
    EXPECT_EQ(progress->GetProgressPercent(), 0);

    // Destroyed, it is made anew on the next call.
    progress->Destroy(0);
    // Not compared with the old pointer, because the new object may be given the same address.
    IProgress* again = YGetGlobalProgress();
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->GetProgressTitle(), "");
    // A progress made this way is the caller's to destroy, and neither making nor destroying it
    // replaces the global one.
    IProgress* separate = YProgressCreate();
    EXPECT_NE(separate, again);
    separate->Destroy(0);
    EXPECT_EQ(YGetGlobalProgress(), again);
}

} // namespace
