// YFCurve, an animated scalar: its keys in pages of 32 behind a page table, its settings, its
// change events (YFCurveEvent) and callbacks, and the key-store memory counter. Editing,
// tangents, evaluation, candidates and file storage extend the same class in their own units.
#pragma once

#include "fcurve/yfcurveglobal.h"
#include "fcurve/yfcurveinlinelist.h"
#include "fcurve/yfcurvekey.h"
#include "foundation/ytime.h"
#include "objectmodel/yslabpool.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace ryxsdk_600
{

class YFCurve;
class YRyx;

// Extrapolation modes, applied before the first and after the last key.
enum : unsigned
{
    YFCURVE_EXTRAPOLATION_CONSTANT = 1,
    YFCURVE_EXTRAPOLATION_REPETITION = 2,
    YFCURVE_EXTRAPOLATION_MIRROR = 3,
    YFCURVE_EXTRAPOLATION_KEEP_SLOPE = 4,
};

// A curve's record of changes not yet delivered: several events merge into one.
struct YFCurveEvent
{
    // Type codes; a key index of -1 stands for the whole curve.
    enum
    {
        eDEFAULT_VALUE = 1,
        eKEY = 16,
        eSELECTION = 256, // selection or tangent display
        eDESTROY = 512,
        eKEY_VALUE = 2048, // one key's value
    };

    unsigned mType = 0; // OR of the merged types
    int mFirst = -1;    // lowest key index reported
    int mLast = -1;     // highest key index reported
    int mCount = 0;     // number of merged events

    void Clear();
    void Add(int type, int index);
};

using YFCurveCallback = void (*)(YFCurve* curve, YFCurveEvent* event, void* data);

// The shape of one segment between two keys as the evaluation computes it: kept between
// evaluations of one curve, so that many times of one segment take its tangents once.
struct YFCurveSegment
{
    int mIndex = -1; // the segment's first key; -1: none kept
    unsigned mInterpolation = 0;
    bool mWeighted = false;
    float mValue = 0.0f;     // the first key's value (a constant segment's value)
    float mNextValue = 0.0f; // the second key's value
    float mHandle = 0.0f;    // Bezier control values of a cubic segment
    float mNextHandle = 0.0f;
    float mWeight = 0.0f; // weights of a weighted one
    float mNextWeight = 0.0f;
};

// Byte counter of the key store (pages and page tables), shared by every curve.
// WatchMalloc returns zero-filled memory (null on failure, nothing charged).
void* WatchMalloc(std::size_t size);
void WatchFree(void* pointer, std::size_t size);
// The counter in bytes, saturated to the int range.
int GetRecordingMemory();
// For tests: while set, every new page or page table of the key store is refused, as when memory
// runs out (address-space limits do not work under the address sanitizer).
void YFCurveRefuseKeyStoreForTests(bool refuse);
// For tests: the next `granted` pages or page tables are given, every later one is refused, until
// called again; a negative count gives them all again. Stepping the count walks a read or a filter
// through each place where its keys run out of memory.
void YFCurveRefuseKeyStoreAfterForTests(int granted);
// How often this thread's curves were refused room for keys (memory or the key limit): an edit
// that adds keys without a result of its own (a replacement) is checked by the count's change.
unsigned YFCurveKeyRoomRefusals();

class YFCurve
{
public:
    enum
    {
        kKeysPerPage = 32,
        kPagesPerBlock = 64, // the page table grows by 64 entries, 2048 keys
        kKeysPerBlock = kKeysPerPage * kPagesPerBlock,
    };

    YFCurve();
    virtual ~YFCurve();
    // Curves come from a shared slab pool: a file makes thousands, and a tree torn down whole
    // gives them back together. A derived class of another size goes to the heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* curve, std::size_t size);
    YFCurve(const YFCurve&) = delete;
    YFCurve& operator=(const YFCurve&) = delete;

    // Deletes the curve; the argument is ignored. Asked for while one of the curve's operations or
    // deliveries is running (from a callback), the deletion waits until that operation ends.
    void Destroy(int local = 0);
    // Whether a Destroy waits for a running operation or hold to end: whoever holds the curve
    // leaves it alone from then on.
    bool IsDestroyPending() const { return mDestroyPending; }

    // Settings.
    // The default value, kept as a double (what the file holds); the curve's arithmetic reads it in
    // single precision.
    float GetValue() const { return static_cast<float>(mValue); }
    double GetValueD() const { return mValue; }
    void SetValue(double value);
    float* GetColor() { return mColor; }
    void SetColor(const float* color);
    unsigned GetPreExtrapolation() const { return mPreExtrapolation; }
    void SetPreExtrapolation(unsigned mode);
    unsigned long GetPreExtrapolationCount() const { return mPreExtrapolationCount; }
    void SetPreExtrapolationCount(unsigned long count);
    unsigned GetPostExtrapolation() const { return mPostExtrapolation; }
    void SetPostExtrapolation(unsigned mode);
    unsigned long GetPostExtrapolationCount() const { return mPostExtrapolationCount; }
    void SetPostExtrapolationCount(unsigned long count);
    int GetWasData() const { return mWasData; }
    void SetWasData(int wasData) { mWasData = wasData; }
    // Low 16 bits count value changes, high 16 bits selection and display changes.
    int GetUpdateId() const { return static_cast<int>(mUpdateId); }
    unsigned GetValuesUpdateId() const { return mUpdateId & 0xFFFFu; }

    // Key access: no index checks, callers keep 0 <= index < KeyGetCount().
    int KeyGetCount() const { return mKeyCount; }
    YFCurveKey* KeyGetPtr(int index) { return mKeyPages[index >> 5] + (index & 31); }
    const YFCurveKey* KeyGetPtr(int index) const { return mKeyPages[index >> 5] + (index & 31); }
    YFCurveKey* KeyGetRaw(int index) { return KeyGetPtr(index); }
    YFCurveKey KeyGet(int index) const { return *KeyGetPtr(index); }

    // Forwarders to the key's own operations: no event.
    unsigned KeyGetInterpolation(int index) const { return KeyGetPtr(index)->GetInterpolation(); }
    void KeySetInterpolation(int index, unsigned interpolation)
    {
        KeyGetPtr(index)->SetInterpolation(interpolation);
    }
    unsigned KeyGetConstantMode(int index) const { return KeyGetPtr(index)->GetConstantMode(); }
    void KeySetConstantMode(int index, unsigned mode) { KeyGetPtr(index)->SetConstantMode(mode); }
    unsigned KeyGetTangeantMode(int index) const { return KeyGetPtr(index)->GetTangeantMode(); }
    void KeySetTangeantMode(int index, unsigned mode) { KeyGetPtr(index)->SetTangeantMode(mode); }
    unsigned KeyGetTangeantWeightMode(int index) const { return KeyGetPtr(index)->GetTangeantWeightMode(); }
    void KeySetTangeantWeightMode(int index, unsigned mode, unsigned mask = YFCURVE_WEIGHTED_MASK)
    {
        KeyGetPtr(index)->SetTangeantWeightMode(mode, mask);
    }
    unsigned KeyGetTangeantVelocityMode(int index) const
    {
        return KeyGetPtr(index)->GetTangeantVelocityMode();
    }
    void KeySetTangeantVelocityMode(int index, unsigned mode, unsigned mask = YFCURVE_VELOCITY_MASK)
    {
        KeyGetPtr(index)->SetTangeantVelocityMode(mode, mask);
    }
    float KeyGetDataDouble(int index, EYFCurveDataIndex data) const
    {
        return KeyGetPtr(index)->GetDataDouble(data);
    }
    void KeySetDataDouble(int index, EYFCurveDataIndex data, float value)
    {
        KeyGetPtr(index)->SetDataDouble(data, value);
    }
    float KeyGetDataFloat(int index, EYFCurveDataIndex data) const
    {
        return KeyGetPtr(index)->GetDataFloat(data);
    }
    void KeySetDataFloat(int index, EYFCurveDataIndex data, float value)
    {
        KeyGetPtr(index)->SetDataFloat(data, value);
    }
    float* KeyGetDataPtr(int index) { return KeyGetPtr(index)->GetDataPtr(); }
    float KeyGetValue(int index) const { return KeyGetPtr(index)->GetValue(); }
    double KeyGetValueD(int index) const { return KeyGetPtr(index)->GetValueD(); }
    void KeyMultTangeant(int index, float factor) { KeyGetPtr(index)->MultTangeant(factor); }
    YTime KeyGetTime(int index) const { return KeyGetPtr(index)->GetTime(); }
    void KeySetTime(int index, YTime time) { KeyGetPtr(index)->SetTime(time); }
    void KeyIncTime(int index, YTime delta) { KeyGetPtr(index)->IncTime(delta); }
    bool KeyGetSelected(int index) const { return KeyGetPtr(index)->GetSelected(); }
    void KeySetSelected(int index, bool selected) { KeyGetPtr(index)->SetSelected(selected); }
    bool KeyGetFocus(int index) const { return KeyGetPtr(index)->GetFocus(); }
    void KeySetFocus(int index, bool focus) { KeyGetPtr(index)->SetFocus(focus); }
    unsigned KeyGetTangeantVisibility(int index) const { return KeyGetPtr(index)->GetTangeantVisibility(); }
    void KeySetTangeantVisibility(int index, unsigned visibility)
    {
        KeyGetPtr(index)->SetTangeantVisibility(visibility);
    }
    bool KeyGetBreak(int index) const { return KeyGetPtr(index)->GetBreak(); }
    void KeySetBreak(int index, bool brk) { KeyGetPtr(index)->SetBreak(brk); }
    void KeySet(int index, YTime time, double value, unsigned interpolation = YFCURVE_INTERPOLATION_CUBIC,
                unsigned tangeantMode = YFCURVE_TANGEANT_AUTO, float data0 = 0.0f, float data1 = 0.0f,
                unsigned weightMode = 0, float weight2 = YFCURVE_DEFAULT_WEIGHT,
                float weight3 = YFCURVE_DEFAULT_WEIGHT, float velocity4 = 0.0f, float velocity5 = 0.0f)
    {
        KeyGetPtr(index)->Set(time, value, interpolation, tangeantMode, data0, data1, weightMode, weight2,
                              weight3, velocity4, velocity5);
    }
    void KeySetTCB(int index, YTime time, double value, float tension = 0.0f, float continuity = 0.0f,
                   float bias = 0.0f)
    {
        KeyGetPtr(index)->SetTCB(time, value, tension, continuity, bias);
    }

    // Change one key's value and report event 2048 for it.
    void KeySetValue(int index, double value);
    void KeyIncValue(int index, double delta);
    void KeyMultValue(int index, double factor);

    int KeyGetSelectionCount() const;

    // Fractional index of the time among the keys, without extrapolation: -1 without keys, -0.5
    // before the first key, count - 0.5 after the last. Starts at and updates the hint (the
    // curve's own when none is given).
    double KeyFind(YTime time, int* hint = nullptr);

    // Adds a copy of the key at the time (the key's own time is ignored) and returns its index;
    // a key already at that time is overwritten. -1 when memory for the key cannot be had.
    int KeyAdd(YTime time, const YFCurveKey& key, int* hint = nullptr);
    int KeyAdd(YTime time, YFCurve* source, int index, int* hint = nullptr);
    // Appends a cubic auto key after the last one without any order check and without an event.
    int KeyAppendFast(YTime time, double value);
    // Overwrites key index; 1 (refused) when that would break the time order, else 0.
    int KeySet(int index, const YFCurveKey& key);
    int KeySet(int index, YFCurve* source, int sourceIndex);
    void KeyClear();
    void KeyShrink();
    // Makes room for n keys ahead, without an event, so that the additions up to n keys need no
    // memory of their own; false when the room cannot be had.
    [[nodiscard]] bool KeyReserve(int n) { return ReservePages(n); }

    // Bulk bracket: callbacks held until the closing call, which always enables them (no nesting).
    // The counted forms reserve room for n keys, written directly through KeyGetPtr, and set the
    // key count to n on closing. The counted opening answers false when the room cannot be had:
    // the bracket is open all the same, and no key past the pages there are may be written.
    void KeyModifyBegin();
    [[nodiscard]] bool KeyModifyBegin(int n);
    void KeyModifyEnd();
    void KeyModifyEnd(int n);

    void KeySelectAll();
    void KeyUnselectAll();

    // Calls visit(i) for i = 0, 1, ... while key i + 1 exists, reading the count again after each
    // call. visit may only insert keys strictly between keys i and i + 1 and change those keys and
    // the ones it inserts. On a curve without callbacks the keys beyond the next page are set
    // aside meanwhile (KeyAside), so that an insertion does not move every later key; the keys
    // come out the same.
    void ForEachKeyInterval(const std::function<void(int)>& visit);

    void CallbackRegister(YFCurveCallback callback, void* data);
    void CallbackUnregister(YFCurveCallback callback, void* data);
    void CallbackEnable(bool enable);
    bool CallbackIsEnable() const { return mCallbacksEnabled; }
    // How many callbacks are registered (whether anyone hears the curve's events).
    int CallbackGetCount() const { return static_cast<int>(mCallbacks.size()); }
    // How many of them call that function.
    int CallbackGetCount(YFCurveCallback function) const;
    void CallbackClear() { mPendingEvent.Clear(); }
    // The single entry of all change reporting.
    void CallbackAddEvent(int type, int index);

    // 1 when the page bookkeeping is consistent, else 0.
    int CheckCurve() const;

    // Tangents. The left tangent of key i lives in key i - 1 (slots 1, 3, 5 and the next-left
    // bits), the right tangent in key i (slots 0, 2, 4 and the right bits). Slopes are in value
    // per second. Indices outside the keys read 0 and change nothing unless a rule says otherwise.
    float KeyGetLeftDerivative(int index);
    float KeyGetRightDerivative(int index);
    // Event 16; the left setter of a cubic user key also sets its right slope.
    void KeySetLeftDerivative(int index, float derivative);
    void KeySetRightDerivative(int index, float derivative);
    void KeyIncLeftDerivative(int index, float delta);
    void KeyIncRightDerivative(int index, float delta);
    void KeyMultDerivative(int index, float factor);
    float KeyGetLeftAuto(int index);
    float KeyGetRightAuto(int index);
    void KeySetLeftAuto(int index, float autoValue);
    void KeySetRightAuto(int index, float autoValue);
    int KeyIsLeftTangeantWeighted(int index) const;
    int KeyIsRightTangeantWeighted(int index) const;
    void KeySetLeftTangeantWeightedMode(int index, bool weighted);
    void KeySetRightTangeantWeightedMode(int index, bool weighted);
    // 1/3 when the side is not weighted.
    float KeyGetLeftTangeantWeight(int index) const;
    float KeyGetRightTangeantWeight(int index) const;
    void KeySetLeftTangeantWeight(int index, float weight);
    void KeySetRightTangeantWeight(int index, float weight);
    int KeyIsLeftTangeantVelocity(int index) const;
    int KeyIsRightTangeantVelocity(int index) const;
    void KeySetLeftTangeantVelocityMode(int index, bool velocity);
    void KeySetRightTangeantVelocityMode(int index, bool velocity);
    // 0 when the side has no velocity.
    float KeyGetLeftTangeantVelocity(int index) const;
    float KeyGetRightTangeantVelocity(int index) const;
    void KeySetLeftTangeantVelocity(int index, float velocity);
    void KeySetRightTangeantVelocity(int index, float velocity);
    YFCurveTangeantInfo KeyGetLeftDerivativeInfo(int index);
    YFCurveTangeantInfo KeyGetRightDerivativeInfo(int index);
    void KeySetLeftDerivativeInfo(int index, YFCurveTangeantInfo info);
    void KeySetRightDerivativeInfo(int index, YFCurveTangeantInfo info);
    // Value of the handle a third of the segment away from the key along its tangent.
    float KeyGetLeftBezierTangeant(int index);
    float KeyGetRightBezierTangeant(int index);
    void KeySetLeftBezierTangeant(int index, float value);
    void KeySetRightBezierTangeant(int index, float value);
    // 1 for a cubic auto (or auto-break) key with both auto values 0 and no weighted side.
    int IsKeyInterpolationPureCubicAuto(int index);

    // Evaluation. A fractional key index x lies between keys floor(x) and ceil(x); -1 means no
    // keys, -0.5 before the first key and count - 0.5 after the last. Nothing here allocates.
    // The fractional index of the time after mapping it through the extrapolation.
    double KeyFindAll(YTime time, int* hint = nullptr);
    float Evaluate(YTime time, int* hint = nullptr);
    // An index outside 0 .. count - 1 gives the first or the last value.
    float EvaluateIndex(double index);
    // The same values, keeping the shape of the segment last evaluated in segment: use one record
    // per curve, and a new one whenever the curve's keys change.
    float Evaluate(YTime time, int* hint, YFCurveSegment& segment);
    float EvaluateIndex(double index, YFCurveSegment& segment);
    // Slope of the curve at a time, without extrapolation (0 outside the keys).
    float EvaluateLeftDerivative(YTime time, int* hint = nullptr);
    float EvaluateRightDerivative(YTime time, int* hint = nullptr);
    // Extrema strictly inside segment index (keys index and index + 1): their number, 0 to 2,
    // with their times and/or values in time order.
    int FindPeaks(int index, YTime& time1, YTime& time2);
    int FindPeaks(int index, float& value1, float& value2);
    int FindPeaks(int index, YTime& time1, float& value1, YTime& time2, float& value2);
    // The keys with their copies in the extrapolation cycles before and after them.
    int KeyGetCountAll() const;
    // Region 0 before the list, 1 pre cycles, 2 the keys, 3 post cycles, 4 after the list.
    int MapIndexAll(int index, int& region) const;
    YFCurveKey* KeyGetRawAll(int index);
    YTime KeyGetTimeAll(int index) const;
    // Average key spacing; regular tells whether the last interval is within 1e-4 s of it.
    YTime KeyGetAverageRate(bool* regular = nullptr, YTime* regularInterval = nullptr,
                            YTime* largest = nullptr);
    // 2 for evenly spaced keys of one interpolation (cubic ones auto), 1 for uneven spacing, 0 for
    // mixed interpolations or other tangents.
    int GuessWasData(YTime* start = nullptr, YTime* period = nullptr);

    // Key editing. The summary operations (KeyMoveOf, KeyMoveValueTo and the scalings) record
    // nothing while they run and then report the lowest and the highest key index touched as two
    // key events delivered together.
    // Adds a cubic auto key with the curve's value at the time; returns its index.
    int KeyAdd(YTime time, int* hint = nullptr);
    // 1 for an index outside the keys, else 0. The key after it keeps its left tangent; removing
    // the only key makes its value the default value.
    int KeyRemove(int index);
    // Moves a key in time and returns its new index. A key brought within the move tolerance of a
    // neighbour, or past it, is taken out and added again, stepping by the tolerance past any key
    // already at its time. -1 for an index outside the keys.
    int KeyMove(int index, YTime time);
    // 1 (refused, nothing changed) when a key would pass either end of the tick range.
    int KeyMoveOf(bool selectedOnly, YTime delta, float valueDelta);
    int KeyMoveValueTo(bool selectedOnly, float value);
    int KeyScaleValue(bool selectedOnly, float factor);
    int KeyScaleValueAndTangeant(bool selectedOnly, float factor);
    int KeyScaleTangeant(bool selectedOnly, float factor);
    // Inserts every key of the source, its first key at the time; info is the first inserted
    // key's left tangent. Nothing happens when a key would land past the end of the tick range.
    void Insert(YFCurve* source, YTime time, YFCurveTangeantInfo info);
    void Insert(YFCurve* source, YTime time, float derivative, bool weighted, float weight);
    // Change many keys while keeping the slopes on both sides of each changed key.
    void KeyTangeantSetInterpolation(bool selectedOnly, unsigned interpolation);
    void KeyTangeantSetMode(bool selectedOnly, unsigned tangeantMode);
    void KeyTangeantHide();

    // Candidate: one pending value at a time, meant to become a key. A time of plus infinity
    // means there is none.
    void CandidateClear();
    void CandidateSet(YTime time, double value);
    bool IsCandidate() const { return mCandidateTime != YTime::kPlusInfinity; }
    float CandidateGet() const { return mCandidateValue; }
    YTime CandidateGetTime() const { return mCandidateTime; }
    // The curve's value at the time, kept as the candidate; a candidate already at that time is
    // returned without evaluating.
    float CandidateEvaluate(YTime time, int* hint = nullptr);
    // Turns the candidate into a key without changing the curve's shape around it and keeps the
    // neighbours' outer tangents. A time other than plus infinity becomes the candidate time
    // first. A key within the index tolerance (key-index units, below 0.5) of the candidate is
    // updated instead of adding one. 1 when there is no candidate, else 0.
    int CandidateKey(int* hint, unsigned interpolation, unsigned tangeantMode, bool brk, bool overwrite,
                     YTime time, double indexTolerance);
    // Index of the key at the time, inserting one that keeps the curve's shape when none is there.
    int KeyInsert(YTime time, int* hint = nullptr);

    // Copy and delete.
    // Everything of the source but its callbacks; without keys this curve loses its own.
    void CopyFrom(YFCurve& source, bool withKeys);
    // A new curve (give it back with Destroy) equal to what CopyFrom with keys makes of a new
    // one, update id included; nothing calls out.
    YFCurve* NewCopy() const;
    // A new curve (give it back with Destroy): a full copy for the infinite span, else a curve
    // without keys holding only the default value, was-data, candidate and update id.
    YFCurve* Copy(YTime start, YTime stop);
    // Deletes keys first to last inclusive (clamped to the keys); the key after them keeps its
    // left tangent. False on a curve without keys.
    bool Delete(int first, int last);
    // Deletes the keys strictly between the times; keys exactly at start or stop stay.
    bool Delete(YTime start, YTime stop);

    // Span replacement: the source's keys replace this curve's keys from start to stop (either
    // may be infinite), keeping the outer slopes at both ends. Without exact span the span is
    // first snapped to the source's keys; a snapped span holding no source key changes no key. A
    // keyless source puts its default value into the span as keys when asked to.
    void Replace(YFCurve* source, YTime start, YTime stop, bool exactSpan, bool keyKeylessSource);
    // Adds the inside offset to the copied values (or mirrors them about it) and the after offset
    // to every key after the span (or mirrors them), so that angles stay continuous.
    void ReplaceForEulerXYZ(YFCurve* source, YTime start, YTime stop, float insideOffset, float afterOffset,
                            bool mirrorInside, bool mirrorAfter, bool exactSpan, bool keyKeylessSource);
    // Scales the copied values by a factor blended from the start factor to the stop factor.
    void ReplaceForQuaternion(YFCurve* source, YTime start, YTime stop, float startFactor, float stopFactor,
                              bool exactSpan, bool keyKeylessSource);

    // File storage: the curve's fields in the field list the file object has open ("Default",
    // "KeyVer", "KeyCount", "Key", the extrapolation blocks, "Color"). Writes them; returns false.
    bool RyxStore(YRyx* file, bool defaultsOnly, bool withColor, bool version5Form);
    // Whether the version 5 form stores key index as a user key with its slopes: an auto key with
    // a right auto value, or whose left side is weighted, which its auto letters cannot hold. The
    // curve evaluates the same; the key reads back as a user key.
    bool KeyStoredWithSlopesInVersion5(int index) const;
    // Reads the curve when the list has "Default" and returns false; true (nothing read) otherwise.
    bool RyxRetrieve(YRyx* file, bool defaultsOnly, bool withColor);
    // Reads the curve from the open "Default" field on, keys of every key version included;
    // returns false.
    bool RyxInternalRetrieve(YRyx* file, bool defaultsOnly, bool withColor);

    // Keeps the curve alive for the length of an operation that calls out: a Destroy asked for
    // meanwhile happens when the last hold ends. Whoever works on a curve across call-outs holds it.
    class Hold
    {
    public:
        explicit Hold(YFCurve* curve) : mCurve(curve)
        {
            if (mCurve) ++mCurve->mHoldCount;
        }
        ~Hold()
        {
            if (mCurve && --mCurve->mHoldCount == 0 && mCurve->mDestroyPending && !mCurve->mDestroying)
                delete mCurve;
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        YFCurve* mCurve;
    };

    // Sets the keys above a window of the curve aside while a long series of edits works its way
    // through it, so that each edit moves only the window instead of the whole tail. An edit reads
    // at most a few keys on either side of the keys it changes, so with a window of several keys it
    // gives what it gives on the whole curve, as long as it stays between the first and the last
    // key (beyond them the extrapolation reads both ends). The pages of the keys set aside stay in
    // the store, so memory is as without it. Only for curves whose events nobody hears meanwhile:
    // until the keys come back (at the latest when the scope ends) the curve holds fewer keys.
    class KeyAside
    {
    public:
        // Keys kept in place above the keys an edit changes.
        static constexpr int kWindow = 8;

        explicit KeyAside(YFCurve& curve) : mCurve(curve) {}
        ~KeyAside() { Restore(); }
        KeyAside(const KeyAside&) = delete;
        KeyAside& operator=(const KeyAside&) = delete;

        // Keys of the curve, those set aside included.
        int GetCount() const { return mCurve.mKeyCount + static_cast<int>(mAside.size()); }
        bool IsEmpty() const { return mAside.empty(); }
        // Keys index to the end go aside.
        void SetAsideFrom(int index);
        // Brings keys back until kWindow keys lie after the time, or none is left aside.
        void BringBackAfter(YTime time);
        // Brings keys back until the curve holds count keys in place, or none is left aside.
        void BringBackTo(int count);
        void Restore() { BringBackTo(std::numeric_limits<int>::max()); }
        // Makes room for n keys in all; false when memory could not be had.
        bool Reserve(int n) { return mCurve.ReservePages(n); }

    private:
        // Appends the next key set aside; false when its page could not be had.
        bool BringBackOne();

        YFCurve& mCurve;
        // Highest first: the back is the next key to come back. Small blocks, which the heap hands
        // out again, rather than one block as large as the tail.
        std::deque<YFCurveKey> mAside;
    };

protected:
    // A key moved closer than this to a neighbour is taken out and added again.
    static YTime GetMoveTolerance();

    // Makes pages exist for keys 0 to n - 1 and resets the candidate time; false when memory could
    // not be had.
    bool ReservePages(int n);
    // The source's key pages copied over this curve's (the count left to the caller); false when
    // memory could not be had.
    bool CopyPagesFrom(const YFCurve& source);
    // Keys the allocated pages hold (a small first page holds fewer than a page's).
    int AllocatedKeys() const;
    // Keys page p holds.
    int PageKeys(int p) const { return p == 0 && mSmallFirstPage ? kSmallPageKeys : kKeysPerPage; }
    // Gives a small first page a whole page's room, the new keys zero; false when memory could
    // not be had.
    bool GrowFirstPage();
    // A page table of that many entries (the curve's own entry for one), and its release.
    YFCurveKey** NewPageTable(int entries);
    void FreePageTable(int entries);
    // Frees the pages and the page table, leaving the fields to the caller.
    void FreeKeyStore();
    void CandidateResetTime();
    void SelectAll(bool selected);
    // Finds the time as KeyFind does; also tells whether a key sits exactly at the time and where
    // a new key would go.
    double FindKey(YTime time, int* hint, int& insertIndex, bool& exact);

    // Block moves of keys across pages; the count is left to the caller. Down: keys from to
    // count - 1 go to index to (to < from). Up: keys from to count - 1 go up by the given number
    // of slots, whose pages must exist.
    void MoveKeysDown(int from, int to);
    void MoveKeysUp(int from, int by);
    // Removes keys first to last (a valid run) and lowers the count. Pages wholly inside the run
    // are released and the page table closes over them.
    void RemoveKeys(int first, int last);
    // Steps the time by the move tolerance while a key other than key self sits exactly there.
    // The index where the key would go is left in insertIndex. False when the steps reach the end
    // of the time range.
    bool FreeTime(YTime& time, int self, int& insertIndex);
    // A moved key taken out and added again as copy, with the neighbours' left tangents put back;
    // the new index. The earlier forms are those of KeyMove and of KeyMoveOf.
    int KeyReAddLater(int index, YTime time, const YFCurveKey& copy);
    int KeyReAddEarlier(int index, YTime time, const YFCurveKey& copy);
    int KeyReAddEarlierShifted(int index, YTime time, const YFCurveKey& copy);
    // Whether shifting the keys (or the selected ones) by delta carries one past either end of the
    // tick range.
    bool ShiftLeavesTheTickRange(bool selectedOnly, YTime delta) const;
    // The closing report of the summary operations: events on, then two key events in a bracket.
    void SummaryReport(int first, int second);
    template <class EditDefault, class EditKey>
    int EditKeysWithSummary(bool selectedOnly, EditDefault&& editDefault, EditKey&& editKey);

    // One replacement worker for the three forms.
    struct ReplaceOptions
    {
        enum EKind
        {
            ePlain,
            eEuler,
            eQuaternion
        } mKind = ePlain;
        float mInsideOffset = 0.0f;
        float mAfterOffset = 0.0f;
        bool mMirrorInside = false;
        bool mMirrorAfter = false;
        float mStartFactor = 1.0f;
        float mStopFactor = 1.0f;
        bool mExactSpan = true;
        bool mKeyKeylessSource = false;
    };
    // bulkInsert makes room once for each run of source keys that lands between the same two
    // remaining keys; false adds them one at a time. Keys, events, update id and memory are the
    // same either way.
    void ReplaceSpan(YFCurve* source, YTime start, YTime stop, const ReplaceOptions& options,
                     bool bulkInsert = true);

    // Removes the keys at the indices (ascending) as KeyRemove from the highest down would, with
    // the callbacks held: each removal moves only the keys near it.
    void KeyRemoveSorted(const std::vector<int>& indices);

    double mValue = 0.0;
    float mColor[3] = {1.0f, 1.0f, 1.0f};
    std::uint32_t mUpdateId = 0; // wraps
    bool mCallbacksEnabled = true;
    bool mEventsOn = true;

    // A curve of a few keys (most channels hold none or one) has a page table of one entry and a
    // first page of kSmallPageKeys keys, made whole when more keys come. The memory counter is
    // charged for a whole table block and page all the same.
    static constexpr int kSmallPageKeys = 4;
    YFCurveKey** mKeyPages = nullptr;
    // The table of a curve of one page (up to 32 keys) is this entry, charged as a block all the
    // same; larger tables are on the heap.
    YFCurveKey* mFirstPageEntry = nullptr;
    int mKeyCount = 0;
    int mKeyCapacity = 0; // keys the page table can address
    int mLastPage = -1;   // highest allocated page
    bool mSmallFirstPage = false;

    unsigned mPreExtrapolation = YFCURVE_EXTRAPOLATION_CONSTANT;
    std::uint32_t mPreExtrapolationCount = 0; // all bits set: unlimited
    unsigned mPostExtrapolation = YFCURVE_EXTRAPOLATION_CONSTANT;
    std::uint32_t mPostExtrapolationCount = 0;
    int mWasData = 0;
    int mFindHint = 0;

    YTime mCandidateTime;
    float mCandidateValue = 0.0f;

    YFCurveEvent mPendingEvent;

private:
    // A channel tree's teardown reads its curves' listeners.
    friend class YFCurveNode;

    struct CallbackEntry
    {
        YFCurveCallback mFunction = nullptr;
        void* mData = nullptr;
        std::uint64_t mSerial = 0; // rises with every registration, so entries stay sorted by it
    };
    // Delivers the pending event and, while callbacks stay enabled, whatever the callbacks record
    // meanwhile; nested calls leave their event to the delivery already running.
    void DeliverPendingEvent();
    // Calls each callback registered now once with the event, in registration order.
    void CallEachCallback(YFCurveEvent* event);

    YFCurveInlineList<CallbackEntry, 1> mCallbacks; // a curve is mostly heard by one listener or none
    std::uint64_t mNextCallbackSerial = 1;
    bool mDelivering = false;
    int mHoldCount = 0;
    bool mDestroyPending = false;
    bool mDestroying = false;
};

// Inline, as Destroy: a curve of the pool's size goes back to it, one of a derived class of another
// size to the heap.
inline void YFCurve::operator delete(void* curve, std::size_t size)
{
    YSlabPool::FreeSized(curve, size, sizeof(YFCurve));
}

// Inline: every curve of a channel tree torn down goes through it.
inline void YFCurve::Destroy(int /*local*/)
{
    if (mDestroying) return;
    if (mHoldCount > 0)
    {
        mDestroyPending = true;
        return;
    }
    delete this;
}

// The keys of a curve that its file form cannot hold as they are and writes as user keys of the
// slopes they have, keeping the curve's values, and why: a key of a bare break (no mode the file
// names), an auto key the version 5 form cannot hold (KeyStoredWithSlopesInVersion5), a TCB key
// before a weighted left side (the file holds no weights beside TCB values) and every TCB key of its
// run before such a key. Ask for the keys in ascending order: a run's answer is kept.
class YFCurveSlopeKeys
{
public:
    enum EWhy
    {
        eNone,
        eBareBreak,
        eAutoInVersion5,
        eTcb
    };

    YFCurveSlopeKeys(const YFCurve& curve, bool version5Form);
    EWhy Why(int index);
    bool Stored(int index) { return Why(index) != eNone; }
    // What key index writes for the next key's left side (its slot 1): that side's slope where
    // either key goes with slopes (an auto key after one keeps reading its own auto value there),
    // else kept, what the form keeps there.
    float NextLeftSlot(int index, float kept);

private:
    EWhy Own(int index) const;

    const YFCurve& mCurve;
    bool mVersion5Form;
    // The last run of TCB keys asked about and whether it goes with slopes; none at first.
    int mRunFrom = 1;
    int mRunStop = 0;
    bool mRunStored = false;
};

// What the file form changes of the curve's keys, for a writer's message ("" when it keeps them
// all): the keys it writes with slopes (YFCurveSlopeKeys), by why, and the keys whose tangent
// velocities it has no place for. The curve keeps its values either way.
std::string YFCurveStoreChanges(const YFCurve& curve, bool version5Form);

// A new empty curve; give it back with Destroy.
YFCurve* YFCurveCreate();
// The curve of the "Default" field of the file object's current list, read into the curve given
// (its keys cleared first) or into a new one; null, reading nothing, without that field.
YFCurve* YFCurveCreate(YRyx* file, YFCurve* curve, bool defaultsOnly, bool withColor);
YFCurve* YFCurveCreate(YRyx* file, bool defaultsOnly, bool withColor);

// Normalised-time Bezier of a weighted segment minus u: control values 1, 1 - leftWeight,
// rightWeight, 0 at x. Its root x gives the Bezier parameter 1 - x whose time is u.
float CubicWarp(float x, float u, float rightWeight, float leftWeight);
// Secant-method root of function between x1 and x2 (at most 15 steps).
float rtsec(float (*function)(float, float, float, float), float x1, float x2, float a, float b, float c);

} // namespace ryxsdk_600
