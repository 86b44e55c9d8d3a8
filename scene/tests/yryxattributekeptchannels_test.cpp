// Cameras, lights and camera switchers attached to a node whose default take is not built yet
// leave it unbuilt: their channels are added when the tree is first asked for. Whatever happens
// meanwhile, the tree then read (names, order, values, colours, layers), the callbacks that write
// curves into properties, the property values and every notification are those of a node whose
// tree was built before the attachment.
#include "scene/tests/scenetest.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/yarrayul.h"
#include "objectmodel/yryxuserproperty.h"

using namespace scenetest;

namespace
{

using KeptAttributeChannels = SceneTest;

struct KeptKind
{
    const char* name;
    std::function<YRyxNodeAttribute*(YRyxSdkManager&)> make;
};

const KeptKind kKeptKinds[] = {
    {"camera", [](YRyxSdkManager& manager) -> YRyxNodeAttribute* { return manager.CreateYRyxCamera(); }},
    {"light", [](YRyxSdkManager& manager) -> YRyxNodeAttribute* { return manager.CreateYRyxLight(); }},
    {"camera switcher",
     [](YRyxSdkManager& manager) -> YRyxNodeAttribute* { return manager.CreateYRyxCameraSwitcher(); }},
};

// The property object whose writes the attribute's channels cause: the kind's own, else the node's.
YObject* KeptListened(YRyxNodeAttribute* attribute, YRyxNode* node)
{
    if (auto* camera = dynamic_cast<YRyxCamera*>(attribute)) return camera->GetPropertyHandler();
    if (auto* light = dynamic_cast<YRyxLight*>(attribute)) return light->GetPropertyHandler();
    return node->GetProperties();
}

std::vector<YProperty*> KeptAnimatable(YRyxNodeAttribute* attribute)
{
    YArrayTemplate<YProperty*> list;
    if (attribute) attribute->FillPropertyList(&list);
    std::vector<YProperty*> animatable;
    for (int i = 0; i < list.GetCount(); ++i)
        if (list[i] && list[i]->IsAnimatable()) animatable.push_back(list[i]);
    return animatable;
}

// The callback count, every take's tree, and the animatable property values of the attribute.
std::string KeptState(YRyxNode* node, YRyxNodeAttribute* attribute)
{
    std::ostringstream out;
    out << "callbacks=" << node->GetDefaultTakeCallbackCount() << " takes=" << node->GetTakeNodeCount()
        << "\n";
    for (int i = 0; i < node->GetTakeNodeCount(); ++i)
    {
        out << "take " << node->GetTakeNodeName(i) << "\n";
        DumpChannelTree(node->GetTakeNode(i)->GetYFCurveNode(), 1, out);
    }
    for (YProperty* property : KeptAnimatable(attribute))
        out << property->GetPropertyName() << "=" << VectorMember(property, 0) << ","
            << VectorMember(property, 1) << "," << VectorMember(property, 2) << "\n";
    return out.str();
}

// Sets every curve of the tree, which the default take's callbacks write into their properties.
void KeptSetEveryCurve(YFCurveNode* node, float value)
{
    if (YFCurve* curve = node->FCurveGet()) curve->SetValue(value);
    for (int i = 0; i < node->GetCount(); ++i)
        if (YFCurveNode* child = node->Get(i)) KeptSetEveryCurve(child, value);
}

void KeptWrite(YProperty* property, double value)
{
    if (property->GetPropertyType() == ePropertyColorRGB || property->GetPropertyType() == ePropertyVector3D)
        SetVector(property, value, value + 1.0, value + 2.0);
    else
        property->SetDouble(value);
}

struct KeptRun
{
    std::vector<std::string> heardAttaching;
    std::vector<std::string> heardAfter;
    std::string state;
};

// Attaches a new attribute of the kind to a new node, its tree built first or left alone, runs the
// steps, then sets every curve of the default take and reads the state.
KeptRun KeptAttachAndRun(YRyxSdkManager& manager, const KeptKind& kind, bool buildFirst,
                         const std::function<void(YRyxSdkManager&, YRyxNode*, YRyxNodeAttribute*&)>& steps)
{
    KeptRun run;
    YRyxNode* node = manager.CreateYRyxNode(buildFirst ? "Built" : "Late");
    if (buildFirst) node->GetDefaultTakeNode()->GetYFCurveNode();
    YRyxNodeAttribute* attribute = kind.make(manager);
    YObject* listened = KeptListened(attribute, node);
    DataListener listener;
    listened->RegisterNotify(&listener);
    node->SetNodeAttribute(attribute);
    listened->RemoveNotify(&listener);
    run.heardAttaching = listener.heard;
    EXPECT_EQ(node->GetDefaultTakeNode()->IsTreeBuilt(), buildFirst) << kind.name;

    steps(manager, node, attribute);
    YRyxNodeAttribute* now = node->GetNodeAttribute();
    YObject* listenedNow = KeptListened(now, node);
    DataListener after;
    listenedNow->RegisterNotify(&after);
    KeptSetEveryCurve(node->GetDefaultTakeNode()->GetYFCurveNode(), 0.75f);
    listenedNow->RemoveNotify(&after);
    run.heardAfter = after.heard;
    run.state = KeptState(node, attribute && attribute->GetNode() == node ? attribute : now);
    manager.DestroyYRyxNode(node, true);
    if (attribute && attribute != now) manager.DestroyYRyxNodeAttribute(attribute);
    return run;
}

// The steps between the attachment and the first request of the tree, on a node built before the
// attachment and on one left alone: both read the same.
TEST_F(KeptAttributeChannels, ATreeBuiltLateReadsAsOneBuiltBeforeTheAttachment)
{
    using Steps = std::function<void(YRyxSdkManager&, YRyxNode*, YRyxNodeAttribute*&)>;
    struct Case
    {
        const char* what;
        Steps steps;
    };
    const Case cases[] = {
        {"nothing", [](YRyxSdkManager&, YRyxNode*, YRyxNodeAttribute*&) {}},
        {"bound property values written",
         [](YRyxSdkManager&, YRyxNode*, YRyxNodeAttribute*& attribute)
         {
             double value = 3.0;
             for (YProperty* property : KeptAnimatable(attribute))
                 KeptWrite(property, value += 1.0);
         }},
        {"values set through the kind's setters",
         [](YRyxSdkManager&, YRyxNode*, YRyxNodeAttribute*& attribute)
         {
             if (auto* camera = dynamic_cast<YRyxCamera*>(attribute))
             {
                 // Quiet writes of the film back and lens, then a loud one.
                 camera->SetApertureWidth(1.5);
                 camera->SetAngleOfView(30.0);
                 camera->SetNearPlane(2.0);
                 camera->SetBackgroundColor(YRyxColor(0.25, 0.5, 0.75, 1.0));
                 camera->SetPosition(YRyxVector4(1.0, 2.0, 3.0, 1.0));
                 camera->SetRoll(15.0);
             }
             if (auto* light = dynamic_cast<YRyxLight*>(attribute))
             {
                 light->SetLightType(YRyxLight::eSpot);
                 light->SetCastLight(false);
             }
         }},
        {"node visibility and transform written",
         [](YRyxSdkManager&, YRyxNode* node, YRyxNodeAttribute*&)
         {
             node->SetVisibility(false);
             SetVector(node->GetProperties()->FindPropertyByName("Lcl Translation"), 1.0, 2.0, 3.0);
         }},
        {"node renamed and reparented",
         [](YRyxSdkManager& manager, YRyxNode* node, YRyxNodeAttribute*&)
         {
             node->SetName("Renamed");
             YRyxNode* parent = manager.CreateYRyxNode("Parent");
             parent->AddChild(node);
             parent->RemoveChild(node);
             manager.DestroyYRyxNode(parent, false);
         }},
        {"attribute removed",
         [](YRyxSdkManager&, YRyxNode* node, YRyxNodeAttribute*&) { node->SetNodeAttribute(nullptr); }},
        {"attribute removed and set again",
         [](YRyxSdkManager&, YRyxNode* node, YRyxNodeAttribute*& attribute)
         {
             node->SetNodeAttribute(nullptr);
             node->SetNodeAttribute(attribute);
         }},
        {"attribute replaced by another of its kind",
         [](YRyxSdkManager& manager, YRyxNode* node, YRyxNodeAttribute*& attribute)
         {
             YRyxNodeAttribute* other =
                 attribute->GetAttributeType() == YRyxNodeAttribute::eCamera
                     ? static_cast<YRyxNodeAttribute*>(manager.CreateYRyxCamera())
                 : attribute->GetAttributeType() == YRyxNodeAttribute::eLight
                     ? static_cast<YRyxNodeAttribute*>(manager.CreateYRyxLight())
                     : static_cast<YRyxNodeAttribute*>(manager.CreateYRyxCameraSwitcher());
             node->SetNodeAttribute(other);
         }},
        {"attribute replaced by a null", [](YRyxSdkManager& manager, YRyxNode* node, YRyxNodeAttribute*&)
         { node->SetNodeAttribute(manager.CreateYRyxNull()); }},
        {"attribute moved to another node",
         [](YRyxSdkManager& manager, YRyxNode*, YRyxNodeAttribute*& attribute)
         {
             YRyxNode* other = manager.CreateYRyxNode("Other");
             other->SetNodeAttribute(attribute);
             manager.DestroyYRyxNode(other, false);
             attribute = nullptr;
         }},
        {"attribute destroyed while attached",
         [](YRyxSdkManager& manager, YRyxNode*, YRyxNodeAttribute*& attribute)
         {
             manager.DestroyYRyxNodeAttribute(attribute);
             attribute = nullptr;
         }},
        {"takes added",
         [](YRyxSdkManager&, YRyxNode* node, YRyxNodeAttribute*&)
         {
             node->CreateTakeNode("Walk");
             node->CreateTakeNode("Run");
         }},
        {"default take copied from the properties",
         [](YRyxSdkManager&, YRyxNode* node, YRyxNodeAttribute*& attribute)
         {
             double value = 7.0;
             for (YProperty* property : KeptAnimatable(attribute))
                 KeptWrite(property, value += 0.5);
             node->UpdateDefaultTakeFromProperties();
         }},
        {"published properties",
         [](YRyxSdkManager&, YRyxNode* node, YRyxNodeAttribute*&) { node->PublishProperties(); }},
        {"callbacks unregistered", [](YRyxSdkManager&, YRyxNode* node, YRyxNodeAttribute*&)
         { node->UnregisterAllDefaultTakeCallback(); }},
        {"takes reset",
         [](YRyxSdkManager&, YRyxNode* node, YRyxNodeAttribute*&) { node->YRyxTakeNodeContainer::Reset(); }},
    };
    for (const KeptKind& kind : kKeptKinds)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.what);
            const KeptRun built = KeptAttachAndRun(manager, kind, true, c.steps);
            const KeptRun late = KeptAttachAndRun(manager, kind, false, c.steps);
            EXPECT_EQ(late.heardAttaching, built.heardAttaching);
            EXPECT_EQ(late.heardAfter, built.heardAfter);
            EXPECT_EQ(late.state, built.state);
        }
    }
}

