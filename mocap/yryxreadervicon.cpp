/*
 * Supplies the motion reader base with what is particular to C3D: the opened file object and the
 * import defaults, the last of which needs that file to be in m_file already.
 */
#include "mocap/yryxreadervicon.h"

#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxfilevicon.h"

namespace ryxsdk_600
{

YRyxReaderVicon::YRyxReaderVicon(YRyxSdkManager& manager) : YRyxReaderMotionBase(manager)
{
    m_description = "Vicon C3D File Importer";
    m_extension = "C3D";
}

IYRyxFileMotionBase* YRyxReaderVicon::CreateFileObject(const char* fileName)
{
    auto* file = new YRyxFileVicon;
    // Open returns 0 on success; a file that does not open is deleted here, so the caller gets an
    // opened object or null.
    if (file->Open(fileName, "rb") == 0) return file;
    delete file;
    return nullptr;
}

void YRyxReaderVicon::SetReadOptions(YStreamOptionsMotion* options)
{
    if (!options) return;
    options->SetOption(YStreamOptionsMotion::eUnusedSegments, YStreamOptionsMotion::eOn);
    options->SetOption(YStreamOptionsMotion::eImportAsOpticalSegments, YStreamOptionsMotion::eOn);
    options->SetOption(YStreamOptionsMotion::eImportSetOccludedToLastValidPosition, YStreamOptionsMotion::eOn);
    options->SetOption(YStreamOptionsMotion::eImportActorPrefix, YStreamOptionsMotion::eOn);
    // The cast also yields null for a null m_file, and the start is then left alone.
    if (auto* file = dynamic_cast<YRyxFileVicon*>(m_file)) file->GetTimeOffset(options);
}

} // namespace ryxsdk_600
