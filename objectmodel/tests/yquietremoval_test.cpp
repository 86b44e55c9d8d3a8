// Properties leaving an object whose property events reach no one: those without links go without
// events, holds or clean-up; the others, and every object whose class hears the events, as before.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ymemory.h"
#include "objectmodel/yobject.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/yworld.h"
#include "objectmodel/tests/objecttestutil.h"
#include "objectmodel/tests/plugtestutil.h"

using namespace ryxsdk_600;
using ryxsdk_600::test::NoteLog;
using ryxsdk_600::test::TPlug;

namespace
{

// Overrides nothing: its property events are the base's.
class QuietPlainOwner : public YObject
{
};

// With two built-in properties embedded by value, listed first.
class QuietEmbeddingOwner : public YObject
{
public:
    QuietEmbeddingOwner()
    {
        const std::pair<YPropertyTemplate<double>*, const char*> builtIns[] = {{&builtInPlain, "BuiltInPlain"},
                                                                              {&builtInSourced, "BuiltInSourced"}};
        for (const auto& [property, name] : builtIns)
        {
            property->SetPropertyInfo(name, this);
            property->SetPropertyType(ePropertyDouble);
            PropertyAddToList(property);
        }
    }
    YPropertyTemplate<double> builtInPlain;
    YPropertyTemplate<double> builtInSourced;
};

// Hears its property events, in order, as "event:property".
class QuietHearingOwner : public YObject
{
public:
    bool PropertyNotify(yObjectListEvent event, YProperty* property, bool dynamic, const char* text) override
    {
        heard.push_back(std::to_string(int(event)) + ":" + property->GetPropertyName());
        return YObject::PropertyNotify(event, property, dynamic, text);
    }
    std::vector<std::string> heard;
};

// Inherits the override.
class QuietBelowHearingOwner : public QuietHearingOwner
{
};

// Cleans up before each removal in its own way.
class QuietCleaningOwner : public YObject
{
public:
    void CleanUpPropertyBeforeRemove(YProperty* property) override
    {
        cleaned++;
        YObject::CleanUpPropertyBeforeRemove(property);
    }
    int cleaned = 0;
};

// Destroys its properties in its own way.
class QuietDestroyingOwner : public YObject
{
public:
    int PropertyIndexDestroy(int index) override
    {
        destroyed++;
        return YObject::PropertyIndexDestroy(index);
    }
    int destroyed = 0;
};

// Hears its property events, below a class that does not.
class QuietBelowPlainOwner : public QuietPlainOwner
{
public:
    bool PropertyNotify(yObjectListEvent event, YProperty* property, bool dynamic, const char* text) override
    {
        heard.push_back(std::to_string(int(event)) + ":" + property->GetPropertyName());
        return YObject::PropertyNotify(event, property, dynamic, text);
    }
    std::vector<std::string> heard;
};

// A listener of an object: hears the state notifications of the object and of its properties (each
// property's own go to its owner), and runs a hook once, when it first hears of the plug chosen.
class QuietHookListener : public YPlug
{
public:
    int PlugStateNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, void* data1, void* data2,
                        int value) override
    {
        const auto* property = plug && plug->Is(YProperty::ClassId) ? static_cast<YProperty*>(plug) : nullptr;
        states.push_back(std::to_string(action) + ":" + (property ? property->GetPropertyName() : "object"));
        if (hook && (plug == trigger || (!trigger && property)))
        {
            auto run = std::move(hook);
            hook = nullptr;
            run();
        }
        return YPlug::PlugStateNotify(callstack, action, plug, data1, data2, value);
    }
    std::function<void()> hook;
    const YPlug* trigger = nullptr;
    std::vector<std::string> states;
};

using QuietRemoval = test::PooledObjectLayerTest;

} // namespace

