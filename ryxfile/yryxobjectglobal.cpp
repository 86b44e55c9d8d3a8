// YRyxObjectCreate.
#include "ryxfile/yryxobjectglobal.h"

#include <new>

namespace ryxsdk_600
{

// Allocates with the non-throwing new, so callers test the result for null.
IRyxObject* YRyxObjectCreate()
{
    return new (std::nothrow) IRyxObject;
}

} // namespace ryxsdk_600
