// Exporter: the format table with its export modes, states and options, the writer made for each
// export, failures under the I/O table's ids, the password and scene information handed to the
// writer, the file-object forms and the manager's exporter kind.
#include "io/tests/yryxiofakes.h"
#include "io/ystreamoptionsdxf.h"
#include "io/ystreamoptionsmotion.h"
#include "ryxfile/iryxobject.h"
#include "ryxfile/yryxobjectglobal.h"
#include "scene/yryxscene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace ryxsdk_600;
using ryxiotest::gScript;

// Each test gets its own manager, exporter and scene, while the fake writers report through the
// single global gScript: a test sets its fields to script the next writer and reads back what that
// writer was given.
class ExporterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Writers are registered through static functions of YRyxExporter, not on one exporter, so
        // the fakes have to be in place before a test exports anything.
        ryxiotest::RegisterFakes();
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use the exporter without checking it again.
        ASSERT_NE(exporter, nullptr);
        ASSERT_TRUE(exporter->Initialize("out.ryx"));
    }

    // Must stay the first member: the two initialisers below call it, and members are built in the
    // order they are declared.
    YRyxSdkManager manager;
    YRyxExporter* exporter = manager.CreateYRyxExporter();
    YRyxScene* scene = manager.CreateYRyxScene();
};

TEST_F(ExporterTest, DefaultsWriteVersion6BinaryWithoutMedia)
{
    ASSERT_TRUE(exporter->Export(*scene));
    EXPECT_EQ(gScript.kind, "ryx6");
    EXPECT_EQ(gScript.exportMode, 1);
    EXPECT_EQ(gScript.openedName, "out.ryx");
    // Options 3 and 11 keep their defaults; option 12 (embed media) follows state 3, off.
    const std::vector<bool> expected = {true, true, true, true, true, true, true, true, true, true, true, false, false};
    EXPECT_EQ(gScript.options, expected);
    EXPECT_EQ(gScript.passwordFlag, 0);
    EXPECT_EQ(gScript.alive, 0) << "the writer is deleted after every export";
    // The text is asked for when the writer is already deleted, so the exporter has to hold the
    // message itself.
    YString message;
    exporter->GetMessage(message);
    EXPECT_STREQ(message, "write remarks");

    // State and option numbers do not run in step: state 3 drives option 12 (embed media), whereas
    // state 10 drives option 10. Each is set to the opposite of its default, so that Reset has
    // something to undo.
    exporter->SetState(3, true);
    exporter->SetState(10, false);
    ASSERT_TRUE(exporter->Export(*scene));
    EXPECT_EQ(gScript.made, 2) << "a second export builds a new writer";
    EXPECT_TRUE(gScript.options[YStreamOptionsRyx::eEmbedMedia]);
    EXPECT_FALSE(gScript.options[10]);
    exporter->Reset();
    EXPECT_FALSE(exporter->GetState(3));
    EXPECT_TRUE(exporter->GetState(10));
}

TEST_F(ExporterTest, NativeRowsGetTheirWriterAndMode)
{
    // Binary does not simply mean a mode other than 0: row 2 has mode 2 and still answers false.
    // Only the mode 1 rows, 0 and 3, are binary.
    const struct
    {
        int index;
        const char* kind;
        int mode;
        bool binary;
    } rows[] = {{0, "ryx6", 1, true}, {1, "ryx6", 0, false}, {2, "ryx6", 2, false}, {3, "ryx5", 1, true}, {4, "ryx5", 0, false}};
    for (const auto& row : rows)
    {
        exporter->SetFileFormat(row.index);
        EXPECT_EQ(exporter->IsFileModeBinary(), row.binary) << row.index;
        ASSERT_TRUE(exporter->Export(*scene)) << row.index;
        EXPECT_EQ(gScript.kind, row.kind) << row.index;
        EXPECT_EQ(gScript.exportMode, row.mode) << row.index;
    }
    // The loop leaves row 4, a version 5 format, selected. The setter does not stay within version
    // 5: it moves to eRyxAscii, and then to eRyxBinary.
    exporter->SetFileModeBinary(false);
    EXPECT_EQ(exporter->GetFileFormat(), YRyxExporter::eRyxAscii);
    exporter->SetFileModeBinary(true);
    EXPECT_EQ(exporter->GetFileFormat(), YRyxExporter::eRyxBinary);
    EXPECT_STREQ(YRyxExporter::GetFileFormatDescription(3), "RYX 5.0 binary (*.ryx)");
    EXPECT_STREQ(YRyxExporter::GetFileFormatExtension(18), "obj");
}

