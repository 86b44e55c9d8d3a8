// The nodes below a root by full name, as the RYX reader finds nodes named in a file: what a
// recursive YRyxNode::FindChild finds (the first in depth-first pre-order), built once for many
// lookups while the tree stands still; and, for the writers, the current names of renamed nodes.
#pragma once

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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
// so, unless another node has that name now; otherwise the name as kept. Made for the kept names a
// write will ask, in one walk that copies no node's name: a scene of many nodes pays a look at each
// node's two names, and one that asks nothing pays nothing.
class YRyxRenamedNodes
{
public:
    YRyxRenamedNodes(YRyxNode* root, const std::vector<const char*>& kept) : m_root(root)
    {
        if (m_root != nullptr) m_hold.emplace(m_root);
        for (const char* name : kept)
            m_named.try_emplace(std::string(Key(name)));
        Find(m_root, m_named);
    }
    // The name to write for the kept one, in its form (with or without a prefix). One not given to
    // the constructor (a call-out added it since) is looked for in a walk of its own.
    std::string Current(const char* kept) const
    {
        const std::string name = kept != nullptr ? kept : "";
        auto found = m_named.find(Key(name.c_str()));
        if (found == m_named.end())
        {
            Table one;
            one.try_emplace(std::string(Key(name.c_str())));
            Find(m_root, one);
            found = m_named.insert(one.extract(one.begin())).position;
        }
        const Named& named = found->second;
        if (named.firstNamed != 1 || (named.now != nullptr && named.now != named.first)) return name;
        return name.find("::") != std::string::npos
                   ? std::string(named.first->GetName())
                   : std::string(named.first->GetNameWithoutNameSpacePrefix().ToChars());
    }

private:
    struct Named
    {
        // the first node first named so, held while the table may name it, and how many were
        YRyxNode* first = nullptr;
        std::optional<YRyxTakeNodeContainer::Hold> hold;
        int firstNamed = 0;
        // the first node named so now (compared only)
        YRyxNode* now = nullptr;
    };
    struct KeyHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
    };
    using Table = std::unordered_map<std::string, Named, KeyHash, std::equal_to<>>;

    // What tells names apart once "Model::" is put in place of any prefix (PrefixName): the text
    // after the first "::", "Name" when there is none.
    static std::string_view Key(const char* name)
    {
        const char* rest = name != nullptr ? name : "";
        if (const char* separator = std::strstr(rest, "::")) rest = separator + 2;
        return *rest != '\0' ? std::string_view(rest) : std::string_view("Name");
    }

    // Fills the table's entries from the nodes below the root, each before its children.
    static void Find(YRyxNode* root, Table& table)
    {
        if (table.empty()) return;
        YRyxForEachNodeBelow(root,
                             [&](YRyxNode& node)
                             {
                                 if (node.GetName() == nullptr || node.GetInitialName() == nullptr) return;
                                 if (const auto now = table.find(Key(node.GetName()));
                                     now != table.end() && now->second.now == nullptr)
                                     now->second.now = &node;
                                 if (const auto first = table.find(Key(node.GetInitialName()));
                                     first != table.end() && first->second.firstNamed++ == 0)
                                 {
                                     first->second.first = &node;
                                     first->second.hold.emplace(&node);
                                 }
                             });
    }

    YRyxNode* m_root;
    // The root stays in memory while the table may walk it again.
    std::optional<YRyxTakeNodeContainer::Hold> m_hold;
    // an answer looked for after the constructor is kept too
    mutable Table m_named;
};

} // namespace ryxsdk_600
