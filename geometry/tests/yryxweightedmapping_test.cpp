// Weighted mapping: relations on both sides, lookups and sums, normalisation (including pairs
// related more than once, checked against a literal model), refused element numbers.
#include "geometry/yryxweightedmapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace ryxsdk_600;
using Set = YRyxWeightedMapping::ESet;

namespace
{

// Checks a two-sided weighted mapping: a relation added once must appear in its source's list and
// in its destination's list, and normalising one side must carry the new weights over to the
// other. The earlier tests use small fixed cases with literal results. The last feeds the same
// random relations to the mapping and to a plain-list model, then compares both sides entry by
// entry. Weights are compared exactly, so the model's sums and divisions must round just as the
// mapping's do.
constexpr Set kSource = YRyxWeightedMapping::eSource;
constexpr Set kDestination = YRyxWeightedMapping::eDestination;

// The result of GetRelation is dereferenced unchecked, so the relation must exist: a missing one
// is null.
double Weight(YRyxWeightedMapping& m, Set set, int element, int i)
{
    return m.GetRelation(set, element, i)->mWeight;
}

// The normalisation written out literally over plain lists: the counterpart is searched in the
// other element's list, first relation pointing back.
struct Model
{
    struct Relation
    {
        int index;
        double weight;
    };
    // Index 0 holds the lists by source and 1 those by destination, so 1 - set is the opposite
    // side. The random test casts the same 0 and 1 to the mapping's enum.
    std::vector<std::vector<Relation>> sets[2];

    void Add(int s, int d, double w)
    {
        sets[0][size_t(s)].push_back({d, w});
        sets[1][size_t(d)].push_back({s, w});
    }
    void Normalize(int set, bool absolute)
    {
        auto& other = sets[1 - set];
        for (size_t e = 0; e < sets[set].size(); ++e)
        {
            auto& list = sets[set][e];
            // The sum is complete before any weight in the list changes. Write-backs go only to
            // the other set, so no element's sum depends on the elements handled before it.
            double sum = 0;
            for (const auto& r : list)
                sum += absolute ? std::fabs(r.weight) : r.weight;
            for (auto& r : list)
            {
                // A zero sum turns the weights into 0 instead of dividing by it. Without absolute,
                // that also happens when positive and negative weights cancel.
                double w = sum == 0 ? 0 : r.weight / sum;
                if (absolute) w = std::fabs(w);
                r.weight = w;
                for (auto& back : other[size_t(r.index)])
                    if (back.index == int(e))
                    {
                        back.weight = w;
                        // Only the first entry pointing back is written, so later duplicates of a
                        // pair keep their old weight on this side.
                        break;
                    }
            }
        }
    }
};

} // namespace

TEST(YRyxWeightedMapping, RelationsAreKeptOnBothSides)
{
    YRyxWeightedMapping m(3, 2);
    EXPECT_EQ(m.GetElementCount(kSource), 3);
    EXPECT_EQ(m.GetElementCount(kDestination), 2);
    EXPECT_TRUE(m.Add(0, 1, 0.5));
    EXPECT_TRUE(m.Add(2, 1, -1.5));
    EXPECT_TRUE(m.Add(2, 0, 2.0));

    EXPECT_EQ(m.GetRelationCount(kSource, 2), 2);
    EXPECT_EQ(m.GetRelationCount(kSource, 1), 0);
    EXPECT_EQ(m.GetRelationCount(kDestination, 1), 2);
    // Destination 1 got source 0 first and source 2 second, so position 1 holds source 2.
    EXPECT_EQ(m.GetRelation(kDestination, 1, 1)->mIndex, 2);
    EXPECT_EQ(Weight(m, kDestination, 1, 1), -1.5);
    // The lookup takes the partner's number and returns its position: source 2 was related to
    // destination 1, then to 0, so 0 is found at position 1.
    EXPECT_EQ(m.GetRelationIndex(kSource, 2, 0), 1);
    EXPECT_EQ(m.GetRelationIndex(kSource, 2, 5), -1);
    EXPECT_EQ(m.GetRelationSum(kDestination, 1, false), -1.0);
    EXPECT_EQ(m.GetRelationSum(kDestination, 1, true), 2.0);
    EXPECT_EQ(m.GetRelationSum(kSource, 1, true), 0.0);

    // Writable in place.
    m.GetRelation(kSource, 0, 0)->mWeight = 4.0;
    EXPECT_EQ(Weight(m, kSource, 0, 0), 4.0);
}

TEST(YRyxWeightedMapping, ElementsOutsideTheSetsAreRefused)
{
    YRyxWeightedMapping m(2, 2);
    EXPECT_FALSE(m.Add(2, 0, 1.0));
    EXPECT_FALSE(m.Add(0, -1, 1.0));
    // Source 0 was valid in the second refused Add, so an empty list here shows that nothing was
    // half added.
    EXPECT_EQ(m.GetRelationCount(kSource, 0), 0);
    EXPECT_EQ(m.GetRelationCount(kSource, 7), 0);
    EXPECT_EQ(m.GetRelation(kSource, 0, 0), nullptr);
    EXPECT_EQ(m.GetRelationIndex(kDestination, -3, 0), -1);
    // The value 2 names neither set, and the count is then 0.
    EXPECT_EQ(m.GetElementCount(static_cast<Set>(2)), 0);

    // A negative count gives an empty set and leaves the other set's size alone.
    YRyxWeightedMapping negative(-4, 3);
    EXPECT_EQ(negative.GetElementCount(kSource), 0);
    EXPECT_EQ(negative.GetElementCount(kDestination), 3);
}

