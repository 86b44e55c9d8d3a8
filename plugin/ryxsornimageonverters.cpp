// The host's image converters.
#include "plugin/ryxsornimageonverters.h"

#include "foundation/yhelpers.h"
#include "geometry/yryximageconverter.h"
#include "plugin/ryxsornuserparams.h"
#include "scene/yryxsdkmanager.h"
#include "sornapi/himage.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

using namespace ryxsdk_600;

namespace
{
const char* const kConvertExtensions[] = {"als", "bmp", "cin", "gif", "iff",  "jpg", "jpe",
                                          "jpeg", "jfif", "rgb", "rgba", "sgi", "pic", "tga"};
const char* const kTifExtensions[] = {"tif", "tiff"};
const char* const kLaterConvertExtensions[] = {"rla", "yuv"};
// Formats an imported image is written back to; "tga" is not among them.
const char* const kWriteBackFormats[] = {"als", "gif", "iff", "jpg",  "jpe", "jpeg", "jfif", "rgb",
                                         "rgba", "sgi", "pic", "rla", "bmp", "cin",  "yuv"};

bool ConvertToTiff()
{
    return RyxSornUserParams::Instance()->GetBoolParam(YRyxUserParams::kExportConvert_2Tiff);
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = ryxsdk_600::YAsciiToLower(c);
    return text;
}

// The extension of a path's last component, without the dot; "" without one.
std::string ExtensionOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return path.substr(dot + 1);
}

// The process's private folder for temporary textures (mode 0700), made when first needed and
// again when it is gone or no longer private; removed at exit when empty.
class TextureTempFolder
{
public:
    ~TextureTempFolder()
    {
        if (!m_path.empty()) rmdir(m_path.c_str());
    }
    std::string Get()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_path.empty())
        {
            const int fd = YOpenFolder(m_path.c_str(), YFolderCheck::ePrivate);
            if (fd >= 0)
            {
                close(fd);
                return m_path;
            }
            m_path.clear();
        }
        // In TMPDIR's folder, else in "/tmp/" (GetTempName).
        const YString made = GetTempName(nullptr, "ryxsorntex.", true);
        if (made.IsEmpty()) return "";
        m_path = made.ToChars();
        return m_path;
    }

private:
    std::mutex m_mutex;
    std::string m_path;
};

TextureTempFolder& TempFolder()
{
    static TextureTempFolder folder;
    return folder;
}

// Reads a host image into the buffer as 4-byte RGBA rows, the image's last row first, and names a
// new temporary TIFF for it. 0 when read; 1 when declined.
int ReadHostImageToBuffer(ImageConverterBuffer& buffer, YString& fileName)
{
    HImage image;
    if (!image.readFromFile(HString(fileName.ToChars()))) return 1;
    unsigned width = 0;
    unsigned height = 0;
    if (!image.getSize(width, height) || width == 0 || height == 0 || !image.pixels() || width > 0x7fffffffu ||
        height > 0x7fffffffu)
    {
        buffer.SetOriginalFormat(true);
        return 1;
    }
    buffer.Init(int(width), int(height), true, ImageConverterBuffer::eRGB, 4);
    if (!buffer.mValid || !buffer.mPixels)
    {
        buffer.Init(0, 0, false, ImageConverterBuffer::eRGB, 4);
        buffer.SetOriginalFormat(true);
        return 1;
    }
    const std::size_t rowBytes = std::size_t(width) * 4;
    const unsigned char* rows = image.pixels();
    for (unsigned r = 0; r < height; ++r)
        std::memcpy(buffer.mPixels + std::size_t(r) * rowBytes, rows + std::size_t(height - 1 - r) * rowBytes, rowBytes);
    // Without a temporary name of its own, the name is kept: the writer then makes its copy in a
    // temporary file of its own, or says why it could not.
    const YString temporary = RyxSornTextureTempName();
    if (!temporary.IsEmpty()) fileName = temporary;
    return 0;
}

// Starts a direction-0 answer: no pixels, the original name, and whether the file stays as it is.
void InitExportBuffer(ImageConverterBuffer& buffer, const YString& fileName, bool originalFormat)
{
    buffer.Init(0, 0, false, ImageConverterBuffer::eRGB, 4);
    buffer.SetOriginalFileName(fileName);
    buffer.SetOriginalFormat(originalFormat);
}

