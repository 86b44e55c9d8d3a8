// The SDK manager's per-kind list: random additions, removals (of listed objects, of objects removed
// before and of objects never listed), reads by index, searches and clears against a plain list.
#include "scene/yryxsdkobjectlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace ryxsdk_600;

// Random changes to a list whose slots are kept in chunks of 2^shift entries.
template <unsigned shift> void CheckObjectListAgainstAPlainList()
{
    // Objects are addresses in one array, so that removing one that is not listed reads nothing.
    static int objectListItems[4000];
    std::mt19937 rng(11);
    auto pick = [&rng](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(rng); };
    YRyxSdkObjectList<int, shift> list;
    std::vector<int*> model;
    std::size_t next = 0;
    for (int step = 0; step < 30000; ++step)
    {
        const std::size_t action = pick(10);
        if (action < 4 && next < std::size(objectListItems))
        {
            list.Add(&objectListItems[next]);
            model.push_back(&objectListItems[next++]);
        }
        else if (action < 8)
        {
            // A listed object most of the time, else one removed before or never made.
            int* object = !model.empty() && action < 7 ? model[pick(model.size())]
                                                       : &objectListItems[pick(std::size(objectListItems))];
            const auto found = std::find(model.begin(), model.end(), object);
            const bool listed = found != model.end();
            if (listed) model.erase(found);
            ASSERT_EQ(list.Remove(object), listed) << step;
        }
        else if (action == 8 && !model.empty())
        {
            const std::size_t at = pick(model.size());
            ASSERT_EQ(list.Get(int(at)), model[at]) << step;
        }
        else if (!model.empty())
        {
            int* wanted = model[pick(model.size())];
            ASSERT_EQ(list.FindFirst([wanted](int* object) { return object == wanted; }), wanted) << step;
        }
        ASSERT_EQ(list.GetCount(), int(model.size())) << step;
        if (step % 5000 == 4999)
        {
            std::vector<int*> cleared;
            list.Clear([&cleared](int* object) { cleared.push_back(object); });
            ASSERT_EQ(cleared, model) << step;
            EXPECT_EQ(list.GetCount(), 0);
            EXPECT_EQ(list.Get(0), nullptr);
            model.clear();
            next = 0;
        }
    }
}

TEST(SdkObjectList, MatchesAPlainListThroughAnyChanges)
{
    CheckObjectListAgainstAPlainList<12>();
}

// Small chunks put chunk ends under every kind of change: gaps closed across them, ends dropped
// back over them, a list emptied and grown again into the room it kept.
TEST(SdkObjectList, ChunkEndsMatchAPlainList)
{
    CheckObjectListAgainstAPlainList<2>();
    CheckObjectListAgainstAPlainList<3>();
}

// A list that has only grown keeps no index until its first removal: that removal, the ones after
// it and the additions that follow must find every object as a list indexed from the start would.
TEST(SdkObjectList, RemovalsAfterALongRunOfAdditions)
{
    static int grownListItems[1500];
    YRyxSdkObjectList<int> list;
    EXPECT_FALSE(list.Remove(&grownListItems[0]));
    std::vector<int*> model;
    for (int i = 0; i < 1000; ++i)
    {
        list.Add(&grownListItems[i]);
        model.push_back(&grownListItems[i]);
    }
    EXPECT_FALSE(list.Remove(&grownListItems[1200]));
    for (int i = 999; i >= 0; i -= 3)
    {
        ASSERT_TRUE(list.Remove(&grownListItems[i])) << i;
        model.erase(std::find(model.begin(), model.end(), &grownListItems[i]));
    }
    for (int i = 1000; i < 1500; ++i)
    {
        list.Add(&grownListItems[i]);
        model.push_back(&grownListItems[i]);
    }
    ASSERT_EQ(list.GetCount(), int(model.size()));
    for (std::size_t at = 0; at < model.size(); at += 97)
        EXPECT_EQ(list.Get(int(at)), model[at]) << at;
    std::shuffle(model.begin(), model.end(), std::mt19937(5));
    for (int* object : model)
        ASSERT_TRUE(list.Remove(object)) << object - grownListItems;
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(list.Remove(&grownListItems[1]));
}

// A clear takes the first object without an index; what each destruction does to the list meanwhile
// (removing later or already removed objects, adding, reading by index and searching) must still
// meet the list a plain clear would leave, and every object must be handed over once, in order.
TEST(SdkObjectList, ClearWhileDestructionsChangeTheList)
{
    static int clearedListItems[3000];
    std::mt19937 rng(23);
    auto pick = [&rng](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(rng); };
    YRyxSdkObjectList<int> list;
    std::vector<int*> model;
    std::size_t next = 0;
    for (; next < 1000; ++next)
    {
        list.Add(&clearedListItems[next]);
        model.push_back(&clearedListItems[next]);
    }
    // Some removals before the clear leave an index and gaps behind.
    for (int i = 0; i < 50; ++i)
    {
        const std::size_t at = pick(model.size());
        ASSERT_TRUE(list.Remove(model[at]));
        model.erase(model.begin() + std::ptrdiff_t(at));
    }
    list.Clear(
        [&](int* object)
        {
            ASSERT_FALSE(model.empty());
            ASSERT_EQ(object, model.front());
            model.erase(model.begin());
            const std::size_t action = pick(6);
            if (action == 0 && !model.empty())
            {
                const std::size_t at = pick(model.size());
                ASSERT_TRUE(list.Remove(model[at]));
                model.erase(model.begin() + std::ptrdiff_t(at));
            }
            else if (action == 1)
            {
                EXPECT_FALSE(list.Remove(object));
            }
            else if (action == 2 && next < std::size(clearedListItems))
            {
                list.Add(&clearedListItems[next]);
                model.push_back(&clearedListItems[next++]);
            }
            else if (action == 3 && !model.empty())
            {
                const std::size_t at = pick(model.size());
                ASSERT_EQ(list.Get(int(at)), model[at]);
            }
            else if (action == 4 && !model.empty())
            {
                int* wanted = model[pick(model.size())];
                ASSERT_EQ(list.FindFirst([wanted](int* listed) { return listed == wanted; }), wanted);
            }
            ASSERT_EQ(list.GetCount(), int(model.size()));
        });
    EXPECT_TRUE(model.empty());
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.Get(0), nullptr);
    // The list works as new after it.
    list.Add(&clearedListItems[0]);
    list.Add(&clearedListItems[1]);
    EXPECT_TRUE(list.Remove(&clearedListItems[1]));
    EXPECT_EQ(list.Get(0), &clearedListItems[0]);
}
