// User properties: the description kept while unbound, default values written through the bound
// property with the handler told, limits and flags on both sides, and call-outs that destroy.
#include "scene/tests/scenetest.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "objectmodel/yryxuserproperty.h"

using namespace scenetest;

namespace
{

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Each test gets its own handler, and the user properties are made through the manager. The
// handler is a raw pointer that a test may use freely, while the handle beside it records whether
// the plug still exists. The pointer is declared first because SetUp builds the handle from it.
class UserProperties : public SceneTest
{
protected:
    void SetUp() override { handle = HdlYPlug(handler); }
    void TearDown() override
    {
        // The raw pointer cannot tell whether the handler is still there. The handle reads null
        // once its plug is destroyed, so a handler already gone is not destroyed a second time.
        if (YPlug* plug = handle.GetPlug()) plug->Destroy(0);
    }

    // Creates the property on the handler without a user property for it, for callers that wrap it
    // themselves or just need another plug to exist.
    YProperty* Make(const char* name, yPropertyType type, YDataType* dataType = nullptr)
    {
        return handler->CreatePropertyFromType(name, type, dataType, false, false, nullptr);
    }
    // A user property bound to a new property of the handler, with the handler set.
    YRyxUserProperty* Bound(const char* name, yPropertyType type)
    {
        YRyxUserProperty* user = manager.CreateYRyxUserProperty(Make(name, type));
        // This handler's defaultValueChanges is the count the tests compare, so a user property
        // without it would write values with nobody counting.
        user->SetPropertyHandler(handler);
        return user;
    }

