// Umbrella header of the object and property model: handles, events and callbacks, worlds,
// plugs and connections, class ids and filters, objects and object lists, the evaluation context,
// data types, properties and object-list properties, unique-name lists, object sets and entities,
// file-object events, the progress object, module loading and factories, and the SDK object base
// with its user properties and property handler.
#pragma once

#include "objectmodel/yhandle.h"
#include "objectmodel/yevent.h"
#include "objectmodel/yworld.h"
#include "objectmodel/yplug.h"
#include "objectmodel/yplugfilter.h"
#include "objectmodel/yevaluateinfo.h"
#include "objectmodel/idata.h"
#include "objectmodel/yobject.h"
#include "objectmodel/ydatatypes.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/ypropertyobjectlist.h"
#include "objectmodel/yuniquenameobjectlist.h"
#include "objectmodel/vtobject.h"
#include "objectmodel/yvtobject.h"
#include "objectmodel/yobjectset.h"
#include "objectmodel/yentity.h"
#include "objectmodel/yfileobjectevents.h"
#include "objectmodel/yprogress.h"
#include "objectmodel/ylibrary.h"
#include "objectmodel/yryxplug.h"
#include "objectmodel/yryxuserproperty.h"
#include "objectmodel/yryxobject.h"
#include "objectmodel/yryxpropertyhandler.h"
