// YRyxNode: the node of the scene hierarchy. Its values live in its property object
// (YRyxNodeProperties), which is also its connection point: children, parent and targets are
// connections between the property objects of nodes. A node carries at most one attribute (what it
// is), its limits, display settings, the names of children still to be linked by a reader, and
// back-references to the characters that use it; as a take node container it owns its takes.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/yarrayul.h"
#include "foundation/yerror.h"
#include "foundation/yryxmatrix.h"
#include "foundation/yryxvector4.h"
#include "foundation/yryxxmatrix.h"
#include "foundation/ystringa.h"
#include "objectmodel/yhandle.h"
#include "scene/yryxcharacterlinks.h"
#include "scene/yryxtakenodecontainer.h"

namespace ryxsdk_600
{

class YFCurveFilterMatrixConverter;
class YRyxCamera;
class YRyxCameraSwitcher;
class YRyxCharacter;
class YRyxEntity;
class YRyxGeometry;
class YRyxLight;
class YRyxMarker;
class YRyxMesh;
class YRyxNull;
class YRyxNurb;
class YRyxOpticalReference;
class YRyxPatch;
class YRyxSkeleton;
class YRyxNodeAttribute;
class YRyxUserProperty;
class YRyxNodeLimits;
class YRyxNodeProperties;
class YPropertyObjectList;
class YRyx;

// Euler rotation orders of a node and of its pivot sets.
enum ERotationOrder : int32_t
{
    eEulerXYZ = 0,
    eEulerXZY = 1,
    eEulerYZX = 2,
    eEulerYXZ = 3,
    eEulerZXY = 4,
    eEulerZYX = 5,
    eSphericXYZ = 6,
};

// How a node inherits its parent's rotation and scaling.
enum ETransformInheritType : int32_t
{
    eInheritRrSs = 0,
    eInheritRSrs = 1,
    eInheritRrs = 2,
};

// The local and global matrices of one take, the local matrix for one time, the global matrix for
// one time, and the channel hints carried from one evaluation to the next. Deliberately stale: only
// the node's SetCurrentTakeNode and copying reset it.
struct YRyxTRSCache
{
    YRyxTRSCache() { Reset(); }
    // Both valid flags and the hints cleared; times and matrices kept.
    void Reset()
    {
        mTHint = mRHint = mSHint = 0;
        mLocalValid = mGlobalValid = false;
    }

    int mTHint;
    int mRHint;
    int mSHint;
    YTime mLocalTime;
    YTime mGlobalTime;
    bool mLocalValid;
    bool mGlobalValid;
    YRyxXMatrix mLocalMatrix;
    YRyxXMatrix mGlobalMatrix;
};

// A matrix with the id of the computation that made it (all bits set: none).
struct YRyxState
{
    YRyxState() { Reset(); }
    void Reset() { mId = 0xFFFFFFFFu; }

    uint32_t mId;
    YRyxXMatrix mMatrix;
};

class YRyxNode : public YRyxTakeNodeContainer
{
public:
    // A scene makes them one by one, so they come from a process-wide pool of the class's own
    // size; a derived class of another size comes from the heap. Each goes back where it came
    // from, from any thread, after its manager too.
    static void* operator new(std::size_t size);
    static void operator delete(void* node, std::size_t size);

    enum EPivotSet
    {
        eSourceSet = 0,
        eDestinationSet = 1,
    };
    enum EPivotState
    {
        ePivotActive = 0,    // the set takes part in the computations
        ePivotReference = 1, // stored data only
    };
    // Display shading; files store modes 1 to 5 as one letter each.
    enum EShadingMode
    {
        eShadingNone = 0,
        eShadingWire = 1,         // "W"
        eShadingFlat = 2,         // "F"
        eShadingLit = 3,          // "Y"
        eShadingTextured = 4,     // "T"
        eShadingLitTextured = 5,  // "U"
    };
    // Any int a file holds is kept, not only the two known modes.
    enum EMultiTakeMode : int32_t
    {
        eMultiTakeOff = 0,
        eMultiTakeOn = 1,
    };
    // The node's error ids.
    enum EError
    {
        eTakeNodeError = 0,
        eNodeNameClash = 1,
        eMaterialNameClash = 2,
        eTextureNameClash = 3,
        eVideoNameClash = 4,
        eTargetNotChild = 5,
        eCyclicGraph = 6,
        eIndexOutOfRange = 7,
    };

