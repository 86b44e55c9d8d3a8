// dxflib, a reader of its own, reads what the DXF writer writes (layers, polyface headers, vertex
// positions, flags and face indices) and counts the entities of the public DXF files beside our
// reader.
#include "formats3d/tests/yryxdxftest.h"
#include "formats3d/tests/yryxobjtest.h"
#include "formats3d/yryxwriterdxf.h"
#include "foundation/tests/corpusfolder.h"

#include <dl_creationadapter.h>
#include <dl_dxf.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>

using namespace ryxsdk_600;

namespace
{

// What dxflib reports, entities inside blocks apart.
class DxflibRecorder : public DL_CreationAdapter
{
public:
    struct Polyline
    {
        std::string layer;
        int flags = 0, m = 0, n = 0;
        std::vector<std::array<double, 3>> points;
        std::vector<std::vector<int>> faces;
        int ownVertices = 0; // 3D polyline and polyface vertices
    };

    void addLayer(const DL_LayerData& data) override { layers[data.name] = getAttributes().getColor(); }
    void addBlock(const DL_BlockData&) override { inBlock = true; }
    void endBlock() override { inBlock = false; }
    void addLine(const DL_LineData&) override { lines += inBlock ? 0 : 1; }
    void add3dFace(const DL_3dFaceData&) override { faces += inBlock ? 0 : 1; }
    void addPolyline(const DL_PolylineData& data) override
    {
        if (inBlock)
        {
            current = nullptr;
            return;
        }
        polylines.push_back({getAttributes().getLayer(), data.flags, int(data.m), int(data.n), {}, {}, 0});
        current = &polylines.back();
    }
    void addVertex(const DL_VertexData& data) override
    {
        if (!current) return;
        // A polyface's own vertices, or any vertex of a 3D polyline but a spline frame point.
        const int flags = dxf->getIntValue(70, 0);
        if ((current->flags & 8) ? !(flags & 16) : flags == 192) ++current->ownVertices;
        current->points.push_back({data.x, data.y, data.z});
    }
    // dxflib reports no face record of a polyface through addVertex: its pairs are taken here.
    void processCodeValuePair(unsigned int code, const std::string& value) override
    {
        if (code == 0)
        {
            if (current && inVertex && vertexFlags == 128) current->faces.push_back(faceIndices);
            inVertex = value == "VERTEX";
            vertexFlags = 0;
            faceIndices.assign(4, 0);
        }
        else if (inVertex && code == 70)
            vertexFlags = std::atoi(value.c_str());
        else if (inVertex && code >= 71 && code <= 74)
            faceIndices[code - 71] = std::atoi(value.c_str());
    }
    void endSequence() override { current = nullptr; }

