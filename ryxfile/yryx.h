// YRyx: the RYX file object. Opens and creates RYX files in the binary and ASCII encodings (headers,
// version rules, header extension, sections with their footers and trailers), writes and reads
// their fields, and keeps each binary section's identity. Binary files may carry extension sections,
// a password and a cipher. YRyxFileHeaderInfo: what a reader learns from the header and a writer
// passes to it.
//
// The cipher and the password are obfuscation, not protection: an enciphered file carries its own
// key in its key block, and the password is kept in the file scrambled with a fixed text, so anyone
// who holds the file and knows the format can undo both. They keep content from casual reading and
// make a reader ask for the password; nothing more.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/yarrayul.h"
#include "foundation/ycharptrseta.h"
#include "foundation/yerror.h"
#include "foundation/yhelpers.h"
#include "foundation/ystringa.h"
#include "foundation/ysystemtime.h"
#include "foundation/ytime.h"
#include "ryxfile/ychainedfile.h"
#include "ryxfile/yryxfieldlist.h"

namespace ryxsdk_600
{

struct YRyxFileHeaderInfo
{
    uint32_t mCameraResolutionPresent = 0;
    YString mCameraName;
    YString mCameraResolutionMode;
    double mCameraResolutionW = 0.0;
    double mCameraResolutionH = 0.0;
    uint32_t mCreationTimeStampPresent = 0;
    int32_t mYear = 0;
    int32_t mMonth = 0;
    int32_t mDay = 0;
    int32_t mHour = 0;
    int32_t mMinute = 0;
    int32_t mSecond = 0;
    int32_t mMillisecond = 0;
    YString mCreator;
    // A writer asks for 6000 or 5800; any other value is written as 6000.
    int32_t mFileVersion = 6000;
    uint32_t mPLE = 0;
};

class YRyx
{
public:
    enum EError : int
    {
        eFileCorrupted = 0,
        eVersionNotSupportedYet = 1,
        eVersionNotSupportedAnymore = 2,
        eFileNotOpened = 3,
        eFileNotCreated = 4,
        eDirectoryNotCreated = 5,
        eCRCCheckFailed = 6,
        eSectionDoesNotExist = 7,
        eOperationCanceled = 8,
        eCountError = 9,
        eInvalidData = 10,
        eNoSpaceLeftOnDevice = 11,
        eReadError = 12,
        eErrorCount
    };

    // An opened file is held for reading only; eOpenReadWrite says that the user may write it, and
    // it is opened for writing only when something is written in place.
    enum EOpenMode : int32_t
    {
        eOpenRead = 0,
        eOpenCreated = 1,
        eOpenReadWrite = 2
    };

    // Binary blocks nest at most this deep (levels 0 to kMaxLevels - 1).
    static constexpr int kMaxLevels = 200;
    // ASCII values wrap once a line passes this many columns.
    static constexpr int kAsciiWrapColumn = 120;

    YRyx();
    // Closes the file (a created file is put in place only when every write succeeded).
    virtual ~YRyx();
    YRyx(const YRyx&) = delete;
    YRyx& operator=(const YRyx&) = delete;

    // ---- state ----
    // Forgets the file without closing it: the layers are destroyed and a created file's twin
    // removed. The error is kept.
    void ProjectClear();
    void ProjectReset();
    // Closes the open section and the file. For a created file the written twin replaces the
    // target only when the create succeeded and every write, the section's end and the close went
    // through; otherwise the twin is removed, the user's file stays, and the result is false
    // (error 11 for a failed write or close, 4 when no twin could be made or put in place, also
    // when something else took the twin's name meanwhile).
    bool ProjectClose();
    // A created file that is not to replace its target: closing removes the twin, leaves the
    // user's file as it was and succeeds.
    void ProjectDiscardCreated() { m_discardCreated = true; }
    YError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetLastErrorID(); }
    const char* GetLastErrorString() const { return m_error.GetLastErrorString(); }
    const char* GetFilename() const { return m_fileName; }
    int GetVersion() const { return m_version; }
    bool IsBinary() const { return m_binary; }
    bool IsEnciphered() const { return m_enciphered; }
    int GetOpenMode() const { return m_openMode; }
    // What the file object says without failing: a folder beside the file that it passed over
    // (a link, another user's, or one others can write to), said once per open or create; ""
    // when there is nothing to say.
    const char* GetNotice() const { return m_notice; }
    // The first damage a read of this open file met (a block whose records did not parse, or that
    // nests too deep), with the file and the place; "" when none. Readers that go on past a block
    // that fails to open ask this before they call the read a success.
    const char* GetReadDamage() const { return m_damage; }
    // The last list that did not parse (a section's, a block's, or the header's) failed for want of
    // memory, not for damage: a reader reports it as memory.
    bool IsOutOfMemory() const { return m_outOfMemory; }
    // Damage a reader found in what it read (records that contradict each other): kept as the
    // read's damage, "File is corrupted", the file and the failure, as a block that does not open.
    void NoteReadDamage(const char* failure) { NoteParseFailure(failure, true); }
    // Where the list field reads address starts, for a failure: "line N" of an ASCII file,
    // "offset N" of a binary one; "" with no section open.
    std::string FieldReadPlace();
    // How many '"', line feeds and carriage returns of ASCII names and texts were written as '\''
    // and blanks since the file was opened or created (the format has no escape for them).
    int GetReplacedCharacterCount() const { return m_replacedCharacters; }
    // Each text of those, in the order first written, once: the record it was a value of and the
    // text as the scene held it.
    const std::vector<std::pair<std::string, std::string>>& GetReplacedTexts() const { return m_replacedTexts; }
    // How many records were begun at the top level of a section (outside every block) since the
    // file was opened or created, the file's own header records included.
    int GetTopLevelRecordCount() const { return m_topLevelRecords; }

