// Scene entity registry: nodes joining and leaving with their subtrees through the hierarchy, name
// clashes (the child stays connected outside the registry), reference counts and errors, name
// validation with its in-place sorting, node arrays, and objects destroyed while listed.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "geometry/geometry.h"
#include "scene/tests/scenetest.h"

namespace
{

using namespace scenetest;

// A test object in a chosen name space (the name spaces that no real object here has).
class SpacedObject : public TestObject
{
public:
    SpacedObject(YRyxSdkManager& manager, const char* name, ENameSpace space)
        : TestObject(manager, name), space(space)
    {
    }
    ENameSpace GetNameSpace() const override { return space; }
    ENameSpace space;
};
struct SpacedDeleter
{
    void operator()(SpacedObject* object) const { object->Destroy(); }
};
using SpacedPtr = std::unique_ptr<SpacedObject, SpacedDeleter>;

class EntityTest : public SceneTest
{
protected:
    SpacedPtr Make(const char* name, YRyxObject::ENameSpace space)
    {
        return SpacedPtr(new SpacedObject(manager, name, space));
    }
    std::vector<std::string> NodeNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < entity.GetNodeCount(); ++i)
            names.emplace_back(entity.GetNode(i)->GetName());
        return names;
    }

    YRyxEntity entity{manager};
};

TEST_F(EntityTest, NewRegistryListsItsRootAndReportsNodeMisuse)
{
    YRyxNode* root = entity.GetRootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetName(), "Model::RootNode");
    EXPECT_EQ(root->GetEntity(), &entity);
    EXPECT_EQ(NodeNames(), std::vector<std::string>{"Model::RootNode"});

    EXPECT_FALSE(entity.AddNode(root));
    EXPECT_EQ(entity.GetLastErrorID(), YRyxEntity::eNodeAlreadyOwned);
    EXPECT_STREQ(entity.GetLastErrorString(), "Node is already owned by the entity.");
    EXPECT_FALSE(entity.AddNode(nullptr));
    EXPECT_EQ(entity.GetLastErrorID(), YRyxEntity::eNodeIsNull);
    EXPECT_FALSE(entity.RemoveNode(MakeNode("Stray")));
    EXPECT_EQ(entity.GetLastErrorID(), YRyxEntity::eNodeNotOwned);

    EXPECT_TRUE(entity.RemoveNode(root));
    EXPECT_EQ(entity.GetRootNode(), nullptr);
    EXPECT_EQ(entity.GetNodeCount(), 0);
}

// Subtrees follow the hierarchy in and out, from one registry into another; the list keeps
// registration order across removals in its middle.
TEST_F(EntityTest, SubtreesJoinAndLeaveWithTheirConnections)
{
    YRyxNode* arm = MakeNode("Arm");
    YRyxNode* hand = MakeNode("Hand");
    YRyxNode* leg = MakeNode("Leg");
    ASSERT_TRUE(arm->AddChild(hand));
    ASSERT_TRUE(entity.GetRootNode()->AddChild(arm));
    ASSERT_TRUE(entity.GetRootNode()->AddChild(leg));
    EXPECT_EQ(NodeNames(), (std::vector<std::string>{"Model::RootNode", "Model::Arm", "Model::Hand", "Model::Leg"}));
    EXPECT_EQ(hand->GetEntity(), &entity);

    YRyxEntity other(manager);
    ASSERT_TRUE(other.GetRootNode()->AddChild(arm));
    EXPECT_EQ(NodeNames(), (std::vector<std::string>{"Model::RootNode", "Model::Leg"}));
    EXPECT_EQ(other.GetNodeCount(), 3);
    EXPECT_EQ(hand->GetEntity(), &other);
    EXPECT_EQ(other.GetNode(2), hand);

    other.GetRootNode()->RemoveChild(arm);
    EXPECT_EQ(arm->GetEntity(), nullptr);
    EXPECT_EQ(hand->GetEntity(), nullptr);
    EXPECT_EQ(other.GetNodeCount(), 1);
    EXPECT_FALSE(other.HasNode(hand));
}

