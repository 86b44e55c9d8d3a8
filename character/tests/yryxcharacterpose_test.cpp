// Character poses: the private scene with its "PoseCharacter", Reset, and assignment copying the
// node hierarchy and the character onto the copies, matching nodes by name.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "character/character.h"
#include "scene/scene.h"

using namespace ryxsdk_600;

namespace
{

// The names below a node, depth first, each after a dot per level.
void Outline(YRyxNode* node, int depth, std::vector<std::string>& names)
{
    // The node passed in is not listed itself: its direct children get depth 0 and so no dot,
    // grandchildren one dot. Each child is pushed before its own subtree, which keeps the list in
    // depth-first order.
    for (int i = 0; i < node->GetChildCount(); ++i)
    {
        YRyxNode* child = node->GetChild(i);
        names.push_back(std::string(depth, '.') + child->GetName());
        Outline(child, depth + 1, names);
    }
}
std::vector<std::string> Outline(YRyxNode* top)
{
    // Starting at depth 0 leaves out the top node, so outlines of two poses can be compared
    // without their root names.
    std::vector<std::string> names;
    Outline(top, 0, names);
    return names;
}

class CharacterPoses : public ::testing::Test
{
protected:
    YRyxCharacterPose* MakePose(const char* name)
    {
        // Creation answers an index, which the scene then turns into the pose.
        return scene->GetCharacterPose(scene->CreateCharacterPose(name));
    }
    YRyxNode* Child(YRyxNode* parent, const char* name)
    {
        // The manager creates the node unattached; it joins the pose's hierarchy through AddChild.
        YRyxNode* node = manager.CreateYRyxNode(name);
        parent->AddChild(node);
        return node;
    }

