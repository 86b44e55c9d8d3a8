// The slab pool: distinct aligned objects, slots and slabs given back and reused, slabs that outlive
// their pool, and a shared pool used from several threads. Under AddressSanitizer a slot given back
// is poisoned, so every test here also checks that nothing reads a freed object.
#include "objectmodel/yslabpool.h"
#include "objectmodel/tests/objecttestutil.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

using namespace ryxsdk_600;

namespace
{

// Fills each object with its own number and checks that every one still holds it: objects that
// overlapped would have overwritten each other.
void SlabPoolStamp(const std::vector<void*>& objects, std::size_t size)
{
    for (std::size_t i = 0; i < objects.size(); ++i)
        std::memset(objects[i], int(i & 0xFF), size);
}

void SlabPoolExpectStamps(const std::vector<void*>& objects, std::size_t size)
{
    for (std::size_t i = 0; i < objects.size(); ++i)
    {
        const auto* bytes = static_cast<const unsigned char*>(objects[i]);
        ASSERT_TRUE(std::all_of(bytes, bytes + size, [i](unsigned char b) { return b == (i & 0xFF); })) << i;
    }
}

std::uintptr_t SlabPoolSlabOf(void* object)
{
    return reinterpret_cast<std::uintptr_t>(object) & ~std::uintptr_t(YSlabPool::kSlabBytes - 1);
}

// Checks that each thread's kept objects still hold its number in their first size bytes, gives
// them back and returns how many distinct objects there were.
std::size_t SlabPoolCheckAndFreeKept(const std::vector<std::vector<void*>>& kept, std::size_t size)
{
    std::set<void*> distinct;
    for (std::size_t t = 0; t < kept.size(); ++t)
        for (void* object : kept[t])
        {
            const auto* bytes = static_cast<const unsigned char*>(object);
            EXPECT_TRUE(std::all_of(bytes, bytes + size, [t](unsigned char b) { return b == t; }));
            distinct.insert(object);
        }
    for (const std::vector<void*>& objects : kept)
        for (void* object : objects)
            YSlabPool::Free(object);
    return distinct.size();
}

TEST(SlabPool, ObjectsAreDistinctAlignedAndReused)
{
    struct Case
    {
        std::size_t size;
        std::size_t alignment;
    };
    for (const Case c : {Case{56, 8}, Case{1, 1}, Case{140, 16}, Case{24, 64}})
    {
        SCOPED_TRACE(testing::Message() << c.size << "/" << c.alignment);
        YSlabPool pool(c.size, c.alignment);
        std::vector<void*> objects;
        // Enough for several slabs of the smallest objects.
        for (int i = 0; i < 3000; ++i)
            objects.push_back(pool.Allocate());
        for (void* object : objects)
        {
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(object) % c.alignment, 0u);
        }
        SlabPoolStamp(objects, c.size);
        SlabPoolExpectStamps(objects, c.size);
        const std::size_t slabs = pool.GetSlabCount();
        EXPECT_GT(slabs, 1u);

        // Half given back in a random order: the others keep their contents, and as many new ones
        // fit in the slabs there are.
        std::mt19937 random(7);
        std::shuffle(objects.begin(), objects.end(), random);
        SlabPoolStamp(objects, c.size);
        for (std::size_t i = objects.size() / 2; i < objects.size(); ++i)
            YSlabPool::Free(objects[i]);
        objects.resize(objects.size() / 2);
        SlabPoolExpectStamps(objects, c.size);
        std::vector<void*> again;
        for (int i = 0; i < 1500; ++i)
            again.push_back(pool.Allocate());
        EXPECT_LE(pool.GetSlabCount(), slabs);
        objects.insert(objects.end(), again.begin(), again.end());
        EXPECT_EQ(std::set<void*>(objects.begin(), objects.end()).size(), objects.size());
        SlabPoolStamp(objects, c.size);
        SlabPoolExpectStamps(objects, c.size);

        // All given back: one empty slab is kept for the next object, and one object taken and
        // given back again and again makes no new slab.
        for (void* object : objects)
            YSlabPool::Free(object);
        EXPECT_EQ(pool.GetSlabCount(), 1u);
        for (int i = 0; i < 100; ++i)
            YSlabPool::Free(pool.Allocate());
        EXPECT_EQ(pool.GetSlabCount(), 1u);
        YSlabPool::Free(nullptr);
    }
}

TEST(SlabPool, ObjectsOutliveTheirPool)
{
    // Objects of several slabs, some given back before the pool goes and the rest after: each
    // slab goes with its last object (AddressSanitizer finds one freed too soon), and its room is
    // the next slab made.
    std::vector<void*> objects;
    {
        YSlabPool pool(48, 8);
        for (int i = 0; i < 800; ++i)
            objects.push_back(pool.Allocate());
        for (std::size_t i = 0; i < objects.size(); i += 3)
            YSlabPool::Free(objects[i]);
    }
    std::vector<void*> left;
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (i % 3 != 0) left.push_back(objects[i]);
    SlabPoolStamp(left, 48);
    SlabPoolExpectStamps(left, 48);
    for (void* object : left)
        YSlabPool::Free(object);
    // Slabs given back in regions still in use (the process-wide pools' of earlier tests) are
    // taken first; the freed slab is among the next few.
    YSlabPool next(4096, 8);
    std::vector<void*> later;
    bool reused = false;
    for (int i = 0; i < 256 && !reused; ++i)
    {
        later.push_back(next.Allocate());
        reused = SlabPoolSlabOf(later.back()) == SlabPoolSlabOf(left.back());
    }
    EXPECT_TRUE(reused);
    for (void* object : later)
        YSlabPool::Free(object);
}

