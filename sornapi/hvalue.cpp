/*
 * Builds typed command results and reads them back as text or numbers. Each factory sets the kind
 * and fills only the vector that belongs to it, a scalar as a single element. The readers depend
 * on that pairing: the numeric ones check the kind before touching a vector, while the text ones
 * need no check. A refused conversion returns false and leaves the caller's variable as it was.
 */
#include "sornapi/hvalue.h"

#include "sornapi/hstring.h"

namespace
{
std::string intText(int value)
{
    HString text;
    text += value;
    return text.str();
}
} // namespace

HValue HValue::ofString(std::string text)
{
    HValue value;
    value.mKind = Kind::String;
    value.mStrings.push_back(std::move(text));
    return value;
}

HValue HValue::ofInt(int number)
{
    HValue value;
    value.mKind = Kind::Int;
    value.mInts.push_back(number);
    return value;
}

HValue HValue::ofDouble(double number)
{
    HValue value;
    value.mKind = Kind::Double;
    value.mDoubles.push_back(number);
    return value;
}

HValue HValue::ofStrings(std::vector<std::string> values)
{
    HValue value;
    value.mKind = Kind::StringArray;
    value.mStrings = std::move(values);
    return value;
}

HValue HValue::ofInts(std::vector<int> values)
{
    HValue value;
    value.mKind = Kind::IntArray;
    value.mInts = std::move(values);
    return value;
}

HValue HValue::ofDoubles(std::vector<double> values)
{
    HValue value;
    value.mKind = Kind::DoubleArray;
    value.mDoubles = std::move(values);
    return value;
}

std::vector<std::string> HValue::texts() const
{
    // At most one of the three vectors holds anything, so appending them in turn yields the right
    // elements for every kind, and none for None.
    std::vector<std::string> out = mStrings;
    for (int v : mInts)
        out.push_back(intText(v));
    for (double v : mDoubles)
        out.push_back(HString::formatDouble(v));
    return out;
}

std::string HValue::joined() const
{
    const std::vector<std::string> parts = texts();
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        // The separator goes before each element but the first, even an empty one: "a", "", "b"
        // gives two blanks between a and b.
        if (i > 0) out += ' ';
        out += parts[i];
    }
    return out;
}

bool HValue::toInt(int& value) const
{
    // An int array is refused even when it has one element; front() relies on ofInt having stored
    // a number.
    if (mKind != Kind::Int) return false;
    value = mInts.front();
    return true;
}

bool HValue::toDouble(double& value) const
{
    if (mKind == Kind::Int)
        value = mInts.front();
    else if (mKind == Kind::Double)
        value = mDoubles.front();
    else
        return false;
    return true;
}

bool HValue::toInts(std::vector<int>& values) const
{
    if (mKind != Kind::Int && mKind != Kind::IntArray) return false;
    values = mInts;
    return true;
}

bool HValue::toDoubles(std::vector<double>& values) const
{
    // Replaces what the caller's vector held, widening ints one by one: 1, 2 becomes 1.0, 2.0. An
    // empty array succeeds and leaves the vector empty.
    if (mKind == Kind::Int || mKind == Kind::IntArray)
        values.assign(mInts.begin(), mInts.end());
    else if (mKind == Kind::Double || mKind == Kind::DoubleArray)
        values = mDoubles;
    else
        return false;
    return true;
}

const char* HValue::kindName(Kind kind)
{
    switch (kind)
    {
    case Kind::None:
        return "nothing";
    case Kind::String:
        return "a string";
    case Kind::Int:
        return "an int";
    case Kind::Double:
        return "a double";
    case Kind::StringArray:
        return "a string array";
    case Kind::IntArray:
        return "an int array";
    case Kind::DoubleArray:
        return "a double array";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "?";
}
