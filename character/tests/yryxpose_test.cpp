// Bind and rest poses: adding entries (equal within 1e-6, conflicts within a pose and across the
// bind poses of a manager's scenes), out-of-range accessors, renaming and removing against the
// name index, the manager-wide searches, and a destroyed pose leaving its scenes. The manager's
// bind-pose index: what a bind pose's Add accepts and refuses is what a walk of every bind pose of
// the manager's scenes gives, through matrices at the edge of equality, NaN and infinity, and while
// poses and entries are added, removed, renamed, moved between scenes and destroyed, scenes
// destroyed, and nodes the poses name destroyed before or after their pose.
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "character/character.h"
#include "character/yryxbindposeindex.h"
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

YRyxMatrix PoseIndexMatrix(double delta, int element = 12)
{
    YRyxMatrix matrix;
    matrix.mData[element] += delta;
    return matrix;
}

YRyxMatrix PoseIndexNegativeZero()
{
    YRyxMatrix matrix;
    matrix.mData[1] = -0.0;
    return matrix;
}

// What Add answers, by the rule itself: a walk of every other bind pose that a scene of the
// manager lists, then the pose's own first entry of the name.
int PoseIndexExpectedAdd(YRyxSdkManager& manager, YRyxPose* pose, const char* name, const YRyxMatrix& matrix)
{
    if (pose->IsBindPose())
        for (int s = 0; s < manager.GetYRyxSceneCount(); ++s)
        {
            YRyxScene* scene = manager.GetYRyxScene(s);
            for (int p = 0; p < scene->GetPoseCount(); ++p)
            {
                YRyxPose* other = scene->GetPose(p);
                const int at = other && other != pose && other->IsBindPose() ? other->Find(name) : -1;
                if (at >= 0 && !(other->GetMatrix(at) == matrix)) return -1;
            }
        }
    const int own = pose->Find(name);
    if (own >= 0) return pose->GetMatrix(own) == matrix ? own : -1;
    return pose->GetCount();
}

// The names of the bind poses that the manager's scenes list, each once.
std::set<std::string> PoseIndexListedNames(YRyxSdkManager& manager)
{
    std::set<std::string> names;
    for (int s = 0; s < manager.GetYRyxSceneCount(); ++s)
        for (int p = 0; p < manager.GetYRyxScene(s)->GetPoseCount(); ++p)
            if (YRyxPose* pose = manager.GetYRyxScene(s)->GetPose(p); pose && pose->IsBindPose())
                for (int i = 0; i < pose->GetCount(); ++i)
                    names.insert(pose->GetNodeName(i).ToChars());
    return names;
}

// The manager's bind-pose index: another bind pose beside the fixture's.
class BindPoseIndex : public Poses
{
protected:
    YRyxScene* scene = first;
    YRyxScene* otherScene = second;
    YRyxPose* held = bind;
    YRyxPose* adding = manager.CreateYRyxPose("Adding", true);
};

