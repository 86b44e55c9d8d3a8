/*
 * Reads and writes a transform's values, and a joint's orientation, through plugs of the scene
 * node. Vectors are spread over three number plugs by readVector and writeVector. The rotation
 * setters first express their input in the order held by the rotateOrder plug, so the stored
 * angles and that plug have to be changed together. A matrix is not stored here: transformation
 * asks the scene for one, and set takes one apart into the plugs.
 */
#include "sornapi/hfntransform.h"

#include "sornapi/hhost.h"
#include "sornapi/hscene.h"

namespace
{
// The enum can carry an int cast from outside, hence the range test. Callers use the space for
// nothing but this check.
bool validSpace(HSpace::Space space)
{
    return space >= HSpace::kTransform && space <= HSpace::kWorld;
}

// Lets a getter fill the optional status and return in one statement. The value goes back on
// failure too, so callers need the status to judge it.
template <typename T> T answerWith(HStatus* status, HStatus given, T value)
{
    if (status) *status = given;
    return value;
}

// Keeps the code within 0 to 23, since the limit methods use it directly as an array index.
bool validLimit(HFnTransform::LimitType type)
{
    return type >= HFnTransform::kScaleMinX && type <= HFnTransform::kTranslateMaxZ;
}
} // namespace

HFnTransform::HFnTransform(const HObject& object, HStatus* status)
{
    attachObject(object, status);
}

HFnTransform::HFnTransform(const HDagPath& path, HStatus* status)
{
    attachPath(path, status);
}

bool HFnTransform::accepts(const HObject& object) const
{
    const HSceneNode* n = hostScene().node(object);
    return n && n->isTransform();
}

HObject HFnTransform::create(const HObject& parent, HStatus* status)
{
    // above is null both for a null parent and for one the scene does not know. The condition
    // below tells them apart: the first creates at the top with serial 0, the second creates
    // nothing.
    const HSceneNode* above = parent.isNull() ? nullptr : hostScene().node(parent);
    std::string ignored;
    const HSceneNode* made =
        parent.isNull() || above
            ? hostScene().create(HFn::kTransform, "", above ? above->serial : 0, false, ignored)
            : nullptr;
    // Returning before attachObject leaves the function set on the node it had.
    if (!made) return answerWith(status, HStatus::kFailure, HObject());
    attachObject(made->object(), status);
    return mObject;
}

HVector HFnTransform::readVector(const char* name, HStatus* status) const
{
    // One status per axis, so that a good Z read can't hide a failed X read. The name "translate"
    // reads translateX, translateY and translateZ.
    HStatus read[3];
    const HVector value(number(HString(name) + "X", &read[0]), number(HString(name) + "Y", &read[1]),
                        number(HString(name) + "Z", &read[2]));
    return answerWith(status, read[0] && read[1] && read[2] ? HStatus::kSuccess : HStatus::kFailure, value);
}

HStatus HFnTransform::writeVector(const char* name, const HVector& value)
{
    // A braced list is evaluated in order, so X, Y and Z are written in turn and all three are
    // tried before the results are tested. A failure on one axis can therefore leave the others
    // changed.
    const HStatus written[3] = {setNumber(HString(name) + "X", value.x),
                                setNumber(HString(name) + "Y", value.y),
                                setNumber(HString(name) + "Z", value.z)};
    return written[0] && written[1] && written[2] ? HStatus::kSuccess : HStatus::kFailure;
}

HTransformationMatrix HFnTransform::transformation(HStatus* status) const
{
    return answerWith(status, attached() ? HStatus::kSuccess : HStatus::kFailure,
                      attached() ? hostScene().transformation(mObject.serial()) : HTransformationMatrix());
}

HStatus HFnTransform::set(const HTransformationMatrix& transformation)
{
    if (!attached()) return HStatus::kFailure;
    const HEulerRotation rotation = transformation.eulerRotation();
    double scale[3];
    transformation.getScale(scale);
    // The order is written as it stands, without reordering old angles, because the angles written
    // next come from the matrix in this same order.
    setNumber("rotateOrder", rotation.order);
    writeVector("rotate", rotation.asVector());
    writeVector("translate", transformation.translation());
    setScale(scale);
    setRotateOrientation(transformation.rotateOrientation(), HSpace::kTransform);
    const HPoint rotatePivot = transformation.rotatePivot();
    const HPoint scalePivot = transformation.scalePivot();
    // The pivot's w is dropped, not divided in, since the plugs hold x, y and z alone.
    writeVector("rotatePivot", HVector(rotatePivot.x, rotatePivot.y, rotatePivot.z));
    writeVector("rotatePivotTranslate", transformation.rotatePivotTranslation());
    writeVector("scalePivot", HVector(scalePivot.x, scalePivot.y, scalePivot.z));
    return writeVector("scalePivotTranslate", transformation.scalePivotTranslation());
}

HVector HFnTransform::translation(HSpace::Space space, HStatus* status) const
{
    if (!validSpace(space)) return answerWith(status, HStatus::kInvalidParameter, HVector());
    return readVector("translate", status);
}

