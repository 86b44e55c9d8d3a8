// Linked with plain -l options against the static libraries, as an SDK user's own build links
// them: the scene model's load-time hold on the SDK, the object layer it starts and the importer
// and exporter the manager makes must not depend on how the program was linked. Answers 0, or 1
// with what went wrong.
#include "foundation/ymemory.h"
#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "objectmodel/yhandle.h"
#include "objectmodel/yplugfilter.h"
#include "scene/yryxsdkmanager.h"

#include <cstdio>

using namespace ryxsdk_600;

namespace
{
int gSdkFailures = 0;

void Expect(bool condition, const char* what)
{
    if (condition) return;
    std::fprintf(stderr, "failed: %s\n", what);
    ++gSdkFailures;
}
} // namespace

int main()
{
    // Taken when the program was loaded: the SDK use count, the object layer (its own use of the
    // handle manager beside that of the class filters) and the memory reuse pools.
    Expect(YRyxSdkManager::GetSdkUseCount() == 1, "the load-time hold counts one SDK use");
    Expect(HdlManagerGetUseCount() == 2, "the object layer holds the handle manager");
    Expect(YPlug_ClassRegistryIsRunning(), "the class registry runs");
    Expect(YMemoryReusePool::GetDefault() != nullptr, "the default reuse pool exists");

    YRyxSdkManager* manager = YRyxSdkManager::CreateYRyxSdkManager();
    Expect(YRyxSdkManager::GetSdkUseCount() == 2, "a manager counts one SDK use");
    YRyxImporter* importer = manager->CreateYRyxImporter();
    YRyxExporter* exporter = manager->CreateYRyxExporter();
    Expect(importer != nullptr, "the manager makes an importer");
    Expect(exporter != nullptr, "the manager makes an exporter");
    Expect(!importer || manager->DestroyYRyxImporter(importer), "the manager destroys its importer");
    Expect(!exporter || manager->DestroyYRyxExporter(exporter), "the manager destroys its exporter");
    // Left to the manager's destruction.
    Expect(manager->CreateYRyxImporter() != nullptr, "a second importer");
    Expect(manager->CreateYRyxExporter() != nullptr, "a second exporter");
    delete manager;
    Expect(YRyxSdkManager::GetSdkUseCount() == 1, "the load-time hold stays after the manager");
    return gSdkFailures == 0 ? 0 : 1;
}
