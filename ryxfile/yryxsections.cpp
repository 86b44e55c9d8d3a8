// YRyx: extension sections of binary files (started after the main section, appended to or
// replacing the last section of an opened file, removed), the upgrade of old files that are opened
// for writing, and the undoing of such in-place writes when they do not reach the file.
#include "ryxfile/yryx.h"

#include "ryxfile/yryxformatconstants.h"

namespace ryxsdk_600
{

bool YRyx::ProjectCreateExtensionSection(bool replaceLast)
{
    if (m_top == nullptr || !m_top->IsOpened() || m_currentSection != -1 || !m_binary) return false;
    // A set error stops every write until the caller clears it.
    if (!CanWrite()) return false;
    if (m_openMode == eOpenReadWrite && !m_enciphered)
    {
        if (!PrepareAppend(replaceLast)) return false;
    }
    else if (m_openMode != eOpenCreated)
    {
        // Read-only, or an enciphered file whose cipher layer reads only.
        return false;
    }
    const int start = WritePosition();
    if (start < 0)
    {
        FailWrite();
        EndInPlaceWrite(false);
        return false;
    }
    AddSection(start, m_version);
    m_currentSection = m_sectionStarts.GetCount() - 1;
    m_writingSection = true;
    if (ProjectWriteSectionHeader()) return true;
    m_sectionStarts.RemoveLast();
    m_sectionVersions.RemoveLast();
    EndInPlaceWrite(false);
    ProjectClearSection();
    return false;
}

bool YRyx::PrepareAppend(bool replaceLast)
{
    // Staged bytes belong where they were written, before the file is repositioned.
    if (!FlushStage() || !m_bottom->GainWriting()) return false;
    m_top->Seek(ySeekEnd, 0);
    const int end = m_top->GetPosition();
    if (end < 0) return false;
    int start;
    int version;
    if (!BinaryReadExtensionCode(end, start, version))
    {
        // An old file: its main section gets the trailer it lacks, so the sections before the
        // new one end in a complete trailer.
        BeginInPlaceWrite(end, false);
        if (BinaryWriteExtensionCode(0, m_version)) return true;
        EndInPlaceWrite(false);
        return false;
    }
    const int count = m_sectionStarts.GetCount();
    if (!replaceLast || count < 2)
    {
        BeginInPlaceWrite(end, false);
        return true;
    }
    const int last = m_sectionStarts[count - 1];
    if (m_top->Truncate(unsigned(last)) != 0)
    {
        m_top->ClearError();
        return false;
    }
    m_sectionStarts.RemoveLast();
    m_sectionVersions.RemoveLast();
    m_top->Seek(ySeekEnd, 0);
    BeginInPlaceWrite(last, false);
    return true;
}

bool YRyx::ProjectRemoveLastExtensionSection()
{
    const int count = m_sectionStarts.GetCount();
    if (m_top == nullptr || !m_top->IsOpened() || !m_binary || m_openMode != eOpenReadWrite || m_enciphered ||
        m_currentSection != -1 || count < 2 || !CanWrite() || !FlushStage() || !m_bottom->GainWriting())
        return false;
    if (m_top->Truncate(unsigned(m_sectionStarts[count - 1])) != 0)
    {
        m_top->ClearError();
        return false;
    }
    m_sectionStarts.RemoveLast();
    m_sectionVersions.RemoveLast();
    return true;
}

bool YRyx::BeginOldFileUpgrade()
{
    // A file in memory cannot grow, and an enciphered file's cipher layer only reads.
    if (!m_binary || m_enciphered || m_openMode != eOpenReadWrite || m_filePath.IsEmpty() ||
        m_currentSection != 0 || m_sectionStarts.GetCount() != 1 || m_sectionList == nullptr ||
        m_top == nullptr || !m_top->IsOpened() || GetLastErrorID() != -1)
        return false;
    if (m_sectionList->FindField("FileId") != nullptr || m_sectionList->FindField("Source") != nullptr ||
        m_sectionList->FindField("CreationTime") != nullptr)
        return false;
    // The identity records go over the main list's null record, which must be the file's last 13
    // bytes: anything else there (a damaged end) would be overwritten.
    const int end = m_sectionList->GetEndOffset();
    const int nullRecord = end - YRyxFieldList::kRecordHeaderSize;
    m_top->Seek(ySeekEnd, 0);
    if (nullRecord < 0 || m_top->GetPosition() != end) return false;
    unsigned char bytes[YRyxFieldList::kRecordHeaderSize];
    m_top->SetPosition(nullRecord);
    if (m_top->GetPosition() != nullRecord || m_top->Read(bytes, sizeof bytes) != sizeof bytes) return false;
    for (unsigned char byte : bytes)
        if (byte != 0) return false;
    if (!m_bottom->GainWriting()) return false;
    m_top->SetPosition(nullRecord);
    BeginInPlaceWrite(end, true);
    m_writingSection = true;
    ProjectWriteSectionHeader();
    return true;
}

void YRyx::BeginInPlaceWrite(int restoreSize, bool nullRecord)
{
    m_restoreSize = restoreSize;
    m_restoreNullRecord = nullRecord;
    // Only this write's own failures count.
    m_writeFailed = false;
    m_tooLarge.Empty();
}

void YRyx::EndInPlaceWrite(bool keep)
{
    if (m_restoreSize < 0) return;
    const int restore = m_restoreSize;
    const bool nullRecord = m_restoreNullRecord;
    m_restoreSize = -1;
    m_restoreNullRecord = false;
    if (keep && !m_writeFailed && FlushStage())
    {
        // Ending the file where the writing ended also writes back what the bottom file buffers,
        // so that a failure shows here, while the file can still be restored.
        const int end = WritePosition();
        if (end >= 0 && m_top->Truncate(unsigned(end)) == 0) return;
    }
    m_stageLength = 0;
    m_top->ClearError();
    // A failed write-back leaves nothing buffered, so a second cut goes through.
    if (m_top->Truncate(unsigned(restore)) != 0)
    {
        m_top->ClearError();
        m_top->Truncate(unsigned(restore));
    }
    if (nullRecord)
    {
        static const unsigned char kNullRecord[YRyxFieldList::kRecordHeaderSize] = {};
        m_top->SetPosition(restore - YRyxFieldList::kRecordHeaderSize);
        m_top->Write(kNullRecord, sizeof kNullRecord);
        m_top->Truncate(unsigned(restore));
    }
    m_top->ClearError();
    m_top->Seek(ySeekEnd, 0);
    FailWrite();
}

void YRyx::DropKeptMainList()
{
    delete m_keptMainList;
    m_keptMainList = nullptr;
    m_mainListKept = false;
}

} // namespace ryxsdk_600
