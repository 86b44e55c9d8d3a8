// Test helpers of the RYX file object: a fixed creation time, files written through YRyx or laid
// out by hand (old files, appended sections), a walker that reads every field, value and block of
// the open section through the file object's own read operations, a document model that round-trip
// tests write and read back, and a file size limit that makes the device refuse writes.
#pragma once

#include "foundation/tests/tempfolderfixture.h"
#include "ryxfile/tests/ryxtestutil.h"
#include "ryxfile/yryx.h"
#include "ryxfile/yryxformatconstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace ryxtest
{

inline ryxsdk_600::yLocalTime FixedTime()
{
    ryxsdk_600::yLocalTime t;
    t.year = 2024;
    t.month = 5;
    t.day = 6;
    t.hour = 7;
    t.minute = 8;
    t.second = 9;
    t.millisecond = 123;
    return t;
}

// Exposes the list the read operations address, so a walker can tell whether a block was entered.
class TestRyx : public ryxsdk_600::YRyx
{
public:
    using YRyx::GetCurrentList;
};

inline Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Creates path (exactly as named, creation time fixed), lets write fill the main section, closes
// and returns the bytes on disk.
inline Bytes WriteRyx(const std::string& path, bool binary, int version,
                      const std::function<void(ryxsdk_600::YRyx&)>& write)
{
    ryxsdk_600::YRyx file;
    file.SetCreationTimeFields(FixedTime());
    ryxsdk_600::YRyxFileHeaderInfo info;
    info.mFileVersion = version;
    EXPECT_TRUE(file.ProjectCreateDirect(path.c_str(), binary, false, &info)) << file.GetLastErrorString();
    write(file);
    EXPECT_TRUE(file.ProjectClose()) << file.GetLastErrorString();
    return ReadBytes(path);
}

inline void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline size_t Find(const Bytes& bytes, const std::string& text)
{
    const auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
    return at == bytes.end() ? std::string::npos : size_t(at - bytes.begin());
}

inline size_t Count(const Bytes& bytes, const std::string& text)
{
    size_t n = 0;
    auto at = bytes.begin();
    while ((at = std::search(at, bytes.end(), text.begin(), text.end())) != bytes.end())
    {
        ++n;
        ++at;
    }
    return n;
}

// RYX_WRITE_FIXTURES=1 rewrites the fixtures in the source tree from the writer and the recipes
// of the tests; the tests then compare against them.
inline bool RewriteFixtures()
{
    const char* flag = std::getenv("RYX_WRITE_FIXTURES");
    return flag != nullptr && std::string(flag) == "1";
}

// Appends a section to a binary file: its records (the identity records first when asked), null
// record, source check, padding and trailer, as the writer lays them out.
inline Bytes AppendSection(const Bytes& file, int version, bool identity,
                           const std::function<void(RecordBuilder&)>& records)
{
    using namespace ryxsdk_600;
    YRyx stamp;
    stamp.SetCreationTimeFields(FixedTime());
    RecordBuilder b(true, file.size());
    if (identity)
    {
        unsigned char id[16];
        stamp.CreateIdentity(id);
        b.Begin("FileId").R(std::string(reinterpret_cast<char*>(id), 16)).End();
        b.Begin("CreationTime").S(std::string(stamp.GetCreationTime())).End();
        b.Begin("Creator").S(kRyxCreator).End();
    }
    records(b);
    b.Null();
    Bytes out = b.Get();
    std::copy(file.begin(), file.end(), out.begin());
    unsigned char check[16];
    stamp.CreateSourceCheck(check);
    out.insert(out.end(), check, check + 16);
    out.insert(out.end(), 16 - out.size() % 16, 0);
    const size_t trailer = out.size();
    Bytes words(kRyxTrailerSize, 0);
    const uint32_t distance = uint32_t(trailer - file.size());
    for (int k = 0; k < 4; ++k)
    {
        words[size_t(k)] = uint8_t(distance >> (24 - 8 * k));
        words[size_t(4 + k)] = uint8_t(uint32_t(version) >> (24 - 8 * k));
    }
    out.insert(out.end(), words.begin(), words.end());
    out.insert(out.end(), kRyxTrailerSignature, kRyxTrailerSignature + kRyxTrailerSignatureSize);
    return out;
}

// The binary header and a main section without identity or trailer, as old files have them.
inline Bytes OldBinaryFile(const std::function<void(RecordBuilder&)>& records)
{
    using namespace ryxsdk_600;
    RecordBuilder b(true, kRyxBinaryHeaderSize);
    records(b);
    b.Null();
    Bytes out = b.Get();
    std::copy(kRyxBinaryMagic, kRyxBinaryMagic + kRyxBinaryMagicLength, out.begin());
    out[21] = kRyxBinaryMarkByte;
    out[22] = kRyxBigEndianOrderByte;
    out[25] = 0x0F; // version 4000
    out[26] = 0xA0;
    return out;
}

// Where the key block of an enciphered binary file starts: after the header extension record and
// the null record that ends the file's first list.
inline size_t KeyBlockOffset(const Bytes& file)
{
    using namespace ryxsdk_600;
    Bytes copy = file;
    YChainedFile bytes(0, nullptr, YChainedFile::eClosed, false);
    bytes.Open(copy.data(), unsigned(copy.size()));
    YRyxFieldList list(&bytes, kRyxBinaryHeaderSize, true, true);
    int after = 0;
    EXPECT_TRUE(list.SetPositionToFirstBlock("RYXHeaderExtension", after));
    return size_t(after);
}

struct RyxWalk
{
    bool ok = true;
    int values = 0;
    std::string text;
};

// Reads every instance of every field of the current list, each value by its type, and enters every
// block. A block that cannot be entered or fails to parse sets ok to false.
inline void WalkRyx(TestRyx& file, RyxWalk& walk, int depth = 0)
{
    const std::string indent(size_t(depth) * 2, ' ');
    for (int f = 0; f < file.FieldGetCount(); ++f)
    {
        const std::string name = file.FieldGetName(f);
        const int instances = file.FieldGetInstanceCount(name.c_str());
        for (int n = 0; n < instances; ++n)
        {
            if (!file.FieldReadBegin(f, n))
            {
                walk.ok = false;
                continue;
            }
            walk.text += indent + name + ":";
            for (int v = 0; file.FieldReadGetRemain() > 0; ++v)
            {
                ++walk.values;
                std::string shown;
                switch (file.IsBinary() ? file.FieldReadGetType() : 'A')
                {
                case 'C':
                    shown = std::string("C'") + file.FieldReadCH() + "'";
                    break;
                case 'I':
                    shown = "I" + std::to_string(file.FieldReadI());
                    break;
                case 'L':
                    shown = "L" + std::to_string(file.FieldReadLL());
                    break;
                case 'F':
                    shown = "F" + ShortestText(file.FieldReadF());
                    break;
                case 'D':
                    shown = "D" + ShortestText(file.FieldReadD());
                    break;
                case 'R':
                {
                    int length = 0;
                    file.FieldReadR(length);
                    shown = "R" + std::to_string(length);
                    break;
                }
                default:
                    shown = "\"" + std::string(file.FieldReadC()) + "\"";
                    break;
                }
                walk.text += (v == 0 ? " " : ", ") + shown;
            }
            walk.text += "\n";
            if (file.FieldReadIsBlock())
            {
                ryxsdk_600::YRyxFieldList* before = file.GetCurrentList();
                const bool entered = file.FieldReadBlockBegin();
                if (entered) WalkRyx(file, walk, depth + 1);
                walk.ok = walk.ok && entered;
                if (file.GetCurrentList() != before) file.FieldReadBlockEnd();
            }
            file.FieldReadEnd();
        }
    }
}

// Opens bytes from memory and walks every section; ok is false when the open or a section fails.
inline RyxWalk OpenAndWalk(Bytes bytes, int* errorId = nullptr, std::string* message = nullptr)
{
    bytes.reserve(1);
    TestRyx file;
    RyxWalk walk;
    walk.ok = file.ProjectOpen(bytes.data(), unsigned(bytes.size()), false, false, nullptr);
    for (int s = 0; walk.ok && s <= file.ProjectGetExtensionSectionCount(); ++s)
    {
        walk.ok = file.ProjectOpenSection(s);
        if (walk.ok) WalkRyx(file, walk);
        file.ProjectCloseSection();
    }
    if (errorId != nullptr) *errorId = file.GetLastErrorID();
    if (message != nullptr) *message = file.GetLastErrorString();
    return walk;
}

// A document of fields: values of every type, instances, nested blocks.
struct RyxValue
{
    char type; // C, S, I, L, F, D, R, T (a time)
    int64_t i;
    double d;
    std::string s;
};

// Values of the document: numbers and characters, reals, and texts or raw bytes.
inline RyxValue Int(char type, int64_t i)
{
    return {type, i, 0.0, {}};
}
inline RyxValue Real(char type, double d)
{
    return {type, 0, d, {}};
}
inline RyxValue Text(char type, std::string s)
{
    return {type, 0, 0.0, std::move(s)};
}

struct RyxField
{
    RyxField(std::string name_, std::vector<RyxValue> values_, bool block_ = false,
             std::vector<RyxField> children_ = {})
        : name(std::move(name_)), values(std::move(values_)), block(block_), children(std::move(children_))
    {
    }
    std::string name;
    std::vector<RyxValue> values;
    bool block;
    std::vector<RyxField> children;
};

inline void WriteDocument(ryxsdk_600::YRyx& file, const std::vector<RyxField>& fields)
{
    for (const RyxField& field : fields)
    {
        file.FieldWriteBegin(field.name.c_str());
        for (const RyxValue& v : field.values)
        {
            switch (v.type)
            {
            case 'C':
                file.FieldWriteCH(char(v.i));
                break;
            case 'S':
                file.FieldWriteC(v.s.c_str());
                break;
            case 'I':
                file.FieldWriteI(int32_t(v.i));
                break;
            case 'L':
                file.FieldWriteLL(v.i);
                break;
            case 'F':
                file.FieldWriteF(float(v.d));
                break;
            case 'D':
                file.FieldWriteD(v.d);
                break;
            case 'R':
                file.FieldWriteR(v.s.data(), int(v.s.size()));
                break;
            case 'T':
                file.FieldWriteT(ryxsdk_600::YTime(v.i));
                break;
            }
        }
        if (field.block)
        {
            file.FieldWriteBlockBegin();
            WriteDocument(file, field.children);
            file.FieldWriteBlockEnd();
        }
        file.FieldWriteEnd();
    }
}

// What an ASCII file gives back of a text: no escape exists, so '"' reads as '\'' and line ends
// as blanks.
inline std::string AsciiText(std::string text)
{
    for (char& c : text)
        c = c == '"' ? '\'' : (c == '\n' || c == '\r') ? ' ' : c;
    return text;
}

// Reads the document back by name, instance after instance, and compares every value as the
// encoding keeps it.
inline void CheckDocument(ryxsdk_600::YRyx& file, const std::vector<RyxField>& fields, const std::string& where)
{
    const bool binary = file.IsBinary();
    for (const RyxField& field : fields)
    {
        const std::string name = binary ? field.name : AsciiText(field.name);
        const std::string at = where + "/" + name;
        ASSERT_TRUE(file.FieldReadBegin(name.c_str())) << at;
        int expectedCount = 0;
        for (const RyxValue& v : field.values)
        {
            if (v.type == 'R' && !binary) continue; // raw values are binary only
            ++expectedCount;
            switch (v.type)
            {
            case 'C':
                EXPECT_EQ(file.FieldReadCH(), binary ? char(v.i) : AsciiText(std::string(1, char(v.i)))[0]) << at;
                break;
            case 'S':
                EXPECT_EQ(std::string(file.FieldReadC()), binary ? v.s : AsciiText(v.s)) << at;
                break;
            case 'I':
                EXPECT_EQ(file.FieldReadI(), int32_t(v.i)) << at;
                break;
            case 'L':
                EXPECT_EQ(file.FieldReadLL(), v.i) << at;
                break;
            case 'F':
                EXPECT_EQ(file.FieldReadF(), float(v.d)) << at;
                break;
            case 'D':
                EXPECT_EQ(file.FieldReadD(), v.d) << at;
                break;
            case 'R':
            {
                int length = -1;
                const char* bytes = file.FieldReadR(length);
                EXPECT_EQ(std::string(bytes != nullptr ? bytes : "", size_t(length)), v.s) << at;
                break;
            }
            case 'T':
                EXPECT_EQ(file.FieldReadT().Get(), v.i) << at;
                break;
            }
        }
        EXPECT_EQ(file.FieldReadGetCount(), expectedCount) << at;
        EXPECT_EQ(file.FieldReadIsBlock(), field.block) << at;
        if (field.block && file.FieldReadBlockBegin())
        {
            CheckDocument(file, field.children, at);
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
}

} // namespace ryxtest
