// An object's property list: the events around additions and removals, properties made from a
// type, reference properties dying with their referent, static properties only disconnected, user
// and reference properties, clones, transfers and merges.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "objectmodel/ydatatypes.h"
#include "objectmodel/yobject.h"
#include "objectmodel/yplugfilter.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/tests/objecttestutil.h"

using namespace ryxsdk_600;

namespace
{

using test::Log;

// An object that logs its property events (with the list's count when they arrive) and the value
// writes of its properties.
class Holder : public YObject
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    explicit Holder(Log* sharedLog = nullptr) : log(sharedLog ? sharedLog : &ownLog) {}

    bool PropertyNotify(yObjectListEvent event, YProperty* property, bool dynamic, const char* text) override
    {
        if (event == renameOn && !renameTo.empty())
        {
            const std::string name = std::exchange(renameTo, std::string());
            property->SetPropertyName(name.c_str(), false);
        }
        log->push_back(std::string(GetObjectName()) + ":" + std::to_string(int(event)) + " " +
                       property->GetPropertyName() + (dynamic ? " dyn" : "") + " #" +
                       std::to_string(GetPropertyCount()));
        return true;
    }
    int PlugDataNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, void* data1, void* data2,
                       int value) override
    {
        if (action == yPropertyDataChanged)
            log->push_back(std::string(GetObjectName()) + ":set " +
                           static_cast<YProperty*>(plug)->GetPropertyName());
        return YObject::PlugDataNotify(callstack, action, plug, data1, data2, value);
    }
    bool IsMergeableSrc(YPlug* source) override { return source != refusedSource; }

    Log ownLog;
    Log* log;
    YPlug* refusedSource = nullptr;
    // The next property event of that kind renames its property once.
    yObjectListEvent renameOn = yObjectListEvent::PropertyAdded;
    std::string renameTo;
};

// A class derived from Holder with one built-in (static) property of its own.
class StaticHolder : public Holder
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    explicit StaticHolder(Log* sharedLog = nullptr) : Holder(sharedLog)
    {
        builtIn.SetPropertyInfo("BuiltIn", this);
        builtIn.SetPropertyType(ePropertyDouble);
        PropertyAddToList(&builtIn);
    }
    YPropertyTemplate<double> builtIn;
};

// Destroys a plug (by default the property of the event) at its next property event of a kind.
class EventDestroyer : public StaticHolder
{
public:
    explicit EventDestroyer(Log* sharedLog) : StaticHolder(sharedLog) {}
    bool PropertyNotify(yObjectListEvent event, YProperty* property, bool dynamic, const char* text) override
    {
        if (event == on && armed)
        {
            armed = false;
            (victim ? victim : property)->Destroy(0);
        }
        return Holder::PropertyNotify(event, property, dynamic, text);
    }

    yObjectListEvent on = yObjectListEvent::PropertyAdded;
    bool armed = false;
    YPlug* victim = nullptr;
};

// The shared description the objects below make a property from.
const YPropertyInfo* WhileMadeShared()
{
    static const YPropertyInfo* const shared =
        YPropertyInfo::MakeShared("S", nullptr, nullptr, ePropertyDouble, YPropertyInfo::eDynamic);
    return shared;
}

// Lists two built-in properties from its constructor, "A" twice, and makes "S" from a shared
// description, as the SDK's property objects do, or through PropertyAddToList and
// CreateFixedPropertyFromShared.
class WhileMadeQuiet : public YObject
{
public:
    explicit WhileMadeQuiet(Log*, bool throughAddToList = false)
    {
        for (YPropertyTemplate<double>* property : {&a, &b, &a})
        {
            property->SetPropertyInfo(property == &a ? "A" : "B", this);
            property->SetPropertyType(ePropertyDouble);
            if (throughAddToList)
                PropertyAddToList(property);
            else
                PropertyAddToListWhileMade<WhileMadeQuiet>(property);
        }
        shared = throughAddToList ? CreateFixedPropertyFromShared(WhileMadeShared())
                                  : CreateFixedPropertyFromSharedWhileMade<WhileMadeQuiet>(WhileMadeShared());
    }
    YPropertyTemplate<double> a;
    YPropertyTemplate<double> b;
    YProperty* shared = nullptr;
};

// Hears property events, and lists its own property as the SDK's property objects do.
class WhileMadeLoud : public Holder
{
public:
    explicit WhileMadeLoud(Log* sharedLog) : Holder(sharedLog)
    {
        own.SetPropertyInfo("Own", this);
        own.SetPropertyType(ePropertyDouble);
        PropertyAddToListWhileMade<WhileMadeLoud>(&own);
        CreateFixedPropertyFromSharedWhileMade<WhileMadeLoud>(WhileMadeShared());
    }
    YPropertyTemplate<double> own;
};

// Overrides only the listing, and counts it.
class WhileMadeCounted : public YObject
{
public:
    explicit WhileMadeCounted(Log*)
    {
        own.SetPropertyInfo("Own", this);
        own.SetPropertyType(ePropertyDouble);
        PropertyAddToListWhileMade<WhileMadeCounted>(&own);
    }
    bool PropertyAddToList(YProperty* property) override
    {
        ++listings;
        return YObject::PropertyAddToList(property);
    }
    YPropertyTemplate<double> own;
    int listings = 0;
};

YPLUG_CLASS_INFO_DEFINE(Holder, YObject)
YPLUG_CLASS_INFO_DEFINE(StaticHolder, Holder)

const YClassRegistration kTestClasses[] = {{&Holder::ClassDefinition, -1},
                                           {&StaticHolder::ClassDefinition, -1}};

class ObjectProperties : public ::testing::Test
{
protected:
    // Registering again answers the same ids.
    void SetUp() override { YPlug_RegisterClasses(kTestClasses, 2); }
    void TearDown() override
    {
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            if (YPlug* plug = it->GetPlug()) plug->Destroy(0);
    }
    template <class T = Holder> T* Make(const char* name, Log* sharedLog = nullptr)
    {
        auto* object = new T(sharedLog);
        object->Construct(nullptr);
        object->SetObjectName(name);
        objects.push_back(HdlYPlug(object));
        return object;
    }
    static std::vector<std::string> Names(YObject* object)
    {
        std::vector<std::string> names;
        for (int i = 0; i < object->GetPropertyCount(); i++)
            names.push_back(object->GetProperty(i)->GetPropertyName());
        return names;
    }

    // Outlives the objects, which may still log while TearDown destroys them.
    Log sharedLog;
    std::vector<HdlYPlug> objects;
};

