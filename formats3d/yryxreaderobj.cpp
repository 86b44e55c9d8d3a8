// The OBJ reader: statements read line by line into coordinate lists and per-group face arenas, the
// MTL libraries indexed by material name when they are named, and the scene built at the end.
#include "formats3d/yryxreaderobj.h"

#include "formats3d/yryxwriterobj.h"
#include "foundation/yhelpers.h"
#include "foundation/yposixpath.h"
#include "foundation/yname.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxnurb.h"
#include "geometry/yryxtexture.h"
#include "io/ystreamoptionsobj.h"
#include "objectmodel/ynumbertext.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <numeric>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace ryxsdk_600
{

namespace
{

// White space as the C library's isspace has it in the C locale.
bool IsSpace(char c)
{
    // '\t', '\n', '\v', '\f' and '\r' follow each other.
    return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}

// What separates the words of a statement: blanks and tabs alike.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string LowerKey(std::string_view text)
{
    std::string key(text);
    for (char& c : key)
        c = YAsciiToLower(c);
    return key;
}

// A line is a C text: whatever follows a NUL byte is not part of it.
std::string_view CutAtNul(std::string_view text)
{
    const void* nul = text.empty() ? nullptr : std::memchr(text.data(), '\0', text.size());
    return nul ? text.substr(0, size_t(static_cast<const char*>(nul) - text.data())) : text;
}

void TrimRight(std::string& text)
{
    size_t end = text.size();
    while (end > 0 && IsSpace(text[end - 1]))
        --end;
    text.resize(end);
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    return text;
}

// Whether a word is the given one: a keyword test that the compiler unrolls.
template <size_t N> bool IsWord(std::string_view word, const char (&given)[N])
{
    return word.size() == N - 1 && std::memcmp(word.data(), given, N - 1) == 0;
}

bool IsDigit(char c)
{
    return static_cast<unsigned char>(c - '0') < 10;
}

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A plain decimal ([sign] digits [. digits] [e [sign] digits]) of at most 19 digits whose digits
// make at most 2^53 and whose power of ten is at most 22: both are exact doubles, so one product or
// quotient, rounded once, is the nearest double, as strtod gives it. False, with nothing read, for
// any other text.
bool ScanPlainDouble(const char*& at, const char* end, double& value)
{
    const char* s = at;
    bool negative = false;
    if (s < end && (*s == '-' || *s == '+')) negative = *s++ == '-';
    // Digits past the nineteenth wrap the mantissa round; such a number goes the other road.
    uint64_t mantissa = 0;
    const char* integer = s;
    for (; s < end && IsDigit(*s); ++s)
        mantissa = mantissa * 10 + uint64_t(*s - '0');
    std::ptrdiff_t digits = s - integer;
    int exponent = 0;
    if (s < end && *s == '.')
    {
        const char* fraction = ++s;
        for (; s < end && IsDigit(*s); ++s)
            mantissa = mantissa * 10 + uint64_t(*s - '0');
        digits += s - fraction;
        exponent = s - fraction > 22 ? -23 : -int(s - fraction);
    }
    if (digits == 0 || digits > 19) return false;
    if (s < end && (*s == 'e' || *s == 'E'))
    {
        const char* e = s + 1;
        bool negativeExponent = false;
        if (e < end && (*e == '-' || *e == '+')) negativeExponent = *e++ == '-';
        if (e < end && IsDigit(*e))
        {
            int power = 0;
            for (; e < end && IsDigit(*e); ++e)
                if (power < 1000) power = power * 10 + (*e - '0');
            exponent += negativeExponent ? -power : power;
            s = e;
        }
    }
    // "0x" is a hexadecimal number, which strtod's road reads.
    if ((s < end && (*s == 'x' || *s == 'X')) || mantissa > (uint64_t(1) << 53) || exponent < -22 ||
        exponent > 22)
        return false;
    const double magnitude = exponent < 0 ? double(mantissa) / kExactPowersOfTen[-exponent]
                                          : double(mantissa) * kExactPowersOfTen[exponent];
    value = negative ? -magnitude : magnitude;
    at = s;
    return true;
}

// A real as "%lf" reads it (white space first, then strtod's forms), whatever the process locale.
bool ScanDouble(const char*& at, const char* end, double& value)
{
    const char* s = at;
    while (s < end && IsSpace(*s))
        ++s;
    if (s == end) return false;
    if (ScanPlainDouble(s, end, value))
    {
        at = s;
        return true;
    }
    const char* start = s;
    if (*s == '+')
    {
        ++s;
        if (s < end && *s == '-') return false;
    }
    const char* digits = s < end && *s == '-' ? s + 1 : s;
    const bool hex = end - digits >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
    if (!hex)
    {
        const auto result = std::from_chars(s, end, value);
        if (result.ec == std::errc())
        {
            at = result.ptr;
            return true;
        }
        if (result.ec == std::errc::invalid_argument) return false;
    }
    // Hexadecimal and out-of-range texts as strtod gives them, from a copy that ends in a NUL.
    const std::string copy(start, end);
    const char* stop = copy.c_str();
    value = detail::TextToDouble(copy.c_str(), &stop);
    if (stop == copy.c_str()) return false;
    at = start + (stop - copy.c_str());
    return true;
}

// Up to max reals, as sscanf with "%lf" conversions reads them; the count read.
int ScanDoubles(std::string_view text, double* values, int max)
{
    const char* at = text.data();
    const char* end = at + text.size();
    int count = 0;
    while (count < max && ScanDouble(at, end, values[count]))
        ++count;
    return count;
}

// The digits of a decimal integer from s on (at least one), as ScanInteger reads them.
int64_t ReadDigits(const char*& s, const char* end)
{
    // Twelve digits stay below 2^40, where ScanInteger starts to saturate.
    int64_t v = 0;
    const char* fast = s + std::min<std::ptrdiff_t>(end - s, 12);
    for (; s < fast && IsDigit(*s); ++s)
        v = v * 10 + (*s - '0');
    for (; s < end && IsDigit(*s); ++s)
        v = v > (INT64_C(1) << 40) ? v : v * 10 + (*s - '0');
    return v;
}

// A decimal integer as "%d" reads it, within [at, end); large values saturate.
bool ScanInteger(const char*& at, const char* end, int64_t& value)
{
    const char* s = at;
    while (s < end && IsSpace(*s))
        ++s;
    bool negative = false;
    if (s < end && (*s == '+' || *s == '-')) negative = *s++ == '-';
    if (s == end || !IsDigit(*s)) return false;
    const int64_t v = ReadDigits(s, end);
    value = negative ? -v : v;
    at = s;
    return true;
}

bool ScanInt(const char*& at, const char* end, int& value)
{
    int64_t v = 0;
    if (!ScanInteger(at, end, v)) return false;
    value = int(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
    return true;
}

// The next word of at most max characters, as "%Ns" reads it; empty at the end.
std::string_view ScanWord(const char*& at, const char* end, size_t max = SIZE_MAX)
{
    while (at < end && IsSpace(*at))
        ++at;
    const char* start = at;
    while (at < end && !IsSpace(*at) && size_t(at - start) < max)
        ++at;
    return std::string_view(start, size_t(at - start));
}

// The words of a text separated by runs of blanks and tabs.
template <class Visit> int ForEachToken(std::string_view text, Visit visit)
{
    const char* at = text.data();
    const char* end = at + text.size();
    int count = 0;
    while (at < end)
    {
        while (at < end && IsBlank(*at))
            ++at;
        if (at == end) break;
        const char* start = at;
        while (at < end && !IsBlank(*at))
            ++at;
        ++count;
        if (!visit(start, at)) break;
    }
    return count;
}

// What a texture map statement gives: its file name and the placement options a texture holds.
struct ObjTextureMap
{
    std::string_view file;
    bool scaled = false;
    double scale[3] = {1.0, 1.0, 1.0};
    bool offset = false;
    double origin[3] = {0.0, 0.0, 0.0};
    bool clamped = false;
};

// Reads "[options] file [options]": "-o", "-s" and "-clamp" are kept, the other options passed
// over with their arguments (one, two for "-mm", up to three numbers for "-t"). The file name is the text between
// the options, blanks inside it included; a word of another form that starts with '-' belongs to it.
ObjTextureMap ParseTextureMap(std::string_view text)
{
    std::vector<std::string_view> tokens;
    for (size_t at = 0; at < text.size();)
    {
        while (at < text.size() && IsSpace(text[at]))
            ++at;
        const size_t start = at;
        while (at < text.size() && !IsSpace(text[at]))
            ++at;
        if (at > start) tokens.push_back(text.substr(start, at - start));
    }
    struct Option
    {
        std::string_view word;
        int arguments; // words taken whatever they are
        int numbers;   // up to this many numbers taken
    };
    static constexpr Option kOptions[] = {
        {"-blendu", 1, 0}, {"-blendv", 1, 0},  {"-bm", 1, 0},     {"-boost", 1, 0}, {"-cc", 1, 0},
        {"-clamp", 1, 0},  {"-imfchan", 1, 0}, {"-texres", 1, 0}, {"-type", 1, 0},  {"-mm", 2, 0},
        {"-o", 0, 3},      {"-s", 0, 3},       {"-t", 0, 3}};
    const auto find = [&](size_t i) -> const Option*
    {
        for (const Option& option : kOptions)
            if (tokens[i] == option.word) return &option;
        return nullptr;
    };
    ObjTextureMap map;
    // Past the option at i and its arguments, the values of "-o" and "-s" kept.
    const auto pass = [&](size_t i, const Option& option) -> size_t
    {
        size_t next = std::min(tokens.size(), i + 1 + size_t(option.arguments));
        double* values = nullptr;
        if (option.word == "-o") values = map.origin, map.offset = true;
        if (option.word == "-s") values = map.scale, map.scaled = true;
        if (option.word == "-clamp" && i + 1 < tokens.size()) map.clamped = tokens[i + 1] == "on";
        for (int k = 0; k < option.numbers && next < tokens.size(); ++k, ++next)
        {
            const char* at = tokens[next].data();
            const char* end = at + tokens[next].size();
            double value = 0.0;
            if (!ScanDouble(at, end, value) || at != end) break;
            if (values) values[k] = value;
        }
        return next;
    };
    size_t i = 0;
    while (i < tokens.size())
        if (const Option* option = find(i))
            i = pass(i, *option);
        else
            break;
    size_t last = i;
    while (last < tokens.size() && !find(last))
        ++last;
    if (last > i)
    {
        const char* begin = tokens[i].data();
        map.file = std::string_view(begin, size_t(tokens[last - 1].data() + tokens[last - 1].size() - begin));
    }
    // Options after the name count too.
    while (last < tokens.size())
        if (const Option* option = find(last))
            last = pass(last, *option);
        else
            ++last;
    return map;
}

int CountTokens(std::string_view text)
{
    return ForEachToken(text, [](const char*, const char*) { return true; });
}

// A corner "v", "v/vt", "v/vt/vn" or "v//vn": the three references as read (0 when missing or
// unreadable). True when the vertex reference is not 0. zero, when given, tells whether a part
// reads as the number 0, which no OBJ index is.
bool ParseVertexGroup(const char* begin, const char* end, int64_t references[3], bool* zero = nullptr)
{
    references[0] = references[1] = references[2] = 0;
    bool read[3] = {false, false, false};
    const char* slash = std::find(begin, end, '/');
    const char* at = begin;
    read[0] = ScanInteger(at, slash, references[0]);
    static constexpr std::string_view kDouble = "//";
    const char* twice = std::search(begin, end, kDouble.begin(), kDouble.end());
    if (twice != end)
    {
        at = twice + 2;
        read[2] = ScanInteger(at, end, references[2]);
    }
    else if (slash != end)
    {
        const char* second = std::find(slash + 1, end, '/');
        at = slash + 1;
        read[1] = ScanInteger(at, second, references[1]);
        if (second != end)
        {
            const char* third = std::find(second + 1, end, '/');
            at = second + 1;
            read[2] = ScanInteger(at, third, references[2]);
        }
    }
    if (zero)
        *zero = (read[0] && references[0] == 0) || (read[1] && references[1] == 0) || (read[2] && references[2] == 0);
    return references[0] != 0;
}

// The corner forms writers use ("1", "-1", "1/2", "1/2/3", "1//3", then a blank or the end of the
// text), read in one pass to what ParseVertexGroup gives, at moved past the corner; false, for
// ParseVertexGroup to read it, for any other token.
bool ParsePlainVertexGroup(const char*& at, const char* end, int64_t references[3], bool& zero)
{
    const auto integer = [end](const char*& s, int64_t& value)
    {
        const bool negative = s < end && *s == '-';
        if (negative) ++s;
        if (s == end || !IsDigit(*s)) return false;
        const int64_t v = ReadDigits(s, end);
        value = negative ? -v : v;
        return true;
    };
    const auto more = [end](const char* s) { return s < end && !IsBlank(*s); };
    const char* s = at;
    int64_t parts[3] = {0, 0, 0};
    bool read[3] = {true, false, false};
    if (!integer(s, parts[0])) return false;
    if (more(s))
    {
        if (*s++ != '/') return false;
        const bool twice = s < end && *s == '/';
        if (twice) ++s;
        const int part = twice ? 2 : 1;
        if (!integer(s, parts[part])) return false;
        read[part] = true;
        if (!twice && more(s))
        {
            if (*s++ != '/' || !integer(s, parts[2])) return false;
            read[2] = true;
        }
        if (more(s)) return false;
    }
    zero = parts[0] == 0 || (read[1] && parts[1] == 0) || (read[2] && parts[2] == 0);
    references[0] = parts[0];
    references[1] = parts[1];
    references[2] = parts[2];
    at = s;
    return true;
}

// Distinct (vertex, normal, texture vertex) corners of a mesh and the control point each became:
// open addressing, doubled as it fills.
class CornerTable
{
public:
    // The control point of the corner, or next when it is new (then remembered).
    int FindOrAdd(int vertex, int normal, int textureVertex, int next)
    {
        if ((m_used + 1) * 2 > m_slots.size()) Grow();
        size_t i = Hash(vertex, normal, textureVertex) & (m_slots.size() - 1);
        for (;; i = (i + 1) & (m_slots.size() - 1))
        {
            Slot& slot = m_slots[i];
            if (slot.controlPoint < 0)
            {
                slot = {vertex, normal, textureVertex, next};
                ++m_used;
                return next;
            }
            if (slot.vertex == vertex && slot.normal == normal && slot.textureVertex == textureVertex)
                return slot.controlPoint;
        }
    }

private:
    struct Slot
    {
        int vertex, normal, textureVertex, controlPoint;
    };
    static size_t Hash(int a, int b, int c)
    {
        uint64_t h = uint64_t(uint32_t(a)) * 0x9E3779B97F4A7C15ull;
        h ^= uint64_t(uint32_t(b)) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= uint64_t(uint32_t(c)) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        return size_t(h ^ (h >> 29));
    }
    void Grow()
    {
        std::vector<Slot> old(m_slots.empty() ? 1024 : m_slots.size() * 2, Slot{0, 0, 0, -1});
        old.swap(m_slots);
        for (const Slot& slot : old)
        {
            if (slot.controlPoint < 0) continue;
            size_t i = Hash(slot.vertex, slot.normal, slot.textureVertex) & (m_slots.size() - 1);
            while (m_slots[i].controlPoint >= 0)
                i = (i + 1) & (m_slots.size() - 1);
            m_slots[i] = slot;
        }
    }

    std::vector<Slot> m_slots;
    size_t m_used = 0;
};

} // namespace

// Reads a text stream line by line, as scanf and fgets would, in big blocks: the keyword (the first
// word, of at most 20 characters, after white space and empty lines) and the rest of its physical
// line (ended by LF, CR or CR LF), each up to a NUL byte, the rest trimmed; with joining, a rest
// ending in a backslash goes on in the next physical line. A line is handed out where it lies in the
// block and copied only when it is joined.
class YObjLineReader
{
public:
    // The block is not cleared: only what a read fills is looked at.
    YObjLineReader(FILE* file, size_t blockSize) : m_file(file), m_block(blockSize) {}

    // False at the end of the stream before any keyword. The views hold until the next call.
    bool Next(std::string_view& keyword, std::string_view& text, bool join)
    {
        for (;;)
        {
            if (m_at == m_end && !Fill()) return false;
            if (!IsSpace(m_block[m_at])) break;
            Count(m_block[m_at++]);
        }
        m_afterCR = false;
        m_sawKeyword = true;
        m_wordLine = m_line;
        const size_t stop = LineEnd();
        const char* line = m_block.data() + m_at;
        const size_t length = stop - m_at;
        size_t word = 0;
        while (word < length && word < 20 && !IsSpace(line[word]))
            ++word;
        keyword = std::string_view(line, word);
        text = std::string_view(line + word, length - word);
        if (m_nul < stop)
        {
            keyword = CutAtNul(keyword);
            text = CutAtNul(text);
        }
        text = Trim(text);
        // Nothing after the keyword, not even a line end: the statement is not read.
        m_hadRest = word < length || stop < m_end;
        m_at = stop;
        SkipLineEnd();
        if (!join || text.empty() || text.back() != '\\') return true;
        // Reading on may move the block: the line is copied first.
        m_keyword.assign(keyword);
        m_joined.assign(text);
        std::string next;
        while (!m_joined.empty() && m_joined.back() == '\\')
        {
            m_joined.back() = ' ';
            if (ReadRest(next)) m_joined += next;
            TrimRight(m_joined);
        }
        keyword = m_keyword;
        // A statement continued from its first word ("g \\" and the name on the next line) starts
        // where its words do.
        text = Trim(m_joined);
        return true;
    }

    // False when the keyword last read ended the stream, with nothing after it.
    bool HadRest() const { return m_hadRest; }
    // Whether any keyword was read: false for a stream of white space only.
    bool SawKeyword() const { return m_sawKeyword; }
    int64_t GetWordLine() const { return m_wordLine; }
    // The offset in the file after the last line read.
    uint64_t GetOffset() const { return m_blockOffset + m_at; }
    bool Seek(uint64_t offset)
    {
        m_blockOffset = offset;
        m_at = m_end = m_lf = m_cr = m_nul = 0;
        m_eof = false;
        return fseeko(m_file, off_t(offset), SEEK_SET) == 0;
    }

private:
    // Moves what is left from m_at on to the front of the block (grown when that fills it) and reads
    // more after it; false when nothing more came.
    bool Fill()
    {
        if (m_eof) return false;
        if (m_at > 0)
        {
            std::memmove(m_block.data(), m_block.data() + m_at, m_end - m_at);
            m_blockOffset += m_at;
            m_end -= m_at;
            m_lf = m_lf > m_at ? m_lf - m_at : 0;
            m_cr = m_cr > m_at ? m_cr - m_at : 0;
            m_nul = m_nul > m_at ? m_nul - m_at : 0;
            m_at = 0;
        }
        if (m_end == m_block.size()) m_block.resize(m_block.size() * 2);
        const size_t n = m_file ? std::fread(m_block.data() + m_end, 1, m_block.size() - m_end, m_file) : 0;
        m_eof = n == 0;
        m_end += n;
        return n > 0;
    }
    // Where the line from m_at ends (its LF or CR, or the end of the data), once the block holds the
    // whole line and the byte after a CR. m_lf, m_cr and m_nul keep what was searched: no LF lies
    // in [m_at, m_lf), no CR in [m_at, m_cr), no NUL in [m_at, m_nul), so a file of one kind of line
    // end is not searched for the other, nor one without NUL bytes for them, on every line.
    size_t LineEnd()
    {
        for (;;)
        {
            m_lf = Find(std::max(m_lf, m_at), '\n');
            m_cr = Find(std::max(m_cr, m_at), '\r');
            const size_t stop = std::min(m_lf, m_cr);
            if ((stop < m_end && (m_block[stop] == '\n' || stop + 1 < m_end || m_eof)) ||
                (stop == m_end && m_eof))
            {
                m_nul = Find(std::max(m_nul, m_at), '\0');
                return stop;
            }
            Fill();
        }
    }
    size_t Find(size_t from, char c) const
    {
        if (from >= m_end || m_block[from] == c) return from;
        const void* found = std::memchr(m_block.data() + from, c, m_end - from);
        return found ? size_t(static_cast<const char*>(found) - m_block.data()) : m_end;
    }
    // Past the line end at m_at, if any (CR LF is one); LineEnd has the byte after a CR in the block.
    void SkipLineEnd()
    {
        if (m_at == m_end) return;
        const char end = m_block[m_at++];
        Count(end);
        if (end == '\r' && m_at < m_end && m_block[m_at] == '\n') Count(m_block[m_at++]);
    }
    // The rest of the physical line up to a NUL byte, without its line end; false when nothing, not
    // even a line end, is left.
    bool ReadRest(std::string& text)
    {
        text.clear();
        if (m_at == m_end && !Fill()) return false;
        const size_t stop = LineEnd();
        if (stop > m_at) m_afterCR = false;
        text.assign(CutAtNul(std::string_view(m_block.data() + m_at, stop - m_at)));
        m_at = stop;
        SkipLineEnd();
        return true;
    }
    // CR LF is one line end.
    void Count(char c)
    {
        if (c == '\n' && !m_afterCR) ++m_line;
        if (c == '\r') ++m_line;
        m_afterCR = c == '\r';
    }

    FILE* m_file;
    std::vector<char> m_block;
    size_t m_at = 0;
    size_t m_end = 0;
    size_t m_lf = 0;
    size_t m_cr = 0;
    size_t m_nul = 0;
    bool m_eof = false;
    uint64_t m_blockOffset = 0;
    int64_t m_line = 1;
    int64_t m_wordLine = 1;
    bool m_afterCR = false;
    bool m_hadRest = true;
    bool m_sawKeyword = false;
    std::string m_keyword;
    std::string m_joined;
};

// An MTL file kept open while the OBJ file is read, with the place after each "newmtl" line (the
// first of each name), and whether this system's writer wrote it.
struct YRyxReaderObj::Library
{
    ~Library()
    {
        if (file) std::fclose(file);
    }
    FILE* file = nullptr;
    dev_t device = 0;
    ino_t inode = 0;
    bool ours = false;
    std::string folder; // where its relative map names are
    std::unordered_map<std::string, uint64_t> entries;
};

// ---- helper records

bool YObjMesh::EndFace(size_t first, int smoothingGroup, int material, uint8_t flags)
{
    if (mVertices.size() > size_t(INT_MAX))
    {
        DropFace(first);
        return false;
    }
    mFaces.push_back(
        {uint32_t(first), uint32_t(mVertices.size() - first), uint32_t(smoothingGroup), material, flags});
    NoteFlags(flags);
    return true;
}

void YObjMesh::DropFace(size_t first)
{
    mVertices.Truncate(first);
    mTextureVertices.Truncate(first);
    mNormals.Truncate(first);
}

bool YObjMesh::AppendFaces(const YObjMesh& from, size_t first, size_t count)
{
    for (size_t f = first; f < first + count && f < from.mFaces.size(); ++f)
    {
        const Face& face = from.mFaces[f];
        if (face.mCount > size_t(INT_MAX) - mVertices.size()) return false;
        mFaces.push_back(
            {uint32_t(mVertices.size()), face.mCount, face.mSmoothingGroup, face.mMaterial, face.mFlags});
        for (size_t c = face.mFirst; c < size_t(face.mFirst) + face.mCount; ++c)
            AddCorner(from.mVertices[c], from.TextureVertexAt(c), from.NormalAt(c));
        NoteFlags(face.mFlags);
    }
    return true;
}

void YObjMesh::NoteFlags(uint8_t flags)
{
    if (!(flags & eFaceNormals)) mAllNormals = false;
    if (!(flags & eFaceTextureVertices)) mAllTextureVertices = false;
    if (flags & eFaceTextured)
        mSomeTextured = true;
    else
        mAllTextured = false;
}

std::vector<uint32_t> YObjMesh::BuildOrder() const
{
    std::vector<uint32_t> order(mFaces.size());
    std::iota(order.begin(), order.end(), 0u);
    // Mostly one smoothing group, or the groups in order: nothing to sort.
    size_t unsorted = 1;
    while (unsorted < mFaces.size() &&
           mFaces[unsorted - 1].mSmoothingGroup <= mFaces[unsorted].mSmoothingGroup)
        ++unsorted;
    if (unsorted >= mFaces.size()) return order;
    std::stable_sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b)
                     { return mFaces[a].mSmoothingGroup < mFaces[b].mSmoothingGroup; });
    return order;
}

