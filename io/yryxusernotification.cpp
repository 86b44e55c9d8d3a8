// User notification.
#include "io/yryxusernotification.h"

#include "foundation/ryxlogfile.h"
#include "foundation/yhelpers.h"
#include "scene/yryxnode.h"

#include <unistd.h>

#include <mutex>

namespace ryxsdk_600
{

namespace
{

void FreeEntry(YRyxUserNotification::AccumulatorEntry* entry)
{
    if (!entry) return;
    for (int i = entry->mDetails.GetCount(); i-- > 0;) delete entry->mDetails[i];
    delete entry;
}

// Made owner-only with mkdtemp and kept while it stays so: checked at each call (the user's own,
// no access for others, not a link), and made anew when it is not, for a temporary-file cleaner
// may remove it and another user make a folder of that name.
YString NotificationFolder()
{
    // One folder for the process, which notifications on any thread share.
    static auto* const lock = new std::mutex;
    const std::lock_guard<std::mutex> guard(*lock);
    static YString folder;
    if (!folder.IsEmpty())
    {
        const int fd = YOpenFolder(folder, YFolderCheck::ePrivate);
        if (fd >= 0)
            close(fd);
        else
            folder.Empty();
    }
    // In TMPDIR's folder, else in "/tmp/" when that one cannot take it (GetTempName).
    if (folder.IsEmpty()) folder = GetTempName(nullptr, "ryxnotification", true);
    return folder;
}

} // namespace

YRyxUserNotification::YRyxUserNotification(const YString& logFileName, const YString& logHeader)
    : m_logFileName(logFileName), m_logHeader(logHeader), m_terminated(0)
{
}

YRyxUserNotification::~YRyxUserNotification()
{
    // The log, if still open, goes without being written.
    FreeEntries();
}

void YRyxUserNotification::FreeEntries()
{
    for (int i = m_entries.GetCount(); i-- > 0;) FreeEntry(m_entries[i]);
    m_entries.Clear();
}

void YRyxUserNotification::GetLogFilePath(YString& path)
{
    path = NotificationFolder();
}

bool YRyxUserNotification::PostTerminate()
{
    return true;
}

void YRyxUserNotification::InitAccumulator()
{
    YString folder;
    GetLogFilePath(folder);
    m_log.reset();
    // Written by ClearAccumulator, so that a destruction without it writes nothing.
    if (!folder.IsEmpty())
        m_log = std::make_unique<RyxLogFile>(folder, m_logFileName, m_logHeader, true, false,
                                             YFolderCheck::ePrivate);
    FreeEntries();
    AccumulatorInit();
    PostAccumulatorInit();
}

bool YRyxUserNotification::ClearAccumulator()
{
    PreAccumulatorClear();
    AccumulatorClear();
    FreeEntries();
    // The lines go to the file as one dated block, in the folder as it is now: one that is no
    // longer private gives way to a new one, and the log checks it again as it opens the file.
    if (m_log)
    {
        YString folder;
        GetLogFilePath(folder);
        m_log->SetFolder(folder);
        if (!folder.IsEmpty()) m_log->OutputLog();
    }
    m_log.reset();
    m_terminated = PostTerminate() ? 1 : 0;
    return m_terminated != 0;
}

int YRyxUserNotification::AddEntry(const YString& name, const YString& description)
{
    auto* entry = new AccumulatorEntry;
    entry->mName = name;
    entry->mDescription = description;
    return m_entries.Add(entry);
}

bool YRyxUserNotification::AddDetail(int index, const YString& text, bool flag)
{
    if (!m_entries.ValidateIndex(index)) return false;
    if (!text.IsEmpty()) m_entries[index]->mDetails.Add(new YString(text));
    return SendToOutput(flag, index, true);
}

bool YRyxUserNotification::AddDetail(int index, YRyxNode* node, bool flag)
{
    if (!m_entries.ValidateIndex(index)) return false;
    m_entries[index]->mDetails.Add(new YString(node ? node->GetName() : ""));
    return SendToOutput(flag, index, true);
}

bool YRyxUserNotification::SendToOutput(bool flag, int index, bool withoutLog)
{
    const bool one = m_entries.ValidateIndex(index);
    // Logged before the presentation is called: the presenter may clear the entries, or destroy
    // this object, and nothing here reads either afterwards.
    if (!withoutLog && m_log)
    {
        const int first = one ? index : 0;
        const int last = one ? index : m_entries.GetCount() - 1;
        for (int e = first; e <= last; ++e)
        {
            const AccumulatorEntry* entry = m_entries[e];
            for (int d = 0; d < entry->mDetails.GetCount(); ++d)
                *m_log += YString("[") + entry->mName + "] " + entry->mDescription + " " + *entry->mDetails[d];
        }
    }
    return one ? OutputEntry(m_entries[index], flag) : OutputAllEntries(m_entries, flag);
}

} // namespace ryxsdk_600