TEST_F(ObjectProperties, AdditionsAndRemovalsAreFramedByPropertyEvents)
{
    Holder* a = Make("A");
    YProperty* x = a->CreatePropertyFromType("X", ePropertyDouble, nullptr, false, false, nullptr);
    YProperty* y = a->CreatePropertyFromType("Y", ePropertyInt, nullptr, false, true, nullptr);
    // Entries by index in list order; none outside the list.
    EXPECT_EQ(a->GetProperty(0), x);
    EXPECT_EQ(a->GetProperty(1), y);
    for (int outside : {-1, 2, INT_MIN, INT_MAX})
        EXPECT_EQ(a->GetProperty(outside), nullptr) << outside;
    EXPECT_EQ(a->PropertyDestroy(x), 0);
    EXPECT_EQ(a->PropertyDestroy(x), 1) << "no longer listed";
    EXPECT_EQ(a->PropertyRemoveFromList(y), 0);
    EXPECT_EQ(a->PropertyIndexRemoveFromList(-1), 1);
    EXPECT_EQ(a->PropertyIndexRemoveFromList(0), 1);
    // 8 and 9 come while the list is unchanged, 11 and 12 after.
    const Log expected = {"A:8 X dyn #0", "A:11 X dyn #1", "A:8 Y dyn #1", "A:11 Y dyn #2",
                          "A:9 X dyn #2", "A:12 X dyn #1", "A:9 Y dyn #1", "A:12 Y dyn #0"};
    EXPECT_EQ(*a->log, expected);
    // Taken out of the list only: the caller now owns it.
    y->Destroy(0);
}

TEST_F(ObjectProperties, CreatePropertyFromTypeMakesTheTwelveValueClasses)
{
    struct Case
    {
        yPropertyType type;
        bool made;
    };
    const Case cases[] = {
        {ePropertyUnknown, false},       {ePropertyInt, true},       {ePropertyBool, true},
        {ePropertyFloat, false},         {ePropertyDouble, true},    {ePropertyCharPtr, false},
        {ePropertyEnum, true},           {ePropertyTime, true},      {ePropertyString, true},
        {ePropertyObject, true},         {ePropertyEvent, false},    {ePropertyStringList, false},
        {ePropertyVector4D, false},      {ePropertyVector3D, true},  {ePropertyColorRGB, true},
        {ePropertyColorRGBA, true},      {ePropertyAction, true},    {ePropertyReference, true},
        {ePropertyVectorElement, false}, {yPropertyType(19), false}, {yPropertyType(-1), false},
    };
    Holder* a = Make("A");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.type));
        const int before = a->GetPropertyCount();
        YProperty* p = a->CreatePropertyFromType("P", c.type, nullptr, true, false, nullptr);
        ASSERT_EQ(p != nullptr, c.made);
        if (!p)
        {
            EXPECT_EQ(a->GetPropertyCount(), before);
            continue;
        }
        EXPECT_EQ(p->GetPropertyType(), c.type);
        EXPECT_TRUE(p->IsDynamic());
        EXPECT_TRUE(p->IsAnimatable());
        EXPECT_FALSE(p->IsUserProperty());
        EXPECT_EQ(p->GetPropertyMin(), 0.0);
        EXPECT_EQ(p->GetPropertyMax(), 100.0);
        EXPECT_EQ(p->GetOwnerObject(), a);
    }
    // The enum and action types hold an int and a bool.
    YProperty* e = a->CreatePropertyFromType("E", ePropertyEnum, nullptr, false, false, nullptr);
    EXPECT_TRUE(e->SetDouble(3.7));
    EXPECT_EQ(e->AsInteger(), 3);
    YProperty* t = a->CreatePropertyFromType("T", ePropertyAction, nullptr, false, false, nullptr);
    EXPECT_TRUE(t->SetInteger(5));
    EXPECT_EQ(t->AsString(), YString("True"));
}

// A property made from the shared description of one made by type is that property's twin: same
// holder class, same description (read, not copied), listed with the same events; null where no
// holder fits or the description is not shared.
TEST_F(ObjectProperties, APropertyMadeFromASharedDescriptionIsTheTwinOfOneMadeByType)
{
    const yPropertyType types[] = {ePropertyInt,      ePropertyBool,      ePropertyDouble, ePropertyEnum,
                                   ePropertyTime,     ePropertyString,    ePropertyObject, ePropertyVector3D,
                                   ePropertyColorRGB, ePropertyColorRGBA, ePropertyAction};
    Holder* a = Make("A");
    Holder* b = Make("B");
    for (const yPropertyType type : types)
    {
        SCOPED_TRACE(int(type));
        YProperty* made = a->CreateFixedPropertyFromType("P", type, nullptr, true);
        ASSERT_NE(made, nullptr);
        const YPropertyInfo* model = YPropertyInfo::MakeShared(*std::as_const(*made).GetPropertyInfo());
        b->log->clear();
        YProperty* twin = b->CreateFixedPropertyFromShared(model);
        ASSERT_NE(twin, nullptr);
        EXPECT_EQ(std::as_const(*twin).GetPropertyInfo(), model);
        EXPECT_EQ(typeid(*twin), typeid(*made));
        EXPECT_STREQ(twin->GetPropertyName(), "P");
        EXPECT_EQ(twin->GetPropertyType(), type);
        EXPECT_TRUE(twin->IsDynamic());
        EXPECT_TRUE(twin->IsAnimatable());
        EXPECT_EQ(twin->GetPropertyMax(), 100.0);
        EXPECT_EQ(twin->GetOwnerObject(), b);
        EXPECT_EQ(b->GetProperty(b->GetPropertyCount() - 1), twin);
        const std::string count = std::to_string(b->GetPropertyCount());
        const std::string before = std::to_string(b->GetPropertyCount() - 1);
        EXPECT_EQ(*b->log, (Log{"B:8 P dyn #" + before, "B:11 P dyn #" + count}));
        // A change takes a copy for this property alone.
        twin->SetPropertyMinMax(-1.0, 1.0);
        EXPECT_NE(std::as_const(*twin).GetPropertyInfo(), model);
        EXPECT_EQ(model->mMin, 0.0);
        EXPECT_EQ(b->PropertyDestroy(twin), 0);
        EXPECT_EQ(a->PropertyDestroy(made), 0);
        delete model; // no property reads it any more
    }
    YProperty* reference = a->CreateFixedPropertyFromType("R", ePropertyReference, nullptr, false);
    ASSERT_NE(reference, nullptr);
    const YPropertyInfo* referenceModel =
        YPropertyInfo::MakeShared(*std::as_const(*reference).GetPropertyInfo());
    const int count = b->GetPropertyCount();
    EXPECT_EQ(b->CreateFixedPropertyFromShared(referenceModel), nullptr);
    EXPECT_EQ(b->CreateFixedPropertyFromShared(std::as_const(*reference).GetPropertyInfo()), nullptr)
        << "not shared";
    EXPECT_EQ(b->CreateFixedPropertyFromShared(nullptr), nullptr);
    EXPECT_EQ(b->GetPropertyCount(), count);
    delete referenceModel;
}

