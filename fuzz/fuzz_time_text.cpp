// Time text: any text parsed under any mode and protocol leaves the text as it was, and every text the
// writer produces that the reader takes reads back to the same text.
#include "foundation/ytime.h"
#include "fuzz/fuzzinput.h"

#include <cstring>

using namespace ryxsdk_600;

namespace
{
std::string Write(int64_t ticks, int detail, YTime::ETimeMode mode, YTime::ETimeProtocol protocol)
{
    // room for any text, and a canary behind it
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    YTime(ticks).GetTimeString(buffer, detail, mode, protocol);
    FUZZ_CHECK(strnlen(buffer, 32) < 32);
    FUZZ_CHECK(buffer[63] == '#');
    return buffer;
}

// What a text of the writer reads back as, written again at the same detail: in timecode at details 4 to
// 6 the text itself, less the star that marks a time between frames (the text does not hold that
// part); the shorter texts are read from the seconds field first. In frame counts the text itself
// for times from zero up at details 1 to 5 without a star; the star, the blank of "- 4" and of
// "N (RR)" are refused, and the time stays. Dashes of the infinities have no reading to check.
enum class Reading
{
    Same,
    Refused,
    None
};

Reading ReadingOf(int detail, YTime::ETimeProtocol protocol, int64_t ticks, const std::string& text)
{
    if (text.empty() || text.size() > 18) return Reading::Refused;
    if (text.find("--") != std::string::npos) return Reading::None;
    if (protocol == YTime::eProtocolTimecode) return detail >= 4 ? Reading::Same : Reading::None;
    return ticks >= 0 && detail <= 5 && text.back() != '*' ? Reading::Same : Reading::Refused;
}

// A text names the start of its frame (or a point within it); within one frame of the bottom of the
// tick range that start lies below the range and, as tick arithmetic wraps, reads back elsewhere.
bool NamesTimeInRange(int64_t ticks, YTime::ETimeMode mode)
{
    YTime frame;
    frame.SetTime(0, 0, 0, 1, 0, mode);
    return ticks != INT64_MAX && ticks >= INT64_MIN + frame.Get();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ryxfuzz::Input in(data, size);
    const auto mode = static_cast<YTime::ETimeMode>(in.Int(-2, 15));
    const auto protocol = static_cast<YTime::ETimeProtocol>(in.Int(0, 2));
    const int64_t ticks = in.Int64();
    const std::string text = in.Text();

    // hostile text: any verdict, but the text is never written
    std::string copy = text;
    YTime parsed(ticks);
    parsed.SetTimeString(copy.c_str(), mode, protocol);
    FUZZ_CHECK(copy == text);

    // the writer at every detail, with extremes around the infinities
    const int64_t times[] = {ticks, parsed.Get(), INT64_MAX, -INT64_MAX, INT64_MIN};
    for (int64_t t : times)
        for (int detail = 0; detail <= 7; ++detail)
            for (auto p : {YTime::eProtocolTimecode, YTime::eProtocolFrameCount})
                Write(t, detail, mode, p);

    // round trips under a known mode and protocol
    if (mode < 1 || mode > 13 || protocol == YTime::eProtocolGlobal) return 0;
    const int64_t unchanged = ticks ^ 0x5A5A;
    for (int64_t t : {ticks, parsed.Get()})
        for (int detail = 1; detail <= 6 && NamesTimeInRange(t, mode); ++detail)
        {
            const std::string written = Write(t, detail, mode, protocol);
            const Reading reading = ReadingOf(detail, protocol, t, written);
            if (reading == Reading::None) continue;
            YTime back(unchanged);
            back.SetTimeString(written.c_str(), mode, protocol);
            if (reading == Reading::Refused)
            {
                FUZZ_CHECK(back.Get() == unchanged);
                continue;
            }
            const std::string expected = written.back() == '*' ? written.substr(0, written.size() - 1) : written;
            const std::string again = Write(back.Get(), detail, mode, protocol);
            if (again != expected)
            {
                std::fprintf(stderr, "mode %d protocol %d detail %d: %lld wrote \"%s\", read back as \"%s\"\n",
                             int(mode), int(protocol), detail, static_cast<long long>(t), written.c_str(),
                             again.c_str());
                FUZZ_CHECK(again == expected);
            }
        }
    return 0;
}
