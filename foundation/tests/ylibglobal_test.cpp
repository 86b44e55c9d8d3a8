// Library directories and flags, the use-counted start-up, system queries and local time.
#include "foundation/ybaselib.h"
#include "foundation/ybitset.h"
#include "foundation/ylibglobal.h"
#include "foundation/ymemory.h"
#include "foundation/ysystem.h"
#include "foundation/ysystemtime.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ryxsdk_600;

// Checks the settings and start-up state that the whole process shares, then the queries about
// host, devices and time. The setters take effect at once and are read back through their getters;
// the tests expect default values at their start, so they put back what they change. The base
// library counts its uses: the first YBaseLib_Init brings up the object layer and the memory
// pools, and the last YBaseLib_Terminate takes them down in reverse order. Callbacks that record
// events make that order visible.
TEST(LibGlobals, DirectoriesHoldExactlyWhatWasSet)
{
    EXPECT_STREQ(YLib_GetMasterDirectory(), "");
    EXPECT_STREQ(YLib_GetHomeDirectory(), "");
    EXPECT_STREQ(YLib_GetConfigDirectory(), "");
    YLib_SetMasterDirectory("/a/b/");
    YLib_SetHomeDirectory("/h");
    YLib_SetConfigDirectory(nullptr);
    EXPECT_STREQ(YLib_GetMasterDirectory(), "/a/b/");
    EXPECT_STREQ(YLib_GetHomeDirectory(), "/h");
    EXPECT_STREQ(YLib_GetConfigDirectory(), "");
    YLib_SetMasterDirectory("");
    YLib_SetHomeDirectory("");
    YLib_SetConfigDirectory("");
}

TEST(LibGlobals, ApplicationFlags)
{
    // This flag has no setter here: it reads true while either the new or the quit flag is set, as
    // the steps below show.
    EXPECT_FALSE(YLib_GetApplicationClearModel());
    YLib_SetApplicationNew(true);
    EXPECT_TRUE(YLib_GetApplicationNew());
    EXPECT_TRUE(YLib_GetApplicationClearModel());
    YLib_SetApplicationNew(false);
    YLib_SetApplicationQuit(true);
    EXPECT_TRUE(YLib_GetApplicationQuit());
    EXPECT_TRUE(YLib_GetApplicationClearModel());
    YLib_SetApplicationQuit(false);
    YLib_SetApplicationLock(true);
    // Setting the lock has no effect that can be read back: the getter still gives false.
    EXPECT_FALSE(YLib_GetApplicationLock());
}

TEST(LibGlobals, ProjectFilePath)
{
    EXPECT_STREQ(YLib_GetProjectFilePath(), "");
    YLib_SetProjectFilePath("a/b.ryx");
    EXPECT_STREQ(YLib_GetProjectFilePath(), "a/b.ryx");
    // a path of 1024 bytes or more keeps 1023 and its terminator
    std::string longPath(1500, 'p');
    YLib_SetProjectFilePath(longPath.c_str());
    EXPECT_EQ(std::strlen(YLib_GetProjectFilePath()), 1023u);
    // Null clears the path like an empty text would.
    YLib_SetProjectFilePath(nullptr);
    EXPECT_STREQ(YLib_GetProjectFilePath(), "");
}

namespace
{
// The callbacks take no arguments, so they record into this shared list; a test clears it before
// it starts.
std::vector<std::string> gEvents;

// Notes whether the pools exist at the moment of the call, which tells the order of start-up.
void LayerStart()
{
    gEvents.push_back(YMemoryReusePool::GetDefault() ? "start with pools" : "start");
}
// The counterpart for the end: a plain "stop" means that the pools were already gone.
void LayerStop()
{
    gEvents.push_back(YMemoryReusePool::GetDefault() ? "stop with pools" : "stop");
}
} // namespace

TEST(BaseLib, UseCountStartsAndStopsInOrder)
{
    gEvents.clear();
    // Set before the first Init, so the layer is not started yet; Init does that.
    YBaseLib_SetObjectLayer(LayerStart, LayerStop);
    EXPECT_TRUE(YBaseLib_Init());
    // The second call just raises the count; the single event below proves that nothing started
    // twice.
    EXPECT_TRUE(YBaseLib_Init());
    // the object layer comes up before the pools
    EXPECT_EQ(gEvents, std::vector<std::string>{"start"});
    EXPECT_NE(YMemoryReusePool::GetDefault(), nullptr);
    // The count falls from 2 to 1, so the pools stay and no stop is recorded.
    YBaseLib_Terminate();
    EXPECT_NE(YMemoryReusePool::GetDefault(), nullptr);
    EXPECT_EQ(gEvents.size(), 1u);
    YBaseLib_Terminate();
    // and goes after them
    EXPECT_EQ(gEvents, (std::vector<std::string>{"start", "stop"}));
    EXPECT_EQ(YMemoryReusePool::GetDefault(), nullptr);
    // Takes the callbacks out again, so that later tests do not record through them.
    YBaseLib_SetObjectLayer(nullptr, nullptr);
}

