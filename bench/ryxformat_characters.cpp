// Characters and poses in RYX documents: scenes of N = 100 and 1,000 characters (each linking five
// body parts of its own nodes and one template name) and one bind pose of 10 N entries, written
// through the exporter as version 6 and version 5 binary files and read back through the
// importer. Reported with the file's bytes per character and the peak resident memory. The
// yardstick walks once over what a version 6 read made: the growth that touching a scene that size
// costs by itself.
#include "character/yryxcharacter.h"
#include "character/yryxpose.h"
#include "foundation/yarrayul.h"
#include "foundation/yryxmatrix.h"
#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/yryxobject.h"
#include "ryxformat/ryxformat.h"
#include "scene/yryxnode.h"
#include "scene/yryxnull.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

#include "bench/benchutil.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{
struct CharacterScene
{
    explicit CharacterScene(int characters)
    {
        YRyxFormat_Register();
        scene = manager.CreateYRyxScene();
        const int parts[] = {eCharacterHips, eCharacterSpine, eCharacterHead, eCharacterLeftHand, eCharacterRightFoot};
        for (int c = 0; c < characters; ++c)
        {
            YRyxCharacter* character = scene->GetCharacter(scene->CreateCharacter(("rig " + std::to_string(c)).c_str()));
            YRyxNode* parent = scene->GetRootNode();
            for (int part : parts)
            {
                YRyxNode* node = manager.CreateYRyxNode(("c" + std::to_string(c) + " p" + std::to_string(part)).c_str());
                node->SetNodeAttribute(manager.CreateYRyxNull());
                parent->AddChild(node);
                parent = node;
                YRyxCharacterLink link;
                link.mNode = node;
                character->SetCharacterLink(part, link);
            }
            YRyxCharacterLink named;
            named.mTemplateName = "template";
            character->SetCharacterLink(eCharacterNeck, named);
        }
        YRyxPose* pose = manager.CreateYRyxPose("bind", true);
        for (int e = 0; e < 10 * characters; ++e)
        {
            YRyxMatrix matrix;
            matrix.Set(3, 0, e);
            pose->Add(("Model::entry " + std::to_string(e)).c_str(), matrix);
        }
        scene->AddPose(pose);
        const std::string base = ryxbench::TempFolder("ryxbench") + "/characters" + std::to_string(characters);
        paths[0] = base + "_v6.ryx";
        paths[1] = base + "_v5.ryx";
    }

    bool Write(bool version5)
    {
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        exporter->Initialize(paths[version5].c_str());
        exporter->SetFileFormat(version5 ? YRyxExporter::eRyx5Binary : YRyxExporter::eRyxBinary);
        const bool written = exporter->Export(*scene);
        manager.DestroyYRyxExporter(exporter);
        return written;
    }

    bool Read(bool version5, YRyxSdkManager& reading, YRyxScene& read)
    {
        YRyxImporter* importer = reading.CreateYRyxImporter();
        const bool done = importer->Initialize(paths[version5].c_str()) && importer->Import(read);
        reading.DestroyYRyxImporter(importer);
        return done;
    }

    bool Read(bool version5)
    {
        YRyxSdkManager reading;
        return Read(version5, reading, *reading.CreateYRyxScene());
    }

    YRyxSdkManager manager;
    YRyxScene* scene = nullptr;
    std::string paths[2];
};

CharacterScene& SceneOf(int characters)
{
    static std::unique_ptr<CharacterScene> made;
    static int madeCharacters = 0;
    if (made == nullptr || madeCharacters != characters)
    {
        made.reset();
        made = std::make_unique<CharacterScene>(characters);
        madeCharacters = characters;
    }
    return *made;
}

void Report(benchmark::State& state, const CharacterScene& made, bool version5, int characters)
{
    state.counters["bytes/character"] = double(std::filesystem::file_size(made.paths[version5])) / characters;
    state.counters["peak MB"] = ryxbench::PeakMemoryMB();
    state.SetItemsProcessed(int64_t(state.iterations()) * characters);
}

