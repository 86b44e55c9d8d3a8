// Field write and read operations of the RYX file object: the exact bytes and text they produce,
// a round trip of every value type in both encodings and versions, sticky write errors, and reads.
#include "ryxfile/tests/yryxtestutil.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>

using namespace ryxsdk_600;
using namespace ryxtest;

namespace
{
// Fixture that runs write operations on a fresh file in the temporary folder and hands back its
// content. The file stays under out.ryx or out.txt, so a test may open what Write or Body wrote
// last; the next call of the same encoding replaces it.
class FieldIoTest : public TempFolderTest
{
protected:
    // The file's text (ASCII) or bytes, written through the given operations.
    std::string Write(bool binary, const std::function<void(YRyx&)>& write, int version = 6000)
    {
        const Bytes bytes = WriteRyx(Path(binary ? "out.ryx" : "out.txt"), binary, version, write);
        return std::string(bytes.begin(), bytes.end());
    }

    // The lines of an ASCII file after its header extension (what the field operations wrote).
    std::string Body(const std::function<void(YRyx&)>& write)
    {
        const std::string text = Write(false, write);
        const std::string marker = "Creator: \"RYX SDK/RYX Plugins build ????????\"\n";
        const size_t at = text.rfind(marker);
        // Without the marker the whole text is returned, so a comparison fails with the full file
        // in its message instead of an empty string.
        return at == std::string::npos ? text : text.substr(at + marker.size());
    }
};

uint32_t Be32(const std::string& bytes, size_t at)
{
    // Each byte goes through uint8_t first: where char is signed, 0xFF would otherwise widen to
    // 0xFFFFFFFF and overwrite the higher bytes. The caller must make sure that four bytes follow
    // the offset.
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

// The offset of the record with this name (its length byte and name are unique in the file).
size_t RecordAt(const std::string& bytes, const std::string& name)
{
    // Searches for the length byte together with the name, for example 0x04 and "Name", and steps
    // back over the three 4-byte numbers in front of it. A record's values therefore start at 13
    // plus the name's length. A match in the first 12 bytes counts as not found, since the
    // subtraction would wrap around.
    const size_t at = bytes.find(char(name.size()) + name);
    return at == std::string::npos || at < 12 ? std::string::npos : at - 12;
}

// The document the round trips write: every value type, several instances, nested and empty
// blocks, and the names and texts that matter to the encodings.
std::vector<RyxField> FieldIoDocument()
{
    // Longer than any line piece the ASCII reader takes at once, and a "Class::Name" text of more
    // than 4096 bytes in binary files.
    const std::string longText = std::string(3000, 'x') + ",:;@{}\" " + std::string(2000, 'y') + "::Name";
    // Order and repetition matter: the two "Repeated" rows and the two "Type" children have to
    // come back as separate instances in the order written. Names and texts contain the signs that
    // the ASCII form uses itself, which only quoting keeps apart. The 'T' value, 138558474007,
    // does not fit in 32 bits.
    std::vector<RyxField> doc = {
        {"Values",
         {Int('C', 'q'), Text('S', "plain"), Int('I', -123456), Int('L', int64_t(-5000000000LL)), Real('F', 0.1),
          Real('D', -1e300), Text('R', std::string("\0\x01\xff raw", 7)), Int('T', 46186158000LL * 3 + 7)}},
        {"Texts",
         {Text('S', ""), Text('S', " padded "), Text('S', "a,b:c;d@e{f}g"), Text('S', "quote\"inside"),
          Text('S', "line\nbreak\r"), Text('S', "Model::Cube"), Text('S', "A::B::C"), Text('S', longText)}},
        {"Reals",
         {Real('F', 1e-7), Real('F', 100.0), Real('F', -0.25), Real('F', 3.4e38), Real('D', 0.1), Real('D', 2.5),
          Real('D', 0.1 + 0.2), Real('D', -1.0 / 3.0), Real('D', 1234567.123456789)}},
        {"Repeated", {Int('I', 1)}},
        {"Repeated", {Int('I', 2)}},
        {"with blank", {Int('I', 3)}},
        {" both ends ", {Int('I', 4)}},
        {"colon:comma,semi;at@", {Int('I', 5)}},
        {"{brace}", {Int('I', 6)}},
        {"", {Int('I', 7)}},
        {"quote\"in name", {Int('I', 8)}},
        {std::string(200, 'n'), {Int('I', 9)}},
        {"Many", {}},
        {"EmptyBlock", {}, true},
        {"Object",
         {Text('S', "Model::Cube")},
         true,
         {{"Type", {Text('S', "Mesh")}},
          {"Inner", {}, true, {{"Leaf", {Real('D', 0.5)}, true, {{"Deepest", {Int('C', 'z')}}}}}},
          {"Type", {Text('S', "Second")}}}},
        {"After", {Int('I', 42)}},
    };
    // Index 12 is the "Many" row, so a row added or removed above it must change this number too.
    // Multiples of 0.125 are exact in binary, and 300 of them are more than one ASCII line takes.
    for (int i = 0; i < 300; ++i)
        doc[12].values.push_back(Real('D', i * 0.125));
    return doc;
}

TEST_F(FieldIoTest, RoundTripInBothEncodingsAndVersions)
{
    struct Case
    {
        bool binary;
        int version;
    };
    const Case cases[] = {{true, 6000}, {true, 5800}, {false, 6000}, {false, 5800}};
    const std::vector<RyxField> doc = FieldIoDocument();
    for (const Case& c : cases)
    {
        const std::string label = std::string(c.binary ? "binary " : "ASCII ") + std::to_string(c.version);
        const std::string path = Path("roundtrip.ryx");
        int replaced = -1;
        WriteRyx(path, c.binary, c.version,
                 [&](YRyx& file)
                 {
                     WriteDocument(file, doc);
                     // Taken inside the callback because the file object being written is only at
                     // hand there.
                     replaced = file.GetReplacedCharacterCount();
                 });
        // '"' in two texts and a name, two line ends.
        EXPECT_EQ(replaced, c.binary ? 0 : 5) << label;
        YRyx file;
        ASSERT_TRUE(file.ProjectOpen(path.c_str(), false, true, nullptr)) << label << file.GetLastErrorString();
        EXPECT_EQ(file.GetVersion(), c.version) << label;
        EXPECT_EQ(file.IsBinary(), c.binary) << label;
        CheckDocument(file, doc, label);
        // Nothing else came back (the header's own fields aside).
        EXPECT_FALSE(file.FieldReadBegin("After")) << label;
        // -1 is the id for no error. The failed search for a second "After" just before must not
        // have set one, since a missing field is a normal answer.
        EXPECT_EQ(file.GetLastErrorID(), -1) << label;
    }
}

TEST_F(FieldIoTest, BinaryRecordsAsLaidOut)
{
    const std::string bytes = Write(true,
                                    [](YRyx& file)
                                    {
                                        // Two values of different size, so the value count (2) and
                                        // the byte count (5 + 9 = 14) in the header cannot be
                                        // mixed up unnoticed.
                                        file.FieldWriteBegin("A");
                                        file.FieldWriteI(1);
                                        file.FieldWriteD(2.5);
                                        file.FieldWriteEnd();
                                        file.FieldWriteBegin("Holder");
                                        file.FieldWriteBlockBegin();
                                        file.FieldWriteBegin("Inside");
                                        file.FieldWriteEnd();
                                        file.FieldWriteBlockEnd();
                                        file.FieldWriteEnd();
                                        file.FieldWriteBegin("Name");
                                        file.FieldWriteC("Model::Cube");
                                        file.FieldWriteEnd();
                                        file.FieldWriteBegin("Time");
                                        file.FieldWriteT(YTime(5));
                                        file.FieldWriteEnd();
                                    });
    // A with 1 ('I') and 2.5 ('D'): 12 header bytes, the length byte, the name and 14 value bytes.
    const size_t a = bytes.find(std::string("\x01"
                                            "AI\0\0\0\x01",
                                            7)) -
                     12;
    ASSERT_LT(a, bytes.size());
    // The first number is the offset in the file where the record ends, not a length: 12 + 1 + 1 +
    // 14 = 28 bytes after its start.
    EXPECT_EQ(Be32(bytes, a), a + 28);
    EXPECT_EQ(Be32(bytes, a + 4), 2u);
    EXPECT_EQ(Be32(bytes, a + 8), 14u);
    // Numbers are big-endian here; 2.5 is the double 0x4004000000000000.
    EXPECT_EQ(bytes.substr(a + 14, 14), std::string("I\0\0\0\x01"
                                                     "D\x40\x04\0\0\0\0\0\0",
                                                     14));
    // A block without values: no value count or bytes, the end behind the nested null record.
    const size_t holder = RecordAt(bytes, "Holder");
    const size_t inside = RecordAt(bytes, "Inside");
    EXPECT_EQ(Be32(bytes, holder + 4), 0u);
    EXPECT_EQ(Be32(bytes, holder + 8), 0u);
    // A record without values is 12 + 1 + 6 = 19 bytes long. The 13 zero bytes after it have the
    // size of a header with an empty name and close the nested list.
    EXPECT_EQ(Be32(bytes, inside), inside + 19);
    EXPECT_EQ(bytes.substr(inside + 19, 13), std::string(13, '\0'));
    // The holder ends after that null record, so jumping to its end offset skips the whole block:
    // 19 + 13 = 32 bytes after the start of "Inside".
    EXPECT_EQ(Be32(bytes, holder), inside + 19 + 13);
    // "Model::Cube" as Cube, 0x00, 0x01, Model.
    const size_t name = RecordAt(bytes, "Name");
    // Offset 17 is 12 + 1 + 4, past the name. The stored length 0x0b is 4 + 2 + 5 = 11, the same
    // as that of "Model::Cube", since the two separator bytes take the place of "::".
    EXPECT_EQ(bytes.substr(name + 17, 16), std::string("S\0\0\0\x0b"
                                                        "Cube\0\x01Model",
                                                        16));
    // A time in a 6000 section is an 'L' tick count.
    const size_t time = RecordAt(bytes, "Time");
    EXPECT_EQ(bytes.substr(time + 17, 9), std::string("L\0\0\0\0\0\0\0\x05", 9));
    // The file ends with a trailer signature on a multiple of 16.
    EXPECT_EQ(bytes.size() % 16, 0u);
}

TEST_F(FieldIoTest, AsciiTextAsWritten)
{
    // Kept in a variable of its own because the table stores only the pointer from c_str(), which
    // has to stay valid until the last comparison.
    const std::string longNameLine = std::string(300, 'n') + ": \n";
    struct Case
    {
        const char* label;
        std::function<void(YRyx&)> write;
        const char* expected;
    };
    const Case cases[] = {
        {"values at depth 1",
         [](YRyx& f)
         {
             // "Outer" has no values, so the blank after its colon is followed directly by the
             // blank before the brace; that is where the two blanks in the expected text come
             // from.
             f.FieldWriteBegin("Outer");
             f.FieldWriteBlockBegin();
             f.FieldWriteBegin("Values");
             f.FieldWriteI(1);
             f.FieldWriteI(2);
             f.FieldWriteI(3);
             f.FieldWriteEnd();
             f.FieldWriteBlockEnd();
             f.FieldWriteEnd();
         },
         "Outer:  {\n    Values: 1,2,3\n}\n"},
        {"later strings after \", \", later numbers after \",\"",
         [](YRyx& f)
         {
             // The separator depends on the value that follows it: a quoted text gets ", " and a
             // number or character only ",". The character is written without quotes.
             f.FieldWriteBegin("Mixed");
             f.FieldWriteC("a");
             f.FieldWriteC("b");
             f.FieldWriteLL(-7);
             f.FieldWriteCH('x');
             f.FieldWriteD(0.1);
             f.FieldWriteEnd();
         },
         "Mixed: \"a\", \"b\",-7,x,0.1\n"},
        {"floats trimmed, and in their fewest digits when trimming would lose them",
         [](YRyx& f)
         {
             // Six decimals are tried first: 100.000000 trims to 100 and 0.250000 to 0.25. For
             // 1e-7 they would leave 0 and for 1.00000012 only 1, so those two go out in shortest
             // form.
             f.FieldWriteBegin("F");
             f.FieldWriteF(100.0f);
             f.FieldWriteF(0.25f);
             f.FieldWriteF(0.0f);
             f.FieldWriteF(1e-7f);
             f.FieldWriteF(1.00000012f);
             f.FieldWriteEnd();
         },
         "F: 100,0.25,0,1e-07,1.0000001\n"},
        {"names quoted when they must be, never twice",
         [](YRyx& f)
         {
             // A quote already at either end counts as given: the names with only an opening or
             // only a closing quote come out with exactly one pair. The empty name needs quotes as
             // well, whereas "plain" needs none.
             for (const char* name : {"with blank", "\"quoted\"", "\"open", "close\"", "", "a{b", "plain"})
             {
                 f.FieldWriteBegin(name);
                 f.FieldWriteEnd();
             }
         },
         "\"with blank\": \n\"quoted\": \n\"open\": \n\"close\": \n\"\": \n\"a{b\": \nplain: \n"},
        {"a name longer than a line's room",
         [](YRyx& f)
         {
             // The name alone is longer than the 120 columns at which values wrap, yet it is
             // neither cut nor broken.
             f.FieldWriteBegin(std::string(300, 'n').c_str());
             f.FieldWriteEnd();
         },
         longNameLine.c_str()},
        {"'\"' and line ends in texts, names and comments",
         [](YRyx& f)
         {
             // A quote mark becomes an apostrophe and a line end becomes a blank, in the name, the
             // text and the comment alike, so none of them can end its line or its quotes early.
             // An empty comment gives an empty line without the semicolon.
             f.FieldWriteBegin("say\"so");
             f.FieldWriteC("he said \"hi\"\nbye");
             f.FieldWriteEnd();
             f.WriteComments("two\nlines");
             f.WriteComments("");
         },
         "say'so: \"he said 'hi' bye\"\n;two lines\n\n"},
        {"a time is a tick count",
         [](YRyx& f)
         {
             f.FieldWriteBegin("T");
             // A span takes two values, start before stop, and a negative tick count keeps its
             // sign.
             f.FieldWriteTS(YTimeSpan(YTime(-1), YTime(46186158000LL)));
             f.FieldWriteEnd();
         },
         "T: -1,46186158000\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Body(c.write), c.expected) << c.label;
}

// The values of the field, as an ASCII file of that one field holds them (wrapped lines joined).
std::vector<std::string> FieldIoAsciiValues(const std::string& body, const std::string& field)
{
    std::vector<std::string> values;
    std::string joined;
    // The first name.size() + 2 characters are the name, colon and blank. Blanks and line ends are
    // dropped because wrapping puts them between values; that suits numbers only, since a text
    // would lose its own blanks and be split at its commas.
    for (char c : body.substr(field.size() + 2))
        if (c != '\n' && c != ' ') joined += c;
    std::istringstream in(joined);
    for (std::string value; std::getline(in, value, ',');)
        values.push_back(value);
    return values;
}

// Any NaN matches any other NaN, as their bits may differ after a trip through text. Other values
// must agree in every bit, so -0.0 does not pass for 0.0.
bool FieldIoSameBits(double a, double b)
{
    return std::isnan(a) ? std::isnan(b) : std::memcmp(&a, &b, sizeof a) == 0;
}

// Significant digits of a number's text.
int FieldIoDigits(const std::string& text)
{
    // Cuts the exponent off; without an 'e' find gives npos and the whole text stays. Counting
    // starts at the first digit that is not zero, so "0.00012" has two digits, and a text with
    // zeros only counts as one.
    const std::string mantissa = text.substr(0, text.find('e'));
    const size_t first = mantissa.find_first_of("123456789");
    if (first == std::string::npos) return 1;
    int digits = 0;
    for (size_t i = first; i < mantissa.size(); ++i)
        digits += std::isdigit(static_cast<unsigned char>(mantissa[i])) ? 1 : 0;
    // Zeros that end a whole number hold no digit of its own.
    if (mantissa.find('.') == std::string::npos)
        for (size_t i = mantissa.size(); i > first + 1 && mantissa[i - 1] == '0'; --i)
            --digits;
    return digits;
}

std::string FieldIoGeneral(double value, int digits)
{
    char text[40];
    // to_chars writes no terminating zero, so the string is built from the start of the buffer up
    // to the returned end. Forty characters leave room for a sign, seventeen digits, a point and a
    // three-digit exponent.
    return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits).ptr);
}

// A double goes out in the fewest significant digits that read back as it, laid out as fifteen
// digits were: a value those hold keeps its text. Infinities and NaN read back as they went.
TEST_F(FieldIoTest, AsciiDoublesReadBackWhole)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double value;
        const char* text;
    };
    // The change to exponent form follows the number of digits in use. With fifteen, 1e15 already
    // becomes "1e+15", while 4503599627370497 needs sixteen and stays a plain whole number.
    // 123456789012345678 would need eighteen places but has seventeen digits, so it takes an
    // exponent. On the small side 0.0001 stays plain and 1e-5 does not.
    const Case cases[] = {
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3.0, "0.3333333333333333"},
        {-2.0 / 3.0, "-0.6666666666666666"},
        {1234567.123456789, "1234567.123456789"},
        {0x1.0000000000001p+52, "4503599627370497"},
        {1e16 + 2, "10000000000000002"},
        {123456789012345678.0, "1.2345678901234568e+17"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {0x1p-1021, "4.450147717014403e-308"}, // the smallest the reader keeps
        {-0x1.fffffffffffffp-1001, "-9.332636185032188e-302"},
        {0.000123456789012345678, "0.00012345678901234567"},
        {0x1.fffffffffffffp-5, "0.06249999999999999"},
        {123456789.125, "123456789.125"},
        {1e6, "1000000"},
        {0.0001, "0.0001"},
        {1e-5, "1e-05"},
        {1e15, "1e+15"},
        {-0.0, "-0"},
        {inf, "inf"},
        {-inf, "-inf"},
        {std::nan(""), "nan"},
    };
    std::string expected;
    for (const Case& c : cases)
        expected += std::string("D: ") + c.text + "\n";
    EXPECT_EQ(Body(
                  [&](YRyx& f)
                  {
                      for (const Case& c : cases)
                      {
                          f.FieldWriteBegin("D");
                          f.FieldWriteD(c.value);
                          f.FieldWriteEnd();
                      }
                  }),
              expected);
    YRyx file;
    ASSERT_TRUE(file.ProjectOpen(Path("out.txt").c_str(), false, true, nullptr)) << file.GetLastErrorString();
    for (const Case& c : cases)
    {
        // All records share the name "D"; beginning a read by name moves on to the next instance
        // each time, so the loop meets them in the order written.
        ASSERT_TRUE(file.FieldReadBegin("D")) << c.text;
        const double back = file.FieldReadD();
        EXPECT_TRUE(FieldIoSameBits(back, c.value)) << c.text << " read as " << back;
        file.FieldReadEnd();
    }