// Quiet only for an object of exactly the class named, when neither it nor a class above it
// overrides the property events or the clean-up; an object of a class below it that hears them
// still hears every removal, in order.
TEST_F(QuietRemoval, OnlyAnExactClassWithoutOwnPropertyEventsIsQuiet)
{
    YObject plainBase;
    QuietPlainOwner plain;
    QuietHearingOwner hearing;
    QuietBelowHearingOwner belowHearing;
    QuietCleaningOwner cleaning;
    QuietBelowPlainOwner belowPlain;
    EXPECT_TRUE(YObject::PropertyEventsReachNoOne(plainBase));
    EXPECT_TRUE(YObject::PropertyEventsReachNoOne(plain));
    EXPECT_FALSE(YObject::PropertyEventsReachNoOne(hearing));
    EXPECT_FALSE(YObject::PropertyEventsReachNoOne(belowHearing));
    EXPECT_FALSE(YObject::PropertyEventsReachNoOne(static_cast<QuietHearingOwner&>(belowHearing)));
    EXPECT_FALSE(YObject::PropertyEventsReachNoOne(cleaning));
    EXPECT_FALSE(YObject::PropertyEventsReachNoOne(static_cast<QuietPlainOwner&>(belowPlain)));
    EXPECT_FALSE(YObject::PropertyEventsReachNoOne(static_cast<YObject&>(plain)));

    // Told it may go quietly as the class above it, the object still hears each removal.
    for (const char* name : {"A", "B", "C"})
        MakeDouble(&belowPlain, name);
    belowPlain.heard.clear();
    YObject::LetPropertiesLeaveQuietly(static_cast<QuietPlainOwner&>(belowPlain));
    belowPlain.DestructProperties();
    const std::vector<std::string> expected = {"9:C", "12:C", "9:B", "12:B", "9:A", "12:A"};
    EXPECT_EQ(belowPlain.heard, expected);

    MakeDouble(&cleaning, "A");
    YObject::LetPropertiesLeaveQuietly(cleaning);
    cleaning.DestructProperties();
    EXPECT_EQ(cleaning.cleaned, 1);

    QuietDestroyingOwner destroying;
    EXPECT_FALSE(YObject::PropertyEventsReachNoOne(destroying));
    MakeDouble(&destroying, "A");
    MakeDouble(&destroying, "B");
    YObject::LetPropertiesLeaveQuietly(destroying);
    destroying.DestructProperties();
    EXPECT_EQ(destroying.destroyed, 2);
}

// Built-in properties leaving a quiet object together give their world ids back and read as
// unlisted, as one by one; the list's change count moves.
TEST_F(QuietRemoval, BuiltInsLeavingTogetherGiveTheirWorldIdsBack)
{
    YWorld* world = YWorld::Create();
    auto* owner = new QuietEmbeddingOwner;
    for (YProperty* p : {static_cast<YProperty*>(&owner->builtInPlain), static_cast<YProperty*>(&owner->builtInSourced)})
        p->GetPropertyInfo()->ModifyFlag(YPropertyInfo::eWorld, true);
    owner->Construct(world);
    const int plainId = owner->builtInPlain.GetPropertyInfo()->mPropertyId;
    const int sourcedId = owner->builtInSourced.GetPropertyInfo()->mPropertyId;
    ASSERT_GE(plainId, 0);
    ASSERT_GE(sourcedId, 0);
    ASSERT_EQ(world->GetPropertyFromId(plainId), &owner->builtInPlain);
    const uint32_t changes = owner->GetPropertyListChangeCount();
    YObject::LetPropertiesLeaveQuietly(*owner);
    owner->DestructProperties();
    EXPECT_EQ(owner->GetPropertyCount(), 0);
    EXPECT_NE(owner->GetPropertyListChangeCount(), changes);
    EXPECT_EQ(world->GetPropertyFromId(plainId), nullptr);
    EXPECT_EQ(world->GetPropertyFromId(sourcedId), nullptr);
    EXPECT_EQ(owner->builtInPlain.GetPropertyInfo()->mPropertyId, -1);
    EXPECT_EQ(owner->FindPropertyByName("BuiltInPlain"), nullptr);
    owner->Destroy(0);
    YWorld::Destroy(world);
}

