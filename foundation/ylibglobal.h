// Process-wide state of the foundation library: the master, home and configuration directories,
// the application flags and the project file path.
#pragma once

#include "foundation/ystringa.h"

namespace ryxsdk_600
{

// Each directory holds exactly the text it was given: callers that append a file name set it with
// its trailing "/".
extern YString Global_Directory; // master directory: the log file, stream resources
extern YString Home_Directory;
extern YString Config_Directory; // configuration files

const char* YLib_GetMasterDirectory();
const char* YLib_GetHomeDirectory();
const char* YLib_GetConfigDirectory();
// A null path leaves the directory invalid, which reads as "".
void YLib_SetMasterDirectory(const char* path);
void YLib_SetHomeDirectory(const char* path);
void YLib_SetConfigDirectory(const char* path);

bool YLib_GetApplicationQuit();
void YLib_SetApplicationQuit(bool quit);
bool YLib_GetApplicationNew();
void YLib_SetApplicationNew(bool isNew);
// True when the application is quitting or starting a new model.
bool YLib_GetApplicationClearModel();
// The lock counter is reset to 0 whatever is given, so the lock always reads false.
bool YLib_GetApplicationLock();
void YLib_SetApplicationLock(bool lock);

// The project file path lives in a 1024-byte buffer: a longer path keeps its first 1023 bytes and a
// null path clears it.
void YLib_SetProjectFilePath(const char* path);
const char* YLib_GetProjectFilePath();

} // namespace ryxsdk_600
