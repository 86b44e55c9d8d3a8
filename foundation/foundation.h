// Umbrella header of the foundation library: strings, containers, time, files, configuration, math.
#pragma once
#include "foundation/ystringa.h"
#include "foundation/yarrayul.h"
#include "foundation/ycharptrseta.h"
#include "foundation/yset.h"
#include "foundation/ystringlist.h"
#include "foundation/yerror.h"
#include "foundation/yname.h"
#include "foundation/ytime.h"
#include "foundation/ytrace.h"
