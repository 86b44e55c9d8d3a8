// The BRD reader: every line into its sensor's samples, then one keyed marker node per sensor.
#include "mocap/yryxreaderascension.h"

#include <algorithm>
#include <memory>

#include "foundation/yhelpers.h"
#include "foundation/ymathutils.h"
#include "foundation/yposixpath.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxfileascension.h"
#include "mocap/yryxmocapkeys.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxmarker.h"
#include "scene/yryxnode.h"
#include "scene/yryxopticalreference.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakeinfo.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

// The entries are raw owning pointers. A virtual FileClosed called from a base destructor would no
// longer reach this class's override, so they are freed here.
YRyxReaderAscension::~YRyxReaderAscension()
{
    ResetFileInfo();
}

void YRyxReaderAscension::ResetFileInfo()
{
    for (YNodeEntry* node : m_nodes)
        delete node;
    m_nodes.clear();
    m_firstFrame = m_lastFrame = 0;
    m_firstTime = m_lastTime = YTime();
    m_frameCount = 0;
    m_frameRate = 0.0;
    m_start = YTime();
    m_loaded = false;
}

// A binary search keeps m_nodes sorted with one entry per sensor, whatever the order of the lines:
// sensors 3, 1, 3 end as entries 1 and 3, the latter with two samples.
void YRyxReaderAscension::AddNodeEntry(int sensor, const YFrameEntry& entry)
{
    auto at = std::lower_bound(m_nodes.begin(), m_nodes.end(), sensor,
                               [](const YNodeEntry* node, int s) { return node->GetSensor() < s; });
    if (at == m_nodes.end() || (*at)->GetSensor() != sensor) at = m_nodes.insert(at, new YNodeEntry(sensor));
    (*at)->AppendFrameEntry(entry);
}

// Parses the whole file once; GetReadOptions and Read share the result through m_loaded. A file
// without samples also loads, as one frame and no sensors, and it is Read that rejects it.
bool YRyxReaderAscension::LoadFileInfo()
{
    if (m_loaded) return true;
    ResetFileInfo();
    if (!m_file) return false;
    YFrameEntry entry;
    int sensor = 0;
    bool noLine = false;
    bool any = false;
    for (bool first = true; m_file->ReadLine(entry.mFrame, sensor, entry.mPosition, entry.mOrientation, entry.mTime,
                                             first, noLine);
         first = false)
    {
        // Lines may come in any frame order: 5, 3, 9 gives first frame 3 and last frame 9, each
        // with its own time stamp. When several lines share a frame number, the first of them sets
        // the time.
        if (!any || entry.mFrame < m_firstFrame)
        {
            m_firstFrame = entry.mFrame;
            m_firstTime = entry.mTime;
        }
        if (!any || entry.mFrame > m_lastFrame)
        {
            m_lastFrame = entry.mFrame;
            m_lastTime = entry.mTime;
        }
        any = true;
        AddNodeEntry(sensor, entry);
    }
    // A line that does not parse before the end: the file is damaged.
    if (!noLine)
    {
        ResetFileInfo();
        return false;
    }
    // The span in 64 bits; every frame of it is keyed on seven curves of every sensor. A sensor
    // takes at least a byte of the file in each frame, so that two frame numbers far apart cannot
    // make a small file claim a vast animation.
    const int64_t span = int64_t(m_lastFrame) - int64_t(m_firstFrame) + 1;
    // The span is tested alone first, which keeps the product within 64 bits. The limit is
    // 134,217,728 keys: 10 sensors over 1,000,000 frames need 70 million and pass, over 2,000,000
    // frames 140 million and are refused.
    const bool tooMany =
        span > int64_t(kMaxKeys) || uint64_t(span) * std::max<uint64_t>(m_nodes.size(), 1) * 7 > kMaxKeys;
    // Catches what the key limit lets through: one sensor with lines for frames 1 and 1,000,000
    // asks for only 7 million keys, but a file of 100 bytes cannot hold a million frames.
    const bool pastFile = uint64_t(span) * uint64_t(m_nodes.size()) > m_file->GetFileSize();
    if (tooMany || pastFile)
    {
        // The message is built before ResetFileInfo, which sets both frame numbers back to 0.
        YString cause = "frames ";
        cause += m_firstFrame;
        cause += " to ";
        cause += m_lastFrame;
        cause += tooMany ? ": more keys than a read makes" : ": more frames than the file holds";
        m_file->Fail(cause.ToChars(), false);
        ResetFileInfo();
        return false;
    }
    for (YNodeEntry* node : m_nodes)
        node->Finish();
    m_frameCount = int(span);
    const double seconds = (m_lastTime - m_firstTime).GetSecondDouble();
    m_frameRate = 0.0;
    // The rate counts the intervals between frames, not the frames: 241 frames over 2 seconds are
    // 240 intervals, so 120 per second. A single frame or equal time stamps leave 0 for the check
    // below to replace.
    if (m_frameCount >= 2 && seconds != 0.0) m_frameRate = double(m_frameCount - 1) / seconds;
    // Time stamps that give no usable rate take the global one.
    if (!YRyxIsUsableFrameRate(m_frameRate)) m_frameRate = YTime::GetFrameRate(YTime::eModeGlobal);
    // The start comes from the first frame's number at the chosen rate, not from its time stamp.
    m_start = YRyxFrameTime(double(m_firstFrame), m_frameRate);
    m_loaded = true;
    return true;
}

