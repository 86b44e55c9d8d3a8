// Lights and cameras, global transforms and bind poses, rigid and smooth binding and blend shapes
// of the export.
#include "plugin/ryxsornexportrig.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "character/yryxpose.h"
#include "fcurve/yfcurve.h"
#include "foundation/ryxlogfile.h"
#include "geometry/yryxgeometry.h"
#include "geometry/yryxlink.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxnurb.h"
#include "geometry/yryxshape.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/yryxpropertyhandler.h"
#include "plugin/ryxsorndialog.h"
#include "plugin/ryxsornexport.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornsurfacecv.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/ryxsornutility.h"
#include "plugin/sornutility.h"
#include "scene/yryxcamera.h"
#include "scene/yryxlight.h"
#include "scene/yryxnodeplacement.h"
#include "scene/yryxscene.h"
#include "scene/yryxtakenode.h"
#include "sornapi/hfncomponent.h"
#include "sornapi/hfndeformer.h"
#include "sornapi/hfnlight.h"
#include "sornapi/hfnmesh.h"
#include "sornapi/hfnnurbssurface.h"
#include "sornapi/hfnset.h"
#include "sornapi/hglobal.h"
#include "sornapi/hselection.h"
#include "sornapi/hunits.h"

using namespace ryxsdk_600;

namespace
{
// Degrees in one radian, 180 divided by pi. The host side hands out angles in radians here, and
// the file's angle channels take degrees.
constexpr double kRigRadToDeg = 57.29577951308232;
constexpr double kRigQuarterTurn = 1.5707963267948966;
// Points whose weights of every influence the smooth-binding export reads in one call.
constexpr int kSkinWeightSlice = 256;

const char* const kRigWarning = "RYX Export Warning";
const char* const kRigQuestion = "RYX Export Question";
const char* const kNoBindPose = "Could not retrieve bind pose for object : ";
// The doubled backslash leaves a backslash and an n in the string itself, so the dialog receives
// the two-character escape and not a line break. The other dialog texts here are put together in
// the same form.
const char* const kUseCurrentQuestion = "\\n\\nUse the current transform instead?\\n\\n(If you answer No, no bind poses in "
                                        "the hierarchy containing the object will be exported)";
const char* const kUsedCurrent = "Used the DAG node current transform.";
const char* const kUserAborted = "User aborted the export of bind poses.";
const char* const kNoBindPoses = "No bind poses in the hierarchy containing the object will be exported.";
const char* const kConflicts = "Unable to export bind poses because of conflicting data on these elements : ";
const char* const kClusterHint = "Sorn_ClusterHint";
const char* const kBindPoseHint = "Sorn_BindPose";
const char* const kDialogNote = "NOTE: This dialog will not popup anymore for subsequent identical errors on the same "
                                "baseObject.\\n(the other messages can be found in the log file)";

// Outcomes kept in the prompted-node set (0 there means "not asked").
constexpr uintptr_t kPromptRefused = 1;
// Both outcomes have to differ from 0, because GetLinkBindMatrix tests the stored value itself to
// learn whether the node was asked before.
constexpr uintptr_t kPromptAccepted = 2;

bool RigShowUI()
{
    return RyxSornUserParams::Instance()->GetBoolParam(RyxSornUserParams::kExportShowUI);
}

bool RigParam(int index)
{
    return RyxSornUserParams::Instance()->GetBoolParam(index);
}

// Shows one message with a single button; the result of Pop is dropped, as there is nothing to
// choose. Whether dialogs may be shown at all is left to the caller to check.
void RigDialog(const char* title, const std::string& message)
{
    RyxSornConfirmDialog dialog;
    dialog.Title(title);
    dialog.Message(message.c_str());
    dialog.Button(0, "Ok");
    dialog.Pop();
}

// A null log is accepted and the line is then dropped, so callers pass their log pointer on
// without testing it.
void LogLine(RyxLogFile* log, const std::string& line)
{
    if (log) *log += line.c_str();
}

// A curve of the export's own, without keys, starting from another's default value.
class TempCurve
{
public:
    // The false leaves the keys of the source behind and takes its default value. With a null
    // source the new curve stays as it was created, so a missing channel does not stop the export
    // of the others.
    explicit TempCurve(YFCurve* from) : m_curve(YFCurveCreate())
    {
        if (m_curve && from) m_curve->CopyFrom(*from, false);
    }
    ~TempCurve()
    {
        if (m_curve) m_curve->Destroy();
    }
    // The destructor destroys the curve, so a copy would destroy the same curve twice.
    TempCurve(const TempCurve&) = delete;
    TempCurve& operator=(const TempCurve&) = delete;
    YFCurve* get() const { return m_curve; }
    bool HasKeys() const { return m_curve && m_curve->KeyGetCount() > 0; }

private:
    YFCurve* m_curve;
};

// The copy of the source with its keys, when both exist.
void CopyKeys(YFCurve* target, const TempCurve& source)
{
    // The source's default value comes along with the keys and replaces the target's. A caller
    // that wants another default has to set it after this call, as ExportCameraCurves does for the
    // field of view.
    if (target && source.get()) target->CopyFrom(*source.get(), true);
}

void SetDefault(YFCurve* curve, double value)
{
    if (curve) curve->SetValue(float(value));
}

// A shape's weight in percent: the default of its channel in every take of the node, and the value
// of the node's shape property, which a reader writes into the default take.
void SetShapeDefault(RyxSornNode* node, YRyxGeometry* geometry, int shapeIndex, double percent)
{
    for (int t = 0; t < node->GetTakeNodeCount(); ++t)
        SetDefault(geometry->GetShapeChannel(node->GetTakeNode(t), shapeIndex), percent);
    // Read back from the default take after the loop has written it, so the property gets the
    // value the channel holds, which went through a float, and not the double that was passed in.
    // Without the channel or the property nothing is written.
    const YFCurve* kept = geometry->GetShapeChannel(node->GetDefaultTakeNode(), shapeIndex);
    YRyxPropertyHandler* handler = node->GetPropertyHandler();
    YProperty* property = handler ? handler->FindPropertyByName(geometry->GetShapeName(shapeIndex)) : nullptr;
    if (kept && property) property->SetDouble(kept->GetValue());
}

YRyxXMatrix ToXMatrix(const double* m)
{
    // Takes 16 doubles in the same row order as mData; the caller must pass an array at least that
    // long.
    YRyxXMatrix x;
    std::copy(m, m + 16, x.mMatrix.mData);
    return x;
}

YRyxMatrix Identity()
{
    YRyxMatrix m;
    std::copy(std::begin(YmIdentity), std::end(YmIdentity), m.mData);
    return m;
}

// out = b applied first, then a.
YRyxMatrix Then(const YRyxMatrix& first, const YRyxMatrix& second)
{
    // The matrix applied last goes in front of the one applied first in the call to YmAA, hence
    // second before first. ExtractGlobalTransform uses the same order with the parent in front of
    // the local matrix. The result goes to a separate matrix, so neither argument changes.
    YRyxMatrix out = Identity();
    YmAA(out.mData, second.mData, first.mData);
    return out;
}

YRyxMatrix Inverse(const YRyxMatrix& m)
{
    YRyxMatrix out = Identity();
    YmAi(out.mData, m.mData);
    return out;
}

// Scale is fixed at 1, so the result is a rotation followed by a translation. The post-rotation
// code passes a zero translation and gets the pure rotation.
YRyxMatrix RotationMatrix(const YRyxVector4& t, const YRyxVector4& r)
{
    YRyxMatrix m = Identity();
    m.SetTRS(t, r, YRyxVector4(1.0, 1.0, 1.0));
    return m;
}

bool NameHas(const YRyxNode* node, const char* part)
{
    // The part may stand anywhere in the name. A null node or a null name counts as not having it,
    // so callers may pass a parent or child that is not there.
    const char* name = node ? node->GetName() : nullptr;
    return name && std::strstr(name, part) != nullptr;
}

// The node's first child when it is the node's inserted post-rotation node.
bool HasPostNode(YRyxNode* node, YRyxNode*& post)
{
    // The first child is stored in post even when its name does not match, so post means something
    // to the caller only after a true result.
    post = node && node->GetChildCount() > 0 ? node->GetChild(0) : nullptr;
    return NameHas(post, "__Post_");
}

// The matrix without the post-rotation of the node's "__Post_" child.
void RemovePostRotation(YRyxNode* node, YRyxMatrix& matrix)
{
    YRyxNode* post = nullptr;
    if (!HasPostNode(node, post)) return;
    YRyxVector4 r;
    post->GetDefaultR(r);
    // The inverse rotation is applied first, in the node's own space. If the matrix is Then(R, G),
    // with R the post-rotation, the result is Then(inverse of R, Then(R, G)), which is G. In the
    // other order the rotation would be undone about the world's axes and the translation would be
    // turned too.
    matrix = Then(Inverse(RotationMatrix(YRyxVector4(0.0, 0.0, 0.0), r)), matrix);
}

// A 4x4 matrix of a "getAttr" of the plug; false, matrix unchanged, unless 16 values come back.
bool ReadMatrixPlug(const HPlug& plug, YRyxMatrix& matrix)
{
    // The value is read through a script command that returns a flat list of numbers, with the
    // plug's name quoted for it. The values are copied only after the count is checked, so a
    // caller may preset the matrix, say to identity, and rely on that preset after a failure.
    HStatus status;
    const HString name = plug.info(&status);
    if (!status) return false;
    HDoubleArray values;
    if (!HGlobal::executeCommand("getAttr " + SornWord(name.str()), values) || values.length() != 16) return false;
    for (unsigned i = 0; i < 16; ++i)
        matrix.mData[i] = values[i];
    return true;
}

// What feeds a pose's "bindPose" flag (a curve, a driver, another node); empty when it is a value.
HPlugArray PoseFlagSources(const HObject& pose)
{
    HStatus status;
    HPlugArray sources;
    const HPlug bind = HFnDependencyNode(pose).findPlug("bindPose", &status);
    // The first flag asks for the plugs that feed this one, the second for the plugs it feeds. The
    // same pair is used for the other source lookups below; the set lookup in ExportRigidBinding
    // turns it round.
    if (status) bind.connectedTo(sources, true, false);
    return sources;
}

// The bind pose feeding the skin's "bindPose"; null when none does. A pose whose flag is fed is the
// skin's bind pose whatever the flag reads now: the file keeps it as one.
HObject HostBindPoseOf(const HFnDependencyNode& skin)
{
    // Goes through the sources of the skin's plug in order and takes the first pose that
    // qualifies. A source that is not a pose, or a pose whose flag reads false and is not fed, is
    // passed over, and the caller then treats the skin as one without a host bind pose.
    HStatus status;
    const HPlug plug = skin.findPlug("bindPose", &status);
    if (!status) return HObject();
    HPlugArray sources;
    plug.connectedTo(sources, true, false);
    for (const HPlug& source : sources)
    {
        const HObject pose = source.node();
        if (!pose.hasFn(HFn::kPoseNode)) continue;
        const HPlug bind = HFnDependencyNode(pose).findPlug("bindPose", &status);
        if (status && (bind.asBool() || PoseFlagSources(pose).length() > 0)) return pose;
    }
    return HObject();
}

// What the file cannot keep of a deformer's own attributes: one line for each of the named plugs
// (say "envelope") that stands off the value the import gives it, or is keyed, driven or fed.
std::vector<std::string> DeformerNotes(const HFnDependencyNode& deformer,
                                       std::initializer_list<std::pair<const char*, double>> plugs,
                                       const char* why)
{
    std::vector<std::string> lines;
    for (const auto& [name, back] : plugs)
    {
        HStatus status;
        const HPlug plug = deformer.findPlug(name, &status);
        if (!status) continue;
        HPlugArray sources;
        const bool fed = plug.connectedTo(sources, true, false) && sources.length() > 0;
        // The value starts at the one that comes back, and a plug that cannot be read gives no
        // line, even when it is fed.
        double value = back;
        if (!plug.getValue(value)) continue;
        // A fed plug is reported even if it happens to equal the returning value now, since its
        // connection is lost all the same. With 1 as the returning value, an unconnected envelope
        // of 0.5 gives a line, an unconnected 1 gives none and a keyed 1 gives one.
        if (!fed && value == back) continue;
        lines.push_back("Deformer \"" + std::string(deformer.name().asChar()) + "\": its " + name + " (" +
                        (fed ? std::string("keyed, driven or connected") : RyxSornUtility::NumberText(value)) +
                        ") comes back " + RyxSornUtility::NumberText(back) + ": " + why);
    }
    return lines;
}

const char* const kNoEnvelope = "the RYX file keeps no envelope for a deformer.";

// The bind matrix of a "bindPreMatrix": its inverse in general (the inverse of a bone scaled unevenly
// has no orthogonal rows); false when it has none.
bool BindFromBindPre(const YRyxMatrix& bindPre, YRyxMatrix& matrix)
{
    YRyxXMatrix pre;
    std::copy(bindPre.mData, bindPre.mData + 16, pre.mMatrix.mData);
    // The finite test below decides whether the inverse counts: one infinite or not-a-number entry
    // makes the function return false before the caller's matrix is touched.
    const YRyxXMatrix bind = YRyxAffineInverse(pre);
    for (int k = 0; k < 16; ++k)
        if (!std::isfinite(bind.mMatrix.mData[k])) return false;
    matrix = Identity();
    std::copy(bind.mMatrix.mData, bind.mMatrix.mData + 16, matrix.mData);
    return true;
}

// The bind matrix the skin holds for its influence of that logical index: the inverse of its
// "bindPreMatrix" element; false when the element was never set.
bool SkinBindMatrix(const HFnDependencyNode& skin, int logical, YRyxMatrix& matrix)
{
    HStatus status;
    const HPlug bindPre = skin.findPlug("bindPreMatrix", &status);
    HIntArray set;
    if (!status || logical < 0) return false;
    // The index is looked up among the elements that exist before it is read, so an element that
    // was not set gives false, and not whatever value a read of it would return as if it were a
    // bind matrix.
    bindPre.getExistingArrayAttributeIndices(set);
    YRyxMatrix inverse = Identity();
    if (std::find(set.begin(), set.end(), logical) == set.end() ||
        !ReadMatrixPlug(bindPre.elementByLogicalIndex(unsigned(logical)), inverse))
        return false;
    return BindFromBindPre(inverse, matrix);
}

// The bind matrix a plain cluster holds for its handle: the inverse of its "bindPreMatrix"; false for
// a deformer without one (a joint cluster).
bool ClusterBindMatrix(const HFnDependencyNode& cluster, YRyxMatrix& matrix)
{
    HStatus status;
    const HPlug bindPre = cluster.findPlug("bindPreMatrix", &status);
    YRyxMatrix inverse = Identity();
    // An array plug means that the deformer holds one matrix per influence, which SkinBindMatrix
    // reads by index; here a single matrix is wanted, so the array is turned down.
    if (!status || bindPre.isArray() || !ReadMatrixPlug(bindPre, inverse)) return false;
    return BindFromBindPre(inverse, matrix);
}

// True when two matrices differ by more than the tolerance relative to b's entries (at least 1); a
// bind matrix the host gives back through its inverse differs from the same one by less than 1e-6.
bool MatricesDiffer(const YRyxMatrix& a, const YRyxMatrix& b, double tolerance = 1e-6)
{
    // The tolerance scales with the entry of the second matrix, so the order of the arguments
    // matters for large values. With the default, an entry of 1000 may be off by 0.001 and an
    // entry of 0.5 by 0.000001. A not-a-number entry compares false and so does not count as a
    // difference.
    for (int k = 0; k < 16; ++k)
        if (std::fabs(a.mData[k] - b.mData[k]) > tolerance * std::max(1.0, std::fabs(b.mData[k]))) return true;
    return false;
}

// True when the joint's own "bindPose" matrix is there and is not the matrix its pose holds for it.
bool JointBindDiffers(const HObject& member, const YRyxMatrix& posed)
{
    if (!member.hasFn(HFn::kJoint)) return false;
    HStatus status;
    const HPlug own = HFnDependencyNode(member).findPlug("bindPose", &status);
    YRyxMatrix matrix = Identity();
    if (!status || own.isArray() || !ReadMatrixPlug(own, matrix)) return false;
    // Both matrices come straight from plugs and not through an inverse, so the tolerance can be
    // far tighter than the default.
    return MatricesDiffer(matrix, posed, 1e-12);
}

// The members of a host pose in the order of their elements, each with its "worldMatrix" element of
// the same logical index; a member whose matrix cannot be read is left out.
std::vector<std::pair<HObject, YRyxMatrix>> HostPoseMembers(const HObject& pose)
{
    std::vector<std::pair<HObject, YRyxMatrix>> out;
    HStatus status;
    const HFnDependencyNode fn(pose, &status);
    if (!status) return out;
    const HPlug members = fn.findPlug("members", &status);
    if (!status) return out;
    const HPlug world = fn.findPlug("worldMatrix", &status);
    if (!status) return out;
    HIntArray indices;
    // These are logical indices and may have gaps, for instance 0, 2 and 5 after a member was
    // removed. Using the same logical index on both arrays keeps a member with its own matrix;
    // counting physical positions could pair it with a neighbour's.
    members.getExistingArrayAttributeIndices(indices);
    for (unsigned i = 0; i < indices.length(); ++i)
    {
        HPlugArray sources;
        members.elementByLogicalIndex(unsigned(indices[i])).connectedTo(sources, true, false);
        YRyxMatrix matrix = Identity();
        if (sources.length() == 0 || !ReadMatrixPlug(world.elementByLogicalIndex(unsigned(indices[i])), matrix))
            continue;
        // The first source stands for the member. An element without a source is skipped above, so
        // the list may be shorter than the array.
        out.emplace_back(sources[0].node(), matrix);
    }
    return out;
}

// A truncation of a value that may lie outside the type's range: clamped, not a number gives 0.
template <class T>
T TruncateTo(double value)
{
    // Converting a double outside the target type's range, or one that is not a number, is
    // undefined in C++, so these cases are sorted out before the cast. Inside the range the cast
    // cuts toward zero: 90.9 gives 90. For an unsigned type, -3.2 gives 0.
    if (std::isnan(value)) return T(0);
    const double low = double(std::numeric_limits<T>::lowest());
    const double high = double(std::numeric_limits<T>::max());
    if (value <= low) return std::numeric_limits<T>::lowest();
    if (value >= high) return std::numeric_limits<T>::max();
    return T(value);
}

std::string Readable(YRyxNode* node)
{
    // The host path is preferred for a message because it tells nodes of the same name apart. A
    // node without one falls back to its plain name, and a null node to an empty string.
    auto* sornNode = dynamic_cast<RyxSornNode*>(node);
    if (sornNode && sornNode->GetDagPath()) return RyxSornUtility::MakeReadablePath(sornNode->GetDagPath()).ToChars();
    return node ? node->GetName() : "";
}

YRyxVector4 Vector(const HVector& v)
{
    return YRyxVector4(v.x, v.y, v.z, 1.0);
}

// Visits the subtree, each node before its children, the last child first.
template <class Visit>
void WalkLastChildFirst(RyxSornNode* start, Visit visit)
{
    // An explicit stack replaces recursion, so the depth of the hierarchy does not load the call
    // stack. Children A, B, C are pushed in that order and popped as C, B, A, with the whole
    // subtree of C done before B. A child of another node type is left out together with what lies
    // below it.
    std::vector<RyxSornNode*> stack;
    if (start) stack.push_back(start);
    while (!stack.empty())
    {
        RyxSornNode* node = stack.back();
        stack.pop_back();
        for (int i = 0; i < node->GetChildCount(); ++i)
            if (auto* child = dynamic_cast<RyxSornNode*>(node->GetChild(i))) stack.push_back(child);
        // The visit runs after the children were pushed, so what it does to the node's child list
        // does not change which children the walk goes to.
        visit(node);
    }
}
} // namespace

