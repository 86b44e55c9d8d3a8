// The meshes of the layer sweep, drawn from the SDK's own lists: polygons of each shape (convex,
// concave, with repeated and collinear corners, degenerate) holding one layer element of each kind
// in each mapping and reference mode, every kind at once in three layers, and UVs in two layers of
// which the second alone has a texture; with the SDK's own
// roads a mesh takes (its copy and the converter's operations). The corners are judged by the
// outcome's mesh part (io/tests/yryxoutcomemesh.h).
#pragma once

#include "geometry/yryxgeometryconverter.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxtexture.h"
#include "io/yryxexporter.h"
#include "io/tests/yryxoutcomemesh.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace ryxmeshsweep
{
using namespace ryxsdk_600;
using namespace ryxoutcome;

enum MeshShape
{
    eShapeConvex,
    eShapeConcave,
    eShapeRepeated,
    eShapeDegenerate,
    eShapeCount
};
inline const char* const kShapeNames[eShapeCount] = {"convex", "concave", "repeated corners", "degenerate"};

inline const char* const kMappingNames[] = {"none", "by point", "by corner", "by polygon", "all same"};
inline const char* const kReferenceNames[] = {"direct", "index", "index to direct"};

// Where the meshes of every kind hold their normals and colours beyond the first layer.
enum MeshSpread
{
    eSpreadNone,
    eSpreadNormals, // the normals in the second layer, none in the first
    eSpreadColors,  // a colour set in each layer
    eSpreadMaterials, // materials in the second layer too
};
inline const char* const kSpreadNames[] = {"", ", normals in the second", ", a colour set in each",
                                           ", materials in the second too"};

// One mesh of the sweep: a shape with one element (kind, mapping, reference), or every kind at once
// in three layers (kind eOutcomeMeshKinds), those with the normals in the second layer, or with a
// colour set in each.
struct MeshCase
{
    int shape = eShapeConvex;
    int kind = eOutcomeNormals;
    int mapping = YRyxLayerElement::eByControlPoint;
    int reference = YRyxLayerElement::eDirect;
    int spread = eSpreadNone;
    bool texturedLater = false; // UVs in two layers, a texture in the second only

    std::string Name() const
    {
        if (texturedLater) return std::string(kShapeNames[shape]) + ", UVs in two layers, the second textured";
        if (kind == eOutcomeMeshKinds)
            return std::string(kShapeNames[shape]) + ", every kind in three layers" +
                   kSpreadNames[spread];
        return std::string(kShapeNames[shape]) + ", " + kOutcomeMeshKindWords[kind] + " " + kMappingNames[mapping] + " " +
               kReferenceNames[reference];
    }
};

// Every case: the shapes × kinds × mappings × references (index alone is a mode of materials, which
// it reads from the node's, and of polygon groups, whose numbers it holds), then every kind at once
// on each shape.
inline std::vector<MeshCase> MeshCases()
{
    std::vector<MeshCase> cases;
    for (int shape = 0; shape < eShapeCount; ++shape)
    {
        for (int kind = 0; kind < eOutcomeMeshKinds; ++kind)
            for (int mapping = YRyxLayerElement::eByControlPoint; mapping <= YRyxLayerElement::eAllSame; ++mapping)
                for (int reference : {YRyxLayerElement::eDirect, YRyxLayerElement::eIndex, YRyxLayerElement::eIndexToDirect})
                    if (reference != YRyxLayerElement::eIndex || kind == eOutcomeMaterials || kind == eOutcomeGroups)
                        cases.push_back({shape, kind, mapping, reference});
        cases.push_back({shape, eOutcomeMeshKinds, 0, 0});
        cases.push_back({shape, eOutcomeMeshKinds, 0, 0, eSpreadNormals});
        cases.push_back({shape, eOutcomeMeshKinds, 0, 0, eSpreadColors});
        cases.push_back({shape, eOutcomeMeshKinds, 0, 0, eSpreadMaterials});
        cases.push_back({shape, eOutcomeUVs, 0, 0, eSpreadNone, true});
    }
    return cases;
}

// The outline of a shape in its plane and its polygons; the points are lifted onto a tilted plane.
struct MeshOutline
{
    std::vector<std::array<double, 2>> points;
    std::vector<std::vector<int>> polygons;
};

inline MeshOutline OutlineOf(int shape)
{
    switch (shape)
    {
    case eShapeConcave: // an L of area 3 and a dart
        return {{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {3, 0}, {5, 1}, {3, 2}, {4, 1}},
                {{0, 1, 2, 3, 4, 5}, {6, 7, 8, 9}}};
    case eShapeRepeated: // a point used twice in a row, and a corner in the middle of an edge
        return {{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {3, 0}, {4, 0}, {5, 0}, {5, 2}, {3, 2}},
                {{0, 1, 1, 2, 3}, {4, 5, 6, 7, 8}}};
    case eShapeDegenerate: // a triangle of no area beside one of some
        return {{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {1, 2}}, {{0, 1, 2}, {3, 4, 5}}};
    default: // a quad and a pentagon
        return {{{0, 0}, {2, 0}, {2, 1}, {0, 1}, {3, 0}, {5, 0}, {5.5, 1}, {4, 2}, {3, 1}}, {{0, 1, 2, 3}, {4, 5, 6, 7, 8}}};
    }
}

// Distinct values per entry, so that an entry read in another's place shows.
inline YRyxVector4 NormalValue(int k)
{
    const double x = std::cos(0.9 * k), y = 0.6, z = std::sin(0.9 * k);
    const double length = std::sqrt(x * x + y * y + z * z);
    return YRyxVector4(x / length, y / length, z / length, 0.0);
}
inline YRyxVector2 UVValue(int k, int set)
{
    return YRyxVector2(0.15 * k - 0.3 + set, 1.2 - 0.11 * k);
}
inline YRyxColor ColorValue(int k)
{
    return YRyxColor(std::fmod(0.13 * k + 0.1, 1.0), std::fmod(0.29 * k + 0.2, 1.0), std::fmod(0.47 * k + 0.3, 1.0), 1.0);
}

// Fills the element: count entries by its mapping; direct, or through a shuffled index into a direct
// array of other values than the entries' own positions would give.
template <class T, class Value>
void FillElement(YRyxLayerElementTemplate<T>& element, int mapping, int reference, int count, Value value)
{
    element.mMappingMode = YRyxLayerElement::EMappingMode(mapping);
    element.mReferenceMode = reference;
    if (reference == YRyxLayerElement::eDirect)
    {
        for (int e = 0; e < count; ++e)
            element.mDirectArray.Add(value(e));
        return;
    }
    for (int k = 0; k <= count; ++k)
        element.mDirectArray.Add(value(100 + k));
    for (int e = 0; e < count; ++e)
        element.mIndexArray.Add((e * 5 + 2) % (count + 1));
}

// Materials: four of the node's, entries by index (index and index to direct) or as objects (direct).
inline void FillMaterials(YRyxSdkManager& manager, YRyxMesh& mesh, int layer, int mapping, int reference, int count,
                          const std::string& prefix)
{
    YRyxMaterial* pool[4];
    for (int m = 0; m < 4; ++m)
    {
        pool[m] = manager.CreateYRyxMaterial((prefix + "m" + std::to_string(m)).c_str());
        pool[m]->SetDiffuse(YRyxColor(0.2 * m, 0.5, 0.1, 1.0));
        mesh.AM(pool[m], unsigned(layer));
    }
    YRyxLayerElementMaterial& element = *mesh.GetLayer(layer)->GetMaterials();
    element.mMappingMode = YRyxLayerElement::EMappingMode(mapping);
    element.mReferenceMode = reference;
    element.mIndexArray.Clear();
    if (reference == YRyxLayerElement::eDirect)
    {
        element.mDirectArray.Clear();
        for (int e = 0; e < count; ++e)
            element.mDirectArray.Add(pool[(e * 3 + 1) % 4]);
        return;
    }
    for (int e = 0; e < count; ++e)
        element.mIndexArray.Add((e * 3 + 1) % 4);
}

inline YRyxLayer& LayerOf(YRyxMesh& mesh, int layer)
{
    while (mesh.GetLayerCount() <= layer)
        mesh.CreateLayer();
    return *mesh.GetLayer(layer);
}

// Puts one element of the kind on the layer.
inline void AddElement(YRyxSdkManager& manager, YRyxMesh& mesh, int layer, int kind, int mapping, int reference,
                       const std::string& prefix)
{
    int corners = 0;
    for (int p = 0; p < mesh.GetPolygonCount(); ++p)
        corners += mesh.GetPolygonSize(p);
    const int count = mapping == YRyxLayerElement::eByControlPoint    ? mesh.GetControlPointsCount()
                      : mapping == YRyxLayerElement::eByPolygonVertex ? corners
                      : mapping == YRyxLayerElement::eByPolygon       ? mesh.GetPolygonCount()
                                                                      : 1;
    YRyxLayer& target = LayerOf(mesh, layer);
    switch (kind)
    {
    case eOutcomeNormals:
        target.SetNormals(new YRyxLayerElementNormal);
        FillElement(*target.GetNormals(), mapping, reference, count, NormalValue);
        break;
    case eOutcomeUVs:
        target.SetUVs(new YRyxLayerElementUV);
        FillElement(*target.GetUVs(), mapping, reference, count, [layer](int k) { return UVValue(k, layer); });
        break;
    case eOutcomeColors:
        target.SetVertexColors(new YRyxLayerElementVertexColor);
        FillElement(*target.GetVertexColors(), mapping, reference, count, ColorValue);
        break;
    case eOutcomeMaterials: FillMaterials(manager, mesh, layer, mapping, reference, count, prefix); break;
    default:
        target.SetPolygonGroups(new YRyxLayerElementPolygonGroup);
        if (reference == YRyxLayerElement::eIndex)
        {
            target.GetPolygonGroups()->mMappingMode = YRyxLayerElement::EMappingMode(mapping);
            target.GetPolygonGroups()->mReferenceMode = reference;
            for (int e = 0; e < count; ++e)
                target.GetPolygonGroups()->mIndexArray.Add(20 + 7 * e);
        }
        else
            FillElement(*target.GetPolygonGroups(), mapping, reference, count, [](int k) { return 10 + 3 * k; });
        break;
    }
}

// A mesh of the shape's polygons, its points lifted onto a tilted plane.
inline YRyxMesh* OutlineMesh(YRyxSdkManager& manager, int shape)
{
    const MeshOutline outline = OutlineOf(shape);
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    mesh->InitControlPoints(int(outline.points.size()));
    for (size_t i = 0; i < outline.points.size(); ++i)
    {
        const double x = outline.points[i][0], y = outline.points[i][1];
        mesh->GetControlPoints()[i] = YRyxVector4(x, 0.3 * x - 0.2 * y, y, 1.0);
    }
    for (const std::vector<int>& polygon : outline.polygons)
    {
        mesh->BeginPolygon();
        for (int point : polygon)
            mesh->AddPolygon(point);
        mesh->EndPolygon();
    }
    return mesh;
}

// The case's mesh on a node of that name under the root, placed off the origin and turned.
inline YRyxNode* BuildMeshCase(YRyxSdkManager& manager, YRyxScene& scene, const MeshCase& c, const std::string& name)
{
    YRyxMesh* mesh = OutlineMesh(manager, c.shape);
    YRyxNode* node = manager.CreateYRyxNode(name.c_str());
    node->SetNodeAttribute(mesh);
    node->SetDefaultT(YRyxVector4(1.0, 2.0, -3.0, 1.0));
    node->SetDefaultR(YRyxVector4(0.0, 30.0, 0.0, 1.0));
    scene.GetRootNode()->AddChild(node);
    using E = YRyxLayerElement;
    if (c.texturedLater)
    {
        AddElement(manager, *mesh, 0, eOutcomeUVs, E::eByPolygonVertex, E::eDirect, name);
        AddElement(manager, *mesh, 1, eOutcomeUVs, E::eByPolygonVertex, E::eIndexToDirect, name);
        YRyxTexture* texture = manager.CreateYRyxTexture((name + "t").c_str());
        texture->SetFileName("wood.png");
        mesh->AT(texture, 1);
        YRyxLayerElementTexture& textures = *mesh->GetLayer(1)->GetTextures();
        textures.mMappingMode = E::eAllSame;
        textures.mReferenceMode = E::eIndexToDirect;
        textures.mIndexArray.Clear();
        textures.mIndexArray.Add(0);
        return node;
    }
    if (c.kind < eOutcomeMeshKinds)
    {
        AddElement(manager, *mesh, 0, c.kind, c.mapping, c.reference, name);
        return node;
    }
    AddElement(manager, *mesh, c.spread == eSpreadNormals ? 1 : 0, eOutcomeNormals, E::eByPolygonVertex, E::eDirect, name);
    AddElement(manager, *mesh, 0, eOutcomeUVs, E::eByPolygonVertex, E::eIndexToDirect, name);
    AddElement(manager, *mesh, 0, eOutcomeColors, E::eByControlPoint, E::eDirect, name);
    AddElement(manager, *mesh, 0, eOutcomeMaterials, E::eByPolygon, E::eIndexToDirect, name);
    AddElement(manager, *mesh, 0, eOutcomeGroups, E::eByPolygon, E::eDirect, name);
    AddElement(manager, *mesh, 1, eOutcomeUVs, E::eByControlPoint, E::eIndexToDirect, name);
    AddElement(manager, *mesh, 2, eOutcomeUVs, E::eByPolygon, E::eDirect, name);
    if (c.spread == eSpreadColors)
    {
        AddElement(manager, *mesh, 1, eOutcomeColors, E::eByPolygonVertex, E::eIndexToDirect, name);
        AddElement(manager, *mesh, 2, eOutcomeColors, E::eByPolygon, E::eDirect, name);
    }
    if (c.spread == eSpreadMaterials) AddElement(manager, *mesh, 1, eOutcomeMaterials, E::eAllSame, E::eIndexToDirect, name + "b");
    return node;
}

// The SDK's own roads: the mesh's copy and the converter's operations, done on the node's mesh.
enum SdkRoad
{
    eRoadCopy,
    eRoadTriangulate,
    eRoadEmulateNormals,
    eRoadSplit,
    eRoadSplitMerge,
    eSdkRoadCount
};
inline const char* const kSdkRoadNames[eSdkRoadCount] = {"SDK copy", "triangulation", "normals emulation",
                                                         "hard-edge split", "split and merge"};

// Does the road on the node's mesh: "" when done, "-" when the operation does not apply to this
// mesh (it says so by its result and leaves the mesh as it was).
inline std::string DoSdkRoad(YRyxSdkManager& manager, YRyxNode& node, int road)
{
    YRyxMesh* mesh = node.GetMesh();
    if (!mesh) return "no mesh";
    YRyxGeometryConverter* converter = manager.CreateYRyxGeometryConverter();
    std::string result;
    switch (road)
    {
    case eRoadCopy:
    {
        YRyxMesh* copy = manager.CreateYRyxMesh();
        *copy = *mesh;
        node.SetNodeAttribute(copy);
        break;
    }
    case eRoadTriangulate: result = converter->TriangulateInPlace(&node) ? "" : "refused"; break;
    case eRoadEmulateNormals: result = converter->EmulateNormalsByPolygonVertex(mesh) ? "" : "-"; break;
    default:
    {
        YRyxMesh::SplitList list;
        mesh->BuildSplitList(list, YRyxMesh::ePolygonVertexNormals);
        const bool split = mesh->SplitPointsForHardEdge(list);
        for (int i = 0; i < list.GetCount(); ++i)
            delete list[i];
        if (!split)
            result = "-";
        else if (road == eRoadSplitMerge)
        {
            YArrayTemplate<int> merge;
            if (mesh->BuildMergeList(merge, YRyxMesh::ePolygonVertexNormals, false) && !mesh->MergePointsForPolygonVerteNormals(merge))
                result = "merge refused";
        }
        break;
    }
    }
    manager.DestroyYRyxGeometryConverter(converter);
    return result;
}

// A file road: the exporter row, and the "Force Triangulation" option (2) set to a value, or left.
struct FileRoad
{
    const char* name;
    int row;
    int triangulate; // -1: the row's default
};

inline const FileRoad kFileRoads[] = {
    {"RYX 6 binary", YRyxExporter::eRyxBinary, -1}, {"RYX 6 ASCII", YRyxExporter::eRyxAscii, -1},
    {"RYX 6 cipher", YRyxExporter::eRyxEncrypted, -1}, {"RYX 5 binary", YRyxExporter::eRyx5Binary, -1},
    {"RYX 5 ASCII", YRyxExporter::eRyx5Ascii, -1},    {"DXF", YRyxExporter::eAutocadDxf, 1},
    {"DXF faces", YRyxExporter::eAutocadDxf, 0},      {"3DS", YRyxExporter::e3DStudio3ds, -1},
    {"OBJ", YRyxExporter::eOstalObj, 0},              {"OBJ triangles", YRyxExporter::eOstalObj, 1},
};

} // namespace ryxmeshsweep
