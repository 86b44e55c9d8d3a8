// YFCurveNode: the depth-first search of a name below a node, and the index of a node's children
// by case-folded name that keeps the search near-linear in large channel trees.
#include "fcurve/yfcurvenode.h"

#include "foundation/ystringa.h"
#include "objectmodel/ydatatypes.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>

namespace ryxsdk_600
{

namespace
{

// Fewer children are searched one by one.
constexpr int kIndexedChildren = 8;
// Without an index, a name among this many children or fewer is compared child by child, and a
// search below a node first walks up to this many nodes: for a small tree (a take of a camera or a
// light) that is cheaper than building the index and keeping it up to date.
constexpr int kScannedChildren = 32;
constexpr int kScannedNodes = 64;
// An index this far up the parent chain is left to be rebuilt rather than told of a change.
constexpr int kMaxPropagation = 64;

// An index is up to date while its epoch is the current one.
std::atomic<std::uint64_t> gSearchEpoch{1};
// Indexes alive: without any, a change tells nobody.
std::atomic<long> gSearchIndexes{0};

// Upper-cased as CompareNoCase compares.
std::string Folded(const char* name)
{
    std::string folded(name ? name : "");
    for (char& c : folded)
        c = YAsciiToUpper(c);
    return folded;
}

// The local transform type a one-letter name also stands for; -1 for other names.
int AliasOf(const char* name)
{
    if (std::strcmp(name, "T") == 0) return 0;
    if (std::strcmp(name, "R") == 0) return 1;
    if (std::strcmp(name, "S") == 0) return 2;
    return -1;
}

YDataType* AliasType(int alias)
{
    switch (alias)
    {
    case 0: return YDataTypeLclTranslation::DataType;
    case 1: return YDataTypeLclRotation::DataType;
    case 2: return YDataTypeLclScaling::DataType;
    default: return nullptr;
    }
}

} // namespace

struct YFCurveNode::SearchIndex
{
    // A child below which (itself included) count nodes answer to one key.
    struct Entry
    {
        YFCurveNode* mChild;
        int mCount;
    };
    using List = std::vector<Entry>; // in child order

    // What a subtree holds: names, local transform types, and the nodes whose names can change
    // unheard (property names) or whose children are not followed (containers).
    struct Tally
    {
        // Folded names with their counts, sorted, each name once.
        std::vector<std::pair<std::string, int>> mNames;
        int mTypes[3] = {0, 0, 0};
        int mUnknown = 0;
    };

    explicit SearchIndex(YFCurveNode& node) : mNode(node) { ++gSearchIndexes; }
    ~SearchIndex() { --gSearchIndexes; }
    SearchIndex(const SearchIndex&) = delete;
    SearchIndex& operator=(const SearchIndex&) = delete;

    bool IsUpToDate() const { return mEpoch == gSearchEpoch.load(std::memory_order_relaxed); }

    // The plain depth-first search below node (children in order, each before those below it),
    // visiting at most budget nodes; false when they ran out before the search ended.
    template <class Match>
    static bool ScanBelow(YFCurveNode* node, const Match& matches, int& budget, YFCurveNode*& found)
    {
        for (YFCurveNode* child : node->mChildren)
        {
            if (!child) continue;
            if (--budget < 0) return false;
            if (matches(child))
            {
                found = child;
                return true;
            }
            // Most are leaves: no call for them.
            if (child->mChildren.empty()) continue;
            if (!ScanBelow(child, matches, budget, found)) return false;
            if (found) return true;
        }
        return true;
    }

