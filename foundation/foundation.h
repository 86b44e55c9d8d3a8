// Umbrella header of the foundation library: strings, containers, time, files, configuration, math.
#pragma once
#include "foundation/ystringa.h"
#include "foundation/yarrayul.h"
#include "foundation/ytime.h"
