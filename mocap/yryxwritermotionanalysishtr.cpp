// The HTR writer: a copy of the root hierarchy receives the base positions and the keys relative
// to them, then the file is printed from that copy.
#include "mocap/yryxwritermotionanalysishtr.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "fcurve/yfcurve.h"
#include "foundation/yryxxmatrix.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxfilemotionanalysishtr.h"
#include "mocap/yryxmocapkeys.h"
#include "io/yryxwrittennumbers.h"
#include "mocap/yryxmotionnames.h"
#include "mocap/yryxmotiontextio.h"
#include "scene/yryxlimitsutilities.h"
#include "scene/yryxnode.h"
#include "scene/yryxpivotbake.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxskeleton.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

namespace
{

const char* const kHtrTake = "Current";

// The rotation part only, rows normalised, no translation.
YgeAMatrix RotationOnly(const YgeAMatrix& m)
{
    YgeRMatrix r;
    YgeSetRM(r, m);
    YgeAMatrix a;
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            a.mData[4 * row + c] = r.mData[4 * row + c];
    return a;
}

// A global state's normalised rotation with its translation times the factor.
YgeAMatrix ScaledState(const YRyxXMatrix& state, double factor)
{
    YgeAMatrix a;
    for (int i = 0; i < 16; ++i)
        a.mData[i] = state.mMatrix.mData[i];
    YRyxNormalizeRotationRows(a.mData);
    for (int c = 0; c < 3; ++c)
        a.mData[12 + c] *= factor;
    a.mData[15] = 1.0;
    return a;
}

void SetRotation(double* target, const double* source)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            target[4 * r + c] = source[4 * r + c];
}

YFCurve* HtrCurve(YRyxTakeNode* take, int channel)
{
    if (!take) return nullptr;
    switch (channel)
    {
    case 0: return take->GetTranslationX();
    case 1: return take->GetTranslationY();
    case 2: return take->GetTranslationZ();
    case 3: return take->GetEulerRotationX();
    case 4: return take->GetEulerRotationY();
    default: return take->GetEulerRotationZ();
    }
}

} // namespace

YStreamOptions* YRyxWriterMotionAnalysisHtr::GetWriteOptions()
{
    YStreamOptionsMotion* options = YStreamOptionsMotionCreate();
    options->SetOption(YStreamOptionsMotion::eExportFromGlobalPosition, YStreamOptionsMotion::eOff);
    options->SetOption(YStreamOptionsMotion::eExportRequireSingleRootNode, YStreamOptionsMotion::eOn);
    return options;
}

double YRyxWriterMotionAnalysisHtr::GetAxisLength(YRyxNode* node)
{
    if (!node || !node->GetLimits()) return 1.0;
    YRyxLimitsUtilities limits(node->GetLimits());
    // A manual bone is measured to its end point: the user's limits are left as they are.
    const YRyxKeptRotationSpace space(node);
    if (limits.GetAuto(YRyxLimitsUtilities::eRotation) && node->GetParent()) limits.UpdateAutomatic(node);
    return AxisLengthAfterUpdate(node, limits);
}

double YRyxWriterMotionAnalysisHtr::AxisLengthAfterUpdate(YRyxNode* node, YRyxLimitsUtilities& limits)
{
    if (limits.GetAuto(YRyxLimitsUtilities::eRotation) && node->GetParent()) return limits.GetAxisLength();
    // The limits keep no axis length of a manual bone: it is measured to the bone's end point as
    // the automatic update measures it, so an end node, without end point, measures 0.
    const YRyxVector4 end = limits.GetEndPointTranslation(node);
    return std::sqrt(end[0] * end[0] + end[1] * end[1] + end[2] * end[2]);
}

bool YRyxWriterMotionAnalysisHtr::IsSkipped(const YRyxNode* node) const
{
    return m_endSites.count(node) != 0;
}

const std::array<YFCurve*, 6>& YRyxWriterMotionAnalysisHtr::Curves(const YRyxNode* copy) const
{
    static const std::array<YFCurve*, 6> kNone{};
    const auto found = m_curves.find(copy);
    return found == m_curves.end() ? kNone : found->second;
}

