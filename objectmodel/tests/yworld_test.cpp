// Worlds: lowest-free ids for states, objects and properties; reference-counted states, clones and
// companions; the current world and the world's lock.
#include "objectmodel/yworld.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/ymemory.h"
#include "objectmodel/yobject.h"
#include "objectmodel/yproperty.h"

using namespace ryxsdk_600;

namespace
{

// Bit sets draw on the memory reuse pools, which exist while the library runs. The world's tables
// hold objects and properties by handle, so the object layer runs too.
class World : public ::testing::Test
{
protected:
    // The start order matters: the reuse pools come first, then the object layer, then the world
    // that uses both. The fatal assertion here keeps a test body from running with a null world.
    void SetUp() override
    {
        YMemoryReusePool::InitAll();
        YPlug_Init();
        world = YWorld::Create();
        ASSERT_NE(world, nullptr);
    }
    // Tears down in the reverse of SetUp, so the world goes while the object layer and the pools
    // still exist. The world may already be null here, after a test that destroyed it itself.
    void TearDown() override
    {
        YWorld::Destroy(world);
        YPlug_Terminate();
        YMemoryReusePool::DestroyAll();
    }

    // A test that destroys this world early has to null it, or TearDown would destroy it a second
    // time.
    YWorld* world = nullptr;
};

// Numbered objects and properties for the id tables, alive for the test.
struct Numbered
{
    std::vector<std::unique_ptr<YObject>> objects;
    std::vector<std::unique_ptr<YPropertyTemplate<int>>> properties;
    Numbered()
    {
        // Eight of each: entry 0 is kept back as the "none" answer, which leaves 1 to 7 for
        // registering.
        for (int i = 0; i < 8; i++)
        {
            objects.push_back(std::make_unique<YObject>());
            properties.push_back(std::make_unique<YPropertyTemplate<int>>());
        }
    }
    // Turns a pointer read back from a table into its index, so one set of checks serves both
    // kinds. Null and unknown pointers give 0, the same as entry 0, which is why entry 0 is never
    // registered.
    template <class T> static uintptr_t NumberOf(const std::vector<std::unique_ptr<T>>& all, const void* p)
    {
        for (size_t i = 0; i < all.size(); i++)
            if (all[i].get() == p) return i;
        return 0;
    }
};

} // namespace

TEST_F(World, LowestFreeIdIsTheFirstHoleElseOnePastTheHighest)
{
    struct Case
    {
        std::vector<std::pair<int, int>> setRanges; // inclusive runs of set positions
        int expected;
    };
    // The runs ending at 31 and 63 put the answer just past a power-of-two boundary, and {128,130}
    // checks that empty low positions win over set high ones. With 0 to 31 and 33 to 400 set, the
    // single hole at 32 must be found rather than 401.
    const Case cases[] = {
        {{}, 0},
        {{{0, 0}}, 1},
        {{{1, 1}}, 0},
        {{{0, 40}}, 41},
        {{{0, 63}}, 64},
        {{{0, 2}, {5, 5}}, 3},
        {{{128, 130}}, 0},
        {{{0, 31}, {100, 100}}, 32},
        {{{0, 31}, {33, 400}}, 32},
        {{{0, 1000}}, 1001},
    };
    for (const Case& c : cases)
    {
        // A fresh set for each case, so no positions carry over from the case before.
        YBitSet ids;
        for (auto [first, last] : c.setRanges)
            for (int p = first; p <= last; p++)
                ids.SetBit(p);
        EXPECT_EQ(YWorld::LowestFreeId(ids), c.expected) << "case expecting " << c.expected;
    }
}

