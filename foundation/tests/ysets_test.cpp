#include "foundation/ycharptrseta.h"
#include "foundation/yset.h"
#include "foundation/ystringa.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <random>
#include <string>
#include <strings.h>
#include <vector>

using namespace ryxsdk_600;

namespace
{

std::vector<std::string> Keys(const YCharPtrSet& set)
{
    std::vector<std::string> keys;
    for (int i = 0; i < set.GetCount(); ++i)
    {
        const char* key = nullptr;
        set.GetFromIndex(i, &key);
        keys.push_back(key);
    }
    return keys;
}

std::vector<std::pair<uintptr_t, uintptr_t>> Pairs(const YSet& set)
{
    std::vector<std::pair<uintptr_t, uintptr_t>> pairs;
    for (int i = 0; i < set.GetCount(); ++i)
    {
        uintptr_t key = 0;
        uintptr_t value = set.GetFromIndex(i, &key);
        pairs.emplace_back(key, value);
    }
    return pairs;
}

using PairList = std::vector<std::pair<uintptr_t, uintptr_t>>;

} // namespace

TEST(YCharPtrSet, EmptySet)
{
    YCharPtrSet set(20);
    int index = 5;
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_EQ(set.Get("a", &index), 0u);
    EXPECT_EQ(index, -1);
    const char* key = "untouched";
    EXPECT_EQ(set.GetFromIndex(0, &key), 0u);
    EXPECT_STREQ(key, "untouched");
    EXPECT_EQ(set.FindEqual("a"), nullptr);
    EXPECT_EQ(set.Remove("a"), 0);
    set.Add(nullptr, 1);
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_EQ(set.Get(nullptr), 0u);
}

TEST(YCharPtrSet, CaseFlagDecidesOrderAndMatches)
{
    struct Case
    {
        int caseSensitive;
        std::vector<std::string> order;
        uintptr_t betaUpper;
    };
    const Case cases[] = {
        {0, {"alpha", "Beta", "Gamma"}, 1},
        {1, {"Beta", "Gamma", "alpha"}, 0},
    };
    for (const Case& c : cases)
    {
        YCharPtrSet set(20);
        set.SetCaseSensitive(c.caseSensitive);
        set.Add("Beta", 1);
        set.Add("alpha", 2);
        set.Add("Gamma", 3);
        EXPECT_EQ(Keys(set), c.order) << c.caseSensitive;
        int index = -2;
        EXPECT_EQ(set.Get("BETA", &index), c.betaUpper) << c.caseSensitive;
        EXPECT_EQ(index, c.betaUpper ? 1 : -1);
        EXPECT_EQ(set.Get("Beta"), 1u);
    }
}

// A host in a Turkish locale, where the C library takes neither "I" for "i" nor "i" for "I": names
// still match and sort as in the C locale, so a set sorted before the host set its locale is still
// searched right after.
TEST(YCharPtrSet, CaseFoldsAsInTheCLocaleWhateverTheProcessLocale)
{
    YCharPtrSet set(20);
    set.SetCaseSensitive(0);
    for (const char* key : {"kImportShowUI", "kExportShowUI", "kImportHardEdges", "Visibility"})
        set.Add(key, 1);
    const std::vector<std::string> order = Keys(set);
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "tr_TR.UTF-8"), nullptr) << "the test command installs locales-all";
    for (const char* key : {"KIMPORTSHOWUI", "kimportshowui", "VISIBILITY", "kimportHardEdges"})
        EXPECT_EQ(set.Get(key), 1u) << key;
    set.Add("kImportAnimation", 1);
    EXPECT_EQ(YAsciiCaseCompare("I", "i"), 0);
    EXPECT_EQ(YAsciiCaseCompareN("kImportX", "KIMPORTY", 7), 0);
    std::vector<std::string> turkish = Keys(set);
    std::setlocale(LC_ALL, saved.c_str());
    turkish.erase(std::find(turkish.begin(), turkish.end(), "kImportAnimation"));
    EXPECT_EQ(turkish, order);
}

