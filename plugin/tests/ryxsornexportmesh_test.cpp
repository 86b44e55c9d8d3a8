// The export of meshes, NURBS surfaces, materials, textures and vertex colours from stand-in scenes,
// checked on the export's scene and on the file read back: points, polygons, normals in both modes,
// UV sets, shading groups and materials, file and layered textures with placement, vertex colours,
// bind-pose inputs, wrap and smooth-facet warnings, the hard-edge split, and the host scene as it was
// after every export, a failed one included.
#include "plugin/ryxsornexport.h"

#include "foundation/yhelpers.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxnurb.h"
#include "geometry/yryxtexture.h"
#include "io/yryximporter.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornsdkmanager.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/sornutility.h"
#include "plugin/tests/ryxsorntest.h"
#include "ryxformat/yryxformatregistration.h"
#include "scene/yryxscene.h"
#include "sornapi/hglobal.h"
#include "sornapi/hscenefile.h"
#include "sornapi/tests/smallstack.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

using namespace ryxsdk_600;

namespace
{
// One file read back through the SDK's own reader.
struct MeshReadBack
{
    RyxSornSdkManager manager{RyxSornSdkManager::eImport};
    YRyxScene* scene = nullptr;
    bool Read(const std::string& file)
    {
        YRyxImporter* importer = manager.CreateYRyxImporter();
        scene = manager.CreateYRyxScene();
        return importer && scene && importer->Initialize(file.c_str()) && importer->Import(*scene);
    }
    YRyxNode* Node(const char* name) const { return scene->GetRootNode()->FindChild(name, true); }
};

class RyxSornExportMeshTest : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        YRyxFormat_Register();
        RyxSornUserParams* params = RyxSornUserParams::Instance();
        params->ResetExport();
        params->SetBoolParam(RyxSornUserParams::kExportSelectionOnly, false);
        params->SetBoolParam(RyxSornUserParams::kExportHardEdges, false);
        params->SetBoolParam(YRyxUserParams::kExportBindPose, false);
        params->SetBoolParam(RyxSornUserParams::kExportShowUI, true);
        params->SetDoubleParam(YRyxUserParams::kExportMasterScale, 1.0);
    }
    void TearDown() override
    {
        RyxSornUserParams::Instance()->ResetExport();
        PluginTest::TearDown();
    }
    static void Load(const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(HSceneFile::load(text, error)) << error;
    }
    static void LoadFile(const char* name)
    {
        std::ifstream in(std::string(SORN_TEST_DATA) + "/" + name);
        ASSERT_TRUE(in) << name;
        Load(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    static RyxSornNode* Node(RyxSornExport& exporter, const char* name)
    {
        return static_cast<RyxSornNode*>(exporter.GetRootNode()->FindChild(name, true));
    }
    static double Number(const std::string& plug)
    {
        double value = -1.0;
        HGlobal::executeCommand(("getAttr " + plug).c_str(), value);
        return value;
    }
    static bool Exists(const std::string& name)
    {
        HObject found;
        return bool(SornFindNode(name, found));
    }
};

std::vector<int> MeshIndices(const YArrayTemplate<int>& array)
{
    std::vector<int> out;
    for (int i = 0; i < array.GetCount(); ++i)
        out.push_back(array[i]);
    return out;
}

void ExpectCubeShading(YRyxMesh* mesh, const char* where)
{
    SCOPED_TRACE(where);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetControlPointsCount(), 8);
    ASSERT_EQ(mesh->GetPolygonCount(), 6);
    EXPECT_EQ(mesh->GetPolygonVertex(1, 0), 2);
    EXPECT_EQ(mesh->GetPolygonVertex(5, 3), 4);
    EXPECT_DOUBLE_EQ(mesh->GetControlPoints()[3][1], 1.0);
    EXPECT_EQ(mesh->GetNormalsMappingMode(), YRyxLayerElement::eByControlPoint);

    // two shaders in first-use order, by polygon
    ASSERT_EQ(mesh->GMC(0), 2);
    YRyxMaterial* red = mesh->GM(0, 0);
    YRyxMaterial* blue = mesh->GM(1, 0);
    ASSERT_TRUE(red && blue);
    EXPECT_STREQ(red->GetName(), "Material::red");
    EXPECT_STREQ(blue->GetName(), "Material::blue");
    EXPECT_NEAR(red->GetShininess(), 0.5, 1e-6);      // cosine power 64
    EXPECT_NEAR(red->GetSpecular().mRed, 0.3, 1e-6);  // reflect row
    EXPECT_NEAR(red->GetDiffuse().mRed, 1.0, 1e-6);   // textured: white
    EXPECT_NEAR(blue->GetOpacity(), 0.4, 1e-6);       // transparency (0.3, 0.6, 0.9)
    EXPECT_NEAR(blue->GetDiffuse().mBlue, 1.0, 1e-6); // its own colour
    YRyxLayer* layer0 = mesh->GetLayer(0);
    ASSERT_NE(layer0, nullptr);
    ASSERT_NE(layer0->GetMaterials(), nullptr);
    EXPECT_EQ(layer0->GetMaterials()->mMappingMode, YRyxLayerElement::eByPolygon);
    EXPECT_EQ(MeshIndices(layer0->GetMaterials()->mIndexArray), (std::vector<int>{0, 1, 0, 1, 0, 1}));

    // the wood texture on the red faces, placed with a quarter turn
    ASSERT_NE(layer0->GetTextures(), nullptr);
    EXPECT_EQ(layer0->GetTextures()->mMappingMode, YRyxLayerElement::eByPolygon);
    EXPECT_EQ(MeshIndices(layer0->GetTextures()->mIndexArray), (std::vector<int>{0, -1, 0, -1, 0, -1}));
    YRyxTexture* wood = mesh->GT(0, 0);
    ASSERT_NE(wood, nullptr);
    EXPECT_STREQ(wood->GetName(), "Texture::wood");
    // the host's relative name, from the working directory
    EXPECT_STREQ(wood->GetFileName(), YFullPath("textures/wood.jpg").ToChars());
    EXPECT_NEAR(wood->GetRotationW(), 90.0, 1e-9);
    EXPECT_NEAR(wood->GetTranslationU(), -1.0, 1e-9);
    EXPECT_NEAR(wood->GetTranslationV(), 0.0, 1e-9);
    EXPECT_NEAR(wood->GetScaleU(), 1.0, 1e-9);
    EXPECT_FALSE(wood->GetSwapUV());

    // the set the texture uses, "detail" (UVs reaching 2), in the texture's layer; "map1", which no
    // texture uses, in the next one
    ASSERT_NE(layer0->GetUVs(), nullptr);
    ASSERT_EQ(mesh->GetLayerCount(YRyxLayerElement::eUV), 2);
    EXPECT_EQ(layer0->GetUVs()->mMappingMode, YRyxLayerElement::eByPolygonVertex);
    ASSERT_EQ(layer0->GetUVs()->mDirectArray.GetCount(), 4);
    EXPECT_DOUBLE_EQ(layer0->GetUVs()->mDirectArray[3][0], 2.0);
    EXPECT_EQ(layer0->GetUVs()->mIndexArray.GetCount(), 24);
    const YRyxLayerElementUV* plain = mesh->GetLayer(1) ? mesh->GetLayer(1)->GetUVs() : nullptr;
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(plain->mDirectArray.GetCount(), 4);
    EXPECT_DOUBLE_EQ(plain->mDirectArray[3][0], 1.0);
    EXPECT_EQ(plain->mIndexArray.GetCount(), 24);

    // colours on the first face only, one per polygon vertex
    YRyxLayerElementVertexColor* colors = layer0->GetVertexColors();
    ASSERT_NE(colors, nullptr);
    EXPECT_EQ(colors->mMappingMode, YRyxLayerElement::eByPolygonVertex);
    EXPECT_EQ(colors->mReferenceMode, YRyxLayerElement::eIndexToDirect);
    ASSERT_EQ(colors->mDirectArray.GetCount(), 24);
    EXPECT_DOUBLE_EQ(colors->mDirectArray[0].mRed, 1.0);
    EXPECT_DOUBLE_EQ(colors->mDirectArray[1].mGreen, 1.0);
    EXPECT_EQ(MeshIndices(colors->mIndexArray).size(), 24u);
    EXPECT_EQ(colors->mIndexArray[23], 23);
}

