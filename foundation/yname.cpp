// YName: initial and current name of an object.
#include "foundation/yname.h"

namespace ryxsdk_600
{

YName::YName(const char* name) : m_initial(name), m_current(name) {}

void YName::SetInitialName(const char* name)
{
    m_initial = name;
    m_current = name;
}

} // namespace ryxsdk_600