// --- modifiers ---

double RyxFocalLengthToFOVModifier::FieldOfView(double focalLength) const
{
    // Mode 2 measures the angle over the film height; the other modes measure it over the width,
    // widened by the squeeze ratio. FieldOfViewSlope has to pick the same aperture, or the slopes
    // would not fit the values.
    const double aperture = mApertureMode == 2 ? mFilmHeight : mFilmWidth * mSqueezeRatio;
    // Film size and focal length must be in the same unit. An aperture of 36 and a focal length of
    // 18 give 2 * atan(36 / 36), which is 90 degrees.
    return 2.0 * std::atan(aperture / (2.0 * focalLength)) * kRigRadToDeg;
}

double RyxFocalLengthToFOVModifier::FieldOfViewSlope(double focalLength) const
{
    const double aperture = mApertureMode == 2 ? mFilmHeight : mFilmWidth * mSqueezeRatio;
    // The derivative of FieldOfView by the focal length, in degrees per unit of length. For an
    // aperture of 36 and a focal length of 18 it is -36 * 57.2958 / (324 + 324), about -3.18. It
    // is negative for a positive aperture because a longer lens sees less.
    return -aperture * kRigRadToDeg / (focalLength * focalLength + aperture * aperture / 4.0);
}

int RyxFocalLengthToFOVModifier::Modify(int value)
{
    // The whole-number overloads cut the angle to whole degrees, so 54.4 gives 54.
    return TruncateTo<int>(FieldOfView(double(value)));
}

long RyxFocalLengthToFOVModifier::Modify(long value)
{
    // Cut by way of int, so the result stays within int's range also where long is wider.
    return TruncateTo<int>(FieldOfView(double(value)));
}

unsigned int RyxFocalLengthToFOVModifier::Modify(unsigned int value)
{
    // A negative focal length gives a negative angle, which the truncation turns into 0 for this
    // type.
    return TruncateTo<unsigned int>(FieldOfView(double(value)));
}

float RyxFocalLengthToFOVModifier::Modify(float value)
{
    return float(FieldOfView(double(value)));
}

double RyxFocalLengthToFOVModifier::Modify(double value)
{
    return FieldOfView(value);
}

// --- lights ---

bool RyxSornExport::ExportLights(RyxSornNode* node)
{
    const HDagPath* bound = node ? node->GetDagPath() : nullptr;
    if (!bound) return false;
    const HDagPath path = *bound;
    // The defaults have to be written first: the curve step starts its temporary curves from the
    // default take's values. The return value tells whether the light is animated, not whether its
    // defaults were written.
    ExportLightAttributesDefaults(path, node);
    return ExportLightAttributesCurves(node);
}

void RyxSornExport::ExportLightAttributesDefaults(const HDagPath& path, RyxSornNode* node)
{
    YRyxTakeNode* take = node ? node->GetDefaultTakeNode() : nullptr;
    if (!take) return;
    HStatus status;
    // The cone angle belongs to spot lights alone, so it is read through their own function set.
    // The colour and intensity below are common to all kinds and go through the general one.
    if (path.hasFn(HFn::kSpotLight))
    {
        const HFnSpotLight spot(path, &status);
        // in double precision, as the file holds it
        if (YFCurve* cone = take->GetLightConeAngle(); status && cone)
            cone->SetValue(spot.coneAngle() * kRigRadToDeg);
    }
    const HFnLight light(path, &status);
    if (!status) return;
    const HColor color = light.color();
    SetDefault(take->GetColorR(), color.r);
    SetDefault(take->GetColorG(), color.g);
    SetDefault(take->GetColorB(), color.b);
    // The file holds intensity in percent: a host intensity of 1 becomes 100. The curve step uses
    // the same factor for the keys, and the two have to stay alike.
    SetDefault(take->GetLightIntensity(), double(light.intensity()) * 100.0);
    SetDefault(take->GetLightFog(), 0.0);
}

bool RyxSornExport::ExportLightAttributesCurves(RyxSornNode* node)
{
    const HDagPath* bound = node ? node->GetDagPath() : nullptr;
    YRyxTakeNode* defaults = node ? node->GetDefaultTakeNode() : nullptr;
    if (!bound || !defaults) return false;
    const HDagPath path = *bound;

    // The keys are first gathered in curves outside any take. The named take is set on the node
    // only when at least one of them ends up with keys, so a still light leaves the node's takes
    // as they were.
    TempCurve intensity(defaults->GetLightIntensity());
    TempCurve red(defaults->GetColorR());
    TempCurve green(defaults->GetColorG());
    TempCurve blue(defaults->GetColorB());
    TempCurve cone(defaults->GetLightConeAngle());
    const bool reduce = RigParam(YRyxUserParams::kExportApplyCstKeyRed);
    bool coneAnimated = false;

    // constant keys reduced at the channel's own precision, down to none on a flat channel: the
    // light then animates only where its values change
    auto convert = [&](const HFnDependencyNode& light, const char* plugName, TempCurve& target, double factor,
                       ChannelKind kind = ChannelKind::eOther) {
        HStatus status;
        const HPlug plug = light.findPlug(plugName, &status);
        if (!status || !target.get()) return;
        // The conversion ends in the temporary curve, and the reduction after it may take out all
        // the keys. That is why the HasKeys tests further down come after both steps.
        ExportPlugCurve(plug, *target.get(), factor, nullptr, kind);
        if (reduce) ReduceConstantKeys(*target.get(), kind, false);
    };
    auto colourAndIntensity = [&](const HFnDependencyNode& light, bool spot) {
        convert(light, "colorR", red, 1.0);
        convert(light, "colorG", green, 1.0);
        convert(light, "colorB", blue, 1.0);
        if (spot)
        {
            // Host radians become degrees, and the rotation kind makes the reduction judge the
            // channel as an angle and not as a plain number.
            convert(light, "coneAngle", cone, kRigRadToDeg, ChannelKind::eRotation);
            coneAnimated = cone.HasKeys();
        }
        convert(light, "intensity", intensity, 100.0);
    };

    HStatus status;
    if (path.hasFn(HFn::kPointLight))
        if (const HFnPointLight light(path, &status); status) colourAndIntensity(light, false);
    if (path.hasFn(HFn::kDirectionalLight))
        if (const HFnDirectionalLight light(path, &status); status) colourAndIntensity(light, false);
    if (path.hasFn(HFn::kSpotLight))
        if (const HFnSpotLight light(path, &status); status) colourAndIntensity(light, true);
    if (path.hasFn(HFn::kAreaLight) || path.hasFn(HFn::kVolumeLight))
        if (const HFnPointLight light(path, &status); status) colourAndIntensity(light, false);
    if (path.hasFn(HFn::kAmbientLight))
        if (const HFnLight light(path, &status); status) colourAndIntensity(light, false);

    const bool animated =
        coneAnimated || red.HasKeys() || green.HasKeys() || blue.HasKeys() || intensity.HasKeys();
    if (!animated) return false;
    // From here on the node's current take is the named one, and the take node must be fetched
    // after this call, not before it, for the keys to land there.
    SetCurrentTakeOnNode(node, "Take 001");
    YRyxTakeNode* take = node->GetCurrentTakeNode();
    // The light is still reported as animated although there is no take node to copy the keys to.
    if (!take) return true;
    // Channels without keys are not copied, so the take keeps what it already has for them.
    if (intensity.HasKeys()) CopyKeys(take->GetLightIntensity(), intensity);
    if (red.HasKeys()) CopyKeys(take->GetColorR(), red);
    if (green.HasKeys()) CopyKeys(take->GetColorG(), green);
    if (blue.HasKeys()) CopyKeys(take->GetColorB(), blue);
    if (cone.HasKeys()) CopyKeys(take->GetLightConeAngle(), cone);
    return true;
}

// --- cameras ---

