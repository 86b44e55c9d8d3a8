// HImage, the host's image reader and writer: an image of 8-bit RGBA pixels, its rows top row first.
//
// The stand-in's choices:
// - readFromFile tells the format by the file's content: BMP ("BM": uncompressed 24 or 32 bits per
//   pixel, with or without bit-field masks of one byte per channel, rows either way up) and TIFF (the
//   first image of the file, whatever libtiff reads; 8-bit RGB, RGBA and grey images keep their exact
//   values, others go through libtiff's RGBA conversion). A 32-bit BMP whose alpha bytes are all 0 and
//   that gives no alpha mask is taken as opaque;
// - files are hostile input: only a regular file is read, and only the parts its header gives (a BMP's
//   header, then its rows one at a time), so the file's own size never sizes a buffer; a header whose
//   sizes do not fit the bytes present, an unknown layout, an image over 2^28 pixels, a TIFF whose
//   pixels would take more than 4096 times its bytes, or an image the memory left cannot hold fails
//   the read with the failure status and leaves the image as it was;
// - writeToFile takes the format names "bmp" (32 bits per pixel with an alpha mask, bottom row first)
//   and "tif" or "tiff" (uncompressed RGBA, unassociated alpha), and any name added by addFormat (a
//   test's stand-in for another format, written as one of those); any other name fails. The file is
//   written beside its target under a new name (made exclusively: a new file gets 0666 less the umask,
//   which is never changed; a replaced one keeps its permissions) and renamed over it, so a failed write
//   leaves an existing file as it was;
// - pixels() is null until the image has pixels; create makes a black, opaque image.
#pragma once

#include "sornapi/hstatus.h"
#include "sornapi/hstring.h"

#include <vector>

class HImage
{
public:
    HImage() = default;

    HStatus readFromFile(const HString& path);
    HStatus writeToFile(const HString& path, const HString& format) const;
    HStatus create(unsigned width, unsigned height, unsigned channels = 4);
    HStatus getSize(unsigned& width, unsigned& height) const;
    // The pixels, 4 bytes each (red, green, blue, alpha), rows top row first; null for no image.
    unsigned char* pixels() const;
    HStatus setPixels(const unsigned char* pixels, unsigned width, unsigned height);

    // Lets writeToFile take name as a further format, written as "bmp" or "tif"; false for anything else.
    static bool addFormat(const HString& name, const HString& writtenAs);
    // Forgets the added format names (a new session).
    static void forgetFormats();

private:
    mutable std::vector<unsigned char> mPixels;
    unsigned mWidth = 0;
    unsigned mHeight = 0;
};
