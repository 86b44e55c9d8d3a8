// The DXF reader: entities into meshes in the three derivations, colours and materials, welding,
// blocks, polyfaces, and files that must fail cleanly or be read safely.
#include "formats3d/tests/yryxdxftest.h"
#include "formats3d/tests/yryxobjtest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

using namespace ryxsdk_600;
using ftestdxf::Pairs;

namespace
{

class DxfReader : public ::testing::Test
{
protected:
    void SetUp() override { scene = manager.CreateYRyxScene(); }

    ftestdxf::ReadResult Read(const std::string& text, YStreamOptionsDxf::EObjectDerivation derivation,
                              bool weld = true)
    {
        ftestdxf::ReadSettings settings;
        settings.derivation = derivation;
        settings.weld = weld;
        return ftestdxf::ReadDxfText(manager, *scene, text, settings);
    }
    std::vector<YRyxNode*> Nodes() { return ftestdxf::AllNodes(*scene); }

    YRyxSdkManager manager;
    YRyxScene* scene = nullptr;
};

std::string DxfEntities(const std::string& entities, const std::string& before = "")
{
    return before + Pairs({{0, "SECTION"}, {2, "ENTITIES"}}) + entities + Pairs({{0, "ENDSEC"}, {0, "EOF"}});
}

std::string DxfFace(const char* layer, std::initializer_list<const char*> coordinates, const char* color = nullptr)
{
    std::string text = Pairs({{0, "3DFACE"}, {8, layer}});
    if (color) text += Pairs({{62, color}});
    static const int kCodes[12] = {10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33};
    int i = 0;
    for (const char* c : coordinates)
        text += std::to_string(kCodes[i++]) + "\n" + c + "\n";
    return text;
}

void ExpectDxfPoint(const YRyxVector4& p, double x, double y, double z)
{
    EXPECT_DOUBLE_EQ(p[0], x);
    EXPECT_DOUBLE_EQ(p[1], y);
    EXPECT_DOUBLE_EQ(p[2], z);
}

TEST_F(DxfReader, LinesByEntityAreWireMeshesWithUniqueNames)
{
    const std::string line = Pairs({{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "2"}, {31, "3"}});
    const auto result = Read(DxfEntities(line + line + line), YStreamOptionsDxf::eByEntity);
    ASSERT_TRUE(result.ok) << result.errorText;
    const auto nodes = Nodes();
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(ftestdxf::ShortName(nodes[0]->GetName()), "LINE");
    EXPECT_EQ(ftestdxf::ShortName(nodes[1]->GetName()), "LINE1");
    EXPECT_EQ(ftestdxf::ShortName(nodes[2]->GetName()), "LINE2");
    YRyxMesh* mesh = nodes[0]->GetMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetControlPointsCount(), 2);
    ExpectDxfPoint(mesh->GetControlPoints()[0], 0, 0, 0);
    ExpectDxfPoint(mesh->GetControlPoints()[1], 1, 3, -2);
    EXPECT_EQ(ftestdxf::Polygons(mesh), (std::vector<std::vector<int>>{{0, 1, 0}}));
    EXPECT_EQ(nodes[0]->GetShadingMode(), YRyxNode::eShadingWire);
    EXPECT_EQ(mesh->GMC(0), 0);
}

TEST_F(DxfReader, FaceCornersAreReversedAndAFourthEqualToTheThirdGivesATriangle)
{
    for (auto derivation : {YStreamOptionsDxf::eByEntity, YStreamOptionsDxf::eByLayer, YStreamOptionsDxf::eByBlock})
    {
        SCOPED_TRACE(int(derivation));
        ftestdxf::ClearScene(manager, *scene);
        const auto result =
            Read(DxfEntities(DxfFace("A", {"0", "0", "0", "1", "0", "0", "1", "1", "0", "1", "1", "0"})), derivation);
        ASSERT_TRUE(result.ok) << result.errorText;
        const auto nodes = Nodes();
        ASSERT_EQ(nodes.size(), 1u);
        YRyxMesh* mesh = nodes[0]->GetMesh();
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->GetControlPointsCount(), 3);
        ExpectDxfPoint(mesh->GetControlPoints()[0], 1, 0, -1);
        ExpectDxfPoint(mesh->GetControlPoints()[1], 1, 0, 0);
        ExpectDxfPoint(mesh->GetControlPoints()[2], 0, 0, 0);
        EXPECT_EQ(ftestdxf::Polygons(mesh), (std::vector<std::vector<int>>{{0, 1, 2}}));
        EXPECT_EQ(ftestdxf::ShortName(nodes[0]->GetName()), derivation == YStreamOptionsDxf::eByEntity ? "3DFACE"
                                          : derivation == YStreamOptionsDxf::eByLayer ? "A"
                                                                                       : "ENTITIES");
    }
}

TEST(DxfReaderColor, TranslateColorTable)
{
    struct Case
    {
        int index;
        double r, g, b;
    };
    const Case cases[] = {
        {1, 1, 0, 0},   {2, 1, 1, 0},           {7, 1, 1, 1},     {8, 0.502, 0.502, 0.502}, {10, 1, 0, 0},
        {11, 1, 0.5, 0.5}, {12, 0.65, 0, 0},    {250, 0.33, 0.33, 0.33},
        {255, 5 * 0.134 + 0.33, 5 * 0.134 + 0.33, 5 * 0.134 + 0.33},
    };
    for (const Case& c : cases)
    {
        YRyxColor color;
        YRyxReaderDxf::TranslateColor(c.index, color);
        EXPECT_NEAR(color.mRed, c.r, 1e-12) << c.index;
        EXPECT_NEAR(color.mGreen, c.g, 1e-12) << c.index;
        EXPECT_NEAR(color.mBlue, c.b, 1e-12) << c.index;
    }
    // 171: B band of k = 0, odd: (0.5, 0.5, 1) at full brightness.
    YRyxColor color;
    YRyxReaderDxf::TranslateColor(171, color);
    EXPECT_NEAR(color.mRed, 0.5, 1e-12);
    EXPECT_NEAR(color.mGreen, 0.5, 1e-12);
    EXPECT_NEAR(color.mBlue, 1.0, 1e-12);
    // Outside the table the colour stays.
    for (int index : {0, 256, -5, 300})
    {
        YRyxColor unchanged(0.1, 0.2, 0.3);
        YRyxReaderDxf::TranslateColor(index, unchanged);
        EXPECT_EQ(unchanged.mRed, 0.1);
        EXPECT_EQ(unchanged.mBlue, 0.3);
    }
}

