// The RYX file object: headers and version rules, the header extension, sections found from their
// trailers, section identity, opening by name and data folder, creating through a twin, the
// creation time, and the fixtures (good files and "_bad_" files that must fail with error 0).
#include "ryxfile/tests/yryxtestutil.h"
#include "ryxfile/yryxformatconstants.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/resource.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace ryxsdk_600;
using namespace ryxtest;

namespace
{
class RyxFileTest : public TempFolderTest
{
};

Bytes ToBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// ---- fixtures ----

// The good fixtures: the same small document in both encodings, written with a fixed creation time.
void WriteExamples(YRyx& f)
{
    f.FieldWriteBegin("A");
    f.FieldWriteI(1);
    f.FieldWriteD(2.5);
    f.FieldWriteEnd();
    f.FieldWriteObjectBegin("Model", "Model::Cube", "Mesh");
    f.FieldWriteBegin("Values");
    f.FieldWriteI(1);
    f.FieldWriteI(2);
    f.FieldWriteI(3);
    f.FieldWriteEnd();
    f.FieldWriteBegin("Label");
    f.FieldWriteC("first");
    f.FieldWriteC("second");
    f.FieldWriteF(100.0f);
    f.FieldWriteF(0.25f);
    f.FieldWriteEnd();
    f.FieldWriteBegin("Time");
    f.FieldWriteT(YTime(46186158000LL));
    f.FieldWriteEnd();
    f.FieldWriteBegin("Raw");
    f.FieldWriteR("\x00\x01\x02", 3);
    f.FieldWriteEnd();
    f.FieldWriteObjectEnd();
    f.FieldWriteBegin("Holder");
    f.FieldWriteBlockBegin();
    f.FieldWriteBlockEnd();
    f.FieldWriteEnd();
}

const char* const kExamplesWalk = "A: I1, D2.5\n"
                                  "CreationTime: \"2024-05-06 07:08:09:123\"\n"
                                  "Creator: \"RYX SDK/RYX Plugins build ????????\"\n"
                                  "FileId: R16\n"
                                  "Holder:\n"
                                  "Model: \"Model::Cube\"\n"
                                  "  Label: \"first\", \"second\", F100, F0.25\n"
                                  "  Raw: R3\n"
                                  "  Time: L46186158000\n"
                                  "  Type: \"Mesh\"\n"
                                  "  Values: I1, I2, I3\n";

// Damaged copies of the binary examples; each must fail to open with error 0.
struct BadFixture
{
    const char* name;
    std::function<Bytes(const Bytes& good)> make;
};

// The last source check of the fixed creation time in a file.
size_t SourceCheckAt(const Bytes& bytes)
{
    YRyx stamp;
    stamp.SetCreationTimeFields(FixedTime());
    unsigned char check[16];
    stamp.CreateSourceCheck(check);
    const auto at = std::find_end(bytes.begin(), bytes.end(), check, check + 16);
    return at == bytes.end() ? std::string::npos : size_t(at - bytes.begin());
}

std::vector<BadFixture> BadFixtures()
{
    return {
        {"ryx_bad_header.bin",
         [](Bytes b)
         {
             b[3] ^= 0x20; // the magic text, case aside, no longer matches
             b[4] = '!';
             return b;
         }},
        {"ryx_bad_header_extension.bin",
         [](Bytes b)
         {
             // The first record inside the extension's block ends past the block.
             const size_t inner = Find(b, "\x10RYXHeaderVersion") - 12;
             b[inner] = 0x7F;
             return b;
         }},
        {"ryx_bad_source_check.bin",
         [](Bytes b)
         {
             b[SourceCheckAt(b) + 3] ^= 1;
             return b;
         }},
        {"ryx_bad_identity.bin",
         [](Bytes b)
         {
             b[Find(b, "FileIdR") + 7 + 4 + 5] ^= 0x40;
             return b;
         }},
        {"ryx_bad_creation_time.bin",
         [](Bytes b)
         {
             b[Find(b, "2024-05-06") + 3] = '5';
             return b;
         }},
        {"ryx_bad_short_fileid.bin",
         [](Bytes b)
         {
             b[Find(b, "FileIdR") + 7 + 3] = 8; // an 8-byte identity (the rest of the record unread)
             return b;
         }},
        {"ryx_bad_trailer_before_section0.bin",
         [](const Bytes&)
         {
             // A main section without identity followed by a section whose trailer points before
             // the main section: the walk stops, so the main section is the last and bytes
             // follow it.
             Bytes old = OldBinaryFile([](RecordBuilder& r) { r.Begin("A").I(1).End(); });
             Bytes out = AppendSection(old, 6000, true, [](RecordBuilder& r) { r.Begin("B").I(2).End(); });
             const size_t trailer = out.size() - 144;
             out[trailer] = 0x10; // a distance of more than 256 MB
             return out;
         }},
        {"ryx_bad_ascii_header.txt",
         [](const Bytes&) { return ToBytes("; RYX 6.0.0 project fil\nA: 1\n"); }},
    };
}

TEST_F(RyxFileTest, ExamplesMatchTheirFixturesByteForByte)
{
    for (bool binary : {true, false})
    {
        const std::string fixture = binary ? "ryx_examples.bin" : "ryx_examples.txt";
        const Bytes written = WriteRyx(Path("examples.ryx"), binary, 6000, WriteExamples);
        if (RewriteFixtures()) WriteBytes(DataPath(fixture), written);
        EXPECT_EQ(written, ReadFixture(fixture)) << fixture;
        int error = -1;
        const RyxWalk walk = OpenAndWalk(ReadFixture(fixture), &error);
        EXPECT_TRUE(walk.ok) << fixture << " error " << error;
        if (binary)
        {
            EXPECT_EQ(walk.text, kExamplesWalk);
        }
    }
    if (!RewriteFixtures()) return;
    for (const BadFixture& bad : BadFixtures())
        WriteBytes(DataPath(bad.name), bad.make(ReadFixture("ryx_examples.bin")));
}

TEST_F(RyxFileTest, BadFixturesFailWithErrorZero)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(RYX_RYXFILE_TEST_DATA))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind("ryx_bad_", 0) == 0) names.push_back(name);
    }
    EXPECT_EQ(names.size(), BadFixtures().size());
    for (const std::string& name : names)
    {
        WriteBytes(Path("bad.ryx"), ReadFixture(name));
        YRyx file;
        EXPECT_FALSE(file.ProjectOpen(Path("bad.ryx").c_str(), false, true, nullptr)) << name;
        EXPECT_EQ(file.GetLastErrorID(), YRyx::eFileCorrupted) << name;
        // From memory, the same.
        int error = -1;
        EXPECT_FALSE(OpenAndWalk(ReadFixture(name), &error).ok) << name;
        EXPECT_EQ(error, YRyx::eFileCorrupted) << name;
    }
}

