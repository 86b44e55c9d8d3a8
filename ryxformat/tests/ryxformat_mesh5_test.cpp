// Version 5 meshes, through their "Model" block: the fields of layer 0 and the ten surface
// parameters written, read back and written again byte for byte; what the writer writes for
// elements that do not fit their fields (without changing the scene); and hand-made old files for
// the texture-list repair, the UV field fallbacks, and damaged counts and indices.
#include "ryxformat/tests/ryxformattest.h"

#include <fstream>

#include "geometry/yryxmaterial.h"
#include "geometry/yryxtexture.h"

namespace
{
using namespace ryxformattest;
using ryxtest::RyxField;
using ryxtest::Text;
using E = YRyxLayerElement;

// Each test builds its meshes and reads files back below one node, parent, created after the base
// fixture is set up and destroyed before it is torn down. Tests therefore need not clean up what
// they hang there.
class RyxMesh5Test : public RyxFrameTest
{
protected:
    void SetUp() override
    {
        RyxFrameTest::SetUp();
        parent = manager->CreateYRyxNode("parent");
    }
    void TearDown() override
    {
        manager->DestroyYRyxNode(parent, true);
        RyxFrameTest::TearDown();
    }

    // Writes the node's block to a file below the test's path and returns that path, so the call
    // can be passed straight to Read or ReadBytes. The default name is shared: a second call with
    // it replaces the first file, so read the bytes before writing again, or pass another name.
    std::string Write(YRyxNode& node, bool binary, const std::string& name = "mesh5.ryx")
    {
        RyxModel5Writer writer(*manager, *exporter);
        writer.WriteBlock(Path(name), binary, *options, node);
        return Path(name);
    }
    // Gives the ASCII form of the block as one string, which the tests search for fields by name.
    // It overwrites the default file, as Write does.
    std::string Text5(YRyxNode& node)
    {
        const Bytes bytes = ryxtest::ReadBytes(Write(node, false));
        return std::string(bytes.begin(), bytes.end());
    }
    // A fresh node read from the file; its mesh (null when none).
    YRyxMesh* Read(const std::string& path, const std::string& name = "")
    {
        // Without a name the nodes are called read1, read2 and so on, so reads within one test do
        // not share a name. A given name matters when the node is to be written again and
        // compared, because it becomes part of the block.
        YRyxNode* node = manager->CreateYRyxNode((name.empty() ? "read" + std::to_string(++reads) : name).c_str());
        EXPECT_TRUE(parent->AddChild(node));
        RyxModel5Reader reader(*manager, *importer);
        // The read is expected to succeed even for hand-made files with bad counts. Bad content
        // must show up in the mesh that comes back, not as a failed read.
        EXPECT_TRUE(reader.ReadBlock(path, *options, *node));
        return node->GetMesh();
    }
    // The hand-made "Model" block of a version 5 file, read.
    YRyxMesh* ReadFields(const std::vector<RyxField>& fields, bool binary = false)
    {
        // Each call overwrites hand5.ryx, so after it the file holds the form, binary or ASCII,
        // that was asked for last. BadCountsAndIndicesReadSoundly relies on this when it stores
        // the file.
        ryxtest::WriteRyx(Path("hand5.ryx"), binary, 5800,
                          [&](YRyx& file) { ryxtest::WriteDocument(file, {RyxField("Model", {Text('S', "Model::m")}, true, fields)}); });
        return Read(Path("hand5.ryx"));
    }
    YRyxMesh* NewMesh(const std::string& name, int points, const std::vector<std::vector<int>>& polygons)
    {
        // Each inner list holds the control points of one polygon; an empty list makes a polygon
        // without vertices.
        return AddMeshNode(*manager, parent, name, points, polygons);
    }
    YRyxTexture* NewTexture(const char* name) { return manager->CreateYRyxTexture(name); }