// A property destroyed by its owner's listing event goes at the end of the making, unlisted.
TEST_F(ObjectProperties, APropertyFromASharedDescriptionDestroyedWhileListedGoes)
{
    static const YPropertyInfo* const model =
        YPropertyInfo::MakeShared("Doomed", nullptr, nullptr, ePropertyDouble, YPropertyInfo::eDynamic);
    auto* holder = Make<EventDestroyer>("D");
    const int count = holder->GetPropertyCount();
    holder->armed = true;
    EXPECT_EQ(holder->CreateFixedPropertyFromShared(model), nullptr);
    EXPECT_EQ(holder->GetPropertyCount(), count);
    EXPECT_EQ(holder->FindPropertyByName("Doomed"), nullptr);
}

// A constructor lists without events (and without the holds that guard them) only where no class
// of the object hears them: the list is as PropertyAddToList makes it; a class that overrides the
// events or the listing, itself or through a base, gets them from its constructor as before.
TEST_F(ObjectProperties, AConstructorListsQuietlyOnlyWhereNoClassHearsTheListing)
{
    EXPECT_TRUE(YObject::kListsWithoutCallOut<YObject>);
    EXPECT_TRUE(YObject::kListsWithoutCallOut<WhileMadeQuiet>);
    EXPECT_FALSE(YObject::kListsWithoutCallOut<Holder>);
    EXPECT_FALSE(YObject::kListsWithoutCallOut<StaticHolder>);
    EXPECT_FALSE(YObject::kListsWithoutCallOut<WhileMadeLoud>);
    EXPECT_FALSE(YObject::kListsWithoutCallOut<WhileMadeCounted>);

    auto* quiet = Make<WhileMadeQuiet>("Q");
    auto* twin = new WhileMadeQuiet(nullptr, true);
    twin->Construct(nullptr);
    objects.push_back(HdlYPlug(twin));
    EXPECT_EQ(Names(quiet), (std::vector<std::string>{"A", "B", "S"}));
    EXPECT_EQ(Names(quiet), Names(twin));
    EXPECT_EQ(quiet->GetPropertyListChangeCount(), twin->GetPropertyListChangeCount());
    EXPECT_EQ(quiet->FindPropertyByName("B"), &quiet->b);
    ASSERT_NE(quiet->shared, nullptr);
    EXPECT_EQ(quiet->FindPropertyByName("S"), quiet->shared);
    EXPECT_EQ(quiet->shared->GetOwnerObject(), quiet);
    EXPECT_EQ(static_cast<const YProperty*>(quiet->shared)->GetPropertyInfo(), WhileMadeShared());
    EXPECT_EQ(typeid(*quiet->shared), typeid(*twin->shared));
    EXPECT_EQ(quiet->PropertyRemoveFromList(&quiet->a), 0);
    EXPECT_EQ(Names(quiet), (std::vector<std::string>{"B", "S"}));

    sharedLog.clear();
    Make<WhileMadeLoud>("L", &sharedLog);
    EXPECT_EQ(sharedLog, (Log{":8 Own #0", ":11 Own #1", ":8 S dyn #1", ":11 S dyn #2"}));
    EXPECT_EQ(Make<WhileMadeCounted>("C")->listings, 1);
}

// A removal's events may destroy the property or its owner (whose hold is taken through the
// property it owns): the removal completes, announced by both events, and the destruction after it.
TEST_F(ObjectProperties, ARemovalsEventsMayDestroyThePropertyOrItsOwner)
{
    struct Case
    {
        bool builtIn;
        bool destroyOwner;
        bool propertyLeft; // a dynamic property out of the list is the caller's
    };
    const Case cases[] = {{false, false, false}, {false, true, true}, {true, true, false}};
    for (const Case& c : cases)
        for (const yObjectListEvent on :
             {yObjectListEvent::PropertyRemoveBegin, yObjectListEvent::PropertyRemoved})
        {
            SCOPED_TRACE(std::to_string(c.builtIn) + std::to_string(c.destroyOwner) + " " +
                         std::to_string(int(on)));
            auto* holder = Make<EventDestroyer>("R", &sharedLog);
            YProperty* property = c.builtIn ? &holder->builtIn
                                            : holder->CreatePropertyFromType("Dyn", ePropertyDouble, nullptr,
                                                                             false, false, nullptr);
            const std::string name = property->GetPropertyName();
            const HdlYPlug holderHandle(holder);
            const HdlYPlug propertyHandle(property);
            holder->on = on;
            holder->armed = true;
            holder->victim = c.destroyOwner ? static_cast<YPlug*>(holder) : property;
            sharedLog.clear();
            EXPECT_EQ(holder->PropertyRemoveFromList(property), 0);
            // An owner destroyed then takes its other properties apart after these two.
            ASSERT_GE(sharedLog.size(), 2u);
            EXPECT_EQ(sharedLog[0].substr(0, 5 + name.size()), "R:9 " + name + " ");
            EXPECT_EQ(sharedLog[1].substr(0, 6 + name.size()), "R:12 " + name + " ");
            EXPECT_EQ(holderHandle.IsValid(), !c.destroyOwner);
            EXPECT_EQ(propertyHandle.IsValid(), c.propertyLeft);
            if (YPlug* left = propertyHandle.GetPlug()) left->Destroy(0);
        }
}

TEST_F(ObjectProperties, NewNamesAreNumberedFromZero)
{
    Holder* a = Make("A");
    for (const char* name : {"Color", "Color", "Color", "Color 0", ""})
        a->CreatePropertyFromType(name, ePropertyColorRGB, nullptr, false, false, nullptr);
    a->CreatePropertyFromType("", ePropertyInt, nullptr, false, false, nullptr);
    const std::vector<std::string> expected = {"Color", "Color 0", "Color 1", "Color 0 0", "", " 0"};
    EXPECT_EQ(Names(a), expected);
}

TEST_F(ObjectProperties, DoubleQuotesGoBeforeANameIsMadeUnique)
{
    // a name is stored without its double quotes, so it is compared without them
    Holder* a = Make("A");
    for (const char* name : {"Weight", "Weight\"", "\"Weight\"", "We\"ight 0"})
        a->CreatePropertyFromType(name, ePropertyDouble, nullptr, false, false, nullptr);
    YProperty* renamed = a->CreatePropertyFromType("Other", ePropertyDouble, nullptr, false, false, nullptr);
    EXPECT_TRUE(renamed->SetPropertyName("\"Weight\"", true));
    const std::vector<std::string> expected = {"Weight", "Weight 0", "Weight 1", "Weight 0 0", "Weight 2"};
    EXPECT_EQ(Names(a), expected);
}

