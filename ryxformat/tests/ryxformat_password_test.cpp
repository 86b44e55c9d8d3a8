// The exporter's password on every native row, whichever way the options reach the writer: binary
// files keep their nodes from a read without it, ASCII files cannot hold one and are refused.
#include "ryxformat/tests/ryxformattest.h"

#include "io/ystreamoptionsmotion.h"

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

} // namespace
