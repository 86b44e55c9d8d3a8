// User-property animation and blend-shape targets of the import's animation pass.

#include "plugin/ryxsornimport.h"

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "foundation/yhelpers.h"
#include "geometry/yryxgeometry.h"
#include "geometry/yryxgeometryconverter.h"
#include "geometry/yryxnurb.h"
#include "geometry/yryxpatch.h"
#include "geometry/yryxshape.h"
#include "objectmodel/yryxuserproperty.h"
#include "plugin/ryxsorndialog.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/ryxsornutility.h"
#include "plugin/sornutility.h"
#include "scene/yryxtakenode.h"
#include "sornapi/hattribute.h"
#include "sornapi/hdagpath.h"
#include "sornapi/hfnattribute.h"
#include "sornapi/hfndeformer.h"
#include "sornapi/hfnmesh.h"
#include "sornapi/hfnnurbssurface.h"
#include "sornapi/hfntransform.h"
#include "sornapi/hglobal.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace ryxsdk_600;

namespace
{
// Looks the label up in the node's map of attribute names, whose untyped entries are read as
// YString pointers. The result points into the stored string and is null when the label has no
// entry, so callers test it before use and copy it if they keep it.
const char* AttributeName(RyxSornNode* node, const std::string& label)
{
    const auto* name = reinterpret_cast<YString*>(node->mUserPropertyAttributeNames.Get(label.c_str()));
    return name ? name->ToChars() : nullptr;
}

// An unkeyed curve's value, or the property's own when the curve's is that in single precision:
// the property keeps what the file wrote whole (a double, an int beyond 2^24).
template <class T> T WholeValue(const YRyxUserProperty& property, YFCurve* curve, T fromCurve)
{
    // Value-initialised, so the comparison below has a defined operand whatever the property read
    // does.
    T own{};
    property.GetDefaultValue(own);
    // The comparison is made in float because that is the precision of the curve's value. With an
    // own value of 16777217 and an unkeyed curve at 16777216, the cast rounds to 16777216, the two
    // match and 16777217 is returned. A keyed curve, or one that holds another value, gives
    // fromCurve.
    return curve->KeyGetCount() == 0 && static_cast<float>(own) == curve->GetValue() ? own : fromCurve;
}

// The same for component i of a colour or vector property.
double WholeComponent(const YRyxUserProperty& property, int i, YFCurve* curve)
{
    double own[3] = {0.0, 0.0, 0.0};
    property.GetDefaultValue(own[0], own[1], own[2]);
    // The choice is made per component, so one axis may take the property's double while its
    // neighbour takes the curve's value.
    return curve->KeyGetCount() == 0 && static_cast<float>(own[i]) == curve->GetValue() ? own[i] : curve->GetValueD();
}

// A curve without keys whose default is exactly 0 stands for the property's own default.
bool TakesPropertyDefault(YFCurve* curve)
{
    // The zero test is exact: an unkeyed curve at 0.001 is a value in its own right. Callers apply
    // this after WholeValue, which returns the curve's 0 when the property's own value is, say,
    // 2.5.
    return curve->KeyGetCount() == 0 && curve->GetValue() == 0.0f;
}
} // namespace