    // ---- opening and creating ----
    // The file named (no extension is added; a backslash is a character of the name). Only when
    // nothing stands at a ".ryx" name is the project kept in its data folder read in its place
    // (when that folder is the user's own, GetDirectory), the notice naming the file read. The
    // header is required.
    bool ProjectOpen(const char* name, bool checkCRC, bool openMainSection, YRyxFileHeaderInfo* info);
    // A file in the caller's memory, which must outlive the file object's use of it.
    bool ProjectOpen(void* buffer, unsigned size, bool checkCRC, bool openMainSection,
                     YRyxFileHeaderInfo* info);
    // Exactly the named file; a file without a header reads as ASCII version 1000.
    bool ProjectOpenDirect(const char* name, bool checkCRC, bool openMainSection, YRyxFileHeaderInfo* info);
    // Writes into a new file beside the target (the name as given, no extension added), which
    // ProjectClose puts in place; for a ".ryx" target, the older version of the project in its data
    // folder goes then (RemoveOlderProjectVersion). The main section is open for writing on success.
    bool ProjectCreate(const char* name, bool binary, bool enciphered, YRyxFileHeaderInfo* info);
    // The name exactly as given, the creation time kept, no data folder removed.
    bool ProjectCreateDirect(const char* name, bool binary, bool enciphered, YRyxFileHeaderInfo* info);

    // ---- sections ----
    bool ProjectOpenMainSection() { return ProjectOpenSection(0); }
    bool ProjectOpenExtensionSection(int index) { return ProjectOpenSection(index + 1); }
    bool ProjectOpenSection(int index);
    void ProjectCloseSection();
    int ProjectGetExtensionSectionCount() const;
    int ProjectGetSectionVersion(int index) const;
    // The index of the open section (0 the main section), -1 when none is open.
    int ProjectGetCurrentSection() const { return m_currentSection; }
    static void ProjectConvertVersionNumber(int version, int& major, int& minor, int& revision);

    // ---- extension sections (binary files) ----
    // Starts a section after the last one, open for writing, stamped with the creation time: at
    // the end of a created file (its main section closed), or at the end of a plain file opened
    // for reading and writing. There an old file without trailers gets its main section's trailer
    // first, and with replaceLast the last extension section is cut off and replaced. A write into
    // an opened file that does not go through is cut back when the section closes, so the file
    // reads as its earlier sections (error 11).
    bool ProjectCreateExtensionSection(bool replaceLast);
    // Cuts the last extension section off a plain binary file opened for reading and writing.
    bool ProjectRemoveLastExtensionSection();
    // The whole-file CRC check of an enciphered binary file that is opened (error 6 when it
    // fails); true for every other file. The system never writes such a CRC: only callers that
    // ask get the check.
    bool CheckCRC();