    // The SDK manager makes nodes, with the name already prefixed. The node starts visible, with
    // shading mode 3, its "Default" take with the "Transform" and "Visibility" channels, and a
    // user property for each of its properties.
    YRyxNode(YRyxSdkManager& manager, const char* name);
    YRyxNode(const YRyxNode&) = delete;
    // Copies the source's target settings, attribute (one of the same kind is made through this
    // node's manager when needed; the one it replaces goes through the manager that made it),
    // display and take modes, pivots, limits, culling and takes. Shapes and optical references
    // are not carried over: the node is left without attribute. The name, hierarchy, registry,
    // selection, child names and character links stay; the limits keep this node as their
    // limited node. A copy whose node or source a call-out destroys stops there.
    YRyxNode& operator=(YRyxNode& source);

    // --- virtual operations ---
    // Takes the property object apart (all its connections: parent, children, targets).
    void Destruct() override;
    ENameSpace GetNameSpace() const override { return eNode; }
    YRyxPropertyHandler* GetPropertyHandler() override;
    // The property object's properties, then the attribute's.
    void FillPropertyList(void* list) override;
    // Clears the references that characters hold to this node; the attribute and the children are
    // left to the manager (they only lose this node).
    ~YRyxNode() override;
    // The attribute's; "Null" without one.
    YString GetTypeName() override;
    // The attribute's; "Null" without one.
    YStringList GetTypeFlags() override;
    // Widens the interval by the current take of every node of the subtree; false, with the
    // interval unchanged, when none of them has a key.
    bool GetAnimationInterval(YTime& start, YTime& stop) override;
    // "Transform" (T, R, S with X, Y, Z, coloured red, green, blue) and "Visibility", the other
    // animatable properties, then the attribute's channels.
    void AddChannels(YRyxTakeNode* take) override;
    YRyxUserProperty* CreateYRyxUserProperty(YProperty* property) override;
    // The default take's channel blocks ("Channel" fields of the file's current list) read into
    // the values kept for an unbuilt default take, with what reading them into the built tree
    // would write into the properties. False, with nothing read, when the take is built or a
    // block holds what the kept values cannot: another channel, a layer, a time warp, a user
    // name, another layer type or layer id.
    bool ReadDeferredDefaultChannels(YRyx& file);
    // Whether the unbuilt default take keeps channels of animatable user properties (an
    // attribute attached then keeps none of its own: they would come after them in the tree).
    bool HasKeptUserChannels() const { return m_keptChannels && !m_keptChannels->empty(); }
    // While the default take is not built: the curve values of the channel a search by that name
    // from its root would find, from the kept values (3 for a channel with members, 1 for one with
    // its own curve, 0 for no such channel). -1 once the take is built, or for a channel whose
    // values are not kept ("Transform", a member, a path): the tree answers for those.
    int GetKeptDefaultChannelValues(const char* name, double values[3]);

    // Nodes are recognised through their property objects.
    static int GetClassID();
    YRyxNodeProperties* GetProperties() const { return m_properties; }
    // Made on first request (all limits off, none written to the properties); null once the node
    // is being destroyed.
    YRyxNodeLimits* GetLimits() const;

