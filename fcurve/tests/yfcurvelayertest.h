// Helpers of the layer, candidate and plotting tests: channels whose layers hold constant values,
// value comparisons and rotation matrices of Euler angles and quaternions.
#pragma once

#include "fcurve/tests/yfcurvenodetest.h"
#include "fcurve/yfcurverotation.h"
#include "foundation/yarrayul.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace fcurvetest
{

struct LayerSpec
{
    int id;
    std::vector<double> values; // one per leaf, keyed at 0 s (a default value when keyed is false)
};

// A channel of the data type (a quaternion channel for layer type 4) whose layers hold the values.
inline YFCurveNode* Layered(const char* name, YDataType* type, std::vector<LayerSpec> layers,
                            bool keyed = true, int layerType = -1)
{
    YFCurveNode* node = MakeChannel(name, type);
    if (layerType >= 0) node->SetLayerType(layerType);
    for (const LayerSpec& spec : layers)
    {
        node->CreateLayerAt(spec.id);
        YFCurveNode* layer = node->LayerGet(spec.id);
        if (keyed)
            KeyAt(layer, 0, spec.values);
        else
            layer->SetValue(spec.values.data());
    }
    return node;
}

// A list of layer ids.
inline YArrayTemplate<int> ListOf(const std::vector<int>& ids)
{
    YArrayTemplate<int> list;
    for (int id : ids)
        list.Add(id);
    return list;
}

inline void ExpectNearValues(const double* actual, const std::vector<double>& expected, double tolerance)
{
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "value " << i;
}

// The rotation matrix (nine elements) of angles in an order, for comparing rotations whatever
// their angle triplets.
inline std::vector<double> MatrixOf(const double* angles, int order = 0)
{
    const YgeRMatrix m = RotationOfAngles(angles, order);
    return {m.mData[0], m.mData[1], m.mData[2], m.mData[4], m.mData[5],
            m.mData[6], m.mData[8], m.mData[9], m.mData[10]};
}

} // namespace fcurvetest
