/*
 * Exercises the byte string YString through its public calls: where text is stored, how the
 * invalid state arises, spreads and is left, and what searching, tokens, padding, line-end
 * conversion and comparison return at their edges. Many tests are tables of named cases run
 * through one loop, so a failure prints the name of its case. Small helpers tell inline text from
 * heap text by address, compare by length so that embedded NULs count, and produce an invalid
 * string. The case-folding test changes the process locale itself and has to restore it on both of
 * its exits.
 */
#include "foundation/ystringa.h"
#include "foundation/tests/commalocale.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

using namespace ryxsdk_600;

namespace
{

// Text is inline when its pointer falls within the object's own bytes, from its address up to but
// excluding sizeof(YString). Heap text points elsewhere.
bool IsInline(const YString& s)
{
    const char* p = s.ToChars();
    const char* self = reinterpret_cast<const char*>(&s);
    return p >= self && p < self + sizeof(YString);
}

// Takes the length from GetLen() instead of stopping at a NUL, so "ab\0cd" is compared as five
// bytes.
std::string Bytes(const YString& s)
{
    return std::string(s.ToChars(), s.GetLen());
}

// A null text pointer gives the invalid state, in which IsOK() is false while the text still reads
// as empty. The cast gives the null the type of the text constructor.
YString Invalid()
{
    return YString(static_cast<const char*>(nullptr));
}

} // namespace

// With its closing NUL a text of 62 characters takes 63 bytes and still fits in the object; one
// more character moves it to the heap.
TEST(YString, InlineUpTo62BytesThenHeap)
{
    YString s(std::string(62, 'a').c_str());
    EXPECT_TRUE(IsInline(s));
    s += 'b';
    EXPECT_FALSE(IsInline(s));
    EXPECT_EQ(s.GetLen(), 63u);
    EXPECT_EQ(Bytes(s), std::string(62, 'a') + "b");
    // Short text assigned to a heap string is expected to go back into the inline buffer.
    s = "0123456789";
    EXPECT_TRUE(IsInline(s));
    EXPECT_EQ(s, "0123456789");

    // Here 63 characters reach the heap straight from construction, without an append.
    YString copy(YString(std::string(63, 'c').c_str()));
    EXPECT_FALSE(IsInline(copy));
    EXPECT_EQ(copy.GetLen(), 63u);
}

// Each source lies in the target's own buffer, so its bytes have to be read before they are
// overwritten or their block is released.
TEST(YString, AssignFromOwnText)
{
    YString inl("abcdef");
    // Source and target overlap within the inline buffer: dropping two of six characters leaves
    // "cdef".
    inl = inl.ToChars() + 2;
    EXPECT_EQ(inl, "cdef");

    std::string big(100, 'x');
    big += "tail";
    YString heap(big.c_str());
    // The text has 104 characters, so offset 98 leaves six, "xx" and "tail". They fit inline while
    // the source is still the heap block being left.
    heap = heap.ToChars() + 98;
    EXPECT_EQ(heap, "xxtail");

    YString twice("ab");
    // The first append passes the object and gives "abab", the second passes its raw pointer and
    // doubles that to eight characters.
    twice += twice;
    twice += twice.ToChars();
    EXPECT_EQ(twice, "abababab");

    YString grow(std::string(40, 'q').c_str());
    grow += grow; // crosses from the inline buffer to the heap while reading itself
    EXPECT_EQ(Bytes(grow), std::string(80, 'q'));

    YString self("same");
    YString& ref = self;
    self = ref;
    EXPECT_EQ(self, "same");
}

// One-character appends cross the inline limit early and then force the heap block to grow, while
// a std::string built in step holds the expected bytes.
TEST(YString, LongTextBuiltByAppends)
{
    YString s;
    std::string expect;
    for (int i = 0; i < 5000; ++i)
    {
        // The letters cycle with a period of 26, so i = 26 gives 'a' again and a lost or shifted
        // byte shows up in the comparison.
        char c = static_cast<char>('a' + i % 26);
        s += c;
        expect += c;
    }
    EXPECT_EQ(Bytes(s), expect);
    EXPECT_TRUE(s.IsOK());
}

