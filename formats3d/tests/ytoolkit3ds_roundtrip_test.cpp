// Records put into a database, written, read back and handed out again: every record kind, with the
// colour and percentage rules, the inward falloff, parent names with instances and the settings.
#include "formats3d/tests/ytoolkit3dstest.h"

#include <gtest/gtest.h>

using namespace ryxsdk_600;

namespace
{
// The sample scene written once and read back into a database the tests share.
class Toolkit3dsRoundTrip : public ::testing::Test
{
protected:
    // GoogleTest runs this once before the first test, so the scene is written and parsed a single
    // time and the tests share the result. The folder comes first because the write and the read
    // take their paths from it.
    static void SetUpTestSuite()
    {
        sFolder = new ftest3ds::Folder();
        YToolkit3ds writer;
        database3ds* written = nullptr;
        writer.InitDatabase3ds(&written);
        writer.CreateNewDatabase3ds(written, eSceneDatabase3ds);
        ftest3ds::PutSampleScene(writer, written);
        ASSERT_FALSE(writer.HasError()) << writer.GetLastErrorText();
        // The bytes are kept as they stood on disk, so that RewriteIsIdentical can compare a
        // second writing with them later.
        sBytes = new ftest3ds::Bytes(ftest3ds::WriteDatabase(writer, written, sFolder->Path("sample.3ds")));
        writer.ReleaseDatabase3ds(&written);
        EXPECT_EQ(written, nullptr);
        // A second toolkit does the reading, so nothing held by the writer can reach the checks
        // and the values must come from the file. It lives on the heap because the tests and the
        // teardown use it after this function has returned.
        sKit = new YToolkit3ds();
        sDatabase = ftest3ds::ReadDatabase(*sKit, sFolder->Path("sample.3ds"));
        ASSERT_FALSE(sKit->HasError()) << sKit->GetLastErrorText();
    }
    static void TearDownTestSuite()
    {
        // The database is released through the toolkit that made it, so this has to come before
        // the toolkit is deleted.
        sKit->ReleaseDatabase3ds(&sDatabase);
        delete sKit;
        delete sBytes;
        delete sFolder;
    }
    // Runs after each test. A Get that records an error in the shared toolkit is reported with the
    // test that called it, even if that test's own checks passed.
    void TearDown() override { EXPECT_FALSE(sKit->HasError()) << sKit->GetLastErrorText(); }

    // Static because GoogleTest builds a new fixture object for each test; ordinary members would
    // not survive from one test to the next.
    static inline ftest3ds::Folder* sFolder = nullptr;
    static inline ftest3ds::Bytes* sBytes = nullptr;
    static inline YToolkit3ds* sKit = nullptr;
    static inline database3ds* sDatabase = nullptr;
};

// EXPECT_NEAR passes when the difference is at most the tolerance, so the default of 0 asks for
// exact equality. Callers pass a tolerance where the trip through 8 bits may cost a step.
void ExpectColor(const fcolor3ds& c, float r, float g, float b, float tolerance = 0)
{
    EXPECT_NEAR(c.r, r, tolerance);
    EXPECT_NEAR(c.g, g, tolerance);
    EXPECT_NEAR(c.b, b, tolerance);
}

// Compares exactly, which holds because coordinates are expected back with the same float bits
// that were put in.
void ExpectPoint(const point3ds& p, float x, float y, float z)
{
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
    EXPECT_EQ(p.z, z);
}
} // namespace

TEST_F(Toolkit3dsRoundTrip, SettingsAndBackground)
{
    meshset3ds* set = nullptr;
    // The settings record is made before the Get, while the background and keyframe settings below
    // start from a null pointer that the Get is expected to fill.
    sKit->InitMeshSet3ds(&set);
    sKit->GetMeshSet3ds(sDatabase, &set);
    EXPECT_EQ(set->masterScale, 2.0f);
    EXPECT_EQ(set->shadowMapSize, 500);
    EXPECT_EQ(set->rayTraceBias, 3.0f);
    ExpectColor(set->ambientLight, 0.25f, 0.5f, 0.75f); // float colours, exact
    sKit->ReleaseMeshSet3ds(&set);

    background3ds* background = nullptr;
    sKit->GetBackground3ds(sDatabase, &background);
    ASSERT_NE(background, nullptr);
    EXPECT_STREQ(background->bitmap, "sky.tga");
    ExpectColor(background->solid, 0.125f, 0.25f, 0.5f);
    // 0.4 has no exact binary form, yet equality is right here: the value must come back as the
    // same float, not by way of a percentage.
    EXPECT_EQ(background->gradientMidpoint, 0.4f);
    ExpectColor(background->gradientTop, 1, 0, 0);
    ExpectColor(background->gradientMiddle, 0, 1, 0);
    ExpectColor(background->gradientBottom, 0, 0, 1);
    EXPECT_EQ(background->inUse, eBackgroundSolid3ds);
    sKit->ReleaseBackground3ds(&background);

    kfsettings3ds* settings = nullptr;
    sKit->GetKfSets3ds(sDatabase, &settings);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->animationLength, 60);
    EXPECT_EQ(settings->currentFrame, 5);
    EXPECT_EQ(settings->segmentInUse, 1);
    EXPECT_EQ(settings->segmentBegin, 10);
    EXPECT_EQ(settings->segmentEnd, 20);
    sKit->ReleaseKfSets3ds(&settings);
}

