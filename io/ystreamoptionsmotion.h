// YStreamOptionsMotion: the option set of the motion-capture readers and writers: the take (name,
// start, frame count, time mode and rate), the skeleton scene an ASF read or write leaves for the
// AMC one that follows, and eighteen three-state options.
#pragma once

#include <cstdint>

#include "foundation/ystringa.h"
#include "foundation/ytime.h"
#include "io/ystream.h"

namespace ryxsdk_600
{

class YStreamOptionsMotion : public YStreamOptions
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    enum EOption : int32_t
    {
        eTranslation = 0,
        eRotation,
        eScaling,
        eUnusedSegments,
        eImportAsOpticalSegments,
        eImportExactZeroAsOccluded,
        eImportSetOccludedToLastValidPosition,
        eImportActorPrefix,
        eImportCreateReferenceNode,
        eImportDummyNodes,
        eImportLimits,
        eExportGapsAsValidData,
        eExportC3DRealFormat,
        eExportFromGlobalPosition,
        eExportRequireSingleRootNode,
        eExportFrameRate,
        eExportFrameRange,
        eRenameDuplicateNames,
        eOptionCount
    };
    enum EThreeStateOption : int32_t
    {
        eNotSet = -1,
        eOff = 0,
        eOn = 1
    };

    YStreamOptionsMotion();
    // Resets first, so an owned ASF scene goes with the set.
    ~YStreamOptionsMotion() override;
    // Copies everything but the ownership: the target refers to the other's scene without owning it,
    // and a scene it owned before is not destroyed.
    YStreamOptionsMotion& operator=(const YStreamOptionsMotion& other);

    // Empty take, frame count 0, start 0, the global time mode and its rate, an owned ASF scene
    // destroyed, every option not set.
    void Reset() override;

    void SetTakeName(const YString& name) { m_takeName = name; }
    YString GetTakeName() const { return m_takeName; }
    void SetStart(YTime start) { m_start = start; }
    YTime GetStart() const { return m_start; }
    // A negative count is stored as 0.
    void SetFrameCount(int count) { m_frameCount = count < 0 ? 0 : count; }
    int GetFrameCount() const { return m_frameCount; }
    // A mode other than 0 brings its own rate (the given one is not used); mode 0 with a rate takes
    // the first mode within 0.001 of it, or 0 so that the rate rules; mode 0 with rate 0 takes the
    // global mode and its rate.
    void SetTimeMode(YTime::ETimeMode mode, double rate);
    YTime::ETimeMode GetTimeMode() const { return m_timeMode; }
    double GetFrameRate() const { return m_frameRate; }
    // One frame of the time mode, or one second divided by the rate when the mode is 0.
    YTime GetFramePeriod() const;

    // A scene owned before is not destroyed.
    void SetASFScene(YObject* scene, bool owns);
    YObject* GetASFScene() const { return m_asfScene; }

    // Indices are unsigned: out of range a setter changes nothing, GetOption gives -1 and
    // GetOptionName "".
    void SetOption(uint32_t index, EThreeStateOption value);
    EThreeStateOption GetOption(uint32_t index) const;
    YString GetOptionName(uint32_t index) const;

private:
    YString m_takeName;
    YTime m_start;
    int32_t m_frameCount;
    YTime::ETimeMode m_timeMode;
    double m_frameRate;
    YObject* m_asfScene;
    int32_t m_ownsASFScene;
    EThreeStateOption m_options[eOptionCount];
};

YStreamOptionsMotion* YStreamOptionsMotionCreate();

} // namespace ryxsdk_600
