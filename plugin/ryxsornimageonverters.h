// The host's image converters, registered with the SDK manager so that media in formats the RYX
// file does not embed as they are travel as TIFF copies: on export a host image becomes pixels
// for a temporary TIFF, on import the extracted TIFF goes back to the image's own format beside it.
#pragma once

#include "foundation/ystringa.h"

namespace ryxsdk_600
{
class YRyxSdkManager;
class ImageConverterBuffer;
} // namespace ryxsdk_600

// Does nothing for a null manager; else makes a converter through the manager (which owns it) and
// registers the 18 extensions.
void RyxSornRegisterImageConverters(ryxsdk_600::YRyxSdkManager* manager);

// Converter functions: 0 when handled, 1 when declined. Direction 0 prepares a host image for
// embedding (the name becomes a new temporary ".tif" when pixels were read, and stays when no
// temporary file can be made: the writer then makes its own); direction 1 takes a TIFF read back
// from a file.
int Convert(int direction, ryxsdk_600::YString& fileName, ryxsdk_600::ImageConverterBuffer& buffer);
int ConvertTif(int direction, ryxsdk_600::YString& fileName, ryxsdk_600::ImageConverterBuffer& buffer);

// A new empty file "texfile" + random + ".tif", made exclusively in the process's private
// temporary folder (made in TMPDIR's folder, else in "/tmp/"); "" when none could be made.
ryxsdk_600::YString RyxSornTextureTempName();
