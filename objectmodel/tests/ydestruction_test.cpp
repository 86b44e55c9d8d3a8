// Destruction that is safe at every step: a listener that destroys a property, or its owner, from
// inside each notification of a write, a rename, a creation and a disconnection; properties that
// destroy themselves; objects deleted without Destroy; worlds destroyed before what they hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ymemory.h"
#include "objectmodel/yentity.h"
#include "objectmodel/yobject.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/yworld.h"
#include "objectmodel/tests/objecttestutil.h"

using namespace ryxsdk_600;

namespace
{

// The codes an owner hears about its properties: plug actions as they are, property events from 100.
constexpr int kPropertyEvent = 100;

// An object that runs a hook once, at the first notification of the chosen code about one of its
// properties, and records the codes it hears.
class HookedOwner : public YObject
{
public:
    int PlugDataNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, void* data1, void* data2,
                       int value) override
    {
        Heard(action, plug);
        return YObject::PlugDataNotify(callstack, action, plug, data1, data2, value);
    }
    int PlugStateNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, void* data1, void* data2,
                        int value) override
    {
        Heard(action, plug);
        return YObject::PlugStateNotify(callstack, action, plug, data1, data2, value);
    }
    int PlugNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, int index, YPlug* other,
                   yConnectionType type, YPlug* third) override
    {
        Heard(action, plug);
        return YObject::PlugNotify(callstack, action, plug, index, other, type, third);
    }
    bool PropertyNotify(yObjectListEvent event, YProperty* property, bool dynamic, const char* text) override
    {
        Heard(kPropertyEvent + int(event), property);
        return YObject::PropertyNotify(event, property, dynamic, text);
    }

    int trigger = -1;
    std::function<void(YProperty*)> hook;
    std::vector<int> heard;

private:
    void Heard(int code, YPlug* plug)
    {
        if (plug == this || !plug || !plug->Is(YProperty::ClassId)) return;
        heard.push_back(code);
        if (code != trigger || !hook) return;
        auto run = std::move(hook);
        hook = nullptr;
        run(static_cast<YProperty*>(plug));
    }
};

// An object with a built-in property embedded by value, which joins worlds.
class Embedding : public YObject
{
public:
    Embedding()
    {
        builtIn.SetPropertyInfo("BuiltIn", this);
        builtIn.SetPropertyType(ePropertyDouble);
        builtIn.GetPropertyInfo()->ModifyFlag(YPropertyInfo::eWorld, true);
        PropertyAddToList(&builtIn);
    }
    YPropertyTemplate<double> builtIn;
};

struct Wrapper
{
    Embedding inner;
};

using Destruction = test::PooledObjectLayerTest;

} // namespace

