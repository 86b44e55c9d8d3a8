// The SDK manager: name prefixing, the user-property kind made, found and destroyed through a
// derived manager's allocators too, published user properties going alone, with their node, from
// a listener or after their manager, the object list under many destroys, and the SDK use count
// that starts and stops the foundation library with the object layer.
#include "scene/tests/scenetest.h"

#include <memory>
#include <string>
#include <vector>

#include "foundation/ymemory.h"
#include "foundation/ytemporaryfilemanager.h"
#include "objectmodel/yhandle.h"
#include "objectmodel/yplugfilter.h"
#include "objectmodel/yryxuserproperty.h"

using namespace scenetest;

namespace
{

using Manager = SceneTest;

TEST(ManagerNames, PrefixNameKeepsWhatFollowsTheFirstSeparator)
{
    struct Case
    {
        const char* prefix;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"Material::", "Model::Red", "Material::Red"},
        {"Model::", "a::b::c", "Model::b::c"},
        {"Pose::", "", "Pose::Name"},
        {nullptr, " x:y ", " x:y "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(YRyxSdkManager::PrefixName(c.prefix, c.name)), c.expected)
            << (c.prefix ? c.prefix : "null") << " " << (c.name ? c.name : "null");
}

TEST_F(Manager, UserPropertiesAreMadeFromADescriptionOrAProperty)
{
    struct Case
    {
        const char* name;
        const char* typeName;
        const char* label;
        bool made;
    };
    const Case cases[] = {
        {"Gain", "Real", "Gain", true},
        {"Gain", nullptr, "", true},
        {nullptr, "Real", "", false},
        {"Gain", "Real", nullptr, false},
    };
    for (const Case& c : cases)
    {
        YRyxUserProperty* user = manager.CreateYRyxUserProperty(c.name, c.typeName, c.label);
        EXPECT_EQ(user != nullptr, c.made)
            << (c.name ? c.name : "null") << " " << (c.label ? c.label : "null");
        if (user) { EXPECT_EQ(&user->GetSdkManager(), &manager); }
    }
    EXPECT_EQ(manager.CreateYRyxUserProperty(static_cast<YProperty*>(nullptr)), nullptr);

    ObjectPtr object = MakeObject();
    YRyxUserProperty* bound = manager.CreateYRyxUserProperty(object->intensity);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->GetBoundProperty(), object->intensity);
    EXPECT_EQ(std::string(bound->GetName()), "Intensity");
}

TEST_F(Manager, LookupsAndDestroysAnswerForWhatTheManagerHolds)
{
    YRyxUserProperty* first = manager.CreateYRyxUserProperty("Gain", "Real", "");
    YRyxUserProperty* second = manager.CreateYRyxUserProperty("Gain", "Integer", "");
    EXPECT_EQ(manager.FindYRyxUserProperty("Gain"), first);
    EXPECT_EQ(manager.FindYRyxUserProperty("gain"), nullptr);
    EXPECT_EQ(manager.FindYRyxUserProperty(nullptr), nullptr);
    // A lookup that finds nothing leaves the error alone.
    EXPECT_EQ(manager.GetLastErrorID(), -1);

    EXPECT_TRUE(manager.DestroyYRyxUserProperty(first));
    EXPECT_EQ(manager.FindYRyxUserProperty("Gain"), second);
    EXPECT_FALSE(manager.DestroyYRyxUserProperty(first));
    EXPECT_EQ(manager.GetLastErrorID(), 0);
    EXPECT_STREQ(manager.GetLastErrorString(), "Object not found");
    manager.GetError().ClearLastError();
    EXPECT_FALSE(manager.DestroyYRyxUserProperty(nullptr));
    EXPECT_EQ(manager.GetLastErrorID(), 0);

    YRyxSdkManager other;
    YRyxUserProperty* foreign = other.CreateYRyxUserProperty("Gain", "Real", "");
    EXPECT_FALSE(manager.DestroyYRyxUserProperty(foreign));
    EXPECT_EQ(other.FindYRyxUserProperty("Gain"), foreign);

    manager.Clear();
    EXPECT_EQ(manager.FindYRyxUserProperty("Gain"), nullptr);
}

