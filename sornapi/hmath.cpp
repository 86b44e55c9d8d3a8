/*
 * Works out vector, matrix, quaternion and Euler-angle arithmetic for row vectors in double
 * precision. Matrices are the common form: Euler angles multiply out into one axis matrix after
 * another, and come back from a matrix through a single XYZ solution that the six orders share by
 * way of a table of axes. Quaternion products run left to right as matrix products do. No state is
 * shared, and degenerate input such as a singular matrix gives a plain fallback value, not an
 * error.
 */
#include "sornapi/hmath.h"

#include <algorithm>
#include <utility>

namespace
{
// The axes of each rotation order, in the order they apply.
constexpr int kAxes[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {1, 0, 2}, {2, 1, 0}};

// The first three rows of kAxes are cyclic shifts of X, Y, Z and the last three swap two axes, so
// the enum's numbering alone tells the parity; renumbering the orders would break this test.
bool oddOrder(HEulerRotation::RotationOrder order)
{
    return order >= HEulerRotation::kXZY;
}

// Taking the other two axes cyclically makes a positive angle turn right-handed about each axis.
// About Y, i is Z and j is X, so the sine lands in m(2, 0) and its negative in m(0, 2).
HMatrix axisRotation(int axis, double angle)
{
    HMatrix m;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const int i = (axis + 1) % 3;
    const int j = (axis + 2) % 3;
    m(i, i) = c;
    m(i, j) = s;
    m(j, i) = -s;
    m(j, j) = c;
    return m;
}

double component(const HVector& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// The bound itself counts as near, so a tolerance of 0 means exact equality; a NaN on either side
// is not near anything.
bool near(double a, double b, double tolerance)
{
    return std::fabs(a - b) <= tolerance;
}
} // namespace

HVector HVector::normal() const
{
    const double l = length();
    return l > 0.0 ? HVector(x / l, y / l, z / l) : *this;
}

HVector HVector::operator*(const HMatrix& m) const
{
    return {x * m(0, 0) + y * m(1, 0) + z * m(2, 0), x * m(0, 1) + y * m(1, 1) + z * m(2, 1),
            x * m(0, 2) + y * m(1, 2) + z * m(2, 2)};
}

bool HVector::isEquivalent(const HVector& other, double tolerance) const
{
    return near(x, other.x, tolerance) && near(y, other.y, tolerance) && near(z, other.z, tolerance);
}

HPoint HPoint::operator*(const HMatrix& m) const
{
    return {x * m(0, 0) + y * m(1, 0) + z * m(2, 0) + w * m(3, 0),
            x * m(0, 1) + y * m(1, 1) + z * m(2, 1) + w * m(3, 1),
            x * m(0, 2) + y * m(1, 2) + z * m(2, 2) + w * m(3, 2),
            x * m(0, 3) + y * m(1, 3) + z * m(2, 3) + w * m(3, 3)};
}

bool HPoint::isEquivalent(const HPoint& other, double tolerance) const
{
    return near(x, other.x, tolerance) && near(y, other.y, tolerance) && near(z, other.z, tolerance) &&
           near(w, other.w, tolerance);
}

HMatrix::HMatrix()
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            matrix[r][c] = r == c ? 1.0 : 0.0;
}

HMatrix::HMatrix(const double values[4][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            matrix[r][c] = values[r][c];
}

HMatrix HMatrix::operator*(const HMatrix& other) const
{
    HMatrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += matrix[r][k] * other.matrix[k][c];
            out.matrix[r][c] = sum;
        }
    return out;
}

bool HMatrix::operator==(const HMatrix& other) const
{
    return isEquivalent(other, 0.0);
}

bool HMatrix::isEquivalent(const HMatrix& other, double tolerance) const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!near(matrix[r][c], other.matrix[r][c], tolerance)) return false;
    return true;
}

// Gauss-Jordan elimination with the identity set beside the matrix: the row steps that turn the
// left half into the identity turn the right half into the inverse. scaling(2, 4, 5) gives 0.5,
// 0.25, 0.2 and 1 on the diagonal.
HMatrix HMatrix::inverse() const
{
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            a[r][c] = matrix[r][c];
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col)
    {
        // The largest entry left in the column becomes the pivot, which limits rounding errors and
        // finds a usable row when the diagonal holds 0.
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        // Only an exactly zero or non-finite pivot counts as singular; a nearly singular matrix
        // goes on and gives very large values.
        if (a[pivot][col] == 0.0 || !std::isfinite(a[pivot][col])) return HMatrix();
        if (pivot != col) std::swap(a[pivot], a[col]);
        const double scale = a[col][col];
        for (double& v : a[col])
            v /= scale;
        for (int r = 0; r < 4; ++r)
            if (r != col && a[r][col] != 0.0)
            {
                const double factor = a[r][col];
                for (int c = 0; c < 8; ++c)
                    a[r][c] -= factor * a[col][c];
            }
    }
    HMatrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.matrix[r][c] = a[r][c + 4];
    return out;
}

