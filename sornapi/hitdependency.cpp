/*
 * Walks the connections of the host scene from a root node or plug, and separately lists the
 * scene's nodes. Both walks stand on an item that passes the filter or are done: reset and next
 * move them there through settle or skip, and the accessors only read the position. Entries hold
 * node serials and look each node up again when needed, so a deleted node turns up as a null
 * lookup.
 */
#include "sornapi/hitdependency.h"

#include "sornapi/hhost.h"
#include "sornapi/hscene.h"

namespace
{
// True when key names the plug prefix or one of its children or elements.
bool under(const std::string& key, const std::string& prefix)
{
    // A bare prefix match would also take siblings: with prefix "w", "w[3]" and "w.x" pass but
    // "wx" does not. A key shorter than the prefix fails the compare, so the index that follows
    // stays in range.
    return key.compare(0, prefix.size(), prefix) == 0 &&
           (key.size() == prefix.size() || key[prefix.size()] == '.' || key[prefix.size()] == '[');
}
} // namespace

HItDependencyGraph::HItDependencyGraph(const HObject& root, HFn::Type filter, Direction direction,
                                       Traversal traversal, Level level, HStatus* status)
    : mRootNode(root), mFilter(filter), mDirection(direction), mTraversal(traversal), mLevel(level)
{
    // Decided once here; reset relies on it and does not look the root up again.
    mValid = hostScene().node(root) != nullptr;
    if (status) *status = mValid ? HStatus::kSuccess : HStatus::kFailure;
    reset();
}

HItDependencyGraph::HItDependencyGraph(const HPlug& root, HFn::Type filter, Direction direction,
                                       Traversal traversal, Level level, HStatus* status)
    : mRootNode(root.node()), mRootPlug(root), mFilter(filter), mDirection(direction), mTraversal(traversal),
      mLevel(level)
{
    mValid = hostScene().validPlug(root);
    if (status) *status = mValid ? HStatus::kSuccess : HStatus::kFailure;
    reset();
}

HStatus HItDependencyGraph::reset()
{
    mPending.clear();
    mSeen.clear();
    mPruned = false;
    mDone = !mValid;
    if (!mValid) return HStatus::kFailure;
    const std::uint64_t root = mRootNode.serial();
    mSeen.insert(root);
    // The root is queued like any other node, so settle applies the filter to it and walks through
    // it when it does not match.
    mPending.push_back(Entry{root, mRootPlug, HPlug(), true});
    settle(false);
    return HStatus::kSuccess;
}

void HItDependencyGraph::expand(const Entry& entry)
{
    const HSceneNode* n = hostScene().node(entry.node);
    if (!n) return;
    // Only the root entry of a plug walk is limited to one plug; for a node root mRootPlug is null
    // and every connection counts.
    const bool fromRootPlug = entry.root && !mRootPlug.isNull();
    const std::string rootKey =
        fromRootPlug ? hostScene().plugKey(mRootPlug.steps(), mRootPlug.steps().size()) : "";
    std::vector<Entry> reached;
    for (const HScene::NodeLink& link : hostScene().nodeLinks(*n))
    {
        if (link.asSource != (mDirection == kDownstream)) continue;
        if (fromRootPlug && !under(link.key, rootKey)) continue;
        // A node is marked when queued, not when visited, so cycles end and a node with two
        // sources is queued once, with the plugs of the first link that reached it.
        if (!mSeen.insert(link.other->node).second) continue;
        const HSceneNode* other = hostScene().node(link.other->node);
        if (!other) continue;
        reached.push_back(Entry{other->serial, HPlug(other->object(), link.other->steps),
                                HPlug(n->object(), link.other->ownSteps)});
    }
    // a stack takes them last first, so the first comes out first
    if (mTraversal == kDepthFirst)
        mPending.insert(mPending.end(), reached.rbegin(), reached.rend());
    else
        mPending.insert(mPending.end(), reached.begin(), reached.end());
}

