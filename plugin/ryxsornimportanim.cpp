// The import's animation pass: SDK curves carried into host animation curves (keys, tangent types,
// tangents and weights, or samples for curves holding TCB keys), with the decisions on driven and
// locked attributes, and curves through a change of unit that is not a factor; the transform, pivot,
// limit, rotation-order and visibility steps of every node, the light and camera channels, and the
// materials' channels on their shaders.
#include "plugin/ryxsornimportanim.h"

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurveutils.h"
#include "foundation/yhelpers.h"
#include "foundation/ymathutils.h"
#include "foundation/ryxlogfile.h"
#include "geometry/yryxmaterial.h"
#include "plugin/ryxsorndialog.h"
#include "plugin/ryxsornimport.h"
#include "plugin/ryxsornmaterialchannels.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/ryxsornutility.h"
#include "plugin/ryxsornwalk.h"
#include "plugin/sornutility.h"
#include "scene/yryxcamera.h"
#include "scene/yryxnodeattribute.h"
#include "scene/yryxnodelimits.h"
#include "scene/yryxtakenode.h"
#include "sornapi/hdgmodifier.h"
#include "sornapi/hfnlight.h"
#include "sornapi/hglobal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

RyxSornUserParams* AnimParams()
{
    return RyxSornUserParams::Instance();
}

bool AnimShowUI()
{
    return AnimParams()->GetBoolParam(RyxSornUserParams::kImportShowUI);
}

bool IsHundred(float value)
{
    return std::fabs(static_cast<double>(value) - 100.0) <= 2.220446049250313e-16;
}

template <class T>
T Truncate(double value)
{
    if (std::isnan(value)) return T(0);
    if (value <= double(std::numeric_limits<T>::lowest()) || value >= double(std::numeric_limits<T>::max()))
        return T(0);
    return T(value);
}

