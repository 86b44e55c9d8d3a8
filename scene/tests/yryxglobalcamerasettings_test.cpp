// Global camera settings: the seven producer cameras on hidden nodes outside the hierarchy, the
// default camera's name, copies into a producer camera, restoring defaults and the scene's Clear;
// the cameras' handles once fresh managers and scenes go.
#include <vector>

#include "objectmodel/yhandle.h"
#include "scene/tests/scenetest.h"

namespace
{

using namespace scenetest;

// The state expected of one producer camera and its node in a new settings object. Tests also loop
// over these rows to reach every producer through its enum value.
struct ProducerCase
{
    YRyxGlobalCameraSettings::EProducer which;
    // The full node name, with its "Model::" prefix. SetDefaultCamera and CopyProducerCamera take
    // the name without that prefix.
    const char* nodeName;
    YRyxCamera::ECameraProjectionType projection;
    double nearPlane;
    double farPlane;
    YRyxVector4 position;
    YRyxVector4 up;
};

// The six orthographic cameras sit 4000 units from the origin, each on its own side of an axis,
// and share the planes 1 and 30000. Top and bottom lie on the Y axis, where an up vector along Y
// would run parallel to a line of sight toward the origin, so theirs is -Z.
const ProducerCase kProducerCases[] = {
    {YRyxGlobalCameraSettings::ePerspective, "Model::Producer Perspective", YRyxCamera::ePerspective, 10, 4000,
     {0, 71.3, 287.5}, {0, 1, 0}},
    {YRyxGlobalCameraSettings::eTop, "Model::Producer Top", YRyxCamera::eOrthographic, 1, 30000, {0, 4000, 0},
     {0, 0, -1}},
    {YRyxGlobalCameraSettings::eBottom, "Model::Producer Bottom", YRyxCamera::eOrthographic, 1, 30000,
     {0, -4000, 0}, {0, 0, -1}},
    {YRyxGlobalCameraSettings::eFront, "Model::Producer Front", YRyxCamera::eOrthographic, 1, 30000, {0, 0, 4000},
     {0, 1, 0}},
    {YRyxGlobalCameraSettings::eBack, "Model::Producer Back", YRyxCamera::eOrthographic, 1, 30000, {0, 0, -4000},
     {0, 1, 0}},
    {YRyxGlobalCameraSettings::eRight, "Model::Producer Right", YRyxCamera::eOrthographic, 1, 30000, {4000, 0, 0},
     {0, 1, 0}},
    {YRyxGlobalCameraSettings::eLeft, "Model::Producer Left", YRyxCamera::eOrthographic, 1, 30000, {-4000, 0, 0},
     {0, 1, 0}},
};

// Compares X, Y and Z only. W is left out on purpose: some expected vectors are built from three
// numbers and others from four, and a difference there would say nothing about the camera's
// placement.
void ExpectXyz(const YRyxVector4& actual, const YRyxVector4& expected, const char* what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << what << " component " << i;
}

// Every producer camera and node as a new settings object has them.
void ExpectProducerDefaults(const YRyxGlobalCameraSettings& settings)
{
    for (const ProducerCase& c : kProducerCases)
    {
        // The same checks run for every row, so the trace is what tells which camera a failure
        // belongs to.
        SCOPED_TRACE(c.nodeName);
        YRyxCamera* camera = settings.GetCameraProducer(c.which);
        YRyxNode* node = settings.GetCameraProducerNode(c.which);
        // A failed ASSERT returns from this helper only. The producers after it go unchecked, but
        // the calling test carries on with its next line.
        ASSERT_NE(camera, nullptr);
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->GetName(), c.nodeName);
        // The link is checked from both ends, since a copy or a restore could keep one side and
        // lose the other.
        EXPECT_EQ(node->GetNodeAttribute(), camera);
        EXPECT_EQ(camera->GetNode(), node);
        EXPECT_FALSE(node->GetVisibility());
        EXPECT_EQ(node->GetParent(), nullptr);
        EXPECT_EQ(camera->GetProjectionType(), c.projection);
        EXPECT_DOUBLE_EQ(camera->GetNearPlane(), c.nearPlane);
        EXPECT_DOUBLE_EQ(camera->GetFarPlane(), c.farPlane);
        // The two numbers describe one lens: 40 degrees and 21.35 go together for an aperture of 2
        // * 21.35 * tan(20 degrees), about 15.54 in the unit of the focal length. As 21.35 is
        // rounded to two decimals, it gets the wider tolerance.
        EXPECT_NEAR(camera->GetAngleOfView(), 40.0, 1e-6);
        EXPECT_NEAR(camera->GetFocalLength(), 21.35, 0.01);
        ExpectXyz(camera->GetPosition(), c.position, "position");
        ExpectXyz(camera->GetUpVector(), c.up, "up vector");
    }
}

