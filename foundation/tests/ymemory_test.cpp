#include "foundation/ymemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

using namespace ryxsdk_600;

namespace
{

uintptr_t Address(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

uint32_t HeaderClassSize(const void* p)
{
    uint32_t size;
    std::memcpy(&size, static_cast<const char*>(p) - 8, sizeof(size));
    return size;
}

uint8_t HeaderGap(const void* p)
{
    return static_cast<const uint8_t*>(p)[-4];
}

// A fallback over the heap that records what it hands out and takes back, and can refuse.
class RecordingAlloc : public YMemoryReusePool::IXAlloc
{
public:
    void* Alloc(size_t size) override
    {
        if (refuse) return nullptr;
        void* p = std::malloc(size);
        given.push_back(p);
        sizes.push_back(size);
        return p;
    }
    void* Realloc(void* p, size_t size) override { return std::realloc(p, size); }
    void Free(void* p) override
    {
        freed.push_back(p);
        std::free(p);
    }
    bool refuse = false;
    std::vector<void*> given;
    std::vector<size_t> sizes;
    std::vector<void*> freed;
};

class ReusePoolTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(YMemoryReusePool::InitAll()); }
    // stop again, so later tests in the same process see the library as they found it
    void TearDown() override { YMemoryReusePool::DestroyAll(); }
};

} // namespace

TEST(AlignedAllocation, BlocksAreAlignedAndRecordTheHeapBlock)
{
    for (size_t alignment : {1u, 8u, 16u, 64u, 4096u})
    {
        for (size_t size : {1u, 7u, 100u, 5000u})
        {
            SCOPED_TRACE(testing::Message() << "alignment " << alignment << " size " << size);
            char* p = static_cast<char*>(yMallocAligned(size, alignment));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(Address(p) % alignment, 0u);
            void* raw;
            std::memcpy(&raw, p - sizeof(void*), sizeof(raw));
            EXPECT_GE(Address(p) - Address(raw), sizeof(void*));
            EXPECT_LT(Address(p) - Address(raw), alignment + sizeof(void*));
            std::memset(p, 0xAB, size); // the whole size is writable
            yFreeAligned(p);
        }
    }
}

TEST(AlignedAllocation, ReallocKeepsContentsAndAlignment)
{
    for (size_t alignment : {16u, 64u, 4096u})
    {
        SCOPED_TRACE(alignment);
        unsigned char* p = static_cast<unsigned char*>(yMallocAligned(40, alignment));
        ASSERT_NE(p, nullptr);
        for (int i = 0; i < 40; ++i)
            p[i] = static_cast<unsigned char>(i + 1);
        for (size_t size : {100000u, 3000u, 20u})
        {
            p = static_cast<unsigned char*>(yReallocAligned(p, size, alignment));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(Address(p) % alignment, 0u);
            for (size_t i = 0; i < std::min<size_t>(size, 20); ++i)
                ASSERT_EQ(p[i], i + 1) << "byte " << i << " after resizing to " << size;
        }
        EXPECT_EQ(yReallocAligned(p, 0, alignment), nullptr); // frees; the leak check sees it
    }
}

TEST(AlignedAllocation, EdgeArguments)
{
    EXPECT_EQ(yMallocAligned(16, 0), nullptr);
    EXPECT_EQ(yMallocAligned(16, 24), nullptr);
    EXPECT_EQ(yMallocAligned(SIZE_MAX - 8, 16), nullptr);
    EXPECT_EQ(yReallocAligned(nullptr, 0, 16), nullptr);

    void* p = yReallocAligned(nullptr, 32, 32);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Address(p) % 32, 0u);
    std::memset(p, 0x5A, 32);
    // A size that cannot be had leaves the old block valid.
    EXPECT_EQ(yReallocAligned(p, SIZE_MAX - 8, 32), nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(p)[31], 0x5A);
    yFreeAlignedDbg(p, 1, __FILE__, __LINE__);
    yFreeAligned(nullptr);
}

TEST(MemoryPool, FixedPoolRunsOutAndGrowingPoolDoesNot)
{
    YMemoryPool fixed(24, 3, 0, false);
    EXPECT_EQ(fixed.GetFreeCount(), 3);
    std::vector<void*> fixedBlocks;
    for (int i = 0; i < 3; ++i)
        fixedBlocks.push_back(fixed.Allocate());
    EXPECT_EQ(std::set<void*>(fixedBlocks.begin(), fixedBlocks.end()).size(), 3u);
    EXPECT_EQ(std::count(fixedBlocks.begin(), fixedBlocks.end(), nullptr), 0);
    EXPECT_EQ(fixed.Allocate(), nullptr);
    EXPECT_EQ(fixed.GetFreeCount(), 0);

    YMemoryPool growing(24, 3, 0, true);
    std::vector<void*> grownBlocks;
    for (int i = 0; i < 4; ++i)
        grownBlocks.push_back(growing.Allocate());
    EXPECT_NE(grownBlocks[3], nullptr);
    EXPECT_EQ(growing.GetFreeCount(), 0);

    // Blocks come back last in, first out.
    for (void* b : fixedBlocks)
        fixed.Free(b);
    EXPECT_EQ(fixed.GetFreeCount(), 3);
    EXPECT_EQ(fixed.Allocate(), fixedBlocks[2]);
    fixed.Free(fixedBlocks[2]);
    for (void* b : grownBlocks)
        growing.Free(b);
    EXPECT_EQ(growing.GetFreeCount(), 4);
}

