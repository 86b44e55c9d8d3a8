// HValue: the typed result of one host command (nothing, a string, an int, a double, or an array of one
// of them), and its text form.
//
// The stand-in's choices: the text of a value is its elements as HString writes them (shortest
// round-trip doubles); a conversion to another kind succeeds only where no value is lost or guessed:
// any kind to text, int to double, a single int or double to an array of its kind, ints to doubles.
// Text never turns into a number here.
#pragma once

#include <string>
#include <vector>

class HValue
{
public:
    enum class Kind
    {
        None,
        String,
        Int,
        Double,
        StringArray,
        IntArray,
        DoubleArray,
    };

    HValue() = default;
    static HValue ofString(std::string text);
    static HValue ofInt(int value);
    static HValue ofDouble(double value);
    static HValue ofStrings(std::vector<std::string> values);
    static HValue ofInts(std::vector<int> values);
    static HValue ofDoubles(std::vector<double> values);

    Kind kind() const { return mKind; }
    bool isNone() const { return mKind == Kind::None; }
    bool isArray() const { return mKind >= Kind::StringArray; }

    // Every element as text: none for None, one for a scalar.
    std::vector<std::string> texts() const;
    // The elements' texts joined by one blank; empty for None.
    std::string joined() const;

    bool toInt(int& value) const;
    bool toDouble(double& value) const;
    bool toInts(std::vector<int>& values) const;
    bool toDoubles(std::vector<double>& values) const;

    bool operator==(const HValue& other) const = default;

    static const char* kindName(Kind kind);

private:
    // a scalar is kept as an array of one, so every kind shares the conversions
    Kind mKind = Kind::None;
    std::vector<std::string> mStrings;
    std::vector<int> mInts;
    std::vector<double> mDoubles;
};
