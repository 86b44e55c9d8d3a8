// Seeded damage over the content of small good files (every byte overwritten in turn, and every
// cut), each copy read as the importer reads (options, take descriptions, the read with the
// password): success or a clean error, never a crash, a hang or an unbounded allocation. Each kind
// of content adds documents.
#include "ryxformat/tests/ryxformattest.h"

#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace ryxformattest;
using ryxtest::Int;
using ryxtest::RyxField;
using ryxtest::Text;

class RyxDamageTest : public RyxFormatTest
{
protected:
    // A scene with a take, written with a password through the exporter's row.
    Bytes Exported(int row)
    {
        YRyxScene* scene = manager->CreateYRyxScene();
        EXPECT_TRUE(scene->CreateTake("W"));
        YRyxTakeInfo take;
        take.mName = "W";
        EXPECT_TRUE(scene->SetTakeInfo(take));
        EXPECT_TRUE(ExportScene(*manager, *scene, row, Path("good.ryx"), "pw"));
        manager->DestroyYRyxScene(scene, true);
        return ryxtest::ReadBytes(Path("good.ryx"));
    }

    // The bytes from `from` on (up to `to`) damaged and cut, each copy read with the password.
    void Sweep(const Bytes& good, size_t from, const std::string& alphabet, uint32_t seed,
               size_t to = std::string::npos)
    {
        YRyxScene* scene = manager->CreateYRyxScene();
        YRyxImporter* importer = manager->CreateYRyxImporter();
        MemoryReader reader(*manager, *importer);
        DamageSweepFrom(
            good, from, seed, alphabet,
            [&](Bytes& damaged, const std::string& label) { ReadDamaged(reader, *scene, damaged, "pw", label); }, to);
        reader.FileClose();
        manager->DestroyYRyxImporter(importer);
        manager->DestroyYRyxScene(scene, true);
    }
};

// The "Summary" of a binary file: from its field to the end of the file.
TEST_F(RyxDamageTest, BinarySummary)
{
    const Bytes binary = Exported(YRyxExporter::eRyxBinary);
    Sweep(binary, ryxtest::Find(binary, "Summary") - 13, ryxtest::kBinaryDamage, 61);
}

// The same "Summary" enciphered ends the enciphered file: its takes and the file's end, through
// the cipher layer.
TEST_F(RyxDamageTest, EncipheredSummary)
{
    const Bytes binary = Exported(YRyxExporter::eRyxBinary);
    const size_t tail = binary.size() - (ryxtest::Find(binary, "Takes") - 13);
    const Bytes enciphered = Exported(YRyxExporter::eRyxEncrypted);
    Sweep(enciphered, enciphered.size() - tail, ryxtest::kBinaryDamage, 62);
}

// An ASCII main section with the fields options are computed from, a take file named (none opens
// for a file read from memory), and scene information with a thumbnail of a size a thumbnail
// cannot have.
TEST_F(RyxDamageTest, AsciiMainSection)
{
    const std::vector<RyxField> main = {
        RyxField("Model", {Text('S', "Model::A:~ryxexport~")}),
        RyxField("Takes", {}, true,
                 {RyxField("Current", {Text('S', "A")}),
                  RyxField("Take", {Text('S', "A")}, true,
                           {RyxField("FileName", {Text('S', "a.tak")}), RyxField("LocalTime", {Int('T', 1), Int('T', 2)})})}),
        RyxField("SceneGenericPersistence", {}, true,
                 {RyxField("SceneInfo", {Text('S', "SceneInfo::GlobalInfo")}, true,
                           {RyxField("Type", {Text('S', "UserData")}),
                            RyxField("Thumbnail", {}, true, {RyxField("Size", {Int('I', 64)})}),
                            RyxField("MetaData", {}, true, {RyxField("Title", {Text('S', "t")})})})}),
    };
    const Bytes ascii =
        ryxtest::WriteRyx(Path("good.ryx"), false, 6000, [&](YRyx& file) { ryxtest::WriteDocument(file, main); });
    Sweep(ascii, ryxtest::Find(ascii, "Model:"), ryxtest::kAsciiDamage, 63);
    // Also a seed of the fuzz corpus: no file the writers make carries these fields yet.
    if (ryxtest::RewriteFixtures())
    {
        const Bytes seed = FuzzInput(ascii, "pw", 4 | 8);
        std::ofstream(std::string(RYX_SCENE_CORPUS) + "/options_ascii_main_section", std::ios::binary)
            .write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
    }
}