// Walks the node's user properties, finds or adds the host attribute for each, hands the matching
// curve of the current take to SetSornCurve and then sets a static value on the plug. A property
// that lacks something it needs is passed over and the loop goes on, so the returned status tells
// only whether the transform could be reached.
HStatus RyxSornImport::ImportUserProperties(RyxSornNode* node)
{
    if (!node || !node->GetNodeAttribute() || !node->GetDagPath()) return HStatus::kFailure;
    HStatus status;
    HFnTransform transform(*node->GetDagPath(), &status);
    if (!status) return status;
    // The attributes sit on the transform, not on the shape below it, so both the attribute lookup
    // and the plug use this object.
    const HObject transformObject = node->GetDagPath()->transform(&status);
    if (!status) return status;

    for (int i = 0; i < node->GetPropertyCount(); ++i)
    {
        YRyxUserProperty* property = node->GetProperty(i);
        if (!property || !property->GetFlag(YRyxUserProperty::eUser)) continue;
        const std::string label = property->GetLabel(true).ToChars();
        const char* attributeName = AttributeName(node, label);
        if (!attributeName)
        {
            // An exclusive merge updates attributes the node already has and adds none, so a
            // property without one is dropped here.
            if (RyxSornUserParams::Instance()->GetImportType() == YRyxUserParams::kExclusiveMerge) continue;
            AddUserProperty(property, transform, node);
            // The name is looked up a second time because the loop depends on the entry
            // AddUserProperty leaves in the node's map. Without such an entry the property is
            // skipped.
            attributeName = AttributeName(node, label);
            if (!attributeName) continue;
        }
        // Copied, so the name used from here on does not depend on the lifetime of the map's
        // string.
        const std::string hostName = attributeName;
        HStatus found;
        const HObject attribute = transform.attribute(HString(hostName.c_str()), &found);
        if (!found || attribute.isNull()) continue;
        YRyxTakeNode* take = node->GetCurrentTakeNode();
        YFCurveNode* tree = take ? take->GetYFCurveNode() : nullptr;
        // Without a curve tree in the current take not even a static value is written, although
        // the attribute may just have been added above.
        if (!tree) continue;
        HFnNumericAttribute numeric(attribute, &found);
        // Attributes the numeric function set does not accept are left untouched. The unit type
        // read next decides the width in which values are written.
        if (!found) continue;
        const HFnNumericData::Type unit = numeric.unitType();
        HPlug plug(transformObject, attribute);

        const std::string propertyName = property->GetName().ToChars();
        // Two names are in play: the label found the host attribute, while the property's own name
        // finds its curve node in the take.
        YFCurveNode* curveNode = tree->FindRecursive(propertyName.c_str());
        YFCurve* curve = curveNode ? curveNode->FCurveGet() : nullptr;
        HStatus curveStatus;
        switch (property->GetPropertyType())
        {
        case YRyxUserProperty::eBool:
        {
            // A scalar without a curve leaves the plug as it is. The colour and vector case
            // differs, as it falls back to the property's default even without a curve node.
            if (!curve) break;
            SetSornCurve(transform, hostName.c_str(), curve, HFnAnimCurve::kAnimCurveTU, 1.0, 1.0, curveStatus);
            // Anything above zero counts as true: 0.5 gives true, 0 and -1 give false. An unkeyed
            // 0 is then replaced by the property's default on the next line.
            bool value = curve->GetValue() > 0.0f;
            if (TakesPropertyDefault(curve)) property->GetDefaultValue(value);
            if (unit == HFnNumericData::kBoolean) plug.setValue(value);
            break;
        }
        case YRyxUserProperty::eReal:
        {
            if (!curve) break;
            SetSornCurve(transform, hostName.c_str(), curve, HFnAnimCurve::kAnimCurveTU, 1.0, 1.0, curveStatus);
            // The order matters: WholeValue picks between curve and property first, then an
            // unkeyed 0 is overridden. For a property of 2.5 and an unkeyed curve at 0 this line
            // yields 0 and the next one 2.5.
            double value = WholeValue(*property, curve, curve->GetValueD());
            if (TakesPropertyDefault(curve)) property->GetDefaultValue(value);
            // The value is written in the attribute's own width. Narrowing to float for a double
            // attribute would lose the digits WholeValue kept.
            if (unit == HFnNumericData::kDouble)
                plug.setValue(value);
            else
                plug.setValue(static_cast<float>(value));
            break;
        }
        case YRyxUserProperty::eInteger:
        {
            if (!curve) break;
            SetSornCurve(transform, hostName.c_str(), curve, HFnAnimCurve::kAnimCurveTU, 1.0, 1.0, curveStatus);
            // The cast drops the fraction towards zero, so a curve value of 2.9 becomes 2.
            int value = WholeValue(*property, curve, static_cast<int>(curve->GetValueD()));
            if (TakesPropertyDefault(curve)) property->GetDefaultValue(value);
            // set as an int whatever the attribute holds: a byte of 200 is no char
            if (unit == HFnNumericData::kInt || unit == HFnNumericData::kShort || unit == HFnNumericData::kByte ||
                unit == HFnNumericData::kChar)
                CheckHostCall(plug.setValue(value), "User attribute \"" + hostName + "\" of \"" +
                                                        node->GetNameWithoutNameSpacePrefix().ToChars() + "\": its value");
            break;
        }
        case YRyxUserProperty::eColor:
        case YRyxUserProperty::eVector:
        {
            // An axis without a curve stays at 0 when another axis turns out to be animated.
            // Otherwise all three are overwritten by the property's default below.
            double values[3] = {0.0, 0.0, 0.0};
            HPlug children[3];
            for (unsigned c = 0; c < 3; ++c) children[c] = plug.child(c);
            bool animated = false;
            if (curveNode)
            {
                static const char* const axes[3] = {"X", "Y", "Z"};
                for (unsigned c = 0; c < 3; ++c)
                {
                    YFCurveNode* childNode = curveNode->FindRecursive(axes[c]);
                    YFCurve* childCurve = childNode ? childNode->FCurveGet() : nullptr;
                    if (!childCurve) continue;
                    // SetSornCurve finds its attribute by name, so each axis passes the name of
                    // its child attribute instead of the parent's hostName.
                    const HString childName = children[c].partialName(false, false, false, false, false, false);
                    SetSornCurve(transform, childName.asChar(), childCurve, HFnAnimCurve::kAnimCurveTU, 1.0, 1.0,
                                 curveStatus);
                    values[c] = WholeComponent(*property, int(c), childCurve);
                    // One keyed or non-zero axis is enough to trust the curves for all three.
                    // Unkeyed curves at (0, 0.5, 0) keep their zeros, while (0, 0, 0) counts as
                    // unset.
                    if (childCurve->KeyGetCount() > 0 || childCurve->GetValue() != 0.0f) animated = true;
                }
            }
            // The default replaces the three components together, never a single one, so a genuine
            // zero beside a non-zero axis survives.
            if (!animated) property->GetDefaultValue(values[0], values[1], values[2]);
            for (unsigned c = 0; c < 3; ++c)
                if (unit == HFnNumericData::k3Double)
                    children[c].setValue(values[c]);
                else
                    children[c].setValue(static_cast<float>(values[c]));
            break;
        }
        default:
            break;
        }
    }
    return status;
}

