// The 3DS writer: renaming, a small scene written and read back through the chunk layer and through
// the 3DS reader, the chunk sequence of a small scene, sampled motion, the 65535 limit, options and
// the exporter's row.
#include "formats3d/tests/yryxobjtest.h"
#include "formats3d/tests/ytoolkit3dstest.h"
#include "formats3d/yryxformats3d.h"
#include "formats3d/yryxreader3ds.h"
#include "formats3d/yryxwriter3ds.h"

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "character/yryxcharacter.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxtexture.h"
#include "io/yryxexporter.h"
#include "io/ystreamoptions3ds.h"
#include "io/ystreamoptionsobj.h"
#include "objectmodel/yryxuserproperty.h"
#include "scene/yryxcamera.h"
#include "scene/yryxgenericnode.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxlight.h"
#include "scene/yryxnode.h"
#include "scene/yryxnull.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakeinfo.h"
#include "scene/yryxtakenode.h"
#include "scene/tests/yryxscenestate.h"
#include "geometry/yryxnurb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <csignal>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <sys/resource.h>

using namespace ryxsdk_600;

namespace
{

// A scene of a manager of its own, written to a private folder and read back.
struct Writer3dsScene
{
    Writer3dsScene() : manager(YRyxSdkManager::CreateYRyxSdkManager()), scene(manager->CreateYRyxScene()) {}

    YRyxNode* Root() const { return scene->GetRootNode(); }

    YRyxNode* AddNode(YRyxNode* parent, const char* name, YRyxNodeAttribute* attribute = nullptr)
    {
        YRyxNode* node = manager->CreateYRyxNode(name);
        if (attribute) node->SetNodeAttribute(attribute);
        parent->AddChild(node);
        return node;
    }

    // A quad and a triangle over five points, with normals by control point when asked.
    YRyxMesh* AddQuadAndTriangle(YRyxNode* parent, const char* name)
    {
        YRyxMesh* mesh = manager->CreateYRyxMesh();
        const double points[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}};
        mesh->InitControlPoints(5);
        for (int i = 0; i < 5; ++i)
            mesh->GetControlPoints()[i] = YRyxVector4(points[i][0], points[i][1], points[i][2], 1);
        mesh->BeginPolygon();
        for (int v : {0, 1, 2, 3})
            mesh->AddPolygon(v);
        mesh->EndPolygon();
        mesh->BeginPolygon();
        for (int v : {1, 4, 2})
            mesh->AddPolygon(v);
        mesh->EndPolygon();
        AddNode(parent, name, mesh);
        return mesh;
    }

    // Writes with 3DS options changed by set (none at all without withOptions).
    bool Write(const std::function<void(YStreamOptions3ds&)>& set = {}, bool withOptions = true)
    {
        YRyxWriter3DS writer(*manager);
        if (!writer.FileCreate(path.c_str()))
        {
            error = writer.GetLastErrorID();
            return false;
        }
        YStreamOptions* options = withOptions ? writer.GetWriteOptions() : nullptr;
        if (options && set) set(*static_cast<YStreamOptions3ds*>(options));
        const bool ok = writer.Write(*scene, options);
        errorText = writer.GetLastErrorString();
        closed = writer.FileClose();
        error = writer.GetLastErrorID();
        YString text;
        writer.GetMessage(text);
        message = text.ToChars();
        if (options) options->Destroy(0);
        return ok;
    }

    // The file read back by the 3DS reader with its default options, in a manager of its own; null
    // when the read fails.
    std::unique_ptr<YRyxSdkManager> ReadBack() const
    {
        std::unique_ptr<YRyxSdkManager> back(YRyxSdkManager::CreateYRyxSdkManager());
        YRyxScene* into = back->CreateYRyxScene();
        YRyxReader3DS reader(*back);
        if (!reader.FileOpen(path.c_str())) return nullptr;
        YStreamOptions* options = reader.GetReadOptions(false);
        const bool read = reader.Read(*into, options);
        options->Destroy(0);
        return read ? std::move(back) : nullptr;
    }

    // The file read back through the chunk layer; released with the fixture.
    database3ds* Database()
    {
        if (!database) database = ftest3ds::ReadDatabase(kit, path);
        return database;
    }
    ~Writer3dsScene()
    {
        if (database) kit.ReleaseDatabase3ds(&database);
    }

    mesh3ds* Mesh(uint32_t index)
    {
        mesh3ds* mesh = nullptr;
        kit.GetMeshByIndex3ds(Database(), index, &mesh);
        meshes.emplace_back(mesh);
        return mesh;
    }
    objectmotion3ds* ObjectNode(uint32_t index)
    {
        objectmotion3ds* motion = nullptr;
        kit.GetObjectMotionByIndex3ds(Database(), index, &motion);
        objectNodes.emplace_back(motion);
        return motion;
    }
    std::string ObjectNodeNames()
    {
        std::string out;
        for (uint32_t i = 0; i < kit.GetObjectNodeCount3ds(Database()); ++i)
        {
            objectmotion3ds* m = ObjectNode(i);
            out += std::string(m->name) + (m->instance[0] ? "." + std::string(m->instance) : "") + "<" + m->parent + "> ";
        }
        return out;
    }

    ftest3ds::Folder folder;
    std::string path = folder.Path("scene.3ds");
    std::unique_ptr<YRyxSdkManager> manager;
    YRyxScene* scene;
    YToolkit3ds kit;
    database3ds* database = nullptr;
    std::vector<std::unique_ptr<mesh3ds>> meshes;
    std::vector<std::unique_ptr<objectmotion3ds>> objectNodes;
    int error = -1;
    std::string errorText;
    bool closed = false;
    std::string message;
};

// Keys (frame, value) on the node's current-take curve.
void Writer3dsKey(YRyxNode* node, YFCurve* (YRyxTakeNode::*channel)(), std::initializer_list<std::pair<int, float>> keys)
{
    YFCurve* curve = (node->GetCurrentTakeNode()->*channel)();
    ASSERT_NE(curve, nullptr);
    curve->KeyModifyBegin();
    for (const auto& [frame, value] : keys)
    {
        const int index = curve->KeyAdd(YRyxWriter3DS::Frame30(frame));
        curve->KeySetTCB(index, YRyxWriter3DS::Frame30(frame), value);
    }
    curve->KeyModifyEnd();
}

std::string Writer3dsName(YName& name)
{
    return name.GetCurrentName();
}

// ---- renaming

TEST(Writer3dsRenaming, DuplicatesAreNumberedAndNeverCollide)
{
    const struct
    {
        std::vector<const char*> in;
        int limit;
        std::vector<const char*> out;
    } cases[] = {
        {{"Cube", "Cube", "Sphere_Big_Left", "Cube"}, 10, {"Cube", "Cube1", "Sphere_", "Cube2"}},
        {{"Model::Root_node_of_scene", "Ryx_Root"}, 10, {"Root_no", "Ryx_Roo"}},
        // A name that reads like a numbered one is numbered too; a number already taken is skipped.
        {{"Cube1", "Cube", "Cube"}, 10, {"Cube1", "Cube", "Cube2"}},
        {{"Cube", "Cube", "Cube1"}, 10, {"Cube", "Cube1", "Cube11"}},
        {{"Material::Lambert_Phong_X", "Lambert_Phong_X"}, 15, {"Lambert_Phon", "Lambert_Phon1"}},
    };
    for (const auto& c : cases)
    {
        YRenamingStrategy3DS strategy;
        for (size_t i = 0; i < c.in.size(); ++i)
        {
            YName name;
            name.SetInitialName(c.in[i]);
            strategy.Rename(name, c.limit);
            EXPECT_EQ(Writer3dsName(name), c.out[i]) << c.in[i];
        }
    }
    YRenamingStrategy3DS strategy;
    YName name;
    name.SetInitialName("A");
    EXPECT_FALSE(strategy.Rename(name));
    name.SetInitialName("A");
    EXPECT_TRUE(strategy.Rename(name));
    strategy.Clear();
    name.SetInitialName("A");
    EXPECT_FALSE(strategy.Rename(name));
    std::unique_ptr<YRenamingStrategy> clone(strategy.Clone());
    name.SetInitialName("A");
    EXPECT_FALSE(clone->Rename(name));
}

// Nodes and materials have name lists of their own; two nodes that would both be "Cube1" stay apart
// in the file; the new names are the file's only: the scene keeps its own.
TEST(Writer3dsRenaming, TheFileIsRenamedAndNoObjectIsLost)
{
    Writer3dsScene s;
    s.AddQuadAndTriangle(s.Root(), "Cube");
    s.AddQuadAndTriangle(s.Root(), "Cube");
    YRyxMesh* third = s.AddQuadAndTriangle(s.Root(), "Cube1");
    s.AddQuadAndTriangle(s.Root(), "Sphere_Big_Left");
    YRyxMesh* mesh = s.AddQuadAndTriangle(s.Root(), "Textured");
    YRyxMaterial* material = s.manager->CreateYRyxMaterial("Cube");
    mesh->AM(material, 0);
    ASSERT_TRUE(s.Write());
    EXPECT_STREQ(material->GetNameWithoutNameSpacePrefix().ToChars(), "Cube");
    std::string names;
    for (uint32_t i = 0; i < s.kit.GetMeshCount3ds(s.Database()); ++i)
        names += std::string(s.Mesh(i)->name) + " ";
    EXPECT_EQ(names, "Cube Cube1 Cube11 Sphere_ Texture ");
    EXPECT_NE(s.manager->FindYRyxNode("Sphere_Big_Left", 0), nullptr);
    EXPECT_NE(s.manager->FindYRyxNode("Textured", 0), nullptr);
    ASSERT_NE(s.manager->FindYRyxNode("Cube1", 0), nullptr);
    EXPECT_EQ(s.manager->FindYRyxNode("Cube1", 0)->GetMesh(), third);
    EXPECT_EQ(s.manager->FindYRyxNode("Cube11", 0), nullptr);
}

