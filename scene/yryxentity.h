// YRyxEntity: the registry of one scene's objects: its root node and the flat lists of nodes,
// materials, textures, videos, generic nodes and deformers. It lists objects without owning them
// (the SDK manager makes and destroys them), counts how often a listed object was added, finds
// objects by index and name, and reports misuse through its own error record.
//
// Nodes keep their registration order; a node-to-position index makes membership tests and
// removals cost no scan, and removed slots are closed up in one pass at the next access by index.
// The other lists keep theirs too, and find a record by object, remove it and find one by
// position in logarithmic time; materials, textures and videos are also found by name through an
// index that follows renames.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/yarrayul.h"
#include "foundation/yerror.h"
#include "foundation/ystringa.h"
#include "scene/yryxentitymembership.h"
#include "scene/yryxnodeattribute.h"
#include "scene/yryxsdknameindex.h"
#include "scene/yryxstablelist.h"

namespace ryxsdk_600
{

class YRyxDeformer;
class YRyxGenericNode;
class YRyxLayerContainer;
class YRyxMaterial;
class YRyxNode;
class YRyxObject;
class YRyxSdkManager;
class YRyxTexture;
class YRyxVideo;

// Nodes in registration order with an index from node to position. Removing leaves a hole that
// the next access by position closes, in one pass for any number of removals.
class YRyxNodeList
{
public:
    int GetCount() const { return int(m_items.size() - m_holes); }
    bool Contains(YRyxNode* node) const { return m_positions.count(node) != 0; }
    // Null outside 0 .. count - 1.
    YRyxNode* Get(int index);
    void Add(YRyxNode* node);
    // False when the node is not listed.
    bool Remove(YRyxNode* node);
    // The nodes in order, holes closed; a caller that reorders them calls Reindex.
    std::vector<YRyxNode*>& Items();
    void Reindex();
    void Clear();

private:
    void Compact();

    std::vector<YRyxNode*> m_items;
    std::unordered_map<YRyxNode*, std::size_t> m_positions;
    std::size_t m_holes = 0;
};

class YRyxEntity
{
public:
    // An object with the number of times it was added and not yet removed.
    struct YRyxObjectReference
    {
        YRyxObject* object;
        int count;
    };

    enum EError
    {
        eNodeIsNull = 0,
        eNodeAlreadyOwned = 1,
        eNodeNotOwned = 2,
        eParameterOutOfRange = 3,
        eMaterialStillInUse = 4,
        eMaterialNotFound = 5,
        eTextureStillInUse = 6,
        eTextureNotFound = 7,
        eVideoStillInUse = 8,
        eVideoNotFound = 9,
        eVideoNameClash = 10,
        eGenericNodeStillInUse = 11,
        eGenericNodeNotFound = 12,
        eUnused13 = 13,
        eDeformerStillInUse = 14,
        eDeformerNotFound = 15,
        eUnused16 = 16,
    };

    // Makes the root, "RootNode", through the manager and registers it with its subtree.
    explicit YRyxEntity(YRyxSdkManager& manager);
    YRyxEntity(const YRyxEntity&) = delete;
    YRyxEntity& operator=(const YRyxEntity&) = delete;
    // Clear; the generic nodes still listed lose their link to this registry.
    ~YRyxEntity();

    // Keeps the lookups by name of every registry listing the object in step with its new name
    // (the SDK manager's rename hook calls it).
    static void ObjectRenamed(YRyxObject& object);

    // Unlinks every listed node and the geometry and shapes of each (without unlisting their
    // materials and textures), forgets the root and the nodes, frees the material and texture
    // records; videos, generic nodes and deformers stay listed.
    void Clear();

    // --- nodes ---
    YRyxNode* GetRootNode() const { return m_root; }
    // The node's own registry link is left alone (YRyxNode::SetEntity sets it).
    bool AddNode(YRyxNode* node);
    // Clears the node's link when it names this registry.
    bool RemoveNode(YRyxNode* node);
    int GetNodeCount() const { return m_nodes.GetCount(); }
    // Registration order; null outside 0 .. count - 1.
    YRyxNode* GetNode(int index) { return m_nodes.Get(index); }
    bool HasNode(YRyxNode* node) const { return m_nodes.Contains(node); }
    // The nodes whose attribute has the type: registration order, or with the recursive flag the
    // root's tree in pre-order (nothing without a root).
    void FillNodeArray(YArrayTemplate<YRyxNode*>& list, YRyxNodeAttribute::EAttributeType type, bool recursive);

    // --- materials, textures, videos, generic nodes, deformers ---
    // Adding an object already listed raises its count. A removal that leaves the count above 0
    // reports "still in use" and answers false (the decrement stays); at 0 the record goes.
    int GetMaterialCount() const { return CountOf(m_materials); }
    YRyxMaterial* GetMaterial(int index);
    YRyxMaterial* GetMaterial(const YString& name);
    int GetMaterialIndex(const YString& name);
    bool AddMaterial(YRyxMaterial* material);
    bool RemoveMaterial(YRyxMaterial* material);

    int GetTextureCount() const { return CountOf(m_textures); }
    YRyxTexture* GetTexture(int index);
    YRyxTexture* GetTexture(const YString& name);
    bool AddTexture(YRyxTexture* texture);
    bool RemoveTexture(YRyxTexture* texture);

    int GetVideoCount() const { return CountOf(m_videos); }
    YRyxVideo* GetVideo(int index);
    YRyxVideo* GetVideo(const YString& name);
    // Error 10 when another listed video has the same name.
    bool AddVideo(YRyxVideo* video);
    bool RemoveVideo(YRyxVideo* video);

