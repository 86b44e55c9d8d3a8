// What a file must keep beyond the round-trip table: nodes of one name, which no file can tell
// apart, refused with an error naming them (the user's old file kept); version 5 shininess keys
// stored x100 and read back as they were, the curve giving the same values between its keys.
#include "ryxformat/tests/ryxformattest.h"

#include <cmath>
#include <fstream>

namespace
{
using namespace ryxformattest;

// Builds small scenes in memory, exports them and checks either the refusal or what a read gives
// back. One test expects the export to fail and compares the disk file and the scene with their
// state before it. The other two expect it to succeed, then import into a second scene and compare
// shininess curves with the ones still held by the first, so the written scene has to outlive the
// comparison. Where the stored form matters too, the text of an ASCII file is searched.
class RyxKeptContentTest : public RyxFormatTest
{
};

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// comparison in the caller.
std::string KeptContentFileText(const std::string& path)
{
    // Binary mode keeps line endings untranslated, so the text holds the bytes on disk.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(RyxKeptContentTest, NodesOfOneNameAreRefusedAndTheOldFileStays)
{
    struct Case
    {
        const char* name;
        // Has to add exactly three nodes below the root, since one shared check counts them after
        // the refused export.
        std::function<void(YRyxSdkManager&, YRyxScene&)> build;
        // The name the error has to quote.
        const char* clash;
        bool version6Only = false;
    };
    const Case cases[] = {
        {"siblings",
         [](YRyxSdkManager& manager, YRyxScene& scene)
         {
             for (int i = 0; i < 3; ++i)
                 AddNode(manager, scene.GetRootNode(), "node");
         },
         "node"},
        {"child named like a node elsewhere",
         [](YRyxSdkManager& manager, YRyxScene& scene)
         {
             // The two "hand" nodes have different parents, so a check among siblings alone would
             // let this scene through.
             YRyxNode* arm = AddNode(manager, scene.GetRootNode(), "arm");
             AddNode(manager, scene.GetRootNode(), "hand");
             AddNode(manager, arm, "hand");
         },
         "hand"},
        // Version 6 files give the root this name.
        {"node named like the root",
         [](YRyxSdkManager& manager, YRyxScene& scene)
         {
             // The clash is with the root itself; the two kids have names of their own and bring
             // the count to three.
             YRyxNode* node = AddNode(manager, scene.GetRootNode(), "Scene");
             AddNode(manager, node, "kid");
             AddNode(manager, node, "kid2");
         },
         "Scene", true},
    };
    for (const Case& sceneCase : cases)
        for (const RyxEncoding& encoding : kRyxEncodings)
        {
            // The clash comes from the root's name in version 6 files, so the version 5 rows are
            // not asked to refuse this scene.
            if (sceneCase.version6Only && encoding.version5) continue;
            const std::string where = std::string(sceneCase.name) + " " + encoding.name;
            const std::string path = Path(std::string(encoding.name) + ".ryx");
            // The temporary stream is closed at the end of this statement, so the old text is on
            // disk before the export starts. The path is the same for every case of an encoding,
            // hence the rewrite each time.
            std::ofstream(path) << "the user's old file";
            YRyxScene* scene = manager->CreateYRyxScene();
            sceneCase.build(*manager, *scene);
            std::string failure;
            EXPECT_FALSE(ExportScene(*manager, *scene, encoding.exportRow, path, "", &failure)) << where;
            // The quotes are part of the search: a message that merely uses the word node does not
            // pass for one naming "node".
            EXPECT_NE(failure.find(std::string("\"") + sceneCase.clash + "\""), std::string::npos) << where << ": " << failure;
            // The encoding's name is the stem of the path, so finding it shows that the message
            // names the file.
            EXPECT_NE(failure.find(encoding.name), std::string::npos) << where << ": the file is named: " << failure;
            EXPECT_TRUE(KeptContentFileText(path) == "the user's old file") << where << ": the old file is kept";
            // Counts descendants at every depth without the root: arm and its hand plus the other
            // hand make 3, as do Scene, kid and kid2.
            EXPECT_EQ(scene->GetRootNode()->GetChildCount(true), 3) << where << ": the scene is left as it was";
            manager->DestroyYRyxScene(scene, true);
        }
}

// The file holds 100 times the scene's shininess, as older files do; the read divides.
TEST_F(RyxKeptContentTest, Version5ShininessKeysAreStoredTimes100AndReadBack)
{
    YRyxScene* scene = manager->CreateYRyxScene();
    YRyxMaterial* material = manager->CreateYRyxMaterial("shiny");
    DressMesh(*AddMeshNode(*manager, scene->GetRootNode(), "tri", 3, {{0, 1, 2}}), material,
              manager->CreateYRyxTexture("plain"));
    ASSERT_TRUE(scene->CreateTake("Shine"));
    // Keys of 64 at 0 s and 32 at 1 s, which the file has to hold as 6400 and 3200.
    SetTakeKeys(*material, "Shine", [](YRyxTakeNode& t) { return t.GetMaterialShininess(); }, {{0.0, 64.f}, {1.0, 32.f}});
    const std::string path = Path("shine.ryx");
    // The ASCII row, so that the stored numbers can be searched for as text.
    ASSERT_TRUE(ExportScene(*manager, *scene, YRyxExporter::eRyx5Ascii, path, ""));
    const std::string text = KeptContentFileText(path);
    EXPECT_NE(text.find("6400"), std::string::npos);
    EXPECT_NE(text.find("3200"), std::string::npos);
    YRyxScene* read = manager->CreateYRyxScene();
    ASSERT_TRUE(ImportScene(*manager, *read, path, ""));
    ASSERT_EQ(read->GetEntity()->GetMaterialCount(), 1);
    // The expected text is taken from the written material after the export, so this also fails if
    // the export leaves scaled values in the caller's scene.
    EXPECT_EQ(TakeKeysText(*read->GetEntity()->GetMaterial(0), "Shine"), TakeKeysText(*material, "Shine"));
    manager->DestroyYRyxScene(read, true);
    manager->DestroyYRyxScene(scene, true);
}

// Every slope a key holds goes with the scaled value: the curve read back gives the same values at
// any time, in every encoding, whatever tangents its keys have.
TEST_F(RyxKeptContentTest, ScaledShininessCurvesKeepTheirValuesBetweenKeys)
{
    struct KeySpec
    {
        // Key times rise within each case and run from 0 to 2 seconds, the span sampled at the
        // end.
        double seconds;
        float value;
        unsigned interpolation;
        unsigned tangent;
        // Handed to the key as they are; what each slot means depends on the key's tangent mode,
        // so auto keys carry values here too.
        float slot0, slot1;
        unsigned weights = 0;
    };
    constexpr unsigned kCubic = YFCURVE_INTERPOLATION_CUBIC;
    constexpr unsigned kAuto = YFCURVE_TANGEANT_AUTO;
    constexpr unsigned kUser = YFCURVE_TANGEANT_USER;
    struct Case
    {
        // A case that leaves the stored text empty is checked by its curve values alone.
        const char* name;
        std::vector<KeySpec> keys;
        // Text the version 5 ASCII file's shininess channel holds: a slope stored 100 times too.
        const char* storedVersion5 = "";
    };
    const Case cases[] = {
        // The auto key keeps the user key's left slope.
        {"auto then user",
         {{0.0, 40.f, kCubic, kAuto, 0.f, 40.f}, {1.0, 60.f, kCubic, kUser, 30.f, 0.f}, {2.0, 20.f, kCubic, kAuto, 0.f, 0.f}},
         ",d,4000,"},
        // The user key's second slot is an auto value for the auto key after it.
        {"user then auto",
         {{0.0, 10.f, kCubic, kUser, 80.f, 0.f}, {1.0, 70.f, kCubic, kAuto, 0.f, 0.f}, {2.0, 30.f, kCubic, kUser, -5.f, 5.f}}},
        {"broken user, linear, constant",
         {{0.0, 10.f, kCubic, YFCURVE_TANGEANT_USER_BREAK, 100.f, -40.f}, {0.5, 50.f, YFCURVE_INTERPOLATION_LINEAR, 0, 0.f, 0.f},
          {1.0, 20.f, kCubic, kUser, 10.f, 60.f}, {1.5, 90.f, YFCURVE_INTERPOLATION_CONSTANT, 0, 0.f, 0.f},
          {2.0, 5.f, kCubic, kAuto, 0.f, 0.f}}},
        {"weighted user keys",
         {{0.0, 0.f, kCubic, kUser, 200.f, -10.f, YFCURVE_WEIGHTED_MASK}, {1.0, 80.f, kCubic, kUser, 0.f, 40.f, YFCURVE_WEIGHTED_RIGHT},
          {2.0, 10.f, kCubic, kUser, 0.f, 0.f}}},
        {"auto values then user",
         {{0.0, 30.f, kCubic, kAuto, 25.f, 60.f}, {1.0, 90.f, kCubic, kAuto, -40.f, 70.f}, {2.0, 15.f, kCubic, kUser, 12.f, 0.f}}},
    };
    for (const Case& curveCase : cases)
        for (const RyxEncoding& encoding : kRyxEncodings)
        {
            const std::string where = std::string(curveCase.name) + " " + encoding.name;
            YRyxScene* scene = manager->CreateYRyxScene();
            YRyxMaterial* material = manager->CreateYRyxMaterial("shiny");
            DressMesh(*AddMeshNode(*manager, scene->GetRootNode(), "tri", 3, {{0, 1, 2}}), material,
                      manager->CreateYRyxTexture("plain"));
            ASSERT_TRUE(scene->CreateTake("Shine"));
            // Points into the written scene and serves as the reference after the read, so that
            // scene is destroyed last.
            YFCurve* built = TakeNodeNamed(*material, "Shine")->GetMaterialShininess();
            ASSERT_NE(built, nullptr);
            for (const KeySpec& spec : curveCase.keys)
            {
                YTime time;
                time.SetSecondDouble(spec.seconds);
                YFCurveKey key;
                // The last two arguments, 0.25 and 0.5, are the same for every key; only the
                // weighted case also sets weight flags.
                key.Set(time, spec.value, spec.interpolation, spec.tangent, spec.slot0, spec.slot1, spec.weights, 0.25f,
                        0.5f);
                built->KeyAdd(time, key);
            }
            const std::string path = Path(std::string("shine_") + encoding.name + ".ryx");
            std::string failure;
            ASSERT_TRUE(ExportScene(*manager, *scene, encoding.exportRow, path, "", &failure)) << where << ": " << failure;
            // Only the version 5 ASCII file can be searched for the scaled slope.
            if (*curveCase.storedVersion5 != '\0' && encoding.version5 && !encoding.binary)
            {
                const std::string text = KeptContentFileText(path);
                const size_t channel = text.find("Channel: \"Shininess\"");
                ASSERT_NE(channel, std::string::npos) << where;
                // The search stays within 400 characters from the channel's name, so a match
                // elsewhere in the file does not count. The slope of 40 is stored as 4000, but so
                // is the first key's value of 40, which is why the text looked for includes the
                // characters around the number.
                EXPECT_NE(text.substr(channel, 400).find(curveCase.storedVersion5), std::string::npos)
                    << where << ": " << text.substr(channel, 400);
            }
            YRyxScene* read = manager->CreateYRyxScene();
            ASSERT_TRUE(ImportScene(*manager, *read, path, "", &failure)) << where << ": " << failure;
            ASSERT_EQ(read->GetEntity()->GetMaterialCount(), 1) << where;
            YRyxTakeNode* take = TakeNodeNamed(*read->GetEntity()->GetMaterial(0), "Shine");
            ASSERT_NE(take, nullptr) << where;
            YFCurve* back = take->GetMaterialShininess();
            ASSERT_NE(back, nullptr) << where;
            // Checked before sampling, so a lost or added key is reported as such and not as a run
            // of differing values.
            ASSERT_EQ(back->KeyGetCount(), built->KeyGetCount()) << where;
            // 81 samples, 0.025 s apart, both ends included. The keys are hit as well as the spans
            // between them: step 20 is 0.5 s and step 60 is 1.5 s.
            for (int step = 0; step <= 80; ++step)
            {
                YTime time;
                time.SetSecondDouble(step / 40.0);
                const float expected = built->Evaluate(time);
                // The tolerance grows with the value: 0.001 where the curve is at 0, 0.081 where
                // it is at 80. The fixed part keeps it from vanishing near zero, where scaling by
                // 100 and back can still leave a rounding difference.
                EXPECT_NEAR(back->Evaluate(time), expected, 1e-3f * (1.f + std::fabs(expected)))
                    << where << " at " << step / 40.0 << " s";
            }
            manager->DestroyYRyxScene(read, true);
            manager->DestroyYRyxScene(scene, true);
        }
}

} // namespace