// What the file needs and the scene lacks (short names, a surface's triangles, the "Default"
// material, a point per corner, horizontal field-of-view keys) is the writer's own: the scene comes
// out as it went in, and a second write gives the same bytes.
TEST(Writer3dsRenaming, TheWriteLeavesTheSceneAsItWas)
{
    Writer3dsScene s;
    YRyxMesh* textured = s.AddQuadAndTriangle(s.Root(), "A_Name_Longer_Than_Ten");
    YRyxTexture* texture = s.manager->CreateYRyxTexture("Map");
    texture->SetFileName("wood.png");
    textured->AT(texture, 0);
    textured->InitTextureIndices(YRyxLayerElement::eAllSame);
    textured->InitTextureUVIndices(YRyxLayerElement::eByPolygonVertex);
    for (int i = 0; i < 7; ++i)
        textured->AddTextureUV(YRyxVector2(0.125 * i, 0.5));
    for (int corner = 0; corner < 7; ++corner)
        textured->SetTextureUVIndex(corner < 4 ? 0 : 1, corner < 4 ? corner : corner - 4, corner);
    YRyxNurb* nurb = ftestobj::FlatSheet(*s.manager);
    s.AddNode(s.Root(), "Sheet", nurb);
    YRyxCamera* camera = s.manager->CreateYRyxCamera();
    camera->SetApertureMode(YRyxCamera::eVertical);
    Writer3dsKey(s.AddNode(s.Root(), "Cam", camera), &YRyxTakeNode::GetCameraFieldOfView, {{0, 40.0f}, {30, 60.0f}});

    const std::string before = scenestate::SceneDeepStateText(*s.scene);
    const auto perCorner = [](YStreamOptions3ds& o) { o.SetOption(17, 1); };
    ASSERT_TRUE(s.Write(perCorner));
    EXPECT_EQ(scenestate::SceneDeepStateText(*s.scene), before);
    const std::string first = ftestobj::ReadText(s.path);
    ASSERT_TRUE(s.Write(perCorner));
    EXPECT_TRUE(ftestobj::ReadText(s.path) == first) << "the second write differs";
    EXPECT_EQ(s.kit.GetMeshCount3ds(s.Database()), 2u) << "the surface is written";
    EXPECT_STREQ(s.Mesh(0)->name, "A_Name_");
    EXPECT_EQ(s.Mesh(0)->vertexCount, 7) << "a point per corner";
}

// ---- meshes and materials

TEST(Writer3dsMesh, FacesSmoothingAndPlacement)
{
    Writer3dsScene s;
    YRyxMesh* mesh = s.AddQuadAndTriangle(s.Root(), "Flat");
    // Flat normals: the face normal of every face, so each face gets a group of its own.
    mesh->InitNormals(0);
    for (int i = 0; i < 5; ++i)
        mesh->GetNormals()[i] = YRyxVector4(0, 0, 1, 0);
    s.AddQuadAndTriangle(s.Root(), "NoNormals");
    YRyxNode* moved = s.manager->FindYRyxNode("NoNormals", 0);
    moved->SetDefaultT(YRyxVector4(1, 2, 3));
    moved->SetDefaultS(YRyxVector4(2, 2, 2));
    ASSERT_TRUE(s.Write());

    mesh3ds* flat = s.Mesh(0);
    ASSERT_EQ(flat->faceCount, 3);
    EXPECT_EQ(flat->vertexCount, 5);
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(flat->faces[f].flags, 7);
    EXPECT_EQ(flat->faces[0].a, 0);
    ASSERT_EQ(flat->smoothing.size(), 3u);
    EXPECT_EQ(flat->smoothing[0], 4u);
    EXPECT_EQ(flat->smoothing[1], 16u);
    EXPECT_EQ(flat->smoothing[2], 64u);
    EXPECT_EQ(flat->fastDisplay, 1);

    mesh3ds* placed = s.Mesh(1);
    EXPECT_EQ(placed->smoothing[0], 1u);
    // Point (1, 1, 0) scaled by 2 and moved by (1, 2, 3): (3, 4, 3), written (x, -z, y).
    EXPECT_FLOAT_EQ(placed->vertices[2].x, 3);
    EXPECT_FLOAT_EQ(placed->vertices[2].y, -3);
    EXPECT_FLOAT_EQ(placed->vertices[2].z, 4);
    EXPECT_FLOAT_EQ(placed->localMatrix[0], 2);
    EXPECT_FLOAT_EQ(placed->localMatrix[9], 1);
    EXPECT_FLOAT_EQ(placed->localMatrix[10], -3);
    EXPECT_FLOAT_EQ(placed->localMatrix[11], 2);
}

// Two materials by polygon, a texture on one: only the combinations used become groups and material
// records, in (material, texture) order; a textured mesh without material gets "Default".
TEST(Writer3dsMesh, MaterialGroupsAndTexturedNames)
{
    Writer3dsScene s;
    YRyxMesh* mesh = s.AddQuadAndTriangle(s.Root(), "Two");
    mesh->AM(s.manager->CreateYRyxMaterial("Red"), 0);
    mesh->AM(s.manager->CreateYRyxMaterial("Blue"), 0);
    mesh->InitMaterialIndices(YRyxLayerElement::eByPolygon);
    YArrayTemplate<int>& indices = mesh->GetLayer(0)->GetMaterials()->mIndexArray;
    indices.Clear();
    indices.Add(1);
    indices.Add(0);

    YRyxMesh* textured = s.AddQuadAndTriangle(s.Root(), "Tex");
    YRyxTexture* texture = s.manager->CreateYRyxTexture("Map");
    texture->SetFileName("wood.png");
    textured->AT(texture, 0);
    textured->InitTextureIndices(YRyxLayerElement::eAllSame);
    textured->InitTextureUVIndices(YRyxLayerElement::eByControlPoint);
    for (int i = 0; i < 5; ++i)
        textured->AddTextureUV(YRyxVector2(0.25 * i, 0.5));
    ASSERT_TRUE(s.Write());
    EXPECT_NE(s.message.find("Unable to locate texture file"), std::string::npos);

    mesh3ds* two = s.Mesh(0);
    ASSERT_EQ(two->faceGroupCount, 2);
    EXPECT_STREQ(two->faceGroups[0].material, "Red");
    ASSERT_EQ(two->faceGroups[0].faceCount, 1);
    EXPECT_EQ(two->faceGroups[0].faces[0], 2);
    EXPECT_STREQ(two->faceGroups[1].material, "Blue");
    EXPECT_EQ(two->faceGroups[1].faceCount, 2);

    mesh3ds* tex = s.Mesh(1);
    ASSERT_EQ(tex->faceGroupCount, 1);
    EXPECT_STREQ(tex->faceGroups[0].material, "2.Mat0Tex0");
    EXPECT_FLOAT_EQ(tex->textureVertices[4].u, 1.0f);
    EXPECT_EQ(textured->GMC(0), 0) << "the \"Default\" material is the file's, not the scene's";

    material3ds* record = nullptr;
    bool found = false;
    for (uint32_t i = 0; i < s.kit.GetMaterialCount3ds(s.Database()); ++i)
    {
        s.kit.GetMaterialByIndex3ds(s.Database(), i, &record);
        if (std::string(record->name) != "2.Mat0Tex0") continue;
        found = true;
        EXPECT_STREQ(record->maps[eTextureMap3ds].fileName, "wood.png");
        EXPECT_NEAR(record->diffuse.r, 0.588f, 0.005); // the file holds 24-bit colours too
        EXPECT_EQ(record->twoSided, 1);
    }
    EXPECT_TRUE(found);
    s.kit.ReleaseMaterial3ds(&record);
}

// A 3DS face holds one material, the first layer's: a mesh whose later layer has other materials is
// named by the write; one whose later layer copies the first's (as the reader makes for a second
// texture) loses nothing and is not.
TEST(Writer3dsMesh, MaterialsOfLaterLayersAreNamed)
{
    Writer3dsScene s;
    YRyxMaterial* red = s.manager->CreateYRyxMaterial("Red");
    const auto twoLayers = [&](const char* name, YRyxMaterial* later)
    {
        YRyxMesh* mesh = s.AddQuadAndTriangle(s.Root(), name);
        mesh->AM(red, 0);
        mesh->InitMaterialIndices(YRyxLayerElement::eByPolygon);
        while (mesh->GetLayerCount() < 2)
            mesh->CreateLayer();
        const YRyxLayerElementMaterial* first = mesh->GetLayer(0)->GetMaterials();
        auto* element = new YRyxLayerElementMaterial;
        element->mMappingMode = first->mMappingMode;
        element->mReferenceMode = first->mReferenceMode;
        element->mDirectArray.Add(later);
        for (int i = 0; i < first->mIndexArray.GetCount(); ++i)
            element->mIndexArray.Add(first->mIndexArray[i]);
        mesh->GetLayer(1)->SetMaterials(element);
    };
    twoLayers("Two", s.manager->CreateYRyxMaterial("Green"));
    twoLayers("Twin", red);
    ASSERT_TRUE(s.Write());
    EXPECT_NE(s.message.find("The 3DS file holds no materials of layers after the first: those of the meshes "
                             "\"Two\" do not come back.\n"),
              std::string::npos)
        << s.message;
    EXPECT_EQ(s.message.find("\"Twin\""), std::string::npos) << s.message;
}

// Textured material names longer than 14 characters (from the tenth mesh on, with two textures)
// get short names of their own, so no material record replaces another.
TEST(Writer3dsMesh, LongTexturedMaterialNamesStayApart)
{
    Writer3dsScene s;
    for (int i = 0; i < 12; ++i)
    {
        YRyxMesh* mesh = s.AddQuadAndTriangle(s.Root(), ("M" + std::to_string(i)).c_str());
        for (int t = 0; t < 2; ++t)
        {
            YRyxTexture* texture = s.manager->CreateYRyxTexture(("T" + std::to_string(t)).c_str());
            texture->SetFileName(("t" + std::to_string(t) + ".png").c_str());
            mesh->AT(texture, 0);
        }
        mesh->InitTextureIndices(YRyxLayerElement::eAllSame);
        YRyxTexture* second = s.manager->CreateYRyxTexture("Second");
        second->SetFileName("s.png");
        mesh->AT(second, 1);
        ASSERT_NE(mesh->GetLayer(1), nullptr);
        mesh->GetLayer(1)->GetTextures()->mIndexArray.Add(1);
    }
    ASSERT_TRUE(s.Write());
    std::set<std::string> names;
    for (uint32_t i = 0; i < 12; ++i)
    {
        mesh3ds* mesh = s.Mesh(i);
        ASSERT_EQ(mesh->faceGroupCount, 1) << i;
        const std::string name = mesh->faceGroups[0].material;
        EXPECT_LE(name.size(), 15u);
        EXPECT_FALSE(name.empty());
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 12u);
    EXPECT_EQ(names.count("9.Mat0Tex0Tex1"), 1u);
    EXPECT_EQ(s.kit.GetMaterialCount3ds(s.Database()), 12u);
}