// ---- headers and versions ----

TEST_F(RyxFileTest, AsciiVersionLines)
{
    struct Case
    {
        const char* line;
        int version; // -1: a header that does not read, -2: none (a file of another kind)
    };
    const Case cases[] = {
        {"; Vantory 4.5 project file", 4050},
        {"; Vantory 1.5 project file", 1000},
        {"; Vantory 2.7 project file", 2001},
        {"; Vantory 4.6 project file", 4600},
        {"; RYX 6.0.0 project file", 6000},
        {"; RYX 5.5 project file", 5500},
        {"; Other 4.5 project file", 4500},
        {"; Vantory 4.5.0 project file", 4500}, // the table is for the two-number form only
        {";RYX 6.1.2 PROJECT FILE", 6102},
        {"; RYX 6.12.345 project file", 6245},
        {"; RYX 6.0.0 project files", -1},
        {"; RYX 6,0,0 project file", -1},
        {"# RYX 6.0.0 project file", -2},
        {"; RYX six project file", -1},
        {"; RYX 6.0.0 project", -1},
        {"", -2},
        {";", -2},
    };
    for (const Case& c : cases)
    {
        const std::string path = Path("version.ryx");
        WriteFile(path, std::string(c.line) + "\nA: 1\n");
        YRyx file;
        const bool opened = file.ProjectOpen(path.c_str(), false, true, nullptr);
        EXPECT_EQ(opened, c.version >= 0) << c.line;
        if (c.version >= 0)
        {
            EXPECT_EQ(file.GetVersion(), c.version) << c.line;
            EXPECT_EQ(file.ProjectGetSectionVersion(0), c.version) << c.line;
            EXPECT_EQ(file.FieldReadI("A", 0), 1) << c.line;
        }
        else
        {
            EXPECT_EQ(file.GetLastErrorID(), YRyx::eFileCorrupted) << c.line;
            EXPECT_EQ(std::string(file.GetLastErrorString()),
                      c.version == -1 ? "File is corrupted " + path + ": no binary or ASCII RYX header at offset 0"
                                      : "Not a RYX file: \"" + path + "\" (no binary or ASCII RYX header at offset 0)")
                << c.line;
        }
    }
}

TEST_F(RyxFileTest, VersionSevenAndAboveIsRefused)
{
    for (const char* line : {"; RYX 7.0.0 project file", "; RYX 99999999999.9.99 project file"})
    {
        const std::string path = Path("seven.ryx");
        WriteFile(path, std::string(line) + "\n");
        YRyx file;
        EXPECT_FALSE(file.ProjectOpen(path.c_str(), false, true, nullptr)) << line;
        EXPECT_EQ(file.GetLastErrorID(), YRyx::eVersionNotSupportedYet) << line;
    }
    YRyx file;
    WriteFile(Path("seven.ryx"), "; RYX 7.0.0 project file\n");
    file.ProjectOpen(Path("seven.ryx").c_str(), false, true, nullptr);
    EXPECT_STREQ(file.GetLastErrorString(), "RYX file version 7.0.0 is not supported in this product");
    EXPECT_EQ(file.ProjectGetSectionVersion(0), 7000);
}

// A binary file says its version in the header, in the header extension and in the main
// section's trailer: a newer one in any of them refuses the file, whatever the others say.
TEST_F(RyxFileTest, VersionSevenInAnyPlaceOfABinaryFileIsRefused)
{
    const Bytes good = ryxtest::WriteRyx(Path("six.ryx"), true, 6000, WriteExamples);
    const bool bigEndian = good[22] == 1;
    auto patched = [&](size_t at)
    {
        Bytes bytes = good;
        for (int k = 0; k < 4; ++k)
            bytes[at + size_t(k)] = static_cast<unsigned char>(7000u >> (bigEndian ? 24 - 8 * k : 8 * k));
        return bytes;
    };
    const size_t trailer = (good.size() & ~size_t(15)) - kRyxTrailerSize - kRyxTrailerSignatureSize;
    const struct
    {
        const char* place;
        size_t at;
    } places[] = {{"header", 23}, {"main trailer", trailer + 4}};
    for (const auto& place : places)
    {
        ryxtest::WriteBytes(Path("seven.ryx"), patched(place.at));
        YRyx file;
        EXPECT_FALSE(file.ProjectOpen(Path("seven.ryx").c_str(), false, true, nullptr)) << place.place;
        EXPECT_EQ(file.GetLastErrorID(), YRyx::eVersionNotSupportedYet) << place.place;
        EXPECT_STREQ(file.GetLastErrorString(), "RYX file version 7.0.0 is not supported in this product");
        EXPECT_EQ(file.ProjectGetSectionVersion(0), 7000) << place.place;
    }
    YRyx six;
    EXPECT_TRUE(six.ProjectOpen(Path("six.ryx").c_str(), false, true, nullptr)) << six.GetLastErrorString();
}

