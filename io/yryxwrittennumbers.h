// The numbers of a node's placement that a file of finite numbers cannot hold, found before a
// writer of such a file writes the node: each named with the node and the field it stands in.
#pragma once

#include <string>

#include "foundation/ytime.h"

namespace ryxsdk_600
{

class YRyxNode;

// Rotations larger than this many degrees are refused as numbers are that are no numbers: past it a
// double no longer places the orientation it stands for within a millionth of a degree.
inline constexpr double kYRyxMaxWrittenRotation = 1e9;

// True for a finite number (within kYRyxMaxWrittenRotation for a rotation).
bool YRyxWritableNumber(double value, bool rotation = false);
// The shortest text that reads back as the number: "nan", "inf", "-1e+38".
std::string YRyxNumberText(double value);

// "" when every number of the node's transform is one a file of finite numbers holds: its default
// translation, rotation and scaling, the vectors of its pivot set and, with takeCurves, the values
// of the keys of its translation, rotation and scaling curves in its current take, the tangents set
// by hand, and a curve's value when it has no key. Otherwise the first that is not, with the node
// and the field: 'node "Spine": its key of rotation Z at frame 60 is nan'. Frames count periods from
// time 0 (30 frames per second for a period that is not above 0).
std::string YRyxUnwritableTransformNumber(YRyxNode& node, YTime period, bool takeCurves = true);
// The same for the node and each of its ancestors, whose transforms place it.
std::string YRyxUnwritablePlacementNumber(YRyxNode& node, YTime period, bool takeCurves = true);

} // namespace ryxsdk_600
