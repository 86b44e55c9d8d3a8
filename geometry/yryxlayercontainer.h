// YRyxLayerContainer: the node attribute that owns an ordered list of layers, the base of
// geometries and shapes. It remembers the scene registry its materials and textures belong to.
#pragma once

#include <cstddef>

#include "foundation/yarrayul.h"
#include "geometry/yryxlayer.h"
#include "objectmodel/yryxobject.h"
#include "scene/yryxnodeattribute.h"

namespace ryxsdk_600
{

class YRyxEntity;

class YRyxLayerContainer : public YRyxNodeAttribute
{
public:
    explicit YRyxLayerContainer(YRyxSdkManager& manager);
    // Layers are owned: copies go through CopyLayers.
    YRyxLayerContainer& operator=(const YRyxLayerContainer&) = delete;
    ~YRyxLayerContainer() override;

    // Every layer of every container made with the manager stops naming the material or texture:
    // its entries in the direct arrays become null (positions, and so index arrays, stay). The
    // object's destructor calls it.
    static void ForgetObject(YRyxSdkManager& manager, const void* object);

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
    // -1 outside 0 .. count - 1; else the layers from 0 to index that hold the kind, minus 1.
    int GetLayerTypedIndex(int index, int type) const;
    // CopyLayers; the manager is not used.
    void Copy(const YRyxLayerContainer& source, YRyxSdkManager& manager);

    // Textures (GT*, AT) and materials (GM*, AM) of a layer. An element in index mode reads the
    // objects connected to the node instead of its direct array; AT and AM always append to the
    // direct array, making layers and the element as needed, and list a new object with the
    // registry; an object made by another manager is refused (-1). Positions out of range give
    // null, missing layers 0 or -1.
    int GTC(unsigned int layer) const;
    YRyxTexture* GT(int i, unsigned int layer) const;
    int AT(void* texture, unsigned int layer);
    int GTI(const char* name, unsigned int layer) const;
    int GMC(unsigned int layer) const;
    YRyxMaterial* GM(int i, unsigned int layer) const;
    int AM(void* material, unsigned int layer);
    int GMI(const char* name, unsigned int layer) const;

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
    // The objects of one kind connected to the node's property set; 0 without a node.
    int ConnectedCount(int classId) const;
    YRyxObject* Connected(int classId, int i) const;
    template <class T> int ObjectCount(YRyxLayerElementTemplate<T*>* element, int classId) const;
    template <class T> T* ObjectAt(YRyxLayerElementTemplate<T*>* element, int i, int classId, YRyxObject::ENameSpace space) const;
    template <class T> static int ObjectIndex(YRyxLayerElementTemplate<T*>* element, const char* prefix, const char* name);
    // Null for an index that is not a non-negative int or has no layer.
    YRyxLayer* LayerAt(unsigned int layer) const;
    // The layer at an index given unsigned, created (with those before it) when missing; null for
    // an index that is not a non-negative int.
    YRyxLayer* LayerToAddTo(unsigned int layer);
    // AT and AM: the element made (its kind's defaults) when missing, the object appended once.
    template <class T, class Element>
    int AddTo(unsigned int layer, T* object, Element* (YRyxLayer::*get)() const, void (YRyxLayer::*set)(Element*),
              bool (YRyxEntity::*list)(T*));

    // Unlists the materials and textures of the direct elements.
    void Unregister(YRyxEntity& entity);

    YRyxEntity* m_entity = nullptr;
    YArrayTemplate<YRyxLayer*> m_layers{16};
    // The place in its manager's list of live containers.
    std::size_t m_livePosition = 0;
};

} // namespace ryxsdk_600