TEST_F(RyxFileTest, AHeaderlessTextOpensOnlyDirectly)
{
    const std::string path = Path("plain.ryx");
    WriteFile(path, "A: 5\nB: \"text\"\n");
    YRyx direct;
    ASSERT_TRUE(direct.ProjectOpenDirect(path.c_str(), false, true, nullptr));
    EXPECT_FALSE(direct.IsBinary());
    EXPECT_EQ(direct.GetVersion(), 1000);
    EXPECT_EQ(direct.FieldReadI("A", 0), 5);
    EXPECT_STREQ(direct.FieldReadC("B", ""), "text");
    YRyx named;
    EXPECT_FALSE(named.ProjectOpen(path.c_str(), false, true, nullptr));
    EXPECT_EQ(named.GetLastErrorID(), YRyx::eFileCorrupted);
}

TEST_F(RyxFileTest, HeaderVersionAndHeaderInformation)
{
    struct Case
    {
        int asked;
        int version;
        uint32_t headerVersion;
    };
    const Case cases[] = {{6000, 6000, 6000}, {5800, 5800, 3000}, {7000, 6000, 6000}, {0, 6000, 6000}};
    for (const Case& c : cases)
    {
        YRyxFileHeaderInfo info;
        info.mFileVersion = c.asked;
        info.mCameraResolutionPresent = 1;
        info.mCameraName = "Producer Perspective";
        info.mCameraResolutionMode = "Fixed Resolution";
        info.mCameraResolutionW = 640;
        info.mCameraResolutionH = 480.5;
        YRyx file;
        file.SetCreationTimeFields(FixedTime());
        const std::string path = Path("info.ryx");
        ASSERT_TRUE(file.ProjectCreateDirect(path.c_str(), true, false, &info));
        EXPECT_EQ(info.mFileVersion, c.version);
        ASSERT_TRUE(file.ProjectClose());
        const std::string bytes = ReadFile(path);
        const uint32_t header = uint32_t(uint8_t(bytes[23])) << 24 | uint32_t(uint8_t(bytes[24])) << 16 |
                                uint32_t(uint8_t(bytes[25])) << 8 | uint8_t(bytes[26]);
        EXPECT_EQ(header, c.headerVersion) << c.asked;

        YRyxFileHeaderInfo read;
        YRyx back;
        ASSERT_TRUE(back.ProjectOpen(path.c_str(), false, false, &read));
        EXPECT_EQ(back.GetVersion(), c.version);
        EXPECT_EQ(read.mCameraResolutionPresent, 1u);
        EXPECT_EQ(std::string(read.mCameraName), "Producer Perspective");
        EXPECT_EQ(std::string(read.mCameraResolutionMode), "Fixed Resolution");
        EXPECT_EQ(read.mCameraResolutionH, 480.5);
        EXPECT_EQ(read.mCreationTimeStampPresent, 1u);
        EXPECT_EQ(read.mYear, 2024);
        EXPECT_EQ(read.mMillisecond, 123);
        EXPECT_EQ(std::string(read.mCreator), kRyxCreator);
        EXPECT_EQ(read.mPLE, 0u);
    }
}

TEST_F(RyxFileTest, UnknownEncryptionTypeIsRefused)
{
    const Bytes file = OldBinaryFile(
        [](RecordBuilder& r)
        {
            r.Begin("RYXHeaderExtension");
            r.Begin("RYXHeaderVersion").I(1003).End();
            r.Begin("EncryptionType").I(2).End();
            r.BlockEnd().End();
            r.Begin("A").I(1).End();
        });
    WriteBytes(Path("cipher.ryx"), file);
    YRyx f;
    EXPECT_FALSE(f.ProjectOpen(Path("cipher.ryx").c_str(), false, true, nullptr));
    EXPECT_EQ(f.GetLastErrorID(), YRyx::eVersionNotSupportedYet);
    EXPECT_STREQ(f.GetLastErrorString(), "Encryption type is not supported");
}

// ---- sections ----

