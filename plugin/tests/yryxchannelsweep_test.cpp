// Every keyable channel of the object kinds a scene animates (a node's transform and visibility, a
// camera's, a light's, every animatable property a material, a texture and a character list, a
// blend-shape weight, an animatable user property of each type on a node and on a generic node, a
// skeleton's root and a marker for the motion rows), keyed in one take of several (one without keys,
// a name with blanks, the current take not the first, takes of other spans), with a take call made
// before the write (none, a take created, another removed, another made current, the current one
// removed) × every exporter row and back, and the SDK's copy of the keyed object: each trip judged
// as the road sweep judges its trips (yryxroadsweep.h): every channel's values at samples across
// every take the row keeps come back, or the write's or read's message names the difference, or the
// README lists the row's lack of a place for it, or the write refuses with its reason. The plug-in
// goes both ways: file -> host -> file with each take index, and the host's own keys -> file.
#include "foundation/tests/sweeptable.h"
#include "plugin/sornutility.h"
#include "plugin/tests/ryxsornrun.h"
#include "plugin/tests/ryxsornsweep.h"
#include "plugin/tests/yryxchannelsweep.h"
#include "plugin/tests/yryxroadsweep.h"
#include "character/yryxcharacter.h"
#include "geometry/yryxshape.h"
#include "scene/yryxcamera.h"
#include "scene/yryxgenericnode.h"
#include "scene/yryxlight.h"
#include "sornapi/hkinds.h"
#include "sornapi/hscenefile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace ryxsdk_600;
using ryxchannel::ChannelListedKeys;
using ryxchannel::ChannelUserProperties;

// The channels, one scene each: the table's columns.
struct ChannelScene
{
    const char* name;
    std::function<void(YRyxSdkManager&, YRyxScene&, YRyxNode*)> build; // the node, its keys in the take
    std::function<void(YRyxTakeNodeContainer&, YRyxTakeNode&, int)> keys; // the keyed object's keys of the take's variant
    // The object keyed, when not the node: a material, texture or generic node the build made.
    std::function<YRyxTakeNodeContainer*(YRyxScene&, YRyxNode*)> object = nullptr;
    // Whether the plug-in's road judges it (the node's transform channels, visibility and shapes).
    bool plugin = false;
};

// A node of the root, under a name of its own.
YRyxNode* ChannelNode(YRyxSdkManager& manager, YRyxScene& scene, const char* name)
{
    YRyxNode* node = manager.CreateYRyxNode(name);
    scene.GetRootNode()->AddChild(node);
    return node;
}

// Keys of three values at frames 10, 20 and 40 (of the take's variant: its values moved by it).
void ChannelKeys(YFCurve* curve, double a, double b, double c, int variant)
{
    const double shift = 5.0 * variant;
    ryxroad::RoadKeys(curve, {{10, a + shift}, {20, b + shift}, {40, c + shift}});
}

void RotationKeys(YRyxTakeNodeContainer&, YRyxTakeNode& take, int variant)
{
    // turns past 180 degrees between keys
    ChannelKeys(take.GetEulerRotationX(), 0.0, 250.0, -200.0, variant);
    ChannelKeys(take.GetEulerRotationY(), 10.0, -20.0, 30.0, variant);
    ChannelKeys(take.GetEulerRotationZ(), 0.0, 190.0, 370.0, variant);
}

// The node made the root of a skeleton of two joints turning in the order: what the motion rows write.
void ChannelSkeleton(YRyxSdkManager& manager, YRyxNode* node, ERotationOrder order)
{
    YRyxSkeleton* skeleton = manager.CreateYRyxSkeleton();
    skeleton->SetSkeletonType(YRyxSkeleton::eRoot);
    node->SetNodeAttribute(skeleton);
    node->SetRotationOrder(YRyxNode::eSourceSet, order);
    ryxroad::RoadJoint(manager, node, "Tip", false)->SetDefaultT(YRyxVector4(0.0, 10.0, 0.0));
}

// The root joint turned and moved.
void SkeletonKeys(YRyxTakeNodeContainer& object, YRyxTakeNode& take, int variant)
{
    RotationKeys(object, take, variant);
    ChannelKeys(take.GetTranslationX(), 0.0, 12.5, -3.0, variant);
    ChannelKeys(take.GetTranslationY(), 1.0, 2.0, 4.0, variant);
}

// A square mesh on the node with a material and a texture.
void ChannelSquare(YRyxSdkManager& manager, YRyxScene&, YRyxNode* node)
{
    YRyxMesh* mesh = ryxroad::RoadQuad(manager, 2.0);
    mesh->InitMaterialIndices(YRyxLayerElement::eAllSame);
    mesh->AM(manager.CreateYRyxMaterial("Paint"), 0);
    mesh->InitTextureIndices(YRyxLayerElement::eAllSame);
    YRyxTexture* texture = manager.CreateYRyxTexture("Grain");
    texture->SetFileName("grain.png");
    mesh->AT(texture, 0);
    node->SetNodeAttribute(mesh);
}