    YRyxNode* parent = nullptr;
    // Counts the unnamed reads of one test, for the names given by Read.
    int reads = 0;
};

// Six points, a quad and two triangles; a pivot that mirrors X and moves; layer 0 with normals,
// UVs by polygon vertex, colours by control point, textures by polygon naming nothing, varied
// groups; the ten parameters.
YRyxMesh* BuildMesh5(YRyxSdkManager& manager, YRyxNode* parent, const std::string& name)
{
    // The polygons have 4, 3 and 3 corners, ten polygon vertices in all. The UV indices below must
    // have exactly that many entries.
    YRyxMesh* mesh = AddMeshNode(manager, parent, name, 6, {{0, 1, 2, 3}, {2, 3, 4}, {3, 4, 5}});
    // Scaling X by -1 is the same as scaling all three axes by -1 and then turning half round X:
    // (-1, 1, 1) is -1 times (1, -1, -1). This is why the normals, which take the rotation alone,
    // are expected back with Y and Z negated.
    mesh->SetPivot(YRyxXMatrix(YRyxVector4(1, 2, 3, 0), YRyxVector4(0, 0, 0, 0), YRyxVector4(-1, 1, 1, 0)));
    YRyxLayer& layer = *mesh->GetLayer(0);
    auto* normals = AddLayerElement(layer, &YRyxLayer::SetNormals, E::eByControlPoint, E::eDirect);
    // Y differs for each point, so a normal that lands at the wrong point shows. A third has no
    // finite decimal form, which tests the digits written in ASCII.
    for (int i = 0; i < 6; ++i)
        normals->mDirectArray.Add(YRyxVector4(0.5, 0.25 * i, -1.0 / 3.0, 0));
    auto* uvs = AddLayerElement(layer, &YRyxLayer::SetUVs, E::eByPolygonVertex, E::eIndexToDirect,
                                {0, 1, 2, 0, 1, 2, 0, 1, 2, 1});
    // The tiny third value must survive the ASCII form too, or the second write would differ from
    // the first.
    for (double u : {0.0, 0.5, 1e-9})
        uvs->mDirectArray.Add(YRyxVector2(u, -u));
    auto* colors = AddLayerElement(layer, &YRyxLayer::SetVertexColors, E::eByControlPoint, E::eDirect);
    for (int i = 0; i < 6; ++i)
        colors->mDirectArray.Add(YRyxColor(0.1 * i, 1, 0, 0.5));
    AddLayerElement(layer, &YRyxLayer::SetTextures, E::eByPolygon, E::eIndexToDirect, {-1, -1, -1});
    // The values are in the order of the struct's fields: the first, 4, is checked later as
    // mUCount and the fourth, 6, as mVExtendedCount. Reordering the struct would silently change
    // what is tested.
    mesh->mParameters = {4, 3, 5, 6, 2, 1, 1, 0, 0, 1};
    return mesh;
}

// Writes a mesh, reads it, writes the result and compares the two files, once per encoding. Equal
// bytes alone would not notice a value lost in the first write, so the mesh read is also checked
// against the one built.
TEST_F(RyxMesh5Test, LayerZeroAndParametersComeBackAndWriteAgainUnchanged)
{
    for (const bool binary : {true, false})
    {
        SCOPED_TRACE(binary ? "binary" : "ascii");
        YRyxMesh* built = BuildMesh5(*manager, parent, "built");
        const Bytes first = ryxtest::ReadBytes(Write(*built->GetNode(), binary, "first.ryx"));
        // The node read takes the built one's name, so that the blocks compare whole.
        YRyxNode* builtNode = built->GetNode();
        builtNode->SetName("gone");
        YRyxMesh* read = Read(Path("first.ryx"), "built");
        ASSERT_NE(read, nullptr);
        // The first write has already moved the points through the pivot. The bytes can agree only
        // if the mesh read does not bring that pivot along and apply it again.
        const Bytes second = ryxtest::ReadBytes(Write(*read->GetNode(), binary, "second.ryx"));
        EXPECT_TRUE(first == second) << "the second write differs";

        // Points through the pivot; the normals turned by its rotation only, a half turn about X.
        YRyxXMatrix pivot;
        built->GetPivot(pivot);
        // The built mesh is outlined through its pivot and the read one without, because the file
        // holds points that are already moved. Both use 15 digits, so that the lines compare as
        // text.
        RyxMeshView moved;
        moved.pivot = &pivot;
        moved.digits = 15;
        RyxMeshView plain;
        plain.digits = 15;
        const std::vector<std::string> expected = MeshOutline(*built, moved), actual = MeshOutline(*read, plain);
        // Only the first nine lines are compared, as many as the mesh has points and polygons
        // together (6 + 3). The layer elements are checked one by one below.
        EXPECT_EQ(std::vector<std::string>(expected.begin(), expected.begin() + 9),
                  std::vector<std::string>(actual.begin(), actual.begin() + 9));
        YRyxLayer* layer = read->GetLayer(0);
        ASSERT_NE(layer, nullptr);
        ASSERT_NE(layer->GetNormals(), nullptr);
        ASSERT_EQ(layer->GetNormals()->mDirectArray.GetCount(), 6);
        // Normal 4 was built as (0.5, 0.25 * 4, -1/3), that is (0.5, 1, -1/3). The half turn about
        // X negates Y and Z, giving (0.5, -1, 1/3). The pivot's move must not show here.
        const YRyxVector4 n = layer->GetNormals()->mDirectArray[4];
        EXPECT_NEAR(n.mData[0], 0.5, 1e-12);
        EXPECT_NEAR(n.mData[1], -1.0, 1e-12);
        EXPECT_NEAR(n.mData[2], 1.0 / 3.0, 1e-12);
        ASSERT_NE(layer->GetPolygonGroups(), nullptr);
        EXPECT_EQ(layer->GetPolygonGroups()->mReferenceMode, E::eIndex);
        EXPECT_EQ(read->GetPolygonGroup(2), 2);
        ASSERT_NE(layer->GetUVs(), nullptr);
        EXPECT_EQ(layer->GetUVs()->mMappingMode, E::eByPolygonVertex);
        EXPECT_EQ(layer->GetUVs()->mIndexArray.GetCount(), 10);
        // The last of the ten indices, so a list cut short or shifted would be noticed.
        EXPECT_EQ(layer->GetUVs()->mIndexArray[9], 1);
        ASSERT_NE(layer->GetVertexColors(), nullptr);
        EXPECT_EQ(layer->GetVertexColors()->mDirectArray.GetCount(), 6);
        // The texture element is kept although its three entries are -1, unlike the material
        // element checked below.
        ASSERT_NE(layer->GetTextures(), nullptr);
        EXPECT_EQ(layer->GetTextures()->mMappingMode, E::eByPolygon);
        EXPECT_EQ(layer->GetMaterials(), nullptr) << "an index-to-direct element without material goes";
        EXPECT_EQ(read->mParameters.mUCount, 4);
        EXPECT_EQ(read->mParameters.mVExtendedCount, 6);
        EXPECT_EQ(read->mParameters.mVTopCap, 1);
        // Frees the name "built" for the second pass, which builds and reads nodes of that name
        // again. The mesh built in this pass stays below parent, renamed.
        manager->DestroyYRyxNode(read->GetNode(), true);
    }
}

// Sets element arrays that are shorter than the polygons or points they map, and checks which
// value stands in for each entry that is not there.
TEST_F(RyxMesh5Test, TheWriterGuardsShortIndexArraysAndLeavesOutEmptyPolygons)
{
    // Polygon 1 has no vertex: it is left out with its group, texture and material entries.
    YRyxMesh* mesh = NewMesh("gaps", 5, {{0, 1, 2}, {}, {2, 3, 4}, {4, 0, 1}});
    YRyxMaterial* red = manager->CreateYRyxMaterial("red");
    YRyxMaterial* blue = manager->CreateYRyxMaterial("blue");
    mesh->AM(red, 0);
    mesh->AM(blue, 0);
    YRyxLayer& layer = *mesh->GetLayer(0);
    layer.GetMaterials()->mMappingMode = E::eByPolygon;
    layer.GetMaterials()->mReferenceMode = E::eIndexToDirect;
    // Three entries for four polygons: polygon 0 has material 1, the empty polygon 1 has 0,
    // polygon 2 has 1 and polygon 3 has none.
    layer.GetMaterials()->mIndexArray.Add(1);
    layer.GetMaterials()->mIndexArray.Add(0);
    layer.GetMaterials()->mIndexArray.Add(1);
    // The 5 belongs to the empty polygon and must disappear with it. Had the writer counted
    // written polygons instead of original ones, the 5 would end up at polygon 2.
    AddLayerElement(layer, &YRyxLayer::SetTextures, E::eByPolygon, E::eIndexToDirect, {2, 5, 3});
    const std::string text = Text5(*mesh->GetNode());
    // The last vertex of a polygon is stored as -v - 1, which marks the end and keeps vertex 0
    // distinguishable. So 0, 1, 2 becomes 0, 1, -3, and 4, 0, 1 becomes 4, 0, -2.
    EXPECT_EQ(AsciiFieldValue(text, "PolygonVertexIndex"), "0,1,-3,2,3,-5,4,0,-2");
    // The groups keep the values of their original polygons; they are not renumbered after the
    // gap.
    EXPECT_EQ(AsciiFieldValue(text, "PolygonGroup"), "0,2,3");
    EXPECT_EQ(AsciiFieldValue(text, "MaterialAssignation"), "\"ByPolygon\"");
    EXPECT_EQ(AsciiFieldValue(text, "Materials"), "1,1,-1") << "no material past the index array's end";
    EXPECT_EQ(AsciiFieldValue(text, "TextureMode"), "\"ByPolygon\"");
    // Entries 2 and 3 belong to polygons 0 and 2. Polygon 3 lies past the end of the array and
    // gets 0 here, where a material gets -1.
    EXPECT_EQ(AsciiFieldValue(text, "TextureId"), "2,3,0");
    YRyxMesh* read = Read(Write(*mesh->GetNode(), false));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetPolygonCount(), 3);
    // Polygon 1 of the mesh read is the former polygon 2, which starts at point 2.
    EXPECT_EQ(read->GetPolygonVertex(1, 0), 2);