// Gives each test a scene of its own and a shortcut to the camera settings that live inside it.
// The settings are not owned here and are gone once the scene is destroyed.
class CameraSettings : public SceneTest
{
protected:
    CameraSettings() : scene(manager.CreateYRyxScene()), settings(*scene->GetGlobalCameraSettings()) {}
    // Runs before the base fixture's destructor, so the manager is still there to destroy the
    // scene.
    ~CameraSettings() override { manager.DestroyYRyxScene(scene, true); }

    // A camera on a node of its own, with settings unlike any producer camera's.
    YRyxCamera* MakeChangedCamera()
    {
        YRyxNode* node = MakeNode("Shot");
        YRyxCamera* camera = manager.CreateYRyxCamera();
        // The camera gets its node before the setters run, so that the values, the position
        // included, are written to an attached camera.
        node->SetNodeAttribute(camera);
        camera->SetProjectionType(YRyxCamera::eOrthographic);
        camera->SetFarPlane(777.0);
        camera->SetNearPlane(3.0);
        camera->SetFocalLength(85.0);
        // Flipping the flag makes it differ from a new camera's whatever the default is, so a copy
        // that leaves it out is noticed.
        camera->SetShowGrid(!camera->GetShowGrid());
        camera->SetPosition(YRyxVector4(5.0, 6.0, 7.0, 1.0));
        camera->SetUpVector(YRyxVector4(1.0, 0.0, 0.0, 1.0));
        return camera;
    }

    // Must stay declared before the settings reference: members are initialised in order of
    // declaration, and the reference is bound through this pointer.
    YRyxScene* scene;
    YRyxGlobalCameraSettings& settings;
};

TEST_F(CameraSettings, SevenProducerCamerasOnHiddenNodesOutsideTheHierarchy)
{
    EXPECT_STREQ(settings.GetDefaultCamera(), "Producer Perspective");
    EXPECT_EQ(settings.GetDefaultViewingMode(), YRyxGlobalCameraSettings::eDefaultViewingMode);
    ExpectProducerDefaults(settings);
    // The named getters must hand out the same objects as the lookup by enum value, not copies of
    // them.
    EXPECT_EQ(settings.GetCameraProducerLeft(), settings.GetCameraProducer(YRyxGlobalCameraSettings::eLeft));
    EXPECT_EQ(settings.GetCameraProducerTopNode(), settings.GetCameraProducerNode(YRyxGlobalCameraSettings::eTop));
    // The count includes the whole subtree, so 0 means that no producer node hangs anywhere below
    // the root. A search from the root cannot find one either, which is why SetDefaultCamera has
    // to know the producer names by itself.
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(true), 0);
    EXPECT_EQ(scene->GetRootNode()->FindChild("Producer Top"), nullptr);
}

