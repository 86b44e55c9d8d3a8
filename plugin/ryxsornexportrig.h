// Value modifiers of the export: RyxModifier passes values through unchanged;
// RyxFocalLengthToFOVModifier turns a focal length in millimetres into a field of view in degrees.
#pragma once

class RyxModifier
{
public:
    virtual ~RyxModifier() = default;
    virtual int Modify(int value) { return value; }
    virtual long Modify(long value) { return value; }
    virtual unsigned int Modify(unsigned int value) { return value; }
    virtual float Modify(float value) { return value; }
    virtual double Modify(double value) { return value; }
};

class RyxFocalLengthToFOVModifier : public RyxModifier
{
public:
    // Film sizes in millimetres; aperture mode 2 uses the film height, any other the film width times
    // the squeeze ratio.
    RyxFocalLengthToFOVModifier(double filmWidth, double filmHeight, double squeezeRatio, int apertureMode)
        : mFilmWidth(filmWidth), mFilmHeight(filmHeight), mSqueezeRatio(squeezeRatio), mApertureMode(apertureMode)
    {
    }

    // The integer forms truncate; a result outside their range (or not a number) is clamped (0).
    int Modify(int value) override;
    long Modify(long value) override;
    unsigned int Modify(unsigned int value) override;
    float Modify(float value) override;
    double Modify(double value) override;

    // The field of view of a focal length, in double precision, and its rate of change with the
    // length (degrees per millimetre), which turns a focal length's slope into the field's.
    double FieldOfView(double focalLength) const;
    double FieldOfViewSlope(double focalLength) const;

    double mFilmWidth;
    double mFilmHeight;
    double mSqueezeRatio;
    int mApertureMode;
};
