// YName: a name held twice, as first given (initial) and as renaming has made it (current).
#pragma once

#include <memory>

#include "foundation/ystringa.h"

namespace ryxsdk_600
{

class YName
{
public:
    // Both names become copies of the text (a null text leaves both invalid).
    YName(const char* name = "");
    YName(const YName& other);
    YName& operator=(const YName& other);
    ~YName() = default;

    const char* GetInitialName() const { return m_initial.ToChars(); }
    // A new initial name also resets any renaming.
    void SetInitialName(const char* name);
    const char* GetCurrentName() const { return (m_current ? *m_current : m_initial).ToChars(); }
    void SetCurrentName(const char* name);
    // True when the current name differs from the initial one.
    bool IsRenamed() const { return m_current && m_initial != *m_current; }

private:
    YString m_initial;
    // Made by the first renaming: until then the current name is the initial one, and most names
    // (every object has one) are never renamed.
    std::unique_ptr<YString> m_current;
};

} // namespace ryxsdk_600
