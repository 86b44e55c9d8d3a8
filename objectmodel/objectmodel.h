// Umbrella header of the object and property model: handles, events and callbacks, worlds,
// plugs and connections, class ids and filters, objects and object lists, the evaluation context,
// data types and properties, unique-name lists, file-object events.
#pragma once

#include "objectmodel/yhandle.h"
#include "objectmodel/yevent.h"
#include "objectmodel/yworld.h"
#include "objectmodel/yplug.h"
#include "objectmodel/yplugfilter.h"
#include "objectmodel/yevaluateinfo.h"
#include "objectmodel/yobject.h"
#include "objectmodel/ydatatypes.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/yuniquenameobjectlist.h"
#include "objectmodel/yfileobjectevents.h"
