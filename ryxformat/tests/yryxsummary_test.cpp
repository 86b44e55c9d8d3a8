// The "Summary": what the writers put in it, the read options taken from it or computed from the
// main section (and the Summary added to a file the reader may write once it has read whole with
// its password), the rewrite of a
// file's Summary, take options with their take files, and the scene-info and thumbnail blocks.
#include "ryxformat/tests/ryxformattest.h"

#include "ryxformat/yryxreaderryx.h"
#include "scene/yryxentity.h"

#include <fcntl.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace
{
using namespace ryxformattest;
using ryxtest::Int;
using ryxtest::RyxField;
using ryxtest::RyxValue;
using ryxtest::Text;

// A field opens a nested block only when it has children, so a plain value is written without an
// empty block behind it.
RyxField SummaryField(const std::string& name, std::vector<RyxValue> values, std::vector<RyxField> children = {})
{
    return RyxField(name, std::move(values), !children.empty(), std::move(children));
}

// This one opens its block even when there are no children. The "no size" case of the thumbnail
// test needs that: its "Thumbnail" is an empty block, which SummaryField would write as a bare
// name.
RyxField SummaryBlock(const std::string& name, std::vector<RyxValue> values, std::vector<RyxField> children)
{
    return RyxField(name, std::move(values), true, std::move(children));
}

RyxField SummaryTime(const std::string& name, int64_t start, int64_t stop)
{
    return RyxField(name, {Int('T', start), Int('T', stop)});
}

// Options the reader of a file gives; null when it gives none.
class SummaryOptions
{
public:
    // The reader is built on the importer, so m_importer has to stay declared before m_reader, as
    // members are initialised in that order. The open is wrapped in a function because
    // OpenReadOnly has to run it itself, under the conditions it sets up.
    SummaryOptions(YRyxSdkManager& manager, const std::string& path, bool parse, bool readOnly = false,
                   const std::string& folder = "")
        : m_manager(manager), m_importer(manager.CreateYRyxImporter()), m_reader(manager, *m_importer)
    {
        auto open = [&] { return m_reader.FileOpen(path.c_str()); };
        const bool opened = readOnly ? OpenReadOnly(folder, path, open) : open();
        EXPECT_TRUE(opened) << path;
        // A null here means that the reader gave no options, so a caller checks Get() before using
        // the arrow, Counts or TakeTexts, none of which looks for null.
        m_options = dynamic_cast<YStreamOptionsRyx*>(m_reader.GetReadOptions(parse));
    }
    // The options are destroyed here because the reader hands them over to its caller. The file is
    // closed while the importer that the reader was built on still exists.
    ~SummaryOptions()
    {
        if (m_options != nullptr) m_options->Destroy(0);
        m_reader.FileClose();
        m_manager.DestroyYRyxImporter(m_importer);
    }
    YStreamOptionsRyx* operator->() const { return m_options; }
    YStreamOptionsRyx* Get() const { return m_options; }
    // Reads the document with the password, as the import does after asking for the options.
    bool Read(const char* password)
    {
        // The read gets options of its own, so those taken in the constructor stay as they were
        // and can be compared afterwards. It goes through the same m_reader, and so through the
        // file object that has already answered the question for the options.
        YStreamOptionsRyx* options = YStreamOptionsRyxCreate();
        options->mPassword = password;
        YRyxScene* scene = m_manager.CreateYRyxScene();
        const bool read = m_reader.Read(*scene, options);
        m_manager.DestroyYRyxScene(scene, true);
        options->Destroy(0);
        return read;
    }
    // The order of the counts can be read from CountedMainSection, whose answer is 3, 1, 2, 1, 3,
    // 2: models, devices, characters, actors, constraints and media clips.
    std::vector<int> Counts() const
    {
        std::vector<int> counts;
        for (uint32_t i = 0; i < YStreamOptionsRyx::eContentCountCount; ++i)
            counts.push_back(m_options->GetContentCount(i));
        return counts;
    }
    // Each take becomes name, import name, description, local start and stop, and the stop of the
    // reference span, with bars between. The take "A" of CountedMainSection gives "A|A|about
    // A|1-2|4"; its reference start of 3 is not part of the text, so no test here would notice a
    // change to it.
    std::vector<std::string> TakeTexts() const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < m_options->mTakeInfo.GetCount(); ++i)
        {
            const YRyxTakeInfo* take = m_options->mTakeInfo.GetAt(i);
            texts.push_back(std::string(take->mName.ToChars()) + "|" + take->mImportName.ToChars() + "|" +
                            take->mDescription.ToChars() + "|" + std::to_string(take->mLocalTimeSpan.GetStart().Get()) +
                            "-" + std::to_string(take->mLocalTimeSpan.GetStop().Get()) + "|" +
                            std::to_string(take->mReferenceTimeSpan.GetStop().Get()));
        }
        return texts;
    }

private:
    YRyxSdkManager& m_manager;
    YRyxImporter* m_importer;
    YRyxReaderRyx m_reader;
    YStreamOptionsRyx* m_options = nullptr;
};

class RyxSummaryTest : public RyxFormatTest
{
protected:
    // The version is fixed at 6000, and no Summary is written, so options for such a file have to
    // come from its main section. The password goes in after the document; null leaves the file
    // without one.
    std::string Written(const std::string& name, bool binary, const std::vector<RyxField>& main,
                        const char* password = nullptr)
    {
        ryxtest::WriteRyx(Path(name), binary, 6000,
                          [&](YRyx& file)
                          {
                              ryxtest::WriteDocument(file, main);
                              if (password != nullptr) file.WritePassword(password);
                          });
        return Path(name);
    }
};

