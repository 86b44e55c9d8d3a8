// String operations driven by the input: find and replace, tokens, slices, padding, case, line-end
// conversion, numbers formatted into strings and UTF-8 recoding. Every result stays inside its
// source and its stated length, and a found position really holds the pattern.
#include "foundation/ystringa.h"
#include "fuzz/fuzzinput.h"

#include <cstring>
#include <vector>

using namespace ryxsdk_600;

namespace
{
// The first NUL must lie exactly at the stated length: a NUL inside the string, or a length not
// updated after an edit, fails here.
void CheckLength(const YString& s)
{
    FUZZ_CHECK(std::strlen(s.ToChars()) == s.GetLen());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ryxfuzz::Input in(data, size);
    const std::string source = in.Text();
    const std::string pattern = in.Text(64);
    const std::string replacement = in.Text(256);
    const std::string delimiters = in.Text(16);
    // Both values ignore the length of the source, so they often lie far beyond its end, and the
    // slices and searches below must cope with that.
    const unsigned start = unsigned(in.Int(0, 0xFFFF));
    const unsigned count = unsigned(in.Int(0, 0xFFFF));

    YString s(source.c_str());
    // Text stops at a NUL, so `source` holds none and `c_str()` carries all of it.
    FUZZ_CHECK(s.GetLen() == source.size());
    FUZZ_CHECK(s.Mid(start, count).GetLen() <= count);
    FUZZ_CHECK(s.Mid(start).GetLen() <= s.GetLen());
    FUZZ_CHECK(s.Left(count).GetLen() <= s.GetLen());
    FUZZ_CHECK(s.Right(count).GetLen() <= s.GetLen());

    // An empty pattern has no first character to search for, so the searches are skipped;
    // FindAndReplace and Compare below still get it.
    if (!pattern.empty())
    {
        const int found = s.Find(pattern.c_str(), start);
        // Positions count from the front of the string, not from `start`: in `abcabc`, searching
        // `abc` from 1 gives 3, and the source is compared there. A negative result means no
        // match.
        if (found >= 0) FUZZ_CHECK(source.compare(size_t(found), pattern.size(), pattern) == 0);
        const int one = s.Find(pattern[0], start);
        if (one >= 0) FUZZ_CHECK(size_t(one) < source.size() && source[size_t(one)] == pattern[0]);
        const int any = s.FindOneOf(pattern.c_str(), start);
        if (any >= 0) FUZZ_CHECK(size_t(any) < source.size() && pattern.find(source[size_t(any)]) != std::string::npos);
        const int last = s.ReverseFind(pattern[0]);
        if (last >= 0) FUZZ_CHECK(size_t(last) < source.size() && source[size_t(last)] == pattern[0]);
    }
    // The replacement edits in place, so it works on a copy; later checks still need `s` to equal
    // `source`.
    YString replaced(s);
    replaced.FindAndReplace(pattern.c_str(), replacement.c_str(), start);
    CheckLength(replaced);

    const int tokens = s.GetTokenCount(delimiters.c_str());
    FUZZ_CHECK(tokens >= 0);
    // Covers both ends and beyond: three tokens give indexes -1, 0, 1, 2 and 3, plus one from the
    // input. An index without a token must still give a well-formed string.
    for (int t : {-1, 0, tokens / 2, tokens - 1, tokens, in.Int(-3, 300)})
    {
        const YString token = s.GetToken(t, delimiters.c_str());
        CheckLength(token);
        FUZZ_CHECK(token.GetLen() <= s.GetLen());
    }

    const auto padding = static_cast<YString::PaddingType>(in.Int(0, 2));
    // The fill character starts at 1, since a NUL would end the string early and fail the length
    // check.
    const YString padded = s.Pad(padding, unsigned(in.Int(0, 600)), static_cast<char>(in.Int(1, 255)));
    CheckLength(padded);
    // The side is drawn anew, so it may differ from the one that was padded.
    CheckLength(padded.UnPad(static_cast<YString::PaddingType>(in.Int(0, 2))));
    CheckLength(s.Upper());
    CheckLength(s.Lower());
    FUZZ_CHECK(s.Reverse().Reverse() == s);
    CheckLength(s.ConvertToUnix());
    CheckLength(s.ConvertToWindows());
    const int compared = s.Compare(pattern.c_str());
    const int expected = std::strcmp(source.c_str(), pattern.c_str());
    // Only the signs are compared, because strcmp promises no particular magnitude.
    FUZZ_CHECK((compared < 0) == (expected < 0) && (compared > 0) == (expected > 0));
    s.CompareNoCase(pattern.c_str());

    // numbers formatted into strings, appended and concatenated
    double real;
    // Any eight bytes become a double, so infinities, NaNs and denormals reach the formatter too.
    const int64_t bits = in.Int64();
    std::memcpy(&real, &bits, sizeof real);
    YString grown(real);
    grown += static_cast<int>(bits);
    grown += static_cast<float>(real);
    grown += s;
    // The count never exceeds the source's length, so the append is not asked to read past its
    // end.
    grown.AppendN(source.c_str(), unsigned(in.Int(0, int(source.size() < 0xFFFF ? source.size() : 0xFFFF))));
    CheckLength(grown);
    CheckLength(grown + pattern.c_str() + 7 + 0.5f);
    YString copied;
    // Lengths below zero, zero and beyond the source are all tried.
    copied.Copy(in.Int(-2, 300), source.c_str());
    CheckLength(copied);

    // UTF-8 to the single-byte set: the output stays inside its size
    const int outputSize = in.Int(1, 300);
    // Eight guard bytes follow the stated size: with a size of 10, the bytes at 10 to 17 must
    // still be `#` afterwards.
    std::vector<char> output(size_t(outputSize) + 8, '#');
    UTF8_to_ANSI(source.c_str(), output.data(), outputSize, '?');
    for (size_t k = size_t(outputSize); k < output.size(); ++k)
        FUZZ_CHECK(output[k] == '#');
    return 0;
}
