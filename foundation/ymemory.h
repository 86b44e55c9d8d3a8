// Memory services: aligned heap blocks, the lock-free block pool YMemoryPool, the size-class
// reuse pools YMemoryReusePool with their process-wide registry, and the free-memory queries.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "foundation/yarrayul.h"
#include "foundation/yrecursivelock.h"

namespace ryxsdk_600
{

// Aligned blocks keep the system heap's address in the pointer-sized word before the block.
// The alignment must be a power of two; any other value gives null.
void* yMallocAligned(size_t size, size_t alignment);
// Size 0 frees and gives null; a null block makes a new one; on failure null, old block kept.
void* yReallocAligned(void* p, size_t size, size_t alignment);
void yFreeAligned(void* p);
void* yMallocAlignedDbg(size_t size, size_t alignment, int blockType, const char* fileName, int line);
void* yReallocAlignedDbg(void* p, size_t size, size_t alignment, int blockType, const char* fileName,
                         int line);
void yFreeAlignedDbg(void* p, int blockType, const char* fileName, int line);

// Lock-free pool of equal-sized blocks in a last-in, first-out list.
class YMemoryPool
{
public:
    explicit YMemoryPool(unsigned blockSize = 0, unsigned blockCount = 0, unsigned alignment = 0,
                         bool mayGrow = false);
    ~YMemoryPool();
    YMemoryPool(const YMemoryPool&) = delete;
    YMemoryPool& operator=(const YMemoryPool&) = delete;

    void Init(unsigned blockSize, unsigned blockCount, unsigned alignment, bool mayGrow);
    void* Allocate();
    void Free(void* p);
    void Clear();
    void InitVars();

    int GetFreeCount() const { return m_freeCount.load(std::memory_order_acquire); }
    unsigned GetBlockSize() const { return m_blockSize; }
    unsigned GetAlignment() const { return m_alignment; }
    bool GetMayGrow() const { return m_mayGrow; }

private:
    // The head carries a version that every update raises, so a pop whose block was taken
    // and put back in between fails its compare-and-swap instead of corrupting the list.
    struct alignas(16) Head
    {
        void* m_first;
        uint64_t m_version;
    };

    void* MakeBlock() const;
    void ReleaseBlock(void* p) const;
    void* Pop();

    Head m_head{nullptr, 0};
    std::atomic<int> m_freeCount{0};
    unsigned m_blockSize = 0;
    unsigned m_alignment = 0;
    bool m_mayGrow = false;
};

// Size-class allocator: freed blocks wait in one list per class and are handed out again.
class YMemoryReusePool
{
public:
    // The allocator a pool falls back on; it is always called with the pool's lock released.
    class IXAlloc
    {
    public:
        virtual ~IXAlloc() = default;
        virtual void* Alloc(size_t size) = 0;
        virtual void* Realloc(void* p, size_t size) = 0;
        virtual void Free(void* p) = 0;
    };
    // The system heap; holds no data, so callers make one on the stack for each call.
    class YXAllocStd : public IXAlloc
    {
    public:
        void* Alloc(size_t size) override;
        void* Realloc(void* p, size_t size) override;
        void Free(void* p) override;
    };

    static bool InitAll();
    // Null without a registry, or for a class shift of 32 or more or an alignment shift above 8
    // (the gap before a block's header must fit in its one byte).
    static YMemoryReusePool* Create(unsigned largestPooledSize, unsigned classShift, unsigned alignmentShift,
                                    unsigned cacheCeiling);
    static void Destroy(YMemoryReusePool* pool);
    static YMemoryReusePool* GetDefault();
    static void PurgeAll();
    static void DestroyAll();
    // Changes whenever the registry is made or destroyed, so holders of a pool can tell that
    // the pool they keep was destroyed with it.
    static unsigned GetRegistryGeneration();

    YMemoryReusePool(unsigned largestPooledSize, unsigned classShift, unsigned alignmentShift,
                     unsigned cacheCeiling);
    ~YMemoryReusePool();
    YMemoryReusePool(const YMemoryReusePool&) = delete;
    YMemoryReusePool& operator=(const YMemoryReusePool&) = delete;

    void* Alloc(IXAlloc& fallback, size_t size);
    // When the new block cannot be had: null, and the old block stays valid.
    void* Realloc(IXAlloc& fallback, void* p, size_t size);
    void Free(IXAlloc& fallback, void* p);
    void Purge();

    static unsigned ComputeRightShiftRemainder(unsigned n);

    unsigned GetBytesHeld() const { return m_bytesHeld; }
    unsigned GetBlocksHeld() const { return m_blocksHeld; }

private:
    bool IsPooledClass(uint32_t classSize) const;

    YRecursiveLock m_lock;
    void** m_heads = nullptr;
    unsigned m_largestPooledSize;
    unsigned m_classCount = 0;
    unsigned m_classShift;
    unsigned m_classMask;
    unsigned m_alignmentShift;
    unsigned m_cacheCeiling;
    unsigned m_bytesHeld = 0;
    unsigned m_blocksHeld = 0;
    bool m_valid;
};

unsigned YLib_GetPageSize();
// Free physical memory in bytes.
unsigned long long YLib_GetMaxFreeSize();

} // namespace ryxsdk_600