TEST_F(Toolkit3dsRoundTrip, Materials)
{
    // The order of the two materials is that of the Put calls in PutSampleScene, so index 0 is
    // Brick and index 1 is Plain.
    ASSERT_EQ(sKit->GetMaterialCount3ds(sDatabase), 2u);
    material3ds* m = nullptr;
    sKit->GetMaterialByIndex3ds(sDatabase, 0, &m);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->name, "Brick");
    // 8-bit colours: int(c x 255) written, divided by 255 on reading.
    ExpectColor(m->ambient, 51 / 255.0f, 51 / 255.0f, 51 / 255.0f);
    // Green was put in as 0.5: 0.5 x 255 = 127.5, cut to 127, so it comes back as 127 / 255,
    // slightly under one half. The specular 0.9 goes the same way, from 229.5 to 229.
    ExpectColor(m->diffuse, 1.0f, 127 / 255.0f, 0.0f);
    ExpectColor(m->specular, 229 / 255.0f, 229 / 255.0f, 229 / 255.0f);
    // Percentages are written truncated, the inward falloff as its rounded size and a flag.
    EXPECT_FLOAT_EQ(m->shininess, 0.5f);
    EXPECT_FLOAT_EQ(m->shininessStrength, 0.25f);
    // 0.3 is not exact in binary, so cutting 0.3 x 100 to an integer could give 29 or 30. A
    // tolerance of one hundredth accepts either; the blur and self-illumination below are treated
    // alike.
    EXPECT_NEAR(m->transparency, 0.3f, 0.01f);
    // The size 0.4 travels as 40 percent and the sign as the flag, so a lost flag would show up
    // here as +0.4.
    EXPECT_FLOAT_EQ(m->transparencyFalloff, -0.4f);
    EXPECT_NEAR(m->reflectionBlur, 0.2f, 0.01f);
    EXPECT_NEAR(m->selfIllumination, 0.1f, 0.01f);
    EXPECT_EQ(m->twoSided, 1);
    EXPECT_EQ(m->soften, 1);
    // PutSampleScene leaves this field alone, so the check covers a flag that must stay off next
    // to neighbours that are on.
    EXPECT_EQ(m->wireframe, 0);
    EXPECT_EQ(m->wireSize, 2.0f);
    EXPECT_EQ(m->shading, 2);
    EXPECT_EQ(m->bumpPercent, 50);
    EXPECT_EQ(m->useAutoReflection, 1);
    EXPECT_EQ(m->autoReflectionFlatMirror, 1);
    EXPECT_EQ(m->autoReflectionFirstFrame, 0);
    EXPECT_EQ(m->autoReflectionSize, 256u);
    for (int k = 0; k < eMaterialMapCount3ds; ++k)
    {
        SCOPED_TRACE(k);
        // The index is part of each file name, so two maps exchanged on writing or reading would
        // be noticed although their strengths are equal.
        EXPECT_EQ(std::string(m->maps[k].fileName), "map" + std::to_string(k) + ".tga");
        EXPECT_FLOAT_EQ(m->maps[k].strength, 0.75f); // int(75 + 0.5) percent
    }
    const map3ds& texture = m->maps[eTextureMap3ds];
    EXPECT_EQ(texture.tiling, eDecal3ds);
    EXPECT_EQ(texture.uScale, 2.0f);
    // Not set by the scene, unlike uScale, so it must come back as 1 and not pick up the 2 of its
    // neighbour.
    EXPECT_EQ(texture.vScale, 1.0f);
    EXPECT_EQ(texture.uOffset, 0.25f);
    EXPECT_EQ(texture.rotation, 30.0f);
    EXPECT_EQ(texture.blur, 0.5f);
    EXPECT_EQ(texture.mirror, 1);
    EXPECT_EQ(texture.tintSource, 4);
    ExpectColor(texture.redTint, 1, 0, 0);
    const map3ds& texture2 = m->maps[eTexture2Map3ds];
    EXPECT_EQ(texture2.tiling, eDecalAndTile3ds);
    EXPECT_EQ(texture2.filtering, 1);
    EXPECT_EQ(texture2.tintSource, 3);
    // One 8-bit step is allowed, since a product such as 0.6 x 255 may land just under 153 and be
    // cut to 152.
    ExpectColor(texture2.tint1, 0.2f, 0.4f, 0.6f, 1 / 255.0f);
    // This map was given just a name and a strength, so its tiling and tint source show what a map
    // without further settings reads back as.
    EXPECT_EQ(m->maps[eOpacityMap3ds].tiling, eTile3ds);
    EXPECT_EQ(m->maps[eOpacityMap3ds].tintSource, 0);
    EXPECT_EQ(m->maps[eBumpMap3ds].proceduralData, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(m->maps[eBumpMap3ds].proceduralSize, 3u);

    // A second Get into the same record replaces it whole.
    sKit->GetMaterialByIndex3ds(sDatabase, 1, &m);
    EXPECT_STREQ(m->name, "Plain");
    ExpectColor(m->diffuse, 0, 0, 1);
    EXPECT_EQ(m->twoSided, 0);
    // Brick had a file name in this slot. An empty name now shows that the reused record kept
    // nothing of the first material.
    EXPECT_EQ(m->maps[eTextureMap3ds].fileName[0], 0);
    EXPECT_EQ(m->transparencyFalloff, 0.0f);
    // Past the last: the record stays as it was.
    sKit->GetMaterialByIndex3ds(sDatabase, 2, &m);
    EXPECT_STREQ(m->name, "Plain");
    sKit->ReleaseMaterial3ds(&m);
    EXPECT_EQ(m, nullptr);
}

