// Curve and channel storage through the RYX file object, binary and ASCII: one curve of 100,000
// and 1,000,000 keys (mixed interpolations and tangents) and a Transform take of nine curves of
// 10,000 and 100,000 keys, each stored into a file and read back from it; a curve whose every
// other key is out of order (half its keys dropped), and a channel of 10,000 and 100,000 children
// matched by name. Sizes ten times apart: the times should be too.
#include "bench/benchutil.h"
#include "fcurve/fcurve.h"
#include "ryxfile/yryx.h"
#include "objectmodel/ydatatypes.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace ryxsdk_600;

namespace
{

constexpr std::int64_t kFrame = YTime::kTicksPerSecond / 30;

std::string FileFor(const char* what, bool binary, std::int64_t size)
{
    return ryxbench::TempFolder() + "/" + what + (binary ? "_binary_" : "_ascii_") + std::to_string(size) + ".ryx";
}

// Keys of every kind, in time order: cubic auto, user and TCB, linear, constant.
void FillCurve(YFCurve& curve, int keys, std::int64_t order = 1)
{
    if (!curve.KeyModifyBegin(keys)) std::abort();
    for (int i = 0; i < keys; ++i)
    {
        YFCurveKey* key = curve.KeyGetPtr(i);
        // With order -1 every other key goes back in time: the reader drops those.
        const std::int64_t frame = (order < 0 && i % 2 == 1) ? i - 3 : i;
        const float value = static_cast<float>((i * 7) % 101) * 0.5f;
        switch (i % 5)
        {
        case 0:
            key->Set(YTime(frame * kFrame), value);
            break;
        case 1:
            key->Set(YTime(frame * kFrame), value, YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_USER, 1.5f, -0.5f);
            break;
        case 2:
            key->SetTCB(YTime(frame * kFrame), value, 0.25f, 0.0f, -0.25f);
            break;
        case 3:
            key->Set(YTime(frame * kFrame), value, YFCURVE_INTERPOLATION_LINEAR, 0);
            break;
        default:
            key->Set(YTime(frame * kFrame), value, YFCURVE_INTERPOLATION_CONSTANT, 0);
            break;
        }
    }
    curve.KeyModifyEnd(keys);
}

template <class Write> void Create(const std::string& path, bool binary, Write write)
{
    YRyx file;
    YRyxFileHeaderInfo info;
    if (!file.ProjectCreate(path.c_str(), binary, false, &info)) std::abort();
    file.FieldWriteBegin("Take");
    file.FieldWriteBlockBegin();
    write(file);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    if (!file.ProjectClose()) std::abort();
}

template <class Read> void Open(const std::string& path, Read read)
{
    YRyx file;
    if (!file.ProjectOpen(path.c_str(), false, true, nullptr) || !file.FieldReadBegin("Take") ||
        !file.FieldReadBlockBegin())
        std::abort();
    read(file);
}

void StoreCurve(YRyx& file, YFCurve& curve)
{
    file.FieldWriteBegin("Channel");
    file.FieldWriteC("X");
    file.FieldWriteBlockBegin();
    curve.RyxStore(&file, false, true, false);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

int ReadCurve(YRyx& file)
{
    int keys = -1;
    if (file.FieldReadBegin("Channel") && file.FieldReadBlockBegin())
    {
        YFCurve* curve = YFCurveCreate(&file, false, true);
        keys = curve ? curve->KeyGetCount() : -1;
        if (curve) curve->Destroy();
        file.FieldReadBlockEnd();
    }
    return keys;
}

// "Transform" with "T", "R" and "S" and their X, Y and Z leaves.
YFCurveNode* MakeTransform()
{
    auto* transform = new YFCurveNode("Transform", "Transform", nullptr);
    transform->Add(FCurveNodeCreateFromDataType(YDataTypeLclTranslation::DataType, "Lcl Translation"));
    transform->Add(FCurveNodeCreateFromDataType(YDataTypeLclRotation::DataType, "Lcl Rotation"));
    transform->Add(FCurveNodeCreateFromDataType(YDataTypeLclScaling::DataType, "Lcl Scaling"));
    transform->CreateFCurve();
    return transform;
}

void CurveStore(benchmark::State& state, bool binary)
{
    const int keys = static_cast<int>(state.range(0));
    YFCurve curve;
    FillCurve(curve, keys);
    const std::string path = FileFor("curve", binary, keys);
    for (auto _ : state)
        Create(path, binary, [&](YRyx& file) { StoreCurve(file, curve); });
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    state.SetItemsProcessed(state.iterations() * keys);
}

void CurveRead(benchmark::State& state, bool binary)
{
    const int keys = static_cast<int>(state.range(0));
    const std::string path = FileFor("curve", binary, keys);
    if (!std::filesystem::exists(path))
    {
        YFCurve curve;
        FillCurve(curve, keys);
        Create(path, binary, [&](YRyx& file) { StoreCurve(file, curve); });
    }
    for (auto _ : state)
        Open(path, [&](YRyx& file) { benchmark::DoNotOptimize(ReadCurve(file)); });
    state.SetItemsProcessed(state.iterations() * keys);
}

void CurveReadUnordered(benchmark::State& state, bool binary)
{
    const int keys = static_cast<int>(state.range(0));
    const std::string path = FileFor("unordered", binary, keys);
    YFCurve curve;
    FillCurve(curve, keys, -1);
    Create(path, binary, [&](YRyx& file) { StoreCurve(file, curve); });
    int kept = 0;
    for (auto _ : state)
        Open(path, [&](YRyx& file) { kept = ReadCurve(file); });
    state.counters["kept"] = kept;
    state.SetItemsProcessed(state.iterations() * keys);
}

// A transform whose nine curves hold that many keys each.
YFCurveNode* MakeFilledTransform(int keys)
{
    YFCurveNode* transform = MakeTransform();
    YFCurve* curves[3][3];
    transform->GetTransformCurves(curves[0], curves[1], curves[2]);
    for (auto& row : curves)
        for (YFCurve* curve : row)
            FillCurve(*curve, keys);
    return transform;
}

void StoreTake(const std::string& path, bool binary, YFCurveNode* transform)
{
    Create(path, binary, [&](YRyx& file) { transform->RyxStore(&file, false, true, true, "Channel", true, false); });
}

void TakeStore(benchmark::State& state, bool binary)
{
    const int keys = static_cast<int>(state.range(0));
    YFCurveNode* transform = MakeFilledTransform(keys);
    const std::string path = FileFor("take", binary, keys);
    for (auto _ : state)
        StoreTake(path, binary, transform);
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    state.SetItemsProcessed(state.iterations() * keys * 9);
    transform->Destroy();
}

// Reads every channel of the file into the root's children, then destroys the root untimed.
void ReadChannels(benchmark::State& state, const std::string& path, YFCurveNode* root, bool createMissing)
{
    Open(path,
         [&](YRyx& file)
         {
             while (YFCurveNodeCreate(&file, root, false, createMissing, false))
             {
             }
         });
    state.PauseTiming();
    root->Destroy();
    state.ResumeTiming();
}

void TakeRead(benchmark::State& state, bool binary)
{
    const int keys = static_cast<int>(state.range(0));
    const std::string path = FileFor("take", binary, keys);
    if (!std::filesystem::exists(path)) // TakeStore writes it, unless a filter left it out
    {
        YFCurveNode* transform = MakeFilledTransform(keys);
        StoreTake(path, binary, transform);
        transform->Destroy();
    }
    for (auto _ : state)
    {
        YFCurveNode* root = new YFCurveNode("Root", "Root", nullptr);
        root->Add(MakeTransform());
        ReadChannels(state, path, root, true);
    }
    state.SetItemsProcessed(state.iterations() * keys * 9);
}

// Appends child "Property i" with an empty curve (appended, not looked up: the setup stays linear).
void AddChild(YFCurveNode* node, int i)
{
    const std::string name = "Property " + std::to_string(i);
    auto* child = new YFCurveNode(name.c_str(), name.c_str(), nullptr);
    child->FCurveSet(YFCurveCreate(), false);
    node->Add(child);
}

void ManyChannelsRead(benchmark::State& state, bool binary)
{
    const int children = static_cast<int>(state.range(0));
    const std::string path = FileFor("channels", binary, children);
    YFCurveNode* stored = new YFCurveNode("Node", "Node", nullptr);
    for (int i = 0; i < children; ++i)
        AddChild(stored, i);
    Create(path, binary, [&](YRyx& file) { stored->RyxStore(&file, false, false, true, "Channel", false, false); });
    stored->Destroy();
    for (auto _ : state)
    {
        // Into a node that has every child already, in reverse order: each stored channel is matched
        // by name.
        state.PauseTiming();
        YFCurveNode* root = new YFCurveNode("Root", "Root", nullptr);
        YFCurveNode* node = root->FindOrCreate("Node", false);
        for (int i = children - 1; i >= 0; --i)
            AddChild(node, i);
        state.ResumeTiming();
        ReadChannels(state, path, root, false);
    }
    state.SetItemsProcessed(state.iterations() * children);
}

} // namespace

BENCHMARK_CAPTURE(CurveStore, binary, true)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CurveRead, binary, true)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CurveStore, ascii, false)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CurveRead, ascii, false)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TakeStore, binary, true)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TakeRead, binary, true)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TakeStore, ascii, false)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TakeRead, ascii, false)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CurveReadUnordered, binary, true)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ManyChannelsRead, binary, true)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
