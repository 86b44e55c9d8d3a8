// Adding and removing the animated channels of cameras, lights and camera switchers.
#include "scene/yryxattributechannels.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "foundation/ystringa.h"
#include "objectmodel/yobject.h"
#include "objectmodel/yhandle.h"
#include "objectmodel/yproperty.h"
#include "scene/yryxnode.h"
#include "scene/yryxnodeattribute.h"
#include "scene/yryxtakenode.h"
#include "scene/yryxtakenodecontainer.h"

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

// The channels to the node's default take while its tree is not built, as they would be added
// to it: kept by the attribute, and each bound property written as the curve's callback writes it
// when the value is set. A call-out may build the tree meanwhile: the tree then holds the values
// set so far and the rest are set on its curves, as they would have been; once the attribute has
// left the node nothing more is written. False when the take is not such a take.
bool KeepAttributeChannels(YRyxNodeAttribute& attribute, YObject* properties, YRyxTakeNode* take,
                           const YRyxChannelSpec* specs, int count, const std::function<double(int)>& value)
{
    YRyxNode* node = attribute.GetNode();
    if (!node || take->IsTreeBuilt() || node->GetDefaultTakeNode() != take || count > kKeptCurves ||
        node->HasKeptUserChannels())
        return false;
    if (attribute.IsDestroyPending()) return true;
    YRyxNodeAttribute::Hold hold(&attribute);
    YRyxTakeNode::Hold holdTake(take);
    // What the curves would be bound to, taken before any call-out, as the binding is.
    std::shared_ptr<HdlYPlug[]> bound;
    if (YCompareNoCase(take->GetName(), "Default") == 0)
    {
        bound = std::make_shared<HdlYPlug[]>(std::size_t(count));
        for (int i = 0; i < count; ++i)
            if (specs[i].property)
                bound[i] = HdlYPlug(YRyxListedProperty(properties, specs[i].property, specs[i].listedAt));
    }
    YRyxNodeAttribute::KeptChannels& kept = attribute.GetKeptChannels();
    kept = YRyxNodeAttribute::KeptChannels{specs, bound, count, 0, false};
    auto keptHere = [&]
    { return attribute.KeepsChannels() && node->GetDefaultTakeNode() == take && kept.specs == specs; };
    for (int i = 0; i < count && !attribute.IsDestroyPending(); ++i)
    {
        if (keptHere())
        {
            // Counted first: the write calls out, and a build meanwhile holds this value.
            kept.valuesSet = std::max(kept.valuesSet, i + 1);
            if (YPlug* property = bound ? bound[i].GetPlug() : nullptr)
                YRyxWriteDefaultTakeValue(static_cast<YProperty*>(property), specs[i].member,
                                          static_cast<float>(specs[i].value));
        }
        else if (YFCurveNode* root = take->IsTreeBuilt() ? take->GetYFCurveNode() : nullptr)
        {
            if (YFCurve* curve = CurveOf(root, specs[i]))
                curve->SetValue(static_cast<float>(value ? value(i) : specs[i].value));
        }
    }
    if (attribute.IsDestroyPending()) return true;
    if (keptHere())
    {
        kept.coloured = true;
    }
    else if (YFCurveNode* root = take->IsTreeBuilt() ? take->GetYFCurveNode() : nullptr)
    {
        for (int i = 0; i < count; ++i)
            if (YFCurve* curve = specs[i].color ? CurveOf(root, specs[i]) : nullptr)
                curve->SetColor(specs[i].color);
    }
    return true;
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
    if (!take) return;
    // Whatever the attribute kept for an earlier tree of its node's default take is replaced.
    if (YRyxNode* node = attribute.GetNode(); node && node->GetDefaultTakeNode() == take)
        attribute.GetKeptChannels() = YRyxNodeAttribute::KeptChannels();
    if (KeepAttributeChannels(attribute, properties, take, specs, count, value)) return;
    YFCurveNode* root = take->GetYFCurveNode();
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

void YRyxRemoveAttributeChannels(YRyxNodeAttribute& attribute, YRyxTakeNode* take,
                                 const YRyxChannelSpec* specs, int count)
{
    // The node has already taken its new attribute when the old one leaves.
    if (take && !take->IsTreeBuilt() && attribute.GetKeptChannels().specs && attribute.GetNode() &&
        attribute.GetNode()->GetDefaultTakeNode() == take)
    {
        attribute.GetKeptChannels() = YRyxNodeAttribute::KeptChannels();
        return;
    }
    YFCurveNode* root = take ? take->GetYFCurveNode() : nullptr;
    if (!root) return;
    YFCurveNode::Hold holdRoot(root);
    for (int i = 0; i < count; ++i)
        if (YFCurveNode* channel = root->Get(root->Find(TopName(specs[i])))) root->Delete(channel);
}

void YRyxAddKeptAttributeChannels(YRyxNodeAttribute& attribute, YFCurveNode* root)
{
    const YRyxNodeAttribute::KeptChannels kept = std::move(attribute.GetKeptChannels());
    attribute.GetKeptChannels() = YRyxNodeAttribute::KeptChannels();
    YRyxNode* node = attribute.GetNode();
    if (!kept.specs || !root || !node) return;
    // The tree is new and nobody hears it: the curves made stay the channels' curves.
    YFCurve* curves[kKeptCurves] = {};
    for (int i = 0; i < kept.count; ++i)
    {
        const YRyxChannelSpec& spec = kept.specs[i];
        YFCurveNode* parent = spec.parent ? ChannelOf(root, spec.parent, false) : root;
        YFCurveNode* leaf = parent ? ChannelOf(parent, spec.leaf, true) : nullptr;
        curves[i] = leaf ? leaf->FCurveGet() : nullptr;
    }
    for (int i = 0; i < kept.valuesSet; ++i)
        if (curves[i]) curves[i]->SetValue(static_cast<float>(kept.specs[i].value));
    for (int i = 0; kept.coloured && i < kept.count; ++i)
        if (curves[i] && kept.specs[i].color) curves[i]->SetColor(kept.specs[i].color);
    // A property gone meanwhile binds nothing.
    for (int i = 0; kept.bound && i < kept.count; ++i)
        if (YPlug* property = kept.bound[i].GetPlug())
            node->RegisterDefaultTakeCallback(static_cast<YProperty*>(property), kept.specs[i].member,
                                              curves[i]);
}

bool YRyxIsKeptAttributeChannel(const YRyxNodeAttribute& attribute, const char* name)
{
    const YRyxNodeAttribute::KeptChannels& kept = attribute.GetKeptChannels();
    if (!name || !kept.specs || !attribute.KeepsChannels()) return false;
    for (int i = 0; i < kept.count; ++i)
    {
        const YRyxChannelSpec& spec = kept.specs[i];
        if (YCompareNoCase(TopName(spec), name) == 0 || YCompareNoCase(spec.leaf, name) == 0) return true;
    }
    return false;
}

namespace
{
// The index of the kept channel of that name right under the root (a leaf without parent); -1
// when the tree is not kept or the first channel of that top name is inside another.
int KeptTopChannel(const YRyxNodeAttribute& attribute, const char* name)
{
    const YRyxNodeAttribute::KeptChannels& kept = attribute.GetKeptChannels();
    if (!name || !kept.specs || !attribute.KeepsChannels()) return -1;
    for (int i = 0; i < kept.count; ++i)
        if (YCompareNoCase(TopName(kept.specs[i]), name) == 0) return kept.specs[i].parent ? -1 : i;
    return -1;
}
} // namespace

bool YRyxWriteKeptChannelValue(YRyxNodeAttribute& attribute, const char* name, float value)
{
    const int i = KeptTopChannel(attribute, name);
    const YRyxNodeAttribute::KeptChannels& kept = attribute.GetKeptChannels();
    if (i < 0 || i >= kept.valuesSet || static_cast<float>(kept.specs[i].value) != value) return false;
    // The write calls out: what it needs is taken first.
    const std::shared_ptr<HdlYPlug[]> bound = kept.bound;
    const int member = kept.specs[i].member;
    if (YPlug* property = bound ? bound[i].GetPlug() : nullptr)
        YRyxWriteDefaultTakeValue(static_cast<YProperty*>(property), member, value);
    return true;
}

bool YRyxReadKeptChannelValue(const YRyxNodeAttribute& attribute, const char* name, float& value)
{
    const int i = KeptTopChannel(attribute, name);
    if (i < 0) return false;
    // A value not set yet leaves the new curve at 0.
    const YRyxNodeAttribute::KeptChannels& kept = attribute.GetKeptChannels();
    value = i < kept.valuesSet ? static_cast<float>(kept.specs[i].value) : 0.0f;
    return true;
}

} // namespace ryxsdk_600
