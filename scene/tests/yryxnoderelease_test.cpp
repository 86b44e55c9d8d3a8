// What releasing nodes tells those who listen: a listener on a built-in property, on a node's
// property object, on a user property, nodes in a scene's registry, parent and child, a connection
// between two nodes' properties, and listeners that destroy other nodes or clear the manager
// while the release runs.
#include "scene/tests/scenetest.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "objectmodel/yryxuserproperty.h"

using namespace scenetest;

namespace
{

// Logs every notification it hears as "who:action plug[,peer]", plugs named from a table made
// before the release (compared by address, never read), and runs a hook once at the n-th one.
class ReleaseListener : public YPlug
{
public:
    ReleaseListener(std::string who, std::vector<std::string>& log, const std::map<const YPlug*, std::string>& names)
        : m_who(std::move(who)), m_log(log), m_names(names)
    {
    }
    int PlugNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, int index, YPlug* peer,
                   yConnectionType type, YPlug* other) override
    {
        Note(action, plug, peer);
        return YPlug::PlugNotify(callstack, action, plug, index, peer, type, other);
    }
    int PlugStateNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, void* data1, void* data2,
                        int value) override
    {
        Note(action, plug, nullptr);
        return YPlug::PlugStateNotify(callstack, action, plug, data1, data2, value);
    }
    int PlugDataNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, void* data1, void* data2,
                       int value) override
    {
        Note(action, plug, nullptr);
        return YPlug::PlugDataNotify(callstack, action, plug, data1, data2, value);
    }

    int hookAt = -1;
    std::function<void()> hook;

private:
    std::string Name(const YPlug* plug) const
    {
        const auto found = m_names.find(plug);
        return found != m_names.end() ? found->second : "?";
    }
    void Note(int action, YPlug* plug, YPlug* peer)
    {
        m_log.push_back(m_who + ":" + std::to_string(action) + " " + Name(plug) + (peer ? "," + Name(peer) : ""));
        if (hook && int(m_log.size()) == hookAt)
        {
            const auto run = std::move(hook);
            hook = nullptr;
            run();
        }
    }

    std::string m_who;
    std::vector<std::string>& m_log;
    const std::map<const YPlug*, std::string>& m_names;
};

// A node's name without its name space.
std::string Plain(const char* name)
{
    const std::string text(name);
    const auto colon = text.rfind("::");
    return colon == std::string::npos ? text : text.substr(colon + 2);
}

// A scene of its own manager: the root with "Parent" under it, "Child" under that, "Other" beside
// them outside the scene; listeners on Parent's translation, on the property objects of Parent,
// Child and Other and on Child's user property "Gain"; Other's visibility feeds Parent's, and
// Other's "Follows" follows a built-in property of Child.
struct ReleaseScene
{
    explicit ReleaseScene(std::vector<std::string>& log)
        : owner(new YRyxSdkManager), onTranslation("T", log, names), onChild("C", log, names),
          onGain("G", log, names), onParent("P", log, names), onOther("O", log, names)
    {
        YRyxScene* scene = owner->CreateYRyxScene();
        parent = owner->CreateYRyxNode("Parent");
        child = owner->CreateYRyxNode("Child");
        other = owner->CreateYRyxNode("Other");
        scene->GetRootNode()->AddChild(parent);
        parent->AddChild(child);
        YRyxUserProperty* gain = owner->CreateYRyxUserProperty("Gain", "Real", "Gain");
        gain->ModifyFlag(YRyxUserProperty::eUser, true);
        child->AddProperty(gain);
        YProperty* translation = parent->GetProperties()->FindPropertyByName("Lcl Translation");
        YProperty* gainBound = gain->GetBoundProperty();
        YProperty* fed = parent->GetProperties()->FindPropertyByName("Visibility");
        YProperty* feeding = other->GetProperties()->FindPropertyByName("Visibility");
        EXPECT_NE(gainBound, nullptr);
        EXPECT_TRUE(fed->ConnectSrc(feeding));
        // Other follows a built-in (not dynamic) property of Child.
        YRyxNodeProperties* childProperties = child->GetProperties();
        for (int i = 0; i < childProperties->GetPropertyCount() && !followed; ++i)
            if (!childProperties->GetProperty(i)->IsDynamic()) followed = childProperties->GetProperty(i);
        EXPECT_NE(followed, nullptr);
        follows = followed ? other->GetProperties()->AddUserReferenceProperty(followed, "Follows") : nullptr;
        EXPECT_NE(follows, nullptr);
        for (YRyxNode* node : {scene->GetRootNode(), parent, child, other})
        {
            YRyxNodeProperties* properties = node->GetProperties();
            names[properties] = Plain(node->GetName());
            for (int i = 0; i < properties->GetPropertyCount(); ++i)
                names[properties->GetProperty(i)] =
                    Plain(node->GetName()) + "." + properties->GetProperty(i)->GetPropertyName();
        }
        names[follows] = "Other.Follows";
        translation->RegisterNotify(&onTranslation);
        child->GetProperties()->RegisterNotify(&onChild);
        gainBound->RegisterNotify(&onGain);
        parent->GetProperties()->RegisterNotify(&onParent);
        other->GetProperties()->RegisterNotify(&onOther);
    }

