// Number text and the data types' text forms: a type's own text of any value reads back and settles
// after one round, hostile text gives any verdict without fault, a short buffer is cut inside its
// length, and the number reader reads as strtod does in the C locale.
#include "objectmodel/ydatatypes.h"
#include "objectmodel/ynumbertext.h"
#include "fuzz/fuzzinput.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace ryxsdk_600;

namespace
{
std::string Text(YDataType* type, const std::vector<unsigned char>& value)
{
    std::string full(16384, '\0');
    FUZZ_CHECK(type->Get(full.data(), int(full.size()), value.data()));
    FUZZ_CHECK(full.back() == '\0');
    return full.c_str();
}

bool SameDouble(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ryxfuzz::Input in(data, size);
    const int count = YDataTypeGetCount();
    FUZZ_CHECK(count > 0);
    YDataType* type = YDataTypeGet(in.Int(0, count - 1));
    FUZZ_CHECK(type != nullptr);

    // exactly the value's size on the heap, so a write past it is seen
    std::vector<unsigned char> value(size_t(type->SizeOf()));
    FUZZ_CHECK(type->Init(value.data()));
    for (unsigned char& byte : value)
        byte = in.Byte();
    const std::string written = Text(type, value);

    std::vector<unsigned char> back(value.size());
    type->Init(back.data());
    FUZZ_CHECK(type->Set(written.c_str(), back.data()));
    const std::string once = Text(type, back);
    FUZZ_CHECK(type->Set(once.c_str(), back.data()));
    FUZZ_CHECK(Text(type, back) == once);

    const int length = in.Int(1, 40);
    std::vector<char> shortBuffer(size_t(length) + 8, '#');
    FUZZ_CHECK(type->Get(shortBuffer.data(), length, value.data()));
    FUZZ_CHECK(shortBuffer[size_t(length) - 1] == '\0' || std::strlen(shortBuffer.data()) < size_t(length));
    for (size_t k = size_t(length); k < shortBuffer.size(); ++k)
        FUZZ_CHECK(shortBuffer[k] == '#');

    // hostile text for the type and for the number reader
    const std::string hostile = in.Text();
    type->Set(hostile.c_str(), back.data());
    const char* end = nullptr;
    const double number = detail::TextToDouble(hostile.c_str(), &end);
    FUZZ_CHECK(end >= hostile.c_str() && end <= hostile.c_str() + hostile.size());
    char* expectedEnd = nullptr;
    const double expected = std::strtod(hostile.c_str(), &expectedEnd); // the fuzzer runs in the C locale
    if (end != expectedEnd || !SameDouble(number, expected))
    {
        std::fprintf(stderr, "\"%s\": read %.17g over %td bytes, strtod %.17g over %td\n", hostile.c_str(), number,
                     end - hostile.c_str(), expected, expectedEnd - hostile.c_str());
        FUZZ_CHECK(end == expectedEnd && SameDouble(number, expected));
    }

    double real;
    const int64_t bits = in.Int64();
    std::memcpy(&real, &bits, sizeof real);
    std::string out;
    detail::AppendFixed(out, real, in.Int(-5, 400));
    FUZZ_CHECK(!out.empty());
    detail::AppendInt(out, static_cast<int>(bits));
    return 0;
}
