// Selection items named by text (components included), the compact texts of items, and taking
// members out of sets.
#include "sornapi/hgeometry.h"
#include "sornapi/hkinds.h"
#include "sornapi/hscene.h"

#include <algorithm>
#include <charconv>
#include <new>

namespace
{
// One bracketed index or range "[a]" / "[a:b]" at text[at]; moves at past it.
bool readRange(std::string_view text, std::size_t& at, int& first, int& last)
{
    // On failure at stays where it was, though first and last may already be written. "[4]" gives
    // 4 to 4, "[3:7]" gives 3 to 7, and "[7:3]" is refused.
    if (at >= text.size() || text[at] != '[') return false;
    const char* begin = text.data() + at + 1;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(begin, end, first);
    // from_chars accepts a minus sign, hence the separate test for negatives. It reports a number
    // too large for int as an error, and it skips no blanks, so "[ 4]" fails as well.
    if (ec != std::errc() || first < 0) return false;
    last = first;
    if (p < end && *p == ':')
    {
        auto [q, ec2] = std::from_chars(p + 1, end, last);
        if (ec2 != std::errc() || last < first) return false;
        p = q;
    }
    if (p >= end || *p != ']') return false;
    at = static_cast<std::size_t>(p - text.data()) + 1;
    return true;
}

// One row per component form: the text between the dot and the bracket, the component kind it
// makes, the shape it needs, and how many bracketed ranges must follow.
struct ComponentSyntax
{
    const char* suffix;
    HFn::Type kind;
    HFn::Type shape;
    int ranges;
};

const ComponentSyntax kComponentSyntax[] = {
    {".vtx", HFn::kMeshVertexComponent, HFn::kMesh, 1},
    {".f", HFn::kMeshPolygonComponent, HFn::kMesh, 1},
    {".cv", HFn::kSurfaceCVComponent, HFn::kNurbsSurface, 2},
};
} // namespace

// Text without a trailing bracket is resolved as a plain node or path. Otherwise the suffix, the
// ranges, the node and its shape are checked in turn, and the component is made last, so text that
// fails leaves no component behind.
bool HScene::resolveItem(std::string_view text, HSelectionItem& item, std::string& error)
{
    item = HSelectionItem();
    const std::size_t bracket = text.find('[');
    // The search for a bracket comes first and also keeps back() from being called on empty text.
    if (bracket == std::string_view::npos || text.back() != ']') return resolve(text, item.node, item.path, error);

    // Takes the last dot before the first bracket. In "ball.vtx[3]" the dot is at 4 and the
    // bracket at 8, so the suffix compared is ".vtx".
    const std::size_t dot = text.rfind('.', bracket);
    const ComponentSyntax* syntax = nullptr;
    for (const ComponentSyntax& candidate : kComponentSyntax)
        if (dot != std::string_view::npos && text.substr(dot, bracket - dot) == candidate.suffix) syntax = &candidate;
    if (!syntax)
    {
        error = "\"" + std::string(text) + "\" names no component";
        return false;
    }
    // The second range starts as 0 to 0, so for vertices and polygons it counts as one and the
    // inner loop at the end runs once.
    int ranges[2][2] = {{0, 0}, {0, 0}};
    std::size_t at = bracket;
    for (int k = 0; k < syntax->ranges; ++k)
        if (!readRange(text, at, ranges[k][0], ranges[k][1]))
        {
            error = "\"" + std::string(text) + "\" has no valid index";
            return false;
        }
    const std::size_t count = static_cast<std::size_t>(ranges[0][1] - ranges[0][0] + 1) *
                              static_cast<std::size_t>(ranges[1][1] - ranges[1][0] + 1);
    // Text left over behind the expected ranges is refused: "ball.vtx[1][2]" stops after "[1]"
    // with "[2]" unread.
    if (at != text.size() || count > kMaxComponentItems)
    {
        error = "\"" + std::string(text) + "\" is no component this host takes";
        return false;
    }
    if (!resolve(text.substr(0, dot), item.node, item.path, error)) return false;

    // a transform stands for its shape of the component's kind, the one shown before a deformer's
    // intermediate input, wherever each stands among its children
    const HSceneNode* at0 = node(item.node);
    if (at0 && at0->isTransform())
    {
        std::uint64_t chosen = 0;
        // The first child with the wanted shape is taken, and it gives way only if it is
        // intermediate and a later one is not. When all candidates are intermediate the first
        // stays; 0 means none was found.
        for (std::uint64_t child : at0->children)
            if (node(child)->hasFn(syntax->shape) && (chosen == 0 || (isIntermediate(*node(chosen)) && !isIntermediate(*node(child)))))
                chosen = child;
        if (chosen != 0)
        {
            item.node = chosen;
            // The path grows along with the node, so that it ends at the shape the component
            // belongs to.
            item.path.push_back(chosen);
        }
    }
    if (!node(item.node)->hasFn(syntax->shape))
    {
        error = "\"" + std::string(text.substr(0, dot)) + "\" has no " + HKinds::name(syntax->shape);
        return false;
    }
    item.component = makeComponent(syntax->kind);
    HComponentData* data = component(item.component);
    // The second range varies fastest: .cv[0:1][2:3] stores the pairs (0,2), (0,3), (1,2), (1,3).
    for (int u = ranges[0][0]; u <= ranges[0][1]; ++u)
        for (int v = ranges[1][0]; v <= ranges[1][1]; ++v)
        {
            data->first.push_back(u);
            if (syntax->ranges == 2) data->second.push_back(v);
        }
    return true;
}

