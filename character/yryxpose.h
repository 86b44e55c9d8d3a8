// YRyxPose: a bind or rest pose (a matrix per node name, local or global), which scenes list
// without owning; the bind poses of one manager agree on every node's matrix, checked through the
// manager's bind-pose index, which a listed bind pose keeps up to date. YRyxPoseProperties: its
// property object, without properties of its own.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/yarrayul.h"
#include "foundation/yerror.h"
#include "foundation/yryxmatrix.h"
#include "foundation/ystringa.h"
#include "scene/yryxcontainerproperties.h"
#include "scene/yryxtakenodecontainer.h"

namespace ryxsdk_600
{

class YRyxBindPoseIndex;
class YRyxPose;
class YRyxScene;

class YRyxPoseProperties : public YRyxContainerProperties
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    explicit YRyxPoseProperties(YRyxPose* pose);
    YRyxPose* GetYRyxPose();
};

class YRyxPose : public YRyxTakeNodeContainer
{
public:
    // A bind pose when the flag is set, else a rest pose.
    YRyxPose(YRyxSdkManager& manager, const char* name, bool bindPose);
    YRyxPose(const YRyxPose&) = delete;
    // Leaves the target unchanged: nothing copies poses.
    YRyxPose& operator=(const YRyxPose&) { return *this; }
    // Scenes of the manager that still list the pose forget it.
    ~YRyxPose() override;

    void Destruct() override;
    ENameSpace GetNameSpace() const override { return ePose; }
    YRyxPropertyHandler* GetPropertyHandler() override;
    // "BindPose" or "RestPose"; no type flags.
    YString GetTypeName() override { return YString(m_bindPose ? "BindPose" : "RestPose"); }
    void AddChannels(YRyxTakeNode* take) override;
    YRyxUserProperty* CreateYRyxUserProperty(YProperty* property) override;

    bool IsBindPose() const { return m_bindPose; }

    // The new entry's index; the index of an entry of that name and an equal matrix (within 1e-6
    // per element; its local flag stays); -1 when this pose, or for a bind pose another bind pose
    // of the manager's scenes, holds the name with another matrix, and for a null name.
    int Add(const char* nodeName, const YRyxMatrix& matrix, bool local = false);
    // Out of range: nothing.
    void Remove(int index);
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // Out of range: the empty name, the identity, false.
    const YString& GetNodeName(int index) const;
    const YRyxMatrix& GetMatrix(int index) const;
    bool IsLocalMatrix(int index) const;
    // Nothing for an index out of range or a null or empty name.
    void ReplaceNodeName(int index, const char* name);
    // The first entry of exactly that name, or -1.
    int Find(const char* name) const;

    // Append every pose (of that kind) of the manager's scenes that holds the name, with the
    // entry's index; true when anything was appended.
    static bool GetPosesContaining(YRyxSdkManager& manager, const char* name, YArrayTemplate<YRyxPose*>& poses,
                                   YArrayTemplate<int>& indexes);
    static bool GetBindPoseContaining(YRyxSdkManager& manager, const char* name, YArrayTemplate<YRyxPose*>& poses,
                                      YArrayTemplate<int>& indexes);
    static bool GetRestPoseContaining(YRyxSdkManager& manager, const char* name, YArrayTemplate<YRyxPose*>& poses,
                                      YArrayTemplate<int>& indexes);

    YError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetLastErrorID(); }
    const char* GetLastErrorString() const { return m_error.GetLastErrorString(); }

private:
    friend class YRyxScene;

    struct Entry
    {
        YString name;
        YRyxMatrix matrix;
        bool local;
    };
    // The first entry of a name and how many entries have it.
    struct NameSlot
    {
        int first;
        int count;
    };
    // Kinds that a search takes: 1 bind, 2 rest.
    static bool Containing(YRyxSdkManager& manager, const char* name, int kinds, YArrayTemplate<YRyxPose*>& poses,
                           YArrayTemplate<int>& indexes);
    // Valid when no entry has the name or the first has an equal matrix; index is that entry's or -1.
    bool LocalValidateParams(const char* name, const YRyxMatrix& matrix, int& index) const;
    // Every bind pose that the manager's scenes list (for a bind pose), then this one.
    bool ValidateParams(const char* name, const YRyxMatrix& matrix, int& index) const;

    void Reindex() const;
    int FirstOf(const std::string& name) const;
    // Whether one of the first scenes listing the pose belongs to the manager.
    bool ListedIn(const YRyxSdkManager& manager, std::size_t scenes) const;
    // The bind-pose index of every manager whose scenes list this bind pose, once each.
    template <class Call> void ForEachIndex(Call call);
    // The name's first entry changed from one with the matrix before to one with after (null: none).
    void FirstEntryMoved(const std::string& name, const YRyxMatrix* before, const YRyxMatrix* after);
    // Every first entry into or out of one index.
    void InsertFirstEntries(YRyxBindPoseIndex& index) const;
    void EraseFirstEntries(YRyxBindPoseIndex& index) const;

    // Called by a scene as it lists the pose or stops listing it (each scene once).
    bool IsListedBy(const YRyxScene* scene) const;
    void ListedBy(YRyxScene* scene);
    void UnlistedBy(YRyxScene* scene);

    YError m_error;
    bool m_bindPose;
    YRyxPoseProperties* m_properties;
    std::vector<Entry> m_entries;
    // Name -> its first entry and count; rebuilt on demand after a removal.
    mutable std::unordered_map<std::string, NameSlot> m_names;
    mutable bool m_indexStale = false;
    // The scenes that list the pose; each clears itself from here when it stops, by any road.
    std::vector<YRyxScene*> m_listedBy;
};

} // namespace ryxsdk_600