TEST_F(RyxFileTest, ExtensionSectionsAreFoundFromTheEnd)
{
    const Bytes main = WriteRyx(Path("main.ryx"), true, 6000,
                                [](YRyx& f)
                                {
                                    f.FieldWriteBegin("Where");
                                    f.FieldWriteC("main");
                                    f.FieldWriteEnd();
                                });
    Bytes file = AppendSection(main, 6100, true, [](RecordBuilder& r) { r.Begin("Where").S("first").End(); });
    file = AppendSection(file, 0, true, [](RecordBuilder& r) { r.Begin("Where").S("second").End(); });
    const std::string path = Path("sections.ryx");
    WriteBytes(path, file);

    YRyx f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str(), false, false, nullptr)) << f.GetLastErrorString();
    EXPECT_EQ(f.ProjectGetExtensionSectionCount(), 2);
    EXPECT_EQ(f.ProjectGetSectionVersion(0), 6000);
    EXPECT_EQ(f.ProjectGetSectionVersion(1), 6100);
    EXPECT_EQ(f.ProjectGetSectionVersion(2), 4000); // a trailer version of 0
    EXPECT_EQ(f.ProjectGetSectionVersion(3), 0);
    const char* const expected[] = {"main", "first", "second"};
    for (int s = 0; s < 3; ++s)
    {
        ASSERT_TRUE(f.ProjectOpenSection(s)) << s << f.GetLastErrorString();
        EXPECT_FALSE(f.ProjectOpenSection(s)); // one section at a time
        EXPECT_STREQ(f.FieldReadC("Where", ""), expected[s]);
        f.ProjectCloseSection();
    }
    EXPECT_FALSE(f.ProjectOpenSection(5));
    EXPECT_EQ(f.GetLastErrorID(), YRyx::eSectionDoesNotExist);

    // The last section's check altered: only that section is refused.
    Bytes damaged = file;
    damaged[SourceCheckAt(damaged) + 2] ^= 0x55;
    WriteBytes(path, damaged);
    YRyx g;
    ASSERT_TRUE(g.ProjectOpen(path.c_str(), false, true, nullptr));
    g.ProjectCloseSection();
    EXPECT_TRUE(g.ProjectOpenExtensionSection(0));
    g.ProjectCloseSection();
    EXPECT_FALSE(g.ProjectOpenExtensionSection(1));
    EXPECT_EQ(g.GetLastErrorID(), YRyx::eFileCorrupted);
}

TEST_F(RyxFileTest, TrailerWalkStopsAtBadDistances)
{
    const Bytes main = WriteRyx(Path("main.ryx"), true, 6000, [](YRyx&) {});
    const size_t sectionZero = Find(main, "\x06" "FileIdR") - 12;
    const Bytes good = AppendSection(main, 6000, true, [](RecordBuilder& r) { r.Begin("X").I(1).End(); });
    const size_t trailer = good.size() - 144;
    // Back to the main section's start, past the file's start, and far past it.
    for (const uint32_t distance : {uint32_t(trailer - sectionZero), uint32_t(trailer + 1), 0xFF000000u})
    {
        Bytes file = good;
        for (int k = 0; k < 4; ++k)
            file[trailer + size_t(k)] = uint8_t(distance >> (24 - 8 * k));
        WriteBytes(Path("walk.ryx"), file);
        YRyx f;
        ASSERT_TRUE(f.ProjectOpen(Path("walk.ryx").c_str(), false, false, nullptr)) << distance;
        EXPECT_EQ(f.ProjectGetExtensionSectionCount(), 0) << distance;
        EXPECT_TRUE(f.ProjectOpenMainSection()) << distance;
    }
}

TEST_F(RyxFileTest, OldFilesWithoutIdentity)
{
    const Bytes old = OldBinaryFile([](RecordBuilder& r) { r.Begin("A").I(1).End(); });
    const std::string path = Path("old.ryx");
    WriteBytes(path, old);
    YRyx f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str(), false, true, nullptr)) << f.GetLastErrorString();
    EXPECT_EQ(f.GetVersion(), 4000);
    EXPECT_EQ(f.FieldReadI("A", 0), 1);
    f.ProjectClose();

    Bytes trailing = old;
    trailing.push_back(0);
    WriteBytes(path, trailing);
    EXPECT_FALSE(f.ProjectOpen(path.c_str(), false, true, nullptr));
    EXPECT_EQ(f.GetLastErrorID(), YRyx::eFileCorrupted);

    // Only one of identity and creation time: refused.
    f.GetError().ClearLastError();
    WriteBytes(path, OldBinaryFile([](RecordBuilder& r) { r.Begin("CreationTime").S("2024-05-06 07:08:09:123").End(); }));
    EXPECT_FALSE(f.ProjectOpen(path.c_str(), false, true, nullptr));
    EXPECT_EQ(f.GetLastErrorID(), YRyx::eFileCorrupted);
}

TEST_F(RyxFileTest, MainSectionIsParsedOnce)
{
    const std::string path = Path("once.ryx");
    WriteRyx(path, true, 6000,
             [](YRyx& f)
             {
                 f.FieldWriteBegin("A");
                 f.FieldWriteI(1);
                 f.FieldWriteEnd();
             });
    TestRyx f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str(), false, true, nullptr));
    YRyxFieldList* first = f.GetCurrentList();
    EXPECT_EQ(f.FieldReadI("A", 0), 1);
    EXPECT_FALSE(f.FieldReadBegin("A"));
    f.ProjectCloseSection();
    EXPECT_EQ(f.FieldReadI("A", 0), 0); // no section open
    ASSERT_TRUE(f.ProjectOpenMainSection());
    EXPECT_EQ(f.GetCurrentList(), first);
    EXPECT_EQ(f.FieldReadI("A", 0), 1); // rewound
}

TEST_F(RyxFileTest, BlocksNestedPastTheLimitAreCorrupt)
{
    const int depth = YRyxFieldList::kMaxDepth + 1;
    const Bytes file = OldBinaryFile(
        [&](RecordBuilder& r)
        {
            for (int d = 0; d < depth; ++d)
                r.Begin("L");
            for (int d = 0; d < depth; ++d)
                r.BlockEnd().End();
        });
    const std::string path = Path("nested.ryx");
    WriteBytes(path, file);
    YRyx f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str(), false, true, nullptr)) << f.GetLastErrorString();
    int entered = 0;
    while (f.FieldReadBegin("L") && f.FieldReadBlockBegin())
        ++entered;
    EXPECT_EQ(entered, YRyxFieldList::kMaxDepth);
    EXPECT_EQ(f.GetLastErrorID(), YRyx::eFileCorrupted);
}