TEST(MemoryPool, AlignedBlocksAndReinit)
{
    YMemoryPool pool(100, 4, 64, false);
    std::vector<void*> taken;
    while (void* p = pool.Allocate())
    {
        EXPECT_EQ(Address(p) % 64, 0u);
        taken.push_back(p);
    }
    EXPECT_EQ(taken.size(), 4u);
    for (void* p : taken)
        pool.Free(p);

    pool.Init(8, 2, 0, false); // gives the aligned blocks back first
    EXPECT_EQ(pool.GetFreeCount(), 2);
    EXPECT_EQ(pool.GetBlockSize(), 8u);
    pool.Clear();
    EXPECT_EQ(pool.GetFreeCount(), 0);
    EXPECT_EQ(pool.GetBlockSize(), 0u);
    EXPECT_EQ(pool.Allocate(), nullptr);

    YMemoryPool tiny(1, 2, 0, false); // a block still holds the link to the next
    void* a = tiny.Allocate();
    void* b = tiny.Allocate();
    tiny.Free(a);
    tiny.Free(b);
    EXPECT_EQ(tiny.GetFreeCount(), 2);
}

// Threads take and give back blocks as fast as they can; a list damaged by a lost update or a
// block taken twice shows as a wrong count or a repeated block at the end.
TEST(MemoryPool, ConcurrentAllocateAndFreeKeepTheList)
{
    constexpr int kBlocks = 8;
    YMemoryPool pool(32, kBlocks, 0, false);
    std::atomic<bool> duplicate{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&pool, &duplicate, t]
            {
                for (int i = 0; i < 50000; ++i)
                {
                    void* a = pool.Allocate();
                    void* b = pool.Allocate();
                    if (a != nullptr && a == b) duplicate = true;
                    if (a != nullptr) std::memset(static_cast<char*>(a) + sizeof(void*), t, 8);
                    if (b != nullptr) pool.Free(b);
                    if (a != nullptr) pool.Free(a);
                }
            });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_FALSE(duplicate);
    EXPECT_EQ(pool.GetFreeCount(), kBlocks);
    std::set<void*> blocks;
    while (void* p = pool.Allocate())
        blocks.insert(p);
    EXPECT_EQ(blocks.size(), static_cast<size_t>(kBlocks));
    for (void* p : blocks)
        pool.Free(p);
}

TEST(ReusePool, RightShiftRemainder)
{
    struct Case
    {
        unsigned n;
        unsigned mask;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 3}, {31, 0x7FFFFFFF}, {32, 0xFFFFFFFF}, {40, 0xFFFFFFFF}};
    for (const Case& c : cases)
        EXPECT_EQ(YMemoryReusePool::ComputeRightShiftRemainder(c.n), c.mask) << c.n;
}

TEST_F(ReusePoolTest, DefaultPoolClassesAndReuse)
{
    YMemoryReusePool* pool = YMemoryReusePool::GetDefault();
    ASSERT_NE(pool, nullptr);
    RecordingAlloc heap;
    void* p = pool->Alloc(heap, 10);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(HeaderClassSize(p), 20u);
    EXPECT_EQ(HeaderGap(p), 0u);
    ASSERT_EQ(heap.given.size(), 1u);
    EXPECT_EQ(Address(p), Address(heap.given[0]) + 8);
    EXPECT_EQ(heap.sizes[0], 20u);

    pool->Free(heap, p);
    EXPECT_TRUE(heap.freed.empty());
    EXPECT_EQ(pool->Alloc(heap, 12), p); // same class: the listed block comes back
    EXPECT_EQ(heap.given.size(), 1u);
    pool->Free(heap, p);

    // 131072 bytes need class 131080, not below the largest pooled size.
    void* big = pool->Alloc(heap, 131072);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(HeaderClassSize(big), 131080u);
    pool->Free(heap, big);
    ASSERT_EQ(heap.freed.size(), 1u);
    EXPECT_EQ(Address(heap.freed[0]), Address(big) - 8);
}

