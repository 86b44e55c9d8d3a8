/*
 * Splits a matrix into scale, rotation and translation, lets callers change the parts one by one,
 * and multiplies them back into one matrix. Setters that take a space refuse an unknown code
 * before writing, while getScale and getRotationQuaternion fill their outputs first and report the
 * bad code only in the status. The rotation is stored as Euler angles with an order, so a change
 * given as a quaternion goes through a matrix and is decomposed again in the current order.
 */
#include "sornapi/htransformationmatrix.h"

namespace
{
// The range test relies on kTransform and kWorld being the lowest and highest accepted codes.
bool validMatrixSpace(HSpace::Space space)
{
    return space >= HSpace::kTransform && space <= HSpace::kWorld;
}
} // namespace

HTransformationMatrix::HTransformationMatrix(const HMatrix& matrix)
{
    mTranslation = HVector(matrix(3, 0), matrix(3, 1), matrix(3, 2));
    // A negative determinant means mirroring, which no rotation can express. Negating all three
    // scales flips the sign of the remaining determinant, as three factors of -1 give -1. Rows
    // (-2,0,0), (0,3,0), (0,0,1) give scales -2, -3, -1 and leave a half turn about x.
    const double sign = matrix.det3x3() < 0.0 ? -1.0 : 1.0;
    HMatrix rotation;
    for (int r = 0; r < 3; ++r)
    {
        const double length = HVector(matrix(r, 0), matrix(r, 1), matrix(r, 2)).length() * sign;
        mScale[r] = length;
        // A row of length zero has no direction, so the identity row stands in for it and the
        // division by zero is avoided.
        for (int c = 0; c < 3; ++c)
            rotation(r, c) = length != 0.0 ? matrix(r, c) / length : (r == c ? 1.0 : 0.0);
    }
    mRotation = HEulerRotation::decompose(rotation, HEulerRotation::kXYZ);
}

HMatrix HTransformationMatrix::asMatrix() const
{
    const HMatrix scale = HMatrix::scaling(mScale[0], mScale[1], mScale[2]);
    // The leftmost factor acts first, so the order matters: the scale pivot is moved to the
    // origin, the scale applied, and the pivot moved back. With the pivot at x = 1 and an x scale
    // of 2, a point at x = 3 goes to 2, then 4, then 5.
    return HMatrix::translation(-mScalePivot) * scale * HMatrix::translation(mScalePivot) *
           HMatrix::translation(mScalePivotTranslation) * HMatrix::translation(-mRotatePivot) *
           mOrientation.asMatrix() * mRotation.asMatrix() * HMatrix::translation(mRotatePivot) *
           HMatrix::translation(mRotatePivotTranslation) * HMatrix::translation(mTranslation);
}

HStatus HTransformationMatrix::setTranslation(const HVector& value, HSpace::Space space)
{
    if (!validMatrixSpace(space)) return HStatus::kInvalidParameter;
    mTranslation = value;
    return HStatus::kSuccess;
}

HStatus HTransformationMatrix::setRotation(const HEulerRotation& rotation)
{
    mRotation = rotation;
    return HStatus::kSuccess;
}

HStatus HTransformationMatrix::rotateBy(const HEulerRotation& rotation, HSpace::Space space)
{
    // The quaternion carries no rotation order, so the result keeps this transformation's order,
    // not that of the argument.
    return rotateBy(rotation.asQuaternion(), space);
}

HStatus HTransformationMatrix::rotateBy(const HQuaternion& rotation, HSpace::Space space)
{
    if (!validMatrixSpace(space)) return HStatus::kInvalidParameter;
    const HMatrix turned = space <= HSpace::kPreTransform ? rotation.asMatrix() * mRotation.asMatrix()
                                                          : mRotation.asMatrix() * rotation.asMatrix();
    // Whole turns are lost here, because a matrix cannot tell 370 degrees from 10.
    mRotation = HEulerRotation::decompose(turned, mRotation.order);
    return HStatus::kSuccess;
}