TEST(YCharPtrSet, KeysAreCopiedAndDuplicatesKept)
{
    YCharPtrSet set(20);
    char key[] = "name";
    set.Add(key, 7);
    key[0] = 'X';
    set.Add("name", 8);
    EXPECT_EQ(set.GetCount(), 2);
    uintptr_t v = set.Get("name");
    EXPECT_TRUE(v == 7 || v == 8);
    EXPECT_EQ(set.Get("Xame"), 0u);

    // Values are pointer-wide.
    static int target;
    set.Add("ptr", reinterpret_cast<uintptr_t>(&target));
    EXPECT_EQ(reinterpret_cast<int*>(set.Get("ptr")), &target);
    ASSERT_NE(set.FindEqual("PTR"), nullptr);
    EXPECT_STREQ(set.FindEqual("PTR")->key, "ptr");
}

TEST(YCharPtrSet, RemoveAndZeroValues)
{
    YCharPtrSet set(20);
    set.Add("zero", 0);
    set.Add("one", 1);
    EXPECT_EQ(set.Remove("zero"), 0); // a zero value reads as absent
    EXPECT_EQ(set.GetCount(), 2);
    int index;
    set.Get("zero", &index);
    ASSERT_EQ(index, 1);
    set.RemoveFromIndex(index);
    EXPECT_EQ(Keys(set), (std::vector<std::string>{"one"}));
    EXPECT_EQ(set.Remove("ONE"), 1);
    EXPECT_EQ(set.GetCount(), 0);

    set.Add("a", 1);
    set.Clear();
    EXPECT_EQ(set.GetCount(), 0);
    set.Add("b", 2);
    EXPECT_EQ(set.Get("b"), 2u);
    set[0] = 9;
    EXPECT_EQ(set.Get("B"), 9u);
}

// Random interleaving of additions, lookups and removals checked against a plain model: every
// position must read in sorted order, and a lookup's index must point at a record with its key.
TEST(YCharPtrSet, InterleavedOperationsMatchModel)
{
    std::mt19937 rng(12345);
    YCharPtrSet set(20);
    std::vector<std::pair<std::string, uintptr_t>> model;
    auto keyOf = [&](unsigned n)
    {
        std::string k = "k" + std::to_string(n % 3000);
        if (n & 1) k[0] = 'K';
        return k;
    };
    auto lowerLess = [](const std::string& a, const std::string& b)
    { return strcasecmp(a.c_str(), b.c_str()) < 0; };
    for (int step = 0; step < 20000; ++step)
    {
        unsigned r = rng();
        std::string key = keyOf(rng());
        switch (r % 8)
        {
        case 0:
        case 1:
        case 2:
        {
            uintptr_t value = 1 + rng() % 1000;
            set.Add(key.c_str(), value);
            model.emplace_back(key, value);
            break;
        }
        case 3:
        case 4:
        case 5:
        {
            int index = -2;
            uintptr_t value = set.Get(key.c_str(), &index);
            bool present =
                std::any_of(model.begin(), model.end(),
                            [&](auto& e) { return strcasecmp(e.first.c_str(), key.c_str()) == 0; });
            ASSERT_EQ(index >= 0, present) << key;
            if (present)
            {
                const char* at = nullptr;
                ASSERT_EQ(set.GetFromIndex(index, &at), value);
                ASSERT_EQ(strcasecmp(at, key.c_str()), 0);
            }
            break;
        }
        case 6:
        {
            int index;
            if (set.Get(key.c_str(), &index) == 0) break;
            const char* at = nullptr;
            uintptr_t value = set.GetFromIndex(index, &at);
            std::string stored = at;
            ASSERT_EQ(set.Remove(key.c_str()), 1);
            auto it = std::find(model.begin(), model.end(), std::make_pair(stored, value));
            ASSERT_NE(it, model.end());
            model.erase(it);
            break;
        }
        default:
            if (step % 500 == 0)
            {
                std::vector<std::string> expected;
                for (auto& e : model)
                    expected.push_back(e.first);
                std::vector<std::string> got = Keys(set);
                ASSERT_TRUE(std::is_sorted(got.begin(), got.end(), lowerLess));
                std::sort(expected.begin(), expected.end());
                std::sort(got.begin(), got.end());
                ASSERT_EQ(got, expected);
            }
        }
        ASSERT_EQ(set.GetCount(), int(model.size()));
    }
}

