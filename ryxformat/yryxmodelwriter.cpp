// The "Model" block of a node: the fields both writers share (animation settings, display,
// culling, the attribute by its kind, the property list, the null record) and the version 5
// block (limits, targets, user properties, default-take channels, child names).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <functional>
#include <limits>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "fcurve/yfcurvenode.h"
#include "character/yryxcontrolset.h"
#include "geometry/yryxgeometry.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxtexture.h"
#include "foundation/ystringlist.h"
#include "io/ystreamoptionsryx.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/yryxpropertyhandler.h"
#include "objectmodel/yryxuserproperty.h"
#include "ryxfile/iryxobject.h"
#include "ryxformat/yryxformatfields.h"
#include "ryxformat/yryxnamesakes.h"
#include "ryxformat/yryxwriterryx.h"
#include "ryxformat/yryxwriterryxbase.h"
#include "scene/yryxlimitsutilities.h"
#include "scene/yryxnode.h"
#include "scene/yryxnodeattribute.h"
#include "scene/yryxnodelimits.h"
#include "scene/yryxcamera.h"
#include "scene/yryxentity.h"
#include "scene/yryxgenericnode.h"
#include "scene/yryxlight.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxnull.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

namespace
{
// Indexed by the shading mode minus 1, so mode 1 gives W and mode 5 gives U. The terminating zero
// sits at index 5, which is why the range is checked before the lookup.
constexpr char kWrittenShadingLetters[] = "WFYTU";
// Indexed by the node's culling type, 0 to 2; the order of the words is the mapping.
constexpr const char* kWrittenCullingWords[] = {"CullingOff", "CullingOnCCW", "CullingOnCW"};
// The position of a letter is the channel number that the limits writer also casts to its limit
// type and uses to pick translation, rotation or scaling limits, so the three orders have to
// agree.
constexpr char kLimitChannels[] = "TRS";

// Puts the first three components into one field; a fourth component is not written.
void WriteVector(IRyxObject& file, const char* name, const YRyxVector4& vector)
{
    file.FieldWriteBegin(name);
    for (int i = 0; i < 3; ++i)
        file.FieldWriteD(vector[i]);
    file.FieldWriteEnd();
}

// (0, 0, 0), or a zero rotation in its flipped form (every component 180 modulo 360).
bool IsZeroVector(const YRyxVector4& vector)
{
    // Both forms are tested in one pass, and all three components must fit the same form: (0, 180,
    // 180) fits neither and counts as non-zero.
    bool zero = true;
    bool flipped = true;
    for (int i = 0; i < 3; ++i)
    {
        zero = zero && std::fabs(vector[i]) <= 1e-6;
        // fmod keeps the sign of its first argument, so the outer fabs is needed: -540 gives -180,
        // then 180, and passes as flipped.
        flipped = flipped && std::fabs(std::fabs(std::fmod(vector[i], 360.0)) - 180.0) <= 1e-6;
    }
    return zero || flipped;
}
} // namespace

// ---- both versions ----

void YRyxWriterRyxBase::WriteYRyxNodeAnimationSettings(YRyxNode& node)
{
    YRyxWriteField(*m_file, "MultiLayer", node.GetMultiLayer() ? 1 : 0);
    YRyxWriteField(*m_file, "MultiTake", int32_t(node.GetMultiTakeMode()));
}

void YRyxWriterRyxBase::WriteYRyxNodeShading(YRyxNode& node)
{
    // A visible node gets no "Hidden" field at all, so its absence is what says visible.
    if (!node.GetVisibility()) YRyxWriteField(*m_file, "Hidden", "True");
    const int mode = node.GetShadingMode();
    // A mode outside 1 to 5 leaves the "Shading" field out, and the check keeps the index below
    // inside the letters: mode 3 reads index 2, Y.
    if (mode < 1 || mode > 5) return;
    m_file->FieldWriteBegin("Shading");
    m_file->FieldWriteCH(kWrittenShadingLetters[mode - 1]);
    m_file->FieldWriteEnd();
}

void YRyxWriterRyxBase::WriteYRyxNodeCullingType(YRyxNode& node)
{
    // Unlike shading, culling is written for any value: one outside 0 to 2 falls back to 0,
    // "CullingOff".
    const int type = node.mCullingType >= 0 && node.mCullingType <= 2 ? node.mCullingType : 0;
    YRyxWriteField(*m_file, "Culling", kWrittenCullingWords[type]);
}

// Chooses the record by the attribute's kind. Where a kind is held back by the node attributes
// option, a null record takes its place, so the block still states a type. Marker, skeleton,
// camera and light do not depend on the option.
void YRyxWriterRyxBase::WriteYRyxNodeAttribute(YRyxNode& node)
{
    YRyxNodeAttribute* attribute = node.GetNodeAttribute();
    if (attribute == nullptr)
    {
        // A node without an attribute is written as a null of default values, not left without a
        // type.
        WriteYRyxNull(nullptr);
        return;
    }
    const bool attributes = m_options->GetOption(YStreamOptionsRyx::eNodeAttributes);
    switch (attribute->GetAttributeType())
    {
    case YRyxNodeAttribute::eNull:
        WriteYRyxNull(static_cast<YRyxNull*>(attribute));
        break;
    case YRyxNodeAttribute::eMarker:
        WriteYRyxMarker(node);
        break;
    case YRyxNodeAttribute::eSkeleton:
        WriteYRyxSkeleton(node);
        break;
    case YRyxNodeAttribute::eMesh:
        attributes ? WriteYRyxMesh(node) : WriteYRyxNull(nullptr);
        break;
    case YRyxNodeAttribute::eNurbs:
        attributes ? WriteYRyxNurb(node) : WriteYRyxNull(nullptr);
        break;
    case YRyxNodeAttribute::ePatch:
        attributes ? WriteYRyxPatch(node) : WriteYRyxNull(nullptr);
        break;
    case YRyxNodeAttribute::eCamera:
        WriteYRyxCamera(node);
        break;
    case YRyxNodeAttribute::eCameraSwitcher:
        // The condition reads as (attributes || m_version5): version 5 gets the switcher even with
        // node attributes turned off, as it does the optical reference below.
        attributes || m_version5 ? WriteYRyxCameraSwitcher(node) : WriteYRyxNull(nullptr);
        break;
    case YRyxNodeAttribute::eLight:
        WriteYRyxLight(node);
        break;
    case YRyxNodeAttribute::eOpticalReference:
        if (m_version5 || attributes)
            WriteYRyxOpticalReference(node);
        else
            WriteYRyxNull(nullptr);
        break;
    default:
        // With the option on, a kind not listed above gets no record here; with it off, it becomes
        // a null like the held-back kinds.
        if (!attributes) WriteYRyxNull(nullptr);
        break;
    }
}

