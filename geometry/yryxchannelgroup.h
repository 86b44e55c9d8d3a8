// Channel groups that textures and materials build in their takes: a named curve node holding
// three member curves "X", "Y", "Z", or one curve of its own.
#pragma once

namespace ryxsdk_600
{

class YFCurve;
class YFCurveNode;

// A node of the named data type with children "X", "Y", "Z" (no data type), each with a new curve
// of the given default value; display colours red, green, blue.
YFCurveNode* YRyxCreateVectorChannel(const char* name, const char* dataType, int layerType, const double values[3]);
// A node of the named data type with its own curve of the given default value, coloured (0.75, 0, 0).
YFCurveNode* YRyxCreateNumberChannel(const char* name, const char* dataType, int layerType, double value);
// The curve of child "X", "Y" or "Z" (member 0, 1, 2) of a vector channel, or a number channel's
// own curve (member -1); null when missing.
YFCurve* YRyxChannelCurve(YFCurveNode* channel, int member);

} // namespace ryxsdk_600