// Matrices the listed bind poses hold for "Hips", then what Add of "Hips" to another bind pose
// answers; the poses that held them are unlisted in turn between rows.
TEST_F(BindPoseIndex, AcceptsAndRefusesAsAWalkOfThePoses)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        std::vector<YRyxMatrix> held;
        YRyxMatrix added;
        bool accepted;
    };
    const Case cases[] = {
        {"nothing held", {}, PoseIndexMatrix(5.0), true},
        {"equal", {PoseIndexMatrix(0.0)}, PoseIndexMatrix(0.0), true},
        {"within 1e-6", {PoseIndexMatrix(0.0)}, PoseIndexMatrix(1e-6), true},
        {"beyond 1e-6", {PoseIndexMatrix(0.0)}, PoseIndexMatrix(1.5e-6), false},
        {"near both ends of a spread", {PoseIndexMatrix(0.0), PoseIndexMatrix(8e-7)}, PoseIndexMatrix(4e-7), true},
        {"too far from the upper end", {PoseIndexMatrix(0.0), PoseIndexMatrix(8e-7)}, PoseIndexMatrix(-3e-7), false},
        {"too far from the lower end", {PoseIndexMatrix(0.0), PoseIndexMatrix(8e-7)}, PoseIndexMatrix(1.2e-6), false},
        {"spread over two elements, the second refuses",
         {PoseIndexMatrix(6e-7, 12), PoseIndexMatrix(6e-7, 13)},
         PoseIndexMatrix(-5e-7, 13),
         false},
        {"spread over two elements, inside", {PoseIndexMatrix(6e-7, 12), PoseIndexMatrix(6e-7, 13)}, YRyxMatrix(), true},
        {"negative zero", {PoseIndexNegativeZero()}, YRyxMatrix(), true},
        {"one held NaN", {PoseIndexMatrix(nan)}, PoseIndexMatrix(nan), false},
        {"NaN beside equal ones", {PoseIndexMatrix(0.0), PoseIndexMatrix(nan)}, PoseIndexMatrix(0.0), false},
        {"NaN added", {PoseIndexMatrix(0.0)}, PoseIndexMatrix(nan), false},
        {"infinity held and added", {PoseIndexMatrix(inf)}, PoseIndexMatrix(inf), false},
        {"infinity beside a finite one", {PoseIndexMatrix(0.0), PoseIndexMatrix(inf)}, PoseIndexMatrix(0.0), false},
        {"infinity added", {PoseIndexMatrix(0.0), PoseIndexMatrix(1e-7)}, PoseIndexMatrix(-inf), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<YRyxPose*> holders;
        // all filled before any is listed: an unlisted pose is checked against none
        for (const YRyxMatrix& matrix : c.held)
        {
            holders.push_back(manager.CreateYRyxPose("Holder", true));
            ASSERT_EQ(holders.back()->Add("Hips", matrix), 0);
        }
        for (YRyxPose* holder : holders)
            scene->AddPose(holder);
        EXPECT_EQ(PoseIndexExpectedAdd(manager, adding, "Hips", c.added) >= 0, c.accepted);
        EXPECT_EQ(adding->Add("Hips", c.added) >= 0, c.accepted);
        adding->Remove(0);
        // Taking the holders out one by one, the answer follows the walk.
        while (!holders.empty())
        {
            scene->RemovePose(holders.back());
            manager.DestroyYRyxPose(holders.back());
            holders.pop_back();
            const int expected = PoseIndexExpectedAdd(manager, adding, "Hips", c.added);
            EXPECT_EQ(adding->Add("Hips", c.added), expected) << holders.size() << " held";
            adding->Remove(0);
        }
        EXPECT_EQ(manager.GetBindPoseIndex().GetNameCount(), 0u);
    }
}

TEST_F(BindPoseIndex, FollowsThePoseBetweenScenesAndManagers)
{
    ASSERT_EQ(held->Add("Hips", PoseIndexMatrix(1.0)), 0);
    auto refused = [&] { return adding->Add("Hips", PoseIndexMatrix(2.0)) < 0; };
    EXPECT_FALSE(refused()) << "a pose no scene lists is not consulted";
    adding->Remove(0);

    scene->AddPose(held);
    EXPECT_TRUE(refused());
    otherScene->AddPose(held);
    scene->RemovePose(held);
    EXPECT_TRUE(refused()) << "still listed by the other scene";
    otherScene->RemovePose(0);
    EXPECT_FALSE(refused());
    adding->Remove(0);

    // A scene's Clear and its destruction stop its listing.
    scene->AddPose(held);
    scene->Clear();
    EXPECT_FALSE(refused());
    adding->Remove(0);
    otherScene->AddPose(held);
    ASSERT_TRUE(manager.DestroyYRyxScene(otherScene, true));
    EXPECT_FALSE(refused());
    adding->Remove(0);

    // A character pose's own scene is a scene of the manager.
    scene->CreateCharacterPose("Posed");
    YRyxScene* own = manager.GetYRyxScene(manager.GetYRyxSceneCount() - 1);
    own->AddPose(held);
    EXPECT_TRUE(refused());
    scene->DestroyCharacterPose(0);
    EXPECT_FALSE(refused());
    adding->Remove(0);

    // A scene of another manager lists it: that manager's poses meet it, this one's do not.
    {
        YRyxSdkManager foreign;
        YRyxScene* foreignScene = foreign.CreateYRyxScene();
        YRyxPose* foreignPose = foreign.CreateYRyxPose("Foreign", true);
        foreignScene->AddPose(held);
        EXPECT_EQ(foreignPose->Add("Hips", PoseIndexMatrix(2.0)), -1);
        EXPECT_FALSE(refused());
        adding->Remove(0);
        // the other manager goes first: its scene stops listing the pose
    }
    scene->AddPose(held);
    EXPECT_TRUE(refused());
    EXPECT_EQ(manager.GetBindPoseIndex().GetNameCount(), 1u);
    // A rest pose is never listed in the index.
    rest->Add("Spine", YRyxMatrix());
    scene->AddPose(rest);
    EXPECT_EQ(manager.GetBindPoseIndex().GetNameCount(), 1u);
}

