// The bytes the chunk layer writes: siblings ordered by rank with insertion order inside a rank, Puts
// that replace by name in place, lengths made exact after chunks read from a file changed, the release
// chunks and keyframe header, and node identifiers with parent fields.
#include "formats3d/tests/ytoolkit3dstest.h"

#include <gtest/gtest.h>

using namespace ryxsdk_600;
using ftest3ds::Chunk;

namespace
{
// The outline down to a depth.
std::string LayoutOutline(const ftest3ds::Bytes& file, int maxDepth)
{
    bool exact;
    std::string text;
    for (const ftest3ds::Listed& c : ftest3ds::List(file, exact))
        if (c.depth <= maxDepth)
        {
            char item[32];
            std::snprintf(item, sizeof item, "%s%d:%04X", text.empty() ? "" : " ", c.depth, c.id);
            text += item;
        }
    return exact ? text : text + " (inexact)";
}

// (identifier, parent field) of every keyframe node, in file order.
std::vector<std::pair<int, int>> LayoutNodeIds(const ftest3ds::Bytes& file)
{
    bool exact;
    std::vector<std::pair<int, int>> ids;
    for (const ftest3ds::Listed& c : ftest3ds::List(file, exact))
    {
        const unsigned char* data = file.data() + c.offset + 6;
        if (c.id == 0xB030) ids.push_back({int16_t(data[0] | data[1] << 8), 0});
        if (c.id == 0xB010)
        {
            const size_t name = strnlen(reinterpret_cast<const char*>(data), 11) + 1;
            ids.back().second = int16_t(data[name + 4] | data[name + 5] << 8);
        }
    }
    return ids;
}

class Toolkit3dsLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_kit.InitDatabase3ds(&m_database);
        m_kit.CreateNewDatabase3ds(m_database, eSceneDatabase3ds);
    }
    void TearDown() override
    {
        m_kit.ReleaseDatabase3ds(&m_database);
        EXPECT_FALSE(m_kit.HasError()) << m_kit.GetLastErrorText();
    }
    ftest3ds::Bytes Write() { return ftest3ds::WriteDatabase(m_kit, m_database, m_folder.Path("out.3ds")); }
    void PutMaterial(const char* name, float red)
    {
        material3ds* m = nullptr;
        m_kit.InitMaterial3ds(&m);
        SetName3ds(m->name, name);
        m->diffuse.r = red;
        m_kit.PutMaterial3ds(m_database, m);
        m_kit.ReleaseMaterial3ds(&m);
    }
    void PutObjectNode(const char* name, const char* instance, const char* parent)
    {
        objectmotion3ds* m = nullptr;
        m_kit.InitObjectMotion3ds(&m, 0, 0, 0, 0, 0);
        SetName3ds(m->name, name);
        SetName3ds(m->instance, instance);
        SetName3ds(m->parent, parent);
        m_kit.PutObjectMotion3ds(m_database, m);
        m_kit.ReleaseObjectMotion3ds(&m);
    }

    ftest3ds::Folder m_folder;
    YToolkit3ds m_kit;
    database3ds* m_database = nullptr;
};
} // namespace

