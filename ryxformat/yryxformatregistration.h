// The RYX reader and writers handed to the importer (rows 0 to 2) and the exporter (rows 0 to 4).
#pragma once

namespace ryxsdk_600
{

// Registers them; until it runs those rows fail as an index out of range. Nothing registers at
// load: the host's start-up, and each program or test that reads or writes RYX files, calls it.
// Calling it again changes nothing.
void YRyxFormat_Register();

} // namespace ryxsdk_600
