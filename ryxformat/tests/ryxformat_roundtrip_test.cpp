// The round trip of every scene of the table in every encoding: written, read back and written
// again, the two files equal byte for byte and the scene read holding what the case expects.
// RYX_WRITE_FIXTURES=1 also files each first write, with the fuzz target's prefix, as a seed of
// the ryx_scene fuzz corpus.
#include "ryxformat/tests/ryxformattest.h"

#include <cstring>
#include <fstream>
#include <iomanip>
#include <set>

namespace
{
using namespace ryxformattest;

constexpr size_t kMaxSeedSize = 16 * 1024;

class RyxRoundTripTest : public RyxFormatTest
{
};

TEST_F(RyxRoundTripTest, EverySceneInEveryEncoding)
{
    std::set<std::string> seeds;
    for (const RyxSceneCase& sceneCase : RyxSceneTable())
    {
        for (const RyxEncoding& encoding : kRyxEncodings)
        {
            if (sceneCase.version6Only && encoding.version5) continue;
            if (sceneCase.version5Only && !encoding.version5) continue;
            // An ASCII file cannot hold a password: such a write is refused (ryxformat_password_test).
            if (!sceneCase.password.empty() && !encoding.binary) continue;
            const Bytes bytes = RoundTrip(*manager, sceneCase, encoding, m_dir);
            // Importer row 0, with the case's password given (flag 4). Seeds that repeat one filed
            // before, or are too large for a fuzzer to mutate well, are left out.
            const Bytes seed = FuzzInput(bytes, sceneCase.password, sceneCase.password.empty() ? 0 : 4);
            if (!ryxtest::RewriteFixtures() || seed.size() > kMaxSeedSize ||
                !seeds.insert(std::string(seed.begin(), seed.end())).second)
                continue;
            std::ofstream(std::string(RYX_SCENE_CORPUS) + "/" + sceneCase.name + "_" + encoding.name, std::ios::binary)
                .write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
        }
    }
}

} // namespace

namespace
{
// Doubles that need sixteen or seventeen significant digits.
constexpr double kRoundTripLong[] = {0.1 + 0.2, 1.0 / 3.0, -2.0 / 3.0, 1234567.123456789, 123456789012345678.0,
                                     0.000123456789012345678, 9.332636185032188e-302, 1e16 + 2};

double RoundTripLong(int i)
{
    return kRoundTripLong[i % std::size(kRoundTripLong)] * (i / std::size(kRoundTripLong) + 1);
}

void BuildRoundTripLongScene(YRyxSdkManager& manager, YRyxScene& scene)
{
    YRyxNode* far = AddNode(manager, scene.GetRootNode(), "far");
    far->SetDefaultT(YRyxVector4(RoundTripLong(0), RoundTripLong(1), RoundTripLong(2), 0));
    far->SetDefaultR(YRyxVector4(RoundTripLong(3), RoundTripLong(5), RoundTripLong(9), 0));
    far->SetDefaultS(YRyxVector4(RoundTripLong(10), RoundTripLong(6), RoundTripLong(17), 0));
    AddUserProperty(manager, far, "aim", "Vector", "")
        ->SetDefaultValue(RoundTripLong(4), RoundTripLong(12), RoundTripLong(7));
    ASSERT_TRUE(scene.CreateTake("Take 001"));
    YFCurve* curve = TakeNodeNamed(*far, "Take 001")->GetTranslationX();
    ASSERT_NE(curve, nullptr);
    for (int i = 0; i < 8; ++i)
    {
        YTime time;
        time.SetSecondDouble(i / 3.0);
        YFCurveKey key;
        key.Set(time, RoundTripLong(i + 13));
        curve->KeyAdd(time, key);
    }
    YRyxMesh* mesh = AddMeshNode(manager, scene.GetRootNode(), "plate", 4, {{0, 1, 2, 3}});
    for (int i = 0; i < 4; ++i)
        mesh->GetControlPoints()[i] =
            YRyxVector4(RoundTripLong(3 * i + 20), RoundTripLong(3 * i + 21), RoundTripLong(3 * i + 22), 1);
}

// The long values of the scene's node "far" and mesh "plate", in one order.
std::vector<double> RoundTripLongValues(const YRyxScene& scene)
{
    std::vector<double> values;
    YRyxNode* far = scene.GetRootNode()->FindChild("far");
    YRyxNode* plate = scene.GetRootNode()->FindChild("plate");
    EXPECT_TRUE(far != nullptr && plate != nullptr && plate->GetMesh() != nullptr);
    if (far == nullptr || plate == nullptr || plate->GetMesh() == nullptr) return values;
    YRyxVector4 t, r, s;
    for (const YRyxVector4* v : {&far->GetDefaultT(t), &far->GetDefaultR(r), &far->GetDefaultS(s)})
        values.insert(values.end(), v->mData, v->mData + 3);
    for (int i = 0; i < far->GetPropertyCount(); ++i)
    {
        YRyxUserProperty* property = far->GetProperty(i);
        double a = 0, b = 0, c = 0;
        if (property->GetName() != "aim") continue;
        property->GetDefaultValue(a, b, c);
        values.insert(values.end(), {a, b, c});
    }
    YRyxTakeNode* take = TakeNodeNamed(*far, "Take 001");
    YFCurve* curve = take != nullptr ? take->GetTranslationX() : nullptr;
    for (int k = 0; curve != nullptr && k < curve->KeyGetCount(); ++k)
        values.push_back(curve->KeyGetValueD(k));
    const YRyxMesh& mesh = *plate->GetMesh();
    for (int i = 0; i < mesh.GetControlPointsCount(); ++i)
        values.insert(values.end(), mesh.GetControlPoints()[i].mData, mesh.GetControlPoints()[i].mData + 3);
    return values;
}
// A rig's own data through every encoding: a mesh shape's weight set through the geometry (kept in
// its channel of the default take, which a version 6 file holds as the shape's property and a version
// 5 file as a channel of its own name), and a link whose bone was scaled unevenly and turned at the
// bind (its transform relative to that bind is sheared).
TEST_F(RyxRoundTripTest, ShapeWeightsAndUnevenlyScaledBindsComeBack)
{
    YRyxScene* built = manager->CreateYRyxScene();
    YRyxMesh* mesh = AddMeshNode(*manager, built->GetRootNode(), "face", 5, {{0, 1, 2}, {2, 3, 4}});
    AddShapeTo(*manager, *mesh, "Blink", {1, 3}, 0.5, 1);
    AddShapeTo(*manager, *mesh, "Puff", {2}, 1, 0);
    mesh->SetDefaultShape(0, 40.0);
    YRyxLink* link = AddLinkTo(*manager, *mesh, AddNode(*manager, built->GetRootNode(), "knee"), YRyxLink::eNormalize, {0, 1});
    const YRyxXMatrix transform = MakePivot(YRyxVector4(1, 2, 3, 0), YRyxVector4(0, 25, 5, 0), YRyxVector4(1, 1, 1, 0));
    link->SetTransformMatrix(transform);
    link->SetTransformLinkMatrix(MakePivot(YRyxVector4(-4, 0.5, 8, 0), YRyxVector4(10, 30, 20, 0), YRyxVector4(1, 2, 0.5, 0)));
    for (const RyxEncoding& encoding : kRyxEncodings)
    {
        SCOPED_TRACE(encoding.name);
        const std::string path = Path(std::string("rig_") + encoding.name + ".ryx");
        std::string failure;
        ASSERT_TRUE(ExportScene(*manager, *built, encoding.exportRow, path, "", &failure)) << failure;
        YRyxScene* read = manager->CreateYRyxScene();
        ASSERT_TRUE(ImportScene(*manager, *read, path, "", &failure)) << failure;
        YRyxMesh* back = FindMesh(*read, "face");
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->GetShapeCount(), 2);
        EXPECT_NEAR(back->GetDefaultShape(0), 40.0, 1e-4);
        EXPECT_EQ(back->GetDefaultShape(1), 0.0);
        ASSERT_EQ(back->GetLinkCount(), 1);
        YRyxXMatrix transformBack;
        back->GetLink(0)->GetTransformMatrix(transformBack);
        for (int v = 0; v < 16; ++v)
            EXPECT_NEAR(transformBack.Get(v / 4, v % 4), transform.Get(v / 4, v % 4), 1e-9) << "value " << v;
        manager->DestroyYRyxScene(read, true);
    }
    manager->DestroyYRyxScene(built, true);
}

} // namespace

