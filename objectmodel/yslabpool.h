// YSlabPool: objects of one size carved from slabs of kSlabBytes, so that the many small objects an
// owner makes one after another cost one heap allocation per slab instead of one each. A slab is
// aligned to its own size, so an object finds its slab from its address alone: it is given back
// without naming its pool, even after the pool is gone (a slab left with live objects by its pool
// is freed with the last of them).
//
// Slabs are cut from larger aligned regions: an aligned allocation of its own for each slab leaves
// the heap a gap beside it that little else fills. An empty slab goes back to its region, where any
// pool's next slab takes it; a region with no slab out goes back to the heap, but for a few kept.
//
// A pool is used by one thread at a time (its owner's), unless made shared, when every call takes
// the pool's lock: a flag spun on, since what it guards is a few stores (a mutex cost more than the
// rest of a free). A shared pool must outlive every object taken from it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

// Under AddressSanitizer a free slot is poisoned: a use after free or a second free of a pooled
// object is reported as it would be for a heap block.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define YSLAB_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define YSLAB_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define YSLAB_POISON(address, size) ((void)(address), (void)(size))
#define YSLAB_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace ryxsdk_600
{

class YSlabPool
{
public:
    static constexpr std::size_t kSlabBytes = 16384;
    // Slabs a region holds. A region with its alignment's slack stays under the least size the C
    // library maps on its own (128 KB): a mapped region would go back to the system page by page
    // when freed, and whether a larger one is mapped depends on what the process freed before.
    static constexpr std::size_t kRegionSlabs = 6;
    // Regions kept for later slabs while none of theirs is out (about a megabyte).
    static constexpr std::size_t kSpareRegions = 64 / kRegionSlabs;

    // Objects of that size and alignment (a power of two, at most 64); a size too large for a
    // slab to hold a few is refused by Allocate.
    YSlabPool(std::size_t objectSize, std::size_t alignment, bool shared = false);
    // Frees the empty slabs; those still holding objects go with their last object.
    ~YSlabPool();
    YSlabPool(const YSlabPool&) = delete;
    YSlabPool& operator=(const YSlabPool&) = delete;

    // Room for one object; null when the heap has none. Inline: every curve, channel node and user
    // property a read makes comes from here, nearly always from the open slab.
    void* Allocate();
    // Gives back an object's room taken from any pool (null does nothing).
    static void Free(void* object);

    // For a class's own operator new and delete: an object of the pool's size from the pool (a
    // bad_alloc when there is no room), one of a derived class of another size from the heap.
    void* AllocateSized(std::size_t size)
    {
        if (size != m_objectSize) return ::operator new(size);
        void* object = Allocate();
        if (!object) throw std::bad_alloc();
        return object;
    }
    // The pooled size is the class's own: the pool is not reached for it.
    static void FreeSized(void* object, std::size_t size, std::size_t pooledSize)
    {
        if (size != pooledSize)
        {
            // The room came from ::operator new in AllocateSized. Inlined into a class's own
            // operator delete, g++ 12 pairs this call with that class's operator new and warns of a
            // mismatch: its known false positive.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
            ::operator delete(object);
#pragma GCC diagnostic pop
        }
        else
            Free(object);
    }

    // While one lives on a thread, objects of shared pools given back on that thread wait and go
    // back when the outermost one ends, under one lock per pool: a tree torn down whole takes its
    // pools' locks once rather than once per object. Their room is not handed out again meanwhile,
    // and their pool must outlive the batch.
    class FreeBatch
    {
    public:
        FreeBatch();
        ~FreeBatch();
        FreeBatch(const FreeBatch&) = delete;
        FreeBatch& operator=(const FreeBatch&) = delete;
    };

    std::size_t GetObjectSize() const { return m_objectSize; }
    // Slabs held by the pool (with objects or kept empty for the next object).
    std::size_t GetSlabCount() const { return m_slabCount; }

private:
    struct Slab
    {
        // Null once the pool is gone: the slab then goes with its last object.
        YSlabPool* pool;
        Slab* previous;
        Slab* next;
        Slab* previousOpen;
        Slab* nextOpen;
        // Given-back slots, each holding the next one's address.
        void* free;
        uint32_t live;
        // Slots handed out at least once, from the front.
        uint32_t used;
        uint32_t slotBytes;
        bool open;
        // The region the slab was cut from (the slab rooms' own record).
        void* region;
    };

    // Takes the lock of a shared pool for a scope; nothing for another.
    class Guard
    {
    public:
        explicit Guard(YSlabPool& pool) : Guard(pool.m_shared ? &pool.m_busy : nullptr) {}
        explicit Guard(std::atomic_flag* busy) : m_busy(busy)
        {
            if (m_busy && m_busy->test_and_set(std::memory_order_acquire)) Wait(*m_busy);
        }
        ~Guard()
        {
            if (m_busy) m_busy->clear(std::memory_order_release);
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        static void Wait(std::atomic_flag& busy);

        std::atomic_flag* m_busy;
    };

    // The room of one slab, from the shared list of given-back slabs or a region; null when the
    // heap has none. Given back, a slab's room waits for the next slab any pool makes.
    static void* TakeSlabRoom(void*& region);
    static void GiveSlabRoom(Slab* slab);
    Slab* NewSlab();
    void Open(Slab* slab);
    void Close(Slab* slab);
    void Release(Slab* slab);
    void Give(Slab* slab, void* object);
    // Free's roads for a shared pool not yet in the batch, outside a batch, and for a slab whose
    // pool is gone.
    [[gnu::noinline]] void FreeShared(Slab* slab, void* object);
    [[gnu::noinline]] void FreeLocked(Slab* slab, void* object);
    [[gnu::noinline]] static void FreeOrphan(Slab* slab, void* object);
    // The slab's count and lists once count objects went onto its free list.
    void Returned(Slab* slab, uint32_t count);
    // The slab an object lies in: slabs are aligned to their size.
    static Slab* SlabOf(void* object);

    std::size_t m_objectSize;
    std::size_t m_slotBytes;
    std::size_t m_firstSlot;
    uint32_t m_capacity;
    bool m_shared;
    std::atomic_flag m_busy;
    // Every slab of the pool, and those with a free slot (newest first).
    Slab* m_slabs = nullptr;
    Slab* m_open = nullptr;
    std::size_t m_slabCount = 0;
};

inline void* YSlabPool::Allocate()
{
    const Guard guard(*this);
    Slab* slab = m_open ? m_open : NewSlab();
    if (!slab) return nullptr;
    void* object;
    if (slab->free)
    {
        object = slab->free;
        YSLAB_UNPOISON(object, m_slotBytes);
        slab->free = *static_cast<void**>(object);
    }
    else
    {
        object = reinterpret_cast<char*>(slab) + m_firstSlot + std::size_t(slab->used) * m_slotBytes;
        ++slab->used;
        YSLAB_UNPOISON(object, m_slotBytes);
    }
    ++slab->live;
    if (!slab->free && slab->used == m_capacity) Close(slab);
    return object;
}

} // namespace ryxsdk_600
