/*
 * Sets up the shared marker writer for AOA or MCD output: the constructor's flag picks the
 * description and format name, while both kinds print through the same file class.
 */
#include "mocap/yryxwriteradaptiveoptics.h"

#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxfileadaptiveoptics.h"

namespace ryxsdk_600
{

YRyxWriterAdaptiveOptics::YRyxWriterAdaptiveOptics(YRyxSdkManager& manager, bool mcd)
    : YRyxWriterMotionBase(manager), m_mcd(mcd)
{
    m_description = mcd ? "Superfluo MCD File Exporter" : "Adaptive Optics AOA File Exporter";
}

IYRyxFileMotionBase* YRyxWriterAdaptiveOptics::CreateFileObject(const char* fileName)
{
    auto* file = new YRyxFileAdaptiveOptics;
    // Zero means the file opened; on any other result the object is deleted here and the caller
    // gets null.
    if (file->Open(fileName, "w") == 0) return file;
    delete file;
    return nullptr;
}

void YRyxWriterAdaptiveOptics::SetWriteOptions(YStreamOptionsMotion* options)
{
    if (options)
        options->SetOption(YStreamOptionsMotion::eExportFromGlobalPosition, YStreamOptionsMotion::eOff);
}

} // namespace ryxsdk_600