int YObjSurf::AddVertexGroup(const YIndexGroup& group)
{
    if (group.mVertex < 0) return 0;
    mControlPoints.push_back(group.mVertex);
    ++mControlPointCount;
    return 1;
}

int YObjSurf::ReadParm(const char* text)
{
    const std::string line = text ? text : "";
    // The first word names the direction; the numbers after it are its values.
    std::vector<double>* values = nullptr;
    bool first = true;
    const int words = ForEachToken(line,
                                   [&](const char* begin, const char* end)
                                   {
                                       double value = 0.0;
                                       if (first)
                                           values = *begin == 'u' ? &mU : *begin == 'v' ? &mV : nullptr;
                                       else if (values && ScanDouble(begin, end, value))
                                           values->push_back(value);
                                       first = false;
                                       return true;
                                   });
    return words > 1 ? 1 : 0;
}

// ---- reader

YRyxReaderObj::YRyxReaderObj(YRyxSdkManager& manager) : YRyxReader(manager) {}

YRyxReaderObj::~YRyxReaderObj()
{
    YRyxReaderObj::FileClose();
}

bool YRyxReaderObj::FileOpen(const char* fileName)
{
    FileClose();
    const char* path = fileName ? fileName : "";
    // A regular file only: a folder reads as nothing, and opening a pipe would wait for a writer.
    int error = ENOENT;
    int fd = *path ? YOpen(path, O_RDONLY | O_NONBLOCK) : -1;
    if (fd < 0 && *path) error = errno;
    struct stat status = {};
    if (fd >= 0 && (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)))
    {
        error = S_ISDIR(status.st_mode) ? EISDIR : 0;
        close(fd);
        fd = -1;
    }
    if (fd >= 0)
    {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        m_file = fdopen(fd, "rb");
        if (!m_file)
        {
            error = errno;
            close(fd);
        }
    }
    if (!m_file)
    {
        m_error.SetLastError(eFileNotOpened, YFileOpenErrorText(path, false, error));
        return false;
    }
    m_path = fileName;
    return true;
}

