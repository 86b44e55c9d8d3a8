// HDagPath, a path from the top of the hierarchy down to one node, and HItDag, the walk over every
// path of the hierarchy.
//
// The stand-in's choices:
// - a path holds the nodes from the top down; the empty path stands for the top itself;
// - hasFn answers for the path's last node and, when that node is a transform with exactly one shape
//   child (a child that is no transform and no intermediate object), for that shape as well; apiType is
//   the last node's own kind; extendToShape goes to that same shape;
// - transform() is the last node when it is a transform, else the transform above it;
// - instanceNumber is the path's position among the paths to its last node (hscene.h orders them);
// - the walk starts below the top and visits every path once (an instanced node once per path),
//   parents before children, children in the order they were added; depth first or breadth first;
//   a filter kind reports only the paths whose last node has that kind, but the walk still goes below
//   the others. It survives changes to the scene: nodes deleted before the walk reaches them are
//   not visited, and children are read when the walk gets to them.
#pragma once

#include "sornapi/hmath.h"
#include "sornapi/hobject.h"
#include "sornapi/hstatus.h"
#include "sornapi/hstring.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

class HDagPath;
using HDagPathArray = HArrayOf<HDagPath>;

// One node of a path under the path above it (defined in hdagpath.cpp). Paths that start alike share
// their links, and equal paths share one link, so a path costs one link per node it adds.
struct HPathLink;

class HDagPath
{
public:
    HDagPath() = default;
    explicit HDagPath(const std::vector<std::uint64_t>& nodes);
    HDagPath(const HDagPath& other);
    HDagPath(HDagPath&& other) noexcept;
    HDagPath& operator=(const HDagPath& other);
    HDagPath& operator=(HDagPath&& other) noexcept;
    ~HDagPath();

    static HStatus getAPathTo(const HObject& node, HDagPath& path);
    static HStatus getAllPathsTo(const HObject& node, HDagPathArray& paths);

    bool isValid(HStatus* status = nullptr) const;
    unsigned length(HStatus* status = nullptr) const;
    HObject node(HStatus* status = nullptr) const;
    HObject transform(HStatus* status = nullptr) const;
    HFn::Type apiType(HStatus* status = nullptr) const;
    bool hasFn(HFn::Type type, HStatus* status = nullptr) const;

    HString fullPathName(HStatus* status = nullptr) const;
    HString partialPathName(HStatus* status = nullptr) const;

    unsigned childCount(HStatus* status = nullptr) const;
    HObject child(unsigned index, HStatus* status = nullptr) const;
    HStatus push(const HObject& child);
    HStatus pop(unsigned count = 1);
    // Extends a transform's path to its one shape; a path that ends at a shape stays as it is.
    HStatus extendToShape();
    // Whether getAPathTo would give this path for its last node: each node's first parent is the
    // one before it.
    bool isFirstPath() const;
    unsigned instanceNumber(HStatus* status = nullptr) const;
    bool isInstanced(HStatus* status = nullptr) const;

    // The product of the local matrices from the last node up to the top, with or without the last.
    HMatrix inclusiveMatrix(HStatus* status = nullptr) const;
    HMatrix exclusiveMatrix(HStatus* status = nullptr) const;

    // The node serials from the top down: a copy, so it costs the path's length.
    std::vector<std::uint64_t> nodes() const;
    // Equal paths hold the same link, so comparing and hashing cost nothing whatever the depth.
    bool operator==(const HDagPath& other) const { return mTail == other.mTail; }
    std::size_t hash() const { return std::hash<const HPathLink*>()(mTail); }

private:
    // Takes over one reference to the link.
    explicit HDagPath(HPathLink* adopted) : mTail(adopted) {}
    friend class HPathCache;
    friend class HItDag;

    HPathLink* mTail = nullptr; // null: the top
};

template <> struct std::hash<HDagPath>
{
    std::size_t operator()(const HDagPath& path) const noexcept { return path.hash(); }
};

class HItDag
{
public:
    enum TraversalType : int
    {
        kInvalidType = 0,
        kDepthFirst = 1,
        kBreadthFirst = 2,
    };

    HItDag(TraversalType type = kDepthFirst, HFn::Type filter = HFn::kInvalid, HStatus* status = nullptr);

    HStatus reset();
    bool isDone(HStatus* status = nullptr) const;
    HStatus next();
    HStatus getPath(HDagPath& path) const;
    HObject currentItem(HStatus* status = nullptr) const;
    // The number of nodes on the current path.
    unsigned depth(HStatus* status = nullptr) const;

private:
    // Moves to the next path that exists and passes the filter, taking children of the paths it leaves.
    void settle(bool expandCurrent);
    // The path one node longer, unchecked: the walk checks each path when it comes to it.
    static HDagPath below(const HDagPath& path, std::uint64_t serial);
    // The last node's serial, 0 for the top.
    static std::uint64_t serialOf(const HDagPath& path);

    TraversalType mType;
    HFn::Type mFilter;
    std::deque<HDagPath> mPending;
    HDagPath mCurrent;
    bool mDone = true;
};