// A mesh past the 16-bit counts fails the write, named with its counts: the file would lack it.
TEST(Writer3dsMesh, MoreThan65535VerticesFailsTheWrite)
{
    Writer3dsScene s;
    YRyxMesh* big = s.manager->CreateYRyxMesh();
    big->InitControlPoints(65536);
    big->BeginPolygon();
    for (int v : {0, 1, 65535})
        big->AddPolygon(v);
    big->EndPolygon();
    s.AddNode(s.Root(), "Big", big);
    s.AddQuadAndTriangle(s.Root(), "Small");
    EXPECT_FALSE(s.Write());
    EXPECT_EQ(s.errorText,
              "Cannot export mesh \"Big\": it has 65536 points and 1 triangles, and a 3DS mesh holds at most "
              "65535 of each.");
    EXPECT_FALSE(std::filesystem::exists(s.path));
}

// ---- the driver

// The reference root is not written and gives the master scale; nulls become dummies; the scene's
// root only with "Create Reference Node".
TEST(Writer3dsDriver, ReferenceRootDummiesAndMasterScale)
{
    for (const bool reference : {false, true})
        for (const bool rescale : {false, true})
        {
            Writer3dsScene s;
            YRyxNode* ryxRoot = s.AddNode(s.Root(), "Ryx_Root");
            ryxRoot->SetDefaultS(YRyxVector4(5.08, 5.08, 5.08));
            s.AddQuadAndTriangle(ryxRoot, "Box");
            YRyxNode* null = s.AddNode(ryxRoot, "Group", s.manager->CreateYRyxNull());
            s.AddQuadAndTriangle(null, "Child");
            ASSERT_TRUE(s.Write([&](YStreamOptions3ds& o)
                                {
                                    o.SetOption(1, reference ? 1 : 0);
                                    o.SetOption(14, rescale ? 1 : 0);
                                }));
            meshset3ds* settings = nullptr;
            s.kit.GetMeshSet3ds(s.Database(), &settings);
            ASSERT_NE(settings, nullptr);
            EXPECT_NEAR(settings->masterScale, rescale ? 2.0 : 1.0, 1e-6);
            // without "Rescale" the master scale cannot hold the root's scaling: it is a node of its own
            EXPECT_EQ(settings->shadowMapSize, 500);
            s.kit.ReleaseMeshSet3ds(&settings);
            kfsettings3ds* kf = nullptr;
            s.kit.GetKfSets3ds(s.Database(), &kf);
            ASSERT_NE(kf, nullptr);
            EXPECT_EQ(kf->animationLength, 100);
            s.kit.ReleaseKfSets3ds(&kf);
            const std::string top = reference ? "$$$DUMMY.RootNod" : "";
            const std::string root = rescale ? top : "$$$DUMMY.Ryx_Roo";
            EXPECT_EQ(s.ObjectNodeNames(), (reference ? "$$$DUMMY.RootNod<> " : "") +
                                               (rescale ? "" : "$$$DUMMY.Ryx_Roo<" + top + "> ") + "Box<" +
                                               root + "> $$$DUMMY.Group<" + root + "> Child<$$$DUMMY.Group> ")
                << reference;
            objectmotion3ds* dummy = s.ObjectNode((reference ? 2 : 1) + (rescale ? 0 : 1));
            EXPECT_FLOAT_EQ(dummy->boundMin.x, -0.5f);
            EXPECT_FLOAT_EQ(dummy->boundMax.z, 0.5f);
        }
    // Without the reference root the scale is 1/2.54 with "Rescale".
    Writer3dsScene s;
    s.AddQuadAndTriangle(s.Root(), "Box");
    ASSERT_TRUE(s.Write());
    meshset3ds* settings = nullptr;
    s.kit.GetMeshSet3ds(s.Database(), &settings);
    EXPECT_FLOAT_EQ(settings->masterScale, float(1 / 2.54));
    s.kit.ReleaseMeshSet3ds(&settings);
}

// A top node of the reference root's name that the master scale cannot stand for (turned, moved,
// scaled unevenly, keyed, with a node beside it, a mesh) is the user's: written as a node of its own,
// the master scale left at 1/2.54.
TEST(Writer3dsDriver, ReferenceRootOnlyWhereTheMasterScaleHoldsIt)
{
    struct Case
    {
        const char* label;
        std::function<void(Writer3dsScene&, YRyxNode*)> make;
    };
    const Case cases[] = {
        {"turned", [](Writer3dsScene&, YRyxNode* root) { root->SetDefaultR(YRyxVector4(0, 90, 0)); }},
        {"moved", [](Writer3dsScene&, YRyxNode* root) { root->SetDefaultT(YRyxVector4(5, 0, 0)); }},
        {"scaled unevenly", [](Writer3dsScene&, YRyxNode* root) { root->SetDefaultS(YRyxVector4(2, 1, 1)); }},
        {"beside a node", [](Writer3dsScene& s, YRyxNode*) { s.AddQuadAndTriangle(s.Root(), "Beside"); }},
        {"keyed",
         [](Writer3dsScene& s, YRyxNode* root)
         {
             s.scene->CreateTake("Walk");
             s.scene->SetCurrentTake("Walk");
             root->GetCurrentTakeNode()->GetTranslationX()->KeyAdd(YTime(0));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Writer3dsScene s;
        YRyxNode* ryxRoot = s.AddNode(s.Root(), "Ryx_Root");
        ryxRoot->SetDefaultS(YRyxVector4(2, 2, 2));
        s.AddQuadAndTriangle(ryxRoot, "Box");
        c.make(s, ryxRoot);
        ASSERT_TRUE(s.Write());
        meshset3ds* settings = nullptr;
        s.kit.GetMeshSet3ds(s.Database(), &settings);
        EXPECT_FLOAT_EQ(settings->masterScale, float(1 / 2.54));
        s.kit.ReleaseMeshSet3ds(&settings);
        EXPECT_NE(s.ObjectNodeNames().find("$$$DUMMY.Ryx_Roo<>"), std::string::npos) << s.ObjectNodeNames();
    }
}

// Foreign or missing options: error 4, the file written with the defaults. A path that cannot be
// opened: error 1. FileClose is true.
TEST(Writer3dsDriver, OptionsAndFiles)
{
    Writer3dsScene s;
    s.AddQuadAndTriangle(s.Root(), "Box");
    EXPECT_TRUE(s.Write({}, false));
    EXPECT_EQ(s.error, YRyxWriter::eStreamOptionsNotSet);
    EXPECT_TRUE(s.closed);
    EXPECT_EQ(s.kit.GetMeshCount3ds(s.Database()), 1u);

    YRyxWriter3DS writer(*s.manager);
    YStreamOptionsObj* obj = YStreamOptionsObjCreate();
    ASSERT_TRUE(writer.FileCreate(s.folder.Path("obj.3ds").c_str()));
    EXPECT_TRUE(writer.Write(*s.scene, obj));
    EXPECT_EQ(writer.GetLastErrorID(), YRyxWriter::eStreamOptionsNotSet);
    obj->Destroy(0);

    YRyxWriter3DS bad(*s.manager);
    EXPECT_FALSE(bad.FileCreate(s.folder.Path("missing/dir/x.3ds").c_str()) &&
                 bad.Write(*s.scene, nullptr));
    EXPECT_TRUE(bad.FileClose());
}

// Two cameras: the background is the last one's. Lights and cameras become records and nodes; an
// infinite light does not.
TEST(Writer3dsDriver, LightsCamerasAndBackground)
{
    Writer3dsScene s;
    YRyxCamera* first = s.manager->CreateYRyxCamera();
    s.AddNode(s.Root(), "CamA", first);
    first->SetDefaultBackgroundColor(YRyxColor(1, 0, 0));
    YRyxCamera* second = s.manager->CreateYRyxCamera();
    s.AddNode(s.Root(), "CamB", second);
    second->SetDefaultBackgroundColor(YRyxColor(0, 0, 1));
    YRyxLight* omni = s.manager->CreateYRyxLight();
    omni->SetLightType(YRyxLight::ePoint);
    s.AddNode(s.Root(), "Omni", omni);
    YRyxLight* spot = s.manager->CreateYRyxLight();
    spot->SetLightType(YRyxLight::eSpot);
    s.AddNode(s.Root(), "Spot", spot)->SetDefaultT(YRyxVector4(1, 2, 3));
    spot->SetDefaultConeAngle(30);
    YRyxLight* sun = s.manager->CreateYRyxLight();
    sun->SetLightType(YRyxLight::eInfinite);
    s.AddNode(s.Root(), "Sun", sun);
    ASSERT_TRUE(s.Write());

    background3ds* background = nullptr;
    s.kit.GetBackground3ds(s.Database(), &background);
    ASSERT_NE(background, nullptr);
    EXPECT_FLOAT_EQ(background->solid.r, 0);
    EXPECT_FLOAT_EQ(background->solid.b, 1);
    s.kit.ReleaseBackground3ds(&background);
    EXPECT_EQ(s.kit.GetCameraCount3ds(s.Database()), 2u);
    EXPECT_EQ(s.kit.GetOmnilightCount3ds(s.Database()), 1u);
    ASSERT_EQ(s.kit.GetSpotlightCount3ds(s.Database()), 1u);
    light3ds* light = nullptr;
    s.kit.GetSpotlightByIndex3ds(s.Database(), 0, &light);
    ASSERT_TRUE(light && light->spot);
    EXPECT_FLOAT_EQ(light->spot->hotspot, 30);
    EXPECT_FLOAT_EQ(light->position.y, -3);

    // The spot without target aims 10 units down its -Y axis.
    spotmotion3ds* motion = nullptr;
    s.kit.GetSpotlightMotionByIndex3ds(s.Database(), 0, &motion);
    ASSERT_NE(motion, nullptr);
    ASSERT_EQ(motion->targetPosition.keyCount, 1u);
    EXPECT_FLOAT_EQ(motion->targetPosition.values[0].x, 1);
    EXPECT_FLOAT_EQ(motion->targetPosition.values[0].y, -3);
    EXPECT_FLOAT_EQ(motion->targetPosition.values[0].z, -8);
    s.kit.ReleaseSpotlightMotion3ds(&motion);
    s.kit.ReleaseLight3ds(&light);

    // The camera without target aims 10 units along its X axis, roll 0 for an upright camera.
    cameramotion3ds* camera = nullptr;
    s.kit.GetCameraMotionByIndex3ds(s.Database(), 0, &camera);
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->targetPosition.values[0].x, 10);
    EXPECT_NEAR(camera->roll.values[0], 0, 1e-3);
    s.kit.ReleaseCameraMotion3ds(&camera);
}

// A point light aimed at a node: a 3DS point light holds no target, and the write names each such
// light; a spotlight's target is kept and not named.
TEST(Writer3dsDriver, AnAimedPointLightIsNamed)
{
    Writer3dsScene s;
    YRyxNode* box = s.AddNode(s.Root(), "Box");
    for (const auto& [name, type] : {std::pair{"Omni", YRyxLight::ePoint}, std::pair{"Spot", YRyxLight::eSpot}})
    {
        YRyxLight* light = s.manager->CreateYRyxLight();
        light->SetLightType(type);
        s.AddNode(s.Root(), name, light)->SetTarget(box);
    }
    ASSERT_TRUE(s.Write());
    const size_t line = s.message.find("looks at no target node");
    ASSERT_NE(line, std::string::npos) << s.message;
    const std::string said = s.message.substr(line, s.message.find('\n', line) - line);
    EXPECT_NE(said.find("\"Omni\""), std::string::npos) << said;
    EXPECT_EQ(said.find("\"Spot\""), std::string::npos) << said;
}

// A camera in vertical aperture mode without field-of-view keys: the horizontal angle.
TEST(Writer3dsMotion, VerticalApertureWithoutKeys)
{
    Writer3dsScene s;
    YRyxCamera* camera = s.manager->CreateYRyxCamera();
    camera->SetApertureMode(YRyxCamera::eVertical);
    s.AddNode(s.Root(), "Cam", camera);
    ASSERT_TRUE(s.Write());
    cameramotion3ds* motion = nullptr;
    s.kit.GetCameraMotionByIndex3ds(s.Database(), 0, &motion);
    ASSERT_NE(motion, nullptr);
    const double expected = 2 * std::atan(camera->GetSqueezeRatio() * camera->GetApertureWidth() /
                                          camera->GetApertureHeight() *
                                          std::tan(camera->GetAngleOfView() * 0.008726646259971648)) *
                            57.29577951308232;
    EXPECT_NEAR(motion->fieldOfView.values[0], expected, 1e-3);
    s.kit.ReleaseCameraMotion3ds(&motion);
}

// The keyed field of view by aperture mode: a horizontal one's keys as they are, both apertures'
// from their horizontal curve, a vertical one's turned horizontal.
TEST(Writer3dsMotion, KeyedFieldOfViewByApertureMode)
{
    struct Case
    {
        YRyxCamera::ECameraApertureMode mode;
        YFCurve* (YRyxTakeNode::*curve)();
        bool turned;
    };
    const Case cases[] = {{YRyxCamera::eHorizontal, &YRyxTakeNode::GetCameraFieldOfView, false},
                          {YRyxCamera::eHorizontalAndVertical, &YRyxTakeNode::GetCameraFieldOfViewX, false},
                          {YRyxCamera::eVertical, &YRyxTakeNode::GetCameraFieldOfView, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.mode));
        Writer3dsScene s;
        YRyxCamera* camera = s.manager->CreateYRyxCamera();
        camera->SetApertureMode(c.mode);
        Writer3dsKey(s.AddNode(s.Root(), "Cam", camera), c.curve, {{0, 30.0f}, {30, 60.0f}});
        ASSERT_TRUE(s.Write());
        cameramotion3ds* motion = nullptr;
        s.kit.GetCameraMotionByIndex3ds(s.Database(), 0, &motion);
        ASSERT_NE(motion, nullptr);
        ASSERT_EQ(motion->fieldOfView.keyCount, 31u);
        const double ratio = camera->GetSqueezeRatio() * camera->GetApertureWidth() / camera->GetApertureHeight();
        const auto turn = [&](double v)
        { return c.turned ? 2 * std::atan(ratio * std::tan(v * 0.008726646259971648)) * 57.29577951308232 : v; };
        EXPECT_NEAR(motion->fieldOfView.values[0], turn(30.0), 1e-3);
        EXPECT_NEAR(motion->fieldOfView.values[30], turn(60.0), 1e-3);
        s.kit.ReleaseCameraMotion3ds(&motion);
    }
}

