// Helpers of the import's animation pass: the weighted-tangent test of an SDK curve and the modifier
// that turns a camera's field of view (degrees) into a focal length (millimetres).
#pragma once

#include "plugin/ryxsornexportrig.h"

namespace ryxsdk_600
{
class YFCurve;
class YRyxCamera;
} // namespace ryxsdk_600

// True at the first key with a weighted left or right tangent; false for a curve without keys.
bool HasWeightedTangent(ryxsdk_600::YFCurve* curve);

class RyxFOVToFocalLengthModifier : public RyxModifier
{
public:
    // Film sizes from the camera's inches, in millimetres.
    explicit RyxFOVToFocalLengthModifier(const ryxsdk_600::YRyxCamera& camera);
    RyxFOVToFocalLengthModifier(double apertureWidth, double apertureHeight, double squeezeRatio, int apertureMode)
        : mApertureWidth(apertureWidth), mApertureHeight(apertureHeight), mSqueezeRatio(squeezeRatio),
          mApertureMode(apertureMode)
    {
    }

    // A field of view of 0 gives 0; aperture mode 2 uses the film height, any other the film width
    // times the squeeze ratio. No clamp: 180 degrees or more gives a length of 0 or below. The integer
    // forms truncate; a result outside their range (or not a number) gives 0.
    int Modify(int value) override;
    long Modify(long value) override;
    unsigned int Modify(unsigned int value) override;
    float Modify(float value) override;
    double Modify(double value) override;
    // The focal length's rate of change with the field of view (millimetres per degree), and the
    // field of view of a focal length: the export's, whose inverse Modify is.
    double FocalLengthSlope(double fieldOfView) const;
    double FieldOfView(double focalLength) const;

    double mApertureWidth;
    double mApertureHeight;
    double mSqueezeRatio;
    int mApertureMode;
};
