// YName: initial and current name of an object.
#include "foundation/yname.h"

namespace ryxsdk_600
{

// Copies keep the split between the two names: an object never renamed yields a copy with no
// current name of its own, which goes on following its initial one.
YName::YName(const char* name) : m_initial(name) {}

YName::YName(const YName& other)
    : m_initial(other.m_initial), m_current(other.m_current ? std::make_unique<YString>(*other.m_current) : nullptr)
{
}

YName& YName::operator=(const YName& other)
{
    if (this == &other) return *this;
    m_initial = other.m_initial;
    if (!other.m_current)
        m_current.reset();
    else if (m_current)
        *m_current = *other.m_current;
    else
        m_current = std::make_unique<YString>(*other.m_current);
    return *this;
}

void YName::SetInitialName(const char* name)
{
    // Set before the reset, since name may be the text of the current name that the reset
    // destroys.
    m_initial = name;
    m_current.reset();
}

void YName::SetCurrentName(const char* name)
{
    if (m_current)
        *m_current = name;
    else
        m_current = std::make_unique<YString>(name);
}

} // namespace ryxsdk_600
