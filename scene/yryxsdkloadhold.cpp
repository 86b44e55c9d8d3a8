// The scene model's hold on the SDK while it is loaded: started when the library (or the program
// linking it) is loaded, given back when it is unloaded, so that managers made in between neither
// start nor stop the foundation library. The build links this unit into every program that links
// the scene model (by its symbol below); the foundation side accepts its object layer at any
// point of start-up, so nothing depends on the order of static initialisers.
#include "scene/yryxsdkmanager.h"

namespace
{
struct SdkLoadHold
{
    SdkLoadHold() { ryxsdk_600::YRyxSdkManager::LibraryLoadInit(); }
    ~SdkLoadHold() { ryxsdk_600::YRyxSdkManager::LibraryUnloadTerminate(); }
    SdkLoadHold(const SdkLoadHold&) = delete;
    SdkLoadHold& operator=(const SdkLoadHold&) = delete;
} gSdkLoadHold;
} // namespace

extern "C" const bool ryxsdk_600_SdkLoadHold = true;
