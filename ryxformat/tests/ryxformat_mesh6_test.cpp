// Version 6 meshes in whole documents: the element blocks numbered per kind, the "Layer" blocks
// that name them, material entries written as positions among the node's connections; the reader's
// defaults, dropped texture blocks, typed indices, and documents with indices and numbers outside
// what they name.
#include "ryxformat/tests/ryxformattest.h"

#include <fstream>
#include <map>
#include <sstream>

#include "geometry/yryxmaterial.h"
#include "geometry/yryxnurb.h"
#include "ryxformat/yryxwriterryx6.h"

namespace
{
using namespace ryxformattest;
using ryxtest::RyxField;
using ryxtest::Text;
using E = YRyxLayerElement;

// Tests that export build a source scene of their own and destroy it at the end, while reading
// goes into the fixture's scene. A mesh found by Mesh after a round trip therefore comes from the
// file and not from the nodes the test built.
class RyxMesh6Test : public RyxFrameTest
{
protected:
    // Writes the fields as a text document of version 6000 and imports it at once. The result is
    // the import's own, so a test can demand success before it looks at the scene. The file stays
    // behind as mesh6.ryx, which the seed writing further down relies on.
    bool ReadMain(const std::vector<RyxField>& main)
    {
        ryxtest::WriteRyx(Path("mesh6.ryx"), false, 6000, [&](YRyx& file) { ryxtest::WriteDocument(file, main); });
        return ImportScene(*manager, *scene, Path("mesh6.ryx"), "");
    }
    // Exports to a fixed name and returns the whole file as text. The file is left in place, so a
    // test can check the text first and then import the same out6.ryx. The export is checked with
    // EXPECT because the ASSERT macros cannot be used in a function that returns a value.
    std::string ExportedText(YRyxScene& source)
    {
        EXPECT_TRUE(ExportScene(*manager, source, YRyxExporter::eRyxAscii, Path("out6.ryx"), ""));
        const Bytes bytes = ryxtest::ReadBytes(Path("out6.ryx"));
        return std::string(bytes.begin(), bytes.end());
    }
    // Looks in the fixture's scene, so it finds nothing of a source scene; callers check the
    // pointer before using it.
    YRyxMesh* Mesh(const char* name) const { return FindMesh(*scene, name); }
};

TEST_F(RyxMesh6Test, BlocksAreNumberedPerKindAndNamedByTheirLayers)
{
    YRyxScene* source = manager->CreateYRyxScene();
    // The last vertex of each polygon is written as its negative minus one, which is the end mark:
    // 0,1,2,3 becomes 0,1,2,-4 and 2,3,4 becomes 2,3,-5.
    YRyxMesh* mesh = AddMeshNode(*manager, source->GetRootNode(), "quad", 5, {{0, 1, 2, 3}, {2, 3, 4}});
    // Two materials by polygon through indices; then a layer whose materials are listed directly
    // (no block), then indices again.
    YRyxMaterial* red = manager->CreateYRyxMaterial("red");
    YRyxMaterial* blue = manager->CreateYRyxMaterial("blue");
    mesh->AM(red, 0);
    mesh->AM(blue, 0);
    YRyxLayerElementMaterial* first = mesh->GetLayer(0)->GetMaterials();
    first->mMappingMode = E::eByPolygon;
    first->mReferenceMode = E::eIndexToDirect;
    // Polygon 0 gets index 1, blue, and polygon 1 gets -1, no material. The -1 has to pass through
    // the writer unchanged, not be turned into a connection number.
    first->mIndexArray.Add(1);
    first->mIndexArray.Add(-1);
    mesh->CreateLayer();
    AddLayerElement(*mesh->GetLayer(1), &YRyxLayer::SetMaterials, E::eAllSame, E::eDirect);
    mesh->CreateLayer();
    // The third layer gets the second material block. Numbers count the blocks written of a kind,
    // not the layers, so the layer of direct materials before it uses up no number and this block
    // is 1, not 2.
    AddLayerElement(*mesh->GetLayer(2), &YRyxLayer::SetMaterials, E::eAllSame, E::eIndex, {0});
    AddMeshNode(*manager, source->GetRootNode(), "points", 2, {});
    AddMeshNode(*manager, source->GetRootNode(), "nothing", 0, {});

    const std::string text = ExportedText(*source);
    EXPECT_EQ(AsciiFieldValue(text, "PolygonVertexIndex"), "0,1,2,-4,2,3,-5");
    EXPECT_EQ(AsciiFieldValue(text, "GeometryVersion"), "124");
    EXPECT_EQ(AsciiFieldValue(text, "Materials", "LayerElementMaterial: 0"), "1,-1") << "blue is the node's second material";
    EXPECT_EQ(AsciiFieldValue(text, "Materials", "LayerElementMaterial: 1"), "0");
    EXPECT_EQ(text.find("LayerElementMaterial: 2"), std::string::npos);
    const size_t layer1 = text.find("Layer: 1 {");
    ASSERT_NE(layer1, std::string::npos);
    // The search is cut off where layer 2 begins; without the cut it would run on and find the
    // entry of the next layer.
    EXPECT_EQ(text.substr(layer1, text.find("Layer: 2") - layer1).find("LayerElement"), std::string::npos)
        << "a layer of direct materials lists nothing";
    // The layer names its block by the block's number within its kind, so layer 2 points at
    // material block 1.
    EXPECT_EQ(AsciiFieldValue(text, "TypedIndex", "Layer: 2 {"), "1");
    const size_t points = text.find("Model: \"Model::points\"");
    ASSERT_NE(points, std::string::npos);
    EXPECT_NE(AsciiFieldValue(text, "Vertices", "Model: \"Model::points\""), "<none>");
    // A mesh with points but no polygons still writes its points. The text is cut at the next
    // model so that only this one is searched.
    EXPECT_EQ(text.substr(points, text.find("Model: \"Model::nothing\"") - points).find("PolygonVertexIndex"),
              std::string::npos);
    // The lookup starts at the given text and is not bounded by the end of the model, so it could
    // pick up a field further on. Getting the same answer as from a producer model shows that this
    // mesh adds no "Vertices" of its own.
    EXPECT_EQ(AsciiFieldValue(text, "Vertices", "Model: \"Model::nothing\""), AsciiFieldValue(text, "Vertices", "Model: \"Model::Producer"))
        << "a mesh without points writes no mesh field";

    // Read back: the empty layer is kept in its place; the materials come back through the
    // connections, in the direct array of their own reading (blue is the one an entry names).
    ASSERT_TRUE(ImportScene(*manager, *scene, Path("out6.ryx"), ""));
    YRyxMesh* read = Mesh("quad");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetLayerCount(), 3);
    EXPECT_EQ(read->GetLayer(1)->GetMaterials(), nullptr);
    ASSERT_NE(read->GetLayer(0)->GetMaterials(), nullptr);
    // The file says 1,-1, where 1 is blue's place among the connections. On reading, blue becomes
    // the first and only material this layer needs, so its index is 0 in the new direct array. The
    // -1 stays as it is.
    EXPECT_EQ(IntEntries(read->GetLayer(0)->GetMaterials()->mIndexArray), (std::vector<int>{0, -1}));
    EXPECT_STREQ(read->GM(0, 0)->GetName(), "Material::blue");
    EXPECT_EQ(IntEntries(read->GetLayer(2)->GetMaterials()->mIndexArray), (std::vector<int>{0}));
    manager->DestroyYRyxScene(source, true);
}

