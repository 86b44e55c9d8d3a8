// A scene noted before a read: a failed read that added to it, or cleared it first, leaves it as it
// was; a read that succeeded keeps what it made, and the clearing one ends as a clear and the same
// read would have left it.
#include "scene/tests/yryxscenestate.h"
#include "scene/yryxscenerestore.h"
#include "fcurve/yfcurvenode.h"
#include "scene/yryxtakenode.h"

#include <gtest/gtest.h>

namespace
{
using namespace ryxsdk_600;
using scenestate::AddSceneContent;
using scenestate::SceneStateText;

// What a read may do to a scene with content: new nodes (one under an existing node), a take on
// every object made current, its description, media, a deformer, generic node, character and pose,
// settings changed, and values and user properties of existing nodes.
void RestoreTestRead(YRyxSdkManager& manager, YRyxScene& scene)
{
    YRyxNode* root = scene.GetRootNode();
    YRyxNode* made = manager.CreateYRyxNode("Made");
    root->AddChild(made);
    made->AddChild(manager.CreateYRyxNode("MadeChild"));
    if (YRyxNode* knee = root->FindChild("Knee")) knee->AddChild(manager.CreateYRyxNode("Foot"));
    YRyxNode* plate = manager.CreateYRyxNode("Plate");
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    mesh->InitControlPoints(3);
    mesh->InitMaterialIndices(YRyxLayerElement::eAllSame);
    mesh->AM(manager.CreateYRyxMaterial("Glaze"), 0);
    plate->SetNodeAttribute(mesh);
    root->AddChild(plate);
    scene.CreateTake("Run");
    scene.SetCurrentTake("Run");
    YRyxTakeInfo info;
    info.mName = "Run";
    scene.SetTakeInfo(info);
    if (YRyxTakeInfo* walk = scene.GetTakeInfo(YString("Walk"))) walk->mLocalTimeSpan.Set(YTime(1), YTime(2));
    scene.AddGenericNode(manager.CreateYRyxGenericNode("More"));
    scene.AddDeformer(manager.CreateYRyxDeformer("Cluster", "Cluster"));
    scene.CreateCharacter("Villain");
    scene.AddPose(manager.CreateYRyxPose("Rest", false));
    scene.GetGlobalTimeSettings()->SetTimeMode(YTime::eMode60);
    scene.GetGlobalLightSettings()->SetAmbientColor(YRyxColor(1, 1, 1));
    // Onto nodes that were there (the root after a clear), as a file's user properties and a
    // motion merged by name do: a user property, and new default translations and rotations.
    YRyxUserProperty* note = manager.CreateYRyxUserProperty("Note", "Vector", "");
    note->ModifyFlag(YRyxUserProperty::eUser | YRyxUserProperty::eAnimatable, true);
    YRyxNode* knee = root->FindChild("Knee");
    (knee ? knee : root)->AddProperty(note);
    note->SetDefaultValue(1.0, 2.0, 3.0);
    if (YRyxNode* hip = root->FindChild("Hip"))
    {
        hip->SetDefaultT(YRyxVector4(1.0, 1.0, 1.0));
        hip->SetDefaultR(YRyxVector4(0.0, 90.0, 0.0));
    }
    root->SetDefaultT(YRyxVector4(0.0, 0.0, 7.0));
}

class SceneRestoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = manager.CreateYRyxScene();
        AddSceneContent(manager, *scene);
        before = SceneStateText(*scene);
    }

    YRyxSdkManager manager;
    YRyxScene* scene = nullptr;
    std::string before;
};

TEST_F(SceneRestoreTest, AFailedReadThatAddedLeavesTheSceneAsItWas)
{
    YRyxNode* rig = scene->GetRootNode()->FindChild("Rig");
    const int nodes = manager.GetYRyxNodeCount();
    {
        YRyxSceneRestore restore(*scene);
        RestoreTestRead(manager, *scene);
        ASSERT_NE(SceneStateText(*scene), before);
        restore.Restore();
    }
    EXPECT_EQ(SceneStateText(*scene), before);
    EXPECT_EQ(scene->GetRootNode()->FindChild("Rig"), rig);
    // What the read made is gone, not only out of the scene.
    EXPECT_EQ(manager.GetYRyxNodeCount(), nodes);
    EXPECT_EQ(manager.FindYRyxMaterial("Glaze", 0), nullptr);
}

TEST_F(SceneRestoreTest, AReadThatSucceededKeepsWhatItMade)
{
    YRyxScene* direct = manager.CreateYRyxScene();
    AddSceneContent(manager, *direct);
    RestoreTestRead(manager, *direct);
    {
        YRyxSceneRestore restore(*scene);
        RestoreTestRead(manager, *scene);
        restore.Keep();
    }
    EXPECT_EQ(SceneStateText(*scene), SceneStateText(*direct));
}

