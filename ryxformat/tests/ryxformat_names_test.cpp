// Names through the RYX rows: a take of no name comes back with its keys, current; the texts an ASCII
// file writes otherwise are named in the message by both texts; a version 6 file names the character
// poses and control sets it has no place for; a version 5 file keeps a backslash in a texture's file
// name, embedded or not.
#include "ryxformat/tests/ryxformattest.h"

#include "character/yryxcharacterpose.h"
#include "character/yryxcontrolset.h"
#include "foundation/yhelpers.h"
#include "geometry/yryxdeformer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxtexture.h"
#include "io/ystreamoptionsryx.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace ryxformattest;

class RyxNamesTest : public RyxFormatTest
{
protected:
    // The scene through the row: "" when written and read into read, else why not; the message.
    std::string Trip(YRyxScene& scene, int row, const std::string& path, YRyxScene& read, std::string& message,
                     bool embed = false)
    {
        YRyxExporter* exporter = manager->CreateYRyxExporter();
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(row);
        YStreamOptions* options = exporter->GetExportOptions();
        if (auto* native = dynamic_cast<YStreamOptionsRyx*>(options)) native->SetOption(YStreamOptionsRyx::eEmbedMedia, embed);
        const bool written = exporter->Export(scene, options);
        std::string fault = written ? "" : std::string("not written: ") + exporter->GetLastErrorString();
        YString said;
        exporter->GetMessage(said);
        message = said.ToChars();
        exporter->ReleaseExportOptions(options);
        manager->DestroyYRyxExporter(exporter);
        if (!fault.empty()) return fault;
        YRyxImporter* importer = manager->CreateYRyxImporter();
        if (!importer->Initialize(path.c_str()) || !importer->Import(read))
            fault = std::string("not read: ") + importer->GetLastErrorString();
        manager->DestroyYRyxImporter(importer);
        return fault;
    }

    // A node "Arm" keyed at 0 and 1 s in the take, made current.
    static void NamesKeyedTake(YRyxScene& scene, YRyxNode* arm, const char* take, double value)
    {
        ASSERT_TRUE(scene.CreateTake(take));
        ASSERT_TRUE(scene.SetCurrentTake(take));
        YFCurve* curve = arm->GetCurrentTakeNode()->GetTranslationX();
        for (int k = 0; k < 2; ++k)
        {
            YFCurveKey key;
            key.Set(Seconds(k, k).GetStart(), float(value + k));
            curve->KeyAdd(key.GetTime(), key);
        }
        YRyxTakeInfo info;
        info.mName = take;
        info.mLocalTimeSpan = Seconds(0, 1);
        info.mReferenceTimeSpan = info.mLocalTimeSpan;
        ASSERT_TRUE(scene.SetTakeInfo(info));
    }
};

// A take of no name is a take: it comes back on every encoding with its keys, and as the current
// take when it was.
TEST_F(RyxNamesTest, TakeOfNoNameComesBackWithItsKeys)
{
    for (const RyxEncoding& encoding : kRyxEncodings)
    {
        SCOPED_TRACE(encoding.name);
        YRyxScene* scene = manager->CreateYRyxScene();
        YRyxNode* arm = AddNode(*manager, scene->GetRootNode(), "Arm");
        NamesKeyedTake(*scene, arm, "Walk", 10.0);
        NamesKeyedTake(*scene, arm, "", 20.0);
        YRyxScene* read = manager->CreateYRyxScene();
        std::string message;
        ASSERT_EQ(Trip(*scene, encoding.exportRow, Path(std::string(encoding.name) + ".ryx"), *read, message), "");
        EXPECT_EQ(TakeNames(*read), TakeNames(*scene));
        EXPECT_STREQ(read->GetCurrentTakeName(), "");
        YRyxNode* back = read->GetRootNode()->FindChild("Arm");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(TakeKeysText(*back, ""), TakeKeysText(*arm, ""));
        EXPECT_EQ(TakeKeysText(*back, "Walk"), TakeKeysText(*arm, "Walk"));
        manager->DestroyYRyxScene(read, true);
        manager->DestroyYRyxScene(scene, true);
    }
}

// An ASCII file writes '"' as "'" and line ends as blanks: each text so written is named, as it was
// and as it is written, once however often it is written.
TEST_F(RyxNamesTest, AsciiFilesNameEveryTextTheyWriteOtherwise)
{
    for (const RyxEncoding& encoding : kRyxEncodings)
    {
        SCOPED_TRACE(encoding.name);
        YRyxScene* scene = manager->CreateYRyxScene();
        AddNode(*manager, scene->GetRootNode(), "line\nfeed");
        AddNode(*manager, scene->GetRootNode(), "say \"cheese\"");
        YRyxScene* read = manager->CreateYRyxScene();
        std::string message;
        ASSERT_EQ(Trip(*scene, encoding.exportRow, Path(std::string(encoding.name) + ".ryx"), *read, message), "");
        const std::vector<std::string> lines = {"Model \"line\\nfeed\" is written \"line feed\" in an ASCII file",
                                                "Model \"say \\\"cheese\\\"\" is written \"say 'cheese'\" in an ASCII file"};
        for (const std::string& line : lines)
        {
            const size_t at = message.find(line);
            EXPECT_EQ(at != std::string::npos, !encoding.binary) << message;
            if (at != std::string::npos)
            {
                EXPECT_EQ(message.find(line, at + 1), std::string::npos) << "once: " << message;
            }
        }
        manager->DestroyYRyxScene(read, true);
        manager->DestroyYRyxScene(scene, true);
    }
}

