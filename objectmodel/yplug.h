// YPlug, the connection node of the object model: ordered source and destination connections held
// through handles, owned sub-plugs that mirror typed subsets of their owner's connections, listener
// notifications, postponed destruction; plus the plain plug classes YPlugList and YDataPlug.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "foundation/yarrayul.h"
#include "objectmodel/yevent.h"
#include "objectmodel/yhandle.h"
#include "objectmodel/yhandlelist.h"

namespace ryxsdk_600
{

class YObject;
class YPlug;
class YPlugFilter;
class YClassIdFilter;
class YWorld;

// The class definition record every plug class declares with its class id (see yplugfilter.h).
struct YClassDefinition
{
    int32_t* idVariable;      // the class's class-id word
    YClassDefinition* parent; // null for YPlug and the catch-all entry
    const char* name;         // "YPlug", ...
    YClassIdFilter* filter;   // made by the registration, null before
};

// Notification codes. Plugs send 0 to 17 and 23; objects and properties add the others.
enum yPlugAction : int32_t
{
    yRequestValidSrc = 0,
    yRequestValidDst = 1,
    yConnectSrcBegin = 2,
    yConnectDstBegin = 3,
    yConnectSrcEnd = 4,
    yConnectDstEnd = 5,
    yDisconnectSrcBegin = 6,
    yDisconnectDstBegin = 7,
    yDisconnectSrcEnd = 8,
    yDisconnectDstEnd = 9,
    yReplaceDstBegin = 10,
    yReplaceDstEnd = 11,
    yReplaceSrcBegin = 12,
    yReplaceSrcEnd = 13,
    yMoveSrcBegin = 14,
    yMoveSrcEnd = 15,
    yBeginChange = 16,
    yEndChange = 17,
    yDestruct = 23,
    // State notifications of objects (sent through PlugStateNotify with the object as plug).
    ySelected = 24,
    yUnselected = 25,
    yReselected = 26,
    yNameChanging = 27, // data: new name, old name; a zero answer refuses the rename
    yNameChanged = 28,  // data: new name, old name or null
    yPrefixChanging = 29,
};

// Connection type. Callers pass 0; the connect operation adds the one-way bit itself.
using yConnectionType = int32_t;
inline constexpr yConnectionType kConnectionOneWay = 2;

// Plug states asked of IsInState; objects give them meaning.
using yPlugState = int32_t;

// One connection: the peer's handle when the record was made, and the connection type.
struct YConnectionRecord
{
    int32_t serial;
    yConnectionType type;
    YHdlSlot* slot;

    int32_t GetSerial() const { return serial; }
    YHdlSlot* GetSlot() const { return slot; }
    HdlYPlug Handle() const { return HdlYPlug(serial, slot); }
    // The peer, or null once it was destroyed.
    YPlug* Resolve() const { return Handle().GetPlug(); }
    bool Names(const HdlYPlug& h) const { return serial == h.GetSerial() && slot == h.GetSlot(); }
};

namespace detail
{
using YConnectionList = YHandleList<YConnectionRecord>;
} // namespace detail

struct YPlugNotifyHandler;
struct YPlugListenerBook;

namespace detail
{
// What a plug holds only once it is connected, has sub-plugs or listeners: most plugs (the
// properties of a scene object) never do, so they carry a null pointer in their place.
struct YPlugLinks
{
    YConnectionList src;
    YConnectionList dst;
    // A plug has a sub-plug per filter asked for, rarely more than two.
    YArrayTemplate<YPlug*> subPlugs{2};
    YPlugNotifyHandler* listeners = nullptr;
    // Where listener nodes are found, made on the first registration on either side.
    YPlugListenerBook* book = nullptr;
    // The filter given by SetFilter; until then the plug has the catch-all filter.
    YPlugFilter* filter = nullptr;
    bool filterSet = false;

    // Made from slabs shared by the process: a scene makes several per node.
    static void* operator new(std::size_t size);
    static void operator delete(void* links);
};
} // namespace detail

// A stack record passed along when a plug hands a notification to its owner.
struct YPlugCallstack
{
    YPlugCallstack* previous;
    YPlug* plug;
};

// One node of a plug's listener list, newest first. The handle lets a notification under way skip a
// listener destroyed meanwhile; the node itself goes when the listener unregisters or dies.
struct YPlugNotifyHandler
{
    YPlug* listener;
    YPlugNotifyHandler* next;
    HdlYPlug handle;
    YPlugNotifyHandler* previous;
};

// A replacement under way, as objects record it.
struct YReplaceActionInfo
{
    YReplaceActionInfo(YPlug* plugArg = nullptr, YPlug* peerArg = nullptr, YPlug* replacementArg = nullptr,
                       bool srcSide = false)
        : plug(plugArg), peer(peerArg), replacement(replacementArg), sourceSide(srcSide ? 1 : 0)
    {
    }