TEST_F(DxfReader, ColorsBecomeSharedMaterialsAndLayerColoursCarryOver)
{
    // Layer L1 is off with colour -3; L2 has no colour of its own and takes -3 too; L3 is 5.
    const std::string tables =
        Pairs({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, "X"}, {62, "9"},
               {0, "ENDTAB"}, {0, "TABLE"}, {2, "LAYER"}, {70, "3"}, {0, "LAYER"}, {2, "L1"}, {62, "-3"},
               {0, "LAYER"}, {2, "L2"}, {70, "0"}, {0, "LAYER"}, {2, "L3"}, {62, "5"}, {0, "ENDTAB"}, {0, "ENDSEC"}});
    const char* square[] = {"0", "0", "0", "1", "0", "0", "1", "1", "0", "0", "1", "0"};
    const auto face = [&](const char* layer, const char* color)
    { return DxfFace(layer, {square[0], square[1], square[2], square[3], square[4], square[5], square[6], square[7],
                             square[8], square[9], square[10], square[11]},
                     color); };
    const std::string entities = face("l1", "0") + face("L2", nullptr) + face("L3", "1") + face("L3", "256") +
                                 face("L4", "300") + face("L4", "-5") + face("L3", "10");
    const auto result = Read(DxfEntities(entities, tables), YStreamOptionsDxf::eByLayer);
    ASSERT_TRUE(result.ok) << result.errorText;
    const auto nodes = Nodes();
    ASSERT_EQ(nodes.size(), 4u);
    // Layers in name order without regard to case, named as first met.
    EXPECT_EQ(ftestdxf::ShortName(nodes[0]->GetName()), "l1");
    EXPECT_FALSE(nodes[0]->GetVisibility());
    EXPECT_EQ(ftestdxf::ShortName(nodes[1]->GetName()), "L2");
    EXPECT_FALSE(nodes[1]->GetVisibility());
    EXPECT_TRUE(nodes[2]->GetVisibility());
    YRyxMesh* l1 = nodes[0]->GetMesh();
    ASSERT_EQ(l1->GMC(0), 1);
    EXPECT_EQ(ftestdxf::ShortName(l1->GM(0, 0)->GetName()), "Material0");
    EXPECT_EQ(l1->GM(0, 0)->GetDiffuse().mGreen, 1.0); // index 3, green
    // L2 shares L1's material.
    ASSERT_EQ(nodes[1]->GetMesh()->GMC(0), 1);
    EXPECT_EQ(nodes[1]->GetMesh()->GM(0, 0), l1->GM(0, 0));
    // L3: colour 1, then 256 (the layer's 5), then 10, by polygon.
    YRyxMesh* l3 = nodes[2]->GetMesh();
    ASSERT_EQ(l3->GMC(0), 3);
    EXPECT_EQ(ftestdxf::ShortName(l3->GM(0, 0)->GetName()), "Material1");
    EXPECT_EQ(ftestdxf::ShortName(l3->GM(1, 0)->GetName()), "Material2");
    EXPECT_EQ(l3->GM(1, 0)->GetDiffuse().mBlue, 1.0);
    EXPECT_EQ(ftestdxf::ShortName(l3->GM(2, 0)->GetName()), "Material3");
    EXPECT_EQ(l3->GetMaterialMappingMode(), YRyxLayerElement::eByPolygon);
    // Colours 300 and -5 have no material, and no slot outside the 256 is touched.
    EXPECT_EQ(nodes[3]->GetMesh()->GMC(0), 0);
    EXPECT_EQ(nodes[3]->GetMesh()->GetPolygonCount(), 2);
}

TEST_F(DxfReader, MaterialDestroyedBetweenReadsIsMadeAgain)
{
    ftestobj::Folder folder;
    const std::string path = folder.Path("material.dxf");
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << DxfEntities(DxfFace("A", {"0", "0", "0", "1", "0", "0", "0", "1", "0"}, "1"));
    YRyxReaderDxf reader(manager);
    YStreamOptionsDxf* options = YStreamOptionsDxfCreate();
    options->SetOption(1, 0);
    ASSERT_TRUE(reader.FileOpen(path.c_str()));
    ASSERT_TRUE(reader.Read(*scene, options));
    YRyxMaterial* first = Nodes()[0]->GetMesh()->GM(0, 0);
    ASSERT_NE(first, nullptr);
    ftestdxf::ClearScene(manager, *scene);
    manager.DestroyYRyxMaterial(first);
    ASSERT_TRUE(reader.FileOpen(path.c_str()));
    ASSERT_TRUE(reader.Read(*scene, options));
    YRyxMaterial* second = Nodes()[0]->GetMesh()->GM(0, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ftestdxf::ShortName(second->GetName()), "Material1");
    options->Destroy(0);
}

TEST_F(DxfReader, WeldingMergesPointsWithinOneMillionth)
{
    struct Case
    {
        const char* shift;
        bool weld;
        int points;
    };
    const Case cases[] = {{"0.0000001", true, 4}, {"0.00001", true, 5}, {"0.0000001", false, 6}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shift);
        ftestdxf::ClearScene(manager, *scene);
        // Two triangles sharing the edge (1, 0)-(0, 1); one corner of the second moved by shift.
        const std::string text = DxfEntities(DxfFace("A", {"0", "0", "0", "1", "0", "0", "0", "1", "0", "0", "1", "0"}) +
                                             DxfFace("A", {"1", "0", "0", "1", "1", "0", c.shift, "1", "0", c.shift, "1", "0"}));
        const auto result = Read(text, YStreamOptionsDxf::eByLayer, c.weld);
        ASSERT_TRUE(result.ok) << result.errorText;
        const auto nodes = Nodes();
        ASSERT_EQ(nodes.size(), 1u);
        EXPECT_EQ(nodes[0]->GetMesh()->GetControlPointsCount(), c.points);
    }
}

TEST(DxfWeld, TheEarliestPointWithinTheToleranceWins)
{
    YDxfArrays arrays(true);
    EXPECT_EQ(arrays.Append(YRyxVector4(1.0, 0.0, 0.0)), 0);
    EXPECT_EQ(arrays.Append(YRyxVector4(1.0000009, 0.0, 0.0)), 1);
    EXPECT_EQ(arrays.Append(YRyxVector4(1.0000018, 0.0, 0.0)), 2);
    // Within reach of points 1 and 2 only, in a neighbouring cell.
    EXPECT_EQ(arrays.WeldOrAppend(YRyxVector4(1.0000017, 0.0, -0.0)), 1);
    EXPECT_EQ(arrays.WeldOrAppend(YRyxVector4(1.0000005, 0.0000009, 0.0)), 0);
    EXPECT_EQ(arrays.WeldOrAppend(YRyxVector4(1.0, 0.0000011, 0.0)), 3);
    // Far from 0, and not finite: exact or never.
    EXPECT_EQ(arrays.WeldOrAppend(YRyxVector4(1e300, -1e300, 1e20)), 4);
    EXPECT_EQ(arrays.WeldOrAppend(YRyxVector4(1e300, -1e300, 1e20)), 4);
    EXPECT_EQ(arrays.WeldOrAppend(YRyxVector4(NAN, 0.0, 0.0)), 5);
    EXPECT_EQ(arrays.WeldOrAppend(YRyxVector4(NAN, 0.0, 0.0)), 6);
}

