// YRyx: the creation time and key-block bytes that tests pin, so that written files can be
// compared byte for byte, and the size limits they lower. Nothing outside tests pins or lowers them.
#include "ryxfile/yryx.h"

#include <optional>

namespace ryxsdk_600
{

namespace
{
struct Pins
{
    yLocalTime creationTime;
    uint32_t keySeed;
};

std::optional<Pins> gPins;
int64_t gSizeLimit = 0;
} // namespace

void YRyx::LimitSizesForTests(int64_t bytes)
{
    gSizeLimit = bytes > 0 ? bytes : 0;
}

int64_t YRyx::MaxFileSize()
{
    return gSizeLimit > 0 && gSizeLimit < kMaxFileSize ? gSizeLimit : kMaxFileSize;
}

int64_t YRyx::MaxEmbeddedSize()
{
    return gSizeLimit > 0 && gSizeLimit < kMaxEmbeddedSize ? gSizeLimit : kMaxEmbeddedSize;
}

void YRyx::PinForTests(const yLocalTime& creationTime, uint32_t keySeed)
{
    gPins = Pins{creationTime, keySeed};
}

void YRyx::UnpinForTests()
{
    gPins.reset();
}

bool YRyx::PinnedCreationTime(yLocalTime& time)
{
    if (!gPins) return false;
    time = gPins->creationTime;
    return true;
}

bool YRyx::PinnedKeyBlock(unsigned char* block, unsigned size)
{
    if (!gPins) return false;
    // A linear congruential sequence: the same seed gives the same block.
    uint32_t state = gPins->keySeed;
    for (unsigned i = 0; i < size; ++i)
    {
        state = state * 1664525u + 1013904223u;
        block[i] = static_cast<unsigned char>(state >> 24);
    }
    return true;
}

} // namespace ryxsdk_600
