/*
 * Gives callers access to scene nodes through small handles that hold an object rather than a node
 * pointer. Attaching runs the virtual accepts test, and later calls look the node up in
 * hostScene() again, read or change it there, and report through a status. Name lookups end in an
 * attribute or a plug, and the number and colour helpers build on those plugs. The DAG part also
 * keeps a path beside the object, and its edits to parents and children depend on the order of
 * their steps, since paths change as soon as a parent is added.
 */
#include "sornapi/hfndependencynode.h"

#include "sornapi/hhost.h"
#include "sornapi/hkinds.h"
#include "sornapi/hscene.h"

#include <algorithm>

HObject HFnBase::object(HStatus* status) const
{
    return hAnswer(status, attached(), mObject);
}

HStatus HFnBase::setObject(const HObject& object)
{
    HStatus status;
    attach(object, &status);
    return status;
}

void HFnBase::attach(const HObject& object, HStatus* status)
{
    // An object that accepts refuses clears the previous one, so a failed attach leaves the
    // function set detached instead of still on its old node.
    mObject = accepts(object) ? object : HObject();
    if (status) *status = attached() ? HStatus::kSuccess : HStatus::kFailure;
}

HFnDependencyNode::HFnDependencyNode(const HObject& object, HStatus* status)
{
    // While this constructor runs, the virtual accepts resolves to this class's version, even when
    // a derived object is being built. A derived class with a narrower test therefore has to
    // attach in its own constructor.
    attach(object, status);
}

bool HFnDependencyNode::accepts(const HObject& object) const
{
    return hostScene().node(object) != nullptr;
}

HSceneNode* HFnDependencyNode::sceneNode() const
{
    // Looked up by object at each call, so the result can be null even while attached, once the
    // scene no longer finds the node. Callers test it before use.
    return attached() ? hostScene().node(mObject) : nullptr;
}

HString HFnDependencyNode::name(HStatus* status) const
{
    const HSceneNode* n = sceneNode();
    return hAnswer(status, n != nullptr, n ? HString(n->name) : HString());
}

HString HFnDependencyNode::setName(const HString& name, HStatus* status)
{
    const HSceneNode* n = sceneNode();
    std::string ignored;
    const bool ok = n && hostScene().rename(n->serial, name.str(), false, ignored);
    // The name is read after the rename, so the answer is the name the node really has, which can
    // differ from the one asked for.
    return hAnswer(status, ok, n ? HString(n->name) : HString());
}

HString HFnDependencyNode::typeName(HStatus* status) const
{
    const HSceneNode* n = sceneNode();
    return hAnswer(status, n != nullptr, n ? HString(n->info->name) : HString());
}

unsigned HFnDependencyNode::attributeCount(HStatus* status) const
{
    const HSceneNode* n = sceneNode();
    return hAnswer(status, n != nullptr, n ? static_cast<unsigned>(n->allAttributes().size()) : 0u);
}

HObject HFnDependencyNode::attribute(unsigned index, HStatus* status) const
{
    const HSceneNode* n = sceneNode();
    const bool ok = n && index < n->allAttributes().size();
    return hAnswer(status, ok, ok ? n->allAttributes()[index]->object() : HObject());
}

HObject HFnDependencyNode::attribute(const HString& name, HStatus* status) const
{
    const HSceneNode* n = sceneNode();
    const HAttributePtr found = n ? n->findAttribute(name.str()) : nullptr;
    return hAnswer(status, found != nullptr, found ? found->object() : HObject());
}

bool HFnDependencyNode::hasAttribute(const HString& name, HStatus* status) const
{
    const HSceneNode* n = sceneNode();
    return hAnswer(status, n != nullptr, n && n->findAttribute(name.str()) != nullptr);
}

HFnDependencyNode::MAttrClass HFnDependencyNode::attributeClass(const HObject& attribute,
                                                                HStatus* status) const
{
    const HSceneNode* n = sceneNode();
    const HAttributePtr found = HAttribute::find(attribute);
    // The attribute is found without reference to this node, so owns must confirm that it belongs
    // here; one from elsewhere is answered with kInvalidAttr and a failure.
    if (!n || !found || !n->owns(*found)) return hAnswer(status, false, kInvalidAttr);
    return hAnswer(status, true, found->dynamic ? kLocalDynamicAttr : kNormalAttr);
}

HStatus HFnDependencyNode::addAttribute(const HObject& attribute, MAttrClass type)
{
    const HSceneNode* n = sceneNode();
    // Static attributes belong to the node's kind, so any class but kLocalDynamicAttr is refused
    // before the scene is touched.
    if (!n || type != kLocalDynamicAttr) return HStatus::kFailure;
    return hostScene().addAttribute(n->serial, HAttribute::find(attribute));
}

