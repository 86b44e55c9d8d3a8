// Meshes: polygons and their building, layer 0's accessors, vertex normals, split and merge.
#include "geometry/yryxmesh.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "foundation/yarrayowned.h"
#include "foundation/yryxxmatrix.h"
#include "geometry/yryxlink.h"
#include "geometry/yryxshape.h"

namespace ryxsdk_600
{

namespace
{

// Sets the count, reserving twice the old capacity when it grows, so one-by-one growth stays linear.
// A list that cannot grow is a failed allocation, as a container's: no entry is left out unsaid, and
// no polygon takes the corners of the one that could not begin.
template <class T> void SetCountDoubling(YArrayTemplate<T>& array, int count)
{
    // With a capacity of 10, a count of 11 reserves 20 and a count of 50 reserves 50. Above
    // INT_MAX / 2 the doubling would overflow, so just the count is reserved.
    if (count > array.GetCapacity()) array.Reserve(std::max(count, array.GetCapacity() > INT_MAX / 2 ? count : 2 * array.GetCapacity()));
    YRequireGrowth(array.SetCount(count));
}

// Stores value at the last of count entries of an index array.
void StoreLast(YArrayTemplate<int>& indices, int count, int value)
{
    SetCountDoubling(indices, count);
    // Only the last entry is written; those skipped over by the growth keep what SetCount gave
    // them.
    if (count > 0 && indices.GetCount() == count) indices[count - 1] = value;
}

// The element's mapping mode when it is one of the two, else no mapping.
YRyxLayerElement::EMappingMode ModeAmong(const YRyxLayerElement* element, YRyxLayerElement::EMappingMode one,
                                         YRyxLayerElement::EMappingMode other)
{
    // A null element counts as no mapping.
    return element && (element->mMappingMode == one || element->mMappingMode == other) ? element->mMappingMode
                                                                                     : YRyxLayerElement::eNone;
}

// The array's items, with zero items up to count where it is shorter.
std::vector<YRyxVector4> Padded(const YRyxVector4* items, int itemCount, int count)
{
    // A copy rather than a view, so callers can reinitialise the array the items came from and
    // then write them back. A negative count gives an empty vector.
    std::vector<YRyxVector4> copy(size_t(std::max(count, 0)));
    for (int i = 0; i < count && i < itemCount; ++i)
        copy[size_t(i)] = items[i];
    return copy;
}

// Points coincident as YRyxVector4 compares them (each of x, y, z within 1e-6), found through
// cells of a hash instead of comparing every pair. A point's cell per axis is a monotone function
// of the coordinate, so every point within the tolerance of x lies in a cell between those of
// x - 1.5e-6 and x + 1.5e-6 (rounding is monotone too): a query looks at one or two cells per axis.
// Beyond 2^30 the cells follow the representation of the number (16 steps per cell), where the
// tolerance is a few steps at most. Points with a coordinate that is not finite equal nothing.
class CoincidentPoints
{
public:
    // Builds the table as a counting sort: count the points of each bucket, turn the counts into
    // start positions, then drop each point into its place. Cost is linear in points and buckets.
    CoincidentPoints(const YRyxVector4* points, int count) : m_points(points)
    {
        // The bucket count stays a power of two, which the mask needs, and is at least twice the
        // point count up to a cap of 2^31: 100 points give 256 buckets.
        size_t buckets = 16;
        while (buckets < 2 * size_t(count) && buckets < (size_t(1) << 31))
            buckets *= 2;
        m_mask = buckets - 1;
        // UINT32_MAX marks a point that is not finite and is listed nowhere; bucket numbers stay
        // below 2^31, so none can be mistaken for it.
        std::vector<uint32_t> bucketOf(size_t(count), UINT32_MAX);
        m_start.assign(buckets + 1, 0);
        for (int i = 0; i < count; ++i)
        {
            if (!Finite(points[i])) continue;
            bucketOf[size_t(i)] = uint32_t(Bucket(Cell(points[i].mData[0]), Cell(points[i].mData[1]), Cell(points[i].mData[2])));
            // Counted one slot ahead, so that the running sum leaves each bucket's start in its
            // own slot: two points in bucket 0 and one in bucket 1 give 0, 2, 3.
            ++m_start[bucketOf[size_t(i)] + 1];
        }
        for (size_t b = 0; b < buckets; ++b)
            m_start[b + 1] += m_start[b];
        // Each bucket lists its points in increasing order.
        m_order.resize(m_start[buckets]);
        // The next free place of each bucket. It is a copy, because m_start must keep the starts
        // for the queries.
        std::vector<int> fill(m_start.begin(), m_start.end() - 1);
        for (int i = 0; i < count; ++i)
            if (bucketOf[size_t(i)] != UINT32_MAX) m_order[size_t(fill[bucketOf[size_t(i)]]++)] = i;
    }

    // The largest i below limit whose point equals point j; -1 when none does.
    int LastEqualBefore(int j, int limit) const
    {
        const YRyxVector4& point = m_points[j];
        if (limit <= 0 || !Finite(point)) return -1;
        int64_t from[3], to[3];
        for (int axis = 0; axis < 3; ++axis)
        {
            // The margin of 1.5e-6 is wider than the tolerance to absorb rounding. The span of
            // 3e-6 is less than a cell of 8e-6, so it meets at most two cells: x = 1e-6 gives
            // cells -1 and 0.
            from[axis] = Cell(point.mData[axis] - 1.5e-6);
            to[axis] = Cell(point.mData[axis] + 1.5e-6);
        }
        // Shared by all the cells visited, so a later bucket is searched only above the best index
        // found so far.
        int best = -1;
        for (int64_t x = from[0]; x <= to[0]; ++x)
            for (int64_t y = from[1]; y <= to[1]; ++y)
                for (int64_t z = from[2]; z <= to[2]; ++z)
                {
                    // Different cells may share a bucket, so being listed there proves nothing;
                    // the comparison below decides.
                    const size_t bucket = Bucket(x, y, z);
                    const int* begin = m_order.data() + m_start[bucket];
                    // Cuts off the points at or above limit by binary search, which works only
                    // because each bucket lists its points in increasing order.
                    const int* end = std::lower_bound(begin, m_order.data() + m_start[bucket + 1], limit);
                    // From the back: the first equal point is the bucket's largest below limit.
                    for (const int* at = end; at != begin && *(at - 1) > best;)
                        if (m_points[*--at] == point)
                        {
                            best = *at;
                            break;
                        }
                }
        return best;
    }

private:
    static bool Finite(const YRyxVector4& point)
    {
        return std::isfinite(point.mData[0]) && std::isfinite(point.mData[1]) && std::isfinite(point.mData[2]);
    }

