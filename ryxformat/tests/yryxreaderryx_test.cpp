// The reader's frame: opening and closing, its error ids, the version rule, the checks of a read,
// the password (with the listeners of event 16), a caller-given file object, and the lookups.
#include "ryxformat/tests/ryxformattest.h"

#include "foundation/yhelpers.h"
#include "io/ystreamoptionsmotion.h"
#include "objectmodel/yryxpropertyhandler.h"
#include "objectmodel/yfileobjectevents.h"
#include "ryxfile/yryxobjectglobal.h"
#include "ryxformat/yryxformaterrors.h"
#include "ryxformat/yryxreaderryx.h"

#include <algorithm>

namespace
{
using namespace ryxformattest;
using ryxtest::RyxField;

// The reader with its file objects in view.
class ReaderUnderTest : public YRyxReaderRyx
{
public:
    using YRyxReaderRyx::m_file;
    using YRyxReaderRyx::m_ownFile;
    using YRyxReaderRyx::YRyxReaderRyx;
};

// Both helpers return the full path of the file they leave in the test's folder, so a call can be
// passed straight to FileOpen. A failure to write is recorded as an expectation, and the path is
// returned all the same.
class RyxReaderTest : public RyxFrameTest
{
protected:
    // An empty scene exported through the row, with the password (or none).
    std::string Exported(const std::string& name, int row, const std::string& password = "")
    {
        YRyxScene* written = manager->CreateYRyxScene();
        EXPECT_TRUE(ExportScene(*manager, *written, row, Path(name), password));
        manager->DestroyYRyxScene(written, true);
        return Path(name);
    }

    // An ASCII file whose header says version, with the main section given.
    std::string AsciiWithVersion(const std::string& name, int version, const std::vector<RyxField>& main = {})
    {
        // The file is written as version 6000 and then only the digits in its header text are
        // changed, so the body keeps whatever main holds. That is how a test gets a version and a
        // layout that disagree: 5801 turns "RYXVersion: 6000" into "RYXVersion: 5801" and nothing
        // else moves.
        ryxtest::Bytes bytes = ryxtest::WriteRyx(Path(name), false, 6000,
                                                 [&](YRyx& file) { ryxtest::WriteDocument(file, main); });
        std::string text(bytes.begin(), bytes.end());
        const std::string from = "RYXVersion: 6000";
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos);
        text.replace(at, from.size(), "RYXVersion: " + std::to_string(version));
        WriteFile(Path(name), text);
        return Path(name);
    }

};