TEST_F(CameraSettings, SetDefaultCameraAcceptsProducersTheSwitcherAndNodesBelowTheRoot)
{
    YRyxNode* arm = MakeNode("Arm");
    YRyxNode* deep = MakeNode("Deep Cam");
    scene->GetRootNode()->AddChild(arm);
    arm->AddChild(deep);
    // Names must match in full and in case, with nothing trimmed: "Deep" does not find "Deep Cam",
    // "Left" does not stand for "Producer Left", and a trailing space is enough to be refused.
    const struct
    {
        const char* name;
        bool accepted;
    } cases[] = {
        {"Camera Switcher", true}, {"Producer Top", true},  {"Producer Left", true}, {"Deep Cam", true},
        {"Producer top", false},   {"Left", false},         {"", false},             {"Deep", false},
        {"camera switcher", false}, {"Producer Top ", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starting each row from a known name shows that a refused name leaves the previous
        // default in place, and that an accepted one really replaced it.
        ASSERT_TRUE(settings.SetDefaultCamera("Producer Front"));
        EXPECT_EQ(settings.SetDefaultCamera(c.name), c.accepted);
        EXPECT_STREQ(settings.GetDefaultCamera(), c.accepted ? c.name : "Producer Front");
        if (!c.accepted)
        {
            EXPECT_EQ(settings.GetLastErrorID(), YRyxGlobalCameraSettings::eUnknownCameraName);
            EXPECT_STREQ(settings.GetLastErrorString(), "Unknown camera name.");
        }
    }
    EXPECT_FALSE(settings.SetDefaultCamera(nullptr));
    EXPECT_EQ(settings.GetLastErrorID(), YRyxGlobalCameraSettings::eNullParameter);
    EXPECT_STREQ(settings.GetLastErrorString(), "Null parameter.");
    // Still the name set at the start of the last row, which was refused; the null name changed
    // nothing either.
    EXPECT_STREQ(settings.GetDefaultCamera(), "Producer Front");

    // A node of the scene may carry a name that differs from a producer's only by case.
    arm->AddChild(MakeNode("Producer top"));
    // The loop above refused this very name. It is accepted now because a node below the root
    // carries it, so the answer depends on what the scene holds at the time of the call.
    EXPECT_TRUE(settings.SetDefaultCamera("Producer top"));
}

TEST_F(CameraSettings, CopyProducerCameraOnlyForAProducerName)
{
    YRyxCamera* shot = MakeChangedCamera();
    // These calls report nothing that is checked here, so the test looks at the result instead:
    // the source differs from every producer, and a copy made by mistake would show in the
    // defaults check.
    for (const char* name : {"Left", "", "producer left", "Producer Left "})
        settings.CopyProducerCamera(YString(name), shot);
    settings.CopyProducerCamera(YString("Producer Left"), nullptr);
    ExpectProducerDefaults(settings);

    settings.CopyProducerCamera(YString("Producer Left"), shot);
    YRyxCamera* left = settings.GetCameraProducerLeft();
    // Only the values are copied. The producer camera stays on its own hidden node and does not
    // move to the node of its source.
    EXPECT_EQ(left->GetNode(), settings.GetCameraProducerLeftNode());
    EXPECT_EQ(left->GetProjectionType(), YRyxCamera::eOrthographic);
    EXPECT_DOUBLE_EQ(left->GetNearPlane(), 3.0);
    EXPECT_DOUBLE_EQ(left->GetFarPlane(), 777.0);
    EXPECT_DOUBLE_EQ(left->GetFocalLength(), 85.0);
    EXPECT_EQ(left->GetShowGrid(), shot->GetShowGrid());
    ExpectXyz(left->GetPosition(), YRyxVector4(5.0, 6.0, 7.0), "copied position");
    // The others stay as they were.
    EXPECT_DOUBLE_EQ(settings.GetCameraProducerRight()->GetNearPlane(), 1.0);
    // The perspective and the top camera start with the same focal length, so comparing them shows
    // that neither took the 85 given to the left one.
    EXPECT_DOUBLE_EQ(settings.GetCameraProducerPerspective()->GetFocalLength(),
                     settings.GetCameraProducerTop()->GetFocalLength());
}

TEST_F(CameraSettings, RestoreAssignmentAndTheScenesClear)
{
    YRyxCamera* shot = MakeChangedCamera();
    // Every producer is moved away from its defaults first; otherwise a restore that skips one of
    // them would go unnoticed.
    for (const ProducerCase& c : kProducerCases)
        *settings.GetCameraProducer(c.which) = *shot;
    settings.SetDefaultViewingMode(static_cast<YRyxGlobalCameraSettings::EViewingMode>(3));
    ASSERT_TRUE(settings.SetDefaultCamera("Producer Back"));

    // Assignment copies the name, the mode and every camera, each onto its own node.
    YRyxScene* other = manager.CreateYRyxScene();
    // This reference points into the second scene, so all checks on it have to come before that
    // scene is destroyed below.
    YRyxGlobalCameraSettings& copy = *other->GetGlobalCameraSettings();
    copy = settings;
    EXPECT_STREQ(copy.GetDefaultCamera(), "Producer Back");
    EXPECT_EQ(copy.GetDefaultViewingMode(), 3);
    EXPECT_DOUBLE_EQ(copy.GetCameraProducerBottom()->GetFarPlane(), 777.0);
    ExpectXyz(copy.GetCameraProducerTop()->GetPosition(), YRyxVector4(5.0, 6.0, 7.0), "copy position");
    EXPECT_EQ(copy.GetCameraProducerTop()->GetNode(), copy.GetCameraProducerTopNode());
    copy.RestoreDefaultSettings();
    EXPECT_STREQ(copy.GetDefaultCamera(), "Producer Perspective");
    ExpectProducerDefaults(copy);
    manager.DestroyYRyxScene(other, true);

    // Clear restores everything, the nodes' positions included.
    scene->Clear();
    // The reference taken when the fixture was built is still used here, so Clear has to reset the
    // settings in place and not replace the object.
    EXPECT_STREQ(settings.GetDefaultCamera(), "Producer Perspective");
    EXPECT_EQ(settings.GetDefaultViewingMode(), YRyxGlobalCameraSettings::eDefaultViewingMode);
    ExpectProducerDefaults(settings);
}

// A fresh manager takes its scene's producer cameras with it: every handle to a camera's property
// object or to one of its properties reads null once the manager is gone, no plug of theirs is left
// alive, and fresh managers made over and over reuse the handle slots given back.
TEST_F(CameraSettings, FreshManagersLeaveNoCameraPlugAndReuseTheirSlots)
{
    // Counted while the fixture's own scene is alive, so its plugs are part of the baseline and
    // cancel out in the comparison after each round.
    const int livePlugs = HdlGetLivePlugCount();
    int blocks = 0;
    for (int round = 0; round < 50; ++round)
    {
        // Declared outside the inner block so that the handles outlive the manager and can be read
        // after its destruction.
        std::vector<HdlYPlug> handles;
        {
            YRyxSdkManager fresh;
            // The scene is never destroyed by hand; the manager's destructor has to take it and
            // its cameras along.
            YRyxScene* made = fresh.CreateYRyxScene();
            ASSERT_NE(made, nullptr);
            YRyxGlobalCameraSettings& producers = *made->GetGlobalCameraSettings();
            for (int which = 0; which < YRyxGlobalCameraSettings::eProducerCount; ++which)
            {
                YRyxCamera* camera = producers.GetCameraProducer(YRyxGlobalCameraSettings::EProducer(which));
                ASSERT_NE(camera, nullptr);
                YRyxCameraProperties* handler = camera->GetPropertyHandler();
                handles.emplace_back(handler);
                for (int i = 0; i < handler->GetPropertyCount(); ++i)
                    handles.emplace_back(handler->GetProperty(i));
            }
            // One handle for the property object and 65 for its properties make 66 per camera, or
            // 462 a round for seven producers. A property added to the camera changes this number.
            ASSERT_EQ(handles.size(), std::size_t(YRyxGlobalCameraSettings::eProducerCount) * 66);
            // Without this check the nulls read later would prove nothing, as a handle that never
            // pointed at a plug reads null too.
            for (const HdlYPlug& handle : handles)
                ASSERT_NE(handle.GetPlug(), nullptr);
        }
        for (std::size_t i = 0; i < handles.size(); ++i)
            ASSERT_EQ(handles[i].GetPlug(), nullptr) << i;
        EXPECT_EQ(HdlGetLivePlugCount(), livePlugs);
        // The first round may need new blocks, so the count is taken after it. The vector gives
        // its slots back at the end of each round; slots lost in the 49 rounds that follow would
        // sooner or later force another block.
        if (round == 0) blocks = GetGlobal_ObjectHdlManager()->GetBlockCount();
    }
    EXPECT_EQ(GetGlobal_ObjectHdlManager()->GetBlockCount(), blocks);
}

} // namespace