HMatrix HMatrix::transpose() const
{
    HMatrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.matrix[r][c] = matrix[c][r];
    return out;
}

double HMatrix::det3x3() const
{
    const HVector r0(matrix[0][0], matrix[0][1], matrix[0][2]);
    const HVector r1(matrix[1][0], matrix[1][1], matrix[1][2]);
    const HVector r2(matrix[2][0], matrix[2][1], matrix[2][2]);
    return (r0 ^ r1) * r2;
}

void HMatrix::get(double values[4][4]) const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            values[r][c] = matrix[r][c];
}

HMatrix HMatrix::translation(const HVector& offset)
{
    HMatrix m;
    m(3, 0) = offset.x;
    m(3, 1) = offset.y;
    m(3, 2) = offset.z;
    return m;
}

HMatrix HMatrix::scaling(double x, double y, double z)
{
    HMatrix m;
    m(0, 0) = x;
    m(1, 1) = y;
    m(2, 2) = z;
    return m;
}

HQuaternion::HQuaternion(double angle, const HVector& axis)
{
    // A zero axis stays zero here, so only w is set and asMatrix gives the identity whatever the
    // angle.
    const HVector u = axis.normal();
    const double s = std::sin(angle / 2.0);
    x = u.x * s;
    y = u.y * s;
    z = u.z * s;
    w = std::cos(angle / 2.0);
}

// Expects unit length and does not normalise. A quarter turn about Z has z = w = 0.7071, so m(0,
// 1) is 2 * z * w = 1, the entry axisRotation fills with the sine.
HMatrix HQuaternion::asMatrix() const
{
    HMatrix m;
    m(0, 0) = 1.0 - 2.0 * (y * y + z * z);
    m(0, 1) = 2.0 * (x * y + z * w);
    m(0, 2) = 2.0 * (x * z - y * w);
    m(1, 0) = 2.0 * (x * y - z * w);
    m(1, 1) = 1.0 - 2.0 * (x * x + z * z);
    m(1, 2) = 2.0 * (y * z + x * w);
    m(2, 0) = 2.0 * (x * z + y * w);
    m(2, 1) = 2.0 * (y * z - x * w);
    m(2, 2) = 1.0 - 2.0 * (x * x + y * y);
    return m;
}

HQuaternion HQuaternion::fromMatrix(const HMatrix& m)
{
    // r(i, j) is the column-vector rotation, the transpose of the row-vector matrix
    auto r = [&](int i, int j) { return m(j, i); };
    // Each branch divides by four times one component, and the trace or the largest diagonal entry
    // picks one well away from 0. A half turn about X has the diagonal 1, -1, -1 and trace -1: s
    // is 4, so x is 1 and w is 0.
    const double trace = r(0, 0) + r(1, 1) + r(2, 2);
    HQuaternion q;
    if (trace > 0.0)
    {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        q = {(r(2, 1) - r(1, 2)) / s, (r(0, 2) - r(2, 0)) / s, (r(1, 0) - r(0, 1)) / s, 0.25 * s};
    }
    else if (r(0, 0) > r(1, 1) && r(0, 0) > r(2, 2))
    {
        const double s = std::sqrt(1.0 + r(0, 0) - r(1, 1) - r(2, 2)) * 2.0;
        q = {0.25 * s, (r(0, 1) + r(1, 0)) / s, (r(0, 2) + r(2, 0)) / s, (r(2, 1) - r(1, 2)) / s};
    }
    else if (r(1, 1) > r(2, 2))
    {
        const double s = std::sqrt(1.0 + r(1, 1) - r(0, 0) - r(2, 2)) * 2.0;
        q = {(r(0, 1) + r(1, 0)) / s, 0.25 * s, (r(1, 2) + r(2, 1)) / s, (r(0, 2) - r(2, 0)) / s};
    }
    else
    {
        const double s = std::sqrt(1.0 + r(2, 2) - r(0, 0) - r(1, 1)) * 2.0;
        q = {(r(0, 2) + r(2, 0)) / s, (r(1, 2) + r(2, 1)) / s, 0.25 * s, (r(1, 0) - r(0, 1)) / s};
    }
    return q.normal();
}

