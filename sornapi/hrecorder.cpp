/*
 * Keeps the record as two parallel vectors, entries and their ids, which must grow and shrink
 * together. Ids come from a counter that clearing the record does not reset, so an id still held
 * by a running command cannot match a later entry. Updates by id silently do nothing once their
 * entry is gone.
 */
#include "sornapi/hrecorder.h"

#include <algorithm>

std::vector<std::string> HRecorder::commands() const
{
    std::vector<std::string> out;
    for (const HRecordEntry& entry : mEntries)
        if (entry.kind == HRecordEntry::Kind::Command) out.push_back(entry.text);
    return out;
}

std::vector<HRecordEntry> HRecorder::dialogs() const
{
    std::vector<HRecordEntry> out;
    for (const HRecordEntry& entry : mEntries)
        if (entry.kind == HRecordEntry::Kind::Dialog) out.push_back(entry);
    return out;
}

std::vector<std::string> HRecorder::errors() const
{
    std::vector<std::string> out;
    for (const HRecordEntry& entry : mEntries)
        if (entry.kind == HRecordEntry::Kind::Error) out.push_back(entry.text);
    return out;
}

std::vector<std::string> HRecorder::warnings() const
{
    std::vector<std::string> out;
    for (const HRecordEntry& entry : mEntries)
        if (entry.kind == HRecordEntry::Kind::Warning) out.push_back(entry.text);
    return out;
}

std::size_t HRecorder::addCommand(const std::string& text, bool echo, bool undo)
{
    HRecordEntry entry;
    entry.kind = HRecordEntry::Kind::Command;
    entry.text = text;
    entry.echo = echo;
    entry.undo = undo;
    mEntries.push_back(std::move(entry));
    mIds.push_back(mNextId);
    return mNextId++;
}

// The pointer is good only until an entry is added or dropped, since either may move the vector's
// contents; callers use it at once and test for null.
HRecordEntry* HRecorder::entry(std::size_t id)
{
    // nested commands come after their caller, so the entry is near the end
    for (std::size_t i = mIds.size(); i-- > 0;)
        if (mIds[i] == id) return &mEntries[i];
    return nullptr;
}

void HRecorder::forgetBefore(std::size_t id)
{
    // With ids 4, 5, 6 and id 5, kept is 1 and only the first entry goes. An id above them all
    // empties the record.
    const std::size_t kept = std::size_t(std::lower_bound(mIds.begin(), mIds.end(), id) - mIds.begin());
    mEntries.erase(mEntries.begin(), mEntries.begin() + std::ptrdiff_t(kept));
    mIds.erase(mIds.begin(), mIds.begin() + std::ptrdiff_t(kept));
}

void HRecorder::setStatus(std::size_t id, HStatus::Code status)
{
    if (HRecordEntry* found = entry(id)) found->status = status;
}

void HRecorder::addCall(std::size_t id, HRecordedCall call)
{
    if (HRecordEntry* found = entry(id)) found->calls.push_back(std::move(call));
}

void HRecorder::addDialog(HRecordEntry dialog)
{
    // Set here whatever the caller filled in, because a new entry's kind defaults to Command and
    // would otherwise show up in commands().
    dialog.kind = HRecordEntry::Kind::Dialog;
    mEntries.push_back(std::move(dialog));
    mIds.push_back(mNextId++);
}

void HRecorder::addMessage(HRecordEntry::Kind kind, const std::string& message)
{
    HRecordEntry entry;
    entry.kind = kind;
    entry.text = message;
    mEntries.push_back(std::move(entry));
    mIds.push_back(mNextId++);
}

void HRecorder::addError(const std::string& message)
{
    addMessage(HRecordEntry::Kind::Error, message);
}

void HRecorder::addWarning(const std::string& message)
{
    addMessage(HRecordEntry::Kind::Warning, message);
}
