// HString, the host's string, and the host's string, int and double arrays.
//
// Number text, fixed once for the whole host:
// - an integer appends in decimal, with "-" for negatives;
// - a double appends as the shortest text that reads back to the same double (C locale, "." as the
//   decimal point, exponent form where shorter: 30 -> "30", 0.1 -> "0.1", 1e-7 -> "1e-07",
//   -0.0 -> "-0", infinities and NaN -> "inf", "-inf", "nan"); a float is widened to double first;
// - parseInt accepts an optional sign and decimal digits only, within int range;
// - parseDouble accepts the whole text as a decimal or exponent number ("30", "-2.5", "1e-07", ".5"),
//   with an optional leading "+", or as one of the texts a double is written as when it is not finite
//   ("inf", "-inf", "nan", "-nan"), so that every number the host writes reads back to the same value;
//   no blanks, no hexadecimal, no other spelling of the infinities, no decimal text out of range;
// - parseBool accepts "true" and "false", or an integer text (0 is false, any other value true).
// Anything else is no number: the parse functions return false and leave the output untouched.
#pragma once

#include <charconv>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class HString
{
public:
    HString() = default;
    HString(const char* text) : mText(text ? text : "") {}
    HString(const char* text, unsigned length) : mText(text ? std::string(text, length) : std::string()) {}
    HString(std::string text) : mText(std::move(text)) {}
    HString(std::string_view text) : mText(text) {}

    const char* asChar() const { return mText.c_str(); }
    const std::string& str() const { return mText; }
    unsigned length() const { return static_cast<unsigned>(mText.size()); }
    bool isEmpty() const { return mText.empty(); }

    HString& operator+=(const HString& other)
    {
        mText += other.mText;
        return *this;
    }
    HString& operator+=(const char* text)
    {
        if (text) mText += text;
        return *this;
    }
    // A char or bool would otherwise append as a number; spell them as text instead.
    HString& operator+=(char) = delete;
    HString& operator+=(bool) = delete;
    template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>) HString&
    operator+=(T value)
    {
        char buffer[24];
        auto done = std::to_chars(buffer, buffer + sizeof buffer, value);
        mText.append(buffer, done.ptr);
        return *this;
    }
    HString& operator+=(double value)
    {
        mText += formatDouble(value);
        return *this;
    }

    template <typename T> HString operator+(const T& value) const
    {
        HString joined(*this);
        joined += value;
        return joined;
    }

    bool operator==(const HString& other) const { return mText == other.mText; }
    bool operator==(const char* text) const { return mText == (text ? text : ""); }

    static std::string formatDouble(double value);
    static bool parseInt(std::string_view text, int& value);
    static bool parseDouble(std::string_view text, double& value);
    static bool parseBool(std::string_view text, bool& value);

private:
    std::string mText;
};

inline HString operator+(const char* left, const HString& right)
{
    return HString(left) + right;
}

// The host's arrays: a growable list of values with the host's access names.
template <typename T> class HArrayOf
{
public:
    HArrayOf() = default;
    HArrayOf(std::initializer_list<T> values) : mItems(values) {}
    explicit HArrayOf(std::vector<T> values) : mItems(std::move(values)) {}

    unsigned length() const { return static_cast<unsigned>(mItems.size()); }
    const T& operator[](unsigned index) const { return mItems.at(index); }
    T& operator[](unsigned index) { return mItems.at(index); }
    void append(const T& value) { mItems.push_back(value); }
    void clear() { mItems.clear(); }
    const std::vector<T>& items() const { return mItems; }
    auto begin() const { return mItems.begin(); }
    auto end() const { return mItems.end(); }
    bool operator==(const HArrayOf& other) const { return mItems == other.mItems; }

private:
    std::vector<T> mItems;
};

using HStringArray = HArrayOf<HString>;
using HIntArray = HArrayOf<int>;
using HDoubleArray = HArrayOf<double>;
