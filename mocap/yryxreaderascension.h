// YRyxReaderAscension: reads a BRD file into one animated optical-marker node per sensor, keyed
// with position, rotation and occlusion in a take named after the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/ystringa.h"
#include "foundation/ytime.h"
#include "mocap/yryxfileascension.h"
#include "mocap/yryxmotiontextio.h"

namespace ryxsdk_600
{

class YNodeEntry;
class YStreamOptionsMotion;
struct YFrameEntry;

class YRyxReaderAscension : public YRyxMotionTextReader<YRyxFileAscension>
{
public:
    // The most keys (sensors x frames x 7) a file may ask for: a ten-minute take at 240 Hz with
    // 100 sensors needs about 101 million; a damaged frame number asks for billions.
    static constexpr uint64_t kMaxKeys = uint64_t(1) << 27;

    explicit YRyxReaderAscension(YRyxSdkManager& manager) : YRyxMotionTextReader(manager) {}
    ~YRyxReaderAscension() override;

    YStreamOptions* GetReadOptions(bool parseFile) override;
    bool Read(YRyxScene& scene, YStreamOptions* options) override;

    // The file's samples, loaded once per open file; false (nothing kept) for a damaged file.
    bool LoadFileInfo();
    int GetFrameCount() const { return m_frameCount; }
    double GetFrameRate() const { return m_frameRate; }
    YTime GetStart() const { return m_start; }
    int GetSensorCount() const { return int(m_nodes.size()); }
    const YNodeEntry* GetNodeEntry(int index) const { return m_nodes[size_t(index)]; }

private:
    void FileClosed() override { ResetFileInfo(); }
    void ResetFileInfo();
    void AddNodeEntry(int sensor, const YFrameEntry& entry);
    bool CreateNodeArray(std::vector<YRyxNode*>& nodes);
    // False, the brackets closed without keys, when memory for the keys cannot be had.
    bool CreateAnimation(YStreamOptionsMotion& options, std::vector<YRyxNode*>& nodes, const YString& takeName,
                         int frameCount);
    bool InsertNodeArrayInScene(YStreamOptionsMotion& options, YRyxScene& scene, std::vector<YRyxNode*>& nodes);

    // Owned, by ascending sensor number.
    std::vector<YNodeEntry*> m_nodes;
    bool m_loaded = false;
    int m_firstFrame = 0;
    int m_lastFrame = 0;
    YTime m_firstTime;
    YTime m_lastTime;
    int m_frameCount = 0;
    double m_frameRate = 0.0;
    YTime m_start;
};

} // namespace ryxsdk_600
