// The scene model's ordered class table.
#include "scene/yryxsceneclasses.h"

#include "objectmodel/yplugfilter.h"
#include "scene/yryxgenericnode.h"
#include "scene/yryxmarker.h"
#include "scene/yryxnodeproperties.h"

namespace ryxsdk_600
{

namespace
{

// Ids follow this order, after the object model's classes; nothing depends on their values.
const YClassRegistration kSceneModelClasses[] = {
    {&YRyxNodeProperties::ClassDefinition, -1},
    {&YRyxMarkerProperties::ClassDefinition, -1},
    {&YRyxGenericNodeProperties::ClassDefinition, -1},
};

bool gSceneModelRegistered = false;

struct RegisterAtLoad
{
    RegisterAtLoad() { YRyxSceneModel_RegisterClasses(); }
} gRegisterAtLoad;

} // namespace

void YRyxSceneModel_RegisterClasses()
{
    if (gSceneModelRegistered) return;
    gSceneModelRegistered = true;
    YPlug_RegisterObjectModelClasses();
    YPlug_RegisterClasses(kSceneModelClasses, int(sizeof(kSceneModelClasses) / sizeof(kSceneModelClasses[0])));
}

} // namespace ryxsdk_600
