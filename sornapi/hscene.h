// HScene: the host's scene held in memory: typed nodes, the hierarchy of DAG nodes (a node may have
// several parents: instances), attribute values, plug connections, animation curves, the active
// selection, and the scene settings (user-interface units, playback range, current time, joint display
// scale). The host owns one (HHost::scene); the function sets work on it.
//
// The stand-in's choices:
// - only transforms (transforms, joints, look-at groups) have children in the hierarchy;
// - a node name is a letter or "_" followed by letters, digits, "_" and ":" (namespaces); it is unique
//   among the children of each parent; nodes that are not in the hierarchy share one name space with
//   the top-level hierarchy nodes;
// - a node made with a name in use gets the first free name made of it and a number ("cube1", ...);
//   made without a name, its kind's name and a number; the scene file asks for exact names instead;
// - a hierarchy node's paths run from the top through every parent, in the order the parents were
//   given; its first path is the one through its first parent; a path's full name is "|a|b|c"; its
//   partial name is the shortest tail of it, in whole names, that names no other path ("b|c");
// - a name given as text resolves as a full path ("|a|b"), the name of a node outside the hierarchy,
//   or a tail of a path ("a|b" or "b"); a tail that matches several paths is refused;
// - deleting a node deletes its hierarchy children with it, except those that have another parent,
//   and drops every connection, selection entry and dynamic attribute of what it deletes;
// - connections: a plug has at most one source; any two connectable plugs connect (a compound feeds a
//   compound child by child); the graph's connections of a node are visited in the order they were made;
// - the joint display scale starts at 1.
// Name and path lookups are hashed.
#pragma once

#include "sornapi/hanimcurve.h"
#include "sornapi/hattribute.h"
#include "sornapi/hkinds.h"
#include "sornapi/hmath.h"
#include "sornapi/hobject.h"
#include "sornapi/hplug.h"
#include "sornapi/htransformationmatrix.h"
#include "sornapi/hunits.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using HNodePath = std::vector<std::uint64_t>; // node serials from the top down

// The stored values under one attribute (or the node's root): a value, children by attribute serial,
// array elements by logical index.
struct HValueTree
{
    bool set = false;
    double number = 0.0;
    std::string text;
    std::vector<double> matrix; // 16 values once set

    std::unordered_map<std::uint64_t, std::unique_ptr<HValueTree>> children;
    std::vector<std::pair<int, std::unique_ptr<HValueTree>>> elements; // ascending logical index

    HValueTree* child(std::uint64_t attribute, bool create);
    const HValueTree* child(std::uint64_t attribute) const;
    HValueTree* element(int index, bool create);
    const HValueTree* element(int index) const;
};

// A connection as one of its nodes keeps it: the other end (node, plug, key) and this end's plug.
struct HLink
{
    std::uint64_t node = 0;
    std::vector<HPlugStep> steps;
    std::string key;
    std::uint64_t sequence = 0;
    std::vector<HPlugStep> ownSteps;
};

struct HSelectionItem
{
    HNodePath path; // empty for a node outside the hierarchy
    std::uint64_t node = 0;
    HObject component;

    bool operator==(const HSelectionItem& other) const
    {
        return path == other.path && node == other.node && component == other.component;
    }
};

class HSceneNode
{
public:
    std::uint64_t serial = 0;
    HFn::Type kind = HFn::kInvalid;
    const HKindInfo* info = nullptr;
    std::string name;
    std::vector<HFn::Type> extraKinds;  // kinds answered on top of the node's own
    std::vector<std::uint64_t> parents; // hierarchy only; 0 is the top
    std::vector<std::uint64_t> children;
    std::vector<HAttributePtr> dynamicAttributes; // top level, in the order added
    std::unordered_map<std::string, HAttributePtr> dynamicNames;
    HValueTree values;
    std::unordered_map<std::string, HLink> sources;                   // by the plug's key
    std::unordered_map<std::string, std::vector<HLink>> destinations; // by the plug's key
    std::unique_ptr<HAnimCurveData> curve;

