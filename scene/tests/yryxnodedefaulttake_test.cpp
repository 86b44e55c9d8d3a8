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
#include "ryxfile/yryx.h"

#include <filesystem>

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
        // User properties' channels and an attribute's, both kept unbuilt, in either order.
        {"animatable user properties added, then a camera attribute set",
         [](YRyxSdkManager& manager, YRyxNode* node)
         {
             for (const char* type : {"Real", "Color"})
             {
                 YRyxUserProperty* property = manager.CreateYRyxUserProperty(type, type, "");
                 property->ModifyFlag(YRyxUserProperty::eAnimatable | YRyxUserProperty::eUser, true);
                 node->AddProperty(property);
             }
             node->SetNodeAttribute(manager.CreateYRyxCamera());
         }},
        {"a light attribute set, then animatable user properties added and a take made",
         [](YRyxSdkManager& manager, YRyxNode* node)
         {
             node->SetNodeAttribute(manager.CreateYRyxLight());
             for (const char* type : {"Vector", "Bool"})
             {
                 YRyxUserProperty* property = manager.CreateYRyxUserProperty(type, type, "");
                 property->ModifyFlag(YRyxUserProperty::eAnimatable | YRyxUserProperty::eUser, true);
                 node->AddProperty(property);
             }
             node->CreateTakeNode("Walk");
         }},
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

// The user properties' bound values, as their curves' callbacks write them.
std::string KeptUserValues(YRyxNode* node)
{
    std::ostringstream out;
    for (int i = 0; i < node->GetPropertyCount(); ++i)
    {
        YRyxUserProperty* user = node->GetProperty(i);
        YProperty* bound = user->GetBoundProperty();
        if (!user->GetFlag(YRyxUserProperty::eUser) || !bound) continue;
        out << bound->GetPropertyName() << "=";
        const yPropertyType type = bound->GetPropertyType();
        if (type == ePropertyVector3D || type == ePropertyColorRGB || type == ePropertyColorRGBA)
            out << VectorMember(bound, 0) << "," << VectorMember(bound, 1) << "," << VectorMember(bound, 2);
        else
            out << bound->AsDouble();
        out << "\n";
    }
    return out.str();
}

// The curves of a take's tree, depth first.
void KeptCurves(YFCurveNode* node, std::vector<YFCurve*>& curves)
{
    if (YFCurve* curve = node->FCurveGet()) curves.push_back(curve);
    for (int i = 0; i < node->GetCount(); ++i)
        if (YFCurveNode* child = node->Get(i)) KeptCurves(child, curves);
}

// Everything a caller sees of the node's takes: the state DefaultTakeState shows, the user
// properties' values, the update ids of the other takes' curves (a copy's curves count from the
// copy), then what the property object hears, and the values that follow, as every curve of the
// default take is set in turn.
std::string KeptTakesSeen(YRyxNode* node)
{
    std::ostringstream out;
    out << DefaultTakeState(node) << KeptUserValues(node);
    for (int t = 1; t < node->GetTakeNodeCount(); ++t)
    {
        std::vector<YFCurve*> curves;
        KeptCurves(node->GetTakeNode(t)->GetYFCurveNode(), curves);
        for (YFCurve* curve : curves)
            out << curve->GetUpdateId() << " ";
        out << "\n";
    }
    std::vector<YFCurve*> curves;
    KeptCurves(node->GetDefaultTakeNode()->GetYFCurveNode(), curves);
    DataListener listener;
    node->GetProperties()->RegisterNotify(&listener);
    for (std::size_t i = 0; i < curves.size(); ++i)
        curves[i]->SetValue(0.5f + 0.25f * float(i));
    node->GetProperties()->RemoveNotify(&listener);
    for (const std::string& heard : listener.heard)
        out << heard << "\n";
    out << DefaultTakeState(node) << KeptUserValues(node);
    return out.str();
}

