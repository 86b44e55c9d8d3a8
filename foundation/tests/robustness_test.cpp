// Seeded random and mutated input for the foundation's text and file parsers: no fault, no hang, and
// the cheap invariants that must hold whatever the input (round trips, bounds, positions).
#include "foundation/yconfigfile.h"
#include "foundation/yhelpers.h"
#include "foundation/ymemoryfile.h"
#include "foundation/yregistry.h"
#include "foundation/ystringa.h"
#include "foundation/ystringlist.h"
#include "foundation/ytime.h"
#include "foundation/tests/tempfolderfixture.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <map>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{
// Constant seeds: a failure names its iteration and reproduces.
class Fuzz
{
public:
    // Each test builds its own Fuzz from its own seed, so the sequence a test draws does not
    // depend on which tests ran before it.
    explicit Fuzz(uint32_t seed) : m_rng(seed) {}

    // Both ends are included and lo must not exceed hi, so callers that pick an index pass size -
    // 1 and deal with the empty case first.
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    // The first operand fills bits 32 to 63. The second is a 32-bit draw widened without a sign,
    // so the XOR leaves the upper half as it was. The result covers negative values too.
    int64_t Int64() { return static_cast<int64_t>(m_rng()) << 32 ^ static_cast<int64_t>(m_rng()); }
    // The draw is 0 to 99, so Chance(0) is never true and Chance(100) is always true.
    bool Chance(int percent) { return Int(0, 99) < percent; }

    // Bytes from the alphabet; an empty alphabet means any byte but NUL.
    std::string Text(size_t length, const std::string& alphabet = std::string())
    {
        // NUL is kept out of the free bytes (1 to 255) so that the text's size equals the length a
        // callee sees through c_str(). Several tests compare the two.
        std::string s(length, ' ');
        for (char& c : s)
            c = alphabet.empty() ? static_cast<char>(Int(1, 255))
                                 : alphabet[static_cast<size_t>(Int(0, int(alphabet.size()) - 1))];
        return s;
    }

    // A short text most of the time, now and then a very long one.
    std::string Any(const std::string& alphabet = std::string())
    {
        // A roll of 0 to 4 gives an empty text (5%), 5 to 89 gives 1 to 40 bytes (85%), and 90 to
        // 99 gives 41 to 9000 bytes (10%).
        const int roll = Int(0, 99);
        const size_t length = roll < 5 ? 0 : roll < 90 ? size_t(Int(1, 40)) : size_t(Int(41, 9000));
        return Text(length, alphabet);
    }

    // A few byte edits of a valid text: replace, insert, delete, duplicate a span, cut.
    std::string Mutate(std::string s, const std::string& alphabet = std::string())
    {
        // Edits build on each other, so a cut or an erase may leave nothing for the next one. The
        // position is therefore drawn again for each edit, and is 0 for an empty text.
        const int edits = Int(1, 4);
        for (int e = 0; e < edits; ++e)
        {
            const size_t at = s.empty() ? 0 : size_t(Int(0, int(s.size()) - 1));
            switch (Int(0, 4))
            {
            case 0:
                // An empty text has no byte to replace; writing s[0] there would overwrite the
                // string's terminator.
                if (!s.empty()) s[at] = Text(1, alphabet)[0];
                break;
            case 1:
                s.insert(at, Text(size_t(Int(1, 3)), alphabet));
                break;
            case 2:
                if (!s.empty()) s.erase(at, size_t(Int(1, 3)));
                break;
            case 3:
                // substr stops at the end of the text, so the span may come out shorter than
                // drawn. With "12:34", position 1 and length 2, the copy "2:" goes in and gives
                // "12:2:34".
                s.insert(at, s.substr(at, size_t(Int(1, 8))));
                break;
            default:
                s.resize(at);
                break;
            }
        }
        return s;
    }

private:
    std::mt19937 m_rng;
};

const std::string kDigits = "0123456789";
const std::string kTimeAlphabet = "0123456789:;.()- +*";
} // namespace