    // ---- password (binary files) ----
    // Writes the scrambled password ("NodeId") into the section being written and marks it
    // protected. Only in the section's top-level list, with no field open: false, and nothing
    // written, inside a block, in an ASCII file, when already protected or without a password.
    bool WritePassword(const char* password);
    // Whether WritePassword could write one where the file stands now.
    bool CanTakePassword() const;
    // True when the open section is not protected, or when the password is the one stored (then
    // the section is no longer protected, and the record's value in the parsed section is wiped;
    // the section is protected again when next opened). Compared in constant time; never logged
    // or kept.
    bool CheckPassword(const char* password);
    bool IsPasswordProtected() const { return m_passwordProtected; }
    // Takes the stored password of the section being read: "NodeId", else "Param2a".
    void BinaryReadSectionPassword();
    // The password scramble and its inverse, byte for byte (a scrambled byte may be 0). The empty
    // password scrambles to one byte, which unscrambles to the empty password again.
    static void EncryptPasswordV1(std::string_view in, std::string& out);
    static void DecryptPasswordV1(std::string_view in, std::string& out);

    // ---- project folders ----
    // The full name with its extension replaced (".ryd", ".rym") and a "/" added: the text when
    // that folder exists; otherwise "" without create, or the text after making the folder
    // (error 5 when that fails). A folder there that is a link, another user's, or writable by
    // group or others is taken as absent and cannot be made: "" (and the notice says so). Valid
    // until the next path operation.
    const char* GetDirectory(bool create, const char* extension);
    const char* GetDataDirectory(bool create) { return GetDirectory(create, ".ryd"); }
    const char* GetMediaDirectory(bool create) { return GetDirectory(create, ".rym"); }
    // Paths against the project folder: a folder's or a file's path relative to it, and a path
    // made absolute from it (one that starts with '/' stays). Valid until the next path operation.
    const char* GetRelativePath(const char* folder);
    const char* GetRelativeFilePath(const char* file);
    const char* GetFullPath(const char* path);
    const char* GetFullFilePath(const char* path);

    // ---- embedded media (yryxmedia.cpp) ----
    // Sources larger than this are refused: a raw value counts its bytes in a signed 32-bit word.
    static constexpr int64_t kMaxEmbeddedSize = 0x7FFFFFFF;
    // No file grows past this: every position of a file is a signed 32-bit offset.
    static constexpr int64_t kMaxFileSize = 0x7FFFFFFF;
    // Binary files: the content of the regular file named fileName (else relativeFileName) as the
    // next raw value of the open field, once per source and file (case ignored; a source embedded
    // before writes nothing and gives true). False when nothing opens or a write fails; a source
    // that gives fewer bytes than its size sets error 11, and one larger than kMaxEmbeddedSize
    // fails the write too (error 11, the source and its size named): the file would lack it.
    bool FieldWriteEmbeddedFile(YString fileName, YString relativeFileName);
    // The same for a source the caller opened and judged (YOpenMediaFile): the content of the
    // descriptor, from offset 0, embedded once under fileName. The descriptor stays the caller's.
    bool FieldWriteEmbeddedDescriptor(int fd, const YString& fileName);
    // Extracts the next raw value of the current field into the folder given, else the media
    // folder beside the file, else a private temporary folder; the file name becomes the path of
    // the file used and the relative name its path relative to the project folder. Files are only
    // ever created, whole before they take their name: a name on disk that holds the value whole (an
    // earlier read's copy) is used again, and one that is taken otherwise, on disk or by an earlier
    // extraction, moves to a numbered subfolder. extracted (when given) tells whether this call wrote
    // the file.
    virtual bool FieldReadEmbeddedFile(YString& fileName, YString& relativeFileName, const char* folder,
                                       bool* extracted);
    // folder + name, or folder + N + "/" + name for the first N from 1 whose path is neither an
    // embedded name nor an entry on disk (nor behind a subfolder that is no real folder); with
    // createFolder, the numbered subfolder is made.
    void GetUnusedEmbeddedName(YString& folder, YString& name, YString& outPath, bool createFolder);

    // ---- saving through a ".tmp" twin ----
    // The name with ".ryx" (unless it has that extension, case ignored), then ".tmp" in place of
    // the extension. One text per thread, valid until the thread's next call.
    static const char* GetTmpProjectName(const char* name);
    // Puts the ".tmp" twin of name in place of the file with one rename over it, then removes the
    // older version of the project from its data folder (RemoveOlderProjectVersion). 0 on success;
    // 1 with the reason in message (when given).
    static int SwapFromTmpProject(const char* name, YString* message);

    // ---- tests only ----
    // While pinned, every file created takes this creation time in place of the clock, and every
    // key block of an enciphered file is drawn from the seed in place of the system's random
    // source, so that two writes of the same content give the same bytes. Process-wide, off until
    // a test pins; UnpinForTests turns it off again.
    static void PinForTests(const yLocalTime& creationTime, uint32_t keySeed);
    static void UnpinForTests();
    // Limits below kMaxFileSize and kMaxEmbeddedSize that writes and embedded sources are held to
    // in their place, so that tests meet those limits with small files; 0 keeps the format's own.
    // Process-wide.
    static void LimitSizesForTests(int64_t fileBytes, int64_t embeddedBytes);

