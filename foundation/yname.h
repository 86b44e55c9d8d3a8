// YName: a name held twice, as first given (initial) and as renaming has made it (current).
#pragma once

#include "foundation/ystringa.h"

namespace ryxsdk_600
{

class YName
{
public:
    // Both names become copies of the text (a null text leaves both invalid).
    YName(const char* name = "");
    YName(const YName& other) = default;
    YName& operator=(const YName& other) = default;
    ~YName() = default;

    const char* GetInitialName() const { return m_initial.ToChars(); }
    // A new initial name also resets any renaming.
    void SetInitialName(const char* name);
    const char* GetCurrentName() const { return m_current.ToChars(); }
    void SetCurrentName(const char* name) { m_current = name; }
    // True when the current name differs from the initial one.
    bool IsRenamed() const { return m_initial != m_current; }

private:
    YString m_initial;
    YString m_current;
};

} // namespace ryxsdk_600
