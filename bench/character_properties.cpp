// Characters and their property objects in a scene of N characters (N = 50 and 500), every one of
// the 191 body parts linked to its own node of the scene (so each node is linked by N characters):
// - create the N characters and set all their links (which lists each node in its link list);
// - FilterSetToProperties on each;
// - disconnect and connect again the node of every link list of every character;
// - destroy the characters, the last first.
// Times and heap bytes are reported per character, so the two sizes should match. Creation and
// destruction run five times, so that every run after the first reuses memory the last one gave back.
#include "character/character.h"
#include "scene/scene.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <vector>

using namespace ryxsdk_600;

namespace
{

struct CharacterScene
{
    CharacterScene()
    {
        for (int id = 0; id < kCharacterNodeIdCount; ++id)
        {
            YRyxNode* node = manager.CreateYRyxNode(("Part" + std::to_string(id)).c_str());
            scene->GetRootNode()->AddChild(node);
            nodes.push_back(node);
        }
    }

    void CreateCharacters(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            YRyxCharacter* character = scene->GetCharacter(scene->CreateCharacter("Hero"));
            for (int id = 0; id < kCharacterNodeIdCount; ++id)
            {
                YRyxCharacterLink link;
                link.mNode = nodes[std::size_t(id)];
                character->SetCharacterLink(id, link, true);
            }
        }
    }

    void DestroyCharacters()
    {
        for (int i = scene->GetCharacterCount() - 1; i >= 0; --i)
            scene->DestroyCharacter(i);
    }

    YRyxCharacterProperties& Properties(int index)
    {
        return *static_cast<YRyxCharacterProperties*>(scene->GetCharacter(index)->GetPropertyHandler());
    }

    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    std::vector<YRyxNode*> nodes;
};

void PerCharacter(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CharacterCreateLinked(benchmark::State& state)
{
    CharacterScene world;
    double bytes = 0;
    for (auto _ : state)
    {
        const size_t before = mallinfo2().uordblks;
        world.CreateCharacters(int(state.range(0)));
        bytes = double(mallinfo2().uordblks - before) / double(state.range(0));
        state.PauseTiming();
        world.DestroyCharacters();
        state.ResumeTiming();
    }
    state.counters["bytes_per_character"] = bytes;
    PerCharacter(state);
}
BENCHMARK(BM_CharacterCreateLinked)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CharacterFilterSetToProperties(benchmark::State& state)
{
    CharacterScene world;
    world.CreateCharacters(int(state.range(0)));
    for (auto _ : state)
        for (int i = 0; i < state.range(0); ++i)
            world.Properties(i).FilterSetToProperties();
    PerCharacter(state);
}
BENCHMARK(BM_CharacterFilterSetToProperties)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

// For reference: the same on the first 50 characters only, in scenes of 50 and 500. The work is
// the same; what grows is the rest of the process (its plugs and their handles).
void BM_CharacterFilterSetToPropertiesOf50(benchmark::State& state)
{
    CharacterScene world;
    world.CreateCharacters(int(state.range(0)));
    for (auto _ : state)
        for (int i = 0; i < 50; ++i)
            world.Properties(i).FilterSetToProperties();
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_CharacterFilterSetToPropertiesOf50)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_CharacterRelinkEveryList(benchmark::State& state)
{
    CharacterScene world;
    world.CreateCharacters(int(state.range(0)));
    for (auto _ : state)
        for (int i = 0; i < state.range(0); ++i)
        {
            YRyxCharacterProperties& properties = world.Properties(i);
            for (int p = 0; p < properties.GetPropertyCount(); ++p)
            {
                YProperty* property = properties.GetProperty(p);
                const int id = properties.GetLinkListId(property);
                if (id < 0) continue;
                auto* list = static_cast<YPropertyObjectList*>(property);
                list->Clear();
                list->Add(world.nodes[std::size_t(id)]->GetPropertyHandler());
            }
        }
    PerCharacter(state);
}
BENCHMARK(BM_CharacterRelinkEveryList)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_CharacterDestroyLinked(benchmark::State& state)
{
    CharacterScene world;
    for (auto _ : state)
    {
        state.PauseTiming();
        world.CreateCharacters(int(state.range(0)));
        state.ResumeTiming();
        world.DestroyCharacters();
    }
    PerCharacter(state);
}
BENCHMARK(BM_CharacterDestroyLinked)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
