// The numbers of a node's placement that a file of finite numbers cannot hold.
#include "io/yryxwrittennumbers.h"

#include <charconv>
#include <cmath>

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvekey.h"
#include "foundation/yarrayul.h"
#include "geometry/yryxmaterial.h"
#include "objectmodel/yproperty.h"
#include "scene/yryxnodeattribute.h"
#include "scene/yryxnode.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

namespace
{

// These letters go into the messages and also name the curves asked of GetYFCurve, so changing
// them changes which curves are found.
const char* const kAxes[3] = {"X", "Y", "Z"};

// What is wrong with the number in the field of the node, or "" when nothing is.
std::string Refusal(const YRyxNode& node, const std::string& field, double value, bool rotation)
{
    // An empty string means the number can be written. The helpers below pass the first text that
    // is not empty straight up, so the order of the checks decides which field is named.
    if (YRyxWritableNumber(value, rotation)) return "";
    return "node \"" + std::string(node.GetNameWithoutNameSpacePrefix().ToChars()) + "\": its " + field +
           " is " + YRyxNumberText(value);
}

std::string VectorRefusal(const YRyxNode& node, const std::string& field, const YRyxVector4& vector,
                          bool rotation)
{
    // Only the first three components are judged; the fourth plays no part.
    for (int c = 0; c < 3; ++c)
        if (std::string said = Refusal(node, field + " " + kAxes[c], vector[c], rotation); !said.empty())
            return said;
    return "";
}

std::string CurveRefusal(const YRyxNode& node, const std::string& field, YFCurve* curve, YTime period,
                         bool rotation)
{
    if (!curve) return "";
    const int keys = curve->KeyGetCount();
    // A curve without keys is judged by its one constant value, and the message then names no
    // frame.
    if (keys == 0) return Refusal(node, field, curve->GetValue(), rotation);
    for (int k = 0; k < keys; ++k)
    {
        // The period must be above 0 here, which YRyxUnwritableTransformNumber sees to before
        // calling. Rounding to the nearest frame makes a key at 59.9996 periods read as frame 60.
        const int64_t frame =
            int64_t(std::llround(double(curve->KeyGetTime(k).Get()) / double(period.Get())));
        const std::string key = "key of " + field + " at frame " + std::to_string(frame);
        if (std::string said = Refusal(node, key, curve->KeyGetValueD(k), rotation); !said.empty())
            return said;
        // Tangents set by hand are the key's own numbers; the others follow from the values.
        if ((curve->KeyGetTangeantMode(k) & YFCURVE_TANGEANT_USER) == 0) continue;
        // Slopes are held to the general limit even on rotation curves, because a slope is not an
        // angle. The message joins both parts, as in "left tangent of the key of rotation Z at
        // frame 60".
        for (const auto& [side, slope] :
             {std::pair<const char*, double>{"left", curve->KeyGetLeftDerivative(k)},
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
    // A nan fails this comparison and an infinity exceeds both limits, so neither needs a test of
    // its own. The sign does not matter: -5e9 is refused as a rotation and accepted as any other
    // number.
    return std::fabs(value) <= (rotation ? kYRyxMaxWrittenRotation : kYRyxMaxWrittenNumber);
}

std::string YRyxNumberText(double value)
{
    char text[64];
    // No error check is needed, as the shortest text of a double fits well within the 64
    // characters. The end pointer gives the length, since to_chars adds no terminating zero.
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string YRyxWrittenNumbersRule(const char* kind)
{
    // The limits are printed from the constants that YRyxWritableNumber compares with, so the
    // sentence stays true when they change.
    return std::string(kind) + " holds numbers of at most " + YRyxNumberText(kYRyxMaxWrittenNumber) +
           ", and rotations of at most " + YRyxNumberText(kYRyxMaxWrittenRotation) + " degrees";
}

std::string YRyxUnwritableTransformNumber(YRyxNode& node, YTime period, bool takeCurves)
{
    // The period is this function's own copy and serves only to number frames in messages; the
    // replacement is one frame at 30 frames per second. It does not affect which numbers are
    // refused.
    if (period.Get() <= 0) period.SetTime(0, 0, 0, 1, 0, YTime::eMode30);
    YRyxVector4 vector;
    if (std::string said = VectorRefusal(node, "translation", node.GetDefaultT(vector), false); !said.empty())
        return said;
    if (std::string said = VectorRefusal(node, "rotation", node.GetDefaultR(vector), true); !said.empty())
        return said;
    if (std::string said = VectorRefusal(node, "scaling", node.GetDefaultS(vector), false); !said.empty())
        return said;
    const YRyxNode::EPivotSet set = YRyxNode::eSourceSet;
    // The pivot vectors are all fetched before the first is checked. The flag in each row picks
    // the limit, so a new row holding angles must set it to true.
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
    // Without takeCurves, or without a current take, the defaults and the pivot vectors checked
    // above are the whole answer.
    YRyxTakeNode* take = takeCurves ? node.GetCurrentTakeNode() : nullptr;
    if (!take) return "";
    const struct
    {
        const char* name;
        const char* channel;
        bool rotation;
    } channels[] = {{"translation", "T", false}, {"rotation", "R", true}, {"scaling", "S", false}};
    // The nine curves are taken channel by channel, X to Z within each. One that is missing comes
    // as null, which CurveRefusal accepts.
    for (const auto& channel : channels)
        for (int c = 0; c < 3; ++c)
            if (std::string said = CurveRefusal(node, std::string(channel.name) + " " + kAxes[c],
                                                take->GetYFCurve("Transform", channel.channel, kAxes[c]),
                                                period, channel.rotation);
                !said.empty())
                return said;
    return "";
}

std::string YRyxZeroPlacementScaling(YRyxNode& node, YTime period, bool takeCurves,
                                     std::unordered_set<const YRyxNode*>* checked)
{
    if (period.Get() <= 0) period.SetTime(0, 0, 0, 1, 0, YTime::eMode30);
    // A node already in the set ends the walk. The set remembers nodes, not the question asked:
    // use one set for one kind of check with the same takeCurves, and do not share it with
    // YRyxUnwritablePlacementNumber, or nodes are passed over unchecked.
    for (YRyxNode* at = &node; at && (!checked || checked->insert(at).second); at = at->GetParent())
    {
        const auto zero = [&](const std::string& field, double value) -> std::string
        {
            // The bound lies above the smallest normal double, about 2.2e-308, so zeros and
            // denormals of either sign are caught along with the tiniest normal numbers. A nan
            // compares false and passes here; YRyxWritableNumber is what refuses it.
            if (!(std::fabs(value) < 1e-300)) return "";
            return "node \"" + std::string(at->GetNameWithoutNameSpacePrefix().ToChars()) + "\": its " +
                   field + " is " + YRyxNumberText(value);
        };
        YRyxVector4 scaling;
        at->GetDefaultS(scaling);
        for (int c = 0; c < 3; ++c)
            if (std::string said = zero(std::string("scaling ") + kAxes[c], scaling[c]); !said.empty())
                return said;
        YRyxTakeNode* take = takeCurves ? at->GetCurrentTakeNode() : nullptr;
        // The keys are searched only after the default scaling passed, so a zero default is named
        // before a zero key of the same node.
        for (int c = 0; take && c < 3; ++c)
            if (YFCurve* curve = take->GetYFCurve("Transform", "S", kAxes[c]))
                for (int k = 0; k < curve->KeyGetCount(); ++k)
                    if (std::string said =
                            zero("key of scaling " + std::string(kAxes[c]) + " at frame " +
                                     std::to_string(std::llround(double(curve->KeyGetTime(k).Get()) /
                                                                 double(period.Get()))),
                                 curve->KeyGetValueD(k));
                        !said.empty())
                        return said;
    }
    return "";
}

namespace
{
// The first number of the list's properties outside its range, with the owner: colours 0 to 1,
// the factors named 0 to their largest.
std::string OutOfRange(const YArrayTemplate<YProperty*>& list, const std::string& owner, bool colors)
{
    static const struct
    {
        const char* name;
        double largest;
    } kFactors[] = {{"Opacity", 1.0}, {"Reflectivity", 1.0}, {"Shininess", 128.0}};
    for (int i = 0; i < list.GetCount(); ++i)
    {
        YProperty* property = list[i];
        if (property == nullptr) continue;
        // There is room for four components, though at most three are judged: the fourth value of
        // an RGBA colour is not compared.
        double values[4] = {0.0, 0.0, 0.0, 0.0};
        double largest = -1.0;
        // A count left at 0 marks a property that is not judged. Colours end up so when colors is
        // false, and doubles when their name is not in the table.
        int count = 0;
        if (colors && (property->GetPropertyType() == ePropertyColorRGB ||
                       property->GetPropertyType() == ePropertyColorRGBA))
        {
            largest = 1.0;
            count = 3;
        }
        else if (property->GetPropertyType() == ePropertyDouble)
            for (const auto& factor : kFactors)
                if (std::string(factor.name) == property->GetPropertyName())
                {
                    largest = factor.largest;
                    count = 1;
                }
        if (count == 0) continue;
        property->GetData(values, 0, nullptr, nullptr);
        // The test is written as "not inside the range" so that a nan is refused too. A Shininess
        // of 130 gives "its Shininess is 130, not a number from 0 to 128".
        for (int c = 0; c < count; ++c)
            if (!(values[c] >= 0.0 && values[c] <= largest))
                return owner + ": its " + property->GetPropertyName() +
                       (count > 1 ? std::string(" ") + kAxes[c] : "") + " is " + YRyxNumberText(values[c]) +
                       ", not a number from 0 to " + YRyxNumberText(largest);
    }
    return "";
}
} // namespace

std::string YRyxUnheldMaterialNumber(YRyxMaterial& material, bool colors)
{
    YArrayTemplate<YProperty*> list;
    material.FillPropertyList(&list);
    return OutOfRange(
        list, "material \"" + std::string(material.GetNameWithoutNameSpacePrefix().ToChars()) + "\"", colors);
}

std::string YRyxUnheldColorNumber(YRyxNodeAttribute& attribute, const char* owner)
{
    YArrayTemplate<YProperty*> list;
    attribute.FillPropertyList(&list);
    // The caller supplies the node's name, and a null one is shown as an empty name. Colours are
    // always judged here.
    return OutOfRange(list, "node \"" + std::string(owner != nullptr ? owner : "") + "\"", true);
}

std::string YRyxUnwritablePlacementNumber(YRyxNode& node, YTime period, bool takeCurves,
                                          std::unordered_set<const YRyxNode*>* checked)
{
    // The walk starts at the node, so the nearest refusal is the one returned. A refused node
    // stays in the set, and a later call that reaches it gets "": act on the refusal when it is
    // first given.
    for (YRyxNode* at = &node; at && (!checked || checked->insert(at).second); at = at->GetParent())
        if (std::string said = YRyxUnwritableTransformNumber(*at, period, takeCurves); !said.empty())
            return said;
    return "";
}

} // namespace ryxsdk_600
