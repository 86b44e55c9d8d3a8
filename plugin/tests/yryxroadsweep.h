// The round trip of a pool of scenes through every exporter row and back through the importer row that
// reads it. A scene is captured as entries (a node's kind, parent, transform, pivots, rotate order,
// joint orient, limits, points, materials, textures, its curves and world placement sampled in each
// take; the takes, their spans and the time mode), each of one aspect. Two captures compare into
// differences, and each difference is classified:
//   "comes back"  nothing differs;
//   "no place"    the aspect has no place in the format: no read of the format's files (the pool's files
//                 the row wrote, the corpus and the project's own samples of that extension) ever gave
//                 it (a node kind, or a value other than a new object's);
//   "named"       the write's message names the node and the aspect, and the README's list of what the
//                 project does not do names the format and the aspect;
//   anything else is what differs, failing. A take that comes back at another time is compared where it
//   went, and its start is a difference that must be named in any format: the user's animation moved.
#pragma once

#include "fcurve/yfcurve.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxnurb.h"
#include "geometry/yryxtexture.h"
#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "io/ystreamoptionsmotion.h"
#include "io/ystreamoptionsryx.h"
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

// ---- reading and writing through a row

// What one write said, and whether it wrote.
struct RoadWrite
{
    bool written = false;
    std::string error;
    std::string message;
};

// The options of a write: embedded media asked, a password given before or after Initialize.
struct RoadAsk
{
    bool embed = false;
    std::string password;
    bool passwordFirst = false;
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
    result.written = exporter->Export(scene, options);
    if (!result.written) result.error = exporter->GetLastErrorString();
    YString message;
    exporter->GetMessage(message);
    result.message = message.ToChars();
    if (options) options->Destroy(0);
    manager.DestroyYRyxExporter(exporter);
    return result;
}

// Reads the file through the importer's row into the scene: "" or why not. An AMC file is read onto
// the skeleton of the ASF file the source scene writes (the skeleton a pipeline keeps beside it).
inline std::string RoadImport(YRyxSdkManager& manager, YRyxScene& scene, int exporterRow, const std::string& path,
                              YRyxScene* source, const RoadAsk& ask = {})
{
    const int row = ryxsweep::ImporterRowOf(exporterRow);
    if (row < 0) return "no importer row reads it";
    YStreamOptions* options = nullptr;
    if (row == YRyxImporter::eAcclaimAmc)
    {
        if (!source) return "no skeleton to read onto";
        const std::string skeleton = path + ".skeleton.asf";
        if (!RoadExport(source->GetSdkManager(), *source, YRyxExporter::eAcclaimAsf, skeleton).written)
            return "no skeleton to read onto";
        options = ryxsweep::SkeletonOptions(manager, skeleton);
    }
    YRyxImporter* importer = manager.CreateYRyxImporter();
    importer->SetFileFormat(row);
    if (!ask.password.empty() && ask.passwordFirst) importer->SetPassword(ask.password.c_str());
    bool read = importer->Initialize(path.c_str());
    if (!ask.password.empty() && !ask.passwordFirst) importer->SetPassword(ask.password.c_str());
    read = read && importer->Import(scene, options);
    const std::string fault = read ? "" : std::string(importer->GetLastErrorString());
    manager.DestroyYRyxImporter(importer);
    if (options) options->Destroy(0);
    return read || !fault.empty() ? fault : "not read";
}

// ---- where a node stands

inline YRyxTakeNode* RoadTakeNode(YRyxNode& node, const std::string& name)
{
    for (int i = 0; i < node.GetTakeNodeCount(); ++i)
        if (name == node.GetTakeNodeName(i)) return node.GetTakeNode(i);
    return nullptr;
}

inline YFCurve* RoadChannel(YRyxTakeNode& take, int channel)
{
    static const char* const names[] = {"T", "R", "S"};
    static const char* const axes[] = {"X", "Y", "Z"};
    return take.GetYFCurve("Transform", names[channel / 3], axes[channel % 3]);
}


// A placement in the world, points as columns: p' = m p.
struct RoadPlacement
{
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    RoadPlacement operator*(const RoadPlacement& b) const
    {
        RoadPlacement out;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
            {
                out.m[r][c] = 0.0;
                for (int k = 0; k < 4; ++k)
                    out.m[r][c] += m[r][k] * b.m[k][c];
            }
        return out;
    }
    static RoadPlacement Move(const YRyxVector4& by, double sign = 1.0)
    {
        RoadPlacement out;
        for (int i = 0; i < 3; ++i)
            out.m[i][3] = sign * by[i];
        return out;
    }
    static RoadPlacement Scale(const YRyxVector4& by)
    {
        RoadPlacement out;
        for (int i = 0; i < 3; ++i)
            out.m[i][i] = by[i];
        return out;
    }
    static RoadPlacement Turn(int axis, double degrees)
    {
        RoadPlacement out;
        const double a = degrees * 3.14159265358979323846 / 180.0;
        const int i = (axis + 1) % 3, j = (axis + 2) % 3;
        out.m[i][i] = out.m[j][j] = std::cos(a);
        out.m[j][i] = std::sin(a);
        out.m[i][j] = -std::sin(a);
        return out;
    }
    // The rotation of the angles, its first axis turning first ("XYZ": X, then Y, then Z).
    static RoadPlacement Euler(const YRyxVector4& angles, ERotationOrder order)
    {
        static const int axes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
        const int* turns = axes[order >= eEulerXYZ && order <= eEulerZYX ? int(order) : 0];
        return Turn(turns[2], angles[turns[2]]) * Turn(turns[1], angles[turns[1]]) * Turn(turns[0], angles[turns[0]]);
    }
    RoadPlacement Transposed() const
    {
        RoadPlacement out;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                out.m[r][c] = m[c][r];
        return out;
    }
    YRyxVector4 Apply(const YRyxVector4& point) const
    {
        YRyxVector4 out;
        for (int r = 0; r < 3; ++r)
            out[r] = m[r][0] * point[0] + m[r][1] * point[1] + m[r][2] * point[2] + m[r][3];
        return out;
    }
};