// Makes a new empty file for the image beside the TIFF, named like the original: name(1).ext and
// so on when the name is taken. The name comes from the file read, so a name part that is empty,
// "." or "..", or holds a separator, is declined; nothing is ever written over. "" when none made.
std::string ReserveWriteBackTarget(const std::string& tiffPath, const std::string& originalName)
{
    const std::size_t slash = originalName.find_last_of('/');
    const std::string name = slash == std::string::npos ? originalName : originalName.substr(slash + 1);
    if (name.empty() || name == "." || name == ".." || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return "";
    const std::size_t tiffSlash = tiffPath.find_last_of('/');
    const std::string folder = tiffSlash == std::string::npos ? "." : tiffPath.substr(0, tiffSlash);
    const std::size_t dot = name.find_last_of('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
    for (int number = 0; number < 1000; ++number)
    {
        const std::string candidate =
            folder + "/" + (number == 0 ? name : stem + "(" + std::to_string(number) + ")" + extension);
        const int fd = YOpen(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
        if (fd >= 0)
        {
            close(fd);
            return candidate;
        }
        if (errno != EEXIST) return "";
    }
    return "";
}
} // namespace

YString RyxSornTextureTempName()
{
    const std::string folder = TempFolder().Get();
    if (folder.empty()) return YString();
    std::string pattern = folder + "/texfileXXXXXX.tif";
    // mkostemps opens with O_CREAT | O_EXCL (mode 0600): never an existing file or a link.
    const int fd = YAboveStandardStreams(mkostemps(pattern.data(), 4, O_CLOEXEC));
    if (fd < 0) return YString();
    close(fd);
    return YString(pattern.c_str());
}

int Convert(int direction, YString& fileName, ImageConverterBuffer& buffer)
{
    if (direction == 0)
    {
        const bool keep = !ConvertToTiff();
        InitExportBuffer(buffer, fileName, keep);
        if (keep) return 1;
        return ReadHostImageToBuffer(buffer, fileName);
    }
    if (direction == 1) return buffer.mOriginalFormat ? 1 : 0;
    return 1;
}

int ConvertTif(int direction, YString& fileName, ImageConverterBuffer& buffer)
{
    if (direction == 0)
    {
        // Only an uncompressed TIFF is converted, and only when conversion is asked.
        const bool keep = !ConvertToTiff() || IsCompressedTif(fileName);
        InitExportBuffer(buffer, fileName, keep);
        if (keep) return 1;
        return ReadHostImageToBuffer(buffer, fileName);
    }
    if (direction != 1 || buffer.mOriginalFormat) return 1;

    const bool written = WriteToTif(fileName, false, buffer);
    const std::string original = buffer.mOriginalFileName.ToChars();
    const std::string extension = Lower(ExtensionOf(original));
    if (extension == "tif" || extension == "tiff") return written ? 0 : 1;
    bool writeBack = false;
    for (const char* format : kWriteBackFormats)
        writeBack = writeBack || extension == format;
    if (!writeBack || !written) return 1;

    const std::string tiff = fileName.ToChars();
    HImage image;
    if (!image.readFromFile(HString(tiff))) return 1;
    const std::string target = ReserveWriteBackTarget(tiff, original);
    if (target.empty()) return 1;
    if (!image.writeToFile(HString(target), HString(extension)))
    {
        unlink(target.c_str());
        return 1;
    }
    unlink(tiff.c_str());
    fileName = target.c_str();
    return 0;
}

void RyxSornRegisterImageConverters(YRyxSdkManager* manager)
{
    if (!manager) return;
    YRyxImageConverter* converter = manager->CreateYRyxImageConverter();
    if (!converter) return;
    for (const char* extension : kConvertExtensions)
        converter->RegisterConverterFunction(extension, Convert);
    for (const char* extension : kTifExtensions)
        converter->RegisterConverterFunction(extension, ConvertTif);
    for (const char* extension : kLaterConvertExtensions)
        converter->RegisterConverterFunction(extension, Convert);
}
