// Shared checks of the math tests: blocks and vectors compared within a tolerance.
#pragma once

#include <gtest/gtest.h>

#include <array>

using Block3 = std::array<double, 9>;
using Triple = std::array<double, 3>;

inline constexpr double kPi = 3.141592653589793;

// The 3x3 block of a row-major 4x4 against nine values given row by row.
inline void ExpectBlock(const double* m, const Block3& rows, double tolerance)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m[4 * r + c], rows[3 * r + c], tolerance) << "element (" << r << ", " << c << ")";
}

inline void ExpectTriple(const double* v, const Triple& expected, double tolerance)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(v[i], expected[i], tolerance) << "component " << i;
}