// Gives no text for a node that is gone, one text for an item without a component, and otherwise
// the component's indices sorted and freed of duplicates. The sorting is done on copies, so the
// component keeps its own order.
std::vector<std::string> HScene::itemTexts(const HSelectionItem& item) const
{
    const HSceneNode* n = node(item.node);
    if (!n) return {};
    const std::string name = item.path.empty() ? n->name : partialPathName(item.path);
    const HComponentData* data = item.component.isNull() ? nullptr : component(item.component);
    if (!data) return {name};

    std::vector<std::string> out;
    // CVs are written one by one, without joining neighbours into ranges as is done for vertices
    // and polygons below.
    if (data->kind == HFn::kSurfaceCVComponent)
    {
        std::vector<std::pair<int, int>> cvs;
        for (std::size_t k = 0; k < data->first.size() && k < data->second.size(); ++k)
            cvs.emplace_back(data->first[k], data->second[k]);
        std::sort(cvs.begin(), cvs.end());
        cvs.erase(std::unique(cvs.begin(), cvs.end()), cvs.end());
        for (const auto& [u, v] : cvs)
            out.push_back(name + ".cv[" + std::to_string(u) + "][" + std::to_string(v) + "]");
        return out;
    }
    const std::string prefix = name + (data->kind == HFn::kMeshPolygonComponent ? ".f[" : ".vtx[");
    std::vector<int> indices = data->first;
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    // Joins consecutive indices into ranges. With 1 2 3 7 the first pass ends at the third entry
    // and gives [1:3], and the second gives [7].
    for (std::size_t k = 0; k < indices.size();)
    {
        std::size_t end = k;
        while (end + 1 < indices.size() && indices[end + 1] == indices[end] + 1)
            ++end;
        std::string text = prefix + std::to_string(indices[k]);
        if (end > k) text += ":" + std::to_string(indices[end]);
        out.push_back(text + "]");
        k = end + 1;
    }
    return out;
}