TEST(DxfWeld, EdgeCasesOfTheCellsWeldAsTheToleranceSays)
{
    // Each point is welded in turn; expected is the index it gets (a new one when it is the next).
    const double big = 0x1p48 * 4e-6; // where the cells' rounding margin takes a quarter of a cell
    struct Case
    {
        const char* name;
        std::vector<YRyxVector4> points;
        std::vector<int> expected;
    };
    const auto at = [](double x, double y, double z) { return YRyxVector4(x, y, z, 1.0); };
    const Case cases[] = {
        {"coincident", {at(0.5, 10, -3), at(0.5, 10, -3), at(0.5, 10, -3)}, {0, 0, 0}},
        {"within on each axis", {at(0.5, 10, -3), at(0.5 + 0.9e-6, 10 - 0.9e-6, -3 + 0.9e-6)}, {0, 0}},
        {"outside on one axis", {at(0.5, 10, -3), at(0.5 + 0.9e-6, 10 + 1.1e-6, -3)}, {0, 1}},
        {"across a border of the cells", {at(2e-6 - 0.45e-6, 6e-6 + 0.45e-6, 0), at(2e-6 + 0.45e-6, 6e-6 - 0.45e-6, 0)}, {0, 0}},
        {"across a border, too far", {at(2e-6 - 0.6e-6, 0, 0), at(2e-6 + 0.6e-6, 0, 0)}, {0, 1}},
        {"on multiples of the cell", {at(4e-6, -8e-6, 12e-6), at(4e-6 - 0.9e-6, -8e-6 + 0.9e-6, 12e-6 - 0.9e-6)}, {0, 0}},
        // 2e-6 - 1e-6 is the tolerance exactly, and 2e-6 a border.
        {"exactly the tolerance, across a border", {at(1e-6, 2e-6, -1e-6), at(2e-6, 1e-6, -2e-6)}, {0, 0}},
        {"negative zero", {at(0, 0, 0), at(-0.0, -0.0, -0.0), at(-0.9e-6, 0.9e-6, -0.0), at(-1.1e-6, 0, 0)}, {0, 0, 0, 1}},
        {"negative coordinates", {at(-0.5, -10, -7.25), at(-0.5 - 0.9e-6, -10 + 0.9e-6, -7.25), at(-0.5 + 1.1e-6, -10, -7.25)}, {0, 0, 1}},
        {"the earliest of two in reach", {at(0, 0, 0), at(1.5e-6, 0, 0), at(0.8e-6, 0, 0), at(2.4e-6, 0, 0)}, {0, 1, 0, 1}},
        {"far from 0, an ulp or two apart",
         {at(big, 0, 0), at(std::nextafter(big, 2 * big), 0, 0), at(big + 4 * 0x1p-22, 0, 0), at(big + 5 * 0x1p-22, 0, 0)},
         {0, 0, 0, 1}},
        {"beyond the tolerance's ulp: exact only", {at(1e10, 0, 0), at(std::nextafter(1e10, 2e10), 0, 0), at(1e10, 0, 0)}, {0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YDxfArrays arrays(true);
        std::vector<YRyxVector4> kept;
        for (size_t i = 0; i < c.points.size(); ++i)
        {
            const int index = arrays.WeldOrAppend(c.points[i]);
            EXPECT_EQ(index, c.expected[i]) << "point " << i;
            if (index == int(kept.size())) kept.push_back(c.points[i]);
        }
        // Welded points keep the first one's position.
        ASSERT_EQ(arrays.mPoints.size(), kept.size());
        for (size_t i = 0; i < kept.size(); ++i)
            for (int a = 0; a < 3; ++a)
                EXPECT_EQ(std::bit_cast<uint64_t>(arrays.mPoints[i][a]), std::bit_cast<uint64_t>(kept[i][a])) << i;
    }
}

TEST(DxfWeld, PairsAcrossEveryPlaceInACellWeldAsTheToleranceSays)
{
    // A first point swept over a cell in 64 steps at several magnitudes, a second just within or
    // just beyond the tolerance from it, along one axis or all three, on either side.
    const double magnitudes[] = {0.0, 1.0, -1.0, 1e3, -7.5e5, 1e9, -1e9, 3e9};
    const double distances[] = {0.999e-6, -0.999e-6, 1.001e-6, -1.001e-6};
    for (const double magnitude : magnitudes)
        for (int step = 0; step < 64; ++step)
            for (const double distance : distances)
                for (const bool diagonal : {false, true})
                {
                    const double at = magnitude + step * (4e-6 / 64);
                    const YRyxVector4 first(at, -at, at * 0.5);
                    const YRyxVector4 second(first[0] + distance, first[1] + (diagonal ? distance : 0.0),
                                             first[2] - (diagonal ? distance : 0.0));
                    bool near = true;
                    for (int a = 0; a < 3; ++a)
                        near = near && std::fabs(first[a] - second[a]) <= 1e-6;
                    YDxfArrays arrays(true);
                    ASSERT_EQ(arrays.WeldOrAppend(first), 0);
                    ASSERT_EQ(arrays.WeldOrAppend(second), near ? 0 : 1)
                        << magnitude << " step " << step << " distance " << distance << (diagonal ? " diagonal" : "");
                }
}

TEST(DxfWeld, AgreesWithAScanOfEveryEarlierPoint)
{
    // Coordinates crowd around cell borders at several magnitudes, the coarse one and one just
    // below it included.
    std::mt19937 random(78);
    const double bases[] = {0.0, 1.0, -1.0, 4e-6, -8e-6, 1e3, 1e9, -1e9, 3e9};
    const auto coordinate = [&]
    {
        const double base = bases[random() % std::size(bases)];
        const double step = 0.5e-6 * (int(random() % 25) - 12);
        const double jitter = 1e-9 * (int(random() % 3) - 1);
        return base + step + jitter;
    };
    YDxfArrays arrays(true);
    std::vector<YRyxVector4> kept;
    for (int n = 0; n < 3000; ++n)
    {
        const YRyxVector4 point(coordinate(), coordinate(), coordinate());
        int expected = -1;
        for (size_t i = 0; i < kept.size() && expected < 0; ++i)
            if (std::fabs(kept[i][0] - point[0]) <= 1e-6 && std::fabs(kept[i][1] - point[1]) <= 1e-6 &&
                std::fabs(kept[i][2] - point[2]) <= 1e-6)
                expected = int(i);
        if (expected < 0)
        {
            expected = int(kept.size());
            kept.push_back(point);
        }
        ASSERT_EQ(arrays.WeldOrAppend(point), expected) << n << ": " << point[0] << " " << point[1] << " " << point[2];
    }
    EXPECT_LT(kept.size(), 3000u) << "some points were welded";
}

TEST_F(DxfReader, InsertScalesAndTurnsABlockAndNamesItUniquely)
{
    const std::string blocks =
        Pairs({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {8, "0"}, {2, "B"}, {70, "0"}, {10, "1"}, {20, "0"},
               {30, "0"}}) +
        DxfFace("0", {"1", "0", "0", "2", "0", "0", "2", "1", "0", "2", "1", "0"}) + Pairs({{0, "ENDBLK"}, {0, "ENDSEC"}});
    const std::string insert = Pairs({{0, "INSERT"}, {8, "0"}, {2, "B"}, {10, "5"}, {20, "6"}, {30, "7"}, {41, "2"},
                                      {42, "2"}, {43, "2"}, {50, "90"}});
    for (auto derivation : {YStreamOptionsDxf::eByEntity, YStreamOptionsDxf::eByLayer, YStreamOptionsDxf::eByBlock})
    {
        SCOPED_TRACE(int(derivation));
        ftestdxf::ClearScene(manager, *scene);
        const auto result = Read(DxfEntities(insert + insert, blocks), derivation);
        ASSERT_TRUE(result.ok) << result.errorText;
        const auto nodes = Nodes();
        ASSERT_EQ(nodes.size(), 2u);
        EXPECT_EQ(ftestdxf::ShortName(nodes[0]->GetName()), "B");
        EXPECT_EQ(ftestdxf::ShortName(nodes[1]->GetName()), "B1");
        YRyxVector4 v;
        ExpectDxfPoint(nodes[0]->GetDefaultS(v), 2, 2, 2);
        ExpectDxfPoint(nodes[0]->GetDefaultR(v), 0, 90, 0);
        ExpectDxfPoint(nodes[0]->GetDefaultT(v), 5, 7, -6);
        // The base point (1, 0, 0) is taken off inside the block.
        YRyxMesh* mesh = nodes[0]->GetMesh();
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->GetControlPointsCount(), 3);
        ExpectDxfPoint(mesh->GetControlPoints()[2], 0, 0, 0);
        ExpectDxfPoint(mesh->GetControlPoints()[0], 1, 0, -1);
    }
}

TEST_F(DxfReader, PolyfaceFacesAreReversedAndStrayIndicesDropped)
{
    std::string text = Pairs({{0, "POLYLINE"}, {8, "P"}, {66, "1"}, {70, "64"}, {71, "4"}, {72, "3"}});
    const char* corners[4][2] = {{"0", "0"}, {"1", "0"}, {"1", "1"}, {"0", "1"}};
    for (const auto& c : corners)
        text += Pairs({{0, "VERTEX"}, {8, "P"}, {10, c[0]}, {20, c[1]}, {30, "0"}, {70, "192"}});
    text += Pairs({{0, "VERTEX"}, {8, "P"}, {70, "128"}, {71, "1"}, {72, "-2"}, {73, "3"}, {74, "4"}});
    text += Pairs({{0, "VERTEX"}, {8, "P"}, {70, "128"}, {71, "1"}, {72, "2"}, {73, "9"}});
    text += Pairs({{0, "VERTEX"}, {8, "P"}, {70, "128"}, {71, "2147483647"}, {72, "-2147483648"}});
    text += Pairs({{0, "VERTEX"}, {8, "P"}, {70, "128"}, {71, "1"}, {72, "2"}});
    text += Pairs({{0, "SEQEND"}});
    for (auto derivation : {YStreamOptionsDxf::eByEntity, YStreamOptionsDxf::eByLayer, YStreamOptionsDxf::eByBlock})
    {
        SCOPED_TRACE(int(derivation));
        ftestdxf::ClearScene(manager, *scene);
        const auto result = Read(DxfEntities(text), derivation);
        ASSERT_TRUE(result.ok) << result.errorText;
        const auto nodes = Nodes();
        ASSERT_EQ(nodes.size(), 1u);
        YRyxMesh* mesh = nodes[0]->GetMesh();
        ASSERT_EQ(mesh->GetControlPointsCount(), 4);
        EXPECT_EQ(ftestdxf::Polygons(mesh), (std::vector<std::vector<int>>{{3, 2, 1, 0}, {0, 1, 0}}));
        EXPECT_EQ(result.message,
                  "2 polyface face record(s) naming a vertex their polyline does not have left out "
                  "(first at line 80)\n");
    }
}

TEST_F(DxfReader, ClosedPolylineGetsItsClosingSegmentOnlyOverItsOwnPoints)
{
    std::string closed = Pairs({{0, "POLYLINE"}, {8, "P"}, {66, "1"}, {70, "9"}});
    for (const char* x : {"0", "1", "2"})
        closed += Pairs({{0, "VERTEX"}, {8, "P"}, {10, x}, {20, "0"}, {30, "0"}, {70, "32"}});
    closed += Pairs({{0, "SEQEND"}});
    // A closed polyline without vertices, and one whose list holds only a spline frame point.
    const std::string empty = Pairs({{0, "POLYLINE"}, {8, "P"}, {70, "9"}});
    const std::string other = Pairs({{0, "POLYLINE"}, {8, "P"}, {70, "9"}, {0, "VERTEX"}, {70, "16"}, {0, "SEQEND"}});
    const auto result = Read(DxfEntities(empty + closed + other + empty), YStreamOptionsDxf::eByLayer);
    ASSERT_TRUE(result.ok) << result.errorText;
    const auto nodes = Nodes();
    ASSERT_EQ(nodes.size(), 1u);
    YRyxMesh* mesh = nodes[0]->GetMesh();
    ASSERT_EQ(mesh->GetControlPointsCount(), 3);
    EXPECT_EQ(ftestdxf::Polygons(mesh), (std::vector<std::vector<int>>{{1, 0, 1}, {2, 1, 2}, {0, 2, 0}}));
}

// Every vertex of a 3D polyline is a point of it, whatever its flags (other writers leave flag 32
// out), but a spline frame point; a polyline that yields no segment leaves no node in any mode.
TEST_F(DxfReader, ThreeDPolylineVerticesWhateverTheirFlags)
{
    std::string polyline = Pairs({{0, "POLYLINE"}, {8, "P"}, {66, "1"}, {70, "8"}});
    const char* flags[] = {nullptr, "0", "32", "40", "16", "1"};
    int x = 0;
    for (const char* f : flags)
    {
        const std::string at = std::to_string(x++);
        polyline += Pairs({{0, "VERTEX"}, {8, "P"}, {10, at.c_str()}, {20, "0"}, {30, "0"}});
        if (f) polyline += Pairs({{70, f}});
    }
    polyline += Pairs({{0, "SEQEND"}});
    const std::string lone = Pairs({{0, "POLYLINE"}, {8, "Q"}, {70, "8"}, {0, "VERTEX"}, {8, "Q"}, {0, "SEQEND"}});
    const std::string frame = Pairs({{0, "POLYLINE"}, {8, "R"}, {70, "8"}, {0, "VERTEX"}, {8, "R"}, {70, "16"},
                                     {0, "VERTEX"}, {8, "R"}, {10, "1"}, {70, "16"}, {0, "SEQEND"}});
    for (auto derivation : {YStreamOptionsDxf::eByEntity, YStreamOptionsDxf::eByLayer, YStreamOptionsDxf::eByBlock})
    {
        SCOPED_TRACE(int(derivation));
        ftestdxf::ClearScene(manager, *scene);
        const auto result = Read(DxfEntities(polyline + lone + frame), derivation);
        ASSERT_TRUE(result.ok) << result.errorText;
        const auto nodes = Nodes();
        ASSERT_EQ(nodes.size(), 1u) << "the lone point and the frame leave no node";
        YRyxMesh* mesh = nodes[0]->GetMesh();
        ASSERT_NE(mesh, nullptr);
        // By block the lone point stays a point of the block's mesh.
        ASSERT_EQ(mesh->GetControlPointsCount(), derivation == YStreamOptionsDxf::eByBlock ? 6 : 5);
        ExpectDxfPoint(mesh->GetControlPoints()[4], 5, 0, 0);
        EXPECT_EQ(ftestdxf::Polygons(mesh),
                  (std::vector<std::vector<int>>{{1, 0, 1}, {2, 1, 2}, {3, 2, 3}, {4, 3, 4}}));
    }
}

// Values are read whole: names that share their first word stay apart, and the blanks and line
// ends around a value are not part of it.
TEST_F(DxfReader, NamesWithBlanksStayApart)
{
    const auto line = [](const char* layer, const char* x) { return Pairs({{0, "LINE"}, {8, layer}, {11, x}}); };
    const std::string blocks = Pairs({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "Section Callout"}}) +
                               line("0", "1") + Pairs({{0, "ENDBLK"}, {0, "BLOCK"}, {2, "Section Title"}}) +
                               line("0", "1") + line("0", "2") + line("0", "3") + Pairs({{0, "ENDBLK"}, {0, "ENDSEC"}});
    const std::string entities = Pairs({{0, "INSERT"}, {2, "Section Title"}}) + line("Wall North", "1") +
                                 line("Wall South", "2") + "  0\r\nLINE\r\n  8\r\n  Wall North \t\r\n 11\r\n3\r\n";
    struct Case
    {
        YStreamOptionsDxf::EObjectDerivation derivation;
        std::vector<std::pair<std::string, int>> nodes; // name and polygon count
    };
    const Case cases[] = {
        {YStreamOptionsDxf::eByLayer, {{"Section Title", 3}, {"Wall North", 2}, {"Wall South", 1}}},
        {YStreamOptionsDxf::eByEntity, {{"Section Title", 3}, {"LINE", 1}, {"LINE1", 1}, {"LINE2", 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.derivation));
        ftestdxf::ClearScene(manager, *scene);
        const auto result = Read(DxfEntities(entities, blocks), c.derivation);
        ASSERT_TRUE(result.ok) << result.errorText;
        std::vector<std::pair<std::string, int>> nodes;
        for (YRyxNode* node : Nodes())
            nodes.emplace_back(ftestdxf::ShortName(node->GetName()), node->GetMesh() ? node->GetMesh()->GetPolygonCount() : 0);
        EXPECT_EQ(nodes, c.nodes);
    }
}

// How a refused file is called: damaged, of another kind, or a DXF file of nothing the reader takes.
enum class DxfRefusal
{
    eDamaged,
    eOtherKind,
    eNothing
};

// A refusal names the line, the file and the cause.
void ExpectDxfRefused(const ftestdxf::ReadResult& result, int line, const std::string& cause,
                      DxfRefusal refusal = DxfRefusal::eDamaged)
{
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, YRyxReader::eFileCorrupted);
    const std::string where = "line " + std::to_string(line);
    const std::string prefix = refusal == DxfRefusal::eDamaged     ? "File is corrupted (" + where + " of \""
                               : refusal == DxfRefusal::eOtherKind ? "Not a DXF file: \""
                                                                   : "Nothing the DXF reader imports: \"";
    const std::string suffix = refusal == DxfRefusal::eDamaged ? "\"): " + cause : "\" (" + where + ": " + cause + ")";
    EXPECT_EQ(result.errorText.rfind(prefix, 0), 0u) << result.errorText;
    EXPECT_TRUE(result.errorText.size() >= suffix.size() &&
                result.errorText.compare(result.errorText.size() - suffix.size(), suffix.size(), suffix) == 0)
        << result.errorText;
}

