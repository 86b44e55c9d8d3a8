// YFCurve file storage: the curve's fields in a RYX field list (default value, key version and
// count, one "Key" field with every key's run of values, the extrapolation blocks, the colour), and
// their reading in every key version, with the key formats of older files and their conversion.
#include "fcurve/yfcurve.h"
#include "foundation/ystringa.h"
#include "ryxfile/yryx.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace ryxsdk_600
{

namespace
{

constexpr int kKeyVersion = 4004;
// Time, value and interpolation letter: the least a key takes in "Key".
constexpr int kLeastValuesPerKey = 3;

bool IsCubic(const YFCurveKey* key)
{
    return key->GetInterpolation() == YFCURVE_INTERPOLATION_CUBIC;
}

bool IsCubicWithMode(const YFCurveKey* key, unsigned mode)
{
    return IsCubic(key) && key->GetTangeantMode() == mode;
}

bool IsCubicUserOrUserBreak(const YFCurveKey* key)
{
    return IsCubicWithMode(key, YFCURVE_TANGEANT_USER) || IsCubicWithMode(key, YFCURVE_TANGEANT_USER_BREAK);
}

char ExtrapolationLetter(unsigned mode)
{
    switch (mode)
    {
    case YFCURVE_EXTRAPOLATION_CONSTANT:
        return 'C';
    case YFCURVE_EXTRAPOLATION_REPETITION:
        return 'R';
    case YFCURVE_EXTRAPOLATION_MIRROR:
        return 'M';
    case YFCURVE_EXTRAPOLATION_KEEP_SLOPE:
        return 'K';
    default:
        return '0';
    }
}

unsigned ExtrapolationMode(char letter)
{
    switch (letter)
    {
    case 'C':
        return YFCURVE_EXTRAPOLATION_CONSTANT;
    case 'R':
        return YFCURVE_EXTRAPOLATION_REPETITION;
    case 'M':
        return YFCURVE_EXTRAPOLATION_MIRROR;
    case 'K':
        return YFCURVE_EXTRAPOLATION_KEEP_SLOPE;
    default:
        return 0;
    }
}

void WriteExtrapolation(YRyx& file, const char* name, unsigned mode, std::uint32_t count)
{
    // Mode 0 and a plain constant extrapolation are what a reader assumes: not written.
    if (mode == 0 || (mode == YFCURVE_EXTRAPOLATION_CONSTANT && count == 0)) return;
    file.FieldWriteBegin(name);
    file.FieldWriteBlockBegin();
    file.FieldWriteBegin("Type");
    file.FieldWriteCH(ExtrapolationLetter(mode));
    file.FieldWriteEnd();
    file.FieldWriteBegin("Repetition");
    file.FieldWriteI(static_cast<std::int32_t>(count));
    file.FieldWriteEnd();
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

// The weight letter and the weights of the weighted sides.
void WriteWeightGroup(YRyx& file, const YFCurveKey* key)
{
    const unsigned weights = key->GetTangeantWeightMode();
    const bool right = (weights & YFCURVE_WEIGHTED_RIGHT) != 0;
    const bool left = (weights & YFCURVE_WEIGHTED_NEXT_LEFT) != 0;
    file.FieldWriteCH(right && left ? 'a' : right ? 'r' : left ? 'l' : 'n');
    if (right) file.FieldWriteD(key->GetDataDouble(eRIGHT_WEIGHT));
    if (left) file.FieldWriteD(key->GetDataDouble(eNEXT_LEFT_WEIGHT));
}

bool IsAuto(const YFCurveKey* key)
{
    return IsCubicWithMode(key, YFCURVE_TANGEANT_AUTO) || IsCubicWithMode(key, YFCURVE_TANGEANT_AUTO_BREAK);
}

// Reading 'a' or 'd' drops the previous key's next-left weight, which is this key's left one.
bool LeftSideWeighted(const YFCurve& curve, int i)
{
    if (i <= 0) return false;
    const YFCurveKey* previous = curve.KeyGetPtr(i - 1);
    return IsCubic(previous) && (previous->GetTangeantWeightMode() & YFCURVE_WEIGHTED_NEXT_LEFT) != 0;
}

// A cubic key of no mode the table holds (a bare break, none): it goes as a user key of its slopes.
bool IsUnlisted(const YFCurveKey* key)
{
    const unsigned mode = key->GetTangeantMode();
    return IsCubic(key) && mode != YFCURVE_TANGEANT_AUTO && mode != YFCURVE_TANGEANT_AUTO_BREAK &&
           mode != YFCURVE_TANGEANT_TCB && mode != YFCURVE_TANGEANT_USER && mode != YFCURVE_TANGEANT_USER_BREAK;
}

bool IsTcb(const YFCurveKey* key)
{
    return IsCubicWithMode(key, YFCURVE_TANGEANT_TCB);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Keys the form cannot hold as they are

YFCurveSlopeKeys::YFCurveSlopeKeys(const YFCurve& curve, bool version5Form)
    : mCurve(curve), mVersion5Form(version5Form)
{
}

YFCurveSlopeKeys::EWhy YFCurveSlopeKeys::Own(int i) const
{
    const YFCurveKey* key = mCurve.KeyGetPtr(i);
    if (IsUnlisted(key)) return eBareBreak;
    if (mVersion5Form && mCurve.KeyStoredWithSlopesInVersion5(i)) return eAutoInVersion5;
    // A TCB key has no weights in the file: a weighted left side after it needs the key's slopes.
    if (IsTcb(key) && i + 1 < mCurve.KeyGetCount() &&
        (key->GetTangeantWeightMode() & YFCURVE_WEIGHTED_NEXT_LEFT))
        return eTcb;
    return eNone;
}

YFCurveSlopeKeys::EWhy YFCurveSlopeKeys::Why(int i)
{
    if (i < 0 || i >= mCurve.KeyGetCount()) return eNone;
    if (!IsTcb(mCurve.KeyGetPtr(i))) return Own(i);
    // A key after a TCB key reads its left side from the TCB key's values when it is a user key:
    // a TCB key before a key written with slopes goes with slopes too, and so the whole run of TCB
    // keys before it. The run's answer is kept for the keys of the run that follow.
    if (i < mRunFrom || i > mRunStop)
    {
        const int n = mCurve.KeyGetCount();
        mRunFrom = i;
        mRunStop = i;
        while (mRunStop < n && IsTcb(mCurve.KeyGetPtr(mRunStop)) && Own(mRunStop) == eNone)
            ++mRunStop;
        mRunStored = mRunStop < n && Own(mRunStop) != eNone;
    }
    return mRunStored ? eTcb : eNone;
}

float YFCurveSlopeKeys::NextLeftSlot(int i, float kept)
{
    const int n = mCurve.KeyGetCount();
    YFCurve& curve = const_cast<YFCurve&>(mCurve);
    if (Stored(i))
    {
        // A key written with slopes reads its next key's left side from its slot 1 unless that key
        // is an auto key, which reads its own left auto value there whatever the key before it.
        if (i + 1 >= n) return 0.0f;
        const YFCurveKey* next = mCurve.KeyGetPtr(i + 1);
        if (IsAuto(next) && !Stored(i + 1)) return mCurve.KeyGetPtr(i)->GetDataDouble(eNEXT_LEFT_SLOPE);
        return curve.KeyGetLeftDerivative(i + 1);
    }
    if (i + 1 < n && Stored(i + 1)) return curve.KeyGetLeftDerivative(i + 1);
    return kept;
}

std::string YFCurveStoreChanges(const YFCurve& curve, bool version5Form)
{
    YFCurveSlopeKeys slopeKeys(curve, version5Form);
    int counts[4] = {0, 0, 0, 0};
    int velocities = 0;
    for (int i = 0; i < curve.KeyGetCount(); ++i)
    {
        ++counts[slopeKeys.Why(i)];
        if (curve.KeyIsRightTangeantVelocity(i) || curve.KeyIsLeftTangeantVelocity(i)) ++velocities;
    }
    static const char* const kinds[4] = {"", " keys of a bare break",
                                         " auto keys with a right auto value or a weighted left side",
                                         " TCB keys before a weighted left side (or before such a key)"};
    std::string said;
    for (int why = YFCurveSlopeKeys::eBareBreak; why <= YFCurveSlopeKeys::eTcb; ++why)
        if (counts[why] > 0) said += (said.empty() ? "" : ", ") + std::to_string(counts[why]) + kinds[why];
    if (!said.empty()) said += " written as user keys of their slopes";
    if (velocities > 0)
        said += (said.empty() ? "" : "; ") + std::string("the tangent velocities of ") +
                std::to_string(velocities) + " keys left out (the file holds none)";
    return said.empty() ? said : said + ": the curve keeps its values";
}

namespace
{

// The weight letter and weights of a key written with slopes: the weights its sides have (a TCB
// key's flags and slots hold none, or its bias).
void WriteSideWeights(YRyx& file, YFCurve& curve, int i)
{
    const bool right = curve.KeyIsRightTangeantWeighted(i) != 0;
    const bool left = i + 1 < curve.KeyGetCount() && curve.KeyIsLeftTangeantWeighted(i + 1) != 0;
    file.FieldWriteCH(right && left ? 'a' : right ? 'r' : left ? 'l' : 'n');
    if (right) file.FieldWriteD(curve.KeyGetRightTangeantWeight(i));
    if (left) file.FieldWriteD(curve.KeyGetLeftTangeantWeight(i + 1));
}

// The tangent group of cubic key i.
void WriteTangent(YRyx& file, YFCurve& curve, int i, bool version5Form, YFCurveSlopeKeys& slopeKeys)
{
    const YFCurveKey* key = curve.KeyGetPtr(i);
    const unsigned mode = key->GetTangeantMode();
    if (slopeKeys.Stored(i))
    {
        // A key the form cannot hold goes as a user key of the slopes it has (with a break, a TCB
        // key's two sides apart), and the keys on either side of it give their sides as slopes:
        // the curve keeps its values.
        file.FieldWriteCH(key->GetBreak() || mode == YFCURVE_TANGEANT_TCB ? 'b' : 's');
        file.FieldWriteD(curve.KeyGetRightDerivative(i));
        file.FieldWriteD(slopeKeys.NextLeftSlot(i, 0.0f));
        WriteSideWeights(file, curve, i);
        return;
    }
    const auto slots = [&](char letter, float nextLeft)
    {
        file.FieldWriteCH(letter);
        file.FieldWriteD(key->GetDataDouble(eRIGHT_SLOPE));
        file.FieldWriteD(nextLeft);
        WriteWeightGroup(file, key);
    };
    const bool weighted = key->GetTangeantWeightMode() != 0;
    const float nextLeft = slopeKeys.NextLeftSlot(i, key->GetDataDouble(eNEXT_LEFT_SLOPE));
    switch (mode)
    {
    case YFCURVE_TANGEANT_AUTO:
    case YFCURVE_TANGEANT_AUTO_BREAK:
        if (!version5Form)
        {
            // 'a' carries no weights and drops those of the key's left side.
            if (key->GetDataDouble(eRIGHT_AUTO) == 0.0f && nextLeft == 0.0f && !weighted &&
                !LeftSideWeighted(curve, i))
                file.FieldWriteCH('a');
            else
                slots(mode == YFCURVE_TANGEANT_AUTO ? 'p' : 'q', nextLeft);
            return;
        }
        // The older readers know auto keys only as 'a' and 'd' (no right auto value): any other
        // auto key goes with slopes (above).
        if (nextLeft != 0.0f || weighted)
        {
            file.FieldWriteCH('d');
            file.FieldWriteD(nextLeft);
            WriteWeightGroup(file, key);
        }
        else
        {
            file.FieldWriteCH('a');
        }
        return;
    case YFCURVE_TANGEANT_TCB:
        file.FieldWriteCH('t');
        file.FieldWriteD(key->GetDataFloat(eTCB_TENSION));
        file.FieldWriteD(key->GetDataFloat(eTCB_CONTINUITY));
        file.FieldWriteD(key->GetDataFloat(eTCB_BIAS));
        return;
    default:
        slots(mode == YFCURVE_TANGEANT_USER ? 's' : 'b', nextLeft);
        return;
    }
}

void WriteKey(YRyx& file, YFCurve& curve, int i, bool version5Form, YFCurveSlopeKeys& slopeKeys)
{
    const YFCurveKey* key = curve.KeyGetPtr(i);
    file.FieldWriteT(key->GetTime());
    file.FieldWriteD(key->GetValueD());
    switch (key->GetInterpolation())
    {
    case YFCURVE_INTERPOLATION_CONSTANT:
        file.FieldWriteCH('C');
        file.FieldWriteCH(key->GetConstantMode() == YFCURVE_CONSTANT_NEXT ? 'n' : 's');
        return;
    case YFCURVE_INTERPOLATION_LINEAR:
        file.FieldWriteCH('L');
        return;
    case YFCURVE_INTERPOLATION_CUBIC:
        file.FieldWriteCH('U');
        WriteTangent(file, curve, i, version5Form, slopeKeys);
        return;
    default:
        return;
    }
}

// Reads the keys of an open "Key" field into keys 0 .. count - 1, whose pages exist. The key
// version selects the older formats. Indices of keys that cannot be read go to drops.
class KeyReader
{
public:
    KeyReader(YRyx& file, YFCurve& curve, int version)
        : mValues(file), mCurve(curve), mVersion(version), mBinary(file.IsBinary()), mTimeType(mValues.Type())
    {
    }

    void Read(int count, std::vector<int>& drops)
    {
        bool haveKept = false;
        YTime lastKept;
        bool previousB = false;
        for (int i = 0; i < count; ++i)
        {
            bool marked = false;
            char letter = 0;
            ReadKey(i, previousB, marked, letter);
            const YTime time = mCurve.KeyGetTime(i);
            // Against the last key kept: a dropped key neither makes nor breaks the order.
            if (haveKept && !(time > lastKept)) marked = true;
            if (marked)
            {
                drops.push_back(i);
            }
            else
            {
                lastKept = time;
                haveKept = true;
            }
            previousB = letter == 'B';
        }
    }

private:
    // Whether the next value has the type; ASCII values carry no type and always pass.
    bool NextIs(char type) const { return !mBinary || mValues.Type() == type; }
    float ReadFloat() { return static_cast<float>(mValues.D()); }

    void ReadKey(int i, bool previousB, bool& marked, char& letter)
    {
        YFCurveKey* key = mCurve.KeyGetPtr(i);
        YFCurveKey* previous = i > 0 ? mCurve.KeyGetPtr(i - 1) : nullptr;
        key->SetTangeantVisibility(0);
        key->SetSelected(false);
        key->SetTangeantWeightMode(0, YFCURVE_WEIGHTED_MASK);
        key->SetDefaultWeightsAndVelocities();

        // Surplus values of the key before are skipped, so that they do not shift this one. The
        // type the skip stopped at is the next value's: it is not asked for again.
        char next = 0;
        if (mBinary)
        {
            next = mValues.Type();
            while (next != mTimeType && mValues.Remain() > 0)
            {
                mValues.T();
                next = mValues.Type();
            }
        }

        YTime time = YTime::kPlusInfinity;
        if (!mBinary || next == mTimeType)
        {
            time = mValues.T();
            if (time < YTime::kMinusInfinity) marked = true;
        }
        else
        {
            marked = true;
        }
        key->SetTime(time);

        double value = 0.0;
        next = mBinary ? mValues.Type() : 0;
        if (!mBinary || next == 'D' || next == 'F')
            value = mValues.D();
        else
            marked = true;
        key->SetValue(value);

        if (NextIs('C'))
            letter = mValues.CH();
        else
            marked = true;

        switch (letter)
        {
        case 'A':
        case 'C':
        case 'Z':
            key->SetInterpolation(YFCURVE_INTERPOLATION_CONSTANT);
            ReadConstantOrLinear(i, key, previous);
            return;
        case 'L':
            key->SetInterpolation(YFCURVE_INTERPOLATION_LINEAR);
            ReadConstantOrLinear(i, key, previous);
            return;
        case 'U':
            key->SetInterpolation(YFCURVE_INTERPOLATION_CUBIC);
            if (!ReadTangent(i, key, previous)) marked = true;
            return;
        case 'B':
        case 'H':
        case 'I':
        case 'O':
        case 'R':
        case 'T':
            key->SetInterpolation(YFCURVE_INTERPOLATION_CUBIC);
            ReadOldTangent(letter, key, previous, previousB);
            return;
        default:
            marked = true;
            return;
        }
    }

    void ReadConstantOrLinear(int i, YFCurveKey* key, YFCurveKey* previous)
    {
        if (key->GetInterpolation() == YFCURVE_INTERPOLATION_CONSTANT)
        {
            unsigned mode = YFCURVE_CONSTANT_STANDARD;
            if (mVersion > 4003 && NextIs('C') && mValues.CH() == 'n') mode = YFCURVE_CONSTANT_NEXT;
            key->SetConstantMode(mode);
        }
        if (mVersion <= 4003 && previous && IsCubic(previous) &&
            (previous->GetTangeantMode() & YFCURVE_TANGEANT_AUTO) != 0)
            mCurve.KeySetLeftAuto(i, 100.0f);
    }

    void ClearNextLeftWeight(YFCurveKey* previous)
    {
        // A TCB key has no weights: the slot holds part of its bias.
        if (IsCubicWithMode(previous, YFCURVE_TANGEANT_TCB)) return;
        previous->SetTangeantWeightMode(0, YFCURVE_WEIGHTED_NEXT_LEFT);
        previous->SetDataDouble(eNEXT_LEFT_WEIGHT, YFCURVE_DEFAULT_WEIGHT);
    }

    void ReadSlots(YFCurveKey* key)
    {
        key->SetDataDouble(eRIGHT_SLOPE, ReadFloat());
        key->SetDataDouble(eNEXT_LEFT_SLOPE, ReadFloat());
    }

    void ReadTcb(YFCurveKey* key)
    {
        key->SetTangeantMode(YFCURVE_TANGEANT_TCB);
        key->SetDataFloat(eTCB_TENSION, ReadFloat());
        key->SetDataFloat(eTCB_CONTINUITY, ReadFloat());
        key->SetDataFloat(eTCB_BIAS, ReadFloat());
    }

    void ReadWeightGroup(YFCurveKey* key)
    {
        const char letter = mValues.CH();
        const unsigned weights = letter == 'r'   ? YFCURVE_WEIGHTED_RIGHT
                                 : letter == 'l' ? YFCURVE_WEIGHTED_NEXT_LEFT
                                 : letter == 'a' ? YFCURVE_WEIGHTED_MASK
                                                 : 0u;
        key->SetTangeantWeightMode(weights, YFCURVE_WEIGHTED_MASK);
        if (weights & YFCURVE_WEIGHTED_RIGHT) key->SetDataDouble(eRIGHT_WEIGHT, ReadFloat());
        if (weights & YFCURVE_WEIGHTED_NEXT_LEFT) key->SetDataDouble(eNEXT_LEFT_WEIGHT, ReadFloat());
    }

    // The tangent group of a 'U' key; false for a tangent letter outside the table.
    bool ReadTangent(int i, YFCurveKey* key, YFCurveKey* previous)
    {
        char letter = 'a';
        if (NextIs('C')) letter = YAsciiToLower(mValues.CH());
        bool weightGroup = false;
        // ASCII case only: a host's locale neither changes the letters nor costs a call per key.
        switch (letter)
        {
        case 'a':
            key->SetTangeantMode(YFCURVE_TANGEANT_AUTO);
            if (mVersion > 4001 && previous) ClearNextLeftWeight(previous);
            key->SetDataDouble(eNEXT_LEFT_AUTO, 0.0f);
            key->SetDataDouble(eRIGHT_AUTO,
                               mVersion <= 4003 && previous &&
                                       previous->GetInterpolation() == YFCURVE_INTERPOLATION_LINEAR
                                   ? -100.0f
                                   : 0.0f);
            if (mVersion <= 4003 && previous && IsCubic(previous) &&
                (previous->GetTangeantMode() & YFCURVE_TANGEANT_USER) != 0)
                previous->SetDataDouble(eNEXT_LEFT_SLOPE, 0.0f);
            if (mVersion == 4000) key->SetDataDouble(eNEXT_LEFT_AUTO, ReadFloat());
            break;
        case 'd':
            key->SetTangeantMode(YFCURVE_TANGEANT_AUTO);
            key->SetDataDouble(eNEXT_LEFT_AUTO, ReadFloat());
            key->SetDataDouble(eRIGHT_AUTO, 0.0f);
            if (mVersion > 4001)
            {
                weightGroup = true;
                if (previous) ClearNextLeftWeight(previous);
            }
            break;
        case 's':
        case 'b':
            key->SetTangeantMode(letter == 's'
                                     ? YFCURVE_TANGEANT_USER
                                     : YFCURVE_TANGEANT_USER_BREAK);
            ReadSlots(key);
            if (mVersion <= 3999 && previous && IsCubicWithMode(previous, YFCURVE_TANGEANT_AUTO))
                previous->SetDataDouble(eNEXT_LEFT_SLOPE, key->GetDataDouble(eRIGHT_SLOPE));
            weightGroup = mVersion > 4001;
            break;
        case 'q':
            key->SetTangeantMode(YFCURVE_TANGEANT_AUTO_BREAK);
            ReadSlots(key);
            weightGroup = true;
            break;
        case 'p':
            key->SetTangeantMode(YFCURVE_TANGEANT_AUTO);
            ReadSlots(key);
            if (previous && std::fabs(mCurve.KeyGetLeftAuto(i) + mCurve.KeyGetRightAuto(i)) > 0.001)
                key->SetTangeantMode(YFCURVE_TANGEANT_AUTO_BREAK);
            weightGroup = true;
            break;
        case 't':
            ReadTcb(key);
            break;
        default:
            return false;
        }
        if (weightGroup) ReadWeightGroup(key);
        return true;
    }

    // The cubic keys of the oldest files: handle values that the key after converts to slopes.
    void ReadOldTangent(char letter, YFCurveKey* key, YFCurveKey* previous, bool previousB)
    {
        const auto toPrevious = [&](float value)
        {
            if (previous && previous->GetTangeantMode() != YFCURVE_TANGEANT_TCB)
                previous->SetDataDouble(eNEXT_LEFT_SLOPE, value);
        };
        if (letter == 'T')
        {
            ReadTcb(key);
        }
        else
        {
            const char kind = mValues.CH();
            if (kind == 'A' || kind == 'a')
            {
                key->SetTangeantMode(YFCURVE_TANGEANT_AUTO);
            }
            else if (kind == 'B' || kind == 'b')
            {
                key->SetTangeantMode(YFCURVE_TANGEANT_USER_BREAK);
                toPrevious(ReadFloat());
                key->SetDataDouble(eRIGHT_SLOPE, ReadFloat());
            }
            else
            {
                key->SetTangeantMode(YFCURVE_TANGEANT_USER);
                const float slope = ReadFloat();
                toPrevious(slope);
                key->SetDataDouble(eRIGHT_SLOPE, slope);
            }
        }
        if (!previousB || !previous) return;
        const double dt = YTimeSecondsBetween(previous->GetTime(), key->GetTime());
        // Keys not in time order have no segment to measure: flat rather than infinite slopes.
        const bool segment = dt > 0.0;
        const double right = previous->GetDataDouble(eRIGHT_SLOPE) - previous->GetValue();
        const double left = previous->GetDataDouble(eNEXT_LEFT_SLOPE) - key->GetValue();
        previous->SetDataDouble(eRIGHT_SLOPE, segment ? static_cast<float>(right * 3.0 / dt) : 0.0f);
        previous->SetDataDouble(eNEXT_LEFT_SLOPE,
                                segment && letter == 'B' ? static_cast<float>(left * -3.0 / dt) : 0.0f);
    }

    // The values of "Key", taken in one run.
    YRyx::ValueRun mValues;
    YFCurve& mCurve;
    const int mVersion;
    const bool mBinary;
    const char mTimeType;
};

// Turns the keys of files older than key version 4000 into the tangent modes they stand for now.
void LegacyConversion(YFCurve& curve)
{
    const int n = curve.KeyGetCount();
    if (n == 0) return;
    const auto key = [&](int j) { return curve.KeyGetPtr(j); };
    const auto seconds = [&](int from, int to) { return YTimeSecondsBetween(key(from)->GetTime(), key(to)->GetTime()); };
    const auto setSlopes = [&](int j, unsigned mode, double right, double left)
    {
        key(j)->SetTangeantMode(mode);
        key(j)->SetDataDouble(eRIGHT_SLOPE, static_cast<float>(right));
        key(j)->SetDataDouble(eNEXT_LEFT_SLOPE, static_cast<float>(left));
    };

    key(n - 1)->SetInterpolation(YFCURVE_INTERPOLATION_CUBIC);
    key(n - 1)->SetTangeantMode(YFCURVE_TANGEANT_AUTO);

    for (int j = n - 1; j > 0; --j)
    {
        YFCurveKey* k = key(j);
        const YFCurveKey* p = key(j - 1);
        const bool previousTcb = IsCubicWithMode(p, YFCURVE_TANGEANT_TCB);
        if (IsCubicWithMode(k, YFCURVE_TANGEANT_USER))
        {
            if (previousTcb) k->SetTangeantMode(YFCURVE_TANGEANT_USER_BREAK);
        }
        else if (k->GetInterpolation() == YFCURVE_INTERPOLATION_LINEAR)
        {
            if (!previousTcb) continue;
            const double s = curve.KeyGetRightDerivative(j);
            k->SetInterpolation(YFCURVE_INTERPOLATION_CUBIC);
            setSlopes(j, YFCURVE_TANGEANT_USER_BREAK, s, s);
        }
        else if (IsCubicWithMode(k, YFCURVE_TANGEANT_AUTO))
        {
            double nextSlope = 0.0;
            if (j + 1 == n - 1)
                nextSlope = (key(j + 1)->GetValue() - k->GetValue()) / seconds(j, j + 1);
            else if (j + 1 < n)
                nextSlope = curve.KeyGetRightDerivative(j + 1);
            if (IsCubicUserOrUserBreak(p))
            {
                setSlopes(j, YFCURVE_TANGEANT_USER, p->GetDataDouble(eNEXT_LEFT_SLOPE), nextSlope);
            }
            else if (previousTcb)
            {
                k->SetTangeantMode(YFCURVE_TANGEANT_TCB);
                for (EYFCurveDataIndex d : {eTCB_TENSION, eTCB_CONTINUITY, eTCB_BIAS})
                    k->SetDataFloat(d, p->GetDataFloat(d));
                if (j + 1 < n) setSlopes(j + 1, YFCURVE_TANGEANT_USER, curve.KeyGetLeftDerivative(j), nextSlope);
            }
            else if (p->GetInterpolation() == YFCURVE_INTERPOLATION_CONSTANT)
            {
                setSlopes(j, YFCURVE_TANGEANT_USER, 0.0, nextSlope);
            }
        }
    }

    for (int j = 0; j + 1 < n; ++j)
    {
        if (!IsCubicWithMode(key(j), YFCURVE_TANGEANT_AUTO) || IsCubicWithMode(key(j + 1), YFCURVE_TANGEANT_AUTO))
            continue;
        const double r = curve.KeyGetRightDerivative(j);
        const double s = curve.KeyGetRightDerivative(j + 1);
        setSlopes(j, YFCURVE_TANGEANT_USER, r, s);
    }

    for (int j = n - 1; j >= 1; --j)
    {
        const YFCurveKey* k = key(j);
        if (!IsCubicWithMode(k, YFCURVE_TANGEANT_TCB) || !IsCubicUserOrUserBreak(key(j - 1))) continue;
        const double r = curve.KeyGetRightDerivative(j);
        double l = curve.KeyGetLeftDerivative(j + 1);
        if (j + 1 < n && !IsCubicWithMode(key(j + 1), YFCURVE_TANGEANT_TCB))
        {
            const double t = k->GetDataFloat(eTCB_TENSION);
            const double c = k->GetDataFloat(eTCB_CONTINUITY);
            const double b = k->GetDataFloat(eTCB_BIAS);
            const double y0 = k->GetValue();
            const double y1 = key(j + 1)->GetValue();
            const double in = (1.0 + b) * (1.0 - c) * (y1 - y0) / seconds(j, j + 1);
            if (j + 2 < n)
            {
                const double y2 = key(j + 2)->GetValue();
                l = 0.5 * (1.0 - t) * (in + (1.0 + c) * (1.0 - b) * (y2 - y1) / seconds(j + 1, j + 2));
            }
            else
            {
                l = (1.0 - t) * in;
            }
        }
        setSlopes(j, YFCURVE_TANGEANT_USER_BREAK, r, l);
    }
}

// Reads an extrapolation block into mode and count; a field without a block changes nothing.
bool ReadExtrapolation(YRyx& file, const char* name, unsigned& mode, int& count)
{
    if (!file.FieldReadBegin(name)) return false;
    const bool block = file.FieldReadBlockBegin();
    if (block)
    {
        mode = ExtrapolationMode(file.FieldReadCH("Type", '0'));
        count = file.FieldReadI("Repetition", 0);
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
    return block;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Writing

bool YFCurve::KeyStoredWithSlopesInVersion5(int index) const
{
    if (index < 0 || index >= mKeyCount) return false;
    const YFCurveKey* key = KeyGetPtr(index);
    return IsAuto(key) && (key->GetDataDouble(eRIGHT_AUTO) != 0.0f || LeftSideWeighted(*this, index));
}

bool YFCurve::RyxStore(YRyx* file, bool defaultsOnly, bool withColor, bool version5Form)
{
    if (!file) return false;
    file->FieldWriteBegin("Default");
    file->FieldWriteD(mValue);
    file->FieldWriteEnd();
    if (defaultsOnly) return false;
    const int count = mKeyCount;
    if (count > 0)
    {
        file->FieldWriteBegin("KeyVer");
        file->FieldWriteI(kKeyVersion);
        file->FieldWriteEnd();
        file->FieldWriteBegin("KeyCount");
        file->FieldWriteI(count);
        file->FieldWriteEnd();
        file->FieldWriteBegin("Key");
        YFCurveSlopeKeys slopeKeys(*this, version5Form);
        for (int i = 0; i < count; ++i)
            WriteKey(*file, *this, i, version5Form, slopeKeys);
        file->FieldWriteEnd();
        WriteExtrapolation(*file, "Pre-Extrapolation", mPreExtrapolation, mPreExtrapolationCount);
        WriteExtrapolation(*file, "Post-Extrapolation", mPostExtrapolation, mPostExtrapolationCount);
    }
    if (withColor)
    {
        file->FieldWriteBegin("Color");
        for (float component : mColor)
            file->FieldWriteD(component);
        file->FieldWriteEnd();
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Reading

bool YFCurve::RyxRetrieve(YRyx* file, bool defaultsOnly, bool withColor)
{
    if (!file || !file->FieldReadBegin("Default")) return true;
    RyxInternalRetrieve(file, defaultsOnly, withColor);
    return false;
}

bool YFCurve::RyxInternalRetrieve(YRyx* file, bool defaultsOnly, bool withColor)
{
    if (!file) return false;
    // Listeners hear of the changes below and may destroy the curve meanwhile.
    Hold hold(this);
    const double defaultValue = file->FieldReadD();
    file->FieldReadEnd();
    KeyClear();
    SetValue(defaultValue);
    if (defaultsOnly) return false;

    const int version = file->FieldReadI("KeyVer", 0);
    int count = file->FieldReadI("KeyCount", 0);
    std::vector<int> drops;
    // No key without "Key", and never more keys than its values can hold: the count cannot make
    // the reader allocate beyond what the file carries.
    if (count > 0 && file->FieldReadBegin("Key"))
    {
        count = std::min(count, file->FieldReadGetRemain() / kLeastValuesPerKey);
        if (count > 0)
        {
            const bool room = KeyModifyBegin(count);
            KeyModifyEnd(count);
            // Memory refused fails the read, as any allocation of it does.
            if (!KeyModifyBegin(count) || !room)
            {
                KeyModifyEnd(0);
                throw std::bad_alloc();
            }
            // A listener may have taken keys away: only keys whose pages exist are filled.
            count = std::min(count, AllocatedKeys());
            KeyReader(*file, *this, version).Read(count, drops);
            file->FieldReadEnd();
            KeyModifyEnd(count);
        }
        else
        {
            file->FieldReadEnd();
        }
    }
    else
    {
        count = 0;
    }

    if (count > 0)
    {
        unsigned mode = 0;
        int repetitions = 0;
        if (ReadExtrapolation(*file, "Pre-Extrapolation", mode, repetitions))
        {
            SetPreExtrapolation(mode);
            SetPreExtrapolationCount(static_cast<unsigned long>(static_cast<std::uint32_t>(repetitions)));
        }
        if (ReadExtrapolation(*file, "Post-Extrapolation", mode, repetitions))
        {
            SetPostExtrapolation(mode);
            SetPostExtrapolationCount(static_cast<unsigned long>(static_cast<std::uint32_t>(repetitions)));
        }
    }
    if (withColor && file->FieldReadBegin("Color"))
    {
        float color[3];
        for (float& component : color)
            component = static_cast<float>(file->FieldReadD());
        file->FieldReadEnd();
        SetColor(color);
    }
    KeyRemoveSorted(drops);
    if (version <= 3999) LegacyConversion(*this);
    return false;
}

void YFCurve::KeyRemoveSorted(const std::vector<int>& indices)
{
    if (indices.empty()) return;
    Hold hold(this);
    KeyModifyBegin();
    // Removing a key reads and rewrites only the keys just around it: the keys further up wait
    // aside (highest first) while the count is cut short, and return after the last removal.
    constexpr int kNeighbours = 8;
    std::vector<YFCurveKey> aside;
    int live = mKeyCount;
    for (auto it = indices.rbegin(); it != indices.rend(); ++it)
    {
        const int index = *it;
        if (index < 0 || index >= live) continue;
        while (live > index + kNeighbours + 1)
            aside.push_back(*KeyGetPtr(--live));
        mKeyCount = live;
        KeyRemove(index);
        live = mKeyCount;
    }
    for (auto it = aside.rbegin(); it != aside.rend(); ++it)
        *KeyGetPtr(live++) = *it;
    mKeyCount = live;
    KeyModifyEnd();
}

YFCurve* YFCurveCreate(YRyx* file, YFCurve* curve, bool defaultsOnly, bool withColor)
{
    if (!file || !file->FieldReadBegin("Default")) return nullptr;
    if (!curve) curve = YFCurveCreate();
    YFCurve::Hold hold(curve);
    curve->KeyClear();
    curve->RyxInternalRetrieve(file, defaultsOnly, withColor);
    return curve;
}

YFCurve* YFCurveCreate(YRyx* file, bool defaultsOnly, bool withColor)
{
    return YFCurveCreate(file, nullptr, defaultsOnly, withColor);
}

} // namespace ryxsdk_600