    // A file of fifteen digits, or of more than seventeen, reads each value as the nearest double.
    WriteFile(Path("old.txt"), "; RYX 6.0.0 project file\nOld: 0.333333333333333,1234567.12345679,"
                               "0.1000000000000000055511151231257827021181583404541015625,2.50000000000000000000001\n");
    YRyx old;
    ASSERT_TRUE(old.ProjectOpen(Path("old.txt").c_str(), false, true, nullptr)) << old.GetLastErrorString();
    ASSERT_TRUE(old.FieldReadBegin("Old"));
    // The literals are compared as the compiler rounds them. The 55-decimal text is the exact
    // value of the double 0.1, and the tail of the last one is far too small to move it from 2.5.
    // The fifteen-digit 0.333333333333333 must stay that number and not be taken for 1/3.
    for (double value : {0.333333333333333, 1234567.12345679, 0.1, 2.5})
        EXPECT_TRUE(FieldIoSameBits(old.FieldReadD(), value)) << value;
}

// Seeded doubles of every magnitude the reader keeps, floats held in doubles and short decimals,
// and seeded floats: each reads back as it went. A double that fifteen digits hold keeps their
// text, any other has no digit it does not need; a float that "%f" holds keeps that text.
TEST_F(FieldIoTest, AsciiSeededNumbersReadBackWhole)
{
    // A fixed seed, so that the generator hands out the same sequence in every run.
    std::mt19937_64 random(120);
    std::vector<double> doubles;
    while (doubles.size() < 6000)
    {
        double value = 0.0;
        // The kind follows from how many values are held so far. A rejected draw leaves the count
        // alone and the same kind is drawn again, so each of the three ends up with 2000 values.
        switch (doubles.size() % 3)
        {
        case 0:
            value = std::bit_cast<double>(random());
            break;
        case 1:
            value = double(std::bit_cast<float>(uint32_t(random())));
            break;
        case 2:
            // Whole numbers from -1e9 to 1e9 times a power of ten from -20 to 20: short decimals,
            // most of which fifteen digits can hold.
            value = double(int64_t(random() % 2000000001) - 1000000000) * std::pow(10.0, int(random() % 41) - 20);
            break;
        }
        // Leaves out infinities, NaN and what the reader would turn into zero, because those could
        // not come back with the same bits. Zero is let in by its own test, as it lies below the
        // limit too.
        if (std::isfinite(value) && (value == 0.0 || std::fabs(value) >= 0x1p-1021)) doubles.push_back(value);
    }
    std::vector<float> floats;
    while (floats.size() < 3000)
        if (const float value = std::bit_cast<float>(uint32_t(random()));
            std::isfinite(value) && (value == 0.0f || std::fabs(value) >= 0x1p-125f))
            floats.push_back(value);

    const std::string body = Body(
        [&](YRyx& f)
        {
            f.FieldWriteBegin("Doubles");
            for (double value : doubles)
                f.FieldWriteD(value);
            f.FieldWriteEnd();
        });
    const std::vector<std::string> texts = FieldIoAsciiValues(body, "Doubles");
    // Has to hold before the loop, which uses one index for both lists.
    ASSERT_EQ(texts.size(), doubles.size());
    YRyx file;
    ASSERT_TRUE(file.ProjectOpen(Path("out.txt").c_str(), false, true, nullptr)) << file.GetLastErrorString();
    ASSERT_TRUE(file.FieldReadBegin("Doubles"));
    int longer = 0;
    for (size_t i = 0; i < doubles.size(); ++i)
    {
        const double value = doubles[i];
        const double back = file.FieldReadD();
        ASSERT_TRUE(FieldIoSameBits(back, value)) << texts[i] << " read as " << back;
        // Fifteen digits are tried first, and when they read back as the same value the file must
        // contain exactly this text. Only the remaining values are held to the shortest-digits
        // rule.
        const std::string fifteen = FieldIoGeneral(value, 15);
        if (FieldIoSameBits(std::strtod(fifteen.c_str(), nullptr), value))
        {
            EXPECT_EQ(texts[i], fifteen);
            continue;
        }
        ++longer;
        const int digits = FieldIoDigits(texts[i]);
        EXPECT_LE(digits, 17) << texts[i];
        // With one digit fewer the text must name another double, which proves the last digit was
        // needed. The digit count comes from the file's own text, not from a second formatter.
        EXPECT_FALSE(FieldIoSameBits(std::strtod(FieldIoGeneral(value, digits - 1).c_str(), nullptr), value))
            << texts[i] << " holds a digit it does not need";
    }
    // Guards the test itself: if the draws were nearly all short numbers, the branch above would
    // hardly run and its checks would prove nothing.
    EXPECT_GT(longer, 1000) << "most random doubles need more than fifteen digits";

    // Writes out.txt anew, so the doubles had to be read back before this point.
    const std::string floatBody = Body(
        [&](YRyx& f)
        {
            f.FieldWriteBegin("Floats");
            for (float value : floats)
                f.FieldWriteF(value);
            f.FieldWriteEnd();
        });
    const std::vector<std::string> floatTexts = FieldIoAsciiValues(floatBody, "Floats");
    ASSERT_EQ(floatTexts.size(), floats.size());
    YRyx floatFile;
    ASSERT_TRUE(floatFile.ProjectOpen(Path("out.txt").c_str(), false, true, nullptr));
    ASSERT_TRUE(floatFile.FieldReadBegin("Floats"));
    for (size_t i = 0; i < floats.size(); ++i)
    {
        const float back = floatFile.FieldReadF();
        ASSERT_EQ(std::memcmp(&back, &floats[i], sizeof back), 0) << floatTexts[i] << " read as " << back;
        // to_string gives six decimals, like "%f". The decimal point stops the loop that removes
        // zeros, so 100.000000 shrinks to "100." and then to "100", never to "1".
        std::string fixed = std::to_string(double(floats[i]));
        while (fixed.back() == '0')
            fixed.pop_back();
        if (fixed.back() == '.') fixed.pop_back();
        // A large float passes here with all its whole digits, which may be far more than nine, so
        // the limit on digits is checked only for floats that six decimals do not hold. Nine
        // digits are enough to tell any two floats apart.
        if (std::strtof(fixed.c_str(), nullptr) == floats[i])
            EXPECT_EQ(floatTexts[i], fixed);
        else
            EXPECT_LE(FieldIoDigits(floatTexts[i]), 9) << floatTexts[i];
    }
}

