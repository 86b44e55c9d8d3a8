// YRyxPath: where a node sits in its hierarchy, as the child positions from the top of the
// hierarchy down to the node. Nodes at the same place in two hierarchies have equal paths. A path
// stays meaningful while the hierarchy between its root and its node is unchanged.
#pragma once

#include "foundation/yarrayul.h"

namespace ryxsdk_600
{

class YRyxNode;

class YRyxPath
{
public:
    YRyxPath() = default;
    explicit YRyxPath(YRyxNode* node) { Set(node); }
    YRyxPath(const YRyxPath& other) { Set(other); }
    YRyxPath& operator=(const YRyxPath& other)
    {
        Set(other);
        return *this;
    }

    // Null gives an empty path.
    void Set(YRyxNode* node);
    void Set(const YRyxPath& other);

    YRyxNode* GetNode() const { return m_node; }
    YRyxNode* GetRootNode() const { return m_root; }
    // The node's depth below the root.
    int GetParentCount() const { return m_indexes.GetCount(); }
    // The ancestor at the depth (0 the root, GetParentCount the node); null for a depth out of
    // range or a position the hierarchy no longer has.
    YRyxNode* GetParentNode(int depth) const;
    YRyxNode* operator[](int depth) const { return GetParentNode(depth); }
    // Its name; null where GetParentNode gives null.
    const char* GetParentNodeName(int depth) const;
    // Same positions; the nodes are not compared.
    bool operator==(const YRyxPath& other) const;

private:
    YRyxNode* m_node = nullptr;
    YRyxNode* m_root = nullptr;
    YArrayTemplate<int> m_indexes;
};

} // namespace ryxsdk_600