    // --- hierarchy ---
    YRyxNode* GetParent() const;
    // Takes the child from its parent first (re-adding a child makes it the last). False for null,
    // and with error 6 for this node, one of its ancestors or a registry's root. False too when the child's subtree
    // could not join this node's registry for a name clash: the child stays connected, outside the
    // registry, with the clash id in its error record.
    bool AddChild(YRyxNode* child);
    // The child; null for null.
    YRyxNode* RemoveChild(YRyxNode* child);
    int GetChildCount(bool recursive = false) const;
    // Null outside 0 .. count - 1.
    YRyxNode* GetChild(int index) const;
    // The first child (depth first with the recursive flag) whose name, or initial name, is the
    // name with the "Model::" prefix put in its place; exact comparison.
    YRyxNode* FindChild(const char* name, bool recursive = true, bool initialName = false) const;
    // FindChild(name, false) for many names asked of one parent, each in constant time: a table of
    // the first child of each name, made on the first question and kept while the child list only
    // grew at its end and no object was renamed; any other change makes it again. It keeps
    // positions, never nodes. The caller keeps the parent alive.
    class ChildNames
    {
    public:
        explicit ChildNames(const YRyxNode& parent) : m_parent(parent) {}
        YRyxNode* Find(const char* name);

    private:
        const YRyxNode& m_parent;
        std::unordered_map<std::string, int> m_first;
        int m_indexed = 0;
        uint64_t m_listStamp = 0;
        uint64_t m_nameCount = 0;
        bool m_made = false;
    };

    // --- attribute ---
    // Attaches the attribute (taking it from any other node) and returns the one it replaces,
    // detached, for the caller to destroy; null when the attribute is the current one. Effector
    // markers switch multi-layer on; lights, cameras and optical markers multi-take mode off.
    YRyxNodeAttribute* SetNodeAttribute(YRyxNodeAttribute* attribute);
    YRyxNodeAttribute* GetNodeAttribute() const { return m_attribute; }
    YRyxMarker* GetMarker() const;
    // The attribute when it is of that kind, else null; a geometry is a mesh, a NURBS or a patch.
    YRyxNull* GetNull() const;
    YRyxSkeleton* GetSkeleton() const;
    YRyxGeometry* GetGeometry() const;
    YRyxMesh* GetMesh() const;
    YRyxNurb* GetNurb() const;
    YRyxPatch* GetPatch() const;
    YRyxOpticalReference* GetOpticalReference() const;
    YRyxCamera* GetCamera() const;
    YRyxCameraSwitcher* GetCameraSwitcher() const;
    YRyxLight* GetLight() const;

    // --- targets ---
    // Connects the target unless it is already connected; an earlier target stays, null changes
    // nothing.
    void SetTarget(YRyxNode* target);
    YRyxNode* GetTarget() const;
    void SetTargetUp(YRyxNode* node);
    YRyxNode* GetTargetUp() const;
    void SetPostTargetRotation(const YRyxVector4& rotation) { TargetVectors().postRotation = rotation; }
    YRyxVector4 GetPostTargetRotation() const { return m_targetVectors ? m_targetVectors->postRotation : YRyxVector4(); }
    void SetTargetUpVector(const YRyxVector4& vector) { TargetVectors().upVector = vector; }
    YRyxVector4 GetTargetUpVector() const { return m_targetVectors ? m_targetVectors->upVector : YRyxVector4(); }

    // --- display ---
    // "Show" through its notifying setter, then "Visibility" 1 or 0.
    void SetVisibility(bool visible);
    bool GetVisibility() const;
    void SetShadingMode(EShadingMode mode) { m_shadingMode = mode; }
    EShadingMode GetShadingMode() const { return m_shadingMode; }
    void SetMultiLayer(bool multiLayer) { m_multiLayer = multiLayer; }
    bool GetMultiLayer() const { return m_multiLayer; }
    void SetMultiTakeMode(EMultiTakeMode mode) { m_multiTakeMode = mode; }
    EMultiTakeMode GetMultiTakeMode() const { return m_multiTakeMode; }
    // "RotationActive", written directly.
    void SetRotationActiveProperty(bool active);
    bool GetRotationActive() const;

