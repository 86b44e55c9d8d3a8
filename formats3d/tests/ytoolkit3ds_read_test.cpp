// Reading 3DS files: the colour and percentage rules, smoothing words, other roots, numbering of nodes
// without identifiers, damaged files that must fail cleanly, one context per file, and files replaced
// only by a whole write.
#include "formats3d/tests/ytoolkit3dstest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace ryxsdk_600;
using ftest3ds::Chunk;
using ftest3ds::F32;
using ftest3ds::Str;

namespace
{
std::string ReadDataPath(const std::string& name)
{
    return std::string(RYX_FORMATS3D_TEST_DATA) + "/" + name;
}

Chunk ReadScene(std::vector<Chunk> meshData, std::vector<Chunk> keyframes = {})
{
    Chunk root{0x4D4D, {}, {{0x3D3D, {}, std::move(meshData)}}};
    if (!keyframes.empty()) root.children.push_back({0xB000, {}, std::move(keyframes)});
    return root;
}

ftest3ds::Bytes Rgb24(int r, int g, int b)
{
    return {static_cast<unsigned char>(r), static_cast<unsigned char>(g), static_cast<unsigned char>(b)};
}

ftest3ds::Bytes RgbF(float r, float g, float b)
{
    return ftest3ds::Cat({F32(r), F32(g), F32(b)});
}

class Toolkit3dsRead : public ::testing::Test
{
protected:
    // Reads bytes as a file; the database stays for the test.
    void Load(const ftest3ds::Bytes& bytes)
    {
        ftest3ds::WriteBytes(m_folder.Path("in.3ds"), bytes);
        if (m_database) m_kit.ReleaseDatabase3ds(&m_database);
        m_database = ftest3ds::ReadDatabase(m_kit, m_folder.Path("in.3ds"));
    }
    void TearDown() override { m_kit.ReleaseDatabase3ds(&m_database); }

    ftest3ds::Folder m_folder;
    YToolkit3ds m_kit;
    database3ds* m_database = nullptr;
};
} // namespace

// Where a colour sits decides how 8-bit components are scaled; a gamma-corrected colour wins wherever
// it stands, and a light takes whichever of its two colours comes last.
TEST_F(Toolkit3dsRead, ColorRules)
{
    struct Case
    {
        const char* what;
        std::vector<Chunk> colors;
        float expected;
    };
    const Case cases[] = {
        {"8-bit", {{0x0011, Rgb24(255, 0, 0)}}, 255.0f},
        {"gamma 8-bit", {{0x0012, Rgb24(255, 0, 0)}}, 255.0f},
        {"float then gamma float", {{0x0010, RgbF(0.5f, 0, 0)}, {0x0013, RgbF(0.25f, 0, 0)}}, -0.25f},
        {"gamma float then float", {{0x0013, RgbF(0.25f, 0, 0)}, {0x0010, RgbF(0.5f, 0, 0)}}, -0.25f},
        {"8-bit then gamma 8-bit", {{0x0011, Rgb24(255, 0, 0)}, {0x0012, Rgb24(128, 0, 0)}}, 128.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Negative expectations are float colours, taken as they are; others are 8-bit values.
        auto expect = [&](float got, float divisor)
        { EXPECT_FLOAT_EQ(got, c.expected < 0 ? -c.expected : c.expected / divisor); };
        Load(ftest3ds::Encode(ReadScene({{0x2100, {}, c.colors}, {0x1200, {}, c.colors}})));
        meshset3ds* set = nullptr;
        m_kit.GetMeshSet3ds(m_database, &set);
        ASSERT_NE(set, nullptr);
        expect(set->ambientLight.r, 256.0f);
        m_kit.ReleaseMeshSet3ds(&set);
        background3ds* background = nullptr;
        m_kit.GetBackground3ds(m_database, &background);
        ASSERT_NE(background, nullptr);
        expect(background->solid.r, 255.0f);
        m_kit.ReleaseBackground3ds(&background);
    }
    // Material colours divide by 255 and must hold their 8-bit chunk.
    Load(ftest3ds::Encode(ReadScene({{0xAFFF,
                                      {},
                                      {{0xA000, Str("M")},
                                       {0xA020, {}, {{0x0011, Rgb24(255, 51, 0)}}},
                                       {0xA040, {}, {{0x0030, ftest3ds::U16(37)}}},
                                       {0xA050, {}, {{0x0031, F32(0.375f)}}},
                                       {0xA085, {}},
                                       {0x8004, ftest3ds::Bytes{1}}}}})));
    material3ds* m = nullptr;
    m_kit.GetMaterialByIndex3ds(m_database, 0, &m);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(m->diffuse.g, 0.2f);
    EXPECT_FLOAT_EQ(m->shininess, 0.37f);
    EXPECT_EQ(m->transparency, 0.375f);
    EXPECT_EQ(m->wireframe, 1);
    EXPECT_EQ(m->shading, 0); // wireframe clears the shading
    m_kit.ReleaseMaterial3ds(&m);
    // Light colours: the last of 0x0010 and 0x0011.
    for (const bool floatLast : {false, true})
    {
        std::vector<Chunk> colors = {{0x0010, RgbF(0.5f, 0, 0)}, {0x0011, Rgb24(255, 0, 0)}};
        if (floatLast) std::swap(colors[0], colors[1]);
        Load(ftest3ds::Encode(ReadScene({{0x4000, Str("L"), {{0x4600, RgbF(0, 0, 0), colors}}}})));
        light3ds* light = nullptr;
        m_kit.GetOmnilightByIndex3ds(m_database, 0, &light);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->color.r, floatLast ? 0.5f : 1.0f);
        m_kit.ReleaseLight3ds(&light);
    }
    EXPECT_FALSE(m_kit.HasError()) << m_kit.GetLastErrorText();
}