// Without options a row takes its writer's own (as GetExportOptions gives them); the options of
// another format are refused, naming the file and what the row takes, before any file is created.
TEST_F(ExporterTest, EachRowTakesItsOwnOptionsOrItsWritersDefaults)
{
    exporter->SetFileFormat(YRyxExporter::eAutocadDxf);
    ASSERT_TRUE(exporter->Export(*scene)) << exporter->GetLastErrorString();
    EXPECT_EQ(gScript.kind, "dxf");
    // The name is passed on as given: choosing the DXF row does not change the ".ryx" extension.
    EXPECT_EQ(gScript.openedName, "out.ryx");
    // The first export made writer 1 and this call makes writer 2, which the exporter keeps. The
    // export with these options then uses that one, so the count stays at 2.
    YStreamOptions* options = exporter->GetExportOptions();
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(exporter->Export(*scene, options));
    EXPECT_EQ(gScript.kind, "dxf");
    EXPECT_EQ(gScript.made, 2) << "the writer made for the options serves the export";
    exporter->ReleaseExportOptions(options);

    struct Case
    {
        int row;
        YStreamOptions* options;
        const char* expected;
    };
    // Every case owns the option set created in its row, and the loop destroys it at the end of
    // its pass. The checks in the loop are therefore EXPECTs: an ASSERT would leave before the
    // Destroy.
    const Case cases[] = {
        // the fake DXF writer gives native options
        {YRyxExporter::eAutocadDxf, YStreamOptionsMotionCreate(), "takes its own options (YStreamOptionsRyx)"},
        {YRyxExporter::eRyxBinary, YStreamOptionsDxfCreate(), "takes RYX options (YStreamOptionsRyx) or motion"},
        {YRyxExporter::eRyx5Ascii, YStreamOptionsDxfCreate(), "takes RYX options (YStreamOptionsRyx) or motion"},
    };
    for (const Case& c : cases)
    {
        // The successful exports above left "out.ryx" here; without clearing it, the check that no
        // file was created would see the old name.
        gScript.openedName.clear();
        exporter->SetFileFormat(c.row);
        EXPECT_FALSE(exporter->Export(*scene, c.options)) << c.row;
        EXPECT_EQ(exporter->GetLastErrorID(), YRyxIO::eStreamOptionsNotSet) << c.row;
        const std::string error = exporter->GetLastErrorString();
        // Comparing the position with 0 requires the error to begin with this text. It asks the
        // option set for its class name, so the set may be destroyed only after this check.
        EXPECT_EQ(error.find("Cannot write \"out.ryx\": the options given (" + std::string(c.options->GetClassIdName()) +
                             ") are another format's; " + YRyxExporter::GetFileFormatDescription(c.row)),
                  0u)
            << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(gScript.openedName, "") << c.row << ": no file was created";
        EXPECT_EQ(gScript.alive, 0) << c.row;
        c.options->Destroy(0);
    }
    // Motion options are what the RYX rows turn into their own.
    YStreamOptions* motion = YStreamOptionsMotionCreate();
    exporter->SetFileFormat(YRyxExporter::eRyxBinary);
    EXPECT_TRUE(exporter->Export(*scene, motion));
    motion->Destroy(0);
}