// One reader goes through the whole sequence, so each step starts from what the step before left.
// From the junk file on, FileOpen is called again without a FileClose between, which the reader
// has to accept even though a refused open leaves a file object behind.
TEST_F(RyxReaderTest, OpenAndCloseReportTheFileObjectsFailures)
{
    ReaderUnderTest reader(*manager, *importer);
    EXPECT_FALSE(reader.IsFileOpen());

    // A missing file: the file object stays, so the reader counts as open until it is closed.
    EXPECT_FALSE(reader.FileOpen(Path("missing.ryx").c_str()));
    EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eFileNotOpened);
    EXPECT_EQ(std::string(reader.GetLastErrorString()),
              "Cannot open file \"" + Path("missing.ryx") + "\" for reading (No such file or directory).");
    EXPECT_TRUE(reader.IsFileOpen());
    // The first close succeeds because the failed open left its file object in place. The second
    // finds none, returns false and sets the reader's own "File not opened" text in place of the
    // file object's longer message.
    EXPECT_TRUE(reader.FileClose());
    EXPECT_FALSE(reader.IsFileOpen());
    EXPECT_FALSE(reader.FileClose());
    EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eFileNotOpened);
    EXPECT_STREQ(reader.GetLastErrorString(), "File not opened");

    WriteFile(Path("junk.ryx"), "this is no scene file\n");
    EXPECT_FALSE(reader.FileOpen(Path("junk.ryx").c_str()));
    EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eFileCorrupted);
    EXPECT_EQ(std::string(reader.GetLastErrorString()),
              "Not a RYX file: \"" + Path("junk.ryx") + "\" (no binary or ASCII RYX header at offset 0)");

    // The header is readable, so the version is known although the open is refused: 7000 is
    // reported as 7.0.0 in the message, and GetVersion still gives the major number 7 afterwards.
    AsciiWithVersion("seven.ryx", 7000);
    EXPECT_FALSE(reader.FileOpen(Path("seven.ryx").c_str()));
    EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eFileVersionNotSupportedYet);
    EXPECT_STREQ(reader.GetLastErrorString(), "RYX file version 7.0.0 is not supported in this product");
    int major = 0, minor = 0, revision = 0;
    reader.GetVersion(major, minor, revision);
    EXPECT_EQ(major, 7);

    // A name relative to the current folder.
    Exported("here.ryx", YRyxExporter::eRyxAscii);
    // The current folder belongs to the whole process, so it is put back before anything else is
    // checked. The open between the two changes uses EXPECT and not ASSERT, because a fatal
    // failure there would leave the test before the folder is restored.
    const std::string before = YGetCurrentDirectory().ToChars();
    ASSERT_EQ(chdir(m_dir.c_str()), 0);
    EXPECT_TRUE(reader.FileOpen("here.ryx"));
    ASSERT_EQ(chdir(before.c_str()), 0);
    // Mode 0 goes with an ASCII file; the binary files of VersionRuleChoosesTheLayout give 1, or 2
    // when enciphered.
    EXPECT_EQ(reader.GetImportMode(), 0);
    EXPECT_TRUE(reader.FileClose());
}

// The expected ids are written as plain numbers, so that renumbering an enumeration shows up here.
// The same file error can mean different things by operation: eFileNotOpened is 3 for both reader
// calls, 5 when a writer creates its file and 1 when it closes it. Several failures share one
// answer, 7 for the reader and 5 for the writer.
TEST_F(RyxReaderTest, FileObjectFailuresMapToTheReaderAndWriterIds)
{
    struct Case
    {
        int fileError;
        int open;
        int readerClose;
        int create;
        int writerClose;
    };
    const Case cases[] = {
        {YRyx::eFileCorrupted, 0, 7, 0, 5},
        {YRyx::eVersionNotSupportedYet, 1, 7, 5, 5},
        {YRyx::eVersionNotSupportedAnymore, 2, 7, 5, 5},
        {YRyx::eFileNotOpened, 3, 3, 5, 1},
        {YRyx::eFileNotCreated, 4, 7, 2, 2},
        {YRyx::eDirectoryNotCreated, 7, 7, 5, 5},
        {YRyx::eCRCCheckFailed, 7, 7, 5, 5},
        {YRyx::eNoSpaceLeftOnDevice, 7, 7, 3, 3},
        {YRyx::eReadError, 7, 7, 5, 5},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(YRyxReaderErrorOfOpen(c.fileError), c.open) << c.fileError;
        EXPECT_EQ(YRyxReaderErrorOfClose(c.fileError), c.readerClose) << c.fileError;
        EXPECT_EQ(YRyxWriterErrorOfCreate(c.fileError), c.create) << c.fileError;
        EXPECT_EQ(YRyxWriterErrorOfClose(c.fileError), c.writerClose) << c.fileError;
    }
}

