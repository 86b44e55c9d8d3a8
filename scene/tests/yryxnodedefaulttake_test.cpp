// A node's default take is built at its first request: whatever happens to the node before, the
// tree then read (names, types, layers, curve values and colours, keys), the callbacks that write
// curves into properties and the notifications they cause are those of a tree built at creation.
// Call-outs around the build may destroy the node.
#include "scene/tests/scenetest.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "objectmodel/yryxuserproperty.h"

using namespace scenetest;

namespace
{

using DefaultTakeBuild = SceneTest;

// Every take of the node, the callback count, and the property values the node shows.
std::string DefaultTakeState(YRyxNode* node)
{
    std::ostringstream out;
    out << "callbacks=" << node->GetDefaultTakeCallbackCount() << " takes=" << node->GetTakeNodeCount() << "\n";
    for (int i = 0; i < node->GetTakeNodeCount(); ++i)
    {
        out << "take " << node->GetTakeNodeName(i) << "\n";
        DumpChannelTree(node->GetTakeNode(i)->GetYFCurveNode(), 1, out);
    }
    YRyxNodeProperties* properties = node->GetProperties();
    for (const char* name : {"Lcl Translation", "Lcl Rotation", "Lcl Scaling", "Visibility"})
    {
        out << name << "=";
        if (YProperty* property = properties->FindPropertyByName(name))
            out << VectorMember(property, 0) << "," << VectorMember(property, 1) << "," << VectorMember(property, 2);
        out << "\n";
    }
    for (int i = 0; i < properties->GetPropertyCount(); ++i)
        if (properties->GetProperty(i)->IsAnimated()) out << "animated " << properties->GetProperty(i)->GetPropertyName() << "\n";
    return out.str();
}

YRyxUserProperty* DefaultTakePublished(YRyxNode* node, const char* name)
{
    for (int i = 0; i < node->GetPropertyCount(); ++i)
        if (node->GetProperty(i)->GetName() == YString(name)) return node->GetProperty(i);
    return nullptr;
}

// The same steps on a node whose tree is built at once and on one left alone until read: both
// read the same. The steps run before the tree is first read, then a curve of each transform
// channel and visibility is set, which writes into the properties.
TEST_F(DefaultTakeBuild, ATreeBuiltLateReadsAsOneBuiltAtCreation)
{
    struct Case
    {
        const char* what;
        std::function<void(YRyxSdkManager&, YRyxNode*)> steps;
    };
    std::vector<Case> cases = {
        {"nothing", [](YRyxSdkManager&, YRyxNode*) {}},
        // The curves keep the values they had: property writes do not reach them.
        {"property values written",
         [](YRyxSdkManager&, YRyxNode* node)
         {
             SetVector(node->GetProperties()->FindPropertyByName("Lcl Translation"), 1.0, 2.0, 3.0);
             SetVector(node->GetProperties()->FindPropertyByName("Lcl Scaling"), 4.0, 5.0, 6.0);
             node->SetVisibility(false);
         }},
        {"property values written, then copied into the default take",
         [](YRyxSdkManager&, YRyxNode* node)
         {
             SetVector(node->GetProperties()->FindPropertyByName("Lcl Rotation"), 10.0, 20.0, 30.0);
             node->GetProperties()->FindPropertyByName("Visibility")->SetDouble(0.25);
             node->UpdateDefaultTakeFromProperties();
         }},
        {"published default values set",
         [](YRyxSdkManager&, YRyxNode* node)
         {
             DefaultTakePublished(node, "Lcl Translation")->SetDefaultValue(7.0, 8.0, 9.0);
             DefaultTakePublished(node, "Visibility")->SetDefaultValue(0.5);
         }},
        {"published visibility removed",
         [](YRyxSdkManager&, YRyxNode* node) { node->RemoveProperty(DefaultTakePublished(node, "Visibility")); }},
        {"an unrelated published property removed",
         [](YRyxSdkManager&, YRyxNode* node) { node->RemoveProperty(node->GetProperty(0)); }},
        {"animatable user properties added",
         [](YRyxSdkManager& manager, YRyxNode* node)
         {
             for (const char* type : {"Real", "Color", "Bool"})
             {
                 YRyxUserProperty* property = manager.CreateYRyxUserProperty(type, type, "");
                 property->ModifyFlag(YRyxUserProperty::eAnimatable | YRyxUserProperty::eUser, true);
                 node->AddProperty(property);
             }
         }},
        {"a take made",
         [](YRyxSdkManager&, YRyxNode* node)
         {
             SetVector(node->GetProperties()->FindPropertyByName("Lcl Translation"), 1.0, 1.0, 1.0);
             node->CreateTakeNode("Walk");
         }},
        {"a null attribute set", [](YRyxSdkManager& manager, YRyxNode* node)
         { node->SetNodeAttribute(manager.CreateYRyxNull()); }},
        {"a camera attribute set", [](YRyxSdkManager& manager, YRyxNode* node)
         { node->SetNodeAttribute(manager.CreateYRyxCamera()); }},
        {"the callbacks unregistered", [](YRyxSdkManager&, YRyxNode* node) { node->UnregisterAllDefaultTakeCallback(); }},
    };
    // A property of the node named as a channel of the tree, ignoring case, or nearly so, whose
    // value is then copied into the default take: each on a node of its own, since the first name
    // that needs the tree builds it.
    const struct
    {
        const char* name;
        yPropertyType type;
    } named[] = {{"t", ePropertyVector3D},  {"R", ePropertyVector3D},    {"s", ePropertyVector3D},
                 {"x", ePropertyDouble},    {"Y", ePropertyDouble},      {"z", ePropertyDouble},
                 {"q", ePropertyDouble},    {"TRANSFORM", ePropertyDouble}, {"Transforms", ePropertyDouble},
                 {"visibility", ePropertyDouble}, {"VISIBILITY", ePropertyDouble}, {"Visibilit", ePropertyDouble},
                 {"Visibility2", ePropertyDouble}, {"T/x", ePropertyDouble},   {"Lcl Other", ePropertyDouble}};
    for (const auto& n : named)
        cases.push_back({n.name,
                         [n](YRyxSdkManager&, YRyxNode* node)
                         {
                             YProperty* property = node->GetProperties()->CreatePropertyFromType(
                                 n.name, n.type, nullptr, false, false, nullptr);
                             ASSERT_NE(property, nullptr) << n.name;
                             if (n.type == ePropertyVector3D)
                                 SetVector(property, 0.5, 1.5, 2.5);
                             else
                                 property->SetDouble(0.5);
                             node->UpdateDefaultTakeFromProperties();
                         }});
    for (const Case& c : cases)
    {
        YRyxNode* nodes[2] = {MakeNode("Built"), MakeNode("Late")};
        // Reading the tree right away builds it as it stands at creation.
        ASSERT_NE(nodes[0]->GetDefaultTakeNode()->GetYFCurveNode(), nullptr);
        std::string states[2];
        std::vector<std::string> heard[2];
        for (int k = 0; k < 2; ++k)
        {
            c.steps(manager, nodes[k]);
            DataListener listener;
            nodes[k]->GetProperties()->RegisterNotify(&listener);
            YRyxTakeNode* take = nodes[k]->GetDefaultTakeNode();
            for (YFCurve* curve : {take->GetTranslationY(), take->GetEulerRotationZ(), take->GetScaleX(),
                                   take->GetVisibility()})
                if (curve) curve->SetValue(0.75f);
            nodes[k]->GetProperties()->RemoveNotify(&listener);
            heard[k] = listener.heard;
            states[k] = DefaultTakeState(nodes[k]);
        }
        EXPECT_EQ(states[1], states[0]) << c.what;
        EXPECT_EQ(heard[1], heard[0]) << c.what;
        manager.DestroyYRyxNode(nodes[0], true);
        manager.DestroyYRyxNode(nodes[1], true);
    }
}

// Animation queries answer without building the tree, as an unkeyed tree does; a copy of the node
// reads the source's tree.
TEST_F(DefaultTakeBuild, QueriesAndCopiesOfANodeNotYetRead)
{
    YRyxNode* node = MakeNode("Late");
    YTime start = YTime::kPlusInfinity;
    YTime stop = YTime::kMinusInfinity;
    EXPECT_FALSE(node->GetAnimationInterval(start, stop));
    EXPECT_FALSE(node->IsChannelAnimated("Transform", "T", "X"));

    SetVector(node->GetProperties()->FindPropertyByName("Lcl Translation"), 2.0, 0.0, 0.0);
    YRyxNode* copy = MakeNode("Copy");
    *copy = *node;
    YFCurve* x = copy->GetDefaultTakeNode()->GetTranslationX();
    ASSERT_NE(x, nullptr);
    // The copy holds the source's curve as made, not the later property value.
    EXPECT_EQ(x->GetValue(), 0.0f);
    EXPECT_EQ(node->GetDefaultTakeNode()->GetTranslationX()->GetValue(), 0.0f);
}

// SetVisibility reaches the default take's channel, on a tree built before or after it, and also
// when a plain property write had set the value already.
TEST_F(DefaultTakeBuild, SetVisibilityReachesTheDefaultTake)
{
    YRyxNode* built = MakeNode("Built");
    ASSERT_NE(built->GetDefaultTakeNode()->GetVisibility(), nullptr);
    YRyxNode* late = MakeNode("Late");
    YRyxNode* preset = MakeNode("Preset");
    ASSERT_NE(preset->GetDefaultTakeNode()->GetVisibility(), nullptr);
    preset->GetProperties()->FindPropertyByName("Visibility")->SetDouble(0.0);
    for (bool visible : {false, true, false})
    {
        for (YRyxNode* node : {built, late, preset})
        {
            node->SetVisibility(visible);
            EXPECT_EQ(node->GetVisibility(), visible) << node->GetName();
            EXPECT_EQ(node->GetDefaultTakeNode()->GetVisibility()->GetValue(), visible ? 1.0f : 0.0f)
                << node->GetName() << " " << visible;
        }
    }
}

// Listeners of the property object destroy the node in the middle of operations that build the
// tree or would have written into it.
TEST_F(DefaultTakeBuild, AListenerMayDestroyTheNodeAroundTheBuild)
{
    struct Case
    {
        const char* what;
        std::function<void(YRyxNode*)> operation;
    };
    const Case cases[] = {
        {"published default value",
         [](YRyxNode* node) { DefaultTakePublished(node, "Lcl Translation")->SetDefaultValue(1.0, 2.0, 3.0); }},
        {"curve value written into the property",
         [](YRyxNode* node) { node->GetDefaultTakeNode()->GetTranslationX()->SetValue(4.0f); }},
        {"visibility", [](YRyxNode* node) { node->SetVisibility(false); }},
    };
    for (const Case& c : cases)
    {
        YRyxNode* node = MakeNode();
        DataListener listener;
        node->GetProperties()->RegisterNotify(&listener);
        listener.onNotify = [&]
        {
            // The tree is built, then the node goes.
            if (manager.GetYRyxNodeCount() == 0) return;
            EXPECT_NE(node->GetDefaultTakeNode()->GetTranslationZ(), nullptr) << c.what;
            manager.DestroyYRyxNode(node, true);
        };
        c.operation(node);
        EXPECT_EQ(manager.GetYRyxNodeCount(), 0) << c.what;
        if (manager.GetYRyxNodeCount() > 0) node->GetProperties()->RemoveNotify(&listener);
    }
}

} // namespace
