// What the creators of the import's geometry pass share: the host parent of a new node, and the
// naming and binding of a node the host made.
#pragma once

#include "plugin/ryxsornnode.h"
#include "sornapi/hdagpath.h"
#include "sornapi/hfndependencynode.h"
#include "sornapi/hobject.h"

// The parent's host node, or a null object (the world) when the parent has no host path.
inline HObject RyxSornHostParentOf(ryxsdk_600::YRyxNode* node)
{
    auto* parent = static_cast<RyxSornNode*>(node ? node->GetParent() : nullptr);
    if (!parent || !parent->GetDagPath()) return HObject();
    return parent->GetDagPath()->node();
}

// Names the host node after the SDK node (without namespace prefix) and binds the SDK node to its
// path; nothing for an object the host did not make.
inline void RyxSornNameAndBind(RyxSornNode* node, const HObject& made)
{
    HStatus status;
    HFnDagNode dag(made, &status);
    if (!status) return;
    dag.setName(node->GetNameWithoutNameSpacePrefix().ToChars());
    HDagPath path;
    if (dag.getPath(path)) node->SetDagPath(&path);
}
