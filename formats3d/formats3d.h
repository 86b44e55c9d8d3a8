// Every public header of formats3d: the 3DS chunk layer, the registration of the readers and writers,
// the writers' baking and texture copy, and the OBJ reader and writer.
#pragma once

#include "formats3d/ytoolkit3ds.h"
#include "formats3d/yryxformats3d.h"
#include "formats3d/yryxreader3ds.h"
#include "formats3d/yryxbaking.h"
#include "formats3d/yryxreaderobj.h"
#include "formats3d/yryxwriterobj.h"
#include "formats3d/yryxwriter3ds.h"
#include "formats3d/yryxreaderdxf.h"
#include "formats3d/yryxwriterdxf.h"
