// Image buffers, the converter registry and the TIFF bridge over libtiff.
#include "geometry/yryximageconverter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include <tiffio.h>

#include "foundation/yfile-clib.h"
#include "foundation/yhelpers.h"

namespace ryxsdk_600
{

// ---------------------------------------------------------------------------------------------
// ImageConverterBuffer

ImageConverterBuffer::~ImageConverterBuffer()
{
    // The buffer owns its pixel array, so it is released here. delete[] accepts null, which covers
    // a buffer that was set up without pixels.
    delete[] mPixels;
    mPixels = nullptr;
    mValid = false;
}

// Gives 0 when any dimension is not positive and UINT64_MAX when the product would overflow, so a
// size limit is compared with a huge number and not a wrapped small one. For 4 x 2 pixels of 3
// bytes: row = 12, result 24.
uint64_t ImageConverterBuffer::GetPixelBytes() const
{
    if (mWidth <= 0 || mHeight <= 0 || mBytesPerPixel <= 0) return 0;
    // Each factor is below 2^31, so two of them fit; the third is checked against the room left.
    const uint64_t row = uint64_t(mWidth) * uint64_t(mBytesPerPixel);
    if (row > UINT64_MAX / uint64_t(mHeight)) return UINT64_MAX;
    return row * uint64_t(mHeight);
}

// Sets the buffer up again from scratch: the old pixels are freed first, so pointers taken from
// mPixels before the call dangle afterwards. New pixels are not cleared; the caller has to fill
// them.
void ImageConverterBuffer::Init(int width, int height, bool allocate, int colorSpace, int8_t bytesPerPixel)
{
    delete[] mPixels;
    mPixels = nullptr;
    mWidth = width;
    mHeight = height;
    mColorSpace = colorSpace;
    mBytesPerPixel = bytesPerPixel;
    mPixelsRequested = allocate;
    // Without allocation the buffer counts as valid whatever its dimensions, and mPixels stays
    // null. Code that needs pixels must therefore test mPixels as well as mValid.
    mValid = (width > 0 && height > 0 && (colorSpace == eRGB || colorSpace == eYCbCr) && bytesPerPixel > 0) ||
             !allocate;
    if (!mValid || !allocate) return;
    const uint64_t bytes = GetPixelBytes();
    // An image over the limit is not allocated, and the nothrow form gives null when memory runs
    // out. Both cases leave mPixels null, which the next line turns into an invalid buffer.
    if (bytes <= kMaxPixelBytes) mPixels = new (std::nothrow) unsigned char[bytes];
    mValid = mPixels != nullptr;
}

// ---------------------------------------------------------------------------------------------
// YRyxImageConverter

YRyxImageConverter::YRyxImageConverter(YRyxSdkManager& manager) : m_manager(manager) {}

// The first function registered for an extension stays: a later one for the same extension is
// ignored, as is a null function. The set holds integer values, so the pointer is stored as one
// and cast back in Convert.
void YRyxImageConverter::RegisterConverterFunction(YString extension, YRyxImageConverterFunction function)
{
    if (!function || m_registry.FindEqual(extension)) return;
    m_registry.Add(extension, reinterpret_cast<uintptr_t>(function));
}

// Removes one entry per call, the first that holds this function. A function registered under
// several extensions needs one call for each of them.
void YRyxImageConverter::UnregisterConverterFunction(YRyxImageConverterFunction function)
{
    if (!function) return;
    for (int i = 0; i < m_registry.GetCount(); ++i)
    {
        if (m_registry.GetFromIndex(i) == reinterpret_cast<uintptr_t>(function))
        {
            m_registry.RemoveFromIndex(i);
            return;
        }
    }
}

// Picks the function by the file name's extension and passes the direction through unread.
// Converter functions report success as 0, which becomes true here; false means either a failed
// conversion or an extension nobody registered.
bool YRyxImageConverter::Convert(int direction, YString& fileName, ImageConverterBuffer& buffer)
{
    const YString extension = ExtractFileExtension(fileName);
    const YCharPtrSet::Record* record = m_registry.FindEqual(extension);
    if (!record) return false;
    // The function may destroy this converter: nothing of it is touched afterwards.
    const auto function = reinterpret_cast<YRyxImageConverterFunction>(record->value);
    return function(direction, fileName, buffer) == 0;
}

// ---------------------------------------------------------------------------------------------
// TIFF bridge

YError& GetTifError()
{
    static const char* const kTable[] = {"TIFF library error", "TIFF library warning", "TIFF layout not supported",
                                         "Damaged TIFF file", "TIFF file not written"};
    // Each thread has its own error object, so conversions running on different threads do not
    // overwrite each other's last error. The table is static because the error object is built on
    // it and lives as long as its thread.
    static thread_local YError error(kTable, int(sizeof(kTable) / sizeof(kTable[0])));
    return error;
}

namespace
{

// The most libtiff may allocate in one piece for a file of ours.
constexpr tmsize_t kTifMaxSingleAlloc = tmsize_t(256) << 20;
// A compressed file may hold this many pixel bytes per file byte, no more.
constexpr uint64_t kTifMaxExpansion = 4096;

// Builds one line of text from a libtiff message: "WriteFile" with "failure in WriteScanline\n"
// gives "WriteFile: failure in WriteScanline". Formatted text beyond 511 characters is cut off.
// The argument list is used up here, so a handler may call this only once.
std::string TifMessage(const char* module, const char* format, va_list arguments)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    std::string message = module && *module ? std::string(module) + ": " + text : std::string(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    return message;
}

// Replaces whatever was recorded before, so after several errors in one call the last one remains.
int TifErrorHandler(TIFF*, void*, const char* module, const char* format, va_list arguments)
{
    GetTifError().SetLastError(eTifLibraryError, TifMessage(module, format, arguments).c_str());
    return 1; // handled: nothing reaches the library's global handlers
}

int TifWarningHandler(TIFF*, void*, const char* module, const char* format, va_list arguments)
{
    // A warning never hides an error of the same call.
    if (GetTifError().GetLastErrorID() < 0)
        GetTifError().SetLastError(eTifLibraryWarning, TifMessage(module, format, arguments).c_str());
    return 1;
}

// Returns 0 so that a caller can record the reason and leave in one statement; in the functions
// returning bool it converts to false.
int TifFail(int id, const std::string& text)
{
    GetTifError().SetLastError(id, text.c_str());
    return 0;
}

struct TifCloser
{
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TifHandle = std::unique_ptr<TIFF, TifCloser>;

// Opens the descriptor with the bridge's handlers; name is what messages call it.
TIFF* TifOpen(const char* name, const char* mode, int fd)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return nullptr;
    // Makes a damaged count in a tag fail as an ordinary libtiff error once it asks for more than
    // 256 MiB in one piece.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kTifMaxSingleAlloc);
    TIFFOpenOptionsSetErrorHandlerExtR(options, TifErrorHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, TifWarningHandler, nullptr);
    TIFF* tif = TIFFFdOpenExt(fd, name, mode, options);
    // The opened TIFF keeps its own copy of the settings, so the options can go at once, whether
    // or not the open succeeded.
    TIFFOpenOptionsFree(options);
    return tif;
}

// Regular files only (a device or a pipe could block or never end), read without mapping (a file
// cut short while mapped would fault). Gives the file's size.
TifHandle TifOpenForReading(const char* name, uint64_t& size)
{
    struct stat status;
    // O_NONBLOCK lets the open of a pipe without a writer return at once, so that the check below
    // can refuse it. That check looks at the open descriptor and not at the path, so the file
    // examined is the file that is read.
    const int fd = name ? YOpen(name, O_RDONLY | O_NOCTTY | O_NONBLOCK) : -1;
    if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
    {
        if (fd >= 0) close(fd);
        TifFail(eTifLibraryError, std::string("Cannot open file ") + (name ? name : ""));
        return nullptr;
    }
    size = uint64_t(status.st_size);
    // libtiff closes the descriptor of a file it opened; one it refused is still ours.
    TIFF* tif = TifOpen(name, "rm", fd);
    if (!tif) close(fd);
    return TifHandle(tif);
}

// The layout ReadFromTif accepts, taken from the file's tags.
struct TifLayout
{
    uint32_t width = 0, height = 0, rowsPerStrip = 0;
    // TIFFGetField writes through untyped variable arguments, so these widths must match what
    // libtiff stores for each tag: 32 bits for the sizes and rows per strip, 16 for the others. A
    // different type would compile and then be filled wrongly.
    uint16_t photometric = 0, samples = 0, bits = 0, planar = 0, h = 1, v = 1;
    uint64_t stride = 0; // bytes between rows in a strip
};

// 1 with the layout filled, or 0 with the reason recorded.
int TifReadLayout(TIFF* tif, uint64_t fileSize, TifLayout& l)
{
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height))
        return TifFail(eTifDamaged, "No image size");
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric)) return TifFail(eTifDamaged, "No photometric interpretation");
    // Absent tags take libtiff's defaults. One sample of one bit is then refused below, and a
    // missing rows-per-strip reads as the largest 32-bit number, which the clamp further down
    // turns into a single strip for the whole image.
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &l.rowsPerStrip);
    // Absent, the subsampling reads as 1 x 1 (not the library's default of 2 x 2).
    if (!TIFFGetField(tif, TIFFTAG_YCBCRSUBSAMPLING, &l.h, &l.v)) l.h = l.v = 1;

    if (l.h < 1 || l.h > 2 || l.v != 1) return TifFail(eTifNotSupported, "Subsampling other than 1x1 or 2x1");
    if (l.photometric != PHOTOMETRIC_RGB && l.photometric != PHOTOMETRIC_YCBCR)
        return TifFail(eTifNotSupported, "Neither RGB nor YCbCr");
    if (l.bits != 8 || l.planar != PLANARCONFIG_CONTIG) return TifFail(eTifNotSupported, "Samples not 8-bit contiguous");
    const bool ycbcr = l.photometric == PHOTOMETRIC_YCBCR;
    if (ycbcr ? l.samples != 3 : l.samples != 3 && l.samples != 4)
        return TifFail(eTifNotSupported, "Samples per pixel not 3 (or 4 for RGB)");
    // Subsampling has no meaning for RGB, so a 2 left by a stray tag is put back to 1.
    if (!ycbcr) l.h = 1;
    // The buffer keeps its width and height as int, so larger values would turn negative in the
    // conversion.
    if (l.width < 1 || l.height < 1 || l.width > uint32_t(INT32_MAX) || l.height > uint32_t(INT32_MAX))
        return TifFail(eTifDamaged, "Image size out of range");
    // Below 2^64: (2^31 - 1)^2 x 4.
    const uint64_t pixelBytes = uint64_t(l.width) * l.samples * l.height;
    // Refuses before anything is allocated for the pixels. With a file of 1000 bytes, 1024 x 1024
    // RGB passes (3145728 / 4096 = 768), while 2048 x 2048 RGB does not (3072).
    if (pixelBytes > ImageConverterBuffer::kMaxPixelBytes || pixelBytes / kTifMaxExpansion > fileSize)
        return TifFail(eTifDamaged, "Image too large for its file");
    // A value of 0 would divide by zero and stall the strip loop in ReadFromTif; one above the
    // height would only enlarge the strip buffer.
    l.rowsPerStrip = std::clamp<uint32_t>(l.rowsPerStrip, 1, l.height);
    if (ycbcr)
    {
        // Units of h luma bytes, then Cb and Cr; the last unit may reach past the width.
        const uint64_t units = (uint64_t(l.width) + l.h - 1) / l.h;
        // For width 5 and h = 2 there are 3 units of 4 bytes, a stride of 12; with h = 1 there are
        // 5 units of 3 bytes, a stride of 15.
        l.stride = units * (l.h + 2u);
    }
    else
    {
        l.stride = uint64_t(TIFFScanlineSize64(tif));
        // ReadFromTif copies width x samples bytes from each row, so a smaller stride would let
        // the last row read past the strip's data. A size of 0, libtiff's sign of failure, is
        // caught here too.
        if (l.stride < uint64_t(l.width) * l.samples) return TifFail(eTifDamaged, "Scanline shorter than a row");
    }
    return 1;
}

} // namespace