    // ---- creation time and section identity ----
    YString GetCreationTime() const;
    // "%d-%d-%d %d:%d:%d:%d"; the fields after the first one that does not scan keep their values.
    void SetCreationTime(const char* text);
    const yLocalTime& GetCreationTimeFields() const { return m_creationTime; }
    void SetCreationTimeFields(const yLocalTime& time) { m_creationTime = time; }
    // The 16 digits of the creation time; each field is taken modulo its width (a year of 12345
    // gives "2345") so that the text always has 16 characters. key gets no terminator.
    void GetKeyText(char key[16]) const;
    static void EncryptSourceCheck(unsigned char block[16], const unsigned char key[16]);
    static void DecryptSourceCheck(unsigned char block[16], const unsigned char key[16]);
    // The source check of the current creation time.
    void CreateSourceCheck(unsigned char check[16]) const;
    // The identity ("FileId") of the current creation time.
    void CreateIdentity(unsigned char identity[16]) const;
    bool TestSourceCheck(const unsigned char check[16], const unsigned char identity[16]) const;
    // "FileId" (binary), "CreationTime" and "Creator"; true when no error is set.
    bool ProjectWriteSectionHeader();

    // ---- field writing ----
    void FieldWriteBegin(const char* name);
    void FieldWriteCH(char value);
    void FieldWriteC(const char* text);
    // FieldWriteBegin, then FieldWriteC of each text: the same bytes, short texts of a binary file
    // written at once.
    void FieldWriteBeginWithTexts(const char* name, const char* const* texts, int count);
    // The values of one record gathered in memory, as the FieldWrite calls would write them to the
    // file it was made for (its encoding, byte order and section version, taken when made).
    class RecordValues
    {
    public:
        explicit RecordValues(const YRyx& file);
        RecordValues(const RecordValues&) = delete;
        RecordValues& operator=(const RecordValues&) = delete;
        void Text(const char* text); // FieldWriteC
        void Int(int32_t value);     // FieldWriteI
        void Double(double value);   // FieldWriteD
        void Time(YTime time);       // FieldWriteT
        // Empty again, for the next record of the same file and section (inline: a write clears a
        // record's values for every record it writes).
        void Clear()
        {
            m_size = 0;
            m_count = 0;
            m_refused = nullptr;
            if (m_replaced != 0) ClearReplaced();
        }

    private:
        friend class YRyx;
        // The texts replaced in the values written, and their count, forgotten.
        void ClearReplaced();
        // Room for bytes more at the end; null once a value was refused.
        unsigned char* Append(size_t bytes);
        void Number(char type, uint64_t bits, int bytes);
        // ASCII values, each stored with the separator that precedes all but a record's first: a
        // number as ",text", a text cleaned as ", \"text\"" (a cleaned text holds no quote, so the
        // values can be told apart again when written).
        void AsciiNumber(const char* text, size_t length);
        void AsciiText(const char* text, size_t length);
        bool m_binary;
        bool m_swap;
        bool m_bigEndian;
        bool m_ticks;
        int m_count = 0;
        // The error of the first value refused (FieldWriteC's); the values after it are dropped,
        // as a file with an error writes none.
        const char* m_refused = nullptr;
        // ASCII: characters the texts had replaced, and those texts as given.
        int m_replaced = 0;
        std::vector<std::string> m_replacedTexts;
        size_t m_size = 0;
        size_t m_capacity;
        std::unique_ptr<unsigned char[]> m_heap;
        unsigned char m_inline[256];
    };
    // FieldWriteBegin(name), the values, FieldWriteEnd; the same bytes and errors, the values in one
    // write. The values were gathered for this file.
    void WriteRecord(const char* name, const RecordValues& values)
    {
        if (m_binary)
            BinaryWriteRecord(name, values);
        else
            AsciiWriteRecord(name, values);
    }
    // WriteRecord of a binary file; nothing in an ASCII one.
    void BinaryWriteRecord(const char* name, const RecordValues& values);
    void FieldWriteI(int32_t value);
    void FieldWriteLL(int64_t value);
    void FieldWriteF(float value);
    void FieldWriteD(double value);
    void FieldWriteR(const void* buffer, int length);
    void FieldWriteT(YTime time);
    void FieldWriteTS(YTimeSpan span);
    bool BinaryWriteRawSize(int length);
    bool BinaryWriteRawBlock(const void* buffer, int length);
    void FieldWriteEnd();
    void FieldWriteBlockBegin();
    void FieldWriteBlockEnd();
    void FieldWriteObjectBegin(const char* name, const char* objectName, const char* type);
    void FieldWriteObjectEnd();
    void WriteComments(const char* text);
    void BinaryCompleteLastField(int endOffset);
    void BinaryCloseFieldList();