TEST_F(RyxSornExportMeshTest, CubeWithTwoShadingGroupsTextureUVSetsAndColours)
{
    LoadFile("cube_shading.sorn");
    RyxSornExport exporter;
    ASSERT_EQ(exporter.Export(Path("cube.ryx").c_str()), HStatus::kSuccess);
    RyxSornNode* cube = Node(exporter, "cube");
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetShadingMode(), YRyxNode::eShadingTextured);
    ExpectCubeShading(cube->GetMesh(), "exported");
    EXPECT_FALSE(Exists("Default_Material")) << "every polygon has its shader";

    MeshReadBack file;
    ASSERT_TRUE(file.Read(Path("cube.ryx")));
    YRyxNode* read = file.Node("cube");
    ASSERT_NE(read, nullptr);
    ExpectCubeShading(read->GetMesh(), "read back");
}

// A quad with no shading group gets the default shader, made and deleted around its mesh; a user
// shader that already has the name stays. Its two UV sets have no texture.
TEST_F(RyxSornExportMeshTest, DefaultShaderLivesOnlyWhileItsMeshIsWritten)
{
    Load("node transform quad\nnode mesh quadShape -parent |quad\n"
         "mesh |quad|quadShape -points 0 0 0 1 0 0 1 1 0 0 1 0 -polygons 4 0 1 2 3\n"
         "uvSet |quad|quadShape map1 -uvs 0 0 1 0 1 1 0 1 -ids 0 1 2 3\n"
         "uvSet |quad|quadShape second -uvs 0 0 5 0 5 5 0 5 -ids 0 1 2 3\n"
         "node lambert Default_Material\nset Default_Material.color 0 1 0\n");
    RyxSornExport exporter;
    ASSERT_EQ(exporter.Export(Path("quad.ryx").c_str()), HStatus::kSuccess);
    YRyxMesh* mesh = Node(exporter, "quad")->GetMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GMC(0), 1);
    YRyxMaterial* material = mesh->GM(0, 0);
    EXPECT_STREQ(material->GetName(), "Material::Default_Material1");
    EXPECT_NEAR(material->GetShininess(), 3.0 / 128.0, 1e-6);
    EXPECT_NEAR(material->GetDiffuse().mGreen, 0.5, 1e-6);
    EXPECT_NEAR(material->GetAmbient().mRed, 0.4, 1e-6);
    EXPECT_EQ(mesh->GetLayer(0)->GetMaterials()->mMappingMode, YRyxLayerElement::eAllSame);
    EXPECT_EQ(mesh->GetLayer(0)->GetVertexColors(), nullptr) << "no colour was set";
    // no set has a texture: each keeps a layer of its own, in set order
    ASSERT_EQ(mesh->GetLayerCount(YRyxLayerElement::eUV), 2);
    for (int layer : {0, 1})
    {
        ASSERT_NE(mesh->GetLayer(layer)->GetUVs(), nullptr);
        EXPECT_DOUBLE_EQ(mesh->GetLayer(layer)->GetUVs()->mDirectArray[2][0], layer == 0 ? 1.0 : 5.0);
    }

    EXPECT_TRUE(Exists("Default_Material"));
    EXPECT_DOUBLE_EQ(Number("Default_Material.colorG"), 1.0);
    // the shader the file's material came from is gone again
    EXPECT_FALSE(Exists("Default_Material1"));
    EXPECT_FALSE(Exists("phong1"));
}

