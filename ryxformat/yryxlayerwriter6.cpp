// The version 6 mesh fields and the geometry tail that meshes, NURBS surfaces and patches share:
// "GeometryVersion", one block per layer element of each kind (numbered per kind and geometry),
// material and texture entries written as positions among the owner node's connections, and the
// "Layer" blocks that list each layer's elements by kind and number.
#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

#include "geometry/yryxgeometry.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxshape.h"
#include "geometry/yryxtexture.h"
#include "objectmodel/yryxpropertyhandler.h"
#include "ryxfile/iryxobject.h"
#include "ryxformat/yryxformatfields.h"
#include "ryxformat/yryxlayernames.h"
#include "ryxformat/yryxmeshfields.h"
#include "ryxformat/yryxnamesakes.h"
#include "ryxformat/yryxwriterryx.h"
#include "ryxformat/yryxwriterryx6.h"
#include "scene/yryxnode.h"

namespace ryxsdk_600
{

namespace
{
using Layer = YRyxLayer;

bool IsMesh(const YRyxLayerContainer& container)
{
    return const_cast<YRyxLayerContainer&>(container).GetAttributeType() == YRyxNodeAttribute::eMesh;
}

// Calls write(i) for i from 0 to count - 1, passing over the empty polygons' positions when the
// array is one entry per polygon.
template <class Write> void ForEachKept(int count, bool perPolygon, const std::vector<int>& emptyPolygons, Write write)
{
    auto skip = emptyPolygons.begin();
    for (int i = 0; i < count; ++i)
    {
        if (perPolygon)
        {
            while (skip != emptyPolygons.end() && *skip < i)
                ++skip;
            if (skip != emptyPolygons.end() && *skip == i) continue;
        }
        write(i);
    }
}

// Which array of an element holds one entry per polygon: the direct one for "Direct", else the
// index array.
bool DirectPerPolygon(const YRyxLayerElement& element)
{
    return element.mMappingMode == YRyxLayerElement::eByPolygon && element.mReferenceMode == YRyxLayerElement::eDirect;
}
bool IndexPerPolygon(const YRyxLayerElement& element)
{
    return element.mMappingMode == YRyxLayerElement::eByPolygon && element.mReferenceMode != YRyxLayerElement::eDirect;
}

// The position of the last connection of the handler's sub-plug for the class that is the
// object's handler, counted from the first; -1 when none is.
int LastConnectionOf(YRyxPropertyHandler* handler, int classId, YRyxObject* object)
{
    YRyxPropertyHandler* wanted = object != nullptr ? object->GetPropertyHandler() : nullptr;
    if (handler == nullptr || wanted == nullptr) return -1;
    for (int i = handler->GetSrcCount(classId) - 1; i >= 0; --i)
        if (handler->GetSrc(classId, i) == wanted) return i;
    return -1;
}

// The position of each source's last connection in the handler's sub-plug for a class, taken once
// for all the entries of an element kind of a geometry: a search per entry would grow with the
// square of the node's materials or textures. Gives what LastConnectionOf gives.
class LastConnections
{
public:
    LastConnections(YRyxPropertyHandler* handler, int classId)
    {
        if (handler == nullptr) return;
        const int count = handler->GetSrcCount(classId);
        m_positions.reserve(std::size_t(std::max(count, 0)));
        // a later connection of the same source replaces an earlier one: the last one counts
        for (int i = 0; i < count; ++i)
            m_positions[handler->GetSrc(classId, i)] = i;
    }

    int Of(YRyxObject* object) const
    {
        const YPlug* wanted = object != nullptr ? object->GetPropertyHandler() : nullptr;
        if (wanted == nullptr) return -1;
        const auto found = m_positions.find(wanted);
        return found == m_positions.end() ? -1 : found->second;
    }