// A file that gives no node is refused, with the line and the cause: no ENTITIES section before
// "EOF", an empty one, or one of nothing the read takes. The reference node goes again.
TEST_F(DxfReader, FilesWithoutEntities)
{
    struct Case
    {
        std::string text;
        int line;
        std::string cause;
        // A sound DXF file of nothing the read takes, or text of another kind, is not called damaged.
        DxfRefusal refusal = DxfRefusal::eNothing;
    };
    const char* const ends = "the file ends before its \"EOF\" pair";
    const char* const noSection = "no entity: the file ends (\"EOF\") without an ENTITIES section";
    const std::string nothingRead =
        "no entity read: the ENTITIES section gives no LINE, 3DFACE, 3D polyline, polyface or polygon "
        "mesh of the model, nor an INSERT of a block that holds one";
    const std::string blocks = Pairs({{0, "SECTION"},
                                      {2, "BLOCKS"},
                                      {0, "BLOCK"},
                                      {2, "B"},
                                      {0, "CIRCLE"},
                                      {40, "1"},
                                      {0, "ENDBLK"},
                                      {0, "BLOCK"},
                                      {2, "A"},
                                      {0, "INSERT"},
                                      {2, "B"},
                                      {0, "ENDBLK"},
                                      {0, "ENDSEC"}});
    const Case cases[] = {
        {Pairs({{0, "EOF"}}), 2, noSection},
        {Pairs({{999, "comment"},
                {0, "SECTION"},
                {2, "HEADER"},
                {9, "$ACADVER"},
                {1, "AC1009"},
                {0, "ENDSEC"}}) +
             "0\nEOF",
         14, noSection},
        {blocks + Pairs({{0, "EOF"}}), 28, noSection},
        {DxfEntities(""), 4, "no entity: the ENTITIES section is empty"},
        {DxfEntities(Pairs({{0, "LWPOLYLINE"}, {90, "2"}, {0, "MESH"}, {0, "LWPOLYLINE"}})), 4,
         nothingRead + "; passed over: 2 LWPOLYLINE, 1 MESH"},
        // A 2D polyline, an INSERT of a block without geometry, of one that inserts it, or of none.
        {DxfEntities(Pairs({{0, "POLYLINE"},
                            {70, "1"},
                            {0, "VERTEX"},
                            {10, "1"},
                            {0, "SEQEND"},
                            {0, "INSERT"},
                            {2, "B"},
                            {0, "INSERT"},
                            {2, "A"},
                            {0, "INSERT"},
                            {2, "missing"}}),
                     blocks),
         30, nothingRead + "; passed over: 1 CIRCLE, 1 POLYLINE (2D)"},
        // A polygon mesh fitted with a smooth surface (flag 4), which the read does not make.
        {DxfEntities(Pairs({{0, "POLYLINE"}, {70, "20"}, {71, "2"}, {72, "2"}, {0, "VERTEX"}, {70, "64"},
                            {0, "VERTEX"}, {10, "1"}, {70, "64"}, {0, "VERTEX"}, {20, "1"}, {70, "64"},
                            {0, "VERTEX"}, {10, "1"}, {20, "1"}, {70, "64"}, {0, "SEQEND"}})),
         4, nothingRead + "; passed over: 1 POLYLINE (smoothed polygon mesh)"},
        // Paper space alone: a sheet's border, without the model.
        {DxfEntities(Pairs({{0, "LINE"}, {67, "1"}, {11, "420"}, {0, "INSERT"}, {67, "1"}, {2, "B"}}), blocks), 30,
         nothingRead + "; of paper space: 1 INSERT, 1 LINE"},
        {Pairs({{0, "SECTION"}, {2, "HEADER"}, {0, "ENDSEC"}}), 7, ends, DxfRefusal::eDamaged},
        // A pair cut by the end of the file.
        {Pairs({{0, "SECTION"}, {2, "ENTITIES"}}) + "0\n", 6, ends, DxfRefusal::eDamaged},
        {Pairs({{0, "SECTION"}, {2, "ENTITIES"}}) + "x\nLINE\n", 5, "a group code (a number) expected",
         DxfRefusal::eDamaged},
        {"", 1, "the file is empty, DXF group codes and values expected", DxfRefusal::eDamaged},
        // Text, or another format, is no DXF; nor are numbers in pairs without a section.
        {"Dear reader,\nthis is a letter.\n", 1, "a group code (a number) expected", DxfRefusal::eOtherKind},
        {"HIERARCHY\nROOT Hips\n", 1, "a group code (a number) expected", DxfRefusal::eOtherKind},
        {"0 1 2 3\n1 2 3 4\n", 3, ends, DxfRefusal::eOtherKind},
    };
    for (const Case& c : cases)
        for (auto derivation :
             {YStreamOptionsDxf::eByLayer, YStreamOptionsDxf::eByEntity, YStreamOptionsDxf::eByBlock})
        {
            SCOPED_TRACE(c.text + " " + std::to_string(int(derivation)));
            ftestdxf::ClearScene(manager, *scene);
            ftestdxf::ReadSettings settings;
            settings.derivation = derivation;
            settings.referenceNode = true;
            ExpectDxfRefused(ftestdxf::ReadDxfText(manager, *scene, c.text, settings), c.line, c.cause, c.refusal);
            EXPECT_TRUE(Nodes().empty());
        }
}