TEST_F(Toolkit3dsRoundTrip, Meshes)
{
    ASSERT_EQ(sKit->GetMeshCount3ds(sDatabase), 1u);
    mesh3ds* mesh = nullptr;
    sKit->GetMeshByIndex3ds(sDatabase, 0, &mesh);
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ(mesh->name, "Box");
    ASSERT_EQ(mesh->vertexCount, 4);
    // The fourth corner is the one with a height, so this also catches a z that is dropped or
    // swapped with another axis.
    ExpectPoint(mesh->vertices[3], 0, 1, 0.5f);
    ASSERT_EQ(mesh->textureVertexCount, 4);
    EXPECT_EQ(mesh->textureVertices[2].u, 1.0f);
    EXPECT_EQ(mesh->textureVertices[2].v, 1.0f);
    // The scene asked for texture vertices and smoothing when it made the mesh, not for vertex
    // flags, so none may appear.
    EXPECT_EQ(mesh->vertexFlagCount, 0);
    ASSERT_EQ(mesh->faceCount, 2);
    EXPECT_EQ(mesh->faces[1].a, 0);
    EXPECT_EQ(mesh->faces[1].b, 2);
    EXPECT_EQ(mesh->faces[1].c, 3);
    EXPECT_EQ(mesh->faces[1].flags, 7);
    // One 32-bit value for each face, in face order: 1 belongs to face 0 and 4 to face 1.
    EXPECT_EQ(mesh->smoothing, (std::vector<uint32_t>{1, 4}));
    // Elements 9 to 11 hold 5, 6, 7 after nine identity values, so an element out of place gives a
    // different number.
    EXPECT_EQ(mesh->localMatrix[9], 5.0f);
    EXPECT_EQ(mesh->localMatrix[11], 7.0f);
    EXPECT_EQ(mesh->meshColor, 3);
    EXPECT_EQ(mesh->fastDisplay, 1);
    EXPECT_EQ(mesh->hidden, 0);
    ASSERT_EQ(mesh->faceGroupCount, 2);
    EXPECT_STREQ(mesh->faceGroups[0].material, "Brick");
    EXPECT_EQ(mesh->faceGroups[0].faces, (std::vector<uint16_t>{0}));
    EXPECT_STREQ(mesh->faceGroups[1].material, "Plain");
    EXPECT_EQ(mesh->faceGroups[1].faces, (std::vector<uint16_t>{1}));
    sKit->RelMeshObj3ds(&mesh);
}

