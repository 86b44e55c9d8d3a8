// User properties of version 5 "Model" blocks: one node with 2,000 and 20,000 user properties (a
// third named plain, a third with their type's suffix, a third with another type's), written as a
// version 5 block and read back, where each property finds its whole name among the block's
// channels. Reported per property; the two sizes should cost about the same per property.
#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "objectmodel/yryxuserproperty.h"
#include "ryxformat/ryxformat.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

#include "bench/benchutil.h"
#include "bench/ryxformat_blocks5.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace ryxsdk_600;

namespace
{

void BM_UserProperties5Read(benchmark::State& state)
{
    const int count = int(state.range(0));
    const char* const types[] = {"Bool", "Real", "Color", "Integer", "Vector"};
    const std::string path = ryxbench::TempFolder("ryxbench") + "/userproperties5_" + std::to_string(count) + ".ryx";
    {
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        YRyxNode* node = manager.CreateYRyxNode("props");
        scene->GetRootNode()->AddChild(node);
        for (int i = 0; i < count; ++i)
        {
            const char* type = types[i % 5];
            std::string name("p");
            name += std::to_string(i);
            if (i % 3 == 1) name.append(" (").append(type).append(")");
            if (i % 3 == 2) name.append(" (").append(types[(i + 1) % 5]).append(")");
            YRyxUserProperty* property = manager.CreateYRyxUserProperty(name.c_str(), type, "");
            property->ModifyFlag(YRyxUserProperty::eUser | YRyxUserProperty::eAnimatable, true);
            node->AddProperty(property);
        }
        YRyxFormat_Register();
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        ryxbench::Blocks5Writer writer(manager, *exporter);
        if (!writer.WriteAll(path, *scene)) state.SkipWithError("not written");
        manager.DestroyYRyxExporter(exporter);
    }
    double seconds = 0.0;
    for (auto _ : state)
    {
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        YRyxImporter* importer = manager.CreateYRyxImporter();
        ryxbench::Blocks5Reader reader(manager, *importer);
        const double start = ryxbench::CpuSeconds();
        if (!reader.ReadAll(path, *scene)) state.SkipWithError("not read");
        seconds += ryxbench::CpuSeconds() - start;
        manager.DestroyYRyxImporter(importer);
        if (scene->GetRootNode()->GetChildCount() != 1 ||
            scene->GetRootNode()->GetChild(0)->GetPropertyCount(YRyxUserProperty::eUser) != count)
            state.SkipWithError("properties missing");
    }
    state.counters["read us/property"] = seconds * 1e6 / double(count) / double(state.iterations());
}

BENCHMARK(BM_UserProperties5Read)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
