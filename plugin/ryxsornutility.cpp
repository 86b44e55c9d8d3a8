// Host helpers shared by the export and the import.
#include "plugin/ryxsornutility.h"

#include "foundation/ryxlogfile.h"
#include "foundation/ycharptrseta.h"
#include "foundation/ylibglobal.h"
#include "foundation/ymathutils.h"
#include "foundation/yryxxmatrix.h"
#include "geometry/yryxmaterial.h"
#include "objectmodel/yryxuserproperty.h"
#include "scene/yryxsdkmanager.h"
#include "plugin/ryxsornnode.h"
#include "plugin/sornutility.h"
#include "sornapi/hattribute.h"
#include "sornapi/hfnanimcurve.h"
#include "sornapi/hfnattribute.h"
#include "sornapi/hglobal.h"
#include "sornapi/hpxcommand.h"
#include "sornapi/hunits.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{
// HasVantoryForm compares both names, so an attribute made under other names is no longer
// recognised as the marker.
const char kVantoryName[] = "vantoryTypeID";
const char kVantoryShortName[] = "ryxID";
const double kRadiansToDegrees = 57.29577951308232;

void GetTriple(const HFnTransform& transform, const char* name, HPoint& angles)
{
    // A channel whose plug is not found stays at 0, so a node without the attribute yields zero
    // angles rather than an error.
    double values[3] = {0.0, 0.0, 0.0};
    const char* const axes[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i)
    {
        HStatus status;
        const HPlug plug = transform.findPlug(HString(name) + axes[i], &status);
        if (status) plug.getValue(values[i]);
    }
    // The plugs hold radians, while callers work in degrees.
    angles.x = values[0] * kRadiansToDegrees;
    angles.y = values[1] * kRadiansToDegrees;
    angles.z = values[2] * kRadiansToDegrees;
}

void SetTriple(const HFnTransform& transform, const char* name, const HPoint& angles)
{
    const char* const axes[3] = {"X", "Y", "Z"};
    const double values[3] = {angles.x, angles.y, angles.z};
    // The plugs are looked up once and kept, because two passes use them: the first sets every
    // plug found to zero, the second gives it its value. Channels not found are skipped in both.
    HPlug plugs[3];
    bool found[3];
    for (int i = 0; i < 3; ++i)
    {
        HStatus status;
        plugs[i] = transform.findPlug(HString(name) + axes[i], &status);
        found[i] = static_cast<bool>(status);
        if (found[i]) plugs[i].setValue(0.0);
    }
    // Unscale rather than a plain division, so that the multiplication in GetTriple gives back the
    // same degrees wherever a double allows it.
    for (int i = 0; i < 3; ++i)
        if (found[i]) plugs[i].setValue(RyxSornUtility::Unscale(values[i], kRadiansToDegrees));
}

// The logical index of the node among the members of a pose it feeds (a bind pose only, when asked),
// with the pose; -1 when it feeds none.
int FindBindPoseMemberIndex(const HObject& node, HObject& pose, bool bindOnly)
{
    HStatus status;
    // A node belongs to a pose when its "message" plug feeds an element of the pose's "members"
    // array, so the search follows the outgoing connections of that plug.
    const HPlug message = HFnDependencyNode(node).findPlug("message", &status);
    if (!status) return -1;
    HPlugArray destinations;
    message.connectedTo(destinations, false, true);
    for (const HPlug& member : destinations)
    {
        const HObject at = member.node();
        if (!at.hasFn(HFn::kPoseNode) || !member.isElement()) continue;
        const HFnDependencyNode poseNode(at, &status);
        // The message may feed other arrays of the pose node as well; only an element of "members"
        // counts.
        if (!status || !(member.array() == poseNode.findPlug("members"))) continue;
        if (bindOnly && !poseNode.findPlug("bindPose").asBool()) continue;
        pose = at;
        // The first pose that fits wins. The logical index is returned because the same number
        // picks the node's matrix in the pose's "worldMatrix" array.
        return int(member.logicalIndex());
    }
    return -1;
}

// Zero translation and unit scale leave the rotation alone, ready to be inverted and multiplied.
YRyxMatrix RotationOnly(const YRyxVector4& angles)
{
    YRyxMatrix matrix;
    matrix.SetTRS(YRyxVector4(0.0, 0.0, 0.0), angles, YRyxVector4(1.0, 1.0, 1.0));
    return matrix;
}

