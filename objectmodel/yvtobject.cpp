// YVTObject.
#include "objectmodel/yvtobject.h"

namespace ryxsdk_600
{

// Answers the holder interface with a pointer cast to that second base and leaves other queries
// and destruction to YObject.
YPLUG_CLASS_INFO_DEFINE(YVTObject, YObject)

void* YVTObject::IQuery(uint32_t interfaceId, int param)
{
    if (interfaceId == IID_IVTObjectHolder) return static_cast<IVTObjectHolder*>(this);
    return YObject::IQuery(interfaceId, param);
}

void YVTObject::Destroy(int param)
{
    YObject::Destroy(param);
}

} // namespace ryxsdk_600