// An object with many properties finds them by name through an index that follows additions,
// removals and renames; names are still made unique with the lowest free number, as the plain
// search does.
TEST_F(ObjectProperties, ManyPropertiesAreFoundByNameThroughEveryChange)
{
    Holder* a = Make("A");
    std::vector<YProperty*> colors;
    for (int i = 0; i < 100; i++)
        colors.push_back(a->CreatePropertyFromType("Color", ePropertyDouble, nullptr, false, false, nullptr));
    EXPECT_STREQ(colors[99]->GetPropertyName(), "Color 98");
    EXPECT_EQ(a->FindPropertyByName("Color 57"), colors[58]);
    EXPECT_EQ(a->FindPropertyByName("Color 99"), nullptr);

    // Numbers given up are handed out again, lowest first.
    a->PropertyDestroy(colors[11]);
    colors[4]->Destroy(0);
    ASSERT_TRUE(colors[21]->SetPropertyName("Renamed", false));
    EXPECT_EQ(a->FindPropertyByName("Color 20"), nullptr);
    EXPECT_EQ(a->FindPropertyByName("Renamed"), colors[21]);
    std::vector<std::string> next;
    for (int i = 0; i < 4; i++)
        next.push_back(a->CreatePropertyFromType("Color", ePropertyInt, nullptr, false, false, nullptr)
                           ->GetPropertyName());
    EXPECT_EQ(next, (std::vector<std::string>{"Color 3", "Color 10", "Color 20", "Color 99"}));

    // Of two properties with one name the first in the list is found, whatever order the names
    // were given in.
    auto* first = new YPropertyTemplate<int>(a, "Twin", nullptr, false, nullptr, 0);
    auto* second = new YPropertyTemplate<int>(a, "Twin", nullptr, false, nullptr, 0);
    EXPECT_EQ(a->FindPropertyByName("Twin"), first);
    first->SetPropertyName("Apart", false);
    EXPECT_EQ(a->FindPropertyByName("Twin"), second);
    first->SetPropertyName("Twin", false);
    EXPECT_EQ(a->FindPropertyByName("Twin"), first);
    // Validated renames skip the taken numbers.
    ASSERT_TRUE(second->SetPropertyName("Color 1", true));
    EXPECT_STREQ(second->GetPropertyName(), "Color 100");
    // A name changed behind the property's back is not found under the old one.
    first->GetPropertyInfo()->SetAllocatedName("Hidden");
    EXPECT_EQ(a->FindPropertyByName("Twin"), nullptr);
    EXPECT_EQ(a->FindPropertyByName("Hidden"), first);
}

// Random additions (some renamed by a listener before or after they are listed), removals, plain
// and validated renames over a few names, with duplicates, near-misses in case and blanks, double
// quotes and numbered names: the property found by name is always the first of that name in the
// list, and a new name is the lowest free one a walk over the list gives.
TEST_F(ObjectProperties, FindingByNameMatchesAWalkOverTheList)
{
    Holder* a = Make("A");
    std::mt19937 rng(7);
    auto pick = [&rng](std::size_t count)
    { return std::uniform_int_distribution<std::size_t>(0, count - 1)(rng); };
    const std::vector<std::string> names = {"Color",    "Color 0",   "Color 1",   "Color 2",
                                            "Color 10", "Color 01",  "color",     "Color ",
                                            " Color",   "\"Color\"", "Co\"lor 1", ""};
    auto walk = [a](const std::string& name) -> YProperty*
    {
        for (int i = 0; i < a->GetPropertyCount(); i++)
            if (name == a->GetProperty(i)->GetPropertyName()) return a->GetProperty(i);
        return nullptr;
    };
    auto lowestFree = [&walk](std::string name)
    {
        std::erase(name, '"');
        if (!walk(name)) return name;
        for (int n = 0;; n++)
            if (!walk(name + " " + std::to_string(n))) return name + " " + std::to_string(n);
    };
    for (int step = 0; step < 2000; step++)
    {
        const std::string& name = names[pick(names.size())];
        YProperty* some =
            a->GetPropertyCount() ? a->GetProperty(int(pick(std::size_t(a->GetPropertyCount())))) : nullptr;
        const std::size_t op = pick(7);
        if (op <= 1 || !some)
        {
            const std::string expected = lowestFree(name);
            YProperty* made =
                a->CreatePropertyFromType(name.c_str(), ePropertyInt, nullptr, false, false, nullptr);
            ASSERT_EQ(made->GetPropertyName(), expected) << "step " << step;
        }
        else if (op == 2)
        {
            a->renameOn = pick(2) ? yObjectListEvent::PropertyAdded : yObjectListEvent::PropertyAddBegin;
            a->renameTo = names[pick(names.size())];
            a->CreatePropertyFromType(name.c_str(), ePropertyInt, nullptr, false, false, nullptr);
        }
        else if (op == 3) // a second property of a taken name
            new YPropertyTemplate<int>(a, name.c_str(), nullptr, false, nullptr, 0);
        else if (op == 4 && a->GetPropertyCount() > 20)
            a->PropertyDestroy(some);
        else if (op == 5)
            some->SetPropertyName(name.c_str(), false);
        else if (op == 6)
        {
            some->SetPropertyName(name.c_str(), true);
            EXPECT_EQ(walk(some->GetPropertyName()), some) << "a validated name is not taken before it";
        }
        for (const std::string& known : names)
            ASSERT_EQ(a->FindPropertyByName(known.c_str()), walk(known)) << "step " << step << " " << known;
        for (int n = 0; n < 12; n++)
        {
            const std::string numbered = "Color " + std::to_string(n);
            ASSERT_EQ(a->FindPropertyByName(numbered.c_str()), walk(numbered)) << "step " << step;
        }
    }
    EXPECT_GT(a->GetPropertyCount(), 100) << "long enough for the index";
}

// How a list is searched by name depends on its length and on how often it was searched: a short
// list, a long one searched rarely and a long one searched often (indexed) give the same names.
struct SearchedList
{
    int fillers;
    int searches;
};
const SearchedList kSearchedLists[] = {{0, 0}, {0, 100}, {40, 0}, {40, 3}, {40, 100}};

// The object gets that many properties of other names, then that many searches by name.
void FillAndSearch(YObject* object, const SearchedList& list)
{
    for (int i = 0; i < list.fillers; i++)
        object->CreatePropertyFromType(("F" + std::to_string(i)).c_str(), ePropertyInt, nullptr, false, false, nullptr);
    for (int i = 0; i < list.searches; i++)
        object->FindPropertyByName("Absent");
}

