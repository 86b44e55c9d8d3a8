// The error texts of the motion readers.
#include "mocap/yryxmotiontextio.h"

#include <cmath>
#include <cstring>
#include <string>

#include "foundation/yhelpers.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxmarker.h"
#include "scene/yryxnode.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxscene.h"
#include "scene/yryxtakeinfo.h"

namespace ryxsdk_600
{

YString YRyxCorruptedText(const char* format, const YString& path, const YString& where, const YString& cause,
                          bool otherKind)
{
    const bool nothing = std::strcmp(cause.ToChars(), kYRyxNoFrame) == 0 ||
                         std::strcmp(cause.ToChars(), kYRyxNoMarker) == 0 ||
                         std::strcmp(cause.ToChars(), kYRyxNoPoint) == 0;
    if (otherKind || nothing)
    {
        std::string why = where.ToChars();
        if (!cause.IsEmpty()) why += (why.empty() ? "" : ": ") + std::string(cause.ToChars());
        return YRefusalText(otherKind ? YRefusal::eOtherKind : YRefusal::eNothingToImport, format,
                            path.IsEmpty() ? "" : ExtractFileName(path, true).ToChars(), why.c_str());
    }
    YString text = "File is corrupted (";
    text += format ? format : "";
    if (!where.IsEmpty())
    {
        text += ", ";
        text += where;
    }
    if (!cause.IsEmpty())
    {
        text += ": ";
        text += cause;
    }
    text += ")";
    if (!path.IsEmpty())
    {
        text += " in \"";
        text += ExtractFileName(path, true);
        text += "\"";
    }
    return text;
}

YString YRyxWriteErrorText(const YString& path, int error)
{
    return YFileWriteErrorText(path, error);
}

YString YRyxLineText(int line)
{
    YString text;
    if (line <= 0) return text;
    text = "line ";
    text += line;
    return text;
}

YString YRyxFrameCause(int frame, int count, bool atEnd, const char* what)
{
    YString text = "frame ";
    text += frame;
    if (atEnd)
    {
        text += " of ";
        text += count;
        text += " missing";
        return text;
    }
    text += ": ";
    text += what ? what : "";
    text += " expected";
    return text;
}

YString YRyxTextReadPosition(const YTextFile& file)
{
    return YRyxLineText(file.GetFailure().IsEmpty() ? file.GetLineNumber() : file.GetFailureLine());
}

void YRyxSetReadTake(YRyxScene& scene, const YString& takeName, YTime start, YTime period, int frameCount,
                     YTime::ETimeMode timeMode)
{
    YRyxTakeInfo info;
    info.mName = takeName;
    const YTime end = frameCount > 0 ? start + period * (frameCount - 1) : start;
    info.mLocalTimeSpan.Set(start, end);
    info.mReferenceTimeSpan.Set(start, end);
    scene.SetTakeInfo(info);
    scene.SetCurrentTake(takeName);
    if (timeMode != YTime::eModeGlobal)
        if (YRyxGlobalTimeSettings* time = scene.GetGlobalTimeSettings()) time->SetTimeMode(timeMode);
}

YRyxNode* YRyxExportRoot(YRyxWriter& writer, YRyxScene& scene, const YStreamOptionsMotion& options)
{
    const bool fromGlobal =
        options.GetOption(YStreamOptionsMotion::eExportFromGlobalPosition) == YStreamOptionsMotion::eOn;
    YRyxNode* root = fromGlobal ? nullptr : writer.FindRootNode(scene);
    if (!root) root = scene.GetRootNode();
    if (!root) writer.GetError().SetLastErrorID(YRyxWriter::eUnidentifiedError);
    return root;
}

namespace
{

// Calls visit on every node of the tree, depth first, a node before its children; an explicit
// stack, so that a hierarchy of any depth is walked.
template <class Visit> void YRyxVisitTree(YRyxNode* root, Visit visit)
{
    std::vector<YRyxNode*> stack;
    if (root) stack.push_back(root);
    while (!stack.empty())
    {
        YRyxNode* node = stack.back();
        stack.pop_back();
        visit(node);
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (YRyxNode* child = node->GetChild(i)) stack.push_back(child);
    }
}

bool YRyxAnySelected(YRyxNode* root)
{
    bool selected = false;
    YRyxVisitTree(root, [&selected](YRyxNode* node) { selected = selected || node->GetSelected(); });
    return selected;
}

} // namespace

YRyxNode* YRyxSkeletonExportRoot(YRyxWriter& writer, YRyxScene& scene, const char* noRoot)
{
    if (YRyxNode* root = writer.FindRootNode(scene)) return root;
    YString text = noRoot ? noRoot : "";
    if (YRyxAnySelected(scene.GetRootNode()))
        text += " Select the skeleton's root (the first selected node on the chain of single children below "
                "the scene's root), or nothing to write the scene's only skeleton.";
    else
    {
        std::vector<YRyxNode*> roots;
        YRyxVisitTree(scene.GetRootNode(),
                      [&roots](YRyxNode* node)
                      {
                          YRyxNode* parent = node->GetParent();
                          if (node->GetSkeleton() && !(parent && parent->GetSkeleton()))
                              roots.push_back(node);
                      });
        if (roots.size() == 1) return roots.front();
        if (roots.empty())
            text += " The scene holds no skeleton.";
        else
        {
            text += " The scene holds ";
            text += int(roots.size());
            text += " skeletons: select the root of the one to write.";
        }
    }
    writer.GetError().SetLastError(YRyxWriter::eFileNotCreated, text);
    return nullptr;
}

bool YRyxFillExportNodes(YRyxWriter& writer, YRyxNode* root, std::vector<YRyxNode*>& nodes)
{
    const bool selection = YRyxAnySelected(root);
    YRyxVisitTree(root,
                  [&](YRyxNode* node)
                  {
                      if (selection ? node->GetSelected() && !node->GetOpticalReference()
                                    : node->GetMarker() != nullptr)
                          nodes.push_back(node);
                  });
    if (!nodes.empty()) return true;
    writer.GetError().SetLastError(YRyxWriter::eFileNotCreated,
                                   selection
                                       ? "Nothing to export: the selected nodes are marker sets; select "
                                         "the markers to write."
                                       : "Nothing to export: the scene holds no marker and no node is "
                                         "selected.");
    return false;
}

bool YRyxExportFramesOf(YRyxWriter& writer, YRyxScene& scene, const YStreamOptionsMotion& options,
                        YRyxExportFrames& frames)
{
    if (options.GetFrameCount() > 0)
    {
        frames.start = options.GetStart();
        frames.count = options.GetFrameCount();
        frames.rate = options.GetFrameRate();
        frames.period = options.GetFramePeriod();
        return true;
    }
    const YRyxTakeInfo* take = scene.GetTakeInfo(YString(scene.GetCurrentTakeName()));
    const char* refusal = nullptr;
    if (!take)
        refusal = "No frames to export: the scene has no current take; set the frames in the options.";
    else
    {
        // The scene's frame rate; the options' only for a scene without time settings.
        const YRyxGlobalTimeSettings* time = scene.GetGlobalTimeSettings();
        double rate = options.GetFrameRate();
        YTime period = options.GetFramePeriod();
        if (time)
        {
            rate = YTime::GetFrameRate(time->GetTimeMode());
            period.SetTime(0, 0, 0, 1, 0, time->GetTimeMode());
        }
        const YTime start = take->mLocalTimeSpan.GetStart();
        const YTime stop = take->mLocalTimeSpan.GetStop();
        const bool finite =
            start.Get() > YTime::kMinusInfinity.Get() && stop.Get() < YTime::kPlusInfinity.Get();
        // Frames from the start to the stop, the last one rounded to the nearest.
        const double spans =
            finite && stop.Get() >= start.Get() && period.Get() > 0
                ? std::floor((double(stop.Get()) - double(start.Get())) / double(period.Get()) + 0.5)
                : -1.0;
        if (spans >= 0.0 && spans < 2147483647.0)
        {
            frames.start = start;
            frames.count = int(spans) + 1;
            frames.rate = rate;
            frames.period = period;
            return true;
        }
        refusal = "No frames to export: the current take's time span holds no frame count; set the frames "
                  "in the options.";
    }
    writer.GetError().SetLastError(YRyxWriter::eFileNotCreated, refusal);
    return false;
}

YRyxNode* YRyxBeginNodesWrite(YRyxWriter& writer, YRyxScene& scene, const YStreamOptionsMotion& options,
                              std::vector<YRyxNode*>& nodes, YRyxExportFrames& frames)
{
    nodes.clear();
    YRyxNode* root = YRyxExportRoot(writer, scene, options);
    if (root && YRyxFillExportNodes(writer, root, nodes) &&
        YRyxExportFramesOf(writer, scene, options, frames))
        return root;
    nodes.clear();
    return nullptr;
}

bool YRyxCreateMarkerNodes(YRyxSdkManager& manager, int count, const std::function<YString(int)>& name,
                           std::vector<YRyxNode*>& nodes)
{
    nodes.reserve(nodes.size() + size_t(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
    {
        YRyxNode* node = manager.CreateYRyxNode(name(i).ToChars());
        YRyxMarker* marker = node ? manager.CreateYRyxMarker() : nullptr;
        if (!marker)
        {
            if (node) manager.DestroyYRyxNode(node, true);
            for (YRyxNode* made : nodes)
                manager.DestroyYRyxNode(made, true);
            nodes.clear();
            return false;
        }
        marker->SetType(YRyxMarker::eOpticalMarker);
        node->SetNodeAttribute(marker);
        nodes.push_back(node);
    }
    return true;
}

YRyxWrittenNodes::YRyxWrittenNodes(YRyxNode* root) : m_root(root)
{
    Add(root);
}

void YRyxWrittenNodes::Add(YRyxNode* node)
{
    if (!node || !m_added.insert(node).second) return;
    m_nodes.push_back(node);
    m_holds.emplace_back(node);
}

void YRyxWrittenNodes::AddWithAncestors(YRyxNode* node)
{
    for (YRyxNode* at = node; at && at != m_root && !m_added.count(at); at = at->GetParent())
        Add(at);
}

void YRyxWrittenNodes::AddTree(YRyxNode* node)
{
    for (std::vector<YRyxNode*> stack{node}; !stack.empty();)
    {
        YRyxNode* at = stack.back();
        stack.pop_back();
        if (!at) continue;
        Add(at);
        for (int i = 0; i < at->GetChildCount(); ++i)
            stack.push_back(at->GetChild(i));
    }
}

const char* YRyxWrittenNodes::Stopped() const
{
    if (m_root && m_root->IsDestroyPending()) return kYRyxWriteStopped;
    // The nodes are held, so a destroy of one is put off and counted: with none counted since the
    // last look, only the nodes added since need a look.
    const uint64_t destroys = YRyxTakeNodeContainer::DeferredDestroyCount();
    if (destroys != m_checkedDestroys) m_checkedNodes = 0;
    for (; m_checkedNodes < m_nodes.size(); ++m_checkedNodes)
        if (m_nodes[m_checkedNodes]->IsDestroyPending()) return kYRyxWriteNodeDestroyed;
    m_checkedDestroys = destroys;
    return nullptr;
}

YStreamOptionsMotion* YRyxMotionOptions(YStreamOptions* options)
{
    return options && options->Is(YStreamOptionsMotion::ClassId) ? static_cast<YStreamOptionsMotion*>(options)
                                                                  : nullptr;
}

} // namespace ryxsdk_600