    DL_Dxf* dxf = nullptr;
    bool inBlock = false;
    std::map<std::string, int> layers;
    int lines = 0, faces = 0;
    std::vector<Polyline> polylines;
    Polyline* current = nullptr;
    bool inVertex = false;
    int vertexFlags = 0;
    std::vector<int> faceIndices;
};

bool ReadWithDxflib(const std::string& path, DxflibRecorder& recorder)
{
    DL_Dxf dxf;
    recorder.dxf = &dxf;
    const bool ok = dxf.in(path, &recorder);
    recorder.dxf = nullptr;
    return ok;
}

TEST(DxflibReadback, WrittenFileHasTheSameLayersCountsAndIndices)
{
    ftestobj::Folder folder;
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    YRyxMesh* cube = ftestobj::AddCube(manager, scene->GetRootNode(), "Cube", false);
    YRyxMaterial* red = manager.CreateYRyxMaterial("red");
    red->SetDiffuse(YRyxColor(1, 0, 0));
    cube->InitMaterialIndices(YRyxLayerElement::eAllSame);
    cube->AM(red, 0);
    ftestobj::AddMesh(manager, scene->GetRootNode(), "Quad", {{0, 0, 0, 1}, {1, 2, 3, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}},
                      {{0, 1, 2, 3}});
    const std::string path = folder.Path("cube.dxf");
    YRyxWriterDxf writer(manager);
    ASSERT_TRUE(writer.FileCreate(path.c_str()));
    YStreamOptionsDxf* options = YStreamOptionsDxfCreate();
    options->SetOption(2, 0);
    ASSERT_TRUE(writer.Write(*scene, options));
    options->Destroy(0);
    ASSERT_TRUE(writer.FileClose());

    DxflibRecorder recorder;
    ASSERT_TRUE(ReadWithDxflib(path, recorder));
    EXPECT_EQ(recorder.layers.size(), 2u);
    EXPECT_EQ(recorder.layers["Cube"], 1);
    EXPECT_EQ(recorder.layers["Quad"], 0);
    ASSERT_EQ(recorder.polylines.size(), 2u);
    const auto& cubeLine = recorder.polylines[0];
    EXPECT_EQ(cubeLine.flags, 64);
    EXPECT_EQ(cubeLine.m, 8);
    EXPECT_EQ(cubeLine.n, 6);
    ASSERT_EQ(cubeLine.points.size(), 8u);
    // Point 6, (1, 1, 1), in DXF axes (x, -z, y).
    EXPECT_EQ(cubeLine.points[6], (std::array<double, 3>{1, -1, 1}));
    ASSERT_EQ(cubeLine.faces.size(), 6u);
    // The first quad 0, 3, 2, 1, reversed and from 1.
    EXPECT_EQ(cubeLine.faces[0], (std::vector<int>{2, 3, 4, 1}));
    const auto& quadLine = recorder.polylines[1];
    EXPECT_EQ(quadLine.points[1], (std::array<double, 3>{1, -3, 2}));
    EXPECT_EQ(quadLine.faces, (std::vector<std::vector<int>>{{4, 3, 2, 1}}));
}

// Nodes whose names DXF names cannot hold (a class prefix, a colon, a blank, a letter beyond ASCII)
// or that meet once made legal, case aside: dxflib reads the drawing with a layer of a legal name
// per mesh and each polyline on its own layer.
TEST(DxflibReadback, LayerNamesAreLegalAndApart)
{
    ftestobj::Folder folder;
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    const std::vector<YRyxVector4> triangle = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
    for (const char* name : {"Model::Box", "a:b", "a_b", "my box", "W\xC3\xBCrfel", "box"})
        ftestobj::AddMesh(manager, scene->GetRootNode(), name, triangle, {{0, 1, 2}});
    const std::string path = folder.Path("names.dxf");
    YRyxWriterDxf writer(manager);
    ASSERT_TRUE(writer.FileCreate(path.c_str()));
    YStreamOptionsDxf* options = YStreamOptionsDxfCreate();
    ASSERT_TRUE(writer.Write(*scene, options));
    options->Destroy(0);
    ASSERT_TRUE(writer.FileClose());

    DxflibRecorder recorder;
    ASSERT_TRUE(ReadWithDxflib(path, recorder));
    const std::vector<std::string> expected = {"Box", "a_b", "a_b1", "my_box", "W_rfel", "box1"};
    std::vector<std::string> layers;
    for (const auto& [name, color] : recorder.layers)
        layers.push_back(name);
    EXPECT_EQ(layers, (std::vector<std::string>{"Box", "W_rfel", "a_b", "a_b1", "box1", "my_box"}));
    ASSERT_EQ(recorder.polylines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(recorder.polylines[i].layer, expected[i]);
        EXPECT_EQ(recorder.polylines[i].faces.size(), 1u);
    }
}

// Our reader by entity and dxflib count the same LINE and 3DFACE entities of each public file, and
// the same POLYLINEs among those that have vertices our reader takes.
TEST(DxflibReadback, PublicFilesGiveTheSameCounts)
{
    const std::string corpus = CorpusFolder(RYX_CORPUS_DIR, "dxf");
    if (corpus.empty()) GTEST_SKIP() << "no corpus";
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    int read = 0, compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus))
    {
        std::string extension = entry.path().extension().string();
        for (char& c : extension)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // Files of megabytes are left to the reading test: two sanitized reads of them cost seconds.
        if (extension != ".dxf" || std::filesystem::file_size(entry.path()) > 1000000) continue;
        SCOPED_TRACE(entry.path().filename().string());
        DxflibRecorder recorder;
        ++read;
        if (!ReadWithDxflib(entry.path().string(), recorder)) continue;
        ftestdxf::ReadSettings settings;
        settings.derivation = YStreamOptionsDxf::eByEntity;
        const auto result = ftestdxf::ReadDxfFile(manager, *scene, entry.path().string(), settings);
        if (!result.ok) continue;
        ++compared;
        std::map<std::string, int> counts;
        YRyxNode* root = scene->GetRootNode();
        for (int i = 0; i < root->GetChildCount(); ++i)
        {
            std::string name = ftestdxf::ShortName(root->GetChild(i)->GetName());
            while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back())))
                name.pop_back();
            ++counts[name];
        }
        // A 3D polyline of two points or more, or a polyface with a face, and all of their points.
        int polylines = 0, points = 0;
        for (const auto& polyline : recorder.polylines)
            if ((polyline.flags & 8) ? polyline.ownVertices >= 2 : !polyline.faces.empty())
            {
                ++polylines;
                points += polyline.ownVertices;
            }
        int ourPoints = 0;
        for (int i = 0; i < root->GetChildCount(); ++i)
            if (YRyxMesh* mesh = root->GetChild(i)->GetMesh();
                mesh && ftestdxf::ShortName(root->GetChild(i)->GetName()).rfind("POLYLINE", 0) == 0)
                ourPoints += mesh->GetControlPointsCount();
        EXPECT_EQ(counts["LINE"], recorder.lines);
        EXPECT_EQ(counts["3DFACE"], recorder.faces);
        EXPECT_EQ(counts["POLYLINE"], polylines);
        EXPECT_EQ(ourPoints, points);
        ftestdxf::ClearScene(manager, *scene);
    }
    CorpusFilesRead(corpus, read);
    EXPECT_GT(compared, 5);
}