// ---- opening and creating ----

TEST_F(RyxFileTest, OpeningByNameAndDataFolder)
{
    const std::string base = Path("scene");
    WriteRyx(base + ".ryx", false, 6000,
             [](YRyx& f)
             {
                 f.FieldWriteBegin("From");
                 f.FieldWriteC("file");
                 f.FieldWriteEnd();
             });
    YRyx f;
    ASSERT_TRUE(f.ProjectOpen((base + ".ryx").c_str(), false, true, nullptr));
    EXPECT_STREQ(f.FieldReadC("From", ""), "file");
    EXPECT_STREQ(f.GetFilename(), "scene.ryx");
    EXPECT_EQ(f.GetOpenMode(), YRyx::eOpenReadWrite);
    EXPECT_STREQ(f.GetDataDirectory(false), "");
    // The file named, as named: no extension is added, and a missing name is the one named.
    std::filesystem::copy_file(base + ".ryx", base + ".bin");
    ASSERT_TRUE(f.ProjectOpen((base + ".bin").c_str(), false, true, nullptr));
    EXPECT_STREQ(f.GetFilename(), "scene.bin");
    EXPECT_FALSE(f.ProjectOpen(base.c_str(), false, true, nullptr));
    EXPECT_EQ(std::string(f.GetLastErrorString()), "Cannot open file \"" + base + "\" for reading (No such file or directory).");

    // A data folder is read in the file's place: "Project.txt", else "Project.bin".
    ASSERT_EQ(mkdir((base + ".ryd").c_str(), 0755), 0);
    ASSERT_EQ(chmod((base + ".ryd").c_str(), 0755), 0); // whatever the umask
    WriteRyx(base + ".ryd/Project.bin", true, 6000,
             [](YRyx& w)
             {
                 w.FieldWriteBegin("From");
                 w.FieldWriteC("bin");
                 w.FieldWriteEnd();
             });
    ASSERT_TRUE(f.ProjectOpen((base + ".RYX").c_str(), false, true, nullptr));
    EXPECT_STREQ(f.FieldReadC("From", ""), "bin");
    EXPECT_STREQ(f.GetFilename(), "Project");
    EXPECT_EQ(std::string(f.GetDataDirectory(false)), base + ".ryd/");
    // A name of another extension is never read from the data folder of its stem, which may be
    // a ".ryx" file's.
    ASSERT_TRUE(f.ProjectOpen((base + ".bin").c_str(), false, true, nullptr));
    EXPECT_STREQ(f.FieldReadC("From", ""), "file");
    EXPECT_STREQ(f.GetFilename(), "scene.bin");
    // The folder is read only in place of a file that is not there: beside the file named, it
    // never takes the file's place, whatever it holds.
    ASSERT_TRUE(f.ProjectOpen((base + ".ryx").c_str(), false, true, nullptr));
    EXPECT_STREQ(f.FieldReadC("From", ""), "file");
    EXPECT_STREQ(f.GetFilename(), "scene.ryx");
    EXPECT_STREQ(f.GetNotice(), "");
    ASSERT_TRUE(f.ProjectOpen((base + ".RYX").c_str(), false, true, nullptr));
    EXPECT_EQ(std::string(f.GetNotice()), "The file " + base + ".RYX is not there: the project kept in its data folder, " +
                                              base + ".ryd/Project.bin, was read");
    std::filesystem::copy_file(base + ".ryx", base + ".ryd/Project.txt");
    ASSERT_TRUE(f.ProjectOpen((base + ".ryx").c_str(), false, true, nullptr));
    EXPECT_STREQ(f.FieldReadC("From", ""), "file");
    // A folder without a project, beside no file: the file named is what is missing.
    ASSERT_EQ(mkdir(Path("empty.ryd").c_str(), 0755), 0);
    EXPECT_FALSE(f.ProjectOpen(Path("empty.ryx").c_str(), false, true, nullptr));
    EXPECT_EQ(std::string(f.GetLastErrorString()),
              "Cannot open file \"" + Path("empty.ryx") + "\" for reading (No such file or directory).");
    ASSERT_EQ(rmdir(Path("empty.ryd").c_str()), 0);

    // What cannot be opened is said in one wording, with the system's reason: a missing file, a
    // folder (which would open and read nothing), a path under a file, an empty file.
    struct OpenCase
    {
        std::string name;
        std::string opened;
        std::string reason;
    };
    ASSERT_EQ(mkdir(Path("folder.ryx").c_str(), 0755), 0);
    WriteFile(Path("plain"), "x");
    WriteFile(Path("empty.ryx"), "");
    const OpenCase openCases[] = {
        {"missing.ryx", Path("missing.ryx"), "No such file or directory"},
        {"folder.ryx", Path("folder.ryx"), "Is a directory"},
        {"plain/below.ryx", Path("plain/below.ryx"), "Not a directory"},
    };
    for (const OpenCase& c : openCases)
    {
        EXPECT_FALSE(f.ProjectOpen(Path(c.name).c_str(), false, true, nullptr)) << c.name;
        EXPECT_EQ(f.GetLastErrorID(), YRyx::eFileNotOpened) << c.name;
        EXPECT_EQ(std::string(f.GetLastErrorString()),
                  "Cannot open file \"" + c.opened + "\" for reading (" + c.reason + ").");
        EXPECT_FALSE(f.ProjectOpenDirect(c.opened.c_str(), false, true, nullptr)) << c.name;
        EXPECT_EQ(std::string(f.GetLastErrorString()),
                  "Cannot open file \"" + c.opened + "\" for reading (" + c.reason + ").");
    }
    EXPECT_FALSE(f.ProjectOpen(Path("empty.ryx").c_str(), false, true, nullptr));
    EXPECT_EQ(f.GetLastErrorID(), YRyx::eFileCorrupted);
    EXPECT_EQ(std::string(f.GetLastErrorString()), "File is corrupted " + Path("empty.ryx") + ": the file is empty");

    // Read-only files open for reading.
    chmod((base + ".ryd/Project.txt").c_str(), 0444);
    if (geteuid() != 0)
    {
        ASSERT_TRUE(f.ProjectOpen((base + ".ryx").c_str(), false, true, nullptr));
        EXPECT_EQ(f.GetOpenMode(), YRyx::eOpenRead);
    }
}