HStatus HFnTransform::setTranslation(const HVector& value, HSpace::Space space)
{
    return validSpace(space) ? writeVector("translate", value) : HStatus::kInvalidParameter;
}

HStatus HFnTransform::getRotation(HEulerRotation& rotation) const
{
    HStatus status;
    const HVector angles = readVector("rotate", &status);
    // rotation is left as it was when the angles can't be read.
    if (!status) return status;
    // Angles have a meaning only together with their order, so the node's current order is
    // attached to them here.
    rotation = HEulerRotation(angles, HTransformationMatrix::eulerOrder(rotationOrder()));
    return HStatus::kSuccess;
}

HStatus HFnTransform::getRotation(HQuaternion& rotation, HSpace::Space space) const
{
    if (!validSpace(space)) return HStatus::kInvalidParameter;
    HEulerRotation euler;
    HStatus status = getRotation(euler);
    if (status) rotation = euler.asQuaternion();
    return status;
}

HStatus HFnTransform::setRotation(const HEulerRotation& rotation)
{
    // Checked first because rotationOrder answers kInvalid when its plug can't be read, and the
    // conversion below needs a real order.
    if (!attached()) return HStatus::kFailure;
    return writeVector("rotate",
                       rotation.reorder(HTransformationMatrix::eulerOrder(rotationOrder())).asVector());
}

HStatus HFnTransform::setRotation(const HQuaternion& rotation, HSpace::Space space)
{
    if (!validSpace(space)) return HStatus::kInvalidParameter;
    if (!attached()) return HStatus::kFailure;
    // The angles are taken out of the quaternion in the node's own order, so rotateOrder stays as
    // it is. normal() brings the input to unit length first: (0, 0, 2, 2) counts as (0, 0, 0.707,
    // 0.707), a turn of 90 degrees about Z.
    const auto order = HTransformationMatrix::eulerOrder(rotationOrder());
    return writeVector("rotate", HEulerRotation::decompose(rotation.normal().asMatrix(), order).asVector());
}

HStatus HFnTransform::getRotationQuaternion(double& x, double& y, double& z, double& w,
                                            HSpace::Space space) const
{
    HQuaternion q;
    HStatus status = getRotation(q, space);
    // The four outputs are written together or not at all.
    if (status)
    {
        x = q.x;
        y = q.y;
        z = q.z;
        w = q.w;
    }
    return status;
}

HStatus HFnTransform::setRotationQuaternion(double x, double y, double z, double w, HSpace::Space space)
{
    return setRotation(HQuaternion(x, y, z, w), space);
}

HStatus HFnTransform::getScale(double scale[3]) const
{
    HStatus status;
    const HVector value = readVector("scale", &status);
    // Unlike getRotation, this fills the output even when a read failed, so the status has to be
    // tested before scale is used.
    scale[0] = value.x;
    scale[1] = value.y;
    scale[2] = value.z;
    return status;
}

HStatus HFnTransform::setScale(const double scale[3])
{
    return writeVector("scale", HVector(scale[0], scale[1], scale[2]));
}

HTransformationMatrix::RotationOrder HFnTransform::rotationOrder(HStatus* status) const
{
    HStatus read;
    // The plug counts orders from 0 and the enum from 1, so a stored 2 is returned as 3. The local
    // status is needed because the caller may pass none.
    const double stored = number("rotateOrder", &read);
    if (status) *status = read;
    return read ? static_cast<HTransformationMatrix::RotationOrder>(static_cast<int>(stored) + 1)
                : HTransformationMatrix::kInvalid;
}

HStatus HFnTransform::setRotationOrder(HTransformationMatrix::RotationOrder order, bool reorder)
{
    // kInvalid and kLast are bounds outside the valid orders, so both are refused.
    if (order <= HTransformationMatrix::kInvalid || order >= HTransformationMatrix::kLast)
        return HStatus::kInvalidParameter;
    HEulerRotation rotation;
    // Has to come before the order is written: getRotation pairs the angles with the order the
    // plug holds at that moment, and afterwards the old orientation could not be worked out.
    HStatus status = getRotation(rotation);
    if (!status) return status;
    const HEulerRotation::RotationOrder euler = HTransformationMatrix::eulerOrder(order);
    // Without reorder the three angles stay and are simply applied in the new order, which can
    // turn the node.
    if (reorder) writeVector("rotate", rotation.reorder(euler).asVector());
    return setNumber("rotateOrder", euler);
}

HQuaternion HFnTransform::rotateOrientation(HSpace::Space space, HStatus* status) const
{
    if (!validSpace(space)) return answerWith(status, HStatus::kInvalidParameter, HQuaternion());
    return HEulerRotation(readVector("rotateAxis", status)).asQuaternion();
}

