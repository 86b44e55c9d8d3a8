// Handles and the handle manager: slots, serials, reuse, batches of slots, stale handles and the
// counted lifecycle.
#include "objectmodel/yhandle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using namespace ryxsdk_600;

namespace
{

// Stands in for a plug: takes a slot in its constructor and gives it back in its destructor, as a
// plug does. Its address is only stored and compared, never used as a plug.
struct TestPlug
{
    YHdlSlot* slot;

    TestPlug() { slot = HdlPlugSlotTake(AsPlug()); }
    ~TestPlug() { HdlPlugSlotGiveBack(AsPlug(), slot); }
    TestPlug(const TestPlug&) = delete;
    TestPlug& operator=(const TestPlug&) = delete;

    YPlug* AsPlug() { return reinterpret_cast<YPlug*>(this); }
    HdlYPlug Handle() const { return HdlYPlug::FromSlot(slot); }
};

YPlug* FakePlug(uintptr_t n)
{
    return reinterpret_cast<YPlug*>(n * 16);
}

// The class filters registered at load are plugs and hold the manager; a start and stop of the
// object layer frees them, so the counts below start from nothing.
void StopObjectLayer()
{
    YPlug_Init();
    YPlug_Terminate();
}

} // namespace

TEST(Handle, NullHandlesAreEqualAndResolveToNull)
{
    YHdlSlot freeSlot{kHdlFillValue, {nullptr}};
    const HdlYPlug cases[] = {
        NullHandle,
        HdlYPlug(),
        HdlYPlug::FromSlot(nullptr),
        HdlYPlug(7, nullptr),
        // A handle can never be made that would read a free slot's link as a plug.
        HdlYPlug::FromSlot(&freeSlot),
        HdlYPlug(kHdlFillValue, &freeSlot),
        HdlYPlug(HdlNull),
    };
    for (const HdlYPlug& h : cases)
    {
        EXPECT_EQ(h.GetSerial(), 0);
        EXPECT_EQ(h.GetSlot(), nullptr);
        EXPECT_EQ(h.GetPlug(), nullptr);
        EXPECT_FALSE(h.IsValid());
        EXPECT_TRUE(h == NullHandle);
        EXPECT_TRUE(h == HdlNull);
    }
}

TEST(Handle, SerialsSkipZeroAndTheFillValue)
{
    struct Case
    {
        uint32_t counter;
        int32_t serial;
        uint32_t counterAfter;
    };
    const Case cases[] = {
        {0, 1, 1},
        {41, 42, 42},
        {0x5A5A5A58u, 0x5A5A5A59, 0x5A5A5A59u},
        {0x5A5A5A59u, 0x5A5A5A5B, 0x5A5A5A5Bu},
        {0x7FFFFFFFu, INT32_MIN, 0x80000000u},
        {0xFFFFFFFEu, -1, 0xFFFFFFFFu},
        {0xFFFFFFFFu, 1, 1},
    };
    for (const Case& c : cases)
    {
        uint32_t counter = c.counter;
        EXPECT_EQ(HdlNextSerial(counter), c.serial) << c.counter;
        EXPECT_EQ(counter, c.counterAfter) << c.counter;
    }
}