    // --- scene registry ---
    YRyxEntity* GetEntity() const { return m_entity; }
    // Moves the node's subtree (nodes and their materials, textures and videos) from its registry
    // into the given one (null: out of any). Name clashes are checked first, against what the
    // subtree holds and, as new root (which empties the registry first), against the registry's
    // tree: a clash sets error 1 (nodes), 3 (textures), 4 (videos) or 2 (materials), answers false
    // and changes nothing. The current registry answers true at once; out of any never clashes.
    bool SetEntity(YRyxEntity* entity, bool asRoot);

    // --- child names a reader links later ---
    // A copy of the name (null counts as empty); its index.
    int AddChildName(const char* name);
    // Null for an index out of range.
    const char* GetChildName(unsigned index) const;
    int GetChildNameCount() const { return m_childNames.GetCount(); }

    // --- character back-references (a character destroyed takes its records with it) ---
    // Appends a record and returns its index; -1, recording nothing, for a null character.
    int AddCharacterLink(YRyxCharacter* character, int kind, int nodeId, int subIndex);
    // Index of the first equal record; -1 when none or for a null character.
    int FindCharacterLink(YRyxCharacter* character, int kind, int nodeId, int subIndex) const;
    // Removes the first equal record and returns its index; -1 when none.
    int RemoveCharacterLink(YRyxCharacter* character, int kind, int nodeId, int subIndex);
    int GetCharacterLinkCount() const { return m_characterLinks ? m_characterLinks->GetCount() : 0; }
    // False for an index out of range or a null out-pointer.
    bool GetCharacterLink(int index, YRyxCharacter** character, int* kind, int* nodeId, int* subIndex) const;

    // --- selection ---
    void SetSelected(bool selected, bool recursive = false);
    bool GetSelected(bool recursive = false) const;

    // The recursive step of GetAnimationInterval: every node of the subtree, node before
    // children, merges its current take's interval into the arguments.
    bool GetAnimationIntervalRecursive(YTime& start, YTime& stop);

    // Property values and both pivot sets back to their defaults; true.
    bool Reset();

    // --- takes: both transform caches are reset first ---
    bool SetCurrentTakeNode(int index) override;
    bool SetCurrentTakeNode(const char* name) override;

    // --- pivot sets (set 0 or 1). Getters of the offsets, pivots and rotations return the stored
    // vector; no setter marks the set's global matrix out of date. ---
    void SetPivotState(EPivotSet set, EPivotState state);
    void GetPivotState(EPivotSet set, EPivotState& state) const;
    void SetRotationOrder(EPivotSet set, ERotationOrder order);
    void GetRotationOrder(EPivotSet set, ERotationOrder& order) const;
    void SetUseRotationSpaceForLimitOnly(EPivotSet set, bool limitOnly);
    bool GetUseRotationSpaceForLimitOnly(EPivotSet set) const;
    void SetRotationOffset(EPivotSet set, const YRyxVector4& vector);
    const YRyxVector4& GetRotationOffset(EPivotSet set) const;
    void SetRotationPivot(EPivotSet set, const YRyxVector4& vector);
    const YRyxVector4& GetRotationPivot(EPivotSet set) const;
    void SetRotationPivotUpdateOffset(EPivotSet set, const YRyxVector4& vector);
    const YRyxVector4& GetRotationPivotUpdateOffset(EPivotSet set) const;
    void SetPreRotation(EPivotSet set, const YRyxVector4& vector);
    const YRyxVector4& GetPreRotation(EPivotSet set) const;
    void SetPostRotation(EPivotSet set, const YRyxVector4& vector);
    const YRyxVector4& GetPostRotation(EPivotSet set) const;
    void SetScalingOffset(EPivotSet set, const YRyxVector4& vector);
    const YRyxVector4& GetScalingOffset(EPivotSet set) const;
    void SetScalingPivot(EPivotSet set, const YRyxVector4& vector);
    const YRyxVector4& GetScalingPivot(EPivotSet set) const;
    void SetScalingPivotUpdateOffset(EPivotSet set, const YRyxVector4& vector);
    const YRyxVector4& GetScalingPivotUpdateOffset(EPivotSet set) const;
    void SetGeometricTranslation(EPivotSet set, const YRyxVector4& vector);
    YRyxVector4 GetGeometricTranslation(EPivotSet set) const;
    void SetGeometricRotation(EPivotSet set, const YRyxVector4& vector);
    YRyxVector4 GetGeometricRotation(EPivotSet set) const;
    void SetGeometricScaling(EPivotSet set, const YRyxVector4& vector);
    YRyxVector4 GetGeometricScaling(EPivotSet set) const;
    // On the node and its whole subtree: order 0, offsets, pivots, rotations and the geometric
    // translation and rotation (0, 0, 0, 0), geometric scaling (1, 1, 1, 1), limit-only off. The
    // update offsets, the pivot state and the global matrix stay.
    void ResetPivotSet(EPivotSet set);

