#include "foundation/ybitset.h"
#include "foundation/ymemory.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{

const bool kSet = true;
const bool kUnset = false;

class BitSetTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(YMemoryReusePool::InitAll()); }
    // stop again, so later tests in the same process see the library as they found it
    void TearDown() override { YMemoryReusePool::DestroyAll(); }
};

YBitSet Make(std::initializer_list<int> positions)
{
    YBitSet s;
    for (int p : positions)
        s.SetBit(p);
    return s;
}

std::set<int> Positions(const YBitSet& s)
{
    std::set<int> out;
    YBitSetForEachImpl::FEB(
        s, [](int p, bool, void* user) { return static_cast<std::set<int>*>(user)->insert(p).second; }, &out,
        nullptr, nullptr, &kSet);
    return out;
}

// A walk with no sought value must visit 0, 1, 2, ... in order: segments stay sorted and apart.
::testing::AssertionResult WalkIsOrdered(const YBitSet& s)
{
    struct State
    {
        long long next = 0;
        bool ordered = true;
    } state;
    YBitSetForEachImpl::FEB(
        s,
        [](int p, bool, void* user)
        {
            auto* st = static_cast<State*>(user);
            st->ordered = st->ordered && p == st->next;
            st->next = static_cast<long long>(p) + 1;
            return true;
        },
        &state);
    if (state.ordered) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "walk visited positions out of order";
}

std::string Statistics(const YBitSet& s, int segments, int bits, int memory)
{
    char line[160];
    std::snprintf(line, sizeof(line), "this:%p, SegmentsCount:%d, BitsCount:%d, MemUsage:%d bytes",
                  static_cast<const void*>(&s), segments, bits, memory);
    return line;
}

std::string StatisticsOf(const YBitSet& s)
{
    YString text;
    s.PrintStatistics(text);
    return text.ToChars();
}

} // namespace

TEST_F(BitSetTest, SegmentsAreMadeGrownAndMerged)
{
    // Memory figure: 8 + (slots + 3) * 4 + per segment (units * 4 + 12).
    YBitSet s;
    s.SetBit(70);
    EXPECT_EQ(StatisticsOf(s), Statistics(s, 1, 1, 8 + 16 + 16));
    YString text;
    s.Print(text);
    EXPECT_EQ(std::string(text.ToChars()),
              Statistics(s, 1, 1, 40) + " {\n" + std::string(70, '0') + "1" + std::string(25, '0') + "\n}");

    YBitSet grown = Make({70, 300}); // unit 9 lies in the window of unit 2: one segment, units 2..9
    EXPECT_EQ(StatisticsOf(grown), Statistics(grown, 1, 2, 8 + 16 + 8 * 4 + 12));

    YBitSet apart = Make({70, 400}); // unit 12 does not: a second segment, table of 2 slots
    EXPECT_EQ(StatisticsOf(apart), Statistics(apart, 2, 2, 8 + 20 + 16 + 16));

    // A range between two segments merges all three into one.
    apart.SetBit(200);
    EXPECT_EQ(StatisticsOf(apart), Statistics(apart, 2, 3, 8 + 20 + 11 * 4 + 12));
    EXPECT_EQ(Positions(apart), (std::set<int>{70, 200, 400}));
    EXPECT_TRUE(WalkIsOrdered(apart));

    YBitSet sparse = Make({5, 1000000}); // storage follows the touched units, not the highest position
    EXPECT_EQ(StatisticsOf(sparse), Statistics(sparse, 2, 2, 8 + 20 + 16 + 16));
}

TEST_F(BitSetTest, PrintShowsEveryVisitedPosition)
{
    YBitSet s = Make({1, 3});
    YString text;
    s.Print(text);
    EXPECT_EQ(std::string(text.ToChars()),
              Statistics(s, 1, 2, 40) + " {\n" + "0101" + std::string(28, '0') + "\n}");

    YBitSet empty;
    YString none;
    empty.Print(none);
    EXPECT_EQ(std::string(none.ToChars()), Statistics(empty, 0, 0, 8) + " {\n\n}");

    // A gap in front of a later segment prints as zeros.
    YBitSet later = Make({0, 500});
    YString bits;
    const int start = 0;
    const int stop = 400;
    EXPECT_TRUE(later.ForEachBit_PrintBit(&bits, &start, &stop));
    EXPECT_EQ(std::string(bits.ToChars()), "1" + std::string(399, '0'));
}

