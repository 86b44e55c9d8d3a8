// Umbrella header of the file container library: file layers and the record parser.
#pragma once
#include "io/ychainedfile.h"
#include "io/ycrcfile.h"
#include "io/yencryptedfile.h"
#include "io/yryxfield.h"
#include "io/yryxfieldlist.h"
