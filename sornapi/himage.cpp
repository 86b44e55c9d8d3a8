/*
 * Reads BMP and TIFF files into an RGBA byte buffer and writes that buffer back in either format.
 * readFromFile picks readBmp or readTiff by the first four bytes; both fill a local buffer that
 * replaces the image's members only after the whole read has succeeded. writeToFile maps the
 * format name to a kind, then gives replaceFile a callback that fills a temporary file through
 * bmpBytes and writeBytes or through writeTiff. The libtiff read callbacks share a Source for one
 * open TIFF. Extra format names sit in one process-wide map that serves every image object.
 */
#include "sornapi/himage.h"

#include <tiffio.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <new>
#include <string>

namespace
{
// At 4 bytes a pixel this caps a buffer at 2^30 bytes, so the sizes bmpBytes computes in 32 bits,
// 122 + 2^30 at most, cannot wrap.
constexpr std::uint64_t kMaxPixels = std::uint64_t(1) << 28;
// A TIFF may compress well, but not past this many pixel bytes per file byte.
constexpr std::uint64_t kMaxExpansion = 4096;
// The most libtiff may allocate in one piece for a file of ours.
constexpr std::int64_t kMaxTiffAlloc = std::int64_t(1) << 30;

std::map<std::string, std::string>& addedFormats()
{
    static std::map<std::string, std::string> formats;
    return formats;
}

// Every byte asked for, from the offset on; false for a short or failed read.
bool readAt(int fd, unsigned char* buffer, std::size_t count, std::uint64_t offset)
{
    // pread may deliver less than asked, so the loop goes on from what has arrived. It does not
    // move the descriptor's own position, which is why callers pass offsets.
    for (std::size_t done = 0; done < count;)
    {
        const ssize_t got = pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// Little-endian whatever the host's byte order: the hex bytes 36 00 00 00 give 54. Nothing is
// checked here, so the caller must make sure that at + 3 lies inside the vector.
std::uint32_t u32(const std::vector<unsigned char>& b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

std::uint16_t u16(const std::vector<unsigned char>& b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

void put32(std::vector<unsigned char>& b, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void put16(std::vector<unsigned char>& b, std::uint16_t value)
{
    b.push_back(static_cast<unsigned char>(value));
    b.push_back(static_cast<unsigned char>(value >> 8));
}

// The byte position (0 to 3) a one-byte mask selects, or -1.
int maskByte(std::uint32_t mask)
{
    // 0x00ff0000 gives 2, while 0x00f80000, a five-bit channel, gives -1 and makes readBmp refuse
    // the file.
    for (int i = 0; i < 4; ++i)
        if (mask == std::uint32_t(0xff) << (8 * i)) return i;
    return -1;
}

// Reads the header, then only the rows it gives, one at a time: the file's size bounds nothing.
bool readBmp(int fd, std::uint64_t size, std::vector<unsigned char>& pixels, unsigned& width,
             unsigned& height)
{
    if (size < 14 + 40) return false;
    // the file header, the 40-byte information header and the masks after it
    std::vector<unsigned char> b(static_cast<std::size_t>(std::min<std::uint64_t>(size, 14 + 56)));
    if (!readAt(fd, b.data(), b.size(), 0)) return false;
    const std::uint32_t dataOffset = u32(b, 10);
    const std::uint32_t headerSize = u32(b, 14);
    if (headerSize < 40 || headerSize > size - 14) return false;
    const std::int32_t w = static_cast<std::int32_t>(u32(b, 18));
    const std::int32_t h = static_cast<std::int32_t>(u32(b, 22));
    const unsigned planes = u16(b, 26);
    const unsigned bits = u16(b, 28);
    const std::uint32_t compression = u32(b, 30);
    if (w <= 0 || h == 0 || h == INT32_MIN || planes != 1 || (bits != 24 && bits != 32)) return false;
    const bool topDown = h < 0;
    const std::uint64_t rows = static_cast<std::uint64_t>(topDown ? -std::int64_t(h) : h);
    const std::uint64_t columns = static_cast<std::uint64_t>(w);
    // Both factors are below 2^31, so the 64-bit product cannot wrap before it is compared.
    if (columns * rows > kMaxPixels) return false;
    // byte positions of red, green, blue and alpha within a pixel
    int red = 2, green = 1, blue = 0, alpha = bits == 32 ? 3 : -1;
    bool alphaGiven = false;
    if (compression == 3)
    {
        // the masks follow a 40-byte header, or sit inside a longer one
        const std::size_t at = 14 + 40;
        if (bits != 32 || size - at < 12) return false;
        red = maskByte(u32(b, at));
        green = maskByte(u32(b, at + 4));
        blue = maskByte(u32(b, at + 8));
        // The alpha mask counts only when the header is long enough to contain it: 14 + 56 = 70
        // bytes, the most that b holds. After a 40-byte header the same four bytes may already be
        // pixels.
        const std::uint32_t alphaMask = headerSize >= 56 && size - at >= 16 ? u32(b, at + 12) : 0;
        alpha = alphaMask ? maskByte(alphaMask) : -1;
        alphaGiven = alpha >= 0;
        if (red < 0 || green < 0 || blue < 0 || (alphaMask && alpha < 0)) return false;
    }
    else if (compression != 0)
        return false;
    // Rows are padded to a multiple of 4 bytes: 3 columns of 24 bits are 72 bits, (72 + 31) / 32 =
    // 3 words, so 12 bytes for 9 bytes of pixels.
    const std::uint64_t stride = (columns * bits + 31) / 32 * 4;
    // The offset is compared first so that size - dataOffset cannot wrap. The buffers are sized
    // only after this, so a tiny file that claims a huge image costs no memory.
    if (dataOffset > size || stride * rows > size - dataOffset) return false;
    pixels.assign(static_cast<std::size_t>(columns * rows * 4), 0);
    std::vector<unsigned char> line(static_cast<std::size_t>(stride));
    bool anyAlpha = false;
    const unsigned step = bits / 8;
    for (std::uint64_t row = 0; row < rows; ++row)
    {
        // Output rows go top first: for a bottom-up file of 10 rows, row 0 is read from stored row
        // 9 and row 9 from stored row 0.
        if (!readAt(fd, line.data(), line.size(), dataOffset + (topDown ? row : rows - 1 - row) * stride))
            return false;
        unsigned char* to = pixels.data() + row * columns * 4;
        for (std::uint64_t x = 0; x < columns; ++x, to += 4)
        {
            const unsigned char* p = line.data() + x * step;
            to[0] = p[red];
            to[1] = p[green];
            to[2] = p[blue];
            to[3] = alpha >= 0 ? p[alpha] : 255;
            anyAlpha = anyAlpha || (alpha >= 0 && p[alpha] != 0);
        }
    }
    // Applies only to 32-bit files without masks, where the fourth byte may be mere padding: if it
    // is 0 in every pixel, the image would otherwise come out fully transparent. One nonzero byte
    // is enough to keep all values as read.
    if (alpha >= 0 && !alphaGiven && !anyAlpha)
        for (std::size_t i = 3; i < pixels.size(); i += 4)
            pixels[i] = 255;
    width = static_cast<unsigned>(columns);
    height = static_cast<unsigned>(rows);
    return true;
}

std::vector<unsigned char> bmpBytes(const std::vector<unsigned char>& pixels, unsigned width, unsigned height)
{
    const std::uint32_t headerSize = 108;
    const std::uint32_t dataOffset = 14 + headerSize;
    const std::uint32_t imageSize = width * height * 4;
    std::vector<unsigned char> b;
    b.reserve(dataOffset + imageSize);
    b.push_back('B');
    b.push_back('M');
    put32(b, dataOffset + imageSize);
    put32(b, 0);
    put32(b, dataOffset);
    put32(b, headerSize);
    put32(b, width);
    put32(b, height); // bottom row first
    put16(b, 1);
    put16(b, 32);
    // Together with the alpha mask below, this makes readBmp set alphaGiven, so an image whose
    // alpha is 0 throughout comes back transparent rather than opaque.
    put32(b, 3); // bit-field masks
    put32(b, imageSize);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, 0);
    put32(b, 0);
    // masks of red, green, blue and alpha in blue, green, red, alpha byte order
    for (std::uint32_t mask : {0x00ff0000u, 0x0000ff00u, 0x000000ffu, 0xff000000u})
        put32(b, mask);
    put32(b, 0x73524742); // sRGB
    // 74 bytes are written by now; zeros fill the rest up to 122, where dataOffset says the pixels
    // begin. This has to happen before the first pixel is appended.
    b.resize(dataOffset, 0);
    for (unsigned row = height; row > 0; --row)
    {
        const unsigned char* p = pixels.data() + static_cast<std::size_t>(row - 1) * width * 4;
        for (unsigned x = 0; x < width; ++x, p += 4)
        {
            b.push_back(p[2]);
            b.push_back(p[1]);
            b.push_back(p[0]);
            b.push_back(p[3]);
        }
    }
    return b;
}

// libtiff reads the file through its descriptor, only what it asks for; its messages are dropped
// (a failed read says enough).
struct Source
{
    int fd;
    std::uint64_t size;
    // The position libtiff believes the file to be at. sourceSeek sets it and sourceRead moves it
    // on, as readAt leaves the descriptor's own position alone.
    std::uint64_t at = 0;
};

tmsize_t sourceRead(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* s = static_cast<Source*>(handle);
    const std::uint64_t left = s->at < s->size ? s->size - s->at : 0;
    const std::uint64_t count =
        std::min<std::uint64_t>(left, size < 0 ? 0 : static_cast<std::uint64_t>(size));
    if (count == 0 || !readAt(s->fd, static_cast<unsigned char*>(buffer), count, s->at)) return 0;
    s->at += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t sourceWrite(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t sourceSeek(thandle_t handle, toff_t offset, int whence)
{
    auto* s = static_cast<Source*>(handle);
    // A backward seek arrives as a wrapped unsigned offset, and the addition wraps back: from 100,
    // an offset of 2^64 - 20 gives 80.
    const std::uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->at : s->size;
    s->at = base + offset;
    return s->at;
}

int sourceClose(thandle_t)
{
    return 0;
}

toff_t sourceSize(thandle_t handle)
{
    return static_cast<Source*>(handle)->size;
}

int quiet(TIFF*, void*, const char*, const char*, va_list)
{
    // Nonzero marks the message as handled, so libtiff does not pass it on to its global handler.
    return 1;
}

TIFFOpenOptions* tiffOptions()
{
    // The caller frees the options. libtiff copies them while opening, so both users free them
    // right after the open call, whether it worked or not.
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxTiffAlloc);
    TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quiet, nullptr);
    return options;
}

// Reads 8-bit grey, grey and alpha, RGB and RGBA scanlines as they are; false for any other layout.
bool readTiffScanlines(TIFF* tif, unsigned width, unsigned height, std::vector<unsigned char>& pixels)
{
    std::uint16_t bits = 0, samples = 0, photometric = 0, planar = 0, orientation = ORIENTATION_TOPLEFT;
    std::uint16_t extraCount = 0;
    std::uint16_t* extra = nullptr;
    // An absent tag yields the TIFF default here, such as 1 sample per pixel or top-left
    // orientation, so plain files that omit these tags still qualify.
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) return false;
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK && (samples == 1 || samples == 2);
    const bool rgb = photometric == PHOTOMETRIC_RGB && (samples == 3 || samples == 4);
    // Colour already multiplied by alpha, or an extra sample of another meaning, is left to
    // libtiff's conversion instead of being copied as plain alpha.
    const bool unassociated = extraCount == 0 || (extraCount == 1 && extra[0] == EXTRASAMPLE_UNASSALPHA);
    // The last test makes sure a scanline holds width * samples bytes, because the copying loop
    // indexes that far: 100 RGB pixels need 300.
    if (bits != 8 || (!grey && !rgb) || planar != PLANARCONFIG_CONTIG || orientation != ORIENTATION_TOPLEFT ||
        TIFFIsTiled(tif) || !unassociated || TIFFScanlineSize64(tif) < std::int64_t(width) * samples)
        return false;
    std::vector<unsigned char> line(static_cast<std::size_t>(TIFFScanlineSize64(tif)));
    pixels.assign(std::size_t(width) * height * 4, 0);
    for (unsigned row = 0; row < height; ++row)
    {
        // A row that fails also gives false, so readTiff goes on to the RGBA conversion, which
        // overwrites the rows already in pixels if it succeeds.
        if (TIFFReadScanline(tif, line.data(), row, 0) < 0) return false;
        unsigned char* to = pixels.data() + std::size_t(row) * width * 4;
        for (unsigned x = 0; x < width; ++x, to += 4)
        {
            const unsigned char* p = line.data() + std::size_t(x) * samples;
            to[0] = p[0];
            to[1] = grey ? p[0] : p[1];
            to[2] = grey ? p[0] : p[2];
            to[3] = samples == 2 || samples == 4 ? p[samples - 1] : 255;
        }
    }
    return true;
}

bool readTiff(int fd, std::uint64_t size, std::vector<unsigned char>& pixels, unsigned& width,
              unsigned& height)
{
    Source source{fd, size};
    TIFFOpenOptions* options = tiffOptions();
    // The "m" turns off memory mapping, so the two mapping callbacks can be null and the data come
    // through sourceRead. source must outlive tif, which keeps its address.
    TIFF* tif = TIFFClientOpenExt("image", "rm", &source, sourceRead, sourceWrite, sourceSeek, sourceClose,
                                  sourceSize, nullptr, nullptr, options);
    TIFFOpenOptionsFree(options);
    if (!tif) return false;
    std::uint32_t w = 0, h = 0;
    // The limits are checked before any pixel is decoded. By the last one a 1000-byte file may
    // claim about 1,024,000 pixels: 1,024,000 * 4 / 4096 = 1000.
    bool ok = TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) && TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h) &&
              w > 0 && h > 0 && std::uint64_t(w) * h <= kMaxPixels &&
              std::uint64_t(w) * h * 4 / kMaxExpansion <= size;
    if (ok && !readTiffScanlines(tif, w, h, pixels))
    {
        char message[1024];
        std::vector<std::uint32_t> raster;
        ok = TIFFRGBAImageOK(tif, message) == 1;
        if (ok) raster.resize(std::size_t(w) * h);
        // The top-left orientation matches the row order of HImage, while libtiff's plain call
        // puts the bottom row first. The final 1 makes a decoding error stop the conversion.
        ok = ok && TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 1) == 1;
        if (ok)
        {
            pixels.resize(raster.size() * 4);
            for (std::size_t i = 0; i < raster.size(); ++i)
            {
                pixels[4 * i] = static_cast<unsigned char>(TIFFGetR(raster[i]));
                pixels[4 * i + 1] = static_cast<unsigned char>(TIFFGetG(raster[i]));
                pixels[4 * i + 2] = static_cast<unsigned char>(TIFFGetB(raster[i]));
                pixels[4 * i + 3] = static_cast<unsigned char>(TIFFGetA(raster[i]));
            }
        }
    }
    TIFFClose(tif);
    width = w;
    height = h;
    return ok;
}

bool writeTiff(int fd, const std::string& name, const std::vector<unsigned char>& pixels, unsigned width,
               unsigned height)
{
    TIFFOpenOptions* options = tiffOptions();
    TIFF* tif = TIFFFdOpenExt(fd, name.c_str(), "w", options);
    TIFFOpenOptionsFree(options);
    if (!tif) return false;
    const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    // The && chain runs in order and stops at the first failure. The strip size comes last because
    // TIFFDefaultStripSize works it out from the width and sample layout set before it.
    bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width) &&
              TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height) && TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8) &&
              TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4) &&
              TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra) &&
              TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
              TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE) &&
              TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
              TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    std::vector<unsigned char> line(std::size_t(width) * 4);
    for (unsigned row = 0; ok && row < height; ++row)
    {
        // TIFFWriteScanline takes a non-const buffer, so each row is copied rather than handed out
        // of the caller's const vector.
        std::memcpy(line.data(), pixels.data() + std::size_t(row) * width * 4, line.size());
        ok = TIFFWriteScanline(tif, line.data(), row, 0) == 1;
    }
    // TIFFCleanup returns nothing, so the remaining data and the directory are flushed here, where
    // a full disk can still turn ok false.
    ok = ok && TIFFFlush(tif) == 1;
    TIFFCleanup(tif); // the descriptor stays ours
    return ok;
}