// A lone leaf moves by itself: out of one registry, into another, and out again.
TEST_F(EntityTest, LoneLeafMovesBetweenRegistries)
{
    YRyxNode* leaf = MakeNode("Leaf");
    ASSERT_TRUE(entity.GetRootNode()->AddChild(leaf));
    EXPECT_EQ(NodeNames(), (std::vector<std::string>{"Model::RootNode", "Model::Leaf"}));

    YRyxEntity other(manager);
    ASSERT_TRUE(other.GetRootNode()->AddChild(leaf));
    EXPECT_EQ(NodeNames(), (std::vector<std::string>{"Model::RootNode"}));
    EXPECT_EQ(leaf->GetEntity(), &other);
    EXPECT_EQ(other.GetNode(1), leaf);

    other.GetRootNode()->RemoveChild(leaf);
    EXPECT_EQ(leaf->GetEntity(), nullptr);
    EXPECT_FALSE(other.HasNode(leaf));
    EXPECT_EQ(other.GetNodeCount(), 1);
}

// A subtree holding a name twice cannot join: the child stays connected, outside the registry,
// with the clash in its error record, and AddChild says so.
TEST_F(EntityTest, ClashKeepsTheConnectionAndTheRegistriesAsTheyWere)
{
    YRyxNode* group = MakeNode("Group");
    YRyxNode* first = MakeNode("Twin");
    YRyxNode* second = MakeNode("Twin");
    ASSERT_TRUE(group->AddChild(first));
    ASSERT_TRUE(group->AddChild(second));

    EXPECT_FALSE(entity.GetRootNode()->AddChild(group));
    EXPECT_EQ(group->GetParent(), entity.GetRootNode());
    EXPECT_EQ(group->GetEntity(), nullptr);
    EXPECT_EQ(group->GetLastErrorID(), YRyxNode::eNodeNameClash);
    EXPECT_EQ(entity.GetNodeCount(), 1);

    // Without the clash the same move succeeds.
    second->SetName("Other");
    entity.GetRootNode()->RemoveChild(group);
    EXPECT_TRUE(entity.GetRootNode()->AddChild(group));
    EXPECT_EQ(entity.GetNodeCount(), 4);
}

TEST_F(EntityTest, SetEntityChecksOnlyWhenTheRegistryChanges)
{
    YRyxNode* group = MakeNode("Group");
    ASSERT_TRUE(group->AddChild(MakeNode("Twin")));
    ASSERT_TRUE(group->AddChild(MakeNode("Twin")));
    // The current registry (none) answers true without looking at the names.
    EXPECT_TRUE(group->SetEntity(nullptr, false));
    EXPECT_FALSE(group->SetEntity(&entity, false));

    // As new root, names are compared with the registry's tree, which the move then replaces.
    YRyxNode* kept = MakeNode("Kept");
    ASSERT_TRUE(entity.GetRootNode()->AddChild(kept));
    YRyxNode* newRoot = MakeNode("NewRoot");
    ASSERT_TRUE(newRoot->AddChild(MakeNode("Kept")));
    EXPECT_FALSE(newRoot->SetEntity(&entity, true));
    EXPECT_EQ(newRoot->GetLastErrorID(), YRyxNode::eNodeNameClash);
    EXPECT_EQ(entity.GetNodeCount(), 2);

    newRoot->GetChild(0)->SetName("Fresh");
    YRyxNode* oldRoot = entity.GetRootNode();
    EXPECT_TRUE(newRoot->SetEntity(&entity, true));
    EXPECT_EQ(oldRoot->GetEntity(), nullptr);
    EXPECT_EQ(kept->GetEntity(), nullptr);
    EXPECT_EQ(NodeNames(), (std::vector<std::string>{"Model::NewRoot", "Model::Fresh"}));
}

