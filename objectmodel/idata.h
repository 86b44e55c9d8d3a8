// IData: the data that a data-updated notification hands on. Only its address travels: nothing
// in the object model or the curves looks inside it.
#pragma once

namespace ryxsdk_600
{

class IData;

} // namespace ryxsdk_600
