// YError: last error id and text over an owner's message table.
#include "foundation/yerror.h"

namespace ryxsdk_600
{

YError::YError(const char* const* table, int count)
    : m_lastId(-1), m_count(table ? count : 0), m_lastText(""), m_table(table)
{
}

const char* YError::GetErrorString(int id) const
{
    // Ids are the owner's; one outside its table must not read beyond it.
    if (id < 0 || id >= m_count || !m_table[id]) return "";
    return m_table[id];
}

void YError::SetLastErrorID(int id)
{
    m_lastId = id;
    m_lastText = GetErrorString(id);
}

void YError::SetLastErrorString(const char* text)
{
    // A null text reads as "" all the same; kept valid so that the writable text is the record's own.
    m_lastText = text ? text : "";
}

void YError::SetLastError(int id, const char* text)
{
    SetLastErrorID(id);
    SetLastErrorString(text);
}

void YError::ClearLastError()
{
    m_lastId = -1;
    m_lastText = "";
}

} // namespace ryxsdk_600