// A data folder that others can write to, that another user owns, or that is a link may have been
// planted: the file itself is opened as if there were no folder, and the notice says so once.
TEST_F(RyxFileTest, ADataFolderNotTheUsersOwnIsPassedOver)
{
    const std::string base = Path("scene");
    const auto writeFrom = [](const std::string& path, bool binary, const char* from)
    {
        WriteRyx(path, binary, 6000,
                 [from](YRyx& f)
                 {
                     f.FieldWriteBegin("From");
                     f.FieldWriteC(from);
                     f.FieldWriteEnd();
                 });
    };
    writeFrom(base + ".ryx", true, "file");
    ASSERT_EQ(mkdir(Path("elsewhere").c_str(), 0755), 0);
    writeFrom(Path("elsewhere/Project.txt"), false, "planted");
    struct Case
    {
        const char* what;
        mode_t mode;      // 0: a link to "elsewhere"
        bool withProject; // an empty folder made the scene fail to open
        uid_t owner;      // (uid_t)-1: the user's own
    };
    std::vector<Case> cases = {{"writable by others", 0777, true, uid_t(-1)},
                               {"writable by the group", 0775, true, uid_t(-1)},
                               {"empty and writable by others", 0777, false, uid_t(-1)},
                               {"a link", 0, true, uid_t(-1)}};
    if (geteuid() == 0) cases.push_back({"another user's", 0755, true, 65534});
    const std::string folder = base + ".ryd";
    const std::string notice =
        "The folder " + folder +
        "/ was not used: it is a link, belongs to another user, or others can write to it";
    const std::string aside = Path("aside.ryx");
    for (const Case& c : cases)
    {
        std::filesystem::remove_all(folder);
        if (c.mode == 0)
        {
            std::filesystem::create_directory_symlink(Path("elsewhere"), folder);
        }
        else
        {
            ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
            if (c.withProject)
                std::filesystem::copy_file(Path("elsewhere/Project.txt"), folder + "/Project.txt");
            ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
            if (c.owner != uid_t(-1))
            {
                ASSERT_EQ(chown(folder.c_str(), c.owner, gid_t(-1)), 0);
            }
        }
        YRyx f;
        // Beside the file, the folder is not even looked at.
        ASSERT_TRUE(f.ProjectOpen((base + ".ryx").c_str(), false, true, nullptr))
            << c.what << ": " << f.GetLastErrorString();
        EXPECT_STREQ(f.FieldReadC("From", ""), "file") << c.what;
        EXPECT_STREQ(f.GetFilename(), "scene.ryx") << c.what;
        EXPECT_STREQ(f.GetNotice(), "") << c.what;
        EXPECT_STREQ(f.GetDataDirectory(false), "") << c.what;
        // In place of a missing file, it is passed over: the file named is what is missing.
        ASSERT_EQ(rename((base + ".ryx").c_str(), aside.c_str()), 0);
        EXPECT_FALSE(f.ProjectOpen((base + ".ryx").c_str(), false, true, nullptr)) << c.what;
        EXPECT_EQ(std::string(f.GetLastErrorString()),
                  "Cannot open file \"" + base + ".ryx\" for reading (No such file or directory).")
            << c.what;
        EXPECT_EQ(std::string(f.GetNotice()), notice) << c.what;
        ASSERT_EQ(rename(aside.c_str(), (base + ".ryx").c_str()), 0);
    }
    // The notice belongs to the file it was said for.
    std::filesystem::remove_all(folder);
    YRyx f;
    ASSERT_TRUE(f.ProjectOpen((base + ".ryx").c_str(), false, true, nullptr));
    EXPECT_STREQ(f.GetNotice(), "");

    // Saving removes the older version of the project from the user's own data folder, whatever
    // its mode, never from another user's.
    if (geteuid() != 0) return;
    for (const uid_t owner : {geteuid(), uid_t(65534)})
    {
        std::filesystem::remove_all(folder);
        ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
        ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
        std::filesystem::copy_file(Path("elsewhere/Project.txt"), folder + "/Project.txt");
        ASSERT_EQ(chown(folder.c_str(), owner, gid_t(-1)), 0);
        ASSERT_TRUE(f.ProjectCreate((base + ".ryx").c_str(), true, false, nullptr));
        ASSERT_TRUE(f.ProjectClose());
        EXPECT_EQ(Exists(folder + "/Project.txt"), owner != geteuid()) << owner;
    }
}

