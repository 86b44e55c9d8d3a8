// Layer containers: the layer list and its lookups by kind.
#include "geometry/yryxlayercontainer.h"

#include <climits>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

#include "foundation/yarrayowned.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxtexture.h"
#include "objectmodel/yryxpropertyhandler.h"
#include "scene/yryxentity.h"
#include "scene/yryxnode.h"
#include "scene/yryxsdkmanager.h"

namespace ryxsdk_600
{

namespace
{
// Compares addresses and does not read the object, which may be partway through its destructor.
// The loop goes on after a match, since an array written directly can name the object more than
// once.
template <class Element> void NullEntries(Element* element, const void* object)
{
    if (!element) return;
    for (int i = 0; i < element->mDirectArray.GetCount(); ++i)
        if (element->mDirectArray[i] == object) element->mDirectArray[i] = nullptr;
}
} // namespace

YRyxLayerContainer::YRyxLayerContainer(YRyxSdkManager& manager) : YRyxNodeAttribute(manager)
{
    std::vector<YRyxLayerContainer*>& live = manager.m_layerContainers;
    // The position is kept so that the destructor can take the container out of the list without
    // searching it.
    m_livePosition = live.size();
    live.push_back(this);
}

YRyxLayerContainer::~YRyxLayerContainer()
{
    // Its media leave the registry, which forgets the container.
    UnsetEntity();
    // The layers go only after UnsetEntity, which walks them to find the objects to unlist.
    ClearLayers();
    std::vector<YRyxLayerContainer*>& live = GetSdkManager().m_layerContainers;
    if (m_livePosition >= live.size() || live[m_livePosition] != this) return;
    // The last container fills the gap and learns its new position. With A, B, C in the list and B
    // leaving, C moves to place 1, its position becomes 1 and the last place is dropped. When this
    // container is itself the last, both assignments change nothing. The order of the list is not
    // kept, so nothing may rely on it.
    live[m_livePosition] = live.back();
    live[m_livePosition]->m_livePosition = m_livePosition;
    live.pop_back();
}

// Reaches the containers through the manager's live list, which the constructor and destructor
// keep up to date. Direct arrays are cleaned whatever the reference mode, so a later change of
// mode does not bring a dead pointer back.
void YRyxLayerContainer::ForgetObject(YRyxSdkManager& manager, const void* object)
{
    if (!object) return;
    for (YRyxLayerContainer* container : manager.m_layerContainers)
        for (int i = 0; i < container->m_layers.GetCount(); ++i)
        {
            NullEntries(container->m_layers[i]->GetMaterials(), object);
            NullEntries(container->m_layers[i]->GetTextures(), object);
        }
}

int YRyxLayerContainer::CreateLayer()
{
    return YAppendOwned(m_layers, std::make_unique<YRyxLayer>());
}

void YRyxLayerContainer::ClearLayers()
{
    // RemoveLast takes the pointer out of the list before the layer is deleted, so the list does
    // not hold a destroyed layer.
    while (m_layers.GetCount() > 0)
        delete m_layers.RemoveLast();
}

void YRyxLayerContainer::CopyLayers(const YRyxLayerContainer& source)
{
    // Copying onto itself would clear the source before it is read.
    if (&source == this) return;
    ClearLayers();
    // The list was just emptied, so CreateLayer returns i and the layers keep their indexes. The
    // layer assignment then makes the deep copy.
    for (int i = 0; i < source.GetLayerCount(); ++i)
        *m_layers[CreateLayer()] = *source.m_layers[i];
}

int YRyxLayerContainer::GetLayerCount(int type) const
{
    int count = 0;
    for (int i = 0; i < m_layers.GetCount(); ++i)
        if (m_layers[i]->GetLayerElementOfType(type)) ++count;
    return count;
}

YRyxLayer* YRyxLayerContainer::GetLayer(int index) const
{
    return m_layers.ValidateIndex(index) ? m_layers[index] : nullptr;
}

int YRyxLayerContainer::GetLayerIndex(int n, int type) const
{
    if (n < 0) return -1;
    // The test of n runs only for layers that hold the kind, so n counts those down. With the kind
    // in layers 0, 2 and 3 and n = 1, layer 0 lowers n to 0, layer 1 is passed over and layer 2 is
    // returned.
    for (int i = 0; i < m_layers.GetCount(); ++i)
        if (m_layers[i]->GetLayerElementOfType(type) && n-- == 0) return i;
    return -1;
}

int YRyxLayerContainer::GetLayerTypedIndex(int index, int type) const
{
    if (!m_layers.ValidateIndex(index)) return -1;
    int count = 0;
    for (int i = 0; i <= index; ++i)
        if (m_layers[i]->GetLayerElementOfType(type)) ++count;
    // With the kind in layers 0 and 2, index 2 gives 1. Index 1 gives 0 although layer 1 lacks the
    // kind, so the result is the layer's own place among its kind only when that layer holds it.
    // Before the first such layer it is -1.
    return count - 1;
}

void YRyxLayerContainer::Copy(const YRyxLayerContainer& source, YRyxSdkManager& /*manager*/)
{
    CopyLayers(source);
}

int YRyxLayerContainer::ConnectedCount(int classId) const
{
    YRyxNode* node = GetNode();
    YRyxPropertyHandler* handler = node ? node->GetPropertyHandler() : nullptr;
    return handler ? handler->GetSrcCount(classId) : 0;
}

YRyxObject* YRyxLayerContainer::Connected(int classId, int i) const
{
    // A count above i also proves that there is a node with a property handler, which the next
    // line uses unchecked.
    if (i < 0 || i >= ConnectedCount(classId)) return nullptr;
    YPlug* source = GetNode()->GetPropertyHandler()->GetSrc(classId, i);
    // The class test comes before the cast, as GetSrc gives a plain YPlug. A source that fails it
    // gives null.
    return source && source->Is(classId) ? static_cast<YRyxPropertyHandler*>(source)->GetYRyxObject() : nullptr;
}

namespace
{

// The number of distinct values in the array, counted no further than cap. Values below cap are
// marked in a table; the others, at most cap of them, go to a set.
int DistinctUpTo(const YArrayTemplate<int>& values, int cap)
{
    if (cap <= 0) return 0;
    std::vector<bool> seen(static_cast<std::size_t>(cap));
    std::unordered_set<int> others;
    int distinct = 0;
    // Stops as soon as cap is reached. With values {0, 0, 7, 1} and cap 2, the first 0 is marked
    // in the table, the second is a repeat, 7 goes to the set and makes 2, and the final 1 is not
    // looked at.
    for (int i = 0; i < values.GetCount() && distinct < cap; ++i)
    {
        const int value = values[i];
        bool fresh;
        if (value >= 0 && value < cap)
        {
            fresh = !seen[static_cast<std::size_t>(value)];
            seen[static_cast<std::size_t>(value)] = true;
        }
        else
        {
            fresh = others.insert(value).second;
        }
        if (fresh) ++distinct;
    }
    return distinct;
}

} // namespace

template <class T> int YRyxLayerContainer::ObjectCount(YRyxLayerElementTemplate<T*>* element, int classId) const
{
    if (!element) return 0;
    // Null entries count as well, so this is the range of positions for ObjectAt and not the
    // number of objects present.
    if (element->mReferenceMode != YRyxLayerElement::eIndex) return element->mDirectArray.GetCount();
    // The smaller of the distinct indexes and the connections.
    return DistinctUpTo(element->mIndexArray, ConnectedCount(classId));
}

template <class T>
T* YRyxLayerContainer::ObjectAt(YRyxLayerElementTemplate<T*>* element, int i, int classId, YRyxObject::ENameSpace space) const
{
    if (!element) return nullptr;
    if (element->mReferenceMode != YRyxLayerElement::eIndex)
        return element->mDirectArray.ValidateIndex(i) ? element->mDirectArray[i] : nullptr;
    // In index mode i is a position among the node's connections, not a value of the index array.
    // A connected object with another name space gives null, so a position below ObjectCount can
    // still give null.
    YRyxObject* object = Connected(classId, i);
    return object && object->GetNameSpace() == space ? static_cast<T*>(object) : nullptr;
}

// Searches the direct array whatever the reference mode, so an object that is merely connected to
// the node is not found. The name first gets the kind's prefix through PrefixName. The comparison
// is exact, case included, and the first match wins.
template <class T> int YRyxLayerContainer::ObjectIndex(YRyxLayerElementTemplate<T*>* element, const char* prefix, const char* name)
{
    if (!element || !name) return -1;
    const YString full = YRyxSdkManager::PrefixName(prefix, name);
    for (int i = 0; i < element->mDirectArray.GetCount(); ++i)
    {
        const T* object = element->mDirectArray[i];
        if (object && std::strcmp(object->GetName(), full.ToChars()) == 0) return i;
    }
    return -1;
}

YRyxLayer* YRyxLayerContainer::LayerAt(unsigned int layer) const
{
    // The range is tested before the cast: -1 passed as unsigned arrives as 4294967295 and gives
    // null.
    return layer <= static_cast<unsigned int>(INT_MAX) ? GetLayer(static_cast<int>(layer)) : nullptr;
}

YRyxLayer* YRyxLayerContainer::LayerToAddTo(unsigned int layer)
{
    // A wrapped negative index would create layers until memory runs out.
    if (layer > static_cast<unsigned int>(INT_MAX)) return nullptr;
    // Adding to layer 3 of a container with one layer creates layers 1, 2 and 3, of which 1 and 2
    // stay empty.
    while (layer >= static_cast<unsigned int>(m_layers.GetCount()))
        CreateLayer();
    return GetLayer(static_cast<int>(layer));
}

int YRyxLayerContainer::GTC(unsigned int layer) const
{
    YRyxLayer* found = LayerAt(layer);
    return found ? ObjectCount(found->GetTextures(), YRyxTexture::GetClassID()) : 0;
}

YRyxTexture* YRyxLayerContainer::GT(int i, unsigned int layer) const
{
    YRyxLayer* found = LayerAt(layer);
    return found ? ObjectAt(found->GetTextures(), i, YRyxTexture::GetClassID(), YRyxObject::eTexture) : nullptr;
}

int YRyxLayerContainer::GTI(const char* name, unsigned int layer) const
{
    YRyxLayer* found = LayerAt(layer);
    return found ? ObjectIndex(found->GetTextures(), "Texture::", name) : -1;
}

int YRyxLayerContainer::GMC(unsigned int layer) const
{
    YRyxLayer* found = LayerAt(layer);
    return found ? ObjectCount(found->GetMaterials(), YRyxMaterial::GetClassID()) : 0;
}

YRyxMaterial* YRyxLayerContainer::GM(int i, unsigned int layer) const
{
    YRyxLayer* found = LayerAt(layer);
    return found ? ObjectAt(found->GetMaterials(), i, YRyxMaterial::GetClassID(), YRyxObject::eMaterial) : nullptr;
}

int YRyxLayerContainer::GMI(const char* name, unsigned int layer) const
{
    YRyxLayer* found = LayerAt(layer);
    return found ? ObjectIndex(found->GetMaterials(), "Material::", name) : -1;
}

// The member pointers choose the slot and the registry's list, so one body serves textures and
// materials. A null object is accepted: it takes an entry, or finds an earlier null one, and is
// not listed with the registry.
template <class T, class Element>
int YRyxLayerContainer::AddTo(unsigned int layer, T* object, Element* (YRyxLayer::*get)() const,
                              void (YRyxLayer::*set)(Element*), bool (YRyxEntity::*list)(T*))
{
    // An object of another manager is refused: its manager would destroy it under the layer.
    if (object && &object->GetSdkManager() != &GetSdkManager()) return -1;
    YRyxLayer* found = LayerToAddTo(layer);
    if (!found) return -1;
    // A new element has no mapping mode yet. Its reference mode is index to direct for textures
    // and direct for materials.
    if (!(found->*get)()) (found->*set)(new Element);
    Element* element = (found->*get)();
    // A search: callers may write the public array directly, so no index of it could be trusted.
    const int existing = element->mDirectArray.Find(object);
    // Returns before the registry is told: the entry was there already, and a second count would
    // have no entry of its own for Unregister to take back.
    if (existing >= 0) return existing;
    const int index = AddDoubling(element->mDirectArray, object);
    YRequireGrowth(index >= 0);
    // The registry counts the object once the layer holds it, and not when it could not.
    if (m_entity && object)
    {
        try
        {
            (m_entity->*list)(object);
        }
        catch (...)
        {
            // Without this the entry would stay uncounted, and Unregister would later remove a
            // count that was not given. Layers and an element made on the way stay.
            element->mDirectArray.RemoveLast();
            throw;
        }
    }
    return index;
}

// The pointer is cast unchecked, so the caller must pass the address of a YRyxTexture or null.
int YRyxLayerContainer::AT(void* texture, unsigned int layer)
{
    return AddTo(layer, static_cast<YRyxTexture*>(texture), &YRyxLayer::GetTextures, &YRyxLayer::SetTextures,
                 &YRyxEntity::AddTexture);
}

int YRyxLayerContainer::AM(void* material, unsigned int layer)
{
    return AddTo(layer, static_cast<YRyxMaterial*>(material), &YRyxLayer::GetMaterials, &YRyxLayer::SetMaterials,
                 &YRyxEntity::AddMaterial);
}

void YRyxLayerContainer::SetEntity(YRyxEntity* entity)
{
    // Setting the same registry again does not recount, so objects written straight into the
    // arrays since then are not picked up.
    if (entity == m_entity) return;
    // From here until the last line the container has no registry, and it stays without one when
    // listing in the new one fails.
    UnsetEntity();
    if (!entity) return;
    // All or nothing when memory runs out: a container that named a registry which did not list it
    // would keep the registry's address after the registry is gone, and one whose objects were
    // counted in part would take away counts it never gave.
    entity->m_containers.insert(this);
    // Counts the additions that returned true, materials before textures, so that the handler
    // knows how far listing got.
    int counted = 0;
    try
    {
        ForEachDirectObject(&YRyxLayer::GetMaterials, [&](YRyxMaterial* material) { counted += entity->AddMaterial(material); });
        ForEachDirectObject(&YRyxLayer::GetTextures, [&](YRyxTexture* texture) { counted += entity->AddTexture(texture); });
    }
    catch (...)
    {
        // Each count given is taken back, in the same order: removing asks for no memory.
        ForEachDirectObject(&YRyxLayer::GetMaterials, [&](YRyxMaterial* material)
                            { if (material != nullptr && counted-- > 0) entity->RemoveMaterial(material); });
        // The counter runs on from the materials. If two materials and two textures were counted
        // and the third texture threw, counted is 4: both materials and the first two textures are
        // removed, and the third is left alone.
        ForEachDirectObject(&YRyxLayer::GetTextures, [&](YRyxTexture* texture)
                            { if (texture != nullptr && counted-- > 0) entity->RemoveTexture(texture); });
        entity->m_containers.erase(this);
        throw;
    }
    // Set last, once the registry lists both the container and its objects.
    m_entity = entity;
}

void YRyxLayerContainer::UnsetEntity()
{
    // Makes a second call harmless, and also a call after ForgetEntity, when the registry has
    // already dropped its lists.
    if (!m_entity) return;
    Unregister(*m_entity);
    m_entity->m_containers.erase(this);
    m_entity = nullptr;
}

// Removes once per array entry, not once per distinct object, matching SetEntity: an object held
// in two layers was added twice and is removed twice.
void YRyxLayerContainer::Unregister(YRyxEntity& entity)
{
    ForEachDirectObject(&YRyxLayer::GetMaterials, [&entity](YRyxMaterial* material) { entity.RemoveMaterial(material); });
    ForEachDirectObject(&YRyxLayer::GetTextures, [&entity](YRyxTexture* texture) { entity.RemoveTexture(texture); });
}

} // namespace ryxsdk_600
