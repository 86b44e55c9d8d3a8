// HItDependencyGraph, the walk along connections from a node or a plug, and HItDependencyNodes, the
// walk over every node of the scene.
//
// The stand-in's choices:
// - the graph walk starts with its root node and reaches every node connected to it downstream (from
//   a source to its destinations) or upstream, each node once, when first reached; a node's
//   connections are followed in the order they were made; depth first or breadth first;
// - the stand-in knows no dependencies between the attributes inside a node, so past the root the
//   walk leaves a node by all of its connections at both levels; from a plug root it leaves the root
//   node only through that plug (its children and elements included). At the plug level thisPlug is
//   the plug a node was reached by (the root plug for the root) and previousPlug the one it was
//   reached from; at the node level both are null plugs;
// - a filter kind reports only the nodes of that kind (the root too), but the walk goes through the
//   others; nodes deleted before the walk reaches them are skipped; prune keeps the walk from going
//   on past the node it stands at;
// - the node walk goes through the nodes in the order they were made, those made after it started
//   not included.
#pragma once

#include "sornapi/hobject.h"
#include "sornapi/hplug.h"
#include "sornapi/hstatus.h"

#include <cstdint>
#include <deque>
#include <unordered_set>
#include <vector>

class HItDependencyGraph
{
public:
    enum Direction : int
    {
        kDownstream = 0,
        kUpstream = 1,
    };
    enum Traversal : int
    {
        kDepthFirst = 0,
        kBreadthFirst = 1,
    };
    enum Level : int
    {
        kNodeLevel = 0,
        kPlugLevel = 1,
    };

    HItDependencyGraph(const HObject& root, HFn::Type filter = HFn::kInvalid,
                       Direction direction = kDownstream, Traversal traversal = kDepthFirst,
                       Level level = kNodeLevel, HStatus* status = nullptr);
    HItDependencyGraph(const HPlug& root, HFn::Type filter = HFn::kInvalid, Direction direction = kDownstream,
                       Traversal traversal = kDepthFirst, Level level = kNodeLevel,
                       HStatus* status = nullptr);

    HStatus reset();
    bool isDone(HStatus* status = nullptr) const;
    HStatus next();
    // The next call of next leaves the connections of the current node out.
    HStatus prune();
    HObject currentItem(HStatus* status = nullptr) const;
    HObject thisNode(HStatus* status = nullptr) const { return currentItem(status); }
    HPlug thisPlug(HStatus* status = nullptr) const;
    HPlug previousPlug(HStatus* status = nullptr) const;

private:
    struct Entry
    {
        std::uint64_t node = 0;
        HPlug arrivedBy;
        HPlug from;
        bool root = false;
    };
    void settle(bool expandCurrent);
    void expand(const Entry& entry);

    HObject mRootNode;
    HPlug mRootPlug;
    HFn::Type mFilter;
    Direction mDirection;
    Traversal mTraversal;
    Level mLevel;
    bool mValid = false;
    bool mPruned = false;
    std::deque<Entry> mPending;
    std::unordered_set<std::uint64_t> mSeen;
    Entry mCurrent;
    bool mDone = true;
};

class HItDependencyNodes
{
public:
    explicit HItDependencyNodes(HFn::Type filter = HFn::kInvalid, HStatus* status = nullptr);

    HStatus reset();
    bool isDone(HStatus* status = nullptr) const;
    HStatus next();
    HObject item(HStatus* status = nullptr) const;
    HObject thisNode(HStatus* status = nullptr) const { return item(status); }

private:
    void skip();

    HFn::Type mFilter;
    std::vector<std::uint64_t> mNodes;
    std::size_t mAt = 0;
};