TEST_F(RyxSummaryTest, WritersSummariseTheScene)
{
    YRyxScene* scene = manager->CreateYRyxScene();
    YRyxNode* a = manager->CreateYRyxNode("a");
    // The mark follows a colon at the end of this name, and that makes the scene a template. The
    // node sits below "a" and not directly under the root, so the writer has to search deeper than
    // the first level.
    YRyxNode* mark = manager->CreateYRyxNode("copy:~ryxexport~");
    scene->GetRootNode()->AddChild(a);
    a->AddChild(mark);
    scene->CreateCharacter("Hero");
    // Each take stands for one way its information can look: "Walk" has everything, "Hidden" is
    // not selected, "NoInfo" never gets a take info, and "Run" has one with only a name.
    for (const char* take : {"Walk", "Hidden", "NoInfo", "Run"})
        ASSERT_TRUE(scene->CreateTake(take));
    YRyxTakeInfo walk;
    walk.mName = "Walk";
    walk.mDescription = "walk \"fast\"";
    walk.mLocalTimeSpan = YTimeSpan(YTime(10), YTime(20));
    walk.mReferenceTimeSpan = YTimeSpan(YTime(5), YTime(25));
    walk.SetTakeThumbnail(MakeThumbnail(*manager, YRyxThumbnail::eRGB_24, YRyxThumbnail::e64x64));
    YRyxTakeInfo hidden;
    hidden.mName = "Hidden";
    hidden.mSelect = 0;
    YRyxTakeInfo run;
    run.mName = "Run";
    for (const YRyxTakeInfo* info : {&walk, &hidden, &run})
        ASSERT_TRUE(scene->SetTakeInfo(*info));
    scene->SetCurrentTake("Run");
    // No size is set on this thumbnail, so the writer has nothing to say how large its image is
    // and has to leave it out, while the title beside it is still written.
    YRyxThumbnail* unsized = manager->CreateYRyxThumbnail();
    scene->SetSceneInfo(MakeSceneInfo(*manager, {"Title"}, unsized));

    for (const RyxEncoding& encoding : kRyxEncodings)
    {
        if (!encoding.binary) continue;
        const std::string path = Path(std::string(encoding.name) + ".ryx");
        YRyxExporter* exporter = manager->CreateYRyxExporter();
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(encoding.exportRow);
        YStreamOptionsRyx* options = YStreamOptionsRyxCreate();
        // The file is protected, yet the options below are read without the password. The Summary
        // has to answer before one is given, as the importer needs it to know that a password must
        // be asked for.
        options->mPasswordProtected = 1;
        options->mPassword = "pw";
        ASSERT_TRUE(exporter->Export(*scene, options)) << encoding.name;
        EXPECT_EQ(options->mIsTemplate, 1) << encoding.name << ": the writer keeps what it found";
        options->Destroy(0);
        manager->DestroyYRyxExporter(exporter);

        // Parsing is off, so what is compared below can come only from the Summary that the writer
        // made.
        SummaryOptions read(*manager, path, false);
        ASSERT_NE(read.Get(), nullptr) << encoding.name;
        EXPECT_EQ(read->mIsTemplate, 1);
        EXPECT_EQ(read->mPasswordProtected, 1);
        // The two nodes are "a" and the marked one below it; the root is not counted. "Hero" is
        // the only other object in the scene and appears twice, as a character at index 2 and as a
        // constraint at index 4.
        EXPECT_EQ(read.Counts(), (std::vector<int>{2, 0, 1, 0, 1, 0})) << encoding.name;
        // "Default" and the one not selected are left out; the "Takes" section, written before,
        // gave the take without a description one, and both the default span of 0 to 1 second.
        EXPECT_EQ(read.TakeTexts(),
                  (std::vector<std::string>{"Walk|Walk|walk \"fast\"|10-20|25", "NoInfo|NoInfo||0-46186158000|46186158000",
                                            "Run|Run||0-46186158000|46186158000"}))
            << encoding.name;
        EXPECT_STREQ(read->mCurrentTakeName, "Run");
        ExpectSameThumbnail(walk.GetTakeThumbnail(), read->mTakeInfo.GetAt(0)->GetTakeThumbnail(), encoding.name);
        ASSERT_NE(read->mSceneInfo, nullptr);
        EXPECT_STREQ(read->mSceneInfo->mTitle, "Title");
        EXPECT_EQ(read->mSceneInfo->GetSceneThumbnail(), nullptr) << "a thumbnail without a size is not written";

        const ryxtest::Bytes bytes = ryxtest::ReadBytes(path);
        // In an enciphered file the names cannot be found by searching the raw bytes, so the
        // checks on the layout of the Summary stop here for it.
        if (encoding.enciphered) continue;
        // In the Summary, after the main section's "Takes".
        const ryxtest::Bytes summary(bytes.begin() + std::ptrdiff_t(ryxtest::Find(bytes, "Summary")), bytes.end());
        // The search starts at the word "Summary", because the "Takes" of the main section hold
        // the same two names earlier in the file. It checks an order that the options read back
        // would not show.
        EXPECT_LT(ryxtest::Find(summary, "Comments"), ryxtest::Find(summary, "LocalTime"));
        const std::string text = ryxtest::OpenAndWalk(bytes).text;
        EXPECT_NE(text.find("Version: \"100\""), std::string::npos) << "the content count's version is a text";
        const std::string sceneInfo = encoding.version5 ? "SceneInfo: \"SceneInfo::GlobalInfo\"\n"
                                                        : "SceneInfo: \"SceneInfo::GlobalInfo\", \"UserData\"\n";
        EXPECT_NE(text.find(sceneInfo), std::string::npos) << encoding.name << "\n" << text;
    }

    // A name that merely holds the mark is no template.
    mark->SetName("~ryxexport~copy");
    ASSERT_TRUE(ExportScene(*manager, *scene, YRyxExporter::eRyxBinary, Path("plain.ryx"), ""));
    SummaryOptions plain(*manager, Path("plain.ryx"), false);
    EXPECT_EQ(plain->mIsTemplate, 0);
    EXPECT_EQ(plain->mPasswordProtected, 0);
}

