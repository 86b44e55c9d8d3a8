// The merge-node matcher on a stand-in host scene and a hand-built SDK scene: binding by bare name
// and namespace, by parent path where names clash, helper roots, the shapes of cameras and lights,
// and the user properties mapped onto host attributes.
#include "plugin/ryxsornmergenodematcher.h"

#include "plugin/ryxsornimport.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornsdkmanager.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/tests/ryxsorntest.h"
#include "plugin/sornutility.h"
#include "scene/yryxcamera.h"
#include "scene/yryxlight.h"
#include "scene/yryxnull.h"
#include "scene/yryxscene.h"
#include "sornapi/hfndependencynode.h"
#include "sornapi/hscenefile.h"
#include "sornapi/tests/smallstack.h"

#include <map>
#include <vector>

using namespace ryxsdk_600;

namespace
{
// A test writes the host scene as text, builds the matching SDK nodes under the scene root, calls
// Match and then reads the binding off the SDK nodes. The host scene must be loaded before Match,
// which compares the two as they stand at that moment.
class RyxSornMergeNodeMatcherTest : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        m_scene = Manager().CreateYRyxScene();
    }
    void TearDown() override
    {
        // The scene goes while m_import is still alive, because the manager that made it belongs
        // to that member, and members are destroyed only after TearDown.
        Manager().DestroyYRyxScene(m_scene, true);
        PluginTest::TearDown();
    }
    RyxSornSdkManager& Manager() { return m_import.GetSdkManager(); }
    YRyxNode* Root() { return m_scene->GetRootNode(); }
    // The namespace is kept beside the name, so the node stays plain "Bob" where the host spells
    // it "chars:Bob".
    RyxSornNode* Add(YRyxNode* parent, const char* name, const char* nameSpace = "")
    {
        auto* node = static_cast<RyxSornNode*>(Manager().CreateYRyxNode(name));
        node->mNameSpace = nameSpace;
        parent->AddChild(node);
        return node;
    }
    static void LoadHost(const std::string& text)
    {
        std::string error;
        // ASSERT leaves only this helper; a test whose scene does not load still goes on to its
        // own checks.
        ASSERT_TRUE(HSceneFile::load(text, error)) << error;
    }
    // Uses a fresh matcher for each run. It needs the import set before Apply, and it can be
    // destroyed straight away because the results are kept on the nodes.
    void Match()
    {
        RyxSornMergeNodeMatcher* matcher = Manager().CreateRyxSornMergeNodeMatcher();
        matcher->SetImport(&m_import);
        EXPECT_TRUE(matcher->Apply(Root(), HFn::kInvalid));
        Manager().DestroyRyxSornMergeNodeMatcher(matcher);
    }
    // An empty string stands for a node that was not bound, so one comparison covers both
    // outcomes.
    static std::string BoundTo(RyxSornNode* node)
    {
        return node->GetDagPath() ? node->GetDagPath()->fullPathName().asChar() : "";
    }

    RyxSornImport m_import;
    YRyxScene* m_scene = nullptr;
};

// The bare name matches in all four cases, so the namespace alone decides. It has to agree both
// ways: a host node in "chars" is refused to a node without a namespace, and the reverse.
TEST_F(RyxSornMergeNodeMatcherTest, AUniqueNameIsBoundInItsNamespace)
{
    struct Case
    {
        const char* hostName;
        const char* sdkNameSpace;
        bool bound;
    };
    for (const Case& c : std::vector<Case>{{"chars:Bob", "chars", true},
                                           {"chars:Bob", "", false},
                                           {"Bob", "", true},
                                           {"Bob", "chars", false}})
    {
        SCOPED_TRACE(std::string(c.hostName) + " / " + c.sdkNameSpace);
        // Without the reset, the Bob of an earlier case would still be in the host scene and could
        // be bound in place of the new one.
        host().resetSession();
        LoadHost(std::string("node transform ") + c.hostName + "\n");
        RyxSornNode* bob = Add(Root(), "Bob", c.sdkNameSpace);
        Match();
        EXPECT_EQ(BoundTo(bob), c.bound ? std::string("|") + c.hostName : "");
        EXPECT_EQ(bob->mMerged, c.bound);
        // Removed so that the next case again has a single Bob under the root; two of them would
        // count as clashing names.
        Manager().DestroyYRyxNode(bob, true);
    }
}