// Smoothing words have no count: one per face, never more, zeros for faces the chunk lacks.
TEST_F(Toolkit3dsRead, SmoothingWordsFollowTheFaces)
{
    const ftest3ds::Bytes faces = ftest3ds::Cat({ftest3ds::U16(5), ftest3ds::Bytes(40, 0)});
    for (const int words : {5, 3, 8})
    {
        SCOPED_TRACE(words);
        ftest3ds::Bytes smoothing;
        for (int k = 0; k < words; ++k)
            smoothing = ftest3ds::Cat({smoothing, ftest3ds::U32(uint32_t(1) << k)});
        Load(ftest3ds::Encode(
            ReadScene({{0x4000, Str("M"), {{0x4100, {}, {{0x4120, faces, {{0x4150, smoothing}}}}}}}})));
        mesh3ds* mesh = nullptr;
        m_kit.GetMeshByIndex3ds(m_database, 0, &mesh);
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->smoothing.size(), 5u);
        EXPECT_EQ(mesh->smoothing[2], words > 2 ? 4u : 0u);
        EXPECT_EQ(mesh->smoothing[4], words > 4 ? 16u : 0u);
        m_kit.RelMeshObj3ds(&mesh);
    }
    EXPECT_FALSE(m_kit.HasError()) << m_kit.GetLastErrorText();
}

// Material, project and scene roots are read; any other root leaves the database empty without an
// error, and the records handed to it keep what they held.
TEST_F(Toolkit3dsRead, Roots)
{
    const Chunk material{0xAFFF, {}, {{0xA000, Str("M")}, {0xA020, {}, {{0x0011, Rgb24(1, 2, 3)}}}}};
    Load(ftest3ds::Encode({0x3DAA, {}, {material}}));
    EXPECT_EQ(m_kit.GetMaterialCount3ds(m_database), 1u);
    Load(ftest3ds::Encode({0xC23D, {}, {{0x3D3D, {}, {material}}}}));
    EXPECT_EQ(m_kit.GetMaterialCount3ds(m_database), 1u);
    Load(ftest3ds::Encode({0x1234, {}, {{0x3D3D, {}, {material}}}}));
    EXPECT_FALSE(m_kit.HasError());
    EXPECT_EQ(m_kit.GetMaterialCount3ds(m_database), 0u);
    meshset3ds* set = nullptr;
    m_kit.InitMeshSet3ds(&set);
    set->masterScale = 7;
    m_kit.GetMeshSet3ds(m_database, &set);
    EXPECT_EQ(set->masterScale, 7);
    m_kit.ReleaseMeshSet3ds(&set);
    EXPECT_FALSE(m_kit.HasError()) << m_kit.GetLastErrorText();
}

// Without an identifier on every node, the nodes count in file order (the ambient node takes none)
// and parent fields refer to those numbers.
TEST_F(Toolkit3dsRead, NodesWithoutIdentifiersCountInFileOrder)
{
    auto header = [](const char* name, int parent)
    { return Chunk{0xB010, ftest3ds::Cat({Str(name), ftest3ds::U16(0), ftest3ds::U16(0), ftest3ds::U16(uint16_t(parent))})}; };
    Load(ftest3ds::Encode(ReadScene({}, {{0xB001, {}, {header("$AMBIENT$", -1)}},
                                         {0xB002, {}, {header("Root", -1), {0xB011, Str("I")}}},
                                         {0xB002, {}, {header("Child", 0)}},
                                         {0xB002, {}, {{0xB030, ftest3ds::U16(7)}, header("Grand", 1)}}})));
    objectmotion3ds* m = nullptr;
    m_kit.GetObjectMotionByIndex3ds(m_database, 1, &m);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->parent, "Root.I");
    m_kit.GetObjectMotionByIndex3ds(m_database, 2, &m);
    EXPECT_STREQ(m->parent, "Child");
    m_kit.ReleaseObjectMotion3ds(&m);
    EXPECT_FALSE(m_kit.HasError()) << m_kit.GetLastErrorText();
}

