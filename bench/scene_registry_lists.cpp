// Registry lists and node back-references over what a file can make large. Sizes 10x apart; each
// operation touches every item once, so times should grow about tenfold.
// - Connecting N materials, textures or clips to a node of a scene (each joins the scene's registry
//   after a lookup of its name there); N = 3,000 and 30,000. Bytes per object: the heap the
//   connections and the registry take.
// - Removing N generic nodes from a registry, in arrival order, in reverse and shuffled; N =
//   10,000 and 100,000. Bytes per object: the heap the registry's records take.
// - N character back-references on one node: added, each found, then removed shuffled; N = 10,000
//   and 100,000. Bytes per reference: the heap the node's records take.
// - Destroying 100 materials while N meshes are alive, each naming its own material in a layer
//   (every layer of the manager lets go of a destroyed material); N = 1,000 and 10,000. Each
//   destroy visits the N meshes' layers, so this one grows with N too.
// - A scene's characters, as the readers make them: N created, each read back by its index at once,
//   then a count-and-index walk over all; N = 1,000 and 10,000. Bytes per object: the heap the
//   characters and the scene's list take.
#include "character/character.h"
#include "geometry/geometry.h"
#include "scene/scene.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{

double HeapBytes()
{
    return double(mallinfo2().uordblks);
}

std::vector<int> Order(int count, int kind)
{
    std::vector<int> order(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        order[std::size_t(i)] = kind == 1 ? count - 1 - i : i;
    if (kind == 2) std::shuffle(order.begin(), order.end(), std::mt19937(7));
    return order;
}

// Kind 0 materials, 1 textures (both connected to the node), 2 clips (connected to a texture
// that is connected to the node).
void BM_ConnectMedia(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int kind = int(state.range(1));
    double bytes = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto manager = std::make_unique<YRyxSdkManager>();
        YRyxScene* scene = manager->CreateYRyxScene();
        YRyxNode* node = manager->CreateYRyxNode("Holder");
        scene->GetRootNode()->AddChild(node);
        YRyxPropertyHandler* target = node->GetPropertyHandler();
        if (kind == 2)
        {
            YRyxTexture* texture = manager->CreateYRyxTexture("Screen");
            target->ConnectSrc(texture->GetPropertyHandler(), 0);
            target = texture->GetPropertyHandler();
        }
        std::vector<YRyxPropertyHandler*> sources;
        for (int i = 0; i < count; ++i)
        {
            const std::string name = "Media" + std::to_string(i);
            YRyxTakeNodeContainer* media = kind == 0   ? static_cast<YRyxTakeNodeContainer*>(manager->CreateYRyxMaterial(name.c_str()))
                                           : kind == 1 ? static_cast<YRyxTakeNodeContainer*>(manager->CreateYRyxTexture(name.c_str()))
                                                       : manager->CreateYRyxVideo(name.c_str());
            sources.push_back(media->GetPropertyHandler());
        }
        const double before = HeapBytes();
        state.ResumeTiming();
        for (YRyxPropertyHandler* source : sources)
            target->ConnectSrc(source, 0);
        state.PauseTiming();
        bytes = (HeapBytes() - before) / count;
        const int listed = kind == 0 ? scene->GetEntity()->GetMaterialCount()
                           : kind == 1 ? scene->GetEntity()->GetTextureCount()
                                       : scene->GetEntity()->GetVideoCount();
        if (listed != count) state.SkipWithError("not all listed");
        manager.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_object"] = bytes;
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ConnectMedia)
    ->ArgsProduct({{3000, 30000}, {0, 1, 2}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Order 0 arrival, 1 reverse, 2 shuffled.
void BM_RegistryRemove(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::vector<int> order = Order(count, int(state.range(1)));
    YRyxSdkManager manager;
    YRyxEntity entity(manager);
    std::vector<YRyxGenericNode*> nodes;
    for (int i = 0; i < count; ++i)
        nodes.push_back(manager.CreateYRyxGenericNode(("Generic" + std::to_string(i)).c_str()));
    double bytes = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const double before = HeapBytes();
        for (YRyxGenericNode* node : nodes)
            entity.AddGenericNode(node);
        bytes = (HeapBytes() - before) / count;
        state.ResumeTiming();
        for (int i : order)
            entity.RemoveGenericNode(nodes[std::size_t(i)]);
        if (entity.GetGenericNodeCount() != 0) state.SkipWithError("not all removed");
    }
    state.counters["bytes_per_object"] = bytes;
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RegistryRemove)
    ->ArgsProduct({{10000, 100000}, {0, 1, 2}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_NodeCharacterLinks(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::vector<int> order = Order(count, 2);
    YRyxSdkManager manager;
    YRyxNode* node = manager.CreateYRyxNode("Hips");
    auto* character = new YRyxCharacter(manager, "Constraint::Hero");
    double bytes = 0;
    for (auto _ : state)
    {
        const double before = HeapBytes();
        for (int i = 0; i < count; ++i)
            node->AddCharacterLink(character, eCharacterLinkBodyPart, i, 0);
        // Later rounds may find the room the first one left.
        bytes = std::max(bytes, (HeapBytes() - before) / count);
        for (int i = 0; i < count; ++i)
            benchmark::DoNotOptimize(node->FindCharacterLink(character, eCharacterLinkBodyPart, i, 0));
        for (int i : order)
            node->RemoveCharacterLink(character, eCharacterLinkBodyPart, i, 0);
        if (node->GetCharacterLinkCount() != 0) state.SkipWithError("not all removed");
    }
    character->Destruct();
    character->Destroy();
    state.counters["bytes_per_reference"] = bytes;
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_NodeCharacterLinks)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_DestroyNamedMaterials(benchmark::State& state)
{
    const int count = int(state.range(0));
    constexpr int kDestroyed = 100;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto manager = std::make_unique<YRyxSdkManager>();
        std::vector<YRyxMaterial*> materials;
        for (int i = 0; i < count; ++i)
        {
            YRyxMesh* mesh = manager->CreateYRyxMesh();
            materials.push_back(manager->CreateYRyxMaterial(("Paint" + std::to_string(i)).c_str()));
            mesh->AM(materials.back(), 0);
        }
        state.ResumeTiming();
        for (int i = 0; i < kDestroyed; ++i)
            manager->DestroyYRyxMaterial(materials[std::size_t(i) * std::size_t(count / kDestroyed)]);
        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kDestroyed);
}
BENCHMARK(BM_DestroyNamedMaterials)->Arg(1000)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SceneCharacterList(benchmark::State& state)
{
    const int count = int(state.range(0));
    double bytes = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto manager = std::make_unique<YRyxSdkManager>();
        YRyxScene* scene = manager->CreateYRyxScene();
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            names.push_back("Rig" + std::to_string(i));
        const double before = HeapBytes();
        state.ResumeTiming();
        for (const std::string& name : names)
            benchmark::DoNotOptimize(scene->GetCharacter(scene->CreateCharacter(name.c_str())));
        for (int i = 0; i < scene->GetCharacterCount(); ++i)
            benchmark::DoNotOptimize(scene->GetCharacter(i));
        state.PauseTiming();
        bytes = (HeapBytes() - before) / count;
        if (scene->GetCharacterCount() != count) state.SkipWithError("not all listed");
        manager.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_object"] = bytes;
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SceneCharacterList)->Arg(1000)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