// A manager of its own shows the slot algorithm without the process-wide state.
TEST(HdlManager, SlotsComeFromBlocksAndAreReusedLastInFirstOut)
{
    YHdlManager manager;
    EXPECT_EQ(manager.GetBlockCount(), 0);

    std::vector<YHdlSlot*> slots;
    for (int i = 0; i < kHdlSlotsPerBlock; i++)
        slots.push_back(manager.AllocateHdl(FakePlug(i + 1), i + 1));
    EXPECT_EQ(manager.GetBlockCount(), 1);
    for (int i = 0; i < kHdlSlotsPerBlock; i++)
    {
        ASSERT_EQ(slots[i], slots[0] + i) << "slots of a block are handed out in order";
        EXPECT_EQ(slots[i]->serial, i + 1);
        const YPlug* plug = slots[i]->link.plug; // a packed slot's pointer is read in place
        EXPECT_EQ(plug, FakePlug(i + 1));
    }
    YHdlSlot* extra = manager.AllocateHdl(FakePlug(5000), 5000);
    EXPECT_EQ(manager.GetBlockCount(), 2);

    // Freed slots come back newest first.
    YHdlSlot* a = slots[10];
    YHdlSlot* b = slots[20];
    manager.FreeHdl(FakePlug(11), a);
    manager.FreeHdl(FakePlug(21), b);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(slots[10]->serial, kHdlFillValue);
    EXPECT_EQ(manager.AllocateHdl(FakePlug(6000), 6000), slots[20]);
    EXPECT_EQ(manager.AllocateHdl(FakePlug(6001), 6001), slots[10]);
    EXPECT_EQ(manager.AllocateHdl(FakePlug(6002), 6002), extra + 1);

    // The fill value and 0 are never stored in a slot in use.
    EXPECT_EQ(manager.AllocateHdl(FakePlug(1), kHdlFillValue), nullptr);
    EXPECT_EQ(manager.AllocateHdl(FakePlug(1), 0), nullptr);
}

// Every plug has a slot: on a 64-bit target it takes 12 bytes, the serial and the pointer packed
// on a 4-byte boundary. A chain taken across blocks still links and names its plugs.
TEST(HdlManager, ASlotTakesTwelveBytes)
{
    if (sizeof(void*) == 8)
    {
        EXPECT_EQ(sizeof(YHdlSlot), 12u);
        EXPECT_EQ(offsetof(YHdlSlot, link), 4u);
    }
    YHdlManager manager;
    const int count = kHdlSlotsPerBlock + 7;
    YHdlSlot* chain = manager.TakeSlots(count);
    int linked = 0;
    for (YHdlSlot* slot = chain; slot; slot = slot->link.next, ++linked)
        EXPECT_EQ(slot->serial, kHdlFillValue);
    EXPECT_EQ(linked, count);
    manager.GiveBackSlots(chain);
    std::vector<YHdlSlot*> slots;
    for (int i = 0; i < count; i++)
        slots.push_back(manager.AllocateHdl(FakePlug(i + 1), i + 1));
    for (int i = 0; i < count; i++)
    {
        const YPlug* plug = slots[size_t(i)]->link.plug;
        EXPECT_EQ(plug, FakePlug(i + 1));
        EXPECT_EQ(HdlYPlug(i + 1, slots[size_t(i)]).GetPlug(), FakePlug(i + 1));
    }
}

TEST(HdlManager, FreeHdlChangesNothingUnlessTheSlotIsThePlugsLiveSlot)
{
    YHdlManager manager;
    YHdlSlot* first = manager.AllocateHdl(FakePlug(1), 1);
    YHdlSlot* second = manager.AllocateHdl(FakePlug(2), 2);

    // Another plug's slot.
    YHdlSlot* field = second;
    manager.FreeHdl(FakePlug(1), field);
    EXPECT_EQ(field, second);
    EXPECT_EQ(second->serial, 2);

    // Given back twice: the second time changes nothing, so the slot is not on the list twice.
    YHdlSlot* stale = first;
    field = first;
    manager.FreeHdl(FakePlug(1), field);
    manager.FreeHdl(FakePlug(1), stale);
    manager.FreeHdl(FakePlug(1), field);
    EXPECT_EQ(stale, first) << "a free slot is not given back again";
    EXPECT_EQ(manager.AllocateHdl(FakePlug(3), 3), first);
    EXPECT_NE(manager.AllocateHdl(FakePlug(4), 4), first);
}

