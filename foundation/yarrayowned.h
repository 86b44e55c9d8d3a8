// YAppendOwned: an append to an array of owning pointers, for code that answers a failure for
// memory with std::bad_alloc.
#pragma once

#include <memory>

#include "foundation/yarrayul.h"

namespace ryxsdk_600
{

// YAppend of an object the array owns from then on; one it cannot take goes with the throw.
template <class T> int YAppendOwned(YArrayTemplate<T*>& array, std::unique_ptr<T> item)
{
    const int at = YAppend(array, item.get());
    item.release();
    return at;
}

} // namespace ryxsdk_600