void BM_CharactersWrite(benchmark::State& state)
{
    const int characters = int(state.range(0));
    const bool version5 = state.range(1) != 0;
    state.SetLabel(version5 ? "version 5" : "version 6");
    CharacterScene& made = SceneOf(characters);
    ryxbench::ResetPeakMemory();
    for (auto _ : state)
        if (!made.Write(version5)) state.SkipWithError("not written");
    Report(state, made, version5, characters);
}

void BM_CharactersRead(benchmark::State& state)
{
    const int characters = int(state.range(0));
    const bool version5 = state.range(1) != 0;
    state.SetLabel(version5 ? "version 5" : "version 6");
    CharacterScene& made = SceneOf(characters);
    if (!made.Write(version5)) state.SkipWithError("not written");
    ryxbench::ResetPeakMemory();
    for (auto _ : state)
        if (!made.Read(version5)) state.SkipWithError("not read");
    Report(state, made, version5, characters);
}

// What a read does to each character outside the file: made by the scene, its properties
// published, destroyed with the scene's content. The reads' growth follows this one.
void BM_CharactersMade(benchmark::State& state)
{
    const int characters = int(state.range(0));
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    ryxbench::ResetPeakMemory();
    for (auto _ : state)
    {
        for (int c = 0; c < characters; ++c)
            if (YRyxCharacter* character = scene->GetCharacter(scene->CreateCharacter(("rig " + std::to_string(c)).c_str())))
                character->PublishProperties();
        scene->Clear();
    }
    state.counters["peak MB"] = ryxbench::PeakMemoryMB();
    state.SetItemsProcessed(int64_t(state.iterations()) * characters);
}

// Every property of the object: its name's first letter and its type, summed.
size_t TouchProperties(YRyxObject& object)
{
    YArrayTemplate<YProperty*> properties;
    object.FillPropertyList(&properties);
    size_t sum = 0;
    for (int p = 0; p < properties.GetCount(); ++p)
        sum += size_t(properties[p]->GetPropertyName()[0]) + size_t(properties[p]->GetPropertyType());
    return sum;
}

// The scene walked once, node by node from the root and character by character, each one's
// properties touched; the objects met are counted. The characters are taken beforehand: each of
// the scene's character accessors goes over the whole list. Out of line, so that a profiler can
// count it alone.
[[gnu::noinline]] size_t WalkScene(YRyxNode* root, const std::vector<YRyxCharacter*>& characters, size_t& objects)
{
    size_t sum = 0;
    objects = 0;
    std::vector<YRyxNode*> pending{root};
    while (!pending.empty())
    {
        YRyxNode* node = pending.back();
        pending.pop_back();
        sum += TouchProperties(*node);
        ++objects;
        for (int c = 0; c < node->GetChildCount(false); ++c)
            pending.push_back(node->GetChild(c));
    }
    for (YRyxCharacter* character : characters)
    {
        sum += TouchProperties(*character);
        ++objects;
    }
    return sum;
}

// The yardstick: a version 6 read's scene walked once, no search and no copy.
void BM_CharactersReadWalked(benchmark::State& state)
{
    const int characters = int(state.range(0));
    CharacterScene& made = SceneOf(characters);
    YRyxSdkManager reading;
    YRyxScene* read = reading.CreateYRyxScene();
    if (!made.Write(false) || !made.Read(false, reading, *read)) state.SkipWithError("not read");
    std::vector<YRyxCharacter*> readCharacters;
    for (int c = 0; c < read->GetCharacterCount(); ++c)
        readCharacters.push_back(read->GetCharacter(c));
    size_t objects = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(WalkScene(read->GetRootNode(), readCharacters, objects));
    state.counters["objects"] = double(objects);
    state.SetItemsProcessed(int64_t(state.iterations()) * characters);
}

void Sizes(benchmark::internal::Benchmark* benchmark)
{
    for (int characters : {100, 1000})
        for (int version5 : {0, 1})
            benchmark->Args({characters, version5});
}

BENCHMARK(BM_CharactersWrite)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CharactersRead)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CharactersMade)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CharactersReadWalked)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