TEST_F(ReusePoolTest, AlignmentShiftPlacesTheHeaderAfterTheGap)
{
    YMemoryReusePool* pool = YMemoryReusePool::Create(4096, 3, 4, 0);
    ASSERT_NE(pool, nullptr);
    RecordingAlloc heap;
    std::vector<void*> blocks;
    for (size_t size : {1u, 5u, 16u, 33u, 100u, 1000u})
    {
        void* p = pool->Alloc(heap, size);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Address(p) % 16, 0u) << size;
        const uintptr_t start = Address(heap.given.back());
        EXPECT_EQ(Address(p) - 8 - HeaderGap(p), start) << size;
        EXPECT_GE(HeaderClassSize(p), size + 8 + HeaderGap(p));
        std::memset(p, 0xEE, size);
        blocks.push_back(p);
    }
    for (void* p : blocks)
        pool->Free(heap, p);
    YMemoryReusePool::Destroy(pool);
    EXPECT_EQ(heap.freed.size(), 0u); // listed blocks go back to the system heap directly
}

TEST_F(ReusePoolTest, CacheCeilingSendsBlocksBackToTheFallback)
{
    YMemoryReusePool* pool = YMemoryReusePool::Create(1024, 2, 0, 100);
    ASSERT_NE(pool, nullptr);
    RecordingAlloc heap;
    std::vector<void*> blocks;
    for (int i = 0; i < 6; ++i)
        blocks.push_back(pool->Alloc(heap, 10)); // class 20 each
    EXPECT_EQ(pool->GetBytesHeld(), 120u);
    EXPECT_EQ(pool->GetBlocksHeld(), 6u);

    pool->Free(heap, blocks[0]);
    EXPECT_EQ(heap.freed.size(), 1u);
    EXPECT_EQ(pool->GetBytesHeld(), 100u);
    pool->Free(heap, blocks[1]); // 100 does not exceed the ceiling: listed
    EXPECT_EQ(heap.freed.size(), 1u);
    EXPECT_EQ(pool->GetBytesHeld(), 100u);
    EXPECT_EQ(pool->GetBlocksHeld(), 5u);

    pool->Purge();
    EXPECT_EQ(pool->GetBytesHeld(), 0u);
    for (size_t i = 2; i < blocks.size(); ++i)
        pool->Free(heap, blocks[i]);
    YMemoryReusePool::Destroy(pool);
}

TEST_F(ReusePoolTest, ReallocCopiesWhatBothBlocksHold)
{
    YMemoryReusePool* pool = YMemoryReusePool::GetDefault();
    RecordingAlloc heap;
    struct Case
    {
        size_t newSize;
        size_t copied;
    };
    const Case cases[] = {{4, 4}, {40, 12}};
    for (const Case& c : cases)
    {
        unsigned char* p = static_cast<unsigned char*>(pool->Alloc(heap, 10));
        ASSERT_NE(p, nullptr);
        for (int i = 0; i < 12; ++i) // the class-20 block has 12 usable bytes
            p[i] = static_cast<unsigned char>(0xC0 + i);
        unsigned char* q = static_cast<unsigned char*>(pool->Realloc(heap, p, c.newSize));
        ASSERT_NE(q, nullptr);
        for (size_t i = 0; i < c.copied; ++i)
            EXPECT_EQ(q[i], 0xC0 + i) << "new size " << c.newSize << " byte " << i;
        pool->Free(heap, q);
    }

    // No new block: null, and the old block is neither freed nor changed.
    unsigned char* p = static_cast<unsigned char*>(pool->Alloc(heap, 200));
    std::memset(p, 0x77, 200);
    heap.refuse = true;
    const size_t freedBefore = heap.freed.size();
    EXPECT_EQ(pool->Realloc(heap, p, 70000), nullptr);
    EXPECT_EQ(heap.freed.size(), freedBefore);
    EXPECT_EQ(p[199], 0x77);
    heap.refuse = false;
    pool->Free(heap, p);

    void* fresh = pool->Realloc(heap, nullptr, 30);
    EXPECT_NE(fresh, nullptr);
    pool->Free(heap, fresh);
}

TEST_F(ReusePoolTest, BadSizesAndSettingsAreRefused)
{
    YMemoryReusePool* pool = YMemoryReusePool::GetDefault();
    RecordingAlloc heap;
    // Sizes whose class would wrap the 32-bit header are refused without touching the heap.
    EXPECT_EQ(pool->Alloc(heap, SIZE_MAX), nullptr);
    EXPECT_EQ(pool->Alloc(heap, UINT32_MAX), nullptr);
    EXPECT_EQ(pool->Alloc(heap, UINT32_MAX - 8), nullptr);
    EXPECT_TRUE(heap.given.empty());
    heap.refuse = true;
    EXPECT_EQ(pool->Alloc(heap, 300000), nullptr);
    pool->Free(heap, nullptr);

    EXPECT_EQ(YMemoryReusePool::Create(1024, 32, 0, 0), nullptr);
    EXPECT_EQ(YMemoryReusePool::Create(1024, 2, 9, 0), nullptr); // gap would not fit its byte

    // Largest size not a multiple of the class step: the top class has no list of its own.
    YMemoryReusePool* odd = YMemoryReusePool::Create(10, 2, 0, 0);
    ASSERT_NE(odd, nullptr);
    heap.refuse = false;
    void* p = odd->Alloc(heap, 0); // class 8, index 2 of 2 lists
    ASSERT_NE(p, nullptr);
    odd->Free(heap, p);
    EXPECT_EQ(heap.freed.size(), 1u);
    YMemoryReusePool::Destroy(odd);
}

