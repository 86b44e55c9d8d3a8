#include "mocap/yryxwritermotionanalysistrc.h"

#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxfilemotionanalysistrc.h"

namespace ryxsdk_600
{

YRyxWriterMotionAnalysisTrc::YRyxWriterMotionAnalysisTrc(YRyxSdkManager& manager)
    : YRyxWriterMotionBase(manager)
{
    m_description = "Motion Analysis TRC File Exporter";
}

IYRyxFileMotionBase* YRyxWriterMotionAnalysisTrc::CreateFileObject(const char* fileName)
{
    auto* file = new YRyxFileMotionAnalysisTrc;
    if (file->Open(fileName, "w") == 0) return file;
    delete file;
    return nullptr;
}

void YRyxWriterMotionAnalysisTrc::SetWriteOptions(YStreamOptionsMotion* options)
{
    if (!options) return;
    options->SetOption(YStreamOptionsMotion::eUnusedSegments, YStreamOptionsMotion::eOn);
    options->SetOption(YStreamOptionsMotion::eExportGapsAsValidData, YStreamOptionsMotion::eOff);
    options->SetOption(YStreamOptionsMotion::eExportFromGlobalPosition, YStreamOptionsMotion::eOff);
}

} // namespace ryxsdk_600