    // The manager must stay declared before the scene, because the scene's initializer already
    // calls it.
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
};

TEST_F(CharacterPoses, StartWithAnEmptyRootAndOneFreshCharacter)
{
    // Counted after the fixture's own scene exists, so the one extra scene found below is the
    // pose's private one.
    const int scenes = manager.GetYRyxSceneCount();
    YRyxCharacterPose* pose = MakePose("Stand");
    EXPECT_EQ(manager.GetYRyxSceneCount(), scenes + 1);
    EXPECT_EQ(pose->GetNameSpace(), YRyxObject::eCharacterPose);
    ASSERT_NE(pose->GetRootNode(), nullptr);
    EXPECT_EQ(pose->GetRootNode()->GetChildCount(), 0);
    YRyxCharacter* character = pose->GetCharacter();
    ASSERT_NE(character, nullptr);
    EXPECT_STREQ(character->GetName(), "Constraint::PoseCharacter");
    EXPECT_EQ(character->GetInputType(), eCharacterInputNone);
    // A null output pointer asks just whether the link exists.
    for (int id = 0; id < kCharacterNodeIdCount; ++id)
        EXPECT_FALSE(character->GetCharacterLink(id, nullptr)) << id;
    // The private scene goes with the pose.
    scene->DestroyCharacterPose(0);
    // Both pose and character went with the destruction above, so neither pointer may be used from
    // here on.
    EXPECT_EQ(manager.GetYRyxSceneCount(), scenes);
}

TEST_F(CharacterPoses, AssignmentCopiesNodesAndCharacterOntoTheCopies)
{
    YRyxCharacterPose* source = MakePose("Source");
    YRyxNode* hips = Child(source->GetRootNode(), "Hips");
    YRyxNode* spine = Child(hips, "Spine");
    Child(spine, "Head");
    YRyxNode* leg = Child(hips, "LeftUpLeg");
    // This node stays outside the source's root. It has no namesake among the copied nodes, and
    // everything linked to it below tests what happens when the match by name fails.
    YRyxNode* outside = manager.CreateYRyxNode("Outside");

    YRyxCharacter& from = *source->GetCharacter();
    YRyxCharacterLink link;
    link.mNode = hips;
    link.mTemplateName = "Template";
    link.mOffsetR = YRyxVector4(0, 90, 0, 1);
    from.SetCharacterLink(eCharacterHips, link);
    // The same link object is reused, so this second link also carries the template name and the
    // offset. The copy is still expected to drop it, because its node finds no match.
    link.mNode = outside;
    from.SetCharacterLink(eCharacterLeftUpLeg, link);
    from.GetFilterSet().SetParameterValue(45, 12.5);

    YRyxControlSet& rig = from.GetControlSet();
    // Flipping the value, instead of setting a fixed one, makes it differ from what a fresh
    // control set starts with, whichever that is.
    rig.SetUseAxis(!rig.GetUseAxis());
    rig.SetLockTransform(true);
    YRyxControlSetLink control;
    control.mNode = spine;
    rig.SetControlSetLink(eCharacterSpine, control);
    // Two control links get the unmatched node: the head's with a template name, the left arm's
    // with an empty one. The name is what decides whether a link remains after the node is lost.
    control.mNode = outside;
    control.mTemplateName = "Kept";
    rig.SetControlSetLink(eCharacterHead, control);
    control.mTemplateName = "";
    rig.SetControlSetLink(eCharacterLeftArm, control);
    YRyxEffector effector;
    effector.mNode = leg;
    rig.SetEffector(eLeftKneeEffector, effector);
    effector.mNode = outside;
    rig.SetEffector(eHeadEffector, effector);
    // Spine goes into auxiliary sets 1 and 2 of the same effector; the copy is expected to have it
    // in set 1 and nothing in set 2.
    rig.SetEffectorAux(eLeftKneeEffector, spine, 1);
    rig.SetEffectorAux(eLeftKneeEffector, spine, 2);

    YRyxCharacterPose* copy = MakePose("Copy");
    *copy = *source;
    // The name is assigned too: the pose made as "Copy" now answers to the source's name.
    EXPECT_STREQ(copy->GetName(), "Pose::Source");
    const std::vector<std::string> expected = {"Model::Hips", ".Model::Spine", "..Model::Head", ".Model::LeftUpLeg"};
    EXPECT_EQ(Outline(copy->GetRootNode()), expected);
    YRyxNode* copiedHips = copy->GetRootNode()->FindChild("Hips");
    ASSERT_NE(copiedHips, nullptr);
    // The match must be a new node; sharing the source's node would tie the two poses together.
    EXPECT_NE(copiedHips, hips);

    YRyxCharacter& to = *copy->GetCharacter();
    YRyxCharacterLink out;
    ASSERT_TRUE(to.GetCharacterLink(eCharacterHips, &out));
    EXPECT_EQ(out.mNode, copiedHips);
    // A character link loses its template name but keeps its offset, unlike the control set link
    // below, which keeps "Kept".
    EXPECT_STREQ(out.mTemplateName, "");
    EXPECT_EQ(out.mOffsetR, YRyxVector4(0, 90, 0, 1));
    EXPECT_FALSE(to.GetCharacterLink(eCharacterLeftUpLeg, nullptr)); // no namesake
    EXPECT_EQ(to.GetFilterSet().GetParameterValue(45), 12.5);

    const YRyxControlSet& copiedRig = to.GetControlSet();
    // UseAxis stays out of the assignment: the source was flipped and the copy still has its
    // starting value, so the two differ. LockTransform does come across.
    EXPECT_NE(copiedRig.GetUseAxis(), rig.GetUseAxis());
    EXPECT_TRUE(copiedRig.GetLockTransform());
    YRyxControlSetLink copiedControl;
    ASSERT_TRUE(copiedRig.GetControlSetLink(eCharacterSpine, &copiedControl));
    EXPECT_EQ(copiedControl.mNode, copiedHips->FindChild("Spine"));
    ASSERT_TRUE(copiedRig.GetControlSetLink(eCharacterHead, &copiedControl));
    // The link survives on its template name alone, with a null node, so callers must check mNode
    // even when the getter answers true.
    EXPECT_EQ(copiedControl.mNode, nullptr);
    EXPECT_STREQ(copiedControl.mTemplateName, "Kept");
    EXPECT_FALSE(copiedRig.GetControlSetLink(eCharacterLeftArm, nullptr));
    YRyxEffector copiedEffector;
    ASSERT_TRUE(copiedRig.GetEffector(eLeftKneeEffector, &copiedEffector));
    EXPECT_EQ(copiedEffector.mNode, copiedHips->FindChild("LeftUpLeg"));
    EXPECT_FALSE(copiedRig.GetEffector(eHeadEffector, nullptr));
    YRyxNode* aux = nullptr;
    ASSERT_TRUE(copiedRig.GetEffectorAux(eLeftKneeEffector, &aux, 1));
    EXPECT_EQ(aux, copiedHips->FindChild("Spine"));
    EXPECT_FALSE(copiedRig.GetEffectorAux(eLeftKneeEffector, nullptr, 2));

    // Assigning again adds the copies beside those already there; Reset empties the pose.
    *copy = *source;
    // One "Hips" from each assignment: 1 + 1 = 2 children under the root.
    EXPECT_EQ(copy->GetRootNode()->GetChildCount(), 2);
    copy->Reset();
    EXPECT_EQ(copy->GetRootNode()->GetChildCount(), 0);
    ASSERT_NE(copy->GetCharacter(), nullptr);
    // Reset also clears the links of the character, which must still exist afterwards.
    EXPECT_FALSE(copy->GetCharacter()->GetCharacterLink(eCharacterHips, nullptr));
}

TEST_F(CharacterPoses, CopyNodeNeverCopiesIntoItsOwnSubtree)
{
    YRyxCharacterPose* pose = MakePose("Self");
    YRyxNode* hips = Child(pose->GetRootNode(), "Hips");
    YRyxNode* spine = Child(hips, "Spine");
    spine->SetVisibility(false);
    spine->SetShadingMode(YRyxNode::eShadingWire);
    // The target lies below the source, so copying would feed on its own output. The call answers
    // 1 as a real copy does, so the result alone does not tell whether anything was copied.
    EXPECT_EQ(pose->CopyNode(pose->GetRootNode(), hips), 1);
    EXPECT_EQ(pose->CopyNode(hips, hips), 1);
    // Still just Spine: neither call above added a node under Hips.
    EXPECT_EQ(hips->GetChildCount(true), 1);
    // Into another branch it copies.
    YRyxNode* other = Child(pose->GetRootNode(), "Other");
    // What lies below the source is copied, not the source itself, so Spine is looked up directly
    // under the new branch.
    EXPECT_EQ(pose->CopyNode(hips, other), 1);
    YRyxNode* copied = other->FindChild("Spine");
    ASSERT_NE(copied, nullptr);
    // The node's content comes with it, not only its name.
    EXPECT_FALSE(copied->GetVisibility());
    EXPECT_EQ(copied->GetShadingMode(), YRyxNode::eShadingWire);
}

} // namespace