TEST_F(RyxReaderTest, HeaderResolutionIsGivenOnlyWhenComplete)
{
    // The two files differ only in the mode text. ASSERT needs a function that returns nothing,
    // and a failure in here leaves only the lambda, so it is the ASSERT on FileOpen below that
    // ends the test when a file was not made.
    auto write = [&](const std::string& name, const char* mode)
    {
        YRyx file;
        YRyxFileHeaderInfo info;
        info.mCameraResolutionPresent = 1;
        info.mCameraName = "Producer Perspective";
        info.mCameraResolutionMode = mode;
        info.mCameraResolutionW = 640;
        info.mCameraResolutionH = 480;
        ASSERT_TRUE(file.ProjectCreateDirect(Path(name).c_str(), true, false, &info));
        ASSERT_TRUE(file.ProjectClose());
    };
    write("full.ryx", "Custom");
    write("nomode.ryx", "");
    ReaderUnderTest reader(*manager, *importer);
    // The starting values could not come from the file, so a value that is still there after a
    // call shows that the call did not write to it.
    YString camera = "untouched", mode = "untouched";
    double width = -1, height = -1;
    ASSERT_TRUE(reader.FileOpen(Path("full.ryx").c_str()));
    ASSERT_TRUE(reader.GetDefaultRenderResolution(camera, mode, width, height));
    EXPECT_STREQ(camera, "Producer Perspective");
    EXPECT_STREQ(mode, "Custom");
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);

    // The first call has filled these, so they are set back before the second. The name and the
    // 640 by 480 are present in nomode.ryx too; the empty mode alone makes the call return false,
    // and it must do so without handing over the parts it has.
    camera = "untouched";
    width = -1;
    ASSERT_TRUE(reader.FileOpen(Path("nomode.ryx").c_str()));
    EXPECT_FALSE(reader.GetDefaultRenderResolution(camera, mode, width, height));
    EXPECT_STREQ(camera, "untouched");
    EXPECT_EQ(width, -1);
}

// By its number alone, a version below 5800 is read as before version 6 and one above as version
// 6, while 5800 itself depends on whether "Definitions" is there. What the main section holds
// comes first: "Model" blocks or "Definitions" outweigh the number, and a file with takes alone
// falls back on it.
TEST_F(RyxReaderTest, VersionRuleChoosesTheLayout)
{
    // What the main section holds besides its header: takes alone (both layouts have them), the
    // version 6 layout's definitions, the version 5 layout's model blocks, or neither layout's records.
    enum Holds
    {
        eTakes,
        eDefinitions,
        eModel,
        eNeither
    };
    struct Case
    {
        int version;
        Holds holds;
        bool before6;
    };
    // The rows next to each other mark the border: 5800 with takes alone is before version 6, 5801
    // with the same content is not, and 5800 with "Definitions" is not either.
    const Case cases[] = {
        {5800, eTakes, true},  {5800, eDefinitions, false}, {5801, eTakes, false}, {5810, eTakes, false},
        {5799, eTakes, true},  {5700, eTakes, true},        {5900, eTakes, false}, {4000, eTakes, true},
        {6000, eTakes, false}, {6100, eDefinitions, false},
        // A version that names the other layout (a writer a revision or a minor version away, a hand
        // edit) reads the layout the file has.
        {5801, eModel, true},  {5900, eModel, true},        {6100, eModel, true},  {5700, eDefinitions, false},
        {4000, eDefinitions, false},
    };
    for (const Case& c : cases)
    {
        const std::string where = std::to_string(c.version) + " holding " + std::to_string(int(c.holds));
        // "Takes" is in each file of the table, so a main section is never without a known record;
        // the record put in front of it is what tells the layouts apart.
        std::vector<RyxField> main = {RyxField("Takes", {}, true, {RyxField("Version", {ryxtest::Int('I', 101)})})};
        if (c.holds == eDefinitions)
            main.insert(main.begin(), RyxField("Definitions", {}, true, {RyxField("Version", {ryxtest::Int('I', 100)})}));
        if (c.holds == eModel) main.insert(main.begin(), RyxField("Model", {ryxtest::Text('S', "Model::Cube")}, true, {}));
        const std::string path = AsciiWithVersion("v.ryx", c.version, main);
        ReaderUnderTest reader(*manager, *importer);
        ASSERT_TRUE(reader.FileOpen(path.c_str())) << where;
        // The opposite mark first, so that the rule is seen to set it.
        reader.m_ownFile->SetIsBeforeVersion6(!c.before6);
        ASSERT_TRUE(reader.Read(*scene, options)) << where << ": " << reader.GetLastErrorString();
        EXPECT_EQ(reader.m_ownFile->IsBeforeVersion6(), c.before6) << where;
        YString message;
        reader.GetMessage(message);
        // A layout other than the version's is said.
        const bool other = (c.version < 5800 || (c.version == 5800 && c.holds != eDefinitions)) != c.before6;
        // The comparison runs both ways, so a message where version and layout agree fails as
        // well. For 5700 with "Definitions" the number says before version 6 and the layout says
        // not, so the message is due; for 5800 with "Definitions" both say not, so it must be
        // missing.
        EXPECT_EQ(std::string(message.ToChars()).find("but the file holds the version") != std::string::npos, other)
            << where << ": " << message.ToChars();
        // The child shows that the "Model" block was really read with the version 5 layout, and
        // not only that the mark was set.
        if (c.holds == eModel)
        {
            EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 1) << where;
        }
    }
    // A main section of neither layout's records, as a file whose record names carry a character
    // before their colon: refused, naming the file and the mismatch, never read as an empty scene.
    const std::string neither = AsciiWithVersion("neither.ryx", 6000, {RyxField("Other", {ryxtest::Int('I', 1)})});
    // The open succeeds here, because the header is in order; it is the read that looks at the
    // records and refuses. The message has to carry the path as well as the version, since the
    // caller may show nothing else.
    ReaderUnderTest reader(*manager, *importer);
    ASSERT_TRUE(reader.FileOpen(neither.c_str()));
    EXPECT_FALSE(reader.Read(*scene, options));
    EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eFileCorrupted);
    const std::string refusal = reader.GetLastErrorString();
    EXPECT_NE(refusal.find(neither), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("none of the sections of the version 6 layout its version 6.0.0 names"), std::string::npos)
        << refusal;

    // Binary files of both writers, whose options come from their Summary: 5.8.0 without
    // "Definitions" reads as version 5, whatever the mark was.
    for (const RyxEncoding& encoding : kRyxEncodings)
    {
        if (!encoding.binary) continue;
        const std::string path = Exported(std::string(encoding.name) + ".ryx", encoding.exportRow);
        ReaderUnderTest reader(*manager, *importer);
        ASSERT_TRUE(reader.FileOpen(path.c_str()));
        reader.m_ownFile->SetIsBeforeVersion6(!encoding.version5);
        // No Read runs in this loop: asking for the options, without parsing, is already enough to
        // settle the layout mark. The options belong to the caller, who destroys them.
        YStreamOptions* read = reader.GetReadOptions(false);
        ASSERT_NE(read, nullptr) << encoding.name << ": the Summary gives the options";
        read->Destroy(0);
        EXPECT_EQ(reader.m_ownFile->IsBeforeVersion6(), encoding.version5) << encoding.name;
        EXPECT_EQ(reader.GetImportMode(), encoding.enciphered ? 2 : 1);
    }
}