// Every entry names the material's place among the node's connections, whatever its place in its
// own layer: through an index, and for objects listed without indices, one per object.
TEST_F(RyxMesh6Test, MaterialEntriesAreTheNodesConnectionNumbersInEveryLayer)
{
    YRyxScene* source = manager->CreateYRyxScene();
    YRyxMesh* mesh = AddMeshNode(*manager, source->GetRootNode(), "quad", 4, {{0, 1, 2}, {1, 2, 3}, {0, 2, 3}, {0, 1, 3}});
    YRyxMaterial* red = manager->CreateYRyxMaterial("red");
    YRyxMaterial* blue = manager->CreateYRyxMaterial("blue");
    YRyxMaterial* green = manager->CreateYRyxMaterial("green");
    // Red and blue come first and take the connection numbers 0 and 1. Green is met only in the
    // second layer and takes 2. The expected texts below are built from these three numbers.
    mesh->AM(red, 0);
    mesh->AM(blue, 0);
    YRyxLayerElementMaterial* first = mesh->GetLayer(0)->GetMaterials();
    first->mMappingMode = E::eAllSame;
    first->mReferenceMode = E::eIndexToDirect;
    first->mIndexArray.Add(1);
    mesh->CreateLayer();
    mesh->CreateLayer();
    // The direct array holds blue, green, red, an order that differs from the connections. Indices
    // 0,1,2,1 thus mean blue, green, red, green, and must be written as 1,2,0,2; copying the
    // indices would give 0,1,2,1.
    auto* second = AddLayerElement(*mesh->GetLayer(1), &YRyxLayer::SetMaterials, E::eByPolygon, E::eIndexToDirect,
                                   {0, 1, 2, 1});
    for (YRyxMaterial* material : {blue, green, red})
        second->mDirectArray.Add(material);
    // Without indices the entry at place p belongs to polygon p. Green, red, green, blue becomes
    // 2,0,2,1, so a material listed twice is written with the same number both times and gets no
    // second connection number.
    auto* third = AddLayerElement(*mesh->GetLayer(2), &YRyxLayer::SetMaterials, E::eByPolygon, E::eIndexToDirect);
    for (YRyxMaterial* material : {green, red, green, blue})
        third->mDirectArray.Add(material);

    const std::string text = ExportedText(*source);
    EXPECT_EQ(AsciiFieldValue(text, "Materials", "LayerElementMaterial: 0"), "1");
    EXPECT_EQ(AsciiFieldValue(text, "Materials", "LayerElementMaterial: 1"), "1,2,0,2");
    EXPECT_EQ(AsciiFieldValue(text, "Materials", "LayerElementMaterial: 2"), "2,0,2,1");
    manager->DestroyYRyxScene(source, true);
}

