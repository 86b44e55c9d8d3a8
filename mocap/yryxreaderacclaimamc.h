// YRyxReaderAcclaimAmc: the importer's reader of AMC motion files (format 7). The motion is sampled
// onto the skeleton an ASF read left in the options and merged into the scene under a new take.
#pragma once

#include "foundation/ystringa.h"
#include "io/yryxreader.h"

namespace ryxsdk_600
{

class YRyxFileAcclaimAmc;

class YRyxReaderAcclaimAmc : public YRyxReader
{
public:
    explicit YRyxReaderAcclaimAmc(YRyxSdkManager& manager);
    ~YRyxReaderAcclaimAmc() override;

    bool FileOpen(const char* fileName) override;
    bool FileClose() override;
    bool IsFileOpen() override;
    YStreamOptions* GetReadOptions(bool parseFile) override;
    bool Read(YRyxScene& scene, YStreamOptions* options) override;

    // The file name without folder and extension, followed by " 1", " 2", ... while the scene
    // already has a take of that name.
    static YString GenerateTakeName(YRyxScene& scene, const char* path);

private:
    YRyxFileAcclaimAmc* m_file = nullptr;
    YString m_fileName;
};

} // namespace ryxsdk_600