// Each notification of an operation on a property, with a listener that destroys the property,
// then one that destroys its owner. The operation ends cleanly and the destruction completes at
// its end; an owner left alive no longer meets the property.
TEST_F(Destruction, AListenerMayDestroyThePropertyOrItsOwnerAtEveryNotification)
{
    struct Case
    {
        const char* name;
        int trigger;
        int notHeardAfter; // the operation stops before this code; -1 when it goes on
        std::function<YProperty*(HookedOwner*, YProperty*, YPlug*)> run; // the property it works on
    };
    const Case cases[] = {
        {"write, announced (20)", yPropertyDataChanging, yPropertyDataChanged,
         [](HookedOwner*, YProperty* p, YPlug*)
         {
             p->SetDouble(2.5);
             return p;
         }},
        {"write, done (21)", yPropertyDataChanged, -1,
         [](HookedOwner*, YProperty* p, YPlug*)
         {
             p->SetDouble(2.5);
             return p;
         }},
        {"rename, asked (27)", yNameChanging, yNameChanged,
         [](HookedOwner*, YProperty* p, YPlug*)
         {
             p->SetPropertyName("Renamed", false);
             return p;
         }},
        {"rename, done (28)", yNameChanged, -1,
         [](HookedOwner*, YProperty* p, YPlug*)
         {
             p->SetPropertyName("Renamed", true);
             return p;
         }},
        {"creation, listed (property event 11)", kPropertyEvent + int(yObjectListEvent::PropertyAdded), -1,
         [](HookedOwner* owner, YProperty*, YPlug*)
         {
             YProperty* made =
                 owner->CreatePropertyFromType("Made", ePropertyDouble, nullptr, true, true, nullptr);
             EXPECT_EQ(made, nullptr) << "a destroyed property is not handed out";
             return made;
         }},
        {"disconnection, asked (6)", yDisconnectSrcBegin, -1,
         [](HookedOwner*, YProperty* p, YPlug* source)
         {
             EXPECT_TRUE(p->DisconnectSrc(source));
             return p;
         }},
        {"disconnection, done (8)", yDisconnectSrcEnd, -1,
         [](HookedOwner*, YProperty* p, YPlug* source)
         {
             EXPECT_TRUE(p->DisconnectSrc(source));
             return p;
         }},
    };
    for (const Case& c : cases)
    {
        for (bool destroyOwner : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (destroyOwner ? ", owner destroyed" : ", property destroyed"));
            auto* owner = new HookedOwner;
            owner->Construct(nullptr);
            auto* source = new YPlug;
            YProperty* value = MakeDouble(owner, "Value");
            YProperty* other = MakeDouble(owner, "Other");
            ASSERT_TRUE(value->ConnectSrc(source));
            const HdlYPlug hOwner(owner), hValue(value), hOther(other);

            std::vector<HdlYPlug> victims;
            owner->trigger = c.trigger;
            owner->hook = [&](YProperty* p)
            {
                victims.emplace_back(p);
                if (destroyOwner)
                    owner->Destroy(0);
                else
                    p->Destroy(0);
            };
            owner->heard.clear();
            c.run(owner, value, source);

            ASSERT_EQ(victims.size(), 1u) << "the notification came";
            EXPECT_FALSE(victims[0].IsValid());
            if (c.notHeardAfter >= 0 && hOwner.IsValid())
            {
                EXPECT_EQ(std::count(owner->heard.begin(), owner->heard.end(), c.notHeardAfter), 0);
            }
            if (destroyOwner)
            {
                EXPECT_FALSE(hOwner.IsValid());
                EXPECT_FALSE(hValue.IsValid());
                EXPECT_FALSE(hOther.IsValid());
            }
            else
            {
                ASSERT_TRUE(hOwner.IsValid());
                // Only the two made in the set-up can be left, the victim not among them.
                const int left = owner->GetPropertyCount();
                for (int i = 0; i < left; i++)
                    EXPECT_NE(HdlYPlug(owner->GetProperty(i)), victims[0]);
                EXPECT_EQ(left, hValue.IsValid() ? 2 : 1);
                EXPECT_EQ(owner->FindPropertyByName("Made"), nullptr);
                EXPECT_EQ(owner->FindPropertyByName("Value") != nullptr, hValue.IsValid());
                EXPECT_EQ(owner->HasConnection(YPlug::yDirectionSrc), hValue.IsValid());
                EXPECT_EQ(owner->IsInState(0), !hValue.IsValid());
                owner->DestructProperties();
                EXPECT_EQ(owner->GetPropertyCount(), 0);
                owner->Destroy(0);
            }
            EXPECT_EQ(source->GetDstCount(), 0);
            source->Destroy(0);
        }
    }
}

// A property's own Destroy takes it out of its owner's list, announced as a removal.
TEST_F(Destruction, APropertyDestroyedThroughItsOwnDestroyLeavesItsOwner)
{
    auto* owner = new HookedOwner;
    auto* source = new YPlug;
    YProperty* a = MakeDouble(owner, "A");
    YProperty* b = MakeDouble(owner, "B");
    a->ConnectSrc(source);
    owner->heard.clear();
    a->Destroy(0);
    const int removeBegin = kPropertyEvent + int(yObjectListEvent::PropertyRemoveBegin);
    const int removed = kPropertyEvent + int(yObjectListEvent::PropertyRemoved);
    EXPECT_EQ(std::count(owner->heard.begin(), owner->heard.end(), removeBegin), 1);
    EXPECT_EQ(std::count(owner->heard.begin(), owner->heard.end(), removed), 1);
    ASSERT_EQ(owner->GetPropertyCount(), 1);
    EXPECT_EQ(owner->GetProperty(0), b);
    EXPECT_EQ(owner->FindPropertyByName("A"), nullptr);
    EXPECT_FALSE(owner->HasConnection(YPlug::yDirectionSrc | YPlug::yDirectionDst));
    EXPECT_TRUE(owner->IsInState(0));
    EXPECT_EQ(source->GetDstCount(), 0);
    owner->DestructProperties();
    EXPECT_EQ(owner->GetPropertyCount(), 0);
    owner->Destroy(0);
    source->Destroy(0);
}

// An owner that dies while one of its properties is held leaves that property without an owner:
// the property goes on, and its later notifications reach nothing dead.
TEST_F(Destruction, APropertyHeldPastItsOwnersEndIsLeftWithoutOwner)
{
    auto* owner = new HookedOwner;
    auto* property = new YPropertyTemplate<int>; // not embedded: it outlives its owner
    property->SetPropertyInfo("Kept", owner);
    property->SetPropertyType(ePropertyInt);
    owner->PropertyAddToList(property);
    owner->trigger = yPropertyDataChanging;
    owner->hook = [owner](YProperty*) { owner->Destroy(0); };
    const HdlYPlug hOwner(owner);
    property->SetInteger(3);
    EXPECT_FALSE(hOwner.IsValid());
    EXPECT_EQ(property->GetOwnerPlug(), nullptr);
    EXPECT_EQ(property->GetOwnerObject(), nullptr);
    EXPECT_TRUE(property->SetInteger(4));
    EXPECT_TRUE(property->SetPropertyName("Still", false));
    EXPECT_EQ(property->AsInteger(), 4);
    property->Destroy(0);
}

