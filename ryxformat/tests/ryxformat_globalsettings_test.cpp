// The global settings blocks and the gobo section: hand-made version 5 main sections read with the
// defaults restored first (blocks without their colour, fog beyond the restored end, time markers
// with a reference index, forged shadow-plane counts, producer cameras by name), version 6
// "Version5" blocks, and the gobo records the version 5 writer numbers and merges.
#include "ryxformat/tests/ryxformattest.h"

#include <fstream>
#include <sstream>

#include "foundation/ytime.h"
#include "ryxfile/iryxobject.h"
#include "ryxformat/yryxformatfields.h"

namespace
{
using namespace ryxformattest;
using ryxtest::Int;
using ryxtest::Real;
using ryxtest::RyxField;
using ryxtest::Text;

// Reads the "GoboManager" of a file's main section into a scene built in code.
class GoboSectionReader : public YRyxReaderRyx
{
public:
    using YRyxReaderRyx::YRyxReaderRyx;

    bool ReadGobos(const std::string& path, YRyxScene& scene)
    {
        IRyxObject* file = YRyxObjectCreate();
        EXPECT_TRUE(file->ProjectOpen(path.c_str(), false, true, nullptr));
        file->SetIsBeforeVersion6(true);
        m_file = file;
        const bool read = ReadGobo(scene);
        m_file = nullptr;
        file->ProjectClose();
        file->Destroy(0);
        return read;
    }
};

class RyxGlobalSettingsTest : public RyxFrameTest
{
protected:
    // Reads the ASCII document with that main section (version 5 unless told otherwise) into the
    // scene.
    bool ReadMain(const std::vector<RyxField>& main, int version = 5800)
    {
        ryxtest::WriteRyx(Path("settings.ryx"), false, version, [&](YRyx& file) { ryxtest::WriteDocument(file, main); });
        YRyxReaderRyx reader(*manager, *importer);
        EXPECT_TRUE(reader.FileOpen(Path("settings.ryx").c_str()));
        const bool read = reader.Read(*scene, options);
        reader.FileClose();
        return read;
    }
    YRyxGlobalLightSettings& Light() { return *scene->GetGlobalLightSettings(); }
    YRyxGlobalTimeSettings& Time() { return *scene->GetGlobalTimeSettings(); }
    YRyxGlobalCameraSettings& Cameras() { return *scene->GetGlobalCameraSettings(); }
};

// A block without its colour keeps the restored colour and is left, so that the blocks after it
// are read at their own level.
TEST_F(RyxGlobalSettingsTest, BlocksWithoutTheirColourKeepTheDefault)
{
    Light().SetAmbientColor(YRyxColor(0, 0, 0, 1));
    Light().SetFogColor(YRyxColor(0, 0, 0, 1));
    ASSERT_TRUE(ReadMain({SettingsBlock("AmbientRenderSettings", {SettingsInt("Version", 101)}),
                          SettingsBlock("FogOptions", {SettingsInt("FlogEnable", 1), SettingsInt("FogMode", 3)}),
                          SettingsBlock("RendererSetting", {SettingsInt("DefaultViewingMode", 4)})}));
    EXPECT_EQ(ColorText(Light().GetAmbientColor()), ColorText(YRyxColor(0.4, 0.4, 0.4, 0)));
    EXPECT_EQ(ColorText(Light().GetFogColor()), ColorText(YRyxColor(1, 1, 1, 0)));
    EXPECT_TRUE(Light().GetFogEnable());
    EXPECT_EQ(Light().GetFogMode(), 3);
    // Without start and end the fog runs from 0 to 0, not from the restored 0.3 to 1000.
    EXPECT_EQ(Light().GetFogStart(), 0.0);
    EXPECT_EQ(Light().GetFogEnd(), 0.0);
    EXPECT_EQ(Cameras().GetDefaultViewingMode(), 4);
}

TEST_F(RyxGlobalSettingsTest, FogStartBeyondTheRestoredEnd)
{
    struct Case
    {
        double start, end;
    };
    for (const Case& c : {Case{1500, 3000}, Case{0.5, 200}, Case{1000, 1000}})
    {
        SCOPED_TRACE(c.start);
        ASSERT_TRUE(ReadMain({SettingsBlock("FogOptions", {SettingsReal("FogStart", c.start), SettingsReal("FogEnd", c.end),
                                                           RyxField("FogColor", {Real('D', 0.5), Real('D', 0.25),
                                                                                 Real('D', 0), Real('D', 0)})})}));
        EXPECT_EQ(Light().GetFogStart(), c.start);
        EXPECT_EQ(Light().GetFogEnd(), c.end);
        EXPECT_EQ(ColorText(Light().GetFogColor()), ColorText(YRyxColor(0.5, 0.25, 0, 1)));
    }
}

// "Count" bounds the planes, and planes bound a forged count; intensity is clamped.
TEST_F(RyxGlobalSettingsTest, ShadowPlanes)
{
    struct Case
    {
        int64_t count;
        int planes;
        int expected;
        bool shadow;
    };
    for (const Case& c : {Case{1, 2, 1, true}, Case{0, 2, 0, false}, Case{-5, 1, 0, false}, Case{3, 0, 0, true}})
    {
        SCOPED_TRACE(c.count);
        Light().AddShadowPlane({});
        std::vector<RyxField> inside = {SettingsInt("Count", c.count)};
        for (int i = 0; i < c.planes; ++i)
            inside.push_back(SettingsPlane(i + 1));
        inside.push_back(SettingsInt("UseShadow", 1));
        inside.push_back(SettingsReal("ShadowIntensity", 500));
        ASSERT_TRUE(ReadMain({SettingsBlock("ShadowPlanes", inside)}));
        ASSERT_EQ(Light().GetShadowPlaneCount(), c.expected);
        if (c.expected > 0)
        {
            EXPECT_EQ(Light().GetShadowPlane(0)->mOrigin[0], 1.0);
        }
        EXPECT_EQ(Light().GetShadowEnable(), c.shadow);
        EXPECT_EQ(Light().GetShadowIntensity(), c.shadow ? 300.0 : 0.0);
    }
}

// The reference index is offered once every marker is there.
TEST_F(RyxGlobalSettingsTest, TimeMarkersAndTheirReferenceIndex)
{
    for (int index : {0, 2, 3, -1})
    {
        SCOPED_TRACE(index);
        ASSERT_TRUE(ReadMain({SettingsBlock("Settings", {SettingsMarker("a", 0), SettingsMarker("b", 10),
                                                         SettingsInt("ReferenceTimeIndex", index),
                                                         SettingsBlock("TimeMarker", {}, {}), SettingsMarker("c", 20)})}));
        ASSERT_EQ(Time().GetTimeMarkerCount(), 4);
        EXPECT_STREQ(Time().GetTimeMarker(3)->mName.ToChars(), "c");
        EXPECT_EQ(Time().GetTimeMarker(3)->mTime.Get(), 20);
        EXPECT_TRUE(Time().GetTimeMarker(3)->mLoop);
        EXPECT_STREQ(Time().GetTimeMarker(2)->mName.ToChars(), "");
        EXPECT_EQ(Time().GetCurrentTimeMarker(), index == 3 || index == 2 || index == 0 ? index : -1);
    }
}

TEST_F(RyxGlobalSettingsTest, TimeModeFromFrameRateOrOldNumber)
{
    const std::string pal = YTime_GetGlobalFrameRateString(YTime::eModePal);
    const int old24 = YTime_GetOldTimeModeCorrespondance(YTime::eMode24);
    struct Case
    {
        std::vector<RyxField> fields;
        YTime::ETimeMode mode;
    };
    const Case cases[] = {
        {{SettingsText("FrameRate", pal), SettingsInt("TimeMode", old24)}, YTime::eModePal},
        {{SettingsText("FrameRate", "0.0"), SettingsInt("TimeMode", old24)}, YTime::eMode24},
        {{SettingsInt("TimeMode", old24), SettingsInt("TimeFormat", 0), SettingsInt("SnapOnFrames", 1)}, YTime::eMode24},
        {{}, YTime::eMode30},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.mode));
        ASSERT_TRUE(ReadMain({SettingsBlock("Settings", c.fields)}));
        EXPECT_EQ(Time().GetTimeMode(), c.mode);
    }
    EXPECT_EQ(Time().GetTimeProtocol(), YTime::eProtocolFrameCount);
}