// Each list with its ids: two adds need two removals (the first reports "still in use"), lookups
// by index and by exact name.
TEST_F(EntityTest, ReferenceListsCountAndReport)
{
    YRyxMaterial* red = manager.CreateYRyxMaterial("Red");
    YRyxMaterial* other = manager.CreateYRyxMaterial("Other");
    struct List
    {
        const char* name;
        YRyxObject* object;
        std::function<bool(bool add)> change;
        std::function<int()> count;
        int stillInUse;
        int notFound;
    };
    YRyxTexture* texture = manager.CreateYRyxTexture("Wood");
    YRyxVideo* video = manager.CreateYRyxVideo("Clip");
    YRyxDeformer* skin = manager.CreateYRyxDeformer("Skin", "Skin");
    YRyxGenericNode* generic = manager.CreateYRyxGenericNode("Gen");
    const List lists[] = {
        {"material", red, [&](bool add) { return add ? entity.AddMaterial(red) : entity.RemoveMaterial(red); },
         [&] { return entity.GetMaterialCount(); }, 4, 5},
        {"texture", texture,
         [&](bool add) { return add ? entity.AddTexture(texture) : entity.RemoveTexture(texture); },
         [&] { return entity.GetTextureCount(); }, 6, 7},
        {"video", video, [&](bool add) { return add ? entity.AddVideo(video) : entity.RemoveVideo(video); },
         [&] { return entity.GetVideoCount(); }, 8, 9},
        {"deformer", skin, [&](bool add) { return add ? entity.AddDeformer(skin) : entity.RemoveDeformer(skin); },
         [&] { return entity.GetDeformerCount(); }, 14, 15},
        {"generic node", generic,
         [&](bool add) { return add ? entity.AddGenericNode(generic) : entity.RemoveGenericNode(generic); },
         [&] { return entity.GetGenericNodeCount(); }, 11, 12},
    };
    for (const List& list : lists)
    {
        SCOPED_TRACE(list.name);
        EXPECT_TRUE(list.change(true));
        EXPECT_TRUE(list.change(true));
        EXPECT_EQ(list.count(), 1);
        EXPECT_FALSE(list.change(false));
        EXPECT_EQ(entity.GetLastErrorID(), list.stillInUse);
        EXPECT_TRUE(list.change(false));
        EXPECT_EQ(list.count(), 0);
        EXPECT_FALSE(list.change(false));
        EXPECT_EQ(entity.GetLastErrorID(), list.notFound);
    }
    // A null object is never listed (lookups by name would read it).
    EXPECT_FALSE(entity.AddMaterial(nullptr));
    EXPECT_FALSE(entity.AddVideo(nullptr));
    EXPECT_EQ(entity.GetMaterialCount(), 0);

    entity.AddMaterial(other);
    entity.AddMaterial(red);
    EXPECT_EQ(entity.GetMaterial(1), red);
    EXPECT_EQ(entity.GetMaterial(YString("Material::Red")), red);
    EXPECT_EQ(entity.GetMaterialIndex(YString("Material::Red")), 1);
    entity.GetError().ClearLastError();
    EXPECT_EQ(entity.GetMaterial(YString("Material::red")), nullptr);
    EXPECT_EQ(entity.GetLastErrorID(), YRyxEntity::eMaterialNotFound);
    for (int index : {-1, 2})
    {
        entity.GetError().ClearLastError();
        EXPECT_EQ(entity.GetMaterial(index), nullptr);
        EXPECT_EQ(entity.GetLastErrorID(), YRyxEntity::eParameterOutOfRange);
    }
    entity.AddTexture(texture);
    entity.AddVideo(video);
    EXPECT_EQ(entity.GetTexture(YString("Texture::Wood")), texture);
    EXPECT_EQ(entity.GetVideo(0), video);
    EXPECT_EQ(entity.GetVideo(YString("Video::Clip")), video);
    entity.GetError().ClearLastError();
    EXPECT_EQ(entity.GetVideo(YString("Video::Other")), nullptr);
    EXPECT_EQ(entity.GetLastErrorID(), YRyxEntity::eVideoNotFound);
}

// Records leaving in any order, the lists read by position and by name in between: every answer
// is the one a list walked from the front would give. Names repeat (the first listed answers) and
// change while listed.
TEST_F(EntityTest, ListsAnswerAsWalksWhateverOrderRecordsLeaveIn)
{
    std::vector<YRyxMaterial*> model;
    std::mt19937 random(5);
    for (int i = 0; i < 400; ++i)
    {
        YRyxMaterial* material = manager.CreateYRyxMaterial(("M" + std::to_string(random() % 50)).c_str());
        entity.AddMaterial(material);
        model.push_back(material);
    }
    auto firstNamed = [&model](const std::string& name) -> int
    {
        for (std::size_t i = 0; i < model.size(); ++i)
            if (model[i]->GetName() == name) return int(i);
        return -1;
    };
    auto check = [&]
    {
        ASSERT_EQ(entity.GetMaterialCount(), int(model.size()));
        for (int i = 0; i < int(model.size()); ++i)
            ASSERT_EQ(entity.GetMaterial(i), model[std::size_t(i)]) << i;
        for (int n = 0; n < 52; ++n)
        {
            const std::string name = "Material::M" + std::to_string(n);
            const int first = firstNamed(name);
            ASSERT_EQ(entity.GetMaterialIndex(YString(name.c_str())), first) << name;
            ASSERT_EQ(entity.GetMaterial(YString(name.c_str())), first < 0 ? nullptr : model[std::size_t(first)]);
        }
    };
    std::vector<YRyxMaterial*> leaving = model;
    std::shuffle(leaving.begin(), leaving.end(), random);
    for (std::size_t i = 0; i < leaving.size(); ++i)
    {
        ASSERT_TRUE(entity.RemoveMaterial(leaving[i]));
        model.erase(std::find(model.begin(), model.end(), leaving[i]));
        if (i % 50 == 0)
        {
            // Renamed while listed, into a name listed before or after it, and out of reach.
            model[model.size() / 2]->SetName(i % 100 == 0 ? "M3" : "M51");
            model.front()->SetName("Gone");
            check();
        }
        if (i == 200)
        {
            // Sorting reorders the list: positions and first answers follow the new order.
            YRyxMaterial* probe = manager.CreateYRyxMaterial("Probe");
            entity.ValidateName(*probe, "Material::M7", nullptr);
            std::vector<YRyxMaterial*> sorted;
            for (int k = 0; k < entity.GetMaterialCount(); ++k)
                sorted.push_back(entity.GetMaterial(k));
            for (std::size_t k = 1; k < sorted.size(); ++k)
                ASSERT_LE(std::string(sorted[k - 1]->GetName()), sorted[k]->GetName());
            ASSERT_TRUE(std::is_permutation(sorted.begin(), sorted.end(), model.begin(), model.end()));
            model = sorted;
            check();
        }
    }
    check();
}