TEST_F(RyxReaderTest, ReadChecksItsOptionsAndFileAndClearsTheSceneInAnyCase)
{
    // Each read that is expected to fail gets a scene with one child first. Without it, a child
    // count of 0 afterwards would say nothing about whether the reader had cleared the scene.
    auto addChild = [&] { scene->GetRootNode()->AddChild(manager->CreateYRyxNode("Child")); };
    ReaderUnderTest reader(*manager, *importer);

    addChild();
    EXPECT_FALSE(reader.Read(*scene, options)) << "no file opened";
    EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eFileNotOpened);
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);

    // A good file is open from here on, so that the failures below can only come from the options.
    ASSERT_TRUE(reader.FileOpen(Exported("a.ryx", YRyxExporter::eRyxBinary).c_str()));
    YStreamOptionsMotion* motion = new YStreamOptionsMotion;
    // The reader asks for options of its own kind, so null and an options object of another kind
    // are refused with the same id. The casts give both entries one type, which the braced list
    // needs.
    for (YStreamOptions* wrong : {static_cast<YStreamOptions*>(nullptr), static_cast<YStreamOptions*>(motion)})
    {
        addChild();
        EXPECT_FALSE(reader.Read(*scene, wrong));
        EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eStreamOptionsNotSet);
        EXPECT_STREQ(reader.GetLastErrorString(), "Stream options not set");
        EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
    }
    motion->Destroy(0);

    // The names a read registers (the root as "Model::Scene", the objects read) name objects of
    // the scene, which the caller may destroy: none outlives the read.
    reader.m_ownFile->ObjectRegister("Kept", scene->GetRootNode()->GetPropertyHandler());
    // The second read on the same open file has to find the main section again from its start, and
    // must not stumble over a name left by the first.
    EXPECT_TRUE(reader.Read(*scene, options));
    EXPECT_TRUE(reader.Read(*scene, options));
    EXPECT_EQ(reader.m_ownFile->ObjectFetch("Model::Scene"), nullptr);
    EXPECT_EQ(reader.m_ownFile->ObjectGetRegisteredCount(), 1) << "what was registered before stays";
    reader.m_ownFile->ObjectNameUnregister("Kept");

    // A main section that does not parse fails the read as a corrupted file: its first record
    // ends past the end of the file.
    ryxtest::Bytes bytes = ryxtest::ReadBytes(Path("a.ryx"));
    // The record starts 13 bytes before its name, and its first four bytes say where it ends.
    // Filled with 0x7F they give 0x7F7F7F7F, or 2139062143, in either byte order, far beyond the
    // end of this small file. The header is not touched, so the open below still succeeds and the
    // damage shows only in Read.
    const size_t record = ryxtest::Find(bytes, "FileId") - 13;
    std::fill(bytes.begin() + std::ptrdiff_t(record), bytes.begin() + std::ptrdiff_t(record + 4), 0x7F);
    ryxtest::WriteBytes(Path("broken.ryx"), bytes);
    ReaderUnderTest broken(*manager, *importer);
    ASSERT_TRUE(broken.FileOpen(Path("broken.ryx").c_str()));
    EXPECT_FALSE(broken.Read(*scene, options));
    EXPECT_EQ(broken.GetLastErrorID(), YRyxReader::eFileCorrupted);
}

