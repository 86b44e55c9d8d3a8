// Layer value composition and solving: value sets combined and inverted by layer type, layered
// evaluation over a chain or a list of its layers, the split of a chain around a target layer, the
// solve for the target layer's value, and direction alignment as Euler angles.
#include "fcurve/yfcurvelayers.h"

#include "fcurve/yfcurvenode.h"
#include "fcurve/yfcurverotation.h"
#include "foundation/yryxvector4.h"

#include <algorithm>

namespace ryxsdk_600
{

namespace
{

constexpr int kMax = YFCurveNode::kMaxLayerValues;

// result[i] = value(i) for each channel of a value set combined by sums and products: the own
// value, then the children. False for longer sets.
template <class Value> bool EachChannel(YFCurveNode* node, double* result, Value value)
{
    const int n = (node->FCurveGet() ? 1 : 0) + node->GetCount();
    if (n > kMax) return false;
    for (int i = 0; i < n; ++i)
        result[i] = value(i);
    return true;
}

// The own values of one layer, starting from its neutral values where a curve is missing; false
// when the layer holds more values than a set can.
bool LayerValues(YFCurveNode* layer, double* raw, YTime time, int* index)
{
    if (layer->GetCount() > kMax) return false;
    layer->GetZeroValues(raw);
    return layer->EvaluateSpecificLayer(raw, kMax, time, layer->GetLayerId(), index) <= kMax;
}

// The neutral values of the node combined with the own values of each listed layer in turn.
bool Combined(YFCurveNode* node, double* out, const YArrayTemplate<YFCurveNode*>& layers, YTime time,
              int* index)
{
    node->GetZeroValues(out);
    for (int i = 0; i < layers.GetCount(); ++i)
    {
        YFCurveNode* layer = layers[i];
        double raw[kMax];
        if (!layer || !LayerValues(layer, raw, time, index) || !AddValuesAlongLayerType(layer, out, out, raw))
            return false;
    }
    return true;
}

} // namespace

bool AddValuesAlongLayerType(YFCurveNode* node, double* result, const double* p, const double* q)
{
    if (!node || !result || !p || !q) return false;
    switch (node->GetLayerType())
    {
    case YFCurveNode::eLAYER_NONE:
    case YFCurveNode::eLAYER_ADDITIVE:
        return EachChannel(node, result, [&](int i) { return p[i] + q[i]; });
    case YFCurveNode::eLAYER_MULTIPLICATIVE:
        return EachChannel(node, result, [&](int i) { return p[i] * q[i]; });
    case YFCurveNode::eLAYER_EULER_ROTATION:
    {
        // Always the X, Y, Z order, whatever the node's own order.
        YgeRMatrix rotation;
        YmRR(rotation.mData, RotationOfAngles(p, 0).mData, RotationOfAngles(q, 0).mData);
        YmRtoVXYZ(result, rotation.mData);
        return true;
    }
    case YFCurveNode::eLAYER_QUATERNION_ROTATION:
        YmQQ(result, p, q);
        return true;
    default:
        return false;
    }
}

bool InverseValuesAlongLayerType(YFCurveNode* node, double* result, const double* p)
{
    if (!node || !result || !p) return false;
    switch (node->GetLayerType())
    {
    case YFCurveNode::eLAYER_NONE:
    case YFCurveNode::eLAYER_ADDITIVE:
        return EachChannel(node, result, [&](int i) { return -p[i]; });
    case YFCurveNode::eLAYER_MULTIPLICATIVE:
        return EachChannel(node, result, [&](int i) { return 1.0 / p[i]; });
    case YFCurveNode::eLAYER_EULER_ROTATION:
    {
        YgeRMatrix rotation = RotationOfAngles(p, 0);
        YmRi(rotation.mData, rotation.mData);
        YmRtoVXYZ(result, rotation.mData);
        return true;
    }
    case YFCurveNode::eLAYER_QUATERNION_ROTATION:
        result[0] = -p[0];
        result[1] = -p[1];
        result[2] = -p[2];
        result[3] = p[3];
        return true;
    default:
        return false;
    }
}

void YFCurve_CandidateEvaluateInLayersRecursive(YFCurveNode* node, double* values, YTime time,
                                                const YArrayTemplate<int>* list, int k, int* index)
{
    if (!values) return;
    YFCurveNode* layer = node;
    while (layer)
    {
        if (list)
        {
            if (k < 0 || k >= list->GetCount()) return;
            const int id = (*list)[k];
            if (layer->GetLayerId() > id)
            {
                ++k; // that id has no layer: the same layer meets the next one
                continue;
            }
            if (layer->GetLayerId() < id)
            {
                layer = layer->LayerGet();
                continue;
            }
            ++k;
        }
        double raw[kMax];
        if (LayerValues(layer, raw, time, index)) AddValuesAlongLayerType(layer, values, values, raw);
        layer = layer->LayerGet();
    }
}

void YFCurve_PrepareForSolving(YFCurveNode* base, const YArrayTemplate<int>* list, int b,
                               YArrayTemplate<YFCurveNode*>& below, YArrayTemplate<YFCurveNode*>& above)
{
    if (!base) return;
    // Below b, then b itself, then every following layer but the base.
    enum
    {
        eBelow,
        eTarget,
        eAbove
    } phase = eBelow;
    const auto visit = [&](YFCurveNode* layer)
    {
        const int id = layer->GetLayerId();
        if (phase == eBelow && id < b)
        {
            below.Add(layer);
            return;
        }
        if (phase != eAbove && id == b)
        {
            phase = eTarget;
            return;
        }
        phase = eAbove;
        if (id != 0) above.Add(layer);
    };
    if (!list)
    {
        for (YFCurveNode* layer = base; layer; layer = layer->LayerGet())
            visit(layer);
        return;
    }
    for (int i = 0; i < list->GetCount(); ++i)
        if (YFCurveNode* layer = base->LayerGet((*list)[i])) visit(layer);
}

void YFCurve_CandidateSolveInLayers(YFCurveNode* base, double* result, const double* wanted, YTime time,
                                    const YArrayTemplate<YFCurveNode*>& below,
                                    const YArrayTemplate<YFCurveNode*>& above, int /*b*/, int* index,
                                    const double* previous)
{
    if (!base || !result || !wanted || base->GetCount() > kMax) return;
    double b[kMax], a[kMax];
    if (!Combined(base, b, below, time, index) || !Combined(base, a, above, time, index)) return;
    const int n = base->FCurveGet() ? 1 : base->GetCount();
    std::copy(wanted, wanted + n, result);
    if (below.GetCount() > 0 && InverseValuesAlongLayerType(base, b, b))
        AddValuesAlongLayerType(base, result, b, result);
    if (above.GetCount() > 0 && InverseValuesAlongLayerType(base, a, a))
        AddValuesAlongLayerType(base, result, result, a);
    if (base->GetLayerType() == YFCurveNode::eLAYER_EULER_ROTATION && previous)
        if (const int* axes = EulerAxesOfOrder(base->GetRotationOrder()))
            YVNGetContinuousRotation(result, result, previous, axes);
}

int AxisAlignmentInEulerAngle(const double* a, const double* b, const double* c, double* result)
{
    YRyxVector4 angles;
    YRyxVector4::AxisAlignmentInEulerAngle(YRyxVector4(a[0], a[1], a[2]), YRyxVector4(b[0], b[1], b[2]),
                                           YRyxVector4(c[0], c[1], c[2]), angles);
    result[0] = angles[0];
    result[1] = angles[1];
    result[2] = angles[2];
    return 1;
}

} // namespace ryxsdk_600
