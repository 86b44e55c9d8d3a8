// Geometry utilities: fitting a box in a box, fan triangulation of convex polygons, look-at
// conversions and the small vector and XYZ-rotation helpers they use.
#pragma once

#include "foundation/ymathutils.h"

namespace ryxsdk_600
{

// Places a w x h box in the target box; `unused` is never read. Null outputs are skipped.
void YFitBoxInBox(double w, double h, double targetX, double targetY, double targetW, double targetH,
                  bool centre, bool resize, bool keepRatio, bool fill, bool unused, double* outX,
                  double* outY, double* outW, double* outH);

// Writes the index triples of a convex polygon of n corners, zig-zag from both ends. The first triple
// (0, 1, 2) is written for every n, so out holds at least three ints. Returns n - 2.
int YTriangulation(int* out, int n);
// The same for any simple polygon given its corners (x, y, z each): a convex one is split as
// YTriangulation splits it, a concave one by clipping ears, so that every triangle lies inside the
// polygon and keeps its winding. out holds 3 * max(n - 2, 1) ints. Returns n - 2 (0 below three).
int YTriangulatePolygon(int* out, const double* xyz, int n);

// A viewer at eye looking at target along its local X axis, local Y up, rolled about X (degrees).
void YLookAtRoll2Transformation(YgeAMatrix& m, const YgeTVector& eye, const YgeTVector& target, double roll,
                                const YgeTVector& up);
// Target is one unit along the viewing direction (the distance is not recoverable).
void YTransformation2LookAtRoll(YgeTVector& target, double& roll, YgeTVector& eye, const YgeAMatrix& m);

// dst = src / |src|, returns |src|; a zero vector returns 0 and leaves dst untouched. dst may be src.
double YVNNormalize(double* dst, const double* src, int count);
// 3x3 block of B·A with the identity border. result may be A or B.
void YVNRot44MultRot44(double* result, const double* a, const double* b);
// Euler XYZ block (degrees) with the identity border, all sixteen elements.
void YVNSetXYZRotation(double* m, double x, double y, double z);
void YVNGetXYZRotation(double* out, const double* m);

} // namespace ryxsdk_600