// A derived manager makes its own user properties and may refuse some.
class CountingManager : public YRyxSdkManager
{
public:
    YRyxUserProperty* AllocateYRyxUserProperty(const char* name, const char* typeName,
                                               const char* label) override
    {
        ++allocations;
        if (name && std::string(name) == "refused") return nullptr;
        return YRyxSdkManager::AllocateYRyxUserProperty(name, typeName, "from the derived manager");
    }
    using YRyxSdkManager::AllocateYRyxUserProperty;

    int allocations = 0;
};

TEST(DerivedManager, AllocatesThroughItsOwnOverrides)
{
    auto manager = std::make_unique<CountingManager>();
    EXPECT_EQ(manager->CreateYRyxUserProperty("refused", "Real", ""), nullptr);
    EXPECT_EQ(manager->FindYRyxUserProperty("refused"), nullptr);
    YRyxUserProperty* user = manager->CreateYRyxUserProperty("Gain", "Real", "");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(std::string(user->GetLabel(false)), "from the derived manager");
    EXPECT_EQ(manager->allocations, 2);
    YRyxSdkManager* base = manager.release();
    delete base;
}

TEST_F(Manager, ManyUserPropertiesComeAndGoInAnyOrder)
{
    // Destroyed from the front, the back and the middle, with lookups between.
    std::vector<YRyxUserProperty*> made;
    for (int i = 0; i < 300; ++i)
        made.push_back(manager.CreateYRyxUserProperty(("P" + std::to_string(i)).c_str(), "Real", ""));
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(manager.DestroyYRyxUserProperty(made[size_t(i)]));
    for (int i = 299; i >= 250; --i)
        ASSERT_TRUE(manager.DestroyYRyxUserProperty(made[size_t(i)]));
    for (int i = 100; i < 250; i += 2)
        ASSERT_TRUE(manager.DestroyYRyxUserProperty(made[size_t(i)]));
    EXPECT_EQ(manager.FindYRyxUserProperty("P99"), nullptr);
    EXPECT_EQ(manager.FindYRyxUserProperty("P101"), made[101]);
    EXPECT_EQ(manager.FindYRyxUserProperty("P249"), made[249]);
    EXPECT_EQ(manager.FindYRyxUserProperty("P250"), nullptr);
    manager.CreateYRyxUserProperty("P101", "Real", "");
    EXPECT_EQ(manager.FindYRyxUserProperty("P101"), made[101]);
}

// Every property of the node's handler published once, in the handler's order, bound and
// handled by it.
void ExpectManagerPublished(YRyxNode* node)
{
    YRyxPropertyHandler* handler = node->GetPropertyHandler();
    ASSERT_NE(handler, nullptr);
    ASSERT_EQ(node->GetPropertyCount(), handler->GetPropertyCount());
    for (int i = 0; i < handler->GetPropertyCount(); ++i)
    {
        YRyxUserProperty* user = node->GetProperty(i);
        ASSERT_EQ(user->GetBoundProperty(), handler->GetProperty(i)) << i;
        EXPECT_EQ(std::string(user->GetName()), handler->GetProperty(i)->GetPropertyName());
        EXPECT_EQ(user->GetPropertyHandler(), handler);
        EXPECT_EQ(node->GetProperty(handler->GetProperty(i)), user);
    }
}

// A derived manager that makes the user properties of built-in properties itself, as the base
// would, and records the properties it was asked for.
class PublishingManager : public YRyxSdkManager
{
public:
    YRyxUserProperty* AllocateYRyxUserProperty(YProperty* property) override
    {
        asked.push_back(property);
        return YRyxSdkManager::AllocateYRyxUserProperty(property);
    }
    using YRyxSdkManager::AllocateYRyxUserProperty;

    std::vector<const YProperty*> asked;
};

