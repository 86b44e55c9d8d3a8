// YRyxPose: a bind or rest pose (a matrix per node name, local or global), which scenes list
// without owning; the bind poses of one manager agree on every node's matrix. YRyxPoseProperties:
// its property object, without properties of its own.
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

class YRyxPose;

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
    struct Entry
    {
        YString name;
        YRyxMatrix matrix;
        bool local;
    };
    // Kinds that a search takes: 1 bind, 2 rest.
    static bool Containing(YRyxSdkManager& manager, const char* name, int kinds, YArrayTemplate<YRyxPose*>& poses,
                           YArrayTemplate<int>& indexes);
    // Valid when no entry has the name or the first has an equal matrix; index is that entry's or -1.
    bool LocalValidateParams(const char* name, const YRyxMatrix& matrix, int& index) const;
    // Every other bind pose of the manager's scenes (for a bind pose), then this one.
    bool ValidateParams(const char* name, const YRyxMatrix& matrix, int& index) const;

    YError m_error;
    bool m_bindPose;
    YRyxPoseProperties* m_properties;
    std::vector<Entry> m_entries;
    // Name -> first entry of that name; rebuilt on demand after a removal or a rename.
    mutable std::unordered_map<std::string, int> m_firstByName;
    mutable bool m_indexStale = false;
};

} // namespace ryxsdk_600