TEST(SlabPool, ASlabGivenBackIsTheRoomOfTheNextSlabAnyPoolMakes)
{
    // A pool emptied of several slabs keeps one; the others are the rooms of another pool's
    // slabs, whose objects do not overlap the one the first pool still holds.
    YSlabPool first(48, 8);
    std::vector<void*> objects;
    for (int i = 0; i < 2000; ++i)
        objects.push_back(first.Allocate());
    std::set<std::uintptr_t> firstSlabs;
    for (void* object : objects)
        firstSlabs.insert(SlabPoolSlabOf(object));
    ASSERT_GT(firstSlabs.size(), 3u);
    void* kept = first.Allocate();
    for (void* object : objects)
        YSlabPool::Free(object);
    EXPECT_EQ(first.GetSlabCount(), 1u);

    YSlabPool second(100, 16, true);
    std::vector<void*> others;
    std::set<std::uintptr_t> reused;
    while (second.GetSlabCount() < firstSlabs.size() - 1)
    {
        others.push_back(second.Allocate());
        if (firstSlabs.count(SlabPoolSlabOf(others.back()))) reused.insert(SlabPoolSlabOf(others.back()));
    }
    EXPECT_EQ(reused.size(), firstSlabs.size() - 1);
    others.push_back(kept);
    SlabPoolStamp(others, 48);
    SlabPoolExpectStamps(others, 48);
    for (void* object : others)
        YSlabPool::Free(object);
}

TEST(SlabPool, RegionsWithNoSlabOutGoBackToTheHeap)
{
    // Slabs are cut from regions. A pool filled over many regions and emptied leaves the heap
    // holding a few of them for later slabs (an aligned allocation may count twice its size).
    constexpr std::size_t kRegion = YSlabPool::kRegionSlabs * YSlabPool::kSlabBytes;
    const auto inUse = test::HeapBytesInUse;
    std::vector<void*> objects;
    objects.reserve(6 * YSlabPool::kSlabBytes);
    const std::size_t before = inUse();
    if (before == 0) GTEST_SKIP() << "this heap (valgrind's) keeps no counts";
    [[maybe_unused]] const std::size_t mappedBefore = mallinfo2().hblkhd;
    {
        YSlabPool pool(96, 16);
        for (std::size_t i = 0; i < 6 * YSlabPool::kSlabBytes; ++i)
            objects.push_back(pool.Allocate());
        EXPECT_GT(inUse(), before + 5 * kRegion);
#if !defined(__SANITIZE_ADDRESS__)
        // No region is mapped by itself, whatever the process freed before: freeing it would give
        // its pages back to the system one by one.
        EXPECT_EQ(mallinfo2().hblkhd, mappedBefore);
#endif
        for (void* object : objects)
            YSlabPool::Free(object);
    }
    EXPECT_LT(inUse(), before + 2 * (YSlabPool::kSpareRegions + 1) * kRegion);
    // The slabs kept are handed out again.
    YSlabPool again(96, 16);
    std::vector<void*> more;
    for (int i = 0; i < 1000; ++i)
        more.push_back(again.Allocate());
    SlabPoolStamp(more, 96);
    SlabPoolExpectStamps(more, 96);
    for (void* object : more)
        YSlabPool::Free(object);
}

TEST(SlabPool, RefusesObjectsTooLargeForASlab)
{
    YSlabPool pool(YSlabPool::kSlabBytes, 8);
    EXPECT_EQ(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.GetSlabCount(), 0u);
}

