// What the chunk layer writes, read by lib3ds, a reader of its own: the same names, counts, face
// groups, smoothing, node identifiers, parents, instance names and key counts. Also a scene written
// by the 3DS writer: names, parents, face material names and key counts.
#include "formats3d/tests/ytoolkit3dstest.h"
#include "formats3d/yryxwriter3ds.h"

#include "fcurve/yfcurve.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "io/ystreamoptions3ds.h"
#include "scene/yryxcamera.h"
#include "scene/yryxlight.h"
#include "scene/yryxnode.h"
#include "scene/yryxnull.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakenode.h"

#include <gtest/gtest.h>
#include <lib3ds/camera.h>
#include <lib3ds/file.h>
#include <lib3ds/light.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include <map>
#include <memory>

using namespace ryxsdk_600;

namespace
{
// Walks a track's keys through their next pointers, since lib3ds 1.x keeps them as a linked list
// without a count. A null head, a track without keys, gives 0. It is a template because each kind
// of track (position, rotation, colour, morph) has a key type of its own.
template <class Key> int Lib3dsKeyCount(const Key* key)
{
    int n = 0;
    for (; key; key = key->next)
        ++n;
    return n;
}

// Every node of the tree lib3ds built, by type, name and instance name.
void Lib3dsCollectNodes(Lib3dsNode* node, std::map<std::string, Lib3dsNode*>& nodes)
{
    // Siblings are walked by the loop and children by recursion, so the call depth follows the
    // depth of the hierarchy, not the number of nodes.
    for (; node; node = node->next)
    {
        // The type is part of the key because a camera or spot light and its target carry the same
        // name: "Cam" is there once as a camera and once as a target.
        std::string key = std::to_string(node->type) + ":" + node->name;
        // The data member is a union, so the instance name may be looked at only after the type
        // says object. An object "Box" with the instance "Copy" gets a key ending in ":Box.Copy".
        if (node->type == LIB3DS_OBJECT_NODE && node->data.object.instance[0])
            key += std::string(".") + node->data.object.instance;
        // emplace keeps the first node of a key and drops a later one, so two nodes with the same
        // key show up as a map smaller than expected.
        nodes.emplace(key, node);
        Lib3dsCollectNodes(node->childs, nodes);
    }
}

// Each test gets a freshly written and freshly loaded sample file. Its expected numbers are those
// ftest3ds::PutSampleScene puts into the database, so a change there has to be followed here.
class Lib3dsReadBack : public ::testing::Test
{
protected:
    // A failed assertion in here returns at once, and googletest then skips the test body but
    // still runs TearDown.
    void SetUp() override
    {
        YToolkit3ds kit;
        database3ds* database = nullptr;
        kit.InitDatabase3ds(&database);
        kit.CreateNewDatabase3ds(database, eSceneDatabase3ds);
        ftest3ds::PutSampleScene(kit, database);
        ASSERT_FALSE(ftest3ds::WriteDatabase(kit, database, m_folder.Path("sample.3ds")).empty());
        // The database is gone before lib3ds opens the file, so the tests can only see what
        // reached the disk.
        kit.ReleaseDatabase3ds(&database);
        m_file = lib3ds_file_load(m_folder.Path("sample.3ds").c_str());
        ASSERT_NE(m_file, nullptr);
        Lib3dsCollectNodes(m_file->nodes, m_nodes);
    }
    void TearDown() override
    {
        // m_file is still null when SetUp stopped before or at the load.
        if (m_file) lib3ds_file_free(m_file);
    }
    // Looks a node up by the key format of Lib3dsCollectNodes, so an instance is asked for as
    // "Box.Copy". Gives null for a node that is not there.
    Lib3dsNode* Node(Lib3dsNodeTypes type, const std::string& name)
    {
        // find leaves the map as it is, where operator[] would add an empty entry and upset the
        // check of its size.
        const auto found = m_nodes.find(std::to_string(type) + ":" + name);
        return found == m_nodes.end() ? nullptr : found->second;
    }

    ftest3ds::Folder m_folder;
    // Owned by the fixture from the load in SetUp to the free in TearDown.
    Lib3dsFile* m_file = nullptr;
    // The nodes belong to m_file and must not be used once it is freed.
    std::map<std::string, Lib3dsNode*> m_nodes;
};
} // namespace

