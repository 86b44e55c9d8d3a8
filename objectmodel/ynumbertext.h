// Number text of the object model under the C locale, whatever locale the host process has set: the
// reading and writing that data types and properties use for their text forms.
#pragma once

#include <string>

namespace ryxsdk_600::detail
{

// Reads a real as strtod does in the C locale (leading white space, sign, decimal or hexadecimal
// digits, exponent, "inf", "nan"). *end gets the first character not read, text itself when nothing
// was; the result is then 0.
double TextToDouble(const char* text, const char** end);

// Appends the value as "%.*f" writes it in the C locale.
void AppendFixed(std::string& out, double value, int decimals);
// Appends the value as "%d" writes it.
void AppendInt(std::string& out, int value);

} // namespace ryxsdk_600::detail
