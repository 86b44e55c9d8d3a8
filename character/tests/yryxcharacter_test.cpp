// Characters and control sets: links and their node back-references of the four kinds, the
// references a destroyed node clears, the back-references a destroyed character removes, and the
// kinds' names and takes.
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "character/character.h"
#include "scene/scene.h"

using namespace ryxsdk_600;

namespace
{

struct ContainerDeleter
{
    void operator()(YRyxTakeNodeContainer* container) const { container->Destroy(); }
};
using CharacterPtr = std::unique_ptr<YRyxCharacter, ContainerDeleter>;

// A node's back-references as (kind, id, sub-index), in order.
using Record = std::tuple<int, int, int>;
std::vector<Record> Records(YRyxNode* node, YRyxCharacter* character)
{
    std::vector<Record> records;
    for (int i = 0; i < node->GetCharacterLinkCount(); ++i)
    {
        YRyxCharacter* owner = nullptr;
        int kind = 0, id = 0, sub = 0;
        node->GetCharacterLink(i, &owner, &kind, &id, &sub);
        EXPECT_EQ(owner, character);
        records.emplace_back(kind, id, sub);
    }
    return records;
}

YRyxCharacterLink LinkTo(YRyxNode* node, const char* templateName = "")
{
    YRyxCharacterLink link;
    link.mNode = node;
    link.mTemplateName = templateName;
    return link;
}

class Characters : public ::testing::Test
{
protected:
    YRyxSdkManager manager;
    CharacterPtr character{new YRyxCharacter(manager, "Constraint::Hero")};
    YRyxNode* hips = manager.CreateYRyxNode("Hips");
    YRyxNode* spine = manager.CreateYRyxNode("Spine");
};

TEST_F(Characters, BodyPartLinksKeepOneBackReferencePerLink)
{
    EXPECT_FALSE(character->SetCharacterLink(191, LinkTo(hips)));
    EXPECT_FALSE(character->SetCharacterLink(-1, LinkTo(hips)));
    EXPECT_FALSE(character->GetCharacterLink(191, nullptr));

    EXPECT_TRUE(character->SetCharacterLink(0, LinkTo(hips)));
    EXPECT_TRUE(character->SetCharacterLink(9, LinkTo(hips)));
    EXPECT_EQ(Records(hips, character.get()), (std::vector<Record>{{0, 0, 0}, {0, 9, 0}}));
    // Relinking moves the back-reference; a link without node leaves none.
    EXPECT_TRUE(character->SetCharacterLink(9, LinkTo(spine)));
    EXPECT_EQ(Records(hips, character.get()), (std::vector<Record>{{0, 0, 0}}));
    EXPECT_EQ(Records(spine, character.get()), (std::vector<Record>{{0, 9, 0}}));
    EXPECT_TRUE(character->SetCharacterLink(9, LinkTo(nullptr)));
    EXPECT_EQ(spine->GetCharacterLinkCount(), 0);
    EXPECT_FALSE(character->GetCharacterLink(9, nullptr));

    // A template name alone makes a link present; it is copied out with the offsets.
    YRyxCharacterLink templated = LinkTo(nullptr, "Hips");
    templated.mOffsetR = YRyxVector4(0, 90, 0, 1);
    EXPECT_TRUE(character->SetCharacterLink(5, templated));
    YRyxCharacterLink out;
    EXPECT_TRUE(character->GetCharacterLink(5, &out));
    EXPECT_STREQ(out.mTemplateName, "Hips");
    EXPECT_EQ(out.mOffsetR[1], 90.0);
    EXPECT_FALSE(out.mOffsetS != YRyxVector4(1, 1, 1, 1));
}

TEST_F(Characters, ControlSetLinksEffectorsAndAuxiliariesEachHaveTheirKind)
{
    YRyxControlSet& controlSet = character->GetControlSet();
    EXPECT_EQ(&controlSet.GetOwner(), character.get());
    YRyxControlSetLink link;
    link.mNode = hips;
    EXPECT_TRUE(controlSet.SetControlSetLink(0, link));
    YRyxEffector effector;
    effector.mNode = hips;
    effector.mTActive = true;
    EXPECT_TRUE(controlSet.SetEffector(3, effector));
    EXPECT_TRUE(controlSet.SetEffectorAux(7, hips, 2));
    EXPECT_EQ(Records(hips, character.get()), (std::vector<Record>{{1, 0, 0}, {2, 3, 0}, {3, 7, 1}}));

    struct Case
    {
        int id;
        int set;
        bool accepted;
    };
    const Case cases[] = {{7, 0, false}, {7, 15, false}, {44, 1, false}, {-1, 1, false}, {43, 14, true}};
    for (const Case& c : cases)
        EXPECT_EQ(controlSet.SetEffectorAux(c.id, spine, c.set), c.accepted) << c.id << " " << c.set;
    EXPECT_FALSE(controlSet.SetControlSetLink(191, link));
    EXPECT_FALSE(controlSet.SetEffector(44, effector));
    YRyxNode* aux = nullptr;
    EXPECT_TRUE(controlSet.GetEffectorAux(43, &aux, 14));
    EXPECT_EQ(aux, spine);
    // A null auxiliary node clears the slot and its back-reference.
    EXPECT_TRUE(controlSet.SetEffectorAux(43, nullptr, 14));
    EXPECT_FALSE(controlSet.GetEffectorAux(43, nullptr, 14));
    EXPECT_EQ(spine->GetCharacterLinkCount(), 0);

    // An effector without node resets the slot; a link without node or name clears it.
    EXPECT_TRUE(controlSet.SetEffector(3, YRyxEffector()));
    EXPECT_FALSE(controlSet.GetEffector(3, nullptr));
    EXPECT_TRUE(controlSet.SetControlSetLink(0, YRyxControlSetLink()));
    EXPECT_FALSE(controlSet.GetControlSetLink(0, nullptr));
    EXPECT_EQ(Records(hips, character.get()), (std::vector<Record>{{3, 7, 1}}));

    // Reset keeps links that have only a template name.
    YRyxControlSetLink named;
    named.mTemplateName = "Chest";
    controlSet.SetControlSetLink(9, named);
    controlSet.Reset();
    EXPECT_TRUE(controlSet.GetControlSetLink(9, nullptr));
    EXPECT_EQ(hips->GetCharacterLinkCount(), 0);
}

TEST_F(Characters, ADestroyedNodeIsClearedFromEveryLink)
{
    YRyxControlSet& controlSet = character->GetControlSet();
    character->SetCharacterLink(1, LinkTo(hips, "LeftUpLeg"));
    YRyxControlSetLink link;
    link.mNode = hips;
    controlSet.SetControlSetLink(1, link);
    YRyxEffector effector;
    effector.mNode = hips;
    controlSet.SetEffector(0, effector);
    controlSet.SetEffectorAux(0, hips, 14);
    controlSet.SetEffectorAux(0, spine, 1);

    EXPECT_TRUE(manager.DestroyYRyxNode(hips, false));
    YRyxCharacterLink out;
    EXPECT_TRUE(character->GetCharacterLink(1, &out));
    EXPECT_EQ(out.mNode, nullptr);
    EXPECT_STREQ(out.mTemplateName, "LeftUpLeg");
    EXPECT_FALSE(controlSet.GetControlSetLink(1, nullptr));
    EXPECT_FALSE(controlSet.GetEffector(0, nullptr));
    EXPECT_FALSE(controlSet.GetEffectorAux(0, nullptr, 14));
    YRyxNode* kept = nullptr;
    EXPECT_TRUE(controlSet.GetEffectorAux(0, &kept, 1));
    EXPECT_EQ(kept, spine);
}

TEST_F(Characters, ADestroyedCharacterTakesItsBackReferences)
{
    character->SetCharacterLink(2, LinkTo(hips));
    character->GetControlSet().SetEffectorAux(5, hips, 3);
    character->GetControlSet().SetEffectorAux(6, spine, 1);
    character.reset();
    EXPECT_EQ(hips->GetCharacterLinkCount(), 0);
    EXPECT_EQ(spine->GetCharacterLinkCount(), 0);
}

TEST(CharacterKinds, EachKindHasItsNameSpaceNamesAndDefaultTake)
{
    YRyxSdkManager manager;
    CharacterPtr character(new YRyxCharacter(manager, "Constraint::Hero"));
    std::unique_ptr<YRyxControlSetPlug, ContainerDeleter> plug(new YRyxControlSetPlug(manager, "ControlSetPlug::Rig"));
    std::unique_ptr<YRyxPose, ContainerDeleter> bind(new YRyxPose(manager, "Pose::Bind", true));
    std::unique_ptr<YRyxPose, ContainerDeleter> rest(new YRyxPose(manager, "Pose::Rest", false));
    YRyxCharacterPose characterPose(manager, "Pose::Stance");

    struct Case
    {
        YRyxObject* object;
        YRyxObject::ENameSpace nameSpace;
        const char* typeName;
        int flagCount;
    };
    const Case cases[] = {
        {character.get(), YRyxObject::eCharacter, "Character", 1},
        {plug.get(), YRyxObject::eControlSetPlug, "ControlSetPlug", 1},
        {bind.get(), YRyxObject::ePose, "BindPose", 0},
        {rest.get(), YRyxObject::ePose, "RestPose", 0},
        {&characterPose, YRyxObject::eCharacterPose, "", 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.object->GetNameSpace(), c.nameSpace) << c.typeName;
        EXPECT_STREQ(c.object->GetTypeName(), c.typeName);
        YStringList flags;
        c.object->GetTypeFlags(flags);
        EXPECT_EQ(flags.GetCount(), c.flagCount) << c.typeName;
        if (c.flagCount)
        {
            EXPECT_STREQ(flags.GetStringAt(0), c.typeName);
        }
    }
    for (YRyxTakeNodeContainer* container : std::initializer_list<YRyxTakeNodeContainer*>{
             character.get(), plug.get(), bind.get()})
        EXPECT_STREQ(container->GetCurrentTakeNodeName(), "Default");
    EXPECT_TRUE(bind->IsBindPose());
    EXPECT_FALSE(rest->IsBindPose());
    EXPECT_STREQ(characterPose.GetName(), "Pose::Stance");
    EXPECT_FALSE(plug->RemoveTakeNode(0));
    EXPECT_STREQ(plug->GetLastErrorString(), "Cannot remove default take node");
}

} // namespace
