// YRyxLayerContainer: the node attribute that owns an ordered list of layers, the base of
// geometries and shapes. It remembers the scene registry its materials and textures belong to.
#pragma once

#include "foundation/yarrayul.h"
#include "scene/yryxnodeattribute.h"

namespace ryxsdk_600
{

class YRyxEntity;
class YRyxLayer;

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

    // The registry the container's materials and textures are listed in; null when none.
    YRyxEntity* GetEntity() const { return m_entity; }
    // Forgets the registry without unlisting anything: the registry's Clear, which drops its lists
    // itself, calls it.
    void ForgetEntity() { m_entity = nullptr; }

private:
    YRyxEntity* m_entity = nullptr;
    YArrayTemplate<YRyxLayer*> m_layers{16};
};

} // namespace ryxsdk_600
