// YRyxAcclaimTextFile: what the ASF and AMC text files add to YTextFile: bounded words and numbers
// that must be finite.
#pragma once

#include <cmath>
#include <cstring>

#include "mocap/ytextfile.h"

namespace ryxsdk_600
{

class YRyxAcclaimTextFile : public YTextFile
{
public:
    // Names are stored with at most this many characters, as many as a bone keeps (the writers keep
    // their names within it).
    static constexpr int kWordLength = 255;

    using YTextFile::YTextFile;

    // The next word, cut at length characters (buffer holds length + 1); the rest of a longer word
    // is skipped with it. False at the end of the line.
    bool GetWord(char* buffer, int length)
    {
        size_t word = 0;
        while (m_cursor[word] != '\0' && !Find(m_stringDelimiters, m_cursor[word]))
            ++word;
        if (!GetString(buffer, length)) return false;
        if (word > size_t(length))
        {
            m_cursor += word - size_t(length);
            SkipDelimiters();
        }
        return true;
    }

    // As Handle, but a keyword matched as a prefix of a longer word (":names") takes the whole word.
    int HandleWord(YToken* table)
    {
        char* const start = m_cursor;
        size_t word = 0;
        while (start[word] != '\0' && !Find(m_stringDelimiters, start[word]))
            ++word;
        const int index = Handle(table);
        if (index >= 0 && word > std::strlen(table[index].mToken))
        {
            m_cursor = start + word;
            SkipDelimiters();
        }
        return index;
    }

    // A number that is not an infinity or not-a-number; the cursor moves only on success.
    bool GetFinite(double& value)
    {
        char* const before = m_cursor;
        double read = 0.0;
        if (!GetDouble(read, 1.0) || !std::isfinite(read))
        {
            m_cursor = before;
            return false;
        }
        value = read;
        return true;
    }

    bool GetFiniteVector(double* vector)
    {
        double values[3];
        if (!GetVector(values, 1.0)) return false;
        for (double v : values)
            if (!std::isfinite(v)) return false;
        for (int i = 0; i < 3; ++i)
            vector[i] = values[i];
        return true;
    }

    // The current line starts with a number.
    bool AtNumber() const
    {
        int ignored = 0;
        return m_cursor[0] != '\0' && ScanInteger(m_cursor, ignored) != nullptr;
    }
};

} // namespace ryxsdk_600