// The node's placement in its parent with the translation, rotation and scaling given: every part a
// host applies (offsets, pivots, pre- and post-rotation, the rotate order) in the host's order. A
// rotation space for the limits only (as a motion reader gives its joints) turns nothing: the host
// takes neither its pre- and post-rotation nor its order.
inline RoadPlacement RoadLocal(YRyxNode& node, const YRyxVector4& t, const YRyxVector4& r, const YRyxVector4& s)
{
    const YRyxNode::EPivotSet set = YRyxNode::eSourceSet;
    const bool space = !node.GetUseRotationSpaceForLimitOnly(set);
    ERotationOrder order = eEulerXYZ;
    if (space) node.GetRotationOrder(set, order);
    const YRyxVector4 pre = space ? node.GetPreRotation(set) : YRyxVector4();
    const YRyxVector4 post = space ? node.GetPostRotation(set) : YRyxVector4();
    const YRyxVector4 rotationPivot = node.GetRotationPivot(set);
    const YRyxVector4 scalingPivot = node.GetScalingPivot(set);
    return RoadPlacement::Move(t) * RoadPlacement::Move(node.GetRotationOffset(set)) *
           RoadPlacement::Move(rotationPivot) * RoadPlacement::Euler(pre, eEulerXYZ) *
           RoadPlacement::Euler(r, order) * RoadPlacement::Euler(post, eEulerXYZ).Transposed() *
           RoadPlacement::Move(rotationPivot, -1.0) * RoadPlacement::Move(node.GetScalingOffset(set)) *
           RoadPlacement::Move(scalingPivot) * RoadPlacement::Scale(s) *
           RoadPlacement::Move(scalingPivot, -1.0);
}

// The node's placement in the world at the time of the take (null: as the node stands).
inline RoadPlacement RoadWorld(YRyxNode& node, YRyxScene& scene, const std::string* take, YTime time)
{
    RoadPlacement world;
    for (YRyxNode* at = &node; at && at != scene.GetRootNode(); at = at->GetParent())
    {
        YRyxVector4 trs[3];
        at->GetDefaultT(trs[0]);
        at->GetDefaultR(trs[1]);
        trs[2] = YRyxVector4(1.0, 1.0, 1.0);
        at->GetDefaultS(trs[2]);
        // a take's curve without keys holds its value throughout, as the host imports it
        if (YRyxTakeNode* takeNode = take ? RoadTakeNode(*at, *take) : nullptr)
            for (int c = 0; c < 9; ++c)
                if (YFCurve* curve = RoadChannel(*takeNode, c))
                    trs[c / 3][c % 3] = curve->KeyGetCount() > 0 ? curve->Evaluate(time) : curve->GetValueD();
        world = RoadLocal(*at, trs[0], trs[1], trs[2]) * world;
    }
    return world;
}

// ---- the capture

struct RoadEntry
{
    std::string aspect;
    std::string node; // "" for the scene's own entries
    std::string text;
    std::vector<double> numbers;
    bool set = false; // holds something a new object does not
};

using RoadCapture = std::map<std::string, RoadEntry>;

// The times each take is sampled at: its keys, the frames halfway between them and the span's ends.
using RoadTimes = std::map<std::string, std::vector<YTime>>;

inline const char* RoadKind(YRyxNode& node)
{
    static const char* const kinds[] = {"shape", "null",  "marker", "skeleton", "mesh",
                                        "nurbs", "patch", "camera", "camera switcher", "light", "optical reference"};
    YRyxNodeAttribute* attribute = node.GetNodeAttribute();
    if (!attribute) return "null";
    const int type = int(attribute->GetAttributeType());
    return type >= 0 && type < int(std::size(kinds)) ? kinds[type] : "other";
}

inline std::vector<std::string> RoadTakeNames(YRyxScene& scene)
{
    YArrayTemplate<YString*> list;
    scene.FillTakeNameArray(list);
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        if (YString(*list[i]).CompareNoCase("Default") != 0) names.push_back(list[i]->ToChars());
        delete list[i];
    }
    return names;
}