    // Without index array each point takes its own entry's material (none past the array's end);
    // groups all alike other than 0 are written and read back.
    YRyxMesh* plain = NewMesh("plain", 4, {{0, 1, 2}, {1, 2, 3}});
    plain->AM(red, 0);
    plain->AM(blue, 0);
    // Two materials for four points: points 0 and 1 take materials 0 and 1, points 2 and 3 get -1.
    plain->GetLayer(0)->GetMaterials()->mMappingMode = E::eByControlPoint;
    plain->SetPolygonGroup(0, 5);
    plain->SetPolygonGroup(1, 5);
    const std::string plainText = Text5(*plain->GetNode());
    EXPECT_EQ(AsciiFieldValue(plainText, "MaterialAssignation"), "\"ByVertice\"");
    EXPECT_EQ(AsciiFieldValue(plainText, "Materials"), "0,1,-1,-1");
    EXPECT_EQ(AsciiFieldValue(plainText, "PolygonGroup"), "5,5");
    // This mesh was given no texture element, so the field is left out altogether.
    EXPECT_EQ(AsciiFieldValue(plainText, "TextureMode"), "<none>");
    YRyxMesh* plainRead = Read(Write(*plain->GetNode(), true));
    ASSERT_NE(plainRead, nullptr);
    EXPECT_EQ(plainRead->GetPolygonGroup(1), 5);

