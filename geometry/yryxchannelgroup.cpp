// Channel groups of textures and materials.
#include "geometry/yryxchannelgroup.h"

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "objectmodel/ydatatypes.h"

namespace ryxsdk_600
{

namespace
{
// Builds curve nodes for channels and finds their curves again. Both kinds of channel use one
// helper, which makes a node and gives it a new curve with a value and a colour; a vector channel
// is a parent node with three of these as children. Building and lookup share the name table, so
// member 0, 1 or 2 finds the child made from the value at that index.
const char* const kChannelMemberNames[3] = {"X", "Y", "Z"};

YFCurveNode* NodeWithCurve(const char* name, YDataType* type, int layerType, double value, const float* color)
{
    YFCurveNode* node = YFCurveNodeCreate(name, type, layerType, 0);
    YFCurve* curve = YFCurveCreate();
    // The curve takes a float, so a double such as 0.1 loses precision here.
    curve->SetValue(float(value));
    curve->SetColor(color);
    node->FCurveSet(curve, false);
    return node;
}
} // namespace

YFCurveNode* YRyxCreateVectorChannel(const char* name, const char* dataType, int layerType, const double values[3])
{
    static const float kColors[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    // Built apart, then handed over: nothing here calls out to listeners.
    YFCurveNode* channel = YFCurveNodeCreate(name, YDataTypeGet(dataType), layerType, 0);
    for (int i = 0; i < 3; ++i)
        channel->Add(NodeWithCurve(kChannelMemberNames[i], static_cast<YDataType*>(nullptr), 0, values[i], kColors[i]));
    return channel;
}

YFCurveNode* YRyxCreateNumberChannel(const char* name, const char* dataType, int layerType, double value)
{
    static const float kColor[3] = {0.75f, 0.0f, 0.0f};
    return NodeWithCurve(name, YDataTypeGet(dataType), layerType, value, kColor);
}

YFCurve* YRyxChannelCurve(YFCurveNode* channel, int member)
{
    if (!channel) return nullptr;
    if (member < 0) return channel->FCurveGet();
    if (member > 2) return nullptr;
    const int position = channel->Find(kChannelMemberNames[member]);
    // A negative position means there is no such child, which ends as a null curve.
    YFCurveNode* child = position >= 0 ? channel->Get(position) : nullptr;
    return child ? child->FCurveGet() : nullptr;
}

} // namespace ryxsdk_600