const std::vector<ChannelScene>& ChannelScenes()
{
    static const std::vector<ChannelScene> scenes = {
        {"rotation XYZ", nullptr, RotationKeys, nullptr, true},
        {"rotation ZXY",
         [](YRyxSdkManager&, YRyxScene&, YRyxNode* node) { node->SetRotationOrder(YRyxNode::eSourceSet, eEulerZXY); },
         RotationKeys, nullptr, true},
        {"rotation YZX",
         [](YRyxSdkManager&, YRyxScene&, YRyxNode* node) { node->SetRotationOrder(YRyxNode::eSourceSet, eEulerYZX); },
         RotationKeys, nullptr, true},
        {"translation and scaling", nullptr,
         [](YRyxTakeNodeContainer&, YRyxTakeNode& take, int variant)
         {
             ChannelKeys(take.GetTranslationX(), 0.0, 12.5, -3.0, variant);
             ChannelKeys(take.GetTranslationZ(), 1.0, 2.0, 4.0, variant);
             ChannelKeys(take.GetScaleY(), 1.0, 2.5, 0.5, variant);
         },
         nullptr, true},
        {"visibility", nullptr,
         [](YRyxTakeNodeContainer&, YRyxTakeNode& take, int variant)
         {
             YFCurve* curve = take.GetVisibility();
             ryxroad::RoadKeys(curve, {{10, 1.0}, {20 + variant, 0.0}, {40, 1.0}});
             for (int i = 0; curve && i < curve->KeyGetCount(); ++i)
                 curve->KeySetInterpolation(i, YFCURVE_INTERPOLATION_CONSTANT);
         },
         nullptr, true},
        {"camera",
         [](YRyxSdkManager& manager, YRyxScene&, YRyxNode* node) { node->SetNodeAttribute(manager.CreateYRyxCamera()); },
         [](YRyxTakeNodeContainer&, YRyxTakeNode& take, int variant)
         {
             ChannelKeys(take.GetCameraFieldOfView(), 40.0, 60.0, 25.0, variant);
             ChannelKeys(take.GetCameraRoll(), 0.0, 15.0, -10.0, variant);
         }},
        {"light",
         [](YRyxSdkManager& manager, YRyxScene&, YRyxNode* node)
         {
             YRyxLight* light = manager.CreateYRyxLight();
             light->SetLightType(YRyxLight::eSpot);
             node->SetNodeAttribute(light);
         },
         [](YRyxTakeNodeContainer&, YRyxTakeNode& take, int variant)
         {
             ChannelKeys(take.GetColorR(), 1.0, 0.5, 0.25, variant);
             ChannelKeys(take.GetLightIntensity(), 100.0, 50.0, 75.0, variant);
             ChannelKeys(take.GetLightConeAngle(), 30.0, 45.0, 60.0, variant);
         }},
        {"material", ChannelSquare, ChannelListedKeys,
         [](YRyxScene&, YRyxNode* node) -> YRyxTakeNodeContainer*
         { return node->GetMesh() ? node->GetMesh()->GM(0, 0) : nullptr; }},
        {"texture", ChannelSquare, ChannelListedKeys,
         [](YRyxScene&, YRyxNode* node) -> YRyxTakeNodeContainer*
         { return node->GetMesh() ? node->GetMesh()->GT(0, 0) : nullptr; }},
        {"blend shape",
         [](YRyxSdkManager& manager, YRyxScene&, YRyxNode* node)
         {
             YRyxMesh* mesh = ryxroad::RoadQuad(manager, 2.0);
             node->SetNodeAttribute(mesh);
             YRyxShape* shape = manager.CreateYRyxShape();
             shape->Copy(static_cast<const YRyxGeometryBase&>(*mesh));
             shape->GetControlPoints()[2].mData[2] += 1.0;
             mesh->AddShape(shape, "Smile");
         },
         [](YRyxTakeNodeContainer& object, YRyxTakeNode& take, int variant)
         {
             if (YRyxGeometry* geometry = static_cast<YRyxNode&>(object).GetGeometry())
                 ChannelKeys(geometry->GetShapeChannel(&take, 0), 0.0, 60.0, 25.0, variant);
         },
         nullptr, true},
        {"user properties",
         [](YRyxSdkManager& manager, YRyxScene&, YRyxNode* node) { ChannelUserProperties(manager, *node); }, ChannelListedKeys},
        {"generic node",
         [](YRyxSdkManager& manager, YRyxScene& scene, YRyxNode*)
         {
             YRyxGenericNode* dial = manager.CreateYRyxGenericNode("Dial");
             scene.AddGenericNode(dial);
             ChannelUserProperties(manager, *dial);
         },
         ChannelListedKeys,
         [](YRyxScene& scene, YRyxNode*) -> YRyxTakeNodeContainer*
         { return scene.GetGenericNodeCount() > 0 ? scene.GetGenericNode(0) : nullptr; }},
        {"skeleton, rotation XYZ", [](YRyxSdkManager& manager, YRyxScene&, YRyxNode* node) { ChannelSkeleton(manager, node, eEulerXYZ); },
         SkeletonKeys, nullptr, true},
        {"skeleton, rotation ZXY", [](YRyxSdkManager& manager, YRyxScene&, YRyxNode* node) { ChannelSkeleton(manager, node, eEulerZXY); },
         SkeletonKeys, nullptr, true},
        {"marker",
         [](YRyxSdkManager& manager, YRyxScene&, YRyxNode* node)
         {
             node->SetNodeAttribute(manager.CreateYRyxOpticalReference());
             YRyxNode* dot = manager.CreateYRyxNode("Dot");
             YRyxMarker* marker = manager.CreateYRyxMarker();
             marker->SetType(YRyxMarker::eOpticalMarker);
             dot->SetNodeAttribute(marker);
             node->AddChild(dot);
         },
         [](YRyxTakeNodeContainer&, YRyxTakeNode& take, int variant)
         {
             ChannelKeys(take.GetTranslationX(), 0.0, 12.5, -3.0, variant);
             ChannelKeys(take.GetTranslationY(), 1.0, 2.0, 4.0, variant);
             ChannelKeys(take.GetTranslationZ(), 5.0, -2.0, 0.5, variant);
         },
         [](YRyxScene&, YRyxNode* node) -> YRyxTakeNodeContainer* { return node->GetChild(0); }},
        {"character",
         [](YRyxSdkManager&, YRyxScene& scene, YRyxNode* node)
         {
             const int index = scene.CreateCharacter("Actor");
             YRyxCharacterLink link;
             link.mNode = node;
             if (YRyxCharacter* character = index >= 0 ? scene.GetCharacter(index) : nullptr)
                 character->SetCharacterLink(eCharacterHips, link);
         },
         ChannelListedKeys,
         [](YRyxScene& scene, YRyxNode*) -> YRyxTakeNodeContainer*
         { return scene.GetCharacterCount() > 0 ? scene.GetCharacter(0) : nullptr; }},
    };
    return scenes;
}

