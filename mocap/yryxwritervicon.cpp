/*
 * Supplies the C3D side of the marker export, while the base class's Write drives the run and
 * calls these hooks. CanWrite is asked before pivots are baked or anything is printed, and a
 * refusal leaves its reason in m_error. Form shapes the marker names ahead of the header, and
 * FileSays is read after the footer, while m_file still exists.
 */
#include "mocap/yryxwritervicon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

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
    // On success the caller owns the object; on failure it is deleted here, and FileCreate turns
    // the null into its error.
    if (file->Open(fileName, "wb") == 0) return file;
    delete file;
    return nullptr;
}

// "Arm:L " becomes "Arm_L", and a name of blanks alone becomes "_".
std::string YRyxWriterVicon::Form(const std::string& name)
{
    std::string form = name;
    std::replace(form.begin(), form.end(), ':', '_');
    while (!form.empty() && form.back() == ' ')
        form.pop_back();
    return form.empty() ? std::string("_") : form;
}

void YRyxWriterVicon::SetWriteOptions(YStreamOptionsMotion* options)
{
    if (!options) return;
    options->SetOption(YStreamOptionsMotion::eUnusedSegments, YStreamOptionsMotion::eOn);
    // With this off, Write sets a point's fourth value to 1.0 where the occlusion curve exceeds
    // 0.5.
    options->SetOption(YStreamOptionsMotion::eExportGapsAsValidData, YStreamOptionsMotion::eOff);
    options->SetOption(YStreamOptionsMotion::eExportC3DRealFormat, YStreamOptionsMotion::eOn);
    options->SetOption(YStreamOptionsMotion::eExportFromGlobalPosition, YStreamOptionsMotion::eOff);
}

bool YRyxWriterVicon::CanWrite(int markerCount, const YRyxExportFrames& frames)
{
    int first = 0, last = 0;
    if (markerCount > 32767)
    {
        std::string text = "A C3D file holds at most 32767 markers: the export has " +
                           std::to_string(markerCount) + ". Select fewer markers.";
        m_error.SetLastError(eFileNotCreated, text.c_str());
        return false;
    }
    if (YRyxFileVicon::FirstFrameOf(frames.start, frames.rate, frames.count, first, last)) return true;
    // Wrapped frame numbers would shift the whole capture in time.
    const double number = std::floor(frames.start.GetSecondDouble() * frames.rate + 0.5);
    char text[320];
    std::snprintf(text, sizeof text,
                  "The frames to export, %.0f to %.0f, do not fit the 16-bit frame numbers of a C3D file "
                  "(-32768 to 32767): export a start time nearer 0 or fewer frames.",
                  number, number + double(frames.count) - 1.0);
    m_error.SetLastError(eFileNotCreated, text);
    return false;
}

YString YRyxWriterVicon::FileSays() const
{
    YString said;
    // A null m_file also fails the cast, giving empty text.
    if (auto* file = dynamic_cast<YRyxFileVicon*>(m_file))
        for (const std::string& line : file->GetMessages())
            said += line.c_str();
    return said;
}

} // namespace ryxsdk_600