bool RyxSornExport::ExportCamera(RyxSornNode* node)
{
    const HDagPath* bound = node ? node->GetDagPath() : nullptr;
    if (!bound || !node->GetCamera()) return false;
    // The camera's record is found by a key made from its path. Without a record, or with one that
    // has no camera object, nothing is written and the camera counts as not animated.
    YSornExportCameraInfo* info = GetCameraInfo(CameraKeyOf(*bound).c_str());
    if (!info || info->mCameraObject.isNull()) return false;
    // The order of the three steps matters. The curve defaults read the aperture, squeeze ratio,
    // focal length and mode that this step sets on the camera, and the animation step starts its
    // curves from the default take that the second step fills.
    ExportCameraAttributesDefaults(node, info);
    ExportCameraCurvesDefaults(node, info);
    return ExportCameraCurves(node, info);
}

void RyxSornExport::ExportCameraAttributesDefaults(RyxSornNode* node, YSornExportCameraInfo* info)
{
    YRyxCamera* camera = node ? node->GetCamera() : nullptr;
    const HDagPath* bound = node ? node->GetDagPath() : nullptr;
    if (!camera || !bound || !info) return;
    HStatus status;
    const HFnCamera host(*bound, &status);
    if (!status) return;

    // the plane as it stands, not cut to a whole number (a negative one, or not a number, counts as
    // 0); the camera holds it to its own range
    double farPlane = host.farClippingPlane();
    // Written as a negated comparison so that a value that is not a number also ends as 0, which a
    // plain test for less than 0 would let through.
    if (!(farPlane >= 0.0)) farPlane = 0.0;
    const double nearPlane = host.nearClippingPlane();
    const double nearSet = nearPlane < 0.0 ? 0.01 : nearPlane;
    // where the planes cross, the one set last is kept: the near one, unless it lies beyond the
    // file's range and the far one within it (a near plane of 5e7 took a far one of 10,000 out to
    // 600,000)
    auto inRange = [](double plane) { return plane >= 0.001 && plane <= 600000.0; };
    // With a near plane of 0.1 and a far plane of 10,000 this is false, so the far plane is set
    // first and the near one has the last word. With a near plane of 5e7 it is true, and the far
    // plane's 10,000 is set last.
    const bool nearGivesWay = !inRange(nearSet) && inRange(farPlane);
    if (nearGivesWay) camera->SetNearPlane(nearSet);
    camera->SetFarPlane(farPlane);
    if (!nearGivesWay) camera->SetNearPlane(nearSet);
    // the file's camera holds its planes to 0.001..600,000 cm, the near one no farther than the far
    for (const auto& [name, value, held] :
         {std::tuple{"nearClipPlane", nearPlane, camera->GetNearPlane()},
          std::tuple{"farClipPlane", host.farClippingPlane(), camera->GetFarPlane()}})
        if (!(value == held))
            NotCarried("Camera \"" + std::string(bound->fullPathName().asChar()) + "\": its " + name + " " +
                       RyxSornUtility::NumberText(value) + " comes back " + RyxSornUtility::NumberText(held) +
                       ": the RYX file holds clip planes to 0.001..600,000 cm, the near one no farther than "
                       "the far one.");
    // the file's camera always clips at its planes
    if (!host.isClippingPlanes())
        NotCarried("Camera \"" + std::string(bound->fullPathName().asChar()) +
                   "\": the RYX file's cameras always clip at their near and far planes; it comes back clipping.");

    camera->SetFocalLength(host.focalLength());
    camera->SetSqueezeRatio(host.lensSqueezeRatio());

    // Film height over width, used for the overscan case alone: it tells which side of the film is
    // the longer one.
    const double ratio = host.verticalFilmAperture() / host.horizontalFilmAperture();
    int mode = 0;
    switch (int(host.filmFit()))
    {
    case 0:
        // "fill" is the file's horizontal-and-vertical mode, which the import makes "fill" again
        mode = 0;
        break;
    case 1:
        mode = 1;
        break;
    case 2:
        mode = 2;
        break;
    case 3:
        // the file has no mode for "overscan": the fit that frames the film as it does, and a warning
        mode = ratio >= 1.0 ? 2 : 1;
        NotCarried("Camera \"" + std::string(bound->fullPathName().asChar()) +
                   "\": the RYX file has no film fit \"overscan\"; it comes back with the " +
                   (mode == 2 ? "vertical" : "horizontal") + " fit.");
        break;
    // A fit number outside the four known ones falls back to the same mode as "fill".
    default:
        mode = 0;
        break;
    }
    camera->SetApertureMode(YRyxCamera::ECameraApertureMode(mode));

    // Perspective is set first and replaced for an orthographic host camera, so the type is
    // defined whatever the camera held before.
    camera->SetProjectionType(YRyxCamera::ePerspective);
    if (host.isOrtho()) camera->SetProjectionType(YRyxCamera::eOrthographic);

    camera->SetUpVector(Vector(host.upDirection(HSpace::kWorld)));
    camera->SetDefaultCameraInterestPosition(YRyxVector4(0.0, 0.0, -1.0, 1.0));

    // These stay in the host's unit, inches. The field-of-view code multiplies them by 25.4 to
    // match a focal length in millimetres, so a change of unit here has to be followed there.
    camera->SetApertureHeight(host.verticalFilmAperture());
    camera->SetApertureWidth(host.horizontalFilmAperture());
    camera->SetSpecificDistance(host.focusDistance());

    YRyxNode* parent = node->GetParent();
    // The partners of a camera with a look-at node are taken by their place under the common
    // parent: child 1 is the target and child 2, if there is one, the up object. The code that
    // builds this group has to keep that order, because names and kinds are not checked here.
    if (!info->mLookAtObject.isNull() && parent && parent->GetChildCount() > 1)
    {
        YRyxNode* target = parent->GetChild(1);
        // The target and the up object are shown or hidden together with the camera they serve.
        target->SetVisibility(node->GetVisibility());
        node->SetTarget(target);
        if (parent->GetChildCount() > 2)
        {
            YRyxNode* up = parent->GetChild(2);
            up->SetVisibility(node->GetVisibility());
            node->SetTargetUp(up);
        }
    }
}

void RyxSornExport::ExportCameraCurvesDefaults(RyxSornNode* node, YSornExportCameraInfo* info)
{
    YRyxTakeNode* take = node ? node->GetDefaultTakeNode() : nullptr;
    YRyxCamera* camera = node ? node->GetCamera() : nullptr;
    if (!take || !camera || !info) return;
    // Placeholders of 40 degrees. They stay in the two single-axis modes, where the angle that
    // counts is the one written to GetCameraFieldOfView below.
    SetDefault(take->GetCameraFieldOfViewX(), 40.0);
    SetDefault(take->GetCameraFieldOfViewY(), 40.0);
    if (camera->GetApertureMode() == YRyxCamera::eHorizontalAndVertical)
    {
        // in that mode a reader takes the two angles, not the placeholders
        const double width = camera->GetApertureWidth() * 25.4;
        const double height = camera->GetApertureHeight() * 25.4;
        SetDefault(take->GetCameraFieldOfViewX(),
                   RyxFocalLengthToFOVModifier(width, height, camera->GetSqueezeRatio(), 1).Modify(camera->GetFocalLength()));
        SetDefault(take->GetCameraFieldOfViewY(),
                   RyxFocalLengthToFOVModifier(width, height, camera->GetSqueezeRatio(), 2).Modify(camera->GetFocalLength()));
    }
    SetDefault(take->GetCameraFieldOfView(), camera->GetAngleOfView());
    SetDefault(take->GetCameraOpticalCenterX(), 0.0);
    SetDefault(take->GetCameraOpticalCenterY(), 0.0);
    SetDefault(take->GetCameraRoll(), 0.0);
    // Without a look-at node there is no twist to read, and the roll stays at the 0 set above.
    if (info->mLookAtObject.isNull()) return;
    HStatus status;
    const HFnDependencyNode lookAt(info->mLookAtObject, &status);
    if (!status) return;
    const HPlug twist = lookAt.findPlug("twist", &status);
    if (YFCurve* roll = take->GetCameraRoll(); status && roll)
        roll->SetValue(twist.asDouble() * -kRigRadToDeg);
}

bool RyxSornExport::ExportCameraCurves(RyxSornNode* node, YSornExportCameraInfo* info)
{
    YRyxTakeNode* defaults = node ? node->GetDefaultTakeNode() : nullptr;
    YRyxCamera* camera = node ? node->GetCamera() : nullptr;
    const HDagPath* bound = node ? node->GetDagPath() : nullptr;
    if (!defaults || !camera || !bound || !info) return false;
    const HDagPath path = *bound;

    TempCurve horizontal(defaults->GetCameraFieldOfViewX()); // A
    TempCurve vertical(defaults->GetCameraFieldOfView());    // B
    TempCurve roll(defaults->GetCameraRoll());               // C
    const bool reduce = RigParam(YRyxUserParams::kExportApplyCstKeyRed);
    const int mode = int(camera->GetApertureMode());
    bool animated = false;

    HStatus status;
    const HFnCamera host(path, &status);
    // An empty plug stands in when the camera cannot be opened. The status test that follows then
    // skips the field of view, while the roll may still be exported.
    const HPlug focal = status ? host.findPlug("focalLength", &status) : HPlug();
    if (status && horizontal.get() && vertical.get())
    {
        const double width = camera->GetApertureWidth() * 25.4;
        const double height = camera->GetApertureHeight() * 25.4;
        // The last argument picks the film side: 1 for the width, 2 for the height. Both curves
        // are made from the one focal length plug whatever the camera's mode, and the mode decides
        // below which of them is written.
        const RyxFocalLengthToFOVModifier toHorizontal(width, height, camera->GetSqueezeRatio(), 1);
        const RyxFocalLengthToFOVModifier toVertical(width, height, camera->GetSqueezeRatio(), 2);
        // the keys' lengths and slopes become fields of view from the host's own values: the
        // import's exact inverse then gives them back, and a second trip finds the same fields
        // (the default value, copied from the default take, is already a field of view)
        for (const auto& [target, modifier] :
             {std::pair{horizontal.get(), &toHorizontal}, std::pair{vertical.get(), &toVertical}})
        {
            const RyxSornCurveMap map{[modifier](double length) { return modifier->FieldOfView(length); },
                                      [modifier](double length)
                                      { return modifier->FieldOfViewSlope(length); }};
            // The factor is 1 because the map already turns both the values and the slopes into
            // degrees. The map holds a pointer to a modifier of the enclosing block, which
            // outlives this call.
            ExportPlugCurve(focal, *target, 1.0, &map, ChannelKind::eRotation);
            if (reduce) ReduceConstantKeys(*target, ChannelKind::eRotation, false);
        }
        // Only the angles that the mode writes count: both in mode 0, the horizontal one in mode 1
        // and the vertical one in mode 2. Otherwise a take could be set for keys that are then not
        // copied.
        animated = ((mode == 0 || mode == 1) && horizontal.HasKeys()) || ((mode == 0 || mode == 2) && vertical.HasKeys());
    }

    if (!info->mLookAtObject.isNull() && roll.get())
    {
        const HFnDependencyNode lookAt(info->mLookAtObject, &status);
        const HPlug twist = status ? lookAt.findPlug("twist", &status) : HPlug();
        if (status)
        {
            // The keys' numbers depend on the host's internal angle unit. In radians they are
            // scaled to degrees, in degrees they need the change of sign alone.
            const double factor = HAngle::internalUnit() == HAngle::kRadians ? -kRigRadToDeg : -1.0;
            ExportPlugCurve(twist, *roll.get(), factor, nullptr, ChannelKind::eRotation);
            if (reduce) ReduceConstantKeys(*roll.get(), ChannelKind::eRotation, false);
            // Adds to the result of the field of view and does not replace it, so a camera with a
            // fixed lens is still animated when it rolls.
            animated = animated || roll.HasKeys();
        }
    }

    if (!animated) return false;
    SetCurrentTakeOnNode(node, "Take 001");
    YRyxTakeNode* take = node->GetCurrentTakeNode();
    if (!take) return true;
    if (mode == 0)
    {
        if (horizontal.HasKeys() || vertical.HasKeys())
        {
            CopyKeys(take->GetCameraFieldOfViewX(), horizontal);
            CopyKeys(take->GetCameraFieldOfViewY(), vertical);
        }
    }
    else if (mode == 1 || mode == 2)
    {
        // The single-axis modes share one channel of the file, so the curve of the axis that the
        // mode uses goes into it.
        const TempCurve& fieldOfView = mode == 1 ? horizontal : vertical;
        if (fieldOfView.HasKeys())
        {
            CopyKeys(take->GetCameraFieldOfView(), fieldOfView);
            // the copy's default is the horizontal field's placeholder or already an angle: the take
            // keeps the camera's angle of view, as the default take does
            SetDefault(take->GetCameraFieldOfView(), camera->GetAngleOfView());
        }
    }
    if (roll.HasKeys()) CopyKeys(take->GetCameraRoll(), roll);
    return true;
}

// --- global transforms ---

void RyxSornExport::ExtractGlobalTransforms(RyxSornNode* start)
{
    // parents first: a node's global transform starts from its parent's
    WalkLastChildFirst(start, [](RyxSornNode* node) { ExtractGlobalTransform(node); });
}