// Returns 1 on success and 0 with the reason in GetTifError. A failure before Init leaves the
// caller's buffer as it was; a later one has already replaced its pixels, which may be only partly
// filled.
int ReadFromTif(YString fileName, ImageConverterBuffer& buffer, bool deleteAfter)
{
    GetTifError().ClearLastError();
    uint64_t fileSize = 0;
    TifHandle tif = TifOpenForReading(fileName, fileSize);
    if (!tif) return 0;
    TifLayout l;
    if (!TifReadLayout(tif.get(), fileSize, l)) return 0;
    const bool ycbcr = l.photometric == PHOTOMETRIC_YCBCR;
    buffer.Init(int(l.width), int(l.height), true, ycbcr ? ImageConverterBuffer::eYCbCr : ImageConverterBuffer::eRGB,
                int8_t(l.samples));
    if (!buffer.mValid || !buffer.mPixels) return TifFail(eTifDamaged, "No room for the pixels");

    // rowsPerStrip x stride stays near the pixel size, which is bounded above.
    const uint64_t stripBytes = uint64_t(l.rowsPerStrip) * l.stride;
    // One buffer of full strip size serves every strip in turn.
    std::unique_ptr<unsigned char[]> strip(new (std::nothrow) unsigned char[stripBytes]);
    if (!strip) return TifFail(eTifDamaged, "No room for a strip");
    const uint32_t strips = TIFFNumberOfStrips(tif.get());
    const uint64_t rowBytes = uint64_t(l.width) * l.samples;
    unsigned char* out = buffer.mPixels;
    // The sum cannot wrap: r and rowsPerStrip are both below 2^31.
    for (uint32_t r = 0; r < l.height; r += l.rowsPerStrip)
    {
        // The last strip may be short: 10 rows at 4 per strip are read as 4, 4 and 2.
        const uint32_t rows = std::min(l.rowsPerStrip, l.height - r);
        const uint32_t index = r / l.rowsPerStrip;
        if (index >= strips) return TifFail(eTifDamaged, "Fewer strips than rows");
        const tmsize_t got = TIFFReadEncodedStrip(tif.get(), index, strip.get(), tmsize_t(stripBytes));
        // The sign is tested before the cast, since -1 as an unsigned number would pass for a very
        // long strip.
        if (got < 0 || uint64_t(got) < uint64_t(rows) * l.stride) return TifFail(eTifDamaged, "Strip shorter than its rows");
        // The output pointer runs on across strips, so rows end up packed without padding even
        // where the file's stride is longer.
        for (uint32_t row = 0; row < rows; ++row, out += rowBytes)
        {
            const unsigned char* in = strip.get() + uint64_t(row) * l.stride;
            if (!ycbcr)
            {
                std::memcpy(out, in, rowBytes);
                continue;
            }
            // Y of each pixel with its unit's Cb and Cr; pixels past the width are dropped.
            for (uint32_t x = 0; x < l.width; ++x)
            {
                // With h = 2, pixel 3 lies in unit 1, at byte 4 of the row: its Y is unit[1], and
                // it shares Cb at unit[2] and Cr at unit[3] with pixel 2.
                const unsigned char* unit = in + uint64_t(x / l.h) * (l.h + 2u);
                unsigned char* pixel = out + uint64_t(x) * 3;
                pixel[0] = unit[x % l.h];
                pixel[1] = unit[l.h];
                pixel[2] = unit[l.h + 1];
            }
        }
    }
    // The file is closed before it is removed, and removal is reached only once every row has been
    // decoded. Its outcome does not change the result.
    tif.reset();
    if (deleteAfter) YFile::Remove(fileName);
    return 1;
}

