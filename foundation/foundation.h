// Umbrella header of the foundation library: strings, containers, time, files, configuration, math.
#pragma once

#include "foundation/ymathutils.h"
#include "foundation/yryxvector2.h"
#include "foundation/yryxvector4.h"
#include "foundation/yryxcolor.h"
#include "foundation/yryxquaternion.h"
#include "foundation/yryxmatrix.h"
#include "foundation/yryxxmatrix.h"
#include "foundation/ygeomutils.h"