TEST_F(BitSetTest, Searches)
{
    struct Case
    {
        const char* name;
        std::vector<int> positions;
        int start;
        const bool* sought;
        bool nothing;
        int found;
    };
    std::vector<int> upTo40, upTo63;
    for (int i = 0; i <= 40; ++i)
        upTo40.push_back(i);
    for (int i = 0; i <= 63; ++i)
        upTo63.push_back(i);
    const Case cases[] = {
        {"empty set, unset", {}, 0, &kUnset, true, -1},
        {"0..40 set, unset", upTo40, 0, &kUnset, false, 41},
        {"0..63 set, unset", upTo63, 0, &kUnset, true, -1},
        {"segment from unit 4, unset", {130}, 0, &kUnset, false, 0},
        {"set from 5", {3, 70}, 5, &kSet, false, 70},
        {"set after the last", {3, 70}, 71, &kSet, true, -1},
        {"any position", {3}, 2, nullptr, false, 2},
        {"start inside a unit", {33, 34, 40}, 35, &kSet, false, 40},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YBitSet s;
        for (int p : c.positions)
            s.SetBit(p);
        int position = 12345;
        EXPECT_EQ(s.ForEachBit_FindNextSetBit(position, nullptr, &c.start, nullptr, c.sought), c.nothing);
        EXPECT_EQ(position, c.found);
    }

    YBitSet full = Make({});
    for (int p : upTo63)
        full.SetBit(p);
    EXPECT_EQ(full.GetHighestSetBit(), 63);
    EXPECT_EQ(YBitSet().GetHighestSetBit(), -1);
}

// The world's lowest free id: the first unset position, else one past the highest set one.
TEST_F(BitSetTest, LowestFreeId)
{
    auto lowestFree = [](const YBitSet& s)
    {
        int id = -1;
        return s.ForEachBit_FindFirstUnsetBit(&id) ? s.GetHighestSetBit() + 1 : id;
    };
    YBitSet ids;
    EXPECT_EQ(lowestFree(ids), 0);
    for (int i = 0; i < 3; ++i)
        ids.SetBit(lowestFree(ids));
    EXPECT_EQ(Positions(ids), (std::set<int>{0, 1, 2}));
    ids.ClearBit(1);
    EXPECT_EQ(lowestFree(ids), 1);
    ids.SetBit(1);
    for (int i = 3; i < 32; ++i)
        ids.SetBit(i);
    EXPECT_EQ(lowestFree(ids), 32);

    int untouched = 99;
    EXPECT_TRUE(Make({0, 1}).ForEachBit_FindFirstUnsetBit(&untouched, nullptr, nullptr, &kSet));
    EXPECT_EQ(untouched, 99);
}

TEST_F(BitSetTest, WholeSetOperationEdges)
{
    YBitSet a = Make({1, 2, 100});
    YBitSet empty;
    a.And(empty);
    EXPECT_EQ(StatisticsOf(a), Statistics(a, 0, 0, 8));

    YBitSet b = Make({1, 2, 100});
    b.AndNot(b);
    EXPECT_EQ(b.GetCountOfSetBits(), 0);

    YBitSet c = Make({3});
    YBitSet d = Make({5000});
    c.Or(d);
    EXPECT_EQ(Positions(c), (std::set<int>{3, 5000}));
    EXPECT_EQ(StatisticsOf(c), Statistics(c, 2, 2, 8 + 20 + 16 + 16));

    YBitSet e = Make({7, 8});
    e.ApplyOp(static_cast<yBitwiseOperation>(4), d);
    EXPECT_EQ(Positions(e), (std::set<int>{7, 8}));
    YBitSet shared = e;
    e.Xor(shared); // one table: clears
    EXPECT_EQ(e.GetCountOfSetBits(), 0);
    EXPECT_EQ(Positions(shared), (std::set<int>{7, 8}));

    e.SetBit(-5); // outside every set
    e.ClearBit(-5);
    e.ClearBit(1 << 20);
    EXPECT_EQ(e.GetCountOfSetBits(), 0);
}

TEST_F(BitSetTest, CopiesShareUntilChanged)
{
    YBitSet a = Make({1, 40, 300, 5000});
    YBitSet b = a;
    b.SetBit(2);
    b.ClearBit(5000);
    b.SetBit(90000);
    EXPECT_EQ(Positions(a), (std::set<int>{1, 40, 300, 5000}));
    EXPECT_EQ(Positions(b), (std::set<int>{1, 2, 40, 300, 90000}));

    // b's table is its own now, but both still share the untouched segments; operations
    // between them must copy those segments before writing.
    YBitSet c = a;
    c.SetBit(200000);
    YBitSet x = a;
    x.Xor(c);
    EXPECT_EQ(Positions(x), (std::set<int>{200000}));
    YBitSet y = a;
    y.AndNot(c);
    EXPECT_TRUE(Positions(y).empty());
    YBitSet z = c;
    z.And(a);
    EXPECT_EQ(Positions(z), Positions(a));
    EXPECT_EQ(Positions(a), (std::set<int>{1, 40, 300, 5000}));
    EXPECT_EQ(Positions(c), (std::set<int>{1, 40, 300, 5000, 200000}));

    YBitSet assigned;
    assigned = b;
    assigned = assigned;
    b.Clear();
    EXPECT_EQ(Positions(assigned), (std::set<int>{1, 2, 40, 300, 90000}));
    EXPECT_EQ(b.GetCountOfSetBits(), 0);
}