void RyxSornExport::ExtractGlobalTransform(RyxSornNode* node)
{
    // A node without a host path keeps the global transform it has. Its children still start from
    // that one if they take the parent branch below.
    const HDagPath* bound = node->GetDagPath();
    if (!bound) return;
    const HDagPath path = *bound;
    HStatus status;
    const HObject transformNode = path.transform(&status);
    if (!status) return;
    const HFnTransform transform(transformNode, &status);
    if (!status) return;
    HTransformationMatrix local = transform.transformation(&status);
    if (!status) return;
    // the file's light or camera turned onto the host's axis before the rotate axis turns it, as
    // its post-rotation says
    HEulerRotation turn;
    // The quarter turn goes about X for the two directed light kinds and about Y for a camera;
    // other nodes keep the zero turn, and the block below then leaves the rotate axis as it is.
    if (path.hasFn(HFn::kSpotLight) || path.hasFn(HFn::kDirectionalLight))
        turn = HEulerRotation(kRigQuarterTurn, 0.0, 0.0);
    else if (path.hasFn(HFn::kCamera) && !path.hasFn(HFn::kPlainNullKind))
        turn = HEulerRotation(0.0, kRigQuarterTurn, 0.0);
    if (!(turn == HEulerRotation()))
        local.setRotateOrientation(
            HQuaternion::fromMatrix(turn.asMatrix() * local.rotateOrientation().asMatrix()));
    double rows[4][4];
    RyxSornUtility::ConvertMatrixSornToRYX(local, rows);
    double m[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[4 * r + c] = rows[r][c];

    auto* parent = dynamic_cast<RyxSornNode*>(node->GetParent());
    HDagPath above = path;
    // The tests run from left to right, so the path is shortened only when the parent is the
    // file's topmost node. A remaining length of 0 means that the host node has no parent
    // transform either, and the parent branch below then applies.
    if (parent && !parent->GetDagPath() && !parent->GetParent() && above.pop(1) && above.length() > 0)
    {
        // at the file's top though its host parent is not: the export gives it its place in the world
        const HMatrix world = above.inclusiveMatrix();
        double p[16];
        for (unsigned r = 0; r < 4; ++r)
            for (unsigned c = 0; c < 4; ++c)
                p[4 * r + c] = world(r, c);
        // The parent's world matrix is applied after the local one. The host parent is not in the
        // file above this node, so its placement has to go into the node's own global transform.
        YmAA(m, p, m);
    }
    else if (parent)
    {
        // The parent's matrix is put together again from its stored translation, rotation and
        // scaling. This works only when the parent was handled before its child, and any shear the
        // parent had is gone, because the three parts cannot hold it.
        const YgeRVector& pr = parent->GetGlobalRotation();
        const YgeSVector& ps = parent->GetGlobalScaling();
        const YgeTVector& pt = parent->GetGlobalTranslation();
        double p[16];
        std::copy(std::begin(YmIdentity), std::end(YmIdentity), p);
        YmIJKtoR(p, pr.X, pr.Y, pr.Z, 0);
        const double scale[3] = {ps.X, ps.Y, ps.Z};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                p[4 * r + c] *= scale[r];
        p[12] = pt.X;
        p[13] = pt.Y;
        p[14] = pt.Z;
        YmAA(m, p, m);
    }

    double length[3];
    // The length of a row is the scale along that local axis.
    for (int r = 0; r < 3; ++r)
        length[r] = std::sqrt(m[4 * r] * m[4 * r] + m[4 * r + 1] * m[4 * r + 1] + m[4 * r + 2] * m[4 * r + 2]);
    // The cross product of rows 0 and 1, dotted with row 2. It is negative when the axes are
    // mirrored.
    const double det = (m[1] * m[6] - m[2] * m[5]) * m[8] + (m[2] * m[4] - m[0] * m[6]) * m[9] +
                       (m[0] * m[5] - m[1] * m[4]) * m[10];
    // A mirrored matrix has no pure rotation, so the signs of all three scales are turned. For
    // scales (-1, 1, 1) the lengths become (-1, -1, -1), and the rows divided by them give diag(1,
    // -1, -1), a half turn about X, which angles can express.
    if (det < 0.0)
        for (double& l : length)
            l = -l;
    double rotation[16];
    std::copy(std::begin(YmIdentity), std::end(YmIdentity), rotation);
    // An axis scaled to nothing has no direction. Its row is set to 0, which avoids a division by
    // zero that would spread not-a-number values into the angles.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rotation[4 * r + c] = length[r] != 0.0 ? m[4 * r + c] / length[r] : 0.0;
    double angles[3] = {0.0, 0.0, 0.0};
    YmRtoVXYZ(angles, rotation);

    // Children that take the parent branch read these three values, so they must be complete
    // before the walk goes on to them.
    node->SetGlobalTranslation(YgeTVector{m[12], m[13], m[14], 1.0});
    node->SetGlobalRotation(YgeRVector{angles[0], angles[1], angles[2], 0.0});
    node->SetGlobalScaling(YgeSVector{length[0], length[1], length[2], 0.0});
}

// --- bind poses ---

void RyxSornExport::PromptForFallbackMatrix(const HDagPath& path, int& abort, RyxLogFile* log)
{
    const std::string readable = RyxSornUtility::MakeReadablePath(&path).ToChars();
    const std::string line = std::string(kRigWarning) + ": " + kNoBindPose + readable;
    if (RigShowUI())
    {
        RyxSornConfirmDialog dialog;
        dialog.Title(kRigQuestion);
        const std::string message = std::string(kNoBindPose) + "\\n" + readable + kUseCurrentQuestion;
        dialog.Message(message.c_str());
        dialog.Button(0, "Yes");
        dialog.Button(1, "No");
        // The flag is both input and output. Just the "Yes" button clears it, and any other result
        // leaves it as the caller set it; the callers here set it to 1 first, so no answer counts
        // as a refusal. Without dialogs it is not touched, which comes to the same.
        if (dialog.Pop() == 0) abort = 0;
        LogLine(log, line);
        LogLine(log, abort ? kUserAborted : kUsedCurrent);
    }
    else
        LogLine(log, line + kNoBindPoses);
    LogLine(log, "");
}

// Finds the bind matrix in steps: the one the host holds for the node, else the caller's known
// one, else the current global matrix if the user agrees. With a pose it then also enters the node
// and its ancestors there. A refusal or a conflict sets m_bindPoseAbort, which later makes
// KeepOrDropPose discard the pose.
void RyxSornExport::GetLinkBindMatrix(RyxSornNode* node, YRyxMatrix& matrix, YRyxPose* pose, YSet* nodes,
                                      const YRyxMatrix* known)
{
    if (!node) return;
    // Asks once per node and export; a node asked before gets the answer it had.
    auto fallback = [this](RyxSornNode* asked, YRyxMatrix& target) {
        m_bindPoseAbort = 1;
        const uintptr_t key = reinterpret_cast<uintptr_t>(asked);
        if (const uintptr_t outcome = m_promptedNodes.Get(key))
            m_bindPoseAbort = outcome == kPromptAccepted ? 0 : 1;
        else
        {
            // The node is entered as refused before the question, so its entry exists when the
            // answer is written over it below.
            YRequireGrowth(m_promptedNodes.Add(key, kPromptRefused) == 0);
            const HDagPath path = asked->GetDagPath() ? *asked->GetDagPath() : HDagPath();
            PromptForFallbackMatrix(path, m_bindPoseAbort, m_log);
            m_promptedNodes.SetItem(key, m_bindPoseAbort ? kPromptRefused : kPromptAccepted);
        }
        if (!m_bindPoseAbort) target = asked->GetGlobalMatrix(YRyxNode::eSourceSet, false);
    };

    if (!RyxSornUtility::GetBindPoseMatrix(node, matrix))
    {
        if (known)
            matrix = *known;
        else
            fallback(node, matrix);
    }
    // A caller that needs the matrix for a link alone passes no pose and stops here. After a
    // refusal nothing more is added either, as the pose is not to be kept.
    if (!pose || m_bindPoseAbort) return;

    YRyxMatrix entry = matrix;
    // The pose takes the matrix without the post-rotation, while the caller's matrix keeps it for
    // the link. That is why the correction is made on a copy.
    RemovePostRotation(node, entry);
    // A result of -1 is handled as a conflict: the node's name goes on the list for the report and
    // the pose is given up.
    if (pose->Add(node->GetName(), entry, false) == -1)
    {
        RyxSornSetAdd(m_bindPoseConflicts, node->GetName(), reinterpret_cast<uintptr_t>(node));
        m_bindPoseAbort = 1;
    }
    else if (nodes && !nodes->Get(reinterpret_cast<uintptr_t>(node)))
        YRequireGrowth(nodes->Add(reinterpret_cast<uintptr_t>(node), reinterpret_cast<uintptr_t>(node)) == 0);

    YRyxMatrix working = Identity();
    // A bind pose needs the node's ancestors as well, so the walk climbs to the scene's root,
    // which itself is not entered.
    for (YRyxNode* above = node->GetParent(); above && !IsRyxRootNode(above) && above != m_scene->GetRootNode();
         above = above->GetParent())
    {
        auto* ancestor = dynamic_cast<RyxSornNode*>(above);
        // The inserted pre- and post-rotation nodes have no host bind pose of their own and must
        // not raise a question. An ancestor that was asked about before is passed over too,
        // whatever the answer was, so several links below it do not ask again.
        if (NameHas(above, "__Post_") || NameHas(above, "__Pre_") ||
            m_promptedNodes.Get(reinterpret_cast<uintptr_t>(above)))
            continue;
        if (!ancestor || !RyxSornUtility::GetBindPoseMatrix(ancestor, working))
        {
            m_bindPoseAbort = 1;
            const uintptr_t key = reinterpret_cast<uintptr_t>(above);
            YRequireGrowth(m_promptedNodes.Add(key, kPromptRefused) == 0);
            const HDagPath path = ancestor && ancestor->GetDagPath() ? *ancestor->GetDagPath() : HDagPath();
            PromptForFallbackMatrix(path, m_bindPoseAbort, m_log);
            m_promptedNodes.SetItem(key, m_bindPoseAbort ? kPromptRefused : kPromptAccepted);
            if (!m_bindPoseAbort) working = above->GetGlobalMatrix(YRyxNode::eSourceSet, false);
        }
        // While the flag is set nothing is added, yet the climb goes on to the ancestors above.
        if (m_bindPoseAbort) continue;
        YRyxMatrix corrected = working;
        RemovePostRotation(above, corrected);
        if (pose->Add(above->GetName(), corrected, false) == -1)
        {
            m_bindPoseAbort = 1;
            RyxSornSetAdd(m_bindPoseConflicts, above->GetName(), reinterpret_cast<uintptr_t>(node));
        }
        else if (nodes && !nodes->Get(reinterpret_cast<uintptr_t>(above)))
            YRequireGrowth(nodes->Add(reinterpret_cast<uintptr_t>(above), reinterpret_cast<uintptr_t>(above)) == 0);
    }
}

void RyxSornExport::ReportBindPoseConflicts()
{
    if (m_bindPoseConflicts.GetCount() == 0) return;
    std::vector<std::string> log = {""};
    std::string message = std::string(kConflicts) + "\\n\\n";
    // The list gathers over the poses made since the last report, so one message covers them all,
    // with the readable path of each node in both the dialog text and the log.
    for (int i = 0; i < m_bindPoseConflicts.GetCount(); ++i)
    {
        const std::string readable = Readable(reinterpret_cast<YRyxNode*>(m_bindPoseConflicts.GetFromIndex(i)));
        message += "    " + readable + "\\n";
        log.push_back(readable);
    }
    const std::string kept = "The bind pose that would hold them twice is left out of the file: its skins come back "
                             "bound as their links are, without it.";
    message += "\\n" + kept;
    log.push_back(kept);
    log.emplace_back("");
    Report(kRigWarning, log, message);
    // Emptied after the report, so that the next pose does not name the same nodes again.
    m_bindPoseConflicts.Clear();
}

bool RyxSornExport::KeepOrDropPose(YRyxPose* pose)
{
    if (!pose) return false;
    // The pose is offered to the scene last, after the tests for entries and for the abort flag,
    // so an empty or abandoned pose does not get there. A false result means that the pose is
    // destroyed, or was null, and the pointer must not be used again.
    if (pose->GetCount() > 0 && !m_bindPoseAbort && m_scene->AddPose(pose)) return true;
    m_manager.DestroyYRyxPose(pose);
    return false;
}

// --- host path maps ---

void RyxSornExport::BuildPathMaps()
{
    // Starts from empty maps because emplace keeps an entry that is already there: one left from
    // an earlier state of the tree would win over the new one.
    ClearPathMaps();
    // the order of the tree searches: a node before its subtree, the last child first; the first
    // node a search would meet keeps the entry
    std::vector<YRyxNode*> stack;
    if (m_root) stack.push_back(m_root);
    while (!stack.empty())
    {
        YRyxNode* node = stack.back();
        stack.pop_back();
        for (int i = 0; i < node->GetChildCount(false); ++i)
            if (YRyxNode* child = node->GetChild(i)) stack.push_back(child);
        auto* sornNode = dynamic_cast<RyxSornNode*>(node);
        const HDagPath* path = sornNode ? sornNode->GetDagPath() : nullptr;
        if (!path) continue;
        m_nodeOfPath.emplace(*path, YRyxObjectRef<RyxSornNode>(sornNode));
        m_ownerOfPath.emplace(*path, YRyxObjectRef<RyxSornNode>(sornNode));
        // The owner map also leads from each direct child path, a shape for instance, to the node
        // above it. As a parent is met before its children, the path of a child transform leads to
        // the parent's node here, while m_nodeOfPath leads to its own.
        for (int i = int(path->childCount()) - 1; i >= 0; --i)
        {
            HDagPath childPath;
            if (HDagPath::getAPathTo(path->child(unsigned(i)), childPath))
                m_ownerOfPath.emplace(childPath, YRyxObjectRef<RyxSornNode>(sornNode));
        }
    }
    // Set last, so the lookups go on searching the tree until both maps are complete.
    m_pathMapsBuilt = true;
}

void RyxSornExport::ClearPathMaps()
{
    m_nodeOfPath.clear();
    m_ownerOfPath.clear();
    // With the flag down the lookups go back to searching the tree, so clearing the maps costs
    // speed and not results.
    m_pathMapsBuilt = false;
}

RyxSornNode* RyxSornExport::GetNodeOfPath(RyxSornNode* root, const HDagPath& path)
{
    // The maps describe the tree under m_root alone. A search from another root has to walk, since
    // the maps could name a node outside of it.
    if (m_pathMapsBuilt && root == m_root)
    {
        auto it = m_nodeOfPath.find(path);
        return it == m_nodeOfPath.end() ? nullptr : it->second.Get();
    }
    return GetRyxNodeFromDagPath(root, &path);
}

RyxSornNode* RyxSornExport::GetNodeWithThisChildren(RyxSornNode* root, const HDagPath& path)
{
    if (m_pathMapsBuilt && root == m_root)
    {
        auto it = m_ownerOfPath.find(path);
        return it == m_ownerOfPath.end() ? nullptr : it->second.Get();
    }
    // Walks in the same order as BuildPathMaps and tests a node's own path before its children's,
    // so both ways give the same node when a path is met more than once.
    std::vector<YRyxNode*> stack;
    if (root) stack.push_back(root);
    while (!stack.empty())
    {
        YRyxNode* node = stack.back();
        stack.pop_back();
        auto* sornNode = dynamic_cast<RyxSornNode*>(node);
        if (const HDagPath* bound = sornNode ? sornNode->GetDagPath() : nullptr)
        {
            if (*bound == path) return sornNode;
            for (int i = int(bound->childCount()) - 1; i >= 0; --i)
            {
                HDagPath childPath;
                if (HDagPath::getAPathTo(bound->child(unsigned(i)), childPath) && childPath == path) return sornNode;
            }
        }
        for (int i = 0; i < node->GetChildCount(false); ++i)
            if (YRyxNode* child = node->GetChild(i)) stack.push_back(child);
    }
    return nullptr;
}

// --- rigid binding and clusters ---

void RyxSornExport::ExportRigidBinding(RyxSornNode* start)
{
    // Maps that a caller has built are used and left alone; this method clears only the ones it
    // built itself.
    const bool ownMaps = start == m_root && !m_pathMapsBuilt;
    if (ownMaps) BuildPathMaps();
    m_clusterLinks.clear();
    WalkLastChildFirst(start, [this](RyxSornNode* node) { ExportRigidBindingOfNode(node); });
    // Has to wait until the whole tree is walked: the links of one geometry can come from handles
    // under different nodes, and their right order is known only when all of them exist.
    OrderClusterLinks();
    if (ownMaps) ClearPathMaps();
}

void RyxSornExport::OrderClusterLinks()
{
    // The import makes clusters in the order of the links, each one after those before it on the
    // shape; so the links go from the first deformer of the shape's chain to the last, a
    // compensation link after its cluster's, links of other kinds where they stood.
    std::unordered_map<YRyxGeometry*, std::vector<std::size_t>> byGeometry;
    // Indices are pushed in the order in which the links were made, and the stable sort and the
    // list of places further down both rely on that.
    for (std::size_t i = 0; i < m_clusterLinks.size(); ++i)
        byGeometry[m_clusterLinks[i].geometry].push_back(i);
    for (auto& [geometry, entries] : byGeometry)
    {
        // the deformers upstream of the shape, nearest first
        std::unordered_map<std::uint64_t, std::size_t> chain;
        HStatus status;
        HItDependencyGraph walk(m_clusterLinks[entries.front()].shape, HFn::kGeometryFilter,
                                HItDependencyGraph::kUpstream, HItDependencyGraph::kBreadthFirst,
                                HItDependencyGraph::kNodeLevel, &status);
        // The rank is the number of deformers met before, so the nearest gets 0. A deformer met a
        // second time keeps its first rank, and the failed insert does not use up a number.
        for (; status && !walk.isDone(); walk.next())
            chain.emplace(walk.currentItem().serial(), chain.size());
        auto rank = [&chain](const ClusterLink& entry)
        {
            const auto found = chain.find(entry.deformer.serial());
            // A deformer that the walk did not meet ranks above all that it did, and goes to the
            // front after the sort.
            return found == chain.end() ? chain.size() : found->second;
        };
        std::vector<std::size_t> sorted = entries;
        // Sorted from the farthest deformer to the nearest. If A feeds B and B feeds the shape, A
        // has rank 1 and B rank 0, so A goes first. A compensation link has the same deformer as
        // its cluster's link, and the stable sort keeps it behind.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&](std::size_t a, std::size_t b)
                         { return rank(m_clusterLinks[a]) > rank(m_clusterLinks[b]); });
        if (sorted == entries) continue;
        // the same places in the geometry's list, taken in the chain's order
        std::vector<YRyxLink*> links;
        std::unordered_map<YRyxLink*, std::size_t> place;
        for (int i = 0; i < geometry->GetLinkCount(); ++i)
        {
            place.emplace(geometry->GetLink(i), links.size());
            links.push_back(geometry->GetLink(i));
        }
        std::vector<std::size_t> places;
        for (std::size_t entry : entries)
            if (const auto found = place.find(m_clusterLinks[entry].link); found != place.end())
                places.push_back(found->second);
        if (places.size() != entries.size()) continue; // a link gone from the list: left as it is
        // Only the places held by cluster links are filled anew. With a list S, B, A, where S is a
        // link of another kind, the places are 1 and 2 and the sorted order is A, B, so the list
        // becomes S, A, B.
        for (std::size_t k = 0; k < places.size(); ++k)
            links[places[k]] = m_clusterLinks[sorted[k]].link;
        // The list is emptied and every link gathered above is added again, including those that
        // did not move, since adding appends at the end.
        geometry->ClearLink();
        for (YRyxLink* link : links)
            geometry->AddLink(link);
    }
    m_clusterLinks.clear();
}

