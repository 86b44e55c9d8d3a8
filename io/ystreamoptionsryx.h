// YStreamOptionsRyx: the option set of a native-format read or write: thirteen content switches, six
// content counts, the file's takes, current take, scene information, password and template flag.
#pragma once

#include <cstdint>

#include "foundation/yarrayul.h"
#include "foundation/ystringa.h"
#include "io/ystream.h"

namespace ryxsdk_600
{

class YRyxTakeInfo;
class YRyxSceneInfo;

class YStreamOptionsRyx : public YStreamOptions
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    // Content switches: a switch that is off leaves that kind of content out of the read or write.
    enum EOption : int32_t
    {
        eNodeAttributes = 0,
        eMaterials = 1,
        eTextures = 2, // and the media a file carries
        eVideos = 3,
        eLinksAndDeformers = 4,
        eShapes = 5,
        eGobos = 6,
        eAnimation = 7,
        eCharacters = 8, // with marker sets, actors, control set plugs, character poses, poses, constraints
        eGlobalSettings = 9,
        ePivots = 10,
        eMergeLayersAndTimeWarps = 11,
        eEmbedMedia = 12,
        eOptionCount = 13
    };
    enum EContentCount : int32_t
    {
        eModelCount = 0,
        eDeviceCount = 1,
        eCharacterCount = 2,
        eActorCount = 3,
        eConstraintCount = 4,
        eMediaCount = 5,
        eContentCountCount = 6
    };

    YStreamOptionsRyx();
    // The password is wiped; the scene information is left alone.
    ~YStreamOptionsRyx() override;
    // Copies the callbacks, takes (as new copies), scene information pointer (shared), current take,
    // flags, password, counts and switches. The old password is wiped first.
    YStreamOptionsRyx& operator=(const YStreamOptionsRyx& other);

    // Switches 0 to 10 on, 11 and 12 off; no takes, counts 0, password wiped, scene information
    // forgotten (not destroyed).
    void Reset() override;

    // Indices are unsigned: out of range, a setter changes nothing and a getter gives false or 0.
    void SetOption(uint32_t index, bool value);
    bool GetOption(uint32_t index) const;
    void SetContentCount(uint32_t index, int value);
    int GetContentCount(uint32_t index) const;

    // Owned entries.
    YArrayTemplate<YRyxTakeInfo*> mTakeInfo;
    YString mCurrentTakeName;
    // Not owned: whoever replaces it destroys the old record through the SDK manager.
    YRyxSceneInfo* mSceneInfo;
    int32_t mPasswordProtected;
    // Never printed; wiped whenever it is replaced or dropped.
    YString mPassword;
    int32_t mIsTemplate;

private:
    void ClearTakes();

    int32_t m_options[eOptionCount];
    int32_t m_contentCounts[eContentCountCount];
};

YStreamOptionsRyx* YStreamOptionsRyxCreate();

// Overwrites the text's bytes before emptying it, so the secret does not stay behind in memory.
void YWipeString(YString& text);

} // namespace ryxsdk_600