    TestHandler* handler = new TestHandler;
    HdlYPlug handle;
};

TEST_F(UserProperties, UnboundTheyKeepTheirDescription)
{
    struct Case
    {
        const char* typeName;
        YRyxUserProperty::EUserPropertyType type;
    };
    // Type names match exactly and with their letter case: "Bool" gives eBool but "bool" gives
    // eUnidentified. A null or unknown name is accepted too and also ends as eUnidentified.
    const Case cases[] = {
        {"Bool", YRyxUserProperty::eBool},          {"bool", YRyxUserProperty::eUnidentified},
        {"Real", YRyxUserProperty::eReal},          {"Color", YRyxUserProperty::eColor},
        {"Integer", YRyxUserProperty::eInteger},    {"Vector", YRyxUserProperty::eVector},
        {nullptr, YRyxUserProperty::eUnidentified}, {"Matrix", YRyxUserProperty::eUnidentified},
    };
    for (const Case& c : cases)
        EXPECT_EQ(manager.CreateYRyxUserProperty("P", c.typeName, "")->GetPropertyType(), c.type)
            << (c.typeName ? c.typeName : "null");
    EXPECT_EQ(YRyxUserProperty::GetPropertyTypeName(YRyxUserProperty::eVector), std::string("Vector"));
    // A value without a type name gives a null pointer, not an empty string, so a caller must
    // check it before building a std::string from it.
    EXPECT_EQ(YRyxUserProperty::GetPropertyTypeName(YRyxUserProperty::EUserPropertyType(6)), nullptr);

    // The name is kept exactly as given, with its outer spaces, colon and quotes. The empty label
    // stays empty when asked for with false, while true falls back on the name.
    YRyxUserProperty* user = manager.CreateYRyxUserProperty(" Gain: \"x\" ", "Real", "");
    EXPECT_EQ(std::string(user->GetName()), " Gain: \"x\" ");
    EXPECT_EQ(std::string(user->GetLabel(false)), "");
    EXPECT_EQ(std::string(user->GetLabel(true)), " Gain: \"x\" ");
    user->SetLabel("Gain");
    EXPECT_EQ(std::string(user->GetLabel(false)), "Gain");

    // Until limits are set the range is open on both sides, so code that computes with a limit
    // must expect infinities.
    EXPECT_EQ(user->GetMinLimit(), -kInfinity);
    EXPECT_EQ(user->GetMaxLimit(), kInfinity);
    user->SetLimits(0.0, 10.0);
    EXPECT_EQ(user->GetMinLimit(), 0.0);
    EXPECT_EQ(user->GetMaxLimit(), 10.0);
    user->SetMinLimit(-1.0);
    user->SetMaxLimit(2.0);
    EXPECT_EQ(user->GetMinLimit(), -1.0);
    EXPECT_EQ(user->GetMaxLimit(), 2.0);

    // The first argument is a mask, so one call can set several flags. Clearing eAnimatable
    // afterwards must leave eTemporary, set by the same call, as it was.
    user->ModifyFlag(YRyxUserProperty::eAnimatable | YRyxUserProperty::eTemporary, true);
    EXPECT_TRUE(user->GetFlag(YRyxUserProperty::eAnimatable));
    EXPECT_FALSE(user->GetFlag(YRyxUserProperty::eUser));
    user->ModifyFlag(YRyxUserProperty::eAnimatable, false);
    EXPECT_FALSE(user->GetFlag(YRyxUserProperty::eAnimatable));
    EXPECT_TRUE(user->GetFlag(YRyxUserProperty::eTemporary));

    // Values do nothing while unbound, and tell nobody.
    user->SetPropertyHandler(handler);
    // The handler is set first so that a count of 0 means the write was dropped, not that there
    // was nobody to tell.
    user->SetDefaultValue(4.0);
    // 7.0 is a marker: an unbound getter leaves the caller's variable alone instead of writing a
    // zero to it.
    double value = 7.0;
    user->GetDefaultValue(value);
    EXPECT_EQ(value, 7.0);
    EXPECT_EQ(handler->defaultValueChanges, 0);
}

TEST_F(UserProperties, DefaultValuesGoThroughTheBoundProperty)
{
    // One write and one read on a fresh property. The text in what is also the property's name and
    // the failure message; notifications is how often the handler must hear of that single write.
    struct Case
    {
        const char* what;
        yPropertyType type;
        std::function<void(YRyxUserProperty*)> set;
        std::function<double(YRyxUserProperty*)> get;
        double expected;
        int notifications;
    };
    const auto getDouble = [](YRyxUserProperty* u)
    {
        // Starting from -1.0 separates a getter that wrote 0.0 from one that wrote nothing. The
        // "text" case relies on it: reading a string property as a double must give 0.0, not -1.0.
        double v = -1.0;
        u->GetDefaultValue(v);
        return v;
    };
    const auto getInt = [](YRyxUserProperty* u)
    {
        int v = -1;
        u->GetDefaultValue(v);
        return double(v);
    };
    const auto getBool = [](YRyxUserProperty* u)
    {
        bool v = false;
        u->GetDefaultValue(v);
        return v ? 1.0 : 0.0;
    };
    // Makes a getter for one axis of the three-value read. The index is captured by value because
    // the returned lambda outlives this call.
    const auto component = [](int i)
    {
        return [i](YRyxUserProperty* u)
        {
            double v[3] = {-1.0, -1.0, -1.0};
            u->GetDefaultValue(v[0], v[1], v[2]);
            return v[i];
        };
    };
    // Alpha is read from the property itself, since the colour getter does not hand it over, as
    // the "Colour" check after the loop shows.
    const auto alpha = [](YRyxUserProperty* u) { return VectorMember(u->GetBoundProperty(), 3); };
    // A refused write keeps the 0.0 default and tells nobody: the int 3 picks another overload
    // than 3.0 would and is not taken by a double property. An accepted write may still be
    // changed: -2.9 is cut towards zero to -2, and the colour 1.5, 0.5, -1.0 is clamped to 1, 0.5,
    // 0. Each accepted write counts one notification, however many components it has.
    const Case cases[] = {
        {"double", ePropertyDouble, [](YRyxUserProperty* u) { u->SetDefaultValue(2.5); }, getDouble, 2.5, 1},
        {"int into double", ePropertyDouble, [](YRyxUserProperty* u) { u->SetDefaultValue(3); }, getDouble,
         0.0, 0},
        {"int", ePropertyInt, [](YRyxUserProperty* u) { u->SetDefaultValue(7); }, getInt, 7.0, 1},
        {"double into int", ePropertyInt, [](YRyxUserProperty* u) { u->SetDefaultValue(-2.9); }, getInt, -2.0,
         1},
        {"bool", ePropertyBool, [](YRyxUserProperty* u) { u->SetDefaultValue(true); }, getBool, 1.0, 1},
        {"vector", ePropertyVector3D, [](YRyxUserProperty* u) { u->SetDefaultValue(1.0, 2.0, 3.0); },
         component(1), 2.0, 1},
        {"colour on vector", ePropertyVector3D,
         [](YRyxUserProperty* u) { u->SetDefaultValue(YRyxColor(0.5, 0.5, 0.5)); }, component(0), 0.0, 0},
        {"clamped colour", ePropertyColorRGB, [](YRyxUserProperty* u) { u->SetDefaultValue(1.5, 0.5, -1.0); },
         component(0), 1.0, 1},
        {"clamped colour low", ePropertyColorRGB,
         [](YRyxUserProperty* u) { u->SetDefaultValue(1.5, 0.5, -1.0); }, component(2), 0.0, 1},
        {"RGBA alpha is 1", ePropertyColorRGBA,
         [](YRyxUserProperty* u) { u->SetDefaultValue(YRyxColor(0.1, 0.2, 0.3, 0.5)); }, alpha, 1.0, 1},
        {"text", ePropertyString, [](YRyxUserProperty* u) { u->SetDefaultValue(2.0); }, getDouble, 0.0, 0},
    };
    for (const Case& c : cases)
    {
        YRyxUserProperty* user = Bound(c.what, c.type);
        // All cases share one handler, so the count starts again here and covers just the write
        // that follows.
        handler->defaultValueChanges = 0;
        c.set(user);
        EXPECT_DOUBLE_EQ(c.get(user), c.expected) << c.what;
        EXPECT_EQ(handler->defaultValueChanges, c.notifications) << c.what;
    }

    YRyxUserProperty* colour = Bound("Colour", ePropertyColorRGBA);
    colour->SetDefaultValue(YRyxColor(0.1, 0.2, 0.3, 0.5));
    // The 0.25 is a marker for alpha. The read replaces red, green and blue but keeps the caller's
    // 0.25, although the property itself stores 1 there.
    YRyxColor read(0.0, 0.0, 0.0, 0.25);
    colour->GetDefaultValue(read);
    EXPECT_EQ(read, YRyxColor(0.1, 0.2, 0.3, 0.25));
    YRyxUserProperty* number = Bound("Number", ePropertyDouble);
    // A double property has no colour to give, so the variable keeps all four values from the read
    // before.
    number->GetDefaultValue(read);
    EXPECT_EQ(read, YRyxColor(0.1, 0.2, 0.3, 0.25));
}

TEST_F(UserProperties, BoundDescriptionsAreThePropertys)
{
    YRyxUserProperty* user = manager.CreateYRyxUserProperty("Gain", "Real", "Label");
    user->SetLimits(0.0, 10.0);
    user->ModifyFlag(YRyxUserProperty::eUser, true);
    // Creates the property from the description and binds it in one step. It also sets the
    // handler, as no call to SetPropertyHandler comes before the check on it.
    ASSERT_TRUE(handler->CreateYProperty(user));
    YProperty* property = user->GetBoundProperty();
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(user->GetPropertyHandler(), handler);
    // The record's limits were not passed on at binding.
    EXPECT_EQ(user->GetMinLimit(), 0.0);
    // Only the maximum shows the difference: the minimum is 0 on both sides, but the record holds
    // 10 where the new property answers 100.
    EXPECT_EQ(user->GetMaxLimit(), 100.0);
    // From here on the setters reach the bound property, which is why the property is asked
    // directly.
    user->SetLimits(-5.0, 5.0);
    EXPECT_EQ(property->GetPropertyMin(), -5.0);
    EXPECT_EQ(property->GetPropertyMax(), 5.0);
    user->SetMaxLimit(6.0);
    EXPECT_EQ(property->GetPropertyMax(), 6.0);

    user->SetLabel("New label");
    EXPECT_STREQ(property->GetPropertyLabel(), "New label");
    user->SetLabel("");
    // With the property's label empty, the fallback is the name "Gain". The record's own "Label"
    // is not consulted while bound.
    EXPECT_EQ(std::string(user->GetLabel(true)), "Gain");

    user->ModifyFlag(YRyxUserProperty::eUser | YRyxUserProperty::eTemporary, true);
    EXPECT_TRUE(property->GetFlag(YPropertyInfo::eUser));
    EXPECT_TRUE(property->GetFlag(YPropertyInfo::eTemporary));
    EXPECT_FALSE(user->GetFlag(YRyxUserProperty::EFlags(6)));
    EXPECT_TRUE(user->GetFlag(YRyxUserProperty::eUser));
    user->ModifyFlag(YRyxUserProperty::eTemporary, false);
    EXPECT_FALSE(property->GetFlag(YPropertyInfo::eTemporary));

    // An enum property has no matching user property type, so code that switches on the type must
    // handle eUnidentified for bound ones too.
    EXPECT_EQ(manager.CreateYRyxUserProperty(Make("Mode", ePropertyEnum))->GetPropertyType(),
              YRyxUserProperty::eUnidentified);

    // Unbound again, it falls back on its record.
    ASSERT_TRUE(handler->DestroyYProperty(user));
    EXPECT_EQ(user->GetBoundProperty(), nullptr);
    // Limits set while bound are written to the record as well, so its maximum is now 6 and no
    // longer 10. Labels are not: "New label" and the empty one went to the property alone, and the
    // record still has "Label".
    EXPECT_EQ(user->GetMaxLimit(), 6.0);
    EXPECT_EQ(std::string(user->GetLabel(false)), "Label");
}

TEST_F(UserProperties, AHandlerDestroyedElsewhereIsForgotten)
{
    YRyxUserProperty* user = Bound("Gain", ePropertyDouble);
    auto* other = new TestHandler;
    // The property belongs to the fixture's handler and only the handler to be told is swapped, so
    // destroying the other one leaves the property in place.
    user->SetPropertyHandler(other);
    other->Destroy(0);
    EXPECT_EQ(user->GetPropertyHandler(), nullptr);
    // With the handler gone the write must still reach the property; it merely has nobody to tell.
    user->SetDefaultValue(1.0);
    EXPECT_EQ(user->GetBoundProperty()->AsDouble(), 1.0);
}

// A node has one user property for each of its built-in properties: 32 bytes each on a 64-bit
// target (two handles kept as slot and serial, the manager or pending record; holds are kept
// aside). The handles kept apart still read null once their plug is destroyed, also after its slot
// was reused.
TEST_F(UserProperties, ThirtyTwoBytesEachAndDestroyedPlugsReadAsNull)
{
    // The size depends on the pointer width, so it is checked for 64-bit targets only.
    if (sizeof(void*) == 8)
    {
        EXPECT_EQ(sizeof(YRyxUserProperty), 32u);
    }
    YRyxUserProperty* user = Bound("Gain", ePropertyDouble);
    YProperty* gain = user->GetBoundProperty();
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(user->GetPropertyHandler(), handler);
    EXPECT_TRUE(*user == gain);
    handler->PropertyDestroy(gain);
    EXPECT_EQ(user->GetBoundProperty(), nullptr);
    // The pointer now dangles and serves only as an address to compare. Although it is the address
    // once bound, the answer must be false.
    EXPECT_FALSE(*user == gain);
    // New plugs may take the freed slots: the serials tell them apart.
    for (int i = 0; i < 8; ++i)
        Make(("Later " + std::to_string(i)).c_str(), ePropertyDouble);
    EXPECT_EQ(user->GetBoundProperty(), nullptr);
    user->SetPropertyHandler(nullptr);
    EXPECT_EQ(user->GetPropertyHandler(), nullptr);
}

// Every field of a user property made unbound, through binding and unbinding: the manager, the
// description the record keeps, and the bound property's while bound.
TEST_F(UserProperties, ARecordSurvivesBindingAndUnbinding)
{
    YRyxUserProperty* user = manager.CreateYRyxUserProperty("Gain", "Real", "Gain label");
    user->SetLimits(-2.0, 5.0);
    user->ModifyFlag(YRyxUserProperty::eAnimatable | YRyxUserProperty::eUser, true);
    // The same checks run unbound, bound and unbound again; the text in when tells which state
    // failed.
    auto expectRecord = [&](const char* when)
    {
        EXPECT_EQ(&user->GetSdkManager(), &manager) << when;
        EXPECT_EQ(std::string(user->GetName()), "Gain") << when;
        EXPECT_EQ(std::string(user->GetLabel(false)), "Gain label") << when;
        EXPECT_EQ(user->GetPropertyType(), YRyxUserProperty::eReal) << when;
        EXPECT_EQ(user->GetMinLimit(), -2.0) << when;
        EXPECT_EQ(user->GetMaxLimit(), 5.0) << when;
        EXPECT_TRUE(user->GetFlag(YRyxUserProperty::eAnimatable)) << when;
        EXPECT_TRUE(user->GetFlag(YRyxUserProperty::eUser)) << when;
        EXPECT_FALSE(user->GetFlag(YRyxUserProperty::eTemporary)) << when;
    };
    expectRecord("unbound");
    ASSERT_TRUE(handler->CreateYProperty(user));
    YProperty* bound = user->GetBoundProperty();
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(user->GetPropertyHandler(), handler);
    // Binding does not pass the limits on, so without this call the bound check would read the
    // property's own. The label and flags need no such repeat.
    user->SetLimits(-2.0, 5.0);
    expectRecord("bound");
    user->SetLabel("Bound label");
    user->SetDefaultValue(1.5);
    EXPECT_EQ(std::string(bound->GetPropertyLabel()), "Bound label");
    // One write of a value gives one notification; binding and the changes of limits and label
    // before it add none.
    EXPECT_EQ(handler->defaultValueChanges, 1);
    ASSERT_TRUE(handler->DestroyYProperty(user));
    EXPECT_EQ(user->GetBoundProperty(), nullptr);
    user->SetLabel("Gain label");
    expectRecord("unbound again");

    // Made bound, it has no record: the manager is still its own, the rest the property's.
    YRyxUserProperty* made = Bound("Tint", ePropertyColorRGB);
    EXPECT_EQ(&made->GetSdkManager(), &manager);
    EXPECT_EQ(std::string(made->GetName()), "Tint");
    // With no record to fall back on, destroying the property leaves an empty name, no type, open
    // limits and no flags. The manager must still be known.
    handler->PropertyDestroy(made->GetBoundProperty());
    EXPECT_EQ(std::string(made->GetName()), "");
    EXPECT_EQ(made->GetPropertyType(), YRyxUserProperty::eUnidentified);
    EXPECT_EQ(made->GetMinLimit(), -kInfinity);
    EXPECT_FALSE(made->GetFlag(YRyxUserProperty::eUser));
    EXPECT_EQ(&made->GetSdkManager(), &manager);
}

TEST_F(UserProperties, AListenerMayDestroyTheUserPropertyItWritesFor)
{
    YRyxUserProperty* user = Bound("Gain", ePropertyDouble);
    // Runs in the middle of SetDefaultValue, which still uses the user property. The destroy call
    // succeeds at once, but the object has to last until the write is over.
    handler->onDataChanged = [&](YProperty*) { EXPECT_TRUE(manager.DestroyYRyxUserProperty(user)); };
    user->SetDefaultValue(3.0);
    // Gone at the end of the write, before telling the handler.
    EXPECT_EQ(handler->defaultValueChanges, 0);
    EXPECT_FALSE(manager.DestroyYRyxUserProperty(user));
    // The user property is gone, so the value is read through the handler. The property outlives
    // it and keeps what was written.
    EXPECT_EQ(handler->FindPropertyByName("Gain")->AsDouble(), 3.0);
}

// Holds of several user properties nest and end in any order; one destroyed while held stays
// readable, writes without telling the handler, and goes at its last hold's end.
TEST_F(UserProperties, HoldsNestAndEndInAnyOrder)
{
    YRyxUserProperty* gain = Bound("Gain", ePropertyDouble);
    YRyxUserProperty* tint = Bound("Tint", ePropertyDouble);
    YRyxUserProperty* made = manager.CreateYRyxUserProperty("Made", "Real", "label");
    // Optionals let each hold be ended by reset at a chosen moment, where plain locals would end
    // in strict reverse order.
    std::optional<YRyxUserProperty::Hold> holdTint(tint);
    std::optional<YRyxUserProperty::Hold> holdMade(made);
    std::optional<YRyxUserProperty::Hold> holdGain(gain);
    std::optional<YRyxUserProperty::Hold> holdGainAgain(gain);
    // Destroying a held user property reports success but only marks it: gain has two holds left
    // to end, made has one.
    EXPECT_TRUE(manager.DestroyYRyxUserProperty(gain));
    EXPECT_TRUE(manager.DestroyYRyxUserProperty(made));
    // This takes gain from two holds to one, so it must stay usable until holdGain ends as well.
    holdGainAgain.reset();
    // The first held ends first, the one destroyed while held stays until its own end.
    holdTint.reset();
    EXPECT_EQ(std::string(made->GetName()), "Made");
    EXPECT_EQ(&made->GetSdkManager(), &manager);
    holdMade.reset();
    EXPECT_EQ(std::string(gain->GetName()), "Gain");
    EXPECT_EQ(&gain->GetSdkManager(), &manager);
    gain->SetDefaultValue(2.0);
    EXPECT_EQ(handler->FindPropertyByName("Gain")->AsDouble(), 2.0);
    // The write reached the property, but a user property already destroyed no longer tells the
    // handler. The write to tint, which is not destroyed, then brings the count to 1.
    EXPECT_EQ(handler->defaultValueChanges, 0);
    tint->SetDefaultValue(1.0);
    EXPECT_EQ(handler->defaultValueChanges, 1);
    // The last hold on gain ends here and the object goes with it, so gain must not be used below.
    holdGain.reset();
    // Held again once its holds ended, the other is destroyed at once when not held.
    {
        YRyxUserProperty::Hold again(tint);
        tint->SetDefaultValue(3.0);
    }
    EXPECT_EQ(handler->defaultValueChanges, 2);
    EXPECT_TRUE(manager.DestroyYRyxUserProperty(tint));
    EXPECT_FALSE(manager.DestroyYRyxUserProperty(tint));
}

// Holds are kept in one table for the process: threads holding and writing their own user
// properties meanwhile keep each one's count and its destroy apart.
TEST(UserPropertyHolds, ThreadsHoldTheirOwnAtOnce)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    // Each thread has its own manager, handler and user property, which leaves the table of holds
    // as what the threads contend for.
    struct Side
    {
        YRyxSdkManager manager;
        TestHandler* handler = new TestHandler;
        HdlYPlug handle{handler};
        YRyxUserProperty* user = nullptr;
    };
    std::vector<std::unique_ptr<Side>> sides;
    for (int t = 0; t < kThreads; ++t)
    {
        auto side = std::make_unique<Side>();
        side->user = side->manager.CreateYRyxUserProperty(
            side->handler->CreatePropertyFromType("Gain", ePropertyDouble, nullptr, false, false, nullptr));
        side->user->SetPropertyHandler(side->handler);
        sides.push_back(std::move(side));
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [side = sides[std::size_t(t)].get()]
            {
                for (int i = 1; i <= kRounds; ++i)
                {
                    YRyxUserProperty::Hold outer(side->user);
                    YRyxUserProperty::Hold inner(side->user);
                    side->user->SetDefaultValue(double(i));
                    // Destroyed in the last round after its write, while both holds are open. All
                    // 2000 writes are therefore still told to the handler, and the object goes
                    // when outer, the later of the two to end, is released.
                    if (i == kRounds) side->manager.DestroyYRyxUserProperty(side->user);
                }
            });
    // The lambdas use raw pointers into sides, and the counts are read without a lock, so every
    // thread must have ended before the checks.
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& side : sides)
    {
        EXPECT_EQ(side->handler->defaultValueChanges, kRounds);
        EXPECT_EQ(side->handler->FindPropertyByName("Gain")->AsDouble(), double(kRounds));
        // False shows that the destroy made under the holds was carried out and the manager no
        // longer has the user property.
        EXPECT_FALSE(side->manager.DestroyYRyxUserProperty(side->user));
        // The side holds its handler by raw pointer and handle, neither of which deletes it here,
        // so it is destroyed explicitly while its manager still exists.
        side->handler->Destroy(0);
    }
}

} // namespace
