// YRyxIO: what the importer and the exporter share: the file name, the I/O message table, the relay
// of a reader's or writer's progress to the option set of the read or write under way, the
// reader's or writer's last message, the states and the password.
#pragma once

#include "foundation/yerror.h"
#include "foundation/ystringa.h"

#include <memory>
#include <string>

namespace ryxsdk_600
{

class YRyxSdkManager;
class YStreamOptions;

class YRyxIO
{
public:
    enum EError
    {
        eFileCorrupted = 0,
        eFileVersionNotSupportedYet = 1,
        eFileVersionNotSupportedAnymore = 2,
        eFileNotOpened = 3,
        eFileNotCreated = 4,
        eOutOfDiskSpace = 5,
        eUninitializedFilename = 6,
        eUnidentifiedError = 7,
        eIndexOutOfRange = 8,
        ePasswordError = 9,
        eStreamOptionsNotSet = 10,
        eErrorCount = 11
    };

    explicit YRyxIO(YRyxSdkManager& manager);
    YRyxIO(const YRyxIO&) = delete;
    YRyxIO& operator=(const YRyxIO&) = delete;

    // Stores the name; true.
    virtual bool Initialize(const char* fileName);
    virtual YString GetFileName();
    // Passed on to the option set under way, if any; a non-empty detail follows the text after
    // " - ".
    virtual void ProgressUpdate(const char* title, const char* text, const char* detail, float percent);
    virtual ~YRyxIO();

    // The eleven import or export states; indices outside 0 to 10 are ignored and read false.
    enum { eStateCount = 11 };
    void SetState(int state, bool value);
    bool GetState(int state) const;
    // Handed only to the reader or writer of a native file (and the option sets made for one);
    // wiped when replaced or destroyed. Reset and Initialize keep it.
    void SetPassword(const char* password);

    YError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetLastErrorID(); }
    const char* GetLastErrorString() const { return m_error.GetLastErrorString(); }
    void GetMessage(YString& message) const { message = m_message; }
    // The version the writers produce by default.
    static void GetCurrentVersion(int& major, int& minor, int& revision);

protected:
    // A failure under an id of the table with a reader's or writer's own text.
    void SetError(int id, const char* text) { m_error.SetLastError(id, text); }
    // The same, with the file's name in front of the text unless the text names the file already:
    // a user must see which file failed.
    void SetFileError(int id, const char* text);
    // The table's id for a reader's or writer's own (none or unknown: the fallback).
    static int IdOfReaderError(int readerId, int fallback);
    static int IdOfWriterError(int writerId, int fallback);
    // An allocation a file asked for failed: the reader or writer is left, the text says so. When
    // even the text finds no memory, the one made as the file was named is given.
    void SetOutOfMemoryError(const char* doing);
    // Why a format number gives no reader (importer) or writer: the number, the table's numbers and
    // that a format is read or written only once registered, with what registers it.
    static std::string NoFormatText(bool importer, int index, const char* description);

    YError m_error;
    YString m_fileName;
    YRyxSdkManager& m_manager;
    // Set only while a reader reads or a writer writes.
    YStreamOptions* m_optionsUnderWay = nullptr;
    YString m_message;
    YString m_password;
    bool m_states[eStateCount] = {};
    // "<file>: Not enough memory (...)", made by Initialize; null once given or when not made.
    std::unique_ptr<YString> m_outOfMemoryText;
};

} // namespace ryxsdk_600