TEST_F(Lib3dsReadBack, SettingsMaterialsAndMeshes)
{
    EXPECT_EQ(m_file->master_scale, 2.0f);
    EXPECT_EQ(m_file->keyf_revision, 5);
    EXPECT_EQ(m_file->frames, 60);
    EXPECT_EQ(m_file->segment_from, 10);
    EXPECT_EQ(m_file->segment_to, 20);

    Lib3dsMaterial* brick = lib3ds_file_material_by_name(m_file, "Brick");
    ASSERT_NE(brick, nullptr);
    // A colour part here is a whole number of 255ths: 127 / 255 is about 0.498, not 0.5. The
    // quotient is rounded, hence the comparison with a tolerance.
    EXPECT_FLOAT_EQ(brick->diffuse[1], 127 / 255.0f);
    EXPECT_TRUE(brick->two_sided);
    EXPECT_STREQ(brick->texture1_map.name, "map0.tga");
    EXPECT_STREQ(brick->texture2_map.name, "map2.tga");
    EXPECT_STREQ(brick->reflection_mask.name, "map15.tga");
    EXPECT_FLOAT_EQ(brick->texture1_map.percent, 0.75f);
    EXPECT_EQ(brick->texture1_map.scale[0], 2.0f);
    EXPECT_EQ(brick->texture1_map.rotation, 30.0f);
    ASSERT_NE(lib3ds_file_material_by_name(m_file, "Plain"), nullptr);

    Lib3dsMesh* box = lib3ds_file_mesh_by_name(m_file, "Box");
    ASSERT_NE(box, nullptr);
    // The count is asserted, not just expected, because pointL[3] below would lie outside a
    // shorter array.
    ASSERT_EQ(box->points, 4u);
    EXPECT_EQ(box->pointL[3].pos[2], 0.5f);
    EXPECT_EQ(box->texels, 4u);
    EXPECT_EQ(box->texelL[2][0], 1.0f);
    ASSERT_EQ(box->faces, 2u);
    // lib3ds turns the face groups of the file into a material name on each face, so these two
    // names check that each group lists the right face.
    EXPECT_STREQ(box->faceL[0].material, "Brick");
    EXPECT_STREQ(box->faceL[1].material, "Plain");
    // Smoothing is a mask with one bit per group: 1 is the first group, 4 (bit 2) the third.
    EXPECT_EQ(box->faceL[0].smoothing, 1u);
    EXPECT_EQ(box->faceL[1].smoothing, 4u);
    EXPECT_EQ(box->faceL[1].points[2], 3);
    // The last row of the mesh matrix holds its position, so this is the x of the origin.
    EXPECT_EQ(box->matrix[3][0], 5.0f);
}

TEST_F(Lib3dsReadBack, LightsAndCameras)
{
    Lib3dsLight* lamp = lib3ds_file_light_by_name(m_file, "Lamp");
    ASSERT_NE(lamp, nullptr);
    // Omni and spot lights share one lib3ds type, and this flag tells them apart.
    EXPECT_FALSE(lamp->spot_light);
    EXPECT_EQ(lamp->multiplier, 1.5f);
    EXPECT_EQ(lamp->color[1], 0.5f);
    Lib3dsLight* spot = lib3ds_file_light_by_name(m_file, "Spot");
    ASSERT_NE(spot, nullptr);
    EXPECT_TRUE(spot->spot_light);
    EXPECT_EQ(spot->hot_spot, 20.0f);
    EXPECT_EQ(spot->fall_off, 30.0f);
    EXPECT_EQ(spot->spot_aspect, 2.0f);
    EXPECT_STREQ(spot->projector, "slide.tga");
    Lib3dsCamera* camera = lib3ds_file_camera_by_name(m_file, "Cam");
    ASSERT_NE(camera, nullptr);
    // The file holds a lens length, which lib3ds turns into an angle as 2400 / lens, so 60 degrees
    // is a lens of 40. The division is why this one is compared with a tolerance.
    EXPECT_FLOAT_EQ(camera->fov, 60.0f);
    EXPECT_EQ(camera->near_range, 1.0f);
    EXPECT_EQ(camera->far_range, 500.0f);
}