bool YRyxReaderObj::FileClose()
{
    bool ok = true;
    if (m_file) ok = std::fclose(m_file) == 0;
    m_file = nullptr;
    m_path = "";
    return ok;
}

YStreamOptions* YRyxReaderObj::GetReadOptions(bool)
{
    return YStreamOptionsObjCreate();
}

bool YRyxReaderObj::Fail(int64_t line)
{
    return FailWith(line, nullptr);
}

bool YRyxReaderObj::FailForMemory()
{
    CloseMtlLibrary();
    DeleteObjMeshes();
    RemoveMadeNodes();
    return FailOutOfMemory();
}

bool YRyxReaderObj::FailWith(int64_t line, const char* what)
{
    std::string text = "File is corrupted (";
    if (line > 0) text += "line " + std::to_string(line) + " of ";
    text += std::string("\"") + m_path.ToChars() + "\")";
    if (what) text += std::string(": ") + what;
    m_error.SetLastError(eFileCorrupted, text.c_str());
    CloseMtlLibrary();
    DeleteObjMeshes();
    RemoveMadeNodes();
    return false;
}

void YRyxReaderObj::RemoveMadeNodes()
{
    for (const YRyxObjectRef<YRyxNode>& made : m_madeNodes)
        if (YRyxNode* node = made.Get()) m_manager.DestroyYRyxNode(node, true);
    m_madeNodes.clear();
}

