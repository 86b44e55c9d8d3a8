// Maths and transforms: rotation orders against matrices written out by hand, quaternions, the
// transformation matrix with its pivots, and HFnTransform on a node's plugs.
#include "sornapi/tests/scenetest.h"

#include <cmath>

namespace
{
constexpr double kPi = 3.141592653589793;

// Row-vector rotations about one axis, written out.
HMatrix rx(double a)
{
    // With row vectors, row n is where axis n lands, and in a product the left factor applies
    // first. A quarter turn here takes Y to Z.
    const double v[4][4] = {
        {1, 0, 0, 0}, {0, std::cos(a), std::sin(a), 0}, {0, -std::sin(a), std::cos(a), 0}, {0, 0, 0, 1}};
    return HMatrix(v);
}
HMatrix ry(double a)
{
    // The minus sign sits in the first row, unlike in the other two, because a right-handed
    // quarter turn about Y takes Z to X and X to -Z.
    const double v[4][4] = {
        {std::cos(a), 0, -std::sin(a), 0}, {0, 1, 0, 0}, {std::sin(a), 0, std::cos(a), 0}, {0, 0, 0, 1}};
    return HMatrix(v);
}
HMatrix rz(double a)
{
    // A quarter turn takes X to Y, as the first row shows with cos 0 and sin 1.
    const double v[4][4] = {
        {std::cos(a), std::sin(a), 0, 0}, {-std::sin(a), std::cos(a), 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    return HMatrix(v);
}

TEST(Rotation, EveryOrderAppliesItsAxesInTurn)
{
    // The angles differ in size and sign, so a swapped axis or a flipped sign changes the matrix.
    // All are smaller than a quarter turn, so whichever is the middle one, decompose can give back
    // the same three angles.
    const double x = 0.3;
    const double y = -0.7;
    const double z = 1.1;
    struct Case
    {
        HEulerRotation::RotationOrder order;
        HMatrix expected;
    };
    // Each product reads from left to right like the name of its order, since the left factor
    // applies first: kYZX turns about Y, then Z, then X.
    const Case cases[] = {
        {HEulerRotation::kXYZ, rx(x) * ry(y) * rz(z)}, {HEulerRotation::kYZX, ry(y) * rz(z) * rx(x)},
        {HEulerRotation::kZXY, rz(z) * rx(x) * ry(y)}, {HEulerRotation::kXZY, rx(x) * rz(z) * ry(y)},
        {HEulerRotation::kYXZ, ry(y) * rx(x) * rz(z)}, {HEulerRotation::kZYX, rz(z) * ry(y) * rx(x)},
    };
    // a point on the X axis turned a quarter about Z lands on Y: the rotations are right-handed
    EXPECT_TRUE((HPoint(1, 0, 0) * rz(kPi / 2)).isEquivalent(HPoint(0, 1, 0), 1e-15));
    for (const Case& c : cases)
    {
        const HEulerRotation rotation(x, y, z, c.order);
        EXPECT_TRUE(rotation.asMatrix().isEquivalent(c.expected, 1e-14)) << c.order;
        EXPECT_TRUE(rotation.asQuaternion().asMatrix().isEquivalent(c.expected, 1e-14)) << c.order;
        // Here the angles themselves are compared, not just the matrix: away from the gimbal lock
        // they must come back as they went in.
        const HEulerRotation back = HEulerRotation::decompose(c.expected, c.order);
        EXPECT_TRUE(back.isEquivalent(rotation, 1e-12))
            << c.order << ": " << back.x << " " << back.y << " " << back.z;
        // at the gimbal lock the middle angle is a quarter turn and the last angle 0
        HEulerRotation locked(0.4, 0.0, 0.0, c.order);
        (c.order == HEulerRotation::kXYZ || c.order == HEulerRotation::kZYX   ? locked.y
         : c.order == HEulerRotation::kYZX || c.order == HEulerRotation::kXZY ? locked.z
                                                                              : locked.x) = kPi / 2;
        // Only the matrices are compared, because at the lock the first and last axes fall on one
        // line and many pairs of angles give the same orientation. For kZYX the 0.4 is the last
        // angle, so it may come back in the first. For kZXY and kYXZ the middle axis is X, so the
        // quarter turn has replaced the 0.4.
        const HEulerRotation lockedBack = HEulerRotation::decompose(locked.asMatrix(), c.order);
        EXPECT_TRUE(lockedBack.asMatrix().isEquivalent(locked.asMatrix(), 1e-12)) << c.order;
        // reordering keeps the orientation
        EXPECT_TRUE(rotation.reorder(HEulerRotation::kZXY).asMatrix().isEquivalent(c.expected, 1e-12))
            << c.order;
    }
    // scaled rows are normalised before the angles are read
    EXPECT_TRUE(
        HEulerRotation::decompose(HMatrix::scaling(2, 3, 4) * rx(x) * ry(y) * rz(z), HEulerRotation::kXYZ)
            .isEquivalent(HEulerRotation(x, y, z), 1e-12));
}

// A product of quaternions follows the matrices: a * b turns by a first, then by b.
TEST(Rotation, QuaternionsComposeInTheOrderTheyApply)
{
    const HQuaternion a(0.5, HVector(1, 0, 0));
    const HQuaternion b(-1.2, HVector(0, 2, 0)); // the axis need not be of unit length
    EXPECT_TRUE(a.asMatrix().isEquivalent(rx(0.5), 1e-15));
    EXPECT_TRUE(b.asMatrix().isEquivalent(ry(-1.2), 1e-15));
    EXPECT_TRUE((a * b).asMatrix().isEquivalent(rx(0.5) * ry(-1.2), 1e-14));
    // The round trip is compared as matrices, since a quaternion and its negative stand for the
    // same rotation.
    EXPECT_TRUE(
        HQuaternion::fromMatrix((a * b).asMatrix()).asMatrix().isEquivalent((a * b).asMatrix(), 1e-14));
    EXPECT_TRUE((a * a.inverse()).isEquivalent(HQuaternion(), 1e-15));
    // a half turn takes the other branches of the matrix-to-quaternion conversion
    for (const HVector& axis : {HVector(1, 0, 0), HVector(0, 1, 0), HVector(0, 0, 1)})
    {
        const HQuaternion half(kPi, axis);
        // At a half turn the scalar part is about 0, so it cannot serve as a divisor. The matrix
        // about X has the diagonal 1, -1, -1, and each of the three axes puts the positive entry
        // in another place.
        EXPECT_TRUE(HQuaternion::fromMatrix(half.asMatrix()).asMatrix().isEquivalent(half.asMatrix(), 1e-14));
    }
}

TEST(Matrix, InverseAndProductsFollowRowVectors)
{
    // The scale applies first, the translation last. The point (1, 0, 0) becomes (2, 0, 0), turns
    // to (2 cos 0.3, 2 sin 0.3, 0) and is then moved by (1, 2, 3).
    HMatrix m = HMatrix::scaling(2, 2, 2) * rz(0.3) * HMatrix::translation(HVector(1, 2, 3));
    EXPECT_TRUE((m * m.inverse()).isEquivalent(HMatrix(), 1e-14));
    const HPoint p = HPoint(1, 0, 0) * m;
    EXPECT_NEAR(p.x, 2 * std::cos(0.3) + 1, 1e-15);
    EXPECT_NEAR(p.z, 3, 1e-15);
    // A vector is a direction, so it takes the scale and the turn but not the translation that
    // moved the point above.
    EXPECT_TRUE((HVector(1, 0, 0) * m).isEquivalent(HVector(2 * std::cos(0.3), 2 * std::sin(0.3), 0), 1e-15));
    EXPECT_EQ(HMatrix::scaling(0, 1, 1).inverse(), HMatrix()); // singular: the identity
    // Mirroring one axis makes the determinant negative.
    EXPECT_EQ(HMatrix::scaling(-1, 1, 1).det3x3(), -1.0);
}

TEST(TransformationMatrix, PartsComposeAroundTheirPivots)
{
    HTransformationMatrix t;
    const double scale[3] = {2, 1, 1};
    t.setScale(scale);
    t.setScalePivot(HPoint(1, 0, 0));
    t.setRotation(HEulerRotation(0, 0, kPi / 2));
    t.setRotatePivot(HPoint(0, 1, 0));
    t.setTranslation(HVector(10, 0, 0));
    // the point (1, 1, 0): scaled about (1, 0, 0) stays; turned a quarter about Z around (0, 1, 0) goes to
    // (0, 2, 0); then moved by 10 along X
    EXPECT_TRUE((HPoint(1, 1, 0) * t.asMatrix()).isEquivalent(HPoint(10, 2, 0), 1e-14));
    // (3, 0, 0): scaled to (5, 0, 0), turned to (1, 6, 0), moved
    EXPECT_TRUE((HPoint(3, 0, 0) * t.asMatrix()).isEquivalent(HPoint(11, 6, 0), 1e-14));
    t.setRotatePivotTranslation(HVector(0, 0, 1));
    t.setScalePivotTranslation(HVector(0, 0, 1));
    t.setRotateOrientation(HQuaternion(kPi, HVector(0, 0, 1)));
    // The point (1, 1, 0) keeps its place in the scaling and is lifted to (1, 1, 1) by the scale
    // pivot translation. Seen from the rotate pivot it is (1, 0, 1); the orientation's half turn
    // makes that (-1, 0, 1), and only then does the quarter turn make it (0, -1, 1). Back from the
    // pivot it is (0, 0, 1), the rotate pivot translation lifts it to (0, 0, 2), and the
    // translation gives (10, 0, 2).
    EXPECT_TRUE((HPoint(1, 1, 0) * t.asMatrix()).isEquivalent(HPoint(10, 0, 2), 1e-14));

    // rotateBy in the node's own frame comes before its rotation, about the parent's axes after it
    HTransformationMatrix own;
    own.setRotation(HEulerRotation(0, kPi / 2, 0));
    // The copy is taken before either rotateBy, so both start from the same quarter turn about Y
    // and differ only in the space.
    HTransformationMatrix after = own;
    own.rotateBy(HEulerRotation(kPi / 2, 0, 0), HSpace::kTransform);
    after.rotateBy(HEulerRotation(kPi / 2, 0, 0), HSpace::kWorld);
    // The two orders give different results: Y goes to Z and then X in the first product, but
    // stays on Y and then goes to Z in the second.
    EXPECT_TRUE(own.asMatrix().isEquivalent(rx(kPi / 2) * ry(kPi / 2), 1e-14));
    EXPECT_TRUE(after.asMatrix().isEquivalent(ry(kPi / 2) * rx(kPi / 2), 1e-14));
    EXPECT_EQ(own.rotateBy(HEulerRotation(), HSpace::kInvalid), HStatus::kInvalidParameter);

    // a matrix splits into translation, scale (a mirror negates all three) and rotation
    const HMatrix mirrored = HMatrix::scaling(-1, 2, 3) * rz(0.4) * HMatrix::translation(HVector(1, 2, 3));
    const HTransformationMatrix split(mirrored);
    double parts[3];
    split.getScale(parts);
    EXPECT_NEAR(parts[0], -1, 1e-14);
    // The matrix was built with scale -1, 2, 3 but splits into -1, -2, -3. The rotation takes up
    // the difference as an extra half turn about X, so the whole still matches below.
    EXPECT_NEAR(parts[1], -2, 1e-14);
    EXPECT_TRUE(split.asMatrix().isEquivalent(mirrored, 1e-14));
}

using Transforms = SceneTest;

TEST_F(Transforms, FunctionSetReadsAndWritesTheNodesPlugs)
{
    load("node transform t\nset t.translate 1 2 3\nset t.rotate 0.1 0.2 0.3\nset t.rotateOrder 2\n"
         "set t.scale 2 2 2\nset t.rotateAxis 0 0 1.5707963267948966\nset t.rotatePivot 0 1 0\n");
    HStatus status;
    HFnTransform fn(path("t"), &status);
    ASSERT_TRUE(status);
    EXPECT_EQ(fn.translation(HSpace::kTransform), HVector(1, 2, 3));
    // The plug holds the order as a number, and 2 is kZXY. The rotation read next has to carry
    // that order, as its angles mean nothing without it.
    EXPECT_EQ(fn.rotationOrder(), HTransformationMatrix::kZXY);
    HEulerRotation rotation;
    ASSERT_TRUE(fn.getRotation(rotation));
    EXPECT_EQ(rotation, HEulerRotation(0.1, 0.2, 0.3, HEulerRotation::kZXY));
    double scale[3];
    ASSERT_TRUE(fn.getScale(scale));
    EXPECT_EQ(scale[1], 2.0);
    // The function set's rotate orientation is the node's rotateAxis plug, which the load set to a
    // quarter turn about Z.
    EXPECT_TRUE(
        fn.rotateOrientation(HSpace::kTransform).isEquivalent(HQuaternion(kPi / 2, HVector(0, 0, 1)), 1e-15));
    EXPECT_EQ(fn.rotatePivot(HSpace::kTransform), HPoint(0, 1, 0));
    fn.translation(HSpace::kInvalid, &status);
    EXPECT_EQ(status, HStatus::kInvalidParameter);

    // the node's transformation matrix is made of the same parts
    const HMatrix expected = HMatrix::scaling(2, 2, 2) * HMatrix::translation(HVector(0, -1, 0)) *
                             rz(kPi / 2) * rotation.asMatrix() * HMatrix::translation(HVector(0, 1, 0)) *
                             HMatrix::translation(HVector(1, 2, 3));
    // The expected product moves the rotate pivot to the origin, turns by rotateAxis and then by
    // rotate, and moves back. With no parent, the path's matrix on the next line must be the same.
    EXPECT_TRUE(fn.transformation().asMatrix().isEquivalent(expected, 1e-14));
    EXPECT_TRUE(path("t").inclusiveMatrix().isEquivalent(expected, 1e-14));

    // reordering keeps the orientation; setting a rotation of another order converts it
    const HMatrix before = rotation.asMatrix();
    // Passing true recomputes the angles for the new order, so the orientation stays while the
    // plugs change.
    ASSERT_TRUE(fn.setRotationOrder(HTransformationMatrix::kYXZ, true));
    ASSERT_TRUE(fn.getRotation(rotation));
    EXPECT_EQ(rotation.order, HEulerRotation::kYXZ);
    EXPECT_TRUE(rotation.asMatrix().isEquivalent(before, 1e-14));
    EXPECT_EQ(plug("t.rotateOrder").asInt(), 4);
    // The node is at kYXZ by now and the rotation comes in kXYZ, so the angles cannot simply be
    // copied; the check is on the matrix.
    ASSERT_TRUE(fn.setRotation(HEulerRotation(0.5, 0, 0, HEulerRotation::kXYZ)));
    ASSERT_TRUE(fn.getRotation(rotation));
    EXPECT_TRUE(rotation.asMatrix().isEquivalent(rx(0.5), 1e-14));
    // The parts go in as x, y, z, w. The sine and cosine of 0.25 make a turn of 0.5 about Z, since
    // a quaternion holds half the angle.
    ASSERT_TRUE(fn.setRotationQuaternion(0, 0, std::sin(0.25), std::cos(0.25)));
    double q[4];
    ASSERT_TRUE(fn.getRotationQuaternion(q[0], q[1], q[2], q[3]));
    EXPECT_NEAR(q[2], std::sin(0.25), 1e-15);
    // kLast is no rotation order, and it is refused even when no reordering is asked for.
    EXPECT_EQ(fn.setRotationOrder(HTransformationMatrix::kLast, false), HStatus::kInvalidParameter);

    // set writes every part back
    HTransformationMatrix parts;
    parts.setTranslation(HVector(4, 5, 6));
    parts.setRotation(HEulerRotation(0.1, 0.2, 0.3, HEulerRotation::kZYX));
    // The rotation order comes along, replacing kYXZ. The parts left at their defaults count too:
    // a remaining scale of 2, rotateAxis or pivot from the load would make the matrices differ.
    ASSERT_TRUE(fn.set(parts));
    EXPECT_EQ(fn.rotationOrder(), HTransformationMatrix::kZYX);
    EXPECT_TRUE(fn.transformation().asMatrix().isEquivalent(parts.asMatrix(), 1e-14));
    load("node camera shape");
    HStatus made;
    HFnTransform(object("shape"), &made);
    EXPECT_FALSE(made); // a shape is no transform
}

TEST_F(Transforms, LimitsAreKeptPerCode)
{
    load("node transform t");
    HFnTransform fn(object("t"));
    // Writing and checking are separate loops, so a code that overwrote another's value or flag
    // would show up. Each code gets its own value, code * 0.5.
    for (int code = HFnTransform::kScaleMinX; code <= HFnTransform::kTranslateMaxZ; ++code)
    {
        const auto type = static_cast<HFnTransform::LimitType>(code);
        EXPECT_FALSE(fn.isLimited(type)) << code;
        ASSERT_TRUE(fn.setLimit(type, code * 0.5));
        // Only every third limit is enabled, so the second loop also proves that setting a value
        // does not switch its limit on.
        if (code % 3 == 0) { ASSERT_TRUE(fn.enableLimit(type, true)); }
    }
    for (int code = HFnTransform::kScaleMinX; code <= HFnTransform::kTranslateMaxZ; ++code)
    {
        const auto type = static_cast<HFnTransform::LimitType>(code);
        EXPECT_EQ(fn.isLimited(type), code % 3 == 0) << code;
        EXPECT_EQ(fn.limitValue(type), code * 0.5) << code;
    }
    HStatus status;
    fn.limitValue(static_cast<HFnTransform::LimitType>(24), &status);
    EXPECT_EQ(status, HStatus::kInvalidParameter);
    // The limit code is the index into the node's limitValue plug: code 13 was given 13 * 0.5 =
    // 6.5.
    EXPECT_EQ(plug("t.limitValue[13]").asDouble(), 6.5);
}

TEST_F(Transforms, JointsTurnByTheirOrientationAfterTheirRotation)
{
    load("node joint j\nset j.rotate 0.5 0 0\nset j.jointOrient 0 0 1.5707963267948966\nset j.translate 1 0 "
         "0\n");
    HStatus status;
    HFnIkJoint joint(path("j"), &status);
    ASSERT_TRUE(status);
    HEulerRotation orient;
    ASSERT_TRUE(joint.getOrientation(orient));
    // An exact comparison works because the text in the load reads as the same double as kPi / 2.
    EXPECT_EQ(orient.z, kPi / 2);
    // The rotation applies first, then the joint's orientation, then the translation.
    EXPECT_TRUE(joint.transformation().asMatrix().isEquivalent(
        rx(0.5) * rz(kPi / 2) * HMatrix::translation(HVector(1, 0, 0)), 1e-14));
    HEulerRotation rotation;
    ASSERT_TRUE(joint.getRotation(rotation));
    EXPECT_EQ(rotation.x, 0.5); // the plugs keep the rotation alone
    load("node transform plain");
    HFnIkJoint notJoint(object("plain"), &status);
    EXPECT_FALSE(status);
    // A joint is accepted as a transform, though a plain transform was just refused as a joint.
    // create makes the new transform under the object passed to it, which the child count of j
    // confirms.
    EXPECT_TRUE(HFnTransform(object("j")).create(object("j")).hasFn(HFn::kTransform));
    EXPECT_EQ(HFnDagNode(object("j")).childCount(), 1u);
}

TEST_F(Transforms, PathMatricesChainFromTheNodeUp)
{
    load("node transform parent\nset parent.translate 10 0 0\nset parent.scale 2 2 2\n"
         "node transform child -parent |parent\nset |parent|child.translate 1 0 0\n"
         "node camera shape -parent |parent|child\n");
    const HDagPath shape = path("shape");
    // The origin of the shape is moved to (1, 0, 0) by child, scaled to (2, 0, 0) by parent and
    // then moved to (12, 0, 0). A shape adds no matrix of its own, so its inclusive and exclusive
    // matrices agree.
    EXPECT_TRUE((HPoint() * shape.inclusiveMatrix()).isEquivalent(HPoint(12, 0, 0), 1e-15));
    EXPECT_TRUE((HPoint() * shape.exclusiveMatrix()).isEquivalent(HPoint(12, 0, 0), 1e-15));
    // The exclusive matrix of child leaves out its own translation, so only the parent's 10
    // remains.
    EXPECT_TRUE((HPoint() * path("child").exclusiveMatrix()).isEquivalent(HPoint(10, 0, 0), 1e-15));
}
} // namespace