    // ---- field reading ----
    void FieldReadResetPosition();
    int FieldGetCount() const;
    const char* FieldGetName(int index) const;
    int FieldGetInstanceCount(const char* name) const;
    // The index of the field of that name in the current list (for FieldReadBegin(index,
    // instance)), -1 when there is none.
    int FieldGetIndex(const char* name) const;
    bool FieldReadBegin(const char* name);
    bool FieldReadBegin(const char* name, int instance);
    bool FieldReadBegin(int fieldIndex, int instance);
    void FieldReadEnd();
    bool FieldReadIsBlock() const;
    bool FieldReadBlockBegin();
    void FieldReadBlockEnd();
    int FieldReadGetCount() const;
    int FieldReadGetRemain() const;
    char FieldReadGetType() const;
    char FieldReadCH();
    const char* FieldReadC();
    int32_t FieldReadI();
    int64_t FieldReadLL();
    float FieldReadF();
    double FieldReadD();
    const char* FieldReadR(int& length);
    YTime FieldReadT();
    YTimeSpan FieldReadTS();
    char FieldReadCH(const char* name, char defaultValue);
    const char* FieldReadC(const char* name, const char* defaultValue);
    int32_t FieldReadI(const char* name, int32_t defaultValue);
    int64_t FieldReadLL(const char* name, int64_t defaultValue);
    float FieldReadF(const char* name, float defaultValue);
    double FieldReadD(const char* name, double defaultValue);
    const char* FieldReadR(const char* name, int& length);
    YTime FieldReadT(const char* name);
    YTimeSpan FieldReadTS(const char* name);
    bool FieldReadFn(const char* name, float* values, const float* defaults, int count);
    bool FieldReadDn(const char* name, double* values, const double* defaults, int count);

    // The values of the selected field read in one run (a curve's keys, a record's texts), each
    // answered as the accessors above would (FieldReadGetRemain, FieldReadGetType, FieldReadCH,
    // FieldReadD, FieldReadR, FieldReadT) but straight from the field's values; the field's cursor
    // moves on when the run ends. Nothing else may read the field meanwhile.
    class ValueRun
    {
    public:
        explicit ValueRun(YRyx& file);
        ~ValueRun()
        {
            if (m_instance != nullptr) m_instance->SetValueCursor(m_cursor);
        }
        ValueRun(const ValueRun&) = delete;
        ValueRun& operator=(const ValueRun&) = delete;

        int Remain() const { return m_count > m_cursor ? m_count - m_cursor : 0; }
        char Type() const { return m_instance != nullptr && m_binary ? m_instance->GetValueType(m_cursor) : 'S'; }
        char CH() { return m_instance != nullptr ? m_instance->GetValueCH(Next(), m_bigEndian) : 0; }
        double D() { return m_instance != nullptr ? m_instance->GetValueD(Next(), m_bigEndian) : 0.0; }
        const char* R(int& length)
        {
            length = 0;
            return m_instance != nullptr ? m_instance->GetValueR(Next(), m_bigEndian, &length) : nullptr;
        }
        YTime T();

    private:
        int Next()
        {
            const int cursor = m_cursor;
            if (cursor < m_count) m_cursor = cursor + 1;
            return cursor;
        }

        YRyxFieldInstance* m_instance;
        int m_cursor = 0;
        int m_count = 0;
        bool m_binary;
        bool m_bigEndian;
        // ASCII times are ticks from section version 2001, seconds before.
        bool m_asciiTicks;
    };

protected:
    // The list field reads address: the section's list or a block inside it.
    YRyxFieldList* GetCurrentList() const { return m_currentList; }

private:
    // Record writer state of one binary nesting level: the record whose header is not filled in.
    struct PendingRecord
    {
        int start; // 0: none
        int end;
        int64_t count;
        int64_t bytes;
    };

