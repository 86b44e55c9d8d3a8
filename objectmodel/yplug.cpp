// Plugs: connection lists, sub-plugs, notifications, postponed destruction, replacing and moving.
#include "objectmodel/yplug.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "objectmodel/yplugfilter.h"
#include "objectmodel/yslabpool.h"

namespace ryxsdk_600
{

// ---------------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------------

namespace
{

// Owner chains are short; a longer walk can only be a cycle of owners.
constexpr int kMaxOwnerHops = 64;

// Holds back the destruction of plugs and their owners for a scope: a Destroy called meanwhile
// takes effect when the hold ends, so no operation goes on with a plug deleted under it. The first
// few plugs are kept inline, so a connection allocates nothing for its holds.
class DestroyHold
{
public:
    DestroyHold() = default;
    DestroyHold(const DestroyHold&) = delete;
    DestroyHold& operator=(const DestroyHold&) = delete;
    ~DestroyHold()
    {
        for (int i = 0; i < m_inline; i++)
            YPlugHold::Release(m_first[i]);
        for (const HdlYPlug& h : m_more)
            YPlugHold::Release(h);
    }
    void Add(YPlug* plug)
    {
        YPlugHold::Take(plug,
                        [this](const HdlYPlug& h)
                        {
                            if (m_inline < kInline)
                                m_first[m_inline++] = h;
                            else
                                m_more.push_back(h);
                        });
    }

private:
    static constexpr int kInline = 8;

