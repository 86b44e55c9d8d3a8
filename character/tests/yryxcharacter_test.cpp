// Characters and control sets: links and their node back-references of the four kinds, the
// references a destroyed node clears, the back-references a destroyed character removes, and the
// kinds' names and takes.
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "character/character.h"
#include "scene/scene.h"

using namespace ryxsdk_600;

namespace
{

// Containers are released through their own Destroy() call, so a smart pointer to one needs this
// deleter in place of the default delete. It is typed on the common base, which lets one deleter
// serve characters, control set plugs and poses alike.
struct ContainerDeleter
{
    void operator()(YRyxTakeNodeContainer* container) const { container->Destroy(); }
};
using CharacterPtr = std::unique_ptr<YRyxCharacter, ContainerDeleter>;

// A node's back-references to one character as (kind, id, sub-index), in order.
using Record = std::tuple<int, int, int>;
// Walks the node's whole link list and keeps the entries whose owner is the given character. Links
// of other characters are dropped here but still counted by GetCharacterLinkCount, so the tests
// use the count when a node must be free of links from anyone. The kinds that come back are 0 for
// a body-part link, 1 for a control set link, 2 for an effector and 3 for an auxiliary effector.
std::vector<Record> Records(YRyxNode* node, YRyxCharacter* character)
{
    std::vector<Record> records;
    for (int i = 0; i < node->GetCharacterLinkCount(); ++i)
    {
        YRyxCharacter* owner = nullptr;
        int kind = 0, id = 0, sub = 0;
        node->GetCharacterLink(i, &owner, &kind, &id, &sub);
        if (owner == character) records.emplace_back(kind, id, sub);
    }
    return records;
}

// Fills only the node and the template name; the offsets keep the defaults the link is constructed
// with. A null node with a name gives a name-only link, and a null node with the empty default
// name gives the value that clears a slot.
YRyxCharacterLink LinkTo(YRyxNode* node, const char* templateName = "")
{
    YRyxCharacterLink link;
    link.mNode = node;
    link.mTemplateName = templateName;
    return link;
}

// The manager is declared first because members are destroyed in reverse order: the character goes
// while the manager and the nodes it links to can still be reached. The nodes are plain pointers
// from the manager, and the fixture does not release them itself.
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
    // Body-part ids run from 0 to 190, so 191 and -1 are the nearest values outside the range on
    // either side. A null output pointer is accepted by the getters and turns them into a plain
    // test for presence.
    EXPECT_FALSE(character->SetCharacterLink(191, LinkTo(hips)));
    EXPECT_FALSE(character->SetCharacterLink(-1, LinkTo(hips)));
    EXPECT_FALSE(character->GetCharacterLink(191, nullptr));

    EXPECT_TRUE(character->SetCharacterLink(0, LinkTo(hips)));
    EXPECT_TRUE(character->SetCharacterLink(9, LinkTo(hips)));
    // One node may fill several slots, and each slot has its own record: slots 0 and 9 give {0, 0,
    // 0} and {0, 9, 0}.
    EXPECT_EQ(Records(hips, character.get()), (std::vector<Record>{{0, 0, 0}, {0, 9, 0}}));
    // Relinking moves the back-reference; a link without node leaves none.
    EXPECT_TRUE(character->SetCharacterLink(9, LinkTo(spine)));
    EXPECT_EQ(Records(hips, character.get()), (std::vector<Record>{{0, 0, 0}}));
    EXPECT_EQ(Records(spine, character.get()), (std::vector<Record>{{0, 9, 0}}));
    // Setting an empty link succeeds, yet the getter then answers false. The setter's result tells
    // whether the id was accepted, not whether a link is present afterwards.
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
    // The test never set mOffsetS, so this checks that the default of four ones survives the trip
    // through the slot.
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
    // Auxiliary sets are numbered from 1 for callers but from 0 in the node's record: effector 7
    // in set 2 is stored as {3, 7, 1}. The other kinds have sub-index 0.
    EXPECT_EQ(Records(hips, character.get()), (std::vector<Record>{{1, 0, 0}, {2, 3, 0}, {3, 7, 1}}));