// Answers event 16 with the password it holds, or destroys the file object it is told about.
class PasswordListener : public ICallback
{
public:
    // The listener is a local of the test, so Destroy must not free it, and it has no other
    // interface to offer.
    void* IQuery(uint32_t, int) override { return nullptr; }
    void Destroy(int) override {}
    void OnEvent(IRegister*, YEventBase* event)
    {
        auto* fileEvent = static_cast<YRyxObjectEvent*>(event);
        // Other events reach this callback too, and are left uncounted, so that calls gives the
        // number of failed passwords alone.
        if (fileEvent->code != 16 || fileEvent->fileObject == nullptr) return;
        ++calls;
        auto* file = static_cast<IRyxObject*>(fileEvent->fileObject->IQuery(IID_IRyxObject, 0));
        // Both answers act on the file object while the reader is still inside its password check.
        // The result of CheckPassword is not passed back: the reader has to see from the file
        // object that the password is now accepted, or learn that the object is gone.
        if (destroy)
            file->Destroy(0);
        else
            file->CheckPassword(password.c_str());
    }

    std::string password;
    bool destroy = false;
    int calls = 0;
};

TEST_F(RyxReaderTest, PasswordOpensAProtectedFileOnly)
{
    const std::string protectedFile = Exported("p.ryx", YRyxExporter::eRyxBinary, "secret");
    const std::string plainFile = Exported("q.ryx", YRyxExporter::eRyx5Binary);
    struct Case
    {
        std::string path;
        const char* password;
        bool read;
    };
    const Case cases[] = {{protectedFile, "", false},      {protectedFile, "Secret", false},
                          {protectedFile, "secret", true}, {plainFile, "", true},
                          {plainFile, "anything", true}};
    // A new reader for each case keeps a password accepted by one file object from helping the
    // next. "Secret" against "secret" shows that case counts, and the last row shows that a
    // password given for a plain file is ignored.
    for (const Case& c : cases)
    {
        ReaderUnderTest reader(*manager, *importer);
        ASSERT_TRUE(reader.FileOpen(c.path.c_str()));
        options->mPassword = c.password;
        scene->GetRootNode()->AddChild(manager->CreateYRyxNode("Child"));
        EXPECT_EQ(reader.Read(*scene, options), c.read) << c.path << " " << c.password;
        if (!c.read)
        {
            EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eWrongPassword);
            EXPECT_STREQ(reader.GetLastErrorString(), "Wrong password");
            EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0) << "cleared also when the password fails";
        }
    }

    // Through the importer, the caller's password reaches the reader with or without a take query
    // first; a wrong one gives the importer's own message.
    for (bool query : {false, true})
    {
        // Asking for the takes makes the importer look into the file before Import does, and the
        // password must not be lost on the way. The count is 0 because the exported scene is
        // empty.
        YRyxImporter* byImporter = manager->CreateYRyxImporter();
        ASSERT_TRUE(byImporter->Initialize(protectedFile.c_str()));
        byImporter->SetPassword("secret");
        if (query)
        {
            EXPECT_EQ(byImporter->GetTakeCount(), 0);
        }
        EXPECT_TRUE(byImporter->Import(*scene)) << query;
        manager->DestroyYRyxImporter(byImporter);
    }
    std::string failure;
    EXPECT_FALSE(ImportScene(*manager, *scene, protectedFile, "wrong", &failure));
    EXPECT_EQ(failure, protectedFile + ": File is password protected and the provided password is wrong.");
}