YStreamOptions* YRyxReaderAscension::GetReadOptions(bool)
{
    if (!BeginFileStep()) return nullptr;
    if (!LoadFileInfo())
    {
        FailCorrupted();
        return nullptr;
    }
    YStreamOptionsMotion* options = YStreamOptionsMotionCreate();
    options->SetStart(m_start);
    options->SetFrameCount(m_frameCount);
    options->SetTimeMode(YTime::eModeGlobal, m_frameRate);
    options->SetOption(YStreamOptionsMotion::eImportAsOpticalSegments, YStreamOptionsMotion::eOff);
    options->SetOption(YStreamOptionsMotion::eImportSetOccludedToLastValidPosition, YStreamOptionsMotion::eOn);
    return options;
}

// Node i stands for m_nodes[i], and CreateAnimation pairs them by that index, so the order must
// not change in between. Sensor 3 becomes Marker3.
bool YRyxReaderAscension::CreateNodeArray(std::vector<YRyxNode*>& nodes)
{
    return YRyxCreateMarkerNodes(m_manager, int(m_nodes.size()), [this](int i)
                                 {
                                     YString name = "Marker";
                                     name += m_nodes[size_t(i)]->GetSensor();
                                     return name;
                                 },
                                 nodes);
}

// Keys each node's seven curves at n evenly spaced times, then filters the rotations and reduces
// the keys. Frames are looked up by their number in the file, so gaps in a sensor's samples become
// occluded keys and do not shift later ones.
bool YRyxReaderAscension::CreateAnimation(YStreamOptionsMotion& options, std::vector<YRyxNode*>& nodes,
                                          const YString& takeName, int n)
{
    const YTime start = options.GetStart();
    const YTime period = options.GetFramePeriod();
    const bool hold = options.GetOption(YStreamOptionsMotion::eImportSetOccludedToLastValidPosition) ==
                      YStreamOptionsMotion::eOn;
    const YStreamProgressCallback progress = options.ProgressCallback;
    const int count = int(nodes.size());
    for (int i = 0; i < count; ++i)
    {
        // Reported before each node, so it runs from 0 to just under 100: with 4 nodes 0, 25, 50,
        // 75. The product is 64-bit because 100 * i could overflow an int.
        if (progress)
            progress(nullptr, "Loading BRD animation frames in nodes", float(int64_t(100) * i / count));
        YRyxNode* node = nodes[size_t(i)];
        if (!node->CreateTakeNode(takeName)) continue;
        node->SetCurrentTakeNode(takeName.ToChars());
        YRyxTakeNode* take = node->GetCurrentTakeNode();
        if (!take) continue;
        YFCurve* curves[7] = {take->GetTranslationX(),   take->GetTranslationY(),   take->GetTranslationZ(),
                              take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ(),
                              take->GetOcclusion()};
        if (!YRyxBeginMotionKeys(curves, 7, n))
        {
            for (YFCurve* curve : curves)
                if (curve) curve->KeyModifyEnd(0);
            return false;
        }
        const YNodeEntry& entry = *m_nodes[size_t(i)];
        int hint = 0;
        // Declared outside the frame loop so that the last sample found carries over into a gap.
        // Before a sensor's first sample both are zero, with or without hold.
        YRyxVector4 position;
        double rotation[3] = {0.0, 0.0, 0.0};
        for (int k = 0; k < n; ++k)
        {
            YRyxVector4 found;
            YRyxQuaternion q;
            double occlusion = 1.0;
            // With samples at frames 10 and 12 and a first frame of 10, k = 1 finds nothing:
            // holding repeats the pose of frame 10, otherwise the pose is zero. The occlusion key
            // is 1 either way.
            if (entry.FindFrameEntry(m_firstFrame + k, found, q, hint))
            {
                position = found;
                // The curves store Euler angles, so the sample's quaternion is turned into a
                // matrix first and the three angles are taken from that.
                YgeRMatrix matrix;
                YmQtoR(matrix.mData, q.mData);
                YmRtoVXYZ(rotation, matrix.mData);
                occlusion = 0.0;
            }
            else if (!hold)
            {
                position = YRyxVector4();
                rotation[0] = rotation[1] = rotation[2] = 0.0;
            }
            const YTime time = start + period * k;
            for (int c = 0; c < 3; ++c)
            {
                YRyxSetMotionKey(curves[c], k, time, position[c]);
                YRyxSetMotionKey(curves[3 + c], k, time, rotation[c]);
            }
            // Constant interpolation makes occlusion switch at its key; any ramp between 0 and 1
            // would give values that mean neither seen nor occluded.
            YRyxSetMotionKey(curves[6], k, time, occlusion, YFCURVE_INTERPOLATION_CONSTANT);
        }
        for (YFCurve* curve : curves)
            if (curve) curve->KeyModifyEnd(n);
        // The filter needs all three angles together and runs while every frame still has its key,
        // before the reduction thins them out.
        if (curves[3] && curves[4] && curves[5] && !YRyxApplyRotationFilter(curves + 3)) return false;
        if (curves[0] && curves[1] && curves[2] && !YRyxReduceMotionKeys(curves, 3)) return false;
        if (curves[3] && curves[4] && curves[5] && !YRyxReduceMotionKeys(curves + 3, 3)) return false;
        if (!YRyxReduceMotionKeys(curves + 6, 1)) return false;
    }
    return true;
}