// A format number with no writer fails under "File not created" with a text that names the number,
// the exporter's numbers and what registers the format, on every road that makes a writer: Export
// with the row's options, with another row's, without options, with a password, FileCreatePart2,
// GetExportOptions, and the file-object forms without the version 5 writer.
TEST_F(ExporterTest, FormatsWithoutAWriterSayWhichAndWhatIsValid)
{
    struct Case
    {
        int index;
        const char* says;
    };
    // The numbers just outside the range on both sides (-1 and 19), one far beyond it (1 << 30 is
    // 1073741824), and 14, which is a valid row but has no writer.
    const Case cases[] = {{-1, "-1 is no format of the exporter: its formats are 0 to 18"},
                          {int(YRyxExporter::eWavefrontMov),
                           "no writer is registered for format 14, Wavefront MOV (*.mov) (YRyxMocap_RegisterFormats "
                           "registers the exporter's formats 5 to 15; its formats are 0 to 18)"},
                          {int(YRyxExporter::eFileFormatCount), "19 is no format of the exporter: its formats are 0 to 18"},
                          {1 << 30, "1073741824 is no format of the exporter: its formats are 0 to 18"}};
    YStreamOptionsRyx* options = YStreamOptionsRyxCreate();
    for (const Case& c : cases)
    {
        // An invalid number is not refused here; the error comes from the calls that need a
        // writer.
        exporter->SetFileFormat(c.index);
        EXPECT_FALSE(exporter->FileCreatePart1()) << c.index;
        const std::vector<std::pair<const char*, std::function<bool()>>> roads = {
            {"Export with options", [&] { return exporter->Export(*scene, options); }},
            {"Export", [&] { return exporter->Export(*scene); }},
            {"Export with a password",
             [&]
             {
                 // The exporter keeps its password between exports, so it is reset after the run;
                 // otherwise the roads and cases that follow would run with it too.
                 exporter->SetPassword("secret");
                 const bool written = exporter->Export(*scene);
                 exporter->SetPassword("");
                 return written;
             }},
            {"FileCreatePart2", [&] { return exporter->FileCreatePart2(); }},
            {"GetExportOptions", [&] { return exporter->GetExportOptions() != nullptr; }},
        };
        for (const auto& [road, run] : roads)
        {
            EXPECT_FALSE(run()) << road << " " << c.index;
            EXPECT_EQ(exporter->GetLastErrorID(), YRyxIO::eFileNotCreated) << road << " " << c.index;
            const std::string text = exporter->GetLastErrorString();
            // The id alone would not tell the errors apart, since the refusal of a password by a
            // format that cannot hold one is also eFileNotCreated. The text shows that the missing
            // writer is what was reported.
            EXPECT_NE(text.find(c.says), std::string::npos) << road << ": " << text;
            EXPECT_NE(text.find("out.ryx"), std::string::npos) << road << ": " << text;
            EXPECT_NE(text.find("regist"), std::string::npos) << road << ": " << text;
        }
        EXPECT_EQ(gScript.openedName, "") << c.index << ": no file was created";
    }
    // Out of range, both lookups give an empty string and not null, so callers may build a
    // std::string from the result unchecked, as yryxformatrows.h does.
    EXPECT_STREQ(YRyxExporter::GetFileFormatDescription(19), "");
    EXPECT_STREQ(YRyxExporter::GetFileFormatExtension(-1), "");
    EXPECT_FALSE(YRyxExporter::RegisterWriter(YRyxExporter::eRyx5Ascii, nullptr));

    // The version 5 writer not registered: the file-object forms say so.
    YRyxExporter::RegisterNativeWriters(nullptr, nullptr);
    IRyxObject* file = YRyxObjectCreate();
    // The format is still 1 << 30 from the last case, yet the error names format 3: the
    // file-object forms ignore the selected format and look for the version 5 binary writer. Their
    // text names no file either.
    EXPECT_FALSE(exporter->Export(*scene, options, file));
    EXPECT_EQ(exporter->GetLastErrorID(), YRyxIO::eFileNotCreated);
    EXPECT_STREQ(exporter->GetLastErrorString(),
                 "no writer is registered for format 3, RYX 5.0 binary (*.ryx) (YRyxFormat_Register registers the "
                 "exporter's formats 0 to 4; its formats are 0 to 18)");
    EXPECT_EQ(exporter->GetExportOptions(file), nullptr);
    EXPECT_EQ(exporter->GetLastErrorID(), YRyxIO::eFileNotCreated);
    EXPECT_NE(std::string(exporter->GetLastErrorString()).find("format 3"), std::string::npos);
    // The ordinary export goes by the selected format again, so the error now names format 0 and
    // the file.
    exporter->SetFileFormat(YRyxExporter::eRyxBinary);
    EXPECT_FALSE(exporter->Export(*scene));
    EXPECT_STREQ(exporter->GetLastErrorString(),
                 "Cannot write \"out.ryx\": no writer is registered for format 0, RYX binary (*.ryx) (YRyxFormat_Register "
                 "registers the exporter's formats 0 to 4; its formats are 0 to 18)");
    file->Destroy(0);
    options->Destroy(0);
    // The registration is shared by all exporters, so the writers removed above are put back for
    // whatever runs next in this process.
    ryxiotest::RegisterFakes();
}

