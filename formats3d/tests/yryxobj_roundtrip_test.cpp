// OBJ round trips: a scene read from an OBJ file (or built), written by the writer and read again has
// the same meshes, faces, positions, normals, texture coordinates, materials and texture files.
#include "formats3d/tests/yryxobjtest.h"

#include <functional>

#include <gtest/gtest.h>

using namespace ryxsdk_600;

namespace
{

const char kRoundTripLibrary[] = "newmtl wood\nKd 0.5 0.25 0\nNs 20\nmap_Kd wood.png\n"
                                 "newmtl red\nKa 0.1 0 0\nKd 1 0 0\nKs 0.5 0.5 0.5\nd 0.75\n";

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
};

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

        std::filesystem::create_directory(folder.Path("out"));
        ASSERT_TRUE(ftestobj::WriteObj(manager, *first, folder.Path("out/copy.obj")).ok);
        YRyxSdkManager again;
        YRyxScene* second = again.CreateYRyxScene();
        const ftestobj::ReadResult read = ftestobj::ReadObj(again, *second, folder.Path("out/copy.obj"));
        ASSERT_TRUE(read.ok) << read.errorText;
        EXPECT_EQ(ftestobj::DescribeScene(*second), expected);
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
    const auto expected = ftestobj::DescribeScene(*scene);

    ftestobj::Folder folder;
    ASSERT_TRUE(ftestobj::WriteObj(manager, *scene, folder.Path("cube.obj")).ok);
    YRyxSdkManager again;
    YRyxScene* second = again.CreateYRyxScene();
    ASSERT_TRUE(ftestobj::ReadObj(again, *second, folder.Path("cube.obj")).ok);
    EXPECT_EQ(ftestobj::DescribeScene(*second), expected);
    EXPECT_NEAR(ftestobj::FindNode(*second, "Cube")->GetMesh()->GM(1, 0)->GetDiffuse().mRed, 0.125, 1e-6);
}

} // namespace
