// Process-wide directories, application flags and project file path.
#include "foundation/ylibglobal.h"

#include <cstring>

namespace ryxsdk_600
{

// Constant-initialised (YString's default constructor is constexpr), so other units may use them
// from their own static initialisers.
constinit YString Global_Directory;
constinit YString Home_Directory;
constinit YString Config_Directory;

namespace
{
bool gApplicationQuit = false;
int gApplicationLock = 0;
bool gApplicationNew = false;

constexpr int kProjectPathSize = 1024;
char gProjectFilePath[kProjectPathSize];
bool gProjectFilePathInit = false;
} // namespace

const char* YLib_GetMasterDirectory()
{
    return Global_Directory;
}
const char* YLib_GetHomeDirectory()
{
    return Home_Directory;
}
const char* YLib_GetConfigDirectory()
{
    return Config_Directory;
}
void YLib_SetMasterDirectory(const char* path)
{
    Global_Directory = path;
}
void YLib_SetHomeDirectory(const char* path)
{
    Home_Directory = path;
}
void YLib_SetConfigDirectory(const char* path)
{
    Config_Directory = path;
}

bool YLib_GetApplicationQuit()
{
    return gApplicationQuit;
}
void YLib_SetApplicationQuit(bool quit)
{
    gApplicationQuit = quit;
}
bool YLib_GetApplicationNew()
{
    return gApplicationNew;
}
void YLib_SetApplicationNew(bool isNew)
{
    gApplicationNew = isNew;
}
bool YLib_GetApplicationClearModel()
{
    return gApplicationNew || gApplicationQuit;
}
bool YLib_GetApplicationLock()
{
    return gApplicationLock > 0;
}
void YLib_SetApplicationLock(bool)
{
    // Nothing takes the lock; the counter stays at rest.
    gApplicationLock = 0;
}

void YLib_SetProjectFilePath(const char* path)
{
    std::memset(gProjectFilePath, 0, sizeof gProjectFilePath);
    if (path) std::strncpy(gProjectFilePath, path, kProjectPathSize - 1);
    gProjectFilePathInit = true;
}

const char* YLib_GetProjectFilePath()
{
    if (!gProjectFilePathInit)
    {
        std::memset(gProjectFilePath, 0, sizeof gProjectFilePath);
        gProjectFilePathInit = true;
    }
    return gProjectFilePath;
}

} // namespace ryxsdk_600
