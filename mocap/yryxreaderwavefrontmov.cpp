// The MOV reader: rows into memory, then three curves per enabled group of each marker node.
#include "mocap/yryxreaderwavefrontmov.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "foundation/yhelpers.h"
#include "foundation/yposixpath.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxfilewavefrontmov.h"
#include "mocap/yryxmocapkeys.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxmarker.h"
#include "scene/yryxopticalreference.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakeinfo.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

namespace
{

// A value other than eOn counts as off.
bool IsOptionOn(const YStreamOptionsMotion& options, YStreamOptionsMotion::EOption option)
{
    return options.GetOption(option) == YStreamOptionsMotion::eOn;
}

} // namespace

// Proposes options from the row count and the first column, which holds the times. With fewer than
// two times read, or none above the first, the rate stays 0.0 and the global time mode is used.
YStreamOptions* YRyxReaderWavefrontMov::GetReadOptions(bool)
{
    if (!BeginFileStep()) return nullptr;
    int columns = 0, rows = 0;
    if (!m_file->GetColumnCount(columns) || !m_file->GetRowCount(rows))
    {
        FailCorrupted("a row of numbers expected");
        return nullptr;
    }
    // The first column of the first rows, at most ten.
    double times[10];
    // A row that fails to read ends the sampling without refusing the file; n is then the number
    // of times that are valid.
    int n = 0;
    for (; n < 10 && n < rows; ++n)
        if (!m_file->ReadRow(&times[n], 1, n == 0)) break;
    double rate = 0.0;
    // A running mean in which later steps weigh more: times 0, 0.04 and 0.06 give 25, then (25 +
    // 50) / 2 = 37.5. The first usable time is measured from times[0], so a repeated start such as
    // 0, 0, 0.04 still gives 25.
    for (int k = 0; k + 1 < n; ++k)
    {
        if (!(times[k + 1] > times[0])) continue;
        if (rate == 0.0)
            rate = 1.0 / (times[k + 1] - times[0]);
        else
            rate = (rate + 1.0 / (times[k + 1] - times[k])) * 0.5;
    }
    YStreamOptionsMotion* options = YStreamOptionsMotionCreate();
    // the first row's time, on the frames of the rate's time mode when it stands on one
    YTime start;
    // With a usable rate the time is turned into a frame position, so 2.0 seconds at 25 is frame
    // 50. Otherwise the seconds are passed as frames of a rate of 1.0.
    if (n > 0) start = YRyxIsUsableFrameRate(rate) ? YRyxFrameTime(times[0] * rate, rate) : YRyxFrameTime(times[0], 1.0);
    options->SetStart(start);
    options->SetFrameCount(rows);
    // A rate the times cannot give (equal or falling times, absurd spans) takes the global mode.
    if (YRyxIsUsableFrameRate(rate))
        options->SetTimeMode(YTime::eModeGlobal, rate);
    else
        options->SetTimeMode(YTime::GetGlobalTimeMode(), 0.0);
    // These switches also tell Read how wide a node is. With all three on a node takes nine
    // columns, so a time and 18 values make two nodes; with one group off the same row makes
    // three.
    options->SetOption(YStreamOptionsMotion::eTranslation, YStreamOptionsMotion::eOn);
    options->SetOption(YStreamOptionsMotion::eRotation, YStreamOptionsMotion::eOn);
    options->SetOption(YStreamOptionsMotion::eScaling, YStreamOptionsMotion::eOn);
    options->SetOption(YStreamOptionsMotion::eImportAsOpticalSegments, YStreamOptionsMotion::eOff);
    return options;
}

bool YRyxReaderWavefrontMov::CreateNodeArray(std::vector<YRyxNode*>& nodes, int count)
{
    return YRyxCreateMarkerNodes(m_manager, count, [](int i)
                                 {
                                     YString name = "Marker";
                                     name += i;
                                     return name;
                                 },
                                 nodes);
}