TEST_F(ExporterTest, CreateAndWriteFailures)
{
    // Initialize accepts this name, and the failure comes only when a file is to be created. The
    // two calls report it differently: FileCreatePart2 names the missing filename, Export only
    // says that the file was not created.
    ASSERT_TRUE(exporter->Initialize(""));
    EXPECT_FALSE(exporter->FileCreatePart2());
    EXPECT_EQ(exporter->GetLastErrorID(), YRyxIO::eUninitializedFilename);
    EXPECT_FALSE(exporter->Export(*scene));
    EXPECT_EQ(exporter->GetLastErrorID(), YRyxIO::eFileNotCreated);
    EXPECT_STREQ(exporter->GetLastErrorString(), "File not created");

    ASSERT_TRUE(exporter->Initialize("out.ryx"));
    gScript.createOk = false;
    // The writer's reason and text reach the caller, with the file's name.
    for (const auto& [writerId, exporterId] : {std::pair{0, 0}, {2, 4}, {1, 3}, {3, 5}, {5, 7}, {-1, 4}})
    {
        gScript.createError = writerId;
        EXPECT_FALSE(exporter->FileCreatePart2()) << writerId;
        EXPECT_EQ(exporter->GetLastErrorID(), exporterId) << writerId;
        EXPECT_STREQ(exporter->GetLastErrorString(), "out.ryx: writer's create text");
        EXPECT_FALSE(exporter->Export(*scene));
        EXPECT_EQ(exporter->GetLastErrorID(), exporterId) << writerId;
        EXPECT_STREQ(exporter->GetLastErrorString(), "out.ryx: writer's create text");
        EXPECT_EQ(gScript.alive, 0);
    }
    // Creation has to succeed again, or the exports below would fail before they reach the write.
    gScript.createOk = true;
    gScript.writeOk = false;
    for (const auto& [writerId, exporterId] : {std::pair{0, 0}, {2, 4}, {3, 5}, {4, 10}, {-1, 5}})
    {
        gScript.writeError = writerId;
        EXPECT_FALSE(exporter->Export(*scene));
        EXPECT_EQ(exporter->GetLastErrorID(), exporterId) << writerId;
        EXPECT_STREQ(exporter->GetLastErrorString(), "out.ryx: writer's write text");
        EXPECT_EQ(gScript.alive, 0);
    }
    // Writing is set to succeed again, so only the exception can make the next export fail. The
    // exporter has to catch it, delete the writer and answer false with a text that begins with
    // the file's name.
    gScript.writeOk = true;
    gScript.writeThrows = true;
    EXPECT_FALSE(exporter->Export(*scene));
    EXPECT_EQ(std::string(exporter->GetLastErrorString()).find("out.ryx: Not enough memory"), 0u);
    EXPECT_EQ(gScript.alive, 0);
    gScript.writeThrows = false;
    // A writer that gives no options makes GetExportOptions answer null under the unidentified
    // error.
    gScript.writeOptionsGiven = false;
    EXPECT_EQ(exporter->GetExportOptions(), nullptr);
    EXPECT_EQ(exporter->GetLastErrorID(), YRyxIO::eUnidentifiedError);
}

TEST_F(ExporterTest, PasswordAndSceneInformationReachTheWriter)
{
    exporter->SetPassword("secret");
    YRyxSceneInfo* info = manager.CreateYRyxSceneInfo();
    info->mTitle = "Mine";
    scene->SetSceneInfo(info);
    ASSERT_TRUE(exporter->Export(*scene));
    EXPECT_EQ(gScript.password, "secret");
    EXPECT_EQ(gScript.passwordFlag, 1);
    EXPECT_EQ(gScript.sceneInfoTitle, "Mine");
    EXPECT_EQ(scene->GetSceneInfo(), info);
    EXPECT_STREQ(info->mTitle, "Mine");
    // An ASSERT, because the next check passes this pointer to the manager to be destroyed: if it
    // were the scene's own information, that call would destroy an object the scene still uses.
    ASSERT_NE(gScript.sceneInfo, info);
    EXPECT_FALSE(manager.DestroyYRyxSceneInfo(gScript.sceneInfo)) << "the copy is given back";
    EXPECT_EQ(gScript.writerPassword, "secret");
    // Initialize resets the states, not the password: the next file is protected too.
    ASSERT_TRUE(exporter->Initialize("again.ryx"));
    ASSERT_TRUE(exporter->Export(*scene));
    EXPECT_EQ(gScript.password, "secret");
    // Options the caller made or got carry no password: the writer is handed the exporter's.
    gScript.writerPassword.clear();
    YStreamOptions* given = exporter->GetExportOptions();
    ASSERT_TRUE(exporter->Export(*scene, given));
    exporter->ReleaseExportOptions(given);
    // The password has two ways to the writer: inside the options the exporter fills for its own
    // export, and directly. With options from the caller the flag in them stays 0, and only the
    // direct way delivers it.
    EXPECT_EQ(gScript.passwordFlag, 0);
    EXPECT_EQ(gScript.writerPassword, "secret");
    // A format that cannot hold a password refuses it before any writer is made.
    const int made = gScript.made;
    exporter->SetFileFormat(YRyxExporter::eAutocadDxf);
    // The fake DXF writer's own options are of this class, so the refusal can only be due to the
    // password and not to options of another format.
    YStreamOptions* dxf = YStreamOptionsRyxCreate();
    EXPECT_FALSE(exporter->Export(*scene, dxf));
    dxf->Destroy(0);
    EXPECT_EQ(exporter->GetLastErrorID(), YRyxIO::eFileNotCreated);
    EXPECT_STREQ(exporter->GetLastErrorString(),
                 "Cannot write \"again.ryx\" with a password: the format Autocad DXF (*.dxf) cannot hold one; "
                 "export it without the password");
    EXPECT_EQ(gScript.made, made);
    // Back to a row that can hold a password, so that this export tests only what remains of the
    // old one in the options and in the writer.
    exporter->SetFileFormat(YRyxExporter::eRyxBinary);
    exporter->SetPassword("");
    ASSERT_TRUE(exporter->Export(*scene));
    EXPECT_EQ(gScript.password, "");
    EXPECT_EQ(gScript.passwordFlag, 0);
    EXPECT_EQ(gScript.writerPassword, "");
}