    YPlug* plug;
    YPlug* peer;
    YPlug* replacement;
    int32_t sourceSide;
};

// How a plug's exact class handles data notifications: as YPlug does (its routing owner, or the
// listeners at the top), as YObject does (its entity, then as YPlug), or its own way (a class that
// overrides PlugDataNotify, or one that does not answer for itself).
enum class yDataNotifyKind : uint8_t
{
    Own,
    Plug,
    Object,
};

// The answer of a plug whose class C answers for itself: its kind when C is the exact class, else
// Own, since a class below C may override PlugDataNotify.
template <class C> yDataNotifyKind YPlugDataNotifyKindOf(const C& plug)
{
    using Notify = decltype(&C::PlugDataNotify);
    constexpr yDataNotifyKind kind =
        std::is_same_v<Notify, int (YPlug::*)(YPlugCallstack*, yPlugAction, YPlug*, void*, void*, int)>
            ? yDataNotifyKind::Plug
        : std::is_same_v<Notify, int (YObject::*)(YPlugCallstack*, yPlugAction, YPlug*, void*, void*, int)>
            ? yDataNotifyKind::Object
            : yDataNotifyKind::Own;
    if constexpr (kind == yDataNotifyKind::Own)
        return kind;
    else
        return typeid(plug) == typeid(C) ? kind : yDataNotifyKind::Own;
}

// Declares the class information of a plug class: its class-id word, its definition and the five
// per-class queries. Group queries are declared by the root of each class group.
#define YPLUG_CLASS_INFO_DECLARE()                                                                           \
public:                                                                                                      \
    static int32_t ClassId;                                                                                  \
    static YClassDefinition ClassDefinition;                                                                 \
    static int GetClassID() { return ClassId; }                                                              \
    bool Is(int classId) const override;                                                                     \
    int GetClassId() const override;                                                                         \
    const char* GetClassIdName() const override;                                                             \
    YClassDefinition* GetClassDefinition() const override;                                                   \
    yDataNotifyKind GetDataNotifyKind() const override;

// Defines them for a class with a parent class. The definition is constant-initialised, so it is
// complete before any static initialiser runs; the id is filled in by the ordered registration.
#define YPLUG_CLASS_INFO_DEFINE(Class, Parent)                                                               \
    int32_t Class::ClassId = 0;                                                                              \
    YClassDefinition Class::ClassDefinition = {&Class::ClassId, &Parent::ClassDefinition, #Class, nullptr};  \
    bool Class::Is(int classId) const                                                                        \
    {                                                                                                        \
        return classId == ClassId || Parent::Is(classId);                                                    \
    }                                                                                                        \
    int Class::GetClassId() const                                                                            \
    {                                                                                                        \
        return ClassId;                                                                                      \
    }                                                                                                        \
    const char* Class::GetClassIdName() const                                                                \
    {                                                                                                        \
        return ClassDefinition.name;                                                                         \
    }                                                                                                        \
    YClassDefinition* Class::GetClassDefinition() const                                                      \
    {                                                                                                        \
        return &ClassDefinition;                                                                             \
    }                                                                                                        \
    yDataNotifyKind Class::GetDataNotifyKind() const                                                         \
    {                                                                                                        \
        return YPlugDataNotifyKindOf(*this);                                                                 \
    }

class YPlug : public ICallback
{
public:
    // Direction bits of the flags.
    enum yDirection : uint32_t
    {
        yDirectionSrc = 1,    // accepts sources
        yDirectionDst = 2,    // accepts destinations
        yDirectionOneWay = 4, // a connection into it is recorded on its side only
    };
    // Type bit of the flags.
    enum yType : uint32_t
    {
        yTypePlain = 0,
        yTypeSubPlug = 8,
    };
    static constexpr uint32_t kFlagMadeSubPlug = 0x10;
    static constexpr uint32_t kFlagDestroyPending = 0x10000;
    // A registered class's filter is kept as its class id (plus 2, 0 for none) in the top bits,
    // so that a plug given one needs no links for it; GetFlags leaves these bits out.
    static constexpr int kFilterIdShift = 20;
    static constexpr uint32_t kFilterIdMask = 0xFFF00000u;

    YPlug();
    ~YPlug() override;
    YPlug(const YPlug&) = delete;
    YPlug& operator=(const YPlug&) = delete;

    // --- virtual operations, in slot order ---
    void* IQuery(uint32_t interfaceId, int param) override;
    // Destroys the plug, or marks it for destruction when a disconnection is under way on it.
    void Destroy(int param) override;
    virtual void Construct(YWorld* world);
    virtual void Destruct();

    static int32_t ClassId;
    static YClassDefinition ClassDefinition;
    static int GetClassID() { return ClassId; } // the same word as GetClassId, without an instance
    virtual bool Is(int classId) const;
    virtual int GetClassId() const;
    virtual const char* GetClassIdName() const;
    virtual YClassDefinition* GetClassDefinition() const;
    virtual int GetClassGroupId() const;
    virtual const char* GetClassGroupName() const;

    virtual YPlug* SubPlugInstanciate(YPlugFilter* filter);
    virtual bool IsInReplace(YPlug* a, YPlug* b);
    virtual bool IsInState(yPlugState state);
    virtual int PlugDataNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, void* data1,
                               void* data2, int value);
    virtual int PlugStateNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, void* data1,
                                void* data2, int value);
    // Routes a connection notification; the result answers validity requests (0 refuses).
    virtual int PlugNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, int index, YPlug* peer,
                           yConnectionType type, YPlug* other);
    virtual bool SetOwnerPlug(YPlug* owner);
    virtual int GetOwnedPlugCount();
    virtual YPlug* GetOwnedPlug(int index);
    virtual bool ConnectOwnedPlug(YPlug* plug);
    virtual bool DisconnectOwnedPlug(YPlug* plug);
    virtual void BeginChange();
    virtual void EndChange();
    virtual void DisconnectBegin() {}
    virtual void DisconnectEnd() {}
    virtual void ConnectBegin() {}
    virtual void ConnectEnd() {}
    virtual bool ValidateConnections() { return true; }
    // How this plug's exact class handles data notifications (YPlugDataNotifyKindOf): a property
    // set skips them when they would reach no one.
    virtual yDataNotifyKind GetDataNotifyKind() const;

    // --- lifetime ---
    YHdlSlot* GetHdlSlot() const { return m_slot; }
    // Disconnects everything (not for a sub-plug, whose records only mirror its owner's) and removes
    // the sub-plugs, destroying those made by SubPlugGetOrCreate.
    void InternalClear();
    int GetPostponedDestroyCount() const { return m_postponedDepth; }
    // Link blocks alive in the process: what plugs with connections, sub-plugs, listeners or an
    // unregistered filter weigh beyond their own size.
    static int GetLinksInUse();
    // Destroy was called while destruction was postponed: the plug goes when the last hold ends.
    bool IsDestroyPending() const { return (m_flags & kFlagDestroyPending) != 0; }
    void SetPostponedDestroyCount(int depth);
    void PostponedDestroyBegin()
    {
        if (m_postponedDepth < INT32_MAX) m_postponedDepth++;
    }
    // An unmatched end must not take the depth below 0, where the plug could never be destroyed.
    void PostponedDestroyEnd()
    {
        if (m_postponedDepth <= 0) return;
        if (--m_postponedDepth == 0 && (m_flags & kFlagDestroyPending)) Destroy(0);
    }

    uint32_t GetFlags() const { return m_flags & ~kFilterIdMask; }
    uint32_t GetDirection() const { return m_flags & 7u; }
    void SetDirection(uint32_t direction);
    bool IsSubPlug() const { return (m_flags & yTypeSubPlug) != 0; }
    // The owner that notifications are passed to; null when they go to the listeners.
    YPlug* RoutingOwner() const { return IsMadeSubPlug() ? nullptr : GetOwnerPlug(); }

    // --- owner and sub-plugs ---
    // Null once the owner was destroyed: an owned plug held past its owner's end is left without one.
    YPlug* GetOwnerPlug() const
    {
        return m_ownerSlot && m_ownerSlot->serial == m_ownerSerial ? m_ownerSlot->link.plug : nullptr;
    }
    // The catch-all filter (YPlug_GetFilter (-1)) until SetFilter gives another.
    YPlugFilter* GetFilter() const;
    void SetFilter(YPlugFilter* filter, yType type);
    void SubPlugAdd(YPlug* plug);
    void SubPlugRemove(YPlug* plug);
    YPlug* SubPlugFind(YPlugFilter* filter);
    YPlug* SubPlugGetOrCreate(YPlugFilter* filter);
    void SubPlugFill(YPlug* subPlug);
    void SubPlugRemoveAll();
    int GetSubPlugCount() const { return m_links ? m_links->subPlugs.GetCount() : 0; }
    YPlug* GetSubPlug(int index) const
    {
        return m_links && m_links->subPlugs.ValidateIndex(index) ? m_links->subPlugs[index] : nullptr;
    }

    // --- validity ---
    bool IsValidSrc(YPlug* peer, yConnectionType type);
    bool IsValidDst(YPlug* peer, yConnectionType type);
    bool RequestValidSrc(YPlug* peer, yConnectionType type);
    bool RequestValidDst(YPlug* peer, yConnectionType type);

    // --- connecting ---
    bool ConnectSrc(YPlug* source, yConnectionType type = 0);
    bool ConnectDst(YPlug* destination, yConnectionType type = 0);
    bool ConnectSrcAt(int index, YPlug* source, yConnectionType type = 0);
    bool ConnectDstAt(int index, YPlug* destination, yConnectionType type = 0);
    static bool ConnectPlug(YPlug* source, YPlug* destination, yConnectionType type = 0);
    static bool ConnectAt(YPlug* source, int sourceIndex, YPlug* destination, int destinationIndex,
                          yConnectionType type = 0);
    // Connects source to destination, the new records in front of those naming beforeDst (in the
    // source's destinations) and beforeSrc (in the destination's sources); appended when null.
    static bool UserConnectBefore(YPlug* source, YPlug* beforeDst, YPlug* destination, YPlug* beforeSrc,
                                  yConnectionType type);
    static bool InternalConnectBefore(YPlug* source, YPlug* beforeDst, YPlug* destination, YPlug* beforeSrc,
                                      yConnectionType type);

    // --- disconnecting ---
    bool DisconnectSrc(YPlug* source);
    bool DisconnectDst(YPlug* destination);
    bool DisconnectSrcAt(int index);
    bool DisconnectDstAt(int index);
    void DisconnectAllSrc();
    void DisconnectAllSrc(int classId);
    void DisconnectAllDst();
    void DisconnectAllDst(int classId);
    static bool DisconnectPlug(YPlug* source, YPlug* destination);

    // --- replacing and moving ---
    bool ReplaceSrcAt(int index, YPlug* plug);
    bool ReplaceDstAt(int index, YPlug* plug);
    bool ReplaceInSrc(YPlug* oldSource, YPlug* newSource, int index);
    bool ReplaceInDst(YPlug* oldDestination, YPlug* newDestination, int index);
    // Sends the replace notifications of one step; code says begin (10 or 12) or end (11 or 13).
    static bool EmitReplaceNotify(YPlug* destination, YPlug* source, yPlugAction code, YPlug* replacement);
    bool MoveSrcAt(int from, int to);
    bool MoveSrcAt(YPlug* plug, YPlug* target);
    bool SwapSrc(int a, int b);
    bool InternalMoveSrcBefore(int from, int before);

    // --- queries ---
    bool IsConnectedSrc(YPlug* plug) const;
    bool IsConnectedDst(YPlug* plug) const;
    int FindSrcIndexFromOwnerPlugIndex(YPlug* owner, int index) const;
    int FindDstIndexFromOwnerPlugIndex(YPlug* owner, int index) const;
    // This plug's own lists; the peer at an index resolved (null when out of range or destroyed).
    int GetSrcCount() const { return m_links ? m_links->src.Count() : 0; }
    int GetDstCount() const { return m_links ? m_links->dst.Count() : 0; }
    YPlug* GetSrc(int index) const;
    YPlug* GetDst(int index) const;
    const YConnectionRecord* GetSrcRecord(int index) const;
    const YConnectionRecord* GetDstRecord(int index) const;
    // Typed lists: -1 and YPlug's id read the own lists, any other id the lists of the sub-plug for
    // that class (made on the first read of a list that is not empty). An id with no registered
    // class has empty lists.
    int GetSrcCount(int classId);
    YPlug* GetSrc(int classId, int index);
    // The edit stamp of that class's source list (YHandleList::EditStamp).
    uint64_t GetSrcEditStamp(int classId);
    int GetDstCount(int classId);
    YPlug* GetDst(int classId, int index);

    // --- listeners ---
    YPlugNotifyHandler* RegisterNotify(YPlug* listener);
    void RemoveNotify(YPlug* listener);
    YPlugNotifyHandler* GetNotifyHandlers() const { return m_links ? m_links->listeners : nullptr; }
    // Call the listeners of the list from node, oldest registration first.
    static int PlugNotifyHandler(YPlugNotifyHandler* node, YPlugCallstack* callstack, yPlugAction action,
                                 YPlug* plug, int index, YPlug* peer, yConnectionType type, YPlug* other);
    static int PlugStateNotifyHandler(YPlugNotifyHandler* node, YPlugCallstack* callstack, yPlugAction action,
                                      YPlug* plug, void* data1, void* data2, int value);
    static int PlugDataNotifyHandler(YPlugNotifyHandler* node, YPlugCallstack* callstack, yPlugAction action,
                                     YPlug* plug, void* data1, void* data2, int value);