TEST_F(RyxMesh6Test, TheReaderTakesDefaultsAndKeepsTextureBlocksWithoutNumbers)
{
    ASSERT_TRUE(ReadMain(Doc6(
        {"Model"},
        {Doc6Mesh("M",
                  {RyxField("Vertices", Reals6({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 2, 2})),
                   RyxField("PolygonVertexIndex", Ints6({0, 1, 2, -4, 2, 3, -5})),
                   Doc6Element("LayerElementTexture", 0, "ByPolygon", "IndexToDirect", {RyxField("BlendMode", {Text('S', "Add")})}),
                   Doc6Element("LayerElementTexture", 1, "AllSame", "IndexToDirect",
                               {RyxField("BlendMode", {Text('S', "add")}), RyxField("TextureAlpha", Reals6({-2})),
                                RyxField("TextureId", Ints6({0}))}),
                   Doc6Element("LayerElementTexture", 2, "Bogus", "Index",
                               {RyxField("BlendMode", {Text('S', "MaxBlend")}), RyxField("TextureId", Ints6({3, 4}))}),
                   Doc6Element("LayerElementNormal", 0, "ByVertice", "Direct",
                               {RyxField("Normals", Reals6({1, 2, 3, 4, 5, 6, 7}))}),
                   Doc6Layer(0, {{"LayerElementTexture", 1}, {"LayerElementNormal", 0}, {"Bogus", 0}}),
                   Doc6Layer(1, {{"LayerElementTexture", 0}, {"LayerElementTexture", 2}})})},
        {Doc6Connect("OO", "Model::M", "Model::Scene")})));
    YRyxMesh* mesh = Mesh("M");
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetPolygonCount(), 2);
    // The entry -4 stands for vertex 3 and closes the first polygon at four vertices; -5 stands
    // for vertex 4 and closes the second at three.
    EXPECT_EQ(mesh->GetPolygonSize(0), 4);
    EXPECT_EQ(mesh->GetPolygonVertex(1, 2), 4);
    // The first layer also names an element of the unknown type "Bogus". Such an entry adds
    // nothing and does not stop the layers from being read.
    ASSERT_EQ(mesh->GetLayerCount(), 2);
    // The block without "TextureId" keeps its place, as the writer numbered it: block 1 is the
    // list's second, and the first layer's; the second layer's block 0 gives way to block 2.
    YRyxLayerElementTexture* first = mesh->GetLayer(0)->GetTextures();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mMappingMode, E::eAllSame);
    EXPECT_EQ(first->mBlendMode, YRyxLayerElementTexture::eTranslucent) << "names compare exactly";
    EXPECT_EQ(first->mAlpha, 0.0) << "a negative alpha";
    YRyxLayerElementTexture* second = mesh->GetLayer(1)->GetTextures();
    ASSERT_NE(second, nullptr);
    // An unknown mapping name gives eNone, but the element is kept and its other fields are still
    // read.
    EXPECT_EQ(second->mMappingMode, E::eNone);
    EXPECT_EQ(second->mReferenceMode, E::eIndex);
    EXPECT_EQ(second->mAlpha, 0.0) << "a missing alpha";
    // The numbers 3 and 4 come back as written, though the document connects no texture to the
    // mesh.
    EXPECT_EQ(IntEntries(second->mIndexArray), (std::vector<int>{3, 4}));
    YRyxLayerElementNormal* normals = mesh->GetLayer(0)->GetNormals();
    ASSERT_NE(normals, nullptr);
    ASSERT_EQ(normals->mDirectArray.GetCount(), 2) << "the seventh value is dropped";
    // Values are taken in threes, so 1 to 6 make two normals and the second is 4,5,6. The fourth
    // component must be 0; a 7 there would mean the leftover value had slipped in.
    EXPECT_EQ(normals->mDirectArray[1].mData[2], 6.0);
    EXPECT_EQ(normals->mDirectArray[1].mData[3], 0.0);
}