    HObject object() const { return HObject(kind, serial); }
    bool isDag() const { return info->dag; }
    bool isTransform() const { return HKinds::isTransform(kind); }
    bool hasFn(HFn::Type type) const;
    // An attribute of the node (static or dynamic, a compound's child included) by long or short name.
    HAttributePtr findAttribute(std::string_view name) const;
    // True when the attribute is one of the node's.
    bool owns(const HAttribute& attribute) const;
    // Static attributes, then dynamic ones, each compound followed by its children.
    const std::vector<HAttributePtr>& allAttributes() const;
    // Call after the dynamic attributes changed.
    void attributesChanged() { mAllAttributes.clear(); }

private:
    mutable std::vector<HAttributePtr> mAllAttributes; // built on demand
};

struct HSceneSettings
{
    HTime::Unit timeUnit = HTime::kFilm;
    HAngle::Unit angleUnit = HAngle::kDegrees;
    HDistance::Unit distanceUnit = HDistance::kCentimeters;
    HTime minTime = HTime(1.0, HTime::kFilm);
    HTime maxTime = HTime(24.0, HTime::kFilm);
    HTime currentTime = HTime(1.0, HTime::kFilm);
    double jointDisplayScale = 1.0;
};

class HScene
{
public:
    HScene() = default;
    HScene(const HScene&) = delete;
    HScene& operator=(const HScene&) = delete;

    // Empties the scene and restores the settings.
    void clear();

    HSceneSettings& settings() { return mSettings; }
    const HSceneSettings& settings() const { return mSettings; }
    // The active selection, in the order it was made; an item is held once.
    const std::vector<HSelectionItem>& selection() const { return mSelection; }
    // Adds an item unless it is held already; false for an item naming what does not exist.
    bool select(const HSelectionItem& item);
    void setSelection(const std::vector<HSelectionItem>& items);
    // The text that tells selection items apart, for hashed lookups.
    static std::string selectionKey(const HSelectionItem& item);

    // Nodes.
    HSceneNode* node(std::uint64_t serial);
    const HSceneNode* node(std::uint64_t serial) const;
    HSceneNode* node(const HObject& object);
    // Makes a node of a creatable kind under parent (0: the top; a transform, for hierarchy kinds). With
    // exact, a name in use or an invalid name fails instead of being replaced.
    HSceneNode* create(HFn::Type kind, const std::string& name, std::uint64_t parent, bool exact,
                       std::string& error);
    bool addParent(std::uint64_t child, std::uint64_t parent, std::string& error);
    bool removeParent(std::uint64_t child, std::uint64_t parent);
    bool rename(std::uint64_t serial, const std::string& name, bool exact, std::string& error);
    void remove(std::uint64_t serial);
    // Every node's serial, in the order they were made.
    std::vector<std::uint64_t> nodes() const;
    std::size_t nodeCount() const { return mNodes.size(); }
    const std::vector<std::uint64_t>& topChildren() const { return mTop; }
    const std::vector<std::uint64_t>& children(std::uint64_t parent) const;
    static bool validName(std::string_view name);

    // Paths.
    std::vector<HNodePath> pathsTo(std::uint64_t serial) const;
    bool validPath(const HNodePath& path) const;
    std::string fullPathName(const HNodePath& path) const;
    std::string partialPathName(const HNodePath& path) const;
    // The shortest unique name of a node: its first path's partial name, or its own name.
    std::string uniqueName(std::uint64_t serial) const;
    // Resolves a full path, a tail of a path, or a node name. path is empty for a non-DAG node.
    bool resolve(std::string_view text, std::uint64_t& serial, HNodePath& path, std::string& error) const;
    // The local transformation of a transform node from its plugs (a joint's rotation is followed by
    // its joint orientation); the identity for any other node.
    HTransformationMatrix transformation(std::uint64_t serial) const;
    // The product of the local matrices along a path, the end's first.
    HMatrix pathMatrix(const HNodePath& path, std::size_t count) const;

