// The import's preparation of the SDK scene before host nodes exist: pre/post helper joints of old
// files, the two pivot sets fitted to what a host transform holds, the bad-scale warning, merged
// normals, helper roots and the world transform (master scale and up axis).
#include "foundation/ryxlogfile.h"
#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvefilterconstantkeyreducer.h"
#include "fcurve/yfcurvefiltermatrixconverter.h"
#include "foundation/yryxxmatrix.h"
#include "foundation/yhelpers.h"
#include "geometry/yryxmesh.h"
#include "io/yryxwrittenframes.h"
#include "io/yryxwrittennumbers.h"
#include "plugin/ryxsorndialog.h"
#include "plugin/ryxsornimport.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/ryxsornwalk.h"
#include "plugin/sornutility.h"
#include "scene/yryxlight.h"
#include "scene/yryxnodeattribute.h"
#include "scene/yryxnodefinder.h"
#include "scene/yryxnodelimits.h"
#include "scene/yryxtakenode.h"

#include <cmath>
#include <string>
#include <unordered_set>
#include <vector>

using namespace ryxsdk_600;

namespace
{
RyxSornUserParams* PivotParams()
{
    return RyxSornUserParams::Instance();
}

// Pre- and post-rotations in the rotation order codes of YPTRotationOrder.
int PivotOrderCode(ERotationOrder order)
{
    // The table is indexed by the enum value, 0 to 6, so order 2 gives code 4. A value outside
    // that range must not reach the table and gets code 0, the same as order 0.
    static const int kCodes[7] = {0, 2, 4, 6, 8, 10, 12};
    return order >= 0 && order <= 6 ? kCodes[order] : 0;
}

// Only the first three components count; the fourth is ignored, so kZeroPivot with its fourth
// component of 1 is not above any tolerance from 0 to 1. The comparison is strict: a value equal
// to the tolerance does not count.
bool AnyAbove(const YRyxVector4& v, double tolerance)
{
    return std::fabs(v.mData[0]) > tolerance || std::fabs(v.mData[1]) > tolerance ||
           std::fabs(v.mData[2]) > tolerance;
}

// Takes null as a curve without keys, so callers can pass a take's curves on without testing them
// first.
bool HasKeys(YFCurve* curve)
{
    return curve && curve->KeyGetCount() > 0;
}

// A log line holds no line-break marks: each "\n" pair of a dialog text becomes a blank.
std::string LogText(const std::string& text)
{
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // The mark is two characters in the text itself, a backslash and an n, not a real line
        // break. Both are consumed here, so "a\nb" written that way becomes "a b". A backslash at
        // the very end of the text, or before another letter, is copied as it is.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n')
        {
            line += ' ';
            ++i;
        }
        else
            line += text[i];
    }
    // Dialog texts often end in a mark, which has just become a blank; it is cut off here together
    // with other blanks at the end. A text of nothing but marks and blanks comes out empty.
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

// Used as "no pivot", "no offset" and "no rotation" alike by the methods below.
const YRyxVector4 kZeroPivot(0.0, 0.0, 0.0, 1.0);
} // namespace

void RyxSornImport::EnablePivotUse(YRyxNode* root)
{
    RyxSornWalkSubtree(root,
                       [&](YRyxNode* node)
                       {
                           node->SetPivotState(YRyxNode::eSourceSet, YRyxNode::ePivotActive);
                           node->SetPivotState(YRyxNode::eDestinationSet, YRyxNode::ePivotActive);
                           return true;
                       });
}

// Clears the rotation pivot and the rotation offset together, in the source set only. Scaling
// pivots and the destination set stay as they are, so a later SetSornPivotsRecursive copies the
// cleared values from set 0 to set 1.
void RyxSornImport::RemoveRotationPivot(YRyxNode* root)
{
    RyxSornWalkSubtree(root,
                       [&](YRyxNode* node)
                       {
                           node->SetRotationPivot(YRyxNode::eSourceSet, kZeroPivot);
                           node->SetRotationOffset(YRyxNode::eSourceSet, kZeroPivot);
                           return true;
                       });
}

