// The "Summary" extension section, which tells what a file holds without reading its main section
// (template and password flags, content counts, scene information, takes), and the scene-info and
// thumbnail blocks; written alike by the reader (rewriting a file's Summary) and both writers.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/ystringa.h"
#include "io/ystreamoptionsryx.h"

namespace ryxsdk_600
{

class IRyxObject;
class YRyxSceneInfo;
class YRyxTakeInfo;
class YRyxThumbnail;

// The fields of "ContentCount" in the order of the options' content counts.
inline constexpr const char* kRyxContentCountNames[YStreamOptionsRyx::eContentCountCount] = {
    "Model", "Device", "Character", "Actor", "Constraint", "Media"};

struct YRyxSummary
{
    int32_t isTemplate = 0;
    int32_t passwordProtection = 0;
    // Models, devices, characters, actors, constraints, media.
    int32_t contentCounts[YStreamOptionsRyx::eContentCountCount] = {};
    const YRyxSceneInfo* sceneInfo = nullptr;
    YString currentTake;
    std::vector<const YRyxTakeInfo*> takes;
};

// The "Summary" field with its block, in the open section. The version 6 writer marks its scene
// information "UserData" (a second value), the version 5 writer and the reader do not.
void YRyxWriteSummary(IRyxObject& file, const YRyxSummary& summary, bool sceneInfoUserData);
// "SceneInfo" "SceneInfo::GlobalInfo" [, "UserData"] with the texts and thumbnail in its block.
void YRyxWriteSceneInfo(IRyxObject& file, const YRyxSceneInfo& sceneInfo, bool userDataValue);
// Nothing for null or a thumbnail without a size.
void YRyxWriteThumbnail(IRyxObject& file, const YRyxThumbnail* thumbnail);

// True for the name of a node that marks a scene written as a template: the part after its last
// ':' is exactly "~ryxexport~".
bool YRyxIsTemplateName(const char* name);

} // namespace ryxsdk_600