// A main section with every kind of content the options count.
std::vector<RyxField> CountedMainSection(const char* current)
{
    // The parts are chosen so that a simple count of records would go wrong. The constraints are
    // spread over two groups, 2 and 1, which makes 3; of the three videos only v1 and v3 are of
    // type "Clip", which makes 2. The type "userdata" is in lower case, since the reader accepts
    // it in any case, and take "B" has no block at all.
    return {
        SummaryField("Model", {Text('S', "Model::One")}, {SummaryField("Version", {Int('I', 1)})}),
        SummaryField("Model", {Text('S', "Model::Two:~ryxexport~")}),
        SummaryField("Model", {Text('S', "Model::Three")}),
        SummaryField("Device", {Text('S', "d")}),
        SummaryField("CHARACTER", {Text('S', "c1")}),
        SummaryField("CHARACTER", {Text('S', "c2")}),
        SummaryField("ACTOR", {Text('S', "a")}),
        SummaryBlock("Constraints", {},
                     {SummaryBlock("Group", {Text('S', "g1")},
                                   {SummaryField("Constraint", {Text('S', "x")}), SummaryField("Constraint", {Text('S', "y")})}),
                      SummaryBlock("Group", {Text('S', "g2")}, {SummaryField("Constraint", {Text('S', "z")})})}),
        SummaryBlock("Media", {},
                     {SummaryBlock("Video", {},
                                   {SummaryBlock("Video", {Text('S', "v1")}, {SummaryField("Type", {Text('S', "Clip")})}),
                                    SummaryBlock("Video", {Text('S', "v2")}, {SummaryField("Type", {Text('S', "Other")})}),
                                    SummaryBlock("Video", {Text('S', "v3")}, {SummaryField("Type", {Text('S', "Clip")})})})}),
        SummaryBlock("Takes", {},
                     {SummaryField("Current", {Text('S', current)}),
                      SummaryBlock("Take", {Text('S', "A")},
                                   {SummaryField("Comments", {Text('S', "about A")}), SummaryTime("LocalTime", 1, 2),
                                    SummaryTime("ReferenceTime", 3, 4)}),
                      SummaryField("Take", {Text('S', "B")})}),
        SummaryBlock("SceneGenericPersistence", {},
                     {SummaryBlock("SceneInfo", {Text('S', "SceneInfo::GlobalInfo")},
                                   {SummaryField("Type", {Text('S', "userdata")}),
                                    SummaryBlock("MetaData", {}, {SummaryField("Title", {Text('S', "From main")})})})}),
    };
}