TEST_F(RyxSornMergeNodeMatcherTest, ClashingNamesFollowTheParentPath)
{
    // A host path one level deeper than the SDK chain never takes a clashing name.
    LoadHost(
        "node transform Deep\nnode transform L -parent |Deep\nnode transform Arm -parent |Deep|L\n"
        "node transform L\nnode transform Arm -parent |L\nnode transform R\nnode transform Arm -parent |R\n");
    // On the SDK side L and R occur once and Arm twice, so L and R are matched by name alone while
    // the two Arm nodes need their parent path.
    RyxSornNode* left = Add(Root(), "L");
    RyxSornNode* leftArm = Add(left, "Arm");
    RyxSornNode* right = Add(Root(), "R");
    RyxSornNode* rightArm = Add(right, "Arm");
    Match();
    // the first host path of a unique name keeps it
    EXPECT_EQ(BoundTo(left), "|Deep|L");
    EXPECT_EQ(BoundTo(right), "|R");
    // The arm follows the names of its SDK parents, not the place its parent was bound to: L went
    // to |Deep|L, yet its Arm goes to |L|Arm, because |Deep|L|Arm is one level too deep.
    EXPECT_EQ(BoundTo(leftArm), "|L|Arm");
    EXPECT_EQ(BoundTo(rightArm), "|R|Arm");
}

// A file can nest its nodes as deep as it has nodes: the index of clashing names is built without a
// call per level.
TEST_F(RyxSornMergeNodeMatcherTest, ADeepChainOfNamesakesIsIndexed)
{
    LoadHost("node transform j\nnode transform j -parent |j\n");
    std::vector<RyxSornNode*> chain;
    // Each new node hangs below the one before it. The size is tested before each pass and "below"
    // is updated only after a push, so back() is never called on an empty vector.
    for (YRyxNode* below = Root(); chain.size() < 5000; below = chain.back())
        chain.push_back(Add(below, "j"));
    // With 5000 levels, a walk that calls itself once for each level would run out of this small
    // stack.
    RunOnSmallStack([&] { Match(); });
    EXPECT_EQ(BoundTo(chain[0]), "|j");
    EXPECT_EQ(BoundTo(chain[1]), "|j|j");
    // The host chain is only two deep, so from the third level on no host path has the same length
    // and those nodes stay unbound.
    EXPECT_EQ(BoundTo(chain[2]), "");
}

// A helper root's name alone proves little, so it is bound only if the host node of that name also
// holds one of its SDK children.
TEST_F(RyxSornMergeNodeMatcherTest, HelperRootNeedsOneOfItsChildrenInTheHost)
{
    for (const bool holdsChild : {true, false})
    {
        SCOPED_TRACE(holdsChild);
        host().resetSession();
        // Both rounds give the host root one child, so what decides is the child's name, not
        // whether there is one.
        LoadHost(std::string("node transform Ryx_Root\nnode transform ") + (holdsChild ? "hips" : "other") +
                 " -parent |Ryx_Root\n");
        RyxSornNode* helper = Add(Root(), "Ryx_Root");
        Add(helper, "hips");
        Match();
        EXPECT_EQ(BoundTo(helper), holdsChild ? "|Ryx_Root" : "");
        Manager().DestroyYRyxNode(helper, true);
    }
    // a helper root without children is never bound
    host().resetSession();
    LoadHost("node transform Ryx_Root\n");
    RyxSornNode* lone = Add(Root(), "Ryx_Root");
    Match();
    // The names are equal, but with no child to confirm the match the node is left alone.
    EXPECT_EQ(BoundTo(lone), "");
}

// The node is bound to the host transform, and the camera or light below it is remembered
// separately as the node's shape object.
TEST_F(RyxSornMergeNodeMatcherTest, CamerasAndLightsKeepTheirShape)
{
    LoadHost("node transform cam\nnode camera camShape -parent |cam\nnode transform lamp\n"
             "node pointLight lampShape -parent |lamp\n");
    RyxSornNode* cam = Add(Root(), "cam");
    cam->SetNodeAttribute(Manager().CreateYRyxCamera());
    RyxSornNode* lamp = Add(Root(), "lamp");
    lamp->SetNodeAttribute(Manager().CreateYRyxLight());
    Match();
    // Asserted because the next line dereferences the pointer.
    ASSERT_NE(cam->GetShapeObject(), nullptr);
    EXPECT_STREQ(HFnDependencyNode(*cam->GetShapeObject()).name().asChar(), "camShape");
    ASSERT_NE(lamp->GetShapeObject(), nullptr);
    EXPECT_STREQ(HFnDependencyNode(*lamp->GetShapeObject()).name().asChar(), "lampShape");
}

