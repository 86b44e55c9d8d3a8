/*
 * Supplies the TRC half of the marker import: the file object the base class reads through, and
 * the option presets it applies before handing the options to the caller. The presets end with a
 * search for a time-code file next to the opened file, whose three text lines are checked and
 * turned into a start time that replaces the header's. That search needs the file name stored by
 * FileOpen, so it has to run after a successful open. Two process-wide flags steer it.
 */
#include "mocap/yryxreadermotionanalysistrc.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "foundation/yhelpers.h"
#include "foundation/yposixpath.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/iyryxfilemotionbase.h"
#include "mocap/yryxfilemotionanalysistrc.h"
#include "mocap/ytextfile.h"

namespace ryxsdk_600
{

std::atomic<bool> YRyxReaderMotionAnalysisTrc::smLoadTCFile{true};
std::atomic<bool> YRyxReaderMotionAnalysisTrc::smDoNotAskForTCFile{false};

namespace
{

const char* const kTimeCodeTitle = "Time Code File";

bool IsRegularFile(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// "%d:%d:%d:%d"
bool ScanTimeCode(const char* text, int (&fields)[4])
{
    // The first three numbers must be followed directly by a colon, which is stepped over; what
    // follows the fourth number is not looked at.
    for (int k = 0; k < 4; ++k)
    {
        text = YTextFile::ScanInteger(text, fields[k]);
        if (!text || (k < 3 && *text++ != ':')) return false;
    }
    return true;
}

YTime::ETimeMode ModeOfRate(float rate)
{
    // Written as a negated range test so that NaN, which fails both comparisons, is turned away
    // too: converting it or an oversized value to int would be undefined.
    if (!(rate > -1e9f && rate < 1e9f)) return YTime::eModeGlobal;
    // The cast drops the fraction, so 29.97 selects case 29.
    switch (int(rate))
    {
    case 24:
        return YTime::eMode24;
    case 25:
        return YTime::eModePal;
    case 29:
        return YTime::eModeNtscDrop;
    case 30:
        return YTime::eMode30;
    case 50:
        return YTime::eMode50;
    case 60:
        return YTime::eMode60;
    case 100:
        return YTime::eMode100;
    case 120:
        return YTime::eMode120;
    default:
        return YTime::eModeGlobal;
    }
}

bool StartsWithNoCase(const char* text, const char* prefix)
{
    return YTextFile::CmpTok(text, prefix) != nullptr;
}

} // namespace

YRyxReaderMotionAnalysisTrc::YRyxReaderMotionAnalysisTrc(YRyxSdkManager& manager)
    : YRyxReaderMotionBase(manager)
{
    m_description = "Motion Analysis TRC File Importer";
    m_extension = "TRC";
}

IYRyxFileMotionBase* YRyxReaderMotionAnalysisTrc::CreateFileObject(const char* fileName)
{
    auto* file = new YRyxFileMotionAnalysisTrc;
    // Open returns 0 on success. A failed object is deleted here because the caller sees just the
    // null.
    if (file->Open(fileName, "r") == 0) return file;
    delete file;
    return nullptr;
}

void YRyxReaderMotionAnalysisTrc::SetReadOptions(YStreamOptionsMotion* options)
{
    if (!options) return;
    options->SetOption(YStreamOptionsMotion::eUnusedSegments, YStreamOptionsMotion::eOn);
    options->SetOption(YStreamOptionsMotion::eImportAsOpticalSegments, YStreamOptionsMotion::eOn);
    options->SetOption(YStreamOptionsMotion::eImportSetOccludedToLastValidPosition,
                       YStreamOptionsMotion::eOn);
    // Comes after the base class has set the header's start, so a valid time code wins.
    GetTimeOffset(options);
}

bool YRyxReaderMotionAnalysisTrc::GetTCFileTimecode(FILE* file, YTime& time)
{
    if (!file) return false;
    char lines[3][256];
    for (auto& line : lines)
        if (!std::fgets(line, int(sizeof line), file)) return false;
    int fields[4];
    double rate = 0.0;
    if (!ScanTimeCode(lines[0], fields) || !YTextFile::ScanDouble(lines[2], rate)) return false;
    // Read as "%f" does: single precision.
    const float frameRate = YRyxToKeyValue(rate);
    const int frames = fields[3];
    YTime::ETimeMode mode = ModeOfRate(frameRate);
    if (std::strncmp(lines[1], "SMPTE", 5) == 0)
    {
        if (frames < 0 || float(frames) > frameRate) return false;
    }
    else if (std::strncmp(lines[1], "EBU", 3) == 0)
    {
        // EBU counts 25 frames a second, 0 to 24. The rate line must still parse, but its value is
        // overridden by the PAL mode.
        if (frames < 0 || frames > 24) return false;
        mode = YTime::eModePal;
    }
    else if (StartsWithNoCase(lines[1], "System Clock"))
    {
        // Unlike SMPTE, this kind is refused when the rate matches none of the modes in
        // ModeOfRate.
        if (float(frames) > frameRate || mode == YTime::eModeGlobal) return false;
    }
    else
        return false;
    time.SetTime(fields[0], fields[1], fields[2], frames, 0, mode);
    return true;
}

void YRyxReaderMotionAnalysisTrc::GetTimeOffset(YStreamOptionsMotion* options)
{
    if (!options || !smLoadTCFile) return;
    const YString path = ChangeFileExtension(GetFileName(), ".tc");
    if (!IsRegularFile(path)) return;
    const YString name = YPosixNameOf(path);
    const YStreamMessageBoxCallback ask = options->QuestionBoxCallback;
    if (!smDoNotAskForTCFile)
    {
        const YString question = YString("Load ") + name + "?";
        // Without a callback the answer counts as 1, the "Yes" button, and the file is loaded
        // unasked.
        const int answer = ask ? ask(kTimeCodeTitle, question, "Yes", "No", nullptr, 1) : 1;
        if (answer != 1)
        {
            // The box offered not to ask again: then the files are not looked for any more.
            if (smDoNotAskForTCFile) smLoadTCFile = false;
            return;
        }
    }
    FILE* file = YOpenRegularFile(path);
    if (!file)
    {
        if (ask) ask(kTimeCodeTitle, YFileOpenErrorText(path, false, errno), "Ok", nullptr, nullptr, 1);
        return;
    }
    YTime time;
    const bool valid = GetTCFileTimecode(file, time);
    std::fclose(file);
    if (!valid)
    {
        if (ask) ask(kTimeCodeTitle, name + " is invalid", "Ok", nullptr, nullptr, 1);
        // The options keep the start they had from the header.
        return;
    }
    options->SetStart(time);
}

} // namespace ryxsdk_600