    // No control points: no mesh field, but the ten parameters.
    YRyxMesh* empty = NewMesh("empty", 0, {});
    // Values other than the defaults are set, so that the check on VCount proves the parameters
    // are written from this mesh although the geometry fields are absent.
    empty->mParameters.mUCount = 2;
    empty->mParameters.mVCount = 7;
    const std::string emptyText = Text5(*empty->GetNode());
    EXPECT_EQ(AsciiFieldValue(emptyText, "Vertices"), "<none>");
    EXPECT_EQ(AsciiFieldValue(emptyText, "GeometryUVInfo"), "<none>");
    EXPECT_EQ(AsciiFieldValue(emptyText, "VCount"), "7");
}

// Gives each of four layers a different fit between its elements and the mesh, then reads the
// ASCII text. A file's "LayerIndex" is one less than the layer's number in the scene, since layer
// 0 is written at the mesh level: layer 1 appears as 0, layer 3 as 2.
TEST_F(RyxMesh5Test, TextureLayersAreJudgedWithoutChangingTheScene)
{
    YRyxMesh* mesh = NewMesh("layers", 5, {{0, 1, 2}, {2, 3, 4}, {4, 0, 1}});
    YRyxTexture* t[4] = {NewTexture("t0"), NewTexture("t1"), NewTexture("t2"), NewTexture("t3")};
    mesh->AT(t[0], 0);
    mesh->AT(t[1], 0);
    mesh->GetLayer(0)->GetTextures()->mMappingMode = E::eAllSame;
    mesh->GetLayer(0)->GetTextures()->mIndexArray.Add(1);
    // Layer 1: textures by polygon after layer 0's two, UVs by control point with one UV short.
    mesh->AT(t[2], 1);
    mesh->AT(t[3], 1);
    YRyxLayerElementTexture* second = mesh->GetLayer(1)->GetTextures();
    second->mMappingMode = E::eByPolygon;
    // Two textures in this layer, so 1 and 0 are valid and 7 is not. With layer 0's two textures
    // counted first, the valid ones are written as 2 + 1 = 3 and 2 + 0 = 2.
    for (int index : {1, 0, 7})
        second->mIndexArray.Add(index);
    second->mBlendMode = YRyxLayerElementTexture::eAdd;
    auto* shortUVs = AddLayerElement(*mesh->GetLayer(1), &YRyxLayer::SetUVs, E::eByControlPoint, E::eDirect);
    for (int i = 0; i < 4; ++i)
        shortUVs->mDirectArray.Add(YRyxVector2(i, i));
    // Layer 2: one texture for the whole mesh, UVs by control point through indices, one of them
    // equal to the UV count.
    mesh->AT(t[1], 2);
    mesh->GetLayer(2)->GetTextures()->mMappingMode = E::eAllSame;
    mesh->GetLayer(2)->GetTextures()->mIndexArray.Add(0);
    auto* uvs = AddLayerElement(*mesh->GetLayer(2), &YRyxLayer::SetUVs, E::eByControlPoint, E::eIndexToDirect,
                                {0, 1, 2, 3, 1});
    for (int i = 0; i < 3; ++i)
        uvs->mDirectArray.Add(YRyxVector2(0.5 * i, 1));
    // Layer 3: textures by polygon with a count that does not fit: only "LayerIndex".
    mesh->AT(t[0], 3);
    mesh->GetLayer(3)->GetTextures()->mMappingMode = E::eByPolygon;

    const std::string text = Text5(*mesh->GetNode());
    // The mesh level and the layers use the same field names, with a word for the mode here and a
    // number in the layers. The lookups therefore name a text that places them in the right block.
    EXPECT_EQ(AsciiFieldValue(text, "TextureMode", "GeometryVersion"), "\"ByModel\"");
    EXPECT_EQ(AsciiFieldValue(text, "LayerIndex", "GeometryLayer"), "0");
    EXPECT_EQ(AsciiFieldValue(text, "TextureBlendMode", "GeometryLayer"), "1");
    EXPECT_EQ(AsciiFieldValue(text, "TextureMode", "LayerTextureInfo"), "6");
    EXPECT_EQ(AsciiFieldValue(text, "TextureId", "LayerTextureInfo"), "3,2,0")
        << "positions among all the Model's textures; 0 for an entry past the layer's";
    EXPECT_EQ(AsciiFieldValue(text, "UVMode", "LayerTextureInfo"), "0") << "four UVs for five points";
    // The writer treats the short UVs as unmapped in the file, but must decide so without touching
    // the element: exporting a scene may not alter it.
    EXPECT_EQ(shortUVs->mMappingMode, E::eByControlPoint) << "the scene keeps its mapping";
    // The checks below place themselves by this text, so it must be there for their results to
    // mean anything.
    EXPECT_NE(text.find("LayerIndex: 1"), std::string::npos);
    EXPECT_EQ(AsciiFieldValue(text, "TextureMode", "LayerIndex: 1"), "2");
    // Layer 2 starts after the two textures of layer 0 and the two of layer 1, so its entry 0 is
    // written as 4. The texture t1 is counted again, not looked up at its first position 1.
    EXPECT_EQ(AsciiFieldValue(text, "TextureId", "LayerIndex: 1"), "4");
    EXPECT_EQ(AsciiFieldValue(text, "UVMode", "LayerIndex: 1"), "4");
    EXPECT_EQ(AsciiFieldValue(text, "UVCount", "LayerIndex: 1"), "3");
    // The three UVs have indices 0 to 2, so the fourth entry, 3, is just past the end. This
    // catches a bound tested with "greater than" instead of "greater or equal".
    EXPECT_EQ(AsciiFieldValue(text, "UVId", "LayerIndex: 1"), "0,1,2,0,1") << "an index equal to the UV count is 0";
    const size_t last = text.find("LayerIndex: 2");
    ASSERT_NE(last, std::string::npos);
    // Searching from the last layer to the end of the text shows that its block holds no texture
    // information.
    EXPECT_EQ(text.find("LayerTextureInfo", last), std::string::npos);
}

