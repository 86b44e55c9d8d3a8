#include "ryxfile/tests/ryxtestutil.h"
#include "ryxfile/yryxfieldlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <strings.h>

using namespace ryxsdk_600;
using namespace ryxtest;

namespace
{
// Records nested depth deep, each holding the next in its block.
Bytes NestedList(int depth)
{
    RecordBuilder b(true);
    for (int d = 0; d < depth; ++d)
        b.Begin("L");
    for (int d = 0; d < depth; ++d)
        b.BlockEnd().End();
    b.Null();
    return b.Get();
}

std::string NestedText(int depth)
{
    std::string text;
    for (int d = 0; d < depth; ++d)
        text += "L: {\n";
    for (int d = 0; d < depth; ++d)
        text += "}\n";
    return text;
}

// Damaged binary lists: each breaks one rule of the record layout.
Bytes BadList(const std::string& kind)
{
    RecordBuilder b(true, kind == "loop" ? 4 : 0);
    if (kind == "loop")
    {
        b.Begin("A").I(1).End();
        const size_t second = b.Size();
        b.Begin("B").I(2).End().Null();
        b.Patch32(second, 4); // points back at the first record
    }
    else if (kind == "past_end")
    {
        b.Begin("A").I(1).End().Null();
        b.Patch32(0, 1000);
    }
    else if (kind == "value_past_record")
    {
        b.Begin("A").I(1).End().Begin("B").I(2).End().Null();
        b.Patch32(8, 100);
    }
    else if (kind == "string_length")
    {
        b.Begin("A").S("abc").End().Null();
        b.Patch32(13 + 1 + 1, 1000); // the length word after the 'S'
    }
    else if (kind == "type")
    {
        b.Begin("A").Raw('Z', "1234").End().Null();
    }
    else if (kind == "count")
    {
        b.Begin("A").I(1).End().Null();
        b.Patch32(4, 3);
    }
    else if (kind == "child_past_parent")
    {
        b.Begin("Object").I(1);
        const size_t inner = b.Size();
        b.Begin("Inner").I(2).End().BlockEnd().End();
        b.Begin("After").S(std::string(40, 'x')).End().Null();
        b.Patch32(inner, static_cast<uint32_t>(b.Size() - 10));
    }
    return b.Get();
}

struct FixtureFile
{
    std::string name;
    std::function<Bytes()> make;
};

std::vector<FixtureFile> Fixtures()
{
    auto text = [](std::string t) { return [t] { return Bytes(t.begin(), t.end()); }; };
    std::vector<FixtureFile> files = {
        {"fieldlist_be.bin", [] { return GoodList(true); }},
        {"fieldlist_le.bin", [] { return GoodList(false); }},
        {"fieldlist_bad_nested300.bin", [] { return NestedList(300); }},
        {"fieldlist_bad_nested300.txt", text(NestedText(300))},
        {"fieldlist_bad_block_back.txt", text("A: 1 {\n  B: 2\n}\nC: 3@\nD: 0@, 7\nE: 6@\n")},
    };
    for (const char* kind :
         {"loop", "past_end", "value_past_record", "string_length", "type", "count", "child_past_parent"})
        files.push_back({std::string("fieldlist_bad_") + kind + ".bin", [kind] { return BadList(kind); }});
    return files;
}

TEST(FieldListFixtures, MatchTheirBuilders)
{
    // RYX_WRITE_FIXTURES=1 rewrites the generated fixtures (the ASCII examples are written by hand).
    const bool write = std::getenv("RYX_WRITE_FIXTURES") != nullptr;
    for (const FixtureFile& file : Fixtures())
    {
        const Bytes made = file.make();
        if (write)
            std::ofstream(DataPath(file.name), std::ios::binary)
                .write(reinterpret_cast<const char*>(made.data()), std::streamsize(made.size()));
        EXPECT_EQ(ReadFixture(file.name), made) << file.name;
    }
}

TEST(FieldListBinary, BothByteOrdersReadTheSameTree)
{
    for (const char* name : {"fieldlist_be.bin", "fieldlist_le.bin"})
    {
        const WalkResult walk =
            ParseAndWalk(ReadFixture(name), 0, true, std::string(name).find("_be") != std::string::npos);
        EXPECT_TRUE(walk.ok) << name;
        EXPECT_EQ(walk.text, kGoodListText) << name;
    }
}

TEST(FieldListBinary, RecordLayoutOfTheWriterExample)
{
    // A with 1 ('I') and 2.5 ('D'): 12 header bytes, the length byte, one name byte, 14 value bytes.
    RecordBuilder b(true);
    b.Begin("A").I(1).D(2.5).End().Null();
    const Bytes bytes = b.Get();
    ASSERT_EQ(bytes.size(), 28u + 13u);
    EXPECT_EQ(bytes[3], 28);
    Bytes copy = bytes;
    YChainedFile file(0, nullptr, YChainedFile::eClosed, false);
    ASSERT_TRUE(file.Open(copy.data(), unsigned(copy.size())));
    YRyxFieldList list(&file, 0, true, true);
    ASSERT_TRUE(list.Parse());
    YRyxFieldInstance* a = list.FindField("a")->GetInstance(0);
    EXPECT_EQ(a->GetValueCount(), 2);
    EXPECT_EQ(a->GetExtensionPosition(), 0); // values end exactly at the end offset: no block
}

TEST(FieldListBinary, EmptyListAndClosedFile)
{
    const WalkResult empty = ParseAndWalk(Bytes(13, 0), 0, true, true);
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.fields, 0);

    YChainedFile closed(0, nullptr, YChainedFile::eClosed, false);
    YRyxFieldList list(&closed, 0, true, true);
    EXPECT_TRUE(list.Parse());
    EXPECT_EQ(list.GetFieldCount(), 0);
}

