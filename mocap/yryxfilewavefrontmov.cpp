// The MOV file: rows of numbers.
#include "mocap/yryxfilewavefrontmov.h"

#include <climits>

namespace ryxsdk_600
{

YRyxFileWavefrontMov::YRyxFileWavefrontMov() : YTextFile("MOV", " \t\r\n", "", true, false) {}

YRyxFileWavefrontMov::~YRyxFileWavefrontMov() = default;

bool YRyxFileWavefrontMov::GetRowCount(int& count)
{
    count = 0;
    m_lineNumber = 0;
    if (!FirstLine()) return false;
    do
    {
        if (count == INT_MAX) return false;
        ++count;
    } while (NextLine());
    return true;
}

bool YRyxFileWavefrontMov::GetColumnCount(int& count)
{
    count = 0;
    m_lineNumber = 0;
    if (!FirstLine()) return Fail("empty file");
    double value = 0.0;
    while (*m_cursor != '\0' && count < INT_MAX && GetDouble(value, 1.0))
        ++count;
    // The file has no header: a first row of other text, before a time and three values, shows
    // nothing of the format.
    if (*m_cursor == '\0') return true;
    return count < 4 ? FailOtherKind("only numbers expected on the first row")
                     : Fail("only numbers expected on the first row");
}

bool YRyxFileWavefrontMov::ReadRow(double* values, int count, bool first)
{
    if (first) m_lineNumber = 0;
    if (!(first ? FirstLine() : NextLine())) return false;
    int k = 0;
    while (k < count && *m_cursor != '\0' && GetDouble(values[k], 1.0))
        ++k;
    // A row cut short would read its missing values as 0.
    return k == count;
}

} // namespace ryxsdk_600