TEST_F(Toolkit3dsRoundTrip, LightsAndCameras)
{
    ASSERT_EQ(sKit->GetOmnilightCount3ds(sDatabase), 1u);
    ASSERT_EQ(sKit->GetSpotlightCount3ds(sDatabase), 1u);
    light3ds* light = nullptr;
    sKit->GetOmnilightByIndex3ds(sDatabase, 0, &light);
    ASSERT_NE(light, nullptr);
    EXPECT_STREQ(light->name, "Lamp");
    ExpectPoint(light->position, 1, 2, 3);
    ExpectColor(light->color, 1, 0.5f, 0.25f);
    EXPECT_EQ(light->multiplier, 1.5f);
    EXPECT_EQ(light->attenuated, 1);
    EXPECT_EQ(light->off, 0);
    ASSERT_EQ(light->excluded.size(), 2u);
    EXPECT_STREQ(light->excluded[1].name, "Other");
    // A light without a spot part is how an omni light is told apart. The next Get reuses this
    // record and must add that part.
    EXPECT_EQ(light->spot, nullptr);
    sKit->GetSpotlightByIndex3ds(sDatabase, 0, &light);
    EXPECT_STREQ(light->name, "Spot");
    ASSERT_NE(light->spot, nullptr);
    EXPECT_EQ(light->spot->hotspot, 20);
    EXPECT_EQ(light->spot->falloff, 30);
    EXPECT_EQ(light->spot->aspect, 2);
    EXPECT_EQ(light->spot->castsShadows, 1);
    EXPECT_EQ(light->spot->localShadows, 1);
    EXPECT_EQ(light->spot->shadowMapSize, 256);
    EXPECT_EQ(light->spot->projector, 1);
    EXPECT_STREQ(light->spot->projectorName, "slide.tga");
    // The lamp fetched into this record before had two excluded names; the spot light has none, so
    // the list must have been emptied.
    EXPECT_TRUE(light->excluded.empty());
    sKit->ReleaseLight3ds(&light);

    ASSERT_EQ(sKit->GetCameraCount3ds(sDatabase), 1u);
    camera3ds* camera = nullptr;
    sKit->GetCameraByIndex3ds(sDatabase, 0, &camera);
    ASSERT_NE(camera, nullptr);
    EXPECT_STREQ(camera->name, "Cam");
    ExpectPoint(camera->position, 0, -10, 2);
    EXPECT_EQ(camera->roll, 5);
    // With the sample's 60, writing gives a lens of 2400 / 60 = 40 and reading gives 2400 / 40 =
    // 60. Two divisions may round, hence the float comparison with its small margin.
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60); // 2400 / lens both ways
    EXPECT_EQ(camera->nearRange, 1);
    EXPECT_EQ(camera->farRange, 500);
    sKit->ReleaseCamera3ds(&camera);
}

TEST_F(Toolkit3dsRoundTrip, ObjectNodesWithParentsAndInstances)
{
    ASSERT_EQ(sKit->GetObjectNodeCount3ds(sDatabase), 3u);
    objectmotion3ds* m = nullptr;
    sKit->GetObjectMotionByIndex3ds(sDatabase, 0, &m);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->name, "$$$DUMMY");
    EXPECT_STREQ(m->instance, "Null");
    EXPECT_STREQ(m->parent, "");
    ExpectPoint(m->boundMax, 0.5f, 0.5f, 0.5f);

    sKit->GetObjectMotionByIndex3ds(sDatabase, 1, &m);
    EXPECT_STREQ(m->name, "Box");
    EXPECT_STREQ(m->instance, "");
    // A parent that has an instance name is given as name, dot, instance, which keeps it apart
    // from other nodes of the same name.
    EXPECT_STREQ(m->parent, "$$$DUMMY.Null");
    EXPECT_EQ(m->flags2, 1);
    EXPECT_EQ(m->morphSmoothing, 30);
    ExpectPoint(m->pivot, 0.5f, 0.5f, 0);
    ASSERT_EQ(m->position.keyCount, 3u);
    EXPECT_EQ(m->position.flags, 2);
    EXPECT_EQ(m->position.keys[2].frame, 20u);
    const keyheader3ds& key = m->position.keys[1];
    // 0x1F sets the five low bits, one for each of the five values checked below, so this key
    // keeps them all.
    EXPECT_EQ(key.splineFlags, 0x1F);
    EXPECT_EQ(key.tension, 0.5f);
    EXPECT_EQ(key.continuity, 0.125f);
    EXPECT_EQ(key.bias, -0.25f);
    EXPECT_EQ(key.easeTo, 1);
    EXPECT_EQ(key.easeFrom, 2);
    // Floats not named by the spline flags are not in the file.
    EXPECT_EQ(m->position.keys[0].tension, 0.0f);
    ExpectPoint(m->position.values[2], 2, 4, 0);
    ASSERT_EQ(m->rotation.keyCount, 2u);
    EXPECT_EQ(m->rotation.values[1].angle, 1.5f);
    EXPECT_EQ(m->rotation.values[1].z, 1.0f);
    ASSERT_EQ(m->scale.keyCount, 1u);
    ExpectPoint(m->scale.values[0], 2, 2, 2);
    ASSERT_EQ(m->morph.keyCount, 1u);
    EXPECT_STREQ(m->morph.values[0].name, "Target");
    ASSERT_EQ(m->hide.keyCount, 2u);
    EXPECT_EQ(m->hide.keys[1].frame, 5u);

    sKit->GetObjectMotionByIndex3ds(sDatabase, 2, &m);
    EXPECT_STREQ(m->name, "Box");
    EXPECT_STREQ(m->instance, "Copy");
    EXPECT_STREQ(m->parent, "Box"); // the node without an instance name
    // This node was made with a single position key and no others, so an absent track must read
    // back as zero keys.
    EXPECT_EQ(m->rotation.keyCount, 0u);
    EXPECT_EQ(m->morphSmoothing, 24); // not written without flags 2 bit 0
    sKit->ReleaseObjectMotion3ds(&m);
}