TEST_F(RyxMesh6Test, BadDocumentsReadSoundly)
{
    // Checks are looked up by document name, and at() throws for a name that has none, so a new
    // document needs an entry here. The lambdas return nothing, which lets them use ASSERT; a
    // failed one leaves its lambda, and the loop goes on with the next document.
    const std::map<std::string, std::function<void(YRyxMesh&)>> checks = {
        {"_bad_mesh_indices",
         [&](YRyxMesh& mesh)
         {
             // The polygon naming point 9 and the one naming the largest index are dropped.
             ASSERT_EQ(mesh.GetPolygonCount(), 2);
             // The surviving polygons move up, so polygon 1 is the second one kept, not the second
             // one in the file.
             EXPECT_EQ(mesh.GetPolygonVertex(1, 2), 3);
             YRyxLayer* layer = mesh.GetLayer(0);
             ASSERT_NE(layer, nullptr);
             ASSERT_NE(layer->GetUVs(), nullptr);
             // The element stays on its layer with both arrays empty. Code that walks the layers
             // must expect an element without values and not take a non-null pointer as proof of
             // data.
             EXPECT_EQ(layer->GetUVs()->mDirectArray.GetCount(), 0) << "an index past the UVs empties them";
             EXPECT_EQ(layer->GetUVs()->mIndexArray.GetCount(), 0);
             ASSERT_NE(layer->GetVertexColors(), nullptr);
             EXPECT_EQ(layer->GetVertexColors()->mDirectArray.GetCount(), 0);
             ASSERT_NE(layer->GetMaterials(), nullptr);
             ASSERT_EQ(layer->GetMaterials()->mDirectArray.GetCount(), 1);
             // Unlike the UVs, the materials are not emptied: the list keeps its four entries,
             // with 0 for the single material and -1 where no material is named.
             EXPECT_EQ(IntEntries(layer->GetMaterials()->mIndexArray), (std::vector<int>{0, -1, -1, -1}));
             ASSERT_NE(layer->GetTextures(), nullptr);
             EXPECT_EQ(IntEntries(layer->GetTextures()->mIndexArray), (std::vector<int>{-1}));
         }},
        {"_bad_mesh_layers",
         [&](YRyxMesh& mesh)
         {
             // Numbers that are neither a layer nor the next one name nothing; the UVs go to
             // layer 0 once, the normals to layer 1.
             ASSERT_EQ(mesh.GetLayerCount(), 2);
             EXPECT_NE(mesh.GetLayer(0)->GetUVs(), nullptr);
             EXPECT_EQ(mesh.GetLayer(0)->GetNormals(), nullptr);
             EXPECT_EQ(mesh.GetLayer(1)->GetUVs(), nullptr);
             ASSERT_NE(mesh.GetLayer(1)->GetNormals(), nullptr);
             EXPECT_EQ(mesh.GetLayer(1)->GetNormals()->mDirectArray.GetCount(), 1);
         }},
        {"_bad_mesh_counts",
         [&](YRyxMesh& mesh)
         {
             EXPECT_EQ(mesh.GetControlPointsCount(), 2);
             ASSERT_EQ(mesh.GetPolygonCount(), 1) << "a list without end mark keeps its last polygon";
             EXPECT_EQ(mesh.GetPolygonSize(0), 2);
             YRyxLayer* layer = mesh.GetLayer(0);
             EXPECT_EQ(layer->GetNormals()->mDirectArray.GetCount(), 1);
             EXPECT_EQ(layer->GetVertexColors()->mDirectArray.GetCount(), 2);
             EXPECT_EQ(layer->GetPolygonGroups()->mIndexArray.GetCount(), 0);
         }},
    };
    for (const RyxBadDocument& document : RyxBadMeshDocuments())
    {
        SCOPED_TRACE(document.name);
        // The import has to succeed: bad indices, layer numbers and counts cost the data they
        // touch, not the whole document.
        ASSERT_TRUE(ReadMain(document.main));
        YRyxMesh* mesh = Mesh("M");
        ASSERT_NE(mesh, nullptr);
        checks.at(document.name)(*mesh);
        // Only a run that rewrites fixtures goes further and stores the document just read as a
        // corpus seed under its own name. This must stay inside the loop and after ReadMain, since
        // mesh6.ryx is overwritten by the next document.
        if (!ryxtest::RewriteFixtures()) continue;
        const Bytes seed = FuzzInput(ryxtest::ReadBytes(Path("mesh6.ryx")), "", 0);
        std::ofstream(std::string(RYX_SCENE_CORPUS) + "/" + document.name, std::ios::binary)
            .write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
    }
}

