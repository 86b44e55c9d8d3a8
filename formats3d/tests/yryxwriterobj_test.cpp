// OBJ writer: the files as bytes (groups, global vertices, normals, faces, materials and their
// entries, texture vertices in their three kinds), triangulation, names on one line, and the
// failures: options, a folder in the way, a write that does not reach the disk.
#include "formats3d/tests/yryxobjtest.h"
#include "formats3d/yryxformats3d.h"
#include "geometry/yryxnurb.h"
#include "geometry/yryxshape.h"
#include "io/yryxexporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <sys/stat.h>

using namespace ryxsdk_600;

namespace
{

class ObjWriter : public ::testing::Test
{
protected:
    std::string Write(const std::string& name = "out.obj", bool forceTriangulation = false)
    {
        const ftestobj::WriteResult result = ftestobj::WriteObj(manager, *scene, folder.Path(name), forceTriangulation);
        EXPECT_TRUE(result.ok) << "error " << result.error;
        message = result.message;
        return ftestobj::ReadText(folder.Path(name));
    }
    YRyxNode* Root() { return scene->GetRootNode(); }
    YRyxMaterial* Material(const char* name, double shade)
    {
        YRyxMaterial* material = manager.CreateYRyxMaterial(name);
        material->SetAmbient(YRyxColor(shade, 0.0, 0.0));
        material->SetDiffuse(YRyxColor(0.0, shade, 0.0));
        material->SetSpecular(YRyxColor(0.0, 0.0, shade));
        material->SetShininess(0.5);
        material->SetOpacity(1.0);
        return material;
    }
    YRyxTexture* Texture(const char* name, const std::string& file, bool swap = false)
    {
        YRyxTexture* texture = manager.CreateYRyxTexture(name);
        texture->SetFileName(file.c_str());
        texture->SetSwapUV(swap);
        return texture;
    }

    ftestobj::Folder folder;
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    std::string message;
};

const char kWriterHeader[] = "# \n# Wavefront OBJ file\n# Created with Dorvane RYX\n# \n";
const std::vector<YRyxVector4> kWriterTriangle = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};

TEST_F(ObjWriter, ACubeWithNormals)
{
    ftestobj::AddCube(manager, Root(), "Cube", true);
    EXPECT_EQ(Write(), std::string(kWriterHeader) +
                           "g Cube\n"
                           "v 0.000000 0.000000 0.000000\nv 1.000000 0.000000 0.000000\nv 1.000000 1.000000 0.000000\n"
                           "v 0.000000 1.000000 0.000000\nv 0.000000 0.000000 1.000000\nv 1.000000 0.000000 1.000000\n"
                           "v 1.000000 1.000000 1.000000\nv 0.000000 1.000000 1.000000\n"
                           "vn -0.577350 -0.577350 -0.577350\nvn 0.577350 -0.577350 -0.577350\n"
                           "vn 0.577350 0.577350 -0.577350\nvn -0.577350 0.577350 -0.577350\n"
                           "vn -0.577350 -0.577350 0.577350\nvn 0.577350 -0.577350 0.577350\n"
                           "vn 0.577350 0.577350 0.577350\nvn -0.577350 0.577350 0.577350\n"
                           "f 1//1 4//4 3//3 2//2\nf 5//5 6//6 7//7 8//8\nf 1//1 2//2 6//6 5//5\n"
                           "f 2//2 3//3 7//7 6//6\nf 3//3 4//4 8//8 7//7\nf 4//4 1//1 5//5 8//8\n");
    EXPECT_FALSE(std::filesystem::exists(folder.Path("out.mtl"))) << "no material, no material file";
}

TEST_F(ObjWriter, NodesAreWrittenInGlobalSpaceWithRunningNumbers)
{
    ftestobj::AddCube(manager, Root(), "First", true);
    YRyxMesh* second = ftestobj::AddMesh(manager, Root(), "Second", kWriterTriangle, {{0, 1, 2}});
    second->InitNormals(0);
    for (int i = 0; i < 3; ++i)
        second->GetNormals()[i] = YRyxVector4(0, 0, 1, 0);
    YRyxNode* node = ftestobj::FindNode(*scene, "Second");
    node->SetDefaultT(YRyxVector4(10, 0, 0));
    node->SetDefaultR(YRyxVector4(0, 90, 0));
    const std::string text = Write();
    const size_t at = text.find("g Second\n");
    ASSERT_NE(at, std::string::npos);
    // Turned a quarter around Y and moved: x goes to -z, z to x; the normal turns with it.
    EXPECT_EQ(text.substr(at), "g Second\n"
                               "v 10.000000 0.000000 0.000000\nv 10.000000 0.000000 -1.000000\nv 10.000000 1.000000 0.000000\n"
                               "vn 1.000000 0.000000 0.000000\nvn 1.000000 0.000000 0.000000\nvn 1.000000 0.000000 0.000000\n"
                               "f 9//9 10//10 11//11\n");
}