// A read that clears the scene before it fills it: set aside, what the clear would destroy comes
// back after a failure, and goes after a success as the clear would have taken it.
TEST_F(SceneRestoreTest, AClearingReadIsUndoneOrKeptAsAClearAndTheReadWouldLeaveIt)
{
    YRyxNode* root = scene->GetRootNode();
    YRyxNode* rig = root->FindChild("Rig");
    YRyxNode* switcher = scene->GetCameraSwitcher();
    {
        YRyxSceneRestore restore(*scene);
        restore.SetAside();
        scene->Clear();
        RestoreTestRead(manager, *scene);
        // As the RYX reader installs the switcher it read, destroying the one in place.
        scene->ReplaceCameraSwitcher(manager.CreateYRyxNode("Camera Switcher"));
        restore.Restore();
    }
    EXPECT_EQ(SceneStateText(*scene), before);
    EXPECT_EQ(scene->GetRootNode(), root);
    EXPECT_EQ(root->FindChild("Rig"), rig);
    EXPECT_EQ(scene->GetCameraSwitcher(), switcher);

    YRyxScene* direct = manager.CreateYRyxScene();
    AddSceneContent(manager, *direct);
    direct->Clear();
    RestoreTestRead(manager, *direct);
    {
        YRyxSceneRestore restore(*scene);
        restore.SetAside();
        scene->Clear();
        RestoreTestRead(manager, *scene);
        restore.Keep();
    }
    EXPECT_EQ(SceneStateText(*scene), SceneStateText(*direct));
    EXPECT_EQ(scene->GetRootNode(), root);
    // A read that installed no switcher leaves the caller's.
    EXPECT_EQ(scene->GetCameraSwitcher(), switcher);
}

// The RYX reader destroys every deformer listed once it has made its links: a clearing read that
// fails gives the scene's own back, one that succeeds keeps them listed, before the read's.
TEST_F(SceneRestoreTest, AClearingReadThatDestroysTheListedDeformersLeavesTheScenesOwn)
{
    for (const bool fails : {true, false})
    {
        SCOPED_TRACE(fails ? "failed" : "succeeded");
        {
            YRyxSceneRestore restore(*scene);
            restore.SetAside();
            scene->Clear();
            scene->AddDeformer(manager.CreateYRyxDeformer("Linked", "Skin"));
            scene->RemoveYRyxDeformers();
            scene->AddDeformer(manager.CreateYRyxDeformer("Kept", "Skin"));
            if (fails)
                restore.Restore();
            else
                restore.Keep();
        }
        YRyxEntity* entity = scene->GetEntity();
        ASSERT_EQ(entity->GetDeformerCount(0), fails ? 1 : 2);
        EXPECT_STREQ(entity->GetDeformer(0, 0)->GetName(), "Deformer::Skin");
        if (fails) { EXPECT_EQ(SceneStateText(*scene), before); }
        if (!fails) { EXPECT_STREQ(entity->GetDeformer(1, 0)->GetName(), "Deformer::Kept"); }
    }
}

// A call-out during the read may destroy what was noted, the scene included.
TEST_F(SceneRestoreTest, WhatTheReadDestroyedIsPassedOver)
{
    for (bool setAside : {false, true})
    {
        {
            YRyxSceneRestore restore(*scene);
            if (setAside) restore.SetAside();
            RestoreTestRead(manager, *scene);
            manager.DestroyYRyxNode(manager.FindYRyxNode("Hip", 0), true);
            manager.DestroyYRyxMaterial(manager.FindYRyxMaterial("Paint", 0));
            scene->DestroyCharacter(0);
        }
        EXPECT_EQ(manager.FindYRyxNode("Made", 0), nullptr);
        EXPECT_EQ(scene->GetCurrentTakeName(), std::string("Walk"));
        EXPECT_NE(scene->GetRootNode()->FindChild("Rig"), nullptr);
    }
    {
        YRyxSceneRestore restore(*scene);
        restore.SetAside();
        manager.DestroyYRyxScene(scene, true);
    }
    EXPECT_EQ(manager.GetYRyxSceneCount(), 0);
}

// A listener that hears a node go may destroy the scenes themselves: the restore asks for them again
// after each destruction (the holding scene while what was set aside goes, the caller's while the
// nodes a failed read left in no scene go).
TEST(SceneRestoreCallOut, AListenerThatDestroysTheScenesWhileNodesGoIsSurvived)
{
    struct Destroyer
    {
        YRyxSdkManager& manager;
        bool done = false;
        static void Heard(YFCurveNode*, YFCurveNodeEvent* event, void* data)
        {
            auto* d = static_cast<Destroyer*>(data);
            if (d->done || !(event->mType & YFCurveNodeEvent::eDESTROY)) return;
            d->done = true;
            while (d->manager.GetYRyxSceneCount() > 0)
                d->manager.DestroyYRyxScene(d->manager.GetYRyxScene(0), false);
        }
    };
    for (const bool setAside : {true, false})
    {
        SCOPED_TRACE(setAside ? "set aside and kept" : "strays of a failed read");
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        AddSceneContent(manager, *scene);
        Destroyer destroyer{manager};
        {
            YRyxSceneRestore restore(*scene);
            if (setAside) restore.SetAside();
            manager.CreateYRyxNode("Stray");
            YRyxNode* heard = setAside ? manager.FindYRyxNode("Rig", 0) : manager.CreateYRyxNode("Heard");
            ASSERT_NE(heard, nullptr);
            heard->GetDefaultTakeNode()->GetYFCurveNode()->CallbackRegister(&Destroyer::Heard, &destroyer);
            if (setAside)
                restore.Keep();
            else
                restore.Restore();
        }
        EXPECT_TRUE(destroyer.done);
        EXPECT_EQ(manager.GetYRyxSceneCount(), 0);
        if (!setAside) { EXPECT_EQ(manager.FindYRyxNode("Stray", 0), nullptr); }
    }
}

} // namespace
