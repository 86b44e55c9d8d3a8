// INI-style configuration files, direct and in memory.
#include "foundation/yconfigfile.h"

#include "foundation/yhelpers.h"
#include "foundation/ylibglobal.h"
#include "foundation/ysystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ryxsdk_600
{

namespace
{
const char* Str(const char* text)
{
    return text ? text : "";
}

// Wherever keys and values are trimmed: control bytes and the space. Bytes from 128 up are text
// (a value such as a UTF-8 path ending in "é" must come back whole), not blanks.
bool IsBlank(unsigned char c)
{
    return c >= 1 && c <= 32;
}

void Trim(const char*& begin, const char*& end)
{
    while (begin < end && IsBlank((unsigned char)*begin))
        ++begin;
    while (end > begin && IsBlank((unsigned char)end[-1]))
        --end;
}

// Reads a file in lines of at most kLineSize - 1 bytes. The rest of a longer line comes as
// continuation chunks, which are copied but never interpreted, so that the tail of a long comment
// or value cannot pass for a header or a key.
class LineReader
{
public:
    explicit LineReader(FILE* stream) : m_stream(stream) {}

    bool Next()
    {
        m_continuation = m_midLine;
        m_length = 0;
        int c = 0;
        while (m_length < size_t(YConfigFile::kLineSize - 1) && (c = std::getc(m_stream)) != EOF)
        {
            m_buffer[m_length++] = char(c);
            if (c == '\n') break;
        }
        m_buffer[m_length] = '\0';
        m_midLine = m_length == size_t(YConfigFile::kLineSize - 1) && m_buffer[m_length - 1] != '\n';
        return m_length > 0;
    }

    const char* Text() const { return m_buffer; }
    size_t Length() const { return m_length; }
    bool IsContinuation() const { return m_continuation; }
    bool EndsLine() const { return m_length > 0 && m_buffer[m_length - 1] == '\n'; }
    // Bytes before the comment (and before any NUL byte).
    size_t Interpreted() const { return std::strcspn(m_buffer, ";"); }
    bool Failed() const { return std::ferror(m_stream) != 0; }

private:
    FILE* m_stream;
    char m_buffer[YConfigFile::kLineSize];
    size_t m_length = 0;
    bool m_midLine = false;
    bool m_continuation = false;
};

// A header's first non-blank byte is "[" and its last is "]", so a value such as a path holding
// "[proj]" never passes for one; every header the format writes still is one.
bool IsHeader(const char* line, size_t length)
{
    const char* begin = line;
    const char* end = line + length;
    Trim(begin, end);
    return end - begin >= 2 && *begin == '[' && end[-1] == ']';
}

// The text between the first "[" and the first "]" after it.
std::string SectionName(const char* line, size_t length)
{
    const char* open = static_cast<const char*>(std::memchr(line, '[', length));
    if (!open) return std::string();
    size_t rest = length - size_t(open + 1 - line);
    const char* close = static_cast<const char*>(std::memchr(open + 1, ']', rest));
    return close ? std::string(open + 1, close) : std::string();
}

// The value after a key: blanks and "=" skipped, trailing blanks removed.
std::string ValueAfter(const char* from, const char* end)
{
    while (from < end && (IsBlank((unsigned char)*from) || *from == '='))
        ++from;
    while (end > from && IsBlank((unsigned char)end[-1]))
        --end;
    return std::string(from, end);
}

// The key of a line as the writer and the in-memory form see it: the text before the first "="
// with its blanks removed; false for a line without "=".
bool KeyBeforeEquals(const char* line, size_t length, const char*& begin, const char*& end)
{
    const char* equals = static_cast<const char*>(std::memchr(line, '=', length));
    if (!equals) return false;
    begin = line;
    end = equals;
    Trim(begin, end);
    return true;
}

bool EqualNoCase(const char* begin, const char* end, const char* text)
{
    size_t n = size_t(end - begin);
    return std::strlen(text) == n && YAsciiCaseCompareN(begin, text, n) == 0;
}

// What a line can carry and read back as written: no line feed and no ";" (the comment mark has no
// escape); a section name without "]" (its end) whose header fits into one line; a key without "="
// (its end), not empty, not starting with "[" (the line would read as a header) and without blanks
// at its ends; a value without blanks at its ends and not starting with "=" (both are skipped when
// it is read).
bool Storable(const char* section, const char* key, const char* value)
{
    auto free = [](const char* text, const char* marks) { return std::strpbrk(text, marks) == nullptr; };
    if (!section || !*section || !free(section, "\n;]")) return false;
    if (std::strlen(section) + 3 > size_t(YConfigFile::kLineSize - 1)) return false; // "[", "]", line feed
    const size_t keyLength = key ? std::strlen(key) : 0;
    if (keyLength == 0 || !free(key, "\n;=") || key[0] == '[' || IsBlank((unsigned char)key[0]) ||
        IsBlank((unsigned char)key[keyLength - 1]))
        return false;
    const char* v = Str(value);
    const size_t valueLength = std::strlen(v);
    return free(v, "\n;") && (valueLength == 0 || (v[0] != '=' && !IsBlank((unsigned char)v[0]) &&
                                                    !IsBlank((unsigned char)v[valueLength - 1])));
}

// Whether the key line that Set writes fits into one line as the reader takes it: key, " = ",
// value, " ; " and the comment when given, and the line feed. A longer line would read back cut.
bool LineFits(const char* key, const char* value, const char* comment)
{
    size_t length = std::strlen(key) + 3 + std::strlen(Str(value)) + 1;
    if (comment) length += 3 + std::strlen(comment);
    return length <= size_t(YConfigFile::kLineSize - 1);
}

char* CopyText(const char* text)
{
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

// ---- construction

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else
// ~/.config; "" when neither is known.
std::string UserConfigDirectory()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config";
    return std::string();
}

} // namespace

void YConfigFile::ResolvePaths(const char* name, const char* directory)
{
    const char* n = Str(name);
    // An unset folder is the user's configuration folder, never the root of the file system.
    const std::string userDirectory = Str(directory)[0] == '\0' ? UserConfigDirectory() : std::string();
    const char* dir = userDirectory.empty() ? Str(directory) : userDirectory.c_str();
    if (!*dir)
    {
        m_path.Invalidate();
        m_backupPath.Invalidate();
        return;
    }
    if (!userDirectory.empty()) mkdir(dir, 0700); // made when missing, as the user's own
    char path[kYPathSize];
    char backup[kYPathSize];
    int pathLength, backupLength;
    if (n[0] == '@')
    {
        char computer[256];
        YLib_GetComputerName(computer, sizeof computer);
        pathLength = std::snprintf(path, sizeof path, "%s/%s.%s", dir, computer, n + 1);
        backupLength = std::snprintf(backup, sizeof backup, "%s/%s.%s", dir, computer, "backupfile.ini");
    }
    else
    {
        pathLength = std::snprintf(path, sizeof path, "%s/%s", dir, n);
        backupLength = std::snprintf(backup, sizeof backup, "%s/%s", dir, "backupfile.ini");
    }
    // A path that does not fit is refused: cut, it would name another file.
    if (pathLength < 0 || pathLength >= kYPathSize || backupLength < 0 || backupLength >= kYPathSize)
    {
        m_path.Invalidate();
        m_backupPath.Invalidate();
        return;
    }
    m_path = path;
    m_backupPath = backup;
}

YConfigFile::YConfigFile(const char* name, bool isVirtual, bool ownFileOnly) : m_ownFileOnly(ownFileOnly)
{
    m_value[0] = '\0';
    ResolvePaths(name, YLib_GetConfigDirectory());
    if (isVirtual)
    {
        m_sections = new (std::nothrow) YCharPtrSet(20);
        VirtualFileLoad(m_sections);
    }
}

YConfigFile::YConfigFile(const char* name, const char* directory)
{
    m_value[0] = '\0';
    ResolvePaths(name, directory ? directory : YLib_GetConfigDirectory());
}

YConfigFile::~YConfigFile()
{
    if (!m_sections) return;
    if (m_dirty) VirtualFileDump(m_sections);
    VirtualFileClear(m_sections);
    delete m_sections;
}

FILE* YConfigFile::OpenToRead() const
{
    if (!m_ownFileOnly) return YFopen(m_path, "r");
    // Not through a link, and never blocking on a pipe put in the file's place.
    const int fd = YOpen(m_path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid())
    {
        close(fd);
        errno = EACCES;
        return nullptr;
    }
    FILE* f = fdopen(fd, "r");
    if (!f) close(fd);
    return f;
}

// ---- the common operations

const char* YConfigFile::Get(const char* section, const char* key, const char* defaultValue)
{
    if (m_sections) return VirtualFileGet(m_sections, section, key, defaultValue);
    return DirectGet(section, key, defaultValue, false);
}

const char* YConfigFile::GetWholeKey(const char* section, const char* key, const char* defaultValue)
{
    // In memory a key is always matched whole.
    if (m_sections) return VirtualFileGet(m_sections, section, key, defaultValue);
    return DirectGet(section, key, defaultValue, true);
}

bool YConfigFile::Set(const char* section, const char* key, const char* value, const char* comment)
{
    if (!m_path.IsOK() || !Storable(section, key, value) || (comment && std::strchr(comment, '\n')) ||
        !LineFits(key, value, comment))
        return false;
    std::string line = std::string(key) + " = " + Str(value);
    if (comment) line += std::string(" ; ") + comment;
    line += '\n';
    if (m_sections)
    {
        if (!VirtualFileSet(m_sections, section, key, Str(value))) return false;
        m_dirty = 1;
        return true;
    }
    return DirectSet(section, key, line.c_str());
}

bool YConfigFile::GetOrSet(const char* section, const char* key, const char* value, const char* comment)
{
    if (Get(section, key, nullptr)) return true;
    return Set(section, key, value, comment);
}

void YConfigFile::ClearFile()
{
    if (m_sections)
    {
        VirtualFileClear(m_sections);
        return;
    }
    if (!m_path.IsOK()) return;
    // Replaced by an empty file, never through a link in its place.
    YFileReplacer out;
    if (OpenReplacement(out, false)) out.Commit();
}

bool YConfigFile::OpenReplacement(YFileReplacer& out, bool followLink) const
{
    if (!m_ownFileOnly && followLink) return out.Open(m_path);
    // Only the file itself: a link in its place is not read, and is replaced by the user's own file
    // (the file it names is left alone); emptying refuses it.
    const std::string path = m_path.ToChars();
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = YOpen(folder.c_str(), O_PATH | O_DIRECTORY);
    if (fd < 0) return false;
    const bool opened =
        out.OpenAt(fd, path.substr(slash == std::string::npos ? 0 : slash + 1).c_str(), m_path, followLink);
    const int error = errno;
    close(fd);
    errno = error;
    return opened;
}

// ---- direct mode

const char* YConfigFile::DirectGet(const char* section, const char* key, const char* defaultValue,
                                   bool wholeKeyOnly)
{
    if (defaultValue)
    {
        std::strncpy(m_value, defaultValue, kLineSize - 1);
        m_value[kLineSize - 1] = '\0';
    }
    const char* notFound = defaultValue ? m_value : nullptr;
    if (!m_path.IsOK()) return notFound;
    FILE* f = OpenToRead();
    if (!f) return notFound;
    const char* sought = Str(section);
    const size_t sectionLength = std::strlen(sought);
    const char* k = Str(key);
    const size_t keyLength = std::strlen(k);
    bool inside = false;
    bool exactSection = false;
    // The first line of each kind in file order: the key whole (followed by a blank, "=" or the
    // end), then the key as a mere prefix. The line Set writes (the exact section, the whole text
    // before "=") is taken at once, so a value always reads back as it was written.
    enum Kind
    {
        eWhole,
        ePrefix,
        eKinds
    };
    bool have[eKinds] = {};
    std::string found[eKinds];
    LineReader lines(f);
    while (lines.Next())
    {
        if (lines.IsContinuation()) continue;
        const char* line = lines.Text();
        const size_t length = lines.Interpreted();
        if (IsHeader(line, length))
        {
            const char* open = static_cast<const char*>(std::memchr(line, '[', length));
            size_t after = length - size_t(open + 1 - line);
            inside = after >= sectionLength && YAsciiCaseCompareN(open + 1, sought, sectionLength) == 0;
            exactSection = inside && YAsciiCaseCompare(SectionName(line, length).c_str(), sought) == 0;
            continue;
        }
        if (!inside) continue;
        const char* begin = line;
        const char* end = line + length;
        while (begin < end && IsBlank((unsigned char)*begin))
            ++begin;
        if (size_t(end - begin) < keyLength || YAsciiCaseCompareN(begin, k, keyLength) != 0) continue;
        const char* rest = begin + keyLength;
        const Kind kind = rest == end || IsBlank((unsigned char)*rest) || *rest == '=' ? eWhole : ePrefix;
        const char *keyBegin, *keyEnd;
        if (kind == eWhole && exactSection && KeyBeforeEquals(line, length, keyBegin, keyEnd) &&
            EqualNoCase(keyBegin, keyEnd, k))
        {
            found[eWhole] = ValueAfter(rest, end);
            have[eWhole] = true;
            break;
        }
        if (have[kind] || (kind == ePrefix && wholeKeyOnly)) continue;
        found[kind] = ValueAfter(rest, end);
        have[kind] = true;
    }
    std::fclose(f);
    for (int kind = eWhole; kind < eKinds; ++kind)
        if (have[kind])
        {
            std::memcpy(m_value, found[kind].c_str(), found[kind].size() + 1);
            return m_value;
        }
    return notFound;
}

bool YConfigFile::DirectSet(const char* section, const char* key, const char* line)
{
    if (!m_path.IsOK()) return false;
    FILE* in = OpenToRead();
    if (!in)
    {
        // Only a missing file is made anew; one that exists but cannot be read is left alone.
        if (errno != ENOENT) return false;
        // Made whole or not at all, and never through a link in its place.
        YFileReplacer fresh;
        if (!fresh.OpenNew(m_path)) return false;
        const std::string text = "[" + std::string(section) + "]\n" + line + "\n";
        return fresh.Write(text.data(), text.size()) && fresh.Commit();
    }

    YFileReplacer out;
    if (!OpenReplacement(out, true))
    {
        std::fclose(in);
        return false;
    }
    bool sawSection = false, inside = false, written = false, firstLine = true, anyLine = false;
    bool endsLine = true; // whether the output so far ends with a line feed
    auto write = [&](const char* text, size_t n)
    {
        out.Write(text, n);
        if (n > 0) endsLine = text[n - 1] == '\n';
    };
    auto writeLine = [&](const char* text)
    {
        if (!endsLine) write("\n", 1); // an unterminated last line must not run into the next
        write(text, std::strlen(text));
    };
    bool replacing = false; // the rest of a replaced over-long line goes with it
    LineReader lines(in);
    while (lines.Next())
    {
        const char* text = lines.Text();
        if (lines.IsContinuation())
        {
            if (!replacing) write(text, lines.Length());
            continue;
        }
        replacing = false;
        anyLine = true;
        const size_t length = lines.Interpreted();
        if (IsHeader(text, length))
        {
            std::string name = SectionName(text, length);
            if (YAsciiCaseCompare(name.c_str(), section) == 0)
                sawSection = inside = true;
            else if (inside && !written)
            {
                // A new key goes to the end of its section.
                writeLine(line);
                written = true;
                inside = false;
            }
            if (!firstLine) writeLine("\n");
            write(text, lines.Length());
        }
        else
        {
            const char *keyBegin, *keyEnd;
            if (inside && !written && KeyBeforeEquals(text, length, keyBegin, keyEnd) &&
                EqualNoCase(keyBegin, keyEnd, key))
            {
                writeLine(line);
                written = replacing = true;
            }
            else if (lines.Length() >= 2 || (lines.Length() == 1 && !lines.EndsLine()))
                write(text, lines.Length()); // empty lines go; headers get theirs back
        }
        firstLine = false;
    }
    const bool readFailed = lines.Failed();
    std::fclose(in);
    if (readFailed)
    {
        out.Abandon();
        return false;
    }
    if (!sawSection)
    {
        if (anyLine) writeLine("\n");
        writeLine("[");
        write(section, std::strlen(section));
        write("]\n", 2);
    }
    if (!written) writeLine(line);
    return out.Commit();
}

// ---- in memory

void YConfigFile::VirtualFileLoad(YCharPtrSet* sections)
{
    m_readError.Empty();
    m_unreadLines.clear();
    if (!sections || !m_path.IsOK()) return;
    FILE* f = OpenToRead();
    if (!f)
    {
        // Missing, there is nothing to read; anything else in its place is said.
        const int error = errno;
        struct stat info;
        const bool there = lstat(m_path, &info) == 0;
        if (!there && errno == ENOENT) return;
        const char* what = !there                                    ? nullptr
                           : S_ISLNK(info.st_mode)                   ? "a symbolic link stands in its place"
                           : S_ISDIR(info.st_mode)                   ? "it is a folder"
                           : !S_ISREG(info.st_mode)                  ? "it is not a regular file"
                           : m_ownFileOnly && info.st_uid != geteuid() ? "it is another user's file"
                                                                       : nullptr;
        m_readError = what ? YString(("Cannot read file \"" + std::string(m_path.ToChars()) + "\": " + what + ".").c_str())
                           : YFileOpenErrorText(m_path, false, error);
        return;
    }
    YCharPtrSet* current = nullptr;
    LineReader lines(f);
    int lineNumber = 0;
    while (lines.Next())
    {
        if (lines.IsContinuation()) continue;
        ++lineNumber;
        const char* text = lines.Text();
        const size_t length = lines.Interpreted();
        // A NUL byte would cut the line short of what it holds: it is not read, and said.
        if (std::memchr(text, '\0', lines.Length()))
        {
            m_unreadLines.push_back(lineNumber);
            continue;
        }
        if (std::strspn(text, " \t\r\n") >= length) continue;
        // A section that comes again continues the first, and the first line of a key wins, as in
        // a direct read; so what is dumped reads back the same.
        if (IsHeader(text, length))
        {
            const std::string name = SectionName(text, length);
            current = reinterpret_cast<YCharPtrSet*>(sections->Get(name.c_str()));
            if (current) continue;
            current = new (std::nothrow) YCharPtrSet(20);
            if (current) sections->Add(name.c_str(), reinterpret_cast<uintptr_t>(current));
            continue;
        }
        const char *keyBegin, *keyEnd;
        if (!current || !KeyBeforeEquals(text, length, keyBegin, keyEnd))
        {
            m_unreadLines.push_back(lineNumber);
            continue;
        }
        const std::string key(keyBegin, keyEnd);
        if (current->Get(key.c_str())) continue;
        const char* equals = static_cast<const char*>(std::memchr(text, '=', length));
        std::string value = ValueAfter(equals + 1, text + length);
        if (char* copy = CopyText(value.c_str())) current->Add(key.c_str(), reinterpret_cast<uintptr_t>(copy));
    }
    if (lines.Failed())
        m_readError = ("Cannot read file \"" + std::string(m_path.ToChars()) + "\" (" + YSystemErrorText(errno) + ").").c_str();
    std::fclose(f);
}

bool YConfigFile::Flush()
{
    if (!m_sections || !m_dirty) return true;
    if (!VirtualFileDump(m_sections)) return false;
    m_dirty = 0;
    return true;
}

bool YConfigFile::VirtualFileDump(YCharPtrSet* sections)
{
    m_writeError.Empty();
    if (!sections || !m_path.IsOK()) return false;
    YFileReplacer out;
    if (!OpenReplacement(out, true))
    {
        // The replacer words its own failure; one before it (the folder not opened) is worded here.
        const int error = errno;
        m_writeError = out.GetError() != 0 ? out.GetErrorText() : YFileOpenErrorText(m_path, true, error);
        return false;
    }
    for (int s = 0; s < sections->GetCount(); ++s)
    {
        const char* name = nullptr;
        auto* keys = reinterpret_cast<YCharPtrSet*>(sections->GetFromIndex(s, &name));
        if (s > 0) out.Write("\n");
        out.Write("[");
        out.Write(name);
        out.Write("]\n");
        for (int k = 0; keys && k < keys->GetCount(); ++k)
        {
            const char* key = nullptr;
            const char* value = reinterpret_cast<const char*>(keys->GetFromIndex(k, &key));
            out.Write(key);
            out.Write(" = ");
            out.Write(value);
            out.Write("\n");
        }
    }
    if (out.Commit()) return true;
    m_writeError = out.GetErrorText();
    return false;
}

const char* YConfigFile::VirtualFileGet(YCharPtrSet* sections, const char* section, const char* key,
                                        const char* defaultValue)
{
    if (!sections || !section || !key) return defaultValue;
    auto* keys = reinterpret_cast<YCharPtrSet*>(sections->Get(section));
    if (!keys) return defaultValue;
    const char* value = reinterpret_cast<const char*>(keys->Get(key));
    return value ? value : defaultValue;
}

bool YConfigFile::VirtualFileSet(YCharPtrSet* sections, const char* section, const char* key,
                                 const char* value)
{
    if (!sections || !Storable(section, key, value) || !LineFits(key, value, nullptr)) return false;
    const char* v = Str(value);
    auto* keys = reinterpret_cast<YCharPtrSet*>(sections->Get(section));
    if (!keys)
    {
        keys = new (std::nothrow) YCharPtrSet(20);
        if (!keys) return false;
        sections->Add(section, reinterpret_cast<uintptr_t>(keys));
    }
    int index = -1;
    if (char* old = reinterpret_cast<char*>(keys->Get(key, &index)))
    {
        size_t n = std::strlen(v) + 1;
        char* resized = std::strlen(old) + 1 == n ? old : static_cast<char*>(std::realloc(old, n));
        if (!resized) return false; // the old value stays
        std::memcpy(resized, v, n);
        (*keys)[index] = reinterpret_cast<uintptr_t>(resized);
        return true;
    }
    char* copy = CopyText(v);
    if (!copy) return false;
    keys->Add(key, reinterpret_cast<uintptr_t>(copy));
    return true;
}

void YConfigFile::VirtualFileClear(YCharPtrSet* sections)
{
    if (!sections) return;
    for (int s = 0; s < sections->GetCount(); ++s)
    {
        auto* keys = reinterpret_cast<YCharPtrSet*>(sections->GetFromIndex(s));
        if (!keys) continue;
        for (int k = 0; k < keys->GetCount(); ++k)
            std::free(reinterpret_cast<char*>(keys->GetFromIndex(k)));
        keys->Clear();
        delete keys;
    }
    sections->Clear();
}

} // namespace ryxsdk_600