HQuaternion HQuaternion::operator*(const HQuaternion& other) const
{
    // this first, then other: the Hamilton product other x this
    const HQuaternion& p = other;
    const HQuaternion& q = *this;
    return {p.w * q.x + q.w * p.x + (p.y * q.z - p.z * q.y), p.w * q.y + q.w * p.y + (p.z * q.x - p.x * q.z),
            p.w * q.z + q.w * p.z + (p.x * q.y - p.y * q.x), p.w * q.w - (p.x * q.x + p.y * q.y + p.z * q.z)};
}

HQuaternion HQuaternion::inverse() const
{
    const double n = x * x + y * y + z * z + w * w;
    return n > 0.0 ? HQuaternion(-x / n, -y / n, -z / n, w / n) : HQuaternion();
}

HQuaternion HQuaternion::normal() const
{
    const double n = std::sqrt(x * x + y * y + z * z + w * w);
    return n > 0.0 ? HQuaternion(x / n, y / n, z / n, w / n) : HQuaternion();
}

bool HQuaternion::isEquivalent(const HQuaternion& other, double tolerance) const
{
    return near(x, other.x, tolerance) && near(y, other.y, tolerance) && near(z, other.z, tolerance) &&
           near(w, other.w, tolerance);
}

HMatrix HEulerRotation::asMatrix() const
{
    const HVector angles = asVector();
    const int* axes = kAxes[order];
    return axisRotation(axes[0], component(angles, axes[0])) *
           axisRotation(axes[1], component(angles, axes[1])) *
           axisRotation(axes[2], component(angles, axes[2]));
}

HQuaternion HEulerRotation::asQuaternion() const
{
    const HVector angles = asVector();
    const HVector unit[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const int* axes = kAxes[order];
    return HQuaternion(component(angles, axes[0]), unit[axes[0]]) *
           HQuaternion(component(angles, axes[1]), unit[axes[1]]) *
           HQuaternion(component(angles, axes[2]), unit[axes[2]]);
}

HEulerRotation HEulerRotation::reorder(RotationOrder rotationOrder) const
{
    // In the same order the angles come back untouched, turns beyond a full circle included; the
    // way through the matrix folds them into the ranges of decompose.
    return rotationOrder == order ? *this : decompose(asMatrix(), rotationOrder);
}

HEulerRotation HEulerRotation::decompose(const HMatrix& matrix, RotationOrder rotationOrder)
{
    double rows[3][3];
    for (int r = 0; r < 3; ++r)
    {
        // Dividing by the length takes out the scale, but a length is positive, so a mirroring
        // scale stays in the rows. A row of zero length becomes the identity's row, which avoids
        // dividing by 0.
        const double length = HVector(matrix(r, 0), matrix(r, 1), matrix(r, 2)).length();
        for (int c = 0; c < 3; ++c)
            rows[r][c] = length > 0.0 ? matrix(r, c) / length : (r == c ? 1.0 : 0.0);
    }
    // Permuting the axes turns every order into XYZ; an odd permutation turns the angles round.
    const int* axes = kAxes[rotationOrder];
    double b[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            b[i][j] = rows[axes[i]][axes[j]];
    // In Rx * Ry * Rz the entry (0, 2) is minus the sine of the Y angle. Rounding can push it just
    // past 1, where asin would give NaN.
    const double sinMiddle = std::clamp(-b[0][2], -1.0, 1.0);
    const double middle = std::asin(sinMiddle);
    double first = 0.0;
    double last = 0.0;
    // Near 90 degrees the cosine of the middle angle vanishes, and with it the four entries read
    // here. The other branch leaves last at 0 and reads the whole turn from entries free of that
    // cosine.
    if (std::fabs(sinMiddle) < 1.0 - 1e-12)
    {
        first = std::atan2(b[1][2], b[2][2]);
        last = std::atan2(b[0][1], b[0][0]);
    }
    else
        first = std::atan2(b[1][0] * (sinMiddle < 0.0 ? -1.0 : 1.0), b[1][1]);
    // A quarter turn about Z in the order ZYX shows the sign: b[1][2] is rows[1][0] = -1 and
    // b[2][2] is 0, so first is -pi/2, and the odd order turns it into +pi/2 for Z.
    const double sign = oddOrder(rotationOrder) ? -1.0 : 1.0;
    double angles[3];
    angles[axes[0]] = sign * first;
    angles[axes[1]] = sign * middle;
    angles[axes[2]] = sign * last;
    return {angles[0], angles[1], angles[2], rotationOrder};
}

bool HEulerRotation::isEquivalent(const HEulerRotation& other, double tolerance) const
{
    // Compares the angles, not the orientations: 0 and a full turn differ here.
    return order == other.order && near(x, other.x, tolerance) && near(y, other.y, tolerance) &&
           near(z, other.z, tolerance);
}