// A clash gets the lowest free number, a built-in property's name is taken like any other, and
// names that differ only in case do not clash.
TEST_F(ObjectProperties, NamesGivenOnClashesDoNotDependOnHowTheListIsSearched)
{
    for (const SearchedList& list : kSearchedLists)
    {
        SCOPED_TRACE(std::to_string(list.fillers) + " properties, " + std::to_string(list.searches) + " searches");
        auto* a = Make<StaticHolder>("A");
        FillAndSearch(a, list);
        std::vector<std::string> made;
        for (const char* name : {"Gain", "Gain", "BuiltIn", "gain", "Gain 0", "GAIN", "Gain", "BuiltIn"})
            made.push_back(
                a->CreatePropertyFromType(name, ePropertyDouble, nullptr, false, true, nullptr)->GetPropertyName());
        const std::vector<std::string> expected = {"Gain",     "Gain 0", "BuiltIn 0", "gain",
                                                   "Gain 0 0", "GAIN",   "Gain 1",    "BuiltIn 1"};
        EXPECT_EQ(made, expected);
        const std::vector<std::string> names = Names(a);
        ASSERT_EQ(names.size(), size_t(1 + list.fillers) + expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), names.end() - std::ptrdiff_t(expected.size())))
            << "listed in the order made";
        EXPECT_EQ(a->FindPropertyByName("BuiltIn"), &a->builtIn);
        EXPECT_STREQ(a->FindPropertyByName("gain")->GetPropertyName(), "gain");
        EXPECT_EQ(a->FindPropertyByName("GAIN 0"), nullptr);
    }
}

// A name changed behind a property's back is met while a clash is numbered: the index is made
// again in the middle of the numbering, and what the numbering remembers goes to the new one.
TEST_F(ObjectProperties, ANameChangedBehindItsBackIsMetWhileAClashIsNumbered)
{
    Holder* a = Make("A");
    FillAndSearch(a, {40, 100});
    auto make = [a](const char* name) -> std::string
    { return a->CreatePropertyFromType(name, ePropertyDouble, nullptr, false, true, nullptr)->GetPropertyName(); };
    for (const char* name : {"Color", "Color 0", "Color 1"})
        EXPECT_EQ(make("Color"), name);
    YProperty* hidden = a->FindPropertyByName("Color 1");
    hidden->GetPropertyInfo()->SetAllocatedName("Hidden");
    EXPECT_EQ(make("Color"), "Color 1");
    EXPECT_EQ(make("Color"), "Color 2");
    EXPECT_EQ(a->FindPropertyByName("Hidden"), hidden);
}

// Makes its properties through the base, then renames the one made or destroys a plug, as an
// override may.
class MakerThatMeddles : public Holder
{
public:
    explicit MakerThatMeddles(Log* sharedLog) : Holder(sharedLog) {}
    YProperty* CreatePropertyFromType(const char* name, yPropertyType type, YDataType* dataType, bool animatable,
                                      bool user, YProperty* referenced) override
    {
        YProperty* made = Holder::CreatePropertyFromType(name, type, dataType, animatable, user, referenced);
        if (made && !renameTo.empty()) made->SetPropertyName(std::exchange(renameTo, std::string()).c_str(), false);
        if (YPlug* doomed = std::exchange(victim, nullptr))
        {
            const bool gone = doomed == made || doomed == this;
            doomed->Destroy(0);
            if (gone) return nullptr;
        }
        return made;
    }
    std::string renameTo;
    YPlug* victim = nullptr;
};

TEST_F(ObjectProperties, AnOverrideOfTheMakingThatRenamesOrDestroysLeavesNamesRight)
{
    for (const SearchedList& list : kSearchedLists)
    {
        SCOPED_TRACE(std::to_string(list.fillers) + " properties, " + std::to_string(list.searches) + " searches");
        auto* a = Make<MakerThatMeddles>("A");
        FillAndSearch(a, list);
        auto make = [a](const char* name) -> std::string
        {
            YProperty* made = a->CreatePropertyFromType(name, ePropertyDouble, nullptr, false, true, nullptr);
            return made ? made->GetPropertyName() : "(none)";
        };
        YProperty* gain = a->CreatePropertyFromType("Gain", ePropertyDouble, nullptr, false, true, nullptr);
        // Renamed without a check into a name the next clash would be given.
        a->renameTo = "Gain 0";
        EXPECT_EQ(make("X"), "Gain 0");
        YProperty* renamed = a->FindPropertyByName("Gain 0");
        EXPECT_EQ(make("Gain"), "Gain 1");
        // The number given up is handed out again.
        a->victim = renamed;
        EXPECT_EQ(make("Y"), "Y");
        EXPECT_EQ(make("Gain"), "Gain 0");
        // Two of one name: the first listed is found, and both count as taken.
        a->renameTo = "Gain";
        EXPECT_EQ(make("Z"), "Gain");
        EXPECT_EQ(a->FindPropertyByName("Gain"), gain);
        EXPECT_EQ(make("Gain"), "Gain 2");
        a->victim = gain;
        EXPECT_EQ(make("W"), "W");
        EXPECT_STREQ(a->FindPropertyByName("Gain")->GetPropertyName(), "Gain") << "the second one";
        EXPECT_EQ(make("Gain"), "Gain 3");
        // The object itself.
        const HdlYPlug held(a);
        a->victim = a;
        EXPECT_EQ(make("V"), "(none)");
        EXPECT_FALSE(held.IsValid());
    }
}

// A listener of the additions destroys the object while a name is made unique and listed.
TEST_F(ObjectProperties, AListenerThatDestroysTheObjectWhileAPropertyIsMade)
{
    for (const yObjectListEvent on : {yObjectListEvent::PropertyAddBegin, yObjectListEvent::PropertyAdded})
        for (const SearchedList& list : kSearchedLists)
        {
            SCOPED_TRACE(std::to_string(int(on)) + ": " + std::to_string(list.fillers) + " properties, " +
                         std::to_string(list.searches) + " searches");
            auto* holder = Make<EventDestroyer>("R", &sharedLog);
            FillAndSearch(holder, list);
            holder->CreatePropertyFromType("Gain", ePropertyDouble, nullptr, false, true, nullptr);
            const HdlYPlug held(holder);
            holder->on = on;
            holder->armed = true;
            holder->victim = holder;
            EXPECT_EQ(holder->CreatePropertyFromType("Gain", ePropertyDouble, nullptr, false, true, nullptr), nullptr);
            EXPECT_FALSE(held.IsValid());
        }
}

TEST_F(ObjectProperties, UserPropertiesRefusedOnObjectsWithFlag0x20)
{
    Holder* a = Make("A");
    a->EnableObjectFlags(kObjectFlagNoUserProperties);
    EXPECT_EQ(a->CreatePropertyFromType("U", ePropertyInt, nullptr, false, true, nullptr), nullptr);
    EXPECT_NE(a->CreatePropertyFromType("P", ePropertyInt, nullptr, false, false, nullptr), nullptr);
    EXPECT_EQ(a->GetPropertyCount(), 1);
}

