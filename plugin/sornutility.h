// Free host helpers: the status trace, finding a hierarchy path by its name, and the quoting of
// texts pasted into command strings of the host's scripting language.
#pragma once

#include "sornapi/hdagpath.h"
#include "sornapi/hobject.h"
#include "sornapi/hstatus.h"
#include "sornapi/hstring.h"

#include <string>
#include <string_view>
#include <vector>

// When the status failed: its error text through its error print, then the message (when given)
// followed by " \n \n" the same way.
void DebugCheckStatus(const HStatus& status, const char* message = nullptr);

// ExtractFullPath for a name that begins with "|", else ExtractPartialPath.
bool ExtractPath(const HString& name, HDagPath& path);
// The first path of the hierarchy, breadth first over the hierarchy nodes, whose full (partial)
// path name equals the name; false when none does.
bool ExtractFullPath(const HString& name, HDagPath& path);
bool ExtractPartialPath(const HString& name, HDagPath& path);

// The text as a string literal of the host's language: in double quotes, with backslash, double
// quote, line feed, carriage return and tab escaped, so whatever the text holds stays one argument.
// A text pasted into a string that is itself pasted into a command goes through it twice.
std::string SornQuote(std::string_view text);
// The text pasted as a bare word: as written when it is made only of letters, digits and
// '_', ':', '|', '.', '[' and ']' (a node, path or plug name), else as SornQuote gives it.
std::string SornWord(std::string_view text);
// The lines of a text (an SDK message), the empty ones left out.
std::vector<std::string> SornLines(std::string_view text);

// Running a command of the host's language: undo off, echo on only when asked. With report, a failed
// command's status goes through DebugCheckStatus; a failed command leaves its result empty (no
// elements, or 0).
enum class SornReport
{
    kReport,
    kQuiet,
};
HStatus SornRunCommand(const std::string& command, bool echo = false, SornReport report = SornReport::kReport);
HStatus SornRunCommand(const std::string& command, HStringArray& result, bool echo = false,
                       SornReport report = SornReport::kReport);
// The integer form, used by the host API 6.0 build only.
HStatus SornRunCommand(const std::string& command, int& result, bool echo = false,
                       SornReport report = SornReport::kReport);
// Element 0 of a result as text, or "" when the result has no element.
std::string SornFirstResult(const HStringArray& result);
// Whether the host's up axis is Z ("upAxis -q -axis" answers "z"); a file's scene is Y-up.
bool SornUpAxisIsZ();

// A node found by its name: the name added to a selection list, item 0 fetched as an object. A
// null object and a failure when the name names nothing.
HStatus SornFindNode(const std::string& name, HObject& node);