TEST_F(RyxSornMergeNodeMatcherTest, UserPropertiesFindTheirHostAttributes)
{
    // The attributes are chosen so that each property below meets a different outcome: an exact
    // name, a numbered name, a wrong type, a type that is not numeric, and a property not marked
    // as a user one.
    LoadHost("node transform car\n"
             "attr |car Max_Speed1 double\n"
             "attr |car Gear int\n"
             "attr |car Tint float3\n"
             "attr |car Count double\n"
             "attr |car Count1 int\n"
             "attr |car Note string\n"
             "attr |car Flag bool\n");
    RyxSornNode* car = Add(Root(), "car");
    car->SetNodeAttribute(Manager().CreateYRyxNull());
    auto property = [&](const char* name, const char* type, const char* label, bool user = true)
    {
        YRyxUserProperty* p = Manager().CreateYRyxUserProperty(name, type, label);
        // Inside a lambda this returns from the lambda only, so the test itself would go on.
        ASSERT_NE(p, nullptr);
        p->ModifyFlag(YRyxUserProperty::eUser, user);
        car->AddProperty(p);
    };
    // The space in the label becomes an underscore. "Max_Speed" is not on the host node, so the
    // search goes on to the name with a 1 added and finds Max_Speed1.
    property("speed", "Real", "Max Speed"); // second round: Max_Speed1
    property("Gear", "Integer", "");        // the name stands for an empty label
    property("Tint", "Color", "");
    // The host has Count as a double, which does not suit an integer property. Count1 would suit
    // it, but a first name that exists ends the search, so the property stays unmapped.
    property("Count", "Integer", "");    // found with another type: no second round
    property("Note", "Real", "");        // not numeric
    property("Flag", "Bool", "", false); // not a user property
    Match();
    std::map<std::string, std::string> names;
    for (int i = 0; i < car->mUserPropertyAttributeNames.GetCount(); ++i)
    {
        const char* key = nullptr;
        // The map returns the value and hands out the key through the pointer. The value is a
        // YString pointer stored as an integer, so it is cast back before it is read.
        const uintptr_t value = car->mUserPropertyAttributeNames.GetFromIndex(i, &key);
        names[key] = reinterpret_cast<YString*>(value)->ToChars();
    }
    // The keys are the labels, or the name where the label is empty, and the values are the host
    // attribute names. Count, Note and Flag are missing because none of them was mapped.
    EXPECT_EQ(names, (std::map<std::string, std::string>{
                         {"Gear", "Gear"}, {"Max Speed", "Max_Speed1"}, {"Tint", "Tint"}}));

    // a node without an attribute gets no mapping
    host().resetSession();
    LoadHost("node transform bare\nattr |bare Gear int\n");
    RyxSornNode* bare = Add(Root(), "bare");
    YRyxUserProperty* gear = Manager().CreateYRyxUserProperty("Gear", "Integer", "");
    gear->ModifyFlag(YRyxUserProperty::eUser, true);
    bare->AddProperty(gear);
    Match();
    EXPECT_EQ(BoundTo(bare), "|bare");
    // The property's name and type both fit the host attribute, so the missing node attribute is
    // the only reason for the empty map. The binding itself does not need one.
    EXPECT_EQ(bare->mUserPropertyAttributeNames.GetCount(), 0);
}

// Checks every property type against every numeric attribute type, so a pair that matches by
// mistake shows up as well as one that fails to match.
TEST_F(RyxSornMergeNodeMatcherTest, PropertyTypesAgainstNumericTypes)
{
    LoadHost("node transform n\nattr |n pb bool\nattr |n py byte\nattr |n pc char\nattr |n ps short\n"
             "attr |n pi int\nattr |n pf float\nattr |n pd double\nattr |n pf3 float3\nattr |n pd3 double3\n"
             "attr |n pt string\n");
    HObject node;
    ASSERT_TRUE(SornFindNode("n", node));
    const HFnDependencyNode fn(node);
    // Pairs each attribute with the property type it belongs to. The four whole-number types all
    // go with Integer, and both float and double go with Real.
    const std::vector<std::pair<const char*, const char*>> attributes = {
        {"pb", "Bool"}, {"py", "Integer"}, {"pc", "Integer"}, {"ps", "Integer"}, {"pi", "Integer"},
        {"pf", "Real"}, {"pd", "Real"},    {"pf3", "Color"},  {"pd3", "Vector"}};
    for (const char* type : {"Bool", "Real", "Color", "Integer", "Vector"})
    {
        YRyxUserProperty* property = Manager().CreateYRyxUserProperty("p", type, "");
        for (const auto& [attribute, matching] : attributes)
        {
            // Only pf3 and pd3 have names of three characters, so the length picks out the
            // triples, and Color and Vector each match both. Color against pd3 is therefore
            // expected to match, while Real against pf3 is not.
            const bool expected = std::string(matching) == type ||
                                  (std::string(attribute).size() == 3 &&
                                   (std::string(type) == "Color" || std::string(type) == "Vector"));
            EXPECT_EQ(RyxSornMergeNodeMatcher::UserPropertyTypesMatch(property, fn.attribute(attribute)),
                      expected)
                << type << " / " << attribute;
        }
        // A string attribute is not numeric and must be refused for all five property types.
        EXPECT_FALSE(RyxSornMergeNodeMatcher::UserPropertyTypesMatch(property, fn.attribute("pt")));
        Manager().DestroyYRyxUserProperty(property);
    }
}
} // namespace