// The object the channel keys: the node "Keyed" (the root's first child) or what the build made.
YRyxTakeNodeContainer* ChannelObject(const ChannelScene& channel, YRyxScene& scene)
{
    YRyxNode* node = scene.GetRootNode()->GetChildCount() > 0 ? scene.GetRootNode()->GetChild(0) : nullptr;
    if (!node || !channel.object) return node;
    return channel.object(scene, node);
}

// The take calls made before the write: the table's rows' second part.
const char* const kChannelCalls[] = {"no call", "create a take", "remove another take", "set another current",
                                     "remove the current take"};

// The scene of a channel: four takes ("Take 001" without keys, "walk cycle" and "Run" keyed, "Last
// take" keyed), "walk cycle" current and not first, then the call made.
void BuildChannelScene(YRyxSdkManager& manager, YRyxScene& scene, const ChannelScene& channel, int call)
{
    YRyxNode* node = ChannelNode(manager, scene, "Keyed");
    ChannelNode(manager, scene, "Still")->SetDefaultT(YRyxVector4(1.0, 2.0, 3.0));
    if (channel.build) channel.build(manager, scene, node);
    YRyxTakeNodeContainer* object = ChannelObject(channel, scene);
    ryxroad::RoadKeyedTakes(scene, object, [&](YRyxTakeNode& take, int variant) { channel.keys(*object, take, variant); });
    switch (call)
    {
    case 1: scene.CreateTake("Extra"); scene.SetCurrentTake("walk cycle"); break;
    case 2: scene.RemoveTake("Run"); break;
    case 3: scene.SetCurrentTake("Last take"); break;
    case 4: scene.RemoveTake("walk cycle"); scene.SetCurrentTake("Run"); break;
    default: break;
    }
}

constexpr char kChannelSeparator = '\x1f';

