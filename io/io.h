// Umbrella header of the I/O framework library: option sets, streams, user parameters and user
// notification, over the file container.
#pragma once
#include "io/ryxfile.h"
#include "io/ystream.h"
#include "io/ystreamoptions3ds.h"
#include "io/ystreamoptionsbase.h"
#include "io/ystreamoptionsdxf.h"
#include "io/ystreamoptionsmotion.h"
#include "io/ystreamoptionsobj.h"
#include "io/ystreamoptionsryx.h"
#include "io/yryxuserparams.h"
#include "io/yryxusernotification.h"
