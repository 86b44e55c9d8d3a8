// YFCurve tangents: left and right derivatives from interpolation, tangent mode and data slots,
// their setters, auto values, weights, velocities, tangent records and Bezier handles.
#include "fcurve/yfcurve.h"

namespace ryxsdk_600
{

namespace
{

bool IsCubicKey(const YFCurveKey* key)
{
    return key->GetInterpolation() == YFCURVE_INTERPOLATION_CUBIC;
}

// Matches two exact mode values. A mode that carries the auto bit along with anything else fails
// here but passes HasAutoBit, so the two tests are not interchangeable.
bool IsAutoMode(unsigned mode)
{
    return mode == YFCURVE_TANGEANT_AUTO || mode == YFCURVE_TANGEANT_AUTO_BREAK;
}

bool IsUserMode(unsigned mode)
{
    return mode == YFCURVE_TANGEANT_USER || mode == YFCURVE_TANGEANT_USER_BREAK;
}

bool HasAutoBit(unsigned mode)
{
    return (mode & YFCURVE_TANGEANT_AUTO) != 0;
}

bool HasUserBit(unsigned mode)
{
    return (mode & YFCURVE_TANGEANT_USER) != 0;
}

// Value difference in single precision over the time difference in seconds. Keys sharing a time
// make a jump, not a slope: 0, so that nothing next to them turns infinite or NaN.
double Secant(const YFCurve& curve, int from, int to)
{
    // For values 2 and 5 half a second apart the slope is 3 / 0.5 = 6 units per second.
    const double seconds = YTimeSecondsBetween(curve.KeyGetTime(from), curve.KeyGetTime(to));
    if (seconds == 0.0) return 0.0;
    const float dv = curve.KeyGetValue(to) - curve.KeyGetValue(from);
    return dv / seconds;
}

// Whether key index shares its time with the key on that side: that side has no secant, as an end
// key has none beyond it.
bool SharesTime(const YFCurve& curve, int index, int other)
{
    // The bounds test comes first, so callers may pass index - 1 or index + 1 without checking the
    // ends; a missing neighbour answers false.
    return other >= 0 && other < curve.KeyGetCount() && curve.KeyGetTime(index) == curve.KeyGetTime(other);
}

// Tension, continuity and bias of one key, read together so that the four slope formulas below
// take the same triple.
struct Tcb
{
    float t, c, b;
};

Tcb TcbOf(const YFCurveKey* key)
{
    return {key->GetDataFloat(eTCB_TENSION), key->GetDataFloat(eTCB_CONTINUITY),
            key->GetDataFloat(eTCB_BIAS)};
}

// Each product with its secant is rounded to single precision before the sum.
float TcbRight(Tcb k, double sL, double sR)
{
    // With t, c and b all 0 the result is the mean of the secants: sL = 2 and sR = 4 give 3.
    // Continuity enters with opposite signs here and in TcbLeft, which makes a corner: c = 0.5
    // gives (3 + 2) / 2 = 2.5 on the right and (1 + 6) / 2 = 3.5 on the left.
    const float a = static_cast<float>((1.0f + k.b) * (1.0f + k.c) * sL);
    const float b = static_cast<float>((1.0f - k.b) * (1.0f - k.c) * sR);
    return (1.0f - k.t) * (a + b) * 0.5f;
}

float TcbLeft(Tcb k, double sL, double sR)
{
    const float a = static_cast<float>((1.0f + k.b) * (1.0f - k.c) * sL);
    const float b = static_cast<float>((1.0f - k.b) * (1.0f + k.c) * sR);
    return (1.0f - k.t) * (a + b) * 0.5f;
}

// The first key has no left secant, the last no right one.
float TcbFirstRight(Tcb k, double sR)
{
    // There is no halving here, because one secant stands alone: with t, c and b all 0 the slope
    // is the whole of sR, not half of it.
    return static_cast<float>((1.0f - k.t) * ((1.0f - k.c) * (1.0f - k.b)) * sR);
}

float TcbLastLeft(Tcb k, double sL)
{
    return static_cast<float>((1.0f - k.t) * ((1.0f + k.b) * (1.0f - k.c)) * sL);
}

// Handle offset: the slope times the segment length in single precision, times 1/3 in double.
float HandleOffset(float derivative, double seconds)
{
    // A slope of 6 over half a second gives a product of 3 and an offset of 1, the height gained
    // over a third of the segment.
    const float product = derivative * static_cast<float>(seconds);
    return static_cast<float>(product * (1.0 / 3.0));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Derivatives

float YFCurve::KeyGetRightDerivative(int index)
{
    const int n = mKeyCount;
    if (index < 0) return 0.0f;
    // The last key borrows its left derivative, just as the first key borrows its right one in
    // KeyGetLeftDerivative. The n >= 2 test in both methods keeps a lone key from bouncing between
    // them forever.
    if (index >= n - 1) return n >= 2 ? KeyGetLeftDerivative(index) : 0.0f;
    const YFCurveKey* k = KeyGetPtr(index);
    switch (k->GetInterpolation())
    {
    case YFCURVE_INTERPOLATION_LINEAR:
        return static_cast<float>(Secant(*this, index, index + 1));
    case YFCURVE_INTERPOLATION_CUBIC:
        break;
    default:
        return 0.0f; // constant and unknown
    }
    const unsigned mode = k->GetTangeantMode();
    if (IsAutoMode(mode))
    {
        // Auto keys store an auto value instead of a slope, so the slope is worked out again at
        // each call and follows later moves of the neighbouring keys.
        double slope, autoValue = k->GetDataDouble(eRIGHT_AUTO);
        YFCURVE_ComputeRightBezierFromAutoForKey(slope, autoValue, this, index);
        return static_cast<float>(slope);
    }
    if (mode == YFCURVE_TANGEANT_TCB)
    {
        const double sR = Secant(*this, index, index + 1);
        // A neighbour at the same time has a secant of 0, and the two-sided formula would average
        // that in: with neutral parameters and sR = 4 the slope would fall to 2. The one-sided
        // formula keeps it at 4.
        if (index == 0 || SharesTime(*this, index, index - 1)) return TcbFirstRight(TcbOf(k), sR);
        return TcbRight(TcbOf(k), Secant(*this, index - 1, index), sR);
    }
    // User slopes are returned as stored and do not depend on the neighbouring keys.
    if (IsUserMode(mode)) return k->GetDataDouble(eRIGHT_SLOPE);
    return 0.0f;
}

// The key's own tangent mode governs its left side when it is cubic, else the previous key's.
float YFCurve::KeyGetLeftDerivative(int index)
{
    // Data for the left side of a key lives in the previous key's eNEXT_LEFT slots, so most reads
    // below go through p even where the mode comes from k.
    const int n = mKeyCount;
    if (index >= n) return 0.0f;
    if (index <= 0) return n >= 2 ? KeyGetRightDerivative(index) : 0.0f;
    const YFCurveKey* p = KeyGetPtr(index - 1);
    const YFCurveKey* k = KeyGetPtr(index);
    // The segment that ends at this key belongs to the previous key. Its interpolation is tested
    // first, and a linear or constant segment settles the slope before any tangent mode is read.
    switch (p->GetInterpolation())
    {
    case YFCURVE_INTERPOLATION_LINEAR:
        return static_cast<float>(Secant(*this, index - 1, index));
    case YFCURVE_INTERPOLATION_CUBIC:
        break;
    default:
        return 0.0f;
    }
    const bool last = index == n - 1;
    const unsigned pMode = p->GetTangeantMode();
    // Reads the auto value from the previous key but converts it for this index, the key where the
    // slope applies.
    const auto fromAuto = [&]
    {
        double slope, autoValue = p->GetDataDouble(eNEXT_LEFT_AUTO);
        YFCURVE_ComputeLeftBezierFromAutoForKey(slope, autoValue, this, index);
        return static_cast<float>(slope);
    };
    // The parameters come from owner while the secants are those around index, because a
    // user-break key that follows a TCB key uses the previous key's parameters at its own
    // position.
    const auto tcb = [&](const YFCurveKey* owner)
    {
        const double sL = Secant(*this, index - 1, index);
        if (last || SharesTime(*this, index, index + 1)) return TcbLastLeft(TcbOf(owner), sL);
        return TcbLeft(TcbOf(owner), sL, Secant(*this, index, index + 1));
    };

    // The previous key is known to be cubic from here on. What remains is whether this key's mode
    // or the previous key's mode decides.
    switch (k->GetInterpolation())
    {
    case YFCURVE_INTERPOLATION_CUBIC:
    {
        const unsigned kMode = k->GetTangeantMode();
        if (IsAutoMode(kMode)) return fromAuto();
        // With gsTCB4051EvalMode set, an inner TCB key returns its right derivative for the left
        // side too, so continuity no longer makes the two sides differ.
        if (kMode == YFCURVE_TANGEANT_TCB)
        {
            // The last key has no right derivative of its own to share (it would be this one).
            if (gsTCB4051EvalMode && !last) return KeyGetRightDerivative(index);
            return tcb(k);
        }
        if (kMode == YFCURVE_TANGEANT_USER)
        {
            // KeySetLeftDerivative stores nothing in a previous key that is TCB; it only mirrors
            // the slope into this key's eRIGHT_SLOPE, so the slope is read back from there. On the
            // last key the mirrored call returns early and nothing is stored, hence 0.
            if (pMode == YFCURVE_TANGEANT_TCB) return last ? 0.0f : k->GetDataDouble(eRIGHT_SLOPE);
            return p->GetDataDouble(eNEXT_LEFT_SLOPE);
        }
        if (kMode == YFCURVE_TANGEANT_USER_BREAK)
        {
            if (pMode == YFCURVE_TANGEANT_TCB) return tcb(p);
            return p->GetDataDouble(eNEXT_LEFT_SLOPE);
        }
        return 0.0f;
    }
    // A linear key has no tangent mode in play, so the previous key's mode decides. After a TCB
    // key the result is this key's right derivative, which for a linear key is the secant of the
    // next segment.
    case YFCURVE_INTERPOLATION_LINEAR:
        if (IsAutoMode(pMode)) return fromAuto();
        if (pMode == YFCURVE_TANGEANT_TCB) return last ? 0.0f : KeyGetRightDerivative(index);
        if (IsUserMode(pMode)) return p->GetDataDouble(eNEXT_LEFT_SLOPE);
        return 0.0f;
    // Same choice as for a linear key, except that a previous TCB key gives a flat 0.
    case YFCURVE_INTERPOLATION_CONSTANT:
        if (IsAutoMode(pMode)) return fromAuto();
        if (IsUserMode(pMode)) return p->GetDataDouble(eNEXT_LEFT_SLOPE);
        return 0.0f;
    default:
        return 0.0f;
    }
}

// Stores the left slope in the previous key, in the form that KeyGetLeftDerivative will expect for
// this pair of modes: either the slope itself or an auto value computed from it. A change to the
// tests in one method must be matched in the other.
void YFCurve::KeySetLeftDerivative(int index, float derivative)
{
    Hold hold(this);
    const int n = mKeyCount;
    // An index equal to the key count is accepted: it sets the next-left data of the last key,
    // ahead of any key that would use it.
    if (index <= 0 || index > n) return;
    CandidateResetTime();
    YFCurveKey* p = KeyGetPtr(index - 1);
    YFCurveKey* k = index < n ? KeyGetPtr(index) : nullptr; // null: setting past the last key
    // Converts the requested slope to the auto value that reproduces it, for pairs of keys whose
    // left side is evaluated through fromAuto.
    const auto autoFor = [&]
    {
        double slope = derivative, autoValue;
        YFCURVE_ComputeLeftAutoFromBezierForKey(autoValue, slope, this, index);
        return static_cast<float>(autoValue);
    };
    const unsigned pInterpolation = p->GetInterpolation();
    if (pInterpolation == YFCURVE_INTERPOLATION_LINEAR || pInterpolation == YFCURVE_INTERPOLATION_CONSTANT)
    {
        p->SetDataDouble(eNEXT_LEFT_SLOPE, derivative);
    }
    else if (pInterpolation == YFCURVE_INTERPOLATION_CUBIC)
    {
        const unsigned pMode = p->GetTangeantMode();
        if (IsAutoMode(pMode))
        {
            // After an auto key, the getter reads a plain slope only if this key is cubic with a
            // user mode. A linear or constant key here is evaluated from the auto value, so the
            // slope has to be converted.
            const bool slopeStored = !k || (IsCubicKey(k) && HasUserBit(k->GetTangeantMode()));
            p->SetDataDouble(eNEXT_LEFT_SLOPE, slopeStored ? derivative : autoFor());
        }
        else if (IsUserMode(pMode))
        {
            // After a user key the non-cubic case is the other way round: the getter returns the
            // stored slope for linear and constant keys, so it is kept as given. A cubic auto key
            // still needs the conversion.
            const bool slopeStored = !k || !IsCubicKey(k) || HasUserBit(k->GetTangeantMode());
            p->SetDataDouble(eNEXT_LEFT_SLOPE, slopeStored ? derivative : autoFor());
        }
    }
    // A user key without break has one slope on both sides.
    if (k && IsCubicKey(k) && k->GetTangeantMode() == YFCURVE_TANGEANT_USER)
        KeySetRightDerivative(index, derivative);
    // Reached for each index that passes the range check, even when the previous key is TCB and no
    // slot was written.
    CallbackAddEvent(YFCurveEvent::eKEY, index);
}

void YFCurve::KeySetRightDerivative(int index, float derivative)
{
    // The last key has no segment to its right, so setting it does nothing and raises no event.
    // The left setter differs by accepting one index past the end.
    if (index < 0 || index >= mKeyCount - 1) return;
    CandidateResetTime();
    YFCurveKey* k = KeyGetPtr(index);
    if (IsCubicKey(k))
    {
        const unsigned mode = k->GetTangeantMode();
        // An auto key keeps its mode: the slope is turned into the auto value that yields it. TCB
        // and non-cubic keys match neither branch and store nothing.
        if (IsAutoMode(mode))
        {
            double slope = derivative, autoValue;
            YFCURVE_ComputeRightAutoFromBezierForKey(autoValue, slope, this, index);
            k->SetDataDouble(eRIGHT_AUTO, static_cast<float>(autoValue));
        }
        else if (IsUserMode(mode))
        {
            k->SetDataDouble(eRIGHT_SLOPE, derivative);
        }
    }
    CallbackAddEvent(YFCurveEvent::eKEY, index);
}

void YFCurve::KeyIncLeftDerivative(int index, float delta)
{
    // The delta is added straight to the stored slope, so it has an effect only where the previous
    // key is cubic and in user mode. Otherwise the slot stays as it was, though the event is still
    // raised.
    if (index <= 0 || index > mKeyCount) return;
    CandidateResetTime();
    YFCurveKey* p = KeyGetPtr(index - 1);
    if (IsCubicKey(p) && IsUserMode(p->GetTangeantMode()))
        p->SetDataDouble(eNEXT_LEFT_SLOPE, p->GetDataDouble(eNEXT_LEFT_SLOPE) + delta);
    CallbackAddEvent(YFCurveEvent::eKEY, index);
}

void YFCurve::KeyIncRightDerivative(int index, float delta)
{
    if (index < 0 || index >= mKeyCount - 1) return;
    CandidateResetTime();
    YFCurveKey* k = KeyGetPtr(index);
    if (IsCubicKey(k) && IsUserMode(k->GetTangeantMode()))
        k->SetDataDouble(eRIGHT_SLOPE, k->GetDataDouble(eRIGHT_SLOPE) + delta);
    CallbackAddEvent(YFCurveEvent::eKEY, index);
}

void YFCurve::KeyMultDerivative(int index, float factor)
{
    Hold hold(this);
    if (index < 0 || index >= mKeyCount) return;
    const unsigned mode = KeyGetPtr(index)->GetTangeantMode();
    // One shared bit is enough, so a mode with the break bit but no user bit also passes. Modes
    // with neither bit are left untouched.
    if ((mode & (YFCURVE_TANGEANT_USER | YFCURVE_TANGEANT_BREAK)) == 0) return;
    KeySetRightDerivative(index, KeyGetRightDerivative(index) * factor);
    KeySetLeftDerivative(index, KeyGetLeftDerivative(index) * factor);
}

// ---------------------------------------------------------------------------------------------
// Auto values

float YFCurve::KeyGetLeftAuto(int index)
{
    if (index < 0 || index >= mKeyCount) return 0.0f;
    const YFCurveKey* k = KeyGetPtr(index);
    const bool kAuto = IsCubicKey(k) && IsAutoMode(k->GetTangeantMode());
    // The first key has no previous key to hold left data, so it reports its own right auto value.
    if (index == 0) return kAuto ? k->GetDataDouble(eRIGHT_AUTO) : 0.0f;
    const YFCurveKey* p = KeyGetPtr(index - 1);
    if (p->GetInterpolation() == YFCURVE_INTERPOLATION_CONSTANT) return 0.0f;
    if (p->GetInterpolation() == YFCURVE_INTERPOLATION_LINEAR) return 100.0f; // left slope = left secant
    if (kAuto) return p->GetDataDouble(eNEXT_LEFT_AUTO);
    // A key that is not auto has no auto value to read, so one is derived from its current slope.
    // KeyGetRightAuto does the same for the other side.
    double slope = KeyGetLeftDerivative(index), autoValue;
    YFCURVE_ComputeLeftAutoFromBezierForKey(autoValue, slope, this, index);
    return static_cast<float>(autoValue);
}

float YFCurve::KeyGetRightAuto(int index)
{
    if (index < 0 || index >= mKeyCount) return 0.0f;
    const YFCurveKey* k = KeyGetPtr(index);
    // Tested before the end check, so a last key in auto mode still reports its stored value;
    // KeySetRightDerivativeInfo stores one there.
    if (IsCubicKey(k) && IsAutoMode(k->GetTangeantMode())) return k->GetDataDouble(eRIGHT_AUTO);
    if (index >= mKeyCount - 1) return 0.0f;
    double slope = KeyGetRightDerivative(index), autoValue;
    YFCURVE_ComputeRightAutoFromBezierForKey(autoValue, slope, this, index);
    return static_cast<float>(autoValue);
}

// Counterpart of KeySetLeftDerivative with the conversion reversed: the auto value is kept where
// the left side will be evaluated as auto, and turned into a slope where it will be read as a
// slope.
void YFCurve::KeySetLeftAuto(int index, float autoValue)
{
    Hold hold(this);
    const int n = mKeyCount;
    if (index <= 0 || index > n) return;
    CandidateResetTime();
    YFCurveKey* p = KeyGetPtr(index - 1);
    YFCurveKey* k = index < n ? KeyGetPtr(index) : nullptr;
    const auto slopeFor = [&]
    {
        double slope, a = autoValue;
        YFCURVE_ComputeLeftBezierFromAutoForKey(slope, a, this, index);
        return static_cast<float>(slope);
    };
    const unsigned pInterpolation = p->GetInterpolation();
    if (pInterpolation == YFCURVE_INTERPOLATION_LINEAR || pInterpolation == YFCURVE_INTERPOLATION_CONSTANT)
    {
        p->SetDataDouble(eNEXT_LEFT_AUTO, autoValue);
    }
    else if (pInterpolation == YFCURVE_INTERPOLATION_CUBIC)
    {
        const unsigned pMode = p->GetTangeantMode();
        if (IsAutoMode(pMode))
        {
            // A non-cubic key after an auto key is evaluated from the auto value, so it is stored
            // unchanged. Only a cubic key without the auto bit gets a slope.
            const bool autoStored = !k || !IsCubicKey(k) || HasAutoBit(k->GetTangeantMode());
            p->SetDataDouble(eNEXT_LEFT_AUTO, autoStored ? autoValue : slopeFor());
        }
        else if (IsUserMode(pMode))
        {
            // After a user key a linear or constant key reads a slope, so here the non-cubic case
            // is converted. This is the exact opposite of the auto branch.
            const bool autoStored = !k || (IsCubicKey(k) && HasAutoBit(k->GetTangeantMode()));
            p->SetDataDouble(eNEXT_LEFT_AUTO, autoStored ? autoValue : slopeFor());
        }
    }
    if (k && IsCubicKey(k) && k->GetTangeantMode() == YFCURVE_TANGEANT_USER) KeySetRightAuto(index, autoValue);
    CallbackAddEvent(YFCurveEvent::eKEY, index);
}

void YFCurve::KeySetRightAuto(int index, float autoValue)
{
    const int n = mKeyCount;
    CandidateResetTime();
    if (index >= 0 && index < n)
    {
        YFCurveKey* k = KeyGetPtr(index);
        const unsigned mode = k->GetTangeantMode();
        // Storing the auto value needs no neighbour, so it is allowed on the last key too. The
        // user branch below needs a next key to compute a slope and leaves the last key out.
        if (IsCubicKey(k) && IsAutoMode(mode))
        {
            k->SetDataDouble(eRIGHT_AUTO, autoValue);
        }
        else if (IsCubicKey(k) && IsUserMode(mode) && index < n - 1)
        {
            double slope, a = autoValue;
            YFCURVE_ComputeRightBezierFromAutoForKey(slope, a, this, index);
            k->SetDataDouble(eRIGHT_SLOPE, static_cast<float>(slope));
        }
    }
    CallbackAddEvent(YFCurveEvent::eKEY, index);
}

// Answers 1 for a cubic auto key whose auto values are exactly 0 on both sides and whose tangents
// are both unweighted. A key after a linear segment fails, since its left auto value is reported
// as 100.
int YFCurve::IsKeyInterpolationPureCubicAuto(int index)
{
    if (index < 0 || index >= mKeyCount) return 0;
    const YFCurveKey* k = KeyGetPtr(index);
    if (!IsCubicKey(k) || !HasAutoBit(k->GetTangeantMode())) return 0;
    if (KeyGetLeftAuto(index) != 0.0f || KeyGetRightAuto(index) != 0.0f) return 0;
    return !KeyIsLeftTangeantWeighted(index) && !KeyIsRightTangeantWeighted(index) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Weights and velocities

namespace
{

// Right-side weights and velocities apply on cubic keys with auto, user or break tangents.
constexpr unsigned kRightSideModes = 0xD00;

} // namespace

int YFCurve::KeyIsLeftTangeantWeighted(int index) const
{
    if (index <= 0 || index > mKeyCount) return 0;
    // Only the flag on the previous key is tested, with no look at interpolation or tangent mode.
    // The right-side test below is stricter.
    return (KeyGetPtr(index - 1)->GetTangeantWeightMode() & YFCURVE_WEIGHTED_NEXT_LEFT) ? 1 : 0;
}

int YFCurve::KeyIsRightTangeantWeighted(int index) const
{
    if (index < 0 || index >= mKeyCount - 1) return 0;
    const YFCurveKey* k = KeyGetPtr(index);
    // The flag alone is not enough: on a non-cubic key, or one whose mode has no bit of
    // kRightSideModes, a set flag is ignored and the default weight applies.
    return IsCubicKey(k) && (k->GetTangeantMode() & kRightSideModes) &&
                   (k->GetTangeantWeightMode() & YFCURVE_WEIGHTED_RIGHT)
               ? 1
               : 0;
}

void YFCurve::KeySetLeftTangeantWeightedMode(int index, bool weighted)
{
    if (index <= 0 || index > mKeyCount) return;
    YFCurveKey* p = KeyGetPtr(index - 1);
    // A previous key that is not cubic returns here without an event, while
    // KeySetLeftTangeantWeight raises its event either way.
    if (!IsCubicKey(p)) return;
    p->SetTangeantWeightMode(weighted ? YFCURVE_WEIGHTED_NEXT_LEFT : 0u, YFCURVE_WEIGHTED_NEXT_LEFT);
    CallbackAddEvent(YFCurveEvent::eKEY, index);
}

void YFCurve::KeySetRightTangeantWeightedMode(int index, bool weighted)
{
    if (index < 0 || index >= mKeyCount - 1) return;
    YFCurveKey* k = KeyGetPtr(index);
    if (!IsCubicKey(k)) return;
    k->SetTangeantWeightMode(weighted ? YFCURVE_WEIGHTED_RIGHT : 0u, YFCURVE_WEIGHTED_RIGHT);
    CallbackAddEvent(YFCurveEvent::eKEY, index);
}

float YFCurve::KeyGetLeftTangeantWeight(int index) const
{
    // The flag decides whether the slot is read at all, so a weight stored earlier stays hidden
    // behind the default while the flag is off.
    return KeyIsLeftTangeantWeighted(index) ? KeyGetPtr(index - 1)->GetDataDouble(eNEXT_LEFT_WEIGHT)
                                            : YFCURVE_DEFAULT_WEIGHT;
}

float YFCurve::KeyGetRightTangeantWeight(int index) const
{
    return KeyIsRightTangeantWeighted(index) ? KeyGetPtr(index)->GetDataDouble(eRIGHT_WEIGHT)
                                             : YFCURVE_DEFAULT_WEIGHT;
}

// Storing a weight also turns the weighted flag on. To store one with the flag off, call
// KeySetLeftTangeantWeightedMode afterwards, as KeySetLeftDerivativeInfo does.
void YFCurve::KeySetLeftTangeantWeight(int index, float weight)
{
    if (index <= 0 || index > mKeyCount) return;
    YFCurveKey* p = KeyGetPtr(index - 1);
    if (IsCubicKey(p))
    {
        p->SetTangeantWeightMode(YFCURVE_WEIGHTED_NEXT_LEFT, YFCURVE_WEIGHTED_NEXT_LEFT);
        p->SetDataDouble(eNEXT_LEFT_WEIGHT, weight);
    }
    CallbackAddEvent(YFCurveEvent::eKEY, index);
}

void YFCurve::KeySetRightTangeantWeight(int index, float weight)
{
    if (index < 0 || index >= mKeyCount - 1) return;
    YFCurveKey* k = KeyGetPtr(index);
    if (IsCubicKey(k))
    {
        k->SetTangeantWeightMode(YFCURVE_WEIGHTED_RIGHT, YFCURVE_WEIGHTED_RIGHT);
        k->SetDataDouble(eRIGHT_WEIGHT, weight);
    }
    CallbackAddEvent(YFCurveEvent::eKEY, index);
}

int YFCurve::KeyIsLeftTangeantVelocity(int index) const
{
    if (index <= 0 || index > mKeyCount) return 0;
    return (KeyGetPtr(index - 1)->GetTangeantVelocityMode() & YFCURVE_VELOCITY_NEXT_LEFT) ? 1 : 0;
}

int YFCurve::KeyIsRightTangeantVelocity(int index) const
{
    if (index < 0 || index >= mKeyCount - 1) return 0;
    const YFCurveKey* k = KeyGetPtr(index);
    // Same conditions as for weights: cubic key, a mode within kRightSideModes, then the velocity
    // flag.
    return IsCubicKey(k) && (k->GetTangeantMode() & kRightSideModes) &&
                   (k->GetTangeantVelocityMode() & YFCURVE_VELOCITY_RIGHT)
               ? 1
               : 0;
}

void YFCurve::KeySetLeftTangeantVelocityMode(int index, bool velocity)
{
    if (index <= 0 || index > mKeyCount) return;
    YFCurveKey* p = KeyGetPtr(index - 1);
    if (!IsCubicKey(p)) return;
    p->SetTangeantVelocityMode(velocity ? YFCURVE_VELOCITY_NEXT_LEFT : 0u, YFCURVE_VELOCITY_NEXT_LEFT);
    CallbackAddEvent(YFCurveEvent::eKEY, index);
}

void YFCurve::KeySetRightTangeantVelocityMode(int index, bool velocity)
{
    if (index < 0 || index >= mKeyCount - 1) return;
    YFCurveKey* k = KeyGetPtr(index);
    if (!IsCubicKey(k)) return;
    k->SetTangeantVelocityMode(velocity ? YFCURVE_VELOCITY_RIGHT : 0u, YFCURVE_VELOCITY_RIGHT);
    CallbackAddEvent(YFCurveEvent::eKEY, index);
}

float YFCurve::KeyGetLeftTangeantVelocity(int index) const
{
    // Without the flag the velocity reads as 0, so a caller that must tell a real 0 from an absent
    // velocity has to ask KeyIsLeftTangeantVelocity.
    return KeyIsLeftTangeantVelocity(index) ? KeyGetPtr(index - 1)->GetDataDouble(eNEXT_LEFT_VELOCITY) : 0.0f;
}

float YFCurve::KeyGetRightTangeantVelocity(int index) const
{
    return KeyIsRightTangeantVelocity(index) ? KeyGetPtr(index)->GetDataDouble(eRIGHT_VELOCITY) : 0.0f;
}

void YFCurve::KeySetLeftTangeantVelocity(int index, float velocity)
{
    if (index <= 0 || index > mKeyCount) return;
    YFCurveKey* p = KeyGetPtr(index - 1);
    if (IsCubicKey(p))
    {
        // As with weights, the flag is switched on together with the value, since the getter would
        // otherwise return 0.
        p->SetTangeantVelocityMode(YFCURVE_VELOCITY_NEXT_LEFT, YFCURVE_VELOCITY_NEXT_LEFT);
        p->SetDataDouble(eNEXT_LEFT_VELOCITY, velocity);
    }
    CallbackAddEvent(YFCurveEvent::eKEY, index);
}

void YFCurve::KeySetRightTangeantVelocity(int index, float velocity)
{
    if (index < 0 || index >= mKeyCount - 1) return;
    YFCurveKey* k = KeyGetPtr(index);
    if (IsCubicKey(k))
    {
        k->SetTangeantVelocityMode(YFCURVE_VELOCITY_RIGHT, YFCURVE_VELOCITY_RIGHT);
        k->SetDataDouble(eRIGHT_VELOCITY, velocity);
    }
    CallbackAddEvent(YFCurveEvent::eKEY, index);
}

// ---------------------------------------------------------------------------------------------
// Tangent records

YFCurveTangeantInfo YFCurve::KeyGetLeftDerivativeInfo(int index)
{
    YFCurveTangeantInfo info;
    info.mDerivative = KeyGetLeftDerivative(index);
    // The weight and velocity are the effective ones: an unweighted side records the default
    // weight, not what its slot may still hold.
    info.mWeight = KeyGetLeftTangeantWeight(index);
    info.mWeighted = KeyIsLeftTangeantWeighted(index) != 0;
    info.mVelocity = KeyGetLeftTangeantVelocity(index);
    info.mHasVelocity = KeyIsLeftTangeantVelocity(index) != 0;
    info.mAuto = KeyGetLeftAuto(index);
    return info;
}

YFCurveTangeantInfo YFCurve::KeyGetRightDerivativeInfo(int index)
{
    YFCurveTangeantInfo info;
    info.mDerivative = KeyGetRightDerivative(index);
    info.mWeight = KeyGetRightTangeantWeight(index);
    info.mWeighted = KeyIsRightTangeantWeighted(index) != 0;
    info.mVelocity = KeyGetRightTangeantVelocity(index);
    info.mHasVelocity = KeyIsRightTangeantVelocity(index) != 0;
    info.mAuto = KeyGetRightAuto(index);
    return info;
}

void YFCurve::KeySetLeftDerivativeInfo(int index, YFCurveTangeantInfo info)
{
    Hold hold(this);
    if (index <= 0 || index >= mKeyCount) return;
    // The order matters. The weight and velocity setters force their flags on, so the mode setters
    // must come after them to bring back a flag that the record has off.
    KeySetLeftTangeantWeight(index, info.mWeight);
    KeySetLeftTangeantWeightedMode(index, info.mWeighted);
    KeySetLeftTangeantVelocity(index, info.mVelocity);
    KeySetLeftTangeantVelocityMode(index, info.mHasVelocity);
    const YFCurveKey* p = KeyGetPtr(index - 1);
    const YFCurveKey* k = KeyGetPtr(index);
    // This key's mode decides when it is cubic, else the previous key's, as in
    // KeyGetLeftDerivative. Only one of mAuto and mDerivative is then applied; the other is
    // ignored.
    const bool autoSide =
        IsCubicKey(k) ? HasAutoBit(k->GetTangeantMode()) : IsCubicKey(p) && HasAutoBit(p->GetTangeantMode());
    if (autoSide)
        KeySetLeftAuto(index, info.mAuto);
    else
        KeySetLeftDerivative(index, info.mDerivative);
}

void YFCurve::KeySetRightDerivativeInfo(int index, YFCurveTangeantInfo info)
{
    Hold hold(this);
    const int n = mKeyCount;
    if (index < 0 || index >= n) return;
    YFCurveKey* k = KeyGetPtr(index);
    const bool autoSide = IsCubicKey(k) && HasAutoBit(k->GetTangeantMode());
    if (index == n - 1)
    {
        // The last key's right side is only its stored auto value: no event.
        if (autoSide) k->SetDataDouble(eRIGHT_AUTO, info.mAuto);
        return;
    }
    // Values before flags, for the same reason as on the left side.
    KeySetRightTangeantWeight(index, info.mWeight);
    KeySetRightTangeantWeightedMode(index, info.mWeighted);
    KeySetRightTangeantVelocity(index, info.mVelocity);
    KeySetRightTangeantVelocityMode(index, info.mHasVelocity);
    if (autoSide)
        KeySetRightAuto(index, info.mAuto);
    else
        KeySetRightDerivative(index, info.mDerivative);
}

// ---------------------------------------------------------------------------------------------
// Bezier handles

float YFCurve::KeyGetRightBezierTangeant(int index)
{
    const int n = mKeyCount;
    if (n == 0 || index < 0) return 0.0f;
    if (n == 1) return KeyGetValue(0);
    // The last key and indices beyond it have no segment to the right, so the handle sits at the
    // last key's value.
    if (index >= n - 1) return KeyGetValue(n - 1);
    const YFCurveKey* k = KeyGetPtr(index);
    switch (k->GetInterpolation())
    {
    case YFCURVE_INTERPOLATION_CONSTANT:
        return k->GetValue();
    case YFCURVE_INTERPOLATION_LINEAR:
    case YFCURVE_INTERPOLATION_CUBIC:
        // A key of value 10 with slope 6 and the next key half a second later has its handle at 10
        // + 1 = 11.
        return k->GetValue() + HandleOffset(KeyGetRightDerivative(index),
                                            YTimeSecondsBetween(k->GetTime(), KeyGetTime(index + 1)));
    default:
        return 0.0f;
    }
}

float YFCurve::KeyGetLeftBezierTangeant(int index)
{
    const int n = mKeyCount;
    if (n == 0) return 0.0f;
    if (n == 1 || index <= 0) return KeyGetValue(0);
    if (index >= n) return KeyGetValue(n - 1);
    const YFCurveKey* p = KeyGetPtr(index - 1);
    const YFCurveKey* k = KeyGetPtr(index);
    // The previous key's interpolation shapes this segment, so a constant one leaves the handle
    // level with this key.
    switch (p->GetInterpolation())
    {
    case YFCURVE_INTERPOLATION_CONSTANT:
        return k->GetValue();
    case YFCURVE_INTERPOLATION_LINEAR:
    case YFCURVE_INTERPOLATION_CUBIC:
        // The handle lies before the key, so the offset is subtracted: value 10, slope 6 and half
        // a second give 9.
        return k->GetValue() -
               HandleOffset(KeyGetLeftDerivative(index), YTimeSecondsBetween(p->GetTime(), k->GetTime()));
    default:
        return 0.0f;
    }
}

void YFCurve::KeySetRightBezierTangeant(int index, float value)
{
    if (index < 0 || index >= mKeyCount - 1) return;
    // Inverse of KeyGetRightBezierTangeant: a handle at 11 on a key of value 10 gives a rise of 3,
    // and over half a second a slope of 6. The slope then goes through KeySetRightDerivative, so
    // the key's mode decides how, or whether, it is stored.
    const float rise = 3.0f * (value - KeyGetValue(index));
    KeySetRightDerivative(
        index, static_cast<float>(rise / YTimeSecondsBetween(KeyGetTime(index), KeyGetTime(index + 1))));
}

void YFCurve::KeySetLeftBezierTangeant(int index, float value)
{
    // The index just past the last key is refused here, although KeySetLeftDerivative takes it,
    // because the slope is computed from this key's own value and time.
    if (index <= 0 || index >= mKeyCount) return;
    // The subtraction is turned round from the right side, so that a handle below its key gives a
    // positive slope: key 10, handle 9 and half a second give 6.
    const float rise = 3.0f * (KeyGetValue(index) - value);
    KeySetLeftDerivative(
        index, static_cast<float>(rise / YTimeSecondsBetween(KeyGetTime(index - 1), KeyGetTime(index))));
}

} // namespace ryxsdk_600
