// Low-level math layer: the plain vector, quaternion and matrix records, the 4x4 and quaternion routines,
// the rotation orders and the transform routines (split, repair, interpolate, frames, small IK loop).
#pragma once

// Matrices everywhere: sixteen doubles, row-major (element (r, c) at 4r + c), points are row vectors
// multiplied on the left, rows 0-2 of an affine matrix are the images of the axes and row 3 the
// translation. A product routine (result, A, B) stores B·A: B is applied first. Angles are degrees.

// The plain records are global: typed properties, readers and writers name them without the namespace.

// A point or translation; W stays 1.
struct YgeTVector
{
    double X = 0.0, Y = 0.0, Z = 0.0, W = 1.0;
};

// Euler angles in degrees (meaning set by a rotation order); the fourth component is unused.
struct YgeRVector
{
    double X = 0.0, Y = 0.0, Z = 0.0, W = 0.0;
};

// Per-axis scaling factors; the fourth component is unused.
struct YgeSVector
{
    double X = 0.0, Y = 0.0, Z = 0.0, W = 0.0;
};

// Red, green and blue kept like a YgeTVector; the fourth component is unused.
struct YgeRGBVector
{
    double R = 0.0, G = 0.0, B = 0.0, W = 1.0;
};

struct YgeRGBAVector
{
    double R = 0.0, G = 0.0, B = 0.0, A = 0.0;
};

struct YgeVertex
{
    float X = 0.0f, Y = 0.0f, Z = 0.0f;
};

// X, Y, Z vector part then W scalar part; starts as the identity rotation.
struct YgeQuaternion
{
    double X = 0.0, Y = 0.0, Z = 0.0, W = 1.0;
};

// Rotation: the routines use the upper-left 3x3 block only.
struct YgeRMatrix
{
    double mData[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    operator double*() { return mData; }
    operator const double*() const { return mData; }
};

// Affine transform: the routines use columns 0-2 of the four rows and leave the fourth column alone.
struct YgeAMatrix
{
    double mData[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    operator double*() { return mData; }
    operator const double*() const { return mData; }
};

namespace ryxsdk_600
{

extern const double YmIdentity[16];

// --- 4x4 routines on sixteen doubles; the result may be any operand. ---

void YmMt(double* result, const double* a);                   // transpose, 16 elements
void YmMM(double* result, const double* a, const double* b);  // B·A, 16 elements
void YmAA(double* result, const double* a, const double* b);  // affine B·A, 12 elements
void YmAi(double* result, const double* a);                   // inverse for orthogonal rows, 12 elements
void YmAiA(double* result, const double* a, const double* b); // B·A⁻¹, 12 elements
void YmRi(double* result, const double* a);                   // 3x3 transpose
void YmRR(double* result, const double* a, const double* b);  // 3x3 of B·A
void YmRiR(double* result, const double* a, const double* b); // 3x3 of B·Aᵀ

// --- Quaternions on four doubles (X, Y, Z, W). ---

void YmQQ(double* result, const double* a, const double* b); // A⊗B: B first; result may be A or B
void YmQtoR(double* matrix, const double* q);                // 3x3 block only; zero gives identity
void YmRtoQ(double* q, const double* matrix);
void YmQQ(YgeQuaternion& result, const YgeQuaternion& a, const YgeQuaternion& b);
void YmQtoR(double* matrix, const YgeQuaternion& q);
void YmRtoQ(YgeQuaternion& q, const double* matrix);

// Not normalised: turns the X axis onto the unit direction d.
void YgeSetQuaternion(YgeQuaternion& q, const YgeTVector& d);
// Not normalised: (A×B, |A|·|B| + A·B) turns direction A onto direction B.
void GetQuaternionFromPositionToPosition(YgeQuaternion& q, const YgeTVector& a, const YgeTVector& b);
void GetQuaternionFromPositionToPosition(YgeQuaternion& q, const YgeVertex& a, const YgeVertex& b);
void GetQuaternionFromPositionToPositionFromUnitVector(YgeQuaternion& q, const YgeVertex& a,
                                                       const YgeVertex& b);
void GetQuaternionFromPositionToPosition(YgeQuaternion& q, const YgeTVector& p0, const YgeTVector& p1,
                                         const YgeTVector& p2);
void ConstraintQuaternion(YgeQuaternion& q, double maxAngle);
void ProjectQuaternionOnAxis(YgeQuaternion& q, const YgeTVector& axis, const YgeQuaternion& source);
void QuaternionFromAngularDisplacement(YgeQuaternion& q, const YgeTVector& axis, double radians);

// --- Rotation orders. Code = 4·first axis + 2·parity + repetition; the first-named axis applies first. ---

extern const int YmEulerAxis[12][3];

// The nine elements of the 3x3 block; an unknown code gives the identity block.
void YmIJKtoR(double* matrix, double ai, double aj, double ak, int code);
// Angles about i, j, k in that order; an unknown code gives (0, 0, 0).
void YmRtoVord(double* out, const double* matrix, int code);
// XYZ angles with Y snapped to ±90 and Z to 0 when |M(0,2)| ≥ 0.999999.
void YmRtoVXYZ(double* out, const double* matrix);

// Codes 0-11 as YmEulerAxis, 12 the spheric order (twist about X, then a swing).
struct YPTRotationOrder
{
    int mOrder = 0;