namespace
{

// Each camera value that a camera's reset sets in its property alone (its fields of view and optical
// centre) set to its channel in the default take, the value the camera has and a read takes; the
// properties changed, with their values before.
void CameraPropertiesFromDefaultTake(YRyxNode& node, std::vector<std::pair<YProperty*, double>>& kept)
{
    YRyxCamera* camera = node.GetCamera();
    // The handler stays null for a node that has no camera, and the loop below then changes
    // nothing and adds nothing to the list.
    YObject* handler = camera != nullptr ? camera->GetPropertyHandler() : nullptr;
    for (const char* name : {"FieldOfView", "FieldOfViewX", "FieldOfViewY", "OpticalCenterX", "OpticalCenterY"})
        if (handler != nullptr) YRyxPropertyFromDefaultTake(*handler, node, name, kept);
}

} // namespace

// Works by changing the node for the length of the write: take a snapshot, bring the properties up
// to the values meant for the file, write the list, then undo each change. Code added between the
// first change and the last restore must not leave early, or the node keeps the file's values.
void YRyxWriterRyxBase::WriteYRyxNodeProperties(YRyxNode& node)
{
    // Comes before any property is touched, so calling this for a version 5 file leaves the node
    // as it is.
    if (m_file->IsBeforeVersion6()) return;
    // The file gets the pivots, limits, shape weights and a camera's default-take values as
    // properties; the node keeps its own.
    const YRyxNode::PivotAndLimitPropertyValues kept = node.GetPivotAndLimitPropertyValues();
    // The snapshot above has to be taken before this call, which overwrites the very properties it
    // holds; afterwards it would restore the new values.
    node.UpdatePropertiesFromPivotsAndLimits();
    RefreshIKReachProperties(node);
    std::vector<std::pair<YProperty*, double>> shapes = YRyxShapePropertiesFromDefaultTake(node);
    // The camera's values are appended to the list that already holds the shape weights, so the
    // one loop after the write puts both back.
    CameraPropertiesFromDefaultTake(node, shapes);
    YArrayTemplate<YProperty*> properties;
    // The list is gathered after the updates and holds pointers to the properties, whose values
    // are read when the list is written.
    node.FillPropertyList(&properties);
    m_file->FieldWritePropertiesList(properties);
    for (const auto& [property, value] : shapes)
        property->SetDouble(value);
    node.SetPivotAndLimitPropertyValues(kept);
}

// Accepts a null pointer, which stands for a node without an attribute or with one that is held
// back. Version 5 gets a fixed type and a "Properties" block with the size; later versions get the
// type name and flags of the object itself.
void YRyxWriterRyxBase::WriteYRyxNull(YRyxNull* null)
{
    if (m_version5)
    {
        YRyxWriteField(*m_file, "Type", "Null");
        YRyxWriteField(*m_file, "TypeFlags", "Null");
        YRyxWriteBlockField(*m_file, "Properties",
                            [&]
                            {
                                YRyxWriteField(*m_file, "Version", 100);
                                m_file->FieldWriteBegin("Size");
                                // Without a null object there is no size to ask for, so 100 is
                                // written.
                                m_file->FieldWriteD(null != nullptr ? null->GetSize() : 100.0);
                                m_file->FieldWriteEnd();
                            });
        return;
    }
    YRyxWriteField(*m_file, "Type", null != nullptr ? null->GetTypeName().ToChars() : "Null");
    m_file->FieldWriteBegin("TypeFlags");
    if (null == nullptr)
    {
        m_file->FieldWriteC("Null");
    }
    else
    {
        const YStringList flags = null->GetTypeFlags();
        // All flags go into the one "TypeFlags" field as successive values, so the field is begun
        // before the branch and ended after it.
        for (int i = 0; i < flags.GetCount(); ++i)
            m_file->FieldWriteC(flags.GetStringAt(i));
    }
    m_file->FieldWriteEnd();
}

// ---- version 5 ----

bool YRyxWriterRyx::WriteYRyxNode(YRyxNode& node)
{
    // Declared first, so it is destroyed last: it spans the notes, the whole block and the bake
    // and restore of the rotation curves.
    YRyxTakeNodeContainer::Hold hold(&node);
    NoteGeometryNotKept(node);
    NoteValuesNotKept(node);
    // Starts at the one value that needs no note, so a call that left it unchanged would note
    // nothing.
    ETransformInheritType inherit = eInheritRrSs;
    node.GetTransformationInheritType(inherit);
    if (inherit != eInheritRrSs) NoteNotKept(eNotKeptInheritType, node);
    WriteYRyxNodeBegin(node);
    // NoteMeshNotKept is given no node and uses this one. It is set just around the parameters,
    // which include the attribute, and cleared after them so that a later call cannot blame the
    // wrong node.
    m_attributeNode = &node;
    WriteYRyxNodeParameters(node);
    m_attributeNode = nullptr;
    // A rotation of another order than Euler XYZ goes as the Euler XYZ angles of the same turn.
    const bool converted = m_scene != nullptr && YRyxRotationOrderBake::Converts(node);
    if (converted)
    {
        NoteConvertedRotation(node);
        // The default take's curves are replaced before WriteYRyxNodeDefaultAttributes reads them.
        // A node without a default take is still noted as converted, but nothing is baked for it.
        if (YRyxTakeNode* defaults = node.GetDefaultTakeNode()) m_rotationBake.Bake(node, *defaults, *m_scene);
    }
    WriteYRyxNodeDefaultAttributes(node);
    // Has to follow the channels directly: restored earlier, they would be written in the old
    // rotation order; left out, the scene would keep the converted curves.
    if (converted) m_rotationBake.Restore();
    WriteYRyxNodeChildrenList(node);
    WriteYRyxNodeEnd();
    return true;
}

// Opens the "Model" field and its block and leaves both open; what is written until
// WriteYRyxNodeEnd lands inside, so the two calls must come in pairs.
void YRyxWriterRyx::WriteYRyxNodeBegin(YRyxNode& node)
{
    m_file->FieldWriteBegin("Model");
    m_file->FieldWriteC(node.GetName());
    m_file->FieldWriteBlockBegin();
}

void YRyxWriterRyx::WriteYRyxNodeEnd()
{
    // Closed in the reverse of the order in which WriteYRyxNodeBegin opened them: the block first,
    // then the field.
    m_file->FieldWriteBlockEnd();
    m_file->FieldWriteEnd();
}

