// Failed exports through the RYX rows leave the user's file as it was and say why, naming it:
// another format's options, a scene the writers refuse, a password an ASCII file cannot hold, a
// failed allocation in the middle of the write, a file-size limit. A file of the header alone,
// which such an export used to leave, reads as damaged and leaves the caller's scene.
#include "ryxformat/tests/ryxformattest.h"

#include "io/ystreamoptionsdxf.h"

#include <new>
#include <string>

namespace
{
using namespace ryxformattest;

void ExportFailureOutOfMemory(const char*, const char*, float)
{
    throw std::bad_alloc();
}

// How an export fails, and what its error says besides the file's name.
struct ExportFailureCase
{
    const char* name;
    const char* says;
    bool asciiOnly;
    // Sets the export up to fail; the options to hand it (null: none).
    std::function<YStreamOptions*(YRyxSdkManager&, YRyxExporter&, YRyxScene&)> arrange;
};

class RyxExportFailureTest : public RyxFormatTest
{
};

TEST_F(RyxExportFailureTest, AFailedExportLeavesTheUsersFile)
{
    const ExportFailureCase cases[] = {
        {"another format's options", "are another format's", false,
         [](YRyxSdkManager&, YRyxExporter&, YRyxScene&) -> YStreamOptions* { return YStreamOptionsDxfCreate(); }},
        {"a scene the writers refuse", "nodes are named", false,
         [](YRyxSdkManager& manager, YRyxExporter&, YRyxScene& scene) -> YStreamOptions*
         {
             AddNode(manager, scene.GetRootNode(), "Twin");
             AddNode(manager, scene.GetRootNode()->GetChild(0), "Twin");
             return nullptr;
         }},
        {"a password in an ASCII file", "cannot hold one", true,
         [](YRyxSdkManager&, YRyxExporter& exporter, YRyxScene&) -> YStreamOptions*
         {
             exporter.SetPassword("secret");
             return nullptr;
         }},
        {"no memory in the middle of the write", "Not enough memory", false,
         [](YRyxSdkManager&, YRyxExporter& exporter, YRyxScene&) -> YStreamOptions*
         {
             YStreamOptions* options = exporter.GetExportOptions();
             options->ProgressCallback = ExportFailureOutOfMemory;
             return options;
         }},
    };
    const std::string target = Path("mine.ryx");
    for (const RyxEncoding& encoding : kRyxEncodings)
    {
        for (const ExportFailureCase& c : cases)
        {
            if (c.asciiOnly && encoding.binary) continue;
            const std::string where = std::string(encoding.name) + ", " + c.name;
            WriteFile(target, "the user's file\n");
            const size_t entries = EntryCount();
            YRyxScene* scene = manager->CreateYRyxScene();
            AddNode(*manager, scene->GetRootNode(), "Node");
            YRyxExporter* exporter = manager->CreateYRyxExporter();
            exporter->Initialize(target.c_str());
            exporter->SetFileFormat(encoding.exportRow);
            YStreamOptions* options = c.arrange(*manager, *exporter, *scene);
            EXPECT_FALSE(exporter->Export(*scene, options)) << where;
            const std::string error = exporter->GetLastErrorString();
            EXPECT_NE(error.find(target), std::string::npos) << where << ": " << error;
            EXPECT_NE(error.find(c.says), std::string::npos) << where << ": " << error;
            if (options != nullptr) options->Destroy(0);
            manager->DestroyYRyxExporter(exporter);
            manager->DestroyYRyxScene(scene, true);
            EXPECT_EQ(ReadFile(target), "the user's file\n") << where;
            EXPECT_EQ(EntryCount(), entries) << where << ": nothing left beside it";
        }
        // A file-size limit stops the write in the middle: the system's reason.
        WriteFile(target, "the user's file\n");
        YRyxScene* scene = manager->CreateYRyxScene();
        AddNode(*manager, scene->GetRootNode(), "Node");
        std::string failure;
        {
            FileSizeLimit limit(4096);
            EXPECT_FALSE(ExportScene(*manager, *scene, encoding.exportRow, target, "", &failure)) << encoding.name;
        }
        manager->DestroyYRyxScene(scene, true);
        EXPECT_NE(failure.find(target), std::string::npos) << encoding.name << ": " << failure;
        EXPECT_NE(failure.find("File too large"), std::string::npos) << encoding.name << ": " << failure;
        EXPECT_EQ(ReadFile(target), "the user's file\n") << encoding.name;
        EXPECT_EQ(EntryCount(), 1u) << encoding.name;
    }
}

// A scene and options that give a file nothing to hold: every file a row writes reads back (version
// 6 files always hold their object definitions), and a version 5 document of no record is refused
// rather than written as a file of its header alone; the user's file stays.
TEST_F(RyxExportFailureTest, AnExportOfNothingIsRefusedNotWrittenAsAHeader)
{
    const std::string target = Path("mine.ryx");
    for (const RyxEncoding& encoding : kRyxEncodings)
    {
        WriteFile(target, "the user's file\n");
        YRyxScene* scene = manager->CreateYRyxScene();
        YRyxExporter* exporter = manager->CreateYRyxExporter();
        exporter->Initialize(target.c_str());
        exporter->SetFileFormat(encoding.exportRow);
        YStreamOptionsRyx* options = YStreamOptionsRyxCreate();
        for (uint32_t i = 0; i < YStreamOptionsRyx::eOptionCount; ++i)
            options->SetOption(i, false);
        const bool written = exporter->Export(*scene, options);
        const std::string error = exporter->GetLastErrorString();
        options->Destroy(0);
        manager->DestroyYRyxExporter(exporter);
        if (written)
        {
            EXPECT_FALSE(encoding.version5) << encoding.name;
            std::string failure;
            EXPECT_TRUE(ImportScene(*manager, *scene, target, "", &failure)) << encoding.name << ": " << failure;
        }
        else
        {
            EXPECT_TRUE(encoding.version5) << encoding.name << ": " << error;
            EXPECT_NE(error.find(target), std::string::npos) << error;
            EXPECT_NE(error.find("holds nothing that the options let into the file"), std::string::npos) << error;
            EXPECT_EQ(ReadFile(target), "the user's file\n") << encoding.name;
        }
        manager->DestroyYRyxScene(scene, true);
        EXPECT_EQ(EntryCount(), 1u) << encoding.name;
    }
}

// A file that holds its header and nothing of a scene (what a write that stopped after creating
// its file left) is refused as damaged in every encoding, naming the file and where, and the
// caller's scene keeps what it had.
TEST_F(RyxExportFailureTest, AFileOfItsHeaderAloneIsRefused)
{
    for (const RyxEncoding& encoding : kRyxEncodings)
    {
        const std::string path = Path(std::string("header ") + encoding.name + ".ryx");
        {
            YRyx file;
            YRyxFileHeaderInfo info;
            info.mFileVersion = encoding.version5 ? 5800 : 6000;
            ASSERT_TRUE(file.ProjectCreate(path.c_str(), encoding.binary, encoding.enciphered, &info));
            ASSERT_TRUE(file.ProjectClose());
        }
        YRyxScene* scene = manager->CreateYRyxScene();
        AddNode(*manager, scene->GetRootNode(), "Mine");
        std::string failure;
        EXPECT_FALSE(ImportScene(*manager, *scene, path, "", &failure)) << encoding.name;
        EXPECT_EQ(failure.find("File is corrupted " + path + ": the main section at "), 0u)
            << encoding.name << ": " << failure;
        EXPECT_NE(failure.find(encoding.binary ? "offset " : "line "), std::string::npos) << encoding.name;
        EXPECT_NE(failure.find("holds only the file's header and no scene"), std::string::npos) << failure;
        EXPECT_NE(scene->GetRootNode()->FindChild("Mine"), nullptr) << encoding.name;
        manager->DestroyYRyxScene(scene, true);
    }
}

} // namespace
