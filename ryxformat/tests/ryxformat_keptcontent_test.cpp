// What a file must keep beyond the round-trip table: nodes of one name, which no file can tell
// apart, refused with an error naming them (the user's old file kept); version 5 shininess keys
// stored x100 and read back as they were.
#include "ryxformat/tests/ryxformattest.h"

#include <fstream>

namespace
{
using namespace ryxformattest;

class RyxKeptContentTest : public RyxFormatTest
{
};

std::string KeptContentFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(RyxKeptContentTest, NodesOfOneNameAreRefusedAndTheOldFileStays)
{
    struct Case
    {
        const char* name;
        std::function<void(YRyxSdkManager&, YRyxScene&)> build;
        const char* clash;
        bool version6Only = false;
    };
    const Case cases[] = {
        {"siblings",
         [](YRyxSdkManager& manager, YRyxScene& scene)
         {
             for (int i = 0; i < 3; ++i)
                 AddNode(manager, scene.GetRootNode(), "node");
         },
         "node"},
        {"child named like a node elsewhere",
         [](YRyxSdkManager& manager, YRyxScene& scene)
         {
             YRyxNode* arm = AddNode(manager, scene.GetRootNode(), "arm");
             AddNode(manager, scene.GetRootNode(), "hand");
             AddNode(manager, arm, "hand");
         },
         "hand"},
        // Version 6 files give the root this name.
        {"node named like the root",
         [](YRyxSdkManager& manager, YRyxScene& scene)
         {
             YRyxNode* node = AddNode(manager, scene.GetRootNode(), "Scene");
             AddNode(manager, node, "kid");
             AddNode(manager, node, "kid2");
         },
         "Scene", true},
    };
    for (const Case& sceneCase : cases)
        for (const RyxEncoding& encoding : kRyxEncodings)
        {
            if (sceneCase.version6Only && encoding.version5) continue;
            const std::string where = std::string(sceneCase.name) + " " + encoding.name;
            const std::string path = Path(std::string(encoding.name) + ".ryx");
            std::ofstream(path) << "the user's old file";
            YRyxScene* scene = manager->CreateYRyxScene();
            sceneCase.build(*manager, *scene);
            std::string failure;
            EXPECT_FALSE(ExportScene(*manager, *scene, encoding.exportRow, path, "", &failure)) << where;
            EXPECT_NE(failure.find(std::string("\"") + sceneCase.clash + "\""), std::string::npos) << where << ": " << failure;
            EXPECT_NE(failure.find(encoding.name), std::string::npos) << where << ": the file is named: " << failure;
            EXPECT_TRUE(KeptContentFileText(path) == "the user's old file") << where << ": the old file is kept";
            EXPECT_EQ(scene->GetRootNode()->GetChildCount(true), 3) << where << ": the scene is left as it was";
            manager->DestroyYRyxScene(scene, true);
        }
}

// The file holds 100 times the scene's shininess, as older files do; the read divides.
TEST_F(RyxKeptContentTest, Version5ShininessKeysAreStoredTimes100AndReadBack)
{
    YRyxScene* scene = manager->CreateYRyxScene();
    YRyxMaterial* material = manager->CreateYRyxMaterial("shiny");
    DressMesh(*AddMeshNode(*manager, scene->GetRootNode(), "tri", 3, {{0, 1, 2}}), material,
              manager->CreateYRyxTexture("plain"));
    ASSERT_TRUE(scene->CreateTake("Shine"));
    SetTakeKeys(*material, "Shine", [](YRyxTakeNode& t) { return t.GetMaterialShininess(); }, {{0.0, 64.f}, {1.0, 32.f}});
    const std::string path = Path("shine.ryx");
    ASSERT_TRUE(ExportScene(*manager, *scene, YRyxExporter::eRyx5Ascii, path, ""));
    const std::string text = KeptContentFileText(path);
    EXPECT_NE(text.find("6400"), std::string::npos);
    EXPECT_NE(text.find("3200"), std::string::npos);
    YRyxScene* read = manager->CreateYRyxScene();
    ASSERT_TRUE(ImportScene(*manager, *read, path, ""));
    ASSERT_EQ(read->GetEntity()->GetMaterialCount(), 1);
    EXPECT_EQ(TakeKeysText(*read->GetEntity()->GetMaterial(0), "Shine"), TakeKeysText(*material, "Shine"));
    manager->DestroyYRyxScene(read, true);
    manager->DestroyYRyxScene(scene, true);
}

} // namespace