TEST(Robustness, StringOperationsStayInBounds)
{
    Fuzz fuzz(0x5171);
    const std::string alphabet = "ab~,; \t/\\.xyzAB";
    for (int i = 0; i < 3000; ++i)
    {
        // Half the sources are rich in separators, slashes and dots, so that searches and token
        // splits find something; the rest hold arbitrary non-NUL bytes.
        const std::string source = fuzz.Chance(50) ? fuzz.Any(alphabet) : fuzz.Any();
        YString s(source.c_str());
        ASSERT_EQ(s.GetLen(), source.size()) << i;
        // Start and count may each pass the end by up to 5, and for an empty source they are 0 to
        // 5, so out-of-range arguments come up regularly.
        const unsigned start = unsigned(fuzz.Int(0, int(source.size()) + 5));
        const unsigned count = unsigned(fuzz.Int(0, int(source.size()) + 5));
        EXPECT_LE(s.Mid(start, count).GetLen(), count) << i;
        EXPECT_LE(s.Left(count).GetLen(), s.GetLen());
        EXPECT_LE(s.Right(count).GetLen(), s.GetLen());
        const std::string pattern = fuzz.Text(size_t(fuzz.Int(1, 3)), alphabet);
        // Only a hit is checked: the pattern must really stand at the index returned. A miss is
        // accepted as it is.
        const int found = s.Find(pattern.c_str(), start);
        if (found >= 0)
        {
            EXPECT_EQ(source.compare(size_t(found), pattern.size(), pattern), 0) << i;
        }
        // The token indices below take in -1 and the count itself, one before the first token and
        // one past the last.
        const int tokens = s.GetTokenCount(",; ");
        for (int t : {-1, 0, tokens / 2, tokens - 1, tokens})
            EXPECT_LE(s.GetToken(t, ",; ").GetLen(), s.GetLen());
        YString replaced(s);
        replaced.FindAndReplace(pattern.c_str(), fuzz.Text(size_t(fuzz.Int(0, 5)), alphabet).c_str(), start);
        // The stored length must match the terminator after a replacement that may shrink the text
        // (an empty replacement), keep its size or grow it.
        EXPECT_EQ(std::strlen(replaced.ToChars()), replaced.GetLen()) << i;
        // The padding types for Pad and UnPad are drawn separately, so the side or sides stripped
        // need not be those that were padded. Only the validity of the result is checked, not its
        // text.
        EXPECT_EQ(s.Pad(YString::PaddingType(fuzz.Int(0, 2)), unsigned(fuzz.Int(0, 200)), '*')
                      .UnPad(YString::PaddingType(fuzz.Int(0, 2)))
                      .IsOK(),
                  true);
        // Starts from an empty string so that both appends, one from a YString and one from a char
        // pointer, have to make room, at times for thousands of bytes.
        YString grown;
        grown += s;
        grown += fuzz.Any().c_str();
        EXPECT_EQ(std::strlen(grown.ToChars()), grown.GetLen()) << i;
    }
}

TEST(Robustness, StringListTextFormRoundTrips)
{
    Fuzz fuzz(0x7e7e);
    // One list serves all iterations, so each SetText works on a list that still holds the items
    // of the round before.
    YStringList list;
    list.SetText(nullptr);
    EXPECT_EQ(list.GetCount(), 0);
    for (int i = 0; i < 2000; ++i)
    {
        const std::string text = fuzz.Chance(80) ? fuzz.Any("ab~~ ") : fuzz.Any();
        list.SetText(text.c_str());
        YString first;
        list.GetText(first);
        // a trailing "~" is dropped, so the list's own text is the fixed point
        YStringList again;
        again.SetText(first.ToChars());
        YString second;
        again.GetText(second);
        // an empty item in the middle survives; only a trailing one goes, and with it its "~"
        const bool trailingEmpty = list.GetCount() > 0 && list[list.GetCount() - 1].IsEmpty();
        // A list holding "a" and then an empty last item must read back as 2 - 1 = 1 item; with a
        // last item that is not empty the counts are equal.
        ASSERT_EQ(again.GetCount(), list.GetCount() - int(trailingEmpty)) << i;
        // With an empty last item the second text is shorter by the dropped "~", so the texts are
        // compared only when there is none.
        if (!trailingEmpty)
        {
            ASSERT_EQ(std::string(second.ToChars()), std::string(first.ToChars())) << "input " << i;
        }
        // the list's own text may be set from itself
        list.SetText(list.GetCount() > 0 ? list.GetStringAt(0) : "");
    }
}

