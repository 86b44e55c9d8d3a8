// Umbrella header of the I/O framework library: option sets, streams, user parameters, user
// notification, the reader and writer bases, the importer, the exporter and the
// plug-in translator bases, over the file container.
#pragma once
#include "ryxfile/ryxfile.h"
#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "io/yryxio.h"
#include "io/yryxpluginbase.h"
#include "io/yryxreader.h"
#include "io/yryxwriter.h"
#include "io/ystream.h"
#include "io/ystreamoptions3ds.h"
#include "io/ystreamoptionsbase.h"
#include "io/ystreamoptionsdxf.h"
#include "io/ystreamoptionsmotion.h"
#include "io/ystreamoptionsobj.h"
#include "io/ystreamoptionsryx.h"
#include "io/yryxuserparams.h"
#include "io/yryxusernotification.h"