// A binary DXF file (its first 22 bytes the binary signature, binary pairs after it) is named as
// such, so that the user can save the drawing as text: it is neither damaged nor of another kind.
TEST_F(DxfReader, BinaryDxfIsRefusedAsBinary)
{
    const std::string text = std::string("DRAWING Binary DXF\r\n\x1a\0", 22) + std::string("\0\0SECTION\0\x02\0HEADER\0", 19);
    ftestdxf::ReadSettings settings;
    settings.referenceNode = true;
    const ftestdxf::ReadResult result = ftestdxf::ReadDxfText(manager, *scene, text, settings);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, YRyxReader::eFileVersionNotSupportedYet);
    EXPECT_EQ(result.errorText.rfind("Binary DXF is not read: \"", 0), 0u) << result.errorText;
    EXPECT_NE(result.errorText.find("line 1: the signature of a binary DXF file"), std::string::npos) << result.errorText;
    EXPECT_TRUE(Nodes().empty());
}

// The read's message names each kind of entity passed over and how many, counting the entities of
// a block once however often it is inserted.
TEST_F(DxfReader, EntitiesPassedOverAreNamedAndCounted)
{
    const std::string blocks = Pairs({{0, "SECTION"},
                                      {2, "BLOCKS"},
                                      {0, "BLOCK"},
                                      {2, "B"},
                                      {0, "CIRCLE"},
                                      {40, "1"},
                                      {0, "LINE"},
                                      {11, "1"},
                                      {0, "ENDBLK"},
                                      {0, "ENDSEC"}});
    const std::string entities =
        Pairs({{0, "LWPOLYLINE"}, {90, "2"},     {0, "LINE"},   {11, "1"},    {0, "MESH"}, {0, "LWPOLYLINE"},
               {0, "TEXT"},       {1, "label"},  {0, "INSERT"}, {2, "B"},     {66, "1"},   {0, "ATTRIB"},
               {1, "a"},          {0, "SEQEND"}, {0, "INSERT"}, {2, "B"},     {10, "5"},   {0, "POLYLINE"},
               {70, "16"},        {0, "VERTEX"}, {70, "64"},    {0, "SEQEND"}});
    for (auto derivation :
         {YStreamOptionsDxf::eByLayer, YStreamOptionsDxf::eByEntity, YStreamOptionsDxf::eByBlock})
    {
        SCOPED_TRACE(int(derivation));
        ftestdxf::ClearScene(manager, *scene);
        const auto result = Read(DxfEntities(entities, blocks), derivation);
        ASSERT_TRUE(result.ok) << result.errorText;
        EXPECT_EQ(result.message,
                  "Entities passed over, of kinds not read: 1 ATTRIB, 1 CIRCLE, 2 LWPOLYLINE, 1 MESH, "
                  "1 POLYLINE (polygon mesh of other than M x N vertices), 1 TEXT\n");
        EXPECT_FALSE(Nodes().empty());
    }
    // Nothing passed over, nothing said.
    ftestdxf::ClearScene(manager, *scene);
    const auto result = Read(DxfEntities(Pairs({{0, "LINE"}, {11, "1"}})), YStreamOptionsDxf::eByLayer);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.message, "");
}

