// Value sets and their data notifications: a set that no one can hear sends none, and every place
// a receiver can sit hears each set exactly as it always did.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "objectmodel/yobject.h"
#include "objectmodel/yproperty.h"

using namespace ryxsdk_600;

namespace
{

// Shared by the receivers of all the tests and never emptied by the rig, so a test that compares
// it must clear it first.
std::vector<std::string> gDataNotifyHeard;

void DataNotifyHear(yPlugAction action, void* data1, void* data2)
{
    std::string text = std::to_string(action);
    // A null pointer adds nothing, which is why an action that carries one value gives a shorter
    // entry than one that carries two.
    for (void* data : {data1, data2})
        if (data) text += " " + std::to_string(*static_cast<double*>(data));
    gDataNotifyHeard.push_back(text);
}

// Answers for itself and hears nothing; its setter runs a hook.
class DataNotifyPlainObject : public YObject
{
    // This declaration, with the definition below the class, is what lets a class answer for
    // itself. DataNotifyUnanswered leaves it out on purpose.
    YPLUG_CLASS_INFO_DECLARE()
public:
    void Store(double value)
    {
        stored = value;
        // Runs after the value is stored, so a hook that reads the property back already sees the
        // new value.
        if (onStore) onStore();
    }
    double Read() { return stored; }

    double stored = 0;
    std::function<void()> onStore;
};
YPLUG_CLASS_INFO_DEFINE(DataNotifyPlainObject, YObject)

class DataNotifyHearingObject : public DataNotifyPlainObject
{
    YPLUG_CLASS_INFO_DECLARE()
public:
    int PlugDataNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, void* data1, void* data2,
                       int value) override
    {
        // Logs first and then hands on to the base, so the override adds an ear without changing
        // the answer.
        DataNotifyHear(action, data1, data2);
        return YObject::PlugDataNotify(callstack, action, plug, data1, data2, value);
    }
};
YPLUG_CLASS_INFO_DEFINE(DataNotifyHearingObject, DataNotifyPlainObject)

// Answers for itself, with an override it inherits.
class DataNotifyBelowHearing : public DataNotifyHearingObject
{
    YPLUG_CLASS_INFO_DECLARE()
};
YPLUG_CLASS_INFO_DEFINE(DataNotifyBelowHearing, DataNotifyHearingObject)

// Overrides below a class that answers, without answering for itself.
class DataNotifyUnanswered : public DataNotifyPlainObject
{
public:
    int PlugDataNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, void* data1, void* data2,
                       int value) override
    {
        // The same override as in DataNotifyHearingObject, but in a class with no class
        // information of its own: a check that relied on the parent's answer would miss it.
        DataNotifyHear(action, data1, data2);
        return YObject::PlugDataNotify(callstack, action, plug, data1, data2, value);
    }
};

// Hears the change at the property itself, before any owner is involved in the wiring.
class DataNotifyHearingProperty : public YPropertyTemplate<double>
{
public:
    using YPropertyTemplate<double>::YPropertyTemplate;
    int PlugDataNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, void* data1, void* data2,
                       int value) override
    {
        DataNotifyHear(action, data1, data2);
        return YPropertyTemplate<double>::PlugDataNotify(callstack, action, plug, data1, data2, value);
    }
};

// Hears through the entity interface instead of through PlugDataNotify, which it does not
// override. The other notifications are accepted with 1 or true and not logged, so only data
// notifications reach the list.
class DataNotifyEntity : public YObject, public IObjectEntity
{
public:
    IObjectEntity* GetEntityInterface() override { return this; }
    bool EntityNotify(const HdlYObject&, yEntityEventType, const HdlYObject&, const char*, int) override
    {
        return true;
    }
    int EntityPlugNotify(YPlugCallstack*, yPlugAction, YPlug*, int, YPlug*, yConnectionType, YPlug*) override
    {
        return 1;
    }
    int EntityPlugDataNotify(YPlugCallstack*, yPlugAction action, YPlug*, void* data1, void* data2,
                             int) override
    {
        DataNotifyHear(action, data1, data2);
        return 1;
    }
    int EntityPlugStateNotify(YPlugCallstack*, yPlugAction, YPlug*, void*, void*, int) override { return 1; }
    bool SetFocus(const HdlYObject&) override { return true; }
    HdlYObject GetFocus() const override { return HdlNull; }
};

// Hears only where it is registered with RegisterNotify. It answers 1 itself and does not call the
// base.
class DataNotifyListener : public YPlug
{
public:
    int PlugDataNotify(YPlugCallstack*, yPlugAction action, YPlug*, void* data1, void* data2, int) override
    {
        DataNotifyHear(action, data1, data2);
        return 1;
    }
};