inline void RoadAddVector(std::vector<double>& numbers, const YRyxVector4& value)
{
    for (int i = 0; i < 3; ++i)
        numbers.push_back(value[i]);
}

inline bool RoadAnyNonZero(const std::vector<double>& numbers)
{
    return std::any_of(numbers.begin(), numbers.end(), [](double v) { return std::fabs(v) > 1e-12; });
}

// The sample times of every take of the scene: every key time, the time halfway between each two
// following ones, and the ends of the take's span.
inline RoadTimes RoadSampleTimes(YRyxScene& scene)
{
    RoadTimes times;
    for (const std::string& take : RoadTakeNames(scene))
    {
        std::set<long long> at;
        if (const YRyxTakeInfo* info = scene.GetTakeInfo(YString(take.c_str())))
        {
            at.insert(info->mLocalTimeSpan.GetStart().Get());
            at.insert(info->mLocalTimeSpan.GetStop().Get());
        }
        for (int n = 0; n < scene.GetEntity()->GetNodeCount(); ++n)
        {
            YRyxNode* node = scene.GetEntity()->GetNode(n);
            YRyxTakeNode* takeNode = node ? RoadTakeNode(*node, take) : nullptr;
            for (int c = 0; takeNode && c < 9; ++c)
                if (YFCurve* curve = RoadChannel(*takeNode, c))
                    for (int k = 0; k < curve->KeyGetCount(); ++k)
                        at.insert(curve->KeyGetTime(k).Get());
        }
        std::vector<YTime>& list = times[take];
        for (auto it = at.begin(); it != at.end(); ++it)
        {
            list.push_back(YTime(*it));
            if (auto next = std::next(it); next != at.end()) list.push_back(YTime(*it + (*next - *it) / 2));
        }
    }
    return times;
}

