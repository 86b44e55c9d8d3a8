// YFCurveUtils: static operations on curves and curve trees for the filters and the importers:
// comparison, interpolation kinds and counts, conversion, resampling at a period, merging a
// processed span back into a curve, and offsets to the first and last keys; one process-wide error.
#pragma once

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "foundation/yerror.h"
#include "foundation/ytime.h"

namespace ryxsdk_600
{

class YFCurveUtils
{
public:
    // Key kinds counted by GetInterpolationAndTangeantCount, in the order of its output.
    enum EKeyKind
    {
        eCONSTANT,
        eLINEAR,
        eCUBIC_AUTO,
        eCUBIC_AUTO_BREAK,
        eCUBIC_USER,
        eCUBIC_BREAK,
        eCUBIC_TCB,
        eKIND_COUNT
    };

    // The largest number of keys a resampling makes; a longer one does nothing.
    static int GetMaxSampleCount();

    // Equal default values, key times, values, interpolations and, for cubic keys, tangent modes
    // with their TCB parameters or user slopes; values within 2^-52.
    static bool CompareCurve(YFCurve* a, YFCurve* b);
    // The OR of the keys' interpolations (tangent modes); error 1 when they differ. False, with
    // error 0, for a curve without keys.
    static bool GetGlobalInterpolation(unsigned& result, YFCurve& curve);
    static bool GetGlobalTangeant(unsigned& result, YFCurve& curve);
    static bool GetInterpolationAndTangeantCount(YFCurve& curve, int counts[eKIND_COUNT]);
    // Every key of every curve of the tree (children first, the node's own curve last).
    static void ConvertCurveInterpolationRecursive(unsigned interpolation, unsigned tangeantMode, YFCurveNode& node);
    // The target becomes the source with every key of the requested kind: tangents kept where the
    // kinds allow, else the source sampled at the step until the next key. A step of 0 or below
    // leaves the target unchanged with error 4.
    static YFCurve& ConvertCurve(YFCurve& source, YFCurve& target, unsigned interpolation, unsigned tangeantMode,
                                 YTime step);

    // The target's keys become samples of the source from start at the period (stop included
    // when it falls on the period; with includeStop also when not), of the given kind with flat
    // slopes. Nothing happens unless start < stop and period > 0.
    static void Resample(YFCurve& source, YFCurve& target, YTime& start, YTime& stop, YTime& period,
                         unsigned interpolation, unsigned tangeantMode, bool includeStop);
    // The same times, each key of the kind of the source key at or before it (cubic auto outside
    // the keys and for TCB keys; user and break keys take the source's slopes there).
    static void Resample(YFCurve& source, YFCurve& target, YTime& start, YTime& stop, YTime& period,
                         bool includeStop);
    // In place: the span start..stop (infinite ends meaning the first and last keys) is replaced
    // by the curve's values at the period, optionally starting on a multiple of the period.
    static void Resample(YFCurve& curve, YTime start, YTime stop, YTime period, bool alignToPeriod);

    // The result's keys become the base's before the span's first key, the span's keys and the
    // base's after the span's last key; tangents at the junctions follow the base's slopes.
    static void Merge(YFCurve& base, YFCurve& span, YFCurve& result);

    // How far the time lies before the first key (after the last key, negative); 0 otherwise and
    // for a curve without keys.
    static YTime FindTimeOffsetBefore(YFCurve& curve, YTime& time);
    static YTime FindTimeOffsetAfter(YFCurve& curve, YTime& time);

    // The error of the calling thread's last call.
    static YError& GetError();
    static int GetLastErrorID() { return GetError().GetLastErrorID(); }
    static const char* GetLastErrorString() { return GetError().GetLastErrorString(); }
};

} // namespace ryxsdk_600
