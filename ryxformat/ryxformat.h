// The RYX format: the reader of version 5 and 6 documents, the version 5 and version 6 writers,
// their "Summary" section and the registration that hands them to the importer and exporter.
#pragma once

#include "ryxformat/yryxformaterrors.h"
#include "ryxformat/yryxformatfields.h"
#include "ryxformat/yryxformatregistration.h"
#include "ryxformat/yryxreaderryx.h"
#include "ryxformat/yryxsummary.h"
#include "ryxformat/yryxwriterryx.h"
#include "ryxformat/yryxwriterryx6.h"
#include "ryxformat/yryxwriterryxbase.h"
