// The BVH writer: the hierarchy from the default take, then one line per frame of the current take.
#include "mocap/yryxwriterbiovision.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include "fcurve/yfcurve.h"
#include "foundation/ymathutils.h"
#include "foundation/yryxxmatrix.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxfilebiovision.h"
#include "mocap/yryxmocapkeys.h"
#include "mocap/yryxmotionnames.h"
#include "scene/yryxlimitsutilities.h"
#include "scene/yryxnode.h"
#include "scene/yryxpivotbake.h"
#include "scene/yryxscene.h"
#include "scene/yryxskeleton.h"
#include "scene/yryxtakenode.h"
#include "scene/yryxtakenodecontainer.h"

namespace ryxsdk_600
{

namespace
{

constexpr double kDegrees = 3.14159265358979323846 / 180.0;

YRyxVector4 Scaled(const YRyxVector4& value, const YRyxVector4& scale)
{
    return YRyxVector4(value[0] * scale[0], value[1] * scale[1], value[2] * scale[2], 1.0);
}

bool IsAnimated(YFCurve* curve)
{
    return curve && curve->KeyGetCount() > 0;
}

// Whether no joint lies deeper below the root than `limit`; walked without recursion, since the
// hierarchy may come from a file of any depth.
bool DepthWithin(YRyxNode* root, int limit)
{
    std::vector<std::pair<YRyxNode*, int>> pending{{root, 0}};
    while (!pending.empty())
    {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (depth > limit) return false;
        for (int i = 0; i < node->GetChildCount(); ++i)
            if (YRyxNode* child = node->GetChild(i)) pending.emplace_back(child, depth + 1);
    }
    return true;
}

} // namespace

YStreamOptions* YRyxWriterBiovision::GetWriteOptions()
{
    YStreamOptionsMotion* options = YStreamOptionsMotionCreate();
    options->SetOption(YStreamOptionsMotion::eTranslation, YStreamOptionsMotion::eOff);
    options->SetOption(YStreamOptionsMotion::eExportFromGlobalPosition, YStreamOptionsMotion::eOff);
    options->SetOption(YStreamOptionsMotion::eExportRequireSingleRootNode, YStreamOptionsMotion::eOn);
    return options;
}

bool YRyxWriterBiovision::IsEndSite(YRyxNode* node)
{
    if (!node || node->GetChildCount() != 0) return false;
    YRyxNode* parent = node->GetParent();
    if (parent && parent->GetChildCount() != 1) return false;
    YRyxSkeleton* skeleton = node->GetSkeleton();
    if (!skeleton || skeleton->GetSkeletonType() != YRyxSkeleton::eLimbNode) return true;
    const YString name = node->GetNameWithoutNameSpacePrefix();
    if (std::strstr(name.ToChars(), "_EndSite") != nullptr) return true;
    // A leaf without a take of its own (a scene without animation, a take it lacks) is still.
    YRyxTakeNode* take = node->GetCurrentTakeNode();
    if (take && take != node->GetDefaultTakeNode() &&
        (IsAnimated(take->GetTranslationX()) || IsAnimated(take->GetTranslationY()) ||
         IsAnimated(take->GetTranslationZ()) || IsAnimated(take->GetEulerRotationX()) ||
         IsAnimated(take->GetEulerRotationY()) || IsAnimated(take->GetEulerRotationZ())))
        return false;
    // The end a reader gives a joint bears the joint's name: a still leaf joint of any other name
    // is the user's, written as a joint that comes back by its name.
    return parent && name == parent->GetNameWithoutNameSpacePrefix() + "_End";
}

// Without recursion: a frame per level of a deep hierarchy overruns a small stack, the more so in
// an instrumented build. A joint's step comes again, closing, after its children.
void YRyxWriterBiovision::WriteNode(YRyxNode* top, int topDepth, bool rotationOnly, bool order,
                                    const YRyxVector4& topScale)
{
    struct Step
    {
        YRyxNode* node;
        int depth;
        YRyxVector4 scale; // inherited; the joint's own scaling when closing
        bool closing;
    };
    std::vector<Step> pending{{top, topDepth, topScale, false}};
    while (!pending.empty())
    {
        const Step step = pending.back();
        pending.pop_back();
        YRyxNode* node = step.node;
        const int depth = step.depth;
        if (step.closing)
        {
            if (node->GetChildCount() == 0 && node->GetLimits())
            {
                // A made-up end site one axis length along the joint's rotation axis.
                const YRyxKeptRotationSpace space(node);
                YRyxLimitsUtilities limits(node->GetLimits());
                limits.UpdateAutomatic(node);
                const YRyxVector4 axis = limits.GetRotationAxis();
                const double length = limits.GetAxisLength();
                const double ry = axis[1] * kDegrees, rz = axis[2] * kDegrees;
                const YRyxVector4 end(std::cos(ry) * std::cos(rz) * length,
                                      std::cos(ry) * std::sin(rz) * length, -std::sin(ry) * length, 1.0);
                m_file->PrintJointEndSite(Scaled(end, step.scale), depth + 1);
            }
            m_file->PrintJointEnd(depth);
            continue;
        }
        const YRyxXMatrix matrix = node == m_root && m_globalRoot ? node->GetGlobalFromDefaultTake()
                                                                  : node->GetLocalFromDefaultTake();
        const YRyxVector4 translation = Scaled(matrix.GetT(), step.scale);
        const YRyxVector4 scaling = Scaled(matrix.GetS(), step.scale);
        if (m_endSites.count(node))
        {
            m_file->PrintJointEndSite(translation, depth);
            continue;
        }
        m_file->PrintJointBegin(node->GetNameWithoutNameSpacePrefix().ToChars(), node == m_root, translation,
                                depth, rotationOnly, order);
        pending.push_back({node, depth, scaling, true});
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (YRyxNode* child = node->GetChild(i)) pending.push_back({child, depth + 1, scaling, false});
    }
}

void YRyxWriterBiovision::WriteNodeMotion(YRyxNode* top, YTime time, bool rotationOnly, bool order,
                                          const YRyxVector4& topScale)
{
    std::vector<std::pair<YRyxNode*, YRyxVector4>> pending{{top, topScale}};
    while (!pending.empty())
    {
        const auto [node, scale] = pending.back();
        pending.pop_back();
        // An end site has no channels, nor has anything below it.
        if (m_endSites.count(node)) continue;
        const YRyxXMatrix matrix = node == m_root && m_globalRoot ? node->GetGlobalFromCurrentTake(time)
                                                                  : node->GetLocalFromCurrentTake(time);
        const YRyxVector4 translation = Scaled(matrix.GetT(), scale);
        const YRyxVector4 rotation = matrix.GetR();
        const YRyxVector4 scaling = Scaled(matrix.GetS(), scale);
        YgeRMatrix block;
        YmIJKtoR(block.mData, rotation[0], rotation[1], rotation[2], 0);
        // Angles about Y, X and Z, Y applied first.
        double angles[3];
        YmRtoVord(angles, block.mData, 6);
        m_file->PrintMotion(node == m_root, translation, angles, rotationOnly, order);
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (YRyxNode* child = node->GetChild(i)) pending.emplace_back(child, scaling);
    }
}

bool YRyxWriterBiovision::Write(YRyxScene& scene, YStreamOptions* given)
{
    YRyxNode* root = BeginRootWrite(scene, given, kYRyxNoRootNode);
    if (!root) return false;
    // Copied now: a callback may change or destroy the options.
    const auto& options = *YRyxMotionOptions(given);
    const YStreamProgressCallback progress = options.ProgressCallback;
    const YStreamMessageBoxCallback messageBox = options.ErrorBoxCallback;
    const bool rotationOnly = options.GetOption(YStreamOptionsMotion::eTranslation) != YStreamOptionsMotion::eOn;
    m_globalRoot = options.GetOption(YStreamOptionsMotion::eExportFromGlobalPosition) == YStreamOptionsMotion::eOn;

    // A BVH reader refuses deeper joints: a file it cannot read is not written.
    if (!DepthWithin(root, YRyxFileBiovision::kMaxDepth))
    {
        m_error.SetLastError(eUnidentifiedError, "The hierarchy is too deep for a BVH file.");
        return false;
    }

    YString message = "Spaces are not allowed in BVH node names:";
    if (!CheckSpaceInNodeNameRecursive(root, message))
    {
        if (messageBox) messageBox("Error", message, "OK", nullptr, nullptr, 1);
        m_error.SetLastError(eUnidentifiedError, message);
        return false;
    }
    YRyxExportFrames frames;
    if (!YRyxExportFramesOf(*this, scene, options, frames)) return false;
    if (!YRyxRefuseUnwritableTreeNumbers(*this, root, frames.period)) return false;
    const int n = frames.count;
    const YTime start = frames.start;
    const YTime period = frames.period;

    m_root = root;
    // Read from the user's curves, which the bake swaps out. The end sites are placed by the frames
    // too (they move with their joints), though not written as joints.
    m_endSites.clear();
    std::vector<YRyxNode*> placed, written;
    for (std::vector<YRyxNode*> pending{root}; !pending.empty();)
    {
        YRyxNode* node = pending.back();
        pending.pop_back();
        placed.push_back(node);
        if (node != root && IsEndSite(node))
        {
            m_endSites.insert(node);
            continue;
        }
        written.push_back(node);
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (YRyxNode* child = node->GetChild(i)) pending.push_back(child);
    }
    // Only this write compares against them: they go with it, by any road out.
    struct EndSitesOfTheWrite
    {
        std::unordered_set<const YRyxNode*>& sites;
        ~EndSitesOfTheWrite() { sites.clear(); }
    } endSitesOfTheWrite{m_endSites};
    const YString outside = YRyxKeysOutsideText("BVH", placed, start, start + period * (n - 1)) +
                            YRyxFramesTimeText("BVH", scene, placed, frames, frames.rate) +
                            YRyxOtherTakesText("BVH", scene);
    const YString unplaced =
        m_globalRoot ? YString() : YRyxUnplacedSkeletonText("BVH", root, written, start, period, n);
    // The frames come from the animation with the pivots baked in; the scene gets it all back.
    YRyxPivotBake bake;
    bake.Bake(root, frames.start, frames.period, frames.count);
    const YString unscaled =
        YRyxUnscaledJointsText("BVH", bake.FoldScaling(frames.start, frames.period, frames.count));
    const YRyxVector4 unit(1.0, 1.0, 1.0, 1.0);
    WriteNode(root, 0, rotationOnly, true, unit);
    // The hierarchy written fixes the channels of every frame: its joints are held across the
    // call-outs, and one destroyed stops the write.
    std::vector<YRyxNode*> joints{root};
    for (size_t j = 0; j < joints.size(); ++j)
        for (int i = 0; i < joints[j]->GetChildCount(); ++i)
            if (YRyxNode* child = joints[j]->GetChild(i)) joints.push_back(child);
    std::deque<YRyxTakeNodeContainer::Hold> holds;
    for (YRyxNode* joint : joints)
        holds.emplace_back(joint);
    const auto destroyed = [&joints]
    {
        return std::any_of(joints.begin(), joints.end(),
                           [](const YRyxNode* joint) { return joint->IsDestroyPending(); });
    };
    m_file->PrintMotionHeader(n, period.GetSecondDouble());
    for (int i = 0; i < n; ++i)
    {
        if (progress) progress(nullptr, "Writing BVH nodes", float(int64_t(100) * i / n));
        if (destroyed()) break;
        m_file->PrintMotionFrameBegin();
        WriteNodeMotion(root, start + period * i, rotationOnly, true, unit);
        m_file->PrintMotionFrameEnd();
    }
    m_root = nullptr;
    // A file short of the frames its header counts, or of a joint's channels, is never put in place.
    if (root->IsDestroyPending())
    {
        m_error.SetLastError(eUnidentifiedError, kYRyxWriteStopped);
        return false;
    }
    if (destroyed())
    {
        m_error.SetLastError(eUnidentifiedError,
                             "The export was stopped: a joint being written was destroyed during the write.");
        return false;
    }
    YString said = unplaced + unscaled + YRyxNoStartText("BVH", start, scene.GetCurrentTakeName()) + outside +
                   YRyxUnnamedTakeText("BVH", scene) + YRyxUnwrittenSceneText("BVH", scene);
    if (rotationOnly)
    {
        std::vector<YRyxNode*> rotated;
        for (YRyxNode* joint : joints)
            if (joint != root && !m_endSites.count(joint)) rotated.push_back(joint);
        said += YRyxUnwrittenTranslationText("BVH", rotated, start, period, n);
    }
    return EndWrite(said);
}

} // namespace ryxsdk_600
