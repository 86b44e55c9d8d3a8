// Aligned heap blocks, the lock-free block pool, the size-class reuse pools and their registry.
#include "foundation/ymemory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

#if defined(__clang__) && defined(__x86_64__) && !defined(__GCC_HAVE_SYNC_COMPARE_AND_SWAP_16)
#error "YMemoryPool needs an inline 16-byte compare-and-swap: build with -mcx16"
#endif

namespace ryxsdk_600
{

// ---------------------------------------------------------------------------------------------
// Aligned blocks

namespace
{

// Each aligned block keeps the address malloc returned in the word directly below the address
// handed out, because free and realloc accept only that raw address.
constexpr size_t kAlignedHeader = sizeof(void*);

bool IsPowerOfTwo(size_t n)
{
    // Clearing the lowest set bit leaves zero only when there was just one: 8 & 7 is 0, but 12 &
    // 11 is 8. Zero is excluded because it would pass the bit test.
    return n != 0 && (n & (n - 1)) == 0;
}

// The first address at least one header word into the raw block that is a multiple of alignment.
char* AlignedAddress(void* raw, size_t alignment)
{
    const uintptr_t first = reinterpret_cast<uintptr_t>(raw) + kAlignedHeader;
    // Rounds up by adding alignment - 1 and clearing the low bits, which works only for powers of
    // two. With raw at 0x1010 and alignment 64, first is 0x1018 and the result 0x1040. The offset
    // from raw is at most header + alignment - 1, which the extra bytes requested by the callers
    // cover.
    const uintptr_t aligned = (first + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
    return static_cast<char*>(raw) + (aligned - reinterpret_cast<uintptr_t>(raw));
}

void* StoredRawAddress(const void* p)
{
    void* raw;
    // Copied bytewise because an alignment below 8 can leave this word at an address unsuitable
    // for a direct pointer load.
    std::memcpy(&raw, static_cast<const char*>(p) - kAlignedHeader, sizeof(raw));
    return raw;
}

void StoreRawAddress(char* aligned, void* raw)
{
    std::memcpy(aligned - kAlignedHeader, &raw, sizeof(raw));
}

} // namespace

void* yMallocAligned(size_t size, size_t alignment)
{
    // The size check comes before the sum below, which could otherwise wrap and yield a block far
    // too small. A size of 0 passes and still requests room for the header.
    if (!IsPowerOfTwo(alignment) || size > SIZE_MAX - alignment - kAlignedHeader) return nullptr;
    void* raw = std::malloc(size + alignment + kAlignedHeader);
    if (raw == nullptr) return nullptr;
    char* aligned = AlignedAddress(raw, alignment);
    StoreRawAddress(aligned, raw);
    return aligned;
}

// Size 0 frees the block and returns null, and a null p acts as a plain allocation. Null for a
// nonzero size means failure, and the old block then still belongs to the caller.
void* yReallocAligned(void* p, size_t size, size_t alignment)
{
    if (size == 0)
    {
        yFreeAligned(p);
        return nullptr;
    }
    if (p == nullptr) return yMallocAligned(size, alignment);
    if (!IsPowerOfTwo(alignment) || size > SIZE_MAX - alignment - kAlignedHeader) return nullptr;
    void* raw = StoredRawAddress(p);
    // Taken before realloc, since the old addresses mean nothing once the block has moved.
    const size_t oldOffset = static_cast<char*>(p) - static_cast<char*>(raw);
    void* newRaw = std::realloc(raw, size + alignment + kAlignedHeader);
    if (newRaw == nullptr) return nullptr; // realloc left the old block as it was
    char* aligned = AlignedAddress(newRaw, alignment);
    const size_t newOffset = aligned - static_cast<char*>(newRaw);
    // realloc preserves bytes relative to the raw start, but the new raw address may need another
    // offset to be aligned. If the offset goes from 8 to 16, the data moves up by 8 within the
    // same block, hence memmove. The raw address is stored only afterwards: its word at offset 8
    // would overwrite the first data bytes still waiting to be moved.
    if (newOffset != oldOffset) std::memmove(aligned, static_cast<char*>(newRaw) + oldOffset, size);
    StoreRawAddress(aligned, newRaw);
    return aligned;
}

void yFreeAligned(void* p)
{
    if (p != nullptr) std::free(StoredRawAddress(p));
}

// The three unnamed arguments are ignored here and in the two functions below, so blocks from
// these and from the plain aligned functions are interchangeable.
void* yMallocAlignedDbg(size_t size, size_t alignment, int, const char*, int)
{
    return yMallocAligned(size, alignment);
}

void* yReallocAlignedDbg(void* p, size_t size, size_t alignment, int, const char*, int)
{
    return yReallocAligned(p, size, alignment);
}

void yFreeAlignedDbg(void* p, int, const char*, int)
{
    yFreeAligned(p);
}

// ---------------------------------------------------------------------------------------------
// YMemoryPool

namespace
{

// One atomic compare-and-replace of the whole 16-byte head (block and version); full barrier.
#if defined(__x86_64__) && !defined(__clang__)
__attribute__((target("cx16")))
#endif
bool CompareAndSwapHead(void* cell, const void* expected, const void* desired)
{
    // Block and version must change as one unit, so both are packed into a 16-byte integer. The
    // instruction behind this requires the cell to be 16-byte aligned.
    unsigned __int128 e;
    unsigned __int128 d;
    std::memcpy(&e, expected, sizeof(e));
    std::memcpy(&d, desired, sizeof(d));
    return __sync_bool_compare_and_swap(static_cast<unsigned __int128*>(cell), e, d);
}

} // namespace

YMemoryPool::YMemoryPool(unsigned blockSize, unsigned blockCount, unsigned alignment, bool mayGrow)
{
    if (blockSize != 0) Init(blockSize, blockCount, alignment, mayGrow);
}

YMemoryPool::~YMemoryPool()
{
    // Releases the blocks on the free list only; a block still handed out is not tracked and stays
    // with its holder.
    Clear();
}

void YMemoryPool::Init(unsigned blockSize, unsigned blockCount, unsigned alignment, bool mayGrow)
{
    // Old free blocks must go before m_alignment changes, because ReleaseBlock uses that field to
    // choose between yFreeAligned and std::free.
    if (GetFreeCount() != 0) Clear();
    m_blockSize = blockSize;
    m_alignment = alignment;
    m_mayGrow = mayGrow;
    for (unsigned i = 0; i < blockCount; ++i)
    {
        void* block = MakeBlock();
        // Free puts the new block on the list and counts it. A failed allocation is skipped, so
        // the pool may start with fewer than blockCount blocks.
        if (block != nullptr) Free(block);
    }
}

void* YMemoryPool::MakeBlock() const
{
    // A free block holds the link to the next one, so it is never smaller than a pointer.
    const size_t size = std::max<size_t>(m_blockSize, sizeof(void*));
    return m_alignment != 0 ? yMallocAligned(size, m_alignment) : std::malloc(size);
}

void YMemoryPool::ReleaseBlock(void* p) const
{
    if (m_alignment != 0)
        yFreeAligned(p);
    else
        std::free(p);
}

void* YMemoryPool::Pop()
{
    for (;;)
    {
        // Version first: a head that changes between the two loads fails the swap below.
        Head old;
        old.m_version = __atomic_load_n(&m_head.m_version, __ATOMIC_ACQUIRE);
        old.m_first = __atomic_load_n(&m_head.m_first, __ATOMIC_ACQUIRE);
        if (old.m_first == nullptr) return nullptr;
        Head next;
        // Another thread may have taken this block meanwhile and written over the link. The value
        // read is then discarded, because the version has moved on and the swap fails.
        std::memcpy(&next.m_first, old.m_first, sizeof(void*));
        // The version catches a head that has left and come back. Suppose this thread reads head A
        // with link B, while others pop A and B and then push A: the pointer matches again, but B
        // is in use. Comparing the pointer alone would put B back on the list.
        next.m_version = old.m_version + 1;
        if (CompareAndSwapHead(&m_head, &old, &next)) return old.m_first;
    }
}

void* YMemoryPool::Allocate()
{
    void* block = Pop();
    if (block != nullptr)
    {
        // The counter changes after the swap, not together with it, so other threads can briefly
        // see a count that differs from the list.
        m_freeCount.fetch_sub(1, std::memory_order_acq_rel);
        return block;
    }
    // A block made here joins the list when it is freed, so a growing pool keeps its peak number
    // of blocks until Clear.
    return m_mayGrow ? MakeBlock() : nullptr;
}

void YMemoryPool::Free(void* p)
{
    if (p == nullptr) return;
    Head old;
    Head next;
    do
    {
        old.m_version = __atomic_load_n(&m_head.m_version, __ATOMIC_ACQUIRE);
        old.m_first = __atomic_load_n(&m_head.m_first, __ATOMIC_ACQUIRE);
        // The link occupies the first bytes of the freed block, destroying what the caller had
        // there. It is rewritten on each retry, since the head it must point to may have changed.
        std::memcpy(p, &old.m_first, sizeof(void*));
        next.m_first = p;
        next.m_version = old.m_version + 1;
    } while (!CompareAndSwapHead(&m_head, &old, &next));
    m_freeCount.fetch_add(1, std::memory_order_acq_rel);
}

void YMemoryPool::Clear()
{
    while (void* block = Pop())
    {
        m_freeCount.fetch_sub(1, std::memory_order_acq_rel);
        ReleaseBlock(block);
    }
    InitVars();
}

void YMemoryPool::InitVars()
{
    // With growth off and the list empty, Allocate returns null after a Clear until Init runs
    // again. m_alignment keeps its value.
    m_freeCount.store(0, std::memory_order_release);
    m_blockSize = 0;
    m_mayGrow = false;
}

// ---------------------------------------------------------------------------------------------
// YMemoryReusePool

void* YMemoryReusePool::YXAllocStd::Alloc(size_t size)
{
    return std::malloc(size);
}

void* YMemoryReusePool::YXAllocStd::Realloc(void* p, size_t size)
{
    return std::realloc(p, size);
}

void YMemoryReusePool::YXAllocStd::Free(void* p)
{
    std::free(p);
}

namespace
{

// The eight bytes before a returned pointer p hold the class size at p - 8 and the alignment gap
// at p - 4; the last three are not written.
constexpr uint32_t kBlockHeader = 8;

YArrayTemplate<YMemoryReusePool*>* gRegistry = nullptr;
// Goes up in both InitAll and DestroyAll, so code that remembers the value can tell that pool
// pointers from an earlier registry are stale.
unsigned gRegistryGeneration = 0;

void* NextFree(void* block)
{
    void* next;
    std::memcpy(&next, block, sizeof(next));
    return next;
}

void SetNextFree(void* block, void* next)
{
    std::memcpy(block, &next, sizeof(next));
}

} // namespace

YMemoryReusePool::YMemoryReusePool(unsigned largestPooledSize, unsigned classShift, unsigned alignmentShift,
                                   unsigned cacheCeiling)
    : m_largestPooledSize(largestPooledSize), m_classShift(classShift),
      m_classMask(ComputeRightShiftRemainder(classShift)), m_alignmentShift(alignmentShift),
      m_cacheCeiling(cacheCeiling), m_valid(classShift < 32 && alignmentShift <= 8)
{
    // An alignment shift of at most 8 limits alignment to 256 and the gap to 255, which fits the
    // single header byte.
    if (!m_valid) return;
    m_classCount = largestPooledSize >> classShift;
    // Zeroed entries are empty lists. If this allocation fails, IsPooledClass is false for every
    // size and the pool simply passes requests to the fallback.
    if (m_classCount != 0) m_heads = static_cast<void**>(std::calloc(m_classCount, sizeof(void*)));
}

YMemoryReusePool::~YMemoryReusePool()
{
    Purge();
    std::free(m_heads);
}

unsigned YMemoryReusePool::ComputeRightShiftRemainder(unsigned n)
{
    // Gives the mask of the bits a right shift by n drops: 2 gives 3. The constructor calls this
    // before its shift is validated, and shifting by 32 or more would be undefined.
    if (n == 0) return 0;
    if (n >= 32) return 0xFFFFFFFFu;
    return (1u << n) - 1;
}

// The index bound matters when the largest pooled size is not a multiple of the class step.
bool YMemoryReusePool::IsPooledClass(uint32_t classSize) const
{
    // A listed block stores an 8-byte link, hence the lower limit. With a largest size of 10 and a
    // shift of 2 there are two lists, yet class 8 has index 2, so only the last test keeps it out.
    return m_heads != nullptr && classSize >= 8 && classSize < m_largestPooledSize &&
           (classSize >> m_classShift) < m_classCount;
}

void* YMemoryReusePool::Alloc(IXAlloc& fallback, size_t size)
{
    if (!m_valid) return nullptr;
    const uint64_t alignment = uint64_t(1) << m_alignmentShift;
    // Sizes whose class would not fit the 32-bit header word are refused, not wrapped.
    if (size > UINT32_MAX - alignment - (kBlockHeader - 1) - m_classMask) return nullptr;
    // Covers the worst case: the data, the header and a gap of alignment - 1. For 13 bytes,
    // alignment 1 and a class shift of 2, needed is 21, which rounds up to class index 6 and a
    // class size of 24.
    const uint32_t needed = static_cast<uint32_t>(size + alignment + kBlockHeader - 1);
    const uint32_t classIndex = (needed >> m_classShift) + ((needed & m_classMask) != 0 ? 1 : 0);
    const uint32_t classSize = classIndex << m_classShift;

    char* start = nullptr;
    {
        YRecursiveLockGuard guard(m_lock);
        if (!guard.Owns()) return nullptr;
        if (IsPooledClass(classSize) && m_heads[classIndex] != nullptr)
        {
            start = static_cast<char*>(m_heads[classIndex]);
            m_heads[classIndex] = NextFree(start);
        }
    }
    if (start == nullptr)
    {
        // The fallback runs outside the lock, so a slow heap call does not hold up other users of
        // the pool.
        start = static_cast<char*>(fallback.Alloc(classSize));
        if (start == nullptr) return nullptr;
        YRecursiveLockGuard guard(m_lock);
        if (!guard.Owns())
        {
            fallback.Free(start);
            return nullptr;
        }
        // Counted only when memory comes from the fallback. Reused blocks were never subtracted
        // when listed, so the totals cover listed blocks as well as those handed out.
        m_bytesHeld += classSize;
        m_blocksHeld += 1;
    }

    // The address after the header is what gets aligned. With start at 0x1010 and alignment 16, it
    // is 0x1018, the gap becomes 8 and the caller receives 0x1020.
    const uintptr_t afterHeader = reinterpret_cast<uintptr_t>(start) + kBlockHeader;
    const uintptr_t misalignment = afterHeader & (alignment - 1);
    const uint8_t gap = misalignment != 0 ? static_cast<uint8_t>(alignment - misalignment) : 0;
    // Written on reuse too, because the free-list link at the start of the block may have
    // overwritten the previous header.
    std::memcpy(start + gap, &classSize, sizeof(classSize));
    std::memcpy(start + gap + 4, &gap, 1);
    return start + gap + kBlockHeader;
}

void* YMemoryReusePool::Realloc(IXAlloc& fallback, void* p, size_t size)
{
    // Always takes a new block, even when the old one has room. On failure p remains valid, and a
    // size of 0 yields a block instead of freeing p.
    void* block = Alloc(fallback, size);
    if (block == nullptr) return nullptr;
    if (p != nullptr)
    {
        uint32_t classSize;
        uint8_t gap;
        std::memcpy(&classSize, static_cast<char*>(p) - 8, sizeof(classSize));
        std::memcpy(&gap, static_cast<char*>(p) - 4, 1);
        // The originally requested size is not recorded, so the copy is bounded by the old block's
        // capacity: 16 bytes for class 24 with no gap.
        const size_t usable = classSize - gap - kBlockHeader;
        std::memcpy(block, p, std::min(size, usable));
        Free(fallback, p);
    }
    return block;
}

void YMemoryReusePool::Free(IXAlloc& fallback, void* p)
{
    if (p == nullptr) return;
    // The header is read before the block is listed, since SetNextFree writes over the start of
    // the block.
    uint32_t classSize;
    uint8_t gap;
    std::memcpy(&classSize, static_cast<char*>(p) - 8, sizeof(classSize));
    std::memcpy(&gap, static_cast<char*>(p) - 4, 1);
    char* start = static_cast<char*>(p) - kBlockHeader - gap;
    {
        YRecursiveLockGuard guard(m_lock);
        if (!guard.Owns())
        {
            // Without the lock nothing may be listed or counted; the heap still gets the block back.
            fallback.Free(start);
            return;
        }
        // The ceiling is compared with all bytes held, including blocks in use, and 0 means no
        // ceiling. With a ceiling of 1000 and 1024 held, a freed 24-byte block goes to the
        // fallback, leaving 1000, and the next one is listed again.
        if (IsPooledClass(classSize) && (m_cacheCeiling == 0 || m_bytesHeld <= m_cacheCeiling))
        {
            const uint32_t classIndex = classSize >> m_classShift;
            SetNextFree(start, m_heads[classIndex]);
            m_heads[classIndex] = start;
            return;
        }
        m_bytesHeld -= classSize;
        m_blocksHeld -= 1;
    }
    fallback.Free(start);
}

void YMemoryReusePool::Purge()
{
    YRecursiveLockGuard guard(m_lock);
    if (!guard.Owns()) return;
    if (m_heads != nullptr)
    {
        for (unsigned i = 0; i < m_classCount; ++i)
        {
            void* block = m_heads[i];
            while (block != nullptr)
            {
                void* next = NextFree(block);
                // Listed blocks go back through std::free, not a fallback, so a fallback used for
                // pooled sizes must supply malloc memory. The link is read first because the block
                // is gone afterwards.
                std::free(block);
                block = next;
            }
            m_heads[i] = nullptr;
        }
    }
    m_bytesHeld = 0;
    m_blocksHeld = 0;
}

bool YMemoryReusePool::InitAll()
{
    if (gRegistry != nullptr) return true; // already started: a second registry would orphan the first
    gRegistry = new (std::nothrow) YArrayTemplate<YMemoryReusePool*>(16);
    if (gRegistry == nullptr) return false;
    ++gRegistryGeneration;
    // Being added first puts this pool at index 0, where GetDefault looks. It has 4-byte class
    // steps, 32768 lists, no extra alignment and no ceiling.
    Create(131072, 2, 0, 0);
    return true;
}

YMemoryReusePool* YMemoryReusePool::Create(unsigned largestPooledSize, unsigned classShift,
                                           unsigned alignmentShift, unsigned cacheCeiling)
{
    // Requires InitAll to have run; the shift limits are those the constructor checks, so no
    // invalid pool is registered.
    if (gRegistry == nullptr || classShift >= 32 || alignmentShift > 8) return nullptr;
    YMemoryReusePool* pool =
        new (std::nothrow) YMemoryReusePool(largestPooledSize, classShift, alignmentShift, cacheCeiling);
    if (pool != nullptr && gRegistry->Add(pool) < 0)
    {
        delete pool;
        return nullptr;
    }
    return pool;
}

void YMemoryReusePool::Destroy(YMemoryReusePool* pool)
{
    // The default pool is refused here and lives until DestroyAll.
    if (pool == nullptr || pool == GetDefault()) return;
    if (gRegistry != nullptr)
    {
        const int index = gRegistry->Find(pool);
        // Unlisted before deletion, so that PurgeAll and DestroyAll do not reach a deleted pool.
        if (index >= 0) gRegistry->RemoveAt(index);
    }
    delete pool;
}

YMemoryReusePool* YMemoryReusePool::GetDefault()
{
    if (gRegistry == nullptr || gRegistry->GetCount() == 0) return nullptr;
    return (*gRegistry)[0];
}

void YMemoryReusePool::PurgeAll()
{
    if (gRegistry == nullptr) return;
    for (int i = 0; i < gRegistry->GetCount(); ++i)
        (*gRegistry)[i]->Purge();
}

void YMemoryReusePool::DestroyAll()
{
    if (gRegistry == nullptr) return;
    PurgeAll();
    for (int i = 0; i < gRegistry->GetCount(); ++i)
        delete (*gRegistry)[i];
    delete gRegistry;
    gRegistry = nullptr;
    ++gRegistryGeneration;
}

unsigned YMemoryReusePool::GetRegistryGeneration()
{
    return gRegistryGeneration;
}

// ---------------------------------------------------------------------------------------------
// System queries

unsigned YLib_GetPageSize()
{
    return 4096;
}

unsigned long long YLib_GetMaxFreeSize()
{
    // The free-page count is in the system's own pages, whatever YLib_GetPageSize reports.
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf returns -1 for a value it cannot supply, so 0 here can mean unknown as well as no
    // free memory.
    if (pages < 0 || pageSize <= 0) return 0;
    return static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize);
}

} // namespace ryxsdk_600
