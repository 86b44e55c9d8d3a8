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
// - a name asked for (made or renamed by the API or a command) is made valid as a host would: every
//   character other than a letter, digit, "_" or ":" becomes "_", and "_" goes before a leading
//   digit; it lands in the current namespace, or, with a namespace part ("ns:cube"), in that
//   namespace taken from the current one (from the root after a leading ":"), which must exist,
//   else its ":" become "_" too; then a name in use gets the first free name made of it and a
//   number ("cube1", ...); made without a name, its kind's name and a number; the scene file asks
//   for exact names instead, and the namespaces of an exact name exist from then on;
// - namespaces nest: ":" is the root, "a:b" the namespace b in a; a namespace's own name is a letter
//   or "_" followed by letters, digits and "_"; they are kept by full name (without a leading ":"),
//   in the order made; a new scene has the root alone, and current;
// - a hierarchy node's paths run from the top through every parent, in the order the parents were
//   given; its first path is the one through its first parent; a path's full name is "|a|b|c"; its
//   partial name is the shortest tail of it, in whole names, that names no other path ("b|c");
// - a name given as text resolves as a full path ("|a|b"), the name of a node outside the hierarchy,
//   or a tail of a path ("a|b" or "b"); a tail that matches several paths is refused;
// - deleting a node deletes its hierarchy children with it, except those that have another parent,
//   and drops every connection, selection entry and dynamic attribute of what it deletes;
// - connections: a plug has at most one source; any two connectable plugs connect (a compound feeds a
//   compound child by child); the graph's connections of a node are visited in the order they were made;
// - the joint display scale starts at 1, the up axis is "y" ("y" or "z");
// - a plug may be locked (hplug.h): a locked plug, or one whose compound parent is, takes no value
//   and no incoming connection.
// Name and path lookups are hashed.
#pragma once

#include "sornapi/hanimcurve.h"
#include "sornapi/hattribute.h"
#include "sornapi/hgeometry.h"
#include "sornapi/hkinds.h"
#include "sornapi/hmath.h"
#include "sornapi/hobject.h"
#include "sornapi/hplug.h"
#include "sornapi/htransformationmatrix.h"
#include "sornapi/hunits.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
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
    bool locked = false;
    double number = 0.0;
    std::string text;
    std::vector<double> matrix; // 16 values once set

    std::unordered_map<std::uint64_t, std::unique_ptr<HValueTree>> children;
    std::vector<std::pair<int, std::unique_ptr<HValueTree>>> elements; // ascending logical index

    // A copy of the tree, every level its own.
    std::unique_ptr<HValueTree> copy() const;
    HValueTree* child(std::uint64_t attribute, bool create);
    const HValueTree* child(std::uint64_t attribute) const;
    HValueTree* element(int index, bool create);
    const HValueTree* element(int index) const;
    // Drops the element of the index, with all it holds; nothing when there is none.
    void removeElement(int index);
    // The numbers an array of the attribute holds at ascending logical indices (its default where
    // none is set), appended to out in one walk along the elements.
    void numbersAt(const std::vector<unsigned>& indices, const HAttribute& attribute, std::vector<double>& out) const;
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

// The members of a set, in the order added, each once; a member whose node is deleted stays, and no
// longer exists (serials are never reused).
struct HSetData
{
    std::vector<HSelectionItem> members;
    std::unordered_set<std::string> keys;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> byNode; // positions of each node's members

    // The members on a node, in order.
    std::vector<const HSelectionItem*> on(std::uint64_t node) const;
};

// The character solver's model: characters in the order made, each linking body parts, addressed by
// group and index, to scene nodes, with offsets (translation, rotation in radians, scaling).
struct HSolverLink
{
    std::uint64_t node = 0;
    HVector translate;
    HVector rotate;
    HVector scale = HVector(1.0, 1.0, 1.0);
};

struct HSolverCharacter
{
    std::string name;
    std::map<std::pair<int, int>, HSolverLink> links;
    bool characterized = false;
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
    std::unique_ptr<HMeshData> mesh;       // a mesh shape's geometry
    std::unique_ptr<HSurfaceData> surface; // a NURBS surface shape's geometry
    std::unique_ptr<HSetData> set;         // a set's members
    bool isDefault = false;                // made with every new scene (the listing leaves its node line out)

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
    // A copy of the node: its own values, curve, geometry and set, the same attribute definitions.
    std::unique_ptr<HSceneNode> copy() const;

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
    std::string upAxis = "y";
};

