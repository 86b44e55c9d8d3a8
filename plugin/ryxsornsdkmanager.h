// RyxSornSdkManager: the SDK manager of one export or import. Every node it makes is a RyxSornNode,
// it makes names fit for the file or the host (ResolveNameClashing, ryxsornnameclash.cpp), and it
// owns at most one merge-node matcher.
#pragma once

#include "scene/yryxsdkmanager.h"
#include "sornapi/hdagpath.h"

class RyxSornMergeNodeMatcher;
class RyxSornNode;

class RyxSornSdkManager : public ryxsdk_600::YRyxSdkManager
{
public:
    enum EMode
    {
        eExport = 0,
        eImport = 1,
    };

    explicit RyxSornSdkManager(EMode mode);
    // The matcher first, then the base manager with everything it made.
    ~RyxSornSdkManager() override;

    EMode GetMode() const { return m_mode; }

    // A RyxSornNode; every node made through CreateYRyxNode, the file reader's too, comes from here.
    ryxsdk_600::YRyxNode* AllocateYRyxNode(const char* name) override;

    // Through CreateYRyxNode (prefix, renaming strategy, listing), then bound to the path; a null
    // path leaves it without one. Null when the node could not be made.
    RyxSornNode* CreateRyxSornNode(const char* name, const HDagPath* path);
    bool DestroyRyxSornNode(RyxSornNode* node, bool recursive);

    // The manager's matcher, made at the first call.
    RyxSornMergeNodeMatcher* CreateRyxSornMergeNodeMatcher();
    // Destroys the manager's own matcher, whatever is passed; false when there is none.
    bool DestroyRyxSornMergeNodeMatcher(RyxSornMergeNodeMatcher* matcher);

    // Export: node names made unique for the file, reversibly, each node's host namespace noted.
    // Import: suffixes undone, names of nodes, materials, textures and pose entries made host-legal,
    // the host namespace moved into the node.
    void ResolveNameClashing();

private:
    void ResolveNameClashingToFile();
    void ResolveNameClashingFromFile();

    EMode m_mode;
    RyxSornMergeNodeMatcher* m_matcher = nullptr;
};
