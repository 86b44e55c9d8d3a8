// The exporter's password on every native row, whichever way the options reach the writer: binary
// files keep their nodes from a read without it, ASCII files cannot hold one and are refused. A
// protected file gives nothing without its password on any road a reader offers.
#include "ryxformat/tests/ryxformattest.h"

#include "io/ystreamoptionsmotion.h"
#include "ryxfile/yryxobjectglobal.h"
#include "scene/yryxtakeinfo.h"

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

// Every road into a protected file, with no password, a wrong one and the right one: only the right
// one gives nodes, takes or options, and the others say that the password is wrong.
TEST_F(RyxPasswordTest, EveryReadingRoadAsksForThePassword)
{
    struct Road
    {
        const char* name;
        // True when the road gave what the file holds; failure gets the importer's text otherwise.
        std::function<bool(YRyxSdkManager&, const std::string& path, const char* password, std::string& failure)> run;
    };
    const auto readFileObject = [](YRyxSdkManager& manager, const std::string& path, const char* password,
                                   std::string& failure, bool importersOptions)
    {
        IRyxObject* file = YRyxObjectCreate();
        EXPECT_TRUE(file->ProjectOpen(path.c_str(), false, false, nullptr));
        YRyxImporter* importer = manager.CreateYRyxImporter();
        importer->SetPassword(password);
        YRyxScene* scene = manager.CreateYRyxScene();
        bool read = false;
        YStreamOptionsRyx* options = importersOptions ? importer->GetImportOptions(file) : YStreamOptionsRyxCreate();
        if (options != nullptr)
        {
            if (!importersOptions) options->mPassword = password;
            read = importer->Import(*scene, options, file) && scene->GetRootNode()->FindChild("Guarded") != nullptr;
            if (options->mSceneInfo != nullptr) manager.DestroyYRyxSceneInfo(options->mSceneInfo);
            options->mSceneInfo = nullptr;
            options->Destroy(0);
        }
        if (!read) failure = importer->GetLastErrorString();
        manager.DestroyYRyxScene(scene, true);
        manager.DestroyYRyxImporter(importer);
        file->ProjectClose();
        file->Destroy(0);
        return read;
    };
    const auto byName = [](YRyxSdkManager& manager, const std::string& path, const char* password,
                           std::string& failure, const std::function<bool(YRyxImporter&)>& query)
    {
        YRyxImporter* importer = manager.CreateYRyxImporter();
        EXPECT_TRUE(importer->Initialize(path.c_str()));
        importer->SetPassword(password);
        const bool gave = query(*importer);
        if (!gave) failure = importer->GetLastErrorString();
        manager.DestroyYRyxImporter(importer);
        return gave;
    };
    const Road roads[] = {
        {"a file object with the caller's options",
         [&](YRyxSdkManager& m, const std::string& p, const char* w, std::string& f)
         { return readFileObject(m, p, w, f, false); }},
        {"a file object with the importer's options",
         [&](YRyxSdkManager& m, const std::string& p, const char* w, std::string& f)
         { return readFileObject(m, p, w, f, true); }},
        {"the import options",
         [&](YRyxSdkManager& m, const std::string& p, const char* w, std::string& f)
         {
             return byName(m, p, w, f,
                           [](YRyxImporter& importer)
                           {
                               YStreamOptions* options = importer.GetImportOptions(0);
                               if (options == nullptr) return false;
                               auto* native = static_cast<YStreamOptionsRyx*>(options);
                               const bool takes = native->mTakeInfo.GetCount() == 1;
                               importer.ReleaseImportOptions(options);
                               return takes;
                           });
         }},
        {"the take queries",
         [&](YRyxSdkManager& m, const std::string& p, const char* w, std::string& f)
         {
             return byName(m, p, w, f,
                           [](YRyxImporter& importer)
                           {
                               const bool count = importer.GetTakeCount() == 1;
                               EXPECT_EQ(count, importer.GetTakeInfo(0) != nullptr);
                               EXPECT_EQ(count, importer.GetCurrentTakeName() == "Walk");
                               return count;
                           });
         }},
        {"the import by name",
         [&](YRyxSdkManager& m, const std::string& p, const char* w, std::string& f)
         { return ImportsGuarded(p, w, f); }},
        // last: with the password it rewrites the file's summary
        {"the summary rewritten",
         [&](YRyxSdkManager& m, const std::string& p, const char* w, std::string& f)
         {
             const ryxtest::Bytes before = ryxtest::ReadBytes(p);
             const bool written = byName(m, p, w, f,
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
             if (!written) EXPECT_TRUE(ryxtest::ReadBytes(p) == before) << p;
             return written;
         }},
    };
    for (const RyxEncoding& encoding : kRyxEncodings)
    {
        if (!encoding.binary) continue;
        const std::string path = Path(std::string("roads_") + encoding.name + ".ryx");
        YRyxScene* scene = manager->CreateYRyxScene();
        AddNode(*manager, scene->GetRootNode(), "Guarded");
        EXPECT_TRUE(scene->CreateTake("Walk"));
        scene->SetCurrentTake("Walk");
        std::string failure;
        ASSERT_TRUE(ExportScene(*manager, *scene, encoding.exportRow, path, "secret", &failure)) << failure;
        manager->DestroyYRyxScene(scene, true);
        for (const Road& road : roads)
        {
            for (const char* password : {"", "Secret"})
            {
                const std::string where = std::string(encoding.name) + ", " + road.name + ", \"" + password + "\"";
                failure.clear();
                EXPECT_FALSE(road.run(*manager, path, password, failure)) << where;
                EXPECT_NE(failure.find("password is wrong"), std::string::npos) << where << ": " << failure;
                EXPECT_NE(failure.find(path), std::string::npos) << where << ": " << failure;
            }
            const std::string where = std::string(encoding.name) + ", " + road.name;
            // an enciphered file is never rewritten in place, password or not
            const bool rewrites = std::string(road.name) == "the summary rewritten";
            EXPECT_EQ(road.run(*manager, path, "secret", failure), !(rewrites && encoding.enciphered))
                << where << ": " << failure;
        }
    }
}

} // namespace
