// Where a node and its geometry stand as a host shows them: every part of the node's transform (the
// offsets and pivots, pre- and post-rotation, the rotation in the node's order, the scaling about its
// pivot) composed as one affine matrix, shear and mirroring kept; the writers of files that hold no such
// parts bake their points or their curves from it.
#pragma once

#include "foundation/yryxxmatrix.h"
#include "foundation/ytime.h"
#include "foundation/ymathutils.h"
#include "scene/yryxnode.h"

namespace ryxsdk_600
{

// The code of the rotation-order table (YPTRotationOrder) of an order; the spheric order has its own.
inline int YRyxRotationOrderCode(ERotationOrder order)
{
    return order == eSphericXYZ ? 12 : int(order) >= 0 && int(order) < 6 ? 2 * int(order) : 0;
}

// The rotation of the angles (degrees) in the order of the code, in the 3x3 block of a 4x4 matrix
// otherwise the identity; transposed (undone) with inverse.
void YRyxOrderedRotation(double* matrix, const double* angles, int code, bool inverse = false);

// The order the node turns in: its first pivot set's, Euler XYZ when that set serves the limits only.
ERotationOrder YRyxTurningOrder(YRyxNode& node);

// The node's placement in its parent for the translation, rotation (degrees, in the node's order) and
// scaling given, points as row vectors, applied first to last: the scaling about the scaling pivot, the
// scaling offset, the rotation pivot undone, the post-rotation undone, the rotation, the pre-rotation,
// the rotation pivot, the rotation offset and the translation. The offsets and pivots count while the
// first pivot set is in use, pre- and post-rotation while it also serves the rotation (not the limits
// only) and the node's rotation is active: the model every writer bakes by.
YRyxXMatrix YRyxLocalPlacement(YRyxNode& node, const double* t, const double* r, const double* s);
// With the node's default values (its default take's channels); with the values of its current take
// at the time.
YRyxXMatrix YRyxDefaultLocalPlacement(YRyxNode& node);
YRyxXMatrix YRyxTakeLocalPlacement(YRyxNode& node, YTime time);
// The node's placement in the world: its ancestors' (the scene's root node included) and its own, with
// the default values, or with a time those of each node's current take.
YRyxXMatrix YRyxWorldPlacement(YRyxNode& node, const YTime* time = nullptr);
// What places the node's geometry in the node's frame: the geometric translation, Euler XYZ rotation
// and scaling of the first pivot set while it is in use, else the identity.
YRyxXMatrix YRyxGeometricPlacement(YRyxNode& node);
// The determinant of the 3x3 block: below 0 for a mirrored placement.
double YRyxDeterminant(const YRyxXMatrix& m);
// A general affine inverse (shear and mirroring included); a matrix of no inverse (a scaling of 0)
// gives elements that are no numbers, as the callers' checks of what they write expect.
YRyxXMatrix YRyxAffineInverse(const YRyxXMatrix& m);

} // namespace ryxsdk_600