    // A node listed under a parent it does not point back to is not followed (its changes go up
    // another chain, or none): it is counted as unknown with all below it.
    static void TallyOf(YFCurveNode* root, const YFCurveNode* listedUnder, Tally& tally)
    {
        if (!root) return;
        if (root->mParent != listedUnder)
        {
            ++tally.mUnknown;
            return;
        }
        // A leaf, the usual case, needs no list of pending nodes.
        std::vector<YFCurveNode*> pending;
        for (YFCurveNode* node = root; node;)
        {
            const NameInfo* record = node->mNameInfo;
            if (record && record->mProperty)
                ++tally.mUnknown;
            else
                tally.mNames.emplace_back(Folded(node->GetName()), 1);
            YDataType* type = node->GetDataType();
            for (int k = 0; k < 3; ++k)
                if (type && type == AliasType(k)) ++tally.mTypes[k];
            if (node->GetContainerType())
            {
                ++tally.mUnknown;
            }
            else
            {
                // The walk needs no recursion whatever the depth.
                for (YFCurveNode* child : node->mChildren)
                {
                    if (!child) continue;
                    if (child->mParent == node)
                        pending.push_back(child);
                    else
                        ++tally.mUnknown;
                }
            }
            node = nullptr;
            if (!pending.empty())
            {
                node = pending.back();
                pending.pop_back();
            }
        }
        std::vector<std::pair<std::string, int>>& names = tally.mNames;
        if (names.size() < 2) return;
        std::sort(names.begin(), names.end());
        std::size_t kept = 0;
        for (std::size_t i = 0; i < names.size(); ++i)
        {
            if (kept > 0 && names[kept - 1].first == names[i].first)
                names[kept - 1].second += names[i].second;
            else if (kept++ != i)
                names[kept - 1] = std::move(names[i]);
        }
        names.resize(kept);
    }

    void Rebuild()
    {
        mEpoch = gSearchEpoch.load(std::memory_order_relaxed);
        mPositions.clear();
        mNames.clear();
        for (List& list : mTypes)
            list.clear();
        mUnknown.clear();
        mOwn.clear();
        mOwnUnknown.clear();
        mUsable = true;
        const auto& children = mNode.mChildren;
        for (std::size_t i = 0; i < children.size(); ++i)
            if (!mPositions.emplace(children[i], static_cast<int>(i)).second) mUsable = false;
        if (!mUsable) return; // a child listed twice: searched one by one
        for (YFCurveNode* child : children)
        {
            Tally tally;
            TallyOf(child, &mNode, tally);
            Apply(child, tally, 1);
            ApplyOwn(child, 1);
        }
    }

    // -1 for a node that is not a child, which a parent chain out of step with the children
    // can bring: the index then stops serving.
    int PositionOf(const YFCurveNode* child)
    {
        const auto it = mPositions.find(child);
        if (it != mPositions.end()) return it->second;
        mUsable = false;
        return -1;
    }

    void Add(List& list, YFCurveNode* child, int count)
    {
        const int position = PositionOf(child);
        if (position < 0) return;
        // Children come mostly in order: the end of the list is tried before a search.
        if (!list.empty() && list.back().mChild == child)
        {
            list.back().mCount += count;
            if (list.back().mCount <= 0) list.pop_back();
            return;
        }
        if (count > 0 && (list.empty() || PositionOf(list.back().mChild) < position))
        {
            list.push_back(Entry{child, count});
            return;
        }
        auto it = std::lower_bound(list.begin(), list.end(), position, [&](const Entry& entry, int p)
                                   { return PositionOf(entry.mChild) < p; });
        if (it != list.end() && it->mChild == child)
        {
            it->mCount += count;
            if (it->mCount <= 0) list.erase(it);
        }
        else if (count > 0)
        {
            list.insert(it, Entry{child, count});
        }
    }

    // The child's own name, not followed when it comes from a property or the child is not
    // followed at all.
    void ApplyOwn(YFCurveNode* child, int sign)
    {
        const NameInfo* record = child->mNameInfo;
        if (child->mParent != &mNode || (record && record->mProperty))
        {
            Add(mOwnUnknown, child, sign);
            return;
        }
        const std::string name = Folded(child->GetName());
        List& list = mOwn[name];
        Add(list, child, sign);
        if (list.empty()) mOwn.erase(name);
    }

    void Apply(YFCurveNode* child, const Tally& tally, int sign)
    {
        for (const auto& [name, count] : tally.mNames)
        {
            List& list = mNames[name];
            Add(list, child, sign * count);
            if (list.empty()) mNames.erase(name);
        }
        for (int k = 0; k < 3; ++k)
            if (tally.mTypes[k]) Add(mTypes[k], child, sign * tally.mTypes[k]);
        if (tally.mUnknown) Add(mUnknown, child, sign * tally.mUnknown);
    }