TEST_F(FieldIoTest, AsciiLongArraysWrapAtTheSquareOfTheDepth)
{
    const std::string body = Body(
        [](YRyx& f)
        {
            f.FieldWriteBegin("A");
            f.FieldWriteBlockBegin();
            f.FieldWriteBegin("B");
            f.FieldWriteBlockBegin();
            f.FieldWriteBegin("Long");
            for (int i = 0; i < 60; ++i)
                f.FieldWriteI(1000 + i);
            f.FieldWriteEnd();
            f.FieldWriteBlockEnd();
            f.FieldWriteEnd();
            f.FieldWriteBlockEnd();
            f.FieldWriteEnd();
        });
    // Depth 2: the line starts counting at 2 * 2 + 4 = 8, continuation lines begin with 8 blanks.
    std::string expected = "A:  {\n    B:  {\n        Long: ";
    // Only the values are counted from here; the six characters of "Long: " are not. The first
    // line goes 8 + 4 = 12 after 1000 and 5 more for each value, passing 120 at 1022 with 122, so
    // it holds 23 values. A full continuation line also holds 23, ending at 8 + 23 * 5 = 123.
    int length = 8;
    for (int i = 0; i < 60; ++i)
    {
        const std::string value = (i == 0 ? "" : ",") + std::to_string(1000 + i);
        expected += value;
        length += int(value.size());
        // Tested after the value is added, so a line may run past 120 but a value is never broken.
        // The comma belongs to the next value and therefore opens the continuation line.
        if (length > 120)
        {
            expected += "\n        ";
            length = 8;
        }
    }
    expected += "\n    }\n}\n";
    EXPECT_EQ(body, expected);
}