// Deformers by type: counts and positions among those of the type, in list order; types outside
// 0 to 2 and positions out of range give nothing and no error.
// A reader orders the media lists as its file listed them: the names given first, in their
// order (a repeat and an unknown name change nothing), the rest after in their order; lookups by
// name and position, and removals, follow the new order.
TEST_F(EntityTest, OrderPutsTheNamedFirstAndKeepsTheRestInOrder)
{
    std::vector<YRyxTexture*> textures;
    for (const char* name : {"A", "B", "C", "D"})
    {
        textures.push_back(manager.CreateYRyxTexture(name));
        EXPECT_TRUE(entity.AddTexture(textures.back()));
    }
    auto order = [&]
    {
        std::string names;
        for (int i = 0; i < entity.GetTextureCount(); ++i)
            names += std::string(entity.GetTexture(i)->GetName()) + " ";
        return names;
    };
    entity.OrderTextures({textures[3]->GetName(), "Texture::none", textures[0]->GetName(), textures[3]->GetName()});
    EXPECT_EQ(order(), "Texture::D Texture::A Texture::B Texture::C ");
    EXPECT_EQ(entity.GetTexture(YString("Texture::C")), textures[2]);
    EXPECT_TRUE(entity.RemoveTexture(textures[0]));
    EXPECT_EQ(order(), "Texture::D Texture::B Texture::C ");
    entity.OrderTextures({});
    EXPECT_EQ(order(), "Texture::D Texture::B Texture::C ") << "an empty list changes nothing";
}

TEST_F(EntityTest, DeformersCountAndAnswerByType)
{
    YRyxDeformer* skinA = manager.CreateYRyxDeformer("SkinA", "Skin");
    YRyxDeformer* cluster = manager.CreateYRyxDeformer("Arm", "Cluster");
    YRyxDeformer* skinB = manager.CreateYRyxDeformer("SkinB", "Skin");
    for (YRyxDeformer* deformer : {skinA, cluster, skinB})
        entity.AddDeformer(deformer);
    EXPECT_EQ(entity.GetDeformerCount(), 3);
    EXPECT_EQ(entity.GetDeformerCount(YRyxDeformer::eSkin), 2);
    EXPECT_EQ(entity.GetDeformerCount(YRyxDeformer::eCluster), 1);
    EXPECT_EQ(entity.GetDeformerCount(3), 0);
    EXPECT_EQ(entity.GetDeformerCount(-1), 0);

    struct Case
    {
        int index;
        int type;
        YRyxDeformer* expected;
    };
    const Case cases[] = {
        {0, 0, skinA},       {1, 0, cluster},    {2, 0, skinB},  {3, 0, nullptr},        {-1, 0, nullptr},
        {0, 1, skinA},       {1, 1, skinB},      {2, 1, nullptr}, {0, 2, cluster},        {1, 2, nullptr},
        {0, 3, nullptr},     {0, -1, nullptr},
    };
    entity.GetError().ClearLastError();
    for (const Case& c : cases)
        EXPECT_EQ(entity.GetDeformer(c.index, c.type), c.expected) << c.index << " of type " << c.type;
    EXPECT_EQ(entity.GetLastErrorID(), -1);
    EXPECT_EQ(entity.GetDeformer("SubDeformer::Arm"), cluster);
    EXPECT_EQ(entity.GetDeformer("Arm"), nullptr);
}