TEST(YRyxWeightedMapping, ResetAndClearEmptyBothSets)
{
    YRyxWeightedMapping m(2, 2);
    for (int i = 0; i < 40; ++i) // several growths of one list
        m.Add(0, i % 2, 1.0);
    m.Reset(1, 5);
    EXPECT_EQ(m.GetElementCount(kSource), 1);
    EXPECT_EQ(m.GetElementCount(kDestination), 5);
    EXPECT_EQ(m.GetRelationCount(kSource, 0), 0);
    m.Clear();
    EXPECT_EQ(m.GetElementCount(kSource), 0);
    EXPECT_EQ(m.GetElementCount(kDestination), 0);
}

TEST(YRyxWeightedMapping, NormalizeOneElement)
{
    struct Case
    {
        std::vector<double> weights; // relations of destination 0 with sources 0, 1, ...
        bool absolute;
        std::vector<double> expected;
    };
    // With absolute, -1 and 3 sum to 4 and give 0.25 and 0.75; without it they sum to 2 and give
    // -0.5 and 1.5. These values are exact in binary, so equality can be tested.
    const Case cases[] = {
        {{0.25}, true, {1.0}},
        {{-1.0, 3.0}, true, {0.25, 0.75}},
        {{-1.0, 3.0}, false, {-0.5, 1.5}},
        {{-2.0, 2.0}, false, {0.0, 0.0}}, // the sum cancels
        {{0.0, 0.0}, true, {0.0, 0.0}},
    };
    for (const Case& c : cases)
    {
        const int n = int(c.weights.size());
        YRyxWeightedMapping m(n, 2);
        for (int s = 0; s < n; ++s)
            m.Add(s, 0, c.weights[size_t(s)]);
        m.Normalize(kDestination, c.absolute);
        for (int s = 0; s < n; ++s)
        {
            EXPECT_EQ(Weight(m, kDestination, 0, s), c.expected[size_t(s)]) << s;
            // Each source has a single relation, so its counterpart is at position 0.
            EXPECT_EQ(Weight(m, kSource, s, 0), c.expected[size_t(s)]) << s;
        }
        EXPECT_EQ(m.GetRelationCount(kDestination, 1), 0); // no relations: nothing to do
    }
}

TEST(YRyxWeightedMapping, PairRelatedTwiceWritesBothToTheFirstCounterpart)
{
    YRyxWeightedMapping m(1, 1);
    m.Add(0, 0, 1.0);
    m.Add(0, 0, 3.0);
    // The sum is 4, so the relations become 1/4 and 3/4 in list order, and the later write is the
    // one that stays on the source side.
    m.Normalize(kDestination, true);
    EXPECT_EQ(Weight(m, kDestination, 0, 0), 0.25);
    EXPECT_EQ(Weight(m, kDestination, 0, 1), 0.75);
    EXPECT_EQ(Weight(m, kSource, 0, 0), 0.75); // both writes landed here
    EXPECT_EQ(Weight(m, kSource, 0, 1), 3.0);  // kept its old weight
}

// Random mappings with repeated pairs, negative and zero weights, short and long unordered lists,
// normalised on either side: the result matches the literal search relation by relation.
TEST(YRyxWeightedMapping, NormalizeMatchesTheLiteralModel)
{
    // The fixed seed gives the same mappings on each run, so a failing round can be repeated.
    std::mt19937 rng(25);
    // 1e-300 is lost when added to a weight like 1.0 but is not zero, so alone in a list it
    // normalises to 1.
    const double values[] = {0.0, 1.0, -1.0, 0.5, 0.25, -3.0, 1e-300, 7.0};
    for (int round = 0; round < 40; ++round)
    {
        const int sources = 1 + int(rng() % 6);
        const int destinations = 1 + int(rng() % 40);
        const int relations = int(rng() % 200);
        YRyxWeightedMapping m(sources, destinations);
        Model model;
        model.sets[0].resize(size_t(sources));
        model.sets[1].resize(size_t(destinations));
        for (int i = 0; i < relations; ++i)
        {
            const int s = int(rng() % unsigned(sources));
            const int d = int(rng() % unsigned(destinations));
            const double w = values[rng() % 8];
            ASSERT_TRUE(m.Add(s, d, w));
            model.Add(s, d, w);
        }
        const int set = int(rng() % 2);
        const bool absolute = rng() % 2 == 0;
        m.Normalize(static_cast<Set>(set), absolute);
        model.Normalize(set, absolute);
        for (int side = 0; side < 2; ++side)
            for (size_t e = 0; e < model.sets[side].size(); ++e)
            {
                const auto& list = model.sets[side][e];
                // Stops the test on a length mismatch, before the loop below dereferences
                // relations by position.
                ASSERT_EQ(m.GetRelationCount(static_cast<Set>(side), int(e)), int(list.size()));
                for (size_t i = 0; i < list.size(); ++i)
                {
                    const auto* r = m.GetRelation(static_cast<Set>(side), int(e), int(i));
                    EXPECT_EQ(r->mIndex, list[i].index);
                    EXPECT_EQ(r->mWeight, list[i].weight) << "round " << round << " side " << side;
                }
            }
    }
}