// A new file in the folder (a path ending in "/", or "" for the current one) named ".himage-" and
// six random characters, made exclusively with 0666 less the umask (open applies it; the umask is
// never changed); the descriptor, -1 when none could be made.
int createTemporary(const std::string& folder, std::string& name)
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::atomic<std::uint64_t> counter{0};
    // Process, time and a counter feed the start value; the counter makes two calls of one process
    // within the same second begin differently.
    std::uint64_t state = (std::uint64_t(getpid()) << 32) ^ std::uint64_t(std::time(nullptr)) ^
                          (++counter * 0x9E3779B97F4A7C15ULL);
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        name = folder + ".himage-";
        for (int i = 0; i < 6; ++i)
        {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            name += kChars[state % (sizeof kChars - 1)];
        }
        const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Only a taken name is worth another draw; a missing folder or a denied permission ends
        // the loop at once with -1.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Writes through a temporary file beside path and renames it into place.
template <typename Write> bool replaceFile(const std::string& path, Write write)
{
    // The temporary file goes into the target's folder because rename works only within one file
    // system: "a/b.bmp" gives "a/", and "b.bmp" gives "".
    const std::size_t slash = path.rfind('/');
    std::string temporary;
    const int fd = createTemporary(slash == std::string::npos ? "" : path.substr(0, slash + 1), temporary);
    if (fd < 0) return false;
    // an existing file keeps its permissions
    struct stat existing;
    bool ok = stat(path.c_str(), &existing) != 0 || fchmod(fd, existing.st_mode & 07777) == 0;
    ok = ok && write(fd, temporary);
    // The call stands before && ok so that it runs after a failed write too; the same order on the
    // next line makes sure the descriptor is closed. Syncing comes before the rename, so the
    // target's name is not moved to contents that have yet to reach the disk.
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
    return ok;
}

