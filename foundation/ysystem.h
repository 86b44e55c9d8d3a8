// System queries of the foundation library: the computer's name and a few fixed answers about the
// machine, and the decimal itoa.
#pragma once

namespace ryxsdk_600
{

// The host name, cut to fit and always terminated; on failure "?" (when it fits) and false.
bool YLib_GetComputerName(char* buffer, int size);
// Writes nothing; always true.
bool YLib_GetOSVersion(char* buffer, int size);
int YLib_GetProcessorCount();
int YLib_GetSerialDeviceCount();
// 2 for device 0, 1 for any other.
int YLib_GetSerialDevicePortNumber(int device);
// Writes the value in decimal whatever the radix (the buffer needs 12 bytes); a null buffer is
// returned untouched.
char* itoa(int value, char* buffer, int radix);

} // namespace ryxsdk_600
