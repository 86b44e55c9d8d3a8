// Layer media: work over what a file can make large. Sizes 10x apart; the operations below touch
// every item a bounded number of times, so times should grow about tenfold, except:
// - AT and AM of N distinct textures or materials onto one layer of a fresh shape, without a
//   registry and with one (N = 1,000 and 10,000). Each searches the layer's direct array, which
//   callers may write themselves (no index of it could be trusted), so N adds are quadratic.
// - GTC and GMC of a layer in index mode whose index array has N entries over 8 connected objects
//   (N = 100,000 and 1,000,000), one call per iteration.
// - SetEntity and UnsetEntity of a shape with N textures and N materials (N = 1,000 and 10,000).
#include "geometry/geometry.h"
#include "scene/scene.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{

enum ERegistry
{
    eNoRegistry,
    eRegistry
};

template <class T, class Create, class Add>
void AddDistinct(benchmark::State& state, Create create, Add add)
{
    const int count = int(state.range(0));
    YRyxSdkManager manager;
    std::vector<T*> objects;
    for (int i = 0; i < count; ++i)
        objects.push_back(create(manager, ("M" + std::to_string(i)).c_str()));
    std::unique_ptr<YRyxEntity> entity;
    if (state.range(1) == eRegistry) entity = std::make_unique<YRyxEntity>(manager);
    for (auto _ : state)
    {
        state.PauseTiming();
        YRyxShape* shape = manager.CreateYRyxShape();
        shape->SetEntity(entity.get());
        state.ResumeTiming();
        for (T* object : objects)
            benchmark::DoNotOptimize(add(*shape, object));
        state.PauseTiming();
        shape->SetEntity(nullptr);
        manager.DestroyYRyxShape(shape);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_AddTextures(benchmark::State& state)
{
    AddDistinct<YRyxTexture>(
        state, [](YRyxSdkManager& manager, const char* name) { return manager.CreateYRyxTexture(name); },
        [](YRyxShape& shape, YRyxTexture* texture) { return shape.AT(texture, 0); });
}
BENCHMARK(BM_AddTextures)->ArgsProduct({{1000, 10000}, {eNoRegistry, eRegistry}})->Unit(benchmark::kMillisecond);

void BM_AddMaterials(benchmark::State& state)
{
    AddDistinct<YRyxMaterial>(
        state, [](YRyxSdkManager& manager, const char* name) { return manager.CreateYRyxMaterial(name); },
        [](YRyxShape& shape, YRyxMaterial* material) { return shape.AM(material, 0); });
}
BENCHMARK(BM_AddMaterials)->ArgsProduct({{1000, 10000}, {eNoRegistry, eRegistry}})->Unit(benchmark::kMillisecond);

// A shape with N distinct textures and N distinct materials on one layer joins a registry and
// leaves it again.
void BM_JoinAndLeaveRegistry(benchmark::State& state)
{
    const int count = int(state.range(0));
    YRyxSdkManager manager;
    YRyxEntity entity(manager);
    YRyxShape* shape = manager.CreateYRyxShape();
    for (int i = 0; i < count; ++i)
    {
        shape->AT(manager.CreateYRyxTexture("T"), 0);
        shape->AM(manager.CreateYRyxMaterial("M"), 0);
    }
    for (auto _ : state)
    {
        shape->SetEntity(&entity);
        shape->UnsetEntity();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_JoinAndLeaveRegistry)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A mesh on a node with 8 textures and 8 materials connected, both elements of layer 0 in index
// mode over the same N indexes.
void BM_CountIndexMode(benchmark::State& state)
{
    const int count = int(state.range(0));
    YRyxSdkManager manager;
    YRyxNode* node = manager.CreateYRyxNode("Box");
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    node->SetNodeAttribute(mesh);
    for (int i = 0; i < 8; ++i)
    {
        node->GetPropertyHandler()->ConnectSrc(manager.CreateYRyxTexture("T")->GetPropertyHandler());
        node->GetPropertyHandler()->ConnectSrc(manager.CreateYRyxMaterial("M")->GetPropertyHandler());
    }
    YRyxLayer* layer = mesh->GetLayer(mesh->CreateLayer());
    auto* textures = new YRyxLayerElementTexture;
    auto* materials = new YRyxLayerElementMaterial;
    for (auto* element : {static_cast<YRyxLayerElement*>(textures), static_cast<YRyxLayerElement*>(materials)})
        element->mReferenceMode = YRyxLayerElement::eIndex;
    // Polygons by material, in runs; the last material shows up only at the end.
    for (int i = 0; i < count; ++i)
    {
        const int index = i == count - 1 ? 7 : (i / 64) % 7;
        textures->mIndexArray.Add(index);
        materials->mIndexArray.Add(index);
    }
    layer->SetTextures(textures);
    layer->SetMaterials(materials);
    const bool texture = state.range(1) == 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(texture ? mesh->GTC(0) : mesh->GMC(0));
    state.SetItemsProcessed(state.iterations() * count);
    state.SetLabel(texture ? "GTC" : "GMC");
}
BENCHMARK(BM_CountIndexMode)->ArgsProduct({{100000, 1000000}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace
