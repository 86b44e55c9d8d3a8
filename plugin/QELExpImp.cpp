// The character-solver bridge. Until it is built, every hook does nothing and reports success.
#include "plugin/QELExpImp.h"

namespace ryxsdk_600
{
bool ProcedureExist(const char*)
{
    return false;
}

bool RYXCharacterPreSave(YRyxScene*)
{
    return true;
}

bool RYXCharacterPostSave(YRyxScene*)
{
    return true;
}

bool RYXCharacterPreLoad(YRyxScene*)
{
    return true;
}

bool RYXCharacterPostLoad(YRyxScene*)
{
    return true;
}
} // namespace ryxsdk_600