// Producer records are found by name wherever they stand; the default camera by its plain name.
TEST_F(RyxGlobalSettingsTest, ProducerCamerasAndDefaultCamera)
{
    const RyxBadDocument bad = GlobalSettingsBadDocuments()[1];
    std::vector<RyxField> main = bad.main;
    main.push_back(SettingsBlock("RendererSetting", {SettingsText("DefaultCamera", "Model::Producer Top")}));
    ASSERT_TRUE(ReadMain(main));
    EXPECT_EQ(Cameras().GetCameraProducerBottom()->GetFocalLength(), 77.0);
    EXPECT_STREQ(Cameras().GetDefaultCamera(), "Producer Top");
    // A name the settings refuse leaves the restored default camera.
    ASSERT_TRUE(ReadMain({SettingsBlock("RendererSetting", {SettingsText("DefaultCamera", "Model::Nowhere")})}));
    EXPECT_STREQ(Cameras().GetDefaultCamera(), "Producer Perspective");
    EXPECT_EQ(Cameras().GetCameraProducerBottom()->GetFocalLength(),
              Cameras().GetCameraProducerTop()->GetFocalLength());
}

// Version 6: the settings come from inside "Version5" only.
TEST_F(RyxGlobalSettingsTest, Version6ReadsInsideItsBlock)
{
    const RyxField definitions = SettingsBlock("Definitions", {SettingsInt("Version", 100)});
    const RyxField fog = SettingsBlock("FogOptions", {SettingsInt("FlogEnable", 1)});
    const RyxField camera = SettingsBlock("RendererSetting", {SettingsText("DefaultCamera", "Producer Left")});
    const RyxField time = SettingsBlock("Settings", {SettingsText("FrameRate", YTime_GetGlobalFrameRateString(YTime::eMode60))});
    ASSERT_TRUE(ReadMain({definitions, fog, camera, time}, 6000));
    EXPECT_FALSE(Light().GetFogEnable());
    EXPECT_STREQ(Cameras().GetDefaultCamera(), "Producer Perspective");
    EXPECT_EQ(Time().GetTimeMode(), YTime::eMode30);
    ASSERT_TRUE(ReadMain({definitions, SettingsBlock("Version5", {fog, time, camera})}, 6000));
    EXPECT_TRUE(Light().GetFogEnable());
    EXPECT_STREQ(Cameras().GetDefaultCamera(), "Producer Left");
    EXPECT_EQ(Time().GetTimeMode(), YTime::eMode60);
}