// Beside a "Default_Material" that is the same as the one the export makes (an import of an earlier
// file made it), an unshaded quad takes that material: the file holds one, not an identical
// "Default_Material1"; a shader of that name that differs (a value, a texture) keeps the file's two.
TEST_F(RyxSornExportMeshTest, AnIdenticalDefaultMaterialIsOneMaterial)
{
    const char* const same = "set Default_Material.cosinePower 3\nset Default_Material.specularColor 0.3 0.3 0.3\n"
                             "set Default_Material.ambientColor 0.4 0.4 0.4\n";
    const struct
    {
        const char* differs; // what makes the host's shader differ, "" for nothing
        const char* unshaded; // the unshaded quad's material in the file
    } cases[] = {{"", "Material::Default_Material"},
                 {"set Default_Material.colorR 0.25\n", "Material::Default_Material1"},
                 {"node fileTexture wood\nconnect wood.outColor Default_Material.color\n", "Material::Default_Material1"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.differs);
        host().resetSession();
        Load(std::string("node transform shaded\nnode mesh shadedShape -parent |shaded\n"
                         "mesh |shaded|shadedShape -points 0 0 0 1 0 0 1 1 0 -polygons 3 0 1 2\n"
                         "node phong Default_Material\nnode shadingGroup importedSG\n"
                         "connect Default_Material.outColor importedSG.surfaceShader\nmember importedSG |shaded|shadedShape\n"
                         "node transform quad\nnode mesh quadShape -parent |quad\n"
                         "mesh |quad|quadShape -points 0 0 0 1 0 0 1 1 0 -polygons 3 0 1 2\n") +
             same + c.differs);
        RyxSornExport exporter;
        ASSERT_EQ(exporter.Export(Path("quad.ryx").c_str()), HStatus::kSuccess);
        YRyxMesh* quad = Node(exporter, "quad")->GetMesh();
        YRyxMesh* shaded = Node(exporter, "shaded")->GetMesh();
        ASSERT_TRUE(quad && shaded);
        ASSERT_EQ(quad->GMC(0), 1);
        EXPECT_STREQ(quad->GM(0, 0)->GetName(), c.unshaded);
        EXPECT_EQ(quad->GM(0, 0) == shaded->GM(0, 0), !*c.differs);
        EXPECT_FALSE(Exists("Default_Material1")) << "the export's own shader is gone";
    }
}

// Shared shaders: the second mesh's layer 0 takes the same SDK material; Phong shininess is
// clamped; a shader none of the function sets fit gives grey.
TEST_F(RyxSornExportMeshTest, MaterialsFromShaders)
{
    Load("node phong shiny\nset shiny.cosinePower 200\nnode lambert flat\n"
         "set flat.transparency 0.3 0.6 0.9\nnode shadingGroup plainSG\n");
    RyxSornExport exporter;
    YRyxMesh* first = exporter.GetSdkManager().CreateYRyxMesh();
    YRyxMesh* second = exporter.GetSdkManager().CreateYRyxMesh();
    HObject shiny, flat, other;
    ASSERT_TRUE(SornFindNode("shiny", shiny) && SornFindNode("flat", flat) && SornFindNode("plainSG", other));
    EXPECT_EQ(exporter.DefineMaterial("shiny", shiny, first), 0);
    EXPECT_EQ(exporter.DefineMaterial("flat", flat, first), 1);
    EXPECT_EQ(exporter.DefineMaterial("flat", flat, second), 0) << "found in the manager, added to layer 0";
    EXPECT_EQ(exporter.DefineMaterial("shiny", shiny, first), 0) << "found in layer 0";
    EXPECT_EQ(second->GM(0, 0), first->GM(1, 0));
    EXPECT_DOUBLE_EQ(first->GM(0, 0)->GetShininess(), 1.0);
    EXPECT_NEAR(first->GM(1, 0)->GetOpacity(), 0.4, 1e-6);
    EXPECT_EQ(exporter.DefineMaterial("plainSG", other, second), 1);
    EXPECT_DOUBLE_EQ(second->GM(1, 0)->GetDiffuse().mRed, 0.5);
    EXPECT_DOUBLE_EQ(second->GM(1, 0)->GetAmbient().mGreen, 0.5);
}