TEST_F(RyxFileTest, CreatingReplacesTheFileOnlyWhenDone)
{
    const std::string target = Path("scene.ryx");
    WriteFile(target, "old");
    chmod(target.c_str(), 0640);
    ASSERT_EQ(mkdir(Path("scene.ryd").c_str(), 0777), 0);
    // The older version of the project in its data folder goes when the file is in place; the
    // user's own files there, a link among them, stay, and so does the folder.
    WriteRyx(Path("scene.ryd/Project.txt"), false, 6000, [](YRyx&) {});
    WriteFile(Path("outside"), "keep");
    std::filesystem::create_symlink(Path("outside"), Path("scene.ryd/link"));
    WriteFile(Path("scene.ryd/notes.txt"), "the user's");

    YRyx f;
    ASSERT_TRUE(f.ProjectCreate(target.c_str(), true, false, nullptr));
    EXPECT_EQ(ReadFile(target), "old"); // nothing replaced before the close
    EXPECT_TRUE(Exists(Path("scene.ryd")));
    f.FieldWriteBegin("New");
    f.FieldWriteEnd();
    EXPECT_TRUE(f.ProjectClose());
    EXPECT_NE(ReadFile(target), "old");
    EXPECT_FALSE(Exists(Path("scene.ryd/Project.txt")));
    EXPECT_EQ(ReadFile(Path("scene.ryd/notes.txt")), "the user's");
    EXPECT_TRUE(std::filesystem::is_symlink(Path("scene.ryd/link")));
    EXPECT_EQ(ReadFile(Path("outside")), "keep");
    struct stat status;
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    // A folder that held only the older version goes with it.
    std::filesystem::remove(Path("scene.ryd/link"));
    std::filesystem::remove(Path("scene.ryd/notes.txt"));
    WriteRyx(Path("scene.ryd/Project.bin"), true, 6000, [](YRyx&) {});
    ASSERT_TRUE(f.ProjectCreate(target.c_str(), true, false, nullptr));
    f.FieldWriteBegin("New");
    f.FieldWriteEnd();
    EXPECT_TRUE(f.ProjectClose());
    EXPECT_FALSE(Exists(Path("scene.ryd")));
    EXPECT_EQ(EntryCount(), 2u); // the file and "outside"
    ASSERT_TRUE(f.ProjectOpen(target.c_str(), false, true, nullptr));
    EXPECT_EQ(f.FieldGetInstanceCount("New"), 1);
    f.ProjectClose();

    // Another name is written as given, and neither the ".ryx" file of its stem nor that file's
    // data folder is touched.
    ASSERT_EQ(mkdir(Path("scene.ryd").c_str(), 0777), 0);
    ASSERT_TRUE(f.ProjectCreate(Path("scene.bin").c_str(), true, false, nullptr));
    EXPECT_TRUE(f.ProjectClose());
    EXPECT_TRUE(Exists(Path("scene.bin")));
    EXPECT_TRUE(Exists(Path("scene.ryd")));
    EXPECT_EQ(ReadFile(target).substr(0, 5), ReadFile(Path("scene.bin")).substr(0, 5));
    std::filesystem::remove(Path("scene.bin"));
    std::filesystem::remove(Path("scene.ryd"));

    // Direct: the name as given ("tmp" or not), the data folder kept.
    ASSERT_EQ(mkdir(Path("direct.ryd").c_str(), 0777), 0);
    ASSERT_TRUE(f.ProjectCreateDirect(Path("direct").c_str(), false, false, nullptr));
    EXPECT_TRUE(f.ProjectClose());
    EXPECT_TRUE(Exists(Path("direct")));
    EXPECT_TRUE(Exists(Path("direct.ryd")));
    ASSERT_TRUE(f.ProjectCreate(Path("save.tmp").c_str(), false, false, nullptr));
    EXPECT_TRUE(f.ProjectClose());
    EXPECT_TRUE(Exists(Path("save.tmp")));

    // A folder that does not exist, or a folder in the file's place: error 4 with the system's
    // reason, nothing made anywhere.
    EXPECT_FALSE(f.ProjectCreate(Path("no/such/scene").c_str(), true, false, nullptr));
    EXPECT_EQ(f.GetLastErrorID(), YRyx::eFileNotCreated);
    EXPECT_EQ(std::string(f.GetLastErrorString()),
              "Cannot open file \"" + Path("no/such/scene") + "\" for writing (No such file or directory).");
    f.ProjectClose();
    ASSERT_EQ(mkdir(Path("taken.ryx").c_str(), 0755), 0);
    EXPECT_FALSE(f.ProjectCreate(Path("taken.ryx").c_str(), false, false, nullptr));
    EXPECT_EQ(std::string(f.GetLastErrorString()),
              "Cannot open file \"" + Path("taken.ryx") + "\" for writing (Is a directory).");
    f.ProjectClose();
    EXPECT_TRUE(std::filesystem::is_empty(Path("taken.ryx")));

    // An error left set before creating: no write happens, the file that is there stays.
    WriteFile(target, "old again");
    EXPECT_FALSE(f.ProjectCreate(target.c_str(), true, false, nullptr));
    EXPECT_FALSE(f.ProjectClose());
    EXPECT_EQ(ReadFile(target), "old again");
    EXPECT_EQ(EntryCount(), 6u); // scene.ryx, outside, direct, direct.ryd, save.tmp, taken.ryx
}

#if defined(__SANITIZE_ADDRESS__)
#define RYX_FILE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RYX_FILE_UNDER_ASAN 1
#endif
#endif

