// The numbers of a node's placement that a file of finite numbers cannot hold.
#include "io/yryxwrittennumbers.h"

#include <charconv>
#include <cmath>

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvekey.h"
#include "scene/yryxnode.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

namespace
{

const char* const kAxes[3] = {"X", "Y", "Z"};

// What is wrong with the number in the field of the node, or "" when nothing is.
std::string Refusal(const YRyxNode& node, const std::string& field, double value, bool rotation)
{
    if (YRyxWritableNumber(value, rotation)) return "";
    return "node \"" + std::string(node.GetNameWithoutNameSpacePrefix().ToChars()) + "\": its " + field + " is " +
           YRyxNumberText(value);
}

std::string VectorRefusal(const YRyxNode& node, const std::string& field, const YRyxVector4& vector, bool rotation)
{
    for (int c = 0; c < 3; ++c)
        if (std::string said = Refusal(node, field + " " + kAxes[c], vector[c], rotation); !said.empty()) return said;
    return "";
}

std::string CurveRefusal(const YRyxNode& node, const std::string& field, YFCurve* curve, YTime period, bool rotation)
{
    if (!curve) return "";
    const int keys = curve->KeyGetCount();
    if (keys == 0) return Refusal(node, field, curve->GetValue(), rotation);
    for (int k = 0; k < keys; ++k)
    {
        const int64_t frame = int64_t(std::llround(double(curve->KeyGetTime(k).Get()) / double(period.Get())));
        const std::string key = "key of " + field + " at frame " + std::to_string(frame);
        if (std::string said = Refusal(node, key, curve->KeyGetValueD(k), rotation); !said.empty()) return said;
        // Tangents set by hand are the key's own numbers; the others follow from the values.
        if ((curve->KeyGetTangeantMode(k) & YFCURVE_TANGEANT_USER) == 0) continue;
        for (const auto& [side, slope] : {std::pair<const char*, double>{"left", curve->KeyGetLeftDerivative(k)},
                                          {"right", curve->KeyGetRightDerivative(k)}})
            if (std::string said = Refusal(node, std::string(side) + " tangent of the " + key, slope, false);
                !said.empty())
                return said;
    }
    return "";
}

} // namespace

bool YRyxWritableNumber(double value, bool rotation)
{
    return std::isfinite(value) && (!rotation || std::fabs(value) <= kYRyxMaxWrittenRotation);
}

std::string YRyxNumberText(double value)
{
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string YRyxUnwritableTransformNumber(YRyxNode& node, YTime period, bool takeCurves)
{
    if (period.Get() <= 0) period.SetTime(0, 0, 0, 1, 0, YTime::eMode30);
    YRyxVector4 vector;
    if (std::string said = VectorRefusal(node, "translation", node.GetDefaultT(vector), false); !said.empty()) return said;
    if (std::string said = VectorRefusal(node, "rotation", node.GetDefaultR(vector), true); !said.empty()) return said;
    if (std::string said = VectorRefusal(node, "scaling", node.GetDefaultS(vector), false); !said.empty()) return said;
    const YRyxNode::EPivotSet set = YRyxNode::eSourceSet;
    const struct
    {
        const char* name;
        YRyxVector4 vector;
        bool rotation;
    } pivots[] = {
        {"rotation offset", node.GetRotationOffset(set), false},
        {"rotation pivot", node.GetRotationPivot(set), false},
        {"scaling offset", node.GetScalingOffset(set), false},
        {"scaling pivot", node.GetScalingPivot(set), false},
        {"pre rotation", node.GetPreRotation(set), true},
        {"post rotation", node.GetPostRotation(set), true},
        {"geometric translation", node.GetGeometricTranslation(set), false},
        {"geometric rotation", node.GetGeometricRotation(set), true},
        {"geometric scaling", node.GetGeometricScaling(set), false},
    };
    for (const auto& pivot : pivots)
        if (std::string said = VectorRefusal(node, pivot.name, pivot.vector, pivot.rotation); !said.empty())
            return said;
    YRyxTakeNode* take = takeCurves ? node.GetCurrentTakeNode() : nullptr;
    if (!take) return "";
    const struct
    {
        const char* name;
        const char* channel;
        bool rotation;
    } channels[] = {{"translation", "T", false}, {"rotation", "R", true}, {"scaling", "S", false}};
    for (const auto& channel : channels)
        for (int c = 0; c < 3; ++c)
            if (std::string said = CurveRefusal(node, std::string(channel.name) + " " + kAxes[c],
                                                take->GetYFCurve("Transform", channel.channel, kAxes[c]), period,
                                                channel.rotation);
                !said.empty())
                return said;
    return "";
}

std::string YRyxUnwritablePlacementNumber(YRyxNode& node, YTime period, bool takeCurves)
{
    for (YRyxNode* at = &node; at; at = at->GetParent())
        if (std::string said = YRyxUnwritableTransformNumber(*at, period, takeCurves); !said.empty()) return said;
    return "";
}

} // namespace ryxsdk_600