// The options keep the password "wrong" for the three readers, so each Read fails its own check
// and tells the listener once; calls adds up over them from 1 to 3. What differs is only what the
// listener does with the file object.
TEST_F(RyxReaderTest, ListenersOfTheFailedPasswordMayAnswerOrDestroyTheFileObject)
{
    const std::string path = Exported("p.ryx", YRyxExporter::eRyxEncrypted, "secret");
    PasswordListener listener;
    YRyxObject_Register(&listener, YCallbackOf(&PasswordListener::OnEvent));

    listener.password = "secret";
    ReaderUnderTest answered(*manager, *importer);
    ASSERT_TRUE(answered.FileOpen(path.c_str()));
    options->mPassword = "wrong";
    EXPECT_TRUE(answered.Read(*scene, options));
    EXPECT_EQ(listener.calls, 1);

    listener.password = "still wrong";
    ReaderUnderTest refused(*manager, *importer);
    ASSERT_TRUE(refused.FileOpen(path.c_str()));
    EXPECT_FALSE(refused.Read(*scene, options));
    EXPECT_EQ(refused.GetLastErrorID(), YRyxReader::eWrongPassword);

    listener.destroy = true;
    ReaderUnderTest destroyed(*manager, *importer);
    ASSERT_TRUE(destroyed.FileOpen(path.c_str()));
    EXPECT_FALSE(destroyed.Read(*scene, options));
    EXPECT_EQ(destroyed.GetLastErrorID(), YRyxReader::eWrongPassword);
    // With its file object destroyed, the reader must behave as one that never opened a file: mode
    // 0, a close that returns false, and no options even when parsing is asked for. None of these
    // may touch the old pointer.
    EXPECT_FALSE(destroyed.IsFileOpen()) << "the reader forgot the file object the listener destroyed";
    EXPECT_EQ(destroyed.GetImportMode(), 0);
    EXPECT_FALSE(destroyed.FileClose());
    YStreamOptions* none = destroyed.GetReadOptions(true);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(listener.calls, 3);
    // The listener is a local, so it has to be unregistered, with the same callback, before it
    // goes out of scope.
    YRyxObject_Unregister(&listener, YCallbackOf(&PasswordListener::OnEvent));
}