// What a version 6 file has no place for is named: the character poses, and a character's control
// set held by no control set plug. A version 5 file keeps both, and says nothing of them.
TEST_F(RyxNamesTest, Version6NamesTheCharacterPosesAndControlSetsItLeavesOut)
{
    for (const RyxEncoding& encoding : kRyxEncodings)
    {
        SCOPED_TRACE(encoding.name);
        YRyxScene* scene = manager->CreateYRyxScene();
        YRyxNode* hips = AddNode(*manager, scene->GetRootNode(), "Hips");
        YRyxCharacter* hero = AddCharacter(*scene, "Hero");
        ASSERT_TRUE(hero->GetControlSet().SetControlSetLink(eCharacterHips, {hips, ""}));
        AddCharacter(*scene, "Idle");
        YRyxCharacterPose* stance = scene->GetCharacterPose(scene->CreateCharacterPose("Stance"));
        ASSERT_NE(stance, nullptr);
        ASSERT_TRUE(stance->GetCharacter()->SetCharacterLink(eCharacterHead, CharacterLinkOf(1, "head")));
        YRyxScene* read = manager->CreateYRyxScene();
        std::string message;
        ASSERT_EQ(Trip(*scene, encoding.exportRow, Path(std::string(encoding.name) + ".ryx"), *read, message), "");
        const bool said6 = !encoding.version5;
        EXPECT_EQ(message.find("holds no character poses (a version 5 file does): \"Stance\" do not come back") != std::string::npos,
                  said6)
            << message;
        EXPECT_EQ(message.find("the control sets of \"Hero\" do not come back") != std::string::npos, said6) << message;
        EXPECT_EQ(message.find("Idle"), std::string::npos) << "a control set of nothing: " << message;
        EXPECT_EQ(read->GetCharacterPoseCount(), encoding.version5 ? 1 : 0);
        manager->DestroyYRyxScene(read, true);
        manager->DestroyYRyxScene(scene, true);
    }
}

// A backslash is a character of a file's name here: a texture's file name keeps it through a version
// 5 file, and its image is embedded and comes back when asked.
TEST_F(RyxNamesTest, Version5KeepsABackslashInATextureFileName)
{
    std::filesystem::create_directories(Path("images"));
    const std::string image = Path("images/a\\b.png");
    const std::string bytes = std::string("\x89PNG\r\n\x1a\n", 8) + "slashed";
    std::ofstream(image, std::ios::binary) << bytes;
    for (const bool embed : {false, true})
        for (const int row : {int(YRyxExporter::eRyx5Binary), int(YRyxExporter::eRyx5Ascii)})
        {
            SCOPED_TRACE(std::to_string(row) + (embed ? " embedded" : ""));
            YRyxScene* scene = manager->CreateYRyxScene();
            YRyxNode* box = AddNode(*manager, scene->GetRootNode(), "Box");
            YRyxMesh* mesh = manager->CreateYRyxMesh();
            mesh->InitControlPoints(3);
            mesh->BeginPolygon();
            for (int i = 0; i < 3; ++i)
                mesh->AddPolygon(i);
            mesh->EndPolygon();
            mesh->InitMaterialIndices(YRyxLayerElement::eAllSame);
            mesh->AM(manager->CreateYRyxMaterial("Paint"), 0);
            mesh->InitTextureIndices(YRyxLayerElement::eAllSame);
            YRyxTexture* texture = manager->CreateYRyxTexture("Slashed");
            texture->SetFileName(image.c_str());
            mesh->AT(texture, 0);
            box->SetNodeAttribute(mesh);
            const std::string folder = Path(std::string("out") + std::to_string(row) + (embed ? "e" : ""));
            std::filesystem::create_directories(folder);
            YRyxScene* read = manager->CreateYRyxScene();
            std::string message;
            ASSERT_EQ(Trip(*scene, row, folder + "/scene.ryx", *read, message, embed), "");
            ASSERT_EQ(read->GetEntity()->GetTextureCount(), 1);
            const std::string named = read->GetEntity()->GetTexture(0)->GetFileName();
            if (!embed || row == YRyxExporter::eRyx5Ascii)
                EXPECT_EQ(named, image);
            else
            {
                // the image read from the file, wherever the read put it
                std::ifstream in(named, std::ios::binary);
                EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), bytes) << named;
            }
            manager->DestroyYRyxScene(read, true);
            manager->DestroyYRyxScene(scene, true);
        }
}

// A deformer that deforms no geometry is written by a version 6 file and left out by a read: the
// write names it.
TEST_F(RyxNamesTest, Version6NamesTheDeformersAReadLeavesOut)
{
    YRyxScene* scene = manager->CreateYRyxScene();
    AddNode(*manager, scene->GetRootNode(), "Hips");
    scene->AddDeformer(manager->CreateYRyxDeformer("Lonely", "Cluster"));
    scene->AddDeformer(manager->CreateYRyxDeformer("Loose", "Skin"));
    YRyxScene* read = manager->CreateYRyxScene();
    std::string message;
    ASSERT_EQ(Trip(*scene, YRyxExporter::eRyxBinary, Path("idle.ryx"), *read, message), "");
    EXPECT_NE(message.find("Deformers that deform no geometry, which a read leaves out: \"Lonely\", \"Loose\""),
              std::string::npos)
        << message;
    EXPECT_EQ(read->GetDeformerCount(), 0);
    manager->DestroyYRyxScene(read, true);
    manager->DestroyYRyxScene(scene, true);
}

} // namespace