// Anything that looks for one of the channels by name builds the tree first; the producer cameras
// of a fresh scene keep theirs unbuilt.
TEST_F(KeptAttributeChannels, LookupsOfTheKeptChannelsBuildTheTree)
{
    const struct
    {
        const char* kind;
        const char* channel;
    } lookups[] = {
        {"camera", "FieldOfView"}, {"camera", "fieldofviewx"}, {"camera", "BackgroundColor (Color)"},
        {"light", "Cone angle"},   {"light", "color"},         {"camera switcher", "Camera Index"}};
    for (const auto& lookup : lookups)
    {
        SCOPED_TRACE(std::string(lookup.kind) + " " + lookup.channel);
        const KeptKind* kind = nullptr;
        for (const KeptKind& k : kKeptKinds)
            if (std::string(k.name) == lookup.kind) kind = &k;
        ASSERT_NE(kind, nullptr);
        YRyxNode* node = MakeNode();
        node->SetNodeAttribute(kind->make(manager));
        YRyxTakeNode* take = node->GetDefaultTakeNode();
        ASSERT_FALSE(take->IsTreeBuilt());
        // A user property that made no channel is removed: its channel is looked for by name. A
        // name the tree does not hold leaves it alone.
        for (const char* name : {"Nothing", lookup.channel})
        {
            YRyxUserProperty* property = manager.CreateYRyxUserProperty(name, "Real", "");
            node->AddProperty(property);
            EXPECT_FALSE(take->IsTreeBuilt());
            node->RemoveProperty(property);
        }
        EXPECT_TRUE(take->IsTreeBuilt());
        manager.DestroyYRyxNode(node, true);

        // Taken off again, the attribute leaves the tree unbuilt.
        YRyxNode* other = MakeNode("Other");
        other->SetNodeAttribute(kind->make(manager));
        manager.DestroyYRyxNodeAttribute(other->SetNodeAttribute(nullptr));
        EXPECT_FALSE(other->GetDefaultTakeNode()->IsTreeBuilt());
        manager.DestroyYRyxNode(other, true);
    }

    YRyxScene* scene = manager.CreateYRyxScene();
    YRyxGlobalCameraSettings* cameras = scene->GetGlobalCameraSettings();
    for (int i = 0; i < YRyxGlobalCameraSettings::eProducerCount; ++i)
    {
        YRyxNode* node = cameras->GetCameraProducerNode(YRyxGlobalCameraSettings::EProducer(i));
        ASSERT_NE(node, nullptr);
        EXPECT_FALSE(node->GetDefaultTakeNode()->IsTreeBuilt()) << node->GetName();
        // Read, the tree holds the node's channels and then the camera's, the camera's curves bound.
        EXPECT_EQ(RootChannels(node->GetDefaultTakeNode()),
                  (std::vector<std::string>{"Transform", "Visibility", "FieldOfView", "FieldOfViewX",
                                            "FieldOfViewY", "OpticalCenterX", "OpticalCenterY", "Roll",
                                            "TurnTable", "BackgroundColor (Color)"}));
        EXPECT_EQ(node->GetDefaultTakeCallbackCount(), 20);
    }
}

