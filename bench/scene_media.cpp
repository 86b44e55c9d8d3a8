// Media: work over what a file can make large. Sizes 10x apart; each operation touches every item
// once, so times should grow about tenfold.
// - ReadFromTif / WriteToTif of an RGBA image of N pixels, plain and Deflate (N = 100,000 and
//   1,000,000: 400 KB and 4 MB of pixels).
// - Materials found by name among N (the lookup walks the list, as the manager's lookups do):
//   the last one, N = 1,000 and 10,000.
#include "benchutil.h"
#include "geometry/geometry.h"
#include "scene/scene.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace ryxsdk_600;

namespace
{

// A width x 100 image with some structure, so Deflate has work that is not trivial.
void FillImage(ImageConverterBuffer& buffer, int pixels)
{
    buffer.Init(pixels / 100, 100, true, 0, 4);
    for (uint64_t i = 0; i < buffer.GetPixelBytes(); ++i)
        buffer.mPixels[i] = static_cast<unsigned char>((i * 31) ^ (i >> 7));
}

void BM_WriteToTif(benchmark::State& state)
{
    ImageConverterBuffer buffer;
    FillImage(buffer, int(state.range(0)));
    const std::string path = ryxbench::TempFolder() + "/write.tif";
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteToTif(path.c_str(), state.range(1) != 0, buffer));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteToTif)->Args({100000, 0})->Args({1000000, 0})->Args({100000, 1})->Args({1000000, 1})->Unit(benchmark::kMillisecond);

void BM_ReadFromTif(benchmark::State& state)
{
    ImageConverterBuffer buffer;
    FillImage(buffer, int(state.range(0)));
    const std::string path = ryxbench::TempFolder() + "/read.tif";
    if (!WriteToTif(path.c_str(), state.range(1) != 0, buffer)) state.SkipWithError("not written");
    for (auto _ : state)
    {
        ImageConverterBuffer in;
        benchmark::DoNotOptimize(ReadFromTif(path.c_str(), in, false));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadFromTif)->Args({100000, 0})->Args({1000000, 0})->Args({100000, 1})->Args({1000000, 1})->Unit(benchmark::kMillisecond);

void BM_FindMaterial(benchmark::State& state)
{
    const int count = int(state.range(0));
    YRyxSdkManager manager;
    for (int i = 0; i < count; ++i)
        manager.CreateYRyxMaterial(("Red" + std::to_string(i)).c_str());
    const std::string last = "Red" + std::to_string(count - 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(manager.FindYRyxMaterial(last.c_str(), 0));
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FindMaterial)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
