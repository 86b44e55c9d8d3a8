// The object layer's start and stop handed to the foundation library, which lies below it, so that
// YBaseLib_Init starts the handle manager and the class registry and the last YBaseLib_Terminate
// stops them. Registered by what every user of the object layer calls, never by a static
// initialiser of its own, so nothing depends on how a program is linked.
#include "foundation/ybaselib.h"
#include "objectmodel/yhandle.h"

namespace ryxsdk_600
{

namespace
{
bool gObjectLayerRegistered = false;
} // namespace

void YPlug_RegisterObjectLayer()
{
    if (gObjectLayerRegistered) return;
    // Flagged first: a foundation library already started starts the layer at once, which makes
    // plugs, and every plug comes back here.
    gObjectLayerRegistered = true;
    YBaseLib_SetObjectLayer(YPlug_Init, YPlug_Terminate);
}

} // namespace ryxsdk_600
