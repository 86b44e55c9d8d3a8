// Umbrella header of the object and property model: handles, events and callbacks, worlds.
#pragma once

#include "objectmodel/yhandle.h"
#include "objectmodel/yevent.h"
#include "objectmodel/yworld.h"
