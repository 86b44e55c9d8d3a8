#include "sornapi/hdagpath.h"

#include "sornapi/hhost.h"
#include "sornapi/hscene.h"

#include <algorithm>
#include <unordered_map>

namespace
{
// The one child of a transform that is neither a transform nor an intermediate object, or 0 when it
// has none or several.
std::uint64_t onlyShape(const HSceneNode& node)
{
    std::uint64_t shape = 0;
    for (std::uint64_t child : node.children)
    {
        const HSceneNode* c = hostScene().node(child);
        if (c->isTransform() || hostScene().isIntermediate(*c)) continue;
        if (shape != 0) return 0;
        shape = child;
    }
    return shape;
}
} // namespace

struct HPathLink
{
    std::uint64_t serial;
    HPathLink* up; // holds a reference; null under the top
    unsigned depth;
    std::size_t refs;
    // The hierarchy's generation when the path ending here was last found valid (0: not known):
    // any change that can part a node from a parent moves the generation on.
    std::uint64_t validAt;
};

namespace
{
struct LinkKey
{
    const HPathLink* up;
    std::uint64_t serial;
    bool operator==(const LinkKey&) const = default;
};

struct LinkKeyHash
{
    std::size_t operator()(const LinkKey& key) const
    {
        return std::hash<const void*>()(key.up) ^ (std::hash<std::uint64_t>()(key.serial) * 0x9e3779b97f4a7c15ull);
    }
};

// Every live link by the path above it and its node, so equal paths always share one link. Never
// destroyed: paths held in statics may outlive any other static.
std::unordered_map<LinkKey, HPathLink*, LinkKeyHash>& links()
{
    static auto* table = new std::unordered_map<LinkKey, HPathLink*, LinkKeyHash>;
    return *table;
}

// The link for serial under up, with one more reference.
HPathLink* acquire(HPathLink* up, std::uint64_t serial)
{
    auto [at, made] = links().try_emplace(LinkKey{up, serial}, nullptr);
    if (!made)
    {
        ++at->second->refs;
        return at->second;
    }
    if (up) ++up->refs;
    at->second = new HPathLink{serial, up, up ? up->depth + 1 : 1u, 1, 0};
    return at->second;
}

// Drops one reference; links left unused go, up the chain, without recursion (a chain is as deep as
// the hierarchy).
void release(HPathLink* link)
{
    while (link && --link->refs == 0)
    {
        links().erase(LinkKey{link->up, link->serial});
        HPathLink* up = link->up;
        delete link;
        link = up;
    }
}

bool linkValid(HPathLink* tail)
{
    const std::uint64_t generation = HScene::graphGeneration();
    // the links not known valid, checked from the top down
    std::vector<HPathLink*> unknown;
    for (HPathLink* at = tail; at && at->validAt != generation; at = at->up)
        unknown.push_back(at);
    for (auto at = unknown.rbegin(); at != unknown.rend(); ++at)
    {
        const HSceneNode* n = hostScene().node((*at)->serial);
        const std::uint64_t parent = (*at)->up ? (*at)->up->serial : 0;
        if (!n || !n->isDag() || std::find(n->parents.begin(), n->parents.end(), parent) == n->parents.end())
            return false;
        (*at)->validAt = generation;
    }
    return true;
}

std::vector<std::uint64_t> serials(const HPathLink* tail)
{
    std::vector<std::uint64_t> out(tail ? tail->depth : 0);
    for (std::size_t i = out.size(); tail; tail = tail->up)
        out[--i] = tail->serial;
    return out;
}
} // namespace

// The first path to each node asked for (the path of first parents), kept until the hierarchy
// changes: a node's is its first parent's and one link more, so asking each node of a walk costs
// each one step.
class HPathCache
{
public:
    static HDagPath firstPathTo(std::uint64_t serial)
    {
        static auto* cache = new HPathCache;
        return cache->find(serial);
    }

private:
    HDagPath find(std::uint64_t serial)
    {
        const HScene& scene = hostScene();
        if (mGeneration != HScene::graphGeneration())
        {
            mPaths.clear();
            mGeneration = HScene::graphGeneration();
        }
        std::vector<std::uint64_t> below;
        HDagPath path;
        for (std::uint64_t at = serial;;)
        {
            if (auto known = mPaths.find(at); known != mPaths.end())
            {
                path = known->second;
                break;
            }
            const HSceneNode* n = scene.node(at);
            if (!n || !n->isDag() || n->parents.empty()) return otherwise(serial);
            below.push_back(at);
            const std::uint64_t parent = n->parents.front();
            if (parent == 0) break;
            // a first parent outside the hierarchy leaves the first path to another parent
            const HSceneNode* p = scene.node(parent);
            if (!p || !p->isDag()) return otherwise(serial);
            at = parent;
        }
        for (auto at = below.rbegin(); at != below.rend(); ++at)
        {
            HDagPath longer(acquire(path.mTail, *at));
            longer.mTail->validAt = mGeneration; // made of first parents just read
            path = mPaths.emplace(*at, std::move(longer)).first->second;
        }
        return path;
    }

