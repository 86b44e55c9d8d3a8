// YRyxThumbnail: a small square picture (64 or 128 pixels a side) as raw RGB or RGBA bytes, for
// scene and take descriptions. Made and destroyed through the SDK manager.
#pragma once

#include <memory>

namespace ryxsdk_600
{

class YRyxThumbnail
{
public:
    enum EDataFormat : int
    {
        eRGB_24 = 0,
        eRGBA_32 = 1, // any value other than eRGB_24 reads as RGBA
    };
    enum EImageSize : int
    {
        eNOT_SET = 0,
        e64x64 = 64,
        e128x128 = 128,
    };

    YRyxThumbnail() = default;
    YRyxThumbnail(const YRyxThumbnail&) = delete;
    YRyxThumbnail& operator=(const YRyxThumbnail&) = delete;
    ~YRyxThumbnail() = default;

    EDataFormat GetDataFormat() const { return m_format; }
    // A change of format that changes the byte size replaces the image with one of the new size
    // (contents undefined until set), so the image always holds GetSizeInBytes bytes.
    void SetDataFormat(EDataFormat format);

    EImageSize GetSize() const { return m_size; }
    // Discards the pixels; allocates an image when the new size has bytes in the current format.
    void SetSize(EImageSize size);

    unsigned GetSizeInBytes() const { return SizeInBytes(m_format, m_size); }

    // False when there is no image; otherwise copies GetSizeInBytes bytes from pixels.
    bool SetThumbnailImage(const unsigned char* pixels);
    // Null when no image is allocated.
    unsigned char* GetThumbnailImage() const { return m_image.get(); }

private:
    static unsigned SizeInBytes(EDataFormat format, EImageSize size);
    void Allocate();

    EDataFormat m_format = eRGB_24;
    EImageSize m_size = eNOT_SET;
    std::unique_ptr<unsigned char[]> m_image;
};

} // namespace ryxsdk_600