// A record begun with its texts is written as a record begun and given its texts one by one,
// whatever texts, depth, line length and encoding.
TEST_F(FieldIoTest, TextsWithTheRecordAsOneByOne)
{
    const std::string long300(300, 'w');
    const std::string long600(600, 'v');
    const std::string long130(130, 'a'), long115(115, 'b');
    // The rows hold plain pointers, so the long strings above must outlive the table. The null
    // text is there because it sets an error: both ways of writing have to stop at the same text
    // and leave the same bytes.
    const struct Case
    {
        const char* label;
        std::vector<const char*> texts;
    } cases[] = {
        {"clean", {"Visibility", "double", "A+U"}},
        {"empty texts", {"", "", ""}},
        {"a quote, a line feed, a return", {"say \"so\"", "two\nlines", "back\r"}},
        {"wrapped after a long one", {long300.c_str(), "Number", "A"}},
        {"wrapped twice", {long130.c_str(), long115.c_str(), "x"}},
        {"past the batch", {long600.c_str(), "x", "y"}},
        {"class and name", {"Model::Cube", "KString", ""}},
        {"a null text", {"n", nullptr, "after"}},
    };
    // Depth changes the indentation and the column at which counting starts, so a long text may
    // wrap at another place on each of the three depths.
    for (bool binary : {false, true})
        for (int depth : {0, 1, 5})
            for (const Case& c : cases)
            {
                int replaced[2] = {};
                std::string written[2];
                // Round 0 writes the texts one by one and serves as the reference for round 1.
                // Both use the same path, which works because Write returns the content as a
                // string before the next round starts.
                for (int together = 0; together < 2; ++together)
                    written[together] = Write(binary,
                                              [&](YRyx& f)
                                              {
                                                  for (int d = 0; d < depth; ++d)
                                                  {
                                                      f.FieldWriteBegin("Block");
                                                      f.FieldWriteBlockBegin();
                                                  }
                                                  if (together)
                                                  {
                                                      f.FieldWriteBeginWithTexts("Property", c.texts.data(),
                                                                                 int(c.texts.size()));
                                                  }
                                                  else
                                                  {
                                                      f.FieldWriteBegin("Property");
                                                      for (const char* text : c.texts)
                                                          f.FieldWriteC(text);
                                                  }
                                                  // The record is still open after
                                                  // FieldWriteBeginWithTexts. A number behind the
                                                  // texts shows that the separator and the line length
                                                  // carry on as after single calls.
                                                  f.FieldWriteD(0.5);
                                                  f.FieldWriteEnd();
                                                  for (int d = 0; d < depth; ++d)
                                                  {
                                                      f.FieldWriteBlockEnd();
                                                      f.FieldWriteEnd();
                                                  }
                                                  replaced[together] = f.GetReplacedCharacterCount();
                                              });
                const std::string where =
                    std::string(c.label) + (binary ? " binary" : " ASCII") + " depth " + std::to_string(depth);
                EXPECT_EQ(written[1], written[0]) << where;
                EXPECT_EQ(replaced[1], replaced[0]) << where;
            }
}

