// The scene: a new scene, scene-wide takes over the switcher, nodes, textures, materials and
// generic nodes (going on after failures, a call-out destroying objects mid-walk), take names and
// take infos, characters and poses, Clear, the camera switcher's replacement, and the manager's
// scene destruction with and without the hierarchy.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "character/character.h"
#include "geometry/geometry.h"
#include "scene/tests/scenetest.h"

namespace
{

using namespace scenetest;

// A node whose take selection can run a hook first.
class HookNode : public YRyxNode
{
public:
    using YRyxNode::YRyxNode;
    using YRyxNode::SetCurrentTakeNode;
    // The hook runs before the base call and may ask the manager to destroy this very node. The
    // base call then still works on the object, so it has to outlive the selection. The
    // using-declaration above keeps the base overloads visible, which this override would
    // otherwise hide.
    bool SetCurrentTakeNode(const char* name) override
    {
        if (hook) hook(this);
        return YRyxNode::SetCurrentTakeNode(name);
    }
    // Empty by default, in which case the node behaves like a plain YRyxNode.
    std::function<void(HookNode*)> hook;
};

// Nodes made through this manager are HookNodes, which is what makes the static_casts in the
// call-out test valid.
class HookManager : public YRyxSdkManager
{
public:
    YRyxNode* AllocateYRyxNode(const char* name) override { return new HookNode(*this, name); }
};

// Takes the container base class, so one helper serves nodes, textures, materials and generic
// nodes. The names come in index order, and the tests compare that order too.
std::vector<std::string> TakeNames(YRyxTakeNodeContainer* object)
{
    std::vector<std::string> names;
    for (int i = 0; i < object->GetTakeNodeCount(); ++i)
        names.emplace_back(object->GetTakeNodeName(i));
    return names;
}

// The fill hands out heap strings that belong to the caller. Each one is copied before it is
// deleted, and the array with its dangling entries is gone when the function returns.
std::vector<std::string> SceneTakeNames(YRyxScene* scene)
{
    YArrayTemplate<YString*> list;
    scene->FillTakeNameArray(list);
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        names.emplace_back(list[i]->ToChars());
        delete list[i];
    }
    return names;
}

// A scene holding two nodes under the root (one below the other), a texture, a material and a
// generic node, all registered.
class Scene : public SceneTest
{
protected:
    // The nodes reach the scene through the root's hierarchy, the texture and material through its
    // entity, and the generic node through the scene's own call. The tests thereby cover each road
    // by which a scene-wide take operation finds its objects.
    Scene()
    {
        scene = manager.CreateYRyxScene();
        first = manager.CreateYRyxNode("First");
        second = manager.CreateYRyxNode("Second");
        scene->GetRootNode()->AddChild(first);
        first->AddChild(second);
        texture = manager.CreateYRyxTexture("Wood");
        material = manager.CreateYRyxMaterial("Paint");
        scene->GetEntity()->AddTexture(texture);
        scene->GetEntity()->AddMaterial(material);
        generic = manager.CreateYRyxGenericNode("Settings");
        scene->AddGenericNode(generic);
    }

    // The objects a scene-wide take operation has to reach. The camera switcher is listed on its
    // own because it has no parent and a walk from the root would miss it.
    std::vector<YRyxTakeNodeContainer*> Visited(bool withGeneric) const
    {
        std::vector<YRyxTakeNodeContainer*> objects = {scene->GetCameraSwitcher(), scene->GetRootNode(), first,
                                                       second, texture, material};
        if (withGeneric) objects.push_back(generic);
        return objects;
    }

    YRyxScene* scene;
    YRyxNode* first;
    YRyxNode* second;
    YRyxTexture* texture;
    YRyxMaterial* material;
    YRyxGenericNode* generic;
};