TEST_F(Lib3dsReadBack, NodesParentsAndKeys)
{
    // A null has no mesh, so it stands in the file as an object named "$$$DUMMY" whose instance
    // name is the null's own name.
    Lib3dsNode* dummy = Node(LIB3DS_OBJECT_NODE, "$$$DUMMY.Null");
    Lib3dsNode* box = Node(LIB3DS_OBJECT_NODE, "Box");
    Lib3dsNode* copy = Node(LIB3DS_OBJECT_NODE, "Box.Copy");
    Lib3dsNode* lamp = Node(LIB3DS_LIGHT_NODE, "Lamp");
    // A spot node is the target of a spot light. The light itself is a light node of the same
    // name, looked up next.
    Lib3dsNode* spot = Node(LIB3DS_SPOT_NODE, "Spot");
    Lib3dsNode* spotLight = Node(LIB3DS_LIGHT_NODE, "Spot");
    Lib3dsNode* cameraTarget = Node(LIB3DS_TARGET_NODE, "Cam");
    Lib3dsNode* camera = Node(LIB3DS_CAMERA_NODE, "Cam");
    // All pointers are checked before the first is followed, so a lost node ends the test here
    // instead of crashing it.
    for (Lib3dsNode* node : {dummy, box, copy, lamp, spot, spotLight, cameraTarget, camera})
        ASSERT_NE(node, nullptr);
    // Exactly the eight nodes above: one more would be an unexpected node, one fewer a node lost
    // or hidden behind an equal key.
    EXPECT_EQ(m_nodes.size(), 8u);
    // Numbered in the order they were put: the targets before their light or camera.
    EXPECT_EQ(dummy->node_id, 0);
    EXPECT_EQ(box->node_id, 1);
    EXPECT_EQ(copy->node_id, 2);
    EXPECT_EQ(spot->node_id, 3);
    EXPECT_EQ(spotLight->node_id, 4);
    EXPECT_EQ(cameraTarget->node_id, 5);
    EXPECT_EQ(camera->node_id, 6);
    EXPECT_EQ(lamp->node_id, 7); // omni nodes rank after all others
    // 0xFFFF is the parent identifier of a node at the top of the hierarchy.
    EXPECT_EQ(dummy->parent_id, 0xFFFF);
    // lib3ds links the parent pointers from the identifiers in the file, so these lines check
    // identifiers and links together. The chain runs from the dummy over box and copy to the lamp.
    EXPECT_EQ(box->parent, dummy);
    EXPECT_EQ(copy->parent, box);
    EXPECT_EQ(lamp->parent, copy);
    EXPECT_EQ(spot->parent, box);
    // The parent is the light (node 4) and not its target (node 3), though both are named "Spot".
    // A link made by name alone could end at the wrong one.
    EXPECT_EQ(camera->parent, spotLight);
    EXPECT_EQ(cameraTarget->parent_id, 0xFFFF);

    const Lib3dsObjectData& boxData = box->data.object;
    EXPECT_EQ(Lib3dsKeyCount(boxData.pos_track.keyL), 3);
    EXPECT_EQ(Lib3dsKeyCount(boxData.rot_track.keyL), 2);
    EXPECT_EQ(Lib3dsKeyCount(boxData.scl_track.keyL), 1);
    EXPECT_EQ(Lib3dsKeyCount(boxData.morph_track.keyL), 1);
    EXPECT_EQ(Lib3dsKeyCount(boxData.hide_track.keyL), 2);
    // The second of the three position keys. 10, 0.125 and 4 have exact float values, so plain
    // equality holds.
    EXPECT_EQ(boxData.pos_track.keyL->next->tcb.frame, 10);
    EXPECT_EQ(boxData.pos_track.keyL->next->tcb.cont, 0.125f);
    EXPECT_EQ(boxData.pos_track.keyL->next->next->value[1], 4.0f);
    EXPECT_EQ(boxData.pivot[0], 0.5f);
    EXPECT_EQ(dummy->data.object.bbox_max[0], 0.5f);
    // Each node is read through the union member of its own type: light for a light, spot for its
    // target, camera for a camera.
    EXPECT_EQ(Lib3dsKeyCount(lamp->data.light.col_track.keyL), 2);
    EXPECT_EQ(Lib3dsKeyCount(spotLight->data.light.hotspot_track.keyL), 2);
    EXPECT_EQ(Lib3dsKeyCount(spot->data.spot.pos_track.keyL), 3);
    EXPECT_EQ(Lib3dsKeyCount(camera->data.camera.pos_track.keyL), 2);
    EXPECT_EQ(Lib3dsKeyCount(camera->data.camera.fov_track.keyL), 1);
}

