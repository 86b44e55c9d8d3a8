// What the manager destroys stays reachable from nothing: materials, textures and clips leave the
// registries and layers naming them, shapes and links their geometries, links their bones, user
// properties the objects listing them, and a scene its camera switcher, producer cameras and
// information, a character pose its private scene, whatever road destroyed them; a scene's root
// never becomes another node's child, and a subtree whose own names repeat still leaves and joins
// the hierarchy.
#include <functional>
#include <string>
#include <vector>

#include "character/yryxcharacterpose.h"
#include "geometry/geometry.h"
#include "scene/tests/scenetest.h"

namespace
{

using namespace scenetest;

// The mesh is a quad.
class Ownership : public MeshSceneTest
{
protected:
    Ownership()
    {
        mesh->InitControlPoints(4);
        mesh->BeginPolygon(-1, -1, -1);
        for (int i = 0; i < 4; ++i)
            mesh->AddPolygon(i, -1);
        mesh->EndPolygon();
    }

    // The node's take operations and conversions, each of which walks what the scene lists.
    void WalkTheScene()
    {
        EXPECT_TRUE(scene->CreateTake("Walk"));
        EXPECT_TRUE(scene->SetCurrentTake("Walk"));
        EXPECT_TRUE(scene->RemoveTake("Walk"));
        scene->ConnectMaterials();
        scene->ConnectTextures();
        YArrayTemplate<YString*> takes;
        scene->FillTakeNameArray(takes);
        for (int i = 0; i < takes.GetCount(); ++i)
            delete takes[i];
    }
};

TEST_F(Ownership, DestroyedMaterialsAndTexturesLeaveRegistriesAndLayers)
{
    YRyxMaterial* red = manager.CreateYRyxMaterial("Red");
    YRyxMaterial* blue = manager.CreateYRyxMaterial("Blue");
    YRyxTexture* wood = manager.CreateYRyxTexture("Wood");
    EXPECT_EQ(mesh->AM(red, 0), 0);
    EXPECT_EQ(mesh->AM(blue, 0), 1);
    EXPECT_EQ(mesh->AT(wood, 1), 0);
    // Connected too, as a reader leaves them.
    node->GetPropertyHandler()->ConnectSrc(red->GetPropertyHandler(), 0);
    YRyxEntity* entity = scene->GetEntity();
    ASSERT_EQ(entity->GetMaterialCount(), 2);
    ASSERT_EQ(entity->GetTextureCount(), 1);

    EXPECT_TRUE(manager.DestroyYRyxMaterial(red));
    EXPECT_TRUE(manager.DestroyYRyxTexture(wood));
    EXPECT_EQ(entity->GetMaterialCount(), 1);
    EXPECT_EQ(entity->GetMaterial(0), blue);
    EXPECT_EQ(entity->GetMaterial(YString("Material::Red")), nullptr);
    EXPECT_EQ(entity->GetTextureCount(), 0);
    // The layers keep their positions, with nothing where the destroyed objects were.
    EXPECT_EQ(mesh->GMC(0), 2);
    EXPECT_EQ(mesh->GM(0, 0), nullptr);
    EXPECT_EQ(mesh->GM(1, 0), blue);
    EXPECT_EQ(mesh->GT(0, 1), nullptr);

    WalkTheScene();
    YArrayTemplate<YRyxMaterial*> materials;
    scene->FillMaterialArray(materials);
    ASSERT_EQ(materials.GetCount(), 1);
    EXPECT_EQ(materials[0], blue);
    // Moving the node moves what its layers still name.
    YRyxScene* other = manager.CreateYRyxScene();
    EXPECT_TRUE(other->GetRootNode()->AddChild(node));
    EXPECT_EQ(entity->GetMaterialCount(), 0);
    EXPECT_EQ(other->GetEntity()->GetMaterialCount(), 1);
    EXPECT_TRUE(manager.DestroyYRyxMaterial(blue));
    EXPECT_EQ(other->GetEntity()->GetMaterialCount(), 0);
    EXPECT_TRUE(scene->GetRootNode()->AddChild(node));
}

TEST_F(Ownership, DestroyedClipsLeaveTheRegistry)
{
    YRyxTexture* screen = manager.CreateYRyxTexture("Screen");
    node->GetPropertyHandler()->ConnectSrc(screen->GetPropertyHandler(), 0);
    YRyxVideo* clip = manager.CreateYRyxVideo("Movie");
    screen->GetPropertyHandler()->ConnectSrc(clip->GetPropertyHandler(), 0);
    YRyxEntity* entity = scene->GetEntity();
    ASSERT_EQ(entity->GetVideo(YString("Video::Movie")), clip);

    EXPECT_TRUE(manager.DestroyYRyxVideo(clip));
    EXPECT_EQ(entity->GetVideoCount(), 0);
    EXPECT_EQ(entity->GetVideo(YString("Video::Movie")), nullptr);
    // A new clip of the name is no clash.
    YRyxVideo* again = manager.CreateYRyxVideo("Movie");
    EXPECT_TRUE(entity->AddVideo(again));
    YRyxScene* other = manager.CreateYRyxScene();
    EXPECT_TRUE(other->GetRootNode()->AddChild(node));
    WalkTheScene();
}

// A link listed by two geometries and a shape: destroyed through the manager, each geometry lets
// go, and copies made afterwards read nothing freed.
TEST_F(Ownership, DestroyedShapesAndLinksLeaveTheirGeometries)
{
    YRyxShape* smile = manager.CreateYRyxShape();
    smile->InitControlPoints(4);
    ASSERT_EQ(mesh->AddShape(smile, "Smile"), 0);
    YRyxLink* kept = manager.CreateYRyxLink();
    YRyxLink* shared = manager.CreateYRyxLink();
    mesh->AddLink(shared);
    mesh->AddLink(kept);
    YRyxMesh* other = manager.CreateYRyxMesh();
    other->AddLink(shared);

    EXPECT_TRUE(manager.DestroyYRyxShape(smile));
    EXPECT_TRUE(manager.DestroyYRyxLink(shared));
    EXPECT_EQ(mesh->GetShapeCount(), 0);
    EXPECT_EQ(mesh->GetShapeName(0), nullptr);
    ASSERT_EQ(mesh->GetLinkCount(), 1);
    EXPECT_EQ(mesh->GetLink(0), kept);
    EXPECT_EQ(other->GetLinkCount(), 0);
    // The name is free again.
    EXPECT_EQ(mesh->AddShape(manager.CreateYRyxShape(), "Smile"), 0);

    YRyxMesh* copy = manager.CreateYRyxMesh();
    *copy = *mesh;
    EXPECT_EQ(copy->GetLinkCount(), 1);
    EXPECT_EQ(copy->GetShapeCount(), 1);
    // Taken out of a geometry, a link is the caller's: destroying it later touches no geometry.
    EXPECT_EQ(mesh->RemoveLink(0), kept);
    EXPECT_TRUE(manager.DestroyYRyxNodeAttribute(copy));
    EXPECT_TRUE(manager.DestroyYRyxLink(kept));
    EXPECT_EQ(mesh->GetLinkCount(), 0);
}

// Bones and associate models destroyed: every reader of the link sees a link without node.
TEST_F(Ownership, LinksLetGoOfDestroyedNodes)
{
    YRyxNode* bone = manager.CreateYRyxNode("Femur");
    YRyxNode* model = manager.CreateYRyxNode("Leg");
    scene->GetRootNode()->AddChild(bone);
    YRyxLink* link = manager.CreateYRyxLink();
    link->SetLink(bone);
    link->SetAssociateModel(model);
    link->AddControlPointIndex(2, 0.5);
    mesh->AddLink(link);

    EXPECT_TRUE(manager.DestroyYRyxNode(bone, true));
    EXPECT_TRUE(manager.DestroyYRyxNode(model, true));
    EXPECT_EQ(link->GetLink(), nullptr);
    EXPECT_EQ(link->GetAssociateModel(), nullptr);
    EXPECT_EQ(std::string(link->GetAssociateModelName()), "Model::Leg");
    EXPECT_EQ(std::string(link->GetLinkName()), "Model::Femur");

    // The save path makes a skin and no cluster for a link without node.
    scene->BuildYRyxDeformerFromYRyxLink();
    EXPECT_EQ(scene->GetDeformerCount(YRyxDeformer::eSkin), 1);
    EXPECT_EQ(scene->GetDeformerCount(YRyxDeformer::eCluster), 0);
    scene->RemoveYRyxDeformers();

    YRyxMesh* copy = manager.CreateYRyxMesh();
    *copy = *mesh;
    ASSERT_EQ(copy->GetLinkCount(), 1);
    EXPECT_EQ(copy->GetLink(0)->GetLink(), nullptr);
    YRyxGeometryConverter* converter = manager.CreateYRyxGeometryConverter();
    YRyxMesh* triangles = converter->TriangulateMesh(mesh);
    ASSERT_NE(triangles, nullptr);
    EXPECT_EQ(triangles->GetLinkCount(), 1);
    EXPECT_TRUE(converter->TriangulateInPlace(node));
    ASSERT_NE(node->GetMesh(), nullptr);
    EXPECT_EQ(node->GetMesh()->GetLinkCount(), 1);
    EXPECT_EQ(node->GetMesh()->GetLink(0)->GetLink(), nullptr);
    manager.DestroyYRyxGeometryConverter(converter);
}

// The three roads by which a scene's camera switcher node goes without the scene: through the
// manager, with the hierarchy it was put in, and with another scene that held it too. The scene
// is then without switcher, and its take operations, Clear and destruction go on.
TEST_F(Ownership, TheCameraSwitcherGoneByAnyRoad)
{
    struct Road
    {
        const char* name;
        std::function<void(YRyxScene*)> destroy;
    };
    const Road roads[] = {
        {"manager", [&](YRyxScene* s) { EXPECT_TRUE(manager.DestroyYRyxNode(s->GetCameraSwitcher(), true)); }},
        {"hierarchy",
         [&](YRyxScene* s)
         {
             YRyxNode* switcher = manager.CreateYRyxNode("Switcher");
             s->GetRootNode()->AddChild(switcher);
             s->ReplaceCameraSwitcher(switcher);
             s->Clear();
         }},
        {"other scene",
         [&](YRyxScene* s)
         {
             YRyxScene* holder = manager.CreateYRyxScene();
             s->ReplaceCameraSwitcher(holder->GetCameraSwitcher());
             EXPECT_TRUE(manager.DestroyYRyxScene(holder, true));
         }},
    };
    for (const Road& road : roads)
    {
        SCOPED_TRACE(road.name);
        YRyxScene* tested = manager.CreateYRyxScene();
        road.destroy(tested);
        EXPECT_EQ(tested->GetCameraSwitcher(), nullptr);
        EXPECT_TRUE(tested->CreateTake("Take"));
        tested->Clear();
        // A new switcher can still be installed.
        YRyxNode* replacement = manager.CreateYRyxNode("Replacement");
        tested->ReplaceCameraSwitcher(replacement);
        EXPECT_EQ(tested->GetCameraSwitcher(), replacement);
        EXPECT_TRUE(manager.DestroyYRyxScene(tested, true));
    }
}

// A replacement that sits below the switcher it replaces goes with it.
TEST_F(Ownership, ASwitcherReplacedByItsOwnChildLeavesNone)
{
    YRyxNode* child = manager.CreateYRyxNode("Below");
    scene->GetCameraSwitcher()->AddChild(child);
    scene->ReplaceCameraSwitcher(child);
    EXPECT_EQ(scene->GetCameraSwitcher(), nullptr);
}

TEST_F(Ownership, DestroyedSceneInformationLeavesItsScenes)
{
    YRyxSceneInfo* info = manager.CreateYRyxSceneInfo();
    scene->SetSceneInfo(info);
    YRyxScene* sharing = manager.CreateYRyxScene();
    sharing->SetSceneInfo(info);
    EXPECT_TRUE(manager.DestroyYRyxSceneInfo(info));
    EXPECT_EQ(scene->GetSceneInfo(), nullptr);
    EXPECT_EQ(sharing->GetSceneInfo(), nullptr);
    scene->Clear();
    EXPECT_TRUE(manager.DestroyYRyxScene(sharing, true));
}

// Scene information listed with the manager (a scene's or not) and a scene's take information.
TEST_F(Ownership, DestroyedThumbnailLeavesTheInformationHoldingIt)
{
    YRyxThumbnail* thumbnail = manager.CreateYRyxThumbnail();
    YRyxSceneInfo* loose = manager.CreateYRyxSceneInfo();
    loose->SetSceneThumbnail(thumbnail);
    YRyxSceneInfo* info = manager.CreateYRyxSceneInfo();
    info->SetSceneThumbnail(thumbnail);
    scene->SetSceneInfo(info);
    ASSERT_TRUE(scene->CreateTake("Walk"));
    ASSERT_TRUE(scene->CreateTake("Run"));
    YRyxTakeInfo take;
    take.mName = "Walk";
    take.SetTakeThumbnail(thumbnail);
    ASSERT_TRUE(scene->SetTakeInfo(take));
    YRyxThumbnail* kept = manager.CreateYRyxThumbnail();
    take.mName = "Run";
    take.SetTakeThumbnail(kept);
    ASSERT_TRUE(scene->SetTakeInfo(take));

    EXPECT_TRUE(manager.DestroyYRyxThumbnail(thumbnail));
    EXPECT_EQ(loose->GetSceneThumbnail(), nullptr);
    EXPECT_EQ(scene->GetSceneInfo()->GetSceneThumbnail(), nullptr);
    EXPECT_EQ(scene->GetTakeInfo("Walk")->GetTakeThumbnail(), nullptr);
    EXPECT_EQ(scene->GetTakeInfo("Run")->GetTakeThumbnail(), kept);
}

// A generic node listed by several registries (its scene's, another scene's twice, a free one) leaves
// them all when destroyed; one whose registry went first does not call into it.
TEST_F(Ownership, DestroyedGenericNodeLeavesEveryRegistry)
{
    YRyxScene* other = manager.CreateYRyxScene();
    YRyxEntity free(manager);
    YRyxGenericNode* generic = manager.CreateYRyxGenericNode("Settings");
    ASSERT_TRUE(scene->AddGenericNode(generic));
    ASSERT_TRUE(other->GetEntity()->AddGenericNode(generic));
    ASSERT_TRUE(other->GetEntity()->AddGenericNode(generic));
    ASSERT_TRUE(free.AddGenericNode(generic));
    EXPECT_TRUE(manager.DestroyYRyxGenericNode(generic));
    for (YRyxEntity* entity : {scene->GetEntity(), other->GetEntity(), &free})
    {
        EXPECT_EQ(entity->GetGenericNodeCount(), 0);
        EXPECT_EQ(entity->GetGenericNode("Settings"), nullptr);
    }
    WalkTheScene();
    EXPECT_TRUE(other->CreateTake("Walk"));
    EXPECT_TRUE(other->SetCurrentTake("Walk"));

    YRyxGenericNode* outlived = manager.CreateYRyxGenericNode("Outlived");
    ASSERT_TRUE(other->AddGenericNode(outlived));
    {
        YRyxEntity gone(manager);
        ASSERT_TRUE(gone.AddGenericNode(outlived));
    }
    EXPECT_TRUE(manager.DestroyYRyxScene(other, true));
    EXPECT_EQ(outlived->GetEntity(), nullptr);
    EXPECT_TRUE(manager.DestroyYRyxGenericNode(outlived));
}

// Another scene's root, or a free registry's, refused as a child by either road (the node's
// AddChild or a connection made directly, as a reader makes it); the registries stay whole.
TEST_F(Ownership, ARootNeverBecomesAChild)
{
    YRyxScene* other = manager.CreateYRyxScene();
    YRyxEntity free(manager);
    for (YRyxNode* root : {other->GetRootNode(), free.GetRootNode()})
    {
        YRyxEntity* entity = root->GetEntity();
        scene->GetRootNode()->GetError().ClearLastError();
        EXPECT_FALSE(scene->GetRootNode()->AddChild(root));
        EXPECT_EQ(scene->GetRootNode()->GetLastErrorID(), YRyxNode::eCyclicGraph);
        EXPECT_FALSE(node->GetPropertyHandler()->ConnectSrc(root->GetPropertyHandler(), 0));
        EXPECT_EQ(root->GetParent(), nullptr);
        EXPECT_EQ(entity->GetRootNode(), root);
        EXPECT_EQ(root->GetEntity(), entity);
        EXPECT_EQ(entity->GetNodeCount(), 1);
    }
    YRyxNode* leaf = manager.CreateYRyxNode("Leaf");
    EXPECT_TRUE(other->GetRootNode()->AddChild(leaf));
    EXPECT_EQ(other->GetEntity()->GetNodeCount(), 2);
}

// Each road by which a producer camera or its node goes, in a scene of its own and in a character
// pose's private scene; the settings then read null for what went, and clearing the scene, restoring
// the settings, copying into the cameras, and destroying the scene or its manager read nothing
// freed.
TEST_F(Ownership, ProducerCamerasGoneByAnyRoad)
{
    using Settings = YRyxGlobalCameraSettings;
    struct Road
    {
        const char* name;
        std::function<void(YRyxSdkManager&, YRyxScene&)> go;
        bool nodeGoes;
        bool cameraGoes;
    };
    const auto producer = [](YRyxScene& s, Settings::EProducer which) { return s.GetGlobalCameraSettings()->GetCameraProducerNode(which); };
    const Road roads[] = {
        {"node destroyed with its subtree", [&](YRyxSdkManager& m, YRyxScene& s) { m.DestroyYRyxNode(producer(s, Settings::eTop), true); }, true, true},
        {"node destroyed alone", [&](YRyxSdkManager& m, YRyxScene& s) { m.DestroyYRyxNode(producer(s, Settings::eTop), false); }, true, false},
        {"node under a node destroyed",
         [&](YRyxSdkManager& m, YRyxScene& s)
         {
             YRyxNode* holder = m.CreateYRyxNode("Holder");
             s.GetRootNode()->AddChild(holder);
             holder->AddChild(producer(s, Settings::eTop));
             m.DestroyYRyxNode(holder, true);
         },
         true, true},
        {"node under another producer destroyed",
         [&](YRyxSdkManager& m, YRyxScene& s)
         {
             producer(s, Settings::eLeft)->AddChild(producer(s, Settings::eTop));
             m.DestroyYRyxNode(producer(s, Settings::eLeft), true);
         },
         true, true},
        {"node under the root, scene cleared",
         [&](YRyxSdkManager&, YRyxScene& s)
         {
             s.GetRootNode()->AddChild(producer(s, Settings::eTop));
             s.Clear();
         },
         true, true},
        {"camera destroyed", [&](YRyxSdkManager& m, YRyxScene& s) { m.DestroyYRyxNodeAttribute(producer(s, Settings::eTop)->GetCamera()); }, false, true},
        {"camera replaced on its node",
         [&](YRyxSdkManager& m, YRyxScene& s) { m.DestroyYRyxNodeAttribute(producer(s, Settings::eTop)->SetNodeAttribute(m.CreateYRyxNull())); },
         false, true},
        {"camera moved to a node destroyed",
         [&](YRyxSdkManager& m, YRyxScene& s)
         {
             YRyxNode* holder = m.CreateYRyxNode("Holder");
             holder->SetNodeAttribute(producer(s, Settings::eTop)->GetCamera());
             m.DestroyYRyxNode(holder, true);
         },
         false, true},
    };
    for (const Road& road : roads)
        for (const bool inPose : {false, true})
            for (const bool managerGoes : {false, true})
            {
                SCOPED_TRACE(std::string(road.name) + (inPose ? ", a character pose's scene" : "") +
                             (managerGoes ? ", the manager destroyed" : ", the scene destroyed"));
                auto own = std::make_unique<YRyxSdkManager>();
                YRyxScene* holder = own->CreateYRyxScene();
                YRyxScene* tested = holder;
                if (inPose) tested = holder->GetCharacterPose(holder->CreateCharacterPose("Stance"))->GetScene();
                Settings* settings = tested->GetGlobalCameraSettings();
                YRyxNode* before = settings->GetCameraProducerNode(Settings::eTop);
                road.go(*own, *tested);
                EXPECT_EQ(settings->GetCameraProducerNode(Settings::eTop), road.nodeGoes ? nullptr : before);
                YRyxCamera* camera = settings->GetCameraProducer(Settings::eTop);
                EXPECT_EQ(camera == nullptr, road.cameraGoes);
                EXPECT_EQ(settings->GetCameraProducerTop(), camera);
                settings->RestoreDefaultSettings();
                settings->CopyProducerCamera("Producer Top", settings->GetCameraProducerFront());
                tested->Clear();
                EXPECT_NE(settings->GetCameraProducerFront(), nullptr);
                if (!managerGoes)
                {
                    EXPECT_TRUE(own->DestroyYRyxScene(holder, true));
                }
                own.reset();
            }
}

// A subtree holding two nodes of one name (renamed once registered): taken out, it leaves the
// registry; re-added to its parent or moved under another node, it stays connected there, outside
// the registry, as a subtree whose names clash does.
TEST_F(Ownership, ASubtreeWhoseNamesRepeatLeavesTheRegistryAndKeepsItsNewParent)
{
    YRyxEntity* entity = scene->GetEntity();
    YRyxNode* top = MakeNode("Top");
    YRyxNode* left = MakeNode("Left");
    YRyxNode* right = MakeNode("Right");
    YRyxNode* other = MakeNode("Other");
    for (auto [parent, child] : {std::pair{scene->GetRootNode(), top}, {top, left}, {top, right}, {scene->GetRootNode(), other}})
        ASSERT_TRUE(parent->AddChild(child));
    right->SetName("Left");
    const std::vector<YRyxNode*> subtree = {top, left, right};
    const auto registered = [&] { return entity->HasNode(top) || entity->HasNode(left) || entity->HasNode(right); };

    scene->GetRootNode()->RemoveChild(top);
    EXPECT_EQ(top->GetParent(), nullptr);
    EXPECT_FALSE(registered());
    for (YRyxNode* below : subtree)
        EXPECT_EQ(below->GetEntity(), nullptr);

    for (YRyxNode* parent : {scene->GetRootNode(), other, scene->GetRootNode()})
    {
        SCOPED_TRACE(parent->GetName());
        EXPECT_FALSE(parent->AddChild(top));
        EXPECT_EQ(top->GetLastErrorID(), YRyxNode::eNodeNameClash);
        EXPECT_EQ(top->GetParent(), parent);
        EXPECT_FALSE(registered());
        EXPECT_EQ(entity->GetNodeCount(), 3) << "the root, the body and the other node";
    }
    // Named apart again, it joins.
    right->SetName("Right");
    EXPECT_TRUE(other->AddChild(top));
    EXPECT_EQ(entity->GetNodeCount(), 6);
}

// A user property goes from every object listing it: the one whose handler bound it (made by the
// user or published), an object it is attached to besides (unbound, bound through another object,
// or an object without handler), whichever went first.
TEST_F(Ownership, DestroyedUserPropertyLeavesEveryObjectListingIt)
{
    YRyxMaterial* material = manager.CreateYRyxMaterial("Paint");
    YRyxCharacterPose pose(manager, "Stance");
    struct Case
    {
        const char* name;
        const char* type;
        std::vector<YRyxObject*> listers;
    };
    const Case cases[] = {
        {"Gain", "Real", {node}},
        {"Gain", "Real", {material, node}},
        {"Odd", "Unidentified", {node, material}},
        {"Odd", "Unidentified", {&pose}},
        {"Tint", "Color", {node, &pose}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " on " + std::to_string(c.listers.size()) + " objects");
        YRyxUserProperty* property = manager.CreateYRyxUserProperty(c.name, c.type, "");
        std::vector<int> counts;
        for (YRyxObject* object : c.listers)
        {
            counts.push_back(object->GetPropertyCount());
            object->AddProperty(property);
        }
        EXPECT_TRUE(manager.DestroyYRyxUserProperty(property));
        for (size_t i = 0; i < c.listers.size(); ++i)
        {
            EXPECT_EQ(c.listers[i]->GetPropertyCount(), counts[i]);
            EXPECT_EQ(c.listers[i]->FindPropertyByName(c.name), nullptr);
        }
    }
    // A published one: its node no longer finds it.
    YRyxUserProperty* published = node->FindPropertyByName("Lcl Translation");
    ASSERT_NE(published, nullptr);
    EXPECT_TRUE(manager.DestroyYRyxUserProperty(published));
    EXPECT_EQ(node->FindPropertyByName("Lcl Translation"), nullptr);
    EXPECT_TRUE(scene->CreateTake("Walk"));

    // The object goes first: the property's destruction calls on nothing freed.
    YRyxNode* going = MakeNode("Going");
    YRyxUserProperty* outlived = manager.CreateYRyxUserProperty("Odd", "Unidentified", "");
    going->AddProperty(outlived);
    material->AddProperty(outlived);
    EXPECT_TRUE(manager.DestroyYRyxNode(going, true));
    EXPECT_TRUE(manager.DestroyYRyxUserProperty(outlived));
    EXPECT_EQ(material->FindPropertyByName("Odd"), nullptr);
    EXPECT_FALSE(manager.DestroyYRyxUserProperty(outlived));
}

// The manager lists a character pose's private scene too: destroyed that way (with its hierarchy
// or without), the pose has no scene, root or character any more, and the pose, its owning scene
// and the manager go without reading it.
TEST_F(Ownership, ACharacterPoseWhosePrivateSceneWasDestroyed)
{
    for (const bool recursive : {false, true})
    {
        SCOPED_TRACE(recursive ? "with its hierarchy" : "alone");
        auto own = std::make_unique<YRyxSdkManager>();
        YRyxScene* holder = own->CreateYRyxScene();
        YRyxCharacterPose* pose = holder->GetCharacterPose(holder->CreateCharacterPose("Stance"));
        ASSERT_NE(pose, nullptr);
        const int scenes = own->GetYRyxSceneCount();
        EXPECT_TRUE(own->DestroyYRyxScene(pose->GetScene(), recursive));
        EXPECT_EQ(own->GetYRyxSceneCount(), scenes - 1);
        EXPECT_EQ(pose->GetScene(), nullptr);
        EXPECT_EQ(pose->GetRootNode(), nullptr);
        EXPECT_EQ(pose->GetCharacter(), nullptr);
        pose->Reset();
        YRyxNode* copied = own->CreateYRyxNode("Copied");
        EXPECT_EQ(pose->CopyNode(holder->GetRootNode(), pose->GetRootNode()), 0);
        holder->GetRootNode()->AddChild(copied);
        holder->Clear();
        EXPECT_EQ(holder->GetCharacterPoseCount(), 0);
        const int index = holder->CreateCharacterPose("Again");
        if (recursive)
        {
            EXPECT_TRUE(own->DestroyYRyxScene(holder, true));
        }
        else
            holder->DestroyCharacterPose(index);
        own.reset();
    }
}

} // namespace
