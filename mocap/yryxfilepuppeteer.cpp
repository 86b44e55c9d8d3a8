// The VPM file: segment headers and rows read and printed.
#include "mocap/yryxfilepuppeteer.h"

#include <string>

#include "mocap/yryxmotiontextio.h"

namespace ryxsdk_600
{

thread_local YToken YRyxFilePuppeteer::mMain[] = {{"Segment:", 0}, {"Frames:", 0}, {"Frame Time:", 0}, {"", 0}};
const char* const YRyxFilePuppeteer::mType = "VPM";
const char* const YRyxFilePuppeteer::mDel = " \t\r\n";
const char* const YRyxFilePuppeteer::mCom = "";

namespace
{
constexpr double kInch = 2.54;
constexpr double kPerCentimetre = 0.3937007874015748;
} // namespace

YRyxFilePuppeteer::YRyxFilePuppeteer() : YTextFile(mType, mDel, mCom, true, false) {}

YRyxFilePuppeteer::~YRyxFilePuppeteer() = default;

bool YRyxFilePuppeteer::ReadHeader(YString& name, int& frameCount, double& frameTime, bool first, bool& noLine)
{
    // Counted from the start again, so that a note names the line of this pass.
    if (first) m_lineNumber = 0;
    noLine = !(first ? FirstLine() : NextLine());
    if (noLine) return false;
    m_headerLine = GetLineNumber();
    name.Empty();
    // The first block's "Segment:" is the format's mark: without it the file is of another kind.
    const bool marked = Handle(mMain) == 0;
    if (!marked || !GetString(name) || name.IsEmpty())
        return first && !marked ? FailOtherKind("\"Segment:\" and a name expected")
                                : Fail("\"Segment:\" and a name expected");
    if (!NextLine() || Handle(mMain) != 1 || !GetInteger(frameCount) || frameCount < 0)
        return Fail("\"Frames:\" and a count expected");
    // The first block's count is the file's: without a frame it holds no motion.
    if (first && frameCount == 0) return Fail(kYRyxNoFrame);
    if (!NextLine() || Handle(mMain) != 2 || !GetDouble(frameTime, 1.0) || !(frameTime > 0.0))
        return Fail("\"Frame Time:\" and a time above 0 expected");
    return true;
}

bool YRyxFilePuppeteer::SkipWords(int count)
{
    if (!NextLine()) return Fail("column labels missing");
    YString word;
    for (int i = 0; i < count && GetString(word); ++i)
    {
    }
    return true;
}

bool YRyxFilePuppeteer::ReadAnimationHeader()
{
    return SkipWords(9) && SkipWords(9);
}

bool YRyxFilePuppeteer::ReadAnimationFrame(YRyxVector4& translation, YRyxVector4& rotation, YRyxVector4& scaling)
{
    if (!NextLine()) return false;
    double t[3], r[3], s[3];
    if (!GetVector(t, kInch) || !GetVector(r, 1.0) || !GetVector(s, 1.0)) return false;
    translation = YRyxVector4(t[0], t[1], t[2], 1.0);
    rotation = YRyxVector4(r[0], r[1], r[2], 0.0);
    // Scaling is not imported.
    scaling = YRyxVector4(1.0, 1.0, 1.0, 1.0);
    return true;
}

void YRyxFilePuppeteer::PrintHeader(const char* name, int frameCount, double frameTime)
{
    std::string safe = name ? name : "";
    for (char& c : safe)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
    // as the reader's options find a rate's mode: within 0.001 of it
    char time[kNumberTextSize];
    YRyxPrintFrameTime(time, frameTime, 0.001, false);
    Print(0, "%s\t%s\n", "Segment:", safe.c_str());
    Print(0, "%s\t%d\n", "Frames:", frameCount);
    Print(0, "%s\t%s\n", "Frame Time:", time);
}

void YRyxFilePuppeteer::PrintAnimationHeader()
{
    Print(0, "XTRAN\tYTRAN\tZTRAN\tXROT\tYROT\tZROT\tXSCALE\tYSCALE\tZSCALE\n");
    Print(0, "INCHES\tINCHES\tINCHES\tDEGREES\tDEGREES\tDEGREES\tPERCENT\tPERCENT\tPERCENT\n");
}

void YRyxFilePuppeteer::PrintAnimationFrame(const YRyxVector4& translation, const YRyxVector4& rotation,
                                            const YRyxVector4& scaling)
{
    char text[9][kNumberTextSize];
    for (int k = 0; k < 3; ++k)
    {
        PrintNumber(text[k], translation[k] * kPerCentimetre + 0.0, 'g', 6);
        PrintNumber(text[3 + k], rotation[k] + 0.0, 'g', 6);
        PrintNumber(text[6 + k], scaling[k] * 100.0, 'g', 6);
    }
    Print(0, "%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", text[0], text[1], text[2], text[3], text[4], text[5], text[6],
          text[7], text[8]);
}

} // namespace ryxsdk_600