void HItDependencyGraph::settle(bool expandCurrent)
{
    // The current node is expanded only when the walk leaves it, which gives prune its chance to
    // act. It must happen before mCurrent is replaced below.
    if (expandCurrent) expand(mCurrent);
    while (!mPending.empty())
    {
        Entry candidate;
        if (mTraversal == kDepthFirst)
        {
            candidate = std::move(mPending.back());
            mPending.pop_back();
        }
        else
        {
            candidate = std::move(mPending.front());
            mPending.pop_front();
        }
        const HSceneNode* n = hostScene().node(candidate.node);
        if (!n) continue;
        if (mFilter == HFn::kInvalid || n->hasFn(mFilter))
        {
            mCurrent = std::move(candidate);
            mDone = false;
            return;
        }
        // A filtered node is never reported, so nobody can prune it; its connections are queued at
        // once.
        expand(candidate);
    }
    mCurrent = Entry();
    mDone = true;
}

bool HItDependencyGraph::isDone(HStatus* status) const
{
    if (status) *status = mValid ? HStatus::kSuccess : HStatus::kFailure;
    return mDone;
}

HStatus HItDependencyGraph::next()
{
    if (mDone) return HStatus::kFailure;
    // Read before the flag is cleared: a prune holds for one step only.
    const bool expandCurrent = !mPruned;
    mPruned = false;
    settle(expandCurrent);
    return HStatus::kSuccess;
}

HStatus HItDependencyGraph::prune()
{
    if (mDone) return HStatus::kFailure;
    mPruned = true;
    return HStatus::kSuccess;
}

HObject HItDependencyGraph::currentItem(HStatus* status) const
{
    // If the current node has been deleted, this gives a null object and failure although isDone
    // is still false.
    const HSceneNode* n = mDone ? nullptr : hostScene().node(mCurrent.node);
    if (status) *status = n ? HStatus::kSuccess : HStatus::kFailure;
    return n ? n->object() : HObject();
}

HPlug HItDependencyGraph::thisPlug(HStatus* status) const
{
    if (status) *status = mDone ? HStatus::kFailure : HStatus::kSuccess;
    return mDone || mLevel == kNodeLevel ? HPlug() : mCurrent.arrivedBy;
}

HPlug HItDependencyGraph::previousPlug(HStatus* status) const
{
    if (status) *status = mDone ? HStatus::kFailure : HStatus::kSuccess;
    return mDone || mLevel == kNodeLevel ? HPlug() : mCurrent.from;
}

HItDependencyNodes::HItDependencyNodes(HFn::Type filter, HStatus* status) : mFilter(filter)
{
    if (status) *status = HStatus::kSuccess;
    reset();
}

HStatus HItDependencyNodes::reset()
{
    // A copy of the serials, so later additions to the scene do not disturb mAt.
    mNodes = hostScene().nodes();
    mAt = 0;
    skip();
    return HStatus::kSuccess;
}

void HItDependencyNodes::skip()
{
    // Stays put when mAt already matches, which is why next must increment first.
    while (mAt < mNodes.size())
    {
        const HSceneNode* n = hostScene().node(mNodes[mAt]);
        if (n && (mFilter == HFn::kInvalid || n->hasFn(mFilter))) return;
        ++mAt;
    }
}

bool HItDependencyNodes::isDone(HStatus* status) const
{
    if (status) *status = HStatus::kSuccess;
    return mAt >= mNodes.size();
}

HStatus HItDependencyNodes::next()
{
    if (isDone()) return HStatus::kFailure;
    ++mAt;
    skip();
    return HStatus::kSuccess;
}

HObject HItDependencyNodes::item(HStatus* status) const
{
    const HSceneNode* n = isDone() ? nullptr : hostScene().node(mNodes[mAt]);
    if (status) *status = n ? HStatus::kSuccess : HStatus::kFailure;
    return n ? n->object() : HObject();
}
