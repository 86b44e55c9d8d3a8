// Seeded random and mutated text for the data types' text forms and the number reader: no fault,
// writes stay inside the buffer, and a type's own text reads back to the same text.
#include "objectmodel/ydatatypes.h"
#include "objectmodel/ynumbertext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{
// A constant seed: a failure names its iteration and reproduces.
std::mt19937 MakeRng(uint32_t seed)
{
    return std::mt19937(seed);
}

int Int(std::mt19937& rng, int lo, int hi)
{
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

std::string RandomText(std::mt19937& rng, size_t length, const std::string& alphabet)
{
    std::string s(length, ' ');
    for (char& c : s)
        c = alphabet.empty() ? char(Int(rng, 1, 255))
                             : alphabet[size_t(Int(rng, 0, int(alphabet.size()) - 1))];
    return s;
}

// Doubles of every kind: small, huge, tiny, signed zero, infinities and NaN.
double AnyDouble(std::mt19937& rng)
{
    switch (Int(rng, 0, 5))
    {
    case 0:
        return std::uniform_real_distribution<double>(-1000, 1000)(rng);
    case 1:
        return std::ldexp(std::uniform_real_distribution<double>(-1, 1)(rng), Int(rng, -1074, 1023));
    case 2:
        return Int(rng, 0, 1) ? std::numeric_limits<double>::infinity()
                              : -std::numeric_limits<double>::infinity();
    case 3:
        return std::numeric_limits<double>::quiet_NaN();
    case 4:
        return Int(rng, 0, 1) ? -0.0 : std::numeric_limits<double>::max();
    default:
        return double(Int(rng, -100000, 100000));
    }
}

// A text the parsers may meet in a file: a valid form edited a little, number-like noise, or bytes.
std::string HostileText(std::mt19937& rng, const std::string& valid)
{
    const std::string alphabet = "{},.-+eE0123456789 xinfa";
    std::string s;
    switch (Int(rng, 0, 3))
    {
    case 0:
        s = valid;
        for (int e = Int(rng, 1, 4); e > 0 && !s.empty(); --e)
        {
            const size_t at = size_t(Int(rng, 0, int(s.size()) - 1));
            switch (Int(rng, 0, 3))
            {
            case 0:
                s[at] = RandomText(rng, 1, alphabet)[0];
                break;
            case 1:
                s.insert(at, RandomText(rng, size_t(Int(rng, 1, 3)), alphabet));
                break;
            case 2:
                s.erase(at, size_t(Int(rng, 1, 3)));
                break;
            default:
                s.resize(at); // a missing terminator
                break;
            }
        }
        break;
    case 1:
        s = RandomText(rng, size_t(Int(rng, 0, 60)), alphabet);
        break;
    case 2:
        // a number far longer than any double needs
        s = "{" + std::string(size_t(Int(rng, 300, 5000)), '9') + (Int(rng, 0, 1) ? "e99999" : ".5") + "}";
        break;
    default:
        s = RandomText(rng, size_t(Int(rng, 0, 200)), "");
        break;
    }
    return s;
}
} // namespace

TEST(DataTypeRobustness, EveryTypeParsesHostileTextAndReadsBackItsOwn)
{
    auto rng = MakeRng(0xda7a);
    const int count = YDataTypeGetCount();
    ASSERT_GT(count, 0);
    for (int i = 0; i < 4000; ++i)
    {
        YDataType* type = YDataTypeGet(Int(rng, 0, count - 1));
        ASSERT_NE(type, nullptr);
        // exactly the value's size on the heap, so a write past it is seen
        std::vector<unsigned char> value(size_t(type->SizeOf()));
        ASSERT_TRUE(type->Init(value.data()));
        if (type->GetMemberCount() > 0 && type->GetMemberDataType() != YDataTypeTime::DataType)
        {
            auto* reals = reinterpret_cast<double*>(value.data());
            for (int m = 0; m < type->GetMemberCount(); ++m)
                reals[m] = AnyDouble(rng);
        }
        std::string full(16384, '\0');
        ASSERT_TRUE(type->Get(full.data(), int(full.size()), value.data()));
        const std::string written = full.c_str();

        // reading its own text and writing again settles after one round
        std::vector<unsigned char> back(value.size());
        type->Init(back.data());
        EXPECT_TRUE(type->Set(written.c_str(), back.data())) << type->GetName() << " " << written;
        ASSERT_TRUE(type->Get(full.data(), int(full.size()), back.data()));
        const std::string once = full.c_str();
        type->Set(once.c_str(), back.data());
        ASSERT_TRUE(type->Get(full.data(), int(full.size()), back.data()));
        ASSERT_EQ(std::string(full.c_str()), once) << type->GetName() << " from " << written;

        // hostile text: any verdict, no fault
        const std::string hostile = HostileText(rng, written);
        type->Set(hostile.c_str(), back.data());
        EXPECT_FALSE(type->Set(nullptr, back.data()));
        EXPECT_FALSE(type->Set(hostile.c_str(), nullptr));

        // a short buffer is cut and terminated, and nothing behind it is touched
        const int length = Int(rng, 1, 40);
        std::vector<char> shortBuffer(size_t(length) + 8, '#');
        ASSERT_TRUE(type->Get(shortBuffer.data(), length, value.data()));
        ASSERT_EQ(shortBuffer[size_t(length) - 1], '\0');
        for (size_t k = size_t(length); k < shortBuffer.size(); ++k)
            ASSERT_EQ(shortBuffer[k], '#') << type->GetName();
        EXPECT_FALSE(type->Get(shortBuffer.data(), Int(rng, -5, 0), value.data()));
        EXPECT_FALSE(type->Get(nullptr, length, value.data()));
    }
}

TEST(DataTypeRobustness, NumberReaderStopsInsideItsText)
{
    auto rng = MakeRng(0x7e47);
    for (int i = 0; i < 5000; ++i)
    {
        const std::string text = HostileText(rng, "1.5e3");
        const char* end = nullptr;
        const double value = detail::TextToDouble(text.c_str(), &end);
        ASSERT_GE(end, text.c_str()) << text;
        ASSERT_LE(end, text.c_str() + text.size()) << text;
        if (end == text.c_str())
        {
            ASSERT_EQ(value, 0.0) << text;
        }

        std::string out;
        detail::AppendFixed(out, AnyDouble(rng), Int(rng, -5, 400));
        ASSERT_FALSE(out.empty());
        detail::AppendInt(out, int(rng()));
    }
    const char* end = "x";
    EXPECT_EQ(detail::TextToDouble(nullptr, &end), 0.0);
    EXPECT_EQ(end, nullptr);
}
