// The DXF writer: the file as printed, colours to indices, polygons to face records, and scenes
// written and read back in the three derivations.
#include "formats3d/tests/yryxdxftest.h"
#include "formats3d/tests/yryxobjtest.h"
#include "formats3d/yryxwriterdxf.h"
#include "geometry/yryxshape.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

using namespace ryxsdk_600;

namespace
{

// The file is compared byte for byte, so the padding of these constants matters: a group code is
// right-aligned in three columns, as in "  0", " 10" or "999", and stands on its own line above
// its value.
const char kDxfWriterHeader[] = "999\nDorvane Dxf writer for RYX\n  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1008\n"
                                "  9\n$UCSORG\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  9\n$UCSXDIR\n 10\n1.0\n 20\n0.0\n 30\n0.0\n"
                                "  9\n$TILEMODE\n 70\n   1\n  9\n$UCSYDIR\n 10\n0.0\n 20\n1.0\n 30\n0.0\n  0\nENDSEC\n";
// The line type table holds one entry, CONTINUOUS, and the layer records refer to it by that name
// under code 6, so the two spellings have to agree.
const char kDxfWriterLtype[] = "  0\nTABLE\n  2\nLTYPE\n 70\n   1\n  0\nLTYPE\n  2\nCONTINUOUS\n 70\n   64\n  3\nSolid line\n"
                               " 72\n   65\n 73\n   0\n 40\n0.0\n  0\nENDTAB\n";

// gtest builds a new fixture for each test, so a scene, a manager and a folder are never shared
// between tests. Within one test, the scene stays the same across several calls of Write.
class DxfWriter : public ::testing::Test
{
protected:
    void SetUp() override { scene = manager.CreateYRyxScene(); }

    // Writes the scene and gives the file's text; empty when the write failed.
    std::string Write(bool triangulate, bool deformations = true)
    {
        // The name is the same on every call, so a second Write replaces the first one's file.
        // LayerNamesStayUniqueAndReadBack reads out.dxf by this name after Write returns, so a
        // change here has to be made there too.
        const std::string path = folder.Path("out.dxf");
        YRyxWriterDxf writer(manager);
        if (!writer.FileCreate(path.c_str())) return "";
        YStreamOptionsDxf* options = YStreamOptionsDxfCreate();
        // Options are set by number: 2 turns the triangulation on, 3 the baking of shapes into the
        // points.
        options->SetOption(2, triangulate ? 1 : 0);
        options->SetOption(3, deformations ? 1 : 0);
        const bool ok = writer.Write(*scene, options);
        options->Destroy(0);
        // The close comes before ReadText, so the text is taken from a finished file. It runs
        // after a failed write as well, and is expected to succeed then too.
        EXPECT_TRUE(writer.FileClose());
        YString said;
        // The message is fetched whether the write succeeded or not. Only the early return for a
        // failed FileCreate skips this, which leaves message with the text of the call before.
        writer.GetMessage(said);
        message = said.ToChars();
        return ok ? ftestobj::ReadText(path) : "";
    }
    YRyxMaterial* Material(const char* name, double r, double g, double b)
    {
        YRyxMaterial* material = manager.CreateYRyxMaterial(name);
        material->SetDiffuse(YRyxColor(r, g, b));
        return material;
    }