    std::map<const YPlug*, std::string> names;
    YRyxSdkManager* owner;
    ReleaseListener onTranslation;
    ReleaseListener onChild;
    ReleaseListener onGain;
    ReleaseListener onParent;
    ReleaseListener onOther;
    YProperty* followed = nullptr;
    YProperty* follows = nullptr;
    YRyxNode* parent = nullptr;
    YRyxNode* child = nullptr;
    YRyxNode* other = nullptr;
};

using NodeRelease = SceneTest;

} // namespace

// The whole manager released: each listener hears what it heard before, in the same order.
TEST_F(NodeRelease, ListenersHearTheWholeReleaseInOrder)
{
    std::vector<std::string> log;
    {
        ReleaseScene made(log);
        delete made.owner;
    }
    const std::vector<std::string> expected = {
        "P:7 Parent,RootNode",
        "P:9 Parent,RootNode",
        "P:23 Parent",
        "P:6 Parent.Visibility,Other.Visibility",
        "O:7 Other.Visibility,Parent.Visibility",
        "P:8 Parent.Visibility,Other.Visibility",
        "O:9 Other.Visibility,Parent.Visibility",
        "P:6 Parent,Child",
        "C:7 Child,Parent",
        "P:8 Parent,Child",
        "C:9 Child,Parent",
        "P:23 Parent.Visibility",
        "P:23 Parent.Lcl Scaling",
        "P:23 Parent.Lcl Rotation",
        "P:23 Parent.Lcl Translation",
        "P:23 Parent",
        "P:23 Parent",
        "P:23 Parent",
        "C:23 Child",
        "O:6 Other.Follows,Child.QuaternionInterpolate",
        "C:7 Child.QuaternionInterpolate,Other.Follows",
        "O:8 Other.Follows,Child.QuaternionInterpolate",
        "C:9 Child.QuaternionInterpolate,Other.Follows",
        "O:23 Other.Follows",
        "C:23 Child.Gain",
        "C:23 Child.Visibility",
        "C:23 Child.Lcl Scaling",
        "C:23 Child.Lcl Rotation",
        "C:23 Child.Lcl Translation",
        "C:23 Child",
        "C:23 Child",
        "C:23 Child",
        "O:23 Other",
        "O:23 Other.Visibility",
        "O:23 Other.Lcl Scaling",
        "O:23 Other.Lcl Rotation",
        "O:23 Other.Lcl Translation",
        "O:23 Other",
        "O:23 Other",
        "O:23 Other"};
    EXPECT_EQ(log, expected);
}

// One node destroyed by the manager, then the rest with it.
TEST_F(NodeRelease, ANodeDestroyedAloneTellsItsListenersAndPeers)
{
    std::vector<std::string> log;
    ReleaseScene made(log);
    ASSERT_TRUE(made.owner->DestroyYRyxNode(made.child, false));
    log.push_back("--");
    ASSERT_TRUE(made.owner->DestroyYRyxNode(made.parent, false));
    log.push_back("--");
    delete made.owner;
    const std::vector<std::string> expected = {
        "C:23 Child",
        "O:6 Other.Follows,Child.QuaternionInterpolate",
        "C:7 Child.QuaternionInterpolate,Other.Follows",
        "O:8 Other.Follows,Child.QuaternionInterpolate",
        "C:9 Child.QuaternionInterpolate,Other.Follows",
        "O:23 Other.Follows",
        "P:6 Parent,Child",
        "C:7 Child,Parent",
        "P:8 Parent,Child",
        "C:9 Child,Parent",
        "C:23 Child.Gain",
        "C:23 Child.Visibility",
        "C:23 Child.Lcl Scaling",
        "C:23 Child.Lcl Rotation",
        "C:23 Child.Lcl Translation",
        "C:23 Child",
        "C:23 Child",
        "C:23 Child",
        "--",
        "P:23 Parent",
        "P:6 Parent.Visibility,Other.Visibility",
        "O:7 Other.Visibility,Parent.Visibility",
        "P:8 Parent.Visibility,Other.Visibility",
        "O:9 Other.Visibility,Parent.Visibility",
        "P:7 Parent,RootNode",
        "P:9 Parent,RootNode",
        "P:23 Parent.Visibility",
        "P:23 Parent.Lcl Scaling",
        "P:23 Parent.Lcl Rotation",
        "P:23 Parent.Lcl Translation",
        "P:23 Parent",
        "P:23 Parent",
        "P:23 Parent",
        "--",
        "O:23 Other",
        "O:23 Other.Visibility",
        "O:23 Other.Lcl Scaling",
        "O:23 Other.Lcl Rotation",
        "O:23 Other.Lcl Translation",
        "O:23 Other",
        "O:23 Other",
        "O:23 Other"};
    EXPECT_EQ(log, expected);
}