TEST_F(EntityTest, VideoOfATakenNameClashesButTheSameVideoCountsAgain)
{
    YRyxVideo* first = manager.CreateYRyxVideo("Clip");
    YRyxVideo* namesake = manager.CreateYRyxVideo("Clip");
    EXPECT_TRUE(entity.AddVideo(first));
    EXPECT_FALSE(entity.AddVideo(namesake));
    EXPECT_EQ(entity.GetLastErrorID(), YRyxEntity::eVideoNameClash);
    EXPECT_TRUE(entity.AddVideo(first));
    EXPECT_EQ(entity.GetVideoCount(), 1);
    EXPECT_FALSE(entity.RemoveVideo(first));
    EXPECT_EQ(entity.GetLastErrorID(), YRyxEntity::eVideoStillInUse);
}

// The searched lists are sorted in place by byte order, then searched; any hit makes the name
// taken, and the first hit's position is stored.
TEST_F(EntityTest, ValidateNameSortsTheSearchedListsAndFindsTakenNames)
{
    std::vector<std::string> names;
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i)
    {
        // Duplicates, shared prefixes, case and bytes that sort around letters.
        std::string name = "Texture::" + std::string(1, "aAb_Z~"[random() % 6]) + std::to_string(random() % 150);
        names.push_back(name);
        entity.AddTexture(manager.CreateYRyxTexture(name.c_str()));
    }
    YRyxTexture* probe = manager.CreateYRyxTexture("Probe");
    unsigned index = 9999;
    EXPECT_TRUE(entity.ValidateName(*probe, names[123].c_str(), &index));
    ASSERT_LT(index, unsigned(entity.GetTextureCount()));
    EXPECT_STREQ(entity.GetTexture(int(index))->GetName(), names[123].c_str());
    for (int i = 1; i < entity.GetTextureCount(); ++i)
        EXPECT_LE(std::string(entity.GetTexture(i - 1)->GetName()), std::string(entity.GetTexture(i)->GetName()));
    EXPECT_FALSE(entity.ValidateNewName(*probe, names[0].c_str()));
    EXPECT_TRUE(entity.ValidateNewName(*probe, "Texture::Absent"));

    // Which lists a name space searches.
    ASSERT_TRUE(entity.GetRootNode()->AddChild(MakeNode("Zed")));
    ASSERT_TRUE(entity.GetRootNode()->AddChild(MakeNode("Alpha")));
    YRyxMaterial* material = manager.CreateYRyxMaterial("Red");
    entity.AddMaterial(material);
    YRyxNode* node = MakeNode("Probe");
    SpacedPtr noPrefix = Make("Probe", YRyxObject::eNoPrefix);
    SpacedPtr character = Make("Probe", YRyxObject::eCharacter);
    struct Case
    {
        YRyxObject* object;
        const char* name;
        bool taken;
    };
    const Case cases[] = {
        {node, "Model::Zed", true},          {node, "Material::Red", false}, {material, "Material::Red", true},
        {material, "Model::Zed", false}, {noPrefix.get(), "Model::Zed", true},
        {noPrefix.get(), "Material::Red", true}, {noPrefix.get(), names[5].c_str(), true},
        {character.get(), "Model::Zed", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(entity.ValidateName(*c.object, c.name, nullptr), c.taken) << c.name;
    // The node list was sorted too, and membership still answers.
    EXPECT_EQ(NodeNames(), (std::vector<std::string>{"Model::Alpha", "Model::RootNode", "Model::Zed"}));
    EXPECT_TRUE(entity.RemoveNode(entity.GetNode(2)));
    EXPECT_EQ(NodeNames(), (std::vector<std::string>{"Model::Alpha", "Model::RootNode"}));
}

TEST_F(EntityTest, FillNodeArrayByAttributeTypeInRegistryOrPreOrder)
{
    // RootNode
    //   A (null)
    //     B (null)
    //   C (null)
    YRyxNode* a = MakeNode("A");
    YRyxNode* b = MakeNode("B");
    YRyxNode* c = MakeNode("C");
    ASSERT_TRUE(entity.GetRootNode()->AddChild(a));
    ASSERT_TRUE(entity.GetRootNode()->AddChild(c));
    ASSERT_TRUE(a->AddChild(b)); // registered last
    std::vector<TestAttributePtr> attributes;
    for (YRyxNode* node : {a, b, c})
    {
        attributes.emplace_back(new TestAttribute(manager, YRyxNodeAttribute::eNull));
        node->SetNodeAttribute(attributes.back().get());
    }

    YArrayTemplate<YRyxNode*> list;
    list.Add(nullptr);
    entity.FillNodeArray(list, YRyxNodeAttribute::eNull, false);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list[0], a);
    EXPECT_EQ(list[1], c);
    EXPECT_EQ(list[2], b);
    entity.FillNodeArray(list, YRyxNodeAttribute::eNull, true);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list[0], a);
    EXPECT_EQ(list[1], b);
    EXPECT_EQ(list[2], c);
    entity.FillNodeArray(list, YRyxNodeAttribute::eSkeleton, true);
    EXPECT_EQ(list.GetCount(), 0);
    for (YRyxNode* node : {a, b, c})
        node->SetNodeAttribute(nullptr);
}

