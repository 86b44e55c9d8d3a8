// Hands the object layer's start and stop to the foundation library at load, so YBaseLib_Init
// starts the handle manager and the class registry and the last YBaseLib_Terminate stops them.
// The build links this unit into every program that links the object model (by its symbol
// below), and the foundation side accepts the registration at any point of start-up, so nothing
// depends on the order of static initialisers.
#include "foundation/ybaselib.h"
#include "objectmodel/yhandle.h"

namespace
{
bool RegisterObjectLayer()
{
    ryxsdk_600::YBaseLib_SetObjectLayer(ryxsdk_600::YPlug_Init, ryxsdk_600::YPlug_Terminate);
    return true;
}
} // namespace

extern "C" const bool ryxsdk_600_ObjectLayerRegistered = RegisterObjectLayer();