namespace
{

// A manager that destroys a chosen node when the node copy makes its camera.
class PoseCopyCutManager : public YRyxSdkManager
{
public:
    YRyxCamera* AllocateYRyxCamera() override
    {
        // With no victim set this merely forwards to the base, so cameras made during the setup
        // are unaffected.
        if (YRyxNode* node = victim)
        {
            // Cleared before the destruction, so that another allocation cannot destroy the same
            // node twice.
            victim = nullptr;
            DestroyYRyxNode(node, true);
        }
        // The copy still receives its camera; what has vanished meanwhile is the node it was
        // reading from.
        return YRyxSdkManager::AllocateYRyxCamera();
    }
    YRyxNode* victim = nullptr;
};

// The node being copied goes while its copy is made: the copy is not left with the manager.
TEST(CharacterPoseCopies, ACopyCutShortIsDestroyed)
{
    PoseCopyCutManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    YRyxCharacterPose* pose = scene->GetCharacterPose(scene->CreateCharacterPose("Cut"));
    YRyxNode* rig = manager.CreateYRyxNode("Rig");
    pose->GetRootNode()->AddChild(rig);
    YRyxNode* camera = manager.CreateYRyxNode("Cam");
    rig->AddChild(camera);
    camera->SetNodeAttribute(manager.CreateYRyxCamera());
    YRyxNode* target = manager.CreateYRyxNode("Target");
    pose->GetRootNode()->AddChild(target);
    const int before = manager.GetYRyxNodeCount();
    // Set after the source camera was created, so that the copy's camera, not this one, sets off
    // the destruction.
    manager.victim = camera;
    pose->CopyNode(rig, target);
    // A null victim shows that the copy did reach the camera allocation; otherwise the checks
    // below would prove nothing.
    EXPECT_EQ(manager.victim, nullptr);
    EXPECT_EQ(target->GetChildCount(), 0);
    // The one missing node is the destroyed "Cam". A half-made copy left with the manager would
    // bring the count back to its old value: -1 + 1 = 0.
    EXPECT_EQ(manager.GetYRyxNodeCount(), before - 1);
}

} // namespace