HStatus HFnDependencyNode::removeAttribute(const HObject& attribute, MAttrClass type)
{
    const HSceneNode* n = sceneNode();
    if (!n || type != kLocalDynamicAttr) return HStatus::kFailure;
    return hostScene().removeAttribute(n->serial, HAttribute::find(attribute));
}

HPlug HFnDependencyNode::findPlug(const HString& name, HStatus* status) const
{
    const HSceneNode* n = sceneNode();
    const HAttributePtr found = n ? n->findAttribute(name.str()) : nullptr;
    return hAnswer(status, found != nullptr, found ? HPlug(n->object(), HPlug::stepsTo(found)) : HPlug());
}

HPlug HFnDependencyNode::findPlug(const HObject& attribute, HStatus* status) const
{
    const HSceneNode* n = sceneNode();
    const HAttributePtr found = HAttribute::find(attribute);
    const bool ok = n && found && n->owns(*found);
    return hAnswer(status, ok, ok ? HPlug(n->object(), HPlug::stepsTo(found)) : HPlug());
}

double HFnDependencyNode::number(const HString& name, HStatus* status) const
{
    HStatus found;
    const HPlug plug = findPlug(name, &found);
    // A missing attribute is reported as a failure here, before the plug is read.
    return found ? plug.asDouble(status) : hAnswer(status, false, 0.0);
}

HStatus HFnDependencyNode::setNumber(const HString& name, double value)
{
    HStatus found;
    HPlug plug = findPlug(name, &found);
    return found ? plug.setValue(value) : found;
}

HColor HFnDependencyNode::readColor(const std::string& name, HStatus* status) const
{
    // Each channel has its own status, because a single shared one would keep just the last result
    // and hide a failure in red or green. For the name "color" the plugs read are "colorR",
    // "colorG" and "colorB".
    HStatus read[3];
    const HColor value(static_cast<float>(number(name + "R", &read[0])),
                       static_cast<float>(number(name + "G", &read[1])),
                       static_cast<float>(number(name + "B", &read[2])));
    if (status) *status = read[0] && read[1] && read[2] ? HStatus::kSuccess : HStatus::kFailure;
    return value;
}

HStatus HFnDependencyNode::writeColor(const std::string& name, const HColor& color)
{
    // The three writes run before any result is tested, so a failure on one channel neither stops
    // nor undoes the others.
    const HStatus written[3] = {setNumber(name + "R", color.r), setNumber(name + "G", color.g),
                                setNumber(name + "B", color.b)};
    return written[0] && written[1] && written[2] ? HStatus::kSuccess : HStatus::kFailure;
}

HFnDagNode::HFnDagNode(const HObject& object, HStatus* status)
{
    attachObject(object, status);
}

HFnDagNode::HFnDagNode(const HDagPath& path, HStatus* status)
{
    attachPath(path, status);
}

HObject HFnDagNode::createKind(HFn::Type kind, const HObject& parent, HStatus* status, bool ownTransform)
{
    HScene& scene = hostScene();
    const HSceneNode* above = parent.isNull() ? nullptr : scene.node(parent);
    std::string ignored;
    // A null parent means the top, passed on as serial 0. A parent that is not null but has no
    // node makes nothing, rather than falling back to the top.
    const HSceneNode* made = parent.isNull() || above
                                 ? scene.createWithParent(kind, above ? above->serial : 0, ownTransform, ignored)
                                 : nullptr;
    // Cleared before the result is tested, so a failed creation leaves the function set detached
    // from whatever it held before.
    mObject = HObject();
    mPath = HDagPath();
    if (!made) return hAnswer(status, false, HObject());
    attachObject(made->object(), status);
    return mObject;
}

HObject HFnDagNode::create(const HString& type, const HObject& parent, HStatus* status)
{
    const HKindInfo* info = HKinds::byName(type.str());
    if (!info || !info->dag || !info->creatable) return hAnswer(status, false, HObject());
    const HObject made = createKind(info->code, parent, status);
    // Only a shape made without a parent goes on from here: its new transform, parent 0, replaces
    // it as the attached and returned object.
    if (made.isNull() || !parent.isNull() || HKinds::isTransform(info->code)) return made;
    // the transform made for a shape at the top
    HFnDagNode shape(made);
    const HObject top = shape.parent(0);
    attachObject(top, status);
    return mObject;
}

bool HFnDagNode::accepts(const HObject& object) const
{
    const HSceneNode* n = hostScene().node(object);
    return n && n->isDag();
}

void HFnDagNode::attachObject(const HObject& object, HStatus* status)
{
    attach(object, status);
    // The path is emptied first, so a refused object does not keep the path of the one before it.
    mPath = HDagPath();
    if (attached()) HDagPath::getAPathTo(mObject, mPath);
}