    // Unknown codes give the identity block, respectively (0, 0, 0).
    void V2M(YgeRMatrix& matrix, const YgeRVector& angles) const;
    void M2V(YgeRVector& angles, const YgeRMatrix& matrix) const;
};

// out = the triplet equal to the new angles that lies closest to the previous ones; true when the
// flipped triplet (i + 180, 180 - j, k + 180) was taken. out may be newAngles.
bool YVNGetContinuousRotation(double* out, const double* newAngles, const double* previous, const int* axes);

// --- Transform routines: results go to the first reference argument(s), XYZ only for vectors. ---

void YgeSetTRMS(YgeTVector& t, YgeRMatrix& r, YgeSVector& s, const YgeAMatrix& a);
void YgeSetTRMS(YgeAMatrix& a, const YgeTVector& t, const YgeRMatrix& r, const YgeSVector& s);
// As the split above, but a left-handed block gives a proper rotation and three negative factors.
void YgeSetRightHandTRMS(YgeTVector& t, YgeRMatrix& r, YgeSVector& s, const YgeAMatrix& a);
void YgeSetRM(YgeRMatrix& r, const YgeAMatrix& a);
// Replaces the rotation of a, keeping the length of each row.
void YgeSetRM(YgeAMatrix& a, const YgeRMatrix& r);
bool IsLeftHand(const YgeAMatrix& a);
void Orthogonalize(YgeRMatrix& r);
double ComputeAxisRM(YgeRMatrix& r, const YgeTVector& direction, const YgeTVector& up);
void YgeLinearInterpolation(YgeTVector& p, const YgeTVector& a, const YgeTVector& b, double t);
void YgeLinearInterpolation(YgeRMatrix& r, const YgeRMatrix& a, const YgeRMatrix& b, double t);
void YgeRotateScaleAprox(YgeSVector& result, const YgeRMatrix& r, const YgeSVector& s);
void ThreePointsTransform(YgeAMatrix& a, double& length, double& ratio, const YgeTVector& p0,
                          const YgeTVector& p1, const YgeTVector& p2);
// The angle opposite side a, in radians.
double TriangleBaseAngle(double a, double b, double c);
void GetRToH(YgeRMatrix& r, const YgeTVector& a, const YgeTVector& b, double height);
void IKSolve(YgeTVector* chain, int count, double length, const YgeTVector& goal, int iterations);

} // namespace ryxsdk_600
