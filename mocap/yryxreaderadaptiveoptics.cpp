/*
 * Supplies the format's part of the marker reader: a flag picks the description and extension for
 * MCD or AOA, while both kinds open through the same file class and get the same three option
 * settings.
 */
#include "mocap/yryxreaderadaptiveoptics.h"

#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxfileadaptiveoptics.h"

namespace ryxsdk_600
{

YRyxReaderAdaptiveOptics::YRyxReaderAdaptiveOptics(YRyxSdkManager& manager, bool mcd)
    : YRyxReaderMotionBase(manager)
{
    m_description = mcd ? "Superfluo MCD File Importer" : "Adaptive Optics AOA File Importer";
    m_extension = mcd ? "MCD" : "AOA";
}

IYRyxFileMotionBase* YRyxReaderAdaptiveOptics::CreateFileObject(const char* fileName)
{
    auto* file = new YRyxFileAdaptiveOptics;
    // Open gives 0 on success, and the caller then owns the file; one that does not open is
    // deleted here and reported as null.
    if (file->Open(fileName, "r") == 0) return file;
    delete file;
    return nullptr;
}

void YRyxReaderAdaptiveOptics::SetReadOptions(YStreamOptionsMotion* options)
{
    if (!options) return;
    options->SetOption(YStreamOptionsMotion::eImportAsOpticalSegments, YStreamOptionsMotion::eOn);
    options->SetOption(YStreamOptionsMotion::eImportExactZeroAsOccluded, YStreamOptionsMotion::eOn);
    options->SetOption(YStreamOptionsMotion::eImportSetOccludedToLastValidPosition,
                       YStreamOptionsMotion::eOn);
}

} // namespace ryxsdk_600
