// YRyxTakeNodeContainer: the base of every animatable SDK object, with its takes. Take 0 is the
// "Default" take, whose curves mirror the object's property values: the container writes property
// values into them, and callbacks on them write curve values back into the properties. Later takes
// start as copies of the default take.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/yarrayul.h"
#include "foundation/yerror.h"
#include "foundation/ytime.h"
#include "objectmodel/yhandle.h"
#include "objectmodel/yryxobject.h"

namespace ryxsdk_600
{

class YDataType;
class YFCurve;
struct YFCurveEvent;
class YFCurveNode;
class YProperty;
class YRyxTakeNode;
class YRyxTakeNodeContainer;

// One default-take curve and the property member it writes into; owned by the container's list.
struct YRyxDefaultTakeCallback
{
    YProperty* property;
    int member; // 0 for a single value
    YFCurve* curve;
    YRyxTakeNodeContainer* container;
    // Guards property: a property destroyed while its curve lives is no longer written.
    HdlYPlug propertyHandle;
    // Its index in the container's list, so that it is found there without a search or an index.
    std::size_t place = std::size_t(-1);

    // Carved from a shared slab pool: a default take makes one per curve.
    static void* operator new(std::size_t size);
    static void operator delete(void* record);
};

// Registered on default-take curves with its record as data: a new default value goes into the
// record's property member, and the curve's destruction frees the record.
void DefaultTakeValueChangedCallback(YFCurve* curve, YFCurveEvent* event, void* record);
// What that callback writes into the property member when the curve's value is set to value.
void YRyxWriteDefaultTakeValue(YProperty* property, int member, double value);

class YRyxTakeNodeContainer : public YRyxObject
{
public:
    // Errors go to the owner's record (not owned; may be null). No take exists until Init.
    YRyxTakeNodeContainer(YRyxSdkManager& manager, const char* name, YError* error);
    YRyxTakeNodeContainer(const YRyxTakeNodeContainer&) = delete;
    // The base's names and a copy of every take of the source, with its current index; the
    // default-take callbacks are not copied.
    YRyxTakeNodeContainer& operator=(const YRyxTakeNodeContainer& source);

    // Deletes the object, or, while one of its own operations is running (its call-outs may
    // destroy it), when that operation ends. Owners destroy containers this way, after Destruct.
    void Destroy();

    // --- virtual operations ---
    // Appends every property of the property handler, in order, to a YArrayTemplate<YProperty*>.
    void FillPropertyList(void* list) override;
    // Destroys the take nodes (last first), then unregisters the default-take callbacks.
    ~YRyxTakeNodeContainer() override;
    void PropertyAdded(YRyxUserProperty* property) override;
    void PropertyRemoved(YRyxUserProperty* property) override;
    // A failure ("Index out of range", "Unknown take node name") makes take 0 current.
    virtual bool SetCurrentTakeNode(int index);
    // The first take of exactly that name.
    virtual bool SetCurrentTakeNode(const char* name);
    // Widens start and stop to the keys of the current take; false, with both unchanged, when
    // there is no current take or it has no key.
    virtual bool GetAnimationInterval(YTime& start, YTime& stop);
    // Fills a new take's channel tree; called for the first take only (later ones are copies).
    virtual void AddChannels(YRyxTakeNode* take) = 0;
    // Makes the user property that stands for a property of the handler (through the manager).
    virtual YRyxUserProperty* CreateYRyxUserProperty(YProperty* property) = 0;
    // The channel that animates the property of that name (YRyxTakeChannelName here).
    virtual const char* GetTakeChannelName(const char* propertyName) const;

    // --- construction ---
    // Creates the "Default" take and makes it current; derived constructors call it.
    void Init();
    // Init for a constructor that made its property object first: when Init finds no memory, that
    // object goes before the exception leaves (no destructor runs for an object never made).
    template <class Properties> void InitOrDropProperties(Properties* properties)
    {
        try
        {
            Init();
        }
        catch (...)
        {
            properties->ForgetOwner();
            properties->Destroy(0);
            throw;
        }
    }
    // Destroys every take, then Init.
    void Reset();