    // --- default transform: the default values of the user properties "Lcl Translation", "Lcl
    // Rotation" (degrees), "Lcl Scaling" and "Visibility". Without the user property a setter does
    // nothing and a getter leaves its argument (visibility: 1). ---
    void SetDefaultT(const YRyxVector4& translation);
    YRyxVector4& GetDefaultT(YRyxVector4& translation) const;
    void SetDefaultR(const YRyxVector4& rotation);
    YRyxVector4& GetDefaultR(YRyxVector4& rotation) const;
    void SetDefaultS(const YRyxVector4& scaling);
    YRyxVector4& GetDefaultS(YRyxVector4& scaling) const;
    void SetDefaultVisibility(double visibility);
    double GetDefaultVisibility() const;

    // --- rotation and inheritance settings, kept in the properties ---
    // Through the limits, which mirror the flag into "RotationActive".
    void SetRotationActive(bool active);
    // "QuaternionInterpolate", with its notifications.
    void SetUseQuaternionForInterpolation(bool use);
    bool GetUseQuaternionForInterpolation() const;
    void SetRotationStiffness(const YRyxVector4& stiffness);
    // W is 1.
    YRyxVector4 GetRotationStiffness() const;
    // Used by no matrix of the node.
    void SetTransformationInheritType(ETransformInheritType type);
    void GetTransformationInheritType(ETransformInheritType& type) const;
    // Readers call it after reading the properties: when they hold any pivot information, set 0
    // takes them and becomes active and set 1 is reset; the limits take the properties' values
    // when any differs (1e-6).
    void UpdatePivotsAndLimitsFromProperties();
    // Writers call it before writing the properties: set 0 and the limits into the properties,
    // directly.
    void UpdatePropertiesFromPivotsAndLimits();
    // The property values UpdatePropertiesFromPivotsAndLimits sets, as they are, for a writer
    // that puts them back once it has written them; set directly too.
    struct PivotAndLimitPropertyValues
    {
        std::vector<double> numbers;
        std::vector<bool> flags;
        ERotationOrder order = eEulerXYZ;
        bool valid = false;
    };
    PivotAndLimitPropertyValues GetPivotAndLimitPropertyValues() const;
    void SetPivotAndLimitPropertyValues(const PivotAndLimitPropertyValues& values);

