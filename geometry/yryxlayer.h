// Layers of a geometry: per-vertex and per-polygon data. A layer has one slot per element kind
// (normals, materials, textures, polygon groups, UVs, vertex colours); an element says how its
// values map onto the geometry and how they are referenced, and holds them (the direct array)
// and, where needed, indices into them (the index array).
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/yarrayul.h"
#include "foundation/yryxcolor.h"
#include "foundation/yryxvector2.h"
#include "foundation/yryxvector4.h"

namespace ryxsdk_600
{

class YRyxMaterial;
class YRyxTexture;

class YRyxLayerElement
{
public:
    enum ELayerElementType : int32_t
    {
        eNormal = 1,
        eMaterial = 2,
        eTexture = 3,
        ePolygonGroup = 4,
        eUV = 5,
        eVertexColor = 6,
    };
    enum EMappingMode : int32_t
    {
        eNone = 0,
        eByControlPoint = 1,
        eByPolygonVertex = 2,
        eByPolygon = 3,
        eAllSame = 4,
    };
    // Reference modes: index only reads the objects connected to the geometry's node instead of
    // the direct array.
    enum EReferenceMode : int32_t
    {
        eDirect = 0,
        eIndex = 1,
        eIndexToDirect = 2,
    };

    EMappingMode mMappingMode = eNone;
    int32_t mReferenceMode = eDirect;
};

template <class T> class YRyxLayerElementTemplate : public YRyxLayerElement
{
public:
    // Items may be null for the pointer kinds.
    YArrayTemplate<T> mDirectArray{16};
    YArrayTemplate<int> mIndexArray{16};
};

using YRyxLayerElementNormal = YRyxLayerElementTemplate<YRyxVector4>;
using YRyxLayerElementMaterial = YRyxLayerElementTemplate<YRyxMaterial*>;
using YRyxLayerElementPolygonGroup = YRyxLayerElementTemplate<int>;
using YRyxLayerElementUV = YRyxLayerElementTemplate<YRyxVector2>;
using YRyxLayerElementVertexColor = YRyxLayerElementTemplate<YRyxColor>;

class YRyxLayerElementTexture : public YRyxLayerElementTemplate<YRyxTexture*>
{
public:
    enum EBlendMode : int32_t
    {
        eTranslucent = 0,
        eAdd = 1,
        eModulate = 2,
        eModulate2 = 3,
        eMaxBlend = 4,
    };

    YRyxLayerElementTexture() { mReferenceMode = eIndexToDirect; }

    int32_t mBlendMode = eTranslucent;
    double mAlpha = 1.0;
};

// The entry of the direct array that the element gives a polygon corner, from the corner's point,
// its place in the polygon-vertex array and its polygon; -1 where it gives none (no mapping, or an
// index or a position past its array). An element given through an index that holds no index
// reads its direct array as it stands.
template <class T>
int YDirectIndexAt(const YRyxLayerElementTemplate<T>& element, int point, int corner, int polygon)
{
    int at = -1;
    switch (element.mMappingMode)
    {
    case YRyxLayerElement::eByControlPoint: at = point; break;
    case YRyxLayerElement::eByPolygonVertex: at = corner; break;
    case YRyxLayerElement::eByPolygon: at = polygon; break;
    case YRyxLayerElement::eAllSame: at = 0; break;
    default: return -1;
    }
    if (element.mReferenceMode != YRyxLayerElement::eDirect && element.mIndexArray.GetCount() > 0)
        at = element.mIndexArray.ValidateIndex(at) ? element.mIndexArray[at] : -1;
    return element.mDirectArray.ValidateIndex(at) ? at : -1;
}

// Rebuilds the element's entries from the source element's: entry k from the source's entry
// from[k] (the index or the value, as the source's reference mode stores it); an entry past a
// short source array gives missingIndex or a zero value. The element may be a copy of the source.
template <class T>
void YFollowEntries(YRyxLayerElementTemplate<T>& element, const YRyxLayerElementTemplate<T>& source,
                    const std::vector<int>& from, int missingIndex = -1)
{
    const auto follow = [&from](auto& target, const auto& values, auto missing)
    {
        YRequireGrowth(target.SetCount(int(from.size())));
        for (size_t k = 0; k < from.size(); ++k)
            target[int(k)] = values.ValidateIndex(from[k]) ? values[from[k]] : missing;
    };
    if (source.mReferenceMode == YRyxLayerElement::eDirect)
        follow(element.mDirectArray, source.mDirectArray, T());
    else
        follow(element.mIndexArray, source.mIndexArray, missingIndex);
}

// Owns the elements in its slots. Materials and textures in them are only referenced.
class YRyxLayer
{
public:
    YRyxLayer() = default;
    YRyxLayer(const YRyxLayer&) = delete;
    // A deep copy of the elements; materials and textures are shared.
    YRyxLayer& operator=(const YRyxLayer& source);
    virtual ~YRyxLayer();

    YRyxLayerElementNormal* GetNormals() const { return m_normals; }
    YRyxLayerElementMaterial* GetMaterials() const { return m_materials; }
    YRyxLayerElementTexture* GetTextures() const { return m_textures; }
    YRyxLayerElementPolygonGroup* GetPolygonGroups() const { return m_polygonGroups; }
    YRyxLayerElementUV* GetUVs() const { return m_uvs; }
    YRyxLayerElementVertexColor* GetVertexColors() const { return m_vertexColors; }

    // The layer takes the element; one already in the slot is left to the caller, who takes it
    // out first.
    void SetNormals(YRyxLayerElementNormal* element) { m_normals = element; }
    void SetMaterials(YRyxLayerElementMaterial* element) { m_materials = element; }
    void SetTextures(YRyxLayerElementTexture* element) { m_textures = element; }
    void SetPolygonGroups(YRyxLayerElementPolygonGroup* element) { m_polygonGroups = element; }
    void SetUVs(YRyxLayerElementUV* element) { m_uvs = element; }
    void SetVertexColors(YRyxLayerElementVertexColor* element) { m_vertexColors = element; }

    // Null for an empty slot or a kind outside 1 to 6.
    YRyxLayerElement* GetLayerElementOfType(int type) const;

    // Destroys every element.
    void Clear();

    // When control points are made anew, point k from point from[k]: every element by control
    // point but skip follows its points.
    void FollowPoints(const std::vector<int>& from, const YRyxLayerElement* skip = nullptr);

private:
    YRyxLayerElementNormal* m_normals = nullptr;
    YRyxLayerElementMaterial* m_materials = nullptr;
    YRyxLayerElementTexture* m_textures = nullptr;
    YRyxLayerElementPolygonGroup* m_polygonGroups = nullptr;
    YRyxLayerElementUV* m_uvs = nullptr;
    YRyxLayerElementVertexColor* m_vertexColors = nullptr;
};

} // namespace ryxsdk_600
