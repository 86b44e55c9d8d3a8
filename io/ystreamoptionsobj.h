// YStreamOptionsObj: the option set of the OBJ reader and writer.
#pragma once

#include "io/ystreamoptionsbase.h"

namespace ryxsdk_600
{

class YStreamOptionsObj : public YStreamOptionsBase
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    YStreamOptionsObj();
    ~YStreamOptionsObj() override;
    YStreamOptionsObj& operator=(const YStreamOptionsObj& other);

    // Writes options 1 to 3.
    void Reset() override;
};

YStreamOptionsObj* YStreamOptionsObjCreate();

} // namespace ryxsdk_600
