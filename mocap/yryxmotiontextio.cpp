// The error texts of the motion readers.
#include "mocap/yryxmotiontextio.h"

#include <cstring>

#include "foundation/yhelpers.h"

namespace ryxsdk_600
{

YString YRyxCorruptedText(const char* format, const YString& path, const YString& where, const YString& cause)
{
    YString text = "File is corrupted (";
    text += format ? format : "";
    if (!where.IsEmpty())
    {
        text += ", ";
        text += where;
    }
    if (!cause.IsEmpty())
    {
        text += ": ";
        text += cause;
    }
    text += ")";
    if (!path.IsEmpty())
    {
        text += " in \"";
        text += ExtractFileName(path, true);
        text += "\"";
    }
    return text;
}

YString YRyxNotOpenedText(const char* path, int error)
{
    YString text = "File not opened (\"";
    text += path ? path : "";
    text += "\": ";
    text += error != 0 ? std::strerror(error) : "not a regular file";
    text += ")";
    return text;
}

YString YRyxLineText(int line)
{
    YString text;
    if (line <= 0) return text;
    text = "line ";
    text += line;
    return text;
}

YStreamOptionsMotion* YRyxMotionOptions(YStreamOptions* options)
{
    return options && options->Is(YStreamOptionsMotion::ClassId) ? static_cast<YStreamOptionsMotion*>(options)
                                                                  : nullptr;
}

} // namespace ryxsdk_600