// Entities the read would pass over without a word, in a file whose sections are damaged (a range
// of it repeated, a section's end lost): the read refuses, naming the line.
TEST_F(DxfReader, EntitiesOutOfPlaceAreRefused)
{
    const std::string line = Pairs({{0, "LINE"}, {8, "0"}, {10, "0"}, {11, "1"}});
    const std::string entities = Pairs({{0, "SECTION"}, {2, "ENTITIES"}}) + line + Pairs({{0, "ENDSEC"}});
    const std::string block = Pairs({{0, "BLOCK"}, {2, "B"}}) + line + Pairs({{0, "ENDBLK"}});
    const std::string blocks = Pairs({{0, "SECTION"}, {2, "BLOCKS"}}) + block + Pairs({{0, "ENDSEC"}});
    const std::string eof = Pairs({{0, "EOF"}});
    struct Case
    {
        std::string text;
        int line;
        const char* cause;
    };
    const Case cases[] = {
        {entities + entities + eof, 18, "a second ENTITIES section (the first on line 4)"},
        {blocks + blocks + entities + eof, 24, "a second BLOCKS section (the first on line 4)"},
        {line + entities + eof, 2, "a LINE outside any section, where it would be lost"},
        {entities + line + eof, 16, "a LINE outside any section, where it would be lost"},
        {Pairs({{0, "SECTION"}, {2, "HEADER"}}) + line + Pairs({{0, "ENDSEC"}}) + entities + eof, 6,
         "a LINE in a section other than ENTITIES and BLOCKS, where it would be lost"},
        {Pairs({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}}) + line + Pairs({{0, "ENDTAB"}, {0, "ENDSEC"}}) +
             entities + eof,
         10, "a LINE in a section other than ENTITIES and BLOCKS, where it would be lost"},
        {Pairs({{0, "SECTION"}, {2, "BLOCKS"}}) + block + line + Pairs({{0, "ENDSEC"}}) + entities + eof, 20,
         "a LINE in the BLOCKS section outside any block, where it would be lost"},
        {Pairs({{0, "SECTION"}, {2, "ENTITIES"}, {0, "VERTEX"}, {10, "1"}, {0, "ENDSEC"}}) + eof, 6,
         "a VERTEX outside a POLYLINE, where it would be lost"},
        {Pairs({{0, "SECTION"}, {2, "ENTITIES"}}) + line + Pairs({{0, "SECTION"}, {2, "OBJECTS"}}) + entities + eof, 14,
         "\"SECTION\" before the end of the entities (\"ENDSEC\" or \"ENDBLK\")"},
        {entities + Pairs({{0, "SECTION"}, {2, "OBJECTS"}}) + "x\n" + eof, 19, "a group code (a number) expected"},
    };
    for (auto derivation : {YStreamOptionsDxf::eByLayer, YStreamOptionsDxf::eByEntity, YStreamOptionsDxf::eByBlock})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.text);
            ftestdxf::ClearScene(manager, *scene);
            ExpectDxfRefused(Read(c.text, derivation), c.line, c.cause);
        }
    // In their places the same pairs read, and what follows the pair (0, "EOF") is not looked at.
    const std::string whole = Pairs({{0, "SECTION"}, {2, "HEADER"}, {0, "ENDSEC"}}) + blocks + entities +
                              Pairs({{0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {0, "ENDSEC"}}) + eof +
                              line + "trash\n";
    ftestdxf::ClearScene(manager, *scene);
    const auto result = Read(whole, YStreamOptionsDxf::eByEntity);
    EXPECT_TRUE(result.ok) << result.errorText;
    EXPECT_EQ(Nodes().size(), 1u);
    // A reader that reads its file again meets the same BLOCKS section, not a second one.
    ftestobj::Folder folder;
    std::ofstream(folder.Path("twice.dxf"), std::ios::binary) << whole;
    YRyxReaderDxf reader(manager);
    ASSERT_TRUE(reader.FileOpen(folder.Path("twice.dxf").c_str()));
    YStreamOptions* options = reader.GetReadOptions(false);
    for (int read = 0; read < 2; ++read)
        EXPECT_TRUE(reader.Read(*scene, options)) << reader.GetLastErrorString();
    options->Destroy(0);
}

