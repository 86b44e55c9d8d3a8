// The content switches of the native options, each off alone (embedding with the videos off):
// what a switch leaves out is left out whole, and what a writer or reader keeps anyway is said in
// its message; embedded media are listed where a read finds them.
#include "ryxformat/tests/ryxformattest.h"

#include <filesystem>
#include <fstream>

namespace
{
using namespace ryxformattest;

const std::string kSwitchesPng = std::string("\x89PNG\r\n\x1a\n", 8) + "image bytes";

class RyxSwitchesTest : public RyxFormatTest
{
protected:
    // A mesh with a material, a texture of a picture, a link to a bone and a shape, keyed in "Walk".
    YRyxScene* BuildSwitchesScene()
    {
        std::ofstream(Path("pic.png"), std::ios::binary) << kSwitchesPng;
        YRyxScene* built = manager->CreateYRyxScene();
        YRyxNode* bone = AddNode(*manager, built->GetRootNode(), "bone");
        YRyxMesh* mesh = AddMeshNode(*manager, built->GetRootNode(), "m", 3, {{0, 1, 2}});
        mesh->AM(manager->CreateYRyxMaterial("mat"), 0);
        YRyxTexture* texture = manager->CreateYRyxTexture("tex");
        texture->SetFileName(Path("pic.png").c_str());
        mesh->AT(texture, 0);
        AddLinkTo(*manager, *mesh, bone, YRyxLink::eNormalize, {0, 1});
        AddShapeTo(*manager, *mesh, "Blink", {1}, 0.5, 1);
        EXPECT_TRUE(built->CreateTake("Walk"));
        SetTakeKeys(*bone, "Walk", [](YRyxTakeNode& t) { return t.GetTranslationX(); }, {{0.0, 0.f}, {1.0, 2.f}});
        return built;
    }
    // Writes through the row with the switches given; the write's message.
    std::string WriteWith(YRyxScene& built, int row, const std::string& path,
                          const std::vector<std::pair<YStreamOptionsRyx::EOption, bool>>& switches)
    {
        YRyxExporter* writer = manager->CreateYRyxExporter();
        writer->Initialize(path.c_str());
        writer->SetFileFormat(row);
        auto* set = static_cast<YStreamOptionsRyx*>(writer->GetExportOptions());
        for (const auto& [option, value] : switches)
            set->SetOption(uint32_t(option), value);
        EXPECT_TRUE(writer->Export(built, set)) << writer->GetLastErrorString();
        YString said;
        writer->GetMessage(said);
        writer->ReleaseExportOptions(set);
        manager->DestroyYRyxExporter(writer);
        return said.ToChars();
    }
    // Reads with the switch given off (none: the plain read); the read's message.
    std::string ReadWith(YRyxScene& read, const std::string& path, int off = -1)
    {
        YRyxImporter* reader = manager->CreateYRyxImporter();
        EXPECT_TRUE(reader->Initialize(path.c_str()));
        auto* set = static_cast<YStreamOptionsRyx*>(reader->GetImportOptions());
        if (off >= 0) set->SetOption(uint32_t(off), false);
        EXPECT_TRUE(reader->Import(read, set)) << reader->GetLastErrorString();
        YString said;
        reader->GetMessage(said);
        reader->ReleaseImportOptions(set);
        manager->DestroyYRyxImporter(reader);
        return said.ToChars();
    }
};

// How much of each kind a scene holds.
int SwitchesMaterials(YRyxScene& scene)
{
    return scene.GetEntity()->GetMaterialCount();
}
int SwitchesTextures(YRyxScene& scene)
{
    return scene.GetEntity()->GetTextureCount();
}
int SwitchesLinks(YRyxScene& scene)
{
    YRyxMesh* mesh = FindMesh(scene, "m");
    return mesh != nullptr ? mesh->GetLinkCount() : -1;
}
int SwitchesShapes(YRyxScene& scene)
{
    YRyxMesh* mesh = FindMesh(scene, "m");
    return mesh != nullptr ? mesh->GetShapeCount() : -1;
}

// A switch off in a write: the kind is left out whole (nothing of it comes back, not a texture
// without its file), or the message says the write kept it.
TEST_F(RyxSwitchesTest, AWriteLeavesOutWhatASwitchLeavesOutOrSaysItKeepsIt)
{
    using O = YStreamOptionsRyx;
    struct Case
    {
        const char* name;
        int row;
        std::vector<std::pair<O::EOption, bool>> switches;
        int (*count)(YRyxScene&);
        int expected;
        const char* said; // a line of the write's message, or null for none of these
    };
    const Case cases[] = {
        {"v5 textures", YRyxExporter::eRyx5Binary, {{O::eTextures, false}}, SwitchesTextures, 0, nullptr},
        {"v5 ascii textures", YRyxExporter::eRyx5Ascii, {{O::eTextures, false}}, SwitchesTextures, 0, nullptr},
        {"v5 materials", YRyxExporter::eRyx5Binary, {{O::eMaterials, false}}, SwitchesMaterials, 0, nullptr},
        {"v5 links", YRyxExporter::eRyx5Binary, {{O::eLinksAndDeformers, false}}, SwitchesLinks, 0, nullptr},
        {"v5 shapes", YRyxExporter::eRyx5Binary, {{O::eShapes, false}}, SwitchesShapes, 0, nullptr},
        {"v6 shapes", YRyxExporter::eRyxBinary, {{O::eShapes, false}}, SwitchesShapes, 1, "Shapes written in \""},
        {"v6 animation", YRyxExporter::eRyxAscii, {{O::eAnimation, false}}, SwitchesShapes, 1, "Animation written in \""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YRyxScene* built = BuildSwitchesScene();
        const std::string path = Path("switch.ryx");
        const std::string said = WriteWith(*built, c.row, path, c.switches);
        YRyxScene* read = manager->CreateYRyxScene();
        ReadWith(*read, path);
        EXPECT_EQ(c.count(*read), c.expected);
        if (c.said != nullptr)
            EXPECT_NE(said.find(c.said + path + "\" although the options leave"), std::string::npos) << said;
        else
            EXPECT_EQ(said.find("although the options leave"), std::string::npos) << said;
        // What is left out goes alone: the mesh and its other content come back.
        EXPECT_EQ(SwitchesShapes(*read), c.switches[0].first == O::eShapes && c.expected == 0 ? 0 : 1);
        EXPECT_EQ(SwitchesLinks(*read), c.switches[0].first == O::eLinksAndDeformers ? 0 : 1);
        manager->DestroyYRyxScene(read, true);
        manager->DestroyYRyxScene(built, true);
    }
}

// Embedding with the videos off: the media go into the file and the videos that carry them are
// listed, so a read finds them (the texture names the extracted copy), and the message says so.
TEST_F(RyxSwitchesTest, EmbeddedMediaWithTheVideosOffAreListedAndSaid)
{
    for (const int row : {int(YRyxExporter::eRyxBinary), int(YRyxExporter::eRyxEncrypted)})
    {
        SCOPED_TRACE(row);
        YRyxScene* built = BuildSwitchesScene();
        const std::string path = Path("embed" + std::to_string(row) + ".ryx");
        const std::string said =
            WriteWith(*built, row, path, {{YStreamOptionsRyx::eVideos, false}, {YStreamOptionsRyx::eEmbedMedia, true}});
        EXPECT_NE(said.find("Videos written in \"" + path + "\" although the options leave them out"), std::string::npos)
            << said;
        std::filesystem::remove(Path("pic.png"));
        YRyxScene* read = manager->CreateYRyxScene();
        ReadWith(*read, path);
        ASSERT_EQ(SwitchesTextures(*read), 1);
        const std::string file = read->GetEntity()->GetTexture(0)->GetFileName();
        EXPECT_EQ(file.rfind(Path("embed" + std::to_string(row) + ".rym/"), 0), 0u) << file;
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kSwitchesPng);
        manager->DestroyYRyxScene(read, true);
        manager->DestroyYRyxScene(built, true);
    }
}

// A version 6 read keeps materials, textures and links whatever the switches say: it says so.
TEST_F(RyxSwitchesTest, AVersion6ReadSaysWhatItKeepsAgainstTheSwitches)
{
    using O = YStreamOptionsRyx;
    YRyxScene* built = BuildSwitchesScene();
    const std::string path = Path("kept.ryx");
    WriteWith(*built, YRyxExporter::eRyxBinary, path, {});
    const std::pair<O::EOption, const char*> cases[] = {
        {O::eMaterials, "Materials"}, {O::eTextures, "Textures"}, {O::eLinksAndDeformers, "Links and deformers"}};
    for (const auto& [option, what] : cases)
    {
        YRyxScene* read = manager->CreateYRyxScene();
        const std::string said = ReadWith(*read, path, option);
        EXPECT_NE(said.find(std::string(what) + " read from \"" + path + "\" although the options leave them out"),
                  std::string::npos)
            << what << ": " << said;
        manager->DestroyYRyxScene(read, true);
    }
    YRyxScene* plain = manager->CreateYRyxScene();
    EXPECT_EQ(ReadWith(*plain, path).find("although"), std::string::npos);
    manager->DestroyYRyxScene(plain, true);
    manager->DestroyYRyxScene(built, true);
}

// A camera's background image is no texture: a version 5 write or read with the textures off keeps
// its file as the plain trip does; a version 6 write, whose file has no place for it, says so.
TEST_F(RyxSwitchesTest, TexturesOffKeepACamerasBackgroundFile)
{
    using Switches = std::vector<std::pair<YStreamOptionsRyx::EOption, bool>>;
    for (const int row : {int(YRyxExporter::eRyx5Binary), int(YRyxExporter::eRyx5Ascii), int(YRyxExporter::eRyxBinary),
                          int(YRyxExporter::eRyxAscii)})
        for (const char* side : {"plain", "write", "read"})
        {
            SCOPED_TRACE(std::to_string(row) + " " + side);
            YRyxScene* built = BuildSwitchesScene();
            std::ofstream(Path("back.png"), std::ios::binary) << kSwitchesPng;
            AddAttributeNode(*manager, built->GetRootNode(), "cam", manager->CreateYRyxCamera())
                ->GetCamera()
                ->SetBackgroundFileName(Path("back.png").c_str());
            const std::string path = Path("back.ryx");
            const bool write = std::string(side) == "write", read = std::string(side) == "read";
            const std::string said =
                WriteWith(*built, row, path, write ? Switches{{YStreamOptionsRyx::eTextures, false}} : Switches{});
            YRyxScene* back = manager->CreateYRyxScene();
            ReadWith(*back, path, read ? int(YStreamOptionsRyx::eTextures) : -1);
            YRyxNode* node = back->GetRootNode()->FindChild("cam");
            ASSERT_TRUE(node != nullptr && node->GetCamera() != nullptr);
            const char* background = node->GetCamera()->GetBackgroundFileName();
            const bool version5 = row == YRyxExporter::eRyx5Binary || row == YRyxExporter::eRyx5Ascii;
            EXPECT_STREQ(background != nullptr ? background : "", version5 ? Path("back.png").c_str() : "");
            EXPECT_EQ(said.find("the background images of \"cam\" do not come back") != std::string::npos, !version5)
                << said;
            manager->DestroyYRyxScene(back, true);
            manager->DestroyYRyxScene(built, true);
        }
}

// An ASCII write asked to embed media, of a scene whose one camera names no background: written,
// with nothing said of media it does not name.
TEST_F(RyxSwitchesTest, AnAsciiWriteEmbeddingACameraWithoutBackgroundIsWritten)
{
    for (const int row : {int(YRyxExporter::eRyx5Ascii), int(YRyxExporter::eRyxAscii)})
    {
        SCOPED_TRACE(row);
        YRyxScene* built = manager->CreateYRyxScene();
        AddAttributeNode(*manager, built->GetRootNode(), "cam", manager->CreateYRyxCamera());
        const std::string said = WriteWith(*built, row, Path("cam.ryx"), {{YStreamOptionsRyx::eEmbedMedia, true}});
        EXPECT_EQ(said.find("Media not embedded"), std::string::npos) << said;
        manager->DestroyYRyxScene(built, true);
    }
}

} // namespace