TEST_F(FieldIoTest, ARecordGatheredWritesAsItsFieldsOneByOne)
{
    // A value of the record: 'I', 'D', 'T' (time) or 'S' (text, null allowed).
    struct Value
    {
        // The double also carries integers and tick counts. It holds whole numbers exactly up to
        // 2^53, far above the 138558474007 used below.
        char kind;
        double number;
        const char* text;
    };
    // 300 + 2 + 398 = 700 bytes, with the class name itself already longer than a line. The name
    // below has 256 bytes, one more than a binary record's length byte can state.
    const std::string long700 = std::string(300, 'c') + "::" + std::string(398, 'n');
    const std::string name256(256, 'n');
    std::vector<Value> wrapped;
    // Every seventh value, starting with the fourth, is a third of its index with a long decimal
    // text; the others are integers from 0 to 255. Unequal widths make the wrap column fall at
    // irregular places.
    for (int i = 0; i < 100; ++i)
        wrapped.push_back({i % 7 == 3 ? 'D' : 'I', i % 7 == 3 ? i / 3.0 : double(i * 37 % 256), nullptr});
    // Texts with commas, blanks and quotes to clean among numbers, a text last.
    std::vector<Value> mixed;
    for (int i = 0; i < 40; ++i)
        mixed.push_back(i % 3 == 0 ? Value{'S', 0, i % 2 ? "a, \"b\" c" : ", "} : Value{'I', double(-i), nullptr});
    mixed.push_back({'S', 0, "end"});
    const struct Case
    {
        const char* label;
        // Puts the file into a state the record must cope with, such as a field left open or an
        // error already set. A null entry means nothing happens first.
        std::function<void(YRyx&)> before;
        const char* name;
        std::vector<Value> values;
    } cases[] = {
        {"every kind", nullptr, "Property",
         {{'S', 0, "Visibility"}, {'S', 0, "Model::Cube"}, {'S', 0, ""}, {'I', -7, nullptr}, {'D', 0.1, nullptr},
          {'T', 46186158000.0 * 3 + 7, nullptr}}},
        {"no values", nullptr, "Property", {}},
        {"a long text split at its class", nullptr, "Property", {{'S', 0, long700.c_str()}, {'I', 1, nullptr}}},
        {"a null text stops the record", nullptr, "Property", {{'I', 1, nullptr}, {'S', 0, nullptr}, {'I', 2, nullptr}}},
        {"a quoted name", nullptr, "\"Quoted\"", {{'I', 3, nullptr}}},
        {"a name too long", nullptr, name256.c_str(), {{'I', 4, nullptr}}},
        {"a null name", nullptr, nullptr, {{'I', 5, nullptr}}},
        {"a field left open", [](YRyx& f) { f.FieldWriteBegin("Open"); }, "Property", {{'I', 6, nullptr}}},
        {"a raw value left short",
         [](YRyx& f)
         {
             // Announces eight raw bytes and delivers four, then leaves the field open, so the
             // record that follows meets an unfinished value.
             f.FieldWriteBegin("Raw");
             f.BinaryWriteRawSize(8);
             f.BinaryWriteRawBlock("abcd", 4);
         },
         "Property", {{'I', 7, nullptr}}},
        {"an error before", [](YRyx& f) { f.FieldWriteI(5); }, "Property", {{'I', 8, nullptr}}},
        {"a text to clean first", nullptr, "Property",
         {{'S', 0, "say \"hi\"\nand\rbye"}, {'S', 0, "\"\""}, {'D', -0.0, nullptr}}},
        {"a number first, then a text", nullptr, "Property", {{'D', 1e300, nullptr}, {'S', 0, "x"}}},
        {"values past the wrap column", nullptr, "ImageData", wrapped},
        {"texts and numbers past the wrap column", nullptr, "Property", mixed},
        {"a long text past the wrap column", nullptr, "Property",
         {{'I', 1, nullptr}, {'S', 0, long700.c_str()}, {'I', 2, nullptr}}},
    };
    // Two encodings, two versions and two depths for every row; the pair of files is compared in
    // full each time.
    for (bool binary : {true, false})
    for (int version : {6000, 5800})
        for (int depth : {0, 2})
            for (const Case& c : cases)
            {
                std::string written[2];
                std::string errors[2];
                int replaced[2] = {};
                for (int gathered = 0; gathered < 2; ++gathered)
                    written[gathered] = Write(
                        binary,
                        [&](YRyx& f)
                        {
                            for (int d = 0; d < depth; ++d)
                            {
                                f.FieldWriteBegin("Block");
                                f.FieldWriteBlockBegin();
                            }
                            // Runs inside the blocks and before the RecordValues object is made,
                            // so both ways start from the same state of the file.
                            if (c.before) c.before(f);
                            YRyx::RecordValues values(f);
                            // Here the name is handed over first, whereas the gathered way gives
                            // it only to WriteRecord, after the values. A null or too long name is
                            // thus met at another moment, yet the bytes and the error must come
                            // out the same.
                            if (!gathered) f.FieldWriteBegin(c.name);
                            for (const Value& v : c.values)
                            {
                                // Each value goes either into the gathered list or straight into
                                // the open field, with the same conversion from the double on both
                                // sides.
                                if (v.kind == 'I') gathered ? values.Int(int32_t(v.number)) : f.FieldWriteI(int32_t(v.number));
                                if (v.kind == 'D') gathered ? values.Double(v.number) : f.FieldWriteD(v.number);
                                if (v.kind == 'T')
                                    gathered ? values.Time(YTime(int64_t(v.number))) : f.FieldWriteT(YTime(int64_t(v.number)));
                                if (v.kind == 'S') gathered ? values.Text(v.text) : f.FieldWriteC(v.text);
                            }
                            if (gathered)
                                f.WriteRecord(c.name, values);
                            else
                                f.FieldWriteEnd();
                            // An ordinary record afterwards shows the state left behind: after a
                            // good record it is written normally, and after an error both ways
                            // must treat it alike.
                            f.FieldWriteBegin("After");
                            f.FieldWriteI(2);
                            f.FieldWriteEnd();
                            for (int d = 0; d < depth; ++d)
                            {
                                f.FieldWriteBlockEnd();
                                f.FieldWriteEnd();
                            }
                            // Collected before the file is closed, while the object still exists.
                            // The message is compared along with the id, because different faults
                            // share one id.
                            errors[gathered] = std::to_string(f.GetLastErrorID()) + " " + f.GetLastErrorString();
                            replaced[gathered] = f.GetReplacedCharacterCount();
                        },
                        version);
                const std::string where = std::string(c.label) + (binary ? ", binary" : ", ASCII") + ", version " +
                                          std::to_string(version) + ", depth " + std::to_string(depth);
                EXPECT_EQ(written[1], written[0]) << where;
                EXPECT_EQ(errors[1], errors[0]) << where;
                EXPECT_EQ(replaced[1], replaced[0]) << where;
            }
}