// The same clearing as RemoveRotationPivot, but a node merged into the scene keeps its pivot and
// offset. A node that is not a RyxSornNode cannot be merged and is cleared as well.
void RyxSornImport::RemoveRotationPivotOnNotPresentNode(YRyxNode* root)
{
    RyxSornWalkSubtree(root,
                       [&](YRyxNode* node)
                       {
                           auto* sornNode = dynamic_cast<RyxSornNode*>(node);
                           if (!sornNode || !sornNode->mMerged)
                           {
                               node->SetRotationPivot(YRyxNode::eSourceSet, kZeroPivot);
                               node->SetRotationOffset(YRyxNode::eSourceSet, kZeroPivot);
                           }
                           return true;
                       });
}

// Only reports; neither the nodes nor their curves are changed. Helper joints are recognised by a
// mark in their name, and "__Pre_" is tested first, so a name holding both marks is checked as a
// pre-rotation joint only. The two kinds are judged differently: a pre joint may hold constant
// rotation keys, a post joint may hold no keys at all. Each take that fails gives its own report.
void RyxSornImport::ValidatePreAndPostJoints(YRyxNode* root)
{
    RyxSornWalkSubtree(
        root,
        [&](YRyxNode* node)
        {
            const std::string name = node->GetNameWithoutNameSpacePrefix().ToChars();
            const bool show = PivotParams()->GetBoolParam(RyxSornUserParams::kImportShowUI);
            // The dialog gets one running text with its line-break marks, while the log gets the
            // pieces as separate lines, the tail passed through LogText because it is the piece
            // that holds a mark.
            auto report = [&](const std::string& head, const std::string& logHead, const std::string& tail) {
                Report("RYX import error", {logHead, name, LogText(tail)}, head + name + tail, show);
            };
            if (name.find("__Pre_") != std::string::npos)
            {
                for (int t = 0; t < node->GetTakeNodeCount(); ++t)
                {
                    YRyxTakeNode* take = node->GetTakeNode(t);
                    if (!take) continue;
                    YFCurve* curves[3] = {take->GetEulerRotationX(), take->GetEulerRotationY(),
                                          take->GetEulerRotationZ()};
                    if (!HasKeys(curves[0]) && !HasKeys(curves[1]) && !HasKeys(curves[2])) continue;
                    bool animated = false;
                    for (YFCurve* curve : curves)
                    {
                        if (!curve) continue;
                        YFCurve copy;
                        // The filter removes keys, so it works on a copy; applied to the take's
                        // own curve it would change the animation that is imported later.
                        copy.CopyFrom(*curve, true);
                        YFCurveFilterConstantKeyReducer reducer;
                        // With the first and last keys not protected, a curve that stays at one
                        // value can shrink below two keys. More than one key left therefore means
                        // that the rotation really changes. Were the end keys kept, a constant
                        // curve with two keys would still count as animated.
                        reducer.SetKeepFirstAndLastKeys(false);
                        reducer.Apply(copy);
                        if (copy.KeyGetCount() > 1) animated = true;
                    }
                    if (animated)
                        report("KeyFrames found in the rotation channel for node: ",
                               "KeyFrames found in the rotation channel for node",
                               " , \\n Keyframing rotation in a PreRotation node can lead to undefined "
                               "behavior.");
                }
            }
            else if (name.find("__Post_") != std::string::npos)
            {
                for (int t = 0; t < node->GetTakeNodeCount(); ++t)
                {
                    YRyxTakeNode* take = node->GetTakeNode(t);
                    if (!take) continue;
                    YFCurve* curves[9] = {
                        take->GetTranslationX(),   take->GetTranslationY(),   take->GetTranslationZ(),
                        take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ(),
                        take->GetScaleX(),         take->GetScaleY(),         take->GetScaleZ()};
                    // One key on one of the nine channels is enough here, even if its value never
                    // changes.
                    bool keyed = false;
                    for (YFCurve* curve : curves)
                        keyed = keyed || HasKeys(curve);
                    if (keyed)
                        report("KeyFrames found in an animation channel for node: ",
                               "KeyFrames found in an animation channel for node: ",
                               " , \\n Keyframing animation in a PostRotation node can lead to undefined "
                               "behavior.");
                }
            }
            return true;
        });
}

