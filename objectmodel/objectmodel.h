// Umbrella header of the object and property model: handles, events and callbacks, worlds,
// plugs and connections, class ids and filters, file-object events.
#pragma once

#include "objectmodel/yhandle.h"
#include "objectmodel/yevent.h"
#include "objectmodel/yworld.h"
#include "objectmodel/yplug.h"
#include "objectmodel/yplugfilter.h"
#include "objectmodel/yfileobjectevents.h"