// What a node's publishing leaves: each user property's name, flags and handler, the property it is
// bound to (by place in the handler's list) and that property's animated flag, in attachment order.
std::vector<std::string> PublishedState(YRyxNode* node)
{
    std::vector<std::string> state;
    YRyxPropertyHandler* handler = node->GetPropertyHandler();
    for (int i = 0; i < node->GetPropertyCount(); ++i)
    {
        YRyxUserProperty* user = node->GetProperty(i);
        int at = -1;
        for (int k = 0; k < handler->GetPropertyCount(); ++k)
            if (handler->GetProperty(k) == user->GetBoundProperty()) at = k;
        state.push_back(std::string(user->GetName()) + " at " + std::to_string(at) + " flags " +
                        std::to_string(user->GetFlag(YRyxUserProperty::eAnimatable)) +
                        std::to_string(user->GetFlag(YRyxUserProperty::eUser)) +
                        std::to_string(user->GetFlag(YRyxUserProperty::eTemporary)) +
                        (user->GetPropertyHandler() == handler ? " handled" : " not handled") +
                        (at >= 0 && handler->GetProperty(at)->IsAnimated() ? " animated" : ""));
    }
    return state;
}

// A node's built-in properties are published alike by the base manager and by a derived one, and
// the derived one's allocator is asked once for each property, in list order.
TEST(DerivedManager, NodesPublishTheSameAndADerivedAllocatorIsAskedForEveryProperty)
{
    YRyxSdkManager base;
    PublishingManager derived;
    YRyxNode* plain = base.CreateYRyxNode("Plain");
    YRyxNode* made = derived.CreateYRyxNode("Plain");
    const std::vector<std::string> published = PublishedState(plain);
    ASSERT_EQ(published.size(), 54u);
    EXPECT_EQ(PublishedState(made), published);
    ExpectManagerPublished(plain);
    ExpectManagerPublished(made);
    YRyxPropertyHandler* handler = made->GetPropertyHandler();
    ASSERT_EQ(derived.asked.size(), std::size_t(handler->GetPropertyCount()));
    for (int i = 0; i < handler->GetPropertyCount(); ++i)
        EXPECT_EQ(derived.asked[std::size_t(i)], handler->GetProperty(i)) << i;
    int animated = 0;
    for (const std::string& entry : published)
        animated += entry.ends_with(" animated") ? 1 : 0;
    EXPECT_EQ(animated, 4);
}

// A derived allocator that, asked for the tenth property, attaches to the node a user property bound
// to the twentieth ahead of the walk: that one is not published again.
class AheadManager : public YRyxSdkManager
{
public:
    YRyxUserProperty* AllocateYRyxUserProperty(YProperty* property) override
    {
        if (++calls == 10)
        {
            auto* properties = static_cast<YRyxNodeProperties*>(property->GetOwnerObject());
            YRyxUserProperty* ahead = CreateYRyxUserProperty(properties->GetProperty(20));
            ahead->SetPropertyHandler(properties);
            properties->GetYRyxNode()->AddProperty(ahead);
        }
        return YRyxSdkManager::AllocateYRyxUserProperty(property);
    }
    using YRyxSdkManager::AllocateYRyxUserProperty;

    int calls = 0;
};

TEST(DerivedManager, AUserPropertyAttachedByTheAllocatorIsNotPublishedAgain)
{
    AheadManager manager;
    YRyxNode* node = manager.CreateYRyxNode("Ahead");
    YRyxPropertyHandler* handler = node->GetPropertyHandler();
    ASSERT_EQ(node->GetPropertyCount(), handler->GetPropertyCount());
    for (int k = 0; k < handler->GetPropertyCount(); ++k)
    {
        int bound = 0;
        for (int i = 0; i < node->GetPropertyCount(); ++i)
            bound += node->GetProperty(i)->GetBoundProperty() == handler->GetProperty(k) ? 1 : 0;
        EXPECT_EQ(bound, 1) << k;
    }
    EXPECT_EQ(node->GetProperty(9)->GetBoundProperty(), handler->GetProperty(20));
}

