// Node paths.
#include "scene/yryxpath.h"

#include <algorithm>
#include <vector>

#include "scene/yryxnode.h"

namespace ryxsdk_600
{

// Turns a node into child positions by climbing the parent links to the top. Ancestor lookups walk
// those positions down again from the stored root through the hierarchy as it is then, so a
// reordering after Set can lead to another node. Equality uses the positions alone.
void YRyxPath::Set(YRyxNode* node)
{
    m_node = node;
    m_root = nullptr;
    m_indexes.Empty();
    if (!node) return;
    // Collected upward, stored top down.
    std::vector<int> upward;
    YRyxNode* current = node;
    while (YRyxNode* parent = current->GetParent())
    {
        int index = 0;
        const int count = parent->GetChildCount(false);
        // An only child needs no search: its position is 0.
        if (count > 1)
        {
            for (int i = 0; i < count; ++i)
            {
                if (parent->GetChild(i) == current)
                {
                    index = i;
                    break;
                }
            }
        }
        upward.push_back(index);
        current = parent;
    }
    m_root = current;
    // The third child of the root's second child is collected as 2, 1 and stored as 1, 2.
    std::reverse(upward.begin(), upward.end());
    for (int index : upward)
        m_indexes.Add(index);
}

void YRyxPath::Set(const YRyxPath& other)
{
    // Emptying the list below would lose this path's own positions.
    if (&other == this) return;
    m_node = other.m_node;
    m_root = other.m_root;
    m_indexes.Empty();
    for (int i = 0; i < other.m_indexes.GetCount(); ++i)
        m_indexes.Add(other.m_indexes[i]);
}

YRyxNode* YRyxPath::GetParentNode(int depth) const
{
    if (depth < 0 || depth > m_indexes.GetCount()) return nullptr;
    YRyxNode* node = m_root;
    for (int i = 0; node && i < depth; ++i)
        node = node->GetChild(m_indexes[i]);
    return node;
}

const char* YRyxPath::GetParentNodeName(int depth) const
{
    YRyxNode* node = GetParentNode(depth);
    return node ? node->GetName() : nullptr;
}

bool YRyxPath::operator==(const YRyxPath& other) const
{
    // Checked first, so that one count bounds the indexing of both lists.
    if (m_indexes.GetCount() != other.m_indexes.GetCount()) return false;
    for (int i = 0; i < m_indexes.GetCount(); ++i)
        if (m_indexes[i] != other.m_indexes[i]) return false;
    return true;
}

} // namespace ryxsdk_600