// Shortest text that reads back as the same double.
std::string Number(double value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string Bare(const YRyxNode* node)
{
    std::string name = node->GetName();
    const std::size_t at = name.rfind("::");
    return at == std::string::npos ? name : name.substr(at + 2);
}

// Rotation blocks of two X, Y, Z Euler triples (degrees) differ by more than 1e-6 somewhere.
bool RotationsDiffer(const HPoint& host, const YRyxVector4& sdk)
{
    double a[16];
    double b[16];
    YmIJKtoR(a, host.x, host.y, host.z, 0);
    YmIJKtoR(b, sdk.mData[0], sdk.mData[1], sdk.mData[2], 0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (std::fabs(a[r * 4 + c] - b[r * 4 + c]) > 1e-6) return true;
    return false;
}

HPoint Point(const YRyxVector4& v)
{
    return HPoint(v.mData[0], v.mData[1], v.mData[2]);
}

// The host's rotation-order code of the node's destination set; 0 for spheric or unknown orders.
int HostRotationOrder(RyxSornNode* node)
{
    ERotationOrder order = eEulerXYZ;
    node->GetRotationOrder(YRyxNode::eDestinationSet, order);
    static const int kHostOrder[6] = {1, 4, 2, 5, 3, 6};
    const int sdk = static_cast<int>(order);
    return sdk >= 0 && sdk <= 5 ? kHostOrder[sdk] : 0;
}

HDagPath* ValidPath(RyxSornNode* node)
{
    HDagPath* path = node->GetDagPath();
    return path && path->isValid() ? path : nullptr;
}

// The name of the first plug that feeds the plug ("" for none).
std::string SourceName(const HPlug& plug)
{
    HPlugArray sources;
    if (!plug.connectedTo(sources, true, false) || sources.length() == 0) return "";
    return sources[0].info().asChar();
}


} // namespace

std::string RyxSornImport::DriverOf(const HFnAnimCurve& curve)
{
    HStatus status;
    const HObject object = curve.object(&status);
    const HFnDependencyNode node(object, &status);
    if (!status) return "";
    const HPlug input = node.findPlug(HString("input"), &status);
    return status ? SourceName(input) : "";
}

namespace
{
// The plug the curve drives, by its name, for the log; the curve's own name when it drives none.
std::string DrivenName(const HFnAnimCurve& curve)
{
    HStatus status;
    const HFnDependencyNode node(curve.object(&status), &status);
    if (!status) return "";
    const HPlug output = node.findPlug(HString("output"), &status);
    HPlugArray destinations;
    if (status && output.connectedTo(destinations, false, true) && destinations.length() > 0)
        return destinations[0].info().asChar();
    return node.name().asChar();
}
} // namespace

bool HasWeightedTangent(YFCurve* curve)
{
    if (!curve) return false;
    for (int i = 0; i < curve->KeyGetCount(); ++i)
        if (curve->KeyIsLeftTangeantWeighted(i) || curve->KeyIsRightTangeantWeighted(i)) return true;
    return false;
}

// --- field of view to focal length ---

RyxFOVToFocalLengthModifier::RyxFOVToFocalLengthModifier(const YRyxCamera& camera)
    : mApertureWidth(camera.GetApertureWidth() * 25.4), mApertureHeight(camera.GetApertureHeight() * 25.4),
      mSqueezeRatio(camera.GetSqueezeRatio()), mApertureMode(static_cast<int>(camera.GetApertureMode()))
{
}

double RyxFOVToFocalLengthModifier::Modify(double value)
{
    if (value == 0.0) return 0.0;
    const double half = value * 0.008726646259971648;
    if (mApertureMode == 2) return mApertureHeight * 0.5 / std::tan(half);
    return mApertureWidth * mSqueezeRatio * 0.5 / std::tan(half);
}

double RyxFOVToFocalLengthModifier::FocalLengthSlope(double fieldOfView) const
{
    const double aperture = mApertureMode == 2 ? mApertureHeight : mApertureWidth * mSqueezeRatio;
    const double sine = std::sin(fieldOfView * 0.008726646259971648);
    return -aperture * 0.5 * 0.008726646259971648 / (sine * sine);
}

double RyxFOVToFocalLengthModifier::FieldOfView(double focalLength) const
{
    const double aperture = mApertureMode == 2 ? mApertureHeight : mApertureWidth * mSqueezeRatio;
    return 2.0 * std::atan(aperture / (2.0 * focalLength)) * kRadToDeg;
}

float RyxFOVToFocalLengthModifier::Modify(float value)
{
    return static_cast<float>(Modify(static_cast<double>(value)));
}

int RyxFOVToFocalLengthModifier::Modify(int value)
{
    return Truncate<int>(Modify(static_cast<double>(value)));
}

long RyxFOVToFocalLengthModifier::Modify(long value)
{
    return Truncate<long>(Modify(static_cast<double>(value)));
}

unsigned int RyxFOVToFocalLengthModifier::Modify(unsigned int value)
{
    return Truncate<unsigned int>(Modify(static_cast<double>(value)));
}

// --- curve transfer ---

HStatus RyxSornImport::SetSornCurve(const HFnDependencyNode& node, const char* attribute, YFCurve* curve,
                                    HFnAnimCurve::AnimCurveType type, double a, double b, HStatus& status)
{
    HPlug plug = node.findPlug(HString(attribute), &status);
    if (!status) return HStatus::kFailure;
    status = SetSornCurve(plug, curve, type, a, b);
    return status;
}

HStatus RyxSornImport::SetSornCurve(HPlug& plug, YFCurve* curve, HFnAnimCurve::AnimCurveType type, double a,
                                    double b)
{
    if (!curve) return HStatus::kFailure;
    const bool keys = curve->KeyGetCount() > 0;
    HStatus status;
    HFnAnimCurve animCurve(plug, &status);
    // A driven key reads its keys at its driver's values: the file's keys, which count time, go
    // into no such curve. Protected, it stays as it is; else it gives way to a curve of the file's
    // keys. Either way the log says so.
    const std::string driver = status && keys ? DriverOf(animCurve) : "";
    if (!driver.empty())
    {
        const std::string name = plug.info().asChar();
        if (AnimParams()->GetBoolParam(RyxSornUserParams::kProtectDrivenKeys))
        {
            Log((name + ": driven by " + driver +
                 "; kProtectDrivenKeys keeps its driven key, and the file's keys for it are not used.")
                    .c_str());
            return status;
        }
        Log((name + ": driven by " + driver +
             "; the file's keys replace its driven key, and its link to the driver is gone.")
                .c_str());
        HPlug output;
        HStatus found;
        const HFnDependencyNode curveNode(animCurve.object(), &found);
        if (found) output = curveNode.findPlug(HString("output"), &found);
        HPlugArray destinations;
        if (found) output.connectedTo(destinations, false, true);
        HDGModifier modifier;
        modifier.disconnect(output, plug);
        modifier.doIt();
        // a curve that drives nothing else goes with its link
        if (destinations.length() <= 1) HGlobal::deleteNode(animCurve.object());
        status = HStatus::kNotFound;
    }
    else if (keys && !status && plug.isDestination())
    {
        // fed by another plug: the connection stays, and the file's keys are not imported
        Log((std::string(plug.info().asChar()) + ": fed by " + SourceName(plug) +
             "; the connection stays, and the file's keys for it are not used.")
                .c_str());
        return HStatus::kFailure;
    }
    // a merge into a scene keyed before (another take of the file): the take keys nothing here, and
    // the scene's keys stay
    if (!keys && status && animCurve.numKeys() > 0)
        Log((std::string(plug.info().asChar()) + ": keyed in the scene and not in the take " +
             YQuotedName(m_takeName.ToChars(), m_takeName.GetLen()) + " of the file; its keys stay.")
                .c_str());
    if (!keys) status = HStatus::kNotFound;

    if (IsProtectedDrivenPlug(plug)) return status;

    if (status == HStatus::kSuccess)
    {
        if (keys) SetSornCurve(animCurve, curve, a, b, status);
        return HStatus::kSuccess;
    }
    if (!(status == HStatus::kNotFound)) return HStatus::kFailure;

    // Creates the curve and transfers the keys; false when the host refuses the curve.
    auto create = [&]() {
        HStatus made;
        animCurve.create(plug, type, &made);
        if (made) SetSornCurve(animCurve, curve, a, b, made);
        return static_cast<bool>(made);
    };
    if (keys && create()) return HStatus::kSuccess;

    status = HStatus::kSuccess;
    const bool locked = plug.isLocked(&status);
    if (!locked) return keys ? HStatus::kFailure : status;

    // the plug's name only for the message: making it costs a search of the host's names
    const std::string name = plug.name().asChar();
    const std::string what = keys ? "animation data." : "data.";
    Log((name + ": this attribute is locked. Cannot transfer " + what).c_str());
    if (!AnimShowUI()) mLockedAttributeAnswer = AnimParams()->GetBoolParam(RyxSornUserParams::kSetLockedAttrib) ? 2 : 0;
    if (mLockedAttributeAnswer == 1 && AnimShowUI())
    {
        RyxSorn3ButtonDialog dialog;
        dialog.Title("RYX import Warning");
        dialog.Message((name + ": this attribute is locked. Cannot transfer " + what +
                        "\\n\\nNOTE: Clicking 'Unlock All' or 'Keep All Locked' will silence this dialog\\n"
                        "      until the end of the import (the affected attributes will still be printed in "
                        "the log file).\\n")
                           .c_str());
        dialog.Button(0, " Unlock All ");
        dialog.Button(1, " Unlock ");
        dialog.Button(2, " Keep All Locked ");
        mLockedAttributeAnswer = dialog.Pop();
    }
    if (mLockedAttributeAnswer > 1) return status;

    HStatus unlocked = plug.setLocked(false);
    if (!unlocked) return unlocked;
    if (keys && create()) return HStatus::kSuccess;
    HStatus found;
    HPlug parent = plug.parent(&found);
    if (!found || parent.isNull()) return HStatus::kFailure;
    unlocked = parent.setLocked(false);
    if (!unlocked) return unlocked;
    if (!keys) return HStatus::kSuccess;
    return create() ? HStatus::kSuccess : HStatus::kFailure;
}

// Tangents go to the host as the export reads them: x in seconds, y in the curve's internal unit, so
// a slope or handle is only divided by the value divisor a; the slope divisor is not needed.
HStatus RyxSornImport::SetSornCurve(HFnAnimCurve& animCurve, YFCurve* curve, double a, double,
                                    const HStatus& status)
{
    if (!curve) return HStatus::kFailure;
    const int count = curve->KeyGetCount();
    if (count == 0)
    {
        if (!status) return HStatus::kSuccess;
        while (animCurve.numKeys() > 1)
            animCurve.remove(0);
        if (animCurve.numKeys() == 1)
        {
            animCurve.setTime(0, HTime(0.0, HTime::kSeconds));
            animCurve.setValue(0, curve->GetValueD());
        }
        return HStatus::kSuccess;
    }
    for (unsigned n = animCurve.numKeys(); n-- > 0;)
        animCurve.remove(n);

    const std::string name = DrivenName(animCurve);
    int counts[YFCurveUtils::eKIND_COUNT] = {};
    YFCurveUtils::GetInterpolationAndTangeantCount(*curve, counts);
    if (counts[YFCurveUtils::eCUBIC_TCB] > 0)
    {
        // Samples at the import rate, from the first key's period boundary to one period past the
        // last key; a rate too fine for one tick counts as unusable.
        const YTime period = ImportSamplingPeriod();
        const YTime first = curve->KeyGetTime(0);
        const YTime end = curve->KeyGetTime(count - 1) + period;
        int hint = 0;
        YTime from = RyxSornUtility::PeriodStart(first, period), to = from;
        for (YTime t = from; t < end; t = t + period)
        {
            HStatus added;
            animCurve.addKey(HTime(t.GetSecondDouble(), HTime::kSeconds), curve->Evaluate(t, &hint) / a,
                             HFnAnimCurve::kTangentGlobal, HFnAnimCurve::kTangentGlobal, &added);
            if (!added) return HStatus::kFailure;
            to = t;
        }
        Log((name + ": its TCB keys have no tangents of the host's, and the curve is resampled at " +
             Number(1.0 / period.GetSecondDouble()) + " keys per second from " +
             Number(from.GetSecondDouble()) + " s to " + Number(to.GetSecondDouble()) +
             " s: it keeps its values at those times, not between them.")
                .c_str());
        SetSornInfinities(animCurve, curve, name, from == first && to == curve->KeyGetTime(count - 1));
        return HStatus::kSuccess;
    }

    const bool weighted = HasWeightedTangent(curve);
    animCurve.setIsWeighted(weighted);
    int hint = 0;
    // the host key of each of the curve's keys: a constant key of "next" mode adds one of its own
    std::vector<unsigned> hostKeys(count, 0);
    int nextKeys = 0;
    for (int i = 0; i < count; ++i)
    {
        const YFCurveKey* key = curve->KeyGetPtr(i);
        const YTime time = key->GetTime();
        const double seconds = time.GetSecondDouble();
        const double value = RyxSornUtility::Unscale(key->GetValueD(), a);
        const unsigned interpolation = key->GetInterpolation();
        const unsigned mode = key->GetTangeantMode();
        const bool autoMode = mode == YFCURVE_TANGEANT_AUTO || mode == YFCURVE_TANGEANT_AUTO_BREAK;
        const bool firstKey = i == 0;
        const bool lastKey = i == count - 1 && count > 1;
        // the out side: the key's own segment; an auto value of 100 is the secant, any other the
        // host's smooth; a slope the key holds becomes a fixed tangent
        int outType = HFnAnimCurve::kTangentFixed;
        if (interpolation == YFCURVE_INTERPOLATION_CONSTANT)
            outType = HFnAnimCurve::kTangentStep;
        else if (interpolation == YFCURVE_INTERPOLATION_LINEAR)
            outType = HFnAnimCurve::kTangentLinear;
        else if (interpolation == YFCURVE_INTERPOLATION_CUBIC && autoMode)
            outType = IsHundred(curve->KeyGetRightAuto(i)) ? HFnAnimCurve::kTangentLinear
                                                           : HFnAnimCurve::kTangentSmooth;
        // the in side: the segment before, read as the curve reads it (through this key's mode when
        // it is cubic, else through the key before)
        int inType = HFnAnimCurve::kTangentSmooth;
        bool inAsOut = false;
        if (!firstKey)
        {
            const YFCurveKey* previous = curve->KeyGetPtr(i - 1);
            const unsigned before = previous->GetInterpolation();
            const unsigned previousMode = previous->GetTangeantMode();
            const bool autoLeft =
                interpolation == YFCURVE_INTERPOLATION_CUBIC
                    ? autoMode
                    : previousMode == YFCURVE_TANGEANT_AUTO || previousMode == YFCURVE_TANGEANT_AUTO_BREAK;
            if (before == YFCURVE_INTERPOLATION_LINEAR ||
                (before == YFCURVE_INTERPOLATION_CUBIC && autoLeft &&
                 IsHundred(static_cast<float>(previous->GetDataDouble(eNEXT_LEFT_AUTO)))))
                inType = HFnAnimCurve::kTangentLinear;
            else if (before == YFCURVE_INTERPOLATION_CUBIC && !autoLeft)
                inType = HFnAnimCurve::kTangentFixed;
            // after a step the side draws nothing: a key of slopes gets its out side's tangent there
            else if (before == YFCURVE_INTERPOLATION_CONSTANT &&
                     interpolation == YFCURVE_INTERPOLATION_CUBIC && !autoMode)
            {
                inType = HFnAnimCurve::kTangentFixed;
                inAsOut = true;
            }
        }
        if (firstKey) inType = outType;
        // the last key has no segment of its own: it takes its in side's type
        if (lastKey) outType = inType;

        HStatus added;
        const unsigned index = animCurve.addKey(HTime(seconds, HTime::kSeconds), value,
                                                static_cast<HFnAnimCurve::TangentType>(inType),
                                                static_cast<HFnAnimCurve::TangentType>(outType), &added);
        if (!added) return HStatus::kFailure;
        const bool broken = mode == YFCURVE_TANGEANT_BREAK || mode == YFCURVE_TANGEANT_USER_BREAK ||
                            mode == YFCURVE_TANGEANT_AUTO_BREAK;
        const bool lock = (!broken && inType == outType) || firstKey || i == count - 1;
        animCurve.setTangentsLocked(index, false);
        if (weighted) animCurve.setWeightsLocked(index, false);
        // fixed sides get the curve's derivative there, in double precision: a second trip reads
        // back the same slope
        for (const bool inSide : {true, false})
        {
            if ((inSide ? inType : outType) != HFnAnimCurve::kTangentFixed) continue;
            const bool left = inSide && !inAsOut;
            const double slope = (left ? curve->EvaluateLeftDerivative(time, &hint)
                                       : curve->EvaluateRightDerivative(time, &hint)) /
                                 a;
            double x = 0.0;
            if (!weighted)
                x = 1.0 / std::sqrt(1.0 + slope * slope);
            else
            {
                const double span =
                    inSide ? (i > 0 ? seconds - curve->KeyGetTime(i - 1).GetSecondDouble() : 0.0)
                           : (i + 1 < count ? curve->KeyGetTime(i + 1).GetSecondDouble() - seconds : 0.0);
                x = 3.0 *
                    (inSide ? curve->KeyGetLeftTangeantWeight(i) : curve->KeyGetRightTangeantWeight(i)) *
                    span;
                if (x == 0.0) x = 0.33;
            }
            animCurve.setTangent(index, x, slope * x, inSide);
        }
        animCurve.setTangentsLocked(index, lock);
        hostKeys[i] = index;
        // A constant key of "next" mode holds the next key's value from its own time on: a host step
        // holds its own value up to the next key, so a second step key one tick later holds the next
        // value (the key keeps its own value at its time, as the curve does).
        if (interpolation == YFCURVE_INTERPOLATION_CONSTANT &&
            key->GetConstantMode() == YFCURVE_CONSTANT_NEXT && i + 1 < count &&
            curve->KeyGetValueD(i + 1) != key->GetValueD() && curve->KeyGetTime(i + 1).Get() - time.Get() > 1)
        {
            HStatus stepped;
            const YTime tick(time.Get() + 1);
            animCurve.addKey(HTime(tick.GetSecondDouble(), HTime::kSeconds),
                             RyxSornUtility::Unscale(curve->KeyGetValueD(i + 1), a),
                             HFnAnimCurve::kTangentStep, HFnAnimCurve::kTangentStep, &stepped);
            if (!stepped) return HStatus::kFailure;
            ++nextKeys;
        }
    }
    if (nextKeys > 0)
        Log((name + ": " + std::to_string(nextKeys) +
             " constant keys of \"next\" mode, which step to the next key's value at their own time, come "
             "back as "
             "the host's steps, each with a second key one tick later that holds the next value.")
                .c_str());
    FixSornSides(animCurve, curve, hostKeys, a);
    SetSornInfinities(animCurve, curve, name, true);
    return HStatus::kSuccess;
}

void RyxSornImport::FixSornSides(HFnAnimCurve& animCurve, YFCurve* curve,
                                 const std::vector<unsigned>& hostKeys, double a)
{
    // A side the host draws itself (smooth, linear, clamped) whose slope, or on a weighted curve
    // whose handle, is not the curve's gets the curve's as a fixed tangent: the host curve then
    // follows the file's between the keys. The outer sides of the end keys shape nothing but the
    // infinities, which take the keys' own sides.
    const int count = curve->KeyGetCount();
    const bool weighted = animCurve.isWeighted();
    int hint = 0;
    for (int i = 0; i < count; ++i)
    {
        const unsigned h = hostKeys[size_t(i)];
        const YTime time = curve->KeyGetTime(i);
        for (const bool inSide : {true, false})
        {
            if ((inSide && i == 0) || (!inSide && i + 1 == count)) continue;
            const int type = inSide ? animCurve.inTangentType(h) : animCurve.outTangentType(h);
            if (type == HFnAnimCurve::kTangentFixed || type == HFnAnimCurve::kTangentStep) continue;
            // a side after a step draws nothing
            if (inSide && h > 0 && animCurve.outTangentType(h - 1) == HFnAnimCurve::kTangentStep) continue;
            if (!inSide && curve->KeyGetInterpolation(i) != YFCURVE_INTERPOLATION_CUBIC) continue;
            const double slope = (inSide ? curve->EvaluateLeftDerivative(time, &hint)
                                         : curve->EvaluateRightDerivative(time, &hint)) /
                                 a;
            double x = 0.0, y = 0.0;
            animCurve.getTangent(h, x, y, inSide);
            const double hostSlope = x != 0.0 ? y / x : 0.0;
            const double span = inSide ? (time - curve->KeyGetTime(i - 1)).GetSecondDouble()
                                       : (curve->KeyGetTime(i + 1) - time).GetSecondDouble();
            const double length =
                3.0 * (inSide ? curve->KeyGetLeftTangeantWeight(i) : curve->KeyGetRightTangeantWeight(i)) *
                span;
            // The curve's slopes come from values in single precision: apart from what their rounding
            // makes of a secant, and weights apart from their steps of 1/9999, the sides agree.
            double magnitude = 0.0;
            for (int k = std::max(0, i - 1); k <= std::min(count - 1, i + 1); ++k)
                magnitude = std::max(magnitude, std::fabs(curve->KeyGetValueD(k) / a));
            const double rounding =
                1e-6 * std::max(1.0, std::fabs(slope)) + 4e-7 * magnitude / std::max(span, 1e-9);
            const bool sameSlope = std::fabs(hostSlope - slope) <= rounding;
            const bool sameLength = !weighted || std::fabs(x - length) <= 5e-4 * std::max(span, 1e-9);
            if (sameSlope && sameLength) continue;
            const bool locked = animCurve.tangentsLocked(h);
            animCurve.setTangentsLocked(h, false);
            if (weighted) animCurve.setWeightsLocked(h, false);
            const double along =
                weighted ? (length == 0.0 ? 0.33 : length) : 1.0 / std::sqrt(1.0 + slope * slope);
            animCurve.setTangent(h, along, slope * along, inSide);
            // an end key's outer side takes its inner one, as the import gives it
            if ((i == 0 && !inSide) || (i + 1 == count && inSide))
                animCurve.setTangent(h, along, slope * along, !inSide);
            animCurve.setTangentsLocked(h, locked);
        }
    }
}

void RyxSornImport::SetSornInfinities(HFnAnimCurve& animCurve, YFCurve* curve, const std::string& name,
                                      bool spanKept)
{
    std::string said;
    for (const bool before : {true, false})
    {
        const unsigned mode = before ? curve->GetPreExtrapolation() : curve->GetPostExtrapolation();
        const unsigned long repeats =
            before ? curve->GetPreExtrapolationCount() : curve->GetPostExtrapolationCount();
        // a count of 0 repeats nothing: the end key's value holds
        HFnAnimCurve::InfinityType type = HFnAnimCurve::kConstant;
        const char* how = "";
        if (repeats != 0 && mode == YFCURVE_EXTRAPOLATION_REPETITION)
            type = HFnAnimCurve::kCycle, how = "repeats";
        else if (repeats != 0 && mode == YFCURVE_EXTRAPOLATION_MIRROR)
            type = HFnAnimCurve::kOscillate, how = "mirrors its keys";
        else if (repeats != 0 && mode == YFCURVE_EXTRAPOLATION_KEEP_SLOPE)
            type = HFnAnimCurve::kLinear, how = "keeps its slope";
        if (before)
            animCurve.setPreInfinityType(type);
        else
            animCurve.setPostInfinityType(type);
        if (type == HFnAnimCurve::kConstant) continue;
        const std::string side = before ? "before its keys" : "after its keys";
        // the host's infinities have no end
        if (repeats != 0xFFFFFFFFul)
            said += (said.empty() ? "" : "; ") + side + " it " + how + " for " + std::to_string(repeats) +
                    " spans of its keys and then holds, where the host's curve goes on without end";
        else if (!spanKept && type != HFnAnimCurve::kLinear)
            said += (said.empty() ? "" : "; ") + side + " it " + how +
                    " over the span of its keys, where the host's "
                    "curve does so over the span of its samples";
    }
    if (!said.empty()) Log((name + ": " + said + ".").c_str());
}

HStatus RyxSornImport::SetSornCurve(HPlug& plug, YFCurve* curve, HFnAnimCurve::AnimCurveType type,
                                    const RyxSornCurveMap& map)
{
    if (!curve) return HStatus::kFailure;
    HStatus found;
    const HFnAnimCurve existing(plug, &found);
    if (found && AnimParams()->GetBoolParam(RyxSornUserParams::kProtectDrivenKeys) && !DriverOf(existing).empty())
    {
        // the plug form keeps the driven key and says so; nothing of it is mapped
        SetSornCurve(plug, curve, type, 1.0, 1.0);
        return HStatus::kFailure;
    }
    const HStatus status = SetSornCurve(plug, curve, type, 1.0, 1.0);
    if (!status) return status;
    HFnAnimCurve animCurve(plug, &found);
    if (!found) return status;
    const bool weighted = animCurve.isWeighted();
    for (unsigned i = 0; i < animCurve.numKeys(); ++i)
    {
        const double value = animCurve.value(i);
        animCurve.setValue(i, map.value(value));
        const double scale = map.slope(value);
        for (const bool inSide : {true, false})
        {
            if ((inSide ? animCurve.inTangentType(i) : animCurve.outTangentType(i)) !=
                HFnAnimCurve::kTangentFixed)
                continue;
            double x = 0.0, y = 0.0;
            animCurve.getTangent(i, x, y, inSide);
            if (x == 0.0) continue;
            // a flat side stays +0 through a map that turns values round
            const double slope = y / x * scale + 0.0;
            if (!weighted) x = 1.0 / std::sqrt(1.0 + slope * slope);
            animCurve.setTangent(i, x, slope * x, inSide);
        }
    }
    return status;
}

void RyxSornImport::SetTransformVector(double values[3], YFCurve* x, YFCurve* y, YFCurve* z)
{
    YFCurve* curves[3] = {x, y, z};
    // a curve without keys holds its value whole
    for (int i = 0; i < 3; ++i)
        values[i] = !curves[i]                       ? 0.0
                    : curves[i]->KeyGetCount() == 0 ? curves[i]->GetValueD()
                                                     : curves[i]->CandidateEvaluate(m_currentTime);
}

// --- the per-node pass ---

HStatus RyxSornImport::ImportAnimation(RyxSornNode* root)
{
    // a node that is not the plug-in's is left out with its subtree
    RyxSornWalkSubtree(root,
                       [&](YRyxNode* at)
                       {
                           auto* node = dynamic_cast<RyxSornNode*>(at);
                           if (!node) return false;
                           if (ValidPath(node))
                           {
                               RyxSornProgressMeter::Activate(Bare(node).c_str());
                               YRyxNodeAttribute* attribute = node->GetNodeAttribute();
                               switch (attribute ? static_cast<int>(attribute->GetAttributeType()) : -1)
                               {
                               case YRyxNodeAttribute::eMesh:
                               case YRyxNodeAttribute::eNurbs:
                               case YRyxNodeAttribute::ePatch:
                                   ImportShapeAnimation(node);
                                   break;
                               case YRyxNodeAttribute::eCamera:
                               {
                                   ImportAnimationCamera(node);
                                   // a camera group bound to the host's group has its own turn
                                   auto* group = dynamic_cast<RyxSornNode*>(node->GetParent());
                                   if (!group || !RyxSornImport::IsCameraGroupNode(group) || ValidPath(group)) break;
                                   HStatus status;
                                   const HFnDagNode camera(*node->GetDagPath(), &status);
                                   if (!status) break;
                                   const HObject parent = camera.parent(0, &status);
                                   if (!status) break;
                                   HFnTransform transform(parent, &status);
                                   if (status) ImportTransformAnimation(transform, group);
                                   break;
                               }
                               case YRyxNodeAttribute::eLight:
                                   ImportAnimationLight(node);
                                   break;
                               default:
                                   break;
                               }
                               ImportTransformAnimation(node);
                               ImportAnimationVisibility(node);
                               ImportUserProperties(node);
                           }
                           return true;
                       });
    return HStatus::kSuccess;
}

HStatus RyxSornImport::ImportTransformAnimation(RyxSornNode* node)
{
    HDagPath* path = ValidPath(node);
    if (!path) return HStatus::kSuccess;
    HStatus status;
    HFnTransform transform(*path, &status);
    if (!status) return HStatus::kSuccess;
    // The rotation values come in the file's order: the host takes that order first, as it stands,
    // or it would turn the static angles into its old order and back around the animated ones.
    if (!m_oldFile)
        if (const int order = HostRotationOrder(node))
            transform.setRotationOrder(static_cast<HTransformationMatrix::RotationOrder>(order), false);
    ImportTransformAnimation(transform, node);
    if (!m_oldFile)
    {
        ImportPivots(transform, node);
        ImportLimits(transform, node);
        ImportRotationOrder(transform, node);
    }
    return HStatus::kSuccess;
}

HStatus RyxSornImport::ImportTransformAnimation(HFnTransform& transform, RyxSornNode* node)
{
    constexpr auto kSet0 = YRyxNode::eSourceSet;
    if (m_oldFile)
    {
        HPoint host;
        RyxSornUtility::GetJointOrient(transform, host);
        const YRyxVector4& pre = node->GetPreRotation(kSet0);
        if (RotationsDiffer(host, pre)) RyxSornUtility::SetJointOrient(transform, Point(pre));
        RyxSornUtility::GetRotateAxis(transform, host);
        const YRyxVector4& post = node->GetPostRotation(kSet0);
        if (RotationsDiffer(host, post)) RyxSornUtility::SetRotateAxis(transform, Point(post));
        transform.setRotatePivotTranslation(HVector(0, 0, 0), HSpace::kTransform);
        transform.setRotatePivot(HPoint(0, 0, 0), HSpace::kTransform);
        transform.setScalePivotTranslation(HVector(0, 0, 0), HSpace::kTransform);
        transform.setScalePivot(HPoint(0, 0, 0), HSpace::kTransform);
    }
    YRyxTakeNode* take = node->GetCurrentTakeNode();
    if (!take) return HStatus::kSuccess;
    HStatus status;
    SetSornCurve(transform, "translateX", take->GetTranslationX(), HFnAnimCurve::kAnimCurveTL, 1.0, 1.0, status);
    SetSornCurve(transform, "translateY", take->GetTranslationY(), HFnAnimCurve::kAnimCurveTL, 1.0, 1.0, status);
    SetSornCurve(transform, "translateZ", take->GetTranslationZ(), HFnAnimCurve::kAnimCurveTL, 1.0, 1.0, status);
    SetSornCurve(transform, "scaleX", take->GetScaleX(), HFnAnimCurve::kAnimCurveTU, 1.0, 1.0, status);
    SetSornCurve(transform, "scaleY", take->GetScaleY(), HFnAnimCurve::kAnimCurveTU, 1.0, 1.0, status);
    SetSornCurve(transform, "scaleZ", take->GetScaleZ(), HFnAnimCurve::kAnimCurveTU, 1.0, 1.0, status);
    SetDefaultGeometry(node, transform);
    SetSornCurve(transform, "rotateX", take->GetEulerRotationX(), HFnAnimCurve::kAnimCurveTA, kRadToDeg, 1.0, status);
    SetSornCurve(transform, "rotateY", take->GetEulerRotationY(), HFnAnimCurve::kAnimCurveTA, kRadToDeg, 1.0, status);
    SetSornCurve(transform, "rotateZ", take->GetEulerRotationZ(), HFnAnimCurve::kAnimCurveTA, kRadToDeg, 1.0, status);
    return HStatus::kSuccess;
}

void RyxSornImport::ImportPivots(HFnTransform& transform, RyxSornNode* node)
{
    constexpr auto kSet0 = YRyxNode::eSourceSet;
    YRyxNode::EPivotState state = YRyxNode::ePivotReference;
    node->GetPivotState(kSet0, state);
    if (state != YRyxNode::ePivotActive) return;
    RyxSornUtility::SetJointOrient(transform, Point(node->GetPreRotation(kSet0)));
    const YRyxVector4& post = node->GetPostRotation(kSet0);
    double rotation[16];
    double inverse[16];
    YmIJKtoR(rotation, post.mData[0], post.mData[1], post.mData[2], 0);
    std::copy(rotation, rotation + 16, inverse);
    YmRi(inverse, rotation);
    double angles[3] = {0.0, 0.0, 0.0};
    YmRtoVXYZ(angles, inverse);
    // the inversion costs a few bits each way: held to 1e-12 so that a second trip lands on the
    // same angles instead of drifting by an ulp each time
    for (double& angle : angles)
        angle = std::round(angle * 1e12) / 1e12;
    RyxSornUtility::SetRotateAxis(transform, HPoint(angles[0], angles[1], angles[2]));
    const YRyxVector4& rotatePivot = node->GetRotationPivot(kSet0);
    const YRyxVector4& rotateOffset = node->GetRotationOffset(kSet0);
    const YRyxVector4& scalePivot = node->GetScalingPivot(kSet0);
    const YRyxVector4& scaleOffset = node->GetScalingOffset(kSet0);
    transform.setRotatePivot(Point(rotatePivot), HSpace::kTransform);
    transform.setRotatePivotTranslation(HVector(rotateOffset.mData[0], rotateOffset.mData[1], rotateOffset.mData[2]),
                                        HSpace::kTransform);
    transform.setScalePivot(Point(scalePivot), HSpace::kTransform);
    transform.setScalePivotTranslation(HVector(scaleOffset.mData[0], scaleOffset.mData[1], scaleOffset.mData[2]),
                                       HSpace::kTransform);
}

void RyxSornImport::ImportLimits(HFnTransform& transform, RyxSornNode* node)
{
    const YRyxNodeLimits* limits = node->GetLimits();
    if (!limits) return;
    struct Kind
    {
        bool active;
        YRyxLimits limits;
        char letter;
    };
    // A kind is set when one of its six axis flags is, or when a limit that is off holds a value of
    // its own: that value is the user's too.
    auto holds = [](const YRyxLimits& kind)
    {
        const YRyxVector4 min = kind.GetLimitMin();
        const YRyxVector4 max = kind.GetLimitMax();
        bool any = kind.GetLimitSomethingActive();
        for (int axis = 0; axis < 3; ++axis)
            any = any || min.mData[axis] != 0.0 || max.mData[axis] != 0.0;
        return any;
    };
    const Kind kinds[3] = {{holds(limits->mTranslationLimits), limits->mTranslationLimits, 't'},
                           {holds(limits->mRotationLimits), limits->mRotationLimits, 'r'},
                           {holds(limits->mScalingLimits), limits->mScalingLimits, 's'}};
    if (!kinds[0].active && !kinds[1].active && !kinds[2].active) return;

    // The 6.0 build hides the attribute editor around the first limited node's commands (out of
    // batch mode) and shows it again after them.
    bool restoreEditor = false;
    bool showChannelBox = false;
    if (mHostVersion == 60 && mLimitEditor == 0)
    {
        int batch = 0;
        DebugCheckStatus(SornRunCommand("about -b", batch));
        if (batch == 0)
        {
            mLimitEditor = 1;
            int inMain = 0;
            DebugCheckStatus(SornRunCommand("optionVar -q aeInMainWindow", inMain));
            if (inMain != 0)
            {
                int visible = 0;
                DebugCheckStatus(SornRunCommand("isAttributeEditorVisible", visible));
                SornRunCommand("optionVar -iv aeInMainWindow 0;setAttributeEditorVisible 0");
                restoreEditor = true;
                showChannelBox = visible == 0;
            }
        }
    }

    const std::string path = SornWord(transform.fullPathName().asChar());
    for (const Kind& kind : kinds)
    {
        if (!kind.active) continue;
        YRyxVector4 min = kind.limits.GetLimitMin();
        YRyxVector4 max = kind.limits.GetLimitMax();
        for (int axis = 0; axis < 3; ++axis)
        {
            if (min.mData[axis] <= max.mData[axis]) continue;
            if (!kind.limits.mMaxActive[axis])
                max.mData[axis] = min.mData[axis];
            else if (!kind.limits.mMinActive[axis])
                min.mData[axis] = max.mData[axis];
        }
        // the command takes angles in the host's angle unit, the file holds degrees
        auto text = [&kind](double value)
        { return Number(kind.letter == 'r' ? HAngle(value, HAngle::kDegrees).as(HAngle::uiUnit()) : value); };
        for (int axis = 0; axis < 3; ++axis)
        {
            const std::string flag = std::string(1, kind.letter) + "xyz"[axis];
            HStringArray result;
            SornRunCommand("transformLimits -" + flag + " " + text(min.mData[axis]) + " " +
                               text(max.mData[axis]) + " -e" + flag + " " +
                               (kind.limits.mMinActive[axis] ? "1" : "0") + " " +
                               (kind.limits.mMaxActive[axis] ? "1" : "0") + " " + path,
                           result);
        }
    }
    if (restoreEditor)
    {
        SornRunCommand("openAEWindow;refreshAE;optionVar -iv aeInMainWindow 1;setAttributeEditorVisible 1");
        if (showChannelBox) SornRunCommand("setChannelBoxVisible(1)");
    }
}

void RyxSornImport::ImportRotationOrder(HFnTransform& transform, RyxSornNode* node)
{
    if (const int order = HostRotationOrder(node))
        transform.setRotationOrder(static_cast<HTransformationMatrix::RotationOrder>(order), true);
}

HStatus RyxSornImport::ImportAnimationVisibility(RyxSornNode* node)
{
    HPlug plug;
    const HStatus found = RyxSornUtility::FindPlug(*node, plug, "visibility");
    if (!found) return found;
    auto binary = [](float value) { return static_cast<double>(value) <= 1e-5 ? 0.0f : 1.0f; };
    YRyxTakeNode* defaultTake = node->GetDefaultTakeNode();
    YRyxTakeNode* take = node->GetCurrentTakeNode();
    if (take && take != defaultTake)
        if (YFCurve* curve = take->GetVisibility())
        {
            curve->KeyModifyBegin();
            for (int i = 0; i < curve->KeyGetCount(); ++i)
            {
                // a step of "next" mode stays one: the host's curve gives it as two steps
                const bool next = curve->KeyGetInterpolation(i) == YFCURVE_INTERPOLATION_CONSTANT &&
                                  curve->KeyGetConstantMode(i) == YFCURVE_CONSTANT_NEXT;
                curve->KeySetValue(i, binary(curve->KeyGetValue(i)));
                curve->KeySetInterpolation(i, YFCURVE_INTERPOLATION_CONSTANT);
                // held up to the next key: a key that was auto would read as stepping at its own time
                curve->KeySetConstantMode(i, next ? YFCURVE_CONSTANT_NEXT : YFCURVE_CONSTANT_STANDARD);
            }
            curve->KeyModifyEnd();
            SetSornCurve(plug, curve, HFnAnimCurve::kAnimCurveTU, 1.0, 1.0);
        }
    YFCurve* base = defaultTake ? defaultTake->GetVisibility() : nullptr;
    double value = base ? binary(base->GetValue()) : 1.0;
    if (!node->GetVisibility()) value = 0.0;
    plug.setValue(value);
    return found;
}

// --- lights and cameras ---

HStatus RyxSornImport::ImportAnimationCamera(RyxSornNode* node)
{
    HDagPath* path = node->GetDagPath();
    if (!path || !path->hasFn(HFn::kCamera)) return HStatus::kFailure;
    HStatus status;
    HFnCamera camera(*path, &status);
    const YRyxCamera* attribute = node->GetCamera();
    if (!status || !attribute) return HStatus::kFailure;

    const int apertureMode = static_cast<int>(attribute->GetApertureMode());
    camera.setLensSqueezeRatio(attribute->GetSqueezeRatio());
    camera.setNearClippingPlane(attribute->GetNearPlane());
    camera.setFarClippingPlane(attribute->GetFarPlane());
    camera.setFilmFit(static_cast<HFnCamera::FilmFit>(apertureMode == 0 ? 0 : apertureMode == 2 ? 2 : 1));
    camera.setIsOrtho(static_cast<int>(attribute->GetProjectionType()) == 1);
    camera.setVerticalFilmAperture(attribute->GetApertureHeight());
    camera.setHorizontalFilmAperture(attribute->GetApertureWidth());
    camera.setFocusDistance(attribute->GetSpecificDistance());

    YRyxTakeNode* take = node->GetCurrentTakeNode();
    YFCurve* fieldOfView =
        !take ? nullptr : apertureMode == 0 ? take->GetCameraFieldOfViewX() : take->GetCameraFieldOfView();
    if (fieldOfView)
    {
        RyxFOVToFocalLengthModifier modifier(*attribute);
        // the curve's fields of view become lengths on the host's keys, in double precision: the
        // export's map of those lengths gives the same fields back
        const RyxSornCurveMap map{[&modifier](double angle) { return modifier.Modify(angle); },
                                  [&modifier](double angle) { return modifier.FocalLengthSlope(angle); }};
        const bool keys = fieldOfView->KeyGetCount() > 0;
        HStatus found;
        HPlug plug = camera.findPlug(HString("focalLength"), &found);
        // the length under a curve is the curve's at the import's time; a still camera keeps its
        // own where that gives the same field of view
        if (found && keys && SetSornCurve(plug, fieldOfView, HFnAnimCurve::kAnimCurveTU, map))
        {
            const HFnAnimCurve lengths(plug, &found);
            if (found)
                camera.setFocalLength(
                    lengths.evaluate(HTime(m_currentTime.GetSecondDouble(), HTime::kSeconds)));
        }
        else
        {
            // a still camera's angle of view is its own length's, held to 1..179 degrees: a length
            // whose angle lies beyond (a film squeezed or narrowed to almost nothing) is kept too
            const double angle = keys ? fieldOfView->GetValue() : attribute->GetAngleOfView();
            const double own = attribute->GetFocalLength();
            const bool same = !keys || float(modifier.FieldOfView(own)) == float(angle);
            camera.setFocalLength(same ? own : modifier.Modify(angle));
        }
    }

    if (node->GetTarget() && path->isValid())
    {
        const HFnDagNode shape(*path, &status);
        const HObject parent = status ? shape.parent(0, &status) : HObject();
        const HFnDependencyNode parentNode(parent, &status);
        HPlug twist = status ? parentNode.findPlug(HString("twist"), &status) : HPlug();
        YFCurve* roll = take ? take->GetCameraRoll() : nullptr;
        if (status && roll)
        {
            const bool radians = HAngle::internalUnit() == HAngle::kRadians;
            SetSornCurve(twist, roll, HFnAnimCurve::kAnimCurveTA, radians ? -kRadToDeg : 1.0,
                         radians ? kDegToRad : 1.0);
            twist.setValue(roll->GetValueD() * (radians ? -kDegToRad : 1.0));
        }
    }
    return HStatus::kSuccess;
}

HStatus RyxSornImport::ImportAnimationLight(RyxSornNode* node)
{
    YRyxTakeNode* base = node->GetDefaultTakeNode();
    YRyxTakeNode* take = node->GetCurrentTakeNode();
    if (take == base) take = nullptr;
    HDagPath path;
    const HObject* shape = node->GetShapeObject();
    if (!shape || !HDagPath::getAPathTo(*shape, path)) return HStatus::kSuccess;
    // the shape object is the light's transform; the animated plugs are the light shape's
    // the file's unit divided out in double precision, slopes too: scaling the curve's keys would
    // leave a slope that an auto key holds for the key after it unscaled
    auto transfer =
        [&](YFCurve* curve, const char* attribute, HFnAnimCurve::AnimCurveType type, double divisor)
    {
        HStatus found;
        const HFnLight shape(path, &found);
        HPlug plug = found ? shape.findPlug(HString(attribute), &found) : HPlug();
        if (curve && found) SetSornCurve(plug, curve, type, divisor, 1.0);
    };
    auto baseValue = [&](YFCurve* (YRyxTakeNode::*channel)(), double fallback) {
        YFCurve* curve = base ? (base->*channel)() : nullptr;
        return curve ? static_cast<double>(curve->GetValue()) : fallback;
    };

    if (path.hasFn(HFn::kSpotLight))
    {
        HStatus status;
        HFnSpotLight spot(path, &status);
        if (take) transfer(take->GetLightConeAngle(), "coneAngle", HFnAnimCurve::kAnimCurveTA, kRadToDeg);
        YFCurve* cone = base ? base->GetLightConeAngle() : nullptr;
        if (status) spot.setConeAngle((cone ? cone->GetValueD() : 40.0) * kDegToRad);
    }
    HStatus status;
    HFnLight light(path, &status);
    if (take)
    {
        transfer(take->GetColorR(), "colorR", HFnAnimCurve::kAnimCurveTU, 1.0);
        transfer(take->GetColorG(), "colorG", HFnAnimCurve::kAnimCurveTU, 1.0);
        transfer(take->GetColorB(), "colorB", HFnAnimCurve::kAnimCurveTU, 1.0);
    }
    if (status)
        light.setColor(HColor(static_cast<float>(baseValue(&YRyxTakeNode::GetColorR, 1.0)),
                              static_cast<float>(baseValue(&YRyxTakeNode::GetColorG, 1.0)),
                              static_cast<float>(baseValue(&YRyxTakeNode::GetColorB, 1.0))));
    if (take) transfer(take->GetLightIntensity(), "intensity", HFnAnimCurve::kAnimCurveTU, 100.0);
    if (status) light.setIntensity(static_cast<float>(baseValue(&YRyxTakeNode::GetLightIntensity, 100.0) * 0.01));
    return HStatus::kSuccess;
}

void RyxSornImport::ImportMaterialAnimation()
{
    const RyxSornCurveMap transparency{[](double opacity) { return 1.0 - opacity; },
                                       [](double) { return -1.0; }};
    for (int i = 0; i < m_manager.GetYRyxMaterialCount(); ++i)
    {
        YRyxMaterial* material = m_manager.GetYRyxMaterial(i);
        YRyxTakeNode* take = material ? material->GetCurrentTakeNode() : nullptr;
        if (!take || take == material->GetDefaultTakeNode()) continue;
        const HObject shader = FindMaterialShader(FileName(*material));
        HStatus status;
        const HFnDependencyNode fn(shader, &status);
        if (shader.isNull() || !status) continue;
        for (const RyxSornMaterialChannel& channel : kRyxSornMaterialChannels)
        {
            YFCurve* curve = (take->*channel.curve)();
            if (curve && curve->KeyGetCount() > 0)
                SetSornCurve(fn, channel.plug, curve, HFnAnimCurve::kAnimCurveTU, channel.factor, 1.0,
                             status);
        }
        YFCurve* opacity = take->GetMaterialOpacity();
        if (!opacity || opacity->KeyGetCount() == 0) continue;
        for (const char* name : {"transparencyR", "transparencyG", "transparencyB"})
        {
            HPlug plug = fn.findPlug(HString(name), &status);
            if (status) SetSornCurve(plug, opacity, HFnAnimCurve::kAnimCurveTU, transparency);
        }
    }
}

void RyxSornImport::OpenPassLog()
{
    m_log = std::make_unique<RyxLogFile>("ryxsornlog.txt", "", false, false);
    m_passLog = true;
}
