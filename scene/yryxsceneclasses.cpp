// The scene model's ordered class table.
#include "scene/yryxsceneclasses.h"

#include "character/yryxcharacter.h"
#include "character/yryxcontrolset.h"
#include "character/yryxpose.h"
#include "geometry/yryxdeformer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxtexture.h"
#include "geometry/yryxvideo.h"
#include "objectmodel/yplugfilter.h"
#include "scene/yryxcameraproperties.h"
#include "scene/yryxgenericnode.h"
#include "scene/yryxlight.h"
#include "scene/yryxmarker.h"
#include "scene/yryxnodeproperties.h"
#include "scene/yryxnull.h"
#include "scene/yryxskeleton.h"

namespace ryxsdk_600
{

namespace
{

// Ids follow this order, after the object model's classes; nothing depends on their values.
const YClassRegistration kSceneModelClasses[] = {
    {&YRyxNodeProperties::ClassDefinition, -1},
    {&YRyxMarkerProperties::ClassDefinition, -1},
    {&YRyxNullProperties::ClassDefinition, -1},
    {&YRyxSkeletonProperties::ClassDefinition, -1},
    // The geometry, material and media classes follow the scene's.
    {&YRyxTextureProperties::ClassDefinition, -1},
    {&YRyxMaterialProperties::ClassDefinition, -1},
    {&YRyxVideoProperties::ClassDefinition, -1},
    {&YRyxDeformerProperties::ClassDefinition, -1},
    {&YRyxGenericNodeProperties::ClassDefinition, -1},
    {&YRyxCameraProperties::ClassDefinition, -1},
    {&YRyxLightProperties::ClassDefinition, -1},
    {&YRyxPoseProperties::ClassDefinition, -1},
    {&YRyxCharacterProperties::ClassDefinition, -1},
    {&YRyxControlSetPlugProperties::ClassDefinition, -1},
};

// Constant-initialized, so it already reads false when another file's static initializer calls the
// registration before this file's own initializers have run.
bool gSceneModelRegistered = false;

// The constructor of the one static instance runs the registration while this file's statics are
// initialized. If an earlier caller came first, the flag turns this call into a no-op.
struct RegisterAtLoad
{
    RegisterAtLoad() { YRyxSceneModel_RegisterClasses(); }
} gRegisterAtLoad;

} // namespace

void YRyxSceneModel_RegisterClasses()
{
    if (gSceneModelRegistered) return;
    // Set before the two calls below, not after: a call that comes back here while they run
    // returns at once instead of registering the table a second time.
    gSceneModelRegistered = true;
    YPlug_RegisterObjectModelClasses();
    // The count comes from the array itself, 14 for the present rows, so a class added to the
    // table is registered with no other edit here.
    YPlug_RegisterClasses(kSceneModelClasses, int(sizeof(kSceneModelClasses) / sizeof(kSceneModelClasses[0])));
}

} // namespace ryxsdk_600