// Finds another node of the file that can serve as a blend-shape target of base: same initial name
// without namespace, same geometry type and same number of control points. Returns the first match
// in node-set order, or null when there is none or base carries no geometry.
RyxSornNode* RyxSornImport::FileTargetNode(const std::string& name, RyxSornNode* base)
{
    if (!mNodesByInitialNameBuilt)
    {
        // The index is built on the first call and reused afterwards, so nodes that join the set
        // later are not found through it. Several nodes may share a name, hence a list per key.
        for (int i = 0; i < m_nodeSet.GetCount(); ++i)
            if (auto* at = reinterpret_cast<RyxSornNode*>(m_nodeSet.GetFromIndex(i)))
            {
                const char* initial = at->GetInitialName();
                std::string key = initial ? initial : "";
                const YString prefix = at->GetNameSpacePrefix();
                // The namespace is cut off only where the name really starts with it: prefix "a:"
                // turns "a:Smile" into "Smile", and a name without the prefix stays whole.
                if (!prefix.IsEmpty() && key.compare(0, std::strlen(prefix), prefix.ToChars()) == 0)
                    key.erase(0, std::strlen(prefix));
                mNodesByInitialName[key].push_back(at);
            }
        mNodesByInitialNameBuilt = true;
    }
    const auto* own = dynamic_cast<YRyxGeometry*>(base->GetNodeAttribute());
    const auto named = mNodesByInitialName.find(name);
    if (!own || named == mNodesByInitialName.end()) return nullptr;
    for (RyxSornNode* at : named->second)
    {
        const auto* geometry = dynamic_cast<YRyxGeometry*>(at->GetNodeAttribute());
        // The base must not become its own target, and a candidate needs a DAG path because the
        // caller reads its transform from there. Equal type and point count keep a mere namesake
        // from being taken.
        if (at != base && geometry && at->GetDagPath() && geometry->GetAttributeType() == own->GetAttributeType() &&
            geometry->GetControlPointsCount() == own->GetControlPointsCount())
            return at;
    }
    return nullptr;
}

