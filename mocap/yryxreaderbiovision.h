// YRyxReaderBiovision: reads a BVH file into a skeleton of limb nodes keyed frame by frame in a
// take named after the file.
#pragma once

#include "foundation/ystringa.h"
#include "io/yryxreader.h"

namespace ryxsdk_600
{

class YRyxFileBiovision;

class YRyxReaderBiovision : public YRyxReader
{
public:
    explicit YRyxReaderBiovision(YRyxSdkManager& manager);
    ~YRyxReaderBiovision() override;

    // Closes a file still open first.
    bool FileOpen(const char* fileName) override;
    bool FileClose() override;
    bool IsFileOpen() override;
    // New motion options from the motion header; null with error 3 or 0.
    YStreamOptions* GetReadOptions(bool parseFile) override;
    bool Read(YRyxScene& scene, YStreamOptions* options) override;

private:
    YRyxFileBiovision* m_file = nullptr;
    YString m_fileName;
};

} // namespace ryxsdk_600