// Objects destroyed while listed leave the registry; a registry destroyed first leaves no link.
TEST_F(EntityTest, DestroyedObjectsLeaveAndADestroyedRegistryIsForgotten)
{
    YRyxNode* child = MakeNode("Child");
    ASSERT_TRUE(entity.GetRootNode()->AddChild(child));
    EXPECT_TRUE(manager.DestroyYRyxNode(entity.GetRootNode(), false));
    EXPECT_EQ(entity.GetRootNode(), nullptr);
    EXPECT_EQ(entity.GetNodeCount(), 0);
    EXPECT_EQ(child->GetEntity(), nullptr);

    YRyxGenericNode* kept = manager.CreateYRyxGenericNode("Kept");
    YRyxGenericNode* gone = manager.CreateYRyxGenericNode("Gone");
    kept->SetEntity(&entity);
    gone->SetEntity(&entity);
    EXPECT_TRUE(manager.DestroyYRyxGenericNode(gone));
    EXPECT_EQ(entity.GetGenericNodeCount(), 1);

    auto* scoped = new YRyxEntity(manager);
    kept->SetEntity(scoped);
    delete scoped;
    EXPECT_EQ(kept->GetEntity(), nullptr);
    EXPECT_TRUE(kept->SetEntity(nullptr));
}

// Nodes removed from a registry, its root included, forget it: the registry may then go first and
// the nodes after it.
TEST_F(EntityTest, RemovedNodesForgetTheRegistryThatGoesFirst)
{
    const int before = manager.GetYRyxNodeCount();
    auto* registry = new YRyxEntity(manager);
    YRyxNode* root = registry->GetRootNode();
    YRyxNode* child = MakeNode("Child");
    ASSERT_TRUE(root->AddChild(child));
    ASSERT_EQ(child->GetEntity(), registry);
    EXPECT_TRUE(registry->RemoveNode(child));
    EXPECT_TRUE(registry->RemoveNode(root));
    EXPECT_EQ(child->GetEntity(), nullptr);
    EXPECT_EQ(root->GetEntity(), nullptr);
    delete registry;
    EXPECT_TRUE(manager.DestroyYRyxNode(root, true));
    EXPECT_EQ(manager.GetYRyxNodeCount(), before);
}

// A chain far deeper than the stack joins a registry, is found by attribute and leaves again.
TEST_F(EntityTest, DeepChainsMoveWithoutOneFramePerLevel)
{
    constexpr int kDepth = 3000;
    YRyxNode* top = MakeNode("Link0");
    YRyxNode* last = top;
    for (int i = 1; i < kDepth; ++i)
    {
        YRyxNode* next = MakeNode(("Link" + std::to_string(i)).c_str());
        ASSERT_TRUE(last->AddChild(next));
        last = next;
    }
    TestAttributePtr attribute(new TestAttribute(manager, YRyxNodeAttribute::eNull));
    last->SetNodeAttribute(attribute.get());
    OnSmallStack(
        [&]
        {
            EXPECT_TRUE(entity.GetRootNode()->AddChild(top));
            EXPECT_EQ(entity.GetNodeCount(), kDepth + 1);
            YArrayTemplate<YRyxNode*> list;
            entity.FillNodeArray(list, YRyxNodeAttribute::eNull, true);
            EXPECT_EQ(list.GetCount(), 1);
            entity.GetRootNode()->RemoveChild(top);
            EXPECT_EQ(entity.GetNodeCount(), 1);
        });
    last->SetNodeAttribute(nullptr);
}

} // namespace
