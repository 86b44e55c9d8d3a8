// The scene model's scene graph: the SDK manager, take nodes, the take node container, nodes with
// their property objects and limits, node attributes: markers, nulls, optical references, skeletons,
// cameras, camera switchers and lights.
#pragma once

#include "scene/yryxattributechannels.h"
#include "scene/yryxbuiltinproperty.h"
#include "scene/yryxcamera.h"
#include "scene/yryxcameraproperties.h"
#include "scene/yryxcameraswitcher.h"
#include "scene/yryxentity.h"
#include "scene/yryxgenericnode.h"
#include "scene/yryxlight.h"
#include "scene/yryxmarker.h"
#include "scene/yryxnode.h"
#include "scene/yryxnodeattribute.h"
#include "scene/yryxnodefinder.h"
#include "scene/yryxnodelimits.h"
#include "scene/yryxnodeproperties.h"
#include "scene/yryxnull.h"
#include "scene/yryxopticalreference.h"
#include "scene/yryxskeleton.h"
#include "scene/yryxpath.h"
#include "scene/yryxsceneclasses.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxsdkobjectlist.h"
#include "scene/yryxtakenode.h"
#include "scene/yryxtakenodecontainer.h"
#include "scene/yrenamingstrategy.h"
