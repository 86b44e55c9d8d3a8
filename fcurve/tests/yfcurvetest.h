// Helpers shared by the curve tests: times in seconds, curves filled from key lists, the
// extrapolation settings and a recorder of delivered events.
#pragma once

#include "fcurve/yfcurve.h"

#include <cstring>
#include <initializer_list>
#include <ostream>
#include <vector>

namespace fcurvetest
{

using namespace ryxsdk_600;

inline YTime Seconds(double s)
{
    YTime t;
    t.SetSecondDouble(s);
    return t;
}

inline constexpr unsigned kCubic = YFCURVE_INTERPOLATION_CUBIC;
inline constexpr unsigned kLinear = YFCURVE_INTERPOLATION_LINEAR;
inline constexpr unsigned kConstant = YFCURVE_INTERPOLATION_CONSTANT;
inline constexpr unsigned kAuto = YFCURVE_TANGEANT_AUTO;
inline constexpr unsigned kTcb = YFCURVE_TANGEANT_TCB;
inline constexpr unsigned kUser = YFCURVE_TANGEANT_USER;
inline constexpr unsigned kBreak = YFCURVE_TANGEANT_USER_BREAK;

struct KeySpec
{
    double seconds;
    float value;
    unsigned interpolation = kCubic;
    unsigned mode = kAuto;
    float data0 = 0.0f; // right slope, right auto or tension
    float data1 = 0.0f; // next-left slope, next-left auto or continuity
    float bias = 0.0f;  // TCB keys only
};

// Adds the keys in order with KeyAdd (events and update ids as any caller would see them).
inline void Fill(YFCurve& curve, std::initializer_list<KeySpec> keys)
{
    for (const KeySpec& k : keys)
    {
        YFCurveKey key;
        if (k.mode == kTcb)
            key.SetTCB(Seconds(k.seconds), k.value, k.data0, k.data1, k.bias);
        else
            key.Set(Seconds(k.seconds), k.value, k.interpolation, k.mode, k.data0, k.data1);
        curve.KeyAdd(Seconds(k.seconds), key);
    }
}

// A cubic auto key with the value; KeyAdd gives it its time.
inline YFCurveKey MakeKey(float value)
{
    YFCurveKey key;
    key.Set(YTime(), value);
    return key;
}

inline void Extrapolate(YFCurve& curve, unsigned pre, unsigned long preCount, unsigned post,
                        unsigned long postCount)
{
    curve.SetPreExtrapolation(pre);
    curve.SetPreExtrapolationCount(preCount);
    curve.SetPostExtrapolation(post);
    curve.SetPostExtrapolationCount(postCount);
}

// Values at steps + 1 evenly spaced times from one time to another, for shape comparisons.
inline std::vector<float> Sample(YFCurve& curve, double from, double to, int steps)
{
    std::vector<float> values;
    for (int i = 0; i <= steps; ++i)
        values.push_back(curve.Evaluate(Seconds(from + (to - from) * i / steps)));
    return values;
}

inline std::vector<double> TimesOf(const YFCurve& curve)
{
    std::vector<double> times;
    for (int i = 0; i < curve.KeyGetCount(); ++i)
        times.push_back(curve.KeyGetTime(i).GetSecondDouble());
    return times;
}

inline std::vector<float> ValuesOf(const YFCurve& curve)
{
    std::vector<float> values;
    for (int i = 0; i < curve.KeyGetCount(); ++i)
        values.push_back(curve.KeyGetValue(i));
    return values;
}

// One delivered event with the update id seen at delivery.
struct Delivery
{
    unsigned type;
    int first;
    int last;
    int count;
    int updateId;
    bool operator==(const Delivery&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Delivery& d)
{
    return os << "{type " << d.type << ", first " << d.first << ", last " << d.last << ", count " << d.count
              << ", id " << d.updateId << "}";
}

// Declare it before the curve: the curve reports its destruction to it.
struct Recorder
{
    std::vector<Delivery> deliveries;

    static void Callback(YFCurve* curve, YFCurveEvent* event, void* data)
    {
        static_cast<Recorder*>(data)->deliveries.push_back(
            {event->mType, event->mFirst, event->mLast, event->mCount, curve->GetUpdateId()});
    }
    void Attach(YFCurve& curve) { curve.CallbackRegister(&Callback, this); }
};

// Reaches the protected members the curve tests inspect or call directly.
struct ProbeCurve : YFCurve
{
    using YFCurve::GetMoveTolerance;
    using YFCurve::mCandidateTime;
    using YFCurve::mEventsOn;
    using YFCurve::mKeyCapacity;
    using YFCurve::mKeyCount;
    using YFCurve::mFirstPageEntry;
    using YFCurve::mKeyPages;
    using YFCurve::mLastPage;
    using YFCurve::mSmallFirstPage;
    using YFCurve::ReplaceOptions;
    using YFCurve::ReplaceSpan;
};

// Whether two curves hold the same keys, byte for byte.
inline bool SameKeys(YFCurve& a, YFCurve& b)
{
    if (a.KeyGetCount() != b.KeyGetCount()) return false;
    for (int i = 0; i < a.KeyGetCount(); ++i)
        if (std::memcmp(a.KeyGetPtr(i), b.KeyGetPtr(i), sizeof(YFCurveKey)) != 0) return false;
    return true;
}

} // namespace fcurvetest