// Listeners of the properties the attachment writes destroy, detach, build or read in the middle
// of it: nothing crashes, and a node built before hears and ends as one left alone.
TEST_F(KeptAttributeChannels, ListenersDuringTheAttachment)
{
    struct Case
    {
        const char* what;
        std::function<void(YRyxSdkManager&, YRyxNode*&, YRyxNodeAttribute*&)> act;
    };
    const Case cases[] = {
        {"node destroyed",
         [](YRyxSdkManager& manager, YRyxNode*& node, YRyxNodeAttribute*& attribute)
         {
             manager.DestroyYRyxNode(node, true);
             node = nullptr;
             attribute = nullptr;
         }},
        {"attribute destroyed",
         [](YRyxSdkManager& manager, YRyxNode*&, YRyxNodeAttribute*& attribute)
         {
             manager.DestroyYRyxNodeAttribute(attribute);
             attribute = nullptr;
         }},
        {"attribute removed",
         [](YRyxSdkManager&, YRyxNode*& node, YRyxNodeAttribute*&) { node->SetNodeAttribute(nullptr); }},
        {"attribute removed and set again",
         [](YRyxSdkManager&, YRyxNode*& node, YRyxNodeAttribute*& attribute)
         {
             node->SetNodeAttribute(nullptr);
             node->SetNodeAttribute(attribute);
         }},
        {"tree read", [](YRyxSdkManager&, YRyxNode*& node, YRyxNodeAttribute*&)
         { node->GetDefaultTakeNode()->GetYFCurveNode(); }},
        {"take added",
         [](YRyxSdkManager&, YRyxNode*& node, YRyxNodeAttribute*&) { node->CreateTakeNode("Walk"); }},
    };
    for (const KeptKind& kind : kKeptKinds)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.what);
            std::string states[2];
            std::vector<std::string> heard[2];
            for (int k = 0; k < 2; ++k)
            {
                YRyxNode* node = MakeNode(k == 0 ? "Built" : "Late");
                if (k == 0) node->GetDefaultTakeNode()->GetYFCurveNode();
                YRyxNodeAttribute* attribute = kind.make(manager);
                YObject* listened = KeptListened(attribute, node);
                const HdlYPlug listenedHandle(listened);
                DataListener listener;
                listened->RegisterNotify(&listener);
                // The second write: the first channel's value is in place by then.
                listener.onNotify = [&]
                {
                    if (listener.heard.size() == 2) c.act(manager, node, attribute);
                };
                node->SetNodeAttribute(attribute);
                if (listenedHandle.IsValid()) listened->RemoveNotify(&listener);
                heard[k] = listener.heard;
                if (node)
                    states[k] =
                        KeptState(node, attribute && attribute->GetNode() == node ? attribute : nullptr);
                // The node takes its attribute with it; one left without it goes on its own.
                if (attribute && (!node || attribute->GetNode() != node))
                    manager.DestroyYRyxNodeAttribute(attribute);
                if (node) manager.DestroyYRyxNode(node, true);
            }
            EXPECT_EQ(heard[1], heard[0]);
            EXPECT_EQ(states[1], states[0]);
        }
    }
}

} // namespace

