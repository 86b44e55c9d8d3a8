// The importer's DXF and 3DS rows: a file that holds nothing of the format is refused naming the
// file; and a refused read of any of the three formats (at the DXF reader's copy limit too) leaves
// the caller's scene as it was.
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

} // namespace
