/*
 * Converts between numbers and text without the locale having a say. The parse functions cut off
 * one leading plus, then demand that the whole text is used up, and write value only on success.
 * parseBool hands everything except its two words to parseInt.
 */
#include "sornapi/hstring.h"

#include <cmath>
#include <utility>

std::string HString::formatDouble(double value)
{
    // to_chars ignores the locale, so a host that sets LC_NUMERIC still writes "."
    char buffer[32];
    // The longest shortest-form double has 24 characters, such as -1.7976931348623157e+308, so the
    // buffer suffices and the error code needs no test.
    auto done = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, done.ptr);
}

bool HString::parseInt(std::string_view text, int& value)
{
    // from_chars takes no leading plus, so it is removed here: "+5" gives 5, while "++5" is
    // refused by the next line.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return false;
    int parsed = 0;
    auto done = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (done.ec != std::errc() || done.ptr != text.data() + text.size()) return false;
    value = parsed;
    return true;
}

bool HString::parseDouble(std::string_view text, double& value)
{
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return false;
    // the spellings formatDouble writes; from_chars would also take "infinity", "NaN" and "nan(...)"
    static const std::pair<std::string_view, double> kNotFinite[] = {
        {"inf", HUGE_VAL}, {"-inf", -HUGE_VAL}, {"nan", std::nan("")}, {"-nan", -std::nan("")}};
    for (const auto& [spelling, special] : kNotFinite)
        if (text == spelling)
        {
            value = special;
            return true;
        }
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+'))
            return false;
    double parsed = 0.0;
    auto done = std::from_chars(text.data(), text.data() + text.size(), parsed, std::chars_format::general);
    // The end pointer catches texts made of allowed characters in a wrong arrangement: "1.5.2"
    // stops at the second dot and fails.
    if (done.ec != std::errc() || done.ptr != text.data() + text.size() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool HString::parseBool(std::string_view text, bool& value)
{
    if (text == "true")
        value = true;
    else if (text == "false")
        value = false;
    else
    {
        int number = 0;
        if (!parseInt(text, number)) return false;
        value = number != 0;
    }
    return true;
}