void YRyxWriterRyx::WriteYRyxNodeParameters(YRyxNode& node)
{
    WriteYRyxNodeVersion();
    WriteYRyxNodeAnimationSettings(node);
    WriteYRyxNodeShading(node);
    WriteYRyxNodeCullingType(node);
    // The limits go ahead of the pivots: a "Package" block undoes what the "Limits" block does to
    // the pre- and post-rotation, as WriteYRyxNodePivots explains, and relies on coming second.
    WriteYRyxNodeLimits(node);
    WriteYRyxNodePivots(node);
    WriteYRyxNodeTarget(node);
    WriteYRyxNodeAnimatedProperties(node);
    WriteYRyxNodeAttribute(node);
    // Returns at once for a file before version 6; there the user properties come from
    // WriteYRyxNodeAnimatedProperties above.
    WriteYRyxNodeProperties(node);
}

void YRyxWriterRyx::WriteYRyxNodeVersion()
{
    YRyxWriteField(*m_file, "Version", 194);
}

// Writes the block in passes: the automatic flags of T, R and S, their enable flags, all defaults,
// all minimums, all maximums, then the rotation's own settings. A value equal to its neutral one
// is left out, so a missing field means 0, or 1 for scaling.
void YRyxWriterRyx::WriteYRyxNodeLimits(YRyxNode& node)
{
    using Type = YRyxLimitsUtilities::ELimitType;
    YRyxLimitsUtilities limits(node.GetLimits());
    const YRyxNodeLimits* nodeLimits = node.GetLimits();
    YRyxWriteBlockField(
        *m_file, "Limits",
        [&]
        {
            IRyxObject& file = *m_file;
            // Filled in the first pass and read by the later ones, including the early return
            // ahead of the rotation settings.
            bool automatic[3];
            bool enabled[3];
            bool valuesLost = false;
            for (int c = 0; c < 3; ++c)
            {
                automatic[c] = limits.GetAuto(Type(c));
                enabled[c] = limits.GetEnable(Type(c));
                // The name is put together from the channel letter, giving "TAuto", "RAuto" and
                // "SAuto".
                YRyxWriteField(file, (std::string(1, kLimitChannels[c]) + "Auto").c_str(), automatic[c] ? 1 : 0);
            }
            // An automatic channel's limits may be on too (the channel's flag off): the reader
            // takes the field whatever the channel's flag.
            for (int c = 0; c < 3; ++c)
                if (!automatic[c] || enabled[c])
                    YRyxWriteField(file, (std::string(1, kLimitChannels[c]) + "Enable").c_str(), enabled[c] ? 1 : 0);
            // The values of automatic channels too: a limit that is off keeps its values for when
            // it is turned on, and the reader takes them whatever the channel's flags.
            for (const char* kind : {"Default", "Min", "Max"})
                for (int c = 0; c < 3; ++c)
                {
                    // Held as a string so that the comparisons below compare the text and not the
                    // addresses of the literals.
                    const std::string which(kind);
                    YRyxVector4 value = which == "Default" ? limits.GetDefault(Type(c))
                                        : which == "Min"   ? limits.GetMin(Type(c))
                                                           : limits.GetMax(Type(c));
                    // The per-axis active flags are read from the node's own limits; with none,
                    // the pointer is null and no axis is treated as free.
                    const YRyxLimits* channel = nodeLimits == nullptr ? nullptr
                                                : c == 0              ? &nodeLimits->mTranslationLimits
                                                : c == 1              ? &nodeLimits->mRotationLimits
                                                                      : &nodeLimits->mScalingLimits;
                    // Doing nothing means 1 for a scale and 0 for a translation or rotation. A
                    // scaling minimum of 0 is therefore written, and one of 1 is skipped.
                    const double neutral = c == 2 ? 1.0 : 0.0;
                    for (int axis = 0; axis < 3; ++axis)
                    {
                        // The block enables all six limits of a channel or none: an axis left
                        // free in an enabled channel gets a bound no value passes.
                        const bool free = enabled[c] && channel != nullptr &&
                                          ((which == "Min" && !channel->mMinActive[axis]) ||
                                           (which == "Max" && !channel->mMaxActive[axis]));
                        // Suppose translation is enabled with just a minimum of -5 on X. "TXMin"
                        // gets -5, "TYMin" and "TZMin" get the negative unbounded value, and all
                        // three maximums the positive one. A "Default" value is never replaced.
                        if (free)
                        {
                            // Must be looked at before the next line overwrites it. A neutral
                            // value is no loss, because it is what comes back for an axis that is
                            // off.
                            if (value[axis] != neutral) valuesLost = true;
                            value[axis] = which == "Min" ? -kUnboundedLimit : kUnboundedLimit;
                        }
                        // Comes after the replacement, so a free axis is judged by its unbounded
                        // value and is written even when its own value was neutral.
                        if (value[axis] == neutral) continue;
                        // Channel, axis and kind make the name: channel 1, axis 2 and "Max" give
                        // "RZMax".
                        file.FieldWriteBegin((std::string(1, kLimitChannels[c]) + "XYZ"[axis] + which).c_str());
                        file.FieldWriteD(value[axis]);
                        file.FieldWriteEnd();
                    }
                }
            // Noted after all channels and once for the node, however many axes lost a value,
            // since the remark counts nodes.
            if (valuesLost) NoteNotKept(eNotKeptLimitValues, node);
            // A spheric rotation is kept whether the rotation limits are on or off.
            if (limits.GetRotationType() != YRyxLimitsUtilities::eRotationEuler)
                YRyxWriteField(file, "RType", int32_t(limits.GetRotationType()));
            // Leaves the lambda and not the whole method. An automatic rotation channel gets no
            // clamp type, axis or axis length, while the rotation type above is already written.
            if (automatic[YRyxLimitsUtilities::eRotation]) return;
            if (limits.GetRotationClampType() != YRyxLimitsUtilities::eRotationClampEuler)
                YRyxWriteField(file, "RClampType", int32_t(limits.GetRotationClampType()));
            const YRyxVector4 axis = limits.GetRotationAxis();
            for (int i = 0; i < 3; ++i)
            {
                // Each component has a field of its own, "RXAxis" to "RZAxis", and a zero one is
                // left out, so the axis (0, 0, 1) takes a single field.
                if (axis[i] == 0.0) continue;
                file.FieldWriteBegin((std::string("R") + "XYZ"[i] + "Axis").c_str());
                file.FieldWriteD(axis[i]);
                file.FieldWriteEnd();
            }
            // A length of 1 is the one that goes unwritten.
            if (limits.GetAxisLength() != 1.0)
            {
                file.FieldWriteBegin("AxisLen");
                file.FieldWriteD(limits.GetAxisLength());
                file.FieldWriteEnd();
            }
        });
}

