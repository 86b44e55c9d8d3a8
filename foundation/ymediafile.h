// The one rule for every road that copies a file a scene names beside an export or embeds it in
// one (the OBJ and 3DS writers' texture copies, the RYX writers' embedded media, and through them
// the plug-in's export): which files are taken, and the words that say why one is left out.
#pragma once

#include <sys/stat.h>

#include <string>

namespace ryxsdk_600
{

// A file named by a scene is taken only when all of these hold; what fails first is the verdict.
// A link is followed: what it leads to is judged, on every road alike.
enum class YMediaVerdict
{
    eTaken,
    eUnreadable, // missing, no regular file (a folder, a pipe, a device), or it does not open
    eNotMedia,   // its first bytes are those of no known image or movie format
    ePrivate,    // others may not read it: a copy beside an export, or in it, goes wherever the export goes
};

// What the rule found of one file. When taken, fd is open on it for reading at offset 0 (the
// caller closes it); otherwise fd is -1.
struct YMediaFile
{
    int fd = -1;
    struct stat status = {};
    YMediaVerdict verdict = YMediaVerdict::eUnreadable;
    int error = 0; // the system's reason when unreadable, 0 for a name that is no regular file
};

// Opens the file (never waiting on a pipe) and judges it by the rule.
YMediaFile YOpenMediaFile(const char* path);

// True when the first bytes are those of an image file (the signatures of the formats textures come
// in; for TGA, which has none, a header of a known image type, pixel depth and size) or of a movie
// (AVI, QuickTime and MPEG-4, MPEG, Matroska and WebM) that a clip may play.
bool YReadsAsMedia(const unsigned char* bytes, size_t count);

// Why the file was left out, as the end of a sentence that names it: "it does not read as an image
// or a movie", "others may not read it (mode 0600)", "it cannot be read (No such file or
// directory)", "it is no regular file". Empty for a file taken.
std::string YMediaRefusalReason(const YMediaFile& file);

} // namespace ryxsdk_600