TEST_F(World, ObjectAndPropertyIdsAreReusedLowestFirst)
{
    // Wraps one id table behind three functions, so objects and properties go through exactly the
    // same sequence.
    struct Kind
    {
        const char* name;
        std::function<int(uintptr_t)> add;
        std::function<void(int)> remove;
        std::function<uintptr_t(int)> get;
    };
    Numbered n; // entry 0 stands for "none"
    const Kind kinds[] = {
        {"objects", [&](uintptr_t i) { return world->RegisterObjectId(n.objects[i].get()); },
         [&](int id) { world->UnregisterObjectId(id); },
         [&](int id) { return Numbered::NumberOf(n.objects, world->GetObjectFromId(id)); }},
        {"properties", [&](uintptr_t i) { return world->RegisterPropertyId(n.properties[i].get()); },
         [&](int id) { world->UnregisterPropertyId(id); },
         [&](int id) { return Numbered::NumberOf(n.properties, world->GetPropertyFromId(id)); }},
    };
    for (const Kind& k : kinds)
    {
        EXPECT_EQ(k.add(1), 0) << k.name;
        EXPECT_EQ(k.add(2), 1) << k.name;
        EXPECT_EQ(k.add(3), 2) << k.name;
        EXPECT_EQ(k.get(1), 2u) << k.name;
        // Frees the middle of ids 0, 1 and 2, so the next registration must take 1 again rather
        // than go on to 3.
        k.remove(1);
        EXPECT_EQ(k.get(1), 0u) << k.name << ": the table entry is cleared";
        EXPECT_EQ(k.add(4), 1) << k.name;
        EXPECT_EQ(k.get(1), 4u) << k.name;
        // Only id 1 is left in use after these two removals. The next three registrations
        // therefore fill 0, then 2, and only then grow to 3.
        k.remove(0);
        k.remove(2);
        EXPECT_EQ(k.add(5), 0) << k.name;
        EXPECT_EQ(k.add(6), 2) << k.name;
        EXPECT_EQ(k.add(7), 3) << k.name;
        EXPECT_EQ(k.get(3), 7u) << k.name;
        // Ids past the table and negative ids must answer null, which NumberOf turns into 0.
        EXPECT_EQ(k.get(99), 0u) << k.name;
        EXPECT_EQ(k.get(-1), 0u) << k.name;
    }
}

TEST_F(World, RootStatesTakeTheFirstStateIds)
{
    YWorldState* first = world->GetFirstRootState();
    YWorldState* second = world->GetSecondRootState();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetId(), 0);
    EXPECT_EQ(second->GetId(), 1);
    EXPECT_EQ(second->GetSerial(), first->GetSerial() + 1);
    for (YWorldState* root : {first, second})
    {
        EXPECT_EQ(root->GetWorld(), world);
        EXPECT_EQ(root->GetParent(), nullptr);
        // The starting count of one is the base for the clone test, where two clones raise it to
        // three.
        EXPECT_EQ(root->GetReferenceCount(), 1);
        EXPECT_EQ(root->GetType(), YWorldState::yTypeNormal);
        EXPECT_FALSE(root->Swap());
        EXPECT_EQ(root->GetInheritedValue(), 1);
        EXPECT_EQ(root->GetCloneCount(), 1);
    }
}

TEST_F(World, CloneMakesAChildThatHoldsItsParent)
{
    YWorldState* root = world->GetFirstRootState();
    // Ids 0 and 1 belong to the root states, so the first two clones get 2 and 3.
    YWorldState* a = root->Clone();
    YWorldState* b = root->Clone();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetParent(), root);
    EXPECT_EQ(a->GetId(), 2);
    EXPECT_EQ(b->GetId(), 3);
    EXPECT_GT(a->GetSerial(), world->GetSecondRootState()->GetSerial());
    EXPECT_EQ(b->GetSerial(), a->GetSerial() + 1);
    EXPECT_EQ(root->GetReferenceCount(), 3);
    EXPECT_EQ(root->GetCloneCount(), 3);
    ASSERT_EQ(root->GetChildCount(), 2);
    EXPECT_EQ(root->GetChild(0), a);
    EXPECT_EQ(root->GetChild(1), b);

    // A grandchild keeps its parent alive past the parent's own release.
    YWorldState* grandchild = a->Clone();
    // Drops only the test's own hold on a. The grandchild still holds it, so the root keeps both
    // of its children.
    a->Release();
    EXPECT_EQ(root->GetChildCount(), 2);
    // The last hold on the grandchild goes, which releases a, which in turn releases the root: its
    // count falls from 3 to 2 through the chain.
    grandchild->Release();
    EXPECT_EQ(root->GetReferenceCount(), 2);
    ASSERT_EQ(root->GetChildCount(), 1);
    EXPECT_EQ(root->GetChild(0), b);

    // Released ids are taken again, lowest first.
    YWorldState* c = root->Clone();
    EXPECT_EQ(c->GetId(), 2);
    c->Release();
    b->Release();
    EXPECT_EQ(root->GetReferenceCount(), 1);
    EXPECT_EQ(root->GetChildCount(), 0);
}