TEST(HdlManager, ConcurrentTakersGetDistinctSlots)
{
    YPlug_Init();
    YHdlManager* manager = GetGlobal_ObjectHdlManager();
    ASSERT_TRUE(manager->IsMultithreaded());
    constexpr int kThreads = 4;
    constexpr int kPerThread = 5000;
    std::vector<std::vector<YHdlSlot*>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++)
        threads.emplace_back(
            [&, t]
            {
                for (int round = 0; round < 2; round++)
                {
                    for (int i = 0; i < kPerThread; i++)
                        taken[t].push_back(manager->AllocateHdl(FakePlug(t * kPerThread + i + 1), 1000 + i));
                    if (round == 0)
                    {
                        for (int i = 0; i < kPerThread; i++)
                            manager->FreeHdl(FakePlug(t * kPerThread + i + 1), taken[t][i]);
                        taken[t].clear();
                    }
                }
            });
    for (std::thread& th : threads)
        th.join();
    std::set<YHdlSlot*> distinct;
    for (int t = 0; t < kThreads; t++)
        for (int i = 0; i < kPerThread; i++)
        {
            ASSERT_NE(taken[t][i], nullptr);
            const YPlug* plug = taken[t][i]->link.plug;
            ASSERT_EQ(plug, FakePlug(t * kPerThread + i + 1));
            distinct.insert(taken[t][i]);
        }
    EXPECT_EQ(distinct.size(), size_t(kThreads * kPerThread));
    for (int t = 0; t < kThreads; t++)
        for (int i = 0; i < kPerThread; i++)
            manager->FreeHdl(FakePlug(t * kPerThread + i + 1), taken[t][i]);
    YPlug_Terminate();
}

// The plug's view: the handle follows the plug's life; a new plug reuses the slot with a new serial.
TEST(HdlPlug, HandleResolvesWhileThePlugLivesAndNeverAfter)
{
    YPlug_Init();
    auto first = std::make_unique<TestPlug>();
    auto second = std::make_unique<TestPlug>();
    HdlYPlug h1 = first->Handle();
    HdlYPlug h2 = second->Handle();
    EXPECT_EQ(h1.GetPlug(), first->AsPlug());
    EXPECT_EQ(h2.GetSerial(), h1.GetSerial() + 1);
    EXPECT_FALSE(h1 == h2);

    YHdlSlot* oldSlot = first->slot;
    first.reset();
    EXPECT_EQ(h1.GetPlug(), nullptr);
    EXPECT_EQ(HdlYPlug::FromSlot(nullptr), NullHandle);

    auto third = std::make_unique<TestPlug>();
    EXPECT_EQ(third->slot, oldSlot) << "the slot freed last is handed out next";
    HdlYPlug h3 = third->Handle();
    EXPECT_EQ(h3.GetPlug(), third->AsPlug());
    EXPECT_EQ(h1.GetPlug(), nullptr) << "a stale handle stays null after its slot is reused";
    EXPECT_FALSE(h1 == h3);
    EXPECT_NE(h3.GetSerial(), h1.GetSerial());
    YPlug_Terminate();
}

// A batch hands plugs the slots the free list would have, in its order, and puts those it did
// not hand out back in front of the free list; handles behave as without it.
TEST(HdlPlug, ABatchHandsOutTheSlotsTheFreeListWouldHave)
{
    YPlug_Init();
    std::vector<YHdlSlot*> plain;
    {
        std::vector<std::unique_ptr<TestPlug>> plugs;
        for (int i = 0; i < 6; i++)
            plugs.push_back(std::make_unique<TestPlug>());
        for (const auto& plug : plugs)
            plain.push_back(plug->slot);
        // Given back last to first: the free list is as it was.
        while (!plugs.empty())
            plugs.pop_back();
    }
    std::vector<std::unique_ptr<TestPlug>> batched;
    HdlYPlug gone;
    {
        const YHdlSlotBatch batch(5);
        const YHdlSlotBatch inner(5); // does nothing
        for (int i = 0; i < 3; i++)
            batched.push_back(std::make_unique<TestPlug>());
        // A plug that goes during the batch gives its slot to the free list, not to the batch.
        TestPlug passing;
        gone = passing.Handle();
    }
    EXPECT_EQ(gone.GetPlug(), nullptr);
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(batched[size_t(i)]->slot, plain[size_t(i)]) << i;
        EXPECT_EQ(batched[size_t(i)]->Handle().GetPlug(), batched[size_t(i)]->AsPlug());
    }
    EXPECT_EQ(batched[1]->Handle().GetSerial(), batched[0]->Handle().GetSerial() + 1);
    // The passing plug took the fourth from the batch and gave it back as it went; the fifth, left
    // in the batch, went back in front of it when the batch ended; the sixth was never in it.
    TestPlug fifth;
    TestPlug fourth;
    TestPlug sixth;
    EXPECT_EQ(fifth.slot, plain[4]);
    EXPECT_EQ(fourth.slot, plain[3]);
    EXPECT_EQ(sixth.slot, plain[5]);
    const HdlYPlug first = batched[0]->Handle();
    batched.clear();
    EXPECT_EQ(first.GetPlug(), nullptr);
    YPlug_Terminate();
}