// A mesh block with every field a reader falls back on, and the textures of its Model.
std::vector<RyxField> Mesh5Fields(std::vector<RyxField> fields, int textures = 0)
{
    // Five points and three triangles, (0, 1, 2), (1, 2, 3) and (3, 4, 0), with negative values
    // closing each. Tests below rely on these counts: three entries by polygon, five by control
    // point, nine by polygon vertex.
    std::vector<RyxField> all = {RyxField("Vertices", Reals6({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 2, 2})),
                                 RyxField("PolygonVertexIndex", Ints6({0, 1, -3, 1, 2, -4, 3, 4, -1}))};
    // The textures are named t0, t1 and so on in the order of the Model, so a name in a result
    // tells which position was followed.
    for (int i = 0; i < textures; ++i)
        all.push_back(RyxField("Texture", {Text('S', "Texture::t" + std::to_string(i))}, true, {}));
    all.insert(all.end(), fields.begin(), fields.end());
    return all;
}

// Lists an element's textures by name, with "null" for an empty slot. No element and an element
// without textures both give an empty list; a test that must tell them apart has to check the
// pointer.
std::vector<std::string> TextureNames(YRyxLayerElementTexture* element)
{
    std::vector<std::string> names;
    for (int i = 0; element != nullptr && i < element->mDirectArray.GetCount(); ++i)
        names.push_back(element->mDirectArray[i] != nullptr ? element->mDirectArray[i]->GetName() : "null");
    return names;
}

TEST_F(RyxMesh5Test, OldFilesFallBackOnTheirUVFields)
{
    // One old form of the UV fields and the UV element expected from it.
    struct Case
    {
        const char* name;
        std::vector<RyxField> fields;
        int mapping;
        int reference;
        int uvCount;
        std::vector<int> indices;
    };
    // In the first case seven values make three UVs and the odd last one is dropped; without an
    // index field the indices count up, 0, 1, 2. In the third, two UVs are filled up to five, one
    // per point. In the last, the lower-case spelling is not recognised, yet there are still five
    // UVs.
    const std::vector<Case> cases = {
        {"Model-level fields, TexturePUV, no index field",
         {RyxField("MappingInformationType", {Text('S', "ByPolygon")}), RyxField("TexturePUV", Reals6({0, 0, 1, 0, 1, 1, 0.5}))},
         E::eByPolygonVertex, E::eIndexToDirect, 3, {0, 1, 2}},
        {"TextureVertexIndex before TextureUVVerticeIndex",
         {RyxField("GeometryUVInfo", {}, true,
                   {RyxField("MappingInformationType", {Text('S', "ByPolygon")}), RyxField("TextureUV", Reals6({0, 0, 1, 1})),
                    RyxField("TextureUVVerticeIndex", Ints6({0, 0, 0})), RyxField("TextureVertexIndex", Ints6({1, 0, 1}))})},
         E::eByPolygonVertex, E::eIndexToDirect, 2, {1, 0, 1}},
        {"by control point: one UV per point, missing values 0",
         {RyxField("GeometryUVInfo", {}, true,
                   {RyxField("MappingInformationType", {Text('S', "ByVertice")}), RyxField("TextureUV", Reals6({1, 2, 3, 4}))})},
         E::eByControlPoint, E::eDirect, 5, {}},
        {"unknown mapping: all same",
         {RyxField("GeometryUVInfo", {}, true,
                   {RyxField("MappingInformationType", {Text('S', "byvertice")}), RyxField("TextureUV", Reals6({1, 2}))})},
         E::eAllSame, E::eDirect, 5, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YRyxMesh* mesh = ReadFields(Mesh5Fields(c.fields));
        ASSERT_NE(mesh, nullptr);
        YRyxLayerElementUV* uvs = mesh->GetLayer(0)->GetUVs();
        ASSERT_NE(uvs, nullptr);
        EXPECT_EQ(uvs->mMappingMode, c.mapping);
        EXPECT_EQ(uvs->mReferenceMode, c.reference);
        EXPECT_EQ(uvs->mDirectArray.GetCount(), c.uvCount);
        EXPECT_EQ(IntEntries(uvs->mIndexArray), c.indices);
    }
    // A mesh the writer gave no UVs ("NoMappingInformation", no values) comes back without a UV element.
    for (const char* text : {"NoMappingInformation", "byvertice"})
    {
        // Neither text brings any UV values, so an unknown mapping, which with values gave an
        // element above, gives none here.
        YRyxMesh* mesh = ReadFields(
            Mesh5Fields({RyxField("GeometryUVInfo", {}, true, {RyxField("MappingInformationType", {Text('S', text)})})}));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetLayer(0)->GetUVs(), nullptr) << text;
    }
}

