// Importer: the format table, opening, the reader's errors under the I/O table's ids, the take and
// scene information read once, states and options, progress, the file-object forms and the
// manager's importer kind.
#include "io/tests/yryxiofakes.h"
#include "ryxfile/iryxobject.h"
#include "ryxfile/yryxobjectglobal.h"
#include "scene/tests/yryxscenestate.h"
#include "scene/yryxscene.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace ryxsdk_600;
using ryxiotest::gScript;

class ImporterTest : public ::testing::Test
{
protected:
    void SetUp() override { ryxiotest::RegisterFakes(); }

    YRyxSdkManager manager;
    YRyxImporter* importer = manager.CreateYRyxImporter();
    YRyxScene* scene = manager.CreateYRyxScene();
};

TEST_F(ImporterTest, NativeFilesOpenAtOnceByExtensionInAnyCase)
{
    ASSERT_NE(importer, nullptr);
    EXPECT_TRUE(importer->Initialize("/data/Scene.RYX"));
    EXPECT_EQ(gScript.opens, 1);
    EXPECT_EQ(gScript.openedName, "/data/Scene.RYX");

    // A folder named like a native file does not make its files native.
    for (const char* name : {"scene.bvh", "take.ryx/scene.bvh", "noextension"})
    {
        gScript.opens = 0;
        EXPECT_TRUE(importer->Initialize(name)) << name;
        EXPECT_EQ(gScript.opens, 0) << name;
    }
    // Index 0 with a motion file: the import opens it through the native reader, which refuses.
    gScript.openOk = false;
    gScript.openError = YRyxReader::eFileNotOpened;
    EXPECT_FALSE(importer->Import(*scene));
    EXPECT_EQ(importer->GetLastErrorID(), YRyxIO::eFileNotOpened);
    EXPECT_STREQ(importer->GetLastErrorString(), "noextension: reader says no");
    EXPECT_EQ(gScript.alive, 0);
}

TEST_F(ImporterTest, OpenFailuresMapToTheIOTableWithTheReadersText)
{
    EXPECT_FALSE(importer->FileOpen());
    EXPECT_EQ(importer->GetLastErrorID(), YRyxIO::eUninitializedFilename);
    EXPECT_STREQ(importer->GetLastErrorString(),
                 "Uninitialized filename, use method Initialize(yCharPtr pFilename) first");

    const struct
    {
        int readerId, importerId;
    } rows[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 9}, {6, 10}, {7, 7}, {-1, 7}, {99, 7}};
    gScript.openOk = false;
    gScript.version[0] = 7;
    for (const auto& row : rows)
    {
        gScript.openError = row.readerId;
        EXPECT_FALSE(importer->Initialize("a.ryx")) << row.readerId;
        EXPECT_EQ(importer->GetLastErrorID(), row.importerId) << row.readerId;
        EXPECT_STREQ(importer->GetLastErrorString(), "a.ryx: reader says no");
        int major = -1, minor = -1, revision = -1;
        importer->GetFileVersion(major, minor, revision);
        // The version is taken only for the two version errors, so that the caller can report it.
        EXPECT_EQ(major, row.readerId == 1 || row.readerId == 2 ? 7 : 0) << row.readerId;
        EXPECT_EQ(gScript.alive, 0) << "the reader is closed after a failure";
    }
}