// A polygon without vertex cannot carry an end mark: it is left out with its entries in the arrays
// of one entry per polygon, and the polygons after it keep their ends.
TEST_F(RyxMesh6Test, EmptyPolygonsAreLeftOutWithTheirEntries)
{
    YRyxScene* source = manager->CreateYRyxScene();
    // The middle polygon has no vertices. Three groups and three colours are set for it and its
    // neighbours, so a writer that skipped only the vertices would shift the last polygon's
    // entries.
    YRyxMesh* mesh = AddMeshNode(*manager, source->GetRootNode(), "gaps", 5, {{0, 1, 2}, {}, {2, 3, 4}});
    AddLayerElement(*mesh->GetLayer(0), &YRyxLayer::SetPolygonGroups, E::eByPolygon, E::eIndex, {7, 8, 9});
    auto* colors = AddLayerElement(*mesh->GetLayer(0), &YRyxLayer::SetVertexColors, E::eByPolygon, E::eDirect);
    for (int p = 0; p < 3; ++p)
        colors->mDirectArray.Add(YRyxColor(0.25 * p, 0, 0, 1));
    const std::string text = ExportedText(*source);
    EXPECT_EQ(AsciiFieldValue(text, "PolygonVertexIndex"), "0,1,-3,2,3,-5");
    // Group 8 belongs to the empty polygon and goes with it, as does the colour with red 0.25; the
    // last polygon keeps 9 and red 0.5.
    EXPECT_EQ(AsciiFieldValue(text, "PolygonGroup"), "7,9");
    EXPECT_EQ(AsciiFieldValue(text, "Colors"), "0,0,0,1,0.5,0,0,1");
    ASSERT_TRUE(ImportScene(*manager, *scene, Path("out6.ryx"), ""));
    YRyxMesh* read = Mesh("gaps");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetPolygonCount(), 2);
    // The former polygon 2 is read back as polygon 1, starting at point 2.
    EXPECT_EQ(read->GetPolygonVertex(1, 0), 2);
    EXPECT_EQ(IntEntries(read->GetLayer(0)->GetPolygonGroups()->mIndexArray), (std::vector<int>{7, 9}));
    manager->DestroyYRyxScene(source, true);
}