TEST_F(ObjWriter, MaterialEntriesAndTheirFile)
{
    const std::string images = folder.Path("images");
    std::filesystem::create_directory(images);
    ftestobj::WriteText(images + "/oak.png", ftestobj::ImageBytes("oak"));
    YRyxMaterial* red = Material("red metal", 0.25);
    YRyxMaterial* blue = Material("blue", 0.5);
    YRyxMaterial* letters = Material("a b c", 0.75);
    YRyxTexture* oak = Texture("oak", images + "/oak.png");
    YRyxTexture* pine = Texture("pine", images + "/missing/pine.png");

    // Materials by polygon: red, red, blue.
    YRyxNode* painted = manager.CreateYRyxNode("Painted");
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    mesh->InitControlPoints(3);
    mesh->InitMaterialIndices(YRyxLayerElement::eByPolygon);
    mesh->AM(red, 0);
    mesh->AM(blue, 0);
    for (int material : {0, 0, 1})
    {
        mesh->BeginPolygon(material);
        for (int k = 0; k < 3; ++k)
            mesh->AddPolygon(k);
        mesh->EndPolygon();
    }
    painted->SetNodeAttribute(mesh);
    Root()->AddChild(painted);
    ftestobj::AddMesh(manager, Root(), "Plain", kWriterTriangle, {{0, 1, 2}});
    const auto oneMaterial = [&](const char* name, YRyxMaterial* material, YRyxTexture* texture)
    {
        YRyxMesh* one = ftestobj::AddMesh(manager, Root(), name, kWriterTriangle, {{0, 1, 2}});
        one->InitMaterialIndices(YRyxLayerElement::eAllSame);
        one->AM(material, 0);
        if (!texture) return;
        one->InitTextureIndices(YRyxLayerElement::eAllSame);
        one->AT(texture, 0);
    };
    oneMaterial("Letters", letters, nullptr);
    oneMaterial("Oak", red, oak);
    oneMaterial("Pine", red, pine);

    // The name keeps its case, and its ".OBJ" becomes ".mtl".
    std::filesystem::create_directory(folder.Path("Out"));
    const std::string text = Write("Out/Scene.OBJ");
    EXPECT_EQ(text, std::string(kWriterHeader) + "mtllib Scene.mtl\n\n" +
                        "g Painted\nv 0.000000 0.000000 0.000000\nv 0.000000 0.000000 0.000000\nv 0.000000 0.000000 0.000000\n"
                        "usemtl red_metal\nf 1 2 3\nf 1 2 3\nusemtl blue\nf 1 2 3\n"
                        "g Plain\nv 0.000000 0.000000 0.000000\nv 1.000000 0.000000 0.000000\nv 0.000000 1.000000 0.000000\n"
                        "usemtl default1\nf 4 5 6\n"
                        "g Letters\nv 0.000000 0.000000 0.000000\nv 1.000000 0.000000 0.000000\nv 0.000000 1.000000 0.000000\n"
                        "usemtl a_b_c\nf 7 8 9\n"
                        "g Oak\nv 0.000000 0.000000 0.000000\nv 1.000000 0.000000 0.000000\nv 0.000000 1.000000 0.000000\n"
                        "usemtl red_metal1\nf 10 11 12\n"
                        "g Pine\nv 0.000000 0.000000 0.000000\nv 1.000000 0.000000 0.000000\nv 0.000000 1.000000 0.000000\n"
                        "usemtl red_metal2\nf 13 14 15\n");
    const auto entry = [](const std::string& name, const std::string& map, const char* ka, const char* kd,
                          const char* ks, const char* ns)
    {
        return "\nnewmtl " + name + "\n" + (map.empty() ? "" : "map_Kd " + map + "\n") + "Ka " + ka +
               "\nKd " + kd + "\nKs " + ks + "\nillum 2\nNs " + ns + "\nd 1.000000\n";
    };
    EXPECT_EQ(ftestobj::ReadText(folder.Path("Out/Scene.mtl")),
              std::string("# \n# Wavefront material file\n# Created with Dorvane RYX\n# \n") +
                  entry("red_metal", "", "0.250000 0.000000 0.000000", "0.000000 0.250000 0.000000",
                        "0.000000 0.000000 0.250000", "50.000000") +
                  entry("blue", "", "0.500000 0.000000 0.000000", "0.000000 0.500000 0.000000",
                        "0.000000 0.000000 0.500000", "50.000000") +
                  entry("default1", "", "0.200000 0.200000 0.200000", "0.800000 0.800000 0.800000",
                        "0.200000 0.200000 0.200000", "5.000000") +
                  entry("a_b_c", "", "0.750000 0.000000 0.000000", "0.000000 0.750000 0.000000",
                        "0.000000 0.000000 0.750000", "50.000000") +
                  entry("red_metal1", "oak.png", "0.250000 0.000000 0.000000", "0.000000 0.250000 0.000000",
                        "0.000000 0.000000 0.250000", "50.000000") +
                  entry("red_metal2", "pine.png", "0.250000 0.000000 0.000000", "0.000000 0.250000 0.000000",
                        "0.000000 0.000000 0.250000", "50.000000"));
    // The image beside the output; the one that cannot be found is noted and still named.
    EXPECT_EQ(ftestobj::ReadText(folder.Path("Out/oak.png")), ftestobj::ImageBytes("oak"));
    EXPECT_EQ(ftestobj::WithoutNameLines(message), "Unable to locate texture file \"" + images + "/missing/pine.png\".\n");
    EXPECT_EQ(manager.FindYRyxMaterial("default", 0), nullptr) << "the default material lives for one write";
}