TEST_F(FieldIoTest, ErrorsAreStickyAndSayWhy)
{
    struct Case
    {
        const char* label;
        std::function<void(YRyx&)> misuse;
        const char* message;
        // What reads back: a field written before the error, and whether the field after it is there.
        bool laterFieldWritten;
    };
    // Each row breaks one rule of the call order or passes a null text. They all end in the same
    // error id, so only the message tells which rule was broken.
    const Case cases[] = {
        {"begin while a field is open", [](YRyx& f) { f.FieldWriteBegin("Open"); f.FieldWriteBegin("Second"); },
         "Begin Field error last field not closed", false},
        {"value with no open field", [](YRyx& f) { f.FieldWriteI(5); }, "Write field error : Field not opened", false},
        {"block with no open field", [](YRyx& f) { f.FieldWriteBlockBegin(); },
         "Write field error : Field not opened", false},
        {"null text",
         [](YRyx& f)
         {
             f.FieldWriteBegin("Text");
             f.FieldWriteC(nullptr);
             f.FieldWriteEnd();
         },
         "Write field error : Y_NULL value", false},
        {"raw size with no open field", [](YRyx& f) { EXPECT_FALSE(f.BinaryWriteRawSize(4)); },
         "Write field error : Field not opened", false},
        {"block end with no block", [](YRyx& f) { f.FieldWriteBlockEnd(); }, "Write field error : no block open", false},
    };
    for (bool binary : {true, false})
    {
        for (const Case& c : cases)
        {
            const std::string label = std::string(binary ? "binary: " : "ASCII: ") + c.label;
            const std::string path = Path("sticky.ryx");
            YRyx file;
            file.SetCreationTimeFields(FixedTime());
            ASSERT_TRUE(file.ProjectCreateDirect(path.c_str(), binary, false, nullptr));
            file.FieldWriteBegin("Before");
            file.FieldWriteI(1);
            file.FieldWriteEnd();
            // The error is looked at right after this call and before "After" is written, so it
            // can only come from the misuse.
            c.misuse(file);
            EXPECT_EQ(file.GetLastErrorID(), YRyx::eInvalidData) << label;
            EXPECT_STREQ(file.GetLastErrorString(), c.message) << label;
            file.FieldWriteBegin("After");
            file.FieldWriteI(2);
            file.FieldWriteEnd();
            // The file is put in place (every write went through): what was written before the
            // error reads back, nothing after it.
            EXPECT_TRUE(file.ProjectClose()) << label;
            YRyx back;
            ASSERT_TRUE(back.ProjectOpen(path.c_str(), false, true, nullptr)) << label << back.GetLastErrorString();
            // The default is 0 and the stored value 1, so a missing field cannot pass for one that
            // was read.
            EXPECT_EQ(back.FieldReadI("Before", 0), 1) << label;
            EXPECT_EQ(back.FieldReadBegin("After"), c.laterFieldWritten) << label;
        }
    }
}

TEST_F(FieldIoTest, RawValuesStreamInPiecesAndKeepTheirSize)
{
    const std::string path = Path("raw.ryx");
    WriteRyx(path, true, 6000,
             [](YRyx& f)
             {
                 // The size is announced once and the pieces must add up to it: 4 + 6 = 10. Only
                 // then is the value complete and the integer can follow in the same field.
                 f.FieldWriteBegin("Streamed");
                 EXPECT_TRUE(f.BinaryWriteRawSize(10));
                 EXPECT_TRUE(f.BinaryWriteRawBlock("0123", 4));
                 EXPECT_TRUE(f.BinaryWriteRawBlock("456789", 6));
                 f.FieldWriteI(11);
                 f.FieldWriteEnd();
                 f.FieldWriteBegin("Empty");
                 // An empty raw value still counts as a value: it reads back with type 'R', a
                 // length of 0 and a null pointer.
                 f.FieldWriteR(nullptr, 0);
                 f.FieldWriteEnd();
             });
    YRyx back;
    ASSERT_TRUE(back.ProjectOpen(path.c_str(), false, true, nullptr));
    ASSERT_TRUE(back.FieldReadBegin("Streamed"));
    int length = 0;
    const char* bytes = back.FieldReadR(length);
    // Built with the length because raw bytes carry no terminating zero.
    EXPECT_EQ(std::string(bytes, size_t(length)), "0123456789");
    EXPECT_EQ(back.FieldReadI(), 11);
    ASSERT_TRUE(back.FieldReadBegin("Empty"));
    EXPECT_EQ(back.FieldReadGetType(), 'R');
    EXPECT_EQ(back.FieldReadR(length), nullptr);
    EXPECT_EQ(length, 0);

    // More bytes than announced are refused; fewer are an error at the field's end. Either way the
    // missing bytes are zeros and the file stays readable.
    struct Case
    {
        int written;
        bool accepted;
        std::string readBack;
    };
    // The block of five is refused as a whole, so not even its first four bytes arrive and four
    // zeros are read. The block of three is accepted, and its missing fourth byte becomes zero.
    const Case cases[] = {{5, false, std::string(4, '\0')}, {3, true, std::string("abc\0", 4)}};
    for (const Case& c : cases)
    {
        const std::string bad = Path("rawbad.ryx");
        {
            // The inner scope ends this object before the same path is opened for reading.
            YRyx file;
            ASSERT_TRUE(file.ProjectCreateDirect(bad.c_str(), true, false, nullptr));
            file.FieldWriteBegin("Raw");
            file.BinaryWriteRawSize(4);
            EXPECT_EQ(file.BinaryWriteRawBlock("abcde", c.written), c.accepted) << c.written;
            // For the short value the fault only shows here, when the field ends with one byte
            // still owed.
            file.FieldWriteEnd();
            EXPECT_EQ(file.GetLastErrorID(), YRyx::eInvalidData) << c.written;
            EXPECT_TRUE(file.ProjectClose());
        }
        YRyx file;
        ASSERT_TRUE(file.ProjectOpen(bad.c_str(), false, true, nullptr)) << c.written;
        int rawLength = 0;
        const char* raw = file.FieldReadR("Raw", rawLength);
        EXPECT_EQ(std::string(raw != nullptr ? raw : "", size_t(rawLength)), c.readBack) << c.written;
    }
}

TEST_F(FieldIoTest, BinaryNamesAndNesting)
{
    // 255 bytes and quoted names are stored; 256 bytes and a lone quote write no record.
    const std::string path = Path("names.ryx");
    WriteRyx(path, true, 6000,
             [](YRyx& f)
             {
                 // 255 is the most that one length byte can state. The quotes are not stored,
                 // which is why the reads below ask for the bare names.
                 for (const std::string& name : {std::string(255, 'k'), std::string("\"quoted\""), std::string("\"open")})
                 {
                     f.FieldWriteBegin(name.c_str());
                     f.FieldWriteEnd();
                 }
             });
    YRyx back;
    ASSERT_TRUE(back.ProjectOpen(path.c_str(), false, true, nullptr));
    EXPECT_EQ(back.FieldGetInstanceCount(std::string(255, 'k').c_str()), 1);
    EXPECT_EQ(back.FieldGetInstanceCount("quoted"), 1);
    EXPECT_EQ(back.FieldGetInstanceCount("open"), 1);
    for (const std::string& name : {std::string(256, 'k'), std::string("\"")})
    {
        YRyx file;
        ASSERT_TRUE(file.ProjectCreateDirect(Path("bad.ryx").c_str(), true, false, nullptr));
        EXPECT_EQ(file.GetOpenMode(), YRyx::eOpenCreated);
        // A lone quote is refused although an empty name given as such is accepted elsewhere in
        // these tests.
        file.FieldWriteBegin(name.c_str());
        EXPECT_EQ(file.GetLastErrorID(), YRyx::eInvalidData) << name.size();
    }

    // 199 blocks nest and read back; the 200th is refused in both encodings.
    for (bool binary : {true, false})
    {
        const std::string deep = Path(binary ? "deep.ryx" : "deep_ascii.ryx");
        int refusedAt = -1;
        WriteRyx(deep, binary, 6000,
                 [&](YRyx& f)
                 {
                     for (int level = 0; level < YRyx::kMaxLevels; ++level)
                     {
                         f.FieldWriteBegin("L");
                         f.FieldWriteI(level);
                         f.FieldWriteBlockBegin();
                         // Errors stay set, so without the test on refusedAt each later level
                         // would overwrite the first one refused. The level counts from zero: the
                         // 200th block is level 199, or kMaxLevels - 1.
                         if (f.GetLastErrorID() != -1 && refusedAt < 0) refusedAt = level;
                     }
                     // While an error is set the write calls do nothing, so the open blocks could
                     // not be closed. The loop below ends one block and its field for each block
                     // that did open, which is one fewer than the levels tried.
                     f.GetError().ClearLastError();
                     for (int level = 0; level < YRyx::kMaxLevels - 1; ++level)
                     {
                         f.FieldWriteBlockEnd();
                         f.FieldWriteEnd();
                     }
                 });
        EXPECT_EQ(refusedAt, YRyx::kMaxLevels - 1);
        YRyx file;
        ASSERT_TRUE(file.ProjectOpen(deep.c_str(), false, true, nullptr)) << file.GetLastErrorString();
        int depth = 0;
        // Stops at the innermost "L", which exists but has no block. Finding none must not set an
        // error, as the check on the id confirms.
        while (file.FieldReadBegin("L") && file.FieldReadBlockBegin())
            ++depth;
        EXPECT_EQ(depth, YRyx::kMaxLevels - 1) << binary;
        EXPECT_EQ(file.GetLastErrorID(), -1);
    }
}