bool YRyxReaderObj::ReadLine(YObjLineReader& in, std::string_view& keyword, std::string_view& text,
                             int64_t& line)
{
    // A keyword that ends the file, with nothing after it, is not read.
    if (!in.Next(keyword, text, true) || !in.HadRest()) return false;
    line = in.GetWordLine();
    return true;
}

int YRyxReaderObj::ConvertIndex(int64_t index, size_t count) const
{
    const int64_t n = int64_t(count);
    if (index < 0 && -index <= n) return int(n + index);
    if (index > 0 && index <= n) return int(index - 1);
    return -1;
}

YObjMesh* YRyxReaderObj::CurrentMesh()
{
    if (m_currentMesh) return m_currentMesh;
    // Names that differ in case alone are two groups.
    auto entry = m_groupIndex.find(m_groupName);
    if (entry == m_groupIndex.end())
    {
        // Every group becomes a node, and a node weighs kilobytes whatever the line that made it.
        if (m_groups.size() + size_t(m_surfaceCount) >= m_nodeLimit) return nullptr;
        entry = m_groupIndex.emplace(m_groupName, int(m_groups.size())).first;
        m_groups.push_back({m_groupName, std::make_unique<YObjMesh>()});
    }
    m_currentGroup = entry->second;
    m_currentMesh = m_groups[size_t(entry->second)].mesh.get();
    return m_currentMesh;
}

YRyxReaderObj::EFaceParse YRyxReaderObj::ParseObjFace(YObjMesh& mesh, std::string_view text, int& dropped,
                                                      uint8_t& flags)
{
    dropped = 0;
    flags = YObjMesh::eFaceNormals | YObjMesh::eFaceTextureVertices;
    // Texture coordinates are kept also where no texture uses them yet: the mesh's UVs are the
    // user's, and a file written from it must give them back.
    const size_t textureVertices = m_textureVertices.size();
    EFaceParse result = eFaceRead;
    int tokens = 0;
    const char* at = text.data();
    const char* end = at + text.size();
    for (;;)
    {
        while (at < end && IsBlank(*at))
            ++at;
        if (at == end) break;
        ++tokens;
        const char* begin = at;
        int64_t references[3];
        bool zero = false;
        // Past a corner that cannot be used, the tokens are only counted: fewer than three make
        // the face unusable whatever they hold.
        if (result != eFaceRead || !ParsePlainVertexGroup(at, end, references, zero))
        {
            at = begin;
            while (at < end && !IsBlank(*at))
                ++at;
            if (result != eFaceRead)
            {
                if (tokens >= 3) break;
                continue;
            }
            ParseVertexGroup(begin, at, references, &zero);
        }
        if (zero || references[0] == 0)
        {
            result = zero ? eFaceZeroIndex : eFaceUnusable;
            if (tokens >= 3) break;
            continue;
        }
        const int vertex = ConvertIndex(references[0], m_vertices.size());
        const int textureVertex = ConvertIndex(references[1], textureVertices);
        const int normal = ConvertIndex(references[2], m_normals.size());
        // A corner that names no vertex is dropped; the face keeps the others.
        if (vertex < 0)
        {
            ++dropped;
            continue;
        }
        if (normal < 0) flags &= uint8_t(~YObjMesh::eFaceNormals);
        if (textureVertex < 0) flags &= uint8_t(~YObjMesh::eFaceTextureVertices);
        mesh.AddCorner(vertex, textureVertex, normal);
    }
    return tokens < 3 ? eFaceUnusable : result;
}

void YRyxReaderObj::NoteLeftOut(LeftOut& what, int64_t line)
{
    if (what.count++ == 0) what.firstLine = line;
}

void YRyxReaderObj::ReportLeftOut()
{
    const auto report = [this](const LeftOut& what, const char* text)
    {
        if (what.count == 0) return;
        const std::string line = std::to_string(what.count) + text + " (first at line " +
                                 std::to_string(what.firstLine) + ")\n";
        m_message += line.c_str();
    };
    report(m_facesLeftOut, " face(s) left out: fewer than three corners that name a vertex, or a corner that cannot be read");
    report(m_facesCut, " face(s) kept without their corners that name no vertex");
    report(m_linesLeftOut, " line element(s) (l) left out: lines are not read");
    report(m_pointsLeftOut, " point element(s) (p) left out: points are not read");
    report(m_curvesLeftOut, " curve(s) (curv, curv2) left out: curves are not read");
    report(m_surfacesLeftOut, " surface(s) (surf) left out: only rational B-spline surfaces whose parameters "
                              "give their control points are read");
    report(m_surfacesCut, " surface(s) (surf) left out: the end of the file cuts them short");
}

bool YRyxReaderObj::ParseObjSurf(YObjSurf& surf, std::string_view text)
{
    if (CountTokens(text) < 4) return false;
    double* bounds[4] = {&surf.mS0, &surf.mS1, &surf.mT0, &surf.mT1};
    int index = 0;
    bool ok = true;
    ForEachToken(text,
                 [&](const char* begin, const char* end)
                 {
                     if (index < 4)
                     {
                         const char* at = begin;
                         if (!ScanDouble(at, end, *bounds[index])) *bounds[index] = 0.0;
                         ++index;
                         return true;
                     }
                     int64_t references[3];
                     if (!ParseVertexGroup(begin, end, references)) return ok = false;
                     YIndexGroup group;
                     group.mVertex = ConvertIndex(references[0], m_vertices.size());
                     surf.AddVertexGroup(group);
                     return true;
                 });
    return ok;
}

// ---- material libraries

bool YRyxReaderObj::OpenLibrary(std::string_view text)
{
    std::vector<std::string> names;
    ForEachToken(text,
                 [&](const char* begin, const char* end)
                 {
                     names.emplace_back(begin, end);
                     return true;
                 });
    if (names.empty())
    {
        m_message += "Unable to load material library: the line names no file\n";
        return false;
    }
    // The OBJ file's folder as this platform names it: a backslash is a character of a name.
    const YString folder = YPosixFolderOf(m_path);
    bool all = true;
    for (const std::string& name : names)
    {
        // Beside the OBJ file first, then, for a name written on another platform with backslashes
        // between its folders, that reading of it, then as given (relative to the current directory).
        std::vector<std::string> candidates;
        if (!name.empty() && name[0] != '/')
        {
            candidates.emplace_back(YPosixFullPath(folder, name.c_str()).ToChars());
            if (name.find('\\') != std::string::npos && GetIsRelativePath(name.c_str()))
                candidates.emplace_back(MakeFullPath(folder, name.c_str()).ToChars());
        }
        candidates.push_back(name);
        bool opened = false;
        // Why the first place did not open: where the library is looked for first.
        int firstError = -1;
        for (const std::string& path : candidates)
        {
            // Regular files only: a pipe or device would hold the read up.
            const int fd = YOpen(path.c_str(), O_RDONLY | O_NONBLOCK);
            struct stat status = {};
            const int error = fd < 0 ? errno : 0;
            if (fd >= 0 && (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)))
            {
                close(fd);
                if (firstError < 0) firstError = S_ISDIR(status.st_mode) ? EISDIR : 0;
                continue;
            }
            if (fd < 0)
            {
                if (firstError < 0) firstError = error;
                continue;
            }
            opened = true;
            auto same = std::find_if(m_libraries.begin(), m_libraries.end(), [&](const std::shared_ptr<Library>& library)
                                     { return library->device == status.st_dev && library->inode == status.st_ino; });
            if (same != m_libraries.end())
            {
                // The same file again finds nothing the first did not.
                close(fd);
                break;
            }
            auto library = std::make_shared<Library>();
            library->device = status.st_dev;
            library->inode = status.st_ino;
            library->folder = YPosixFolderOf(path.c_str()).ToChars();
            char head[sizeof kObjWriterMtlHeader - 1];
            library->ours = pread(fd, head, sizeof head, 0) == ssize_t(sizeof head) &&
                            std::memcmp(head, kObjWriterMtlHeader, sizeof head) == 0;
            library->file = fdopen(fd, "rb");
            if (!library->file)
            {
                // No memory for the stream is no missing library: the read fails for it.
                if (errno == ENOMEM)
                {
                    close(fd);
                    throw std::bad_alloc();
                }
                if (firstError < 0) firstError = errno;
                close(fd);
                opened = false;
                continue;
            }
            YObjLineReader in(library->file, 65536);
            std::string_view keyword, rest;
            while (in.Next(keyword, rest, false))
            {
                if (!IsWord(keyword, "newmtl") || !in.HadRest()) continue;
                const char* at = rest.data();
                const std::string_view entry = ScanWord(at, at + rest.size());
                library->entries.try_emplace(std::string(entry), in.GetOffset());
            }
            m_libraries.push_back(std::move(library));
            break;
        }
        if (opened) continue;
        all = false;
        m_message += "Unable to load material library: ";
        m_message += YFileOpenErrorText(candidates.front().c_str(), false, std::max(firstError, 0));
        m_message += "\n";
    }
    return all;
}