// A release batch: handles to a plug that went read null at once; a plug made meanwhile does not
// get one of the slots; when the batch ends they go back in the order they would have one by one,
// the last freed in front.
TEST(HdlPlug, AReleaseBatchGivesTheSlotsBackAsOneByOne)
{
    YPlug_Init();
    std::vector<std::unique_ptr<TestPlug>> plugs;
    for (int i = 0; i < 4; i++)
        plugs.push_back(std::make_unique<TestPlug>());
    std::vector<YHdlSlot*> slots;
    std::vector<HdlYPlug> handles;
    for (const auto& plug : plugs)
    {
        slots.push_back(plug->slot);
        handles.push_back(plug->Handle());
    }
    YHdlSlot* madeMeanwhile = nullptr;
    {
        const YHdlReleaseBatch batch;
        const YHdlReleaseBatch inner; // does nothing
        // First to last.
        plugs.clear();
        for (const HdlYPlug& handle : handles)
            EXPECT_EQ(handle.GetPlug(), nullptr);
        {
            TestPlug meanwhile;
            madeMeanwhile = meanwhile.slot;
            for (YHdlSlot* slot : slots)
                EXPECT_NE(meanwhile.slot, slot);
        }
        EXPECT_EQ(handles[0].GetPlug(), nullptr);
    }
    TestPlug first;
    EXPECT_EQ(first.slot, madeMeanwhile);
    for (int i = 0; i < 4; i++)
    {
        plugs.push_back(std::make_unique<TestPlug>());
        EXPECT_EQ(plugs.back()->slot, slots[size_t(3 - i)]) << i;
        EXPECT_EQ(handles[size_t(3 - i)].GetPlug(), nullptr);
    }
    plugs.clear();
    YPlug_Terminate();
}

TEST(HdlPlug, AReleaseBatchOutlivingTheManagerKeepsItsSlots)
{
    StopObjectLayer();
    ASSERT_EQ(HdlManagerGetUseCount(), 0);
    auto plug = std::make_unique<TestPlug>();
    const HdlYPlug handle = plug->Handle();
    YHdlSlot* slot = plug->slot;
    {
        const YHdlReleaseBatch batch;
        plug.reset(); // the last plug: the manager goes with it
        EXPECT_EQ(HdlManagerGetUseCount(), 0);
        EXPECT_EQ(handle.GetPlug(), nullptr);
    }
    // The next manager hands the slot out again, with a new serial.
    TestPlug again;
    EXPECT_EQ(again.slot, slot);
    EXPECT_EQ(handle.GetPlug(), nullptr);
    EXPECT_EQ(again.Handle().GetPlug(), again.AsPlug());
}

TEST(HdlPlug, LastPlugKeepsTheManagerWhileTheLibraryHoldsIt)
{
    StopObjectLayer();
    ASSERT_EQ(HdlManagerGetUseCount(), 0);
    YPlug_Init();
    // The start makes the class filters again; as live plugs they hold the second use.
    const int filters = HdlGetLivePlugCount();
    ASSERT_GT(filters, 0);
    YHdlManager* manager = GetGlobal_ObjectHdlManager();
    {
        TestPlug plug;
        EXPECT_EQ(HdlManagerGetUseCount(), 2);
        EXPECT_EQ(HdlGetLivePlugCount(), filters + 1);
    }
    EXPECT_EQ(HdlManagerGetUseCount(), 2);
    EXPECT_EQ(GetGlobal_ObjectHdlManager(), manager);
    EXPECT_GE(manager->GetBlockCount(), 1);

    // Plugs that outlive the library's stop keep the manager until the last one goes.
    auto plug = std::make_unique<TestPlug>();
    HdlYPlug h = plug->Handle();
    YPlug_Terminate();
    EXPECT_EQ(HdlManagerGetUseCount(), 1);
    EXPECT_EQ(h.GetPlug(), plug->AsPlug());
    plug.reset();
    EXPECT_EQ(HdlManagerGetUseCount(), 0);
    EXPECT_EQ(h.GetPlug(), nullptr);
}

