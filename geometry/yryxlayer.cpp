// Layers: slots, lookup by kind, deep copy.
#include "geometry/yryxlayer.h"

namespace ryxsdk_600
{

namespace
{

// A new element of the same kind with the source's modes and arrays (the array's block size kept).
template <class Element> Element* CopyOf(const Element* source)
{
    // The copy is made through the slot's own type, so a texture element keeps its blend mode and
    // alpha too. An empty slot copies as an empty slot.
    return source ? new Element(*source) : nullptr;
}

} // namespace

YRyxLayer::~YRyxLayer()
{
    Clear();
}

YRyxLayer& YRyxLayer::operator=(const YRyxLayer& source)
{
    // Without this test Clear would destroy the very elements that are about to be copied.
    if (&source == this) return *this;
    Clear();
    m_normals = CopyOf(source.m_normals);
    m_materials = CopyOf(source.m_materials);
    m_textures = CopyOf(source.m_textures);
    m_polygonGroups = CopyOf(source.m_polygonGroups);
    m_uvs = CopyOf(source.m_uvs);
    m_vertexColors = CopyOf(source.m_vertexColors);
    return *this;
}

YRyxLayerElement* YRyxLayer::GetLayerElementOfType(int type) const
{
    switch (type)
    {
    case YRyxLayerElement::eNormal:
        return m_normals;
    case YRyxLayerElement::eMaterial:
        return m_materials;
    case YRyxLayerElement::eTexture:
        return m_textures;
    case YRyxLayerElement::ePolygonGroup:
        return m_polygonGroups;
    case YRyxLayerElement::eUV:
        return m_uvs;
    case YRyxLayerElement::eVertexColor:
        return m_vertexColors;
    default:
        return nullptr;
    }
}

void YRyxLayer::Clear()
{
    delete m_normals;
    delete m_materials;
    delete m_textures;
    delete m_polygonGroups;
    delete m_uvs;
    delete m_vertexColors;
    // The layer stays in use after Clear: the destructor and operator= call it again, and a
    // pointer left in a slot would be deleted twice.
    m_normals = nullptr;
    m_materials = nullptr;
    m_textures = nullptr;
    m_polygonGroups = nullptr;
    m_uvs = nullptr;
    m_vertexColors = nullptr;
}

namespace
{
template <class T> void FollowPointsOf(YRyxLayerElementTemplate<T>* element, const std::vector<int>& from, const YRyxLayerElement* skip)
{
    // Only an element by control point has an entry per point. The others are keyed by corner,
    // polygon or nothing, so new points leave them as they are.
    if (!element || element == skip || element->mMappingMode != YRyxLayerElement::eByControlPoint) return;
    // The entries are rewritten in place, so they are read from a copy. With from = {2, 0}, entry
    // 0 takes old entry 2, and entry 1 then needs old entry 0, which is already overwritten.
    const YRyxLayerElementTemplate<T> source = *element;
    YFollowEntries(*element, source, from);
}
} // namespace

void YRyxLayer::FollowPoints(const std::vector<int>& from, const YRyxLayerElement* skip)
{
    FollowPointsOf(m_normals, from, skip);
    FollowPointsOf(m_materials, from, skip);
    FollowPointsOf(m_textures, from, skip);
    FollowPointsOf(m_polygonGroups, from, skip);
    FollowPointsOf(m_uvs, from, skip);
    FollowPointsOf(m_vertexColors, from, skip);
}

} // namespace ryxsdk_600
