/*
 * Checks how numbers become text and how text becomes numbers again. Appending writes a double in
 * the shortest form that reads back to the same value, and the parse functions accept a text only
 * as a whole, leaving their output untouched on failure. HArgList gives its callers a plain value
 * instead: zero, false or an empty string, with the failure reported through an optional status.
 */
#include "sornapi/harglist.h"
#include "sornapi/hstring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
TEST(HString, DoublesAppendAsShortestRoundTripText)
{
    struct Case
    {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {30.0, "30"},
        {0.1, "0.1"},
        {1e-7, "1e-07"},
        {-0.0, "-0"},
        {1.5707963267948966, "1.5707963267948966"},
        {0.30000000000000004, "0.30000000000000004"},
        {1e21, "1e+21"},
        {-2.5, "-2.5"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::nan(""), "nan"},
        {-std::nan(""), "-nan"},
    };
    for (const Case& c : cases)
    {
        HString text("x=");
        text += c.value;
        EXPECT_EQ(text.str(), std::string("x=") + c.text) << c.text;
        // every text written reads back to the same value, the infinities and NaN (with its sign) too
        double back = 0.0;
        ASSERT_TRUE(HString::parseDouble(c.text, back)) << c.text;
        EXPECT_EQ(std::isnan(back), std::isnan(c.value)) << c.text;
        // NaN never equals itself and -0.0 equals 0.0, so a plain comparison would miss both. The
        // sign bit tells "-0" from "0" and "-nan" from "nan".
        EXPECT_EQ(std::signbit(back), std::signbit(c.value)) << c.text;
        if (!std::isnan(c.value)) { EXPECT_EQ(back, c.value) << c.text; }
    }
}

TEST(HString, IntegersAppendInDecimalAndFloatsWiden)
{
    HString text("i");
    text += -5;
    text += " ";
    // 4000000000 is above the largest 32-bit int, 2147483647, so treating it as signed would print
    // a negative number.
    text += 4000000000u;
    text += " ";
    // 0.5 is exact in both types. A float such as 0.1f would show its widened digits,
    // 0.10000000149011612.
    text += 0.5f;
    EXPECT_EQ(text.str(), "i-5 4000000000 0.5");
    EXPECT_EQ((HString("a") + 1 + "b").str(), "a1b");
}

TEST(HString, ParsesWholeTextsOnly)
{
    struct Case
    {
        const char* text;
        bool isInt;
        int intValue;
        bool isDouble;
        double doubleValue;
        bool isBool;
        bool boolValue;
    };
    // A bool is "true", "false" in lower case, or an integer, where nonzero means true.
    // 99999999999 fits a double but no int, and 1e400 is too large even for a double.
    const Case cases[] = {
        {"12", true, 12, true, 12.0, true, true},
        {"-3", true, -3, true, -3.0, true, true},
        {"+4", true, 4, true, 4.0, true, true},
        {"0", true, 0, true, 0.0, true, false},
        {"2.7", false, 0, true, 2.7, false, false},
        {"1e-07", false, 0, true, 1e-7, false, false},
        {".5", false, 0, true, 0.5, false, false},
        {"true", false, 0, false, 0.0, true, true},
        {"false", false, 0, false, 0.0, true, false},
        {"TRUE", false, 0, false, 0.0, false, false},
        {"abc", false, 0, false, 0.0, false, false},
        {"", false, 0, false, 0.0, false, false},
        {" 1", false, 0, false, 0.0, false, false},
        {"1 ", false, 0, false, 0.0, false, false},
        {"++1", false, 0, false, 0.0, false, false},
        {"0x10", false, 0, false, 0.0, false, false},
        {"inf", false, 0, true, std::numeric_limits<double>::infinity(), false, false},
        {"-inf", false, 0, true, -std::numeric_limits<double>::infinity(), false, false},
        {"infinity", false, 0, false, 0.0, false, false},
        {"NaN", false, 0, false, 0.0, false, false},
        {"1e400", false, 0, false, 0.0, false, false},
        {"99999999999", false, 0, true, 99999999999.0, false, false},
    };
    for (const Case& c : cases)
    {
        // No case expects -99, so finding it afterwards proves that a failed parse wrote nothing.
        int i = -99;
        double d = -99.0;
        bool b = false;
        EXPECT_EQ(HString::parseInt(c.text, i), c.isInt) << c.text;
        EXPECT_EQ(i, c.isInt ? c.intValue : -99) << c.text;
        EXPECT_EQ(HString::parseDouble(c.text, d), c.isDouble) << c.text;
        EXPECT_EQ(d, c.isDouble ? c.doubleValue : -99.0) << c.text;
        EXPECT_EQ(HString::parseBool(c.text, b), c.isBool) << c.text;
        // Both bool values are valid results, so there is no marker value to check after a
        // failure.
        if (c.isBool)
        {
            EXPECT_EQ(b, c.boolValue) << c.text;
        }
    }
}

TEST(HArgList, TextThatIsNoNumberGivesZeroAndFailure)
{
    const HArgList args({"7", "abc", "2.5", "1"});
    HStatus status;
    EXPECT_EQ(args.asInt(0, &status), 7);
    EXPECT_TRUE(status);
    EXPECT_EQ(args.asInt(1, &status), 0);
    EXPECT_EQ(status, HStatus::kFailure);
    // "2.5" is not cut down to 2: a fraction makes the whole text invalid as an int.
    EXPECT_EQ(args.asInt(2, &status), 0);
    EXPECT_FALSE(status);
    EXPECT_EQ(args.asDouble(2, &status), 2.5);
    EXPECT_EQ(args.asDouble(1, &status), 0.0);
    EXPECT_FALSE(status);
    EXPECT_TRUE(args.asBool(3, &status));
    EXPECT_FALSE(args.asBool(1, &status));
    EXPECT_FALSE(status);
    // past the end
    EXPECT_EQ(args.asString(4, &status).str(), "");
    EXPECT_FALSE(status);
    EXPECT_EQ(args.asInt(9), 0);
}
} // namespace