TEST(Robustness, TimeTextReadsBackAndHostileTextIsHarmless)
{
    Fuzz fuzz(0x71e);
    const int64_t T = YTime::kTicksPerSecond;
    for (int i = 0; i < 4000; ++i)
    {
        // The modes 1 to 13 are used wherever a text must be written and read back; the hostile
        // reads further down also draw modes outside that range.
        const auto mode = YTime::ETimeMode(fuzz.Int(1, 13));
        // texts beyond 18 bytes are refused: within 99 hours every mode's timecode fits
        const int64_t ticks = fuzz.Int64() % (99 * 3600 * T);
        char written[32];
        for (int detail = 0; detail <= 7; ++detail)
            for (auto protocol : {YTime::eProtocolTimecode, YTime::eProtocolFrameCount})
            {
                // The filler makes a missing terminator visible: strnlen then runs through all 32
                // bytes and returns 32, which the assertion rejects.
                std::memset(written, 'x', sizeof written);
                YTime(ticks).GetTimeString(written, detail, mode, protocol);
                ASSERT_LT(strnlen(written, sizeof written), sizeof written) << i;
            }
        // The loop above leaves the text of its last combination in the buffer, so the text for
        // the round trip is written afresh with the detail and protocol used to read it.
        YTime(ticks).GetTimeString(written, 6, mode, YTime::eProtocolTimecode);
        // Starts from an unrelated time, so a SetTimeString that ignored the text would show up as
        // a different text when written again.
        YTime back(12345);
        back.SetTimeString(written, mode, YTime::eProtocolTimecode);
        char reread[32];
        back.GetTimeString(reread, 6, mode, YTime::eProtocolTimecode);
        // Texts are compared, not ticks: a difference too small for the text to show is allowed,
        // but reading and writing once more must not drift.
        ASSERT_STREQ(reread, written) << "mode " << int(mode) << " ticks " << ticks;

        // extremes and infinities write without fault too
        const int64_t extremes[] = {INT64_MAX, INT64_MIN, -INT64_MAX, fuzz.Int64()};
        for (int64_t e : extremes)
            for (int detail = 1; detail <= 6; ++detail)
            {
                char text[64];
                // The buffer is twice the 32 bytes allowed, so a text that runs somewhat long
                // fails the assertion below instead of overwriting the stack.
                std::memset(text, 'x', sizeof text);
                YTime(e).GetTimeString(text, detail, mode, YTime::ETimeProtocol(fuzz.Int(0, 1)));
                ASSERT_LT(strnlen(text, 32), 32u) << e;
            }

        // mutated and random texts under both protocols; the text itself is never written
        std::string hostile = fuzz.Chance(60) ? fuzz.Mutate(written, kTimeAlphabet)
                                              : (fuzz.Chance(50) ? fuzz.Any(kTimeAlphabet) : fuzz.Any());
        const std::string copy = hostile;
        // The resulting time is not checked, since a mutated text may still be a valid one; what
        // counts is that the call returns and leaves its input alone.
        YTime t(ticks);
        t.SetTimeString(hostile.c_str(), YTime::ETimeMode(fuzz.Int(-2, 15)),
                        YTime::ETimeProtocol(fuzz.Int(0, 1)));
        ASSERT_EQ(hostile, copy);
    }
    // Null and empty texts must leave the time as it was, hence a start value other than zero.
    YTime t(7);
    t.SetTimeString(nullptr);
    t.SetTimeString("");
    EXPECT_EQ(t.Get(), 7);
}

