// Umbrella header of the file container library: file layers, the record parser, the RYX file
// object with its format constants, and the object-level file object.
#pragma once
#include "ryxfile/iryxobject.h"
#include "ryxfile/ybufferedfile.h"
#include "ryxfile/ychainedfile.h"
#include "ryxfile/ycrcfile.h"
#include "ryxfile/yencryptedfile.h"
#include "ryxfile/yryx.h"
#include "ryxfile/yryxfield.h"
#include "ryxfile/yryxfieldlist.h"
#include "ryxfile/yryxformatconstants.h"
#include "ryxfile/yryxobjectglobal.h"