// Owns what a case builds and takes it apart, newest first.
struct DataNotifyRig
{
    ~DataNotifyRig()
    {
        // Newest first, so what was attached later goes before what it was attached to. A handle
        // whose plug is already gone, by its owner or by the test itself, gives null and is
        // skipped.
        for (auto it = plugs.rbegin(); it != plugs.rend(); ++it)
            if (YPlug* plug = it->GetPlug()) plug->Destroy(0);
    }
    template <class T> T* Make()
    {
        auto* plug = new T;
        plug->Construct(nullptr);
        // The rig keeps a handle and not the pointer, so a test may destroy the plug early without
        // a second destroy at the end.
        plugs.push_back(HdlYPlug(plug));
        return plug;
    }
    // owner's owner -> owner, and the owner's property.
    YProperty* PropertyOf(YObject* owner)
    {
        // Not added to plugs: the property is left to the owner it is made with. The ownerless
        // property in the case table has to be added by hand.
        return new YPropertyTemplate<double>(owner, "Value", nullptr, false, nullptr, 0);
    }
    // The owner in the middle is a plain object that hears nothing, so whatever is logged was
    // heard at top or beyond it.
    YProperty* PropertyUnder(YObject* top)
    {
        auto* owner = Make<DataNotifyPlainObject>();
        top->ConnectOwnedPlug(owner);
        return PropertyOf(owner);
    }
    // Gives the object back so that the call can be nested inside PropertyOf or PropertyUnder.
    YObject* WithEntity(YObject* object)
    {
        object->EntitySet(HdlYObjectTemplate<YEntity>(HdlYObject(Make<DataNotifyEntity>())));
        return object;
    }

    std::vector<HdlYPlug> plugs;
    // A member and not a made plug: the destructor's body destroys the plugs before members go, so
    // the listener outlives everything it is registered on.
    DataNotifyListener listener;
};

struct DataNotifyCase
{
    const char* where;
    // Places the receiver in the given rig and returns the property to set. The property is valid
    // only as long as that rig.
    std::function<YProperty*(DataNotifyRig&)> build;
};

// Each case places exactly one receiver, so one expected log fits them all; a notification
// delivered twice would show as a doubled entry.
const DataNotifyCase kDataNotifyCases[] = {
    {"an override on the property's class",
     [](DataNotifyRig& rig) -> YProperty*
     {
         return new DataNotifyHearingProperty(rig.Make<DataNotifyPlainObject>(), "Value", nullptr, false,
                                              nullptr, 0);
     }},
    {"an override on the owner's class",
     [](DataNotifyRig& rig) { return rig.PropertyOf(rig.Make<DataNotifyHearingObject>()); }},
    {"an override inherited by a class that answers for itself",
     [](DataNotifyRig& rig) { return rig.PropertyOf(rig.Make<DataNotifyBelowHearing>()); }},
    {"an override on a class that does not answer for itself",
     [](DataNotifyRig& rig) { return rig.PropertyOf(rig.Make<DataNotifyUnanswered>()); }},
    {"an override on the owner's owner",
     [](DataNotifyRig& rig) { return rig.PropertyUnder(rig.Make<DataNotifyHearingObject>()); }},
    {"an entity of the owner",
     [](DataNotifyRig& rig) { return rig.PropertyOf(rig.WithEntity(rig.Make<DataNotifyPlainObject>())); }},
    {"an entity of the owner's owner",
     [](DataNotifyRig& rig) { return rig.PropertyUnder(rig.WithEntity(rig.Make<DataNotifyPlainObject>())); }},
    {"a listener on the owner at the top",
     [](DataNotifyRig& rig)
     {
         auto* owner = rig.Make<DataNotifyPlainObject>();
         owner->RegisterNotify(&rig.listener);
         return rig.PropertyOf(owner);
     }},
    {"a listener on the owner's owner at the top",
     [](DataNotifyRig& rig)
     {
         auto* top = rig.Make<DataNotifyPlainObject>();
         top->RegisterNotify(&rig.listener);
         return rig.PropertyUnder(top);
     }},
    {"a listener on a property without an owner",
     [](DataNotifyRig& rig) -> YProperty*
     {
         auto* lone = new YPropertyTemplate<double>;
         lone->SetPropertyInfo("Lone", ePropertyDouble);
         // With no owner to take it down, the property must be handed to the rig.
         rig.plugs.push_back(HdlYPlug(lone));
         lone->RegisterNotify(&rig.listener);
         return lone;
     }},
};

} // namespace

