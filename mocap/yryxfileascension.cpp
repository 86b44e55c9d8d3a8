// The BRD file: line parsing and printing, and the per-sensor sample lists.
#include "mocap/yryxfileascension.h"

#include <algorithm>
#include <cmath>

namespace ryxsdk_600
{

// Turns text lines into single sensor samples and back, and holds the samples of one sensor in a
// vector sorted by frame. ReadLine walks the cursor of the YTextFile base through the fields in a
// fixed order, and PrintLine writes that same order. Samples enter a YNodeEntry either one by one
// in sorted position, or appended unsorted and put right by one call of Finish. FindFrameEntry
// relies on ascending frames, so Finish has to run between appending and looking up.
const char* const YRyxFileAscension::mType = "BRD";
const char* const YRyxFileAscension::mDel = " \t\r\n";
const char* const YRyxFileAscension::mCom = "";

void YNodeEntry::AddFrameEntry(const YFrameEntry& entry)
{
    auto at = std::lower_bound(mFrames.begin(), mFrames.end(), entry.mFrame,
                               [](const YFrameEntry& e, int frame) { return e.mFrame < frame; });
    if (at != mFrames.end() && at->mFrame == entry.mFrame)
        *at = entry;
    else
        mFrames.insert(at, entry);
}

void YNodeEntry::Finish()
{
    // The sort must be stable: entries of one frame keep their reading order, which is what lets
    // the loop below take the later one.
    std::stable_sort(mFrames.begin(), mFrames.end(),
                     [](const YFrameEntry& a, const YFrameEntry& b) { return a.mFrame < b.mFrame; });
    // Of equal frames the last one read wins.
    size_t kept = 0;
    // Compacts in place; kept never passes i, so no unread entry is overwritten. Frames 4, 4, 7
    // become 4, 7 with the values of the second 4.
    for (size_t i = 0; i < mFrames.size(); ++i)
    {
        if (kept > 0 && mFrames[kept - 1].mFrame == mFrames[i].mFrame)
            mFrames[kept - 1] = mFrames[i];
        else
            mFrames[kept++] = mFrames[i];
    }
    mFrames.resize(kept);
}

// With frames 1, 3, 5 and hint 0, asking for 3 answers true and sets the hint to 2; asking for 4
// then stops at 5 and leaves 2. Frames before the hint are not searched, so callers ask in
// ascending order or reset it.
bool YNodeEntry::FindFrameEntry(int frame, YRyxVector4& position, YRyxQuaternion& orientation, int& hint) const
{
    if (hint < 0) hint = 0;
    for (int i = hint; i < int(mFrames.size()); ++i)
    {
        const YFrameEntry& entry = mFrames[size_t(i)];
        if (entry.mFrame == frame)
        {
            position = entry.mPosition;
            orientation = entry.mOrientation;
            hint = i + 1;
            return true;
        }
        if (entry.mFrame > frame)
        {
            hint = i;
            return false;
        }
    }
    return false;
}

YRyxFileAscension::YRyxFileAscension() : YTextFile(mType, mDel, mCom, true, false) {}

YRyxFileAscension::~YRyxFileAscension() = default;

bool YRyxFileAscension::GetLetter(char letter)
{
    // A letter run together with its number, as in "P1.5", is refused.
    if (m_cursor[0] != letter || (m_cursor[1] != '\0' && !Find(m_delimiters, m_cursor[1]))) return false;
    ++m_cursor;
    SkipDelimiters();
    return true;
}

bool YRyxFileAscension::ReadLine(int& frame, int& sensor, YRyxVector4& position, YRyxQuaternion& orientation,
                                 YTime& time, bool first, bool& noLine)
{
    if (first) m_lineNumber = 0;
    noLine = !(first ? FirstLine() : NextLine());
    if (noLine) return false;
    double xyz[3], q[4], seconds = 0.0, microseconds = 0.0;
    // The file has no header: a first line that does not start as a record (frame, sensor, "P")
    // shows nothing of the format.
    if (!GetInteger(frame) || !GetInteger(sensor))
        return first ? FailOtherKind("frame and sensor numbers expected") : Fail("frame and sensor numbers expected");
    if (!GetLetter('P'))
        return first ? FailOtherKind("\"P\" and three numbers expected") : Fail("\"P\" and three numbers expected");
    if (!GetVector(xyz, 1.0)) return Fail("\"P\" and three numbers expected");
    if (!GetLetter('Q')) return Fail("\"Q\" and four numbers expected");
    for (double& value : q)
        if (!GetDouble(value, 1.0)) return Fail("\"Q\" and four numbers expected");
    if (!GetDouble(seconds, 1.0) || !GetDouble(microseconds, 1.0))
        return Fail("seconds and microseconds expected");
    // Position, orientation and time are set only once the whole line has parsed; frame and sensor
    // may already have changed on a failure.
    position = YRyxVector4(xyz[0], xyz[1], xyz[2], 0.0);
    orientation = YRyxQuaternion(q[0], q[1], q[2], q[3]);
    // Added as seconds: two saturated times would overflow when summed.
    time.SetSecondDouble(seconds + microseconds * 1e-6);
    return true;
}

void YRyxFileAscension::PrintLine(int frame, int sensor, const YRyxVector4& position,
                                  const YRyxQuaternion& orientation, YTime time)
{
    const double total = time.GetSecondDouble();
    // Truncation goes toward zero, so both parts share a sign: -1.25 gives -1 and -250000, which
    // ReadLine adds up to -1.25 again.
    const double seconds = std::trunc(total);
    char text[9][kNumberTextSize];
    const double values[9] = {position[0],    position[1],    position[2],    orientation[0],
                              orientation[1], orientation[2], orientation[3], seconds,
                              (total - seconds) * 1000000.0};
    // Adding 0.0 turns a negative zero into plain zero, so no "-0" is printed.
    for (int k = 0; k < 9; ++k)
        PrintNumber(text[k], values[k] + 0.0, 'g', 6);
    Print(0, "%d\t%d\tP\t%s\t%s\t%s\tQ\t%s\t%s\t%s\t%s\t%s\t%s\n", frame, sensor, text[0], text[1], text[2], text[3],
          text[4], text[5], text[6], text[7], text[8]);
}

} // namespace ryxsdk_600