    // The local time now, with its milliseconds (the pinned time while tests pin one).
    static yLocalTime CurrentLocalTime();
    // True, with the block filled from the pinned seed, while tests pin one (yryxtestpins.cpp).
    static bool PinnedKeyBlock(unsigned char* block, unsigned size);
    static bool PinnedCreationTime(yLocalTime& time);
    // The largest file and the largest embedded source, or the limit tests set (yryxtestpins.cpp).
    static int64_t MaxFileSize();
    static int64_t MaxEmbeddedSize();

    // Opening.
    void SetFileNames(const char* fullName, const char* path, const char* projectFolder,
                      const char* fileName);
    bool OpenBottom(const char* path, EOpenMode& mode);
    // As OpenBottom, for the file named name in the folder open as folderFd; path names it.
    bool OpenBottomAt(int folderFd, const char* name, const char* path, EOpenMode& mode);
    // Says once, in the notice, that the folder was passed over.
    void NoteUnusedFolder(const char* folder);
    // After a ".ryx" file is written in place: the older version of its project kept in the data
    // folder beside it ("Project.txt" and "Project.bin", each a RYX file of the user's own, never a
    // link) goes, then the folder when that leaves it empty. Anything else in it stays, and so
    // does the folder. False, with message naming the file and the system's reason, when a file
    // to remove could not be.
    static bool RemoveOlderProjectVersion(const YString& folder, YString& message);
    // The data folder of the project at target, where an older version is kept; invalid when the
    // name could not be had (made before the file is put in place, so that nothing after fails).
    static YString OlderProjectFolder(const char* target);
    // A record list that did not parse: error 0 with the file and the place. A block's list is kept
    // as the damage too (callers may pass over a block that does not open); a section or the
    // header fails its open instead.
    void NoteParseFailure(const char* failure, bool damage, bool outOfMemory = false);
    // True, with error 1 and the version as section 0's, for a major of 7 or more.
    bool RefuseNewerVersion(int version);
    // A section's start and version at the lists' ends; std::bad_alloc, both lists as they were,
    // when they cannot grow.
    void AddSection(int start, int version);
    bool ProjectReadHeader(bool headerRequired, bool checkCRC, bool openMainSection, YRyxFileHeaderInfo* info);
    bool BinaryReadHeader();
    bool AsciiReadHeader();
    // Whether the file starts as a RYX header does (the binary magic's first word, or a ";" line
    // that names a project file) although neither header reads: a damaged header, not a file of
    // another kind.
    bool StartsLikeHeader();
    bool ProjectReadExtendedHeader(int& position, YRyxFileHeaderInfo* info);
    // Installs the cipher layer of an enciphered file that is being opened (after the CRC check
    // when asked for) or created, over the key block that follows the header extension.
    bool OpenCipherLayer(bool writing, bool checkCRC);
    // The 160-byte key block, through the plain top layer: written from the system's random
    // source, or read; key gets the cipher key it holds.
    bool WriteEncryptionKey(unsigned char key[16]);
    bool ReadEncryptionKey(unsigned char key[16]);
    void BinaryReadSectionPosition();
    bool BinaryReadExtensionCode(int end, int& start, int& version);
    bool BinaryReadSectionHeader(int index);

    // Creating.
    bool Create(const char* name, bool binary, bool enciphered, YRyxFileHeaderInfo* info, bool direct);
    bool ProjectWriteHeader(YRyxFileHeaderInfo* info);
    void ProjectWriteExtendedHeader(YRyxFileHeaderInfo* info);
    bool BinaryWriteExtensionCode(int sectionStart, int version);
    void BinaryWriteSectionFooter();
    // Closes blocks a writer left open when its section ends, so the file stays readable.
    void CloseOpenBlocks();
    // Puts a created file's twin in place or removes it; false when it was not put in place.
    bool FinishTwin();
    void ProjectClearSection();

    // Writing into a file opened for reading and writing.
    // Positions over the null record of an old main section (no identity, no trailer) that is
    // being closed and marks it as being written, when the upgrade applies; false otherwise.
    bool BeginOldFileUpgrade();
    // Places the section start for a section appended to the opened file; false when it cannot be.
    bool PrepareAppend(bool replaceLast);
    // Remembers how to undo the write that starts: cut the file back to restoreSize, and with
    // nullRecord write a null record again over its last 13 bytes.
    void BeginInPlaceWrite(int restoreSize, bool nullRecord);
    // Ends it: with keep, and when every write went through, the file ends where the writing
    // ended; otherwise it is restored (error 11).
    void EndInPlaceWrite(bool keep);
    void DropKeptMainList();
    // Clears the section's password state and wipes the stored password.
    void ForgetPassword();
    // Wipes the value of the open section's password record in its parsed list.
    void WipeStoredPasswordRecord();