// Gobos are numbered from the last light; lights with the same image and flags share a record,
// and still use up their number.
TEST_F(RyxGlobalSettingsTest, GobosNumberedFromTheLastLightAndMerged)
{
    YRyxNode* root = scene->GetRootNode();
    struct Lamp
    {
        const char* name;
        const char* image;
        bool ground;
    };
    const Lamp lamps[] = {{"L1", "p.tif", true}, {"L2", "p.tif", true}, {"dark", nullptr, true},
                          {"L3", "q.tif", true}, {"L4", "q.tif", false}};
    for (const Lamp& lamp : lamps)
    {
        YRyxLight* light = manager->CreateYRyxLight();
        AddAttributeNode(*manager, root, lamp.name, light);
        light->SetFileName(lamp.image);
        light->SetGroundProjection(lamp.ground);
        light->SetVolumetricProjection(false);
    }
    AddNode(*manager, root, "plain");
    ASSERT_TRUE(ExportScene(*manager, *scene, YRyxExporter::eRyx5Ascii, Path("gobo.ryx"), ""));
    const Bytes bytes = ryxtest::ReadBytes(Path("gobo.ryx"));
    const std::string text(bytes.begin(), bytes.end());
    // L4 gobo-0, L3 gobo-1, L2 gobo-2, L1 merged into gobo-2: records gobo-2, gobo-1, gobo-0.
    const size_t two = text.find("GoboName: \"gobo-2\"");
    const size_t one = text.find("GoboName: \"gobo-1\"");
    const size_t zero = text.find("GoboName: \"gobo-0\"");
    ASSERT_NE(zero, std::string::npos);
    EXPECT_LT(two, one);
    EXPECT_LT(one, zero);
    EXPECT_EQ(text.find("gobo-3"), std::string::npos);
    const size_t l4 = text.find("LightGobo: \"Model::L4\", \"gobo-0\"");
    const size_t l3 = text.find("LightGobo: \"Model::L3\", \"gobo-1\"");
    const size_t l2 = text.find("LightGobo: \"Model::L2\", \"gobo-2\"");
    const size_t l1 = text.find("LightGobo: \"Model::L1\", \"gobo-2\"");
    ASSERT_NE(l1, std::string::npos) << text.substr(text.find("GoboManager"));
    EXPECT_LT(l4, l3);
    EXPECT_LT(l3, l2);
    EXPECT_LT(l2, l1);

    // Read back into lights without gobos.
    for (const Lamp& lamp : lamps)
    {
        YRyxLight* light = root->FindChild(lamp.name)->GetLight();
        light->SetFileName(nullptr);
        light->SetGroundProjection(!lamp.ground);
        light->SetVolumetricProjection(true);
    }
    GoboSectionReader reader(*manager, *importer);
    ASSERT_TRUE(reader.ReadGobos(Path("gobo.ryx"), *scene));
    for (const Lamp& lamp : lamps)
    {
        SCOPED_TRACE(lamp.name);
        YRyxLight* light = root->FindChild(lamp.name)->GetLight();
        EXPECT_STREQ(light->GetFileName(), lamp.image);
        if (lamp.image == nullptr) continue;
        EXPECT_EQ(light->GetGroundProjection(), lamp.ground);
        EXPECT_FALSE(light->GetVolumetricProjection());
    }
}