HStatus HTransformationMatrix::getRotationQuaternion(double& x, double& y, double& z, double& w,
                                                     HSpace::Space space) const
{
    // This is the stored rotation alone, without the rotate orientation that asMatrix also
    // multiplies in.
    const HQuaternion q = rotation();
    x = q.x;
    y = q.y;
    z = q.z;
    w = q.w;
    return validMatrixSpace(space) ? HStatus::kSuccess : HStatus::kInvalidParameter;
}

HStatus HTransformationMatrix::setRotationQuaternion(double x, double y, double z, double w,
                                                     HSpace::Space space)
{
    if (!validMatrixSpace(space)) return HStatus::kInvalidParameter;
    // Normalizing accepts a quaternion of other than unit length: (0, 0, 0, 2) counts as (0, 0, 0,
    // 1).
    mRotation = HEulerRotation::decompose(HQuaternion(x, y, z, w).normal().asMatrix(), mRotation.order);
    return HStatus::kSuccess;
}

HTransformationMatrix::RotationOrder HTransformationMatrix::rotationOrder() const
{
    // The inverse of the step in eulerOrder; both depend on the two enums listing the orders in
    // the same sequence.
    return static_cast<RotationOrder>(mRotation.order + 1);
}

HStatus HTransformationMatrix::setRotationOrder(RotationOrder order, bool reorder)
{
    // The check must come before eulerOrder, which would quietly turn a bad code into XYZ.
    if (order <= kInvalid || order >= kLast) return HStatus::kInvalidParameter;
    const HEulerRotation::RotationOrder euler = eulerOrder(order);
    if (reorder)
        mRotation = mRotation.reorder(euler);
    else
        mRotation.order = euler;
    return HStatus::kSuccess;
}

HStatus HTransformationMatrix::getScale(double scale[3], HSpace::Space space) const
{
    for (int i = 0; i < 3; ++i)
        scale[i] = mScale[i];
    return validMatrixSpace(space) ? HStatus::kSuccess : HStatus::kInvalidParameter;
}

HStatus HTransformationMatrix::setScale(const double scale[3], HSpace::Space space)
{
    if (!validMatrixSpace(space)) return HStatus::kInvalidParameter;
    for (int i = 0; i < 3; ++i)
        mScale[i] = scale[i];
    return HStatus::kSuccess;
}

HStatus HTransformationMatrix::setRotateOrientation(const HQuaternion& orientation, HSpace::Space space)
{
    if (!validMatrixSpace(space)) return HStatus::kInvalidParameter;
    mOrientation = orientation.normal();
    return HStatus::kSuccess;
}

HStatus HTransformationMatrix::setRotatePivot(const HPoint& pivot, HSpace::Space space)
{
    if (!validMatrixSpace(space)) return HStatus::kInvalidParameter;
    // The pivot translation is not adjusted, so with a rotation in place a new pivot also moves
    // the result of asMatrix.
    mRotatePivot = HVector(pivot.x, pivot.y, pivot.z);
    return HStatus::kSuccess;
}

HStatus HTransformationMatrix::setRotatePivotTranslation(const HVector& value, HSpace::Space space)
{
    if (!validMatrixSpace(space)) return HStatus::kInvalidParameter;
    mRotatePivotTranslation = value;
    return HStatus::kSuccess;
}

HStatus HTransformationMatrix::setScalePivot(const HPoint& pivot, HSpace::Space space)
{
    if (!validMatrixSpace(space)) return HStatus::kInvalidParameter;
    // As with the rotate pivot, nothing compensates: at an x scale of 2, moving the pivot from x =
    // 0 to 1 turns 2x into 2x - 1.
    mScalePivot = HVector(pivot.x, pivot.y, pivot.z);
    return HStatus::kSuccess;
}

HStatus HTransformationMatrix::setScalePivotTranslation(const HVector& value, HSpace::Space space)
{
    if (!validMatrixSpace(space)) return HStatus::kInvalidParameter;
    mScalePivotTranslation = value;
    return HStatus::kSuccess;
}

HEulerRotation::RotationOrder HTransformationMatrix::eulerOrder(RotationOrder order)
{
    return order > kInvalid && order < kLast ? static_cast<HEulerRotation::RotationOrder>(order - 1)
                                             : HEulerRotation::kXYZ;
}
