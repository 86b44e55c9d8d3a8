// The thumbnail's sizes and image buffer.
#include "scene/yryxthumbnail.h"

#include <cstring>

namespace ryxsdk_600
{

unsigned YRyxThumbnail::SizeInBytes(EDataFormat format, EImageSize size)
{
    if (size != e64x64 && size != e128x128) return 0;
    const unsigned side = unsigned(size);
    return side * side * (format == eRGB_24 ? 3u : 4u);
}

void YRyxThumbnail::Allocate()
{
    m_image.reset();
    if (const unsigned bytes = GetSizeInBytes()) m_image.reset(new unsigned char[bytes]);
}

void YRyxThumbnail::SetDataFormat(EDataFormat format)
{
    const unsigned before = GetSizeInBytes();
    m_format = format;
    // Keeping an image sized for the old format would let SetThumbnailImage write past it.
    if (GetSizeInBytes() != before) Allocate();
}

void YRyxThumbnail::SetSize(EImageSize size)
{
    m_size = size;
    Allocate();
}

bool YRyxThumbnail::SetThumbnailImage(const unsigned char* pixels)
{
    if (!m_image || !pixels) return false;
    std::memcpy(m_image.get(), pixels, GetSizeInBytes());
    return true;
}

} // namespace ryxsdk_600
