// Start and stop of the foundation library, counted by its users.
#include "foundation/ybaselib.h"

#include "foundation/ymemory.h"

namespace ryxsdk_600
{

namespace
{
// Plain integers without a lock of their own: the SDK manager starts and stops the library under
// its count lock, on whatever thread makes or destroys a manager.
int YBaseLib_RefCount = 0;
YBaseLibLayerFunction gObjectLayerStart = nullptr;
YBaseLibLayerFunction gObjectLayerStop = nullptr;
bool gObjectLayerStarted = false;

void StartObjectLayer()
{
    if (gObjectLayerStart && !gObjectLayerStarted)
    {
        gObjectLayerStart();
        gObjectLayerStarted = true;
    }
}

void StopObjectLayer()
{
    if (gObjectLayerStarted)
    {
        gObjectLayerStarted = false;
        if (gObjectLayerStop) gObjectLayerStop();
    }
}
} // namespace

void YBaseLib_SetObjectLayer(YBaseLibLayerFunction start, YBaseLibLayerFunction stop)
{
    StopObjectLayer();
    gObjectLayerStart = start;
    gObjectLayerStop = stop;
    if (YBaseLib_RefCount > 0) StartObjectLayer();
}

bool YBaseLib_Init()
{
    if (YBaseLib_RefCount == 0)
    {
        StartObjectLayer();
        YMemoryReusePool::InitAll();
    }
    ++YBaseLib_RefCount;
    return true;
}

void YBaseLib_Terminate()
{
    // A stop without a start is ignored: below zero, the next start would start nothing.
    if (YBaseLib_RefCount <= 0) return;
    if (--YBaseLib_RefCount == 0)
    {
        YMemoryReusePool::DestroyAll();
        StopObjectLayer();
    }
}

} // namespace ryxsdk_600
