// YRyxObjectCreate: the maker of the object-level RYX file object.
#pragma once

#include "ryxfile/iryxobject.h"

namespace ryxsdk_600
{

// A new IRyxObject on the heap (null when memory is short), given back through its Destroy.
IRyxObject* YRyxObjectCreate();

} // namespace ryxsdk_600