// A null "Group" holding a mesh of two materials (keyed over 40 frames) and an omni light, and a
// camera without target (its target node computed), written and read by lib3ds.
TEST(Lib3dsWriter3ds, NamesParentsMaterialsAndKeys)
{
    ftest3ds::Folder folder;
    const std::string path = folder.Path("written.3ds");
    std::unique_ptr<YRyxSdkManager> manager(YRyxSdkManager::CreateYRyxSdkManager());
    YRyxScene* scene = manager->CreateYRyxScene();
    YRyxNode* group = manager->CreateYRyxNode("Group");
    group->SetNodeAttribute(manager->CreateYRyxNull());
    scene->GetRootNode()->AddChild(group);

    YRyxMesh* mesh = manager->CreateYRyxMesh();
    mesh->InitControlPoints(4);
    // The corners of a unit square: bit 0 of i is x and bit 1 is y, so point 2 is (0, 1) and point
    // 3 is (1, 1).
    for (int i = 0; i < 4; ++i)
        mesh->GetControlPoints()[i] = YRyxVector4(i & 1, i >> 1, 0, 1);
    // The order of adding gives the indices: "Red" is 0 and "Blue" is 1.
    mesh->AM(manager->CreateYRyxMaterial("Red"), 0);
    mesh->AM(manager->CreateYRyxMaterial("Blue"), 0);
    mesh->InitMaterialIndices(YRyxLayerElement::eByPolygon);
    // The first polygon takes material 1, so the faces use the materials in the opposite order to
    // their adding, and a mix-up of the two orders shows.
    mesh->BeginPolygon(1);
    for (int v : {0, 1, 3})
        mesh->AddPolygon(v);
    mesh->BeginPolygon(0);
    for (int v : {0, 3, 2})
        mesh->AddPolygon(v);
    YRyxNode* box = manager->CreateYRyxNode("Box");
    box->SetNodeAttribute(mesh);
    group->AddChild(box);
    YFCurve* x = box->GetCurrentTakeNode()->GetTranslationX();
    ASSERT_NE(x, nullptr);
    x->KeyModifyBegin();
    // Only two keys, with x equal to the frame number: 0 at frame 0 and 40 at frame 40.
    for (int frame : {0, 40})
        x->KeySetTCB(x->KeyAdd(YRyxWriter3DS::Frame30(frame)), YRyxWriter3DS::Frame30(frame), float(frame));
    x->KeyModifyEnd();

    YRyxLight* light = manager->CreateYRyxLight();
    light->SetLightType(YRyxLight::ePoint);
    YRyxNode* lamp = manager->CreateYRyxNode("Lamp");
    lamp->SetNodeAttribute(light);
    group->AddChild(lamp);
    YRyxNode* cam = manager->CreateYRyxNode("Cam");
    cam->SetNodeAttribute(manager->CreateYRyxCamera());
    scene->GetRootNode()->AddChild(cam);

    {
        // The block ends the writer before lib3ds opens the file, and the options it handed out
        // are destroyed within it.
        YRyxWriter3DS writer(*manager);
        ASSERT_TRUE(writer.FileCreate(path.c_str()));
        YStreamOptions* options = writer.GetWriteOptions();
        ASSERT_TRUE(writer.Write(*scene, options));
        options->Destroy(0);
    }

    Lib3dsFile* file = lib3ds_file_load(path.c_str());
    ASSERT_NE(file, nullptr);
    Lib3dsMesh* read = lib3ds_file_mesh_by_name(file, "Box");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->faces, 2u);
    EXPECT_STREQ(read->faceL[0].material, "Blue");
    EXPECT_STREQ(read->faceL[1].material, "Red");
    EXPECT_NE(lib3ds_file_material_by_name(file, "Red"), nullptr);

    std::map<std::string, Lib3dsNode*> nodes;
    Lib3dsCollectNodes(file->nodes, nodes);
    // operator[] adds a null pointer for a missing key, which the loop below catches.
    Lib3dsNode* boxNode = nodes[std::to_string(LIB3DS_OBJECT_NODE) + ":Box"];
    Lib3dsNode* lampNode = nodes[std::to_string(LIB3DS_LIGHT_NODE) + ":Lamp"];
    Lib3dsNode* camNode = nodes[std::to_string(LIB3DS_CAMERA_NODE) + ":Cam"];
    Lib3dsNode* camTarget = nodes[std::to_string(LIB3DS_TARGET_NODE) + ":Cam"];
    Lib3dsNode* dummy = nodes[std::to_string(LIB3DS_OBJECT_NODE) + ":$$$DUMMY.Group"];
    for (Lib3dsNode* node : {dummy, boxNode, lampNode, camNode, camTarget})
        ASSERT_NE(node, nullptr);
    EXPECT_EQ(boxNode->parent, dummy);
    EXPECT_EQ(lampNode->parent, dummy);
    EXPECT_EQ(dummy->parent, nullptr);
    EXPECT_EQ(camNode->parent, nullptr);
    // Two keys on the curve become one per frame in the file, frames 0 to 40 with both ends, so
    // 41. The rotation has no key in the scene and still gets as many.
    EXPECT_EQ(Lib3dsKeyCount(boxNode->data.object.pos_track.keyL), 41);
    EXPECT_EQ(Lib3dsKeyCount(boxNode->data.object.rot_track.keyL), 41);
    // Each node has the keys of its own take: none beyond frame 0 for the lamp and the camera.
    EXPECT_EQ(Lib3dsKeyCount(lampNode->data.light.col_track.keyL), 1);
    EXPECT_EQ(Lib3dsKeyCount(camNode->data.camera.roll_track.keyL), 1);
    EXPECT_EQ(Lib3dsKeyCount(camTarget->data.target.pos_track.keyL), 1);
    // The number of the last frame, one less than the 41 keys.
    EXPECT_EQ(file->frames, 40);
    // Frees the nodes as well, so the pointers taken from the map end here.
    lib3ds_file_free(file);
}
