// RyxSornCurveMap: a change of unit between a host curve and a file's curve that is not a factor (a
// focal length and its field of view, a transparency and its opacity).
#pragma once

#include <functional>

// Values go through value(); a slope is multiplied by slope() at its key's value, the map's
// derivative there. Both take the value before the change.
struct RyxSornCurveMap
{
    std::function<double(double)> value;
    std::function<double(double)> slope;
};