// Uses the plain fixture, so the scene is seen exactly as the manager creates it, without the
// objects the Scene fixture adds.
TEST_F(SceneTest, NewScene)
{
    YRyxScene* scene = manager.CreateYRyxScene();
    ASSERT_NE(scene, nullptr);
    YRyxNode* root = scene->GetRootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetName(), "Model::RootNode");
    EXPECT_EQ(root->GetChildCount(false), 0);
    YRyxNode* switcher = scene->GetCameraSwitcher();
    ASSERT_NE(switcher, nullptr);
    EXPECT_STREQ(switcher->GetName(), "Model::Camera Switcher");
    EXPECT_EQ(switcher->GetParent(), nullptr);
    // The switcher is kept apart from the rest of the scene: no parent, not in the entity's
    // registry, and no entity of its own.
    EXPECT_FALSE(scene->GetEntity()->HasNode(switcher));
    EXPECT_EQ(switcher->GetEntity(), nullptr);
    EXPECT_FALSE(switcher->GetVisibility());
    EXPECT_EQ(switcher->GetShadingMode(), YRyxNode::eShadingWire);
    ASSERT_NE(switcher->GetCameraSwitcher(), nullptr);
    // A new scene starts with index 1, whereas Clear leaves the switcher at 0; the test for Clear
    // expects that difference.
    EXPECT_EQ(switcher->GetCameraSwitcher()->GetDefaultCameraIndex(), 1);
    EXPECT_EQ(scene->GetCharacterCount(), 0);
    EXPECT_EQ(scene->GetControlSetPlugCount(), 0);
    EXPECT_EQ(scene->GetCharacterPoseCount(), 0);
    EXPECT_EQ(scene->GetPoseCount(), 0);
    // The objects have a "Default" take from the start, as the name list below shows, but no take
    // info exists for it until one is set.
    EXPECT_EQ(scene->GetTakeInfo(YString("Default")), nullptr);
    EXPECT_STREQ(scene->GetCurrentTakeName(), "");
    EXPECT_EQ(scene->GetSceneInfo(), nullptr);
    EXPECT_EQ(scene->GetGlobalTimeSettings()->GetTimeMode(), YTime::eMode30);
    EXPECT_EQ(scene->GetGlobalLightSettings()->GetFogEnd(), 1000.0);
    EXPECT_EQ(SceneTakeNames(scene), (std::vector<std::string>{"Default"}));
    EXPECT_EQ(&scene->GetSdkManager(), &manager);
}

TEST_F(Scene, CreateTakeReachesEveryObjectAndGoesOnAfterAFailure)
{
    // The second node already has the take: every other object still gets it.
    second->CreateTakeNode("A");
    // The result is false as soon as one object refuses, but the walk does not stop there. The
    // error is reported by text only; its ID stays 0.
    EXPECT_FALSE(scene->CreateTake("A"));
    EXPECT_EQ(scene->GetLastErrorID(), 0);
    EXPECT_STREQ(scene->GetLastErrorString(),
                 "At least one node, texture or material already has a take called A");
    // generic nodes too, so that a take made current keys them in it
    for (YRyxTakeNodeContainer* object : Visited(true))
        EXPECT_EQ(TakeNames(object), (std::vector<std::string>{"Default", "A"})) << object->GetName();

    EXPECT_TRUE(scene->CreateTake("B"));
    // By now every object has "B", so the repeated call fails, and the lists compared below must
    // not have grown.
    EXPECT_FALSE(scene->CreateTake("B"));
    for (YRyxTakeNodeContainer* object : Visited(true))
        EXPECT_EQ(TakeNames(object), (std::vector<std::string>{"Default", "A", "B"}));

    // Works because the first call, despite returning false, left "A" on all objects. The repeat
    // then fails because none of them has it any more.
    EXPECT_TRUE(scene->RemoveTake("A"));
    EXPECT_FALSE(scene->RemoveTake("A"));
    EXPECT_STREQ(scene->GetLastErrorString(), "Not all nodes, textures and materials have a take called A");
    for (YRyxTakeNodeContainer* object : Visited(true))
        EXPECT_EQ(TakeNames(object), (std::vector<std::string>{"Default", "B"}));
    EXPECT_TRUE(scene->SetCurrentTake("B"));
    EXPECT_STREQ(generic->GetCurrentTakeNodeName(), "B");
}

