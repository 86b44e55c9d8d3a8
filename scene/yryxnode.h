// YRyxNode: the node of the scene hierarchy. Its values live in its property object
// (YRyxNodeProperties), which is also its connection point: children, parent and targets are
// connections between the property objects of nodes. A node carries at most one attribute (what it
// is), its limits, display settings, the names of children still to be linked by a reader, and
// back-references to the characters that use it; as a take node container it owns its takes.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/yarrayul.h"
#include "foundation/yerror.h"
#include "foundation/yryxvector4.h"
#include "foundation/ystringa.h"
#include "objectmodel/yhandle.h"
#include "scene/yryxtakenodecontainer.h"

namespace ryxsdk_600
{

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
class YRyxNodeLimits;
class YRyxNodeProperties;
class YPropertyObjectList;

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

// One back-reference from a node to a character that uses it.
struct YRyxLinkToCharacter
{
    YRyxCharacter* character;
    int kind;      // 0 body-part link, 1 control-set link, 2 effector, 3 auxiliary effector
    int nodeId;    // body-part id for kinds 0 and 1, effector id for kinds 2 and 3
    int subIndex;  // kind 3: the auxiliary set id minus one; 0 otherwise

    bool operator==(const YRyxLinkToCharacter&) const = default;
};

class YRyxNode : public YRyxTakeNodeContainer
{
public:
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
    enum EMultiTakeMode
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
    YRyxNode& operator=(const YRyxNode&) = delete;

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
    void GetTypeFlags(YStringList& flags) override;
    // Widens the interval by the current take of every node of the subtree; false, with the
    // interval unchanged, when none of them has a key.
    bool GetAnimationInterval(YTime& start, YTime& stop) override;
    // "Transform" (T, R, S with X, Y, Z, coloured red, green, blue) and "Visibility", the other
    // animatable properties, then the attribute's channels.
    void AddChannels(YRyxTakeNode* take) override;
    YRyxUserProperty* CreateYRyxUserProperty(YProperty* property) override;

    // Nodes are recognised through their property objects.
    static int GetClassID();
    YRyxNodeProperties* GetProperties() const { return m_properties; }
    YRyxNodeLimits* GetLimits() const { return m_limits; }

    // --- hierarchy ---
    YRyxNode* GetParent() const;
    // Takes the child from its parent first (re-adding a child makes it the last). False for null,
    // and with error 6 for this node or one of its ancestors. False too when the child's subtree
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
    void SetPostTargetRotation(const YRyxVector4& rotation) { m_postTargetRotation = rotation; }
    YRyxVector4 GetPostTargetRotation() const { return m_postTargetRotation; }
    void SetTargetUpVector(const YRyxVector4& vector) { m_targetUpVector = vector; }
    YRyxVector4 GetTargetUpVector() const { return m_targetUpVector; }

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
    // and changes nothing. The current registry answers true at once.
    bool SetEntity(YRyxEntity* entity, bool asRoot);

    // --- child names a reader links later ---
    // A copy of the name (null counts as empty); its index.
    int AddChildName(const char* name);
    // Null for an index out of range.
    const char* GetChildName(unsigned index) const;
    int GetChildNameCount() const { return m_childNames.GetCount(); }

    // --- character back-references ---
    // Appends a record and returns its index; -1, recording nothing, for a null character.
    int AddCharacterLink(YRyxCharacter* character, int kind, int nodeId, int subIndex);
    // Index of the first equal record; -1 when none or for a null character.
    int FindCharacterLink(YRyxCharacter* character, int kind, int nodeId, int subIndex) const;
    // Removes the first equal record and returns its index; -1 when none.
    int RemoveCharacterLink(YRyxCharacter* character, int kind, int nodeId, int subIndex);
    int GetCharacterLinkCount() const { return static_cast<int>(m_characterLinks.size()); }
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

    YError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetLastErrorID(); }
    const char* GetLastErrorString() const { return m_error.GetLastErrorString(); }

    // 0 culling off, 1 on counter-clockwise, 2 on clockwise.
    int mCullingType = 0;

private:
    friend class YRyxEntity;
    friend class YRyxNodeAttribute;
    friend class YRyxNodeFinder;
    friend class YRyxNodeFinderDuplicateName;
    friend class YRyxNodeProperties;

    // The property object; null once it was destroyed.
    YRyxNodeProperties* Props() const;
    // Calls visit on each node of the subtree below this one, depth first, each before its
    // children, until it answers false; false then.
    template <class Visit> bool VisitDescendants(Visit visit) const;
    // True when the node is this node or one of its ancestors.
    bool IsSelfOrAncestor(const YRyxNode* node) const;
    void UpdateModesFromAttribute();
    void ConnectTarget(YPropertyObjectList YRyxNodeProperties::*list, YRyxNode* target);
    YRyxNode* TargetOf(YPropertyObjectList YRyxNodeProperties::*list) const;

    YRyxNodeProperties* m_properties = nullptr;
    HdlYPlug m_propertiesHandle;
    YArrayTemplate<YString*> m_childNames;
    YRyxEntity* m_entity = nullptr;
    YRyxVector4 m_postTargetRotation;
    YRyxVector4 m_targetUpVector;
    YRyxNodeAttribute* m_attribute = nullptr;
    EShadingMode m_shadingMode = eShadingLit;
    bool m_multiLayer = false;
    EMultiTakeMode m_multiTakeMode = eMultiTakeOn;
    YRyxNodeLimits* m_limits = nullptr;
    bool m_selected = false;
    std::vector<YRyxLinkToCharacter> m_characterLinks;
    YError m_error;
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

} // namespace ryxsdk_600
