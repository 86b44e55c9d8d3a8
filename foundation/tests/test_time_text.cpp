// Time text: writing times as timecode and frame count, parsing them back, and atoi64.
#include "foundation/ytime.h"
#include "foundation/tests/timetestfixture.h"

#include <cstring>
#include <string>

using namespace ryxsdk_600;

namespace
{
// Starting value for times that a refused text must leave alone. It is far smaller than one frame
// and no table row expects it as a parsed result, so reading 777 back means the parser kept the
// old time.
constexpr int64_t kSentinel = 777;

// Takes a plain int so the tables can also pass values that name no protocol, such as 5.
YTime::ETimeProtocol P(int p)
{
    return static_cast<YTime::ETimeProtocol>(p);
}

// The buffer is filled with 'x' first, so a missing terminator or a character left unwritten shows
// up in the compared text. The result is copied into a std::string before the local buffer goes
// away.
std::string Text(int64_t ticks, int detail, int mode, int protocol)
{
    char buffer[32];
    std::memset(buffer, 'x', sizeof buffer);
    return YTime(ticks).GetTimeString(buffer, detail, M(mode), P(protocol));
}

// Returns the parsed ticks, or kSentinel when the text, mode or protocol is refused.
int64_t Parse(const char* text, int mode, int protocol)
{
    YTime t(kSentinel);
    t.SetTimeString(text, M(mode), P(protocol));
    return t.Get();
}
} // namespace

TEST(TimeTextWrite, DetailsModesAndProtocols)
{
    struct Case
    {
        int64_t ticks;
        int detail, mode, protocol;
        const char* text;
    };
    const int64_t t = 3723 * T + 4 * F6; // 1:02:03 frame 4
    // Timecode rounds down and lets only the hour go negative: -1 tick is -1 hour plus 59:59, 29
    // frames and 99 hundredths. The frame count instead splits the magnitude, so minus one and a
    // half frames is "- 1 (50)". In drop-frame mode 8, frame 1800 is labelled 1:00.02 because
    // labels 00 and 01 are skipped at that minute.
    const Case cases[] = {
        {0, 4, 6, 0, "000:00:00.00"},
        {0, 6, 6, 1, "0 (00)"},
        {t, 1, 6, 0, "001"},
        {t, 2, 6, 0, "001:02"},
        {t, 3, 6, 0, "001:02:03"},
        {t, 4, 6, 0, "001:02:03.04"},
        {t, 5, 6, 0, "001:02:03.04"},
        {t + F6 / 2, 5, 6, 0, "001:02:03.04*"},
        {t + F6 / 2, 6, 6, 0, "001:02:03.04 (50)"},
        {-1, 6, 6, 0, "-01:59:59.29 (99)"},
        {-1, 1, 6, 0, "-01"},
        {1800 * F8, 4, 8, 0, "000:01:00.02"},
        {30 * F8, 6, 9, 0, "000:00:01.00 (00)"},
        {t, 0, 6, 0, ""},
        {-t, 7, 6, 0, ""}, // no stray "-" where there is no text
        {t, 6, 14, 0, ""}, // unknown mode
        {F6 / 2, 5, 6, 1, "0*"},
        {-F6, 5, 6, 1, "- 1"},
        {-F6 - F6 / 2, 6, 6, 1, "- 1 (50)"},
        {12 * F6, 4, 6, 1, "12"},
        {107892 * F8, 1, 8, 1, "107892"},
        {12 * F6, 7, 6, 1, ""},
        {12 * F6, 4, 6, 5, ""}, // unknown protocol
        // infinities: fixed texts, both smallest values mean minus infinity
        {INT64_MAX, 5, 6, 1, "  ---"},
        {INT64_MAX, 3, 6, 1, "---"},
        {INT64_MAX, 6, 6, 1, "  --- (--)"},
        {INT64_MIN, 5, 6, 1, "- ---"},
        {INT64_MIN + 1, 6, 6, 1, "- --- (--)"},
        {INT64_MIN, 2, 6, 1, "---"},
        {INT64_MAX, 5, 6, 0, "---:--:--.--"},
        {INT64_MAX, 6, 8, 0, "---:--:--.-- (--)"},
        {INT64_MIN, 5, 6, 0, "- ---:--:--.--"},
        {INT64_MIN + 1, 6, 6, 0, "- ---:--:--.-- (--)"},
        {INT64_MAX, 1, 6, 0, "---"},
        {INT64_MIN, 4, 6, 0, "- ---:--:--.--"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.ticks, c.detail, c.mode, c.protocol), c.text)
            << c.ticks << " detail " << c.detail << " mode " << c.mode << " protocol " << c.protocol;
}