// Every exporter row that writes a text file (the rows are the exporter's own, each kept when the
// file it writes is ASCII) keeps values that need seventeen digits: transforms, a user property,
// keys and mesh points read back as they were, and the scene read writes the same bytes again.
TEST_F(RyxRoundTripTest, EveryAsciiRowKeepsDoublesWhole)
{
    YRyxScene* built = manager->CreateYRyxScene();
    BuildRoundTripLongScene(*manager, *built);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<double> expected = RoundTripLongValues(*built);
    ASSERT_EQ(expected.size(), 3u * 3 + 3 + 8 + 4 * 3);
    std::vector<std::string> asciiRows;
    for (int row = 0; row < YRyxExporter::eFileFormatCount; ++row)
    {
        const std::string description = YRyxExporter::GetFileFormatDescription(row);
        SCOPED_TRACE(description);
        const std::string first = Path("long" + std::to_string(row) + ".ryx");
        if (!ExportScene(*manager, *built, row, first, "")) continue;
        YRyx file;
        if (!file.ProjectOpen(first.c_str(), false, true, nullptr) || file.IsBinary()) continue;
        file.ProjectClose();
        asciiRows.push_back(description);
        YRyxScene* read = manager->CreateYRyxScene();
        std::string failure;
        ASSERT_TRUE(ImportScene(*manager, *read, first, "", &failure)) << failure;
        const std::vector<double> back = RoundTripLongValues(*read);
        ASSERT_EQ(back.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(std::memcmp(&back[i], &expected[i], sizeof(double)), 0)
                << "value " << i << ": " << std::setprecision(17) << back[i] << ", written " << expected[i];
        const std::string second = Path("long" + std::to_string(row) + "_again.ryx");
        ASSERT_TRUE(ExportScene(*manager, *read, row, second, "", &failure)) << failure;
        EXPECT_TRUE(ryxtest::ReadBytes(first) == ryxtest::ReadBytes(second)) << "the second write differs";
        manager->DestroyYRyxScene(read, true);
    }
    EXPECT_GE(asciiRows.size(), 2u) << "the version 6 and version 5 text rows at least";
    manager->DestroyYRyxScene(built, true);
}