TEST_F(Scene, SetCurrentTakeStoresTheNameAndFallsBackToTakeZero)
{
    ASSERT_TRUE(scene->CreateTake("Take 001"));
    // Takes the take away from one node only, so that the following selection succeeds on some
    // objects and fails on another.
    second->RemoveTakeNode("Take 001");
    EXPECT_FALSE(scene->SetCurrentTake("Take 001"));
    EXPECT_STREQ(scene->GetLastErrorString(), "Not all nodes have a take node called Take 001");
    // The scene stores the requested name even though the call returned false. Its current take
    // name can therefore differ from the take an individual object is using.
    EXPECT_STREQ(scene->GetCurrentTakeName(), "Take 001");
    // The node without the take falls back to its take at index 0, "Default", instead of keeping
    // an earlier selection; the others switch as asked.
    for (YRyxTakeNodeContainer* object : Visited(true))
        EXPECT_STREQ(object->GetCurrentTakeNodeName(), object == second ? "Default" : "Take 001")
            << object->GetName();

    EXPECT_TRUE(scene->SetCurrentTake("Default"));
    EXPECT_STREQ(scene->GetCurrentTakeName(), "Default");
    EXPECT_STREQ(generic->GetCurrentTakeNodeName(), "Default");
}

TEST_F(Scene, TakeNamesOnceInOrderOfFirstAppearance)
{
    // The creation order differs from the order of the walk on purpose: "C" is made before "B",
    // and the second node gets "B" before its duplicate "A".
    first->CreateTakeNode("A");
    material->CreateTakeNode("C");
    second->CreateTakeNode("B");
    second->CreateTakeNode("A");
    generic->CreateTakeNode("G");
    YArrayTemplate<YString*> list;
    list.Add(new YString("stale")); // freed by the fill
    scene->FillTakeNameArray(list);
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i)
        names.emplace_back(list[i]->ToChars());
    // The nodes come first, parent before child, then the material, then the generic node. So "A"
    // is listed from the first node, "B" from the second, and "C" only after them, though it was
    // created earlier.
    EXPECT_EQ(names, (std::vector<std::string>{"Default", "A", "B", "C", "G"}));
    // A second fill into the same array frees the five old strings and starts over, so the count
    // is 5 and not 10. The strings of the last fill are the caller's to delete.
    scene->FillTakeNameArray(list);
    EXPECT_EQ(list.GetCount(), 5);
    for (int i = 0; i < list.GetCount(); ++i)
        delete list[i];

    // The search also covers takes that only a generic node has, and it is case-sensitive: "A"
    // exists, "a" does not.
    EXPECT_TRUE(scene->FindTakeName(YString("G")));
    EXPECT_FALSE(scene->FindTakeName(YString("a")));
}

TEST_F(Scene, TakeInfosForExistingTakesOnly)
{
    YRyxTakeInfo info;
    info.mName = "Walk";
    info.mDescription = "first";
    // No object has a "Walk" take yet, so the info is refused and nothing is stored.
    EXPECT_FALSE(scene->SetTakeInfo(info));
    EXPECT_EQ(scene->GetTakeInfo(YString("Walk")), nullptr);

    // A take on a single node is enough for the scene to accept an info under that name.
    second->CreateTakeNode("Walk");
    EXPECT_TRUE(scene->SetTakeInfo(info));
    YRyxTakeInfo* stored = scene->GetTakeInfo(YString("Walk"));
    ASSERT_NE(stored, nullptr);
    // The scene keeps its own copy, so the caller's object may be changed or go out of scope
    // afterwards.
    EXPECT_NE(stored, &info);
    EXPECT_STREQ(stored->mDescription.ToChars(), "first");
    info.mDescription = "second";
    EXPECT_TRUE(scene->SetTakeInfo(info));
    // Setting an info for the same name updates the stored object in place, so a pointer fetched
    // earlier stays valid and shows the new text.
    EXPECT_EQ(scene->GetTakeInfo(YString("Walk")), stored);
    EXPECT_STREQ(stored->mDescription.ToChars(), "second");
    EXPECT_EQ(scene->GetTakeInfo(YString("walk")), nullptr);
}