    // Numbers the cell of one coordinate. The result must never decrease as x grows, or the range
    // walked by LastEqualBefore could miss a cell holding an equal point.
    static int64_t Cell(double x)
    {
        const double linear = 1073741824.0; // 2^30
        const double size = 8e-6;
        if (std::fabs(x) <= linear) return int64_t(std::floor(x / size));
        uint64_t bits, linearBits;
        // For positive doubles the bit patterns, read as integers, grow with the value, so their
        // difference counts the representable steps from 2^30 to x.
        const double magnitude = std::fabs(x);
        std::memcpy(&bits, &magnitude, sizeof bits);
        std::memcpy(&linearBits, &linear, sizeof linearBits);
        // Shifting by 4 puts 16 steps in a cell. The added 2 keeps these numbers clear of the
        // linear ones on both sides: floor takes the negative side one cell further, to -(n + 1)
        // where n is linear / size cut to an integer, and -beyond starts at -(n + 2).
        const int64_t beyond = int64_t(linear / size) + 2 + int64_t((bits - linearBits) >> 4);
        return x > 0 ? beyond : -beyond;
    }

    // Mixes the three cell numbers into one bucket. Building and querying both go through it, so
    // equal cells meet in the same bucket; a collision costs time but not correctness.
    size_t Bucket(int64_t x, int64_t y, int64_t z) const
    {
        uint64_t h = uint64_t(x) * 0x9E3779B97F4A7C15ull;
        h ^= uint64_t(y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= uint64_t(z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        // Only the low bits survive the mask, so the high ones are folded down first.
        h ^= h >> 29;
        return size_t(h) & m_mask;
    }

    // Not owned: the caller's array must stay in place and unchanged while the object is used.
    const YRyxVector4* m_points;
    size_t m_mask = 0;
    // Bucket b owns the entries of m_order from m_start[b] up to, but not including, m_start[b +
    // 1]; hence one entry more than there are buckets.
    std::vector<int> m_start;
    std::vector<int> m_order;
};

} // namespace

YRyxMesh::YRyxMesh(YRyxSdkManager& manager) : YRyxGeometry(manager)
{
    Reset();
}

YRyxMesh& YRyxMesh::operator=(const YRyxMesh& source)
{
    // Assigning a mesh to itself changes nothing.
    if (&source == this) return *this;
    YRyxGeometry::operator=(source);
    // Array assignment keeps the source's block size and allocates once.
    m_polygons = source.m_polygons;
    m_polygonVertices = source.m_polygonVertices;
    mParameters = source.mParameters;
    return *this;
}

void YRyxMesh::Reset()
{
    m_polygons.Clear();
    m_polygonVertices.Clear();
    InitControlPoints(0);
    // The registry keeps counting right: the layers' media leave it with the layers.
    YRyxEntity* entity = GetEntity();
    // The mesh is detached from its entity before the layers go and attached again when there are
    // none left. Clearing them while attached is what the counting above guards against.
    UnsetEntity();
    ClearLayers();
    SetEntity(entity);
}

// Makes the first layer on demand, for the methods that build. The queries ask for GetLayer(0)
// instead and accept null, so reading a mesh adds no layer to it.
YRyxLayer& YRyxMesh::Layer0()
{
    if (GetLayerCount() == 0) CreateLayer();
    return *GetLayer(0);
}

// --- building ---

void YRyxMesh::BeginPolygon(int material, int texture, int group)
{
    // The polygon starts at the present end of the corner list with no corners; AddPolygon extends
    // it. Corners of one polygon are therefore contiguous and only the last polygon can grow.
    // After a triangle and a quad the next one starts at 7.
    YAppendDoubling(m_polygons, YPolygon{m_polygonVertices.GetCount(), 0, group});
    const int count = m_polygons.GetCount();
    YRyxLayer& layer = Layer0();
    // Only the first polygon can bring the material element into being, and only with a material
    // other than -1. Later polygons store into an element that is already there.
    if (!layer.GetMaterials() && count == 1 && material != -1) layer.SetMaterials(new YRyxLayerElementMaterial);
    const auto byPolygonWithIndices = [](const YRyxLayerElement* element)
    {
        return element && element->mMappingMode == YRyxLayerElement::eByPolygon &&
               (element->mReferenceMode == YRyxLayerElement::eIndex || element->mReferenceMode == YRyxLayerElement::eIndexToDirect);
    };
    // A material of -1 is stored too, which keeps one index per polygon. An element mapped or
    // referenced in another way is left alone.
    if (byPolygonWithIndices(layer.GetMaterials())) StoreLast(layer.GetMaterials()->mIndexArray, count, material);
    if (!layer.GetTextures() && count == 1 && texture != -1) layer.SetTextures(new YRyxLayerElementTexture);
    if (byPolygonWithIndices(layer.GetTextures())) StoreLast(layer.GetTextures()->mIndexArray, count, texture);
}

void YRyxMesh::AddPolygon(int index, int textureUVIndex)
{
    // A corner needs a polygon to belong to, so it is ignored before the first BeginPolygon.
    if (m_polygons.GetCount() == 0) return;
    // Appended before the UV index is stored, so that the corner count used there already includes
    // this corner and both end at the same position.
    YAppendDoubling(m_polygonVertices, index);
    if (textureUVIndex != -1)
    {
        YRyxLayer& layer = Layer0();
        if (!layer.GetUVs()) layer.SetUVs(new YRyxLayerElementUV);
        YRyxLayerElementUV* uvs = layer.GetUVs();
        // Any other arrangement of the UVs has no index per corner, and the given index is
        // dropped.
        if (uvs->mMappingMode == YRyxLayerElement::eByPolygonVertex && uvs->mReferenceMode == YRyxLayerElement::eIndexToDirect)
            StoreLast(uvs->mIndexArray, m_polygonVertices.GetCount(), textureUVIndex);
    }
    // Raised last, so the polygon's size covers only corners that are already stored.
    ++m_polygons[m_polygons.GetCount() - 1].mSize;
}

// --- polygon queries ---

int YRyxMesh::GetPolygonSize(int polygon) const
{
    return m_polygons.ValidateIndex(polygon) ? m_polygons[polygon].mSize : -1;
}

int YRyxMesh::GetPolygonGroup(int polygon) const
{
    return m_polygons.ValidateIndex(polygon) ? m_polygons[polygon].mGroup : -1;
}

void YRyxMesh::SetPolygonGroup(int polygon, int group)
{
    if (m_polygons.ValidateIndex(polygon)) m_polygons[polygon].mGroup = group;
}

int YRyxMesh::CornerPosition(int polygon, int vertex) const
{
    // For a polygon starting at 4 with 3 corners, vertex 2 is position 6 and vertex 3 gives -1.
    // The callers rely on -1 for everything out of range.
    if (!m_polygons.ValidateIndex(polygon) || vertex < 0 || vertex >= m_polygons[polygon].mSize) return -1;
    return m_polygons[polygon].mFirst + vertex;
}

int YRyxMesh::GetPolygonVertex(int polygon, int vertex) const
{
    const int position = CornerPosition(polygon, vertex);
    return position < 0 ? -1 : m_polygonVertices[position];
}

void YRyxMesh::GetPolygonVertexNormal(const int& polygon, const int& vertex, YRyxVector4& normal) const
{
    // Finds the normal by the corner's position, the layout of eByPolygonVertex. The caller's
    // normal stays untouched when the polygon, the corner or the entry does not exist.
    int position = CornerPosition(polygon, vertex);
    const YRyxLayerElementNormal* normals = GetNormalsElement();
    // normals given through an index are read through it
    if (normals && normals->mReferenceMode != YRyxLayerElement::eDirect)
        position = normals->mIndexArray.ValidateIndex(position) ? normals->mIndexArray[position] : -1;
    if (position >= 0 && normals && position < normals->mDirectArray.GetCount()) normal = normals->mDirectArray[position];
}

// --- UVs ---

YRyxLayerElement::EMappingMode YRyxMesh::GetTextureUVMappingMode() const
{
    YRyxLayer* layer = GetLayer(0);
    // Any other mapping, eAllSame included, is reported as eNone.
    return ModeAmong(layer ? layer->GetUVs() : nullptr, YRyxLayerElement::eByControlPoint, YRyxLayerElement::eByPolygonVertex);
}

void YRyxMesh::InitTextureUV(int count)
{
    YRyxLayer& layer = Layer0();
    // An element that already exists keeps its mapping and reference modes; only its UVs are
    // replaced.
    if (!layer.GetUVs()) layer.SetUVs(new YRyxLayerElementUV);
    YArrayTemplate<YRyxVector2>& uvs = layer.GetUVs()->mDirectArray;
    uvs.Clear();
    // A count of zero or less leaves the array empty.
    if (count > 0) uvs.SetCount(count);
    for (int i = 0; i < uvs.GetCount(); ++i)
        uvs[i] = YRyxVector2(0.0, 0.0);
}

void YRyxMesh::AddTextureUV(const YRyxVector2& uv)
{
    YRyxLayer* layer = GetLayer(0);
    // Ignored until layer 0 has a UV element, so one of the Init methods, or a corner with a UV
    // index, has to come first.
    if (layer && layer->GetUVs()) YAppendDoubling(layer->GetUVs()->mDirectArray, uv);
}

YRyxVector2* YRyxMesh::GetTextureUV() const
{
    YRyxLayer* layer = GetLayer(0);
    YRyxLayerElementUV* uvs = layer ? layer->GetUVs() : nullptr;
    // Points into the array's storage, so it is good only until UVs are added or initialised
    // again.
    return uvs && uvs->mDirectArray.GetCount() ? &uvs->mDirectArray[0] : nullptr;
}

int YRyxMesh::GetTextureUVCount() const
{
    YRyxLayer* layer = GetLayer(0);
    return layer && layer->GetUVs() ? layer->GetUVs()->mDirectArray.GetCount() : 0;
}

// Chooses how the UVs are mapped and empties both arrays, so it belongs before the UVs and their
// indices are filled in.
void YRyxMesh::InitTextureUVIndices(YRyxLayerElement::EMappingMode mode)
{
    YRyxLayer& layer = Layer0();
    if (!layer.GetUVs()) layer.SetUVs(new YRyxLayerElementUV);
    YRyxLayerElementUV* uvs = layer.GetUVs();
    uvs->mDirectArray.Clear();
    uvs->mIndexArray.Clear();
    if (mode == YRyxLayerElement::eByPolygonVertex)
    {
        // The one arrangement with indices, and the one in which AddPolygon and SetTextureUVIndex
        // store them.
        uvs->mReferenceMode = YRyxLayerElement::eIndexToDirect;
        uvs->mMappingMode = mode;
    }
    else
    {
        uvs->mReferenceMode = YRyxLayerElement::eDirect;
        // By control point and all same are taken as they are; another mode, such as eByPolygon,
        // becomes eNone.
        uvs->mMappingMode =
            mode == YRyxLayerElement::eByControlPoint || mode == YRyxLayerElement::eAllSame ? mode : YRyxLayerElement::eNone;
    }
}

namespace
{

// UVs that map by polygon vertex through indices; null otherwise.
YRyxLayerElementUV* IndexedUVs(YRyxLayer* layer)
{
    YRyxLayerElementUV* uvs = layer ? layer->GetUVs() : nullptr;
    return uvs && uvs->mMappingMode == YRyxLayerElement::eByPolygonVertex && uvs->mReferenceMode == YRyxLayerElement::eIndexToDirect
               ? uvs
               : nullptr;
}

} // namespace

int YRyxMesh::GetTextureUVIndex(int polygon, int vertex) const
{
    const YRyxLayerElementUV* uvs = IndexedUVs(GetLayer(0));
    const int position = CornerPosition(polygon, vertex);
    // -1 stands for UVs without indices by corner, a corner that does not exist, or one beyond the
    // stored indices.
    return uvs && position >= 0 && position < uvs->mIndexArray.GetCount() ? uvs->mIndexArray[position] : -1;
}

void YRyxMesh::SetTextureUVIndex(int polygon, int vertex, int index)
{
    YRyxLayerElementUV* uvs = IndexedUVs(GetLayer(0));
    const int position = CornerPosition(polygon, vertex);
    if (!uvs || position < 0) return;
    // The array is brought to one index per corner in a single step, so a corner past its end can
    // be set. The count is tested again below in case the growth failed.
    if (uvs->mIndexArray.GetCount() < m_polygonVertices.GetCount()) uvs->mIndexArray.SetCount(m_polygonVertices.GetCount());
    if (position < uvs->mIndexArray.GetCount()) uvs->mIndexArray[position] = index;
}

// --- materials and textures ---

namespace
{

// Index-to-direct indices: by polygon (left empty for BeginPolygon), by control point (one 0 per
// point, when there are points and it is allowed), else all same (one 0).
void InitIndices(YRyxLayerElement& element, YArrayTemplate<int>& indices, YRyxLayerElement::EMappingMode mode,
                 int byControlPoint)
{
    // Sets up an element for reading through indices. byControlPoint is the number of control
    // points, or -1 where that mapping is not allowed.
    element.mReferenceMode = YRyxLayerElement::eIndexToDirect;
    indices.Clear();
    if (mode == YRyxLayerElement::eByControlPoint && byControlPoint >= 0)
    {
        // Without control points the mapping mode stays what it was and the indices stay empty.
        if (byControlPoint == 0) return;
        element.mMappingMode = mode;
        YRequireGrowth(indices.SetCount(byControlPoint));
    }
    else if (mode == YRyxLayerElement::eByPolygon)
        element.mMappingMode = mode;
    else
    {
        // Everything else ends here, eByPolygonVertex among it: one index 0 that serves the whole
        // mesh.
        element.mMappingMode = YRyxLayerElement::eAllSame;
        // The single entry means that entry 0 of the direct array applies everywhere.
        YAppend(indices, 0);
    }
}

template <class Element> int* IndicesOf(const Element* element)
{
    if (!element || element->mIndexArray.GetCount() == 0) return nullptr;
    // Under eDirect the index array has no say, so its contents are not handed out even when it
    // has some.
    if (element->mReferenceMode != YRyxLayerElement::eIndex && element->mReferenceMode != YRyxLayerElement::eIndexToDirect)
        return nullptr;
    return &element->mIndexArray[0];
}

} // namespace

void YRyxMesh::InitMaterialIndices(YRyxLayerElement::EMappingMode mode)
{
    YRyxLayer& layer = Layer0();
    if (!layer.GetMaterials()) layer.SetMaterials(new YRyxLayerElementMaterial);
    // The number of control points is read now, so they must be set before this is called with
    // eByControlPoint.
    InitIndices(*layer.GetMaterials(), layer.GetMaterials()->mIndexArray, mode, GetControlPointsCount());
}

void YRyxMesh::InitTextureIndices(YRyxLayerElement::EMappingMode mode)
{
    YRyxLayer& layer = Layer0();
    if (!layer.GetTextures()) layer.SetTextures(new YRyxLayerElementTexture);
    // Passing -1 rules out mapping by control point for textures; asking for it gives eAllSame.
    InitIndices(*layer.GetTextures(), layer.GetTextures()->mIndexArray, mode, -1);
}

int* YRyxMesh::GetMaterialIndices() const
{
    YRyxLayer* layer = GetLayer(0);
    return IndicesOf(layer ? layer->GetMaterials() : nullptr);
}

int* YRyxMesh::GetTextureIndices() const
{
    YRyxLayer* layer = GetLayer(0);
    return IndicesOf(layer ? layer->GetTextures() : nullptr);
}

YRyxLayerElement::EMappingMode YRyxMesh::GetMaterialMappingMode() const
{
    YRyxLayer* layer = GetLayer(0);
    // Reported as stored, whichever mode it is, unlike the mappings of UVs and textures.
    return layer && layer->GetMaterials() ? layer->GetMaterials()->mMappingMode : YRyxLayerElement::eNone;
}

YRyxLayerElement::EMappingMode YRyxMesh::GetTextureMappingMode() const
{
    YRyxLayer* layer = GetLayer(0);
    return ModeAmong(layer ? layer->GetTextures() : nullptr, YRyxLayerElement::eByPolygon, YRyxLayerElement::eAllSame);
}

// --- normals ---

YRyxLayerElement::EMappingMode YRyxMesh::GetNormalsMappingMode() const
{
    const YRyxLayerElementNormal* normals = GetNormalsElement();
    // By control point is the answer for everything but eByPolygonVertex, even when there are no
    // normals.
    return normals && normals->mMappingMode == YRyxLayerElement::eByPolygonVertex ? YRyxLayerElement::eByPolygonVertex
                                                                                 : YRyxLayerElement::eByControlPoint;
}

void YRyxMesh::SetNormalsMappingMode(YRyxLayerElement::EMappingMode mode)
{
    YRyxLayerElementNormal* normals = GetNormalsElement();
    // Only the mode changes; the normals are not rearranged. A caller changing it has to bring the
    // array into the new layout, as the split and the merge do before they call this.
    if (normals && (mode == YRyxLayerElement::eByControlPoint || mode == YRyxLayerElement::eByPolygonVertex))
        normals->mMappingMode = mode;
}

// For every corner the cross product of its two edges is added to its control point, and each sum
// is then averaged and normalised. The products are not normalised first, so corners with longer
// edges weigh more.
std::vector<YRyxVector4> YRyxMesh::VertexNormals(bool clockwise) const
{
    const int count = GetControlPointsCount();
    const YRyxVector4* points = GetControlPoints();
    std::vector<YRyxVector4> sums(size_t(count), YRyxVector4(0.0, 0.0, 0.0, 0.0));
    std::vector<int> corners(size_t(count), 0);
    // Corners may name points that do not exist; a corner is left out when it or either neighbour
    // does.
    const auto named = [count](int index) { return index >= 0 && index < count; };
    for (int p = 0; p < m_polygons.GetCount(); ++p)
    {
        const int first = m_polygons[p].mFirst;
        const int size = m_polygons[p].mSize;
        for (int j = 0; j < size; ++j)
        {
            const int cur = m_polygonVertices[first + j];
            // The first corner's predecessor is the polygon's last one, and the last corner's
            // successor is the first.
            const int prev = m_polygonVertices[first + (j == 0 ? size - 1 : j - 1)];
            const int next = m_polygonVertices[first + (j == size - 1 ? 0 : j + 1)];
            if (!named(cur) || !named(prev) || !named(next)) continue;
            const YRyxVector4 e1 = points[prev] - points[cur];
            const YRyxVector4 e2 = points[next] - points[cur];
            // With the corner at the origin, next at (1, 0, 0) and prev at (0, 1, 0), e2 x e1 is
            // (0, 0, 1): a polygon running counterclockwise faces the viewer. Swapping the
            // operands turns the normal round for clockwise ones.
            sums[size_t(cur)] += clockwise ? e1.CrossProduct(e2) : e2.CrossProduct(e1);
            ++corners[size_t(cur)];
        }
    }
    for (size_t i = 0; i < sums.size(); ++i)
    {
        // A point no usable corner names has no sum to normalise and gets a zero direction.
        if (corners[i] == 0)
            sums[i] = YRyxVector4(0.0, 0.0, 0.0, 1.0);
        else
        {
            sums[i] /= double(corners[i]);
            sums[i].Normalize();
        }
    }
    return sums;
}

void YRyxMesh::ComputeVertexNormals(bool clockwise)
{
    const std::vector<YRyxVector4> normals = VertexNormals(clockwise);
    InitNormals(0);
    // Taken after InitNormals, which has to have made the element, because the pointer is used
    // here without a test.
    YArrayTemplate<YRyxVector4>& stored = GetNormalsElement()->mDirectArray;
    for (int i = 0; i < stored.GetCount() && size_t(i) < normals.size(); ++i)
        stored[i] = normals[size_t(i)];
}

bool YRyxMesh::CheckIfVertexNormalsCCW() const
{
    const YRyxLayerElementNormal* normals = GetNormalsElement();
    // Without stored normals there is nothing to agree with, and the answer is false.
    if (!normals || normals->mDirectArray.GetCount() == 0) return false;
    const std::vector<YRyxVector4> computed = VertexNormals(false);
    // One stored normal within 0.01 of the counterclockwise one for the same index is enough.
    // Normals computed clockwise point the other way, about 2 away.
    for (int i = 0; i < normals->mDirectArray.GetCount() && size_t(i) < computed.size(); ++i)
        if ((normals->mDirectArray[i] - computed[size_t(i)]).Length() < 0.01) return true;
    return false;
}

// --- split ---

bool YRyxMesh::CornersInRange() const
{
    // The split and the merge use corner values as indices without further tests, so both ask this
    // first.
    const int count = GetControlPointsCount();
    for (int c = 0; c < m_polygonVertices.GetCount(); ++c)
        if (m_polygonVertices[c] < 0 || m_polygonVertices[c] >= count) return false;
    return true;
}

void YRyxMesh::BuildSplitList(SplitList& list, ESplitObject object) const
{
    // The list must come in empty; otherwise, or when a corner names no control point, it is
    // returned as it was.
    if (object != ePolygonVertexNormals || list.GetCount() != 0 || !CornersInRange()) return;
    const int count = GetControlPointsCount();
    list.Reserve(count);
    for (int i = 0; i < count; ++i)
        YAppendOwned(list, std::make_unique<YArrayTemplate<YDuplicateVertex>>(16));
    // The first use of a point keeps the point's index, and each further use takes the next new
    // one. With 4 points and corners 0, 1, 2, 0, 2, 3, corner 3 gets index 4 and corner 4 gets
    // index 5.
    int next = count;
    for (int p = 0; p < m_polygons.GetCount(); ++p)
        for (int v = 0; v < m_polygons[p].mSize; ++v)
        {
            const int position = m_polygons[p].mFirst + v;
            YArrayTemplate<YDuplicateVertex>& uses = *list[m_polygonVertices[position]];
            YDuplicateVertex record{position, uses.GetCount() == 0 ? m_polygonVertices[position] : next++, YRyxVector4()};
            // The normal is copied into the record, which lets the split overwrite the mesh's
            // normals later. Without a stored normal the record keeps its initial one.
            GetPolygonVertexNormal(p, v, record.mNormal);
            YAppendDoubling(uses, record);
        }
}

// Gives every corner a control point of its own, as numbered by BuildSplitList, and turns normals
// by corner into normals by point. All checks come first, so a refused list leaves the mesh as it
// was.
bool YRyxMesh::SplitPointsForHardEdge(SplitList& list)
{
    const int count = GetControlPointsCount();
    const int corners = m_polygonVertices.GetCount();
    YRyxLayerElementNormal* normals = GetNormalsElement();
    if (!normals || normals->mMappingMode != YRyxLayerElement::eByPolygonVertex || list.GetCount() != count ||
        !CornersInRange())
        return false;
    // The list must be one this mesh could build: positions in range, and the further uses
    // numbered count, count + 1, ... without gap or repeat (a stray index would grow the points
    // without bound or overwrite others).
    int64_t added = 0;
    for (int i = 0; i < count; ++i)
        if (list[i]) added += std::max(list[i]->GetCount() - 1, 0);
    // The new number of points must still fit an int.
    if (added > INT_MAX - int64_t(count)) return false;
    // One mark per new index. As many records as slots, all within range and none repeated, can
    // only mean that every slot is filled.
    std::vector<bool> numbered(size_t(added), false);
    for (int i = 0; i < count; ++i)
        for (int r = 0; list[i] && r < list[i]->GetCount(); ++r)
        {
            const YDuplicateVertex& record = (*list[i])[r];
            if (record.mPolygonVertexIndex < 0 || record.mPolygonVertexIndex >= corners) return false;
            // The first use keeps the point's own index, so its mNewIndex is neither checked here
            // nor used below.
            if (r == 0) continue;
            const int64_t slot = int64_t(record.mNewIndex) - count;
            if (slot < 0 || slot >= added || numbered[size_t(slot)]) return false;
            numbered[size_t(slot)] = true;
        }

    // Links: every further use carries the weights of its point.
    for (int l = 0; l < GetLinkCount(); ++l)
    {
        YRyxLink* link = GetLink(l);
        // Taken before the loop, since entries appended inside it belong to new points and must
        // not be walked in turn.
        const int entries = link->GetControlPointIndicesCount();
        for (int e = 0; e < entries; ++e)
        {
            // The arrays are asked for again each time, because AddControlPointIndex may move them
            // as they grow.
            const int k = link->GetControlPointIndices()[e];
            const double weight = link->GetControlPointWeights()[e];
            // If point 0 has weight 0.5 and its second use is the new point 4, the link gains
            // point 4 with 0.5. Entries naming no control point are passed over.
            for (int r = 1; k >= 0 && k < count && list[k] && r < list[k]->GetCount(); ++r)
                link->AddControlPointIndex((*list[k])[r].mNewIndex, weight);
        }
    }

    // Points: the first use keeps the point; each further one gets a copy at its new index. The
    // arrays grow to their final size at once (the last index is written again below): growing
    // them one point at a time would zero a whole block each time.
    const int split = count + int(added);
    if (split > count) SetControlPointAt(YRyxVector4(), YRyxVector4(), split - 1);
    for (int i = 0; i < count; ++i)
    {
        if (!list[i] || list[i]->GetCount() == 0) continue;
        const YRyxVector4 point = GetControlPoints()[i];
        const YArrayTemplate<YDuplicateVertex>& uses = *list[i];
        // The normals written come from the list's records, not from the element, whose old
        // entries by corner may be overwritten along the way.
        SetControlPointAt(point, uses[0].mNormal, i);
        for (int r = 1; r < uses.GetCount(); ++r)
        {
            SetControlPointAt(point, uses[r].mNormal, uses[r].mNewIndex);
            // The corner now names its copy. Corners of first uses need no change, as their point
            // keeps its index.
            m_polygonVertices[uses[r].mPolygonVertexIndex] = uses[r].mNewIndex;
        }
    }

    // Shapes: each further use takes its point's shape point and normal.
    for (int s = 0; s < GetShapeCount(); ++s)
    {
        YRyxShape* shape = GetShape(s);
        // Copied before the shape is initialised at the new size, which discards what it held. A
        // shape with fewer points than the mesh is filled up with zeros.
        const std::vector<YRyxVector4> points = Padded(shape->GetControlPoints(), shape->GetControlPointsCount(), count);
        const YRyxLayerElementNormal* own = shape->GetNormalsElement();
        const std::vector<YRyxVector4> shapeNormals =
            Padded(shape->GetNormals(), own ? own->mDirectArray.GetCount() : 0, count);
        shape->InitControlPoints(split);
        shape->InitNormals(split);
        YRyxVector4* to = shape->GetControlPoints();
        YRyxVector4* toNormals = shape->GetNormals();
        // A shape that did not reach the new size is passed over, since the new indices would lie
        // outside its arrays.
        if (!to || !toNormals || shape->GetControlPointsCount() != split) continue;
        for (int k = 0; k < count; ++k)
        {
            to[k] = points[size_t(k)];
            toNormals[k] = shapeNormals[size_t(k)];
            for (int r = 1; list[k] && r < list[k]->GetCount(); ++r)
            {
                to[(*list[k])[r].mNewIndex] = points[size_t(k)];
                toNormals[(*list[k])[r].mNewIndex] = shapeNormals[size_t(k)];
            }
        }
    }

    // Every other element by point: each further use takes what its point has.
    std::vector<int> from(static_cast<size_t>(split));
    for (int i = 0; i < count; ++i)
    {
        // Maps each new index to the point it was made from. With 4 points, where points 0 and 2
        // are used twice, the table reads 0, 1, 2, 3, 0, 2.
        from[size_t(i)] = i;
        for (int r = 1; list[i] && r < list[i]->GetCount(); ++r)
            from[size_t((*list[i])[r].mNewIndex)] = i;
    }
    // Fetched again after the points were changed; it is handed to FollowPoints as the element to
    // leave out, because its values were written above.
    normals = GetNormalsElement();
    for (int l = 0; l < GetLayerCount(); ++l)
        GetLayer(l)->FollowPoints(from, normals);

    // One normal per control point (polygon vertices of unused points leave no extra normals),
    // each its own.
    if (normals->mDirectArray.GetCount() > split) normals->mDirectArray.SetCount(split);
    // Each point now reads the normal at its own index, so any indices from the old layout must
    // go.
    normals->mReferenceMode = YRyxLayerElement::eDirect;
    normals->mIndexArray.Clear();
    // Comes last, when the array really holds normals by point.
    SetNormalsMappingMode(YRyxLayerElement::eByControlPoint);
    return true;
}

// --- merge ---

bool YRyxMesh::BuildMergeList(YArrayTemplate<int>& list, ESplitObject object, bool allPoints) const
{
    if (object != ePolygonVertexNormals) return false;
    const int count = GetControlPointsCount();
    // Entries already in the list are kept by this and matter below: a point without a match keeps
    // a nonzero entry the caller supplied.
    list.SetCount(count);
    if (list.GetCount() != count) return false;
    if (count == 0) return false;
    // Equal to comparing every point with every later one: the entry of j is the last earlier
    // point the scan compared it with and found equal, else what it held; a point the scan
    // reached whose entry is then 0 becomes its own. Without allPoints the scan reaches only the
    // points up to the first duplicate, and only those before it are compared.
    const CoincidentPoints coincident(GetControlPoints(), count);
    // INT_MAX means no duplicate so far, so std::min(j, first) is then simply j.
    int first = INT_MAX;
    bool merged = false;
    for (int j = 0; j < count; ++j)
    {
        const int match = coincident.LastEqualBefore(j, allPoints ? j : std::min(j, first));
        if (match >= 0)
        {
            merged = true;
            // As j only grows, this takes effect at the first duplicate and never moves again.
            first = std::min(first, j);
        }
        // For points A, B, C, B the last one matches point 1, and a list that began with zeros
        // becomes 0, 1, 2, 1.
        int entry = match >= 0 ? match : list[j];
        if (entry == 0 && (allPoints || j <= first)) entry = j;
        list[j] = entry;
    }
    return merged;
}

// Goes the other way from the split: the normals move back to the corners, the corners to the
// points listed for them, and the points from the first merged one on are dropped. Every check
// comes before the first change, so false means the mesh is untouched.
bool YRyxMesh::MergePointsForPolygonVerteNormals(const YArrayTemplate<int>& list)
{
    const int count = GetControlPointsCount();
    const int corners = m_polygonVertices.GetCount();
    if (list.GetCount() != count || !CornersInRange()) return false;
    // The polygon vertex using each point; a point used twice cannot be merged.
    std::vector<int> user(size_t(count), -1);
    for (int c = 0; c < corners; ++c)
    {
        // Kept by reference, so the corner is recorded in the same slot that was tested.
        int& slot = user[size_t(m_polygonVertices[c])];
        if (slot >= 0) return false;
        slot = c;
    }
    int first = -1;
    // The lowest point whose entry is not itself. It and everything after it go, so with the list
    // 0, 1, 2, 1 the first 3 points stay.
    for (int i = 0; i < count && first < 0; ++i)
        if (list[i] != i) first = i;
    if (first < 0) return false;
    // Every used point must land on a point that stays.
    for (int i = 0; i < count; ++i)
        if (list[i] < 0 || list[i] >= count || (user[size_t(i)] >= 0 && list[i] >= first)) return false;

    if (YRyxLayerElementNormal* normals = GetNormalsElement())
    {
        // Taken as a copy, because the same array is resized to one normal per corner and cleared
        // next.
        const std::vector<YRyxVector4> byPoint = Padded(GetNormals(), normals->mDirectArray.GetCount(), count);
        SetCountDoubling(normals->mDirectArray, corners);
        for (int c = 0; c < normals->mDirectArray.GetCount(); ++c)
            normals->mDirectArray[c] = YRyxVector4(0.0, 0.0, 0.0, 0.0);
        // Each corner receives the normal of the point it used before the merge; with one user per
        // point there is no conflict.
        for (int i = 0; i < count; ++i)
            if (user[size_t(i)] >= 0 && user[size_t(i)] < normals->mDirectArray.GetCount())
                normals->mDirectArray[user[size_t(i)]] = byPoint[size_t(i)];
    }
    for (int i = 0; i < count; ++i)
        if (user[size_t(i)] >= 0) m_polygonVertices[user[size_t(i)]] = list[i];

    // Links keep the points that stay; their transforms go back through the matrix setters.
    for (int l = 0; l < GetLinkCount(); ++l)
    {
        YRyxLink* link = GetLink(l);
        // Collected before Reset empties the link. Entries of dropped points are not moved over:
        // the point that stays keeps its own weight.
        std::vector<std::pair<int, double>> kept;
        for (int e = 0; e < link->GetControlPointIndicesCount(); ++e)
            if (link->GetControlPointIndices()[e] < first)
                kept.emplace_back(link->GetControlPointIndices()[e], link->GetControlPointWeights()[e]);
        // Everything the link should still have after Reset is read out here and set again below.
        YRyxNode* node = link->GetLink();
        YRyxNode* associate = link->GetAssociateModel();
        const YRyxLink::ELinkMode mode = link->GetLinkMode();
        YRyxXMatrix transform, transformLink, transformAssociate, transformParent;
        link->GetTransformMatrix(transform);
        link->GetTransformLinkMatrix(transformLink);
        link->GetTransformAssociateModelMatrix(transformAssociate);
        link->GetTransformParentMatrix(transformParent);
        link->Reset();
        // SetLink ignores null, which is enough here: after Reset the link has no node anyway.
        link->SetLink(node);
        link->SetAssociateModel(associate);
        link->SetLinkMode(mode);
        link->SetTransformMatrix(transform);
        link->SetTransformLinkMatrix(transformLink);
        link->SetTransformAssociateModelMatrix(transformAssociate);
        link->SetTransformParentMatrix(transformParent);
        for (const auto& [index, weight] : kept)
            link->AddControlPointIndex(index, weight);
    }

    // Saved first, since InitControlPoints sets the array up anew at the smaller size.
    const std::vector<YRyxVector4> points = Padded(GetControlPoints(), count, first);
    InitControlPoints(first);
    for (int i = 0; i < GetControlPointsCount(); ++i)
        GetControlPoints()[i] = points[size_t(i)];

    // Shapes keep their own first points and normals.
    for (int s = 0; s < GetShapeCount(); ++s)
    {
        YRyxShape* shape = GetShape(s);
        const std::vector<YRyxVector4> shapePoints = Padded(shape->GetControlPoints(), shape->GetControlPointsCount(), first);
        const YRyxLayerElementNormal* own = shape->GetNormalsElement();
        const std::vector<YRyxVector4> shapeNormals = Padded(shape->GetNormals(), own ? own->mDirectArray.GetCount() : 0, first);
        shape->InitControlPoints(first);
        shape->InitNormals(first);
        YRyxVector4* to = shape->GetControlPoints();
        YRyxVector4* toNormals = shape->GetNormals();
        // The shape's own count limits the loop, so a shape that could not be given all its points
        // is not written past its end.
        for (int i = 0; to && toNormals && i < shape->GetControlPointsCount(); ++i)
        {
            to[i] = shapePoints[size_t(i)];
            toNormals[i] = shapeNormals[size_t(i)];
        }
    }
    // The counterpart of the split's last step, done once the normals lie one per corner.
    SetNormalsMappingMode(YRyxLayerElement::eByPolygonVertex);
    return true;
}

// Gives each polygon the material named by most of its corners, or -1. It returns false when a
// polygon's corners disagree or when polygons with a material stand beside others without, so that
// one number per polygon does not tell the whole story.
bool YPolygonMaterials(const YRyxMesh& mesh, std::vector<int>& materials)
{
    const int polygonCount = mesh.GetPolygonCount();
    materials.assign(size_t(std::max(polygonCount, 0)), -1);
    const YRyxLayer* layer = mesh.GetLayer(0);
    const YRyxLayerElementMaterial* element = layer ? layer->GetMaterials() : nullptr;
    // Without an element every polygon stays at -1, which is uniform, so the answer is true.
    if (!element || polygonCount <= 0) return true;
    // the first entry of each material of the direct array, which other entries of it stand for
    const bool direct = element->mReferenceMode != YRyxLayerElement::eIndex;
    std::vector<int> firstOf;
    if (direct)
    {
        std::unordered_map<const YRyxMaterial*, int> seen;
        // Maps every entry to the first one holding the same material: A, B, A, null gives 0, 1,
        // 0, -1. Corners naming the same material through different entries then count as
        // agreeing.
        firstOf.resize(size_t(element->mDirectArray.GetCount()));
        for (int i = 0; i < element->mDirectArray.GetCount(); ++i)
            firstOf[size_t(i)] = element->mDirectArray[i] ? seen.emplace(element->mDirectArray[i], i).first->second : -1;
    }
    // Leads from a position in the mapping to a material entry. An index out of range, a negative
    // one or an empty entry becomes -1; under eIndex the number itself is the answer.
    const auto entryAt = [&](int position)
    {
        int at = position;
        if (element->mReferenceMode != YRyxLayerElement::eDirect)
            at = element->mIndexArray.ValidateIndex(position) ? element->mIndexArray[position] : -1;
        if (!direct) return at < 0 ? -1 : at;
        return at >= 0 && size_t(at) < firstOf.size() ? firstOf[size_t(at)] : -1;
    };
    bool whole = true, someNone = false, someMaterial = false;
    std::vector<int> named, sorted;
    // Runs on across the polygons, because mapping by polygon vertex counts corners over the whole
    // mesh.
    int corner = 0;
    for (int p = 0; p < polygonCount; ++p)
    {
        const int size = std::max(mesh.GetPolygonSize(p), 0);
        named.clear();
        for (int v = 0; v < size; ++v, ++corner)
        {
            switch (element->mMappingMode)
            {
            case YRyxLayerElement::eByControlPoint: named.push_back(entryAt(mesh.GetPolygonVertex(p, v))); break;
            case YRyxLayerElement::eByPolygonVertex: named.push_back(entryAt(corner)); break;
            case YRyxLayerElement::eByPolygon: named.push_back(entryAt(p)); break;
            // Every corner reads entry 0, so the vote is trivially unanimous.
            case YRyxLayerElement::eAllSame: named.push_back(entryAt(0)); break;
            default: named.push_back(-1); break;
            }
        }
        // the most named, by counts from a sorted copy, so a polygon of many corners costs n log n
        sorted = named;
        std::sort(sorted.begin(), sorted.end());
        int chosen = -1;
        long best = 0;
        // Goes through the corners in their own order, and only a larger count replaces the
        // choice, so the material met first wins a tie: 2, 5, 5, 2 gives 2.
        for (const int value : named)
        {
            if (value < 0) continue; // a corner without a material does not vote
            const long count = std::upper_bound(sorted.begin(), sorted.end(), value) -
                               std::lower_bound(sorted.begin(), sorted.end(), value);
            if (count > best) best = count, chosen = value;
        }
        // The sorted copy begins and ends with the same value only if all corners agree. A corner
        // at -1 has no vote above but does count as a disagreement here.
        whole = whole && (sorted.empty() || sorted.front() == sorted.back());
        materials[size_t(p)] = chosen;
        (chosen >= 0 && mesh.GM(chosen, 0) ? someMaterial : someNone) = true;
    }
    return whole && !(someNone && someMaterial);
}

namespace
{
// Why the element does not give each of the needed entries one of count values, or "".
template <class T>
std::string ElementFault(const YRyxLayerElementTemplate<T>& element, int needed, int count, bool numbers = false)
{
    // An element that is not direct but has no indices is judged by its values, as a direct one
    // is.
    const bool indexed = element.mReferenceMode != YRyxLayerElement::eDirect && element.mIndexArray.GetCount() > 0;
    if (!indexed && !numbers)
        return count < needed ? "its " + std::to_string(count) + " entries where its mapping needs " + std::to_string(needed)
                              : "";
    // With numbers set, the indices are themselves the values wanted, so there need only be enough
    // of them and their range is not checked.
    const int indices = element.mIndexArray.GetCount();
    if (indices < needed)
        return "its " + std::to_string(indices) + " indices where its mapping needs " + std::to_string(needed);
    for (int i = 0; i < needed && !numbers; ++i)
    {
        const int entry = element.mIndexArray[i];
        // -1 is accepted as naming no entry. With 5 values, entry 5 is already a fault, since the
        // last is 4. The first fault found is the one reported.
        if (entry < -1 || entry >= count)
            return "index " + std::to_string(i) + " names entry " + std::to_string(entry) + " of " + std::to_string(count);
    }
    return "";
}
} // namespace

// Checks the elements of every layer against the size of the mesh and returns one line of text for
// each that falls short; an empty result means none did.
std::vector<std::string> YBadlyFormedElements(const YRyxMesh& mesh)
{
    std::vector<std::string> lines;
    int corners = 0;
    for (int p = 0; p < mesh.GetPolygonCount(); ++p)
        corners += std::max(mesh.GetPolygonSize(p), 0);
    for (int l = 0; l < mesh.GetLayerCount(); ++l)
    {
        const YRyxLayer* layer = mesh.GetLayer(l);
        if (layer == nullptr) continue;
        const auto judge = [&](const auto* element, const char* kind, int count, bool numbers = false)
        {
            if (element == nullptr) return;
            const int mapping = element->mMappingMode;
            // The number of entries the mapping calls for: one per point, corner or polygon, or a
            // single one for all.
            const int needed = mapping == YRyxLayerElement::eByControlPoint    ? mesh.GetControlPointsCount()
                               : mapping == YRyxLayerElement::eByPolygonVertex ? corners
                               : mapping == YRyxLayerElement::eByPolygon       ? mesh.GetPolygonCount()
                               : mapping == YRyxLayerElement::eAllSame         ? 1
                                                                               : 0;
            // Another mapping mode, or a mesh without the points, corners or polygons in question,
            // calls for nothing and is not judged.
            if (needed == 0) return;
            // A negative count stands for the length of the element's own direct array. A layer 0
            // with 3 direct normals for 4 points is reported as layer 1, with "its 3 entries where
            // its mapping needs 4".
            const std::string why = ElementFault(*element, needed, count < 0 ? element->mDirectArray.GetCount() : count, numbers);
            if (!why.empty())
                lines.push_back("its " + std::string(kind) + " element of layer " + std::to_string(l + 1) +
                                " is badly formed (" + why + ")");
        };
        judge(layer->GetNormals(), "normals", -1);
        judge(layer->GetUVs(), "UV", -1);
        judge(layer->GetVertexColors(), "colours", -1);
        // materials and textures by index name the layer's own
        const YRyxLayerElementMaterial* materials = layer->GetMaterials();
        judge(materials, "material",
              materials && materials->mReferenceMode != YRyxLayerElement::eDirect ? mesh.GMC(unsigned(l)) : -1);
        const YRyxLayerElementTexture* textures = layer->GetTextures();
        judge(textures, "texture",
              textures && textures->mReferenceMode != YRyxLayerElement::eDirect ? mesh.GTC(unsigned(l)) : -1);
        const YRyxLayerElementPolygonGroup* groups = layer->GetPolygonGroups();
        // Under eIndex a polygon group's indices are the group numbers themselves, so they are
        // counted but not looked up.
        judge(groups, "polygon group", -1, groups && groups->mReferenceMode == YRyxLayerElement::eIndex);
    }
    return lines;
}

} // namespace ryxsdk_600