// Gives a plain matrix the GetT, GetQ, GetR and GetS of the affine class. The bytes are copied
// raw, so both mData arrays must have the same size and layout.
YRyxXMatrix Affine(const YRyxMatrix& matrix)
{
    YRyxXMatrix affine;
    std::memcpy(affine.mMatrix.mData, matrix.mData, sizeof matrix.mData);
    return affine;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Node-type id and node search

namespace
{
// The attribute of the marker's name when it has the form the import gives it; any value.
bool HasVantoryForm(const HObject& attribute)
{
    HStatus status;
    const HFnNumericAttribute numeric(attribute, &status);
    // The status is false for an attribute that is not numeric. The type, the hidden flag and both
    // names are compared, so a user's attribute that merely shares the long name is not taken for
    // the marker.
    return status && numeric.name() == HString(kVantoryName) && numeric.shortName() == HString(kVantoryShortName) &&
           numeric.unitType() == HFnNumericData::kShort && numeric.isHidden();
}

// The marker's value: 1 to 5 when the node has the marker, else 0.
int VantoryValue(const HFnDependencyNode& node)
{
    HStatus status;
    const HObject attribute = node.attribute(kVantoryName, &status);
    if (!status || !HasVantoryForm(attribute)) return 0;
    const HPlug plug = node.findPlug(kVantoryName, &status);
    const int value = status ? plug.asInt() : 0;
    // Anything outside the range reads as no marker: a stored 7 gives 0, just like a missing
    // attribute.
    return value >= 1 && value <= 5 ? value : 0;
}
} // namespace

// Adds the marker attribute when the node has none of that name, then sets it. The value is not
// checked here: one outside 1 to 5 is stored, but VSGetVantoryID reads it back as 0.
void VSSetVantoryID(const HObject& node, int value)
{
    HStatus status;
    HFnDependencyNode dependencyNode(node, &status);
    DebugCheckStatus(status, "VSSetVantoryID : find Dependency node of object");
    if (!status) return;
    if (!dependencyNode.hasAttribute(kVantoryName))
    {
        HFnNumericAttribute numeric;
        // The default of 0 means "no marker" to VantoryValue, so the attribute counts only once a
        // value has been set.
        const HObject attribute = numeric.create(kVantoryName, kVantoryShortName, HFnNumericData::kShort, 0, &status);
        DebugCheckStatus(status, "VSGetVantoryAttribute : Create attribute fail.");
        DebugCheckStatus(numeric.setConnectable(false), "VSGetVantoryAttribute");
        DebugCheckStatus(numeric.setStorable(true), "VSGetVantoryAttribute");
        // Being hidden is part of the form HasVantoryForm tests; without it the marker just made
        // would not be recognised.
        DebugCheckStatus(numeric.setHidden(true), "VSGetVantoryAttribute");
        status = dependencyNode.addAttribute(attribute, HFnDependencyNode::kLocalDynamicAttr);
        DebugCheckStatus(status, "VSSetVantoryID : Add Vantory attribute fail.");
        if (!status) return;
    }
    // the user's attribute of that name (one a file brought as a user property) keeps its value
    else if (!HasVantoryForm(dependencyNode.attribute(kVantoryName)))
        return;
    // Looked up only now, because the attribute may have been added a moment ago.
    HPlug plug = dependencyNode.findPlug(kVantoryName, &status);
    DebugCheckStatus(status, "VSSetVantoryID : Cannot find Plug.");
    if (status) DebugCheckStatus(plug.setValue(value), "VSSetVantoryID : Set value fail.");
}

int VSGetVantoryID(const HObject& node)
{
    HStatus status;
    HFnDependencyNode dependencyNode(node, &status);
    if (!status)
    {
        DebugCheckStatus(status);
        return 0;
    }
    return VantoryValue(dependencyNode);
}

bool VSIsVantoryAttribute(const HObject& node, const HObject& attribute)
{
    HStatus status;
    const HFnDependencyNode dependencyNode(node, &status);
    // The node's value is tested as well as the attribute's form, so a well-formed marker that
    // still holds 0 is not counted.
    return status && HasVantoryForm(attribute) && VantoryValue(dependencyNode) != 0;
}

// Finds the node in the tree below root, root included, whose DAG path equals the given one. The
// paths are compared by value, so the caller's path need not be the object the node holds.
RyxSornNode* GetRyxNodeFromDagPath(RyxSornNode* root, const HDagPath* path)
{
    if (!root || !path) return nullptr;
    // Depth first with the later children first; an explicit stack for hierarchies of any depth.
    std::vector<YRyxNode*> stack{root};
    while (!stack.empty())
    {
        YRyxNode* node = stack.back();
        stack.pop_back();
        // Nodes of other classes cannot match, but their children are still visited.
        if (auto* sornNode = dynamic_cast<RyxSornNode*>(node))
            if (const HDagPath* bound = sornNode->GetDagPath(); bound && *bound == *path) return sornNode;
        // The stack hands back the last child pushed first, which gives the order described above.
        // Null children are left out, so a popped node can be used without a test.
        for (int i = 0; i < node->GetChildCount(false); ++i)
            if (YRyxNode* child = node->GetChild(i)) stack.push_back(child);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Units and transform attributes

double RyxSornUtility::DistanceUnitRatio()
{
    // Centimeters in one of the host's current units: a length of 2 in feet is 2 * 30.48 = 60.96
    // cm. An unlisted unit is treated as centimeters.
    switch (HDistance::uiUnit())
    {
    case HDistance::kInches:
        return 2.54;
    case HDistance::kFeet:
        return 30.48;
    case HDistance::kYards:
        return 91.44;
    case HDistance::kMiles:
        return 160934.4;
    case HDistance::kMillimeters:
        return 0.1;
    case HDistance::kCentimeters:
        return 1.0;
    case HDistance::kKilometers:
        return 100000.0;
    case HDistance::kMeters:
        return 100.0;
    default:
        return 1.0;
    }
}

double RyxSornUtility::TimeUnitRatio()
{
    // Host time units in one second, so a time of 48 in film frames is 48 / 24 = 2 seconds. Units
    // longer than a second give fractions, and an unlisted one is treated as seconds.
    switch (HTime::uiUnit())
    {
    case HTime::kHours:
        return 1.0 / 3600.0;
    case HTime::kMinutes:
        return 1.0 / 60.0;
    case HTime::kSeconds:
        return 1.0;
    case HTime::kMilliseconds:
        return 1000.0;
    case HTime::kGames:
        return 15.0;
    case HTime::kFilm:
        return 24.0;
    case HTime::kPALFrame:
        return 25.0;
    case HTime::kNTSCFrame:
        return 30.0;
    case HTime::kShowScan:
        return 48.0;
    case HTime::kPALField:
        return 50.0;
    case HTime::kNTSCField:
        return 60.0;
    default:
        return 1.0;
    }
}

std::string RyxSornUtility::NumberText(double value)
{
    char text[64];
    // Without a precision, to_chars writes the shortest digits that read back as the same double,
    // whatever the locale: 0.1 gives "0.1". Fixed notation can outgrow the buffer, since 1e300
    // needs 301 digits; such a value is written again in the shorter of the two notations, which
    // fits.
    auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (written.ec != std::errc()) written = std::to_chars(text, text + sizeof text, value);
    return written.ec == std::errc() ? std::string(text, written.ptr) : std::string("?");
}

YTime RyxSornUtility::PeriodStart(YTime time, YTime period)
{
    // Division of integers cuts toward zero, which for a negative time is the end of the period,
    // not its start. With a period of 5, the time -7 gives -1 with remainder -2, so one more is
    // taken off and the result is -10; 7 gives 5, and -10 stays -10. The period must be above
    // zero.
    int64_t periods = time.Get() / period.Get();
    if (time.Get() % period.Get() < 0) --periods;
    return YTime(periods * period.Get());
}

// Returns a number that gives exactly value when multiplied by factor, if there is one close to
// the quotient. Division rounds, so the plain quotient can miss by the last bit, and a value
// written and read back would then drift.
double RyxSornUtility::Unscale(double value, double factor)
{
    const double quotient = value / factor;
    // Nothing to search for when the product is already exact. An infinite or NaN quotient, as
    // from a factor of 0, is returned as it is.
    if (factor == 1.0 || !std::isfinite(quotient) || quotient * factor == value) return quotient;
    double up = quotient, down = quotient;
    // Tries the four nearest doubles on each side, closest first. If none multiplies back exactly,
    // the plain quotient is used.
    for (int step = 0; step < 4; ++step)
    {
        up = std::nextafter(up, HUGE_VAL);
        if (up * factor == value) return up;
        down = std::nextafter(down, -HUGE_VAL);
        if (down * factor == value) return down;
    }
    return quotient;
}

// The angles are in degrees, here and in the three methods below.
void RyxSornUtility::GetRotateAxis(const HFnTransform& transform, HPoint& angles)
{
    GetTriple(transform, "rotateAxis", angles);
}

void RyxSornUtility::SetRotateAxis(const HFnTransform& transform, const HPoint& angles)
{
    SetTriple(transform, "rotateAxis", angles);
}

void RyxSornUtility::GetJointOrient(const HFnTransform& transform, HPoint& angles)
{
    GetTriple(transform, "jointOrient", angles);
}

void RyxSornUtility::SetJointOrient(const HFnTransform& transform, const HPoint& angles)
{
    SetTriple(transform, "jointOrient", angles);
}

// ---------------------------------------------------------------------------------------------
// Animation tests and the dependency graph

bool RyxSornUtility::IsAnimated(const HFnTransform& transform)
{
    // The single channels are enough: a connection made to the whole "translate" is found too,
    // because LinkSourceOf climbs from translateX to its parent.
    for (const char* name : {"translateX", "translateY", "translateZ", "rotateX", "rotateY", "rotateZ", "scaleX",
                             "scaleY", "scaleZ"})
    {
        HStatus status;
        const HPlug plug = transform.findPlug(name, &status);
        if (status && IsFed(plug)) return true;
    }
    return false;
}

bool RyxSornUtility::IsFed(const HPlug& plug)
{
    HStatus status;
    const HFnAnimCurve curve(plug, &status);
    // When a curve drives the plug, the keys alone decide, so a curve without any does not count
    // as feeding it.
    if (status) return curve.numKeys() > 0;
    HPlug source;
    return LinkSourceOf(plug, source);
}

bool RyxSornUtility::LinkSourceOf(const HPlug& plug, HPlug& source, HPlug* landing)
{
    HPlugArray sources;
    // Starts at the plug and climbs through the compounds that contain it, since a connection to a
    // parent feeds its children too. The lowest connected level decides.
    for (HPlug at = plug; !at.isNull();)
    {
        if (at.connectedTo(sources, true, false) && sources.length() > 0)
        {
            const HObject node = sources[0].node();
            // a curve's keys and a texture's image travel their own ways
            if (node.hasFn(HFn::kAnimCurve) || node.hasFn(HFn::kFileTexture) || node.hasFn(HFn::kLayeredTexture))
                return false;
            // Source and landing are written only on success. Landing is the level at which the
            // connection arrives, either the plug itself or one of its parents, so a caller can
            // tell which part of the source belongs to the plug.
            source = sources[0];
            if (landing) *landing = at;
            return true;
        }
        HStatus status;
        // A plug that is no compound's child has nowhere to climb to; the null plug ends the loop.
        at = at.isChild() ? at.parent(&status) : HPlug();
        if (!status) break;
    }
    return false;
}

bool RyxSornUtility::IsUserPropertiesAnimated(const HFnTransform& transform)
{
    HStatus status;
    const unsigned count = transform.attributeCount(&status);
    if (!status) return false;
    for (unsigned i = 0; i < count; ++i)
    {
        // Only numeric attributes added to this very node are looked at; its built-in channels are
        // the business of IsAnimated.
        const HObject attribute = transform.attribute(i, &status);
        if (!status || transform.attributeClass(attribute) != HFnDependencyNode::kLocalDynamicAttr ||
            attribute.apiType() != HFn::kNumericAttribute)
            continue;
        const HPlug plug = transform.findPlug(attribute, &status);
        if (status && IsFed(plug)) return true;
    }
    return false;
}

// Finds the first child that is a shape of the wanted kind; kInvalid accepts any kind. A null
// object comes back when there is none, and index is then left as it was.
HObject RyxSornUtility::ShapeOf(const HDagPath& transform, HFn::Type kind, unsigned* index)
{
    for (unsigned i = 0; i < transform.childCount(); ++i)
    {
        const HObject child = transform.child(i);
        if (child.isNull() || child.hasFn(HFn::kTransform) || (kind != HFn::kInvalid && !child.hasFn(kind))) continue;
        bool intermediate = false;
        HStatus found;
        const HPlug plug = HFnDependencyNode(child).findPlug("intermediateObject", &found);
        // An intermediate object is only an input to the shape's history, so the search goes on to
        // the next child.
        if (found && plug.getValue(intermediate) && intermediate) continue;
        // The position among all children, not among shapes: after a child transform and an
        // intermediate mesh, the mesh found has index 2.
        if (index) *index = i;
        return child;
    }
    return HObject();
}

bool RyxSornUtility::GetDependencyOfThisType(const HObject* start, unsigned long wantedType, HObject* found,
                                             HItDependencyGraph::Direction direction, HFn::Type filter)
{
    if (!start) return false;
    HStatus status;
    // Breadth first, so of several matches one with the fewest steps from the start is found.
    HItDependencyGraph walk(*start, filter, direction, HItDependencyGraph::kBreadthFirst,
                            HItDependencyGraph::kPlugLevel, &status);
    // The status is tested twice because isDone writes it as well. A failed step ends the search
    // as "not found".
    for (; status && !walk.isDone(&status) && status; status = walk.next())
    {
        const HObject item = walk.currentItem(&status);
        if (!status) break;
        // Tested before the walk is cut at a pose, so a caller looking for a pose node still finds
        // it.
        if (item.hasFn(HFn::Type(wantedType)))
        {
            if (found) *found = item;
            return true;
        }
        // a pose lies on no deformation's way and links the whole rig it holds: the walk does not
        // go past it (else each shape of a rig bound with one pose would walk the whole rig)
        if (item.hasFn(HFn::kPoseNode) && !(item == *start)) walk.prune();
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Strings and paths

const char* RyxSornUtility::Replace(const char* text, const char* find, const char* replacement)
{
    // Built on first use, destroyed at unload.
    static YString buffer;
    // Null arguments count as empty. The text is copied before the shared buffer changes, so the
    // result of an earlier call may be passed in again.
    std::string result = text ? text : "";
    const std::string pattern = find ? find : "";
    const std::string with = replacement ? replacement : "";
    // An empty pattern would match everywhere without moving on, so the text is returned
    // unchanged.
    if (!pattern.empty())
    {
        // One pass can leave new matches: "x////y" with "//" replaced by "/" becomes "x//y", and
        // only a second pass gives "x/y". When the replacement holds the pattern itself, each pass
        // would make new matches for ever, so only one is made.
        const bool repeat = with.find(pattern) == std::string::npos;
        // Bounds the total text over all passes, since a replacement can keep making matches
        // without holding the pattern: "aab" with "ab" replaced by "bbaa" grows. The first pass
        // runs whatever the length. Once the limit is reached, the result may still contain the
        // pattern.
        constexpr std::size_t kTextLimit = std::size_t(1) << 20;
        std::size_t processed = 0;
        do
        {
            processed += result.size();
            std::string next;
            std::size_t from = 0;
            for (std::size_t at; (at = result.find(pattern, from)) != std::string::npos; from = at + pattern.size())
                next.append(result, from, at - from).append(with);
            next.append(result, from, std::string::npos);
            result.swap(next);
        } while (repeat && processed + result.size() <= kTextLimit && result.find(pattern) != std::string::npos);
    }
    // All calls share this buffer, so the returned pointer is good only until the next call; a
    // caller who needs the text longer must copy it.
    buffer = result.c_str();
    return buffer;
}

bool RyxSornUtility::GetStringBetweenToken(YString& text, char open, char close)
{
    const int start = text.Find(open);
    if (start < 0) return false;
    // Searching behind the opening character lets both tokens be the same character.
    const int end = text.Find(close, unsigned(start) + 1);
    // The opening character is kept and the closing one is not: "a[bc]d" with "[" and "]" becomes
    // "[bc". Without a closing character everything from the opening one on is kept. The text is
    // changed only when the method returns true.
    text = end < 0 ? text.Mid(unsigned(start)) : text.Mid(unsigned(start), unsigned(end - start));
    return true;
}

bool RyxSornUtility::IsCameraNameReserved(const char* name)
{
    if (!name) return false;
    // Whole names are compared, with case: "persp" is reserved, "Persp" and "persp1" are not.
    for (const char* reserved : {"persp", "top", "front", "side", "perspShape", "topShape", "frontShape", "sideShape",
                                 "Producer Perspective", "Producer Top", "Producer Front", "Producer Right"})
        if (std::strcmp(name, reserved) == 0) return true;
    return false;
}

YString RyxSornUtility::MakeItReadable(const YString& text)
{
    std::string readable;
    for (const char* p = text.ToChars(); *p; ++p)
    {
        // A full path starts with a bar, so "|a|b" becomes " / a / b".
        if (*p == '|')
            readable += " / ";
        else
            readable += *p;
    }
    return YString(readable.c_str());
}

YString RyxSornUtility::MakeReadablePath(const HDagPath* path)
{
    if (!path) return YString("");
    const YString readable = MakeItReadable(YString(path->fullPathName().asChar()));
    if (readable.GetLen() <= 180) return readable;
    // 87 characters, the 5 of " ... " and 88 more make exactly the 180 allowed. The end is kept
    // because it holds the node's own name.
    YString shortened = readable.Left(87);
    shortened += " ... ";
    shortened += readable.Right(88);
    return shortened;
}

// ---------------------------------------------------------------------------------------------
// Matrices and transforms

void RyxSornUtility::SetHFnTransformNode(HFnTransform& transform, const YRyxMatrix& matrix)
{
    // The matrix is split into rotation, translation and scale, and only these three reach the
    // transform. Each status is checked separately, so one failed set does not hold back the
    // others.
    const YRyxXMatrix affine = Affine(matrix);
    const YRyxQuaternion q = affine.GetQ();
    DebugCheckStatus(transform.setRotationQuaternion(q[0], q[1], q[2], q[3], HSpace::kTransform));
    const YRyxVector4 t = affine.GetT();
    DebugCheckStatus(transform.setTranslation(HVector(t[0], t[1], t[2]), HSpace::kTransform));
    const YRyxVector4 s = affine.GetS();
    const double scale[3] = {s[0], s[1], s[2]};
    DebugCheckStatus(transform.setScale(scale));
}

void RyxSornUtility::GetHFnTransformNode(const HFnTransform& transform, YRyxMatrix& matrix)
{
    // Scale and rotation start as the identity, so the matrix is built from defined numbers.
    double scale[3] = {1.0, 1.0, 1.0};
    transform.getScale(scale);
    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
    transform.getRotationQuaternion(x, y, z, w, HSpace::kTransform);
    const HVector t = transform.translation(HSpace::kTransform);
    matrix.SetTQS(YRyxVector4(t.x, t.y, t.z, 1.0), YRyxQuaternion(x, y, z, w),
                  YRyxVector4(scale[0], scale[1], scale[2], 1.0));
}

// Takes the node's pre- and post-rotation out of the matrix, so that the rotation left is the one
// between them. A null node leaves the matrix unchanged.
void RyxSornUtility::RemovePreAndPostFromRotation(YRyxNode* node, YRyxMatrix& matrix)
{
    if (!node) return;
    const YRyxMatrix pre = RotationOnly(node->GetPreRotation(YRyxNode::eSourceSet));
    const YRyxMatrix post = RotationOnly(node->GetPostRotation(YRyxNode::eSourceSet));
    YRyxMatrix inversePre, inversePost;
    YmAi(inversePre, pre);
    YmAi(inversePost, post);
    // Translation and scale are kept from the matrix as given, because the products below would
    // alter them; only the rotation is taken from the product.
    const YRyxXMatrix kept = Affine(matrix);
    const YRyxVector4 translation = kept.GetT();
    const YRyxVector4 scaling = kept.GetS();
    // Row vectors: the point goes through inverse(Post), then the matrix, then inverse(Pre).
    YRyxMatrix product;
    // The last argument of YmAA acts on the point first, so swapping the operands would take the
    // rotations off the wrong sides. The second call has product as both operand and result.
    YmAA(product, matrix, inversePost);
    YmAA(product, inversePre, product);
    const YRyxVector4 rotation = Affine(product).GetR();
    matrix.SetTRS(translation, rotation, scaling);
}

bool RyxSornUtility::ConvertMatrixSornToRYX(const HTransformationMatrix& transformation, double matrix[4][4])
{
    transformation.asMatrix().get(matrix);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Bind poses and plugs

bool RyxSornUtility::GetBindPoseMatrix(RyxSornNode* node, YRyxMatrix& matrix)
{
    const HDagPath* path = node ? node->GetDagPath() : nullptr;
    if (!path) return false;
    const HObject object = path->node();
    HStatus status;
    const HFnDependencyNode dependencyNode(object, &status);
    if (!status) return false;
    // A node with a "bindPose" attribute of its own is read directly. For any other, the matrix
    // comes from the bind pose it is a member of, at the node's index there; without such a pose
    // there is no result.
    HPlug plug = dependencyNode.findPlug("bindPose", &status);
    if (!status)
    {
        HObject pose;
        const int index = FindBindPoseMemberIndex(object, pose, true);
        if (index < 0) return false;
        const HPlug worldMatrix = HFnDependencyNode(pose).findPlug("worldMatrix", &status);
        if (!status) return false;
        plug = worldMatrix.elementByLogicalIndex(unsigned(index), &status);
        if (!status) return false;
    }
    HString name;
    GetPlugUniqueName(plug, name);
    HDoubleArray values;
    // The matrix is fetched through the "getAttr" command, which must deliver all 16 numbers. The
    // caller's matrix is not touched until they are there.
    if (!HGlobal::executeCommand("getAttr " + SornWord(name.str()), values) || values.length() != 16) return false;
    for (unsigned i = 0; i < 16; ++i)
        matrix.mData[i] = values[i];
    return true;
}

HStatus RyxSornUtility::FindPlug(RyxSornNode& node, HPlug& plug, const char* name)
{
    return FindPlug(node.GetDagPath(), plug, name);
}

HStatus RyxSornUtility::FindPlug(const HDagPath* path, HPlug& plug, const char* name)
{
    // A null path, as from a node bound to nothing, is a failure here, so callers can pass
    // GetDagPath on without a test.
    if (!path) return HStatus::kFailure;
    HStatus status;
    const HFnDependencyNode dependencyNode(path->node(), &status);
    if (!status) return status;
    plug = dependencyNode.findPlug(name, &status);
    return status;
}

HStatus RyxSornUtility::GetPlug(const HFnDependencyNode& node, const char* name, HPlug& plug)
{
    HStatus status;
    plug = node.findPlug(name, &status);
    if (!status) status.perror(HString("Plug not found : ") + name);
    return HStatus::kSuccess;
}

HStatus RyxSornUtility::GetPlugUniqueName(const HPlug& plug, HString& name)
{
    HStatus status;
    const HObject node = plug.node(&status);
    if (!status) return status;
    HDagPath path;
    // A node outside the DAG has no path, so the plug's own description serves as its name.
    if (!HDagPath::getAPathTo(node, path))
    {
        name = plug.info();
        return HStatus::kSuccess;
    }
    // The full path tells apart two nodes that share a short name under different parents, which a
    // command given the short name could not.
    name = path.fullPathName() + "." + plug.partialName(false, false, false, false, false, true);
    return HStatus::kSuccess;
}

void RyxSornUtility::SetPlugMatrix(const HPlug& plug, const double* values, bool useInfo)
{
    HString name;
    if (useInfo)
        name = plug.info();
    else
        GetPlugUniqueName(plug, name);
    SetPlugMatrix(name, values);
}

void RyxSornUtility::SetPlugMatrix(const HString& name, const double* values)
{
    // SornWord makes the plug's name a single word of the command. The values must point to 16
    // numbers, which are sent in the order they are stored.
    HString command("setAttr " + SornWord(name.str()) + " -type \"matrix\"");
    for (int i = 0; i < 16; ++i)
    {
        command += " ";
        command += values[i];
    }
    DebugCheckStatus(HGlobal::executeCommand(command));
}

void RyxSornTexturePivot(double degrees, double& tu, double& tv)
{
    constexpr double kPi = 3.14159265358979323846;
    const double c = std::cos(degrees * kPi / 180.0), s = std::sin(degrees * kPi / 180.0);
    // The offset that keeps the middle of the texture in place when it is turned: with x' = c*x -
    // s*y + tu and y' = s*x + c*y + tv, the point (0.5, 0.5) maps to itself. 0 degrees gives (0,
    // 0), 90 gives (1, 0) and 180 gives (1, 1).
    tu = 0.5 - 0.5 * c + 0.5 * s;
    tv = 0.5 - 0.5 * s - 0.5 * c;
}

namespace
{
// The setter and the getter below both go by this name; changing it would hide the property in
// files already written.
const char* const kMaterialTransparency = "Transparency";
} // namespace

void RyxSornSetMaterialTransparency(ryxsdk_600::YRyxSdkManager& manager, ryxsdk_600::YRyxMaterial& material,
                                    double red, double green, double blue)
{
    using ryxsdk_600::YRyxUserProperty;
    YRyxUserProperty* property =
        manager.CreateYRyxUserProperty(kMaterialTransparency, YRyxUserProperty::GetPropertyTypeName(YRyxUserProperty::eColor),
                                       kMaterialTransparency);
    if (!property) return;
    // The user flag is one of the things the getter tests, so a property without it would not be
    // found again.
    property->ModifyFlag(YRyxUserProperty::eUser | YRyxUserProperty::eAnimatable, true);
    material.AddProperty(property);
    property->SetDefaultValue(red, green, blue);
}

bool RyxSornGetMaterialTransparency(ryxsdk_600::YRyxMaterial& material, double& red, double& green, double& blue)
{
    using ryxsdk_600::YRyxUserProperty;
    for (int i = 0; i < material.GetPropertyCount(); ++i)
    {
        // Flag, type and name must all match, so a property of the same name but another type is
        // passed over. The three colours are left as they were when none matches.
        YRyxUserProperty* property = material.GetProperty(i);
        if (!property || !property->GetFlag(YRyxUserProperty::eUser) ||
            property->GetPropertyType() != YRyxUserProperty::eColor ||
            std::strcmp(property->GetName().ToChars(), kMaterialTransparency) != 0)
            continue;
        property->GetDefaultValue(red, green, blue);
        return true;
    }
    return false;
}

void RyxSornSetAdd(YCharPtrSet& set, const char* key, uintptr_t value)
{
    // A refused insertion is turned into an exception, so callers have no result to check.
    if (!set.Add(key, value)) throw std::bad_alloc();
}

void RyxSornSetAddName(YCharPtrSet& set, const char* key, const char* name)
{
    // The set stores only the string's address as a number. Until the insertion succeeds the
    // pointer owns the string and frees it if RyxSornSetAdd throws; after the release, whoever
    // empties the set has to delete it.
    auto owned = std::make_unique<YString>(name);
    RyxSornSetAdd(set, key, reinterpret_cast<uintptr_t>(owned.get()));
    static_cast<void>(owned.release());
}

std::unique_ptr<RyxLogFile> RyxSornMakeLog(const std::string& header)
{
    return std::make_unique<RyxLogFile>("ryxsornlog.txt", header.c_str(), true, false);
}

bool RyxSornWriteLog(RyxLogFile& log, const char* command)
{
    // An empty log writes no file and counts as success.
    if (log.GetLineCount() == 0) return true;
    // Without a folder of the plug-in's own there is no log, as the plug-in said when it loaded:
    // never one in the current folder.
    const bool kept = *YLib_GetMasterDirectory() != '\0';
    if (kept && log.OutputLog()) return true;
    const std::string name = command ? command : "";
    // Blank lines are neither counted nor shown, so the number announced agrees with the warnings
    // that follow.
    int shown = 0;
    for (int i = 0; i < log.GetLineCount(); ++i)
        shown += *log.GetLine(i) != '\0';
    // From here on the log goes to the host's warnings instead of a file: first the reason and the
    // number of messages, then each message behind the command's name. The result is false even
    // though the messages were shown.
    const std::string why = kept ? "the log could not be written (" + std::string(log.GetLastError().ToChars()) + ")"
                                 : std::string("no log is kept (the plug-in has no folder for it)");
    HPxCommand::displayWarning(HString((name + ": " + why + "; its " + std::to_string(shown) + " message" +
                                        (shown == 1 ? "" : "s") + (shown == 1 ? " follows." : " follow."))
                                           .c_str()));
    for (int i = 0; i < log.GetLineCount(); ++i)
        if (*log.GetLine(i) != '\0') HPxCommand::displayWarning(HString((name + ": " + log.GetLine(i)).c_str()));
    return false;
}
