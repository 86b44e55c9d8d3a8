// Character poses.
#include "character/yryxcharacterpose.h"

#include <deque>

#include "character/yryxcharacter.h"
#include "character/yryxcontrolset.h"
#include "character/yryxfilterset.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

namespace ryxsdk_600
{

namespace
{
// The node of that current name below root, or null.
YRyxNode* Namesake(YRyxNode* root, YRyxNode* node)
{
    // The lookup goes by name alone, so two source nodes that share a name both map to the one
    // node FindChild returns.
    return root && node ? root->FindChild(node->GetName(), true) : nullptr;
}

// Climbs the parent chain from node. The node itself counts as inside its own subtree, and a null
// node gives false.
bool IsInSubtree(const YRyxNode* node, const YRyxNode* top)
{
    for (; node; node = node->GetParent())
        if (node == top) return true;
    return false;
}
} // namespace

YRyxCharacterPose::YRyxCharacterPose(YRyxSdkManager& manager, const char* name)
    : YRyxObject(manager, name), m_scene(manager.CreateYRyxScene())
{
    // With this back pointer set, the scene can tell the pose when it is destroyed by another
    // road, so m_scene does not dangle.
    if (m_scene) m_scene->m_pose = this;
    Reset();
}

YRyxCharacterPose::YRyxCharacterPose(YRyxSdkManager& manager, const char* name, ToBeRead)
    : YRyxObject(manager, name), m_scene(manager.CreateYRyxScene())
{
    if (m_scene) m_scene->m_pose = this;
}

YRyxCharacterPose::~YRyxCharacterPose()
{
    if (!m_scene) return;
    // The scene's way back is cut before the scene goes, so its destruction does not call into a
    // pose that is itself being destroyed.
    m_scene->m_pose = nullptr;
    GetSdkManager().DestroyYRyxScene(m_scene, true);
}

YRyxCharacterPose& YRyxCharacterPose::operator=(const YRyxCharacterPose& other)
{
    if (&other == this) return *this;
    YRyxObject::operator=(other);
    // Nodes come before the character: CopyCharacter looks for namesakes below this pose's root,
    // and would find none of the new nodes if it ran first. Nothing is emptied here, so a caller
    // who wants a replacement calls Reset beforehand.
    CopyNode(other.GetRootNode(), GetRootNode());
    CopyCharacter(other.GetCharacter(), GetCharacter(), GetRootNode());
    return *this;
}

void YRyxCharacterPose::Reset()
{
    if (!m_scene) return;
    m_scene->Clear();
    m_scene->CreateCharacter("PoseCharacter");
}

YRyxNode* YRyxCharacterPose::GetRootNode() const
{
    return m_scene ? m_scene->GetRootNode() : nullptr;
}

YRyxCharacter* YRyxCharacterPose::GetCharacter() const
{
    // Looked up at each call and not kept, so a Reset that swaps the character needs no update
    // here. Pointers handed out before a Reset must be fetched again.
    return m_scene ? m_scene->GetCharacter(0) : nullptr;
}

int YRyxCharacterPose::CopyNode(YRyxNode* source, YRyxNode* target)
{
    if (!source || !target) return 0;
    // Taken before any copying: the result counts the direct children at the start, not the
    // descendants, whatever the walk skips later.
    const int count = source->GetChildCount(false);
    // Also catches target equal to source. The count is still returned although nothing is copied.
    if (IsInSubtree(target, source)) return count;
    // An explicit path (a file can nest deeper than the call stack allows). Making, filling and
    // adding a node calls out, which may destroy nodes: each pair is held while it is walked.
    struct Frame
    {
        Frame(YRyxNode* s, YRyxNode* t) : source(s), target(t), holdSource(s), holdTarget(t) {}
        YRyxNode* source;
        YRyxNode* target;
        YRyxTakeNodeContainer::Hold holdSource;
        YRyxTakeNodeContainer::Hold holdTarget;
        int next = 0;
    };
    // Growing a deque at its end does not move the frames already in it, so each pair of holds
    // stays where it was built.
    std::deque<Frame> path;
    path.emplace_back(source, target);
    while (!path.empty())
    {
        Frame& top = path.back();
        // The child count is read again on each turn, since call-outs may have changed the
        // children since the last one.
        if (top.source->IsDestroyPending() || top.target->IsDestroyPending() ||
            top.next >= top.source->GetChildCount(false))
        {
            path.pop_back();
            continue;
        }
        // The index moves on before any of the skips below, so a child that cannot be copied is
        // passed over once and not tried forever.
        YRyxNode* child = top.source->GetChild(top.next++);
        if (!child) continue;
        YRyxTakeNodeContainer::Hold holdChild(child);
        YRyxNode* copy = GetSdkManager().CreateYRyxNode(child->GetName());
        if (!copy) continue;
        YRyxTakeNodeContainer::Hold holdCopy(copy);
        *copy = *child; // the node copy's call-outs may destroy any of the three
        if (child->IsDestroyPending() || copy->IsDestroyPending() || top.target->IsDestroyPending())
        {
            // A copy left outside the pose's scene would stay with the manager until it clears.
            if (!copy->IsDestroyPending()) GetSdkManager().DestroyYRyxNode(copy, false);
            // The child is not pushed either, so its whole subtree is left out with it.
            continue;
        }
        top.target->AddChild(copy);
        // The new pair is walked before the next sibling. For a source with children A and B,
        // where A has a child A1, the copies are made in the order A, A1, B.
        path.emplace_back(child, copy);
    }
    return count;
}

void YRyxCharacterPose::CopyCharacter(YRyxCharacter* source, YRyxCharacter* target, YRyxNode* root)
{
    if (!source || !target || source == target) return;
    // Setting a link notifies its link property's listeners, which may destroy either character.
    YRyxTakeNodeContainer::Hold holdSource(source);
    YRyxTakeNodeContainer::Hold holdTarget(target);
    const auto gone = [&] { return source->IsDestroyPending() || target->IsDestroyPending(); };

    // The input object is handed over as it is; only nodes are replaced by namesakes.
    target->SetInput(source->GetInputType(), source->GetInputObject());
    for (int id = 0; id < kCharacterNodeIdCount && !gone(); ++id)
    {
        YRyxCharacterLink link;
        // An id that the source does not link, or whose node has no namesake, leaves the target's
        // own link for that id untouched.
        if (!source->GetCharacterLink(id, &link) || !link.mNode) continue;
        // Starts from a fresh link so that only the node and the three offsets are carried over.
        YRyxCharacterLink copy;
        copy.mNode = Namesake(root, link.mNode);
        if (!copy.mNode) continue;
        copy.mOffsetT = link.mOffsetT;
        copy.mOffsetR = link.mOffsetR;
        copy.mOffsetS = link.mOffsetS;
        target->SetCharacterLink(id, copy, true);
    }
    if (gone()) return;

    YRyxFilterSet& filters = target->GetFilterSet();
    const YRyxFilterSet& sourceFilters = source->GetFilterSet();
    for (int i = 0; i < YRyxFilterSet::GetParameterCount(); ++i)
    {
        filters.SetParameterMode(i, sourceFilters.GetParameterMode(i));
        filters.SetParameterValue(i, sourceFilters.GetParameterValue(i));
    }

    // The control set: its type and locks, but not the use-axis flag; links, effectors and the
    // auxiliary nodes of set 1 on the namesakes.
    const YRyxControlSet& from = source->GetControlSet();
    YRyxControlSet& to = target->GetControlSet();
    to.SetType(from.GetType());
    to.SetLockTransform(from.GetLockTransform());
    to.SetLock3DPick(from.GetLock3DPick());
    for (int id = 0; id < kCharacterNodeIdCount; ++id)
    {
        YRyxControlSetLink link;
        if (!from.GetControlSetLink(id, &link)) continue;
        // A link without a node is passed on too, and a missing namesake also gives null here.
        // SetControlSetLink then stores the link or clears the slot, depending on IsPresent.
        if (link.mNode) link.mNode = Namesake(root, link.mNode);
        to.SetControlSetLink(id, link);
    }
    for (int id = 0; id < kEffectorNodeIdCount; ++id)
    {
        YRyxEffector effector;
        if (from.GetEffector(id, &effector))
        {
            // Unlike the links above, an effector without a namesake is not passed on, so the
            // target keeps the one it had.
            effector.mNode = Namesake(root, effector.mNode);
            if (effector.mNode) to.SetEffector(id, effector);
        }
        YRyxNode* aux = nullptr;
        if (from.GetEffectorAux(id, &aux, 1))
            if (YRyxNode* namesake = Namesake(root, aux)) to.SetEffectorAux(id, namesake, 1);
    }
}

} // namespace ryxsdk_600
