// HRecorder: the host's record of what a plug-in made it do, in order: every command string run from
// outside the interpreter (HGlobal, the responder, the sorn program), every dialog shown with its
// answer, and every error and warning message shown. Tests compare it with the exact strings a plug-in must send.
// A command entry also keeps each statement the interpreter ran for it (backtick commands included,
// in the order they ran) as its verb and the words after it, resolved: a string's text without its
// quotes, a variable's text, a backtick's result. A command that fails to parse keeps none.
#pragma once

#include "sornapi/hstatus.h"

#include <cstddef>
#include <string>
#include <vector>

struct HRecordedCall
{
    std::string verb;
    std::vector<std::string> args;

    bool operator==(const HRecordedCall&) const = default;
};

struct HRecordEntry
{
    enum class Kind
    {
        Command,
        Dialog,
        Error,
        Warning,
    };
    Kind kind = Kind::Command;
    // Command: the string as run. Error, Warning: the message without the "Error: " or "Warning: "
    // prefix. Dialog: empty.
    std::string text;
    // Command: the echo and undo flags it was run with, and its final status.
    bool echo = false;
    bool undo = false;
    HStatus::Code status = HStatus::kSuccess;
    std::vector<HRecordedCall> calls;
    // Dialog: what was shown, and the answer; a dialog with no answer queued is dismissed unanswered.
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    bool answered = false;
    bool dismissed = false;
    std::string answer;
};

class HRecorder
{
public:
    const std::vector<HRecordEntry>& entries() const { return mEntries; }
    // The texts of the command entries, in order.
    std::vector<std::string> commands() const;
    std::vector<HRecordEntry> dialogs() const;
    std::vector<std::string> errors() const;
    std::vector<std::string> warnings() const;
    void clear()
    {
        mEntries.clear();
        mIds.clear();
    }
    // Drops the entries made before the entry of the id (ids ascend with the entries).
    void forgetBefore(std::size_t id);

    // Returns the entry's id, by which setStatus finds it even after the record was cleared.
    std::size_t addCommand(const std::string& text, bool echo, bool undo);
    void setStatus(std::size_t id, HStatus::Code status);
    void addCall(std::size_t id, HRecordedCall call);
    void addDialog(HRecordEntry dialog);
    void addError(const std::string& message);
    void addWarning(const std::string& message);

private:
    HRecordEntry* entry(std::size_t id);
    void addMessage(HRecordEntry::Kind kind, const std::string& message);

    std::vector<HRecordEntry> mEntries;
    std::vector<std::size_t> mIds;
    std::size_t mNextId = 0;
};
