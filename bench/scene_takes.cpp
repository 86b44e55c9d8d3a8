// Scene graph: the SDK manager's user-property list, objects with many animatable properties, and
// takes. Sizes:
// - Manager: N = 10,000 and 100,000 user properties made, then destroyed first to last, or last
//   to first.
// - Object set-up: an object whose handler holds P = 100 or 1,000 animatable number properties:
//   made, Init (the default take with one channel per property), then PublishProperties (one user
//   property per property, attached); and the channels alone: Init of such an object. Also
//   P = 10,000, to show the growth over two decades.
// - Takes: an object of 100 properties, T = 10 and 100 takes made (each a copy of the default
//   take), then removed.
// - Default-take writes: 100,000 default-value changes of one default-take curve, each written
//   into its property.
// - Translation rotation: K = 10,000 and 100,000 keys on each translation axis (at the same
//   times on X and Z, offset by half a frame on Y), turned once.
#include "fcurve/fcurve.h"
#include "objectmodel/ydatatypes.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/yryxpropertyhandler.h"
#include "objectmodel/yryxuserproperty.h"
#include "scene/scene.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{

class Handler : public YRyxPropertyHandler
{
public:
    void DefaultValueChanged(YRyxUserProperty*) override {}
    YRyxObject* GetYRyxObject() override { return owner; }
    YRyxObject* owner = nullptr;
};

// An object with P animatable number properties; takes are filled from them.
class Animatable : public YRyxTakeNodeContainer
{
public:
    Animatable(YRyxSdkManager& manager, int properties)
        : YRyxTakeNodeContainer(manager, "Bench", &m_error), m_handler(new Handler)
    {
        m_handler->owner = this;
        for (int i = 0; i < properties; ++i)
            m_handler->CreatePropertyFromType(("Value " + std::to_string(i)).c_str(), ePropertyDouble,
                                              YDataTypeReal::DataType, true, false, nullptr);
    }
    ~Animatable() override { m_handler->Destroy(0); }

    ENameSpace GetNameSpace() const override { return eNoPrefix; }
    YRyxPropertyHandler* GetPropertyHandler() override { return m_handler; }
    void AddChannels(YRyxTakeNode* take) override
    {
        for (int i = 0; i < m_handler->GetPropertyCount(); ++i)
            CreateChannelsForProperty(m_handler->GetProperty(i), take);
    }
    YRyxUserProperty* CreateYRyxUserProperty(YProperty* property) override
    {
        return GetSdkManager().CreateYRyxUserProperty(property);
    }

private:
    static constexpr const char* kErrors[] = {"Take node error"};
    YError m_error{kErrors, 1};
    Handler* m_handler;
};

void RunManager(benchmark::State& state, int count, bool lastFirst)
{
    YRyxSdkManager manager;
    std::vector<YRyxUserProperty*> made(static_cast<std::size_t>(count));
    for (auto _ : state)
    {
        for (int i = 0; i < count; ++i)
            made[std::size_t(i)] = manager.CreateYRyxUserProperty("Gain", "Real", "");
        for (int i = 0; i < count; ++i)
            manager.DestroyYRyxUserProperty(made[std::size_t(lastFirst ? count - 1 - i : i)]);
    }
    state.counters["user_properties"] = count;
    state.SetItemsProcessed(state.iterations() * count);
}

// With publish off only Init is timed: the channel set-up alone, without the object's own
// property creation and user-property bookkeeping.
void RunObject(benchmark::State& state, int properties, bool publish = true)
{
    YRyxSdkManager manager;
    for (auto _ : state)
    {
        if (!publish) state.PauseTiming();
        auto* object = new Animatable(manager, properties);
        if (!publish) state.ResumeTiming();
        object->Init();
        if (publish) object->PublishProperties();
        benchmark::DoNotOptimize(object->GetPropertyCount());
        state.PauseTiming();
        object->Destroy();
        manager.Clear();
        state.ResumeTiming();
    }
    state.counters["properties"] = properties;
    state.SetItemsProcessed(state.iterations() * properties);
}