// Animatable user properties of the kinds a file's nodes carry, with default values.
void KeptAddUserProperties(YRyxSdkManager& manager, YRyxNode* node)
{
    const struct
    {
        const char* name;
        const char* type;
    } kinds[] = {{"gain", "Real"}, {"on", "Bool"}, {"aim", "Vector"}, {"tint", "Color"}, {"count", "Integer"}};
    double value = 0.125;
    for (const auto& kind : kinds)
    {
        YRyxUserProperty* property = manager.CreateYRyxUserProperty(kind.name, kind.type, "");
        ASSERT_NE(property, nullptr) << kind.name;
        property->ModifyFlag(YRyxUserProperty::eAnimatable | YRyxUserProperty::eUser, true);
        node->AddProperty(property);
        if (std::string(kind.type) == "Vector")
            property->SetDefaultValue(value, value + 1.0, value + 2.0);
        else if (std::string(kind.type) == "Color")
            property->SetDefaultValue(YRyxColor(value, value / 2, value / 4, 1.0));
        else if (std::string(kind.type) == "Bool")
            property->SetDefaultValue(true);
        else if (std::string(kind.type) == "Integer")
            property->SetDefaultValue(3);
        else
            property->SetDefaultValue(value);
        value += 0.5;
    }
}

// User properties' channels and takes made from the default take, on a node whose tree is built
// at once and on one left alone until read: both read the same, every take, value, callback and
// notification.
TEST_F(DefaultTakeBuild, UserChannelsAndTakesMadeBeforeTheTreeIsReadReadAsBuilt)
{
    struct Case
    {
        const char* what;
        std::function<void(YRyxSdkManager&, YRyxNode*)> steps;
    };
    const auto user = [](YRyxNode* node, const char* name) -> YRyxUserProperty*
    {
        for (int i = 0; i < node->GetPropertyCount(); ++i)
            if (node->GetProperty(i)->GetName() == YString(name)) return node->GetProperty(i);
        return nullptr;
    };
    const auto addOne = [](YRyxSdkManager& manager, YRyxNode* node, const char* name, const char* type)
    {
        YRyxUserProperty* property = manager.CreateYRyxUserProperty(name, type, "");
        property->ModifyFlag(YRyxUserProperty::eAnimatable | YRyxUserProperty::eUser, true);
        node->AddProperty(property);
        return property;
    };
    const std::vector<Case> cases = {
        {"user properties", [](YRyxSdkManager& manager, YRyxNode* node) { KeptAddUserProperties(manager, node); }},
        {"user properties, then takes made",
         [](YRyxSdkManager& manager, YRyxNode* node)
         {
             KeptAddUserProperties(manager, node);
             SetVector(node->GetProperties()->FindPropertyByName("Lcl Translation"), 1.0, 2.0, 3.0);
             node->UpdateDefaultTakeFromProperties();
             node->CreateTakeNode("Take 001");
             node->CreateTakeNode("Take 002");
         }},
        {"a take made, then user properties",
         [](YRyxSdkManager& manager, YRyxNode* node)
         {
             node->CreateTakeNode("Take 001");
             KeptAddUserProperties(manager, node);
         }},
        {"default values set again, one removed, one added after",
         [&](YRyxSdkManager& manager, YRyxNode* node)
         {
             KeptAddUserProperties(manager, node);
             user(node, "aim")->SetDefaultValue(-1.0, -2.0, -3.0);
             user(node, "gain")->SetDefaultValue(9.5);
             node->RemoveProperty(user(node, "on"));
             addOne(manager, node, "late", "Real")->SetDefaultValue(0.75);
             node->CreateTakeNode("Take 001");
         }},
        {"bound property values copied into the default take",
         [](YRyxSdkManager& manager, YRyxNode* node)
         {
             KeptAddUserProperties(manager, node);
             SetVector(node->GetProperties()->FindPropertyByName("aim"), 7.0, 8.0, 9.0);
             node->GetProperties()->FindPropertyByName("gain")->SetDouble(6.5);
             node->UpdateDefaultTakeFromProperties();
             node->CreateTakeNode("Take 001");
         }},
        // Names a default read would give another layer type, paths, and names of the tree's
        // own channels in another case: the tree is built for them as before.
        {"awkward names",
         [&](YRyxSdkManager& manager, YRyxNode* node)
         {
             addOne(manager, node, "MyTranslation", "Vector");
             addOne(manager, node, "gain", "Real");
             addOne(manager, node, "GAIN", "Real");
             node->CreateTakeNode("Take 001");
         }},
        {"a path", [&](YRyxSdkManager& manager, YRyxNode* node) { addOne(manager, node, "gain/x", "Real"); }},
        {"twenty user properties",
         [&](YRyxSdkManager& manager, YRyxNode* node)
         {
             for (int i = 0; i < 20; ++i)
                 addOne(manager, node, ("p" + std::to_string(i)).c_str(), i % 2 ? "Real" : "Vector");
             node->CreateTakeNode("Take 001");
         }},
        {"a take made from a take made", [](YRyxSdkManager& manager, YRyxNode* node)
         {
             KeptAddUserProperties(manager, node);
             node->CreateTakeNode("Take 001");
             node->SetCurrentTakeNode(1);
             node->CreateTakeNode("Take 002");
         }},
    };
    for (const Case& c : cases)
    {
        YRyxNode* nodes[2] = {MakeNode("Built"), MakeNode("Late")};
        ASSERT_NE(nodes[0]->GetDefaultTakeNode()->GetYFCurveNode(), nullptr);
        std::string seen[2];
        std::vector<std::string> heard[2];
        for (int k = 0; k < 2; ++k)
        {
            DataListener listener;
            nodes[k]->GetProperties()->RegisterNotify(&listener);
            c.steps(manager, nodes[k]);
            nodes[k]->GetProperties()->RemoveNotify(&listener);
            heard[k] = listener.heard;
            seen[k] = KeptTakesSeen(nodes[k]);
        }
        EXPECT_EQ(heard[1], heard[0]) << c.what;
        EXPECT_EQ(seen[1], seen[0]) << c.what;
        manager.DestroyYRyxNode(nodes[0], true);
        manager.DestroyYRyxNode(nodes[1], true);
    }
}

