// Image converters: ImageConverterBuffer (an image in memory, passed between a converter function
// and the TIFF code), YRyxImageConverter (converter functions by file extension) and the TIFF
// bridge (ReadFromTif, WriteToTif, IsCompressedTif) that carries clip images embedded in scene
// files.
#pragma once

#include <cstdint>

#include "foundation/ycharptrseta.h"
#include "foundation/yerror.h"
#include "foundation/ystringa.h"

namespace ryxsdk_600
{

class YRyxSdkManager;

class ImageConverterBuffer
{
public:
    enum EColorSpace
    {
        eRGB = 0,
        eYCbCr = 1,
    };
    // Pixel blocks above this size are not allocated: such a buffer is not valid.
    static constexpr uint64_t kMaxPixelBytes = uint64_t(1) << 30;

    ImageConverterBuffer() = default;
    ImageConverterBuffer(const ImageConverterBuffer&) = delete;
    ImageConverterBuffer& operator=(const ImageConverterBuffer&) = delete;
    ~ImageConverterBuffer();

    // Sets the buffer up anew (an earlier pixel block goes). Valid when the sizes are positive,
    // the colour space 0 or 1 and bytes per pixel positive, or when nothing is to be allocated;
    // with allocate, a valid buffer gets width x height x bytes per pixel bytes (not valid when
    // they cannot be had).
    void Init(int width, int height, bool allocate, int colorSpace, int8_t bytesPerPixel);
    void SetOriginalFormat(bool originalFormat) { mOriginalFormat = originalFormat; }
    void SetOriginalFileName(YString name) { mOriginalFileName = name; }
    // Width x height x bytes per pixel, 0 when any is not positive.
    uint64_t GetPixelBytes() const;

    int mWidth = 0;
    int mHeight = 0;
    int mColorSpace = eRGB;
    // One byte per sample: 3 for RGB or YCbCr, 4 with an alpha sample after them.
    int mBytesPerPixel = 3;
    // Row 0 first, the components of each pixel in order; freed with delete[].
    unsigned char* mPixels = nullptr;
    // False when a TIFF copy stands for an image of another format.
    bool mOriginalFormat = true;
    YString mOriginalFileName;
    bool mValid = false;
    // Init was asked for pixels: the image travels in memory.
    bool mPixelsRequested = false;
};

// Direction 0 while a clip's file is prepared for embedding, 1 after an embedded file was read
// back from its TIFF copy. May change the name and fill the buffer; 0 when it converted.
typedef int (*YRyxImageConverterFunction)(int direction, YString& fileName, ImageConverterBuffer& buffer);

class YRyxImageConverter
{
public:
    explicit YRyxImageConverter(YRyxSdkManager& manager);
    YRyxImageConverter(const YRyxImageConverter&) = delete;
    YRyxImageConverter& operator=(const YRyxImageConverter&) = delete;
    virtual ~YRyxImageConverter() = default;

    // Extensions compare without regard to case; the first function registered for one stays.
    // A null function is ignored.
    void RegisterConverterFunction(YString extension, YRyxImageConverterFunction function);
    // Removes the first entry, in extension order, holding the function.
    void UnregisterConverterFunction(YRyxImageConverterFunction function);
    // Calls the function registered for the extension of the name's file part ("" without a dot);
    // true when it returned 0, false when it did not or none is registered.
    bool Convert(int direction, YString& fileName, ImageConverterBuffer& buffer);

    YRyxSdkManager& GetSdkManager() const { return m_manager; }

private:
    YCharPtrSet m_registry{20};
    YRyxSdkManager& m_manager;
};

// The TIFF bridge's error record, shared by its three functions: libtiff's errors and warnings
// and the bridge's own refusals land here (nothing reaches stderr). Each call clears it first. One
// per thread: the calling thread's last call.
enum ETifError
{
    eTifLibraryError = 0, // the library's text follows
    eTifLibraryWarning = 1,
    eTifNotSupported = 2,
    eTifDamaged = 3,
    eTifWriteFailed = 4,
};
YError& GetTifError();

// Reads an 8-bit RGB, RGBA or YCbCr (subsampling 1x1 or 2x1) TIFF into the buffer; 1 on success,
// 0 on failure. On success with deleteAfter the file is removed.
int ReadFromTif(YString fileName, ImageConverterBuffer& buffer, bool deleteAfter);
// Writes the buffer's pixels as a TIFF with one row per strip (Deflate when compress is true);
// true when every row was written. The file is written beside the target and renamed over it
// only then, so a failed write leaves any earlier file as it was.
bool WriteToTif(YString fileName, bool compress, ImageConverterBuffer& buffer);
// True when the name ends in "tif" or "tiff" (any case), the file opens, and it is compressed.
bool IsCompressedTif(YString fileName);

} // namespace ryxsdk_600
