// Free host helpers.
#include "plugin/sornutility.h"

#include "sornapi/hglobal.h"
#include "sornapi/hselection.h"

#include <algorithm>

namespace
{
// Turns names into host paths and nodes, quotes text for host commands, and runs those commands
// with uniform results and reporting. Path lookups walk the whole hierarchy breadth first and
// compare strings exactly, so the first match wins and a partial name must be spelled just as the
// host gives it; path is written only on a match. The command runners empty the result on failure,
// which lets callers such as the up-axis query read it without testing the status.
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

// Bytes outside ASCII fail each range, so a name holding them gets quoted, as does one with a
// space or a hyphen.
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

// Only a leading "|" selects the full-path comparison; "a|b" is compared with partial names.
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
        // Backslash and quote must be escaped or they would change where the string ends: a"b
        // becomes "a\"b".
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
    // Empty text becomes a pair of quotes, since a bare empty word would vanish from the command
    // and shift its arguments.
    if (text.empty()) return SornQuote(text);
    for (const char c : text)
        if (!IsWordChar(c)) return SornQuote(text);
    return std::string(text);
}

std::vector<std::string> SornLines(std::string_view text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();)
    {
        // With no newline left, find gives npos and min cuts it to the size. "a\n\nb" yields "a"
        // and "b": the empty line at 2 is skipped, and start ends at 5, past the size.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (end > start) lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

namespace
{
HStatus Reported(HStatus status, SornReport report)
{
    if (report == SornReport::kReport) DebugCheckStatus(status);
    return status;
}
} // namespace

HStatus SornRunCommand(const std::string& command, bool echo, SornReport report)
{
    return Reported(HGlobal::executeCommand(HString(command), echo, false), report);
}

HStatus SornRunCommand(const std::string& command, HStringArray& result, bool echo, SornReport report)
{
    result.clear();
    const HStatus status = HGlobal::executeCommand(HString(command), result, echo, false);
    // Drops whatever a failed command may have left in the result.
    if (!status) result.clear();
    return Reported(status, report);
}

HStatus SornRunCommand(const std::string& command, int& result, bool echo, SornReport report)
{
    result = 0;
    const HStatus status = HGlobal::executeCommand(HString(command), result, echo, false);
    if (!status) result = 0;
    return Reported(status, report);
}

std::string SornFirstResult(const HStringArray& result)
{
    return result.length() > 0 ? result[0].str() : std::string();
}

// False as well when the query fails, because the result is then empty.
bool SornUpAxisIsZ()
{
    HStringArray axis;
    SornRunCommand("upAxis -q -axis", axis, false, SornReport::kQuiet);
    return SornFirstResult(axis) == "z";
}

HStatus SornFindNode(const std::string& name, HObject& node)
{
    node = HObject();
    HSelectionList list;
    HStatus status = list.add(HString(name));
    if (!status) return status;
    status = list.getDependNode(0, node);
    // Success without a node counts as failure, so a caller that sees success has a non-null node.
    if (status && node.isNull()) return HStatus::kFailure;
    return status;
}
