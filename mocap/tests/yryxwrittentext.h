// Comparing what a text writer wrote twice, for the tests of any folder: the same words line by
// line, the same numbers to the single precision of the keys they came through.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace ryxmocaptest
{

// b holds a's words line by line, its numbers within (1 + |x|) x 1e-4 of a's.
inline void ExpectSameFileText(const std::string& a, const std::string& b, const std::string& label)
{
    const auto lines = [](const std::string& text)
    {
        std::istringstream in(text);
        std::vector<std::vector<std::string>> words;
        for (std::string line; std::getline(in, line);)
        {
            std::istringstream fields(line);
            words.emplace_back(std::istream_iterator<std::string>(fields),
                               std::istream_iterator<std::string>());
        }
        return words;
    };
    const std::vector<std::vector<std::string>> was = lines(a), is = lines(b);
    ASSERT_EQ(was.size(), is.size()) << label;
    for (size_t i = 0; i < was.size(); ++i)
    {
        ASSERT_EQ(was[i].size(), is[i].size()) << label << " line " << i + 1;
        for (size_t w = 0; w < was[i].size(); ++w)
        {
            char* end = nullptr;
            const double x = std::strtod(was[i][w].c_str(), &end);
            if (*end != '\0')
                EXPECT_EQ(was[i][w], is[i][w]) << label << " line " << i + 1;
            else
                EXPECT_NEAR(x, std::strtod(is[i][w].c_str(), nullptr), 1e-4 * (1.0 + std::abs(x)))
                    << label << " line " << i + 1 << " word " << w + 1 << ": " << is[i][w];
        }
    }
}

} // namespace ryxmocaptest
