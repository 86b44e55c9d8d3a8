// Layer containers: the layer list and its lookups by kind.
#include "geometry/yryxlayercontainer.h"

#include "geometry/yryxlayer.h"
#include "scene/yryxentity.h"

namespace ryxsdk_600
{

YRyxLayerContainer::~YRyxLayerContainer()
{
    ClearLayers();
}

int YRyxLayerContainer::CreateLayer()
{
    return m_layers.Add(new YRyxLayer);
}

void YRyxLayerContainer::ClearLayers()
{
    while (m_layers.GetCount() > 0)
        delete m_layers.RemoveLast();
}

void YRyxLayerContainer::CopyLayers(const YRyxLayerContainer& source)
{
    if (&source == this) return;
    ClearLayers();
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
    for (int i = 0; i < m_layers.GetCount(); ++i)
        if (m_layers[i]->GetLayerElementOfType(type) && n-- == 0) return i;
    return -1;
}

void YRyxLayerContainer::SetEntity(YRyxEntity* entity)
{
    if (entity == m_entity) return;
    UnsetEntity();
    if (!entity) return;
    m_entity = entity;
    Register(*entity, true);
}

void YRyxLayerContainer::UnsetEntity()
{
    if (!m_entity) return;
    Register(*m_entity, false);
    m_entity = nullptr;
}

void YRyxLayerContainer::Register(YRyxEntity& entity, bool add)
{
    ForEachDirectObject(&YRyxLayer::GetMaterials, [&entity, add](YRyxMaterial* material)
                        { add ? entity.AddMaterial(material) : entity.RemoveMaterial(material); });
    ForEachDirectObject(&YRyxLayer::GetTextures, [&entity, add](YRyxTexture* texture)
                        { add ? entity.AddTexture(texture) : entity.RemoveTexture(texture); });
}

} // namespace ryxsdk_600
