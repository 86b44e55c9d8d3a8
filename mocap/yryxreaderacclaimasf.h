// YRyxReaderAcclaimAsf: the importer's reader of ASF skeleton files (format 6). It builds skeleton
// nodes under the scene's root and leaves the skeleton in the motion options for an AMC read.
#pragma once

#include "foundation/ystringa.h"
#include "io/yryxreader.h"

namespace ryxsdk_600
{

class YRyxFileAcclaimAsf;

class YRyxReaderAcclaimAsf : public YRyxReader
{
public:
    explicit YRyxReaderAcclaimAsf(YRyxSdkManager& manager);
    ~YRyxReaderAcclaimAsf() override;

    bool FileOpen(const char* fileName) override;
    bool FileClose() override;
    bool IsFileOpen() override;
    YStreamOptions* GetReadOptions(bool parseFile) override;
    bool Read(YRyxScene& scene, YStreamOptions* options) override;

private:
    YRyxFileAcclaimAsf* m_file = nullptr;
    YString m_fileName;
};

} // namespace ryxsdk_600
