// What the chunk layer writes, read by lib3ds, a reader of its own: the same names, counts, face
// groups, smoothing, node identifiers, parents, instance names and key counts.
#include "formats3d/tests/ytoolkit3dstest.h"

#include <gtest/gtest.h>
#include <lib3ds/camera.h>
#include <lib3ds/file.h>
#include <lib3ds/light.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include <map>

using namespace ryxsdk_600;

namespace
{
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
    for (; node; node = node->next)
    {
        std::string key = std::to_string(node->type) + ":" + node->name;
        if (node->type == LIB3DS_OBJECT_NODE && node->data.object.instance[0])
            key += std::string(".") + node->data.object.instance;
        nodes.emplace(key, node);
        Lib3dsCollectNodes(node->childs, nodes);
    }
}

class Lib3dsReadBack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        YToolkit3ds kit;
        database3ds* database = nullptr;
        kit.InitDatabase3ds(&database);
        kit.CreateNewDatabase3ds(database, eSceneDatabase3ds);
        ftest3ds::PutSampleScene(kit, database);
        ASSERT_FALSE(ftest3ds::WriteDatabase(kit, database, m_folder.Path("sample.3ds")).empty());
        kit.ReleaseDatabase3ds(&database);
        m_file = lib3ds_file_load(m_folder.Path("sample.3ds").c_str());
        ASSERT_NE(m_file, nullptr);
        Lib3dsCollectNodes(m_file->nodes, m_nodes);
    }
    void TearDown() override
    {
        if (m_file) lib3ds_file_free(m_file);
    }
    Lib3dsNode* Node(Lib3dsNodeTypes type, const std::string& name)
    {
        const auto found = m_nodes.find(std::to_string(type) + ":" + name);
        return found == m_nodes.end() ? nullptr : found->second;
    }

    ftest3ds::Folder m_folder;
    Lib3dsFile* m_file = nullptr;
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
    ASSERT_EQ(box->points, 4u);
    EXPECT_EQ(box->pointL[3].pos[2], 0.5f);
    EXPECT_EQ(box->texels, 4u);
    EXPECT_EQ(box->texelL[2][0], 1.0f);
    ASSERT_EQ(box->faces, 2u);
    EXPECT_STREQ(box->faceL[0].material, "Brick");
    EXPECT_STREQ(box->faceL[1].material, "Plain");
    EXPECT_EQ(box->faceL[0].smoothing, 1u);
    EXPECT_EQ(box->faceL[1].smoothing, 4u);
    EXPECT_EQ(box->faceL[1].points[2], 3);
    EXPECT_EQ(box->matrix[3][0], 5.0f);
}

TEST_F(Lib3dsReadBack, LightsAndCameras)
{
    Lib3dsLight* lamp = lib3ds_file_light_by_name(m_file, "Lamp");
    ASSERT_NE(lamp, nullptr);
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
    EXPECT_FLOAT_EQ(camera->fov, 60.0f);
    EXPECT_EQ(camera->near_range, 1.0f);
    EXPECT_EQ(camera->far_range, 500.0f);
}

TEST_F(Lib3dsReadBack, NodesParentsAndKeys)
{
    Lib3dsNode* dummy = Node(LIB3DS_OBJECT_NODE, "$$$DUMMY.Null");
    Lib3dsNode* box = Node(LIB3DS_OBJECT_NODE, "Box");
    Lib3dsNode* copy = Node(LIB3DS_OBJECT_NODE, "Box.Copy");
    Lib3dsNode* lamp = Node(LIB3DS_LIGHT_NODE, "Lamp");
    Lib3dsNode* spot = Node(LIB3DS_SPOT_NODE, "Spot");
    Lib3dsNode* spotLight = Node(LIB3DS_LIGHT_NODE, "Spot");
    Lib3dsNode* cameraTarget = Node(LIB3DS_TARGET_NODE, "Cam");
    Lib3dsNode* camera = Node(LIB3DS_CAMERA_NODE, "Cam");
    for (Lib3dsNode* node : {dummy, box, copy, lamp, spot, spotLight, cameraTarget, camera})
        ASSERT_NE(node, nullptr);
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
    EXPECT_EQ(dummy->parent_id, 0xFFFF);
    EXPECT_EQ(box->parent, dummy);
    EXPECT_EQ(copy->parent, box);
    EXPECT_EQ(lamp->parent, copy);
    EXPECT_EQ(spot->parent, box);
    EXPECT_EQ(camera->parent, spotLight);
    EXPECT_EQ(cameraTarget->parent_id, 0xFFFF);

    const Lib3dsObjectData& boxData = box->data.object;
    EXPECT_EQ(Lib3dsKeyCount(boxData.pos_track.keyL), 3);
    EXPECT_EQ(Lib3dsKeyCount(boxData.rot_track.keyL), 2);
    EXPECT_EQ(Lib3dsKeyCount(boxData.scl_track.keyL), 1);
    EXPECT_EQ(Lib3dsKeyCount(boxData.morph_track.keyL), 1);
    EXPECT_EQ(Lib3dsKeyCount(boxData.hide_track.keyL), 2);
    EXPECT_EQ(boxData.pos_track.keyL->next->tcb.frame, 10);
    EXPECT_EQ(boxData.pos_track.keyL->next->tcb.cont, 0.125f);
    EXPECT_EQ(boxData.pos_track.keyL->next->next->value[1], 4.0f);
    EXPECT_EQ(boxData.pivot[0], 0.5f);
    EXPECT_EQ(dummy->data.object.bbox_max[0], 0.5f);
    EXPECT_EQ(Lib3dsKeyCount(lamp->data.light.col_track.keyL), 2);
    EXPECT_EQ(Lib3dsKeyCount(spotLight->data.light.hotspot_track.keyL), 2);
    EXPECT_EQ(Lib3dsKeyCount(spot->data.spot.pos_track.keyL), 3);
    EXPECT_EQ(Lib3dsKeyCount(camera->data.camera.pos_track.keyL), 2);
    EXPECT_EQ(Lib3dsKeyCount(camera->data.camera.fov_track.keyL), 1);
}
