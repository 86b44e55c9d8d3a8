// RyxSornMergeNodeMatcher: binds the SDK nodes of an import to host nodes that already exist, by bare
// name, host namespace and (where several SDK nodes share a name) parent path, and maps their user
// properties onto the host nodes' attributes. It serves one manager and one import object; the
// manager owns it.
#pragma once

#include "sornapi/hdagpath.h"
#include "sornapi/hobject.h"
#include "sornapi/hstatus.h"

namespace ryxsdk_600
{
class YRyxNode;
class YRyxPath;
class YRyxPluginBase;
class YRyxUserProperty;
} // namespace ryxsdk_600

class RyxSornImport;
class RyxSornNode;
class RyxSornSdkManager;

class RyxSornMergeNodeMatcher
{
public:
    explicit RyxSornMergeNodeMatcher(RyxSornSdkManager& manager) : m_manager(manager) {}
    // Frees nothing of the manager's.
    ~RyxSornMergeNodeMatcher() = default;
    RyxSornMergeNodeMatcher(const RyxSornMergeNodeMatcher&) = delete;
    RyxSornMergeNodeMatcher& operator=(const RyxSornMergeNodeMatcher&) = delete;

    RyxSornSdkManager& GetManager() const { return m_manager; }
    // Set by the import before the matching runs; null until then.
    void SetImport(RyxSornImport* import) { m_import = import; }
    RyxSornImport* GetImport() const { return m_import; }

    // Walks every host node (of the filter's kind; kInvalid: all) and binds the SDK node of root's
    // tree that stands for it: the host path stored, the merged flag set, a camera's or light's
    // shape kept, user properties resolved. Always success.
    HStatus Apply(ryxsdk_600::YRyxNode* root, HFn::Type filter);
    // One of the paths to the host node at the end of hostPath has the SDK node's parent chain.
    bool FindPathEquivalent(ryxsdk_600::YRyxNode* node, const HDagPath& hostPath);
    // The host path as long as the SDK path's parent chain (the scene root not counted), each
    // SDK parent's bare name equal to the host ancestor's name after its last ':'.
    static bool ComparePath(const ryxsdk_600::YRyxPath& sdkPath, const HDagPath& hostPath);
    // The node's user properties mapped to host attributes of their label (blanks as '_'), or of
    // the label followed by 1 to 10, when the types agree.
    void ResolveUserPropertyNames(RyxSornNode* node);
    static bool UserPropertyTypesMatch(ryxsdk_600::YRyxUserProperty* property, const HObject& attribute);

private:
    RyxSornSdkManager& m_manager;
    RyxSornImport* m_import = nullptr;
};

// A helper root that none of whose SDK children has a namesake among the host node's direct
// children; false for any other node.
bool IsUnmatchedHelperRoot(const HDagPath& hostPath, ryxsdk_600::YRyxNode* node,
                           ryxsdk_600::YRyxPluginBase* base);
