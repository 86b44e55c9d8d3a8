// Fixture for time tests: puts the process-wide time mode and protocol back after each test.
#pragma once

#include "foundation/ytime.h"

#include <gtest/gtest.h>

class TimeGlobalsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        ryxsdk_600::YTime::SetGlobalTimeMode(ryxsdk_600::YTime::eMode30);
        ryxsdk_600::YTime::SetGlobalTimeProtocol(ryxsdk_600::YTime::eProtocolFrameCount);
    }
};
