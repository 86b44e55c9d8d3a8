// YDir: enumerates the entries of one directory, and creates, empties and tests directories.
#pragma once

#include "foundation/ystringa.h"

#include <dirent.h>

namespace ryxsdk_600
{

class YDir
{
public:
    YDir() = default;
    ~YDir();
    YDir(const YDir&) = delete;
    YDir& operator=(const YDir&) = delete;

    // Opens the directory and reads its first entry; true when there was one. An old colon-style
    // path (a colon and no "/") loses its volume prefix up to the first colon, and a bare volume
    // opens "/"; any other path is taken as it is, since a colon is an ordinary file-name byte here.
    bool Open(const char* path);
    bool Next();
    void Close();
    // The current entry's name; "" without one.
    const char* Name() const;
    // True when the current entry is a directory (followed through links).
    bool GetType() const;
    // The text after the last dot of the current entry's name; "" without one.
    YString GetExt() const;
    const YString& GetPath() const { return m_path; }

    // Creates the directory (permissions 0770; failure, as for an existing one, is ignored) and opens it.
    bool Create(const char* path);
    // Removes every entry that is not a directory (links themselves, never their targets) and then
    // the directory; 0 when the directory was removed. A link given as the path is not followed:
    // nothing is removed and the result is -1.
    int Delete(const char* path);
    // True when the directory holds nothing but "." and "..", or cannot be opened.
    bool IsEmpty(const char* path);

private:
    YString m_path;
    DIR* m_stream = nullptr;
    dirent* m_entry = nullptr;
    int m_valid = 0;
};

} // namespace ryxsdk_600