    // Plugs.
    bool plugFromText(std::string_view text, HPlug& plug, std::string& error) const;
    // The node's name part and the attribute part of a plug's names (hplug.h).
    std::string plugText(const HPlug& plug, bool withNode, bool fullPath, bool longNames) const;
    std::string plugKey(const std::vector<HPlugStep>& steps, std::size_t count) const;
    // Checks that a plug's node exists and owns its attributes, and that the steps chain.
    bool validPlug(const HPlug& plug) const;
    // The stored tree of a plug (null when nothing is stored there); create makes the way.
    HValueTree* tree(const HPlug& plug, bool create);
    const HValueTree* tree(const HPlug& plug) const;
    bool readNumber(const HPlug& plug, double& value, std::string& error) const;
    bool readText(const HPlug& plug, std::string& value, std::string& error) const;
    bool readMatrix(const HPlug& plug, HMatrix& value, std::string& error) const;
    bool writeNumber(const HPlug& plug, double value, std::string& error);
    bool writeText(const HPlug& plug, const std::string& value, std::string& error);
    bool writeMatrix(const HPlug& plug, const HMatrix& value, std::string& error);
    // The plug another plug reads through its connections, when it has an incoming one.
    bool sourceOf(const HPlug& plug, HPlug& source) const;

    bool connect(const HPlug& source, const HPlug& destination, std::string& error);
    bool disconnect(const HPlug& source, const HPlug& destination);
    // The plugs connected to a plug (exactly that plug), in the order the connections were made.
    std::vector<HPlug> connections(const HPlug& plug, bool asDestination, bool asSource) const;
    // Every connection of a node, for graph walks: the local key and the other end.
    struct NodeLink
    {
        std::string key;
        bool asSource;
        const HLink* other;
    };
    std::vector<NodeLink> nodeLinks(const HSceneNode& node) const;

    // Dynamic attributes.
    HStatus addAttribute(std::uint64_t serial, const HAttributePtr& attribute);
    HStatus removeAttribute(std::uint64_t serial, const HAttributePtr& attribute);

private:
    bool nameTaken(std::uint64_t parent, const std::string& name) const;
    std::string freeName(std::uint64_t parent, const std::string& base) const;
    void indexName(HSceneNode& node);
    void unindexName(HSceneNode& node);
    bool isAncestor(std::uint64_t ancestor, std::uint64_t serial) const;
    void dropIncoming(HSceneNode& node, const std::string& key);
    void dropOutgoing(HSceneNode& node, const std::string& key);
    void dropLinks(HSceneNode& node, const std::function<bool(const std::string&)>& which);
    bool pathMatchesTail(const HNodePath& path, const std::vector<std::string_view>& names) const;
    // The plug whose stored value a read of plug gives, or the curve that drives it.
    bool readSource(const HPlug& plug, HPlug& stored, const HAnimCurveData*& curve, std::string& error) const;
    bool checkValuePlug(const HPlug& plug, HAttribute::Kind kind, std::string& error) const;

    HSceneSettings mSettings;
    std::unordered_map<std::uint64_t, std::unique_ptr<HSceneNode>> mNodes;
    std::vector<std::uint64_t> mTop;
    // (parent, name) to the child; the top and the nodes outside the hierarchy use parent 0; looked up
    // with a string_view, so that a lookup makes no string
    struct SiblingKey
    {
        std::uint64_t parent;
        std::string name;
    };
    struct SiblingView
    {
        std::uint64_t parent;
        std::string_view name;
    };
    struct SiblingHash
    {
        using is_transparent = void;
        std::size_t operator()(const SiblingView& key) const
        {
            return std::hash<std::string_view>()(key.name) ^ (key.parent * 0x9E3779B97F4A7C15ull);
        }
        std::size_t operator()(const SiblingKey& key) const
        {
            return (*this)(SiblingView{key.parent, key.name});
        }
    };
    struct SiblingEqual
    {
        using is_transparent = void;
        template <typename A, typename B> bool operator()(const A& a, const B& b) const
        {
            return a.parent == b.parent && std::string_view(a.name) == std::string_view(b.name);
        }
    };
    std::unordered_map<SiblingKey, std::uint64_t, SiblingHash, SiblingEqual> mSiblings;
    void forgetSibling(std::uint64_t parent, std::string_view name);
    std::unordered_map<std::string, std::vector<std::uint64_t>> mByName;
    std::vector<HSelectionItem> mSelection;
    std::unordered_set<std::string> mSelectionKeys;
    std::uint64_t mLinkSequence = 0;
};

// The host's scene (HHost::scene), for the function sets.
HScene& hostScene();
