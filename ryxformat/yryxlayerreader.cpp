// YRyxReaderRyx: meshes of both versions (control points, polygons, the version 5 fields of
// layer 0 and the ten surface parameters, the repair of old files' texture layers), the version 6
// element and "Layer" blocks of every geometry, and the version 5 geometry part with its
// "GeometryLayer" blocks. Counts and indices from the file are checked before use: no count
// allocates beyond what the file holds, and an index that names nothing is not kept.
#include <algorithm>
#include <memory>
#include <vector>

#include "geometry/yryxgeometry.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxtexture.h"
#include "io/ystreamoptionsryx.h"
#include "ryxfile/iryxobject.h"
#include "ryxformat/yryxnamesakes.h"
#include "ryxformat/yryxformatfields.h"
#include "ryxformat/yryxlayernames.h"
#include "ryxformat/yryxmeshfields.h"
#include "ryxformat/yryxreaderryx.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

namespace ryxsdk_600
{

namespace
{
using Element = YRyxLayerElement;

// ReadYRyxGeometryTextureLayer casts the geometry to YRyxMesh on the strength of this answer
// alone, so it may be true only for objects that really are meshes.
bool IsMesh(YRyxGeometry& geometry)
{
    return geometry.GetAttributeType() == YRyxNodeAttribute::eMesh;
}

// The values of the current field instance, as ints, into the array (emptied first).
void ReadInts(IRyxObject& file, YArrayTemplate<int>& array)
{
    // The array is emptied before the count is tested, so a field without values leaves an empty
    // array and not the previous contents.
    const int count = file.FieldReadGetCount();
    array.Clear();
    if (count <= 0) return;
    // The loop writes by index, so the array must have its full size before the first value is
    // stored.
    YRequireGrowth(array.SetCount(count));
    for (int i = 0; i < count; ++i)
        array[i] = file.FieldReadI();
}

// The named field's values as ints; false when the field is missing.
bool ReadIntField(IRyxObject& file, const char* name, YArrayTemplate<int>& array)
{
    // A missing field leaves the array untouched, while a present but empty one clears it. Callers
    // that treat the two cases differently must look at the result and not only at the array's
    // count.
    if (!file.FieldReadBegin(name)) return false;
    ReadInts(file, array);
    file.FieldReadEnd();
    return true;
}

// The named field's values in groups of width (a remainder dropped), each group through store;
// false when the field is missing.
template <class Store> bool ReadGroups(IRyxObject& file, const char* name, int width, int limit, Store store)
{
    // The width may be at most 4, the size of the values buffer, which is reused for each group:
    // store must copy what it wants to keep. A negative limit means no limit. With width 3, a
    // field of 10 values gives 3 groups and the tenth value stays unread.
    if (!file.FieldReadBegin(name)) return false;
    int groups = file.FieldReadGetCount() / width;
    if (limit >= 0) groups = std::min(groups, limit);
    double values[4] = {};
    for (int g = 0; g < groups; ++g)
    {
        for (int k = 0; k < width; ++k)
            values[k] = file.FieldReadD();
        store(g, values);
    }
    file.FieldReadEnd();
    return true;
}

// Reads from the block the file is currently in, so it is called inside an element's block. A
// missing field reads as empty text, which is in no table entry and so gives 0,
// "NoMappingInformation". Callers cast the result to EMappingMode, so the name table must keep the
// order of that enumeration.
int MappingOf(IRyxObject& file)
{
    return YRyxLayerValue(kRyxMappingNames, file.FieldReadC("MappingInformationType", ""));
}
// A missing or unknown text gives 0, "Direct". As the index checks look only at eIndexToDirect
// elements, such an element passes them unexamined.
int ReferenceOf(IRyxObject& file)
{
    return YRyxLayerValue(kRyxReferenceNames, file.FieldReadC("ReferenceInformationType", ""));
}

// Index-to-direct entries outside the direct array: objects' entries become -1, other elements
// are emptied (a UV's -1, a face-vertex without a UV, is not outside).
// True when an entry was mended.
template <class T> bool CheckObjectIndices(YRyxLayerElementTemplate<T*>* element)
{
    // In the other reference modes the index array does not point into the direct array. A
    // "Direct" texture element, for one, carries connection numbers there, and these must not be
    // measured against the direct count.
    if (element == nullptr || element->mReferenceMode != Element::eIndexToDirect) return false;
    const int count = element->mDirectArray.GetCount();
    bool mended = false;
    for (int i = 0; i < element->mIndexArray.GetCount(); ++i)
    {
        int& entry = element->mIndexArray[i];
        // An entry of -1 already means none and does not count as mended. With two direct objects,
        // the entries 0, 1, 2, -1, -5 become 0, 1, -1, -1, -1, and the result is true because of
        // the 2 and the -5.
        if (entry >= -1 && entry < count) continue;
        entry = -1;
        mended = true;
    }
    return mended;
}
// Unlike object entries, a bad value entry is not replaced by itself: the first one found empties
// both arrays and ends the check, so no half-valid element remains. The element itself stays on
// its layer. With noneAllowed, -1 is accepted; without it, -1 empties the element like any other
// bad entry.
template <class T> bool CheckValueIndices(YRyxLayerElementTemplate<T>* element, bool noneAllowed = false)
{
    if (element == nullptr || element->mReferenceMode != Element::eIndexToDirect) return false;
    const int count = element->mDirectArray.GetCount();
    for (int i = 0; i < element->mIndexArray.GetCount(); ++i)
    {
        const int entry = element->mIndexArray[i];
        if ((entry >= 0 && entry < count) || (noneAllowed && entry == -1)) continue;
        element->mIndexArray.Clear();
        element->mDirectArray.Clear();
        return true;
    }
    return false;
}
} // namespace

// ---- meshes ----

bool YRyxReaderRyx::ReadYRyxMesh(YRyxMesh& mesh)
{
    YRyxNodeAttribute::Hold hold(&mesh);
    IRyxObject& file = *m_file;
    // A file without the field counts as version 0 and therefore takes the texture layer
    // correction further down, which runs for versions up to 123.
    const int geometryVersion = file.FieldReadI("GeometryVersion", 0);
    // Control points come first because the polygon reader compares every vertex index with their
    // count. Polygons come next because groups, colours and texture layers are measured against
    // the polygons and their vertices.
    ReadYRyxMeshVertices(mesh);
    ReadYRyxMeshPolygonIndex(mesh);
    if (!file.IsBeforeVersion6())
    {
        ReadLayerElements(mesh);
        ReadYRyxGeometryLinks(mesh);
        ReadYRyxGeometryShapes(mesh);
        return true;
    }
    // The order of these calls matters. ReadYRyxGeometry brings in the materials and the Model's
    // textures; the assignation and texture type then set up the index elements, and only after
    // that do the ID readers fill them. ReadYRyxMeshMaterialsID, for example, looks at the
    // reference mode and at whether materials are present, so running it earlier would make it
    // skip the indices or drop the element.
    ReadYRyxMeshNormals(mesh);
    ReadYRyxMeshPolyGroupIndex(mesh);
    ReadYRyxMeshVertexColors(mesh);
    ReadYRyxGeometry(mesh);
    ReadYRyxMeshAssignation(mesh);
    ReadYRyxMeshTextureType(mesh);
    ReadYRyxMeshMaterialsID(mesh);
    ReadYRyxMeshTexturesID(mesh);
    ReadYRyxMeshParameters(mesh);
    // The UV fields stand either in a block of their own or directly among the mesh's fields. Both
    // cases go through the same two readers, the UVs first, because the index reader needs the UV
    // element, its mapping and its count.
    const bool uvInfo = file.FieldGetInstanceCount("GeometryUVInfo") > 0;
    if (uvInfo)
        YRyxReadFieldBlock(file, "GeometryUVInfo",
                           [&]
                           {
                               ReadYRyxMeshTextureUV(mesh);
                               ReadYRyxMeshTextureIndex(mesh);
                           });
    else
    {
        ReadYRyxMeshTextureUV(mesh);
        ReadYRyxMeshTextureIndex(mesh);
    }
    // The correction must come before the index check. It lengthens direct arrays so that entries
    // past their end name a texture; checked first, those entries would already have become -1.
    if (geometryVersion <= 123) CorrectTextureLayers(mesh);
    CheckLayerIndices(mesh, true);
    // Last, because the correction above still draws on the Model's texture list, and because only
    // now is it settled which textures the layers hold.
    ReleaseModelTextures(&mesh);
    return true;
}

// Reads three values per control point and drops a remainder, so 7 values make 2 points. The
// fourth component is left as InitControlPoints set it. A mesh without the field is not an error
// and keeps the control points it has.
bool YRyxReaderRyx::ReadYRyxMeshVertices(YRyxMesh& mesh)
{
    IRyxObject& file = *m_file;
    if (!file.FieldReadBegin("Vertices")) return true;
    const int count = file.FieldReadGetCount() / 3;
    mesh.InitControlPoints(count);
    // The array must have its full size before the pointer is fetched and written through.
    YRequireGrowth(mesh.GetControlPointsCount() == std::max(count, 0));
    YRyxVector4* points = mesh.GetControlPoints();
    for (int i = 0; points != nullptr && i < count; ++i)
        for (int c = 0; c < 3; ++c)
            points[i].mData[c] = file.FieldReadD();
    file.FieldReadEnd();
    return true;
}

// Polygons are stored as one run of vertex indices in which a negative value both names the last
// vertex of a polygon and ends it. The values 0, 1, 2, -4 give one polygon with the vertices 0, 1,
// 2, 3, since ~(-4) is 3.
bool YRyxReaderRyx::ReadYRyxMeshPolygonIndex(YRyxMesh& mesh)
{
    IRyxObject& file = *m_file;
    if (!file.FieldReadBegin("PolygonVertexIndex")) return true;
    const int count = file.FieldReadGetCount();
    const int points = mesh.GetControlPointsCount();
    std::vector<int> polygon;
    bool valid = true;
    auto flush = [&]
    {
        // A single vertex outside the control points drops the whole polygon, so GetPolygonCount
        // can be smaller than the number of polygons written in the file. The state is reset
        // either way, so one bad polygon does not affect the next.
        if (valid && !polygon.empty())
        {
            mesh.BeginPolygon(-1, -1, -1);
            for (int vertex : polygon)
                mesh.AddPolygon(vertex);
        }
        polygon.clear();
        valid = true;
    };
    for (int i = 0; i < count; ++i)
    {
        const int value = file.FieldReadI();
        // ~value, not -value - 1: the smallest int has no negation.
        const int vertex = value < 0 ? ~value : value;
        // The vertex cannot be negative here, as ~ turns every negative value into one of at least
        // 0, so the upper bound is the only test needed. The vertex is collected even when
        // invalid, and flush decides over the polygon as a whole.
        valid = valid && vertex < points;
        polygon.push_back(vertex);
        if (value < 0) flush();
    }
    // Vertices after the last negative value still form a polygon. When the list ended properly
    // nothing is pending and this call adds nothing.
    flush();
    file.FieldReadEnd();
    return true;
}

// Takes three values per normal and drops a remainder. The normals element is created by
// InitNormals, and its direct array decides how many normals are stored, so the loop cannot write
// past it.
bool YRyxReaderRyx::ReadYRyxMeshNormals(YRyxMesh& mesh)
{
    IRyxObject& file = *m_file;
    if (!file.FieldReadBegin("Normals")) return true;
    const int count = file.FieldReadGetCount() / 3;
    mesh.InitNormals(count);
    YRyxLayerElementNormal* normals = mesh.GetNormalsElement();
    YRequireGrowth(normals != nullptr && normals->mDirectArray.GetCount() >= count);
    const int stored = normals != nullptr ? std::min(count, normals->mDirectArray.GetCount()) : 0;
    for (int i = 0; i < stored; ++i)
    {
        YRyxVector4& normal = normals->mDirectArray[i];
        for (int c = 0; c < 3; ++c)
            normal.mData[c] = file.FieldReadD();
    }
    file.FieldReadEnd();
    return true;
}

// Group numbers are accepted only when there is exactly one for each polygon. Otherwise every
// polygon is put in group 0 and no group element is made on the layer.
bool YRyxReaderRyx::ReadYRyxMeshPolyGroupIndex(YRyxMesh& mesh)
{
    YArrayTemplate<int> groups;
    const int polygons = mesh.GetPolygonCount();
    if (ReadIntField(*m_file, "PolygonGroup", groups) && groups.GetCount() == polygons && polygons > 0)
    {
        // The numbers are kept in two places, on the polygons and in the element of layer 0, and
        // both must agree.
        for (int p = 0; p < polygons; ++p)
            mesh.SetPolygonGroup(p, groups[p]);
        if (mesh.GetLayerCount() == 0) mesh.CreateLayer();
        YRyxLayer* layer = mesh.GetLayer(0);
        if (layer->GetPolygonGroups() == nullptr) layer->SetPolygonGroups(new YRyxLayerElementPolygonGroup);
        YRyxLayerElementPolygonGroup* element = layer->GetPolygonGroups();
        element->mMappingMode = Element::eByPolygon;
        // The index array holds the group numbers themselves. There is no direct array behind
        // them, which is why CheckLayerIndices does not look at polygon groups.
        element->mReferenceMode = Element::eIndex;
        element->mIndexArray = groups;
        return true;
    }
    for (int p = 0; p < polygons; ++p)
        mesh.SetPolygonGroup(p, 0);
    return true;
}

// Reads the colours and their optional index into the element of layer 0, then keeps them only
// when their number fits the mesh. The result is false only when a colour block was read and did
// not fit; a mesh without the block returns true.
bool YRyxReaderRyx::ReadYRyxMeshVertexColors(YRyxMesh& mesh)
{
    bool matched = true;
    YRyxReadFieldBlock(
        *m_file, "VertexColorInfo",
        [&]
        {
            IRyxObject& file = *m_file;
            if (mesh.GetLayerCount() == 0) mesh.CreateLayer();
            YRyxLayer* layer = mesh.GetLayer(0);
            if (layer->GetVertexColors() == nullptr) layer->SetVertexColors(new YRyxLayerElementVertexColor);
            YRyxLayerElementVertexColor* colors = layer->GetVertexColors();
            const YString mapping = file.FieldReadC("MappingInformationType", "");
            // The element may already have been on the layer, and the reads below append to the
            // direct array, so old values have to go first.
            colors->mDirectArray.Clear();
            colors->mIndexArray.Clear();
            ReadGroups(file, "Colors", 4, -1,
                       [&](int, const double* v) { YAppend(colors->mDirectArray, YRyxColor(v[0], v[1], v[2], v[3])); });
            const bool indexed = ReadIntField(file, "ColorIndex", colors->mIndexArray);
            // Any mapping other than these two gives -1, which no count can equal, so the colours
            // are dropped.
            const int needed = mapping == "ByVertice"         ? mesh.GetControlPointsCount()
                               : mapping == "ByPolygonVertex" ? YRyxPolygonVertexCount(mesh)
                                                              : -1;
            // With an index, the index entries must match the mesh and the colours may be fewer. A
            // "ByVertice" mesh of 8 control points can hold 3 colours and 8 indices; without the
            // index it needs 8 colours. Whether each index names a colour is checked later by
            // CheckLayerIndices.
            const int have = indexed ? colors->mIndexArray.GetCount() : colors->mDirectArray.GetCount();
            if (colors->mDirectArray.GetCount() > 0 && needed >= 0 && have == needed)
            {
                colors->mReferenceMode = indexed ? Element::eIndexToDirect : Element::eDirect;
                colors->mMappingMode = mapping == "ByVertice" ? Element::eByControlPoint : Element::eByPolygonVertex;
                return;
            }
            colors->mDirectArray.Clear();
            colors->mIndexArray.Clear();
            matched = false;
        });
    return matched;
}

// An unknown or absent text sets up nothing, so the material element stays as the earlier reads
// left it.
bool YRyxReaderRyx::ReadYRyxMeshAssignation(YRyxMesh& mesh)
{
    const YString text = m_file->FieldReadC("MaterialAssignation", "");
    if (text == "ByVertice")
        mesh.InitMaterialIndices(Element::eByControlPoint);
    else if (text == "ByPolygon")
        mesh.InitMaterialIndices(Element::eByPolygon);
    else if (text == "AllSame")
        mesh.InitMaterialIndices(Element::eAllSame);
    return true;
}

// "ByModel" is this field's word for one texture on the whole mesh and maps to eAllSame. Other
// texts set up no texture indices.
bool YRyxReaderRyx::ReadYRyxMeshTextureType(YRyxMesh& mesh)
{
    const YString text = m_file->FieldReadC("TextureMode", "");
    if (text == "ByPolygon")
        mesh.InitTextureIndices(Element::eByPolygon);
    else if (text == "ByModel")
        mesh.InitTextureIndices(Element::eAllSame);
    return true;
}

bool YRyxReaderRyx::ReadYRyxMeshMaterialsID(YRyxMesh& mesh)
{
    IRyxObject& file = *m_file;
    if (file.FieldReadBegin("Materials"))
    {
        if (mesh.GetLayerCount() == 0) mesh.CreateLayer();
        YRyxLayer* layer = mesh.GetLayer(0);
        if (layer->GetMaterials() == nullptr) layer->SetMaterials(new YRyxLayerElementMaterial);
        YRyxLayerElementMaterial* element = layer->GetMaterials();
        // In any other reference mode the numbers are not taken, though the field must still be
        // closed.
        if (element->mReferenceMode == Element::eIndex || element->mReferenceMode == Element::eIndexToDirect)
            ReadInts(file, element->mIndexArray);
        file.FieldReadEnd();
    }
    YRyxLayer* layer = mesh.GetLayer(0);
    YRyxLayerElementMaterial* element = layer != nullptr ? layer->GetMaterials() : nullptr;
    // Indices into an empty direct array name nothing, so the element is removed altogether. This
    // happens, for example, when the option for materials is off. It is taken off the layer before
    // it is deleted, so the layer is not left with a dangling pointer.
    if (element != nullptr && element->mReferenceMode == Element::eIndexToDirect && element->mDirectArray.GetCount() == 0)
    {
        layer->SetMaterials(nullptr);
        delete element;
    }
    return true;
}

bool YRyxReaderRyx::ReadYRyxMeshTexturesID(YRyxMesh& mesh)
{
    IRyxObject& file = *m_file;
    if (file.FieldReadBegin("TextureId"))
    {
        if (mesh.GetLayerCount() == 0) mesh.CreateLayer();
        YRyxLayer* layer = mesh.GetLayer(0);
        if (layer->GetTextures() == nullptr) layer->SetTextures(new YRyxLayerElementTexture);
        // The numbers are appended to what the element already holds, unlike the material indices,
        // which replace the old contents.
        YArrayTemplate<int>& indices = layer->GetTextures()->mIndexArray;
        const int count = file.FieldReadGetCount();
        indices.Reserve(indices.GetCount() + std::max(count, 0));
        for (int i = 0; i < count; ++i)
            YAppend(indices, file.FieldReadI());
        file.FieldReadEnd();
        return true;
    }
    // Without the field, a texture element on layer 0 gets a single index, GTC(0) - 1, so a GTC(0)
    // of 3 appends 2. Nothing is created here when the layer has no texture element.
    YRyxLayer* layer = mesh.GetLayer(0);
    YRyxLayerElementTexture* textures = layer != nullptr ? layer->GetTextures() : nullptr;
    // A texture for the whole mesh ("ByModel") has its one index already.
    if (textures != nullptr && mesh.GTC(0) > 0 &&
        !(textures->mMappingMode == Element::eAllSame && textures->mIndexArray.GetCount() > 0))
        YAppend(textures->mIndexArray, mesh.GTC(0) - 1);
    return true;
}

// Each member is set only when its field is in the file, so an absent field keeps the value the
// mesh already had instead of becoming 0.
bool YRyxReaderRyx::ReadYRyxMeshParameters(YRyxMesh& mesh)
{
    IRyxObject& file = *m_file;
    YRyxMesh::YParameters& p = mesh.mParameters;
    const std::pair<const char*, int*> plain[] = {{"UCount", &p.mUCount},   {"VCount", &p.mVCount},
                                                  {"UExtendedCount", &p.mUExtendedCount},
                                                  {"VExtendedCount", &p.mVExtendedCount},
                                                  {"UStep", &p.mUStep},     {"VStep", &p.mVStep}};
    for (const auto& [name, value] : plain)
        if (file.FieldGetInstanceCount(name) > 0) *value = file.FieldReadI(name, 0);
    const std::pair<const char*, int*> flags[] = {
        {"UClosed", &p.mUClosed}, {"VClosed", &p.mVClosed}, {"UTopCap", &p.mUTopCap}, {"VTopCap", &p.mVTopCap}};
    // Only the value 1 switches a flag on: 2 or -1 in the file is stored as 0, so the members hold
    // nothing but 0 or 1 after this read.
    for (const auto& [name, value] : flags)
        if (file.FieldGetInstanceCount(name) > 0) *value = file.FieldReadI(name, 0) == 1 ? 1 : 0;
    return true;
}

bool YRyxReaderRyx::ReadYRyxMeshTextureUV(YRyxMesh& mesh)
{
    IRyxObject& file = *m_file;
    const YString text = file.FieldReadC("MappingInformationType", "");
    // In this field "ByPolygon" stands for one UV per polygon vertex, not one per polygon, and it
    // is the only case that takes the UV index read afterwards. Every other text, a missing one
    // included, becomes eAllSame.
    const Element::EMappingMode mapping = text == "ByVertice"   ? Element::eByControlPoint
                                          : text == "ByPolygon" ? Element::eByPolygonVertex
                                                                : Element::eAllSame;
    // The values may stand under either of two names, and "TextureUV" wins when both are present.
    const char* name = file.FieldGetInstanceCount("TextureUV") > 0    ? "TextureUV"
                       : file.FieldGetInstanceCount("TexturePUV") > 0 ? "TexturePUV"
                                                                      : nullptr;
    // A mesh without UVs ("NoMappingInformation" and no values) gets no UV element.
    if (mapping == Element::eAllSame && name == nullptr) return true;
    // This comes before the test for values, so a mesh with a real mapping but no UV field still
    // gets its UV element.
    mesh.InitTextureUVIndices(mapping);
    if (name == nullptr || !file.FieldReadBegin(name)) return true;
    const int values = file.FieldReadGetCount();
    // By polygon vertex, the field decides: 10 values make 5 UVs, and an index spreads them over
    // the vertices. In the other mappings the number of control points decides, whatever the field
    // holds.
    const int count = mapping == Element::eByPolygonVertex ? values / 2 : mesh.GetControlPointsCount();
    mesh.InitTextureUV(count);
    YRequireGrowth(mesh.GetTextureUVCount() == std::max(count, 0));
    YRyxVector2* uvs = mesh.GetTextureUV();
    for (int i = 0; uvs != nullptr && i < count; ++i)
    {
        uvs[i].mData[0] = file.FieldReadD();
        uvs[i].mData[1] = file.FieldReadD();
    }
    file.FieldReadEnd();
    return true;
}

bool YRyxReaderRyx::ReadYRyxMeshTextureIndex(YRyxMesh& mesh)
{
    YRyxLayer* layer = mesh.GetLayer(0);
    YRyxLayerElementUV* uvs = layer != nullptr ? layer->GetUVs() : nullptr;
    if (uvs == nullptr || uvs->mMappingMode != Element::eByPolygonVertex) return true;
    YArrayTemplate<int> indices;
    // The second name is tried only when the first field is missing, not when it is empty. Entries
    // are stored unchecked here; CheckLayerIndices examines them at the end of ReadYRyxMesh.
    if ((ReadIntField(*m_file, "TextureVertexIndex", indices) ||
         ReadIntField(*m_file, "TextureUVVerticeIndex", indices)) &&
        indices.GetCount() > 0)
    {
        uvs->mIndexArray = indices;
        YRequireGrowth(uvs->mIndexArray.GetCount() == indices.GetCount());
        return true;
    }
    // A field that is present but empty leaves the index array alone. The running numbers below
    // are only for a mesh with neither field.
    if (m_file->FieldGetInstanceCount("TextureVertexIndex") > 0 || m_file->FieldGetInstanceCount("TextureUVVerticeIndex") > 0)
        return true;
    // Without an index, the UVs are taken to stand in polygon vertex order: 4 UVs get the index 0,
    // 1, 2, 3.
    const int count = uvs->mDirectArray.GetCount();
    uvs->mIndexArray.Clear();
    if (count > 0) YRequireGrowth(uvs->mIndexArray.SetCount(count));
    for (int i = 0; i < count; ++i)
        uvs->mIndexArray[i] = i;
    return true;
}

// Acts only on meshes with two or more texture layers. Where an entry lies past the direct array,
// the array is lengthened from the Model's textures until the entry names one. Elements that are
// not index-to-direct are passed over.
bool YRyxReaderRyx::CorrectTextureLayers(YRyxMesh& mesh)
{
    if (mesh.GetLayerCount(Element::eTexture) < 2) return true;
    const int available = int(m_modelTextures.size());
    for (int n = 0; n < mesh.GetLayerCount(Element::eTexture) && available > 0; ++n)
    {
        YRyxLayer* layer = mesh.GetLayer(n, Element::eTexture);
        YRyxLayerElementTexture* element = layer != nullptr ? layer->GetTextures() : nullptr;
        if (element == nullptr || element->mReferenceMode != Element::eIndexToDirect) continue;
        // An entry that would need more textures than the Model has is left to the index check.
        const int limit = element->mDirectArray.GetCount() + available;
        // The limit is taken before the array grows, so it also bounds the growth. With 3 textures
        // and 1 direct entry it is 4: an index of 2 appends textures 1 and 2, an index of 3 then
        // appends texture 0 because slot 3 is past the list, and an index of 4 is left for the
        // check to turn into -1. Negative entries append nothing.
        for (int i = 0; i < element->mIndexArray.GetCount(); ++i)
        {
            const int a = element->mIndexArray[i];
            if (a >= limit) continue;
            for (int p = element->mDirectArray.GetCount(); p <= a; ++p)
                YAppend(element->mDirectArray, m_modelTextures[std::size_t(p < available ? p : 0)]);
        }
    }
    return true;
}

// ---- the version 5 geometry part ----

bool YRyxReaderRyx::ReadYRyxGeometry(YRyxGeometry& geometry)
{
    IRyxObject& file = *m_file;
    YRyxSdkManager& manager = m_manager;
    // Without options, both materials and textures are read.
    const bool materials = m_options == nullptr || m_options->GetOption(YStreamOptionsRyx::eMaterials);
    const bool textures = m_options == nullptr || m_options->GetOption(YStreamOptionsRyx::eTextures);
    for (int i = file.FieldGetInstanceCount("Material"); materials && i > 0; --i)
    {
        if (!file.FieldReadBegin("Material")) break;
        const YString name = file.FieldReadC();
        if (YRyxMaterial* material = manager.CreateYRyxMaterial(name.ToChars()))
        {
            // A material that cannot be read, or for which AM answers with a negative number, has
            // no owner on the geometry and is destroyed at once.
            if (!ReadYRyxMaterial(*material) || geometry.AM(material, 0) < 0) manager.DestroyYRyxMaterial(material);
        }
        file.FieldReadEnd();
    }
    for (int i = file.FieldGetInstanceCount("Texture"); textures && i > 0; --i)
    {
        if (!file.FieldReadBegin("Texture")) break;
        const YString name = file.FieldReadC();
        if (YRyxTexture* texture = manager.CreateYRyxTexture(name.ToChars()))
        {
            // Textures are not given to the geometry yet but collected in file order, because the
            // layer blocks name them by their position in this list. Until ReleaseModelTextures
            // runs, the list is what keeps track of them.
            if (ReadYRyxTexture(*texture))
                m_modelTextures.push_back(texture);
            else
                manager.DestroyYRyxTexture(texture);
        }
        file.FieldReadEnd();
    }
    ReadYRyxGeometryLinks(geometry);
    ReadYRyxGeometryShapes(geometry);
    // The layer blocks pick from the texture list, so they are read after it is filled. Only a
    // mesh without any such block has all its textures passed to AT for layer 0.
    const bool layers = ReadYRyxGeometryLayer(geometry);
    if (!layers && IsMesh(geometry))
        for (YRyxTexture* texture : m_modelTextures)
            geometry.AT(texture, 0);
    return true;
}

// The result tells whether there were "GeometryLayer" blocks at all, even if none held texture
// information.
bool YRyxReaderRyx::ReadYRyxGeometryLayer(YRyxGeometry& geometry)
{
    IRyxObject& file = *m_file;
    const int count = file.FieldGetInstanceCount("GeometryLayer");
    // A mesh's own fields are its first layer: the blocks add layers after it. A surface's texture
    // layers are its layers from the first, which holds the materials read before them.
    const bool mesh = IsMesh(geometry);
    // Without this, the first block's CreateLayer would return layer 0 and its textures would land
    // among the mesh's own fields.
    if (count > 0 && mesh && geometry.GetLayerCount() == 0) geometry.CreateLayer();
    int textureLayers = 0;
    for (int i = 0; i < count; ++i)
        YRyxReadFieldBlock(file, "GeometryLayer",
                           [&]
                           {
                               // A block without texture information neither makes a layer nor
                               // uses up a number.
                               if (file.FieldGetInstanceCount("LayerTextureInfo") == 0) return;
                               const int next = textureLayers++;
                               YRyxLayer* existing = mesh ? nullptr : geometry.GetLayer(next);
                               // A surface whose materials made layer 0 puts its first block there
                               // and creates layer 1 for the second. A layer that already has
                               // textures is not reused. A mesh with only layer 0 gets layers 1
                               // and 2 for two blocks.
                               const int layer =
                                   existing != nullptr && existing->GetTextures() == nullptr ? next : geometry.CreateLayer();
                               YRyxReadFieldBlock(file, "LayerTextureInfo",
                                                  [&] { ReadYRyxGeometryTextureLayer(geometry, layer); });
                           });
    return count > 0;
}

// Fills one layer from a "LayerTextureInfo" block: first the texture element, then, if the UV mode
// asks for it, a new UV element. The result is false when a mode is not one handled here; an
// unknown texture mode does not stop the rest from being read.
bool YRyxReaderRyx::ReadYRyxGeometryTextureLayer(YRyxGeometry& geometry, int layerIndex)
{
    IRyxObject& file = *m_file;
    YRyxLayer* layer = geometry.GetLayer(layerIndex);
    if (layer == nullptr) return false;
    YRyxMesh* mesh = IsMesh(geometry) ? static_cast<YRyxMesh*>(&geometry) : nullptr;
    if (layer->GetTextures() == nullptr) layer->SetTextures(new YRyxLayerElementTexture);
    YRyxLayerElementTexture* textures = layer->GetTextures();
    bool known = true;
    const int mode = file.FieldReadI("TextureMode", 0);
    // Mode 6, one texture per polygon, needs polygons to refer to and so counts only for a mesh.
    // Mode 0 is a known mode too, though it leads to eNone like the unknown ones.
    textures->mMappingMode = mode == 2                      ? Element::eAllSame
                             : mode == 6 && mesh != nullptr ? Element::eByPolygon
                                                            : Element::eNone;
    known = mode == 0 || mode == 2 || (mode == 6 && mesh != nullptr);
    textures->mReferenceMode = Element::eIndexToDirect;
    // A missing field gives 2, which is "Modulate" in kRyxBlendNames.
    textures->mBlendMode = file.FieldReadI("TextureBlendMode", 2);
    const int available = int(m_modelTextures.size());
    const int polygons = mesh != nullptr ? mesh->GetPolygonCount() : 0;
    if (textures->mMappingMode == Element::eByPolygon && polygons != 0)
    {
        file.FieldReadI("TextureIdCount", 0);
        // Where each of the Model's textures landed in the direct array; -1 until it is named.
        std::vector<int> position(std::size_t(available), -1);
        // The number of polygons, not the count field, decides how many entries are made. Without
        // a "TextureId" field every polygon reads as 0, the first texture of the Model.
        const bool present = file.FieldReadBegin("TextureId");
        textures->mIndexArray.Reserve(textures->mIndexArray.GetCount() + polygons);
        for (int p = 0; p < polygons; ++p)
        {
            const int value = present ? file.FieldReadI() : 0;
            if (value < 0 || value >= available)
            {
                YAppend(textures->mIndexArray, 0);
                continue;
            }
            int& at = position[std::size_t(value)];
            // Each texture enters the direct array once, when it is first named, and YAppend
            // returns where it landed. With four textures and an empty array, the values 3, 1, 3
            // give the direct textures 3 and 1 and the index 0, 1, 0.
            if (at < 0) at = YAppend(textures->mDirectArray, m_modelTextures[std::size_t(value)]);
            YAppend(textures->mIndexArray, at);
        }
        if (present) file.FieldReadEnd();
    }
    else
    {
        // A missing field means the Model's first texture. A number that names no texture adds
        // nothing to either array.
        int value = 0;
        if (file.FieldReadBegin("TextureId"))
        {
            value = file.FieldReadI();
            file.FieldReadEnd();
        }
        // The inner call returns the texture's position in the direct array, and that position is
        // what the index array stores.
        if (value >= 0 && value < available)
            YAppend(textures->mIndexArray, YAppend(textures->mDirectArray, m_modelTextures[std::size_t(value)]));
    }
    const int uvMode = file.FieldReadI("UVMode", 0);
    // Mode 0 leaves the layer's UV element, if there is one, as it was. In any other mode it is
    // replaced, even when the mode turns out to be unknown and the new element stays empty.
    if (uvMode == 0) return known;
    YRyxLayerElementUV* uvs = new YRyxLayerElementUV;
    delete layer->GetUVs();
    layer->SetUVs(uvs);
    if (uvMode == 3 || uvMode == 4)
        uvs->mMappingMode = Element::eByControlPoint;
    else if ((uvMode == 7 || uvMode == 8) && mesh != nullptr)
        uvs->mMappingMode = Element::eByPolygonVertex;
    else
        return false;
    // Modes 4 and 8 are the indexed forms of 3 and 7: 3 and 4 go by control point, 7 and 8 by
    // polygon vertex.
    uvs->mReferenceMode = uvMode == 4 || uvMode == 8 ? Element::eIndexToDirect : Element::eDirect;
    const int declared = file.FieldReadI("UVCount", 0);
    if (declared > 0 && file.FieldReadBegin("UV"))
    {
        // A count past what the field holds reads no further than the field (a half pair reads 0).
        const int count = std::min(declared, (file.FieldReadGetCount() + 1) / 2);
        YRequireGrowth(uvs->mDirectArray.SetCount(count));
        for (int i = 0; i < count; ++i)
        {
            // The two values are read in separate statements because C++ does not fix the order in
            // which the arguments of a call are evaluated; read inside the constructor call, u and
            // v could change places.
            const double u = file.FieldReadD();
            const double v = file.FieldReadD();
            uvs->mDirectArray[i] = YRyxVector2(u, v);
        }
        file.FieldReadEnd();
    }
    if (uvs->mReferenceMode != Element::eIndexToDirect) return known;
    // The mesh pointer can be used here: a mapping other than eByControlPoint gets this far only
    // through modes 7 and 8, which require a mesh.
    const int needed =
        uvs->mMappingMode == Element::eByControlPoint ? geometry.GetControlPointsCount() : YRyxPolygonVertexCount(*mesh);
    if (needed == 0) return known;
    file.FieldReadI("UVIdCount", 0);
    const int uvCount = uvs->mDirectArray.GetCount();
    const bool present = file.FieldReadBegin("UVId");
    YRequireGrowth(uvs->mIndexArray.SetCount(needed));
    for (int i = 0; i < needed; ++i)
    {
        // Without a "UVId" field every entry reads as 0, the first UV. If there are no UVs at all,
        // even 0 names nothing and the geometry is marked as mended.
        const int value = present ? file.FieldReadI() : 0;
        // an index that names no UV reads as the first, and the read says so
        const bool names = value >= 0 && value < uvCount;
        uvs->mIndexArray[i] = names ? value : 0;
        if (!names) m_mendedLayers.insert(&geometry);
    }
    if (present) file.FieldReadEnd();
    return known;
}

// Destroys those of the Model's textures that no layer of the geometry refers to. With a null
// geometry none is kept and the whole list is destroyed.
void YRyxReaderRyx::ReleaseModelTextures(YRyxGeometry* geometry)
{
    std::vector<YRyxTexture*> textures;
    // The swap empties the member before anything else, so the next geometry starts with a list of
    // its own and no destroyed texture stays in it.
    textures.swap(m_modelTextures);
    if (textures.empty()) return;
    std::unordered_set<const void*> kept;
    if (geometry != nullptr)
        geometry->ForEachDirectObject(&YRyxLayer::GetTextures, [&](YRyxTexture* texture) { kept.insert(texture); });
    for (YRyxTexture* texture : textures)
        if (kept.count(texture) == 0) m_manager.DestroyYRyxTexture(texture);
}

// ---- version 6 layer elements ----

void YRyxReaderRyx::ReadLayerElementsMaterial(std::vector<std::unique_ptr<YRyxLayerElementMaterial>>& elements)
{
    // The order of the elements is their identity: a "Layer" block names one by its kind and its
    // position in this list. An element is therefore added for every block, whatever could be read
    // from it. The readers of the other kinds follow the same rule.
    IRyxObject& file = *m_file;
    for (int i = file.FieldGetInstanceCount("LayerElementMaterial"); i > 0; --i)
    {
        auto element = std::make_unique<YRyxLayerElementMaterial>();
        YRyxReadFieldBlock(file, "LayerElementMaterial",
                           [&]
                           {
                               element->mMappingMode = Element::EMappingMode(MappingOf(file));
                               element->mReferenceMode = ReferenceOf(file);
                               // Only the index is read here. The materials it refers to arrive
                               // with the connections, so the entries cannot be checked yet.
                               ReadIntField(file, "Materials", element->mIndexArray);
                           });
        elements.push_back(std::move(element));
    }
}

void YRyxReaderRyx::ReadLayerElementsNormal(std::vector<std::unique_ptr<YRyxLayerElementNormal>>& elements)
{
    IRyxObject& file = *m_file;
    for (int i = file.FieldGetInstanceCount("LayerElementNormal"); i > 0; --i)
    {
        auto element = std::make_unique<YRyxLayerElementNormal>();
        YRyxReadFieldBlock(file, "LayerElementNormal",
                           [&]
                           {
                               element->mMappingMode = Element::EMappingMode(MappingOf(file));
                               element->mReferenceMode = ReferenceOf(file);
                               // The file holds three values per normal, and the fourth component
                               // is set to 0. Values that do not complete a group of three are
                               // dropped.
                               ReadGroups(file, "Normals", 3, -1,
                                          [&](int, const double* v)
                                          { YAppend(element->mDirectArray, YRyxVector4(v[0], v[1], v[2], 0.0)); });
                           });
        elements.push_back(std::move(element));
    }
}

void YRyxReaderRyx::ReadLayerElementsVertexColor(std::vector<std::unique_ptr<YRyxLayerElementVertexColor>>& elements)
{
    IRyxObject& file = *m_file;
    for (int i = file.FieldGetInstanceCount("LayerElementColor"); i > 0; --i)
    {
        auto element = std::make_unique<YRyxLayerElementVertexColor>();
        YRyxReadFieldBlock(file, "LayerElementColor",
                           [&]
                           {
                               element->mMappingMode = Element::EMappingMode(MappingOf(file));
                               element->mReferenceMode = ReferenceOf(file);
                               ReadGroups(file, "Colors", 4, -1,
                                          [&](int, const double* v)
                                          { YAppend(element->mDirectArray, YRyxColor(v[0], v[1], v[2], v[3])); });
                               // An index is of use only in this mode. In the others the array
                               // stays empty even if the block carries the field.
                               if (element->mReferenceMode == Element::eIndexToDirect)
                                   ReadIntField(file, "ColorIndex", element->mIndexArray);
                           });
        elements.push_back(std::move(element));
    }
}

void YRyxReaderRyx::ReadLayerElementsPolygonGroup(std::vector<std::unique_ptr<YRyxLayerElementPolygonGroup>>& elements)
{
    IRyxObject& file = *m_file;
    for (int i = file.FieldGetInstanceCount("LayerElementPolygonGroup"); i > 0; --i)
    {
        auto element = std::make_unique<YRyxLayerElementPolygonGroup>();
        YRyxReadFieldBlock(file, "LayerElementPolygonGroup",
                           [&]
                           {
                               element->mMappingMode = Element::EMappingMode(MappingOf(file));
                               element->mReferenceMode = ReferenceOf(file);
                               // As in the version 5 read, the group numbers go into the index
                               // array and no direct array is filled.
                               ReadIntField(file, "PolygonGroup", element->mIndexArray);
                           });
        elements.push_back(std::move(element));
    }
}

void YRyxReaderRyx::ReadLayerElementsTexture(std::vector<std::unique_ptr<YRyxLayerElementTexture>>& elements)
{
    IRyxObject& file = *m_file;
    for (int i = file.FieldGetInstanceCount("LayerElementTexture"); i > 0; --i)
    {
        auto element = std::make_unique<YRyxLayerElementTexture>();
        YRyxReadFieldBlock(file, "LayerElementTexture",
                           [&]
                           {
                               element->mMappingMode = Element::EMappingMode(MappingOf(file));
                               element->mReferenceMode = ReferenceOf(file);
                               // A missing or unknown name gives 0, "Translucent", whereas the
                               // version 5 layer block falls back to 2.
                               element->mBlendMode = YRyxLayerValue(kRyxBlendNames, file.FieldReadC("BlendMode", ""));
                               const double alpha = file.FieldReadD("TextureAlpha", 0.0);
                               // Negative values become 0, while there is no upper bound: 1.5 is
                               // kept as it is. A missing field also gives 0.
                               element->mAlpha = alpha < 0.0 ? 0.0 : alpha;
                               // Of a "Direct" element: the connection numbers of its textures.
                               ReadIntField(file, "TextureId", element->mIndexArray);
                           });
        // Every block keeps its place, also without texture numbers: the "Layer" entries count
        // them all.
        elements.push_back(std::move(element));
    }
}

void YRyxReaderRyx::ReadLayerElementsUV(std::vector<std::unique_ptr<YRyxLayerElementUV>>& elements)
{
    IRyxObject& file = *m_file;
    for (int i = file.FieldGetInstanceCount("LayerElementUV"); i > 0; --i)
    {
        auto element = std::make_unique<YRyxLayerElementUV>();
        YRyxReadFieldBlock(file, "LayerElementUV",
                           [&]
                           {
                               element->mMappingMode = Element::EMappingMode(MappingOf(file));
                               element->mReferenceMode = ReferenceOf(file);
                               // Two values make a UV, so an odd last value is dropped. Index
                               // entries may be -1 for a polygon vertex without a UV, which
                               // CheckLayerIndices lets through.
                               ReadGroups(file, "UV", 2, -1,
                                          [&](int, const double* v) { YAppend(element->mDirectArray, YRyxVector2(v[0], v[1])); });
                               if (element->mReferenceMode == Element::eIndexToDirect)
                                   ReadIntField(file, "UVIndex", element->mIndexArray);
                           });
        elements.push_back(std::move(element));
    }
}

namespace
{
// One kind's elements as read, each given to at most one layer.
template <class T> struct ElementList
{
    // The list owns its elements until Take hands them over. Those that no "Layer" block names are
    // destroyed with the list.
    std::vector<std::unique_ptr<T>> elements;

    // Hands the element at the position over, once; null for a position outside the list or an
    // element a layer already owns.
    T* Take(int position)
    {
        if (position < 0 || std::size_t(position) >= elements.size()) return nullptr;
        // Releasing leaves a null in the slot instead of removing it, so the positions of the
        // other elements do not shift. A second request for the same position gets that null,
        // which keeps two layers from owning, and later deleting, the same element.
        return elements[std::size_t(position)].release();
    }
};

// Puts the element in the layer's slot, destroying the one it replaces.
template <class T> void Place(YRyxLayer& layer, T* element, T* (YRyxLayer::*get)() const, void (YRyxLayer::*set)(T*))
{
    // A position that named nothing leaves the slot as it is, so an earlier element of the kind is
    // not lost to a bad entry.
    if (element == nullptr) return;
    // The old element must be fetched before the setter overwrites the slot. When a "Layer" block
    // names two elements of one kind, the later one stays.
    T* old = (layer.*get)();
    (layer.*set)(element);
    delete old;
}
} // namespace

// Works in two passes: all element blocks are read into lists by kind, then the "Layer" blocks
// take elements from the lists and put them on layers. The lists must be complete first, as a
// layer may name any position in them.
bool YRyxReaderRyx::ReadLayerElements(YRyxGeometry& geometry)
{
    IRyxObject& file = *m_file;
    ElementList<YRyxLayerElementMaterial> materials;
    ElementList<YRyxLayerElementNormal> normals;
    ElementList<YRyxLayerElementVertexColor> colors;
    ElementList<YRyxLayerElementPolygonGroup> groups;
    ElementList<YRyxLayerElementTexture> textures;
    ElementList<YRyxLayerElementUV> uvs;
    ReadLayerElementsMaterial(materials.elements);
    ReadLayerElementsNormal(normals.elements);
    ReadLayerElementsVertexColor(colors.elements);
    ReadLayerElementsPolygonGroup(groups.elements);
    ReadLayerElementsTexture(textures.elements);
    ReadLayerElementsUV(uvs.elements);
    for (int i = file.FieldGetInstanceCount("Layer"); i > 0; --i)
    {
        if (!file.FieldReadBegin("Layer")) break;
        // The number is the field's own value and is read before its block is entered.
        const int number = file.FieldReadI();
        // Layers are numbered without gaps: a number that is neither a layer nor the next one
        // names nothing.
        YRyxLayer* layer = nullptr;
        // With two layers present, 0 and 1 name them, 2 creates the third, and 3 is skipped. A
        // number may occur again, and its elements are then added to the same layer.
        if (number >= 0 && number < geometry.GetLayerCount())
            layer = geometry.GetLayer(number);
        else if (number == geometry.GetLayerCount())
            layer = geometry.GetLayer(geometry.CreateLayer());
        if (layer != nullptr)
        {
            // This object's scope closes before FieldReadEnd below, so the block is left before
            // the field that contains it.
            YRyxReadBlock block(file);
            for (int e = block.Entered() ? file.FieldGetInstanceCount("LayerElement") : 0; e > 0; --e)
                YRyxReadFieldBlock(file, "LayerElement",
                                   [&]
                                   {
                                       const YString type = file.FieldReadC("Type", "");
                                       // An entry without an index names the first element of its
                                       // kind.
                                       const int index = file.FieldReadI("TypedIndex", 0);
                                       if (type == "LayerElementNormal")
                                           Place(*layer, normals.Take(index), &YRyxLayer::GetNormals, &YRyxLayer::SetNormals);
                                       else if (type == "LayerElementMaterial")
                                           Place(*layer, materials.Take(index), &YRyxLayer::GetMaterials,
                                                 &YRyxLayer::SetMaterials);
                                       else if (type == "LayerElementTexture")
                                           Place(*layer, textures.Take(index), &YRyxLayer::GetTextures,
                                                 &YRyxLayer::SetTextures);
                                       else if (type == "LayerElementPolygonGroup")
                                           Place(*layer, groups.Take(index), &YRyxLayer::GetPolygonGroups,
                                                 &YRyxLayer::SetPolygonGroups);
                                       else if (type == "LayerElementUV")
                                           Place(*layer, uvs.Take(index), &YRyxLayer::GetUVs, &YRyxLayer::SetUVs);
                                       else if (type == "LayerElementColor")
                                           Place(*layer, colors.Take(index), &YRyxLayer::GetVertexColors,
                                                 &YRyxLayer::SetVertexColors);
                                   });
        }
        file.FieldReadEnd();
    }
    // Materials and textures fill their direct arrays after the connections: they are checked then.
    CheckLayerIndices(geometry, false);
    return true;
}

// ---- index checks ----

void YRyxReaderRyx::CheckLayerIndices(YRyxLayerContainer& container, bool withObjects)
{
    // Checks UVs and colours each time, but materials and textures only with withObjects, once
    // their direct arrays are filled. Running it again on the same container does no harm, since
    // mended entries pass the next check.
    bool mended = false;
    for (int i = 0; i < container.GetLayerCount(); ++i)
    {
        YRyxLayer* layer = container.GetLayer(i);
        if (layer == nullptr) continue;
        // The check stands to the left of ||, so it runs even when something has already been
        // mended. Written the other way round, the first mended element would switch off the
        // remaining checks.
        mended = CheckValueIndices(layer->GetUVs(), true) || mended;
        mended = CheckValueIndices(layer->GetVertexColors()) || mended;
        if (!withObjects) continue;
        mended = CheckObjectIndices(layer->GetMaterials()) || mended;
        mended = CheckObjectIndices(layer->GetTextures()) || mended;
    }
    // Only the container is remembered here, because the remark needs the node's name, which a
    // geometry reader does not have at hand.
    if (mended) m_mendedLayers.insert(&container);
}

// Issues one remark for a node whose geometry is in the mended set, however many entries were
// changed. The set is filled by CheckLayerIndices and by the version 5 UV index read, so both must
// have run before.
void YRyxReaderRyx::RemarkMendedLayers(YRyxNode& node)
{
    const YRyxGeometry* geometry = node.GetGeometry();
    if (geometry == nullptr || m_mendedLayers.count(geometry) == 0) return;
    Remark("Geometry of node \"" + YRyxFileName(node.GetName()) +
           "\": a layer element is badly formed in the file (an index names no entry of its array): such a "
           "material or texture entry is read as none, a UV or colour element without its values, a version 5 "
           "UV index as the first UV.");
}

// Visits every node below and including the root and checks its geometry with objects included. It
// has to run after the connections are made: before that, version 6 material and texture indices
// would point into empty direct arrays and all become -1.
void YRyxReaderRyx::CheckSceneLayerIndices(YRyxScene& scene)
{
    YRyxNode* root = scene.GetRootNode();
    if (root == nullptr) return;
    // Depth first without recursion: a deep hierarchy must not exhaust the stack.
    std::vector<YRyxNode*> pending{root};
    while (!pending.empty())
    {
        YRyxNode* node = pending.back();
        pending.pop_back();
        if (YRyxGeometry* geometry = node->GetGeometry())
        {
            // The check comes first, so that what it mends is already in the set when the remark
            // is decided.
            CheckLayerIndices(*geometry, true);
            RemarkMendedLayers(*node);
        }
        // Children are pushed last to first because the stack returns the latest entry first.
        // Nodes are thus visited, and remarks issued, in the order of the hierarchy.
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (YRyxNode* child = node->GetChild(i)) pending.push_back(child);
    }
}

} // namespace ryxsdk_600