// The group numbers polygons were begun with have a place only as a polygon-group element: a mesh
// whose polygons carry some without one is named by the write.
TEST_F(RyxMesh6Test, GroupNumbersWithoutAnElementAreNamed)
{
    YRyxScene* source = manager->CreateYRyxScene();
    // polygon p in group p
    AddMeshNode(*manager, source->GetRootNode(), "own", 5, {{0, 1, 2}, {2, 3, 4}});
    YRyxMesh* element = AddMeshNode(*manager, source->GetRootNode(), "element", 5, {{0, 1, 2}, {2, 3, 4}});
    AddLayerElement(*element->GetLayer(0), &YRyxLayer::SetPolygonGroups, E::eByPolygon, E::eIndex, {0, 1});
    YRyxMesh* plain = AddMeshNode(*manager, source->GetRootNode(), "plain", 5, {{0, 1, 2}, {2, 3, 4}});
    // Takes back the group numbers the polygons were begun with, so this mesh has nothing to lose
    // and must not be named.
    for (int p = 0; p < plain->GetPolygonCount(); ++p)
        plain->SetPolygonGroup(p, -1);
    // The exporter is driven by hand because the test needs its message, which has to be fetched
    // before the exporter is destroyed.
    YRyxExporter* exporter = manager->CreateYRyxExporter();
    exporter->Initialize(Path("groups6.ryx").c_str());
    exporter->SetFileFormat(YRyxExporter::eRyxBinary);
    EXPECT_TRUE(exporter->Export(*source));
    YString message;
    exporter->GetMessage(message);
    manager->DestroyYRyxExporter(exporter);
    std::vector<std::string> said;
    std::istringstream lines(message.ToChars());
    for (std::string line; std::getline(lines, line);)
        if (line.find("group numbers polygons were begun with") != std::string::npos) said.push_back(line);
    // Exactly one line may speak of groups: "element" has a place for its numbers and "plain" has
    // none left, so only "own" is named.
    ASSERT_EQ(said.size(), 1u) << message.ToChars();
    EXPECT_NE(said[0].find("\"own\""), std::string::npos) << said[0];
    ASSERT_TRUE(ImportScene(*manager, *scene, Path("groups6.ryx"), ""));
    ASSERT_NE(Mesh("own"), nullptr);
    EXPECT_EQ(Mesh("own")->GetPolygonGroup(1), -1) << "as named";
    manager->DestroyYRyxScene(source, true);
}