// The repair depends on "GeometryVersion": the same fields are read with 123, which is repaired,
// and 124, which is not. These two values pin the limit.
TEST_F(RyxMesh5Test, OldFilesGetTheirTextureListsRepaired)
{
    // Layer 0 names the Model's textures by polygon; a texture layer after it holds one of them.
    const auto fields = [](int geometryVersion, std::vector<int64_t> ids)
    {
        return Mesh5Fields({RyxField("GeometryVersion", Ints6({geometryVersion})),
                            RyxField("GeometryLayer", {}, true,
                                     {RyxField("LayerIndex", Ints6({0})),
                                      RyxField("LayerTextureInfo", {}, true,
                                               {RyxField("TextureMode", Ints6({0})), RyxField("TextureId", Ints6({1}))})}),
                            RyxField("TextureMode", {Text('S', "ByPolygon")}), RyxField("TextureId", Ints6(ids))},
                           3);
    };
    YRyxMesh* repaired = ReadFields(fields(123, {2, 0, 1}));
    ASSERT_NE(repaired, nullptr);
    ASSERT_EQ(repaired->GetLayerCount(), 2);
    // The repaired list follows the order of the Model's textures, not that of the polygons'
    // entries 2, 0, 1. The entries can therefore stay as they were.
    EXPECT_EQ(TextureNames(repaired->GetLayer(0)->GetTextures()),
              (std::vector<std::string>{"Texture::t0", "Texture::t1", "Texture::t2"}));
    EXPECT_EQ(IntEntries(repaired->GetLayer(0)->GetTextures()->mIndexArray), (std::vector<int>{2, 0, 1}));
    // The texture held by the later layer stays there, though the repaired layer 0 now holds it
    // too.
    EXPECT_EQ(TextureNames(repaired->GetLayer(1)->GetTextures()), (std::vector<std::string>{"Texture::t1"}));

    // A newer file is not repaired: its entries name nothing and become -1. A repair index past
    // the Model's textures is not followed.
    YRyxMesh* newer = ReadFields(fields(124, {2, 0, 1}));
    ASSERT_NE(newer, nullptr);
    EXPECT_EQ(IntEntries(newer->GetLayer(0)->GetTextures()->mIndexArray), (std::vector<int>{-1, -1, -1}));
    YRyxMesh* far = ReadFields(fields(100, {0, 2147483647, 1}));
    ASSERT_NE(far, nullptr);
    // The largest usable entry is 1, so the list ends at t1 and t2 is not taken in. The entry that
    // names no texture becomes -1 in the indices below.
    EXPECT_EQ(TextureNames(far->GetLayer(0)->GetTextures()), (std::vector<std::string>{"Texture::t0", "Texture::t1"}));
    EXPECT_EQ(IntEntries(far->GetLayer(0)->GetTextures()->mIndexArray), (std::vector<int>{0, -1, 1}));
}