void YRyxReaderObj::CloseMtlLibrary()
{
    m_libraries.clear();
}

bool YRyxReaderObj::ReadMaterial(const std::string& name, YRyxMaterial*& material, YRyxTexture*& texture)
{
    material = m_manager.CreateYRyxMaterial(name.c_str());
    texture = nullptr;
    if (!material) return false;
    for (const std::shared_ptr<Library>& library : m_libraries)
    {
        auto entry = library->entries.find(name);
        if (entry == library->entries.end()) continue;
        YObjLineReader in(library->file, 65536);
        if (!in.Seek(entry->second)) return false;
        int illumination = 2;
        // "d" is the opacity and wins over "Tr", the transparency; this system's writer wrote the
        // opacity as "Tr" before, and its files keep reading so.
        bool dissolveGiven = false;
        bool transparencyGiven = false;
        double transparency = 0.0;
        bool colourMap = false;
        std::string_view keyword, rest;
        while (in.Next(keyword, rest, false))
        {
            if (IsWord(keyword, "newmtl")) break;
            double values[3];
            const char* at = rest.data();
            const char* end = at + rest.size();
            if (IsWord(keyword, "Ka") || IsWord(keyword, "Kd") || IsWord(keyword, "Ks"))
            {
                if (ScanDoubles(rest, values, 3) < 3) continue;
                // Kept as given, also beyond 1.
                const char* property = IsWord(keyword, "Ka")   ? "Ambient"
                                       : IsWord(keyword, "Kd") ? "Diffuse"
                                                               : "Specular";
                material->SetDefaultColorValues(property, values[0], values[1], values[2]);
            }
            else if (IsWord(keyword, "illum"))
                ScanInt(at, end, illumination);
            else if (IsWord(keyword, "Ns"))
            {
                if (ScanDouble(at, end, values[0])) material->SetShininess(values[0] * 0.01);
            }
            else if (IsWord(keyword, "d"))
            {
                if (ScanDouble(at, end, values[0]))
                {
                    material->SetOpacity(values[0]);
                    dissolveGiven = true;
                }
            }
            else if (IsWord(keyword, "Tr"))
            {
                if (ScanDouble(at, end, transparency)) transparencyGiven = true;
            }
            else if (IsWord(keyword, "map_Kd") || IsWord(keyword, "bump") || IsWord(keyword, "map_Bump") ||
                     IsWord(keyword, "map_bump") || IsWord(keyword, "refl"))
            {
                const ObjTextureMap map = ParseTextureMap(rest);
                if (map.file.empty())
                {
                    m_message +=
                        ("Texture map of material \"" + name + "\" names no file: left out\n").c_str();
                    continue;
                }
                // A later map replaces the earlier one, which nothing else refers to; a face takes one
                // texture, and a colour map is not replaced by a bump or reflection map.
                const bool colour = IsWord(keyword, "map_Kd");
                if (texture && !colour && colourMap)
                {
                    m_message += ("The " + std::string(keyword) + " map of material \"" + name +
                                  "\" is left out: a face takes one texture, its colour map")
                                     .c_str();
                    m_message += "\n";
                    continue;
                }
                colourMap = colourMap || colour;
                if (texture) m_manager.DestroyYRyxTexture(texture);
                texture = m_manager.CreateYRyxTexture(name.c_str());
                if (!texture) continue;
                // A map named from the MTL file's folder is the file there, wherever the scene goes
                // next (a further export copies it from there); one not there stays as named.
                std::string file(map.file);
                struct stat there = {};
                if (!file.empty() && file[0] != '/')
                    if (const std::string beside = YPosixFullPath(library->folder.c_str(), file.c_str()).ToChars();
                        stat(beside.c_str(), &there) == 0 && S_ISREG(there.st_mode))
                        file = beside;
                texture->SetFileName(file.c_str());
                if (map.scaled) texture->SetScale(map.scale[0], map.scale[1]);
                if (map.offset) texture->SetTranslation(map.origin[0], map.origin[1]);
                if (map.clamped) texture->SetWrapMode(YRyxTexture::eClamp, YRyxTexture::eClamp);
                if (IsWord(keyword, "refl")) texture->SetTextureUse(YRyxTexture::eSphericalReflexionMap);
                else if (!IsWord(keyword, "map_Kd")) texture->SetTextureUse(YRyxTexture::eBumpNormalMap);
            }
        }
        if (transparencyGiven && !dissolveGiven)
            material->SetOpacity(library->ours ? transparency : 1.0 - transparency);
        if (illumination <= 1) material->SetShininess(0.0);
        return true;
    }
    return false;
}

bool YRyxReaderObj::MaterialEntry::IsGone() const
{
    return !material.Get() || (textured && !texture.Get());
}

void YRyxReaderObj::UseMaterial(std::string_view text)
{
    const char* at = text.data();
    const std::string name(ScanWord(at, at + text.size()));
    if (name.empty()) return;
    // Names that differ in case alone are two materials.
    auto known = m_materialIndex.find(name);
    if (known != m_materialIndex.end() && !m_materials[size_t(known->second)].IsGone())
    {
        m_material = known->second;
        return;
    }
    // A name no library holds as it is spelt takes the material used before under that name
    // without regard to case.
    const std::string key = LowerKey(name);
    if (known == m_materialIndex.end() && std::none_of(m_libraries.begin(), m_libraries.end(),
                                                       [&](const std::shared_ptr<Library>& library)
                                                       { return library->entries.count(name) > 0; }))
    {
        auto folded = m_materialFolded.find(key);
        if (folded != m_materialFolded.end() && !m_materials[size_t(folded->second)].IsGone())
        {
            m_material = folded->second;
            return;
        }
    }
    YRyxMaterial* material = nullptr;
    YRyxTexture* texture = nullptr;
    if (!ReadMaterial(name, material, texture))
    {
        m_message += "Unable to read material \"";
        m_message += name.c_str();
        m_message += "\" in .mtl file\n";
    }
    if (texture) m_texturedMaterial = true;
    MaterialEntry entry;
    entry.material.Set(material);
    entry.texture.Set(texture);
    entry.textured = texture != nullptr;
    if (known != m_materialIndex.end())
    {
        m_material = known->second;
        m_materials[size_t(m_material)] = entry;
        return;
    }
    m_material = int(m_materials.size());
    m_materials.push_back(entry);
    m_materialIndex.emplace(name, m_material);
    m_materialFolded.try_emplace(key, m_material);
}

YRyxMaterial* YRyxReaderObj::DefaultMaterial()
{
    // The material of that name, else one of that name but for case.
    for (const auto* index : {&m_materialIndex, &m_materialFolded})
    {
        auto named = index->find("default");
        if (named == index->end()) continue;
        if (YRyxMaterial* material = m_materials[size_t(named->second)].material.Get()) return material;
        break;
    }
    if (!m_defaultMaterial.Get()) m_defaultMaterial.Set(m_manager.CreateYRyxMaterial("default"));
    return m_defaultMaterial.Get();
}

// ---- reading

