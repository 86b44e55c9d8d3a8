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

// Texts of the writer that read back to themselves: timecode at details 4 to 6 (the blank before the
// parenthesis is read past), frame counts of times from zero up at details 1 to 5. A star marks a time
// between frames that its text does not hold; the frame-count reader refuses the star, negative
// frame counts ("- 4") and "N (RR)".
bool ReadsBack(int detail, YTime::ETimeProtocol protocol, int64_t ticks, const std::string& text)
{
    if (text.empty() || text.size() > 18 || text.find("--") != std::string::npos || text.back() == '*')
        return false;
    if (protocol == YTime::eProtocolTimecode) return detail >= 4 && detail <= 6;
    return ticks >= 0 && detail >= 1 && detail <= 5;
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
    for (int64_t t : {ticks, parsed.Get()})
        for (int detail = 1; detail <= 6; ++detail)
        {
            const std::string written = Write(t, detail, mode, protocol);
            if (!ReadsBack(detail, protocol, t, written)) continue;
            YTime back(ticks ^ 0x5A5A);
            back.SetTimeString(written.c_str(), mode, protocol);
            const std::string again = Write(back.Get(), detail, mode, protocol);
            if (again != written)
            {
                std::fprintf(stderr, "mode %d protocol %d detail %d: %lld wrote \"%s\", read back as \"%s\"\n",
                             int(mode), int(protocol), detail, static_cast<long long>(t), written.c_str(),
                             again.c_str());
                FUZZ_CHECK(again == written);
            }
        }
    return 0;
}
