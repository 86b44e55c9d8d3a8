/*
 * Keeps animation keys sorted by time and computes the curve's value at any time. evaluate is the
 * entry for reading: a time between the keys goes straight to evaluateKeys, while one beyond them
 * is extended along the end slope or mapped back into the keyed range first. Both paths take their
 * slopes from tangent, which returns stored handles for fixed tangents and asks autoSlope for the
 * others. The searches and divisions rely on keys being in ascending order with distinct times,
 * which addKey maintains.
 */
#include "sornapi/hanimcurve.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kFixed = 1;
constexpr int kLinear = 2;
constexpr int kFlat = 3;
constexpr int kStep = 5;
constexpr int kClamped = 8;
// Infinity modes; value 2 has no name here and runs as a plain repeat, through the last branch of
// the mapping in evaluate.
constexpr int kConstantInfinity = 0;
constexpr int kLinearInfinity = 1;
constexpr int kCycleRelative = 3;
constexpr int kOscillate = 4;

// Divides without a guard, so the two keys must have different times.
double slope(const HAnimKey& a, const HAnimKey& b)
{
    return (b.value - a.value) / (b.time - a.time);
}

double bezier(double p0, double p1, double p2, double p3, double u)
{
    const double v = 1.0 - u;
    return v * v * v * p0 + 3.0 * v * v * u * p1 + 3.0 * v * u * u * p2 + u * u * u * p3;
}

// A handle's time length kept within [0, span], its value scaled along.
void fitHandle(double& x, double& y, double span)
{
    if (!(x > 0.0))
    {
        x = 0.0;
        y = 0.0;
    }
    else if (x > span)
    {
        // y is scaled before x is overwritten, so the direction stays: x 2, y 4 in a span of 1
        // becomes x 1, y 2.
        y *= span / x;
        x = span;
    }
}
} // namespace

// A key at an existing time replaces the old one entirely, tangents included. An insertion shifts
// later keys, so indices returned earlier may no longer fit.
unsigned HAnimCurveData::addKey(const HAnimKey& key)
{
    auto at = std::lower_bound(keys.begin(), keys.end(), key.time,
                               [](const HAnimKey& k, double time) { return k.time < time; });
    if (at != keys.end() && at->time == key.time)
        *at = key;
    else
        at = keys.insert(at, key);
    return static_cast<unsigned>(at - keys.begin());
}

double HAnimCurveData::autoSlope(unsigned i, bool inSide, int type) const
{
    const bool hasPrevious = i > 0;
    const bool hasNext = i + 1 < keys.size();
    const HAnimKey& key = keys[i];
    if (type == kFlat || type == kStep) return 0.0;
    if (type == kLinear)
    {
        if (hasPrevious && (inSide || !hasNext)) return slope(keys[i - 1], key);
        return hasNext ? slope(key, keys[i + 1]) : 0.0;
    }
    if (type == kClamped)
    {
        const double previous = hasPrevious ? keys[i - 1].value : key.value + 1.0;
        const double next = hasNext ? keys[i + 1].value : previous;
        const bool extreme =
            hasPrevious && hasNext &&
            ((key.value >= previous && key.value >= next) || (key.value <= previous && key.value <= next));
        if (extreme || (hasPrevious && previous == key.value) || (hasNext && next == key.value)) return 0.0;
    }
    // The slope runs through the neighbours and ignores the key's own value: (0,0), (1,1), (2,4)
    // give 2 at the middle key.
    if (hasPrevious && hasNext) return slope(keys[i - 1], keys[i + 1]);
    if (hasPrevious) return slope(keys[i - 1], key);
    return hasNext ? slope(key, keys[i + 1]) : 0.0;
}

void HAnimCurveData::tangent(unsigned i, bool inSide, double& x, double& y) const
{
    x = 0.0;
    y = 0.0;
    if (i >= keys.size()) return;
    const HAnimKey& key = keys[i];
    const int type = inSide ? key.inType : key.outType;
    if (type == kFixed)
    {
        x = inSide ? key.inX : key.outX;
        y = inSide ? key.inY : key.outY;
        return;
    }
    const double before = i > 0 ? key.time - keys[i - 1].time : 0.0;
    const double after = i + 1 < keys.size() ? keys[i + 1].time - key.time : 0.0;
    // An end key has no neighbour on its outer side and borrows the span of its inner one.
    x = inSide ? (i > 0 ? before : after) : (i + 1 < keys.size() ? after : before);
    // A lone key has no span at all; 1 keeps x usable as a divisor.
    if (x == 0.0) x = 1.0;
    y = autoSlope(i, inSide, type) * x;
}