// The same expectations are checked on options computed by parsing and on options taken from the
// Summary that a read has added, so the two ways cannot drift apart. The file is written anew for
// each case, since a former one may have added to it.
TEST_F(RyxSummaryTest, OptionsFromTheMainSectionAndTheSummaryAddedByAWholeRead)
{
    struct Case
    {
        const char* name;
        bool binary;
        bool readOnly;
        bool summaryAdded;
    };
    const Case cases[] = {
        {"binary read-write", true, false, true},
        {"binary read-only", true, true, false},
        {"ascii", false, false, false},
    };
    for (const Case& c : cases)
    {
        const std::string path = Written("main.ryx", c.binary, CountedMainSection("Nope"), c.binary ? "pw" : nullptr);
        const ryxtest::Bytes before = ryxtest::ReadBytes(path);
        {
            SummaryOptions without(*manager, path, false);
            EXPECT_EQ(without.Get(), nullptr) << c.name << ": no Summary and no parsing";
        }
        // Parsing is on for pass 0 only. On pass 1 a null result would mean that the read had
        // added no Summary, as the file had none to begin with.
        for (int pass = 0; pass < 2; ++pass)
        {
            // The first pass computes the options and writes nothing, nor does a read without the
            // password; a read with it adds the Summary, which the second pass finds.
            SummaryOptions read(*manager, path, pass == 0, c.readOnly, m_dir);
            ASSERT_NE(read.Get(), nullptr) << c.name << " " << pass;
            EXPECT_EQ(read.Counts(), (std::vector<int>{3, 1, 2, 1, 3, 2})) << c.name;
            EXPECT_EQ(read->mIsTemplate, 1) << c.name;
            EXPECT_EQ(read->mPasswordProtected, c.binary ? 1 : 0) << c.name;
            // Nothing is filled in for a take without times: "B" reads as 0-0 and 0. The
            // one-second span that the writers' test sees is put in by the writer, not by the
            // reader.
            EXPECT_EQ(read.TakeTexts(), (std::vector<std::string>{"A|A|about A|1-2|4", "B|B||0-0|0"})) << c.name;
            EXPECT_STREQ(read->mCurrentTakeName, "A") << c.name << ": a current take that names none is the first";
            ASSERT_NE(read->mSceneInfo, nullptr) << c.name;
            EXPECT_STREQ(read->mSceneInfo->mTitle, "From main") << c.name;
            // The second pass is there for the checks above; the bytes can no longer equal those
            // from before the Summary was added.
            if (pass == 1) break;
            EXPECT_TRUE(before == ryxtest::ReadBytes(path)) << c.name << ": asking for the options writes nothing";
            if (c.binary)
            {
                EXPECT_FALSE(read.Read("wrong")) << c.name;
                EXPECT_TRUE(before == ryxtest::ReadBytes(path)) << c.name << ": nor does a refused read";
            }
            EXPECT_TRUE(read.Read(c.binary ? "pw" : "")) << c.name;
            // Without an added Summary the second pass, which does not parse, would get no
            // options, so these cases end here and go on to the check that the file is unchanged.
            if (!c.summaryAdded) break;
        }
        // The file is opened once more on its own to count the sections behind the main one: 1
        // when the Summary was added, 0 otherwise. This tells an added section from options that
        // merely came out right.
        YRyx file;
        ASSERT_TRUE(file.ProjectOpen(path.c_str(), false, false, nullptr));
        EXPECT_EQ(file.ProjectGetExtensionSectionCount(), c.summaryAdded ? 1 : 0) << c.name;
        file.ProjectClose();
        if (!c.summaryAdded)
        {
            EXPECT_TRUE(before == ryxtest::ReadBytes(path)) << c.name << ": the file is unchanged";
        }
    }
}

// The access mode of this process's descriptor of the file; -1 when none is open on it.
int SummaryAccessOf(const std::string& path)
{
    // Each entry of this folder is a link from a descriptor number to the file it stands for. The
    // path is compared as text, so it has to be absolute and free of links itself. The result -1
    // is kept apart from O_RDONLY, which is 0 on Linux, so a file that is not open cannot pass for
    // one held for reading.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        std::error_code error;
        // The form with an error code does not throw: a descriptor whose link cannot be read gives
        // an empty path, which matches nothing, and the search goes on.
        if (std::filesystem::read_symlink(entry.path(), error).string() != path) continue;
        return fcntl(std::stoi(entry.path().filename().string()), F_GETFL) & O_ACCMODE;
    }
    return -1;
}

// A read holds its file for reading only (a host writing its answers to a descriptor the file took
// could not reach it); the file opens for writing just where its summary is added, and only when its
// name still leads to it: a file put in its place meanwhile is left alone, and so is the one read.
TEST_F(RyxSummaryTest, AReadHoldsItsFileForReadingAndWritesOnlyTheFileRead)
{
    for (const bool swapped : {false, true})
    {
        const std::string path = Written("held.ryx", true, CountedMainSection("A"), "pw");
        const ryxtest::Bytes before = ryxtest::ReadBytes(path);
        SummaryOptions read(*manager, path, true);
        ASSERT_NE(read.Get(), nullptr);
        // This is looked at between asking for the options and the read, while the reader holds
        // its file. A descriptor open for writing at this point would fail the test even if
        // nothing was ever written through it.
        EXPECT_EQ(SummaryAccessOf(path), O_RDONLY);
        if (swapped)
        {
            // A rename does not disturb an open descriptor: the reader goes on holding the first
            // file, now named aside.ryx, while the old name leads to the five bytes of "other".
            // The read below must still succeed from the file it holds and do without adding the
            // Summary.
            ASSERT_EQ(std::rename(path.c_str(), Path("aside.ryx").c_str()), 0);
            ryxtest::WriteBytes(path, ryxtest::Bytes{'o', 't', 'h', 'e', 'r'});
        }
        EXPECT_TRUE(read.Read("pw"));
        if (swapped)
        {
            EXPECT_TRUE(ryxtest::ReadBytes(path) == (ryxtest::Bytes{'o', 't', 'h', 'e', 'r'}));
            EXPECT_TRUE(ryxtest::ReadBytes(Path("aside.ryx")) == before);
        }
        else
            EXPECT_NE(ryxtest::OpenAndWalk(ryxtest::ReadBytes(path)).text.find("Summary"), std::string::npos);
    }
}