void RyxSornExport::ExportRigidBindingOfNode(RyxSornNode* node)
{
    RyxSornProgressMeter::Activate(node->GetName());
    const HDagPath* bound = node->GetDagPath();
    if (!bound) return;
    const HDagPath path = *bound;
    // Each node starts with a clean flag, because it has a pose of its own: a refusal met at one
    // node does not drop the pose of the next.
    m_bindPoseAbort = 0;
    YRyxPose* pose = RigParam(YRyxUserParams::kExportBindPose) ? m_manager.CreateYRyxPose(node->GetName(), true) : nullptr;
    for (unsigned i = 0; i < path.childCount(); ++i)
    {
        HObject handle = path.child(i);
        // The exact type is compared, so other children of the node, shapes and transforms among
        // them, are passed over.
        if (handle.apiType() != HFn::kClusterHandle) continue;
        // the handle's own deformer, the nearest downstream: a joint cluster further down the shape's
        // chain belongs to another handle
        HObject deformer;
        if (RyxSornUtility::GetDependencyOfThisType(&handle, HFn::kWeightGeometryFilter, &deformer,
                                                    HItDependencyGraph::kDownstream, HFn::kInvalid) &&
            (deformer.hasFn(HFn::kJointCluster) || deformer.hasFn(HFn::kCluster)))
            ExportRigidBinding(path, node, deformer, pose);
    }
    // A pose is made before it is known whether the node has a handle. Without one the pose stays
    // empty and is destroyed here, so nodes that bind nothing leave no pose in the file.
    KeepOrDropPose(pose);
    ReportBindPoseConflicts();
}

void RyxSornExport::ExportRigidBinding(const HDagPath& ownerPath, RyxSornNode* owner, const HObject& deformer,
                                       YRyxPose* pose)
{
    // When the exported geometry has another number of points than the host's, point indices no
    // longer agree, and nodes marked so are left out.
    if (!owner || owner->mVertexCountMismatch) return;
    HStatus status;
    const HFnDependencyNode fn(deformer, &status);
    if (!status) return;
    for (const std::string& line : DeformerNotes(fn, {{"envelope", 1.0}}, kNoEnvelope))
        NotCarried(line);
    // The weights sit two levels deep, in a list with one element per geometry that holds an array
    // with one element per point. Both attributes are needed to choose the outer index later.
    const HObject listAttribute = fn.attribute("wl");
    const HObject weightsAttribute = fn.attribute("weights");
    const HPlug outputs = fn.findPlug("outputGeometry", &status);
    DebugCheckStatus(status, "Output geometry plug not found");
    const HPlug inputs = fn.findPlug("input", &status);
    DebugCheckStatus(status, "Input not found");
    const HObject groupIdAttribute = fn.attribute("groupId", &status);
    DebugCheckStatus(status, "Group ID not found");
    HPlug weights = fn.findPlug(weightsAttribute);
    const HPlug geomMatrices = fn.findPlug("geomMatrix");

    HPlugArray sets;
    fn.findPlug("message").connectedTo(sets, false, true);
    // The points come from the one set that the deformer's message plug leads to. With none or
    // with several it is not clear which points are meant, and nothing is exported for this
    // deformer.
    if (sets.length() != 1) return;
    const HObject set = sets[0].node();
    if (!set.hasFn(HFn::kSet)) return;
    // the deformer, its set and its handle are what the file's links stand for
    NoteExportedNode(deformer);
    NoteExportedNode(set);
    NoteLinkRead(sets[0]);
    NoteLinkRead(fn.findPlug("handle"));
    HSelectionList members;
    // The true asks for the members of nested sets as well, so the loop below meets shapes and
    // components and no sets.
    if (!HFnSet(set).getMembers(members, true)) return;

    const bool jointCluster = deformer.hasFn(HFn::kJointCluster);
    HStatus relativeStatus;
    const HPlug relativePlug = fn.findPlug("relative", &relativeStatus);
    bool relative = false;
    // A deformer without this plug, or one whose plug cannot be read, counts as not relative and
    // gets a compensation link below.
    if (relativeStatus) relativePlug.getValue(relative);

    // the points of its set, by geometry index, with the geometry's path: a weight the deformer holds
    // for another point has no place in the file
    std::map<unsigned, std::pair<std::string, std::set<int>>> inSet;
    // one link (and compensation link) per geometry, though the set hold its points in several
    // members (a vertex each, as an import adds them), with the points the link lists
    struct MadeLinks
    {
        // The link that carries the deformer's weights, owned by the handle's node.
        YRyxLink* link = nullptr;
        // The link that follows the parent of the handle's node; null for a relative cluster or
        // when that node has no usable parent.
        YRyxLink* compensation = nullptr;
        // Points already listed, so that one that appears in several members gets its weight once.
        std::unordered_set<int> points;
    };
    std::unordered_map<YRyxGeometry*, MadeLinks> linkOf;
    for (HItSelectionList it(members, HFn::kSetMemberFilter); !it.isDone(); it.next())
    {
        HDagPath memberPath;
        HObject component;
        if (!it.getDagPath(memberPath, component)) continue;
        const HFn::Type componentType = component.apiType();
        std::set<int>* memberPoints = nullptr;

        YRyxMatrix geometryMatrix = Identity();
        if (componentType == HFn::kSurfaceCVComponent || componentType == HFn::kMeshVertexComponent)
        {
            const HFn::Type shapeType = componentType == HFn::kSurfaceCVComponent ? HFn::kNurbsSurface : HFn::kMesh;
            bool grouped = false;
            bool matched = false;
            unsigned logical = 0;
            unsigned matchedLogical = 0;
            // Looks for the output that leads to this member's shape. An output with a connected
            // group id ends the search and wins; otherwise the first output that matched is used.
            // The index found is also the one for the geometry matrix and the weight list.
            for (unsigned i = 0; i < outputs.numElements() && !grouped; ++i)
            {
                const HPlug element = outputs.elementByPhysicalIndex(i);
                logical = element.logicalIndex(&status);
                DebugCheckStatus(status, "Logical index not found");
                HItDependencyGraph down(element, shapeType, HItDependencyGraph::kDownstream,
                                        HItDependencyGraph::kDepthFirst, HItDependencyGraph::kPlugLevel);
                if (down.isDone() || !(down.currentItem() == memberPath.node())) continue;
                if (!matched) matchedLogical = logical;
                matched = true;
                const HPlug groupId = inputs.elementByLogicalIndex(logical).child(groupIdAttribute, &status);
                DebugCheckStatus(status, "Group ID not found");
                ReadMatrixPlug(geomMatrices.elementByLogicalIndex(logical), geometryMatrix);
                grouped = status && groupId.isConnected();
            }
            // the member's geometry has its weights at its own index, whether or not a group id
            // node feeds it (a cluster made without one is read the same)
            if (grouped || matched)
            {
                // Fixes the outer index of the weight list, so that weightAt below reads the
                // weights of this geometry by point index alone.
                status = weights.selectAncestorLogicalIndex(grouped ? logical : matchedLogical, listAttribute);
                DebugCheckStatus(status, "Init logical index fail.");
                auto& entry = inSet[grouped ? logical : matchedLogical];
                entry.first = memberPath.fullPathName().asChar();
                // The pointer stays valid while other members are added, because a std::map does
                // not move its elements. A hash map of another layout or a vector would need care
                // here.
                memberPoints = &entry.second;
            }
        }

        RyxSornNode* geometryNode = GetNodeWithThisChildren(m_root, memberPath);
        if (!geometryNode)
            NotCarried("Deformer \"" + std::string(fn.name().asChar()) + "\" and its set \"" +
                       HFnDependencyNode(set).name().str() + "\": the points they hold of \"" +
                       memberPath.fullPathName().str() +
                       "\", which is not exported, do not come back (the file keeps a deformer as links of "
                       "exported geometry).");
        YRyxNodeAttribute* attribute = geometryNode ? geometryNode->GetNodeAttribute() : nullptr;
        const int type = attribute ? int(attribute->GetAttributeType()) : -1;
        YRyxGeometry* geometry = geometryNode ? geometryNode->GetGeometry() : nullptr;
        // Nodes whose attribute type lies outside 4 to 6, or that have no geometry, hold no
        // control points that a link could list.
        if (type < 4 || type > 6 || !geometry) continue;

        const int pointCount = geometry->GetControlPointsCount();
        std::vector<std::pair<int, double>> listed;
        auto weightAt = [&weights](int index) {
            double value = 0.0;
            weights.elementByLogicalIndex(unsigned(index)).getValue(value);
            return value;
        };
        if (componentType == HFn::kSurfaceCVComponent)
        {
            YRyxNurb* nurb = geometryNode->GetNurb();
            const int u = nurb ? nurb->GetUCount() : 0;
            const int v = nurb ? nurb->GetVCount() : 0;
            for (HItSurfaceCV cv(memberPath, component, true); !cv.isDone(); cv.next())
            {
                const int index = cv.index();
                if (memberPoints) memberPoints->insert(index);
                int cu = 0;
                int cv2 = 0;
                cv.getIndex(cu, cv2);
                if (index < 0 || listed.size() >= size_t(u) * size_t(v)) continue;
                // The host's first index is held against the file's V count and its second against
                // the U count, so the two run crosswise. A CV outside the file's grid is left out,
                // because its computed index would point to another CV or past the end.
                if (cv2 >= 0 && cv2 < u && cu >= 0 && cu < v) listed.emplace_back(RyxSornSurfaceCVIndex(cu, cv2, u), weightAt(index));
            }
        }
        else if (componentType == HFn::kMeshVertexComponent)
        {
            for (HItMeshVertex vertex(memberPath, component); !vertex.isDone(); vertex.next())
            {
                const int index = vertex.index();
                if (memberPoints) memberPoints->insert(index);
                // The index is checked against the exported geometry's count, not the host's,
                // because that is what the link's indices refer to.
                if (listed.size() < size_t(std::max(pointCount, 0)) && index >= 0 && index < pointCount)
                    listed.emplace_back(index, weightAt(index));
            }
        }
        // A member that leads to no listed point makes no link at all, so the file gets no empty
        // clusters.
        if (listed.empty()) continue;
        if (const auto made = linkOf.find(geometry); made != linkOf.end())
        {
            // the compensation link lists the link's points
            for (const auto& [point, weight] : listed)
                if (made->second.points.insert(point).second)
                {
                    // Reached when the same geometry came up in an earlier member, for instance in
                    // a set that lists vertices one by one. The points join the existing link, and
                    // a point that is already there keeps its first weight.
                    made->second.link->AddControlPointIndex(point, weight);
                    if (made->second.compensation) made->second.compensation->AddControlPointIndex(point, 1.0);
                }
            continue;
        }

        YRyxLink* link = m_manager.CreateYRyxLink();
        if (!link) continue;
        MadeLinks& made = linkOf[geometry];
        made.link = link;
        NoteDeformerCarried(deformer);
        link->SetLinkMode(YRyxLink::eAdditive);
        link->SetLink(owner);
        for (const auto& [point, weight] : listed)
        {
            link->AddControlPointIndex(point, weight);
            made.points.insert(point);
        }

        // The geometry goes into the pose under its node's name with the matrix it was bound at. A
        // clash drops the pose alone; the link is still made with all its matrices.
        if (pose && !m_bindPoseAbort && pose->Add(geometryNode->GetName(), geometryMatrix, false) == -1)
        {
            m_bindPoseAbort = 1;
            RyxSornSetAdd(m_bindPoseConflicts, geometryNode->GetName(), reinterpret_cast<uintptr_t>(geometryNode));
        }
        geometry->AddLink(link);
        // The deformer and the shape are kept with the link because OrderClusterLinks needs them:
        // the shape as the start of its walk and the deformer to find the link's rank.
        m_clusterLinks.push_back({geometry, link, deformer, memberPath.node()});

        YRyxMatrix bind = Identity(), fromCluster;
        GetLinkBindMatrix(owner, bind, pose, nullptr);
        // what deforms is a plain cluster's own bind matrix (the inverse of its bind pre-matrix): the
        // link carries it, whatever the bind pose got, and the import sets it again
        if (!jointCluster && ClusterBindMatrix(fn, fromCluster)) bind = fromCluster;
        link->SetTransformLinkMatrix(ToXMatrix(bind.mData));
        link->SetTransformMatrix(ToXMatrix(geometryMatrix.mData));
        // The hint names the kind of host deformer that the link stands for, which the link's mode
        // and matrices do not tell.
        link->SetUserData(kClusterHint,
                          jointCluster ? "RigidBind" : (relative ? "WeightedRelativeCluster" : "WeightedCluster"));

        const HFnDagNode ownerNode(ownerPath.node());
        // The host's world node is the one without a parent. The handle's node lies below the top
        // when its parent has a parent in turn, so that a real transform stands between it and the
        // world.
        const bool belowTop = ownerNode.parentCount() > 0 && HFnDagNode(ownerNode.parent(0)).parentCount() > 0;
        YRyxNode* parent = owner->GetParent();
        if (!belowTop || !parent || parent == m_scene->GetRootNode()) continue;
        link->SetAssociateModel(parent);
        YRyxMatrix parentGlobal = parent->GetGlobalMatrix(YRyxNode::eSourceSet, false);
        YRyxMatrix associate = parentGlobal;
        // The last column is set to exactly 0, 0, 0, 1, so the matrix passed on is a plain affine
        // one.
        associate.mData[3] = associate.mData[7] = associate.mData[11] = 0.0;
        associate.mData[15] = 1.0;
        link->SetTransformAssociateModelMatrix(ToXMatrix(associate.mData));
        // A relative cluster gets no compensation link and is complete at this point; its
        // associate model was already set above.
        if (relative) continue;

        // The compensation link ties the same points, each with weight 1, to the parent of the
        // handle's node. Its link matrix is the parent's global matrix and its transform matrix is
        // that of the geometry, both as they are now and not as bound.
        YRyxLink* compensation = m_manager.CreateYRyxLink();
        if (!compensation) continue;
        compensation->SetLinkMode(YRyxLink::eAdditive);
        compensation->SetLink(parent);
        const int* points = link->GetControlPointIndices();
        for (int i = 0; i < link->GetControlPointIndicesCount(); ++i)
            compensation->AddControlPointIndex(points[i], 1.0);
        compensation->SetTransformLinkMatrix(ToXMatrix(parentGlobal.mData));
        compensation->SetTransformMatrix(
            ToXMatrix(geometryNode->GetGlobalMatrix(YRyxNode::eSourceSet, false).mData));
        compensation->SetUserData(kClusterHint, "CompensationCluster");
        linkOf[geometry].compensation = compensation;
        geometry->AddLink(compensation);
        // Entered after the cluster's own link and with the same deformer, which is what lets the
        // stable sort keep the pair together.
        m_clusterLinks.push_back({geometry, compensation, deformer, memberPath.node()});
    }

    // a weight other than the default on a point outside the set deforms nothing, and a link lists
    // the points it deforms only
    for (const auto& [index, entry] : inSet)
    {
        HPlug held = fn.findPlug(weightsAttribute);
        if (!held.selectAncestorLogicalIndex(index, listAttribute)) continue;
        // Lists just the elements that were set, so points at the default weight cost nothing
        // here.
        HIntArray existing;
        held.getExistingArrayAttributeIndices(existing);
        std::string outside;
        int count = 0;
        for (int point : existing)
        {
            double value = 1.0;
            if (entry.second.count(point) || !held.elementByLogicalIndex(unsigned(point)).getValue(value) ||
                value == 1.0)
                continue;
            // Names at most ten points. With 14 outside the set, ten are listed and the message
            // ends with "and 4 more".
            if (++count <= 10) outside += " " + std::to_string(point);
        }
        if (count > 10) outside += " and " + std::to_string(count - 10) + " more";
        if (count > 0)
            NotCarried("Deformer \"" + std::string(fn.name().asChar()) + "\": its weights of points" +
                       outside + " of \"" + entry.first +
                       "\", which are not in its set, come back 1: the RYX file keeps the weights of the " +
                       "points a deformer moves only.");
    }
}