bool YRyxReaderObj::Read(YRyxScene& scene, YStreamOptions* options)
{
    if (!options || !options->Is(YStreamOptionsObj::ClassId))
    {
        m_error.SetLastErrorID(eStreamOptionsNotSet);
        return false;
    }
    if (!m_file)
    {
        m_error.SetLastErrorID(eFileNotOpened);
        return false;
    }
    m_referenceNode = static_cast<YStreamOptionsObj*>(options)->GetOption(1) == 1;
    m_groupName = "default";
    m_currentMesh = nullptr;
    m_currentGroup = -1;
    m_smoothingGroup = 0;
    m_material = -1;
    m_curveType = YObjSurf::eNoCurveType;
    m_rational = false;
    m_degreeU = m_degreeV = 0;
    m_surfaceCount = 0;
    m_limitReached = false;
    struct stat status = {};
    const uint64_t fileSize =
        fstat(fileno(m_file), &status) == 0 && status.st_size > 0 ? uint64_t(status.st_size) : 0;
    m_nodeLimit = std::max(size_t(kMaxNodes), size_t(fileSize / kFileBytesPerNode));
    m_surfaceOutOfMemory = false;
    m_groupSeen = false;
    m_objectsNamed = false;
    m_objectRuns.clear();
    m_facesLeftOut = m_facesCut = m_linesLeftOut = m_pointsLeftOut = LeftOut();
    m_curvesLeftOut = m_surfacesLeftOut = m_surfacesCut = LeftOut();
    m_madeNodes.clear();
    const unsigned messageLength = m_message.GetLen();

    YObjLineReader in(m_file, size_t(1) << 20);
    std::string_view keyword, text;
    int64_t line = 0;
    // Whether a statement of the format's data (vertices, faces, free-form blocks) was met.
    bool data = false;
    while (ReadLine(in, keyword, text, line))
    {
        const char* at = text.data();
        const char* end = at + text.size();
        if (!keyword.empty() && keyword[0] == '#')
            continue;
        else if (IsWord(keyword, "v"))
        {
            double v[4] = {0.0, 0.0, 0.0, 1.0};
            if (ScanDoubles(text, v, 4) < 3) return FailWith(line, "a vertex (v) needs three numbers");
            if (m_vertices.size() >= size_t(INT_MAX)) return FailWith(line, "more than 2^31 - 1 vertices");
            m_vertices.push_back(YRyxVector4(v[0], v[1], v[2], v[3]));
            data = true;
        }
        else if (IsWord(keyword, "vt"))
        {
            double v[3] = {0.0, 0.0, 0.0};
            if (ScanDoubles(text, v, 3) < 1) return FailWith(line, "a texture vertex (vt) needs a number");
            if (m_textureVertices.size() >= size_t(INT_MAX))
                return FailWith(line, "more than 2^31 - 1 texture vertices");
            m_textureVertices.push_back(YRyxVector2(v[0], v[1]));
            data = true;
        }
        else if (IsWord(keyword, "vn"))
        {
            double v[3];
            if (ScanDoubles(text, v, 3) < 3) return FailWith(line, "a normal (vn) needs three numbers");
            if (m_normals.size() >= size_t(INT_MAX) / 2) return FailWith(line, "more than 2^30 - 1 normals");
            m_normals.push_back({v[0], v[1], v[2]});
            data = true;
        }
        else if (IsWord(keyword, "vp"))
        {
            double v[3] = {0.0, 0.0, 1.0};
            if (ScanDoubles(text, v, 3) < 1) return FailWith(line, "a parameter vertex (vp) needs a number");
            m_parameterVertices.emplace_back(v[0], v[1], v[2], 0.0);
            data = true;
        }
        else if (IsWord(keyword, "f"))
        {
            data = true;
            // A face line without a corner is no face, not even one to leave out.
            if (Trim(text).empty()) return FailWith(line, "a face (f) without any corner");
            YObjMesh* mesh = CurrentMesh();
            if (!mesh) return FailLimit(line);
            const size_t first = mesh->GetCornerCount();
            int dropped = 0;
            uint8_t flags = 0;
            const EFaceParse parsed = ParseObjFace(*mesh, text, dropped, flags);
            if (parsed == eFaceZeroIndex) return FailWith(line, "a face refers to index 0, and OBJ indices count from 1");
            if (m_material >= 0 && m_materials[size_t(m_material)].texture.Get())
                flags |= YObjMesh::eFaceTextured;
            // A face left with fewer than three corners is left out.
            if (parsed == eFaceUnusable || mesh->GetCornerCount() - first < 3)
            {
                mesh->DropFace(first);
                NoteLeftOut(m_facesLeftOut, line);
            }
            else if (!mesh->EndFace(first, m_smoothingGroup, m_material, flags))
                return FailWith(line, "more than 2^31 - 1 face corners in one group");
            else
            {
                if (dropped > 0) NoteLeftOut(m_facesCut, line);
                if (m_objectsNamed && !m_groupSeen) NoteObjectRun();
            }
        }
        // Lines and points are not read: a file of nothing else holds nothing an import could make.
        else if (IsWord(keyword, "l"))
            NoteLeftOut(m_linesLeftOut, line);
        else if (IsWord(keyword, "p"))
            NoteLeftOut(m_pointsLeftOut, line);
        else if (IsWord(keyword, "g"))
        {
            // Groups name the nodes once the file has one: what objects took so far goes back to
            // the default group.
            if (!m_groupSeen && m_objectsNamed && !FoldObjects())
                return FailWith(line, "more than 2^31 - 1 face corners in one group");
            m_groupSeen = true;
            m_groupName = GroupName(text);
            m_currentMesh = nullptr;
        }
        else if (IsWord(keyword, "o"))
        {
            // Objects name the nodes of a file without groups.
            if (m_groupSeen) continue;
            if (!m_objectsNamed && m_currentGroup >= 0)
                m_objectRuns.push_back({m_currentGroup, uint32_t(m_groups[0].mesh->GetCount())});
            m_objectsNamed = true;
            m_groupName = GroupName(text);
            m_currentMesh = nullptr;
        }
        else if (IsWord(keyword, "s"))
        {
            const char* word = at;
            if (!ScanInt(at, end, m_smoothingGroup) && ScanWord(word, end) == "off") m_smoothingGroup = 0;
        }
        else if (IsWord(keyword, "mg") || IsWord(keyword, "bmat") || IsWord(keyword, "step"))
            continue;
        else if (IsWord(keyword, "usemtl"))
            UseMaterial(text);
        else if (IsWord(keyword, "mtllib"))
        {
            m_libraryNamed = true;
            OpenLibrary(text);
        }
        else if (IsWord(keyword, "cstype"))
        {
            std::string_view type = ScanWord(at, end, 20);
            m_rational = type == "rat";
            if (m_rational) type = ScanWord(at, end, 20);
            static constexpr std::string_view kTypes[] = {"bmatrix", "bezier", "bspline", "cardinal", "taylor"};
            for (int i = 0; i < 5; ++i)
                if (type == kTypes[i]) m_curveType = YObjSurf::ECurveType(i + 1);
        }
        else if (IsWord(keyword, "deg"))
        {
            if (ScanInt(at, end, m_degreeU)) ScanInt(at, end, m_degreeV);
        }
        else if (IsWord(keyword, "curv") || IsWord(keyword, "curv2"))
        {
            data = true;
            NoteLeftOut(m_curvesLeftOut, line);
            while (ReadLine(in, keyword, text, line) && !IsWord(keyword, "end"))
                continue;
        }
        else if (IsWord(keyword, "surf"))
        {
            data = true;
            if (m_curveType == YObjSurf::eNoCurveType)
                return FailWith(line, "a surface (surf) comes before any curve type (cstype)");
            bool cutShort = false;
            const int64_t at = line;
            const int made = m_surfaceCount;
            if (!ReadSurface(in, scene, text, cutShort)) return m_limitReached ? FailLimit(line) : FailForMemory();
            if (m_surfaceCount == made) NoteLeftOut(cutShort ? m_surfacesCut : m_surfacesLeftOut, at);
        }
        else
        {
            m_message += "Object not supported : ";
            m_message += std::string(keyword).c_str();
            m_message += "\n";
        }
    }
    CloseMtlLibrary();
    if (!data)
    {
        // A file of another kind: what it holds says nothing about OBJ statements.
        m_message = m_message.Left(messageLength);
        std::string text = "Not an OBJ file: \"" + std::string(m_path.ToChars()) + "\" ";
        text += in.SawKeyword() ? "holds no vertex (v), face (f) or surface (surf) statement" : "is empty";
        m_error.SetLastError(eFileCorrupted, text.c_str());
        DeleteObjMeshes();
        return false;
    }
    ReportLeftOut();
    // Faces all left out, or surfaces that give nothing, would read as a success with nothing in it.
    const bool faces =
        std::any_of(m_groups.begin(), m_groups.end(),
                    [](const Group& group) { return group.mesh && group.mesh->GetCount() > 0; });
    if (!faces && m_surfaceCount == 0)
    {
        const char* cause = "no face or surface: the file holds no face (f) of three corners that name a vertex "
                            "and no rational B-spline surface (surf) that can be read";
        FailWith(0, cause);
        // Lines, points, curves or surfaces of kinds not read alone: a sound file of nothing this
        // reader imports. Faces that name no vertex, or a surface cut short, are damage.
        if (m_facesLeftOut.count == 0 && m_surfacesCut.count == 0)
            m_error.SetLastError(eFileCorrupted, YRefusalText(YRefusal::eNothingToImport, "OBJ", m_path, cause));
        return false;
    }
    return LoadScene(scene);
}

std::string YRyxReaderObj::GroupName(std::string_view text)
{
    // Only the first blank of a name is replaced.
    std::string name = text.empty() ? std::string("default") : std::string(text);
    const size_t blank = name.find(' ');
    if (blank != std::string::npos) name[blank] = '_';
    return name;
}

void YRyxReaderObj::NoteObjectRun()
{
    if (m_objectRuns.empty() || m_objectRuns.back().first != m_currentGroup)
        m_objectRuns.push_back({m_currentGroup, 0});
    ++m_objectRuns.back().second;
}

bool YRyxReaderObj::FoldObjects()
{
    // The faces in the order they were read: the runs give how many came from each object in turn.
    auto folded = std::make_unique<YObjMesh>();
    std::vector<size_t> next(m_groups.size(), 0);
    for (const auto& [group, count] : m_objectRuns)
    {
        if (!folded->AppendFaces(*m_groups[size_t(group)].mesh, next[size_t(group)], count)) return false;
        next[size_t(group)] += count;
    }
    m_objectRuns.clear();
    DeleteObjMeshes();
    if (folded->GetCount() == 0) return true;
    m_groupIndex.emplace("default", 0);
    m_groups.push_back({"default", std::move(folded)});
    return true;
}