// A field of a hand-made document: its values (a text, integers or reals) and the fields of its
// block, if it has one.
struct RyxField
{
    RyxField(std::string name_, std::vector<std::string> texts_ = {}, std::vector<double> reals_ = {},
             std::vector<int> ints_ = {}, bool block_ = false, std::vector<RyxField> children_ = {})
        : name(std::move(name_)), texts(std::move(texts_)), reals(std::move(reals_)), ints(std::move(ints_)),
          block(block_), children(std::move(children_))
    {
    }
    std::string name;
    std::vector<std::string> texts;
    std::vector<double> reals;
    std::vector<int> ints;
    bool block;
    std::vector<RyxField> children;
};

void KeptWriteFields(YRyx& file, const std::vector<RyxField>& fields)
{
    for (const RyxField& field : fields)
    {
        file.FieldWriteBegin(field.name.c_str());
        for (const std::string& text : field.texts)
            file.FieldWriteC(text.c_str());
        for (int value : field.ints)
            file.FieldWriteI(value);
        for (double value : field.reals)
            file.FieldWriteD(value);
        if (field.block)
        {
            file.FieldWriteBlockBegin();
            KeptWriteFields(file, field.children);
            file.FieldWriteBlockEnd();
        }
        file.FieldWriteEnd();
    }
}

RyxField KeptChannel(const char* name, std::vector<RyxField> inside)
{
    return RyxField("Channel", {name}, {}, {}, true, std::move(inside));
}

RyxField KeptValue(double value)
{
    return RyxField("Default", {}, {value});
}

RyxField KeptLayerType(int type)
{
    return RyxField("LayerType", {}, {}, {type});
}

RyxField KeptVector(const char* name, double x, std::vector<RyxField> more = {})
{
    std::vector<RyxField> inside = {KeptChannel("X", {KeptValue(x)}), KeptChannel("Y", {KeptValue(x + 1)}),
                                    KeptChannel("Z", {KeptValue(x + 2)})};
    inside.insert(inside.end(), more.begin(), more.end());
    return KeptChannel(name, inside);
}

// A file whose main section holds a "Model" block of those fields.
void KeptWriteFile(const std::string& path, bool binary, const std::vector<RyxField>& channels)
{
    YRyx file;
    YRyxFileHeaderInfo info;
    info.mFileVersion = 6000;
    ASSERT_TRUE(file.ProjectCreateDirect(path.c_str(), binary, false, &info)) << file.GetLastErrorString();
    file.FieldWriteBegin("Model");
    file.FieldWriteBlockBegin();
    KeptWriteFields(file, channels);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    ASSERT_TRUE(file.ProjectClose()) << file.GetLastErrorString();
}

