// YRyxReaderPuppeteer: reads a VPM file into one animated optical-marker node per segment under
// one parent, keyed in a take named after the file.
#pragma once

#include "foundation/ystringa.h"
#include "io/yryxreader.h"

namespace ryxsdk_600
{

class YRyxFilePuppeteer;
class YStreamOptionsMotion;

class YRyxReaderPuppeteer : public YRyxReader
{
public:
    explicit YRyxReaderPuppeteer(YRyxSdkManager& manager);
    ~YRyxReaderPuppeteer() override;

    bool FileOpen(const char* fileName) override;
    bool FileClose() override;
    bool IsFileOpen() override;
    YStreamOptions* GetReadOptions(bool parseFile) override;
    // A block after the first that fails ends the segments; the read succeeds and the message
    // text names the block's line and segment.
    bool Read(YRyxScene& scene, YStreamOptions* options) override;

    // One segment block into a new node under the parent; false (no node) when the block fails
    // or, with atEnd set, when no block is left.
    bool ReadNode(YRyxNode* parent, const YString& takeName, YStreamOptionsMotion& options, bool first, bool& atEnd,
                  YString& segment);

private:
    YRyxFilePuppeteer* m_file = nullptr;
    YString m_fileName;
};

} // namespace ryxsdk_600
