// The node attribute base: attaching to a node and leaving it, with the kind's channels.
#include "scene/yryxnodeattribute.h"

#include "scene/yryxnode.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

YRyxNodeAttribute::~YRyxNodeAttribute()
{
    m_deleting = true;
    // The channels stay with the node, as added ones would.
    BuildKeptChannels();
    if (m_node && m_node->m_attribute == this) m_node->m_attribute = nullptr;
    // Destroyed by its own Destroy rather than through the manager.
    if (m_listed) m_manager.ForgetNodeAttribute(this);
}

void YRyxNodeAttribute::Destroy()
{
    if (m_destroyPending || m_deleting) return;
    m_destroyPending = true;
    if (m_holdCount == 0)
    {
        m_deleting = true;
        delete this;
    }
}

YRyxNodeAttribute::Hold::~Hold()
{
    if (!m_attribute || --m_attribute->m_holdCount > 0) return;
    if (m_attribute->m_destroyPending && !m_attribute->m_deleting)
    {
        m_attribute->m_deleting = true;
        delete m_attribute;
    }
}

void YRyxNodeAttribute::SetNode(YRyxNode& node)
{
    // The channel hooks call out; the loop stops when the attribute leaves the node meanwhile.
    Hold hold(this);
    YRyxTakeNodeContainer::Hold holdNode(&node);
    m_node = &node;
    for (int i = 0; m_node == &node && i < node.GetTakeNodeCount(); ++i)
        AddChannels(node.GetTakeNode(i));
}

void YRyxNodeAttribute::UnsetNode()
{
    YRyxNode* node = m_node;
    if (!node) return;
    Hold hold(this);
    YRyxTakeNodeContainer::Hold holdNode(node);
    for (int i = 0; m_node == node && i < node->GetTakeNodeCount(); ++i)
        RemoveChannels(node->GetTakeNode(i));
    // Re-attached elsewhere by a call-out, it keeps what that attachment kept.
    if (m_node != node) return;
    m_node = nullptr;
    m_kept = KeptChannels();
}

bool YRyxNodeAttribute::KeepsChannels() const
{
    if (!m_kept.specs || !m_node || m_node->m_attribute != this) return false;
    YRyxTakeNode* take = m_node->GetDefaultTakeNode();
    return take && !take->IsTreeBuilt();
}

void YRyxNodeAttribute::BuildKeptChannels()
{
    if (KeepsChannels()) m_node->GetDefaultTakeNode()->GetYFCurveNode();
    m_kept = KeptChannels();
}

} // namespace ryxsdk_600
