// YRyxReaderWavefrontMov: reads a MOV channel file into keyed marker nodes, the groups of columns
// given by the options.
#pragma once

#include <vector>

#include "foundation/ystringa.h"
#include "foundation/ytime.h"
#include "mocap/yryxfilewavefrontmov.h"
#include "mocap/yryxmotiontextio.h"

namespace ryxsdk_600
{

class YStreamOptionsMotion;

class YRyxReaderWavefrontMov : public YRyxMotionTextReader<YRyxFileWavefrontMov>
{
public:
    explicit YRyxReaderWavefrontMov(YRyxSdkManager& manager) : YRyxMotionTextReader(manager) {}

    // Start and rate estimated from the first ten times, frame count = rows, all groups on.
    YStreamOptions* GetReadOptions(bool parseFile) override;
    bool Read(YRyxScene& scene, YStreamOptions* options) override;

private:
    bool CreateNodeArray(std::vector<YRyxNode*>& nodes, int count);
    // False when memory for the keys cannot be had.
    bool CreateAnimation(YStreamOptionsMotion& options, std::vector<YRyxNode*>& nodes, const YString& takeName,
                         const std::vector<double>& rows, int columns, YTime start, YTime period, int frameCount);
    bool InsertNodeArrayInScene(YStreamOptionsMotion& options, YRyxScene& scene, std::vector<YRyxNode*>& nodes);

};

} // namespace ryxsdk_600
