// Umbrella header of the foundation library: strings, containers, time, files, configuration, math.
#pragma once
#include "foundation/ytime.h"
#include "foundation/ytrace.h"
