// Test helpers of the file container: a builder of binary record lists, a walker that reads every
// field, value and block of a list (and prints them), fixture files, and the seeded damage sweep.
#pragma once

#include "ryxfile/yryxfieldlist.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace ryxtest
{
using Bytes = std::vector<unsigned char>;

// Builds binary records the way the record writer lays them out: a 13-byte header (end offset,
// value count, value bytes, name length), the name, typed values, an optional nested list ended by
// a 13-byte null record.
class RecordBuilder
{
public:
    explicit RecordBuilder(bool bigEndian, size_t prefix = 0) : m_bigEndian(bigEndian), m_bytes(prefix, 0) {}

    RecordBuilder& Begin(const std::string& name)
    {
        m_open.push_back({m_bytes.size(), 0, 0});
        Put32(0);
        Put32(0);
        Put32(0);
        m_bytes.push_back(static_cast<unsigned char>(name.size()));
        m_bytes.insert(m_bytes.end(), name.begin(), name.end());
        return *this;
    }
    RecordBuilder& C(char c)
    {
        return Value('C', [&] { m_bytes.push_back(static_cast<unsigned char>(c)); });
    }
    RecordBuilder& I(int32_t v)
    {
        return Value('I', [&] { Put32(static_cast<uint32_t>(v)); });
    }
    RecordBuilder& L(int64_t v)
    {
        return Value('L', [&] { Put64(static_cast<uint64_t>(v)); });
    }
    RecordBuilder& F(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return Value('F', [&] { Put32(bits); });
    }
    RecordBuilder& D(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        return Value('D', [&] { Put64(bits); });
    }
    // "Class::Name" is stored as Name, 0x00, 0x01, Class.
    RecordBuilder& S(const std::string& text)
    {
        std::string stored = text;
        const size_t split = text.find("::");
        if (split != std::string::npos)
            stored = text.substr(split + 2) + std::string("\0\x01", 2) + text.substr(0, split);
        return Counted('S', stored);
    }
    RecordBuilder& R(const std::string& bytes) { return Counted('R', bytes); }
    // Any type code and data, for damaged records.
    RecordBuilder& Raw(char type, const std::string& data)
    {
        return Value(type, [&] { m_bytes.insert(m_bytes.end(), data.begin(), data.end()); });
    }
    // Closes a nested list: its null record.
    RecordBuilder& BlockEnd() { return Null(); }
    RecordBuilder& End()
    {
        const Open record = m_open.back();
        m_open.pop_back();
        Patch32(record.start, static_cast<uint32_t>(m_bytes.size()));
        Patch32(record.start + 4, record.count);
        Patch32(record.start + 8, record.bytes);
        return *this;
    }
    RecordBuilder& Null()
    {
        m_bytes.insert(m_bytes.end(), 13, 0);
        return *this;
    }
    void Patch32(size_t at, uint32_t v)
    {
        for (int k = 0; k < 4; ++k)
            m_bytes[at + size_t(k)] = static_cast<unsigned char>(v >> (m_bigEndian ? 24 - 8 * k : 8 * k));
    }
    size_t Size() const { return m_bytes.size(); }
    const Bytes& Get() const { return m_bytes; }

private:
    struct Open
    {
        size_t start;
        uint32_t count;
        uint32_t bytes;
    };
    template <class Fn> RecordBuilder& Value(char type, Fn data)
    {
        const size_t before = m_bytes.size();
        m_bytes.push_back(static_cast<unsigned char>(type));
        data();
        m_open.back().count += 1;
        m_open.back().bytes += static_cast<uint32_t>(m_bytes.size() - before);
        return *this;
    }
    RecordBuilder& Counted(char type, const std::string& bytes)
    {
        return Value(type,
                     [&]
                     {
                         Put32(static_cast<uint32_t>(bytes.size()));
                         m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
                     });
    }
    void Put32(uint32_t v)
    {
        m_bytes.insert(m_bytes.end(), 4, 0);
        Patch32(m_bytes.size() - 4, v);
    }
    void Put64(uint64_t v)
    {
        const uint32_t high = static_cast<uint32_t>(v >> 32);
        const uint32_t low = static_cast<uint32_t>(v);
        Put32(m_bigEndian ? high : low);
        Put32(m_bigEndian ? low : high);
    }

    bool m_bigEndian;
    Bytes m_bytes;
    std::vector<Open> m_open;
};

// The good binary list of the fixtures, in either byte order, after prefix zero bytes; and what a
// walk prints of it.
inline Bytes GoodList(bool bigEndian, size_t prefix = 0)
{
    RecordBuilder b(bigEndian, prefix);
    b.Begin("Texts").S("Model::Cube").S("").S("plain").S("A::B::C").End();
    b.Begin("A").I(1).D(2.5).End();
    b.Begin("version").I(6000).End();
    b.Begin("Numbers").C('x').F(1.5f).L(-5000000000LL).F(1e-38f).D(1e-308).D(-0.25).End();
    b.Begin("Raw").R(std::string("\0\1\2\xff", 4)).End();
    b.Begin("Object").S("Model::Cube");
    b.Begin("Type").S("Mesh").End();
    b.Begin("Vertices").D(0).D(1).D(2).End();
    b.Begin("Sub").Begin("Leaf").I(7).End().BlockEnd().End();
    b.BlockEnd().End();
    b.Begin("Version").I(6100).End();
    b.Begin("Empty").End();
    b.Begin("BlockOnly").BlockEnd().End();
    b.Null();
    return b.Get();
}

inline const char* const kGoodListText = "A: I1, D2.5\n"
                                         "BlockOnly: {\n"
                                         "}\n"
                                         "Empty:\n"
                                         "Numbers: C'x', F1.5, L-5000000000, F0, D0, D-0.25\n"
                                         "Object: S\"Model::Cube\" {\n"
                                         "  Sub: {\n"
                                         "    Leaf: I7\n"
                                         "  }\n"
                                         "  Type: S\"Mesh\"\n"
                                         "  Vertices: D0, D1, D2\n"
                                         "}\n"
                                         "Raw: R4\n"
                                         "Texts: S\"Model::Cube\", S\"\", S\"plain\", S\"A::B::C\"\n"
                                         "version: I6000\n"
                                         "version: I6100\n";

inline std::string DataPath(const std::string& name)
{
    return std::string(RYX_RYXFILE_TEST_DATA) + "/" + name;
}

inline Bytes ReadFixture(const std::string& name)
{
    std::ifstream in(DataPath(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// What a walk saw: counts, whether every block parsed, and a printout of the tree in index order.
struct WalkResult
{
    bool ok = true;
    int fields = 0;
    int instances = 0;
    int values = 0;
    int blocks = 0;
    std::string text;
};

inline std::string ShortestText(double v)
{
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

// Reads every field, instance and value of the list through every typed access, and enters every
// block (parsing it, recursively). A block that fails to parse or nests too deep stops the walk
// with ok false. Reusable for any list a file object hands out.
inline void WalkList(ryxsdk_600::YRyxFieldList& list, WalkResult& result, int depth = 0)
{
    using namespace ryxsdk_600;
    const bool be = list.IsBigEndian();
    const std::string indent(size_t(depth) * 2, ' ');
    for (int f = 0; f < list.GetFieldCount() && result.ok; ++f)
    {
        YRyxField* field = list.GetField(f);
        ++result.fields;
        for (int n = 0; n < field->GetInstanceCount() && result.ok; ++n)
        {
            YRyxFieldInstance* instance = field->GetInstance(n);
            ++result.instances;
            result.text += indent + list.GetFieldName(f) + ":";
            for (int v = 0; v < instance->GetValueCount(); ++v)
            {
                ++result.values;
                const char type = instance->GetValueType(v);
                int length = -1;
                const char* raw = instance->GetValueR(v, be, &length);
                const char* text = instance->GetValueC(v, be);
                const char ch = instance->GetValueCH(v, be);
                const int i32 = instance->GetValueI(v, be);
                const int64_t i64 = instance->GetValueLL(v, be);
                const float f32 = instance->GetValueF(v, be);
                const double f64 = instance->GetValueD(v, be);
                EXPECT_TRUE((raw == nullptr) == (length == 0));
                std::string shown;
                switch (instance->IsBinary() ? type : 'A')
                {
                case 'C':
                    shown = std::string("C'") + ch + "'";
                    break;
                case 'I':
                    shown = "I" + std::to_string(i32);
                    break;
                case 'L':
                    shown = "L" + std::to_string(i64);
                    break;
                case 'F':
                    shown = "F" + ShortestText(f32);
                    break;
                case 'D':
                    shown = "D" + ShortestText(f64);
                    break;
                case 'S':
                    shown = "S\"" + std::string(text) + "\"";
                    break;
                case 'R':
                    shown = "R" + std::to_string(length);
                    break;
                default:
                    shown = "\"" + std::string(text) + "\"";
                    break;
                }
                result.text += (v == 0 ? " " : ", ") + shown;
            }
            if (instance->GetExtensionPosition() == 0)
            {
                result.text += "\n";
                continue;
            }
            ++result.blocks;
            result.text += " {\n";
            YRyxFieldList* child =
                list.CreateChildFieldList(instance->GetExtensionPosition(), instance->GetExtensionEnd());
            if (child == nullptr || !child->Parse())
            {
                result.ok = false;
                break;
            }
            WalkList(*child, result, depth + 1);
            list.DeleteChildFieldList();
            result.text += indent + "}\n";
        }
    }
}

// Parses a list at offset start of a memory block and walks it; ok is false when the parse fails.
inline WalkResult ParseAndWalk(ryxsdk_600::YChainedFile& file, int start, bool binary, bool bigEndian)
{
    ryxsdk_600::YRyxFieldList list(&file, start, binary, bigEndian);
    WalkResult result;
    result.ok = list.Parse();
    if (result.ok) WalkList(list, result);
    return result;
}

inline WalkResult ParseAndWalk(const Bytes& bytes, int start, bool binary, bool bigEndian)
{
    Bytes copy = bytes; // a memory file needs a writable block
    ryxsdk_600::YChainedFile file(0, nullptr, ryxsdk_600::YChainedFile::eClosed, false);
    copy.reserve(1); // an empty file is still an open one
    file.Open(copy.data(), static_cast<unsigned>(copy.size()));
    return ParseAndWalk(file, start, binary, bigEndian);
}

// Bytes that matter to the binary records: zeros, small counts, extreme bytes, type codes.
inline const std::string kBinaryDamage = std::string("\0\x01\x02\x0D\x7F\x80\xFE\xFF", 8) + "CIFDLSRZ";
// Bytes that matter to the ASCII records: braces, quotes, separators, comment marks, line ends.
inline const std::string kAsciiDamage = "{}\":,@; \t\n\r0123456789-Ax";

// Seeded damage: a window of width bytes slides over good one byte at a time and is overwritten
// with bytes drawn from alphabet; every offset also gets a copy cut there. read must come back
// from every copy (success or a clean error); it is called with the copy and a label for failures.
inline void DamageSweep(const Bytes& good, uint32_t seed, int width, const std::string& alphabet,
                        const std::function<void(Bytes&, const std::string&)>& read)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    for (size_t at = 0; at < good.size(); ++at)
    {
        Bytes damaged = good;
        for (size_t k = at; k < at + size_t(width) && k < damaged.size(); ++k)
            damaged[k] = static_cast<unsigned char>(alphabet[pick(random)]);
        read(damaged, "window at " + std::to_string(at));
        Bytes cut(good.begin(), good.begin() + std::ptrdiff_t(at));
        read(cut, "cut at " + std::to_string(at));
    }
}

} // namespace ryxtest