// Brings the shapes of a node's geometry into a blend-shape deformer on its host shape. It finds
// or creates the deformer, builds a target per shape unless a merge keeps the existing ones, and
// then transfers each shape's channel in the current take to the matching weight. It returns
// without a word when the node has no geometry, DAG path or host shape.
void RyxSornImport::ImportShapeAnimation(RyxSornNode* node)
{
    if (!node || !node->GetDagPath()) return;
    auto* geometry = dynamic_cast<YRyxGeometry*>(node->GetNodeAttribute());
    if (!geometry) return;
    const int attributeType = static_cast<int>(geometry->GetAttributeType());
    const int count = geometry->GetShapeCount();

    HStatus status;
    const HObject transformObject = node->GetDagPath()->transform(&status);
    if (!status) return;
    HDagPath transformPath;
    if (!HDagPath::getAPathTo(transformObject, transformPath)) return;
    // the transform's shape wherever it stands among its children (a merge meets them in any order)
    const HObject shapeObject = RyxSornUtility::ShapeOf(transformPath);
    if (shapeObject.isNull()) return;
    HObject deformer;
    // Searches upstream of the shape, where a deformer feeding it would sit. The null check guards
    // against a hit that yields no object.
    const bool existing = RyxSornUtility::GetDependencyOfThisType(&shapeObject, HFn::kBlendShape, &deformer,
                                                                  HItDependencyGraph::kUpstream, HFn::kInvalid) &&
                          !deformer.isNull();

    if (count == 0)
    {
        // A merged node whose file geometry has no shapes loses its deformer. For a node that was
        // not merged the deformer is left alone.
        if (existing && node->mMerged) HGlobal::deleteNode(deformer);
        return;
    }
    HFnBlendShapeDeformer blend;
    if (!existing) deformer = blend.create(transformObject, 0, 0, &status);
    // Targets are kept only when the node was merged and already had a deformer. In every other
    // case they are built from the file's shapes.
    const bool buildTargets = !existing || !node->mMerged;
    status = blend.setObject(deformer);
    blend.addBaseObject(shapeObject);
    const HPlug weights = HPlug(deformer, blend.attribute(HString("weight")));
    RyxSornProgressMeter::Label("This may take a while. Please wait!");

    std::string bare = node->GetName();
    // Cuts everything up to the last "::", so "a::b::Face" becomes "Face".
    if (const std::size_t at = bare.rfind("::"); at != std::string::npos) bare = bare.substr(at + 2);
    bool renamed = false;
    YRyxGeometryConverter* converter = nullptr;
    YRyxNurb* patchSurface = nullptr;
    YRyxTakeNode* take = node->GetCurrentTakeNode();
    // Zero while targets are built, as only the path onto existing targets compares an index with
    // it.
    const unsigned targetCount = buildTargets ? 0u : blend.numWeights();

    // While targets are built, i is at once the shape's number, the target's index and the logical
    // index of its weight. A null shape therefore leaves a gap and does not shift the ones after
    // it.
    for (int i = 0; i < count; ++i)
    {
        YRyxShape* shape = geometry->GetShape(i);
        if (!shape) continue;
        const std::string shapeName = geometry->GetShapeName(i) ? geometry->GetShapeName(i) : "";
        if (buildTargets)
        {
            std::string baseName = bare;
            std::string targetName = shapeName;
            // The split is at the first dot: "Face.left.up" gives the base "Face" and the target
            // "left.up". Without a dot the base is the node's bare name and the target is the
            // whole shape name.
            const std::size_t dot = shapeName.find('.');
            if (dot != std::string::npos)
            {
                baseName = shapeName.substr(0, dot);
                targetName = shapeName.substr(dot + 1);
            }
            // the deformer is named after the first shape that names one ("base.target"), so that a
            // hidden target named by itself coming first does not rename it on every trip
            bool fileNamed = dot != std::string::npos;
            // For a node "Face" with shapes "Smile" and "Brow.up", the first pass finds "Brow"
            // here and the deformer becomes "Brow_BlendShaper". With no dotted name at all it
            // becomes "Face_BlendShaper".
            for (int k = i; k < count && !renamed && !fileNamed; ++k)
                if (const char* other = geometry->GetShapeName(k); other && std::strchr(other, '.'))
                {
                    baseName = std::string(other, std::strchr(other, '.'));
                    fileNamed = true;
                }
            if (!renamed)
            {
                // a deformer named by an earlier import keeps its name
                const std::string suffix = "_BlendShaper";
                const bool suffixed = baseName.size() >= suffix.size() &&
                                      baseName.compare(baseName.size() - suffix.size(), suffix.size(), suffix) == 0;
                // The name the host hands back is kept, since it may differ from the one asked
                // for, and the message below quotes it.
                const std::string given =
                    blend.setName(HString((suffixed ? baseName : baseName + suffix).c_str())).asChar();
                // the file's shapes name the deformer: an export names them after the new name
                if (fileNamed && given != baseName)
                    Log(("Blend-shape deformer " + YQuotedName(baseName.c_str(), baseName.size()) +
                         " of the file (on " + YQuotedName(bare.c_str(), bare.size()) + ") is named " +
                         YQuotedName(given.c_str(), given.size()) +
                         " in the scene: the import names a deformer after its base with \"_BlendShaper\" added "
                         "(once), and an export names its shapes after it (\"" + given + ".target\").")
                            .c_str());
                // The first non-null shape settles the deformer's name; later shapes skip both the
                // search and the message.
                renamed = true;
            }
            // A target that is an object of the file stays as it came (its transform, material,
            // visibility) and is the target.
            RyxSornNode* fileTarget = dot != std::string::npos ? FileTargetNode(targetName, node) : nullptr;
            if (fileTarget)
            {
                HDagPath targetPath;
                HStatus found = HDagPath::getAPathTo(fileTarget->GetDagPath()->transform(), targetPath);
                const HObject targetShape = found ? RyxSornUtility::ShapeOf(targetPath) : HObject();
                if (found && !targetShape.isNull())
                    CheckHostCall(blend.addTarget(shapeObject, i, targetShape, 1.0),
                                  "Blend-shape target \"" + targetName + "\" of \"" + bare + "\"");
            }
            else
            {
                HFnTransform targetTransform;
                // Gives the built target a transform of its own at the scene's root. It is created
                // before the geometry and remains, hidden, even if no geometry can be made.
                const HObject targetParent = targetTransform.create(HObject(), &status);
                targetTransform.setName(HString(shapeName.c_str()));
                HObject target;
                const YRyxVector4* points = shape->GetControlPoints();
                const int pointCount = shape->GetControlPointsCount();
                if (attributeType == YRyxNodeAttribute::eMesh)
                {
                    HFnMesh mesh;
                    // The target starts as a copy of the base shape, so it has the base's topology
                    // and only its points and normals need to change.
                    target = mesh.copy(shapeObject, targetParent, &status);
                    HPointArray hostPoints;
                    mesh.getPoints(hostPoints);
                    // A shape with fewer points than the mesh moves only the points it has.
                    const int shared = std::min<int>(pointCount, static_cast<int>(hostPoints.length()));
                    for (int p = 0; p < shared; ++p)
                        hostPoints[p] = HPoint(points[p].mData[0], points[p].mData[1], points[p].mData[2]);
                    DebugCheckStatus(mesh.setPoints(hostPoints, HSpace::kObject));
                    // the shape's own normals (by point) turn the target's as its points move it
                    const YRyxLayerElementNormal* normals = shape->GetNormalsElement();
                    // The normals are read by point number, so they must be mapped by control
                    // point and match the shape's point count. As shared never exceeds pointCount,
                    // the loop stays inside that array.
                    if (normals && shape->GetNormals() && normals->mMappingMode == YRyxLayerElement::eByControlPoint &&
                        normals->mDirectArray.GetCount() == pointCount)
                    {
                        HVectorArray hostNormals;
                        HIntArray vertices;
                        for (int p = 0; p < shared; ++p)
                        {
                            const YRyxVector4& n = shape->GetNormals()[p];
                            hostNormals.append(HVector(n[0], n[1], n[2]));
                            vertices.append(p);
                        }
                        DebugCheckStatus(mesh.setVertexNormals(hostNormals, vertices));
                    }
                    mesh.setName(HString(targetName.c_str()));
                }
                else if (attributeType == YRyxNodeAttribute::eNurbs ||
                         attributeType == YRyxNodeAttribute::ePatch)
                {
                    // A patch left unconverted (a node bound to an existing host node) gets its surface data
                    // from an equivalent nurb made for the call; its control points are the patch's.
                    if (attributeType == YRyxNodeAttribute::ePatch && !patchSurface)
                    {
                        if (!converter) converter = m_manager.CreateYRyxGeometryConverter();
                        patchSurface = converter
                                           ? converter->ConvertPatchToNurb(static_cast<YRyxPatch*>(geometry))
                                           : nullptr;
                    }
                    auto* nurb = attributeType == YRyxNodeAttribute::ePatch
                                     ? patchSurface
                                     : static_cast<YRyxNurb*>(geometry);
                    HPointArray hostPoints;
                    HDoubleArray uKnots, vKnots;
                    unsigned uDegree = 0, vDegree = 0;
                    HFnNurbsSurface::Form uForm{}, vForm{};
                    bool uNonUniform = false, vNonUniform = false;
                    // The surface's own points where the shape has fewer.
                    if (nurb)
                    {
                        // Works on a copy, so the file's surface keeps its own points for the next
                        // shape. With 16 surface points and a shape of 10, points 0 to 9 come from
                        // the shape and 10 to 15 from the surface.
                        std::vector<YRyxVector4> merged(nurb->GetControlPoints(),
                                                        nurb->GetControlPoints() +
                                                            nurb->GetControlPointsCount());
                        // A patch's shapes come from the converted copy, whose zero weights are repaired.
                        YRyxShape* converted = nurb == patchSurface ? patchSurface->GetShape(i) : nullptr;
                        const YRyxVector4* from = converted ? converted->GetControlPoints() : points;
                        const int fromCount = converted ? converted->GetControlPointsCount() : pointCount;
                        for (int p = 0; p < std::min<int>(fromCount, static_cast<int>(merged.size())); ++p)
                            merged[p] = from[p];
                        // Degrees, knots and form come from the base surface and only the points
                        // from the shape, so the target matches the base in structure. The surface
                        // is created only if this succeeds.
                        GetNURBData(*nurb, merged.data(), hostPoints, uKnots, vKnots, uDegree, vDegree, uForm,
                                    vForm, status, uNonUniform, vNonUniform);
                        HFnNurbsSurface surface;
                        if (status)
                            target = surface.create(hostPoints, uKnots, vKnots, uDegree, vDegree, uForm,
                                                    vForm, true, targetParent, &status);
                        if (!target.isNull()) surface.setName(HString(targetName.c_str()));
                    }
                }
                if (!target.isNull()) blend.addTarget(shapeObject, i, target, 1.0);
                // A target built here only feeds the deformer, so its transform is hidden. An
                // object of the file used as target keeps its visibility.
                HPlug visibility(targetParent, targetTransform.attribute(HString("visibility")));
                visibility.setValue(false);
            }
        }

        YFCurve* channel = take ? geometry->GetShapeChannel(take, i) : nullptr;
        // Without a take or a channel the weight is left as it is; the target itself has already
        // been added.
        if (!channel) continue;
        if (buildTargets)
        {
            HPlug element = weights.elementByLogicalIndex(static_cast<unsigned>(i));
            // a weight without keys is a value, not a curve
            if (channel->KeyGetCount() == 0)
            {
                // Channels count in percent and weights in fractions: 75 becomes 0.75. The keyed
                // transfers pass 100.0 for the same reason.
                element.setValue(channel->GetValue() / 100.0);
                continue;
            }
            HFnAnimCurve curve;
            curve.create(element, &status);
            SetSornCurve(curve, channel, 100.0, 100.0, status);
            continue;
        }
        // Only the animation onto the existing targets; one beyond them is skipped.
        if (static_cast<unsigned>(i) >= targetCount) continue;
        HPlug element = weights.elementByPhysicalIndex(static_cast<unsigned>(i));
        HStatus attached;
        // The function set attaches only if a curve already drives the weight, so the status tells
        // the cases below apart.
        HFnAnimCurve curve(element, &attached);
        // An unkeyed channel goes straight to the curve, provided the curve is not a driven key
        // and the weight's plug is not protected.
        if (attached && channel->KeyGetCount() == 0 && DriverOf(curve).empty())
        {
            if (IsProtectedDrivenPlug(weights.elementByLogicalIndex(static_cast<unsigned>(i)))) continue;
            SetSornCurve(curve, channel, 100.0, 100.0, attached);
        }
        // keys onto a curve, a driven key or a weight another plug feeds: the plug's transfer
        // decides, and says what it does with a driven key or a connection
        else if (attached || element.isDestination())
            SetSornCurve(element, channel, HFnAnimCurve::kAnimCurveTU, 100.0, 100.0);
        else if (std::find(mBlendShapeFailures.begin(), mBlendShapeFailures.end(), node) ==
                 mBlendShapeFailures.end())
            mBlendShapeFailures.push_back(node);
    }
    // Both exist only if a patch had to be converted. They are released after the loop because
    // later shapes read their points from the same converted surface.
    if (patchSurface) m_manager.DestroyYRyxNodeAttribute(patchSurface);
    if (converter) m_manager.DestroyYRyxGeometryConverter(converter);
}