// A texture's scale and offset go with its map, as options before the file name, when they are not
// the defaults; the reader gives them back.
TEST_F(ObjWriter, TextureMapsCarryTheirScaleAndOffset)
{
    ftestobj::WriteText(folder.Path("oak.png"), ftestobj::ImageBytes("oak"));
    const struct
    {
        double scale[2];
        double offset[2];
        const char* map;
    } cases[] = {
        {{1, 1}, {0, 0}, "map_Kd oak.png\n"},
        {{2, 3}, {0, 0}, "map_Kd -s 2 3 1 oak.png\n"},
        {{1, 1}, {0.5, -0.25}, "map_Kd -o 0.5 -0.25 0 oak.png\n"},
        {{0.1, 1}, {0, 1e-3}, "map_Kd -s 0.1 1 1 -o 0 0.001 0 oak.png\n"},
        {{1.0 / 3.0, -2}, {12345.678, 0}, "map_Kd -s 0.33333334 -2 1 -o 12345.678 0 0 oak.png\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.map);
        YRyxSdkManager own;
        YRyxScene* written = own.CreateYRyxScene();
        YRyxMesh* mesh =
            ftestobj::AddMesh(own, written->GetRootNode(), "Board", kWriterTriangle, {{0, 1, 2}});
        mesh->InitMaterialIndices(YRyxLayerElement::eAllSame);
        mesh->AM(own.CreateYRyxMaterial("oak"), 0);
        mesh->InitTextureIndices(YRyxLayerElement::eAllSame);
        YRyxTexture* texture = own.CreateYRyxTexture("oak");
        texture->SetFileName(folder.Path("oak.png").c_str());
        texture->SetScale(c.scale[0], c.scale[1]);
        texture->SetTranslation(c.offset[0], c.offset[1]);
        mesh->AT(texture, 0);
        ftestobj::Folder out;
        ASSERT_TRUE(ftestobj::WriteObj(own, *written, out.Path("board.obj")).ok);
        const std::string mtl = ftestobj::ReadText(out.Path("board.mtl"));
        EXPECT_NE(mtl.find("\nnewmtl oak\n" + std::string(c.map)), std::string::npos) << mtl;

        YRyxSdkManager reading;
        YRyxScene* read = reading.CreateYRyxScene();
        ASSERT_TRUE(ftestobj::ReadObj(reading, *read, out.Path("board.obj")).ok);
        YRyxTexture* back = ftestobj::FindNode(*read, "Board")->GetMesh()->GT(0, 0);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetScaleU(), texture->GetScaleU());
        EXPECT_EQ(back->GetScaleV(), texture->GetScaleV());
        EXPECT_EQ(back->GetTranslationU(), texture->GetTranslationU());
        EXPECT_EQ(back->GetTranslationV(), texture->GetTranslationV());
    }
}

TEST_F(ObjWriter, TextureVerticesInTheirThreeKinds)
{
    const auto uvMesh = [&](const char* name, YRyxLayerElement::EMappingMode uvMode)
    {
        YRyxMesh* mesh = ftestobj::AddMesh(manager, Root(), name, kWriterTriangle, {});
        mesh->InitTextureUVIndices(uvMode);
        mesh->AddTextureUV(YRyxVector2(0.25, 0.75));
        mesh->AddTextureUV(YRyxVector2(0.5, 1.0));
        mesh->AddTextureUV(YRyxVector2(0.0, 0.125));
        return mesh;
    };
    // By control point, with a swapping texture for all faces: v before u.
    YRyxMesh* swapped = uvMesh("Swapped", YRyxLayerElement::eByControlPoint);
    swapped->BeginPolygon();
    for (int k : {0, 1, 2})
        swapped->AddPolygon(k);
    swapped->InitTextureIndices(YRyxLayerElement::eAllSame);
    swapped->AT(Texture("flip", folder.Path("flip.png"), true), 0);

    // Textures by polygon: one line per corner, the corner's UV taken by polygon vertex.
    YRyxMesh* corners = uvMesh("Corners", YRyxLayerElement::eByPolygonVertex);
    corners->InitTextureIndices(YRyxLayerElement::eByPolygon);
    corners->AT(Texture("plain", folder.Path("plain.png")), 0);
    corners->AT(Texture("turned", folder.Path("turned.png"), true), 0);
    const int polygons[2][3] = {{0, 1, 2}, {2, 1, 0}};
    for (int p = 0; p < 2; ++p)
    {
        corners->BeginPolygon(-1, p);
        for (int k = 0; k < 3; ++k)
            corners->AddPolygon(polygons[p][k], polygons[p][k]);
    }

    // UVs mapped all same: every corner has the one UV.
    YRyxMesh* unmapped = uvMesh("Unmapped", YRyxLayerElement::eAllSame);
    unmapped->BeginPolygon();
    for (int k : {0, 1, 2})
        unmapped->AddPolygon(k);

    const std::string text = Write();
    const std::string vertices = "v 0.000000 0.000000 0.000000\nv 1.000000 0.000000 0.000000\nv 0.000000 1.000000 0.000000\n";
    EXPECT_EQ(text.substr(text.find("g Swapped")),
              "g Swapped\n" + vertices +
                  "vt 0.750000 0.250000\nvt 1.000000 0.500000\nvt 0.125000 0.000000\n"
                  "usemtl default1\nf 1/1 2/2 3/3\n"
                  "g Corners\n" +
                  vertices +
                  "vt 0.250000 0.750000\nvt 0.500000 1.000000\nvt 0.000000 0.125000\n"
                  "vt 0.125000 0.000000\nvt 1.000000 0.500000\nvt 0.750000 0.250000\n"
                  "usemtl default2\nf 4/4 5/5 6/6\nusemtl default3\nf 6/7 5/8 4/9\n"
                  "g Unmapped\n" +
                  vertices + "vt 0.250000 0.750000\nvt 0.500000 1.000000\nvt 0.000000 0.125000\n" +
                  "usemtl default4\nf 7/10 8/10 9/10\n");
}

