// The rigs of the rig sweep, as riggers build them with the SDK: a two-joint leg and a skinned strip
// bound away from the origin and turned, in each link mode and with weights summing to 1 and not, an
// associate model, a bone scaled unevenly at the bind, blend shapes at a default weight set through
// the geometry, and bind and rest poses; and the SDK's own copies of a rig (links copied, links
// turned into deformers and back, the mesh copied). The shared outcome (io/tests/yryxoutcome.h,
// RoadAddRig) judges them by the deformed points and the rig's own data.
#pragma once

#include "character/yryxcharacter.h"
#include "character/yryxpose.h"
#include "geometry/yryxdeformer.h"
#include "geometry/yryxlink.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxshape.h"
#include "plugin/tests/yryxroadsweep.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace ryxrig
{
using namespace ryxsdk_600;

// The rigs, in the table's order.
enum RigKind
{
    eRigNormalize,   // weights summing to 1, points in one to three links
    eRigLight,       // normalised, weights summing to 0.6
    eRigHeavy,       // normalised, weights summing to 1.3
    eRigTotalOne,    // total one, weights summing to 0.6: the rest stays at the bind
    eRigAdditive,    // additive, each link against an associate model
    eRigScaledBone,  // the lower bone scaled unevenly and turned at the bind
    eRigBlend,       // two shapes, one at a default weight of 40
    eRigBlendSkin,   // the shapes under a normalised skin
    eRigPoses,       // a bind pose of the leg and the strip, a rest pose of the knee in local matrices
    eRigBent,        // normalised, the knee bent since the bind
    eRigNormals,     // a shape that turns the normals as it moves the points
    eRigCharacter,   // normalised, the leg a character's with link offsets and a keyed weight
    eRigCount
};

inline const char* const kRigNames[eRigCount] = {"normalize 1", "normalize 0.6", "normalize 1.3", "total one 0.6",
                                                 "additive, associate", "unevenly scaled bone", "blend shapes",
                                                 "blend shapes, skinned", "bind and rest poses",
                                                 "bent since the bind", "shape turning normals",
                                                 "character, offsets, keyed weight"};

// The strip's points: two columns of four along the leg, in its own frame.
inline constexpr int kRigRows = 4;

inline YRyxNode* RigNode(YRyxSdkManager& manager, YRyxNode* parent, const char* name, const YRyxVector4& t,
                         const YRyxVector4& r, const YRyxVector4& s = YRyxVector4(1, 1, 1))
{
    YRyxNode* node = manager.CreateYRyxNode(name);
    node->SetDefaultT(t);
    node->SetDefaultR(r);
    node->SetDefaultS(s);
    parent->AddChild(node);
    return node;
}

inline YRyxMesh* RigStrip(YRyxSdkManager& manager)
{
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    mesh->InitControlPoints(2 * kRigRows);
    for (int row = 0; row < kRigRows; ++row)
        for (int column = 0; column < 2; ++column)
            mesh->GetControlPoints()[2 * row + column] = YRyxVector4(column - 0.5, -2.0 * row, 0.25 * row, 1.0);
    for (int row = 0; row + 1 < kRigRows; ++row)
    {
        mesh->BeginPolygon();
        for (int i : {2 * row, 2 * row + 1, 2 * row + 3, 2 * row + 2})
            mesh->AddPolygon(i);
        mesh->EndPolygon();
    }
    return mesh;
}

inline YRyxMatrix RigMatrix(const YRyxXMatrix& matrix)
{
    YRyxMatrix out;
    const double* from = matrix;
    std::copy(from, from + 16, out.mData);
    return out;
}

// A link of the geometry to the bone, bound where both stand now, with the weights by point.
inline YRyxLink* RigLink(YRyxSdkManager& manager, YRyxNode& skinned, YRyxNode& bone, YRyxLink::ELinkMode mode,
                         const std::vector<std::pair<int, double>>& weights, YRyxNode* associate = nullptr)
{
    YRyxLink* link = manager.CreateYRyxLink();
    link->SetLink(&bone);
    link->SetLinkMode(mode);
    for (const auto& [index, weight] : weights)
        link->AddControlPointIndex(index, weight);
    link->SetTransformMatrix(skinned.GetGlobalFromDefaultTake());
    link->SetTransformLinkMatrix(bone.GetGlobalFromDefaultTake());
    if (associate)
    {
        link->SetAssociateModel(associate);
        link->SetTransformAssociateModelMatrix(associate->GetGlobalFromDefaultTake());
    }
    skinned.GetGeometry()->AddLink(link);
    return link;
}

// The rig of the kind: under the root a skeleton "Hip" > "Knee" and the strip "Leg" beside it,
// bound away from the origin and turned.
inline void BuildRig(YRyxSdkManager& manager, YRyxScene& scene, int kind)
{
    // a take of the user's: the motion rows write its frames
    ryxroad::RoadTake(scene, "Take 001", 0, 10);
    YRyxNode* root = scene.GetRootNode();
    YRyxNode* hip = ryxroad::RoadJoint(manager, root, "Hip", true);
    hip->SetDefaultT(YRyxVector4(3.0, 10.0, -2.0));
    hip->SetDefaultR(YRyxVector4(0.0, 25.0, 0.0));
    YRyxNode* knee = ryxroad::RoadJoint(manager, hip, "Knee", false);
    knee->SetDefaultT(YRyxVector4(0.0, -4.0, 0.0));
    knee->SetDefaultR(YRyxVector4(0.0, 0.0, 20.0));
    if (kind == eRigScaledBone)
    {
        knee->SetDefaultR(YRyxVector4(10.0, 30.0, 20.0));
        knee->SetDefaultS(YRyxVector4(1.0, 2.0, 0.5));
    }
    YRyxNode* leg = RigNode(manager, root, "Leg", YRyxVector4(3.0, 10.0, -2.0), YRyxVector4(0.0, 25.0, 5.0));
    YRyxMesh* mesh = RigStrip(manager);
    leg->SetNodeAttribute(mesh);

    if (kind == eRigBlend || kind == eRigBlendSkin)
    {
        for (const char* name : {"Bulge", "Twist"})
        {
            YRyxShape* shape = manager.CreateYRyxShape();
            shape->InitControlPoints(2 * kRigRows);
            for (int i = 0; i < 2 * kRigRows; ++i)
            {
                YRyxVector4 p = mesh->GetControlPoints()[i];
                if (name[0] == 'B' && i >= 2 && i < 6) p[2] += 1.5;
                if (name[0] == 'T') p[0] += 0.4 * (i / 2);
                shape->GetControlPoints()[i] = p;
            }
            mesh->AddShape(shape, name);
        }
        mesh->SetDefaultShape(0, 40.0);
    }
    if (kind == eRigNormals)
    {
        // the strip faces +Z; the shape bends its lower rows forward and turns their normals down
        mesh->InitNormals(2 * kRigRows);
        YRyxShape* shape = manager.CreateYRyxShape();
        shape->InitControlPoints(2 * kRigRows);
        shape->InitNormals(2 * kRigRows);
        for (int i = 0; i < 2 * kRigRows; ++i)
        {
            mesh->GetNormals()[i] = YRyxVector4(0.0, 0.0, 1.0, 0.0);
            const bool lower = i >= 4;
            YRyxVector4 p = mesh->GetControlPoints()[i];
            if (lower) p[2] += 1.0;
            shape->GetControlPoints()[i] = p;
            shape->GetNormals()[i] = lower ? YRyxVector4(0.0, -0.8, 0.6, 0.0) : YRyxVector4(0.0, 0.0, 1.0, 0.0);
        }
        mesh->AddShape(shape, "Bend");
        mesh->SetDefaultShape(0, 25.0);
        return;
    }
    if (kind == eRigBlend) return;

    const int n = 2 * kRigRows;
    const double total = kind == eRigLight || kind == eRigTotalOne ? 0.6 : kind == eRigHeavy ? 1.3 : 1.0;
    YRyxLink::ELinkMode mode = kind == eRigTotalOne ? YRyxLink::eTotal1
                               : kind == eRigAdditive ? YRyxLink::eAdditive
                                                      : YRyxLink::eNormalize;
    // the upper rows follow the hip, the lower the knee, the middle ones both
    std::vector<std::pair<int, double>> upper, lower;
    for (int i = 0; i < n; ++i)
    {
        const double share = double(i / 2) / double(kRigRows - 1);
        if (share < 1.0) upper.emplace_back(i, total * (1.0 - share));
        if (share > 0.0) lower.emplace_back(i, total * share);
    }
    YRyxNode* hold = nullptr;
    if (kind == eRigAdditive)
    {
        // a joint of the leg's own, as riggers hold a cluster's frame
        hold = ryxroad::RoadJoint(manager, hip, "Hold", false);
        hold->SetDefaultT(YRyxVector4(1.0, 2.0, 3.0));
        hold->SetDefaultR(YRyxVector4(0.0, 0.0, 15.0));
    }
    RigLink(manager, *leg, *hip, mode, upper, hold);
    RigLink(manager, *leg, *knee, mode, lower, hold);
    if (kind == eRigBent) knee->SetDefaultR(YRyxVector4(0.0, 10.0, 55.0));
    if (kind == eRigCharacter)
    {
        // the hip and the knee as the character's hips and left leg, each with offsets, and its
        // weight keyed from 100 to 40 in the take
        YRyxCharacter* hero = scene.GetCharacter(scene.CreateCharacter("Hero"));
        int id = 0;
        for (const auto& [part, bone, offset] : {std::tuple{"Hips", hip, 1.0}, std::tuple{"LeftLeg", knee, -2.0}})
        {
            YRyxCharacterLink link;
            link.mNode = bone;
            link.mOffsetT = YRyxVector4(offset, 0.5, 0.0, 1.0);
            link.mOffsetR = YRyxVector4(0.0, 10.0 * offset, 5.0, 1.0);
            link.mOffsetS = YRyxVector4(1.0, 1.0, 1.5, 1.0);
            if (YRyxCharacter::GetCharacterNodeIdFromNodeName(part, &id)) hero->SetCharacterLink(id, link);
        }
        if (hero->CreateTakeNode("Take 001")) hero->SetCurrentTakeNode("Take 001");
        YRyxTakeNode* take = hero->GetCurrentTakeNode();
        YFCurveNode* channel = take && take->GetYFCurveNode() ? take->GetYFCurveNode()->FindRecursive("Weight") : nullptr;
        if (YFCurve* weight = channel ? channel->FCurveGet() : nullptr; weight && weight->KeyModifyBegin(2))
        {
            weight->KeySet(0, YTime(0), 100.0f);
            weight->KeySet(1, YTime(YTime::kTicksPerSecond / 3), 40.0f);
            weight->KeyModifyEnd(2);
        }
    }

    if (kind != eRigPoses) return;
    YRyxPose* bind = manager.CreateYRyxPose("LegBind", true);
    for (YRyxNode* node : {hip, knee, leg})
        bind->Add(node->GetName(), RigMatrix(node->GetGlobalFromDefaultTake()));
    scene.AddPose(bind);
    YRyxPose* rest = manager.CreateYRyxPose("KneeRest", false);
    YRyxXMatrix local;
    local.SetTRS(YRyxVector4(0.0, -4.0, 0.0), YRyxVector4(0.0, 0.0, 45.0), YRyxVector4(1, 1, 1));
    rest->Add(knee->GetName(), RigMatrix(local), true);
    scene.AddPose(rest);
}

// The SDK's copies of a rig, each made in place on the scene.
enum RigCopy
{
    eRigCopyLinks,     // each link replaced by a copy of it
    eRigCopyDeformers, // each link turned into a cluster deformer and back
    eRigCopyMesh,      // the mesh copied and copied back
    eRigCopyCount
};

inline const char* const kRigCopyNames[eRigCopyCount] = {"link copy", "deformer and back", "mesh copy"};

inline void CopyRig(YRyxSdkManager& manager, YRyxScene& scene, int copy)
{
    YRyxNode* leg = scene.GetRootNode()->FindChild("Leg");
    YRyxMesh* mesh = leg ? leg->GetMesh() : nullptr;
    if (!mesh) return;
    if (copy == eRigCopyMesh)
    {
        // a copy made and copied back over the node's own mesh
        YRyxMesh* made = manager.CreateYRyxMesh();
        *made = *mesh;
        *mesh = *made;
        manager.DestroyYRyxNodeAttribute(made);
        return;
    }
    const int count = mesh->GetLinkCount();
    std::vector<YRyxLink*> made;
    for (int l = 0; l < count; ++l)
    {
        YRyxLink* link = mesh->GetLink(l);
        YRyxLink* again = manager.CreateYRyxLink();
        if (copy == eRigCopyLinks)
            *again = *link;
        else
        {
            YRyxDeformer* cluster = manager.CreateYRyxDeformer("Cluster", "Cluster");
            *cluster = *link;
            *again = *cluster;
            manager.DestroyYRyxDeformer(cluster);
            // the nodes are the connections' (as a reader connects them)
            again->SetLink(link->GetLink());
            again->SetAssociateModel(link->GetAssociateModel());
        }
        made.push_back(again);
    }
    for (int l = count - 1; l >= 0; --l)
        manager.DestroyYRyxLink(mesh->RemoveLink(l));
    for (YRyxLink* link : made)
        mesh->AddLink(link);
}

} // namespace ryxrig