// Lists operations that turn a string invalid. A failed call discards the earlier text too: the
// "x" is gone after appending null. Results are returned by value, so the state has to survive
// that as well.
TEST(YString, BecomesInvalid)
{
    // A variable of type const char* selects the text overloads without a cast at each use.
    const char* null = nullptr;
    struct Case
    {
        const char* name;
        std::function<YString()> make;
    };
    // Going past the end differs from asking for too much: Mid(4) on three characters is invalid,
    // whereas Mid(3) gives a valid empty text. Counts that are merely too large are clamped, but
    // 0x80000000, one above the largest signed 32-bit value, is refused.
    const Case cases[] = {
        {"null ctor", [&] { return YString(null); }},
        {"null counted ctor", [&] { return YString(null, 3u); }},
        {"assign null",
         [&]
         {
             YString s("x");
             s = null;
             return s;
         }},
        {"append null",
         [&]
         {
             YString s("x");
             s += null;
             return s;
         }},
        {"Append null",
         [&]
         {
             YString s("x");
             s.Append(null);
             return s;
         }},
        {"Copy null",
         [&]
         {
             YString s("x");
             s.Copy(2, null);
             return s;
         }},
        {"Copy negative",
         []
         {
             // A negative count invalidates the string, while one above the text length just
             // copies what is there.
             YString s("x");
             s.Copy(-1, "abc");
             return s;
         }},
        {"plus null", [&] { return YString("x") + null; }},
        {"AppendN null",
         [&]
         {
             YString s("x");
             s.AppendN(null, 3);
             return s;
         }},
        {"AppendN zero",
         []
         {
             // Zero is refused as a count here and costs the string its text, instead of leaving
             // "x" as it was.
             YString s("x");
             s.AppendN("abc", 0);
             return s;
         }},
        {"Mid beyond", [] { return YString("abc").Mid(4); }},
        {"Left huge", [] { return YString("abc").Left(0x80000000u); }},
        {"Right huge", [] { return YString("abc").Right(0x80000000u); }},
        {"Mid huge count", [] { return YString("abc").Mid(0, 0x80000000u); }},
        {"AllocBuffer huge",
         []
         {
             YString s("x");
             s.AllocBuffer(0x80000000u);
             return s;
         }},
        {"append invalid",
         []
         {
             YString s("x");
             s += Invalid();
             return s;
         }},
    };
    for (const Case& c : cases)
    {
        YString s = c.make();
        // An invalid string still answers with length 0 and an empty text, so a caller that reads
        // it without asking IsOK() gets no null pointer.
        EXPECT_FALSE(s.IsOK()) << c.name;
        EXPECT_EQ(s.GetLen(), 0u) << c.name;
        EXPECT_STREQ(s.ToChars(), "") << c.name;
    }
}

