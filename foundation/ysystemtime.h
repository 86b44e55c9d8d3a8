// Local date and time of the machine: yLocalTime and its queries.
#pragma once

#include <ctime>

namespace ryxsdk_600
{

struct yLocalTime
{
    int year = 0;  // four digits
    int month = 0; // 1 to 12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// Fills the record from the current local time (millisecond 0) and returns the broken-down time,
// which stays valid until the thread's next call; null, with the record untouched, when the local
// time cannot be had.
const std::tm* YLib_GetCurrentLocalTime(yLocalTime& time);
// The clock is never set: prints a line saying so and returns false.
bool YLib_SetLocalTime(const yLocalTime& time);

} // namespace ryxsdk_600