// Creates the file over one of the user's with only `margin` more address space than the process
// holds, and ends the process: 0 when the create failed saying memory and the file (and no reading),
// the user's file stayed and nothing was left beside it; 1 created, 2 no memory cause, 3 a reason
// for reading, 4 the user's file changed or something left, 5 no limit.
[[noreturn]] void RyxFileCreateUnderLimit(const std::string& folder, rlim_t margin)
{
    const std::string target = folder + "/mine.ryx";
    std::ofstream(target) << "the user's file";
    if (!LimitAddressSpace(margin)) _exit(5);
    int result = 0;
    {
        YRyx file;
        const bool created = file.ProjectCreate(target.c_str(), true, false, nullptr);
        const std::string error = file.GetLastErrorString();
        file.ProjectClose();
        std::fprintf(stderr, "%s\n", error.c_str());
        result = created ? 1
                 : error.find("Not enough memory") == std::string::npos || error.find(target) == std::string::npos ? 2
                 : error.find("for reading") != std::string::npos || error.find("cannot be read") != std::string::npos ? 3
                                                            : 0;
    }
    std::ifstream in(target);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t entries = 0;
    for (auto it = std::filesystem::directory_iterator(folder); it != std::filesystem::directory_iterator(); ++it)
        ++entries;
    if (result == 0 && (kept != "the user's file" || entries != 1)) result = 4;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored); // the fresh process's own folder
    _exit(result);
}

// A create that finds no memory for its file's layers says so, with the file, and never that the
// file cannot be read; the user's file stays. A fresh process (not a fork, whose freed memory
// the limit would not count) with a limited address space.
TEST_F(RyxFileTest, ACreateWithoutMemorySaysSo)
{
#ifdef RYX_FILE_UNDER_ASAN
    GTEST_SKIP() << "the address sanitizer reserves more address space than a limit can allow";
#endif
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const rlim_t margin : {rlim_t(64) << 10, rlim_t(512) << 10})
    {
        EXPECT_EXIT(RyxFileCreateUnderLimit(m_dir, margin), ::testing::ExitedWithCode(0), "memory")
            << "margin " << (margin >> 10) << " KB";
    }
    GTEST_FLAG_SET(death_test_style, style);
}

#undef RYX_FILE_UNDER_ASAN

// ---- creation time and identity ----

TEST_F(RyxFileTest, CreationTimeTextAndKeyText)
{
    struct Case
    {
        const char* text;
        const char* expected;
        const char* key;
    };
    const Case cases[] = {
        {"2024-05-06 07:08:09:123", "2024-05-06 07:08:09:123", "2024050607080912"},
        {"1999-12-31 23:59:59:999", "1999-12-31 23:59:59:999", "1999123123595999"},
        {"2001-2-3", "2001-02-03 07:08:09:123", "2001020307080912"}, // the rest keeps its values
        {"2001/02/03", "2001-05-06 07:08:09:123", "2001050607080912"},
        {"x", "2024-05-06 07:08:09:123", "2024050607080912"},
        {"12345-1-1  1:2:3:45", "12345-01-01 01:02:03:045", "2345010101020304"},
        {"-5-1-1 0:0:0:0", "-005-01-01 00:00:00:000", "9995010100000000"},
    };
    for (const Case& c : cases)
    {
        YRyx f;
        f.SetCreationTimeFields(FixedTime());
        f.SetCreationTime(c.text);
        EXPECT_EQ(std::string(f.GetCreationTime()), c.expected) << c.text;
        char key[16];
        f.GetKeyText(key);
        EXPECT_EQ(std::string(key, 16), c.key) << c.text;
    }
}

TEST_F(RyxFileTest, SourceCheckAgreesWithTheIdentityOfTheSameTime)
{
    const unsigned char key[16] = {'2', '0', '2', '4', '0', '5', '0', '6', '0', '7', '0', '8', '0', '9', '1', '2'};
    unsigned char block[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    unsigned char copy[16];
    std::memcpy(copy, block, 16);
    YRyx::EncryptSourceCheck(block, key);
    EXPECT_NE(std::memcmp(block, copy, 16), 0);
    YRyx::DecryptSourceCheck(block, key);
    EXPECT_EQ(std::memcmp(block, copy, 16), 0);

    YRyx f;
    f.SetCreationTimeFields(FixedTime());
    unsigned char identity[16];
    unsigned char check[16];
    f.CreateIdentity(identity);
    f.CreateSourceCheck(check);
    EXPECT_TRUE(f.TestSourceCheck(check, identity));
    check[15] ^= 1;
    EXPECT_FALSE(f.TestSourceCheck(check, identity));
    check[15] ^= 1;
    f.SetCreationTime("2024-05-06 07:08:09:133"); // another hundredth: another key
    EXPECT_FALSE(f.TestSourceCheck(check, identity));
}

TEST_F(RyxFileTest, CreateTakesTheTimeNowAndDirectKeepsIt)
{
    YRyx f;
    f.SetCreationTimeFields(FixedTime());
    ASSERT_TRUE(f.ProjectCreateDirect(Path("a.ryx").c_str(), true, false, nullptr));
    EXPECT_EQ(f.GetCreationTimeFields().year, 2024);
    f.ProjectClose();
    ASSERT_TRUE(f.ProjectCreate(Path("b.ryx").c_str(), true, false, nullptr));
    EXPECT_GE(f.GetCreationTimeFields().year, 2020);
    EXPECT_LT(f.GetCreationTimeFields().millisecond, 1000);
    f.ProjectClose();
    // Each file's sections read back with the time they were written with.
    YRyx back;
    ASSERT_TRUE(back.ProjectOpen(Path("a.ryx").c_str(), false, true, nullptr));
    EXPECT_EQ(std::string(back.GetCreationTime()), "2024-05-06 07:08:09:123");
}

} // namespace