TEST(Robustness, Atoi64AgreesOnEveryInRangeNumberAndRefusesOthers)
{
    Fuzz fuzz(0xa7064);
    EXPECT_EQ(atoi64(nullptr, nullptr), 0);
    for (int i = 0; i < 5000; ++i)
    {
        // Eighteen digits are at most 999999999999999999, below the 64-bit limit of about 9.22e18,
        // so no overflow can blur what is expected.
        std::string text =
            fuzz.Chance(70) ? fuzz.Text(size_t(fuzz.Int(1, 18)), kDigits) : fuzz.Any("0123456789- +x");
        if (fuzz.Chance(30)) text.insert(0, "-");
        int64_t value = 99;
        const int ok = atoi64(text.c_str(), &value);
        int64_t expected = 0;
        // True for one optional leading "-" followed by at least one digit: "-5" passes, while
        // "-", "--5" and the empty text do not. The empty test comes first because text[0] is read
        // after it.
        const bool digitsOnly =
            !text.empty() && text.find_first_not_of(kDigits, text[0] == '-' ? 1 : 0) == std::string::npos &&
            text != "-";
        // The limit counts the sign as well. Longer digit texts may or may not fit 64 bits, so
        // they are passed to atoi64 without a claim about the result.
        if (digitsOnly && text.size() <= 18)
        {
            ASSERT_EQ(ok, 1) << text;
            std::from_chars(text.data(), text.data() + text.size(), expected);
            ASSERT_EQ(value, expected) << text;
        }
        // A lone "-" is left out of both checks, so neither outcome is required for it. The empty
        // text does fall under this one and must be refused.
        if (!digitsOnly && text != "-")
        {
            ASSERT_EQ(ok, 0) << text;
        }
    }
}