TEST_F(RyxSummaryTest, AnOldFileGetsItsSummaryOnlyAfterACompleteTrailer)
{
    const Bytes old = ryxtest::OldBinaryFile([](ryxtest::RecordBuilder& b) { b.Begin("Model").S("Model::A").End(); });
    const std::string path = Path("old.ryx");
    ryxtest::WriteBytes(path, old);
    {
        // The disk refuses the append: the read still succeeds, and the file reads as before.
        FileSizeLimit limit(old.size() + 40);
        SummaryOptions read(*manager, path, true);
        ASSERT_NE(read.Get(), nullptr);
        EXPECT_EQ(read.Counts()[0], 1);
        EXPECT_TRUE(read.Read(""));
    }
    // A Summary cut short must not stay behind in a form that spoils the file, so the whole file
    // is walked again after the refused append.
    EXPECT_TRUE(ryxtest::OpenAndWalk(ryxtest::ReadBytes(path)).ok);
    {
        SummaryOptions read(*manager, path, true);
        ASSERT_NE(read.Get(), nullptr);
        EXPECT_TRUE(read.Read(""));
    }
    const ryxtest::RyxWalk walk = ryxtest::OpenAndWalk(ryxtest::ReadBytes(path));
    EXPECT_TRUE(walk.ok);
    EXPECT_NE(walk.text.find("Summary"), std::string::npos) << walk.text;
    // With parsing off, the count of 1 has to come from the Summary just added, and it must agree
    // with the count that parsing gave for the single "Model" record.
    SummaryOptions fromSummary(*manager, path, false);
    ASSERT_NE(fromSummary.Get(), nullptr);
    EXPECT_EQ(fromSummary.Counts()[0], 1);
}

// Damaged copies on disk, imported by name: a copy that is refused is left byte for byte as it
// was, and one that reads is at most added to (its own bytes untouched), never rewritten.
TEST_F(RyxSummaryTest, ADamagedFileIsNeverWrittenByItsRead)
{
    YRyxScene* scene = manager->CreateYRyxScene();
    AddNode(*manager, scene->GetRootNode(), "Node");
    ASSERT_TRUE(scene->CreateTake("Walk"));
    const std::string good = Path("good.ryx");
    ASSERT_TRUE(ExportScene(*manager, *scene, YRyxExporter::eRyx5Binary, good, ""));
    manager->DestroyYRyxScene(scene, true);
    const Bytes withSummary = ryxtest::ReadBytes(good);
    {
        // Taking the last section off the exported file gives a second original that differs only
        // in having no Summary. Only such a file makes a read want to write, while the first shows
        // that one with a Summary is left as it is when refused.
        YRyx file;
        ASSERT_TRUE(file.ProjectOpen(good.c_str(), false, false, nullptr));
        ASSERT_TRUE(file.ProjectRemoveLastExtensionSection());
        file.ProjectClose();
    }
    const Bytes withoutSummary = ryxtest::ReadBytes(good);
    // The fixed seed gives the same damage on each run, so a failure can be repeated from the
    // place named in its message.
    std::mt19937 random(119);
    int refused = 0, changed = 0;
    for (const Bytes* original : {&withSummary, &withoutSummary})
    {
        // The step spreads about 60 places over the file whatever its size, and the added 1 keeps
        // it from being 0 for a very small one. A file of 6000 bytes gives a step of 101, so the
        // places run 40, 141 and so on up to 5999.
        const size_t stride = original->size() / 60 + 1;
        for (size_t at = 40; at < original->size(); at += stride)
        {
            // Each place is tried in two ways: three bytes overwritten with the size kept, or the
            // file cut off there. Near the end fewer than three bytes may be left, so the inner
            // loop also stops at the size of the copy.
            for (bool cut : {false, true})
            {
                Bytes copy = *original;
                if (cut)
                    copy.resize(at);
                else
                    for (size_t k = at; k < at + 3 && k < copy.size(); ++k)
                        copy[k] = static_cast<unsigned char>(ryxtest::kBinaryDamage[random() % ryxtest::kBinaryDamage.size()]);
                const std::string where = std::string(original == &withSummary ? "with" : "without") +
                                          " a summary, " + (cut ? "cut" : "damaged") + " at " + std::to_string(at);
                const std::string path = Path("copy.ryx");
                ryxtest::WriteBytes(path, copy);
                YRyxScene* read = manager->CreateYRyxScene();
                const bool imported = ImportScene(*manager, *read, path, "");
                manager->DestroyYRyxScene(read, true);
                const Bytes after = ryxtest::ReadBytes(path);
                // The tallies are kept for the two checks after the loops. Both outcomes have to
                // occur, or the expectations on the single copies would pass without having tested
                // anything.
                refused += !imported;
                changed += !(after == copy);
                if (!imported)
                {
                    EXPECT_TRUE(after == copy) << where << ": a refused read wrote the file";
                }
                else
                {
                    // An import that succeeds may have added a Summary, so the file may grow, but
                    // its old bytes must still be its beginning. The size is compared first,
                    // because std::equal reads as many bytes from the new content as the copy has.
                    EXPECT_TRUE(after.size() >= copy.size() && std::equal(copy.begin(), copy.end(), after.begin()))
                        << where << ": the read rewrote the file";
                }
            }
        }
    }
    EXPECT_GT(refused, 10) << "the damage reached the file's structure";
    EXPECT_GT(changed, 0) << "an intact file without a summary gets one";
}