// The scene as entries. Takes are named as the times name them: a take of another name, when the
// scene has a single one and the times' current take is not among its takes, stands for that take
// (a format of one take writes the current one).
inline RoadCapture RoadCaptureScene(YRyxScene& scene, const RoadTimes& times, const std::string& current,
                                    const std::map<std::string, long long>& shifts = {})
{
    RoadCapture capture;
    const auto add = [&capture](const std::string& key, const char* aspect, const std::string& node) -> RoadEntry&
    {
        RoadEntry& entry = capture[key];
        entry.aspect = aspect;
        entry.node = node;
        return entry;
    };
    const std::vector<std::string> takes = RoadTakeNames(scene);
    std::map<std::string, std::string> label; // the scene's take -> the name it stands for
    for (const std::string& take : takes)
        label[take] = take;
    if (takes.size() == 1 && !times.count(takes[0]) && times.count(current)) label[takes[0]] = current;

    std::vector<std::string> named;
    for (const auto& [take, as] : label)
        named.push_back(as);
    std::sort(named.begin(), named.end());
    RoadEntry& takeList = add("|takes", "take", "");
    for (const std::string& name : named)
        takeList.text += name + ";";
    takeList.set = named.size() > 1;
    for (const auto& [take, as] : label)
        if (const YRyxTakeInfo* info = scene.GetTakeInfo(YString(take.c_str())))
        {
            RoadEntry& span = add("|span " + as, "start", "");
            span.numbers = {double(info->mLocalTimeSpan.GetStart().Get()), double(info->mLocalTimeSpan.GetStop().Get())};
            span.set = span.numbers[0] != 0.0;
        }
    RoadEntry& mode = add("|time mode", "rate", "");
    mode.numbers = {double(int(scene.GetGlobalTimeSettings()->GetTimeMode()))};
    mode.set = true;

    YRyxEntity* entity = scene.GetEntity();
    for (int n = 0; n < entity->GetNodeCount(); ++n)
    {
        YRyxNode* node = entity->GetNode(n);
        if (!node || node == scene.GetRootNode()) continue;
        const std::string name = node->GetNameWithoutNameSpacePrefix().ToChars();
        const std::string at = name + "|";
        RoadEntry& kind = add(at + "node", "node", name);
        kind.numbers = {double(n)}; // the node's place in the scene's order
        kind.text = RoadKind(*node);
        kind.set = true;
        // the ancestors, nearest first: a reader may add a node above (a file's own root), which the
        // comparison passes over
        RoadEntry& parent = add(at + "parent", "hierarchy", name);
        for (YRyxNode* up = node->GetParent(); up && up != scene.GetRootNode(); up = up->GetParent())
            parent.text += std::string(up->GetNameWithoutNameSpacePrefix().ToChars()) + "/";
        parent.set = !parent.text.empty();
        YRyxVector4 value;
        RoadEntry& transform = add(at + "transform", "transform", name);
        RoadAddVector(transform.numbers, node->GetDefaultT(value));
        RoadAddVector(transform.numbers, node->GetDefaultR(value));
        RoadAddVector(transform.numbers, node->GetDefaultS(value));
        for (size_t i = 6; i < 9; ++i)
            transform.numbers[i] -= 1.0; // no scaling reads 0
        transform.set = RoadAnyNonZero(transform.numbers);
        RoadEntry& pivots = add(at + "pivots", "pivot", name);
        RoadAddVector(pivots.numbers, node->GetRotationOffset(YRyxNode::eSourceSet));
        RoadAddVector(pivots.numbers, node->GetRotationPivot(YRyxNode::eSourceSet));
        RoadAddVector(pivots.numbers, node->GetScalingOffset(YRyxNode::eSourceSet));
        RoadAddVector(pivots.numbers, node->GetScalingPivot(YRyxNode::eSourceSet));
        pivots.set = RoadAnyNonZero(pivots.numbers);
        ERotationOrder order = eEulerXYZ;
        node->GetRotationOrder(YRyxNode::eSourceSet, order);
        RoadEntry& orderEntry = add(at + "rotate order", "rotate order", name);
        orderEntry.numbers = {double(int(order))};
        orderEntry.set = order != eEulerXYZ;
        RoadEntry& orient = add(at + "orient", "joint orient", name);
        RoadAddVector(orient.numbers, node->GetPreRotation(YRyxNode::eSourceSet));
        RoadAddVector(orient.numbers, node->GetPostRotation(YRyxNode::eSourceSet));
        orient.set = RoadAnyNonZero(orient.numbers);
        if (const YRyxNodeLimits* limits = node->GetLimits())
        {
            RoadEntry& entry = add(at + "limits", "limit", name);
            const std::pair<bool, const YRyxLimits*> all[] = {{limits->GetTranslationLimitActive(), &limits->mTranslationLimits},
                                                              {limits->GetRotationLimitActive(), &limits->mRotationLimits},
                                                              {limits->GetScalingLimitActive(), &limits->mScalingLimits}};
            for (const auto& [active, limit] : all)
                for (int axis = 0; axis < 3; ++axis)
                {
                    const bool min = active && limit->mMinActive[axis];
                    const bool max = active && limit->mMaxActive[axis];
                    entry.text += std::string(min ? "1" : "0") + (max ? "1" : "0");
                    entry.numbers.push_back(min ? limit->GetLimitMin()[axis] : 0.0);
                    entry.numbers.push_back(max ? limit->GetLimitMax()[axis] : 0.0);
                    entry.set = entry.set || min || max;
                }
        }
        if (YRyxGeometry* geometry = node->GetGeometry())
        {
            // where the points stand in the world and the area their faces cover: a writer may bake the
            // node's placement into the points, give each face corner a point of its own or cut faces
            // into triangles; how many corners the faces have is an aspect of its own
            RoadEntry& points = add(at + "points", "geometry", name);
            RoadEntry& polygons = add(at + "polygons", "polygon", name);
            const RoadPlacement world = RoadWorld(*node, scene, nullptr, YTime(0));
            std::set<std::vector<double>> corners;
            double area = 0.0;
            YRyxMesh* mesh = node->GetMesh();
            for (int p = 0; mesh && p < mesh->GetPolygonCount(); ++p)
            {
                std::vector<YRyxVector4> face;
                for (int v = 0; v < mesh->GetPolygonSize(p); ++v)
                    if (const int i = mesh->GetPolygonVertex(p, v); i >= 0 && i < mesh->GetControlPointsCount())
                        face.push_back(world.Apply(mesh->GetControlPoints()[i]));
                for (size_t v = 2; v < face.size(); ++v)
                {
                    const YRyxVector4 a = face[v - 1] - face[0], b = face[v] - face[0];
                    const double x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
                    area += std::sqrt(x * x + y * y + z * z) / 2.0;
                }
                polygons.text += std::to_string(face.size()) + " ";
                polygons.set = polygons.set || face.size() > 3;
                for (const YRyxVector4& corner : face)
                    corners.insert({std::round(corner[0] * 1e4) / 1e4, std::round(corner[1] * 1e4) / 1e4,
                                    std::round(corner[2] * 1e4) / 1e4});
            }
            for (int i = 0; !mesh && i < geometry->GetControlPointsCount(); ++i)
            {
                const YRyxVector4 corner = world.Apply(geometry->GetControlPoints()[i]);
                corners.insert({corner[0], corner[1], corner[2]});
            }
            for (const std::vector<double>& corner : corners)
                points.numbers.insert(points.numbers.end(), corner.begin(), corner.end());
            points.numbers.push_back(area);
            points.set = true;
            RoadEntry& materials = add(at + "materials", "material", name);
            RoadEntry& textures = add(at + "textures", "texture", name);
            for (int l = 0; l < geometry->GetLayerCount(); ++l)
            {
                for (int i = 0; i < geometry->GMC(unsigned(l)); ++i)
                    if (YRyxMaterial* material = geometry->GM(i, unsigned(l)))
                        materials.text += std::string(material->GetNameWithoutNameSpacePrefix().ToChars()) + ";";
                for (int i = 0; i < geometry->GTC(unsigned(l)); ++i)
                    if (YRyxTexture* texture = geometry->GT(i, unsigned(l)))
                        textures.text += std::filesystem::path(texture->GetFileName()).filename().string() + ";";
            }
            materials.set = !materials.text.empty();
            textures.set = !textures.text.empty();
        }
        // the placement as the node stands, which stands in for the takes' where no take came back
        // (a geometry's, by its points)
        if (!node->GetGeometry())
        {
            RoadEntry& world = add(at + "rest world", "placement", name);
            RoadEntry& turn = add(at + "rest turn", "orientation", name);
            const RoadPlacement placement = RoadWorld(*node, scene, nullptr, YTime(0));
            for (int r = 0; r < 3; ++r)
            {
                world.numbers.push_back(placement.m[r][3]);
                for (int c = 0; c < 3; ++c)
                    turn.numbers.push_back(placement.m[r][c]);
            }
            world.set = turn.set = true;
        }
        for (const auto& [take, as] : label)
        {
            const auto sample = times.find(as);
            YRyxTakeNode* takeNode = RoadTakeNode(*node, take);
            if (sample == times.end()) continue;
            // a take that came back at another time is sampled where its times went
            const auto shift = shifts.find(as);
            const long long by = shift == shifts.end() ? 0 : shift->second;
            bool animated = false;
            for (int c = 0; c < 9 && takeNode; ++c)
            {
                YFCurve* curve = RoadChannel(*takeNode, c);
                if (!curve || curve->KeyGetCount() == 0) continue;
                animated = true;
                static const char* const channels[] = {"TX", "TY", "TZ", "RX", "RY", "RZ", "SX", "SY", "SZ"};
                RoadEntry& entry = add(at + "curve " + as + " " + channels[c], "animation", name);
                for (YTime time : sample->second)
                    entry.numbers.push_back(curve->Evaluate(YTime(time.Get() + by)));
                entry.set = true;
            }
            // the world placement; a node that moves in the take (or under one that does) is animation
            for (YRyxNode* above = node->GetParent(); above && !animated; above = above->GetParent())
                if (YRyxTakeNode* aboveTake = RoadTakeNode(*above, take))
                    for (int c = 0; c < 9 && !animated; ++c)
                        if (YFCurve* curve = RoadChannel(*aboveTake, c); curve && curve->KeyGetCount() > 0)
                            animated = true;
            RoadEntry& world = add(at + "world " + as, animated ? "animation" : "placement", name);
            RoadEntry& turn = add(at + "turn " + as, "orientation", name);
            for (YTime time : sample->second)
            {
                const RoadPlacement placement = RoadWorld(*node, scene, &take, YTime(time.Get() + by));
                for (int r = 0; r < 3; ++r)
                {
                    world.numbers.push_back(placement.m[r][3]);
                    for (int c = 0; c < 3; ++c)
                        turn.numbers.push_back(placement.m[r][c]);
                }
            }
            world.set = turn.set = true;
        }
    }
    return capture;
}