// Does two jobs in a fixed order: first it notes what version 5 cannot hold, then it writes the
// "Pivots" block if there is something to put in it. The early return between them must stay after
// the notes, as a node may need a note and no block.
void YRyxWriterRyx::WriteYRyxNodePivots(YRyxNode& node)
{
    using Set = YRyxNode::EPivotSet;
    // An exact test, unlike IsZeroVector: a component of 1e-9 counts as set here and is written.
    const auto zero = [](const YRyxVector4& v) { return v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0; };
    const auto live = [&](Set set)
    {
        // Starts as the inactive state, so a set counts as live just when the node reports it
        // active.
        YRyxNode::EPivotState state = YRyxNode::ePivotReference;
        node.GetPivotState(set, state);
        return state == YRyxNode::ePivotActive;
    };
    // True when the set has something the block can hold: an active state, or one of the five
    // vectors that have a field below. An active set counts even with all its vectors zero.
    const auto carried = [&](Set set)
    {
        return live(set) || !zero(node.GetRotationOffset(set)) || !zero(node.GetRotationPivot(set)) ||
               !zero(node.GetPreRotation(set)) || !zero(node.GetPostRotation(set)) ||
               !zero(node.GetScalingPivot(set));
    };
    // What the block has no place for: a pivot set's other vectors, the second set's rotation
    // order and limit-only flag, and the first set's rotation order but Euler and spheric XYZ.
    const auto others = [&](Set set)
    {
        // Scaling is compared with 1 and not passed to the zero test, because a geometric scaling
        // of (1, 1, 1) is the one without effect.
        const YRyxVector4 scaling = node.GetGeometricScaling(set);
        return !zero(node.GetScalingOffset(set)) || !zero(node.GetRotationPivotUpdateOffset(set)) ||
               !zero(node.GetScalingPivotUpdateOffset(set)) || !zero(node.GetGeometricTranslation(set)) ||
               !zero(node.GetGeometricRotation(set)) || scaling[0] != 1.0 || scaling[1] != 1.0 || scaling[2] != 1.0;
    };
    ERotationOrder order = eEulerXYZ;
    node.GetRotationOrder(YRyxNode::eSourceSet, order);
    // Another Euler order is converted before the write; this is one of a rotation space for the
    // limits only.
    if (order != eEulerXYZ && order != eSphericXYZ && !YRyxRotationOrderBake::Converts(node))
        NoteNotKept(eNotKeptRotationOrder, node);
    // Gives a general note for the node; the two lists filled below go further and name the nodes
    // and geometries whose place changes.
    if (others(YRyxNode::eSourceSet)) NoteNotKept(eNotKeptPivotVectors, node);
    // A scaling offset moves the node and everything below it; a geometric transform its geometry.
    if (!zero(node.GetScalingOffset(YRyxNode::eSourceSet)))
        for (std::vector<YRyxNode*> below{&node}; !below.empty();)
        {
            // Visits the node and its whole subtree with a list used as a stack, so there is no
            // recursion. A node below two ancestors with offsets is added twice; RemarkNotKept
            // removes the duplicates.
            YRyxNode* at = below.back();
            below.pop_back();
            m_unplacedNodes.push_back(YRyxFileName(at->GetName()));
            for (int i = 0; i < at->GetChildCount(); ++i)
                if (YRyxNode* child = at->GetChild(i)) below.push_back(child);
        }
    const YRyxVector4 geometricScaling = node.GetGeometricScaling(YRyxNode::eSourceSet);
    // Limited to nodes with geometry: without points to move, the geometric transform is covered
    // by the note above alone.
    if (node.GetGeometry() &&
        (!zero(node.GetGeometricTranslation(YRyxNode::eSourceSet)) ||
         !zero(node.GetGeometricRotation(YRyxNode::eSourceSet)) || geometricScaling[0] != 1.0 ||
         geometricScaling[1] != 1.0 || geometricScaling[2] != 1.0))
        m_unplacedGeometries.push_back(YRyxFileName(node.GetName()));
    ERotationOrder secondOrder = eEulerXYZ;
    node.GetRotationOrder(YRyxNode::eDestinationSet, secondOrder);
    // The three causes share one note, so a node with several of them is counted once.
    if (others(YRyxNode::eDestinationSet) || secondOrder != eEulerXYZ ||
        node.GetUseRotationSpaceForLimitOnly(YRyxNode::eDestinationSet))
        NoteNotKept(eNotKeptSecondSet, node);
    // The "Limits" block of a node with rotation limits makes its pre- and post-rotation serve the
    // limits only; a "Package" that gives them makes them the node's own again.
    const YRyxNodeLimits* limits = node.GetLimits();
    const bool rotationLimits = limits != nullptr && limits->GetRotationLimitActive();
    const bool limitOnly = node.GetUseRotationSpaceForLimitOnly(YRyxNode::eSourceSet);
    // The flag reaches the file through active rotation limits, so without them it is lost and the
    // pre- and post-rotation are written as the node's own.
    if (limitOnly && !rotationLimits) NoteNotKept(eNotKeptLimitOnly, node);
    // False in one case: rotation limits are active and the rotation space is for them only.
    // "Package" then leaves both rotations out, and the effect of the "Limits" block stands.
    const bool ownRotations = !(limitOnly && rotationLimits);
    // The last term forces the block for a node whose vectors are all zero: with active rotation
    // limits and no limit-only flag, the "Package" has to state both rotations to make them the
    // node's own.
    if (!carried(YRyxNode::eSourceSet) && !carried(YRyxNode::eDestinationSet) && !(rotationLimits && !limitOnly))
        return;
    IRyxObject& file = *m_file;
    const auto vector = [&](const char* name, const YRyxVector4& value, bool always)
    {
        // Zero vectors are normally left out; "always" is for those whose very presence carries
        // meaning.
        if (always || !zero(value)) WriteVector(file, name, value);
    };
    YRyxWriteBlockField(file, "Pivots",
                        [&]
                        {
                            YRyxWriteField(file, "Version", 100);
                            // Once the block is needed, both sets get a sub-block, even if one has
                            // nothing but its state. The set is copied into the inner lambda by an
                            // init-capture, since C++17 does not let a lambda capture a structured
                            // binding.
                            for (const auto& [name, set] : {std::pair{"Package", YRyxNode::eSourceSet},
                                                            std::pair{"File", YRyxNode::eDestinationSet}})
                                YRyxWriteBlockField(
                                    file, name,
                                    [&, set = set]
                                    {
                                        // The limit-only case concerns the first set; the second
                                        // set's rotations are written whenever they are not zero.
                                        const bool own = set == YRyxNode::eDestinationSet || ownRotations;
                                        YRyxWriteField(file, "PivotEnabled", live(set) ? 1 : 0);
                                        // The field and the node use different words:
                                        // "TranslationOffset" holds the rotation offset.
                                        vector("TranslationOffset", node.GetRotationOffset(set), false);
                                        vector("RotationPivot", node.GetRotationPivot(set), false);
                                        // For the first set a zero rotation is written too,
                                        // because the field being there is what makes the rotation
                                        // the node's own.
                                        if (own) vector("PreRotation", node.GetPreRotation(set), set == YRyxNode::eSourceSet);
                                        if (own) vector("PostRotation", node.GetPostRotation(set), set == YRyxNode::eSourceSet);
                                        vector("ScalingPivot", node.GetScalingPivot(set), false);
                                    });
                        });
}