TEST_F(FieldIoTest, ReadsByNameInstanceAndIndex)
{
    const std::string path = Path("reads.ryx");
    for (bool binary : {true, false})
    {
        WriteRyx(path, binary, 6000,
                 [](YRyx& f)
                 {
                     for (int i = 1; i <= 2; ++i)
                     {
                         f.FieldWriteBegin("Twice");
                         f.FieldWriteI(i);
                         f.FieldWriteF(0.5f * float(i));
                         f.FieldWriteEnd();
                     }
                     f.FieldWriteBegin("Vector");
                     f.FieldWriteD(1);
                     f.FieldWriteD(2);
                     f.FieldWriteEnd();
                 });
        YRyx file;
        ASSERT_TRUE(file.ProjectOpen(path.c_str(), false, true, nullptr));
        for (int i = 1; i <= 2; ++i)
        {
            ASSERT_TRUE(file.FieldReadBegin("twice")) << i; // case ignored
            EXPECT_EQ(file.FieldReadGetCount(), 2);
            // An ASCII file keeps its values as text, so the type is 'S' there even for a number,
            // and the conversion is left to the read.
            EXPECT_EQ(file.FieldReadGetType(), binary ? 'I' : 'S');
            EXPECT_EQ(file.FieldReadI(), i);
            // Every read moves on by one value, so the remaining count falls from 2 to 0; a read
            // after that gives 0 and no error.
            EXPECT_EQ(file.FieldReadGetRemain(), 1);
            EXPECT_EQ(file.FieldReadF(), 0.5f * float(i));
            EXPECT_EQ(file.FieldReadGetRemain(), 0);
            EXPECT_EQ(file.FieldReadI(), 0); // past the values
            file.FieldReadEnd();
        }
        // Both instances have been used up, so the search by name fails and leaves no field
        // selected.
        EXPECT_FALSE(file.FieldReadBegin("Twice"));
        EXPECT_EQ(file.FieldReadI(), 0); // nothing selected
        EXPECT_EQ(file.FieldReadGetType(), 'S');
        // An instance number picks the field directly, whatever the search by name has already
        // passed.
        EXPECT_TRUE(file.FieldReadBegin("Twice", 0));
        EXPECT_EQ(file.FieldReadI(), 1);
        EXPECT_FALSE(file.FieldReadBegin("Twice", 2));
        EXPECT_FALSE(file.FieldReadBegin("Missing", 0));
        EXPECT_EQ(file.FieldReadI("Missing", 7), 7);
        EXPECT_STREQ(file.FieldReadC("Missing", "none"), "none");
        EXPECT_EQ(file.FieldReadT("Missing").Get(), 0);
        // The position is looked up because the header's own fields are counted as well. -1
        // remains if the name is missing and makes the assertion below fail.
        int index = -1;
        for (int i = 0; i < file.FieldGetCount(); ++i)
            if (std::string(file.FieldGetName(i)) == "Vector") index = i;
        ASSERT_TRUE(file.FieldReadBegin(index, 0));
        EXPECT_EQ(file.FieldReadD(), 1.0);
        double values[3] = {};
        const double defaults[3] = {7, 8, 9};
        // One value of "Vector" was read just before, yet the array read starts at the first
        // again: the second element is 2.
        EXPECT_TRUE(file.FieldReadDn("Vector", values, defaults, 2));
        EXPECT_EQ(values[1], 2.0);
        // A missing field returns false and fills the whole array from the defaults, so the caller
        // can use it either way.
        EXPECT_FALSE(file.FieldReadDn("Missing", values, defaults, 3));
        EXPECT_EQ(values[2], 9.0);
        float floats[2] = {};
        const float floatDefaults[2] = {4, 5};
        EXPECT_FALSE(file.FieldReadFn("Missing", floats, floatDefaults, 2));
        EXPECT_EQ(floats[1], 5.0f);
        EXPECT_EQ(file.FieldGetInstanceCount("Twice"), 2);
        EXPECT_EQ(file.FieldGetInstanceCount("Missing"), 0);
        EXPECT_STREQ(file.FieldGetName(1000), "");
    }
}

// A block just entered has its first field by name selected, whether its list is new or reused
// from the block read before.
TEST_F(FieldIoTest, ABlockEnteredSelectsItsFirstFieldByName)
{
    const std::string path = Path("blocks.ryx");
    // The first name is chosen without regard to case: "alpha" comes before "Zed" and "b" before
    // "Y", giving 2 and 3. Order of writing would give 1 and 3, and plain byte order, with
    // capitals first, 1 and 4.
    const std::vector<std::vector<std::pair<const char*, int>>> blocks{{{"Zed", 1}, {"alpha", 2}}, {{"b", 3}, {"Y", 4}}};
    for (bool binary : {true, false})
    {
        WriteRyx(path, binary, 6000,
                 [&](YRyx& f)
                 {
                     for (const auto& block : blocks)
                     {
                         f.FieldWriteBegin("Outer");
                         f.FieldWriteBlockBegin();
                         for (const auto& [name, value] : block)
                         {
                             f.FieldWriteBegin(name);
                             f.FieldWriteI(value);
                             f.FieldWriteEnd();
                         }
                         f.FieldWriteBlockEnd();
                         f.FieldWriteEnd();
                     }
                 });
        YRyx file;
        ASSERT_TRUE(file.ProjectOpen(path.c_str(), false, true, nullptr));
        for (int expected : {2, 3})
        {
            ASSERT_TRUE(file.FieldReadBegin("Outer"));
            ASSERT_TRUE(file.FieldReadBlockBegin());
            // Read without a FieldReadBegin on purpose, since entering the block must already have
            // selected a field.
            EXPECT_EQ(file.FieldReadI(), expected) << (binary ? "binary" : "ASCII");
            file.FieldReadBlockEnd();
            file.FieldReadEnd();
        }
    }
}

