// YRyxReaderPuppeteer: reads a VPM file into one animated optical-marker node per segment under
// one parent, keyed in a take named after the file.
#pragma once

#include "foundation/ystringa.h"
#include "mocap/yryxfilepuppeteer.h"
#include "mocap/yryxmotiontextio.h"

namespace ryxsdk_600
{

class YStreamOptionsMotion;

class YRyxReaderPuppeteer : public YRyxMotionTextReader<YRyxFilePuppeteer>
{
public:
    explicit YRyxReaderPuppeteer(YRyxSdkManager& manager) : YRyxMotionTextReader(manager) {}

    YStreamOptions* GetReadOptions(bool parseFile) override;
    // A block after the first whose header fails ends the segments; the read succeeds and the
    // message text names the block's line and segment. A block whose rows are fewer or shorter
    // than its header says is damage in any place: the read is refused.
    bool Read(YRyxScene& scene, YStreamOptions* options) override;

    // One segment block into a new node under the parent; false (no node) when the block fails,
    // with cut set when its header was read but its rows are not all there, or with atEnd set
    // when no block is left.
    bool ReadNode(YRyxNode* parent, const YString& takeName, YStreamOptionsMotion& options, bool first, bool& atEnd,
                  bool& cut, YString& segment);

private:
};

} // namespace ryxsdk_600