HStatus HFnTransform::setRotateOrientation(const HQuaternion& orientation, HSpace::Space space)
{
    if (!validSpace(space)) return HStatus::kInvalidParameter;
    // XYZ whatever rotateOrder holds, because rotateOrientation rebuilds the rotation from these
    // angles without consulting that plug.
    const HEulerRotation angles =
        HEulerRotation::decompose(orientation.normal().asMatrix(), HEulerRotation::kXYZ);
    return writeVector("rotateAxis", angles.asVector());
}

HPoint HFnTransform::rotatePivot(HSpace::Space space, HStatus* status) const
{
    if (!validSpace(space)) return answerWith(status, HStatus::kInvalidParameter, HPoint());
    return HPoint(readVector("rotatePivot", status));
}

HStatus HFnTransform::setRotatePivot(const HPoint& pivot, HSpace::Space space)
{
    return validSpace(space) ? writeVector("rotatePivot", HVector(pivot.x, pivot.y, pivot.z))
                             : HStatus::kInvalidParameter;
}

HVector HFnTransform::rotatePivotTranslation(HSpace::Space space, HStatus* status) const
{
    if (!validSpace(space)) return answerWith(status, HStatus::kInvalidParameter, HVector());
    return readVector("rotatePivotTranslate", status);
}

HStatus HFnTransform::setRotatePivotTranslation(const HVector& value, HSpace::Space space)
{
    return validSpace(space) ? writeVector("rotatePivotTranslate", value) : HStatus::kInvalidParameter;
}

HPoint HFnTransform::scalePivot(HSpace::Space space, HStatus* status) const
{
    if (!validSpace(space)) return answerWith(status, HStatus::kInvalidParameter, HPoint());
    return HPoint(readVector("scalePivot", status));
}

HStatus HFnTransform::setScalePivot(const HPoint& pivot, HSpace::Space space)
{
    return validSpace(space) ? writeVector("scalePivot", HVector(pivot.x, pivot.y, pivot.z))
                             : HStatus::kInvalidParameter;
}

HVector HFnTransform::scalePivotTranslation(HSpace::Space space, HStatus* status) const
{
    if (!validSpace(space)) return answerWith(status, HStatus::kInvalidParameter, HVector());
    return readVector("scalePivotTranslate", status);
}

HStatus HFnTransform::setScalePivotTranslation(const HVector& value, HSpace::Space space)
{
    return validSpace(space) ? writeVector("scalePivotTranslate", value) : HStatus::kInvalidParameter;
}

bool HFnTransform::isLimited(LimitType type, HStatus* status) const
{
    if (!validLimit(type)) return answerWith(status, HStatus::kInvalidParameter, false);
    // The limit code is the logical index: kRotateMinX reads limitEnable[12].
    return findPlug("limitEnable").elementByLogicalIndex(static_cast<unsigned>(type)).asBool(status);
}

double HFnTransform::limitValue(LimitType type, HStatus* status) const
{
    if (!validLimit(type)) return answerWith(status, HStatus::kInvalidParameter, 0.0);
    return findPlug("limitValue").elementByLogicalIndex(static_cast<unsigned>(type)).asDouble(status);
}

HStatus HFnTransform::setLimit(LimitType type, double value)
{
    if (!validLimit(type)) return HStatus::kInvalidParameter;
    // Stores the bound without switching it on. The switch is a separate array, written by
    // enableLimit, so a value can be set while its limit is off.
    return findPlug("limitValue").elementByLogicalIndex(static_cast<unsigned>(type)).setValue(value);
}

HStatus HFnTransform::enableLimit(LimitType type, bool on)
{
    if (!validLimit(type)) return HStatus::kInvalidParameter;
    return findPlug("limitEnable").elementByLogicalIndex(static_cast<unsigned>(type)).setValue(on);
}

HObject HFnIkJoint::create(const HObject& parent, HStatus* status)
{
    return createKind(HFn::kJoint, parent, status);
}

HFnIkJoint::HFnIkJoint(const HObject& object, HStatus* status)
{
    // Attached here and not through an HFnTransform constructor, inside which accepts would
    // resolve to HFnTransform's test for transforms in general.
    attachObject(object, status);
}

HFnIkJoint::HFnIkJoint(const HDagPath& path, HStatus* status)
{
    attachPath(path, status);
}

bool HFnIkJoint::accepts(const HObject& object) const
{
    const HSceneNode* n = hostScene().node(object);
    return n && n->hasFn(HFn::kJoint);
}

HStatus HFnIkJoint::getOrientation(HEulerRotation& orientation) const
{
    HStatus status;
    const HVector angles = readVector("jointOrient", &status);
    // The caller's orientation changes only after a good read.
    if (status) orientation = HEulerRotation(angles);
    return status;
}

HStatus HFnIkJoint::setOrientation(const HEulerRotation& orientation)
{
    if (!attached()) return HStatus::kFailure;
    // The three plugs carry no order with them, so a rotation given in another order is converted
    // to XYZ before its angles are stored.
    return writeVector("jointOrient", orientation.reorder(HEulerRotation::kXYZ).asVector());
}
