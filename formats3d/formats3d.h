// Every public header of formats3d: the 3DS chunk layer and the registration of the readers and writers.
#pragma once

#include "formats3d/ytoolkit3ds.h"
#include "formats3d/yryxformats3d.h"
#include "formats3d/yryxreader3ds.h"
