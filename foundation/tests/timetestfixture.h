// Fixture for time tests: puts the process-wide time mode and protocol back after each test.
#pragma once

#include "foundation/ytime.h"

#include <gtest/gtest.h>

// Tick values the time tests share: one second, and a frame at 30 and at 29.97 fps.
inline constexpr int64_t T = 46186158000LL;
inline constexpr int64_t F6 = 1539538600;
inline constexpr int64_t F8 = 1541078334;

inline ryxsdk_600::YTime::ETimeMode M(int m)
{
    return static_cast<ryxsdk_600::YTime::ETimeMode>(m);
}

class TimeGlobalsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        ryxsdk_600::YTime::SetGlobalTimeMode(ryxsdk_600::YTime::eMode30);
        ryxsdk_600::YTime::SetGlobalTimeProtocol(ryxsdk_600::YTime::eProtocolFrameCount);
    }
};
