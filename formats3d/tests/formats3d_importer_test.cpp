// The importer's DXF and 3DS rows: a file that holds nothing of the format is refused naming the
// file; a refused read of any of the three formats (at the DXF reader's copy limit too, or of a file
// of the format that holds nothing it reads) leaves the caller's scene as it was; the entities a DXF
// read passes over reach the importer's message.
#include "formats3d/tests/yryxdxftest.h"
#include "formats3d/tests/yryxobjtest.h"
#include "formats3d/yryxformats3d.h"
#include "io/tests/yryximportstate.h"
#include "io/yryximporter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace ryxsdk_600;

std::string Formats3dData(const char* name)
{
    return std::string(RYX_FORMATS3D_TEST_DATA) + "/" + name;
}

TEST(Formats3dImporterRows, NothingOfTheFormatIsRefused)
{
    ftestobj::Folder folder;
    const std::vector<std::string> files = importstate::WriteNothingOfAFormat(folder.Path(""));
    YRyxFormats3D_Register();
    YRyxSdkManager manager;
    for (int row : {int(YRyxImporter::eAutocadDxf), int(YRyxImporter::e3DStudio3ds)})
    {
        std::vector<std::string> others = files;
        // Each format's file read as the other.
        others.push_back(row == YRyxImporter::eAutocadDxf ? Formats3dData("scene_small.3ds")
                                                          : Formats3dData("dxf/sweep.dxf"));
        for (const std::string& path : others)
        {
            SCOPED_TRACE(YRyxImporter::GetFileFormatDescription(row));
            EXPECT_EQ(importstate::RefusalFault(importstate::ImportIntoContent(manager, row, path), path), "") << path;
        }
    }
}

// A damaged file of each format, read into a scene with content: refused, the scene as it was. The
// DXF reader had made its reference node, and at its copy limit the copies made so far (empty leaf
// blocks here: a node per copy would cost the test seconds).
TEST(Formats3dImporterRows, ARefusedReadLeavesTheSceneAsItWas)
{
    ftestobj::Folder folder;
    std::string blocks = ftestdxf::Pairs({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "Outer"}});
    for (int i = 0; i < 100; ++i)
        blocks += ftestdxf::Pairs({{0, "INSERT"}, {2, "Mid"}});
    blocks += ftestdxf::Pairs({{0, "ENDBLK"}, {0, "BLOCK"}, {2, "Mid"}});
    for (int i = 0; i < 100; ++i)
        blocks += ftestdxf::Pairs({{0, "INSERT"}, {2, "Leaf"}});
    blocks += ftestdxf::Pairs({{0, "ENDBLK"}, {0, "BLOCK"}, {2, "Leaf"}, {0, "ENDBLK"},
                               {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"}, {2, "Outer"},
                               {0, "ENDSEC"}, {0, "EOF"}});
    const std::string copies = folder.Path("copies.dxf");
    std::ofstream(copies, std::ios::binary) << blocks;
    const struct
    {
        int row;
        std::string path;
    } cases[] = {
        {YRyxImporter::eAutocadDxf, Formats3dData("dxf/reader_bad_cut_pair.dxf")},
        {YRyxImporter::eAutocadDxf, copies},
        {YRyxImporter::e3DStudio3ds, Formats3dData("scene_bad_length_past_parent.3ds")},
        {YRyxImporter::eOstalObj, Formats3dData("obj/scene_bad_short_vertex.obj")},
    };
    YRyxFormats3D_Register();
    YRyxSdkManager manager;
    for (const auto& c : cases)
    {
        EXPECT_EQ(importstate::RefusalFault(importstate::ImportIntoContent(manager, c.row, c.path), c.path), "")
            << c.path;
    }
}

// Files of the format that hold nothing a read takes, read through the importer into a scene with
// content: refused, naming the file, with the scene as it was.
TEST(Formats3dImporterRows, FilesThatHoldNothingAreRefused)
{
    ftestobj::Folder folder;
    const auto put = [&](const char* name, const std::string& bytes)
    {
        std::ofstream(folder.Path(name), std::ios::binary) << bytes;
        return folder.Path(name);
    };
    const ftest3ds::Bytes root =
        ftest3ds::Encode(ftest3ds::Chunk(0x4D4D, {}, {ftest3ds::Chunk(0x0002, ftest3ds::U32(3))}));
    const struct
    {
        int row;
        std::string path;
        const char* cause;
    } cases[] = {
        {YRyxImporter::eAutocadDxf,
         put("header.dxf",
             ftestdxf::Pairs(
                 {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1009"}, {0, "ENDSEC"}, {0, "EOF"}})),
         "no entity: the file ends (\"EOF\") without an ENTITIES section"},
        {YRyxImporter::eAutocadDxf,
         put("empty.dxf", ftestdxf::Pairs({{0, "SECTION"}, {2, "ENTITIES"}, {0, "ENDSEC"}, {0, "EOF"}})),
         "no entity: the ENTITIES section is empty"},
        {YRyxImporter::eAutocadDxf,
         put("unread.dxf", ftestdxf::Pairs({{0, "SECTION"},
                                            {2, "ENTITIES"},
                                            {0, "MESH"},
                                            {0, "LWPOLYLINE"},
                                            {0, "ENDSEC"},
                                            {0, "EOF"}})),
         "passed over: 1 LWPOLYLINE, 1 MESH"},
        {YRyxImporter::e3DStudio3ds, put("root.3ds", std::string(root.begin(), root.end())),
         "no object: the scene chunk (0x4D4D) holds no mesh, light, camera, material or keyframe node"},
        {YRyxImporter::eOstalObj, put("corners.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf\n"),
         "a face (f) without any corner"},
        {YRyxImporter::eOstalObj, put("edges.obj", "v 0 0 0\nv 1 0 0\nf 1 2\n"), "no face or surface: "},
    };
    YRyxFormats3D_Register();
    YRyxSdkManager manager;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        const importstate::ImportResult result = importstate::ImportIntoContent(manager, c.row, c.path);
        EXPECT_EQ(importstate::RefusalFault(result, c.path), "");
        EXPECT_NE(result.text.find(c.cause), std::string::npos) << result.text;
    }
}

// The entities a DXF read passes over reach the importer's message, which the caller shows.
TEST(Formats3dImporterRows, EntitiesPassedOverReachTheImportersMessage)
{
    ftestobj::Folder folder;
    const std::string path = folder.Path("mixed.dxf");
    std::ofstream(path, std::ios::binary) << ftestdxf::Pairs({{0, "SECTION"},
                                                              {2, "ENTITIES"},
                                                              {0, "LWPOLYLINE"},
                                                              {0, "LINE"},
                                                              {11, "1"},
                                                              {0, "MESH"},
                                                              {0, "LWPOLYLINE"},
                                                              {0, "ENDSEC"},
                                                              {0, "EOF"}});
    YRyxFormats3D_Register();
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    YRyxImporter* importer = manager.CreateYRyxImporter();
    importer->SetFileFormat(YRyxImporter::eAutocadDxf);
    ASSERT_TRUE(importer->Initialize(path.c_str()));
    ASSERT_TRUE(importer->Import(*scene)) << importer->GetLastErrorString();
    YString message;
    importer->GetMessage(message);
    EXPECT_NE(std::string(message.ToChars())
                  .find("Entities passed over, of kinds not read: 2 LWPOLYLINE, 1 MESH\n"),
              std::string::npos)
        << message.ToChars();
    manager.DestroyYRyxImporter(importer);
}

} // namespace