// How far each take of the first capture starts from where it started in the before capture, in time
// units: the takes whose start moved.
inline std::map<std::string, long long> RoadShifts(const RoadCapture& before, const RoadCapture& after)
{
    std::map<std::string, long long> shifts;
    for (const auto& [key, entry] : before)
        if (const auto found = after.find(key); key.starts_with("|span ") && found != after.end() &&
                                                found->second.numbers.at(0) != entry.numbers.at(0))
            shifts[key.substr(6)] = (long long)(found->second.numbers.at(0) - entry.numbers.at(0));
    return shifts;
}

// ---- differences and their classes

struct RoadDifference
{
    std::string aspect;
    std::string place; // what the format must have a place for: the aspect, or "node " and the kind
    std::string node;
    std::string text;
};

inline std::string RoadNumber(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 4);
    return std::string(text, result.ptr);
}

// The differences of after from before: a node that did not come back (once, for all its entries), an
// entry missing or whose text differs, or whose numbers differ by more than 0.01 and 1e-5 of the
// entry's largest magnitude (motion files keep single precision). A node's curves are not compared
// when its frame (pivots, rotate order, orient) came back otherwise: its world placement tells whether
// the motion came back.
// The capture with the names of its nodes that are not the before capture's given those of the before
// capture's nodes of the same kind that did not come back by name, in the order of the scenes (a format
// may keep no name of a kind, or give some a name of its own); each such name is a difference.
inline RoadCapture RoadMatched(const RoadCapture& before, const RoadCapture& given, std::vector<RoadDifference>& out)
{
    std::map<std::string, std::map<double, std::string>> missing, extra; // kind -> order -> name
    for (const auto& [key, entry] : before)
        if (entry.aspect == "node" && !given.count(key)) missing[entry.text][entry.numbers.at(0)] = entry.node;
    for (const auto& [key, entry] : given)
        if (entry.aspect == "node" && !before.count(key)) extra[entry.text][entry.numbers.at(0)] = entry.node;
    std::map<std::string, std::string> names; // given -> before
    for (const auto& [kind, list] : missing)
    {
        auto other = extra[kind].begin();
        for (auto it = list.begin(); it != list.end() && other != extra[kind].end(); ++it, ++other)
        {
            names[other->second] = it->second;
            out.push_back({"name", "name " + kind, it->second, it->second + " (" + kind + ") came back named " + other->second});
        }
    }
    if (names.empty()) return given;
    const auto rename = [&names](const std::string& name)
    {
        const auto found = names.find(name);
        return found == names.end() ? name : found->second;
    };
    RoadCapture matched;
    for (const auto& [key, entry] : given)
    {
        RoadEntry copy = entry;
        copy.node = rename(entry.node);
        if (entry.aspect == "hierarchy")
        {
            copy.text.clear();
            for (size_t start = 0, end; (end = entry.text.find('/', start)) != std::string::npos; start = end + 1)
                copy.text += rename(entry.text.substr(start, end - start)) + "/";
        }
        matched[entry.node.empty() ? key : copy.node + key.substr(entry.node.size())] = copy;
    }
    return matched;
}

