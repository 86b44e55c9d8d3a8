// YRyxReaderMotionAnalysisHtr: reads an HTR file into a skeleton of limb nodes keyed frame by frame
// in a take named after the file, with the base position kept as a rest pose.
#pragma once

#include "foundation/ystringa.h"
#include "io/yryxreader.h"

namespace ryxsdk_600
{

class YRyxFileMotionAnalysisHtr;

class YRyxReaderMotionAnalysisHtr : public YRyxReader
{
public:
    explicit YRyxReaderMotionAnalysisHtr(YRyxSdkManager& manager);
    ~YRyxReaderMotionAnalysisHtr() override;

    // Closes a file still open first.
    bool FileOpen(const char* fileName) override;
    bool FileClose() override;
    bool IsFileOpen() override;
    // New motion options from the header; null with error 3 or 0.
    YStreamOptions* GetReadOptions(bool parseFile) override;
    bool Read(YRyxScene& scene, YStreamOptions* options) override;

    YRyxFileMotionAnalysisHtr* GetFile() const { return m_file; }

private:
    YRyxFileMotionAnalysisHtr* m_file = nullptr;
    YString m_fileName;
};

} // namespace ryxsdk_600
