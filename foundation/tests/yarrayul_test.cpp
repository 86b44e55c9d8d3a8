#include "foundation/yarrayul.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace ryxsdk_600;

namespace
{

template <class T> std::vector<T> Items(const YArrayTemplate<T>& a)
{
    return std::vector<T>(a.GetArray(), a.GetArray() + a.GetCount());
}

YArrayTemplate<int> MakeArray(std::initializer_list<int> items, int perBlock = 16)
{
    YArrayTemplate<int> a(perBlock);
    for (int v : items)
        a.Add(v);
    return a;
}

// A record whose equality is not bytewise, as the 4-vectors' (X, Y, Z within 1e-6, W ignored).
struct Near4
{
    double x, y, z, w;
    bool operator==(const Near4& o) const
    {
        return std::fabs(x - o.x) <= 1e-6 && std::fabs(y - o.y) <= 1e-6 && std::fabs(z - o.z) <= 1e-6;
    }
};

} // namespace

TEST(YArray, GrowsOneBlockAtATime)
{
    YArrayTemplate<int> a(16);
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.GetArray(), nullptr);
    EXPECT_EQ(a.Add(7), 0);
    EXPECT_EQ(a.GetCapacity(), 16);
    struct Step
    {
        int adds;
        int capacity;
    };
    for (Step s : {Step{16, 16}, Step{17, 32}, Step{32, 32}, Step{33, 48}})
    {
        while (a.GetCount() < s.adds)
            a.Add(a.GetCount());
        EXPECT_EQ(a.GetCapacity(), s.capacity) << s.adds;
    }
    for (int perBlock : {0, -3})
    {
        YArrayTemplate<int> one(perBlock);
        EXPECT_EQ(one.GetItemsPerBlock(), 1);
        one.Add(1);
        one.Add(2);
        EXPECT_EQ(one.GetCapacity(), 2);
    }
}

