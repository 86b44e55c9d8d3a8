// OBJ round trips: a scene read from an OBJ file (or built), written by the writer and read again has
// the same meshes, faces, positions, normals, texture coordinates, materials and texture files.
#include "formats3d/tests/yryxobjtest.h"
#include "foundation/tests/corpusfolder.h"

#include <functional>

#include <gtest/gtest.h>

using namespace ryxsdk_600;

namespace
{

const char kRoundTripLibrary[] = "newmtl wood\nKd 0.5 0.25 0\nNs 20\nmap_Kd wood.png\n"
                                 "newmtl red\nKa 0.1 0 0\nKd 1 0 0\nKs 0.5 0.5 0.5\nd 0.75\n"
                                 "newmtl Red\nKd 0 0 1\n"
                                 "newmtl placed\nmap_Kd -s 2 3 1 -o 0.5 0.25 0 -bm 2 wood.png\n"
                                 "newmtl shifted\nmap_Kd -o 0.1 wood.png\n"
                                 "newmtl default\nKd 0 1 0\n";

const struct
{
    const char* name;
    const char* obj;
} kRoundTripCases[] = {
    {"materials, textures and normals",
     "mtllib rt.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
     "usemtl wood\ng board\nf 1/1/1 2/2/1 3/3/1\nf 1/1/1 3/3/1 4/4/1\n"
     "usemtl red\ng trim\nf 1/1/1 2/2/1 3/3/1 4/4/1\n"},
    {"smoothing groups without normals",
     "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
     "s 1\nf 1 4 3 2\nf 1 2 6 5\ns off\nf 5 6 7 8\ns 2\nf 2 3 7 6\nf 3 4 8 7\n"},
    {"groups, negative references and several libraries",
     "mtllib rt.mtl absent.mtl\nusemtl wood\ng left\nv 0 0 0\nv 2 0 0\nv 2 2 0\nv 0 2 0\nf -4 -3 -2 -1\n"
     "g right\nusemtl red\nv 5 0 0\nv 6 0 0\nv 6 1 0\nf -3 -2 -1\nusemtl missing\nf -1 -2 -3\n"},
    {"texture scale and offset",
     "mtllib rt.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\n"
     "g a\nusemtl placed\nf 1/1 2/2 3/3\ng b\nusemtl shifted\nf 1/1 2/2 3/3\n"
     "g c\nusemtl wood\nf 1/1 2/2 3/3\n"},
    {"names that differ in case",
     "mtllib rt.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
     "g Cube\nusemtl Red\nf 1 2 3\ng cube\nusemtl red\nf 1 3 4\ng Cube\nf 2 3 4\n"},
    {"texture coordinates of a group without a texture, written before the textured one",
     "mtllib rt.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\n"
     "g z\nusemtl wood\nf 1/1 2/2 3/3\ng a\nusemtl red\nf 1/3 2/2 3/1\n"},
    {"a material named default",
     "mtllib rt.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\ng a\nusemtl default\nf 1 2 3\ng b\nusemtl red\nf 1 2 3\n"},
    {"textured and untextured faces in one group",
     "mtllib rt.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\n"
     "g mixed\nusemtl wood\nf 1/1 2/2 3/3\nusemtl red\nf 1/1 3/3 4/2\nf 2 3 4\n"
     "g plain\nusemtl red\nf 1 2 4\n"},
};

// The copy's files and the write's message, written into their own folder.
struct RoundTripCopy
{
    std::string obj;
    std::string mtl;
    std::string message;
};

RoundTripCopy RoundTripWrite(YRyxSdkManager& manager, YRyxScene& scene, const std::string& folder)
{
    std::filesystem::create_directory(folder);
    const ftestobj::WriteResult written = ftestobj::WriteObj(manager, scene, folder + "/copy.obj");
    EXPECT_TRUE(written.ok) << written.errorText;
    RoundTripCopy copy{ftestobj::ReadText(folder + "/copy.obj"), std::string(), written.message};
    if (std::filesystem::exists(folder + "/copy.mtl")) copy.mtl = ftestobj::ReadText(folder + "/copy.mtl");
    return copy;
}

// Read, written, read again: the same scene; written again: the same files.
// A texture a file names beside it goes along to every next write of the scene read, as it went to
// the first: its copy lands beside each file written, whatever folder the program runs in.
TEST(ObjRoundTrip, ATextureGoesAlongToEveryNextWrite)
{
    ftestobj::Folder folder;
    std::filesystem::create_directory(folder.Path("source"));
    ftestobj::WriteText(folder.Path("source/rt.mtl"), kRoundTripLibrary);
    ftestobj::WriteText(folder.Path("source/wood.png"), ftestobj::ImageBytes("wood"));
    ftestobj::WriteText(folder.Path("source/source.obj"), kRoundTripCases[0].obj);
    std::string from = folder.Path("source/source.obj");
    for (const char* next : {"first", "second", "third"})
    {
        SCOPED_TRACE(next);
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        ASSERT_TRUE(ftestobj::ReadObj(manager, *scene, from).ok);
        const RoundTripCopy copy = RoundTripWrite(manager, *scene, folder.Path(next));
        EXPECT_EQ(ftestobj::ReadText(folder.Path(std::string(next) + "/wood.png")), ftestobj::ImageBytes("wood"))
            << copy.message;
        from = folder.Path(std::string(next) + "/copy.obj");
    }
}

TEST(ObjRoundTrip, ReadWriteRead)
{
    for (const auto& c : kRoundTripCases)
    {
        SCOPED_TRACE(c.name);
        ftestobj::Folder folder;
        ftestobj::WriteText(folder.Path("rt.mtl"), kRoundTripLibrary);
        ftestobj::WriteText(folder.Path("source.obj"), c.obj);
        YRyxSdkManager manager;
        YRyxScene* first = manager.CreateYRyxScene();
        ASSERT_TRUE(ftestobj::ReadObj(manager, *first, folder.Path("source.obj")).ok);
        const auto expected = ftestobj::DescribeScene(*first);
        ASSERT_FALSE(expected.empty());

        const RoundTripCopy copy = RoundTripWrite(manager, *first, folder.Path("out"));
        // Only the images missing here are noted: no texture without a file is named.
        EXPECT_EQ(copy.message.find("Error writing"), std::string::npos) << copy.message;
        YRyxSdkManager again;
        YRyxScene* second = again.CreateYRyxScene();
        const ftestobj::ReadResult read = ftestobj::ReadObj(again, *second, folder.Path("out/copy.obj"));
        ASSERT_TRUE(read.ok) << read.errorText;
        EXPECT_EQ(ftestobj::DescribeScene(*second), expected);

        const RoundTripCopy copyAgain = RoundTripWrite(again, *second, folder.Path("again"));
        EXPECT_EQ(copyAgain.obj, copy.obj);
        EXPECT_EQ(copyAgain.mtl, copy.mtl);
    }
}

TEST(ObjRoundTrip, ABuiltCubeWithMaterialsByPolygon)
{
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    YRyxNode* node = manager.CreateYRyxNode("Cube");
    YRyxMesh* cube = manager.CreateYRyxMesh();
    node->SetNodeAttribute(cube);
    scene->GetRootNode()->AddChild(node);
    YRyxMesh* source = ftestobj::AddCube(manager, scene->GetRootNode(), "Source", true);
    *cube = *source;
    manager.DestroyYRyxNode(ftestobj::FindNode(*scene, "Source"), true);
    YRyxMaterial* light = manager.CreateYRyxMaterial("light");
    YRyxMaterial* dark = manager.CreateYRyxMaterial("dark");
    dark->SetDiffuse(YRyxColor(0.125, 0.125, 0.125));
    cube->InitMaterialIndices(YRyxLayerElement::eByPolygon);
    cube->AM(light, 0);
    cube->AM(dark, 0);
    for (int p = 0; p < cube->GetPolygonCount(); ++p)
        cube->GetLayer(0)->GetMaterials()->mIndexArray.Add(p % 2);
    // UVs without a texture come back too.
    cube->InitTextureUVIndices(YRyxLayerElement::eByControlPoint);
    for (int i = 0; i < cube->GetControlPointsCount(); ++i)
        cube->AddTextureUV(YRyxVector2(0.125 * i, 1.0 - 0.125 * i));
    const auto expected = ftestobj::DescribeScene(*scene);

    ftestobj::Folder folder;
    ASSERT_TRUE(ftestobj::WriteObj(manager, *scene, folder.Path("cube.obj")).ok);
    YRyxSdkManager again;
    YRyxScene* second = again.CreateYRyxScene();
    ASSERT_TRUE(ftestobj::ReadObj(again, *second, folder.Path("cube.obj")).ok);
    EXPECT_EQ(ftestobj::DescribeScene(*second), expected);
    EXPECT_NEAR(ftestobj::FindNode(*second, "Cube")->GetMesh()->GM(1, 0)->GetDiffuse().mRed, 0.125, 1e-6);
}

// A node of a built scene: a triangle at x = its number, under the node numbered parent (-1 for
// the root), with the material named (none when null) of that diffuse red.
struct RoundTripNode
{
    int parent;
    const char* name;
    const char* material;
    double red;
    // Read back: the node's name and its material's.
    const char* nameRead;
    const char* materialRead;
};

// Built scenes whose names an OBJ file cannot hold as they are, or would merge: each node comes back
// as a mesh of its own, with a name of its own (as it was, where the file can hold it) and its own
// material; written again, the same files.
TEST(ObjRoundTrip, EveryNodeAndMaterialComesBackUnderANameOfItsOwn)
{
    const struct
    {
        const char* name;
        std::vector<RoundTripNode> nodes; // in the order the reader gives them back
    } cases[] = {
        {"names that differ in case",
         {{-1, "Cube", "Red", 0.25, "Cube", "Red"}, {-1, "cube", "red", 0.5, "cube", "red"}}},
        {"names met twice, and the name a number would give",
         {{-1, "Box", "wood", 0.25, "Box", "wood"},
          {-1, "Box1", "wood1", 0.5, "Box1", "wood1"},
          {1, "Box", "wood", 0.75, "Box2", "wood2"}}},
        {"blanks",
         {{-1, "a b c", "a b c", 0.25, "a_b_c", "a_b_c"},
          {-1, "a_b_c", "a b d", 0.5, "a_b_c1", "a_b_d"},
          {-1, "default", nullptr, 0.0, "default", "default1"}}},
        {"a material named default beside a mesh without one",
         {{-1, "a", nullptr, 0.0, "a", "default1"}, {-1, "b", "default", 0.5, "b", "default"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        std::vector<YRyxNode*> made;
        for (size_t i = 0; i < c.nodes.size(); ++i)
        {
            const RoundTripNode& n = c.nodes[i];
            const double x = double(i);
            YRyxNode* parent = n.parent < 0 ? scene->GetRootNode() : made[size_t(n.parent)];
            YRyxMesh* mesh = ftestobj::AddMesh(manager, parent, n.name,
                                               {{x, 0, 0, 1}, {x + 1, 0, 0, 1}, {x, 1, 0, 1}}, {{0, 1, 2}});
            made.push_back(parent->GetChild(parent->GetChildCount() - 1));
            mesh->InitNormals(0);
            for (int k = 0; k < 3; ++k)
                mesh->GetNormals()[k] = YRyxVector4(0, 0, 1, 0);
            if (!n.material) continue;
            // A new material each time, also of a name another has.
            YRyxMaterial* material = manager.CreateYRyxMaterial(n.material);
            material->SetDiffuse(YRyxColor(n.red, 0.0, 0.0));
            mesh->InitMaterialIndices(YRyxLayerElement::eAllSame);
            mesh->AM(material, 0);
        }
        ftestobj::Folder folder;
        const RoundTripCopy copy = RoundTripWrite(manager, *scene, folder.Path("out"));
        YRyxSdkManager again;
        YRyxScene* second = again.CreateYRyxScene();
        const ftestobj::ReadResult read = ftestobj::ReadObj(again, *second, folder.Path("out/copy.obj"));
        ASSERT_TRUE(read.ok) << read.errorText;
        YRyxNode* root = second->GetRootNode();
        ASSERT_EQ(root->GetChildCount(), int(c.nodes.size())) << copy.obj;
        for (size_t i = 0; i < c.nodes.size(); ++i)
        {
            const RoundTripNode& n = c.nodes[i];
            YRyxNode* node = root->GetChild(int(i));
            EXPECT_STREQ(node->GetNameWithoutNameSpacePrefix().ToChars(), n.nameRead);
            YRyxMesh* mesh = node->GetMesh();
            ASSERT_NE(mesh, nullptr);
            EXPECT_EQ(mesh->GetControlPoints()[0][0], double(i)) << "the node's own triangle";
            YRyxMaterial* material = mesh->GM(0, 0);
            ASSERT_NE(material, nullptr);
            EXPECT_STREQ(material->GetNameWithoutNameSpacePrefix().ToChars(), n.materialRead);
            if (n.material)
            {
                EXPECT_NEAR(material->GetDiffuse().mRed, n.red, 1e-6);
            }
        }
        const RoundTripCopy copyAgain = RoundTripWrite(again, *second, folder.Path("again"));
        EXPECT_EQ(copyAgain.obj, copy.obj);
        EXPECT_EQ(copyAgain.mtl, copy.mtl);
    }
}

// A normal is written unit once: read back and written again, its digits stay.
TEST(ObjRoundTrip, ANormalMadeUnitKeepsItsDigits)
{
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    YRyxMesh* mesh = ftestobj::AddMesh(manager, scene->GetRootNode(), "Tilted",
                                       {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}, {{0, 1, 2}});
    mesh->InitNormals(0);
    for (int i = 0; i < 3; ++i)
        mesh->GetNormals()[i] = YRyxVector4(0.01, 1.6, 1.0, 0.0);
    ftestobj::Folder folder;
    const RoundTripCopy copy = RoundTripWrite(manager, *scene, folder.Path("out"));
    ASSERT_NE(copy.obj.find("vn 0.005300 0.847986 0.529991\n"), std::string::npos) << copy.obj;
    YRyxSdkManager again;
    YRyxScene* second = again.CreateYRyxScene();
    ASSERT_TRUE(ftestobj::ReadObj(again, *second, folder.Path("out/copy.obj")).ok);
    EXPECT_EQ(RoundTripWrite(again, *second, folder.Path("again")).obj, copy.obj);
}

// What the writer writes, the reader reads, also past the 10,000 nodes a small file may make.
TEST(ObjRoundTrip, MoreNodesThanTheReadersFloorComeBack)
{
    const int count = YRyxReaderObj::kMaxNodes + 1;
    ftestobj::Folder folder;
    {
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        // The fewest bytes a node takes: one point, one face on it.
        for (int i = 0; i < count; ++i)
            ftestobj::AddMesh(manager, scene->GetRootNode(), "n", {{0, 0, 0, 1}}, {{0, 0, 0}});
        const ftestobj::WriteResult written = ftestobj::WriteObj(manager, *scene, folder.Path("many.obj"));
        ASSERT_TRUE(written.ok) << written.errorText;
    }
    YRyxSdkManager again;
    YRyxScene* second = again.CreateYRyxScene();
    const ftestobj::ReadResult read = ftestobj::ReadObj(again, *second, folder.Path("many.obj"));
    ASSERT_TRUE(read.ok) << read.errorText;
    EXPECT_EQ(second->GetRootNode()->GetChildCount(), count);
}

// The public files of other writers, read and written: read again, they hold what they held (their
// normals made unit), and written again, the files are the same.
TEST(ObjRoundTrip, PublicFilesComeBackAsTheyWereRead)
{
    const std::string corpus = CorpusFolder(RYX_CORPUS_DIR, "obj");
    if (corpus.empty()) GTEST_SKIP() << "no corpus";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus))
    {
        if (entry.path().extension() != ".obj") continue;
        SCOPED_TRACE(entry.path().filename().string());
        YRyxSdkManager manager;
        YRyxScene* first = manager.CreateYRyxScene();
        // The files that give nothing to read are the readers' tests.
        if (!ftestobj::ReadObj(manager, *first, entry.path().string()).ok) continue;
        ++files;
        ftestobj::Folder folder;
        const RoundTripCopy copy = RoundTripWrite(manager, *first, folder.Path("out"));
        YRyxSdkManager again;
        YRyxScene* second = again.CreateYRyxScene();
        const ftestobj::ReadResult read = ftestobj::ReadObj(again, *second, folder.Path("out/copy.obj"));
        ASSERT_TRUE(read.ok) << read.errorText;
        EXPECT_EQ(ftestobj::DescribeScene(*second, false), ftestobj::DescribeScene(*first, false));
        const RoundTripCopy copyAgain = RoundTripWrite(again, *second, folder.Path("again"));
        EXPECT_EQ(copyAgain.obj, copy.obj);
        EXPECT_EQ(copyAgain.mtl, copy.mtl);
    }
    CorpusFilesRead(corpus, files);
    EXPECT_EQ(files, 11);
}

} // namespace

// What of a texture an MTL map holds comes back (a clamp in both directions, a bump or spherical
// reflection map's use); what it holds not (a rotation, a clamp in one direction, a use it has no
// map for, a later layer) is named.
TEST(ObjRoundTrip, TexturePropertiesComeBackOrAreNamed)
{
    struct Case
    {
        const char* name;
        std::function<void(YRyxTexture&)> set;
        int layer;
        const char* said; // in the write's message; null for nothing
        bool clamped;     // read back
        int use = YRyxTexture::eStandard; // read back, of a texture that comes back
    };
    const Case cases[] = {
        {"clamped", [](YRyxTexture& t) { t.SetWrapMode(YRyxTexture::eClamp, YRyxTexture::eClamp); }, 0, nullptr, true},
        {"halfClamped", [](YRyxTexture& t) { t.SetWrapMode(YRyxTexture::eClamp, YRyxTexture::eRepeat); }, 0,
         "one direction clamped", false},
        {"turned", [](YRyxTexture& t) { t.SetRotation(0.0, 0.0, 30.0); }, 0, "its rotation", false},
        {"bumpy", [](YRyxTexture& t) { t.SetTextureUse(YRyxTexture::eBumpNormalMap); }, 0, nullptr, false,
         YRyxTexture::eBumpNormalMap},
        {"shiny", [](YRyxTexture& t) { t.SetTextureUse(YRyxTexture::eSphericalReflexionMap); }, 0, nullptr, false,
         YRyxTexture::eSphericalReflexionMap},
        {"shadowed", [](YRyxTexture& t) { t.SetTextureUse(YRyxTexture::eShadowMap); }, 0, "its use other than",
         false, -1},
        {"upper", [](YRyxTexture&) {}, 1, "on a layer after the first", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ftestobj::Folder folder;
        ftestobj::WriteText(folder.Path("map.png"), ftestobj::ImageBytes("map"));
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        YRyxMesh* mesh = ftestobj::AddMesh(manager, scene->GetRootNode(), "board",
                                           {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}}, {{0, 1, 2}});
        mesh->InitMaterialIndices(YRyxLayerElement::eAllSame);
        mesh->AM(manager.CreateYRyxMaterial("paint"), 0);
        mesh->InitTextureUVIndices(YRyxLayerElement::eByPolygonVertex);
        for (int corner = 0; corner < 3; ++corner)
        {
            mesh->AddTextureUV(YRyxVector2(0.25 * corner, 0.5));
            mesh->SetTextureUVIndex(0, corner, corner);
        }
        YRyxTexture* texture = manager.CreateYRyxTexture(c.name);
        texture->SetFileName(folder.Path("map.png").c_str());
        c.set(*texture);
        while (mesh->GetLayerCount() <= c.layer)
            mesh->CreateLayer();
        mesh->GetLayer(c.layer)->SetTextures(new YRyxLayerElementTexture);
        mesh->GetLayer(c.layer)->GetTextures()->mMappingMode = YRyxLayerElement::eAllSame;
        mesh->AT(texture, unsigned(c.layer));
        const RoundTripCopy copy = RoundTripWrite(manager, *scene, folder.Path("out"));
        if (c.said)
        {
            EXPECT_NE(copy.message.find("Texture \"" + std::string(c.name) + "\": " + c.said), std::string::npos)
                << copy.message;
        }
        else
            EXPECT_EQ(copy.message.find("Texture \"" + std::string(c.name) + "\": "), std::string::npos)
                << copy.message;
        EXPECT_EQ(copy.mtl.find("-clamp on") != std::string::npos, c.clamped) << copy.mtl;
        YRyxSdkManager again;
        YRyxScene* back = again.CreateYRyxScene();
        ASSERT_TRUE(ftestobj::ReadObj(again, *back, folder.Path("out/copy.obj")).ok);
        bool clamped = false;
        int use = -1;
        ftestobj::VisitNodes(*back,
                             [&](YRyxNode* node)
                             {
                                 if (YRyxMesh* m = node->GetMesh(); m && m->GTC(0) > 0)
                                 {
                                     clamped = m->GT(0, 0)->GetWrapModeU() == YRyxTexture::eClamp &&
                                               m->GT(0, 0)->GetWrapModeV() == YRyxTexture::eClamp;
                                     use = m->GT(0, 0)->GetTextureUse();
                                 }
                             });
        EXPECT_EQ(clamped, c.clamped);
        if (c.layer == 0)
        {
            EXPECT_EQ(use, c.use);
        }
    }
}