double HAnimCurveData::evaluate(double seconds) const
{
    if (keys.empty()) return 0.0;
    const HAnimKey& first = keys.front();
    const HAnimKey& last = keys.back();
    const double span = last.time - first.time;
    const bool before = seconds < first.time;
    const int infinity = before ? preInfinity : postInfinity;
    if (!(span > 0.0) || !(before || seconds > last.time) || infinity <= kConstantInfinity ||
        infinity > kOscillate)
        return evaluateKeys(seconds);
    if (infinity == kLinearInfinity)
    {
        // the slope the curve has at the end key, on the keys' side
        const std::size_t end = before ? 0 : keys.size() - 1;
        // The end segment's step type sits on its earlier key: key 0 before the keys, the second
        // to last after them.
        const bool stepped = keys[before ? 0 : end - 1].outType == kStep;
        double x = 0.0;
        double y = 0.0;
        tangent(static_cast<unsigned>(end), !before, x, y);
        const double slope = stepped || x == 0.0 ? 0.0 : y / x;
        return keys[end].value + slope * (seconds - keys[end].time);
    }
    // whole cycles away from the keys and the time into the next one: after the keys a time that
    // ends a cycle starts the next (the first key's), before them it ends one (the last key's)
    const double distance = before ? first.time - seconds : seconds - last.time;
    // With keys from 0 to 10, time 23 is 13 past the end: cycles 1, into 3, which both repeating
    // and oscillating map to time 3.
    double cycles = std::floor(distance / span);
    double into = distance - cycles * span;
    if (into >= span || into < 0.0) into = 0.0;
    const bool odd = std::fmod(cycles, 2.0) != 0.0;
    double mapped = 0.0;
    if (infinity == kOscillate)
        mapped = before ? (odd ? last.time - into : first.time + into)
                        : (odd ? first.time + into : last.time - into);
    else
        mapped = before ? last.time - into : first.time + into;
    // The cycle next to the keys is already shifted once, hence the added 1.
    const double offset = infinity == kCycleRelative ? (cycles + 1.0) * (last.value - first.value) : 0.0;
    return evaluateKeys(mapped) + (before ? -offset : offset);
}

double HAnimCurveData::evaluateKeys(double seconds) const
{
    if (!(seconds > keys.front().time)) return keys.front().value;
    if (seconds >= keys.back().time) return keys.back().value;
    // The two returns above leave a time strictly inside the range, so i and i + 1 are both valid.
    const auto next = std::upper_bound(keys.begin(), keys.end(), seconds,
                                       [](double time, const HAnimKey& k) { return time < k.time; });
    const unsigned i = static_cast<unsigned>(next - keys.begin()) - 1;
    const HAnimKey& a = keys[i];
    const HAnimKey& b = keys[i + 1];
    if (a.outType == kStep) return a.value;
    double ox = 0.0;
    double oy = 0.0;
    double ix = 0.0;
    double iy = 0.0;
    tangent(i, false, ox, oy);
    tangent(i + 1, true, ix, iy);
    const double span = b.time - a.time;
    if (!weighted)
    {
        // Unweighted curves use only the slope of each tangent, not its length, in a cubic Hermite
        // blend; span rescales the slopes to u's range of 0 to 1.
        const double m0 = ox != 0.0 ? oy / ox : 0.0;
        const double m1 = ix != 0.0 ? iy / ix : 0.0;
        const double u = (seconds - a.time) / span;
        const double u2 = u * u;
        const double u3 = u2 * u;
        return (2.0 * u3 - 3.0 * u2 + 1.0) * a.value + (u3 - 2.0 * u2 + u) * span * m0 +
               (-2.0 * u3 + 3.0 * u2) * b.value + (u3 - u2) * span * m1;
    }
    // A Bezier handle is one third of its tangent, so an automatic tangent puts it a third of the
    // way into its neighbouring span.
    double hx0 = ox / 3.0;
    double hy0 = oy / 3.0;
    double hx1 = ix / 3.0;
    double hy1 = iy / 3.0;
    fitHandle(hx0, hy0, span);
    fitHandle(hx1, hy1, span);
    // the handles keep the time monotonic, so bisection finds the one parameter of this time
    double low = 0.0;
    double high = 1.0;
    for (int step = 0; step < 60; ++step)
    {
        const double mid = (low + high) / 2.0;
        if (bezier(a.time, a.time + hx0, b.time - hx1, b.time, mid) < seconds)
            low = mid;
        else
            high = mid;
    }
    const double u = (low + high) / 2.0;
    return bezier(a.value, a.value + hy0, b.value - hy1, b.value, u);
}