    // --- matrices (row vectors; YmAA (out, a, b) applies b first). Returned references live as
    // long as the node and change with the next computation. ---
    // The set's global matrix; when forced or not valid, the whole hierarchy is recomputed from
    // its root first (other nodes' stored matrices change too).
    YRyxMatrix& GetGlobalMatrix(EPivotSet set, bool force = false);
    // This node's set matrix from its default transform and active pivots, then its subtree's; the
    // default rotation turns in the set's rotation order (Euler XYZ when the set serves the limits only).
    void ComputeGlobalMatrix(EPivotSet set);
    // Translation, Euler XYZ rotation (degrees) and scaling of GetGlobalMatrix; W 0. A mirrored
    // matrix gives three negative factors; a row of no length gives finite values.
    YRyxVector4 GetGlobalT(EPivotSet set, bool force = false);
    YRyxVector4 GetGlobalR(EPivotSet set, bool force = false);
    YRyxVector4 GetGlobalS(EPivotSet set, bool force = false);
    // From the "T", "R" and "S" channels of the default take, cached until the caches are reset; the
    // rotation turns in the node's order (its first pivot set's, unless that set serves the limits only).
    YRyxXMatrix& GetLocalFromDefaultTake();
    YRyxXMatrix& GetGlobalFromDefaultTake();
    // From the current take at the time, cached for one time.
    YRyxXMatrix& GetLocalFromCurrentTake(YTime time);
    YRyxXMatrix& GetGlobalFromCurrentTake(YTime time);
    // global = YmAA (parentGlobal, local); local = YmAiA (parentGlobal, global).
    static void ComputeGlobalMatrixRyxStyle(YRyxXMatrix& global, const YRyxXMatrix& parentGlobal,
                                            const YRyxXMatrix& local);
    static void ComputeLocalMatrixRyxStyle(YRyxXMatrix& local, const YRyxXMatrix& parentGlobal,
                                           const YRyxXMatrix& global);
    // Rotation and scaling combined apart, so a scaled parent shears no child.
    static void ComputeGlobalMatrixDorvaneStyle(YRyxXMatrix& global, const YRyxXMatrix& parentGlobal,
                                                const YRyxXMatrix& local);
    static void ComputeLocalMatrixDorvaneStyle(YRyxXMatrix& local, const YRyxXMatrix& parentGlobal,
                                               const YRyxXMatrix& global);

    // --- states: a local and a global matrix with the id of the computation that made each.
    // Recursive forms visit the node, then its subtree. ---
    void SetLocalState(const YRyxXMatrix& matrix) { Matrices().mLocal.mMatrix = matrix; }
    YRyxXMatrix& GetLocalState() { return Matrices().mLocal.mMatrix; }
    void SetGlobalState(const YRyxXMatrix& matrix) { Matrices().mGlobal.mMatrix = matrix; }
    YRyxXMatrix& GetGlobalState() { return Matrices().mGlobal.mMatrix; }
    void SetLocalStateId(unsigned id, bool recursive);
    unsigned GetLocalStateId() const { return Matrices().mLocal.mId; }
    void SetGlobalStateId(unsigned id, bool recursive);
    unsigned GetGlobalStateId() const { return Matrices().mGlobal.mId; }
    void SetLocalStateFromDefaultTake(bool recursive);
    // The default take's local matrix when the current take is the default take.
    void SetLocalStateFromCurrentTake(YTime time, bool recursive);
    // The local state split into the default translation, rotation and scaling.
    void SetDefaultTakeFromLocalState(bool recursive);
    // The default take's curve values, or a key at the time on each of the nine curves of another
    // current take.
    void SetCurrentTakeFromLocalState(YTime time, bool recursive);
    // Global state = the parent's global state (computed first for the id) after the local state;
    // a node already at the id is left with its subtree.
    void ComputeGlobalState(unsigned id, bool recursive);
    // Local state = the global state with the parent's stored global state undone.
    void ComputeLocalState(unsigned id, bool recursive);