bool YRyxReaderObj::FailLimit(int64_t line)
{
    const std::string text = "Limit reached (line " + std::to_string(line) + " of \"" + m_path.ToChars() +
                             "\"): a read of this file makes at most " + std::to_string(m_nodeLimit) +
                             " group and surface nodes";
    Fail(line);
    m_error.SetLastError(eFileCorrupted, text.c_str());
    return false;
}

bool YRyxReaderObj::ReadSurface(YObjLineReader& in, YRyxScene& scene, std::string_view text, bool& cutShort)
{
    YObjSurf surf;
    surf.mCurveType = m_curveType;
    surf.mRational = m_rational;
    surf.mDegreeU = m_degreeU;
    surf.mDegreeV = m_degreeV;
    if (m_material >= 0)
    {
        surf.mMaterial = m_materials[size_t(m_material)].material.Get();
        surf.mTexture = m_materials[size_t(m_material)].texture.Get();
    }
    ParseObjSurf(surf, text);
    std::string_view keyword, line;
    int64_t number = 0;
    cutShort = true;
    while (ReadLine(in, keyword, line, number))
    {
        if (IsWord(keyword, "end"))
        {
            cutShort = false;
            break;
        }
        if (IsWord(keyword, "parm")) surf.ReadParm(std::string(line).c_str());
    }
    // A block the end of the file cuts short is left out.
    YRyxNurb* nurb = cutShort ? nullptr : CreateRyxGeometryFromObjSurf(surf);
    // A surface that could not have its memory fails the read; one not converted is left out.
    if (!nurb) return !m_surfaceOutOfMemory;
    if (m_groups.size() + size_t(m_surfaceCount) >= m_nodeLimit)
    {
        m_manager.DestroyYRyxNodeAttribute(nurb);
        m_limitReached = true;
        return false;
    }
    ++m_surfaceCount;
    YName name(m_groupName.c_str());
    m_renaming.Rename(name);
    YRyxNode* node = m_manager.CreateYRyxNode(name.GetCurrentName());
    YRyxNode* root = scene.GetRootNode();
    if (!node || !root)
    {
        if (node) m_manager.DestroyYRyxNode(node, true);
        m_manager.DestroyYRyxNodeAttribute(nurb);
        return false;
    }
    node->SetNodeAttribute(nurb);
    root->AddChild(node);
    m_madeNodes.emplace_back(node);
    return true;
}

YRyxVector4 YRyxReaderObj::Normal(int index) const
{
    const std::array<double, 3>& normal = m_normals[size_t(index)];
    return YRyxVector4(normal[0], normal[1], normal[2], 0.0);
}

int YRyxReaderObj::SwapArrayIndex(int index, int uCount, int vCount)
{
    return index / vCount + uCount * (index % vCount);
}

YRyxNurb* YRyxReaderObj::CreateRyxGeometryFromObjSurf(const YObjSurf& surf)
{
    if (surf.mCurveType != YObjSurf::eBSpline || !surf.mRational) return nullptr;
    const int64_t degreeU = surf.mDegreeU;
    const int64_t degreeV = surf.mDegreeV;
    // The OBJ v direction becomes the surface's U direction, u its V direction.
    const int64_t uCount = int64_t(surf.mV.size()) - degreeV - 1;
    const int64_t vCount = int64_t(surf.mU.size()) - degreeU - 1;
    // Degrees and parameter lists that do not give the control points listed are not converted.
    if (degreeU < 0 || degreeV < 0 || uCount < 1 || vCount < 1 || uCount > INT_MAX / vCount ||
        uCount * vCount != int64_t(surf.mControlPoints.size()))
        return nullptr;
    YRyxNurb* nurb = m_manager.CreateYRyxNurb();
    m_surfaceOutOfMemory = nurb == nullptr;
    if (!nurb) return nullptr;
    nurb->SetOrder(unsigned(degreeV + 1), unsigned(degreeU + 1));
    nurb->InitControlPoints(int(uCount), YRyxNurb::eOpen, int(vCount), YRyxNurb::eOpen);
    double* uKnots = nurb->GetUKnotVector();
    double* vKnots = nurb->GetVKnotVector();
    if (nurb->GetUCount() != uCount || nurb->GetVCount() != vCount || !uKnots || !vKnots ||
        nurb->GetUKnotCount() != int64_t(surf.mV.size()) || nurb->GetVKnotCount() != int64_t(surf.mU.size()))
    {
        // The counts were checked: only memory keeps the surface from them.
        m_manager.DestroyYRyxNodeAttribute(nurb);
        m_surfaceOutOfMemory = true;
        return nullptr;
    }
    nurb->SetStep(3, 3);
    std::copy(surf.mV.begin(), surf.mV.end(), uKnots);
    std::copy(surf.mU.begin(), surf.mU.end(), vKnots);
    YRyxVector4* points = nurb->GetControlPoints();
    for (size_t i = 0; i < surf.mControlPoints.size(); ++i)
        points[SwapArrayIndex(int(i), int(uCount), int(vCount))] = m_vertices[size_t(surf.mControlPoints[i])];
    if (surf.mMaterial) nurb->AM(surf.mMaterial, 0);
    if (surf.mTexture)
    {
        surf.mTexture->SetSwapUV(true);
        nurb->AT(surf.mTexture, 0);
    }
    return nurb;
}

// ---- the scene

YRyxVector4 YRyxReaderObj::ComputeDefaultNormal(const YRyxVector4& a, const YRyxVector4& b, const YRyxVector4& c)
{
    YRyxVector4 normal = (b - a).CrossProduct(c - a);
    normal.Normalize();
    normal[3] = 0.0;
    return normal;
}

bool YRyxReaderObj::FillNormals(YObjMesh& mesh)
{
    if (mesh.mFaces.empty()) return false;
    const std::vector<uint32_t> order = mesh.BuildOrder();
    const auto flat = [&](const YObjMesh::Face& face)
    {
        const size_t first = face.mFirst;
        return ComputeDefaultNormal(m_vertices[size_t(mesh.mVertices[first])],
                                    m_vertices[size_t(mesh.mVertices[first + 1])],
                                    m_vertices[size_t(mesh.mVertices[first + 2])]);
    };
    struct Sum
    {
        YRyxVector4 normal;
        bool missing = false;
        int index = -1;
    };
    // Per vertex, its sum while a smoothing group is summed; -1 otherwise (kept for every mesh).
    std::vector<int>& slots = m_vertexSlots;
    std::vector<Sum> sums;
    std::vector<int> touched;
    for (size_t start = 0; start < order.size();)
    {
        const uint32_t group = mesh.mFaces[order[start]].mSmoothingGroup;
        size_t stop = start;
        while (stop < order.size() && mesh.mFaces[order[stop]].mSmoothingGroup == group)
            ++stop;
        if (group == 0)
        {
            // Smoothing off: one flat normal for all the corners of a face that lacks one.
            for (size_t k = start; k < stop; ++k)
            {
                YObjMesh::Face& face = mesh.mFaces[order[k]];
                if (face.mFlags & YObjMesh::eFaceNormals) continue;
                if (m_normals.size() >= size_t(INT_MAX)) return false;
                const YRyxVector4 normal = flat(face);
                m_normals.push_back({normal[0], normal[1], normal[2]});
                for (uint32_t c = face.mFirst; c < face.mFirst + face.mCount; ++c)
                    mesh.SetNormalAt(c, int(m_normals.size() - 1));
                face.mFlags |= YObjMesh::eFaceNormals;
            }
        }
        else
        {
            // Per vertex: the normals its corners name and the flat normals of the faces whose
            // corner names none, summed in file order; the sum serves the corners without one.
            if (slots.size() < m_vertices.size()) slots.resize(m_vertices.size(), -1);
            for (size_t k = start; k < stop; ++k)
            {
                const YObjMesh::Face& face = mesh.mFaces[order[k]];
                const bool lacks = !(face.mFlags & YObjMesh::eFaceNormals);
                const YRyxVector4 own = lacks ? flat(face) : YRyxVector4();
                for (uint32_t c = face.mFirst; c < face.mFirst + face.mCount; ++c)
                {
                    int& slot = slots[size_t(mesh.mVertices[c])];
                    if (slot < 0)
                    {
                        slot = int(sums.size());
                        sums.emplace_back();
                        touched.push_back(mesh.mVertices[c]);
                    }
                    Sum& sum = sums[size_t(slot)];
                    if (mesh.NormalAt(c) >= 0)
                        sum.normal += Normal(mesh.NormalAt(c));
                    else
                    {
                        sum.normal += own;
                        sum.missing = true;
                    }
                }
            }
            for (Sum& sum : sums)
            {
                if (!sum.missing) continue;
                if (m_normals.size() >= size_t(INT_MAX)) return false;
                sum.normal.Normalize();
                sum.normal[3] = 0.0;
                m_normals.push_back({sum.normal[0], sum.normal[1], sum.normal[2]});
                sum.index = int(m_normals.size() - 1);
            }
            for (size_t k = start; k < stop; ++k)
            {
                YObjMesh::Face& face = mesh.mFaces[order[k]];
                for (uint32_t c = face.mFirst; c < face.mFirst + face.mCount; ++c)
                    if (mesh.NormalAt(c) < 0)
                        mesh.SetNormalAt(c, sums[size_t(slots[size_t(mesh.mVertices[c])])].index);
                face.mFlags |= YObjMesh::eFaceNormals;
            }
            for (int vertex : touched)
                slots[size_t(vertex)] = -1;
            touched.clear();
            sums.clear();
        }
        start = stop;
    }
    mesh.mAllNormals = true;
    return true;
}