// An importer that has read a file rewrites its summary afterwards, and its options come from the
// summary again: the read leaves no section of the file open.
TEST_F(RyxSummaryTest, TheSummaryIsRewrittenAfterARead)
{
    YRyxScene* scene = manager->CreateYRyxScene();
    AddNode(*manager, scene->GetRootNode(), "Node");
    ASSERT_TRUE(scene->CreateTake("Walk"));
    const std::string path = Path("read.ryx");
    ASSERT_TRUE(ExportScene(*manager, *scene, YRyxExporter::eRyxBinary, path, ""));
    YRyxImporter* importer = manager->CreateYRyxImporter();
    ASSERT_TRUE(importer->Initialize(path.c_str()));
    // The import and the rewrite go through one importer on purpose. A section left open by the
    // import would stand in the way of the rewrite, which has to replace the last section of the
    // same file.
    ASSERT_TRUE(importer->Import(*scene)) << importer->GetLastErrorString();
    YStreamOptionsRyx* options = YStreamOptionsRyxCreate();
    auto* take = new YRyxTakeInfo;
    take->mName = "Walk";
    take->mDescription = "rewritten after the read";
    options->mTakeInfo.Add(take);
    EXPECT_TRUE(importer->UpdateImportOptions(options)) << importer->GetLastErrorString();
    options->Destroy(0);
    manager->DestroyYRyxImporter(importer);
    manager->DestroyYRyxScene(scene, true);
    // A separate reader without parsing looks at the file itself, not at what the importer may
    // remember. The count of 1 shows that the take given here did not end up beside the "Walk"
    // written by the export.
    SummaryOptions read(*manager, path, false);
    ASSERT_NE(read.Get(), nullptr);
    ASSERT_EQ(read->mTakeInfo.GetCount(), 1);
    EXPECT_STREQ(read->mTakeInfo.GetAt(0)->mDescription, "rewritten after the read");
}