    // The number written for the index-to-direct entry at that position, as MapToConnection.
    template <class T> int OfEntry(YRyxLayerElementTemplate<T*>& element, int position) const
    {
        if (!element.mIndexArray.ValidateIndex(position)) return -1;
        const int entry = element.mIndexArray[position];
        if (!element.mDirectArray.ValidateIndex(entry)) return -1;
        return Of(element.mDirectArray[entry]);
    }

private:
    std::unordered_map<const YPlug*, int> m_positions;
};

template <class T>
int MapToConnection(YRyxPropertyHandler* handler, YRyxLayerElementTemplate<T*>& element, int position, int classId)
{
    if (!element.mIndexArray.ValidateIndex(position)) return -1;
    const int entry = element.mIndexArray[position];
    if (!element.mDirectArray.ValidateIndex(entry)) return -1;
    return LastConnectionOf(handler, classId, element.mDirectArray[entry]);
}
} // namespace

// ---- the mesh fields ----

void YRyxWriterRyx6::WriteYRyxMesh(YRyxMesh& mesh)
{
    if (mesh.GetControlPointsCount() <= 0) return;
    YRyxNodeAttribute::Hold hold(&mesh);
    m_emptyPolygons.clear();
    for (int i = 0; i < mesh.GetPolygonCount(); ++i)
        if (mesh.GetPolygonSize(i) <= 0) m_emptyPolygons.push_back(i);
    WriteYRyxMeshVertices(mesh);
    WriteYRyxMeshPolyVertexIndex(mesh);
    WriteYRyxGeometry(mesh);
    m_emptyPolygons.clear();
}

void YRyxWriterRyx6::WriteYRyxMeshVertices(YRyxMesh& mesh)
{
    YRyxWriteMeshVertices(*m_file, mesh);
}

void YRyxWriterRyx6::WriteYRyxMeshPolyVertexIndex(YRyxMesh& mesh)
{
    YRyxWriteMeshPolygonVertexIndex(*m_file, mesh);
}

// ---- the geometry tail ----

bool YRyxWriterRyx6::WriteYRyxGeometry(YRyxGeometry& geometry)
{
    YRyxNodeAttribute::Hold hold(&geometry);
    YRyxWriteField(*m_file, "GeometryVersion", 124);
    ElementNumbers numbers;
    if (IsMesh(geometry))
    {
        WriteYRyxLayerElementNormals(geometry, numbers);
        WriteYRyxLayerElementPolygonGroups(geometry, numbers);
        WriteYRyxLayerElementVertexColors(geometry, numbers);
        WriteYRyxLayerElementUVs(geometry, numbers);
    }
    WriteYRyxLayerElementMaterials(geometry, numbers);
    WriteYRyxLayerElementTextures(geometry, numbers);
    WriteYRyxLayers(geometry, numbers);
    for (int i = 0; i < geometry.GetShapeCount(); ++i)
        if (YRyxShape* shape = geometry.GetShape(i)) WriteYRyxShape(*shape, geometry.GetShapeName(i), geometry);
    return true;
}

namespace
{
// One element block: "Version", the two mode names, then the kind's fields through write.
template <class Write>
void WriteElementBlock(IRyxObject& file, int type, int number, const YRyxLayerElement& element, int reference,
                       Write write)
{
    file.FieldWriteBegin(kRyxLayerElementBlockNames[type]);
    file.FieldWriteI(number);
    YRyxWriteBlockAndEnd(file,
                         [&]
                         {
                             YRyxWriteField(file, "Version", 100);
                             YRyxWriteField(file, "MappingInformationType",
                                            YRyxLayerName(kRyxMappingNames, element.mMappingMode));
                             YRyxWriteField(file, "ReferenceInformationType",
                                            YRyxLayerName(kRyxReferenceNames, reference));
                             write();
                         });
}

// Visits the elements of one kind in layer order; those skip passes over get no number. An
// element written in another form than it is stored says the reference mode written gives it.
template <class Element, class Skip, class Write>
void WriteElements(IRyxObject& file, YRyxLayerContainer& container, int type,
                   std::unordered_map<const YRyxLayerElement*, int>& numbers,
                   Skip skip, Write write, int (*written)(const YRyxLayerElement&) = nullptr)
{
    int number = 0;
    for (int i = 0; i < container.GetLayerCount(); ++i)
    {
        YRyxLayer* layer = container.GetLayer(i);
        auto* element = layer != nullptr ? static_cast<Element*>(layer->GetLayerElementOfType(type)) : nullptr;
        if (element == nullptr || skip(*element)) continue;
        numbers[element] = number;
        const int reference = written ? written(*element) : int(element->mReferenceMode);
        WriteElementBlock(file, type, number++, *element, reference, [&] { write(*element); });
    }
}

bool Never(const YRyxLayerElement&)
{
    return false;
}
bool IsDirect(const YRyxLayerElement& element)
{
    return element.mReferenceMode == YRyxLayerElement::eDirect;
}
// A "Direct" element of materials or textures that holds none: a read would give it every object
// of the node.
template <class Element> bool IsEmptyDirect(const YRyxLayerElement& element)
{
    return element.mReferenceMode == YRyxLayerElement::eDirect &&
           static_cast<const Element&>(element).mDirectArray.GetCount() == 0;
}
// Polygon groups whose numbers are in the direct array (direct, or an index into a direct array
// that holds some).
bool GroupsByValue(const YRyxLayerElement& element)
{
    const auto& groups = static_cast<const YRyxLayerElementPolygonGroup&>(element);
    return element.mReferenceMode != YRyxLayerElement::eIndex && groups.mDirectArray.GetCount() > 0;
}
bool IsIndex(const YRyxLayerElement& element)
{
    return element.mReferenceMode == YRyxLayerElement::eIndex;
}
// Normals given through their index, which the file's normals do not hold (an element without
// indices is written as it stands).
bool IsIndexedNormals(const YRyxLayerElement& element)
{
    return element.mReferenceMode != YRyxLayerElement::eDirect &&
           static_cast<const YRyxLayerElementNormal&>(element).mIndexArray.GetCount() > 0;
}
} // namespace

void YRyxWriterRyx6::WriteYRyxLayerElementNormals(YRyxLayerContainer& container, ElementNumbers& numbers)
{
    IRyxObject& file = *m_file;
    WriteElements<YRyxLayerElementNormal>(
        file, container, YRyxLayerElement::eNormal, numbers, Never,
        [&](YRyxLayerElementNormal& element)
        {
            // The file's normals have no index: indexed ones are written as each entry's own normal.
            const bool indexed = IsIndexedNormals(element);
            const auto write = [&](const YRyxVector4& normal)
            {
                for (int c = 0; c < 3; ++c)
                    file.FieldWriteD(normal.mData[c]);
            };
            file.FieldWriteBegin("Normals");
            if (!indexed)
                ForEachKept(element.mDirectArray.GetCount(), DirectPerPolygon(element), m_emptyPolygons,
                            [&](int i) { write(element.mDirectArray[i]); });
            else
                ForEachKept(element.mIndexArray.GetCount(), IndexPerPolygon(element), m_emptyPolygons,
                            [&](int i)
                            {
                                const int at = element.mIndexArray[i];
                                write(element.mDirectArray.ValidateIndex(at) ? element.mDirectArray[at] : YRyxVector4());
                            });
            file.FieldWriteEnd();
        },
        [](const YRyxLayerElement& element)
        { return IsIndexedNormals(element) ? int(YRyxLayerElement::eDirect) : int(element.mReferenceMode); });
}

namespace
{
// The entries of a material or texture element: unchanged for "Index"; for "IndexToDirect", each
// entry other than -1 as the number map gives its position, searched once per direct position.
// An element whose index array cannot name its objects ("Direct", or an empty index array beside
// objects) has the connection number of each object instead, as direct gives it, so that a read
// puts the same objects back in it.
template <class Element, class Map, class Direct>
void WriteObjectEntries(IRyxObject& file, const char* name, Element& element, const std::vector<int>& emptyPolygons,
                        Map map, Direct direct)
{
    if (element.mReferenceMode == YRyxLayerElement::eDirect ||
        (element.mIndexArray.GetCount() == 0 && element.mDirectArray.GetCount() > 0))
    {
        file.FieldWriteBegin(name);
        ForEachKept(element.mDirectArray.GetCount(), DirectPerPolygon(element), emptyPolygons,
                    [&](int i) { file.FieldWriteI(direct(i)); });
        file.FieldWriteEnd();
        return;
    }
    const bool toDirect = element.mReferenceMode == YRyxLayerElement::eIndexToDirect;
    std::vector<int> byPosition(std::size_t(toDirect ? element.mDirectArray.GetCount() : 0), -2);
    file.FieldWriteBegin(name);
    ForEachKept(element.mIndexArray.GetCount(), IndexPerPolygon(element), emptyPolygons,
                [&](int i)
                {
                    const int entry = element.mIndexArray[i];
                    if (!toDirect || entry == -1)
                        file.FieldWriteI(entry);
                    else if (!element.mDirectArray.ValidateIndex(entry))
                        file.FieldWriteI(-1);
                    else
                    {
                        int& number = byPosition[std::size_t(entry)];
                        if (number == -2) number = map(i);
                        file.FieldWriteI(number);
                    }
                });
    file.FieldWriteEnd();
}
} // namespace

void YRyxWriterRyx6::WriteYRyxLayerElementMaterials(YRyxLayerContainer& container, ElementNumbers& numbers)
{
    IRyxObject& file = *m_file;
    YRyxNode* owner = container.GetNode();
    YRyxPropertyHandler* handler = owner != nullptr ? owner->GetPropertyHandler() : nullptr;
    // one table for all the layers: a layer of a material of its own would otherwise make it again
    std::optional<LastConnections> made;
    WriteElements<YRyxLayerElementMaterial>(
        file, container, YRyxLayerElement::eMaterial, numbers, IsEmptyDirect<YRyxLayerElementMaterial>,
        [&](YRyxLayerElementMaterial& element)
        {
            const LastConnections& connections = made ? *made : made.emplace(handler, YRyxMaterial::GetClassID());
            WriteObjectEntries(
                file, "Materials", element, m_emptyPolygons, [&](int i) { return connections.OfEntry(element, i); },
                [&](int i) { return connections.Of(element.mDirectArray[i]); });
        });
}

void YRyxWriterRyx6::WriteYRyxLayerElementTextures(YRyxLayerContainer& container, ElementNumbers& numbers)
{
    IRyxObject& file = *m_file;
    YRyxNode* owner = container.GetNode();
    YRyxPropertyHandler* handler = owner != nullptr ? owner->GetPropertyHandler() : nullptr;
    std::optional<LastConnections> made;
    WriteElements<YRyxLayerElementTexture>(
        file, container, YRyxLayerElement::eTexture, numbers, IsEmptyDirect<YRyxLayerElementTexture>,
        [&](YRyxLayerElementTexture& element)
        {
            YRyxWriteField(file, "BlendMode", YRyxLayerName(kRyxBlendNames, element.mBlendMode));
            file.FieldWriteBegin("TextureAlpha");
            file.FieldWriteD(element.mAlpha);
            file.FieldWriteEnd();
            const LastConnections& connections = made ? *made : made.emplace(handler, YRyxTexture::GetClassID());
            WriteObjectEntries(
                file, "TextureId", element, m_emptyPolygons, [&](int i) { return connections.OfEntry(element, i); },
                [&](int i) { return connections.Of(element.mDirectArray[i]); });
        });
}

void YRyxWriterRyx6::WriteYRyxLayerElementPolygonGroups(YRyxLayerContainer& container, ElementNumbers& numbers)
{
    IRyxObject& file = *m_file;
    WriteElements<YRyxLayerElementPolygonGroup>(
        file, container, YRyxLayerElement::ePolygonGroup, numbers, IsEmptyDirect<YRyxLayerElementPolygonGroup>,
        [&](YRyxLayerElementPolygonGroup& element)
        {
            // The file holds the group numbers themselves: numbers given directly or through an
            // index into them are written as the numbers.
            file.FieldWriteBegin("PolygonGroup");
            if (GroupsByValue(element))
                ForEachKept(element.mDirectArray.GetCount() > 0 && IsDirect(element) ? element.mDirectArray.GetCount()
                                                                                     : element.mIndexArray.GetCount(),
                            element.mMappingMode == YRyxLayerElement::eByPolygon, m_emptyPolygons,
                            [&](int i)
                            {
                                const int at = IsDirect(element) ? i : element.mIndexArray[i];
                                file.FieldWriteI(element.mDirectArray.ValidateIndex(at) ? element.mDirectArray[at] : -1);
                            });
            else
                ForEachKept(element.mIndexArray.GetCount(), IndexPerPolygon(element), m_emptyPolygons,
                            [&](int i) { file.FieldWriteI(element.mIndexArray[i]); });
            file.FieldWriteEnd();
        },
        [](const YRyxLayerElement& element)
        { return GroupsByValue(element) ? int(YRyxLayerElement::eIndex) : int(element.mReferenceMode); });
}

void YRyxWriterRyx6::WriteYRyxLayerElementVertexColors(YRyxLayerContainer& container, ElementNumbers& numbers)
{
    IRyxObject& file = *m_file;
    WriteElements<YRyxLayerElementVertexColor>(
        file, container, YRyxLayerElement::eVertexColor, numbers, IsIndex,
        [&](YRyxLayerElementVertexColor& element)
        {
            file.FieldWriteBegin("Colors");
            ForEachKept(element.mDirectArray.GetCount(), DirectPerPolygon(element), m_emptyPolygons,
                        [&](int i)
                        {
                            const YRyxColor& color = element.mDirectArray[i];
                            file.FieldWriteD(color.mRed);
                            file.FieldWriteD(color.mGreen);
                            file.FieldWriteD(color.mBlue);
                            file.FieldWriteD(color.mAlpha);
                        });
            file.FieldWriteEnd();
            if (element.mReferenceMode != YRyxLayerElement::eIndexToDirect) return;
            file.FieldWriteBegin("ColorIndex");
            ForEachKept(element.mIndexArray.GetCount(), IndexPerPolygon(element), m_emptyPolygons,
                        [&](int i) { file.FieldWriteI(element.mIndexArray[i]); });
            file.FieldWriteEnd();
        });
}

void YRyxWriterRyx6::WriteYRyxLayerElementUVs(YRyxLayerContainer& container, ElementNumbers& numbers)
{
    IRyxObject& file = *m_file;
    WriteElements<YRyxLayerElementUV>(file, container, YRyxLayerElement::eUV, numbers, IsIndex,
                                      [&](YRyxLayerElementUV& element)
                                      {
                                          file.FieldWriteBegin("UV");
                                          ForEachKept(element.mDirectArray.GetCount(), DirectPerPolygon(element),
                                                      m_emptyPolygons,
                                                      [&](int i)
                                                      {
                                                          file.FieldWriteD(element.mDirectArray[i].mData[0]);
                                                          file.FieldWriteD(element.mDirectArray[i].mData[1]);
                                                      });
                                          file.FieldWriteEnd();
                                          if (element.mReferenceMode != YRyxLayerElement::eIndexToDirect) return;
                                          file.FieldWriteBegin("UVIndex");
                                          ForEachKept(element.mIndexArray.GetCount(), IndexPerPolygon(element),
                                                      m_emptyPolygons,
                                                      [&](int i) { file.FieldWriteI(element.mIndexArray[i]); });
                                          file.FieldWriteEnd();
                                      });
}

void YRyxWriterRyx6::WriteYRyxLayers(YRyxLayerContainer& container, ElementNumbers& numbers)
{
    static constexpr int kEntryOrder[] = {YRyxLayerElement::eNormal,       YRyxLayerElement::eMaterial,
                                          YRyxLayerElement::eTexture,      YRyxLayerElement::ePolygonGroup,
                                          YRyxLayerElement::eUV,           YRyxLayerElement::eVertexColor};
    IRyxObject& file = *m_file;
    int number = 0;
    for (int i = 0; i < container.GetLayerCount(); ++i)
    {
        YRyxLayer* layer = container.GetLayer(i);
        if (layer == nullptr) continue;
        bool any = false;
        for (int type : kEntryOrder)
            any = any || layer->GetLayerElementOfType(type) != nullptr;
        if (!any) continue;
        file.FieldWriteBegin("Layer");
        file.FieldWriteI(number++);
        YRyxWriteBlockAndEnd(file,
                             [&]
                             {
                                 YRyxWriteField(file, "Version", 100);
                                 for (int type : kEntryOrder)
                                 {
                                     const auto found = numbers.find(layer->GetLayerElementOfType(type));
                                     if (found == numbers.end()) continue;
                                     YRyxWriteBlockField(file, "LayerElement",
                                                         [&]
                                                         {
                                                             YRyxWriteField(file, "Type", kRyxLayerElementBlockNames[type]);
                                                             YRyxWriteField(file, "TypedIndex", found->second);
                                                         });
                                 }
                             });
    }
}

int YRyxWriterRyx6::MapLayeredMaterialIndexToConnectionIndex(YRyxPropertyHandler* handler,
                                                             YRyxLayerElementTemplate<YRyxMaterial*>& element,
                                                             int position)
{
    return MapToConnection(handler, element, position, YRyxMaterial::GetClassID());
}

int YRyxWriterRyx6::MapLayeredTextureIndexToConnectionIndex(YRyxPropertyHandler* handler,
                                                            YRyxLayerElementTemplate<YRyxTexture*>& element,
                                                            int position)
{
    return MapToConnection(handler, element, position, YRyxTexture::GetClassID());
}

// ---- the attribute dispatch of both writers ----

void YRyxWriterRyxBase::WriteYRyxMesh(YRyxNode& node)
{
    YRyxMesh* mesh = node.GetMesh();
    if (mesh == nullptr) return;
    if (IsVersion5())
    {
        static_cast<YRyxWriterRyx*>(this)->WriteYRyxMesh(*mesh);
        return;
    }
    static_cast<YRyxWriterRyx6*>(this)->WriteYRyxMesh(*mesh);
    // The group numbers the polygons were begun with are kept only as a polygon-group element; 0
    // and -1 are no group.
    if (mesh->GetControlPointsCount() <= 0 || mesh->GetLayerIndex(0, YRyxLayerElement::ePolygonGroup) >= 0) return;
    for (int p = 0; p < mesh->GetPolygonCount(); ++p)
        if (mesh->GetPolygonGroup(p) > 0)
        {
            AddRemark(("A version 6 file has no place for the group numbers polygons were begun with, beside no "
                       "polygon-group element (they come back -1): node \"" +
                       std::string(YRyxFileName(node.GetName())) + "\"")
                          .c_str());
            return;
        }
}

} // namespace ryxsdk_600