    // --- takes ---
    int GetTakeNodeCount() const { return m_takeNodes.GetCount(); }
    // Null and "Take node does not exist" outside 0 .. count - 1.
    YRyxTakeNode* GetTakeNode(int index);
    const char* GetTakeNodeName(int index);
    // Take 0; null, without an error, when there is none.
    YRyxTakeNode* GetDefaultTakeNode() const;
    // Null and "Take node does not exist" when the current index names no take.
    YRyxTakeNode* GetCurrentTakeNode();
    const char* GetCurrentTakeNodeName();
    int GetCurrentTakeNodeIndex() const { return m_currentTake; }
    // A copy of the default take under the name, or the first take filled by AddChannels; the
    // current take stays. Null and "Take node already exists" for a name taken exactly.
    YRyxTakeNode* CreateTakeNode(const char* name);
    // Take 0 cannot go. Removing a take below the current one lowers the current index by one;
    // removing the current take makes the one before it current.
    bool RemoveTakeNode(int index);
    bool RemoveTakeNode(const char* name);
    // True when the channel has a key in a take other than take 0.
    bool IsChannelAnimated(const char* first, const char* second, const char* third);
    bool IsChannelAnimated(const char* first, const char* second, YDataType* type);
    bool IsChannelAnimated(const char* first, const char* second, std::nullptr_t)
    {
        return IsChannelAnimated(first, second, static_cast<const char*>(nullptr));
    }

    // --- properties and channels ---
    // Gives every property of the handler that has no user property yet one, attached to this
    // object with the handler set.
    void PublishProperties();
    // Makes the property's channel in the take (member channels "X", "Y", "Z", "toto" for a
    // vector or colour, none for a property of more than four members), registers the default
    // take's curves and writes the property's value into them. Nothing when the channel exists.
    void CreateChannelsForProperty(YProperty* property, YRyxTakeNode* take);
    // Writes every property's value into its channel of the default take; readers call it after
    // loading an object's properties.
    void UpdateDefaultTakeFromProperties();
    // Writes an animatable user property's default value into its channel of the current take
    // and of the default take.
    void PropertyDefaultValueChanged(YRyxUserProperty* property);

    // --- default-take callbacks ---
    // Nothing unless both pointers are given.
    void RegisterDefaultTakeCallback(YProperty* property, int member, YFCurve* curve);
    // Nothing for null or a record not listed; otherwise frees it and nulls the caller's pointer.
    void UnregisterDefaultTakeCallback(YRyxDefaultTakeCallback*& record);
    void UnregisterAllDefaultTakeCallback();
    // Counts those of a default take not built yet as well (it is built).
    int GetDefaultTakeCallbackCount() const;

    // A channel of a default take not built yet, as the derived class keeps it: its curve values
    // (with members: the three member curves', the channel having no curve of its own; without:
    // its own curve's, the channel having no members).
    struct DeferredChannel
    {
        double* values = nullptr;
        bool members = false;
        bool found = true;
    };

    // True once Destroy was asked while the object was held (it goes when the hold ends), and
    // while it is being deleted.
    bool IsDestroyPending() const { return m_destroyPending || m_destroying; }
    // How many destroys of held objects were put off, by any object: while this stays, no held
    // object became destroy-pending, so a watch over many need not look at each again.
    static uint64_t DeferredDestroyCount() { return s_deferredDestroys.load(std::memory_order_relaxed); }

    // Keeps the container alive across a call-out; a Destroy meanwhile takes effect at the end.
    class Hold
    {
    public:
        explicit Hold(YRyxTakeNodeContainer* container) : m_container(container)
        {
            ++m_container->m_holdCount;
        }
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        YRyxTakeNodeContainer* m_container;
    };

protected:
    // PublishProperties going on from the handler's property at index first, as its walk would
    // after something changed the user properties, the handler's list or a binding (first 0 is
    // PublishProperties itself).
    void PublishPropertiesFrom(int first);

    // Replaces the own takes by a copy of every take of the source, with its current index; the
    // names and the default-take callbacks are not copied.
    void CopyTakeNodes(const YRyxTakeNodeContainer& source);