TEST(DataNotify, EveryReceiverHearsEverySetAsBefore)
{
    for (const DataNotifyCase& c : kDataNotifyCases)
    {
        SCOPED_TRACE(c.where);
        gDataNotifyHeard.clear();
        {
            // The rig ends before the log is compared, so a data notification sent during teardown
            // would fail the case too.
            DataNotifyRig rig;
            YProperty* property = c.build(rig);
            ASSERT_TRUE(property);
            // One set goes through the general double setter and the next through the typed one;
            // both must notify alike.
            EXPECT_TRUE(property->SetDouble(1.5));
            static_cast<YPropertyTemplate<double>*>(property)->Set(2.5);
            EXPECT_EQ(property->AsDouble(), 2.5);
        }
        // Action 20 comes with the new value and then the old one, and action 21 follows with the
        // new value alone. The second set therefore starts with "20 2.500000 1.500000".
        EXPECT_EQ(gDataNotifyHeard, (std::vector<std::string>{"20 1.500000 0.000000", "21 1.500000",
                                                              "20 2.500000 1.500000", "21 2.500000"}));
    }
}

TEST(DataNotify, ASetterThatGivesTheChangeAListenerStillSendsItTheEnd)
{
    gDataNotifyHeard.clear();
    DataNotifyRig rig;
    auto* owner = rig.Make<DataNotifyPlainObject>();
    YPropertyTemplate<double> stored;
    stored.SetPropertyInfo("Stored", owner, YPropertyGetter(&DataNotifyPlainObject::Read),
                           YPropertySetter(&DataNotifyPlainObject::Store));
    stored.SetPropertyType(ePropertyDouble);
    owner->onStore = [&]
    {
        owner->onStore = nullptr;
        owner->RegisterNotify(&rig.listener);
    };
    // Nobody listens when this set begins, so no 20 is logged. The setter's hook registers the
    // listener midway, and the 21 must still reach it.
    stored.Set(1.5);
    stored.Set(2.5);
    EXPECT_EQ(owner->stored, 2.5);
    // The old value in the second 20 is 0 although the owner already stores 1.5: what is reported
    // there is not what the getter would return.
    EXPECT_EQ(gDataNotifyHeard,
              (std::vector<std::string>{"21 1.500000", "20 2.500000 0.000000", "21 2.500000"}));
    // The property is a local that ends before the rig does, so it is detached while its owner
    // still exists.
    owner->DisconnectOwnedPlug(&stored);
}

TEST(DataNotify, AnUnheardSetStoresTheValueUnlessThePropertyIsDueToGo)
{
    DataNotifyRig rig;
    auto* property =
        static_cast<YPropertyTemplate<double>*>(rig.PropertyOf(rig.Make<DataNotifyPlainObject>()));
    property->Set(1.5);
    EXPECT_EQ(property->Get(), 1.5);
    HdlYPlug handle(property);
    {
        // While the hold lives, Destroy only marks the property as pending, so it can still be
        // called and read. The destruction completes when the hold leaves this block.
        YPlugHold hold(property);
        property->Destroy(0);
        ASSERT_TRUE(property->IsDestroyPending());
        property->Set(2.5);
        // The set of 2.5 was dropped because the property is due to go, so the earlier value
        // stands.
        EXPECT_EQ(property->Get(), 1.5);
    }
    EXPECT_EQ(handle.GetPlug(), nullptr);
}

// The classes that answer for themselves, and those below them that do not.
TEST(DataNotify, OnlyExactClassesWithTheBaseHandlingAreSkippable)
{
    // Own is the answer for whatever is not exactly a class with the base handling.
    // DataNotifyEntity shows it: it does not override PlugDataNotify, yet counts as Own because it
    // does not answer for itself.
    DataNotifyRig rig;
    YPlug plug;
    YPropertyTemplate<double> holder;
    DataNotifyHearingProperty hearingHolder;
    struct
    {
        const char* what;
        YPlug* plug;
        yDataNotifyKind kind;
    } const cases[] = {
        {"YPlug", &plug, yDataNotifyKind::Plug},
        {"a value holder", &holder, yDataNotifyKind::Plug},
        {"a holder's subclass with an override", &hearingHolder, yDataNotifyKind::Own},
        {"a listener's class, not answering", &rig.listener, yDataNotifyKind::Own},
        {"an object class that answers", rig.Make<DataNotifyPlainObject>(), yDataNotifyKind::Object},
        {"an object class with an override", rig.Make<DataNotifyHearingObject>(), yDataNotifyKind::Own},
        {"an answering class that inherits one", rig.Make<DataNotifyBelowHearing>(), yDataNotifyKind::Own},
        {"a class below one that answers", rig.Make<DataNotifyUnanswered>(), yDataNotifyKind::Own},
        {"an entity's class, not answering", rig.Make<DataNotifyEntity>(), yDataNotifyKind::Own},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.plug->GetDataNotifyKind(), c.kind) << c.what;
}

