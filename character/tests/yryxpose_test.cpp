// Bind and rest poses: adding entries (equal within 1e-6, conflicts within a pose and across the
// bind poses of a manager's scenes), out-of-range accessors, renaming and removing against the
// name index, the manager-wide searches, and a destroyed pose leaving its scenes.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "character/character.h"
#include "scene/scene.h"

using namespace ryxsdk_600;

namespace
{

YRyxMatrix Shifted(double delta)
{
    YRyxMatrix matrix;
    matrix.mData[7] += delta;
    return matrix;
}

class Poses : public ::testing::Test
{
protected:
    YRyxSdkManager manager;
    YRyxScene* first = manager.CreateYRyxScene();
    YRyxScene* second = manager.CreateYRyxScene();
    YRyxPose* bind = manager.CreateYRyxPose("Bind", true);
    YRyxPose* rest = manager.CreateYRyxPose("Rest", false);
};

TEST_F(Poses, AddKeepsOneEntryPerNameAndMatrix)
{
    EXPECT_STREQ(bind->GetName(), "Pose::Bind");
    EXPECT_STREQ(bind->GetTypeName(), "BindPose");
    EXPECT_STREQ(rest->GetTypeName(), "RestPose");
    ASSERT_EQ(bind->Add("Hips", YRyxMatrix(), true), 0);
    ASSERT_EQ(bind->Add("Spine", Shifted(1.0), false), 1);
    struct Case
    {
        const char* name;
        double delta;
        bool local;
        int expected;
    };
    const Case cases[] = {
        {"Hips", 0.0, true, 0},
        {"Hips", 5e-7, false, 0}, // equal within 1e-6; the stored flag stays
        {"Hips", 2e-6, true, -1},
        {"Spine", 1.0, true, 1},
        {"hips", 0.0, false, 2}, // names compare exactly
        {nullptr, 0.0, false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bind->Add(c.name, Shifted(c.delta), c.local), c.expected) << (c.name ? c.name : "null") << c.delta;
    EXPECT_EQ(bind->GetCount(), 3);
    EXPECT_TRUE(bind->IsLocalMatrix(0));
    EXPECT_FALSE(bind->IsLocalMatrix(1));
    EXPECT_EQ(bind->GetMatrix(1), Shifted(1.0));

    // Out of range: the empty name, the identity, false.
    EXPECT_STREQ(bind->GetNodeName(-1), "");
    EXPECT_EQ(bind->GetMatrix(3), YRyxMatrix());
    EXPECT_FALSE(bind->IsLocalMatrix(3));

    // Assigning a pose leaves the target as it was.
    *rest = *bind;
    EXPECT_EQ(rest->GetCount(), 0);
}

TEST_F(Poses, RenamesAndRemovalsKeepFindInStep)
{
    bind->Add("A", YRyxMatrix());
    bind->Add("B", YRyxMatrix());
    bind->Add("C", YRyxMatrix());
    bind->ReplaceNodeName(1, "");
    bind->ReplaceNodeName(1, nullptr);
    bind->ReplaceNodeName(3, "D");
    EXPECT_STREQ(bind->GetNodeName(1), "B");
    // Two entries of one name: Find gives the first.
    bind->ReplaceNodeName(2, "A");
    EXPECT_EQ(bind->Find("A"), 0);
    EXPECT_EQ(bind->Find("C"), -1);
    bind->Remove(3);
    bind->Remove(-1);
    EXPECT_EQ(bind->GetCount(), 3);
    bind->Remove(0);
    EXPECT_STREQ(bind->GetNodeName(0), "B");
    EXPECT_EQ(bind->Find("A"), 1);
    EXPECT_EQ(bind->Find("B"), 0);
    // A name added back after a removal is found at its new place.
    EXPECT_EQ(bind->Add("Z", YRyxMatrix()), 2);
    EXPECT_EQ(bind->Find("Z"), 2);

    // Seeded random edits against a linear search of the names.
    std::mt19937 random(50);
    const char* const names[] = {"Hips", "Spine", "Neck", "Head", "Hand"};
    for (int step = 0; step < 2000; ++step)
    {
        const char* name = names[random() % 5];
        const int count = rest->GetCount();
        switch (random() % 4)
        {
        case 0:
        case 1:
            rest->Add(name, Shifted(double(random() % 2)));
            break;
        case 2:
            rest->Remove(count ? int(random() % count) : 0);
            break;
        default:
            rest->ReplaceNodeName(count ? int(random() % count) : 0, name);
            break;
        }
        for (const char* wanted : names)
        {
            int expected = -1;
            for (int i = 0; i < rest->GetCount() && expected < 0; ++i)
                if (std::string(rest->GetNodeName(i)) == wanted) expected = i;
            ASSERT_EQ(rest->Find(wanted), expected) << "step " << step << " " << wanted;
        }
    }
}

TEST_F(Poses, BindPosesOfAllScenesAgree)
{
    YRyxPose* other = manager.CreateYRyxPose("Other", true);
    first->AddPose(bind);
    second->AddPose(other);
    second->AddPose(rest);
    ASSERT_EQ(bind->Add("Hips", YRyxMatrix()), 0);
    EXPECT_EQ(other->Add("Hips", Shifted(1.0)), -1);
    EXPECT_EQ(other->Add("Hips", Shifted(5e-7)), 0);
    EXPECT_EQ(other->GetCount(), 1);
    // Rest poses are compared with their own entries only.
    EXPECT_EQ(rest->Add("Hips", Shifted(1.0)), 0);
    EXPECT_EQ(bind->Add("Spine", YRyxMatrix()), 1);
    // A bind pose no scene lists is not consulted.
    YRyxPose* loose = manager.CreateYRyxPose("Loose", true);
    loose->Add("Spine", Shifted(3.0));
    EXPECT_EQ(other->Add("Spine", Shifted(2.0)), -1);
    EXPECT_EQ(loose->Add("Hips", Shifted(3.0)), -1);
}

TEST_F(Poses, SearchesAppendWhatTheScenesHold)
{
    YRyxPose* other = manager.CreateYRyxPose("Other", true);
    first->AddPose(rest);
    first->AddPose(bind);
    second->AddPose(other);
    bind->Add("Spine", YRyxMatrix());
    bind->Add("Hips", YRyxMatrix());
    rest->Add("Hips", Shifted(1.0));
    other->Add("Hips", YRyxMatrix());

    YArrayTemplate<YRyxPose*> poses;
    YArrayTemplate<int> indexes;
    poses.Add(nullptr);
    indexes.Add(-7);
    ASSERT_TRUE(YRyxPose::GetBindPoseContaining(manager, "Hips", poses, indexes));
    ASSERT_EQ(poses.GetCount(), 3);
    EXPECT_EQ(poses[0], nullptr);
    EXPECT_EQ(poses[1], bind);
    EXPECT_EQ(indexes[1], 1);
    EXPECT_EQ(poses[2], other);
    EXPECT_EQ(indexes[2], 0);

    EXPECT_FALSE(YRyxPose::GetBindPoseContaining(manager, "Head", poses, indexes));
    EXPECT_EQ(poses.GetCount(), 3);
    ASSERT_TRUE(YRyxPose::GetRestPoseContaining(manager, "Hips", poses, indexes));
    EXPECT_EQ(poses[3], rest);
    ASSERT_TRUE(YRyxPose::GetPosesContaining(manager, "Hips", poses, indexes));
    EXPECT_EQ(poses.GetCount(), 7);
    EXPECT_EQ(poses[4], rest);
}

TEST_F(Poses, ADestroyedPoseLeavesEveryScene)
{
    first->AddPose(bind);
    second->AddPose(bind);
    bind->Add("Hips", YRyxMatrix());
    const int poseCount = manager.GetYRyxPoseCount();
    EXPECT_EQ(manager.FindYRyxPose("Pose::Bind"), bind);
    ASSERT_TRUE(manager.DestroyYRyxPose(bind));
    EXPECT_EQ(manager.GetYRyxPoseCount(), poseCount - 1);
    EXPECT_EQ(manager.FindYRyxPose("Pose::Bind"), nullptr);
    EXPECT_EQ(first->GetPoseCount(), 0);
    EXPECT_EQ(second->GetPoseCount(), 0);
    // Validation no longer meets it.
    YRyxPose* other = manager.CreateYRyxPose("Other", true);
    second->AddPose(other);
    EXPECT_EQ(other->Add("Hips", Shifted(1.0)), 0);
}

TEST_F(Poses, PropertyObjectAnswersAsItsClass)
{
    YRyxPropertyHandler* handler = bind->GetPropertyHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_STREQ(handler->GetClassIdName(), "YRyxPoseProperties");
    EXPECT_TRUE(handler->Is(YRyxPropertyHandler::ClassId));
    EXPECT_EQ(static_cast<YRyxPoseProperties*>(handler)->GetYRyxPose(), bind);
    EXPECT_EQ(handler->GetPropertyCount(), 0);
    EXPECT_EQ(bind->GetNameSpace(), YRyxObject::ePose);
}

} // namespace