// Covers how "TextureId" values, or their absence, become indices: at the mesh level first, then
// in a later layer, which keeps its own list of textures.
TEST_F(RyxMesh5Test, TextureLayersReadTheModelsTextures)
{
    // By model without "TextureId": the one index 0 of a texture for the whole mesh; without a mode,
    // the last texture's position.
    YRyxMesh* byModel = ReadFields(Mesh5Fields({RyxField("TextureMode", {Text('S', "ByModel")})}, 2));
    ASSERT_NE(byModel, nullptr);
    EXPECT_EQ(IntEntries(byModel->GetLayer(0)->GetTextures()->mIndexArray), (std::vector<int>{0}));
    YRyxMesh* noMode = ReadFields(Mesh5Fields({}, 2));
    ASSERT_NE(noMode, nullptr);
    // The Model has two textures, so the last position is 1.
    EXPECT_EQ(IntEntries(noMode->GetLayer(0)->GetTextures()->mIndexArray), (std::vector<int>{1}));
    // A layer by polygon naming textures 2, 0, 2 holds (2, 0) with entries 0, 1, 0; UVs by polygon
    // vertex through indices, an index past the UVs read as 0.
    YRyxMesh* layered = ReadFields(Mesh5Fields(
        {RyxField("GeometryLayer", {}, true,
                  {RyxField("LayerTextureInfo", {}, true,
                            {RyxField("TextureMode", Ints6({6})), RyxField("TextureBlendMode", Ints6({4})),
                             RyxField("TextureIdCount", Ints6({-3})), RyxField("TextureId", Ints6({2, 0, 2})),
                             RyxField("UVMode", Ints6({8})), RyxField("UVCount", Ints6({2})), RyxField("UV", Reals6({0, 0, 1, 1})),
                             RyxField("UVIdCount", Ints6({2147483647})),
                             RyxField("UVId", Ints6({0, 1, 2, 1, 0, -4, 1, 1, 1}))})}),
         RyxField("GeometryLayer", {}, true, {RyxField("LayerIndex", Ints6({1}))})},
        3));
    ASSERT_NE(layered, nullptr);
    ASSERT_EQ(layered->GetLayerCount(), 2) << "a block without texture information adds no layer";
    YRyxLayer* layer = layered->GetLayer(1);
    // The layer lists each texture once, in order of first use: 2 opens slot 0, 0 opens slot 1,
    // and the second 2 finds slot 0 again. The count of -3 in the file does not matter; three
    // polygons need three entries.
    EXPECT_EQ(TextureNames(layer->GetTextures()), (std::vector<std::string>{"Texture::t2", "Texture::t0"}));
    EXPECT_EQ(IntEntries(layer->GetTextures()->mIndexArray), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(layer->GetTextures()->mBlendMode, 4);
    ASSERT_NE(layer->GetUVs(), nullptr);
    EXPECT_EQ(layer->GetUVs()->mMappingMode, E::eByPolygonVertex);
    // Nine entries are read, one per polygon vertex, whatever "UVIdCount" claims. With two UVs,
    // the entries 2 and -4 name nothing and become 0; the others stay.
    EXPECT_EQ(IntEntries(layer->GetUVs()->mIndexArray), (std::vector<int>{0, 1, 0, 1, 0, 0, 1, 1, 1}));
}

// Counts and indices of an old file that name more than it holds: nothing is allocated or read
// past the file, and what names nothing is not kept.
TEST_F(RyxMesh5Test, BadCountsAndIndicesReadSoundly)
{
    // Each field contradicts its count or the mesh: two groups for three polygons, colour index 3
    // with one colour, texture and UV counts far above or below the values given. The lowest int
    // is spelt -2147483647 - 1 because 2147483648 does not fit an int literal.
    const std::vector<RyxField> fields = Mesh5Fields(
        {RyxField("PolygonGroup", Ints6({1, 2})),
         RyxField("VertexColorInfo", {}, true,
                  {RyxField("MappingInformationType", {Text('S', "ByVertice")}), RyxField("Colors", Reals6({1, 1, 1, 1})),
                   RyxField("ColorIndex", Ints6({0, 0, 3, 0, 0}))}),
         RyxField("GeometryLayer", {}, true,
                  {RyxField("LayerTextureInfo", {}, true,
                            {RyxField("TextureMode", Ints6({6})), RyxField("TextureIdCount", Ints6({2147483647})),
                             RyxField("TextureId", Ints6({-5, 2147483647})), RyxField("UVMode", Ints6({3})),
                             RyxField("UVCount", Ints6({2147483647})), RyxField("UV", Reals6({0.5, 0.5, 1}))})}),
         RyxField("GeometryLayer", {}, true,
                  {RyxField("LayerTextureInfo", {}, true,
                            {RyxField("UVMode", Ints6({4})), RyxField("UVCount", Ints6({-7})),
                             RyxField("UVIdCount", Ints6({-1})), RyxField("UVId", Ints6({2147483647}))})}),
         RyxField("UClosed", Ints6({5})), RyxField("UCount", Ints6({-2147483647 - 1})),
         RyxField("TextureMode", {Text('S', "ByPolygon")}), RyxField("TextureId", Ints6({2147483647, -9, 0}))},
        1);
    for (const bool binary : {true, false})
    {
        SCOPED_TRACE(binary ? "binary" : "ascii");
        // The same expectations hold for both encodings, so the guards may not depend on how the
        // values were stored.
        YRyxMesh* mesh = ReadFields(fields, binary);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetPolygonGroup(0), 0) << "two groups for three polygons";
        YRyxLayer* layer0 = mesh->GetLayer(0);
        ASSERT_NE(layer0->GetVertexColors(), nullptr);
        EXPECT_EQ(layer0->GetVertexColors()->mDirectArray.GetCount(), 0) << "an index past the colours";
        // Layer 0 and one layer for each of the two blocks: even the second block, whose UVs come
        // to nothing, adds a layer because it has texture information.
        ASSERT_EQ(mesh->GetLayerCount(), 3);
        YRyxLayer* layer1 = mesh->GetLayer(1);
        // Values naming no texture give entry 0; the missing third value reads 0 and names t0.
        EXPECT_EQ(TextureNames(layer1->GetTextures()), (std::vector<std::string>{"Texture::t0"}));
        EXPECT_EQ(IntEntries(layer1->GetTextures()->mIndexArray), (std::vector<int>{0, 0, 0}));
        ASSERT_NE(layer1->GetUVs(), nullptr);
        // Three values make two UVs, the second one only half given. "TexturePUV" differs: there
        // an odd last value adds no UV.
        EXPECT_EQ(layer1->GetUVs()->mDirectArray.GetCount(), 2) << "no more UVs than the field holds";
        YRyxLayer* layer2 = mesh->GetLayer(2);
        ASSERT_NE(layer2->GetUVs(), nullptr);
        EXPECT_EQ(layer2->GetUVs()->mDirectArray.GetCount(), 0);
        EXPECT_EQ(layer2->GetUVs()->mIndexArray.GetCount(), 0) << "an index past no UV empties the element";
        // The repair is bounded by the one texture: entries past it name nothing.
        EXPECT_EQ(TextureNames(layer0->GetTextures()), (std::vector<std::string>{"Texture::t0"}));
        // The first two entries, 2147483647 and -9, lie on either side of the valid range and
        // become -1; 0 names t0.
        EXPECT_EQ(IntEntries(layer0->GetTextures()->mIndexArray), (std::vector<int>{-1, -1, 0}));
        // A closed flag of 5 is read as 0, while the count below comes back as stored, even when
        // negative. Code that uses the count must check it itself.
        EXPECT_EQ(mesh->mParameters.mUClosed, 0);
        EXPECT_EQ(mesh->mParameters.mUCount, -2147483647 - 1);
        // The seed is taken only in the binary pass, right after ReadFields has written hand5.ryx
        // in that form; the ASCII pass would replace it.
        if (ryxtest::RewriteFixtures() && binary)
        {
            const Bytes seed = FuzzInput(ryxtest::ReadBytes(Path("hand5.ryx")), "", 0);
            std::ofstream(std::string(RYX_SCENE_CORPUS) + "/_bad_mesh5_counts", std::ios::binary)
                .write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
        }
    }
}

