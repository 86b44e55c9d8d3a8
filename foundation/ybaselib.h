// Use-counted start and stop of the foundation library: the object layer first, then the memory
// reuse pools; stopped in the reverse order when the last user leaves.
//
// The object layer (handle manager, class registry) lives in a higher library, and calls only go
// downward, so it hands its start and stop functions in through YBaseLib_SetObjectLayer: the object
// library registers YPlug_Init and YPlug_Terminate from what every user of it calls (the
// registration of its classes, which every plug asks for, and the SDK manager's start-up). A layer
// registered while the library is already running is started at once, so neither the order of
// start-up nor how a program was linked matters; the last YBaseLib_Terminate stops it after the
// pools.
#pragma once

namespace ryxsdk_600
{

using YBaseLibLayerFunction = void (*)();

// Replaces the object layer's start and stop; a layer already started is stopped first. Nulls
// unregister it.
void YBaseLib_SetObjectLayer(YBaseLibLayerFunction start, YBaseLibLayerFunction stop);

// The first call starts the object layer and then the memory reuse pools; every call counts one
// user. Always true.
bool YBaseLib_Init();
// The call that ends the last use destroys every memory reuse pool and then stops the object
// layer. A terminate without a matching init does nothing: the count stays at 0, so the next init
// starts everything.
void YBaseLib_Terminate();

} // namespace ryxsdk_600