TEST(YSet, UnsignedKeyOrder)
{
    YSet set(20);
    set.Add(0xFFFFFFFFu, 1);
    set.Add(1, 2);
    set.Add(UINTPTR_MAX, 3);
    EXPECT_EQ(Pairs(set), (PairList{{1, 2}, {0xFFFFFFFFu, 1}, {UINTPTR_MAX, 3}}));
    int index;
    EXPECT_EQ(set.Get(UINTPTR_MAX, &index), 3u);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(set.FindEqual(1)->value, 2u);
    EXPECT_EQ(set.FindEqual(5), nullptr);
}

TEST(YSet, SetItemRemoveAndRemoveItem)
{
    YSet set(20);
    for (uintptr_t k : {4, 2, 9, 7})
        EXPECT_EQ(set.Add(k, k == 7 ? 0 : 50), 0);
    set.Add(3, 8);
    EXPECT_EQ(set.SetItem(3, 6), 0);
    EXPECT_EQ(set.Get(3), 6u);
    EXPECT_EQ(set.SetItem(99, 1), 1);
    EXPECT_EQ(set.Remove(7), 1); // value 0 reads as absent
    EXPECT_EQ(set.Remove(3), 0);
    EXPECT_EQ(set.RemoveItem(50), 0);
    EXPECT_EQ(Pairs(set), (PairList{{7, 0}}));
    EXPECT_EQ(set.RemoveItem(50), 1);
    EXPECT_EQ(set.RemoveFromIndex(1), 1);
    EXPECT_EQ(set.RemoveFromIndex(-1), 1);
    EXPECT_EQ(set.RemoveFromIndex(0), 0);
    EXPECT_EQ(set.GetCount(), 0);
}

TEST(YSet, RemoveFromIndexUsesCurrentOrder)
{
    YSet set(20);
    set.Add(5, 1);
    set.Add(1, 1);
    set.Get(1); // sorts: 1, 5
    set.Add(3, 1);
    set.Add(0, 1);
    // Records added since the lookup are still in insertion order behind the sorted ones.
    EXPECT_EQ(set.RemoveFromIndex(2), 0);
    EXPECT_EQ(Pairs(set), (PairList{{0, 1}, {1, 1}, {5, 1}}));
}

TEST(YSet, SwapCopyAndAssign)
{
    YSet set(20);
    set.Add(2, 5);
    set.Add(1, 10);
    EXPECT_EQ(set.Swap(), 0);
    EXPECT_EQ(Pairs(set), (PairList{{5, 2}, {10, 1}}));

    YSet copy(set);
    EXPECT_EQ(Pairs(copy), Pairs(set));
    copy.SetItem(5, 77);
    EXPECT_EQ(set.Get(5), 2u);

    YSet other(4);
    other.Add(100, 1);
    other = set;
    EXPECT_EQ(Pairs(other), Pairs(set));
    YSet& alias = other;
    other = alias;
    EXPECT_EQ(Pairs(other), Pairs(set));

    other.Clear();
    other.Add(8, 8);
    EXPECT_EQ(other.Get(8), 8u);
}

TEST(YSet, InterleavedOperationsMatchModel)
{
    std::mt19937 rng(777);
    YSet set(20);
    std::vector<std::pair<uintptr_t, uintptr_t>> model;
    for (int step = 0; step < 20000; ++step)
    {
        uintptr_t key = rng() % 4000;
        switch (rng() % 5)
        {
        case 0:
        case 1:
        {
            uintptr_t value = 1 + rng() % 100;
            set.Add(key, value);
            model.emplace_back(key, value);
            break;
        }
        case 2:
        case 3:
        {
            int index;
            uintptr_t value = set.Get(key, &index);
            bool present = std::any_of(model.begin(), model.end(), [&](auto& e) { return e.first == key; });
            ASSERT_EQ(index >= 0, present);
            if (present)
            {
                uintptr_t at = 0;
                ASSERT_EQ(set.GetFromIndex(index, &at), value);
                ASSERT_EQ(at, key);
            }
            break;
        }
        default:
        {
            int index;
            uintptr_t value = set.Get(key, &index);
            if (value == 0) break;
            ASSERT_EQ(set.Remove(key), 0);
            auto it = std::find(model.begin(), model.end(), std::make_pair(key, value));
            ASSERT_NE(it, model.end());
            model.erase(it);
        }
        }
        ASSERT_EQ(set.GetCount(), int(model.size()));
    }
    PairList got = Pairs(set);
    std::sort(model.begin(), model.end());
    ASSERT_TRUE(std::is_sorted(got.begin(), got.end(), [](auto& a, auto& b) { return a.first < b.first; }));
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, model);
}

