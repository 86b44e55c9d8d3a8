// The round trip of a pool of scenes through every exporter row and back through the importer row that
// reads it: the pool, and the write and read through a row. The scenes are captured, compared and
// classified by the outcome's verdict (io/tests/yryxoutcome.h): a difference passes where the format
// has no place for its aspect and the README's list says so ("no place"), or where the write's or the
// read's message names it ("named"); anything else fails. A take that comes back at another time is
// compared where it went, and its start is a difference that must be named in any format: the user's
// animation moved.
#pragma once

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxnurb.h"
#include "geometry/yryxtexture.h"
#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "io/ystreamoptionsmotion.h"
#include "io/ystreamoptionsryx.h"
#include "io/tests/yryxoutcome.h"
#include "plugin/tests/ryxsornroundtrip.h"
#include "plugin/tests/yryxsweep.h"
#include "scene/yryxentity.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxmarker.h"
#include "scene/yryxnode.h"
#include "scene/yryxnodelimits.h"
#include "scene/yryxopticalreference.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxskeleton.h"
#include "scene/yryxtakeinfo.h"
#include "scene/yryxtakenode.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace ryxroad
{
using namespace ryxsdk_600;
using namespace ryxoutcome;

// ---- the pool

// Every frame of the pool's takes is at 30 frames per second.
inline YTime RoadFrame(int frame)
{
    YTime period;
    period.SetTime(0, 0, 0, 1, 0, YTime::eMode30);
    return period * frame;
}

inline YRyxNode* RoadJoint(YRyxSdkManager& manager, YRyxNode* parent, const char* name, bool root)
{
    YRyxNode* joint = manager.CreateYRyxNode(name);
    YRyxSkeleton* skeleton = manager.CreateYRyxSkeleton();
    skeleton->SetSkeletonType(root ? YRyxSkeleton::eRoot : YRyxSkeleton::eLimbNode);
    joint->SetNodeAttribute(skeleton);
    parent->AddChild(joint);
    return joint;
}

// An optical marker under a marker set of its own, under the root; the marker.
inline YRyxNode* RoadMarker(YRyxSdkManager& manager, YRyxScene& scene, const char* setName, const char* name)
{
    YRyxNode* set = manager.CreateYRyxNode(setName);
    set->SetNodeAttribute(manager.CreateYRyxOpticalReference());
    scene.GetRootNode()->AddChild(set);
    YRyxNode* node = manager.CreateYRyxNode(name);
    YRyxMarker* marker = manager.CreateYRyxMarker();
    marker->SetType(YRyxMarker::eOpticalMarker);
    node->SetNodeAttribute(marker);
    set->AddChild(node);
    return node;
}

// A take of the scene spanning the frames, made current.
inline void RoadTake(YRyxScene& scene, const char* name, int first, int last)
{
    scene.GetGlobalTimeSettings()->SetTimeMode(YTime::eMode30);
    scene.CreateTake(name);
    scene.SetCurrentTake(name);
    YRyxTakeInfo info;
    info.mName = name;
    info.mLocalTimeSpan.Set(RoadFrame(first), RoadFrame(last));
    scene.SetTakeInfo(info);
}

// Keys at the frames with the values, cubic auto keys.
inline void RoadKeys(YFCurve* curve, const std::vector<std::pair<int, double>>& keys)
{
    if (!curve) return;
    if (!curve->KeyModifyBegin(int(keys.size()))) return;
    for (const auto& [frame, value] : keys)
    {
        YFCurveKey key;
        key.Set(RoadFrame(frame), value);
        curve->KeyAdd(RoadFrame(frame), key);
    }
    curve->KeyModifyEnd(int(keys.size()));
}

// Keys on every curve of the property's channel in the take (the holder's: a camera's and a light's
// channels are their node's), by the property's type: flags 0 and 1, whole numbers for integers and
// enumerations (both stepped), fractions for the rest (colours, factors, alpha and placements alike);
// the take's variant moves them. The count of curves keyed (none: the take holds no channel of it).
inline size_t RoadPropertyKeys(YRyxTakeNodeContainer& holder, YRyxTakeNode& take, YProperty& property, int variant)
{
    YFCurveNode* root = take.GetYFCurveNode();
    const std::string channel = holder.GetTakeChannelName(property.GetPropertyName());
    YFCurveNode* group = root ? root->FindRecursive(channel.c_str()) : nullptr;
    // a group of members may go by its name and data type ("BackgroundColor (Color)")
    for (int i = 0; root && !group && i < root->GetCount(); ++i)
        if (YFCurveNode* child = root->Get(i); child && std::string(child->GetName()).starts_with(channel + " ("))
            group = child;
    if (!group) return 0;
    std::vector<YFCurve*> curves;
    if (group->FCurveGet()) curves.push_back(group->FCurveGet());
    for (int m = 0; m < group->GetCount(); ++m)
        if (YFCurve* curve = group->Get(m) ? group->Get(m)->FCurveGet() : nullptr) curves.push_back(curve);
    const yPropertyType type = property.GetPropertyType();
    const bool stepped = type == ePropertyBool || type == ePropertyInt || type == ePropertyEnum;
    for (size_t m = 0; m < curves.size(); ++m)
    {
        if (type == ePropertyBool)
            RoadKeys(curves[m], {{10, 1.0}, {20 + variant, 0.0}, {40, 1.0}});
        else if (stepped)
            RoadKeys(curves[m], {{10, 1.0 + variant}, {20, 3.0}, {40, 2.0}});
        else
            RoadKeys(curves[m], {{10, 0.2 + 0.1 * double(m) + 0.05 * variant}, {20, 0.6}, {40, 0.4 - 0.1 * double(m)}});
        for (int k = 0; stepped && k < curves[m]->KeyGetCount(); ++k)
            curves[m]->KeySetInterpolation(k, YFCURVE_INTERPOLATION_CONSTANT);
    }
    return curves.size();
}

// The takes of a keyed scene: "Take 001" without keys, then "Run", "Last take" and "walk cycle", of
// other spans, each keyed by the keys with its variant (0, 1, 2); "walk cycle" current and not first.
// The object gets a take node of each where the scene's take calls pass over it (a character).
inline void RoadKeyedTakes(YRyxScene& scene, YRyxTakeNodeContainer* object,
                           const std::function<void(YRyxTakeNode&, int)>& keys)
{
    const struct
    {
        const char* name;
        int first, last;
        bool keyed;
    } takes[] = {{"Take 001", 0, 30, false}, {"Run", 5, 60, true}, {"Last take", 12, 40, true}, {"walk cycle", 10, 40, true}};
    int variant = 0;
    for (const auto& take : takes)
    {
        RoadTake(scene, take.name, take.first, take.last);
        if (object && !RoadTakeNodeOf(*object, take.name))
        {
            object->CreateTakeNode(take.name);
            object->SetCurrentTakeNode(take.name);
        }
        if (take.keyed)
            if (YRyxTakeNode* keyed = object ? object->GetCurrentTakeNode() : nullptr) keys(*keyed, variant++);
    }
}

// The SDK's copy of a keyed object against the object: each take's curves of the copy at the take's
// sample times; "comes back" or the first difference.
inline std::string RoadCopiedCurves(YRyxTakeNodeContainer& keyed, YRyxTakeNodeContainer& copy, const RoadTimes& times)
{
    for (int t = 0; t < keyed.GetTakeNodeCount(); ++t)
    {
        const std::string name = keyed.GetTakeNodeName(t);
        YRyxTakeNode* other = RoadTakeNodeOf(copy, name);
        if (!other) return "take \"" + name + "\" missing";
        const auto theirs = RoadCurves(other);
        for (const auto& [path, curve] : RoadCurves(keyed.GetTakeNode(t)))
        {
            const auto found = std::find_if(theirs.begin(), theirs.end(), [&](const auto& c) { return c.first == path; });
            if (found == theirs.end()) return "take \"" + name + "\": " + path + " missing";
            const auto sampled = times.find(name);
            if (sampled == times.end()) continue;
            for (const YTime& time : sampled->second)
                if (std::fabs(curve->Evaluate(time) - found->second->Evaluate(time)) > 1e-9)
                    return "take \"" + name + "\": " + path + " differs at " + std::to_string(time.GetSecondDouble()) + " s";
        }
    }
    return "comes back";
}

inline YRyxMesh* RoadQuad(YRyxSdkManager& manager, double size)
{
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    mesh->InitControlPoints(4);
    const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        mesh->GetControlPoints()[i] = YRyxVector4(corners[i][0] * size, 0.0, corners[i][1] * size, 1.0);
    mesh->BeginPolygon();
    for (int i : {0, 3, 2, 1})
        mesh->AddPolygon(i);
    mesh->EndPolygon();
    return mesh;
}

// A square of the size under the root at the place, with a material and, when an image is given, a
// texture of that image.
inline YRyxNode* RoadSquare(YRyxSdkManager& manager, YRyxScene& scene, const char* name, double size,
                            const YRyxVector4& at, const char* material, const char* texture = nullptr,
                            const std::string& image = "")
{
    YRyxNode* node = manager.CreateYRyxNode(name);
    YRyxMesh* mesh = RoadQuad(manager, size);
    mesh->InitMaterialIndices(YRyxLayerElement::eAllSame);
    mesh->AM(manager.CreateYRyxMaterial(material), 0);
    if (texture)
    {
        mesh->InitTextureIndices(YRyxLayerElement::eAllSame);
        YRyxTexture* made = manager.CreateYRyxTexture(texture);
        made->SetFileName(image.c_str());
        mesh->AT(made, 0);
    }
    node->SetNodeAttribute(mesh);
    node->SetDefaultT(at);
    scene.GetRootNode()->AddChild(node);
    return node;
}

// A skeleton whose joints each take another rotate order (every Euler order), a joint orient
// (pre-rotation), rotation and scaling pivots and offsets, keyed on all three rotations.
inline void BuildOrientScene(YRyxSdkManager& manager, YRyxScene& scene)
{
    YRyxNode* parent = scene.GetRootNode();
    const char* names[] = {"Pelvis", "Spine", "Neck", "Shoulder", "Elbow", "Wrist"};
    YRyxNode* joints[6] = {};
    for (int i = 0; i < 6; ++i)
    {
        YRyxNode* joint = RoadJoint(manager, parent, names[i], i == 0);
        joint->SetDefaultT(YRyxVector4(i == 0 ? 0.0 : 1.5 * i, i == 0 ? 90.0 : 8.0, 0.5 * i));
        joint->SetPivotState(YRyxNode::eSourceSet, YRyxNode::ePivotActive);
        joint->SetRotationActiveProperty(true);
        joint->SetRotationOrder(YRyxNode::eSourceSet, ERotationOrder(i));
        joint->SetPreRotation(YRyxNode::eSourceSet, YRyxVector4(5.0 * i - 10.0, 12.0, -7.0 + 3.0 * i));
        if (i % 2 == 1)
        {
            joint->SetRotationPivot(YRyxNode::eSourceSet, YRyxVector4(0.5, 1.0 * i, -0.25));
            joint->SetScalingPivot(YRyxNode::eSourceSet, YRyxVector4(0.25, 0.5, 0.75));
        }
        if (i == 3) joint->SetRotationOffset(YRyxNode::eSourceSet, YRyxVector4(0.0, 2.0, 1.0));
        joints[i] = parent = joint;
    }
    // a take made once the nodes are there gives each its take node
    RoadTake(scene, "Take 001", 0, 40);
    for (int i = 0; i < 6; ++i)
        if (YRyxTakeNode* take = joints[i]->GetCurrentTakeNode())
        {
            RoadKeys(take->GetEulerRotationX(), {{0, 10.0 + i}, {20, 40.0 - i}, {40, -15.0}});
            RoadKeys(take->GetEulerRotationY(), {{0, -5.0}, {20, 25.0 + 2 * i}, {40, 5.0}});
            RoadKeys(take->GetEulerRotationZ(), {{0, 3.0 * i}, {20, -30.0}, {40, 12.0}});
        }
}

// Limits on one axis only: a rotation minimum on X, a translation maximum on Y, a scaling minimum on
// Z, each on a joint of its own.
inline void BuildLimitScene(YRyxSdkManager& manager, YRyxScene& scene)
{
    YRyxNode* base = RoadJoint(manager, scene.GetRootNode(), "Base", true);
    YRyxNode* arm = RoadJoint(manager, base, "Arm", false);
    YRyxNode* slider = RoadJoint(manager, arm, "Slider", false);
    arm->SetDefaultT(YRyxVector4(0.0, 10.0, 0.0));
    slider->SetDefaultT(YRyxVector4(0.0, 5.0, 2.0));
    if (YRyxNodeLimits* limits = arm->GetLimits())
    {
        limits->mRotationLimits.SetLimitMinActive(true, false, false);
        limits->mRotationLimits.SetLimitMin(YRyxVector4(-45.0, 0.0, 0.0));
        limits->SetRotationLimitActive(true);
    }
    if (YRyxNodeLimits* limits = slider->GetLimits())
    {
        limits->mTranslationLimits.SetLimitMaxActive(false, true, false);
        limits->mTranslationLimits.SetLimitMax(YRyxVector4(0.0, 7.5, 0.0));
        limits->SetTranslationLimitActive(true);
        limits->mScalingLimits.SetLimitMinActive(false, false, true);
        limits->mScalingLimits.SetLimitMin(YRyxVector4(0.0, 0.0, 0.5));
        limits->SetScalingLimitActive(true);
    }
    RoadTake(scene, "Take 001", 0, 10);
    if (YRyxTakeNode* take = arm->GetCurrentTakeNode())
        RoadKeys(take->GetEulerRotationX(), {{0, -20.0}, {10, 30.0}});
}

// Curves of every tangent kind a key takes, auto keys between the others, on a joint and on a marker:
// keys every ten frames, so that the frames halfway between keys show each segment's shape.
inline void BuildTangentScene(YRyxSdkManager& manager, YRyxScene& scene)
{
    YRyxNode* spring = RoadJoint(manager, scene.GetRootNode(), "Spring", true);
    YRyxNode* tip = RoadJoint(manager, spring, "SpringTip", false);
    tip->SetDefaultT(YRyxVector4(0.0, 12.0, 0.0));
    YRyxNode* dot = RoadMarker(manager, scene, "Dots", "Dot");
    // One curve of auto, user, auto (of auto values of its own), bare break, weighted user, TCB and auto
    // keys; another of linear, constant, auto-break, auto, user-break (with velocities) and auto keys.
    const auto shape = [](YFCurve* curve, double scale)
    {
        if (!curve) return;
        const unsigned cubic = YFCURVE_INTERPOLATION_CUBIC;
        YFCurveKey keys[9];
        keys[0].Set(RoadFrame(0), 0.0 * scale, cubic, YFCURVE_TANGEANT_AUTO);
        keys[1].Set(RoadFrame(10), 10.0 * scale, cubic, YFCURVE_TANGEANT_USER, 3.0f, 3.0f);
        keys[2].Set(RoadFrame(20), 4.0 * scale, cubic, YFCURVE_TANGEANT_AUTO, 40.0f, -20.0f);
        keys[3].Set(RoadFrame(30), 8.0 * scale, cubic, YFCURVE_TANGEANT_BREAK, -2.0f, 5.0f);
        keys[4].Set(RoadFrame(40), -6.0 * scale, cubic, YFCURVE_TANGEANT_USER, 0.0f, 0.0f, YFCURVE_WEIGHTED_MASK,
                    0.2f, 0.5f);
        keys[5].SetTCB(RoadFrame(50), 2.0 * scale, 0.5f, -0.25f, 0.3f);
        keys[6].Set(RoadFrame(60), 5.0 * scale, cubic, YFCURVE_TANGEANT_AUTO);
        for (int i = 0; i < 7; ++i)
            curve->KeyAdd(keys[i].GetTime(), keys[i]);
    };
    const auto steps = [](YFCurve* curve)
    {
        if (!curve) return;
        YFCurveKey keys[7];
        keys[0].Set(RoadFrame(0), 1.0, YFCURVE_INTERPOLATION_LINEAR);
        keys[1].Set(RoadFrame(10), 6.0, YFCURVE_INTERPOLATION_CONSTANT);
        keys[2].Set(RoadFrame(20), -3.0, YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_AUTO_BREAK, 20.0f, -10.0f);
        keys[3].Set(RoadFrame(30), 2.0, YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_AUTO);
        keys[4].Set(RoadFrame(40), 9.0, YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_USER_BREAK, 1.0f, -1.0f,
                    YFCURVE_VELOCITY_MASK, YFCURVE_DEFAULT_WEIGHT, YFCURVE_DEFAULT_WEIGHT, 0.4f, 0.2f);
        keys[5].Set(RoadFrame(50), 0.0, YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_AUTO);
        keys[6].Set(RoadFrame(60), 4.0, YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_AUTO);
        for (int i = 0; i < 7; ++i)
            curve->KeyAdd(keys[i].GetTime(), keys[i]);
    };
    RoadTake(scene, "Take 001", 0, 60);
    if (YRyxTakeNode* take = spring->GetCurrentTakeNode())
    {
        shape(take->GetTranslationX(), 1.0);
        steps(take->GetTranslationZ());
        shape(take->GetEulerRotationZ(), 3.0);
    }
    if (YRyxTakeNode* take = tip->GetCurrentTakeNode()) steps(take->GetEulerRotationX());
    if (YRyxTakeNode* take = dot->GetCurrentTakeNode())
    {
        shape(take->GetTranslationX(), 2.0);
        steps(take->GetTranslationY());
        shape(take->GetTranslationZ(), -1.0);
    }
}

// Textures on meshes and a NURBS surface in one scene: a textured floor, a textured dome (a NURBS
// surface), then a poster of its own texture, and a mesh with a material alone.
inline void BuildTexturedScene(YRyxSdkManager& manager, YRyxScene& scene, const std::string& folder)
{
    const auto image = [&folder](const char* name)
    {
        const std::string path = folder + "/images/" + name;
        ryxsweep::WriteBytes(path, std::string("\x89PNG\r\n\x1a\n", 8) + name);
        return path;
    };
    RoadSquare(manager, scene, "Floor", 10.0, YRyxVector4(), "FloorPaint", "FloorWood", image("floor.png"));

    // a vault: quadratic across, straight along
    YRyxNode* dome = manager.CreateYRyxNode("Dome");
    YRyxNurb* nurb = manager.CreateYRyxNurb();
    nurb->SetOrder(3, 2);
    nurb->InitControlPoints(3, YRyxNurb::eOpen, 2, YRyxNurb::eOpen);
    const double uKnots[] = {0, 0, 0, 1, 1, 1}, vKnots[] = {0, 0, 1, 1};
    std::copy(std::begin(uKnots), std::end(uKnots), nurb->GetUKnotVector());
    std::copy(std::begin(vKnots), std::end(vKnots), nurb->GetVKnotVector());
    for (int i = 0; i < 6; ++i)
        nurb->GetControlPoints()[i] = YRyxVector4(1.5 * (i % 3), i % 3 == 1 ? 6.0 : 4.0, 3.0 * (i / 3), 1.0);
    nurb->SetStep(2, 1);
    nurb->AM(manager.CreateYRyxMaterial("DomePaint"), 0);
    YRyxTexture* sky = manager.CreateYRyxTexture("DomeSky");
    sky->SetFileName(image("sky.png").c_str());
    nurb->AT(sky, 0);
    for (int l = 0; l < nurb->GetLayerCount(); ++l)
        if (YRyxLayer* layer = nurb->GetLayer(l))
        {
            if (layer->GetMaterials()) layer->GetMaterials()->mMappingMode = YRyxLayerElement::eAllSame;
            if (layer->GetTextures()) layer->GetTextures()->mMappingMode = YRyxLayerElement::eAllSame;
        }
    dome->SetNodeAttribute(nurb);
    dome->SetDefaultT(YRyxVector4(2.0, 0.0, 2.0));
    scene.GetRootNode()->AddChild(dome);

    YRyxNode* poster = RoadSquare(manager, scene, "Poster", 2.0, YRyxVector4(0.0, 3.0, -1.0), "PosterPaint",
                                  "PosterPrint", image("poster.png"));
    poster->SetDefaultR(YRyxVector4(90.0, 0.0, 0.0));
    RoadSquare(manager, scene, "Plinth", 1.0, YRyxVector4(-4.0, 0.0, 1.0), "Stone");
}

// Two takes keyed differently, neither starting at 0; the second made is current.
inline void BuildTakesScene(YRyxSdkManager& manager, YRyxScene& scene)
{
    YRyxNode* walker = RoadJoint(manager, scene.GetRootNode(), "Walker", true);
    YRyxNode* leg = RoadJoint(manager, walker, "Leg", false);
    leg->SetDefaultT(YRyxVector4(0.0, -9.0, 0.0));
    RoadTake(scene, "Run", 12, 36);
    if (YRyxTakeNode* take = walker->GetCurrentTakeNode())
        RoadKeys(take->GetTranslationX(), {{12, 0.0}, {24, 40.0}, {36, 80.0}});
    if (YRyxTakeNode* take = leg->GetCurrentTakeNode())
        RoadKeys(take->GetEulerRotationX(), {{12, -30.0}, {24, 30.0}, {36, -30.0}});
    RoadTake(scene, "Walk", 6, 26);
    if (YRyxTakeNode* take = walker->GetCurrentTakeNode())
        RoadKeys(take->GetTranslationX(), {{6, 0.0}, {16, 5.0}, {26, 10.0}});
    if (YRyxTakeNode* take = leg->GetCurrentTakeNode())
        RoadKeys(take->GetEulerRotationX(), {{6, -10.0}, {16, 10.0}, {26, -10.0}});
}

// Nothing keyed and no take of the user's: a posed skeleton, a marker set and a mesh.
inline void BuildStillScene(YRyxSdkManager& manager, YRyxScene& scene)
{
    YRyxNode* stand = RoadJoint(manager, scene.GetRootNode(), "Stand", true);
    YRyxNode* boom = RoadJoint(manager, stand, "Boom", false);
    stand->SetDefaultT(YRyxVector4(1.0, 2.0, 3.0));
    boom->SetDefaultT(YRyxVector4(0.0, 6.0, 0.0));
    boom->SetDefaultR(YRyxVector4(0.0, 0.0, 30.0));
    RoadMarker(manager, scene, "Pins", "Pin")->SetDefaultT(YRyxVector4(4.0, 5.0, 6.0));
    RoadSquare(manager, scene, "Table", 3.0, YRyxVector4(-2.0, 1.0, 0.0), "Oak");
    scene.GetGlobalTimeSettings()->SetTimeMode(YTime::eMode30);
}

// The pool, in the tables' order.
enum RoadPool
{
    eRoadPoolMotion,   // the fault sweeps' scene: a keyed skeleton, keyed markers, a textured box
    eRoadPoolPlugin,   // the plug-in's file of a host rig (rotate orders, joint orients, keys)
    eRoadPoolOrients,  // joint orients, every rotate order, pivots
    eRoadPoolLimits,   // limits on one axis only
    eRoadPoolTangents, // every tangent kind, auto keys between the others
    eRoadPoolTextured, // textured meshes and a textured NURBS surface
    eRoadPoolTakes,    // two takes
    eRoadPoolStill,    // no animation
    eRoadPoolPluginStill, // the plug-in's file of a host rig without animation (one take, nothing keyed)
    eRoadPoolCount
};

inline const char* const kRoadPoolNames[eRoadPoolCount] = {
    "sweep scene",   "plug-in's file", "orients, orders, pivots", "one-axis limits",         "tangent kinds",
    "textured set",  "two takes",      "still",                   "plug-in's file, still"};

// Where the pool's scenes find their files: the sweep scene's texture, the folder of the textured
// set's images, and the RYX files the plug-in wrote of a host rig, keyed and still.
struct RoadPoolFiles
{
    std::string texture;
    std::string folder;
    std::string plugin;
    std::string pluginStill;
};

// ---- reading and writing through a row

// What one write said, and whether it wrote.
struct RoadWrite
{
    bool written = false;
    std::string error;
    std::string message;
};

// The options of a write: embedded media asked, a password given before or after Initialize, and
// anything else set on the row's option set.
struct RoadAsk
{
    bool embed = false;
    std::string password;
    bool passwordFirst = false;
    std::function<void(YStreamOptions*)> adjust;
};

inline RoadWrite RoadExport(YRyxSdkManager& manager, YRyxScene& scene, int row, const std::string& path,
                            const RoadAsk& ask = {})
{
    RoadWrite result;
    YStreamOptions* options = ryxsweep::RowOptions(manager, scene, row, path + ".skeleton.asf");
    YRyxExporter* exporter = manager.CreateYRyxExporter();
    if (!ask.password.empty() && ask.passwordFirst) exporter->SetPassword(ask.password.c_str());
    exporter->Initialize(path.c_str());
    if (!ask.password.empty() && !ask.passwordFirst) exporter->SetPassword(ask.password.c_str());
    exporter->SetFileFormat(row);
    if (ask.embed)
    {
        exporter->SetState(3, true);
        if (options && options->Is(YStreamOptionsRyx::ClassId))
            static_cast<YStreamOptionsRyx*>(options)->SetOption(YStreamOptionsRyx::eEmbedMedia, true);
    }
    if (ask.adjust) ask.adjust(options);
    result.written = exporter->Export(scene, options);
    if (!result.written) result.error = exporter->GetLastErrorString();
    YString message;
    exporter->GetMessage(message);
    result.message = message.ToChars();
    if (options) options->Destroy(0);
    manager.DestroyYRyxExporter(exporter);
    return result;
}

// What a read gave beside the scene: the take list the file gives the importer (the index a host
// imports by; of a file of no take list, the takes of the scene read) and the read's message.
struct RoadRead
{
    std::vector<std::string> takes;
    std::string message;
};

// Reads the file through the importer's row into the scene: "" or why not. An AMC file is read onto
// the skeleton of the ASF file the source scene writes (the skeleton a pipeline keeps beside it).
inline std::string RoadImport(YRyxSdkManager& manager, YRyxScene& scene, int exporterRow, const std::string& path,
                              YRyxScene* source, const RoadAsk& ask = {}, RoadRead* gave = nullptr)
{
    const int row = ryxsweep::ImporterRowOf(exporterRow);
    if (row < 0) return "no importer row reads it";
    YStreamOptions* options = nullptr;
    std::string skeleton;
    if (row == YRyxImporter::eAcclaimAmc)
    {
        if (!source) return "no skeleton to read onto";
        skeleton = path + ".skeleton.asf";
        if (!RoadExport(source->GetSdkManager(), *source, YRyxExporter::eAcclaimAsf, skeleton).written)
            return "no skeleton to read onto";
    }
    YRyxImporter* importer = manager.CreateYRyxImporter();
    importer->SetFileFormat(row);
    if (!ask.password.empty() && ask.passwordFirst) importer->SetPassword(ask.password.c_str());
    bool read = importer->Initialize(path.c_str());
    // the AMC file's own frames and rate (the options its importer gives) onto the skeleton
    if (!skeleton.empty())
    {
        options = read ? ryxsweep::AsfSkeletonOptions(manager, skeleton, importer->GetImportOptions()) : nullptr;
        std::filesystem::remove(skeleton);
    }
    if (!ask.password.empty() && !ask.passwordFirst) importer->SetPassword(ask.password.c_str());
    const bool native = row >= YRyxImporter::eRyxAscii && row <= YRyxImporter::eRyxEncrypted;
    if (gave && read && native)
        for (int i = 0; i < importer->GetTakeCount(); ++i)
            if (const YRyxTakeInfo* take = importer->GetTakeInfo(i)) gave->takes.push_back(take->mName.ToChars());
    read = read && importer->Import(scene, options);
    const std::string fault = read ? "" : std::string(importer->GetLastErrorString());
    if (gave)
    {
        YString message;
        importer->GetMessage(message);
        gave->message = message.ToChars();
        if (!native) gave->takes = RoadTakeNames(scene);
    }
    manager.DestroyYRyxImporter(importer);
    if (options) options->Destroy(0);
    return read || !fault.empty() ? fault : "not read";
}

// The pool's scene of that index; the take list of the file it was read from (none for a scene
// built here): the file's takes are the plain reference of a scene read.
inline std::vector<std::string> RoadBuildPoolScene(YRyxSdkManager& manager, YRyxScene& scene, int index,
                                                   const RoadPoolFiles& files)
{
    RoadRead gave;
    switch (index)
    {
    case eRoadPoolMotion: ryxsweep::BuildScene(manager, scene, files.texture); break;
    case eRoadPoolPlugin: RoadImport(manager, scene, YRyxExporter::eRyxBinary, files.plugin, nullptr, {}, &gave); break;
    case eRoadPoolOrients: BuildOrientScene(manager, scene); break;
    case eRoadPoolLimits: BuildLimitScene(manager, scene); break;
    case eRoadPoolTangents: BuildTangentScene(manager, scene); break;
    case eRoadPoolTextured: BuildTexturedScene(manager, scene, files.folder); break;
    case eRoadPoolTakes: BuildTakesScene(manager, scene); break;
    case eRoadPoolPluginStill:
        RoadImport(manager, scene, YRyxExporter::eRyxBinary, files.pluginStill, nullptr, {}, &gave);
        break;
    default: BuildStillScene(manager, scene); break;
    }
    return gave.takes;
}

} // namespace ryxroad

// A test of the pool's scenes: the folder readied for the sweeps (every format registered, the
// sweep scene's texture) and the plug-in's files of the host rig, keyed and still, written.
class RoadPoolTest : public RyxSornRoundTripTest
{
protected:
    void SetUp() override
    {
        RyxSornRoundTripTest::SetUp();
        if (HasFatalFailure()) return;
        m_texture = ryxsweep::PrepareFolder(m_dir);
        m_pool = {m_texture, m_dir, Path("plugin_rig.ryx"), Path("plugin_still.ryx")};
        Build(kRoundTripJointScene);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(ExportTo(m_pool.plugin)) << m_errors;
        Build(RoundTripStillJointScene());
        if (HasFatalFailure()) return;
        ASSERT_TRUE(ExportTo(m_pool.pluginStill)) << m_errors;
    }

    // The pool's scene; the take list of the file it was read from (none for a scene built here).
    std::vector<std::string> BuildPoolScene(ryxsdk_600::YRyxSdkManager& manager, ryxsdk_600::YRyxScene& scene,
                                            int index) const
    {
        return ryxroad::RoadBuildPoolScene(manager, scene, index, m_pool);
    }

    std::string m_texture;
    ryxroad::RoadPoolFiles m_pool;
};