TEST_F(Manager, APublishedUserPropertyGoesBeforeOrAfterItsNode)
{
    for (const bool propertyFirst : {true, false})
    {
        SCOPED_TRACE(propertyFirst ? "property first" : "node first");
        YRyxNode* node = MakeNode("Gone");
        YRyxNode* neighbour = MakeNode("Kept");
        YRyxUserProperty* rotation = node->FindPropertyByName("Lcl Rotation");
        ASSERT_NE(rotation, nullptr);
        if (propertyFirst)
        {
            node->RemoveProperty(rotation);
            ASSERT_TRUE(manager.DestroyYRyxUserProperty(rotation));
            EXPECT_EQ(node->FindPropertyByName("Lcl Rotation"), nullptr);
            EXPECT_NE(node->FindPropertyByName("Lcl Scaling"), nullptr);
            ASSERT_TRUE(manager.DestroyYRyxNode(node, false));
        }
        else
        {
            ASSERT_TRUE(manager.DestroyYRyxNode(node, false));
            // Still the manager's, it reads as unbound.
            EXPECT_EQ(rotation->GetBoundProperty(), nullptr);
            EXPECT_EQ(std::string(rotation->GetName()), "");
            ASSERT_TRUE(manager.DestroyYRyxUserProperty(rotation));
        }
        EXPECT_FALSE(manager.DestroyYRyxUserProperty(rotation));
        // The room given back serves the next node; the neighbour's stay as they were.
        YRyxNode* next = MakeNode("Next");
        ExpectManagerPublished(next);
        ExpectManagerPublished(neighbour);
        EXPECT_EQ(next->FindPropertyByName("Lcl Rotation")->GetBoundProperty(),
                  next->GetProperties()->FindPropertyByName("Lcl Rotation"));
        manager.Clear();
    }
}

TEST_F(Manager, AListenerDestroysANodeAndAUserPropertyWhileNodesAreMade)
{
    YRyxNode* writer = MakeNode("Writer");
    YRyxNode* victim = MakeNode("Victim");
    YRyxNode* made = nullptr;
    YRyxUserProperty* visibility = writer->FindPropertyByName("Visibility");
    ASSERT_NE(visibility, nullptr);
    const int published = writer->GetPropertyCount();
    DataListener listener;
    writer->GetProperties()->RegisterNotify(&listener);
    listener.onNotify = [&]
    {
        if (made) return;
        // The user property whose write is under way goes when the write ends.
        writer->RemoveProperty(visibility);
        EXPECT_TRUE(manager.DestroyYRyxUserProperty(visibility));
        EXPECT_TRUE(manager.DestroyYRyxNode(victim, false));
        made = MakeNode("Made");
    };
    visibility->SetDefaultValue(0.25);
    writer->GetProperties()->RemoveNotify(&listener);
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(manager.DestroyYRyxUserProperty(visibility));
    // Detached, it took its bound property along; the writer's others stand as they were.
    EXPECT_EQ(writer->GetPropertyCount(), published - 1);
    EXPECT_EQ(writer->FindPropertyByName("Visibility"), nullptr);
    EXPECT_EQ(writer->GetProperties()->FindPropertyByName("Visibility"), nullptr);
    ExpectManagerPublished(writer);
    ExpectManagerPublished(made);
    ExpectManagerPublished(MakeNode("After"));
    EXPECT_EQ(manager.GetYRyxNodeCount(), 3);
}

TEST_F(Manager, AUserPropertyHeldOutlivesItsManager)
{
    // Its room goes when the hold ends (LeakSanitizer finds it kept, AddressSanitizer freed early).
    auto* other = new YRyxSdkManager;
    YRyxNode* node = other->CreateYRyxNode("Held");
    YRyxUserProperty* user = node->GetProperty(0);
    YRyxUserProperty* made = other->CreateYRyxUserProperty("Gain", "Real", "Label");
    {
        YRyxUserProperty::Hold holdUser(user);
        YRyxUserProperty::Hold holdMade(made);
        delete other;
        EXPECT_EQ(user->GetBoundProperty(), nullptr);
        EXPECT_EQ(std::string(made->GetLabel(false)), "Label");
    }
}

// A manager whose nodes and markers log their destruction.
class LoggingManager : public YRyxSdkManager
{
public:
    class Node : public YRyxNode
    {
    public:
        Node(LoggingManager& manager, const char* name) : YRyxNode(manager, name), log(manager.log) {}
        ~Node() override { log.push_back(GetName()); }
        std::vector<std::string>& log;
    };
    class Marker : public YRyxMarker
    {
    public:
        explicit Marker(LoggingManager& manager) : YRyxMarker(manager), log(manager.log) {}
        ~Marker() override { log.push_back(std::string("marker of ") + (GetNode() ? GetNode()->GetName() : "none")); }
        std::vector<std::string>& log;
    };