private:
    bool IsMadeSubPlug() const { return (m_flags & kFlagMadeSubPlug) != 0; }
    void SetOwnerHandle(const HdlYPlug& owner)
    {
        m_ownerSlot = owner.GetSlot();
        m_ownerSerial = owner.GetSerial();
    }
    YPlugListenerBook& Book();
    void UnlinkListenerNode(YPlugNotifyHandler* node);
    // Frees the nodes of this plug's list that name the listener.
    void ForgetListener(YPlug* listener);
    // On destruction: frees this plug's nodes and those naming it in other plugs' lists.
    void DropListenerNodes();
    // The lists as they stand (empty ones while the plug has no links), and the links, made on
    // first use for a change.
    const detail::YConnectionList& List(bool sources) const;
    const detail::YConnectionList& Src() const { return List(true); }
    const detail::YConnectionList& Dst() const { return List(false); }
    detail::YPlugLinks& Links();
    // The filter that decides which peers the plug accepts; null accepts every peer, as the
    // catch-all filter does.
    YPlugFilter* AcceptingFilter() const;
    int FindIndexFromOwnerPlugIndex(YPlug* owner, int index, bool sources) const;
    // The sub-plug that reads a class's sources or destinations; null, for empty answers, while
    // there is none and the own list is empty.
    YPlug* TypedSubPlug(int classId, bool sources);
    void DisconnectAllOf(bool sources, YPlugFilter* only, bool filtered);
    bool ReplaceIn(bool sources, YPlug* oldPeer, YPlug* newPeer, int index);

    // The owner's handle is kept as its slot and serial apart, so that the plug's last word is free
    // for a derived class's first member (a property's flags).
    YHdlSlot* m_slot;
    YHdlSlot* m_ownerSlot = nullptr;
    // Connections, sub-plugs, listeners and a filter other than the catch-all; null until the plug
    // first has any.
    detail::YPlugLinks* m_links;
    int32_t m_ownerSerial = 0;
    uint32_t m_flags;
    // Kept in a word of its own: a nesting depth that wrapped to 0 would delete a plug still in use.
    int32_t m_postponedDepth;
};

