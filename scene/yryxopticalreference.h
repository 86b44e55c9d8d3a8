// YRyxOpticalReference: the node attribute of the node that groups the optical marker nodes of a
// motion-capture take. It has no values and no channels.
#pragma once

#include "scene/yryxnodeattribute.h"

namespace ryxsdk_600
{

class YRyxOpticalReference : public YRyxNodeAttribute
{
public:
    explicit YRyxOpticalReference(YRyxSdkManager& manager) : YRyxNodeAttribute(manager) {}
    // Copies nothing.
    YRyxOpticalReference& operator=(const YRyxOpticalReference&) { return *this; }

    EAttributeType GetAttributeType() const override { return YRyxNodeAttribute::eOpticalReference; }
    // "Optical".
    YString GetTypeName() override { return YString("Optical"); }
    // "Marker": files and hosts treat the group node as a marker.
    YStringList GetTypeFlags() override { return YStringListOf({"Marker"}); }
};

} // namespace ryxsdk_600
