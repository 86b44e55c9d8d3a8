// The TIFF bridge of embedded clip media: the input as a file read into a buffer. A read that
// succeeds gives a valid buffer holding every pixel; written back and read again, it gives the
// same pixels. A read that fails keeps the file.
#include "geometry/yryximageconverter.h"
#include "fuzz/fuzzinput.h"

#include <cstring>

using namespace ryxsdk_600;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = ryxfuzz::Sandbox() + "/input.tif";
    ryxfuzz::WriteFile(path, std::string(reinterpret_cast<const char*>(data), size));

    ImageConverterBuffer buffer;
    if (ReadFromTif(path.c_str(), buffer, false) != 1)
    {
        FUZZ_CHECK(std::filesystem::exists(path));
        return 0;
    }
    FUZZ_CHECK(buffer.mValid && buffer.mPixels && buffer.GetPixelBytes() > 0);
    FUZZ_CHECK(buffer.GetPixelBytes() <= ImageConverterBuffer::kMaxPixelBytes);
    // every pixel is there (a short block shows under the address sanitizer)
    unsigned sum = 0;
    for (uint64_t i = 0; i < buffer.GetPixelBytes(); ++i)
        sum += buffer.mPixels[i];
    ryxfuzz::Keep(sum);

    const std::string copy = ryxfuzz::Sandbox() + "/copy.tif";
    FUZZ_CHECK(WriteToTif(copy.c_str(), true, buffer));
    ImageConverterBuffer back;
    FUZZ_CHECK(ReadFromTif(copy.c_str(), back, true) == 1);
    FUZZ_CHECK(back.GetPixelBytes() == buffer.GetPixelBytes() && back.mColorSpace == buffer.mColorSpace);
    FUZZ_CHECK(std::memcmp(back.mPixels, buffer.mPixels, buffer.GetPixelBytes()) == 0);
    return 0;
}