namespace
{
// Limits how many names are stored or fetched for a remark; the total is counted apart. Converted
// rotations and unplaced nodes and geometries are not cut off and are named in full.
constexpr std::size_t kNamedNotKept = 5;

// The first names quoted, and how many more there are.
std::string NotKeptNames(const std::vector<std::string>& names, std::size_t count)
{
    // The text starts with a space, so callers append it straight after a word or colon. Names A
    // and B with a count of 4 give: "A", "B" and 2 more. A count equal to the number of names adds
    // no tail.
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += std::string(i == 0 ? " \"" : ", \"") + names[i] + "\"";
    if (count > names.size()) text += " and " + std::to_string(count - names.size()) + " more";
    return text;
}
} // namespace

void YRyxWriterRyx::NoteNotKept(int kind, YRyxNode& node)
{
    // The kind is the index here and in the table of sentences in RemarkNotKept, so the two follow
    // the same numbering.
    NotKept& notKept = m_notKept[kind];
    if (notKept.names.size() < kNamedNotKept) notKept.names.push_back(YRyxFileName(node.GetName()));
    // Goes on counting after the names stop. Repeated nodes are not detected, which is why the
    // checks that loop over layers or textures gather a flag or return at the first hit.
    ++notKept.count;
}

void YRyxWriterRyx::NoteMeshNotKept(int kind)
{
    // Outside WriteYRyxNodeParameters the pointer is null and the call is ignored.
    if (m_attributeNode != nullptr) NoteNotKept(kind, *m_attributeNode);
}

void YRyxWriterRyx::NoteConvertedRotation(YRyxNode& node)
{
    m_convertedRotations.push_back(YRyxFileName(node.GetName()));
    const YRyxNodeLimits* limits = node.GetLimits();
    if (limits == nullptr || !limits->GetRotationLimitActive()) return;
    const YRyxLimits& rotation = limits->mRotationLimits;
    const auto on = [](bool active) { return active; };
    // Rotation limits can be active as a whole with no axis bounded; nothing then restricts the
    // converted angles and no remark on limits is needed.
    if (std::none_of(std::begin(rotation.mMinActive), std::end(rotation.mMinActive), on) &&
        std::none_of(std::begin(rotation.mMaxActive), std::end(rotation.mMaxActive), on))
        return;
    // Takes the name added at the top of this method, so that push has to stay ahead of it.
    if (m_convertedLimits.names.size() < kNamedNotKept) m_convertedLimits.names.push_back(m_convertedRotations.back());
    ++m_convertedLimits.count;
}

// Writes one take's record for a node. If its rotation order has to be converted, the take's
// curves are swapped for baked ones during the write, as WriteYRyxNode does for the default take.
void YRyxWriterRyx::WriteNodeTakeRecord(YRyxNode& node, const char* takeName)
{
    YRyxTakeNode* take = nullptr;
    // The take is looked up just for nodes that need converting; for the others it stays null and
    // the plain write below follows. The search ends at the first take of that name.
    if (m_scene != nullptr && YRyxRotationOrderBake::Converts(node))
        for (int i = 0; i < node.GetTakeNodeCount() && take == nullptr; ++i)
            if (std::strcmp(node.GetTakeNodeName(i), takeName) == 0) take = node.GetTakeNode(i);
    // Also covers a name the node has no take for, and the default take: both go to WriteTakeNode
    // without a bake.
    if (take == nullptr || take == node.GetDefaultTakeNode())
    {
        WriteTakeNode(node, takeName, "Model", false);
        return;
    }
    // One take at a time: the working curves live for the length of the record.
    YRyxTakeNodeContainer::Hold hold(&node);
    m_rotationBake.Bake(node, *take, *m_scene);
    // WriteTakeNode gets the take's name and not its curves, so the bake has to be in place before
    // this call and undone after it.
    WriteTakeNode(node, takeName, "Model", false);
    m_rotationBake.Restore();
}