TEST_F(ObjectProperties, ReferencePropertiesDieWithTheirReferent)
{
    Log& log = sharedLog;
    Holder* light = Make("Light", &log);
    Holder* b = Make("B", &log);
    Holder* c = Make("C", &log);
    YProperty* intensity =
        light->CreatePropertyFromType("Intensity", ePropertyDouble, nullptr, false, false, nullptr);
    YProperty* inB = b->AddUserReferenceProperty(intensity, nullptr);
    YProperty* inC = c->AddUserReferenceProperty(intensity, "Mine");
    ASSERT_TRUE(inB && inC);

    // Destroying a reference leaves its referent.
    HdlYPlug hB(inB), hC(inC), hIntensity(intensity);
    b->PropertyDestroy(inB);
    EXPECT_FALSE(hB.IsValid());
    EXPECT_TRUE(hIntensity.IsValid());

    log.clear();
    EXPECT_EQ(light->PropertyDestroy(intensity), 0);
    EXPECT_FALSE(hIntensity.IsValid());
    EXPECT_FALSE(hC.IsValid());
    EXPECT_EQ(c->GetPropertyCount(), 0);
    const Log expected = {"Light:9 Intensity dyn #1", "C:9 Mine dyn #1", "C:12 Mine dyn #0",
                          "Light:12 Intensity dyn #0"};
    EXPECT_EQ(log, expected);
}

TEST_F(ObjectProperties, AReferenceLetGoByItsReferentDiesUnlessReplaced)
{
    Holder* light = Make("Light");
    Holder* a = Make("A");
    YProperty* intensity =
        light->CreatePropertyFromType("Intensity", ePropertyDouble, nullptr, false, false, nullptr);
    YProperty* color =
        light->CreatePropertyFromType("Color", ePropertyColorRGB, nullptr, false, false, nullptr);
    YProperty* replaced = a->AddUserReferenceProperty(intensity, "Replaced");
    YProperty* cut = a->AddUserReferenceProperty(intensity, "Cut");
    HdlYPlug hReplaced(replaced), hCut(cut);

    EXPECT_TRUE(replaced->ReplaceInSrc(intensity, color, -1));
    EXPECT_TRUE(hReplaced.IsValid());
    EXPECT_EQ(replaced->GetRefProperty(), color);

    intensity->DisconnectDst(cut);
    EXPECT_FALSE(hCut.IsValid());
    EXPECT_EQ(Names(a), (std::vector<std::string>{"Replaced"}));
}

// An object with a built-in property that it lists only when asked.
class LateHolder : public Holder
{
public:
    explicit LateHolder(Log* sharedLog = nullptr) : Holder(sharedLog) { late.SetPropertyInfo("Late", this); }
    void ListLate() { PropertyAddToList(&late); }
    YPropertyTemplate<double> late;
};

TEST_F(ObjectProperties, AReferenceListedBeforeItsReferentLeavesTheRightEntry)
{
    LateHolder* a = Make<LateHolder>("A");
    a->CreatePropertyFromType("First", ePropertyDouble, nullptr, false, false, nullptr);
    YProperty* reference = a->AddUserReferenceProperty(&a->late, "Ref");
    a->CreatePropertyFromType("Last", ePropertyDouble, nullptr, false, false, nullptr);
    a->ListLate();
    ASSERT_EQ(Names(a), (std::vector<std::string>{"First", "Ref", "Last", "Late"}));
    HdlYPlug hReference(reference);
    EXPECT_EQ(a->PropertyDestroy(&a->late), 0);
    EXPECT_FALSE(hReference.IsValid());
    EXPECT_EQ(Names(a), (std::vector<std::string>{"First", "Last"}));
}

TEST_F(ObjectProperties, PropertiesThatFollowEachOtherAreRemovedOnce)
{
    Holder* a = Make("A");
    YProperty* p = a->CreatePropertyFromType("P", ePropertyDouble, nullptr, false, false, nullptr);
    YProperty* q = a->CreatePropertyFromType("Q", ePropertyDouble, nullptr, false, false, nullptr);
    q->ConnectSrc(p);
    p->ConnectSrc(q);
    HdlYPlug hP(p), hQ(q);
    a->log->clear();
    EXPECT_EQ(a->PropertyDestroy(p), 0);
    EXPECT_FALSE(hP.IsValid());
    EXPECT_FALSE(hQ.IsValid());
    EXPECT_EQ(a->GetPropertyCount(), 0);
    const Log expected = {"A:9 P dyn #2", "A:9 Q dyn #2", "A:12 Q dyn #1", "A:12 P dyn #0"};
    EXPECT_EQ(*a->log, expected);
}

TEST_F(ObjectProperties, StaticPropertyIsOnlyDisconnected)
{
    StaticHolder* a = Make<StaticHolder>("A");
    YPlug peer, source;
    a->builtIn.ConnectDst(&peer);
    a->builtIn.ConnectSrc(&source);
    a->log->clear();
    EXPECT_EQ(a->PropertyIndexDestroy(0), 0);
    EXPECT_EQ(a->GetPropertyCount(), 0);
    EXPECT_EQ(a->builtIn.GetDstCount(), 0);
    EXPECT_EQ(a->builtIn.GetSrcCount(), 0);
    EXPECT_EQ(peer.GetSrcCount(), 0);
    EXPECT_EQ(*a->log, (Log{"A:9 BuiltIn #1", "A:12 BuiltIn #0"}));
    a->builtIn.Set(2.5); // still alive
    EXPECT_EQ(a->builtIn.Get(), 2.5);
}

TEST_F(ObjectProperties, UserPropertiesAreCountedAndRemovedAmongTheOthers)
{
    Holder* a = Make("A");
    a->CreatePropertyFromType("S0", ePropertyInt, nullptr, false, false, nullptr);
    YProperty* u0 = a->CreatePropertyFromType("U0", ePropertyInt, nullptr, false, true, nullptr);
    YProperty* s1 = a->CreatePropertyFromType("S1", ePropertyInt, nullptr, false, false, nullptr);
    YProperty* u1 = a->CreatePropertyFromType("U1", ePropertyInt, nullptr, false, true, nullptr);
    EXPECT_EQ(a->GetUserPropertyCount(), 2);
    EXPECT_EQ(a->GetUserProperty(0), u0);
    EXPECT_EQ(a->GetUserProperty(1), u1);
    EXPECT_EQ(a->GetUserProperty(2), nullptr);
    EXPECT_EQ(a->GetUserProperty(-1), nullptr);

    a->RemoveUserProperty(s1); // not a user property
    Holder* b = Make("B");
    YProperty* elsewhere = b->CreatePropertyFromType("U", ePropertyInt, nullptr, false, true, nullptr);
    a->RemoveUserProperty(elsewhere); // not in this list
    a->RemoveUserProperty(5);
    EXPECT_EQ(a->GetPropertyCount(), 4);
    a->RemoveUserProperty(0);
    EXPECT_EQ(Names(a), (std::vector<std::string>{"S0", "S1", "U1"}));
    a->RemoveUserProperty(u1);
    EXPECT_EQ(Names(a), (std::vector<std::string>{"S0", "S1"}));
}