// Copies the row-major table into curves, node by node and group by group. A group that is off
// takes no columns: with translation and scaling on, node 0 uses columns 1 to 6 and node 1 starts
// at 7. Nothing is destroyed here on failure; Read does that.
bool YRyxReaderWavefrontMov::CreateAnimation(YStreamOptionsMotion& options, std::vector<YRyxNode*>& nodes,
                                             const YString& takeName, const std::vector<double>& rows, int columns,
                                             YTime start, YTime period, int frameCount)
{
    const bool groups[3] = {IsOptionOn(options, YStreamOptionsMotion::eTranslation),
                            IsOptionOn(options, YStreamOptionsMotion::eRotation), IsOptionOn(options, YStreamOptionsMotion::eScaling)};
    const YStreamProgressCallback progress = options.ProgressCallback;
    const int count = int(nodes.size());
    // Column 0 is the time, which is not used for the keys: they are spaced by start and period.
    int column = 1;
    for (int k = 0; k < count; ++k)
    {
        // This is the second half of the progress, Read having reported the first while loading
        // rows. With four nodes, k = 1 gives 12 + 50 = 62.
        if (progress)
            progress(nullptr, "Loading MOV animation frames in nodes", float(int64_t(50) * k / count + 50));
        YRyxNode* node = nodes[size_t(k)];
        YFCurve* curves[9] = {};
        // The callback above may have destroyed the node. Its curves then stay null and are passed
        // over, while the column count still moves on so that later nodes keep their own values.
        if (!node->IsDestroyPending() && node->CreateTakeNode(takeName) && node->SetCurrentTakeNode(takeName.ToChars()))
            if (YRyxTakeNode* take = node->GetCurrentTakeNode())
            {
                YFCurve* found[9] = {take->GetTranslationX(),   take->GetTranslationY(),   take->GetTranslationZ(),
                                     take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ(),
                                     take->GetScaleX(),         take->GetScaleY(),         take->GetScaleZ()};
                std::copy(found, found + 9, curves);
            }
        for (int g = 0; g < 3; ++g)
        {
            if (!groups[g]) continue;
            for (int c = 0; c < 3; ++c)
            {
                YFCurve* curve = curves[3 * g + c];
                if (!curve) continue;
                // The edit is closed with no keys even when it could not begin, before the failure
                // goes back to Read.
                if (!curve->KeyModifyBegin(frameCount))
                {
                    curve->KeyModifyEnd(0);
                    return false;
                }
                // Each time is computed from f rather than summed up. With 10 columns, row 2,
                // column 4 and c = 1 the value is at 2 * 10 + 5 = 25; the size_t casts keep the
                // product from overflowing an int in a large table.
                for (int f = 0; f < frameCount; ++f)
                    YRyxSetMotionKey(curve, f, start + period * f, rows[size_t(f) * size_t(columns) + size_t(column + c)]);
                curve->KeyModifyEnd(frameCount);
            }
            YFCurve** triple = curves + 3 * g;
            if (triple[0] && triple[1] && triple[2])
            {
                // Group 1 is rotation, filtered before its keys are reduced. A triple with a curve
                // missing gets neither step.
                if (g == 1 && !YRyxApplyRotationFilter(triple)) return false;
                if (!YRyxReduceMotionKeys(triple, 3)) return false;
            }
            // Stands outside the curve tests on purpose of alignment: an enabled group uses up its
            // three columns whether or not its curves exist.
            column += 3;
        }
    }
    return true;
}

bool YRyxReaderWavefrontMov::InsertNodeArrayInScene(YStreamOptionsMotion& options, YRyxScene& scene,
                                                    std::vector<YRyxNode*>& nodes)
{
    YRyxNode* parent =
        m_manager.CreateYRyxNode(IsOptionOn(options, YStreamOptionsMotion::eImportAsOpticalSegments) ? "MOV:optical"
                                                                                              : "MOV:reference");
    YRyxOpticalReference* reference = parent ? m_manager.CreateYRyxOpticalReference() : nullptr;
    YRyxNode* root = scene.GetRootNode();
    // The scene's root is checked before any node is attached, so on failure the nodes are still
    // without this parent and Read destroys them one by one.
    if (!reference || !root)
    {
        if (parent) m_manager.DestroyYRyxNode(parent, true);
        return false;
    }
    parent->SetNodeAttribute(reference);
    // Nodes that a progress callback destroyed are left out.
    for (YRyxNode* node : nodes)
        if (!node->IsDestroyPending()) parent->AddChild(node);
    root->AddChild(parent);
    return true;
}