// Turns what the Note methods gathered into remarks, so it belongs after the last node and take
// record. It clears none of the lists; a second call would add the same remarks again.
void YRyxWriterRyx::RemarkNotKept()
{
    if (!m_convertedRotations.empty())
    {
        // Every node: the user looks for each joint whose curves changed.
        const std::size_t count = m_convertedRotations.size();
        const std::string remark =
            std::string("A version 5 file has no place for a rotation order other than Euler XYZ and spheric XYZ: "
                        "the rotations of node") +
            (count > 1 ? "s" : "") + NotKeptNames(m_convertedRotations, count) +
            " are written as the Euler XYZ angles of the same turns (the default rotation exactly, each take at "
            "every frame and at its keys) and come back Euler XYZ";
        AddRemark(remark.c_str());
    }
    if (m_convertedLimits.count > 0)
    {
        // These nodes are a subset of the converted ones above; their names are capped, and the
        // count supplies the "more" part.
        const std::string remark =
            std::string("A version 5 file keeps rotation limits as they are: of the nodes whose rotations were "
                        "converted to Euler XYZ, they come back bounding the Euler XYZ angles: node") +
            (m_convertedLimits.count > 1 ? "s" : "") + NotKeptNames(m_convertedLimits.names, m_convertedLimits.count);
        AddRemark(remark.c_str());
    }
    // Takes the list by value, so sorting leaves the member as it was. Sorting comes first because
    // unique removes just neighbouring duplicates. Different nodes of the same name are named
    // once.
    const auto every = [](std::vector<std::string> names)
    {
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        return NotKeptNames(names, names.size());
    };
    if (!m_unplacedNodes.empty())
        AddRemark(
            ("A version 5 file has no place for a scaling offset, which carries a node through its rotation: "
             "these nodes come back placed otherwise, at rest and in their animation, the points of their "
             "geometry with them:" +
             every(m_unplacedNodes))
                .c_str());
    if (!m_unplacedGeometries.empty())
        AddRemark(
            ("A version 5 file has no place for a geometric transform: the points of the geometry of these "
             "nodes come back placed by the node's transform alone:" +
             every(m_unplacedGeometries))
                .c_str());
    // One sentence per kind, in the order of the kind numbers. The array's size is fixed by
    // kNotKeptKinds, so a kind added without its sentence leaves a null pointer, which the string
    // building below cannot take. Each text has to read on from "has no place for" and into the
    // node names.
    static const char* const kWhat[kNotKeptKinds] = {
        "a rotation order other than Euler XYZ and spheric XYZ of a rotation space for the limits only (the "
        "nodes come back Euler XYZ)",
        "a scaling offset, pivot update offsets or geometric transforms of the first pivot set (they come back "
        "0, geometric scaling 1)",
        "the second pivot set's rotation order, limit-only flag, scaling offset, pivot update offsets or "
        "geometric transforms (they come back Euler XYZ, off, 0, geometric scaling 1)",
        "a rotation space for the limits only, on a node without rotation limits (its pre- and post-rotation "
        "come back as the node's own)",
        "values of limits that are off on an axis of a channel limited on another (they come back 0, "
        "scaling 1)",
        "normals, materials, colours or polygon groups in a geometry's layers after the first, nor for UVs "
        "without textures in a surface's layers (of those it keeps the textures with their UVs, and a mesh's "
        "UVs)",
        "a texture alpha of a layer, or a blend mode of a mesh's first texture layer (they come back 1 and 0)",
        "the names of NURBS surface and patch shapes (they come back \"Shape 01\", \"Shape 02\" and on)",
        "a texture connected to a geometry that none of its layers lists (it does not come back, nor do its "
        "takes)",
        "a transform inherit type other than RrSs (the nodes come back RrSs)",
        "normals by polygon vertex that differ between the corners of one point, on a mesh with as many "
        "corners as points (they come back by point, each point's first corner's)",
        "materials by polygon vertex that differ within a polygon and at a point (they come back by polygon, "
        "each polygon's first corner's), nor for a material element that names no material (it does not "
        "come back)",
        "polygon groups by point or by polygon vertex that differ within a polygon (they come back by "
        "polygon, each polygon's first corner's), nor for group numbers polygons were begun with beside a "
        "polygon-group element that gives others (they come back as the element's)",
        "a camera's turntable icon display, motion blur (its use, real-time use and intensity), optical "
        "centre display, view frustum display, interest navigation lock, safe-area aspect ratio, 2D magnifier "
        "(its use, zoom and position), or a film aspect ratio other than the film's width over its height "
        "(they come back as a new camera holds them, the film aspect ratio as the width over the height)",
        "a light's volumetric, ground projection and front-facing volumetric display flags (they come back "
        "as a new light holds them)",
        "a texture's mipmap flag, or a unified mapping type its mapping type and planar normal do not give "
        "(they come back off and as those give)",
    };
    for (int kind = 0; kind < kNotKeptKinds; ++kind)
    {
        const NotKept& notKept = m_notKept[kind];
        if (notKept.count == 0) continue;
        // Singular or plural follows the count and not the number of stored names.
        const std::string remark = std::string("A version 5 file has no place for ") + kWhat[kind] + ": node" +
                                   (notKept.count > 1 ? "s" : "") + NotKeptNames(notKept.names, notKept.count);
        AddRemark(remark.c_str());
    }
}

// Compares the geometry's layers and textures with what version 5 can hold. It gathers flags over
// all layers, so a node is noted once per kind however many layers are affected.
void YRyxWriterRyx::NoteGeometryNotKept(YRyxNode& node)
{
    YRyxGeometry* geometry = node.GetGeometry();
    // With node attributes off, a mesh, surface or patch is written as a null, so remarks about
    // single layers would be beside the point.
    if (geometry == nullptr || !m_options->GetOption(YStreamOptionsRyx::eNodeAttributes)) return;
    const bool mesh = geometry->GetAttributeType() == YRyxNodeAttribute::eMesh;
    // Normals in a second layer set this for a mesh and a surface alike. A second layer with
    // nothing but UVs sets it for a surface and not for a mesh.
    bool layers = false;
    bool alpha = false;
    for (int l = 0; l < geometry->GetLayerCount(); ++l)
    {
        const YRyxLayer* layer = geometry->GetLayer(l);
        if (layer == nullptr) continue;
        // A surface's first layer keeps its materials and textures; a mesh's keeps all of it.
        if ((l > 0 || !mesh) && (layer->GetNormals() != nullptr || layer->GetVertexColors() != nullptr ||
                                 layer->GetPolygonGroups() != nullptr || (l > 0 && layer->GetMaterials() != nullptr) ||
                                 (!mesh && layer->GetUVs() != nullptr && layer->GetTextures() == nullptr)))
            layers = true;
        // An alpha other than 1 counts in any layer, of a mesh or a surface. The blend mode counts
        // in one place: the layer of a mesh that holds its first texture element.
        if (const YRyxLayerElementTexture* textures = layer->GetTextures())
            alpha = alpha || textures->mAlpha != 1.0 ||
                    (mesh && l == geometry->GetLayerIndex(0, YRyxLayerElement::eTexture) &&
                     textures->mBlendMode != YRyxLayerElementTexture::eTranslucent);
    }
    if (layers) NoteNotKept(eNotKeptLayers, node);
    if (alpha) NoteNotKept(eNotKeptTextureAlpha, node);
    // The Model's "Texture" blocks are its layers' textures: one connected to the node alone has no
    // record of its own.
    YRyxPropertyHandler* handler = node.GetPropertyHandler();
    const int classId = YRyxTexture::GetClassID();
    const int connected = handler != nullptr ? handler->GetSrcCount(classId) : 0;
    // Most of the work below is a comparison with connected textures, so it ends here when there
    // are none.
    if (connected == 0) return;
    // Collected over all layers before the comparison, since a texture missing from one layer may
    // be listed in another.
    std::unordered_set<const YRyxObject*> listed;
    for (int l = 0; l < geometry->GetLayerCount(); ++l)
        for (int i = 0; i < geometry->GTC(unsigned(l)); ++i)
            listed.insert(geometry->GT(i, unsigned(l)));
    for (int i = 0; i < connected; ++i)
    {
        YPlug* source = handler->GetSrc(classId, i);
        // The class is checked before the cast; a null or foreign source gives a null texture and
        // is passed over.
        const YRyxObject* texture =
            source != nullptr && source->Is(classId) ? static_cast<YRyxPropertyHandler*>(source)->GetYRyxObject() : nullptr;
        if (texture != nullptr && listed.count(texture) == 0)
        {
            NoteNotKept(eNotKeptUnlistedTextures, node);
            // One unlisted texture is enough for the note; going on would count the node again.
            return;
        }
    }
}

