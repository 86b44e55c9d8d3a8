// The AOA and MCD marker file.
#include "mocap/yryxfileadaptiveoptics.h"

#include "mocap/yryxmotiontextio.h"

#include <cstring>

namespace ryxsdk_600
{

// Reads and prints marker motion as plain text: one line with the frame count, marker count and
// rate, then one line of X, Y and Z per marker, frame after frame. ReadHeader must come first, as
// it leaves the cursor on the counts' line and stores the counts that ReadAnimationFrame uses in
// its errors. The file holds no marker names, so they are made up from the marker's position.
// Printing writes the same layout, with blanks around "=" because the reader expects it as a word
// of its own.
YRyxFileAdaptiveOptics::YRyxFileAdaptiveOptics() : YTextFile("AOA", " \t\r\n", nullptr, true, false) {}

YRyxFileAdaptiveOptics::~YRyxFileAdaptiveOptics() = default;

YString YRyxFileAdaptiveOptics::GetReadPosition()
{
    return YRyxTextReadPosition(*this);
}

YString YRyxFileAdaptiveOptics::GetReadCause()
{
    return GetFailure();
}

// Compares without regard to case, so "HZ" passes for "Hz". The word is used up even when it
// differs, so a caller cannot try another word in its place.
bool YRyxFileAdaptiveOptics::ExpectWord(const char* word)
{
    YString read;
    return GetString(read) && read.CompareNoCase(word) == 0;
}

bool YRyxFileAdaptiveOptics::ReadHeader(int& markerCount, YTime& start, int& frameCount, double& frameRate,
                                        double& scale)
{
    // Counted from the start again, so that an error names the line of this pass.
    m_lineNumber = 0;
    ClearFailure();
    if (!FirstLine()) return Fail("empty file");
    YString word;
    // Nothing before the counts' line shows a file to be of the format; a line that starts with one
    // of its counts ("frames", "markers", alone or with "=") does, even when it is malformed.
    bool marked = false;
    for (;;)
    {
        if (!GetString(word)) return marked ? Fail("a word expected") : FailOtherKind("a word expected");
        // Only the first word of a line is tested, and lines that start otherwise are passed over
        // as preamble.
        if (word.CompareNoCase("frames") == 0) break;
        for (const char* count : {"frames", "markers"})
        {
            const size_t length = std::strlen(count);
            // Catches a count glued to its sign: in "frames=100" the first 6 characters match and
            // the next is "=". Such a line marks the format but does not end the search, so the
            // file then fails as a malformed one of this kind.
            marked = marked || word.CompareNoCase(count) == 0 ||
                     (word.GetLen() > length && word.Left(unsigned(length)).CompareNoCase(count) == 0 && word[unsigned(length)] == '=');
        }
        if (!NextLine())
            return marked ? Fail("\"frames = F markers = M Hz = R\" missing")
                          : FailOtherKind("\"frames = F markers = M Hz = R\" missing");
    }
    int frames = 0, markers = 0;
    double rate = 0.0;
    if (!ExpectWord("=") || !GetInteger(frames) || frames < 0) return Fail("\"frames =\" and a count expected");
    if (!ExpectWord("markers") || !ExpectWord("=") || !GetInteger(markers) || markers < 0)
        return Fail("\"markers =\" and a count expected");
    if (!ExpectWord("Hz") || !ExpectWord("=") || !GetDouble(rate, 1.0)) return Fail("\"Hz =\" and a rate expected");
    if (!YRyxIsUsableFrameRate(rate)) return Fail("frame rate out of range");
    if (frames == 0) return Fail(kYRyxNoFrame);
    if (markers == 0) return Fail(kYRyxNoMarker);
    // Weighs the counts against the bytes left in the file, so a header that promises more than
    // can follow is refused before the caller gets its numbers.
    if (!YRyxMarkerCountsFit(markers, frames, GetRemainingBytes())) return Fail(kYRyxCountsPastEnd);
    m_frameCount = frames;
    // The members and results are set only after every check has passed, so a refused header
    // leaves the caller's values alone. The frame counter restarts with each header.
    m_framesRead = 0;
    m_markerCount = markers;
    markerCount = markers;
    frameCount = frames;
    frameRate = rate;
    start = YTime();
    scale = 1.0;
    return true;
}

bool YRyxFileAdaptiveOptics::ReadAnimationHeader(YArrayTemplate<YString*>& names, bool)
{
    // Null entries are skipped but still counted: with the second of three missing, the others
    // become "Marker1" and "Marker3".
    for (int i = 0; i < names.GetCount(); ++i)
    {
        if (!names[i]) continue;
        *names[i] = "Marker";
        *names[i] += i + 1;
    }
    return true;
}

// Appends the markers to the array, so those read before a failure remain in it, while time and
// frame move on only after a complete frame.
bool YRyxFileAdaptiveOptics::ReadAnimationFrame(YArrayTemplate<YRyxVector4>& points, int markerCount,
                                                YTime& time, int& frame, YTime period,
                                                bool exactZeroIsOccluded)
{
    for (int i = 0; i < markerCount; ++i)
    {
        double x = 0.0, y = 0.0, z = 0.0;
        if (!NextLine() || !GetDouble(x, 1.0) || !GetDouble(y, 1.0) || !GetDouble(z, 1.0))
        {
            YString what = "marker ";
            what += i + 1;
            what += ": X, Y and Z";
            return Fail(YRyxFrameCause(m_framesRead + 1, m_frameCount, IsAtEnd(), what.ToChars()).ToChars());
        }
        // A marker at exactly 0 0 0 counts as occluded only when the caller asks for it; the flag
        // travels as the point's fourth component, 1 for occluded.
        const bool occluded = exactZeroIsOccluded && x == 0.0 && y == 0.0 && z == 0.0;
        points.Add(YRyxVector4(x, y, z, occluded ? 1.0 : 0.0));
    }
    ++m_framesRead;
    ++frame;
    time = time + period;
    return true;
}

void YRyxFileAdaptiveOptics::PrintHeader(int markerCount, YTime, int frameCount, double frameRate, double)
{
    char rate[kNumberTextSize];
    Print(0, "frames = %d markers = %d Hz = %s\n", frameCount, markerCount,
          PrintNumber(rate, frameRate, 'g', 6));
}

void YRyxFileAdaptiveOptics::PrintAnimationFrame(YRyxVector4* points, int count, YTime, int)
{
    // The whole frame is gathered in one buffer and written with a single call; X and Y are
    // followed by a blank and Z by the line's end.
    m_frameText.clear();
    char number[kNumberTextSize];
    for (int i = 0; i < count; ++i)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            m_frameText += PrintNumber(number, points[i][axis], 'g', 6);
            m_frameText += axis < 2 ? ' ' : '\n';
        }
    }
    WriteText(m_frameText.data(), m_frameText.size());
}

} // namespace ryxsdk_600
