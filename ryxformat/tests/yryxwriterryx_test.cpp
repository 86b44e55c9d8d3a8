// The writers' frame: creating and closing, the checks of a write, a failed step (the later ones
// skipped and the user's old file kept, also when the disk is full),
// motion options, the remark on characters an ASCII file cannot hold, a caller-given file object,
// progress, a call-out that destroys nodes during the write, and the registration of the
// importer's and exporter's rows.
#include "ryxformat/tests/ryxformattest.h"

#include "io/ystreamoptionsmotion.h"
#include "ryxfile/yryxobjectglobal.h"
#include "ryxformat/yryxformatfields.h"
#include "ryxformat/yryxwriterryx.h"
#include "ryxformat/yryxwriterryx6.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace ryxformattest;

// A version 6 writer whose document is the test's script of steps.
class ScriptedWriter : public YRyxWriterRyx6
{
public:
    using Step = std::function<bool(ScriptedWriter&)>;
    using YRyxWriterRyx6::ReportProgress;
    using YRyxWriterRyx6::m_error;
    using YRyxWriterRyx6::m_file;
    using YRyxWriterRyx6::m_options;
    using YRyxWriterRyx6::m_progressTotal;

    // The steps are taken by value and moved into the member, so the braced lists in the tests end
    // up owned by the writer. Lambdas that capture by reference still need their locals to outlive
    // the Write call.
    ScriptedWriter(YRyxSdkManager& manager, YRyxExporter& exporter, std::vector<Step> steps)
        : YRyxWriterRyx6(manager, exporter), m_steps(std::move(steps))
    {
    }

    // One entry per option index, in index order, as the writer held them when the document began.
    // Entries are appended and never cleared, so a second Write on the same object would double
    // the list.
    std::vector<bool> switches;

protected:
    // Stands in for the real document, so the tests reach the surrounding frame of Write with
    // steps of their own. The options are recorded before the first step, so a failing step cannot
    // shorten the list. Each step goes through RunStep, which decides whether it still runs, and
    // the result comes from WriteFailed rather than from the last step.
    bool WriteDocument(YRyxScene&) override
    {
        for (uint32_t i = 0; i < YStreamOptionsRyx::eOptionCount; ++i)
            switches.push_back(m_options->GetOption(i));
        for (Step& step : m_steps)
            RunStep([&] { return step(*this); });
        return !WriteFailed();
    }

private:
    std::vector<Step> m_steps;
};

// Returns true whatever happened to the bytes. A step made of this can therefore fail only through
// the error state of the file object, which is what the full-disk test relies on.
bool WriteText(ScriptedWriter& writer, const char* name, const char* text)
{
    YRyxWriteField(*writer.m_file, name, text);
    return true;
}

class RyxWriterTest : public RyxFrameTest
{
};