// A camera reset, or set to the values its unbuilt tree keeps, leaves the tree unbuilt: what its
// listeners hear meanwhile and the tree and values then read are those of a camera whose tree was
// built first. Another value builds the tree.
TEST_F(KeptAttributeChannels, ACameraSetToItsKeptValuesHearsAndReadsAsABuiltOne)
{
    struct Case
    {
        const char* what;
        std::function<void(YRyxCamera*)> act;
        bool builds;
        // Run by the listener at each notification of the act.
        std::function<void(YRyxCamera*)> onNotify;
    };
    const Case cases[] = {
        {"reset", [](YRyxCamera* camera) { camera->Reset(); }, false, nullptr},
        {"kept values set",
         [](YRyxCamera* camera)
         {
             camera->SetDefaultRoll(0.0);
             camera->SetDefaultTurnTable(0.0);
             camera->SetDefaultFieldOfView(25.115);
             camera->SetDefaultFieldOfViewX(40.0);
             camera->SetDefaultOpticalCenterY(0.0);
         },
         false, nullptr},
        {"another roll", [](YRyxCamera* camera) { camera->SetDefaultRoll(5.0); }, true, nullptr},
        {"a value in single precision only",
         [](YRyxCamera* camera) { camera->SetDefaultFieldOfView(25.115000001); }, false, nullptr},
        {"reset, a listener building the tree", [](YRyxCamera* camera) { camera->Reset(); }, true,
         [](YRyxCamera* camera) { camera->GetNode()->GetDefaultTakeNode()->GetYFCurveNode(); }},
        {"reset, a listener removing the camera", [](YRyxCamera* camera) { camera->Reset(); }, false,
         [](YRyxCamera* camera)
         {
             if (YRyxNode* node = camera->GetNode()) node->SetNodeAttribute(nullptr);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::string> heard[2];
        std::string state[2];
        for (const bool buildFirst : {true, false})
        {
            YRyxNode* node = MakeNode(buildFirst ? "Built" : "Late");
            if (buildFirst) node->GetDefaultTakeNode()->GetYFCurveNode();
            YRyxCamera* camera = manager.CreateYRyxCamera();
            node->SetNodeAttribute(camera);
            DataListener listener;
            if (c.onNotify) listener.onNotify = [&] { c.onNotify(camera); };
            camera->GetPropertyHandler()->RegisterNotify(&listener);
            c.act(camera);
            camera->GetPropertyHandler()->RemoveNotify(&listener);
            if (!buildFirst) { EXPECT_EQ(node->GetDefaultTakeNode()->IsTreeBuilt(), c.builds); }
            heard[buildFirst] = listener.heard;
            state[buildFirst] = KeptState(node, camera);
            if (camera->GetNode() != node) manager.DestroyYRyxNodeAttribute(camera);
            manager.DestroyYRyxNode(node, true);
        }
        EXPECT_FALSE(heard[true].empty());
        EXPECT_EQ(heard[false], heard[true]);
        EXPECT_EQ(state[false], state[true]);
    }
}

// A fresh scene cleared, as a read clears the scene it reads into: its producer cameras' trees stay
// unbuilt, and they hear and read as the cameras of a scene whose trees were built first.
TEST_F(KeptAttributeChannels, AFreshSceneClearedKeepsItsProducerTreesUnbuilt)
{
    std::vector<std::string> heard[2];
    std::string state[2];
    for (const bool buildFirst : {true, false})
    {
        YRyxScene* scene = manager.CreateYRyxScene();
        YRyxGlobalCameraSettings* settings = scene->GetGlobalCameraSettings();
        DataListener listener;
        for (int i = 0; i < YRyxGlobalCameraSettings::eProducerCount; ++i)
        {
            const auto which = YRyxGlobalCameraSettings::EProducer(i);
            if (buildFirst) settings->GetCameraProducerNode(which)->GetDefaultTakeNode()->GetYFCurveNode();
            settings->GetCameraProducer(which)->GetPropertyHandler()->RegisterNotify(&listener);
        }
        scene->Clear();
        for (int i = 0; i < YRyxGlobalCameraSettings::eProducerCount; ++i)
        {
            const auto which = YRyxGlobalCameraSettings::EProducer(i);
            YRyxNode* node = settings->GetCameraProducerNode(which);
            YRyxCamera* camera = settings->GetCameraProducer(which);
            camera->GetPropertyHandler()->RemoveNotify(&listener);
            if (!buildFirst) { EXPECT_FALSE(node->GetDefaultTakeNode()->IsTreeBuilt()) << node->GetName(); }
            state[buildFirst] += KeptState(node, camera);
        }
        heard[buildFirst] = listener.heard;
        manager.DestroyYRyxScene(scene, true);
    }
    EXPECT_FALSE(heard[true].empty());
    EXPECT_EQ(heard[false], heard[true]);
    EXPECT_EQ(state[false], state[true]);
}

// A camera's animated defaults read from its unbuilt tree leave it unbuilt, and read as the built
// curves read.
TEST_F(KeptAttributeChannels, ACameraReadsItsDefaultsWithoutBuildingItsTree)
{
    std::string read[2];
    for (const bool buildFirst : {true, false})
    {
        YRyxNode* node = MakeNode(buildFirst ? "Built" : "Late");
        if (buildFirst) node->GetDefaultTakeNode()->GetYFCurveNode();
        YRyxCamera* camera = manager.CreateYRyxCamera();
        const auto readAll = [&]
        {
            for (double value : {camera->GetDefaultFieldOfView(), camera->GetDefaultFieldOfViewX(),
                                 camera->GetDefaultFieldOfViewY(), camera->GetDefaultOpticalCenterX(),
                                 camera->GetDefaultOpticalCenterY(), camera->GetDefaultRoll(),
                                 camera->GetDefaultTurnTable()})
                read[buildFirst] += std::to_string(value) + " ";
            read[buildFirst] += "\n";
        };
        // Also read by a listener while the attachment sets the values one by one.
        DataListener listener;
        listener.onNotify = readAll;
        camera->GetPropertyHandler()->RegisterNotify(&listener);
        node->SetNodeAttribute(camera);
        camera->GetPropertyHandler()->RemoveNotify(&listener);
        EXPECT_EQ(node->GetDefaultTakeNode()->IsTreeBuilt(), buildFirst);
        read[buildFirst] += "after\n";
        readAll();
        EXPECT_EQ(node->GetDefaultTakeNode()->IsTreeBuilt(), buildFirst);
        manager.DestroyYRyxNode(node, true);
    }
    EXPECT_EQ(read[false], read[true]);
    EXPECT_NE(read[true].find("after\n25.115000 40.000000 40.000000 0.000000 0.000000 0.000000 0.000000 \n"),
              std::string::npos);
}
