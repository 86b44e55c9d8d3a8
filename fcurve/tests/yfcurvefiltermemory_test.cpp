// The rotation filters and the key sync when the key store runs out part-way: walked through every
// place where the store refuses, each call either gives what it gives with all the memory it wants,
// or says it ran out of memory and leaves the keys as they were (the key sync: keys of the same
// shapes).
#include "fcurve/tests/yfcurvetest.h"
#include "fcurve/yfcurvefiltergimblekiller.h"
#include "fcurve/yfcurvefilterkeysync.h"
#include "fcurve/yfcurvefilterunroll.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace ryxsdk_600;
using namespace fcurvetest;

namespace
{

// Three rotation curves keyed at different times, over several pages, with flips to unroll.
struct MemoryRotation
{
    YFCurve curves[3];

    MemoryRotation()
    {
        const int counts[3] = {90, 66, 40};
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_TRUE(curves[k].KeyModifyBegin(counts[k]));
            for (int i = 0; i < counts[k]; ++i)
            {
                const double seconds = i * (k + 2) / 7.0;
                const double angle = 170.0 * std::sin(0.4 * i + k) + (i % 9 == 0 ? 360.0 : 0.0);
                curves[k].KeyGetPtr(i)->Set(Seconds(seconds), float(angle));
            }
            curves[k].KeyModifyEnd(counts[k]);
        }
    }
    YFCurve* Group[3];
    YFCurve** Pointers()
    {
        for (int k = 0; k < 3; ++k)
            Group[k] = &curves[k];
        return Group;
    }
};

std::string MemoryKeysOf(const YFCurve& curve)
{
    std::string text;
    for (int i = 0; i < curve.KeyGetCount(); ++i)
        text += std::to_string(curve.KeyGetTime(i).Get()) + ":" + std::to_string(curve.KeyGetValue(i)) + " ";
    return text;
}

// The curve's values at every key time of the original, to a thousandth of a degree.
bool MemorySameShape(YFCurve& curve, const YFCurve& original)
{
    for (int i = 0; i < original.KeyGetCount(); ++i)
        if (std::fabs(curve.Evaluate(original.KeyGetTime(i)) - original.KeyGetValue(i)) > 1e-3) return false;
    return true;
}

} // namespace

TEST(YFCurveFilterMemory, EachFilterFailsWholeOrSucceedsAsWithMemory)
{
    struct Filter
    {
        const char* name;
        std::function<std::unique_ptr<YFCurveFilter>()> make;
        bool keepsShapeOnly; // the key sync adds keys of the same shapes before it runs out
    } filters[] = {
        {"unroll", [] { return std::make_unique<YFCurveFilterUnroll>(); }, false},
        {"gimbal killer", [] { return std::make_unique<YFCurveFilterGimbleKiller>(); }, true},
        {"key sync", [] { return std::make_unique<YFCurveFilterKeySync>(); }, true},
    };
    for (const Filter& f : filters)
    {
        SCOPED_TRACE(f.name);
        MemoryRotation free;
        std::string expected[3];
        ASSERT_TRUE(f.make()->Apply(free.Pointers(), 3));
        for (int k = 0; k < 3; ++k)
            expected[k] = MemoryKeysOf(free.curves[k]);
        int failures = 0;
        bool succeeded = false;
        // Every count up to 64 pieces, then every fifth one: a filter that adds many keys (the
        // gimbal killer) needs hundreds of pieces.
        for (int granted = 0; granted < 5000 && !succeeded; granted += granted < 64 ? 1 : 5)
        {
            MemoryRotation rotation;
            const MemoryRotation original;
            const std::unique_ptr<YFCurveFilter> filter = f.make();
            YFCurveRefuseKeyStoreAfterForTests(granted);
            const bool applied = filter->Apply(rotation.Pointers(), 3);
            YFCurveRefuseKeyStoreAfterForTests(-1);
            if (!filter->IsOutOfMemory())
            {
                EXPECT_TRUE(applied) << granted;
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(MemoryKeysOf(rotation.curves[k]), expected[k]) << "granted " << granted << ", curve " << k;
                succeeded = true;
                continue;
            }
            ++failures;
            EXPECT_FALSE(applied) << granted;
            for (int k = 0; k < 3; ++k)
            {
                if (f.keepsShapeOnly)
                    EXPECT_TRUE(MemorySameShape(rotation.curves[k], original.curves[k])) << "granted " << granted << ", curve " << k;
                else
                    EXPECT_EQ(MemoryKeysOf(rotation.curves[k]), MemoryKeysOf(original.curves[k]))
                        << "granted " << granted << ", curve " << k;
                EXPECT_EQ(rotation.curves[k].CheckCurve(), 1) << "granted " << granted << ", curve " << k;
            }
        }
        EXPECT_TRUE(succeeded);
        EXPECT_GT(failures, 3) << "the walk met few places where the store refuses";
    }
}