TEST_F(ExporterTest, FileObjectFormsUseTheVersion5Writer)
{
    YStreamOptionsRyx* options = YStreamOptionsRyxCreate();
    // With both arguments null the options are reported first; the missing file is reported only
    // once options are given.
    EXPECT_FALSE(exporter->Export(*scene, nullptr, nullptr));
    EXPECT_EQ(exporter->GetLastErrorID(), YRyxIO::eStreamOptionsNotSet);
    EXPECT_FALSE(exporter->Export(*scene, options, nullptr));
    EXPECT_EQ(exporter->GetLastErrorID(), YRyxIO::eFileNotCreated);
    // The cast selects the overload that takes a file object.
    EXPECT_EQ(exporter->GetExportOptions(static_cast<IRyxObject*>(nullptr)), nullptr);
    EXPECT_EQ(exporter->GetLastErrorID(), YRyxIO::eFileNotCreated);

    IRyxObject* file = YRyxObjectCreate();
    // No format was selected, and the default row would use the version 6 writer; the file object
    // alone decides for version 5.
    ASSERT_TRUE(exporter->Export(*scene, options, file));
    EXPECT_EQ(gScript.kind, "ryx5");
    EXPECT_TRUE(gScript.sawFileObject);
    EXPECT_EQ(gScript.alive, 0);
    YStreamOptions* given = exporter->GetExportOptions(file);
    ASSERT_NE(given, nullptr);
    exporter->ReleaseExportOptions(given);
    gScript.writeOk = false;
    // The error ids of the writer are translated in the file-object form too.
    gScript.writeError = YRyxWriter::eOutOfDiskSpace;
    EXPECT_FALSE(exporter->Export(*scene, options, file));
    EXPECT_EQ(exporter->GetLastErrorID(), YRyxIO::eOutOfDiskSpace);
    file->Destroy(0);
    options->Destroy(0);
}

TEST(ExporterKind, ManagerMakesListsAndDestroysExporters)
{
    // This test has no fixture, so it registers the fakes itself.
    ryxiotest::RegisterFakes();
    YRyxSdkManager manager;
    YRyxExporter* first = manager.CreateYRyxExporter();
    YRyxExporter* second = manager.CreateYRyxExporter();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, first);
    EXPECT_TRUE(manager.DestroyYRyxExporter(first));
    // The manager finds no exporter of its own under this pointer any more, so a second destroy is
    // an error and not a double delete.
    EXPECT_FALSE(manager.DestroyYRyxExporter(first));
    EXPECT_EQ(manager.GetLastErrorID(), YRyxSdkManager::eObjectNotFound);
    // One left holding a writer: Clear frees both.
    YStreamOptions* options = second->GetExportOptions();
    ASSERT_NE(options, nullptr);
    // Releasing the options does not release the writer that gave them: the exporter keeps it for
    // a following export, hence the count of 1 until Clear destroys the exporter.
    second->ReleaseExportOptions(options);
    EXPECT_EQ(gScript.alive, 1);
    manager.Clear();
    EXPECT_EQ(gScript.alive, 0);
}

} // namespace
