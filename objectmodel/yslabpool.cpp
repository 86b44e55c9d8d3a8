// The slab pool.
#include "objectmodel/yslabpool.h"

#include <cstdlib>
#include <iterator>
#include <new>
#include <thread>

namespace ryxsdk_600
{

namespace
{

std::size_t RoundUp(std::size_t value, std::size_t to)
{
    return (value + to - 1) / to * to;
}

} // namespace

YSlabPool::YSlabPool(std::size_t objectSize, std::size_t alignment, bool shared)
    : m_objectSize(objectSize), m_shared(shared)
{
    if (alignment < alignof(void*)) alignment = alignof(void*);
    if (alignment > 64 || (alignment & (alignment - 1)) != 0) alignment = 64;
    m_slotBytes = RoundUp(objectSize < sizeof(void*) ? sizeof(void*) : objectSize, alignment);
    m_firstSlot = RoundUp(sizeof(Slab), alignment);
    m_capacity = m_slotBytes <= kSlabBytes - m_firstSlot ? uint32_t((kSlabBytes - m_firstSlot) / m_slotBytes) : 0;
}

YSlabPool::~YSlabPool()
{
    for (Slab* slab = m_slabs; slab;)
    {
        Slab* next = slab->next;
        if (slab->live == 0)
        {
            GiveSlabRoom(slab);
        }
        else
        {
            slab->pool = nullptr;
        }
        slab = next;
    }
}

void YSlabPool::Guard::Wait(std::atomic_flag& busy)
{
    // Another thread holds it for a few stores, or for a slab's allocation: it is waited for
    // without writing, giving the processor up meanwhile.
    do
        while (busy.test(std::memory_order_relaxed))
            std::this_thread::yield();
    while (busy.test_and_set(std::memory_order_acquire));
}

namespace
{
constexpr std::size_t kRegionBytes = YSlabPool::kRegionSlabs * YSlabPool::kSlabBytes;

// A region is aligned as a slab is; each slab keeps its region's record.
struct SlabRegion
{
    char* base = nullptr;
    // Given-back slabs, each holding the next one's address in its first word. A region is in the
    // list of regions with given-back slabs exactly while this is not null.
    void* given = nullptr;
    // Slabs handed out now.
    uint32_t out = 0;
    // Kept with no slab out.
    bool spare = false;
    SlabRegion* previous = nullptr;
    SlabRegion* next = nullptr;
};

// Regions with given-back slabs (the spares last), the region being cut and the part of it not cut
// yet, and the number of regions kept while no slab of them is out.
struct SlabRooms
{
    std::atomic_flag busy;
    SlabRegion* withGiven = nullptr;
    SlabRegion* withGivenLast = nullptr;
    SlabRegion* cutting = nullptr;
    char* next = nullptr;
    char* end = nullptr;
    std::size_t spares = 0;
};
constinit SlabRooms gSlabRooms;

void Unlist(SlabRooms& rooms, SlabRegion* region)
{
    (region->previous ? region->previous->next : rooms.withGiven) = region->next;
    (region->next ? region->next->previous : rooms.withGivenLast) = region->previous;
    region->previous = region->next = nullptr;
}

void List(SlabRooms& rooms, SlabRegion* region, bool last)
{
    if (last)
    {
        region->previous = rooms.withGivenLast;
        (rooms.withGivenLast ? rooms.withGivenLast->next : rooms.withGiven) = region;
        rooms.withGivenLast = region;
    }
    else
    {
        region->next = rooms.withGiven;
        (rooms.withGiven ? rooms.withGiven->previous : rooms.withGivenLast) = region;
        rooms.withGiven = region;
    }
}

SlabRegion* NewRegion()
{
    auto* region = new (std::nothrow) SlabRegion();
    // Aligned as a slab only: a larger alignment would make the heap keep a region's size again
    // beside it.
    void* base = region ? std::aligned_alloc(YSlabPool::kSlabBytes, kRegionBytes) : nullptr;
    if (!base)
    {
        delete region;
        return nullptr;
    }
    region->base = static_cast<char*>(base);
    return region;
}
} // namespace

void* YSlabPool::TakeSlabRoom(void*& taken)
{
    SlabRooms& rooms = gSlabRooms;
    const Guard guard(&rooms.busy);
    SlabRegion* region = rooms.withGiven;
    void* room = nullptr;
    if (region)
    {
        room = region->given;
        YSLAB_UNPOISON(room, sizeof(void*));
        region->given = *static_cast<void**>(room);
        YSLAB_UNPOISON(room, kSlabBytes);
        if (!region->given) Unlist(rooms, region);
    }
    else
    {
        if (rooms.next == rooms.end)
        {
            region = NewRegion();
            if (!region) return nullptr;
            rooms.cutting = region;
            rooms.next = region->base;
            rooms.end = region->base + kRegionBytes;
        }
        region = rooms.cutting;
        room = rooms.next;
        rooms.next += kSlabBytes;
    }
    if (region->spare) region->spare = false, --rooms.spares;
    ++region->out;
    taken = region;
    return room;
}

void YSlabPool::GiveSlabRoom(Slab* slab)
{
    SlabRooms& rooms = gSlabRooms;
    void* room = slab;
    auto* region = static_cast<SlabRegion*>(slab->region);
    const Guard guard(&rooms.busy);
    if (--region->out == 0 && rooms.spares >= YSlabPool::kSpareRegions)
    {
        // Past the regions kept, a region with no slab out goes back to the heap: a scene made and
        // released over and over does not take and give back regions each time.
        if (region->given) Unlist(rooms, region);
        if (rooms.cutting == region) rooms.cutting = nullptr, rooms.next = rooms.end = nullptr;
        YSLAB_UNPOISON(region->base, kRegionBytes);
        std::free(region->base);
        delete region;
        return;
    }
    const bool listed = region->given != nullptr;
    YSLAB_UNPOISON(room, sizeof(void*));
    *static_cast<void**>(room) = region->given;
    region->given = room;
    // A use of a slab's object after the slab went back is reported as a use after free.
    YSLAB_POISON(room, kSlabBytes);
    if (region->out == 0)
    {
        // The spares are taken from last: slabs are taken from the regions still in use first, so
        // that the spares can empty.
        region->spare = true;
        ++rooms.spares;
        if (listed) Unlist(rooms, region);
        List(rooms, region, true);
    }
    else if (!listed)
        List(rooms, region, false);
}

YSlabPool::Slab* YSlabPool::NewSlab()
{
    if (m_capacity == 0) return nullptr;
    void* region = nullptr;
    void* memory = TakeSlabRoom(region);
    if (!memory) return nullptr;
    Slab* slab = new (memory) Slab{this, nullptr, m_slabs, nullptr, nullptr, nullptr, 0, 0, uint32_t(m_slotBytes), false, region};
    if (m_slabs) m_slabs->previous = slab;
    m_slabs = slab;
    ++m_slabCount;
    YSLAB_POISON(static_cast<char*>(memory) + m_firstSlot, kSlabBytes - m_firstSlot);
    Open(slab);
    return slab;
}

void YSlabPool::Open(Slab* slab)
{
    slab->open = true;
    slab->previousOpen = nullptr;
    slab->nextOpen = m_open;
    if (m_open) m_open->previousOpen = slab;
    m_open = slab;
}

void YSlabPool::Close(Slab* slab)
{
    if (slab->previousOpen)
        slab->previousOpen->nextOpen = slab->nextOpen;
    else
        m_open = slab->nextOpen;
    if (slab->nextOpen) slab->nextOpen->previousOpen = slab->previousOpen;
    slab->previousOpen = slab->nextOpen = nullptr;
    slab->open = false;
}

void YSlabPool::Release(Slab* slab)
{
    if (slab->open) Close(slab);
    if (slab->previous)
        slab->previous->next = slab->next;
    else
        m_slabs = slab->next;
    if (slab->next) slab->next->previous = slab->previous;
    --m_slabCount;
    GiveSlabRoom(slab);
}

inline void YSlabPool::Give(Slab* slab, void* object)
{
    // The link is written before the slot is poisoned: a second free of the same object writes
    // into poisoned memory. Most objects go back to a slab that stays open and holds others: a
    // link and a count.
    *static_cast<void**>(object) = slab->free;
    slab->free = object;
    YSLAB_POISON(object, m_slotBytes);
    if (--slab->live != 0 && slab->open) return;
    Returned(slab, 0);
}

void YSlabPool::Returned(Slab* slab, uint32_t count)
{
    slab->live -= count;
    if (!slab->open) Open(slab);
    // An empty slab is kept only while it is the one open slab, so that one object made and
    // given back again and again does not make and free a slab each time.
    if (slab->live == 0 && (m_open != slab || slab->nextOpen)) Release(slab);
}

namespace
{
// The objects of shared pools waiting for the outermost FreeBatch of the thread to end, one chain
// (through the objects' first word) per pool; a pool beyond the chains' number is given back to at
// once.
struct PendingFrees
{
    struct Chain
    {
        YSlabPool* pool;
        void* head;
    };
    int depth = 0;
    int used = 0;
    Chain chains[4] = {};
};
constinit thread_local PendingFrees tPending;
} // namespace

inline YSlabPool::Slab* YSlabPool::SlabOf(void* object)
{
    return reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(object) & ~std::uintptr_t(kSlabBytes - 1));
}