TEST(SlabPool, ASharedPoolServesSeveralThreads)
{
    YSlabPool pool(32, 8, true);
    constexpr int kThreads = 4;
    constexpr int kRounds = 3000;
    std::vector<std::vector<void*>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&pool, &kept, t]
            {
                // Each thread keeps every other object and gives the rest back at once, so takes and
                // gives of all threads interleave on the same slabs.
                for (int i = 0; i < kRounds; ++i)
                {
                    void* object = pool.Allocate();
                    std::memset(object, t, 32);
                    if (i % 2)
                        YSlabPool::Free(object);
                    else
                        kept[std::size_t(t)].push_back(object);
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(SlabPoolCheckAndFreeKept(kept, 32), std::size_t(kThreads * kRounds / 2));
    EXPECT_EQ(pool.GetSlabCount(), 1u);
}

TEST(SlabPool, ABatchGivesSharedObjectsBackWhenTheOutermostEnds)
{
    YSlabPool a(32, 8, true);
    YSlabPool b(48, 8, true);
    YSlabPool own(32, 8);
    std::vector<void*> fromA, fromB;
    for (int i = 0; i < 600; ++i) // past one slab of each
    {
        fromA.push_back(a.Allocate());
        fromB.push_back(b.Allocate());
    }
    void* ownObject = own.Allocate();
    const std::set<void*> given(fromA.begin(), fromA.end());
    {
        YSlabPool::FreeBatch outer;
        {
            YSlabPool::FreeBatch inner;
            for (std::size_t i = 0; i < fromA.size(); ++i)
            {
                YSlabPool::Free(fromA[i]);
                YSlabPool::Free(fromB[i]);
            }
            // A pool used by one thread takes its objects back at once.
            YSlabPool::Free(ownObject);
            void* ownAgain = own.Allocate();
            EXPECT_EQ(ownAgain, ownObject);
            YSlabPool::Free(ownAgain);
        }
        // Until the outermost batch ends, no room given back in it is handed out again.
        void* fresh = a.Allocate();
        EXPECT_EQ(given.count(fresh), 0u);
        YSlabPool::Free(fresh);
        EXPECT_GT(a.GetSlabCount(), 1u);
    }
    EXPECT_EQ(a.GetSlabCount(), 1u);
    EXPECT_EQ(b.GetSlabCount(), 1u);
    void* again = a.Allocate();
    EXPECT_EQ(given.count(again), 1u);
    YSlabPool::Free(again);

    // Threads giving back to two pools in batches while others take from them.
    constexpr int kThreads = 4;
    std::vector<std::thread> threads;
    std::vector<std::vector<void*>> kept(kThreads);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int round = 0; round < 20; ++round)
                {
                    std::vector<void*> objects;
                    for (int i = 0; i < 200; ++i)
                    {
                        objects.push_back(a.Allocate());
                        objects.push_back(b.Allocate());
                        std::memset(objects[objects.size() - 2], t, 32);
                        std::memset(objects.back(), t, 48);
                    }
                    YSlabPool::FreeBatch batch;
                    for (std::size_t i = 0; i < objects.size(); ++i)
                        if (round % 2 == 0 || i % 3)
                            YSlabPool::Free(objects[i]);
                        else
                            kept[std::size_t(t)].push_back(objects[i]);
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    const std::size_t keptEach = kept[0].size();
    EXPECT_EQ(SlabPoolCheckAndFreeKept(kept, 32), keptEach * kThreads);
}

TEST(SlabPool, ABatchOverMorePoolsThanItChainsForGivesEveryObjectBack)
{
    // Outside a batch a shared pool's object goes back at once.
    YSlabPool first(32, 8, true);
    void* once = first.Allocate();
    YSlabPool::Free(once);
    void* onceAgain = first.Allocate();
    EXPECT_EQ(onceAgain, once);
    YSlabPool::Free(onceAgain);

    // Six shared pools in one batch, more than it keeps chains for, objects given back interleaved:
    // those the batch holds wait for its end, the others go back at once; none is lost or doubled.
    constexpr int kPools = 6;
    std::vector<std::unique_ptr<YSlabPool>> pools;
    std::vector<std::vector<void*>> objects(kPools);
    for (int p = 0; p < kPools; ++p)
    {
        pools.push_back(std::make_unique<YSlabPool>(32 + 16 * std::size_t(p), 16, true));
        for (int i = 0; i < 700; ++i) // past one slab of each
            objects[std::size_t(p)].push_back(pools.back()->Allocate());
    }
    std::vector<std::size_t> waiting;
    {
        YSlabPool::FreeBatch batch;
        for (std::size_t i = 0; i < objects[0].size(); ++i)
            for (int p = 0; p < kPools; ++p)
                YSlabPool::Free(objects[std::size_t(p)][i]);
        for (int p = 0; p < kPools; ++p)
        {
            void* fresh = pools[std::size_t(p)]->Allocate();
            const auto& given = objects[std::size_t(p)];
            if (std::find(given.begin(), given.end(), fresh) == given.end()) waiting.push_back(std::size_t(p));
            YSlabPool::Free(fresh);
        }
    }
    // The first pools given back to wait; the pools past the batch's chains reuse at once.
    EXPECT_GE(waiting.size(), 1u);
    EXPECT_LT(waiting.size(), std::size_t(kPools));
    EXPECT_EQ(waiting.front(), 0u);
    for (int p = 0; p < kPools; ++p)
    {
        EXPECT_EQ(pools[std::size_t(p)]->GetSlabCount(), 1u) << p;
        // Every object came back: a full slab's worth is taken again without a second slab.
        std::vector<void*> again;
        for (int i = 0; i < 200; ++i)
            again.push_back(pools[std::size_t(p)]->Allocate());
        SlabPoolStamp(again, 32);
        SlabPoolExpectStamps(again, 32);
        for (void* object : again)
            YSlabPool::Free(object);
    }
}

} // namespace