// Damaged files: an error with the right id, never a crash; reading a good file afterwards works in
// a context of its own.
TEST_F(Toolkit3dsRead, BadFilesFailCleanly)
{
    struct Case
    {
        const char* file;
        int error;
    };
    const Case cases[] = {
        {"scene_bad_short_header.3ds", eReadFailed3ds},
        {"scene_bad_length_past_parent.3ds", eReadFailed3ds},
        {"scene_bad_long_name.3ds", eStringTooLong3ds},
        {"scene_bad_unknown_material_chunk.3ds", eInvalidChunk3ds},
        {"scene_bad_color_without_0011.3ds", eMissingChunk3ds},
        {"scene_bad_huge_key_count.3ds", eReadFailed3ds},
        {"scene_bad_deep_nesting.3ds", eReadFailed3ds},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        YToolkit3ds kit;
        database3ds* database = ftest3ds::ReadDatabase(kit, ReadDataPath(c.file));
        ftest3ds::GetEverything(kit, database);
        EXPECT_TRUE(kit.HasError());
        EXPECT_EQ(kit.GetErrorId(kit.GetErrorCount() - 1), c.error) << kit.GetLastErrorText();
        kit.ReleaseDatabase3ds(&database);
        // The flag is this context's alone.
        YToolkit3ds next;
        database = ftest3ds::ReadDatabase(next, ReadDataPath("scene.3ds"));
        EXPECT_GT(ftest3ds::GetEverything(next, database), 10);
        EXPECT_FALSE(next.HasError()) << next.GetLastErrorText();
        next.ReleaseDatabase3ds(&database);
    }
    // Inside a context the flag stays until cleared; the ignore flag lets callers carry on.
    m_kit.OpenFile3ds(m_folder.Path("missing.3ds").c_str(), "rb");
    EXPECT_TRUE(m_kit.HasError());
    EXPECT_EQ(m_kit.GetErrorId(0), eOpenFailed3ds);
    m_kit.ignoreftkerr3ds = 1;
    EXPECT_FALSE(m_kit.HasError());
    m_kit.ignoreftkerr3ds = 0;
    m_kit.ClearErrors();
    EXPECT_FALSE(m_kit.HasError());
    EXPECT_STREQ(m_kit.GetLastErrorText(), "");
    EXPECT_EQ(m_kit.OpenFile3ds(m_folder.Path("x.3ds").c_str(), "r+"), nullptr);
    EXPECT_EQ(m_kit.GetErrorId(0), eBadArgument3ds);
}

// The target is replaced only by a whole write closed without an error; otherwise it and its folder
// stay as they were. The handle carries the target's name.
TEST_F(Toolkit3dsRead, TargetReplacedOnlyByAWholeWrite)
{
    const std::string target = m_folder.Path("scene.3ds");
    const ftest3ds::Bytes old = {1, 2, 3};
    ftest3ds::WriteBytes(target, old);
    chmod(target.c_str(), 0640);
    database3ds* database = nullptr;
    auto attempt = [&](bool failWrite, bool closeFile)
    {
        YToolkit3ds kit;
        kit.InitDatabase3ds(&database);
        if (!failWrite) kit.CreateNewDatabase3ds(database, eSceneDatabase3ds);
        file3ds* file = kit.OpenFile3ds(target.c_str(), "wb");
        EXPECT_STREQ(file->GetFileName(), target.c_str());
        kit.WriteDatabase3ds(file, database); // an empty database fails
        EXPECT_EQ(kit.HasError(), failWrite);
        if (closeFile) kit.CloseAllFiles3ds();
        kit.ReleaseDatabase3ds(&database);
    };
    attempt(true, true);
    EXPECT_EQ(ftest3ds::ReadBytes(target), old);
    attempt(false, false); // the context ended with the file open
    EXPECT_EQ(ftest3ds::ReadBytes(target), old);
    EXPECT_EQ(m_folder.Count(), 1u);
    attempt(false, true);
    const ftest3ds::Bytes written = ftest3ds::ReadBytes(target);
    EXPECT_EQ(ftest3ds::Outline(written), "0:4D4D 1:0002 1:3D3D 2:3D3E 1:B000 2:B00A");
    EXPECT_EQ(m_folder.Count(), 1u);
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}