// A cube with a normal per polygon vertex (24 normals, 8 points) and a triangle whose first point
// sits on the cube's point 1.
std::string MeshHardCube()
{
    const int faceNormals[6][3] = {{0, 0, 1}, {0, 1, 0}, {0, 0, -1}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}};
    std::string normals, ids;
    for (int f = 0; f < 6; ++f)
        for (int k = 0; k < 4; ++k)
        {
            for (int axis : faceNormals[f])
                normals += " " + std::to_string(axis);
            ids += " " + std::to_string(f * 4 + k);
        }
    return "node transform cube\nnode mesh cubeShape -parent |cube\n"
           "mesh |cube|cubeShape -points -1 -1 1 1 -1 1 -1 1 1 1 1 1 -1 1 -1 1 1 -1 -1 -1 -1 1 -1 -1 1 -1 1 "
           "-polygons 4 0 1 3 2 4 2 3 5 4 4 4 5 7 6 4 6 7 1 0 4 1 7 5 3 4 6 0 2 4 3 8 3 2 -normals" +
           normals + " 0 0 1 0 0 1 0 0 1 -normalIds" + ids + " 24 25 26\n";
}

// The dialogs that show same-position lines (a mesh without a shading group has a dialog of its own).
std::vector<HRecordEntry> SamePositionDialogs()
{
    std::vector<HRecordEntry> shown = HHost::instance().record().dialogs();
    std::erase_if(shown, [](const HRecordEntry& entry)
                  { return entry.message.find("have the same 3D coordinate.") == std::string::npos; });
    return shown;
}

// A mesh with hard edges has its normals by polygon vertex, on its own points; with hard edges
// exported, the end-of-export split gives every further use its own point, which leaves normals by
// control point, with a warning line for each point that shared another's position.
TEST_F(RyxSornExportMeshTest, NormalModesAndTheHardEdgeSplit)
{
    Load(MeshHardCube());
    for (bool hardEdges : {false, true})
    {
        SCOPED_TRACE(hardEdges);
        host().record().clear();
        std::filesystem::remove(Path("ryxsornlog.txt"));
        RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportHardEdges, hardEdges);
        RyxSornExport exporter;
        ASSERT_EQ(exporter.Export(Path("hard.ryx").c_str()), HStatus::kSuccess);
        YRyxMesh* mesh = Node(exporter, "cube")->GetMesh();
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetNormalsMappingMode(),
                  hardEdges ? YRyxLayerElement::eByControlPoint : YRyxLayerElement::eByPolygonVertex);
        EXPECT_EQ(mesh->GetControlPointsCount(), hardEdges ? 27 : 9);
        const std::string log = Log();
        EXPECT_EQ(Count(log, "have the same 3D coordinate."), hardEdges ? 1u : 0u);
        const auto shown = SamePositionDialogs();
        ASSERT_EQ(shown.size(), hardEdges ? 1u : 0u);
        if (!hardEdges) continue;
        EXPECT_NE(log.find("Vertices 1 and 8 of mesh Model::cube have the same 3D coordinate."), std::string::npos);
        EXPECT_EQ(shown[0].message, "Vertices 1 and 8 of mesh Model::cube have the same 3D coordinate.\n\n\n"
                                    "The import [Add to new scene] process will most likely produce erroneous "
                                    "results.\n");
        MeshReadBack file;
        ASSERT_TRUE(file.Read(Path("hard.ryx")));
        ASSERT_NE(file.Node("cube")->GetMesh(), nullptr);
        EXPECT_EQ(file.Node("cube")->GetMesh()->GetControlPointsCount(), 27);
    }
}

// 15 triangles on the same three positions beside the hard cube: 43 points repeat an earlier one.
// The log has every line, the dialog the first 39; a node name past 1,024 bytes stays whole.
TEST_F(RyxSornExportMeshTest, SamePositionLinesAreCappedInTheDialogOnly)
{
    const std::string name(1100, 'n');
    std::string cube = MeshHardCube();
    for (std::string::size_type at; (at = cube.find("cube")) != std::string::npos;)
        cube.replace(at, 4, name);
    std::string points = cube.substr(cube.find("-points") + 7);
    points = points.substr(0, points.find("-polygons"));
    std::string polygons = cube.substr(cube.find("-polygons") + 9);
    polygons = polygons.substr(0, polygons.find("-normals"));
    std::string normals = cube.substr(cube.find("-normals") + 8);
    normals = normals.substr(0, normals.find("-normalIds"));
    std::string ids = cube.substr(cube.find("-normalIds") + 10);
    ids = ids.substr(0, ids.find('\n'));
    for (int t = 0; t < 15; ++t)
    {
        points += "5 5 5 6 5 5 6 6 5 ";
        polygons += "3 " + std::to_string(9 + 3 * t) + " " + std::to_string(10 + 3 * t) + " " +
                    std::to_string(11 + 3 * t) + " ";
        for (int k = 0; k < 3; ++k)
        {
            normals += "0 0 1 ";
            ids += " " + std::to_string(27 + 3 * t + k);
        }
    }
    Load("node transform " + name + "\nnode mesh shape -parent |" + name + "\nmesh |" + name + "|shape -points " +
         points + "-polygons " + polygons + "-normals " + normals + "-normalIds" + ids + "\n");
    RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportHardEdges, true);
    RyxSornExport exporter;
    ASSERT_EQ(exporter.Export(Path("many.ryx").c_str()), HStatus::kSuccess);
    const std::string log = Log();
    EXPECT_EQ(Count(log, "have the same 3D coordinate."), 43u) << "the cube's own pair too";
    EXPECT_NE(log.find("Vertices 12 and 15 of mesh Model::" + name + " have the same 3D coordinate."),
              std::string::npos);
    const auto shown = SamePositionDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(Count(shown[0].message, "have the same 3D coordinate.\n"), 39u);
}

