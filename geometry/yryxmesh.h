// YRyxMesh: the polygon geometry: control points, a table of polygons and the flat polygon-vertex
// array naming the control point at each corner; the building interface, layer 0's UVs,
// materials, textures and normals in the modes readers and writers use, vertex normals, and the
// split into hard edges (a control point per polygon vertex) with the merge that undoes it.
#pragma once

#include <string>
#include <vector>

#include "foundation/yarrayul.h"
#include "foundation/yryxvector2.h"
#include "foundation/yryxvector4.h"
#include "geometry/yryxgeometry.h"
#include "geometry/yryxlayer.h"

namespace ryxsdk_600
{

class YRyxGeometryConverter;

class YRyxMesh : public YRyxGeometry
{
public:
    // One use of a control point in a split list.
    struct YDuplicateVertex
    {
        int mPolygonVertexIndex; // position in the polygon-vertex array
        int mNewIndex;           // the control point that position gets
        YRyxVector4 mNormal;
    };
    // What a split or merge works along; other values make them do nothing.
    enum ESplitObject
    {
        ePolygonVertexNormals = 0,
    };
    using SplitList = YArrayTemplate<YArrayTemplate<YDuplicateVertex>*>;

    explicit YRyxMesh(YRyxSdkManager& manager);
    // The geometry's assignment (layers, control points, links, shapes, pivot), then the polygons.
    YRyxMesh& operator=(const YRyxMesh& source);
    // No polygons, no control points, no layers; links, shapes and the pivot stay.
    void Reset();

    EAttributeType GetAttributeType() const override { return YRyxNodeAttribute::eMesh; }
    // "Mesh".
    YString GetTypeName() override { return YString("Mesh"); }

    // --- building ---
    // Starts a polygon. Material and texture (-1 for none) are recorded only once layer 0's
    // element of that kind maps by polygon with indices; the first polygon gives layer 0 a
    // materials or textures element when one is named.
    void BeginPolygon(int material = -1, int texture = -1, int group = -1);
    // Appends a corner to the polygon begun last (nothing when none was); a UV index other than
    // -1 is recorded while layer 0's UVs map by polygon vertex with indices. The control point
    // index is not checked here: the operations that use it skip or refuse what names none.
    void AddPolygon(int index, int textureUVIndex = -1);
    // A polygon ends when the next begins.
    void EndPolygon() {}

    // --- polygon queries; -1 out of range ---
    int GetPolygonCount() const { return m_polygons.GetCount(); }
    int GetPolygonSize(int polygon) const;
    int GetPolygonGroup(int polygon) const;
    // Nothing out of range.
    void SetPolygonGroup(int polygon, int group);
    int GetPolygonVertex(int polygon, int vertex) const;
    // The polygon-vertex array's storage; it moves when the array grows.
    int* GetPolygonVertices() const { return m_polygonVertices.GetCount() ? &m_polygonVertices[0] : nullptr; }
    // The normal at the corner's polygon-vertex position, whatever the normals' mapping; the
    // result stays as it was when there is none.
    void GetPolygonVertexNormal(const int& polygon, const int& vertex, YRyxVector4& normal) const;

    // --- layer 0's UVs ---
    // count UVs (0, 0), the element made (no mapping, direct) when missing; modes and indices stay.
    void InitTextureUV(int count);
    // Nothing without layer 0's UV element.
    void AddTextureUV(const YRyxVector2& uv);
    YRyxVector2* GetTextureUV() const;
    int GetTextureUVCount() const;
    // Empties the UVs and their indices: by polygon vertex with indices, by control point or all
    // same direct, anything else no mapping.
    void InitTextureUVIndices(YRyxLayerElement::EMappingMode mode);
    // By control point or by polygon vertex; anything else reads as no mapping.
    YRyxLayerElement::EMappingMode GetTextureUVMappingMode() const;
    // While the UVs map by polygon vertex with indices.
    int GetTextureUVIndex(int polygon, int vertex) const;
    void SetTextureUVIndex(int polygon, int vertex, int index);

    // --- layer 0's materials and textures ---
    // Indices to the direct array: by control point (one 0 per point; nothing without points),
    // by polygon (filled by BeginPolygon) or all same (one 0).
    void InitMaterialIndices(YRyxLayerElement::EMappingMode mode);
    // As InitMaterialIndices, without the mapping by control point.
    void InitTextureIndices(YRyxLayerElement::EMappingMode mode);
    // The index array while the element uses one; null when there is none.
    int* GetMaterialIndices() const;
    int* GetTextureIndices() const;
    YRyxLayerElement::EMappingMode GetMaterialMappingMode() const;
    // By polygon or all same; anything else reads as no mapping.
    YRyxLayerElement::EMappingMode GetTextureMappingMode() const;

