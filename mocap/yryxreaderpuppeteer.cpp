// The VPM reader: segment blocks one after the other into marker nodes.
#include "mocap/yryxreaderpuppeteer.h"

#include <cstdint>

#include "foundation/yhelpers.h"
#include "foundation/yposixpath.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxfilepuppeteer.h"
#include "mocap/yryxmocapkeys.h"
#include "scene/yryxmarker.h"
#include "scene/yryxnode.h"
#include "scene/yryxopticalreference.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakeinfo.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

// Only the first segment's header is read to propose defaults: its frame count, and a rate that is
// the inverse of its frame time, so 0.04 gives 25 frames per second. The start is a default YTime
// and no row is touched.
YStreamOptions* YRyxReaderPuppeteer::GetReadOptions(bool)
{
    if (!BeginFileStep()) return nullptr;
    YString name;
    int frames = 0;
    double frameTime = 0.0;
    bool noLine = false;
    // noLine sits where ReadNode passes atEnd and picks the empty file text. The rate is tested
    // after the header has been read, since frameTime is still 0.0 before that.
    if (!m_file->ReadHeader(name, frames, frameTime, true, noLine) || !YRyxIsUsableFrameRate(1.0 / frameTime))
    {
        FailCorrupted(noLine ? "empty file" : "Frame Time: out of range");
        return nullptr;
    }
    YStreamOptionsMotion* options = YStreamOptionsMotionCreate();
    options->SetStart(YTime());
    options->SetFrameCount(frames);
    options->SetTimeMode(YTime::eModeGlobal, 1.0 / frameTime);
    options->SetOption(YStreamOptionsMotion::eImportAsOpticalSegments, YStreamOptionsMotion::eOff);
    return options;
}

// Keys the smaller of the header's row count and the options' frame count, then reads past the
// remaining rows. The node joins the parent only at the very end, so a failure before that has
// just this node to destroy; Read tells the failures apart by cut, atEnd and the file's
// out-of-memory state.
bool YRyxReaderPuppeteer::ReadNode(YRyxNode* parent, const YString& takeName, YStreamOptionsMotion& options,
                                   bool first, bool& atEnd, bool& cut, YString& segment)
{
    int n = options.GetFrameCount();
    const YTime period = options.GetFramePeriod();
    const YStreamProgressCallback progress = options.ProgressCallback;
    YTime time = options.GetStart();
    int frames = 0;
    double frameTime = 0.0;
    atEnd = false;
    cut = false;
    if (!m_file->ReadHeader(segment, frames, frameTime, first, atEnd) || !m_file->ReadAnimationHeader()) return false;
    // With 100 frames asked for and 250 rows in the header, n is 100 and the last loop reads past
    // rows 101 to 250.
    if (frames < n) n = frames;
    // A row holds nine numbers: a count the rest of the file cannot hold sizes nothing.
    if (uint64_t(n) * 9 > m_file->GetRemainingBytes())
    {
        // The header has been read by now, so this counts as missing rows and Read refuses the
        // whole file.
        cut = true;
        return m_file->Fail("more rows than the rest of the file holds");
    }

    YRyxNode* node = m_manager.CreateYRyxNode(segment.ToChars());
    YRyxMarker* marker = node ? m_manager.CreateYRyxMarker() : nullptr;
    if (!marker)
    {
        if (node) m_manager.DestroyYRyxNode(node, true);
        return false;
    }
    marker->SetType(YRyxMarker::eOpticalMarker);
    node->SetNodeAttribute(marker);
    // The progress callback may destroy the node while rows are being read. The hold comes first
    // because the code below still uses the curves and asks IsDestroyPending after the callback
    // has run.
    YRyxTakeNodeContainer::Hold hold(node);
    YFCurve* curves[9] = {};
    if (node->CreateTakeNode(takeName) && node->SetCurrentTakeNode(takeName.ToChars()))
        if (YRyxTakeNode* take = node->GetCurrentTakeNode())
        {
            // The order is that of a row: number c comes from values[c / 3][c % 3], so c = 5 is
            // values[1][2], the z rotation. Without a take all places stay null, which is why
            // later steps test the pointers.
            YFCurve* found[9] = {take->GetTranslationX(),   take->GetTranslationY(),   take->GetTranslationZ(),
                                 take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ(),
                                 take->GetScaleX(),         take->GetScaleY(),         take->GetScaleZ()};
            for (int c = 0; c < 9; ++c)
                curves[c] = found[c];
        }
    if (!YRyxBeginMotionKeys(curves, 9, n))
    {
        // The key edits are closed with no keys before the node that owns the take is destroyed.
        for (YFCurve* curve : curves)
            if (curve) curve->KeyModifyEnd(0);
        if (!node->IsDestroyPending()) m_manager.DestroyYRyxNode(node, true);
        return m_file->FailOutOfMemory();
    }
    bool complete = true;
    for (int k = 0; k < n; ++k)
    {
        // Reported on every 64th row, starting again from zero for each segment. The 64-bit
        // product keeps 100 * k from overflowing an int beyond 21 million rows; with n at 200, k =
        // 64 reports 32.
        if (progress && k % 64 == 0) progress(nullptr, "Reading VPM nodes", float(int64_t(100) * k / n));
        YRyxVector4 values[3];
        if (!m_file->ReadAnimationFrame(values[0], values[1], values[2]))
        {
            // Rows count from 1 in the message. The loop is left by break, not by return, so that
            // the key edits are still closed before the node is destroyed.
            m_file->Fail(YRyxFrameCause(k + 1, n, m_file->IsAtEnd(), "nine numbers").ToChars());
            complete = false;
            break;
        }
        for (int c = 0; c < 9; ++c)
            YRyxSetMotionKey(curves[c], k, time, values[c / 3][c % 3]);
        time = time + period;
    }
    for (YFCurve* curve : curves)
        if (curve) curve->KeyModifyEnd(n);
    if (!complete || node->IsDestroyPending())
    {
        // Only missing rows set cut; when the callback destroyed the node it stays false.
        cut = !complete;
        if (!node->IsDestroyPending()) m_manager.DestroyYRyxNode(node, true);
        return false;
    }
    // The filter takes the three rotation curves together, and runs before the reduction below so
    // that the reduction works on filtered angles.
    if (curves[3] && curves[4] && curves[5] && !YRyxApplyRotationFilter(curves + 3))
    {
        if (!node->IsDestroyPending()) m_manager.DestroyYRyxNode(node, true);
        return m_file->FailOutOfMemory();
    }
    for (int c = 0; c < 9; c += 3)
        if (curves[c] && curves[c + 1] && curves[c + 2] && !YRyxReduceMotionKeys(curves + c, 3))
        {
            if (!node->IsDestroyPending()) m_manager.DestroyYRyxNode(node, true);
            return m_file->FailOutOfMemory();
        }
    // The rows past those asked for, so that the next header is found; they too must all be whole.
    for (int k = n; k < frames; ++k)
        if (YRyxVector4 values[3]; !m_file->ReadAnimationFrame(values[0], values[1], values[2]))
        {
            m_file->Fail(YRyxFrameCause(k + 1, frames, m_file->IsAtEnd(), "nine numbers").ToChars());
            cut = true;
            if (!node->IsDestroyPending()) m_manager.DestroyYRyxNode(node, true);
            return false;
        }
    parent->AddChild(node);
    return true;
}