// --- smooth binding ---

void RyxSornExport::ExportSmoothBinding()
{
    std::vector<HObject> skins;
    for (HItDependencyNodes it(HFn::kSkinCluster); !it.isDone(); it.next())
        skins.push_back(it.item());
    if (skins.empty()) return;
    const bool ownMaps = !m_pathMapsBuilt;
    if (ownMaps) BuildPathMaps();
    m_bindPoseAbort = 0;
    const int count = int(skins.size());
    // A host bind pose that skins are bound with goes as one pose, with all its members, named as
    // it is; it is kept or dropped with its last skin. A skin without one gets a pose of its own.
    struct HostPose
    {
        YRyxPose* pose = nullptr;
        std::unordered_map<std::uint64_t, YRyxMatrix> matrices;
        // Index of the last skin that uses this pose; until that skin is done the pose must be
        // neither added to the scene nor destroyed.
        int lastSkin = -1;
        bool membersNoted = false;
    };
    const bool poses = RigParam(YRyxUserParams::kExportBindPose);
    std::vector<HObject> hostPoses(skins.size());
    std::unordered_map<std::uint64_t, HostPose> shared;
    for (int i = 0; poses && i < count; ++i)
    {
        hostPoses[size_t(i)] = HostBindPoseOf(HFnDependencyNode(skins[size_t(i)]));
        // Overwritten at each skin that shares the pose, so it ends at the highest index. When
        // skins 0 and 2 share a pose and skin 1 has another, the first pose is settled after skin
        // 2.
        if (!hostPoses[size_t(i)].isNull()) shared[hostPoses[size_t(i)].serial()].lastSkin = i;
    }
    for (int i = 0; i < count; ++i)
    {
        const HObject& hostPose = hostPoses[size_t(i)];
        // Both vectors and the map are complete before this loop, so the pointer to the shared
        // entry stays valid throughout.
        HostPose* host = hostPose.isNull() ? nullptr : &shared[hostPose.serial()];
        YRyxPose* pose = nullptr;
        if (host)
        {
            // the skin's pose and its members go as the file's pose
            NoteExportedNode(hostPose);
            NoteLinkRead(HFnDependencyNode(skins[size_t(i)]).findPlug("bindPose"));
            // once per pose: a pose that binds many skins has the members of them all
            if (!host->membersNoted)
            {
                host->membersNoted = true;
                const HPlug members = HFnDependencyNode(hostPose).findPlug("members");
                HIntArray indices;
                members.getExistingArrayAttributeIndices(indices);
                for (int index : indices)
                    NoteLinkRead(members.elementByLogicalIndex(unsigned(index)));
                // a fed flag goes as what the file holds, a bind pose
                const HPlugArray flagSources = PoseFlagSources(hostPose);
                for (const HPlug& source : flagSources)
                    if (source.node().hasFn(HFn::kAnimCurve)) m_curvesRead.insert(source.node().serial());
                if (flagSources.length() > 0)
                {
                    const HPlug flag = HFnDependencyNode(hostPose).findPlug("bindPose");
                    NoteLinkRead(flag);
                    NotCarried("Bind pose \"" + HFnDependencyNode(hostPose).name().str() +
                               "\": its bindPose flag is keyed, driven or connected (from \"" +
                               PlugPathName(flagSources[0]) +
                               "\"); the file keeps the pose as the skin's bind pose: the flag comes back 1, not "
                               "connected.");
                }
            }
        }
        if (host && !host->pose)
        {
            host->pose = m_manager.CreateYRyxPose(HFnDependencyNode(hostPose).name().asChar(), true);
            // the members that are exported, with the pose's matrices
            for (const auto& [member, matrix] : HostPoseMembers(hostPose))
            {
                // Kept for every member that was read, also for one that does not get into the
                // pose below, because the skin export looks up its influences' bind matrices here.
                host->matrices.emplace(member.serial(), matrix);
                HDagPath path;
                RyxSornNode* node = HDagPath::getAPathTo(member, path) ? GetNodeOfPath(m_root, path) : nullptr;
                if (!node)
                    NotCarried("Bind pose \"" + HFnDependencyNode(hostPose).name().str() + "\": its member \"" +
                               path.fullPathName().str() +
                               "\" is not exported; the pose comes back without it (not at all when none of its members "
                               "is exported).");
                // Whatever happens from here on concerns the entry in the pose, not the matrix
                // stored above. After an abort the remaining members are still read and stored.
                if (!node || !host->pose || m_bindPoseAbort) continue;
                // the file keeps one bind matrix per joint and pose: the joint's own comes back as the pose's
                if (JointBindDiffers(member, matrix))
                    NotCarried("Joint \"" + path.fullPathName().str() + "\": its bindPose matrix is not the one its bind pose \"" +
                               HFnDependencyNode(hostPose).name().str() +
                               "\" holds for it; the file keeps one bind matrix per joint, so it comes back as the "
                               "pose's.");
                YRyxMatrix entry = matrix;
                RemovePostRotation(node, entry);
                if (host->pose->Add(node->GetName(), entry, false) == -1)
                {
                    RyxSornSetAdd(m_bindPoseConflicts, node->GetName(), reinterpret_cast<uintptr_t>(node));
                    m_bindPoseAbort = 1;
                }
            }
        }
        if (host)
            pose = host->pose;
        else if (poses)
            pose = m_manager.CreateYRyxPose(HFnDependencyNode(skins[size_t(i)]).name().asChar(), true);
        // several host poses: the skin's links say which is its own
        const std::string hint = host && shared.size() > 1 ? HFnDependencyNode(hostPose).name().str() : "";
        ExportSmoothBinding(skins[size_t(i)], i + 1, count, pose, host ? &host->matrices : nullptr,
                            hint.empty() ? nullptr : hint.c_str());
        // the host pose goes when its pose does
        if ((!host || host->lastSkin == i) && KeepOrDropPose(pose) && host) NoteCarried(hostPose);
        ReportBindPoseConflicts();
    }
    if (ownMaps) ClearPathMaps();
}