// Fills set 1 with what a host transform or joint can hold, while set 0 keeps describing the node
// as the file does, apart from the turn given to cameras and lights. What set 1 lacks has to be
// baked into the animation by the conversion between the sets. Rotation limits do not survive such
// resampling, so they are switched off and reported wherever it becomes necessary.
void RyxSornImport::SetSornPivotsRecursive(YRyxNode* root)
{
    RyxSornWalkSubtree(
        root,
        [&](YRyxNode* node)
        {
            constexpr auto kSet0 = YRyxNode::eSourceSet;
            constexpr auto kSet1 = YRyxNode::eDestinationSet;
            const std::string name = node->GetNameWithoutNameSpacePrefix().ToChars();
            const bool show = PivotParams()->GetBoolParam(RyxSornUserParams::kImportShowUI);
            auto report = [&](const std::string& message, std::vector<std::string> lines)
            {
                for (std::string& line : lines)
                    line = LogText(line);
                Report("RYX import error", lines, message, show);
            };
            const char* dropped =
                "Since the node also has rotation limits, those limits cannot be applied due to "
                "the resampling and will be "
                "dropped\\n";

            YRyxNodeLimits* limits = node->GetLimits();
            // Asked anew at each use, because the steps below may switch the limits off. "limited"
            // is narrower: it also wants at least one single limit to be set, and it is cleared by
            // hand once the limits are dropped for a pre-rotation.
            auto rotationLimitsActive = [&] { return limits && limits->GetRotationLimitActive(); };
            bool limited = rotationLimitsActive() && limits->mRotationLimits.GetLimitSomethingActive();
            node->SetPivotState(kSet0, YRyxNode::ePivotActive);
            node->SetPivotState(kSet1, YRyxNode::ePivotActive);
            ERotationOrder order = eEulerXYZ;
            node->GetRotationOrder(kSet0, order);

            // Cameras and lights aim down another axis than the host's.
            const YRyxNodeAttribute* attribute = node->GetNodeAttribute();
            const bool camera = attribute && attribute->GetAttributeType() == YRyxNodeAttribute::eCamera;
            // as the export turns them: a point light keeps its rotation
            const YRyxLight* lightAttribute =
                attribute && attribute->GetAttributeType() == YRyxNodeAttribute::eLight ? node->GetLight()
                                                                                        : nullptr;
            const bool light = lightAttribute && lightAttribute->GetLightType() != YRyxLight::ePoint;
            // A camera or light with a target is left alone, since its aim comes from the target.
            // The others get a fixed turn combined with their post-rotation: 90 degrees about X
            // for a light, 90 about Y for a camera. It is written to set 0 before the sets are
            // compared and copied below, so those steps already see the turned value.
            if ((camera || light) && !node->GetTarget())
            {
                const YPTRotationOrder rotationOrder{PivotOrderCode(order)};
                const YRyxVector4& post = node->GetPostRotation(kSet0);
                YgeRMatrix postMatrix, fixedMatrix, product;
                rotationOrder.V2M(postMatrix, YgeRVector{post.mData[0], post.mData[1], post.mData[2], 0.0});
                YPTRotationOrder{0}.V2M(fixedMatrix,
                                        light ? YgeRVector{90.0, 0.0, 0.0} : YgeRVector{0.0, 90.0, 0.0});
                YmRR(product.mData, fixedMatrix.mData, postMatrix.mData);
                YgeRVector angles;
                // in Euler XYZ, as the pivots read every post-rotation
                YPTRotationOrder{0}.M2V(angles, product);
                node->SetPostRotation(kSet0, YRyxVector4(angles.X, angles.Y, angles.Z, 1.0));
            }

            if (node->GetUseRotationSpaceForLimitOnly(kSet0))
            {
                const bool modified = AnyAbove(node->GetPreRotation(kSet0), 1e-6) ||
                                      AnyAbove(node->GetPostRotation(kSet0), 1e-6) || order != eEulerXYZ;
                // Limits are dropped only if they would have an effect and the rotation space
                // differs from plain XYZ without pre- or post-rotation. A node with limits in an
                // unmodified space keeps them, as nothing is lost by the reset that follows.
                if (modified && rotationLimitsActive() && limits->mRotationLimits.GetLimitSomethingActive())
                {
                    const std::string text =
                        " Node " + name +
                        " has the option UseLimitsForRotationSpaceOnly enabled and has a modified "
                        "rotation space.\\n This is not supported by Sorn, rotation limits for this "
                        "node will be dropped \\n";
                    report(text, {text});
                    limits->SetRotationLimitActive(false);
                }
                // Both sets get the same plain rotation space. Resetting set 1 alone would leave a
                // difference between the sets, and the conversion would bake into the animation a
                // rotation meant for the limits only.
                for (auto set : {kSet0, kSet1})
                {
                    node->SetPreRotation(set, kZeroPivot);
                    node->SetPostRotation(set, kZeroPivot);
                    node->SetRotationOrder(set, eEulerXYZ);
                }
            }
            else
            {
                // Without rotation limits the host gets none: the conversion into set 1 bakes set 0's
                // rotation into the animation, so set 0 keeps what the file holds.
                node->SetPostRotation(kSet1,
                                      rotationLimitsActive() ? node->GetPostRotation(kSet0) : kZeroPivot);
                // The host places a joint by its pivots as it does any transform: a joint keeps
                // them too, or they would count twice, baked into its animation as well.
                node->SetRotationPivot(kSet1, node->GetRotationPivot(kSet0));
                node->SetScalingPivot(kSet1, node->GetScalingPivot(kSet0));
                if (IsSkeletonNode(node))
                    node->SetPreRotation(kSet1, node->GetPreRotation(kSet0));
                else
                {
                    // the host's transform has no joint orient: the pre-rotation goes into the
                    // rotation, or it would be lost
                    node->SetPreRotation(kSet1, kZeroPivot);
                    // Example: a node that is no joint, with a pre-rotation of 0 45 0 and an X
                    // limit, gets a set 1 without pre-rotation. Its 45 degrees move into the
                    // animated rotation, where the X limit would no longer bound the same angle,
                    // so it is dropped. A joint keeps its pre-rotation and with it its limits.
                    if (limited && AnyAbove(node->GetPreRotation(kSet0), 1e-6))
                    {
                        limits->SetRotationLimitActive(false);
                        report("Node  " + name +
                                   " has to resample its rotation because it has a PreRotation.\\n" + dropped,
                               {"Node  ", name,
                                " has to resample its rotation because it has a PreRotation.\\n", dropped});
                        // Keeps the spheric check below from reporting the same limits a second
                        // time.
                        limited = false;
                    }
                }
                // The order counts whatever "RotationActive" says (the SDK turns the node by it):
                // without limits the host still needs it, or the file's angles turn it in XYZ.
                if (order == eSphericXYZ)
                {
                    // Spheric XYZ has no counterpart passed on to set 1: the destination takes
                    // Euler XYZ and the rotation is resampled to it, which again costs the node
                    // its limits. Every other order is handed over unchanged.
                    node->SetRotationOrder(kSet1, eEulerXYZ);
                    if (limited && rotationLimitsActive())
                    {
                        limits->SetRotationLimitActive(false);
                        report("Node " + name +
                                   " has to resample its rotation because it has a Spheric rotation "
                                   "space\\n" +
                                   dropped,
                               {"Node  ", name,
                                " has to resample its rotation because it has a Spheric rotation "
                                "space \\n",
                                dropped});
                    }
                }
                else
                    node->SetRotationOrder(kSet1, order);
            }
            // Offsets are copied for both branches above, also for a node whose rotation space was
            // just reset.
            node->SetRotationOffset(kSet1, node->GetRotationOffset(kSet0));
            node->SetScalingOffset(kSet1, node->GetScalingOffset(kSet0));

            return true;
        });
}