// A texture's placement (turned and scaled unequally too), its alpha (as the map's strength, in
// whole percents) and, on a mesh textured all alike, its exchanged U and V (the file's UVs
// exchanged) come back.
TEST(Writer3dsLooks, TexturePlacementAlphaAndSwap)
{
    struct Case
    {
        const char* name;
        double su, sv, tu, tv, w, alpha;
        bool swap;
    };
    const Case cases[] = {{"turned, scaled unequally", 2.0, 0.5, 0.25, 0.5, 30.0, 1.0, false},
                          {"scaled unequally", 4.0, 0.25, 0.125, -0.5, 0.0, 1.0, false},
                          {"half seen", 1.0, 1.0, 0.0, 0.0, 0.0, 0.5, false},
                          {"U and V exchanged", 1.0, 1.0, 0.0, 0.0, 0.0, 1.0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Writer3dsScene s;
        YRyxMesh* mesh = s.AddQuadAndTriangle(s.Root(), "Box");
        mesh->AM(s.manager->CreateYRyxMaterial("Paint"), 0);
        mesh->InitMaterialIndices(YRyxLayerElement::eAllSame);
        YRyxTexture* texture = s.manager->CreateYRyxTexture("Map");
        texture->SetFileName("wood.png");
        texture->SetScale(c.su, c.sv);
        texture->SetTranslation(c.tu, c.tv);
        texture->SetRotation(0.0, 0.0, c.w);
        texture->SetDefaultAlpha(c.alpha);
        texture->SetSwapUV(c.swap);
        mesh->AT(texture, 0);
        mesh->InitTextureIndices(YRyxLayerElement::eAllSame);
        mesh->InitTextureUVIndices(YRyxLayerElement::eByPolygonVertex);
        for (int i = 0; i < 7; ++i)
            mesh->AddTextureUV(YRyxVector2(0.125 * i, 0.5));
        for (int corner = 0; corner < 7; ++corner)
            mesh->SetTextureUVIndex(corner < 4 ? 0 : 1, corner < 4 ? corner : corner - 4, corner);
        ASSERT_TRUE(s.Write());
        // the quad's last corner, point 3, of no other face
        const textvert3ds uv = s.Mesh(0)->textureVertices[3];
        EXPECT_FLOAT_EQ(uv.u, c.swap ? 0.5f : 0.375f);
        EXPECT_FLOAT_EQ(uv.v, c.swap ? 0.375f : 0.5f);

        const std::unique_ptr<YRyxSdkManager> manager = s.ReadBack();
        ASSERT_NE(manager, nullptr);
        YRyxNode* box = manager->FindYRyxNode("Box", 0);
        ASSERT_TRUE(box && box->GetMesh() && box->GetMesh()->GTC(0) > 0);
        const YRyxTexture* read = box->GetMesh()->GT(0, 0);
        EXPECT_NEAR(read->GetScaleU(), c.su, 1e-5);
        EXPECT_NEAR(read->GetScaleV(), c.sv, 1e-5);
        EXPECT_NEAR(read->GetTranslationU(), c.tu, 1e-5);
        EXPECT_NEAR(read->GetTranslationV(), c.tv, 1e-5);
        EXPECT_NEAR(read->GetRotationW(), c.w, 1e-4);
        EXPECT_NEAR(read->GetDefaultAlpha(), c.alpha, 0.005);
    }
}

// A camera's clip planes are the file's ranges and come back as they were; an orthographic camera
// and a directional light, which the file has no place for, are named in the message.
TEST(Writer3dsLooks, ClipPlanesAndWhatHasNoPlace)
{
    Writer3dsScene s;
    s.AddQuadAndTriangle(s.Root(), "Box");
    YRyxCamera* camera = s.manager->CreateYRyxCamera();
    camera->SetNearPlane(2.5);
    camera->SetFarPlane(4321.0);
    s.AddNode(s.Root(), "Cam", camera);
    YRyxCamera* flat = s.manager->CreateYRyxCamera();
    flat->SetProjectionType(YRyxCamera::eOrthographic);
    s.AddNode(s.Root(), "Plan", flat);
    flat->SetDefaultBackgroundColor(YRyxColor(0.25, 0.5, 0.875));
    YRyxLight* sun = s.manager->CreateYRyxLight();
    sun->SetLightType(YRyxLight::eInfinite);
    s.AddNode(s.Root(), "Sun", sun);
    ASSERT_TRUE(s.Write());
    EXPECT_NE(s.message.find("Camera \"Plan\" is orthographic"), std::string::npos) << s.message;
    EXPECT_NE(s.message.find("Light \"Sun\" is directional"), std::string::npos) << s.message;
    // the clip planes have a place; the angle comes back as the file holds it
    EXPECT_EQ(s.message.find("Camera \"Cam\": a 3DS file has no place"), std::string::npos) << s.message;
    // one background, the last camera's, which the reader gives every camera
    EXPECT_NE(s.message.find("Camera \"Cam\": a 3DS file holds one background, the last camera's, and its "
                             "BackgroundColor comes back as \"Plan\"'s."),
              std::string::npos)
        << s.message;
    EXPECT_EQ(s.message.find("Camera \"Plan\": a 3DS file holds one background"), std::string::npos) << s.message;
    EXPECT_NE(s.message.find("Camera \"Cam\" comes back of horizontal aperture, its FieldOfView "), std::string::npos)
        << s.message;

    const std::unique_ptr<YRyxSdkManager> manager = s.ReadBack();
    ASSERT_NE(manager, nullptr);
    YRyxNode* cam = manager->FindYRyxNode("Cam", 0);
    ASSERT_NE(cam, nullptr);
    ASSERT_NE(cam->GetCamera(), nullptr);
    EXPECT_NEAR(cam->GetCamera()->GetNearPlane(), 2.5, 1e-4);
    EXPECT_NEAR(cam->GetCamera()->GetFarPlane(), 4321.0, 1e-2);
    const YRyxColor background = cam->GetCamera()->GetDefaultBackgroundColor();
    EXPECT_NEAR(background.mBlue, 0.875, 1e-4);
    YgeRGBVector listed{};
    cam->GetCamera()->GetPropertyHandler()->FindPropertyByName("BackgroundColor")->GetData(&listed, 0, nullptr, nullptr);
    EXPECT_NEAR(listed.B, 0.875, 1e-4);
}

// A generic node, a character and the user properties of a written node have no place in the file:
// the message names each, and a scene without them is told nothing of the kind.
TEST(Writer3dsLooks, GenericNodesCharactersAndUserPropertiesAreNamed)
{
    Writer3dsScene s;
    s.AddQuadAndTriangle(s.Root(), "Box");
    ASSERT_TRUE(s.Write());
    EXPECT_EQ(s.message.find("A 3DS file holds no"), std::string::npos) << s.message;

    s.scene->AddGenericNode(s.manager->CreateYRyxGenericNode("Dial"));
    ASSERT_GE(s.scene->CreateCharacter("Actor"), 0);
    YRyxNode* box = s.manager->FindYRyxNode("Box", 0);
    ASSERT_NE(box, nullptr);
    for (const char* name : {"Mood", "Weight"})
    {
        YRyxUserProperty* property = s.manager->CreateYRyxUserProperty(
            name, YRyxUserProperty::GetPropertyTypeName(YRyxUserProperty::eReal), "");
        property->ModifyFlag(YRyxUserProperty::eUser, true);
        box->AddProperty(property);
    }
    ASSERT_TRUE(s.Write());
    for (const char* line : {"A 3DS file holds no generic node: these do not come back: \"Dial\".\n",
                             "A 3DS file holds no character: these do not come back: \"Actor\".\n",
                             "A 3DS file holds no user property: these of node \"Box\" do not come back: \"Mood\", "
                             "\"Weight\".\n"})
        EXPECT_NE(s.message.find(line), std::string::npos) << s.message;
}

// Each value of a camera, a light, a material and a texture that the file has no place for is named
// with its object when set off its default (a scene's camera and light compared with new ones held by
// a node as theirs are), and none as they are new; a texture of another use is named left out.
TEST(Writer3dsLooks, ValuesWithoutAPlaceAreNamed)
{
    struct Case
    {
        const char* what;
        std::function<void(YRyxCamera&, YRyxLight&, YRyxMaterial&, YRyxTexture&)> set;
        const char* said; // "" for nothing said
    };
    const Case cases[] = {
        {"as new", [](YRyxCamera&, YRyxLight&, YRyxMaterial&, YRyxTexture&) {}, ""},
        {"camera grid", [](YRyxCamera& c, YRyxLight&, YRyxMaterial&, YRyxTexture&) { c.SetShowGrid(false); },
         "Camera \"Cam\": a 3DS file has no place for its ShowGrid,"},
        {"camera clip planes", [](YRyxCamera& c, YRyxLight&, YRyxMaterial&, YRyxTexture&) { c.SetNearPlane(3.0); }, ""},
        {"light fog", [](YRyxCamera&, YRyxLight& l, YRyxMaterial&, YRyxTexture&) { l.SetDefaultFog(20.0); },
         "Light \"Lamp\": a 3DS file has no place for its Fog,"},
        {"light cone", [](YRyxCamera&, YRyxLight& l, YRyxMaterial&, YRyxTexture&) { l.SetDefaultConeAngle(30.0); }, ""},
        {"reflectivity", [](YRyxCamera&, YRyxLight&, YRyxMaterial& m, YRyxTexture&) { m.SetReflectivity(0.75); },
         "Material \"Paint\": a 3DS file has no place for its Reflectivity,"},
        {"emissive of another hue",
         [](YRyxCamera&, YRyxLight&, YRyxMaterial& m, YRyxTexture&) { m.SetEmissive(YRyxColor(0.25, 0.5, 0.875)); },
         "Material \"Paint\": a 3DS file has no place for its Emissive,"},
        {"emissive of the diffuse's hue",
         [](YRyxCamera&, YRyxLight&, YRyxMaterial& m, YRyxTexture&)
         {
             m.SetDiffuse(YRyxColor(0.5, 0.25, 1.0));
             m.SetEmissive(YRyxColor(0.25, 0.125, 0.5));
         },
         ""},
        {"texture blend", [](YRyxCamera&, YRyxLight&, YRyxMaterial&, YRyxTexture& t) { t.SetBlendMode(YRyxTexture::eModulate); },
         "Texture \"Grain\": a 3DS file has no place for its CurrentTextureBlendMode,"},
        {"texture half seen", [](YRyxCamera&, YRyxLight&, YRyxMaterial&, YRyxTexture& t) { t.SetDefaultAlpha(0.5); },
         "Texture \"Grain\": a 3DS file has no place for its UseMaterial,"},
        {"bump map", [](YRyxCamera&, YRyxLight&, YRyxMaterial&, YRyxTexture& t) { t.SetTextureUse(YRyxTexture::eBumpNormalMap); },
         "Texture \"Grain\" is left out with none of its values"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Writer3dsScene s;
        YRyxMesh* mesh = s.AddQuadAndTriangle(s.Root(), "Box");
        YRyxMaterial* paint = s.manager->CreateYRyxMaterial("Paint");
        mesh->AM(paint, 0);
        mesh->InitMaterialIndices(YRyxLayerElement::eAllSame);
        YRyxTexture* grain = s.manager->CreateYRyxTexture("Grain");
        grain->SetFileName("grain.png");
        mesh->AT(grain, 0);
        mesh->InitTextureIndices(YRyxLayerElement::eAllSame);
        YRyxCamera* camera = s.manager->CreateYRyxCamera();
        s.AddNode(s.Root(), "Cam", camera);
        YRyxLight* light = s.manager->CreateYRyxLight();
        light->SetLightType(YRyxLight::eSpot);
        s.AddNode(s.Root(), "Lamp", light);
        c.set(*camera, *light, *paint, *grain);
        ASSERT_TRUE(s.Write());
        if (*c.said)
            EXPECT_NE(s.message.find(c.said), std::string::npos) << s.message;
        else
            EXPECT_EQ(s.message.find("has no place"), std::string::npos) << s.message;
    }
}

// One key per frame from frame 0 to the last key (2 s: 61 keys) sampled from the curves; a constant
// rotation is carried whole by key 0; a zero scale is written (1, 1, 1).
TEST(Writer3dsMotion, SampledKeys)
{
    Writer3dsScene s;
    s.AddQuadAndTriangle(s.Root(), "Moving");
    YRyxNode* node = s.manager->FindYRyxNode("Moving", 0);
    Writer3dsKey(node, &YRyxTakeNode::GetTranslationX, {{0, 0.0f}, {60, 6.0f}});
    Writer3dsKey(node, &YRyxTakeNode::GetEulerRotationY, {{0, 90.0f}});
    Writer3dsKey(node, &YRyxTakeNode::GetScaleX, {{0, 0.0f}});
    Writer3dsKey(node, &YRyxTakeNode::GetScaleY, {{0, 0.0f}});
    Writer3dsKey(node, &YRyxTakeNode::GetScaleZ, {{0, 0.0f}});
    s.AddQuadAndTriangle(s.Root(), "Still");
    ASSERT_TRUE(s.Write());
    objectmotion3ds* moving = s.ObjectNode(0);
    ASSERT_EQ(moving->position.keyCount, 61u);
    ASSERT_EQ(moving->rotation.keyCount, 61u);
    EXPECT_EQ(moving->position.keys[60].frame, 60u);
    EXPECT_EQ(moving->position.keys[60].splineFlags, 7);
    EXPECT_FLOAT_EQ(moving->position.values[0].x, 0);
    EXPECT_NEAR(moving->position.values[60].x, 6, 1e-4);
    EXPECT_NEAR(std::fabs(moving->rotation.values[0].angle), M_PI / 2, 1e-4);
    EXPECT_FLOAT_EQ(moving->rotation.values[1].angle, 0);
    EXPECT_FLOAT_EQ(moving->rotation.values[1].x, -1);
    EXPECT_FLOAT_EQ(moving->scale.values[5].x, 1);
    objectmotion3ds* still = s.ObjectNode(1);
    EXPECT_EQ(still->position.keyCount, 1u);
    kfsettings3ds* kf = nullptr;
    s.kit.GetKfSets3ds(s.Database(), &kf);
    EXPECT_EQ(kf->animationLength, int32_t(YRyxWriter3DS::Frame30(60).GetFrame(true)));
    s.kit.ReleaseKfSets3ds(&kf);
}

// The first curve of the take's channel of that name (a colour's or vector's first member).
YFCurve* Writer3dsChannel(YRyxTakeNode* take, const char* name)
{
    YFCurveNode* channel = take && take->GetYFCurveNode() ? take->GetYFCurveNode()->FindRecursive(name) : nullptr;
    if (channel && !channel->FCurveGet() && channel->GetCount() > 0) channel = channel->Get(0);
    return channel ? channel->FCurveGet() : nullptr;
}

void Writer3dsKeyCurve(YFCurve* curve, std::initializer_list<std::pair<int, float>> keys, bool stepped = false)
{
    ASSERT_NE(curve, nullptr);
    curve->KeyModifyBegin();
    for (const auto& [frame, value] : keys)
        curve->KeySet(curve->KeyAdd(YRyxWriter3DS::Frame30(frame)), YRyxWriter3DS::Frame30(frame), value,
                      stepped ? YFCURVE_INTERPOLATION_CONSTANT : YFCURVE_INTERPOLATION_LINEAR,
                      YFCURVE_CONSTANT_STANDARD);
    curve->KeyModifyEnd();
}

// The mesh given a material "Paint" of keyed diffuse colour and a texture "Grain" of keyed translation.
void Writer3dsKeyedLooks(Writer3dsScene& s, YRyxMesh& mesh)
{
    YRyxMaterial* paint = s.manager->CreateYRyxMaterial("Paint");
    mesh.AM(paint, 0);
    mesh.InitMaterialIndices(YRyxLayerElement::eAllSame);
    Writer3dsKeyCurve(Writer3dsChannel(paint->GetCurrentTakeNode(), "Diffuse"), {{0, 0.25f}, {30, 0.75f}});
    YRyxTexture* grain = s.manager->CreateYRyxTexture("Grain");
    grain->SetFileName("grain.png");
    mesh.AT(grain, 0);
    mesh.InitTextureIndices(YRyxLayerElement::eAllSame);
    Writer3dsKeyCurve(Writer3dsChannel(grain->GetCurrentTakeNode(), "Translation"), {{0, 0.0f}, {30, 0.5f}});
}

// Keyed visibility goes into the hide track of the node (and of a dummy), each key turning it over,
// and comes back stepped; a node hidden throughout gets one key at frame 0. Keyed values the file
// has no track for (a light's intensity and visibility, a material's and a texture's values) are
// named, each with its object; those it keys (a light's colour) are not.
TEST(Writer3dsMotion, KeyedVisibilityIsTheHideTrackAndUntrackedKeysAreNamed)
{
    Writer3dsScene s;
    YRyxMesh* mesh = s.AddQuadAndTriangle(s.Root(), "Box");
    YRyxNode* box = s.manager->FindYRyxNode("Box", 0);
    Writer3dsKeyCurve(box->GetCurrentTakeNode()->GetVisibility(), {{0, 1.0f}, {6, 0.0f}, {30, 1.0f}}, true);
    s.AddQuadAndTriangle(s.Root(), "Gone");
    s.manager->FindYRyxNode("Gone", 0)->SetVisibility(false);
    YRyxNode* group = s.AddNode(s.Root(), "Group", s.manager->CreateYRyxNull());
    Writer3dsKeyCurve(group->GetCurrentTakeNode()->GetVisibility(), {{0, 0.0f}, {12, 1.0f}}, true);
    Writer3dsKeyedLooks(s, *mesh);
    YRyxLight* omni = s.manager->CreateYRyxLight();
    omni->SetLightType(YRyxLight::ePoint);
    YRyxNode* lamp = s.AddNode(s.Root(), "Lamp", omni);
    Writer3dsKey(lamp, &YRyxTakeNode::GetLightIntensity, {{0, 100.0f}, {30, 20.0f}});
    Writer3dsKey(lamp, &YRyxTakeNode::GetColorR, {{0, 1.0f}, {30, 0.5f}});
    Writer3dsKeyCurve(lamp->GetCurrentTakeNode()->GetVisibility(), {{0, 1.0f}, {15, 0.0f}}, true);
    ASSERT_TRUE(s.Write());

    const auto frames = [](const keytrack3ds& track)
    {
        std::string out;
        for (uint32_t k = 0; k < track.keyCount; ++k)
            out += (out.empty() ? "" : " ") + std::to_string(track.keys[k].frame);
        return out;
    };
    EXPECT_EQ(frames(s.ObjectNode(0)->hide), "6 30");
    EXPECT_EQ(frames(s.ObjectNode(1)->hide), "0");
    EXPECT_EQ(frames(s.ObjectNode(2)->hide), "0 12");
    for (const char* said : {"Light \"Lamp\": a 3DS file has no track for its keyed Visibility, Intensity,",
                             "Material \"Paint\": a 3DS file has no track for its keyed Diffuse,",
                             "Texture \"Grain\": a 3DS file has no track for its keyed Translation,"})
        EXPECT_NE(s.message.find(said), std::string::npos) << said << "\n" << s.message;
    EXPECT_EQ(s.message.find("Node \"Box\""), std::string::npos) << s.message;
    EXPECT_EQ(s.message.find("Color"), std::string::npos) << s.message;

    const std::unique_ptr<YRyxSdkManager> manager = s.ReadBack();
    ASSERT_NE(manager, nullptr);
    const auto shown = [&](const char* name, std::initializer_list<int> at)
    {
        YRyxNode* node = manager->FindYRyxNode(name, 0);
        YFCurve* curve = node ? node->GetCurrentTakeNode()->GetVisibility() : nullptr;
        std::string out = node ? std::to_string(int(node->GetDefaultVisibility())) + ":" : "missing";
        for (int frame : at)
            out += curve ? std::to_string(int(curve->Evaluate(YRyxWriter3DS::Frame30(frame)) + 0.5)) : "-";
        return out;
    };
    EXPECT_EQ(shown("Box", {0, 5, 6, 20, 30, 31}), "1:110011");
    EXPECT_EQ(shown("Gone", {0, 20}), "0:00");
    EXPECT_EQ(shown("$$$DUMMY.Group", {0, 11, 12, 30}), "0:0011");
}

// A take whose only keys are a material's and a texture's writes no track, and the keys are named
// all the same.
TEST(Writer3dsMotion, KeysOfMaterialsAloneAreNamed)
{
    Writer3dsScene s;
    YRyxMesh* mesh = s.AddQuadAndTriangle(s.Root(), "Box");
    Writer3dsKeyedLooks(s, *mesh);
    ASSERT_TRUE(s.Write());
    for (const char* said : {"Material \"Paint\": a 3DS file has no track for its keyed Diffuse,",
                             "Texture \"Grain\": a 3DS file has no track for its keyed Translation,"})
        EXPECT_NE(s.message.find(said), std::string::npos) << said << "\n" << s.message;
}

// A 3DS file keys every frame from 0 (or from its first key before 0) to the last key: a key before
// or past the frames it counts (at an infinity, or 2^31 frames out) is refused naming its node, not
// the node walked first whose last frame it would push out of reach, before any memory is asked for
// it, and the user's file stays.
TEST(Writer3dsMotion, AKeyOutsideTheFramesAFileCountsIsRefusedNamingItsNode)
{
    const int64_t past = (int64_t(1) << 31) + 5;
    struct Case
    {
        const char* name;
        int key; // the key of "Moving" moved there
        YTime at;
        const char* said;
    } const cases[] = {
        {"plus infinity", 1, YTime::kPlusInfinity, "its last key is at plus infinity"},
        {"past frame 2^31", 1, YRyxWriter3DS::Frame30(past), "its last key is at"},
        {"minus infinity", 0, YTime::kMinusInfinity, "its first key is at minus infinity"},
        {"before frame -2^31", 0, YRyxWriter3DS::Frame30(-past), "its first key is at"},
    };
    for (const Case& c : cases)
    {
        Writer3dsScene s;
        s.AddQuadAndTriangle(s.Root(), "Walking");
        Writer3dsKey(s.manager->FindYRyxNode("Walking", 0), &YRyxTakeNode::GetTranslationX, {{0, 0.0f}, {60, 6.0f}});
        s.AddQuadAndTriangle(s.Root(), "Moving");
        YRyxNode* node = s.manager->FindYRyxNode("Moving", 0);
        Writer3dsKey(node, &YRyxTakeNode::GetTranslationX, {{0, 0.0f}, {60, 6.0f}});
        node->GetCurrentTakeNode()->GetTranslationX()->KeyMove(c.key, c.at);
        std::ofstream(s.path) << "the user's file";
        EXPECT_FALSE(s.Write()) << c.name;
        for (const char* named : {"\"Moving\"", c.said, "2147483647"})
            EXPECT_NE(s.errorText.find(named), std::string::npos) << c.name << ": " << named << " in \"" << s.errorText << "\"";
        EXPECT_EQ(s.errorText.find("Walking"), std::string::npos) << c.name << ": " << s.errorText;
        std::ifstream in(s.path);
        const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, "the user's file") << c.name;
    }
}

// A 3DS file holds frames from 0 at 30 a second: keys before 0 are written from their first frame on
// as frames 0 and later, a last key between frames keeps the frame after it, and what the file
// changes of the scene's time (its start, a time mode other than 30 fps, keys between the frames,
// the frames from 0 of a take far from it) the write says.
TEST(Writer3dsMotion, TimeOffTheFileFramesIsKeptOrSaid)
{
    const YTime third(YRyxWriter3DS::Frame30(1).Get() / 3);
    const YTime thousandth(YRyxWriter3DS::Frame30(1).Get() / 1000);
    struct Case
    {
        const char* name;
        std::vector<std::pair<YTime, float>> keys;
        YTime::ETimeMode mode;
        uint32_t count;     // keys a track holds
        float first, last;  // the track's first and last values
        std::vector<const char*> said;
        bool spanned = true; // the take has a span of its own (else it is the default take's keys)
    } cases[] = {
        {"keys before 0", {{YRyxWriter3DS::Frame30(-30), 1.0f}, {YTime(0), 4.0f}}, YTime::eMode30, 31, 1.0f, 4.0f,
         {"before frame 0", "frame -30", "1 s later"}},
        // a key within a thousandth of a frame of frame 0 stands on it; two thousandths before, on frame -1
        {"a first key a 4000th of a frame before 0", {{YTime(-thousandth.Get() / 4), 1.0f}, {YRyxWriter3DS::Frame30(30), 4.0f}},
         YTime::eMode30, 31, 1.0f, 4.0f, {}},
        {"a first key two thousandths of a frame before 0", {{YTime(-2 * thousandth.Get()), 1.0f}, {YRyxWriter3DS::Frame30(30), 4.0f}},
         YTime::eMode30, 32, 1.0f, 4.0f, {"before frame 0", "frame -1"}},
        {"a last key between frames",
         {{YTime(0), 0.0f}, {YRyxWriter3DS::Frame30(10) + third, 5.0f}}, YTime::eMode30, 12, 0.0f, 5.0f,
         {"between the frames", "\"Moving\""}},
        {"another time mode", {{YTime(0), 0.0f}, {YRyxWriter3DS::Frame30(6), 3.0f}}, YTime::eModePal, 7, 0.0f, 3.0f,
         {"time mode is 10 (PAL)", "keys 30 frames per second"}},
        {"an hour in", {{YRyxWriter3DS::Frame30(108000), 2.0f}, {YRyxWriter3DS::Frame30(108003), 3.0f}}, YTime::eMode30,
         108004, 2.0f, 3.0f, {"starts at frame 108000", "108004 frames"}},
        {"an hour in, no span", {{YRyxWriter3DS::Frame30(108000), 2.0f}, {YRyxWriter3DS::Frame30(108003), 3.0f}},
         YTime::eMode30, 108004, 2.0f, 3.0f, {"starts at frame 108000", "108004 frames"}, false},
    };
    for (const Case& c : cases)
    {
        Writer3dsScene s;
        s.AddQuadAndTriangle(s.Root(), "Moving");
        s.scene->GetGlobalTimeSettings()->SetTimeMode(c.mode);
        if (c.spanned)
        {
            s.scene->CreateTake("Run");
            s.scene->SetCurrentTake("Run");
            YRyxTakeInfo info;
            info.mName = "Run";
            info.mLocalTimeSpan.Set(c.keys.front().first, c.keys.back().first);
            s.scene->SetTakeInfo(info);
        }
        YFCurve* curve = s.manager->FindYRyxNode("Moving", 0)->GetCurrentTakeNode()->GetTranslationX();
        curve->KeyModifyBegin();
        for (const auto& [time, value] : c.keys)
            curve->KeySetTCB(curve->KeyAdd(time), time, value);
        curve->KeyModifyEnd();
        ASSERT_TRUE(s.Write()) << c.name << ": " << s.errorText;
        objectmotion3ds* motion = s.ObjectNode(0);
        ASSERT_NE(motion, nullptr) << c.name;
        ASSERT_EQ(motion->position.keyCount, c.count) << c.name;
        EXPECT_EQ(motion->position.keys[c.count - 1].frame, c.count - 1) << c.name;
        EXPECT_NEAR(motion->position.values[0].x, c.first, 1e-4) << c.name;
        EXPECT_NEAR(motion->position.values[c.count - 1].x, c.last, 1e-4) << c.name;
        for (const char* said : c.said)
            EXPECT_NE(s.message.find(said), std::string::npos) << c.name << ": " << said << " in \"" << s.message << "\"";
    }
}

// Pivots baked into the keys of a node keyed before frame 0 are baked from the file's first frame:
// its motion before 0 comes back with them. A write that a call-out of this one runs on the same
// thread (another scene's, keyed from 0) leaves this write's frames as they were.
TEST(Writer3dsMotion, KeysBeforeFrame0KeepTheirMotionWhenBakedOrWhenAWriteIsNested)
{
    struct Nested
    {
        Writer3dsScene scene;
        bool written = false;
        static void Write(YFCurveNode*, YFCurveNodeEvent*, void* data)
        {
            auto* nested = static_cast<Nested*>(data);
            if (!nested->written) nested->written = nested->scene.Write();
        }
    };
    for (const bool nestedWrite : {false, true})
    {
        SCOPED_TRACE(nestedWrite ? "a nested write" : "an offset baked");
        Nested nested;
        nested.scene.AddQuadAndTriangle(nested.scene.Root(), "Still");
        Writer3dsKey(nested.scene.manager->FindYRyxNode("Still", 0), &YRyxTakeNode::GetTranslationX, {{0, 0.0f}, {10, 1.0f}});
        Writer3dsScene s;
        s.AddQuadAndTriangle(s.Root(), "Moving");
        YRyxNode* node = s.manager->FindYRyxNode("Moving", 0);
        const double offset = nestedWrite ? 0.0 : 2.0;
        node->SetPivotState(YRyxNode::eSourceSet, YRyxNode::ePivotActive);
        node->SetRotationOffset(YRyxNode::eSourceSet, YRyxVector4(offset, 0.0, 0.0));
        s.scene->CreateTake("Run");
        s.scene->SetCurrentTake("Run");
        Writer3dsKey(node, &YRyxTakeNode::GetTranslationX, {{-30, 1.0f}, {0, 4.0f}});
        YFCurveNode *t[3] = {}, *r[3] = {}, *sc[3] = {};
        ASSERT_TRUE(node->GetCurrentTakeNode()->GetYFCurveNode()->GetTransformNodes(t, r, sc));
        if (nestedWrite) t[0]->CallbackRegister(&Nested::Write, &nested);
        ASSERT_TRUE(s.Write()) << s.errorText;
        EXPECT_EQ(nested.written, nestedWrite);
        objectmotion3ds* motion = s.ObjectNode(0);
        ASSERT_NE(motion, nullptr);
        ASSERT_EQ(motion->position.keyCount, 31u);
        EXPECT_NEAR(motion->position.values[0].x, 1.0 + offset, 1e-4);
        EXPECT_NEAR(motion->position.values[30].x, 4.0 + offset, 1e-4);
    }
}

// ---- the file as a whole

// The chunk sequence of the smallest scene: one triangle, no material, no keys.
TEST(Writer3dsFile, ChunkSequenceOfASmallScene)
{
    Writer3dsScene s;
    YRyxMesh* mesh = s.manager->CreateYRyxMesh();
    mesh->InitControlPoints(3);
    mesh->BeginPolygon();
    for (int v : {0, 1, 2})
        mesh->AddPolygon(v);
    mesh->EndPolygon();
    s.AddNode(s.Root(), "Tri", mesh);
    ASSERT_TRUE(s.Write());
    EXPECT_EQ(ftest3ds::Outline(ftest3ds::ReadBytes(s.path)),
              "0:4D4D 1:0002 1:3D3D 2:3D3E 2:0100 2:1400 2:1420 2:1450 2:1460 2:1500 2:2100 3:0010 3:0013 "
              "2:4000 3:4100 4:4110 4:4140 4:4111 4:4160 4:4165 4:4120 5:4150 3:4014 "
              "1:B000 2:B00A 2:B009 2:B002 3:B030 3:B010 3:B013 3:B020 3:B021 3:B022");
}

// Written and read again: names, hierarchy, faces and keys come back.
TEST(Writer3dsFile, ReadBackByTheReader)
{
    Writer3dsScene s;
    YRyxNode* group = s.AddNode(s.Root(), "Group", s.manager->CreateYRyxNull());
    s.AddQuadAndTriangle(group, "Box");
    YRyxLight* omni = s.manager->CreateYRyxLight();
    omni->SetLightType(YRyxLight::ePoint);
    s.AddNode(group, "Lamp", omni);
    Writer3dsKey(s.manager->FindYRyxNode("Box", 0), &YRyxTakeNode::GetTranslationY, {{0, 0.0f}, {10, 5.0f}});
    ASSERT_TRUE(s.Write());

    const std::unique_ptr<YRyxSdkManager> manager = s.ReadBack();
    ASSERT_NE(manager, nullptr);
    YRyxNode* box = manager->FindYRyxNode("Box", 0);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->GetParent(), nullptr);
    // The reader names a dummy after its node and instance names.
    EXPECT_STREQ(box->GetParent()->GetNameWithoutNameSpacePrefix().ToChars(), "$$$DUMMY.Group");
    ASSERT_NE(box->GetMesh(), nullptr);
    EXPECT_EQ(box->GetMesh()->GetPolygonCount(), 3);
    YRyxNode* lamp = manager->FindYRyxNode("Lamp", 0);
    ASSERT_NE(lamp, nullptr);
    EXPECT_NE(lamp->GetLight(), nullptr);
    YFCurve* y = box->GetCurrentTakeNode()->GetTranslationY();
    ASSERT_NE(y, nullptr);
    EXPECT_NEAR(y->Evaluate(YRyxWriter3DS::Frame30(10)), 5.0, 1e-3);
}