TEST_F(RyxSornExportMeshTest, PolygonVertexNormalsInPolygonOrder)
{
    Load(MeshHardCube());
    RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportHardEdges, true);
    RyxSornExport exporter;
    HDagPath path;
    ASSERT_TRUE(ExtractPath("|cube", path));
    RyxSornNode* node = exporter.BuildMeshGeometry(path, HFnDagNode(path));
    ASSERT_NE(node, nullptr);
    YRyxMesh* mesh = node->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetNormalsMappingMode(), YRyxLayerElement::eByPolygonVertex);
    ASSERT_EQ(mesh->GetNormalsElement()->mDirectArray.GetCount(), 27);
    EXPECT_DOUBLE_EQ(mesh->GetNormals()[5][1], 1.0);   // polygon 1: +Y
    EXPECT_DOUBLE_EQ(mesh->GetNormals()[23][0], -1.0); // polygon 5: -X
    EXPECT_DOUBLE_EQ(mesh->GetNormals()[26][2], 1.0);
    EXPECT_DOUBLE_EQ(mesh->GetNormals()[26][3], 1.0);
    EXPECT_EQ(mesh->GetPolygonVertex(6, 0), 8);
}

// The skin cluster's input gives the points, with bind poses or without (the skin goes out either
// way and binds them); a blend shape's envelope is back to its value after either.
TEST_F(RyxSornExportMeshTest, SkinnedAndBlendShapedInputs)
{
    LoadFile("skinned_cylinder.sorn");
    LoadFile("blend_shape.sorn");
    Load("set faceBlend.envelope 0.7\nmesh |face|faceShape -points 0 0 2 1 0 0 1 1 0 0 1 0 -polygons 4 0 1 2 3\n");
    for (bool bindPose : {false, true})
    {
        SCOPED_TRACE(bindPose);
        RyxSornUserParams::Instance()->SetBoolParam(YRyxUserParams::kExportBindPose, bindPose);
        RyxSornExport exporter;
        ASSERT_EQ(exporter.Export(Path("skin.ryx").c_str()), HStatus::kSuccess);
        YRyxMesh* cylinder = Node(exporter, "cylinder")->GetMesh();
        ASSERT_NE(cylinder, nullptr);
        EXPECT_DOUBLE_EQ(cylinder->GetControlPoints()[4][0], 0.0);
        YRyxMesh* face = Node(exporter, "face")->GetMesh();
        ASSERT_NE(face, nullptr);
        EXPECT_DOUBLE_EQ(face->GetControlPoints()[0][2], 0.0) << "the blend shape's input, read at envelope 0";
        EXPECT_NEAR(Number("faceBlend.envelope"), 0.7, 1e-6);
    }
}

// Wrap: logged for every mesh, the dialog once per export. Smooth facet with a skin: logged and
// shown each time, divisions 0 while the mesh is read and back afterwards.
TEST_F(RyxSornExportMeshTest, WrapAndSmoothFacetWarnings)
{
    LoadFile("wrapped_smoothed.sorn");
    Load("node transform wrappedToo\nnode mesh wrappedTooShape -parent |wrappedToo\n"
         "node mesh wrappedTooShapeOrig -parent |wrappedToo\nset |wrappedToo|wrappedTooShapeOrig.intermediateObject 1\n"
         "mesh |wrappedToo|wrappedTooShapeOrig -points 0 0 0 1 0 0 1 1 0 0 1 0 -polygons 4 0 1 2 3\n"
         "mesh |wrappedToo|wrappedTooShape -points 0 0 1 1 0 1 1 1 1 0 1 1 -polygons 4 0 1 2 3\n"
         "connect |wrappedToo|wrappedTooShapeOrig.outMesh wrapper.input[1].inputGeometry\n"
         "connect wrapper.outputGeometry[1] |wrappedToo|wrappedTooShape.inMesh\n");
    RyxSornUserParams::Instance()->SetBoolParam(YRyxUserParams::kExportBindPose, true);
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        host().record().clear();
        RyxSornExport exporter;
        ASSERT_EQ(exporter.Export(Path("warn.ryx").c_str()), HStatus::kSuccess);
        const auto shown = dialogs();
        size_t wraps = 0, smooth = 0;
        for (const auto& d : shown)
        {
            // the skin without a bind pose asks its own question
            if (d.title == "RYX Export Question") continue;
            EXPECT_EQ(d.title, "RYX Export Warning");
            wraps += d.message.rfind("A Wrap deformer has been detected on the following object: ", 0) == 0;
            smooth += d.message.rfind("The plugin has detected a polygonSmoothFacet operator and a skinCluster.\n"
                                      "This combination of operators is not supported by the plugin. The "
                                      "'divisions' \nattribute is reset to 0 while exporting.\n\n",
                                      0) == 0;
        }
        EXPECT_EQ(wraps, 1u) << "once per export";
        EXPECT_EQ(smooth, 1u);
        EXPECT_DOUBLE_EQ(Node(exporter, "wrapped")->GetMesh()->GetControlPoints()[0][2], 1.0)
            << "a wrapped mesh keeps its deformation";
        // set to 0 for the write, and put back
        EXPECT_DOUBLE_EQ(Number("smoother.divisions"), 2.0);
    }
    const std::string log = Log();
    EXPECT_EQ(Count(log, "RYX Export Warning: A Wrap deformer has been detected on the following object:  / wrapped"),
              4u);
    EXPECT_EQ(Count(log, "RYX Export Warning: The plugin has detected a polygonSmoothFacet"), 2u);
}

