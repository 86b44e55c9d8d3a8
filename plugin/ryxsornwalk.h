// A depth-first walk over an SDK node tree in a loop: a file can nest its nodes as deep as it has
// nodes, deeper than a call per level fits on the stack.
#pragma once

#include "scene/yryxnode.h"

#include <vector>

// Visits node, then the subtree of each child in order, as a walk calling itself per child would: a
// node's child count and children are read when the walk comes to them, so what a visit changes
// below the node is seen the same way. visit answers whether to go into the node's children; null
// nodes are skipped.
template <class Visit> void RyxSornWalkSubtree(ryxsdk_600::YRyxNode* node, Visit&& visit)
{
    struct Frame
    {
        ryxsdk_600::YRyxNode* node;
        int next;
    };
    std::vector<Frame> stack;
    if (node && visit(node)) stack.push_back({node, 0});
    while (!stack.empty())
    {
        Frame& top = stack.back();
        if (top.next >= top.node->GetChildCount(false))
        {
            stack.pop_back();
            continue;
        }
        ryxsdk_600::YRyxNode* child = top.node->GetChild(top.next++);
        if (child && visit(child)) stack.push_back({child, 0});
    }
}