class ChannelSweep : public RoadPoolTest
{
protected:
    // One scene through the row and back: "" (with the capture before and after) or why not.
    std::string Trip(int row, const ChannelScene& channel, int call, const std::string& folder,
                     ryxroad::RoadCapture& before, ryxroad::RoadCapture& after, std::string& message)
    {
        std::filesystem::create_directories(folder);
        YRyxSdkManager source;
        YRyxScene* original = source.CreateYRyxScene();
        BuildChannelScene(source, *original, channel, call);
        const ryxroad::RoadTimes times = ryxroad::RoadSampleTimes(*original);
        const std::string current = original->GetCurrentTakeName();
        before = ryxroad::RoadCaptureScene(*original, times, current);
        ryxroad::RoadAddTakeIndex(before, ryxroad::RoadTakeNames(*original), times, current);
        const std::string path = folder + "/scene." + YRyxExporter::GetFileFormatExtension(row);
        const ryxroad::RoadWrite write = ryxroad::RoadExport(source, *original, row, path);
        message = write.message;
        if (!write.written)
        {
            if (std::getenv("RYX_ROAD_DEBUG")) std::fprintf(stderr, "refused %d: %s\n", row, write.error.c_str());
            return write.error.empty() ? "not written, nothing said" : "refused";
        }
        YRyxSdkManager manager;
        YRyxScene* read = manager.CreateYRyxScene();
        ryxroad::RoadRead gave;
        const std::string unread = ryxroad::RoadImport(manager, *read, row, path, original, {}, &gave);
        message += "\n" + gave.message;
        if (!unread.empty()) return "not read: " + unread;
        after = ryxroad::RoadCaptureReadBack(*read, before, times, current, gave.takes, folder);
        return "";
    }

    // The SDK's copy of the keyed object (YRyxNode's, YRyxMaterial's or YRyxTexture's operator=) into
    // a new one: each take's channels of the copy against the object's at its sample times, and a
    // node's rotation order; "comes back" or the first difference. The SDK makes no copy of a generic
    // node, and its copy of a character copies no takes.
    static std::string Copied(const ChannelScene& channel, int call)
    {
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        BuildChannelScene(manager, *scene, channel, call);
        const ryxroad::RoadTimes times = ryxroad::RoadSampleTimes(*scene);
        YRyxTakeNodeContainer* keyed = ChannelObject(channel, *scene);
        YRyxTakeNodeContainer* copy = nullptr;
        if (auto* node = dynamic_cast<YRyxNode*>(keyed))
        {
            YRyxNode* made = manager.CreateYRyxNode("Copy");
            scene->GetRootNode()->AddChild(made);
            *made = *node;
            ERotationOrder order = eEulerXYZ, copied = eEulerXYZ;
            node->GetRotationOrder(YRyxNode::eSourceSet, order);
            made->GetRotationOrder(YRyxNode::eSourceSet, copied);
            if (order != copied) return "rotation order " + std::to_string(copied) + " for " + std::to_string(order);
            copy = made;
        }
        else if (auto* material = dynamic_cast<YRyxMaterial*>(keyed))
        {
            YRyxMaterial* made = manager.CreateYRyxMaterial("Copy");
            *made = *material;
            copy = made;
        }
        else if (auto* texture = dynamic_cast<YRyxTexture*>(keyed))
        {
            YRyxTexture* made = manager.CreateYRyxTexture("Copy");
            *made = *texture;
            copy = made;
        }
        else
            return "no place";
        return ryxroad::RoadCopiedCurves(*keyed, *copy, times);
    }

    // The channel's scene written to a RYX file, imported by the build with the take index into a new
    // host and exported again: the node's transform channels, visibility and shape weights (by name)
    // of the take imported, in the file read back, at the take's sample times, in the node's rotation
    // order; "comes back", the first difference, or what the session said when it failed.
    std::string PluginTrip(int build, const ChannelScene& channel, int index, const std::string& folder)
    {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::string in = folder + "/in.ryx", out = folder + "/out.ryx";
        YRyxSdkManager source;
        YRyxScene* original = source.CreateYRyxScene();
        BuildChannelScene(source, *original, channel, 0);
        const ryxroad::RoadTimes times = ryxroad::RoadSampleTimes(*original);
        const std::vector<std::string> takes = ryxroad::RoadTakeNames(*original);
        if (!ryxroad::RoadExport(source, *original, YRyxExporter::eRyxBinary, in).written) return "not written";
        const SornSessionOutcome run =
            RunSornSession(build, folder, "",
                           {"RYXImportShowUI -v false", "RYXExportShowUI -v false",
                            "RYXImport -f " + SornQuote(in) + " -t " + std::to_string(index), "RYXExport -f " + SornQuote(out)});
        if (run.status != 0) return "sorn ended " + std::to_string(run.status) + ": " + run.err.substr(0, 120);
        YRyxSdkManager manager;
        YRyxScene* back = manager.CreateYRyxScene();
        const std::string unread = ryxroad::RoadImport(manager, *back, YRyxExporter::eRyxBinary, out, nullptr);
        if (!unread.empty()) return "not read: " + unread;
        YRyxNode* keyed = original->GetRootNode()->GetChild(0);
        YRyxNode* came = nullptr;
        for (YRyxNode* node : ryxroad::RoadNodes(*back))
            if (ryxroad::RoadBareName(node->GetName()) == "Keyed") came = node;
        if (!came) return "Keyed missing";
        ERotationOrder order = eEulerXYZ, cameOrder = eEulerXYZ;
        keyed->GetRotationOrder(YRyxNode::eSourceSet, order);
        came->GetRotationOrder(YRyxNode::eSourceSet, cameOrder);
        if (order != cameOrder) return "rotation order " + std::to_string(cameOrder) + " for " + std::to_string(order);
        const std::string& take = takes[size_t(index)];
        YRyxTakeNode* own = ryxroad::RoadTakeNode(*keyed, take);
        YRyxTakeNode* given = came->GetCurrentTakeNode();
        if (!own || !given) return "take \"" + take + "\" missing";
        const auto sampled = times.find(take);
        for (int c = 0; c <= 9 && sampled != times.end(); ++c)
        {
            YFCurve* a = c < 9 ? ryxroad::RoadChannel(*own, c) : own->GetVisibility();
            YFCurve* b = c < 9 ? ryxroad::RoadChannel(*given, c) : given->GetVisibility();
            if (!a || a->KeyGetCount() == 0) continue;
            for (const YTime& time : sampled->second)
            {
                const double expected = a->Evaluate(time);
                const double got = b && b->KeyGetCount() > 0 ? b->Evaluate(time) : b ? b->GetValueD() : 0.0;
                if (std::fabs(got - expected) > 1e-4 * std::max(1.0, std::fabs(expected)))
                    return "take \"" + take + "\": channel " + std::to_string(c) + " is " + std::to_string(got) +
                           " at " + std::to_string(time.GetSecondDouble()) + " s, not " + std::to_string(expected);
            }
        }
        // the node's other channels (a blend-shape weight) by their names
        const auto theirs = ryxroad::RoadCurves(given);
        for (const auto& [path, curve] : ryxroad::RoadCurves(own))
        {
            if (path.size() == 2 || path == "Visibility") continue;
            const auto found = std::find_if(theirs.begin(), theirs.end(), [&](const auto& c) { return c.first == path; });
            if (found == theirs.end()) return "take \"" + take + "\": " + path + " missing";
            for (const YTime& time : sampled != times.end() ? sampled->second : std::vector<YTime>{})
                if (std::fabs(curve->Evaluate(time) - found->second->Evaluate(time)) > 1e-3)
                    return "take \"" + take + "\": " + path + " differs at " + std::to_string(time.GetSecondDouble()) + " s";
        }
        return "comes back";
    }

