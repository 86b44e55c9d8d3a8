// Baking shared by the writers: shapes at their default weights, skin links in the three link modes,
// the default global transform, the OBJ writer's use of both on points and normals, and the texture
// copy beside the output with what it refuses.
#include "formats3d/tests/yryxobjtest.h"
#include "formats3d/yryxbaking.h"
#include "geometry/yryxlink.h"
#include "geometry/yryxshape.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

using namespace ryxsdk_600;

namespace
{

// A manager and scene to bake in: a mesh node "Skin", bones and links to them.
struct BakingScene
{
    // A mesh node "Skin" of the given points under the root, with identity transforms.
    YRyxMesh* SkinMesh(const std::vector<YRyxVector4>& points)
    {
        return ftestobj::AddMesh(manager, scene->GetRootNode(), "Skin", points, {});
    }
    YRyxNode* Bone(const char* name, const YRyxVector4& translation, const YRyxVector4& rotation)
    {
        YRyxNode* node = manager.CreateYRyxNode(name);
        node->SetDefaultT(translation);
        node->SetDefaultR(rotation);
        scene->GetRootNode()->AddChild(node);
        return node;
    }
    // A link to the bone, bound at the origin, holding the points with their weights.
    YRyxLink* Link(YRyxMesh* mesh, YRyxNode* bone, YRyxLink::ELinkMode mode, const std::vector<std::pair<int, double>>& weights)
    {
        YRyxLink* link = manager.CreateYRyxLink();
        if (bone) link->SetLink(bone);
        link->SetLinkMode(mode);
        link->SetTransformMatrix(YRyxXMatrix());
        link->SetTransformLinkMatrix(YRyxXMatrix());
        for (const auto& [point, weight] : weights)
            link->AddControlPointIndex(point, weight);
        mesh->AddLink(link);
        return link;
    }

    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
};

std::string BakedPoints(const YRyxVector4* points, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += ftestobj::Vector(points[i], 4);
    return text;
}

class Baking : public ::testing::Test, public BakingScene
{
};

TEST_F(Baking, ShapesAddTheirWeightedOffsetsInAnyOrder)
{
    YRyxMesh* mesh = SkinMesh({{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}});
    const auto addShape = [&](const char* name, const std::vector<YRyxVector4>& points, double percent)
    {
        YRyxShape* shape = manager.CreateYRyxShape();
        shape->InitControlPoints(int(points.size()));
        for (size_t i = 0; i < points.size(); ++i)
            shape->GetControlPoints()[i] = points[i];
        const int index = mesh->AddShape(shape, name);
        mesh->SetDefaultShape(index, percent);
    };
    addShape("up", {{0, 2, 0, 1}, {1, 2, 0, 1}, {2, 2, 0, 1}}, 50);
    // Shorter than the mesh: the third point is left to the other shapes.
    addShape("out", {{0, 0, 4, 1}, {1, 0, 4, 1}}, 25);
    addShape("still", {{9, 9, 9, 1}, {9, 9, 9, 1}, {9, 9, 9, 1}}, 0);
    std::vector<YRyxVector4> points(mesh->GetControlPoints(), mesh->GetControlPoints() + 3);
    ComputeShapeDeformation(nullptr, mesh, points.data());
    EXPECT_EQ(BakedPoints(points.data(), 3), "(0.00000 1.00000 1.00000 1.00000)(1.00000 1.00000 1.00000 1.00000)"
                                        "(2.00000 1.00000 0.00000 1.00000)");
}

TEST(BakingLinks, InTheThreeModes)
{
    // Bone A turns a quarter around Z, bone B moves by 10 along X and C by 20 along Y.
    const struct
    {
        YRyxLink::ELinkMode mode;
        const char* expected;
    } cases[] = {
        // The sum of the weighted link matrices divided by the total weight: the average move.
        {YRyxLink::eNormalize, "(11.00000 2.00000 3.00000 0.00000)(6.00000 12.00000 3.00000 0.00000)(1.00000 2.00000 3.00000 1.00000)"},
        // The weighted moves plus the rest of the weight at the point itself.
        {YRyxLink::eTotal1, "(11.00000 2.00000 3.00000 0.00000)(3.50000 7.00000 3.00000 0.50000)(1.00000 2.00000 3.00000 1.00000)"},
        // One link after the other: A's quarter turn first, then B's move.
        {YRyxLink::eAdditive, "(8.00000 1.00000 3.00000 0.00000)(3.50000 7.00000 3.00000 0.00000)(1.00000 2.00000 3.00000 1.00000)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.mode));
        BakingScene baking;
        YRyxMesh* mesh = baking.SkinMesh({{1, 2, 3, 1}, {1, 2, 3, 1}, {1, 2, 3, 1}});
        YRyxNode* a = baking.Bone("A", YRyxVector4(0, 0, 0), YRyxVector4(0, 0, 90));
        YRyxNode* b = baking.Bone("B", YRyxVector4(10, 0, 0), YRyxVector4());
        YRyxNode* cNode = baking.Bone("C", YRyxVector4(0, 20, 0), YRyxVector4());
        if (c.mode == YRyxLink::eAdditive) baking.Link(mesh, a, c.mode, {{0, 1.0}});
        // Links without a node, weights of 0 and points outside the mesh change nothing.
        baking.Link(mesh, nullptr, c.mode, {{0, 1.0}});
        baking.Link(mesh, b, c.mode, {{0, 1.0}});
        baking.Link(mesh, b, c.mode, {{1, 0.25}, {2, 0.0}, {7, 1.0}});
        baking.Link(mesh, cNode, c.mode, {{1, 0.25}});
        YRyxXMatrix global;
        std::vector<YRyxVector4> points(mesh->GetControlPoints(), mesh->GetControlPoints() + 3);
        ComputeLinkDeformation(global, mesh, points.data());
        EXPECT_EQ(BakedPoints(points.data(), 3), c.expected);
    }
}

TEST_F(Baking, TheModeOfTheFirstLinkGovernsAll)
{
    YRyxMesh* mesh = SkinMesh({{0, 0, 0, 1}});
    YRyxNode* b = Bone("B", YRyxVector4(10, 0, 0), YRyxVector4());
    Link(mesh, b, YRyxLink::eNormalize, {{0, 0.5}});
    Link(mesh, b, YRyxLink::eTotal1, {});
    YRyxXMatrix global;
    YRyxVector4 point = mesh->GetControlPoints()[0];
    ComputeLinkDeformation(global, mesh, &point);
    EXPECT_EQ(ftestobj::Vector(point, 3), "(10.00000 0.00000 0.00000)") << "normalized (total1 would give 5)";
}

TEST_F(Baking, GlobalPositionsComeFromTheDefaultTransforms)
{
    YRyxNode* parent = Bone("Parent", YRyxVector4(1, 0, 0), YRyxVector4(0, 0, 90));
    YRyxNode* child = manager.CreateYRyxNode("Child");
    child->SetDefaultT(YRyxVector4(1, 0, 0));
    child->SetDefaultS(YRyxVector4(2, 2, 2));
    parent->AddChild(child);
    EXPECT_EQ(ftestobj::Vector(GetGlobalPosition(child).GetT(), 3), "(1.00000 1.00000 0.00000)");
    EXPECT_EQ(ftestobj::Vector(GetGlobalPosition(child).GetS(), 3), "(2.00000 2.00000 2.00000)");
    EXPECT_EQ(ftestobj::Vector(GetLocalPosition(child).GetT(), 3), "(1.00000 0.00000 0.00000)");

    YRyxXMatrix m;
    MatrixScale(m, 2.0);
    MatrixAddToDiagonal(m, 1.0);
    YRyxXMatrix n;
    MatrixScale(n, 0.5);
    MatrixAdd(m, n);
    EXPECT_EQ(static_cast<const double*>(m)[0], 3.5);
    EXPECT_EQ(static_cast<const double*>(m)[15], 3.5);
    EXPECT_EQ(static_cast<const double*>(m)[1], 0.0);
}

TEST_F(Baking, TheObjWriterBakesPointsAndNormals)
{
    YRyxMesh* mesh = SkinMesh({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}});
    mesh->BeginPolygon();
    for (int k : {0, 1, 2})
        mesh->AddPolygon(k);
    mesh->InitNormals(0);
    for (int i = 0; i < 3; ++i)
        mesh->GetNormals()[i] = YRyxVector4(0, 0, 1, 0);
    YRyxShape* shape = manager.CreateYRyxShape();
    shape->InitControlPoints(3);
    for (int i = 0; i < 3; ++i)
        shape->GetControlPoints()[i] = mesh->GetControlPoints()[i] + YRyxVector4(0, 0, 2, 0);
    mesh->SetDefaultShape(mesh->AddShape(shape, "lift"), 100);
    // Point 2 turns a quarter around Y with bone A.
    Link(mesh, Bone("A", YRyxVector4(), YRyxVector4(0, 90, 0)), YRyxLink::eNormalize, {{2, 1.0}});

    ftestobj::Folder folder;
    ASSERT_TRUE(ftestobj::WriteObj(manager, *scene, folder.Path("baked.obj")).ok);
    const std::string text = ftestobj::ReadText(folder.Path("baked.obj"));
    // The shape lifts every point (and leaves the normals alone); the link turns point 2 and its normal.
    EXPECT_NE(text.find("v 0.000000 0.000000 2.000000\nv 1.000000 0.000000 2.000000\nv 2.000000 1.000000 0.000000\n"
                        "vn 0.000000 0.000000 1.000000\nvn 0.000000 0.000000 1.000000\nvn 1.000000 0.000000 0.000000\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(ftestobj::Vector(mesh->GetControlPoints()[2], 3), "(0.00000 1.00000 0.00000)") << "the scene keeps its points";
    EXPECT_EQ(ftestobj::Vector(mesh->GetNormals()[2], 3), "(0.00000 0.00000 1.00000)") << "and its normals";

    // With the option off, nothing is baked.
    YRyxSdkManager own;
    YRyxScene* plain = own.CreateYRyxScene();
    YRyxMesh* unbaked = ftestobj::AddMesh(own, plain->GetRootNode(), "Skin", {{0, 0, 0, 1}}, {{0, 0, 0}});
    YRyxShape* lift = own.CreateYRyxShape();
    lift->InitControlPoints(1);
    lift->GetControlPoints()[0] = YRyxVector4(0, 0, 2, 1);
    unbaked->SetDefaultShape(unbaked->AddShape(lift, "lift"), 100);
    ASSERT_TRUE(ftestobj::WriteObj(own, *plain, folder.Path("plain.obj"), false, false).ok);
    EXPECT_NE(ftestobj::ReadText(folder.Path("plain.obj")).find("v 0.000000 0.000000 0.000000\n"), std::string::npos);
}

class TextureCopy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(folder.Path("source"));
        std::filesystem::create_directory(folder.Path("out"));
        ftestobj::WriteText(folder.Path("source/wood.png"), ftestobj::ImageBytes("wood"));
    }
    bool Copy(const std::string& texture)
    {
        message = "";
        return CopyTextureFile(folder.Path("out/scene.obj").c_str(), texture.c_str(), message);
    }
    std::vector<std::string> OutFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path("out")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    ftestobj::Folder folder;
    YString message;
};

TEST_F(TextureCopy, CopiesOnceAndNeverOverwrites)
{
    EXPECT_TRUE(Copy(folder.Path("source/wood.png")));
    EXPECT_STREQ(message, "");
    EXPECT_EQ(ftestobj::ReadText(folder.Path("out/wood.png")), ftestobj::ImageBytes("wood"));
    EXPECT_EQ(OutFiles(), std::vector<std::string>{"wood.png"}) << "no temporary file is left";

    ftestobj::WriteText(folder.Path("source/wood.png"), ftestobj::ImageBytes("newer wood"));
    EXPECT_TRUE(Copy(folder.Path("source/wood.png"))) << "present already";
    EXPECT_EQ(ftestobj::ReadText(folder.Path("out/wood.png")), ftestobj::ImageBytes("wood"));
    EXPECT_TRUE(Copy(folder.Path("out/wood.png"))) << "the texture in the output folder itself";
    EXPECT_STREQ(message, "");
}

TEST_F(TextureCopy, WhatCannotBeCopiedIsNotedOnce)
{
    const std::string missing = folder.Path("source/none.png");
    EXPECT_FALSE(Copy(missing));
    EXPECT_EQ(std::string(message.ToChars()), "Unable to locate texture file \"" + missing + "\".\n");

    // A pipe is neither read as a source (that would wait) nor written as a destination.
    ASSERT_EQ(mkfifo(folder.Path("source/pipe.png").c_str(), 0600), 0);
    EXPECT_FALSE(Copy(folder.Path("source/pipe.png")));
    EXPECT_EQ(std::string(message.ToChars()), "Unable to locate texture file \"" + folder.Path("source/pipe.png") + "\".\n");
    ASSERT_EQ(mkfifo(folder.Path("out/wood.png").c_str(), 0600), 0);
    EXPECT_FALSE(Copy(folder.Path("source/wood.png")));
    EXPECT_EQ(std::string(message.ToChars()), "Error writing texture file \"" + folder.Path("out/wood.png") + "\".\n");

    // A link in the output folder is not followed, even when it leads nowhere yet.
    ASSERT_EQ(symlink(folder.Path("elsewhere.png").c_str(), folder.Path("out/link.png").c_str()), 0);
    ftestobj::WriteText(folder.Path("source/link.png"), ftestobj::ImageBytes("link"));
    EXPECT_FALSE(Copy(folder.Path("source/link.png")));
    EXPECT_EQ(std::string(message.ToChars()), "Error writing texture file \"" + folder.Path("out/link.png") + "\".\n");
    EXPECT_FALSE(std::filesystem::exists(folder.Path("elsewhere.png")));

    // A name that is no file of the folder; one holding a control character, quoted on its line.
    for (const std::string& name : {std::string("source/.."), std::string("source/")})
    {
        EXPECT_FALSE(Copy(folder.Path(name))) << name;
        EXPECT_EQ(std::string(message.ToChars()).rfind("Error writing texture file \"", 0), 0u) << name;
    }
    EXPECT_FALSE(Copy(folder.Path("source/a\nb.png")));
    EXPECT_EQ(std::string(message.ToChars()),
              "Texture file \"a\\nb.png\" is not copied beside the file: a texture file's name there holds no control "
              "character.\n");
    EXPECT_EQ(OutFiles(), (std::vector<std::string>{"link.png", "wood.png"}));
}

// What reads as an image is copied, with no more permission bits than its source has; anything
// else, and a file others may not read, is refused with one note. A link is judged by what it
// leads to.
TEST_F(TextureCopy, OnlyWhatReadsAsAnImageIsCopied)
{
    const std::string tga = std::string("\0\0\x02\0\0\0\0\0\0\0\0\0\x02\0\x02\0\x18\0", 18) + "pixels";
    const std::string bmp = std::string("BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18) + "pixels";
    struct Case
    {
        const char* name;
        std::string bytes;
        bool image;
    };
    const Case cases[] = {
        {"a.png", ftestobj::ImageBytes(""), true},
        {"b.jpg", std::string("\xff\xd8\xff\xe0", 4) + "JFIF", true},
        {"c.tga", tga, true},
        {"d.bmp", bmp, true},
        {"e.tif", std::string("II*\0\x08\0\0\0", 8), true},
        {"f.png", "-----BEGIN OPENSSH PRIVATE KEY-----\n", false},
        {"g.bmp", "BM but only words\n", false},
        {"h.tga", "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string source = folder.Path(std::string("source/") + c.name);
        ftestobj::WriteText(source, c.bytes);
        ASSERT_EQ(chmod(source.c_str(), 0604), 0);
        EXPECT_EQ(Copy(source), c.image);
        struct stat status;
        EXPECT_EQ(stat(folder.Path(std::string("out/") + c.name).c_str(), &status) == 0, c.image);
        if (c.image)
        {
            EXPECT_STREQ(message, "");
            EXPECT_EQ(status.st_mode & 07777 & ~0604u, 0u) << std::oct << status.st_mode;
        }
        else
        {
            EXPECT_EQ(std::string(message.ToChars()),
                      "Texture file \"" + source + "\" not copied: it does not read as an image or a movie.\n");
        }
    }

    // A file others may not read goes wherever the export goes if copied: it is not, nor through a
    // link; a link to an image is followed.
    const std::string image = ftestobj::ImageBytes("private");
    struct PrivateCase
    {
        const char* name;
        mode_t mode;
        bool link;
        bool copied;
    };
    const PrivateCase privateCases[] = {
        {"own.png", 0600, false, false},  {"group.png", 0640, false, false},
        {"linkown.png", 0600, true, false}, {"linkpublic.png", 0644, true, true},
    };
    for (const PrivateCase& c : privateCases)
    {
        SCOPED_TRACE(c.name);
        const std::string named = folder.Path(std::string("source/") + c.name);
        const std::string target = c.link ? folder.Path(std::string("source/target_") + c.name) : named;
        ftestobj::WriteText(target, image);
        ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
        if (c.link)
        {
            ASSERT_EQ(symlink(target.c_str(), named.c_str()), 0);
        }
        bool refused = false;
        message = "";
        EXPECT_EQ(CopyTextureFile(folder.Path("out/scene.obj").c_str(), named.c_str(), message, &refused), c.copied);
        EXPECT_EQ(std::filesystem::exists(folder.Path(std::string("out/") + c.name)), c.copied);
        EXPECT_EQ(refused, !c.copied);
        if (!c.copied)
        {
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", unsigned(c.mode));
            EXPECT_EQ(std::string(message.ToChars()),
                      "Texture file \"" + named + "\" not copied: others may not read it (mode " + mode + ").\n");
        }
    }
}

} // namespace
