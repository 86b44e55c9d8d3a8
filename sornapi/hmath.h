// The host's maths types: HVector, HPoint, HColor, HMatrix, HQuaternion, HEulerRotation, and the
// space codes of transform queries.
//
// Conventions, fixed once:
// - row vectors: a point p goes to p * M, the translation is row 3, and A * B applies A first;
// - angles are radians;
// - a rotation about X by a is the matrix rows (1, 0, 0), (0, cos a, sin a), (0, -sin a, cos a), and
//   likewise about Y and Z (right-handed);
// - an Euler rotation of order XYZ applies X first, then Y, then Z: Rx * Ry * Rz; the orders are
//   numbered 0 to 5 here (XYZ, YZX, ZXY, XZY, YXZ, ZYX), as the rotateOrder attribute stores them;
// - quaternions are (x, y, z, w); a * b applies a first, so (a * b).asMatrix() equals
//   a.asMatrix() * b.asMatrix();
// - decompositions into Euler angles give the middle angle in [-pi/2, pi/2]; at the gimbal lock the
//   last angle is 0.
#pragma once

#include "sornapi/hstring.h"

#include <cmath>

struct HSpace
{
    enum Space : int
    {
        kInvalid = 0,
        kTransform = 1,
        kPreTransform = 2,
        kPostTransform = 3,
        kWorld = 4,
        kObject = kPreTransform,
    };
};

class HMatrix;

class HVector
{
public:
    HVector() = default;
    HVector(double xValue, double yValue, double zValue) : x(xValue), y(yValue), z(zValue) {}

    double length() const { return std::sqrt(x * x + y * y + z * z); }
    HVector normal() const;
    HVector operator+(const HVector& other) const { return {x + other.x, y + other.y, z + other.z}; }
    HVector operator-(const HVector& other) const { return {x - other.x, y - other.y, z - other.z}; }
    HVector operator-() const { return {-x, -y, -z}; }
    HVector operator*(double factor) const { return {x * factor, y * factor, z * factor}; }
    // The direction turned by the matrix; its translation does not apply.
    HVector operator*(const HMatrix& matrix) const;
    double operator*(const HVector& other) const { return x * other.x + y * other.y + z * other.z; }
    HVector operator^(const HVector& other) const
    {
        return {y * other.z - z * other.y, z * other.x - x * other.z, x * other.y - y * other.x};
    }
    bool operator==(const HVector&) const = default;
    bool isEquivalent(const HVector& other, double tolerance = 1e-10) const;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

class HPoint
{
public:
    HPoint() = default;
    HPoint(double xValue, double yValue, double zValue, double wValue = 1.0)
        : x(xValue), y(yValue), z(zValue), w(wValue)
    {
    }
    explicit HPoint(const HVector& v) : x(v.x), y(v.y), z(v.z) {}

    HPoint operator*(const HMatrix& matrix) const;
    bool operator==(const HPoint&) const = default;
    bool isEquivalent(const HPoint& other, double tolerance = 1e-10) const;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 1.0;
};

// A point in single precision, as the mesh creation takes its vertices.
class HFloatPoint
{
public:
    HFloatPoint() = default;
    HFloatPoint(float xValue, float yValue, float zValue, float wValue = 1.0f)
        : x(xValue), y(yValue), z(zValue), w(wValue)
    {
    }

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

class HColor
{
public:
    HColor() = default;
    HColor(float red, float green, float blue, float alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}
    bool operator==(const HColor&) const = default;

    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};

class HMatrix
{
public:
    // The identity.
    HMatrix();
    explicit HMatrix(const double values[4][4]);

    double operator()(unsigned row, unsigned column) const { return matrix[row & 3][column & 3]; }
    double& operator()(unsigned row, unsigned column) { return matrix[row & 3][column & 3]; }
    HMatrix operator*(const HMatrix& other) const;
    HMatrix& operator*=(const HMatrix& other) { return *this = *this * other; }
    bool operator==(const HMatrix& other) const;
    bool isEquivalent(const HMatrix& other, double tolerance = 1e-10) const;
    // The inverse; a singular matrix gives the identity.
    HMatrix inverse() const;
    HMatrix transpose() const;
    double det3x3() const;
    HMatrix& setToIdentity() { return *this = HMatrix(); }
    void get(double values[4][4]) const;

    static HMatrix translation(const HVector& offset);
    static HMatrix scaling(double x, double y, double z);

    double matrix[4][4];
};

class HQuaternion
{
public:
    HQuaternion() = default;
    HQuaternion(double xValue, double yValue, double zValue, double wValue)
        : x(xValue), y(yValue), z(zValue), w(wValue)
    {
    }
    // A rotation by angle about axis (which need not be of unit length).
    HQuaternion(double angle, const HVector& axis);

    HMatrix asMatrix() const;
    // The rotation of a matrix's upper 3 x 3 part, which must be a pure rotation.
    static HQuaternion fromMatrix(const HMatrix& matrix);
    HQuaternion operator*(const HQuaternion& other) const;
    HQuaternion conjugate() const { return {-x, -y, -z, w}; }
    HQuaternion inverse() const;
    HQuaternion normal() const;
    bool operator==(const HQuaternion&) const = default;
    bool isEquivalent(const HQuaternion& other, double tolerance = 1e-10) const;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 1.0;
};

class HEulerRotation
{
public:
    enum RotationOrder : int
    {
        kXYZ = 0,
        kYZX = 1,
        kZXY = 2,
        kXZY = 3,
        kYXZ = 4,
        kZYX = 5,
    };

    HEulerRotation() = default;
    HEulerRotation(double xValue, double yValue, double zValue, RotationOrder rotationOrder = kXYZ)
        : x(xValue), y(yValue), z(zValue), order(rotationOrder)
    {
    }
    explicit HEulerRotation(const HVector& angles, RotationOrder rotationOrder = kXYZ)
        : x(angles.x), y(angles.y), z(angles.z), order(rotationOrder)
    {
    }

    HMatrix asMatrix() const;
    HQuaternion asQuaternion() const;
    HVector asVector() const { return {x, y, z}; }
    // The same orientation in another order.
    HEulerRotation reorder(RotationOrder rotationOrder) const;
    // The angles in this order of a matrix's rotation (its rows are normalised first).
    static HEulerRotation decompose(const HMatrix& matrix, RotationOrder rotationOrder);
    bool operator==(const HEulerRotation&) const = default;
    bool isEquivalent(const HEulerRotation& other, double tolerance = 1e-10) const;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    RotationOrder order = kXYZ;
};

using HVectorArray = HArrayOf<HVector>;
using HPointArray = HArrayOf<HPoint>;
using HColorArray = HArrayOf<HColor>;
using HFloatArray = HArrayOf<float>;
using HFloatPointArray = HArrayOf<HFloatPoint>;