TEST_F(RyxReaderTest, AGivenFileObjectIsReadWithANameRegistryOfItsOwn)
{
    const std::string path = Exported("p.ryx", YRyxExporter::eRyxBinary, "secret");
    IRyxObject* given = YRyxObjectCreate();
    ASSERT_TRUE(given->ProjectOpen(path.c_str(), false, false, nullptr));
    YRyxScene* other = manager->CreateYRyxScene();
    IYObject* outer = other->GetRootNode()->GetPropertyHandler();
    // The second name is the one a read gives to its own root, so the two registrations collide on
    // purpose. Had the read used the outer registry, "Model::Scene" would lead to the root of the
    // scene read, or to nothing, when it is fetched below.
    given->ObjectRegister("Model::Outer", outer);
    given->ObjectRegister("Model::Scene", outer);

    // No reader file: the given one is read, with its password.
    ReaderUnderTest reader(*manager, *importer);
    EXPECT_FALSE(reader.Read(*scene, options, given));
    EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eWrongPassword);
    options->mPassword = "secret";
    EXPECT_TRUE(reader.Read(*scene, options, given));
    // The reader borrows the given file object for the length of the call and keeps no pointer to
    // it. The test goes on using it and destroys it itself.
    EXPECT_FALSE(reader.IsFileOpen());
    EXPECT_EQ(reader.m_file, nullptr);
    EXPECT_EQ(given->ObjectFetch("Model::Outer"), outer);
    EXPECT_EQ(given->ObjectFetch("Model::Scene"), outer) << "the nested root went with the nested registry";
    EXPECT_EQ(given->ProjectGetCurrentSection(), 0);

    // Options of a nested document come from where the file object stands.
    YStreamOptions* nested = reader.GetReadOptions(given, true);
    ASSERT_NE(nested, nullptr);
    EXPECT_FALSE(static_cast<YStreamOptionsRyx*>(nested)->mPasswordProtected) << "opened with its password";
    nested->Destroy(0);
    // Without parsing there are no options to be had from a given file object, while the call
    // above, with parsing, gives them for the same one.
    EXPECT_EQ(reader.GetReadOptions(given, false), nullptr);

    // Through the importer.
    EXPECT_TRUE(importer->Import(*scene, options, given));
    EXPECT_EQ(given->ObjectFetch("Model::Outer"), outer);
    // The file object goes before the scene, because its registry still holds a pointer to the
    // property handler of that scene's root.
    given->Destroy(0);
    manager->DestroyYRyxScene(other, true);
}

// The first path is tried, then the relative one, both against the folder of the open file. When
// neither exists the answer is still a full path, made from the first name, or from the second
// when the first is empty: "missing.tif" with "gone.tif" gives the path of missing.tif. Two empty
// names give an empty result.
TEST_F(RyxReaderTest, FindFileAndFindString)
{
    ReaderUnderTest reader(*manager, *importer);
    ASSERT_TRUE(reader.FileOpen(Exported("a.ryx", YRyxExporter::eRyxBinary).c_str()));
    WriteFile(Path("image.tif"), "x");
    WriteFile(Path("other.tif"), "x");
    struct Case
    {
        const char* path;
        const char* relative;
        std::string found;
    };
    const Case cases[] = {
        {"image.tif", "other.tif", Path("image.tif")},
        {"missing.tif", "other.tif", Path("other.tif")},
        {"missing.tif", "gone.tif", Path("missing.tif")},
        {"", "gone.tif", Path("gone.tif")},
        {"", "", ""},
        {"/nowhere/x.tif", "image.tif", Path("image.tif")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(reader.FindFile(c.path, c.relative).ToChars()), c.found) << c.path << " " << c.relative;

    // The entries are "b", null, "a", "a". The search passes over the null at 1 and stops at the
    // first match, 2, not at the duplicate at 3. It heeds case, and a null entry does not count as
    // an empty text, so looking for "" gives -1.
    YArrayTemplate<YString*> strings;
    strings.Add(new YString("b"));
    strings.Add(nullptr);
    strings.Add(new YString("a"));
    strings.Add(new YString("a"));
    EXPECT_EQ(YRyxReaderRyx::FindString("a", strings), 2);
    EXPECT_EQ(YRyxReaderRyx::FindString("A", strings), -1);
    EXPECT_EQ(YRyxReaderRyx::FindString("", strings), -1);
    for (int i = 0; i < strings.GetCount(); ++i)
        delete strings[i];
    EXPECT_EQ(reader.FindNode("Model::Anything"), nullptr);
}

} // namespace
