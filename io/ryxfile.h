// Umbrella header of the file container library: file layers, the record parser, the RYX file
// object with its format constants, and the object-level file object.
#pragma once
#include "io/iryxobject.h"
#include "io/ybufferedfile.h"
#include "io/ychainedfile.h"
#include "io/ycrcfile.h"
#include "io/yencryptedfile.h"
#include "io/yryx.h"
#include "io/yryxfield.h"
#include "io/yryxfieldlist.h"
#include "io/yryxformatconstants.h"
#include "io/yryxobjectglobal.h"