TEST_F(Scene, CharactersControlSetPlugsAndCharacterPoses)
{
    EXPECT_EQ(scene->CreateCharacter("Hero"), 0);
    // A foreign prefix is replaced and not kept in front: "Model::Villain" becomes
    // "Constraint::Villain".
    EXPECT_EQ(scene->CreateCharacter("Model::Villain"), 1);
    EXPECT_STREQ(scene->GetCharacter(0)->GetName(), "Constraint::Hero");
    EXPECT_STREQ(scene->GetCharacter(1)->GetName(), "Constraint::Villain");
    EXPECT_EQ(scene->CreateControlSetPlug("Rig"), 0);
    EXPECT_STREQ(scene->GetControlSetPlug(0)->GetName(), "ControlSetPlug::Rig");
    // An empty name does not stay empty; the pose ends up as "Pose::Name".
    EXPECT_EQ(scene->CreateCharacterPose(""), 0);
    EXPECT_STREQ(scene->GetCharacterPose(0)->GetName(), "Pose::Name");
    // -1 lies below the range and 2 is one past the end of the two characters, the longest of the
    // three lists. Both must give null.
    for (int bad : {-1, 2})
    {
        EXPECT_EQ(scene->GetCharacter(bad), nullptr);
        EXPECT_EQ(scene->GetControlSetPlug(bad), nullptr);
        EXPECT_EQ(scene->GetCharacterPose(bad), nullptr);
    }

    // Destroying with an index out of range changes nothing, as the unchanged counts show.
    scene->DestroyCharacter(5);
    scene->DestroyControlSetPlug(-1);
    EXPECT_EQ(scene->GetCharacterCount(), 2);
    EXPECT_EQ(scene->GetControlSetPlugCount(), 1);
    // Removing entry 0 closes the gap, so "Villain" moves from index 1 to 0. Indices held from
    // before a removal no longer fit.
    scene->DestroyCharacter(0);
    ASSERT_EQ(scene->GetCharacterCount(), 1);
    EXPECT_STREQ(scene->GetCharacter(0)->GetName(), "Constraint::Villain");
    scene->DestroyControlSetPlug(0);
    scene->DestroyCharacterPose(0);
    EXPECT_EQ(scene->GetControlSetPlugCount(), 0);
    EXPECT_EQ(scene->GetCharacterPoseCount(), 0);
}

TEST_F(Scene, PosesAreListedNotOwned)
{
    // These poses are constructed directly and belong to the unique_ptrs. The scene must not
    // destroy them, or they would be freed twice at the end of the test.
    std::unique_ptr<YRyxPose, ContainerDeleter> owned(new YRyxPose(manager, "Pose::Bind", true));
    std::unique_ptr<YRyxPose, ContainerDeleter> ownedOther(new YRyxPose(manager, "Pose::Rest", false));
    YRyxPose& pose = *owned;
    YRyxPose& other = *ownedOther;
    EXPECT_TRUE(scene->AddPose(&pose));
    EXPECT_FALSE(scene->AddPose(&pose));
    EXPECT_TRUE(scene->AddPose(&other));
    EXPECT_EQ(scene->GetPoseCount(), 2);
    EXPECT_EQ(scene->GetPose(1), &other);
    EXPECT_EQ(scene->GetPose(2), nullptr);
    EXPECT_TRUE(scene->RemovePose(&pose));
    EXPECT_FALSE(scene->RemovePose(&pose));
    // Removing the first pose moved the other one to index 0, so index 1 is already out of range.
    // The literal 0 on the next line is an int and therefore picks the index overload, not the
    // pointer one.
    EXPECT_FALSE(scene->RemovePose(1));
    EXPECT_TRUE(scene->RemovePose(0));
    EXPECT_EQ(scene->GetPoseCount(), 0);
    scene->AddPose(&pose);
    scene->Clear();
    EXPECT_EQ(scene->GetPoseCount(), 0);
    // Reading the name after Clear shows that the scene dropped its entry but left the pose alive.
    EXPECT_STREQ(pose.GetName(), "Pose::Bind");
}

// Characters, control-set plugs and poses destroyed by another road than the scene's own calls
// leave its lists at once: no entry points at a freed object.
TEST_F(Scene, ObjectsDestroyedElsewhereLeaveTheLists)
{
    scene->CreateCharacter("Hero");
    scene->CreateCharacter("Villain");
    scene->CreateControlSetPlug("Rig");
    YRyxPose* bind = manager.CreateYRyxPose("Bind", true);
    YRyxPose* rest = manager.CreateYRyxPose("Rest", false);
    ASSERT_TRUE(bind && rest);
    scene->AddPose(bind);
    scene->AddPose(rest);

    // The character and the plug are destroyed through their own method and the pose through the
    // manager, so none of the scene's destroy or remove calls is involved.
    scene->GetCharacter(0)->Destroy();
    scene->GetControlSetPlug(0)->Destroy();
    manager.DestroyYRyxPose(bind);

    // The lists close up instead of leaving a null entry: "Villain" moves to index 0 and index 1
    // gives null.
    ASSERT_EQ(scene->GetCharacterCount(), 1);
    EXPECT_STREQ(scene->GetCharacter(0)->GetName(), "Constraint::Villain");
    EXPECT_EQ(scene->GetCharacter(1), nullptr);
    EXPECT_EQ(scene->GetControlSetPlugCount(), 0);
    EXPECT_EQ(scene->GetControlSetPlug(0), nullptr);
    ASSERT_EQ(scene->GetPoseCount(), 1);
    EXPECT_EQ(scene->GetPose(0), rest);
    // The surviving pose is still listed, so adding it again is refused, and it can still be
    // removed in the usual way.
    EXPECT_FALSE(scene->AddPose(rest));
    EXPECT_TRUE(scene->RemovePose(rest));

    // the scene's own destruction skips what is gone and destroys the rest once
    scene->GetCharacter(0)->Destroy();
    scene->CreateCharacter("Third");
    scene->Clear();
    EXPECT_EQ(scene->GetCharacterCount(), 0);
}