TEST_F(RyxSummaryTest, TheLaterSummaryWinsAndOnlyVersion101CarriesSceneInformation)
{
    // The base file has neither content nor Summary, so what the options hold in each case comes
    // from the sections appended to it.
    const ryxtest::Bytes main = ryxtest::WriteRyx(Path("base.ryx"), true, 6000, [](YRyx&) {});
    auto summary = [](int version, const char* title, int isTemplate)
    {
        // The inner function captures by copy, because AppendSection calls it after the outer one
        // has returned and its parameters are gone.
        return [=](ryxtest::RecordBuilder& b)
        {
            b.Begin("Summary");
            b.Begin("Version").I(version).End();
            b.Begin("Template").I(isTemplate).End();
            if (title != nullptr)
            {
                b.Begin("SceneInfo").S("SceneInfo::GlobalInfo");
                b.Begin("Type").S("UserData").End();
                b.Begin("MetaData").Begin("Title").S(title).End().BlockEnd().End();
                b.BlockEnd().End();
            }
            b.BlockEnd().End();
        };
    };
    struct Case
    {
        const char* name;
        ryxtest::Bytes file;
        const char* title; // null: no scene information
        int isTemplate;
    };
    // This file is a case of its own and also the base of two others. Followed by a second
    // Summary, the later one wins with "Second" and template 0; followed by a section without a
    // Summary, the search has to go back past it and still find "First" and template 1.
    const ryxtest::Bytes first = ryxtest::AppendSection(main, 6000, true, summary(101, "First", 1));
    const Case cases[] = {
        {"version 101", first, "First", 1},
        {"version 100 with scene information", ryxtest::AppendSection(main, 6000, true, summary(100, "Old", 0)), nullptr, 0},
        {"version 101 without", ryxtest::AppendSection(main, 6000, true, summary(101, nullptr, 0)), nullptr, 0},
        {"two", ryxtest::AppendSection(first, 6000, true, summary(101, "Second", 0)), "Second", 0},
        {"a later section without one", ryxtest::AppendSection(first, 6000, true, [](ryxtest::RecordBuilder& b) { b.Begin("Other").I(1).End(); }),
         "First", 1},
    };
    for (const Case& c : cases)
    {
        ryxtest::WriteBytes(Path("s.ryx"), c.file);
        SummaryOptions read(*manager, Path("s.ryx"), false);
        ASSERT_NE(read.Get(), nullptr) << c.name;
        EXPECT_EQ(read->mIsTemplate, c.isTemplate) << c.name;
        // A Summary of version 100 holds a title in this test, but the reader must not take it
        // over. The rest of that Summary is still used, as the template flag above shows.
        if (c.title == nullptr)
        {
            EXPECT_EQ(read->mSceneInfo, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(read->mSceneInfo, nullptr) << c.name;
        EXPECT_STREQ(read->mSceneInfo->mTitle, c.title) << c.name;
    }
}

TEST_F(RyxSummaryTest, UpdateImportOptionsRewritesTheSummary)
{
    YRyxScene* scene = manager->CreateYRyxScene();
    scene->SetSceneInfo(MakeSceneInfo(*manager, {"Old"}, nullptr));
    ASSERT_TRUE(scene->CreateTake("Walk"));
    YRyxTakeInfo walk;
    walk.mName = "Walk";
    walk.mDescription = "old";
    ASSERT_TRUE(scene->SetTakeInfo(walk));
    const std::string path = Path("u.ryx");
    // The count covers the sections behind the main one. It tells a Summary that was replaced,
    // which leaves the number as it was, from one that was appended, which raises it by one.
    auto sections = [&]
    {
        YRyx file;
        EXPECT_TRUE(file.ProjectOpen(path.c_str(), false, false, nullptr));
        return file.ProjectGetExtensionSectionCount();
    };
    // The caller's scene information (or none) and take descriptions; true when written.
    auto update = [&](const char* title, const char* description, bool readOnly = false)
    {
        YRyxImporter* importer = manager->CreateYRyxImporter();
        auto open = [&] { return importer->Initialize(path.c_str()); };
        EXPECT_TRUE(readOnly ? OpenReadOnly(m_dir, path, open) : open());
        YStreamOptionsRyx* options = YStreamOptionsRyxCreate();
        if (title != nullptr) options->mSceneInfo = MakeSceneInfo(*manager, {title}, nullptr);
        auto* take = new YRyxTakeInfo;
        take->mName = "Walk";
        take->mDescription = description;
        options->mTakeInfo.Add(take);
        const bool written = importer->UpdateImportOptions(options);
        options->Destroy(0);
        manager->DestroyYRyxImporter(importer);
        return written;
    };
    // The options are read back without parsing, so they come from the last Summary in the file
    // and not from the main section, which still holds the "Old" title and description.
    auto expectRead = [&](const char* title, const char* description, const std::string& where)
    {
        SummaryOptions read(*manager, path, false);
        ASSERT_NE(read.Get(), nullptr) << where;
        ASSERT_NE(read->mSceneInfo, nullptr) << where;
        EXPECT_STREQ(read->mSceneInfo->mTitle, title) << where;
        ASSERT_EQ(read->mTakeInfo.GetCount(), 1) << where;
        EXPECT_STREQ(read->mTakeInfo.GetAt(0)->mDescription, description) << where;
    };

    ASSERT_TRUE(ExportScene(*manager, *scene, YRyxExporter::eRyxBinary, path, ""));
    EXPECT_TRUE(update("New", "new"));
    EXPECT_EQ(sections(), 1) << "the last section's Summary is replaced";
    expectRead("New", "new", "replaced");

    // Null does not mean that the file's scene information is kept. It is still there when read
    // back, but with an empty title, so a caller who wants to keep it has to pass it along.
    EXPECT_TRUE(update(nullptr, "newer"));
    expectRead("", "newer", "the caller has no scene information: the file's is emptied");

    // The bytes are taken after the two updates, so they hold the description "newer". They serve
    // twice: to show that the refused update changed nothing, and as the start of the file with a
    // section added below.
    const ryxtest::Bytes before = ryxtest::ReadBytes(path);
    EXPECT_FALSE(update("Refused", "refused", true));
    EXPECT_TRUE(before == ryxtest::ReadBytes(path)) << "a file opened read-only is left alone";

    // A Summary that is not the last section is left, and the new one follows it.
    ryxtest::WriteBytes(path, ryxtest::AppendSection(before, 6000, true, [](ryxtest::RecordBuilder& b) { b.Begin("Other").I(1).End(); }));
    // The file now ends in Summary and "Other". Only a Summary in last place can be replaced, so
    // the new one is appended, which makes 3 sections, and being the later one it is what the
    // options are read from.
    EXPECT_TRUE(update("Appended", "appended"));
    EXPECT_EQ(sections(), 3);
    expectRead("Appended", "appended", "appended");

    ASSERT_TRUE(ExportScene(*manager, *scene, YRyxExporter::eRyxAscii, path, ""));
    EXPECT_FALSE(update("Ascii", "ascii")) << "an ASCII file has no Summary";
}

TEST_F(RyxSummaryTest, TakeFilesAreOnlyPlainNamesInTheProjectFolder)
{
    // A take file holds the fields of the take directly in its main section, without a "Take"
    // block around them. Its comment differs from those in the blocks, so the text read back tells
    // which of the two was used.
    ryxtest::WriteRyx(Path("a.tak"), true, 6000,
                      [](YRyx& file)
                      {
                          ryxtest::WriteDocument(file, {SummaryField("Comments", {Text('S', "from the take file")}),
                                                        SummaryTime("LocalTime", 7, 8)});
                      });
    // The copy in the subfolder makes "C" and "D" name a file that exists and would open. They
    // fall back on their blocks because of how the name is written, not because the file is
    // missing.
    ASSERT_EQ(mkdir(Path("sub").c_str(), 0755), 0);
    std::filesystem::copy_file(Path("a.tak"), Path("sub/a.tak"));
    auto take = [](const char* name, const std::string& fileName)
    {
        return SummaryBlock("Take", {Text('S', name)},
                            {SummaryField("FileName", {Text('S', fileName)}),
                             SummaryField("Comments", {Text('S', std::string("block ") + name)})});
    };
    // Of the eight names only "a.tak" is used. The others have a folder in them, are "." or "..",
    // are empty, or, like "missing.tak", are plain but lead to no file; for each of these the
    // comment of the block stands.
    const std::vector<RyxField> main = {SummaryBlock(
        "Takes", {},
        {SummaryField("Current", {Text('S', "B")}), take("A", "a.tak"), take("B", "../a.tak"), take("C", "sub/a.tak"),
         take("D", Path("sub/a.tak")), take("E", "."), take("F", ".."), take("G", "missing.tak"), take("H", "")})};
    const std::vector<std::string> fromBlocks = {
        "A|A|from the take file|7-8|0", "B|B|block B|0-0|0", "C|C|block C|0-0|0", "D|D|block D|0-0|0",
        "E|E|block E|0-0|0",            "F|F|block F|0-0|0", "G|G|block G|0-0|0", "H|H|block H|0-0|0"};
    {
        SummaryOptions read(*manager, Written("takes.ryx", true, main), true);
        ASSERT_NE(read.Get(), nullptr);
        EXPECT_EQ(read.TakeTexts(), fromBlocks);
        EXPECT_STREQ(read->mCurrentTakeName, "B");
    }

    // Before version 2000 a take file that does not open leaves the take without texts.
    const ryxtest::Bytes ascii = ryxtest::WriteRyx(Path("old.ryx"), false, 6000, [&](YRyx& file) { ryxtest::WriteDocument(file, main); });
    std::string text(ascii.begin(), ascii.end());
    // The 16 characters are the length of "RYXVersion: 6000". As in the reader's tests only the
    // version changes, so the different result below comes from the version alone.
    text.replace(text.find("RYXVersion: 6000"), 16, "RYXVersion: 1000");
    WriteFile(Path("old.ryx"), text);
    SummaryOptions old(*manager, Path("old.ryx"), true);
    ASSERT_NE(old.Get(), nullptr);
    const std::vector<std::string> texts = old.TakeTexts();
    // This has to stop the test when the number is wrong, because the lines below index into the
    // list.
    ASSERT_EQ(texts.size(), 8u);
    EXPECT_EQ(texts[0], "A|A|from the take file|7-8|0");
    // "B" has a name that is refused and "G" a plain one without a file. Both now come back with
    // an empty description, where the version 6000 file gave "block B" and "block G".
    EXPECT_EQ(texts[1], "B|B||0-0|0");
    EXPECT_EQ(texts[6], "G|G||0-0|0");
}

TEST_F(RyxSummaryTest, ThumbnailsAndSceneInformationAcceptOnlyWhatTheyCanBe)
{
    const int bytes64 = 64 * 64 * 3;
    std::vector<RyxValue> pixels;
    for (int i = 0; i < bytes64; ++i)
        pixels.push_back(Int('I', (i * 13) & 0xFF));
    auto thumbnail = [&](std::vector<RyxField> fields) { return SummaryBlock("Thumbnail", {}, std::move(fields)); };
    auto number = [](const char* name, int value) { return SummaryField(name, {Int('I', value)}); };
    struct Case
    {
        const char* name;
        const char* type;
        std::vector<RyxField> thumbnailFields;
        bool sceneInfo;
        int size; // of the thumbnail kept, 0 for none
        int given; // pixel values given in the file
    };
    // A thumbnail that cannot be accepted is dropped alone, and the scene information around it
    // stays; only a wrong type loses both. The size has to be one of the known ones and not just
    // within a range: 100 lies between the accepted 64 and 128 and is still refused. Data that is
    // short or missing is no reason to refuse.
    const Case cases[] = {
        {"RGB 64", "UserData", {number("Format", 0), number("Size", 64), SummaryField("ImageData", pixels)}, true, 64, bytes64},
        {"RGBA 128 without data", "USERDATA", {number("Format", 1), number("Size", 128)}, true, 128, 0},
        {"short data", "UserData",
         {number("Size", 64), SummaryField("ImageData", std::vector<RyxValue>(pixels.begin(), pixels.begin() + 10))}, true, 64, 10},
        {"size 100", "UserData", {number("Size", 100), SummaryField("ImageData", pixels)}, true, 0, 0},
        {"size 0", "UserData", {number("Size", 0)}, true, 0, 0},
        {"negative size", "UserData", {number("Size", -64)}, true, 0, 0},
        {"huge size", "UserData", {number("Size", 1 << 30)}, true, 0, 0},
        {"format 2", "UserData", {number("Format", 2), number("Size", 64)}, true, 0, 0},
        {"negative format", "UserData", {number("Format", -1), number("Size", 64)}, true, 0, 0},
        {"encoding 1", "UserData", {number("Size", 64), number("ImageEncoding", 1)}, true, 0, 0},
        {"no size", "UserData", {}, true, 0, 0},
        {"other type", "Other", {number("Size", 64)}, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        // The file is ASCII and so has no Summary; the options are parsed from its main section,
        // and the thumbnail fields reach the reader as they are given here.
        const std::vector<RyxField> main = {SummaryBlock(
            "SceneGenericPersistence", {},
            {SummaryBlock("SceneInfo", {Text('S', "SceneInfo::GlobalInfo")},
                          {SummaryField("Type", {Text('S', c.type)}), thumbnail(c.thumbnailFields)})})};
        SummaryOptions read(*manager, Written("t.ryx", false, main), true);
        ASSERT_NE(read.Get(), nullptr) << c.name;
        ASSERT_EQ(read->mSceneInfo != nullptr, c.sceneInfo) << c.name;
        if (!c.sceneInfo) continue;
        const YRyxThumbnail* kept = read->mSceneInfo->GetSceneThumbnail();
        // Whether a thumbnail was kept is settled first, since the checks below use the pointer.
        ASSERT_EQ(kept != nullptr, c.size != 0) << c.name;
        if (kept == nullptr) continue;
        EXPECT_EQ(int(kept->GetSize()), c.size) << c.name;
        const unsigned char* image = kept->GetThumbnailImage();
        for (unsigned i = 0; i < kept->GetSizeInBytes(); ++i)
        {
            // Bytes that the file did not give must be 0 and not whatever the memory held. With 10
            // values given, byte 9 is 117 and byte 10 on is 0. The ASSERT stops at the first wrong
            // byte, which spares a message for each of the thousands that may follow.
            const int expected = int(i) < c.given ? (int(i) * 13) & 0xFF : 0;
            ASSERT_EQ(image[i], expected) << c.name << " byte " << i;
        }
    }
}

} // namespace
