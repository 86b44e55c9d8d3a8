// The animated channels that cameras, lights and camera switchers add to the takes of their node:
// leaves under the take's root, or members "X", "Y", "Z" under an inner channel, each with the
// value it starts with, its curve colour and the property member its default-take curve feeds.
#pragma once

#include <functional>

namespace ryxsdk_600
{

class YFCurve;
class YFCurveNode;
class YObject;
class YProperty;
class YRyxNodeAttribute;
class YRyxTakeNode;

// The curve of the attribute's node's default take that the take node's getter finds; null
// unattached or when missing.
YFCurve* YRyxDefaultTakeCurve(const YRyxNodeAttribute& attribute, YFCurve* (YRyxTakeNode::*getter)());

// The curve colours of the "X", "Y" and "Z" members of a colour channel.
inline constexpr float kYRyxChannelRed[3] = {1.0f, 0.0f, 0.0f};
inline constexpr float kYRyxChannelGreen[3] = {0.0f, 1.0f, 0.0f};
inline constexpr float kYRyxChannelBlue[3] = {0.0f, 0.0f, 1.0f};

struct YRyxChannelSpec
{
    const char* parent;   // the inner channel under the root; null for a leaf right under it
    const char* leaf;     // the channel holding the curve
    const char* property; // bound on the default take; null for none
    int member;
    double value;       // set when added (single precision)
    const float* color; // red, green, blue; null for none
    int listedAt = -1;  // the bound property's place in the list as made; -1 when unknown
};

// The property of that name: the one at its listed place when it still has that name there,
// else (taken out, renamed, or no place given) the first of that name.
YProperty* YRyxListedProperty(YObject* properties, const char* name, int listedAt);

// In table order: the channels found or made, each bound on a take named "Default" (in any case)
// to its property member through the attribute's node; then the values (value(i) when given, else
// the table's); then the colours. Stops when the attribute goes during a call-out.
// To the node's default take while its tree is not built, the channels are kept by the attribute
// and only the bound properties are written, as the curves would write them; the tree gets the
// channels when it is built. The value function is then not asked: a tree without these channels
// gives the table's values (its fresh curves read 0, as the table's background does).
void YRyxAddAttributeChannels(YRyxNodeAttribute& attribute, YObject* properties, YRyxTakeNode* take,
                              const YRyxChannelSpec* specs, int count,
                              const std::function<double(int)>& value = nullptr);
// Deletes each channel of the table found right under the take's root (an inner channel with its
// members); channels the attribute keeps for that take are forgotten, the tree left unbuilt.
void YRyxRemoveAttributeChannels(YRyxNodeAttribute& attribute, YRyxTakeNode* take,
                                 const YRyxChannelSpec* specs, int count);

// The channels the attribute keeps, added to the root of its node's default take being built:
// silent, the values and colours set before the curves are bound.
void YRyxAddKeptAttributeChannels(YRyxNodeAttribute& attribute, YFCurveNode* root);
// Whether a channel the attribute keeps has that name (ignoring case), as a search of the built
// tree would find it.
bool YRyxIsKeptAttributeChannel(const YRyxNodeAttribute& attribute, const char* name);
// A value for the kept channel of that name right under the root (a leaf without parent), when
// the unbuilt tree will give its curve that very value: written only into the bound property, as
// the curve's callback writes it, and the tree left unbuilt. False when the curve must be set (the
// tree not kept, the channel not found or its value not set yet, or another value).
bool YRyxWriteKeptChannelValue(YRyxNodeAttribute& attribute, const char* name, float value);
// The value the curve of the kept channel of that name right under the root will read once the
// tree is built, read without building it. False when the tree is not kept or the name is not
// such a channel (the caller then reads the built curve).
bool YRyxReadKeptChannelValue(const YRyxNodeAttribute& attribute, const char* name, float& value);

} // namespace ryxsdk_600
