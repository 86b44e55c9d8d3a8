// The real object layer started and stopped by the foundation library's use count. Nothing here
// registers it: the registration of the object model's classes must have done so.
#include "foundation/ybaselib.h"
#include "foundation/ymemory.h"
#include "objectmodel/yhandle.h"
#include "objectmodel/yplugfilter.h"

#include <gtest/gtest.h>

using namespace ryxsdk_600;

TEST(ObjectLayer, BaseLibStartsAndStopsIt)
{
    // The class filters made at load hold the handle manager; one start and stop frees them.
    YPlug_Init();
    YPlug_Terminate();
    ASSERT_EQ(HdlManagerGetUseCount(), 0);
    ASSERT_FALSE(YPlug_ClassRegistryIsRunning());

    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE(YBaseLib_Init());
        // the layer's own use of the manager and that of its class filters
        EXPECT_EQ(HdlManagerGetUseCount(), 2) << round;
        EXPECT_TRUE(YPlug_ClassRegistryIsRunning()) << round;
        EXPECT_NE(YPlug_GetFilter(YPlug_GetClassId("YObject")), nullptr) << round;
        EXPECT_NE(YMemoryReusePool::GetDefault(), nullptr) << round;
        YBaseLib_Init();
        YBaseLib_Terminate();
        EXPECT_EQ(HdlManagerGetUseCount(), 2) << round;
        YBaseLib_Terminate();
        EXPECT_EQ(HdlManagerGetUseCount(), 0) << round;
        EXPECT_FALSE(YPlug_ClassRegistryIsRunning()) << round;
        EXPECT_EQ(YMemoryReusePool::GetDefault(), nullptr) << round;
    }
}