inline std::vector<RoadDifference> RoadCompare(const RoadCapture& before, const RoadCapture& given)
{
    std::vector<RoadDifference> out;
    const RoadCapture after = RoadMatched(before, given, out);
    std::set<std::string> lost;
    std::set<std::string> reframed;
    const auto differs = [](const RoadEntry& a, const RoadEntry& b, std::string& what)
    {
        if (a.text != b.text)
        {
            what = "\"" + a.text.substr(0, 60) + "\" came back \"" + b.text.substr(0, 60) + "\"";
            return true;
        }
        if (a.numbers.size() != b.numbers.size())
        {
            what = std::to_string(a.numbers.size()) + " values came back " + std::to_string(b.numbers.size());
            return true;
        }
        double scale = 0.0;
        for (double v : a.numbers)
            scale = std::max(scale, std::fabs(v));
        size_t worst = a.numbers.size();
        double by = 0.0;
        for (size_t k = 0; k < a.numbers.size(); ++k)
            if (const double d = std::fabs(a.numbers[k] - b.numbers[k]); !(d <= 0.01 + 1e-5 * scale) && !(d <= by))
                worst = k, by = std::isnan(d) ? 1e300 : d;
        if (worst == a.numbers.size()) return false;
        what = RoadNumber(a.numbers[worst]) + " came back " + RoadNumber(b.numbers[worst]) + " (value " +
               std::to_string(worst) + ", " + RoadNumber(by) + " off)";
        return true;
    };
    for (const auto& [key, entry] : before)
    {
        if (entry.aspect != "pivot" && entry.aspect != "rotate order" && entry.aspect != "joint orient") continue;
        const auto found = after.find(key);
        std::string what;
        if (found == after.end() || differs(entry, found->second, what)) reframed.insert(entry.node);
    }
    // the takes that did not come back at all, and the take a take's entry belongs to
    std::set<std::string> lostTakes;
    for (const auto& [key, entry] : before)
        if (key.starts_with("|span ") && !after.count(key)) lostTakes.insert(key.substr(6));
    const auto takeOf = [](const std::string& key)
    {
        for (const char* part : {"|world ", "|turn ", "|curve "})
            if (const size_t at = key.find(part); at != std::string::npos)
            {
                const std::string rest = key.substr(at + std::string(part).size());
                return std::string(part) == "|curve " ? rest.substr(0, rest.rfind(' ')) : rest;
            }
        return key.starts_with("|span ") ? key.substr(6) : std::string();
    };
    // nodes whose placement in the world came back at every sample of every take that came back
    // (of every take, when none did): how their local transform is made up (translation, rotation,
    // orient, order, pivots, the curves) may be the format's own, and a difference there is one the
    // format has no place for
    const bool takeBack =
        std::any_of(before.begin(), before.end(),
                    [&after](const auto& entry)
                    { return entry.first.starts_with("|span ") && after.count(entry.first); });
    // the placement as the node stands is compared only then
    const auto rest = [](const std::string& key)
    { return key.find("|rest world") != std::string::npos || key.find("|rest turn") != std::string::npos; };
    std::set<std::string> misplaced;
    for (const auto& [key, entry] : before)
        if (const bool take =
                key.find("|world ") != std::string::npos || key.find("|turn ") != std::string::npos;
            takeBack ? take && !lostTakes.count(takeOf(key))
                     : rest(key) || (take && !before.count(entry.node + "|rest world")))
        {
            const auto found = after.find(key);
            std::string what;
            if (found == after.end() || differs(entry, found->second, what)) misplaced.insert(entry.node);
        }
    const auto local = [](const std::string& aspect, const std::string& key)
    {
        return aspect == "transform" || aspect == "pivot" || aspect == "rotate order" || aspect == "joint orient" ||
               key.find("|curve ") != std::string::npos;
    };
    // a node that did not come back, or came back of another kind, is one difference
    for (const auto& [key, entry] : before)
    {
        if (entry.aspect != "node") continue;
        const auto found = after.find(key);
        if (found == after.end())
            out.push_back({"node", "node " + entry.text, entry.node, entry.node + " (" + entry.text + ") did not come back"});
        else if (found->second.text != entry.text)
            out.push_back({"node", "node " + entry.text, entry.node,
                           entry.node + " (" + entry.text + ") came back a " + found->second.text});
        else
            continue;
        lost.insert(entry.node);
    }
    for (const auto& [key, entry] : before)
    {
        if (entry.aspect == "node" || (!entry.node.empty() && lost.count(entry.node)) ||
            (takeBack && rest(key)))
            continue;
        if (entry.aspect == "animation" && key.find("|curve ") != std::string::npos && reframed.count(entry.node))
            continue;
        const auto found = after.find(key);
        std::string what;
        if (found == after.end())
        {
            // a take's entry that did not come back is the take's; of a take that did not come back
            // at all, the take's alone, whatever node it keyed
            const bool takeLost = key.find("|curve ") != std::string::npos || key.find("|world ") != std::string::npos ||
                                  key.find("|turn ") != std::string::npos || key.starts_with("|span ");
            out.push_back({takeLost ? "take" : entry.aspect, takeLost ? "take" : entry.aspect,
                           takeLost && lostTakes.count(takeOf(key)) ? takeOf(key) : entry.node,
                           key + " did not come back"});
            continue;
        }
        if (entry.aspect == "hierarchy")
        {
            const std::string was = entry.text.substr(0, entry.text.find('/'));
            std::string is;
            for (size_t start = 0, end; (end = found->second.text.find('/', start)) != std::string::npos; start = end + 1)
                if (const std::string up = found->second.text.substr(start, end - start); before.count(up + "|node"))
                {
                    is = up;
                    break;
                }
            if (was != is && !lost.count(was))
                out.push_back({entry.aspect, entry.aspect, entry.node,
                               key + ": under \"" + was + "\" came back under \"" + is + "\""});
            continue;
        }
        if (differs(entry, found->second, what))
            out.push_back({entry.aspect,
                           local(entry.aspect, key) && !misplaced.count(entry.node) ? "placed otherwise" : entry.aspect,
                           entry.node, key + ": " + what});
    }
    return out;
}