TEST_F(RyxWriterTest, CreateCloseAndTheChecksOfAWrite)
{
    // Both writers are held through their common base and must give the same answers. Only the
    // file version read back at the end differs.
    for (bool version5 : {false, true})
    {
        std::unique_ptr<YRyxWriterRyxBase> writer;
        if (version5)
            writer = std::make_unique<YRyxWriterRyx>(*manager, *exporter);
        else
            writer = std::make_unique<YRyxWriterRyx6>(*manager, *exporter);
        EXPECT_EQ(writer->GetExportMode(), YRyxWriterRyxBase::eBinary);
        // No file has been created yet, so even a valid scene and valid options must be refused.
        EXPECT_FALSE(writer->Write(*scene, options));
        EXPECT_EQ(writer->GetLastErrorID(), YRyxWriter::eFileNotCreated);

        EXPECT_FALSE(writer->FileCreate(Path("no/such/folder/a.ryx").c_str()));
        EXPECT_EQ(writer->GetLastErrorID(), YRyxWriter::eFileNotCreated);
        EXPECT_EQ(std::string(writer->GetLastErrorString()), "Cannot open file \"" + Path("no/such/folder/a.ryx") + "\" for writing (No such file or directory).");

        // The same writer goes on after a failed create, so that failure must not stick to it.
        ASSERT_TRUE(writer->FileCreate(Path("a.ryx").c_str()));
        // The refusal for null options must leave the file open, because the valid Write further
        // down uses it without another FileCreate.
        EXPECT_FALSE(writer->Write(*scene, nullptr));
        EXPECT_EQ(writer->GetLastErrorID(), YRyxWriter::eStreamOptionsNotSet);
        // The options come back as the base type, so the cast checks the real class before the
        // static_cast relies on it. The caller destroys the object.
        YStreamOptions* fresh = writer->GetWriteOptions();
        ASSERT_NE(dynamic_cast<YStreamOptionsRyx*>(fresh), nullptr);
        EXPECT_FALSE(static_cast<YStreamOptionsRyx*>(fresh)->GetOption(YStreamOptionsRyx::eEmbedMedia));
        fresh->Destroy(0);
        EXPECT_TRUE(writer->Write(*scene, options));
        EXPECT_TRUE(writer->FileClose());
        EXPECT_FALSE(writer->IsFileOpen());
        // A second close has nothing to close and must report that, in contrast to the first one.
        EXPECT_FALSE(writer->FileClose());
        EXPECT_EQ(writer->GetLastErrorID(), YRyxWriter::eFileNotOpened);

        YRyx file;
        ASSERT_TRUE(file.ProjectOpen(Path("a.ryx").c_str(), false, false, nullptr));
        EXPECT_EQ(file.GetVersion(), version5 ? 5800 : 6000);
        EXPECT_EQ(file.ProjectGetExtensionSectionCount(), 1) << "the Summary";
    }
}