TEST(FieldListBinary, DamagedListsFailCleanly)
{
    struct Case
    {
        const char* file;
        bool parses; // the top level parses; the failure comes when a block is entered
    };
    const Case cases[] = {
        {"fieldlist_bad_loop.bin", false},
        {"fieldlist_bad_past_end.bin", false},
        {"fieldlist_bad_value_past_record.bin", false},
        {"fieldlist_bad_string_length.bin", false},
        {"fieldlist_bad_type.bin", false},
        {"fieldlist_bad_count.bin", false},
        {"fieldlist_bad_child_past_parent.bin", true},
        {"fieldlist_bad_nested300.bin", true},
    };
    for (const Case& c : cases)
    {
        const Bytes bytes = ReadFixture(c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        const int start = std::string(c.file).find("loop") != std::string::npos ? 4 : 0;
        Bytes copy = bytes;
        YChainedFile file(0, nullptr, YChainedFile::eClosed, false);
        ASSERT_TRUE(file.Open(copy.data(), unsigned(copy.size())));
        YRyxFieldList list(&file, start, true, true);
        EXPECT_EQ(list.Parse(), c.parses) << c.file;
        WalkResult walk;
        WalkList(list, walk); // what was read before the damage is still safe to read
        EXPECT_TRUE(!c.parses || !walk.ok) << c.file;
    }
}

TEST(FieldListBinary, NestingStopsAtTheDepthCap)
{
    for (const char* name : {"fieldlist_bad_nested300.bin", "fieldlist_bad_nested300.txt"})
    {
        const bool binary = std::string(name).ends_with(".bin");
        const WalkResult walk = ParseAndWalk(ReadFixture(name), 0, binary, true);
        EXPECT_FALSE(walk.ok) << name;
        EXPECT_EQ(walk.blocks, YRyxFieldList::kMaxDepth + 1) << name; // the last one is refused
    }
    const WalkResult deepest = ParseAndWalk(NestedList(YRyxFieldList::kMaxDepth), 0, true, true);
    EXPECT_TRUE(deepest.ok);
    EXPECT_EQ(deepest.blocks, YRyxFieldList::kMaxDepth);
}

TEST(FieldListBinary, ChildValuesShareTheParentBuffer)
{
    Bytes bytes = GoodList(true);
    YChainedFile file(0, nullptr, YChainedFile::eClosed, false);
    ASSERT_TRUE(file.Open(bytes.data(), unsigned(bytes.size())));
    YRyxFieldList list(&file, 0, true, true);
    ASSERT_TRUE(list.Parse());
    YRyxFieldInstance* object = list.FindField("Object")->GetInstance(0);
    int length = 0;
    const char* parentValue = object->GetValueR(0, true, &length);
    YRyxFieldList* child =
        list.CreateChildFieldList(object->GetExtensionPosition(), object->GetExtensionEnd());
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(child->Parse());
    EXPECT_EQ(child->GetParentFieldList(), &list);
    EXPECT_EQ(child->GetDepth(), 1);
    // The child's values follow the parent's in the one allocation sized for the whole list.
    const char* childValue = child->FindField("Type")->GetInstance(0)->GetValueR(0, true, &length);
    EXPECT_GT(childValue, parentValue);
    EXPECT_LT(childValue - parentValue, std::ptrdiff_t(bytes.size()));
}

// A list too large to read whole keeps its values and its blocks' bytes in one allocation sized for
// the whole list, whether its own values are few (a section of blocks) or fill most of it.
TEST(FieldListBinary, ALargeListKeepsValuesAndBlocksInOneAllocation)
{
    for (const size_t pad : {size_t(16), size_t(YRyxFieldList::kFewValueBytes) + 4096})
    {
        RecordBuilder b(true);
        b.Begin("Pad").R(std::string(pad, 'p')).End();
        for (int i = 0; i < 300; ++i)
        {
            b.Begin("Object").S("object " + std::to_string(i));
            b.Begin("Type").S(std::string(4000, 't')).End().BlockEnd().End();
        }
        b.Null();
        Bytes bytes = b.Get();
        ASSERT_GT(bytes.size(), size_t(YRyxFieldList::kWholeBlockLimit));
        YChainedFile file(0, nullptr, YChainedFile::eClosed, false);
        ASSERT_TRUE(file.Open(bytes.data(), unsigned(bytes.size())));
        YRyxFieldList list(&file, 0, true, true);
        ASSERT_TRUE(list.Parse()) << pad;
        int length = 0;
        const char* padValue = list.FindField("Pad")->GetInstance(0)->GetValueR(0, true, &length);
        ASSERT_EQ(size_t(length), pad);
        EXPECT_EQ(std::count(padValue, padValue + length, 'p'), length);
        YRyxField* objects = list.FindField("Object");
        ASSERT_EQ(objects->GetInstanceCount(), 300);
        for (int i : {0, 299})
        {
            YRyxFieldInstance* object = objects->GetInstance(i);
            const char* name = object->GetValueR(0, true, &length);
            EXPECT_EQ(std::string(name, size_t(length)), "object " + std::to_string(i));
            YRyxFieldList* child =
                list.CreateChildFieldList(object->GetExtensionPosition(), object->GetExtensionEnd());
            ASSERT_NE(child, nullptr);
            ASSERT_TRUE(child->Parse()) << pad;
            const char* type = child->FindField("Type")->GetInstance(0)->GetValueR(0, true, &length);
            ASSERT_NE(type, nullptr);
            EXPECT_EQ(std::string(type, size_t(length)), std::string(4000, 't'));
            EXPECT_GT(type, padValue) << pad;
            EXPECT_LT(type - padValue, std::ptrdiff_t(bytes.size())) << pad;
            list.DeleteChildFieldList();
        }
    }
}

// Records of one name by the hundred thousand: their instances fill several chunks of the list's
// arena, the largest included, and each keeps its own values.
TEST(FieldListBinary, ManyInstancesOfOneFieldKeepTheirValues)
{
    constexpr int kRecords = 200000;
    RecordBuilder b(false);
    for (int i = 0; i < kRecords; ++i)
        b.Begin("Key").I(i).L(int64_t(i) * 3).End();
    b.Null();
    Bytes bytes = b.Get();
    YChainedFile file(0, nullptr, YChainedFile::eClosed, false);
    ASSERT_TRUE(file.Open(bytes.data(), unsigned(bytes.size())));
    YRyxFieldList list(&file, 0, true, false);
    ASSERT_TRUE(list.Parse());
    YRyxField* keys = list.FindField("Key");
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(keys->GetInstanceCount(), kRecords);
    for (int i = 0; i < kRecords; i += 997)
    {
        YRyxFieldInstance* key = keys->GetInstance(i);
        ASSERT_EQ(key->GetValueI(0, false), i);
        ASSERT_EQ(key->GetValueLL(1, false), int64_t(i) * 3);
    }
    EXPECT_EQ(keys->GetInstance(kRecords - 1)->GetValueI(0, false), kRecords - 1);
}

// A block of up to kWholeBlockLimit bytes is read at once and the blocks inside it are parsed from
// that memory; a larger one goes record by record. Both give the same tree, and records of one name
// make one field whether they come together, apart or in another case.
TEST(FieldListBinary, BlocksReadWholeOrRecordByRecordGiveTheSameTree)
{
    auto list = [](bool large)
    {
        RecordBuilder b(false);
        b.Begin("Object").S("Model::A");
        if (large) b.Begin("Pad").R(std::string(YRyxFieldList::kWholeBlockLimit, 'p')).End();
        b.Begin("Property").S("a").I(1).End();
        b.Begin("Property").S("b").D(2.5).End();
        b.Begin("Other").C('x').End();
        b.Begin("Property").S("c").End();
        b.Begin("PROPERTY").S("d").End();
        b.Begin("Inner").I(7);
        b.Begin("Key").L(5).End().Begin("Key").L(6).End();
        b.BlockEnd().End();
        b.BlockEnd().End();
        b.Begin("After").I(9).End();
        b.Null();
        return b.Get();
    };
    const std::string expected = "After: I9\n"
                                 "Object: S\"Model::A\" {\n"
                                 "  Inner: I7 {\n"
                                 "    Key: L5\n"
                                 "    Key: L6\n"
                                 "  }\n"
                                 "  Other: C'x'\n"
                                 "  Property: S\"a\", I1\n"
                                 "  Property: S\"b\", D2.5\n"
                                 "  Property: S\"c\"\n"
                                 "  Property: S\"d\"\n"
                                 "}\n";
    const WalkResult whole = ParseAndWalk(list(false), 0, true, false);
    ASSERT_TRUE(whole.ok);
    EXPECT_EQ(whole.text, expected);
    const WalkResult byRecord = ParseAndWalk(list(true), 0, true, false);
    ASSERT_TRUE(byRecord.ok);
    std::string withoutPad = byRecord.text;
    const std::string pad = "  Pad: R" + std::to_string(YRyxFieldList::kWholeBlockLimit) + "\n";
    ASSERT_NE(withoutPad.find(pad), std::string::npos) << withoutPad;
    withoutPad.erase(withoutPad.find(pad), pad.size());
    EXPECT_EQ(withoutPad, expected);
}

TEST(FieldList, FieldsInstancesAndCursors)
{
    YRyxFieldList list(nullptr, 0, false, false);
    YRyxField* a = list.AddField("version");
    YRyxField* again = list.AddField("VERSION");
    EXPECT_EQ(a, again);
    EXPECT_EQ(a->GetInstanceCount(), 2);
    EXPECT_EQ(a->GetCurrent(), a->GetInstance(1));
    list.AddField("Alpha");
    EXPECT_EQ(list.GetFieldCount(), 2);
    EXPECT_STREQ(list.GetFieldName(0), "Alpha");
    EXPECT_STREQ(list.GetFieldName(1), "version");
    EXPECT_STREQ(list.GetFieldName(2), "");
    int index = 7;
    EXPECT_EQ(list.FindField("missing", &index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(list.FindField("Version", &index), a);
    EXPECT_EQ(index, 1);

    a->IncReadCurrent();
    a->IncReadCurrent();
    EXPECT_EQ(a->GetReadCurrent(), nullptr);
    list.SetCurrentField(1);
    EXPECT_EQ(list.GetCurrentField(), a);
    list.SetCurrentField(5);
    EXPECT_EQ(list.GetCurrentField(), nullptr);
    list.ResetPosition();
    EXPECT_EQ(a->GetReadCurrent(), a->GetInstance(0));
    EXPECT_EQ(a->GetCurrent(), a->GetInstance(0));
    EXPECT_EQ(list.GetCurrentField(), list.GetField(0));
}

// Many names, added in a scrambled order with lookups and enumerations in between: the sorted
// view, the lookup table and the case folding agree with a plain sort ignoring case.
TEST(FieldList, ManyNamesStaySortedAndFound)
{
    YRyxFieldList list(nullptr, 0, false, false);
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i)
        names.push_back((i % 3 == 0 ? "Key_" : i % 3 == 1 ? "key[" : "KEY") + std::to_string(i * 7919 % 3001));
    for (size_t i = 0; i < names.size(); ++i)
    {
        ASSERT_NE(list.AddField(names[i].c_str()), nullptr);
        if (i % 500 == 0)
        {
            EXPECT_NE(list.GetField(0), nullptr); // sorts what was added so far
        }
    }
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end(),
              [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    ASSERT_EQ(list.GetFieldCount(), int(sorted.size()));
    for (int i = 0; i < list.GetFieldCount(); ++i)
    {
        ASSERT_STREQ(list.GetFieldName(i), sorted[size_t(i)].c_str());
        std::string upper = sorted[size_t(i)];
        for (char& c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        int index = -1;
        EXPECT_EQ(list.FindField(upper.c_str(), &index), list.GetField(i));
        EXPECT_EQ(index, i);
    }
    EXPECT_EQ(list.AddField("kEy_0"), list.FindField("KEY_0"));
    EXPECT_EQ(list.FindField("KEY_0")->GetInstanceCount(), 2);
    EXPECT_EQ(list.GetFieldCount(), int(sorted.size()));
}

// Lookups in file order, out of order, in other cases, of absent names shaped like present ones
// (same length, first and last letters) and after the list is emptied and filled again find what
// a search of every field ignoring case finds.
TEST(FieldList, LookupsInAnyOrderFindWhatAFullSearchFinds)
{
    // A child list, emptied and taken again for the second fill as a reader's next block would be.
    YRyxFieldList parent(nullptr, 0, false, false);
    const std::vector<std::vector<std::string>> fills = {
        {"Default", "KeyVer", "KeyCount", "Key", "Color", "A", "", "LayerID"},
        {"Channel", "Key", "x"},
    };
    const std::vector<std::string> asked = {
        "Default", "KeyVer", "KeyCount", "Key", "Color", "A", "", "LayerID",  // file order
        "LayerID", "Key", "A", "Default", "Color", "KeyVer", "", "KeyCount",  // out of order
        "DEFAULT", "keyver", "kEY", "a", "layerid",                           // other cases
        "KeyXer", "Kay", "Dxfault", "B", "LayerIDs", "UserName", "Channel", "x", // absent or not
        "Key", "Key", "Color", "Color",                                       // asked again
        "Default", "KeyCount", "Default", "Kay", "Default", "kEYVER",         // the next field's letter
    };
    for (const std::vector<std::string>& fill : fills)
    {
        parent.DeleteChildFieldList();
        YRyxFieldList& list = *parent.CreateChildFieldList(1, 0);
        const auto search = [&list](const std::string& name) -> YRyxField*
        {
            for (int i = 0; i < list.GetFieldCount(); ++i)
                if (strcasecmp(list.GetFieldName(i), name.c_str()) == 0) return list.GetField(i);
            return nullptr;
        };
        for (const std::string& name : fill)
            ASSERT_NE(list.AddField(name.c_str()), nullptr);
        for (const std::string& name : asked)
            EXPECT_EQ(list.FindField(name.c_str()), search(name)) << '"' << name << "\" among " << fill.size();
    }
}

// Names of every length up to past two words, told apart by one letter anywhere or by case alone,
// in a list small enough to be searched name by name and in one large enough to be hashed.
TEST(FieldList, NamesMatchIgnoringCaseAtEveryLengthAndPosition)
{
    for (int others : {0, 20})
        for (size_t length = 1; length <= 20; ++length)
        {
            std::string name;
            for (size_t i = 0; i < length; ++i)
                name += char('a' + i % 26);
            YRyxFieldList list(nullptr, 0, false, false);
            for (int i = 0; i < others; ++i)
                list.AddField(("other" + std::to_string(i)).c_str());
            YRyxField* field = list.AddField(name.c_str());
            ASSERT_NE(field, nullptr);
            for (size_t at = 0; at < length; ++at)
            {
                std::string upper = name;
                upper[at] = char(std::toupper(static_cast<unsigned char>(upper[at])));
                std::string changed = name;
                changed[at] = '#';
                EXPECT_EQ(list.FindField(upper.c_str()), field) << upper << " among " << others;
                EXPECT_EQ(list.FindField(changed.c_str()), nullptr) << changed << " among " << others;
            }
            EXPECT_EQ(list.FindField(name.substr(0, length - 1).c_str()), nullptr) << name;
            EXPECT_EQ(list.FindField((name + "a").c_str()), nullptr) << name;
            std::string allUpper = name;
            for (char& c : allUpper)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_EQ(list.AddField(allUpper.c_str()), field) << allUpper;
            EXPECT_EQ(field->GetInstanceCount(), 2);
            EXPECT_EQ(list.GetFieldCount(), others + 1);
        }
}

// A name's first letter alone may tell it absent: every first byte, letters asked in the other
// case and the bytes next to the letters, with and without the sorted index asked for.
TEST(FieldList, EveryFirstByteIsToldPresentOrAbsentAsItsCaseFolds)
{
    for (int c = 1; c < 256; ++c)
    {
        const char first = char(c);
        const std::string name = std::string(1, first) + "x";
        YRyxFieldList list(nullptr, 0, false, false);
        YRyxField* field = list.AddField(name.c_str());
        ASSERT_NE(field, nullptr);
        const bool letter = std::isalpha(c) != 0 && c < 128;
        for (int other = 1; other < 256; ++other)
        {
            const std::string asked = std::string(1, char(other)) + "x";
            const bool same = other == c || (letter && std::tolower(other) == std::tolower(c) && other < 128);
            int index = -2;
            EXPECT_EQ(list.FindField(asked.c_str()), same ? field : nullptr) << c << " asked as " << other;
            EXPECT_EQ(list.FindField(asked.c_str(), &index), same ? field : nullptr) << c << " asked as " << other;
            EXPECT_EQ(index, same ? 0 : -1) << c << " asked as " << other;
        }
    }
}

class FieldListAscii : public ::testing::Test
{
protected:
    WalkResult Walk(const std::string& text)
    {
        m_bytes.assign(text.begin(), text.end());
        return ParseAndWalk(m_bytes, 0, false, false);
    }
    Bytes m_bytes;
};

TEST_F(FieldListAscii, ExamplesOfTheEncoding)
{
    struct Case
    {
        const char* text;
        const char* tree;
    };
    const Case cases[] = {
        {"A: 1,2,3\n4,5\n", "A: \"1\", \"2\", \"3\", \"4\", \"5\"\n"},
        {"Q: \"\",x\n", "Q: \"\", \"x\"\n"},
        {"NameOnly:\n", "NameOnly:\n"},
        {"S: \"a { b\", \"c } d\"\nT: 1\n", "S: \"a { b\", \"c } d\"\nT: \"1\"\n"},
        {"My Name: 1\n", "My Name: \"1\"\n"},
        {"1 B: 2\n", "1 B: \"2\"\n"},
        {"\"Quoted Name\": \"a b\"\n", "Quoted Name: \"a b\"\n"},
        // Blanks or tabs before a colon belong to no name (a name that ends in one is quoted).
        {"My Name : 1\nT\t:2\n\"Quoted \" \t: 3\n", "My Name: \"1\"\nQuoted : \"3\"\nT: \"2\"\n"},
        {"; comment: {\n\n   \t\nA: 1 ; not a comment\n", "A: \"1\", \";\", \"not\", \"a\", \"comment\"\n"},
        {"A: 1,,2 , 3\n", "A: \"1\", \"2\", \"3\"\n"},
        {"1, 2\nA: 3\n", ": \"1\", \"2\"\nA: \"3\"\n"},
        {"A: 1\r\nB: \"x\"\r\n", "A: \"1\"\nB: \"x\"\n"},
        // Lines that end in a carriage return alone, a comment and a block among them.
        {"; note {\rA: 1\rB: {\r  C: 2\r}\rD: 3", "A: \"1\"\nB: {\n  C: \"2\"\n}\nD: \"3\"\n"},
        {"A: {\n} B: 1\n", "A: {\n}\nB: \"1\"\n"},
        // Quoted braces inside a nested block, and text on the line of a closing brace.
        {"N: {\n  S: \"}{\", \"x}\"\n  M: { \"}\" } P: \"{\"\n} A: \"}\", 2\n",
         "A: \"}\", \"2\"\nN: {\n  M: {\n  }\n  P: \"{\"\n  S: \"}{\", \"x}\"\n}\n"},
    };
    for (const Case& c : cases)
    {
        const WalkResult walk = Walk(c.text);
        EXPECT_TRUE(walk.ok) << c.text;
        EXPECT_EQ(walk.text, c.tree) << c.text;
    }
}

// Every level of nested blocks reads as it always did, the lists inside passing the blocks the
// outermost one has seen: a mark that starts a comment only where a line starts, a NUL that ends
// the line's text, quoted braces, lines longer than a read piece, a list that starts mid-line.
TEST_F(FieldListAscii, BlocksInsideBlocksEndWhereTheyAlwaysDid)
{
    struct Case
    {
        std::string text;
        int start;
        std::string tree;
    };
    const std::string longQuote(4090, 'a');
    const Case cases[] = {
        // Where B's own list starts, the mark opens a comment: B ends a line later there.
        {"A: {\n  B: { ; c } x: 1\n  C: 2\n}\n", 0,
         "A: {\n  B: {\n    C: \"2\"\n  }\n  C: \"2\"\n  x: \"1\"\n}\n"},
        {"A: {\n  B: {\n ; } {\n    C: 1\n  }\n  D: { } E: { F: 1 } G: 2\n}\nH: 3\n", 0,
         "A: {\n  B: {\n    C: \"1\"\n  }\n  D: {\n  }\n  E: {\n  }\n  G: \"2\"\n}\nH: \"3\"\n"},
        {std::string("A: {\n  B: { \0 }\n  }\n  C: 1\n}\n", 27), 0, "failed\n"},
        {"A: {\n  L: \"" + longQuote + "\" { x: {" + std::string(12, 'b') + "} } y: 1\n  M: 2\n}\n", 0,
         "A: {\n  L: \"" + longQuote + "\" {\n    x: {\n    }\n  }\n  M: \"2\"\n  y: \"1\"\n}\n"},
        {"Z: 0 { A: {\n  B: { C: 1 }\n }\n D: 4\n}\n", 6, "A: {\n  B: {\n  }\n}\nD: \"4\"\n"},
        {"A: {\n B: {\n  C: {\n   D: { E: 1 } F: \"{\"\n  }\n }\n G: {\n }\n}\n", 0,
         "A: {\n  B: {\n    C: {\n      D: {\n      }\n      F: \"{\"\n    }\n  }\n  G: {\n  }\n}\n"},
        {"A: {\n  B: { C: 1\n", 0, "failed\n"},
    };
    for (const Case& c : cases)
    {
        m_bytes.assign(c.text.begin(), c.text.end());
        const WalkResult walk = ParseAndWalk(m_bytes, c.start, false, false);
        EXPECT_EQ((walk.ok ? "" : "failed\n") + walk.text, c.tree) << c.text.substr(0, 40);
    }
}

// A block the text never closes fails the parse, naming the innermost block open at that level
// and its line; so does, in a list read from the file's start, a '}' that closes no block or a
// quoted text never closed (a text may run over lines: only an odd count of quotes in the file
// fails, naming the last line with an odd count). A block closed on the last line, or a brace
// inside quotes, does not.
TEST_F(FieldListAscii, ABlockNeverClosedFailsWithItsLine)
{
    struct Case
    {
        const char* text;
        const char* failure; // "" for a list that parses
        const char* kept;    // a field read before the damage
    };
    const Case cases[] = {
        {"Top: 1 {\n    Inner: 2\n", "the block \"Top\" opened on line 1 is not closed before the end of the file",
         "Top"},
        {"A: 1\nB: {\n  C: {\n    D: 1\n  }\n", "the block \"B\" opened on line 2 is not closed before the end of the file",
         "A"},
        {"A: 1\nB: {\n  \"Quoted C\": {\n    D: 1\n",
         "the block \"Quoted C\" opened on line 3 is not closed before the end of the file", "B"},
        {"A: {\n  B: 1\n}", "", "A"},
        {"S: \"{\"\nT: 1\n", "", "T"},
        {"A: 1\n}\nB: 2\n", "the '}' on line 2 closes no block", "A"},
        {"A: {\n  B: 1\n}\n}\nC: {\n}\n", "the '}' on line 4 closes no block", "A"},
        {"A: 1\nB: \"unterminated\nC: 2\n", "the quoted text that starts on line 2 is not closed", "A"},
        // The missing quote hides the brace after it: the block's '}' is the one that closes none.
        {"A: {\n  B: \"x, \"y\" {\n    C: 1\n  }\n}\n", "the quoted text that starts on line 2 is not closed", "A"},
        {"A: \"two\nlines\", 1\nB: \"}\"\n", "", "B"},
        {"; a \" in a comment\nA: 1\n", "", "A"},
    };
    for (const Case& c : cases)
    {
        m_bytes.assign(c.text, c.text + std::strlen(c.text));
        YChainedFile file(0, nullptr, YChainedFile::eClosed, false);
        file.Open(m_bytes.data(), unsigned(m_bytes.size()));
        YRyxFieldList list(&file, 0, false, false);
        EXPECT_EQ(list.Parse(), *c.failure == '\0') << c.text;
        EXPECT_STREQ(list.GetFailure(), c.failure) << c.text;
        // What came before the damage is kept.
        EXPECT_NE(list.FindField(c.kept), nullptr) << c.text;
    }
    // A block entered whose closing brace the file lacks.
    m_bytes.assign({'A', ':', ' ', '{', '\n', 'B', ':', ' ', '1', '\n'});
    YChainedFile file(0, nullptr, YChainedFile::eClosed, false);
    file.Open(m_bytes.data(), unsigned(m_bytes.size()));
    YRyxFieldList top(&file, 0, false, false);
    EXPECT_FALSE(top.Parse());
    YRyxField* a = top.FindField("A");
    ASSERT_NE(a, nullptr);
    YRyxFieldList* child = top.CreateChildFieldList(a->GetInstance(0)->GetExtensionPosition());
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(child->Parse());
    EXPECT_STREQ(child->GetFailure(), "the block that starts on line 1 is not closed before the end of the file");
}

// A binary record that runs past its block or the file, or values that run past their record,
// fail the parse with the record's name and offset.
TEST(FieldListBinaryFailure, RecordsSayWhereTheyBreak)
{
    auto propertyWithLength = [](uint32_t length)
    {
        RecordBuilder b(false);
        b.Begin("Model").S("Model::A");
        b.Begin("Property").S("Lcl Translation").Raw('S', std::string("\x01\x00\x00\x00x", 5)).End();
        b.BlockEnd().End();
        b.Null();
        Bytes bytes = b.Get();
        // The second string's length word, just after its type code.
        const std::string name = "Lcl Translation";
        const auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end()) - bytes.begin();
        const size_t word = size_t(at) + name.size() + 1;
        for (int k = 0; k < 4; ++k)
            bytes[word + size_t(k)] = static_cast<unsigned char>(length >> (8 * k));
        return bytes;
    };
    struct Case
    {
        const char* name;
        Bytes bytes;
        int depth; // the level that fails
        const char* failure;
    };
    Bytes cut = GoodList(false);
    cut.resize(40);
    Bytes pastEnd = GoodList(false);
    pastEnd[2] = 0x01; // the first record ends far past the file
    const Case cases[] = {
        {"a value length of 2^31 - 1", propertyWithLength(0x7FFFFFFF), 1,
         "the values of record \"Property\" at offset 31 do not match its 26 value bytes"},
        {"a file cut inside a record", cut, 0, "the record \"Texts\" at offset 0 ends at offset"},
        {"an end offset past the file", pastEnd, 0, "the record \"Texts\" at offset 0 ends at offset"},
    };
    for (const Case& c : cases)
    {
        Bytes copy = c.bytes;
        YChainedFile file(0, nullptr, YChainedFile::eClosed, false);
        file.Open(copy.data(), unsigned(copy.size()));
        YRyxFieldList top(&file, 0, true, false);
        YRyxFieldList* failing = &top;
        if (c.depth == 1)
        {
            ASSERT_TRUE(top.Parse()) << c.name;
            YRyxField* model = top.FindField("Model");
            ASSERT_NE(model, nullptr) << c.name;
            failing = top.CreateChildFieldList(model->GetInstance(0)->GetExtensionPosition(),
                                               model->GetInstance(0)->GetExtensionEnd());
            ASSERT_NE(failing, nullptr);
        }
        EXPECT_FALSE(failing->Parse()) << c.name;
        EXPECT_EQ(std::string(failing->GetFailure()).rfind(c.failure, 0), 0u) << c.name << ": " << failing->GetFailure();
    }

    // A name length that runs the name into the values: the bytes there (zeros among them) are
    // shown escaped, so the text goes on to the offset.
    Bytes longName = GoodList(false);
    longName[12] = static_cast<unsigned char>(longName[12] + 12);
    YChainedFile file(0, nullptr, YChainedFile::eClosed, false);
    file.Open(longName.data(), unsigned(longName.size()));
    YRyxFieldList top(&file, 0, true, false);
    EXPECT_FALSE(top.Parse());
    const std::string failure = top.GetFailure();
    EXPECT_EQ(failure.rfind("the values of record \"Texts", 0), 0u) << failure;
    EXPECT_NE(failure.find("\\x00"), std::string::npos) << failure;
    EXPECT_EQ(failure.find('\0'), std::string::npos);
    EXPECT_NE(failure.find("\" at offset 0 "), std::string::npos) << failure;
}

TEST_F(FieldListAscii, FixtureFromTheEncodingExamples)
{
    const Bytes bytes = ReadFixture("fieldlist.txt");
    ASSERT_FALSE(bytes.empty());
    const WalkResult walk = ParseAndWalk(bytes, 0, false, false);
    EXPECT_TRUE(walk.ok);
    EXPECT_EQ(walk.text, "1 B: \"2\"\n"
                         "A: \"1\", \"2\", \"3\", \"4\", \"5\"\n"
                         "Last: \"9\"\n"
                         "My Name: \"1\"\n"
                         "NameOnly:\n"
                         "Object: \"Model::Cube\" {\n"
                         "  After: \"4\"\n"
                         "  Inner: \"1\" {\n"
                         "    Deep: \"3\"\n"
                         "  }\n"
                         "  Type: \"Mesh\"\n"
                         "}\n"
                         "Q: \"\", \"x\"\n"
                         "Quoted Name: \"a b\"\n"
                         "S: \"brace { inside\", \"close } inside\"\n"
                         "version: \"1\"\n"
                         "version: \"2\"\n");
}

TEST_F(FieldListAscii, BlockPositionsWrittenInTheTextAreRefused)
{
    // Only the braces of the list open blocks: "3@", "0@" and "6@" (the offset of A's own block)
    // in the text give no block.
    const WalkResult walk = ParseAndWalk(ReadFixture("fieldlist_bad_block_back.txt"), 0, false, false);
    EXPECT_TRUE(walk.ok);
    EXPECT_EQ(walk.text, "A: \"1\" {\n  B: \"2\"\n}\nC:\nD: \"7\"\nE:\n");
}

TEST_F(FieldListAscii, BlockPositionIsTheOffsetAfterTheBrace)
{
    const std::string text = "A: 1\nObject: \"x\" {\n  B: 2\n}\n";
    m_bytes.assign(text.begin(), text.end());
    YChainedFile file(0, nullptr, YChainedFile::eClosed, false);
    ASSERT_TRUE(file.Open(m_bytes.data(), unsigned(m_bytes.size())));
    YRyxFieldList list(&file, 0, false, false);
    ASSERT_TRUE(list.Parse());
    EXPECT_EQ(list.FindField("Object")->GetInstance(0)->GetExtensionPosition(), int(text.find('{')) + 1);
    EXPECT_EQ(list.FindField("A")->GetInstance(0)->GetExtensionPosition(), 0);
}

TEST_F(FieldListAscii, LongLinesComeBackWhole)
{
    // Past the 4095-byte pieces a line is read in: braces in a long quoted text open nothing, and
    // neither texts nor numbers are split where a piece ends.
    std::string longText(4090, 'a');
    longText += "{ still text }";
    longText += std::string(5000, 'b');
    std::string numbers;
    std::string expectedNumbers;
    for (int i = 0; i < 1500; ++i)
    {
        numbers += (i ? "," : "") + std::to_string(100000 + i);
        expectedNumbers += (i ? ", \"" : " \"") + std::to_string(100000 + i) + "\"";
    }
    const WalkResult walk = Walk("Long: \"" + longText + "\"\nNums: " + numbers + "\nNext: 1\n");
    EXPECT_EQ(walk.text, "Long: \"" + longText + "\"\nNext: \"1\"\nNums:" + expectedNumbers + "\n");
    // A long comment stays a comment over all its pieces.
    EXPECT_EQ(Walk(";" + std::string(9000, 'c') + " X: {\nA: 1\n").text, "A: \"1\"\n");
}

TEST_F(FieldListAscii, NumbersConvertUnderTheCRules)
{
    EXPECT_EQ(Walk("A: 1.5, -2e3, 0x10, \" 42abc\", nan\n").values, 5);
    YChainedFile file(0, nullptr, YChainedFile::eClosed, false);
    ASSERT_TRUE(file.Open(m_bytes.data(), unsigned(m_bytes.size())));
    YRyxFieldList list(&file, 0, false, false);
    ASSERT_TRUE(list.Parse());
    YRyxFieldInstance* a = list.FindField("A")->GetInstance(0);
    EXPECT_EQ(a->GetValueD(0, false), 1.5);
    EXPECT_EQ(a->GetValueF(1, false), -2000.0f);
    EXPECT_EQ(a->GetValueI(2, false), 0);    // atoi stops at the x
    EXPECT_EQ(a->GetValueD(2, false), 16.0); // atof reads hexadecimal
    EXPECT_EQ(a->GetValueLL(3, false), 42);  // leading blank skipped, trailing text ignored
    EXPECT_TRUE(std::isnan(a->GetValueD(4, false)));
    EXPECT_EQ(a->GetValueCH(0, false), '1');
    EXPECT_EQ(a->GetValueType(0), 'S');
    int length = 5;
    EXPECT_EQ(a->GetValueR(0, false, &length), nullptr);
    EXPECT_EQ(length, 0);
}

TEST(FieldListFirstBlock, MovesIntoTheNamedBlock)
{
    RecordBuilder b(true);
    b.Begin("RYXHeaderExtension").Begin("Version").I(1003).End().BlockEnd().End();
    const size_t end = b.Size();
    b.Null();
    b.Begin("Rest").I(2).End().Null();
    Bytes bytes = b.Get();
    YChainedFile file(0, nullptr, YChainedFile::eClosed, false);
    ASSERT_TRUE(file.Open(bytes.data(), unsigned(bytes.size())));

    int after = -1;
    YRyxFieldList wrongCase(&file, 0, true, true);
    EXPECT_FALSE(wrongCase.SetPositionToFirstBlock("RyxHeaderExtension", after));
    EXPECT_EQ(after, -1);

    YRyxFieldList list(&file, 0, true, true);
    ASSERT_TRUE(list.SetPositionToFirstBlock("RYXHeaderExtension", after));
    EXPECT_EQ(after, int(end) + 13); // behind the null record that follows
    ASSERT_TRUE(list.Parse());
    EXPECT_EQ(list.GetFieldCount(), 1);
    EXPECT_EQ(list.FindField("Version")->GetInstance(0)->GetValueI(0, true), 1003);

    YRyxFieldList rest(&file, int(end) + 13, true, true);
    EXPECT_FALSE(rest.SetPositionToFirstBlock("Rest", after)); // no block

    const std::string text = "; header\nRYXHeaderExtension:  {\n    Version: 1003\n}\nRest: 2\n";
    Bytes ascii(text.begin(), text.end());
    ASSERT_TRUE(file.Open(ascii.data(), unsigned(ascii.size())));
    YRyxFieldList asciiList(&file, 0, false, false);
    after = -1;
    ASSERT_TRUE(asciiList.SetPositionToFirstBlock("RYXHeaderExtension", after));
    EXPECT_EQ(after, -1);
    EXPECT_EQ(asciiList.GetStartOffset(), int(text.find('{')) + 1);
    ASSERT_TRUE(asciiList.Parse());
    EXPECT_EQ(asciiList.FindField("Version")->GetInstance(0)->GetValueI(0, false), 1003);
    EXPECT_EQ(asciiList.FindField("Rest"), nullptr);

    const std::string other = "Other: 1\nRYXHeaderExtension: {\n}\n";
    Bytes otherBytes(other.begin(), other.end());
    ASSERT_TRUE(file.Open(otherBytes.data(), unsigned(otherBytes.size())));
    YRyxFieldList otherList(&file, 0, false, false);
    EXPECT_FALSE(otherList.SetPositionToFirstBlock("RYXHeaderExtension", after));
    EXPECT_EQ(otherList.GetStartOffset(), 0);
}


// Lists whose records stress the record layer: what a walk of each prints, and for cut lists the
// failure, stay as they are whatever the parser does inside.
TEST(FieldListBinary, TrickyListsReadAsTheyAlwaysDid)
{
    struct Case
    {
        const char* name;
        std::function<void(RecordBuilder&)> build;
        std::string tree;
    };
    std::string manyTree;
    for (int k = 0; k < 1000; ++k)
        manyTree += "K: I" + std::to_string(k) + "\n";
    for (int k = 0; k < 10; ++k)
        manyTree += "Mark: I" + std::to_string(k * 100) + "\n";
    const std::string longest(255, 'n');
    const Case cases[] = {
        {"names repeated apart and in other cases",
         [](RecordBuilder& b)
         {
             b.Begin("Ab").I(1).End().Begin("B").I(2).End().Begin("aB").I(3).End();
             b.Begin("AB").I(4).End().Begin("b").I(5).End().Begin("ab").I(6).End();
         },
         "Ab: I1\nAb: I3\nAb: I4\nAb: I6\nB: I2\nB: I5\n"},
        {"names of one length and the same first and last letters",
         [](RecordBuilder& b)
         { b.Begin("axb").I(1).End().Begin("ayb").I(2).End().Begin("AXB").I(3).End().Begin("azb").End(); },
         "axb: I1\naxb: I3\nayb: I2\nazb:\n"},
        {"a name holding a zero byte is read up to it",
         [](RecordBuilder& b)
         {
             b.Begin(std::string("A\0B", 3)).I(1).End().Begin("A").I(2).End();
             b.Begin(std::string("A\0C", 3)).I(3).End().Begin("AB").I(4).End();
         },
         "A: I1\nA: I2\nA: I3\nAB: I4\n"},
        {"empty records and an empty name",
         [](RecordBuilder& b) { b.Begin("").I(1).End().Begin("E").End().Begin("E").End().Begin("").End(); },
         ": I1\n:\nE:\nE:\n"},
        {"the longest name", [&longest](RecordBuilder& b) { b.Begin(longest).I(1).End().Begin(longest).End(); },
         longest + ": I1\n" + longest + ":\n"},
        {"many instances with another name between",
         [](RecordBuilder& b)
         {
             for (int k = 0; k < 1000; ++k)
             {
                 b.Begin("K").I(k).End();
                 if (k % 100 == 0) b.Begin("Mark").I(k).End();
             }
         },
         manyTree},
        {"blocks of the same names nested in each other",
         [](RecordBuilder& b)
         {
             b.Begin("N").I(1).Begin("N").I(2).Begin("N").I(3).End().Begin("n").End().BlockEnd().End();
             b.Begin("M").BlockEnd().End().BlockEnd().End();
             b.Begin("N").I(4).Begin("N").BlockEnd().End().BlockEnd().End().Begin("M").End();
         },
         "M:\nN: I1 {\n  M: {\n  }\n  N: I2 {\n    N: I3\n    N:\n  }\n}\nN: I4 {\n  N: {\n  }\n}\n"},
        {"values as many as their bytes allow, and empty texts and bytes",
         [](RecordBuilder& b) { b.Begin("C").C('a').C('b').C('c').End().Begin("S").S("").R("").S("::").End(); },
         "C: C'a', C'b', C'c'\nS: S\"\", R0, S\"::\"\n"},
    };
    for (bool bigEndian : {false, true})
        for (const Case& c : cases)
        {
            RecordBuilder b(bigEndian);
            c.build(b);
            b.Null();
            const WalkResult walk = ParseAndWalk(b.Get(), 0, true, bigEndian);
            EXPECT_TRUE(walk.ok) << c.name;
            EXPECT_EQ(walk.text, c.tree) << c.name << (bigEndian ? ", big-endian" : "");
        }
}

TEST(FieldListBinaryFailure, CutListsSayWhereAndKeepWhatCameBefore)
{
    // A: 13 + 1 + 5 bytes (0-18), B with a block holding C (19-70), the null record (71-83).
    RecordBuilder b(false);
    b.Begin("A").I(1).End().Begin("B").S("x").Begin("C").I(2).End().BlockEnd().End().Null();
    const Bytes whole = b.Get();
    ASSERT_EQ(whole.size(), 84u);
    struct Case
    {
        size_t size;
        const char* failure; // "" for a list that parses
        const char* tree;    // what the fields read before the failure print
    };
    const Case cases[] = {
        {0, "the file is empty", ""},
        {3, "the record list ends without its null record at offset 0, past the end of the file", ""},
        {12, "the record at offset 0 runs past the end of the file", ""},
        {13, "the record at offset 0 ends at offset 19, past the end of the file (offset 13)", ""},
        {19, "the record list ends without its null record at offset 19, past the end of the file", ""},
        {30, "the record at offset 19 runs past the end of the file", ""},
        {40, "the record \"B\" at offset 19 ends at offset 71, past the end of the file (offset 40)", ""},
        {71, "the record list ends without its null record at offset 71, past the end of the file", ""},
        {75, "", "A: I1\nB: S\"x\" {\n  C: I2\n}\n"}, // a null record's end word is enough
        {84, "", "A: I1\nB: S\"x\" {\n  C: I2\n}\n"},
    };
    for (const Case& c : cases)
    {
        Bytes copy(whole.begin(), whole.begin() + std::ptrdiff_t(c.size));
        copy.reserve(1);
        YChainedFile file(0, nullptr, YChainedFile::eClosed, false);
        file.Open(copy.data(), unsigned(copy.size()));
        YRyxFieldList list(&file, 0, true, false);
        EXPECT_EQ(list.Parse(), *c.failure == '\0') << c.size;
        EXPECT_STREQ(list.GetFailure(), c.failure) << c.size;
        WalkResult walk;
        WalkList(list, walk);
        EXPECT_EQ(walk.text, c.tree) << c.size;
    }
}

// A value that breaks its record fails the parse with the record's name and offset, and the record
// keeps the values before it: in a list read record by record and in a block read whole, in both
// byte orders.
TEST(FieldListBinaryFailure, ABrokenValueKeepsTheValuesBeforeIt)
{
    struct Case
    {
        const char* name;
        std::function<void(RecordBuilder&, bool)> values;
        int extraCount; // added to the record's value count
        int valueBytes;
        const char* kept;
    };
    auto word = [](uint32_t v, bool bigEndian)
    {
        std::string bytes(4, '\0');
        for (int k = 0; k < 4; ++k)
            bytes[size_t(k)] = char(v >> (bigEndian ? 24 - 8 * k : 8 * k));
        return bytes;
    };
    const Case cases[] = {
        {"an unknown type", [](RecordBuilder& b, bool) { b.I(7).Raw('X', ""); }, 0, 6, "V: I7\n"},
        {"a text longer than its record",
         [&word](RecordBuilder& b, bool be) { b.I(7).S("ab").Raw('S', word(9, be) + "ab"); }, 0, 19,
         "V: I7, S\"ab\"\n"},
        {"a text whose length is cut", [](RecordBuilder& b, bool) { b.C('a').Raw('S', std::string(2, '\1')); }, 0,
         5, "V: C'a'\n"},
        {"a number cut short", [](RecordBuilder& b, bool) { b.I(7).Raw('D', "1234"); }, 0, 10, "V: I7\n"},
        {"more values counted than stored", [](RecordBuilder& b, bool) { b.I(7).I(8); }, 1, 10, "V: I7, I8\n"},
        // The values stop short of the record's value bytes: a type code or length gone wrong.
        {"fewer values counted than stored", [](RecordBuilder& b, bool) { b.I(7).I(8); }, -1, 10, "V: I7\n"},
    };
    for (const bool bigEndian : {false, true})
        for (const bool inBlock : {false, true})
            for (const Case& c : cases)
            {
                RecordBuilder b(bigEndian);
                if (inBlock) b.Begin("B");
                b.Begin("A").I(1).End();
                const size_t at = b.Size();
                b.Begin("V");
                c.values(b, bigEndian);
                b.End();
                if (c.extraCount != 0)
                {
                    const Bytes& made = b.Get();
                    uint32_t count = 0;
                    for (int k = 0; k < 4; ++k)
                        count |= uint32_t(made[at + 4 + size_t(k)]) << (bigEndian ? 24 - 8 * k : 8 * k);
                    b.Patch32(at + 4, count + uint32_t(c.extraCount));
                }
                if (inBlock) b.BlockEnd().End();
                b.Null();
                Bytes bytes = b.Get();
                YChainedFile file(0, nullptr, YChainedFile::eClosed, false);
                file.Open(bytes.data(), unsigned(bytes.size()));
                YRyxFieldList top(&file, 0, true, bigEndian);
                YRyxFieldList* failing = &top;
                const std::string where = std::string(c.name) + (bigEndian ? ", big-endian" : "") +
                                          (inBlock ? ", in a block" : "");
                if (inBlock)
                {
                    ASSERT_TRUE(top.Parse()) << where;
                    const YRyxFieldInstance* block = top.FindField("B")->GetInstance(0);
                    failing = top.CreateChildFieldList(block->GetExtensionPosition(), block->GetExtensionEnd());
                    ASSERT_NE(failing, nullptr);
                }
                EXPECT_FALSE(failing->Parse()) << where;
                EXPECT_EQ(std::string(failing->GetFailure()),
                          "the values of record \"V\" at offset " + std::to_string(at) + " do not match its " +
                              std::to_string(c.valueBytes) +
                              " value bytes (an unknown type code, or a value past or short of their end)")
                    << where;
                WalkResult walk;
                WalkList(*failing, walk);
                EXPECT_EQ(walk.text, std::string("A: I1\n") + c.kept) << where;
            }
}

// The ASCII reader's side of the same: names repeated apart and in other cases, empty records and
// nested blocks of one name.
TEST_F(FieldListAscii, RepeatedNamesAndNestedBlocksReadAsTheyAlwaysDid)
{
    const WalkResult walk = Walk("Ab: 1\nB: 2\naB: 3\nE:\nN: 1 {\n  N: 2 {\n    n: 3\n  }\n  N:\n}\n"
                                 "AB: 4, 5\nE:\nN: {\n}\naxb: 1\nayb: 2\nAXB: 3\n");
    EXPECT_TRUE(walk.ok);
    EXPECT_EQ(walk.text, "Ab: \"1\"\nAb: \"3\"\nAb: \"4\", \"5\"\naxb: \"1\"\naxb: \"3\"\nayb: \"2\"\nB: \"2\"\nE:\nE:\n"
                         "N: \"1\" {\n  N: \"2\" {\n    n: \"3\"\n  }\n  N:\n}\nN: {\n}\n");
}

} // namespace