TEST_F(ObjectProperties, UserReferenceProperties)
{
    Holder* light = Make("Light");
    Holder* a = Make("A");
    YProperty* intensity =
        light->CreatePropertyFromType("Intensity", ePropertyDouble, nullptr, true, false, nullptr);
    intensity->SetPropertyMinMax(-5, 5);
    YProperty* object =
        light->CreatePropertyFromType("Target", ePropertyObject, nullptr, false, false, nullptr);

    YProperty* unnamed = a->AddUserReferenceProperty(intensity, nullptr);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_STREQ(unnamed->GetPropertyName(), "Light.Intensity");
    EXPECT_FALSE(unnamed->IsNoAutomaticRename());
    EXPECT_TRUE(unnamed->IsUserProperty());
    EXPECT_TRUE(unnamed->IsAnimatable()) << "as its referent";
    EXPECT_EQ(unnamed->GetRefProperty(), intensity);
    EXPECT_EQ(unnamed->GetPropertyMin(), -5);
    EXPECT_EQ(unnamed->GetPropertyMax(), 5);

    YProperty* named = a->AddUserReferenceProperty(intensity, "Dimmer");
    ASSERT_NE(named, nullptr);
    EXPECT_TRUE(named->IsNoAutomaticRename());

    EXPECT_EQ(a->AddUserReferenceProperty(nullptr, "X"), nullptr);
    EXPECT_EQ(a->AddUserReferenceProperty(object, "X"), nullptr);

    // The half-made property is taken out again when it cannot follow its referent.
    Holder* b = Make("B");
    YPropertyTemplate<double> unlisted;
    unlisted.SetDirection(YPlug::yDirectionSrc); // takes sources, gives no destination
    EXPECT_EQ(b->AddUserReferenceProperty(&unlisted, "R"), nullptr);
    EXPECT_EQ(b->GetPropertyCount(), 0);

    // Searches from the last user property find the first one too.
    EXPECT_EQ(a->GetUserReferencePropertyIndexBasedOnOriginal(intensity), 1);
    EXPECT_EQ(a->GetUserReferencePropertyBasedOnOriginal(intensity), named);
    a->RemoveUserProperty(named);
    EXPECT_EQ(a->GetUserReferencePropertyIndexBasedOnOriginal(intensity), 0);
    EXPECT_EQ(a->GetUserReferencePropertyBasedOnOriginal(intensity), unnamed);
    EXPECT_EQ(a->GetUserReferencePropertyIndexBasedOnOriginal(object), -1);
    EXPECT_EQ(a->GetUserReferencePropertyBasedOnOriginal(object), nullptr);
}

TEST_F(ObjectProperties, ClonesKeepTypeNameLimitsAndReferent)
{
    Holder* a = Make("A");
    Holder* b = Make("B");
    YDataType* visibility = YDataTypeGet("Visibility");
    ASSERT_NE(visibility, nullptr);
    YProperty* animatable = a->CreatePropertyFromType("Vis", ePropertyInt, visibility, true, true, nullptr);
    animatable->SetPropertyMinMax(1, 2);
    YProperty* plain = a->CreatePropertyFromType("Text", ePropertyString, nullptr, false, true, nullptr);
    YProperty* target = b->CreatePropertyFromType("Target", ePropertyDouble, nullptr, false, false, nullptr);
    YProperty* reference = a->AddUserReferenceProperty(target, "Ref");
    a->CreatePropertyFromType("Static", ePropertyInt, nullptr, false, false, nullptr);

    Holder* c = Make("C");
    c->CloneUserProperties(a);
    ASSERT_EQ(Names(c), (std::vector<std::string>{"Vis", "Text", "Ref"}));
    YProperty* vis = c->GetProperty(0);
    EXPECT_EQ(vis->GetPropertyType(), ePropertyDouble) << "from the data type";
    EXPECT_EQ(vis->GetPropertyDataType(), visibility);
    EXPECT_TRUE(vis->IsAnimatable());
    EXPECT_EQ(vis->GetPropertyMin(), 1);
    EXPECT_EQ(vis->GetPropertyMax(), 2);
    EXPECT_EQ(c->GetProperty(1)->GetPropertyType(), plain->GetPropertyType());
    EXPECT_EQ(c->GetProperty(2)->GetRefProperty(), target);
    EXPECT_EQ(c->CloneUserProperty(nullptr), nullptr);
    EXPECT_NE(reference, nullptr);

    // Cloning from itself clones each user property once.
    c->CloneUserProperties(c);
    EXPECT_EQ(Names(c), (std::vector<std::string>{"Vis", "Text", "Ref", "Vis 0", "Text 0", "Ref 0"}));
    c->CloneUserProperties(nullptr);
    EXPECT_EQ(c->GetPropertyCount(), 6);
}

TEST_F(ObjectProperties, TransfersCopyStaticValuesThenUserValues)
{
    Log& log = sharedLog;
    StaticHolder* from = Make<StaticHolder>("From", &log);
    StaticHolder* to = Make<StaticHolder>("To", &log);
    from->builtIn.Set(4.0);
    auto* u = static_cast<YPropertyTemplate<int>*>(
        from->CreatePropertyFromType("U", ePropertyInt, nullptr, false, true, nullptr));
    u->Set(9);
    // At another index than in the source, so that only the user pass matches it.
    to->CreatePropertyFromType("Extra", ePropertyInt, nullptr, false, false, nullptr);
    auto* mine = static_cast<YPropertyTemplate<int>*>(
        to->CreatePropertyFromType("U", ePropertyInt, nullptr, false, true, nullptr));

    log.clear();
    to->TransferPropertiesFrom(*from, YObject::yTransferStatic | YObject::yTransferUser);
    EXPECT_EQ(log, (Log{"To:set BuiltIn", "To:set U"}));
    EXPECT_EQ(to->builtIn.Get(), 4.0);
    EXPECT_EQ(mine->Get(), 9);

    // From an object of an unrelated class, or from itself: nothing.
    Holder* plainHolder = Make("Plain", &log);
    log.clear();
    plainHolder->TransferPropertiesFrom(*from, YObject::yTransferStatic | YObject::yTransferUser);
    to->TransferPropertiesFrom(*to, YObject::yTransferStatic | YObject::yTransferUser);
    EXPECT_TRUE(log.empty());

    // Animatable properties are not copied as static values.
    to->builtIn.GetPropertyInfo()->ModifyFlag(YPropertyInfo::eAnimatable, true);
    from->builtIn.Set(7.0);
    to->TransferStaticPropertiesFrom(*from);
    EXPECT_EQ(to->builtIn.Get(), 4.0);
}