// Links whose light or gobo is missing change nothing; a record without "DrawComponent" turns
// every flag off; without lights the writer still writes an empty section.
TEST_F(RyxGlobalSettingsTest, GoboLinksThatFindNothing)
{
    YRyxNode* root = scene->GetRootNode();
    YRyxLight* lamp = manager->CreateYRyxLight();
    AddAttributeNode(*manager, root, "lamp", lamp);
    YRyxLight* bare = manager->CreateYRyxLight();
    AddAttributeNode(*manager, root, "bare", bare);
    AddNode(*manager, root, "plain");
    std::vector<RyxField> main = GlobalSettingsBadDocuments()[2].main;
    main[0].children.push_back(SettingsGobo("flagless", "b.tif", false));
    main[0].children.push_back(SettingsLink("Model::bare", "flagless"));
    ryxtest::WriteRyx(Path("links.ryx"), false, 5800, [&](YRyx& file) { ryxtest::WriteDocument(file, main); });
    GoboSectionReader reader(*manager, *importer);
    ASSERT_TRUE(reader.ReadGobos(Path("links.ryx"), *scene));
    EXPECT_EQ(lamp->GetFileName(), nullptr);
    EXPECT_STREQ(bare->GetFileName(), "b.tif");
    EXPECT_FALSE(bare->GetGroundProjection() || bare->GetVolumetricProjection() || bare->GetFrontVolumetricProjection());

    YRyxScene* empty = manager->CreateYRyxScene();
    ASSERT_TRUE(ExportScene(*manager, *empty, YRyxExporter::eRyx5Ascii, Path("none.ryx"), ""));
    const Bytes bytes = ryxtest::ReadBytes(Path("none.ryx"));
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("GoboManager:  {"), std::string::npos) << text;
    EXPECT_EQ(text.find("Gobo:"), std::string::npos);
}

// The hand-made documents read soundly, and seed the fuzz corpus.
TEST_F(RyxGlobalSettingsTest, BadDocumentsReadSoundly)
{
    for (const RyxBadDocument& document : GlobalSettingsBadDocuments())
    {
        SCOPED_TRACE(document.name);
        EXPECT_TRUE(ReadMain(document.main));
        if (document.name == "_bad_shadow_plane_count")
        {
            EXPECT_EQ(Light().GetShadowPlaneCount(), 2);
            EXPECT_EQ(Light().GetShadowIntensity(), 300.0);
        }
        if (!ryxtest::RewriteFixtures()) continue;
        const Bytes seed = FuzzInput(ryxtest::ReadBytes(Path("settings.ryx")), "", 0);
        std::ofstream(std::string(RYX_SCENE_CORPUS) + "/" + document.name, std::ios::binary)
            .write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
    }
}

