// HTransformationMatrix: a local transformation kept as its parts (scale and its pivot, rotation with
// its order, rotate orientation and pivot, translation) and turned into one matrix.
//
// The stand-in's choices:
// - the matrix, in row vectors (hmath.h), is
//   SPinv * S * SP * SPT * RPinv * RO * R * RP * RPT * T
//   with SP, SPT, RP, RPT, T translations by the scale pivot, its translation, the rotate pivot, its
//   translation and the translation, S the scale, RO the rotate orientation and R the rotation;
// - it has no parent, so every space code 1 to 4 gives the stored parts, except that rotateBy applies
//   the rotation in the node's own frame, before its rotation, for spaces 1 (transform) and 2 (object),
//   and after it, about the parent's axes, for spaces 3 and 4; any other code is refused (status 3);
// - built from a plain matrix it keeps the matrix's translation, its rows' lengths as the scale (all
//   three negative when the matrix mirrors) and the rest as an XYZ rotation; pivots stay at zero.
#pragma once

#include "sornapi/hmath.h"
#include "sornapi/hstatus.h"

class HTransformationMatrix
{
public:
    // The host's rotation orders, numbered from 1.
    enum RotationOrder : int
    {
        kInvalid = 0,
        kXYZ = 1,
        kYZX = 2,
        kZXY = 3,
        kXZY = 4,
        kYXZ = 5,
        kZYX = 6,
        kLast = 7,
    };

    HTransformationMatrix() = default;
    explicit HTransformationMatrix(const HMatrix& matrix);

    HMatrix asMatrix() const;

    HVector translation(HSpace::Space space = HSpace::kTransform) const { return mTranslation; }
    HStatus setTranslation(const HVector& value, HSpace::Space space = HSpace::kTransform);
    HEulerRotation eulerRotation() const { return mRotation; }
    HStatus setRotation(const HEulerRotation& rotation);
    HQuaternion rotation() const { return mRotation.asQuaternion(); }
    HStatus rotateBy(const HEulerRotation& rotation, HSpace::Space space);
    HStatus rotateBy(const HQuaternion& rotation, HSpace::Space space);
    HStatus getRotationQuaternion(double& x, double& y, double& z, double& w,
                                  HSpace::Space space = HSpace::kTransform) const;
    HStatus setRotationQuaternion(double x, double y, double z, double w,
                                  HSpace::Space space = HSpace::kTransform);
    RotationOrder rotationOrder() const;
    // With reorder, the orientation stays and the angles change; else the angles stay.
    HStatus setRotationOrder(RotationOrder order, bool reorder);
    HStatus getScale(double scale[3], HSpace::Space space = HSpace::kTransform) const;
    HStatus setScale(const double scale[3], HSpace::Space space = HSpace::kTransform);
    HQuaternion rotateOrientation(HSpace::Space space = HSpace::kTransform) const { return mOrientation; }
    HStatus setRotateOrientation(const HQuaternion& orientation, HSpace::Space space = HSpace::kTransform);
    HPoint rotatePivot(HSpace::Space space = HSpace::kTransform) const { return HPoint(mRotatePivot); }
    HStatus setRotatePivot(const HPoint& pivot, HSpace::Space space = HSpace::kTransform);
    HVector rotatePivotTranslation(HSpace::Space space = HSpace::kTransform) const
    {
        return mRotatePivotTranslation;
    }
    HStatus setRotatePivotTranslation(const HVector& value, HSpace::Space space = HSpace::kTransform);
    HPoint scalePivot(HSpace::Space space = HSpace::kTransform) const { return HPoint(mScalePivot); }
    HStatus setScalePivot(const HPoint& pivot, HSpace::Space space = HSpace::kTransform);
    HVector scalePivotTranslation(HSpace::Space space = HSpace::kTransform) const
    {
        return mScalePivotTranslation;
    }
    HStatus setScalePivotTranslation(const HVector& value, HSpace::Space space = HSpace::kTransform);

    // The Euler order of a host order (1 to 6 give 0 to 5); any other code gives XYZ.
    static HEulerRotation::RotationOrder eulerOrder(RotationOrder order);

private:
    HVector mTranslation;
    HEulerRotation mRotation;
    double mScale[3] = {1.0, 1.0, 1.0};
    HQuaternion mOrientation;
    HVector mRotatePivot;
    HVector mRotatePivotTranslation;
    HVector mScalePivot;
    HVector mScalePivotTranslation;
};