// Entries name nodes, they do not hold them: a node destroyed before or after the pose that names it
// changes nothing in what the pose makes others refuse.
TEST_F(BindPoseIndex, NodesDestroyedBeforeOrAfterTheirPose)
{
    for (bool nodeFirst : {true, false})
    {
        SCOPED_TRACE(nodeFirst ? "node first" : "pose first");
        YRyxNode* node = manager.CreateYRyxNode("Hips");
        scene->GetRootNode()->AddChild(node);
        YRyxPose* pose = manager.CreateYRyxPose("Bound", true);
        ASSERT_EQ(pose->Add(node->GetName(), PoseIndexMatrix(1.0)), 0);
        scene->AddPose(pose);
        const std::string name = node->GetName();
        if (nodeFirst)
        {
            ASSERT_TRUE(manager.DestroyYRyxNode(node, true));
            EXPECT_EQ(adding->Add(name.c_str(), PoseIndexMatrix(2.0)), -1);
            ASSERT_TRUE(manager.DestroyYRyxPose(pose));
        }
        else
        {
            ASSERT_TRUE(manager.DestroyYRyxPose(pose));
            ASSERT_TRUE(manager.DestroyYRyxNode(node, true));
        }
        EXPECT_EQ(scene->GetPoseCount(), 0);
        EXPECT_EQ(adding->Add(name.c_str(), PoseIndexMatrix(2.0)), 0);
        adding->Remove(0);
        EXPECT_EQ(manager.GetBindPoseIndex().GetNameCount(), 0u);
    }
}

// Seeded random edits of poses, entries and scene listings; every Add answers as the walk does and
// the index holds exactly the names of the listed bind poses.
TEST_F(BindPoseIndex, RandomEditsAnswerAsTheWalk)
{
    std::mt19937 random(100);
    const char* const names[] = {"Hips", "Spine", "Neck", "Head"};
    const YRyxMatrix matrices[] = {YRyxMatrix(), PoseIndexMatrix(6e-7), PoseIndexMatrix(-6e-7), PoseIndexMatrix(1.0)};
    std::vector<YRyxScene*> scenes = {scene, otherScene};
    std::vector<YRyxPose*> poses = {held, adding, rest};
    for (int step = 0; step < 4000; ++step)
    {
        SCOPED_TRACE(step);
        YRyxPose* pose = poses[random() % poses.size()];
        YRyxScene* where = scenes[random() % scenes.size()];
        const char* name = names[random() % 4];
        const YRyxMatrix& matrix = matrices[random() % 4];
        const int count = pose->GetCount();
        switch (random() % 10)
        {
        case 0:
        case 1:
        case 2:
        {
            const int expected = PoseIndexExpectedAdd(manager, pose, name, matrix);
            ASSERT_EQ(pose->Add(name, matrix), expected);
            break;
        }
        case 3:
            pose->Remove(count ? int(random() % count) : 0);
            break;
        case 4:
            pose->ReplaceNodeName(count ? int(random() % count) : 0, name);
            break;
        case 5:
            where->AddPose(pose);
            break;
        case 6:
            if (random() % 2)
                where->RemovePose(pose);
            else
                where->RemovePose(where->GetPoseCount() ? int(random() % where->GetPoseCount()) : 0);
            break;
        case 7:
            if (poses.size() > 2 && random() % 2)
            {
                poses.erase(std::find(poses.begin(), poses.end(), pose));
                ASSERT_TRUE(manager.DestroyYRyxPose(pose));
            }
            else
                poses.push_back(manager.CreateYRyxPose("More", random() % 4 != 0));
            break;
        case 8:
            if (scenes.size() > 1 && random() % 3 == 0)
            {
                scenes.erase(std::find(scenes.begin(), scenes.end(), where));
                ASSERT_TRUE(manager.DestroyYRyxScene(where, true));
            }
            else if (random() % 3 == 0)
                where->Clear();
            else
                scenes.push_back(manager.CreateYRyxScene());
            break;
        default:
            break;
        }
        std::set<std::string> indexed;
        for (const char* wanted : names)
            if (manager.GetBindPoseIndex().GetMatrixCount(wanted) > 0) indexed.insert(wanted);
        ASSERT_EQ(indexed, PoseIndexListedNames(manager));
        ASSERT_EQ(manager.GetBindPoseIndex().GetNameCount(), indexed.size());
    }
    for (YRyxScene* each : scenes)
        each->Clear();
    EXPECT_EQ(manager.GetBindPoseIndex().GetNameCount(), 0u);
}

} // namespace