    int GetGenericNodeCount() const { return CountOf(m_genericNodes); }
    YRyxGenericNode* GetGenericNode(int index);
    YRyxGenericNode* GetGenericNode(const char* name);
    // As with deformers: a generic node leaves every registry listing it when destroyed.
    bool AddGenericNode(YRyxGenericNode* genericNode);
    bool RemoveGenericNode(YRyxGenericNode* genericNode);

    // Type 0 counts every deformer, 1 (YRyxDeformer::eSkin) skins and 2 (eCluster) clusters;
    // other types count none.
    int GetDeformerCount(int type = 0) const;
    // The index-th deformer of the type (0: any) in list order; null, without an error, for a
    // type outside 0 to 2 or an index outside 0 .. GetDeformerCount(type) - 1.
    YRyxDeformer* GetDeformer(int index, int type = 0);
    YRyxDeformer* GetDeformer(const char* name);
    // The first deformer of the type (0: any) at or after the slot, which is moved to it; null at
    // the end. A walk that removes as it goes: slots may be renumbered on the way, so a walk that
    // must see everything checks GetDeformerCount(type) when it reaches the end.
    YRyxDeformer* NextDeformer(int type, std::size_t& slot);
    // The deformer learns which registries list it: it leaves them when destroyed, and a
    // registry destroyed first, or that unlists it, is forgotten by it.
    bool AddDeformer(YRyxDeformer* deformer);
    bool RemoveDeformer(YRyxDeformer* deformer);

    // --- order ---
    // Puts the materials (textures, clips) named in the list first, in the list's order (a name
    // listed twice counts where it first stands), the others after them in their order: a reader
    // gives back the order a file listed them in. Linear in the registry and the list.
    void OrderMaterials(const std::vector<std::string>& names) { OrderReferences(m_materials, names); }
    void OrderTextures(const std::vector<std::string>& names) { OrderReferences(m_textures, names); }
    void OrderVideos(const std::vector<std::string>& names) { OrderReferences(m_videos, names); }

    // --- names ---
    // True when a list of the object's name space holds the name; the position of the first hit
    // goes to index. The lists searched are sorted by name in place first.
    bool ValidateName(YRyxObject& object, const char* name, unsigned* index);
    // False when the name is taken in the object's name space.
    bool ValidateNewName(YRyxObject& object, const char* name) { return !ValidateName(object, name, nullptr); }

    YError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetLastErrorID(); }
    const char* GetLastErrorString() const { return m_error.GetLastErrorString(); }

private:
    friend class YRyxDeformer;
    friend class YRyxEntityMembership;
    friend class YRyxGenericNode;
    friend class YRyxNodeFinderDuplicateName;
    friend class YRyxLayerContainer;

    // A record with its slot in its list.
    struct Record : YRyxObjectReference
    {
        std::size_t slot;
    };
    // One list: the records in registration order; the media lists also index them by name and
    // tell the materials, textures and clips they hold which registries list them.
    struct References
    {
        YRyxStableList<Record*> records;
        YRyxSdkNameIndex* names = nullptr;
        bool media = false;
    };

    // A deformer being destroyed: its record goes whatever its count, without an error.
    void DropDeformer(YRyxDeformer* deformer);
    // A material, texture or clip being destroyed: the same in whichever list holds it.
    void DropMember(YRyxObject* object);
    // A generic node being destroyed: its record goes whatever its count, without an error.
    void DropGenericNode(YRyxGenericNode* genericNode);

    int CountOf(const References& list) const { return int(list.records.GetCount()); }
    YRyxObject* ReferenceAt(const References& list, int index, bool reportError);
    // The first object of exactly that name; null, and the error unless it is -1, when none.
    YRyxObject* ReferenceNamed(const References& list, const char* name, int notFound);
    // The record of the first object of exactly that name; null when none.
    const Record* RecordNamed(const References& list, const char* name) const;
    // The object's record in the list; null when it is not listed there.
    Record* RecordOf(const References& list, YRyxObject* object) const;
    // A new record at the end of the list.
    void AppendReference(References& list, YRyxObject* object);
    // Takes the record out of its list and frees it.
    void EraseReference(References& list, Record* record);
    bool AddReference(References& list, YRyxObject* object);
    bool RemoveReference(References& list, YRyxObject* object, EError stillInUse, EError notFound);
    void FreeReferences(References& list);
    // The list sorted by name in place, the slots and the name index following.
    int SortAndSearch(References& list, const char* name);
    // The list in the order of the names given, as the Order operations say.
    void OrderReferences(References& list, const std::vector<std::string>& names);
    // After the list was reordered in place: the slots and the name index follow it.
    void RenumberReferences(References& list);

    YRyxNode* m_root = nullptr;
    YRyxNodeList m_nodes;
    YRyxSdkNameIndex m_materialNames;
    YRyxSdkNameIndex m_textureNames;
    YRyxSdkNameIndex m_videoNames;
    References m_materials;
    References m_textures;
    References m_videos;
    References m_genericNodes;
    References m_deformers;
    // The record of every object of the five lists above, by list and object: adding and counting
    // need no search.
    using RecordKey = std::pair<const References*, const YRyxObject*>;
    struct RecordKeyHash
    {
        std::size_t operator()(const RecordKey& key) const
        {
            return std::hash<const void*>()(key.first) ^ (std::hash<const void*>()(key.second) * 31);
        }
    };
    std::unordered_map<RecordKey, Record*, RecordKeyHash> m_records;
    // The layer containers (geometries and shapes) listing their media here, attached to a node or
    // not: Clear and the destructor make each forget this registry.
    std::unordered_set<YRyxLayerContainer*> m_containers;
    YError m_error;
};

} // namespace ryxsdk_600
