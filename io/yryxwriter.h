// YRyxWriter: the base every file-format writer derives from, driven by the exporter through these
// operations alone, with the name checks the motion-capture writers use. YRyxNativeWriter adds what
// the exporter asks of the RYX writers only.
#pragma once

#include "foundation/yerror.h"
#include "foundation/ystringa.h"

#include <utility>

namespace ryxsdk_600
{

class IRyxObject;
class YRyxNode;
class YRyxScene;
class YRyxSdkManager;
class YStreamOptions;

class YRyxWriter
{
public:
    enum EError
    {
        eFileCorrupted = 0,
        eFileNotOpened = 1,
        eFileNotCreated = 2,
        eOutOfDiskSpace = 3,
        eStreamOptionsNotSet = 4,
        eUnidentifiedError = 5,
        eErrorCount = 6
    };

    explicit YRyxWriter(YRyxSdkManager& manager);
    YRyxWriter(const YRyxWriter&) = delete;
    YRyxWriter& operator=(const YRyxWriter&) = delete;
    virtual ~YRyxWriter();

    virtual bool FileCreate(const char* fileName) = 0;
    virtual bool FileClose() = 0;
    virtual bool IsFileOpen() = 0;
    // A new option set the caller destroys, or null.
    virtual YStreamOptions* GetWriteOptions() = 0;
    virtual bool Write(YRyxScene& scene, YStreamOptions* options) = 0;
    // The node at the end of the scene's single-child chain that is selected first; null when the
    // root does not have exactly one child or no node of the chain is selected.
    virtual YRyxNode* FindRootNode(YRyxScene& scene);
    // False when a name in the node's subtree holds a blank, tab, carriage return or line feed; every
    // such name is appended to the text, quoted (YQuotedName), on a line of its own after four blanks.
    virtual bool CheckSpaceInNodeNameRecursive(YRyxNode* node, YString& message);

    YError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetLastErrorID(); }
    const char* GetLastErrorString() const { return m_error.GetLastErrorString(); }
    void GetMessage(YString& message) const { message = m_message; }
    // The message handed over without a copy: a write that has put its file in place needs no more
    // memory to say what it did.
    void TakeMessage(YString& message)
    {
        message = std::move(m_message);
        m_message = YString();
    }
    void ClearMessage() { m_message = ""; }

protected:
    YRyxSdkManager& m_manager;
    YError m_error;
    YString m_message;
};

// What the exporter asks of the RYX writers beyond the base; the file-object forms are the
// version 5 writer's.
class YRyxNativeWriter : public YRyxWriter
{
public:
    using YRyxWriter::GetWriteOptions;
    using YRyxWriter::Write;
    using YRyxWriter::YRyxWriter;

    // 0 ASCII, 1 binary, 2 binary enciphered.
    virtual void SetExportMode(int mode) = 0;
    // The exporter's password, which protects the file written when the options carry none.
    virtual void SetPassword(const char* password) = 0;
    virtual YStreamOptions* GetWriteOptions(IRyxObject* file) = 0;
    virtual bool Write(YRyxScene& scene, YStreamOptions* options, IRyxObject* file) = 0;
};

} // namespace ryxsdk_600