TEST(YSet, RemovalsInARowMatchModel)
{
    // Equal keys carry equal values, so the model is exact also for duplicates. The model keeps the
    // current order: sorted at the last lookup, records added since in insertion order behind.
    auto valueOf = [](uintptr_t key) { return key * 7 + 1; };
    std::mt19937 rng(2024);
    YSet set(20);
    std::vector<uintptr_t> model;
    auto sortModel = [&] { std::sort(model.begin(), model.end()); };
    auto lowerBound = [&](uintptr_t key)
    {
        auto it = std::lower_bound(model.begin(), model.end(), key);
        return it != model.end() && *it == key ? int(it - model.begin()) : -1;
    };
    for (int step = 0; step < 6000; ++step)
    {
        const uintptr_t key = rng() % 300;
        switch (rng() % 8)
        {
        case 0:
        case 1:
            for (int n = int(rng() % 40); n >= 0; --n)
            {
                const uintptr_t k = rng() % 300;
                set.Add(k, valueOf(k));
                model.push_back(k);
            }
            break;
        case 2:
        {
            int index;
            const uintptr_t value = set.Get(key, &index);
            sortModel();
            const int expected = lowerBound(key);
            ASSERT_EQ(index, expected) << step;
            ASSERT_EQ(value, expected >= 0 ? valueOf(key) : 0u) << step;
            break;
        }
        case 3:
            // a run of removals by key
            for (int n = int(rng() % 60); n >= 0; --n)
            {
                const uintptr_t k = rng() % 300;
                sortModel();
                const int at = lowerBound(k);
                ASSERT_EQ(set.Remove(k), at >= 0 ? 0 : 1) << step;
                if (at >= 0) model.erase(model.begin() + at);
            }
            break;
        case 4:
            // a run of removals by position in the current order, front, back or anywhere
            for (int n = int(rng() % 60); n >= 0 && !model.empty(); --n)
            {
                const int mode = int(rng() % 3);
                const int at = mode == 0 ? 0 : mode == 1 ? int(model.size()) - 1 : int(rng() % model.size());
                ASSERT_EQ(set.RemoveFromIndex(at), 0) << step;
                model.erase(model.begin() + at);
            }
            ASSERT_EQ(set.RemoveFromIndex(int(model.size())), 1);
            break;
        case 5:
        {
            if (model.empty()) break;
            const int at = int(rng() % model.size());
            uintptr_t k = 0;
            sortModel();
            ASSERT_EQ(set.GetFromIndex(at, &k), valueOf(model[size_t(at)])) << step;
            ASSERT_EQ(k, model[size_t(at)]) << step;
            break;
        }
        case 6:
        {
            sortModel();
            const bool present = lowerBound(key) >= 0;
            ASSERT_EQ(set.RemoveItem(valueOf(key)), present ? 0 : 1) << step;
            model.erase(std::remove(model.begin(), model.end(), key), model.end());
            break;
        }
        default:
            if (rng() % 4 == 0)
            {
                set.Swap();
                set.Swap();
            }
            sortModel();
            PairList expected;
            for (uintptr_t k : model)
                expected.emplace_back(k, valueOf(k));
            ASSERT_EQ(Pairs(rng() % 2 ? set : YSet(set)), expected) << step;
            break;
        }
        ASSERT_EQ(set.GetCount(), int(model.size())) << step;
    }
}
