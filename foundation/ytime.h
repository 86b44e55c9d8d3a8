// Time values (ticks), time spans, the time modes with their lookup table and the global
// time mode and protocol; also the text forms of a time and the strict 64-bit integer parser.
#pragma once

#include <cstdint>
#include <compare>

namespace ryxsdk_600
{

class YTime
{
public:
    // Stored in files as its number.
    enum ETimeMode : int
    {
        eModeGlobal = 0,
        eMode120 = 1,
        eMode100 = 2,
        eMode60 = 3,
        eMode50 = 4,
        eMode48 = 5,
        eMode30 = 6,
        eMode30Drop = 7,
        eModeNtscDrop = 8,
        eModeNtscFull = 9,
        eModePal = 10,
        eMode24 = 11,
        eMode1000 = 12,
        eMode23976 = 13
    };

    enum ETimeProtocol : int
    {
        eProtocolTimecode = 0,
        eProtocolFrameCount = 1,
        eProtocolGlobal = 2
    };

    static constexpr int64_t kTicksPerSecond = 46186158000LL;
    static const YTime kPlusInfinity;  // the largest value
    static const YTime kMinusInfinity; // its negation; the value below it means minus infinity too

    constexpr YTime() = default;
    constexpr explicit YTime(int64_t ticks) : mTicks(ticks) {}

    constexpr int64_t Get() const { return mTicks; }
    constexpr void Set(int64_t ticks) { mTicks = ticks; }

    // Composition from clock components in a mode (0 = the global mode); a mode outside
    // 1 to 13 leaves the time unchanged. The residual is in hundredths of a frame.
    void SetTime(int hours, int minutes, int seconds, int frames, int fields, ETimeMode mode = eModeGlobal);
    void SetTime(int hours, int minutes, int seconds, int frames, int fields, int residual,
                 ETimeMode mode = eModeGlobal);
    // Decomposition; false, with nothing written, for a mode outside 1 to 13.
    bool GetTime(int64_t& hours, int64_t& minutes, int64_t& seconds, int64_t& frames, int64_t& field,
                 int64_t& residual, ETimeMode mode = eModeGlobal) const;

    int64_t GetHour(bool cumulative, ETimeMode mode = eModeGlobal) const;
    int64_t GetMinute(bool cumulative, ETimeMode mode = eModeGlobal) const;
    int64_t GetSecond(bool cumulative, ETimeMode mode = eModeGlobal) const;
    int64_t GetFrame(bool cumulative, ETimeMode mode = eModeGlobal) const;
    int64_t GetField(bool cumulative, ETimeMode mode = eModeGlobal) const;
    int64_t GetResidual(ETimeMode mode = eModeGlobal) const;
    YTime GetFramedTime(bool round) const;

    double GetSecondDouble() const;
    void SetSecondDouble(double seconds);

    // Plain 64-bit tick arithmetic; overflow wraps, division truncates toward zero.
    YTime operator+(const YTime& other) const;
    YTime operator-(const YTime& other) const;
    YTime operator*(const YTime& other) const;
    YTime operator*(int factor) const;
    YTime operator/(const YTime& other) const;
    constexpr auto operator<=>(const YTime&) const = default;

    static double GetFrameRate(ETimeMode mode);
    static ETimeMode ConvertFrameRateToTimeMode(double rate, double tolerance);

    static ETimeMode GetGlobalTimeMode();
    static void SetGlobalTimeMode(ETimeMode mode);
    static ETimeProtocol GetGlobalTimeProtocol();
    static void SetGlobalTimeProtocol(ETimeProtocol protocol);

    // Text forms. The buffer must hold the text: 32 bytes hold every text of every detail.
    char* GetTimeString(char* buffer, int detail, ETimeMode mode = eModeGlobal,
                        ETimeProtocol protocol = eProtocolGlobal) const;
    // Leaves the time unchanged when the text is refused; never changes the text.
    void SetTimeString(const char* text, ETimeMode mode = eModeGlobal,
                       ETimeProtocol protocol = eProtocolGlobal);

private:
    int64_t mTicks = 0;

    static int gsGlobalTimeMode;
    static int gsGlobalTimeProtocol;
};

inline constexpr YTime YTime::kPlusInfinity{INT64_MAX};
inline constexpr YTime YTime::kMinusInfinity{-INT64_MAX};

class YTimeSpan
{
public:
    constexpr YTimeSpan() = default;
    constexpr YTimeSpan(YTime start, YTime stop) : mStart(start), mStop(stop) {}

