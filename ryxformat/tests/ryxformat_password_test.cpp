// The exporter's password on every native row, whichever way the options reach the writer: binary
// files keep their nodes from a read without it, ASCII files cannot hold one and are refused. A
// protected file gives nothing without its password on any road a reader offers, and with it gives
// what the same road gives of the same file unprotected (the outcome's verdict,
// io/tests/yryxoutcome.h: the scene whole, what is left in the folder).
#include "ryxformat/tests/ryxformattest.h"

#include "io/ystreamoptionsmotion.h"
#include "foundation/tests/sweeptable.h"
#include "io/tests/yryxoutcome.h"
#include "geometry/yryxtexture.h"
#include "ryxfile/yryxobjectglobal.h"
#include "scene/yryxsceneinfo.h"
#include "scene/yryxtakeinfo.h"

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace
{
using namespace ryxformattest;

// How a caller hands the exporter its options.
enum class PasswordOptionsWay
{
    eNone,          // Export(scene): the exporter makes them
    eExporters,     // GetExportOptions, then Export(scene, options)
    eCallersNative, // options the caller made
    eCallersMotion, // motion-capture options, turned into native ones by the writer
};

struct PasswordWayCase
{
    const char* name;
    PasswordOptionsWay way;
};

const PasswordWayCase kPasswordWays[] = {
    {"no options", PasswordOptionsWay::eNone},
    {"the exporter's options", PasswordOptionsWay::eExporters},
    {"the caller's native options", PasswordOptionsWay::eCallersNative},
    {"the caller's motion options", PasswordOptionsWay::eCallersMotion},
};

class RyxPasswordTest : public RyxFormatTest
{
protected:
    // Exports a scene of one node named "Guarded" through the row with the exporter's password.
    bool Export(int row, PasswordOptionsWay way, const std::string& path, std::string& failure)
    {
        YRyxScene* scene = manager->CreateYRyxScene();
        AddNode(*manager, scene->GetRootNode(), "Guarded");
        YRyxExporter* exporter = manager->CreateYRyxExporter();
        // Set before Initialize: a reset keeps it.
        exporter->SetPassword("secret");
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(row);
        YStreamOptions* options = nullptr;
        if (way == PasswordOptionsWay::eExporters) options = exporter->GetExportOptions();
        if (way == PasswordOptionsWay::eCallersNative) options = YStreamOptionsRyxCreate();
        if (way == PasswordOptionsWay::eCallersMotion) options = YStreamOptionsMotionCreate();
        EXPECT_TRUE(way == PasswordOptionsWay::eNone || options != nullptr);
        const bool written = exporter->Export(*scene, options);
        if (!written) failure = exporter->GetLastErrorString();
        if (options != nullptr) options->Destroy(0);
        manager->DestroyYRyxExporter(exporter);
        manager->DestroyYRyxScene(scene, true);
        return written;
    }

    // Imports the file with the password; true when the node came back.
    bool ImportsGuarded(const std::string& path, const std::string& password, std::string& failure)
    {
        YRyxScene* scene = manager->CreateYRyxScene();
        const bool read = ImportScene(*manager, *scene, path, password, &failure);
        const bool found = scene->GetRootNode()->FindChild("Guarded") != nullptr;
        EXPECT_FALSE(found && !read) << path;
        manager->DestroyYRyxScene(scene, true);
        return read && found;
    }
};

TEST_F(RyxPasswordTest, EveryNativeRowProtectsTheFileOrRefusesIt)
{
    for (const RyxEncoding& encoding : kRyxEncodings)
    {
        for (const PasswordWayCase& way : kPasswordWays)
        {
            const std::string where = std::string(encoding.name) + " with " + way.name;
            const std::string path = Path("guarded.ryx");
            const std::string before = "the user's file\n";
            WriteFile(path, before);
            std::string failure;
            const bool written = Export(encoding.exportRow, way.way, path, failure);
            if (!encoding.binary)
            {
                EXPECT_FALSE(written) << where;
                EXPECT_NE(failure.find("guarded.ryx"), std::string::npos) << where << ": " << failure;
                EXPECT_NE(failure.find("an ASCII RYX file cannot hold one"), std::string::npos)
                    << where << ": " << failure;
                EXPECT_EQ(ReadFile(path), before) << where;
                continue;
            }
            ASSERT_TRUE(written) << where << ": " << failure;
            EXPECT_FALSE(ImportsGuarded(path, "", failure)) << where;
            EXPECT_NE(failure.find("password"), std::string::npos) << where << ": " << failure;
            EXPECT_FALSE(ImportsGuarded(path, "Secret", failure)) << where;
            EXPECT_TRUE(ImportsGuarded(path, "secret", failure)) << where << ": " << failure;
        }
    }
}

// Options that carry a password of their own: theirs protects the file, and without the exporter's.
TEST_F(RyxPasswordTest, TheOptionsPasswordComesFirst)
{
    for (const RyxEncoding& encoding : kRyxEncodings)
    {
        YRyxScene* scene = manager->CreateYRyxScene();
        AddNode(*manager, scene->GetRootNode(), "Guarded");
        YRyxExporter* exporter = manager->CreateYRyxExporter();
        exporter->Initialize(Path("own.ryx").c_str());
        exporter->SetFileFormat(encoding.exportRow);
        YStreamOptionsRyx* options = YStreamOptionsRyxCreate();
        options->mPasswordProtected = 1;
        options->mPassword = "theirs";
        EXPECT_EQ(exporter->Export(*scene, options), encoding.binary) << encoding.name;
        options->Destroy(0);
        manager->DestroyYRyxExporter(exporter);
        manager->DestroyYRyxScene(scene, true);
        if (!encoding.binary) continue;
        std::string failure;
        EXPECT_FALSE(ImportsGuarded(Path("own.ryx"), "", failure)) << encoding.name;
        EXPECT_TRUE(ImportsGuarded(Path("own.ryx"), "theirs", failure)) << encoding.name << ": " << failure;
    }
}

// ---- the sweep of every road that reads or rewrites a protected file ----

// The password a road is given: none at all, an empty one, a wrong one, the right one.
struct PasswordSweepColumn
{
    const char* name;
    bool given;
    const char* text;
};

const PasswordSweepColumn kPasswordSweepColumns[] = {
    {"no password", false, ""},
    {"empty", true, ""},
    {"wrong", true, "Secret"},
    {"right", true, "secret"},
};

// A protected file of one kind: the exporter's row it is written through, with an embedded texture
// or not, its summary cut off or not.
struct PasswordSweepKind
{
    std::string name;
    int row;
    bool embedMedia;
    bool dropSummary;
};

// What one road gave: the content of the file (nodes, takes, options, a rewrite), or the
// importer's reason; note says what else went wrong (the caller's scene changed).
struct PasswordSweepOutcome
{
    bool gave = false;
    std::string failure;
    std::string note;
    ryxoutcome::RoadCapture scene; // the caller's scene after a read into it
};

using PasswordSweepRoad =
    std::function<PasswordSweepOutcome(YRyxSdkManager&, const std::string& path, const PasswordSweepColumn&)>;

// A scene the caller has before the read: a failed read leaves it so.
YRyxScene* PasswordSweepCallersScene(YRyxSdkManager& manager)
{
    YRyxScene* scene = manager.CreateYRyxScene();
    AddNode(manager, scene->GetRootNode(), "Mine");
    return scene;
}

// An importer initialised with the file and given the column's password.
YRyxImporter* PasswordSweepImporter(YRyxSdkManager& manager, const std::string& path, const PasswordSweepColumn& column)
{
    YRyxImporter* importer = manager.CreateYRyxImporter();
    importer->Initialize(path.c_str());
    if (column.given) importer->SetPassword(column.text);
    return importer;
}

// The read into the caller's scene: content when the node came back; a failure that changed the
// scene is noted.
PasswordSweepOutcome PasswordSweepImport(YRyxSdkManager& manager, YRyxImporter& importer, YRyxScene& scene,
                                         const std::function<bool()>& read)
{
    PasswordSweepOutcome outcome;
    const bool done = read();
    outcome.gave = done && scene.GetRootNode()->FindChild("Guarded") != nullptr;
    if (!done)
    {
        outcome.failure = importer.GetLastErrorString();
        if (scene.GetRootNode()->FindChild("Mine") == nullptr) outcome.note = "scene changed";
    }
    outcome.scene = ryxoutcome::RoadCaptureScene(scene, ryxoutcome::RoadSampleTimes(scene), scene.GetCurrentTakeName());
    manager.DestroyYRyxScene(&scene, true);
    return outcome;
}

// The file object a caller opens and closes around its reads.
PasswordSweepOutcome PasswordSweepThroughFile(YRyxSdkManager& manager, const std::string& path,
                                              const PasswordSweepColumn& column, bool importersOptions)
{
    IRyxObject* file = YRyxObjectCreate();
    EXPECT_TRUE(file->ProjectOpen(path.c_str(), false, false, nullptr)) << path;
    YRyxImporter* importer = manager.CreateYRyxImporter();
    if (column.given) importer->SetPassword(column.text);
    YStreamOptionsRyx* options = importersOptions ? importer->GetImportOptions(file) : YStreamOptionsRyxCreate();
    PasswordSweepOutcome outcome;
    if (options == nullptr)
        outcome.failure = importer->GetLastErrorString();
    else if (importersOptions)
        outcome.gave = options->mTakeInfo.GetCount() == 1 && options->mSceneInfo != nullptr;
    else
    {
        options->mPassword = column.text;
        YRyxScene* scene = PasswordSweepCallersScene(manager);
        outcome = PasswordSweepImport(manager, *importer, *scene,
                                      [&] { return importer->Import(*scene, options, file); });
    }
    if (options != nullptr)
    {
        if (options->mSceneInfo != nullptr) manager.DestroyYRyxSceneInfo(options->mSceneInfo);
        options->mSceneInfo = nullptr;
        options->Destroy(0);
    }
    manager.DestroyYRyxImporter(importer);
    file->ProjectClose();
    file->Destroy(0);
    return outcome;
}

// A query of an importer that has the file by name; the importer's reason when it gave nothing.
PasswordSweepOutcome PasswordSweepQuery(YRyxSdkManager& manager, const std::string& path,
                                        const PasswordSweepColumn& column,
                                        const std::function<bool(YRyxImporter&)>& query)
{
    YRyxImporter* importer = PasswordSweepImporter(manager, path, column);
    PasswordSweepOutcome outcome;
    outcome.gave = query(*importer);
    if (!outcome.gave) outcome.failure = importer->GetLastErrorString();
    manager.DestroyYRyxImporter(importer);
    return outcome;
}

// Every road of the SDK that reads or rewrites a RYX file.
std::vector<std::pair<std::string, PasswordSweepRoad>> PasswordSweepRoads()
{
    return {
        {"Import",
         [](YRyxSdkManager& m, const std::string& path, const PasswordSweepColumn& column)
         {
             YRyxImporter* importer = PasswordSweepImporter(m, path, column);
             YRyxScene* scene = PasswordSweepCallersScene(m);
             const PasswordSweepOutcome outcome =
                 PasswordSweepImport(m, *importer, *scene, [&] { return importer->Import(*scene); });
             m.DestroyYRyxImporter(importer);
             return outcome;
         }},
        {"Import, caller's options",
         [](YRyxSdkManager& m, const std::string& path, const PasswordSweepColumn& column)
         {
             YRyxImporter* importer = PasswordSweepImporter(m, path, column);
             YRyxScene* scene = PasswordSweepCallersScene(m);
             YStreamOptionsRyx* options = YStreamOptionsRyxCreate();
             options->mPassword = column.text;
             const PasswordSweepOutcome outcome =
                 PasswordSweepImport(m, *importer, *scene, [&] { return importer->Import(*scene, options); });
             options->Destroy(0);
             m.DestroyYRyxImporter(importer);
             return outcome;
         }},
        {"Import through a file object",
         [](YRyxSdkManager& m, const std::string& path, const PasswordSweepColumn& column)
         { return PasswordSweepThroughFile(m, path, column, false); }},
        {"take queries",
         [](YRyxSdkManager& m, const std::string& path, const PasswordSweepColumn& column)
         {
             return PasswordSweepQuery(m, path, column,
                                       [](YRyxImporter& importer)
                                       {
                                           const bool count = importer.GetTakeCount() == 1;
                                           const bool info = importer.GetTakeInfo(0) != nullptr;
                                           const bool current = importer.GetCurrentTakeName() == "Walk";
                                           return count || info || current;
                                       });
         }},
        {"scene queries",
         [](YRyxSdkManager& m, const std::string& path, const PasswordSweepColumn& column)
         {
             return PasswordSweepQuery(m, path, column,
                                       [](YRyxImporter& importer)
                                       {
                                           const YRyxSceneInfo* info = importer.GetSceneInfo();
                                           return info != nullptr && info->mTitle == "Kept";
                                       });
         }},
        {"GetImportOptions",
         [](YRyxSdkManager& m, const std::string& path, const PasswordSweepColumn& column)
         {
             return PasswordSweepQuery(m, path, column,
                                       [](YRyxImporter& importer)
                                       {
                                           YStreamOptions* options = importer.GetImportOptions(0);
                                           if (options == nullptr) return false;
                                           const bool takes =
                                               static_cast<YStreamOptionsRyx*>(options)->mTakeInfo.GetCount() == 1;
                                           importer.ReleaseImportOptions(options);
                                           return takes;
                                       });
         }},
        {"GetImportOptions(file)",
         [](YRyxSdkManager& m, const std::string& path, const PasswordSweepColumn& column)
         { return PasswordSweepThroughFile(m, path, column, true); }},
        {"UpdateImportOptions",
         [](YRyxSdkManager& m, const std::string& path, const PasswordSweepColumn& column)
         {
             return PasswordSweepQuery(m, path, column,
                                       [](YRyxImporter& importer)
                                       {
                                           YStreamOptionsRyx* options = YStreamOptionsRyxCreate();
                                           auto* take = new YRyxTakeInfo;
                                           take->mName = "Walk";
                                           take->mDescription = "rewritten";
                                           options->mTakeInfo.Add(take);
                                           const bool done = importer.UpdateImportOptions(options);
                                           options->Destroy(0);
                                           return done;
                                       });
         }},
    };
}

class RyxPasswordSweep : public RyxPasswordTest
{
protected:
    // The protected file of the kind: a node, the take "Walk" (current) and scene information,
    // with an embedded texture for the media kind; its summary cut off for the kind without one.
    // False when the row refuses the password, or the file has no summary to cut off.
    bool WriteKind(const PasswordSweepKind& kind, const std::string& path, const char* password = "secret")
    {
        YRyxScene* scene = manager->CreateYRyxScene();
        AddNode(*manager, scene->GetRootNode(), "Guarded");
        EXPECT_TRUE(scene->CreateTake("Walk"));
        scene->SetCurrentTake("Walk");
        YRyxSceneInfo* info = manager->CreateYRyxSceneInfo();
        info->mTitle = "Kept";
        scene->SetSceneInfo(info);
        if (kind.embedMedia)
        {
            const std::string image = Path("wood.raw");
            WriteFile(image, "the texture's bytes");
            YRyxMesh* mesh = AddMeshNode(*manager, scene->GetRootNode(), "Board", 3, {{0, 1, 2}});
            YRyxTexture* texture = manager->CreateYRyxTexture("wood");
            texture->SetFileName(image.c_str());
            mesh->AT(texture, 0);
        }
        YRyxExporter* exporter = manager->CreateYRyxExporter();
        if (*password != '\0') exporter->SetPassword(password);
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(kind.row);
        exporter->SetState(3, kind.embedMedia);
        bool written = exporter->Export(*scene);
        manager->DestroyYRyxExporter(exporter);
        manager->DestroyYRyxScene(scene, true);
        if (written && kind.dropSummary)
        {
            IRyxObject* file = YRyxObjectCreate();
            written = file->ProjectOpen(path.c_str(), false, false, nullptr) && file->ProjectRemoveLastExtensionSection();
            file->ProjectClose();
            file->Destroy(0);
        }
        return written;
    }

    // Whether a summary can be rewritten in the file: a plain binary file that has one.
    static bool Rewritable(const std::string& path)
    {
        YRyx file;
        const bool opened = file.ProjectOpen(path.c_str(), false, false, nullptr);
        return opened && file.IsBinary() && !file.IsEnciphered() && file.ProjectGetExtensionSectionCount() > 0;
    }
};

// Every road that reads or rewrites a RYX file, under every password, on every kind of protected
// file: without the right password it gives nothing, says the password is wrong naming the file,
// leaves the caller's scene, extracts no media and changes no byte of the file (nor its time);
// with it, it gives what the file holds.
TEST_F(RyxPasswordSweep, EveryReadingRoadAsksForThePassword)
{
    SweepTable table("RYX reading roads x kind of protected file x password", "kind: road");
    const auto roads = PasswordSweepRoads();
    // The kinds: every native row of the exporter, as written, with an embedded texture, and
    // without its summary; a row that refuses the password (ASCII) or a file whose summary cannot
    // be cut off (enciphered) has no such kind.
    std::vector<PasswordSweepKind> kinds;
    const std::string native = YRyxExporter::GetFileFormatExtension(YRyxExporter::eRyxBinary);
    for (int row = 0; row < YRyxExporter::eFileFormatCount; ++row)
    {
        if (YRyxExporter::GetFileFormatExtension(row) != native) continue;
        const std::string description = YRyxExporter::GetFileFormatDescription(row);
        kinds.push_back({description, row, false, false});
        kinds.push_back({description + ", embedded media", row, true, false});
        kinds.push_back({description + ", no summary", row, false, true});
    }
    // What a road left: its outcome with the caller's scene and the case's folder but the file itself.
    const auto seen = [](const PasswordSweepOutcome& outcome, const std::string& folder)
    {
        ryxoutcome::Outcome seen;
        seen.scene = outcome.scene;
        seen.failed = outcome.gave ? "" : "gave nothing: " + outcome.failure;
        seen.folder = ryxoutcome::OutcomeFolderOf(folder);
        seen.folder.erase("scene.ryx");
        return seen;
    };
    // The caller's scene as it was before any read.
    ryxoutcome::RoadCapture callers;
    {
        YRyxScene* scene = PasswordSweepCallersScene(*manager);
        callers = ryxoutcome::RoadCaptureScene(*scene, {}, "");
        manager->DestroyYRyxScene(scene, true);
    }
    int serial = 0;
    for (const PasswordSweepKind& kind : kinds)
    {
        const std::string pristine = Path("pristine" + std::to_string(serial++) + ".ryx");
        const std::string unprotected = Path("unprotected" + std::to_string(serial++) + ".ryx");
        if (!WriteKind(kind, pristine) || !WriteKind(kind, unprotected, ""))
        {
            for (const PasswordSweepColumn& column : kPasswordSweepColumns)
                table.Set(kind.name + ": (no protected file of this kind)", column.name, "-");
            continue;
        }
        const ryxtest::Bytes bytes = ryxtest::ReadBytes(pristine);
        const ryxtest::Bytes plainBytes = ryxtest::ReadBytes(unprotected);
        const bool rewritable = Rewritable(pristine);
        for (const auto& [roadName, road] : roads)
        {
            for (const PasswordSweepColumn& column : kPasswordSweepColumns)
            {
                // each case in a folder of its own, the file named alike
                const std::string folder = Path("case" + std::to_string(serial++));
                std::filesystem::create_directories(folder);
                const std::string path = folder + "/scene.ryx";
                ryxtest::WriteBytes(path, bytes);
                AgeFile(path);
                const ryxoutcome::OutcomeFolder before = ryxoutcome::OutcomeFolderOf(folder);
                const PasswordSweepOutcome outcome = road(*manager, path, column);
                const bool right = std::string(column.name) == "right";
                std::string wrong;
                const auto fail = [&](const std::string& what)
                {
                    if (wrong.empty()) wrong = what;
                };
                ryxoutcome::Outcome cell = seen(outcome, folder);
                if (right)
                {
                    // A summary is rewritten in place only in a plain binary file that has one.
                    const bool expected = roadName != "UpdateImportOptions" || rewritable;
                    if (outcome.gave != expected) fail(expected ? "gave nothing" : "rewrote");
                    if (!outcome.gave && outcome.failure.find(path) == std::string::npos) fail("no reason");
                    // the same road on the file unprotected, plainly
                    const std::string plainFolder = Path("plain" + std::to_string(serial++));
                    std::filesystem::create_directories(plainFolder);
                    ryxtest::WriteBytes(plainFolder + "/scene.ryx", plainBytes);
                    const ryxoutcome::Outcome plainly = seen(road(*manager, plainFolder + "/scene.ryx", column), plainFolder);
                    ryxoutcome::OutcomeOptions options;
                    options.replace = {{folder, plainFolder}};
                    const std::string verdict =
                        ryxoutcome::OutcomeVerdict(ryxoutcome::OutcomeCompare(plainly, cell, options), cell);
                    if (verdict != "same" && verdict != "named") fail(verdict);
                }
                else
                {
                    if (outcome.gave) fail("gave content");
                    if (outcome.failure.find("password is wrong") == std::string::npos) fail("no password error");
                    if (outcome.failure.find(path) == std::string::npos) fail("file not named");
                    if (!outcome.note.empty()) fail(outcome.note.c_str());
                    if (!(ryxtest::ReadBytes(path) == bytes)) fail("file changed");
                    if (!StillAged(path)) fail("file touched");
                    if (Exists(folder + "/scene.rym")) fail("media extracted");
                    // nothing done: the caller's scene (of a road that reads into one) and the folder as
                    // they were
                    ryxoutcome::Outcome untouched;
                    untouched.scene = outcome.scene.empty() ? outcome.scene : callers;
                    untouched.failed = cell.failed;
                    untouched.folder = before;
                    untouched.folder.erase("scene.ryx");
                    const std::string verdict =
                        ryxoutcome::OutcomeVerdict(ryxoutcome::OutcomeCompare(untouched, cell), cell);
                    if (verdict != "same") fail(verdict);
                }
                table.Set(kind.name + ": " + roadName, column.name, wrong.empty() ? "ok" : wrong);
                EXPECT_EQ(wrong, "") << kind.name << ", " << roadName << ", " << column.name << ": " << outcome.failure;
            }
        }
    }
    EXPECT_EQ(table.Failures(), 0u);
}

} // namespace
