// The TRC marker file.
#include "mocap/yryxfilemotionanalysistrc.h"

#include <climits>
#include <cmath>

#include "mocap/yryxmotiontextio.h"

namespace ryxsdk_600
{

namespace
{
// Reads and writes marker motion as tab-separated text. A read runs ReadHeader, then
// ReadAnimationHeader for the marker names, then ReadAnimationFrame once per frame line, since
// each step goes on from the line where the last one stopped. ReadHeader also sets the frame
// counters that ReadAnimationFrame uses to word a refusal. The blank is not a delimiter, so a
// marker name may hold blanks, and MatchWord passes over them itself. On the writing side,
// PrintHeader and PrintAnimationHeader lay out the columns that PrintAnimationFrame fills line by
// line.
const char* const kTrcDelimiters = "\t\r\n";
} // namespace

YRyxFileMotionAnalysisTrc::YRyxFileMotionAnalysisTrc()
    : YTextFile("TRC", kTrcDelimiters, nullptr, true, false)
{
}

YRyxFileMotionAnalysisTrc::~YRyxFileMotionAnalysisTrc() = default;

YString YRyxFileMotionAnalysisTrc::GetReadPosition()
{
    return YRyxTextReadPosition(*this);
}

YString YRyxFileMotionAnalysisTrc::GetReadCause()
{
    return GetFailure();
}

void YRyxFileMotionAnalysisTrc::SkipBlanks()
{
    while (*m_cursor == ' ')
        ++m_cursor;
}

// A failed match passes over the blanks but leaves the cursor on the word, so a caller can try one
// word after another, as the units do.
bool YRyxFileMotionAnalysisTrc::MatchWord(const char* word)
{
    SkipBlanks();
    const char* after = CmpTok(m_cursor, word);
    // The word must end where the match ends; otherwise "m" would also be found at the start of
    // "mm".
    if (!after || (*after != '\0' && *after != ' ' && !Find(m_delimiters, *after))) return false;
    m_cursor += after - m_cursor;
    SkipDelimiters();
    return true;
}

bool YRyxFileMotionAnalysisTrc::NextWord(YString& word)
{
    // Runs on over line ends, so a list of names or labels may be spread over several lines; false
    // means that no line is left.
    while (!GetString(word))
        if (!NextLine()) return false;
    return true;
}

bool YRyxFileMotionAnalysisTrc::ReadHeader(int& markerCount, YTime& start, int& frameCount, double& frameRate,
                                           double& scale)
{
    // Counted from the start again, so that an error names the line of this pass.
    m_lineNumber = 0;
    ClearFailure();
    if (!FirstLine()) return Fail("empty file");
    int type = 0;
    YString any;
    // The first word is the format's mark: without it the file is of another kind.
    const bool marked = MatchWord("PathFileType");
    if (!marked || !GetInteger(type) || (type != 3 && type != 4) || !MatchWord("(X/Y/Z)"))
    {
        const char* cause = "\"PathFileType 3 (X/Y/Z)\" or \"PathFileType 4 (X/Y/Z)\" expected";
        return marked ? Fail(cause) : FailOtherKind(cause);
    }
    SkipBlanks();
    // The file name must be there but is read only to get past it.
    if (!GetString(any)) return Fail("file name after \"(X/Y/Z)\" expected");
    if (!NextLine()) return Fail("header cut short");
    // The order is fixed: each match moves the cursor to the next column, so a missing or
    // misplaced column is refused under its own name.
    for (const char* word : {"DataRate", "CameraRate", "NumFrames", "NumMarkers", "Units"})
        if (!MatchWord(word)) return FailMissing(word);
    // Type 4 names the original columns; a type 3 header may name them too, and then its first
    // frame counts as well.
    bool original = true;
    // After the first miss the remaining words are not tried. A type 3 header naming only some of
    // these columns thus counts as having none, and the start keeps its default.
    for (const char* word : {"OrigDataRate", "OrigDataStartFrame", "OrigNumFrames"})
        if (original && !MatchWord(word))
        {
            if (type == 4) return FailMissing(word);
            original = false;
        }
    if (!NextLine()) return Fail("header cut short");
    double rate = 0.0, cameraRate = 0.0;
    int frames = 0, markers = 0;
    if (!GetDouble(rate, 1.0) || !YRyxIsUsableFrameRate(rate)) return Fail("DataRate: a frame rate expected");
    if (!GetDouble(cameraRate, 1.0)) return Fail("CameraRate: a number expected");
    if (!GetInteger(frames) || frames < 0) return Fail("NumFrames: a count expected");
    if (!GetInteger(markers) || markers < 0) return Fail("NumMarkers: a count expected");
    double unit = 0.0;
    if (MatchWord("mm"))
        unit = 0.1;
    else if (MatchWord("cm"))
        unit = 1.0;
    else if (MatchWord("m"))
        unit = 100.0;
    else
        return Fail("Units: m, cm or mm expected");
    YTime first;
    if (original)
    {
        double originalRate = 0.0;
        int startFrame = 0, originalFrames = 0;
        // Frame numbers count from 1, so start frame 31 becomes position 30, timed with DataRate
        // rather than the original rate. If these values cannot be read, type 3 keeps the default
        // start while type 4 is refused.
        if (GetDouble(originalRate, 1.0) && GetInteger(startFrame) && GetInteger(originalFrames))
            first = YRyxFrameTime(double(startFrame) - 1.0, rate);
        else if (type == 4)
            return Fail("OrigDataRate, OrigDataStartFrame and OrigNumFrames: numbers expected");
    }
    if (frames == 0) return Fail(kYRyxNoFrame);
    if (markers == 0) return Fail(kYRyxNoMarker);
    // Both counts are held against the bytes left in the file before the caller gets them, so a
    // damaged header cannot announce more markers than the file could hold.
    if (!YRyxMarkerCountsFit(markers, frames, GetRemainingBytes())) return Fail(kYRyxCountsPastEnd);
    // The results are handed over only here, after the last check: a refused header leaves the
    // caller's variables and the frame counters as they were.
    m_frameCount = frames;
    m_framesRead = 0;
    markerCount = markers;
    frameCount = frames;
    frameRate = rate;
    start = first;
    scale = unit;
    return true;
}

bool YRyxFileMotionAnalysisTrc::FailMissing(const char* word)
{
    YString cause = "\"";
    cause += word;
    cause += "\" expected";
    return Fail(cause.ToChars());
}

bool YRyxFileMotionAnalysisTrc::ReadAnimationHeader(YArrayTemplate<YString*>& names, bool)
{
    if (!NextLine()) return Fail("marker names missing");
    if (!MatchWord("Frame#")) return FailMissing("Frame#");
    if (!MatchWord("Time")) return FailMissing("Time");
    YString word;
    for (int i = 0; i < names.GetCount(); ++i)
    {
        if (!NextWord(word))
        {
            YString cause = "name of marker ";
            cause += i + 1;
            cause += " of ";
            cause += names.GetCount();
            cause += " missing";
            return Fail(cause.ToChars());
        }
        // blanks that end the line after the last name are no part of it
        if (*m_cursor == '\0')
        {
            // "Hip  " becomes "Hip". The loop stops at one character, so a word of blanks alone
            // keeps one blank, which turns into '_' below.
            unsigned length = word.GetLen();
            while (length > 1 && word[length - 1] == ' ')
                --length;
            word = YString(word.ToChars(), length);
        }
        if (word.Find("Unnamed") >= 0)
        {
            // The number is the marker's place in the list, whatever number the file gave, so the
            // third marker becomes "*Unnamed_3".
            word = "*Unnamed_";
            word += i + 1;
        }
        else
        {
            char* text = word.Buffer();
            for (unsigned k = 0; k < word.GetLen(); ++k)
                if (text[k] == ' ') text[k] = '_';
        }
        // A null entry still uses up its name, which keeps the names after it in step with their
        // markers.
        if (names[i]) *names[i] = word;
    }
    if (!NextLine()) return Fail("X, Y and Z labels missing");
    // Just the first letter is compared, in either case: "X1" and "x7" both pass for the first
    // marker.
    for (int i = 0; i < names.GetCount(); ++i)
        for (const char axis : {'x', 'y', 'z'})
            if (!NextWord(word) || YAsciiToLower(word[0u]) != axis)
            {
                YString cause = "X, Y and Z labels of marker ";
                cause += i + 1;
                cause += " expected";
                return Fail(cause.ToChars());
            }
    return true;
}

bool YRyxFileMotionAnalysisTrc::ParseFrame(YArrayTemplate<YRyxVector4>& points, int markerCount, int& number,
                                           double& seconds, int& damaged)
{
    damaged = 0;
    char c = 0;
    if (!GetInteger(number) || !GetChar(c) || !IsWhite(c) || !GetDouble(seconds, 1.0)) return false;
    // A line that ends with the time holds no marker (other writers leave such frames).
    if (*m_cursor == '\0') return true;
    if (!GetChar(c) || !IsWhite(c)) return false;
    // Markers as long as the line allows; empty fields cut short by the line's end make no marker.
    // Past the header's markers, empty fields (trailing tabs) make no marker unless one with a value
    // follows. A marker whose values the line's end cuts short, or anything else in a field, is
    // damage: the frame is refused rather than read without its markers.
    const int first = points.GetCount();
    // The points go after those already in the array, so marker numbers and the final cut count
    // from this length.
    int kept = first;
    for (;;)
    {
        double xyz[3] = {0.0, 0.0, 0.0};
        int empty = 0, values = 0;
        bool whole = true;
        const int marker = points.GetCount() - first + 1;
        // The separator before Y and Z is taken, but an empty field is recognised by peeking at
        // the next one, which stays for the next axis. "1, tab, tab, 3" thus gives X 1, Y empty
        // and Z 3.
        for (int axis = 0; axis < 3 && whole; ++axis)
        {
            // A value ends at a separator, after which the line may end.
            if (axis > 0 && (!GetChar(c) || (IsWhite(c) && *m_cursor == '\0')))
                whole = false;
            else if (axis > 0 && !IsWhite(c))
                damaged = marker;
            else if (PeakChar(c) && IsWhite(c))
                ++empty;
            else if (GetDouble(xyz[axis], 1.0))
            {
                ++values;
                continue;
            }
            else if (*m_cursor == '\0')
                whole = false;
            else
                damaged = marker;
            if (damaged) return false;
        }
        if (!whole && values > 0)
        {
            damaged = marker;
            return false;
        }
        if (!whole) break;
        // One empty coordinate is enough to mark the point as occluded, with 1 as the fourth
        // component; the empty coordinate stays 0.
        YTextFileAppend(points, YRyxVector4(xyz[0], xyz[1], xyz[2], empty > 0 ? 1.0 : 0.0));
        // With 2 markers in the header, empty third and fourth ones are appended but kept stays 2.
        // A fifth with a value raises it to 5, so the two empty ones before it survive and the
        // fifth keeps its column.
        if (empty < 3 || points.GetCount() <= markerCount) kept = points.GetCount();
        if (!PeakChar(c)) break;
        if (!IsWhite(c))
        {
            damaged = points.GetCount() - first;
            return false;
        }
        // Takes the separator between two markers. If the line ends right after it, the next round
        // finds no field and leaves the loop without a point.
        GetChar(c);
    }
    points.SetCount(kept);
    return true;
}

bool YRyxFileMotionAnalysisTrc::ReadAnimationFrame(YArrayTemplate<YRyxVector4>& points, int markerCount, YTime& time,
                                                   int& frame, YTime, bool)
{
    // Every tab counts inside a frame line.
    const char* saved = NextLine() ? SetDel("") : nullptr;
    int number = 0, damaged = 0;
    double seconds = 0.0;
    const bool ok = saved && ParseFrame(points, markerCount, number, seconds, damaged);
    // Put back on success and failure alike, because the delimiters belong to the file object and
    // outlast this call.
    if (saved) SetDel(saved);
    if (!ok)
    {
        YString what = "frame number, time and X Y Z fields";
        if (damaged)
        {
            what = "marker ";
            what += damaged;
            what += ": X, Y and Z";
        }
        // The counter rises only after a good frame, so the refused one is the next: after 9 good
        // frames the message speaks of frame 10.
        return Fail(YRyxFrameCause(m_framesRead + 1, m_frameCount, IsAtEnd(), what.ToChars()).ToChars());
    }
    ++m_framesRead;
    frame = number;
    // The time comes from the line's own time field, not from its frame number and the rate.
    time.SetSecondDouble(seconds);
    return true;
}

void YRyxFileMotionAnalysisTrc::PrintHeader(int markerCount, YTime start, int frameCount, double frameRate,
                                            double)
{
    // Two decimals where they hold the rate ("30.00"), every digit it needs elsewhere ("23.976"): a
    // rate cut to two decimals would read back as another one, its frames drifting from the keys.
    char rate[kNumberTextSize];
    PrintExactNumber(rate, frameRate, 'f', 2);
    // The first frame's number, rounded with halves up.
    const double first = std::floor(start.GetSecondDouble() * frameRate + 1.0 + 0.5);
    // Converting NaN or a value outside int's range to int is undefined in C++, so these cases are
    // settled before the cast. A start of 1 second at 30 frames per second gives 31.
    const int startFrame = std::isnan(first)          ? 1
                           : first >= double(INT_MAX) ? INT_MAX
                           : first <= double(INT_MIN) ? INT_MIN
                                                      : int(first);
    Print(0, "PathFileType\t4\t(X/Y/Z)\tDorvane\t\n");
    Print(0, "DataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\t"
             "OrigDataRate\tOrigDataStartFrame\tOrigNumFrames\t\n");
    Print(0, "%s\t%s\t%d\t%d\tmm\t%s\t%d\t%d\t\n", rate, rate, frameCount, markerCount, rate, startFrame,
          frameCount);
}

void YRyxFileMotionAnalysisTrc::PrintAnimationHeader(YArrayTemplate<YString*>& names)
{
    std::string text = "Frame#\tTime\t";
    for (int i = 0; i < names.GetCount(); ++i)
    {
        const char* name = names[i] ? names[i]->ToChars() : "";
        for (const char* p = name; *p; ++p)
        {
            // Unsigned, because where char is signed the bytes of non-ASCII letters are negative
            // and would pass for control characters.
            const auto c = static_cast<unsigned char>(*p);
            text += c < 0x20 || c == 0x7F ? '_' : char(c);
        }
        // The name stands over the X column; the other tabs pass over Y and Z, keeping names and
        // values aligned.
        text += "\t\t\t";
    }
    // The two tabs skip the frame and time columns, which carry no label.
    text += "\n\t\t";
    for (int i = 1; i <= names.GetCount(); ++i)
    {
        const std::string n = std::to_string(i);
        text += "X" + n + "\tY" + n + "\tZ" + n + "\t";
    }
    text += "\n\n";
    WriteText(text.data(), text.size());
}

void YRyxFileMotionAnalysisTrc::PrintAnimationFrame(YRyxVector4* points, int count, YTime time, int frame)
{
    char number[kNumberTextSize];
    // The text is a member so that its memory is reused from frame to frame.
    m_frameText = std::to_string(frame);
    m_frameText += '\t';
    m_frameText += PrintNumber(number, time.GetSecondDouble(), 'f', 3);
    for (int i = 0; i < count; ++i)
    {
        if (points[i][3] > 0.5)
        {
            // A tab goes before each value, so three tabs alone are three empty fields, which
            // ParseFrame reads back as an occluded point.
            m_frameText += "\t\t\t";
            continue;
        }
        for (int axis = 0; axis < 3; ++axis)
        {
            m_frameText += '\t';
            m_frameText += PrintNumber(number, points[i][axis] * 10.0, 'f', 5);
        }
    }
    m_frameText += " \n";
    WriteText(m_frameText.data(), m_frameText.size());
}

} // namespace ryxsdk_600