// The manager is released each time the use count reaches 0; handles into its slots must still
// resolve to null, across any number of stops and restarts (under the sanitizer a freed block
// would show here).
TEST(HdlPlug, StaleHandlesResolveToNullAcrossStopAndRestart)
{
    StopObjectLayer();
    ASSERT_EQ(HdlManagerGetUseCount(), 0);
    std::vector<HdlYPlug> stale;
    for (int cycle = 0; cycle < 4; cycle++)
    {
        YPlug_Init();
        std::vector<std::unique_ptr<TestPlug>> plugs;
        for (int i = 0; i < 1500; i++)
            plugs.push_back(std::make_unique<TestPlug>());
        for (const HdlYPlug& h : stale)
            ASSERT_EQ(h.GetPlug(), nullptr);
        for (auto& p : plugs)
        {
            ASSERT_EQ(p->Handle().GetPlug(), p->AsPlug());
            stale.push_back(p->Handle());
        }
        plugs.clear();
        YPlug_Terminate();
        EXPECT_EQ(HdlManagerGetUseCount(), 0);
        for (const HdlYPlug& h : stale)
            ASSERT_EQ(h.GetPlug(), nullptr);
    }
    // Without the library started, the first plug starts the manager and the last one stops it.
    {
        TestPlug alone;
        EXPECT_EQ(HdlManagerGetUseCount(), 1);
        EXPECT_TRUE(GetGlobal_ObjectHdlManager()->IsMultithreaded());
    }
    EXPECT_EQ(HdlManagerGetUseCount(), 0);
    for (const HdlYPlug& h : stale)
        ASSERT_EQ(h.GetPlug(), nullptr);
}

// Plugs made and destroyed on several threads at once, with nothing else holding the manager, so
// that the live count reaches 0 and leaves it again and again: each plug's handle resolves to it
// alone, with a serial of its own, and once all are gone the counts are back at 0.
TEST(HdlPlug, PlugsOnThreadsAtOnceKeepTheCountsAndTheirOwnHandles)
{
    StopObjectLayer();
    ASSERT_EQ(HdlManagerGetUseCount(), 0);
    constexpr int kThreads = 8;
    constexpr int kRounds = 3000;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++)
        threads.emplace_back(
            [&wrong]
            {
                for (int i = 0; i < kRounds; i++)
                {
                    TestPlug a;
                    TestPlug b;
                    if (a.Handle().GetPlug() != a.AsPlug() || b.Handle().GetPlug() != b.AsPlug() ||
                        a.Handle().GetSerial() == b.Handle().GetSerial())
                        wrong++;
                }
            });
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(HdlGetLivePlugCount(), 0);
    EXPECT_EQ(HdlManagerGetUseCount(), 0);
}

TEST(HdlPlug, UnmatchedStopsDoNotUnbalanceTheCounts)
{
    StopObjectLayer();
    ASSERT_EQ(HdlManagerGetUseCount(), 0);
    YPlug_Terminate();
    HdlManagerCloseMultithread();
    EXPECT_EQ(HdlManagerGetUseCount(), 0);

    YPlug_Init();
    YPlug_Init();
    EXPECT_EQ(HdlManagerGetUseCount(), 2)
        << "the object layer holds one use however often it starts, its class filters the other";
    YPlug_Terminate();
    EXPECT_EQ(HdlManagerGetUseCount(), 2);
    YPlug_Terminate();
    EXPECT_EQ(HdlManagerGetUseCount(), 0);
}
