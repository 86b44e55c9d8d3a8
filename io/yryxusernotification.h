// YRyxUserNotification: messages for the user collected during an import or export (entries of a
// name and a description with any number of detail lines), written as "[name] description detail"
// lines to a log file in a private temporary folder; a derived class presents them.
#pragma once

#include <memory>

#include "foundation/yarrayul.h"
#include "foundation/ystringa.h"

namespace ryxsdk_600
{

class RyxLogFile;
class YRyxNode;

class YRyxUserNotification
{
public:
    struct AccumulatorEntry
    {
        YString mName;
        YString mDescription;
        YArrayTemplate<YString*> mDetails; // owned
    };
    using EntryList = YArrayTemplate<AccumulatorEntry*>;

    YRyxUserNotification(const YString& logFileName, const YString& logHeader);
    // A log that ClearAccumulator has not closed is not written.
    virtual ~YRyxUserNotification();
    YRyxUserNotification(const YRyxUserNotification&) = delete;
    YRyxUserNotification& operator=(const YRyxUserNotification&) = delete;

    // The log's folder: a private folder in the temporary directory, kept for the process while it
    // stays the user's own with no access for others (checked at each call), else made anew; ""
    // when it cannot be made, and then no log is kept. Whatever folder an override gives, the log
    // is written only while that folder passes the same check, and the log file name counts as
    // one path component (its last).
    virtual void GetLogFilePath(YString& path);
    virtual void AccumulatorInit() = 0;
    virtual void AccumulatorClear() = 0;
    virtual void PostAccumulatorInit() = 0;
    // Presents one entry (an index in range) or all of them, and logs the lines of those entries
    // unless withoutLog.
    virtual bool SendToOutput(bool flag, int index, bool withoutLog);
    virtual bool OutputEntry(AccumulatorEntry* entry, bool flag) = 0;
    virtual bool OutputAllEntries(EntryList& entries, bool flag) = 0;
    virtual void PreAccumulatorClear() = 0;
    virtual bool PostTerminate();

    // Opens the log (appended, written when closed) and empties the list. The master directory is
    // left alone: the log gets its folder explicitly.
    void InitAccumulator();
    // Empties the list, writes and closes the log (in the folder GetLogFilePath gives now); the
    // answer of PostTerminate.
    bool ClearAccumulator();

    // The new entry's index.
    int AddEntry(const YString& name, const YString& description);
    // False, with nothing changed, for an index out of range; an empty text adds no detail but is
    // still sent to the output.
    bool AddDetail(int index, const YString& text, bool flag);
    // The node's name, added even when empty.
    bool AddDetail(int index, YRyxNode* node, bool flag);
    bool Output(int index, bool withoutLog) { return SendToOutput(true, index, withoutLog); }

    int GetEntryCount() const { return m_entries.GetCount(); }
    bool IsTerminated() const { return m_terminated != 0; }
    bool HasLog() const { return m_log != nullptr; }

private:
    void FreeEntries();

    YString m_logFileName;
    YString m_logHeader;
    std::unique_ptr<RyxLogFile> m_log;
    int32_t m_terminated;
    EntryList m_entries;
};

} // namespace ryxsdk_600