void HFnDagNode::attachPath(const HDagPath& path, HStatus* status, bool toShape)
{
    HDagPath used = path;
    // The path is extended only when its own node is refused, so a path that already ends at a
    // fitting shape stays as given. The work is done on a copy, and the caller's path is
    // unchanged.
    if (toShape && path.isValid() && !accepts(path.node())) used.extendToShape();
    attach(used.isValid() ? used.node() : HObject(), status);
    mPath = attached() ? used : HDagPath();
}

HStatus HFnDagNode::getPath(HDagPath& path) const
{
    if (!attached() || !mPath.isValid()) return HStatus::kFailure;
    path = mPath;
    return HStatus::kSuccess;
}

HDagPath HFnDagNode::dagPath(HStatus* status) const
{
    HDagPath path;
    const bool ok = static_cast<bool>(getPath(path));
    return hAnswer(status, ok, path);
}

HString HFnDagNode::fullPathName(HStatus* status) const
{
    return mPath.fullPathName(status);
}

HString HFnDagNode::partialPathName(HStatus* status) const
{
    return mPath.partialPathName(status);
}

unsigned HFnDagNode::parentCount(HStatus* status) const
{
    const HSceneNode* n = sceneNode();
    return hAnswer(status, n != nullptr, n ? static_cast<unsigned>(n->parents.size()) : 0u);
}

HObject HFnDagNode::parent(unsigned index, HStatus* status) const
{
    const HSceneNode* n = sceneNode();
    // A parent entry of 0 stands for the top and has no node, so it gives a failure and a null
    // object although parentCount counts it.
    const bool ok = n && index < n->parents.size() && n->parents[index] != 0;
    return hAnswer(status, ok, ok ? hostScene().node(n->parents[index])->object() : HObject());
}

unsigned HFnDagNode::childCount(HStatus* status) const
{
    const HSceneNode* n = sceneNode();
    return hAnswer(status, n != nullptr, n ? static_cast<unsigned>(n->children.size()) : 0u);
}

HObject HFnDagNode::child(unsigned index, HStatus* status) const
{
    const HSceneNode* n = sceneNode();
    const bool ok = n && index < n->children.size();
    return hAnswer(status, ok, ok ? hostScene().node(n->children[index])->object() : HObject());
}

HStatus HFnDagNode::addChild(const HObject& child, unsigned index, bool keepExistingParents)
{
    HSceneNode* n = sceneNode();
    HSceneNode* c = hostScene().node(child);
    std::string ignored;
    // The old paths must be taken before addParent, which gives the child a further path under
    // this node. They are needed only when the child leaves its other parents.
    const std::vector<HNodePath> before = n && c && !keepExistingParents ? hostScene().pathsTo(c->serial) : std::vector<HNodePath>();
    if (!n || !c || !hostScene().addParent(c->serial, n->serial, ignored)) return HStatus::kFailure;
    if (!keepExistingParents)
    {
        // what the node belonged to on the paths it leaves follows it to its new one
        HNodePath moved = hostScene().pathsTo(n->serial).front();
        // The child's new path is this node's first path with the child's serial added at the end.
        moved.push_back(c->serial);
        for (const HNodePath& path : before)
            hostScene().followMove(path, moved);
        // Loops over a copy, because removeParent changes c->parents. The new parent is already in
        // place, so the child is never without one while the old ones go.
        for (const std::uint64_t old : std::vector<std::uint64_t>(c->parents))
            if (old != n->serial) hostScene().removeParent(c->serial, old);
    }
    // The new child was put last, so it is taken off the end and inserted at index. With children
    // a, b, c and a new d, index 1 gives a, d, b, c; index 3 or more, kNextPos included, leaves d
    // at the end.
    if (index < n->children.size() - 1)
    {
        n->children.pop_back();
        n->children.insert(n->children.begin() + index, c->serial);
    }
    return HStatus::kSuccess;
}

HStatus HFnDagNode::removeChild(const HObject& child)
{
    HSceneNode* n = sceneNode();
    HSceneNode* c = hostScene().node(child);
    if (!n || !c || std::find(c->parents.begin(), c->parents.end(), n->serial) == c->parents.end())
        return HStatus::kFailure;
    std::string ignored;
    // A child whose only parent is this node is first put under the top (serial 0), so that it
    // still has a place once this parent is removed. If that fails, the call stops with the child
    // still here.
    if (c->parents.size() == 1 && !hostScene().addParent(c->serial, 0, ignored)) return HStatus::kFailure;
    return hostScene().removeParent(c->serial, n->serial) ? HStatus::kSuccess : HStatus::kFailure;
}

bool HFnDagNode::isInstanced(HStatus* status) const
{
    return mPath.isInstanced(status);
}
