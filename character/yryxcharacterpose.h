// YRyxCharacterPose: a stored posture of a character, which lives in a scene apart from the
// scene's nodes.
#pragma once

#include "objectmodel/yryxobject.h"

namespace ryxsdk_600
{

class YRyxCharacterPose : public YRyxObject
{
public:
    YRyxCharacterPose(YRyxSdkManager& manager, const char* name) : YRyxObject(manager, name) {}
    YRyxCharacterPose(const YRyxCharacterPose&) = delete;
    YRyxCharacterPose& operator=(const YRyxCharacterPose&) = delete;

    ENameSpace GetNameSpace() const override { return eCharacterPose; }
};

} // namespace ryxsdk_600
