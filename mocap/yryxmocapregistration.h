// The motion-capture library's readers and writers, entered in the importer's and exporter's
// format tables by one call (made by the plug-in's start-up, the tests and the fuzz targets).
#pragma once

namespace ryxsdk_600
{

// Idempotent.
void YRyxMocap_RegisterFormats();
// The library's classes (the skeleton scene), after the I/O library's; idempotent, also run at load.
void YRyxMocap_RegisterClasses();

} // namespace ryxsdk_600
