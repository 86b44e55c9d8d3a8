// Control sets and their plugs: effector names, Reset, the plug's property set (class, property
// order, lists) and the ToPlug / FromPlug round trip with its compaction.
#include <memory>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "character/character.h"
#include "objectmodel/ypropertyobjectlist.h"
#include "scene/scene.h"

using namespace ryxsdk_600;

namespace
{

// Characters and plugs share this base, so one deleter ends both through Destroy().
struct DestroyContainer
{
    void operator()(YRyxTakeNodeContainer* container) const { container->Destroy(); }
};

TEST(ControlSetEffectors, NamesAndIdsMatch)
{
    std::set<std::string> names;
    for (int id = 0; id < kEffectorNodeIdCount; ++id)
    {
        const char* name = YRyxControlSet::GetEffectorNodeName(id);
        ASSERT_NE(name, nullptr);
        // The set refuses a name it already holds, so duplicates fail here; with the check below,
        // id to name and back is one to one.
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(YRyxControlSet::GetEffectorNodeId(name), id);
    }
    struct Case
    {
        int id;
        const char* name;
    };
    const Case cases[] = {{eHipsEffector, "HipsEffector"},
                          {eChestEndEffector, "ChestEndEffector"},
                          {eRightHipEffector, "RightHipEffector"},
                          {eLeftHandExtraFingerEffector, "LeftHandExtraFingerEffector"},
                          {eRightFootExtraFingerEffector, "RightFootExtraFingerEffector"}};
    for (const Case& c : cases)
        EXPECT_STREQ(YRyxControlSet::GetEffectorNodeName(c.id), c.name);
    // Valid ids run from 0 to 43, so 44 is the first one past the end. Ids outside the range
    // answer null, and unknown names answer -1.
    EXPECT_EQ(YRyxControlSet::GetEffectorNodeName(44), nullptr);
    EXPECT_EQ(YRyxControlSet::GetEffectorNodeName(-1), nullptr);
    // A body part's name is not an effector's name, and the next line shows that case matters.
    EXPECT_EQ(YRyxControlSet::GetEffectorNodeId("Hips"), -1);
    EXPECT_EQ(YRyxControlSet::GetEffectorNodeId("hipseffector"), -1);
    EXPECT_EQ(YRyxControlSet::GetEffectorNodeId(nullptr), -1);
}

class ControlSetPlugs : public ::testing::Test
{
protected:
    YRyxControlSetPlugProperties& Properties()
    {
        // The cast is unchecked and relies on the plug's handler being of this class.
        return *static_cast<YRyxControlSetPlugProperties*>(plug->GetPropertyHandler());
    }
    YRyxNode* Node(const char* name) { return manager.CreateYRyxNode(name); }

