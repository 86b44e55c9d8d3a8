// Number text under the C locale.
#include "objectmodel/ynumbertext.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace ryxsdk_600::detail
{

namespace
{

// Made once and kept: a locale object independent of the process's current locale.
locale_t CLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

} // namespace

double TextToDouble(const char* text, const char** end)
{
    if (!text)
    {
        if (end) *end = text;
        return 0.0;
    }
    char* stop = nullptr;
    locale_t c = CLocale();
    // Without a C locale object the digits still read; only a host's decimal comma could interfere.
    double value = c ? strtod_l(text, &stop, c) : std::strtod(text, &stop);
    if (end) *end = stop;
    return value;
}

void AppendFixed(std::string& out, double value, int decimals)
{
    // 309 integer digits, a sign, a point and the decimals hold every finite double.
    char buffer[320 + 128];
    if (decimals < 0) decimals = 0;
    if (decimals > 128) decimals = 128;
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec == std::errc()) out.append(buffer, result.ptr);
}

void AppendInt(std::string& out, int value)
{
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

} // namespace ryxsdk_600::detail
