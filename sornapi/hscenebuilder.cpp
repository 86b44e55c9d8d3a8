/*
 * Builds scene content by name and reports failure by an empty path, a null object or false; the
 * error texts the host gives are dropped. Hierarchy makers funnel through dag, which checks the
 * parent and appends the new node to the parent's path, while values go through the same text
 * route that setAttr uses. Makers that need several nodes remove their first node again when a
 * later one fails. All calls act on the one scene that hostScene() returns, so each builds on what
 * earlier calls left there.
 */
#include "sornapi/hscenebuilder.h"

#include "sornapi/hfnattribute.h"
#include "sornapi/hfndependencynode.h"
#include "sornapi/hfntransform.h"
#include "sornapi/hhost.h"
#include "sornapi/hscene.h"
#include "sornapi/hscenefile.h"

namespace
{
bool plugOf(const std::string& text, HPlug& plug)
{
    std::string ignored;
    return hostScene().plugFromText(text, plug, ignored);
}

// Gives a null object when the name does not resolve.
HObject nodeNamed(const std::string& name)
{
    std::uint64_t serial = 0;
    HNodePath path;
    std::string ignored;
    return hostScene().resolve(name, serial, path, ignored) ? hostScene().node(serial)->object() : HObject();
}
// Adds a made attribute to a node, or throws it away.
HObject addToNode(const std::string& node, const HObject& made, HStatus created)
{
    // The creation status is tested first, so a failed creation never reaches addAttribute.
    if (created && HFnDependencyNode(nodeNamed(node)).addAttribute(made)) return made;
    HAttribute::forget(made);
    return HObject();
}
} // namespace

HDagPath HSceneBuilder::dag(HFn::Type kind, const std::string& name, const HDagPath& parent)
{
    // An empty parent path means the top, passed to create as serial 0. A path that has nodes but
    // is no longer valid is refused, so the node does not land at the top by mistake.
    const bool top = parent.length() == 0;
    if (!top && !parent.isValid()) return HDagPath();
    std::string ignored;
    const HSceneNode* made =
        hostScene().create(kind, name, top ? 0 : hostScene().node(parent.node())->serial, true, ignored);
    // A kind that does not belong in the hierarchy may still be created, so it is removed again
    // before the empty path is returned.
    if (!made || !made->isDag())
    {
        if (made) hostScene().remove(made->serial);
        return HDagPath();
    }
    HDagPath path = parent;
    path.push(made->object());
    return path;
}

HDagPath HSceneBuilder::transform(const std::string& name, const HDagPath& parent)
{
    return dag(HFn::kTransform, name, parent);
}

HDagPath HSceneBuilder::joint(const std::string& name, const HDagPath& parent)
{
    return dag(HFn::kJoint, name, parent);
}

HDagPath HSceneBuilder::shaped(HFn::Type kind, const std::string& name, const HDagPath& parent)
{
    const HDagPath made = transform(name, parent);
    if (made.length() == 0) return made;
    // For "ball" the shape is "ballShape". If it cannot be made, the transform goes too, so a
    // failed call leaves no half-built pair behind.
    if (dag(kind, name + "Shape", made).length() == 0)
    {
        hostScene().remove(hostScene().node(made.node())->serial);
        return HDagPath();
    }
    return made;
}

HObject HSceneBuilder::node(HFn::Type kind, const std::string& name)
{
    std::string ignored;
    // Hierarchy kinds are refused before create runs, so nothing has to be undone.
    const HSceneNode* made = HKinds::isDag(kind) ? nullptr : hostScene().create(kind, name, 0, true, ignored);
    return made ? made->object() : HObject();
}

bool HSceneBuilder::set(const std::string& plug, std::initializer_list<double> values)
{
    HPlug found;
    std::vector<std::string> texts;
    for (double value : values)
        texts.push_back(HString::formatDouble(value));
    std::string ignored;
    return plugOf(plug, found) && HSceneFile::setValues(found, texts, "", ignored);
}

bool HSceneBuilder::setTRS(const HDagPath& path, const HVector& translate, const HVector& rotate,
                           const HVector& scale)
{
    HStatus status;
    HFnTransform fn(path, &status);
    const double s[3] = {scale.x, scale.y, scale.z};
    // Stops at the first failure; what was set before it stays set.
    return status && fn.setTranslation(translate, HSpace::kTransform) &&
           fn.setRotation(HEulerRotation(rotate)) && fn.setScale(s);
}

HObject HSceneBuilder::animate(const std::string& plug, const std::vector<std::pair<double, double>>& keys,
                               HFnAnimCurve::TangentType type)
{
    HPlug found;
    HFnAnimCurve curve;
    HStatus status;
    if (!plugOf(plug, found)) return HObject();
    const HObject made = curve.create(found, &status);
    if (!status) return HObject();
    // The pair (0.5, 2.0) keys the value 2.0 at half a second.
    for (const auto& [seconds, value] : keys)
        curve.addKey(HTime(seconds, HTime::kSeconds), value, type, type);
    return made;
}

HObject HSceneBuilder::addNumeric(const std::string& node, const std::string& longName,
                                  const std::string& shortName, HFnNumericData::Type type,
                                  double defaultValue)
{
    HFnNumericAttribute attribute;
    HStatus status;
    const HObject made = attribute.create(longName, shortName, type, defaultValue, &status);
    return addToNode(node, made, status);
}

HObject HSceneBuilder::addMatrix(const std::string& node, const std::string& longName, const HMatrix& value)
{
    HFnTypedAttribute attribute;
    HStatus status;
    // The long name also serves as the short name.
    const HObject made =
        addToNode(node, attribute.create(longName, longName, HFnData::kMatrix, &status), status);
    if (!made.isNull()) HFnDependencyNode(nodeNamed(node)).findPlug(longName).setValue(value);
    return made;
}

HDagPath HSceneBuilder::lookAtCamera(const std::string& name)
{
    const HDagPath group = dag(HFn::kLookAt, name);
    if (group.length() == 0) return group;
    // For "cam" this makes camCamera with camCameraShape, then camAim, then camUp. The order of
    // the tests fixes the order of the children, and any failure removes the group.
    if (shaped(HFn::kCamera, name + "Camera", group).length() == 0 || transform(name + "Aim", group).length() == 0 ||
        transform(name + "Up", group).length() == 0)
    {
        hostScene().remove(hostScene().node(group.node())->serial);
        return HDagPath();
    }
    return group;
}
