// YFCurveFilter, the abstract base of the curve filters (a rewrite of the keys of curves or whole
// channel trees over a time span), the names and message tables of every filter, and the watch
// that tells the filters' loops over several curves which ones callbacks destroyed meanwhile.
#pragma once

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "foundation/yerror.h"
#include "foundation/ytime.h"

#include <unordered_map>
#include <unordered_set>

namespace ryxsdk_600
{

// Display names and message tables of the filters; an error id indexes its filter's table.
inline constexpr const char kYFCurveFilterMatrixConverterName[] = "FCurve Matrix Converter";
inline constexpr const char* kYFCurveFilterMatrixConverterMessages[] = {
    "No key", "Left unchanged",
    "Invalid Apply method.  Use YFCurveFilterMatrixConverter::Apply(YFCurveNode&, bool)",
    "Missing at least a transform YFCurve.  pCurveNode must possess T(x, y, z), R(x, y, z), S(x, y, z) YFCurves"};
inline constexpr const char kYFCurveFilterConstantKeyReducerName[] = "Constant Key Reducer";
inline constexpr const char* kYFCurveFilterConstantKeyReducerMessages[] = {"No key", "Left unchanged"};
inline constexpr const char kYFCurveFilterUnrollName[] = "Unroll Filter";
inline constexpr const char* kYFCurveFilterUnrollMessages[] = {"No key", "Left unchanged",
                                                               "Need rotation curvenode", "Unexepected"};
inline constexpr const char kYFCurveFilterResampleName[] = "FCurve Resample";
inline constexpr const char* kYFCurveFilterResampleMessages[] = {"Bad Period", "Bad Interval"};
inline constexpr const char kYFCurveFilterKeyReducerName[] = "Bezier Fit/Key Reducer";
inline constexpr const char* kYFCurveFilterKeyReducerMessages[] = {"No key", "Left unchanged"};
inline constexpr const char kYFCurveFilterTimeShiftAndScaleName[] = "TimeShiftAndScaleFilter";
inline constexpr const char* kYFCurveFilterTimeShiftAndScaleMessages[] = {"No key", "Left unchanged"};
inline constexpr const char kYFCurveFilterGimbleKillerName[] = "Gimble Killer";
inline constexpr const char* kYFCurveFilterGimbleKillerMessages[] = {"No key", "Left unchanged", "Not 3 curve",
                                                                     "Not rotation node"};
inline constexpr const char kYFCurveFilterKeySyncName[] = "FCurve Key Synchronizer";
inline constexpr const char* kYFCurveFilterKeySyncMessages[] = {
    "No key", "Left unchanged", "Multiple key count", "Unsynched keys", "Too many curves"};

class YFCurveWatch;

// A filter is built, given its options and span, applied any number of times and destroyed; it
// keeps no reference to the curves between calls. The node forms visit the children first (when
// recursive), in index order, and the node's own curve last, dispatching through the virtual
// operations; they and the array forms return true whatever the single calls answered. A failing
// call returns false and leaves its id and text in the error, which no success clears.
class YFCurveFilter
{
public:
    // The span starts at 0..0: concrete filters call Reset for the infinite span.
    YFCurveFilter(const char* name, const char* const* messages, int count);
    virtual ~YFCurveFilter();
    YFCurveFilter(const YFCurveFilter&) = delete;
    YFCurveFilter& operator=(const YFCurveFilter&) = delete;

    virtual bool NeedApply(YFCurveNode& node, bool recursive);
    virtual bool NeedApply(YFCurve** curves, int count);
    virtual bool NeedApply(YFCurve& curve);
    // Abstract, with the common recursion and loop as base bodies for the derived filters.
    virtual bool Apply(YFCurveNode& node, bool recursive) = 0;
    virtual bool Apply(YFCurve** curves, int count) = 0;
    virtual bool Apply(YFCurve& curve) = 0;
    // The span to minus and plus infinity.
    virtual void Reset();
    // Progress hook of long filters; does nothing here.
    virtual void UpdateProgressInformation(YTime from, YTime to);

    const char* GetName() const { return mName; }
    YTime& GetStartTime() { return mStart; }
    YTime& GetStopTime() { return mStop; }
    void SetStartTime(const YTime& time) { mStart = time; }
    void SetStopTime(const YTime& time) { mStop = time; }

    // The keys of the curve in the span: from one key before the last key at or before the span
    // start (never below 0) to one past the last key at or before the span stop; -1 without keys.
    int GetStartKey(YFCurve& curve);
    int GetStopKey(YFCurve& curve);

    YError& GetError() { return mError; }
    int GetLastErrorID() const { return mError.GetLastErrorID(); }
    const char* GetLastErrorString() const { return mError.GetLastErrorString(); }
    // A call failed for want of memory (the unroll, gimbal killer and key sync filters): the curves
    // it was given keep their keys, or, for the key sync, keys of the same shapes. Stays set, like
    // the error, for the filter's life.
    bool IsOutOfMemory() const { return mOutOfMemory; }

protected:
    // node.Replace(source, start, stop, false, true), all or nothing: the replacement is made on a
    // copy of the node, whose keys go into the node's curves only once they all had their memory.
    // False when memory ran out, the node's keys as they were.
    static bool ReplaceOrKeep(YFCurveNode& node, YFCurveNode& source, YTime start, YTime stop);
    // A copy of the node with its keys; null when the memory for them could not be had.
    static YFCurveNode* CloneOrNull(YFCurveNode& node);
    // The failure of a call that could not have its memory: the error id, the flag; false.
    bool FailOutOfMemory(int id)
    {
        mOutOfMemory = true;
        mError.SetLastErrorID(id);
        return false;
    }
    // Whether a listener other than this filter's own watch hears the curve's events: only then
    // can an edit of it call out.
    bool IsHeard(const YFCurve& curve) const;
    // Wraps the three curves (X, Y, Z) in a temporary rotation node "R" (Euler layer, children of
    // the number type, rotation order XYZ) without taking them, applies the node form to it with
    // recursion and takes the curves back out; the node form's result.
    bool ApplyToRotationCurves(YFCurve* const* curves);

    YError mError;
    // The watch of the array loop running now, if any.
    YFCurveWatch* mWatch = nullptr;

private:
    const char* mName;
    YTime mStart;
    YTime mStop;
    bool mOutOfMemory = false;
};

// Whether any of the curves has a listener, that is whether editing them can call out.
bool YFCurveAnyHeard(YFCurve* const* curves, int count);

// Learns of the destruction of the curves it watches: a callback called by one curve's edit may
// destroy any other curve of a loop. Holding them all instead would put their destruction off to
// the end of the loop, after events the destroyed curve's listeners asked not to hear; the watch
// lets each go at once and the loop pass over it. (A filter working on one curve holds it.) It
// registers a callback on each curve and unregisters from those still alive when it goes.
class YFCurveWatch
{
public:
    YFCurveWatch() = default;
    ~YFCurveWatch();
    YFCurveWatch(const YFCurveWatch&) = delete;
    YFCurveWatch& operator=(const YFCurveWatch&) = delete;

    void Watch(YFCurve* curve);
    bool IsDestroyed(const YFCurve* curve) const { return mDestroyed.count(curve) != 0; }
    // How many of the curve's callbacks are this watch's.
    int GetRegistrations(const YFCurve* curve) const;

private:
    static void Heard(YFCurve* curve, YFCurveEvent* event, void* data);

    std::unordered_map<YFCurve*, int> mRegistrations;
    std::unordered_set<const YFCurve*> mDestroyed;
};

} // namespace ryxsdk_600