TEST_F(ObjWriter, SurfacesAndForcedMeshesAreWrittenAsTriangles)
{
    YRyxNode* node = manager.CreateYRyxNode("Sheet");
    YRyxNurb* nurb = ftestobj::FlatSheet(manager);
    node->SetNodeAttribute(nurb);
    Root()->AddChild(node);
    ftestobj::AddCube(manager, Root(), "Box", false);

    const auto faceSizes = [](const std::string& text)
    {
        std::vector<size_t> sizes;
        for (size_t at = text.find("\nf "); at != std::string::npos; at = text.find("\nf ", at + 1))
        {
            const std::string line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
            sizes.push_back(size_t(std::count(line.begin(), line.end(), ' ')));
        }
        return sizes;
    };
    std::vector<size_t> sizes = faceSizes(Write());
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(std::count(sizes.begin(), sizes.end(), 3u), std::ptrdiff_t(sizes.size() - 6)) << "the surface in triangles";
    EXPECT_EQ(std::count(sizes.begin(), sizes.end(), 4u), 6) << "the mesh as it is";
    EXPECT_EQ(ftestobj::FindNode(*scene, "Sheet")->GetMesh(), nullptr) << "the scene keeps its surface";

    sizes = faceSizes(Write("forced.obj", true));
    EXPECT_EQ(std::count(sizes.begin(), sizes.end(), 3u), std::ptrdiff_t(sizes.size()));
}

