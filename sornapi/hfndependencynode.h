// The function sets on scene nodes: HFnBase (the object a function set is attached to),
// HFnDependencyNode (name, attributes, plugs) and HFnDagNode (paths, parents, children).
//
// The stand-in's choices:
// - a function set attaches to an existing object of a kind it serves; otherwise its status is a
//   failure and every call fails (HStatus) or answers 0, null or "";
// - attributes are listed static first (base kinds first), then dynamic ones in the order added, each
//   compound followed by its children; the attribute class is 1 for a static attribute, 2 for one a
//   plug-in or scene file added, 0 for an attribute the node does not have;
// - addAttribute takes a dynamic attribute that belongs to no node yet, with its children; a long or
//   short name the node already uses, its own or a child's, gives the status code 3 and adds nothing;
// - setName gives a name in use the first free number after it (hscene.h);
// - a DAG function set made on a path keeps that path; made on an object, it uses the first path.
#pragma once

#include "sornapi/hattribute.h"
#include "sornapi/hdagpath.h"
#include "sornapi/hmath.h"
#include "sornapi/hobject.h"
#include "sornapi/hplug.h"
#include "sornapi/hstatus.h"
#include "sornapi/hstring.h"

class HSceneNode;

class HFnBase
{
public:
    virtual ~HFnBase() = default;

    HObject object(HStatus* status = nullptr) const;
    HFn::Type type() const { return mObject.apiType(); }
    HStatus setObject(const HObject& object);
    bool hasObj(const HObject& object) const { return accepts(object); }

protected:
    HFnBase() = default;
    // Attaches (or fails) and reports through status.
    void attach(const HObject& object, HStatus* status);
    virtual bool accepts(const HObject& object) const = 0;
    bool attached() const { return !mObject.isNull(); }

    HObject mObject;
};

class HFnDependencyNode : public HFnBase
{
public:
    enum MAttrClass : int
    {
        kInvalidAttr = 0,
        kNormalAttr = 1,
        kLocalDynamicAttr = 2,
    };

    HFnDependencyNode() = default;
    explicit HFnDependencyNode(const HObject& object, HStatus* status = nullptr);

    HString name(HStatus* status = nullptr) const;
    HString setName(const HString& name, HStatus* status = nullptr);
    HString typeName(HStatus* status = nullptr) const;

    unsigned attributeCount(HStatus* status = nullptr) const;
    HObject attribute(unsigned index, HStatus* status = nullptr) const;
    HObject attribute(const HString& name, HStatus* status = nullptr) const;
    bool hasAttribute(const HString& name, HStatus* status = nullptr) const;
    MAttrClass attributeClass(const HObject& attribute, HStatus* status = nullptr) const;
    HStatus addAttribute(const HObject& attribute, MAttrClass type = kLocalDynamicAttr);
    HStatus removeAttribute(const HObject& attribute, MAttrClass type = kLocalDynamicAttr);

    HPlug findPlug(const HString& name, HStatus* status = nullptr) const;
    HPlug findPlug(const HObject& attribute, HStatus* status = nullptr) const;

protected:
    bool accepts(const HObject& object) const override;
    HSceneNode* sceneNode() const;
    // The node's plug of that name read or written as a number.
    double number(const HString& name, HStatus* status) const;
    HStatus setNumber(const HString& name, double value);
    // A colour plug's three children (name + "R", "G", "B"), read or written together.
    HColor readColor(const std::string& name, HStatus* status) const;
    HStatus writeColor(const std::string& name, const HColor& color);
};

class HFnDagNode : public HFnDependencyNode
{
public:
    // The index addChild takes to put the child after the others.
    static constexpr unsigned kNextPos = 0xffffffffu;

    HFnDagNode() = default;
    explicit HFnDagNode(const HObject& object, HStatus* status = nullptr);
    explicit HFnDagNode(const HDagPath& path, HStatus* status = nullptr);

    // Makes a node of a kind named by its type name ("locator", "transform", ...) under parent (a null
    // object: at the top) and attaches to it; a shape made at the top gets a transform of its own,
    // which is then what is returned and attached to.
    HObject create(const HString& type, const HObject& parent = HObject(), HStatus* status = nullptr);

    HStatus getPath(HDagPath& path) const;
    HDagPath dagPath(HStatus* status = nullptr) const;
    HString fullPathName(HStatus* status = nullptr) const;
    HString partialPathName(HStatus* status = nullptr) const;
    unsigned parentCount(HStatus* status = nullptr) const;
    HObject parent(unsigned index, HStatus* status = nullptr) const;
    unsigned childCount(HStatus* status = nullptr) const;
    HObject child(unsigned index, HStatus* status = nullptr) const;
    // Puts child under this node (at the end); unless keepExistingParents, it leaves its other parents,
    // keeping the sets and the selection it was in on the paths it leaves.
    HStatus addChild(const HObject& child, unsigned index = kNextPos, bool keepExistingParents = false);
    // Takes child from under this node; a child with no other parent moves to the top.
    HStatus removeChild(const HObject& child);
    bool isInstanced(HStatus* status = nullptr) const;

protected:
    bool accepts(const HObject& object) const override;
    // Attaches to an object and its first path.
    void attachObject(const HObject& object, HStatus* status);
    // Attaches to a path's last node, or, for a shape's function set given a transform, to its one shape.
    void attachPath(const HDagPath& path, HStatus* status, bool toShape = false);
    // Makes a node of a kind under parent (a null object: at the top) and attaches to it; a shape made
    // at the top, or with ownTransform, gets a transform of its own. A null object when the kind or
    // the parent does not fit.
    HObject createKind(HFn::Type kind, const HObject& parent, HStatus* status, bool ownTransform = false);

    HDagPath mPath;
};