// Properties with links (a connection, a listener, a reference property following it) leave a
// quiet object as they leave any other: the same notifications in the same order, built-in ones
// disconnected at their removal, the reference property destroyed; those without links leave the
// list just the same. By DestructProperties and by Destroy.
TEST_F(QuietRemoval, LinkedPropertiesLeaveAQuietObjectAsBefore)
{
    struct Result
    {
        NoteLog log;
        std::vector<std::string> listenerStates;
        int connectionsLeft = -1; // the peers' connections to the owner's properties, at once
        int referencesLeft = -1;
        bool allGone = false;
    };
    auto run = [](bool quiet, bool byDestroy)
    {
        Result result;
        auto* owner = new QuietEmbeddingOwner;
        owner->Construct(nullptr);
        auto* other = new QuietPlainOwner;
        other->Construct(nullptr);
        auto* source = new TPlug("source", &result.log);
        auto* destination = new TPlug("destination", &result.log);
        auto* builtInSource = new TPlug("builtInSource", &result.log);
        auto* listener = new QuietHookListener;
        std::vector<HdlYPlug> made;
        for (const char* name : {"Plain", "Sourced", "Heard", "Followed", "Feeding", "Last"})
            made.emplace_back(MakeDouble(owner, name));
        auto at = [&](int i) { return static_cast<YProperty*>(made[size_t(i)].GetPlug()); };
        EXPECT_TRUE(at(1)->ConnectSrc(source));
        at(2)->RegisterNotify(listener);
        owner->RegisterNotify(listener);
        EXPECT_NE(other->AddUserReferenceProperty(at(3), "Follows"), nullptr);
        EXPECT_TRUE(at(4)->ConnectDst(destination));
        EXPECT_TRUE(owner->builtInSourced.ConnectSrc(builtInSource));
        if (quiet) YObject::LetPropertiesLeaveQuietly(*owner);
        const HdlYPlug hOwner(owner);
        auto connections = [&]
        { return source->GetDstCount() + destination->GetSrcCount() + builtInSource->GetDstCount(); };
        if (byDestroy)
        {
            owner->Destroy(0);
            result.connectionsLeft = connections();
            result.referencesLeft = other->GetPropertyCount();
        }
        else
        {
            owner->DestructProperties();
            EXPECT_EQ(owner->GetPropertyCount(), 0);
            result.connectionsLeft = connections();
            result.referencesLeft = other->GetPropertyCount();
            owner->Destroy(0);
        }
        result.allGone = !hOwner.IsValid();
        for (const HdlYPlug& h : made)
            result.allGone = result.allGone && !h.IsValid();
        result.listenerStates = listener->states;
        for (YPlug* plug : std::initializer_list<YPlug*>{other, source, destination, builtInSource, listener})
            plug->Destroy(0);
        return result;
    };
    for (bool byDestroy : {false, true})
    {
        SCOPED_TRACE(byDestroy ? "by Destroy" : "by DestructProperties");
        const Result before = run(false, byDestroy);
        const Result quiet = run(true, byDestroy);
        EXPECT_FALSE(before.log.empty());
        EXPECT_FALSE(before.listenerStates.empty());
        EXPECT_EQ(quiet.log, before.log);
        EXPECT_EQ(quiet.listenerStates, before.listenerStates);
        EXPECT_EQ(before.connectionsLeft, 0);
        EXPECT_EQ(quiet.connectionsLeft, 0);
        EXPECT_EQ(before.referencesLeft, 0);
        EXPECT_EQ(quiet.referencesLeft, 0);
        EXPECT_TRUE(before.allGone);
        EXPECT_TRUE(quiet.allGone);
    }
}

