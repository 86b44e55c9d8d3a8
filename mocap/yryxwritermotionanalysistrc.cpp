/*
 * Supplies the TRC-specific parts of a marker export: it opens the output file, rewrites marker
 * names into the form the file carries, and forces three motion options to fixed values.
 */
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
    // Open returns 0 on success; the caller then owns the opened object, while a failed one is
    // deleted here and null returned.
    if (file->Open(fileName, "w") == 0) return file;
    delete file;
    return nullptr;
}

std::string YRyxWriterMotionAnalysisTrc::Form(const std::string& name)
{
    std::string form = YRyxNoControls(name, true);
    // The reader's own name of an unnamed marker ("*Unnamed_3") is kept: it reads back so in its place.
    const bool own = form.starts_with("*Unnamed_") && form.size() > 9 &&
                     form.find_first_not_of("0123456789", 9) == std::string::npos;
    // Only the exact form with digits to the end escapes this: "*Unnamed_3a" becomes
    // "*unnamed_3a", and so does a bare "*Unnamed_", whose size is just 9.
    for (size_t at = form.find("Unnamed"); !own && at != std::string::npos; at = form.find("Unnamed", at + 1))
        form[at] = 'u';
    // The result is never empty, even for an empty name.
    return form.empty() ? std::string("_") : form;
}

void YRyxWriterMotionAnalysisTrc::SetWriteOptions(YStreamOptionsMotion* options)
{
    if (!options) return;
    options->SetOption(YStreamOptionsMotion::eUnusedSegments, YStreamOptionsMotion::eOn);
    options->SetOption(YStreamOptionsMotion::eExportGapsAsValidData, YStreamOptionsMotion::eOff);
    options->SetOption(YStreamOptionsMotion::eExportFromGlobalPosition, YStreamOptionsMotion::eOff);
}

} // namespace ryxsdk_600