bool YRyxWriterMotionAnalysisHtr::IsEndSite(YRyxNode* node)
{
    if (!node || node->GetChildCount() != 0 || !node->GetLimits()) return false;
    // A leaf the user animates is a segment of its own, whatever its limits say.
    if (YRyxTakeNode* take = node->GetCurrentTakeNode(); take && take != node->GetDefaultTakeNode())
        for (YFCurve* curve : {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ(),
                               take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ(),
                               take->GetScaleX(), take->GetScaleY(), take->GetScaleZ()})
            if (curve && curve->KeyGetCount() > 0) return false;
    // The end the reader gives a segment bears the segment's name: any other leaf is the user's.
    YRyxNode* parent = node->GetParent();
    const YString end = parent ? parent->GetNameWithoutNameSpacePrefix() + "_End" : YString();
    if (!parent || end != node->GetNameWithoutNameSpacePrefix()) return false;
    if (YRyxLimitsUtilities(node->GetLimits()).GetAuto(YRyxLimitsUtilities::eRotation)) return false;
    return GetAxisLength(node) == 0.0;
}

int YRyxWriterMotionAnalysisHtr::GetSegmentCount(YRyxNode* node)
{
    int count = 0;
    std::vector<YRyxNode*> stack;
    if (node) stack.push_back(node);
    while (!stack.empty())
    {
        YRyxNode* at = stack.back();
        stack.pop_back();
        if (!IsEndSite(at)) ++count;
        for (int i = 0; i < at->GetChildCount(); ++i)
            if (YRyxNode* child = at->GetChild(i)) stack.push_back(child);
    }
    return count;
}

YRyxNode* YRyxWriterMotionAnalysisHtr::CopyNodeTree(YRyxNode* root)
{
    m_pairs.clear();
    YRyxNode* top = m_manager.CreateYRyxNode(root->GetName());
    if (!top) return nullptr;
    top->SetSelected(root->GetSelected());
    // Without recursion: a hierarchy may be as deep as a file makes it.
    // A copy half made when memory runs out goes, so that the scene is as it was.
    try
    {
        CopyBelow(root, top);
    }
    catch (...)
    {
        m_manager.DestroyYRyxNode(top, true);
        m_pairs.clear();
        throw;
    }
    return top;
}