// A warning only: it changes no node and returns success whatever it finds, also for a null node.
// It looks for nodes with a non-uniform scale that have a child inheriting by RrSs, since that
// pair cannot be shown in the host without shearing.
HStatus RyxSornImport::CheckBadScale(YRyxNode* node)
{
    if (!node) return HStatus::kSuccess;
    YRyxNodeFinderBadScale finder;
    finder.SetEpsilon(1e-06);
    // Bone and negative scales are switched off so that the finder's count speaks for non-uniform
    // scales alone.
    finder.SetCheckBoneScale(false);
    finder.SetCheckNegativeScale(false);
    finder.SetCheckNonUniformScale(true);
    std::string message;
    if (finder.Apply(node).GetCount() > 0)
    {
        YArrayTemplate<YRyxNode*>& animated = finder.NonUniformScaleAnimatedNodeArray();
        // The finder's array is copied into a vector because SortNodeArray puts the nodes in order
        // there, which fixes the order of the warnings.
        std::vector<YRyxNode*> nodes;
        for (int i = 0; i < animated.GetCount(); ++i)
            nodes.push_back(animated.GetAt(i));
        SortNodeArray(nodes);
        for (YRyxNode* scaled : nodes)
            for (int i = 0; i < scaled->GetChildCount(false); ++i)
            {
                ETransformInheritType type = eInheritRrs;
                scaled->GetChild(i)->GetTransformationInheritType(type);
                if (type != eInheritRrSs) continue;
                message +=
                    std::string("Node ") + scaled->GetNameWithoutNameSpacePrefix().ToChars() +
                    " has a Non-uniform scale and one or more child that have a RrSs-type scaling which is "
                    "not supported by Sorn. Some shearing that was not present in Pantomat may appear on a "
                    "child.\\n";
                Log(LogText(message).c_str());
                // One child of the kind is enough; going on would name the same parent once for
                // each such child.
                break;
            }
    }
    // This warning follows the export's show flag.
    if (!message.empty())
        Report("RYX import Error", {}, message,
               PivotParams()->GetBoolParam(RyxSornUserParams::kExportShowUI));
    return HStatus::kSuccess;
}