    // The order of these members matters: the manager outlives character and plug, and rig is
    // bound to a character that already exists.
    YRyxSdkManager manager;
    std::unique_ptr<YRyxCharacter, DestroyContainer> character{new YRyxCharacter(manager, "Constraint::Hero")};
    std::unique_ptr<YRyxControlSetPlug, DestroyContainer> plug{new YRyxControlSetPlug(manager, "ControlSetPlug::Rig")};
    // Refers into the character, so it must not be used once the character has been destroyed.
    YRyxControlSet& rig = character->GetControlSet();
};

TEST_F(ControlSetPlugs, PropertySetListsTypeAxisBodyPartsAndEffectors)
{
    YRyxControlSetPlugProperties& properties = Properties();
    EXPECT_EQ(YRyxControlSetPlug::GetClassID(), YRyxControlSetPlugProperties::ClassId);
    // Ids grow with registration, so a base class has to be registered before the class derived
    // from it.
    EXPECT_GT(YRyxControlSetPlugProperties::ClassId, YRyxPropertyHandler::ClassId);
    for (int classId : {YRyxControlSetPlugProperties::ClassId, YRyxPropertyHandler::ClassId, YObject::ClassId,
                        YPlug::ClassId})
        EXPECT_TRUE(properties.Is(classId)) << classId;
    EXPECT_FALSE(properties.Is(YRyxNode::GetClassID()));
    EXPECT_EQ(properties.GetYRyxControlSetPlug(), plug.get());

    // Two single properties, 187 body-part lists and 44 effector lists make 233, at positions 0 to
    // 232.
    ASSERT_EQ(properties.GetPropertyCount(), 2 + 187 + 44);
    EXPECT_STREQ(properties.GetProperty(0)->GetPropertyName(), "UseAxis");
    EXPECT_TRUE(properties.GetUseAxis());
    YProperty* type = properties.GetProperty(1);
    EXPECT_STREQ(type->GetPropertyName(), "ControlSetType");
    EXPECT_EQ(type->GetPropertyType(), ePropertyEnum);
    EXPECT_EQ(properties.GetControlSetType(), 0);
    // The type is an enumeration without texts for its values.
    EXPECT_EQ(type->GetValueAsString(0), nullptr);

    struct Case
    {
        int position;
        const char* name;
    };
    // Positions follow from the three groups: body parts start at 2 and end at 2 + 186 = 188,
    // effectors start at 189 and end at 189 + 43 = 232.
    const Case cases[] = {{2, "Hips"},        {2 + 67, "Reference"},    {2 + 68, "HipsTranslation"},
                          {2 + 186, "RightFootExtraFinger4"}, {189, "HipsEffector"},
                          {232, "RightFootExtraFingerEffector"}};
    for (const Case& c : cases)
        EXPECT_STREQ(properties.GetProperty(c.position)->GetPropertyName(), c.name);
    // Body parts and effectors share one name space here, so a repeated name would make the search
    // by name ambiguous.
    std::set<std::string> names;
    for (int i = 0; i < properties.GetPropertyCount(); ++i)
        EXPECT_TRUE(names.insert(properties.GetProperty(i)->GetPropertyName()).second) << i;
    for (int i = 0; i < YRyxControlSetPlugProperties::kBodyPartListCount; ++i)
    {
        const char* name = nullptr;
        // The loop counts lists, not body parts: the nameless parts have no list, so a list's
        // position has to be translated into an id first.
        ASSERT_TRUE(YRyxCharacter::GetCharacterNodeNameFromNodeId(properties.GetBodyPartListId(i), &name));
        EXPECT_STREQ(properties.GetBodyPartList(i)->GetPropertyName(), name);
        EXPECT_EQ(properties.GetBodyPartList(i), properties.GetProperty(2 + i));
    }
    int tag = 0, classId = 0;
    // Both results come back by reference. The two kinds of list answer different tags, 15 for
    // effectors and 1 for body parts.
    properties.GetEffectorList(0)->GetContentSpec(tag, classId);
    EXPECT_EQ(tag, 15);
    properties.GetBodyPartList(0)->GetContentSpec(tag, classId);
    EXPECT_EQ(tag, 1);
    EXPECT_EQ(properties.GetEffectorList(44), nullptr);
}

TEST_F(ControlSetPlugs, ResetKeepsUseAxisAndTemplateOnlyLinks)
{
    rig.SetType(YRyxControlSet::EType(3));
    rig.SetUseAxis(true);
    rig.SetLockTransform(true);
    rig.SetLock3DPick(true);
    YRyxControlSetLink named;
    // No node is set, so the template name is all that this link consists of.
    named.mTemplateName = "Spine";
    rig.SetControlSetLink(eCharacterSpine, named);
    rig.Reset();
    EXPECT_EQ(rig.GetType(), 0);
    EXPECT_TRUE(rig.GetUseAxis());
    EXPECT_FALSE(rig.GetLockTransform());
    EXPECT_FALSE(rig.GetLock3DPick());
    // Reset takes nodes away but keeps this link, so a control set is not necessarily empty
    // afterwards.
    EXPECT_TRUE(rig.GetControlSetLink(eCharacterSpine, nullptr));
}

TEST_F(ControlSetPlugs, RoundTripKeepsNodesAndCompactsAuxiliarySets)
{
    YRyxNode* hips = Node("Hips");
    YRyxNode* hand = Node("Hand");
    YRyxNode* aux = Node("Aux");
    YRyxNode* lone = Node("Lone");
    rig.SetType(YRyxControlSet::EType(2));
    rig.SetUseAxis(false);
    YRyxControlSetLink link;
    link.mNode = hips;
    link.mTemplateName = "Hips";
    rig.SetControlSetLink(eCharacterHips, link);
    link.mNode = nullptr;
    rig.SetControlSetLink(eCharacterSpine, link); // template only: not carried
    YRyxEffector effector;
    effector.mNode = hand;
    // Both flags are set against the values a loaded effector has, so the checks after the round
    // trip show that the plug does not carry them.
    effector.mShow = false;
    effector.mTActive = true;
    rig.SetEffector(eLeftWristEffector, effector);
    rig.SetEffectorAux(eLeftWristEffector, aux, 1);
    rig.SetEffectorAux(eLeftWristEffector, hips, 3); // set 2 empty: moves up to set 2
    rig.SetEffectorAux(eHeadEffector, lone, 1);     // no effector: becomes the effector

    rig.ToPlug(*plug);
    YRyxControlSetPlugProperties& properties = Properties();
    EXPECT_EQ(properties.GetControlSetType(), 2);
    EXPECT_FALSE(properties.GetUseAxis());
    // The plug's lists hold the nodes' property handlers, not the nodes themselves.
    EXPECT_EQ(properties.GetBodyPartList(0)->GetAt(0), hips->GetPropertyHandler());
    EXPECT_EQ(properties.GetBodyPartList(9)->GetCount(), 0);
    YPropertyObjectList* wrist = properties.GetEffectorList(eLeftWristEffector);
    // The effector's node comes first, then the auxiliary ones: Hand, Aux, Hips. An empty set
    // leaves no gap in a list, so set 3 ends up at position 2.
    ASSERT_EQ(wrist->GetCount(), 3);
    EXPECT_EQ(wrist->GetAt(2), hips->GetPropertyHandler());

    // Loading into a second character makes sure that what is found there came from the plug.
    std::unique_ptr<YRyxCharacter, DestroyContainer> loaded(new YRyxCharacter(manager, "Constraint::Loaded"));
    YRyxControlSet& back = loaded->GetControlSet();
    back.SetControlSetLink(eCharacterHead, link); // template only: Reset keeps it, the empty list not
    back.FromPlug(*plug);
    EXPECT_EQ(back.GetType(), 2);
    EXPECT_FALSE(back.GetUseAxis());
    YRyxControlSetLink outLink;
    EXPECT_TRUE(back.GetControlSetLink(eCharacterHips, &outLink));
    EXPECT_EQ(outLink.mNode, hips);
    // A list entry identifies a node and nothing more, so the template name is lost on the way.
    EXPECT_STREQ(outLink.mTemplateName, "");
    // The link set before loading is gone: an empty list clears its body part, even where Reset
    // alone would keep the template name.
    EXPECT_FALSE(back.GetControlSetLink(eCharacterHead, nullptr));
    EXPECT_FALSE(back.GetControlSetLink(eCharacterSpine, nullptr));
    YRyxEffector out;
    ASSERT_TRUE(back.GetEffector(eLeftWristEffector, &out));
    EXPECT_EQ(out.mNode, hand);
    EXPECT_TRUE(out.mShow);
    EXPECT_FALSE(out.mTActive);
    YRyxNode* node = nullptr;
    // Position 0 in the list is read as the effector and position n as auxiliary set n, so Hips
    // comes back in set 2 instead of 3.
    EXPECT_TRUE(back.GetEffectorAux(eLeftWristEffector, &node, 1));
    EXPECT_EQ(node, aux);
    EXPECT_TRUE(back.GetEffectorAux(eLeftWristEffector, &node, 2));
    EXPECT_EQ(node, hips);
    EXPECT_FALSE(back.GetEffectorAux(eLeftWristEffector, nullptr, 3));
    ASSERT_TRUE(back.GetEffector(eHeadEffector, &out));
    // The lone auxiliary node was the first entry of its list and therefore returns as the
    // effector itself, with auxiliary set 1 empty.
    EXPECT_EQ(out.mNode, lone);
    EXPECT_FALSE(back.GetEffectorAux(eHeadEffector, nullptr, 1));

    // A second ToPlug clears what the lists held before.
    rig.Reset();
    rig.ToPlug(*plug);
    // The lists are emptied, not replaced, so the pointer taken earlier is still good.
    EXPECT_EQ(wrist->GetCount(), 0);
    EXPECT_EQ(properties.GetBodyPartList(0)->GetCount(), 0);
}

// A list entry that destroys a container when it is asked for its object or disconnected.
class SaboteurEntry : public YRyxPropertyHandler
{
public:
    void DefaultValueChanged(YRyxUserProperty*) override {}
    YRyxObject* GetYRyxObject() override
    {
        // Strikes before answering null, so the caller gets back control after its own object may
        // have been destroyed.
        Strike();
        return nullptr;
    }
    int PlugNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, int index, YPlug* peer,
                   yConnectionType type, YPlug* other) override
    {
        // Reacts at the end of a disconnection, whichever side reports it. The base still runs
        // afterwards, because it is the victim that was destroyed and not this entry.
        if (action == yDisconnectDstEnd || action == yDisconnectSrcEnd) Strike();
        return YRyxPropertyHandler::PlugNotify(callstack, action, plug, index, peer, type, other);
    }
    void Strike()
    {
        // Clearing the pointer first limits this to one strike for each victim set, even if the
        // destruction calls back.
        if (victim) std::exchange(victim, nullptr)->Destroy();
    }
    YRyxTakeNodeContainer* victim = nullptr;
};