    // Every cell of the row, joined.
    std::string RunRow(int row, const std::vector<std::pair<size_t, int>>& cells)
    {
        const std::string folder = Path("channels_" + std::to_string(row));
        std::filesystem::remove_all(folder);
        struct Done
        {
            std::string refused;
            ryxroad::RoadCapture before, after;
            std::string message;
        };
        std::vector<Done> done(cells.size());
        std::set<std::string> places;
        for (size_t i = 0; i < cells.size(); ++i)
        {
            Done& d = done[i];
            d.refused = Trip(row, ChannelScenes()[cells[i].first], cells[i].second,
                             folder + "/" + std::to_string(i), d.before, d.after, d.message);
            if (d.refused.empty()) ryxroad::RoadAddPlaces(places, d.after, &d.before);
        }
        std::string joined;
        for (size_t i = 0; i < cells.size(); ++i)
        {
            const Done& d = done[i];
            const std::string cell =
                !d.refused.empty() ? d.refused
                                   : ryxroad::RoadClassify(row, ryxroad::RoadCompare(d.before, d.after), places, d.message);
            joined += (i == 0 ? "" : std::string(1, kChannelSeparator)) + cell;
        }
        std::filesystem::remove_all(folder);
        return joined;
    }
};

// Every row × channel × take call; without RYX_SWEEP_FULL, a slice: the version 6 and version 5
// binary rows and 3DS, each channel with no call and the current take set to another.
TEST_F(ChannelSweep, EveryChannelInEveryTakeComesBack)
{
    std::vector<int> rows;
    for (int row = 0; row < YRyxExporter::eFileFormatCount; ++row)
        if (SweepTable::Full() || row == YRyxExporter::eRyxBinary || row == YRyxExporter::eRyx5Binary ||
            row == YRyxExporter::e3DStudio3ds)
            rows.push_back(row);
    std::vector<std::pair<size_t, int>> cells;
    for (size_t s = 0; s < ChannelScenes().size(); ++s)
        for (int call = 0; call < int(std::size(kChannelCalls)); ++call)
            if (SweepTable::Full() || call == 0 || call == 3) cells.emplace_back(s, call);
    std::vector<std::string> results =
        ryxsweep::RunForked(rows.size(), [&](size_t i) { return RunRow(rows[i], cells); }, 600);
    // the SDK's copy of the keyed object, the table's last row
    std::string copies;
    for (size_t i = 0; i < cells.size(); ++i)
        copies += (i == 0 ? "" : std::string(1, kChannelSeparator)) +
                  Copied(ChannelScenes()[cells[i].first], cells[i].second);
    results.push_back(copies);

    const std::string slice = SweepTable::Full() ? "" : " (a slice)";
    SweepTable table("Exporter rows and take calls × channels" + slice, "row, take call");
    table.Holding({"comes back", "named", "no place", "refused"});
    for (size_t r = 0; r < results.size(); ++r)
    {
        const std::string row = r < rows.size() ? YRyxExporter::GetFileFormatDescription(rows[r]) : "the SDK's copy";
        std::vector<std::string> got;
        std::string rest = results[r];
        for (size_t at; (at = rest.find(kChannelSeparator)) != std::string::npos; rest = rest.substr(at + 1))
            got.push_back(rest.substr(0, at));
        got.push_back(rest);
        if (got.size() != cells.size())
        {
            ADD_FAILURE() << row << ": " << results[r];
            continue;
        }
        for (size_t i = 0; i < cells.size(); ++i)
        {
            const std::string rowName = row + ", " + kChannelCalls[cells[i].second];
            const char* column = ChannelScenes()[cells[i].first].name;
            table.Set(rowName, column, got[i]);
            EXPECT_TRUE(table.Passes(got[i])) << rowName << " × " << column << ": " << got[i];
        }
    }
}

