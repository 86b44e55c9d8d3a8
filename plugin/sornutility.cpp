// Free host helpers.
#include "plugin/sornutility.h"

namespace
{
bool ExtractMatching(const HString& name, HDagPath& path, bool full)
{
    HStatus status;
    HItDag walk(HItDag::kBreadthFirst, HFn::kDagNode, &status);
    if (!status)
    {
        status.perror("HItDag constructor");
        return false;
    }
    for (; !walk.isDone(); walk.next())
    {
        HDagPath current;
        status = walk.getPath(current);
        if (!status)
        {
            status.perror("HItDag::getPath");
            continue;
        }
        if ((full ? current.fullPathName() : current.partialPathName()) == name)
        {
            path = current;
            return true;
        }
    }
    return false;
}

bool IsWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ':' || c == '|' || c == '.' || c == '[' || c == ']';
}
} // namespace

void DebugCheckStatus(const HStatus& status, const char* message)
{
    if (!status.error()) return;
    status.perror(status.errorString());
    if (message) status.perror(HString(message) + " \n \n");
}

bool ExtractPath(const HString& name, HDagPath& path)
{
    return name.asChar()[0] == '|' ? ExtractFullPath(name, path) : ExtractPartialPath(name, path);
}

bool ExtractFullPath(const HString& name, HDagPath& path)
{
    return ExtractMatching(name, path, true);
}

bool ExtractPartialPath(const HString& name, HDagPath& path)
{
    return ExtractMatching(name, path, false);
}

std::string SornQuote(std::string_view text)
{
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    for (const char c : text)
    {
        switch (c)
        {
        case '\\':
            quoted += "\\\\";
            break;
        case '"':
            quoted += "\\\"";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

std::string SornWord(std::string_view text)
{
    if (text.empty()) return SornQuote(text);
    for (const char c : text)
        if (!IsWordChar(c)) return SornQuote(text);
    return std::string(text);
}