// What a format has a place for, from what its reader gave: every aspect of an entry that held
// something a new object does not. Kinds and names are learnt only from a round trip (the written scene
// as `written`): a node kind where the scene's nodes of that kind came back, by any name, and its names
// where one came back by its name; materials and textures where a geometry's came back by their names.
// A file of another writer gives no names to compare with, and its reader may make a kind of what the
// scene holds otherwise (a camera's target).
inline void RoadAddPlaces(std::set<std::string>& places, const RoadCapture& capture, const RoadCapture* written)
{
    for (const auto& [key, entry] : capture)
    {
        if (entry.aspect == "node" || entry.aspect == "material" || entry.aspect == "texture")
        {
            const auto was = written ? written->find(key) : RoadCapture::const_iterator();
            if (written && was != written->end() && was->second.text == entry.text && !entry.text.empty())
                places.insert(entry.aspect == "node" ? "name " + entry.text : entry.aspect);
            // a kind the written scene held came back, by its names or by others
            if (written && entry.aspect == "node" &&
                std::any_of(written->begin(), written->end(), [&entry](const auto& other)
                            { return other.second.aspect == "node" && other.second.text == entry.text; }))
                places.insert("node " + entry.text);
            continue;
        }
        if (entry.set) places.insert(entry.aspect);
        // a take of its own span and keys is a place for takes, whatever their count
        if (key.starts_with("|span ") && entry.set) places.insert("take");
    }
}

// The words a message or the README uses for an aspect.
inline std::vector<std::string> RoadWords(const std::string& aspect)
{
    static const std::map<std::string, std::vector<std::string>> words = {
        {"hierarchy", {"parent", "hierarch"}},
        {"transform", {"transform", "translat", "rotat", "scal"}},
        {"pivot", {"pivot"}},
        {"rotate order", {"rotate order", "rotation order", "rotation orders", "rotate orders"}},
        {"joint orient", {"orient", "pre-rotation"}},
        {"limit", {"limit"}},
        {"geometry", {"point", "vert"}},
        {"polygon", {"polygon", "face", "triang"}},
        {"material", {"material"}},
        {"texture", {"texture"}},
        {"animation", {"key", "curve", "anim", "tangent", "motion"}},
        {"placement", {"world", "position", "place"}},
        {"orientation", {"turn", "axis", "axes", "frame", "orient"}},
        {"take", {"take"}},
        {"name", {"name"}},
        {"start", {"start"}},
        {"rate", {"frame rate", "time mode"}},
    };
    if (aspect.starts_with("node ")) return {aspect.substr(5)};
    if (aspect.starts_with("name ")) return {"name"};
    const auto found = words.find(aspect);
    return found == words.end() ? std::vector<std::string>{aspect} : found->second;
}

inline std::string RoadLower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// True when the name stands in the text as a word of its own.
inline bool RoadHasName(const std::string& text, const std::string& name)
{
    auto part = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t at = text.find(name); !name.empty() && at != std::string::npos; at = text.find(name, at + 1))
        if ((at == 0 || !part(text[at - 1])) && (at + name.size() == text.size() || !part(text[at + name.size()])))
            return true;
    return false;
}