TEST_F(Scene, ClearBringsBackTheNewStateAndKeepsRootMaterialsAndTextures)
{
    const int nodesBefore = manager.GetYRyxNodeCount(); // root, switcher, first, second
    YRyxNode* third = manager.CreateYRyxNode("Third");
    scene->GetRootNode()->AddChild(third);
    ASSERT_TRUE(scene->CreateTake("A"));
    EXPECT_TRUE(scene->SetCurrentTake("A"));
    // The switcher's name, visibility and index are all changed first, so that Clear has something
    // to reset. The pointer is kept to check later that the same node is reset and not exchanged.
    YRyxNode* switcher = scene->GetCameraSwitcher();
    switcher->SetName("Renamed");
    switcher->SetVisibility(true);
    switcher->GetCameraSwitcher()->SetDefaultCameraIndex(3);
    scene->SetSceneInfo(manager.CreateYRyxSceneInfo());
    scene->CreateCharacter("Hero");
    scene->CreateControlSetPlug("Rig");
    scene->CreateCharacterPose("Pose");
    YRyxTakeInfo info;
    // Setting the info works only because "A" was created on the objects above.
    info.mName = "A";
    ASSERT_TRUE(scene->SetTakeInfo(info));
    scene->GetGlobalLightSettings()->SetFogEnable(true);
    scene->GetGlobalTimeSettings()->SetTimeMode(YTime::eMode24);
    // A generic node listed twice leaves the registry for good before it is destroyed.
    YRyxGenericNode* twice = manager.CreateYRyxGenericNode("Twice");
    scene->AddGenericNode(twice);
    scene->GetEntity()->AddGenericNode(twice);
    scene->GetEntity()->AddGenericNode(generic);

    scene->Clear();
    YRyxNode* root = scene->GetRootNode();
    EXPECT_STREQ(root->GetName(), "Model::RootNode");
    EXPECT_EQ(root->GetChildCount(false), 0);
    EXPECT_EQ(TakeNames(root), (std::vector<std::string>{"Default"}));
    // The count was taken before the third node was made: plus one for it, minus three for the
    // nodes Clear destroys below the root, gives minus two.
    EXPECT_EQ(manager.GetYRyxNodeCount(), nodesBefore - 2);
    EXPECT_EQ(scene->GetCameraSwitcher(), switcher);
    EXPECT_STREQ(switcher->GetName(), "Model::Camera Switcher");
    EXPECT_FALSE(switcher->GetVisibility());
    EXPECT_EQ(switcher->GetCameraSwitcher()->GetDefaultCameraIndex(), 0);
    EXPECT_EQ(TakeNames(switcher), (std::vector<std::string>{"Default"}));
    EXPECT_EQ(scene->GetSceneInfo(), nullptr);
    EXPECT_EQ(scene->GetCharacterCount() + scene->GetControlSetPlugCount() + scene->GetCharacterPoseCount(), 0);
    EXPECT_EQ(scene->GetGenericNodeCount(), 0);
    // Clear has already destroyed this generic node, so the manager no longer finds it and returns
    // false. From here on the pointer may serve as an address only and must not be dereferenced.
    EXPECT_FALSE(manager.DestroyYRyxGenericNode(twice));
    EXPECT_FALSE(scene->GetGlobalLightSettings()->GetFogEnable());
    EXPECT_EQ(scene->GetGlobalTimeSettings()->GetTimeMode(), YTime::eMode30);
    EXPECT_STREQ(scene->GetCurrentTakeName(), "");
    EXPECT_EQ(scene->GetTakeInfo(YString("A")), nullptr);
    // Clear leaves textures and materials registered, unlike the generic nodes, whose count has
    // just been checked to be 0.
    EXPECT_EQ(scene->GetEntity()->GetTextureCount(), 1);
    EXPECT_EQ(scene->GetEntity()->GetMaterialCount(), 1);
    YArrayTemplate<YRyxTexture*> textures;
    // The null entry is there to show that the fill empties the array first; otherwise the count
    // would be 2.
    textures.Add(nullptr);
    scene->FillTextureArray(textures);
    ASSERT_EQ(textures.GetCount(), 1);
    EXPECT_EQ(textures[0], texture);
    YArrayTemplate<YRyxMaterial*> materials;
    scene->FillMaterialArray(materials);
    ASSERT_EQ(materials.GetCount(), 1);
    EXPECT_EQ(materials[0], material);

    // The scene works as new afterwards.
    YRyxNode* again = manager.CreateYRyxNode("Again");
    // A node added after Clear is reached by CreateTake again and gets "B" behind its "Default",
    // with no trace of the old take "A".
    root->AddChild(again);
    EXPECT_TRUE(scene->CreateTake("B"));
    EXPECT_EQ(TakeNames(again), (std::vector<std::string>{"Default", "B"}));
}

