// The numbers of a node's placement that a file of finite numbers cannot hold, found before a
// writer of such a file writes the node: each named with the node and the field it stands in.
#pragma once

#include <string>
#include <unordered_set>

#include "foundation/ytime.h"

namespace ryxsdk_600
{

class YRyxNode;
class YRyxMaterial;
class YRyxNodeAttribute;

// Rotations larger than this many degrees are refused as numbers are that are no numbers: past it a
// double no longer places the orientation it stands for within a millionth of a degree.
inline constexpr double kYRyxMaxWrittenRotation = 1e9;
// Other numbers larger than this are refused too: files read in single precision, after a unit's
// conversion (up to a thousand times larger) and the sums that place a point, would hold an
// infinity, or lose the values beside such a number.
inline constexpr double kYRyxMaxWrittenNumber = 1e30;

// True for a finite number within kYRyxMaxWrittenNumber (kYRyxMaxWrittenRotation for a rotation).
bool YRyxWritableNumber(double value, bool rotation = false);
// The shortest text that reads back as the number: "nan", "inf", "-1e+38".
std::string YRyxNumberText(double value);
// What such a file holds, for a refusal: "KIND holds numbers of at most 1e+30, and rotations of at
// most 1e+09 degrees".
std::string YRyxWrittenNumbersRule(const char* kind);

// "" when every number of the node's transform is one a file of finite numbers holds: its default
// translation, rotation and scaling, the vectors of its pivot set and, with takeCurves, the values
// of the keys of its translation, rotation and scaling curves in its current take, the tangents set
// by hand, and a curve's value when it has no key. Otherwise the first that is not, with the node
// and the field: 'node "Spine": its key of rotation Z at frame 60 is nan'. Frames count periods from
// time 0 (30 frames per second for a period that is not above 0).
std::string YRyxUnwritableTransformNumber(YRyxNode& node, YTime period, bool takeCurves = true);
// The same for the node and each of its ancestors, whose transforms place it. With checked, the
// nodes looked at are added to it, and a node found there ends the walk (its ancestors were looked
// at with it): a writer checking many nodes looks at each once.
std::string YRyxUnwritablePlacementNumber(YRyxNode& node, YTime period, bool takeCurves = true,
                                          std::unordered_set<const YRyxNode*>* checked = nullptr);
// "" when no scaling of the node or of its ancestors (default or keyed, as above) is 0 or a
// denormal, which leaves no rotation to take from its matrix and no point to place back; else
// the first, said as above. For the writers that do either; checked as above.
std::string YRyxZeroPlacementScaling(YRyxNode& node, YTime period, bool takeCurves = true,
                                     std::unordered_set<const YRyxNode*>* checked = nullptr);

// "" when the material's opacity and reflectivity are within 0 to 1 and its shininess within 0 to
// 128, and with colors every colour of it too, as the properties hold them; otherwise the first
// that is not, with the material and the field. The getters a writer reads them through hold them
// to those ranges, and so do the setters of a read: such a file could only bring back another
// value. (Colours count only for a file that keeps colours in that range.)
std::string YRyxUnheldMaterialNumber(YRyxMaterial& material, bool colors);
// The same for the colours of a node attribute (a light's).
std::string YRyxUnheldColorNumber(YRyxNodeAttribute& attribute, const char* owner);

} // namespace ryxsdk_600