    constexpr YTime GetStart() const { return mStart; }
    constexpr YTime GetStop() const { return mStop; }
    constexpr void SetStart(YTime start) { mStart = start; }
    constexpr void SetStop(YTime stop) { mStop = stop; }
    constexpr void Set(YTime start, YTime stop)
    {
        mStart = start;
        mStop = stop;
    }

    // True when the time lies from the smaller end (included) to the larger (excluded).
    bool operator&(const YTime& time) const;
    // Intersection of two spans of the same direction; 0 to 0 when empty or opposed.
    YTimeSpan operator&(const YTimeSpan& other) const;
    bool operator!=(const YTimeSpan& other) const;

private:
    YTime mStart;
    YTime mStop;
};

// Lookups over the table of named modes (mode 12 has no row).
YTime::ETimeMode YTime_GetGlobalTimeMode();
void YTime_SetGlobalTimeMode(YTime::ETimeMode mode);
YTime::ETimeProtocol YTime_GetGlobalTimeFormat();
void YTime_SetGlobalTimeFormat(YTime::ETimeProtocol protocol);
const char* YTime_GetGlobalFrameRateString(YTime::ETimeMode mode);
const char* YTime_GetGlobalTimeModeString(YTime::ETimeMode mode);
const char* YTime_GetTimeModeName(YTime::ETimeMode mode);
YTime::ETimeMode YTime_GetTimeModeFromFrameRate(const char* text);
int YTime_GetOldTimeModeCorrespondance(YTime::ETimeMode mode);
YTime::ETimeMode YTime_GetTimeModeFromOldValue(int legacy);
// Writes the "~"-joined names offered in the protocol; the buffer must hold 128 bytes.
char* YTime_GetControlStringList(char* buffer, YTime::ETimeProtocol protocol);
// Position of the mode in the list above for the global protocol; -1 when it is not listed.
int YTime_GetFrameRateStringListIndex(YTime::ETimeMode mode);

// Saturating tick arithmetic for code that works near plus and minus infinity: a result beyond
// the 64-bit range sticks at the largest or the smallest value instead of wrapping.
constexpr YTime YTimeAddSat(YTime a, YTime b)
{
    int64_t r;
    if (__builtin_add_overflow(a.Get(), b.Get(), &r)) return YTime(b.Get() > 0 ? INT64_MAX : INT64_MIN);
    return YTime(r);
}
constexpr YTime YTimeSubSat(YTime a, YTime b)
{
    int64_t r;
    if (__builtin_sub_overflow(a.Get(), b.Get(), &r)) return YTime(b.Get() < 0 ? INT64_MAX : INT64_MIN);
    return YTime(r);
}
constexpr YTime YTimeMulSat(YTime a, int64_t factor)
{
    int64_t r;
    if (__builtin_mul_overflow(a.Get(), factor, &r))
        return YTime((a.Get() < 0) != (factor < 0) ? INT64_MIN : INT64_MAX);
    return YTime(r);
}
// Seconds from one time to another, exact in ticks for any two times: the distance is taken in
// unsigned ticks, so even the span from minus to plus infinity keeps its sign and size.
inline double YTimeSecondsBetween(YTime from, YTime to)
{
    const auto f = static_cast<uint64_t>(from.Get());
    const auto t = static_cast<uint64_t>(to.Get());
    const double ticksPerSecond = static_cast<double>(YTime::kTicksPerSecond);
    return to >= from ? static_cast<double>(t - f) / ticksPerSecond
                      : -(static_cast<double>(f - t) / ticksPerSecond);
}
// Ticks given as a double, truncated toward zero; NaN gives 0.
constexpr YTime YTimeFromTicksSat(double ticks)
{
    if (!(ticks == ticks)) return YTime(0);
    if (ticks >= 9223372036854775808.0) return YTime(INT64_MAX);
    if (ticks <= -9223372036854775808.0) return YTime(INT64_MIN);
    return YTime(static_cast<int64_t>(ticks));
}

// 1 and the value for an optional "-" followed by decimal digits only ("-" alone is 0); else 0.
int atoi64(const char* text, int64_t* result);

} // namespace ryxsdk_600
