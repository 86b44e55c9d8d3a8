// Meshes: building polygons with what layer 0 records meanwhile, the polygon queries and their
// ranges, layer 0's UV, material, texture and normal accessors in their modes, assignment and
// reset, and the manager's mesh kind.
#include "geometry/geometry.h"
#include "scene/tests/scenetest.h"

#include <vector>

using namespace scenetest;

namespace
{

using MeshBuilding = SceneTest;
using MeshLayers = SceneTest;

std::vector<int> IndexArray(const YArrayTemplate<int>& array)
{
    return std::vector<int>(array.GetArray(), array.GetArray() + array.GetCount());
}

// Polygons as (first, size, group) read back through the queries.
std::vector<std::vector<int>> Polygons(const YRyxMesh& mesh)
{
    std::vector<std::vector<int>> polygons;
    for (int p = 0; p < mesh.GetPolygonCount(); ++p)
    {
        std::vector<int> corners{mesh.GetPolygonGroup(p)};
        for (int v = 0; v < mesh.GetPolygonSize(p); ++v)
            corners.push_back(mesh.GetPolygonVertex(p, v));
        polygons.push_back(corners);
    }
    return polygons;
}

TEST_F(MeshBuilding, PolygonsFollowEachOtherAndQueriesAnswerMinusOneOutOfRange)
{
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    // No polygon begun: nothing to grow.
    mesh->AddPolygon(3, 2);
    EXPECT_EQ(mesh->GetPolygonVertices(), nullptr);
    EXPECT_EQ(mesh->GetLayerCount(), 0);

    mesh->BeginPolygon(-1, -1, -1);
    for (int i = 0; i < 4; ++i)
        mesh->AddPolygon(i);
    mesh->EndPolygon();
    mesh->BeginPolygon(2, 1, 5);
    mesh->AddPolygon(2);
    mesh->AddPolygon(3);
    mesh->AddPolygon(4);
    mesh->BeginPolygon(); // an empty polygon between others
    mesh->BeginPolygon(-1, -1, 9);
    mesh->AddPolygon(0);

    EXPECT_EQ(Polygons(*mesh), (std::vector<std::vector<int>>{{-1, 0, 1, 2, 3}, {5, 2, 3, 4}, {-1}, {9, 0}}));
    const int* corners = mesh->GetPolygonVertices();
    EXPECT_EQ(std::vector<int>(corners, corners + 8), (std::vector<int>{0, 1, 2, 3, 2, 3, 4, 0}));
    // Layer 0 exists, but only a first polygon naming a material or texture makes those elements.
    ASSERT_EQ(mesh->GetLayerCount(), 1);
    EXPECT_EQ(mesh->GetLayer(0)->GetMaterials(), nullptr);
    EXPECT_EQ(mesh->GetLayer(0)->GetTextures(), nullptr);
    EXPECT_EQ(mesh->GetLayer(0)->GetUVs(), nullptr);

    struct Case
    {
        int polygon, vertex, size, group, corner;
    };
    const Case cases[] = {{0, 0, 4, -1, 0}, {0, 3, 4, -1, 3}, {0, 4, 4, -1, -1}, {0, -1, 4, -1, -1}, {1, 2, 3, 5, 4},
                          {2, 0, 0, -1, -1}, {3, 0, 1, 9, 0}, {4, 0, -1, -1, -1}, {-1, 0, -1, -1, -1}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(mesh->GetPolygonSize(c.polygon), c.size) << c.polygon;
        EXPECT_EQ(mesh->GetPolygonGroup(c.polygon), c.group) << c.polygon;
        EXPECT_EQ(mesh->GetPolygonVertex(c.polygon, c.vertex), c.corner) << c.polygon << " " << c.vertex;
    }
}

TEST_F(MeshBuilding, MaterialAndTextureIndicesAreRecordedOnlyOnceMappedByPolygon)
{
    YRyxMesh* late = manager.CreateYRyxMesh();
    late->BeginPolygon(2, 4, 5);
    YRyxLayer* layer = late->GetLayer(0);
    ASSERT_NE(layer->GetMaterials(), nullptr);
    ASSERT_NE(layer->GetTextures(), nullptr);
    EXPECT_EQ(layer->GetMaterials()->mMappingMode, YRyxLayerElement::eNone);
    EXPECT_EQ(layer->GetMaterials()->mReferenceMode, YRyxLayerElement::eDirect);
    EXPECT_EQ(layer->GetTextures()->mReferenceMode, YRyxLayerElement::eIndexToDirect);
    EXPECT_EQ(layer->GetTextures()->mBlendMode, YRyxLayerElementTexture::eTranslucent);
    EXPECT_EQ(layer->GetTextures()->mAlpha, 1.0);
    EXPECT_EQ(late->GetMaterialIndices(), nullptr);
    EXPECT_EQ(late->GetTextureIndices(), nullptr);

    // As a reader does: mapping by polygon first, then the polygons.
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    mesh->InitMaterialIndices(YRyxLayerElement::eByPolygon);
    mesh->InitTextureIndices(YRyxLayerElement::eByPolygon);
    for (int p = 0; p < 300; ++p) // past the index arrays' blocks
    {
        mesh->BeginPolygon(p % 7, p % 3 - 1, p);
        mesh->AddPolygon(p);
    }
    layer = mesh->GetLayer(0);
    ASSERT_EQ(layer->GetMaterials()->mIndexArray.GetCount(), 300);
    ASSERT_EQ(layer->GetTextures()->mIndexArray.GetCount(), 300);
    EXPECT_EQ(mesh->GetMaterialIndices()[0], 0);
    EXPECT_EQ(mesh->GetMaterialIndices()[299], 299 % 7);
    EXPECT_EQ(mesh->GetTextureIndices()[0], -1);
    EXPECT_EQ(mesh->GetTextureIndices()[298], 298 % 3 - 1);
    EXPECT_EQ(mesh->GetMaterialMappingMode(), YRyxLayerElement::eByPolygon);
    EXPECT_EQ(mesh->GetTextureMappingMode(), YRyxLayerElement::eByPolygon);
    // Direct materials have no indices to show.
    layer->GetMaterials()->mReferenceMode = YRyxLayerElement::eDirect;
    EXPECT_EQ(mesh->GetMaterialIndices(), nullptr);
}

// Each polygon's material in each mapping and reference mode: the most of its corners', the first
// among equals, a corner without one not counted; an entry repeating an earlier entry's material
// counts as that entry. Two triangles over four points: {0, 1, 2} and {2, 1, 3}.
TEST_F(MeshLayers, PolygonMaterialsInEveryMode)
{
    using E = YRyxLayerElement;
    struct Case
    {
        E::EMappingMode mapping;
        int reference;
        std::vector<int> entries; // the index array, or the direct array's materials by number
        std::vector<int> expected;
        bool whole;
    } const cases[] = {
        {E::eByPolygon, E::eIndexToDirect, {2, 1}, {2, 1}, true},
        {E::eByPolygon, E::eDirect, {1, 1}, {0, 0}, true}, // entry 1 stands for entry 0
        {E::eAllSame, E::eIndexToDirect, {2}, {2, 2}, true},
        {E::eByControlPoint, E::eIndexToDirect, {0, 2, 2, 0}, {2, 2}, false},
        {E::eByControlPoint, E::eIndexToDirect, {0, 1, 2, 0}, {0, 2}, false}, // all equal: the first
        {E::eByPolygonVertex, E::eIndexToDirect, {1, 1, 1, 2, 2, 2}, {1, 2}, true},
        {E::eByPolygonVertex, E::eIndexToDirect, {-1, -1, 2, 0, 0, -1}, {2, 0}, false},
        {E::eByControlPoint, E::eIndex, {1, 1, 1, 1}, {1, 1}, true},
        {E::eNone, E::eIndexToDirect, {}, {-1, -1}, true},
    };
    for (const Case& c : cases)
    {
        YRyxMesh* mesh = manager.CreateYRyxMesh();
        mesh->InitControlPoints(4);
        for (const std::vector<int>& polygon : {std::vector<int>{0, 1, 2}, std::vector<int>{2, 1, 3}})
        {
            mesh->BeginPolygon();
            for (int point : polygon)
                mesh->AddPolygon(point);
            mesh->EndPolygon();
        }
        YRyxMaterial* pool[4];
        for (int m = 0; m < 4; ++m)
            mesh->AM(pool[m] = manager.CreateYRyxMaterial(("m" + std::to_string(m)).c_str()), 0);
        YRyxLayerElementMaterial& element = *mesh->GetLayer(0)->GetMaterials();
        element.mMappingMode = c.mapping;
        element.mReferenceMode = c.reference;
        if (c.reference == E::eDirect)
        {
            element.mDirectArray.Clear();
            for (int m : c.entries)
                element.mDirectArray.Add(pool[m]);
        }
        else
            for (int i : c.entries)
                element.mIndexArray.Add(i);
        std::vector<int> materials;
        EXPECT_EQ(YPolygonMaterials(*mesh, materials), c.whole) << c.mapping << " " << c.reference;
        EXPECT_EQ(materials, c.expected) << c.mapping << " " << c.reference;
    }
}

TEST_F(MeshLayers, IndexInitialisationByMode)
{
    struct Case
    {
        bool material;
        int points;
        YRyxLayerElement::EMappingMode mode;
        YRyxLayerElement::EMappingMode mapping; // as the getter reads it
        std::vector<int> indices;
    };
    const Case cases[] = {
        {true, 0, YRyxLayerElement::eByControlPoint, YRyxLayerElement::eAllSame, {}}, // mapping stays
        {true, 3, YRyxLayerElement::eByControlPoint, YRyxLayerElement::eByControlPoint, {0, 0, 0}},
        {true, 3, YRyxLayerElement::eByPolygonVertex, YRyxLayerElement::eAllSame, {0}},
        {true, 3, YRyxLayerElement::eByPolygon, YRyxLayerElement::eByPolygon, {}},
        {true, 3, YRyxLayerElement::eNone, YRyxLayerElement::eAllSame, {0}},
        {false, 3, YRyxLayerElement::eByControlPoint, YRyxLayerElement::eAllSame, {0}},
        {false, 3, YRyxLayerElement::eByPolygon, YRyxLayerElement::eByPolygon, {}},
        {false, 3, YRyxLayerElement::eByPolygonVertex, YRyxLayerElement::eAllSame, {0}},
    };
    for (const Case& c : cases)
    {
        YRyxMesh* mesh = manager.CreateYRyxMesh();
        mesh->InitControlPoints(c.points);
        // An element that already maps all same, with indices and direct items of its own.
        YRyxLayer* layer = mesh->GetLayer(mesh->CreateLayer());
        YRyxLayerElement* element;
        YArrayTemplate<int>* indices;
        if (c.material)
        {
            layer->SetMaterials(new YRyxLayerElementMaterial);
            layer->GetMaterials()->mDirectArray.Add(nullptr);
            element = layer->GetMaterials();
            indices = &layer->GetMaterials()->mIndexArray;
        }
        else
        {
            layer->SetTextures(new YRyxLayerElementTexture);
            layer->GetTextures()->mDirectArray.Add(nullptr);
            element = layer->GetTextures();
            indices = &layer->GetTextures()->mIndexArray;
        }
        element->mMappingMode = YRyxLayerElement::eAllSame;
        element->mReferenceMode = YRyxLayerElement::eDirect;
        indices->Add(5);
        indices->Add(6);
        if (c.material)
            mesh->InitMaterialIndices(c.mode);
        else
            mesh->InitTextureIndices(c.mode);
        const std::string label = std::string(c.material ? "material " : "texture ") + std::to_string(c.mode);
        EXPECT_EQ(element->mMappingMode, c.mapping) << label;
        EXPECT_EQ(c.material ? mesh->GetMaterialMappingMode() : mesh->GetTextureMappingMode(), c.mapping) << label;
        EXPECT_EQ(element->mReferenceMode, YRyxLayerElement::eIndexToDirect) << label;
        EXPECT_EQ(IndexArray(*indices), c.indices) << label;
        EXPECT_EQ(c.material ? layer->GetMaterials()->mDirectArray.GetCount() : layer->GetTextures()->mDirectArray.GetCount(), 1)
            << label;
    }
    // Elements are made when missing; texture modes other than by polygon and all same read as none.
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    EXPECT_EQ(mesh->GetMaterialMappingMode(), YRyxLayerElement::eNone);
    mesh->InitMaterialIndices(YRyxLayerElement::eByControlPoint);
    EXPECT_EQ(mesh->GetMaterialMappingMode(), YRyxLayerElement::eNone);
    mesh->InitTextureIndices(YRyxLayerElement::eAllSame);
    EXPECT_EQ(mesh->GetLayer(0)->GetTextures()->mAlpha, 1.0);
    mesh->GetLayer(0)->GetTextures()->mMappingMode = YRyxLayerElement::eByPolygonVertex;
    EXPECT_EQ(mesh->GetTextureMappingMode(), YRyxLayerElement::eNone);
}

TEST_F(MeshLayers, UVsAndTheirIndices)
{
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    EXPECT_EQ(mesh->GetTextureUV(), nullptr);
    EXPECT_EQ(mesh->GetTextureUVCount(), 0);
    EXPECT_EQ(mesh->GetTextureUVMappingMode(), YRyxLayerElement::eNone);
    mesh->AddTextureUV(YRyxVector2(1, 1)); // no element: nothing
    EXPECT_EQ(mesh->GetLayerCount(), 0);

    // Sizing keeps modes and indices.
    mesh->InitTextureUVIndices(YRyxLayerElement::eByPolygonVertex);
    mesh->GetLayer(0)->GetUVs()->mIndexArray.Add(4);
    mesh->InitTextureUV(3);
    mesh->AddTextureUV(YRyxVector2(0.25, 0.5));
    ASSERT_EQ(mesh->GetTextureUVCount(), 4);
    EXPECT_EQ(mesh->GetTextureUV()[0][0], 0.0);
    EXPECT_EQ(mesh->GetTextureUV()[3][1], 0.5);
    EXPECT_EQ(IndexArray(mesh->GetLayer(0)->GetUVs()->mIndexArray), std::vector<int>{4});
    EXPECT_EQ(mesh->GetTextureUVMappingMode(), YRyxLayerElement::eByPolygonVertex);

    // Recorded while building, by polygon-vertex position; read and written back by corner.
    mesh->InitTextureUVIndices(YRyxLayerElement::eByPolygonVertex);
    mesh->BeginPolygon();
    mesh->AddPolygon(7, 3);
    mesh->AddPolygon(8); // no UV index
    mesh->BeginPolygon();
    mesh->AddPolygon(9, 1);
    EXPECT_EQ(IndexArray(mesh->GetLayer(0)->GetUVs()->mIndexArray), (std::vector<int>{3, 0, 1}));
    struct Case
    {
        int polygon, vertex, index;
    };
    const Case reads[] = {{0, 0, 3}, {0, 1, 0}, {1, 0, 1}, {1, 1, -1}, {2, 0, -1}, {-1, 0, -1}};
    for (const Case& c : reads)
        EXPECT_EQ(mesh->GetTextureUVIndex(c.polygon, c.vertex), c.index) << c.polygon << " " << c.vertex;
    mesh->SetTextureUVIndex(0, 1, 6);
    mesh->SetTextureUVIndex(0, 2, 6); // out of range
    EXPECT_EQ(IndexArray(mesh->GetLayer(0)->GetUVs()->mIndexArray), (std::vector<int>{3, 6, 1}));
    // A shorter index array grows to the polygon vertices before the write.
    mesh->GetLayer(0)->GetUVs()->mIndexArray.SetCount(1);
    mesh->SetTextureUVIndex(1, 0, 2);
    EXPECT_EQ(IndexArray(mesh->GetLayer(0)->GetUVs()->mIndexArray), (std::vector<int>{3, 0, 2}));

    // In other modes nothing is recorded, read or written.
    mesh->InitTextureUVIndices(YRyxLayerElement::eByControlPoint);
    mesh->BeginPolygon();
    mesh->AddPolygon(7, 3);
    mesh->SetTextureUVIndex(0, 0, 1);
    EXPECT_EQ(mesh->GetLayer(0)->GetUVs()->mIndexArray.GetCount(), 0);
    EXPECT_EQ(mesh->GetTextureUVIndex(0, 0), -1);

    struct ModeCase
    {
        YRyxLayerElement::EMappingMode mode, mapping;
        int reference;
        YRyxLayerElement::EMappingMode read;
    };
    const ModeCase modes[] = {
        {YRyxLayerElement::eByPolygonVertex, YRyxLayerElement::eByPolygonVertex, YRyxLayerElement::eIndexToDirect,
         YRyxLayerElement::eByPolygonVertex},
        {YRyxLayerElement::eByControlPoint, YRyxLayerElement::eByControlPoint, YRyxLayerElement::eDirect,
         YRyxLayerElement::eByControlPoint},
        {YRyxLayerElement::eAllSame, YRyxLayerElement::eAllSame, YRyxLayerElement::eDirect, YRyxLayerElement::eNone},
        {YRyxLayerElement::eByPolygon, YRyxLayerElement::eNone, YRyxLayerElement::eDirect, YRyxLayerElement::eNone},
    };
    for (const ModeCase& c : modes)
    {
        mesh->InitTextureUV(2);
        mesh->GetLayer(0)->GetUVs()->mIndexArray.Add(1);
        mesh->InitTextureUVIndices(c.mode);
        const YRyxLayerElementUV* uvs = mesh->GetLayer(0)->GetUVs();
        EXPECT_EQ(uvs->mMappingMode, c.mapping) << c.mode;
        EXPECT_EQ(uvs->mReferenceMode, c.reference) << c.mode;
        EXPECT_EQ(mesh->GetTextureUVMappingMode(), c.read) << c.mode;
        EXPECT_EQ(uvs->mDirectArray.GetCount() + uvs->mIndexArray.GetCount(), 0) << c.mode;
    }
}

TEST_F(MeshLayers, NormalsModeAndPolygonVertexNormals)
{
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    EXPECT_EQ(mesh->GetNormalsMappingMode(), YRyxLayerElement::eByControlPoint);
    mesh->SetNormalsMappingMode(YRyxLayerElement::eByPolygonVertex); // no normals: nothing made
    EXPECT_EQ(mesh->GetLayerCount(), 0);

    mesh->InitControlPoints(3);
    mesh->BeginPolygon();
    for (int i = 0; i < 3; ++i)
        mesh->AddPolygon(i);
    mesh->BeginPolygon();
    mesh->AddPolygon(0);
    mesh->AddPolygon(2);
    mesh->InitNormals(4); // by polygon vertex, one short of the five corners
    for (int i = 0; i < 4; ++i)
        mesh->GetNormals()[i] = YRyxVector4(i, 0, 0, 1);
    EXPECT_EQ(mesh->GetNormalsMappingMode(), YRyxLayerElement::eByPolygonVertex);

    struct Case
    {
        int polygon, vertex;
        double x; // -1: left as it was
    };
    const Case cases[] = {{0, 0, 0}, {0, 2, 2}, {1, 0, 3}, {1, 1, -1}, {0, 3, -1}, {2, 0, -1}, {-1, 0, -1}};
    for (const Case& c : cases)
    {
        YRyxVector4 normal(-1, -1, -1, -1);
        mesh->GetPolygonVertexNormal(c.polygon, c.vertex, normal);
        EXPECT_EQ(normal[0], c.x) << c.polygon << " " << c.vertex;
    }

    struct ModeCase
    {
        YRyxLayerElement::EMappingMode set, read;
    };
    const ModeCase modes[] = {{YRyxLayerElement::eByControlPoint, YRyxLayerElement::eByControlPoint},
                              {YRyxLayerElement::eAllSame, YRyxLayerElement::eByControlPoint},
                              {YRyxLayerElement::eByPolygonVertex, YRyxLayerElement::eByPolygonVertex},
                              {YRyxLayerElement::eByPolygon, YRyxLayerElement::eByPolygonVertex}};
    for (const ModeCase& c : modes)
    {
        mesh->SetNormalsMappingMode(c.set);
        EXPECT_EQ(mesh->GetNormalsMappingMode(), c.read) << c.set;
    }
    // Only the mode changes.
    EXPECT_EQ(mesh->GetNormalsElement()->mDirectArray.GetCount(), 4);
    // Modes the getter does not know read as by control point.
    mesh->GetNormalsElement()->mMappingMode = YRyxLayerElement::eByPolygon;
    EXPECT_EQ(mesh->GetNormalsMappingMode(), YRyxLayerElement::eByControlPoint);
}

TEST_F(MeshBuilding, AssignmentCopiesPolygonsAndResetKeepsLinksShapesAndPivot)
{
    YRyxMesh* source = manager.CreateYRyxMesh();
    source->InitControlPoints(5);
    source->InitTextureUVIndices(YRyxLayerElement::eByPolygonVertex);
    source->BeginPolygon(-1, -1, 3);
    for (int i = 0; i < 4; ++i)
        source->AddPolygon(i, i);
    source->BeginPolygon(-1, -1, 4);
    source->AddPolygon(4, 0);
    source->AddLink(manager.CreateYRyxLink());
    source->AddShape(manager.CreateYRyxShape(), "Smile");
    const YRyxXMatrix pivot(YRyxVector4(1, 2, 3), YRyxVector4(0, 0, 0), YRyxVector4(1, 1, 1));
    source->SetPivot(pivot);

    YRyxMesh* copy = manager.CreateYRyxMesh();
    copy->BeginPolygon();
    copy->AddPolygon(9);
    *copy = *source;
    EXPECT_EQ(Polygons(*copy), Polygons(*source));
    EXPECT_EQ(copy->GetControlPointsCount(), 5);
    EXPECT_EQ(copy->GetTextureUVIndex(1, 0), 0);
    // The copy grows on its own.
    copy->BeginPolygon();
    copy->AddPolygon(1);
    EXPECT_EQ(source->GetPolygonCount(), 2);
    EXPECT_EQ(copy->GetPolygonCount(), 3);

    copy->Reset();
    EXPECT_EQ(copy->GetPolygonCount(), 0);
    EXPECT_EQ(copy->GetPolygonVertices(), nullptr);
    EXPECT_EQ(copy->GetControlPointsCount(), 0);
    EXPECT_EQ(copy->GetLayerCount(), 0);
    EXPECT_EQ(copy->GetLinkCount(), 1);
    EXPECT_EQ(copy->GetShapeCount(), 1);
    YRyxXMatrix kept;
    copy->GetPivot(kept);
    EXPECT_EQ(kept.GetT(), pivot.GetT());
}

TEST_F(MeshLayers, ResetUnlistsTheLayersMediaFromTheRegistry)
{
    YRyxScene* scene = manager.CreateYRyxScene();
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    YRyxMaterial* red = manager.CreateYRyxMaterial("Red");
    mesh->AM(red, 0);
    YRyxEntity* entity = scene->GetEntity();
    mesh->SetEntity(entity);
    ASSERT_EQ(entity->GetMaterialCount(), 1);
    mesh->Reset();
    EXPECT_EQ(entity->GetMaterialCount(), 0);
    // Still listed with the registry: new materials join it.
    mesh->AM(red, 0);
    EXPECT_EQ(entity->GetMaterialCount(), 1);
}

// A mesh listing its media in a registry without a node: whichever goes first, the other is left
// with nothing pointing at it.
TEST_F(MeshLayers, UnattachedMeshAndItsRegistryOutliveEachOther)
{
    YRyxMaterial* red = manager.CreateYRyxMaterial("Red");
    YRyxScene* scene = manager.CreateYRyxScene();
    YRyxMesh* early = manager.CreateYRyxMesh();
    early->AM(red, 0);
    early->SetEntity(scene->GetEntity());
    YRyxMesh* late = manager.CreateYRyxMesh();
    late->AM(red, 0);
    late->SetEntity(scene->GetEntity());
    // The mesh going first takes its count out of the registry.
    manager.DestroyYRyxNodeAttribute(early);
    EXPECT_EQ(scene->GetEntity()->GetMaterialCount(), 1);
    // The registry going first is forgotten by the mesh.
    manager.DestroyYRyxScene(scene, true);
    EXPECT_EQ(late->GetEntity(), nullptr);
    late->AM(manager.CreateYRyxMaterial("Blue"), 0);
    manager.DestroyYRyxNodeAttribute(late);
}

// A mesh on a node of one registry that lists its media in another: clearing the node's registry
// leaves it to the other, which the mesh leaves when it goes.
TEST_F(MeshLayers, ClearingOneRegistryLeavesAMeshListedInAnother)
{
    YRyxEntity nodes(manager);
    YRyxEntity media(manager);
    YRyxNode* node = manager.CreateYRyxNode("Box");
    node->SetEntity(&nodes, false);
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    node->SetNodeAttribute(mesh);
    mesh->AM(manager.CreateYRyxMaterial("Red"), 0);
    mesh->SetEntity(&media);
    ASSERT_EQ(media.GetMaterialCount(), 1);
    nodes.Clear();
    EXPECT_EQ(mesh->GetEntity(), &media);
    manager.DestroyYRyxNode(node, true);
    EXPECT_EQ(media.GetMaterialCount(), 0);
}

// A manager whose meshes are its own, refusing one in two.
class MeshManager : public YRyxSdkManager
{
public:
    class Mesh : public YRyxMesh
    {
    public:
        using YRyxMesh::YRyxMesh;
    };
    YRyxMesh* AllocateYRyxMesh() override { return ++allocations % 2 ? new Mesh(*this) : nullptr; }
    int allocations = 0;
};

TEST(MeshKind, MadeThroughTheAllocatorAndDestroyedWithTheirNodes)
{
    MeshManager manager;
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    ASSERT_NE(dynamic_cast<MeshManager::Mesh*>(mesh), nullptr);
    EXPECT_EQ(manager.CreateYRyxMesh(), nullptr);
    EXPECT_EQ(mesh->GetAttributeType(), YRyxNodeAttribute::eMesh);
    EXPECT_STREQ(mesh->GetTypeName(), "Mesh");
    YStringList flags = mesh->GetTypeFlags();
    EXPECT_EQ(flags.GetCount(), 0);

    EXPECT_TRUE(manager.DestroyYRyxNodeAttribute(mesh));
    EXPECT_FALSE(manager.DestroyYRyxNodeAttribute(mesh));
    EXPECT_EQ(manager.GetLastErrorID(), YRyxSdkManager::eObjectNotFound);

    // A node destroyed with its subtree takes its mesh, whose links and shapes go through the manager.
    YRyxNode* node = manager.CreateYRyxNode("Box");
    mesh = manager.CreateYRyxMesh();
    mesh->AddLink(manager.CreateYRyxLink());
    mesh->AddShape(manager.CreateYRyxShape(), "Smile");
    node->SetNodeAttribute(mesh);
    EXPECT_EQ(manager.GetYRyxLinkCount(), 1);
    EXPECT_TRUE(manager.DestroyYRyxNode(node, true));
    EXPECT_EQ(manager.GetYRyxLinkCount(), 0);
    EXPECT_FALSE(manager.DestroyYRyxNodeAttribute(mesh));
}

} // namespace
