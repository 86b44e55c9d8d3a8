// YRyx: state, opening and creating, the binary and ASCII headers, the header extension, sections
// with their footers and trailers, and the project data folder lookup.
#include "ryxfile/yryx.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/yhelpers.h"
#include "foundation/yposixpath.h"
#include "ryxfile/yryxformatconstants.h"

namespace ryxsdk_600
{

namespace
{
const char* const kErrorMessages[YRyx::eErrorCount] = {
    "File is corrupted",
    "File version is not supported yet",
    "File version is not supported anymore",
    "File not opened",
    "File not created",
    "Directory not created",
    "CRC check failed",
    "Section does not exist",
    "Operation canceled",
    "Count error",
    "Invalid data",
    "No space left on device",
    "Read error",
};

std::string Text(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}

uint32_t Load32(const unsigned char* bytes, bool bigEndian)
{
    return detail::LoadU32(bytes, bigEndian);
}

// The words of the ASCII version line, scanned as "%c %s %d%c%d%c%d %s %s" would (or the seven-item
// form without the revision), each word bounded by the line it comes from.
struct VersionLine
{
    char mark = 0;
    std::string name;
    uint32_t major = 0;
    char separator1 = 0;
    uint32_t minor = 0;
    char separator2 = '.';
    uint32_t revision = 0;
    std::string word1;
    std::string word2;
};

class LineScanner
{
public:
    explicit LineScanner(const char* text) : m_at(text) {}
    void SkipBlanks()
    {
        while (detail::IsCSpace(*m_at))
            ++m_at;
    }
    bool Char(char& c)
    {
        if (*m_at == '\0') return false;
        c = *m_at++;
        return true;
    }
    bool Word(std::string& word)
    {
        SkipBlanks();
        const char* start = m_at;
        while (*m_at != '\0' && !detail::IsCSpace(*m_at))
            ++m_at;
        word.assign(start, size_t(m_at - start));
        return m_at != start;
    }
    // "%d": blanks, a sign and digits, kept as the 32-bit pattern the C library would store.
    bool Number(uint32_t& value)
    {
        SkipBlanks();
        const char* p = m_at;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        if (*p < '0' || *p > '9') return false;
        uint64_t magnitude = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
            magnitude = magnitude > UINT32_MAX ? magnitude : magnitude * 10 + uint64_t(*p - '0');
        // Beyond the int range the value saturates, as strtol does.
        const int64_t saturated =
            negative ? (magnitude > uint64_t(INT32_MAX) + 1 ? INT32_MIN : -int64_t(magnitude))
                     : (magnitude > uint64_t(INT32_MAX) ? INT32_MAX : int64_t(magnitude));
        value = static_cast<uint32_t>(static_cast<int32_t>(saturated));
        m_at = p;
        return true;
    }

private:
    const char* m_at;
};

// The number of items the nine-item (withRevision) or seven-item form assigns: the scan stops at
// the first item that does not match.
int ScanVersionLine(const char* line, bool withRevision, VersionLine& out)
{
    LineScanner s(line);
    int items = 0;
    auto item = [&items](bool matched) { return matched && ++items > 0; };
    item(s.Char(out.mark)) && item(s.Word(out.name)) && item(s.Number(out.major)) && item(s.Char(out.separator1)) &&
        item(s.Number(out.minor)) &&
        (!withRevision || (item(s.Char(out.separator2)) && item(s.Number(out.revision)))) &&
        item(s.Word(out.word1)) && item(s.Word(out.word2));
    return items;
}
} // namespace

YRyx::YRyx() : m_error(kErrorMessages, eErrorCount)
{
    ProjectClear();
}

YRyx::~YRyx()
{
    ProjectClose();
}

// ---- state ----

void YRyx::ProjectClear()
{
    m_version = 6000;
    m_binary = m_byteSwapped = m_enciphered = false;
    m_openMode = eOpenRead;
    ProjectClearSection();
    DropKeptMainList();
    m_restoreSize = -1;
    m_restoreNullRecord = false;
    delete m_top; // owns the layers below it
    m_top = m_bottom = nullptr;
    std::free(m_stage);
    m_stage = nullptr;
    m_stageLength = 0;
    m_twin.Abandon();
    m_createFailed = false;
    m_discardCreated = false;
    m_targetPath.Empty();
    m_removeDataFolder = m_writeFailed = m_headerWritten = false;
    m_tooLarge.Empty();
    m_projectFolder.Empty();
    m_fullName.Empty();
    m_fileName.Empty();
    m_filePath.Empty();
    m_scratchPath.Empty();
    m_sectionStarts.Clear();
    m_sectionVersions.Clear();
    m_embeddedNames.Clear();
    m_extractedTargets.clear();
    m_takenNumbers.clear();
    m_generatedNames = 0;
}

void YRyx::ProjectReset()
{
    ProjectClose();
    m_notice.Empty();
    m_damage.Empty();
    m_outOfMemory = false;
    m_replacedCharacters = 0;
    m_replacedTexts.clear();
    m_replacedSeen.clear();
    m_topLevelRecords = 0;
    m_bottom = new (std::nothrow) YChainedFile(0, nullptr, YChainedFile::eClosed, true);
    m_top = m_bottom;
}

bool YRyx::ProjectClose()
{
    if (m_top != nullptr && m_top->IsOpened())
    {
        ProjectCloseSection();
        FlushStage();
        m_top->Close();
    }
    const bool placed = FinishTwin();
    ProjectClear();
    return placed;
}

bool YRyx::FinishTwin()
{
    // A create that made no file is no success either.
    if (m_twin.GetDescriptor() < 0) return !m_createFailed;
    // The bottom layer keeps a failed write-back or close reported after closing.
    if (m_bottom != nullptr && m_bottom->GetError() != 0) m_writeFailed = true;
    if (m_writeFailed) SetWriteError();
    // A misuse error (sticky, the writes after it skipped) does not keep the file out of place:
    // only a write that failed or a create that did not succeed does.
    const bool written = !m_writeFailed && m_headerWritten;
    if (m_discardCreated || !written)
    {
        m_twin.Abandon();
        return m_discardCreated;
    }
    // Had before the file is put in place: after it, nothing may fail for memory.
    YString older;
    try
    {
        if (m_removeDataFolder) older = OlderProjectFolder(m_targetPath);
    }
    catch (const std::bad_alloc&)
    {
        older.Invalidate();
    }
    if (!older.IsOK())
    {
        m_twin.Abandon();
        m_error.SetLastError(eFileNotCreated, "Not enough memory to put the file in place");
        return false;
    }
    if (!m_twin.Commit())
    {
        m_error.SetLastError(eFileNotCreated, m_twin.GetErrorText());
        return false;
    }
    if (m_removeDataFolder)
    {
        // The older version of the project kept in its data folder, and nothing else there.
        YString message;
        if (!RemoveOlderProjectVersion(older, message))
        {
            m_error.SetLastError(eFileNotCreated, message);
            return false;
        }
    }
    return true;
}

void YRyx::ProjectClearSection()
{
    if (m_sectionList != nullptr && m_sectionList != m_keptMainList) delete m_sectionList;
    if (m_keptMainList != nullptr) m_keptMainList->ResetPosition();
    m_sectionList = m_currentList = nullptr;
    m_currentSection = -1;
    m_writingSection = false;
    ForgetPassword();
    m_openFields = m_level = m_depth = m_asciiIndent = m_asciiLineLength = 0;
    m_rawRemaining = 0;
    for (PendingRecord& pending : m_pending)
        pending = {};
}

int YRyx::ProjectGetExtensionSectionCount() const
{
    return m_sectionStarts.GetCount() > 1 ? m_sectionStarts.GetCount() - 1 : 0;
}

int YRyx::ProjectGetSectionVersion(int index) const
{
    return m_sectionVersions.ValidateIndex(index) ? m_sectionVersions[index] : 0;
}

void YRyx::ProjectConvertVersionNumber(int version, int& major, int& minor, int& revision)
{
    major = version / 1000;
    minor = (version % 1000) / 100;
    revision = version % 100;
}

void YRyx::SetFileNames(const char* fullName, const char* path, const char* projectFolder, const char* fileName)
{
    m_fullName = fullName;
    m_filePath = path;
    m_projectFolder = projectFolder;
    m_fileName = fileName;
}

// ---- project folders ----

const char* YRyx::GetDirectory(bool create, const char* extension)
{
    m_scratchPath.Empty();
    if (m_fullName.IsEmpty()) return m_scratchPath; // a file in memory has no folders
    YString folder = YPosixChangeExtension(m_fullName, extension != nullptr ? extension : "");
    const unsigned length = folder.GetLen();
    if (length == 0 || folder[length - 1] != '/') folder += "/";
    m_scratchPath = folder;
    const int fd = YOpenFolder(folder, YFolderCheck::eOwn);
    if (fd >= 0)
    {
        close(fd);
        return m_scratchPath;
    }
    // A folder or link there that is not the user's own (another user could have planted it or
    // can write into it) is passed over as if absent; it cannot be made either.
    struct stat status;
    std::string entry = Text(folder);
    entry.pop_back();
    const bool taken = lstat(entry.c_str(), &status) == 0;
    if (taken && (S_ISDIR(status.st_mode) || S_ISLNK(status.st_mode)))
    {
        // Made just now by another session of the user's (importing the same file): the user's own.
        if (const int made = YOpenFolder(folder, YFolderCheck::eOwn); made >= 0)
        {
            close(made);
            return m_scratchPath;
        }
        NoteUnusedFolder(folder);
        m_scratchPath.Empty();
        return m_scratchPath;
    }
    if (!create)
    {
        m_scratchPath.Empty();
        return m_scratchPath;
    }
    // Closed to others' writes whatever the umask, so that it passes the check above.
    // One another session made meanwhile is as good as one made here: it is checked when it is opened.
    if (mkdir(folder, 0755) != 0)
    {
        const int error = errno;
        if (!(error == EEXIST && lstat(entry.c_str(), &status) == 0 && S_ISDIR(status.st_mode)))
            m_error.SetLastError(eDirectoryNotCreated,
                                 ("Unable to create directory " + Text(folder) + " (" + YSystemErrorText(error) + ")").c_str());
    }
    return m_scratchPath;
}

void YRyx::NoteUnusedFolder(const char* folder)
{
    if (!m_notice.IsEmpty()) return;
    m_notice = ("The folder " + Text(folder) +
                " was not used: it is a link, belongs to another user, or others can write to it")
                   .c_str();
}

// ---- opening ----

namespace
{
// False, with errno saying why (EISDIR for a folder, 0 for another kind that is no regular file),
// when the name is there and is no regular file: a folder opens for reading and then reads
// nothing, and a pipe would wait for a writer. A name that cannot be looked at is left to open.
bool RegularOrAbsent(int folderFd, const char* name)
{
    struct stat status;
    if (fstatat(folderFd, name, &status, 0) != 0 || S_ISREG(status.st_mode)) return true;
    errno = S_ISDIR(status.st_mode) ? EISDIR : 0;
    return false;
}
} // namespace

bool YRyx::OpenBottom(const char* path, EOpenMode& mode)
{
    // No file layer: there was no memory for one.
    m_openErrno = ENOMEM;
    if (m_bottom == nullptr) return false;
    m_openErrno = 0;
    if (!RegularOrAbsent(AT_FDCWD, path))
    {
        m_openErrno = errno;
        return false;
    }
    // Opened for reading only: a summary or an upgrade written in place opens it for writing then
    // (GainWriting), so a file read is never held open for writing.
    if (m_bottom->Open(path, "rb") != 0)
    {
        mode = faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0 ? eOpenReadWrite : eOpenRead;
        return true;
    }
    m_openErrno = errno;
    return false;
}

bool YRyx::OpenBottomAt(int folderFd, const char* name, const char* path, EOpenMode& mode)
{
    m_openErrno = ENOMEM;
    if (m_bottom == nullptr) return false;
    m_openErrno = 0;
    if (!RegularOrAbsent(folderFd, name))
    {
        m_openErrno = errno;
        return false;
    }
    const int fd = YOpenAt(folderFd, name, O_RDONLY | O_NOCTTY);
    if (fd >= 0 && m_bottom->OpenDescriptor(fd, path, "rb") != 0)
    {
        mode = faccessat(folderFd, name, W_OK, AT_EACCESS) == 0 ? eOpenReadWrite : eOpenRead;
        return true;
    }
    m_openErrno = errno;
    return false;
}

bool YRyx::ProjectOpen(const char* name, bool checkCRC, bool openMainSection, YRyxFileHeaderInfo* info)
{
    ProjectReset();
    // The file named is the file read. Only when nothing at all stands at a ".ryx" name is the
    // project kept in its data folder beside it read instead ("Project.txt", else "Project.bin"),
    // and the notice says so: a folder beside a file never takes the file's place.
    const YString fullName = name != nullptr ? name : "";
    m_fullName = fullName;
    struct stat status;
    const bool absent = !fullName.IsEmpty() && lstat(fullName, &status) != 0 && errno == ENOENT;
    const YString dataFolder =
        absent && TestFileExtension(fullName, "ryx") ? YString(GetDataDirectory(false)) : YString();
    // Read through the folder's descriptor, checked again, so that a folder swapped in since the
    // lookup is never read.
    const int folderFd = dataFolder.IsEmpty() ? -1 : YOpenFolder(dataFolder, YFolderCheck::eOwn);
    if (!dataFolder.IsEmpty() && folderFd < 0) NoteUnusedFolder(dataFolder);
    YString path = fullName;
    bool opened = false;
    if (folderFd >= 0)
    {
        for (const char* project : {"Project.txt", "Project.bin"})
        {
            struct stat entry;
            if (fstatat(folderFd, project, &entry, AT_SYMLINK_NOFOLLOW) != 0) continue;
            path = dataFolder + project;
            opened = OpenBottomAt(folderFd, project, path, m_openMode);
            break;
        }
        close(folderFd);
        if (opened)
        {
            SetFileNames(fullName, path, dataFolder, "Project");
            m_notice = ("The file " + Text(fullName) + " is not there: the project kept in its data folder, " +
                        Text(path) + ", was read")
                           .c_str();
        }
    }
    // No folder, or one without a project: the file named, which the error names when it fails.
    if (!opened && path == fullName)
    {
        SetFileNames(fullName, path, YPosixFolderOf(fullName), YPosixNameOf(fullName));
        opened = OpenBottom(path, m_openMode);
    }
    if (!opened)
    {
        m_error.SetLastError(eFileNotOpened, YFileOpenErrorText(path, false, m_openErrno));
        return false;
    }
    return ProjectReadHeader(true, checkCRC, openMainSection, info);
}

bool YRyx::ProjectOpen(void* buffer, unsigned size, bool checkCRC, bool openMainSection, YRyxFileHeaderInfo* info)
{
    ProjectReset();
    if (m_bottom == nullptr || m_bottom->Open(buffer, size) == 0)
    {
        m_error.SetLastError(eFileNotOpened, "Unable to open file ");
        return false;
    }
    m_openMode = eOpenReadWrite;
    return ProjectReadHeader(true, checkCRC, openMainSection, info);
}

bool YRyx::ProjectOpenDirect(const char* name, bool checkCRC, bool openMainSection, YRyxFileHeaderInfo* info)
{
    ProjectReset();
    const YString path = name != nullptr ? name : "";
    SetFileNames(path, path, YPosixFolderOf(path), YPosixNameOf(path));
    if (!OpenBottom(path, m_openMode))
    {
        m_error.SetLastError(eFileNotOpened, YFileOpenErrorText(path, false, m_openErrno));
        return false;
    }
    return ProjectReadHeader(false, checkCRC, openMainSection, info);
}

bool YRyx::BinaryReadHeader()
{
    if (m_top == nullptr || !m_top->IsOpened()) return false;
    const int start = m_top->GetPosition();
    unsigned char header[kRyxBinaryHeaderSize];
    const bool complete = m_top->Read(header, sizeof header) == sizeof header;
    // The magic text and its NUL, case ignored.
    bool magic = complete && header[kRyxBinaryMagicLength] == 0;
    for (int i = 0; magic && i < kRyxBinaryMagicLength; ++i)
        magic = YAsciiToLower(char(header[i])) == YAsciiToLower(kRyxBinaryMagic[i]);
    if (!magic)
    {
        m_top->SetPosition(start);
        return false;
    }
    m_binary = true;
    m_byteSwapped = header[22] != kRyxBigEndianOrderByte;
    m_version = static_cast<int32_t>(Load32(header + 23, BigEndian()));
    return true;
}

bool YRyx::StartsLikeHeader()
{
    if (m_top == nullptr || !m_top->IsOpened()) return false;
    const int start = m_top->GetPosition();
    char line[64] = {};
    const unsigned read = m_top->Read(line, unsigned(sizeof line - 1));
    m_top->SetPosition(start);
    if (read == 0) return false;
    std::string text(line, read);
    for (char& c : text)
        c = YAsciiToLower(c);
    std::string magic(kRyxBinaryMagic);
    magic = magic.substr(0, magic.find(' '));
    for (char& c : magic)
        c = YAsciiToLower(c);
    if (text.compare(0, magic.size(), magic) == 0) return true;
    const size_t first = text.find_first_not_of(" \t");
    text = text.substr(0, text.find_first_of("\r\n"));
    return first != std::string::npos && text[first] == ';' && text.find("project") != std::string::npos;
}

bool YRyx::AsciiReadHeader()
{
    if (m_top == nullptr || !m_top->IsOpened()) return false;
    const int start = m_top->GetPosition();
    char line[64] = {};
    const bool read = m_top->ReadString(line, sizeof line) != nullptr;
    m_top->SetPosition(start);
    if (!read) return false;
    VersionLine v;
    const bool nine = ScanVersionLine(line, true, v) == 9;
    if (!nine)
    {
        v = VersionLine();
        if (ScanVersionLine(line, false, v) != 7) return false;
    }
    if (v.mark != ';' || v.separator1 != '.' || v.separator2 != '.' || YAsciiCaseCompare(v.word1.c_str(), "project") != 0 ||
        YAsciiCaseCompare(v.word2.c_str(), "file") != 0)
        return false;
    m_binary = false;
    if (!nine && v.name == "Vantory")
    {
        struct Mapping
        {
            uint32_t major, minor;
            int32_t version;
        };
        static const Mapping kVantory[] = {{1, 5, 1000}, {2, 7, 2001}, {3, 0, 3000},
                                           {4, 0, 4000}, {4, 1, 4001}, {4, 5, 4050}};
        for (const Mapping& m : kVantory)
        {
            if (v.major == m.major && v.minor == m.minor)
            {
                m_version = m.version;
                return true;
            }
        }
    }
    // Held below 2^32 (the major is taken modulo 4294966), then kept within the int range.
    const uint64_t version = uint64_t(v.major % 4294966u) * 1000 + (v.minor % 10) * 100 + v.revision % 100;
    m_version = version > uint64_t(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(version);
    return true;
}

bool YRyx::ProjectReadHeader(bool headerRequired, bool checkCRC, bool openMainSection, YRyxFileHeaderInfo* info)
{
    if (info != nullptr) info->mCameraResolutionPresent = info->mCreationTimeStampPresent = 0;
    if (!BinaryReadHeader() && !AsciiReadHeader())
    {
        if (headerRequired)
        {
            const int here = m_top->GetPosition();
            m_top->Seek(ySeekEnd, 0);
            const bool empty = m_top->GetPosition() <= here;
            m_top->SetPosition(here);
            NoteParseFailure(empty ? "the file is empty" : "no binary or ASCII RYX header at offset 0", false);
            // Without anything of a header nothing shows it to be a RYX file: it is not called damaged.
            if (!empty && !StartsLikeHeader())
                m_error.SetLastError(eFileCorrupted, YRefusalText(YRefusal::eOtherKind, "RYX", Text(m_filePath).c_str(),
                                                                  "no binary or ASCII RYX header at offset 0"));
            return false;
        }
        m_binary = false;
        m_version = 1000;
    }
    // The header's own version counts as much as the one its extension gives: a file that says
    // it needs a newer reader in either place is refused.
    const int headerVersion = m_version;
    int position = m_top->GetPosition();
    if (!ProjectReadExtendedHeader(position, info)) return false;
    m_top->SetPosition(m_binary ? position : 0);
    if (RefuseNewerVersion(headerVersion) || RefuseNewerVersion(m_version)) return false;
    if (m_enciphered && !OpenCipherLayer(false, checkCRC)) return false;

    if (m_binary)
    {
        BinaryReadSectionPosition();
        // The main section's trailer may carry the version too.
        if (RefuseNewerVersion(m_sectionVersions[0])) return false;
    }
    else
    {
        m_sectionStarts.Clear();
        m_sectionVersions.Clear();
        AddSection(m_top->GetPosition(), m_version);
    }
    return !openMainSection || ProjectOpenMainSection();
}

bool YRyx::RefuseNewerVersion(int version)
{
    // Major 7 and above; a version that reads negative is no version this system knows either.
    if (uint32_t(version) / 1000 < 7) return false;
    int major, minor, revision;
    ProjectConvertVersionNumber(version, major, minor, revision);
    const std::string text = "RYX file version " + std::to_string(major) + "." + std::to_string(minor) + "." +
                             std::to_string(revision) + " is not supported in this product";
    m_error.SetLastError(eVersionNotSupportedYet, text.c_str());
    m_sectionVersions.Clear();
    YAppend(m_sectionVersions, version);
    return true;
}

void YRyx::AddSection(int start, int version)
{
    YAppend(m_sectionStarts, start);
    if (m_sectionVersions.Add(version) >= 0) return;
    // Both lists or neither: as a failed operator new.
    m_sectionStarts.RemoveLast();
    throw std::bad_alloc();
}

void YRyx::NoteParseFailure(const char* failure, bool damage, bool outOfMemory)
{
    // The flag goes with the failure a reader reports: the first damage, or a section's failure.
    if (!damage || m_damage.IsEmpty()) m_outOfMemory = outOfMemory;
    std::string text = outOfMemory ? "Not enough memory to read file" : "File is corrupted";
    if (!m_filePath.IsEmpty()) text += " " + Text(m_filePath);
    if (failure != nullptr && *failure != '\0') text += std::string(": ") + failure;
    m_error.SetLastError(eFileCorrupted, text.c_str());
    if (damage && m_damage.IsEmpty()) m_damage = text.c_str();
}

bool YRyx::ProjectReadExtendedHeader(int& position, YRyxFileHeaderInfo* info)
{
    YRyxFieldList list(m_top, m_top->GetPosition(), m_binary, BigEndian());
    int after = position;
    if (!list.SetPositionToFirstBlock("RYXHeaderExtension", after)) return true;
    if (!list.Parse())
    {
        NoteParseFailure(list.GetFailure(), false, list.IsOutOfMemory());
        return false;
    }
    position = after;
    // The field reads below address the extension's list.
    YRyxFieldList* saved = m_currentList;
    EnterList(&list);
    bool ok = true;
    const int headerVersion = FieldReadI("RYXHeaderVersion", 0);
    if (FieldReadBegin("RYXVersion"))
    {
        m_version = FieldReadI();
        FieldReadEnd();
    }
    if (m_binary)
    {
        const int type = FieldReadI("EncryptionType", 0);
        m_enciphered = type == 1;
        if (type != 0 && type != 1)
        {
            m_error.SetLastError(eVersionNotSupportedYet, "Encryption type is not supported");
            ok = false;
        }
    }
    // Enters a block of the extension, reads it, and leaves it; a block that fails to parse fails
    // the header.
    auto readBlock = [&](const char* name, auto&& read)
    {
        if (!FieldReadBegin(name) || !FieldReadIsBlock()) return;
        if (FieldReadBlockBegin())
            read();
        else
            ok = false;
        FieldReadBlockEnd();
        FieldReadEnd();
    };
    if (info != nullptr && headerVersion > 1000)
    {
        readBlock("CurrentCameraResolution",
                  [&]
                  {
                      info->mCameraName = FieldReadC("CameraName", "");
                      info->mCameraResolutionMode = FieldReadC("CameraResolutionMode", "");
                      info->mCameraResolutionW = FieldReadD("CameraResolutionW", 0.0);
                      info->mCameraResolutionH = FieldReadD("CameraResolutionH", 0.0);
                      info->mCameraResolutionPresent = 1;
                  });
    }
    if (info != nullptr && headerVersion > 1001)
    {
        readBlock("CreationTimeStamp",
                  [&]
                  {
                      if (FieldReadI("Version", 0) < 1000) return;
                      info->mYear = FieldReadI("Year", 0);
                      info->mMonth = FieldReadI("Month", 0);
                      info->mDay = FieldReadI("Day", 0);
                      info->mHour = FieldReadI("Hour", 0);
                      info->mMinute = FieldReadI("Minute", 0);
                      info->mSecond = FieldReadI("Second", 0);
                      info->mMillisecond = FieldReadI("Millisecond", 0);
                      info->mCreationTimeStampPresent = 1;
                  });
        info->mCreator = FieldReadC("Creator", "");
    }
    if (info != nullptr && headerVersion > 1002)
        readBlock("OtherFlags", [&] { info->mPLE = FieldReadI("FlagPLE", 0) == 1 ? 1 : 0; });
    m_currentList = saved;
    return ok;
}

void YRyx::BinaryReadSectionPosition()
{
    const int sectionZero = m_top->GetPosition();
    m_top->Seek(ySeekEnd, 0);
    int end = m_top->GetPosition();
    int mainVersion = m_version;
    // Collected from the last section back, then stored in file order.
    std::vector<int32_t> starts;
    std::vector<int32_t> versions;
    int start;
    int version;
    while (end > sectionZero && BinaryReadExtensionCode(end, start, version))
    {
        if (start == 0)
        {
            if (version != 0) mainVersion = version;
            break;
        }
        // A distance that wraps or reaches back to the main section's start ends the walk.
        if (start <= sectionZero || start >= end) break;
        starts.push_back(start);
        versions.push_back(version != 0 ? version : 4000);
        end = start;
    }
    m_sectionStarts.Clear();
    m_sectionVersions.Clear();
    m_sectionStarts.Reserve(int(starts.size()) + 1);
    m_sectionVersions.Reserve(int(starts.size()) + 1);
    AddSection(sectionZero, mainVersion);
    for (size_t i = starts.size(); i-- > 0;)
        AddSection(starts[i], versions[i]);
    m_top->SetPosition(sectionZero);
}

bool YRyx::BinaryReadExtensionCode(int end, int& start, int& version)
{
    const int trailer = (end & ~15) - kRyxTrailerSize - kRyxTrailerSignatureSize;
    if (trailer < 0) return false;
    unsigned char bytes[kRyxTrailerSize + kRyxTrailerSignatureSize];
    m_top->SetPosition(trailer);
    const bool complete = m_top->GetPosition() == trailer && m_top->Read(bytes, sizeof bytes) == sizeof bytes;
    m_top->SetPosition(end);
    if (!complete || std::memcmp(bytes + kRyxTrailerSize, kRyxTrailerSignature, kRyxTrailerSignatureSize) != 0)
        return false;
    const uint32_t distance = Load32(bytes, BigEndian());
    version = static_cast<int32_t>(Load32(bytes + 4, BigEndian()));
    // A distance larger than the trailer's offset would wrap: it names no section.
    start = distance == 0 ? 0 : distance > uint32_t(trailer) ? -1 : trailer - int(distance);
    return true;
}

// ---- sections ----

bool YRyx::ProjectOpenSection(int index)
{
    if (m_currentSection != -1 || m_top == nullptr || !m_top->IsOpened()) return false;
    if (index < 0 || index >= m_sectionStarts.GetCount())
    {
        m_error.SetLastErrorID(eSectionDoesNotExist);
        return false;
    }
    m_currentSection = index;
    if (index == 0 && m_mainListKept && m_keptMainList != nullptr)
    {
        m_sectionList = m_keptMainList;
        EnterList(m_keptMainList);
        // The main section's time becomes the creation time again, as when it was first opened.
        YRyxField* time = m_binary ? m_keptMainList->FindField("CreationTime") : nullptr;
        if (time != nullptr) SetCreationTime(time->GetInstance(0)->GetValueC(0, BigEndian()));
    }
    else
    {
        YRyxFieldList* list =
            new (std::nothrow) YRyxFieldList(m_top, m_sectionStarts[index], m_binary, BigEndian());
        m_sectionList = list;
        EnterList(list);
        // A section's records end before the next section starts.
        if (list != nullptr && index + 1 < m_sectionStarts.GetCount()) list->SetEndBound(m_sectionStarts[index + 1]);
        if (list == nullptr || !list->Parse() || (m_binary && !BinaryReadSectionHeader(index)))
        {
            const std::string failure =
                list == nullptr          ? "not enough memory for the section's records"
                : *list->GetFailure() != '\0' ? list->GetFailure()
                                             : "section " + std::to_string(index) + " at offset " +
                                                   std::to_string(m_sectionStarts[index]) +
                                                   " does not match its identity";
            const bool outOfMemory = list == nullptr || list->IsOutOfMemory();
            ProjectClearSection();
            NoteParseFailure(failure.c_str(), false, outOfMemory);
            return false;
        }
        if (index == 0)
        {
            delete m_keptMainList;
            m_keptMainList = list;
            m_mainListKept = true;
        }
    }
    m_writingSection = false;
    if (m_binary) BinaryReadSectionPassword();
    return true;
}

bool YRyx::BinaryReadSectionHeader(int index)
{
    YRyxFieldList* list = m_sectionList;
    const bool be = BigEndian();
    // The identity: "FileId" raw bytes, else the text of "Source"; fewer than 16 bytes name none
    // that could match, so the section is refused.
    unsigned char identity[16];
    bool hasIdentity = false;
    bool identityTooShort = false;
    if (YRyxField* field = list->FindField("FileId"))
    {
        int length = 0;
        const char* bytes = field->GetInstance(0)->GetValueR(0, be, &length);
        hasIdentity = true;
        identityTooShort = bytes == nullptr || length < 16;
        if (!identityTooShort) std::memcpy(identity, bytes, 16);
    }
    else if (YRyxField* source = list->FindField("Source"))
    {
        const char* text = source->GetInstance(0)->GetValueC(0, be);
        hasIdentity = true;
        identityTooShort = std::strlen(text) < 16;
        if (!identityTooShort) std::memcpy(identity, text, 16);
    }
    bool hasCreationTime = false;
    if (YRyxField* time = list->FindField("CreationTime"))
    {
        SetCreationTime(time->GetInstance(0)->GetValueC(0, be));
        hasCreationTime = true;
    }
    const int listEnd = list->GetEndOffset();
    unsigned char check[16];
    const int here = m_top->GetPosition();
    m_top->SetPosition(listEnd);
    const bool checkRead = m_top->GetPosition() == listEnd && m_top->Read(check, sizeof check) == sizeof check;
    m_top->SetPosition(here);

    if (hasIdentity && hasCreationTime) return !identityTooShort && checkRead && TestSourceCheck(check, identity);
    if (hasIdentity || hasCreationTime) return false;
    if (index + 1 < m_sectionStarts.GetCount()) return true;
    // An old file without identity: accepted unless something follows its last list.
    m_top->Seek(ySeekEnd, 0);
    const int fileEnd = m_top->GetPosition();
    m_top->SetPosition(here);
    return fileEnd <= listEnd;
}

void YRyx::ProjectCloseSection()
{
    if (m_currentSection == -1) return;
    const bool upgrading = !m_writingSection && BeginOldFileUpgrade();
    if (m_writingSection)
    {
        CloseOpenBlocks();
        if (m_binary && m_top != nullptr && m_top->IsOpened())
        {
            BinaryCloseFieldList();
            BinaryWriteSectionFooter();
        }
        EndInPlaceWrite(true);
    }
    ProjectClearSection();
    // Parsed again when next opened, with the identity it has now.
    if (upgrading) DropKeptMainList();
}

void YRyx::CloseOpenBlocks()
{
    if (m_depth == 0 && m_level == 0 && m_rawRemaining == 0) return;
    CheckRawComplete();
    if (m_depth != 0 && GetLastErrorID() == -1) m_error.SetLastError(eInvalidData, "Write field error : block not closed");
    while (m_binary && m_level > 0)
    {
        BinaryCloseFieldList();
        --m_level;
    }
    // ASCII: the closing braces, written even after the error so that the file stays balanced.
    while (!m_binary && m_depth > 0 && m_top != nullptr && m_top->IsOpened())
    {
        --m_depth;
        WriteBytes("\n", 1);
        AsciiWriteIndent();
        WriteBytes("}", 1);
    }
    m_depth = 0;
}

bool YRyx::BinaryWriteExtensionCode(int sectionStart, int version)
{
    static const unsigned char kZeros[kRyxTrailerSize] = {};
    const int position = WritePosition();
    if (position < 0) return FailWrite(); // past the 32-bit range
    const int padding = 16 - position % 16;
    if (!WriteBytes(kZeros, unsigned(padding))) return false;
    const int trailer = position + padding;
    const uint32_t distance = sectionStart != 0 && sectionStart < position ? uint32_t(trailer - sectionStart) : 0;
    return WriteU32(distance) && WriteU32(uint32_t(version)) && WriteBytes(kZeros, kRyxTrailerSize - 8) &&
           WriteBytes(kRyxTrailerSignature, kRyxTrailerSignatureSize);
}

void YRyx::BinaryWriteSectionFooter()
{
    unsigned char check[16];
    CreateSourceCheck(check);
    if (!WriteBytes(check, sizeof check)) return;
    const int section = m_currentSection >= 0 ? m_currentSection : 0;
    BinaryWriteExtensionCode(section == 0 ? 0 : m_sectionStarts[section], SectionVersion());
}

int YRyx::SectionVersion() const
{
    return m_sectionVersions.ValidateIndex(m_currentSection) ? m_sectionVersions[m_currentSection] : m_version;
}

// ---- creating ----

bool YRyx::ProjectCreate(const char* name, bool binary, bool enciphered, YRyxFileHeaderInfo* info)
{
    return Create(name, binary, enciphered, info, false);
}

bool YRyx::ProjectCreateDirect(const char* name, bool binary, bool enciphered, YRyxFileHeaderInfo* info)
{
    return Create(name, binary, enciphered, info, true);
}

bool YRyx::Create(const char* name, bool binary, bool enciphered, YRyxFileHeaderInfo* info, bool direct)
{
    ProjectReset();
    if (!direct) m_creationTime = CurrentLocalTime();
    m_binary = binary;
    m_enciphered = binary && enciphered;
    if (info != nullptr && info->mFileVersion != 6000 && info->mFileVersion != 5800) info->mFileVersion = 6000;
    m_version = info != nullptr ? info->mFileVersion : 6000;

    // The file named, as named: an extension added would replace a file the caller did not name.
    const YString target = name != nullptr ? name : "";
    const YString folder = YPosixFolderOf(target);
    SetFileNames(target, target, folder, YPosixNameOf(target));

    // The file is written beside the target, through the descriptor that created it (never
    // opened again by name), and put in its place by ProjectClose: through the one replacer of
    // files, which refuses a folder, a read-only file and one of several hard links, and follows
    // a link to the file it names.
    errno = 0;
    const bool made = m_twin.Open(target);
    m_openErrno = made ? 0 : errno;
    m_createFailed = !made;
    if (made)
    {
        m_targetPath = target;
        // Only a ".ryx" file owns the data folder of its stem.
        m_removeDataFolder = !direct && TestFileExtension(target, "ryx");
        const int fd = fcntl(m_twin.GetDescriptor(), F_DUPFD_CLOEXEC, 3);
        errno = 0;
        const bool opened = fd >= 0 && m_bottom != nullptr &&
                            m_bottom->OpenDescriptor(fd, target, binary ? "w+b" : "w+t") != 0;
        if (fd >= 0 && m_bottom == nullptr) close(fd);
        // The file was made: what the layers over it could not do, they could not for want of
        // memory (their buffers) unless the system said otherwise.
        if (!opened) m_openErrno = errno != 0 ? errno : ENOMEM;
    }
    m_openMode = eOpenCreated;
    return ProjectWriteHeader(info);
}

bool YRyx::ProjectWriteHeader(YRyxFileHeaderInfo* info)
{
    if (m_top == nullptr || !m_top->IsOpened())
    {
        m_error.SetLastError(eFileNotCreated, m_createFailed ? m_twin.GetErrorText()
                                                             : YFileOpenErrorText(m_filePath, true, m_openErrno));
        return false;
    }
    if (!CanWrite()) return false;
    if (m_binary)
    {
        unsigned char header[kRyxBinaryHeaderSize] = {};
        std::memcpy(header, kRyxBinaryMagic, kRyxBinaryMagicLength);
        header[21] = kRyxBinaryMarkByte;
        header[22] = kRyxBigEndianOrderByte;
        m_byteSwapped = false;
        WriteBytes(header, 23);
        WriteU32(m_version < 6000 ? kRyxOldHeaderVersion : uint32_t(m_version));
    }
    else
    {
        int major, minor, revision;
        ProjectConvertVersionNumber(m_version, major, minor, revision);
        const std::string first = " RYX " + std::to_string(major) + "." + std::to_string(minor) + "." +
                                  std::to_string(revision) + " project file";
        WriteComments(first.c_str());
        WriteComments(kRyxAsciiNoticeLine1);
        WriteComments(kRyxAsciiNoticeLine2);
        WriteComments((" " + std::string(kRyxAsciiRuleLength, '-')).c_str());
        WriteComments("");
    }
    m_writingSection = true;
    m_sectionStarts.Clear();
    m_sectionVersions.Clear();
    m_currentSection = 0;
    ProjectWriteExtendedHeader(info);
    if (m_enciphered)
    {
        BinaryCloseFieldList();
        m_pending[0] = {};
        if (!OpenCipherLayer(true, false)) return false;
    }
    if (GetLastErrorID() != -1) return false;
    AddSection(WritePosition(), m_version);
    m_headerWritten = ProjectWriteSectionHeader();
    return m_headerWritten;
}

void YRyx::ProjectWriteExtendedHeader(YRyxFileHeaderInfo* info)
{
    auto writeI = [this](const char* name, int value)
    {
        FieldWriteBegin(name);
        FieldWriteI(value);
        FieldWriteEnd();
    };
    FieldWriteBegin("RYXHeaderExtension");
    FieldWriteBlockBegin();
    writeI("RYXHeaderVersion", 1003);
    writeI("RYXVersion", m_version);
    if (m_binary) writeI("EncryptionType", m_enciphered ? 1 : 0);
    if (info != nullptr && info->mCameraResolutionPresent != 0 && !info->mCameraResolutionMode.IsEmpty())
    {
        FieldWriteBegin("CurrentCameraResolution");
        FieldWriteBlockBegin();
        FieldWriteBegin("CameraName");
        FieldWriteC(info->mCameraName);
        FieldWriteEnd();
        FieldWriteBegin("CameraResolutionMode");
        FieldWriteC(info->mCameraResolutionMode);
        FieldWriteEnd();
        FieldWriteBegin("CameraResolutionW");
        FieldWriteD(info->mCameraResolutionW);
        FieldWriteEnd();
        FieldWriteBegin("CameraResolutionH");
        FieldWriteD(info->mCameraResolutionH);
        FieldWriteEnd();
        FieldWriteBlockEnd();
        FieldWriteEnd();
    }
    FieldWriteBegin("CreationTimeStamp");
    FieldWriteBlockBegin();
    writeI("Version", 1000);
    writeI("Year", m_creationTime.year);
    writeI("Month", m_creationTime.month);
    writeI("Day", m_creationTime.day);
    writeI("Hour", m_creationTime.hour);
    writeI("Minute", m_creationTime.minute);
    writeI("Second", m_creationTime.second);
    writeI("Millisecond", m_creationTime.millisecond);
    FieldWriteBlockEnd();
    FieldWriteEnd();
    FieldWriteBegin("Creator");
    FieldWriteC(kRyxCreator);
    FieldWriteEnd();
    FieldWriteBegin("OtherFlags");
    FieldWriteBlockBegin();
    writeI("FlagPLE", 0);
    FieldWriteBlockEnd();
    FieldWriteEnd();
    FieldWriteBlockEnd();
    FieldWriteEnd();
}

} // namespace ryxsdk_600
