// HAnimCurveData: the keys of one animation curve node, their tangents and the curve's evaluation.
// HFnAnimCurve (hfnanimcurve.h) is the host API on top of it.
//
// The stand-in's choices:
// - key times are kept in seconds, sorted; a key added at the time of another replaces it;
// - a tangent is (x, y), three times the Bezier handle from the key: x in seconds, y in the curve's
//   value unit. A tangent of default length spans the key's interval on that side (x = t(i+1) - t(i)
//   on the out side, t(i) - t(i-1) on the in side; the one interval there is for the end keys, 1 s
//   for a curve of one key). Only fixed tangents (type 1) keep the (x, y) they were given; the others
//   are computed from the keys, with the default length:
//     0 global: as 4, the host's default tangent type
//     2 linear: the slope to the neighbour on that side (the other side's at the ends)
//     3 flat, 5 step: slope 0 (a step holds the key's value up to the next key)
//     4 smooth, and 6 slow, 7 fast, 9 plateau, which the stand-in draws as smooth: the slope between the
//       two neighbours (the one-sided slope at the ends, 0 for a single key)
//     8 clamped: as smooth, but 0 where the key is a local extreme or equals a neighbour;
// - on an unweighted curve only a tangent's slope y / x counts (x = 0 counts as flat) and a segment
//   is a cubic in time; on a weighted curve the segment is the Bezier curve through the key, the two
//   handles (their time lengths kept within the segment) and the next key, solved for the time;
// - before the first key and after the last (the curve's infinities) the curve keeps the end key's
//   value (0 constant), goes on along its slope at that key, 0 after a step (1 linear), runs its
//   keys again (2 cycle), again moved each time by its last value less its first (3 cycle with
//   offset), or forth and back (4 oscillate); a cycle's ends meet the next cycle's start: after the
//   keys the first key's time, before them the last key's. A curve of one key, or of keys at one
//   time, keeps the end key's value.
#pragma once

#include <vector>

struct HAnimKey
{
    double time = 0.0; // seconds
    double value = 0.0;
    int inType = 0;
    int outType = 0;
    double inX = 1.0;
    double inY = 0.0;
    double outX = 1.0;
    double outY = 0.0;
    bool tangentsLocked = true;
    bool weightsLocked = true;
};

class HAnimCurveData
{
public:
    int curveType = 0;
    bool weighted = false;
    int preInfinity = 0;
    int postInfinity = 0;
    std::vector<HAnimKey> keys;

    // Adds or replaces the key at its time; returns its index.
    unsigned addKey(const HAnimKey& key);
    // The tangent of key i on one side, fixed or computed.
    void tangent(unsigned i, bool inSide, double& x, double& y) const;
    double evaluate(double seconds) const;

private:
    double autoSlope(unsigned i, bool inSide, int type) const;
    double evaluateKeys(double seconds) const;
};