// A file that begins with a UTF-8 byte order mark, which no format read here holds: the reader's
// refusal, on opening or reading, names the mark; a file without one is refused as the reader says.
TEST_F(ImporterTest, ARefusalOfAFileThatBeginsWithAByteOrderMarkNamesIt)
{
    const std::string folder = std::filesystem::temp_directory_path() / ("ryxbom." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string marked = folder + "/marked.ryx", plain = folder + "/plain.ryx";
    std::ofstream(marked, std::ios::binary) << "\xEF\xBB\xBF; RYX 6.0.0 project file\n";
    std::ofstream(plain, std::ios::binary) << "; RYX 6.0.0 project file\n";
    const std::string note = " (the file begins with a byte order mark, EF BB BF, which the format does not hold: "
                             "saved without it, it may read)";
    gScript.openOk = false;
    EXPECT_FALSE(importer->Initialize(marked.c_str()));
    EXPECT_EQ(importer->GetLastErrorString(), marked + ": reader says no" + note);
    EXPECT_FALSE(importer->Initialize(plain.c_str()));
    EXPECT_EQ(importer->GetLastErrorString(), plain + ": reader says no");
    gScript.openOk = true;
    gScript.readOk = false;
    ASSERT_TRUE(importer->Initialize(marked.c_str()));
    EXPECT_FALSE(importer->Import(*scene));
    EXPECT_EQ(importer->GetLastErrorString(), marked + ": reader's read text" + note);
    std::filesystem::remove_all(folder);
}

// A format number with no reader fails under "Index out of range" with a text that names the number,
// the file, the importer's numbers and what registers the format, on every road that opens a reader:
// by index (FileOpen, Import, the take and option queries), by the name's extension (Initialize of a
// ".ryx" name with the RYX reader not registered) and through a file object.
TEST_F(ImporterTest, FormatsWithoutAReaderSayWhichAndWhatIsValid)
{
    struct Case
    {
        int index;
        const char* says; // beside the number and the range
    };
    const Case cases[] = {{-1, "-1 is no format of the importer: its formats are 0 to 16"},
                          {int(YRyxImporter::eWavefrontMov),
                           "no reader is registered for format 12, Wavefront MOV (*.mov) (YRyxMocap_RegisterFormats "
                           "registers the importer's formats 3 to 13; its formats are 0 to 16)"},
                          {int(YRyxImporter::eFileFormatCount), "17 is no format of the importer: its formats are 0 to 16"},
                          {1000, "1000 is no format of the importer: its formats are 0 to 16"}};
    for (const Case& c : cases)
    {
        importer->SetFileFormat(c.index);
        ASSERT_TRUE(importer->Initialize("motion.mov"));
        const std::vector<std::pair<const char*, std::function<bool()>>> roads = {
            {"FileOpen", [&] { return importer->FileOpen(); }},
            {"Import", [&] { return importer->Import(*scene); }},
            {"GetImportOptions", [&] { return importer->GetImportOptions(0) != nullptr; }},
        };
        for (const auto& [road, run] : roads)
        {
            EXPECT_FALSE(run()) << road << " " << c.index;
            EXPECT_EQ(importer->GetLastErrorID(), YRyxIO::eIndexOutOfRange) << road << " " << c.index;
            const std::string text = importer->GetLastErrorString();
            EXPECT_EQ(text.rfind("Cannot read \"motion.mov\": ", 0), 0u) << road << ": " << text;
            EXPECT_NE(text.find(c.says), std::string::npos) << road << ": " << text;
            EXPECT_NE(text.find("regist"), std::string::npos) << road << ": " << text;
        }
        EXPECT_EQ(importer->GetTakeCount(), 0);
    }
    for (int index : {-1, 17, 1 << 30})
    {
        EXPECT_STREQ(YRyxImporter::GetFileFormatDescription(index), "");
        EXPECT_STREQ(YRyxImporter::GetFileFormatExtension(index), "");
    }
    EXPECT_STREQ(YRyxImporter::GetFileFormatDescription(YRyxImporter::eRyxEncrypted), "RYX encrypted (*.ryx)");
    EXPECT_STREQ(YRyxImporter::GetFileFormatDescription(YRyxImporter::eOstalObj), "Ostal OBJ (*.obj)");
    EXPECT_STREQ(YRyxImporter::GetFileFormatExtension(YRyxImporter::eViconC3d), "c3d");
    EXPECT_FALSE(YRyxImporter::RegisterReader(YRyxImporter::eRyxBinary, nullptr));
    EXPECT_FALSE(YRyxImporter::RegisterReader(YRyxImporter::eFileFormatCount, nullptr));

    // The RYX reader not registered: a ".ryx" name (opened at once) and a file object say so too.
    YRyxImporter::RegisterNativeReader(nullptr);
    importer->SetFileFormat(YRyxImporter::eRyxAscii);
    EXPECT_FALSE(importer->Initialize("scene.ryx"));
    EXPECT_EQ(importer->GetLastErrorID(), YRyxIO::eIndexOutOfRange);
    EXPECT_STREQ(importer->GetLastErrorString(),
                 "Cannot read \"scene.ryx\": no reader is registered for format 0, RYX ascii (*.ryx) "
                 "(YRyxFormat_Register registers the importer's formats 0 to 2; its formats are 0 to 16)");
    IRyxObject* file = YRyxObjectCreate();
    YStreamOptionsRyx* options = YStreamOptionsRyxCreate();
    EXPECT_FALSE(importer->Import(*scene, options, file));
    EXPECT_EQ(importer->GetLastErrorID(), YRyxIO::eIndexOutOfRange);
    EXPECT_NE(std::string(importer->GetLastErrorString()).find("YRyxFormat_Register"), std::string::npos)
        << importer->GetLastErrorString();
    options->Destroy(0);
    file->Destroy(0);
    ryxiotest::RegisterFakes();
}

TEST_F(ImporterTest, OpenRecordsModeVersionAndRenderResolution)
{
    const struct
    {
        int version[3];
        int reported[3];
    } rows[] = {{{4, 5, 0}, {5, 0, 0}}, {{1, 2, 3}, {5, 0, 0}}, {{6, 1, 2}, {6, 1, 2}}, {{5, 8, 0}, {5, 8, 0}}};
    for (const auto& row : rows)
    {
        std::copy(row.version, row.version + 3, gScript.version);
        ASSERT_TRUE(importer->Initialize("a.ryx"));
        int v[3] = {-1, -1, -1};
        importer->GetFileVersion(v[0], v[1], v[2]);
        EXPECT_EQ(std::vector<int>(v, v + 3), std::vector<int>(row.reported, row.reported + 3));
    }
    YString camera("kept"), mode;
    double width = -1, height = -1;
    EXPECT_FALSE(importer->GetDefaultRenderResolution(camera, mode, width, height));
    EXPECT_STREQ(camera, "kept");
    EXPECT_EQ(width, -1);

    gScript.hasResolution = true;
    for (int importMode : {2, 0, 1})
    {
        gScript.importMode = importMode;
        ASSERT_TRUE(importer->Initialize("a.ryx"));
        EXPECT_EQ(importer->GetFileFormat(), importMode);
    }
    ASSERT_TRUE(importer->GetDefaultRenderResolution(camera, mode, width, height));
    EXPECT_STREQ(camera, "Producer Perspective");
    EXPECT_EQ(height, 480);
}

TEST_F(ImporterTest, TakeQueriesReadTheFileOptionsOnce)
{
    ASSERT_TRUE(importer->Initialize("a.ryx"));
    importer->SetState(0, false);
    // The file's options do not replace the caller's password.
    importer->SetPassword("secret");
    EXPECT_EQ(importer->GetTakeCount(), 2);
    EXPECT_EQ(gScript.optionReads, 1);
    EXPECT_STREQ(importer->GetTakeInfo(1)->mName, "Take 1");
    EXPECT_EQ(importer->GetTakeInfo(2), nullptr);
    EXPECT_EQ(importer->GetTakeInfo(-1), nullptr);
    EXPECT_STREQ(importer->GetCurrentTakeName(), "Take 0");
    ASSERT_NE(importer->GetSceneInfo(), nullptr);
    EXPECT_STREQ(importer->GetSceneInfo()->mTitle, "From the file");
    EXPECT_EQ(gScript.optionReads, 1);

    // The file's options replaced the state set before the query: animation (state 6) and pivots
    // (state 9) off, state 0 back on.
    EXPECT_TRUE(importer->GetState(0));
    EXPECT_FALSE(importer->GetState(6));
    EXPECT_FALSE(importer->GetState(9));

    // After the query the caller's states and password reach the reader: states 3 to 10 drive
    // options 4 to 11, options 3 and 12 keep their defaults.
    importer->SetState(3, false);
    importer->SetState(10, false);
    importer->SetState(6, true);
    ASSERT_TRUE(importer->Import(*scene));
    EXPECT_EQ(gScript.optionReads, 1);
    const std::vector<bool> expected = {true, true, true, true, false, true, true, true, true, true, false, false, false};
    EXPECT_EQ(gScript.options, expected);
    EXPECT_EQ(gScript.password, "secret");
    YString message;
    importer->GetMessage(message);
    EXPECT_STREQ(message, "read remarks");

    // The scene gets a copy of the importer's scene information.
    ASSERT_NE(scene->GetSceneInfo(), nullptr);
    EXPECT_NE(scene->GetSceneInfo(), importer->GetSceneInfo());
    EXPECT_STREQ(scene->GetSceneInfo()->mTitle, "From the file");

    // An option set the importer hands out carries the password to an import it is given to.
    YStreamOptions* given = importer->GetImportOptions(0);
    ASSERT_NE(given, nullptr);
    ASSERT_TRUE(importer->Import(*scene, given));
    EXPECT_EQ(gScript.password, "secret");
    importer->ReleaseImportOptions(given);

    // Initialize resets the importer but keeps its password, which a caller may set first; a new
    // importer has none.
    ASSERT_TRUE(importer->Initialize("a.ryx"));
    ASSERT_TRUE(importer->Import(*scene));
    EXPECT_EQ(gScript.password, "secret");
    YRyxImporter* fresh = manager.CreateYRyxImporter();
    ASSERT_TRUE(fresh->Initialize("a.ryx"));
    ASSERT_TRUE(fresh->Import(*scene));
    EXPECT_EQ(gScript.password, "");
    manager.DestroyYRyxImporter(fresh);
}

TEST_F(ImporterTest, ImportWithoutQueryTakesTheFileOptions)
{
    ASSERT_TRUE(importer->Initialize("a.ryx"));
    importer->SetState(0, false);
    ASSERT_TRUE(importer->Import(*scene));
    EXPECT_EQ(gScript.optionReads, 1);
    ASSERT_EQ(gScript.options.size(), 13u);
    EXPECT_TRUE(gScript.options[0]) << "overwritten by the file's options";
    EXPECT_FALSE(gScript.options[YStreamOptionsRyx::eAnimation]);
    // A second import uses what the importer holds.
    ASSERT_TRUE(importer->Import(*scene));
    EXPECT_EQ(gScript.optionReads, 1);

    gScript.optionsGiven = false;
    ASSERT_TRUE(importer->Initialize("b.ryx"));
    EXPECT_EQ(importer->GetTakeCount(), 0);
    EXPECT_FALSE(importer->Import(*scene));
    EXPECT_EQ(importer->GetLastErrorID(), YRyxIO::eUnidentifiedError);
    EXPECT_EQ(importer->GetImportOptions(1), nullptr);
}

TEST_F(ImporterTest, ReadFailuresAndThePasswordMessage)
{
    ASSERT_TRUE(importer->Initialize("a.ryx"));
    importer->SetPassword("wrong");
    gScript.readOk = false;
    gScript.readError = YRyxReader::eWrongPassword;
    EXPECT_FALSE(importer->Import(*scene));
    EXPECT_EQ(importer->GetLastErrorID(), YRyxIO::ePasswordError);
    EXPECT_STREQ(importer->GetLastErrorString(),
                 "a.ryx: File is password protected and the provided password is wrong.");
    EXPECT_STREQ(importer->GetError().GetErrorString(YRyxIO::ePasswordError), "Password error");
    // The reader's reason and text reach the caller, with the file's name.
    for (const auto& [readerId, importerId] :
         {std::pair{0, 0}, {1, 1}, {3, 3}, {4, 4}, {6, 10}, {7, 7}, {-1, 7}})
    {
        gScript.readError = readerId;
        EXPECT_FALSE(importer->Import(*scene));
        EXPECT_EQ(importer->GetLastErrorID(), importerId) << readerId;
        EXPECT_STREQ(importer->GetLastErrorString(), "a.ryx: reader's read text") << readerId;
    }
    // The reader stays open after a failed read.
    EXPECT_EQ(gScript.alive, 1);
}

TEST_F(ImporterTest, AFailedAllocationInTheReadIsAnError)
{
    ASSERT_TRUE(importer->Initialize("/data/big.ryx"));
    gScript.readThrows = true;
    EXPECT_FALSE(importer->Import(*scene));
    EXPECT_EQ(importer->GetLastErrorID(), YRyxIO::eUnidentifiedError);
    const std::string text = importer->GetLastErrorString();
    EXPECT_EQ(text.find("/data/big.ryx: Not enough memory"), 0u) << text;
    EXPECT_EQ(gScript.alive, 0) << "the reader is dropped";
    // The next import opens the file again.
    gScript.readThrows = false;
    EXPECT_TRUE(importer->Import(*scene));
    gScript.readThrows = true;
    IRyxObject* file = YRyxObjectCreate();
    YStreamOptionsRyx* options = YStreamOptionsRyxCreate();
    EXPECT_FALSE(importer->Import(*scene, options, file));
    EXPECT_NE(std::string(importer->GetLastErrorString()).find("Not enough memory"), std::string::npos);
    options->Destroy(0);
    file->Destroy(0);
}

// A read that fails, or runs out of memory, leaves the caller's scene as it was, whether it added
// to it, changed nodes that were in it or cleared it first (the native reader); a read that
// succeeds keeps what it did.
TEST_F(ImporterTest, ARefusedReadLeavesTheSceneAsItWas)
{
    const struct
    {
        int row;
        const char* file;
        bool clears;
    } rows[] = {{YRyxImporter::eRyxBinary, "/data/scene.ryx", true}, {YRyxImporter::eBiovisionBvh, "walk.bvh", false}};
    for (const auto& row : rows)
    {
        gScript.whileReading = [&](YRyxScene& into)
        {
            if (row.clears) into.Clear();
            into.GetRootNode()->AddChild(manager.CreateYRyxNode("Read"));
            into.CreateTake("Read");
            into.SetCurrentTake("Read");
            into.GetGlobalTimeSettings()->SetTimeMode(YTime::eMode60);
            // Onto a node that was there (the root after a clear), as a motion merged by name does.
            YRyxNode* hip = into.GetRootNode()->FindChild("Hip");
            YRyxNode* touched = hip ? hip : into.GetRootNode();
            YRyxUserProperty* note = manager.CreateYRyxUserProperty("Note", "Real", "");
            note->ModifyFlag(YRyxUserProperty::eUser, true);
            touched->AddProperty(note);
            touched->SetDefaultT(YRyxVector4(3.0, 0.0, 0.0));
            touched->SetDefaultR(YRyxVector4(0.0, 45.0, 0.0));
        };
        for (int outcome = 0; outcome < 3; ++outcome)
        {
            SCOPED_TRACE(std::to_string(row.row) + " " + std::to_string(outcome));
            YRyxScene* target = manager.CreateYRyxScene();
            scenestate::AddSceneContent(manager, *target);
            const std::string before = scenestate::SceneStateText(*target);
            gScript.readOk = outcome != 1;
            gScript.readThrows = outcome == 2;
            importer->SetFileFormat(row.row);
            ASSERT_TRUE(importer->Initialize(row.file));
            importer->SetFileFormat(row.row);
            EXPECT_EQ(importer->Import(*target), outcome == 0);
            if (outcome == 0)
            {
                EXPECT_NE(target->GetRootNode()->FindChild("Read"), nullptr);
                EXPECT_EQ(target->GetRootNode()->FindChild("Rig") != nullptr, !row.clears);
                EXPECT_STREQ(target->GetCurrentTakeName(), "Read");
                EXPECT_NE(scenestate::SceneStateText(*target).find("{Note"), std::string::npos);
            }
            else
                EXPECT_EQ(scenestate::SceneStateText(*target), before);
            manager.DestroyYRyxScene(target, true);
        }
    }
}

TEST_F(ImporterTest, NonNativeFormatsHaveNoTakes)
{
    importer->SetFileFormat(YRyxImporter::eBiovisionBvh);
    ASSERT_TRUE(importer->Initialize("walk.bvh"));
    EXPECT_EQ(importer->GetTakeCount(), 0);
    EXPECT_STREQ(importer->GetCurrentTakeName(), "");
    EXPECT_EQ(importer->GetTakeInfo(0), nullptr);
    EXPECT_EQ(importer->GetSceneInfo(), nullptr);
    EXPECT_EQ(gScript.opens, 0);
    ASSERT_TRUE(importer->Import(*scene));
    EXPECT_EQ(gScript.kind, "bvh");
    EXPECT_EQ(importer->GetFileFormat(), YRyxImporter::eBiovisionBvh);
    YStreamOptions* options = importer->GetImportOptions();
    EXPECT_FALSE(importer->UpdateImportOptions(options));
    importer->ReleaseImportOptions(options);
}

TEST_F(ImporterTest, ProgressReachesTheOptionSetUnderWayOnly)
{
    ASSERT_TRUE(importer->Initialize("a.ryx"));
    importer->ProgressUpdate("T", "idle", "x", 0.f);
    YStreamOptionsRyx* options = YStreamOptionsRyxCreate();
    options->ProgressCallback = [](const char* title, const char* text, float percent)
    { gScript.progress.push_back(std::string(title) + "|" + text + "|" + std::to_string(int(percent))); };
    gScript.progressDuringRead = true;
    ASSERT_TRUE(importer->Import(*scene, options));
    importer->ProgressUpdate("T", "after", "x", 0.f);
    EXPECT_EQ(gScript.progress, (std::vector<std::string>{"T|text|1", "T|text|2", "T|text - detail|3"}));
    options->Destroy(0);
}

TEST_F(ImporterTest, FileObjectFormsNeedBothArguments)
{
    YStreamOptionsRyx* options = YStreamOptionsRyxCreate();
    EXPECT_FALSE(importer->Import(*scene, nullptr, nullptr));
    EXPECT_EQ(importer->GetLastErrorID(), YRyxIO::eStreamOptionsNotSet);
    EXPECT_FALSE(importer->Import(*scene, options, nullptr));
    EXPECT_EQ(importer->GetLastErrorID(), YRyxIO::eFileNotCreated);
    EXPECT_EQ(importer->GetImportOptions(static_cast<IRyxObject*>(nullptr)), nullptr);
    EXPECT_EQ(importer->GetLastErrorID(), YRyxIO::eFileNotCreated);

    IRyxObject* file = YRyxObjectCreate();
    ASSERT_TRUE(importer->Import(*scene, options, file));
    EXPECT_TRUE(gScript.sawFileObject);
    EXPECT_EQ(gScript.alive, 0) << "the reader made for the call is gone";
    YStreamOptionsRyx* read = importer->GetImportOptions(file);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->mTakeInfo.GetCount(), 2);
    importer->ReleaseImportOptions(read);
    gScript.readOk = false;
    EXPECT_FALSE(importer->Import(*scene, options, file));
    EXPECT_EQ(importer->GetLastErrorID(), YRyxIO::eUnidentifiedError);
    gScript.optionsGiven = false;
    EXPECT_EQ(importer->GetImportOptions(file), nullptr);
    EXPECT_EQ(importer->GetLastErrorID(), YRyxIO::eUnidentifiedError);
    file->Destroy(0);
    options->Destroy(0);
}

TEST(ImporterKind, ManagerMakesListsAndDestroysImporters)
{
    ryxiotest::RegisterFakes();
    YRyxSdkManager manager;
    YRyxImporter* first = manager.CreateYRyxImporter();
    YRyxImporter* second = manager.CreateYRyxImporter();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, first);
    EXPECT_TRUE(manager.DestroyYRyxImporter(first));
    EXPECT_FALSE(manager.DestroyYRyxImporter(first));
    EXPECT_EQ(manager.GetLastErrorID(), YRyxSdkManager::eObjectNotFound);
    EXPECT_FALSE(manager.DestroyYRyxImporter(nullptr));
    // One left holding an open reader and scene information: Clear frees both.
    ASSERT_TRUE(second->Initialize("a.ryx"));
    ASSERT_EQ(second->GetTakeCount(), 2);
    manager.Clear();
    EXPECT_EQ(gScript.alive, 0);
    EXPECT_FALSE(manager.DestroyYRyxImporter(second));
}

} // namespace