// A deformer input whose vertex count differs from the shown mesh: warning, mark, no mesh.
TEST_F(RyxSornExportMeshTest, VertexCountMismatchMarksTheNode)
{
    LoadFile("skinned_cylinder.sorn");
    Load("mesh |cylinder|cylinderShapeOrig -points 0 0 0 1 0 0 1 0 1 0 0 1 0 2 0 1 2 0 1 2 1 0 2 1 9 9 9 "
         "-polygons 4 0 1 5 4 4 1 2 6 5 4 2 3 7 6 4 3 0 4 7\n");
    RyxSornUserParams::Instance()->SetBoolParam(YRyxUserParams::kExportBindPose, true);
    RyxSornExport exporter;
    ASSERT_EQ(exporter.Export(Path("mismatch.ryx").c_str()), HStatus::kSuccess);
    RyxSornNode* node = Node(exporter, "cylinder");
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->mVertexCountMismatch);
    EXPECT_EQ(node->GetMesh(), nullptr);
    const std::string first =
        "Mismatched number of vertices between the original and the final mesh of the node:  Model::cylinder";
    EXPECT_NE(Log().find("RYX Export Warning: " + first), std::string::npos);
    EXPECT_NE(Log().find("unsupported operators in the construction hystory."), std::string::npos);
    // the mismatch, then what does not come back with the mesh: its skin (the skin's bind pose goes,
    // with its joints)
    const auto shown = dialogs();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].message, first + "\n\nThis problem is most likely caused by unsupported operators in the "
                                        "construction hystory.");
    EXPECT_NE(shown[1].message.find("Node \"skin\" (skinCluster)"), std::string::npos) << shown[1].message;
    EXPECT_EQ(shown[1].message.find("bindPose1"), std::string::npos) << shown[1].message;
}

// After an export, and after one that fails once the meshes are read (its file cannot be
// replaced), the host scene is as it was.
TEST_F(RyxSornExportMeshTest, HostSceneRestoredOnEveryPath)
{
    LoadFile("blend_shape.sorn");
    LoadFile("wrapped_smoothed.sorn");
    Load("set faceBlend.envelope 0.6\nnode lambert Default_Material\n"
         "node transform bare\nnode mesh bareShape -parent |bare\n"
         "mesh |bare|bareShape -points 0 0 0 1 0 0 1 1 0 -polygons 3 0 1 2\n"
         "node transform left\n");
    RyxSornUserParams::Instance()->SetBoolParam(YRyxUserParams::kExportBindPose, true);
    for (bool fail : {false, true})
    {
        SCOPED_TRACE(fail);
        // a folder in the file's place
        if (fail) std::filesystem::create_directory(Path("taken.ryx"));
        const std::string expected = HSceneFile::listing();
        RyxSornExport exporter;
        EXPECT_EQ(exporter.Export(Path(fail ? "taken.ryx" : "restore.ryx").c_str()),
                  fail ? HStatus::kFailure : HStatus::kSuccess);
        ASSERT_NE(Node(exporter, "bare"), nullptr);
        EXPECT_NE(Node(exporter, "bare")->GetMesh(), nullptr);
        EXPECT_NEAR(Number("faceBlend.envelope"), 0.6, 1e-6);
        EXPECT_DOUBLE_EQ(Number("smoother.divisions"), 2.0);
        EXPECT_TRUE(Exists("Default_Material"));
        EXPECT_FALSE(Exists("Default_Material1"));
        EXPECT_EQ(HSceneFile::listing(), expected);
    }
}