namespace
{
// True when a listed property of the object is off the value a new object holds.
bool OffDefault(YObject* properties, const char* name, double value)
{
    // A missing object or property counts as unchanged. A misspelled name therefore gives no error
    // and no note.
    YProperty* property = properties != nullptr ? properties->FindPropertyByName(name) : nullptr;
    // The comparison is exact, so the values in the callers' tables have to equal the defaults to
    // the last digit.
    return property != nullptr && property->AsDouble() != value;
}

// The unified mapping type the texture's setters keep for its mapping type and planar normal; -1
// for a planar normal they leave it alone for.
int UnifiedMappingType(const YRyxTexture& texture)
{
    // The first table is indexed by the planar normal, the second by the mapping type: a planar
    // texture with normal 1 gives 3, and mapping type 4 gives 8. A planar normal outside 0 to 2
    // gives -1, and a type outside 0 to 7 gives 10.
    static const int kPlanar[] = {2, 3, 1};
    static const int kOthers[] = {10, -1, 4, 5, 8, 9, 0, 6};
    const int type = texture.GetMappingType();
    if (type == YRyxTexture::ePlanar)
    {
        const int normal = texture.GetPlanarMappingNormal();
        return normal >= 0 && normal < 3 ? kPlanar[normal] : -1;
    }
    return type >= 0 && type < 8 ? kOthers[type] : 10;
}
} // namespace

// Looks for camera, light and texture values that differ from those a new object holds, because a
// version 5 file brings them back as the new object's.
void YRyxWriterRyx::NoteValuesNotKept(YRyxNode& node)
{
    if (!m_options->GetOption(YStreamOptionsRyx::eNodeAttributes)) return;
    static const std::pair<const char*, double> kCamera[] = {
        {"DisplayTurnTableIcon", 1.0},   {"Motion Blur Intensity", 1.0}, {"UseMotionBlur", 0.0},
        {"UseRealTimeMotionBlur", 1.0},  {"ShowOpticalCenter", 0.0},     {"ViewFrustum", 1.0},
        {"LockInterestNavigation", 0.0}, {"SafeAreaAspectRatio", 1.33333333333333},
        {"Use2DMagnifierZoom", 0.0},     {"2D Magnifier Zoom", 100.0},   {"2D Magnifier X", 50.0},
        {"2D Magnifier Y", 50.0}};
    static const std::pair<const char*, double> kLight[] = {
        {"DrawVolumetricLight", 1.0}, {"DrawGroundProjection", 1.0}, {"DrawFrontFacingVolumetricLight", 0.0}};
    // A generic lambda, since the two tables are arrays of different lengths; it stops at the
    // first value that is off.
    const auto any = [](YObject* properties, const auto& table)
    {
        return std::any_of(std::begin(table), std::end(table),
                           [properties](const auto& entry) { return OffDefault(properties, entry.first, entry.second); });
    };
    if (YRyxCamera* camera = node.GetCamera())
    {
        YObject* properties = camera->GetPropertyHandler();
        const double film = camera->GetApertureWidth() / camera->GetApertureHeight();
        YProperty* aspect = properties->FindPropertyByName("FilmAspectRatio");
        // The tolerance is relative: for a ratio of 1.5 it is 1.5e-9. The test is a negated "<="
        // so that a NaN, for which each comparison is false, counts as different and is noted.
        if (any(properties, kCamera) || (aspect != nullptr && !(std::fabs(aspect->AsDouble() - film) <= 1e-9 * film)))
            NoteNotKept(eNotKeptCameraValues, node);
    }
    if (YRyxLight* light = node.GetLight(); light != nullptr && any(light->GetPropertyHandler(), kLight))
        NoteNotKept(eNotKeptLightValues, node);
    YRyxGeometry* geometry = node.GetGeometry();
    for (int l = 0; geometry != nullptr && l < geometry->GetLayerCount(); ++l)
        for (int i = 0; i < geometry->GTC(unsigned(l)); ++i)
        {
            YRyxTexture* texture = geometry->GT(i, unsigned(l));
            if (texture == nullptr) continue;
            YObject* properties = texture->GetPropertyHandler();
            // A result of -1 means no expected value is known, and the mapping type is then left
            // out of the test below.
            const int mirror = UnifiedMappingType(*texture);
            if (OffDefault(properties, "UseMipMap", 0.0) ||
                (mirror >= 0 && OffDefault(properties, "CurrentMappingType", mirror)))
            {
                NoteNotKept(eNotKeptTextureValues, node);
                // Ends the method at the first such texture, so a check added after this loop
                // would be skipped for these nodes.
                return;
            }
        }
}