    // The first of all the paths, for the rare node whose first parents do not lead to the top.
    static HDagPath otherwise(std::uint64_t serial)
    {
        const std::vector<HNodePath> paths = hostScene().pathsTo(serial);
        return paths.empty() ? HDagPath() : HDagPath(paths.front());
    }

    std::uint64_t mGeneration = 0;
    std::unordered_map<std::uint64_t, HDagPath> mPaths;
};

HDagPath::HDagPath(const std::vector<std::uint64_t>& nodes)
{
    for (std::uint64_t serial : nodes)
    {
        HPathLink* longer = acquire(mTail, serial);
        release(mTail);
        mTail = longer;
    }
}

HDagPath::HDagPath(const HDagPath& other) : mTail(other.mTail)
{
    if (mTail) ++mTail->refs;
}

HDagPath::HDagPath(HDagPath&& other) noexcept : mTail(other.mTail)
{
    other.mTail = nullptr;
}

HDagPath& HDagPath::operator=(const HDagPath& other)
{
    if (other.mTail) ++other.mTail->refs;
    release(mTail);
    mTail = other.mTail;
    return *this;
}

HDagPath& HDagPath::operator=(HDagPath&& other) noexcept
{
    if (this != &other)
    {
        release(mTail);
        mTail = other.mTail;
        other.mTail = nullptr;
    }
    return *this;
}

HDagPath::~HDagPath()
{
    release(mTail);
}

std::vector<std::uint64_t> HDagPath::nodes() const
{
    return serials(mTail);
}

HStatus HDagPath::getAPathTo(const HObject& node, HDagPath& path)
{
    const HSceneNode* n = hostScene().node(node);
    HDagPath found = n ? HPathCache::firstPathTo(n->serial) : HDagPath();
    if (!found.mTail) return HStatus::kFailure;
    path = std::move(found);
    return HStatus::kSuccess;
}

HStatus HDagPath::getAllPathsTo(const HObject& node, HDagPathArray& paths)
{
    paths.clear();
    const HSceneNode* n = hostScene().node(node);
    if (n)
        for (const HNodePath& path : hostScene().pathsTo(n->serial))
            paths.append(HDagPath(path));
    return paths.length() > 0 ? HStatus::kSuccess : HStatus::kFailure;
}

bool HDagPath::isValid(HStatus* status) const
{
    if (!mTail) return hAnswer(status, true, false);
    return hAnswer(status, true, linkValid(mTail));
}

unsigned HDagPath::length(HStatus* status) const
{
    return hAnswer(status, !mTail || isValid(), mTail ? mTail->depth : 0u);
}

HObject HDagPath::node(HStatus* status) const
{
    const bool ok = isValid();
    return hAnswer(status, ok, ok ? hostScene().node(mTail->serial)->object() : HObject());
}

bool HDagPath::isFirstPath() const
{
    return mTail && isValid() && HPathCache::firstPathTo(mTail->serial) == *this;
}

HObject HDagPath::transform(HStatus* status) const
{
    if (!isValid()) return hAnswer(status, false, HObject());
    // the last node, or the one above it
    for (const HPathLink* at = mTail; at && at->depth + 1 >= mTail->depth; at = at->up)
    {
        const HSceneNode* n = hostScene().node(at->serial);
        if (n->isTransform()) return hAnswer(status, true, n->object());
    }
    return hAnswer(status, false, HObject());
}

HFn::Type HDagPath::apiType(HStatus* status) const
{
    return node(status).apiType();
}

bool HDagPath::hasFn(HFn::Type type, HStatus* status) const
{
    if (!isValid()) return hAnswer(status, false, false);
    const HSceneNode* n = hostScene().node(mTail->serial);
    if (n->hasFn(type)) return hAnswer(status, true, true);
    const std::uint64_t shape = n->isTransform() ? onlyShape(*n) : 0;
    return hAnswer(status, true, shape != 0 && hostScene().node(shape)->hasFn(type));
}

HString HDagPath::fullPathName(HStatus* status) const
{
    const bool ok = isValid();
    return hAnswer(status, ok, ok ? HString(hostScene().fullPathName(nodes())) : HString());
}

HString HDagPath::partialPathName(HStatus* status) const
{
    const bool ok = isValid();
    return hAnswer(status, ok, ok ? HString(hostScene().partialPathName(nodes())) : HString());
}

unsigned HDagPath::childCount(HStatus* status) const
{
    const bool ok = !mTail || isValid();
    return hAnswer(status, ok, ok ? static_cast<unsigned>(hostScene().children(mTail ? mTail->serial : 0).size()) : 0u);
}

HObject HDagPath::child(unsigned index, HStatus* status) const
{
    if (index >= childCount()) return hAnswer(status, false, HObject());
    const std::uint64_t serial = hostScene().children(mTail ? mTail->serial : 0)[index];
    return hAnswer(status, true, hostScene().node(serial)->object());
}

