// Paths of this platform's files: "/" alone separates folders, and every other byte (a backslash,
// a colon) is a character of a name. For the names a caller gives of files on disk; the helpers of
// yhelpers.h also take a backslash for a separator, as the paths written in files by other
// platforms need.
#pragma once

#include "foundation/ystringa.h"

namespace ryxsdk_600
{

// The folder of the file: the text before its last "/" ("/" for a file of the root); "" when the
// name has no "/".
YString YPosixFolderOf(const char* path);
// The name after the last "/".
YString YPosixNameOf(const char* path);
// That name without its extension (from its last "."), as a take or a node is named after a file.
YString YPosixStemOf(const char* path);
// The path with the extension of its name (from the name's last ".") replaced by extension (given
// with its dot); a name without one gets extension appended.
YString YPosixChangeExtension(const char* path, const char* extension);
// The path when it starts with "/", else base + "/" + path; "." and empty components dropped and
// ".." taken back over the component before it (never above the root), as text.
YString YPosixFullPath(const char* base, const char* path);
// YPosixFullPath from the current folder; std::bad_alloc when there is no memory for the folder or
// the path ("" or a path left relative would name another file).
YString YPosixFullPathFromHere(const char* path);
// The path as it is reached from the folder: both made full from the current folder, then the
// folder's components that the path does not share climbed with ".." (names compared byte for byte,
// case included); a path ending in "/" keeps it, and the folder itself is "".
YString YPosixRelativePath(const char* folder, const char* path);

} // namespace ryxsdk_600