// The bullets of the README's "What it does not do".
inline const std::vector<std::string>& RoadReadmeBullets()
{
    static const std::vector<std::string> bullets = []
    {
        std::vector<std::string> out;
        std::ifstream in(RYX_README);
        bool inside = false;
        for (std::string line; std::getline(in, line);)
        {
            if (line.starts_with("## ")) inside = line == "## What it does not do";
            if (!inside) continue;
            if (line.starts_with("- "))
                out.push_back(line.substr(2));
            else if (!out.empty() && line.starts_with("  "))
                out.back() += " " + line.substr(2);
        }
        return out;
    }();
    return bullets;
}

// The words the README calls the row's format by: its extension in capitals, and for a RYX row its
// version ("version 5").
inline std::vector<std::string> RoadFormatWords(int row)
{
    std::string extension = YRyxExporter::GetFileFormatExtension(row);
    for (char& c : extension)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    std::vector<std::string> words = {extension};
    if (extension == "RYX")
    {
        const std::string description = YRyxExporter::GetFileFormatDescription(row);
        int major = 0, minor = 0, revision = 0;
        YRyxIO::GetCurrentVersion(major, minor, revision);
        const size_t digit = description.find_first_of("0123456789");
        words.push_back("version " + (digit == std::string::npos ? std::to_string(major) : description.substr(digit, 1)));
    }
    return words;
}

// True when a bullet of the README names the format and one of the aspect's words.
inline bool RoadReadmeSays(int row, const std::string& aspect)
{
    const std::vector<std::string> formats = RoadFormatWords(row);
    const std::vector<std::string> words = RoadWords(aspect);
    for (const std::string& bullet : RoadReadmeBullets())
    {
        const std::string lower = RoadLower(bullet);
        const bool format = std::any_of(formats.begin(), formats.end(),
                                        [&](const std::string& f) { return RoadHasName(bullet, f); });
        if (format && std::any_of(words.begin(), words.end(),
                                  [&](const std::string& w) { return lower.find(w) != std::string::npos; }))
            return true;
    }
    return false;
}

// True when a line of the message names the node (none for the scene's entries) and the aspect.
inline bool RoadMessageNames(const std::string& message, const RoadDifference& difference)
{
    const std::vector<std::string> words = RoadWords(difference.place);
    std::istringstream lines(message);
    for (std::string line; std::getline(lines, line);)
    {
        if (!difference.node.empty() && !RoadHasName(line, difference.node)) continue;
        const std::string lower = RoadLower(line);
        if (difference.aspect == "node" ||
            std::any_of(words.begin(), words.end(), [&](const std::string& w) { return lower.find(w) != std::string::npos; }))
            return true;
    }
    return false;
}

// A cell of the table: "comes back", "named", "no place", or the first failing difference (and how
// many there are).
inline std::string RoadClassify(int row, const std::vector<RoadDifference>& differences, const std::set<std::string>& places,
                                const std::string& message)
{
    if (differences.empty()) return "comes back";
    const auto said = [&](const RoadDifference& difference)
    { return RoadMessageNames(message, difference) && RoadReadmeSays(row, difference.place); };
    // nodes whose placement in the world differs only as the write said: how their local transform is
    // made up may be the format's own, as for a node whose placement came back
    std::map<std::string, bool> placedAsSaid;
    for (const RoadDifference& difference : differences)
        if (difference.text.find("|world ") != std::string::npos ||
            difference.text.find("|turn ") != std::string::npos ||
            difference.text.find("|rest ") != std::string::npos)
        {
            const auto [at, made] = placedAsSaid.emplace(difference.node, true);
            at->second = at->second && (!places.count(difference.place) || said(difference));
        }
    const auto ownLocal = [&placedAsSaid](const RoadDifference& difference)
    {
        const auto found = placedAsSaid.find(difference.node);
        return found != placedAsSaid.end() && found->second &&
               (difference.aspect == "transform" || difference.aspect == "pivot" ||
                difference.aspect == "rotate order" || difference.aspect == "joint orient" ||
                difference.text.find("|curve ") != std::string::npos);
    };
    bool named = false;
    std::vector<std::string> failing;
    const char* debug = std::getenv("RYX_ROAD_DEBUG"); // every difference and its class, on the error output
    for (const RoadDifference& difference : differences)
    {
        const bool placed = !places.count(difference.place) || ownLocal(difference);
        if (debug)
            std::fprintf(stderr, "road %s: [%s] %s\n", YRyxExporter::GetFileFormatDescription(row),
                         placed && difference.aspect != "start" ? "no place"
                         : said(difference)                     ? "named"
                                                                : "failing",
                         difference.text.c_str());
        // a take moved in time moves the user's animation: said, or failing, whatever the format holds
        if (placed && difference.aspect != "start") continue;
        if (said(difference))
        {
            named = true;
            continue;
        }
        failing.push_back(difference.text);
    }
    if (failing.empty()) return named ? "named" : "no place";
    return failing.front() + (failing.size() > 1 ? " (+" + std::to_string(failing.size() - 1) + " more)" : "");
}

} // namespace ryxroad