HStatus HDagPath::push(const HObject& child)
{
    const HSceneNode* c = hostScene().node(child);
    const std::uint64_t parent = mTail ? mTail->serial : 0;
    if (!c || !c->isDag() || (mTail && !isValid()) ||
        std::find(c->parents.begin(), c->parents.end(), parent) == c->parents.end())
        return HStatus::kFailure;
    HPathLink* longer = acquire(mTail, c->serial);
    longer->validAt = HScene::graphGeneration(); // a valid path and a link just checked
    release(mTail);
    mTail = longer;
    return HStatus::kSuccess;
}

HStatus HDagPath::pop(unsigned count)
{
    if (count > length()) return HStatus::kFailure;
    HPathLink* shorter = mTail;
    for (unsigned i = 0; i < count; ++i)
        shorter = shorter->up;
    if (shorter) ++shorter->refs;
    release(mTail);
    mTail = shorter;
    return HStatus::kSuccess;
}

HStatus HDagPath::extendToShape()
{
    if (!isValid()) return HStatus::kFailure;
    const HSceneNode* n = hostScene().node(mTail->serial);
    if (!n->isTransform()) return HStatus::kSuccess;
    const std::uint64_t shape = onlyShape(*n);
    if (shape == 0) return HStatus::kFailure;
    return push(hostScene().node(shape)->object());
}

unsigned HDagPath::instanceNumber(HStatus* status) const
{
    if (!isValid()) return hAnswer(status, false, 0u);
    const std::vector<HNodePath> paths = hostScene().pathsTo(mTail->serial);
    const auto at = std::find(paths.begin(), paths.end(), nodes());
    return hAnswer(status, true, static_cast<unsigned>(at - paths.begin()));
}

bool HDagPath::isInstanced(HStatus* status) const
{
    if (!isValid()) return hAnswer(status, false, false);
    return hAnswer(status, true, hostScene().pathsTo(mTail->serial).size() > 1);
}

HMatrix HDagPath::inclusiveMatrix(HStatus* status) const
{
    const bool ok = isValid();
    return hAnswer(status, ok, ok ? hostScene().pathMatrix(nodes(), mTail->depth) : HMatrix());
}

HMatrix HDagPath::exclusiveMatrix(HStatus* status) const
{
    const bool ok = isValid();
    return hAnswer(status, ok, ok ? hostScene().pathMatrix(nodes(), mTail->depth - 1) : HMatrix());
}

HDagPath HItDag::below(const HDagPath& path, std::uint64_t serial)
{
    return HDagPath(acquire(path.mTail, serial));
}

std::uint64_t HItDag::serialOf(const HDagPath& path)
{
    return path.mTail ? path.mTail->serial : 0;
}

HItDag::HItDag(TraversalType type, HFn::Type filter, HStatus* status) : mType(type), mFilter(filter)
{
    const bool ok = type == kDepthFirst || type == kBreadthFirst;
    if (status) *status = ok ? HStatus::kSuccess : HStatus::kFailure;
    if (ok) reset();
}

HStatus HItDag::reset()
{
    if (mType != kDepthFirst && mType != kBreadthFirst) return HStatus::kFailure;
    mPending.clear();
    mCurrent = HDagPath();
    mDone = false;
    settle(true);
    return HStatus::kSuccess;
}

void HItDag::settle(bool expandCurrent)
{
    auto expand = [&](const HDagPath& path)
    {
        const std::vector<std::uint64_t>& children = hostScene().children(serialOf(path));
        // a stack takes the children last first, so the first comes out first
        if (mType == kDepthFirst)
            for (auto at = children.rbegin(); at != children.rend(); ++at)
                mPending.push_back(below(path, *at));
        else
            for (std::uint64_t child : children)
                mPending.push_back(below(path, child));
    };
    if (expandCurrent && (mCurrent.length() == 0 || mCurrent.isValid())) expand(mCurrent);
    while (!mPending.empty())
    {
        HDagPath candidate;
        if (mType == kDepthFirst)
        {
            candidate = std::move(mPending.back());
            mPending.pop_back();
        }
        else
        {
            candidate = std::move(mPending.front());
            mPending.pop_front();
        }
        if (!candidate.isValid()) continue;
        if (mFilter == HFn::kInvalid || hostScene().node(serialOf(candidate))->hasFn(mFilter))
        {
            mCurrent = std::move(candidate);
            return;
        }
        expand(candidate);
    }
    mCurrent = HDagPath();
    mDone = true;
}

bool HItDag::isDone(HStatus* status) const
{
    if (status) *status = HStatus::kSuccess;
    return mDone;
}

HStatus HItDag::next()
{
    if (mDone) return HStatus::kFailure;
    settle(true);
    return HStatus::kSuccess;
}

HStatus HItDag::getPath(HDagPath& path) const
{
    if (mDone || !mCurrent.isValid()) return HStatus::kFailure;
    path = mCurrent;
    return HStatus::kSuccess;
}

HObject HItDag::currentItem(HStatus* status) const
{
    HDagPath path;
    const bool ok = static_cast<bool>(getPath(path));
    return hAnswer(status, ok, ok ? path.node() : HObject());
}

unsigned HItDag::depth(HStatus* status) const
{
    return hAnswer(status, !mDone, mDone ? 0u : mCurrent.length());
}