    // --- a default take built at its first request ---
    // Asked instead of AddChannels when the first take is made: true leaves its channel tree
    // unbuilt, the derived class keeping what it needs to build it later exactly as AddChannels
    // would have built it now. Anything that reaches the tree (the take's GetYFCurveNode and its
    // lookups, a copy) builds it first.
    virtual bool DeferDefaultChannels() { return false; }
    // Builds the deferred tree (its root is there) as AddChannels would have, with the values
    // kept since.
    virtual void BuildDeferredChannels(YRyxTakeNode* /*take*/) {}
    // Where the unbuilt tree would find a channel of that name (FindRecursive from its root): the
    // kept values of a channel the derived class follows itself, or no values and whether the
    // tree has the channel at all. A channel found without values makes the caller build the tree.
    virtual DeferredChannel FindDeferredChannel(const char* /*name*/) { return DeferredChannel(); }
    // Asked when an animatable user property's channel, missing from the unbuilt tree, is to be
    // made there: true when the derived class keeps it instead (FindDeferredChannel then finds
    // it, with values), to be built with the tree as it would have been made now.
    virtual bool KeepDeferredChannel(YRyxUserProperty* /*property*/, const char* /*name*/) { return false; }
    // Whether a take copied from the unbuilt default take is built from the kept state; if not,
    // the default take is built and cloned.
    virtual bool CopiesFromKeptState() const { return true; }
    // RegisterDefaultTakeCallback for a property taken earlier, with the handle taken then.
    void RegisterDefaultTakeCallback(YProperty* property, const HdlYPlug& handle, int member, YFCurve* curve);
    // True while the default take's tree is not built.
    bool IsDefaultTakeDeferred() const { return DeferredDefaultTake() != nullptr; }

private:
    friend class YRyxTakeNode;
    // PropertyAdded for a property with something to make: one not bound yet, or animatable.
    [[gnu::noinline]] void PropertyAddedMade(YRyxUserProperty* userProperty);
    // The take node's first request of its deferred tree.
    void BuildDeferredDefaultTake(YRyxTakeNode* take);
    // The default take when its tree is not built yet; null otherwise.
    YRyxTakeNode* DeferredDefaultTake() const;
    // The channel of take index where a FindRecursive of the name from its root would find it. For
    // an unbuilt tree: its kept values in deferred (then null is answered), or, for a channel the
    // tree holds without kept values, the channel of the tree built now.
    YFCurveNode* FindTakeChannel(int index, const char* name, DeferredChannel& deferred);
    // A user property's value written into the channel of that name of an unbuilt take, the tree
    // left unbuilt: true when the channel is one the tree keeps values of (and the write adds no
    // curve), or one it lacks and that is not to be made. False for a built take, and when the
    // tree is to be built for the write.
    bool WroteIntoKept(YRyxTakeNode* take, YRyxUserProperty* userProperty, const char* channelName,
                       bool missingIsMade);
    void SetError(const char* text);
    // The index of the first take of exactly that name; -1 when none (or for null).
    int FindTakeNodeIndex(const char* name) const;
    // The last takes first, until keep are left.
    void DestroyAllTakeNodes(int keep = 0);
    bool RemoveTakeNodeAt(int index);
    // Finds or makes a user property's channel in take index; registers the default take's curves
    // of a channel made there.
    YFCurveNode* UserPropertyChannel(YRyxUserProperty* property, int index);

    YArrayTemplate<YRyxTakeNode*> m_takeNodes;
    // The first take of each name, made at the first search of a long list (a search per take of
    // a file's thousands would grow with their square); dropped when a take goes or the list is
    // replaced, made again after any take node's rename.
    struct TakeNameIndex;
    mutable std::unique_ptr<TakeNameIndex> m_takeNames;
    // Where a record stands among m_callbacks; the largest size_t when it is not listed.
    std::size_t FindCallback(const YRyxDefaultTakeCallback* record) const;

    // The records in no particular order; each knows its place.
    std::vector<YRyxDefaultTakeCallback*> m_callbacks;
    int m_currentTake;
    YError* m_error;
    int m_holdCount = 0;
    bool m_destroyPending = false;
    bool m_destroying = false;
    static inline std::atomic<uint64_t> s_deferredDestroys{0};
};

} // namespace ryxsdk_600