// A listener that, at each point of the release in turn, destroys the node it does not hear, or
// clears the manager: the release goes on and every node goes.
TEST_F(NodeRelease, AListenerMayDestroyAnotherNodeOrClearTheManagerMidRelease)
{
    std::vector<std::string> plain;
    {
        ReleaseScene made(plain);
        delete made.owner;
    }
    for (int at = 1; at <= int(plain.size()); ++at)
        for (int what = 0; what < 3; ++what)
        {
            SCOPED_TRACE("at " + std::to_string(at) + ", action " + std::to_string(what));
            std::vector<std::string> log;
            ReleaseScene made(log);
            const HdlYPlug parentProperties(made.parent->GetProperties());
            const HdlYPlug otherProperties(made.other->GetProperties());
            for (ReleaseListener* listener : {&made.onTranslation, &made.onChild, &made.onGain, &made.onParent, &made.onOther})
            {
                listener->hookAt = at;
                listener->hook = [&, what]
                {
                    if (what == 0 && otherProperties.IsValid()) made.owner->DestroyYRyxNode(made.other, false);
                    if (what == 1 && parentProperties.IsValid()) made.owner->DestroyYRyxNode(made.parent, false);
                    if (what == 2) made.owner->Clear();
                };
            }
            delete made.owner;
            EXPECT_FALSE(parentProperties.IsValid());
            EXPECT_FALSE(otherProperties.IsValid());
        }
}

// A node taken apart whose property object then gains a source, a destination or a user property
// before the node goes: the second taking apart undoes it, telling the same receivers.
TEST_F(NodeRelease, WhatAPropertyObjectGainsAfterItsNodeWasTakenApartGoesWithIt)
{
    struct LateCase
    {
        const char* what;
        std::vector<std::string> expected;
    };
    const LateCase cases[] = {
        {"source", {"X:7 Peer,Late", "X:9 Peer,Late", "X:23 Peer"}},
        {"destination", {"X:6 Peer,Late", "X:8 Peer,Late", "X:23 Peer"}},
        {"user property", {"X:6 Peer,Late.Late", "X:8 Peer,Late.Late", "X:23 Peer"}},
    };
    for (const LateCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::string> log;
        std::map<const YPlug*, std::string> names;
        auto* owner = new YRyxSdkManager;
        YRyxNode* node = owner->CreateYRyxNode("Late");
        auto* peer = new ReleaseListener("X", log, names);
        peer->Construct(nullptr);
        names[peer] = "Peer";
        node->Destruct();
        YRyxNodeProperties* properties = node->GetProperties();
        ASSERT_NE(properties, nullptr);
        names[properties] = "Late";
        const HdlYPlug hProperties(properties);
        HdlYPlug hUser;
        const std::string what = c.what;
        if (what == "source") { EXPECT_TRUE(properties->ConnectSrc(peer)); }
        if (what == "destination") { EXPECT_TRUE(properties->ConnectDst(peer)); }
        if (what == "user property")
        {
            YRyxUserProperty* user = owner->CreateYRyxUserProperty("Late", "Real", "Late");
            user->ModifyFlag(YRyxUserProperty::eUser, true);
            node->AddProperty(user);
            hUser = HdlYPlug(user->GetBoundProperty());
            ASSERT_TRUE(hUser.IsValid());
            names[hUser.GetPlug()] = "Late.Late";
            EXPECT_TRUE(hUser.GetPlug()->ConnectDst(peer));
        }
        log.clear();
        EXPECT_TRUE(owner->DestroyYRyxNode(node, false));
        peer->Destroy(0);
        EXPECT_EQ(log, c.expected);
        EXPECT_FALSE(hProperties.IsValid());
        EXPECT_FALSE(hUser.IsValid());
        delete owner;
    }
}

// A node taken apart, then put in a scene with a child: the child leaves the scene when it goes.
TEST_F(NodeRelease, AChildAddedAfterItsParentWasTakenApartLeavesTheSceneWithIt)
{
    auto* owner = new YRyxSdkManager;
    YRyxScene* scene = owner->CreateYRyxScene();
    YRyxNode* parent = owner->CreateYRyxNode("Parent");
    YRyxNode* child = owner->CreateYRyxNode("Child");
    parent->Destruct();
    ASSERT_TRUE(scene->GetRootNode()->AddChild(parent));
    ASSERT_TRUE(parent->AddChild(child));
    ASSERT_NE(child->GetEntity(), nullptr);
    EXPECT_TRUE(owner->DestroyYRyxNode(parent, false));
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(child->GetEntity(), nullptr);
    delete owner;
}
