// Registration of the 3DS, DXF and OBJ readers and writers with the importer's and exporter's format
// tables.
#pragma once

namespace ryxsdk_600
{

// Registers every reader and writer of this library; called once at start-up by the plug-in, and by
// the tests and fuzz targets before they import or export. Calling it again changes nothing.
void YRyxFormats3D_Register();

} // namespace ryxsdk_600
