// YRyxLayerContainer: the node attribute that owns an ordered list of layers, the base of
// geometries and shapes. It remembers the scene registry its materials and textures belong to.
#pragma once

#include "foundation/yarrayul.h"
#include "geometry/yryxlayer.h"
#include "scene/yryxnodeattribute.h"

namespace ryxsdk_600
{

class YRyxEntity;

class YRyxLayerContainer : public YRyxNodeAttribute
{
public:
    explicit YRyxLayerContainer(YRyxSdkManager& manager) : YRyxNodeAttribute(manager) {}
    // Layers are owned: copies go through CopyLayers.
    YRyxLayerContainer& operator=(const YRyxLayerContainer&) = delete;
    ~YRyxLayerContainer() override;

    // Appends an empty layer; its index.
    int CreateLayer();
    // Destroys the layers, last first.
    void ClearLayers();
    // ClearLayers, then a deep copy of each of the source's layers.
    void CopyLayers(const YRyxLayerContainer& source);

    int GetLayerCount() const { return m_layers.GetCount(); }
    // The layers whose slot of that kind (YRyxLayerElement::ELayerElementType) is filled.
    int GetLayerCount(int type) const;
    // Null outside 0 .. count - 1.
    YRyxLayer* GetLayer(int index) const;
    // The index of the n-th layer (from 0) that holds the kind; -1 when there are not that many.
    int GetLayerIndex(int n, int type) const;
    YRyxLayer* GetLayer(int n, int type) const { return GetLayer(GetLayerIndex(n, type)); }

    // Calls visit on each object of the layers' elements of one kind (YRyxLayer::GetMaterials or
    // GetTextures) that list their objects directly, in layer and array order, null entries skipped.
    template <class Element, class Visit> void ForEachDirectObject(Element* (YRyxLayer::*get)() const, Visit visit) const
    {
        for (int i = 0; i < m_layers.GetCount(); ++i)
        {
            const Element* element = (m_layers[i]->*get)();
            if (!element || element->mReferenceMode == YRyxLayerElement::eIndex) continue;
            for (int j = 0; j < element->mDirectArray.GetCount(); ++j)
                if (auto* object = element->mDirectArray[j]) visit(object);
        }
    }

    // The registry the container's materials and textures are listed in; null when none.
    YRyxEntity* GetEntity() const { return m_entity; }
    // Unlists the materials and textures from the registry held, then lists them in the new one
    // (none for null). Only elements that list their objects directly take part.
    void SetEntity(YRyxEntity* entity);
    void UnsetEntity();
    // Forgets the registry without unlisting anything: the registry's Clear, which drops its lists
    // itself, calls it.
    void ForgetEntity() { m_entity = nullptr; }

private:
    // Lists (true) or unlists the materials and textures of the direct elements.
    void Register(YRyxEntity& entity, bool add);

    YRyxEntity* m_entity = nullptr;
    YArrayTemplate<YRyxLayer*> m_layers{16};
};

} // namespace ryxsdk_600