namespace
{
// Adds nothing to the temporary-folder fixture; it only gives the configuration tests a suite name
// of their own.
class ConfigRobustness : public TempFolderTest
{
};

// Keys and values that the INI form keeps as they are: no blanks at the ends, no "=", ";", "[", "]".
std::string Plain(Fuzz& fuzz, size_t maxLength)
{
    // The alphabet contains a blank, so the first and last bytes are overwritten to keep blanks
    // off the ends. The length is at least 1, and a one-byte text ends up as "v".
    std::string s = fuzz.Text(size_t(fuzz.Int(1, int(maxLength))), "abcXYZ019_.-/ ");
    s.front() = 'k';
    s.back() = 'v';
    return s;
}

// Mostly plain text with the bytes that matter to the INI form put in at either end or inside:
// brackets, the comment mark, "=", blanks, high bytes, quotes, line ends; now and then long.
std::string IniText(Fuzz& fuzz, size_t maxLength)
{
    static const std::string kFormatBytes = "[]=; \t\"'\r\n\xA0";
    // The 5% of long texts run from 3000 to 4200 bytes, on both sides of the 4096-byte chunk size,
    // so that the limit on line length is met as well as the forbidden bytes.
    const size_t length = fuzz.Chance(5) ? size_t(fuzz.Int(3000, 4200)) : size_t(fuzz.Int(1, int(maxLength)));
    std::string s = fuzz.Text(length, "abcXYZ019_.-/ ");
    for (int edits = fuzz.Int(0, 2); edits > 0; --edits)
    {
        const char c = kFormatBytes[size_t(fuzz.Int(0, int(kFormatBytes.size()) - 1))];
        // 0 inserts at the start, 1 at the end and 2 anywhere, both ends included. The ends get
        // extra weight because blanks, "[" and "=" matter there in particular.
        const int where = fuzz.Int(0, 2);
        s.insert(where == 0 ? 0 : where == 1 ? s.size() : size_t(fuzz.Int(0, int(s.size()))), 1, c);
    }
    return s;
}

bool IsIniBlank(char c)
{
    // Covers the control characters and the space. The byte 0xA0 is not a blank here whether char
    // is signed (a negative value) or unsigned (160).
    return c >= 1 && c <= 32;
}

// What the INI form cannot hold, as the configuration file's header states it.
bool Holdable(const std::string& section, const std::string& key, const std::string& value)
{
    // find_first_of looks for any one byte of the set, not for the set as a word.
    auto has = [](const std::string& s, const char* bytes) { return s.find_first_of(bytes) != std::string::npos; };
    auto endsBlank = [](const std::string& s) { return !s.empty() && (IsIniBlank(s.front()) || IsIniBlank(s.back())); };
    // An empty value can be held, an empty section or key cannot. Blanks at the ends rule out a
    // key or a value but not a section. The sizes count what surrounds the names: a 10-byte key
    // with a 20-byte value needs 10 + 3 + 20 + 1 = 34, which must stay below kLineSize. Several
    // tests expect Set to succeed exactly when this is true, so a change to what the file form
    // accepts must be made here too.
    return !section.empty() && !has(section, "\n;]") && !key.empty() && !has(key, "\n;=") && key[0] != '[' &&
           !endsBlank(key) && !has(value, "\n;") && !endsBlank(value) && (value.empty() || value[0] != '=') &&
           section.size() + 3 < size_t(YConfigFile::kLineSize) &&
           key.size() + 3 + value.size() + 1 < size_t(YConfigFile::kLineSize);
}

std::string AsciiLower(std::string s)
{
    // Changes A to Z only, whatever the locale, and leaves high bytes untouched.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}
} // namespace

TEST_F(ConfigRobustness, HostileFilesReadAndRewriteWithoutFault)
{
    Fuzz fuzz(0xc0f1);
    const std::string valid = "[Main]\nkey = value ; note\nother=2\n\n[Second]\n  spaced   =   x  \n";
    const std::string alphabet = "[]=;\n\r\t ab";
    const std::string path = Path("hostile.ini");
    for (int i = 0; i < 400; ++i)
    {
        std::string content;
        switch (fuzz.Int(0, 3))
        {
        case 0:
            content = fuzz.Mutate(valid, alphabet);
            break;
        case 1:
            content = fuzz.Any(alphabet);
            break;
        case 2:
            // lines around the 4096-byte chunk size, with and without their line feed
            content = "[Main]\n" + std::string(size_t(fuzz.Int(4090, 4100)), fuzz.Chance(50) ? '[' : 'k') +
                      (fuzz.Chance(50) ? "\nkey = v\n" : "]\nkey = v");
            break;
        default:
            // The NUL is given by count because a C string literal would end at it; the text after
            // it checks that reading copes with a NUL in mid-file.
            content = fuzz.Any() + std::string(fuzz.Chance(50) ? 1 : 0, '\0') + fuzz.Any(alphabet);
            break;
        }
        WriteFile(path, content);
        // Names present in the valid text are used most often, so lookups get past the section
        // search; the others may be empty or contain brackets and line feeds.
        const std::string section = fuzz.Chance(70) ? "Main" : fuzz.Any(alphabet);
        const std::string key = fuzz.Chance(70) ? "key" : fuzz.Any(alphabet);
        {
            // The inner scope destroys this object before the same file is opened again below, so
            // the two modes never hold it together.
            YConfigFile direct("hostile.ini", m_dir.c_str());
            const char* got = direct.Get(section.c_str(), key.c_str(), "default");
            ASSERT_NE(got, nullptr);
            ASSERT_LT(std::strlen(got), size_t(YConfigFile::kLineSize)) << i;
            direct.GetWholeKey(nullptr, nullptr, nullptr);
            // the new key reads back from whatever the file held before
            const std::string k = Plain(fuzz, 20), v = Plain(fuzz, 60);
            // Whether Set succeeds on such a file is left open here; only a Set that reports
            // success must be readable afterwards.
            if (direct.Set("Fresh", k.c_str(), v.c_str()))
            {
                EXPECT_STREQ(direct.GetWholeKey("Fresh", k.c_str()), v.c_str()) << i;
            }
        }
        {
            YConfigFile memory("hostile.ini", true);
            memory.Get(section.c_str(), key.c_str());
            memory.Get(nullptr, nullptr);
            const std::string k = Plain(fuzz, 20), v = Plain(fuzz, 60);
            const bool set = memory.Set(section.c_str(), k.c_str(), v.c_str());
            // Plain keys and values can always be held and need at most 20 + 3 + 60 + 1 = 84
            // bytes, so it is the section name, often a hostile one, that decides the expected
            // answer.
            ASSERT_EQ(set, Holdable(section, k, v)) << i;
            if (set)
            {
                EXPECT_STREQ(memory.Get(section.c_str(), k.c_str()), v.c_str());
            }
        }
    }
}

TEST_F(ConfigRobustness, ValuesSetAreTheValuesGot)
{
    // Set either refuses (and changes nothing) or writes what Get reads back, in both modes and after
    // the file is opened again in either mode.
    Fuzz fuzz(0x5e7);
    for (bool isVirtual : {false, true})
    {
        const char* name = isVirtual ? "memory.ini" : "direct.ini";
        // Indexed by lower-cased section and key, since names that differ only in case are one
        // entry. A later Set of the same entry replaces the expected value: "k1" with "0a" and
        // "k10" with "a" both make "k10a".
        std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>> kept;
        int stored = 0;
        {
            // The writer lives only in this block, so its destructor has run before the file is
            // opened again for the second check.
            YConfigFile file(name, isVirtual);
            for (int i = 0; i < 300; ++i)
            {
                const std::string section = fuzz.Chance(70) ? "S" + std::to_string(fuzz.Int(0, 3)) : IniText(fuzz, 6);
                const std::string key = "k" + std::to_string(i) + IniText(fuzz, 8);
                const std::string value = IniText(fuzz, 40);
                // Taken before every Set, so that a refused one can be shown to have left the file
                // the same byte for byte.
                const std::string before = ReadFile(Path(name));
                const bool set =
                    file.Set(section.c_str(), key.c_str(), value.c_str(), fuzz.Chance(20) ? "why ; [x]" : nullptr);
                ASSERT_EQ(set, Holdable(section, key, value)) << i;
                if (!set)
                {
                    ASSERT_EQ(ReadFile(Path(name)), before) << i;
                    continue;
                }
                ++stored;
                ASSERT_STREQ(file.Get(section.c_str(), key.c_str()), value.c_str()) << i;
                kept[{AsciiLower(section), AsciiLower(key)}] = {section, value};
            }
        }
        // Guards against a run that proves little: if Set and Holdable both refused nearly
        // everything, the checks above would still pass.
        EXPECT_GT(stored, 50);
        for (bool reopenVirtual : {false, true})
        {
            // The key is looked up in its lower-cased form and the section as last written, so
            // this also checks that finding a key ignores case.
            YConfigFile again(name, reopenVirtual);
            for (const auto& [id, entry] : kept)
                ASSERT_STREQ(again.Get(entry.first.c_str(), id.second.c_str()), entry.second.c_str())
                    << isVirtual << reopenVirtual << " [" << entry.first << "] " << id.second;
        }
    }
}

TEST_F(ConfigRobustness, RegistryKeepsWhatItWritesAndReadsGarbageWithoutFault)
{
    Fuzz fuzz(0x4e9);
    YRegistry registry;
    ASSERT_TRUE(registry.Connect("registry.ini", "Settings"));
    for (int i = 0; i < 300; ++i)
    {
        const std::string key = "k" + std::to_string(i);
        // Half the texts look like broken numbers, for the numeric reads below; the others carry
        // the bytes that matter to the INI form.
        const std::string garbage = fuzz.Chance(50) ? fuzz.Any("0123456789.-+eE x") : IniText(fuzz, 50);
        const bool written = registry.WriteString(nullptr, key.c_str(), garbage.c_str());
        ASSERT_EQ(written, Holdable("Settings", key, garbage)) << i;
        YString back;
        registry.ReadString(nullptr, key.c_str(), "d", back);
        // A refused write must leave no entry behind, so the read falls back to the default "d".
        EXPECT_EQ(std::string(back.ToChars()), written ? garbage : "d") << i;
        // The results of these two reads are not checked, as the text may be no number at all;
        // they must only return.
        registry.ReadInt(nullptr, key.c_str(), 3);
        registry.ReadFloat(nullptr, key.c_str(), 3.0f);
        // The remainder lies between -1999999999 and 1999999999, so it fits an int of at most
        // 2147483647 without wrapping.
        const int number = int(fuzz.Int64() % 2000000000);
        ASSERT_TRUE(registry.WriteInt(nullptr, key.c_str(), number));
        EXPECT_EQ(registry.ReadInt(nullptr, key.c_str(), 0), number);
        float real;
        // Any 32-bit pattern may come up, so infinities, NaNs and denormals are written as well as
        // ordinary numbers.
        const uint32_t bits = uint32_t(fuzz.Int64());
        std::memcpy(&real, &bits, sizeof real);
        ASSERT_TRUE(registry.WriteFloat(nullptr, key.c_str(), real));
        const float realBack = registry.ReadFloat(nullptr, key.c_str(), 0.f);
        // A NaN never equals itself, so it is accepted when both sides are NaN; any other value
        // must come back exactly, not just closely.
        EXPECT_TRUE(realBack == real || (std::isnan(real) && std::isnan(realBack))) << real;
    }
    registry.Close();
}

TEST(Robustness, MemoryFileNeverLeavesItsBlock)
{
    Fuzz fuzz(0x3e3f);
    for (int i = 0; i < 2000; ++i)
    {
        const std::string bytes = fuzz.Chance(50) ? fuzz.Any("ab\n\r\0") : fuzz.Any();
        // exactly the block, so any read past it is an overrun the sanitizer sees
        std::vector<unsigned char> block(bytes.begin(), bytes.end());
        YMemoryFile file;
        // data() of an empty vector may be null, so an empty block is opened on this byte with
        // size 0. The block is declared before the file and so outlives it.
        unsigned char dummy;
        ASSERT_TRUE(file.Open(block.empty() ? &dummy : block.data(), unsigned(block.size())));
        const long size = long(block.size());
        for (int op = 0; op < 40; ++op)
        {
            char buffer[64];
            int i32;
            unsigned u32;
            short i16;
            unsigned short u16;
            char c;
            unsigned char uc;
            switch (fuzz.Int(0, 9))
            {
            case 0:
                file.Read(buffer, unsigned(fuzz.Int(0, 64)));
                break;
            case 1:
                // Sizes of zero and below are included; 64 is the full buffer.
                file.ReadString(buffer, fuzz.Int(-2, 64));
                break;
            case 2:
                file.ReadInt32(fuzz.Chance(90) ? &i32 : nullptr, fuzz.Chance(50));
                file.ReadUInt32(&u32, fuzz.Chance(50));
                break;
            case 3:
                file.ReadInt16(&i16, fuzz.Chance(50));
                file.ReadUInt16(&u16, fuzz.Chance(50));
                break;
            case 4:
                file.ReadChar(&c);
                file.ReadUChar(&uc);
                break;
            case 5:
                // The remainder keeps its sign, so the offset reaches up to size + 9 in either
                // direction, a little past both ends.
                file.Seek(ySeekPos(fuzz.Int(0, 2)), long(fuzz.Int64() % (size + 10)));
                break;
            case 6:
                // Offsets at the limits of long would overflow if they were simply added to a
                // position.
                file.Seek(ySeekPos(fuzz.Int(0, 2)), fuzz.Chance(50) ? LONG_MAX : LONG_MIN);
                break;
            case 7:
                file.SetPosition(fuzz.Chance(50) ? long(fuzz.Int(-5, int(size) + 5)) : long(fuzz.Int64()));
                break;
            case 8:
                file.Write(buffer, unsigned(fuzz.Int(0, 64)));
                break;
            default:
                // The text often needs more room than the block has left, so formatted output has
                // to respect the block's end too.
                file.Format("%s%d", fuzz.Chance(50) ? "long text that may not fit the block" : "", op);
                break;
            }
            // Checked after every operation, including those that failed. A position equal to the
            // size is allowed: it is the end of the block.
            const long at = file.GetPosition();
            ASSERT_GE(at, 0) << i << " op " << op;
            ASSERT_LE(at, size) << i << " op " << op;
        }
        file.Close();
    }
}

TEST(Robustness, PathHelpersStayBoundedAndCleanPathsAreFixedPoints)
{
    Fuzz fuzz(0x9a7);
    // The dot appears twice, so it is drawn twice as often as the other characters and "." and
    // ".." components turn up more.
    const std::string alphabet = "/\\..ab:C";
    for (int i = 0; i < 3000; ++i)
    {
        const std::string a = fuzz.Chance(85) ? fuzz.Any(alphabet) : fuzz.Any();
        const std::string b = fuzz.Chance(85) ? fuzz.Any(alphabet) : fuzz.Any();
        const YString clean = YCleanPath(a.c_str());
        ASSERT_EQ(std::string(YCleanPath(clean.ToChars()).ToChars()), std::string(clean.ToChars())) << a;
        // The results of these calls are dropped; they are run only to show that no input makes
        // them fault.
        MakeFullPath(a.c_str(), b.c_str());
        GetRelativePath(a.c_str(), b.c_str());
        GetRelativeFilePath(b.c_str(), a.c_str());
        ExtractParentDirectory(a.c_str(), fuzz.Int(-1, 5));
        ExtractDrive(a.c_str());
        ChangeFileExtension(a.c_str(), b.c_str());
        YString converted;
        YPathUtilities::ConvertStyle(a.c_str(), 0, fuzz.Int(-1, 3), 0, fuzz.Int(-1, 3), converted);
        YString base;
        int index = 0;
        // Builds the "name(index)" form with an index text that may be empty, signed, broken by
        // blanks or far too long for an int.
        GetNameAndIndex((a + "(" + fuzz.Any("0123456789-+ ") + ")").c_str(), base, index);

        // the output never passes its stated size: the canary behind it stays
        const int size = fuzz.Int(1, 40);
        // With size 10 the buffer has 18 bytes, and bytes 10 to 17 must still be "#" after the
        // call.
        std::vector<char> output(size_t(size) + 8, '#');
        const std::string target = fuzz.Chance(70) ? "/t/" + fuzz.Any(alphabet) : fuzz.Any(alphabet);
        YTranslateSubPath(output.data(), a.c_str(), b.c_str(), target.c_str(), size);
        for (size_t k = size_t(size); k < output.size(); ++k)
            ASSERT_EQ(output[k], '#') << i;
        // A first byte still at the filler is taken to mean that nothing was written, so there is
        // no terminator to look for; otherwise it must lie within the stated size.
        if (output[0] != '#')
        {
            ASSERT_LT(strnlen(output.data(), size_t(size)), size_t(size));
        }
    }
    // The four functions share one signature, which lets a single pointer type walk them; each
    // must turn null into an empty string.
    for (auto* f : {&YCleanPath, &ExtractFileExtension, &ExtractDirectory, &ExtractDrive})
        EXPECT_EQ(f(nullptr).GetLen(), 0u);
    EXPECT_EQ(YTranslateSubPath(nullptr, "a", "b", "c"), 0);
}
