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
int64_t gFileLimit = 0;
int64_t gEmbeddedLimit = 0;
} // namespace

void YRyx::LimitSizesForTests(int64_t fileBytes, int64_t embeddedBytes)
{
    gFileLimit = fileBytes > 0 ? fileBytes : 0;
    gEmbeddedLimit = embeddedBytes > 0 ? embeddedBytes : 0;
}

int64_t YRyx::MaxFileSize()
{
    return gFileLimit > 0 && gFileLimit < kMaxFileSize ? gFileLimit : kMaxFileSize;
}

int64_t YRyx::MaxEmbeddedSize()
{
    return gEmbeddedLimit > 0 && gEmbeddedLimit < kMaxEmbeddedSize ? gEmbeddedLimit : kMaxEmbeddedSize;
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
