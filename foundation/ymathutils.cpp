// Low-level math layer: 4x4 and quaternion routines, rotation orders and transform routines.
#include "foundation/ymathutils.h"

#include "foundation/ygeomutils.h"

#include <cmath>
#include <cstring>

namespace ryxsdk_600
{

namespace
{

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kHalfDegToRad = 0.008726646259971648; // π/360
constexpr double kTwoRadToDeg = 114.59155902616465;    // 360/π

// Plain triple used for intermediate results. Matrices here keep their axes in rows 0-2 and the
// translation in elements 12-14, so a V3 usually carries one matrix row.
struct V3
{
    double x, y, z;
};

V3 Sub(V3 a, V3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 Cross(V3 a, V3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(V3 a, V3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double Len(V3 a)
{
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}
V3 Of(const YgeTVector& v)
{
    return {v.X, v.Y, v.Z};
}
V3 Row(const double* m, int r)
{
    return {m[4 * r], m[4 * r + 1], m[4 * r + 2]};
}
// Writes three elements and leaves the row's fourth untouched, so callers can pass a full 4x4
// array without losing its last column.
void SetRow(double* m, int r, V3 v)
{
    m[4 * r] = v.x;
    m[4 * r + 1] = v.y;
    m[4 * r + 2] = v.z;
}

// A zero vector stays zero instead of turning into not-a-number.
V3 Unit(V3 a)
{
    double l = Len(a);
    if (l == 0.0) return {0.0, 0.0, 0.0};
    return {a.x / l, a.y / l, a.z / l};
}

// Only the 3x3 block is set; translation and fourth column keep what they held.
void SetIdentity3(double* m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[4 * r + c] = r == c ? 1.0 : 0.0;
}

// Determinant of the 3x3 block, expanded along row 2. Only its sign is used here: negative means
// the three axes form a left-handed set.
double Determinant3(const double* a)
{
    return (a[0] * a[5] - a[1] * a[4]) * a[10] + (a[1] * a[6] - a[2] * a[5]) * a[8] +
           (a[2] * a[4] - a[0] * a[6]) * a[9];
}

// Divides rows 0-2 of a by their length times sign. A row of length zero (a zero scaling) is completed
// from the other rows so that the block stays a proper rotation and nothing turns into not-a-number;
// scaling that row by its factor 0 gives the original row back.
void SplitRows(const double* a, double sign, double* r, double* s)
{
    bool zero[3];
    int zeros = 0;
    for (int i = 0; i < 3; ++i)
    {
        V3 row = Row(a, i);
        s[i] = sign * Len(row);
        zero[i] = s[i] == 0.0;
        if (zero[i])
        {
            ++zeros;
            continue;
        }
        // s[i] carries the sign, so with sign -1 the row is reversed as well as scaled to length
        // one. Multiplying row by factor still restores the original.
        SetRow(r, i, {row.x / s[i], row.y / s[i], row.z / s[i]});
    }
    if (zeros == 0) return;
    if (zeros == 3)
    {
        SetIdentity3(r);
        return;
    }
    static const V3 kAxis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    if (zeros == 1)
    {
        // Crossing the two following rows in cyclic order (row 1 x row 2 for row 0, row 2 x row 0
        // for row 1) gives a right-handed set. If those rows are parallel the cross product is
        // zero, and the coordinate axis is used instead.
        int i = zero[0] ? 0 : (zero[1] ? 1 : 2);
        V3 c = Cross(Row(r, (i + 1) % 3), Row(r, (i + 2) % 3));
        SetRow(r, i, Len(c) > 0.0 ? Unit(c) : kAxis[i]);
        return;
    }
    // One usable row: the next axis, made perpendicular to it, and their cross product complete it.
    int k = !zero[0] ? 0 : (!zero[1] ? 1 : 2);
    V3 known = Row(r, k);
    int b = (k + 1) % 3, c = (k + 2) % 3;
    // Removing from e its part along the known row leaves a perpendicular vector p. This relies on
    // known having length one, which the division in the loop above provides.
    V3 e = kAxis[b];
    double d = Dot(e, known);
    V3 p = {e.x - d * known.x, e.y - d * known.y, e.z - d * known.z};
    // The chosen axis is nearly parallel to the known row, so the remainder is too short to give a
    // direction. The other axis is then close to perpendicular and works.
    if (Len(p) < 1e-6)
    {
        e = kAxis[c];
        d = Dot(e, known);
        p = {e.x - d * known.x, e.y - d * known.y, e.z - d * known.z};
    }
    V3 rb = Unit(p);
    SetRow(r, b, rb);
    // k, b and c follow each other cyclically, so known x rb yields the third axis with
    // right-handed orientation.
    SetRow(r, c, Cross(known, rb));
}

double& At(YgeRVector& v, int axis)
{
    switch (axis)
    {
    case 0:
        return v.X;
    case 1:
        return v.Y;
    default:
        return v.Z;
    }
}

// The cast only lets the reading overload share the switch of the writing one; the vector is not
// modified.
double At(const YgeRVector& v, int axis)
{
    return At(const_cast<YgeRVector&>(v), axis);
}

void ToArray(double* out, const YgeQuaternion& q)
{
    out[0] = q.X;
    out[1] = q.Y;
    out[2] = q.Z;
    out[3] = q.W;
}

void FromArray(YgeQuaternion& q, const double* in)
{
    q.X = in[0];
    q.Y = in[1];
    q.Z = in[2];
    q.W = in[3];
}

} // namespace

const double YmIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// ---------------------------------------------------------------- 4x4 routines

void YmMt(double* result, const double* a)
{
    // Building the transpose in a temporary lets result be the same array as a. The product
    // routines below use the same scheme.
    double t[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t[4 * r + c] = a[4 * c + r];
    std::memcpy(result, t, sizeof t);
}

// Each row of b is multiplied through a, so for row vectors the product applies b first and a
// second. Swapping the arguments changes the result.
void YmMM(double* result, const double* a, const double* b)
{
    double t[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t[4 * r + c] = b[4 * r] * a[c] + b[4 * r + 1] * a[4 + c] + b[4 * r + 2] * a[8 + c] +
                           b[4 * r + 3] * a[12 + c];
    std::memcpy(result, t, sizeof t);
}

// Affine version of YmMM: the fourth column is taken as 0, 0, 0, 1 and is neither read nor
// written. That is why only row 3 adds a's translation, and why result must already hold a valid
// fourth column if it is later used as a full 4x4 matrix.
void YmAA(double* result, const double* a, const double* b)
{
    double t[12];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
        {
            double v = b[4 * r] * a[c] + b[4 * r + 1] * a[4 + c] + b[4 * r + 2] * a[8 + c];
            t[3 * r + c] = r == 3 ? v + a[12 + c] : v;
        }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            result[4 * r + c] = t[3 * r + c];
}

// Inverts an affine matrix without a general solver. It needs rows 0-2 to be non-zero and
// perpendicular to each other, which holds for rotation times scaling but not for shear.
void YmAi(double* result, const double* a)
{
    double t[12];
    for (int i = 0; i < 3; ++i)
    {
        // Dividing by the squared length undoes the scaling twice over: once to make the row a
        // unit vector, once to invert the factor. A row (2, 0, 0) has n = 0.25 and becomes the
        // column (0.5, 0, 0).
        double n = 1.0 / (a[4 * i] * a[4 * i] + a[4 * i + 1] * a[4 * i + 1] + a[4 * i + 2] * a[4 * i + 2]);
        for (int c = 0; c < 3; ++c)
            t[3 * c + i] = a[4 * i + c] * n;
    }
    // The new translation is the old one negated and sent through the inverted 3x3 block, so that
    // block has to be complete first.
    for (int c = 0; c < 3; ++c)
        t[9 + c] = -(a[12] * t[c] + a[13] * t[3 + c] + a[14] * t[6 + c]);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            result[4 * r + c] = t[3 * r + c];
}

// Computes b followed by the inverse of a, that is, b expressed relative to a. YmAi's condition on
// the rows applies to a.
void YmAiA(double* result, const double* a, const double* b)
{
    double inverse[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    YmAi(inverse, a);
    YmAA(result, inverse, b);
}

// The transpose equals the inverse only for a pure rotation; a scaled block needs YmAi.
void YmRi(double* result, const double* a)
{
    double t[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t[3 * r + c] = a[4 * c + r];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result[4 * r + c] = t[3 * r + c];
}

void YmRR(double* result, const double* a, const double* b)
{
    double t[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t[3 * r + c] = b[4 * r] * a[c] + b[4 * r + 1] * a[4 + c] + b[4 * r + 2] * a[8 + c];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result[4 * r + c] = t[3 * r + c];
}

// Same as YmRR with the inverse of a, but the transpose is never formed: element (r, c) is the dot
// product of row r of b and row c of a. With a equal to b, a pure rotation gives the identity.
void YmRiR(double* result, const double* a, const double* b)
{
    double t[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t[3 * r + c] = b[4 * r] * a[4 * c] + b[4 * r + 1] * a[4 * c + 1] + b[4 * r + 2] * a[4 * c + 2];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result[4 * r + c] = t[3 * r + c];
}

// ---------------------------------------------------------------- quaternions

void YmQQ(double* result, const double* a, const double* b)
{
    // Hamilton product a times b, stored as x, y, z, w. As a rotation it applies b first, then a.
    // All four values are computed before any is stored, so result may be a or b.
    double x = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
    double y = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
    double z = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
    double w = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
    result[0] = x;
    result[1] = y;
    result[2] = z;
    result[3] = w;
}

void YmQtoR(double* m, const double* q)
{
    double x = q[0], y = q[1], z = q[2], w = q[3];
    double n = x * x + y * y + z * z + w * w;
    // Dividing by the squared length means q need not be normalised, which the constructors below
    // rely on. A zero quaternion gives s = 0 and therefore the identity.
    double s = n == 0.0 ? 0.0 : 2.0 / n;
    m[0] = 1.0 - s * (y * y + z * z);
    m[1] = s * (x * y + w * z);
    m[2] = s * (x * z - w * y);
    m[4] = s * (x * y - w * z);
    m[5] = 1.0 - s * (x * x + z * z);
    m[6] = s * (y * z + w * x);
    m[8] = s * (x * z + w * y);
    m[9] = s * (y * z - w * x);
    m[10] = 1.0 - s * (x * x + y * y);
}

void YmRtoQ(double* q, const double* m)
{
    double x, y, z, w;
    // For a rotation matrix this is w squared. The root taken below is never negative, so of the
    // two quaternions describing a rotation the one with w >= 0 comes out. The block must be a
    // pure rotation without scaling.
    double t = (m[0] + m[5] + m[10] + 1.0) * 0.25;
    if (t > 1e-10)
    {
        w = std::sqrt(t);
        x = (m[6] - m[9]) * 0.25 / w;
        y = (m[8] - m[2]) * 0.25 / w;
        z = (m[1] - m[4]) * 0.25 / w;
    }
    else
    {
        // Half turn: w is too small to divide by, so the axis is read from the matrix itself.
        // There -(m[5] + m[10]) / 2 is x squared and m[1] and m[2] are 2xy and 2xz. If x vanishes
        // too, y is tried next, and the last case is the Z axis.
        w = 0.0;
        t = -(m[5] + m[10]) * 0.5;
        if (t > 1e-10)
        {
            x = std::sqrt(t);
            y = m[1] * 0.5 / x;
            z = m[2] * 0.5 / x;
        }
        else
        {
            x = 0.0;
            t = (1.0 - m[10]) * 0.5;
            if (t > 1e-10)
            {
                y = std::sqrt(t);
                z = m[6] * 0.5 / y;
            }
            else
            {
                y = 0.0;
                z = 1.0;
            }
        }
    }
    q[0] = x;
    q[1] = y;
    q[2] = z;
    q[3] = w;
}

void YmQQ(YgeQuaternion& result, const YgeQuaternion& a, const YgeQuaternion& b)
{
    double qa[4], qb[4], r[4];
    ToArray(qa, a);
    ToArray(qb, b);
    YmQQ(r, qa, qb);
    FromArray(result, r);
}

void YmQtoR(double* matrix, const YgeQuaternion& q)
{
    double a[4];
    ToArray(a, q);
    YmQtoR(matrix, a);
}

void YmRtoQ(YgeQuaternion& q, const double* matrix)
{
    double a[4];
    YmRtoQ(a, matrix);
    FromArray(q, a);
}

// Rotation taking the X axis to d, as an unnormalised quaternion: the vector part is X x d and W
// is 1 + X·d. d must have length one. For d = (-1, 0, 0) all four parts are zero, which YmQtoR
// reads as no rotation.
void YgeSetQuaternion(YgeQuaternion& q, const YgeTVector& d)
{
    q.X = 0.0;
    q.Y = -d.Z;
    q.Z = d.Y;
    q.W = d.X + 1.0;
}

// Gets the half angle without trigonometry: the cross product is proportional to the sine and W to
// one plus the cosine. (1, 0, 0) to (0, 1, 0) gives (0, 0, 1, 1), a quarter turn about Z. The
// result is not normalised, and the lengths of a and b do not affect the rotation. Exactly
// opposite vectors have no unique axis and give zero.
void GetQuaternionFromPositionToPosition(YgeQuaternion& q, const YgeTVector& a, const YgeTVector& b)
{
    V3 va = Of(a), vb = Of(b);
    V3 c = Cross(va, vb);
    q.X = c.x;
    q.Y = c.y;
    q.Z = c.z;
    q.W = Len(va) * Len(vb) + Dot(va, vb);
}

void GetQuaternionFromPositionToPosition(YgeQuaternion& q, const YgeVertex& a, const YgeVertex& b)
{
    YgeTVector da{a.X, a.Y, a.Z}, db{b.X, b.Y, b.Z};
    GetQuaternionFromPositionToPosition(q, da, db);
}

// The constant 1 in w stands for the product of the two lengths, so both inputs must be unit
// vectors.
void GetQuaternionFromPositionToPositionFromUnitVector(YgeQuaternion& q, const YgeVertex& a,
                                                       const YgeVertex& b)
{
    // Single precision on purpose: callers compare with results made the same way.
    float x = a.Y * b.Z - a.Z * b.Y;
    float y = a.Z * b.X - a.X * b.Z;
    float z = a.X * b.Y - a.Y * b.X;
    float w = a.X * b.X + a.Y * b.Y + a.Z * b.Z + 1.0f;
    q.X = x;
    q.Y = y;
    q.Z = z;
    q.W = w;
}

// p0 is the corner: the rotation takes the direction from p0 to p1 into the direction from p0 to
// p2.
void GetQuaternionFromPositionToPosition(YgeQuaternion& q, const YgeTVector& p0, const YgeTVector& p1,
                                         const YgeTVector& p2)
{
    YgeTVector a{p1.X - p0.X, p1.Y - p0.Y, p1.Z - p0.Z};
    YgeTVector b{p2.X - p0.X, p2.Y - p0.Y, p2.Z - p0.Z};
    GetQuaternionFromPositionToPosition(q, a, b);
}

// Limits the turn to maxAngle degrees and keeps its axis. W is compared squared because q and -q
// are the same rotation. When the limit applies, the result has length one; otherwise q keeps its
// length.
void ConstraintQuaternion(YgeQuaternion& q, double maxAngle)
{
    double c = std::cos(maxAngle * 0.5 * kDegreesToRadians);
    double n = q.X * q.X + q.Y * q.Y + q.Z * q.Z + q.W * q.W;
    // Written as "not less" so that a zero quaternion (0/0) stays unchanged.
    if (!(q.W * q.W / n < c * c)) return;
    // Scales the vector part to the sine of the half limit. A unit quarter turn about Z limited to
    // 60 degrees has c = 0.866 and k = sqrt(0.25 / 0.5) = 0.707, so Z goes from 0.707 to 0.5.
    double k = std::sqrt((1.0 - c * c) / (n - q.W * q.W));
    q.X *= k;
    q.Y *= k;
    q.Z *= k;
    q.W = q.W > 0.0 ? c : -c;
}

// Keeps only the part of source's vector lying along axis and rebuilds W as the non-negative root
// giving length one. Both axis and source must be of unit length; source.W is not read.
void ProjectQuaternionOnAxis(YgeQuaternion& q, const YgeTVector& axis, const YgeQuaternion& source)
{
    double d = axis.X * source.X + axis.Y * source.Y + axis.Z * source.Z;
    q.X = axis.X * d;
    q.Y = axis.Y * d;
    q.Z = axis.Z * d;
    q.W = std::sqrt(1.0 - d * d);
}

// axis must have length one for the result to be a unit quaternion. Unlike ConstraintQuaternion,
// the angle is in radians.
void QuaternionFromAngularDisplacement(YgeQuaternion& q, const YgeTVector& axis, double radians)
{
    double s = std::sin(radians / 2.0);
    q.X = axis.X * s;
    q.Y = axis.Y * s;
    q.Z = axis.Z * s;
    q.W = std::cos(radians / 2.0);
}

// ---------------------------------------------------------------- rotation orders

const int YmEulerAxis[12][3] = {{0, 1, 2}, {0, 1, 2}, {0, 2, 1}, {0, 2, 1}, {1, 2, 0}, {1, 2, 0},
                                {1, 0, 2}, {1, 0, 2}, {2, 0, 1}, {2, 0, 1}, {2, 1, 0}, {2, 1, 0}};

// The angles come in the order the turns are applied, ai first, not as X, Y, Z. Bit 0 of code
// selects the orders whose third turn is again about axis i; bit 1 marks the axis orders that are
// not cyclic. An unknown code gives the identity.
void YmIJKtoR(double* m, double ai, double aj, double ak, int code)
{
    if (code < 0 || code > 11)
    {
        SetIdentity3(m);
        return;
    }
    const int i = YmEulerAxis[code][0], j = YmEulerAxis[code][1], k = YmEulerAxis[code][2];
    // The formulas below hold for cyclic axes such as X, Y, Z. For a reversed order such as X, Z,
    // Y the same formulas apply with all angles negated.
    if (code & 2)
    {
        ai = -ai;
        aj = -aj;
        ak = -ak;
    }
    ai *= kDegreesToRadians;
    aj *= kDegreesToRadians;
    ak *= kDegreesToRadians;
    double ci = std::cos(ai), si = std::sin(ai);
    double cj = std::cos(aj), sj = std::sin(aj);
    double ch = std::cos(ak), sh = std::sin(ak);
    double cc = ci * ch, cs = ci * sh, sc = si * ch, ss = si * sh;
    auto M = [m](int r, int c) -> double& { return m[4 * r + c]; };
    if (code & 1)
    {
        M(i, i) = cj;
        M(j, i) = sj * si;
        M(k, i) = sj * ci;
        M(i, j) = sj * sh;
        M(j, j) = cc - cj * ss;
        M(k, j) = -cj * cs - sc;
        M(i, k) = -sj * ch;
        M(j, k) = cj * sc + cs;
        M(k, k) = cj * cc - ss;
    }
    else
    {
        M(i, i) = cj * ch;
        M(j, i) = sj * sc - cs;
        M(k, i) = sj * cc + ss;
        M(i, j) = cj * sh;
        M(j, j) = sj * ss + cc;
        M(k, j) = sj * cs - sc;
        M(i, k) = -sj;
        M(j, k) = cj * si;
        M(k, k) = cj * ci;
    }
}

// Inverse of YmIJKtoR: out holds the angles in degrees in turn order, so the caller must place
// them by axis.
void YmRtoVord(double* out, const double* m, int code)
{
    if (code < 0 || code > 11)
    {
        out[0] = out[1] = out[2] = 0.0;
        return;
    }
    const int i = YmEulerAxis[code][0], j = YmEulerAxis[code][1], k = YmEulerAxis[code][2];
    auto M = [m](int r, int c) { return m[4 * r + c]; };
    double ai, aj, ak;
    if (code & 1)
    {
        // Sine of the middle angle, from the first column. When it is close to zero the first and
        // third turns share one axis and cannot be told apart, so the whole turn goes to ai and ak
        // is 0.
        double sy = std::sqrt(M(j, i) * M(j, i) + M(k, i) * M(k, i));
        if (sy > 1.6e-9)
        {
            ai = std::atan2(M(j, i), M(k, i));
            aj = std::atan2(sy, M(i, i));
            ak = std::atan2(M(i, j), -M(i, k));
        }
        else
        {
            ai = std::atan2(-M(k, j), M(j, j));
            aj = std::atan2(sy, M(i, i));
            ak = 0.0;
        }
    }
    else
    {
        // Here the critical value is the cosine of the middle angle, which vanishes at plus or
        // minus 90 degrees. Using atan2 with this root keeps aj within that range.
        double cy = std::sqrt(M(i, i) * M(i, i) + M(i, j) * M(i, j));
        if (cy > 1.6e-9)
        {
            ai = std::atan2(M(j, k), M(k, k));
            aj = std::atan2(-M(i, k), cy);
            ak = std::atan2(M(i, j), M(i, i));
        }
        else
        {
            ai = std::atan2(-M(k, j), M(j, j));
            aj = std::atan2(-M(i, k), cy);
            ak = 0.0;
        }
    }
    // Matches the negation done in YmIJKtoR for the non-cyclic orders.
    double sign = (code & 2) ? -1.0 : 1.0;
    out[0] = sign * ai * kRadiansToDegrees;
    out[1] = sign * aj * kRadiansToDegrees;
    out[2] = sign * ak * kRadiansToDegrees;
}

void YmRtoVXYZ(double* out, const double* m)
{
    double x, y, z;
    // m[2] is minus the sine of the Y angle. Within about 0.08 degrees of a pole, Y snaps to
    // exactly 90 or -90 and Z to 0, and X takes the combined turn: X 30, Y 90, Z 10 reads back as
    // 20, 90, 0.
    if (m[2] > -0.999999 && m[2] < 0.999999)
    {
        x = std::atan2(m[6], m[10]) * kRadiansToDegrees;
        y = -std::asin(m[2]) * kRadiansToDegrees;
        z = std::atan2(m[1], m[0]) * kRadiansToDegrees;
    }
    else if (m[2] <= -0.999999)
    {
        x = std::atan2(m[4], m[5]) * kRadiansToDegrees;
        y = 90.0;
        z = 0.0;
    }
    else
    {
        x = std::atan2(-m[9], -m[8]) * kRadiansToDegrees;
        y = -90.0;
        z = 0.0;
    }
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// Orders 0-11 use Euler angles and 12 a swing and twist; other values give the identity. Only the
// 3x3 block is written in every case.
void YPTRotationOrder::V2M(YgeRMatrix& matrix, const YgeRVector& v) const
{
    if (mOrder == 12)
    {
        double hx = v.X * kHalfDegToRad, hy = v.Y * kHalfDegToRad, hz = v.Z * kHalfDegToRad;
        double cx = std::cos(hx), sx = std::sin(hx);
        double cy = std::cos(hy), sy = std::sin(hy);
        double cz = std::cos(hz), sz = std::sin(hz);
        // swing (0, sy, sz, cy·cz) times the twist about X; YmQtoR normalises
        double q[4] = {sx * cy * cz, sy * cx + sz * sx, sz * cx - sy * sx, cx * cy * cz};
        YmQtoR(matrix.mData, q);
        return;
    }
    if (mOrder == 0)
    {
        // the XYZ block exactly as SetTRS builds it, nine elements
        double block[16];
        YVNSetXYZRotation(block, v.X, v.Y, v.Z);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                matrix.mData[4 * r + c] = block[4 * r + c];
        return;
    }
    if (mOrder < 0 || mOrder > 11)
    {
        SetIdentity3(matrix.mData);
        return;
    }
    const int* axes = YmEulerAxis[mOrder];
    // Components are handed over in turn order. For the orders that repeat the first axis, the
    // field of axes[2] holds the second turn about axes[0]; M2V stores it in the same place.
    YmIJKtoR(matrix.mData, At(v, axes[0]), At(v, axes[1]), At(v, axes[2]), mOrder);
}

void YPTRotationOrder::M2V(YgeRVector& v, const YgeRMatrix& matrix) const
{
    const double* m = matrix.mData;
    if (mOrder == 0)
    {
        double a[3];
        YmRtoVXYZ(a, m);
        v.X = a[0];
        v.Y = a[1];
        v.Z = a[2];
        return;
    }
    if (mOrder > 0 && mOrder < 12)
    {
        double a[3];
        YmRtoVord(a, m, mOrder);
        const int* axes = YmEulerAxis[mOrder];
        At(v, axes[0]) = a[0];
        At(v, axes[1]) = a[1];
        At(v, axes[2]) = a[2];
        return;
    }
    if (mOrder != 12)
    {
        v.X = v.Y = v.Z = 0.0;
        return;
    }
    if (m[0] <= -0.9999999999)
    {
        // the X axis turned exactly backwards: no unique swing
        v.X = v.Y = v.Z = 180.0;
        return;
    }
    double n = std::sqrt((m[0] + 1.0) * (m[0] + 1.0) + m[1] * m[1] + m[2] * m[2]);
    // Unit quaternion of the shortest turn from the X axis to row 0 of the matrix, built like
    // YgeSetQuaternion. Having no X part, it is the swing alone.
    double swing[4] = {0.0, -m[2] / n, m[1] / n, (m[0] + 1.0) / n};
    // With p = (sy·sz) squared, the swing in V2M has squared length 1 + p, so o equals p / (1 +
    // p)². Solving for 1 + p gives the formula for k below. For tiny o that formula would divide
    // by almost zero, and k is practically 1.
    double o = swing[1] * swing[1] * swing[2] * swing[2];
    // undoes the normalisation of the swing made in V2M
    double k = o <= 1e-10 ? 1.0 : std::sqrt((1.0 - std::sqrt(1.0 - 4.0 * o)) / (2.0 * o));
    v.Z = std::asin(k * swing[2]) * kTwoRadToDeg;
    v.Y = std::asin(k * swing[1]) * kTwoRadToDeg;
    double q[4], conj[4] = {-swing[0], -swing[1], -swing[2], swing[3]}, t[4];
    YmRtoQ(q, m);
    // Multiplying by the inverse swing on the left leaves the twist, as V2M applies the twist
    // first and the swing second.
    YmQQ(t, conj, q);
    double tl = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2] + t[3] * t[3]);
    for (double& c : t)
        c /= tl;
    v.X = std::atan2(2.0 * (t[1] * t[2] + t[3] * t[0]), 1.0 - 2.0 * (t[0] * t[0] + t[2] * t[2])) * kRadiansToDegrees;
}

namespace
{

// v moved by whole turns to lie within half a turn of p; an exact half leaves it.
double Near(double v, double p)
{
    double whole;
    // modf cuts towards zero, so the fraction has the sign of the difference. For v = 10 and p =
    // 725 the quotient is 1.986; whole becomes 2 and the result 730.
    double fraction = std::modf((p - v) / 360.0, &whole);
    if (fraction > 0.5)
        whole += 1.0;
    else if (fraction < -0.5)
        whole -= 1.0;
    return v + 360.0 * whole;
}

} // namespace

// Picks, from two angle triples for the same orientation, the one nearer to the previous angles p,
// so that an animated rotation does not jump. Angles are in degrees; axes gives the turn order.
// Returns true if the second triple was taken, which also happens on a tie.
bool YVNGetContinuousRotation(double* out, const double* n, const double* p, const int* axes)
{
    const int i = axes[0], j = axes[1], k = axes[2];
    if (i < 0 || i > 2 || j < 0 || j > 2 || k < 0 || k > 2)
    {
        // not an axis triple: keep the new angles
        if (out != n) std::memcpy(out, n, 3 * sizeof(double));
        return false;
    }
    double a[3] = {Near(n[i], p[i]), Near(n[j], p[j]), Near(n[k], p[k])};
    // Half a turn added to the outer angles with the middle one mirrored is the same rotation.
    // With n = (170, 80, 170) and p = (0, 100, 0) this gives (-10, 100, -10), far closer than the
    // direct triple.
    double b[3] = {Near(n[i] + 180.0, p[i]), Near(180.0 - n[j], p[j]), Near(n[k] + 180.0, p[k])};
    // The previous angles are copied before out is written, so out may be the same array as p or
    // n.
    double pi = p[i], pj = p[j], pk = p[k];
    double da = (a[0] - pi) * (a[0] - pi) + (a[1] - pj) * (a[1] - pj) + (a[2] - pk) * (a[2] - pk);
    double db = (b[0] - pi) * (b[0] - pi) + (b[1] - pj) * (b[1] - pj) + (b[2] - pk) * (b[2] - pk);
    bool flipped = db <= da;
    const double* chosen = flipped ? b : a;
    out[i] = chosen[0];
    out[j] = chosen[1];
    out[k] = chosen[2];
    // At the poles only the sum or the difference of the outer angles matters: share the change.
    double middle = std::fmod(std::fmod(out[j], 360.0) + 360.0, 360.0);
    if (std::fabs(middle - 90.0) <= 1e-6)
    {
        // Adding the same d to both outer angles keeps their difference. From 30 and 0 with
        // previous values 10 and 10, d is -5 and the result 25 and -5.
        double d = ((pi - out[i]) + (pk - out[k])) / 2.0;
        out[i] += d;
        out[k] += d;
    }
    else if (std::fabs(middle - 270.0) <= 1e-6)
    {
        // Here the sum is kept: what one outer angle gains the other loses.
        double d = ((pi - out[i]) - (pk - out[k])) / 2.0;
        out[i] += d;
        out[k] -= d;
    }
    return flipped;
}

// ---------------------------------------------------------------- transform routines

void YgeSetTRMS(YgeTVector& t, YgeRMatrix& r, YgeSVector& s, const YgeAMatrix& a)
{
    // Splits the matrix into translation, unit rows and row lengths. Factors are never negative
    // here, so a mirrored matrix leaves r left-handed; YgeSetRightHandTRMS moves the mirroring
    // into the factors.
    double f[3];
    SplitRows(a.mData, 1.0, r.mData, f);
    s.X = f[0];
    s.Y = f[1];
    s.Z = f[2];
    t.X = a.mData[12];
    t.Y = a.mData[13];
    t.Z = a.mData[14];
}

void YgeSetTRMS(YgeAMatrix& a, const YgeTVector& t, const YgeRMatrix& r, const YgeSVector& s)
{
    // Scaling whole rows means the scale acts along the local axes, before the rotation. The
    // fourth column of a is left as it is.
    const double f[3] = {s.X, s.Y, s.Z};
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c)
            a.mData[4 * i + c] = r.mData[4 * i + c] * f[i];
    a.mData[12] = t.X;
    a.mData[13] = t.Y;
    a.mData[14] = t.Z;
}

void YgeSetRightHandTRMS(YgeTVector& t, YgeRMatrix& r, YgeSVector& s, const YgeAMatrix& a)
{
    double f[3];
    // For a mirrored matrix all three factors turn negative, and reversing three rows makes the
    // rotation right-handed. Which single axis was mirrored originally cannot be recovered.
    SplitRows(a.mData, IsLeftHand(a) ? -1.0 : 1.0, r.mData, f);
    s.X = f[0];
    s.Y = f[1];
    s.Z = f[2];
    t.X = a.mData[12];
    t.Y = a.mData[13];
    t.Z = a.mData[14];
}

void YgeSetRM(YgeRMatrix& r, const YgeAMatrix& a)
{
    double f[3];
    SplitRows(a.mData, 1.0, r.mData, f);
}

void YgeSetRM(YgeAMatrix& a, const YgeRMatrix& r)
{
    for (int i = 0; i < 3; ++i)
    {
        // The row's length has to be read before the row is overwritten. Scale and translation of
        // a survive; only the directions are replaced.
        double l = Len(Row(a.mData, i));
        for (int c = 0; c < 3; ++c)
            a.mData[4 * i + c] = r.mData[4 * i + c] * l;
    }
}

bool IsLeftHand(const YgeAMatrix& a)
{
    return Determinant3(a.mData) < 0.0;
}

void Orthogonalize(YgeRMatrix& r)
{
    // Row 0 keeps its direction, row 1 is bent to be perpendicular to it and row 2 is rebuilt, so
    // errors fall on the later rows. Rows 0 and 1 must be non-zero and not parallel.
    V3 r0 = Unit(Row(r.mData, 0));
    V3 r2 = Unit(Cross(r0, Row(r.mData, 1)));
    V3 r1 = Cross(r2, r0);
    SetRow(r.mData, 0, r0);
    SetRow(r.mData, 1, r1);
    SetRow(r.mData, 2, r2);
}

// Row 0 points along direction and row 2 as near to up as possible. Returns the length of
// direction even when it is zero or parallel to up, where the matrix becomes the identity.
double ComputeAxisRM(YgeRMatrix& r, const YgeTVector& direction, const YgeTVector& up)
{
    V3 d = Of(direction);
    double l = Len(d);
    if (l > 0.0)
    {
        V3 r0 = {d.x / l, d.y / l, d.z / l};
        V3 r1 = Cross(Of(up), r0);
        double l1 = Len(r1);
        if (l1 > 0.0)
        {
            r1 = {r1.x / l1, r1.y / l1, r1.z / l1};
            SetRow(r.mData, 0, r0);
            SetRow(r.mData, 1, r1);
            SetRow(r.mData, 2, Cross(r0, r1));
            return l;
        }
    }
    std::memcpy(r.mData, YmIdentity, sizeof r.mData);
    return l;
}

void YgeLinearInterpolation(YgeTVector& p, const YgeTVector& a, const YgeTVector& b, double t)
{
    // The ends are copied rather than computed, so they are exact, and t outside 0 to 1 is
    // clamped.
    if (t <= 0.0)
    {
        p.X = a.X;
        p.Y = a.Y;
        p.Z = a.Z;
    }
    else if (t >= 1.0)
    {
        p.X = b.X;
        p.Y = b.Y;
        p.Z = b.Z;
    }
    else
    {
        p.X = (1.0 - t) * a.X + t * b.X;
        p.Y = (1.0 - t) * a.Y + t * b.Y;
        p.Z = (1.0 - t) * a.Z + t * b.Z;
    }
}

void YgeLinearInterpolation(YgeRMatrix& r, const YgeRMatrix& a, const YgeRMatrix& b, double t)
{
    if (t <= 0.0 || t >= 1.0)
    {
        const double* src = t <= 0.0 ? a.mData : b.mData;
        double block[9];
        for (int i = 0; i < 3; ++i)
            for (int c = 0; c < 3; ++c)
                block[3 * i + c] = src[4 * i + c];
        for (int i = 0; i < 3; ++i)
            for (int c = 0; c < 3; ++c)
                r.mData[4 * i + c] = block[3 * i + c];
        return;
    }
    double qa[4], qb[4];
    YmRtoQ(qa, a.mData);
    YmRtoQ(qb, b.mData);
    double dot = 0.0;
    for (int c = 0; c < 4; ++c)
    {
        // Both weights are positive here, so applying them before the dot product does not change
        // its sign.
        qa[c] *= 1.0 - t;
        qb[c] *= t;
    }
    for (int c = 0; c < 4; ++c)
        dot += qa[c] * qb[c];
    // the shorter arc
    double sign = dot < 0.0 ? -1.0 : 1.0;
    double q[4];
    // The blend is not of length one; YmQtoR normalises it. Halfway between no turn and 90 degrees
    // this gives 45.
    for (int c = 0; c < 4; ++c)
        q[c] = sign * qa[c] + qb[c];
    YmQtoR(r.mData, q);
}

void YgeRotateScaleAprox(YgeSVector& result, const YgeRMatrix& r, const YgeSVector& s)
{
    YgeAMatrix m;
    m.mData[0] = s.X;
    m.mData[5] = s.Y;
    m.mData[10] = s.Z;
    // This line and the next turn the scaling into r's frame, as r, scaling, inverse of r; the row
    // lengths are then the approximate factors along the new axes. For a quarter turn about Z,
    // factors 2, 3, 4 become 3, 2, 4. A negative determinant makes all three negative.
    YmAA(m.mData, m.mData, r.mData);
    YmAiA(m.mData, r.mData, m.mData);
    double sign = IsLeftHand(m) ? -1.0 : 1.0;
    result.X = sign * Len(Row(m.mData, 0));
    result.Y = sign * Len(Row(m.mData, 1));
    result.Z = sign * Len(Row(m.mData, 2));
}

void ThreePointsTransform(YgeAMatrix& a, double& length, double& ratio, const YgeTVector& p0,
                          const YgeTVector& p1, const YgeTVector& p2)
{
    const double third = 0.3333333333333333;
    a.mData[12] = (p0.X + p1.X + p2.X) * third;
    a.mData[13] = (p0.Y + p1.Y + p2.Y) * third;
    a.mData[14] = (p0.Z + p1.Z + p2.Z) * third;
    V3 e1 = Sub(Of(p1), Of(p0)), e2 = Sub(Of(p2), Of(p0));
    V3 n = Cross(e1, e2);
    // Twice the area of the triangle. Divided by both edge lengths it gives ratio, the sine of the
    // angle at p0.
    length = Len(n);
    if (length > 0.0)
    {
        ratio = length / (Len(e1) * Len(e2));
        V3 r0 = {n.x / length, n.y / length, n.z / length};
        // Row 2 is perpendicular to the normal and to the line from p0 towards the middle of p1
        // and p2, so row 1 comes out along that line.
        V3 r2 = Unit(Cross(r0, {e1.x + e2.x, e1.y + e2.y, e1.z + e2.z}));
        SetRow(a.mData, 0, r0);
        SetRow(a.mData, 1, Cross(r2, r0));
        SetRow(a.mData, 2, r2);
    }
    else
    {
        // collinear or coincident points
        ratio = 0.0;
        SetIdentity3(a.mData);
    }
}

// Angle in radians opposite side a, by the law of cosines; b and c must be non-zero. An a too long
// to close the triangle is cut to b + c, which gives a straight angle: 10, 3, 4 is treated as 7,
// 3, 4.
double TriangleBaseAngle(double a, double b, double c)
{
    if (b + c - a < 0.0) a = b + c;
    double cosine = (b * b + c * c - a * a) / (2.0 * c) / b;
    if (cosine < -1.0)
        cosine = -1.0;
    else if (cosine > 1.0)
        cosine = 1.0;
    return std::acos(cosine);
}

// Rotation about a that brings b to the given height while keeping their distance and the
// horizontal heading. A vertical segment has no heading, so X is used.
void GetRToH(YgeRMatrix& r, const YgeTVector& a, const YgeTVector& b, double height)
{
    YgeQuaternion q;
    V3 v = Sub(Of(b), Of(a));
    double d = Dot(v, v);
    if (d > 0.0)
    {
        V3 u = {v.x, 0.0, v.z};
        double lu = Len(u);
        u = lu > 0.0 ? V3{u.x / lu, 0.0, u.z / lu} : V3{1.0, 0.0, 0.0};
        double x = (a.Y - height) * (a.Y - height);
        YgeTVector goal{a.X, height, a.Z};
        if (d > x)
        {
            // Horizontal leg of the right triangle whose hypotenuse is the segment. For a at the
            // origin, b = (5, 0, 0) and height 3 it is 4, so the goal is (4, 3, 0). If the height
            // is out of reach, the goal stays straight above or below a.
            double reach = std::sqrt(d - x);
            goal.X += u.x * reach;
            goal.Y += u.y * reach;
            goal.Z += u.z * reach;
        }
        YgeTVector from{v.x, v.y, v.z};
        YgeTVector to{goal.X - a.X, goal.Y - a.Y, goal.Z - a.Z};
        GetQuaternionFromPositionToPosition(q, from, to);
    }
    YmQtoR(r.mData, q);
}

// Cyclic coordinate descent: each joint, from the last but one back to the first, turns the rest
// of the chain so that its end point swings towards goal. chain[0] stays fixed and the distances
// between points are kept. length must be non-zero and should be the whole chain's length, so that
// the damping factor stays at most 1. All iterations are run; there is no early stop.
void IKSolve(YgeTVector* chain, int count, double length, const YgeTVector& goal, int iterations)
{
    if (count < 2) return;
    const double l2 = length * length;
    for (int pass = 0; pass < iterations; ++pass)
    {
        for (int m = count - 2; m >= 0; --m)
        {
            const YgeTVector pm = chain[m];
            // Read anew for each joint, as the previous joint's turn has already moved the end
            // point.
            YgeTVector u{chain[count - 1].X - pm.X, chain[count - 1].Y - pm.Y, chain[count - 1].Z - pm.Z};
            YgeTVector w{goal.X - pm.X, goal.Y - pm.Y, goal.Z - pm.Z};
            YgeQuaternion q;
            GetQuaternionFromPositionToPosition(q, u, w);
            // joints whose distal part is short compared with the length turn less
            double damp = (u.X * u.X + u.Y * u.Y + u.Z * u.Z) / l2;
            // Shrinking only the vector part reduces the angle and keeps the axis; YmQtoR takes
            // care of the length. An end point 2 away with length 10 gives 0.04, turning a 90
            // degree step into about 4.6 degrees.
            q.X *= damp;
            q.Y *= damp;
            q.Z *= damp;
            double rot[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            YmQtoR(rot, q);
            for (int k = m + 1; k < count; ++k)
            {
                double dx = chain[k].X - pm.X, dy = chain[k].Y - pm.Y, dz = chain[k].Z - pm.Z;
                chain[k].X = pm.X + (dx * rot[0] + dy * rot[4] + dz * rot[8]);
                chain[k].Y = pm.Y + (dx * rot[1] + dy * rot[5] + dz * rot[9]);
                chain[k].Z = pm.Z + (dx * rot[2] + dy * rot[6] + dz * rot[10]);
            }
        }
    }
}

} // namespace ryxsdk_600