// A material's specular and emissive colours come back from the file, and stay on a further trip,
// whatever their brightness and hue (the file keeps a colour at full brightness and the part of it
// a strength gives, and the emissive colour as a part of the diffuse one).
TEST(Writer3dsFile, MaterialColoursStayOnEveryTrip)
{
    struct Case
    {
        const char* name;
        YRyxColor specular, emissive;
    };
    const YRyxColor diffuse(0.5, 0.4, 0.3);
    const Case cases[] = {
        {"a dim grey specular", YRyxColor(0.04, 0.04, 0.04), YRyxColor(0, 0, 0)},
        {"a coloured specular", YRyxColor(0.9, 0.3, 0.1), YRyxColor(0, 0, 0)},
        {"a white specular", YRyxColor(1, 1, 1), YRyxColor(0, 0, 0)},
        {"no specular, an emissive half the diffuse", YRyxColor(0, 0, 0), YRyxColor(0.25, 0.2, 0.15)},
    };
    const auto trip = [](Writer3dsScene& s, YRyxSdkManager& into) -> YRyxMaterial*
    {
        if (!s.Write()) return nullptr;
        YRyxScene* scene = into.CreateYRyxScene();
        YRyxReader3DS reader(into);
        if (!reader.FileOpen(s.path.c_str())) return nullptr;
        YStreamOptions* options = reader.GetReadOptions(false);
        const bool read = reader.Read(*scene, options);
        options->Destroy(0);
        YRyxNode* box = read ? into.FindYRyxNode("Box", 0) : nullptr;
        return box && box->GetMesh() && box->GetMesh()->GMC(0) > 0 ? box->GetMesh()->GM(0, 0) : nullptr;
    };
    const auto near = [](const YRyxColor& a, const YRyxColor& b)
    {
        return std::fabs(a.mRed - b.mRed) <= 0.01 && std::fabs(a.mGreen - b.mGreen) <= 0.01 &&
               std::fabs(a.mBlue - b.mBlue) <= 0.01;
    };
    for (const Case& c : cases)
    {
        Writer3dsScene first;
        YRyxMesh* mesh = first.AddQuadAndTriangle(first.Root(), "Box");
        YRyxMaterial* material = first.manager->CreateYRyxMaterial("Paint");
        material->SetDiffuse(diffuse);
        material->SetSpecular(c.specular);
        material->SetEmissive(c.emissive);
        mesh->AM(material, 0);
        mesh->InitMaterialIndices(YRyxLayerElement::eAllSame);
        std::unique_ptr<YRyxSdkManager> once(YRyxSdkManager::CreateYRyxSdkManager());
        YRyxMaterial* read = trip(first, *once);
        ASSERT_NE(read, nullptr) << c.name;
        EXPECT_TRUE(near(read->GetSpecular(), c.specular)) << c.name;
        EXPECT_TRUE(near(read->GetEmissive(), c.emissive)) << c.name;
        // the scene read, written and read again, keeps its colours
        Writer3dsScene second;
        second.manager.swap(once);
        second.scene = nullptr;
        for (int i = 0; i < second.manager->GetYRyxSceneCount() && !second.scene; ++i)
            second.scene = second.manager->GetYRyxScene(i);
        ASSERT_NE(second.scene, nullptr) << c.name;
        std::unique_ptr<YRyxSdkManager> twice(YRyxSdkManager::CreateYRyxSdkManager());
        YRyxMaterial* again = trip(second, *twice);
        ASSERT_NE(again, nullptr) << c.name;
        EXPECT_TRUE(near(again->GetSpecular(), read->GetSpecular())) << c.name;
        EXPECT_TRUE(near(again->GetEmissive(), read->GetEmissive())) << c.name;
    }
}