TEST_F(DxfReader, SelfInsertingBlocksAreRefused)
{
    // A inserts itself; B inserts C, which inserts B.
    const std::string blocks =
        Pairs({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "A"}, {0, "INSERT"}, {2, "A"}}) +
        DxfFace("0", {"0", "0", "0", "1", "0", "0", "1", "1", "0"}) +
        Pairs({{0, "ENDBLK"}, {0, "BLOCK"}, {2, "B"}, {0, "INSERT"}, {2, "C"}, {0, "ENDBLK"}, {0, "BLOCK"}, {2, "C"},
               {0, "INSERT"}, {2, "B"}, {0, "LINE"}, {11, "1"}, {0, "ENDBLK"}, {0, "ENDSEC"}});
    const std::string inserts = Pairs({{0, "INSERT"}, {2, "A"}, {0, "INSERT"}, {2, "B"}, {0, "INSERT"}, {2, "missing"}});
    for (auto derivation : {YStreamOptionsDxf::eByEntity, YStreamOptionsDxf::eByLayer, YStreamOptionsDxf::eByBlock})
    {
        SCOPED_TRACE(int(derivation));
        ftestdxf::ClearScene(manager, *scene);
        const auto result = Read(DxfEntities(inserts, blocks), derivation);
        ASSERT_TRUE(result.ok) << result.errorText;
        EXPECT_NE(result.message.find("block insertion skipped"), std::string::npos);
        // A, then B holding C.
        const auto nodes = Nodes();
        ASSERT_EQ(nodes.size(), 3u);
        EXPECT_EQ(ftestdxf::ShortName(nodes[0]->GetName()), "A");
        EXPECT_EQ(ftestdxf::ShortName(nodes[1]->GetName()), "B");
        EXPECT_EQ(ftestdxf::ShortName(nodes[2]->GetName()), "C");
        EXPECT_EQ(nodes[2]->GetParent(), nodes[1]);
    }
}

