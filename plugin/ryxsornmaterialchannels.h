// The shader plugs whose curves travel in a material's take, shared by the export and the import.
#pragma once

#include "scene/yryxtakenode.h"

// A shader plug, the take channel that holds its curve, and the factor from the host's unit to the
// file's (the import divides by it).
struct RyxSornMaterialChannel
{
    const char* plug;
    ryxsdk_600::YFCurve* (ryxsdk_600::YRyxTakeNode::*curve)();
    double factor;
};

// Colours as they are, the cosine power as it is: the shininess curve holds the shininess times
// 128, the cosine power's own scale. The transparency travels apart, as one minus the opacity.
inline const RyxSornMaterialChannel kRyxSornMaterialChannels[] = {
    {"colorR", &ryxsdk_600::YRyxTakeNode::GetMaterialDiffuseColorR, 1.0},
    {"colorG", &ryxsdk_600::YRyxTakeNode::GetMaterialDiffuseColorG, 1.0},
    {"colorB", &ryxsdk_600::YRyxTakeNode::GetMaterialDiffuseColorB, 1.0},
    {"ambientColorR", &ryxsdk_600::YRyxTakeNode::GetMaterialAmbientColorR, 1.0},
    {"ambientColorG", &ryxsdk_600::YRyxTakeNode::GetMaterialAmbientColorG, 1.0},
    {"ambientColorB", &ryxsdk_600::YRyxTakeNode::GetMaterialAmbientColorB, 1.0},
    {"specularColorR", &ryxsdk_600::YRyxTakeNode::GetMaterialSpecularColorR, 1.0},
    {"specularColorG", &ryxsdk_600::YRyxTakeNode::GetMaterialSpecularColorG, 1.0},
    {"specularColorB", &ryxsdk_600::YRyxTakeNode::GetMaterialSpecularColorB, 1.0},
    {"cosinePower", &ryxsdk_600::YRyxTakeNode::GetMaterialShininess, 1.0},
};