    struct Case
    {
        int id;
        int set;
        bool accepted;
    };
    // Auxiliary sets run from 1 to 14 and effector ids from 0 to 43. The last case takes the
    // highest value of both at once and is accepted, and the checks after the loop rely on spine
    // still being in that slot.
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
    // Only the auxiliary record of effector 7 is left. The records of effector 3 and of link 0
    // went with their slots, so clearing one kind does not disturb another kind on the same node.
    EXPECT_EQ(Records(hips, character.get()), (std::vector<Record>{{3, 7, 1}}));

    // Reset keeps links that have only a template name.
    YRyxControlSetLink named;
    // Link 9 gets a name and no node, so it has no record on any node. That lets the check after
    // Reset tell a kept link apart from the node links, whose records must be gone from hips.
    named.mTemplateName = "Chest";
    controlSet.SetControlSetLink(9, named);
    controlSet.Reset();
    EXPECT_TRUE(controlSet.GetControlSetLink(9, nullptr));
    EXPECT_EQ(hips->GetCharacterLinkCount(), 0);
}

TEST_F(Characters, ADestroyedNodeIsClearedFromEveryLink)
{
    YRyxControlSet& controlSet = character->GetControlSet();
    // Hips is put in a slot of each of the four kinds, while spine takes another auxiliary set of
    // the same effector 0. Destroying hips must then empty exactly its own slots and leave
    // spine's.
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
    // The body-part link stays present after its node is gone because its template name alone is
    // enough. The control set link below was given no name, so losing the node makes it absent.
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

// Its own links' records, and those a caller added for it (past the count at which the node
// indexes its records too); the other character's stay, and the nodes go later without a word to
// the destroyed one.
TEST_F(Characters, ADestroyedCharacterTakesItsBackReferences)
{
    // The second character links to hips as well, so removing the first one's records has to pick
    // them by owner and not simply empty the node's list.
    CharacterPtr other(new YRyxCharacter(manager, "Constraint::Other"));
    character->SetCharacterLink(2, LinkTo(hips));
    character->GetControlSet().SetEffectorAux(5, hips, 3);
    character->GetControlSet().SetEffectorAux(6, spine, 1);
    other->SetCharacterLink(4, LinkTo(hips));
    for (int i = 0; i < 40; ++i)
        hips->AddCharacterLink(character.get(), eCharacterLinkEffector, i % 7, 0);
    // The character's own slot 9 is empty, so this record has no link behind it. Walking the
    // character's slots would not find it, and the count of 0 on spine further down shows that it
    // is removed all the same.
    spine->AddCharacterLink(character.get(), eCharacterLinkBodyPart, 9, 0);
    // The character is destroyed before the nodes on purpose. Destroying hips and spine afterwards
    // would reach a dead object if any record of it remained.
    character.reset();
    EXPECT_EQ(Records(hips, other.get()), (std::vector<Record>{{0, 4, 0}}));
    EXPECT_EQ(hips->GetCharacterLinkCount(), 1);
    EXPECT_EQ(spine->GetCharacterLinkCount(), 0);
    EXPECT_TRUE(manager.DestroyYRyxNode(hips, false));
    EXPECT_TRUE(manager.DestroyYRyxNode(spine, false));
    YRyxCharacterLink link;
    // Passes both when the link is absent and when it is present without a node; what must not
    // come back is a pointer to the destroyed hips.
    EXPECT_FALSE(other->GetCharacterLink(4, &link) && link.mNode);
}

// A character's input goes with it: the reader of the input, a copy and the pose's character copy
// see none.
TEST_F(Characters, AnInputGoesWithItsCharacter)
{
    // Held by a plain pointer because the test ends its life by hand with Destruct and then
    // Destroy; a smart pointer would destroy it a second time.
    auto* input = new YRyxCharacter(manager, "Constraint::Input");
    character->SetInput(eCharacterInputCharacter, input);
    ASSERT_EQ(character->GetInputObject(), input);
    input->Destruct();
    input->Destroy();
    // Only the object is cleared. The input type stays as it was set, so a reader must be ready
    // for a character input type with no object behind it.
    EXPECT_EQ(character->GetInputObject(), nullptr);
    EXPECT_EQ(character->GetInputType(), eCharacterInputCharacter);
    CharacterPtr copy(new YRyxCharacter(manager, "Constraint::Copy"));
    *copy = *character;
    EXPECT_EQ(copy->GetInputObject(), nullptr);
    YRyxScene* scene = manager.CreateYRyxScene();
    YRyxCharacterPose* pose = scene->GetCharacterPose(scene->CreateCharacterPose("Pose"));
    pose->CopyCharacter(character.get(), copy.get(), scene->GetRootNode());
    EXPECT_EQ(copy->GetInputObject(), nullptr);
}

// Goes through the tables by group and index, then looks each entry up again by id and by name, so
// the forward and reverse lookups have to agree. The sets catch an id or a name listed twice,
// since insert reports false for a value already held.
TEST(CharacterGroups, TablesHoldEveryNamedBodyPartOnce)
{
    const int sizes[kCharacterGroupCount] = {15, 7, 9, 8, 1, 30, 30, 5, 12, 9, 30, 30};
    std::set<int> ids;
    std::set<std::string> names;
    for (int group = 0; group < kCharacterGroupCount; ++group)
    {
        // A wrong count has to stop the test here. Going on past the end of a group would yield a
        // null name, and the string set below cannot be built from one.
        ASSERT_EQ(YRyxCharacter::GetCharacterGroupCount(group), sizes[group]) << group;
        for (int index = 0; index < sizes[group]; ++index)
        {
            const int id = YRyxCharacter::GetCharacterGroupElementByIndex(group, index);
            const char* name = YRyxCharacter::GetCharacterGroupNameByIndex(group, index);
            EXPECT_TRUE(ids.insert(id).second) << id;
            EXPECT_TRUE(names.insert(name).second) << name;
            int foundGroup = -1, foundIndex = -1, foundId = -1;
            EXPECT_TRUE(YRyxCharacter::GetCharacterGroupIndexByElement(id, &foundGroup, &foundIndex));
            // Folds group and index into one number so that a single check covers both. No group
            // has more than 30 entries, so the index stays below 100 and pairs cannot collide:
            // group 11, index 29 becomes 1129.
            EXPECT_EQ(foundGroup * 100 + foundIndex, group * 100 + index) << name;
            EXPECT_TRUE(YRyxCharacter::GetCharacterNodeIdFromNodeName(name, &foundId));
            EXPECT_EQ(foundId, id) << name;
            const int version = YRyxCharacter::GetCharacterGroupVersionByIndex(group, index);
            EXPECT_TRUE(version == 4000 || version == 4500) << name;
        }
    }
    // The twelve sizes add up to 186. The ids 0 to 190 make 191 values, and the five listed next
    // are the ones that belong to no group.
    EXPECT_EQ(ids.size(), 186u);
    for (int id : {67, 68, 69, 88, 89})
        EXPECT_EQ(ids.count(id), 0u) << id;

    // Sample entries: id, name, group, index, version.
    struct Case
    {
        int id;
        const char* name;
        int group, index, version;
    };
    // Position in a group does not follow from the id: in group 1, index 4 is id 19 and index 5 is
    // id 90, and in group 5 the ids jump from 51 to 101 between index 14 and 15. Code has to look
    // ids up and cannot compute them.
    const Case cases[] = {
        {0, "Hips", 0, 0, 4000},           {20, "Head", 0, 14, 4000},
        {90, "LeftFingerBase", 1, 5, 4500}, {19, "Neck", 1, 4, 4000},
        {36, "Spine9", 2, 8, 4000},         {70, "HipsTranslation", 4, 0, 4000},
        {51, "LeftHandPinky3", 5, 14, 4000}, {101, "LeftInHandThumb", 5, 15, 4500},
        {130, "RightHandExtraFinger4", 6, 29, 4500}, {87, "GameModeParentRightElbowRoll", 8, 11, 4000},
        {92, "Neck1", 9, 0, 4500},          {190, "RightFootExtraFinger4", 11, 29, 4500},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(YRyxCharacter::GetCharacterGroupElementByIndex(c.group, c.index), c.id) << c.name;
        const char* name = nullptr;
        int version = 0;
        EXPECT_TRUE(YRyxCharacter::GetCharacterNodeNameFromNodeId(c.id, &name));
        EXPECT_STREQ(name, c.name);
        EXPECT_TRUE(YRyxCharacter::GetCharacterGroupVersionByElement(c.id, &version));
        EXPECT_EQ(version, c.version) << c.name;
    }
}

TEST(CharacterGroups, LookupsOfUngroupedAndUnknownParts)
{
    int id = -1, version = 0, group = 7, index = 7;
    const char* name = "untouched";
    // Id 67 has a name and a version but no group, so a failed group lookup does not mean that the
    // part is unknown. Ids 68, 69, 88 and 89 have no name or version either.
    EXPECT_TRUE(YRyxCharacter::GetCharacterNodeIdFromNodeName("Reference", &id));
    EXPECT_EQ(id, 67);
    EXPECT_TRUE(YRyxCharacter::GetCharacterNodeNameFromNodeId(67, &name));
    EXPECT_STREQ(name, "Reference");
    EXPECT_TRUE(YRyxCharacter::GetCharacterGroupVersionByElement(67, &version));
    EXPECT_EQ(version, 4000);
    EXPECT_FALSE(YRyxCharacter::GetCharacterGroupIndexByElement(67, &group, &index));
    name = "untouched";
    for (int ungrouped : {68, 69, 88, 89, 191, -1})
    {
        EXPECT_FALSE(YRyxCharacter::GetCharacterNodeNameFromNodeId(ungrouped, &name));
        EXPECT_FALSE(YRyxCharacter::GetCharacterGroupVersionByElement(ungrouped, &version));
    }
    // Failed lookups leave their outputs alone: the name keeps its marker text, and the id below
    // is still 67 from the one lookup that succeeded. Names are compared with case, so "hips" does
    // not find "Hips".
    EXPECT_STREQ(name, "untouched");
    EXPECT_FALSE(YRyxCharacter::GetCharacterNodeIdFromNodeName("hips", &id));
    EXPECT_FALSE(YRyxCharacter::GetCharacterNodeIdFromNodeName(nullptr, &id));
    EXPECT_EQ(id, 67);
    // Out-of-range group and index give neutral answers.
    EXPECT_EQ(YRyxCharacter::GetCharacterGroupCount(12), 0);
    // Group 4 has a single entry and group 0 has 15, so index 1 here and index 15 below are the
    // first ones past the end.
    EXPECT_EQ(YRyxCharacter::GetCharacterGroupElementByIndex(4, 1), -1);
    EXPECT_EQ(YRyxCharacter::GetCharacterGroupNameByIndex(-1, 0), nullptr);
    EXPECT_EQ(YRyxCharacter::GetCharacterGroupVersionByIndex(0, 15), 0);

    // limitToGroup searches groups 0 up to the one passed in, each found in its own group.
    struct Case
    {
        const char* name;
        bool limit;
        int groupIn;
        bool found;
        int group, index;
    };
    // With the limit on and group 0 passed in, "Spine1" is not found because it sits in group 2,
    // and both outputs keep their values, 0 and 7. Passing 2 reaches it. Passing -1 leaves no
    // group to search, so even "Hips" fails. With the limit off, the incoming group does not
    // matter.
    const Case cases[] = {
        {"Hips", true, 2, true, 0, 0},   {"Spine1", true, 0, false, 0, 7}, {"Spine1", true, 2, true, 2, 0},
        {"Spine1", false, 0, true, 2, 0}, {"RightFootExtraFinger4", false, 3, true, 11, 29},
        {"Hips", true, -1, false, -1, 7},
    };
    for (const Case& c : cases)
    {
        // The group is both input and output, so it is set again for each case; otherwise the
        // result of one search would become the limit of the next. The 7 shows whether a failed
        // search wrote to the index.
        group = c.groupIn;
        index = 7;
        EXPECT_EQ(YRyxCharacter::FindCharacterGroupIndexByName(c.name, c.limit, &group, &index), c.found) << c.name;
        EXPECT_EQ(group, c.group) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
    }
}

TEST_F(Characters, InputKeepsOnlyQualifyingObjects)
{
    EXPECT_EQ(character->GetInputType(), 4);
    CharacterPtr other(new YRyxCharacter(manager, "Constraint::Other"));
    struct Case
    {
        int type;
        YRyxObject* object;
        YRyxObject* kept;
    };
    // Type 1 accepts another character only: the character itself, a node and null all leave no
    // object. Types 0 and 7 keep none even when given a character. The type is stored in every
    // case, and because the first case keeps an object, the second also shows that a refused one
    // replaces it with null.
    const Case cases[] = {
        {1, other.get(), other.get()}, {1, character.get(), nullptr}, {0, other.get(), nullptr},
        {1, hips, nullptr},            {7, other.get(), nullptr},    {1, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        character->SetInput(c.type, c.object);
        EXPECT_EQ(character->GetInputType(), c.type);
        EXPECT_EQ(character->GetInputObject(), c.kept) << c.type;
    }
}

TEST_F(Characters, ResetEmptiesNameInputAndLinksButKeepsParameters)
{
    character->SetInput(7, nullptr);
    character->SetCharacterLink(3, LinkTo(hips, "LeftFoot"));
    character->GetControlSet().SetEffectorAux(1, spine, 2);
    character->GetFilterSet().SetParameterValue(0, 25.0);
    character->Reset();
    EXPECT_STREQ(character->GetName(), "");
    EXPECT_EQ(character->GetInputType(), 4);
    // The link had a template name as well as a node and is still gone. This differs from the
    // control set's own Reset, which keeps links that have only a name.
    EXPECT_FALSE(character->GetCharacterLink(3, nullptr));
    EXPECT_EQ(hips->GetCharacterLinkCount(), 0);
    EXPECT_EQ(spine->GetCharacterLinkCount(), 0);
    EXPECT_EQ(character->GetFilterSet().GetParameterValue(0), 25.0);
    // Without a link property, updateProperty changes the link only.
    EXPECT_TRUE(character->SetCharacterLink(68, LinkTo(hips), true));
    EXPECT_EQ(Records(hips, character.get()), (std::vector<Record>{{0, 68, 0}}));
}

TEST_F(Characters, AssignmentCopiesPresentLinksParametersAndTheRig)
{
    CharacterPtr source(new YRyxCharacter(manager, "Constraint::Source"));
    CharacterPtr input(new YRyxCharacter(manager, "Constraint::Input"));
    source->SetInput(1, input.get());
    source->SetCharacterLink(0, LinkTo(spine));
    source->SetCharacterLink(12, LinkTo(nullptr, "LeftArm"));
    // Slot 1 is filled on the target alone and slot 0 on both sides, so the assignment shows both
    // outcomes: slot 0 changes from hips to spine, while slot 1 keeps hips because absent source
    // links are not copied over present ones.
    character->SetCharacterLink(1, LinkTo(hips));
    character->SetCharacterLink(0, LinkTo(hips));
    source->GetFilterSet().SetParameterMode(76, 2);
    source->GetFilterSet().SetParameterValue(0, 3.0);
    YRyxControlSet& rig = source->GetControlSet();
    rig.SetType(YRyxControlSet::EType(5));
    rig.SetUseAxis(true);
    rig.SetLockTransform(true);
    YRyxEffector effector;
    effector.mNode = spine;
    effector.mRActive = true;
    rig.SetEffector(eLeftWristEffector, effector);
    // The same node goes into auxiliary sets 1 and 2 to show the difference on assignment: set 1
    // arrives in the copy and set 2 does not.
    rig.SetEffectorAux(eLeftWristEffector, hips, 1);
    rig.SetEffectorAux(eLeftWristEffector, hips, 2);

    *character = *source;
    EXPECT_STREQ(character->GetName(), "Constraint::Source");
    EXPECT_EQ(character->GetInputObject(), input.get());
    YRyxCharacterLink link;
    EXPECT_TRUE(character->GetCharacterLink(0, &link));
    EXPECT_EQ(link.mNode, spine);
    EXPECT_TRUE(character->GetCharacterLink(12, &link));
    EXPECT_STREQ(link.mTemplateName, "LeftArm");
    EXPECT_TRUE(character->GetCharacterLink(1, &link)); // the source has none at 1
    EXPECT_EQ(link.mNode, hips);
    // Filter parameters are copied as modes and values separately, so each is checked on a
    // parameter where only that one was changed.
    EXPECT_EQ(character->GetFilterSet().GetParameterMode(76), 2);
    EXPECT_EQ(character->GetFilterSet().GetParameterValue(0), 3.0);
    const YRyxControlSet& copy = character->GetControlSet();
    EXPECT_EQ(copy.GetType(), 5);
    // Both flags were set to true on the source, yet the copy reads false: the control set's type
    // is copied, but these two are not.
    EXPECT_FALSE(copy.GetUseAxis());
    EXPECT_FALSE(copy.GetLockTransform());
    YRyxEffector out;
    EXPECT_TRUE(copy.GetEffector(eLeftWristEffector, &out));
    EXPECT_TRUE(out.mRActive);
    EXPECT_TRUE(copy.GetEffectorAux(eLeftWristEffector, nullptr, 1));
    EXPECT_FALSE(copy.GetEffectorAux(eLeftWristEffector, nullptr, 2));
    // Back-references name the character they belong to.
    EXPECT_EQ(Records(spine, character.get()), (std::vector<Record>{{0, 0, 0}, {2, 3, 0}}));
    *character = *character;
    // Spine has two records for the source and two for the copy, a body-part link and an effector
    // each. Assigning the character to itself must neither add to these four nor drop any.
    EXPECT_EQ(spine->GetCharacterLinkCount(), 4);
}

TEST(CharacterKinds, EachKindHasItsNameSpaceNamesAndDefaultTake)
{
    YRyxSdkManager manager;
    CharacterPtr character(new YRyxCharacter(manager, "Constraint::Hero"));
    std::unique_ptr<YRyxControlSetPlug, ContainerDeleter> plug(new YRyxControlSetPlug(manager, "ControlSetPlug::Rig"));
    std::unique_ptr<YRyxPose, ContainerDeleter> bind(new YRyxPose(manager, "Pose::Bind", true));
    std::unique_ptr<YRyxPose, ContainerDeleter> rest(new YRyxPose(manager, "Pose::Rest", false));
    // Lives on the stack and ends with its destructor, unlike the containers above, which go
    // through Destroy().
    YRyxCharacterPose characterPose(manager, "Pose::Stance");

    struct Case
    {
        YRyxObject* object;
        YRyxObject::ENameSpace nameSpace;
        const char* typeName;
        int flagCount;
    };
    // The two poses share a name space and differ only by the constructor's flag, which decides
    // the type name. Poses report no type flags, while the character and the plug report one that
    // equals their type name.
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
        YStringList flags = c.object->GetTypeFlags();
        EXPECT_EQ(flags.GetCount(), c.flagCount) << c.typeName;
        if (c.flagCount)
        {
            EXPECT_STREQ(flags.GetStringAt(0), c.typeName);
        }
    }
    // The element type is spelled out because the three pointers have different types, from which
    // a braced list could not deduce a common one.
    for (YRyxTakeNodeContainer* container : std::initializer_list<YRyxTakeNodeContainer*>{
             character.get(), plug.get(), bind.get()})
        EXPECT_STREQ(container->GetCurrentTakeNodeName(), "Default");
    EXPECT_TRUE(bind->IsBindPose());
    EXPECT_FALSE(rest->IsBindPose());
    EXPECT_STREQ(characterPose.GetName(), "Pose::Stance");
    // The take at index 0 is the default one and cannot be removed; the refusal shows in the
    // return value and leaves its reason in the object's last error.
    EXPECT_FALSE(plug->RemoveTakeNode(0));
    EXPECT_STREQ(plug->GetLastErrorString(), "Cannot remove default take node");
}

} // namespace