TEST_F(Scene, ReplaceCameraSwitcher)
{
    YRyxNode* switcher = scene->GetCameraSwitcher();
    const int nodes = manager.GetYRyxNodeCount();
    // Replacing the switcher with itself must change nothing. Destroying the old one first would
    // leave the scene with a freed node.
    scene->ReplaceCameraSwitcher(switcher);
    EXPECT_EQ(scene->GetCameraSwitcher(), switcher);
    EXPECT_EQ(manager.GetYRyxNodeCount(), nodes);
    EXPECT_STREQ(switcher->GetName(), "Model::Camera Switcher");

    YRyxNode* replacement = manager.CreateYRyxNode("Other Switcher");
    scene->ReplaceCameraSwitcher(replacement);
    EXPECT_EQ(scene->GetCameraSwitcher(), replacement);
    // One node was created and the old switcher was destroyed, so the count is back where it was.
    // The local switcher pointer is dead from the replacement on.
    EXPECT_EQ(manager.GetYRyxNodeCount(), nodes);
    EXPECT_TRUE(scene->CreateTake("A"));
    // The replacement has no parent either, so the take reaches it only because the scene now
    // walks it as its camera switcher.
    EXPECT_EQ(TakeNames(replacement), (std::vector<std::string>{"Default", "A"}));
}

TEST_F(Scene, RegistryForwarding)
{
    // Null is refused both ways without disturbing the list, which still holds the fixture's
    // generic node.
    EXPECT_FALSE(scene->AddGenericNode(nullptr));
    EXPECT_FALSE(scene->RemoveGenericNode(nullptr));
    EXPECT_EQ(scene->GetGenericNodeCount(), 1);
    EXPECT_EQ(scene->GetGenericNode(0), generic);
    EXPECT_TRUE(scene->RemoveGenericNode(generic));
    EXPECT_EQ(scene->GetGenericNodeCount(), 0);
    // Removing only unregisters the node: it loses its entity but is still alive, so it can be
    // queried here.
    EXPECT_EQ(generic->GetEntity(), nullptr);

    YRyxDeformer* skin = manager.CreateYRyxDeformer("S", "Skin");
    EXPECT_TRUE(scene->AddDeformer(skin));
    // The lookup takes the full name with its prefix, although the deformer was created as plain
    // "S".
    EXPECT_EQ(scene->GetDeformer("Deformer::S"), skin);
    EXPECT_TRUE(scene->RemoveDeformer(skin));
    EXPECT_EQ(scene->GetDeformer("Deformer::S"), nullptr);

    // The second node already bears the first name, so the first node may not take it; the other
    // name is free.
    EXPECT_FALSE(scene->ValidateNewName(*first, "Model::Second"));
    EXPECT_TRUE(scene->ValidateNewName(*first, "Model::Third"));
}