// The plug-in's road, file -> host -> file, of the node channels with each take index, both builds;
// without RYX_SWEEP_FULL, the build 6.5 with the current take's index.
TEST_F(ChannelSweep, ThePluginImportsEachTakeOfEveryNodeChannel)
{
    SweepTable table(std::string("Plug-in builds and take indices × node channels") + (SweepTable::Full() ? "" : " (a slice)"),
                     "build, take index");
    table.Holding({"comes back"});
    for (const int build : {65, 60})
        for (int index = 0; index < 4; ++index)
        {
            if (!SweepTable::Full() && (build != 65 || index != 3)) continue;
            for (size_t s = 0; s < ChannelScenes().size(); ++s)
            {
                const ChannelScene& channel = ChannelScenes()[s];
                // the node's own channels alone are judged here
                if (!channel.plugin) continue;
                const std::string cell = PluginTrip(build, channel, index, Path("plugin_" + std::to_string(s)));
                const std::string row = std::to_string(build) + ", take " + std::to_string(index);
                table.Set(row, channel.name, cell);
                EXPECT_TRUE(table.Passes(cell)) << row << " × " << channel.name << ": " << cell;
            }
        }
}


// The host's node kinds the export carries, each with what it needs around it: a shape under the
// transform "Keyed", a material on a square of it.
struct HostKeyedKind
{
    const char* kind;
    enum class Place
    {
        Transform,
        Shape,
        Material
    } place;
};

const std::vector<HostKeyedKind>& HostKeyedKinds()
{
    using Place = HostKeyedKind::Place;
    static const std::vector<HostKeyedKind> kinds = {
        {"transform", Place::Transform},   {"joint", Place::Transform},      {"lookAt", Place::Transform},
        {"camera", Place::Shape},          {"ambientLight", Place::Shape},   {"areaLight", Place::Shape},
        {"directionalLight", Place::Shape}, {"pointLight", Place::Shape},    {"spotLight", Place::Shape},
        {"volumeLight", Place::Shape},     {"mesh", Place::Shape},           {"lambert", Place::Material},
        {"phong", Place::Material},        {"blinn", Place::Material},
    };
    return kinds;
}

// A keyable attribute of a kind: a number (a compound's child by its own name), keyed in the host.
struct HostKeyedAttribute
{
    const HostKeyedKind* kind;
    std::string name;
    std::string compound; // the compound it is a child of, or empty
    HAttribute::Unit unit;
    bool boolean;
    double base;
};

// Every keyable number of the kinds, drawn from the host's own table of their attributes.
std::vector<HostKeyedAttribute> HostKeyedAttributes()
{
    std::vector<HostKeyedAttribute> out;
    for (const HostKeyedKind& kind : HostKeyedKinds())
    {
        const HKindInfo* info = HKinds::byName(kind.kind);
        if (!info) continue;
        std::vector<HAttributePtr> pending(info->attributes.rbegin(), info->attributes.rend());
        while (!pending.empty())
        {
            const HAttributePtr attribute = pending.back();
            pending.pop_back();
            if (attribute->array || !attribute->writable) continue;
            if (attribute->kind == HAttribute::Kind::Compound || !attribute->children.empty())
            {
                pending.insert(pending.end(), attribute->children.rbegin(), attribute->children.rend());
                continue;
            }
            if (attribute->kind != HAttribute::Kind::Numeric || !attribute->keyable) continue;
            out.push_back({&kind, attribute->longName, attribute->parent ? attribute->parent->longName : "", attribute->unit,
                           attribute->numericType == HFnNumericData::kBoolean, attribute->defaultValue});
        }
    }
    return out;
}