// Writes through the replacer's descriptor and commits only after every row is written, flushed
// and closed; any failure on the way abandons the new file. The reason is then in GetTifError.
bool WriteToTif(YString fileName, bool compress, ImageConverterBuffer& buffer)
{
    GetTifError().ClearLastError();
    const YString description = YString("Image created from the original file:") + buffer.mOriginalFileName;
    const int width = buffer.mWidth, height = buffer.mHeight, samples = buffer.mBytesPerPixel;
    // A height of 0 or less skips these checks, because the row loop then never touches the
    // pixels.
    if (height > 0 && (width <= 0 || !buffer.mPixels || (samples != 3 && samples != 4) ||
                       (buffer.mColorSpace != ImageConverterBuffer::eRGB && buffer.mColorSpace != ImageConverterBuffer::eYCbCr)))
        return TifFail(eTifWriteFailed, "Buffer holds no image to write");

    YFileReplacer twin;
    if (!twin.Open(fileName)) return TifFail(eTifWriteFailed, twin.GetErrorText().ToChars());
    // libtiff closes its own descriptor; the twin closes the other.
    const int fd = fcntl(twin.GetDescriptor(), F_DUPFD_CLOEXEC, 3);
    TIFF* tif = fd >= 0 ? TifOpen(fileName, "w", fd) : nullptr;
    if (!tif)
    {
        if (fd >= 0) close(fd);
        // An error or warning libtiff recorded while opening is kept, as it says more than this
        // general text.
        if (GetTifError().GetLastErrorID() < 0) TifFail(eTifWriteFailed, "Cannot start the TIFF file");
        return false;
    }
    // The layout tags have to be set before the first scanline is written, since libtiff fixes the
    // layout then. Negative sizes are raised to 0, because the unsigned cast would make them huge.
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(std::max(width, 0)));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(std::max(height, 0)));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(compress ? COMPRESSION_ADOBE_DEFLATE : COMPRESSION_NONE));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                 uint16_t(buffer.mColorSpace == ImageConverterBuffer::eYCbCr ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_RGB));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(1));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 72.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 72.0f);
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, uint32_t(0));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
    TIFFSetField(tif, TIFFTAG_IMAGEDESCRIPTION, description.ToChars());
    if (samples == 4)
    {
        // The fourth sample is declared as premultiplied alpha. This must follow the
        // samples-per-pixel tag, against which libtiff checks the number of extra samples.
        const uint16_t associated = EXTRASAMPLE_ASSOCALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), &associated);
    }
    // The 2 x 1 units of YCbCr are the reader's; what is written is one unit per pixel.
    if (buffer.mColorSpace == ImageConverterBuffer::eYCbCr) TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, uint16_t(1), uint16_t(1));

    int written = 0;
    const uint64_t rowBytes = uint64_t(std::max(width, 0)) * uint64_t(samples);
    for (; written < height; ++written)
    {
        if (TIFFWriteScanline(tif, buffer.mPixels + uint64_t(written) * rowBytes, uint32_t(written), 0) != 1)
        {
            // Goes through this file's own error handler, so the failure is recorded as a library
            // error and kept by the check at the end.
            TIFFErrorExtR(tif, "WriteFile", "failure in WriteScanline\n");
            break;
        }
    }
    // TIFFClose returns nothing, so an explicit flush is what reveals a failure to write the
    // remaining data or the directory.
    const bool flushed = TIFFFlush(tif) == 1;
    TIFFClose(tif);
    // The order matters: Commit is evaluated only when all rows were written and the flush
    // succeeded, so an incomplete file is never committed.
    if (written != std::max(height, 0) || !flushed || !twin.Commit())
    {
        twin.Abandon();
        // A library error already names the cause and stays; a mere warning, or no message, is
        // replaced by the write error.
        if (GetTifError().GetLastErrorID() != eTifLibraryError)
            TifFail(eTifWriteFailed, YFileWriteErrorText(fileName, twin.GetError()).ToChars());
        return false;
    }
    return true;
}

// False covers three cases: another extension, a file that cannot be opened, and a TIFF without
// compression. The first leaves the error clear, which tells it from a failed open that recorded
// one.
bool IsCompressedTif(YString fileName)
{
    GetTifError().ClearLastError();
    YString extension = ExtractFileExtension(fileName);
    if (YAsciiCaseCompare(extension, "TIF") != 0 && YAsciiCaseCompare(extension, "TIFF") != 0) return false;
    uint64_t size = 0;
    TifHandle tif = TifOpenForReading(fileName, size);
    if (!tif) return false;
    uint16_t compression = COMPRESSION_NONE;
    // A file without the tag counts as uncompressed, libtiff's default.
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
    return compression != COMPRESSION_NONE;
}

} // namespace ryxsdk_600
