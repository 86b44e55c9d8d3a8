// The nodes below a root by full name, as the RYX reader finds nodes named in a file: what a
// recursive YRyxNode::FindChild finds (the first in depth-first pre-order), built once for many
// lookups while the tree stands still.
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

} // namespace ryxsdk_600