// The scene file of the attribute keyed at 0.5, 1 and 2 s, and the plug it keys.
std::string HostKeyedScene(const HostKeyedAttribute& keyed, std::string& plug)
{
    using Place = HostKeyedKind::Place;
    const std::string kind = keyed.kind->kind;
    std::string text = "units -time 8\nplayback 1 60\n";
    const std::string square = "mesh |Keyed|KeyedShape -points 0 0 0 1 0 0 1 1 0 0 1 0 -polygons 4 0 1 2 3\n";
    switch (keyed.kind->place)
    {
    case Place::Transform:
        text += "node " + kind + " Keyed\n";
        plug = "|Keyed." + keyed.name;
        break;
    case Place::Shape:
        text += "node transform Keyed\nnode " + kind + " KeyedShape -parent |Keyed\n";
        if (kind == "mesh") text += square;
        plug = "|Keyed|KeyedShape." + keyed.name;
        break;
    case Place::Material:
        text += "node transform Keyed\nnode mesh KeyedShape -parent |Keyed\n" + square + "node " + kind +
                " Paint\nnode shadingGroup PaintSG\nconnect Paint.outColor PaintSG.surfaceShader\n"
                "member PaintSG |Keyed|KeyedShape\n";
        plug = "Paint." + keyed.name;
        break;
    }
    double values[3];
    const double scale = std::max(1.0, std::fabs(keyed.base));
    for (int k = 0; k < 3; ++k)
        values[k] = keyed.boolean                                 ? double(k != 1)
                    : keyed.unit == HAttribute::Unit::Angle      ? keyed.base + std::array{0.3, 1.2, -0.4}[size_t(k)]
                    : keyed.unit == HAttribute::Unit::Distance   ? keyed.base + std::array{1.0, 3.0, 2.0}[size_t(k)]
                                                                 : scale * std::array{0.2, 0.7, 0.4}[size_t(k)];
    const int type = keyed.unit == HAttribute::Unit::Angle ? 0 : keyed.unit == HAttribute::Unit::Distance ? 1 : 3;
    text += "curve Drive -type " + std::to_string(type) + "\n";
    const double times[3] = {0.5, 1.0, 2.0};
    for (int k = 0; k < 3; ++k)
        text += "key Drive " + SweepNumber(times[k]) + " " + SweepNumber(values[k]) + "\n";
    return text + "connect Drive.output " + plug + "\n";
}

// The host's values of the plug at the sweep's times, the scene loaded in this process.
std::vector<double> HostKeyedValues(const std::string& text, const std::string& plugText, std::string& error)
{
    HHost::instance().resetSession();
    std::vector<double> values;
    HPlug plug;
    if (!HSceneFile::load(text, error) || !SweepScene().plugFromText(plugText, plug, error)) return values;
    for (double t : SweepTimes())
    {
        SweepSetTime(t);
        double value = 0.0;
        if (!SweepScene().readNumber(plug, value, error)) return {};
        values.push_back(value);
    }
    HHost::instance().resetSession();
    return values;
}

// Whether the values at the sweep's times are the host's times the factor.
bool HostKeyedSame(const std::vector<double>& host, double factor, const std::function<double(size_t)>& value)
{
    for (size_t t = 0; t < host.size(); ++t)
        if (!(std::fabs(value(t) - host[t] * factor) <= 1e-3 * (1.0 + std::fabs(host[t] * factor)))) return false;
    return true;
}