bool writeBytes(int fd, const std::vector<unsigned char>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}
} // namespace

HStatus HImage::readFromFile(const HString& path)
{
    // a regular file only (a pipe or a device would never end), opened without waiting for a writer
    const int fd = open(path.str().c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return HStatus::kFailure;
    struct stat info;
    unsigned char bytes[4];
    // The chain stops before readAt for anything but a regular file of at least 4 bytes, so the
    // signature tests below look at bytes only once it is filled.
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 4 && readAt(fd, bytes, 4, 0);
    std::vector<unsigned char> pixels;
    unsigned width = 0;
    unsigned height = 0;
    const bool bmp = ok && bytes[0] == 'B' && bytes[1] == 'M';
    // 42 marks classic TIFF and 43 BigTIFF, each in little-endian (II) or big-endian (MM) order.
    const bool tiff = ok && ((bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42 && bytes[3] == 0) ||
                             (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 42) ||
                             (bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 43 && bytes[3] == 0) ||
                             (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 43));
    const std::uint64_t size = ok ? static_cast<std::uint64_t>(info.st_size) : 0;
    try
    {
        ok = bmp ? readBmp(fd, size, pixels, width, height)
                 : tiff && readTiff(fd, size, pixels, width, height);
    }
    catch (const std::bad_alloc&)
    {
        ok = false; // an image too large for the memory left is refused like any other
    }
    close(fd);
    if (!ok) return HStatus::kFailure;
    // Reached only on success, so buffer, width and height change together.
    mPixels = std::move(pixels);
    mWidth = width;
    mHeight = height;
    return HStatus::kSuccess;
}

HStatus HImage::writeToFile(const HString& path, const HString& format) const
{
    std::string kind = format.str();
    // Added names are looked up first and so win over the built-in ones. One lookup is enough,
    // because addFormat stores nothing but "bmp", "tif" or "tiff".
    if (auto added = addedFormats().find(kind); added != addedFormats().end()) kind = added->second;
    if ((kind != "bmp" && kind != "tif" && kind != "tiff") || mPixels.empty() || path.isEmpty())
        return HStatus::kFailure;
    const bool ok = kind == "bmp"
                        ? replaceFile(path.str(), [&](int fd, const std::string&)
                                      { return writeBytes(fd, bmpBytes(mPixels, mWidth, mHeight)); })
                        : replaceFile(path.str(), [&](int fd, const std::string& name)
                                      { return writeTiff(fd, name, mPixels, mWidth, mHeight); });
    return ok ? HStatus::kSuccess : HStatus::kFailure;
}

HStatus HImage::create(unsigned width, unsigned height, unsigned channels)
{
    // The product is taken in 64 bits: 65536 * 65536 would be 0 in 32 bits and pass the limit.
    if (width == 0 || height == 0 || channels != 4 || std::uint64_t(width) * height > kMaxPixels)
        return HStatus::kFailure;
    mWidth = width;
    mHeight = height;
    mPixels.assign(std::size_t(width) * height * 4, 0);
    for (std::size_t i = 3; i < mPixels.size(); i += 4)
        mPixels[i] = 255;
    return HStatus::kSuccess;
}

HStatus HImage::getSize(unsigned& width, unsigned& height) const
{
    // An empty buffer stands for no image, and the outputs are then left as they were.
    if (mPixels.empty()) return HStatus::kFailure;
    width = mWidth;
    height = mHeight;
    return HStatus::kSuccess;
}

unsigned char* HImage::pixels() const
{
    // Writable even from a const image, as mPixels is mutable. The pointer holds until the next
    // create, setPixels or successful readFromFile, which may replace the storage.
    return mPixels.empty() ? nullptr : mPixels.data();
}

HStatus HImage::setPixels(const unsigned char* pixels, unsigned width, unsigned height)
{
    if (!pixels || width == 0 || height == 0 || std::uint64_t(width) * height > kMaxPixels)
        return HStatus::kFailure;
    // Copies width * height * 4 bytes, which the caller must provide. The source must not lie in
    // this image's own buffer, since assign replaces that.
    mPixels.assign(pixels, pixels + std::size_t(width) * height * 4);
    mWidth = width;
    mHeight = height;
    return HStatus::kSuccess;
}

bool HImage::addFormat(const HString& name, const HString& writtenAs)
{
    const std::string as = writtenAs.str();
    if (name.isEmpty() || (as != "bmp" && as != "tif" && as != "tiff")) return false;
    addedFormats()[name.str()] = as;
    return true;
}

void HImage::forgetFormats()
{
    addedFormats().clear();
}