void RyxSornExport::ExportSmoothBinding(const HObject& skinCluster, int number, int count, YRyxPose* pose,
                                        const std::unordered_map<std::uint64_t, YRyxMatrix>* hostMatrices,
                                        const char* poseHint)
{
    HStatus status;
    const HFnSkinCluster skin(skinCluster, &status);
    if (!status) return;
    for (const std::string& line : DeformerNotes(skin, {{"envelope", 1.0}}, kNoEnvelope))
        NotCarried(line);
    for (const std::string& line :
         DeformerNotes(skin, {{"normalizeWeights", 1.0}},
                       "the RYX file keeps no mode of normalisation; the import gives 1 with "
                       "kImportForceWeightNormalize (the default), else 0."))
        NotCarried(line);
    HObjectArray outputs;
    skin.getOutputGeometry(outputs);
    HDagPathArray influences;
    // These come without their logical indices, and after an influence was removed their position
    // and their index differ. That is why the indices are gathered separately below.
    const unsigned influenceCount = skin.influenceObjects(influences);
    // each influence's logical index, in the same order
    std::vector<int> logical;
    {
        const HPlug fed = skin.findPlug("influence");
        HIntArray existing;
        fed.getExistingArrayAttributeIndices(existing);
        // An element can exist without a source and then stands for no influence. With elements 0,
        // 3, 4 and 5, of which 4 is not connected, the list is 0, 3, 5, and the second influence
        // reads its bind matrix at index 3, not 1.
        for (int index : existing)
        {
            HPlugArray sources;
            if (fed.elementByLogicalIndex(unsigned(index)).connectedTo(sources, true, false) && sources.length() > 0)
                logical.push_back(index);
        }
    }
    const HPlug geomMatrixPlug = skin.findPlug("geomMatrix");

    for (int g = int(outputs.length()) - 1; g >= 0; --g)
    {
        const HObject shape = outputs[unsigned(g)];
        HDagPath shapePath;
        if (!HDagPath::getAPathTo(shape, shapePath)) continue;
        RyxSornNode* node = GetNodeWithThisChildren(m_root, shapePath);
        // A geometry that is not exported, or whose point count does not match the host's, gets no
        // links; the skin's other geometries go on.
        if (!node || node->mVertexCountMismatch) continue;
        YRyxGeometry* geometry = node->GetGeometry();
        // the skin goes as this geometry's links
        NoteExportedNode(skinCluster);

        YRyxMatrix geometryMatrix = Identity();
        // A skin has one geometry matrix, not an array, so each of its outputs uses the same one.
        // If it cannot be read, the identity stays.
        ReadMatrixPlug(geomMatrixPlug, geometryMatrix);
        // a host pose holds the geometry only when it is one of its members; the links carry its matrix
        if (pose && !hostMatrices && !m_bindPoseAbort && pose->Add(node->GetName(), geometryMatrix, false) == -1)
        {
            m_bindPoseAbort = 1;
            RyxSornSetAdd(m_bindPoseConflicts, node->GetName(), reinterpret_cast<uintptr_t>(node));
        }

        HFnComponent component;
        HObject componentObject;
        YRyxNodeAttribute* attribute = node->GetNodeAttribute();
        if (shape.hasFn(HFn::kNurbsSurface) && attribute && attribute->GetAttributeType() == YRyxNodeAttribute::eNurbs)
        {
            YRyxNurb* nurb = node->GetNurb();
            componentObject = component.create(HFn::kSurfaceCVComponent);
            // The host's first index runs over the file's V count and its second over the U count.
            // Elements are added row by row, so with a U count of 4 the pair (2, 1) is element 2 *
            // 4 + 1 = 9. The links below use this element number as the control point index.
            for (int i = 0; nurb && i < nurb->GetVCount(); ++i)
                for (int j = 0; j < nurb->GetUCount(); ++j)
                    component.addElement(i, j);
        }
        else if (shape.hasFn(HFn::kMesh))
        {
            const int vertices = HFnMesh(shape).numVertices();
            componentObject = component.create(HFn::kMeshVertexComponent);
            HIntArray all;
            // Vertices are added in ascending order from 0, so the element number is the vertex
            // index.
            for (int i = 0; i < vertices; ++i)
                all.append(i);
            component.addElements(all);
        }
        if (componentObject.isNull() || component.isEmpty() || !geometry) continue;

        // every influence's weights read together, a slice of the component at a time (the array
        // read stays small), and sorted out per influence
        const int elements = component.elementCount();
        const bool surface = component.componentType() == HFn::kSurfaceCVComponent;
        std::vector<std::vector<std::pair<int, double>>> kept(influenceCount);
        bool read = true;
        // With 600 points the slices hold 256, 256 and 88. One slice that fails ends the reading,
        // and the loop condition then stops the rest.
        for (int first = 0; read && first < elements; first += kSkinWeightSlice)
        {
            const int last = std::min(elements, first + kSkinWeightSlice);
            HFnComponent slice;
            const HObject sliceObject = slice.create(surface ? HFn::kSurfaceCVComponent : HFn::kMeshVertexComponent);
            for (int e = first; e < last; ++e)
                if (surface)
                {
                    int u = 0, v = 0;
                    component.getElement(e, u, v);
                    slice.addElement(u, v);
                }
                else
                    slice.addElement(component.element(e));
            HDoubleArray all;
            unsigned columns = 0;
            // The number of columns must be the number of influences. Otherwise a column could not
            // be matched to its influence, and the read counts as failed.
            read = skin.getWeights(shapePath, sliceObject, all, columns) && columns == influenceCount;
            const std::vector<double>& values = all.items();
            // The weights come point by point, with all influences of a point side by side. With 3
            // influences, the weight of influence 1 on the slice's point 2 is at 2 * 3 + 1 = 7.
            // Adding the start of the slice gives the point's number in the whole geometry.
            for (std::size_t k = 0; read && columns && k < values.size() / columns; ++k)
                for (unsigned j = 0; j < columns; ++j)
                    // every weight the point has goes, however small: only a point without one is left out
                    if (const double w = values[k * columns + j]; w > 0.0)
                        kept[j].emplace_back(first + int(k), w);
        }
        // After a failed slice the weights are incomplete, so the count is set to 0 and the loop
        // below makes no links for this geometry at all.
        const int points = read ? elements : 0;

        // The nodes whose pose entries may need companions for their inserted "__Pre_" and
        // "__Post_" nodes; used after the influence loop.
        YSet nodeSet(20);
        std::vector<YRyxLink*> links;
        char progress[128];
        for (unsigned j = 0; j < influenceCount; ++j)
        {
            std::snprintf(progress, sizeof progress, "%d of %d. Processing %d of %d", number, count, int(j + 1),
                          int(influenceCount));
            RyxSornProgressMeter::Activate(progress);
            RyxSornNode* influence = GetNodeOfPath(m_root, influences[j]);
            if (!influence && points > 0 && !kept[j].empty())
                NotCarried("Skin \"" + std::string(skin.name().asChar()) + "\" of \"" +
                           shapePath.fullPathName().asChar() + "\": the weights of influence \"" +
                           influences[j].fullPathName().asChar() +
                           "\", which is not exported; the points keep their other weights.");
            if (!influence) continue;
            if (points == 0) continue;
            // An influence that moves no point still gets a link, without points, so that it comes
            // back as an influence with its bind matrix.
            YRyxLink* link = m_manager.CreateYRyxLink();
            if (!link) continue;
            NoteDeformerCarried(skinCluster);
            links.push_back(link);
            link->SetLinkMode(YRyxLink::eNormalize);
            link->SetLink(influence);
            // The name of the host pose, which the caller passes only when the skins of the scene
            // are bound with more than one.
            if (poseHint) link->SetUserData(kBindPoseHint, poseHint);
            geometry->AddLink(link);
            for (const auto& [k, w] : kept[j])
                link->AddControlPointIndex(k, w);
            // a bind matrix the host keeps nowhere else is the skin's own (a plain transform has no
            // other): it stands in before any question
            if (j < logical.size()) NoteLinkRead(skin.findPlug("influence").elementByLogicalIndex(unsigned(logical[j])));
            YRyxMatrix bind = Identity(), fromSkin;
            // The element's logical index is needed here, not the position j. When fewer indices
            // than influences were found, the skin's own matrix counts as missing.
            const bool skinHolds = j < logical.size() && SkinBindMatrix(skin, logical[j], fromSkin);
            // With no host pose this is an empty iterator that must not be compared; the branches
            // below look at it only after testing hostMatrices.
            const auto member = hostMatrices ? hostMatrices->find(influences[j].node().serial())
                                             : std::unordered_map<std::uint64_t, YRyxMatrix>::const_iterator();
            if (!hostMatrices)
                GetLinkBindMatrix(influence, bind, pose, &nodeSet, skinHolds ? &fromSkin : nullptr);
            else if (member != hostMatrices->end())
            {
                // the skin's own pose holds it (and its ancestors as members or not at all); where the
                // skin was bound otherwise, the link carries the skin's own, with which it deforms
                bind = member->second;
                if (skinHolds && MatricesDiffer(fromSkin, bind))
                {
                    bind = fromSkin;
                    NotCarried("Skin \"" + std::string(skin.name().asChar()) + "\" of \"" +
                               shapePath.fullPathName().asChar() + "\": its bind pose holds another matrix for \"" +
                               influences[j].fullPathName().asChar() +
                               "\" than the skin was bound with; the file's links keep the skin's own and the pose "
                               "the pose's, and the skin comes back bound as it was.");
                }
                // The influence is noted here because GetLinkBindMatrix, which does it in the
                // other case, is not called for a member.
                if (!nodeSet.Get(reinterpret_cast<uintptr_t>(influence)))
                    YRequireGrowth(nodeSet.Add(reinterpret_cast<uintptr_t>(influence), reinterpret_cast<uintptr_t>(influence)) == 0);
            }
            else
            {
                // not a member: the link alone carries its bind matrix, and the pose, which does
                // not hold it, stays whatever the answer about it
                const int abort = m_bindPoseAbort;
                GetLinkBindMatrix(influence, bind, nullptr, nullptr, skinHolds ? &fromSkin : nullptr);
                m_bindPoseAbort = abort;
            }
            link->SetTransformLinkMatrix(ToXMatrix(bind.mData));
            link->SetTransformMatrix(ToXMatrix(geometryMatrix.mData));
        }

        // With this option, nodes were inserted above and below a node to carry its pre- and
        // post-rotation. They have no bind matrix in the host, so their pose entries are worked
        // out from those of the nodes around them.
        if (RigParam(YRyxUserParams::kExportPivotToNull) && pose)
        {
            auto poseMatrix = [pose](const YRyxNode* of) {
                const int index = of ? pose->Find(of->GetName()) : -1;
                // A node that is not in the pose counts as identity, so a missing grandparent
                // places the inserted node relative to the world.
                return index >= 0 ? pose->GetMatrix(index) : Identity();
            };
            for (int i = 0; i < nodeSet.GetCount(); ++i)
            {
                auto* x = reinterpret_cast<YRyxNode*>(nodeSet.GetFromIndex(i));
                if (!x) continue;
                const std::string name = x->GetName();
                YRyxNode* pre = x->GetParent();
                if (pre && name + "__Pre_" == pre->GetName())
                {
                    YRyxVector4 r;
                    pre->GetDefaultR(r);
                    const YRyxMatrix q = poseMatrix(pre->GetParent());
                    // The node's pose matrix expressed in the space of the inserted node's parent.
                    // Just its translation is used, together with the inserted node's own
                    // rotation.
                    const YRyxMatrix local = Then(poseMatrix(x), Inverse(q));
                    const YRyxVector4 t(local.mData[12], local.mData[13], local.mData[14]);
                    // The local placement is applied first and then the parent's pose matrix,
                    // which gives the world matrix that a pose entry holds.
                    pose->Add(pre->GetName(), Then(RotationMatrix(t, r), q), false);
                }
                YRyxNode* post = x->GetChildCount() > 0 ? x->GetChild(0) : nullptr;
                if (post && name + "__Post_" == post->GetName())
                {
                    YRyxVector4 r;
                    post->GetDefaultR(r);
                    const YRyxMatrix global = poseMatrix(x);
                    // The node's own entry was stored without the post-rotation. Putting that
                    // rotation in front of it gives the inserted child's world matrix, the
                    // counterpart of RemovePostRotation.
                    pose->Add(post->GetName(), Then(RotationMatrix(YRyxVector4(0.0, 0.0, 0.0), r), global), false);
                    auto found = std::find_if(links.begin(), links.end(), [&name](YRyxLink* link) {
                        return link->GetLink() && name == link->GetLink()->GetName();
                    });
                    // The link of that node takes over the pose entry without the post-rotation,
                    // so that link and pose agree for a node with an inserted child.
                    if (found != links.end())
                    {
                        (*found)->SetTransformLinkMatrix(ToXMatrix(global.mData));
                        // Taken out of the local list only, so that a later node of the same name
                        // does not find it again; the geometry keeps the link.
                        links.erase(found);
                    }
                }
            }
        }
        RyxSornProgressMeter::Activate(node->GetName());
    }
}

// --- blend shapes ---

void RyxSornExport::ExportShape(RyxSornNode* start)
{
    // The maps are built once for the whole walk when the caller has not done so, since each
    // target and base below is looked up by path.
    const bool ownMaps = start == m_root && !m_pathMapsBuilt;
    if (ownMaps) BuildPathMaps();
    WalkLastChildFirst(start, [this](RyxSornNode* node) {
        if (const HDagPath* bound = node->GetDagPath())
        {
            const HDagPath path = *bound;
            SetShapeOnModels(path, node);
        }
    });
    if (ownMaps) ClearPathMaps();
}

