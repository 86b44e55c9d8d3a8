// RyxSornMergeNodeMatcher: binds the SDK nodes of an import to host nodes that already exist. It
// serves one manager and one import object; the manager owns it.
#pragma once

class RyxSornImport;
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

private:
    RyxSornSdkManager& m_manager;
    RyxSornImport* m_import = nullptr;
};
