// Time text: writing a time as timecode or frame count at six levels of detail, parsing those
// texts back, and the strict 64-bit integer parser of frame counts.
#include "foundation/ytime.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

namespace ryxsdk_600
{

namespace
{
constexpr size_t kMaxText = 18; // longer texts are refused

// Two values count as minus infinity, -INT64_MAX and the INT64_MIN one below it, so a comparison
// for equality would miss the second.
bool IsMinusInfinity(int64_t ticks)
{
    return ticks <= -INT64_MAX;
}

// atoi without its undefined overflow: leading space, a sign, digits; saturates to int.
int64_t ReadInt(const char* p)
{
    // A null pointer reads as 0; SetTimeString relies on this for fields its text does not hold.
    if (!p) return 0;
    // isspace is undefined for negative values other than EOF, hence the cast where char is
    // signed.
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int64_t value = 0;
    // Once past INT_MAX the value stops growing but the remaining digits are still consumed. The
    // largest it can reach is about ten times INT_MAX, which fits in 64 bits and is clamped below.
    for (; *p >= '0' && *p <= '9'; ++p)
        if (value <= INT_MAX) value = value * 10 + (*p - '0');
    if (negative) value = -value;
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : value;
}

// Skips the same space and sign as ReadInt, then counts digits with leading zeros included, which
// the numeric value alone cannot show.
int DigitCount(const char* p)
{
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (*p == '-' || *p == '+') ++p;
    int n = 0;
    while (p[n] >= '0' && p[n] <= '9')
        ++n;
    return n;
}

// Hundredths written after a dot: ".5" is 50, ".25" is 25, ".123" is 12.
int64_t ReadHundredths(const char* token)
{
    int64_t value = ReadInt(token);
    while (value > 99 || value < -99)
        value /= 10;
    // ".5" and ".05" both read as 5; only the one-digit form is scaled, giving 50 and 5.
    if (DigitCount(token) == 1) value *= 10;
    return value;
}

// Needed for the residual in SetTimeString, a sum of two parts that can pass the int range even
// though each part fits.
int ClampToInt(int64_t v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// The four dash tables are indexed directly by detail, so entry 0 is only a filler and callers
// must check for 1 to 6 first.
const char* kPlusTimecode[7] = {
    "", "---", "---:--", "---:--:--", "---:--:--.--", "---:--:--.--", "---:--:--.-- (--)"};
const char* kMinusTimecode[7] = {
    "", "- ---", "- ---:--", "- ---:--:--", "- ---:--:--.--", "- ---:--:--.--", "- ---:--:--.-- (--)"};
const char* kPlusFrames[7] = {"", "---", "---", "---", "---", "  ---", "  --- (--)"};
const char* kMinusFrames[7] = {"", "---", "---", "---", "---", "- ---", "- --- (--)"};

} // namespace

// The text is built in a local array and copied out at the end. An unknown detail or protocol
// therefore gives an empty string, as does a mode that GetTime rejects.
char* YTime::GetTimeString(char* buffer, int detail, ETimeMode mode, ETimeProtocol protocol) const
{
    if (!buffer) return buffer;
    buffer[0] = '\0';
    const int proto = protocol == eProtocolGlobal ? gsGlobalTimeProtocol : protocol;
    const bool infinite = mTicks == INT64_MAX || IsMinusInfinity(mTicks);
    const bool knownDetail = detail >= 1 && detail <= 6;
    char text[64] = "";

    if (proto == eProtocolTimecode)
    {
        int64_t h, m, s, f, e, r;
        if (!GetTime(h, m, s, f, e, r, mode)) return buffer;
        if (infinite)
        {
            // the decomposition means nothing here: dashes in the shape of the detail
            if (knownDetail)
                std::snprintf(text, sizeof text, "%s", (mTicks > 0 ? kPlusTimecode : kMinusTimecode)[detail]);
        }
        else
        {
            // "%lld" expects long long, while int64_t may be a plain long on some platforms.
            const long long H = h, M = m, S = s, Fr = f, R = r;
            switch (detail)
            {
            case 1:
                std::snprintf(text, sizeof text, "%03lld", H);
                break;
            case 2:
                std::snprintf(text, sizeof text, "%03lld:%02lld", H, M);
                break;
            case 3:
                std::snprintf(text, sizeof text, "%03lld:%02lld:%02lld", H, M, S);
                break;
            case 4:
                std::snprintf(text, sizeof text, "%03lld:%02lld:%02lld.%02lld", H, M, S, Fr);
                break;
            case 5:
                std::snprintf(text, sizeof text,
                              R ? "%03lld:%02lld:%02lld.%02lld*" : "%03lld:%02lld:%02lld.%02lld", H, M, S,
                              Fr);
                break;
            case 6:
                std::snprintf(text, sizeof text, "%03lld:%02lld:%02lld.%02lld (%02lld)", H, M, S, Fr, R);
                break;
            default:
                break;
            }
        }
        // an empty text stays empty rather than losing its terminator
        if (mTicks < 0 && text[0]) text[0] = '-';
    }
    else if (proto == eProtocolFrameCount)
    {
        // Infinities are written without consulting the mode, so here they give dashes even for an
        // unknown mode, unlike in timecode.
        if (infinite)
        {
            if (knownDetail)
                std::snprintf(text, sizeof text, "%s", (mTicks > 0 ? kPlusFrames : kMinusFrames)[detail]);
        }
        else
        {
            const long long frame = GetFrame(true, mode);
            const long long r = GetResidual(mode);
            // The sign comes from the ticks because a frame count of 0 cannot carry one.
            const char* sign = mTicks < 0 ? "- " : "";
            const long long magnitude = frame < 0 ? -frame : frame;
            switch (detail)
            {
            case 1:
            case 2:
            case 3:
            case 4:
                std::snprintf(text, sizeof text, "%s%lld", sign, magnitude);
                break;
            case 5:
                std::snprintf(text, sizeof text, r ? "%s%lld*" : "%s%lld", sign, magnitude);
                break;
            case 6:
                std::snprintf(text, sizeof text, "%s%lld (%02lld)", sign, magnitude, r);
                break;
            default:
                break;
            }
        }
    }
    // Copies just the text and its terminator, not all 64 bytes, since the caller's buffer may be
    // smaller.
    std::memcpy(buffer, text, std::strlen(text) + 1);
    return buffer;
}

void YTime::SetTimeString(const char* text, ETimeMode mode, ETimeProtocol protocol)
{
    if (!text) return;
    // Looks at no more than 19 bytes: 18 characters are accepted, and a nineteenth is enough to
    // refuse the text.
    const size_t len = strnlen(text, kMaxText + 1);
    if (len == 0 || len > kMaxText) return;
    const int proto = protocol == eProtocolGlobal ? gsGlobalTimeProtocol : protocol;

    if (proto == eProtocolTimecode)
    {
        // room for the text, the "." appended behind it and the terminator
        char work[kMaxText + 2];
        std::memcpy(work, text, len);
        work[len] = '\0';
        int64_t residual = 0;
        if (char* open = std::strchr(work, '('))
        {
            residual = ReadInt(open + 1);
            *open = '\0';
        }
        // This extra dot makes the count one higher than the text's own: "1:02:03" counts 1 and
        // has no frames, "1:02:03.04" counts 2 and has them. The thresholds on dots below depend
        // on it.
        work[len] = '.';
        work[len + 1] = '\0';

        // separators are counted over the whole text, the cut-off part included
        int colons = 0, dots = 0;
        for (size_t i = 0; i <= len; ++i)
        {
            if (work[i] == '.')
            {
                // Dots become colons so that one separator set splits all the fields.
                work[i] = ':';
                ++dots;
            }
            else if (work[i] == ':' || work[i] == ';')
            {
                ++colons;
            }
        }

        // a field the text does not hold reads as 0
        char* save = nullptr;
        char* token = strtok_r(work, ":;", &save);
        // Returns the current field and moves to the next; once the fields run out the token stays
        // null and reads as 0.
        auto next = [&]() -> int64_t
        {
            const char* t = token;
            if (token) token = strtok_r(nullptr, ":;", &save);
            return ReadInt(t);
        };
        int64_t h = 0, m = 0, s = 0, f = 0;
        // The number of colons decides what the first field means: "5" is seconds, "2:5" minutes
        // and seconds, "1:2:5" starts with hours.
        if (colons >= 2) h = next();
        if (colons >= 1) m = next();
        // A text such as ".12" has no seconds field, so its 12 must be left for the frames.
        if (text[0] != '.' || colons >= 1) s = next();
        if (dots >= 2) f = next();
        if (dots >= 3 && token) residual += ReadHundredths(token);
        SetTime(ClampToInt(h), ClampToInt(m), ClampToInt(s), ClampToInt(f), 0, ClampToInt(residual), mode);
    }
    else if (proto == eProtocolFrameCount)
    {
        YTime frame;
        // One frame's length in ticks, used as the multiplier at the end. SetTime leaves the fresh
        // 0 alone for an unknown mode, which the next line tests.
        frame.SetTime(0, 0, 0, 1, 0, mode);
        if (frame.Get() == 0) return; // unknown mode

        // parsed in a private copy: the caller's text is never written
        char work[kMaxText + 1];
        std::memcpy(work, text, len);
        work[len] = '\0';

        int64_t residual = 0;
        // A parenthesis takes precedence over a dot, and the two scale differently: "12(5)" is 5
        // hundredths, "12.5" is 50.
        char* mark = std::strchr(work, '(');
        const bool dotForm = mark == nullptr;
        if (dotForm) mark = std::strchr(work, '.');
        if (mark)
        {
            // With nothing before the mark, as in "(25)", the residual is the whole time. It is
            // set directly, because atoi64 would refuse the empty frame count.
            const bool atStart = mark == work;
            char* save = nullptr;
            if (const char* token = strtok_r(mark, "().", &save))
                residual = dotForm ? ReadHundredths(token) : ReadInt(token);
            *mark = '\0';
            if (atStart)
            {
                SetTime(0, 0, 0, 0, 0, static_cast<int>(residual), mode);
                return;
            }
        }

        int64_t frames = 0;
        // Nothing has been stored yet, so refusing here keeps the old time.
        if (!atoi64(work, &frames)) return;
        // "-0(70)" is 0.3 of a frame below zero; a zero residual keeps "-" and "-0" at 0
        if (work[0] == '-' && frames == 0)
        {
            if (residual > 0)
                residual -= 100;
            else if (residual < 0)
                residual += 100;
        }
        YTime fraction;
        fraction.SetTime(0, 0, 0, 0, 0, static_cast<int>(residual), mode);
        // Unsigned arithmetic makes a huge frame count wrap; the signed product would be undefined
        // on overflow.
        mTicks = static_cast<int64_t>(static_cast<uint64_t>(frames) * static_cast<uint64_t>(frame.Get()) +
                                      static_cast<uint64_t>(fraction.Get()));
    }
}

// Spaces, "+" and any other stray character refuse the whole text, and the result is written only
// on success. Negating in unsigned form lets "-9223372036854775808" give INT64_MIN.
int atoi64(const char* text, int64_t* result)
{
    if (!text || !result || !*text) return 0;
    const char* p = text;
    const bool negative = *p == '-';
    if (negative) ++p;
    // digits accumulate without an overflow check; the sum wraps
    uint64_t value = 0;
    for (; *p; ++p)
    {
        if (*p < '0' || *p > '9') return 0;
        value = value * 10 + static_cast<uint64_t>(*p - '0');
    }
    *result = static_cast<int64_t>(negative ? 0 - value : value);
    return 1;
}

} // namespace ryxsdk_600
