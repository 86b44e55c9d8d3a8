// Umbrella header of the file container library: file layers, the record parser and the RYX file
// object with its format constants.
#pragma once
#include "io/ybufferedfile.h"
#include "io/ychainedfile.h"
#include "io/ycrcfile.h"
#include "io/yencryptedfile.h"
#include "io/yryx.h"
#include "io/yryxfield.h"
#include "io/yryxfieldlist.h"
#include "io/yryxformatconstants.h"