    // Calls visit on the children of the lists in child order, each once, until it answers true;
    // the child it stopped at, or null.
    template <std::size_t N, class Visit> YFCurveNode* FirstInChildOrder(const List* (&lists)[N], Visit visit)
    {
        std::size_t next[N] = {};
        for (;;)
        {
            YFCurveNode* child = nullptr;
            int position = 0;
            for (std::size_t l = 0; l < N; ++l)
            {
                if (next[l] >= lists[l]->size()) continue;
                YFCurveNode* candidate = (*lists[l])[next[l]].mChild;
                const int p = PositionOf(candidate);
                if (!child || p < position)
                {
                    child = candidate;
                    position = p;
                }
            }
            if (!child) return nullptr;
            for (std::size_t l = 0; l < N; ++l)
                if (next[l] < lists[l]->size() && (*lists[l])[next[l]].mChild == child) ++next[l];
            if (visit(child)) return child;
        }
    }

    // Positions from index on read again from the children.
    void Renumber(std::size_t from)
    {
        const auto& children = mNode.mChildren;
        for (std::size_t i = from; i < children.size(); ++i)
            mPositions[children[i]] = static_cast<int>(i);
    }

    YFCurveNode& mNode;
    std::uint64_t mEpoch = 0;
    bool mUsable = true;
    std::unordered_map<const YFCurveNode*, int> mPositions;
    std::unordered_map<std::string, List> mNames;
    List mTypes[3];
    List mUnknown;
    // The children by their own name, and those whose own name the index cannot vouch for.
    std::unordered_map<std::string, List> mOwn;
    List mOwnUnknown;
};

void YFCurveNode::SearchIndexDelete::operator()(SearchIndex* index) const
{
    delete index;
}

void YFCurveNode::SearchIndexInvalidateAll()
{
    gSearchEpoch.fetch_add(1, std::memory_order_relaxed);
}

YFCurveNode::SearchIndex* YFCurveNode::UpToDateSearchIndex()
{
    if (static_cast<int>(mChildren.size()) < kIndexedChildren || GetContainerType())
    {
        mSearchIndex.reset();
        return nullptr;
    }
    if (!mSearchIndex) mSearchIndex.reset(new SearchIndex(*this));
    if (!mSearchIndex->IsUpToDate()) mSearchIndex->Rebuild();
    return mSearchIndex->mUsable ? mSearchIndex.get() : nullptr;
}

YFCurveNode::SearchIndex* YFCurveNode::BuiltSearchIndex()
{
    SearchIndex* index = mSearchIndex.get();
    if (!index || static_cast<int>(mChildren.size()) < kIndexedChildren || GetContainerType()) return nullptr;
    return index->IsUpToDate() && index->mUsable ? index : nullptr;
}

void YFCurveNode::SearchIndexChildAdded(YFCurveNode* child, int position)
{
    SearchIndexChildChanged(child, position, 1);
}

void YFCurveNode::SearchIndexChildRemoved(YFCurveNode* child, int position)
{
    SearchIndexChildChanged(child, position, -1);
}

void YFCurveNode::SearchIndexChildChanged(YFCurveNode* child, int position, int sign)
{
    // A container's children keep their parent, so nothing below it is followed: the indexes above
    // it search there.
    if (!child || GetContainerType() || gSearchIndexes.load(std::memory_order_relaxed) == 0) return;
    // No index here and no parent to carry the change up (a tree torn down from its root).
    if (!mSearchIndex && !mParent) return;
    SearchIndex::Tally tally;
    bool tallied = false;
    YFCurveNode* via = child;
    YFCurveNode* node = this;
    for (int step = 0; node; ++step, via = node, node = node->mParent)
    {
        if (step == kMaxPropagation)
        {
            SearchIndexInvalidateAll();
            return;
        }
        SearchIndex* index = node->mSearchIndex.get();
        if (!index || !index->IsUpToDate() || !index->mUsable) continue;
        if (node == this)
        {
            // The child is in place when added and still in place when removed.
            if (sign > 0)
            {
                if (index->mPositions.count(child))
                {
                    index->mUsable = false; // listed twice
                    continue;
                }
                index->Renumber(static_cast<std::size_t>(position));
            }
        }
        if (!tallied)
        {
            SearchIndex::TallyOf(child, this, tally);
            tallied = true;
        }
        index->Apply(via, tally, sign);
        if (node == this) index->ApplyOwn(child, sign);
        if (node == this && sign < 0)
        {
            index->mPositions.erase(child);
            // The child leaves position: those after it move down once it is erased.
            const auto& children = mChildren;
            for (std::size_t i = static_cast<std::size_t>(position) + 1; i < children.size(); ++i)
                index->mPositions[children[i]] = static_cast<int>(i) - 1;
        }
    }
}

int YFCurveNode::Find(const char* name)
{
    SearchIndex* index = BuiltSearchIndex();
    if (!index && mChildren.size() > std::size_t(kScannedChildren)) index = UpToDateSearchIndex();
    const char first = UpperInitial(name);
    if (!index)
    {
        // The list itself, as the indexed search reads it: no call per child.
        for (std::size_t i = 0; i < mChildren.size(); ++i)
            if (YFCurveNode* child = mChildren[i]; child && child->MayBeNamed(first) && child->CompareNameNoCase(name) == 0)
                return static_cast<int>(i);
        return -1;
    }
    static const SearchIndex::List kNone;
    const auto own = index->mOwn.find(Folded(name));
    const SearchIndex::List* lists[2] = {own == index->mOwn.end() ? &kNone : &own->second, &index->mOwnUnknown};
    YFCurveNode* found = index->FirstInChildOrder(
        lists, [&](YFCurveNode* child) { return child->MayBeNamed(first) && child->CompareNameNoCase(name) == 0; });
    return found ? index->PositionOf(found) : -1;
}

YFCurveNode* YFCurveNode::FindOne(const char* name)
{
    // The local transform channels answer to their one-letter names as well.
    const int alias = AliasOf(name);
    YDataType* aliasType = AliasType(alias);
    if (static_cast<int>(mChildren.size()) < kIndexedChildren || GetContainerType())
        return FindOneWalking(name, aliasType);
    const char first = UpperInitial(name);
    const auto matches = [&](YFCurveNode* child)
    {
        return (child->MayBeNamed(first) && child->CompareNameNoCase(name) == 0) ||
               (aliasType && child->GetDataType() == aliasType);
    };

    SearchIndex* index = BuiltSearchIndex();
    if (!index && GetCount() >= kIndexedChildren && !GetContainerType())
    {
        // The index is built only for a search that a short walk does not end.
        int budget = kScannedNodes;
        YFCurveNode* found = nullptr;
        if (SearchIndex::ScanBelow(this, matches, budget, found)) return found;
        index = UpToDateSearchIndex();
    }
    if (!index)
    {
        for (int i = 0; i < GetCount(); ++i)
        {
            YFCurveNode* child = Get(i);
            if (!child) continue;
            if (matches(child)) return child;
            if (YFCurveNode* below = child->FindOne(name)) return below;
        }
        return nullptr;
    }

    // Only the children below which the name can lie are visited, in child order.
    static const SearchIndex::List kNone;
    const auto named = index->mNames.find(Folded(name));
    const SearchIndex::List* lists[3] = {named == index->mNames.end() ? &kNone : &named->second,
                                         alias >= 0 ? &index->mTypes[alias] : &kNone, &index->mUnknown};
    YFCurveNode* found = nullptr;
    index->FirstInChildOrder(lists,
                             [&](YFCurveNode* child)
                             {
                                 found = matches(child) ? child : child->FindOne(name);
                                 return found != nullptr;
                             });
    return found;
}

// FindOne's walk of a node that keeps no index (few children, or a container), with the name's
// alias worked out once for the whole walk rather than at every node.
YFCurveNode* YFCurveNode::FindOneWalking(const char* name, YDataType* aliasType)
{
    const char first = UpperInitial(name);
    for (std::size_t i = 0; i < mChildren.size(); ++i)
    {
        YFCurveNode* child = mChildren[i];
        if (!child) continue;
        if ((child->MayBeNamed(first) && child->CompareNameNoCase(name) == 0) ||
            (aliasType && child->GetDataType() == aliasType))
            return child;
        if (child->mChildren.empty()) continue;
        const bool walks = static_cast<int>(child->mChildren.size()) < kIndexedChildren || child->GetContainerType();
        if (YFCurveNode* below = walks ? child->FindOneWalking(name, aliasType) : child->FindOne(name)) return below;
    }
    return nullptr;
}

} // namespace ryxsdk_600
