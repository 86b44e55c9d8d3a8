// The importer's RYX rows: a file that holds nothing of the format is refused naming the file, and
// a refused read (a cut file, a wrong password), which clears the scene before it fills it, leaves
// the caller's scene as it was. A file is the file named, with or without ".ryx".
#include "ryxformat/tests/ryxformattest.h"
#include "io/tests/yryximportstate.h"

namespace ryxformattest
{

class RyxImporterRowsTest : public RyxFormatTest
{
protected:
    importstate::ImportResult Import(int row, const std::string& path, const char* password = nullptr)
    {
        return importstate::ImportIntoContent(*manager, row, path, nullptr, password);
    }
};

TEST_F(RyxImporterRowsTest, NothingOfTheFormatIsRefused)
{
    std::vector<std::string> files = importstate::WriteNothingOfAFormat(Path(""), ".ryx");
    files.push_back(Path("drawing.ryx"));
    WriteFile(files.back(), "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
    for (int row : {int(YRyxImporter::eRyxAscii), int(YRyxImporter::eRyxBinary), int(YRyxImporter::eRyxEncrypted)})
        for (const std::string& path : files)
        {
            SCOPED_TRACE(row);
            EXPECT_EQ(importstate::RefusalFault(Import(row, path), path, false), "") << path;
        }
}

// Each encoding's file cut short, and a protected binary file read with the wrong password: refused,
// and the scene the read cleared first is as it was, its root the same node.
TEST_F(RyxImporterRowsTest, ARefusedReadLeavesTheSceneAsItWas)
{
    YRyxScene* written = manager->CreateYRyxScene();
    scenestate::AddSceneContent(*manager, *written);
    for (const RyxEncoding& encoding : kRyxEncodings)
    {
        const std::string whole = Path(std::string(encoding.name) + ".ryx");
        std::string failure;
        ASSERT_TRUE(ExportScene(*manager, *written, encoding.exportRow, whole, "", &failure)) << failure;
        const Bytes bytes = ryxtest::ReadBytes(whole);
        for (size_t kept : {bytes.size() / 2, bytes.size() * 9 / 10})
        {
            const std::string cut = Path(std::string(encoding.name) + "_cut.ryx");
            ryxtest::WriteBytes(cut, Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(kept)));
            EXPECT_EQ(importstate::RefusalFault(Import(YRyxImporter::eRyxAscii, cut), cut), "")
                << encoding.name << " kept " << kept;
        }
        // What an ASCII file written with a password holds is another matter: the binary ones here.
        if (!encoding.binary) continue;
        const std::string secret = Path(std::string(encoding.name) + "_secret.ryx");
        ASSERT_TRUE(ExportScene(*manager, *written, encoding.exportRow, secret, "open sesame", &failure)) << failure;
        EXPECT_EQ(importstate::RefusalFault(Import(YRyxImporter::eRyxAscii, secret, "wrong"), secret), "")
            << encoding.name << " wrong password";
    }
}

// Every RYX row writes the file named, whatever its extension (a ".ryx" file of the same stem is
// not touched, nor its data folder), and the importer reads it back by that name.
TEST_F(RyxImporterRowsTest, TheFileNamedIsTheFileWrittenAndRead)
{
    YRyxScene* written = manager->CreateYRyxScene();
    AddNode(*manager, written->GetRootNode(), "Named");
    const std::string stem = Path("scene.ryx");
    WriteFile(stem, "the user's other file");
    ASSERT_EQ(mkdir(Path("scene.ryd").c_str(), 0755), 0);
    for (const RyxEncoding& encoding : kRyxEncodings)
    {
        for (const std::string name : {"scene", "scene.bin", "scene.ryx.bak"})
        {
            const std::string where = std::string(encoding.name) + " " + name;
            const std::string path = Path(name);
            std::string failure;
            ASSERT_TRUE(ExportScene(*manager, *written, encoding.exportRow, path, "", &failure)) << where << ": " << failure;
            EXPECT_TRUE(Exists(path)) << where;
            if (name != "scene")
            {
                EXPECT_FALSE(Exists(path + ".ryx")) << where;
            }
            EXPECT_EQ(ReadFile(stem), "the user's other file") << where;
            EXPECT_TRUE(Exists(Path("scene.ryd"))) << where;
            YRyxScene* read = manager->CreateYRyxScene();
            EXPECT_TRUE(ImportScene(*manager, *read, path, "", &failure)) << where << ": " << failure;
            EXPECT_NE(read->GetRootNode()->FindChild("Named"), nullptr) << where;
            manager->DestroyYRyxScene(read, true);
            std::filesystem::remove(path);
        }
    }
    manager->DestroyYRyxScene(written, true);
    // A missing file is named as given.
    YRyxScene* read = manager->CreateYRyxScene();
    std::string failure;
    EXPECT_FALSE(ImportScene(*manager, *read, Path("gone.bin"), "", &failure));
    EXPECT_EQ(failure, "Cannot open file \"" + Path("gone.bin") + "\" for reading (No such file or directory).");
    manager->DestroyYRyxScene(read, true);
}

// A project kept in its data folder is read in place of a ".ryx" file only when nothing stands at
// that name, and the importer's message names the file read; beside the file, never.
TEST_F(RyxImporterRowsTest, TheDataFolderIsReadOnlyInPlaceOfAMissingFile)
{
    YRyxScene* kept = manager->CreateYRyxScene();
    AddNode(*manager, kept->GetRootNode(), "Kept");
    YRyxScene* own = manager->CreateYRyxScene();
    AddNode(*manager, own->GetRootNode(), "Own");
    std::string failure;
    ASSERT_EQ(mkdir(Path("scene.ryd").c_str(), 0755), 0);
    ASSERT_EQ(chmod(Path("scene.ryd").c_str(), 0755), 0);
    ASSERT_TRUE(ExportScene(*manager, *kept, YRyxExporter::eRyxBinary, Path("scene.ryd/Project.bin"), "", &failure))
        << failure;
    const auto readNames = [&](const std::string& path, std::string& message)
    {
        YRyxScene* read = manager->CreateYRyxScene();
        YRyxImporter* importer = manager->CreateYRyxImporter();
        const bool ok = importer->Initialize(path.c_str()) && importer->Import(*read);
        YString said;
        importer->GetMessage(said);
        message = said.ToChars();
        manager->DestroyYRyxImporter(importer);
        std::string names = ok ? "" : "refused";
        for (const char* name : {"Kept", "Own"})
            if (ok && read->GetRootNode()->FindChild(name) != nullptr) names += name;
        manager->DestroyYRyxScene(read, true);
        return names;
    };
    std::string message;
    EXPECT_EQ(readNames(Path("scene.ryx"), message), "Kept");
    EXPECT_EQ(message, "The file " + Path("scene.ryx") + " is not there: the project kept in its data folder, " +
                           Path("scene.ryd/Project.bin") + ", was read");
    ASSERT_TRUE(ExportScene(*manager, *own, YRyxExporter::eRyxAscii, Path("other.ryx"), "", &failure)) << failure;
    ASSERT_EQ(rename(Path("other.ryx").c_str(), Path("scene.ryx").c_str()), 0);
    EXPECT_EQ(readNames(Path("scene.ryx"), message), "Own");
    EXPECT_EQ(message, "");
    manager->DestroyYRyxScene(kept, true);
    manager->DestroyYRyxScene(own, true);
}

} // namespace ryxformattest
