// The version 5 mesh fields (layer 0 as fields of the mesh, the ten surface parameters), the
// version 5 geometry part that meshes, NURBS surfaces and patches share, and its "GeometryLayer"
// blocks for further texture layers. A write never changes the scene: elements that do not fit
// their fields are judged on local copies of their modes.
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
    // Only the pivot's rotation turns the normals; without one they are written as stored.
    double r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    mesh.GetPivotRotation(r);
    m_file->FieldWriteBegin("Normals");
    for (int i = 0; i < normals->mDirectArray.GetCount(); ++i)
    {
        const YRyxVector4& n = normals->mDirectArray[i];
        for (int c = 0; c < 3; ++c)
            m_file->FieldWriteD(n.mData[0] * r[0][c] + n.mData[1] * r[1][c] + n.mData[2] * r[2][c]);
    }
    m_file->FieldWriteEnd();
}

void YRyxWriterRyx::WriteYRyxMeshMaterial(YRyxMesh& mesh)
{
    YRyxLayer* layer = mesh.GetLayer(0);
    YRyxLayerElementMaterial* element = layer != nullptr ? layer->GetMaterials() : nullptr;
    const int mapping = element != nullptr ? element->mMappingMode : Element::eNone;
    const std::vector<int> kept = KeptPolygons(mesh);
    // The positions of the entries written: control points, the non-empty polygons, or one.
    std::vector<int> positions;
    const char* assignation = "AllSame";
    if (mapping == Element::eByControlPoint)
    {
        assignation = "ByVertice";
        for (int i = 0; i < mesh.GetControlPointsCount(); ++i)
            positions.push_back(i);
    }
    else if (mapping == Element::eByPolygon)
    {
        assignation = "ByPolygon";
        positions = kept;
    }
    else
    {
        positions.push_back(0);
    }
    YRyxWriteField(*m_file, "MaterialAssignation", assignation);
    const int materials = mesh.GMC(0);
    const bool indexed = element != nullptr &&
                         (element->mReferenceMode == Element::eIndex || element->mReferenceMode == Element::eIndexToDirect) &&
                         mesh.GetMaterialIndices() != nullptr;
    m_file->FieldWriteBegin("Materials");
    for (int position : positions)
        m_file->FieldWriteI(materials == 0 ? 0 : indexed ? EntryOrZero(element->mIndexArray, position) : materials - 1);
    m_file->FieldWriteEnd();
}

void YRyxWriterRyx::WriteYRyxMeshTexture(YRyxMesh& mesh)
{
    YRyxLayer* layer = mesh.GetLayer(0, Element::eTexture);
    YRyxLayerElementTexture* element = layer != nullptr ? layer->GetTextures() : nullptr;
    if (element == nullptr) return;
    // Without a mode, the layer's textures reach it only when no "GeometryLayer" follows (every
    // texture of the Model then lands here): with one, they are named for the whole mesh.
    const bool unmapped = element->mMappingMode == Element::eNone && element->mIndexArray.GetCount() == 0 &&
                          mesh.GTC(0) > 0 && mesh.GetLayerCount(Element::eTexture) > 1;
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
    const int first = mesh.GetPolygonGroup(kept.front());
    bool same = true;
    for (int polygon : kept)
        same = same && mesh.GetPolygonGroup(polygon) == first;
    if (same) return;
    m_file->FieldWriteBegin("PolygonGroup");
    for (int polygon : kept)
        m_file->FieldWriteI(mesh.GetPolygonGroup(polygon));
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
                            const int mapping = uvs != nullptr ? uvs->mMappingMode : Element::eNone;
                            if (mapping != Element::eByControlPoint && mapping != Element::eByPolygonVertex)
                            {
                                YRyxWriteField(*m_file, "MappingInformationType", "NoMappingInformation");
                                return;
                            }
                            YRyxWriteField(*m_file, "MappingInformationType",
                                           mapping == Element::eByControlPoint ? "ByVertice" : "ByPolygon");
                            m_file->FieldWriteBegin("TextureUV");
                            for (int i = 0; i < uvs->mDirectArray.GetCount(); ++i)
                            {
                                m_file->FieldWriteD(uvs->mDirectArray[i].mData[0]);
                                m_file->FieldWriteD(uvs->mDirectArray[i].mData[1]);
                            }
                            m_file->FieldWriteEnd();
                            if (mapping != Element::eByPolygonVertex || uvs->mIndexArray.GetCount() == 0) return;
                            m_file->FieldWriteBegin("TextureUVVerticeIndex");
                            for (int i = 0; i < uvs->mIndexArray.GetCount(); ++i)
                                m_file->FieldWriteI(uvs->mIndexArray[i]);
                            m_file->FieldWriteEnd();
                        });
}

