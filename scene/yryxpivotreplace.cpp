#include "scene/yryxpivotreplace.h"

#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "fcurve/yfcurve.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxskeleton.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

namespace
{
const char kPreMarker[] = "__Pre_";
const char kPostMarker[] = "__Post_";

bool NameHas(const YRyxNode* node, const char* marker)
{
    const char* name = node ? node->GetName() : nullptr;
    return name && std::strstr(name, marker);
}

// The rotation angles only: a node's pivot vectors carry w = 1 from construction, and a pivot
// node made here must not count as rotated again.
bool IsZeroVector(const YRyxVector4& v)
{
    return v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0;
}

// A name made unique by the plug-in renaming strategy ("ncl" at h >= 1) gives the initial name,
// the marker and the name's last h characters; any other name gives the name and the marker.
std::string PivotNodeName(const YRyxNode& node, const char* marker)
{
    const std::string name(node.GetName() ? node.GetName() : "");
    const std::size_t h = name.find("ncl");
    if (h == std::string::npos || h == 0) return name + marker;
    return std::string(node.GetInitialName() ? node.GetInitialName() : "") + marker + name.substr(name.size() - h);
}

// A limb-node skeleton of the node's limb size for a skeleton node, else no attribute.
YRyxNode* CreatePivotNode(YRyxNode& node, const char* marker, YRyxSdkManager& manager)
{
    YRyxNode* pivot = manager.CreateYRyxNode(PivotNodeName(node, marker).c_str());
    if (!pivot) return nullptr;
    YRyxNodeAttribute* attribute = nullptr;
    if (YRyxSkeleton* skeleton = node.GetSkeleton())
    {
        YRyxSkeleton* limb = manager.CreateYRyxSkeleton();
        if (limb)
        {
            limb->SetSkeletonType(YRyxSkeleton::eLimbNode);
            limb->SetLimbNodeSize(skeleton->GetLimbNodeSize());
        }
        attribute = limb;
    }
    if (YRyxNodeAttribute* replaced = pivot->SetNodeAttribute(attribute)) manager.DestroyYRyxNodeAttribute(replaced);
    return pivot;
}

void SetTranslationDefaults(YRyxTakeNode& take, const YRyxVector4& t)
{
    YFCurve* curves[] = {take.GetTranslationX(), take.GetTranslationY(), take.GetTranslationZ()};
    for (int axis = 0; axis < 3; ++axis)
        if (curves[axis]) curves[axis]->SetValue(t[axis]);
}

// The translation curves of every take of `from` copied, keys included, into the take of the
// same name of `to` (made when missing); their default values then become `defaults` of `to`.
// Returns each take of `to` that received curves, for the caller to finish.
template <class Finish> void CopyTranslationTakes(YRyxNode& from, YRyxNode& to, Finish finish)
{
    for (int i = 0; i < from.GetTakeNodeCount() && !from.IsDestroyPending() && !to.IsDestroyPending(); ++i)
    {
        const std::string name(from.GetTakeNodeName(i) ? from.GetTakeNodeName(i) : "");
        to.CreateTakeNode(name.c_str());
        YRyxTakeNode* source = from.GetTakeNode(i);
        YRyxTakeNode* target = nullptr;
        for (int k = 0; k < to.GetTakeNodeCount() && !target; ++k)
            if (const char* other = to.GetTakeNodeName(k); other && name == other) target = to.GetTakeNode(k);
        if (!source || !target) continue;
        YFCurve* sources[] = {source->GetTranslationX(), source->GetTranslationY(), source->GetTranslationZ()};
        YFCurve* targets[] = {target->GetTranslationX(), target->GetTranslationY(), target->GetTranslationZ()};
        for (int axis = 0; axis < 3; ++axis)
            if (sources[axis] && targets[axis]) targets[axis]->CopyFrom(*sources[axis], true);
        finish(*source, *target);
    }
}

// Inserts the pivot nodes of one node; true when it inserted any. `pre` receives the pre node.
bool ExportNode(YRyxNode& node, YRyxSdkManager& manager, YRyxNode*& pre)
{
    const YRyxNode::EPivotSet source = YRyxNode::eSourceSet;
    const YRyxVector4 preRotation = node.GetPreRotation(source);
    const YRyxVector4 postRotation = node.GetPostRotation(source);
    pre = nullptr;
    bool inserted = false;
    if (!IsZeroVector(preRotation) && (pre = CreatePivotNode(node, kPreMarker, manager)))
    {
        YRyxNode::Hold hold(pre);
        if (YRyxNode* parent = node.GetParent())
        {
            parent->RemoveChild(&node);
            parent->AddChild(pre);
        }
        pre->AddChild(&node);
        YRyxVector4 translation;
        node.GetDefaultT(translation);
        pre->SetDefaultR(preRotation);
        pre->SetDefaultT(translation);
        node.SetDefaultT(YRyxVector4());
        node.SetPreRotation(source, YRyxVector4());
        CopyTranslationTakes(node, *pre,
                             [&](YRyxTakeNode& from, YRyxTakeNode& to)
                             {
                                 for (YFCurve* curve : {from.GetTranslationX(), from.GetTranslationY(),
                                                        from.GetTranslationZ()})
                                     if (curve)
                                     {
                                         curve->KeyClear();
                                         curve->SetValue(0.0f);
                                     }
                                 SetTranslationDefaults(to, translation);
                                 YFCurve* rotations[] = {to.GetEulerRotationX(), to.GetEulerRotationY(),
                                                         to.GetEulerRotationZ()};
                                 for (int axis = 0; axis < 3; ++axis)
                                     if (rotations[axis]) rotations[axis]->SetValue(preRotation[axis]);
                             });
        inserted = true;
    }
    if (!IsZeroVector(postRotation) && !node.IsDestroyPending())
    {
        if (YRyxNode* post = CreatePivotNode(node, kPostMarker, manager))
        {
            YRyxNode::Hold hold(post);
            if (node.GetTakeNodeName(0)) post->CreateTakeNode(node.GetTakeNodeName(0));
            // Each child leaves the node when added below the post node.
            for (int guard = node.GetChildCount(); guard > 0 && node.GetChildCount() > 0; --guard)
                post->AddChild(node.GetChild(0));
            node.AddChild(post);
            post->SetDefaultR(postRotation);
            node.SetPostRotation(source, YRyxVector4());
            inserted = true;
        }
    }
    return inserted;
}
} // namespace

bool ReplacePivotExport(YRyxNode* node, YRyxNode::EPivotSet set, YRyxSdkManager& manager)
{
    (void)set; // handed down only: rotations always come from the source set
    if (!node) return false;
    // Depth first with an explicit stack. A child that got a pivot node is examined again at the
    // same index; a pre node made here is not descended into, since the node below it is done.
    struct Frame
    {
        YRyxNode* node;
        YRyxNode::Hold hold;
        int next;
        bool inserted;
    };
    std::unordered_set<YRyxNode*> preNodes;
    YRyxNode* pre = nullptr;
    std::vector<std::unique_ptr<Frame>> stack;
    const bool inserted = ExportNode(*node, manager, pre);
    if (pre) preNodes.insert(pre);
    stack.push_back(std::unique_ptr<Frame>(new Frame{node, YRyxNode::Hold(node), 0, inserted}));
    while (!stack.empty())
    {
        Frame& top = *stack.back();
        YRyxNode* child = top.node->IsDestroyPending() ? nullptr : top.node->GetChild(top.next);
        if (!child)
        {
            const bool childInserted = top.inserted;
            stack.pop_back();
            if (!stack.empty() && !childInserted) ++stack.back()->next;
            continue;
        }
        if (preNodes.count(child))
        {
            ++top.next;
            continue;
        }
        const bool childInserted = ExportNode(*child, manager, pre);
        if (pre) preNodes.insert(pre);
        stack.push_back(std::unique_ptr<Frame>(new Frame{child, YRyxNode::Hold(child), 0, childInserted}));
    }
    return inserted;
}

void ReplacePivotImport(YRyxNode* node, YRyxNode::EPivotSet set, YRyxSdkManager& manager)
{
    (void)set;
    (void)manager;
    if (!node) return;
    const YRyxNode::EPivotSet source = YRyxNode::eSourceSet;
    // Children from the last to the first, each one's subtree before the next (explicit stack).
    struct Frame
    {
        YRyxNode* node;
        YRyxNode::Hold hold;
        int next;
    };
    std::vector<std::unique_ptr<Frame>> stack;
    stack.push_back(std::unique_ptr<Frame>(new Frame{node, YRyxNode::Hold(node), node->GetChildCount() - 1}));
    while (!stack.empty())
    {
        Frame& top = *stack.back();
        if (top.next < 0 || top.node->IsDestroyPending())
        {
            stack.pop_back();
            continue;
        }
        YRyxNode* c = top.node->GetChild(top.next--);
        if (c && NameHas(c, kPostMarker)) c = c->GetChild(0);
        if (c && NameHas(c, kPreMarker)) c = c->GetChild(0);
        if (!c) continue;
        YRyxNode::Hold hold(c);
        bool folded = false;
        YRyxNode* pre = c->GetParent();
        if (pre && NameHas(pre, kPreMarker))
        {
            YRyxNode::Hold preHold(pre);
            YRyxVector4 translation, rotation;
            c->SetDefaultT(pre->GetDefaultT(translation));
            c->SetPreRotation(source, pre->GetDefaultR(rotation));
            pre->RemoveChild(c);
            if (YRyxNode* above = pre->GetParent())
            {
                above->AddChild(c);
                above->RemoveChild(pre);
            }
            CopyTranslationTakes(*pre, *c,
                                 [](YRyxTakeNode& from, YRyxTakeNode& to)
                                 {
                                     YRyxVector4 defaults;
                                     YFCurve* curves[] = {from.GetTranslationX(), from.GetTranslationY(),
                                                          from.GetTranslationZ()};
                                     for (int axis = 0; axis < 3; ++axis)
                                         defaults[axis] = curves[axis] ? curves[axis]->GetValueD() : 0.0;
                                     SetTranslationDefaults(to, defaults);
                                 });
            folded = true;
        }
        YRyxNode* post = c->IsDestroyPending() ? nullptr : c->GetChild(0);
        if (post && NameHas(post, kPostMarker))
        {
            YRyxNode::Hold postHold(post);
            YRyxVector4 rotation;
            c->SetPostRotation(source, post->GetDefaultR(rotation));
            c->RemoveChild(post);
            for (int count = post->GetChildCount(); count > 0 && post->GetChildCount() > 0; --count)
                c->AddChild(post->GetChild(0));
            folded = true;
        }
        if (c->IsDestroyPending()) continue;
        if (!folded)
        {
            c->SetPivotState(YRyxNode::eSourceSet, YRyxNode::ePivotActive);
            c->SetPivotState(YRyxNode::eDestinationSet, YRyxNode::ePivotActive);
        }
        stack.push_back(std::unique_ptr<Frame>(new Frame{c, YRyxNode::Hold(c), c->GetChildCount() - 1}));
    }
}

} // namespace ryxsdk_600
