// Paths of this platform's files, "/" their only separator.
#include "foundation/yposixpath.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace ryxsdk_600
{

namespace
{
// Handles paths as text, without asking the file system whether anything exists or is a link. Two
// small helpers turn a C string into a view, null counting as empty, and a view back into a
// YString. The full-path function does the normalising, and the two functions that start from the
// current folder build on it.
std::string_view View(const char* text)
{
    return text != nullptr ? std::string_view(text) : std::string_view();
}

YString Make(std::string_view text)
{
    return YString(text.data(), unsigned(text.size()));
}
} // namespace

YString YPosixFolderOf(const char* path)
{
    const std::string_view p = View(path);
    const size_t slash = p.rfind('/');
    if (slash == std::string_view::npos) return YString("");
    // For "/a" the slash is itself the folder, so it is kept; "/a/b" gives "/a".
    return Make(slash == 0 ? p.substr(0, 1) : p.substr(0, slash));
}

YString YPosixNameOf(const char* path)
{
    const std::string_view p = View(path);
    const size_t slash = p.rfind('/');
    return Make(slash == std::string_view::npos ? p : p.substr(slash + 1));
}

YString YPosixStemOf(const char* path)
{
    // The folder is cut off first, so a dot in a folder's name is never taken for the extension:
    // "v1.2/take" gives "take".
    const std::string_view name = View(path).substr(View(path).rfind('/') == std::string_view::npos
                                                       ? 0
                                                       : View(path).rfind('/') + 1);
    const size_t dot = name.rfind('.');
    return Make(dot == std::string_view::npos ? name : name.substr(0, dot));
}

YString YPosixChangeExtension(const char* path, const char* extension)
{
    const std::string_view p = View(path);
    const size_t slash = p.rfind('/');
    const size_t dot = p.rfind('.');
    // A dot before the last slash belongs to a folder, so "v1.2/take" with ".txt" becomes
    // "v1.2/take.txt".
    const bool hasExtension = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
    std::string out(hasExtension ? p.substr(0, dot) : p);
    out += View(extension);
    return Make(out);
}

YString YPosixFullPath(const char* base, const char* path)
{
    const std::string_view p = View(path);
    std::string joined;
    if (p.empty() || p[0] != '/')
    {
        joined = std::string(View(base));
        if (!joined.empty() && joined.back() != '/') joined += '/';
    }
    joined += p;
    const bool absolute = !joined.empty() && joined[0] == '/';
    std::vector<std::string_view> kept;
    // The kept parts are views into joined, which must not change from here until the result is
    // built.
    const std::string_view all(joined);
    for (size_t i = 0; i < all.size();)
    {
        size_t end = all.find('/', i);
        if (end == std::string_view::npos) end = all.size();
        const std::string_view part = all.substr(i, end - i);
        i = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..")
        {
            // In a relative path, leading ".." parts have nothing to cancel and are kept:
            // "a/../../b" becomes "../b". In an absolute one they are dropped, so "/../b" becomes
            // "/b".
            if (!kept.empty() && kept.back() != "..")
                kept.pop_back();
            else if (!absolute)
                kept.push_back(part);
            continue;
        }
        kept.push_back(part);
    }
    std::string out = absolute ? "/" : "";
    for (size_t i = 0; i < kept.size(); ++i)
    {
        if (i > 0) out += '/';
        out += kept[i];
    }
    return Make(out);
}

YString YPosixFullPathFromHere(const char* path)
{
    // Given a null buffer, getcwd allocates the text with malloc, hence free as the deleter.
    std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    if (!cwd && errno == ENOMEM) throw std::bad_alloc();
    return YRequireString(YPosixFullPath(cwd ? cwd.get() : "", path));
}

YString YPosixRelativePath(const char* folder, const char* path)
{
    std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    // As the strings below, a failure for memory is std::bad_alloc, not the root.
    if (!cwd && errno == ENOMEM) throw std::bad_alloc();
    const char* current = cwd ? cwd.get() : "/";
    // Splits the normalised path into its names; the root gives an empty list.
    const auto parts = [current](const char* text)
    {
        const std::string full = YPosixFullPath(current, text).ToChars();
        std::vector<std::string> out;
        for (size_t i = 0; i < full.size();)
        {
            size_t end = full.find('/', i);
            if (end == std::string::npos) end = full.size();
            if (end > i) out.push_back(full.substr(i, end - i));
            i = end + 1;
        }
        return out;
    };
    const std::vector<std::string> from = parts(folder), to = parts(path);
    size_t shared = 0;
    // From folder "/a/b/c" to "/a/d/e", only "a" is shared: two folders are climbed and "d/e" is
    // added, giving "../../d/e".
    while (shared < from.size() && shared < to.size() && from[shared] == to[shared])
        ++shared;
    std::string out;
    for (size_t i = shared; i < from.size(); ++i)
        out += "../";
    for (size_t i = shared; i < to.size(); ++i)
        out += to[i] + (i + 1 < to.size() ? "/" : "");
    const std::string_view given = View(path);
    // Normalising dropped the final slash, so it is put back here, unless the result is empty or
    // already ends in "../".
    if (!given.empty() && given.back() == '/' && !out.empty() && out.back() != '/') out += '/';
    return Make(out);
}

} // namespace ryxsdk_600