// A listener of a quiet object that, when it hears one of its properties go during the object's
// Destroy, destroys the object again, a property not yet removed and another object: each goes,
// and the properties left leave quietly after it.
TEST_F(QuietRemoval, AListenerMayDestroyTheOwnerAndOthersDuringAQuietRelease)
{
    auto* owner = new QuietPlainOwner;
    owner->Construct(nullptr);
    auto* bystander = new QuietPlainOwner;
    bystander->Construct(nullptr);
    MakeDouble(bystander, "Its own");
    auto* listener = new QuietHookListener;
    std::vector<HdlYPlug> made;
    for (const char* name : {"First", "Victim", "Heard", "Fourth", "Fifth"})
        made.emplace_back(MakeDouble(owner, name));
    owner->RegisterNotify(listener);
    const HdlYPlug hOwner(owner), hBystander(bystander);
    listener->trigger = made[2].GetPlug();
    listener->hook = [&]
    {
        if (YPlug* victim = made[1].GetPlug()) victim->Destroy(0);
        EXPECT_FALSE(made[1].IsValid());
        if (YPlug* alive = hBystander.GetPlug()) alive->Destroy(0);
        EXPECT_FALSE(hBystander.IsValid());
        if (YPlug* alive = hOwner.GetPlug()) alive->Destroy(0);
    };
    YObject::LetPropertiesLeaveQuietly(*owner);
    owner->Destroy(0);
    EXPECT_EQ(listener->hook, nullptr) << "the listener heard its property go";
    // Last first: the two after it went before it, the victim in the hook, the first after it.
    const std::vector<std::string> expected = {"23:object", "23:Fifth", "23:Fourth", "23:Heard", "23:Victim",
                                               "23:First", "23:object"};
    EXPECT_EQ(listener->states, expected);
    EXPECT_FALSE(hOwner.IsValid());
    EXPECT_FALSE(hBystander.IsValid());
    for (const HdlYPlug& h : made)
        EXPECT_FALSE(h.IsValid());
    listener->Destroy(0);
}

// A quiet object with many properties (searched by name through an index) drops the index when it
// is taken apart; a listener that searches by name while its properties go finds exactly those
// still listed, each under its name, and a property added meanwhile under a taken name is made
// unique against them.
TEST_F(QuietRemoval, NameSearchesDuringAQuietReleaseFindWhatIsLeft)
{
    constexpr int kCount = 60;
    auto* owner = new QuietPlainOwner;
    owner->Construct(nullptr);
    std::vector<std::string> names;
    std::vector<HdlYPlug> made;
    for (int i = 0; i < kCount; ++i)
    {
        names.push_back("P" + std::to_string(i));
        made.emplace_back(MakeDouble(owner, names.back().c_str()));
    }
    ASSERT_NE(owner->FindPropertyByName("P7"), nullptr); // builds the index
    auto* listener = new QuietHookListener;
    owner->RegisterNotify(listener);
    int searches = 0;
    std::string madeMeanwhile;
    auto listed = [&](const YPlug* plug)
    {
        for (int j = 0; j < owner->GetPropertyCount(); ++j)
            if (owner->GetProperty(j) == plug) return true;
        return false;
    };
    std::function<void()> search = [&]
    {
        for (int i = 0; i < kCount; ++i)
        {
            YPlug* plug = made[size_t(i)].GetPlug();
            EXPECT_EQ(owner->FindPropertyByName(names[size_t(i)].c_str()), plug && listed(plug) ? plug : nullptr)
                << names[size_t(i)];
        }
        if (searches++ == 10)
        {
            // "P3" is still listed: the new one takes the first free numbered name.
            if (YProperty* extra = MakeDouble(owner, "P3")) madeMeanwhile = extra->GetPropertyName();
        }
        listener->hook = search;
    };
    listener->hook = search;
    YObject::LetPropertiesLeaveQuietly(*owner);
    owner->DestructProperties();
    EXPECT_GT(searches, kCount / 2);
    EXPECT_EQ(madeMeanwhile, "P3 0");
    // The walk takes the list down from where it stood: the one added meanwhile is left.
    ASSERT_EQ(owner->GetPropertyCount(), 1);
    EXPECT_EQ(owner->FindPropertyByName("P3 0"), owner->GetProperty(0));
    EXPECT_EQ(owner->FindPropertyByName("P3"), nullptr);
    listener->hook = nullptr;
    owner->Destroy(0);
    listener->Destroy(0);
}