// The hand-made version 6 documents the reader must take apart soundly, from "Definitions" on:
// damaged type lists, objects and connections.
TEST_F(RyxDamageTest, Version6Documents)
{
    uint32_t seed = 64;
    for (const RyxBadDocument& document : RyxBadDocuments())
    {
        SCOPED_TRACE(document.name);
        const Bytes ascii = ryxtest::WriteRyx(Path("bad.ryx"), false, 6000,
                                              [&](YRyx& file) { ryxtest::WriteDocument(file, document.main); });
        Sweep(ascii, ryxtest::Find(ascii, "Definitions"), ryxtest::kAsciiDamage, seed++);
    }
}

// The connections of a binary document the writer made, a hierarchy with a target, up to the
// "Takes" that follow them.
TEST_F(RyxDamageTest, BinaryConnections)
{
    YRyxScene* scene = manager->CreateYRyxScene();
    YRyxNode* parent = AddNode(*manager, scene->GetRootNode(), "parent");
    YRyxNode* child = AddNode(*manager, parent, "child");
    parent->SetTarget(child);
    EXPECT_TRUE(ExportScene(*manager, *scene, YRyxExporter::eRyxBinary, Path("good.ryx"), "pw"));
    manager->DestroyYRyxScene(scene, true);
    const Bytes binary = ryxtest::ReadBytes(Path("good.ryx"));
    Sweep(binary, ryxtest::Find(binary, "Connections") - 13, ryxtest::kBinaryDamage, 70,
          ryxtest::Find(binary, "Takes") - 13);
}

} // namespace

namespace
{
// A small hand-made mesh document, binary and ASCII: points, polygons, elements of every kind
// and two layers naming them, swept from its mesh to its connections.
TEST_F(RyxDamageTest, MeshDocuments)
{
    using ryxtest::RyxField;
    const std::vector<RyxField> main = Doc6(
        {"Model"},
        {Doc6Mesh("M",
                  {RyxField("Vertices", Reals6({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0})),
                   RyxField("PolygonVertexIndex", Ints6({0, 1, -3, 2, 3, 0, -2})),
                   Doc6Element("LayerElementNormal", 0, "ByVertice", "Direct", {RyxField("Normals", Reals6({0, 0, 1, 0, 1, 0}))}),
                   Doc6Element("LayerElementUV", 0, "ByPolygonVertex", "IndexToDirect",
                               {RyxField("UV", Reals6({0, 0, 1, 1})), RyxField("UVIndex", Ints6({0, 1, 0, 1, 0, 1, 1}))}),
                   Doc6Element("LayerElementColor", 0, "ByVertice", "IndexToDirect",
                               {RyxField("Colors", Reals6({1, 0, 0, 1})), RyxField("ColorIndex", Ints6({0, 0, 0, 0}))}),
                   Doc6Element("LayerElementTexture", 0, "ByPolygon", "IndexToDirect", {RyxField("TextureId", Ints6({0, -1}))}),
                   Doc6Layer(0, {{"LayerElementNormal", 0}, {"LayerElementUV", 0}}),
                   Doc6Layer(1, {{"LayerElementColor", 0}, {"LayerElementTexture", 0}})})},
        {Doc6Connect("OO", "Model::M", "Model::Scene")});
    for (const bool binary : {true, false})
    {
        SCOPED_TRACE(binary ? "binary" : "ascii");
        const Bytes good =
            ryxtest::WriteRyx(Path("mesh.ryx"), binary, 6000, [&](YRyx& file) { ryxtest::WriteDocument(file, main); });
        if (ryxtest::RewriteFixtures())
        {
            const Bytes seed = FuzzInput(good, "", 0);
            std::ofstream(std::string(RYX_SCENE_CORPUS) + (binary ? "/mesh6_small_binary" : "/mesh6_small_ascii"),
                          std::ios::binary)
                .write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
        }
        Sweep(good, ryxtest::Find(good, "Vertices") - (binary ? 13 : 0),
              binary ? ryxtest::kBinaryDamage : ryxtest::kAsciiDamage, binary ? 71 : 72,
              ryxtest::Find(good, "Connections") - (binary ? 13 : 0));
    }
}
} // namespace

namespace
{
// The surface, shape and link documents with forged counts, swept over their objects, binary
// and ASCII in turn.
TEST_F(RyxDamageTest, SurfaceDocuments)
{
    uint32_t seed = 80;
    bool binary = true;
    for (const RyxBadDocument& document : RyxBadSurfaceDocuments())
    {
        SCOPED_TRACE(document.name);
        const Bytes good = ryxtest::WriteRyx(Path("surface.ryx"), binary, 6000,
                                             [&](YRyx& file) { ryxtest::WriteDocument(file, document.main); });
        Sweep(good, ryxtest::Find(good, "Objects") - (binary ? 13 : 0),
              binary ? ryxtest::kBinaryDamage : ryxtest::kAsciiDamage, seed++,
              ryxtest::Find(good, "Connections") - (binary ? 13 : 0));
        binary = !binary;
    }
}
} // namespace