// The host scene with the attribute keyed, exported by the build and read back whole: "comes back"
// when a curve of the exported object ("Keyed" or "Paint") in the file's take holds the host's
// values at the sweep's times (an angle in degrees); "converted" when the file keys the object in
// a measure of its own and the file imported into a new session gives the plug the host's values
// again; "named" when the export's message names the plug and the README says what such a plug
// becomes; or what is wrong.
std::string HostExportTrip(int build, const HostKeyedAttribute& keyed, const std::string& folder)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::string plug;
    const std::string text = HostKeyedScene(keyed, plug);
    std::string error;
    const std::vector<double> host = HostKeyedValues(text, plug, error);
    if (host.empty()) return "the host scene: " + error;
    const std::string scene = folder + "/keyed.scene", out = folder + "/out.ryx";
    ryxsweep::WriteBytes(scene, text);
    const SornSessionOutcome run = RunSornSession(
        build, folder, scene, {"RYXExportShowUI -v false", "RYXExport -f " + SornQuote(out)});
    if (run.status != 0) return "sorn ended " + std::to_string(run.status) + ": " + run.err.substr(0, 120);
    YRyxSdkManager manager;
    YRyxScene* back = manager.CreateYRyxScene();
    const std::string unread = ryxroad::RoadImport(manager, *back, YRyxExporter::eRyxBinary, out, nullptr);
    if (!unread.empty()) return "not read: " + unread;
    const double factor = keyed.unit == HAttribute::Unit::Angle ? 180.0 / M_PI : 1.0;
    const std::string owner = keyed.kind->place == HostKeyedKind::Place::Material ? "Paint" : "Keyed";
    bool keyedInFile = false;
    for (YRyxTakeNodeContainer* object : ryxroad::RoadTakeObjects(*back))
    {
        if (ryxroad::RoadBareName(object->GetName()) != owner) continue;
        for (const auto& [path, curve] : ryxroad::RoadCurves(object->GetCurrentTakeNode()))
        {
            if (!curve || curve->KeyGetCount() == 0) continue;
            keyedInFile = true;
            if (std::getenv("RYX_ROAD_DEBUG"))
            {
                YTime first;
                first.SetSecondDouble(SweepTimes()[0]);
                std::fprintf(stderr, "export %s: %s %s is %g at %g s, the host's %g\n", plug.c_str(), owner.c_str(),
                             path.c_str(), curve->Evaluate(first), SweepTimes()[0], host[0] * factor);
            }
            const auto at = [&](size_t t)
            {
                YTime time;
                time.SetSecondDouble(SweepTimes()[t]);
                return curve->Evaluate(time);
            };
            if (HostKeyedSame(host, factor, at)) return "comes back";
        }
    }
    // a curve in the file's own measure (a field of view for a focal length): imported into a new
    // session, the plug holds the host's values again
    if (keyedInFile)
    {
        const SornSessionOutcome again = RunSornSession(
            build, folder, "", {"RYXImportShowUI -v false", "RYXImport -f " + SornQuote(out), "sornListScene"});
        const size_t listed = again.out.find("units ");
        const std::string listing = listed == std::string::npos ? "" : again.out.substr(listed);
        // a shape comes back under a name the import gives it ("camera1Shape")
        std::string plugAgain = plug;
        const size_t at = listing.find(" -parent |Keyed\n");
        if (keyed.kind->place == HostKeyedKind::Place::Shape && at != std::string::npos &&
            listing.compare(listing.rfind('\n', at) + 1, 5, "node ") == 0)
        {
            const size_t name = listing.rfind(' ', at - 1) + 1;
            plugAgain = "|Keyed|" + listing.substr(name, at - name) + "." + keyed.name;
        }
        const std::vector<double> back =
            listing.empty() ? std::vector<double>{} : HostKeyedValues(listing, plugAgain, error);
        if (std::getenv("RYX_ROAD_DEBUG"))
            std::fprintf(stderr, "export %s: imported again as %s, %zu values: %s\n", plug.c_str(), plugAgain.c_str(),
                         back.size(), error.c_str());
        if (back.size() == host.size() && HostKeyedSame(host, 1.0, [&](size_t t) { return back[t]; })) return "converted";
    }
    static const bool admitted = []
    {
        std::ifstream in(RYX_README);
        const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return readme.find("are exported with their value at the current time") != std::string::npos &&
               readme.find("travels as one opacity curve") != std::string::npos;
    }();
    const std::string said = run.out + run.err + run.log;
    const std::string leaf = plug.substr(plug.rfind('.') + 1);
    const std::string node = plug.substr(0, plug.rfind('.'));
    for (size_t at = said.find(node); at != std::string::npos; at = said.find(node, at + 1))
    {
        const std::string line = said.substr(at, said.find('\n', at) - at);
        const bool plugNamed = line.find(leaf) != std::string::npos ||
                               (!keyed.compound.empty() && line.find(keyed.compound + ":") != std::string::npos);
        if (plugNamed && admitted) return "named";
    }
    if (std::getenv("RYX_ROAD_DEBUG")) std::fprintf(stderr, "export %s said:\n%s\n", plug.c_str(), said.c_str());
    return plug + " keyed, not in the file and not named";
}

// The plug-in's export of the host's keyed attributes, host -> file, both builds: every keyable
// number of the node kinds the export carries; without RYX_SWEEP_FULL, the build 6.5 with a turn, a
// focal length and a transparency channel (one cell of each verdict).
TEST_F(ChannelSweep, ThePluginExportsEveryKeyableAttributeOfTheHostsKinds)
{
    SweepTable table(std::string("Plug-in builds × the host's keyed attributes") + (SweepTable::Full() ? "" : " (a slice)"),
                     "build");
    table.Holding({"comes back", "converted", "named"});
    const std::vector<HostKeyedAttribute> attributes = HostKeyedAttributes();
    ASSERT_GT(attributes.size(), 40u);
    for (const int build : {65, 60})
    {
        if (!SweepTable::Full() && build != 65) continue;
        for (size_t a = 0; a < attributes.size(); ++a)
        {
            const HostKeyedAttribute& keyed = attributes[a];
            const std::string column = std::string(keyed.kind->kind) + "." + keyed.name;
            if (!SweepTable::Full() && column != "transform.rotateX" && column != "camera.focalLength" &&
                column != "phong.transparencyR")
                continue;
            const std::string cell = HostExportTrip(build, keyed, Path("export_" + std::to_string(a)));
            const std::string row = std::to_string(build);
            table.Set(row, column, cell);
            EXPECT_TRUE(table.Passes(cell)) << row << " × " << column << ": " << cell;
        }
    }
}

} // namespace