// Appending a large array one item at a time, by Add or by SetCount: the capacity still follows
// the blocks, but the buffer is resized a logarithmic number of times, not once per block (100,000
// ints in blocks of 16 made 6,250 reallocations, each a copy of the whole buffer).
TEST(YArray, LargeArraysGrowTheirBufferAhead)
{
    constexpr int kItems = 100000;
    for (bool bySetCount : {false, true})
    {
        YArrayTemplate<int> a(16);
        int resizes = 0;
        size_t bytes = 0;
        bool blockwise = true;
        for (int i = 0; i < kItems; ++i)
        {
            if (bySetCount)
            {
                a.SetCount(i + 1);
                a[i] = i;
            }
            else
                a.Add(i);
            blockwise = blockwise && a.GetCapacity() == (i + 16) / 16 * 16;
            const size_t now = malloc_usable_size(a.GetArray());
            resizes += now != bytes;
            bytes = now;
        }
        EXPECT_TRUE(blockwise) << bySetCount;
        // One per block below 4 KiB (64), then a growth by half each time.
        EXPECT_LE(resizes, 100) << bySetCount;
        bool ordered = a.GetCount() == kItems;
        for (int i = 0; ordered && i < kItems; ++i)
            ordered = a[i] == i;
        EXPECT_TRUE(ordered) << bySetCount;
        // Sizing down gives the room back.
        a.Resize(10);
        EXPECT_EQ(a.GetCapacity(), 16);
        EXPECT_LT(malloc_usable_size(a.GetArray()), 8192u);
        EXPECT_EQ(Items(a), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    }
}

// AddDoubling keeps the items in order and doubles the capacity (in whole blocks) when full.
TEST(YArray, AddDoublingDoublesWhenFull)
{
    YArrayTemplate<int> a(16);
    std::vector<int> capacities;
    for (int i = 0; i < 100; ++i)
    {
        EXPECT_EQ(AddDoubling(a, i), i);
        if (capacities.empty() || capacities.back() != a.GetCapacity()) capacities.push_back(a.GetCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{16, 32, 64, 128}));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(a[i], i);
    EXPECT_EQ(a.GetItemsPerBlock(), 16);
}

TEST(YArray, InsertRemoveAndCapacity)
{
    YArrayTemplate<int> a = MakeArray({1, 2, 3});
    EXPECT_EQ(a.InsertAt(10, 9), 3);
    EXPECT_EQ(a.InsertAt(0, 0), 0);
    EXPECT_EQ(Items(a), (std::vector<int>{0, 1, 2, 3, 9}));
    EXPECT_EQ(a.RemoveAt(1), 1);
    EXPECT_EQ(a.RemoveLast(), 9);
    EXPECT_EQ(Items(a), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(a.GetFirst(), 0);
    EXPECT_EQ(a.GetLast(), 3);
    a.SetLast(5);
    a.SetAt(0, -1);
    a[1] = 4;
    EXPECT_EQ(Items(a), (std::vector<int>{-1, 4, 5}));
    EXPECT_EQ(a.GetCapacity(), 16);
    a.SetCount(1);
    a.Empty();
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.GetCapacity(), 16);
    a.Clear();
    EXPECT_EQ(a.GetBlockCount(), 0);
    EXPECT_EQ(a.GetArray(), nullptr);
    a.Add(1);
    EXPECT_EQ(a.GetCapacity(), 16);
    EXPECT_TRUE(a.ValidateIndex(0));
    EXPECT_FALSE(a.ValidateIndex(1));
    EXPECT_FALSE(a.ValidateIndex(-1));

    // Adding an item of the array itself is safe across a reallocation.
    YArrayTemplate<int> full(2);
    full.Add(10);
    full.Add(20);
    full.Add(full[0]);
    EXPECT_EQ(Items(full), (std::vector<int>{10, 20, 10}));
}

// Inserts anywhere, of an item of the array itself, within the capacity and where it must grow:
// the value is the one the index held before the insert, and the others keep their order.
TEST(YArray, InsertsOfItsOwnItemsAtEveryPlace)
{
    struct Case
    {
        int count; // items 0, 10, 20, ... in blocks of 4
        int at;
        int from;
    };
    for (const Case c : {Case{3, 0, 2}, Case{3, 1, 0}, Case{3, 3, 1}, Case{4, 0, 3}, Case{4, 2, 3}, Case{4, 4, 0},
                         Case{8, 8, 7}, Case{5, 99, 4}, Case{5, -1, 4}})
    {
        YArrayTemplate<int> a(4);
        std::vector<int> expected;
        for (int i = 0; i < c.count; ++i)
        {
            EXPECT_EQ(a.Add(i * 10), i);
            expected.push_back(i * 10);
        }
        const int place = c.at < 0 ? 0 : c.at > c.count ? c.count : c.at;
        expected.insert(expected.begin() + place, c.from * 10);
        const int added = c.at == c.count ? a.Add(a[c.from]) : a.InsertAt(c.at, a[c.from]);
        EXPECT_EQ(added, place) << c.count << " " << c.at;
        EXPECT_EQ(Items(a), expected) << c.count << " " << c.at;
        EXPECT_EQ(a.GetCapacity(), (c.count + 1 + 3) / 4 * 4) << c.count << " " << c.at;
    }
    // Items wider than a pointer append whole, within the capacity and across it.
    YArrayTemplate<Near4> wide(2);
    for (int i = 0; i < 5; ++i)
        wide.Add(Near4{double(i), 1, 2, 3});
    wide.Add(wide[4]);
    EXPECT_EQ(wide.GetCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(wide[i].x, i < 5 ? double(i) : 4.0) << i;
    EXPECT_EQ(wide[5].w, 3.0);
}

TEST(YArray, Searches)
{
    const YArrayTemplate<int> a = MakeArray({5, 7, 5, 9, 7});
    struct Case
    {
        const char* name;
        int got;
        int expected;
    };
    const Case cases[] = {
        {"Find first", a.Find(5), 0},
        {"Find absent", a.Find(4), -1},
        {"FindAfter -1", a.FindAfter(-1, 7), 1},
        {"FindAfter", a.FindAfter(1, 7), 4},
        {"FindAfter last", a.FindAfter(4, 7), -1},
        {"FindBefore count", a.FindBefore(5, 5), 2},
        {"FindBefore", a.FindBefore(2, 5), 0},
        {"FindBefore 0", a.FindBefore(0, 5), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;

    YArrayTemplate<int> b = MakeArray({5, 7, 5});
    EXPECT_EQ(b.AddUnique(7), 1);
    EXPECT_EQ(b.GetCount(), 3);
    EXPECT_EQ(b.AddUnique(8), 3);
    EXPECT_TRUE(b.RemoveIt(5));
    EXPECT_EQ(Items(b), (std::vector<int>{7, 5, 8}));
    EXPECT_FALSE(b.RemoveIt(42));
}

TEST(YArray, EqualityPerItemType)
{
    YArrayTemplate<float> f;
    f.Add(1.0f);
    f.Add(0.0f);
    f.Add(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(f.Find(-0.0f), 1);
    EXPECT_EQ(f.Find(std::numeric_limits<float>::quiet_NaN()), -1);

    YArrayTemplate<double> d;
    d.Add(-0.0);
    EXPECT_EQ(d.Find(0.0), 0);

    // Pointer items compare by address, never by what they point to.
    char first[] = "same";
    char second[] = "same";
    YArrayTemplate<char*> p;
    p.Add(first);
    EXPECT_EQ(p.Find(second), -1);
    EXPECT_EQ(p.Find(first), 0);

    YArrayTemplate<Near4> v;
    v.Add(Near4{1, 2, 3, 4});
    EXPECT_EQ(v.Find(Near4{1 + 1e-7, 2, 3, 4}), 0);
    EXPECT_EQ(v.Find(Near4{1, 2, 3, 99}), 0);
    EXPECT_EQ(v.Find(Near4{1.1, 2, 3, 4}), -1);
}

TEST(YArray, BulkOperations)
{
    YArrayTemplate<int> a = MakeArray({4});
    a.AddArrayNoDuplicate(MakeArray({3, 3, 4}));
    EXPECT_EQ(Items(a), (std::vector<int>{4, 3}));

    YArrayTemplate<int> b = MakeArray({1, 2, 1, 3});
    b.RemoveArray(MakeArray({1, 3, 9}));
    EXPECT_EQ(Items(b), (std::vector<int>{2, 1}));

    YArrayTemplate<int> c = MakeArray({1, 2}, 2);
    c.AddArray(c);
    EXPECT_EQ(Items(c), (std::vector<int>{1, 2, 1, 2}));
    EXPECT_EQ(c.GetCapacity(), 4);
    c.AddArray(YArrayTemplate<int>());
    EXPECT_EQ(c.GetCount(), 4);
}

TEST(YArray, ReserveResizeAddMultiple)
{
    YArrayTemplate<int> a = MakeArray({1, 2, 3, 4, 5}, 4);
    EXPECT_EQ(a.GetCapacity(), 8);
    EXPECT_EQ(a.Reserve(0), 8);
    EXPECT_EQ(a.GetCount(), 5);
    EXPECT_EQ(a.Reserve(2), 4);
    EXPECT_EQ(a.GetCount(), 2);
    EXPECT_EQ(a.GetBlockCount(), 1);
    EXPECT_EQ(a.Reserve(9), 12);
    EXPECT_EQ(a.GetCount(), 2);

    YArrayTemplate<int> r = MakeArray({1, 2, 3});
    r.Resize(0);
    EXPECT_EQ(r.GetCount(), 0);
    EXPECT_EQ(r.GetBlockCount(), 1);
    r.Add(7);
    r.Add(8);
    r.SetCount(1); // keeps the dropped bytes
    r.Resize(3);   // within the block already held: the new items are zeroed all the same
    EXPECT_EQ(Items(r), (std::vector<int>{7, 0, 0}));

    YArrayTemplate<int> m = MakeArray({9});
    m.AddMultiple(0);
    EXPECT_EQ(m.GetCount(), 1);
    EXPECT_EQ(m.GetBlockCount(), 1);
    m.AddMultiple(20);
    EXPECT_EQ(m.GetCount(), 21);
    EXPECT_EQ(m.GetBlockCount(), 2);
    EXPECT_EQ(m[0], 9);
    for (int i = 1; i < 21; ++i)
        EXPECT_EQ(m[i], 0) << i;
    m.SetCount(1);
    m.SetCount(3); // re-grows with zeroes over the dropped items
    EXPECT_EQ(Items(m), (std::vector<int>{9, 0, 0}));
}

TEST(YArray, CopyAndAssignment)
{
    YArrayTemplate<int> src(16);
    for (int i = 0; i < 40; ++i)
        src.Add(i);
    YArrayTemplate<int> dst(1024);
    dst.Add(99);
    dst = src;
    EXPECT_EQ(dst.GetCount(), 40);
    EXPECT_EQ(dst.GetItemsPerBlock(), 16);
    EXPECT_EQ(dst.GetBlockCount(), 3);
    EXPECT_EQ(Items(dst), Items(src));

    YArrayTemplate<int>& alias = dst;
    dst = alias;
    EXPECT_EQ(dst.GetCount(), 40);

    YArrayTemplate<int> copy(src);
    EXPECT_EQ(Items(copy), Items(src));
    copy.SetAt(0, -5);
    EXPECT_EQ(src[0], 0);

    dst = YArrayTemplate<int>(8);
    EXPECT_EQ(dst.GetArray(), nullptr);
    EXPECT_EQ(dst.GetItemsPerBlock(), 8);
}

TEST(YArray, SortedIntegerArrays)
{
    YArrayTemplate<int> a;
    EXPECT_FALSE(BSearchArrayTemplate(a, 1));
    QSortArrayTemplate(a);
    for (int v : {5, -1, 0, 3, 0x7FFFFFFF})
        a.Add(v);
    QSortArrayTemplate(a);
    EXPECT_EQ(Items(a), (std::vector<int>{0, 3, 5, 0x7FFFFFFF, -1}));
    for (int v : {0, 5, -1, 0x7FFFFFFF})
        EXPECT_TRUE(BSearchArrayTemplate(a, v)) << v;
    EXPECT_FALSE(BSearchArrayTemplate(a, 4));

    int one = 1;
    int minus = -1;
    EXPECT_EQ(ArrayTemplateCompareFctU32(&one, &minus), -1);
    EXPECT_EQ(ArrayTemplateCompareFctU32(&minus, &one), 1);
    EXPECT_EQ(ArrayTemplateCompareFctU32(&one, &one), 0);
}