// Marks the members to remove, closes the gaps, rebuilds the set's own indexes and then updates
// the scene's maps from keys and nodes to sets. Returns false if the node is no set or nothing
// matched.
bool HScene::removeMember(std::uint64_t set, const HSelectionItem& item, bool wholePath)
{
    HSceneNode* s = node(set);
    if (!s || !s->set) return false;
    HSetData& data = *s->set;
    const std::string key = selectionKey(item);
    // a whole path takes the members on it and below it (a transform's shapes and their components)
    const auto under = [&](const HSelectionItem& member)
    {
        // An item without a path matches by node. With a path it matches by prefix: 1/5 takes 1/5
        // and 1/5/9 but not 1/6.
        if (item.path.empty()) return member.node == item.node;
        return member.path.size() >= item.path.size() &&
               std::equal(item.path.begin(), item.path.end(), member.path.begin());
    };
    // An exact item is looked up in the set's keys and among the members on its node: a set that
    // grows by one component per call must not be walked whole on every call.
    if (!wholePath && !data.keys.count(key)) return false;
    std::vector<bool> doomed(data.members.size(), false);
    std::vector<std::uint64_t> touched;
    const auto mark = [&](std::size_t at)
    {
        const HSelectionItem& member = data.members[at];
        if (!doomed[at] && ((wholePath && under(member)) || selectionKey(member) == key))
        {
            doomed[at] = true;
            // A node may be listed here several times; the clean-up at the end tolerates that, as
            // a repeated removal finds nothing more.
            touched.push_back(member.node);
        }
    };
    if (wholePath)
        for (std::size_t at = 0; at < data.members.size(); ++at)
            mark(at);
    else if (const auto found = data.byNode.find(item.node); found != data.byNode.end())
        for (std::size_t at : found->second)
            mark(at);
    if (touched.empty()) return false;
    // Moves the kept members forward in their order. kept never passes at, so a doomed member is
    // still intact when its key is read for forgetSetOfKey.
    std::size_t kept = 0;
    for (std::size_t at = 0; at < data.members.size(); ++at)
        if (!doomed[at])
        {
            if (kept != at) data.members[kept] = std::move(data.members[at]);
            ++kept;
        }
        else
            forgetSetOfKey(selectionKey(data.members[at]), set);
    data.members.resize(kept);
    // byNode holds positions in members, which have just shifted, so both indexes are built anew.
    data.keys.clear();
    data.byNode.clear();
    for (std::size_t at = 0; at < data.members.size(); ++at)
    {
        data.keys.insert(selectionKey(data.members[at]));
        data.byNode[data.members[at].node].push_back(at);
    }
    // The set leaves a node's list only when no member on that node remains: after removing vertex
    // 1 of a mesh, a member with vertex 5 still ties the set to it.
    for (std::uint64_t node : touched)
        if (!data.byNode.count(node))
        {
            std::vector<std::uint64_t>& holding = mSetsOfNode[node];
            holding.erase(std::remove(holding.begin(), holding.end(), set), holding.end());
        }
    return true;
}

// Adapts sets and the selection when a path changes from one place to another. Staging does the
// work that may run out of memory; if it does, dropFollow takes back the new map entries and the
// error goes on, otherwise commitFollow puts the results in place.
void HScene::followMove(const HNodePath& from, const HNodePath& to)
{
    FollowedMove follow;
    try
    {
        stageFollow(from, to, follow);
    }
    catch (const std::bad_alloc&)
    {
        dropFollow(follow);
        throw;
    }
    commitFollow(follow);
}