void RunTakes(benchmark::State& state, int takes)
{
    YRyxSdkManager manager;
    auto* object = new Animatable(manager, 100);
    object->Init();
    for (auto _ : state)
    {
        for (int i = 0; i < takes; ++i)
            object->CreateTakeNode(("Take " + std::to_string(i)).c_str());
        while (object->GetTakeNodeCount() > 1)
            object->RemoveTakeNode(object->GetTakeNodeCount() - 1);
    }
    object->Destroy();
    state.counters["takes"] = takes;
    state.SetItemsProcessed(state.iterations() * takes);
}

void RunDefaultTakeWrites(benchmark::State& state)
{
    YRyxSdkManager manager;
    auto* object = new Animatable(manager, 1);
    object->Init();
    YFCurve* curve = object->GetDefaultTakeNode()->GetYFCurveNode()->Get(0)->FCurveGet();
    constexpr int kWrites = 100000;
    for (auto _ : state)
        for (int i = 0; i < kWrites; ++i)
            curve->SetValue(float(i));
    object->Destroy();
    state.counters["writes_per_run"] = kWrites;
    state.SetItemsProcessed(state.iterations() * kWrites);
}

void RunRotation(benchmark::State& state, int keys)
{
    constexpr std::int64_t kFrame = YTime::kTicksPerSecond / 30;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto take = std::make_unique<YRyxTakeNode>("Default");
        YFCurveNode* transform = take->GetYFCurveNode()->FindOrCreate("Transform", false);
        YFCurveNode* translation = transform->FindOrCreate("T", false);
        const char* const names[] = {"X", "Y", "Z"};
        for (int axis = 0; axis < 3; ++axis)
        {
            YFCurve* curve = translation->FindOrCreate(names[axis], true)->FCurveGet();
            const std::int64_t offset = axis == 1 ? kFrame / 2 : 0;
            for (int i = 0; i < keys; ++i)
                curve->KeyAppendFast(YTime(i * kFrame + offset), float(i % 100));
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(take->AddRotationToTranslation(YRyxVector4(10.0, 20.0, 30.0, 0.0)));
        state.PauseTiming();
        take.reset();
        state.ResumeTiming();
    }
    state.counters["keys_per_axis"] = keys;
    state.SetItemsProcessed(state.iterations() * keys);
}

void BM_ManagerFirstToLast10k(benchmark::State& s) { RunManager(s, 10000, false); }
void BM_ManagerFirstToLast100k(benchmark::State& s) { RunManager(s, 100000, false); }
void BM_ManagerLastToFirst10k(benchmark::State& s) { RunManager(s, 10000, true); }
void BM_ManagerLastToFirst100k(benchmark::State& s) { RunManager(s, 100000, true); }
void BM_ObjectSetUp100(benchmark::State& s) { RunObject(s, 100); }
void BM_ObjectSetUp1000(benchmark::State& s) { RunObject(s, 1000); }
void BM_ObjectSetUp10000(benchmark::State& s) { RunObject(s, 10000); }
void BM_ObjectChannels100(benchmark::State& s) { RunObject(s, 100, false); }
void BM_ObjectChannels1000(benchmark::State& s) { RunObject(s, 1000, false); }
void BM_ObjectChannels10000(benchmark::State& s) { RunObject(s, 10000, false); }
void BM_Takes10(benchmark::State& s) { RunTakes(s, 10); }
void BM_Takes100(benchmark::State& s) { RunTakes(s, 100); }
void BM_DefaultTakeWrites(benchmark::State& s) { RunDefaultTakeWrites(s); }
void BM_Rotation10k(benchmark::State& s) { RunRotation(s, 10000); }
void BM_Rotation100k(benchmark::State& s) { RunRotation(s, 100000); }

} // namespace

BENCHMARK(BM_ManagerFirstToLast10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagerFirstToLast100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagerLastToFirst10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagerLastToFirst100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectSetUp100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectSetUp1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectSetUp10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectChannels100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectChannels1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectChannels10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Takes10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Takes100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefaultTakeWrites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotation10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotation100k)->Unit(benchmark::kMillisecond);
