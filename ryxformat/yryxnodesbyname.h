// The nodes below a root by full name, as the RYX reader finds nodes named in a file: what a
// recursive YRyxNode::FindChild finds (the first in depth-first pre-order), built once for many
// lookups while the tree stands still.
#pragma once

#include <algorithm>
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
                                 const char* name = node.GetName();
                                 if (name == nullptr) return;
                                 const auto [first, added] = m_nodes.emplace(name, &node);
                                 if (added) return;
                                 std::vector<YRyxNode*>& more = m_namesakes[name];
                                 if (more.empty()) more.push_back(first->second);
                                 more.push_back(&node);
                             });
    }
    // The node FindChild finds for the name: "Model::" put in place of any prefix first.
    YRyxNode* Find(const char* name) const
    {
        if (name == nullptr) return nullptr;
        const auto found = m_nodes.find(YRyxSdkManager::PrefixName("Model::", name).ToChars());
        return found != m_nodes.end() ? found->second : nullptr;
    }
    // As Find, but the nodes that share the name one after another, in the order of the walk, at
    // each call for it (the last again once each was handed out): records of a file that name such
    // nodes follow that order.
    YRyxNode* Next(const char* name)
    {
        if (name == nullptr) return nullptr;
        const std::string key = YRyxSdkManager::PrefixName("Model::", name).ToChars();
        const auto shared = m_namesakes.find(key);
        if (shared == m_namesakes.end()) return Find(key.c_str());
        std::size_t& handed = m_handed[key];
        return shared->second[std::min(handed++, shared->second.size() - 1)];
    }

private:
    std::unordered_map<std::string, YRyxNode*> m_nodes;
    // Only the names several nodes share, with all of them in the order of the walk.
    std::unordered_map<std::string, std::vector<YRyxNode*>> m_namesakes;
    std::unordered_map<std::string, std::size_t> m_handed;
};

} // namespace ryxsdk_600