YRyxMesh* YRyxReaderObj::CreateRyxMeshFromObjMesh(YObjMesh& objMesh)
{
    if (!objMesh.mAllNormals && !FillNormals(objMesh)) return nullptr;
    YRyxMesh* mesh = m_manager.CreateYRyxMesh();
    if (!mesh) return nullptr;
    const auto fail = [&]
    {
        m_manager.DestroyYRyxNodeAttribute(mesh);
        return nullptr;
    };
    const std::vector<uint32_t> order = objMesh.BuildOrder();

    // Each distinct corner becomes a control point, numbered in order of first use; a corner with
    // a texture vertex also gives its control point a UV entry.
    CornerTable table;
    std::vector<int> corners(objMesh.mVertices.size());
    std::vector<int> pointVertex, pointNormal, pointUV;
    std::vector<int> uvTextureVertex;
    // At most one control point per corner: the memory not used is never touched.
    for (std::vector<int>* list : {&pointVertex, &pointNormal, &pointUV, &uvTextureVertex})
        list->reserve(objMesh.mVertices.size());
    size_t position = 0;
    for (uint32_t f : order)
    {
        const YObjMesh::Face& face = objMesh.mFaces[f];
        for (uint32_t c = face.mFirst; c < face.mFirst + face.mCount; ++c)
        {
            const int vertex = objMesh.mVertices[c];
            const int normal = objMesh.NormalAt(c);
            const int textureVertex = objMesh.TextureVertexAt(c);
            const int next = int(pointVertex.size());
            const int point = table.FindOrAdd(vertex, normal, textureVertex, next);
            if (point == next)
            {
                pointVertex.push_back(vertex);
                pointNormal.push_back(normal);
                pointUV.push_back(textureVertex >= 0 ? int(uvTextureVertex.size()) : -1);
                if (textureVertex >= 0) uvTextureVertex.push_back(textureVertex);
            }
            corners[position++] = point;
        }
    }

    const int count = int(pointVertex.size());
    mesh->InitControlPoints(count);
    mesh->InitNormals(0);
    mesh->InitMaterialIndices(m_libraryNamed ? YRyxLayerElement::eByPolygon : YRyxLayerElement::eAllSame);
    YRyxVector4* points = mesh->GetControlPoints();
    YRyxVector4* normals = mesh->GetNormals();
    if (mesh->GetControlPointsCount() != count || (count > 0 && (!points || !normals))) return fail();
    for (int i = 0; i < count; ++i)
    {
        points[i] = m_vertices[size_t(pointVertex[size_t(i)])];
        const int normal = pointNormal[size_t(i)];
        normals[i] = normal >= 0 ? Normal(normal) : YRyxVector4();
    }
    YRyxLayerElementUV* uvs = nullptr;
    if (!uvTextureVertex.empty())
    {
        mesh->InitTextureUVIndices(YRyxLayerElement::eByPolygonVertex);
        uvs = mesh->GetLayer(0) ? mesh->GetLayer(0)->GetUVs() : nullptr;
        if (!uvs) return fail();
        uvs->mDirectArray.SetCount(int(uvTextureVertex.size()));
        if (uvs->mDirectArray.GetCount() != int(uvTextureVertex.size())) return fail();
        for (size_t i = 0; i < uvTextureVertex.size(); ++i)
            uvs->mDirectArray[int(i)] = m_textureVertices[size_t(uvTextureVertex[i])];
    }
    if (objMesh.mSomeTextured)
    {
        mesh->InitTextureIndices(YRyxLayerElement::eByPolygon);
        // The faces without a texture use texture 0, a transparent placeholder.
        if (!objMesh.mAllTextured)
        {
            YRyxTexture* empty = m_manager.CreateYRyxTexture("_empty_");
            if (!empty) return fail();
            empty->SetDefaultAlpha(0.0);
            mesh->AT(empty, 0);
        }
    }

    std::unordered_map<YRyxMaterial*, int> materialIndex;
    std::unordered_map<YRyxTexture*, int> textureIndex;
    const auto indexOfMaterial = [&](int entry)
    {
        YRyxMaterial* material = entry >= 0 ? m_materials[size_t(entry)].material.Get() : nullptr;
        // A face before any material takes material 0, "default" when the mesh has none yet.
        if (!material && mesh->GMC(0) > 0) return 0;
        if (!material) material = DefaultMaterial();
        if (!material) return 0;
        auto [known, added] = materialIndex.try_emplace(material, 0);
        if (added)
        {
            int index = mesh->AM(material, 0);
            for (int i = 0; index < 0 && i < mesh->GMC(0); ++i)
                if (mesh->GM(i, 0) == material) index = i;
            known->second = std::max(index, 0);
        }
        return known->second;
    };
    const auto indexOfTexture = [&](const YObjMesh::Face& face)
    {
        YRyxTexture* texture = face.mMaterial >= 0 ? m_materials[size_t(face.mMaterial)].texture.Get() : nullptr;
        if (!(face.mFlags & YObjMesh::eFaceTextured) || !texture) return 0;
        auto [known, added] = textureIndex.try_emplace(texture, 0);
        if (added) known->second = std::max(mesh->AT(texture, 0), 0);
        return known->second;
    };
    position = 0;
    // Faces come in runs of one material: the last one's indices are kept.
    int lastEntry = -1;
    uint8_t lastFlags = 0;
    int material = 0;
    int texture = -1;
    for (uint32_t f : order)
    {
        const YObjMesh::Face& face = objMesh.mFaces[f];
        if (face.mMaterial < 0 || face.mMaterial != lastEntry || face.mFlags != lastFlags)
        {
            material = m_libraryNamed ? indexOfMaterial(face.mMaterial) : 0;
            texture = objMesh.mSomeTextured ? indexOfTexture(face) : -1;
            lastEntry = face.mMaterial;
            lastFlags = face.mFlags;
        }
        mesh->BeginPolygon(material, texture, -1);
        for (uint32_t c = 0; c < face.mCount; ++c)
            mesh->AddPolygon(corners[position++]);
        mesh->EndPolygon();
    }
    if (uvs)
    {
        // Every corner's UV entry, -1 for a corner without a texture vertex.
        uvs->mIndexArray.SetCount(int(corners.size()));
        if (uvs->mIndexArray.GetCount() != int(corners.size())) return fail();
        for (size_t i = 0; i < corners.size(); ++i)
            uvs->mIndexArray[int(i)] = pointUV[size_t(corners[i])];
    }
    return mesh;
}

bool YRyxReaderObj::LoadScene(YRyxScene& scene)
{
    YRyxNode* parent = scene.GetRootNode();
    if (!parent) return Fail(0);
    if (m_referenceNode)
    {
        YRyxNode* reference = m_manager.CreateYRyxNode(YPosixStemOf(m_path) + "_root");
        if (!reference) return FailForMemory();
        parent->AddChild(reference);
        m_madeNodes.emplace_back(reference);
        parent = reference;
    }
    // Groups in the order of their names without regard to case; names alike but for case in the
    // order they were met.
    std::vector<size_t> order(m_groups.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::vector<std::string> keys;
    keys.reserve(m_groups.size());
    for (const Group& group : m_groups)
        keys.push_back(LowerKey(group.name));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    for (size_t g : order)
    {
        Group& group = m_groups[g];
        // A group whose faces were all left out makes no empty node.
        if (group.mesh->GetCount() == 0) continue;
        YName name(group.name.c_str());
        m_renaming.Rename(name);
        YRyxNode* node = m_manager.CreateYRyxNode(name.GetCurrentName());
        if (!node) return FailForMemory();
        YRyxMesh* mesh = CreateRyxMeshFromObjMesh(*group.mesh);
        if (!mesh)
        {
            m_manager.DestroyYRyxNode(node, true);
            // Short of the normals' limit, a group with faces makes a mesh unless memory runs out.
            return m_normals.size() >= size_t(INT_MAX) ? Fail(0) : FailForMemory();
        }
        // Its faces are in the mesh now.
        group.mesh.reset();
        node->SetNodeAttribute(mesh);
        if (m_texturedMaterial) node->SetShadingMode(YRyxNode::eShadingLitTextured);
        parent->AddChild(node);
        m_madeNodes.emplace_back(node);
    }
    DeleteObjMeshes();
    m_madeNodes.clear();
    return true;
}

void YRyxReaderObj::DeleteObjMeshes()
{
    m_groups.clear();
    m_groupIndex.clear();
    m_currentMesh = nullptr;
    m_currentGroup = -1;
}

} // namespace ryxsdk_600