namespace
{
// The points and normals of a target: its node's geometry when it has one, else the host shape's.
struct RigTargetGeometry
{
    std::vector<YRyxVector4> points;
    std::vector<YRyxVector4> normals;
};

// The weight's target at full weight 1 (its "targetGeometry" element 6000; the others are
// in-between targets); without one, the last: the one of the largest full weight.
HObject FullWeightTarget(const HFnBlendShapeDeformer& deformer, int weight, const HObjectArray& targets)
{
    if (targets.length() == 0) return HObject();
    HStatus found;
    const HPlug all = deformer.findPlug("target", &found);
    HIntArray bases;
    if (found) all.getExistingArrayAttributeIndices(bases);
    for (unsigned b = 0; b < bases.length(); ++b)
    {
        // Leads through the base's element and its first child to the weight's element, and from
        // there to that one's first child, the array with one element per target.
        const HPlug geometries = all.elementByLogicalIndex(unsigned(bases[b]))
                                     .child(0u)
                                     .elementByLogicalIndex(unsigned(weight))
                                     .child(0u);
        HIntArray items;
        geometries.getExistingArrayAttributeIndices(items);
        for (unsigned k = 0; k < items.length(); ++k)
        {
            if (items[k] != 6000) continue;
            HPlugArray sources;
            geometries.elementByLogicalIndex(6000u).connectedTo(sources, true, false);
            for (unsigned i = 0; i < sources.length(); ++i)
                for (unsigned t = 0; t < targets.length(); ++t)
                    if (sources[i].node() == targets[t]) return targets[t];
        }
    }
    return targets[targets.length() - 1];
}

// A shape's normals are by control point: those of the host mesh's vertices; none when one fails.
void ReadVertexNormals(const HFnMesh& mesh, int count, std::vector<YRyxVector4>& normals)
{
    normals.clear();
    for (int i = 0; i < count; ++i)
    {
        HVector normal;
        if (!mesh.getVertexNormal(i, normal))
        {
            // All or none: a partly filled list would give the later points of the shape no
            // normals while the first ones have them.
            normals.clear();
            return;
        }
        normals.emplace_back(normal.x, normal.y, normal.z, 1.0);
    }
}

RigTargetGeometry ReadTarget(RyxSornNode* target, const HObject& shape)
{
    RigTargetGeometry out;
    HStatus status;
    if (YRyxGeometry* geometry = target ? target->GetGeometry() : nullptr)
    {
        const int count = geometry->GetControlPointsCount();
        const YRyxVector4* points = geometry->GetControlPoints();
        // The node's exported points are preferred to the host's, so the shape is measured against
        // the same points as the base geometry in the file.
        if (points) out.points.assign(points, points + count);
        const auto* element = geometry->GetNormalsElement();
        if (const YRyxVector4* normals = geometry->GetNormals();
            normals && element && element->mMappingMode == YRyxLayerElement::eByControlPoint)
            out.normals.assign(normals, normals + element->mDirectArray.GetCount());
        // a hard-edged mesh has its normals by polygon vertex: the host's vertex normals instead
        else if (shape.hasFn(HFn::kMesh))
            if (const HFnMesh mesh(shape, &status); status) ReadVertexNormals(mesh, count, out.normals);
        return out;
    }
    if (shape.hasFn(HFn::kMesh))
    {
        const HFnMesh mesh(shape, &status);
        HPointArray points;
        // A failed read returns an empty target. The caller compares the number of points with the
        // base and leaves such a target out with a warning.
        if (!status || !mesh.getPoints(points)) return out;
        for (unsigned i = 0; i < points.length(); ++i)
            out.points.emplace_back(points[i].x, points[i].y, points[i].z, 1.0);
        ReadVertexNormals(mesh, int(points.length()), out.normals);
    }
    else if (shape.hasFn(HFn::kNurbsSurface))
    {
        const HFnNurbsSurface surface(shape, &status);
        HPointArray points;
        if (!status || !surface.getCVs(points)) return out;
        // A surface target has points and no normals, and the caller writes normals for meshes
        // only.
        for (unsigned i = 0; i < points.length(); ++i)
            out.points.emplace_back(points[i].x, points[i].y, points[i].z, 1.0);
    }
    return out;
}
} // namespace

void RyxSornExport::SetShapeOnModels(const HDagPath& path, RyxSornNode* node)
{
    // Nodes without a shape index have nothing that could be deformed, and on a mismatch of the
    // point counts the targets' points would not fit the exported ones.
    if (!node || node->GetShapeIndex() < 0 || node->mVertexCountMismatch) return;
    if (unsigned(node->GetShapeIndex()) >= path.childCount()) return;
    HObject shape = path.child(unsigned(node->GetShapeIndex()));
    HObject blend;
    // The search goes upstream from the shape and yields one blend shape deformer. Nodes without
    // one leave here before anything is noted or written.
    if (!RyxSornUtility::GetDependencyOfThisType(&shape, HFn::kBlendShape, &blend, HItDependencyGraph::kUpstream,
                                                 HFn::kInvalid))
        return;
    HStatus status;
    const HFnBlendShapeDeformer deformer(blend, &status);
    if (!status) return;
    NoteExportedNode(blend);
    for (const std::string& line : DeformerNotes(deformer, {{"envelope", 1.0}}, kNoEnvelope))
        NotCarried(line);
    const unsigned weightCount = deformer.numWeights();
    HIntArray indices;
    deformer.weightIndexList(indices);
    const HPlug weightPlug = deformer.findPlug("weight");
    HObjectArray bases;
    deformer.getBaseObjects(bases);
    // the host name of the node: without the SDK's "Model::" prefix
    const std::string nodeName = node->GetNameWithoutNameSpacePrefix().ToChars();
    // a weight met again through another base object of the node adds nothing
    std::unordered_set<int> doneWeights;

    for (int b = int(bases.length()) - 1; b >= 0; --b)
    {
        const HObject base = bases[unsigned(b)];
        HDagPath basePath;
        // The deformer may serve several objects, and only the bases that belong to this node are
        // handled here; the others have their turn when the walk reaches their own node.
        if (!HDagPath::getAPathTo(base, basePath) || GetNodeWithThisChildren(m_root, basePath) != node) continue;
        if (!node->GetNodeAttribute()) return;
        YRyxGeometry* geometry = node->GetGeometry();
        if (!geometry) return;
        const std::string baseReadable = RyxSornUtility::MakeReadablePath(&basePath).ToChars();
        // One mark per kind of warning: in-between targets, a missing target and a wrong number of
        // points. The marks start anew with each base object.
        bool shown[3] = {false, false, false};
        // The log gets the message each time, while the dialog comes up at its first occurrence
        // per kind, so a deformer with many broken sliders does not stop the user at each.
        auto warn = [&](int kind, const std::string& message, const std::vector<std::string>& lines) {
            LogLine(m_log, std::string(kRigWarning) + ": " + message);
            for (const std::string& line : lines)
                LogLine(m_log, line);
            LogLine(m_log, "");
            if (!RigShowUI() || shown[kind]) return;
            shown[kind] = true;
            std::string text = message;
            for (const std::string& line : lines)
                text += "\\n" + line;
            RigDialog(kRigWarning, text + "\\n\\n" + kDialogNote);
        };

        for (unsigned j = 0; j < weightCount && j < indices.length(); ++j)
        {
            char progress[64];
            std::snprintf(progress, sizeof progress, "processing %d of %d", int(j + 1), int(weightCount));
            RyxSornProgressMeter::Activate(progress);
            // a weight is named, animated and targeted by its own logical index
            const int index = indices[j];
            const HPlug weight = weightPlug.elementByLogicalIndex(unsigned(index));
            std::string shapeName = weight.name().asChar();
            const std::string readableName = RyxSornUtility::MakeItReadable(YString(shapeName.c_str())).ToChars();
            HObjectArray targets;
            deformer.getTargets(base, index, targets);
            const HObject full = FullWeightTarget(deformer, index, targets);
            if (targets.length() > 1)
                warn(0, "The BaseObject : " + baseReadable + " has in-between targets on weight : " + readableName,
                     {"In-between targets are not carried: only the full-weight target is exported."});

            RyxSornNode* target = nullptr;
            HDagPath targetPath;
            const bool hasTarget = !full.isNull() && HDagPath::getAPathTo(full, targetPath);
            if (hasTarget) target = GetNodeWithThisChildren(m_root, targetPath);
            if (!target)
            {
                const std::string what =
                    hasTarget ? "The TargetObject : " + std::string(RyxSornUtility::MakeReadablePath(&targetPath).ToChars())
                              : "The TargetObject for weight slider : " + readableName;
                warn(1, what + " is not available in the scene.",
                     {"(most likely the target object has been deleted without deleting the controlling slider).",
                      "Ignoring this target."});
                // Without the target's node there are no points to read. The weight is not marked
                // as done, so another base of the node may still provide it.
                continue;
            }
            auto taken = [geometry](const std::string& name)
            {
                for (int i = 0; i < geometry->GetShapeCount(); ++i)
                {
                    const char* existing = geometry->GetShapeName(i);
                    // Only the part of an existing name before the first space is compared, so a
                    // name with an addition after a space still counts as taken.
                    if (existing && YString(existing).GetToken(0, " ") == YString(name.c_str())) return true;
                }
                return false;
            };
            // A shape name must not begin with the node's own name. On a node "face", the name
            // "faceBlend.smile" becomes "sfaceBlend.smile".
            auto prefixed = [&nodeName](std::string name)
            { return name.compare(0, nodeName.size(), nodeName) == 0 ? "s" + name : name; };
            // A target the scene shows, or one that holds other nodes, stays in the file as the object
            // it is, and the shape names it after the deformer ("deformer.target"), which is how the
            // import finds it again; any other is left out and comes back as a hidden target.
            const bool kept = target->GetVisibility() || target->GetChildCount() > 0;
            // The part before the first dot is the deformer's name: the weight "blend1.w[0]" with
            // a target "smile" gives "blend1.smile".
            const std::string byTarget =
                prefixed(shapeName.substr(0, shapeName.find('.')) + "." +
                         target->GetNameWithoutNameSpacePrefix().ToChars());
            bool listed = false;
            for (int i = 0; i < m_targetShapes.GetCount() && !listed; ++i)
                listed = m_targetShapes[i] == target;
            // Gathered before the tests that may skip the weight, so a hidden target without
            // children is on the list even if its shape is not made here.
            if (!listed && !kept) m_targetShapes.Add(target);

            if (!doneWeights.insert(index).second) continue;
            // a weight the host names by its place alone ("deformer.w[0]") takes the name of its
            // hidden target, which the import named after the file's shape: a trip keeps that name
            const std::string targetName = target->GetNameWithoutNameSpacePrefix().ToChars();
            const bool placeName = shapeName.size() > 3 && shapeName.back() == ']' &&
                                   shapeName.find(".w[") != std::string::npos && !targetName.empty();
            // Changed after the test for a place name, which needs the host's own spelling.
            shapeName = prefixed(shapeName);
            // The order decides the name: a kept target gives "deformer.target", a hidden one
            // behind an unnamed weight gives its own name, and otherwise the weight's name is
            // used. If that is taken as well, the weight is skipped, because the shapes of one
            // geometry are told apart by name.
            if (kept && !taken(byTarget))
                shapeName = byTarget;
            else if (!kept && placeName && !taken(targetName))
                shapeName = targetName;
            else if (taken(shapeName))
                continue;

            const int count = geometry->GetControlPointsCount();
            const RigTargetGeometry targetGeometry = ReadTarget(target, full);
            // A shape stores one position for each control point of the base, so the counts must
            // be equal; there is no rule to match points otherwise.
            if (count == 0 || int(targetGeometry.points.size()) != count)
            {
                warn(2,
                     "The TargetObject : " + std::string(RyxSornUtility::MakeReadablePath(&targetPath).ToChars()) +
                         " number of vertices does not match the baseObject number of vertices.",
                     {"Ignoring this target."});
                continue;
            }

            YRyxShape* made = m_manager.CreateYRyxShape();
            if (!made) continue;
            const int shapeIndex = geometry->AddShape(made, shapeName.c_str());
            if (shapeIndex < 0)
            {
                // The geometry did not accept the shape, so it still belongs to this method and is
                // destroyed here.
                m_manager.DestroyYRyxShape(made);
                continue;
            }
            // the deformer and its target come back, the target kept in the file or made anew
            NoteCarried(blend);
            NoteCarried(full);
            NoteCarried(targetPath.transform());
            made->InitControlPoints(count);
            // The points are written straight into the shape's array below, so the array must have
            // its full size first.
            YRequireGrowth(made->GetControlPointsCount() == std::max(count, 0));
            const double* pivot = target->GetRelativePivot();
            const double* own = node->GetRelativePivot();
            YRyxVector4* points = made->GetControlPoints();
            for (int i = 0; points && i < count; ++i)
            {
                const YRyxVector4& p = targetGeometry.points[size_t(i)];
                // Moves the target's points from its own pivot to the base's. A point at x = 1
                // with a target pivot of 2 and a base pivot of 0.5 goes to 2.5. The fourth
                // component is taken over unchanged.
                points[i] = YRyxVector4(p[0] + (pivot[0] - own[0]), p[1] + (pivot[1] - own[1]), p[2] + (pivot[2] - own[2]),
                                        p[3]);
            }
            if (node->GetNodeAttribute()->GetAttributeType() == YRyxNodeAttribute::eMesh &&
                !targetGeometry.normals.empty())
            {
                made->InitNormals(0);
                YRequireGrowth(count <= 0 || made->GetNormals() != nullptr);
                if (YRyxVector4* normals = made->GetNormals())
                {
                    // The copy is held to the smaller of the two sizes, so a target with more or
                    // fewer normals than points writes nothing past the shape's array and reads
                    // nothing past its own.
                    const size_t n = std::min(size_t(count), targetGeometry.normals.size());
                    std::copy(targetGeometry.normals.begin(), targetGeometry.normals.begin() + long(n), normals);
                }
            }

            // no animation curve: the plug's value now
            HStatus curveStatus;
            const HFnAnimCurve curve(weight, &curveStatus);
            double value = 0.0;
            // An animated weight is evaluated on its curve at the current time; otherwise the
            // plug's present value is taken.
            if (curveStatus)
                value = HostCurveValue(curve, HAnimControl::currentTime().as(HTime::kSeconds));
            else
                weight.getValue(value);
            // Host weights are fractions and the file holds percent, so 0.25 becomes 25. The keys
            // below are scaled by the same 100.
            SetShapeDefault(node, geometry, shapeIndex, value * 100.0);
            if (RyxSornUtility::IsFed(weight))
            {
                // The keys should not land in the default take. If the node is still on it, the
                // named take is made current first, and the channel is fetched after that.
                if (node->GetCurrentTakeNode() == node->GetDefaultTakeNode()) SetCurrentTakeOnNode(node, "Take 001");
                if (YFCurve* channel = geometry->GetShapeChannel(node->GetCurrentTakeNode(), shapeIndex))
                    ExportPlugCurve(weight, *channel, 100.0);
            }
        }
    }
}