TEST_F(RyxWriterTest, AFailedStepSkipsTheRestAndLeavesTheUsersFile)
{
    // One way for the middle step to fail, with the error id the writer must show afterwards.
    struct Case
    {
        const char* name;
        ScriptedWriter::Step failing;
        int id;
    };
    // The first case gives no reason, so the frame has to supply one, eOutOfDiskSpace. The second
    // sets an id itself, which must not be replaced by that default. The third returns true while
    // the file object is in error, so the frame must look at the file object and not only at the
    // step's result.
    const Case cases[] = {
        {"no reason", [](ScriptedWriter&) { return false; }, YRyxWriter::eOutOfDiskSpace},
        {"own reason",
         [](ScriptedWriter& writer)
         {
             writer.m_error.SetLastErrorID(YRyxWriter::eFileCorrupted);
             return false;
         },
         YRyxWriter::eFileCorrupted},
        {"file object's error",
         [](ScriptedWriter& writer)
         {
             writer.m_file->FieldWriteBlockEnd(); // no block open
             return true;
         },
         YRyxWriter::eOutOfDiskSpace},
    };
    const std::string target = Path("a.ryx");
    for (const Case& c : cases)
    {
        // Written anew for each case, so a file damaged by one case cannot influence the next.
        WriteFile(target, "the user's file");
        bool third = false;
        // The failing step sits between two good ones. The last lambda sets the local flag by
        // reference, so the flag stays false only if that step never ran.
        ScriptedWriter writer(*manager, *exporter,
                              {[](ScriptedWriter& w) { return WriteText(w, "First", "1"); }, c.failing,
                               [&](ScriptedWriter& w) { return third = WriteText(w, "Third", "3"); }});
        ASSERT_TRUE(writer.FileCreate(target.c_str()));
        EXPECT_FALSE(writer.Write(*scene, options)) << c.name;
        EXPECT_EQ(writer.GetLastErrorID(), c.id) << c.name;
        EXPECT_FALSE(third) << c.name << ": the steps after a failed one are skipped";
        // Closing puts nothing in place: the user's file stays, and no twin is left.
        EXPECT_TRUE(writer.FileClose()) << c.name;
        EXPECT_EQ(writer.GetLastErrorID(), c.id) << c.name << ": the write's reason stays";
        EXPECT_EQ(ReadFile(target), "the user's file") << c.name;
        // The count covers the whole test folder: one entry means that the target is there and
        // that no temporary file remains beside it.
        EXPECT_EQ(EntryCount(), 1u) << c.name;
    }
    // Nor does a file created and closed without a write replace it.
    YRyxWriterRyx6 idle(*manager, *exporter);
    ASSERT_TRUE(idle.FileCreate(target.c_str()));
    EXPECT_TRUE(idle.FileClose());
    EXPECT_EQ(ReadFile(target), "the user's file");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(RyxWriterTest, AFullDiskKeepsTheUsersOldFile)
{
    const std::string target = Path("scene.ryx");
    WriteFile(target, "the user's old file");
    // Past the file layer's buffer, so that the writing fails during the step.
    const std::string big(2560 * 1024, 'x');
    // The text is captured by reference and must live until Write returns. The step itself reports
    // success, so the failure has to be found in the file object.
    ScriptedWriter writer(*manager, *exporter, {[&](ScriptedWriter& w) { return WriteText(w, "Big", big.c_str()); }});
    ASSERT_TRUE(writer.FileCreate(target.c_str()));
    {
        // The limit is 65536 bytes against a text of 2621440, so the write runs into it partway.
        // The block ends the life of the limit before the rest of the test goes on to write other
        // files.
        FileSizeLimit limit(64 * 1024);
        EXPECT_FALSE(writer.Write(*scene, options));
        EXPECT_EQ(writer.GetLastErrorID(), YRyxWriter::eOutOfDiskSpace);
        // The system's reason, with the file.
        const std::string tooLarge = "Cannot write file \"" + target + "\" (File too large).";
        EXPECT_EQ(writer.GetLastErrorString(), tooLarge);
        // Closing puts nothing in place; the write's reason stays.
        EXPECT_TRUE(writer.FileClose());
        EXPECT_EQ(writer.GetLastErrorID(), YRyxWriter::eOutOfDiskSpace);
        EXPECT_EQ(writer.GetLastErrorString(), tooLarge);
    }
    EXPECT_EQ(ReadFile(target), "the user's old file");
    EXPECT_EQ(EntryCount(), 1u) << "no twin left behind";

    // A write whose file cannot be put in place fails through the exporter too: here the target
    // is a folder.
    ASSERT_EQ(mkdir(Path("folder.ryx").c_str(), 0755), 0);
    std::string failure;
    // This time the scene goes through the exporter, so the check also covers the writer's message
    // being passed up to the caller.
    EXPECT_FALSE(ExportScene(*manager, *scene, YRyxExporter::eRyxBinary, Path("folder.ryx"), "", &failure));
    // The writer's own reason, naming the file.
    EXPECT_EQ(failure, "Cannot open file \"" + Path("folder.ryx") + "\" for writing (Is a directory).");
}

TEST_F(RyxWriterTest, MotionOptionsWriteAnimationOnly)
{
    ScriptedWriter writer(*manager, *exporter, {[](ScriptedWriter& w) { return WriteText(w, "Text", "1"); }});
    ASSERT_TRUE(writer.FileCreate(Path("a.ryx").c_str()));
    // These options are of another class than the writer's own, so the switches seen by the
    // document show how the writer translated them.
    YStreamOptionsMotion* motion = new YStreamOptionsMotion;
    EXPECT_TRUE(writer.Write(*scene, motion));
    // The caller destroys its options after the write. The comparison below uses the recorded copy
    // of the switches and no longer needs them.
    motion->Destroy(0);
    // Thirteen entries, with only indexes 3 and 7 on. The vectors must match in length too, so
    // adding an option to the enum means adding its expected value here.
    const std::vector<bool> expected = {false, false, false, true,  false, false, false,
                                        true,  false, false, false, false, false};
    EXPECT_EQ(writer.switches, expected);
    // The file holds less than the scene: the message says what it leaves out, and why.
    YString message;
    writer.GetMessage(message);
    const std::string said = message.ToChars();
    // Each word is looked for on its own, so the sentence around them can be reworded without
    // breaking the test.
    for (const char* named : {"motion export", "attributes", "materials", "textures", "RYX options"})
        EXPECT_NE(said.find(named), std::string::npos) << named << " in \"" << said << "\"";
    EXPECT_TRUE(writer.FileClose());
}

TEST_F(RyxWriterTest, CharactersAnAsciiFileCannotHoldAreReported)
{
    for (int mode : {YRyxWriterRyxBase::eAscii, YRyxWriterRyxBase::eBinary})
    {
        // The text holds two quotes and one line end, which gives the count of 3 in the expected
        // remark. The same text goes through both modes, so the mode alone decides whether there
        // is a remark.
        ScriptedWriter writer(*manager, *exporter,
                              {[](ScriptedWriter& w) { return WriteText(w, "Name", "say \"hi\"\nnow"); }});
        writer.SetExportMode(mode);
        ASSERT_TRUE(writer.FileCreate(Path("a.ryx").c_str()));
        EXPECT_TRUE(writer.Write(*scene, options));
        YString message;
        writer.GetMessage(message);
        // The remark has two parts: the count, then the field with its text before and after. The
        // text before is shown with escapes, so the line end appears as \n and does not break the
        // message.
        if (mode == YRyxWriterRyxBase::eAscii)
            EXPECT_STREQ(message, "3 characters of names or texts ('\"' and line ends) were written as '\\'' and "
                                  "blanks: an ASCII file cannot hold them\n"
                                  "Name \"say \\\"hi\\\"\\nnow\" is written \"say 'hi' now\" in an ASCII file");
        else
            EXPECT_STREQ(message, "");
        EXPECT_TRUE(writer.FileClose());
    }
}

TEST_F(RyxWriterTest, AGivenFileObjectIsWrittenWhereItStands)
{
    IRyxObject* given = YRyxObjectCreate();
    ASSERT_TRUE(given->ProjectCreateDirect(Path("outer.ryx").c_str(), true, false, nullptr));
    // The field and its block stay open across both exports, so the exporter receives a file
    // object that stands in the middle of the caller's own data.
    given->FieldWriteBegin("Outer");
    given->FieldWriteBlockBegin();
    // Inside a block a password protects nothing: the write with one is refused, writing nothing.
    options->mPasswordProtected = 1;
    options->mPassword = "secret";
    // The refusal must leave the object usable, as the next export goes into the same open block.
    EXPECT_FALSE(exporter->Export(*scene, options, given));
    EXPECT_NE(std::string(exporter->GetLastErrorString()).find("outer.ryx"), std::string::npos)
        << exporter->GetLastErrorString();
    EXPECT_NE(std::string(exporter->GetLastErrorString()).find("inside a block"), std::string::npos)
        << exporter->GetLastErrorString();
    // The version 5 writer through the exporter, without a password: no Summary is started,
    // nothing is closed, and the given object keeps its mark.
    options->mPasswordProtected = 0;
    options->mPassword = "";
    EXPECT_TRUE(exporter->Export(*scene, options, given)) << exporter->GetLastErrorString();
    EXPECT_FALSE(given->IsBeforeVersion6());
    EXPECT_FALSE(given->IsPasswordProtected());
    EXPECT_EQ(given->ProjectGetCurrentSection(), 0);
    // The caller closes what it opened, in reverse order. This works only if the export left the
    // nesting as it found it.
    given->FieldWriteBlockEnd();
    given->FieldWriteEnd();
    EXPECT_TRUE(given->ProjectClose());
    given->Destroy(0);
    const ryxtest::RyxWalk walk = ryxtest::OpenAndWalk(ryxtest::ReadBytes(Path("outer.ryx")));
    EXPECT_TRUE(walk.ok);
    EXPECT_EQ(walk.text.find("Summary"), std::string::npos);
    EXPECT_NE(walk.text.find("Outer"), std::string::npos);
    EXPECT_EQ(walk.text.find("NodeId"), std::string::npos);
}

// A document written through a file object at the top of its section carries the password of the
// options or the exporter's: the file reads only with it. A file object that cannot hold one (ASCII)
// refuses the write, names the file, and stays the caller's to close.
TEST_F(RyxWriterTest, AFileObjectWriteCarriesThePassword)
{
    // This node is the marker looked for when each file is read back.
    AddNode(*manager, scene->GetRootNode(), "Guarded");
    // The case name is also the file name, so finding it in the failure text shows that the
    // message names the file.
    struct Case
    {
        const char* name;
        bool binary;
        const char* exporters;
        const char* options;
        const char* opens; // null: refused
    };
    // When both passwords are set, the one in the options wins: "secret" on the exporter and
    // "theirs" in the options give a file that opens with "theirs".
    const Case cases[] = {
        {"exporter's, binary", true, "secret", "", "secret"},
        {"options', binary", true, "", "theirs", "theirs"},
        {"both, binary", true, "secret", "theirs", "theirs"},
        {"exporter's, ascii", false, "secret", "", nullptr},
        {"options', ascii", false, "", "theirs", nullptr},
    };
    for (const Case& c : cases)
    {
        const std::string path = Path(std::string(c.name) + ".ryx");
        IRyxObject* given = YRyxObjectCreate();
        YRyxFileHeaderInfo info;
        info.mFileVersion = 5800;
        // The old content lets the test see later that closing the caller's object really replaced
        // the file, even after a refused export.
        WriteFile(path, "the user's file");
        ASSERT_TRUE(given->ProjectCreate(path.c_str(), c.binary, false, &info));
        given->SetIsBeforeVersion6(true);
        YRyxExporter* writer = manager->CreateYRyxExporter();
        writer->SetPassword(c.exporters);
        YStreamOptionsRyx* set = YStreamOptionsRyxCreate();
        set->mPasswordProtected = *c.options != '\0';
        set->mPassword = c.options;
        const bool written = writer->Export(*scene, set, given);
        // Copied into a string here because the exporter that holds the text is destroyed two
        // lines further down.
        const std::string failure = writer->GetLastErrorString();
        set->Destroy(0);
        manager->DestroyYRyxExporter(writer);
        // The caller's own write after a refused one still goes into its file.
        if (!written) YRyxWriteField(*given, "Callers", "own");
        EXPECT_TRUE(given->ProjectClose()) << c.name;
        given->Destroy(0);
        EXPECT_NE(ReadFile(path), "the user's file") << c.name << ": the caller's file object was put in place";
        if (c.opens == nullptr)
        {
            EXPECT_NE(ReadFile(path).find("Callers"), std::string::npos) << c.name;
            EXPECT_FALSE(written) << c.name;
            EXPECT_NE(failure.find(c.name), std::string::npos) << c.name << ": " << failure;
            EXPECT_NE(failure.find("an ASCII RYX file cannot hold one"), std::string::npos) << c.name << ": " << failure;
            continue;
        }
        ASSERT_TRUE(written) << c.name << ": " << failure;
        for (const char* password : {"", "wrong", c.opens})
        {
            YRyxScene* read = manager->CreateYRyxScene();
            std::string why;
            const bool imported = ImportScene(*manager, *read, path, password, &why);
            // This compares pointers, not texts. It is true only for the last entry of the list,
            // which is c.opens itself.
            EXPECT_EQ(imported, password == c.opens) << c.name << " with \"" << password << "\": " << why;
            // A refused import must also leave the fresh scene without the node, so a wrong
            // password yields no partial content.
            EXPECT_EQ(read->GetRootNode()->FindChild("Guarded") != nullptr, password == c.opens) << c.name;
            manager->DestroyYRyxScene(read, true);
        }
    }
}

// Kept outside the test because the callback is a plain function and cannot capture a local. The
// test clears it before use.
std::vector<std::string> gProgressTexts;
void RecordProgress(const char* title, const char* message, float percent)
{
    gProgressTexts.push_back(std::string(title != nullptr ? title : "(none)") + "|" + message + "|" +
                             std::to_string(int(percent)));
}

TEST_F(RyxWriterTest, ProgressGoesToTheExportersOptionsCountingUpToTheTotal)
{
    gProgressTexts.clear();
    // The exporter makes the scripted writer for its version 6 rows.
    YRyxExporter::RegisterNativeWriters(
        [](YRyxSdkManager& m, YRyxExporter& e) -> YRyxNativeWriter*
        {
            return new ScriptedWriter(m, e,
                                      {[](ScriptedWriter& w)
                                       {
                                           // Each report shows the share finished before it and
                                           // then counts up: with a total of 4 the three calls
                                           // give 0, 25 and 50. The empty detail in the second
                                           // call must drop the " - " as well.
                                           w.m_progressTotal = 4;
                                           for (const char* detail : {"a", "", "c"})
                                               w.ReportProgress("Storing models", detail);
                                           return WriteText(w, "Text", "1");
                                       }});
        },
        nullptr);
    options->ProgressCallback = RecordProgress;
    exporter->Initialize(Path("a.ryx").c_str());
    EXPECT_TRUE(exporter->Export(*scene, options));
    // The writers are registered for the whole class, not for one exporter. Without this call
    // later tests would still be given the scripted writer.
    YRyxFormat_Register();
    const std::vector<std::string> expected = {"(none)|Storing models - a|0", "(none)|Storing models|25",
                                               "(none)|Storing models - c|50"};
    EXPECT_EQ(gProgressTexts, expected);
}

// A progress call-out that destroys nodes while a native row writes them: the nodes stay in memory
// to the end of the write, which is stopped, and the user's file stays as it was. The call-out
// destroys at its first call, at one in the middle and at its last.
YRyxSdkManager* gWriterDestroyManager = nullptr;
// The number of the call-out that destroys, counted from 1. Zero means none, because the counter
// is raised before it is compared.
int gWriterDestroyAt = 0;
int gWriterDestroyCalls = 0;
void WriterDestroyOnProgress(const char*, const char*, float)
{
    if (++gWriterDestroyCalls != gWriterDestroyAt) return;
    // The lookup goes by name through the manager and names no scene, so a leftover scene with its
    // own "Arm" could be hit instead. That is why each round destroys its scene before the next is
    // built.
    if (YRyxNode* node = gWriterDestroyManager->FindYRyxNode("Arm", 0))
        gWriterDestroyManager->DestroyYRyxNode(node, true);
}

TEST_F(RyxWriterTest, ACallOutThatDestroysNodesStopsTheWriteAndKeepsTheUsersFile)
{
    // Each round needs a new scene, because the call-out removes part of the previous one. "Hand"
    // lies below "Arm", so it shows whether the destroy reached the children.
    const auto build = [this]
    {
        YRyxScene* built = manager->CreateYRyxScene();
        YRyxNode* body = AddNode(*manager, built->GetRootNode(), "Body");
        AddNode(*manager, AddNode(*manager, body, "Arm"), "Hand");
        AddNode(*manager, built->GetRootNode(), "Prop");
        built->CreateTake("Take 001");
        built->SetCurrentTake("Take 001");
        return built;
    };
    gWriterDestroyManager = manager.get();
    const std::string target = Path("kept.ryx");
    for (const RyxEncoding& encoding : kRyxEncodings)
    {
        // A write that destroys nothing counts the call-outs.
        gWriterDestroyAt = 0;
        gWriterDestroyCalls = 0;
        YRyxScene* counted = build();
        options->ProgressCallback = WriterDestroyOnProgress;
        exporter->Initialize(Path("counted.ryx").c_str());
        exporter->SetFileFormat(encoding.exportRow);
        ASSERT_TRUE(exporter->Export(*counted, options)) << encoding.name;
        manager->DestroyYRyxScene(counted, true);
        // Copied out because the counter is reset for each of the following rounds.
        const int calls = gWriterDestroyCalls;
        // With more than two calls, the middle one, calls / 2, is at least 1 and so never the
        // value that means no destroy. For example, 10 calls give 1, 5 and 10.
        ASSERT_GT(calls, 2) << encoding.name;
        for (const int at : {1, calls / 2, calls})
        {
            SCOPED_TRACE(std::string(encoding.name) + " at call-out " + std::to_string(at));
            WriteFile(target, "the user's file");
            gWriterDestroyAt = at;
            gWriterDestroyCalls = 0;
            YRyxScene* doomed = build();
            exporter->Initialize(target.c_str());
            exporter->SetFileFormat(encoding.exportRow);
            EXPECT_FALSE(exporter->Export(*doomed, options));
            EXPECT_EQ(std::string(exporter->GetLastErrorString()),
                      target +
                          ": The export was stopped: a node being written was destroyed during the write.");
            EXPECT_EQ(ReadFile(target), "the user's file");
            EXPECT_EQ(manager->FindYRyxNode("Hand", 0), nullptr) << "the destroy took effect after the write";
            manager->DestroyYRyxScene(doomed, true);
        }
        // The counting file has to go first, so that the kept target is the only entry left to
        // count.
        std::filesystem::remove(Path("counted.ryx"));
        EXPECT_EQ(EntryCount(), 1u) << encoding.name << ": no twin left";
    }
    gWriterDestroyManager = nullptr;
}

TEST_F(RyxWriterTest, RegistrationFillsTheNativeRows)
{
    // Null takes the registered functions away again, which lets the test see how import and
    // export behave with empty rows.
    YRyxImporter::RegisterNativeReader(nullptr);
    YRyxExporter::RegisterNativeWriters(nullptr, nullptr);
    std::string failure;
    EXPECT_FALSE(ExportScene(*manager, *scene, YRyxExporter::eRyxBinary, Path("a.ryx"), "", &failure));
    // The file exists, though empty, so the import cannot fail merely because the path is missing.
    WriteFile(Path("a.ryx"), "");
    YRyxImporter* importer = manager->CreateYRyxImporter();
    EXPECT_FALSE(importer->Initialize(Path("a.ryx").c_str()));
    EXPECT_EQ(importer->GetLastErrorID(), YRyxIO::eIndexOutOfRange);

    // Called twice on purpose: a repeated registration must leave the rows working, as the loop
    // below shows.
    YRyxFormat_Register();
    YRyxFormat_Register();
    for (const RyxEncoding& encoding : kRyxEncodings)
    {
        const std::string path = Path(std::string(encoding.name) + ".ryx");
        ASSERT_TRUE(ExportScene(*manager, *scene, encoding.exportRow, path, "")) << encoding.name;
        ASSERT_TRUE(importer->Initialize(path.c_str())) << encoding.name;
        // Enciphered is asked first, so it gives 2 whatever the binary flag says. Otherwise binary
        // gives 1 and ASCII 0.
        EXPECT_EQ(importer->GetFileFormat(), encoding.enciphered ? 2 : encoding.binary ? 1 : 0) << encoding.name;
        int major = 0, minor = 0, revision = 0;
        importer->GetFileVersion(major, minor, revision);
        // The three parts are folded into one number: 5, 8, 0 gives 580 and 6, 0, 0 gives 600.
        EXPECT_EQ(major * 100 + minor * 10 + revision, encoding.version5 ? 580 : 600) << encoding.name;
    }
    manager->DestroyYRyxImporter(importer);
}

// Every native row, with and without a password, writes the bytes it was recorded with: producer
// cameras, texts that need escaping or cleaning in names, labels and scene information, a value
// longer than the write stage and many small values crossing it.
TEST_F(RyxWriterTest, EveryRowWritesTheBytesItWasRecordedWith)
{
    YRyxNode* shot = AddNode(*manager, scene->GetRootNode(), "Shot \"one\"");
    shot->SetNodeAttribute(manager->CreateYRyxCamera());
    const std::string longName = LongLine();
    AddUserProperty(*manager, shot, "gain \"q\"\nline\r", "Real", LongLine().c_str())->SetDefaultValue(0.5);
    AddUserProperty(*manager, shot, longName.c_str(), "Vector", "quote \" label")->SetDefaultValue(1.0, 2.0, 3.0);
    AddUserProperty(*manager, shot, "Model::Cube::Scene", "Integer", "a, b; c: d")->SetDefaultValue(-7);
    // 6000 points with one triangle and one quad give the many small values, while the long line
    // and the comment give the large ones.
    AddMeshNode(*manager, scene->GetRootNode(), "many points", 6000, {{0, 1, 2}, {2, 3, 4, 5}});
    std::string comment;
    // Each round adds one character and the counter: 0 gives a quote and "0", 1 gives "x1", 17
    // gives a line end and "17". At 221, divisible by both, the quote wins. The loop stops once
    // 100000 bytes are reached.
    for (int i = 0; comment.size() < 100000; ++i)
        comment += (i % 13 == 0 ? "\"" : i % 17 == 0 ? "\n" : "x") + std::to_string(i);
    scene->SetSceneInfo(MakeSceneInfo(*manager, {kAwkwardTexts[4], kAwkwardTexts[5], kAwkwardTexts[6],
                                                 kAwkwardTexts[1], "", comment},
                                      MakeThumbnail(*manager, YRyxThumbnail::eRGBA_32, YRyxThumbnail::e128x128)));
    const struct
    {
        int row;
        const char* password;
        // Zero is not a hash here but marks a row that must refuse the password.
        uint64_t hash;
    } cases[] = {
        {YRyxExporter::eRyxBinary, "", 14389173913627650988ull},
        {YRyxExporter::eRyxBinary, "pass", 1401320676279388086ull},
        {YRyxExporter::eRyxAscii, "", 9858021038356265621ull},
        {YRyxExporter::eRyxAscii, "pass", 0}, // refused: an ASCII file cannot hold a password
        {YRyxExporter::eRyxEncrypted, "", 10559369984270618788ull},
        {YRyxExporter::eRyxEncrypted, "pass", 12282253824892344931ull},
        {YRyxExporter::eRyx5Binary, "", 16562316640518898114ull},
        {YRyxExporter::eRyx5Binary, "pass", 16540888450925636458ull},
        {YRyxExporter::eRyx5Ascii, "", 2297886372430964471ull},
        {YRyxExporter::eRyx5Ascii, "pass", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.row) + " password \"" + c.password + "\"");
        std::string failure;
        if (c.hash == 0)
        {
            EXPECT_FALSE(ExportScene(*manager, *scene, c.row, Path("refused.ryx"), c.password, &failure));
            // A refused export must not even leave an empty file behind.
            EXPECT_FALSE(std::filesystem::exists(Path("refused.ryx")));
            continue;
        }
        ASSERT_TRUE(ExportScene(*manager, *scene, c.row, Path("pinned.ryx"), c.password, &failure)) << failure;
        const Bytes bytes = ryxtest::ReadBytes(Path("pinned.ryx"));
        EXPECT_GT(bytes.size(), 200000u);
        // The same scene must give the same bytes on each run, so nothing that varies between runs
        // may reach the file. A deliberate change of the output needs new values in the table.
        EXPECT_EQ(WrittenBytesHash(bytes), c.hash);
    }
}

} // namespace
