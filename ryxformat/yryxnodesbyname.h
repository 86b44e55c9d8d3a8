// The nodes below a root by full name, as the RYX reader finds nodes named in a file: what a
// recursive YRyxNode::FindChild finds (the first in depth-first pre-order), built once for many
// lookups while the tree stands still; and, for the writers, the current names of renamed nodes.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "scene/yryxnode.h"
#include "scene/yryxsdkmanager.h"

namespace ryxsdk_600
{

// Calls visit for every node below the root, each before its children, without recursion.
template <class Visit> void YRyxForEachNodeBelow(YRyxNode* root, Visit visit)
{
    if (root == nullptr) return;
    std::vector<YRyxNode*> pending;
    for (int i = root->GetChildCount() - 1; i >= 0; --i)
        pending.push_back(root->GetChild(i));
    while (!pending.empty())
    {
        YRyxNode* node = pending.back();
        pending.pop_back();
        if (node == nullptr) continue;
        visit(*node);
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            pending.push_back(node->GetChild(i));
    }
}

class YRyxNodesByName
{
public:
    explicit YRyxNodesByName(YRyxNode* root)
    {
        YRyxForEachNodeBelow(root,
                             [&](YRyxNode& node)
                             {
                                 if (const char* name = node.GetName()) m_nodes.emplace(name, &node);
                             });
    }
    // The node FindChild finds for the name: "Model::" put in place of any prefix first.
    YRyxNode* Find(const char* name) const
    {
        if (name == nullptr) return nullptr;
        const auto found = m_nodes.find(YRyxSdkManager::PrefixName("Model::", name).ToChars());
        return found != m_nodes.end() ? found->second : nullptr;
    }

private:
    std::unordered_map<std::string, YRyxNode*> m_nodes;
};

// What a name another object keeps of a node (a pose entry, the default camera) stands for once
// nodes below the root may have been renamed since: the current name of the one node first named
// so, unless another node has that name now; otherwise the name as kept.
class YRyxRenamedNodes
{
public:
    explicit YRyxRenamedNodes(YRyxNode* root)
    {
        YRyxForEachNodeBelow(root,
                             [&](YRyxNode& node)
                             {
                                 if (node.GetName() == nullptr || node.GetInitialName() == nullptr) return;
                                 m_current.emplace(Full(node.GetName()), &node);
                                 // a first name two nodes had names neither
                                 const auto [first, added] = m_first.emplace(Full(node.GetInitialName()), &node);
                                 if (!added) first->second = nullptr;
                             });
    }
    // The name to write for the kept one, in its form (with or without the "Model::" prefix).
    std::string Current(const char* kept) const
    {
        const std::string name = kept != nullptr ? kept : "";
        const std::string full = Full(name.c_str());
        const auto first = m_first.find(full);
        if (first == m_first.end() || first->second == nullptr) return name;
        const auto now = m_current.find(full);
        if (now != m_current.end() && now->second != first->second) return name;
        return name.find("::") != std::string::npos ? std::string(first->second->GetName())
                                                    : std::string(first->second->GetNameWithoutNameSpacePrefix().ToChars());
    }

private:
    static std::string Full(const char* name) { return YRyxSdkManager::PrefixName("Model::", name).ToChars(); }

    std::unordered_map<std::string, YRyxNode*> m_current;
    std::unordered_map<std::string, YRyxNode*> m_first;
};

} // namespace ryxsdk_600