TEST_F(Toolkit3dsRoundTrip, LightAndCameraNodesWithTargets)
{
    ASSERT_EQ(sKit->GetOmnilightNodeCount3ds(sDatabase), 1u);
    omnimotion3ds* omni = nullptr;
    sKit->GetOmnilightMotionByIndex3ds(sDatabase, 0, &omni);
    ASSERT_NE(omni, nullptr);
    EXPECT_STREQ(omni->name, "Lamp");
    EXPECT_STREQ(omni->parent, "Box.Copy");
    ASSERT_EQ(omni->color.keyCount, 2u);
    ExpectColor(omni->color.values[1], 0, 1, 0);
    sKit->ReleaseOmnilightMotion3ds(&omni);

    ASSERT_EQ(sKit->GetSpotlightNodeCount3ds(sDatabase), 1u);
    spotmotion3ds* spot = nullptr;
    sKit->GetSpotlightMotionByIndex3ds(sDatabase, 0, &spot);
    ASSERT_NE(spot, nullptr);
    EXPECT_STREQ(spot->name, "Spot");
    EXPECT_STREQ(spot->parent, "");
    // The spot light and its target have separate parents. Only the target was given one, so the
    // two must not be mixed up.
    EXPECT_STREQ(spot->targetParent, "Box");
    EXPECT_EQ(spot->hotspot.values, (std::vector<float>{20, 25}));
    EXPECT_EQ(spot->falloff.keyCount, 1u);
    EXPECT_EQ(spot->roll.keyCount, 1u);
    ASSERT_EQ(spot->targetPosition.keyCount, 3u);
    ExpectPoint(spot->targetPosition.values[2], 0, 0, -1);
    sKit->ReleaseSpotlightMotion3ds(&spot);

    ASSERT_EQ(sKit->GetCameraNodeCount3ds(sDatabase), 1u);
    cameramotion3ds* camera = nullptr;
    sKit->GetCameraMotionByIndex3ds(sDatabase, 0, &camera);
    ASSERT_NE(camera, nullptr);
    EXPECT_STREQ(camera->name, "Cam");
    // The camera's parent is the spot light, not the spot's target node of the same name.
    EXPECT_STREQ(camera->parent, "Spot");
    EXPECT_EQ(camera->position.keys[1].frame, 40u);
    EXPECT_EQ(camera->fieldOfView.values, (std::vector<float>{60}));
    EXPECT_EQ(camera->targetPosition.keyCount, 1u);
    sKit->ReleaseCameraMotion3ds(&camera);
}

// Read again and written again, the file comes out byte for byte the same.
TEST_F(Toolkit3dsRoundTrip, RewriteIsIdentical)
{
    // Uses a toolkit and database of its own, so the shared ones are left as the other tests
    // expect them. No Get or Put is called in between, which leaves the reader and the writer as
    // the things compared.
    YToolkit3ds kit;
    database3ds* database = ftest3ds::ReadDatabase(kit, sFolder->Path("sample.3ds"));
    // Goes to a second name so that sample.3ds stays in place for tests that run later.
    const ftest3ds::Bytes again = ftest3ds::WriteDatabase(kit, database, sFolder->Path("again.3ds"));
    kit.ReleaseDatabase3ds(&database);
    EXPECT_FALSE(kit.HasError()) << kit.GetLastErrorText();
    // Vector equality covers length and content. WriteDatabase gives an empty vector after a
    // failure, so a failed write differs from the stored bytes as well.
    EXPECT_EQ(again, *sBytes);
}