// Shows which operations carry the invalid state on and which end it. Appending, concatenating,
// cutting, case mapping, reversing and padding keep it; assigning text, Copy() and Empty() replace
// the whole state and make the string valid. The line-end conversions and GetToken() return a
// valid result even from an invalid source.
TEST(YString, InvalidStatePropagation)
{
    // The cases share this const object, so those that modify a string first copy it into a local.
    const YString bad = Invalid();
    struct Case
    {
        const char* name;
        std::function<YString()> make;
        bool ok;
    };
    const Case cases[] = {
        {"copy", [&] { return YString(bad); }, false},
        {"assign",
         [&]
         {
             YString s("x");
             s = bad;
             return s;
         },
         false},
        {"plus left", [&] { return bad + YString("x"); }, false},
        {"plus right", [&] { return YString("x") + bad; }, false},
        {"plus char", [&] { return bad + 'c'; }, false},
        {"plus int", [&] { return bad + 5; }, false},
        {"append text",
         [&]
         {
             // Appending does not revive a string, so a failure early in a chain of appends is
             // still visible at its end.
             YString s(bad);
             s += "x";
             return s;
         },
         false},
        {"append char",
         [&]
         {
             YString s(bad);
             s += 'x';
             return s;
         },
         false},
        {"AppendN",
         [&]
         {
             YString s(bad);
             s.AppendN("x", 1);
             return s;
         },
         false},
        {"Mid", [&] { return bad.Mid(0); }, false},
        {"Left", [&] { return bad.Left(1); }, false},
        {"Right", [&] { return bad.Right(1); }, false},
        {"Upper", [&] { return bad.Upper(); }, false},
        {"Lower", [&] { return bad.Lower(); }, false},
        {"Reverse", [&] { return bad.Reverse(); }, false},
        {"Pad", [&] { return bad.Pad(YString::ePadEnd, 4, '*'); }, false},
        {"UnPad", [&] { return bad.UnPad(YString::ePadBoth); }, false},
        {"ConvertToUnix", [&] { return bad.ConvertToUnix(); }, true},
        {"ConvertToWindows", [&] { return bad.ConvertToWindows(); }, true},
        {"GetToken", [&] { return bad.GetToken(0, " "); }, true},
        {"assign text",
         [&]
         {
             YString s(bad);
             s = "x";
             return s;
         },
         true},
        {"Copy",
         [&]
         {
             YString s(bad);
             s.Copy(1, "xy");
             return s;
         },
         true},
        {"Empty",
         [&]
         {
             YString s(bad);
             s.Empty();
             return s;
         },
         true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.make().IsOK(), c.ok) << c.name;

    // To readers an invalid string looks empty. It equals both "" and a default string, so ==
    // cannot tell them apart and IsOK() has to be asked.
    EXPECT_EQ(bad.GetTokenCount(" "), 0);
    EXPECT_TRUE(bad.IsEmpty());
    EXPECT_TRUE(bad == "");
    EXPECT_TRUE(bad == YString());
    EXPECT_EQ(bad.Find('a'), -1);
    YString revived(bad);
    revived = "x";
    EXPECT_EQ(revived, "x");
}

TEST(YString, ConstructionAndAssignmentForms)
{
    // The counted constructor takes all five bytes, including those after the embedded NUL.
    EXPECT_EQ(Bytes(YString("ab\0cd", 5u)), std::string("ab\0cd", 5));
    EXPECT_EQ(Bytes(YString('z', 3u)), "zzz");
    // Repeating a character zero times is a valid empty string, unlike a zero count in AppendN().
    EXPECT_TRUE(YString('z', 0u).IsOK());
    EXPECT_EQ(YString('z', 0u).GetLen(), 0u);
    EXPECT_EQ(YString(-42), "-42");
    // Real numbers are written with six decimals.
    EXPECT_EQ(YString(1.5), "1.500000");
    EXPECT_EQ(YString(0.25f), "0.250000");
    YString s;
    s = 'q';
    EXPECT_EQ(s, "q");
    s = 7;
    EXPECT_EQ(s, "7");
    s = -2.0;
    EXPECT_EQ(s, "-2.000000");
    // The count is an upper limit: 2 cuts "abc" to "ab", and 10 stops at the end of the source.
    s.Copy(2, "abc");
    EXPECT_EQ(s, "ab");
    s.Copy(10, "abc");
    EXPECT_EQ(s, "abc");
    // Each operand is appended as its own type, so ',' stays a character instead of turning into
    // its code 44.
    EXPECT_EQ(YString("n=") + 3 + ',' + 0.5f + "!", "n=3,0.500000!");
    YString nul("a");
    // An appended NUL character counts as content and raises the length to 2.
    nul += '\0';
    EXPECT_EQ(nul.GetLen(), 2u);
    // At 80 characters the text is on the heap when it is moved. The source is read afterwards on
    // purpose: it has to remain a valid string.
    YString moved(YString(std::string(80, 'm').c_str()));
    YString target(std::move(moved));
    EXPECT_EQ(target.GetLen(), 80u);
    EXPECT_TRUE(moved.IsOK());
}

TEST(YString, RealTextIsLocaleIndependentAndUnbounded)
{
    {
        // A host may switch the numeric locale; the text must keep its '.'.
        ScopedCommaLocale comma;
        EXPECT_EQ(YString(3.25), "3.250000");
        EXPECT_EQ(YString(-0.5f), "-0.500000");
        // Appending a number has to keep the '.' as well, not just the constructor.
        EXPECT_EQ(YString("x=") + 1.5f, "x=1.500000");
    }

    // Values whose fixed text is far above 64 bytes are formatted in full.
    YString huge(1e300);
    // 1e300 has 301 digits before the point; the point and six decimals add 7, which makes 308
    // characters.
    EXPECT_EQ(huge.GetLen(), 301u + 7u);
    EXPECT_EQ(Bytes(huge).substr(0, 4), "1000");
    EXPECT_EQ(Bytes(huge).substr(huge.GetLen() - 7), ".000000");
    // A minus sign, 309 digits and 7 more characters give 317.
    EXPECT_EQ(YString(-1.7976931348623157e308).GetLen(), 1u + 309u + 7u);
}

TEST(YString, EmptyStringsHandOutTheirOwnBuffer)
{
    // A write through Buffer() of one empty string must never show in every other empty string.
    YString fresh;
    YString emptied("abc");
    emptied.Empty();
    // The text is too long for the inline buffer, so once it has moved away the source has to fall
    // back to a buffer of its own.
    YString movedFrom(std::string(80, 'm').c_str());
    YString movedTo(std::move(movedFrom));
    YString* const strings[] = {&fresh, &emptied, &movedFrom, &yStringEmpty};
    for (YString* s : strings)
    {
        char* buffer = s->GetBuffer();
        // These two are ASSERTs so that the test stops before it writes into storage that does not
        // belong to the string.
        ASSERT_GE(buffer, reinterpret_cast<char*>(s));
        ASSERT_LT(buffer, reinterpret_cast<char*>(s + 1));
        // While the 'X' stands in this buffer, other empty strings, new or cut by Mid(), must
        // still read as empty.
        buffer[0] = 'X';
        EXPECT_STREQ(YString(), "");
        EXPECT_STREQ(YString("abc").Mid(3), "");
        // Puts the closing NUL back before the string is used again.
        buffer[0] = '\0';
        EXPECT_TRUE(s->IsOK());
        EXPECT_EQ(s->GetLen(), 0u);
        *s += "ok";
        EXPECT_STREQ(*s, "ok");
        // yStringEmpty is a global and one of these strings, so it must be left empty for the
        // tests that run later.
        s->Empty();
    }
}

// EXPECT_DEATH runs the block in a child process, so the fault does not end the test run. If the
// write went through, the child would print its message, reach the end of the block and fail the
// test.
TEST(YStringDeathTest, TheInvalidWordIsReadOnly)
{
    // One stray write must fault rather than turn every invalid string into text.
    EXPECT_DEATH(
        {
            YString invalid(static_cast<const char*>(nullptr));
            invalid.Buffer()[0] = 'X';
            std::fprintf(stderr, "written\n");
        },
        "");
}

// Copying stops at the count or at the first NUL, whichever comes first: count 5 over "ab\0cd"
// adds "ab", count 2 over "cdef" adds "cd". The counted constructor differs, as it keeps the bytes
// after a NUL.
TEST(YString, AppendN)
{
    YString s("x");
    s.AppendN("ab\0cd", 5);
    EXPECT_EQ(Bytes(s), "xab");
    s.AppendN("cdef", 2);
    EXPECT_EQ(Bytes(s), "xabcd");
}

TEST(YString, Search)
{
    const YString abc("abc");
    struct Case
    {
        const char* name;
        // Filled while the table is built, so the loop merely compares.
        int got;
        int expected;
    };
    // A start beyond the end is clamped to the length, which is why an empty pattern is found at 3
    // while "x" gives -1. Find() treats a null pattern like an empty one and matches at 0, but
    // FindOneOf() finds nothing for either. Searching for NUL yields the position of the closing
    // NUL.
    const Case cases[] = {
        {"find absent from beyond", abc.Find("x", 100), -1},
        {"empty pattern clamps start", abc.Find("", 100), 3},
        {"null pattern", abc.Find(static_cast<const char*>(nullptr)), 0},
        {"pattern", abc.Find("bc"), 1},
        {"pattern after start", abc.Find("b", 2), -1},
        {"FindOneOf null", abc.FindOneOf(nullptr), -1},
        {"FindOneOf empty", abc.FindOneOf(""), -1},
        {"FindOneOf", abc.FindOneOf("xc"), 2},
        {"find NUL is length", abc.Find('\0'), 3},
        {"find char", abc.Find('b'), 1},
        {"find char after start", YString("abab").Find('a', 1), 2},
        {"ReverseFind", YString("abcc").ReverseFind('c'), 3},
        {"ReverseFind absent", abc.ReverseFind('z'), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
}

// Replaces one match per call, the first from the start index on, and returns the number replaced.
// In "abcb" the 'b' at 1 goes first; the second call starts at 3 and takes the one now at 4.
TEST(YString, FindAndReplace)
{
    YString s("abcb");
    EXPECT_EQ(s.FindAndReplace("b", "XY", 0), 1);
    EXPECT_EQ(s, "aXYcb");
    EXPECT_EQ(s.FindAndReplace("b", "XY", 3), 1);
    EXPECT_EQ(s, "aXYcXY");
    EXPECT_EQ(s.FindAndReplace("q", "Z"), 0);
    EXPECT_EQ(s, "aXYcXY");
    // A null pattern or null replacement returns 0 and leaves the text alone, unlike a null
    // append, which invalidates the string.
    EXPECT_EQ(s.FindAndReplace(nullptr, "Z"), 0);
    EXPECT_EQ(s.FindAndReplace("X", nullptr), 0);
    EXPECT_EQ(s, "aXYcXY");

    // A match at 4095 is still replaced and the result may exceed 4096 bytes.
    std::string big(4095, '.');
    big += "needle";
    big += std::string(3000, '-');
    YString longText(big.c_str());
    std::string repl(2000, 'R');
    EXPECT_EQ(longText.FindAndReplace("needle", repl.c_str()), 1);
    EXPECT_EQ(Bytes(longText), std::string(4095, '.') + repl + std::string(3000, '-'));

    // A match beyond 4095 is refused.
    YString far((std::string(4096, '.') + "needle").c_str());
    // One byte further than the match above: it starts at 4096, so the text keeps its 4096 + 6 =
    // 4102 bytes.
    EXPECT_EQ(far.FindAndReplace("needle", "x"), 0);
    EXPECT_EQ(far.GetLen(), 4102u);

    // The replacement may be the string's own text.
    YString selfRepl("a-b");
    // The '-' is replaced by the whole old text "a-b", giving "a" + "a-b" + "b". The replacement
    // has to be read before its buffer changes.
    EXPECT_EQ(selfRepl.FindAndReplace("-", selfRepl), 1);
    EXPECT_EQ(selfRepl, "aa-bb");
}

// Each character of the separator text separates on its own, and runs of separators count as one,
// so leading, trailing and doubled blanks yield no empty tokens.
TEST(YString, Tokens)
{
    const YString s(" a  b ");
    EXPECT_EQ(s.GetTokenCount(" "), 2);
    EXPECT_EQ(s.GetToken(0, " "), "a");
    EXPECT_EQ(s.GetToken(1, " "), "b");
    // An index past the last token or below zero gives an empty but valid string, so the caller
    // cannot detect it through IsOK().
    for (int index : {2, -1})
    {
        YString t = s.GetToken(index, " ");
        EXPECT_TRUE(t.IsOK());
        EXPECT_TRUE(t.IsEmpty());
    }
    EXPECT_EQ(YString("a,b;;c").GetTokenCount(",;"), 3);
    EXPECT_EQ(YString("a,b;;c").GetToken(2, ",;"), "c");
    EXPECT_EQ(YString("").GetTokenCount(" "), 0);
    // Without separators, whether null or empty, the whole text is a single token.
    EXPECT_EQ(YString("a b").GetTokenCount(nullptr), 1);
    EXPECT_EQ(YString("a b").GetToken(0, nullptr), "a b");
    EXPECT_EQ(YString("a b").GetToken(0, ""), "a b");
    // The count runs over the length, the token scan stops at the first NUL.
    YString nul("a b", 3u);
    nul += '\0';
    nul += "c";
    // The bytes are "a b\0c". Counting sees "a" and "b\0c"; fetching the second token returns just
    // "b".
    EXPECT_EQ(nul.GetTokenCount(" "), 2);
    EXPECT_EQ(nul.GetToken(1, " "), "b");
}

TEST(YString, Compare)
{
    EXPECT_EQ(YString("abc").CompareNoCase("ABC"), 0);
    EXPECT_LT(YString("abc").CompareNoCase("ABD"), 0);
    EXPECT_LT(YString("abc").Compare("abd"), 0);
    // A null argument is ordered like an empty text: below "b" and equal to "".
    EXPECT_GT(YString("b").Compare(nullptr), 0);
    EXPECT_EQ(YString("").Compare(nullptr), 0);
    EXPECT_TRUE(YString("abc") < YString("abd"));
    EXPECT_TRUE(YString("abc") <= "abc");
    EXPECT_TRUE(YString("b") > "a");
    EXPECT_TRUE(YString("b") >= YString("b"));
    EXPECT_TRUE(YString("a") != "b");
    EXPECT_TRUE(YString("A") != "a");
    EXPECT_EQ(Invalid().Compare(""), 0);
    // CompareNoCase orders as upper-cased texts: '_' (0x5F) lies above 'A'..'Z'.
    EXPECT_GT(YString("_").CompareNoCase("a"), 0);
}

// Letter case folds ASCII letters only: under a single-byte locale, where the C library would fold
// 0xE4 and 0xC4 into each other, they stay different.
TEST(YString, CaseFoldingIgnoresTheLocale)
{
    // A null argument queries the locale without changing it. The name is copied because later
    // setlocale() calls may overwrite the returned buffer.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    bool singleByte = false;
    // Read at run time: the compiler may fold a constant argument under the C locale.
    volatile int probe = 0xE4;
    // A name being accepted is not enough, as it may stand for a multi-byte locale; toupper() has
    // to map 0xE4 to 0xC4 as well.
    for (const char* name : {"de_DE", "de_DE.ISO-8859-1", "fr_FR", "en_US.iso885915"})
        if (std::setlocale(LC_ALL, name) && std::toupper(probe) == 0xC4)
        {
            singleByte = true;
            break;
        }
    if (!singleByte)
    {
        // A rejected candidate may still have been set, so the locale is restored before the skip
        // leaves the function.
        std::setlocale(LC_ALL, saved.c_str());
        GTEST_SKIP() << "no single-byte locale that folds 0xE4 is installed";
    }
    EXPECT_NE(YString("\xE4").CompareNoCase("\xC4"), 0);
    // The same high byte on both sides matches, and the ASCII letter beside it is still folded.
    EXPECT_EQ(YString("a\xE4").CompareNoCase("A\xE4"), 0);
    EXPECT_STREQ(YString("a\xE4z").Upper().ToChars(), "A\xE4Z");
    EXPECT_STREQ(YString("A\xC4Z").Lower().ToChars(), "a\xC4z");
    // Reached even when a check above fails, because EXPECT macros do not return. An ASSERT there
    // would leave the changed locale to later tests.
    std::setlocale(LC_ALL, saved.c_str());
}

// Checks results that are new strings; the source "abc" stays const throughout.
TEST(YString, SubstringsAndTransformations)
{
    const YString abc("abc");
    struct Case
    {
        const char* name;
        YString got;
        const char* expected;
    };
    // Padding on both sides puts an odd surplus at the end: from 2 to 5 characters means one
    // before and two after. A target below the length cuts the end even with ePadStart, so "abcd"
    // becomes "ab". An unknown type makes Pad() change nothing but makes UnPad() trim both sides,
    // tabs and newlines included. ConvertToWindows() adds '\r' to bare newlines alone, so
    // "\n\r\n\n" grows from four bytes to six; ConvertToUnix() keeps a '\r' that no '\n' follows.
    const Case cases[] = {
        {"Mid at length", abc.Mid(3), ""},
        {"Mid clamps count", abc.Mid(1, 100), "bc"},
        {"Mid", abc.Mid(1, 1), "b"},
        {"Left over", abc.Left(10), "abc"},
        {"Left", abc.Left(2), "ab"},
        {"Right over", abc.Right(10), "abc"},
        {"Right", abc.Right(2), "bc"},
        {"Upper", YString("aB1z").Upper(), "AB1Z"},
        {"Lower", YString("aB1Z").Lower(), "ab1z"},
        {"Reverse", YString("abcd").Reverse(), "dcba"},
        {"Reverse empty", YString("").Reverse(), ""},
        {"Pad end", YString("ab").Pad(YString::ePadEnd, 5, '*'), "ab***"},
        {"Pad start", YString("ab").Pad(YString::ePadStart, 5, '*'), "***ab"},
        {"Pad both", YString("ab").Pad(YString::ePadBoth, 5, '*'), "*ab**"},
        {"Pad both even", YString("ab").Pad(YString::ePadBoth, 6, '*'), "**ab**"},
        {"Pad cuts", YString("abcd").Pad(YString::ePadStart, 2, '*'), "ab"},
        {"Pad other type", YString("ab").Pad(static_cast<YString::PaddingType>(7), 5, '*'), "ab"},
        {"UnPad end", YString("  a  ").UnPad(YString::ePadEnd), "  a"},
        {"UnPad start", YString("  a  ").UnPad(YString::ePadStart), "a  "},
        {"UnPad both", YString("  a  ").UnPad(YString::ePadBoth), "a"},
        {"UnPad other", YString(" \ta\n").UnPad(static_cast<YString::PaddingType>(9)), "a"},
        {"UnPad blank", YString(" \t ").UnPad(YString::ePadBoth), ""},
        {"Unix", YString("a\r\nb\r\n").ConvertToUnix(), "a\nb\n"},
        {"Unix lone cr", YString("a\rb\r").ConvertToUnix(), "a\rb\r"},
        {"Windows", YString("a\nb").ConvertToWindows(), "a\r\nb"},
        {"Windows kept", YString("a\r\nb").ConvertToWindows(), "a\r\nb"},
        {"Windows plain", YString("a").ConvertToWindows(), "a"},
        {"Windows only nl", YString("\n").ConvertToWindows(), "\r\n"},
        {"Windows mixed", YString("\n\r\n\n").ConvertToWindows(), "\r\n\r\n\r\n"},
    };
    for (const Case& c : cases)
    {
        // Empty results have to be valid too, which separates Mid() at the length from Mid()
        // beyond it.
        EXPECT_TRUE(c.got.IsOK()) << c.name;
        EXPECT_EQ(Bytes(c.got), c.expected) << c.name;
    }
    // Case mapping and reversal run over the whole length, embedded NUL included.
    YString nul("a", 1u);
    nul += '\0';
    nul += "b";
    EXPECT_EQ(Bytes(nul.Upper()), std::string("A\0B", 3));
    EXPECT_EQ(Bytes(nul.Reverse()), std::string("b\0a", 3));
}

TEST(YString, Indexing)
{
    YString s("abc");
    EXPECT_EQ(s[1], 'b');
    s[0u] = 'X';
    EXPECT_EQ(s, "Xbc");
    // The index equal to the length reads the closing NUL.
    EXPECT_EQ(s[3u], '\0');
    // A write past the end is absorbed: the text does not change, and the same index reads NUL
    // again afterwards.
    s[10u] = 'Q';
    EXPECT_EQ(s[10u], '\0');
    EXPECT_EQ(s, "Xbc");
    // The const reference selects the const index operator, which also gives NUL out of range.
    const YString& c = s;
    EXPECT_EQ(c[99u], '\0');
}

TEST(YString, Utf8ToAnsi)
{
    struct Case
    {
        const char* source;
        int size;
        const char* expected;
    };
    // The size includes the closing NUL, so size 2 leaves room for "h" alone. A multi-byte
    // sequence becomes one '?' whatever its length. The literal before "a" is split because 'a' is
    // a hex digit and would otherwise be read as part of the escape.
    const Case cases[] = {
        {"h\xC3\xA9!", 10, "h?!"},
        {"h\xC3\xA9!", 2, "h"},
        {"\xE2\x82\xAC"
         "a",
         10, "?a"},
        {"\x80x", 10, "\x80x"}, // a stray continuation byte is copied
        {"", 10, ""},
    };
    for (const Case& c : cases)
    {
        char out[16];
        // Filling the buffer with 'Z' exposes a missing closing NUL.
        std::memset(out, 'Z', sizeof out);
        UTF8_to_ANSI(c.source, out, c.size, '?');
        EXPECT_STREQ(out, c.expected) << c.source;
    }
    char untouched[4] = {'Z', 'Z', 'Z', '\0'};
    // With size 0 there is no room even for a NUL, so nothing may be written.
    UTF8_to_ANSI("abc", untouched, 0, '?');
    EXPECT_STREQ(untouched, "ZZZ");
}

// Holds in whatever order the tests run, since the test that writes into this global empties it
// again.
TEST(YString, GlobalEmpty)
{
    EXPECT_TRUE(yStringEmpty.IsOK());
    EXPECT_TRUE(yStringEmpty.IsEmpty());
    EXPECT_STREQ(yStringEmpty.ToChars(), "");
}
