// HFnAnimCurve: the function set of animation curve nodes, and of the plugs they drive. The keys, their
// tangents and the evaluation are HAnimCurveData's (hanimcurve.h, which documents the tangent rules).
//
// The stand-in's choices:
// - made on a plug, it attaches to the curve whose "output" is the plug's source (directly or through
//   the plug's compound); otherwise it fails: not found (7) when nothing flows into the plug, failure
//   when something other than a curve does;
// - create on a plug makes a curve node named after the plug's node and attribute ("cube_translateX",
//   numbered when taken) and connects its output to the plug; the plug must be numeric (an enum
//   included) and free of incoming connections. The curve type follows the attribute: angles give 0, distances 1, times 2,
//   anything else 3 (the types are time to angle, distance, time, plain value; 4 to 7 the same from a
//   plain value; 8 unknown);
// - key times come back in seconds; setTangent sets that side's tangent and makes it fixed (type 1);
//   locked tangents and weights are flags only: nothing else follows them;
// - a curve is unweighted until made weighted, and constant before and after its keys until given
//   another infinity (hanimcurve.h says how each goes on).
#pragma once

#include "sornapi/hanimcurve.h"
#include "sornapi/hfndependencynode.h"
#include "sornapi/hunits.h"

class HFnAnimCurve : public HFnDependencyNode
{
public:
    enum AnimCurveType : int
    {
        kAnimCurveTA = 0,
        kAnimCurveTL = 1,
        kAnimCurveTT = 2,
        kAnimCurveTU = 3,
        kAnimCurveUA = 4,
        kAnimCurveUL = 5,
        kAnimCurveUT = 6,
        kAnimCurveUU = 7,
        kAnimCurveUnknown = 8,
    };
    enum TangentType : int
    {
        kTangentGlobal = 0,
        kTangentFixed = 1,
        kTangentLinear = 2,
        kTangentFlat = 3,
        kTangentSmooth = 4,
        kTangentStep = 5,
        kTangentSlow = 6,
        kTangentFast = 7,
        kTangentClamped = 8,
        kTangentPlateau = 9,
    };

    enum InfinityType : int
    {
        kConstant = 0,
        kLinear = 1,
        kCycle = 2,
        kCycleRelative = 3,
        kOscillate = 4,
    };

    HFnAnimCurve() = default;
    explicit HFnAnimCurve(const HObject& curve, HStatus* status = nullptr);
    explicit HFnAnimCurve(const HPlug& plug, HStatus* status = nullptr);

    HObject create(const HPlug& plug, HStatus* status = nullptr);
    HObject create(AnimCurveType type, HStatus* status = nullptr);
    // As create on the plug, with the curve of the given type whatever the attribute's unit.
    HObject create(const HPlug& plug, AnimCurveType type, HStatus* status = nullptr);

    AnimCurveType animCurveType(HStatus* status = nullptr) const;
    bool isWeighted(HStatus* status = nullptr) const;
    HStatus setIsWeighted(bool weighted);
    InfinityType preInfinityType(HStatus* status = nullptr) const;
    InfinityType postInfinityType(HStatus* status = nullptr) const;
    HStatus setPreInfinityType(InfinityType type);
    HStatus setPostInfinityType(InfinityType type);
    unsigned numKeys(HStatus* status = nullptr) const;
    unsigned addKey(const HTime& time, double value, TangentType inType = kTangentGlobal,
                    TangentType outType = kTangentGlobal, HStatus* status = nullptr);
    HStatus remove(unsigned index);
    // Moves key index to the time, keeping the keys sorted (a key already there is replaced).
    HStatus setTime(unsigned index, const HTime& time);
    HTime time(unsigned index, HStatus* status = nullptr) const;
    double value(unsigned index, HStatus* status = nullptr) const;
    HStatus setValue(unsigned index, double value);
    TangentType inTangentType(unsigned index, HStatus* status = nullptr) const;
    TangentType outTangentType(unsigned index, HStatus* status = nullptr) const;
    HStatus setInTangentType(unsigned index, TangentType type);
    HStatus setOutTangentType(unsigned index, TangentType type);
    HStatus getTangent(unsigned index, float& x, float& y, bool inTangent) const;
    HStatus getTangent(unsigned index, double& x, double& y, bool inTangent) const;
    HStatus setTangent(unsigned index, double x, double y, bool inTangent);
    bool tangentsLocked(unsigned index, HStatus* status = nullptr) const;
    HStatus setTangentsLocked(unsigned index, bool locked);
    bool weightsLocked(unsigned index, HStatus* status = nullptr) const;
    HStatus setWeightsLocked(unsigned index, bool locked);
    HStatus evaluate(const HTime& time, double& value) const;
    double evaluate(const HTime& time, HStatus* status = nullptr) const;

protected:
    bool accepts(const HObject& object) const override;
    HAnimCurveData* data() const;
    HAnimKey* key(unsigned index) const;
};