    // Members are destroyed in reverse order, so the manager goes before the folder that the files
    // were written to.
    ftestobj::Folder folder;
    YRyxSdkManager manager;
    YRyxScene* scene = nullptr;
    std::string message; // the last write's
};

// An empty drawing would be a file reported as written with nothing in it: a scene without a mesh,
// NURBS surface or patch is refused, and the file already there stays as it was, alone.
TEST_F(DxfWriter, SceneWithoutMeshIsRefusedAndTheFileKept)
{
    const std::string path = folder.Path("out.dxf");
    ftestobj::WriteText(path, "old content");
    // The first pass writes a scene with nothing but its root, the second one a scene with a node
    // that carries no geometry. Both must give the same refusal, so a node alone does not count as
    // something to export.
    for (const bool withNull : {false, true})
    {
        if (withNull) scene->GetRootNode()->AddChild(manager.CreateYRyxNode("Group"));
        YRyxWriterDxf writer(manager);
        // FileCreate succeeds on a path that already holds a file, and the old text must still be
        // there at the end: opening must not empty the target.
        ASSERT_TRUE(writer.FileCreate(path.c_str()));
        YStreamOptionsDxf* options = YStreamOptionsDxfCreate();
        EXPECT_FALSE(writer.Write(*scene, options));
        options->Destroy(0);
        EXPECT_EQ(writer.GetLastErrorID(), YRyxWriter::eFileNotCreated);
        EXPECT_STREQ(
            writer.GetLastErrorString(),
            "Nothing to export: the scene holds no mesh, NURBS surface or patch, and a DXF file holds "
            "meshes only.");
        EXPECT_TRUE(writer.FileClose());
        EXPECT_EQ(ftestobj::ReadText(path), "old content");
        // Exactly one directory entry means that out.dxf is alone, with no half-written file left
        // beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

// Compares a whole file. A scene point (x, y, z) is printed as (x, -z, y), so (1, 2, 3) becomes 1,
// -3, 2, and a z of 0 comes out as -0.000000. Corners count from 1 and run backwards: polygon 0 1
// 2 3 gives 4 3 2 1 under codes 71 to 74.
TEST_F(DxfWriter, QuadWithoutTriangulationIsOneFaceRecordWithItsCornersReversed)
{
    YRyxNode* root = scene->GetRootNode();
    YRyxNode* group = manager.CreateYRyxNode("Group");
    root->AddChild(group);
    // The mesh hangs below a group, yet the expected text has no layer for the group, and
    // "Model::Quad" appears there as plain "Quad". Without a material the layer has colour 0, and
    // the polyline, points and face have no code 62 line at all.
    ftestobj::AddMesh(manager, group, "Model::Quad", {{0, 0, 0, 1}, {1, 2, 3, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}},
                      {{0, 1, 2, 3}});
    const std::string expected =
        std::string(kDxfWriterHeader) + "  0\nSECTION\n  2\nTABLES\n" + kDxfWriterLtype +
        "  0\nTABLE\n  2\nLAYER\n 70\n   2\n  0\nLAYER\n  2\nQuad\n 70\n   0\n 62\n   0\n  6\nCONTINUOUS\n"
        "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nBLOCKS\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n"
        "  0\nPOLYLINE\n  8\nQuad\n 66\n   1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 70\n   64\n 71\n   4\n 72\n   "
        "1\n"
        "  0\nVERTEX\n  8\nQuad\n 10\n0.000000\n 20\n-0.000000\n 30\n0.000000\n 70\n   192\n"
        "  0\nVERTEX\n  8\nQuad\n 10\n1.000000\n 20\n-3.000000\n 30\n2.000000\n 70\n   192\n"
        "  0\nVERTEX\n  8\nQuad\n 10\n1.000000\n 20\n-0.000000\n 30\n0.000000\n 70\n   192\n"
        "  0\nVERTEX\n  8\nQuad\n 10\n0.000000\n 20\n-1.000000\n 30\n0.000000\n 70\n   192\n"
        "  0\nVERTEX\n  8\nQuad\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 70\n   128\n 71\n   4\n 72\n   3\n 73\n   2\n"
        " 74\n   1\n  0\nSEQEND\n  0\nENDSEC\n  0\nEOF\n";
    EXPECT_EQ(Write(false), expected);
}

TEST_F(DxfWriter, CubeIsTriangulatedIntoTwelveFaces)
{
    ftestobj::AddCube(manager, scene->GetRootNode(), "Model::Cube", false);
    // Six quads split in two give the 12 faces of code 72. The corners stay shared, so code 71
    // still says 8 points.
    const std::string text = Write(true);
    EXPECT_NE(text.find("  0\nLAYER\n  2\nCube\n 70\n   0\n 62\n   0\n  6\nCONTINUOUS\n"), std::string::npos);
    EXPECT_NE(text.find(" 70\n   64\n 71\n   8\n 72\n   12\n"), std::string::npos);
    size_t points = 0, faces = 0;
    // Point and face records are both VERTEX entities and are told apart by code 70: 192 marks a
    // point, 128 a face. The face pattern includes the following 71 line, where the corner numbers
    // begin.
    for (size_t at = text.find(" 70\n   192\n"); at != std::string::npos; at = text.find(" 70\n   192\n", at + 1))
        ++points;
    for (size_t at = text.find(" 70\n   128\n 71\n"); at != std::string::npos; at = text.find(" 70\n   128\n 71\n", at + 1))
        ++faces;
    EXPECT_EQ(points, 8u);
    EXPECT_EQ(faces, 12u);
    // Code 74 would be a fourth corner, so its absence shows that every face is a triangle.
    EXPECT_EQ(text.find(" 74\n"), std::string::npos);
    // The first colour line of the file is the layer's, recognised by the line type code 6 that
    // follows its index 0.
    EXPECT_EQ(text.find(" 62\n"), text.find(" 62\n   0\n  6\n"));
    // The triangles are the file's: the scene keeps its quads.
    EXPECT_EQ(ftestobj::FindNode(*scene, "Cube")->GetMesh()->GetPolygonCount(), 6);
}

// A face record holds four corners: larger polygons are written as the triangles that split them
// inside (the converter's split), and the message says so.
TEST_F(DxfWriter, PolygonsBeyondFourCornersBecomeTheirTriangles)
{
    // The second polygon names point 9, which the five points do not have, and it is left out. The
    // pentagon alone gives 5 - 2 = 3 faces, the count expected under code 72.
    ftestobj::AddMesh(manager, scene->GetRootNode(), "Penta",
                      {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 1, 0, 1}, {1, 2, 0, 1}, {0, 1, 0, 1}}, {{0, 1, 2, 3, 4}, {0, 9, 1}});
    const std::string text = Write(false);
    EXPECT_NE(text.find(" 71\n   5\n 72\n   3\n"), std::string::npos);
    // Counted from 1 and before the reversal, the triangles are 1 2 3, 3 4 1 and 1 4 5. The "  0"
    // at the end of each pattern starts the next record right after code 73, so no fourth corner
    // can hide there.
    const char* faces[] = {" 71\n   3\n 72\n   2\n 73\n   1\n  0", " 71\n   1\n 72\n   4\n 73\n   3\n  0",
                           " 71\n   5\n 72\n   4\n 73\n   1\n  0"};
    size_t at = 0;
    for (const char* face : faces)
    {
        // Each search starts where the last face was found, so the faces have to appear in this
        // order.
        at = text.find(face, at);
        ASSERT_NE(at, std::string::npos) << face;
    }
    EXPECT_NE(message.find("\"Penta\": faces of more than four corners written as triangles"), std::string::npos)
        << message;
}

TEST(DxfWriterColor, ColoursToIndicesAndBack)
{
    struct Case
    {
        double r, g, b;
        int index;
    };
    // The cases mix colours that the palette holds with colours that must go to a near one. Greys
    // lie close together: 0.5 gives 251 while 0.502 gives 8, so a small change in the distance or
    // rounding can move a result to another index.
    const Case cases[] = {{1, 0, 0, 1},    {0.5, 0.5, 0.5, 251}, {1, 0.5, 0, 30}, {0.5, 0, 0, 14}, {1, 0.6, 0.6, 11},
                          {0, 0, 0, 250},  {0.502, 0.502, 0.502, 8}, {0, 0, 1, 5}, {0.2, 0.2, 0.9, 171},
                          {0.1, 0.9, 0.1, 90}, {0.95, 0.95, 0.95, 255}};
    for (const Case& c : cases)
        EXPECT_EQ(YRyxWriterDxf::GetACIFromRYXColor(YRyxColor(c.r, c.g, c.b)), c.index) << c.r << " " << c.g << " " << c.b;
    // The basic and grey indices come back as themselves.
    for (int index : {1, 2, 3, 4, 5, 6, 7, 8, 9, 250})
    {
        YRyxColor color;
        YRyxReaderDxf::TranslateColor(index, color);
        EXPECT_EQ(YRyxWriterDxf::GetACIFromRYXColor(color), index) << index;
    }
}

// Materials keep their colours in single precision: through one, every index comes back as it does
// straight, the greys 8 and 9 included, and a file read and written again keeps its indices.
TEST_F(DxfWriter, ColourIndicesSurviveMaterialsAndAReadAndWrite)
{
    // The loop compares two ways to an index rather than expecting the index itself: the colour
    // passed directly and the same colour after a material has stored it. Rounding in the material
    // must not tip the choice to a neighbour.
    for (int index = 1; index <= 255; ++index)
    {
        YRyxColor color;
        YRyxReaderDxf::TranslateColor(index, color);
        YRyxMaterial* material = Material("m", color.mRed, color.mGreen, color.mBlue);
        EXPECT_EQ(YRyxWriterDxf::GetACIFromRYXColor(material->GetDiffuse()), YRyxWriterDxf::GetACIFromRYXColor(color))
            << index;
        manager.DestroyYRyxMaterial(material);
    }
    std::string entities;
    // Two triangles, one on layer A with colour 8 and one on layer B with colour 9. The records
    // give just the x of the second corner (code 11) and the y of the third (code 22).
    for (const char* layer : {"A", "B"})
        entities += ftestdxf::Pairs({{0, "3DFACE"}, {8, layer}, {62, layer[0] == 'A' ? "8" : "9"}, {11, "1"}, {22, "1"}});
    // The text is read into the fixture's own scene, so the Write below puts out exactly what was
    // read.
    const auto read = ftestdxf::ReadDxfText(manager, *scene,
                                            ftestdxf::Pairs({{0, "SECTION"}, {2, "ENTITIES"}}) + entities +
                                                ftestdxf::Pairs({{0, "ENDSEC"}, {0, "EOF"}}));
    ASSERT_TRUE(read.ok) << read.errorText;
    const std::string text = Write(false);
    EXPECT_NE(text.find("  2\nA\n 70\n   0\n 62\n   8\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  2\nB\n 70\n   0\n 62\n   9\n"), std::string::npos);
}

TEST_F(DxfWriter, MaterialColoursGoToLayersPolylinesAndFaces)
{
    YRyxNode* root = scene->GetRootNode();
    YRyxMesh* red = ftestobj::AddMesh(manager, root, "Red", {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}, {{0, 1, 2}});
    red->InitMaterialIndices(YRyxLayerElement::eAllSame);
    red->AM(Material("r", 1, 0, 0), 0);
    // A hidden node shows in the sign of its layer's colour: red is index 1, so the layer gets -1.
    // The polyline and the face keep the positive 1.
    ftestobj::FindNode(*scene, "Red")->SetVisibility(false);
    YRyxMesh* mixed = ftestobj::AddMesh(manager, root, "Mixed", {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}},
                                        {{0, 1, 2}, {1, 3, 2}});
    mixed->InitMaterialIndices(YRyxLayerElement::eByPolygon);
    mixed->AM(Material("b", 0, 0, 1), 0);
    mixed->AM(Material("y", 1, 1, 0), 0);
    YRyxLayer* layer = mixed->GetLayer(0);
    // With one material per polygon the index array needs an entry for each of the two triangles.
    // The first takes material 1, yellow, which is index 2; blue is in the list but no polygon
    // uses it.
    layer->GetMaterials()->mIndexArray.SetCount(2);
    layer->GetMaterials()->mIndexArray[0] = 1;
    layer->GetMaterials()->mIndexArray[1] = 7; // no such material: no colour line
    const std::string text = Write(false);
    EXPECT_NE(text.find("  2\nRed\n 70\n   0\n 62\n   -1\n"), std::string::npos);
    // The layer has the colour of the first polygon, 2, and not that of the first material in the
    // list, blue.
    EXPECT_NE(text.find("  2\nMixed\n 70\n   0\n 62\n   2\n"), std::string::npos);
    EXPECT_NE(text.find("  8\nRed\n 62\n   1\n 66\n"), std::string::npos);
    // This matches the face record and not a point: faces carry the placeholder position "0.0",
    // while points are printed with six decimals.
    EXPECT_NE(text.find("  8\nRed\n 62\n   1\n 10\n0.0\n"), std::string::npos);
    EXPECT_NE(text.find("  8\nMixed\n 62\n   2\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 70\n   128\n 71\n   3\n"),
              std::string::npos);
    // The second triangle, 1 3 2 counted from 0, is written as 3 4 2. Code 10 follows the layer
    // name directly, which shows that its colour line was left out.
    EXPECT_NE(text.find("  8\nMixed\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 70\n   128\n 71\n   3\n 72\n   4\n"),
              std::string::npos);
}

// A material is a colour of the file's palette: the write names each material of a colour the
// palette does not hold, which comes back with another, and no other.
TEST_F(DxfWriter, AMaterialOfAColourThePaletteLacksIsNamed)
{
    YRyxNode* root = scene->GetRootNode();
    YRyxMesh* exact = ftestobj::AddMesh(manager, root, "Exact", {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}, {{0, 1, 2}});
    exact->InitMaterialIndices(YRyxLayerElement::eAllSame);
    exact->AM(Material("Red", 1, 0, 0), 0);
    YRyxMesh* grey = ftestobj::AddMesh(manager, root, "Grey", {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}, {{0, 1, 2}});
    grey->InitMaterialIndices(YRyxLayerElement::eAllSame);
    // The palette has no grey of exactly 0.8, so this material comes back as a neighbouring colour
    // and must be named in the message, together with its mesh.
    grey->AM(Material("Paint", 0.8, 0.8, 0.8), 0);
    ASSERT_FALSE(Write(true).empty());
    EXPECT_NE(message.find("Mesh \"Grey\": material \"Paint\" written as colour "), std::string::npos) << message;
    // "Red" is named only as a material the file keeps as a colour, not as one its palette lacks
    EXPECT_EQ(message.find("material \"Red\" written as colour"), std::string::npos) << message;
    size_t lacking = 0;
    for (size_t at = message.find("does not hold its own colour"); at != std::string::npos;
         at = message.find("does not hold its own colour", at + 1))
        ++lacking;
    EXPECT_EQ(lacking, 1u) << message;
    // the colour is all the file keeps of a material: values set off their defaults are named
    EXPECT_EQ(message.find("has no place"), std::string::npos) << message;
    YRyxMaterial* shiny = Material("Shiny", 1, 0, 0);
    shiny->SetSpecular(YRyxColor(0.25, 0.5, 0.75));
    shiny->SetOpacity(0.5);
    exact->AM(shiny, 0);
    exact->InitMaterialIndices(YRyxLayerElement::eAllSame);
    ASSERT_FALSE(Write(true).empty());
    EXPECT_NE(message.find("Material \"Shiny\": a DXF file has no place for its Specular, Opacity,"), std::string::npos)
        << message;
}

TEST_F(DxfWriter, ShapesAreBakedIntoThePointsWrittenNotIntoTheScene)
{
    // The triangulation is the writer's: it bakes with the weights of the scene's shapes.
    for (auto [deformations, triangulate] : {std::pair(true, false), {false, false}, {true, true}, {false, true}})
    {
        SCOPED_TRACE(testing::Message() << deformations << triangulate);
        ftestdxf::ClearScene(manager, *scene);
        YRyxMesh* mesh = ftestobj::AddMesh(manager, scene->GetRootNode(), "Lifted", {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}},
                                           {{0, 1, 2}});
        YRyxShape* shape = manager.CreateYRyxShape();
        shape->InitControlPoints(3);
        // A shape stores full positions, not offsets, so each of its points is the mesh point plus
        // the lift of 2 along Y. It needs as many points as the mesh has.
        for (int i = 0; i < 3; ++i)
            shape->GetControlPoints()[i] = mesh->GetControlPoints()[i] + YRyxVector4(0, 2, 0, 0);
        // The weight is in percent: 50 moves the points halfway to the shape.
        mesh->SetDefaultShape(mesh->AddShape(shape, "lift"), 50);
        const std::string text = Write(triangulate, deformations);
        // (1, 0, 0) lifted by half of 2 along Y is the DXF point (1, 0, 1).
        const bool baked = text.find(" 10\n1.000000\n 20\n-0.000000\n 30\n1.000000\n") != std::string::npos;
        EXPECT_EQ(baked, deformations);
        // Afterwards the node must still have the same mesh object, with its points not lifted and
        // its weight still 50. Baking and triangulation may therefore work on copies only, and a
        // second write starts from the same data.
        YRyxMesh* written = ftestobj::FindNode(*scene, "Lifted")->GetMesh();
        EXPECT_EQ(written, mesh);
        EXPECT_EQ(written->GetControlPoints()[1][1], 0.0);
        EXPECT_EQ(written->GetDefaultShape(0), 50.0);
    }
}

