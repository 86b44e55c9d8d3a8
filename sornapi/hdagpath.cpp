#include "sornapi/hdagpath.h"

#include "sornapi/hhost.h"
#include "sornapi/hscene.h"

#include <algorithm>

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

HStatus HDagPath::getAPathTo(const HObject& node, HDagPath& path)
{
    const HSceneNode* n = hostScene().node(node);
    const std::vector<HNodePath> paths = n ? hostScene().pathsTo(n->serial) : std::vector<HNodePath>();
    if (paths.empty()) return HStatus::kFailure;
    path = HDagPath(paths.front());
    path.validNow();
    return HStatus::kSuccess;
}

HStatus HDagPath::getAllPathsTo(const HObject& node, HDagPathArray& paths)
{
    paths.clear();
    const HSceneNode* n = hostScene().node(node);
    if (n)
        for (const HNodePath& path : hostScene().pathsTo(n->serial))
        {
            HDagPath made(path);
            made.validNow();
            paths.append(made);
        }
    return paths.length() > 0 ? HStatus::kSuccess : HStatus::kFailure;
}

void HDagPath::validNow() const
{
    mValidAt = HScene::graphGeneration();
}

bool HDagPath::isValid(HStatus* status) const
{
    // every change that can part a node from its parent (a parent removed, a node deleted, a new
    // scene) moves the generation on
    if (mNodes.empty()) return hAnswer(status, true, false);
    if (mValidAt != HScene::graphGeneration())
    {
        if (!hostScene().validPath(mNodes)) return hAnswer(status, true, false);
        validNow();
    }
    return hAnswer(status, true, true);
}

unsigned HDagPath::length(HStatus* status) const
{
    return hAnswer(status, mNodes.empty() || isValid(), static_cast<unsigned>(mNodes.size()));
}

HObject HDagPath::node(HStatus* status) const
{
    const bool ok = isValid();
    return hAnswer(status, ok, ok ? hostScene().node(mNodes.back())->object() : HObject());
}

bool HDagPath::isFirstPath() const
{
    // pathsTo walks up through each node's first parent first, so its first path is the one made of
    // first parents
    if (mFirstAt == HScene::graphGeneration()) return true;
    const HScene& scene = hostScene();
    std::uint64_t parent = 0;
    for (std::uint64_t serial : mNodes)
    {
        const HSceneNode* n = scene.node(serial);
        if (!n || n->parents.empty() || n->parents.front() != parent || !n->isDag()) return false;
        parent = serial;
    }
    if (mNodes.empty()) return false;
    mFirstAt = HScene::graphGeneration();
    return true;
}