namespace
{
// An owner whose setter only stores into its property, as the scene's built-in ones do.
class DataNotifyStoreOnly : public YObject
{
    YPLUG_CLASS_INFO_DECLARE()
public:
    DataNotifyStoreOnly() { value.SetSharedPropertyInfo(Shared(), this); }
    // Detaches the member property in the destructor's body, while it and the object are both
    // still whole; members are destroyed before the YObject base.
    ~DataNotifyStoreOnly() override { DisconnectOwnedPlug(&value); }
    // Virtual, so the shared setter pointer below reaches a derived override. The setter alone
    // therefore does not prove that a set only stores.
    virtual void Store(double value) { stored = value; }
    double Read() { return stored; }
    static const YPropertyInfo* Shared()
    {
        // Built once and used by every instance. The class's typeid goes with it, tying the setter
        // to owners of exactly this class.
        static const YPropertyInfo* const shared =
            YPropertyInfo::MakeShared("Stored", YPropertyGetter(&DataNotifyStoreOnly::Read),
                                      YPropertySetter(&DataNotifyStoreOnly::Store), ePropertyDouble, 0,
                                      &typeid(DataNotifyStoreOnly));
        return shared;
    }

    YPropertyTemplate<double> value;
    double stored = 0;
};
YPLUG_CLASS_INFO_DEFINE(DataNotifyStoreOnly, YObject)

// Overrides the setter with one that runs code.
class DataNotifyStoreRuns : public DataNotifyStoreOnly
{
    YPLUG_CLASS_INFO_DECLARE()
public:
    void Store(double value) override
    {
        // Stores before the hook runs, so the hook reads the new value through the property.
        DataNotifyStoreOnly::Store(value);
        if (onStore) onStore();
    }
    std::function<void()> onStore;
};
YPLUG_CLASS_INFO_DEFINE(DataNotifyStoreRuns, DataNotifyStoreOnly)
} // namespace

// Only a setter known to store and nothing else, on an owner of exactly its class, is trusted.
TEST(DataNotify, OnlyAKnownStoringSetterOnItsOwnClassSkipsTheHold)
{
    DataNotifyRig rig;
    EXPECT_TRUE(rig.Make<DataNotifyStoreOnly>()->value.SetterOnlyStores());
    // The same shared information as the line above, but the owner's class differs and its Store
    // may run code.
    EXPECT_FALSE(rig.Make<DataNotifyStoreRuns>()->value.SetterOnlyStores());
    auto* rebound = rig.Make<DataNotifyStoreOnly>();
    // The same getter and setter bound again without the shared information: the mark is lost even
    // though the functions are identical.
    rebound->value.SetPropertyInfo("Stored", rebound, YPropertyGetter(&DataNotifyStoreOnly::Read),
                                   YPropertySetter(&DataNotifyStoreOnly::Store));
    EXPECT_FALSE(rebound->value.SetterOnlyStores());
    auto* plain = rig.Make<DataNotifyPlainObject>();
    YPropertyTemplate<double> unmarked;
    unmarked.SetPropertyInfo("Stored", plain, YPropertyGetter(&DataNotifyPlainObject::Read),
                             YPropertySetter(&DataNotifyPlainObject::Store));
    EXPECT_FALSE(unmarked.SetterOnlyStores());
    plain->DisconnectOwnedPlug(&unmarked);

    auto* owner = rig.Make<DataNotifyStoreOnly>();
    // The shorter path must still store: the value is read back through the getter.
    owner->value.Set(1.5);
    EXPECT_EQ(owner->value.Get(), 1.5);
}

// A derived setter that runs code keeps the hold and the second look: the listener it registers
// hears the end of the change, and the owner it destroys goes only when the set is over.
TEST(DataNotify, AnOverridingSetterStillHasTheHoldAndTheSecondLook)
{
    gDataNotifyHeard.clear();
    DataNotifyRig rig;
    auto* owner = rig.Make<DataNotifyStoreRuns>();
    owner->onStore = [&]
    {
        owner->onStore = nullptr;
        owner->RegisterNotify(&rig.listener);
    };
    owner->value.Set(1.5);
    // Only the end is heard, since the listener was registered after the point where the 20 would
    // have been sent.
    EXPECT_EQ(gDataNotifyHeard, (std::vector<std::string>{"21 1.500000"}));
    owner->RemoveNotify(&rig.listener);

    auto* doomed = rig.Make<DataNotifyStoreRuns>();
    HdlYPlug handle(doomed);
    doomed->onStore = [&]
    {
        EXPECT_EQ(doomed->value.Get(), 2.5);
        doomed->Destroy(0);
        // The set in progress still holds the owner, so Destroy has not removed it yet; the handle
        // turns null only once Set has returned.
        EXPECT_NE(handle.GetPlug(), nullptr);
    };
    doomed->value.Set(2.5);
    EXPECT_EQ(handle.GetPlug(), nullptr);
}