// Put in the opposite of the file's order, the records come out by rank.
TEST_F(Toolkit3dsLayout, SiblingsByRankThenInsertion)
{
    kfsettings3ds* settings = nullptr;
    m_kit.InitKfSets3ds(&settings);
    settings->segmentInUse = 1;
    m_kit.PutKfSets3ds(m_database, settings);
    m_kit.ReleaseKfSets3ds(&settings);
    omnimotion3ds* omni = nullptr;
    m_kit.InitOmnilightMotion3ds(&omni, 0, 0);
    SetName3ds(omni->name, "Lamp");
    m_kit.PutOmnilightMotion3ds(m_database, omni);
    m_kit.ReleaseOmnilightMotion3ds(&omni);
    PutObjectNode("Box", "", "");
    cameramotion3ds* cameraNode = nullptr;
    m_kit.InitCameraMotion3ds(&cameraNode, 0, 0, 0, 0);
    SetName3ds(cameraNode->name, "Cam");
    m_kit.PutCameraMotion3ds(m_database, cameraNode);
    m_kit.ReleaseCameraMotion3ds(&cameraNode);
    camera3ds* camera = nullptr;
    m_kit.InitCamera3ds(&camera);
    SetName3ds(camera->name, "Cam");
    m_kit.PutCamera3ds(m_database, camera);
    m_kit.ReleaseCamera3ds(&camera);
    background3ds* background = nullptr;
    m_kit.InitBackground3ds(&background);
    background->inUse = eBackgroundGradient3ds;
    m_kit.PutBackground3ds(m_database, background);
    m_kit.ReleaseBackground3ds(&background);
    PutMaterial("Second", 0);
    mesh3ds* mesh = nullptr;
    m_kit.InitMeshObj3ds(&mesh, 3, 1, 0);
    SetName3ds(mesh->name, "Box");
    mesh->hidden = 1;
    mesh->fastDisplay = 1;
    m_kit.PutMesh3ds(m_database, mesh);
    m_kit.RelMeshObj3ds(&mesh);
    PutMaterial("First", 0);
    meshset3ds* set = nullptr;
    m_kit.InitMeshSet3ds(&set);
    m_kit.PutMeshSet3ds(m_database, set);
    m_kit.ReleaseMeshSet3ds(&set);

    const ftest3ds::Bytes file = Write();
    EXPECT_EQ(LayoutOutline(file, 2),
              "0:4D4D 1:0002 1:3D3D 2:3D3E 2:AFFF 2:AFFF 2:0100 2:1400 2:1420 2:1450 2:1460 2:1500 2:2100 2:1200 "
              "2:1300 2:1301 2:4000 2:4000 1:B000 2:B00A 2:B008 2:B009 2:B002 2:B004 2:B003 2:B005");
    // Within a named object the mesh comes first, then the flags; within a mesh the order of adding.
    EXPECT_NE(ftest3ds::Outline(file).find("2:4000 3:4100 4:4110 4:4160 4:4165 4:4120 3:4010 3:4014 1:B000"),
              std::string::npos)
        << ftest3ds::Outline(file);
}

// A Put of a name already there replaces that entry where it stands.
TEST_F(Toolkit3dsLayout, PutReplacesByNameInPlace)
{
    PutMaterial("A", 0.0f);
    PutMaterial("B", 0.0f);
    PutMaterial("A", 1.0f);
    ASSERT_EQ(m_kit.GetMaterialCount3ds(m_database), 2u);
    material3ds* m = nullptr;
    m_kit.GetMaterialByIndex3ds(m_database, 0, &m);
    EXPECT_STREQ(m->name, "A");
    EXPECT_EQ(m->diffuse.r, 1.0f);
    m_kit.ReleaseMaterial3ds(&m);

    light3ds* light = nullptr;
    m_kit.InitSpotlight3ds(&light);
    SetName3ds(light->name, "Thing");
    m_kit.PutSpotlight3ds(m_database, light);
    mesh3ds* mesh = nullptr;
    m_kit.InitMeshObj3ds(&mesh, 3, 1, 0);
    SetName3ds(mesh->name, "Thing");
    m_kit.PutMesh3ds(m_database, mesh);
    EXPECT_EQ(m_kit.GetMeshCount3ds(m_database), 1u);
    EXPECT_EQ(m_kit.GetSpotlightCount3ds(m_database), 0u);
    m_kit.RelMeshObj3ds(&mesh);
    m_kit.ReleaseLight3ds(&light);
}