class HScene
{
public:
    HScene();
    HScene(const HScene&) = delete;
    HScene& operator=(const HScene&) = delete;

    // Empties the scene and restores the settings; what every new scene holds is made again.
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
    // Makes a node of a creatable kind named after its kind under parent; a shape asked for at the top,
    // or with ownTransform, gets a transform of its own first under parent (named after the kind with
    // the first free number, the shape after it with "Shape" added).
    HSceneNode* createWithParent(HFn::Type kind, std::uint64_t parent, bool ownTransform, std::string& error);
    bool addParent(std::uint64_t child, std::uint64_t parent, std::string& error);
    bool removeParent(std::uint64_t child, std::uint64_t parent);
    // A hierarchy node moved from the path from to the path to: what the sets (shading groups, a
    // deformer's members) and the selection held on its old path or below it, they hold on its new
    // one, as a host keeps what a moved node belongs to. Called between addParent and removeParent.
    void followMove(const HNodePath& from, const HNodePath& to);
    // Moves the hierarchy node at the end of the path from from under its parent there to under
    // parent (0: the top), named name (its own name, or a free one there), the sets and the selection
    // following it. All or nothing: every allocation comes first, and one that fails leaves the scene
    // as it was and throws. False with error for a move the hierarchy does not allow.
    bool moveNode(const HNodePath& from, std::uint64_t parent, const std::string& name, std::string& error);
    bool rename(std::uint64_t serial, const std::string& name, bool exact, std::string& error);
    void remove(std::uint64_t serial);
    // Deletes the nodes as removing each in turn would, in one pass over each list they leave (a parent's
    // children, a name's nodes, the selection); serials already gone are skipped.
    void remove(const std::vector<std::uint64_t>& serials);
    // Every node's serial, in the order they were made.
    std::vector<std::uint64_t> nodes() const;
    std::size_t nodeCount() const { return mNodeCount; }
    const std::vector<std::uint64_t>& topChildren() const { return mTop; }
    const std::vector<std::uint64_t>& children(std::uint64_t parent) const;
    // True when one of the hierarchy children of parent (0: the top) bears the name.
    bool hasChildNamed(std::uint64_t parent, std::string_view name) const;
    static bool validName(std::string_view name);
    // The name a node asked to be called name gets before the numbering of names in use.
    std::string requestedName(std::string_view name) const;

    // Namespaces, by full name without the leading ":" ("" is the root).
    const std::vector<std::string>& namespaces() const { return mNamespaces; }
    const std::string& currentNamespace() const { return mCurrentNamespace; }
    bool namespaceExists(const std::string& full) const { return full.empty() || mNamespaceSet.count(full); }
    // The full name of a namespace named from the current one (from the root after a leading ":").
    std::string namespaceName(std::string_view name) const;
    // Adds a namespace named from the current one; its parent must exist and it must not.
    bool addNamespace(std::string_view name, std::string& error);
    bool setCurrentNamespace(std::string_view name, std::string& error);

    // Paths.
    std::vector<HNodePath> pathsTo(std::uint64_t serial) const;
    bool validPath(const HNodePath& path) const;
    std::string fullPathName(const HNodePath& path) const;
    std::string partialPathName(const HNodePath& path) const;
    // The shortest unique name of a node: its first path's partial name, or its own name.
    std::string uniqueName(std::uint64_t serial) const;
    // Resolves a full path, a tail of a path, or a node name. path is empty for a non-DAG node.
    bool resolve(std::string_view text, std::uint64_t& serial, HNodePath& path, std::string& error) const;
    // Resolves a name as resolve does, or a component of a shape (of the transform's one shape):
    // "NAME.vtx[i]" and "NAME.f[i]" of a mesh, "NAME.cv[u][v]" of a surface, where each index may be a
    // range "a:b" (a new component of at most kMaxComponentItems indices).
    bool resolveItem(std::string_view text, HSelectionItem& item, std::string& error);
    static constexpr std::size_t kMaxComponentItems = 1u << 22;
    // The texts a host writes for an item: its path's partial name (a node's name), and for a
    // component one text per run of consecutive indices ("m.vtx[0:3]", "m.vtx[7]", "m.f[2]"), or per
    // CV ("s.cv[1][2]"), indices in ascending order, each once.
    std::vector<std::string> itemTexts(const HSelectionItem& item) const;
    // The local transformation of a transform node from its plugs (a joint's rotation is followed by
    // its joint orientation); the identity for any other node.
    HTransformationMatrix transformation(std::uint64_t serial) const;
    // The product of the local matrices along a path, the end's first.
    HMatrix pathMatrix(const HNodePath& path, std::size_t count) const;