void YRyxWriterMotionAnalysisHtr::CopyBelow(YRyxNode* root, YRyxNode* top)
{
    std::vector<HtrPair> pending{{root, top, -1}};
    std::vector<HtrPair> children;
    while (!pending.empty())
    {
        const HtrPair at = pending.back();
        pending.pop_back();
        const int index = int(m_pairs.size());
        m_pairs.push_back(at);
        children.clear();
        for (int i = 0; i < at.node->GetChildCount(); ++i)
        {
            YRyxNode* child = at.node->GetChild(i);
            YRyxNode* copy = child ? m_manager.CreateYRyxNode(child->GetName()) : nullptr;
            // A copy not yet under the top goes by itself when memory runs out.
            const auto adopt = [&](YRyxNode* made)
            {
                try
                {
                    at.copy->AddChild(made);
                }
                catch (...)
                {
                    m_manager.DestroyYRyxNode(made, true);
                    throw;
                }
            };
            if (copy)
            {
                copy->SetSelected(child->GetSelected());
                adopt(copy);
                children.push_back({child, copy, index});
            }
            // A copy that could not be made stands as an empty node, so that both trees keep one shape.
            else if (YRyxNode* standIn = m_manager.CreateYRyxNode("HTR:copy"))
                adopt(standIn);
        }
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

bool YRyxWriterMotionAnalysisHtr::ConvertBasePosition(YRyxNode* node, YRyxNode* copy, const YgeAMatrix* w,
                                                      YgeAMatrix& k)
{
    if (!node || !copy || IsSkipped(node)) return false;
    // H: back from the bone length axis Y to X.
    YgeTVector y;
    y.X = 0.0;
    y.Y = 1.0;
    y.Z = 0.0;
    YgeQuaternion q;
    YgeSetQuaternion(q, y);
    YgeRMatrix toY, h;
    YmQtoR(toY.mData, q);
    YmRi(h.mData, toY.mData);

    YRyxVector4 t0(0.0, 0.0, 0.0, 1.0), axis(0.0, 0.0, 0.0, 0.0);
    double length0 = 1.0;
    bool pointless = false;
    if (node->GetLimits())
    {
        // (the frames are written as the node turns, not as the update leaves it)
        const YRyxKeptRotationSpace space(node);
        YRyxLimitsUtilities limits(node->GetLimits());
        limits.UpdateAutomatic(node);
        t0 = limits.GetDefault(YRyxLimitsUtilities::eTranslation);
        const auto kept = m_axes.find(node);
        axis = kept == m_axes.end() ? limits.GetRotationAxis() : kept->second;
        length0 = AxisLengthAfterUpdate(node, limits);
        // A bone of no length points nowhere: its frame is the node's own, as a bone along Y has,
        // not one the automatic axis turns by whatever it fell back on.
        pointless = kept == m_axes.end() && length0 == 0.0;
    }
    YgeRMatrix post;
    if (pointless)
        post = toY;
    else
        YmIJKtoR(post.mData, axis[0], axis[1], axis[2], 0);

    double sp[3] = {1.0, 1.0, 1.0};
    double sn[3];
    if (YRyxNode* parent = node->GetParent()) YRyxSignedScale(sp, parent->GetGlobalState().mMatrix.mData);
    YRyxSignedScale(sn, node->GetGlobalState().mMatrix.mData);

    const double factor = 1.0 / m_lengthFactor;
    double bone[3];
    for (int c = 0; c < 3; ++c)
        bone[c] = post.mData[c] * length0 * factor * sn[c];
    const double length = std::sqrt(bone[0] * bone[0] + bone[1] * bone[1] + bone[2] * bone[2]);

    k = YgeAMatrix();
    YgeRMatrix rotation;
    YmRR(rotation.mData, post.mData, h.mData);
    SetRotation(k.mData, rotation.mData);
    for (int c = 0; c < 3; ++c)
        k.mData[12 + c] = t0[c] * factor * sp[c];

    YgeAMatrix d = k;
    if (w)
    {
        const YgeAMatrix wr = RotationOnly(*w);
        YmAiA(d.mData, wr.mData, k.mData);
    }
    YRyxNormalizeRotationRows(d.mData);
    double angles[3];
    YmRtoVXYZ(angles, d.mData);
    copy->SetDefaultT(YRyxVector4(d.mData[12], d.mData[13], d.mData[14], 1.0));
    copy->SetDefaultR(YRyxVector4(angles[0], angles[1], angles[2], 0.0));
    m_lengths[copy] = length;
    return true;
}

bool YRyxWriterMotionAnalysisHtr::ConvertAnimationBegin(YRyxNode* node, YRyxNode* copy, int frames)
{
    if (!node || !copy || IsSkipped(node)) return true;
    if (copy->CreateTakeNode(kHtrTake)) copy->SetCurrentTakeNode(kHtrTake);
    YRyxTakeNode* take = copy->GetCurrentTakeNode();
    // Found once: the frames key them by index.
    std::array<YFCurve*, 6>& curves = m_curves[copy];
    for (int c = 0; c < 6; ++c)
        curves[size_t(c)] = HtrCurve(take, c);
    return YRyxBeginMotionKeys(curves.data(), 6, frames);
}

void YRyxWriterMotionAnalysisHtr::ConvertAnimationEnd(YRyxNode* node, YRyxNode* copy, int frames)
{
    if (!node || !copy || IsSkipped(node)) return;
    for (YFCurve* curve : Curves(copy))
        if (curve) curve->KeyModifyEnd(frames);
}

bool YRyxWriterMotionAnalysisHtr::ConvertAnimation(YRyxNode* node, YRyxNode* copy, YTime time, int index,
                                                  double factor, const YgeAMatrix* w, YgeAMatrix& q)
{
    if (!node || !copy || IsSkipped(node)) return false;
    // The global states were computed once for this frame.
    YgeAMatrix a = ScaledState(node->GetGlobalState(), factor);
    YRyxVector4 bt, br;
    copy->GetDefaultT(bt);
    copy->GetDefaultR(br);
    YgeAMatrix b;
    YmIJKtoR(b.mData, br[0], br[1], br[2], 0);
    for (int c = 0; c < 3; ++c)
        b.mData[12 + c] = bt[c];

    q = b;
    YgeAMatrix c = a;
    if (w)
    {
        const YgeAMatrix s = RotationOnly(*w);
        YmAA(q.mData, s.mData, b.mData);
        YgeAMatrix pm;
        if (YRyxNode* parent = node->GetParent()) pm = ScaledState(parent->GetGlobalState(), factor);
        YgeRMatrix rotation;
        YmRR(rotation.mData, pm.mData, w->mData);
        SetRotation(pm.mData, rotation.mData);
        YmRR(rotation.mData, a.mData, q.mData);
        SetRotation(a.mData, rotation.mData);
        YmAiA(c.mData, pm.mData, a.mData);
    }
    else
    {
        YgeRMatrix rotation;
        YmRR(rotation.mData, a.mData, b.mData);
        SetRotation(a.mData, rotation.mData);
        c = a;
    }
    double t[3];
    for (int k = 0; k < 3; ++k)
        t[k] = c.mData[12 + k] - b.mData[12 + k];
    YgeRMatrix relative;
    YmRiR(relative.mData, b.mData, c.mData);
    double r[3];
    YmRtoVXYZ(r, relative.mData);
    const std::array<YFCurve*, 6>& curves = Curves(copy);
    for (int k = 0; k < 3; ++k)
    {
        YRyxSetMotionKey(curves[size_t(k)], index, time, t[k]);
        YRyxSetMotionKey(curves[size_t(3 + k)], index, time, r[k]);
    }
    return true;
}

std::string YRyxWriterMotionAnalysisHtr::NameForm(const std::string& name)
{
    std::string form = YRyxNoControls(name, false);
    if (form.empty() || form[0] == '#' || form[0] == '[' || form == "GLOBAL") form.insert(0, "_");
    return form;
}

const char* YRyxWriterMotionAnalysisHtr::WrittenName(const YRyxNode* node) const
{
    const auto found = m_names.find(node);
    return found == m_names.end() ? "" : found->second.c_str();
}

void YRyxWriterMotionAnalysisHtr::WriteNodeHierarchy(YRyxNode* node, YRyxNode* parent)
{
    if (!node || IsSkipped(node)) return;
    m_file->PrintHierarchy(WrittenName(node), parent ? WrittenName(parent) : nullptr);
}

void YRyxWriterMotionAnalysisHtr::WriteNodeBasePosition(YRyxNode* node, YRyxNode* copy)
{
    if (!node || !copy || IsSkipped(node)) return;
    YRyxVector4 t, r;
    copy->GetDefaultT(t);
    copy->GetDefaultR(r);
    const double translation[3] = {t[0], t[1], t[2]};
    const double rotation[3] = {r[0], r[1], r[2]};
    const auto found = m_lengths.find(copy);
    m_file->PrintBasePosition(WrittenName(node), translation, rotation,
                              found == m_lengths.end() ? 0.0 : found->second);
}

void YRyxWriterMotionAnalysisHtr::WriteNodeAnimation(YRyxNode* node, YRyxNode* copy, int frames, int& counter,
                                                    int segmentCount)
{
    if (!node || !copy || IsSkipped(node) || m_stopped) return;
    if (m_progress && segmentCount > 0)
    {
        m_progress(nullptr, nullptr, float(50 + int64_t(counter) * 50 / segmentCount));
        if (m_written && m_written->Stopped())
        {
            m_stopped = true;
            return;
        }
    }
    ++counter;
    m_file->PrintAnimationHeader(WrittenName(node));
    const std::array<YFCurve*, 6>& curves = Curves(copy);
    for (int i = 0; i < frames; ++i)
    {
        double t[3] = {0.0, 0.0, 0.0}, r[3] = {0.0, 0.0, 0.0};
        for (int c = 0; c < 3; ++c)
        {
            const YFCurve* tc = curves[size_t(c)];
            const YFCurve* rc = curves[size_t(3 + c)];
            if (tc && i < tc->KeyGetCount()) t[c] = tc->KeyGetValue(i);
            if (rc && i < rc->KeyGetCount()) r[c] = rc->KeyGetValue(i);
        }
        m_file->PrintAnimation(int(std::min<int64_t>(int64_t(m_firstFrame) + i + 1, INT32_MAX)), t, r);
    }
}

bool YRyxWriterMotionAnalysisHtr::Write(YRyxScene& scene, YStreamOptions* given)
{
    YRyxNode* root = BeginRootWrite(scene, given, kYRyxNoRootNode);
    if (!root) return false;
    YRyxForgetTakeMatrices(scene.GetRootNode());
    auto& options = *YRyxMotionOptions(given);
    // Copied now: a callback may change or destroy the options.
    const YStreamProgressCallback progress = options.ProgressCallback;
    const YStreamMessageBoxCallback messageBox = options.ErrorBoxCallback;
    const bool fromGlobal =
        options.GetOption(YStreamOptionsMotion::eExportFromGlobalPosition) == YStreamOptionsMotion::eOn;

    YString message = "Spaces are not allowed in HTR node names:";
    if (!CheckSpaceInNodeNameRecursive(root, message))
    {
        if (messageBox) messageBox("Error", message, "OK", nullptr, nullptr, 1);
        m_error.SetLastError(eUnidentifiedError, message);
        return false;
    }
    YRyxExportFrames span;
    if (!YRyxExportFramesOf(*this, scene, options, span) || !YRyxRefuseUnnumberedFrames(*this, "HTR", span, 1))
        return false;
    if (!YRyxRefuseUnwritableTreeNumbers(*this, root, span.period)) return false;
    // The frame rate line divides by the period: without a usable rate nothing can be written.
    if (!(span.period.GetSecondDouble() > 0.0))
    {
        m_error.SetLastError(eStreamOptionsNotSet,
                             "No frame rate to export: set the frame rate in the options.");
        return false;
    }
    // "DataFrameRate" counts whole frames per second: the integer part of the rate is written, and
    // a rate below 1 (which would read as no rate at all) is refused.
    const double rate = 1.0 / span.period.GetSecondDouble();
    if (!(rate >= 1.0))
    {
        const std::string text =
            "Cannot export a frame rate of " + YRyxNumberText(rate) +
            " frames per second: an HTR file's \"DataFrameRate\" holds whole frames per second, "
            "1 or more. Set such a frame rate in the options.";
        m_error.SetLastError(eFileNotCreated, text.c_str());
        return false;
    }
    const double wholeRate = std::min(std::floor(rate), double(std::numeric_limits<int>::max()));
    if (wholeRate != rate)
    {
        const std::string text = "The frame rate " + YRyxNumberText(rate) + " is written as " +
                                 YRyxNumberText(wholeRate) +
                                 " frames per second: an HTR file's \"DataFrameRate\" "
                                 "holds whole frames per second, and the take is sampled at that rate over "
                                 "the same time.\n";
        m_message += text.c_str();
        // The frames of the whole rate over the same time: frames of the given rate read back at
        // the whole rate would play the motion slower.
        const YTime last = span.start + span.period * (span.count - 1);
        span.period.SetSecondDouble(1.0 / wholeRate);
        span.rate = wholeRate;
        const double spans = std::floor(double((last - span.start).Get()) / double(span.period.Get()) + 1e-9);
        span.count = int(std::min(spans, double(std::numeric_limits<int>::max() - 1))) + 1;
    }
    const YTime period = span.period;
    const double seconds = period.GetSecondDouble();
    const int frames = span.count;
    YTime time = span.start;
    // Frames are numbered from the take's start, 1 for a take starting at 0: the reader places
    // the take by the first number.
    const double first = std::floor(span.start.GetSecondDouble() / seconds + 0.5);
    m_firstFrame = first > double(INT32_MAX) ? INT32_MAX : first < double(INT32_MIN) ? INT32_MIN : int(first);

    // The segments and their base positions are fixed before the first call-out: a node of the
    // hierarchy destroyed by one stops the write.
    YRyxWrittenNodes written(root);
    written.AddTree(root);
    m_written = &written;
    m_stopped = false;
    m_root = root;
    m_options = &options;
    m_progress = progress;
    // A manual rotation axis is the node's post-rotation, which the pivot reset clears: it is kept
    // first. A rotation space that serves the limits only (pre- and post-rotation, rotation order)
    // takes no part in the animation, which the reset converts without it: it is put back after,
    // so that the scene keeps its limits and a later write finds them as this one does.
    struct LimitSpace
    {
        YRyxNode* node;
        YRyxVector4 pre, post;
        ERotationOrder order;
    };
    std::vector<LimitSpace> spaces;
    m_axes.clear();
    for (std::vector<YRyxNode*> stack{root}; !stack.empty();)
    {
        YRyxNode* node = stack.back();
        stack.pop_back();
        if (node->GetLimits())
        {
            YRyxLimitsUtilities limits(node->GetLimits());
            if (!limits.GetAuto(YRyxLimitsUtilities::eRotation)) m_axes[node] = limits.GetRotationAxis();
        }
        if (node->GetUseRotationSpaceForLimitOnly(YRyxNode::eSourceSet))
        {
            LimitSpace space{node, node->GetPreRotation(YRyxNode::eSourceSet),
                             node->GetPostRotation(YRyxNode::eSourceSet), eEulerXYZ};
            node->GetRotationOrder(YRyxNode::eSourceSet, space.order);
            spaces.push_back(space);
        }
        for (int i = 0; i < node->GetChildCount(); ++i)
            if (YRyxNode* child = node->GetChild(i)) stack.push_back(child);
    }
    // What the file leaves out, from the user's curves and limits, which the bake swaps out or
    // rewrites.
    // (the end sites too, whose places the frames give: they move with their segments)
    std::vector<YRyxNode*> segmentNodes, placed;
    for (std::vector<YRyxNode*> stack{root}; !stack.empty();)
    {
        YRyxNode* node = stack.back();
        stack.pop_back();
        placed.push_back(node);
        if (IsEndSite(node)) continue;
        segmentNodes.push_back(node);
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (YRyxNode* child = node->GetChild(i)) stack.push_back(child);
    }
    const YString unkept =
        (fromGlobal
             ? YString()
             : YRyxUnplacedSkeletonText("HTR", root, segmentNodes, span.start, span.period, span.count)) +
        YRyxKeysOutsideText("HTR", placed, span.start, span.start + period * (frames - 1)) +
        YRyxFramesTimeText("HTR", scene, placed, span, wholeRate) + YRyxUnkeptLimitsText("HTR", segmentNodes) +
        YRyxOtherTakesText("HTR", scene);
    // The frames come from the animation with the pivots baked in; the scene gets it all back.
    YRyxPivotBake bake;
    bake.Bake(root, span.start, span.period, span.count);
    const YString unscaled =
        YRyxUnscaledJointsText("HTR", bake.FoldScaling(span.start, span.period, span.count));
    for (const LimitSpace& space : spaces)
    {
        space.node->SetPreRotation(YRyxNode::eSourceSet, space.pre);
        space.node->SetPostRotation(YRyxNode::eSourceSet, space.post);
        space.node->SetRotationOrder(YRyxNode::eSourceSet, space.order);
        space.node->SetUseRotationSpaceForLimitOnly(YRyxNode::eSourceSet, true);
    }
    // End sites are found once, before any step skips them.
    m_endSites.clear();
    for (std::vector<YRyxNode*> stack{root}; !stack.empty();)
    {
        YRyxNode* node = stack.back();
        stack.pop_back();
        if (IsEndSite(node)) m_endSites.insert(node);
        for (int i = 0; i < node->GetChildCount(); ++i)
            if (YRyxNode* child = node->GetChild(i)) stack.push_back(child);
    }

    // (the bake and the folding set values too)
    YRyxForgetTakeMatrices(scene.GetRootNode());
    YRyxNode* reference = fromGlobal ? scene.GetRootNode() : root->GetParent();
    if (!reference) reference = root;
    written.Add(reference);
    reference->SetLocalStateFromDefaultTake(true);
    reference->SetGlobalState(YRyxXMatrix());
    reference->SetGlobalStateId(0, true);
    reference->SetGlobalStateId(1, false);
    root->ComputeGlobalState(1, true);

    m_lengths.clear();
    YRyxNode* copy = CopyNodeTree(root);
    if (!copy)
    {
        m_options = nullptr;
        m_progress = nullptr;
        m_root = nullptr;
        m_written = nullptr;
        m_error.SetLastError(eUnidentifiedError, "Not enough memory to copy the hierarchy to write.");
        return false;
    }
    // The copy goes on every road out, a failed allocation included: the scene is left as it was.
    m_copyAlive = true;
    const auto convertAndWrite = [&]() -> bool
    {
        // The copy is the manager's too: a call-out may destroy it as well.
        written.AddTree(copy);
        // Each node from its parent's matrix, a parent before its children.
        std::vector<YgeAMatrix> matrices(m_pairs.size());
        std::vector<char> converted(m_pairs.size(), 0);
        for (size_t i = 0; i < m_pairs.size(); ++i)
        {
            const HtrPair& pair = m_pairs[i];
            if (pair.parent >= 0 && !converted[size_t(pair.parent)]) continue;
            converted[i] = ConvertBasePosition(pair.node, pair.copy,
                                               pair.parent >= 0 ? &matrices[size_t(pair.parent)] : nullptr, matrices[i]);
        }
        bool room = true;
        for (const HtrPair& pair : m_pairs)
            if (!ConvertAnimationBegin(pair.node, pair.copy, frames)) room = false;
        if (!room)
        {
            // Out of memory, as when any allocation of the write fails: the exporter says so.
            for (const HtrPair& pair : m_pairs)
                ConvertAnimationEnd(pair.node, pair.copy, 0);
            EndConversion(copy);
            throw std::bad_alloc();
        }
        const double factor = 1.0 / m_lengthFactor;
        // What the file cannot hold once a call-out destroyed a node of the hierarchy: the conversion
        // goes, and the file is never put in place.
        const auto stop = [this, copy](const char* text)
        {
            EndConversion(copy);
            m_error.SetLastError(eUnidentifiedError, text);
            return false;
        };
        for (int i = 0; i < frames; ++i)
        {
            if (progress) progress(nullptr, "Converting HTR nodes", float(int64_t(i) * 50 / frames));
            if (const char* stopped = written.Stopped())
            {
                EndKeys(0);
                return stop(stopped);
            }
            YRyxPrepareFrameStates(reference, time);
            root->ComputeGlobalState(1, true);
            std::fill(converted.begin(), converted.end(), 0);
            for (size_t k = 0; k < m_pairs.size(); ++k)
            {
                const HtrPair& pair = m_pairs[k];
                if (pair.parent >= 0 && !converted[size_t(pair.parent)]) continue;
                converted[k] = ConvertAnimation(pair.node, pair.copy, time, i, factor,
                                                pair.parent >= 0 ? &matrices[size_t(pair.parent)] : nullptr, matrices[k]);
            }
            time = time + period;
        }
        for (const HtrPair& pair : m_pairs)
            ConvertAnimationEnd(pair.node, pair.copy, frames);
        if (progress) progress(nullptr, "Writing HTR nodes", 50.0f);
        if (const char* stopped = written.Stopped()) return stop(stopped);

        // Each segment by its whole name, in the form the reader gives back, none twice.
        YRyxMotionNames names("segment", "HTR segment names hold at most 255 bytes, no control character, and begin with "
                                         "no \"#\" or \"[\"; none is \"GLOBAL\" or empty",
                              &NameForm, 255);
        m_names.clear();
        std::vector<std::pair<const YRyxNode*, size_t>> named;
        for (const HtrPair& pair : m_pairs)
            if (!IsSkipped(pair.node))
                named.emplace_back(pair.node, names.Add(pair.node->GetNameWithoutNameSpacePrefix().ToChars()));
        names.Resolve();
        for (const auto& [node, index] : named)
            m_names[node] = names.Get(index);
        const int segments = GetSegmentCount(root);
        m_file->PrintHeader(segments, frames, int(wholeRate));
        m_file->PrintHierarchyHeader();
        for (const HtrPair& pair : m_pairs)
            WriteNodeHierarchy(pair.node, pair.parent >= 0 ? m_pairs[size_t(pair.parent)].node : nullptr);
        m_file->PrintBasePositionHeader();
        for (const HtrPair& pair : m_pairs)
            WriteNodeBasePosition(pair.node, pair.copy);
        int counter = 0;
        for (const HtrPair& pair : m_pairs)
            WriteNodeAnimation(pair.node, pair.copy, frames, counter, segments);
        if (m_stopped) return stop(written.Stopped());
        m_file->PrintFooter();
        EndConversion(copy);
        return EndWrite(unkept + unscaled + names.Message() + YRyxUnnamedTakeText("HTR", scene) + YRyxUnwrittenSceneText("HTR", scene));
    };
    try
    {
        return convertAndWrite();
    }
    catch (...)
    {
        if (m_copyAlive) EndConversion(copy);
        throw;
    }
}

void YRyxWriterMotionAnalysisHtr::EndKeys(int frames)
{
    for (auto& [copy, curves] : m_curves)
        for (YFCurve* curve : curves)
            if (curve) curve->KeyModifyEnd(frames);
}

void YRyxWriterMotionAnalysisHtr::EndConversion(YRyxNode* copy)
{
    // Once the copy is gone: a destroy that ran out of memory is tried again on the way out.
    m_manager.DestroyYRyxNode(copy, true);
    m_copyAlive = false;
    m_lengths.clear();
    m_axes.clear();
    m_curves.clear();
    m_endSites.clear();
    m_pairs.clear();
    m_names.clear();
    m_root = nullptr;
    m_options = nullptr;
    m_progress = nullptr;
    m_written = nullptr;
    m_stopped = false;
}

} // namespace ryxsdk_600