    // Writing primitives.
    // The checks every write operation starts with: no error set and the top layer open.
    bool CanWrite() const;
    // Writes at the end of what was written so far: small writes gather in the stage, which goes
    // to the top layer when full, before the file is repositioned and at the section's end. A
    // short or failed write sets error 11 and marks the file as not written.
    bool WriteBytes(const void* data, unsigned size);
    bool WriteThrough(const void* data, unsigned size);
    bool FlushStage();
    // Where the next write goes; -1 past the 32-bit range.
    int WritePosition() const;
    // A 32-bit number in the file's byte order.
    void Store32(unsigned char* bytes, uint32_t value) const;
    bool WriteU32(uint32_t value);
    // Records a write that did not go through: error 11 and the file not written.
    bool FailWrite();
    // Error 11, with the system's reason and the file when the file layer knows the reason, or
    // what did not fit when a limit of the format refused the write.
    void SetWriteError();
    // Refuses the write for a limit of the format: error 11 with the text, kept by later reports.
    bool FailWriteTooLarge(const YString& text);
    // ASCII text of one value with its line bookkeeping and wrap.
    void AsciiWriteValue(const char* text, unsigned length);
    // The line bookkeeping after a value of that many characters, and the wrap past the column.
    void AsciiEndValue(unsigned length);
    // A value's start in both encodings: the open-field check (error 10) and, in binary files, the
    // value counted into the pending record with its size; the caller writes its type code.
    bool CountValue(int valueBytes);
    // CountValue once CanWrite has been checked.
    bool CountWritableValue(int valueBytes);
    // CountValue, then the type code written.
    bool BeginValue(char type, int valueBytes);
    // A binary text value (type code, size, text with a "Class::Name" split) into out, which holds
    // length + 5 bytes.
    void BinaryTextValue(unsigned char* out, const char* text, size_t length) const;
    // A binary record's start once the write checks passed: the last record of the level
    // completed, header placeholders and name written.
    void BinaryBeginField(const char* name, size_t length);
    // FieldWriteBegin; true when the record's values may follow (no error, the file open).
    bool BeginField(const char* name);
    // An ASCII record's start once the write checks passed: indent, name and separator.
    void AsciiBeginField(const char* name, size_t length);
    // BinaryCompleteLastField without its checks of the file.
    void CompleteLastField(int endOffset);
    void EndValue() { ++m_openFields; }
    // WriteRecord of an ASCII file.
    void AsciiWriteRecord(const char* name, const RecordValues& values);
    // A number value: type code and bits (4 or 8 bytes) in binary files, the text format makes in
    // ASCII files.
    template <class Format> void WriteNumberValue(char type, uint64_t bits, int bytes, Format format);
    // Writes an ASCII text with '"' as '\'' and line ends as blanks, counted.
    void AsciiWriteClean(const char* text, size_t length);
    void AsciiWriteBlanks(int count);
    // Four blanks per nesting depth.
    void AsciiWriteIndent();
    int SectionVersion() const;
    // When a raw value announced by BinaryWriteRawSize did not get all its bytes: the rest as
    // zeros and error 10. False when an error is set.
    bool CheckRawComplete();

    // Embedded media (yryxmedia.cpp).
    // The first number (0: none) that GetUnusedEmbeddedName would give for name in folder.
    int UnusedEmbeddedNumber(const YString& folder, const YString& name, int first);
    // The private folder of extractions without a folder beside a file, made when missing.
    YString PrivateMediaFolder();
    // Creates and fills a new file for the current raw value in the folder (opened as folderFd),
    // at the name or in a numbered subfolder, or finds one there that holds it whole; the path is
    // put in target. 1 written, 2 found, 0 refused (empty value or failed write: nothing left
    // behind), -1 nothing could be created.
    int ExtractInto(int folderFd, const YString& folder, const YString& name, YString& target);
    // The file name as it may be created: its last component, or a generated name for one that
    // could leave the folder or is no plain name.
    YString EmbeddedShortName(const char* fileName);
    static std::string EmbeddedKey(const char* path);