// Deleted without Destroy (on the stack, as a member, by delete), an object still leaves its
// entity's selection, destroys its dynamic properties and gives its own and its properties' world
// ids back.
TEST_F(Destruction, AnObjectDeletedWithoutDestroyIsTakenApartAsByDestroy)
{
    YWorld* world = YWorld::Create();
    YEntity* entity = YEntityCreate("Scene").Get();
    struct Way
    {
        const char* name;
        std::function<void(const std::function<void(Embedding&)>&)> live; // makes one, uses it, ends it
    };
    const Way ways[] = {
        {"on the stack",
         [](const std::function<void(Embedding&)>& use)
         {
             Embedding object;
             use(object);
         }},
        {"as a member",
         [](const std::function<void(Embedding&)>& use)
         {
             Wrapper wrapper;
             use(wrapper.inner);
         }},
        {"by delete",
         [](const std::function<void(Embedding&)>& use)
         {
             auto* object = new Embedding;
             use(*object);
             delete object;
         }},
    };
    for (const Way& way : ways)
    {
        SCOPED_TRACE(way.name);
        HdlYPlug dynamic;
        way.live(
            [&](Embedding& object)
            {
                YProperty* p = MakeDouble(&object, "Dynamic");
                p->GetPropertyInfo()->ModifyFlag(YPropertyInfo::eWorld, true);
                dynamic = HdlYPlug(p);
                object.Construct(world);
                ASSERT_EQ(object.GetWorldObjectId(), 0);
                ASSERT_EQ(p->GetPropertyInfo()->mPropertyId, 1);
                entity->ConnectSrc(&object);
                object.SetSelectFlag(kSelectFlagSelected);
                ASSERT_EQ(entity->ObjectGetSelectedCount(-1), 1);
            });
        EXPECT_FALSE(dynamic.IsValid());
        EXPECT_EQ(entity->ObjectGetSelectedCount(-1), 0);
        EXPECT_EQ(entity->GetSrcCount(), 0);
        EXPECT_EQ(world->GetObjectFromId(0), nullptr);
        EXPECT_EQ(world->GetPropertyFromId(0), nullptr);
        EXPECT_EQ(world->GetPropertyFromId(1), nullptr);
        // The ids are handed out again.
        YObject next;
        next.Construct(world);
        EXPECT_EQ(next.GetWorldObjectId(), 0);
        YPropertyTemplate<int> free;
        EXPECT_EQ(world->RegisterProperty(&free), 0);
        world->UnregisterProperty(&free);
        world->UnregisterObject(&next);
    }
    entity->Destroy(0);
    YWorld::Destroy(world);
}

// A world destroyed first lets its objects and properties go on without it; a destroyed object's
// properties leave the world with it.
TEST_F(Destruction, WorldsAndTheirObjectsMayEndInEitherOrder)
{
    YWorld* world = YWorld::Create();
    auto* gone = new YObject;
    YProperty* goneProperty = MakeDouble(gone, "P");
    goneProperty->GetPropertyInfo()->ModifyFlag(YPropertyInfo::eWorld, true);
    gone->Construct(world);
    ASSERT_EQ(world->GetPropertyFromId(0), goneProperty);
    gone->Destroy(0);
    EXPECT_EQ(world->GetPropertyFromId(0), nullptr);
    YPropertyTemplate<int> reuse;
    EXPECT_EQ(world->RegisterProperty(&reuse), 0) << "the destroyed object's property id is free";
    world->UnregisterProperty(&reuse);

    auto* kept = new YObject;
    YProperty* keptProperty = MakeDouble(kept, "P");
    keptProperty->GetPropertyInfo()->ModifyFlag(YPropertyInfo::eWorld, true);
    kept->Construct(world);
    ASSERT_EQ(kept->GetWorld(), world);
    YWorld::Destroy(world);
    EXPECT_EQ(kept->GetWorld(), nullptr);
    EXPECT_EQ(kept->GetWorldObjectId(), -1);
    EXPECT_EQ(keptProperty->GetPropertyInfo()->mPropertyId, -1);
    EXPECT_TRUE(keptProperty->SetDouble(1.0));
    kept->Destroy(0);
}