// Builds the changed sets and selection in out and leaves the live ones alone. What it touches in
// the scene is limited to empty entries added to mSetsOfKey and spare room in its lists.
void HScene::stageFollow(const HNodePath& from, const HNodePath& to, FollowedMove& out)
{
    const auto under = [&from](const HNodePath& path)
    { return !from.empty() && path.size() >= from.size() && std::equal(from.begin(), from.end(), path.begin()); };
    // Replaces the leading part of a path: with from 1/5 and to 2/5, the path 1/5/9 becomes 2/5/9.
    // Returns false and changes nothing for a path elsewhere.
    const auto moved = [&](HNodePath& path)
    {
        if (!under(path)) return false;
        HNodePath made = to;
        made.insert(made.end(), path.begin() + std::ptrdiff_t(from.size()), path.end());
        path = std::move(made);
        return true;
    };
    for (const std::uint64_t serial : nodes())
    {
        const HSceneNode* s = node(serial);
        if (!s || !s->set ||
            std::none_of(s->set->members.begin(), s->set->members.end(),
                         [&](const HSelectionItem& member) { return under(member.path); }))
            continue;
        // the set again, a member that now stands twice once
        HSetData made;
        made.members.reserve(s->set->members.size());
        for (const HSelectionItem& member : s->set->members)
        {
            HSelectionItem item = member;
            const bool moves = moved(item.path);
            // The old key is noted before the duplicate test, because it disappears even if the
            // moved member merges with another.
            if (moves) out.dropped.emplace_back(selectionKey(member), serial);
            std::string key = selectionKey(item);
            if (!made.keys.insert(key).second) continue;
            // The position is taken before the push, when the size is the index the member is
            // about to get. Only paths change in a move, so the node stays the same.
            made.byNode[item.node].push_back(made.members.size());
            made.members.push_back(std::move(item));
            if (!moves) continue;
            // Room is made before the map gains an entry. If the push behind it could fail, a new
            // entry would go unrecorded and dropFollow could not remove it.
            out.madeKeys.reserve(out.madeKeys.size() + 1);
            out.added.reserve(out.added.size() + 1);
            const auto [entry, fresh] = mSetsOfKey.try_emplace(std::move(key));
            if (fresh) out.madeKeys.push_back(&entry->first);
            out.added.emplace_back(&entry->second, serial);
        }
        out.sets.emplace_back(serial, std::move(made));
    }
    // room in each key list for the sets that join it
    std::vector<std::vector<std::uint64_t>*> lists;
    lists.reserve(out.added.size());
    for (const auto& [list, set] : out.added)
        lists.push_back(list);
    // Sorting brings equal lists together so their joiners can be counted. A list of 3 that two
    // sets join gets room for 5, and the inserts in commitFollow then need no memory.
    std::sort(lists.begin(), lists.end());
    for (std::size_t at = 0; at < lists.size();)
    {
        std::size_t end = at;
        while (end < lists.size() && lists[end] == lists[at])
            ++end;
        lists[at]->reserve(lists[at]->size() + (end - at));
        at = end;
    }
    // If nothing selected lies on the moved path, selectionMoved stays unset and the commit leaves
    // the selection alone.
    if (std::none_of(mSelection.begin(), mSelection.end(), [&](const HSelectionItem& item) { return under(item.path); }))
        return;
    out.selection.reserve(mSelection.size());
    for (const HSelectionItem& item : mSelection)
    {
        HSelectionItem made = item;
        moved(made.path);
        // Two selected items that end up with the same key are kept once, at the place of the
        // first.
        if (out.selectionKeys.insert(selectionKey(made)).second) out.selection.push_back(std::move(made));
    }
    out.selectionMoved = true;
}

void HScene::dropFollow(FollowedMove& move) noexcept
{
    // Staging adds no sets to the lists, so an entry it made is still empty. The lookup is
    // finished before the erase, which destroys the string that key points to.
    for (const std::string* key : move.madeKeys)
        if (auto entry = mSetsOfKey.find(*key); entry != mSetsOfKey.end() && entry->second.empty())
            mSetsOfKey.erase(entry);
    move.madeKeys.clear();
}

// Must not throw, since nothing could restore a half-done move. It relies on the room reserved
// during staging and on swaps, so it has to follow a completed stageFollow with no change to the
// scene in between.
void HScene::commitFollow(FollowedMove& move) noexcept
{
    for (const auto& [key, set] : move.dropped)
        forgetSetOfKey(key, set);
    for (const auto& [holding, set] : move.added)
    {
        // The lists are kept sorted by serial. The set may already be present, when an unmoved
        // member had the key that a moved one now takes, and must not be entered twice.
        const auto at = std::lower_bound(holding->begin(), holding->end(), set);
        if (at == holding->end() || *at != set) holding->insert(at, set);
    }
    for (auto& [serial, made] : move.sets)
    {
        HSetData& held = *node(serial)->set;
        held.members.swap(made.members);
        held.keys.swap(made.keys);
        held.byNode.swap(made.byNode);
    }
    if (!move.selectionMoved) return;
    mSelection.swap(move.selection);
    mSelectionKeys.swap(move.selectionKeys);
}