TEST_F(ObjectProperties, SubstituteRelationMatchesPropertiesByName)
{
    Holder* oldObject = Make("Old");
    Holder* newObject = Make("New");
    YProperty* oldA = oldObject->CreatePropertyFromType("A", ePropertyDouble, nullptr, false, false, nullptr);
    YProperty* oldB = oldObject->CreatePropertyFromType("B", ePropertyDouble, nullptr, false, false, nullptr);
    newObject->CreatePropertyFromType("B", ePropertyDouble, nullptr, false, false, nullptr);
    YProperty* newA = newObject->CreatePropertyFromType("A", ePropertyDouble, nullptr, false, false, nullptr);
    YPlug driverA, driverB, parent;
    oldA->ConnectSrc(&driverA);
    oldB->ConnectSrc(&driverB);
    oldObject->ConnectDst(&parent);

    YMergeInfo info;
    oldObject->SubstituteRelation(YObject::yRelationSources, *oldObject, *newObject, info);
    EXPECT_EQ(oldA->GetSrcCount(), 0);
    EXPECT_TRUE(newA->IsConnectedSrc(&driverA));
    EXPECT_TRUE(newObject->FindPropertyByName("B")->IsConnectedSrc(&driverB));
    EXPECT_TRUE(oldObject->IsConnectedDst(&parent)) << "destinations stay";

    oldObject->SubstituteRelation(YObject::yRelationDestinations, *oldObject, *newObject, info);
    EXPECT_TRUE(newObject->IsConnectedDst(&parent));
    EXPECT_FALSE(oldObject->IsConnectedDst(&parent));
    EXPECT_TRUE(oldObject->SubstituteRelation(YObject::yRelation(3), *oldObject, *newObject, info));
}

TEST_F(ObjectProperties, MergeLeavesSourcesThatMergeThemselvesAndRefusedOnes)
{
    Holder* oldObject = Make("Old");
    Holder* newObject = Make("New");
    Holder* merging = Make("Merging");
    Holder* shared = Make("Shared");
    Holder* refused = Make("Refused");
    Holder* moving = Make("Moving");
    for (Holder* child : {merging, shared, refused, moving})
        oldObject->ConnectSrc(child);
    newObject->ConnectSrc(shared);
    oldObject->refusedSource = refused;

    YMergeInfo info;
    info.oldObjects.InternalAdd(HdlYObject(merging));
    oldObject->SubstituteRelation(YObject::yRelationSources, *oldObject, *newObject, info);
    // Those that merge by themselves or are already there are only let go; a refused one stays.
    EXPECT_FALSE(oldObject->IsConnectedSrc(merging));
    EXPECT_FALSE(newObject->IsConnectedSrc(merging));
    EXPECT_FALSE(oldObject->IsConnectedSrc(shared));
    EXPECT_TRUE(oldObject->IsConnectedSrc(refused));
    EXPECT_FALSE(newObject->IsConnectedSrc(refused));
    EXPECT_TRUE(newObject->IsConnectedSrc(moving));
    EXPECT_EQ(newObject->GetSrcCount(), 2);
}

TEST_F(ObjectProperties, AReferenceThatDiesDuringAMergeIsLeftAlone)
{
    Holder* source = Make("Source");
    Holder* oldObject = Make("Old");
    Holder* newObject = Make("New");
    YProperty* target = source->CreatePropertyFromType("T", ePropertyDouble, nullptr, false, false, nullptr);
    YProperty* reference = oldObject->AddUserReferenceProperty(target, "R");
    YProperty* after =
        oldObject->CreatePropertyFromType("S", ePropertyDouble, nullptr, false, false, nullptr);
    newObject->CreatePropertyFromType("R", ePropertyDouble, nullptr, false, false, nullptr);
    YProperty* partner =
        newObject->CreatePropertyFromType("S", ePropertyDouble, nullptr, false, false, nullptr);
    YPlug driver;
    after->ConnectSrc(&driver);
    HdlYPlug hReference(reference);

    // The source object merges by itself, so the reference is let go of its referent and dies.
    YMergeInfo info;
    info.oldObjects.InternalAdd(HdlYObject(source));
    oldObject->SubstituteRelation(YObject::yRelationSources, *oldObject, *newObject, info);
    EXPECT_FALSE(hReference.IsValid());
    EXPECT_TRUE(partner->IsConnectedSrc(&driver)) << "the properties after it still merge";
}

TEST_F(ObjectProperties, MergeOverTakesValuesAndNameAndDestroysTheOther)
{
    StaticHolder* survivor = Make<StaticHolder>("Survivor");
    StaticHolder* other = Make<StaticHolder>("Other");
    other->SetObjectPrefixName("Scene");
    survivor->builtIn.Set(3.0);
    HdlYPlug hOther(other);
    YMergeInfo info;
    IApplyManager apply;

    EXPECT_FALSE(survivor->MergeOver(*other, YObject::yMergeSources, apply, info));
    EXPECT_TRUE(survivor->MergeOver(*other, YObject::yMergeValues, apply, info));
    EXPECT_EQ(other->builtIn.Get(), 3.0) << "the other takes this object's values";
    EXPECT_TRUE(survivor->MergeOver(*other, YObject::yMergeReplace, apply, info));
    EXPECT_FALSE(hOther.IsValid());
    EXPECT_STREQ(survivor->GetObjectName(), "Other");
    EXPECT_STREQ(survivor->GetObjectPrefixName(), "Scene");

    // An object does not take itself over.
    EXPECT_FALSE(survivor->MergeOver(*survivor, YObject::yMergeReplace | YObject::yMergeValues, apply, info));
    EXPECT_STREQ(survivor->GetObjectName(), "Other");
}

TEST_F(ObjectProperties, IsMergeableAsksTheDestinationsOwners)
{
    Holder* object = Make("O");
    Holder* parent = Make("P");
    Holder* refusing = Make("R");
    YProperty* slot =
        refusing->CreatePropertyFromType("Slot", ePropertyObject, nullptr, false, false, nullptr);
    object->ConnectDst(parent);
    EXPECT_TRUE(object->IsMergeable());
    object->ConnectDst(slot);
    refusing->refusedSource = object;
    EXPECT_FALSE(object->IsMergeable()) << "asked of the property's owner";
}

TEST_F(ObjectProperties, FillOldToNewSetPairsByIndexOnce)
{
    Holder* old0 = Make("Old0");
    Holder* old1 = Make("Old1");
    Holder* new0 = Make("New0");
    Holder* new1 = Make("New1");
    YMergeInfo info;
    info.oldObjects.InternalAdd(HdlYObject(old0));
    info.oldObjects.InternalAdd(HdlYObject(old1));
    info.newObjects.InternalAdd(HdlYObject(new0));
    info.newObjects.InternalAdd(HdlYObject(new1));
    YObject::FillOldToNewSet(info);
    EXPECT_EQ(info.oldToNew.GetCount(), 2);
    EXPECT_EQ(info.oldToNew.Get(reinterpret_cast<uintptr_t>(static_cast<YObject*>(old1))),
              reinterpret_cast<uintptr_t>(static_cast<YObject*>(new1)));
    info.newObjects.InternalAdd(HdlYObject(old0));
    YObject::FillOldToNewSet(info);
    EXPECT_EQ(info.oldToNew.GetCount(), 2) << "only an empty set is filled";
}

} // namespace
