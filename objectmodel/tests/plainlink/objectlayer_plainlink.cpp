// Linked with plain -l options against the static libraries, as an SDK user's own build links
// them: YBaseLib_Init must start the object layer (the handle manager and the class registry)
// however the program was linked. Answers 0, or 1 with what went wrong.
#include "foundation/ybaselib.h"
#include "objectmodel/yhandle.h"
#include "objectmodel/yplugfilter.h"

#include <cstdio>

using namespace ryxsdk_600;

namespace
{
int gObjectLayerFailures = 0;

void ExpectUses(int expected, const char* when)
{
    const int uses = HdlManagerGetUseCount();
    if (uses == expected) return;
    std::fprintf(stderr, "%s: the handle manager has %d uses, expected %d\n", when, uses, expected);
    ++gObjectLayerFailures;
}
} // namespace

int main()
{
    // The class filters registered at load are plugs: together they hold one use.
    ExpectUses(1, "at start");
    YBaseLib_Init();
    // The object layer's own use beside the filters'.
    ExpectUses(2, "after YBaseLib_Init");
    if (!YPlug_ClassRegistryIsRunning())
    {
        std::fprintf(stderr, "after YBaseLib_Init: the class registry is not running\n");
        ++gObjectLayerFailures;
    }
    YBaseLib_Terminate();
    // The last stop stops the layer, and the filters go with the class registry.
    ExpectUses(0, "after YBaseLib_Terminate");
    return gObjectLayerFailures == 0 ? 0 : 1;
}