TEST_F(ReusePoolTest, RegistryStartsStopsAndStartsAgain)
{
    YMemoryReusePool* first = YMemoryReusePool::GetDefault();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(YMemoryReusePool::InitAll()); // already started: keeps the same registry
    EXPECT_EQ(YMemoryReusePool::GetDefault(), first);
    YMemoryReusePool::Destroy(first); // the default pool stays
    EXPECT_EQ(YMemoryReusePool::GetDefault(), first);

    const unsigned generation = YMemoryReusePool::GetRegistryGeneration();
    YMemoryReusePool* extra = YMemoryReusePool::Create(256, 3, 0, 0);
    ASSERT_NE(extra, nullptr);
    YMemoryReusePool::YXAllocStd heap;
    void* listed = extra->Alloc(heap, 40);
    extra->Free(heap, listed);

    YMemoryReusePool::DestroyAll(); // frees extra and its listed block too
    EXPECT_EQ(YMemoryReusePool::GetDefault(), nullptr);
    EXPECT_EQ(YMemoryReusePool::Create(256, 3, 0, 0), nullptr);
    YMemoryReusePool::PurgeAll();
    YMemoryReusePool::DestroyAll();
    EXPECT_NE(YMemoryReusePool::GetRegistryGeneration(), generation);

    ASSERT_TRUE(YMemoryReusePool::InitAll());
    YMemoryReusePool* again = YMemoryReusePool::GetDefault();
    ASSERT_NE(again, nullptr);
    void* p = again->Alloc(heap, 100);
    ASSERT_NE(p, nullptr);
    again->Free(heap, p);
}

// Threads share the default pool; each checks that its blocks keep what it wrote.
TEST_F(ReusePoolTest, SharedBetweenThreads)
{
    YMemoryReusePool* pool = YMemoryReusePool::GetDefault();
    std::atomic<int> damaged{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [pool, &damaged, t]
            {
                YMemoryReusePool::YXAllocStd heap;
                std::vector<std::pair<unsigned char*, size_t>> live;
                unsigned seed = 12345u + t;
                for (int i = 0; i < 10000; ++i)
                {
                    seed = seed * 1103515245u + 12345u;
                    const size_t size = 8 + (seed >> 8) % 2000;
                    auto* p = static_cast<unsigned char*>(pool->Alloc(heap, size));
                    std::memset(p, t + 1, size);
                    live.emplace_back(p, size);
                    if (live.size() > 16)
                    {
                        auto [q, n] = live[(seed >> 4) % live.size()];
                        for (size_t k = 0; k < n; ++k)
                            if (q[k] != t + 1)
                            {
                                ++damaged;
                                break;
                            }
                        pool->Free(heap, q);
                        live.erase(std::find(live.begin(), live.end(), std::make_pair(q, n)));
                    }
                }
                for (auto [q, n] : live)
                    pool->Free(heap, q);
            });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(damaged, 0);
}

TEST(RecursiveLock, OwnerNestsAndOthersWait)
{
    YRecursiveLock lock;
    ASSERT_TRUE(lock.Lock());
    ASSERT_TRUE(lock.Lock());
    EXPECT_EQ(lock.GetDepth(), 2);

    std::atomic<bool> acquired{false};
    std::thread other(
        [&]
        {
            EXPECT_FALSE(lock.IsOwnedByCurrentThread());
            lock.Unlock(); // not the owner: changes nothing
            ASSERT_TRUE(lock.Lock());
            acquired = true;
            lock.Unlock();
        });
    lock.Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(acquired) << "the lock was released one level too early";
    EXPECT_TRUE(lock.IsOwnedByCurrentThread());
    lock.Unlock();
    other.join();
    EXPECT_TRUE(acquired);
    EXPECT_EQ(lock.GetDepth(), 0);
}

TEST(SystemQueries, PageAndFreeMemory)
{
    EXPECT_EQ(YLib_GetPageSize(), 4096u);
    const unsigned long long freeBytes = YLib_GetMaxFreeSize();
    EXPECT_GT(freeBytes, 0u);
    EXPECT_EQ(freeBytes % 4096, 0u);
}