void RyxSornImport::MergeMeshOnNormalPerPolyVertex(YRyxNode* root)
{
    RyxSornWalkSubtree(root,
                       [&](YRyxNode* node)
                       {
                           const YRyxNodeAttribute* attribute = node->GetNodeAttribute();
                           if (attribute && attribute->GetAttributeType() == YRyxNodeAttribute::eMesh)
                               if (auto* mesh = dynamic_cast<YRyxMesh*>(node->GetGeometry()))
                               {
                                   // Merged only when no control point is used by two polygon vertices.
                                   bool unshared = true;
                                   // Inserting a control point that is already in the set fails,
                                   // which ends both loops. Triangles 0 1 2 and 3 4 5 pass; with 0
                                   // 1 2 and 2 1 3 the second 2 stops the search and the mesh
                                   // stays untouched.
                                   std::unordered_set<int> used;
                                   for (int p = 0; unshared && p < mesh->GetPolygonCount(); ++p)
                                       for (int k = 0; unshared && k < mesh->GetPolygonSize(p); ++k)
                                           unshared = used.insert(mesh->GetPolygonVertex(p, k)).second;
                                   YArrayTemplate<int> list;
                                   // BuildMergeList fills the list and its result decides whether
                                   // there is anything to merge, so the merge runs only with a
                                   // list built for this mesh.
                                   if (unshared &&
                                       mesh->BuildMergeList(list, YRyxMesh::ePolygonVertexNormals, false))
                                       mesh->MergePointsForPolygonVerteNormals(list);
                               }
                           return true;
                       });
}

// ---- the import base's customisation ----

bool RyxSornImport::IsAlternativeRyxRootNode(YRyxNode* node)
{
    if (!node) return false;
    // renamed once ("Actor Ryx_Root"), it stays a helper root for the later questions
    if (m_alternativeRoots.count(node)) return true;
    std::string bare = node->GetNameWithoutNameSpacePrefix().ToChars();
    for (const char* reference : {"BVH:reference", "HTR:reference", "ASF:reference", "AMC:reference"})
    {
        const std::size_t at = bare.find(reference);
        if (at == std::string::npos) continue;
        // Only the reference itself is replaced and the rest of the name stays: with "Ryx_Root" as
        // pattern, "Actor BVH:reference" becomes "Actor Ryx_Root". The initial name gets the
        // namespace prefix put back in front, the current name is set without it.
        bare.replace(at, std::strlen(reference), m_rootPattern.ToChars());
        const YString prefix = node->GetNameSpacePrefix();
        node->SetInitialName((std::string(prefix.ToChars()) + bare).c_str());
        node->SetName(bare.c_str());
        m_alternativeRoots.insert(node);
        return true;
    }
    return false;
}

bool RyxSornImport::NeedRyxRoot(YRyxNode* node)
{
    auto* sornNode = dynamic_cast<RyxSornNode*>(node);
    // A merged node already has its place in the scene; under a helper root it would be moved by
    // the world transform. The base decides for all other nodes.
    if (sornNode && sornNode->mMerged) return false;
    return YRyxPluginImportBase::NeedRyxRoot(node);
}

