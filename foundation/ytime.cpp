// Time values: tick arithmetic, composition and decomposition in the time modes, the table of
// named modes with its lookups, the global mode and protocol, and time spans.
#include "foundation/ytime.h"

#include <cmath>
#include <cstring>

namespace ryxsdk_600
{

namespace
{
// Ticks in one second. Hours, minutes and seconds of the real-time modes and the cumulative
// getters are multiples of it, whatever the frame length.
constexpr int64_t T = YTime::kTicksPerSecond;

// Tick arithmetic wraps like the hardware instead of being undefined.
int64_t WrapAdd(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t WrapMul(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// Division rounding toward minus infinity, with the matching non-negative remainder (d > 0).
int64_t FloorDiv(int64_t a, int64_t d, int64_t* remainder)
{
    // C++ division truncates toward zero, so a negative remainder is moved up by one divisor and
    // the quotient down by one: -7 by 3 starts as -2 remainder -1 and ends as -3 remainder 2.
    int64_t q = a / d;
    int64_t r = a % d;
    if (r < 0)
    {
        r += d;
        --q;
    }
    if (remainder) *remainder = r;
    return q;
}

enum class Numbering
{
    Real,      // hours, minutes and seconds of real time
    // Only numbers are dropped, not frames: each minute that is not a multiple of ten starts its
    // numbering at frame 2.
    Drop,      // drop-frame timecode
    Timecode30 // 30 frames to the timecode second, no drop
};

struct ModeTicks
{
    // Length of a frame in ticks. It is a divisor throughout, so the zero row 0 must stay out of
    // reach; Resolve sees to that.
    int64_t frame;
    // Half a frame, rounded down where the frame is odd (962211625 gives 481105812). A cumulative
    // GetField divides by it even in modes whose fields flag is false, so it must not be zero.
    int64_t field;
    bool fields; // fields take part in composition and decomposition
    Numbering numbering;
    int64_t nominal; // frames per timecode second in the drop-frame modes
};

// Indexed by mode 1 to 13.
constexpr ModeTicks kModes[14] = {
    {0, 0, false, Numbering::Real, 0},
    {384884650, 192442325, false, Numbering::Real, 0},
    {461861580, 230930790, false, Numbering::Real, 0},
    {769769300, 384884650, false, Numbering::Real, 0},
    {923723160, 461861580, false, Numbering::Real, 0},
    {962211625, 481105812, false, Numbering::Real, 0},
    {1539538600, 769769300, true, Numbering::Real, 0},
    {1539538600, 769769300, true, Numbering::Drop, 30},
    {1541078334, 770539167, true, Numbering::Drop, 30},
    {1541078334, 770539167, true, Numbering::Timecode30, 0},
    {1847446320, 923723160, true, Numbering::Real, 0},
    {1924423250, 962211625, false, Numbering::Real, 0},
    {46186158, 23093079, false, Numbering::Real, 0},
    {1926349600, 963174800, true, Numbering::Drop, 24},
};

struct ModeRow
{
    double rate;
    const char* rateText;
    YTime::ETimeMode mode;
    // Not unique: 48 and 30 fps share 3, and 30 Drop and 23.976 share 10.
    int legacy;
    const char* name;
    int protocolMask; // 1: offered in timecode display, 2: in frame-count display
    // False on the row that must lose when an old number is turned back into a mode, so 3 reads as
    // 30 fps and 10 as 30 Drop.
    bool legacyMatch;
};

constexpr int kRowCount = 12;
// Row order matters: it is the order of the control list, and the lookups take the first row that
// matches.
constexpr ModeRow kRows[kRowCount] = {
    {120, "120", YTime::eMode120, 8, "120 fps", 3, true},
    {100, "100", YTime::eMode100, 7, "100 fps", 3, true},
    {60, "60", YTime::eMode60, 6, "60 fps", 3, true},
    {50, "50", YTime::eMode50, 5, "50 fps", 3, true},
    {48, "48", YTime::eMode48, 3, "48 fps", 3, false},
    {30, "30", YTime::eMode30, 3, "30 fps", 3, true},
    {29.97002617, "29.97 drop", YTime::eModeNtscDrop, 4, "NTSC Drop", 3, true},
    {29.97002617, "29.97 full", YTime::eModeNtscFull, 9, "NTSC Full", 3, true},
    {25, "25", YTime::eModePal, 2, "PAL", 3, true},
    {24, "24", YTime::eMode24, 1, "24 fps", 3, true},
    {30, "30 Drop", YTime::eMode30Drop, 10, "30 Drop", 0, true},
    {23.976, "23.976", YTime::eMode23976, 10, "23.976 fps", 3, false},
};

// Null for the global mode and for mode 12 as well as for unknown numbers; each caller supplies
// its own fallback.
const ModeRow* FindRow(int mode)
{
    for (const ModeRow& row : kRows)
        if (row.mode == mode) return &row;
    return nullptr;
}

// Mode 12 has no row of the table (no name, no legacy number, offered in no list), but its rate and
// its rate's text are its own: a file or a host that holds 1,000 frames a second gets them back.
constexpr double kRate1000 = 1000.0;
constexpr const char* kRateText1000 = "1000";

// The mode after 0 became the global mode, or null outside 1 to 13.
const ModeTicks* Resolve(YTime::ETimeMode mode, int* resolved = nullptr)
{
    int m = mode == YTime::eModeGlobal ? YTime::GetGlobalTimeMode() : mode;
    // The global mode is stored unchecked and substituted only once, so a global mode of 0 or out
    // of range ends here too.
    if (m < 1 || m > 13) return nullptr;
    if (resolved) *resolved = m;
    return &kModes[m];
}

// For a time before zero only the hours go negative; the other parts count forward from that hour.
struct TimeParts
{
    int64_t hours, minutes, seconds, frames, field, residual;
};

TimeParts Decompose(int64_t ticks, const ModeTicks& m)
{
    TimeParts p{};
    const int64_t F = m.frame;
    int64_t within = 0; // ticks inside the frame, 0 <= within < F
    if (m.numbering == Numbering::Real)
    {
        int64_t rest = 0;
        // Flooring the hours keeps the remainder non-negative, so the plain divisions below are
        // enough: one tick before zero is hour -1, minute 59, second 59, last frame.
        p.hours = FloorDiv(ticks, 3600 * T, &rest);
        p.minutes = rest / (60 * T);
        rest %= 60 * T;
        p.seconds = rest / T;
        rest %= T;
        p.frames = rest / F;
        within = rest % F;
    }
    else
    {
        // Timecode modes number whole frames counted from zero, because their frames do not line
        // up with real seconds.
        int64_t count = FloorDiv(ticks, F, &within);
        int64_t rest = 0;
        if (m.numbering == Numbering::Timecode30)
        {
            // 108000 is 30 x 3600 frames. At 29.97 frames a second they last about 3603.6 real
            // seconds, so these hours drift from the cumulative ones.
            p.hours = FloorDiv(count, 108000, &rest);
            p.minutes = rest / 1800;
            rest %= 1800;
            p.seconds = rest / 30;
            p.frames = rest % 30;
        }
        else
        {
            const int64_t n = m.nominal;
            // An hour drops 2 numbers in 54 of its 60 minutes, hence the 108: 107892 frames at 30
            // to the second, 86292 at 24.
            p.hours = FloorDiv(count, 3600 * n - 108, &rest);
            // A ten-minute block has one full minute and nine short ones: 1800 + 9 x 1798 = 17982
            // frames at 30 to the second.
            int64_t tens = rest / (600 * n - 18);
            rest %= 600 * n - 18;
            int64_t minute = 0;
            if (rest >= 60 * n)
            {
                // a dropping minute: its first frame number is 2
                rest -= 60 * n;
                // With n = 30, frame 1800 leaves a rest of 0 after the full minute, so this gives
                // minute 1, and the 2 added next makes it 00:01:00:02, the label right after
                // 00:00:59:29.
                minute = 1 + rest / (60 * n - 2);
                rest = rest % (60 * n - 2) + 2;
            }
            p.minutes = tens * 10 + minute;
            p.seconds = rest / n;
            p.frames = rest % n;
        }
    }
    // Field and residual are both measured from the start of the frame: three quarters of the way
    // in, the field is 1 (in modes with fields) and the residual 75.
    p.field = m.fields ? within / m.field : 0;
    p.residual = within * 100 / F;
    return p;
}

// Components are widened first: hostile text may hand in any int.
int64_t Compose(int64_t h, int64_t mi, int64_t s, int64_t f, int64_t e, const ModeTicks& m)
{
    const int64_t F = m.frame;
    // A zero length makes the field argument count for nothing in modes without fields.
    const int64_t E = m.fields ? m.field : 0;
    int64_t ticks = 0;
    if (m.numbering == Numbering::Real)
    {
        // Parts are not range-checked but simply add up, so 90 seconds equals 1 minute 30.
        ticks = WrapMul(h, 3600 * T);
        ticks = WrapAdd(ticks, WrapMul(mi, 60 * T));
        ticks = WrapAdd(ticks, WrapMul(s, T));
        ticks = WrapAdd(ticks, WrapMul(f, F));
    }
    else
    {
        int64_t count = 0;
        if (m.numbering == Numbering::Timecode30)
        {
            count = WrapAdd(WrapAdd(WrapMul(h, 108000), WrapMul(mi, 1800)), WrapAdd(WrapMul(s, 30), f));
        }
        else
        {
            const int64_t n = m.nominal;
            const int64_t tens = mi / 10;
            const int64_t r = mi % 10;
            // The same hour and ten-minute block sizes as in Decompose; the two must change
            // together or labels stop converting back to the same frame.
            count = WrapAdd(WrapMul(h, 3600 * n - 108), WrapMul(tens, 600 * n - 18));
            if (r == 0)
            {
                count = WrapAdd(count, WrapAdd(WrapMul(s, n), f));
            }
            else
            {
                // frame numbers 0 and 1 of second 0 do not exist in a dropping minute
                int64_t fPrime = s == 0 ? f - 2 : f;
                // The full first minute plus the short ones before this one. With n = 30,
                // 00:01:01:00 becomes 1800 + 0 here, 0 from the next line, then 28 x 1 and frame
                // 0: count 1828.
                int64_t inMinute = WrapAdd(60 * n, WrapMul(r - 1, 60 * n - 2));
                // Together with the next line this gives n x s - 2 for any second from 1 on, since
                // only second 0 is two frames short.
                inMinute = WrapAdd(inMinute, WrapMul(2, s - 1 > 0 ? s - 1 : 0));
                inMinute = WrapAdd(inMinute, WrapMul(n - 2, s));
                // The clamp maps the missing labels 00:01:00:00 and 00:01:00:01 to the same frame
                // as 00:01:00:02.
                inMinute = WrapAdd(inMinute, fPrime > 0 ? fPrime : 0);
                count = WrapAdd(count, inMinute);
            }
        }
        ticks = WrapMul(count, F);
    }
    return WrapAdd(ticks, WrapMul(e, E));
}

// Hundredths of a frame in ticks; a positive residual rounds up to the next tick.
int64_t ResidualTicks(int64_t residual, int64_t F)
{
    // Rounding up makes a residual survive the truncation in Decompose: 1 hundredth of 1847446320
    // is 18474463.2 ticks; 18474464 reads back as 1, while 18474463 would read back as 0.
    return WrapAdd(WrapMul(residual, F), 99) / 100;
}

} // namespace

// Consulted on each call that passes eModeGlobal. Changing it alters how ticks are read and
// composed from then on, not the ticks already stored.
int YTime::gsGlobalTimeMode = YTime::eMode30;
int YTime::gsGlobalTimeProtocol = YTime::eProtocolFrameCount;

// Under a mode that does not resolve, the time keeps its old value.
void YTime::SetTime(int hours, int minutes, int seconds, int frames, int fields, ETimeMode mode)
{
    if (const ModeTicks* m = Resolve(mode)) mTicks = Compose(hours, minutes, seconds, frames, fields, *m);
}

void YTime::SetTime(int hours, int minutes, int seconds, int frames, int fields, int residual, ETimeMode mode)
{
    // The residual is hundredths of a whole frame and is added on top of any fields.
    if (const ModeTicks* m = Resolve(mode))
        mTicks =
            WrapAdd(Compose(hours, minutes, seconds, frames, fields, *m), ResidualTicks(residual, m->frame));
}

// On false none of the output arguments has been written.
bool YTime::GetTime(int64_t& hours, int64_t& minutes, int64_t& seconds, int64_t& frames, int64_t& field,
                    int64_t& residual, ETimeMode mode) const
{
    const ModeTicks* m = Resolve(mode);
    if (!m) return false;
    TimeParts p = Decompose(mTicks, *m);
    hours = p.hours;
    minutes = p.minutes;
    seconds = p.seconds;
    frames = p.frames;
    field = p.field;
    residual = p.residual;
    return true;
}

int64_t YTime::GetHour(bool cumulative, ETimeMode mode) const
{
    // A cumulative count needs no mode and truncates toward zero, whereas the hour part is
    // floored: half an hour before zero gives 0 here but -1 as a part.
    if (cumulative) return mTicks / (3600 * T);
    const ModeTicks* m = Resolve(mode);
    return m ? Decompose(mTicks, *m).hours : 0;
}

int64_t YTime::GetMinute(bool cumulative, ETimeMode mode) const
{
    if (cumulative) return mTicks / (60 * T);
    const ModeTicks* m = Resolve(mode);
    return m ? Decompose(mTicks, *m).minutes : 0;
}

int64_t YTime::GetSecond(bool cumulative, ETimeMode mode) const
{
    if (cumulative) return mTicks / T;
    const ModeTicks* m = Resolve(mode);
    return m ? Decompose(mTicks, *m).seconds : 0;
}

int64_t YTime::GetFrame(bool cumulative, ETimeMode mode) const
{
    const ModeTicks* m = Resolve(mode);
    if (!m) return 0;
    // The cumulative count is of real frames, without the dropped numbers: 00:01:00:02 in NTSC
    // Drop is frame 1800.
    return cumulative ? mTicks / m->frame : Decompose(mTicks, *m).frames;
}

int64_t YTime::GetField(bool cumulative, ETimeMode mode) const
{
    const ModeTicks* m = Resolve(mode);
    if (!m) return 0;
    return cumulative ? mTicks / m->field : Decompose(mTicks, *m).field;
}

int64_t YTime::GetResidual(ETimeMode mode) const
{
    const ModeTicks* m = Resolve(mode);
    return m ? Decompose(mTicks, *m).residual : 0;
}

YTime YTime::GetFramedTime(bool round) const
{
    const ModeTicks* m = Resolve(eModeGlobal);
    if (!m) return *this; // no frame length to snap to under an unknown global mode
    // the frame count truncates toward zero, so a negative time keeps the frame above it
    const int64_t into = mTicks % m->frame;
    const int64_t frame = mTicks - into;
    // Rounds up from exactly half a frame, compared without doubling. With a 10-tick frame, 14
    // gives 10 and 15 gives 20; for a negative time the remainder is never positive, so -16 stays
    // at -10.
    if (round && into >= m->frame - into) return YTime(WrapAdd(frame, m->frame));
    return YTime(frame);
}

double YTime::GetSecondDouble() const
{
    return static_cast<double>(mTicks) / static_cast<double>(T);
}

void YTime::SetSecondDouble(double seconds)
{
    // The conversion drops any fraction of a tick. NaN has to be tested first, as it would fail
    // both range comparisons and reach the cast; the upper bound is 2^63 because a double cannot
    // hold INT64_MAX exactly.
    const double ticks = seconds * static_cast<double>(T);
    // out-of-range seconds (damaged input) saturate instead of being undefined
    if (std::isnan(ticks))
        mTicks = 0;
    else if (ticks >= 9223372036854775808.0)
        mTicks = INT64_MAX;
    else if (ticks <= -9223372036854775808.0)
        mTicks = INT64_MIN;
    else
        mTicks = static_cast<int64_t>(ticks);
}

YTime YTime::operator+(const YTime& other) const
{
    return YTime(WrapAdd(mTicks, other.mTicks));
}

YTime YTime::operator-(const YTime& other) const
{
    return YTime(static_cast<int64_t>(static_cast<uint64_t>(mTicks) - static_cast<uint64_t>(other.mTicks)));
}

// Multiplies raw tick counts, so 2 ticks by 3 ticks is 6 ticks; one operand serves as a plain
// number.
YTime YTime::operator*(const YTime& other) const
{
    return YTime(WrapMul(mTicks, other.mTicks));
}

YTime YTime::operator*(int factor) const
{
    return YTime(WrapMul(mTicks, factor));
}

YTime YTime::operator/(const YTime& other) const
{
    // a zero divisor gives 0 instead of trapping; the one overflowing quotient wraps
    if (other.mTicks == 0) return YTime(0);
    // INT64_MIN divided by -1 does not fit and would be undefined; the wrapped product gives
    // INT64_MIN again.
    if (other.mTicks == -1) return YTime(WrapMul(mTicks, -1));
    // The quotient is a ratio held as ticks: two seconds by one second gives a time of 2 ticks.
    return YTime(mTicks / other.mTicks);
}

double YTime::GetFrameRate(ETimeMode mode)
{
    int m = mode == eModeGlobal ? gsGlobalTimeMode : mode;
    if (m == eMode1000) return kRate1000;
    const ModeRow* row = FindRow(m);
    // Unknown modes count as 30 frames a second, so a caller cannot tell them from a real 30.
    return row ? row->rate : 30.0;
}

YTime::ETimeMode YTime::ConvertFrameRateToTimeMode(double rate, double tolerance)
{
    // Starts at 1 because mode 0 would report the global mode's rate. The lowest-numbered mode
    // inside the tolerance wins, not the nearest: 24 with a tolerance of 1 finds PAL's 25 first.
    for (int m = 1; m <= 13; ++m)
    {
        double r = GetFrameRate(static_cast<ETimeMode>(m));
        if (r >= rate - tolerance && r <= rate + tolerance) return static_cast<ETimeMode>(m);
    }
    // Here eModeGlobal means that no rate matched.
    return eModeGlobal;
}

YTime::ETimeMode YTime::GetGlobalTimeMode()
{
    return static_cast<ETimeMode>(gsGlobalTimeMode);
}

void YTime::SetGlobalTimeMode(ETimeMode mode)
{
    if (gsGlobalTimeMode != mode) gsGlobalTimeMode = mode;
}

YTime::ETimeProtocol YTime::GetGlobalTimeProtocol()
{
    return static_cast<ETimeProtocol>(gsGlobalTimeProtocol);
}

void YTime::SetGlobalTimeProtocol(ETimeProtocol protocol)
{
    if (gsGlobalTimeProtocol != protocol) gsGlobalTimeProtocol = protocol;
}

bool YTimeSpan::operator&(const YTime& time) const
{
    // The ends are put in order first, so a backward span holds the same times as a forward one.
    // The upper end is excluded, so an empty span holds nothing.
    const YTime low = mStart < mStop ? mStart : mStop;
    const YTime high = mStart < mStop ? mStop : mStart;
    return time >= low && time < high;
}

YTimeSpan YTimeSpan::operator&(const YTimeSpan& other) const
{
    // a span whose stop equals its start counts as forward
    const bool forward = mStop >= mStart;
    // Spans running in opposite directions have no intersection, even where they cover the same
    // times.
    if (forward != (other.mStop >= other.mStart)) return YTimeSpan();
    YTimeSpan result;
    if (forward)
    {
        result.mStart = mStart > other.mStart ? mStart : other.mStart;
        result.mStop = mStop < other.mStop ? mStop : other.mStop;
    }
    else
    {
        // In a backward span the start is the later end, so the minimum and maximum change places.
        result.mStart = mStart < other.mStart ? mStart : other.mStart;
        result.mStop = mStop > other.mStop ? mStop : other.mStop;
    }
    // Disjoint spans come out with their direction reversed. Forward spans that merely touch give
    // an empty span at the shared point, but backward ones give the default span, since equal ends
    // count as forward.
    if ((result.mStop >= result.mStart) != forward) return YTimeSpan();
    return result;
}

bool YTimeSpan::operator!=(const YTimeSpan& other) const
{
    return mStart != other.mStart || mStop != other.mStop;
}

YTime::ETimeMode YTime_GetGlobalTimeMode()
{
    return YTime::GetGlobalTimeMode();
}
void YTime_SetGlobalTimeMode(YTime::ETimeMode mode)
{
    YTime::SetGlobalTimeMode(mode);
}
YTime::ETimeProtocol YTime_GetGlobalTimeFormat()
{
    return YTime::GetGlobalTimeProtocol();
}
void YTime_SetGlobalTimeFormat(YTime::ETimeProtocol protocol)
{
    YTime::SetGlobalTimeProtocol(protocol);
}

const char* YTime_GetGlobalFrameRateString(YTime::ETimeMode mode)
{
    if (mode == YTime::eMode1000) return kRateText1000;
    // The global mode is not resolved here, unlike in GetFrameRate: eModeGlobal yields an empty
    // string.
    const ModeRow* row = FindRow(mode);
    return row ? row->rateText : "";
}

const char* YTime_GetGlobalTimeModeString(YTime::ETimeMode mode)
{
    return YTime_GetTimeModeName(mode);
}

const char* YTime_GetTimeModeName(YTime::ETimeMode mode)
{
    const ModeRow* row = FindRow(mode);
    return row ? row->name : "";
}

YTime::ETimeMode YTime_GetTimeModeFromFrameRate(const char* text)
{
    if (text)
        for (const ModeRow& row : kRows)
            if (std::strcmp(row.rateText, text) == 0 || std::strcmp(row.name, text) == 0) return row.mode;
    if (text && std::strcmp(text, kRateText1000) == 0) return YTime::eMode1000;
    return YTime::eMode30;
}

int YTime_GetOldTimeModeCorrespondance(YTime::ETimeMode mode)
{
    const ModeRow* row = FindRow(mode);
    // The fallback 3 reads back as 30 fps, so mode 12 does not survive a trip through the old
    // numbers.
    return row ? row->legacy : 3;
}

YTime::ETimeMode YTime_GetTimeModeFromOldValue(int legacy)
{
    for (const ModeRow& row : kRows)
        if (row.legacy == legacy && row.legacyMatch) return row.mode;
    return YTime::eMode30;
}

namespace
{
int ProtocolMask(YTime::ETimeProtocol protocol)
{
    if (protocol == YTime::eProtocolTimecode) return 1;
    if (protocol == YTime::eProtocolFrameCount) return 2;
    // A protocol with no display of its own matches no row: the control list is then empty and the
    // index -1.
    return 0;
}
} // namespace

// The buffer's size is not passed in, so the caller must provide room: with this table either list
// takes 86 bytes, terminator included.
char* YTime_GetControlStringList(char* buffer, YTime::ETimeProtocol protocol)
{
    if (!buffer) return buffer;
    buffer[0] = '\0';
    const int mask = ProtocolMask(protocol);
    if (mask == 0) return buffer;
    for (int i = 0; i < kRowCount; ++i)
    {
        if (!(kRows[i].protocolMask & mask)) continue;
        std::strcat(buffer, kRows[i].name);
        // Comparing with the last row avoids a trailing separator only because that row is offered
        // in both displays; a last row with a partial mask would leave one behind.
        if (i != kRowCount - 1) std::strcat(buffer, "~");
    }
    return buffer;
}

int YTime_GetFrameRateStringListIndex(YTime::ETimeMode mode)
{
    // Uses the global protocol, so the index fits a control list built with that same protocol.
    // Rows that are not offered take no position: 24 fps is 9 and 23.976 is 10, with 30 Drop
    // between them skipped.
    const int mask = ProtocolMask(YTime::GetGlobalTimeProtocol());
    int position = 0;
    for (const ModeRow& row : kRows)
    {
        if (!(row.protocolMask & mask)) continue;
        if (row.mode == mode) return position;
        ++position;
    }
    return -1;
}

} // namespace ryxsdk_600
