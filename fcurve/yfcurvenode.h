// YFCurveNode, the channel tree of animation curves: named nodes with an optional curve and
// children, a chain of animation layers, a shared time warp and change callbacks; its evaluation
// into flat value arrays (own curve first, then the children depth-first), and the key queries,
// copies and span replacement over a whole tree.
#pragma once

#include "fcurve/yfcurve.h"
#include "foundation/ymathutils.h"
#include "foundation/ystringa.h"
#include "foundation/ytime.h"
#include "objectmodel/idata.h"
#include "objectmodel/yslabpool.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace ryxsdk_600
{

class YDataType;
class YProperty;
class YFCurveNode;
class YRyx;

// A node's change record: the event bits merged since the last delivery and how many events.
struct YFCurveNodeEvent
{
    enum
    {
        eVISIBILITY = 1,
        eDESTROY = 2,
        eFCURVE = 4,
        eTIMEWARP = 8,
        eLAYER = 16,        // layer structure, sent to the base node of the chain
        eDATA_UPDATED = 32, // delivered at once, never merged
    };

    int mType = 0;
    int mCount = 0;
    IData* mData = nullptr; // only with eDATA_UPDATED

    void Clear();
};

using YFCurveNodeCallback = void (*)(YFCurveNode* node, YFCurveNodeEvent* event, void* data);

// A saved copy of the candidate state of a node, its children (one sub-state for every child) and
// its following layers; it owns its sub-states and its layer state.
struct YFCurveNodeCandidateState
{
    int mSpecificCandidateMethod = 1;
    int mTotalCandidateMethod = 1;
    double mCandidateTotalValue[4] = {0.0, 0.0, 0.0, 0.0};
    YTime mCandidateTotalTime;
    double mCandidateSpecificValue = 0.0; // the own curve's candidate
    double mFCurveValue = 0.0;            // the own curve's default value
    YTime mCandidateSpecificTime;
    std::vector<std::unique_ptr<YFCurveNodeCandidateState>> mSubStates;
    std::unique_ptr<YFCurveNodeCandidateState> mLayerState;
    int mLayerId = 0;

    // Writes the state through the trace function, each line indented by depth blanks.
    void Dump(int depth) const;
};

// Ownership: a node owns its curve, its next layer and its children (a container only refers to
// its children). Time warps are shared through a use count, the name record through a reference
// count; template, data node, object layer and parent are plain references.
//
// Destruction goes through Destroy or an owner (a parent's Delete or Clear, a layer or time-warp
// release). A node destroyed while one of its own operations or deliveries is running is deleted
// when that operation ends, so callbacks may destroy any node, their sender included.
//
// Candidate cache: after a candidate evaluation a base node keeps its values of that time as its
// total candidate, and a candidate evaluation at that same time returns them. The cache holds at
// most four values in output order: the own value of a leaf, one value per child of a node whose
// children are leaves with curves, or the three Euler angles (X, Y, Z order, degrees) of a base
// quaternion node, whose fourth value is left alone. A quaternion total candidate is therefore
// always those angles: whoever needs the quaternion builds it from them. A node whose output the
// cache cannot hold (more children, deeper children, both a curve and children) is evaluated.
class YFCurveNode
{
public:
    // Name, user name, data type and property, shared by the nodes of one channel (a template and
    // the nodes made from it); freed by the last node that releases it.
    // A name kept in the record itself up to 15 bytes, on the heap beyond: channel names are short.
    class NameText
    {
    public:
        NameText() = default;
        ~NameText()
        {
            if (m_heap) std::free(m_heap); // most names live inline: no call for them
        }
        NameText(const NameText&) = delete;
        // An inline text is taken whole, without measuring it.
        NameText& operator=(const NameText& other);
        // Copies the text; null reads as "".
        NameText& operator=(const char* text);
        NameText& operator=(const YString& text) { return *this = text.ToChars(); }
        const char* ToChars() const { return m_heap ? m_heap : m_inline; }
        operator const char*() const { return ToChars(); }
        // As YString::CompareNoCase.
        int CompareNoCase(const char* text) const { return YCompareNoCase(ToChars(), text); }

    private:
        static constexpr std::size_t kInline = 16;
        char* m_heap = nullptr;
        char m_inline[kInline] = {};
    };

    struct NameInfo
    {
        NameText mName;
        NameText mUserName; // the time-warp name, stored in files as "UserName"
        YDataType* mDataType = nullptr;
        YProperty* mProperty = nullptr; // when set, its name is the node's name
        int mReferenceCount = 1;

        // Carved from a shared slab pool: every channel node of a file has one.
        static void* operator new(std::size_t size);
        static void operator delete(void* record);
    };

    // How a layer combines with the layers below it.
    enum ELayerType
    {
        eLAYER_NONE = 0, // combines by addition
        eLAYER_ADDITIVE = 1,
        eLAYER_EULER_ROTATION = 2,      // children X, Y, Z
        eLAYER_MULTIPLICATIVE = 3,      // scaling
        eLAYER_QUATERNION_ROTATION = 4, // children X, Y, Z, W
    };

    enum EFlag
    {
        eFLAG_IO_TYPE = 0x01,
        eFLAG_VISIBLE = 0x02,
        eFLAG_CONTAINER = 0x08, // children are referred to, not owned, and keep their parent
        eFLAG_TAKE_TYPE = 0x10,
        eFLAG_EXPANDED = 0x20,
        eFLAG_MULTI_LAYER = 0x40, // the node may carry animation layers
    };
    static constexpr int kDefaultFlags = eFLAG_EXPANDED | eFLAG_MULTI_LAYER;

    YFCurveNode(const char* name, const char* userName, YDataType* type, int layerType = eLAYER_NONE,
                int layerId = 0);
    // Shares the template's name record and takes its layer type, rotation settings and
    // candidate fields; no children, no curve, layer id 0.
    explicit YFCurveNode(YFCurveNode* templateNode);
    YFCurveNode(const YFCurveNode&) = delete;
    YFCurveNode& operator=(const YFCurveNode&) = delete;

    // Nodes come from a shared slab pool: a file makes thousands, and a tree torn down whole gives
    // them back together. A derived class of another size goes to the heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* node, std::size_t size);

    // --- virtual operations, in slot order; the node reaches its children through them ---
    virtual ~YFCurveNode();
    // Takes out the children (deleting them unless a container), destroys the curve, releases
    // the next layer and the time warp.
    virtual void Clear();
    // Appends the child and returns its index (-1 for null); the child's parent becomes this
    // node unless it is a container.
    virtual int Add(YFCurveNode* child);
    virtual void Remove(int index);
    // Remove, then the child is destroyed.
    virtual void Delete(int index);
    virtual int GetCount();
    // Null outside 0 .. count - 1.
    virtual YFCurveNode* Get(int index);
    virtual bool IsChild(YFCurveNode* node, bool recursive);
    // Index of the first child of that name, ignoring case; -1 when none.
    virtual int Find(const char* name);
    virtual int Find(YFCurveNode* child);
    virtual void ParentSet(YFCurveNode* parent);
    virtual YFCurveNode* ParentGet();
    // The first direct child of that data type.
    virtual YFCurveNode* Find(YDataType* type);
    // Inserts before the first child whose name is not below the child's, ignoring case; the
    // parent is left as it is.
    virtual int SortedAdd(YFCurveNode* child);

    // Destroys the node (the argument is not used).
    void Destroy(int local = 0);
    // Takes the child out if it is one and destroys it in either case; a node that is not a child
    // leaves its own parent as it goes.
    void Delete(YFCurveNode* child);

    YFCurveNode* Clone(bool useTemplate);
    // A new tree of the same shape. layerId -1 keeps this node's layer id; copyCurves gives full
    // copies of the curves, else emptyCurves gives empty curves where this tree has curves.
    YFCurveNode* CloneTemplate(bool useTemplate, bool copyCurves, bool emptyCurves, int layerId);
    // Every leaf without a curve gets an empty one.
    void CreateFCurve();
    bool FCurveCreated();

    // Searching. A path names nodes separated by "/"; each name is searched depth-first below the
    // previous match, and "T", "R" and "S" also match the local translation, rotation and scaling
    // data types.
    YFCurveNode* FindRecursive(const char* path);
    YFCurveNode* FindRecursive(YDataType* type);
    YFCurveNode* FindOrCreate(const char* name, bool withCurve);
    // A new child of that name (with a new curve when asked) appended without looking for one:
    // nothing calls out, so the child returned is in place.
    YFCurveNode* CreateChild(const char* name, bool withCurve);
    // The nine curves of a transform; false at the first node or curve missing (slots filled
    // before keep their values).
    bool GetTransformCurves(YFCurve* t[3], YFCurve* r[3], YFCurve* s[3]);
    // The nine X, Y, Z nodes of the transform channels, found as GetTransformCurves finds their
    // curves; false at the first node or curve missing.
    bool GetTransformNodes(YFCurveNode* t[3], YFCurveNode* r[3], YFCurveNode* s[3]);

    // Names and type ("" and null once the node has released its name record).
    const char* GetName() const;
    const char* GetTimeWarpName() const;
    void SetTimeWarpName(const char* name);
    const char* GetTypeName() const;
    YDataType* GetDataType() const;
    YProperty* GetProperty() const;
    void SetProperty(YProperty* property);
    // Rename through SetNameInfo or SetProperty: a name written into a shared record directly is
    // not seen by the search indexes of the trees the node is in.
    NameInfo* GetNameInfo() const { return mNameInfo; }
    // Shares the record; null releases the node's record.
    void SetNameInfo(NameInfo* record);

    // The curve slot.
    YFCurve* FCurveGet() const { return mFCurve; }
    // Stores the curve and sends the curve event; returns the previous curve, or null when it
    // was destroyed, there was none or the curve was already the node's.
    YFCurve* FCurveSet(YFCurve* curve, bool destroyOld);
    YFCurve* FCurveReplace(YFCurve* curve) { return FCurveSet(curve, true); }
    // False without a curve, or when respectLock is set and the node is user-locked.
    bool SetPreExtrapolation(unsigned mode, bool respectLock);
    bool SetPreExtrapolationCount(unsigned long count, bool respectLock);
    bool SetPostExtrapolation(unsigned mode, bool respectLock);
    bool SetPostExtrapolationCount(unsigned long count, bool respectLock);
    // Black without a curve.
    const float* GetColor() const;
    void SetColor(const float* color);
    bool IsEditable() const { return GetVisibility() && mFCurve; }

    // Flags: getters give the masked bit, the type setters take the same bit of their argument.
    int GetIOType() const { return mFlags & eFLAG_IO_TYPE; }
    void SetIOType(int type) { SetFlagBits(eFLAG_IO_TYPE, type); }
    int GetVisibility() const { return mFlags & eFLAG_VISIBLE; }
    // Sets this node's bit (childIndex -1) or only that child's, recursing as asked; the next
    // layers first. The visibility event goes to this node in every case.
    void SetVisibility(bool visible, bool recurseChildren = false, bool recurseLayers = false,
                       int childIndex = -1);
    int GetContainerType() const { return mFlags & eFLAG_CONTAINER; }
    void SetContainerType(int type);
    int GetTakeType() const { return mFlags & eFLAG_TAKE_TYPE; }
    void SetTakeType(int type) { SetFlagBits(eFLAG_TAKE_TYPE, type); }
    int IsExpended() const { return mFlags & eFLAG_EXPANDED; }
    void SetExpended(bool expanded) { SetFlagBits(eFLAG_EXPANDED, expanded ? eFLAG_EXPANDED : 0); }
    int IsMultiLayer() const { return mFlags & eFLAG_MULTI_LAYER; }
    // On this node and all its descendants, not on its layers.
    void SetMultiLayer(bool multiLayer);
    int GetFlags() const { return mFlags; }

    // Layers: a chain through the next layer in ascending layer id, starting at the base node
    // (id 0), every node of it referring to the base as its object layer.
    int GetLayerType() const { return mLayerType; }
    int GetLayerId() const { return mLayerId; }
    // Type 4 on a node with three children adds a "W" child with a curve; back to 2 from 4 with
    // four children deletes it.
    void SetLayerType(int type, YFCurveNode* objectLayer = nullptr);
    void LayerSet(YFCurveNode* layer, bool destroyOld);
    YFCurveNode* LayerGet() const { return mNextLayer; }
    YFCurveNode* LayerGet(int id);
    YFCurveNode* ObjectLayerGet() const { return mObjectLayer; }
    void ObjectLayerSet(YFCurveNode* node) { mObjectLayer = node; }
    void CreateLayerAt(int id);
    // A new next layer of this node's shape with empty curves holding the neutral values; null
    // on a node that is not multi-layer.
    YFCurveNode* LayerCreate(int id, bool destroyOld);
    YFCurveNode* GetPreviousLayer(int id);
    // Unlinks the layer; returns it, or null when destroyed or not found.
    YFCurveNode* RemoveLayer(int id, bool destroy);
    YFCurveNode* InsertOrCopyLayer(int id, YFCurveNode* source);
    YFCurveNode* GetLayerNode(int id) { return LayerGet(GetCorrectLayerID(id)); }
    int GetCorrectLayerID(int id) const { return IsMultiLayer() ? id : 0; }
    YFCurveNode* GetCorrectLayer(int id, bool create);
    // On this node and its following layers; clears the chain's candidates and sends the layer
    // event to the base node.
    void SetUseQuaternion(bool use);
    bool GetUseQuaternion() const { return mUseQuaternion != 0; }
    // On this node and its following layers; no event.
    void SetRotationOrder(int order);
    int GetRotationOrder() const { return mRotationOrder; }
    // The neutral values of the layer type, one per child (or one for a leaf with a curve); four
    // (0, 0, 0, 1) for a quaternion node. Returns how many were written.
    int GetZeroValues(double* out);

    // Time warp: shared, destroyed by its last user.
    void TimeWarpSet(YFCurveNode* node);
    YFCurveNode* TimeWarpGet() const { return mTimeWarp; }

    // Template and data node: plain references.
    void TemplateSet(YFCurveNode* templateNode);
    YFCurveNode* TemplateGet() const { return mTemplate; }
    void DataNodeSet(YFCurveNode* node, bool recursive);
    // The end of the data-node chain, this node when it has none.
    YFCurveNode* DataNodeGet();

    // User lock: counted on the node, its descendants and every node of their layer chains.
    void UserLockAdd();
    void UserLockRemove();
    bool IsUserLocked() const { return mUserLockCount != 0; }

    // Update ids: the curves' (with the children, without layers), the curves' value changes
    // (with the layers) and the node's own event counter.
    int GetUpdateId();
    int GetValuesUpdateId();
    int GetNodeUpdateId() const { return static_cast<int>(mNodeUpdateId); }

    // Callbacks. Events merge while callbacks are disabled. CallbackAddEvent delivers to the last
    // registered first, the enabling delivery to the first registered first. A callback may
    // register, unregister and edit anything: an event it causes is delivered once the event in
    // progress has reached every callback.
    void CallbackRegister(YFCurveNodeCallback callback, void* data);
    // Removes the last equal pair; on a list without pairs and no match, frees the list.
    void CallbackUnregister(YFCurveNodeCallback callback, void* data);
    int CallbackEnable(bool enable);
    bool CallbackIsEnable() const;
    // How many callbacks are registered (whether anyone hears the node's events).
    int CallbackGetCount() const;
    // Whether every callback on the tree (its nodes, curves and layers) calls that function, none
    // holding events back, and no node of it shares a time warp or lists children it does not own:
    // taking the tree apart then calls that function and nothing else.
    bool IsHeardOnlyBy(YFCurveCallback function) const;
    void CallbackClear();
    void CallbackAddEvent(int type);
    // Delivers a separate data event to every callback at once, enabled or not.
    void DataUpdated(IData* data);

    // Candidates. The total candidate is the value the layered node should show, the specific
    // candidate the value one layer takes for it. Methods: specific 1 none or set on a layer's
    // curves, 2 total set and not derived yet, 3 derived; total 1 none, 2 set. Value sets of a
    // layer hold at most four values (kMaxLayerValues): nodes with more are left alone.
    static constexpr int kMaxLayerValues = 4;
    bool IsCandidate() const { return mTotalCandidateMethod == 2; }
    // A total candidate at the time (remapped through the node's time warp) on a base node: own
    // value first, then the children's values; three Euler angles (X, Y, Z order, degrees) for a
    // quaternion node. Channels without any key take the layer's part of the value as default
    // value. Returns the position after the values consumed.
    const double* CandidateSet(YTime time, const double* values, int layerId = 0, int childIndex = 0);
    // Candidates on the curves of the layer of that id, created when missing.
    const double* CandidateSetSpecificLayer(YTime time, const double* values, int layerId);
    // The total candidate values in output order when there is one; else nothing is written.
    double* CandidateGet(double* out, int layerId = 0);
    void CandidateGetTotalCandidate(double* out, YTime& time);
    // Each curve's candidate, depth-first; time receives the last curve's candidate time.
    double* CandidateGetWithTime(double* out, YTime& time);
    // The candidate of one layer: derived from the total candidate when one is pending, else the
    // layer curves' candidates, else the neutral values.
    double* CandidateGetSpecificLayer(double* out, YTime& time, int layerId);
    void FromTotalCandidateToSpecificCandidate(int layerId);
    // The values the layer must take at the time so that all layers combine to total (by layer
    // type, the node's rotation order for Euler nodes). Returns how many were written: 0 for a
    // node whose layer values do not fit kMaxLayerValues.
    int ComputeCandidateForLayer(double* out, const double* total, YTime time, int layerId,
                                 int* index = nullptr);
    // On the layer of that id: drops the curves' candidates, resets both methods and the total
    // candidate time (the values stay), with the following layers when asked.
    void CandidateClear(int layerId, bool withFollowingLayers);
    // Clears every following layer, from the last back to the next one.
    void CandidateClearSubLayers();
    // Keys the node's candidate (or, with keyNeutral, the neutral values) into the layer, Euler
    // angles kept next to the layer's present ones; every candidate of the chain is cleared after.
    // The keying options reach YFCurve::CandidateKey unchanged. Returns 0.
    int CandidateKey(int* index, int layerId, const bool* channels, bool keyNeutral, unsigned interpolation,
                     unsigned tangentMode, bool brk, bool overwrite, YTime time, double tolerance);
    int CandidateKeySpecificLayer(int* index, int layerId, const bool* channels, unsigned interpolation,
                                  unsigned tangentMode, bool brk, bool overwrite, YTime time,
                                  double tolerance);
    void GetCandidateState(YFCurveNodeCandidateState& state);
    // Restores the state over the chain, position by position; with removeLayers a base node first
    // removes the layers the state has no layer state for.
    void SetCandidateState(const YFCurveNodeCandidateState& state, bool removeLayers);

    // Layer inversion, each walking the chain from this node: the raw values of every layer but
    // layerId added to, or multiplied into, the values; the rotations (node's rotation order) of the
    // layers below (the walk stops at the first that is not) or above layerId multiplied into the
    // matrix or quaternion, in chain order and on the right.
    void EvaluateCurvesExceptLayerRecursiveAdd(double* values, YTime time, int layerId, int* index = nullptr);
    void EvaluateCurvesExceptLayerRecursiveMult(double* values, YTime time, int layerId,
                                                int* index = nullptr);
    void EvaluateCurvesBeforeLayerRecursiveEulerXYZ(YgeRMatrix& matrix, YTime time, int layerId,
                                                    int* index = nullptr);
    void EvaluateCurvesAfterLayerRecursiveEulerXYZ(YgeRMatrix& matrix, YTime time, int layerId,
                                                   int* index = nullptr);
    void EvaluateCurvesBeforeLayerRecursiveQuat(YgeQuaternion& q, YTime time, int layerId,
                                                int* index = nullptr);
    void EvaluateCurvesAfterLayerRecursiveQuat(YgeQuaternion& q, YTime time, int layerId,
                                               int* index = nullptr);

    // Evaluation into a flat array, own value first, then the children depth-first; each returns
    // the position after the values written. The hint is a key index carried between calls;
    // without one each curve starts from its own last position.
    double* Evaluate(double* out, YTime time, int* index = nullptr);
    // With time warp, layers, quaternion nodes as Euler angles and quaternion interpolation of
    // rotation nodes; with candidate, the curves' candidates and the node's candidate cache.
    double* GeneralEvaluate(double* out, YTime time, int* index = nullptr, bool candidate = false);
    double* CandidateEvaluate(double* out, YTime time, int* index = nullptr)
    {
        return GeneralEvaluate(out, time, index, true);
    }
    // Three angles of an Euler rotation node; plain Euler evaluation of the children unless the
    // node uses quaternion interpolation and the time lies strictly between two X keys.
    double* RotationNodeEvaluate(double* out, YTime time, int* index, bool candidate);
    // The raw values of one layer of the chain; nothing when it does not exist.
    double* EvaluateSpecificLayer(double* out, YTime time, int layerId, int* index = nullptr);
    double* CandidateEvaluateSpecificLayer(double* out, YTime time, int layerId, int* index = nullptr);
    // The same into a buffer of capacity values: returns how many values the layer has, of which
    // only the first capacity are written.
    int EvaluateSpecificLayer(double* out, int capacity, YTime time, int layerId, int* index = nullptr,
                              bool candidate = false);
    // The number of values one layer of this node holds (its curves, depth-first).
    int GetLayerValueCount();

    // Key queries over the tree. A channel selection enables the own curve with entry 0 and child
    // i with entry i, child i reading the selection from entry i on; null enables everything.
    int KeyGetCount(bool withLayers = false);
    // Keys of child i's subtree on this node and every following layer.
    int KeyGetCountOnChild(int i);
    // Leaves in key the earliest (latest) enabled key if it is strictly earlier (later) than the
    // key passed in.
    void KeyGetFirst(YFCurveKey*& key, const bool* channels = nullptr, bool withLayers = false);
    void KeyGetLast(YFCurveKey*& key, const bool* channels = nullptr, bool withLayers = false);
    // Minus (plus) infinity without a key.
    YTime GetFirstKeyTime(const bool* channels = nullptr, bool withLayers = false);
    YTime GetLastKeyTime(const bool* channels = nullptr, bool withLayers = false);
    // Widens start and stop to the keys of the tree and its following layers.
    bool GetAnimationIntervalRecursive(YTime& start, YTime& stop);
    bool GetAnimationInterval(YTime& start, YTime& stop);
    // The keys' interval, plus and minus infinity without keys.
    bool GetTimeSpan(YTime& start, YTime& stop);
    // 0 when no enabled curve has a key at the time, 1 when some do, 2 when all do (or none was
    // tested). The tolerance is in key-index units; the key's value must lie in [minimum, maximum].
    int IsKey(const YTime& time, int* index = nullptr, const bool* channels = nullptr, double tolerance = 0.0,
              double minimum = -std::numeric_limits<double>::infinity(),
              double maximum = std::numeric_limits<double>::infinity());
    void IsKeyRecursive(const YTime& time, int& tested, int& matched, int* index, const bool* channels,
                        double tolerance, double minimum, double maximum);
    bool DeleteKey(const YTime& time, const bool* channels = nullptr, double tolerance = 0.0);
    // The latest key time before (earliest after) the time; the time itself when there is none.
    YTime GetPrevKeyTime(YTime time, const bool* channels = nullptr);
    YTime GetNextKeyTime(YTime time, const bool* channels = nullptr);

    // Keys from value arrays in the evaluation layout; each returns the position after the values.
    // Cubic auto keys, a key at the same time overwritten.
    const double* KeyAdd(YTime time, const double* values);
    // Appended without order check. With continuousRotation on an Euler node (no curve, three
    // leaf children with curves) the angles become the equivalent ones closest to the node's
    // angles at its previous key; other nodes append the values as given.
    const double* KeyAppend(YTime time, const double* values, bool continuousRotation);
    void GetContinuousRotation(double* out, const double* values, YTime time);
    // Offsets of 360 turns (plus 180 for the mirrored triplet) that bring values next to previous;
    // true when the mirrored triplet was chosen.
    bool GetContinuousOffset(double* out, const double* values, const double* previous);
    // Default values of the curves in layout order.
    double* GetValue(double* out);
    const double* SetValue(const double* values);

    // Copies and replacement.
    void SingleLayerCopyFrom(YFCurveNode* source, bool move = false);
    void CopyFrom(YFCurveNode* source, bool move = false);
    // Makes the following layers match the source's and copies them.
    void LayerCopyFromRecursive(YFCurveNode* source, bool move = false);
    // New trees: the curves copied over the span (keys only for the infinite span); Copy adds full
    // copies of the following layers.
    YFCurveNode* SingleLayerCopy(YTime start, YTime stop);
    YFCurveNode* Copy(YTime start, YTime stop);
    // Deletes the keys strictly inside the span from every curve of the tree.
    void Delete(YTime start, YTime stop);
    // The span of every curve replaced by the source's animation: Euler nodes keep their angles
    // continuous, quaternion nodes scale to the node's norm at both ends.
    void Replace(YFCurveNode* source, YTime start, YTime stop, bool exactSpan, bool keyKeylessSource);
    void ReplaceForQuaternion(YFCurveNode* source, YTime start, YTime stop, double startNorm, double stopNorm,
                              bool exactSpan, bool keyKeylessSource);

    // File storage: one field per channel, whose value is the name and whose block holds the user
    // name, the time warp's nick number, the curve, the children as "Channel", the layer id and
    // type, and the next layer as "LayerChannel". Writes the node as a field of that name
    // ("Channel" when null); returns 0.
    int RyxStore(YRyx* file, bool defaultsOnly, bool typeNames, bool noUserNames, const char* fieldName,
                 bool colours, bool beforeVersion6);
    // Reads the next "Channel" of the file object's current list into this node, its name as name
    // and user name: 0, or 1 (nothing changed) when there is none.
    int RyxRetrieve(YRyx* file, bool defaultsOnly, bool createMissing, bool colours);
    // Reads the block of the current channel field into this node; returns 0.
    int RyxInternalRetrieve(YRyx* file, bool defaultsOnly, bool createMissing, bool colours);

    // Keeps a node alive for the length of an operation that calls out: a destruction asked for
    // meanwhile happens when the last hold ends. Whoever works on a node across call-outs holds it.
    class Hold
    {
    public:
        explicit Hold(YFCurveNode* node) : mNode(node)
        {
            if (mNode) ++mNode->mHoldCount;
        }
        ~Hold()
        {
            if (mNode && --mNode->mHoldCount == 0 && mNode->mDestroyPending && !mNode->mDestroying) delete mNode;
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        YFCurveNode* mNode;
    };

protected:
    struct CallbackList;

    // Where an evaluation writes: values past the capacity are counted but not stored, so a tree
    // larger than an internal buffer never writes past it.
    struct ValueSink
    {
        double* mData;
        std::size_t mCapacity;
        std::size_t mCount = 0;

        void Put(double value)
        {
            if (mCount < mCapacity) mData[mCount] = value;
            ++mCount;
        }
    };

    // Deletes the node, or when one of its operations is running, marks it for deletion at the
    // end of that operation.
    static void DestroyNode(YFCurveNode* node);
    // The same inside a free batch the caller holds.
    static void DestroyNodeInBatch(YFCurveNode* node);
    void SetFlagBits(int mask, int value) { mFlags = (mFlags & ~mask) | (value & mask); }
    // Clear while the node is being destroyed: each child leaves and goes, then the owned parts.
    void ClearDestroying();
    // Clear's end, once the children are out: the curve, the next layer and the time warp go.
    void ClearOwned();
    void ReleaseNameInfo();
    static void ReleaseTimeWarp(YFCurveNode* timeWarp);
    int CompareNameNoCase(const char* name) const;
    // False when the node's own name starts with another letter (case ignored) than the one
    // searched for, given upper-cased: most children of a search are passed over without the
    // comparison's call. A node named by its property is always compared.
    bool MayBeNamed(char upperInitial) const
    {
        const NameInfo* info = mNameInfo;
        return !info || info->mProperty || YAsciiToUpper(info->mName.ToChars()[0]) == upperInitial;
    }
    static char UpperInitial(const char* name) { return YAsciiToUpper(name ? *name : '\0'); }
    // The first node of that name (or of the local transform type its letter stands for) below
    // this one, depth-first.
    YFCurveNode* FindOne(const char* name);
    YFCurveNode* FindOneWalking(const char* name, YDataType* aliasType);

    // Search index of a node with many children: for each name, the children below which (or at
    // which) a node of that name lies, in child order. It follows the children through Add,
    // Remove, Delete and SortedAdd, which tell the indexed nodes up the parent chain; anything it
    // cannot follow (a rename, a node moved to another parent without leaving the first, a node
    // becoming a container) leaves every index to be rebuilt when next searched. Below a container
    // (whose children keep their own parent) and at a node named by its property (which can be
    // renamed behind the node's back) it cannot vouch for names, and the search looks there.
    struct SearchIndex;
    struct SearchIndexDelete
    {
        void operator()(SearchIndex* index) const;
    };
    // This node's index, built or rebuilt when missing or out of date; null when too few children.
    SearchIndex* UpToDateSearchIndex();
    // The same when it is built and up to date already; null otherwise.
    SearchIndex* BuiltSearchIndex();
    // To be called with the child in place, after it was inserted at position (added), or before
    // it leaves position (removed).
    void SearchIndexChildAdded(YFCurveNode* child, int position);
    void SearchIndexChildRemoved(YFCurveNode* child, int position);
    void SearchIndexChildChanged(YFCurveNode* child, int position, int sign);
    // Every index out of date.
    static void SearchIndexInvalidateAll();
    // ParentSet from Add and Remove, whose change of the children the indexes have heard of.
    void ParentSetHeard(YFCurveNode* parent);
    // A clone of this node as layer id of its chain, its curves holding the neutral values and
    // this node's colours; null on a node that is not multi-layer.
    YFCurveNode* NewLayer(int id);
    void AddUserLock(int delta);
    // Delivers the merged event, and while callbacks stay enabled whatever the callbacks record
    // meanwhile; the first round goes first to last when asked.
    void DeliverEvents(bool firstToLast);
    void CallEachCallback(YFCurveNodeEvent* event, bool lastToFirst);
    void EndDelivery();

    // Channel selections: entry 0 enables the own curve, entry i child i, which reads from entry i on.
    static bool ChannelEnabled(const bool* channels, int entry) { return !channels || channels[entry]; }
    static const bool* ChannelsFrom(const bool* channels, int entry)
    {
        return channels ? channels + entry : nullptr;
    }
    // The time mapped through the node's time warp (its first value, in seconds).
    YTime WarpedTime(YTime time, bool candidate);
    // Candidates set on the layer's curves at a time already in this node's time.
    const double* SetSpecificLayerAt(YTime time, const double* values, int layerId);
    // The candidate values in output order (own, then one per child; three angles for a quaternion
    // node), up to kMaxLayerValues; returns their number.
    int TotalCandidateCount();
    // The rotation of one layer: its Euler matrix (node's order) or its quaternion.
    void LayerRotation(YgeRMatrix& matrix, YTime time, int* index);
    void LayerQuaternion(double* q, YTime time, int* index);
    void RestoreCandidateState(const YFCurveNodeCandidateState& state);

    void EvaluateTo(ValueSink& out, YTime time, int* index);
    void GeneralEvaluateTo(ValueSink& out, YTime time, int* index, bool candidate);
    bool CandidateCacheServes() const;
    void RotationEvaluateTo(ValueSink& out, YTime time, int* index, bool candidate);
    bool InterpolateRotation(double* angles, YTime time, int* index);
    void SpecificLayerTo(ValueSink& out, YTime time, int layerId, int* index, bool candidate);
    // Angles of children 0 to 2 read from their curves (0 where one is missing).
    void ChildAngles(double* out, YTime time);
    bool IsEulerShape();

    // The first (or last) key walk of KeyGetFirst and KeyGetLast.
    void InternalKeyGetEnd(YFCurveKey*& key, const bool* channels, bool withLayers, bool last);

    // File reading. Blocks nest at most kMaxRyxNesting deep below the reading's start (depth counts
    // the blocks entered); deeper channels and layers are skipped.
    static constexpr int kMaxRyxNesting = 100;
    struct RyxChildIndex;
    friend YFCurveNode* YFCurveNodeCreate(YRyx* file, YFCurveNode* parent, bool defaultsOnly, bool createMissing,
                                          bool colours);
    friend YFCurveNode* YFCurveNodeLayerCreate(YRyx* file, YFCurveNode* node, bool defaultsOnly);
    friend void YFCurveNodeCreateAll(YRyx* file, YFCurveNode* parent, bool defaultsOnly, bool createMissing,
                                     bool colours);
    void RyxReadBlock(YRyx* file, bool defaultsOnly, bool createMissing, bool colours, int depth);
    static YFCurveNode* RyxReadChannel(YRyx* file, YFCurveNode* parent, RyxChildIndex& index, bool defaultsOnly,
                                       bool createMissing, bool colours, int depth);
    static YFCurveNode* RyxReadLayer(YRyx* file, YFCurveNode* node, bool defaultsOnly, int depth);
    void RyxApplyTimeWarp(int nickNumber);
    void RyxCorrectLayerType(int sectionVersion);

    int mUseQuaternion = 0;
    NameInfo* mNameInfo = nullptr;
    int mFlags = kDefaultFlags;
    int mUseCount = 0; // users as time warp; also lowered when released as a next layer
    YFCurveInlineList<YFCurveNode*, 3> mChildren; // most parents hold X, Y and Z
    YFCurve* mFCurve = nullptr;
    YFCurveNode* mTimeWarp = nullptr;
    YFCurveNode* mNextLayer = nullptr;
    YFCurveNode* mObjectLayer = this;
    YFCurveNode* mTemplate = nullptr;
    YFCurveNode* mDataNode = nullptr;
    YFCurveNode* mParent = nullptr;
    int mLayerType = eLAYER_NONE;
    int mLayerId = 0;
    std::uint32_t mNodeUpdateId = 0; // wraps
    int mRotationOrder = 0;
    int mSpecificCandidateMethod = 1;
    int mTotalCandidateMethod = 1;
    double mCandidateTotalValue[4] = {0.0, 0.0, 0.0, 0.0};
    YTime mCandidateTotalTime = YTime::kPlusInfinity;
    CallbackList* mCallbacks = nullptr;
    int mUserLockCount = 0;
    std::unique_ptr<SearchIndex, SearchIndexDelete> mSearchIndex;

private:
    // A copy's own record, with the texts and type of the source's.
    YFCurveNode(const NameInfo& names, int layerType, int layerId);

    int mHoldCount = 0;
    bool mDestroyPending = false;
    bool mDestroying = false;
    bool mWarpInProgress = false; // a time-warp cycle maps the time once, not forever
    bool mParentHeard = false;
};

// Inline, so that a tree torn down gives each node and name record back without a call of its own:
// a node of the pool's size goes back to it, one of a derived class of another size to the heap.
inline void YFCurveNode::operator delete(void* node, std::size_t size)
{
    YSlabPool::FreeSized(node, size, sizeof(YFCurveNode));
}

inline void YFCurveNode::NameInfo::operator delete(void* record)
{
    YSlabPool::Free(record);
}

YFCurveNode* YFCurveNodeCreate(const char* name, const char* userName, const char* typeName, int layerType = 0,
                               int layerId = 0);
// The user name is the name, except for a time warp ("TimeWarp" data type), whose stays empty.
YFCurveNode* YFCurveNodeCreate(const char* name, YDataType* type, int layerType = 0, int layerId = 0);
YFCurveNode* YFCurveNodeCreate(YFCurveNode* templateNode);
// A node of the data type's layer type (2 for rotations, 3 for scalings, else 1) with one child per
// member when the type has more than one ("X", "Y", "Z", then " "). No curve is created.
YFCurveNode* FCurveNodeCreateFromDataType(YDataType* type, const char* name);

// The next "Channel" of the file object's current list, read into the parent's matching child (by
// data type for "T", "R" and "S", by name ignoring case, or by the name without a suffix in
// parentheses) or, when asked, into a new child; null when no channel is left. Channels that
// match nothing are skipped. Each call consumes one channel at least.
YFCurveNode* YFCurveNodeCreate(YRyx* file, YFCurveNode* parent, bool defaultsOnly, bool createMissing,
                               bool colours);
// Every "Channel" left in the current list, as YFCurveNodeCreate reads them one by one until it gives
// null, with the parent's children indexed once for the whole list rather than once per channel.
void YFCurveNodeCreateAll(YRyx* file, YFCurveNode* parent, bool defaultsOnly, bool createMissing, bool colours);
// One channel as a new root node.
YFCurveNode* YFCurveNodeCreate(YRyx* file, bool defaultsOnly, bool colours);
// The "LayerChannel" of the current list as the node's new next layer; null when there is none.
YFCurveNode* YFCurveNodeLayerCreate(YRyx* file, YFCurveNode* node, bool defaultsOnly);

} // namespace ryxsdk_600
