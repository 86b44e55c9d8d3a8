// The SDK manager's named kinds: lookups by full name and index against a walk of the list (also
// after renames), counts and indexed access, deformers and poses, renaming strategies, and Clear
// with objects that call back into the manager while they are freed.
#include "scene/tests/scenetest.h"

#include <random>

#include "character/yryxpose.h"
#include "geometry/yryxdeformer.h"
#include "geometry/yryxlink.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxtexture.h"
#include "geometry/yryxvideo.h"
#include "scene/yrenamingstrategy.h"
#include "scene/yryxnull.h"

using namespace scenetest;

namespace
{

using ManagerLookup = SceneTest;

// The list is built with one full name on both sides of another, so that a match's index and its
// place in the list differ. Later steps check which kinds complete the name asked for before
// comparing it, and that Clear leaves no name behind.
TEST_F(ManagerLookup, FullNamesAreCountedInListOrder)
{
    YRyxNode* a0 = manager.CreateYRyxNode("A");
    YRyxNode* b = manager.CreateYRyxNode("B");
    // The Material:: prefix gives way to Model::, so the list now reads Model::A, Model::B,
    // Model::A.
    YRyxNode* a1 = manager.CreateYRyxNode("Material::A");
    struct Case
    {
        const char* name;
        int index;
        YRyxNode* expected;
    };
    // The index counts only nodes of the name asked for: A at index 1 skips B and gives a1, the
    // third node. The name is completed first, so x::A and Model::A both ask for Model::A. Letter
    // case counts, and a negative index or a null name finds nothing.
    const Case cases[] = {{"A", 0, a0},      {"A", 1, a1},       {"Model::A", 1, a1},
                          {"x::A", 0, a0},   {"B", 0, b},        {"A", 2, nullptr},
                          {"a", 0, nullptr}, {"A", -1, nullptr}, {nullptr, 0, nullptr}};
    for (const Case& c : cases)
    {
        // Cleared for each case so that the ID read below can only come from this lookup: -1 after
        // a hit, 0 after a miss.
        manager.GetError().ClearLastError();
        EXPECT_EQ(manager.FindYRyxNode(c.name, c.index), c.expected)
            << (c.name ? c.name : "null") << " " << c.index;
        EXPECT_EQ(manager.GetLastErrorID(), c.expected ? -1 : 0)
            << (c.name ? c.name : "null") << " " << c.index;
    }
    // Once a0 is gone the matches close up: a1 moves from index 1 to 0, and index 1 has nothing.
    EXPECT_TRUE(manager.DestroyYRyxNode(a0, false));
    EXPECT_EQ(manager.FindYRyxNode("A", 0), a1);
    EXPECT_EQ(manager.FindYRyxNode("A", 1), nullptr);

    YRyxMaterial* red = manager.CreateYRyxMaterial("Model::Red");
    YRyxTexture* wood = manager.CreateYRyxTexture("Wood");
    YRyxVideo* clip = manager.CreateYRyxVideo("Clip");
    EXPECT_STREQ(red->GetName(), "Material::Red");
    EXPECT_EQ(manager.FindYRyxMaterial("Red", 0), red);
    EXPECT_EQ(manager.FindYRyxTexture("Texture::Wood", 0), wood);
    EXPECT_EQ(manager.FindYRyxVideo("Clip", 0), clip);
    // Each kind looks in its own list.
    EXPECT_EQ(manager.FindYRyxTexture("Red", 0), nullptr);

    // Poses and generic nodes compare the name unchanged.
    YRyxPose* pose = manager.CreateYRyxPose("Bind", true);
    YRyxGenericNode* generic = manager.CreateYRyxGenericNode("Gen");
    EXPECT_EQ(manager.FindYRyxPose("Pose::Bind"), pose);
    EXPECT_EQ(manager.FindYRyxGenericNode("Gen"), generic);
    // The pose is listed as Pose::Bind and its lookup adds no prefix, so the bare name must miss.
    // Clearing first ties the error ID 0 to this miss.
    manager.GetError().ClearLastError();
    EXPECT_EQ(manager.FindYRyxPose("Bind"), nullptr);
    EXPECT_EQ(manager.GetLastErrorID(), 0);
    manager.GetError().ClearLastError();
    EXPECT_EQ(manager.FindYRyxGenericNode("Missing"), nullptr);
    EXPECT_EQ(manager.GetLastErrorID(), 0);

    // The pointers taken above must not be followed after this, so the remaining checks go by name
    // alone.
    manager.Clear();
    EXPECT_EQ(manager.FindYRyxNode("A", 0), nullptr);
    EXPECT_EQ(manager.FindYRyxMaterial("Red", 0), nullptr);
    EXPECT_EQ(manager.FindYRyxPose("Pose::Bind"), nullptr);
}

TEST_F(ManagerLookup, RenamedObjectsAreFoundUnderTheirNewNameAtTheirPlace)
{
    YRyxNode* first = manager.CreateYRyxNode("A");
    YRyxNode* middle = manager.CreateYRyxNode("B");
    YRyxNode* last = manager.CreateYRyxNode("A");
    // The list is A, B, A. The renamed node joins the matches at its own place and not at their
    // end, so it takes index 1 and pushes last from 1 to 2.
    middle->SetName("A");
    EXPECT_EQ(manager.FindYRyxNode("A", 1), middle);
    EXPECT_EQ(manager.FindYRyxNode("A", 2), last);
    EXPECT_EQ(manager.FindYRyxNode("B", 0), nullptr);
    // Setting the initial name changes the current name too. The first node leaves the matches for
    // A, and middle drops from index 1 to 0.
    first->SetInitialName("Model::C");
    EXPECT_EQ(manager.FindYRyxNode("C", 0), first);
    EXPECT_EQ(manager.FindYRyxNode("A", 0), middle);

    YRyxTexture* texture = manager.CreateYRyxTexture("T");
    texture->SetName("U");
    EXPECT_EQ(manager.FindYRyxTexture("U", 0), texture);
    EXPECT_EQ(manager.FindYRyxTexture("T", 0), nullptr);
}

// Creates, destroys and renames nodes at random and compares lookups with a plain walk, which
// keeps no state of its own and so cannot fall out of step with the list.
TEST_F(ManagerLookup, RandomOperationsAgreeWithAWalkOfTheList)
{
    // Few names, so that most lookups count several matches; names with separators and letter case.
    const char* const names[] = {"A", "B", "a", "x::A", "Model::B", "A::B::C"};
    // The fixed seed gives the same sequence on each run, so the step number printed on a failure
    // leads back to the same state.
    std::mt19937 random(42);
    // Gives 0 to n - 1. It divides by n, so n must be above zero.
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // The index goes down only on a match, because && skips the decrement otherwise. With index 1
    // and the list A, B, A, the first A lowers it to 0, B leaves it alone and the second A is
    // returned.
    auto walk = [&](const char* name, int index) -> YRyxNode*
    {
        const YString full = YRyxSdkManager::PrefixName("Model::", name);
        for (int i = 0; i < manager.GetYRyxNodeCount(); ++i)
            if (std::strcmp(manager.GetYRyxNode(i)->GetName(), full) == 0 && index-- == 0)
                return manager.GetYRyxNode(i);
        return nullptr;
    };
    for (int step = 0; step < 4000; ++step)
    {
        const int count = manager.GetYRyxNodeCount();
        const int operation = pick(10);
        // Out of ten draws, three create, two destroy, two rename and three look up. Creating
        // outweighs destroying, so the list grows over the run. An empty list always creates,
        // which keeps pick(count) from dividing by zero.
        if (operation < 3 || count == 0)
            manager.CreateYRyxNode(names[pick(6)]);
        else if (operation < 5)
            ASSERT_TRUE(manager.DestroyYRyxNode(manager.GetYRyxNode(pick(count)), false));
        else if (operation < 7)
            manager.GetYRyxNode(pick(count))->SetName(names[pick(6)]);
        else
        {
            const char* name = names[pick(6)];
            const int index = pick(4);
            ASSERT_EQ(manager.FindYRyxNode(name, index), walk(name, index))
                << step << " " << name << " " << index;
        }
    }
}

// Checks a kind's count and indexed access against the objects expected, in order.
template <class T, class Count, class Get>
void ExpectListedInOrder(const std::vector<T*>& expected, Count count, Get get, const char* kind)
{
    // A wrong count returns from this helper at once, so the loop cannot read past the end of
    // expected; the caller still goes on to its next kind.
    ASSERT_EQ(count(), int(expected.size())) << kind;
    for (int i = 0; i < count(); ++i)
        EXPECT_EQ(get(i), expected[size_t(i)]) << kind << " " << i;
    EXPECT_EQ(get(-1), nullptr) << kind;
    EXPECT_EQ(get(count()), nullptr) << kind;
}

// Removes one object of each kind from a different place in its list and makes the same removal in
// a local vector, which then serves as the expected order.
TEST_F(ManagerLookup, CountsAndIndexedAccessFollowCreationOrder)
{
    std::vector<YRyxMaterial*> materials;
    std::vector<YRyxTexture*> textures;
    std::vector<YRyxVideo*> videos;
    std::vector<YRyxPose*> poses;
    std::vector<YRyxLink*> links;
    for (int i = 0; i < 3; ++i)
    {
        materials.push_back(manager.CreateYRyxMaterial("M"));
        textures.push_back(manager.CreateYRyxTexture("T"));
        videos.push_back(manager.CreateYRyxVideo("V"));
        // Only the first pose is a bind pose, so the two that survive can be told apart by that
        // flag.
        poses.push_back(manager.CreateYRyxPose("P", i == 0));
        links.push_back(manager.CreateYRyxLink());
    }
    EXPECT_TRUE(manager.DestroyYRyxMaterial(materials[1]));
    EXPECT_TRUE(manager.DestroyYRyxTexture(textures[0]));
    EXPECT_TRUE(manager.DestroyYRyxVideo(videos[2]));
    EXPECT_TRUE(manager.DestroyYRyxPose(poses[1]));
    EXPECT_TRUE(manager.DestroyYRyxLink(links[0]));
    // The pose is no longer listed, so destroying it again must be refused and leave error ID 0.
    EXPECT_FALSE(manager.DestroyYRyxPose(poses[1]));
    EXPECT_EQ(manager.GetLastErrorID(), 0);
    materials.erase(materials.begin() + 1);
    textures.erase(textures.begin());
    videos.pop_back();
    poses.erase(poses.begin() + 1);
    links.erase(links.begin());

    ExpectListedInOrder(
        materials, [&] { return manager.GetYRyxMaterialCount(); },
        [&](int i) { return manager.GetYRyxMaterial(i); }, "material");
    ExpectListedInOrder(
        textures, [&] { return manager.GetYRyxTextureCount(); },
        [&](int i) { return manager.GetYRyxTexture(i); }, "texture");
    ExpectListedInOrder(
        videos, [&] { return manager.GetYRyxVideoCount(); }, [&](int i) { return manager.GetYRyxVideo(i); },
        "video");
    ExpectListedInOrder(
        poses, [&] { return manager.GetYRyxPoseCount(); }, [&](int i) { return manager.GetYRyxPose(i); },
        "pose");
    ExpectListedInOrder(
        links, [&] { return manager.GetYRyxLinkCount(); }, [&](int i) { return manager.GetYRyxLink(i); },
        "link");
    EXPECT_STREQ(poses[0]->GetName(), "Pose::P");
    EXPECT_TRUE(poses[0]->IsBindPose());
    // After the erase, poses[1] and materials[1] are the third objects created.
    EXPECT_FALSE(poses[1]->IsBindPose());
    EXPECT_EQ(manager.FindYRyxMaterial("M", 1), materials[1]);
    // The rest, deformers included, is freed by the fixture's manager.
    manager.CreateYRyxDeformer("D", "Skin");
}

// The type picks the prefix, and CLUSTER in either letter case gives SubDeformer::. A prefix
// already in the name is replaced, as Model::C shows.
TEST_F(ManagerLookup, DeformersAreNamedByTypeAndNeedANameAndAType)
{
    struct Case
    {
        const char* name;
        const char* type;
        const char* expected; // null: nothing made
    };
    const Case cases[] = {{"S", "Skin", "Deformer::S"},
                          {"C", "CLUSTER", "SubDeformer::C"},
                          {"Model::C", "cluster", "SubDeformer::C"},
                          {"S", nullptr, nullptr},
                          {nullptr, "Skin", nullptr}};
    for (const Case& c : cases)
    {
        YRyxDeformer* deformer = manager.CreateYRyxDeformer(c.name, c.type);
        // A failed expectation does not stop the loop, so the next line reads the name only when a
        // deformer was both made and expected.
        EXPECT_EQ(deformer != nullptr, c.expected != nullptr) << (c.name ? c.name : "null");
        if (deformer && c.expected) { EXPECT_STREQ(deformer->GetName(), c.expected); }
    }
}

// A strategy that records its clears and its deletion in a shared log.
class LoggedStrategy : public YNumberRenamingStrategy
{
public:
    LoggedStrategy(std::vector<std::string>& log, const char* kind) : log(log), kind(kind) {}
    ~LoggedStrategy() override { log.push_back(std::string("delete ") + kind); }
    void Clear() override
    {
        log.push_back(std::string("clear ") + kind);
        // The base class must still forget the names it has seen; otherwise an A created after the
        // manager's Clear would be numbered as a repeat.
        YNumberRenamingStrategy::Clear();
    }
    // Held by reference and written to by the destructor, so the log must outlive the strategy.
    std::vector<std::string>& log;
    const char* kind;
};

// A derived manager installs its strategies itself.
class RenamingManager : public YRyxSdkManager
{
public:
    // The base class takes over these strategies: this class has no destructor of its own, yet the
    // test sees them deleted along with the manager.
    explicit RenamingManager(std::vector<std::string>& log)
    {
        m_nodeRenamingStrategy = new LoggedStrategy(log, "node");
        m_materialRenamingStrategy = new LoggedStrategy(log, "material");
        m_textureRenamingStrategy = new LoggedStrategy(log, "texture");
        m_videoRenamingStrategy = new LoggedStrategy(log, "video");
    }
    // Gives up its video strategy early, as a manager installing one for a while does.
    void DropVideoStrategy()
    {
        delete m_videoRenamingStrategy;
        // The base class still looks at this pointer in Clear and on destruction. Null makes it
        // skip the kind, while the old value would be used and deleted a second time.
        m_videoRenamingStrategy = nullptr;
    }
};

TEST(ManagerRenaming, StrategiesRenameNewObjectsForgetOnClearAndGoWithTheManager)
{
    std::vector<std::string> log;
    {
        // The inner block ends the manager's life before the last check, while the log outside it
        // is still there to receive the deletions.
        RenamingManager manager(log);
        YRyxNode* first = manager.CreateYRyxNode("A");
        YRyxNode* second = manager.CreateYRyxNode("A");
        EXPECT_STREQ(first->GetName(), "Model::A");
        EXPECT_STREQ(second->GetName(), "Model::A1");
        // Only the current name is numbered; the initial name keeps what was asked for.
        EXPECT_STREQ(second->GetInitialName(), "Model::A");
        // Renamed before it was listed: found under its new name only.
        EXPECT_EQ(manager.FindYRyxNode("A1", 0), second);
        EXPECT_EQ(manager.FindYRyxNode("A", 1), nullptr);
        manager.CreateYRyxMaterial("M");
        EXPECT_STREQ(manager.CreateYRyxMaterial("M")->GetName(), "Material::M1");
        // Each kind has its own strategy, so the two materials called M do not cause the first
        // texture of that name to be numbered.
        EXPECT_STREQ(manager.CreateYRyxTexture("Model::M")->GetName(), "Texture::M");
        manager.CreateYRyxVideo("V");
        EXPECT_STREQ(manager.CreateYRyxVideo("V")->GetName(), "Video::V1");
        // Kinds without a strategy keep their names.
        manager.CreateYRyxPose("P", false);
        EXPECT_STREQ(manager.CreateYRyxPose("P", false)->GetName(), "Pose::P");

        manager.DropVideoStrategy();
        manager.Clear();
        EXPECT_EQ(
            log, (std::vector<std::string>{"delete video", "clear node", "clear material", "clear texture"}));
        EXPECT_STREQ(manager.CreateYRyxNode("A")->GetName(), "Model::A");
        log.clear();
    }
    // On destruction the manager first clears its strategies and only then deletes them, each time
    // in the order node, material, texture.
    EXPECT_EQ(log, (std::vector<std::string>{"clear node", "clear material", "clear texture", "delete node",
                                             "delete material", "delete texture"}));
}

// Nodes that call back into the manager while they are freed; nulls whose leaving a node destroys
// that node through the manager.
class CallingBackManager : public YRyxSdkManager
{
public:
    class Node : public YRyxNode
    {
    public:
        Node(CallingBackManager& manager, const char* name) : YRyxNode(manager, name), owner(manager) {}
        ~Node() override
        {
            // Every node still listed is whole and none is this one.
            for (int i = 0; i < owner.GetYRyxNodeCount(); ++i)
            {
                YRyxNode* listed = owner.GetYRyxNode(i);
                // A node has to leave the list before its destructor runs, and the lookup by name
                // below must have dropped it as well.
                EXPECT_NE(listed, this);
                EXPECT_NE(listed->GetName(), nullptr);
            }
            EXPECT_NE(owner.FindYRyxNode(GetName(), 0), this);
            if (YRyxNode* victim = owner.victim)
            {
                // Reset before the call, because destroying the victim runs this same destructor
                // for its nodes, and they would otherwise try to destroy it again.
                owner.victim = nullptr;
                EXPECT_TRUE(owner.DestroyYRyxNode(victim, true));
            }
            // Recorded last, so nodes destroyed from within this destructor come earlier in the
            // list than this one.
            owner.freed.push_back(GetName());
        }
        CallingBackManager& owner;
    };
    class NodeDestroyingNull : public YRyxNull
    {
    public:
        using YRyxNull::YRyxNull;
        void RemoveChannels(YRyxTakeNode*) override
        {
            if (YRyxNode* node = GetNode()) { EXPECT_TRUE(GetSdkManager().DestroyYRyxNode(node, false)); }
        }
    };
    // The manager's create calls get their objects from these two overrides, which is how the
    // test's own classes end up in its lists.
    YRyxNode* AllocateYRyxNode(const char* name) override { return new Node(*this, name); }
    YRyxNull* AllocateYRyxNull() override { return new NodeDestroyingNull(*this); }

    YRyxNode* victim = nullptr;
    std::vector<std::string> freed;
};

TEST(ManagerClear, ObjectsFreedMeetConsistentListsAndMayDestroyOthers)
{
    CallingBackManager manager;
    YRyxNode* a = manager.CreateYRyxNode("A");
    manager.CreateYRyxNode("B");
    YRyxNode* c = manager.CreateYRyxNode("C");
    YRyxNode* d = manager.CreateYRyxNode("D");
    c->AddChild(d);
    manager.victim = c;
    // Clear detaches the null from A first, which destroys A, whose destructor destroys C's subtree.
    a->SetNodeAttribute(manager.CreateYRyxNull());
    // The nodes must be gone before the manager is destroyed: their destructors use victim and
    // freed, members that no longer exist when the base class destructor runs.
    manager.Clear();
    EXPECT_EQ(manager.GetYRyxNodeCount(), 0);
    // A's destructor destroys C's subtree, child first, before recording A, which gives D, C, A. B
    // is left for Clear itself.
    EXPECT_EQ(manager.freed, (std::vector<std::string>{"Model::D", "Model::C", "Model::A", "Model::B"}));
}

} // namespace
