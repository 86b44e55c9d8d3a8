// The names the camera records give camera formats and film-back presets, both ways.
#pragma once

namespace ryxsdk_600
{

// "Custom" for 0, 9 and any value outside the table.
const char* YRyxCameraFormatName(int format);
// "128x128" gives 9; any text outside the table, also null or empty, gives 0.
int YRyxCameraFormatFromName(const char* name);
// "Custom" for any value outside 0 .. 11.
const char* YRyxApertureFormatName(int format);
// Null or empty gives 4 ("35mm TV Projection"); any other text outside the table gives 0.
int YRyxApertureFormatFromName(const char* name);

} // namespace ryxsdk_600