// A texture the file names beside it goes along to every next write of the scene read, as it went to
// the first: its copy lands beside each file written, whatever folder the program runs in.
TEST(Writer3dsFile, ATextureGoesAlongToEveryNextWrite)
{
    ftest3ds::Folder images;
    const std::string image = images.Path("wood.png");
    ftestobj::WriteText(image, ftestobj::ImageBytes("wood"));
    Writer3dsScene first;
    YRyxMesh* mesh = first.AddQuadAndTriangle(first.Root(), "Box");
    YRyxTexture* texture = first.manager->CreateYRyxTexture("Map");
    texture->SetFileName(image.c_str());
    mesh->AT(texture, 0);
    mesh->InitTextureIndices(YRyxLayerElement::eAllSame);
    ASSERT_TRUE(first.Write()) << first.errorText;
    std::string written = first.path;
    std::unique_ptr<Writer3dsScene> keep;
    for (int trip = 0; trip < 2; ++trip)
    {
        auto next = std::make_unique<Writer3dsScene>();
        next->scene = nullptr;
        YRyxScene* read = next->manager->CreateYRyxScene();
        YRyxReader3DS reader(*next->manager);
        ASSERT_TRUE(reader.FileOpen(written.c_str()));
        YStreamOptions* options = reader.GetReadOptions(false);
        ASSERT_TRUE(reader.Read(*read, options));
        options->Destroy(0);
        reader.FileClose();
        next->scene = read;
        ASSERT_TRUE(next->Write()) << next->errorText;
        const std::string copied = std::filesystem::path(next->path).parent_path().string() + "/wood.png";
        EXPECT_EQ(ftestobj::ReadText(copied), ftestobj::ImageBytes("wood")) << "trip " << trip << ": " << next->message;
        written = next->path;
        keep = std::move(next);
    }
}