void YRyxWriterRyx::WriteYRyxMeshVertexColors(YRyxMesh& mesh)
{
    YRyxLayer* layer = mesh.GetLayer(0, Element::eVertexColor);
    YRyxLayerElementVertexColor* colors = layer != nullptr ? layer->GetVertexColors() : nullptr;
    if (colors == nullptr) return;
    int needed = -1;
    if (colors->mMappingMode == Element::eByControlPoint)
        needed = mesh.GetControlPointsCount();
    else if (colors->mMappingMode == Element::eByPolygonVertex)
        needed = YRyxPolygonVertexCount(mesh);
    const bool direct = colors->mReferenceMode == Element::eDirect;
    const bool toDirect = colors->mReferenceMode == Element::eIndexToDirect;
    if (needed < 0 || !(direct ? colors->mDirectArray.GetCount() == needed
                               : toDirect && colors->mIndexArray.GetCount() == needed))
        return;
    YRyxWriteBlockField(*m_file, "VertexColorInfo",
                        [&]
                        {
                            YRyxWriteField(*m_file, "Version", 100);
                            YRyxWriteField(*m_file, "MappingInformationType",
                                           colors->mMappingMode == Element::eByControlPoint ? "ByVertice"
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
                            if (!toDirect) return;
                            m_file->FieldWriteBegin("ColorIndex");
                            for (int i = 0; i < colors->mIndexArray.GetCount(); ++i)
                                m_file->FieldWriteI(colors->mIndexArray[i]);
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
    const int first = geometry.GetAttributeType() == YRyxNodeAttribute::eMesh ? 1 : 0;
    const int count = geometry.GetLayerCount(Element::eTexture);
    for (int ordinal = first; ordinal < count; ++ordinal)
        WriteYRyxGeometryTextureLayer(geometry, ordinal, ordinal - first);
}

bool YRyxWriterRyx::WriteYRyxGeometryTextureLayer(YRyxGeometry& geometry, int ordinal, int blockIndex)
{
    const int layerIndex = geometry.GetLayerIndex(ordinal, Element::eTexture);
    YRyxLayer* layer = geometry.GetLayer(layerIndex);
    YRyxLayerElementTexture* textures = layer != nullptr ? layer->GetTextures() : nullptr;
    if (textures == nullptr) return false;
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
                    const int uvMode = uvMapping == 0 ? 0 : uvMapping == Element::eByControlPoint ? (uvDirect ? 3 : 4) : (uvDirect ? 7 : 8);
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
                    if (!uvToDirect) return;
                    YRyxWriteField(file, "UVIdCount", uvs->mIndexArray.GetCount());
                    file.FieldWriteBegin("UVId");
                    for (int i = 0; i < uvs->mIndexArray.GetCount(); ++i)
                    {
                        const int entry = uvs->mIndexArray[i];
                        file.FieldWriteI(entry >= 0 && entry < uvCount ? entry : 0);
                    }
                    file.FieldWriteEnd();
                });
        });
    return qualifies;
}

} // namespace ryxsdk_600