// Builds everything under a parent that joins the scene's root only after the last check, so a
// refused file is undone by destroying that parent. Segments are read until ReadNode reports that
// none is left.
bool YRyxReaderPuppeteer::Read(YRyxScene& scene, YStreamOptions* given)
{
    YStreamOptionsMotion* motion = BeginRead(given);
    if (!motion) return false;
    auto& options = *motion;
    // Here the option changes only the parent's name; the optical reference is attached either
    // way.
    const bool optical = options.GetOption(YStreamOptionsMotion::eImportAsOpticalSegments) == YStreamOptionsMotion::eOn;
    YRyxNode* parent = m_manager.CreateYRyxNode(optical ? "VPM:optical" : "VPM:reference");
    YRyxOpticalReference* reference = parent ? m_manager.CreateYRyxOpticalReference() : nullptr;
    if (!reference)
    {
        if (parent) m_manager.DestroyYRyxNode(parent, true);
        m_error.SetLastErrorID(eUnidentifiedError);
        return false;
    }
    parent->SetNodeAttribute(reference);
    YRyxTakeNodeContainer::Hold hold(parent);
    const YString takeName = YPosixStemOf(m_fileName);
    const YString fileName = YPosixNameOf(m_fileName);
    bool atEnd = false;
    bool cut = false;
    YString segment;
    // The first segment must succeed: even an end of file is a failure here, where in the loop
    // below it ends the read normally.
    if (!ReadNode(parent, takeName, options, true, atEnd, cut, segment))
    {
        if (!parent->IsDestroyPending()) m_manager.DestroyYRyxNode(parent, true);
        return m_file->IsOutOfMemory() ? FailOutOfMemory() : FailCorrupted();
    }
    // ReadNode clears atEnd and cut when it starts, so after a false return they describe the call
    // that just failed.
    for (;;)
    {
        if (ReadNode(parent, takeName, options, false, atEnd, cut, segment)) continue;
        if (m_file->IsOutOfMemory() || cut)
        {
            if (!parent->IsDestroyPending()) m_manager.DestroyYRyxNode(parent, true);
            return cut ? FailCorrupted() : FailOutOfMemory();
        }
        if (!atEnd)
        {
            // A later segment that does not read whole refuses the file as the first one does:
            // left out, a damaged file would read as a success with less in it.
            if (!parent->IsDestroyPending()) m_manager.DestroyYRyxNode(parent, true);
            YString why;
            if (!segment.IsEmpty())
            {
                why = "segment \"";
                why += segment;
                why += "\": ";
            }
            why += m_file->GetFailure();
            m_error.SetLastError(eFileCorrupted,
                                 YRyxCorruptedText(m_format ? m_format : m_file->GetFormatName(), m_fileName,
                                                   YRyxLineText(m_file->GetFailureLine()), why));
            return false;
        }
        break;
    }
    // The call that found the end returned false as well, so any failure it left is cleared before
    // the read goes on to succeed.
    m_file->ClearFailure();
    YString message = YString("Duplicate names found in ") + fileName + ":";
    if (parent->IsDestroyPending() || !CheckDuplicateNodeNames(parent, message))
    {
        if (!parent->IsDestroyPending()) m_manager.DestroyYRyxNode(parent, true);
        if (options.ErrorBoxCallback) options.ErrorBoxCallback("Error", message, "Ok", nullptr, nullptr, 1);
        return FailCorrupted(kYRyxDuplicateNames, false);
    }
    if (YRyxNode* root = scene.GetRootNode()) root->AddChild(parent);
    YRyxSetReadTake(scene, takeName, options.GetStart(), options.GetFramePeriod(), options.GetFrameCount(),
                    options.GetTimeMode());
    return true;
}

} // namespace ryxsdk_600