TEST_F(TimeGlobalsTest, WriteUsesGlobalModeAndProtocol)
{
    // Mode 0 and protocol 2 defer to the process-wide settings. "12" therefore relies on those
    // being 30 fps and frame count, which the fixture restores after each test.
    EXPECT_EQ(Text(12 * F6, 5, 0, 2), "12");
    YTime::SetGlobalTimeProtocol(YTime::eProtocolTimecode);
    YTime::SetGlobalTimeMode(YTime::eModeNtscDrop);
    EXPECT_EQ(Text(1800 * F8, 4, 0, 2), "000:01:00.02");
}

// INT64_MAX - 1 and INT64_MIN + 2 are the outermost finite times, since the values beyond them
// mean infinity. They reach about 55,000 hours, so the hour field grows to five digits. A size
// below 32 leaves room for the terminator.
TEST(TimeTextWrite, LongestTextsFitThirtyTwoBytes)
{
    for (int mode = 1; mode <= 13; ++mode)
        for (int protocol : {0, 1})
            for (int detail = 1; detail <= 6; ++detail)
                for (int64_t ticks : {INT64_MAX - 1, INT64_MIN + 2, int64_t(-1)})
                    EXPECT_LT(Text(ticks, detail, mode, protocol).size(), 32u);
}

TEST(TimeTextParse, Timecode)
{
    struct Case
    {
        const char* text;
        int mode;
        int64_t ticks;
    };
    // Fields are matched from the seconds leftwards, so "02:03" is 123 seconds. What follows the
    // frame is a decimal fraction of a frame cut to two digits: ".5" is half, ".05" is five
    // hundredths, and ".123" counts as 0.12, giving 184744632 ticks. Since only the hour carries
    // the sign, "-01:59:59.29" is -3600 + 3599 seconds plus 29 frames, or minus one frame.
    const Case cases[] = {
        {"01:02:03.04", 6, 3723 * T + 4 * F6},
        {"02:03", 6, 123 * T},
        {"3", 6, 3 * T},
        {"3.4", 6, 3 * T + 4 * F6},
        {".4", 6, 4 * F6},
        {"1:2:3.4.5", 6, 3723 * T + 4 * F6 + F6 / 2},
        {"1:2:3.4.05", 6, 3723 * T + 4 * F6 + 76976930},
        {"1:2:3.4.123", 6, 3723 * T + 4 * F6 + 184744632},
        {"1:2:3.4(25)", 6, 3723 * T + 4 * F6 + 384884650},
        {"001:02:03.04 (50)", 6, 3723 * T + 4 * F6 + F6 / 2},
        {"001:02:03.04*", 6, 3723 * T + 4 * F6},
        {"-01:59:59.29", 6, -F6},
        {"00;01;00.02", 8, 1800 * F8},
        {"00:00:01.00", 8, 30 * F8},
        {"0:0:1.0", 9, 30 * F8},
        {"01:02:03.04.567890", 6, 3723 * T + 4 * F6 + 862141616}, // 18 bytes: the longest accepted
        {"1:", 6, 60 * T},                                        // a field the text lacks reads as 0
        {"", 6, kSentinel},
        {"0000000000000000001", 6, kSentinel}, // 19 bytes
        {nullptr, 6, kSentinel},
        {"01:00:00.00", 14, kSentinel}, // unknown mode
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text, c.mode, 0), c.ticks) << (c.text ? c.text : "null") << " mode " << c.mode;
}

TEST(TimeTextParse, FrameCount)
{
    struct Case
    {
        const char* text;
        int mode;
        int64_t ticks;
    };
    // With minus zero, a nonzero residual is measured up from one frame below zero, plus one tick:
    // "-0(70)" is 1077677020 - 1539538600 + 1 = -461861579.
    const Case cases[] = {
        {"12", 6, 12 * F6},
        {"007", 6, 7 * F6},
        {"12(50)", 6, 12 * F6 + F6 / 2},
        {"12.5", 6, 12 * F6 + F6 / 2},
        {"-3", 6, -3 * F6},
        {"(50)", 6, F6 / 2},
        {".5", 6, F6 / 2},
        {".25", 6, 384884650},
        {".123", 6, 184744632},
        {"30", 8, 30 * F8},
        {"12(", 6, 12 * F6},
        // minus zero counts back from zero; a zero residual stays zero
        {"-0.5", 6, -769769299},
        {"-0(50)", 6, -769769299},
        {"-0(70)", 6, -461861579},
        {"-", 6, 0},
        {"-0", 6, 0},
        {"-0(00)", 6, 0},
        {"-0.0", 6, 0},
        // refused
        {"12a", 6, kSentinel},
        // the writer's star, its blank before the parenthesis and after the minus: refused as
        // specified, the time stays
        {"12*", 6, kSentinel},
        {"5 (30)", 6, kSentinel},
        {"- 1", 6, kSentinel},
        {"- 0 (70)", 6, kSentinel},
        {"+5", 6, kSentinel},
        {"1 2", 6, kSentinel},
        {"", 6, kSentinel},
        {"1234567890123456789", 6, kSentinel},
        {"12", 14, kSentinel},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text, c.mode, 1), c.ticks) << c.text << " mode " << c.mode;
}

