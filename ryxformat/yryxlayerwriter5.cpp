// The version 5 mesh fields (layer 0 as fields of the mesh, the ten surface parameters), the
// version 5 geometry part that meshes, NURBS surfaces and patches share, and its "GeometryLayer"
// blocks for further texture layers. A write never changes the scene: elements that do not fit
// their fields are judged on local copies of their modes.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "geometry/yryxgeometry.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxlink.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxshape.h"
#include "geometry/yryxtexture.h"
#include "io/ystreamoptionsryx.h"
#include "ryxfile/iryxobject.h"
#include "ryxformat/yryxformatfields.h"
#include "ryxformat/yryxmeshfields.h"
#include "ryxformat/yryxwriterryx.h"

namespace ryxsdk_600
{

namespace
{
using Element = YRyxLayerElement;

// Entry i of the array, 0 past its end.
int EntryOrZero(const YArrayTemplate<int>& array, int i)
{
    return array.ValidateIndex(i) ? array[i] : 0;
}

// The non-empty polygons, in order.
std::vector<int> KeptPolygons(const YRyxMesh& mesh)
{
    std::vector<int> kept;
    kept.reserve(std::size_t(mesh.GetPolygonCount()));
    for (int p = 0; p < mesh.GetPolygonCount(); ++p)
        if (mesh.GetPolygonSize(p) > 0) kept.push_back(p);
    return kept;
}

// Calls visit (point, corner, polygon) for every polygon corner in polygon-vertex order.
template <class Visit> void ForEachCorner(const YRyxMesh& mesh, Visit visit)
{
    int corner = 0;
    for (int p = 0; p < mesh.GetPolygonCount(); ++p)
        for (int v = 0; v < mesh.GetPolygonSize(p); ++v, ++corner)
            visit(mesh.GetPolygonVertex(p, v), corner, p);
}

// The direct entry the element gives each corner (-1: none): the file's form for a mode it has no
// place for, an index by polygon vertex, reads back the same value at every corner.
template <class T> std::vector<int> CornerEntries(const YRyxMesh& mesh, const YRyxLayerElementTemplate<T>& element)
{
    std::vector<int> entries;
    entries.reserve(std::size_t(YRyxPolygonVertexCount(mesh)));
    ForEachCorner(mesh, [&](int point, int corner, int polygon)
                  { entries.push_back(YDirectIndexAt(element, point, corner, polygon)); });
    return entries;
}

// Per point, the value its corners share; false when two corners of a point differ. Points no
// corner uses keep the empty value.
template <class T>
bool SharedByPoint(const YRyxMesh& mesh, const std::vector<T>& byCorner, std::vector<T>& byPoint)
{
    byPoint.assign(std::size_t(std::max(mesh.GetControlPointsCount(), 0)), T());
    std::vector<bool> seen(byPoint.size(), false);
    bool shared = true;
    ForEachCorner(mesh,
                  [&](int point, int corner, int)
                  {
                      if (point < 0 || std::size_t(point) >= byPoint.size()) return;
                      const T& value = byCorner[std::size_t(corner)];
                      if (!seen[std::size_t(point)])
                          byPoint[std::size_t(point)] = value;
                      else
                          shared = shared && byPoint[std::size_t(point)] == value;
                      seen[std::size_t(point)] = true;
                  });
    return shared;
}

// Per polygon, its first corner's value; false when two corners of a polygon differ.
template <class T>
bool SharedByPolygon(const YRyxMesh& mesh, const std::vector<T>& byCorner, std::vector<T>& byPolygon)
{
    byPolygon.assign(std::size_t(std::max(mesh.GetPolygonCount(), 0)), T());
    bool shared = true;
    int last = -1;
    ForEachCorner(mesh,
                  [&](int, int corner, int polygon)
                  {
                      const T& value = byCorner[std::size_t(corner)];
                      if (polygon != last)
                          byPolygon[std::size_t(polygon)] = value;
                      else
                          shared = shared && byPolygon[std::size_t(polygon)] == value;
                      last = polygon;
                  });
    return shared;
}

// A later layer of a mesh that gets a "GeometryLayer" block: one holding textures or UVs.
bool HasLayerBlock(const YRyxGeometry& geometry, int l)
{
    const YRyxLayer* layer = geometry.GetLayer(l);
    return layer != nullptr && (layer->GetTextures() != nullptr ||
                                (geometry.GetAttributeType() == YRyxNodeAttribute::eMesh && layer->GetUVs() != nullptr));
}

bool IsMapped(const YRyxLayerElement& element)
{
    return element.mMappingMode >= Element::eByControlPoint && element.mMappingMode <= Element::eAllSame;
}

// The position of the corner's entry by the element's mapping.
int MappedPosition(const YRyxLayerElement& element, int point, int corner, int polygon)
{
    switch (element.mMappingMode)
    {
    case Element::eByControlPoint: return point;
    case Element::eByPolygonVertex: return corner;
    case Element::eByPolygon: return polygon;
    default: return 0;
    }
}

// The material the layer-0 element gives the entry at the position of its mapping, as the layer
// reads it (an index names the node's materials).
YRyxMaterial* MaterialAt(const YRyxMesh& mesh, const YRyxLayerElementMaterial& element, int position)
{
    int at = position;
    if (element.mReferenceMode != Element::eDirect) at = element.mIndexArray.ValidateIndex(at) ? element.mIndexArray[at] : -1;
    return at >= 0 ? mesh.GM(at, 0) : nullptr;
}

// How a mesh's layer-0 materials are written: the "Material" blocks, "MaterialAssignation" and
// one block number per entry (-1: none). A mesh without a mapped element keeps the old form: the
// layer's materials, each, and the one value of "Materials".
struct MaterialPlan
{
    std::vector<YRyxMaterial*> blocks;
    const char* assignation = "AllSame";
    std::vector<int> entries;
    bool lost = false;
};

MaterialPlan PlanMaterials(const YRyxMesh& mesh)
{
    MaterialPlan plan;
    const YRyxLayer* layer = mesh.GetLayer(0);
    const YRyxLayerElementMaterial* element = layer != nullptr ? layer->GetMaterials() : nullptr;
    const int materials = mesh.GMC(0);
    if (element == nullptr || !IsMapped(*element))
    {
        for (int i = 0; i < materials; ++i)
            plan.blocks.push_back(mesh.GM(i, 0));
        const bool indexed = element != nullptr && element->mReferenceMode != Element::eDirect &&
                             mesh.GetMaterialIndices() != nullptr;
        plan.entries.push_back(materials == 0 ? 0 : indexed ? EntryOrZero(element->mIndexArray, 0) : materials - 1);
        return plan;
    }
    // The entries' materials by the element's own mapping; by polygon vertex, by polygon or by
    // point where the corners agree.
    std::vector<YRyxMaterial*> values;
    switch (element->mMappingMode)
    {
    case Element::eByControlPoint:
        plan.assignation = "ByVertice";
        for (int i = 0; i < mesh.GetControlPointsCount(); ++i)
            values.push_back(MaterialAt(mesh, *element, i));
        break;
    case Element::eByPolygon:
        plan.assignation = "ByPolygon";
        for (int p : KeptPolygons(mesh))
            values.push_back(MaterialAt(mesh, *element, p));
        break;
    case Element::eAllSame: values.push_back(MaterialAt(mesh, *element, 0)); break;
    default:
    {
        std::vector<YRyxMaterial*> byCorner(std::size_t(YRyxPolygonVertexCount(mesh)));
        for (std::size_t c = 0; c < byCorner.size(); ++c)
            byCorner[c] = MaterialAt(mesh, *element, int(c));
        std::vector<YRyxMaterial*> byPolygon;
        const bool polygonShared = SharedByPolygon(mesh, byCorner, byPolygon);
        if (!polygonShared && SharedByPoint(mesh, byCorner, values))
        {
            plan.assignation = "ByVertice";
            break;
        }
        plan.lost = !polygonShared;
        plan.assignation = "ByPolygon";
        values.clear();
        for (int p : KeptPolygons(mesh))
            values.push_back(byPolygon[std::size_t(p)]);
        break;
    }
    }
    // Each material once: the layer's, then those named otherwise (by index among the node's).
    std::unordered_map<const YRyxMaterial*, int> block;
    const auto number = [&](YRyxMaterial* material)
    {
        if (material == nullptr) return -1;
        const auto [at, added] = block.emplace(material, int(plan.blocks.size()));
        if (added) plan.blocks.push_back(material);
        return at->second;
    };
    for (int i = 0; i < materials; ++i)
        number(mesh.GM(i, 0));
    plan.entries.reserve(values.size());
    for (YRyxMaterial* material : values)
        plan.entries.push_back(number(material));
    plan.lost = plan.lost || plan.blocks.empty();
    return plan;
}
} // namespace

bool YRyxWriterRyx::WriteYRyxMesh(YRyxMesh& mesh)
{
    YRyxNodeAttribute::Hold hold(&mesh);
    if (mesh.GetControlPointsCount() > 0)
    {
        WriteYRyxGeometry(mesh);
        YRyxWriteField(*m_file, "GeometryVersion", 123);
        WriteYRyxMeshVertices(mesh);
        WriteYRyxMeshNormals(mesh);
        WriteYRyxMeshMaterial(mesh);
        WriteYRyxMeshTexture(mesh);
        WriteYRyxMeshPolyVertexIndex(mesh);
        WriteYRyxMeshPolyGroupIndex(mesh);
        WriteYRyxMeshGeometryUVInfo(mesh);
        WriteYRyxMeshVertexColors(mesh);
    }
    WriteYRyxMeshParameters(mesh);
    return true;
}

void YRyxWriterRyx::WriteYRyxMeshVertices(YRyxMesh& mesh)
{
    YRyxWriteMeshVertices(*m_file, mesh);
}

void YRyxWriterRyx::WriteYRyxMeshNormals(YRyxMesh& mesh)
{
    YRyxLayer* layer = mesh.GetLayer(0);
    YRyxLayerElementNormal* normals = layer != nullptr ? layer->GetNormals() : nullptr;
    if (normals == nullptr) return;
    // The file holds one direct normal per point or per corner, and takes as many as there are
    // points for by point: an index is followed, by polygon is written per corner, all same per
    // point; per corner on a mesh with as many corners as points goes by point.
    std::vector<YRyxVector4> values;
    const int mapping = normals->mMappingMode;
    if (!IsMapped(*normals))
        for (int i = 0; i < normals->mDirectArray.GetCount(); ++i)
            values.push_back(normals->mDirectArray[i]);
    const auto value = [&](int at) { return at >= 0 ? normals->mDirectArray[at] : YRyxVector4(0.0, 0.0, 0.0, 0.0); };
    if (mapping == Element::eByControlPoint || mapping == Element::eAllSame)
        for (int i = 0; i < mesh.GetControlPointsCount(); ++i)
            values.push_back(value(YDirectIndexAt(*normals, i, -1, -1)));
    if (mapping == Element::eByPolygonVertex || mapping == Element::eByPolygon)
    {
        for (int at : CornerEntries(mesh, *normals))
            values.push_back(value(at));
        std::vector<YRyxVector4> byPoint;
        if (!values.empty() && int(values.size()) == mesh.GetControlPointsCount())
        {
            if (!SharedByPoint(mesh, values, byPoint)) NoteMeshNotKept(eNotKeptCornerNormals);
            values.swap(byPoint);
        }
    }
    // Only the pivot's rotation turns the normals; without one they are written as stored.
    double r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    mesh.GetPivotRotation(r);
    m_file->FieldWriteBegin("Normals");
    for (const YRyxVector4& n : values)
        for (int c = 0; c < 3; ++c)
            m_file->FieldWriteD(n.mData[0] * r[0][c] + n.mData[1] * r[1][c] + n.mData[2] * r[2][c]);
    m_file->FieldWriteEnd();
}

void YRyxWriterRyx::WriteYRyxMeshMaterial(YRyxMesh& mesh)
{
    const MaterialPlan plan = PlanMaterials(mesh);
    if (plan.lost) NoteMeshNotKept(eNotKeptMaterials);
    YRyxWriteField(*m_file, "MaterialAssignation", plan.assignation);
    m_file->FieldWriteBegin("Materials");
    for (int entry : plan.entries)
        m_file->FieldWriteI(entry);
    m_file->FieldWriteEnd();
}

void YRyxWriterRyx::WriteYRyxMeshTexture(YRyxMesh& mesh)
{
    // the first layer's: the reader gives these fields to it
    YRyxLayer* layer = mesh.GetLayer(0);
    YRyxLayerElementTexture* element = layer != nullptr ? layer->GetTextures() : nullptr;
    if (element == nullptr) return;
    // Without a mode, the layer's textures reach it only when no "GeometryLayer" follows (every
    // texture of the Model then lands here): with one, they are named for the whole mesh.
    bool blocks = false;
    for (int l = 1; l < mesh.GetLayerCount(); ++l)
        blocks = blocks || HasLayerBlock(mesh, l);
    const bool unmapped =
        element->mMappingMode == Element::eNone && element->mIndexArray.GetCount() == 0 && mesh.GTC(0) > 0 && blocks;
    if (element->mMappingMode == Element::eAllSame || unmapped)
    {
        YRyxWriteField(*m_file, "TextureMode", "ByModel");
        return;
    }
    if (element->mMappingMode != Element::eByPolygon) return;
    YRyxWriteField(*m_file, "TextureMode", "ByPolygon");
    m_file->FieldWriteBegin("TextureId");
    for (int polygon : KeptPolygons(mesh))
        m_file->FieldWriteI(EntryOrZero(element->mIndexArray, polygon));
    m_file->FieldWriteEnd();
}

void YRyxWriterRyx::WriteYRyxMeshPolyVertexIndex(YRyxMesh& mesh)
{
    YRyxWriteMeshPolygonVertexIndex(*m_file, mesh);
}

void YRyxWriterRyx::WriteYRyxMeshPolyGroupIndex(YRyxMesh& mesh)
{
    const std::vector<int> kept = KeptPolygons(mesh);
    if (kept.empty()) return;
    // The polygons' own group numbers, or the layer-0 element's where it has one: the file's one
    // number per polygon reads back as both.
    std::vector<int> groups(std::size_t(mesh.GetPolygonCount()), 0);
    for (int polygon : kept)
        groups[std::size_t(polygon)] = mesh.GetPolygonGroup(polygon);
    YRyxLayer* layer = mesh.GetLayer(0);
    const YRyxLayerElementPolygonGroup* element = layer != nullptr ? layer->GetPolygonGroups() : nullptr;
    if (element != nullptr && IsMapped(*element))
    {
        const bool numbers = element->mReferenceMode == Element::eIndex;
        const YArrayTemplate<int>& values = numbers ? element->mIndexArray : element->mDirectArray;
        std::vector<int> byCorner;
        byCorner.reserve(std::size_t(YRyxPolygonVertexCount(mesh)));
        ForEachCorner(mesh,
                      [&](int point, int corner, int polygon)
                      {
                          const int at = numbers ? MappedPosition(*element, point, corner, polygon)
                                                 : YDirectIndexAt(*element, point, corner, polygon);
                          byCorner.push_back(values.ValidateIndex(at) ? values[at] : -1);
                      });
        std::vector<int> byPolygon;
        bool lost = !SharedByPolygon(mesh, byCorner, byPolygon);
        for (int polygon : kept)
        {
            const int own = groups[std::size_t(polygon)];
            lost = lost || (own != -1 && own != byPolygon[std::size_t(polygon)]);
        }
        if (lost) NoteMeshNotKept(eNotKeptGroups);
        groups.swap(byPolygon);
    }
    else
    {
        // Without an element, groups all 0 or all -1 (none given) read back as they were.
        const int first = groups[std::size_t(kept.front())];
        bool same = first == 0 || first == -1;
        for (int polygon : kept)
            same = same && groups[std::size_t(polygon)] == first;
        if (same) return;
    }
    m_file->FieldWriteBegin("PolygonGroup");
    for (int polygon : kept)
        m_file->FieldWriteI(groups[std::size_t(polygon)]);
    m_file->FieldWriteEnd();
}

void YRyxWriterRyx::WriteYRyxMeshGeometryUVInfo(YRyxMesh& mesh)
{
    YRyxLayer* layer0 = mesh.GetLayer(0);
    YRyxLayerElementUV* uvs = layer0 != nullptr ? layer0->GetUVs() : nullptr;
    YRyxWriteBlockField(*m_file, "GeometryUVInfo",
                        [&]
                        {
                            YRyxWriteField(*m_file, "Version", 240);
                            if (uvs == nullptr || !IsMapped(*uvs))
                            {
                                YRyxWriteField(*m_file, "MappingInformationType", "NoMappingInformation");
                                return;
                            }
                            // By point the file holds one direct UV per point, by polygon vertex an
                            // index per corner: other modes go as that index.
                            const int corners = YRyxPolygonVertexCount(mesh);
                            const bool direct = uvs->mReferenceMode == Element::eDirect;
                            const int mapping = uvs->mMappingMode;
                            const bool byPoint = mapping == Element::eByControlPoint && direct &&
                                                 uvs->mDirectArray.GetCount() == mesh.GetControlPointsCount();
                            const bool asStored = mapping == Element::eByPolygonVertex &&
                                                  (direct ? uvs->mDirectArray.GetCount() == corners
                                                          : uvs->mReferenceMode == Element::eIndexToDirect &&
                                                                uvs->mIndexArray.GetCount() == corners);
                            YRyxWriteField(*m_file, "MappingInformationType", byPoint ? "ByVertice" : "ByPolygon");
                            m_file->FieldWriteBegin("TextureUV");
                            for (int i = 0; i < uvs->mDirectArray.GetCount(); ++i)
                            {
                                m_file->FieldWriteD(uvs->mDirectArray[i].mData[0]);
                                m_file->FieldWriteD(uvs->mDirectArray[i].mData[1]);
                            }
                            m_file->FieldWriteEnd();
                            if (byPoint || (asStored && uvs->mIndexArray.GetCount() == 0)) return;
                            m_file->FieldWriteBegin("TextureUVVerticeIndex");
                            if (asStored)
                                for (int i = 0; i < uvs->mIndexArray.GetCount(); ++i)
                                    m_file->FieldWriteI(uvs->mIndexArray[i]);
                            else
                                for (int entry : CornerEntries(mesh, *uvs))
                                    m_file->FieldWriteI(entry);
                            m_file->FieldWriteEnd();
                        });
}

void YRyxWriterRyx::WriteYRyxMeshVertexColors(YRyxMesh& mesh)
{
    YRyxLayer* layer = mesh.GetLayer(0, Element::eVertexColor);
    YRyxLayerElementVertexColor* colors = layer != nullptr ? layer->GetVertexColors() : nullptr;
    if (colors == nullptr || !IsMapped(*colors)) return;
    int needed = -1;
    if (colors->mMappingMode == Element::eByControlPoint)
        needed = mesh.GetControlPointsCount();
    else if (colors->mMappingMode == Element::eByPolygonVertex)
        needed = YRyxPolygonVertexCount(mesh);
    const bool direct = colors->mReferenceMode == Element::eDirect;
    const bool toDirect = colors->mReferenceMode == Element::eIndexToDirect;
    // The file holds colours by point or by polygon vertex, direct or through an index: other
    // modes go as an index per corner.
    const bool asStored = needed >= 0 && (direct ? colors->mDirectArray.GetCount() == needed
                                                 : toDirect && colors->mIndexArray.GetCount() == needed);
    YRyxWriteBlockField(*m_file, "VertexColorInfo",
                        [&]
                        {
                            YRyxWriteField(*m_file, "Version", 100);
                            YRyxWriteField(*m_file, "MappingInformationType",
                                           asStored && colors->mMappingMode == Element::eByControlPoint
                                               ? "ByVertice"
                                               : "ByPolygonVertex");
                            m_file->FieldWriteBegin("Colors");
                            for (int i = 0; i < colors->mDirectArray.GetCount(); ++i)
                            {
                                const YRyxColor& color = colors->mDirectArray[i];
                                m_file->FieldWriteD(color.mRed);
                                m_file->FieldWriteD(color.mGreen);
                                m_file->FieldWriteD(color.mBlue);
                                m_file->FieldWriteD(color.mAlpha);
                            }
                            m_file->FieldWriteEnd();
                            if (asStored && !toDirect) return;
                            m_file->FieldWriteBegin("ColorIndex");
                            if (asStored)
                                for (int i = 0; i < colors->mIndexArray.GetCount(); ++i)
                                    m_file->FieldWriteI(colors->mIndexArray[i]);
                            else
                                for (int entry : CornerEntries(mesh, *colors))
                                    m_file->FieldWriteI(entry);
                            m_file->FieldWriteEnd();
                        });
}

void YRyxWriterRyx::WriteYRyxMeshParameters(YRyxMesh& mesh)
{
    const YRyxMesh::YParameters& p = mesh.mParameters;
    if (p.mUCount == 0 || p.mVCount == 0) return;
    const std::pair<const char*, int> fields[] = {
        {"UExtendedCount", p.mUExtendedCount}, {"UClosed", p.mUClosed}, {"UTopCap", p.mUTopCap},
        {"UStep", p.mUStep},                   {"UCount", p.mUCount},   {"VExtendedCount", p.mVExtendedCount},
        {"VClosed", p.mVClosed},               {"VTopCap", p.mVTopCap}, {"VStep", p.mVStep},
        {"VCount", p.mVCount}};
    for (const auto& [name, value] : fields)
        YRyxWriteField(*m_file, name, value);
}

// ---- the geometry part ----

bool YRyxWriterRyx::WriteYRyxGeometry(YRyxGeometry& geometry)
{
    YRyxNodeAttribute::Hold hold(&geometry);
    // Content the options leave out is left out whole, as a read with those options leaves it.
    const auto kept = [this](YStreamOptionsRyx::EOption option) { return m_options->GetOption(uint32_t(option)); };
    // A mesh's are those its "Materials" field numbers.
    if (geometry.GetAttributeType() == YRyxNodeAttribute::eMesh && kept(YStreamOptionsRyx::eMaterials))
    {
        for (YRyxMaterial* material : PlanMaterials(static_cast<YRyxMesh&>(geometry)).blocks)
            if (material != nullptr) WriteYRyxMaterial(*material);
    }
    else
        for (int i = 0; kept(YStreamOptionsRyx::eMaterials) && i < geometry.GMC(0); ++i)
            if (YRyxMaterial* material = geometry.GM(i, 0)) WriteYRyxMaterial(*material);
    for (int layer = 0; kept(YStreamOptionsRyx::eTextures) && layer < geometry.GetLayerCount(); ++layer)
        for (int i = 0; i < geometry.GTC(unsigned(layer)); ++i)
            if (YRyxTexture* texture = geometry.GT(i, unsigned(layer))) WriteYRyxTexture(*texture);
    for (int i = 0; kept(YStreamOptionsRyx::eLinksAndDeformers) && i < geometry.GetLinkCount(); ++i)
        if (YRyxLink* link = geometry.GetLink(i)) WriteYRyxLink(*link);
    for (int i = 0; kept(YStreamOptionsRyx::eShapes) && i < geometry.GetShapeCount(); ++i)
        if (YRyxShape* shape = geometry.GetShape(i)) WriteYRyxShape(*shape, geometry.GetShapeName(i), geometry);
    WriteYRyxGeometryLayer(geometry);
    return true;
}

void YRyxWriterRyx::WriteYRyxGeometryLayer(YRyxGeometry& geometry)
{
    // A mesh's own fields are its first layer (textures included, when it has some): the blocks
    // are its later layers that hold textures or UVs. A surface's layers with textures are all blocks.
    const bool mesh = geometry.GetAttributeType() == YRyxNodeAttribute::eMesh;
    int block = 0;
    for (int l = mesh ? 1 : 0; l < geometry.GetLayerCount(); ++l)
        if (HasLayerBlock(geometry, l)) WriteYRyxGeometryLayerBlock(geometry, l, block++);
}

bool YRyxWriterRyx::WriteYRyxGeometryTextureLayer(YRyxGeometry& geometry, int ordinal, int blockIndex)
{
    const int layerIndex = geometry.GetLayerIndex(ordinal, Element::eTexture);
    return layerIndex >= 0 && WriteYRyxGeometryLayerBlock(geometry, layerIndex, blockIndex);
}

bool YRyxWriterRyx::WriteYRyxGeometryLayerBlock(YRyxGeometry& geometry, int layerIndex, int blockIndex)
{
    YRyxLayer* layer = geometry.GetLayer(layerIndex);
    if (layer == nullptr) return false;
    const YRyxLayerElementTexture none;
    const YRyxLayerElementTexture* textures = layer->GetTextures() != nullptr ? layer->GetTextures() : &none;
    auto* mesh = geometry.GetAttributeType() == YRyxNodeAttribute::eMesh ? static_cast<YRyxMesh*>(&geometry) : nullptr;
    const int mapping = textures->mMappingMode;
    const int indexCount = textures->mIndexArray.GetCount();
    const bool qualifies = textures->mReferenceMode == Element::eIndexToDirect &&
                           (mapping == Element::eNone || (mapping == Element::eAllSame && indexCount <= 1) ||
                            (mapping == Element::eByPolygon && mesh != nullptr && indexCount == mesh->GetPolygonCount()));
    // The reader numbers the "Texture" blocks of the Model across all layers: this layer's come
    // after those of the layers before it.
    int offset = 0;
    for (int i = 0; i < layerIndex; ++i)
        offset += geometry.GTC(unsigned(i));
    IRyxObject& file = *m_file;
    YRyxWriteBlockField(
        file, "GeometryLayer",
        [&]
        {
            YRyxWriteField(file, "LayerIndex", blockIndex);
            if (!qualifies) return;
            YRyxWriteBlockField(
                file, "LayerTextureInfo",
                [&]
                {
                    YRyxWriteField(file, "TextureBlendMode", textures->mBlendMode);
                    YRyxWriteField(file, "TextureMode", mapping == Element::eByPolygon ? 6 : mapping == Element::eAllSame ? 2 : 0);
                    std::vector<int> positions;
                    if (mapping == Element::eByPolygon)
                        positions = KeptPolygons(*mesh);
                    else
                        for (int i = 0; i < indexCount; ++i)
                            positions.push_back(i);
                    const int direct = textures->mDirectArray.GetCount();
                    // Without entries the reader would take the Model's first texture: the layer's
                    // own first one is named instead.
                    const bool unindexed = positions.empty() && mapping != Element::eByPolygon && direct > 0;
                    YRyxWriteField(file, "TextureIdCount", unindexed ? 1 : int(positions.size()));
                    file.FieldWriteBegin("TextureId");
                    if (unindexed) file.FieldWriteI(offset);
                    // A layer without textures names none: without a value the reader takes the first.
                    if (positions.empty() && direct == 0) file.FieldWriteI(-1);
                    for (int position : positions)
                    {
                        const int entry = textures->mIndexArray[position];
                        file.FieldWriteI(entry >= 0 && entry < direct ? offset + entry : 0);
                    }
                    file.FieldWriteEnd();
                    YRyxLayerElementUV* uvs = layer->GetUVs();
                    if (uvs == nullptr) return;
                    // The UV element is judged as it stands; a mode that does not fit is written as
                    // 0 and the scene keeps its own.
                    int uvMapping = uvs->mMappingMode;
                    const bool uvDirect = uvs->mReferenceMode == Element::eDirect;
                    const bool uvToDirect = uvs->mReferenceMode == Element::eIndexToDirect;
                    const int uvEntries = uvDirect ? uvs->mDirectArray.GetCount() : uvs->mIndexArray.GetCount();
                    if (uvMapping < 0 || uvMapping > 2 || (!uvDirect && !uvToDirect)) uvMapping = 0;
                    if (uvMapping == Element::eByControlPoint && uvEntries != geometry.GetControlPointsCount()) uvMapping = 0;
                    if (uvMapping == Element::eByPolygonVertex && (mesh == nullptr || uvEntries != YRyxPolygonVertexCount(*mesh)))
                        uvMapping = 0;
                    // A mesh's other modes go as an index per corner, where each corner has a UV.
                    const std::vector<int> entries = uvMapping == 0 && mesh != nullptr && IsMapped(*uvs)
                                                         ? CornerEntries(*mesh, *uvs)
                                                         : std::vector<int>();
                    const bool byCorner = !entries.empty() && std::find(entries.begin(), entries.end(), -1) == entries.end();
                    const int uvMode = byCorner         ? 8
                                       : uvMapping == 0 ? 0
                                       : uvMapping == Element::eByControlPoint ? (uvDirect ? 3 : 4)
                                                                               : (uvDirect ? 7 : 8);
                    YRyxWriteField(file, "UVMode", uvMode);
                    const int uvCount = uvs->mDirectArray.GetCount();
                    if (uvMode != 0)
                    {
                        YRyxWriteField(file, "UVCount", uvCount);
                        file.FieldWriteBegin("UV");
                        for (int i = 0; i < uvCount; ++i)
                        {
                            file.FieldWriteD(uvs->mDirectArray[i].mData[0]);
                            file.FieldWriteD(uvs->mDirectArray[i].mData[1]);
                        }
                        file.FieldWriteEnd();
                    }
                    if (!uvToDirect && !byCorner) return;
                    const int count = byCorner ? int(entries.size()) : uvs->mIndexArray.GetCount();
                    YRyxWriteField(file, "UVIdCount", count);
                    file.FieldWriteBegin("UVId");
                    for (int i = 0; i < count; ++i)
                    {
                        const int entry = byCorner ? entries[std::size_t(i)] : uvs->mIndexArray[i];
                        file.FieldWriteI(entry >= 0 && entry < uvCount ? entry : 0);
                    }
                    file.FieldWriteEnd();
                });
        });
    return qualifies;
}

} // namespace ryxsdk_600
