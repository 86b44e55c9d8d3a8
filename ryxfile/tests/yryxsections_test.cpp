// Extension sections of binary files: written after the main section, plain and enciphered,
// appended to an opened file, replacing its last section and removed; the upgrade of old files
// opened for writing; in-place writes the device refuses, which leave the file as it was; and the
// multi-section fixtures (good ones for the damage sweep, "_bad_" ones that must fail with error 0).
#include "ryxfile/tests/yryxtestutil.h"
#include "ryxfile/yryxformatconstants.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace ryxsdk_600;
using namespace ryxtest;

namespace
{
class RyxSectionsTest : public TempFolderTest
{
protected:
    // Opens path so that it can only be read: no write permission, and the super-user (who
    // writes anyway) opens it as the unprivileged user "nobody".
    bool OpenReadOnly(YRyx& file, const std::string& path, bool openMain)
    {
        chmod(path.c_str(), 0444);
        chmod(m_dir.c_str(), 0755);
        const bool root = geteuid() == 0;
        if (root)
        {
            EXPECT_EQ(seteuid(65534), 0);
        }
        const bool opened = file.ProjectOpenDirect(path.c_str(), false, openMain, nullptr);
        if (root)
        {
            EXPECT_EQ(seteuid(0), 0);
        }
        chmod(path.c_str(), 0644);
        return opened;
    }
};

// A section's document: where it is, values of several kinds and a block.
std::vector<RyxField> SectionsDocument(const std::string& where)
{
    return {RyxField("Where", {Text('S', where)}),
            RyxField("Values", {Int('I', -7), Real('D', 2.5), Text('R', std::string("\0\x01::", 4))}),
            RyxField("Block", {Text('S', "Model::" + where)}, true,
                     {RyxField("Inner", {Int('L', 1LL << 40)}), RyxField("Empty", {}, true)})};
}

// Writes a section's document with its label.
void WriteSection(YRyx& file, const std::string& where)
{
    WriteDocument(file, SectionsDocument(where));
}

// The labels of every section of a file, read through the file object ("!" for a section that
// does not open, with the error after it).
std::string Sections(const std::string& path)
{
    YRyx file;
    if (!file.ProjectOpen(path.c_str(), false, false, nullptr))
        return "!" + std::to_string(file.GetLastErrorID());
    std::string labels;
    for (int s = 0; s <= file.ProjectGetExtensionSectionCount(); ++s)
    {
        if (!file.ProjectOpenSection(s)) return labels + "!" + std::to_string(file.GetLastErrorID());
        labels += std::string(labels.empty() ? "" : ",") + file.FieldReadC("Where", "?");
        file.ProjectCloseSection();
    }
    return labels;
}

// Creates path with a main section and one extension section per further label.
void CreateWithSections(const std::string& path, bool enciphered, const std::vector<std::string>& labels)
{
    YRyx file;
    file.SetCreationTimeFields(FixedTime());
    ASSERT_TRUE(file.ProjectCreateDirect(path.c_str(), true, enciphered, nullptr));
    WriteSection(file, labels[0]);
    for (size_t s = 1; s < labels.size(); ++s)
    {
        file.ProjectCloseSection();
        ASSERT_TRUE(file.ProjectCreateExtensionSection(s % 2 == 0)) << file.GetLastErrorString();
        WriteSection(file, labels[s]);
    }
    ASSERT_TRUE(file.ProjectClose()) << file.GetLastErrorString();
}

// Opens path for reading and writing (reading its main section first, which upgrades an old file)
// and adds a section with a document, then closes the file; the error left after closing the
// section, or 100 more than the error when no section could be started.
int AddSection(const std::string& path, bool replaceLast, const std::string& where, int rawBytes = 0,
               bool readMain = true)
{
    YRyx file;
    EXPECT_TRUE(file.ProjectOpen(path.c_str(), false, readMain, nullptr)) << file.GetLastErrorString();
    file.ProjectCloseSection();
    if (!file.ProjectCreateExtensionSection(replaceLast)) return 100 + file.GetLastErrorID();
    WriteSection(file, where);
    if (rawBytes > 0)
    {
        const std::string raw(size_t(rawBytes), 'r');
        file.FieldWriteBegin("Media");
        file.FieldWriteR(raw.data(), rawBytes);
        file.FieldWriteEnd();
    }
    file.ProjectCloseSection();
    const int error = file.GetLastErrorID();
    file.ProjectClose();
    return error;
}

TEST_F(RyxSectionsTest, CreatedFilesWithExtensionSectionsReadBack)
{
    for (const bool enciphered : {false, true})
    {
        const std::string path = Path(enciphered ? "cipher.ryx" : "plain.ryx");
        CreateWithSections(path, enciphered, {"main", "first", "second"});
        YRyx file;
        ASSERT_TRUE(file.ProjectOpen(path.c_str(), false, false, nullptr)) << file.GetLastErrorString();
        EXPECT_EQ(file.IsEnciphered(), enciphered);
        ASSERT_EQ(file.ProjectGetExtensionSectionCount(), 2);
        const char* const labels[] = {"main", "first", "second"};
        for (int s = 0; s < 3; ++s)
        {
            EXPECT_EQ(file.ProjectGetSectionVersion(s), 6000);
            ASSERT_TRUE(file.ProjectOpenSection(s)) << s;
            CheckDocument(file, SectionsDocument(labels[s]), labels[s]);
            EXPECT_STREQ(file.FieldReadC("CreationTime", ""), "2024-05-06 07:08:09:123");
            file.ProjectCloseSection();
        }
        // Every section's records are enciphered: none of their names shows in the bytes.
        const Bytes bytes = ReadBytes(path);
        EXPECT_EQ(Count(bytes, "FileId"), enciphered ? 0u : 3u);
        EXPECT_EQ(Count(bytes, "Where"), enciphered ? 0u : 3u);
        EXPECT_EQ(Count(bytes, "RYXHeaderExtension"), 1u);
    }
}

TEST_F(RyxSectionsTest, ExtensionSectionsOnlyWhereTheyFit)
{
    YRyx file;
    ASSERT_TRUE(file.ProjectCreateDirect(Path("a.ryx").c_str(), true, false, nullptr));
    EXPECT_FALSE(file.ProjectCreateExtensionSection(false)); // the main section is open
    file.ProjectCloseSection();
    ASSERT_TRUE(file.ProjectCreateExtensionSection(false));
    EXPECT_FALSE(file.ProjectCreateExtensionSection(false)); // one section at a time
    EXPECT_FALSE(file.ProjectRemoveLastExtensionSection());  // created files only grow
    file.ProjectCloseSection();
    file.FieldWriteBegin(nullptr); // a misuse error: every write stops until it is cleared
    EXPECT_FALSE(file.ProjectCreateExtensionSection(false));
    file.GetError().ClearLastError();
    EXPECT_TRUE(file.ProjectCreateExtensionSection(false));
    EXPECT_TRUE(file.ProjectClose());
    EXPECT_EQ(Sections(Path("a.ryx")), "?,?,?");

    ASSERT_TRUE(file.ProjectCreateDirect(Path("b.ryx").c_str(), false, false, nullptr));
    file.ProjectCloseSection();
    EXPECT_FALSE(file.ProjectCreateExtensionSection(false)); // ASCII files have one section
    file.ProjectClose();

    // An enciphered file opened for writing: its cipher layer only reads.
    CreateWithSections(Path("c.ryx"), true, {"main", "first"});
    EXPECT_EQ(AddSection(Path("c.ryx"), false, "more"), 100 - 1); // refused, no error set
    ASSERT_TRUE(file.ProjectOpen(Path("c.ryx").c_str(), false, false, nullptr));
    EXPECT_EQ(file.GetOpenMode(), YRyx::eOpenReadWrite);
    EXPECT_FALSE(file.ProjectRemoveLastExtensionSection());
    file.ProjectClose();
    EXPECT_EQ(Sections(Path("c.ryx")), "main,first");

    // Read only: nothing is added or removed.
    CreateWithSections(Path("d.ryx"), false, {"main", "first"});
    const Bytes before = ReadBytes(Path("d.ryx"));
    ASSERT_TRUE(OpenReadOnly(file, Path("d.ryx"), false));
    EXPECT_EQ(file.GetOpenMode(), YRyx::eOpenRead);
    EXPECT_FALSE(file.ProjectCreateExtensionSection(false));
    EXPECT_FALSE(file.ProjectRemoveLastExtensionSection());
    file.ProjectClose();
    EXPECT_EQ(ReadBytes(Path("d.ryx")), before);
}

TEST_F(RyxSectionsTest, AppendReplaceAndRemoveOnAnOpenedFile)
{
    const std::string path = Path("scene.ryx");
    const Bytes mainOnly = WriteRyx(path, true, 6000, [](YRyx& f) { WriteSection(f, "main"); });
    EXPECT_EQ(AddSection(path, true, "first"), -1); // nothing to replace: appended
    const Bytes withFirst = ReadBytes(path);
    EXPECT_EQ(AddSection(path, false, "second"), -1);
    EXPECT_EQ(Sections(path), "main,first,second");
    const Bytes withSecond = ReadBytes(path);
    EXPECT_EQ(Bytes(withSecond.begin(), withSecond.begin() + std::ptrdiff_t(withFirst.size())), withFirst);

    // The sections added carry the creation time last read, not the time of the change.
    YRyx file;
    ASSERT_TRUE(file.ProjectOpen(path.c_str(), false, false, nullptr));
    ASSERT_TRUE(file.ProjectOpenExtensionSection(1));
    CheckDocument(file, SectionsDocument("second"), "second");
    EXPECT_STREQ(file.FieldReadC("CreationTime", ""), "2024-05-06 07:08:09:123");
    file.ProjectClose();

    EXPECT_EQ(AddSection(path, true, "third"), -1);
    EXPECT_EQ(Sections(path), "main,first,third");

    ASSERT_TRUE(file.ProjectOpen(path.c_str(), false, false, nullptr));
    EXPECT_TRUE(file.ProjectRemoveLastExtensionSection());
    EXPECT_EQ(file.ProjectGetExtensionSectionCount(), 1);
    EXPECT_TRUE(file.ProjectOpenExtensionSection(0));
    EXPECT_FALSE(file.ProjectRemoveLastExtensionSection()); // a section is open
    file.ProjectCloseSection();
    EXPECT_EQ(ReadBytes(path), withFirst);
    EXPECT_TRUE(file.ProjectRemoveLastExtensionSection());
    EXPECT_FALSE(file.ProjectRemoveLastExtensionSection()); // the main section stays
    EXPECT_EQ(ReadBytes(path), mainOnly);
    // Removed and added again in one session.
    ASSERT_TRUE(file.ProjectCreateExtensionSection(true));
    WriteSection(file, "again");
    file.ProjectClose();
    EXPECT_EQ(Sections(path), "main,again");
}

TEST_F(RyxSectionsTest, OldFilesAreUpgradedOnlyWhenOpenedForWriting)
{
    const Bytes old = OldBinaryFile([](RecordBuilder& r) { r.Begin("A").I(1).End(); });
    const std::string path = Path("old.ryx");

    // Read only, or read and write without the main section open: untouched.
    WriteBytes(path, old);
    YRyx file;
    ASSERT_TRUE(OpenReadOnly(file, path, true));
    file.ProjectCloseSection();
    file.ProjectClose();
    ASSERT_TRUE(file.ProjectOpen(path.c_str(), false, false, nullptr));
    file.ProjectClose();
    EXPECT_EQ(ReadBytes(path), old);

    // Read and write with the main section open: the identity records, the null record, the
    // source check and the trailer go over the old null record.
    file.SetCreationTimeFields(FixedTime());
    ASSERT_TRUE(file.ProjectOpen(path.c_str(), false, true, nullptr));
    EXPECT_EQ(file.FieldReadI("A", 0), 1);
    file.ProjectCloseSection();
    EXPECT_EQ(file.GetLastErrorID(), -1);
    const Bytes upgraded = ReadBytes(path);
    EXPECT_EQ(Bytes(upgraded.begin(), upgraded.begin() + std::ptrdiff_t(old.size() - 13)),
              Bytes(old.begin(), old.end() - 13));
    EXPECT_EQ(upgraded.size() % 16, 0u);
    EXPECT_EQ(Count(upgraded, "FileId"), 1u);
    // The main section, parsed again, has its identity now: no second upgrade.
    ASSERT_TRUE(file.ProjectOpenMainSection()) << file.GetLastErrorString();
    EXPECT_STREQ(file.FieldReadC("CreationTime", ""), "2024-05-06 07:08:09:123");
    EXPECT_EQ(file.FieldReadI("A", 0), 1);
    file.ProjectClose();
    EXPECT_EQ(ReadBytes(path), upgraded);
    EXPECT_TRUE(OpenAndWalk(upgraded).ok);

    // An old file that gets an extension section without being upgraded: its main section's
    // trailer first.
    WriteBytes(path, old);
    EXPECT_EQ(AddSection(path, false, "first", 0, false), -1);
    EXPECT_EQ(AddSection(path, true, "second", 0, false), -1);
    YRyx back;
    ASSERT_TRUE(back.ProjectOpen(path.c_str(), false, true, nullptr)) << back.GetLastErrorString();
    EXPECT_EQ(back.FieldReadI("A", 0), 1);
    EXPECT_EQ(back.ProjectGetExtensionSectionCount(), 1);
    EXPECT_EQ(back.ProjectGetSectionVersion(0), 4000);
    back.ProjectClose();
    const Bytes extended = ReadBytes(path);
    EXPECT_EQ(Bytes(extended.begin(), extended.begin() + std::ptrdiff_t(old.size())), old);
}

// Old files that open although they do not end with their main list's null record: the upgrade
// would overwrite their last bytes, so they stay as they are.
TEST_F(RyxSectionsTest, OldFilesWithADamagedEndAreNotUpgraded)
{
    const Bytes old = OldBinaryFile([](RecordBuilder& r) { r.Begin("A").I(1).End(); });
    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    ASSERT_GT(old.size(), 5u);
    Bytes cut(old.begin(), old.end() - 5);
    Bytes dirty = old;
    dirty[dirty.size() - 3] = 0x7F;
    const Case cases[] = {{"null record cut short", cut},
                          {"null record with bytes after its end word", dirty}};
    for (const Case& c : cases)
    {
        const std::string path = Path("damaged.ryx");
        WriteBytes(path, c.bytes);
        YRyx file;
        ASSERT_TRUE(file.ProjectOpen(path.c_str(), false, true, nullptr)) << c.what;
        EXPECT_EQ(file.FieldReadI("A", 0), 1) << c.what;
        file.ProjectClose();
        EXPECT_EQ(ReadBytes(path), c.bytes) << c.what;
    }
}

// Writes into an opened file that the device refuses (a file size limit just above the file's
// size) are undone when the section closes: error 11, and the file reads as its earlier sections.
TEST_F(RyxSectionsTest, RefusedInPlaceWritesLeaveTheEarlierSections)
{
    const Bytes old = OldBinaryFile([](RecordBuilder& r) { r.Begin("A").I(1).End(); });
    struct Case
    {
        const char* what;
        bool oldFile;
        std::function<int(const std::string&)> change;
        const char* sections; // what the file reads as afterwards
    };
    const Case cases[] = {
        {"append, cut off at once", false,
         [](const std::string& p) { return AddSection(p, false, "more", 2 << 20); }, "main,first"},
        {"append, cut off at write-back", false,
         [](const std::string& p) { return AddSection(p, false, "more", 200 << 10); }, "main,first"},
        {"replace", false, [](const std::string& p) { return AddSection(p, true, "more", 200 << 10); },
         "main"},
        {"append to an old file", true,
         [](const std::string& p) { return AddSection(p, false, "more", 200 << 10, false); }, "?"},
        {"upgrade of an old file", true,
         [](const std::string& p)
         {
             YRyx file;
             EXPECT_TRUE(file.ProjectOpen(p.c_str(), false, true, nullptr));
             file.ProjectCloseSection();
             return file.GetLastErrorID();
         },
         "?"},
    };
    for (const Case& c : cases)
    {
        const std::string path = Path("scene.ryx");
        if (c.oldFile)
            WriteBytes(path, old);
        else
            CreateWithSections(path, false, {"main", "first"});
        const Bytes before = ReadBytes(path);
        int error = -1;
        {
            const FileSizeLimit limit(before.size() + 20);
            error = c.change(path);
        }
        EXPECT_EQ(error, YRyx::eNoSpaceLeftOnDevice) << c.what;
        const Bytes after = ReadBytes(path);
        EXPECT_EQ(after, Bytes(before.begin(), before.begin() + std::ptrdiff_t(after.size()))) << c.what;
        EXPECT_EQ(Sections(path), c.sections) << c.what;
        // Nothing is left half done: the change goes through once the device takes it.
        EXPECT_EQ(c.change(path), -1) << c.what;
        EXPECT_TRUE(OpenAndWalk(ReadBytes(path)).ok) << c.what;
    }
}

// ---- fixtures ----

// The multi-section fixtures: the damage sweep reads them, and each "_bad_" one must fail to open
// with error 0 in some section.
Bytes SectionsFile(const std::string& folder, bool enciphered)
{
    const std::string path = folder + "/fixture.ryx";
    YRyx file;
    file.SetCreationTimeFields(FixedTime());
    EXPECT_TRUE(file.ProjectCreateDirect(path.c_str(), true, enciphered, nullptr));
    const char* const labels[] = {"main", "first", "second"};
    for (int s = 0; s < (enciphered ? 2 : 3); ++s)
    {
        if (s > 0)
        {
            file.ProjectCloseSection();
            EXPECT_TRUE(file.ProjectCreateExtensionSection(false));
        }
        file.FieldWriteBegin("Where");
        file.FieldWriteC(labels[s]);
        file.FieldWriteEnd();
        file.FieldWriteObjectBegin("Model", "Model::Cube", "Mesh");
        file.FieldWriteBegin("Values");
        file.FieldWriteI(s);
        file.FieldWriteD(0.5);
        file.FieldWriteEnd();
        file.FieldWriteObjectEnd();
        if (s == 1)
        {
            EXPECT_TRUE(file.WritePassword("pw"));
        }
    }
    EXPECT_TRUE(file.ProjectClose());
    return ReadBytes(path);
}

void SetDistance(Bytes& bytes, size_t trailer, uint32_t distance)
{
    for (int k = 0; k < 4; ++k)
        bytes[trailer + size_t(k)] = uint8_t(distance >> (24 - 8 * k));
}

struct FixtureRecipe
{
    const char* name;
    std::function<Bytes(const std::string& folder)> make;
};

std::vector<FixtureRecipe> SectionGoodFixtures()
{
    return {{"ryx_sections.bin", [](const std::string& folder) { return SectionsFile(folder, false); }},
            {"ryx_enciphered.bin", [](const std::string& folder) { return SectionsFile(folder, true); }}};
}

std::vector<FixtureRecipe> SectionBadFixtures()
{
    return {
        {"ryxsections_bad_trailer_loop.bin",
         [](const std::string&)
         {
             // The last trailer points back into its own section: the section found there does
             // not parse.
             Bytes b = ReadFixture("ryx_sections.bin");
             SetDistance(b, b.size() - 144, 16);
             return b;
         }},
        {"ryxsections_bad_trailer_into_header.bin",
         [](const std::string&)
         {
             // An old main section and a section whose trailer points into the header: the walk
             // stops there, and bytes follow the old main section.
             Bytes b = AppendSection(OldBinaryFile([](RecordBuilder& r) { r.Begin("A").I(1).End(); }), 6000,
                                     true, [](RecordBuilder& r) { r.Begin("B").I(2).End(); });
             SetDistance(b, b.size() - 144, uint32_t(b.size() - 144 - 10));
             return b;
         }},
        {"ryxcipher_bad_key_block_cut.bin",
         [](const std::string&)
         {
             const Bytes good = ReadFixture("ryx_enciphered.bin");
             return Bytes(good.begin(), good.begin() + std::ptrdiff_t(KeyBlockOffset(good) + 100));
         }},
        {"ryxcipher_bad_region_cut.bin",
         [](const std::string&)
         {
             // Cut inside the third block of the main section, in its first record.
             const Bytes good = ReadFixture("ryx_enciphered.bin");
             return Bytes(good.begin(),
                          good.begin() + std::ptrdiff_t(KeyBlockOffset(good) + kRyxKeyBlockSize + 37));
         }},
    };
}

TEST_F(RyxSectionsTest, SectionFixtures)
{
    for (const FixtureRecipe& good : SectionGoodFixtures())
    {
        const Bytes written = good.make(m_dir);
        if (RewriteFixtures()) WriteBytes(DataPath(good.name), written);
        const Bytes fixture = ReadFixture(good.name);
        // The enciphered one has a random key block: only the plain one repeats byte for byte.
        if (Count(fixture, "FileId") > 0)
        {
            EXPECT_EQ(written, fixture) << good.name;
        }
        WriteBytes(Path("good.ryx"), fixture);
        EXPECT_EQ(Sections(Path("good.ryx")),
                  Count(fixture, "FileId") > 0 ? "main,first,second" : "main,first");
        EXPECT_TRUE(OpenAndWalk(fixture).ok) << good.name;
    }
    for (const FixtureRecipe& bad : SectionBadFixtures())
    {
        if (RewriteFixtures()) WriteBytes(DataPath(bad.name), bad.make(m_dir));
        int error = -1;
        EXPECT_FALSE(OpenAndWalk(ReadFixture(bad.name), &error).ok) << bad.name;
        EXPECT_EQ(error, YRyx::eFileCorrupted) << bad.name;
    }
}

} // namespace
