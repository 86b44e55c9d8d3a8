// Helpers of the curve filter tests: curves drawn from the values that matter, whole-state
// snapshots of curves for comparing two ways of doing the same edit, and node trees with curves.
#pragma once

#include "fcurve/tests/yfcurvenodetest.h"
#include "fcurve/tests/yfcurvetest.h"
#include "fcurve/yfcurvefilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace fcurvetest
{

// Everything of a curve that an edit can change and a caller can see.
struct CurveState
{
    std::vector<unsigned char> keyBytes;
    int updateId = 0;
    float value = 0.0f;
    YTime candidateTime;
    float candidateValue = 0.0f;

    static CurveState Of(const YFCurve& curve)
    {
        CurveState state;
        for (int i = 0; i < curve.KeyGetCount(); ++i)
        {
            const auto* bytes = reinterpret_cast<const unsigned char*>(curve.KeyGetPtr(i));
            state.keyBytes.insert(state.keyBytes.end(), bytes, bytes + sizeof(YFCurveKey));
        }
        state.updateId = curve.GetUpdateId();
        state.value = curve.GetValue();
        state.candidateTime = curve.CandidateGetTime();
        state.candidateValue = curve.CandidateGet();
        return state;
    }
    // Values compare by their bits: a NaN equals itself.
    bool operator==(const CurveState& other) const
    {
        return keyBytes == other.keyBytes && updateId == other.updateId &&
               std::memcmp(&value, &other.value, sizeof value) == 0 && candidateTime == other.candidateTime &&
               std::memcmp(&candidateValue, &other.candidateValue, sizeof candidateValue) == 0;
    }
};

// Keys drawn from what matters to the filters: runs of equal values, steps, noise around a
// tolerance, NaN and infinite values, every interpolation and tangent kind, keys one tick apart.
class KeyDraw
{
public:
    explicit KeyDraw(unsigned seed) : mRandom(seed) {}

    int Int(int from, int to) { return std::uniform_int_distribution<int>(from, to)(mRandom); }
    double Real(double from, double to) { return std::uniform_real_distribution<double>(from, to)(mRandom); }

    float Value(float previous)
    {
        switch (Int(0, 11))
        {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return Int(0, 1) ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        case 2:
        case 3: return static_cast<float>(Int(-3, 3)); // a step
        case 4:
        case 5: return previous + static_cast<float>(Real(-0.02, 0.02)); // around the tolerance
        default: return previous; // flat
        }
    }

    // A key of any kind at the time.
    YFCurveKey Key(YTime time, float value)
    {
        YFCurveKey key;
        switch (Int(0, 9))
        {
        case 0: key.Set(time, value, YFCURVE_INTERPOLATION_LINEAR, 0); break;
        case 1: key.Set(time, value, YFCURVE_INTERPOLATION_CONSTANT, Int(0, 1) ? YFCURVE_CONSTANT_NEXT : 0u); break;
        case 2: key.Set(time, value, YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_USER, Slope(), Slope()); break;
        case 3:
            key.Set(time, value, YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_USER_BREAK, Slope(), Slope());
            break;
        case 4: key.SetTCB(time, value, static_cast<float>(Real(-1, 1)), static_cast<float>(Real(-1, 1))); break;
        case 5:
            key.Set(time, value, YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_AUTO, 0.0f, 0.0f,
                    YFCURVE_WEIGHTED_MASK, 0.2f, 0.5f);
            break;
        case 6: key.Set(time, value, YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_AUTO_BREAK, 30.0f, -20.0f); break;
        default: key.Set(time, value); break; // pure cubic auto
        }
        return key;
    }

    // count keys from the time on, spaced by one of a few steps (one tick included).
    void Fill(YFCurve& curve, int count, YTime from, std::int64_t spacing)
    {
        float value = 0.0f;
        YTime t = from;
        for (int i = 0; i < count; ++i)
        {
            value = Value(value);
            curve.KeyAdd(t, Key(t, value));
            const std::int64_t step = Int(0, 15) == 0 ? 1 : spacing * Int(1, 3);
            if (t.Get() > std::numeric_limits<std::int64_t>::max() - step) break;
            t = YTime(t.Get() + step);
        }
    }

private:
    float Slope() { return static_cast<float>(Real(-50.0, 50.0)); }

    std::mt19937 mRandom;
};

// Ticks of one frame at 30 frames a second.
inline constexpr std::int64_t kFrame = YTime::kTicksPerSecond / 30;

inline YTime Frame(double frames)
{
    return YTime(static_cast<std::int64_t>(frames * static_cast<double>(kFrame)));
}

} // namespace fcurvetest