// Covers losses that belong to the scene and not to a node. It relies on m_writtenMaterials being
// filled, so it has to run after the geometries are written.
void YRyxWriterRyx::RemarkObjectsNotKept(YRyxScene& scene)
{
    // The names as the user gave them: without the prefix of their kind.
    const auto remark = [&](const char* what, int count, const std::function<std::string(int)>& nameOf)
    {
        // Without objects of a kind there is no remark, and nameOf is not called.
        if (count == 0) return;
        std::vector<std::string> names;
        // Asks for five names at most, while the full count goes to the text: seven generic nodes
        // give five names and "and 2 more".
        for (int i = 0; i < count && names.size() < kNamedNotKept; ++i)
            names.push_back(nameOf(i));
        const std::string text =
            std::string("A version 5 file has no place for ") + what + ":" + NotKeptNames(names, std::size_t(count));
        AddRemark(text.c_str());
    };
    // A material no geometry's first layer holds has no block: it is gone, none of its values kept.
    std::vector<std::string> unheld;
    YRyxEntity* entity = scene.GetEntity();
    // The materials option is part of the loop condition: with it off, the list stays empty and no
    // remark follows.
    for (int i = 0; entity != nullptr && m_options->GetOption(YStreamOptionsRyx::eMaterials) && i < entity->GetMaterialCount(); ++i)
        if (const YRyxMaterial* material = entity->GetMaterial(i); material != nullptr && !m_writtenMaterials.count(material))
            unheld.emplace_back(material->GetNameWithoutNameSpacePrefix().ToChars());
    remark("a material that no geometry's first layer holds (it does not come back, none of its values)", int(unheld.size()),
           [&](int i) { return unheld[std::size_t(i)]; });
    remark("generic nodes", scene.GetGenericNodeCount(),
           [&](int i)
           {
               YRyxGenericNode* generic = scene.GetGenericNode(i);
               // A null entry gives an empty name but still counts, so the total matches the
               // scene's.
               return std::string(generic != nullptr ? generic->GetName() : "");
           });
    // The remarks on control set plugs and characters both hang on this option; one that does not
    // must go above this line.
    if (!m_options->GetOption(YStreamOptionsRyx::eCharacters)) return;
    remark("control set plugs", scene.GetControlSetPlugCount(),
           [&](int i)
           {
               YRyxControlSetPlug* plug = scene.GetControlSetPlug(i);
               const std::string name = plug != nullptr ? plug->GetName() : "";
               // Cuts after the first "::", so "A::B" becomes "B"; a name without the separator is
               // used whole.
               const std::size_t prefix = name.find("::");
               return prefix == std::string::npos ? name : name.substr(prefix + 2);
           });
    // Its takes section has records of models, textures and materials only.
    std::vector<std::string> keyed;
    for (int i = 0; i < scene.GetCharacterCount(); ++i)
    {
        YRyxCharacter* character = scene.GetCharacter(i);
        if (character == nullptr) continue;
        for (int t = 0; t < character->GetTakeNodeCount(); ++t)
        {
            YRyxTakeNode* take = character->GetTakeNode(t);
            // The default take is passed over: the remark is about keys in the other takes.
            YFCurveNode* root = take != nullptr && take != character->GetDefaultTakeNode() ? take->GetYFCurveNode() : nullptr;
            YTime start, stop;
            if (root != nullptr && root->GetAnimationIntervalRecursive(start, stop))
            {
                keyed.emplace_back(character->GetNameWithoutNameSpacePrefix().ToChars());
                // One take with an animation interval is enough, so a character is listed once
                // however many takes have keys.
                break;
            }
        }
    }
    remark("the keys of characters in takes", int(keyed.size()), [&](int i) { return keyed[std::size_t(i)]; });
}

void YRyxWriterRyx::WriteYRyxNodeTarget(YRyxNode& node)
{
    if (YRyxNode* target = node.GetTarget())
    {
        YRyxWriteField(*m_file, "LookAtModel", target->GetName());
        // The zero test also accepts the flipped form, so a rotation of (180, 180, 180), which is
        // the same turn as none, is left out too.
        if (!IsZeroVector(node.GetPostTargetRotation()))
            WriteVector(*m_file, "PostTargetRotation", node.GetPostTargetRotation());
        if (!IsZeroVector(node.GetTargetUpVector()))
            WriteVector(*m_file, "UpTargetRotation", node.GetTargetUpVector());
    }
    // Outside the target's branch on purpose of the data: an up node is written even when the node
    // has no target.
    if (YRyxNode* up = node.GetTargetUp()) YRyxWriteField(*m_file, "UpVectorModel", up->GetName());
}

void YRyxWriterRyx::WriteYRyxNodeAnimatedProperties(YRyxNode& node)
{
    WriteYRyxNodeAnimatedPropertyNames(node);
    for (int i = 0; i < node.GetPropertyCount(); ++i)
    {
        YRyxUserProperty* property = node.GetProperty(i);
        // Only properties flagged as user ones get a block; the built-in ones are passed over.
        if (property == nullptr || !property->GetFlag(YRyxUserProperty::eUser)) continue;
        YRyxWriteBlockField(*m_file, "UserProperty",
                            [&]
                            {
                                const std::string name = property->GetName().ToChars();
                                // "Name" goes without the type suffix, while an empty label below
                                // falls back to the name with its suffix.
                                YRyxWriteField(*m_file, "Name", RyxWithoutUserTypeSuffix(name).c_str());
                                YRyxWriteField(*m_file, "Type",
                                               YRyxUserProperty::GetPropertyTypeName(property->GetPropertyType()));
                                const YString label = property->GetLabel(false);
                                YRyxWriteField(*m_file, "Label", label.IsEmpty() ? name.c_str() : label.ToChars());
                                // An infinite limit means unbounded and is shown by leaving the
                                // field out; the maximum below works the same way.
                                if (property->GetMinLimit() > -std::numeric_limits<double>::infinity())
                                {
                                    m_file->FieldWriteBegin("Min");
                                    m_file->FieldWriteD(property->GetMinLimit());
                                    m_file->FieldWriteEnd();
                                }
                                if (property->GetMaxLimit() < std::numeric_limits<double>::infinity())
                                {
                                    m_file->FieldWriteBegin("Max");
                                    m_file->FieldWriteD(property->GetMaxLimit());
                                    m_file->FieldWriteEnd();
                                }
                            });
    }
}

// Writes the default take's channels. It reads the curves as they are at the moment, so for a
// converted node it has to run between Bake and Restore in WriteYRyxNode.
void YRyxWriterRyx::WriteYRyxNodeDefaultAttributes(YRyxNode& node)
{
    YRyxTakeNode* take = node.GetDefaultTakeNode();
    YFCurveNode* root = take != nullptr ? take->GetYFCurveNode() : nullptr;
    // Each direct child of the root becomes a "Channel"; the root itself is not stored. A null
    // take, root or entry is skipped.
    for (int i = 0; root != nullptr && i < root->GetCount(); ++i)
        if (YFCurveNode* channel = root->Get(i))
            channel->RyxStore(m_file, true, true, true, "Channel", false, m_file->IsBeforeVersion6());
}

// Lists the children by name in a single field and in their order; their own blocks are not
// written here.
void YRyxWriterRyx::WriteYRyxNodeChildrenList(YRyxNode& node)
{
    const int count = node.GetChildCount();
    // A node without children gets no "Children" field, not an empty one.
    if (count == 0) return;
    m_file->FieldWriteBegin("Children");
    for (int i = 0; i < count; ++i)
        if (YRyxNode* child = node.GetChild(i)) m_file->FieldWriteC(child->GetName());
    m_file->FieldWriteEnd();
}

} // namespace ryxsdk_600