// The default channels as the writer stores them for a node with the user properties above.
std::vector<RyxField> KeptWritten(std::vector<RyxField> transformMore = {}, std::vector<RyxField> rootMore = {})
{
    std::vector<RyxField> transform = {KeptVector("T", 1.5, {KeptLayerType(1)}), KeptVector("R", 10.25, {KeptLayerType(2)}),
                                       KeptVector("S", 2.0, {KeptLayerType(3)})};
    transform.insert(transform.end(), transformMore.begin(), transformMore.end());
    std::vector<RyxField> root = {KeptChannel("Transform", transform),
                                  KeptChannel("Visibility", {KeptValue(0.5), KeptLayerType(1)}),
                                  KeptChannel("gain", {KeptValue(0.3)}),
                                  KeptChannel("on", {KeptValue(0.0)}),
                                  KeptVector("aim", -4.0),
                                  KeptVector("tint", 0.2),
                                  KeptChannel("count", {KeptValue(5.0)})};
    root.insert(root.end(), rootMore.begin(), rootMore.end());
    return root;
}

// A file's default channel blocks read into a node's unbuilt tree give what reading them into the
// built tree gives: the tree, property values, notifications and callbacks, and a take then made.
// Blocks that hold what the kept values cannot are read into the tree, built for them.
TEST_F(DefaultTakeBuild, DefaultChannelBlocksReadIntoTheUnbuiltTreeAsIntoTheBuiltOne)
{
    struct Case
    {
        const char* what;
        std::vector<RyxField> channels;
        bool kept;
    };
    const Case cases[] = {
        {"as written", KeptWritten(), true},
        {"nothing", {}, true},
        {"names in another case, with suffixes",
         {KeptChannel("TRANSFORM", {KeptVector("t", 3.0, {KeptLayerType(1)}), KeptVector("r", 4.0, {KeptLayerType(2)})}),
          KeptChannel("gain (Real)", {KeptValue(7.0)}), KeptChannel("AIM  (Vector)", {KeptChannel("x", {KeptValue(8.0)})})},
         true},
        {"channels without blocks or values",
         {RyxField("Channel", {"Visibility"}), KeptChannel("gain", {}),
          KeptChannel("Transform", {KeptChannel("S", {KeptLayerType(3), KeptChannel("Y", {})})})},
         true},
        {"keys and colours in a default block",
         {KeptChannel("gain", {KeptValue(1.25), RyxField("KeyVer", {}, {}, {4005}), RyxField("KeyCount", {}, {}, {1}),
                               RyxField("Key", {"C", "n"}, {0.0, 2.0}), RyxField("Color", {}, {1.0, 0.0, 0.0})})},
         true},
        {"a channel below a curve, a value on a channel with members",
         {KeptChannel("gain", {KeptValue(2.5), KeptChannel("W", {KeptValue(9.0)})}),
          KeptChannel("aim", {KeptValue(6.0), KeptChannel("Y", {KeptValue(3.5)})})},
         true},
        {"a channel given twice", {KeptChannel("gain", {KeptValue(1.0)}), KeptChannel("gain", {KeptValue(2.0)})}, true},
        {"another channel at the root", KeptWritten({}, {KeptChannel("extra", {KeptValue(7.0)})}), false},
        {"another channel in the transform", KeptWritten({KeptChannel("Q", {KeptValue(7.0)})}), false},
        {"another member", {KeptChannel("aim", {KeptChannel("W", {KeptValue(7.0)})})}, false},
        {"a layer",
         KeptWritten({}, {KeptChannel("gain", {KeptValue(1.0), RyxField("LayerChannel", {"gain"}, {}, {}, true,
                                                                          {KeptValue(4.0), RyxField("LayerID", {}, {}, {1})})})}),
         false},
        {"a layer id", {KeptChannel("gain", {KeptValue(1.0), RyxField("LayerID", {}, {}, {2})})}, false},
        {"a quaternion rotation", {KeptChannel("Transform", {KeptVector("R", 1.0, {KeptLayerType(4)})})}, false},
        {"visibility without its layer type", {KeptChannel("Visibility", {KeptValue(0.25)})}, false},
        {"a user name", {KeptChannel("gain", {KeptValue(1.0), RyxField("UserName", {"Gain"})})}, false},
        {"a time warp", {KeptChannel("gain", {KeptValue(1.0), RyxField("TimeWarpID", {}, {}, {3})})}, false},
    };
    std::string folder = (std::filesystem::temp_directory_path() / "ryxkept.XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string path = folder + "/defaults.ryx";
    for (const Case& c : cases)
    {
        for (bool binary : {true, false})
        {
            KeptWriteFile(path, binary, c.channels);
            YRyxNode* nodes[2] = {MakeNode("Built"), MakeNode("Late")};
            std::string seen[2];
            std::vector<std::string> heard[2];
            for (int k = 0; k < 2; ++k)
            {
                KeptAddUserProperties(manager, nodes[k]);
                if (k == 0)
                {
                    ASSERT_NE(nodes[k]->GetDefaultTakeNode()->GetYFCurveNode(), nullptr);
                }
                YRyx file;
                ASSERT_TRUE(file.ProjectOpen(path.c_str(), true, true, nullptr)) << file.GetLastErrorString();
                ASSERT_TRUE(file.FieldReadBegin("Model"));
                ASSERT_TRUE(file.FieldReadBlockBegin());
                DataListener listener;
                nodes[k]->GetProperties()->RegisterNotify(&listener);
                // The reader's two roads: into the kept values, else into the tree.
                const bool kept = k == 1 && nodes[k]->ReadDeferredDefaultChannels(file);
                if (k == 1) { EXPECT_EQ(kept, c.kept) << c.what << " " << binary; }
                if (!kept)
                    while (YFCurveNodeCreate(&file, nodes[k]->GetDefaultTakeNode()->GetYFCurveNode(), true, true, false))
                    {
                    }
                EXPECT_FALSE(file.FieldReadBegin("Channel")) << c.what;
                nodes[k]->GetProperties()->RemoveNotify(&listener);
                heard[k] = listener.heard;
                file.FieldReadBlockEnd();
                file.FieldReadEnd();
                file.ProjectClose();
                nodes[k]->CreateTakeNode("Take 001");
                seen[k] = KeptTakesSeen(nodes[k]);
            }
            EXPECT_EQ(heard[1], heard[0]) << c.what << " " << binary;
            EXPECT_EQ(seen[1], seen[0]) << c.what << " " << binary;
            manager.DestroyYRyxNode(nodes[0], true);
            manager.DestroyYRyxNode(nodes[1], true);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// A listener of the property object, hearing the property writes of a kept read, asks for the tree
// (the rest of the read then goes into it, as into a tree built before) or destroys the node.
TEST_F(DefaultTakeBuild, ListenersOfAKeptReadMayBuildTheTreeOrDestroyTheNode)
{
    std::string folder = (std::filesystem::temp_directory_path() / "ryxkept.XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string path = folder + "/defaults.ryx";
    KeptWriteFile(path, true, KeptWritten());
    for (bool destroy : {false, true})
    {
        YRyxNode* nodes[2] = {MakeNode("Built"), MakeNode("Late")};
        std::string seen[2];
        std::vector<std::string> heard[2];
        for (int k = 0; k < 2; ++k)
        {
            YRyxNode* node = nodes[k];
            KeptAddUserProperties(manager, node);
            if (k == 0)
            {
                ASSERT_NE(node->GetDefaultTakeNode()->GetYFCurveNode(), nullptr);
            }
            YRyx file;
            ASSERT_TRUE(file.ProjectOpen(path.c_str(), true, true, nullptr));
            ASSERT_TRUE(file.FieldReadBegin("Model") && file.FieldReadBlockBegin());
            DataListener listener;
            node->GetProperties()->RegisterNotify(&listener);
            bool gone = false;
            listener.onNotify = [&]
            {
                if (gone || listener.heard.size() != 4) return;
                if (!destroy)
                {
                    EXPECT_NE(node->GetDefaultTakeNode()->GetYFCurveNode(), nullptr);
                    return;
                }
                gone = true;
                EXPECT_TRUE(manager.DestroyYRyxNode(node, true));
            };
            {
                // As the reader holds the node it reads.
                YRyxTakeNodeContainer::Hold hold(node);
                if (!(k == 1 && node->ReadDeferredDefaultChannels(file)))
                    while (YFCurveNodeCreate(&file, node->GetDefaultTakeNode()->GetYFCurveNode(), true, true, false))
                    {
                    }
                if (!gone) node->GetProperties()->RemoveNotify(&listener);
            }
            heard[k] = listener.heard;
            if (!gone) seen[k] = KeptTakesSeen(node);
            file.ProjectClose();
        }
        EXPECT_GT(heard[0].size(), destroy ? 3u : 10u) << destroy;
        EXPECT_EQ(heard[1], heard[0]) << destroy;
        EXPECT_EQ(seen[1], seen[0]) << destroy;
        if (destroy)
        {
            EXPECT_EQ(manager.GetYRyxNodeCount(), 0);
        }
        else
        {
            manager.DestroyYRyxNode(nodes[0], true);
            manager.DestroyYRyxNode(nodes[1], true);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace
