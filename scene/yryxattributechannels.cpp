// Adding and removing the animated channels of cameras, lights and camera switchers.
#include "scene/yryxattributechannels.h"

#include <cstring>

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "foundation/ystringa.h"
#include "objectmodel/yobject.h"
#include "objectmodel/yproperty.h"
#include "scene/yryxnode.h"
#include "scene/yryxnodeattribute.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

namespace
{

// Enough for a camera's or a light's table.
constexpr int kKeptCurves = 16;

const char* TopName(const YRyxChannelSpec& spec)
{
    return spec.parent ? spec.parent : spec.leaf;
}

// The first child of that name, made when missing; given a curve when asked, which for a child
// found may call out: it is then found afresh.
YFCurveNode* ChannelOf(YFCurveNode* parent, const char* name, bool withCurve)
{
    YFCurveNode* child = parent->Get(parent->Find(name));
    if (!child) return parent->CreateChild(name, withCurve);
    if (!withCurve || child->FCurveGet()) return child;
    parent->FindOrCreate(name, true);
    return parent->Get(parent->Find(name));
}

// The channel's curve as the tree stands now: call-outs may have changed it.
YFCurve* CurveOf(YFCurveNode* root, const YRyxChannelSpec& spec)
{
    YFCurveNode* node = root->Get(root->Find(TopName(spec)));
    if (node && spec.parent) node = node->Get(node->Find(spec.leaf));
    return node ? node->FCurveGet() : nullptr;
}

} // namespace

YProperty* YRyxListedProperty(YObject* properties, const char* name, int listedAt)
{
    YProperty* property = listedAt >= 0 ? properties->GetProperty(listedAt) : nullptr;
    if (property && std::strcmp(property->GetPropertyName(), name) == 0) return property;
    return properties->FindPropertyByName(name);
}

YFCurve* YRyxDefaultTakeCurve(const YRyxNodeAttribute& attribute, YFCurve* (YRyxTakeNode::*getter)())
{
    YRyxNode* node = attribute.GetNode();
    YRyxTakeNode* take = node ? node->GetDefaultTakeNode() : nullptr;
    return take ? (take->*getter)() : nullptr;
}

void YRyxAddAttributeChannels(YRyxNodeAttribute& attribute, YObject* properties, YRyxTakeNode* take,
                              const YRyxChannelSpec* specs, int count,
                              const std::function<double(int)>& value)
{
    YFCurveNode* root = take ? take->GetYFCurveNode() : nullptr;
    if (!root) return;
    // Adding channels and setting curves call out to listeners that may destroy the take, the
    // node or the attribute: the root and the attribute are held, the rest is found afresh.
    YRyxNodeAttribute::Hold hold(&attribute);
    YFCurveNode::Hold holdRoot(root);
    const bool isDefault = YCompareNoCase(take->GetName(), "Default") == 0;
    // Unheard, the tree changes only here: the curves found in the first pass stay the channels'
    // curves, and a member's parent is the previous member's.
    YFCurve* kept[kKeptCurves] = {};
    const bool keep = attribute.IsAttachUnheard() && count <= kKeptCurves;
    YFCurveNode* lastParent = nullptr;
    for (int i = 0; i < count && !attribute.IsDestroyPending(); ++i)
    {
        const YRyxChannelSpec& spec = specs[i];
        YFCurveNode* parent = root;
        if (spec.parent)
        {
            const bool sameParent = keep && lastParent && i > 0 && specs[i - 1].parent &&
                                    std::strcmp(specs[i - 1].parent, spec.parent) == 0;
            parent = sameParent ? lastParent : ChannelOf(root, spec.parent, false);
        }
        lastParent = parent;
        if (!parent) continue;
        YFCurveNode::Hold holdParent(parent);
        YFCurveNode* leaf = ChannelOf(parent, spec.leaf, true);
        if (keep && leaf) kept[i] = leaf->FCurveGet();
        YRyxNode* node = attribute.GetNode();
        if (!isDefault || !leaf || !node || !spec.property || attribute.IsDestroyPending()) continue;
        node->RegisterDefaultTakeCallback(YRyxListedProperty(properties, spec.property, spec.listedAt), spec.member,
                                          leaf->FCurveGet());
    }
    for (int i = 0; i < count && !attribute.IsDestroyPending(); ++i)
    {
        const double v = value ? value(i) : specs[i].value;
        if (YFCurve* curve = keep ? kept[i] : CurveOf(root, specs[i])) curve->SetValue(static_cast<float>(v));
    }
    for (int i = 0; i < count && !attribute.IsDestroyPending(); ++i)
        if (YFCurve* curve = !specs[i].color ? nullptr : keep ? kept[i] : CurveOf(root, specs[i]))
            curve->SetColor(specs[i].color);
}

void YRyxRemoveAttributeChannels(YRyxTakeNode* take, const YRyxChannelSpec* specs, int count)
{
    YFCurveNode* root = take ? take->GetYFCurveNode() : nullptr;
    if (!root) return;
    YFCurveNode::Hold holdRoot(root);
    for (int i = 0; i < count; ++i)
        if (YFCurveNode* channel = root->Get(root->Find(TopName(specs[i])))) root->Delete(channel);
}

} // namespace ryxsdk_600
