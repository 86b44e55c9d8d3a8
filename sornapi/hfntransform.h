// HFnTransform, the function set of transform nodes (transforms, joints, look-at groups), and
// HFnIkJoint for joints. Every value lives in the node's plugs (hkinds.h lists them).
//
// The stand-in's choices:
// - the function sets read and write the node's own local values: every space code 1 to 4 gives the
//   same values, any other code is refused (status code 3);
// - rotation orders are the host's 1 to 6 (HTransformationMatrix); the rotateOrder plug holds 0 to 5;
//   setRotationOrder with reorder keeps the orientation and changes the angles;
// - setRotation with an Euler rotation of another order keeps the orientation in the node's order;
// - the rotate orientation is the rotateAxis angles as an XYZ rotation;
// - limits use the codes below; a limit is off and 0 until set; the shear codes 6 to 11 are kept like
//   the others although the stand-in's transforms have no shear;
// - transformation() gives a joint's rotation followed by its joint orientation (hscene.h).
#pragma once

#include "sornapi/hfndependencynode.h"
#include "sornapi/htransformationmatrix.h"

class HFnTransform : public HFnDagNode
{
public:
    enum LimitType : int
    {
        kScaleMinX = 0,
        kScaleMaxX = 1,
        kScaleMinY = 2,
        kScaleMaxY = 3,
        kScaleMinZ = 4,
        kScaleMaxZ = 5,
        kShearMinXY = 6,
        kShearMaxXY = 7,
        kShearMinXZ = 8,
        kShearMaxXZ = 9,
        kShearMinYZ = 10,
        kShearMaxYZ = 11,
        kRotateMinX = 12,
        kRotateMaxX = 13,
        kRotateMinY = 14,
        kRotateMaxY = 15,
        kRotateMinZ = 16,
        kRotateMaxZ = 17,
        kTranslateMinX = 18,
        kTranslateMaxX = 19,
        kTranslateMinY = 20,
        kTranslateMaxY = 21,
        kTranslateMinZ = 22,
        kTranslateMaxZ = 23,
    };

    HFnTransform() = default;
    explicit HFnTransform(const HObject& object, HStatus* status = nullptr);
    explicit HFnTransform(const HDagPath& path, HStatus* status = nullptr);

    // Makes a transform under parent (a null object: at the top) and attaches to it.
    HObject create(const HObject& parent = HObject(), HStatus* status = nullptr);

    HTransformationMatrix transformation(HStatus* status = nullptr) const;
    HStatus set(const HTransformationMatrix& transformation);

    HVector translation(HSpace::Space space, HStatus* status = nullptr) const;
    HStatus setTranslation(const HVector& value, HSpace::Space space);
    HStatus getRotation(HEulerRotation& rotation) const;
    HStatus getRotation(HQuaternion& rotation, HSpace::Space space = HSpace::kTransform) const;
    HStatus setRotation(const HEulerRotation& rotation);
    HStatus setRotation(const HQuaternion& rotation, HSpace::Space space = HSpace::kTransform);
    HStatus getRotationQuaternion(double& x, double& y, double& z, double& w,
                                  HSpace::Space space = HSpace::kTransform) const;
    HStatus setRotationQuaternion(double x, double y, double z, double w,
                                  HSpace::Space space = HSpace::kTransform);
    HStatus getScale(double scale[3]) const;
    HStatus setScale(const double scale[3]);
    HTransformationMatrix::RotationOrder rotationOrder(HStatus* status = nullptr) const;
    HStatus setRotationOrder(HTransformationMatrix::RotationOrder order, bool reorder);
    HQuaternion rotateOrientation(HSpace::Space space, HStatus* status = nullptr) const;
    HStatus setRotateOrientation(const HQuaternion& orientation, HSpace::Space space);

    HPoint rotatePivot(HSpace::Space space, HStatus* status = nullptr) const;
    HStatus setRotatePivot(const HPoint& pivot, HSpace::Space space);
    HVector rotatePivotTranslation(HSpace::Space space, HStatus* status = nullptr) const;
    HStatus setRotatePivotTranslation(const HVector& value, HSpace::Space space);
    HPoint scalePivot(HSpace::Space space, HStatus* status = nullptr) const;
    HStatus setScalePivot(const HPoint& pivot, HSpace::Space space);
    HVector scalePivotTranslation(HSpace::Space space, HStatus* status = nullptr) const;
    HStatus setScalePivotTranslation(const HVector& value, HSpace::Space space);

    bool isLimited(LimitType type, HStatus* status = nullptr) const;
    double limitValue(LimitType type, HStatus* status = nullptr) const;
    HStatus setLimit(LimitType type, double value);
    HStatus enableLimit(LimitType type, bool on);

protected:
    bool accepts(const HObject& object) const override;
    // The three plugs name + "X", "Y", "Z" (or the array elements of a limit).
    HVector readVector(const char* name, HStatus* status) const;
    HStatus writeVector(const char* name, const HVector& value);
};

class HFnIkJoint : public HFnTransform
{
public:
    HFnIkJoint() = default;
    explicit HFnIkJoint(const HObject& object, HStatus* status = nullptr);
    explicit HFnIkJoint(const HDagPath& path, HStatus* status = nullptr);

    // Makes a joint under parent (a null object: at the top) and attaches to it.
    HObject create(const HObject& parent = HObject(), HStatus* status = nullptr);

    HStatus getOrientation(HEulerRotation& orientation) const;
    HStatus setOrientation(const HEulerRotation& orientation);

protected:
    bool accepts(const HObject& object) const override;
};