// NURBS: orders, forms and counts with U and V exchanged, extended knots, the display step, the CVs,
// a form with no SDK type, and the layered, placed textures of the surface's shader.
// A transform's shape goes with it wherever it stands among the children (a host keeps them in any
// order, and a saved scene lists them by name): after a child transform and beside a deformer's
// input, a mesh, a surface or a light is the node's, with its material, and the child stays under it.
TEST_F(RyxSornExportMeshTest, AShapeAfterAChildTransformGoesWithItsTransform)
{
    struct Case
    {
        const char* kind;
        const char* geometry; // of |lamp|lampShape
        YRyxNodeAttribute::EAttributeType type;
    };
    const Case cases[] = {
        {"mesh", "mesh |lamp|lampShape -points 0 0 0 1 0 0 1 1 0 0 1 0 -polygons 4 0 1 2 3\n", YRyxNodeAttribute::eMesh},
        {"nurbsSurface",
         "surface |lamp|lampShape -degrees 1 1 -forms 1 1 -cvs 2 2 -knotsU 0 1 -knotsV 0 1 -points 0 0 0 1 0 1 0 1 1 0 0 1 1 1 0 1\n",
         YRyxNodeAttribute::eNurbs},
        {"pointLight", "", YRyxNodeAttribute::eLight},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        host().resetSession();
        const std::string kind = c.kind;
        const bool geometry = kind != "pointLight";
        Load("node transform lamp\nnode transform glow -parent |lamp\nset |lamp|glow.translateY 2\n"
             "node locator glowShape -parent |lamp|glow\n" +
             (geometry ? "node " + kind + " lampShapeOrig -parent |lamp\nset |lamp|lampShapeOrig.intermediateObject 1\n" : "") +
             "node " + kind + " lampShape -parent |lamp\n" + c.geometry +
             (geometry ? "node phong brass\nnode shadingGroup brassSG\nconnect brass.outColor brassSG.surfaceShader\n"
                         "member brassSG |lamp|lampShape\n"
                       : ""));
        const std::string file = Path(kind + ".ryx");
        RyxSornExport exporter;
        ASSERT_EQ(exporter.Export(file.c_str()), HStatus::kSuccess);
        EXPECT_EQ(m_err.str(), "");
        MeshReadBack read;
        ASSERT_TRUE(read.Read(file));
        for (YRyxNode* lamp : {static_cast<YRyxNode*>(Node(exporter, "lamp")), read.Node("lamp")})
        {
            ASSERT_NE(lamp, nullptr);
            ASSERT_NE(lamp->GetNodeAttribute(), nullptr);
            EXPECT_EQ(lamp->GetNodeAttribute()->GetAttributeType(), c.type);
            ASSERT_EQ(lamp->GetChildCount(), 1);
            EXPECT_STREQ(lamp->GetChild(0)->GetNameWithoutNameSpacePrefix().ToChars(), "glow");
            auto* shaded = dynamic_cast<YRyxGeometry*>(lamp->GetNodeAttribute());
            if (geometry)
            {
                ASSERT_NE(shaded, nullptr);
                ASSERT_EQ(shaded->GMC(0), 1);
                EXPECT_STREQ(shaded->GM(0, 0)->GetName(), "Material::brass");
            }
        }
    }
}

// A shape the export cannot read leaves the node as an empty transform, keeping its children, and
// the export names the node on the error output and in its log.
TEST_F(RyxSornExportMeshTest, AShapeThatCannotBeReadIsNamed)
{
    Load("node transform lamp\nnode transform glow -parent |lamp\nnode locator lampShape -parent |lamp -also mesh\n");
    RyxSornExport exporter;
    ASSERT_EQ(exporter.Export(Path("lamp.ryx").c_str()), HStatus::kSuccess);
    const std::string said = "Node \"|lamp\": its mesh shape cannot be read; the node comes back as an empty transform, without it.";
    EXPECT_NE(m_err.str().find("RYXExport: " + said), std::string::npos) << m_err.str();
    EXPECT_NE(Log().find(said), std::string::npos) << Log();
    RyxSornNode* lamp = Node(exporter, "lamp");
    ASSERT_NE(lamp, nullptr);
    ASSERT_EQ(lamp->GetChildCount(), 1);
    EXPECT_STREQ(lamp->GetChild(0)->GetNameWithoutNameSpacePrefix().ToChars(), "glow");
}

