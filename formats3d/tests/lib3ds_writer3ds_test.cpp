// What the 3DS writer writes, read by lib3ds, a reader of its own: the same names, parents, face
// material names and key counts.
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
#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include <map>
#include <memory>

using namespace ryxsdk_600;

namespace
{
// Steps from key to key until the null at the end of the list, so an empty track counts as 0. The
// type of the key is a parameter because lib3ds has a different one for each kind of track.
template <class Key> int Lib3dsWriterKeyCount(const Key* key)
{
    int n = 0;
    for (; key; key = key->next)
        ++n;
    return n;
}

// Fills the map with the given node, its siblings and all nodes below them, under "type:name",
// with ".instance" added for an object that has one. A null node adds nothing.
void Lib3dsWriterNodes(Lib3dsNode* node, std::map<std::string, Lib3dsNode*>& nodes)
{
    for (; node; node = node->next)
    {
        std::string key = std::to_string(node->type) + ":" + node->name;
        // Only an object node may be asked for its instance name, as other types use the same
        // union for other data.
        if (node->type == LIB3DS_OBJECT_NODE && node->data.object.instance[0])
            key += std::string(".") + node->data.object.instance;
        // On an equal key the node met first stays.
        nodes.emplace(key, node);
        Lib3dsWriterNodes(node->childs, nodes);
    }
}
} // namespace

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
    // "Group" hangs on the scene's root, which has no node in the file: the checks below find the
    // group without a parent.
    scene->GetRootNode()->AddChild(group);

    YRyxMesh* mesh = manager->CreateYRyxMesh();
    mesh->InitControlPoints(4);
    // Gives (0, 0), (1, 0), (0, 1) and (1, 1), so the polygons 0 1 3 and 0 3 2 share the diagonal
    // from 0 to 3.
    for (int i = 0; i < 4; ++i)
        mesh->GetControlPoints()[i] = YRyxVector4(i & 1, i >> 1, 0, 1);
    mesh->AM(manager->CreateYRyxMaterial("Red"), 0);
    mesh->AM(manager->CreateYRyxMaterial("Blue"), 0);
    mesh->InitMaterialIndices(YRyxLayerElement::eByPolygon);
    // The number is the material index, 1 for "Blue", which was added second. Face 0 must
    // therefore come back as "Blue" and face 1 as "Red".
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
    // KeyAdd gives the index of the new key, and KeySetTCB fills that key with the same time and
    // the frame number as its value.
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
        // The writer lives only in this block, so it is gone when the file is loaded.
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
    // faceL[1] is read below, so a wrong count has to stop the test.
    ASSERT_EQ(read->faces, 2u);
    EXPECT_STREQ(read->faceL[0].material, "Blue");
    EXPECT_STREQ(read->faceL[1].material, "Red");
    // The name on a face is only a reference, so this checks that the material itself is in the
    // file too.
    EXPECT_NE(lib3ds_file_material_by_name(file, "Red"), nullptr);

    std::map<std::string, Lib3dsNode*> nodes;
    Lib3dsWriterNodes(file->nodes, nodes);
    // A key that is not in the map yields a null pointer here and fails the assertion below,
    // before any node is used.
    Lib3dsNode* boxNode = nodes[std::to_string(LIB3DS_OBJECT_NODE) + ":Box"];
    Lib3dsNode* lampNode = nodes[std::to_string(LIB3DS_LIGHT_NODE) + ":Lamp"];
    Lib3dsNode* camNode = nodes[std::to_string(LIB3DS_CAMERA_NODE) + ":Cam"];
    Lib3dsNode* camTarget = nodes[std::to_string(LIB3DS_TARGET_NODE) + ":Cam"];
    // The null is found as the dummy object with "Group" as its instance name.
    Lib3dsNode* dummy = nodes[std::to_string(LIB3DS_OBJECT_NODE) + ":$$$DUMMY.Group"];
    for (Lib3dsNode* node : {dummy, boxNode, lampNode, camNode, camTarget})
        ASSERT_NE(node, nullptr);
    EXPECT_EQ(boxNode->parent, dummy);
    EXPECT_EQ(lampNode->parent, dummy);
    EXPECT_EQ(dummy->parent, nullptr);
    EXPECT_EQ(camNode->parent, nullptr);
    // One key for each frame from 0 to 40, both included, made from the two keys of the curve.
    EXPECT_EQ(Lib3dsWriterKeyCount(boxNode->data.object.pos_track.keyL), 41);
    // No rotation was keyed, yet this track has a key for the same 41 frames.
    EXPECT_EQ(Lib3dsWriterKeyCount(boxNode->data.object.rot_track.keyL), 41);
    // Each node has the keys of its own take: none beyond frame 0 for the lamp and the camera.
    EXPECT_EQ(Lib3dsWriterKeyCount(lampNode->data.light.col_track.keyL), 1);
    EXPECT_EQ(Lib3dsWriterKeyCount(camNode->data.camera.roll_track.keyL), 1);
    EXPECT_EQ(Lib3dsWriterKeyCount(camTarget->data.target.pos_track.keyL), 1);
    // The last keyed frame, not the number of keys.
    EXPECT_EQ(file->frames, 40);
    // All nodes and meshes read above belong to the file and go with it.
    lib3ds_file_free(file);
}