TEST_F(SceneTest, DestroySceneWithAndWithoutTheHierarchy)
{
    const int before = manager.GetYRyxNodeCount();
    YRyxScene* kept = manager.CreateYRyxScene();
    kept->GetRootNode()->AddChild(MakeNode("Child"));
    YRyxNode* keptRoot = kept->GetRootNode();
    // The root, its child, the camera switcher and the seven producer cameras' nodes.
    EXPECT_EQ(manager.GetYRyxNodeCount(), before + 10);
    // With false the hierarchy survives the scene: of the ten nodes, eight go and two stay. The
    // root fetched before remains usable, but from now on the test has to destroy it itself.
    EXPECT_TRUE(manager.DestroyYRyxScene(kept, false));
    // The root and its child stay; the camera switcher and the producer nodes went with the scene.
    EXPECT_EQ(manager.GetYRyxNodeCount(), before + 2);
    EXPECT_EQ(keptRoot->GetChildCount(false), 1);
    // The scene is gone, so the manager reports that it was not found instead of destroying it
    // again.
    EXPECT_FALSE(manager.DestroyYRyxScene(kept, false));
    EXPECT_EQ(manager.GetLastErrorID(), YRyxSdkManager::eObjectNotFound);
    // Destroys the kept root together with its child, which brings the node count back to its
    // start; the comparison at the end of the next block relies on that.
    EXPECT_TRUE(manager.DestroyYRyxNode(keptRoot, true));

    YRyxScene* scene = manager.CreateYRyxScene();
    YRyxNode* child = MakeNode("Child");
    scene->GetRootNode()->AddChild(child);
    child->AddChild(MakeNode("Grandchild"));
    scene->SetSceneInfo(manager.CreateYRyxSceneInfo());
    EXPECT_TRUE(manager.DestroyYRyxScene(scene, true));
    // With true the root, child and grandchild go along with the scene's own nodes, so nothing is
    // left above the starting count.
    EXPECT_EQ(manager.GetYRyxNodeCount(), before);

    // A scene left alive goes with the manager, before the nodes it gives back.
    manager.CreateYRyxScene()->SetSceneInfo(manager.CreateYRyxSceneInfo());
}

// A call-out during the walk destroys objects the walk holds: the ones still to come are passed
// over, and everything goes once the walk ends.
TEST(SceneCallOut, SetCurrentTakeSurvivesACallOutDestroyingNodes)
{
    // The test builds its own manager in place of the fixture's, because its nodes have to be
    // HookNodes.
    HookManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    auto* first = static_cast<HookNode*>(manager.CreateYRyxNode("First"));
    auto* second = static_cast<HookNode*>(manager.CreateYRyxNode("Second"));
    auto* third = static_cast<HookNode*>(manager.CreateYRyxNode("Third"));
    // A loop over a braced list needs one element type, hence the casts to the base class. The
    // order of adding matters too: the first node has to be visited before the second and third.
    for (YRyxNode* node : {static_cast<YRyxNode*>(first), static_cast<YRyxNode*>(second),
                           static_cast<YRyxNode*>(third)})
        scene->GetRootNode()->AddChild(node);
    // The take is created before the hooks are installed, so the hooks can only run during the
    // selection under test.
    ASSERT_TRUE(scene->CreateTake("A"));
    // Counts how often the selection reaches the second node. The first node's hook destroys it
    // beforehand, so the counter must stay at 0.
    int secondCalls = 0;
    second->hook = [&](HookNode*) { ++secondCalls; };
    first->hook = [&](HookNode* self)
    {
        self->hook = nullptr;
        manager.DestroyYRyxNode(second, false);
        manager.DestroyYRyxNode(self, false);
    };
    const int nodes = manager.GetYRyxNodeCount();
    // A node passed over because it was destroyed does not count as one lacking the take, so the
    // result is still true.
    EXPECT_TRUE(scene->SetCurrentTake("A"));
    EXPECT_EQ(secondCalls, 0);
    // The walk goes on behind the gap: the third node comes after the destroyed one and is still
    // switched.
    EXPECT_STREQ(third->GetCurrentTakeNodeName(), "A");
    // Both nodes are really gone once the call has returned, and only the third is left below the
    // root.
    EXPECT_EQ(manager.GetYRyxNodeCount(), nodes - 2);
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(false), 1);
    // A later selection works on the reduced hierarchy, so the first walk left no stale entries
    // behind.
    EXPECT_TRUE(scene->SetCurrentTake("Default"));
}

} // namespace
