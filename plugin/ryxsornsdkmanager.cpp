// The plug-in's SDK manager.
#include "plugin/ryxsornsdkmanager.h"

#include "plugin/ryxsornmergenodematcher.h"
#include "plugin/ryxsornnode.h"

using namespace ryxsdk_600;

RyxSornSdkManager::RyxSornSdkManager(EMode mode) : m_mode(mode) {}

RyxSornSdkManager::~RyxSornSdkManager()
{
    DestroyRyxSornMergeNodeMatcher(m_matcher);
}

YRyxNode* RyxSornSdkManager::AllocateYRyxNode(const char* name)
{
    return new RyxSornNode(*this, name);
}

RyxSornNode* RyxSornSdkManager::CreateRyxSornNode(const char* name, const HDagPath* path)
{
    // The downcast holds because AllocateYRyxNode makes a RyxSornNode for every node; an override
    // returning another type would break it.
    auto* node = static_cast<RyxSornNode*>(CreateYRyxNode(name));
    if (node) node->SetDagPath(path);
    return node;
}

bool RyxSornSdkManager::DestroyRyxSornNode(RyxSornNode* node, bool recursive)
{
    return DestroyYRyxNode(node, recursive);
}

RyxSornMergeNodeMatcher* RyxSornSdkManager::CreateRyxSornMergeNodeMatcher()
{
    // Later calls share this matcher until it is destroyed; the next call then makes a new one.
    if (!m_matcher) m_matcher = new RyxSornMergeNodeMatcher(*this);
    return m_matcher;
}

bool RyxSornSdkManager::DestroyRyxSornMergeNodeMatcher(RyxSornMergeNodeMatcher*)
{
    if (!m_matcher) return false;
    delete m_matcher;
    // Cleared so that the destructor's own call finds nothing to delete a second time.
    m_matcher = nullptr;
    return true;
}