// A state of type 1 gets one companion, of type 0, and both go once the owner lets go; the
// sanitizer checks that nothing is freed twice or left behind.
TEST_F(World, CompanionIsPlainAndReleasedOnce)
{
    YWorldState* root = world->GetFirstRootState();
    YWorldState* swapped = YWorldState::Create(world, YWorldState::yTypeWithCompanion, root);
    ASSERT_NE(swapped, nullptr);
    YWorldState* companion = swapped->GetCompanion();
    ASSERT_NE(companion, nullptr);
    EXPECT_TRUE(swapped->Swap());
    EXPECT_EQ(companion->GetType(), YWorldState::yTypeNormal);
    EXPECT_EQ(companion->GetCompanion(), nullptr);
    EXPECT_EQ(companion->GetParent(), swapped);
    // One reference is the creator's and the other comes from the companion, whose parent is this
    // state.
    EXPECT_EQ(swapped->GetReferenceCount(), 2);
    EXPECT_EQ(swapped->GetId(), 2);
    EXPECT_EQ(companion->GetId(), 3);

    // A clone holds the state too; releasing the owner first leaves it alive for the clone.
    YWorldState* clone = swapped->Clone();
    // The clone had raised the count to three, so two holds remain: the clone's and the
    // companion's.
    swapped->Release();
    EXPECT_EQ(swapped->GetReferenceCount(), 2);
    EXPECT_TRUE(swapped->Swap());
    // After this only the companion's hold is left, and that one must not keep the state alive.
    // The root's count of one and its empty child list show that the pair has gone.
    clone->Release();

    EXPECT_EQ(root->GetReferenceCount(), 1);
    EXPECT_EQ(root->GetChildCount(), 0);
    YWorldState* next = root->Clone();
    EXPECT_EQ(next->GetId(), 2) << "the ids of the state and its companion are free again";
    next->Release();
}

TEST_F(World, StatesWithoutAWorldTakeNoId)
{
    YWorldState* alone = YWorldState::Create(nullptr, YWorldState::yTypeWithCompanion, nullptr);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->GetId(), -1);
    EXPECT_EQ(alone->GetCompanion()->GetId(), -1);
    alone->Release();
}

TEST_F(World, CurrentWorldIsForgottenWhenDestroyed)
{
    // Creating a world in SetUp does not make it current; that takes SetCurrent.
    EXPECT_EQ(YWorld::GetCurrent(), nullptr);
    YWorld::SetCurrent(world);
    EXPECT_EQ(YWorld::GetCurrent(), world);
    YWorld* other = YWorld::Create();
    // Destroying a world that is not the current one must leave the current one in place.
    YWorld::Destroy(other);
    EXPECT_EQ(YWorld::GetCurrent(), world);
    YWorld::Destroy(world);
    world = nullptr;
    EXPECT_EQ(YWorld::GetCurrent(), nullptr);
    YWorld::Destroy(nullptr);
}

TEST_F(World, LockIsRecursiveForItsOwnerAndExcludesOthers)
{
    ASSERT_TRUE(world->LockWorld());
    ASSERT_TRUE(world->LockWorld());
    // Two locks and one unlock leave the world held once, so the other thread must still be kept
    // out.
    world->UnlockWorld();
    std::atomic<bool> acquired{false};
    std::thread other(
        [&]
        {
            // This call has to wait for the lock rather than fail at once, since the test expects
            // the thread to get it in the end.
            if (world->LockWorld())
            {
                acquired = true;
                world->UnlockWorld();
            }
        });
    // Gives the other thread time to reach the lock. If it starts late, the check below still
    // passes, so a slow machine causes no false failure.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(acquired) << "still held once by this thread";
    // Must come before the join: the other thread is waiting for this lock, and joining it first
    // would never return.
    world->UnlockWorld();
    other.join();
    EXPECT_TRUE(acquired);
}

// The id sets draw on the library's pools: without them no id is handed out twice.
TEST(WorldWithoutPools, HandsOutNoIds)
{
    // Starts the object layer but not the pools, which is why this test does not use the World
    // fixture.
    YPlug_Init();
    YWorld* world = YWorld::Create();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->GetFirstRootState()->GetId(), -1);
    EXPECT_EQ(world->GetSecondRootState()->GetId(), -1);
    Numbered n;
    // Asks twice for each kind: a table that handed out an id without recording it would give the
    // same one again.
    for (int i = 1; i <= 2; i++)
    {
        EXPECT_EQ(world->RegisterObjectId(n.objects[size_t(i)].get()), -1);
        EXPECT_EQ(world->RegisterPropertyId(n.properties[size_t(i)].get()), -1);
    }
    EXPECT_EQ(world->GetObjectFromId(0), nullptr);
    YWorldState* clone = world->GetFirstRootState()->Clone();
    EXPECT_EQ(clone->GetId(), -1);
    clone->Release();
    YWorld::Destroy(world);
    // The objects and properties must go while the object layer still runs. Left to the end of the
    // scope, they would be destroyed after YPlug_Terminate.
    n.objects.clear();
    n.properties.clear();
    YPlug_Terminate();
}