// A range of a public file repeated after itself (a second ENTITIES section, entities past the end
// of their section, vertices without their polyline): whenever both readers take the copy, ours by
// entity has every LINE and 3DFACE that dxflib has; otherwise ours refuses it.
TEST(DxflibReadback, RepeatedRangesOfPublicFilesLoseNoEntity)
{
    const std::string corpus = CorpusFolder(RYX_CORPUS_DIR, "dxf");
    if (corpus.empty()) GTEST_SKIP() << "no corpus";
    ftestobj::Folder folder;
    const std::string path = folder.Path("repeated.dxf");
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    std::mt19937 random(113);
    int read = 0, compared = 0;
    for (const char* name : {"AC1003_LINE_Example.dxf", "Minimal_DXF_AC1006.dxf", "ASCII_R12.dxf", "cc_dxflib.dxf"})
    {
        std::ifstream in(corpus + "/" + name, std::ios::binary);
        ++read;
        const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(good.size(), 100u) << name;
        for (int copy = 0; copy < 40; ++copy)
        {
            const size_t length = 1 + random() % (good.size() / 4);
            const size_t at = random() % (good.size() - length);
            std::string text = good;
            text.insert(at + length, good, at, length);
            SCOPED_TRACE(std::string(name) + " repeating " + std::to_string(length) + " bytes at " + std::to_string(at));
            std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
            DxflibRecorder recorder;
            ftestdxf::ReadSettings settings;
            settings.derivation = YStreamOptionsDxf::eByEntity;
            ftestdxf::ClearScene(manager, *scene);
            const auto result = ftestdxf::ReadDxfFile(manager, *scene, path, settings);
            if (!ReadWithDxflib(path, recorder) || !result.ok) continue;
            ++compared;
            int lines = 0, faces = 0;
            YRyxNode* root = scene->GetRootNode();
            for (int i = 0; i < root->GetChildCount(); ++i)
            {
                const std::string node = ftestdxf::ShortName(root->GetChild(i)->GetName());
                lines += node.rfind("LINE", 0) == 0 ? 1 : 0;
                faces += node.rfind("3DFACE", 0) == 0 ? 1 : 0;
            }
            EXPECT_EQ(lines, recorder.lines);
            EXPECT_EQ(faces, recorder.faces);
        }
    }
    CorpusFilesRead(corpus, read);
    EXPECT_GT(compared, 40);
}

} // namespace