// A take the file cannot give back as the scene holds it, the write names: none at all (the file's
// comes back as "default take"), or one that keys nothing (the read spans frames 0 to 150).
TEST(Writer3dsFile, ATakeTheFileCannotGiveBackIsNamed)
{
    Writer3dsScene none;
    none.AddQuadAndTriangle(none.Root(), "Box");
    ASSERT_TRUE(none.Write()) << none.errorText;
    EXPECT_NE(none.message.find("The scene has no current take"), std::string::npos) << none.message;
    Writer3dsScene still;
    still.AddQuadAndTriangle(still.Root(), "Box");
    ASSERT_NE(still.Root()->CreateTakeNode("Still"), nullptr);
    YRyxTakeInfo info;
    info.mName = "Still";
    info.mLocalTimeSpan.Set(YRyxWriter3DS::Frame30(1), YRyxWriter3DS::Frame30(30));
    ASSERT_TRUE(still.scene->SetTakeInfo(info));
    still.scene->SetCurrentTake("Still");
    ASSERT_TRUE(still.Write()) << still.errorText;
    EXPECT_NE(still.message.find("Take \"Still\" keys nothing"), std::string::npos) << still.message;
    EXPECT_EQ(still.message.find("no current take"), std::string::npos) << still.message;
}

// The exporter reaches the writer through row 17.
TEST(Writer3dsFile, ThroughTheExporter)
{
    YRyxFormats3D_Register();
    Writer3dsScene s;
    s.AddQuadAndTriangle(s.Root(), "Box");
    YRyxExporter* exporter = s.manager->CreateYRyxExporter();
    ASSERT_TRUE(exporter->Initialize(s.path.c_str()));
    exporter->SetFileFormat(YRyxExporter::e3DStudio3ds);
    YStreamOptions* options = exporter->GetExportOptions();
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->Is(YStreamOptions3ds::GetClassID()));
    EXPECT_TRUE(exporter->Export(*s.scene, options));
    exporter->ReleaseExportOptions(options);
    s.manager->DestroyYRyxExporter(exporter);
    EXPECT_EQ(s.kit.GetMeshCount3ds(s.Database()), 1u);
}