// Builds the import's placement from the master scale and, for a host with Z up, a quarter turn
// about X. The scale is the same on all three axes, so the order of scale and turn makes no
// difference to the result.
void RyxSornImport::ComputeWorldTransform(YgeAMatrix& world)
{
    world = YgeAMatrix{};
    const double scale = PivotParams()->GetDoubleParam(YRyxUserParams::kImportMasterScale);
    world.mData[0] = world.mData[5] = world.mData[10] = scale;
    if (SornUpAxisIsZ())
    {
        YgeAMatrix rotation;
        // Just the four elements of the turn are set, so the rest relies on a default-constructed
        // matrix being the identity. The cosine of M_PI / 2 comes out near 6e-17 rather than 0;
        // with scale 2, elements 6 and 9 end up as 2 and -2, and 5 and 10 as almost nothing.
        rotation.mData[5] = std::cos(M_PI / 2);
        rotation.mData[6] = std::sin(M_PI / 2);
        rotation.mData[9] = -std::sin(M_PI / 2);
        rotation.mData[10] = std::cos(M_PI / 2);
        YmAA(world.mData, rotation.mData, world.mData);
    }
}

void RyxSornImport::CustomApplyWorldTransform(YRyxNode* node, YgeAMatrix& world, bool worldIsIdentity)
{
    YRyxPluginImportBase::CustomApplyWorldTransform(node, world, worldIsIdentity);
    // Kept for PropagateWorldTransformToChildrenOf, which does nothing while it is unset; an
    // identity is therefore not stored. The copy is made after the base call and holds the matrix
    // as that call left it.
    if (!worldIsIdentity) m_worldTransform = std::make_unique<YgeAMatrix>(world);
}

namespace
{
// "scale 2 and a turn of -90 0 0 degrees", what a placement is made of; "" for none.
std::string PlacementText(const YRyxVector4& rotation, const YRyxVector4& scaling)
{
    std::string text;
    // A scale within 1e-9 of 1 on every axis is not mentioned. An equal scale is written once,
    // "scale 2"; as soon as one axis differs all three are written, "scale 2 2 3".
    if (std::fabs(scaling.mData[0] - 1.0) > 1e-9 || std::fabs(scaling.mData[1] - 1.0) > 1e-9 ||
        std::fabs(scaling.mData[2] - 1.0) > 1e-9)
        text = "scale " + YRyxNumberText(scaling.mData[0]) +
               (scaling.mData[1] != scaling.mData[0] || scaling.mData[2] != scaling.mData[0]
                    ? " " + YRyxNumberText(scaling.mData[1]) + " " + YRyxNumberText(scaling.mData[2])
                    : std::string());
    // an angle left over by the matrix's decomposition (or -0) reads as 0
    const auto angle = [](double value) { return YRyxNumberText(std::fabs(value) > 1e-9 ? value : 0.0); };
    if (std::fabs(rotation.mData[0]) > 1e-9 || std::fabs(rotation.mData[1]) > 1e-9 || std::fabs(rotation.mData[2]) > 1e-9)
        text += (text.empty() ? "" : " and ") + std::string("a turn of ") + angle(rotation.mData[0]) + " " +
                angle(rotation.mData[1]) + " " + angle(rotation.mData[2]) + " degrees";
    return text;
}
} // namespace

