// Layer value composition and solving: combining and inverting value sets by a node's layer type,
// the combined value of a node's layers (all or a list of them), the split of a layer chain around
// a target layer, the value a layer must take for a wanted result, and the Euler angles that align
// one direction with another.
#pragma once

#include "foundation/yarrayul.h"
#include "foundation/ytime.h"

namespace ryxsdk_600
{

class YFCurveNode;

// A value set holds one value per channel: the own curve's when the node has one, then one per
// child (x, y, z, w for a quaternion node), at most YFCurveNode::kMaxLayerValues.
// result = p combined with q by the node's layer type: sums, products, X, Y, Z Euler rotations
// composed through their matrices (p first), or quaternion products. The result may be an
// operand. False, with nothing written, for other layer types and longer value sets.
bool AddValuesAlongLayerType(YFCurveNode* node, double* result, const double* p, const double* q);
// result = the inverse of p by the node's layer type (the result may be p); false as above.
bool InverseValuesAlongLayerType(YFCurveNode* node, double* result, const double* p);

// Combines into values, in chain order from the node on, the own values of every layer, or of the
// layers listed (ascending ids) from position k on. Start it with the base node's neutral values
// and k = 0.
void YFCurve_CandidateEvaluateInLayersRecursive(YFCurveNode* node, double* values, YTime time,
                                                const YArrayTemplate<int>* list, int k, int* index);

// Splits the chain of the base node (or its listed layers) around layer b: the layers below it and
// the layers above it are appended to the two lists.
void YFCurve_PrepareForSolving(YFCurveNode* base, const YArrayTemplate<int>* list, int b,
                               YArrayTemplate<YFCurveNode*>& below, YArrayTemplate<YFCurveNode*>& above);

// result = the value the target layer must take at the time so that below, result and above
// combine to wanted (B, result, A = wanted). Euler results are kept next to previous when given
// (not for the spheric order). The target layer id is not read.
void YFCurve_CandidateSolveInLayers(YFCurveNode* base, double* result, const double* wanted, YTime time,
                                    const YArrayTemplate<YFCurveNode*>& below,
                                    const YArrayTemplate<YFCurveNode*>& above, int b, int* index,
                                    const double* previous);

// The X, Y, Z Euler angles (degrees) that turn direction a->b onto a->c; three doubles per point.
// Returns 1.
int AxisAlignmentInEulerAngle(const double* a, const double* b, const double* c, double* result);

} // namespace ryxsdk_600
