// The names layer elements carry in RYX files: mapping, reference and blend modes, and the block
// name of each element kind. Writers write the name of value 0 for a value outside a table; the
// reader takes value 0 for any text it does not find (compared exactly).
#pragma once

#include <cstring>

namespace ryxsdk_600
{

inline constexpr const char* kRyxMappingNames[] = {"NoMappingInformation", "ByVertice", "ByPolygonVertex", "ByPolygon",
                                                   "AllSame"};
inline constexpr const char* kRyxReferenceNames[] = {"Direct", "Index", "IndexToDirect"};
inline constexpr const char* kRyxBlendNames[] = {"Translucent", "Add", "Modulate", "Modulate2", "MaxBlend"};
// By element kind (YRyxLayerElement::ELayerElementType), entry 0 unused.
inline constexpr const char* kRyxLayerElementBlockNames[] = {"",
                                                            "LayerElementNormal",
                                                            "LayerElementMaterial",
                                                            "LayerElementTexture",
                                                            "LayerElementPolygonGroup",
                                                            "LayerElementUV",
                                                            "LayerElementColor"};

template <int N> const char* YRyxLayerName(const char* const (&names)[N], int value)
{
    return names[value >= 0 && value < N ? value : 0];
}

template <int N> int YRyxLayerValue(const char* const (&names)[N], const char* text)
{
    for (int i = 0; text != nullptr && i < N; ++i)
        if (std::strcmp(names[i], text) == 0) return i;
    return 0;
}

} // namespace ryxsdk_600
