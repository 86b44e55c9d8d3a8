// YStreamOptions3ds: the option set of the 3DS reader and writer, with takes and three content counts.
#pragma once

#include "io/ystreamoptionsbase.h"

namespace ryxsdk_600
{

class YStreamOptions3ds : public YStreamOptionsBase
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    enum EContentCount : int32_t
    {
        eContentCountCount = 3
    };

    YStreamOptions3ds();
    ~YStreamOptions3ds() override;
    // The option table and the three counts.
    YStreamOptions3ds& operator=(const YStreamOptions3ds& other);

    // Writes options 1 and 7 to 17 and zeroes the counts; options 2 to 6 stay as they are.
    void Reset() override;
    bool HandleTakes() override;

    // Out of range (unsigned, above 2): a setter changes nothing, the getter gives 0.
    void SetContentCount(uint32_t index, int value);
    int GetContentCount(uint32_t index) const;

private:
    int32_t m_contentCounts[eContentCountCount];
};

YStreamOptions3ds* YStreamOptions3dsCreate();

} // namespace ryxsdk_600