    // Reading primitives.
    YRyxFieldInstance* SelectedInstance() const
    {
        if (m_currentList == nullptr) return nullptr;
        const YRyxField* field = m_currentList->GetCurrentField();
        return field != nullptr ? field->GetReadCurrent() : nullptr;
    }
    // The next value of the selected instance through get, or none when nothing is selected.
    template <class T, class Get> T NextValue(T none, Get get);
    // FieldReadBegin(name), one value through read, FieldReadEnd; the default when the field
    // cannot be selected.
    template <class T, class Read> T ReadNamed(const char* name, T defaultValue, Read read);
    // count values through read when the field can be selected; else the defaults (when given).
    template <class T, class Read>
    bool ReadArray(const char* name, T* values, const T* defaults, int count, Read read);
    // Makes list the current list with no field selected.
    void EnterList(YRyxFieldList* list);
    bool BigEndian() const { return !m_byteSwapped; }

    int32_t m_version = 6000;
    EOpenMode m_openMode = eOpenRead;
    YChainedFile* m_bottom = nullptr;
    YChainedFile* m_top = nullptr;
    bool m_binary = false;
    bool m_byteSwapped = false;
    bool m_enciphered = false;
    YString m_projectFolder;
    YString m_fullName;
    YString m_fileName;
    YString m_filePath;
    YString m_scratchPath;
    YString m_notice;
    YString m_damage;
    bool m_outOfMemory = false;
    YArrayTemplate<int32_t> m_sectionStarts;
    YArrayTemplate<int32_t> m_sectionVersions;
    int m_currentSection = -1;
    bool m_writingSection = false;
    yLocalTime m_creationTime;
    bool m_passwordProtected = false;
    // The scrambled password as stored: bytes with their length.
    std::string m_storedPassword;
    YCharPtrSet m_embeddedNames;
    // The target each source of the open file was extracted to (key: the source in lower case),
    // how many leading numbers of a folder and name are known to be embedded names, and how many
    // names were generated.
    std::unordered_map<std::string, std::string> m_extractedTargets;
    std::unordered_map<std::string, int> m_takenNumbers;
    int m_generatedNames = 0;
    // Made once per file object, in the temporary folder, readable by the user only.
    YString m_privateMediaFolder;
    YRyxFieldList* m_sectionList = nullptr;
    YRyxFieldList* m_currentList = nullptr;
    bool m_mainListKept = false;
    YRyxFieldList* m_keptMainList = nullptr;

    // Record writer state.
    int m_openFields = 0;
    int m_level = 0;
    PendingRecord m_pending[kMaxLevels] = {};
    int m_depth = 0;
    int m_asciiIndent = 0;
    int m_asciiLineLength = 0;
    // Bytes a raw value announced by BinaryWriteRawSize still waits for.
    int64_t m_rawRemaining = 0;
    // Written bytes not yet handed to the top layer: they belong at m_stageStart on. Record headers
    // inside it are filled in place.
    static constexpr int kStageSize = 64 * 1024;
    char* m_stage = nullptr;
    int64_t m_stageStart = 0;
    int m_stageLength = 0;
    int m_replacedCharacters = 0;
    std::vector<std::pair<std::string, std::string>> m_replacedTexts;
    std::unordered_set<std::string> m_replacedSeen;
    // The record an ASCII value is written in, for m_replacedTexts.
    std::string m_asciiField;
    void NoteReplacedText(const std::string& field, const char* text, size_t length);
    int m_topLevelRecords = 0;

    // A created file: the twin written in its place (through the one replacer of files), the
    // target, whether the data folder goes, and whether every write went through (kept apart from
    // the clearable error).
    YFileReplacer m_twin;
    YString m_targetPath;
    bool m_removeDataFolder = false;
    bool m_writeFailed = false;
    // Why a limit of the format refused the write ("" when none did).
    YString m_tooLarge;
    bool m_headerWritten = false;
    // Whether a create made no twin at all.
    bool m_createFailed = false;
    // The system's reason the last open or create of the file failed (0: none known).
    int m_openErrno = 0;
    bool m_discardCreated = false;

    // A write into a file opened for reading and writing: the size to cut back to when it fails
    // (-1: none), and whether a null record is written again before that size.
    int m_restoreSize = -1;
    bool m_restoreNullRecord = false;

    YError m_error;
};

// Inline: a run is taken for every record of a property list and every curve's keys.
inline YRyx::ValueRun::ValueRun(YRyx& file)
    : m_instance(file.SelectedInstance()), m_binary(file.m_binary), m_bigEndian(file.BigEndian()),
      m_asciiTicks(!file.m_binary && file.SectionVersion() > 2000)
{
    if (m_instance == nullptr) return;
    m_cursor = m_instance->GetValueCursor();
    m_count = m_instance->GetValueCount();
}

} // namespace ryxsdk_600
