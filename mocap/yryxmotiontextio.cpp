// The error texts of the motion readers.
#include "mocap/yryxmotiontextio.h"

#include "foundation/yhelpers.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxmarker.h"
#include "scene/yryxnode.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxscene.h"
#include "scene/yryxtakeinfo.h"

namespace ryxsdk_600
{

YString YRyxCorruptedText(const char* format, const YString& path, const YString& where, const YString& cause)
{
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

YStreamOptionsMotion* YRyxMotionOptions(YStreamOptions* options)
{
    return options && options->Is(YStreamOptionsMotion::ClassId) ? static_cast<YStreamOptionsMotion*>(options)
                                                                  : nullptr;
}

} // namespace ryxsdk_600