// A file read in, changed and written out: every chunk whose content grew gets its true length.
TEST_F(Toolkit3dsLayout, LengthsMadeExactAfterAChange)
{
    const Chunk material{0xAFFF, {}, {{0xA000, ftest3ds::Str("Old")}}};
    const Chunk in{0x4D4D,
                   {},
                   {{0x3D3D, {}, {material, {0x2200, ftest3ds::Bytes{1, 2, 3}}}},
                    {0x7777, ftest3ds::Bytes{9, 9}}}};
    ftest3ds::WriteBytes(m_folder.Path("in.3ds"), ftest3ds::Encode(in));
    m_kit.ReleaseDatabase3ds(&m_database);
    m_database = ftest3ds::ReadDatabase(m_kit, m_folder.Path("in.3ds"));
    meshset3ds* set = nullptr;
    m_kit.InitMeshSet3ds(&set);
    m_kit.PutMeshSet3ds(m_database, set);
    m_kit.ReleaseMeshSet3ds(&set);

    using ftest3ds::F32;
    const ftest3ds::Bytes grey = ftest3ds::Cat({F32(0.39216f), F32(0.39216f), F32(0.39216f)});
    const Chunk expected{
        0x4D4D,
        {},
        {{0x0002, ftest3ds::U32(3)},
         {0x3D3D,
          {},
          {{0x3D3E, ftest3ds::U32(3)},
           material,
           {0x0100, F32(1)},
           {0x1400, F32(1)},
           {0x1420, ftest3ds::U16(512)},
           {0x1450, F32(3)},
           {0x1460, F32(1)},
           {0x1500, ftest3ds::Cat({F32(0), F32(0), F32(0)})},
           {0x2100, {}, {{0x0010, grey}, {0x0013, grey}}},
           {0x2200, ftest3ds::Bytes{1, 2, 3}}}},
         // A keyframe section made for the file: revision 5, no name, 30 frames.
         {0xB000, {}, {{0xB00A, ftest3ds::Cat({ftest3ds::U16(5), ftest3ds::Str(""), ftest3ds::U32(30)})}}},
         {0x7777, ftest3ds::Bytes{9, 9}}}};
    EXPECT_EQ(Write(), ftest3ds::Encode(expected));
}

// An existing keyframe header keeps its name and length; only its revision becomes 5.
TEST_F(Toolkit3dsLayout, KeyframeHeaderKeepsItsName)
{
    const Chunk in{0x4D4D,
                   {},
                   {{0xB000,
                     {},
                     {{0xB00A, ftest3ds::Cat({ftest3ds::U16(3), ftest3ds::Str("SCENE"), ftest3ds::U32(100)})}}}}};
    ftest3ds::WriteBytes(m_folder.Path("in.3ds"), ftest3ds::Encode(in));
    m_kit.ReleaseDatabase3ds(&m_database);
    m_database = ftest3ds::ReadDatabase(m_kit, m_folder.Path("in.3ds"));
    const Chunk expected{0x4D4D,
                         {},
                         {{0x0002, ftest3ds::U32(3)},
                          {0x3D3D, {}, {{0x3D3E, ftest3ds::U32(3)}}},
                          {0xB000,
                           {},
                           {{0xB00A, ftest3ds::Cat({ftest3ds::U16(5), ftest3ds::Str("SCENE"), ftest3ds::U32(100)})}}}}};
    EXPECT_EQ(Write(), ftest3ds::Encode(expected));
}

// Nodes are numbered in file order; a parent name finds the node of that name and instance name,
// or without a point the first node of that name without one; a name nothing matches gives -1.
TEST_F(Toolkit3dsLayout, NodeIdentifiersAndParentFields)
{
    PutObjectNode("$$$DUMMY", "A", "");
    PutObjectNode("$$$DUMMY", "B", "$$$DUMMY.A");
    PutObjectNode("Box", "", "$$$DUMMY.B");
    PutObjectNode("Box", "Two", "Box");
    PutObjectNode("Leaf", "", "Box.Two");
    PutObjectNode("Lost", "", "Nowhere");
    PutObjectNode("Self", "", "Self");
    const ftest3ds::Bytes file = Write();
    const std::vector<std::pair<int, int>> expected = {{0, -1}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, -1}, {6, -1}};
    EXPECT_EQ(LayoutNodeIds(file), expected);
}