bool YRyxReaderAscension::InsertNodeArrayInScene(YStreamOptionsMotion& options, YRyxScene& scene,
                                                 std::vector<YRyxNode*>& nodes)
{
    const bool optical = options.GetOption(YStreamOptionsMotion::eImportAsOpticalSegments) == YStreamOptionsMotion::eOn;
    YRyxNode* parent = m_manager.CreateYRyxNode(optical ? "BRD:optical" : "BRD:reference");
    YRyxOpticalReference* reference = parent ? m_manager.CreateYRyxOpticalReference() : nullptr;
    YRyxNode* root = scene.GetRootNode();
    // Both are checked before any marker is attached, so on failure the markers are still outside
    // parent and the caller can destroy them itself.
    if (!reference || !root)
    {
        if (parent) m_manager.DestroyYRyxNode(parent, true);
        return false;
    }
    parent->SetNodeAttribute(reference);
    for (YRyxNode* node : nodes)
        parent->AddChild(node);
    root->AddChild(parent);
    return true;
}

bool YRyxReaderAscension::Read(YRyxScene& scene, YStreamOptions* given)
{
    if (!BeginFileStep()) return false;
    if (!LoadFileInfo()) return FailCorrupted();
    // Not one line of samples: nothing of the format is in the file.
    if (m_nodes.empty()) return FailCorrupted("empty file", false);
    YStreamOptionsMotion* motion = BeginRead(given);
    if (!motion) return false;
    auto& options = *motion;
    // The file's span is the most that is keyed: options cannot size more than the file was checked for.
    const int n = std::min(options.GetFrameCount(), m_frameCount);
    const YString takeName = YPosixStemOf(m_fileName);
    std::vector<YRyxNode*> nodes;
    // Only the manager's memory keeps a node from being made.
    if (!CreateNodeArray(nodes)) return FailOutOfMemory();
    // A progress callback may destroy markers during CreateAnimation; the holds keep the objects
    // so that the clean-up loops can still ask IsDestroyPending.
    std::vector<std::unique_ptr<YRyxTakeNodeContainer::Hold>> holds;
    for (YRyxNode* node : nodes)
        holds.push_back(std::make_unique<YRyxTakeNodeContainer::Hold>(node));
    // The keys are made while the nodes are still outside the scene, so running out of memory here
    // leaves the scene untouched.
    if (!CreateAnimation(options, nodes, takeName, n))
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
    // The take spans the n frames that were keyed, not the count in the options: 500 asked of a
    // 300-frame file gives a take of 300.
    YRyxSetReadTake(scene, takeName, options.GetStart(), options.GetFramePeriod(), n, options.GetTimeMode());
    return true;
}

} // namespace ryxsdk_600