// Looks at the direct children of the root for helper roots whose children are all merged into the
// scene. Such a helper would become an empty host node, so it is noted in m_leftOutHelperRoots and
// logged; it is not taken out of the SDK scene here.
void RyxSornImport::LeaveOutMergedHelperRoots()
{
    if (!m_root) return;
    for (int i = 0; i < m_root->GetChildCount(false); ++i)
    {
        auto* helper = dynamic_cast<RyxSornNode*>(m_root->GetChild(i));
        // Skipped are helpers that already have a host node and those without children. Without
        // the last test an empty helper would pass as "all merged", as no child could speak
        // against it.
        if (!helper || helper->GetDagPath() || !IsRyxRootNode(helper) || IsExcludedRyxRoot(helper) ||
            helper->GetChildCount(false) == 0)
            continue;
        std::vector<YRyxNode*> children;
        bool allMerged = true;
        for (int k = 0; k < helper->GetChildCount(false); ++k)
        {
            auto* child = dynamic_cast<RyxSornNode*>(helper->GetChild(k));
            // A child that is not a RyxSornNode counts as not merged. The loop still runs to the
            // end, because the list of children is needed whole for the log line.
            allMerged = allMerged && child && child->mMerged;
            children.push_back(helper->GetChild(k));
        }
        if (!allMerged) continue;
        m_leftOutHelperRoots.insert(helper);
        YRyxVector4 rotation, scaling;
        helper->GetDefaultR(rotation);
        helper->GetDefaultS(scaling);
        const std::string placement = PlacementText(rotation, scaling);
        const YString bare = helper->GetNameWithoutNameSpacePrefix();
        Log(("Node " + YQuotedName(bare.ToChars(), bare.GetLen()) + " of the file" +
             (placement.empty() ? std::string() : ", which places its nodes with " + placement + ",") +
             " holds only nodes merged into the scene (" + YRyxListedNodeNames(children) +
             "): it is left out, and they keep their places in the scene without it.")
                .c_str());
    }
}

// Applies the stored placement to the top nodes in one of two ways: nodes that need a helper root
// are gathered under one new wrapper carrying the placement, while nodes that are helper roots
// themselves get it worked into their animation curves. Merged nodes are only collected for the
// log.
void RyxSornImport::PropagateWorldTransformToChildrenOf(YRyxNode* node)
{
    if (!node || !m_worldTransform) return;
    YRyxXMatrix world;
    world = *m_worldTransform;
    RyxSornNode* wrapper = nullptr;
    std::vector<YRyxNode*> wrapped;
    std::vector<YRyxNode*> merged;
    for (int i = 0; i < node->GetChildCount(false); ++i)
    {
        YRyxNode* child = node->GetChild(i);
        if (auto* sornChild = dynamic_cast<RyxSornNode*>(child); sornChild && sornChild->mMerged)
            merged.push_back(child);
        else if (IsLeftOutHelperRoot(child))
            for (int k = 0; k < child->GetChildCount(false); ++k)
                merged.push_back(child->GetChild(k));
        if (NeedRyxRoot(child))
        {
            if (!wrapper)
            {
                // Made when the first child needs it, so a scene without such children gets no
                // empty wrapper. If it cannot be made, that child stays where it is and the next
                // one tries again.
                wrapper = m_manager.CreateRyxSornNode(m_rootPattern, nullptr);
                if (!wrapper) continue;
                wrapper->SetDefaultT(world.GetT());
                wrapper->SetDefaultR(world.GetR());
                wrapper->SetDefaultS(world.GetS());
            }
            wrapped.push_back(child);
        }
        else if (IsRyxRootNode(child))
        {
            // Only the current take is converted. A helper root without curves there is passed
            // over.
            YRyxTakeNode* take = child->GetCurrentTakeNode();
            YFCurveNode* curves = take ? take->GetYFCurveNode() : nullptr;
            if (!curves) continue;
            YFCurveFilterMatrixConverter converter;
            converter.SetResamplingPeriod(ImportSamplingPeriod());
            converter.SetGenerateLastKeyExactlyAtEndTime(true);
            converter.SetApplyUnroll(false);
            converter.SetResampleTranslation(false);
            converter.SetApplyConstantKeyReducer(true);
            // The placement goes in as the inner transform of the source, so the converted curves
            // of the helper root include it and no further wrapper is needed above it.
            converter.SetSourceMatrix(YFCurveFilterMatrixConverter::eInnerTransform, *m_worldTransform);
            converter.Apply(*curves, true);
        }
    }
    if (!merged.empty())
    {
        const std::string placement = PlacementText(world.GetR(), world.GetS());
        Log(("The import's placement (" + placement +
             ", from its master scale and up axis) places no node merged into the scene: " + YRyxListedNodeNames(merged) +
             " keep their places there.")
                .c_str());
    }
    if (!wrapper) return;
    // Parents change only after the loop. Adding the wrapper to the node earlier would put it
    // among the children being counted and visited, and moving children away could shift the
    // indices still to come.
    for (YRyxNode* child : wrapped)
        wrapper->AddChild(child);
    node->AddChild(wrapper);
}
