// Local date and time.
#include "foundation/ysystemtime.h"

#include <cstdio>

namespace ryxsdk_600
{

const std::tm* YLib_GetCurrentLocalTime(yLocalTime& time)
{
    thread_local std::tm broken;
    std::time_t now = std::time(nullptr);
    if (!localtime_r(&now, &broken)) return nullptr;
    // Two-digit years pivot at 50; a full year passes unchanged.
    int year = broken.tm_year;
    if (year < 1900) year += year < 50 ? 2000 : 1900;
    time.year = year;
    time.month = broken.tm_mon + 1;
    time.day = broken.tm_mday;
    time.hour = broken.tm_hour;
    time.minute = broken.tm_min;
    time.second = broken.tm_sec;
    time.millisecond = 0;
    return &broken;
}

bool YLib_SetLocalTime(const yLocalTime&)
{
    std::puts("Set time not done on this system");
    return false;
}

} // namespace ryxsdk_600