// Damaged copies of the small mesh's binary Model block, each read as a version 6 Model object:
// success or nothing, never a crash, a hang or an unbounded allocation. (Damaged ASCII text is
// the file container's to take apart, and its own sweeps do.)
TEST_F(RyxMesh6Test, DamagedBlocksReadSoundly)
{
    const std::vector<RyxField> objects = RyxSmallMeshDocument()[1].children;
    std::vector<RyxField> block = {objects[0]};
    // The first object of the small mesh document is reused under the record name "Model", so that
    // the block reader can be run on it alone, without a whole document around it.
    block[0].name = "Model";
    YRyxNode* node = manager->CreateYRyxNode("damaged");
    RyxModel5Reader reader(*manager, *importer);
    reader.version6 = true;
    const Bytes good =
        ryxtest::WriteRyx(Path("block6.ryx"), true, 6000, [&](YRyx& file) { ryxtest::WriteDocument(file, block); });
    // The undamaged block must read first, with its mesh and both layers; otherwise the sweep
    // could pass on input that is refused before the mesh is reached.
    ASSERT_TRUE(reader.ReadBlock(Path("block6.ryx"), *options, *node));
    ASSERT_NE(node->GetMesh(), nullptr);
    EXPECT_EQ(node->GetMesh()->GetLayerCount(), 2);
    // The sweep starts just ahead of the "Vertices" name, so the damage falls on the mesh data.
    // The result of each read is ignored because both outcomes are allowed. One reader and one
    // node serve all copies, so each read also has to cope with what the last one left on them.
    DamageSweepFrom(good, ryxtest::Find(good, "Vertices") - 13, 74, ryxtest::kBinaryDamage,
                    [&](Bytes& copy, const std::string&) { reader.ReadBlock(copy, *options, *node); });
    manager->DestroyYRyxNode(node, true);
}

// Writes the geometry tail of one geometry as the main section of an ASCII version 6 file.
class Tail6Writer : public YRyxWriterRyx6
{
public:
    using YRyxWriterRyx6::YRyxWriterRyx6;

    // Runs only the geometry part of the writer, without a scene or node. The inherited m_file is
    // set for that one call and cleared before the file object is destroyed, so the writer keeps
    // no dangling pointer. The project is closed before the bytes are read back.
    std::string Tail(const std::string& path, YRyxGeometry& geometry)
    {
        IRyxObject* file = YRyxObjectCreate();
        YRyxFileHeaderInfo info;
        info.mFileVersion = 6000;
        EXPECT_TRUE(file->ProjectCreate(path.c_str(), false, false, &info));
        m_file = file;
        WriteYRyxGeometry(geometry);
        m_file = nullptr;
        file->ProjectClose();
        file->Destroy(0);
        const Bytes bytes = ryxtest::ReadBytes(path);
        return std::string(bytes.begin(), bytes.end());
    }
};

TEST_F(RyxMesh6Test, SurfacesWriteOnlyMaterialAndTextureBlocks)
{
    YRyxNurb* nurb = manager->CreateYRyxNurb();
    nurb->CreateLayer();
    YRyxLayer& layer = *nurb->GetLayer(0);
    // Normals and UVs are set next to the materials, so their absence from the text is the
    // writer's choice and not a lack of elements.
    auto* normals = AddLayerElement(layer, &YRyxLayer::SetNormals, E::eByControlPoint, E::eDirect);
    normals->mDirectArray.Add(YRyxVector4(0, 0, 1, 0));
    AddLayerElement(layer, &YRyxLayer::SetUVs, E::eByControlPoint, E::eDirect);
    AddLayerElement(layer, &YRyxLayer::SetMaterials, E::eAllSame, E::eIndex, {0});
    Tail6Writer writer(*manager, *exporter);
    const std::string text = writer.Tail(Path("tail.ryx"), *nurb);
    EXPECT_NE(text.find("\nGeometryVersion: 124\n"), std::string::npos);
    EXPECT_EQ(text.find("LayerElementNormal"), std::string::npos);
    EXPECT_EQ(text.find("LayerElementUV"), std::string::npos);
    EXPECT_EQ(AsciiFieldValue(text, "Type", "Layer: 0"), "\"LayerElementMaterial\"");
    // The lookup starts behind the first "TypedIndex", so a second layer entry would show up here
    // with its own "Type".
    EXPECT_EQ(AsciiFieldValue(text, "Type", "TypedIndex"), "<none>") << "one entry";
    // No node owns this surface, so it is destroyed as an attribute on its own.
    manager->DestroyYRyxNodeAttribute(nurb);
}

} // namespace