// A run of values answers every read as the one-value accessors do, on each type of value, past
// the last one and with no field selected, and leaves the field's cursor where they would.
TEST_F(FieldIoTest, AValueRunReadsAsTheAccessorsDo)
{
    const std::vector<RyxValue> values = {
        Int('T', 46186158000LL * 2 + 5), Real('D', 1.25), Int('C', 'U'), Int('C', 'a'), Real('F', -0.5f),
        Int('I', -7), Int('L', int64_t(1) << 40), Text('S', "text"), Real('D', 0x1p-1022), Real('D', -0.0),
        Real('D', std::nan("")), Text('R', std::string("\0raw", 4)), Real('D', 2.5e300), Int('C', 'n'),
    };
    // The three reads that consume a value must stay last and next to each other, because the loop
    // picks one by adding 0, 1 or 2 to kCh. kType and kRemain only look and do not move the
    // cursor.
    enum Op { kType, kRemain, kCh, kD, kT };
    const std::string path = Path("run.ryx");
    for (bool binary : {true, false})
        for (int version : {6000, 2000})
            for (int rotation = 0; rotation < 3; ++rotation)
                for (const char* selected : {"Run", "Missing"})
                {
                    SCOPED_TRACE(std::string(binary ? "binary " : "ASCII ") + std::to_string(version) + " rotation " +
                                 std::to_string(rotation) + " " + selected);
                    // The text writer always writes the current version: an older text is written by hand.
                    if (!binary && version == 2000)
                        WriteFile(path, "; RYX 2.0.0 project file\nRun: 1.5,2.25,U,a,-0.5,-7,1099511627776, \"text\","
                                        "2e-308,-0,nan,2.5e+300,n\nAfter: \n");
                    else
                        WriteRyx(path, binary, version,
                                 [&](YRyx& f) { WriteDocument(f, {RyxField("Run", values), RyxField("After", {})}); });
                    // Two objects on the same file: one is read through the accessors and the
                    // other through the run, so neither moves the other's cursor.
                    YRyx one;
                    YRyx run;
                    ASSERT_TRUE(one.ProjectOpen(path.c_str(), false, true, nullptr));
                    ASSERT_TRUE(run.ProjectOpen(path.c_str(), false, true, nullptr));
                    EXPECT_EQ(one.FieldReadBegin(selected), run.FieldReadBegin(selected));
                    {
                        YRyx::ValueRun values(run);
                        // Once the run stops mid-way and hands the rest to the accessors.
                        const int stop = rotation == 0 ? 5 : 20;
                        // Twenty steps go well past the fourteen values, so reads beyond the end
                        // are compared too. Each of the first five values meets all three reads
                        // over the rotations: value 0 as a character, a double and a time.
                        for (int n = 0; n < stop; ++n)
                        {
                            const Op read = Op(kCh + (n + rotation) % 3);
                            for (Op op : {kType, kRemain, read})
                            {
                                SCOPED_TRACE(std::to_string(n) + " op " + std::to_string(op));
                                switch (op)
                                {
                                case kType:
                                    EXPECT_EQ(values.Type(), one.FieldReadGetType());
                                    break;
                                case kRemain:
                                    EXPECT_EQ(values.Remain(), one.FieldReadGetRemain());
                                    break;
                                case kCh:
                                    EXPECT_EQ(values.CH(), one.FieldReadCH());
                                    break;
                                case kD:
                                {
                                    const double a = values.D();
                                    const double b = one.FieldReadD();
                                    // Compared by bytes, as the list holds a NaN and a -0.0 on
                                    // which == would mislead.
                                    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << a << " " << b;
                                    break;
                                }
                                case kT:
                                    EXPECT_EQ(values.T().Get(), one.FieldReadT().Get());
                                    break;
                                }
                            }
                        }
                    }
                    // The run has gone out of scope here, so the file's own accessors answer again
                    // and must stand at the value where the run stopped.
                    EXPECT_EQ(run.FieldReadGetRemain(), one.FieldReadGetRemain());
                    EXPECT_EQ(run.FieldReadGetType(), one.FieldReadGetType());
                    const double a = run.FieldReadD();
                    const double b = one.FieldReadD();
                    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
                    {
                        // A second run starts from the cursor as it stands. With rotation 0 six of
                        // the fourteen values are used by now and eight are left; otherwise the
                        // loop finds nothing and only the read past the end is compared.
                        YRyx::ValueRun rest(run);
                        while (rest.Remain() > 0)
                            EXPECT_EQ(rest.CH(), one.FieldReadCH());
                        EXPECT_EQ(rest.CH(), one.FieldReadCH());
                    }
                    run.FieldReadEnd();
                    one.FieldReadEnd();
                    // The field after the run must still be found, which shows that ending the
                    // read left the file in order.
                    EXPECT_EQ(run.FieldReadBegin("After"), one.FieldReadBegin("After"));
                }
}

TEST_F(FieldIoTest, AsciiTimesBySectionVersion)
{
    // Up to version 2.0.0 a time is a number of seconds; later, a tick count.
    struct Case
    {
        const char* text;
        int64_t ticks;
    };
    // 1.5 seconds are 69279237000 ticks at 46186158000 a second. Version 2.0.1 is the nearest one
    // above the limit and already takes 123 as ticks.
    const Case cases[] = {
        {"; RYX 2.0.0 project file\nT: 1.5\n", 46186158000LL * 3 / 2},
        {"; RYX 6.0.0 project file\nT: 123\n", 123},
        {"; RYX 2.0.1 project file\nT: 123\n", 123},
    };
    for (const Case& c : cases)
    {
        WriteFile(Path("t.ryx"), c.text);
        YRyx file;
        ASSERT_TRUE(file.ProjectOpen(Path("t.ryx").c_str(), false, true, nullptr)) << c.text;
        EXPECT_EQ(file.FieldReadT("T").Get(), c.ticks) << c.text;
    }
}

TEST_F(FieldIoTest, CommentsNeedAnOpenFile)
{
    YRyx file;
    // With no file there is nowhere to write, and the error names that cause rather than the
    // eInvalidData used for misuse of an open file.
    file.WriteComments("nothing open");
    EXPECT_EQ(file.GetLastErrorID(), YRyx::eFileNotOpened);
}

// A write the device refuses (here: past the process's file size limit), plain or below the cipher
// layer, is error 11, stops the writing, and the user's file stays as it was.
TEST_F(FieldIoTest, AFailedWriteKeepsTheOldFile)
{
    for (const bool enciphered : {false, true})
    {
        const std::string path = Path("keep.ryx");
        WriteFile(path, "old content");
        // The starting values are the opposite of what is expected, so a step that did not run
        // cannot pass.
        bool created = false;
        bool closed = true;
        int error = -1;
        {
            // Declared before the file object and therefore destroyed after it: the limit still
            // applies while the file object is being cleaned up. The results go into outer
            // variables and are checked once this scope has ended.
            const FileSizeLimit limit(64 * 1024);
            YRyx file;
            created = file.ProjectCreate(path.c_str(), true, enciphered, nullptr);
            const std::string block(64 * 1024, 'b');
            // Forty blocks of 64 KiB make 2.5 MiB against a limit of 64 KiB, so the refusal comes
            // long before the last block and the rest of the loop runs with the error set.
            for (int i = 0; i < 40; ++i)
            {
                file.FieldWriteBegin("Block");
                file.FieldWriteR(block.data(), int(block.size()));
                file.FieldWriteEnd();
            }
            // Creating the file succeeded, so the failure has to be reported here, and the close
            // must not put the incomplete file in place of the old one.
            closed = file.ProjectClose();
            error = file.GetLastErrorID();
        }
        EXPECT_TRUE(created) << enciphered;
        EXPECT_FALSE(closed) << enciphered;
        EXPECT_EQ(error, YRyx::eNoSpaceLeftOnDevice) << enciphered;
        EXPECT_EQ(ReadFile(path), "old content") << enciphered;
        EXPECT_EQ(EntryCount(), 1u) << enciphered; // no twin left behind
    }
}

} // namespace