    // --- pivot animation conversion: the curves of every take of the node and its subtree are
    // re-expressed so that, with the pivots of the set given replacing those of the other set, the
    // node looks the same. Sampled every 1 / frameRate seconds; nothing for a rate not above 0. ---
    // Rotation pivots and offsets (also the parent's), pre- and post-rotation; a geometry's pivot
    // is moved, not applied.
    void ConvertPivotAnimation(EPivotSet set, double frameRate, bool reduceKeys);
    // Rotation and scaling pivots and offsets, geometric transforms (applied to the geometry), pre-
    // and post-rotation, rotation orders.
    void ConvertPivotAnimationRecursive(EPivotSet set, double frameRate, bool reduceKeys);
    // Bakes the pivots into the animation at 30 frames per second and clears both sets.
    void ResetPivotSetAndConvertAnimation();

    YError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetLastErrorID(); }
    const char* GetLastErrorString() const { return m_error.GetLastErrorString(); }

    // 0 culling off, 1 on counter-clockwise, 2 on clockwise.
    int mCullingType = 0;

private:
    friend class YRyxCharacter;
    friend class YRyxEntity;
    friend class YRyxNodeAttribute;
    friend class YRyxNodeFinder;
    friend class YRyxNodeFinderDuplicateName;
    friend class YRyxNodeProperties;

    // The property object; null once it was destroyed.
    YRyxNodeProperties* Props() const;
    // PublishProperties for the constructor.
    void PublishBuiltInProperties();
    // A character being destroyed: its records go, without a word to it.
    void DropCharacterLinks(const YRyxCharacter* character);
    // Calls visit on each node of the subtree below this one, depth first, each before its
    // children, until it answers false; false then.
    template <class Visit> bool VisitDescendants(Visit visit) const;
    // True when the node is this node or one of its ancestors.
    bool IsSelfOrAncestor(const YRyxNode* node) const;
    void UpdateModesFromAttribute();
    void ConnectTarget(YPropertyObjectList YRyxNodeProperties::*list, YRyxNode* target);
    YRyxNode* TargetOf(YPropertyObjectList YRyxNodeProperties::*list) const;

    // The user property bound to the node's property of that name, or null.
    YRyxUserProperty* DefaultValueProperty(const char* name) const;
    // Visits this node and its subtree, each node before its children (by rising index), with no
    // stack frame per level. Every node on the path stays held while it or a descendant is
    // visited, since visits may call out; visit answers whether to go into the node's children,
    // and the children of a node destroyed meanwhile are skipped.
    template <class Visit> void WalkSubtree(Visit visit);
    // The set matrix of this node alone, from the parent's as stored.
    void ComputeOwnGlobalMatrix(EPivotSet set, YRyxNode* parent);
    // One node's state operations.
    void ComputeOwnGlobalState();
    void SetCurrentTakeFromLocalStateHere(YTime time);
    // One node's take pass of a pivot conversion: the translation curves moved by the offset,
    // then the converter applied when asked.
    void ConvertTakes(const YRyxVector4& offset, YFCurveFilterMatrixConverter* converter);

    // The default take of a node without attribute and without other animatable properties is
    // built at its first request, from values kept meanwhile: AddChannels's own channels only.
    // The values AddChannels gives the curves: translation, rotation and scaling X, Y, Z, then
    // visibility.
    void ReadTransformValues(double values[10]);
    // "Transform" (T, R, S with X, Y, Z) and "Visibility" with those values, added to the root;
    // on the default take each curve writes into its property.
    void AddTransformChannels(YFCurveNode* root, const double values[10], bool isDefault);
    bool DeferDefaultChannels() final;
    void BuildDeferredChannels(YRyxTakeNode* take) final;
    DeferredChannel FindDeferredChannel(const char* name) final;
    // The animatable user properties' channels of an unbuilt default take, kept in the order they
    // were made, with the property their curves write into.
    struct KeptChannel
    {
        std::string name;
        YProperty* property = nullptr;
        HdlYPlug propertyHandle;
        bool members = false;
        double values[3] = {};
    };
    bool KeepDeferredChannel(YRyxUserProperty* userProperty, const char* name) final;
    bool CopiesFromKeptState() const final;
    KeptChannel* FindKeptChannel(const char* name) const;
    // The kept channels added to a root, as UserPropertyChannel makes them.
    void AddKeptChannels(YFCurveNode* root, bool isDefault);
    // A value read for a kept channel (the transform's nine, visibility, then three for each user
    // property's channel), and what its curve's callback would write into the property.
    void WriteKeptDefault(int index, double value);