// A file that cannot be made or written names the file and the cause, from the writer and through
// the exporter: a target that is a folder or in a missing folder is refused when the file is
// created; a write cut short (a file size limit) keeps the old file and leaves nothing beside it.
TEST(Writer3dsFile, AFailedWriteNamesTheFile)
{
    YRyxFormats3D_Register();
    Writer3dsScene s;
    s.AddQuadAndTriangle(s.Root(), "Box");
    const std::string folderTarget = s.folder.Path("taken.3ds");
    ASSERT_TRUE(std::filesystem::create_directory(folderTarget));
    std::filesystem::create_directory(folderTarget + "/inside");
    const std::string missing = s.folder.Path("missing/x.3ds");
    struct Case
    {
        std::string target;
        const char* reason;
    } cases[] = {{folderTarget, "Is a directory"}, {missing, "No such file or directory"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        const std::string text = "Cannot open file \"" + c.target + "\" for writing (" + c.reason + ").";
        YRyxWriter3DS writer(*s.manager);
        EXPECT_FALSE(writer.FileCreate(c.target.c_str()));
        EXPECT_EQ(writer.GetLastErrorID(), YRyxWriter::eFileNotOpened);
        EXPECT_EQ(writer.GetLastErrorString(), text);
        YRyxExporter* exporter = s.manager->CreateYRyxExporter();
        ASSERT_TRUE(exporter->Initialize(c.target.c_str()));
        exporter->SetFileFormat(YRyxExporter::e3DStudio3ds);
        YStreamOptions* options = exporter->GetExportOptions();
        EXPECT_FALSE(exporter->Export(*s.scene, options));
        EXPECT_EQ(exporter->GetLastErrorString(), text);
        exporter->ReleaseExportOptions(options);
        s.manager->DestroyYRyxExporter(exporter);
    }
    // The folder is left as it was, and nothing else is left beside it.
    EXPECT_TRUE(std::filesystem::is_directory(folderTarget + "/inside"));
    EXPECT_EQ(s.folder.Count(), 1u);

    s.path = s.folder.Path("kept.3ds");
    {
        std::ofstream(s.path) << "old content";
    }
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 40;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = s.Write();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, handler);
    EXPECT_FALSE(written);
    EXPECT_EQ(s.error, YRyxWriter::eOutOfDiskSpace);
    std::ifstream in(s.path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "old content");
    EXPECT_EQ(s.folder.Count(), 2u);
}

// A write that fails after it copied its textures beside the file takes the copies away again.
TEST(Writer3dsFile, AFailedWriteRemovesItsTextureCopies)
{
    Writer3dsScene s;
    std::filesystem::create_directory(s.folder.Path("images"));
    std::filesystem::create_directory(s.folder.Path("out"));
    {
        std::ofstream(s.folder.Path("images/wood.png"), std::ios::binary) << ftestobj::ImageBytes("wood");
    }
    YRyxMesh* mesh = s.AddQuadAndTriangle(s.Root(), "Tex");
    YRyxTexture* texture = s.manager->CreateYRyxTexture("Map");
    texture->SetFileName(s.folder.Path("images/wood.png").c_str());
    mesh->AT(texture, 0);
    mesh->InitTextureIndices(YRyxLayerElement::eAllSame);
    mesh->InitTextureUVIndices(YRyxLayerElement::eByControlPoint);
    for (int i = 0; i < 5; ++i)
        mesh->AddTextureUV(YRyxVector2(0.25 * i, 0.5));

    // Written, the copy stands beside the file.
    s.path = s.folder.Path("out/board.3ds");
    ASSERT_TRUE(s.Write());
    EXPECT_TRUE(std::filesystem::exists(s.folder.Path("out/wood.png")));

    // The file cannot be put in place (a folder took its name after it was opened): the copy goes.
    std::filesystem::remove(s.folder.Path("out/wood.png"));
    std::filesystem::remove(s.path);
    YRyxWriter3DS writer(*s.manager);
    ASSERT_TRUE(writer.FileCreate(s.path.c_str()));
    std::filesystem::create_directory(s.path);
    YStreamOptions* options = writer.GetWriteOptions();
    EXPECT_FALSE(writer.Write(*s.scene, options));
    options->Destroy(0);
    writer.FileClose();
    EXPECT_FALSE(std::filesystem::exists(s.folder.Path("out/wood.png")));
    EXPECT_TRUE(std::filesystem::is_directory(s.path));
}

// A scene without a node would be an empty file reported as written: refused, with what was
// missing, and the file already there stays.
TEST(Writer3dsFile, AnEmptySceneIsRefused)
{
    YRyxFormats3D_Register();
    Writer3dsScene s;
    {
        std::ofstream(s.path) << "old content";
    }
    EXPECT_FALSE(s.Write());
    EXPECT_EQ(s.error, YRyxWriter::eFileNotCreated);
    EXPECT_TRUE(s.closed);
    std::ifstream in(s.path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "old content");
    EXPECT_EQ(s.folder.Count(), 1u);
}

} // namespace