TEST_F(ControlSetPlugs, AnEntryDestroyingCharacterOrPlugStopsTheTransfer)
{
    SaboteurEntry* saboteur = new SaboteurEntry;
    YRyxNode* hips = Node("Hips");
    // The saboteur sits in the first effector's list and the node in a later one, so a transfer
    // that went on after the strike would show up on the node.
    Properties().GetEffectorList(eHipsEffector)->Add(saboteur);
    Properties().GetEffectorList(eLeftAnkleEffector)->Add(hips->GetPropertyHandler());

    // FromPlug reads the saboteur's object: the character goes, the loading stops.
    saboteur->victim = character.get();
    // Ownership is given up within the call, as the character is destroyed while its control set
    // is loading. From here on the fixture's rig is dead too.
    character.release()->GetControlSet().FromPlug(*plug);
    // Effector links count here as well, so 0 shows that the ankle's list was no longer loaded.
    EXPECT_EQ(hips->GetCharacterLinkCount(), 0);

    // ToPlug clears the lists: the saboteur's disconnection destroys the plug.
    std::unique_ptr<YRyxCharacter, DestroyContainer> other(new YRyxCharacter(manager, "Constraint::Other"));
    YRyxEffector effector;
    effector.mNode = hips;
    other->GetControlSet().SetEffector(eLeftAnkleEffector, effector);
    // Loading only read the lists, so the saboteur is still in the plug and can be given a second
    // victim.
    saboteur->victim = plug.get();
    other->GetControlSet().ToPlug(*plug.release());
    // The plug's end must not harm the control set being written from: its own effector link
    // remains.
    EXPECT_EQ(hips->GetCharacterLinkCount(), 1);
    // The saboteur outlived both containers whose transfers it broke, so it has to be destroyed
    // separately.
    saboteur->Destroy(0);
}

} // namespace