    // Plugs.
    bool plugFromText(std::string_view text, HPlug& plug, std::string& error) const;
    // The plug a value is set on: as plugFromText, except that a joint's bind matrix ("bindPose",
    // "bps", a matrix) is absent until the first value set on it adds it to the joint.
    bool plugToSet(std::string_view text, HPlug& plug, std::string& error);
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
    // A plug counts as locked when it or a compound above it is.
    bool isLocked(const HPlug& plug) const;
    bool setLocked(const HPlug& plug, bool locked);
    // The plug another plug reads through its connections, when it has an incoming one.
    bool sourceOf(const HPlug& plug, HPlug& source) const;

    // A number that changes whenever a connection or the hierarchy of any scene changes, so that a
    // function set may keep what it derives from them (never the same for two states).
    static std::uint64_t graphGeneration();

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
    // Adds a child to a dynamic compound the node already holds; its names must be free on the node.
    HStatus addChildAttribute(std::uint64_t serial, HAttribute& compound, const HAttributePtr& child);

    // Geometry: the data object of the geometry that flows into a geometry plug (a shape's output gives
    // the shape's own, a deformer's or smooth-facet operator's output what flows into its matching
    // input); false when none does.
    bool geometry(const HPlug& plug, HObject& data) const;
    // The shape node a data object stands for, when it still has its geometry; for a shape itself, the
    // shape whose geometry it shows (the input of a blend shape whose envelope is 0 that feeds it).
    const HSceneNode* geometryNode(const HObject& data) const;
    // True for a shape marked as an intermediate object (a deformer's input left in the hierarchy).
    bool isIntermediate(const HSceneNode& node) const;

    // Components, kept until the scene is emptied.
    HObject makeComponent(HFn::Type kind);
    HComponentData* component(const HObject& object);
    const HComponentData* component(const HObject& object) const;

    // Sets: members are hierarchy paths (with or without a component) and nodes outside the hierarchy.
    bool addMember(std::uint64_t set, const HSelectionItem& item, std::string& error);
    // Takes a member out of a set: the same item, and with wholePath also every member on its path or
    // below it (a component on it included); false when the set held none of them.
    bool removeMember(std::uint64_t set, const HSelectionItem& item, bool wholePath);
    // The members that still exist, in order; flatten puts a member set's own members in its place.
    std::vector<HSelectionItem> members(std::uint64_t set, bool flatten) const;
    // The sets holding an item on this node (its own path or a component on it), by serial.
    std::vector<std::uint64_t> setsHolding(std::uint64_t node) const;
    // The sets holding exactly this item, by serial: what a component's forceElement takes it from,
    // found without asking every set on the node (a mesh may have a shading group per face).
    std::vector<std::uint64_t> setsHoldingItem(const HSelectionItem& item) const;
    bool memberExists(const HSelectionItem& item) const;

    // The character solver's characters.
    std::vector<HSolverCharacter>& characters() { return mCharacters; }
    const std::vector<HSolverCharacter>& characters() const { return mCharacters; }

private:
    friend class HSceneCheckpoint;
    struct CopyTag
    {
    };
    // A copy of every node and list of the other scene (no default nodes made).
    HScene(const HScene& other, CopyTag);
    // Exchanges everything the two scenes hold.
    void swapState(HScene& other) noexcept;