// Damaged copies of a written mesh block, each read as a block: success or nothing, never a
// crash, a hang or an unbounded allocation.
TEST_F(RyxMesh5Test, DamagedBlocksReadSoundly)
{
    YRyxMesh* mesh = NewMesh("small", 4, {{0, 1, 2}, {2, 3, 0}});
    YRyxLayer& layer = *mesh->GetLayer(0);
    // Six entries, one for each corner of the two triangles, over the two UVs added below.
    auto* uvs = AddLayerElement(layer, &YRyxLayer::SetUVs, E::eByPolygonVertex, E::eIndexToDirect, {0, 1, 0, 1, 0, 1});
    uvs->mDirectArray.Add(YRyxVector2(0, 1));
    uvs->mDirectArray.Add(YRyxVector2(1, 0));
    auto* normals = AddLayerElement(layer, &YRyxLayer::SetNormals, E::eByControlPoint, E::eDirect);
    for (int i = 0; i < 4; ++i)
        normals->mDirectArray.Add(YRyxVector4(0, 0, 1, 0));
    mesh->mParameters.mUCount = mesh->mParameters.mVCount = 2;
    // The block is held in memory from here on, and the sweep damages copies of it, not the file.
    const Bytes good = ryxtest::ReadBytes(Write(*mesh->GetNode(), true));
    if (ryxtest::RewriteFixtures())
    {
        // The stored seed is the undamaged block.
        const Bytes seed = FuzzInput(good, "", 0);
        std::ofstream(std::string(RYX_SCENE_CORPUS) + "/mesh5_block_binary", std::ios::binary)
            .write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
    }
    // One node and one reader serve all damaged copies, so each read also meets whatever the one
    // before left on the node.
    YRyxNode* node = manager->CreateYRyxNode("damaged");
    RyxModel5Reader reader(*manager, *importer);
    // Both positions lie 13 bytes before a field's name, so that the bytes just ahead of the name
    // "GeometryVersion" are within the damaged part as well. The result of ReadBlock is ignored,
    // since a damaged block may or may not be readable.
    DamageSweepFrom(good, ryxtest::Find(good, "GeometryVersion") - 13, 73, ryxtest::kBinaryDamage,
                    [&](Bytes& copy, const std::string&) { reader.ReadBlock(copy, *options, *node); },
                    ryxtest::Find(good, "Channel") - 13);
    // This node was never added below parent, so TearDown does not reach it through parent and it
    // is destroyed here.
    manager->DestroyYRyxNode(node, true);
}

} // namespace