TEST_F(RyxSornExportMeshTest, NurbsSurfacesAndTheirLayeredTextures)
{
    LoadFile("surface.sorn");
    Load("node placement2d firstPlacement\nset firstPlacement.rotateUV 1.5707963267948966\n"
         "connect firstPlacement.outUV first.uv\n"
         "node transform odd\nnode nurbsSurface oddShape -parent |odd\n"
         "surface |odd|oddShape -degrees 1 1 -forms 4 1 -cvs 2 2 -knotsU 0 1 -knotsV 0 1 "
         "-points 0 0 0 1 0 1 0 1 1 0 0 1 1 1 0 1\n"
         "node transform fine\nnode nurbsSurface fineShape -parent |fine\nset |fine|fineShape.curvePrecisionShaded 4.7\n"
         "surface |fine|fineShape -degrees 1 1 -forms 2 1 -cvs 2 2 -knotsU 0 1 -knotsV 0 1 "
         "-points 0 0 0 1 0 1 0 1 1 0 0 1 1 1 0 1\n");
    RyxSornExport exporter;
    ASSERT_EQ(exporter.Export(Path("nurbs.ryx").c_str()), HStatus::kSuccess);
    MeshReadBack file;
    ASSERT_TRUE(file.Read(Path("nurbs.ryx")));

    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass ? "read back" : "exported");
        auto node = [&](const char* name) -> YRyxNode* {
            return pass ? file.Node(name) : Node(exporter, name);
        };
        YRyxNurb* sheet = node("sheet") ? node("sheet")->GetNurb() : nullptr;
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->GetUOrder(), 4u);
        EXPECT_EQ(sheet->GetVOrder(), 4u);
        EXPECT_EQ(sheet->GetUCount(), 5);
        EXPECT_EQ(sheet->GetVCount(), 6);
        EXPECT_EQ(sheet->GetUType(), YRyxNurb::eOpen);
        EXPECT_EQ(sheet->GetVType(), YRyxNurb::eOpen);
        EXPECT_EQ(sheet->GetUStep(), 20) << "the precision as it is";
        ASSERT_EQ(sheet->GetUKnotCount(), 9);
        ASSERT_EQ(sheet->GetVKnotCount(), 10);
        const std::vector<double> uKnots(sheet->GetUKnotVector(), sheet->GetUKnotVector() + 9);
        EXPECT_EQ(uKnots, (std::vector<double>{0, 0, 0, 0, 1, 2, 2, 2, 2}));
        EXPECT_DOUBLE_EQ(sheet->GetVKnotVector()[9], 3.0);
        // point i * 5 + j holds host CV (i, j)
        EXPECT_DOUBLE_EQ(sheet->GetControlPoints()[1 * 5 + 2][0], 1.0);
        EXPECT_DOUBLE_EQ(sheet->GetControlPoints()[1 * 5 + 2][1], 2.0);
        EXPECT_DOUBLE_EQ(sheet->GetControlPoints()[29][3], 1.0);

        YRyxNurb* tube = node("tube")->GetNurb();
        ASSERT_NE(tube, nullptr);
        EXPECT_EQ(tube->GetVType(), YRyxNurb::ePeriodic);
        EXPECT_EQ(tube->GetVCount(), 7);
        EXPECT_EQ(tube->GetUCount(), 2);
        EXPECT_EQ(tube->GetUStep(), 4) << "the default precision";
        EXPECT_EQ(node("fine")->GetNurb()->GetVStep(), 4);
        EXPECT_EQ(node("fine")->GetNurb()->GetVType(), YRyxNurb::eOpen)
            << "closed in host U, its last CV not its first again";
        ASSERT_NE(node("odd"), nullptr);
        if (pass == 0)
        {
            EXPECT_EQ(node("odd")->GetNodeAttribute(), nullptr);
        }

        // layered texture: first input in layer 2, last in layer 0; grey material, all same
        ASSERT_EQ(sheet->GMC(0), 1);
        EXPECT_STREQ(sheet->GM(0, 0)->GetName(), "Material::sheetMaterial");
        EXPECT_DOUBLE_EQ(sheet->GM(0, 0)->GetDiffuse().mRed, 0.5);
        EXPECT_EQ(sheet->GetLayer(0)->GetMaterials()->mMappingMode, YRyxLayerElement::eAllSame);
        struct Layer
        {
            int layer;
            const char* texture;
            int blend;
        };
        for (const Layer& l : {Layer{2, "Texture::first", 0}, Layer{1, "Texture::second", 2},
                               Layer{0, "Texture::third", 1}})
        {
            SCOPED_TRACE(l.layer);
            YRyxLayerElementTexture* element = sheet->GetLayer(l.layer)->GetTextures();
            ASSERT_NE(element, nullptr);
            EXPECT_EQ(element->mMappingMode, YRyxLayerElement::eAllSame);
            EXPECT_EQ(element->mBlendMode, l.blend);
            ASSERT_EQ(sheet->GTC(unsigned(l.layer)), 1);
            EXPECT_STREQ(sheet->GT(0, unsigned(l.layer))->GetName(), l.texture);
            EXPECT_EQ(int(sheet->GT(0, unsigned(l.layer))->GetBlendMode()), l.blend);
        }
        YRyxTexture* first = sheet->GT(0, 2);
        EXPECT_NEAR(first->GetRotationW(), -90.0, 1e-9);
        EXPECT_NEAR(first->GetTranslationU(), 0.0, 1e-9);
        EXPECT_NEAR(first->GetTranslationV(), -1.0, 1e-9);
        EXPECT_TRUE(first->GetSwapUV());
        EXPECT_NEAR(sheet->GT(0, 1)->GetDefaultAlpha(), 0.5, 1e-6);
    }
}

// The export's tree is as deep as the host's hierarchy: the hard-edge pass walks it without a call
// per level.
TEST_F(RyxSornExportMeshTest, HardEdgeSplitWalksADeepChain)
{
    RyxSornExport exporter;
    YRyxScene* scene = exporter.GetSdkManager().CreateYRyxScene();
    YRyxNode* below = scene->GetRootNode();
    for (int i = 0; i < 5000; ++i)
    {
        YRyxNode* node = exporter.GetSdkManager().CreateYRyxNode(("n" + std::to_string(i)).c_str());
        below->AddChild(node);
        below = node;
    }
    auto* root = static_cast<RyxSornNode*>(scene->GetRootNode());
    RunOnSmallStack([&] { exporter.SplitMeshOnNormalPerPolyVertex(root); });
    EXPECT_EQ(root->GetChildCount(true), 5000);
    exporter.GetSdkManager().DestroyYRyxScene(scene, true);
}

} // namespace