TEST_F(ObjWriter, ForcedTriangulationKeepsTheShapeWeightsForTheBaking)
{
    YRyxMesh* mesh = ftestobj::AddMesh(manager, Root(), "Lifted", {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}},
                                       {{0, 1, 2, 3}});
    YRyxShape* shape = manager.CreateYRyxShape();
    shape->InitControlPoints(4);
    for (int i = 0; i < 4; ++i)
        shape->GetControlPoints()[i] = mesh->GetControlPoints()[i] + YRyxVector4(0, 0, 4, 0);
    mesh->SetDefaultShape(mesh->AddShape(shape, "raise"), 25);
    const std::string text = Write("forced.obj", true);
    EXPECT_NE(text.find("v 0.000000 0.000000 1.000000\nv 1.000000 0.000000 1.000000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("f 1 2 3\n"), std::string::npos) << "written as triangles";
    EXPECT_EQ(ftestobj::FindNode(*scene, "Lifted")->GetMesh()->GetDefaultShape(0), 25.0);
}

// A forced triangulation copies a corner's UV and normal for each triangle at it: the copies share
// their lines, so the quads read back with their 24 points, not one per triangle corner.
TEST_F(ObjWriter, ForcedTrianglesShareTheirCornersUVsAndNormals)
{
    YRyxMesh* mesh = ftestobj::AddCube(manager, Root(), "Box", false);
    YRyxLayer& layer = *mesh->GetLayer(0);
    layer.SetNormals(new YRyxLayerElementNormal);
    layer.SetUVs(new YRyxLayerElementUV);
    for (YRyxLayerElement* element :
         {static_cast<YRyxLayerElement*>(layer.GetNormals()), static_cast<YRyxLayerElement*>(layer.GetUVs())})
    {
        element->mMappingMode = YRyxLayerElement::eByPolygonVertex;
        element->mReferenceMode = YRyxLayerElement::eDirect;
    }
    const YRyxVector4 normals[6] = {{0, 0, -1, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}};
    for (int p = 0; p < 6; ++p)
        for (int k = 0; k < 4; ++k)
        {
            layer.GetNormals()->mDirectArray.Add(normals[p]);
            layer.GetUVs()->mDirectArray.Add(YRyxVector2(k == 1 || k == 2 ? 1.0 : 0.0, k >= 2 ? 1.0 : 0.0));
        }
    const std::string text = Write("forced.obj", true);
    YRyxSdkManager readManager;
    YRyxScene* back = readManager.CreateYRyxScene();
    ASSERT_TRUE(ftestobj::ReadObj(readManager, *back, folder.Path("forced.obj")).ok);
    YRyxNode* box = ftestobj::FindNode(*back, "Box");
    ASSERT_TRUE(box && box->GetMesh());
    EXPECT_EQ(box->GetMesh()->GetPolygonCount(), 12);
    EXPECT_EQ(box->GetMesh()->GetControlPointsCount(), 24) << text;
}

// A texture no map can name (one without a file, as the reader's placeholder, or a shadow map)
// leaves its material one entry; nothing is said of a file, and the shadow map is named as left out.
TEST_F(ObjWriter, TexturesNoMapNamesLeaveTheirMaterialOneEntry)
{
    YRyxMaterial* red = Material("red", 0.5);
    YRyxTexture* bump = Texture("bump", folder.Path("bump.png"));
    bump->SetTextureUse(YRyxTexture::eShadowMap);
    for (YRyxTexture* texture : {bump, Texture("_empty_", ""), static_cast<YRyxTexture*>(nullptr)})
    {
        YRyxMesh* mesh = ftestobj::AddMesh(manager, Root(), "Part", kWriterTriangle, {{0, 1, 2}});
        mesh->InitMaterialIndices(YRyxLayerElement::eAllSame);
        mesh->AM(red, 0);
        if (!texture) continue;
        mesh->InitTextureIndices(YRyxLayerElement::eAllSame);
        mesh->AT(texture, 0);
    }
    const std::string text = Write();
    size_t uses = 0;
    for (size_t at = text.find("\nusemtl red\n"); at != std::string::npos; at = text.find("\nusemtl red\n", at + 1))
        ++uses;
    EXPECT_EQ(uses, 3u) << text;
    const std::string mtl = ftestobj::ReadText(folder.Path("out.mtl"));
    EXPECT_EQ(mtl.find("newmtl red1"), std::string::npos) << mtl;
    EXPECT_EQ(mtl.find("map_Kd"), std::string::npos) << mtl;
    EXPECT_EQ(ftestobj::WithoutNameLines(message),
              "Texture \"bump\": its use other than the colour, a bump map or a spherical reflection map (an MTL "
              "file has no map for it): it is left out.\n");
}

TEST_F(ObjWriter, NamesStayOnTheirLine)
{
    YRyxMesh* mesh = ftestobj::AddMesh(manager, Root(), "two\nlines", kWriterTriangle, {{0, 1, 2}});
    mesh->InitMaterialIndices(YRyxLayerElement::eAllSame);
    mesh->AM(Material("tab\there\\", 0.25), 0);
    mesh->InitTextureIndices(YRyxLayerElement::eAllSame);
    mesh->AT(Texture("odd", folder.Path("odd\rname.png")), 0);
    const std::string text = Write();
    EXPECT_NE(text.find("g two_lines\n"), std::string::npos) << text;
    EXPECT_NE(text.find("usemtl tab_here_\n"), std::string::npos) << "nor joined to the next one: " << text;
    const std::string mtl = ftestobj::ReadText(folder.Path("out.mtl"));
    EXPECT_NE(mtl.find("newmtl tab_here_\nmap_Kd odd_name.png\n"), std::string::npos) << mtl;
    EXPECT_EQ(ftestobj::WithoutNameLines(message),
              "Texture file \"odd\\rname.png\" is not copied beside the file: a texture file's name there holds no "
              "control character.\n")
        << "a name with a control character is not copied";
}

// The user names the OBJ file only: an MTL file of the name the materials would take, in any
// case, is left as it is, and the materials go to the next free name, which the message gives.
TEST_F(ObjWriter, MaterialFilesTheUserDidNotNameAreKept)
{
    YRyxMesh* mesh = ftestobj::AddMesh(manager, Root(), "Plate", kWriterTriangle, {{0, 1, 2}});
    mesh->InitMaterialIndices(YRyxLayerElement::eAllSame);
    mesh->AM(Material("steel", 0.5), 0);
    ftestobj::WriteText(folder.Path("model.mtl"), "theirs\n");
    ASSERT_EQ(chmod(folder.Path("model.mtl").c_str(), 0444), 0);
    ftestobj::WriteText(folder.Path("Model.mtl"), "also theirs\n");

    const std::string text = Write("Model.OBJ");
    EXPECT_NE(text.find("mtllib Model1.mtl\n"), std::string::npos) << text;
    EXPECT_EQ(ftestobj::ReadText(folder.Path("model.mtl")), "theirs\n");
    EXPECT_EQ(ftestobj::ReadText(folder.Path("Model.mtl")), "also theirs\n");
    EXPECT_NE(ftestobj::ReadText(folder.Path("Model1.mtl")).find("newmtl steel\n"), std::string::npos);
    EXPECT_EQ(message, "Material file \"" + folder.Path("Model.mtl") + "\" exists and was left as it is: the materials are in \"" +
                           folder.Path("Model1.mtl") + "\".\n");

    // Without a clash the name is the output's own, and nothing is said.
    const std::string again = Write("Other.obj");
    EXPECT_NE(again.find("mtllib Other.mtl\n"), std::string::npos);
    EXPECT_EQ(message, "");
}

// A texture the scene names is copied only when it is a regular file that reads as an image and
// that everyone may read, with its source's permission bits; what is not copied is said, and not
// named in the MTL file.
TEST_F(ObjWriter, OnlyImagesAreCopiedAndNoMoreReadableThanTheirSource)
{
    std::filesystem::create_directory(folder.Path("home"));
    ftestobj::WriteText(folder.Path("home/id_rsa"), "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXk=\n");
    ASSERT_EQ(chmod(folder.Path("home/id_rsa").c_str(), 0600), 0);
    ftestobj::WriteText(folder.Path("home/skin.png"), ftestobj::ImageBytes("skin"));
    ASSERT_EQ(chmod(folder.Path("home/skin.png").c_str(), 0600), 0);
    ftestobj::WriteText(folder.Path("home/wood.png"), ftestobj::ImageBytes("wood"));
    ASSERT_EQ(chmod(folder.Path("home/wood.png").c_str(), 0604), 0);
    const auto textured = [&](const char* name, const std::string& file)
    {
        YRyxMesh* mesh = ftestobj::AddMesh(manager, Root(), name, kWriterTriangle, {{0, 1, 2}});
        mesh->InitMaterialIndices(YRyxLayerElement::eAllSame);
        mesh->AM(Material(name, 0.5), 0);
        mesh->InitTextureIndices(YRyxLayerElement::eAllSame);
        mesh->AT(Texture(name, file), 0);
    };
    textured("key", folder.Path("home/id_rsa"));
    textured("skin", folder.Path("home/skin.png"));
    textured("wood", folder.Path("home/wood.png"));
    std::filesystem::create_directory(folder.Path("out"));
    Write("out/scene.obj");
    EXPECT_FALSE(std::filesystem::exists(folder.Path("out/id_rsa")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("out/skin.png")));
    EXPECT_EQ(ftestobj::WithoutNameLines(message), "Texture file \"" + folder.Path("home/id_rsa") +
                           "\" not copied: it does not read as an image or a movie.\n"
                           "Texture file \"" + folder.Path("home/skin.png") +
                           "\" not copied: others may not read it (mode 0600).\n");
    const std::string mtl = ftestobj::ReadText(folder.Path("out/scene.mtl"));
    EXPECT_EQ(mtl.find("id_rsa"), std::string::npos) << mtl;
    EXPECT_EQ(mtl.find("skin.png"), std::string::npos) << mtl;
    EXPECT_NE(mtl.find("map_Kd wood.png\n"), std::string::npos) << mtl;
    struct stat status;
    ASSERT_EQ(stat(folder.Path("out/wood.png").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777 & ~0604u, 0u) << std::oct << status.st_mode;
    EXPECT_EQ(ftestobj::ReadText(folder.Path("out/wood.png")), ftestobj::ImageBytes("wood"));
}

// The material file is named after the output, with ".mtl" for its extension, whatever that is:
// an output without ".obj" has its materials too, and the library line never names the output
// itself nor a name with a blank (the line could not name it).
TEST_F(ObjWriter, TheMaterialFileTakesTheOutputsName)
{
    YRyxMesh* mesh = ftestobj::AddMesh(manager, Root(), "Plate", kWriterTriangle, {{0, 1, 2}});
    mesh->InitMaterialIndices(YRyxLayerElement::eAllSame);
    mesh->AM(Material("steel", 0.5), 0);
    const struct
    {
        const char* output;
        const char* library;
    } cases[] = {
        {"plate.txt", "plate.mtl"},         {"plate", "plate.mtl"},           {"plate.mtl", "plate1.mtl"},
        {"Plate.Obj.bak", "Plate.mtl.bak"}, {"my plate.obj", "my_plate.mtl"}, {"model.objects", "model.mtl"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.output);
        ftestobj::Folder own;
        const ftestobj::WriteResult result = ftestobj::WriteObj(manager, *scene, own.Path(c.output));
        ASSERT_TRUE(result.ok) << result.errorText;
        EXPECT_NE(ftestobj::ReadText(own.Path(c.output)).find(std::string("\nmtllib ") + c.library + "\n\n"),
                  std::string::npos);
        EXPECT_NE(ftestobj::ReadText(own.Path(c.library)).find("newmtl steel\n"), std::string::npos);
        EXPECT_EQ(own.Count(), 2u);
    }
}

// Exported again over the OBJ file, the material file it names is replaced when this writer made
// it: every export to one name does not add another. A file of the user's is never replaced.
TEST_F(ObjWriter, TheMaterialFileOfTheReplacedObjFileIsReplaced)
{
    YRyxMesh* mesh = ftestobj::AddMesh(manager, Root(), "Plate", kWriterTriangle, {{0, 1, 2}});
    mesh->InitMaterialIndices(YRyxLayerElement::eAllSame);
    YRyxMaterial* steel = Material("steel", 0.5);
    mesh->AM(steel, 0);
    ftestobj::WriteText(folder.Path("grid.mtl"), "newmtl theirs\n");
    const auto exportGrid = [&](const char* library)
    {
        SCOPED_TRACE(library);
        ASSERT_NE(Write("grid.obj").find(std::string("mtllib ") + library + "\n"), std::string::npos);
    };
    exportGrid("grid1.mtl");
    steel->SetDiffuse(YRyxColor(0.0, 0.25, 0.0));
    exportGrid("grid1.mtl");
    EXPECT_NE(ftestobj::ReadText(folder.Path("grid1.mtl")).find("Kd 0.000000 0.250000 0.000000\n"),
              std::string::npos)
        << "the materials of the second export";
    EXPECT_EQ(ftestobj::ReadText(folder.Path("grid.mtl")), "newmtl theirs\n");
    EXPECT_EQ(ftestobj::FileNames(folder.Path()),
              (std::vector<std::string>{"grid.mtl", "grid.obj", "grid1.mtl"}));

    // The file it names, rewritten by the user, is theirs now; so is a file of ours that the OBJ
    // file being replaced does not name.
    ftestobj::WriteText(folder.Path("grid1.mtl"), "newmtl edited\n");
    exportGrid("grid2.mtl");
    EXPECT_EQ(ftestobj::ReadText(folder.Path("grid1.mtl")), "newmtl edited\n");
    std::filesystem::rename(folder.Path("grid.obj"), folder.Path("other.obj"));
    exportGrid("grid3.mtl");
    EXPECT_EQ(ftestobj::FileNames(folder.Path()),
              (std::vector<std::string>{"grid.mtl", "grid.obj", "grid1.mtl", "grid2.mtl", "grid3.mtl",
                                        "other.obj"}));
}

// A failed write leaves the folder as it was: no temporary file, no material file and no texture
// copy of its own, the files there before untouched; it says which file failed and why.
TEST_F(ObjWriter, AFailedWriteRemovesWhatItMade)
{
    std::filesystem::create_directory(folder.Path("images"));
    ftestobj::WriteText(folder.Path("images/oak.png"), ftestobj::ImageBytes("oak"));
    YRyxMesh* mesh = ftestobj::AddMesh(manager, Root(), "Board", kWriterTriangle, {{0, 1, 2}});
    mesh->InitMaterialIndices(YRyxLayerElement::eAllSame);
    mesh->AM(Material("oak", 0.5), 0);
    mesh->InitTextureIndices(YRyxLayerElement::eAllSame);
    mesh->AT(Texture("oak", folder.Path("images/oak.png")), 0);
    ftestobj::AddCube(manager, Root(), "Cube", true);
    std::filesystem::create_directory(folder.Path("out"));

    // The OBJ file cannot be put in place (a folder took its name after it was created): the
    // material file and the texture copy, already in place, go again.
    YRyxWriterObj writer(manager);
    ASSERT_TRUE(writer.FileCreate(folder.Path("out/board.obj").c_str()));
    std::filesystem::create_directory(folder.Path("out/board.obj"));
    YStreamOptions* options = writer.GetWriteOptions();
    EXPECT_FALSE(writer.Write(*scene, options));
    options->Destroy(0);
    EXPECT_EQ(writer.GetLastErrorID(), YRyxWriter::eOutOfDiskSpace);
    EXPECT_STREQ(writer.GetLastErrorString(),
                 ("Cannot write file \"" + folder.Path("out/board.obj") + "\" (Is a directory).").c_str());
    writer.FileClose();
    EXPECT_EQ(ftestobj::FileNames(folder.Path("out")), (std::vector<std::string>{"board.obj"}));

    // A file size limit that the material file keeps within makes the OBJ file fail as it is put
    // in place (both are small enough to reach the disk only then), after the material file
    // replaced the earlier export's: that one is put back, and both files stay as they were.
    std::filesystem::remove(folder.Path("out/board.obj"));
    ASSERT_TRUE(ftestobj::WriteObj(manager, *scene, folder.Path("out/board.obj")).ok);
    const std::string obj = ftestobj::ReadText(folder.Path("out/board.obj"));
    const std::string mtl = ftestobj::ReadText(folder.Path("out/board.mtl"));
    ASSERT_LT(mtl.size(), 400u);
    ASSERT_GT(obj.size(), 400u);
    std::filesystem::remove(folder.Path("out/oak.png"));
    const ftestobj::WriteResult result =
        ftestobj::WriteObjWithinSize(manager, *scene, folder.Path("out/board.obj"), 400);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorText,
              "Cannot write file \"" + folder.Path("out/board.obj") + "\" (File too large).");
    EXPECT_EQ(ftestobj::FileNames(folder.Path("out")), (std::vector<std::string>{"board.mtl", "board.obj"}));
    EXPECT_EQ(ftestobj::ReadText(folder.Path("out/board.obj")), obj);
    EXPECT_EQ(ftestobj::ReadText(folder.Path("out/board.mtl")), mtl);
}

// A scene without anything an OBJ file holds, or whose meshes hold no face of three corners, is
// refused with the reason and the file stays; whatever is written, the reader reads.
TEST_F(ObjWriter, NothingToWriteIsRefusedAndWhatIsWrittenReads)
{
    const std::vector<YRyxVector4> nan = {{0, 0, 0, 1}, {std::nan(""), 0, 0, 1}, {0, -std::nan(""), 0, 1}};
    const char* const noGeometry =
        "the scene holds no mesh, NURBS surface or patch, and an OBJ file holds nothing else";
    const char* const noFace =
        "the scene's meshes hold no face of three corners, and an OBJ file without one reads as nothing";
    const struct
    {
        const char* name;
        std::function<void(YRyxSdkManager&, YRyxNode*)> build;
        const char* refusal; // null: written
        int nodes;           // read back
    } cases[] = {
        {"a node without geometry",
         [](YRyxSdkManager& m, YRyxNode* root) { root->AddChild(m.CreateYRyxNode("Empty")); }, noGeometry, 0},
        {"a mesh of points only",
         [](YRyxSdkManager& m, YRyxNode* root) { ftestobj::AddMesh(m, root, "Points", kWriterTriangle, {}); },
         noFace, 0},
        {"polygons of one and two corners",
         [](YRyxSdkManager& m, YRyxNode* root) {
             ftestobj::AddMesh(m, root, "Edges", kWriterTriangle, {{0, 1}, {2}});
         },
         noFace, 0},
        {"polygons naming missing points",
         [](YRyxSdkManager& m, YRyxNode* root) {
             ftestobj::AddMesh(m, root, "Stray", kWriterTriangle, {{0, 1, 7}, {-1, 0, 1}});
         },
         noFace, 0},
        {"an empty mesh beside a triangle",
         [](YRyxSdkManager& m, YRyxNode* root)
         {
             ftestobj::AddMesh(m, root, "Empty", {}, {});
             ftestobj::AddMesh(m, root, "Tri", kWriterTriangle, {{0, 1, 2}, {0, 1}});
         },
         nullptr, 1},
        {"points that are not numbers",
         [&nan](YRyxSdkManager& m, YRyxNode* root) {
             ftestobj::AddMesh(m, root, "Nan", nan, {{0, 1, 2}});
         },
         "node \"Nan\": its point 1 X is nan; an OBJ file holds numbers of at most 1e+30, and rotations of "
         "at most 1e+09 degrees",
         0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ftestobj::Folder own;
        YRyxSdkManager writing;
        YRyxScene* written = writing.CreateYRyxScene();
        c.build(writing, written->GetRootNode());
        ftestobj::WriteText(own.Path("kept.obj"), "v 0 0 0\n");
        const ftestobj::WriteResult result = ftestobj::WriteObj(writing, *written, own.Path("kept.obj"));
        if (c.refusal)
        {
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.error, YRyxWriter::eFileNotCreated);
            EXPECT_EQ(result.errorText, "Cannot write \"" + own.Path("kept.obj") + "\": " + c.refusal);
            EXPECT_EQ(ftestobj::ReadText(own.Path("kept.obj")), "v 0 0 0\n");
            EXPECT_EQ(own.Count(), 1u);
            continue;
        }
        ASSERT_TRUE(result.ok) << result.errorText;
        YRyxSdkManager reading;
        YRyxScene* read = reading.CreateYRyxScene();
        const ftestobj::ReadResult back = ftestobj::ReadObj(reading, *read, own.Path("kept.obj"));
        EXPECT_TRUE(back.ok) << back.errorText;
        EXPECT_EQ(read->GetRootNode()->GetChildCount(), c.nodes);
    }

    // A surface of one point, as read, leaves no face once it is triangles.
    ftestobj::ReadAlone surface(
        folder.Path("point.obj"),
        "v 0 0 0\ncstype rat bspline\ndeg 0 0\nsurf 0 1 0 1 1\nparm u 0 1\nparm v 0 1\nend\n");
    ASSERT_TRUE(surface.result.ok) << surface.result.errorText;
    const ftestobj::WriteResult result =
        ftestobj::WriteObj(surface.manager, *surface.scene, folder.Path("point2.obj"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorText, "Cannot write \"" + folder.Path("point2.obj") + "\": " + noFace);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("point2.obj")));
}

