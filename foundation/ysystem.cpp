// System queries: computer name, fixed machine answers, itoa.
#include "foundation/ysystem.h"

#include <charconv>
#include <climits>
#include <cstring>
#include <unistd.h>

namespace ryxsdk_600
{

bool YLib_GetComputerName(char* buffer, int size)
{
    if (!buffer || size <= 0) return false;
    // gethostname need not terminate a cut name, so read into room of our own first.
    char name[HOST_NAME_MAX + 2] = {};
    if (gethostname(name, sizeof name - 1) != 0)
    {
        std::strncpy(buffer, "?", size_t(size));
        buffer[size - 1] = '\0';
        return false;
    }
    std::strncpy(buffer, name, size_t(size) - 1);
    buffer[size - 1] = '\0';
    return true;
}

bool YLib_GetOSVersion(char*, int)
{
    return true;
}

int YLib_GetProcessorCount()
{
    return 1;
}

int YLib_GetSerialDeviceCount()
{
    return 2;
}

int YLib_GetSerialDevicePortNumber(int device)
{
    return device == 0 ? 2 : 1;
}

char* itoa(int value, char* buffer, int)
{
    if (!buffer) return buffer;
    char* end = std::to_chars(buffer, buffer + 11, value).ptr;
    *end = '\0';
    return buffer;
}

} // namespace ryxsdk_600
