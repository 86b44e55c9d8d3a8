// Test hygiene for the one-process run: a test that stops the object layer leaves it running
// again afterwards, as the library is after load, so later tests do not depend on the order.
#include "objectmodel/yhandle.h"
#include "objectmodel/yplugfilter.h"

#include <gtest/gtest.h>

namespace
{
class RestartObjectLayer : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (!ryxsdk_600::YPlug_ClassRegistryIsRunning()) ryxsdk_600::YPlug_ClassRegistryStart();
    }
};

const bool gInstalled = []
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new RestartObjectLayer);
    return true;
}();
} // namespace
