// Geometry shapes: work over what a file can make large, on a NURBS surface with N shapes attached
// to a node with two takes (N = 1,000 and 10,000). Each step touches every shape a fixed number of
// times, so times should grow about tenfold.
// - The version 5 round trip a writer makes: convert both takes, revert both takes.
// - Cleaning version 5 channels after a read: N "<name> (Shape)" channels moved into the shapes'.
// - Assigning a surface with N shapes onto the attached one: its N shapes cleared, destroyed and
//   replaced, each new one with a node property and a channel per take.
// - Assigning a cubic surface of 100 x N control points with its knots and multiplicities
//   (N = 1,000 and 10,000: 100,000 and 1,000,000 points).
#include "geometry/geometry.h"
#include "fcurve/yfcurvenode.h"
#include "scene/scene.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace ryxsdk_600;

namespace
{

YRyxNurb* SurfaceWithShapes(YRyxSdkManager& manager, int count, const char* prefix)
{
    YRyxNurb* nurb = manager.CreateYRyxNurb();
    for (int i = 0; i < count; ++i)
        nurb->AddShape(manager.CreateYRyxShape(), (prefix + std::to_string(i)).c_str());
    return nurb;
}

YRyxNode* NodeWithTwoTakes(YRyxSdkManager& manager, YRyxGeometry* geometry)
{
    YRyxNode* node = manager.CreateYRyxNode("Sheet");
    node->CreateTakeNode("Talk");
    node->SetNodeAttribute(geometry);
    return node;
}

void BM_ShapeNamesV5RoundTrip(benchmark::State& state)
{
    const int count = int(state.range(0));
    YRyxSdkManager manager;
    YRyxNurb* nurb = SurfaceWithShapes(manager, count, "Smile");
    YRyxNode* node = NodeWithTwoTakes(manager, nurb);
    for (auto _ : state)
    {
        nurb->ClearTemporaryShapeNames();
        for (int t = 0; t < node->GetTakeNodeCount(); ++t)
            nurb->ConvertShapeNamesToV5Format(node->GetTakeNode(t));
        for (int t = 0; t < node->GetTakeNodeCount(); ++t)
            nurb->RevertShapeNamesToV6Format(node->GetTakeNode(t));
        nurb->ClearTemporaryShapeNames();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ShapeNamesV5RoundTrip)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CleanShapeChannels(benchmark::State& state)
{
    const int count = int(state.range(0));
    YRyxSdkManager manager;
    YRyxNurb* nurb = SurfaceWithShapes(manager, count, "Smile");
    YRyxTakeNode* take = NodeWithTwoTakes(manager, nurb)->GetDefaultTakeNode();
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < count; ++i)
            take->GetYFCurveNode()->FindOrCreate(("Smile" + std::to_string(i) + " (Shape)").c_str(), true);
        state.ResumeTiming();
        nurb->CleanShapeChannels(take);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CleanShapeChannels)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_AssignOntoAttachedShapes(benchmark::State& state)
{
    const int count = int(state.range(0));
    YRyxSdkManager manager;
    YRyxNurb* first = SurfaceWithShapes(manager, count, "Smile");
    YRyxNurb* second = SurfaceWithShapes(manager, count, "Frown");
    YRyxNurb* target = SurfaceWithShapes(manager, count, "Wink");
    NodeWithTwoTakes(manager, target);
    int turn = 0;
    for (auto _ : state)
        *target = *((turn++ & 1) ? first : second);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AssignOntoAttachedShapes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_AssignSurfaceGrid(benchmark::State& state)
{
    const int rows = int(state.range(0));
    YRyxSdkManager manager;
    YRyxNurb* source = manager.CreateYRyxNurb();
    source->SetOrder(4, 4);
    source->InitControlPoints(100, YRyxNurb::eOpen, rows, YRyxNurb::eOpen);
    for (int i = 0; i < source->GetVKnotCount(); ++i)
        source->GetVKnotVector()[i] = i;
    YRyxNurb* copy = manager.CreateYRyxNurb();
    for (auto _ : state)
        *copy = *source;
    benchmark::DoNotOptimize(copy->GetControlPoints());
    state.SetItemsProcessed(state.iterations() * 100 * rows);
}
BENCHMARK(BM_AssignSurfaceGrid)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