    // --- layer 0's normals ---
    // By control point or by polygon vertex; anything else, no normals included, reads as by
    // control point.
    YRyxLayerElement::EMappingMode GetNormalsMappingMode() const;
    // Changes only the mode (by control point or by polygon vertex) of existing normals.
    void SetNormalsMappingMode(YRyxLayerElement::EMappingMode mode);
    // One normal per control point: the mean of its corners' edge cross products (each weighs by
    // its area), normalised; (0, 0, 0, 1) for a point no corner uses. Counter-clockwise polygons
    // face the side they are seen from unless clockwise is set. Corners naming a missing control
    // point are skipped.
    void ComputeVertexNormals(bool clockwise = false);
    // Whether one stored normal (taken one per control point) lies within 0.01 of what
    // ComputeVertexNormals would give counter-clockwise.
    bool CheckIfVertexNormalsCCW() const;

    // --- hard edges ---
    // Appends to an empty list one record list per control point: the first use of a point keeps
    // it, every further use gets a new index (upwards from the point count, in polygon-vertex
    // order), each with its corner's normal. Nothing when a corner names a missing point.
    void BuildSplitList(SplitList& list, ESplitObject object) const;
    // Gives every further use its own control point (point, normal, link weights and shape values
    // copied); the normals become by control point. Needs normals by polygon vertex and a list
    // built for this mesh; otherwise false and the mesh unchanged.
    bool SplitPointsForHardEdge(SplitList& list);
    // Sizes the list to the points and sets each entry to the point it merges into (coincident
    // within 1e-6 per axis), else its own index. Without allPoints the scan stops at the first
    // duplicate: the points from there on are taken to be a split's, and those unmatched keep
    // the list's value (0 when new). True when a merge exists; false and nothing done for an
    // object other than the normals.
    bool BuildMergeList(YArrayTemplate<int>& list, ESplitObject object, bool allPoints) const;
    // Folds the points from the first merged one on into those the list names, keeping the
    // normals by polygon vertex; links and shapes drop the removed points. Needs at most one
    // polygon vertex per point, every corner naming a point, a list with at least one merge
    // whose used points all land below the first merged one; otherwise false and the mesh
    // unchanged.
    bool MergePointsForPolygonVerteNormals(const YArrayTemplate<int>& list);

    // The ten surface parameters older files keep with a mesh, read and written directly; copied
    // with the mesh, kept by Reset.
    struct YParameters
    {
        int mUCount = 0;
        int mVCount = 0;
        int mUExtendedCount = 0;
        int mVExtendedCount = 0;
        int mUStep = 0;
        int mVStep = 0;
        int mUClosed = 0;
        int mVClosed = 0;
        int mUTopCap = 0;
        int mVTopCap = 0;
    };
    YParameters mParameters;

private:
    struct YPolygon
    {
        int mFirst;
        int mSize;
        int mGroup;
    };

    // Layer 0, made when the mesh has none.
    YRyxLayer& Layer0();
    // The position of a corner in the polygon-vertex array; -1 out of range.
    int CornerPosition(int polygon, int vertex) const;
    // True when every corner names an existing control point.
    bool CornersInRange() const;
    // The per-control-point normals ComputeVertexNormals stores.
    std::vector<YRyxVector4> VertexNormals(bool clockwise) const;

    YArrayTemplate<YPolygon> m_polygons{256};
    YArrayTemplate<int> m_polygonVertices{1024};
};

// Each polygon's material on the first layer, as GM takes its index (-1 for none), in every mapping
// and reference mode: the one most of its corners name, the first among equals, a corner without one
// not counted (an entry
// naming the material of an earlier entry counts as that one). False when some polygon's corners
// name more than one, or some polygon has none and another has one: a file of one material per
// polygon cannot hold that mesh as it is.
bool YPolygonMaterials(const YRyxMesh& mesh, std::vector<int>& materials);

// The mesh's badly formed layer elements, one line each ("its UV element of layer 2 is badly formed
// (index 3 names entry 9 of 5)"): an element whose arrays do not reach every point, corner or polygon its mapping
// needs, or whose index names no entry (-1, none, aside). A polygon-group element given by index
// holds numbers and only its count is judged.
std::vector<std::string> YBadlyFormedElements(const YRyxMesh& mesh);

} // namespace ryxsdk_600
