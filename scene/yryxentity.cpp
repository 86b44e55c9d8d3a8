// The scene entity registry: membership, reference counts, lookups and name validation.
#include "scene/yryxentity.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "geometry/yryxdeformer.h"
#include "geometry/yryxgeometry.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxshape.h"
#include "geometry/yryxtexture.h"
#include "geometry/yryxvideo.h"
#include "objectmodel/yryxobject.h"
#include "scene/yryxgenericnode.h"
#include "scene/yryxnode.h"
#include "scene/yryxsdkmanager.h"

namespace ryxsdk_600
{

namespace
{

const char* const kErrorTable[] = {
    "Node is null.",
    "Node is already owned by the entity.",
    "Node does not belong to the entity.",
    "Parameter is out of range.",
    "Material still in use.",
    "Material not found.",
    "Texture still in use.",
    "Texture not found.",
    "Video still in use.",
    "Video not found.",
    "Video name clash.",
    "",
    "",
    "",
    "",
    "",
    "",
};

// Only deformers enter the deformer list.
YRyxDeformer* DeformerOf(const YRyxEntity::YRyxObjectReference* reference)
{
    return static_cast<YRyxDeformer*>(reference->object);
}

const char* NameOf(YRyxNode* node)
{
    return node->GetName();
}

const char* NameOf(YRyxEntity::YRyxObjectReference* reference)
{
    return reference->object->GetName();
}

// Ascending by byte comparison of the names; a quicksort with the middle element as pivot. The
// left parts wait on a stack of their own rather than the call stack, which a file could make as
// deep as its list is long; the ranges are disjoint, so the order is the one recursion gives.
template <class Items> void SortByName(Items& items)
{
    if (items.size() < 2) return;
    std::vector<std::pair<int, int>> pending{{0, int(items.size()) - 1}};
    while (!pending.empty())
    {
        auto [first, last] = pending.back();
        pending.pop_back();
        int i = first;
        while (i < last)
        {
            i = first;
            int j = last;
            const char* pivot = NameOf(items[std::size_t((first + last) / 2)]);
            while (i <= j)
            {
                while (std::strcmp(NameOf(items[std::size_t(i)]), pivot) < 0) ++i;
                while (std::strcmp(NameOf(items[std::size_t(j)]), pivot) > 0) --j;
                if (i <= j)
                {
                    if (i != j) std::swap(items[std::size_t(i)], items[std::size_t(j)]);
                    ++i;
                    --j;
                }
            }
            if (first < j) pending.push_back({first, j});
            first = i;
        }
    }
}

// Position of the name in a sorted list; -1 when absent.
template <class Items> int BinarySearchName(const Items& items, const char* name)
{
    int first = 0;
    int last = int(items.size()) - 1;
    while (first <= last)
    {
        const int middle = first + (last - first) / 2;
        const int order = std::strcmp(name, NameOf(items[std::size_t(middle)]));
        if (order == 0) return middle;
        if (order < 0)
            last = middle - 1;
        else
            first = middle + 1;
    }
    return -1;
}

// Sorts the list when it is not empty and looks for the name.
template <class Items> int SortAndSearchItems(Items& items, const char* name)
{
    if (items.empty()) return -1;
    SortByName(items);
    return BinarySearchName(items, name);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Node list

YRyxNode* YRyxNodeList::Get(int index)
{
    Compact();
    return index >= 0 && std::size_t(index) < m_items.size() ? m_items[std::size_t(index)] : nullptr;
}

void YRyxNodeList::Add(YRyxNode* node)
{
    // Listed in both or in neither: a position past the items would be written to when it goes.
    m_items.push_back(node);
    try
    {
        m_positions.emplace(node, m_items.size() - 1);
    }
    catch (...)
    {
        m_items.pop_back();
        throw;
    }
}

bool YRyxNodeList::Remove(YRyxNode* node)
{
    auto found = m_positions.find(node);
    if (found == m_positions.end()) return false;
    const std::size_t position = found->second;
    m_positions.erase(found);
    if (position + 1 == m_items.size() && m_holes == 0)
    {
        m_items.pop_back();
        return true;
    }
    m_items[position] = nullptr;
    ++m_holes;
    return true;
}

std::vector<YRyxNode*>& YRyxNodeList::Items()
{
    Compact();
    return m_items;
}

void YRyxNodeList::Reindex()
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        m_positions[m_items[i]] = i;
}

void YRyxNodeList::Clear()
{
    m_items.clear();
    m_positions.clear();
    m_holes = 0;
}

void YRyxNodeList::Compact()
{
    if (m_holes == 0) return;
    std::size_t out = 0;
    for (std::size_t i = 0; i < m_items.size(); ++i)
    {
        YRyxNode* node = m_items[i];
        if (!node) continue;
        if (out != i) m_positions[node] = out;
        m_items[out++] = node;
    }
    m_items.resize(out);
    m_holes = 0;
}

// ---------------------------------------------------------------------------------------------
// Lifetime

namespace
{
// The registries listing a material, texture or clip; null for any other object. By the object's
// own kind, not the list's: AT and AM take any pointer, so a list may hold an object of another
// kind.
YRyxEntityMembership* MembershipOf(YRyxObject* object)
{
    switch (object->GetNameSpace())
    {
    case YRyxObject::eMaterial:
        if (auto* material = dynamic_cast<YRyxMaterial*>(object)) return &material->GetEntityMembership();
        break;
    case YRyxObject::eTexture:
        if (auto* texture = dynamic_cast<YRyxTexture*>(object)) return &texture->GetEntityMembership();
        break;
    case YRyxObject::eClip:
        if (auto* video = dynamic_cast<YRyxVideo*>(object)) return &video->GetEntityMembership();
        break;
    default:
        break;
    }
    return nullptr;
}

// One entry per list record: an object in two lists of a registry is listed there twice.
void Unlisted(YRyxEntityMembership::Entities& entities, YRyxEntity* entity)
{
    const auto found = std::find(entities.begin(), entities.end(), entity);
    if (found != entities.end()) entities.erase(found);
}
} // namespace

YRyxEntity::YRyxEntity(YRyxSdkManager& manager)
    : m_error(kErrorTable, int(sizeof(kErrorTable) / sizeof(kErrorTable[0])))
{
    for (References* list : {&m_materials, &m_textures, &m_videos})
        list->media = true;
    m_materials.names = &m_materialNames;
    m_textures.names = &m_textureNames;
    m_videos.names = &m_videoNames;
    YRyxNode* root = manager.CreateYRyxNode("RootNode");
    if (!root) return;
    root->SetEntity(this, true);
    m_root = root;
}

YRyxEntity::~YRyxEntity()
{
    Clear();
    m_genericNodes.records.ForEach(
        [this](std::size_t, Record* record)
        {
            auto* genericNode = static_cast<YRyxGenericNode*>(record->object);
            genericNode->Unlisted(this);
            if (genericNode->m_entity == this) genericNode->m_entity = nullptr;
        });
    m_deformers.records.ForEach([this](std::size_t, Record* record) { DeformerOf(record)->Unlisted(this); });
    FreeReferences(m_videos);
    FreeReferences(m_genericNodes);
    FreeReferences(m_deformers);
}

void YRyxEntity::Clear()
{
    for (YRyxNode* node : m_nodes.Items())
        node->m_entity = nullptr;
    // Geometries and shapes listing media here, whichever node holds them; one listed in another
    // registry is that registry's to forget.
    for (YRyxLayerContainer* container : m_containers)
        container->ForgetEntity();
    m_containers.clear();
    m_root = nullptr;
    m_nodes.Clear();
    FreeReferences(m_materials);
    FreeReferences(m_textures);
}

void YRyxEntityMembership::LeaveAll(YRyxObject* object)
{
    while (!m_entities.empty())
        m_entities.back()->DropMember(object);
}

void YRyxEntity::ObjectRenamed(YRyxObject& object)
{
    YRyxEntityMembership* membership = MembershipOf(&object);
    if (!membership) return;
    for (YRyxEntity* entity : membership->m_entities)
        for (YRyxSdkNameIndex* names : {&entity->m_materialNames, &entity->m_textureNames, &entity->m_videoNames})
            names->Renamed(&object);
}

// ---------------------------------------------------------------------------------------------
// Nodes

bool YRyxEntity::AddNode(YRyxNode* node)
{
    if (!node)
    {
        m_error.SetLastErrorID(eNodeIsNull);
        return false;
    }
    if (m_nodes.Contains(node))
    {
        m_error.SetLastErrorID(eNodeAlreadyOwned);
        return false;
    }
    m_nodes.Add(node);
    return true;
}

bool YRyxEntity::RemoveNode(YRyxNode* node)
{
    if (!node)
    {
        m_error.SetLastErrorID(eNodeIsNull);
        return false;
    }
    if (!m_nodes.Remove(node))
    {
        m_error.SetLastErrorID(eNodeNotOwned);
        return false;
    }
    if (node == m_root) m_root = nullptr;
    // A node that left keeps no link to a registry that may go before it.
    if (node->m_entity == this) node->m_entity = nullptr;
    return true;
}

void YRyxEntity::FillNodeArray(YArrayTemplate<YRyxNode*>& list, YRyxNodeAttribute::EAttributeType type,
                               bool recursive)
{
    list.Empty();
    auto take = [&list, type](YRyxNode* node)
    {
        YRyxNodeAttribute* attribute = node->GetNodeAttribute();
        if (attribute && attribute->GetAttributeType() == type) AddDoubling(list, node);
        return true;
    };
    if (!recursive)
    {
        for (YRyxNode* node : m_nodes.Items())
            take(node);
        return;
    }
    if (!m_root) return;
    take(m_root);
    m_root->VisitDescendants(take);
}

// ---------------------------------------------------------------------------------------------
// Reference lists

YRyxObject* YRyxEntity::ReferenceAt(const References& list, int index, bool reportError)
{
    if (index < 0 || index >= CountOf(list))
    {
        if (reportError) m_error.SetLastErrorID(eParameterOutOfRange);
        return nullptr;
    }
    return list.records[std::size_t(index)]->object;
}

YRyxEntity::Record* YRyxEntity::RecordOf(const References& list, YRyxObject* object) const
{
    const auto found = m_records.find({&list, object});
    return found == m_records.end() ? nullptr : found->second;
}

const YRyxEntity::Record* YRyxEntity::RecordNamed(const References& list, const char* name) const
{
    if (!name) return nullptr;
    if (list.names)
    {
        YRyxObject* object = list.names->Find(name, 0);
        return object ? RecordOf(list, object) : nullptr;
    }
    for (std::size_t slot = 0; slot < list.records.GetSlotCount(); ++slot)
        if (list.records.IsFilled(slot) && std::strcmp(list.records.AtSlot(slot)->object->GetName(), name) == 0)
            return list.records.AtSlot(slot);
    return nullptr;
}

void YRyxEntity::AppendReference(References& list, YRyxObject* object)
{
    // Listed in every list or in none: an object half listed would stay listed once destroyed.
    auto record = std::make_unique<Record>(Record{{object, 1}, 0});
    YRyxEntityMembership* membership = list.media ? MembershipOf(object) : nullptr;
    if (membership) membership->m_entities.reserve(membership->m_entities.size() + 1);
    const RecordKey key{&list, object};
    m_records.emplace(key, record.get());
    try
    {
        if (list.names) list.names->Add(object);
        try
        {
            record->slot = list.records.Append(record.get());
        }
        catch (...)
        {
            if (list.names) list.names->Remove(object);
            throw;
        }
    }
    catch (...)
    {
        m_records.erase(key);
        throw;
    }
    if (membership) membership->m_entities.push_back(this);
    record.release();
}

void YRyxEntity::EraseReference(References& list, Record* record)
{
    if (list.records.Erase(record->slot))
        list.records.ForEach([](std::size_t slot, Record* moved) { moved->slot = slot; });
    m_records.erase({&list, record->object});
    if (list.names) list.names->Remove(record->object);
    if (YRyxEntityMembership* membership = list.media ? MembershipOf(record->object) : nullptr)
        Unlisted(membership->m_entities, this);
    delete record;
}

bool YRyxEntity::AddReference(References& list, YRyxObject* object)
{
    // A null record would be read by every lookup by name.
    if (!object) return false;
    if (Record* record = RecordOf(list, object))
        ++record->count;
    else
        AppendReference(list, object);
    return true;
}

bool YRyxEntity::RemoveReference(References& list, YRyxObject* object, EError stillInUse, EError notFound)
{
    Record* record = RecordOf(list, object);
    if (!record)
    {
        m_error.SetLastErrorID(notFound);
        return false;
    }
    if (--record->count > 0)
    {
        m_error.SetLastErrorID(stillInUse);
        return false;
    }
    EraseReference(list, record);
    return true;
}

void YRyxEntity::FreeReferences(References& list)
{
    list.records.ForEach(
        [this, &list](std::size_t, Record* record)
        {
            m_records.erase({&list, record->object});
            if (YRyxEntityMembership* membership = list.media ? MembershipOf(record->object) : nullptr)
                Unlisted(membership->m_entities, this);
            delete record;
        });
    list.records.Clear();
    if (list.names) list.names->Clear();
}

void YRyxEntity::DropMember(YRyxObject* object)
{
    for (References* list : {&m_materials, &m_textures, &m_videos})
        if (Record* record = RecordOf(*list, object)) EraseReference(*list, record);
}

YRyxMaterial* YRyxEntity::GetMaterial(int index)
{
    return static_cast<YRyxMaterial*>(ReferenceAt(m_materials, index, true));
}

YRyxObject* YRyxEntity::ReferenceNamed(const References& list, const char* name, int notFound)
{
    if (const Record* record = RecordNamed(list, name)) return record->object;
    if (notFound >= 0) m_error.SetLastErrorID(notFound);
    return nullptr;
}

YRyxMaterial* YRyxEntity::GetMaterial(const YString& name)
{
    return static_cast<YRyxMaterial*>(ReferenceNamed(m_materials, name.ToChars(), eMaterialNotFound));
}

int YRyxEntity::GetMaterialIndex(const YString& name)
{
    if (const Record* record = RecordNamed(m_materials, name.ToChars()))
        return int(m_materials.records.PositionOf(record->slot));
    m_error.SetLastErrorID(eMaterialNotFound);
    return -1;
}

bool YRyxEntity::AddMaterial(YRyxMaterial* material)
{
    return AddReference(m_materials, material);
}

bool YRyxEntity::RemoveMaterial(YRyxMaterial* material)
{
    return RemoveReference(m_materials, material, eMaterialStillInUse, eMaterialNotFound);
}

YRyxTexture* YRyxEntity::GetTexture(int index)
{
    return static_cast<YRyxTexture*>(ReferenceAt(m_textures, index, true));
}

YRyxTexture* YRyxEntity::GetTexture(const YString& name)
{
    return static_cast<YRyxTexture*>(ReferenceNamed(m_textures, name.ToChars(), eTextureNotFound));
}

bool YRyxEntity::AddTexture(YRyxTexture* texture)
{
    return AddReference(m_textures, texture);
}

bool YRyxEntity::RemoveTexture(YRyxTexture* texture)
{
    return RemoveReference(m_textures, texture, eTextureStillInUse, eTextureNotFound);
}

YRyxVideo* YRyxEntity::GetVideo(int index)
{
    return static_cast<YRyxVideo*>(ReferenceAt(m_videos, index, true));
}

YRyxVideo* YRyxEntity::GetVideo(const YString& name)
{
    return static_cast<YRyxVideo*>(ReferenceNamed(m_videos, name.ToChars(), eVideoNotFound));
}

bool YRyxEntity::AddVideo(YRyxVideo* video)
{
    if (!video) return false;
    // As a walk in list order would answer: the video's own record counts once more unless a
    // record of another video of the same name comes before it, which is a clash.
    const Record* named = RecordNamed(m_videos, video->GetName());
    Record* own = RecordOf(m_videos, video);
    if (named && named != own)
    {
        m_error.SetLastErrorID(eVideoNameClash);
        return false;
    }
    if (own)
        ++own->count;
    else
        AppendReference(m_videos, video);
    return true;
}

bool YRyxEntity::RemoveVideo(YRyxVideo* video)
{
    return RemoveReference(m_videos, video, eVideoStillInUse, eVideoNotFound);
}

// Only generic nodes enter this list.
YRyxGenericNode* YRyxEntity::GetGenericNode(int index)
{
    return static_cast<YRyxGenericNode*>(ReferenceAt(m_genericNodes, index, true));
}

YRyxGenericNode* YRyxEntity::GetGenericNode(const char* name)
{
    return static_cast<YRyxGenericNode*>(ReferenceNamed(m_genericNodes, name, -1));
}

bool YRyxEntity::AddGenericNode(YRyxGenericNode* genericNode)
{
    if (!genericNode) return false;
    // The node knows every entity that lists it, or it would leave one listing it when destroyed.
    const bool first = !RecordOf(m_genericNodes, genericNode);
    if (first) genericNode->m_listedIn.reserve(genericNode->m_listedIn.size() + 1);
    AddReference(m_genericNodes, genericNode);
    if (first) genericNode->m_listedIn.push_back(this);
    return true;
}

bool YRyxEntity::RemoveGenericNode(YRyxGenericNode* genericNode)
{
    if (!RemoveReference(m_genericNodes, genericNode, eGenericNodeStillInUse, eGenericNodeNotFound)) return false;
    genericNode->Unlisted(this);
    return true;
}

void YRyxEntity::DropGenericNode(YRyxGenericNode* genericNode)
{
    if (Record* record = RecordOf(m_genericNodes, genericNode)) EraseReference(m_genericNodes, record);
    genericNode->Unlisted(this);
}

int YRyxEntity::GetDeformerCount(int type) const
{
    if (type == 0) return CountOf(m_deformers);
    if (type != YRyxDeformer::eSkin && type != YRyxDeformer::eCluster) return 0;
    int count = 0;
    const YRyxStableList<Record*>& records = m_deformers.records;
    for (std::size_t slot = 0; slot < records.GetSlotCount(); ++slot)
        if (records.IsFilled(slot) && DeformerOf(records.AtSlot(slot))->GetDeformerType() == type) ++count;
    return count;
}

YRyxDeformer* YRyxEntity::GetDeformer(int index, int type)
{
    if (type < 0 || type > YRyxDeformer::eCluster || index < 0) return nullptr;
    const YRyxStableList<Record*>& records = m_deformers.records;
    if (type == 0) return index < CountOf(m_deformers) ? DeformerOf(records[std::size_t(index)]) : nullptr;
    for (std::size_t slot = 0; slot < records.GetSlotCount(); ++slot)
        if (records.IsFilled(slot) && DeformerOf(records.AtSlot(slot))->GetDeformerType() == type && index-- == 0)
            return DeformerOf(records.AtSlot(slot));
    return nullptr;
}

YRyxDeformer* YRyxEntity::NextDeformer(int type, std::size_t& slot)
{
    const YRyxStableList<Record*>& records = m_deformers.records;
    for (; slot < records.GetSlotCount(); ++slot)
        if (records.IsFilled(slot) && (type == 0 || DeformerOf(records.AtSlot(slot))->GetDeformerType() == type))
            return DeformerOf(records.AtSlot(slot));
    return nullptr;
}

YRyxDeformer* YRyxEntity::GetDeformer(const char* name)
{
    return static_cast<YRyxDeformer*>(ReferenceNamed(m_deformers, name, -1));
}

bool YRyxEntity::AddDeformer(YRyxDeformer* deformer)
{
    if (!deformer) return false;
    const bool listed = RecordOf(m_deformers, deformer) != nullptr;
    // The deformer knows every entity that lists it, or it would leave one listing it when destroyed.
    if (!listed) deformer->m_listedIn.reserve(deformer->m_listedIn.size() + 1);
    AddReference(m_deformers, deformer);
    if (!listed) deformer->m_listedIn.push_back(this);
    return true;
}

bool YRyxEntity::RemoveDeformer(YRyxDeformer* deformer)
{
    if (!RemoveReference(m_deformers, deformer, eDeformerStillInUse, eDeformerNotFound)) return false;
    deformer->Unlisted(this);
    return true;
}

void YRyxEntity::DropDeformer(YRyxDeformer* deformer)
{
    if (Record* record = RecordOf(m_deformers, deformer)) EraseReference(m_deformers, record);
    deformer->Unlisted(this);
}

// ---------------------------------------------------------------------------------------------
// Name validation

void YRyxEntity::RenumberReferences(References& list)
{
    std::vector<Record*>& records = list.records.Items();
    // The list has its new order: the slots, and the order of the index by name, follow it.
    if (list.names) list.names->Clear();
    for (std::size_t slot = 0; slot < records.size(); ++slot)
    {
        records[slot]->slot = slot;
        if (list.names) list.names->Add(records[slot]->object);
    }
}

int YRyxEntity::SortAndSearch(References& list, const char* name)
{
    if (list.records.IsEmpty()) return -1;
    std::vector<Record*>& records = list.records.Items();
    SortByName(records);
    RenumberReferences(list);
    return BinarySearchName(records, name);
}

void YRyxEntity::OrderReferences(References& list, const std::vector<std::string>& names)
{
    if (list.records.GetCount() < 2 || names.empty()) return;
    std::unordered_map<std::string, std::size_t> ranks;
    for (const std::string& name : names)
        ranks.emplace(name, ranks.size());
    // One bucket per listed name, one more for the rest; each keeps the records' order.
    std::vector<std::vector<Record*>> buckets(ranks.size() + 1);
    std::vector<Record*>& records = list.records.Items();
    for (Record* record : records)
    {
        const char* name = NameOf(record);
        const auto found = ranks.find(name != nullptr ? name : "");
        buckets[found != ranks.end() ? found->second : ranks.size()].push_back(record);
    }
    records.clear();
    for (const std::vector<Record*>& bucket : buckets)
        records.insert(records.end(), bucket.begin(), bucket.end());
    RenumberReferences(list);
}

bool YRyxEntity::ValidateName(YRyxObject& object, const char* name, unsigned* index)
{
    if (!name) return false;
    // Each searched list is sorted (reordering the registry) and searched; the first hit answers.
    auto searchNodes = [&]()
    {
        std::vector<YRyxNode*>& nodes = m_nodes.Items();
        const int hit = SortAndSearchItems(nodes, name);
        if (!nodes.empty()) m_nodes.Reindex();
        return hit;
    };
    auto searchList = [&](References& list) { return SortAndSearch(list, name); };

    int hits[4] = {-1, -1, -1, -1};
    switch (object.GetNameSpace())
    {
    case YRyxObject::eNode:
        hits[0] = searchList(m_genericNodes);
        hits[1] = searchNodes();
        break;
    case YRyxObject::eTexture:
        hits[0] = searchList(m_genericNodes);
        hits[1] = searchList(m_textures);
        break;
    case YRyxObject::eMaterial:
        hits[0] = searchList(m_genericNodes);
        hits[1] = searchList(m_materials);
        break;
    case YRyxObject::eNoPrefix:
        hits[0] = searchNodes();
        hits[1] = searchList(m_materials);
        hits[2] = searchList(m_textures);
        hits[3] = searchList(m_genericNodes);
        break;
    default:
        return false;
    }
    for (int hit : hits)
    {
        if (hit < 0) continue;
        if (index) *index = unsigned(hit);
        return true;
    }
    return false;
}

} // namespace ryxsdk_600
