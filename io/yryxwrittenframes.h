// What a writer of frames (a motion file, a 3DS file) keeps of a scene's time: the nodes whose keys
// lie between the frames it writes, and a time mode as its messages name it.
#pragma once

#include <string>
#include <vector>

#include "foundation/ytime.h"

namespace ryxsdk_600
{

class YRyxNode;
class YRyxScene;

// The nodes of the list whose current take, or the current take of a node above them, keys a
// translation, rotation or scaling between the frames first, first + period, ... up to last (a key
// within a thousandth of a period of a frame counts as on it): the nodes whose motion between the
// frames a file of those frames does not hold; in the list's order. None for a period that is not
// above 0.
std::vector<YRyxNode*> YRyxNodesKeyedBetweenFrames(const std::vector<YRyxNode*>& nodes, YTime first, YTime period,
                                                   YTime last);
// The nodes' names, quoted as the SDK quotes names and joined with ", ".
std::string YRyxListedNodeNames(const std::vector<YRyxNode*>& nodes);
// The line of a write whose format holds none of the scene's bind and rest poses: 'FORMAT files
// hold none of the scene's poses: "A", "B" do not come back.'; empty without poses.
std::string YRyxUnwrittenPosesLine(const char* format, YRyxScene& scene);
// The line of a write whose format holds no user property: 'FORMAT files hold no user properties:
// those of "A", "B" do not come back.', naming each node of the scene that has one; empty without.
std::string YRyxUnwrittenUserPropertiesLine(const char* format, YRyxScene& scene);
// A time mode as a message names it: "7 (30 Drop)", "12 (1000 frames per second)".
std::string YRyxTimeModeText(YTime::ETimeMode mode);
// A frame rate as a message gives it: the shortest text that reads back as the number ("29.97002617").
std::string YRyxFrameRateText(double rate);

} // namespace ryxsdk_600