TEST(BaseLib, LateObjectLayerStartsAtOnce)
{
    gEvents.clear();
    YBaseLib_Init();
    // The library is already in use, so the layer starts within this call and finds the pools
    // there.
    YBaseLib_SetObjectLayer(LayerStart, LayerStop);
    EXPECT_EQ(gEvents, std::vector<std::string>{"start with pools"});
    YBaseLib_Terminate();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"start with pools", "stop"}));
    YBaseLib_SetObjectLayer(nullptr, nullptr);
}

TEST(BaseLib, UnmatchedTerminateIsIgnored)
{
    gEvents.clear();
    YBaseLib_SetObjectLayer(LayerStart, LayerStop);
    // The count has to stay at 0. If these two calls took it to -2, the Init below would reach -1
    // and start nothing.
    YBaseLib_Terminate();
    YBaseLib_Terminate();
    EXPECT_TRUE(gEvents.empty());
    // the next start starts everything, and bit sets store again
    YBaseLib_Init();
    EXPECT_EQ(gEvents, std::vector<std::string>{"start"});
    EXPECT_NE(YMemoryReusePool::GetDefault(), nullptr);
    {
        // The inner block destroys the bit set before Terminate takes the pools away.
        YBitSet bits;
        bits.SetBit(70);
        EXPECT_EQ(bits.GetHighestSetBit(), 70);
    }
    YBaseLib_Terminate();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"start", "stop"}));
    EXPECT_EQ(YMemoryReusePool::GetDefault(), nullptr);
    YBaseLib_SetObjectLayer(nullptr, nullptr);
}

TEST(SystemQueries, ComputerName)
{
    // Zero-filled, and one byte is held back from gethostname, which need not terminate a name
    // that it cuts.
    char expected[HOST_NAME_MAX + 1] = {};
    ASSERT_EQ(gethostname(expected, sizeof expected - 1), 0);
    char name[256];
    EXPECT_TRUE(YLib_GetComputerName(name, sizeof name));
    EXPECT_STREQ(name, expected);
    // Filled without a terminator, so the function has to write one: two characters of the name
    // and the zero.
    char small[3] = {'x', 'x', 'x'};
    EXPECT_TRUE(YLib_GetComputerName(small, sizeof small));
    EXPECT_EQ(std::string(small), std::string(expected).substr(0, 2));
    EXPECT_FALSE(YLib_GetComputerName(nullptr, 10));
}

TEST(SystemQueries, FixedAnswers)
{
    char os[4] = "abc";
    EXPECT_TRUE(YLib_GetOSVersion(os, sizeof os));
    // The call reports success but leaves the buffer as it was.
    EXPECT_STREQ(os, "abc");
    EXPECT_EQ(YLib_GetProcessorCount(), 1);
    EXPECT_EQ(YLib_GetSerialDeviceCount(), 2);
    // Index 0 has port 2 and index 1 port 1; an index out of range gives 1 as well.
    EXPECT_EQ(YLib_GetSerialDevicePortNumber(0), 2);
    EXPECT_EQ(YLib_GetSerialDevicePortNumber(1), 1);
    EXPECT_EQ(YLib_GetSerialDevicePortNumber(7), 1);
}

TEST(SystemQueries, ItoaWritesDecimal)
{
    struct Case
    {
        int value;
        int radix;
        const char* text;
    };
    // The radix is ignored: 255 with radix 16 stays "255". The smallest int has 11 characters,
    // which with the terminator just fill the buffer of 12.
    const Case cases[] = {{0, 10, "0"}, {255, 16, "255"}, {-42, 2, "-42"}, {INT_MIN, 10, "-2147483648"}};
    for (const Case& c : cases)
    {
        char buffer[12];
        EXPECT_EQ(itoa(c.value, buffer, c.radix), buffer);
        EXPECT_STREQ(buffer, c.text);
    }
    EXPECT_EQ(itoa(5, nullptr, 10), nullptr);
}

TEST(SystemTime, CurrentLocalTime)
{
    yLocalTime t;
    EXPECT_EQ(t.year, 0);
    EXPECT_EQ(t.millisecond, 0);
    const std::tm* broken = YLib_GetCurrentLocalTime(t);
    ASSERT_NE(broken, nullptr);
    // The call fills the structure and also returns the broken-down time. That one counts years
    // from 1900 and months from 0, the structure the usual way.
    EXPECT_EQ(t.year, broken->tm_year + 1900);
    EXPECT_EQ(t.month, broken->tm_mon + 1);
    EXPECT_EQ(t.day, broken->tm_mday);
    EXPECT_EQ(t.hour, broken->tm_hour);
    EXPECT_EQ(t.minute, broken->tm_min);
    EXPECT_EQ(t.millisecond, 0);
    // A second reading of the clock, independent of the library. Just the year is compared, as
    // smaller units may move on between the two readings.
    std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    EXPECT_EQ(t.year, local.tm_year + 1900);
    // Setting the clock is refused, even with a valid time.
    EXPECT_FALSE(YLib_SetLocalTime(t));
}
