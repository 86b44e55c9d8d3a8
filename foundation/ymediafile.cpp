// The rule for the files a scene names that a write copies or embeds.
#include "foundation/ymediafile.h"

#include "foundation/yhelpers.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ryxsdk_600
{

namespace
{
// Enough for every signature below.
constexpr size_t kHeadBytes = 32;

bool ReadsAsImage(const unsigned char* b, size_t n)
{
    const auto starts = [&](const char* magic, size_t length) { return n >= length && std::memcmp(b, magic, length) == 0; };
    static const struct
    {
        const char* magic;
        size_t length;
    } kSignatures[] = {
        {"\x89PNG\r\n\x1a\n", 8}, {"\xff\xd8\xff", 3},  {"GIF87a", 6},       {"GIF89a", 6},
        {"II*\0", 4},             {"MM\0*", 4},        {"8BPS", 4},         {"DDS ", 4},
        {"FORM", 4},              {"FOR4", 4},         {"FOR8", 4},         {"\x76\x2f\x31\x01", 4},
        {"#?RADIANCE", 10},       {"#?RGBE", 6},       {"\x53\x80\xf6\x34", 4}, {"\x80\x2a\x5f\xd7", 4},
        {"\0\0\0\x0cjP  \r\n\x87\n", 12},
    };
    for (const auto& signature : kSignatures)
        if (starts(signature.magic, signature.length)) return true;
    if (starts("RIFF", 4) && n >= 12 && std::memcmp(b + 8, "WEBP", 4) == 0) return true;
    // BMP: "BM" and the size of a known information header.
    if (starts("BM", 2) && n >= 18)
    {
        const uint32_t header = uint32_t(b[14]) | uint32_t(b[15]) << 8 | uint32_t(b[16]) << 16 | uint32_t(b[17]) << 24;
        if (header == 12 || header == 40 || header == 52 || header == 56 || header == 64 || header == 108 || header == 124)
            return true;
    }
    // SGI: its magic number, then RLE flag 0 or 1 and 1 or 2 bytes per channel.
    if (starts("\x01\xda", 2) && n >= 4 && b[2] <= 1 && (b[3] == 1 || b[3] == 2)) return true;
    // PBM, PGM and PPM: "P1" to "P6" and a blank.
    if (n >= 3 && b[0] == 'P' && b[1] >= '1' && b[1] <= '6' && (b[2] == ' ' || b[2] == '\n' || b[2] == '\r' || b[2] == '\t'))
        return true;
    if (n >= 18)
    {
        const int colorMap = b[1], type = b[2], depth = b[16];
        const int width = b[12] | b[13] << 8, height = b[14] | b[15] << 8;
        const bool mapped = type == 1 || type == 9;
        const bool known = mapped || type == 2 || type == 3 || type == 10 || type == 11;
        const bool map = colorMap == 1 || (colorMap == 0 && !mapped);
        const bool bits = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
        if (known && map && bits && width > 0 && height > 0) return true;
    }
    return false;
}

bool ReadsAsMovie(const unsigned char* b, size_t n)
{
    if (n >= 12 && std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "AVI ", 4) == 0) return true;
    // QuickTime and MPEG-4: a first atom of a known kind, its big-endian size below 16 MB (or 1 for
    // a 64-bit size), so that no text passes.
    if (n >= 8 && b[0] == 0)
        for (const char* atom : {"ftyp", "moov", "mdat", "wide", "pnot"})
            if (std::memcmp(b + 4, atom, 4) == 0) return true;
    // MPEG program stream and video elementary stream.
    if (n >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 1 && (b[3] == 0xba || b[3] == 0xb3)) return true;
    // Matroska and WebM.
    return n >= 4 && std::memcmp(b, "\x1a\x45\xdf\xa3", 4) == 0;
}
} // namespace

bool YReadsAsMedia(const unsigned char* bytes, size_t count)
{
    return bytes != nullptr && (ReadsAsImage(bytes, count) || ReadsAsMovie(bytes, count));
}

YMediaFile YOpenMediaFile(const char* path)
{
    YMediaFile file;
    if (path == nullptr || *path == '\0')
    {
        file.error = ENOENT;
        return file;
    }
    const int fd = YOpen(path, O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
    {
        file.error = errno;
        return file;
    }
    if (fstat(fd, &file.status) != 0 || !S_ISREG(file.status.st_mode))
    {
        file.error = S_ISDIR(file.status.st_mode) ? EISDIR : 0;
        close(fd);
        return file;
    }
    unsigned char head[kHeadBytes];
    ssize_t got;
    do
        got = pread(fd, head, sizeof head, 0);
    while (got < 0 && errno == EINTR);
    if (got < 0)
    {
        file.error = errno;
        close(fd);
        return file;
    }
    if (!YReadsAsMedia(head, size_t(got)))
    {
        file.verdict = YMediaVerdict::eNotMedia;
        close(fd);
        return file;
    }
    // Whoever may read the export may read what travels with it: only what everyone may read.
    if ((file.status.st_mode & S_IROTH) == 0)
    {
        file.verdict = YMediaVerdict::ePrivate;
        close(fd);
        return file;
    }
    // What a pipe might have needed is over: reads from here on may wait as any file's do.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.fd = fd;
    file.verdict = YMediaVerdict::eTaken;
    return file;
}

std::string YMediaRefusalReason(const YMediaFile& file)
{
    switch (file.verdict)
    {
    case YMediaVerdict::eTaken:
        return "";
    case YMediaVerdict::ePrivate:
    {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", unsigned(file.status.st_mode & 07777));
        return std::string("others may not read it (mode ") + mode + ")";
    }
    case YMediaVerdict::eNotMedia:
        return "it does not read as an image or a movie";
    case YMediaVerdict::eUnreadable:
        break;
    }
    if (file.error == 0) return "it is no regular file";
    return std::string("it cannot be read (") + YSystemErrorText(file.error) + ")";
}

} // namespace ryxsdk_600
