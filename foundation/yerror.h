// YError: the error record SDK classes embed in place of exceptions: the owner's fixed message
// table, the last error id and the last error text. YRefusalText: how a reader words a file it
// refuses that is not damaged.
#pragma once

#include <memory>

#include "foundation/ystringa.h"

namespace ryxsdk_600
{

class YError
{
public:
    // The table is the owner's static array of messages, one per error id; it is never copied.
    YError(const char* const* table, int count);
    YError(const YError& other);
    YError& operator=(const YError& other);
    ~YError() = default;

    int GetErrorCount() const { return m_count; }
    // The table's message for the id; "" for an id outside the table.
    const char* GetErrorString(int id) const;

    // Records the id with the table's message as the text.
    void SetLastErrorID(int id);
    // Replaces the text only; a null text reads as "".
    void SetLastErrorString(const char* text);
    // Records the id with the owner's text in place of the table's message.
    void SetLastError(int id, const char* text);
    // The same with a text made beforehand, taken as it is: it asks for no memory (a failure that
    // memory ran out for). A null text keeps the table's message.
    void SetLastError(int id, std::unique_ptr<YString> text);
    int GetLastErrorID() const { return m_lastId; }
    // The record's own text (never storage shared with other strings), made here if need be.
    char* GetLastErrorString();
    const char* GetLastErrorString() const { return m_lastText ? m_lastText->ToChars() : GetErrorString(m_lastId); }
    void ClearLastError();

private:
    int m_lastId;
    int m_count;
    const char* const* m_table;
    // Null while the text is the table's message for the last id ("" for none): most records
    // (every SDK object has one) never hold a text of their own.
    std::unique_ptr<YString> m_lastText;
};

// A file a reader refuses without its being damaged: a file of another kind, or one of the reader's
// own format that holds nothing the reader imports. Only damage is called "corrupted".
enum class YRefusal
{
    eOtherKind,
    eNothingToImport
};
// 'Not a FORMAT file: "NAME" (CAUSE)' or 'Nothing the FORMAT reader imports: "NAME" (CAUSE)'; the name
// and the cause left out when empty.
YString YRefusalText(YRefusal refusal, const char* format, const char* name, const char* cause);

} // namespace ryxsdk_600
