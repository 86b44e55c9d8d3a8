#include "mocap/yryxwritervicon.h"

#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxfilevicon.h"

namespace ryxsdk_600
{

YRyxWriterVicon::YRyxWriterVicon(YRyxSdkManager& manager) : YRyxWriterMotionBase(manager)
{
    m_description = "Vicon C3D File Exporter";
}

IYRyxFileMotionBase* YRyxWriterVicon::CreateFileObject(const char* fileName)
{
    auto* file = new YRyxFileVicon;
    if (file->Open(fileName, "wb") == 0) return file;
    delete file;
    return nullptr;
}

void YRyxWriterVicon::SetWriteOptions(YStreamOptionsMotion* options)
{
    if (!options) return;
    options->SetOption(YStreamOptionsMotion::eUnusedSegments, YStreamOptionsMotion::eOn);
    options->SetOption(YStreamOptionsMotion::eExportGapsAsValidData, YStreamOptionsMotion::eOff);
    options->SetOption(YStreamOptionsMotion::eExportC3DRealFormat, YStreamOptionsMotion::eOn);
    options->SetOption(YStreamOptionsMotion::eExportFromGlobalPosition, YStreamOptionsMotion::eOff);
}

bool YRyxWriterVicon::Write(YRyxScene& scene, YStreamOptions* options)
{
    auto* file = dynamic_cast<YRyxFileVicon*>(m_file);
    if (file && options && options->Is(YStreamOptionsMotion::ClassId))
    {
        const auto& motion = static_cast<const YStreamOptionsMotion&>(*options);
        int first = 0, last = 0;
        if (!YRyxFileVicon::FirstFrameOf(motion.GetStart(), motion.GetFrameRate(), motion.GetFrameCount(), first,
                                         last))
        {
            // Wrapped frame numbers would shift the whole capture in time.
            file->AbandonOutput();
            m_message += "The frames to export do not fit the 16-bit frame numbers of a C3D file.\n";
            m_error.SetLastErrorID(eUnidentifiedError);
            return false;
        }
    }
    const bool ok = YRyxWriterMotionBase::Write(scene, options);
    // The base's Write closed the file; the file object lives until FileClose.
    file = dynamic_cast<YRyxFileVicon*>(m_file);
    if (file)
        for (const std::string& line : file->GetMessages())
            m_message += line.c_str();
    return ok;
}

} // namespace ryxsdk_600
