// Unique-name lists: cleaning and suffix rules, case and buckets, removal and pool reuse, slots.
#include "objectmodel/yuniquenameobjectlist.h"
#include "objectmodel/tests/objecttestutil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{

// Distinct non-null objects.
void* Obj(int n)
{
    static char objects[64];
    return &objects[n];
}

struct SequenceCase
{
    std::vector<const char*> added;
    std::vector<const char*> stored;
};

class UniqueNameSequence : public ::testing::TestWithParam<SequenceCase>
{
};

TEST_P(UniqueNameSequence, StoresTheExpectedNames)
{
    const SequenceCase& c = GetParam();
    YUniqueNameObjectList list(10, 64);
    for (size_t i = 0; i < c.added.size(); i++)
    {
        const char* stored = list.AddObject(c.added[i], Obj(int(i)));
        ASSERT_NE(stored, nullptr) << c.added[i];
        EXPECT_EQ(std::string(stored), c.stored[i]) << "adding '" << c.added[i] << "'";
        EXPECT_EQ(list.GetObjectByName(c.stored[i]), Obj(int(i)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, UniqueNameSequence,
    ::testing::Values(SequenceCase{{"  Hip  "}, {"Hip"}},
                      SequenceCase{{"   ", " "}, {"Default", "Default 1"}},
                      SequenceCase{{"Cube", "Cube", "Cube", "Cube 1"},
                                   {"Cube", "Cube 1", "Cube 2", "Cube 3"}},
                      SequenceCase{{"Cube7", "Cube7"}, {"Cube7", "Cube8"}},
                      SequenceCase{{"Cube09", "Cube09"}, {"Cube09", "Cube10"}},
                      SequenceCase{{"Joint9", "Joint10", "Joint9"}, {"Joint9", "Joint10", "Joint11"}},
                      SequenceCase{{"A12", "A12"}, {"A12", "A13"}},
                      SequenceCase{{"take.mp3", "take.mp3"}, {"take.mp3", "take.mp3 1"}},
                      SequenceCase{{"clip.sd2", "clip.sd2"}, {"clip.sd2", "clip.sd2 1"}},
                      SequenceCase{{"v.mpg12", "v.mpg12"}, {"v.mpg12", "v.mpg13"}},
                      SequenceCase{{"12", "12"}, {"12", "13"}},
                      // Tabs are not trimmed; only spaces are.
                      SequenceCase{{"\tX "}, {"\tX"}},
                      // Numbers past any integer range still go up by one.
                      SequenceCase{{"N99999999999999999999", "N99999999999999999999"},
                                   {"N99999999999999999999", "N100000000000000000000"}},
                      SequenceCase{{"Z2147483647", "Z2147483647"}, {"Z2147483647", "Z2147483648"}}));

TEST(UniqueNameList, EmptyNameAndNullObjectAreRefused)
{
    YUniqueNameObjectList list(8, 64);
    EXPECT_EQ(list.AddObject("", Obj(0)), nullptr);
    EXPECT_EQ(list.AddObject(nullptr, Obj(0)), nullptr);
    EXPECT_EQ(list.AddObject("A", nullptr), nullptr);
    EXPECT_EQ(list.GetObjectByName(""), nullptr);
    EXPECT_EQ(list.RemoveObject("A", Obj(0)), -1);
    EXPECT_EQ(list.GetEntryCount(), 0u);
}

TEST(UniqueNameList, CaseIsIgnoredOnlyWithinABucket)
{
    YUniqueNameObjectList list(8, 64);
    // "ab" and "AB" sum differently under the mask: both are kept as they are.
    EXPECT_STREQ(list.AddObject("ab", Obj(0)), "ab");
    EXPECT_STREQ(list.AddObject("AB", Obj(1)), "AB");
    // "Ab" and "aB" have the same byte sum and are the same name without regard to case.
    EXPECT_STREQ(list.AddObject("Ab", Obj(2)), "Ab");
    EXPECT_STREQ(list.AddObject("aB", Obj(3)), "aB 1");
    EXPECT_EQ(list.GetObjectByName("aB"), Obj(2));

    EXPECT_STREQ(list.AddObject("Cube", Obj(4)), "Cube");
    EXPECT_STREQ(list.AddObject("Cube", Obj(5)), "Cube 1");
    EXPECT_EQ(list.GetObjectByName("Cube 1"), Obj(5));
    EXPECT_EQ(list.GetObjectByName("cube 1"), nullptr);
    EXPECT_EQ(list.GetObjectByName(" Cube 1"), nullptr);
}

// An entry stored under a bucket of the caller's choice is found under that bucket only; within it,
// case is ignored and the newest entry of a name is the one found.
TEST(UniqueNameList, EntriesAreFoundUnderTheBucketTheyWereStoredIn)
{
    YUniqueNameObjectList list(4, 2);
    ASSERT_STREQ(list.AddObjectAndStringInPool(Obj(0), 3, "Cube", 4), "Cube");
    ASSERT_STREQ(list.AddObjectAndStringInPool(Obj(1), 5, "cube", 4), "cube");
    EXPECT_EQ(list.FindStringInPool(3, "CUBE", 4), 0);
    EXPECT_EQ(list.FindStringInPool(5, "Cube", 4), 1);
    EXPECT_EQ(list.FindStringInPool(6, "Cube", 4), -1);
    EXPECT_EQ(list.FindStringInPool(3, "Cub", 3), -1);
    EXPECT_EQ(list.FindStringInPool(3, "Cubes", 5), -1);
    ASSERT_STREQ(list.AddObjectAndStringInPool(Obj(2), 3, "CUBE", 4), "CUBE");
    uint32_t position = 9;
    EXPECT_EQ(list.FindStringInPool(3, "cube", 4, &position), 2);
    EXPECT_EQ(position, 1u);
    EXPECT_EQ(list.AddObjectAndStringInPool(Obj(3), 16, "Cube", 4), nullptr);
}

// Names removed from crowded buckets in many rounds: every name left is found, at its place among
// the entries of its bucket still in use, in the order they were added.
TEST(UniqueNameList, RemovalsFromCrowdedBucketsKeepPlacesInOrder)
{
    YUniqueNameObjectList list(0, 4); // two buckets
    std::vector<std::string> live;    // in the order added
    for (int round = 0; round < 4; round++)
    {
        for (int i = 0; i < 150; i++)
        {
            const char* stored = list.AddObject("Node", Obj(i % 64));
            ASSERT_NE(stored, nullptr);
            live.emplace_back(stored);
        }
        // Four in five go, the buckets' arrays close up, and the next round removes from them.
        std::vector<std::string> kept;
        for (size_t i = 0; i < live.size(); i++)
            if ((i + size_t(round)) % 5 == 0)
                kept.push_back(live[i]);
            else
                ASSERT_GE(list.RemoveObject(live[i].c_str(), nullptr), 0) << live[i];
        live = kept;
        uint32_t placed[2] = {0, 0};
        for (const std::string& name : live)
        {
            const uint32_t bucket = list.BucketOf(name.data(), name.size());
            uint32_t position = 999;
            ASSERT_GE(list.FindStringInPool(bucket, name.c_str(), uint32_t(name.size()), &position), 0) << name;
            EXPECT_EQ(position, placed[bucket]++) << name;
        }
    }
}

TEST(UniqueNameList, RemovingTheLastNameGivesItsPoolSpaceBack)
{
    YUniqueNameObjectList list(10, 64);
    list.AddObject("A", Obj(0));
    list.AddObject("B", Obj(1));
    EXPECT_EQ(list.GetPoolUsed(), 4u);
    EXPECT_EQ(list.RemoveObject("B", Obj(1)), 1);
    EXPECT_EQ(list.GetPoolUsed(), 2u);
    EXPECT_EQ(list.GetObjectByName("A"), Obj(0));
    EXPECT_EQ(list.GetObjectByName("B"), nullptr);

    const char* c = list.AddObject("Cc", Obj(2));
    EXPECT_EQ(c - list.GetPool(), 2);
    EXPECT_EQ(list.RemoveObject("missing", Obj(0)), -1);
}

TEST(UniqueNameList, PoolShrinksPastNamesRemovedEarlier)
{
    YUniqueNameObjectList list(10, 64);
    list.AddObject("First", Obj(0));
    list.AddObject("Mid", Obj(1));
    list.AddObject("Last", Obj(2));
    // A name in the middle leaves a hole; removing the last then reclaims the hole too.
    list.RemoveObject("Mid", Obj(1));
    EXPECT_EQ(list.GetPoolUsed(), 15u);
    list.RemoveObject("Last", Obj(2));
    EXPECT_EQ(list.GetPoolUsed(), 6u);
    list.RemoveObject("First", Obj(0));
    EXPECT_EQ(list.GetPoolUsed(), 0u);
    EXPECT_EQ(list.GetEntryCount(), 0u);
}

TEST(UniqueNameList, FreedSlotsAreReusedLowestFirst)
{
    YUniqueNameObjectList list(10, 2);
    for (int i = 0; i < 5; i++)
        list.AddObject(("N" + std::string(1, char('a' + i))).c_str(), Obj(i));
    EXPECT_EQ(list.RemoveObject("Nd", nullptr), 3);
    EXPECT_EQ(list.RemoveObject("Nb", nullptr), 1);
    EXPECT_EQ(list.GetEntryCount(), 5u);
    list.AddObject("X", Obj(10));
    list.AddObject("Y", Obj(11));
    EXPECT_EQ(list.RemoveObject("X", nullptr), 1);
    EXPECT_EQ(list.RemoveObject("Y", nullptr), 3);
    // Freeing the highest slots trims the entry count down to the highest slot in use.
    EXPECT_EQ(list.RemoveObject("Ne", nullptr), 4);
    EXPECT_EQ(list.GetEntryCount(), 3u);
    EXPECT_EQ(list.GetObjectByName("Nc"), Obj(2));
}

// Removals free suffixes again, whichever stem made them and whatever the case.
TEST(UniqueNameList, FreedSuffixesAreFoundAgain)
{
    struct Step
    {
        bool add;
        const char* name;
        const char* expected; // stored name when adding
    };
    const Step steps[] = {
        {true, "Cube", "Cube"},       {true, "Cube", "Cube 1"},       {true, "Cube", "Cube 2"},
        {true, "Cube", "Cube 3"},     {false, "Cube 2", nullptr},     {true, "Cube", "Cube 2"},
        {true, "Cube", "Cube 4"},     {true, "v.mpg12", "v.mpg12"},   {true, "v.mpg12", "v.mpg13"},
        {true, "v.mpg12", "v.mpg14"}, {false, "v.mpg13", nullptr},    {true, "v.mpg12", "v.mpg13"},
        {true, "Cube7", "Cube7"},     {true, "Cube7", "Cube8"},       {true, "Cube", "Cube 5"},
        {true, "cube", "cube 6"},     {false, "Cube 1", nullptr},     {true, "cube", "cube 1"},
    };
    YUniqueNameObjectList list(0, 4); // two buckets: names differing by a case bit share one
    int n = 0;
    for (const Step& step : steps)
    {
        if (step.add)
        {
            const char* stored = list.AddObject(step.name, Obj(n++ % 64));
            ASSERT_NE(stored, nullptr);
            EXPECT_STREQ(stored, step.expected) << "adding " << step.name;
        }
        else
            EXPECT_GE(list.RemoveObject(step.name, nullptr), 0) << "removing " << step.name;
    }
}

TEST(UniqueNameList, NameByObjectIsTheLatestSlot)
{
    YUniqueNameObjectList list(10, 64);
    list.AddObject("Bone", Obj(0));
    list.AddObject("Bone", Obj(0));
    EXPECT_STREQ(list.GetNameByObject(Obj(0)), "Bone 1");
    EXPECT_EQ(list.GetNameByObject(Obj(1)), nullptr);
}

TEST(UniqueNameList, ManyNamesSurviveGrowthAndClear)
{
    YUniqueNameObjectList list(0, 3); // two buckets, tiny steps: every array regrows often
    std::vector<std::string> stored;
    for (int i = 0; i < 300; i++)
        stored.push_back(list.AddObject("Node", Obj(i % 64)));
    EXPECT_EQ(stored[0], "Node");
    EXPECT_EQ(stored[299], "Node 299");
    for (int i = 0; i < 300; i++)
        ASSERT_EQ(list.GetObjectByName(stored[i].c_str()), Obj(i % 64)) << stored[i];

    list.ClearObject();
    EXPECT_EQ(list.GetObjectByName("Node"), nullptr);
    EXPECT_EQ(list.GetPoolUsed(), 0u);
    EXPECT_STREQ(list.AddObject("Node", Obj(1)), "Node");
}

// The clear visits only the buckets that got an array: every one of them must come back empty
// (a missed one would still find its names, and leak when the list goes).
TEST(UniqueNameList, ClearOfAWideListEmptiesEveryUsedBucket)
{
    YUniqueNameObjectList list(24, 1);
    const std::vector<std::string> names = {"a", "Cube", "Light 7", "\xff\xfe", "take.mp3", "Node"};
    for (int round = 0; round < 2; round++)
    {
        for (size_t i = 0; i < names.size(); i++)
            ASSERT_STREQ(list.AddObject(names[i].c_str(), Obj(int(i))), names[i].c_str());
        ASSERT_GE(list.RemoveObject("Cube", nullptr), 0); // its bucket keeps its array
        list.ClearObject();
        for (const std::string& name : names)
        {
            EXPECT_EQ(list.GetObjectByName(name.c_str()), nullptr) << name;
            EXPECT_EQ(list.FindStringInPool(list.BucketOf(name.data(), name.size()), name.c_str(),
                                            uint32_t(name.size())),
                      -1)
                << name;
        }
        EXPECT_EQ(list.GetEntryCount(), 0u);
    }
    EXPECT_STREQ(list.AddObject("Cube", Obj(1)), "Cube");
}

// A list takes memory for the names it holds, not for every bucket it could have: a table of 2^24
// buckets would take hundreds of megabytes, zeroed, for a few names.
TEST(UniqueNameList, AWideListCostsWhatItHolds)
{
    const std::size_t before = test::HeapBytesInUse();
    if (before == 0) GTEST_SKIP() << "this heap (valgrind's) keeps no counts";
    std::size_t most = 0;
    {
        YUniqueNameObjectList list(24, 64);
        for (const char* name : {"Cube", "Cube", "Light 7", "take.mp3"})
            ASSERT_NE(list.AddObject(name, Obj(0)), nullptr);
        EXPECT_EQ(list.RemoveObject("Cube 1", nullptr), 1);
        EXPECT_EQ(list.GetObjectByName("Cube"), Obj(0));
        most = test::HeapBytesInUse();
    }
    EXPECT_LT(most, before + (std::size_t(1) << 20));
}

TEST(UniqueNameList, LongNamesAreStoredWholeAndSuffixed)
{
    YUniqueNameObjectList list(10, 64);
    std::string longName(5000, 'x');
    EXPECT_EQ(std::string(list.AddObject(longName.c_str(), Obj(0))), longName);
    EXPECT_EQ(std::string(list.AddObject(longName.c_str(), Obj(1))), longName + " 1");
    std::string longNumbered = longName + "7";
    list.AddObject(longNumbered.c_str(), Obj(2));
    EXPECT_EQ(std::string(list.AddObject(longNumbered.c_str(), Obj(3))), longName + "8");
}

} // namespace