TEST_F(DxfWriter, NamesCannotAddRecords)
{
    // Written as it stands, this name would end its line and add a record "  0", "EOF" that closes
    // the file early. Each line break and space becomes an underscore, which gives a___0_EOF_ on
    // one line.
    ftestobj::AddMesh(manager, scene->GetRootNode(), "a\n  0\nEOF\r", {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}, {{0, 1, 2}});
    const std::string text = Write(true);
    EXPECT_NE(text.find("\na___0_EOF_\n"), std::string::npos);
    // The first "EOF\n" has to be the last four characters. The one in the layer name does not
    // match, since an underscore follows it.
    EXPECT_EQ(text.find("EOF\n"), text.size() - 4);
}

TEST(DxfWriterNames, LayerNamesHoldWhatDxfNamesMay)
{
    const struct
    {
        std::string name;
        std::string layer;
    } cases[] = {
        {"Box", "Box"},
        {"$Keep-this_1", "$Keep-this_1"},
        {"a:b", "a_b"},
        {"my box", "my_box"},
        {"a<b>/c\\d\"e;f?g*h|i,j=k`l.m", "a_b__c_d_e_f_g_h_i_j_k_l_m"},
        {"W\xC3\xBCrfel", "W_rfel"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", "__"},
        {"", "_"},
        {std::string(300, 'x'), std::string(255, 'x')},
        {std::string(254, 'x') + "\xC3\xA9z", std::string(254, 'x') + "_"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(YRyxWriterDxf::LayerName(c.name.c_str()), c.layer) << c.name;
}

// Layers are named without the class prefix and stay apart, case aside, when their names meet: the
// names that are new as they stand keep them. The reader reads them back as nodes of those names,
// and a file written with the class prefix still reads.
TEST_F(DxfWriter, LayerNamesStayUniqueAndReadBack)
{
    const std::vector<YRyxVector4> triangle = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
    // The second name, box, meets Box when case is ignored. A 1 at its end would meet Box1, which
    // keeps its own name although it comes later, so it becomes box2. The last Box finds 1 and 2
    // taken and becomes Box3. The name a:b is cleaned to a_b first, so the real a_b becomes a_b1.
    for (const char* name : {"Box", "box", "Box1", "a:b", "a_b", "Box"})
        ftestobj::AddMesh(manager, scene->GetRootNode(), name, triangle, {{0, 1, 2}});
    const std::string text = Write(false);
    const std::vector<std::string> layers = {"Box", "box2", "Box1", "a_b", "a_b1", "Box3"};
    size_t at = 0;
    for (const std::string& layer : layers)
    {
        at = text.find("  0\nLAYER\n  2\n" + layer + "\n", at);
        EXPECT_NE(at, std::string::npos) << layer;
    }
    // The position is not reset between the loops: the polylines must come after the layer table
    // and in the same order as the layers.
    for (const std::string& layer : layers)
    {
        at = text.find("  0\nPOLYLINE\n  8\n" + layer + "\n", at);
        EXPECT_NE(at, std::string::npos) << layer;
    }
    EXPECT_EQ(text.find("Model::"), std::string::npos);

    YRyxScene* back = manager.CreateYRyxScene();
    const auto result = ftestdxf::ReadDxfFile(manager, *back, folder.Path("out.dxf"));
    ASSERT_TRUE(result.ok) << result.errorText;
    std::vector<std::string> names;
    for (YRyxNode* node : ftestdxf::AllNodes(*back))
        names.push_back(ftestdxf::ShortName(node->GetName()));
    // The nodes come back sorted by name without regard to case, not in the order of the file,
    // which is why a_b stands before Box and box2 between Box1 and Box3.
    EXPECT_EQ(names, (std::vector<std::string>{"a_b", "a_b1", "Box", "Box1", "box2", "Box3"}));
    manager.DestroyYRyxScene(back, true);

    // Written before: the full name with its class prefix, on the layer and the polyline.
    std::string old = text;
    // The loop ends because a replaced name has a colon before "Box1" instead of a line break, so
    // it is not found again. The 6 is the length of "\nBox1\n", both line breaks included.
    for (size_t found; (found = old.find("\nBox1\n")) != std::string::npos;)
        old.replace(found, 6, "\nModel::Box1\n");
    back = manager.CreateYRyxScene();
    ftestobj::WriteText(folder.Path("old.dxf"), old);
    const auto oldResult = ftestdxf::ReadDxfFile(manager, *back, folder.Path("old.dxf"));
    ASSERT_TRUE(oldResult.ok) << oldResult.errorText;
    EXPECT_NE(ftestobj::FindNode(*back, "Box1"), nullptr);
    // Still six nodes: the prefixed layer and its polyline were matched to each other, and no
    // extra node came from the longer name.
    EXPECT_EQ(ftestdxf::AllNodes(*back).size(), 6u);
    manager.DestroyYRyxScene(back, true);
}

// Meshes without a face would make a file the reader refuses: such a scene is refused and the file
// already there stays; whatever is written, the reader reads.
TEST_F(DxfWriter, MeshesWithoutFacesAreRefused)
{
    const std::vector<YRyxVector4> triangle = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
    const struct
    {
        const char* name;
        std::vector<std::vector<int>> polygons;
        bool written;
    } cases[] = {
        {"points only", {}, false},
        {"polygons of one corner or naming missing points", {{1}, {0, 1, 7}, {-1, 0}}, false},
        {"a polygon of two corners", {{0, 1}}, true},
    };
    const std::string path = folder.Path("kept.dxf");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ftestdxf::ClearScene(manager, *scene);
        ftestobj::AddMesh(manager, scene->GetRootNode(), "Mesh", triangle, c.polygons);
        ftestobj::WriteText(path, "old content");
        YRyxWriterDxf writer(manager);
        ASSERT_TRUE(writer.FileCreate(path.c_str()));
        YStreamOptionsDxf* options = YStreamOptionsDxfCreate();
        options->SetOption(2, 0);
        EXPECT_EQ(writer.Write(*scene, options), c.written);
        options->Destroy(0);
        EXPECT_TRUE(writer.FileClose());
        // One file in both outcomes: either the old one was kept or the new one has taken its
        // place.
        EXPECT_EQ(folder.Count(), 1u);
        if (!c.written)
        {
            EXPECT_EQ(writer.GetLastErrorID(), YRyxWriter::eFileNotCreated);
            // The error number is the same as for a scene without a mesh, so the text is what
            // tells the two refusals apart.
            EXPECT_STREQ(writer.GetLastErrorString(),
                         "Nothing to export: the scene's meshes hold no face, and a DXF "
                         "file of meshes without faces reads as nothing.");
            EXPECT_EQ(ftestobj::ReadText(path), "old content");
            continue;
        }
        YRyxScene* back = manager.CreateYRyxScene();
        const auto result = ftestdxf::ReadDxfFile(manager, *back, path);
        EXPECT_TRUE(result.ok) << result.errorText;
        manager.DestroyYRyxScene(back, true);
    }
}

// Refusals leave no file; a file that cannot be created is named with the system's reason.
TEST_F(DxfWriter, RefusesOtherOptionsAndAMissingFile)
{
    YRyxWriterDxf writer(manager);
    YStreamOptionsDxf* options = YStreamOptionsDxfCreate();
    // The options are valid, but no file has been created yet, and that is the error to report.
    EXPECT_FALSE(writer.Write(*scene, options));
    EXPECT_EQ(writer.GetLastErrorID(), YRyxWriter::eFileNotOpened);
    // The folder "missing" does not exist, and FileCreate must fail rather than make it. The
    // reason in brackets is the system's own text for that error.
    const std::string missing = folder.Path("missing/out.dxf");
    EXPECT_FALSE(writer.FileCreate(missing.c_str()));
    EXPECT_EQ(writer.GetLastErrorID(), YRyxWriter::eFileNotOpened);
    EXPECT_EQ(writer.GetLastErrorString(),
              "Cannot open file \"" + missing + "\" for writing (No such file or directory).");
    // The same writer is used again after the failed create, so an error must not leave it
    // unusable. This time the file is there and the options are missing.
    ASSERT_TRUE(writer.FileCreate(folder.Path("out.dxf").c_str()));
    EXPECT_FALSE(writer.Write(*scene, nullptr));
    EXPECT_EQ(writer.GetLastErrorID(), YRyxWriter::eStreamOptionsNotSet);
    EXPECT_TRUE(writer.FileClose());
    // Nothing was written, so closing must not leave even an empty out.dxf behind.
    EXPECT_FALSE(std::filesystem::exists(folder.Path("out.dxf")));
    options->Destroy(0);
}

TEST_F(DxfWriter, AFailedWriteIsError3AndKeepsTheOldFile)
{
    ftestobj::AddCube(manager, scene->GetRootNode(), "Cube", false);
    const std::string path = folder.Path("kept.dxf");
    ftestobj::WriteText(path, "old content");
    YRyxWriterDxf writer(manager);
    ASSERT_TRUE(writer.FileCreate(path.c_str()));
    YStreamOptionsDxf* options = YStreamOptionsDxfCreate();
    // A file size limit makes the writes fail.
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Past the size limit the system sends SIGXFSZ, which by default ends the process. Ignoring it
    // makes the write call return an error instead, and that error is what the writer has to
    // report.
    void (*handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // The header text alone has 222 characters, so 200 bytes are too few for any drawing. Lowering
    // just the soft limit lets the process raise it again afterwards, up to the hard limit.
    small.rlim_cur = 200;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = writer.Write(*scene, options);
    // The limit applies to the whole process, so it and the signal handler are put back before any
    // check that could report a failure or leave the test.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, handler);
    options->Destroy(0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(writer.GetLastErrorID(), YRyxWriter::eOutOfDiskSpace);
    // The file and the system's reason: the disk has room, the file may not grow.
    EXPECT_EQ(std::string(writer.GetLastErrorString()), "Cannot write file \"" + path + "\" (File too large).");
    writer.FileClose();
    EXPECT_EQ(ftestobj::ReadText(path), "old content");
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++files;
    EXPECT_EQ(files, 1u) << "no temporary file is left";
}

// Scenes written, then read back by layer, by entity and by block: the same global points, polygons
// and colours.
TEST_F(DxfWriter, RoundTripThroughTheReader)
{
    YRyxNode* root = scene->GetRootNode();
    YRyxMesh* quad = ftestobj::AddMesh(manager, root, "Quad", {{0, 0, 0, 1}, {2, 0, 0, 1}, {2, 0, 2, 1}, {0, 0, 2, 1}},
                                       {{0, 1, 2, 3}});
    quad->InitMaterialIndices(YRyxLayerElement::eAllSame);
    quad->AM(Material("green", 0, 1, 0), 0);
    YRyxNode* moved = ftestobj::FindNode(*scene, "Quad");
    // The move of 10 along x applies to Quad and to its child Hidden. The file holds global
    // points, so Hidden's corner (0, 1, 0) is expected back at (10, 1, 0).
    moved->SetDefaultT(YRyxVector4(10, 0, 0, 1));
    YRyxMesh* hidden = ftestobj::AddMesh(manager, moved, "Hidden", {{0, 1, 0, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}}, {{0, 1, 2}});
    hidden->InitMaterialIndices(YRyxLayerElement::eAllSame);
    hidden->AM(Material("red", 1, 0, 0), 0);
    ftestobj::FindNode(*scene, "Hidden")->SetVisibility(false);

    const std::string path = folder.Path("round.dxf");
    {
        YRyxWriterDxf writer(manager);
        ASSERT_TRUE(writer.FileCreate(path.c_str()));
        YStreamOptionsDxf* options = YStreamOptionsDxfCreate();
        // Without triangulation the quad stays one face, so it can be compared as a single line of
        // four corners.
        options->SetOption(2, 0);
        ASSERT_TRUE(writer.Write(*scene, options));
        options->Destroy(0);
        ASSERT_TRUE(writer.FileClose());
    }
    struct Case
    {
        YStreamOptionsDxf::EObjectDerivation derivation;
        std::vector<std::string> names;
    };
    // The same file gives different nodes by derivation: one per layer, sorted by name; one per
    // entity, the second numbered POLYLINE1; or a single node for the whole ENTITIES section that
    // holds both faces.
    const Case cases[] = {{YStreamOptionsDxf::eByLayer, {"Hidden", "Quad"}},
                          {YStreamOptionsDxf::eByEntity, {"POLYLINE", "POLYLINE1"}},
                          {YStreamOptionsDxf::eByBlock, {"ENTITIES"}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.derivation));
        YRyxScene* back = manager.CreateYRyxScene();
        ftestdxf::ReadSettings settings;
        settings.derivation = c.derivation;
        const auto result = ftestdxf::ReadDxfFile(manager, *back, path, settings);
        ASSERT_TRUE(result.ok) << result.errorText;
        const auto nodes = ftestdxf::AllNodes(*back);
        ASSERT_EQ(nodes.size(), c.names.size());
        std::vector<std::string> faces;
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            EXPECT_EQ(ftestdxf::ShortName(nodes[i]->GetName()), c.names[i]);
            if (c.derivation == YStreamOptionsDxf::eByLayer)
            {
                // Names are sorted, so node 0 is Hidden and node 1 is Quad. The negative layer
                // colour has to come back as a hidden node.
                EXPECT_EQ(nodes[i]->GetVisibility(), i == 1);
            }
            faces.push_back(ftestobj::DescribeMesh(*nodes[i]->GetMesh(), false));
        }
        // The corners are in the order of the original mesh and start at the same one: the reader
        // undoes both the swapped axes and the reversed corners of the file.
        const std::string quadFace = "(10.00000 0.00000 0.00000) (12.00000 0.00000 0.00000) (12.00000 0.00000 2.00000) "
                                     "(10.00000 0.00000 2.00000)\n";
        const std::string hiddenFace = "(10.00000 1.00000 0.00000) (11.00000 1.00000 0.00000) (10.00000 1.00000 1.00000)\n";
        std::string all;
        for (const std::string& f : faces)
            all += f;
        // The descriptions are joined before the search, so the same check serves two nodes with a
        // face each and one node with both.
        EXPECT_NE(all.find("] " + quadFace), std::string::npos) << all;
        EXPECT_NE(all.find("] " + hiddenFace), std::string::npos) << all;
        // Green and red became index 3 and 1, and came back as such.
        EXPECT_NE(all.find("[Material"), std::string::npos);
        manager.DestroyYRyxScene(back, true);
    }
}

} // namespace