// Loads the wanted rows into one table first and creates nodes only after every row has been read,
// so a damaged file is refused before there is anything to undo. From then on, each failure
// destroys the nodes made.
bool YRyxReaderWavefrontMov::Read(YRyxScene& scene, YStreamOptions* given)
{
    if (!BeginFileStep()) return false;
    int columns = 0, fileRows = 0;
    if (!m_file->GetColumnCount(columns) || columns < 1 || !m_file->GetRowCount(fileRows))
        return FailCorrupted("a row of numbers expected");
    YStreamOptionsMotion* motion = BeginRead(given);
    if (!motion) return false;
    auto& options = *motion;
    const YTime start = options.GetStart();
    const YTime period = options.GetFramePeriod();
    const int n = options.GetFrameCount();
    const int groups = int(IsOptionOn(options, YStreamOptionsMotion::eTranslation)) +
                       int(IsOptionOn(options, YStreamOptionsMotion::eRotation)) +
                       int(IsOptionOn(options, YStreamOptionsMotion::eScaling));
    if (groups == 0)
    {
        m_error.SetLastError(eUnidentifiedError, "No animation to import.");
        return false;
    }
    // Rows of a time alone animate nothing: a first row of fewer than a time and three values holds
    // nothing of the format (a table of other numbers, or another format whose first line is a
    // number); one of fewer than the groups asked for holds nothing the read imports.
    const int nodeCount = (columns - 1) / (3 * groups);
    if (nodeCount == 0)
    {
        YString cause = "the first row holds ";
        cause += columns;
        cause += columns == 1 ? " number" : " numbers";
        cause += ", a time and ";
        cause += 3 * groups;
        cause += " values per node expected";
        // With three groups on, 7 columns still hold a time and two triples, so the file is
        // reported as having nothing to import; 3 columns cannot hold even one triple and are
        // refused as corrupted.
        if (columns < 4) return FailCorrupted(cause, false, true);
        m_error.SetLastError(eFileCorrupted,
                             YRefusalText(YRefusal::eNothingToImport, "MOV", YPosixNameOf(m_fileName), cause));
        return false;
    }
    // Every value kept takes a byte of the file: short rows cannot make a small file size a vast table.
    const int wanted = std::min(n, fileRows);
    // Checked in 64 bits and before the table is allocated: 100 rows of 10 columns need a file of
    // at least 1000 bytes.
    if (uint64_t(wanted) * uint64_t(columns) > GetFileSize(m_fileName))
        return FailCorrupted("more rows and columns than the file holds", false);
    const YStreamProgressCallback progress = options.ProgressCallback;
    std::vector<double> rows(size_t(wanted) * size_t(columns));
    int frames = 0;
    for (; frames < wanted; ++frames)
    {
        // The loop runs only when wanted, and so n, is above zero, which keeps the division valid.
        if (progress) progress(nullptr, "Reading MOV animation frames", float(int64_t(50) * frames / n));
        if (!m_file->ReadRow(rows.data() + size_t(frames) * size_t(columns), columns, frames == 0))
        {
            // The rows were counted and every one holds as many numbers as the first.
            YString numbers;
            numbers += columns;
            numbers += columns == 1 ? " number" : " numbers";
            return FailCorrupted(YRyxFrameCause(frames + 1, wanted, m_file->IsAtEnd(), numbers.ToChars()).ToChars());
        }
    }
    // Reached with no rows when the file has none or the options ask for none.
    if (frames == 0) return FailCorrupted("no row");
    const YString takeName = YPosixStemOf(m_fileName);
    std::vector<YRyxNode*> nodes;
    // Only the manager's memory keeps a node from being made.
    if (!CreateNodeArray(nodes, nodeCount)) return FailOutOfMemory();
    // The holds last until Read returns, so both clean-up loops below can still ask each node
    // whether the callback destroyed it.
    std::vector<std::unique_ptr<YRyxTakeNodeContainer::Hold>> holds;
    for (YRyxNode* node : nodes)
        holds.push_back(std::make_unique<YRyxTakeNodeContainer::Hold>(node));
    if (!CreateAnimation(options, nodes, takeName, rows, columns, start, period, frames))
    {
        for (YRyxNode* node : nodes)
            if (!node->IsDestroyPending()) m_manager.DestroyYRyxNode(node, true);
        return FailOutOfMemory();
    }
    if (!InsertNodeArrayInScene(options, scene, nodes))
    {
        // Its parent and reference could not be made.
        for (YRyxNode* node : nodes)
            if (!node->IsDestroyPending()) m_manager.DestroyYRyxNode(node, true);
        return FailOutOfMemory();
    }
    // The take is given n, the count asked for, even when the file held fewer rows.
    YRyxSetReadTake(scene, takeName, start, period, n, options.GetTimeMode());
    return true;
}

} // namespace ryxsdk_600