    YRyxNode* AllocateYRyxNode(const char* name) override { return new Node(*this, name); }
    YRyxMarker* AllocateYRyxMarker() override { return new Marker(*this); }

    std::vector<std::string> log;
};

TEST_F(Manager, NodesAreNamedWithTheModelPrefixAndListed)
{
    struct Case
    {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {{"Cube", "Model::Cube"}, {"", "Model::Name"}, {nullptr, "Model::Name"},
                          {"Material::Red", "Model::Red"}, {"a::b::c", "Model::b::c"}};
    for (const Case& c : cases)
    {
        YRyxNode* node = manager.CreateYRyxNode(c.name);
        EXPECT_STREQ(node->GetName(), c.expected);
        EXPECT_EQ(manager.GetYRyxNode(manager.GetYRyxNodeCount() - 1), node);
    }
    EXPECT_EQ(manager.GetYRyxNodeCount(), 5);
    EXPECT_EQ(manager.GetYRyxNode(-1), nullptr);
    EXPECT_EQ(manager.GetYRyxNode(5), nullptr);

    EXPECT_TRUE(manager.DestroyYRyxNode(manager.GetYRyxNode(1), false));
    EXPECT_STREQ(manager.GetYRyxNode(1)->GetName(), "Model::Name");
    YRyxNode* first = manager.GetYRyxNode(0);
    EXPECT_TRUE(manager.DestroyYRyxNode(first, true));
    EXPECT_FALSE(manager.DestroyYRyxNode(first, true));
    EXPECT_EQ(manager.GetLastErrorID(), 0);
    manager.GetError().ClearLastError();
    EXPECT_FALSE(manager.DestroyYRyxNodeAttribute(nullptr));
    EXPECT_EQ(manager.GetLastErrorID(), 0);
    manager.Clear();
    EXPECT_EQ(manager.GetYRyxNodeCount(), 0);
}

TEST(ManagerNodes, RecursiveDestroyTakesSubtreeAfterSubtree)
{
    // A
    //   B (marker)
    //     D
    //   C
    //   foreign (made by another manager)
    YRyxSdkManager other;
    LoggingManager manager;
    YRyxNode* a = manager.CreateYRyxNode("A");
    YRyxNode* b = manager.CreateYRyxNode("B");
    YRyxNode* c = manager.CreateYRyxNode("C");
    YRyxNode* d = manager.CreateYRyxNode("D");
    YRyxNode* kept = manager.CreateYRyxNode("Kept");
    YRyxNode* foreign = other.CreateYRyxNode("Foreign");
    a->AddChild(b);
    b->AddChild(d);
    a->AddChild(c);
    a->AddChild(foreign);
    b->SetNodeAttribute(manager.CreateYRyxMarker());

    // The foreign child is left alone and makes the answer false; the rest goes.
    EXPECT_FALSE(manager.DestroyYRyxNode(a, true));
    EXPECT_EQ(manager.log, (std::vector<std::string>{"Model::D", "marker of none", "Model::B", "Model::C",
                                                     "Model::A"}));
    EXPECT_EQ(manager.GetYRyxNodeCount(), 1);
    EXPECT_EQ(manager.GetYRyxNode(0), kept);
    EXPECT_EQ(foreign->GetParent(), nullptr);

    // An attribute the manager does not list is detached and left to its maker.
    auto* attribute = new TestAttribute(manager, YRyxNodeAttribute::eNull);
    kept->SetNodeAttribute(attribute);
    EXPECT_FALSE(manager.DestroyYRyxNode(kept, true));
    EXPECT_EQ(attribute->GetNode(), nullptr);
    attribute->Destroy();
    EXPECT_EQ(manager.GetYRyxNodeCount(), 0);
}

TEST(ManagerNodes, ClearFreesAttachedAttributesAndHierarchies)
{
    LoggingManager manager;
    YRyxNode* root = manager.CreateYRyxNode("Root");
    YRyxNode* child = manager.CreateYRyxNode("Child");
    root->AddChild(child);
    child->SetNodeAttribute(manager.CreateYRyxMarker());
    manager.Clear();
    // The attribute left its node before it was freed.
    EXPECT_EQ(manager.log, (std::vector<std::string>{"marker of none", "Model::Root", "Model::Child"}));
    EXPECT_EQ(manager.GetYRyxNodeCount(), 0);
}

TEST(ManagerNodes, NodesWorkAfterTheFoundationRestarted)
{
    for (int round = 0; round < 2; ++round)
    {
        YRyxSdkManager manager;
        YRyxNode* parent = manager.CreateYRyxNode("Parent");
        YRyxNode* child = manager.CreateYRyxNode("Child");
        EXPECT_TRUE(parent->AddChild(child)) << round;
        EXPECT_EQ(parent->GetChild(0), child) << round;
        EXPECT_EQ(child->GetParent(), parent) << round;
        EXPECT_EQ(parent->FindChild("Child"), child) << round;
    }
}

TEST(SdkObjectList, KeepsCreationOrderThroughGaps)
{
    int items[200];
    YRyxSdkObjectList<int> list;
    for (int& item : items)
        list.Add(&item);
    for (int i = 0; i < 200; i += 3)
        EXPECT_TRUE(list.Remove(&items[i]));
    EXPECT_FALSE(list.Remove(&items[0]));
    std::vector<int*> expected;
    for (int i = 0; i < 200; ++i)
        if (i % 3) expected.push_back(&items[i]);
    ASSERT_EQ(list.GetCount(), int(expected.size()));
    for (int i = 0; i < list.GetCount(); ++i)
        EXPECT_EQ(list.Get(i), expected[size_t(i)]) << i;
    EXPECT_EQ(list.Get(-1), nullptr);
    EXPECT_EQ(list.Get(list.GetCount()), nullptr);
    EXPECT_EQ(list.FindFirst([&](int* item) { return item > &items[100]; }), &items[101]);
    std::vector<int*> cleared;
    list.Clear([&](int* item) { cleared.push_back(item); });
    EXPECT_EQ(cleared, expected);
    EXPECT_EQ(list.GetCount(), 0);
}

// Gives back the library's load-time hold for its scope and takes it again after.
struct WithoutLoadHold
{
    WithoutLoadHold() { YRyxSdkManager::LibraryUnloadTerminate(); }
    ~WithoutLoadHold() { YRyxSdkManager::LibraryLoadInit(); }
};

// No manager is alive around these tests: the first manager starts the foundation library and the
// object layer, the last one stops them, unless the library's own hold keeps them.
TEST(SdkUseCount, TheFirstManagerStartsTheFoundationAndTheLastStopsIt)
{
    WithoutLoadHold withoutHold;
    ASSERT_EQ(YRyxSdkManager::GetSdkUseCount(), 0);
    {
        YRyxSdkManager warmUp; // a stop from a known state: what load made is released too
    }
    ASSERT_EQ(YMemoryReusePool::GetDefault(), nullptr);
    ASSERT_FALSE(YPlug_ClassRegistryIsRunning());
    ASSERT_EQ(HdlManagerGetUseCount(), 0);

    auto first = std::make_unique<YRyxSdkManager>();
    EXPECT_EQ(YRyxSdkManager::GetSdkUseCount(), 1);
    EXPECT_NE(YMemoryReusePool::GetDefault(), nullptr);
    EXPECT_TRUE(YPlug_ClassRegistryIsRunning());
    EXPECT_NE(YPlug_GetFilter(YPlug_GetClassId("YObject")), nullptr);
    // Started once: the layer's own use of the handle manager and that of its class filters.
    const int handleUses = HdlManagerGetUseCount();
    EXPECT_EQ(handleUses, 2);
    std::unique_ptr<YRyxSdkManager> second(YRyxSdkManager::CreateYRyxSdkManager());
    EXPECT_EQ(YRyxSdkManager::GetSdkUseCount(), 2);
    EXPECT_EQ(HdlManagerGetUseCount(), handleUses);
    first.reset();
    EXPECT_NE(YMemoryReusePool::GetDefault(), nullptr);
    second.reset();
    EXPECT_EQ(YRyxSdkManager::GetSdkUseCount(), 0);
    EXPECT_EQ(YMemoryReusePool::GetDefault(), nullptr);
    EXPECT_FALSE(YPlug_ClassRegistryIsRunning());
}

TEST(SdkUseCount, TheLibraryHoldKeepsTheFoundationBetweenManagers)
{
    // Taken when the program was loaded.
    ASSERT_EQ(YRyxSdkManager::GetSdkUseCount(), 1);
    EXPECT_NE(YMemoryReusePool::GetDefault(), nullptr);
    EXPECT_TRUE(YPlug_ClassRegistryIsRunning());
    WithoutLoadHold withoutHold;
    ASSERT_EQ(YRyxSdkManager::GetSdkUseCount(), 0);
    YRyxSdkManager::LibraryLoadInit();
    EXPECT_EQ(YRyxSdkManager::GetSdkUseCount(), 1);
    EXPECT_NE(YMemoryReusePool::GetDefault(), nullptr);
    {
        YRyxSdkManager manager;
        EXPECT_EQ(YRyxSdkManager::GetSdkUseCount(), 2);
    }
    EXPECT_EQ(YRyxSdkManager::GetSdkUseCount(), 1);
    EXPECT_NE(YMemoryReusePool::GetDefault(), nullptr);
    YRyxSdkManager::LibraryUnloadTerminate();
    EXPECT_EQ(YRyxSdkManager::GetSdkUseCount(), 0);
    EXPECT_EQ(YMemoryReusePool::GetDefault(), nullptr);
    YRyxSdkManager::LibraryUnloadTerminate();
    EXPECT_EQ(YRyxSdkManager::GetSdkUseCount(), 0);
}

// The records of extracted media go with the last manager (no scene can refer to them any more),
// not with an earlier one while another still holds its scenes; the files stay.
TEST(ManagerTemporaryFiles, TheLastManagerGoneEmptiesTheRecords)
{
    YTemporaryFileManager* records = GetTempFileManager();
    ASSERT_NE(records, nullptr);
    auto first = std::make_unique<YRyxSdkManager>();
    auto second = std::make_unique<YRyxSdkManager>();
    records->AddFile("/tmp/extracted.rym/1/pic.png", false);
    const int held = records->GetFileCount();
    EXPECT_GE(held, 1);
    first.reset();
    EXPECT_EQ(records->GetFileCount(), held);
    second.reset();
    EXPECT_EQ(records->GetFileCount(), 0);
}

} // namespace