// Keeps a plug alive to the end of a scope whose notifications may ask to destroy it: a Destroy
// called meanwhile takes effect when the scope ends, the plug first, then its owners. The owners
// are held too, since a plug embedded in its owner dies with it.
class YPlugHold
{
public:
    static constexpr int kLevels = 4; // the plug and its owners up to this depth

    explicit YPlugHold(YPlug* plug);
    ~YPlugHold();
    YPlugHold(const YPlugHold&) = delete;
    YPlugHold& operator=(const YPlugHold&) = delete;

    // Raises the postponed-destroy depth of the plug and its owners and hands each to push.
    template <class Push> static void Take(YPlug* plug, Push&& push)
    {
        for (int level = 0; plug && level < kLevels; level++, plug = plug->GetOwnerPlug())
        {
            plug->PostponedDestroyBegin();
            push(HdlYPlug(plug));
        }
    }
    // Lowers it again, for a plug still alive.
    static void Release(const HdlYPlug& held)
    {
        if (YPlug* plug = held.GetPlug()) plug->PostponedDestroyEnd();
    }

private:
    HdlYPlug m_held[kLevels];
    int m_count;
};

// A plain list of connections; entities read the sources of one made with direction 5.
class YPlugList : public YPlug
{
    YPLUG_CLASS_INFO_DECLARE()
};

// The typed view of a plug list.
template <class T> class YPlugListTemplate : public YPlugList
{
public:
    // The source at index, null when out of range or destroyed.
    T* Get(int index) const { return static_cast<T*>(GetSrc(index)); }
    // The source at index among the sources of a class.
    T* Get(int index, int classId) { return static_cast<T*>(GetSrc(classId, index)); }
};

// A plug class of its own that adds nothing.
class YDataPlug : public YPlug
{
    YPLUG_CLASS_INFO_DECLARE()
};

} // namespace ryxsdk_600
