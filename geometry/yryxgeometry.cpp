// Geometries: links, shapes with their channels and node properties, pivot, assignment.
#include "geometry/yryxgeometry.h"

#include <algorithm>
#include <climits>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "foundation/ymathutils.h"
#include "foundation/ystringa.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxlink.h"
#include "geometry/yryxshape.h"
#include "objectmodel/ydatatypes.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/yryxpropertyhandler.h"
#include "scene/yryxentity.h"
#include "scene/yryxnode.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

namespace
{

const char* const kGeometryErrorTable[] = {
    "Parameter out of range.", "Parameter is NULL.",        "Material not found.",          "Material already added.",
    "Texture not found.",      "Texture already added.",    "Shape already added.",         "Shape name is invalid.",
    "Shape name is already used.", "No shape curve found.",
};

// Channel colours of shapes, by position modulo 20.
const float kShapeColors[20][3] = {
    {1.0f, 0.0f, 0.0f},    {0.0f, 1.0f, 0.0f},    {0.0f, 0.0f, 1.0f},     {1.0f, 1.0f, 0.0f},
    {0.0f, 1.0f, 1.0f},    {1.0f, 0.0f, 1.0f},    {0.47f, 0.0f, 0.0f},    {0.3f, 0.61f, 0.0f},
    {0.51f, 0.75f, 1.0f},  {1.0f, 0.49f, 0.0f},   {0.57f, 0.0f, 1.0f},    {1.0f, 0.78f, 1.0f},
    {0.0f, 0.35f, 0.0f},   {1.0f, 0.98f, 0.61f},  {0.65f, 0.49f, 0.31f},  {0.8f, 0.8f, 0.8f},
    {0.78f, 1.0f, 0.61f},  {1.0f, 0.86f, 0.73f},  {0.37f, 0.0f, 0.37f},   {0.65f, 0.65f, 0.0f},
};

// The rotation of the pivot's linear part as Euler XYZ rotation rows; false when a row has no
// length (a zero scale), which leaves no rotation to take.
bool PivotRotation(const YRyxXMatrix& pivot, double rotation[3][3])
{
    double rows[3][3];
    double lengths[3];
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            rows[r][c] = pivot.Get(r, c);
        lengths[r] = std::sqrt(rows[r][0] * rows[r][0] + rows[r][1] * rows[r][1] + rows[r][2] * rows[r][2]);
        if (!(lengths[r] > 0.0) || !std::isfinite(lengths[r])) return false;
    }
    const double cross[3] = {rows[0][1] * rows[1][2] - rows[0][2] * rows[1][1],
                             rows[0][2] * rows[1][0] - rows[0][0] * rows[1][2],
                             rows[0][0] * rows[1][1] - rows[0][1] * rows[1][0]};
    const double sign = cross[0] * rows[2][0] + cross[1] * rows[2][1] + cross[2] * rows[2][2] < 0.0 ? -1.0 : 1.0;
    double unit[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            unit[r * 4 + c] = rows[r][c] / (sign * lengths[r]);
    double degrees[3];
    YmRtoVXYZ(degrees, unit);
    const double k = 0.017453292519943295;
    const double cx = std::cos(degrees[0] * k), sx = std::sin(degrees[0] * k);
    const double cy = std::cos(degrees[1] * k), sy = std::sin(degrees[1] * k);
    const double cz = std::cos(degrees[2] * k), sz = std::sin(degrees[2] * k);
    const double result[3][3] = {{cy * cz, cy * sz, -sy},
                                 {sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy},
                                 {cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rotation[r][c] = result[r][c];
    return true;
}

// Channel names compare without regard to case: the key they compare by.
std::string FoldedName(const char* name)
{
    std::string folded(name ? name : "");
    for (char& c : folded)
        c = YAsciiToUpper(c);
    return folded;
}

// A child of a take's root curve node at the position it had when found.
struct PlacedChannel
{
    int position;
    YFCurveNode* node;
};

// Deletes the root's children, the last first: taking a child from the middle moves every later
// one, so going from the end keeps the work in proportion to the children deleted. Each child
// stays alive until all are gone, since deleting calls out.
void DeleteChannels(YFCurveNode* root, std::vector<PlacedChannel> channels)
{
    // A geometry without shapes takes no memory to delete none (it goes with its node, in a
    // destruction that may find none).
    if (channels.empty()) return;
    std::deque<YFCurveNode::Hold> holds;
    for (const PlacedChannel& channel : channels)
        holds.emplace_back(channel.node);
    std::sort(channels.begin(), channels.end(),
              [](const PlacedChannel& a, const PlacedChannel& b) { return a.position > b.position; });
    for (const PlacedChannel& channel : channels)
    {
        // A listener may have moved the children meanwhile.
        const int position = root->Get(channel.position) == channel.node ? channel.position : root->Find(channel.node);
        if (position >= 0) root->Delete(position);
    }
}

} // namespace

YRyxGeometry::YRyxGeometry(YRyxSdkManager& manager)
    : YRyxGeometryBase(manager), m_error(kGeometryErrorTable, int(sizeof(kGeometryErrorTable) / sizeof(kGeometryErrorTable[0])))
{
}

template <class Work> void YRyxGeometry::ForEachTake(Work work)
{
    YRyxNode* node = GetNode();
    if (!node) return;
    Hold hold(this);
    YRyxTakeNodeContainer::Hold holdNode(node);
    for (int t = 0; GetNode() == node && t < node->GetTakeNodeCount(); ++t)
    {
        YRyxTakeNode* take = node->GetTakeNode(t);
        YFCurveNode* root = take ? take->GetYFCurveNode() : nullptr;
        YFCurveNode::Hold holdRoot(root);
        if (root) work(root);
    }
}

YRyxGeometry::~YRyxGeometry()
{
    // Gone while attached: nothing stays counted for it in the node's registry.
    MoveToEntity(nullptr);
    DestroyLinks();
    // Shape channels stay in the takes.
    m_shapeIndex.clear();
    m_shapeNameIndex.clear();
    while (m_shapes.GetCount() > 0)
    {
        YRyxShape* shape = m_shapes.RemoveLast();
        Unhold(shape->m_holders);
        GetSdkManager().DestroyYRyxShape(shape);
    }
    DestroyNames(m_shapeNames);
    ClearTemporaryShapeNames();
}

void YRyxGeometry::DestroyNames(YArrayTemplate<YString*>& names)
{
    while (names.GetCount() > 0)
        delete names.RemoveLast();
    names.Clear();
}

void YRyxGeometry::Unhold(std::vector<YRyxGeometry*>& holders)
{
    const auto found = std::find(holders.begin(), holders.end(), this);
    if (found != holders.end()) holders.erase(found);
}

void YRyxGeometry::DestroyLinks()
{
    while (m_links.GetCount() > 0)
    {
        YRyxLink* link = m_links.RemoveLast();
        if (!link) continue;
        Unhold(link->m_holders);
        GetSdkManager().DestroyYRyxLink(link);
    }
}

void YRyxGeometry::ForgetLink(YRyxLink* link)
{
    for (int i = m_links.GetCount() - 1; i >= 0; --i)
        if (m_links[i] == link) m_links.RemoveAt(i);
    std::erase(link->m_holders, this);
}

void YRyxGeometry::ForgetShape(YRyxShape* shape)
{
    std::erase(shape->m_holders, this);
    const int index = m_shapes.Find(shape);
    if (index < 0) return;
    m_shapes.RemoveAt(index);
    m_shapeIndex.erase(shape);
    const auto name = m_shapeNameIndex.find(static_cast<const char*>(*m_shapeNames[index]));
    if (name != m_shapeNameIndex.end()) m_shapeNameIndex.erase(name);
    delete m_shapeNames.RemoveAt(index);
    // The version 5 records are kept shape by shape.
    for (YArrayTemplate<YString*>* names : {&m_v6ShapeNames, &m_v5ShapeNames, &m_v5ChannelNames})
        if (names->ValidateIndex(index)) delete names->RemoveAt(index);
}

YRyxGeometry& YRyxGeometry::operator=(const YRyxGeometry& source)
{
    if (&source == this) return *this;
    Hold hold(this);
    // The layers listed in the registry go; the copied ones are listed in their place.
    YRyxEntity* entity = GetEntity();
    UnsetEntity();
    CopyLayers(source);
    SetEntity(entity);
    Copy(source);
    CopyLinks(source);
    CopyShapes(source);
    CopyPivot(source);
    return *this;
}

void YRyxGeometry::CopyLinks(const YRyxGeometry& source)
{
    if (&source == this) return;
    DestroyLinks();
    for (int i = 0; i < source.m_links.GetCount(); ++i)
    {
        YRyxLink* link = GetSdkManager().CreateYRyxLink();
        if (!link) continue;
        *link = *source.m_links[i];
        AddLink(link);
    }
}

void YRyxGeometry::CopyShapes(const YRyxGeometry& source)
{
    if (&source == this) return;
    // Adding a shape calls out: both geometries stay while this runs.
    Hold hold(this);
    Hold holdSource(const_cast<YRyxGeometry*>(&source));
    // The shapes leave the takes and the registry before they are destroyed.
    std::vector<YRyxShape*> old(m_shapes.GetCount());
    for (int i = 0; i < m_shapes.GetCount(); ++i)
        old[std::size_t(i)] = m_shapes[i];
    // A shape's channel is the node's weight of the shape by its name: a name the copy has too keeps
    // its channel, with its default weight and keys.
    std::unordered_set<std::string> kept;
    for (int i = 0; i < source.m_shapeNames.GetCount(); ++i)
        kept.insert(FoldedName(static_cast<const char*>(*source.m_shapeNames[i])));
    ClearShapeKeeping(kept);
    for (YRyxShape* shape : old)
        GetSdkManager().DestroyYRyxShape(shape);
    for (int i = 0; i < source.m_shapes.GetCount(); ++i)
    {
        YRyxShape* shape = GetSdkManager().CreateYRyxShape();
        if (!shape) continue;
        *shape = *source.m_shapes[i];
        const YString name(*source.m_shapeNames[i]);
        if (AddShape(shape, static_cast<const char*>(name)) < 0) GetSdkManager().DestroyYRyxShape(shape);
    }
}

YRyxLink* YRyxGeometry::GetLink(int index)
{
    if (m_links.ValidateIndex(index)) return m_links[index];
    m_error.SetLastErrorID(eParameterOutOfRange);
    return nullptr;
}

int YRyxGeometry::AddLink(YRyxLink* link)
{
    // Held by both lists or by neither: a list that cannot grow is a failed allocation.
    if (link) link->m_holders.reserve(link->m_holders.size() + 1);
    const int index = AddDoubling(m_links, link);
    YRequireGrowth(index >= 0);
    if (link) link->m_holders.push_back(this);
    return index;
}

YRyxLink* YRyxGeometry::RemoveLink(int index)
{
    if (!m_links.ValidateIndex(index))
    {
        m_error.SetLastErrorID(eParameterOutOfRange);
        return nullptr;
    }
    YRyxLink* link = m_links.RemoveAt(index);
    if (link) Unhold(link->m_holders);
    return link;
}

void YRyxGeometry::ClearLink()
{
    for (int i = 0; i < m_links.GetCount(); ++i)
        if (m_links[i]) Unhold(m_links[i]->m_holders);
    m_links.Clear();
}

YRyxShape* YRyxGeometry::GetShape(int index)
{
    if (m_shapes.ValidateIndex(index)) return m_shapes[index];
    m_error.SetLastErrorID(eParameterOutOfRange);
    return nullptr;
}

const char* YRyxGeometry::GetShapeName(int index)
{
    if (m_shapeNames.ValidateIndex(index)) return static_cast<const char*>(*m_shapeNames[index]);
    m_error.SetLastErrorID(eParameterOutOfRange);
    return nullptr;
}

int YRyxGeometry::AddShape(YRyxShape* shape, const char* name)
{
    if (!shape)
    {
        m_error.SetLastErrorID(eParameterIsNull);
        return -1;
    }
    if (m_shapeIndex.count(shape))
    {
        m_error.SetLastErrorID(eShapeAlreadyAdded);
        return -1;
    }
    const YString trimmed = YRequireString(YString(name ? name : "").UnPad(YString::ePadBoth));
    if (trimmed.IsEmpty())
    {
        m_error.SetLastErrorID(eShapeNameIsInvalid);
        return -1;
    }
    if (m_shapeNameIndex.count(static_cast<const char*>(trimmed)))
    {
        m_error.SetLastErrorID(eShapeNameIsAlreadyUsed);
        return -1;
    }
    // Every list takes the shape or none does: the room is had first, and a list that cannot grow
    // is a failed allocation.
    auto shapeName = std::make_unique<YString>(trimmed);
    YRequireString(*shapeName);
    shape->m_holders.reserve(shape->m_holders.size() + 1);
    m_shapeIndex.insert(shape);
    try
    {
        m_shapeNameIndex.insert(static_cast<const char*>(trimmed));
    }
    catch (...)
    {
        m_shapeIndex.erase(shape);
        throw;
    }
    const int index = AddDoubling(m_shapes, shape);
    const bool named = index >= 0 && AddDoubling(m_shapeNames, shapeName.get()) >= 0;
    if (!named)
    {
        if (index >= 0) m_shapes.RemoveLast();
        m_shapeIndex.erase(shape);
        m_shapeNameIndex.erase(static_cast<const char*>(trimmed));
        throw std::bad_alloc();
    }
    shapeName.release();
    shape->m_holders.push_back(this);
    // The property and the channels call out: the node and this geometry are held, and the work
    // stops when the geometry leaves the node or loses the shape meanwhile.
    Hold hold(this);
    if (YRyxNode* node = GetNode())
    {
        YRyxTakeNodeContainer::Hold holdNode(node);
        AddShapeProperty(*node, static_cast<const char*>(trimmed));
        ForEachTake([this, index](YFCurveNode* root) { AddShapeChannel(root, index); });
    }
    if (m_shapes.ValidateIndex(index) && m_shapes[index] == shape) shape->SetEntity(GetEntity());
    return index;
}

void YRyxGeometry::ClearShape()
{
    ClearShapeKeeping({});
}

void YRyxGeometry::ClearShapeKeeping(const std::unordered_set<std::string>& kept)
{
    Hold hold(this);
    ForEachTake([this, &kept](YFCurveNode* root) { RemoveShapeChannels(root, kept); });
    for (int i = 0; i < m_shapes.GetCount(); ++i)
    {
        m_shapes[i]->UnsetEntity();
        Unhold(m_shapes[i]->m_holders);
    }
    m_shapes.Clear();
    m_shapeIndex.clear();
    m_shapeNameIndex.clear();
    DestroyNames(m_shapeNames);
}

void YRyxGeometry::RenameShape(int index, const YString& name)
{
    YString& current = *m_shapeNames[index];
    const auto found = m_shapeNameIndex.find(static_cast<const char*>(current));
    if (found != m_shapeNameIndex.end()) m_shapeNameIndex.erase(found);
    current = name;
    m_shapeNameIndex.insert(static_cast<const char*>(current));
}

void YRyxGeometry::AddShapeProperty(YRyxNode& node, const char* name)
{
    YRyxPropertyHandler* handler = node.GetPropertyHandler();
    if (!handler || handler->FindPropertyByName(name)) return;
    YDataType* type = YDataTypeShape::DataType;
    YProperty* property = handler->CreatePropertyFromType(name, DataTypeToPropertyType(type), type, true, false, nullptr);
    if (!property) return;
    property->ModifyPropertyFlag(ePropertyFlagAnimated, true);
    property->SetDouble(0.0);
}

void YRyxGeometry::AddShapeChannel(YFCurveNode* root, int index)
{
    if (!m_shapeNames.ValidateIndex(index) || m_shapeNames[index]->IsEmpty()) return;
    const YString name(*m_shapeNames[index]);
    // The channel's new curve is announced to its listeners, which may destroy the take: the
    // channel is held until its curve has its colour.
    YFCurveNode* channel = root->FindOrCreate(static_cast<const char*>(name), false);
    YFCurveNode::Hold holdChannel(channel);
    if (channel && !channel->FCurveGet()) channel->FCurveSet(YFCurveCreate(), false);
    if (channel && channel->FCurveGet()) channel->FCurveGet()->SetColor(kShapeColors[index % 20]);
}

void YRyxGeometry::RemoveShapeChannels(YFCurveNode* root, const std::unordered_set<std::string>& kept)
{
    const auto goes = [&](int k)
    { return kept.empty() || !kept.count(FoldedName(static_cast<const char*>(*m_shapeNames[k]))); };
    // One by one takes no memory: a geometry that goes away when there is none still takes its
    // channels with it.
    const auto oneByOne = [&]
    {
        for (int k = 0; k < m_shapeNames.GetCount(); ++k)
            if (const int at = goes(k) ? root->Find(static_cast<const char*>(*m_shapeNames[k])) : -1; at >= 0)
                root->Delete(at);
    };
    if (m_shapeNames.GetCount() == 0) return;
    // Found all before any goes; one by one when two shapes find the same child, since taking it
    // lets the second find another.
    try
    {
        std::vector<PlacedChannel> found;
        std::unordered_set<YFCurveNode*> seen;
        for (int i = 0; i < m_shapeNames.GetCount(); ++i)
        {
            const int position = goes(i) ? root->Find(static_cast<const char*>(*m_shapeNames[i])) : -1;
            if (position < 0) continue;
            YFCurveNode* channel = root->Get(position);
            if (!seen.insert(channel).second)
            {
                oneByOne();
                return;
            }
            found.push_back({position, channel});
        }
        // (what it allocates, it allocates before the first channel goes)
        DeleteChannels(root, std::move(found));
    }
    catch (const std::bad_alloc&)
    {
        oneByOne();
    }
}

YFCurve* YRyxGeometry::GetShapeChannel(YRyxTakeNode* take, int index)
{
    YFCurveNode* root = take ? take->GetYFCurveNode() : nullptr;
    YFCurveNode* channel =
        root && m_shapeNames.ValidateIndex(index) ? root->FindRecursive(static_cast<const char*>(*m_shapeNames[index])) : nullptr;
    YFCurve* curve = channel ? channel->FCurveGet() : nullptr;
    if (!curve) m_error.SetLastErrorID(eNoShapeCurveFound);
    return curve;
}

void YRyxGeometry::SetDefaultShape(int index, double value)
{
    YRyxNode* node = GetNode();
    if (!node) return;
    if (YFCurve* curve = GetShapeChannel(node->GetDefaultTakeNode(), index)) curve->SetValue(float(value));
}

double YRyxGeometry::GetDefaultShape(int index)
{
    YRyxNode* node = GetNode();
    YFCurve* curve = node ? GetShapeChannel(node->GetDefaultTakeNode(), index) : nullptr;
    return curve ? curve->GetValue() : 0.0;
}

void YRyxGeometry::SetNode(YRyxNode& node)
{
    Hold hold(this);
    YRyxTakeNodeContainer::Hold holdNode(&node);
    YRyxGeometryBase::SetNode(node);
    // The registry is read again after each call-out: a listener may have moved the node.
    for (int i = 0; GetNode() == &node && i < m_shapes.GetCount(); ++i)
    {
        m_shapes[i]->SetEntity(node.GetEntity());
        const YString name(*m_shapeNames[i]);
        AddShapeProperty(node, static_cast<const char*>(name));
    }
    if (GetNode() == &node) SetEntity(node.GetEntity());
}

void YRyxGeometry::UnsetNode()
{
    MoveToEntity(nullptr);
    YRyxGeometryBase::UnsetNode();
}

void YRyxGeometry::MoveToEntity(YRyxEntity* entity)
{
    SetEntity(entity);
    for (int i = 0; i < m_shapes.GetCount(); ++i)
        m_shapes[i]->SetEntity(entity);
}

void YRyxGeometry::AddChannels(YRyxTakeNode* take)
{
    YFCurveNode* root = take ? take->GetYFCurveNode() : nullptr;
    YFCurveNode::Hold holdRoot(root);
    for (int i = 0; root && i < m_shapes.GetCount(); ++i)
        AddShapeChannel(root, i);
}

void YRyxGeometry::RemoveChannels(YRyxTakeNode* take)
{
    YFCurveNode* root = take ? take->GetYFCurveNode() : nullptr;
    YFCurveNode::Hold holdRoot(root);
    if (root) RemoveShapeChannels(root);
}

// ---------------------------------------------------------------------------------------------
// Version 5 names

namespace
{

const char kShapeSuffix[] = " (Shape)";

// The name without trailing blanks followed by " (Shape)", unless it already ends so.
YString SuffixedChannelName(const YString& name)
{
    const YString trimmed = name.UnPad(YString::ePadEnd);
    const unsigned length = sizeof(kShapeSuffix) - 1;
    if (trimmed.GetLen() >= length && trimmed.Right(length) == kShapeSuffix) return trimmed;
    return trimmed + kShapeSuffix;
}

// "Shape 01" for position 0, with " (Shape)" for a channel.
YString NumberedShapeName(int index, bool channel)
{
    char text[48];
    std::snprintf(text, sizeof text, "Shape %02d%s", index + 1, channel ? kShapeSuffix : "");
    return YString(text);
}

// Replaces the root's child at the position by a new last child of that name holding a copy of
// its curves.
void ReplaceChannel(YFCurveNode* root, int position, const char* name)
{
    YFCurveNode* old = root->Get(position);
    YFCurveNode* fresh = YFCurveNodeCreate(name, static_cast<YDataType*>(nullptr));
    // Deleting and adding children call out: both nodes stay until this ends.
    YFCurveNode::Hold holdOld(old);
    YFCurveNode::Hold holdFresh(fresh);
    if (!old || !fresh) return;
    fresh->CopyFrom(old, false);
    // The copy reaches only the new node's (empty) listeners, so the old one is mostly still there.
    const int current = root->Get(position) == old ? position : root->Find(old);
    if (current >= 0) root->Delete(current);
    root->Add(fresh);
}

// For each (from, to) in order, ReplaceChannel on the root's first child named from, if any. The
// children are looked up first, all old ones deleted, then the new ones appended, which leaves
// the same children as going step by step as long as no step finds what an earlier one replaced
// or made; otherwise it goes step by step.
void ReplaceChannels(YFCurveNode* root, const std::vector<std::pair<YString, YString>>& renames)
{
    std::vector<PlacedChannel> found(renames.size(), PlacedChannel{-1, nullptr});
    std::unordered_set<YFCurveNode*> claimed;
    std::unordered_set<std::string> made;
    bool together = true;
    for (std::size_t i = 0; together && i < renames.size(); ++i)
    {
        const int position = root->Find(static_cast<const char*>(renames[i].first));
        if (position >= 0)
        {
            found[i] = {position, root->Get(position)};
            together = claimed.insert(found[i].node).second;
            made.insert(FoldedName(static_cast<const char*>(renames[i].second)));
        }
        else
        {
            together = made.count(FoldedName(static_cast<const char*>(renames[i].first))) == 0;
        }
    }
    if (!together)
    {
        for (const auto& [from, to] : renames)
            if (const int position = root->Find(static_cast<const char*>(from)); position >= 0)
                ReplaceChannel(root, position, static_cast<const char*>(to));
        return;
    }
    // The copies reach only the new nodes, whose listeners are none yet.
    std::deque<YFCurveNode::Hold> holds;
    std::vector<YFCurveNode*> fresh;
    std::vector<PlacedChannel> old;
    for (std::size_t i = 0; i < renames.size(); ++i)
    {
        if (!found[i].node) continue;
        YFCurveNode* node = YFCurveNodeCreate(static_cast<const char*>(renames[i].second), static_cast<YDataType*>(nullptr));
        if (!node) continue;
        holds.emplace_back(node);
        node->CopyFrom(found[i].node, false);
        fresh.push_back(node);
        old.push_back(found[i]);
    }
    DeleteChannels(root, std::move(old));
    for (YFCurveNode* node : fresh)
        root->Add(node);
}

} // namespace

void YRyxGeometry::ConvertShapeNamesToV5Format(YRyxTakeNode* take)
{
    YFCurveNode* root = GetNode() && take ? take->GetYFCurveNode() : nullptr;
    if (!root) return;
    Hold hold(this);
    YFCurveNode::Hold holdRoot(root);
    const bool mesh = GetAttributeType() == eMesh;
    std::vector<std::pair<YString, YString>> renames;
    for (int i = 0; i < m_shapes.GetCount(); ++i)
    {
        // The three lists grow together, record i after record i - 1.
        if (i == m_v6ShapeNames.GetCount())
        {
            const YString& name = *m_shapeNames[i];
            // The three texts and the room for them first: the lists grow together or not at all.
            std::unique_ptr<YString> texts[3] = {
                std::make_unique<YString>(name),
                std::make_unique<YString>(mesh ? name : NumberedShapeName(i, false)),
                std::make_unique<YString>(mesh ? SuffixedChannelName(name) : NumberedShapeName(i, true))};
            YArrayTemplate<YString*>* lists[3] = {&m_v6ShapeNames, &m_v5ShapeNames, &m_v5ChannelNames};
            for (int k = 0; k < 3; ++k)
            {
                YRequireString(*texts[k]);
                if (lists[k]->GetCount() == lists[k]->GetCapacity()) lists[k]->Reserve(2 * lists[k]->GetCount() + 1);
                YRequireGrowth(lists[k]->GetCount() < lists[k]->GetCapacity());
            }
            for (int k = 0; k < 3; ++k)
                lists[k]->Add(texts[k].release());
        }
        renames.emplace_back(*m_v6ShapeNames[i], *m_v5ChannelNames[i]);
        RenameShape(i, *m_v5ShapeNames[i]);
    }
    ReplaceChannels(root, renames);
}

void YRyxGeometry::RevertShapeNamesToV6Format(YRyxTakeNode* take)
{
    YFCurveNode* root = GetNode() && take ? take->GetYFCurveNode() : nullptr;
    if (!root) return;
    Hold hold(this);
    YFCurveNode::Hold holdRoot(root);
    std::vector<std::pair<YString, YString>> renames;
    for (int i = 0; i < m_shapes.GetCount() && i < m_v6ShapeNames.GetCount(); ++i)
    {
        renames.emplace_back(*m_v5ChannelNames[i], *m_v6ShapeNames[i]);
        RenameShape(i, *m_v6ShapeNames[i]);
    }
    ReplaceChannels(root, renames);
}

void YRyxGeometry::ClearTemporaryShapeNames()
{
    DestroyNames(m_v6ShapeNames);
    DestroyNames(m_v5ShapeNames);
    DestroyNames(m_v5ChannelNames);
}

void YRyxGeometry::CleanShapeChannels(YRyxTakeNode* take)
{
    YFCurveNode* root = GetNode() && take ? take->GetYFCurveNode() : nullptr;
    if (!root) return;
    Hold hold(this);
    YFCurveNode::Hold holdRoot(root);
    // A mesh's shape keeps its name in the file, so only the suffixed channel is its own.
    const bool numbered = GetAttributeType() != eMesh;
    // Shape i's version 5 child ("<name> (Shape)", else for surfaces "Shape NN (Shape)") and its
    // own child; null when missing.
    auto lookUp = [this, root, numbered](int i, PlacedChannel& from, YFCurveNode*& to)
    {
        const YString name(*m_shapeNames[i]);
        from.position = root->Find(static_cast<const char*>(SuffixedChannelName(name)));
        if (from.position < 0 && numbered)
            from.position = root->Find(static_cast<const char*>(NumberedShapeName(i, true)));
        from.node = root->Get(from.position);
        to = root->Get(root->Find(static_cast<const char*>(name)));
        return from.node && to && from.node != to;
    };
    // The moves are found first and the version 5 children deleted together at the end, unless a
    // lookup finds a child that an earlier move deletes: then it goes shape by shape.
    struct Move
    {
        YFCurveNode* from;
        YFCurveNode* to;
    };
    std::vector<Move> moves;
    std::vector<PlacedChannel> doomed;
    std::unordered_set<YFCurveNode*> doomedSet;
    for (int i = 0; i < m_shapes.GetCount(); ++i)
    {
        PlacedChannel from{};
        YFCurveNode* to = nullptr;
        const bool move = lookUp(i, from, to);
        if (doomedSet.count(from.node) || doomedSet.count(to))
        {
            for (int k = 0; k < m_shapes.GetCount(); ++k)
            {
                if (!lookUp(k, from, to)) continue;
                YFCurveNode::Hold holdFrom(from.node);
                YFCurveNode::Hold holdTo(to);
                to->CopyFrom(from.node, true);
                root->Delete(from.node);
            }
            return;
        }
        if (!move) continue;
        moves.push_back({from.node, to});
        doomed.push_back(from);
        doomedSet.insert(from.node);
    }
    std::deque<YFCurveNode::Hold> holds;
    for (const Move& move : moves)
    {
        holds.emplace_back(move.from);
        holds.emplace_back(move.to);
    }
    for (const Move& move : moves)
        move.to->CopyFrom(move.from, true);
    DeleteChannels(root, std::move(doomed));
}

void YRyxGeometry::InitGrid(int& uCount, int& vCount)
{
    uCount = std::max(uCount, 0);
    vCount = std::max(vCount, 0);
    const long long points = static_cast<long long>(uCount) * vCount;
    if (points <= INT_MAX) InitControlPoints(int(points));
    if (points > INT_MAX || GetControlPointsCount() != points)
    {
        uCount = vCount = 0;
        InitControlPoints(0);
    }
}

bool YRyxGeometry::GetPivotRotation(double rotation[3][3]) const
{
    return PivotRotation(m_pivot, rotation);
}

void YRyxGeometry::ApplyPivot()
{
    YRyxVector4* points = GetControlPoints();
    for (int i = 0; i < GetControlPointsCount(); ++i)
    {
        const double x = points[i].mData[0], y = points[i].mData[1], z = points[i].mData[2];
        for (int c = 0; c < 3; ++c)
            points[i].mData[c] = x * m_pivot.Get(0, c) + y * m_pivot.Get(1, c) + z * m_pivot.Get(2, c) + m_pivot.Get(3, c);
    }
    YRyxLayerElementTemplate<YRyxVector4>* normals = GetNormalsElement();
    double rotation[3][3];
    if (!normals || !PivotRotation(m_pivot, rotation)) return;
    for (int i = 0; i < normals->mDirectArray.GetCount(); ++i)
    {
        YRyxVector4& normal = normals->mDirectArray[i];
        const double x = normal.mData[0], y = normal.mData[1], z = normal.mData[2];
        for (int c = 0; c < 3; ++c)
            normal.mData[c] = x * rotation[0][c] + y * rotation[1][c] + z * rotation[2][c];
    }
}

} // namespace ryxsdk_600
