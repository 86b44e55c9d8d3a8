/*
 * Checks how a field instance turns stored values into whatever type a caller asks for, and how a
 * field steps through its instances. The binary tests let RecordBuilder lay out a record, strip
 * its header and name with ValueArea, index the rest with SetBufferValues and then read by
 * position, passing the same byte order again on the reads. The vector with the value bytes stays
 * in scope until the last read. The ASCII test fills its instances through AddValue instead, so
 * their reads convert text. The last test uses no values and follows the two cursors of a field.
 */
#include "ryxfile/tests/ryxtestutil.h"
#include "ryxfile/yryxfield.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

using namespace ryxsdk_600;
using namespace ryxtest;

namespace
{
constexpr double kInf = std::numeric_limits<double>::infinity();

// The value area of one record made by the builder (what follows the 13-byte header and a
// one-byte name).
std::vector<char> ValueArea(RecordBuilder& b)
{
    // The 14 fits a one-byte name only, so callers here name their record "V"; with a longer name
    // the rest of the name would be taken for the first value's type code.
    b.End();
    return std::vector<char>(b.Get().begin() + 14, b.Get().end());
}

// Reads every value through all accessors, so a row lists the conversions too. Integers clamp
// instead of wrapping: 2^40 reads as INT_MAX and -1e300 as INT_MIN or INT64_MIN. 2.5 is cut to 2,
// -1e300 as a float is minus infinity, and the 'C', 'I' and 'L' values read as 0 through the real
// accessors.
TEST(FieldInstance, TypedAccessInBothByteOrders)
{
    struct Case
    {
        char type;
        char ch;
        const char* text;
        int i;
        int64_t ll;
        float f;
        double d;
        // Zero also demands a null pointer from GetValueR, which is why an empty text gives null
        // there but "" from GetValueC.
        int rawLength;
    };
    const Case cases[] = {
        {'C', 'x', "", 120, 120, 0, 0, 0},
        {'I', 0, "", -7, -7, 0, 0, 0},
        {'F', 0, "", 2, 2, 2.5f, 2.5, 0},
        {'D', 0, "", INT_MIN, INT64_MIN, -std::numeric_limits<float>::infinity(), -1e300, 0},
        {'L', 0, "", INT_MAX, int64_t(1) << 40, 0, 0, 0},
        {'S', 0, "Model::Cube", 0, 0, 0, 0, 11},
        {'R', 0, "", 0, 0, 0, 0, 3},
        {'S', 0, "", 0, 0, 0, 0, 0},
        {'S', 0, "", 0, 0, 0, 0, 0}, // index 8: past the values
    };
    for (bool be : {true, false})
    {
        RecordBuilder b(be);
        b.Begin("V")
            .C('x')
            .I(-7)
            .F(2.5f)
            .D(-1e300)
            .L(int64_t(1) << 40)
            .S("Model::Cube")
            .R("\x01\x02\x03")
            .S("");
        std::vector<char> values = ValueArea(b);
        YRyxFieldInstance instance;
        ASSERT_TRUE(instance.SetBufferValues(8, int(values.size()), values.data(), be, false));
        ASSERT_EQ(instance.GetValueCount(), 8);
        // Starts one below the first index and ends one past the last. Both share row 8, so an
        // index out of range has to look like an empty text: type 'S', zeros and "".
        for (int v = -1; v < 9; ++v)
        {
            const Case& c = cases[v < 0 ? 8 : v];
            SCOPED_TRACE(std::string("value ") + std::to_string(v) + (be ? " big-endian" : " little-endian"));
            EXPECT_EQ(instance.GetValueType(v), c.type);
            EXPECT_EQ(instance.GetValueCH(v, be), c.ch);
            EXPECT_STREQ(instance.GetValueC(v, be), c.text);
            EXPECT_EQ(instance.GetValueI(v, be), c.i);
            EXPECT_EQ(instance.GetValueLL(v, be), c.ll);
            EXPECT_EQ(instance.GetValueF(v, be), c.f);
            EXPECT_EQ(instance.GetValueD(v, be), c.d);
            // Begins at -1 to show that the length is set to 0 even when no bytes are returned.
            int length = -1;
            const char* raw = instance.GetValueR(v, be, &length);
            EXPECT_EQ(length, c.rawLength);
            EXPECT_EQ(raw == nullptr, c.rawLength == 0);
        }
        int length = 0;
        EXPECT_EQ(std::string(instance.GetValueR(6, be, &length), 3), "\x01\x02\x03");
        instance.AddValue("ignored"); // a binary instance takes no text
        EXPECT_EQ(instance.GetValueCount(), 8);
    }
}

// Texts of one instance share its text buffer: each read, short or long, plain or rebuilt from
// the "Class::Name" storage, gives its own text whatever the length of the one before.
TEST(FieldInstance, TextsOfEveryLengthInTurn)
{
    const std::string longName(60, 'n');
    const std::string texts[] = {"ab",
                                 std::string(23, 'x'),
                                 std::string(24, 'y'),
                                 "Model::" + longName,
                                 "c",
                                 longName + longName,
                                 std::string(22, 'z') + "::q"};
    RecordBuilder b(false);
    b.Begin("V");
    for (const std::string& text : texts)
    {
        // A text with "::" goes to the builder already in storage order: 22 times z, then "::q",
        // is handed over as q, 0x00, 0x01 and the z's. The others pass unchanged.
        const size_t split = text.find("::");
        b.S(split == std::string::npos ? text
                                       : text.substr(split + 2) + std::string("\0\x01", 2) + text.substr(0, split));
    }
    std::vector<char> values = ValueArea(b);
    YRyxFieldInstance instance;
    ASSERT_TRUE(instance.SetBufferValues(int(std::size(texts)), int(values.size()), values.data(), false, false));
    const int count = int(std::size(texts));
    // The second round runs backwards to change each text's predecessor: "c" at index 4 is read
    // after the 67-byte text first, then after the 120-byte one.
    for (int round = 0; round < 2; ++round)
        for (int k = 0; k < count; ++k)
        {
            const int v = round == 0 ? k : count - 1 - k;
            EXPECT_EQ(instance.GetValueC(v, false), texts[v]) << v;
        }
}

// Zero bytes inside a stored text: only the first zero followed by 0x01 splits name and class; the
// text read ends at the first zero of what is rebuilt.
TEST(FieldInstance, ZeroBytesInStoredTexts)
{
    struct Case
    {
        std::string stored;
        const char* read;
    };
    // For "n", 0, 1, "K", 0, 1, "L" the split is at the first pair, which makes the class K, 0, 1,
    // L; the rebuilt text starts with K and a zero, so "K" is read. In "a", 0, "b", 0, 1, "C" the
    // first zero is followed by b and splits nothing, yet it ends the name after the rebuild:
    // "C::a".
    const Case cases[] = {
        {std::string("ab\0", 3), "ab"},
        {std::string("x\0y", 3), "x"},
        {std::string("\x01\0", 2), "\x01"},
        {std::string("a\0b\0\x01" "C", 6), "C::a"},
        {std::string("ab\0\x01", 4), "::ab"},
        {std::string("\0\x01", 2), "::"},
        {std::string("\0\0\x01X", 4), "X::"},
        {std::string("n\0\x01K\0\x01L", 7), "K"},
        {std::string("long name\0\x02 still\0\x01" "Cls", 22), "Cls::long name"},
    };
    RecordBuilder b(true);
    b.Begin("V");
    for (const Case& c : cases)
        b.S(c.stored);
    std::vector<char> values = ValueArea(b);
    YRyxFieldInstance instance;
    ASSERT_TRUE(instance.SetBufferValues(int(std::size(cases)), int(values.size()), values.data(), true, false));
    for (int k = 0; k < int(std::size(cases)); ++k)
        EXPECT_STREQ(instance.GetValueC(k, true), cases[k].read) << k;
}

TEST(FieldInstance, ClassNameStorageAndTinyReals)
{
    RecordBuilder b(true);
    b.Begin("V")
        .S("A::B::C")
        .S(std::string("no\0split", 8))
        .F(2e-38f)
        .F(5e-38f)
        .D(3e-308)
        .D(1e-307)
        .F(1e-38f);
    std::vector<char> values = ValueArea(b);
    YRyxFieldInstance instance;
    ASSERT_TRUE(instance.SetBufferValues(7, int(values.size()), values.data(), true, false));
    EXPECT_STREQ(instance.GetValueC(0, true), "A::B::C"); // only the first "::" was split
    EXPECT_STREQ(instance.GetValueC(1, true), "no");
    // Single precision stops at binary exponent -125, double at -1021.
    EXPECT_EQ(instance.GetValueF(2, true), 0.0f);
    // 2^-125 is about 2.35e-38, so 2e-38 above fell under the limit while 5e-38 stays. For doubles
    // 2^-1021 is about 4.45e-308, which lies between the 3e-308 and the 1e-307 below.
    EXPECT_EQ(instance.GetValueF(3, true), 5e-38f);
    EXPECT_EQ(instance.GetValueD(4, true), 0.0);
    EXPECT_EQ(instance.GetValueD(5, true), 1e-307);
    EXPECT_EQ(instance.GetValueD(6, true), double(1e-38f)); // widened, far above the double limit
}

// Reals below the limits read as zero exactly where their binary exponent (logb) is below -125
// (single) or -1021 (double): at both sides of each limit, subnormals, signed zeros, NaN and
// the infinities, in both byte orders.
TEST(FieldInstance, TinyRealsDropAtTheirBinaryExponent)
{
    const double doubles[] = {0x1p-1021, std::nextafter(0x1p-1021, 0.0), -0x1p-1021, -0x1.fffp-1022, 0x1p-1074,
                              0x1p-1020, 0.0, -0.0, std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(), std::nan(""), 1.0};
    const float floats[] = {0x1p-125f, std::nextafter(0x1p-125f, 0.0f), -0x1p-125f, 0x1p-149f, 0x1p-124f, 0.0f,
                            -0.0f, std::numeric_limits<float>::infinity(), std::nanf(""), -2.0f};
    // Compares bytes because == would accept 0.0 for -0.0 and would refuse a NaN against itself.
    const auto same = [](auto a, auto b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (bool bigEndian : {true, false})
    {
        RecordBuilder b(bigEndian);
        b.Begin("V");
        for (double d : doubles)
            b.D(d);
        for (float f : floats)
            b.F(f);
        std::vector<char> values = ValueArea(b);
        YRyxFieldInstance instance;
        ASSERT_TRUE(instance.SetBufferValues(int(std::size(doubles) + std::size(floats)), int(values.size()),
                                             values.data(), bigEndian, false));
        int i = 0;
        for (double d : doubles)
        {
            // Zero is tested first because logb of zero is minus infinity, and -0.0 would then be
            // expected as +0.0. A NaN fails the comparison and is expected unchanged. A negative
            // value under the limit is expected as +0.0.
            const double expected = d != 0.0 && std::logb(d) < -1021.0 ? 0.0 : d;
            EXPECT_TRUE(same(instance.GetValueD(i++, bigEndian), expected)) << d;
        }
        for (float f : floats)
        {
            const float expected = f != 0.0f && std::logb(f) < -125.0f ? 0.0f : f;
            EXPECT_TRUE(same(instance.GetValueF(i++, bigEndian), expected)) << f;
        }
    }
}

// Success needs exactly the announced number of values to fill the area to its last byte. After a
// refusal the values indexed before the faulty one stay readable, but a count the area cannot hold
// at two bytes a value is turned down before anything is indexed.
TEST(FieldInstance, SetBufferValuesRefusesWhatDoesNotFit)
{
    struct Case
    {
        const char* what;
        int count;
        int bytesCut; // bytes taken off the end of the value area
        std::string values;
        bool ok;
        int indexed;
        int lastI = 7; // the last value indexed, read as an integer, when it is one
    };
    const std::string i7 = std::string("I\0\0\0\x07", 5);
    // One value of each type; the texts and raw bytes with their lengths.
    const std::string each = std::string("Ca" "F\0\0\0\0" "D\0\0\0\0\0\0\0\0" "L\0\0\0\0\0\0\0\x05"
                                         "S\0\0\0\x02xy" "R\0\0\0\x03\0\x01\x02", 40) + i7;
    const Case cases[] = {
        {"two values", 2, 0, i7 + i7, true, 2},
        // Values that stop short of the value bytes read what follows as something else.
        {"fewer than there are", 1, 0, i7 + i7, false, 1},
        {"count above bytes / 2", 3, 0, "CaCb", false, 0},
        {"integer past the end", 2, 2, i7 + i7, false, 1},
        {"string length past the end", 1, 0,
         std::string("S\0\0\0\x09"
                     "abc",
                     8),
         false, 0},
        {"unknown type", 2, 0, i7 + "Zxxxx", false, 1},
        {"nothing", 0, 0, "", true, 0},
        {"negative count", -1, 0, i7, false, 0},
        {"every type, each value where it starts", 7, 0, each, true, 7},
        {"a type code at the very end", 8, 0, each + "I", false, 7},
        {"raw bytes past the end", 2, 0, i7 + std::string("R\0\0\0\x05\x01\x02", 7), false, 1},
        {"a type code of the high half", 2, 0, i7 + "\xC9\0\0\0\x07", false, 1},
        {"a string's length cut short", 2, 0, i7 + std::string("S\0\0", 3), false, 1},
        {"a string one byte past the end", 1, 0, std::string("S\0\0\0\x03xy", 7), false, 0},
        {"texts up to the last byte, the last one empty", 2, 0, std::string("S\0\0\0\x02xyS\0\0\0\0", 12), true, 2},
    };
    for (const Case& c : cases)
    {
        std::vector<char> area(c.values.begin(), c.values.end());
        area.resize(area.size() - size_t(c.bytesCut));
        // An empty vector without storage may return null from data(); the reserved byte gives the
        // "nothing" row an area of length zero to point at.
        area.reserve(1);
        YRyxFieldInstance instance;
        EXPECT_EQ(instance.SetBufferValues(c.count, int(area.size()), area.data(), true, false), c.ok)
            << c.what;
        EXPECT_EQ(instance.GetValueCount(), c.indexed) << c.what;
        // The first index after the indexed values must read as 0, also after a refusal.
        EXPECT_EQ(instance.GetValueI(c.indexed, true), 0) << c.what;
        if (c.indexed > 0 && instance.GetValueType(c.indexed - 1) == 'I')
        {
            EXPECT_EQ(instance.GetValueI(c.indexed - 1, true), c.lastI) << c.what;
        }
    }
    // An owned buffer is the instance's to free, whatever the result.
    YRyxFieldInstance owner;
    char* owned = static_cast<char*>(std::malloc(4));
    std::memcpy(owned, "Zzzz", 4);
    EXPECT_FALSE(owner.SetBufferValues(1, 4, owned, true, true));
}

TEST(FieldInstance, AsciiTextsConvertUnderTheCRules)
{
    struct Case
    {
        const char* text;
        int i;
        int64_t ll;
        double d;
    };
    // Conversion stops at the first character that does not fit, so "1e400" is 1 as an integer but
    // infinity as a double. Integers are read as decimal only, which makes "0x1p3" 0, while the
    // double read takes the hexadecimal form and gives 8.
    const Case cases[] = {
        {"42", 42, 42, 42},
        {"  -17xyz", -17, -17, -17},
        {"+5", 5, 5, 5},
        {"+-5", 0, 0, 0},
        {"99999999999", INT_MAX, 99999999999LL, 99999999999.0},
        {"-99999999999999999999", INT_MIN, INT64_MIN, -1e20},
        {"1e400", 1, 1, kInf},
        {"-1e-400", -1, -1, 0},
        {"0x1p3", 0, 0, 8},
        {"abc", 0, 0, 0},
        {"", 0, 0, 0},
        {".5", 0, 0, 0.5},
        {"-inf", 0, 0, -kInf},
        {"1,5", 1, 1, 1},
        {"\t7.25e1", 7, 7, 72.5},
    };
    YRyxFieldInstance instance;
    for (const Case& c : cases)
        instance.AddValue(c.text);
    ASSERT_EQ(instance.GetValueCount(), int(std::size(cases)));
    for (int v = 0; v < instance.GetValueCount(); ++v)
    {
        const Case& c = cases[v];
        EXPECT_STREQ(instance.GetValueC(v, false), c.text);
        EXPECT_EQ(instance.GetValueType(v), 'S');
        // The character read takes the first character of the text, not a number's code: "42"
        // gives '4', and the empty text gives its terminating zero.
        EXPECT_EQ(instance.GetValueCH(v, false), c.text[0]);
        EXPECT_EQ(instance.GetValueI(v, false), c.i) << c.text;
        EXPECT_EQ(instance.GetValueLL(v, false), c.ll) << c.text;
        EXPECT_EQ(instance.GetValueD(v, false), c.d) << c.text;
    }
    YRyxFieldInstance reals;
    reals.AddValue("1e39");
    reals.AddValue("1e-40");
    reals.AddValue(nullptr);
    // The null text added no value, so two remain. 1e39 is above the largest float and becomes
    // infinity; 1e-40 is under 2^-125 and drops to zero as a stored float would.
    EXPECT_EQ(reals.GetValueCount(), 2);
    EXPECT_EQ(reals.GetValueF(0, false), std::numeric_limits<float>::infinity());
    EXPECT_EQ(reals.GetValueF(1, false), 0.0f);
}

TEST(Field, InstancesAndCursors)
{
    YRyxField field;
    EXPECT_EQ(field.GetCurrent(), nullptr);
    EXPECT_EQ(field.AddInstance(), 0);
    EXPECT_EQ(field.AddInstance(), 1);
    EXPECT_EQ(field.GetCurrent(), field.GetInstance(1));
    EXPECT_EQ(field.GetInstance(2), nullptr);
    EXPECT_EQ(field.GetInstance(-1), nullptr);
    EXPECT_EQ(field.GetReadCurrent(), field.GetInstance(0));
    field.IncReadCurrent();
    EXPECT_EQ(field.GetReadCursor(), 1);
    // A position past the two instances is accepted and simply selects nothing. Adding instances
    // moves the current one to the newest but leaves the read cursor at the first; ResetPosition
    // takes both back to the first.
    field.SetReadCurrent(7);
    EXPECT_EQ(field.GetReadCurrent(), nullptr);
    field.ResetPosition();
    EXPECT_EQ(field.GetReadCurrent(), field.GetInstance(0));
    EXPECT_EQ(field.GetCurrent(), field.GetInstance(0));
}

} // namespace