TEST_F(ObjWriter, TheExporterWritesThroughItsRow)
{
    YRyxFormats3D_Register();
    ftestobj::AddCube(manager, Root(), "Cube", false);
    YRyxExporter* exporter = manager.CreateYRyxExporter();
    ASSERT_TRUE(exporter->Initialize(folder.Path("exported.obj").c_str()));
    exporter->SetFileFormat(YRyxExporter::eOstalObj);
    YStreamOptions* options = exporter->GetExportOptions();
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(options->Is(YStreamOptionsObj::ClassId));
    EXPECT_EQ(static_cast<YStreamOptionsObj*>(options)->GetOption(3), 1);
    ASSERT_TRUE(exporter->Export(*scene, options));
    exporter->ReleaseExportOptions(options);
    EXPECT_NE(ftestobj::ReadText(folder.Path("exported.obj")).find("g Cube\nv 0.000000"), std::string::npos);
    manager.DestroyYRyxExporter(exporter);
}

TEST_F(ObjWriter, FailuresLeaveTheOldFile)
{
    ftestobj::AddCube(manager, Root(), "Cube", true);
    YRyxWriterObj writer(manager);
    YStreamOptions* other = new YStreamOptions;
    ASSERT_TRUE(writer.FileCreate(folder.Path("options.obj").c_str()));
    EXPECT_FALSE(writer.Write(*scene, other));
    EXPECT_EQ(writer.GetLastErrorID(), YRyxWriter::eStreamOptionsNotSet);
    other->Destroy(0);
    writer.FileClose();

    // Files that cannot be made: the reason is the system's.
    std::filesystem::create_directory(folder.Path("taken.obj"));
    ftestobj::WriteText(folder.Path("plain"), "");
    for (const auto& [name, reason] : {std::pair<std::string, std::string>{"taken.obj", "Is a directory"},
                                       {"plain/under.obj", "Not a directory"},
                                       {"missing/deeper/new.obj", "No such file or directory"},
                                       {"", "No such file or directory"}})
    {
        const std::string path = name.empty() ? name : folder.Path(name);
        EXPECT_FALSE(writer.FileCreate(path.c_str()));
        EXPECT_EQ(writer.GetLastErrorID(), YRyxWriter::eFileNotOpened);
        EXPECT_EQ(std::string(writer.GetLastErrorString()),
                  "Cannot open file \"" + path + "\" for writing (" + reason + ").");
    }

    // A file size limit makes the writes fail: error 3, and the file there before stays whole.
    ftestobj::WriteText(folder.Path("kept.obj"), "old content");
    const ftestobj::WriteResult result =
        ftestobj::WriteObjWithinSize(manager, *scene, folder.Path("kept.obj"), 200);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, YRyxWriter::eOutOfDiskSpace);
    EXPECT_EQ(ftestobj::ReadText(folder.Path("kept.obj")), "old content");
    // The refused write made no file either.
    EXPECT_EQ(ftestobj::FileNames(folder.Path()),
              (std::vector<std::string>{"kept.obj", "plain", "taken.obj"}));
}

} // namespace
