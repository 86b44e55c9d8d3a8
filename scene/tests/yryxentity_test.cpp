// Scene entity registry: nodes joining and leaving with their subtrees through the hierarchy, name
// clashes (the child stays connected outside the registry), reference counts and errors, name
// validation with its in-place sorting, node arrays, and objects destroyed while listed.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "scene/tests/scenetest.h"

namespace
{

using namespace scenetest;

// A test object in a chosen name space, standing for a material, texture or video.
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
    SpacedPtr Make(const char* name, YRyxObject::ENameSpace space = YRyxObject::eMaterial)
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
    SpacedPtr red = Make("Material::Red");
    SpacedPtr other = Make("Material::Other");
    YRyxGenericNode* generic = manager.CreateYRyxGenericNode("Gen");
    struct List
    {
        const char* name;
        std::function<bool(YRyxObject*)> add;
        std::function<bool(YRyxObject*)> remove;
        std::function<int()> count;
        int stillInUse;
        int notFound;
    };
    auto asGeneric = [](YRyxObject* object) { return static_cast<YRyxGenericNode*>(object); };
    const List lists[] = {
        {"material", [&](YRyxObject* o) { return entity.AddMaterial(o); },
         [&](YRyxObject* o) { return entity.RemoveMaterial(o); }, [&] { return entity.GetMaterialCount(); }, 4, 5},
        {"texture", [&](YRyxObject* o) { return entity.AddTexture(o); },
         [&](YRyxObject* o) { return entity.RemoveTexture(o); }, [&] { return entity.GetTextureCount(); }, 6, 7},
        {"video", [&](YRyxObject* o) { return entity.AddVideo(o); }, [&](YRyxObject* o) { return entity.RemoveVideo(o); },
         [&] { return entity.GetVideoCount(); }, 8, 9},
        {"deformer", [&](YRyxObject* o) { return entity.AddDeformer(o); },
         [&](YRyxObject* o) { return entity.RemoveDeformer(o); }, [&] { return entity.GetDeformerCount(); }, 14, 15},
        {"generic node", [&](YRyxObject* o) { return entity.AddGenericNode(asGeneric(o)); },
         [&](YRyxObject* o) { return entity.RemoveGenericNode(asGeneric(o)); },
         [&] { return entity.GetGenericNodeCount(); }, 11, 12},
    };
    for (const List& list : lists)
    {
        SCOPED_TRACE(list.name);
        YRyxObject* object = std::string(list.name) == "generic node" ? static_cast<YRyxObject*>(generic) : red.get();
        EXPECT_TRUE(list.add(object));
        EXPECT_TRUE(list.add(object));
        EXPECT_EQ(list.count(), 1);
        EXPECT_FALSE(list.remove(object));
        EXPECT_EQ(entity.GetLastErrorID(), list.stillInUse);
        EXPECT_TRUE(list.remove(object));
        EXPECT_EQ(list.count(), 0);
        EXPECT_FALSE(list.remove(object));
        EXPECT_EQ(entity.GetLastErrorID(), list.notFound);
    }

    entity.AddMaterial(other.get());
    entity.AddMaterial(red.get());
    EXPECT_EQ(entity.GetMaterial(1), red.get());
    EXPECT_EQ(entity.GetMaterial(YString("Material::Red")), red.get());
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
    entity.GetError().ClearLastError();
    EXPECT_EQ(entity.GetDeformer(3), nullptr);
    EXPECT_EQ(entity.GetLastErrorID(), -1);
}

TEST_F(EntityTest, VideoOfATakenNameClashesButTheSameVideoCountsAgain)
{
    SpacedPtr first = Make("Video::Clip", YRyxObject::eClip);
    SpacedPtr namesake = Make("Video::Clip", YRyxObject::eClip);
    EXPECT_TRUE(entity.AddVideo(first.get()));
    EXPECT_FALSE(entity.AddVideo(namesake.get()));
    EXPECT_EQ(entity.GetLastErrorID(), YRyxEntity::eVideoNameClash);
    EXPECT_TRUE(entity.AddVideo(first.get()));
    EXPECT_EQ(entity.GetVideoCount(), 1);
    EXPECT_FALSE(entity.RemoveVideo(first.get()));
    EXPECT_EQ(entity.GetLastErrorID(), YRyxEntity::eVideoStillInUse);
}

// The searched lists are sorted in place by byte order, then searched; any hit makes the name
// taken, and the first hit's position is stored.
TEST_F(EntityTest, ValidateNameSortsTheSearchedListsAndFindsTakenNames)
{
    std::vector<SpacedPtr> textures;
    std::vector<std::string> names;
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i)
    {
        // Duplicates, shared prefixes, case and bytes that sort around letters.
        std::string name = "Texture::" + std::string(1, "aAb_Z~"[random() % 6]) + std::to_string(random() % 150);
        names.push_back(name);
        textures.push_back(Make(name.c_str(), YRyxObject::eTexture));
        entity.AddTexture(textures.back().get());
    }
    SpacedPtr probe = Make("Texture::Probe", YRyxObject::eTexture);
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
    SpacedPtr material = Make("Material::Red");
    entity.AddMaterial(material.get());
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
        {node, "Model::Zed", true},          {node, "Material::Red", false}, {material.get(), "Material::Red", true},
        {material.get(), "Model::Zed", false}, {noPrefix.get(), "Model::Zed", true},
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