// A camera's reset sets its fields of view and optical centre in its properties alone: a version 6
// file holds the values the camera has (its default take's), and the producer cameras and a user's
// camera reset come back with them, new or edited.
TEST_F(RyxGlobalSettingsTest, CamerasResetComeBackWithTheirFieldsOfView)
{
    YRyxNode* shot = AddNode(*manager, scene->GetRootNode(), "Shot");
    YRyxCamera* camera = manager->CreateYRyxCamera();
    shot->SetNodeAttribute(camera);
    camera->SetDefaultFieldOfViewX(52.0);
    camera->SetDefaultOpticalCenterY(0.25);
    camera->Reset();
    Cameras().GetCameraProducerFront()->SetDefaultFieldOfViewY(33.0);
    const auto values = [](YRyxCamera* of)
    {
        return std::vector<double>{of->GetDefaultFieldOfView(), of->GetDefaultFieldOfViewX(), of->GetDefaultFieldOfViewY(),
                                   of->GetDefaultOpticalCenterX(), of->GetDefaultOpticalCenterY()};
    };
    const std::vector<std::vector<double>> before = {values(camera), values(Cameras().GetCameraProducerPerspective()),
                                                     values(Cameras().GetCameraProducerFront())};
    EXPECT_EQ(before[1][1], 40.0);
    for (const int row : {YRyxExporter::eRyxAscii, YRyxExporter::eRyxBinary})
    {
        SCOPED_TRACE(row);
        ASSERT_TRUE(ExportScene(*manager, *scene, row, Path("cameras.ryx"), ""));
        YRyxScene* read = manager->CreateYRyxScene();
        ASSERT_TRUE(ImportScene(*manager, *read, Path("cameras.ryx"), ""));
        YRyxNode* node = read->GetRootNode()->FindChild("Shot");
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->GetCamera(), nullptr);
        YRyxGlobalCameraSettings& cameras = *read->GetGlobalCameraSettings();
        EXPECT_EQ(values(node->GetCamera()), before[0]);
        EXPECT_EQ(values(cameras.GetCameraProducerPerspective()), before[1]);
        EXPECT_EQ(values(cameras.GetCameraProducerFront()), before[2]);
        manager->DestroyYRyxScene(read, true);
    }
}

// A written scene's text, its creation time left out, as a hash: the producer cameras and a user
// camera, new and after a reset, are written as they were recorded.
uint64_t CameraDefaultsWrittenHash(const Bytes& bytes)
{
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    uint64_t hash = 14695981039346656037ull;
    std::string line;
    bool inTimeStamp = false;
    while (std::getline(in, line))
    {
        if (line.find("CreationTimeStamp") != std::string::npos) inTimeStamp = true;
        if (inTimeStamp)
        {
            if (line.find('}') != std::string::npos) inTimeStamp = false;
            continue;
        }
        for (unsigned char c : line + "\n")
            hash = (hash ^ c) * 1099511628211ull;
    }
    return hash;
}

TEST_F(RyxGlobalSettingsTest, CameraDefaultsAreWrittenAsRecorded)
{
    YRyxNode* shot = AddNode(*manager, scene->GetRootNode(), "Shot");
    YRyxCamera* camera = manager->CreateYRyxCamera();
    shot->SetNodeAttribute(camera);
    const struct
    {
        int row;
        bool reset;
        uint64_t hash;
    } cases[] = {
        {YRyxExporter::eRyxAscii, false, 13515582243025167639ull},
        {YRyxExporter::eRyx5Ascii, false, 14141662407228964182ull},
        {YRyxExporter::eRyxAscii, true, 12650890630275804253ull},
        {YRyxExporter::eRyx5Ascii, true, 1042286135517363982ull},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.row) + (c.reset ? " reset" : " new"));
        if (c.reset)
        {
            camera->SetFarPlane(50.0);
            Cameras().GetCameraProducerTop()->SetRoll(8.0);
            camera->Reset();
            Cameras().RestoreDefaultSettings();
        }
        ASSERT_TRUE(ExportScene(*manager, *scene, c.row, Path("cameras.ryx"), ""));
        EXPECT_EQ(CameraDefaultsWrittenHash(ryxtest::ReadBytes(Path("cameras.ryx"))), c.hash);
    }
}

} // namespace