    HdlYPlug m_first[kInline];
    int m_inline = 0;
    std::vector<HdlYPlug> m_more;
};

// A list that keeps its first few entries inline: a plug has few sub-plugs, and a connection made
// or undone then allocates nothing for its lists of them.
template <class T, int N> class ShortList
{
public:
    void push_back(const T& value)
    {
        if (m_heap.empty() && m_count < N)
        {
            m_inline[m_count++] = value;
            return;
        }
        if (m_heap.empty()) m_heap.assign(m_inline, m_inline + m_count);
        m_heap.push_back(value);
    }
    T* begin() { return m_heap.empty() ? m_inline : m_heap.data(); }
    T* end() { return begin() + size(); }
    const T* begin() const { return m_heap.empty() ? m_inline : m_heap.data(); }
    const T* end() const { return begin() + size(); }
    std::size_t size() const { return m_heap.empty() ? std::size_t(m_count) : m_heap.size(); }

private:
    T m_inline[N];
    int m_count = 0;
    std::vector<T> m_heap;
};

struct SubPlugMark
{
    HdlYPlug handle;
    int position; // -1: marked, left out
};

constexpr int kInlineSubPlugs = 4;
using SubPlugHandles = ShortList<HdlYPlug, kInlineSubPlugs>;
using SubPlugMarks = ShortList<SubPlugMark, kInlineSubPlugs>;

SubPlugHandles SnapshotSubPlugs(YPlug* plug)
{
    SubPlugHandles subs;
    for (int i = 0; i < plug->GetSubPlugCount(); i++)
        subs.push_back(HdlYPlug(plug->GetSubPlug(i)));
    return subs;
}

YConnectionRecord RecordFor(YPlug* peer, yConnectionType type)
{
    HdlYPlug h(peer);
    return YConnectionRecord{h.GetSerial(), type, h.GetSlot()};
}

// The last record naming the peer. A plug letting all its peers go walks its list from the end and
// meets each as the last record: a long list then builds no index only to be emptied.
int FindLastNaming(const detail::YConnectionList& list, const HdlYPlug& peer)
{
    const int last = list.Count() - 1;
    if (last >= 0 && list.At(last).Names(peer)) return last;
    return list.FindLast(peer);
}

bool SameRecord(const YConnectionRecord& a, const YConnectionRecord& b)
{
    return a.serial == b.serial && a.slot == b.slot && a.type == b.type;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Class information
// ---------------------------------------------------------------------------------------------

int32_t YPlug::ClassId = 2;
YClassDefinition YPlug::ClassDefinition = {&YPlug::ClassId, nullptr, "YPlug", nullptr};

bool YPlug::Is(int classId) const
{
    return classId == ClassId;
}

int YPlug::GetClassId() const
{
    return ClassId;
}

const char* YPlug::GetClassIdName() const
{
    return ClassDefinition.name;
}

YClassDefinition* YPlug::GetClassDefinition() const
{
    return &ClassDefinition;
}

yDataNotifyKind YPlug::GetDataNotifyKind() const
{
    return YPlugDataNotifyKindOf(*this);
}

int YPlug::GetClassGroupId() const
{
    return 2;
}

const char* YPlug::GetClassGroupName() const
{
    return "";
}

YPLUG_CLASS_INFO_DEFINE(YPlugList, YPlug)
YPLUG_CLASS_INFO_DEFINE(YDataPlug, YPlug)

YPlugHold::YPlugHold(YPlug* plug) : m_count(0)
{
    Take(plug, [this](const HdlYPlug& h) { m_held[m_count++] = h; });
}

YPlugHold::~YPlugHold()
{
    for (int i = 0; i < m_count; i++)
        Release(m_held[i]);
}

// ---------------------------------------------------------------------------------------------
// Lifetime
// ---------------------------------------------------------------------------------------------

YPlug::YPlug()
    : m_slot(nullptr), m_links(nullptr), m_flags(yDirectionSrc | yDirectionDst),
      m_postponedDepth(0)
{
    YPlug_RegisterObjectModelClasses();
    m_slot = HdlPlugSlotTake(this);
}

YPlug::~YPlug()
{
    // Nothing done while clearing may destroy this plug a second time.
    m_postponedDepth = 1;
    m_flags &= ~kFlagDestroyPending;
    // Without links (most properties) there is nothing to clear, no listener and no block.
    if (m_links) InternalClear();
    // A made sub-plug destroyed by anyone but its owner leaves the owner's list.
    if (IsMadeSubPlug())
        if (YPlug* owner = GetOwnerPlug()) owner->SubPlugRemove(this);
    if (m_links) DropListenerNodes();
    HdlPlugSlotGiveBack(this, m_slot);
    delete m_links;
    m_links = nullptr;
}

YPlugFilter* YPlug::GetFilter() const
{
    if (m_flags & kFilterIdMask) return YPlug_GetFilter(int((m_flags & kFilterIdMask) >> kFilterIdShift) - 2);
    return m_links && m_links->filterSet ? m_links->filter : YPlug_GetFilter(kClassIdAny);
}

YPlugFilter* YPlug::AcceptingFilter() const
{
    if (m_flags & kFilterIdMask) return YPlug_GetFilter(int((m_flags & kFilterIdMask) >> kFilterIdShift) - 2);
    return m_links && m_links->filterSet ? m_links->filter : nullptr;
}

const detail::YConnectionList& YPlug::List(bool sources) const
{
    static const detail::YConnectionList empty;
    if (!m_links) return empty;
    return sources ? m_links->src : m_links->dst;
}

namespace
{
// Made on first use and kept to the end: a plug may go at any time, from any thread.
YSlabPool& LinksPool()
{
    static YSlabPool* const pool = new YSlabPool(sizeof(detail::YPlugLinks), alignof(detail::YPlugLinks), true);
    return *pool;
}
std::atomic<int> gLinksInUse{0};
} // namespace

int YPlug::GetLinksInUse()
{
    return gLinksInUse.load(std::memory_order_relaxed);
}

// Never derived from: the size asked is always the pool's.
void* detail::YPlugLinks::operator new(std::size_t)
{
    void* links = LinksPool().Allocate();
    if (!links) throw std::bad_alloc();
    gLinksInUse.fetch_add(1, std::memory_order_relaxed);
    return links;
}

void detail::YPlugLinks::operator delete(void* links)
{
    gLinksInUse.fetch_sub(1, std::memory_order_relaxed);
    YSlabPool::Free(links);
}

detail::YPlugLinks& YPlug::Links()
{
    if (!m_links) m_links = new detail::YPlugLinks;
    return *m_links;
}

void* YPlug::IQuery(uint32_t interfaceId, int)
{
    switch (interfaceId)
    {
    case IID_IYObject:
        return static_cast<IYObject*>(this);
    case IID_ICallback:
        return static_cast<ICallback*>(this);
    case IID_YPlug:
        return this;
    default:
        return nullptr;
    }
}

void YPlug::Destroy(int)
{
    if (m_postponedDepth != 0)
    {
        m_flags |= kFlagDestroyPending;
        return;
    }
    // Depth 1 for the rest of the plug's life: a Destroy from a notification only marks it.
    m_postponedDepth = 1;
    Destruct();
    delete this;
}

void YPlug::Construct(YWorld*) {}

void YPlug::Destruct()
{
    PlugStateNotify(nullptr, yDestruct, this, nullptr, nullptr, 0);
    InternalClear();
}

void YPlug::InternalClear()
{
    // Without links there is nothing to disconnect or remove, and nothing is called out: the
    // properties of most objects. A hold taken and released here would change nothing (a pending
    // destroy is only ever set while the plug is held).
    if (!m_links) return;
    DestroyHold hold;
    hold.Add(this);
    // The hold above already covers the plug and its owners: an empty list needs no walk.
    if (!IsSubPlug())
    {
        if (m_links->src.Count() > 0) DisconnectAllSrc();
        if (m_links && m_links->dst.Count() > 0) DisconnectAllDst();
    }
    SubPlugRemoveAll();
}

void YPlug::SetPostponedDestroyCount(int depth)
{
    m_postponedDepth = std::max(depth, 0);
}


void YPlug::SetDirection(uint32_t direction)
{
    m_flags = (m_flags & ~7u) | (direction & 7u);
}

YPlug* YPlug::SubPlugInstanciate(YPlugFilter*)
{
    YPlug* plug = new YPlug;
    plug->Construct(nullptr);
    return plug;
}

bool YPlug::IsInReplace(YPlug* a, YPlug* b)
{
    YPlug* owner = GetOwnerPlug();
    return owner ? owner->IsInReplace(a, b) : false;
}

bool YPlug::IsInState(yPlugState)
{
    return GetOwnerPlug() != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Owner and sub-plugs
// ---------------------------------------------------------------------------------------------

bool YPlug::SetOwnerPlug(YPlug* owner)
{
    YPlug* current = GetOwnerPlug();
    if (owner == current) return false;
    if (owner)
    {
        // An owner cycle would pass notifications round it for ever.
        YPlug* up = owner;
        for (int hop = 0; up; hop++, up = up->GetOwnerPlug())
            if (up == this || hop >= kMaxOwnerHops) return false;
        if (current) SetOwnerPlug(nullptr);
        SetOwnerHandle(HdlYPlug(owner));
        if (IsSubPlug()) owner->SubPlugAdd(this);
    }
    else
    {
        if (IsSubPlug() && current) current->SubPlugRemove(this);
        SetOwnerHandle(HdlYPlug());
    }
    return true;
}

int YPlug::GetOwnedPlugCount()
{
    return 0;
}

YPlug* YPlug::GetOwnedPlug(int)
{
    return nullptr;
}

bool YPlug::ConnectOwnedPlug(YPlug* plug)
{
    if (!plug) return false;
    YPlug* current = plug->GetOwnerPlug();
    if (current == this) return false;
    if (current) current->DisconnectOwnedPlug(plug);
    return plug->SetOwnerPlug(this);
}

bool YPlug::DisconnectOwnedPlug(YPlug* plug)
{
    if (!plug || plug->GetOwnerPlug() != this) return false;
    plug->SetOwnerPlug(nullptr);
    return true;
}

void YPlug::BeginChange()
{
    PlugNotify(nullptr, yBeginChange, this, -1, nullptr, 0, nullptr);
}

void YPlug::EndChange()
{
    PlugNotify(nullptr, yEndChange, this, -1, nullptr, 0, nullptr);
}

void YPlug::SetFilter(YPlugFilter* filter, yType type)
{
    // A registered class's own filter is found again from its id: most plugs given one (object
    // lists, sub-plugs) never get links otherwise. Any other filter, null included, is kept as it is.
    const int32_t classId = filter && filter->GetClassId() == YClassIdFilter::ClassId
                                ? static_cast<YClassIdFilter*>(filter)->GetFilterClassId()
                                : 0;
    const uint32_t stored = uint32_t(classId + 2);
    if (classId != 0 && stored <= (kFilterIdMask >> kFilterIdShift) && YPlug_GetFilter(classId) == filter)
    {
        m_flags = (m_flags & ~kFilterIdMask) | (stored << kFilterIdShift);
        if (m_links)
        {
            m_links->filter = nullptr;
            m_links->filterSet = false;
        }
    }
    else
    {
        m_flags &= ~kFilterIdMask;
        Links().filter = filter;
        m_links->filterSet = true;
    }
    uint32_t typeBit = uint32_t(type) & yTypeSubPlug;
    if ((m_flags & yTypeSubPlug) != typeBit)
    {
        m_flags = (m_flags & ~uint32_t(yTypeSubPlug)) | typeBit;
        if (YPlug* owner = GetOwnerPlug(); owner && IsSubPlug()) owner->SubPlugAdd(this);
    }
}

void YPlug::SubPlugAdd(YPlug* plug)
{
    if (!plug) return;
    // A list that cannot take the sub-plug is a failed allocation, as a container's.
    YAppend(Links().subPlugs, plug);
    SubPlugFill(plug);
}

void YPlug::SubPlugRemove(YPlug* plug)
{
    if (m_links) m_links->subPlugs.RemoveIt(plug);
}

YPlug* YPlug::SubPlugFind(YPlugFilter* filter)
{
    if (!filter) return this;
    YPlugFilter* any = YPlug_GetFilter(kClassIdAny);
    YPlugFilter* plugs = YPlug_GetFilter(YPlug::ClassId);
    if ((any && filter->IsSameFilter(any)) || (plugs && filter->IsSameFilter(plugs))) return this;
    for (int i = GetSubPlugCount() - 1; i >= 0; i--)
    {
        YPlug* sub = m_links->subPlugs[i];
        if (YPlugFilter* own = sub->GetFilter(); own && filter->IsSameFilter(own)) return sub;
    }
    return nullptr;
}

YPlug* YPlug::SubPlugGetOrCreate(YPlugFilter* filter)
{
    if (YPlug* found = SubPlugFind(filter)) return found;
    YPlug* sub = SubPlugInstanciate(filter);
    if (!sub) return nullptr;
    // A sub-plug half made when memory runs out goes again: no query meets one without all its links.
    try
    {
        ConnectOwnedPlug(sub);
        sub->SetFilter(filter, yTypeSubPlug);
    }
    catch (...)
    {
        SubPlugRemove(sub);
        sub->SetOwnerHandle(HdlYPlug());
        sub->Destroy(0);
        throw;
    }
    sub->m_flags |= kFlagMadeSubPlug;
    return sub;
}

void YPlug::SubPlugFill(YPlug* subPlug)
{
    if (!subPlug) return;
    // Records are copied as they are: a live peer's record already names its current handle.
    for (int i = 0; i < Src().Count(); i++)
    {
        const YConnectionRecord& r = Src().At(i);
        if (subPlug->IsValidSrc(r.Resolve(), 0)) subPlug->Links().src.Insert(subPlug->Src().Count(), r);
    }
    for (int i = 0; i < Dst().Count(); i++)
    {
        const YConnectionRecord& r = Dst().At(i);
        if (subPlug->IsValidDst(r.Resolve(), 0)) subPlug->Links().dst.Insert(subPlug->Dst().Count(), r);
    }
}

void YPlug::SubPlugRemoveAll()
{
    for (int i = GetSubPlugCount() - 1; i >= 0; i--)
    {
        if (i >= GetSubPlugCount()) continue;
        YPlug* sub = m_links->subPlugs[i];
        SubPlugRemove(sub);
        if (sub->IsMadeSubPlug())
        {
            // It leaves with its owner; even a postponed destruction must not reach back to it.
            sub->SetOwnerHandle(HdlYPlug());
            sub->Destroy(0);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Validity
// ---------------------------------------------------------------------------------------------

bool YPlug::IsValidSrc(YPlug* peer, yConnectionType type)
{
    // A plug without a filter (the catch-all filter itself) accepts every peer.
    YPlugFilter* filter = AcceptingFilter();
    return (m_flags & yDirectionSrc) && (!filter || filter->Accepts(peer, type));
}

bool YPlug::IsValidDst(YPlug* peer, yConnectionType type)
{
    YPlugFilter* filter = AcceptingFilter();
    return (m_flags & yDirectionDst) && (!filter || filter->Accepts(peer, type));
}

bool YPlug::RequestValidSrc(YPlug* peer, yConnectionType type)
{
    return IsValidSrc(peer, type) &&
           PlugNotify(nullptr, yRequestValidSrc, this, -1, peer, type, nullptr) != 0;
}

bool YPlug::RequestValidDst(YPlug* peer, yConnectionType type)
{
    return IsValidDst(peer, type) &&
           PlugNotify(nullptr, yRequestValidDst, this, -1, peer, type, nullptr) != 0;
}

// ---------------------------------------------------------------------------------------------
// Connecting
// ---------------------------------------------------------------------------------------------

bool YPlug::ConnectSrc(YPlug* source, yConnectionType type)
{
    return ConnectPlug(source, this, type);
}

bool YPlug::ConnectDst(YPlug* destination, yConnectionType type)
{
    return ConnectPlug(this, destination, type);
}

bool YPlug::ConnectSrcAt(int index, YPlug* source, yConnectionType type)
{
    return ConnectAt(source, -1, this, index, type);
}

bool YPlug::ConnectDstAt(int index, YPlug* destination, yConnectionType type)
{
    return ConnectAt(this, index, destination, -1, type);
}

bool YPlug::ConnectPlug(YPlug* source, YPlug* destination, yConnectionType type)
{
    return UserConnectBefore(source, nullptr, destination, nullptr, type);
}

bool YPlug::ConnectAt(YPlug* source, int sourceIndex, YPlug* destination, int destinationIndex,
                      yConnectionType type)
{
    YPlug* beforeDst = source ? source->GetDst(sourceIndex) : nullptr;
    YPlug* beforeSrc = destination ? destination->GetSrc(destinationIndex) : nullptr;
    return UserConnectBefore(source, beforeDst, destination, beforeSrc, type);
}

bool YPlug::UserConnectBefore(YPlug* source, YPlug* beforeDst, YPlug* destination, YPlug* beforeSrc,
                              yConnectionType type)
{
    DestroyHold hold;
    for (int hop = 0; hop < kMaxOwnerHops; hop++)
    {
        bool sourceIsSub = source && source->IsSubPlug();
        bool destinationIsSub = destination && destination->IsSubPlug();
        if (!source || !destination || source == destination) return false;
        hold.Add(source);
        hold.Add(destination);
        HdlYPlug hs(source), hd(destination);
        if (destination->m_flags & yDirectionOneWay) type |= kConnectionOneWay;
        if (!destination->RequestValidSrc(source, 0) || !hs.IsValid()) return false;
        if (!(type & kConnectionOneWay) && (!source->RequestValidDst(destination, 0) || !hd.IsValid()))
            return false;
        if (!sourceIsSub && !destinationIsSub)
            return InternalConnectBefore(source, beforeDst, destination, beforeSrc, type);
        // Connections are made between the top-level plugs and reach sub-plugs by mirroring.
        if (sourceIsSub) source = source->GetOwnerPlug();
        if (destinationIsSub) destination = destination->GetOwnerPlug();
    }
    return false;
}

bool YPlug::InternalConnectBefore(YPlug* S, YPlug* beforeDst, YPlug* D, YPlug* beforeSrc,
                                  yConnectionType type)
{
    if (!S || !D || S == D) return false;
    const bool twoWay = !(type & kConnectionOneWay);
    DestroyHold hold;
    hold.Add(D);
    hold.Add(S);
    HdlYPlug hs(S), hd(D);

    D->PlugNotify(nullptr, yConnectSrcBegin, D, -1, S, type, nullptr);
    if (twoWay && hs.IsValid()) S->PlugNotify(nullptr, yConnectDstBegin, S, -1, D, type, nullptr);
    if (!hs.IsValid() || !hd.IsValid()) return false;

    int p = beforeSrc ? D->Src().FindLast(HdlYPlug(beforeSrc)) : -1;
    if (p < 0) p = D->Src().Count();
    int q = -1;
    if (twoWay)
    {
        q = beforeDst ? S->Dst().FindLast(HdlYPlug(beforeDst)) : -1;
        if (q < 0) q = S->Dst().Count();
    }

    // Sub-plug positions are all taken before any record is inserted.
    SubPlugMarks dSubs, sSubs;
    for (const HdlYPlug& h : SnapshotSubPlugs(D))
    {
        YPlug* sub = h.GetPlug();
        if (!sub) continue;
        int pos = sub->RequestValidSrc(S, 0) ? sub->FindSrcIndexFromOwnerPlugIndex(D, p) : -1;
        dSubs.push_back({h, pos});
    }
    if (twoWay)
    {
        for (const HdlYPlug& h : SnapshotSubPlugs(S))
        {
            YPlug* sub = h.GetPlug();
            if (!sub) continue;
            int pos = sub->RequestValidDst(D, 0) ? sub->FindDstIndexFromOwnerPlugIndex(S, q) : -1;
            sSubs.push_back({h, pos});
        }
    }
    for (const SubPlugMark& m : dSubs)
        if (YPlug* sub = m.handle.GetPlug(); sub && m.position >= 0)
            sub->PlugNotify(nullptr, yConnectSrcBegin, sub, -1, S, type, nullptr);
    for (const SubPlugMark& m : sSubs)
        if (YPlug* sub = m.handle.GetPlug(); sub && m.position >= 0)
            sub->PlugNotify(nullptr, yConnectDstBegin, sub, -1, D, type, nullptr);
    if (!hs.IsValid() || !hd.IsValid()) return false;

    // A notification may have changed the lists meanwhile: positions are kept within them.
    const YConnectionRecord recordS = RecordFor(S, type);
    const YConnectionRecord recordD = RecordFor(D, type);
    p = std::min(p, D->Src().Count());
    D->Links().src.Insert(p, recordS);
    if (twoWay)
    {
        q = std::min(q, S->Dst().Count());
        S->Links().dst.Insert(q, recordD);
    }
    for (SubPlugMark& m : dSubs)
    {
        YPlug* sub = m.handle.GetPlug();
        if (!sub || m.position < 0) continue;
        m.position = std::min(m.position, sub->Src().Count());
        sub->Links().src.Insert(m.position, recordS);
    }
    for (SubPlugMark& m : sSubs)
    {
        YPlug* sub = m.handle.GetPlug();
        if (!sub || m.position < 0) continue;
        m.position = std::min(m.position, sub->Dst().Count());
        sub->Links().dst.Insert(m.position, recordD);
    }

    if (hd.IsValid()) D->PlugNotify(nullptr, yConnectSrcEnd, D, p, S, type, nullptr);
    if (twoWay && hs.IsValid()) S->PlugNotify(nullptr, yConnectDstEnd, S, q, D, type, nullptr);
    for (const SubPlugMark& m : dSubs)
        if (YPlug* sub = m.handle.GetPlug(); sub && m.position >= 0)
            sub->PlugNotify(nullptr, yConnectSrcEnd, sub, m.position, S, type, nullptr);
    for (const SubPlugMark& m : sSubs)
        if (YPlug* sub = m.handle.GetPlug(); sub && m.position >= 0)
            sub->PlugNotify(nullptr, yConnectDstEnd, sub, m.position, D, type, nullptr);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Disconnecting
// ---------------------------------------------------------------------------------------------

bool YPlug::DisconnectSrc(YPlug* source)
{
    return DisconnectPlug(source, this);
}

bool YPlug::DisconnectDst(YPlug* destination)
{
    return DisconnectPlug(this, destination);
}

bool YPlug::DisconnectSrcAt(int index)
{
    return DisconnectSrc(GetSrc(index));
}

bool YPlug::DisconnectDstAt(int index)
{
    return DisconnectDst(GetDst(index));
}

void YPlug::DisconnectAllOf(bool sources, YPlugFilter* only, bool filtered)
{
    // Nothing to walk, nothing called out: most of an object's properties on its destruction.
    if (!m_links || (filtered && !only)) return;
    const detail::YConnectionList& list = sources ? m_links->src : m_links->dst;
    if (list.Count() == 0) return;
    // The plug may be asked to destroy itself from a notification; that waits for the walk's end.
    DestroyHold hold;
    hold.Add(this);
    int i = list.Count() - 1;
    while (i >= 0)
    {
        if (i >= list.Count())
        {
            i = list.Count() - 1;
            continue;
        }
        YPlug* peer = list.At(i).Resolve();
        if (peer && (!filtered || only->Accepts(peer, 0)))
        {
            if (sources)
                DisconnectSrc(peer);
            else
                DisconnectDst(peer);
        }
        int count = list.Count();
        i = count < i ? count - 1 : i - 1;
    }
}

void YPlug::DisconnectAllSrc()
{
    DisconnectAllOf(true, nullptr, false);
}

void YPlug::DisconnectAllSrc(int classId)
{
    DisconnectAllOf(true, YPlug_GetFilter(classId), true);
}

void YPlug::DisconnectAllDst()
{
    DisconnectAllOf(false, nullptr, false);
}

void YPlug::DisconnectAllDst(int classId)
{
    DisconnectAllOf(false, YPlug_GetFilter(classId), true);
}

bool YPlug::DisconnectPlug(YPlug* S, YPlug* D)
{
    for (int hop = 0;; hop++)
    {
        if (!S || !D || hop >= kMaxOwnerHops) return false;
        bool sourceIsSub = S->IsSubPlug(), destinationIsSub = D->IsSubPlug();
        if (!sourceIsSub && !destinationIsSub) break;
        if (sourceIsSub) S = S->GetOwnerPlug();
        if (destinationIsSub) D = D->GetOwnerPlug();
    }
    const HdlYPlug hs(S), hd(D);
    int a = FindLastNaming(D->Src(), hs);
    // A one-way connection has no record on the source's side, so the source's direction and
    // filter play no part in removing it: otherwise it could be made but never removed.
    const bool oneWay = a >= 0 && (D->Src().At(a).type & kConnectionOneWay);
    if (!D->IsValidSrc(S, 0) || (!oneWay && !S->IsValidDst(D, 0))) return false;
    int b = FindLastNaming(S->Dst(), hd);
    if (a < 0 && b < 0) return false;

    SubPlugMarks dSubs, sSubs;
    if (a >= 0)
        for (const HdlYPlug& h : SnapshotSubPlugs(D))
            dSubs.push_back({h, h.GetPlug()->IsValidSrc(S, 0) ? 0 : -1});
    if (b >= 0)
        for (const HdlYPlug& h : SnapshotSubPlugs(S))
            sSubs.push_back({h, h.GetPlug()->IsValidDst(D, 0) ? 0 : -1});

    // Both ends and their owners outlive the disconnection: a Destroy from a hook or a notification
    // takes effect at its end, the destination's first.
    DestroyHold hold;
    hold.Add(D);
    hold.Add(S);
    D->DisconnectBegin();
    S->DisconnectBegin();

    if (a >= 0) D->PlugNotify(nullptr, yDisconnectSrcBegin, D, a, S, 0, nullptr);
    if (b >= 0) S->PlugNotify(nullptr, yDisconnectDstBegin, S, b, D, 0, nullptr);
    for (const SubPlugMark& m : dSubs)
        if (YPlug* sub = m.handle.GetPlug(); sub && m.position >= 0)
            sub->PlugNotify(nullptr, yDisconnectSrcBegin, sub, -1, S, 0, nullptr);
    for (const SubPlugMark& m : sSubs)
        if (YPlug* sub = m.handle.GetPlug(); sub && m.position >= 0)
            sub->PlugNotify(nullptr, yDisconnectDstBegin, sub, -1, D, 0, nullptr);

    // The records as they stand after the notifications. Normally still at a and b; when a listener
    // changed the lists meanwhile, the last record naming the peer is taken, so no other is removed.
    if (a >= 0 && (a >= D->Src().Count() || !D->Src().At(a).Names(hs))) a = FindLastNaming(D->Src(), hs);
    if (b >= 0 && (b >= S->Dst().Count() || !S->Dst().At(b).Names(hd))) b = FindLastNaming(S->Dst(), hd);
    SubPlugMarks dHeld, sHeld;
    if (a >= 0)
        for (const HdlYPlug& h : SnapshotSubPlugs(D))
            if (int at = h.GetPlug() ? FindLastNaming(h.GetPlug()->Src(), hs) : -1; at >= 0)
                dHeld.push_back({h, at});
    if (b >= 0)
        for (const HdlYPlug& h : SnapshotSubPlugs(S))
            if (int at = h.GetPlug() ? FindLastNaming(h.GetPlug()->Dst(), hd) : -1; at >= 0)
                sHeld.push_back({h, at});

    if (a >= 0) D->Links().src.RemoveAt(a);
    if (b >= 0) S->Links().dst.RemoveAt(b);
    for (const SubPlugMark& m : dHeld)
        m.handle.GetPlug()->Links().src.RemoveAt(m.position);
    for (const SubPlugMark& m : sHeld)
        m.handle.GetPlug()->Links().dst.RemoveAt(m.position);

    if (a >= 0) D->PlugNotify(nullptr, yDisconnectSrcEnd, D, a, S, 0, nullptr);
    if (b >= 0) S->PlugNotify(nullptr, yDisconnectDstEnd, S, b, D, 0, nullptr);
    for (const SubPlugMark& m : dHeld)
        if (YPlug* sub = m.handle.GetPlug())
            sub->PlugNotify(nullptr, yDisconnectSrcEnd, sub, m.position, S, 0, nullptr);
    for (const SubPlugMark& m : sHeld)
        if (YPlug* sub = m.handle.GetPlug())
            sub->PlugNotify(nullptr, yDisconnectDstEnd, sub, m.position, D, 0, nullptr);

    D->DisconnectEnd();
    S->DisconnectEnd();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Replacing and moving
// ---------------------------------------------------------------------------------------------

bool YPlug::ReplaceSrcAt(int index, YPlug* plug)
{
    if (index < 0) return false;
    if (index >= Src().Count()) return ConnectSrc(plug, 0);
    return ReplaceInSrc(GetSrc(index), plug, -1);
}

bool YPlug::ReplaceDstAt(int index, YPlug* plug)
{
    if (index < 0) return false;
    if (index >= Dst().Count()) return ConnectDst(plug, 0);
    return ReplaceInDst(GetDst(index), plug, -1);
}

bool YPlug::ReplaceInSrc(YPlug* oldSource, YPlug* newSource, int index)
{
    return ReplaceIn(true, oldSource, newSource, index);
}

bool YPlug::ReplaceInDst(YPlug* oldDestination, YPlug* newDestination, int index)
{
    return ReplaceIn(false, oldDestination, newDestination, index);
}

bool YPlug::ReplaceIn(bool sources, YPlug* oldPeer, YPlug* newPeer, int index)
{
    if (!oldPeer) return false;
    int a = List(sources).FindLast(HdlYPlug(oldPeer));
    if (a < 0) return false;
    // All three plugs outlive the replacement, so its end notifications reach them.
    DestroyHold hold;
    hold.Add(this);
    hold.Add(oldPeer);
    hold.Add(newPeer);
    YPlug* destination = sources ? this : oldPeer;
    YPlug* source = sources ? oldPeer : this;
    EmitReplaceNotify(destination, source, sources ? yReplaceDstBegin : yReplaceSrcBegin, newPeer);
    bool result = false;
    if (sources ? DisconnectSrcAt(a) : DisconnectDstAt(a))
    {
        if (sources)
        {
            YPlug* beforeSrc = GetSrc(a);
            YPlug* beforeDst = newPeer ? newPeer->GetDst(index) : nullptr;
            result = UserConnectBefore(newPeer, beforeDst, this, beforeSrc, 0);
        }
        else
        {
            YPlug* beforeDst = GetDst(a);
            YPlug* beforeSrc = newPeer ? newPeer->GetSrc(index) : nullptr;
            result = UserConnectBefore(this, beforeDst, newPeer, beforeSrc, 0);
        }
    }
    EmitReplaceNotify(destination, source, sources ? yReplaceDstEnd : yReplaceSrcEnd, newPeer);
    return result;
}

bool YPlug::EmitReplaceNotify(YPlug* destination, YPlug* source, yPlugAction code, YPlug* replacement)
{
    if (!destination || !source) return false;
    const bool end = code == yReplaceDstEnd || code == yReplaceSrcEnd;
    const yPlugAction dCode = end ? yReplaceSrcEnd : yReplaceSrcBegin;
    const yPlugAction sCode = end ? yReplaceDstEnd : yReplaceDstBegin;
    const HdlYPlug hd(destination), hs(source);
    destination->PlugNotify(nullptr, dCode, destination, -1, source, 0, replacement);
    if (hs.IsValid()) source->PlugNotify(nullptr, sCode, source, -1, destination, 0, replacement);
    // Every sub-plug of each side, whether or not it holds the connection; the side is the plug.
    if (hd.IsValid())
        for (const HdlYPlug& h : SnapshotSubPlugs(destination))
            if (YPlug* sub = h.GetPlug())
                sub->PlugNotify(nullptr, dCode, destination, -1, source, 0, replacement);
    if (hs.IsValid())
        for (const HdlYPlug& h : SnapshotSubPlugs(source))
            if (YPlug* sub = h.GetPlug())
                sub->PlugNotify(nullptr, sCode, source, -1, destination, 0, replacement);
    return true;
}

bool YPlug::MoveSrcAt(int from, int to)
{
    int count = Src().Count();
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) return false;
    if (YPlug* owner = GetOwnerPlug(); owner && IsSubPlug())
        return owner->MoveSrcAt(GetSrc(from), GetSrc(to));
    return InternalMoveSrcBefore(from, to > from ? to + 1 : to);
}

bool YPlug::MoveSrcAt(YPlug* plug, YPlug* target)
{
    int to = Src().FindLast(HdlYPlug(target));
    int from = Src().FindLast(HdlYPlug(plug));
    return MoveSrcAt(from, to);
}

bool YPlug::SwapSrc(int a, int b)
{
    // Two moves swap distinct positions; for a == b the second move would shift a neighbour.
    if (a == b) return true;
    int low = std::min(a, b), high = std::max(a, b);
    MoveSrcAt(high, low);
    MoveSrcAt(low + 1, high);
    return true;
}

bool YPlug::InternalMoveSrcBefore(int from, int before)
{
    int count = Src().Count();
    if (from < 0 || from >= count || before < 0 || before > count || before == from || before == from + 1)
        return false;
    const YConnectionRecord record = Src().At(from);
    YPlug* peer = record.Resolve();
    DestroyHold hold;
    hold.Add(this);
    // Sub-plugs move first, each with its own notifications. Each moves the counterpart of this very
    // record: when the peer is connected more than once, its last record in the sub-plug may be the
    // counterpart of another one, and moving that would break the mirror.
    for (const HdlYPlug& h : SnapshotSubPlugs(this))
    {
        YPlug* sub = h.GetPlug();
        if (!sub) continue;
        int at = sub->FindSrcIndexFromOwnerPlugIndex(this, from);
        if (at < 0 || at >= sub->Src().Count() || !sub->Src().At(at).Names(record.Handle()))
            at = sub->Src().FindLast(record.Handle());
        if (at >= 0) sub->InternalMoveSrcBefore(at, sub->FindSrcIndexFromOwnerPlugIndex(this, before));
    }
    PlugNotify(nullptr, yMoveSrcBegin, this, from, peer, record.type, nullptr);
    if (from >= Src().Count() || !SameRecord(Src().At(from), record))
    {
        from = Src().FindLast(record.Handle());
        if (from < 0) return false;
    }
    Links().src.RemoveAt(from);
    if (from < before) before--;
    before = std::min(before, Src().Count());
    Links().src.Insert(before, record);
    PlugNotify(nullptr, yMoveSrcEnd, this, before, peer, record.type, nullptr);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------------

bool YPlug::IsConnectedSrc(YPlug* plug) const
{
    return plug && Src().FindLast(HdlYPlug(plug)) >= 0;
}

bool YPlug::IsConnectedDst(YPlug* plug) const
{
    return plug && Dst().FindLast(HdlYPlug(plug)) >= 0;
}

int YPlug::FindIndexFromOwnerPlugIndex(YPlug* owner, int index, bool sources) const
{
    if (index < 0 || !owner) return -1;
    const detail::YConnectionList& own = owner->List(sources);
    const detail::YConnectionList& mine = List(sources);
    if (index >= own.Count()) return mine.Count();
    if (mine.Count() == 0) return 0;
    // The first record of this sub-plug whose counterpart in the owner lies at or after index.
    int k = 0;
    for (int j = 0; j < mine.Count(); j++)
    {
        YPlug* target = mine.At(j).Resolve();
        while (k < own.Count() && own.At(k).Resolve() != target)
            k++;
        k++;
        if (k > index) return j;
    }
    return mine.Count();
}

int YPlug::FindSrcIndexFromOwnerPlugIndex(YPlug* owner, int index) const
{
    return FindIndexFromOwnerPlugIndex(owner, index, true);
}

int YPlug::FindDstIndexFromOwnerPlugIndex(YPlug* owner, int index) const
{
    return FindIndexFromOwnerPlugIndex(owner, index, false);
}

YPlug* YPlug::GetSrc(int index) const
{
    return index >= 0 && index < Src().Count() ? Src().At(index).Resolve() : nullptr;
}

YPlug* YPlug::GetDst(int index) const
{
    return index >= 0 && index < Dst().Count() ? Dst().At(index).Resolve() : nullptr;
}

const YConnectionRecord* YPlug::GetSrcRecord(int index) const
{
    return index >= 0 && index < Src().Count() ? &Src().At(index) : nullptr;
}

const YConnectionRecord* YPlug::GetDstRecord(int index) const
{
    return index >= 0 && index < Dst().Count() ? &Dst().At(index) : nullptr;
}

YPlug* YPlug::TypedSubPlug(int classId, bool sources)
{
    if (classId == kClassIdAny || classId == YPlug::ClassId) return this;
    // A sub-plug made for an empty list would answer as none does (no peer, stamp 0), so it waits
    // for a list that is not empty: most nodes are leaves, whose children are asked for, never made.
    const bool empty = List(sources).Count() == 0;
    if (empty && GetSubPlugCount() == 0) return nullptr;
    // No filter means no such class: its lists are empty rather than every connection.
    YPlugFilter* filter = YPlug_GetFilter(classId);
    if (!filter) return nullptr;
    if (YPlug* found = SubPlugFind(filter)) return found;
    return empty ? nullptr : SubPlugGetOrCreate(filter);
}

int YPlug::GetSrcCount(int classId)
{
    YPlug* plug = TypedSubPlug(classId, true);
    return plug ? plug->Src().Count() : 0;
}

YPlug* YPlug::GetSrc(int classId, int index)
{
    YPlug* plug = TypedSubPlug(classId, true);
    return plug ? plug->GetSrc(index) : nullptr;
}

uint64_t YPlug::GetSrcEditStamp(int classId)
{
    YPlug* plug = TypedSubPlug(classId, true);
    return plug ? plug->Src().EditStamp() : 0;
}

int YPlug::GetDstCount(int classId)
{
    YPlug* plug = TypedSubPlug(classId, false);
    return plug ? plug->Dst().Count() : 0;
}

YPlug* YPlug::GetDst(int classId, int index)
{
    YPlug* plug = TypedSubPlug(classId, false);
    return plug ? plug->GetDst(index) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Notifications and listeners
// ---------------------------------------------------------------------------------------------

int YPlug::PlugNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, int index, YPlug* peer,
                      yConnectionType type, YPlug* other)
{
    if (YPlug* owner = RoutingOwner())
    {
        YPlugCallstack record{callstack, this};
        return owner->PlugNotify(&record, action, plug, index, peer, type, other);
    }
    PlugNotifyHandler(GetNotifyHandlers(), callstack, action, plug, index, peer, type, other);
    return 1;
}

int YPlug::PlugStateNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, void* data1,
                           void* data2, int value)
{
    if (YPlug* owner = RoutingOwner())
    {
        YPlugCallstack record{callstack, this};
        return owner->PlugStateNotify(&record, action, plug, data1, data2, value);
    }
    PlugStateNotifyHandler(GetNotifyHandlers(), callstack, action, plug, data1, data2, value);
    return 1;
}

int YPlug::PlugDataNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, void* data1,
                          void* data2, int value)
{
    if (YPlug* owner = RoutingOwner())
    {
        YPlugCallstack record{callstack, this};
        return owner->PlugDataNotify(&record, action, plug, data1, data2, value);
    }
    PlugDataNotifyHandler(GetNotifyHandlers(), callstack, action, plug, data1, data2, value);
    return 1;
}

// Where listener nodes are found: the nodes of a plug's own list by listener, oldest first, and the
// plugs whose lists name it as a listener. Listeners in the first are alive: a dying listener takes
// its nodes with it.
struct YPlugListenerBook
{
    std::unordered_map<YPlug*, std::vector<YPlugNotifyHandler*>> nodesOf;
    std::unordered_set<YPlug*> listensTo;
};

YPlugListenerBook& YPlug::Book()
{
    detail::YPlugLinks& links = Links();
    if (!links.book) links.book = new YPlugListenerBook;
    return *links.book;
}

void YPlug::UnlinkListenerNode(YPlugNotifyHandler* node)
{
    if (node->previous)
        node->previous->next = node->next;
    else
        m_links->listeners = node->next;
    if (node->next) node->next->previous = node->previous;
    delete node;
}

YPlugNotifyHandler* YPlug::RegisterNotify(YPlug* listener)
{
    if (!listener) return nullptr;
    detail::YPlugLinks& links = Links();
    auto* node = new YPlugNotifyHandler{listener, links.listeners, HdlYPlug(listener), nullptr};
    if (links.listeners) links.listeners->previous = node;
    links.listeners = node;
    Book().nodesOf[listener].push_back(node);
    listener->Book().listensTo.insert(this);
    return node;
}

void YPlug::RemoveNotify(YPlug* listener)
{
    YPlugListenerBook* book = m_links ? m_links->book : nullptr;
    if (!book) return;
    auto found = book->nodesOf.find(listener);
    if (found == book->nodesOf.end()) return;
    // The node nearest the head is the newest registration.
    YPlugNotifyHandler* node = found->second.back();
    found->second.pop_back();
    if (found->second.empty())
    {
        book->nodesOf.erase(found);
        listener->m_links->book->listensTo.erase(this);
    }
    UnlinkListenerNode(node);
}

void YPlug::ForgetListener(YPlug* listener)
{
    YPlugListenerBook* book = m_links ? m_links->book : nullptr;
    if (!book) return;
    auto found = book->nodesOf.find(listener);
    if (found == book->nodesOf.end()) return;
    for (YPlugNotifyHandler* node : found->second)
        UnlinkListenerNode(node);
    book->nodesOf.erase(found);
}

void YPlug::DropListenerNodes()
{
    YPlugListenerBook* book = m_links ? m_links->book : nullptr;
    if (!book) return;
    for (YPlug* plug : book->listensTo)
        if (plug != this) plug->ForgetListener(this);
    for (auto& entry : book->nodesOf)
        if (entry.first != this) entry.first->m_links->book->listensTo.erase(this);
    while (m_links->listeners)
    {
        YPlugNotifyHandler* next = m_links->listeners->next;
        delete m_links->listeners;
        m_links->listeners = next;
    }
    delete book;
    m_links->book = nullptr;
}

namespace
{
// Calls every listener, oldest registration first, and answers the last one's result. The listeners
// are taken as handles first: one removed or destroyed while the others are called frees nothing the
// walk still reads, and a destroyed one is skipped.
template <class Call> int CallListeners(YPlugNotifyHandler* node, Call&& call)
{
    std::vector<HdlYPlug> listeners;
    for (; node; node = node->next)
        listeners.push_back(node->handle);
    int result = 0;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        if (YPlug* listener = it->GetPlug()) result = call(listener);
    return result;
}
} // namespace

int YPlug::PlugNotifyHandler(YPlugNotifyHandler* node, YPlugCallstack* callstack, yPlugAction action,
                             YPlug* plug, int index, YPlug* peer, yConnectionType type, YPlug* other)
{
    return CallListeners(node, [&](YPlug* listener)
                         { return listener->PlugNotify(callstack, action, plug, index, peer, type, other); });
}

int YPlug::PlugStateNotifyHandler(YPlugNotifyHandler* node, YPlugCallstack* callstack, yPlugAction action,
                                  YPlug* plug, void* data1, void* data2, int value)
{
    return CallListeners(node, [&](YPlug* listener)
                         { return listener->PlugStateNotify(callstack, action, plug, data1, data2, value); });
}

int YPlug::PlugDataNotifyHandler(YPlugNotifyHandler* node, YPlugCallstack* callstack, yPlugAction action,
                                 YPlug* plug, void* data1, void* data2, int value)
{
    return CallListeners(node, [&](YPlug* listener)
                         { return listener->PlugDataNotify(callstack, action, plug, data1, data2, value); });
}

} // namespace ryxsdk_600
