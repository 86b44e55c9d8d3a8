// The collections a RYX file can make large, each at two sizes ten times apart (the time per item
// should stay about the same): the object registry of IRyxObject (names registered, each fetched,
// one object's entries removed; beside it a standard hash multimap of the same names), a property
// list written and read back ("Properties60", binary), and many small media that share one short
// name extracted into numbered subfolders.
#include "ryxfile/iryxobject.h"
#include "ryxfile/yryxobjectglobal.h"
#include "objectmodel/yhandle.h"
#include "objectmodel/yobject.h"
#include "objectmodel/yproperty.h"

#include "bench/benchutil.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

using namespace ryxsdk_600;

namespace
{
const std::string& Folder()
{
    return ryxbench::TempFolder("ryxobjectbench");
}

// An object that is no YObject (no label name to register).
class Plain : public IYObject
{
public:
    void* IQuery(uint32_t, int) override { return nullptr; }
    void Destroy(int) override {}
};

void BM_ObjectRegistry(benchmark::State& state)
{
    const int64_t count = state.range(0);
    std::vector<std::string> names;
    for (int64_t i = 0; i < count; ++i)
        names.push_back("Model::Object" + std::to_string(i) + (i % 2 ? "&abc&" : ""));
    std::vector<Plain> objects(static_cast<size_t>(count));
    for (auto _ : state)
    {
        IRyxObject* file = YRyxObjectCreate();
        for (int64_t i = 0; i < count; ++i)
            file->ObjectRegister(names[size_t(i)].c_str(), &objects[size_t(i)]);
        int64_t found = 0;
        for (const std::string& name : names)
            found += file->ObjectFetch(name.c_str()) != nullptr;
        file->ObjectUnregister(&objects[0]);
        for (int64_t i = 1; i < count; i += 2)
            file->ObjectNameUnregister(names[size_t(i)].c_str());
        benchmark::DoNotOptimize(found);
        file->Destroy(0);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The same names added to and found in a standard hash multimap: what the memory of each size
// costs on this machine, against which the registry's growth is read.
void BM_StdHashBaseline(benchmark::State& state)
{
    const int64_t count = state.range(0);
    std::vector<std::string> names;
    for (int64_t i = 0; i < count; ++i)
        names.push_back("Model::Object" + std::to_string(i));
    for (auto _ : state)
    {
        std::unordered_multimap<std::string, const void*> map;
        for (const std::string& name : names)
            map.emplace(name, &name);
        int64_t found = 0;
        for (const std::string& name : names)
            found += int64_t(map.count(name));
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_PropertyListWriteRead(benchmark::State& state)
{
    const int64_t count = state.range(0);
    YPlug_Init();
    YObject* object = new YObject;
    object->Construct(nullptr);
    YArrayTemplate<YProperty*> list;
    for (int64_t i = 0; i < count; ++i)
    {
        std::string name = "P";
        name += std::to_string(i);
        YProperty* property =
            object->CreatePropertyFromType(name.c_str(), ePropertyDouble, nullptr, false, i % 2 == 0, nullptr);
        property->SetDouble(double(i));
        list.Add(property);
    }
    const std::string path = Folder() + "/properties.ryx";
    for (auto _ : state)
    {
        IRyxObject* file = YRyxObjectCreate();
        if (!file->ProjectCreate(path.c_str(), true, false, nullptr)) std::abort();
        file->FieldWritePropertiesList(list);
        if (!file->ProjectClose()) std::abort();
        if (!file->ProjectOpen(path.c_str(), false, true, nullptr)) std::abort();
        file->FieldReadPropertiesList(list, object);
        file->Destroy(0);
    }
    object->Destroy(0);
    YPlug_Terminate();
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_ExtractOneShortName(benchmark::State& state)
{
    const int64_t count = state.range(0);
    const std::string scene = Folder() + "/media" + std::to_string(count) + ".ryx";
    {
        YRyx file;
        if (!file.ProjectCreate(scene.c_str(), true, false, nullptr)) std::abort();
        const std::string value(1024, 'm');
        for (int64_t i = 0; i < count; ++i)
        {
            file.FieldWriteBegin("Content");
            file.FieldWriteR(value.data(), int(value.size()));
            file.FieldWriteEnd();
        }
        if (!file.ProjectClose()) std::abort();
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        std::filesystem::remove_all(std::filesystem::path(scene).replace_extension(".rym"));
        state.ResumeTiming();
        YRyx file;
        if (!file.ProjectOpen(scene.c_str(), false, true, nullptr)) std::abort();
        for (int64_t i = 0; i < count; ++i)
        {
            if (!file.FieldReadBegin("Content", int(i))) std::abort();
            YString name = ("/source" + std::to_string(i) + "/tex.tif").c_str();
            YString relative;
            if (!file.FieldReadEmbeddedFile(name, relative, nullptr, nullptr)) std::abort();
            file.FieldReadEnd();
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
} // namespace

BENCHMARK(BM_ObjectRegistry)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdHashBaseline)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PropertyListWriteRead)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractOneShortName)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