    YRyxNodeProperties* m_properties = nullptr;
    HdlYPlug m_propertiesHandle;
    YArrayTemplate<YString*> m_childNames;
    YRyxEntity* m_entity = nullptr;
    // The post-target rotation and the target up vector, made by the first set: until then both
    // read as zero, and most nodes never have a target.
    struct YRyxTargetVectors
    {
        YRyxVector4 postRotation;
        YRyxVector4 upVector;
    };
    YRyxTargetVectors& TargetVectors()
    {
        if (!m_targetVectors) m_targetVectors = std::make_unique<YRyxTargetVectors>();
        return *m_targetVectors;
    }
    std::unique_ptr<YRyxTargetVectors> m_targetVectors;
    YRyxNodeAttribute* m_attribute = nullptr;
    EShadingMode m_shadingMode = eShadingLit;
    bool m_multiLayer = false;
    EMultiTakeMode m_multiTakeMode = eMultiTakeOn;
    // The limits as they read: the made ones, all off while unmade, null once the node is going.
    const YRyxNodeLimits* CurrentLimits() const;

    // Made on first request: an unmade one reads as all limits off.
    mutable YRyxNodeLimits* m_limits = nullptr;
    bool m_selected = false;
    bool m_limitsGone = false;
    // Made with the first record.
    std::unique_ptr<YRyxCharacterLinks> m_characterLinks;
    YError m_error;
    // The take matrix caches and the local and global states, made on first use: most nodes of a
    // file never have a matrix computed.
    struct YRyxNodeMatrices
    {
        YRyxTRSCache mCurrentTake;
        YRyxTRSCache mDefaultTake;
        YRyxState mLocal;
        YRyxState mGlobal;
    };
    YRyxNodeMatrices& Matrices() const;
    mutable std::unique_ptr<YRyxNodeMatrices> m_matrices;
    // The curve values of an unbuilt default take: translation, rotation and scaling X, Y, Z,
    // then visibility.
    double m_deferredValues[10] = {};
    std::unique_ptr<std::vector<KeptChannel>> m_keptChannels;
};

template <class Visit> inline bool YRyxNode::VisitDescendants(Visit visit) const
{
    // An explicit stack: a file can hold hierarchies far deeper than the call stack allows.
    struct Frame
    {
        const YRyxNode* node;
        int next;
    };
    std::vector<Frame> stack{{this, 0}};
    while (!stack.empty())
    {
        Frame& top = stack.back();
        if (top.next >= top.node->GetChildCount(false))
        {
            stack.pop_back();
            continue;
        }
        YRyxNode* child = top.node->GetChild(top.next++);
        if (!child) continue;
        if (!visit(child)) return false;
        stack.push_back({child, 0});
    }
    return true;
}

template <class Visit> inline void YRyxNode::WalkSubtree(Visit visit)
{
    // A deque: the holds stay where they were made while the path grows and shrinks.
    struct Frame
    {
        explicit Frame(YRyxNode* n) : node(n), hold(n) {}
        YRyxNode* node;
        Hold hold;
        int next = 0;
        bool descend = true;
    };
    std::deque<Frame> path;
    path.emplace_back(this);
    path.back().descend = visit(this);
    while (!path.empty())
    {
        Frame& top = path.back();
        if (!top.descend || top.node->IsDestroyPending() || top.next >= top.node->GetChildCount(false))
        {
            path.pop_back();
            continue;
        }
        YRyxNode* child = top.node->GetChild(top.next++);
        if (!child) continue;
        path.emplace_back(child);
        path.back().descend = visit(child);
    }
}

} // namespace ryxsdk_600
