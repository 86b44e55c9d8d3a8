// YRyxReader: the base every file-format reader derives from, driven by the importer through these
// operations alone. YRyxNativeReader adds what the importer asks of the RYX reader only.
#pragma once

#include "foundation/yerror.h"
#include "foundation/ystringa.h"

#include <memory>
#include <string_view>

namespace ryxsdk_600
{

class IRyxObject;
class YRyxNode;
class YRyxScene;
class YRyxSdkManager;
class YStreamOptions;

class YRyxReader
{
public:
    enum EError
    {
        eFileCorrupted = 0,
        eFileVersionNotSupportedYet = 1,
        eFileVersionNotSupportedAnymore = 2,
        eFileNotOpened = 3,
        eFileNotCreated = 4,
        eWrongPassword = 5,
        eStreamOptionsNotSet = 6,
        eUnidentifiedError = 7,
        eErrorCount = 8
    };

    explicit YRyxReader(YRyxSdkManager& manager);
    YRyxReader(const YRyxReader&) = delete;
    YRyxReader& operator=(const YRyxReader&) = delete;
    virtual ~YRyxReader();

    virtual bool FileOpen(const char* fileName) = 0;
    virtual bool FileClose() = 0;
    virtual bool IsFileOpen() = 0;
    // A new option set the caller destroys, or null. With the parse flag the reader may read the
    // file to fill it; without, it gives only what it has at hand.
    virtual YStreamOptions* GetReadOptions(bool parseFile) = 0;
    virtual bool Read(YRyxScene& scene, YStreamOptions* options) = 0;
    // False when names clash in the node's subtree; each clashing full name is appended to the
    // text once, on a line of its own after four blanks.
    virtual bool CheckDuplicateNodeNames(YRyxNode* node, YString& message);

    YError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetLastErrorID(); }
    const char* GetLastErrorString() const { return m_error.GetLastErrorString(); }
    void GetMessage(YString& message) const { message = m_message; }
    void ClearMessage() { m_message = ""; }

    // The text of a read that ran out of memory (the importer puts the file's name before it).
    static constexpr const char* kOutOfMemoryText =
        "Not enough memory to read the file (it asks for more memory than the process may use)";
    // Makes that text again when a read has given it away, for the next read (the importer asks
    // before each read, while there is memory for it).
    void ReadyOutOfMemoryText();
    // The last read failed with that text.
    bool IsOutOfMemory() const
    {
        return m_error.GetLastErrorID() == eUnidentifiedError &&
               std::string_view(m_error.GetLastErrorString()) == kOutOfMemoryText;
    }

protected:
    // Error 7 with the out-of-memory text; always false. The text is the one made with the reader,
    // while a copy made now might find no memory.
    bool FailOutOfMemory();

    YRyxSdkManager& m_manager;
    YError m_error;
    // Remarks for the caller that are not failures; the importer copies them after each read.
    YString m_message;

private:
    // kOutOfMemoryText, made with the reader; null once given.
    std::unique_ptr<YString> m_outOfMemoryText;
};

// What the importer asks of the RYX reader beyond the base.
class YRyxNativeReader : public YRyxReader
{
public:
    using YRyxReader::GetReadOptions;
    using YRyxReader::Read;
    using YRyxReader::YRyxReader;

    // 0 ASCII, 1 binary, 2 enciphered.
    virtual int GetImportMode() = 0;
    virtual void GetVersion(int& major, int& minor, int& revision) = 0;
    // False when the header carried no camera resolution.
    virtual bool GetDefaultRenderResolution(YString& camera, YString& mode, double& width, double& height) = 0;
    virtual YStreamOptions* GetReadOptions(IRyxObject* file, bool parseFile) = 0;
    virtual bool Read(YRyxScene& scene, YStreamOptions* options, IRyxObject* file) = 0;
    virtual bool UpdateImportOptions(YStreamOptions* options) = 0;
    // False when the file (the reader's own for null) is protected and the password does not open
    // it: what its options tell is refused too.
    virtual bool PasswordOpens(IRyxObject* file, const YString& password) = 0;
};

} // namespace ryxsdk_600