    // The nodes every new scene holds: "defaultShaderList1".
    void makeDefaultNodes();
    // What a move changes in the sets and the selection, made aside: stageFollow makes it (and may
    // throw, dropFollow then takes back what it made), commitFollow puts it in without allocating.
    struct FollowedMove
    {
        std::vector<std::pair<std::uint64_t, HSetData>> sets;                     // each changed set, whole
        std::vector<std::pair<std::string, std::uint64_t>> dropped;               // keys a set no longer holds
        std::vector<std::pair<std::vector<std::uint64_t>*, std::uint64_t>> added; // key lists a set joins
        std::vector<const std::string*> madeKeys;                                 // those lists made empty here
        bool selectionMoved = false;
        std::vector<HSelectionItem> selection;
        std::unordered_set<std::string> selectionKeys;
    };
    void stageFollow(const HNodePath& from, const HNodePath& to, FollowedMove& out);
    void dropFollow(FollowedMove& move) noexcept;
    void commitFollow(FollowedMove& move) noexcept;
    // The set no longer holds the member of that key.
    void forgetSetOfKey(const std::string& key, std::uint64_t set);
    bool nameTaken(std::uint64_t parent, const std::string& name) const;
    // Whether the hierarchy lets child sit under parent (as well as its parents, or in place of
    // leaving when given, which must be one of them); false with error when not.
    bool mayTakeParent(std::uint64_t child, std::uint64_t parent, const std::uint64_t* leaving, std::string& error) const;
    // The name a node gets: an exact name checked (its namespaces registered), another one as asked for.
    bool chooseName(const std::string& name, bool exact, std::string& chosen, std::string& error);
    void registerNamespaces(const std::string& name);
    std::string freeName(std::uint64_t parent, const std::string& base) const;
    void indexName(HSceneNode& node);
    void unindexName(HSceneNode& node);
    bool isAncestor(std::uint64_t ancestor, std::uint64_t serial) const;
    void dropIncoming(HSceneNode& node, const std::string& key);
    void dropOutgoing(HSceneNode& node, const std::string& key);
    void dropLinks(HSceneNode& node, const std::function<bool(const std::string&)>& which);
    bool pathMatchesTail(const HNodePath& path, const std::vector<std::string_view>& names) const;
    // The paths whose last names are names (top first), counted up to limit; the first one met in
    // *first. Walks from the rarer of the top and the last name, so a common bare name costs only
    // the nodes of the rarer one.
    std::size_t tailMatches(const std::vector<std::string_view>& names, std::size_t limit, HNodePath* first) const;
    // The plug whose stored value a read of plug gives, or the curve that drives it.
    bool readSource(const HPlug& plug, HPlug& stored, const HAnimCurveData*& curve, std::string& error,
                    std::uint64_t* curveNode = nullptr) const;
    bool checkValuePlug(const HPlug& plug, HAttribute::Kind kind, std::string& error) const;
    bool checkUnlocked(const HPlug& plug, std::string& error) const;

    HSceneSettings mSettings;
    // Nodes by serial, from the first serial this scene handed out: serials grow, so the table is a
    // plain array (a slot per node ever made here, empty once deleted) and a lookup is one index.
    std::vector<std::unique_ptr<HSceneNode>> mNodes;
    std::uint64_t mFirstSerial = 0;
    std::size_t mNodeCount = 0;
    std::unique_ptr<HSceneNode>* slot(std::uint64_t serial);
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
    // Takes the name out of the sibling index, and frees its number for freeName.
    void forgetSibling(std::uint64_t parent, std::string_view name);
    // The numbers freeName handed out under a parent for a base: every number below next is taken,
    // except those in freed (numbers of names removed since), so the first free one is found without
    // walking the numbers in use.
    struct FreeNumbers
    {
        std::uint64_t next = 1;
        std::set<std::uint64_t> freed;
    };
    mutable std::unordered_map<SiblingKey, FreeNumbers, SiblingHash, SiblingEqual> mFreeNumbers;
    // The numbers taking name from under parent frees for freeName, with their counters (at most
    // kMaxFreed, one per trailing digit).
    static constexpr std::size_t kMaxFreed = 19;
    std::size_t freedNumbers(std::uint64_t parent, std::string_view name,
                             std::pair<FreeNumbers*, std::uint64_t>* out) const;
    std::unordered_map<std::string, std::vector<std::uint64_t>> mByName;
    std::vector<HSelectionItem> mSelection;
    std::unordered_set<std::string> mSelectionKeys;
    std::unordered_map<std::uint64_t, HComponentData> mComponents;
    std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> mSetsOfNode; // node to sets, in order
    std::unordered_map<std::string, std::vector<std::uint64_t>> mSetsOfKey;    // member key to sets, in order
    std::vector<HSolverCharacter> mCharacters;
    std::uint64_t mLinkSequence = 0;
    std::vector<std::string> mNamespaces;
    std::unordered_set<std::string> mNamespaceSet;
    std::string mCurrentNamespace;
    mutable int mDrivenDepth = 0; // driven keys read through while reading a plug
};

// The host's scene (HHost::scene), for the function sets.
HScene& hostScene();