HObject HDagPath::transform(HStatus* status) const
{
    if (!isValid()) return hAnswer(status, false, HObject());
    for (std::size_t i = mNodes.size(); i > 0 && i + 1 >= mNodes.size(); --i)
    {
        const HSceneNode* n = hostScene().node(mNodes[i - 1]);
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
    const HSceneNode* n = hostScene().node(mNodes.back());
    if (n->hasFn(type)) return hAnswer(status, true, true);
    const std::uint64_t shape = n->isTransform() ? onlyShape(*n) : 0;
    return hAnswer(status, true, shape != 0 && hostScene().node(shape)->hasFn(type));
}

HString HDagPath::fullPathName(HStatus* status) const
{
    const bool ok = isValid();
    return hAnswer(status, ok, ok ? HString(hostScene().fullPathName(mNodes)) : HString());
}

HString HDagPath::partialPathName(HStatus* status) const
{
    const bool ok = isValid();
    return hAnswer(status, ok, ok ? HString(hostScene().partialPathName(mNodes)) : HString());
}

unsigned HDagPath::childCount(HStatus* status) const
{
    const bool ok = mNodes.empty() || isValid();
    return hAnswer(status, ok,
                   ok ? static_cast<unsigned>(hostScene().children(mNodes.empty() ? 0 : mNodes.back()).size())
                      : 0u);
}

HObject HDagPath::child(unsigned index, HStatus* status) const
{
    if (index >= childCount()) return hAnswer(status, false, HObject());
    const std::uint64_t serial = hostScene().children(mNodes.empty() ? 0 : mNodes.back())[index];
    return hAnswer(status, true, hostScene().node(serial)->object());
}

HStatus HDagPath::push(const HObject& child)
{
    const HSceneNode* c = hostScene().node(child);
    const std::uint64_t parent = mNodes.empty() ? 0 : mNodes.back();
    if (!c || !c->isDag() || (!mNodes.empty() && !isValid()) ||
        std::find(c->parents.begin(), c->parents.end(), parent) == c->parents.end())
        return HStatus::kFailure;
    mNodes.push_back(c->serial);
    mFirstAt = 0;
    validNow(); // a valid path and a link just checked
    return HStatus::kSuccess;
}

HStatus HDagPath::pop(unsigned count)
{
    if (count > mNodes.size()) return HStatus::kFailure;
    mNodes.resize(mNodes.size() - count);
    // a first path's head is one too
    if (mNodes.empty()) mFirstAt = 0;
    return HStatus::kSuccess;
}

HStatus HDagPath::extendToShape()
{
    if (!isValid()) return HStatus::kFailure;
    const HSceneNode* n = hostScene().node(mNodes.back());
    if (!n->isTransform()) return HStatus::kSuccess;
    const std::uint64_t shape = onlyShape(*n);
    if (shape == 0) return HStatus::kFailure;
    mNodes.push_back(shape);
    mFirstAt = 0;
    validNow();
    return HStatus::kSuccess;
}

unsigned HDagPath::instanceNumber(HStatus* status) const
{
    if (!isValid()) return hAnswer(status, false, 0u);
    const std::vector<HNodePath> paths = hostScene().pathsTo(mNodes.back());
    const auto at = std::find(paths.begin(), paths.end(), mNodes);
    return hAnswer(status, true, static_cast<unsigned>(at - paths.begin()));
}

bool HDagPath::isInstanced(HStatus* status) const
{
    if (!isValid()) return hAnswer(status, false, false);
    return hAnswer(status, true, hostScene().pathsTo(mNodes.back()).size() > 1);
}

HMatrix HDagPath::inclusiveMatrix(HStatus* status) const
{
    const bool ok = isValid();
    return hAnswer(status, ok, ok ? hostScene().pathMatrix(mNodes, mNodes.size()) : HMatrix());
}

HMatrix HDagPath::exclusiveMatrix(HStatus* status) const
{
    const bool ok = isValid();
    return hAnswer(status, ok, ok ? hostScene().pathMatrix(mNodes, mNodes.size() - 1) : HMatrix());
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
    mCurrent.clear();
    mDone = false;
    settle(true);
    return HStatus::kSuccess;
}

void HItDag::settle(bool expandCurrent)
{
    auto expand = [&](const std::vector<std::uint64_t>& path)
    {
        const std::vector<std::uint64_t>& children = hostScene().children(path.empty() ? 0 : path.back());
        // a stack takes the children last first, so the first comes out first
        if (mType == kDepthFirst)
            for (auto at = children.rbegin(); at != children.rend(); ++at)
            {
                mPending.push_back(path);
                mPending.back().push_back(*at);
            }
        else
            for (std::uint64_t child : children)
            {
                mPending.push_back(path);
                mPending.back().push_back(child);
            }
    };
    if (expandCurrent && (mCurrent.empty() || hostScene().validPath(mCurrent))) expand(mCurrent);
    while (!mPending.empty())
    {
        std::vector<std::uint64_t> candidate;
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
        if (!hostScene().validPath(candidate)) continue;
        if (mFilter == HFn::kInvalid || hostScene().node(candidate.back())->hasFn(mFilter))
        {
            mCurrent = std::move(candidate);
            return;
        }
        expand(candidate);
    }
    mCurrent.clear();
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
    if (mDone || !hostScene().validPath(mCurrent)) return HStatus::kFailure;
    path = HDagPath(mCurrent);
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
    return hAnswer(status, !mDone, static_cast<unsigned>(mCurrent.size()));
}