// Every operation against a plain set model, on sets built dense, sparse, near segment borders
// and as changed copies of each other (so segments are shared), checking results, counts,
// walk order, and that neither operand changed through shared storage.
TEST_F(BitSetTest, OperationsMatchAModel)
{
    std::mt19937 random(20240605);
    const int ranges[] = {300, 3000, 200000};
    for (int round = 0; round < 300; ++round)
    {
        const int range = ranges[round % 3];
        std::uniform_int_distribution<int> pick(0, range);
        std::set<int> modelA;
        std::set<int> modelB;
        YBitSet a;
        YBitSet b;
        for (int i = random() % 40; i > 0; --i)
        {
            const int p = pick(random);
            a.SetBit(p);
            modelA.insert(p);
        }
        if (round % 4 == 0)
        {
            b = a;
            modelB = modelA;
        }
        for (int i = random() % 40; i > 0; --i)
        {
            const int p = pick(random);
            if (random() % 3 == 0)
            {
                b.ClearBit(p);
                modelB.erase(p);
            }
            else
            {
                b.SetBit(p);
                modelB.insert(p);
            }
        }
        for (int op = 0; op < 4; ++op)
        {
            SCOPED_TRACE(testing::Message() << "round " << round << " op " << op);
            // Every operation keeps only positions of A or B, so the model walks their union.
            std::set<int> candidates = modelA;
            candidates.insert(modelB.begin(), modelB.end());
            std::set<int> expected;
            for (const int p : candidates)
            {
                const bool inA = modelA.count(p) != 0;
                const bool inB = modelB.count(p) != 0;
                const bool keep = op == 0   ? inA && inB
                                  : op == 1 ? inA && !inB
                                  : op == 2 ? inA || inB
                                            : inA != inB;
                if (keep) expected.insert(p);
            }
            YBitSet result = a;
            result.ApplyOp(static_cast<yBitwiseOperation>(op), b);
            ASSERT_EQ(Positions(result), expected);
            EXPECT_EQ(result.GetCountOfSetBits(), static_cast<int>(expected.size()));
            EXPECT_EQ(result.GetHighestSetBit(), expected.empty() ? -1 : *expected.rbegin());
            EXPECT_TRUE(WalkIsOrdered(result));
            ASSERT_EQ(Positions(a), modelA);
            ASSERT_EQ(Positions(b), modelB);
        }
    }
}

TEST_F(BitSetTest, HighestPositions)
{
    YBitSet s = Make({INT_MAX, INT_MAX - 40});
    EXPECT_EQ(s.GetHighestSetBit(), INT_MAX);
    EXPECT_EQ(s.GetCountOfSetBits(), 2);
    const int start = INT_MAX - 39;
    int position = 0;
    EXPECT_FALSE(s.ForEachBit_FindNextSetBit(position, nullptr, &start, nullptr, &kSet));
    EXPECT_EQ(position, INT_MAX);
    // Nothing set at the very top: the walk runs past the last position of the highest unit.
    YBitSet below = Make({INT_MAX - 40});
    const int top = INT_MAX - 3;
    EXPECT_TRUE(below.ForEachBit_FindNextSetBit(position, nullptr, &top, nullptr, &kSet));
    EXPECT_EQ(position, -1);
}

// The pool the bit sets keep dies with the registry; after a restart a new one is made.
TEST_F(BitSetTest, LibraryRestart)
{
    YBitSet before = Make({1, 2, 3});
    YMemoryReusePool::DestroyAll();

    YBitSet stopped;
    stopped.SetBit(9); // no pool while stopped: nothing is stored, nothing breaks
    EXPECT_EQ(stopped.GetCountOfSetBits(), 0);

    ASSERT_TRUE(YMemoryReusePool::InitAll());
    YBitSet after = Make({10, 20, 3000});
    EXPECT_EQ(Positions(after), (std::set<int>{10, 20, 3000}));
    after.Or(before);
    EXPECT_EQ(Positions(after), (std::set<int>{1, 2, 3, 10, 20, 3000}));
    before.SetBit(4); // blocks from the old pool still change and free cleanly
    EXPECT_EQ(Positions(before), (std::set<int>{1, 2, 3, 4}));

    YMemoryReusePool::DestroyAll();
    {
        YBitSet outlives = Make({});
        outlives = after; // dropped while stopped: goes straight back to the heap
    }
    after.Clear();
    ASSERT_TRUE(YMemoryReusePool::InitAll());
}