YSlabPool::FreeBatch::FreeBatch()
{
    ++tPending.depth;
}

YSlabPool::FreeBatch::~FreeBatch()
{
    PendingFrees& pending = tPending;
    if (--pending.depth > 0) return;
    for (int c = 0; c < pending.used; ++c)
    {
        YSlabPool* pool = pending.chains[c].pool;
        const Guard guard(*pool);
        // Objects freed one after another mostly share a slab: each such run of the chain goes on
        // its slab's free list as one object after another would, with one count and one check.
        for (void* object = pending.chains[c].head; object;)
        {
            Slab* slab = SlabOf(object);
            void* head = slab->free;
            uint32_t count = 0;
            do
            {
                YSLAB_UNPOISON(object, sizeof(void*));
                void* next = *static_cast<void**>(object);
                *static_cast<void**>(object) = head;
                YSLAB_POISON(object, sizeof(void*));
                head = object;
                object = next;
                ++count;
            } while (object && SlabOf(object) == slab);
            slab->free = head;
            pool->Returned(slab, count);
        }
    }
    pending.used = 0;
}

void YSlabPool::Free(void* object)
{
    // The two usual roads, an object of a pool of its thread and one of a shared pool already
    // waiting in this thread's batch, are a few stores; the others are tail calls.
    if (!object) return;
    Slab* slab = SlabOf(object);
    YSlabPool* pool = slab->pool;
    if (!pool)
    {
        FreeOrphan(slab, object);
        return;
    }
    if (!pool->m_shared)
    {
        pool->Give(slab, object);
        return;
    }
    // A chain is in use only inside a batch.
    PendingFrees& pending = tPending;
    for (int c = 0; c < pending.used; ++c)
        if (pending.chains[c].pool == pool)
        {
            *static_cast<void**>(object) = pending.chains[c].head;
            pending.chains[c].head = object;
            YSLAB_POISON(object, pool->m_slotBytes);
            return;
        }
    pool->FreeShared(slab, object);
}

// A shared pool's object outside a batch, or the first of its pool in the batch.
void YSlabPool::FreeShared(Slab* slab, void* object)
{
    PendingFrees& pending = tPending;
    if (pending.depth > 0 && pending.used < int(std::size(pending.chains)))
    {
        pending.chains[pending.used++] = {this, object};
        *static_cast<void**>(object) = nullptr;
        YSLAB_POISON(object, m_slotBytes);
        return;
    }
    FreeLocked(slab, object);
}

// Kept apart from Free, so that its usual roads save no registers for the lock.
void YSlabPool::FreeLocked(Slab* slab, void* object)
{
    const Guard guard(*this);
    Give(slab, object);
}

void YSlabPool::FreeOrphan(Slab* slab, void* object)
{
    // The pool is gone: the slab goes with its last object.
    *static_cast<void**>(object) = slab->free;
    slab->free = object;
    YSLAB_POISON(object, slab->slotBytes);
    if (--slab->live == 0)
    {
        GiveSlabRoom(slab);
    }
}

} // namespace ryxsdk_600