// Every block copy counts, top-level ones and an INSERT's columns and rows included: past the limit
// the read fails with the line of the INSERT, and so it does when the copies would read more block
// text than the limit allows.
TEST_F(DxfReader, BlockCopiesStopAtTheLimit)
{
    // Outer inserts Mid 99 times; each Mid inserts the empty Leaf 100 times: with Outer's own
    // copy, 1 + 99 + 99 x 100 copies, the most a read makes. A top-level Leaf more passes it. A
    // LINE after them makes the drawing hold something.
    std::string blocks = Pairs({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "Outer"}});
    for (int i = 0; i < 99; ++i)
        blocks += Pairs({{0, "INSERT"}, {2, "Mid"}});
    blocks += Pairs({{0, "ENDBLK"}, {0, "BLOCK"}, {2, "Mid"}});
    for (int i = 0; i < 100; ++i)
        blocks += Pairs({{0, "INSERT"}, {2, "Leaf"}});
    blocks += Pairs({{0, "ENDBLK"}, {0, "BLOCK"}, {2, "Leaf"}, {0, "ENDBLK"}, {0, "ENDSEC"}});
    const std::string outer = Pairs({{0, "INSERT"}, {2, "Outer"}});
    const std::string before = blocks + Pairs({{0, "SECTION"}, {2, "ENTITIES"}}) + outer;
    const auto lineOf = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n') + 2; };
    for (bool oneMore : {false, true})
    {
        SCOPED_TRACE(oneMore);
        ftestdxf::ClearScene(manager, *scene);
        const auto result = Read(DxfEntities(outer + (oneMore ? Pairs({{0, "INSERT"}, {2, "Leaf"}}) : "") +
                                                 Pairs({{0, "LINE"}, {11, "1"}}),
                                             blocks),
                                 YStreamOptionsDxf::eByBlock);
        EXPECT_EQ(result.ok, !oneMore) << result.errorText;
        // Outer and its Mids, and the LINE's node once read; the empty leaves leave no node.
        EXPECT_EQ(Nodes().size(), oneMore ? 100u : 101u);
        if (!oneMore) continue;
        EXPECT_EQ(result.error, YRyxReader::eFileCorrupted);
        EXPECT_EQ(result.errorText.rfind("Limit reached (line " + std::to_string(lineOf(before)) + " of \"", 0), 0u)
            << result.errorText;
        EXPECT_NE(result.errorText.find("\"): a read copies blocks at most 10000 times"), std::string::npos);
    }

    // One INSERT of a million columns and rows copies as many blocks as so many INSERTs: it fails at
    // the limit, with its line.
    {
        ftestdxf::ClearScene(manager, *scene);
        const std::string array = Pairs({{0, "INSERT"}, {2, "Leaf"}, {70, "1000"}, {71, "1000"}, {44, "1"}, {45, "1"}});
        const auto result = Read(DxfEntities(array + Pairs({{0, "LINE"}, {11, "1"}}), blocks), YStreamOptionsDxf::eByLayer);
        EXPECT_FALSE(result.ok);
        const std::string at = blocks + Pairs({{0, "SECTION"}, {2, "ENTITIES"}});
        EXPECT_EQ(result.errorText.rfind("Limit reached (line " + std::to_string(lineOf(at)) + " of \"", 0), 0u)
            << result.errorText;
        EXPECT_NE(result.errorText.find("\"): a read copies blocks at most 10000 times"), std::string::npos);
    }

    // A block of a little over a megabyte of text, copied until the copies would read more than
    // the limit allows (64 MiB for a file this small).
    const std::string padding(1000, 'x');
    std::string big = Pairs({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "Big"}, {0, "LINE"}, {11, "1"}});
    while (big.size() < 1100000)
        big += Pairs({{999, padding.c_str()}});
    big += Pairs({{0, "ENDBLK"}, {0, "ENDSEC"}});
    const size_t fits = YRyxReaderDxf::kMinCopiedText / (big.size() - 60);
    std::string inserts;
    for (size_t i = 0; i < fits; ++i)
        inserts += Pairs({{0, "INSERT"}, {2, "Big"}});
    ftestdxf::ClearScene(manager, *scene);
    const auto result = Read(DxfEntities(inserts + Pairs({{0, "INSERT"}, {2, "Big"}}), big), YStreamOptionsDxf::eByLayer);
    EXPECT_FALSE(result.ok);
    const std::string last = big + Pairs({{0, "SECTION"}, {2, "ENTITIES"}}) + inserts;
    EXPECT_EQ(result.errorText.rfind("Limit reached (line " + std::to_string(lineOf(last)) + " of \"", 0), 0u)
        << result.errorText;
    EXPECT_NE(result.errorText.find("\"): block copies read at most 67108864 bytes of block text"), std::string::npos);
    EXPECT_EQ(Nodes().size(), fits);
}

TEST_F(DxfReader, ReferenceNodeIsNamedAfterTheFile)
{
    ftestdxf::ReadSettings settings;
    settings.referenceNode = true;
    const auto result =
        ftestdxf::ReadDxfText(manager, *scene, DxfEntities(Pairs({{0, "LINE"}, {11, "1"}})), settings);
    ASSERT_TRUE(result.ok);
    const auto nodes = Nodes();
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_NE(std::string(nodes[0]->GetName()).find("_root"), std::string::npos);
    EXPECT_EQ(nodes[1]->GetParent(), nodes[0]);
}

TEST_F(DxfReader, LongLinesAndBlanksAreReadSafely)
{
    // A value line of any length is read whole, the pairs after it in step; a blank value is empty.
    const std::string longName(5000, 'N');
    const std::string text = DxfEntities(Pairs({{999, longName.c_str()}, {0, "LINE"}, {8, longName.c_str()}, {8, ""},
                                                {10, "  1.5  x"}, {11, "+2"}}) +
                                         " 0 \r\nENDSEC\r\n");
    const auto result = Read(text, YStreamOptionsDxf::eByEntity);
    EXPECT_TRUE(result.ok) << result.errorText;
    const size_t nodes = Nodes().size();
    // Lines that end in a carriage return alone read alike.
    std::string returns;
    for (size_t at = 0; at < text.size(); ++at)
        if (text[at] != '\n' || at == 0 || text[at - 1] != '\r') returns += text[at] == '\n' ? '\r' : text[at];
    ftestdxf::ClearScene(manager, *scene);
    const auto returned = Read(returns, YStreamOptionsDxf::eByEntity);
    EXPECT_TRUE(returned.ok) << returned.errorText;
    EXPECT_EQ(Nodes().size(), nodes);
    EXPECT_EQ(nodes, 1u);
}

// Lines that end in a carriage return alone are found as lines that end in a line feed are: the
// reader looks at each byte about once, not at the rest of the file for every line.
TEST_F(DxfReader, CarriageReturnLinesAreReadInOnePass)
{
    std::string faces;
    for (int i = 0; i < 2000; ++i)
        faces += DxfFace("A", {"0", "0", "0", "1", "0", "0", "1", "1", std::to_string(i).c_str(), "1", "1", "0"});
    const std::string feeds = DxfEntities(faces);
    std::string returns = feeds;
    std::replace(returns.begin(), returns.end(), '\n', '\r');
    const auto fed = Read(feeds, YStreamOptionsDxf::eByLayer, false);
    ASSERT_TRUE(fed.ok) << fed.errorText;
    const size_t nodes = Nodes().size();
    ftestdxf::ClearScene(manager, *scene);
    const auto returned = Read(returns, YStreamOptionsDxf::eByLayer, false);
    ASSERT_TRUE(returned.ok) << returned.errorText;
    EXPECT_EQ(Nodes().size(), nodes);
    EXPECT_EQ(returned.lineBytesScanned, fed.lineBytesScanned);
    EXPECT_LE(returned.lineBytesScanned, 2 * returns.size());
}

} // namespace