TEST_F(TimeGlobalsTest, ParseUsesGlobalProtocolAndNeverWritesTheText)
{
    // A writable array, so a parser that cut the text at the parenthesis would be caught by the
    // string comparison below.
    char text[] = "12(50)";
    YTime t;
    t.SetTimeString(text); // global mode 6, global protocol frame count
    EXPECT_EQ(t.Get(), 12 * F6 + F6 / 2);
    EXPECT_STREQ(text, "12(50)");

    // Only the protocol changes here; the mode stays at 30 fps, so the expected ticks still use
    // F6.
    YTime::SetGlobalTimeProtocol(YTime::eProtocolTimecode);
    char timecode[] = "1:2:3.4(25)";
    t.SetTimeString(timecode);
    EXPECT_EQ(t.Get(), 3723 * T + 4 * F6 + 384884650);
    EXPECT_STREQ(timecode, "1:2:3.4(25)");
}

TEST(TimeTextParse, WrittenTextsReadBack)
{
    // timecode at detail 6 in every mode, negative times included; frame counts at details 1 to 5
    // (but for the star of a time between frames)
    for (int mode = 1; mode <= 13; ++mode)
    {
        // Holds the length of one frame in this mode, the unit for checking frame counts below.
        YTime one;
        one.SetTime(0, 0, 0, 1, 0, M(mode));
        // The step is about 2.14 seconds and no whole number of 30 fps frames, so the times fall
        // at varying places within a frame.
        for (int64_t ticks = -3 * 3600 * T; ticks < 3 * 3600 * T; ticks += 98765432111)
        {
            const std::string text = Text(ticks, 6, mode, 0);
            YTime back(kSentinel);
            back.SetTimeString(text.c_str(), M(mode), YTime::eProtocolTimecode);
            // Compares texts rather than ticks, because the residual is written only in hundredths
            // of a frame and the exact tick is lost.
            ASSERT_EQ(Text(back.Get(), 6, mode, 0), text) << "mode " << mode;
            // Negative times are left out because the writer puts a blank after the minus, as in
            // "- 1", and the frame count parser refuses it.
            for (int detail = 1; detail <= 5 && ticks >= 0; ++detail)
            {
                const std::string frames = Text(ticks, detail, mode, 1);
                if (frames.back() == '*') continue;
                back.SetTimeString(frames.c_str(), M(mode), YTime::eProtocolFrameCount);
                // The frame count text drops any residual, so the expected time is the whole frame
                // number times one frame, not the original ticks.
                ASSERT_EQ(back.Get(), YTime(ticks).GetFrame(true, M(mode)) * one.Get())
                    << frames << " mode " << mode;
            }
        }
    }
}

TEST(TimeTextParse, HostileTextsParseWithoutFault)
{
    // overflowing numbers, lone separators, unbalanced parentheses: any value, but no fault
    const char* texts[] = {"99999999999:99",      "-2147483648:0:0",     "2147483647.9",
                           ":::::::::::::::::",   "(((((((((",           ")))).....",
                           "-99999999(999",       "1:2:3.4.5.6.7.8.9",   "(:.;",
                           "9223372036854775807", "-9223372036854775808"};
    for (const char* text : texts)
        for (int protocol : {0, 1})
            for (int mode : {6, 8, 13})
            {
                // The resulting time is deliberately not checked; the test passes if each call
                // returns.
                YTime t(kSentinel);
                t.SetTimeString(text, M(mode), P(protocol));
            }
}

TEST(TimeTextAtoi64, AcceptsOnlyOptionalMinusAndDigits)
{
    struct Case
    {
        const char* text;
        int ok;
        int64_t value;
    };
    // Unlike the standard atoi, a leading blank or plus sign is refused, as is anything after the
    // digits. A lone "-" is accepted as 0, which is why success is returned separately from the
    // value.
    const Case cases[] = {
        {"-42", 1, -42}, {"007", 1, 7},   {"-", 1, 0}, {"9223372036854775807", 1, INT64_MAX},
        {"+5", 0, 0},    {"4 2", 0, 0},   {"", 0, 0},  {" 1", 0, 0},
        {"1-", 0, 0},    {nullptr, 0, 0},
    };
    for (const Case& c : cases)
    {
        int64_t value = 0;
        EXPECT_EQ(atoi64(c.text, &value), c.ok) << (c.text ? c.text : "null");
        EXPECT_EQ(value, c.value) << (c.text ? c.text : "null");
    }
}
