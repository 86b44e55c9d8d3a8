// The host's image reader: the input as a file (BMP or TIFF, told by its content) read into an image
// that already holds pixels. A read that succeeds gives a size within the limits and every pixel; one
// that fails leaves the image as it was.
#include "sornapi/himage.h"
#include "fuzz/fuzzinput.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = ryxfuzz::Sandbox() + "/input.img";
    ryxfuzz::WriteFile(path, std::string(reinterpret_cast<const char*>(data), size));

    HImage image;
    FUZZ_CHECK(image.create(3, 2) == HStatus::kSuccess);
    const unsigned char marked[4] = {1, 2, 3, 4};
    std::memcpy(image.pixels(), marked, 4);
    const bool read = image.readFromFile(HString(path.c_str())) == HStatus::kSuccess;
    unsigned width = 0;
    unsigned height = 0;
    FUZZ_CHECK(image.getSize(width, height) == HStatus::kSuccess);
    if (!read)
    {
        FUZZ_CHECK(width == 3 && height == 2 && std::memcmp(image.pixels(), marked, 4) == 0);
        return 0;
    }
    FUZZ_CHECK(width > 0 && height > 0 && uint64_t(width) * height <= (uint64_t(1) << 28));
    // every pixel is there (a short buffer shows under the address sanitizer)
    const unsigned char* pixels = image.pixels();
    unsigned sum = 0;
    for (size_t i = 0; i < size_t(width) * height * 4; ++i)
        sum += pixels[i];
    ryxfuzz::Keep(sum);
    return 0;
}