namespace
{

// Objects the manager made and lists, destroyed by their own Destroy rather than through the
// manager: the manager forgets each, and later destroys or clears nothing twice.
TEST(ManagerLists, ObjectsDestroyedByTheirOwnRoadLeaveTheLists)
{
    struct Case
    {
        const char* kind;
        std::function<void(YRyxSdkManager&)> makeAndDestroy;
    };
    const Case cases[] = {
        {"camera", [](YRyxSdkManager& m) { m.CreateYRyxCamera()->Destroy(); }},
        {"marker", [](YRyxSdkManager& m) { m.CreateYRyxMarker()->Destroy(); }},
        {"light attached",
         [](YRyxSdkManager& m)
         {
             YRyxLight* light = m.CreateYRyxLight();
             m.CreateYRyxNode("Lit")->SetNodeAttribute(light);
             light->Destroy();
         }},
        {"held camera",
         [](YRyxSdkManager& m)
         {
             YRyxCamera* camera = m.CreateYRyxCamera();
             const YRyxNodeAttribute::Hold hold(camera);
             camera->Destroy();
         }},
    };
    for (const Case& c : cases)
    {
        auto manager = std::make_unique<YRyxSdkManager>();
        c.makeAndDestroy(*manager);
        // A second one, destroyed by the manager, finds its list sound.
        YRyxNodeAttribute* kept = manager->CreateYRyxNull();
        EXPECT_TRUE(manager->DestroyYRyxNodeAttribute(kept)) << c.kind;
        manager->CreateYRyxCamera();
        manager.reset();
        SUCCEED() << c.kind;
    }
}

} // namespace
