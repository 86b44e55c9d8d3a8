// The SDK under seeded sequences of legal calls (plugin/tests/yryxapisweep.h), two managers alive,
// with exports through the exporter's rows read back and imports into what is left; each seed's run
// in a child process, so that a crash or a sanitizer's report fails its own cell. Rows: the kind of
// operation a run favours; columns: blocks of seeds. RYX_APISWEEP_SEED=N (with RYX_APISWEEP_FAMILY=k)
// prints one run's transcript, RYX_APISWEEP_SHRINK=1 with them shrinks a failing run to the fewest
// steps that still fail the same way. Then the runs that failed, shrunk and kept, and what one of
// them showed of every reader and writer.
#include "foundation/tests/sweeptable.h"
#include "foundation/tests/tempfolderfixture.h"
#include "plugin/tests/yryxapisweep.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using namespace ryxsdk_600;

// Steps of a run, seeds per cell and cells per row: the test suite's slice, and the whole run.
struct ApiSweepSize
{
    int steps;
    int seedsPerCell;
    int cells;
};

ApiSweepSize ApiSweepSizeNow()
{
    return SweepTable::Full() ? ApiSweepSize{300, 30, 10} : ApiSweepSize{300, 2, 1};
}

std::vector<int> ApiSweepSteps(int count)
{
    std::vector<int> steps;
    for (int i = 0; i < count; ++i)
        steps.push_back(i);
    return steps;
}

// The failure's kind: what broke, without the step and the names.
std::string ApiSweepKind(const std::string& failure)
{
    const size_t operation = failure.find(": ");
    return operation == std::string::npos ? failure : failure.substr(operation + 2, 60);
}

class ApiSweep : public TempFolderTest
{
};

TEST_F(ApiSweep, LegalCallSequencesKeepWhatTheHeadersState)
{
    ryxsweep::PinnedFiles pinned;
    const std::string texture = ryxsweep::PrepareFolder(m_dir);
    const ApiSweepSize size = ApiSweepSizeNow();
    const std::vector<int> steps = ApiSweepSteps(size.steps);

    // One run by hand: its transcript, shrunk when asked.
    if (const char* one = std::getenv("RYX_APISWEEP_SEED"))
    {
        const uint64_t seed = std::strtoull(one, nullptr, 10);
        const char* family = std::getenv("RYX_APISWEEP_FAMILY");
        const auto favoured = apisweep::Family(family ? std::atoi(family) : 0);
        std::vector<int> kept = steps;
        std::vector<std::string> transcript;
        const bool shrink = std::getenv("RYX_APISWEEP_SHRINK") != nullptr;
        std::string failure = ryxsweep::RunForked(
            1, [&](size_t) { return apisweep::RunSeed(Path("one"), texture, seed, favoured, kept, shrink ? nullptr : &transcript); })[0];
        if (shrink && !failure.empty())
        {
            const std::string kind = ApiSweepKind(failure);
            const auto stillFails = [&](const std::vector<int>& candidate)
            {
                const std::vector<std::string> cells = ryxsweep::RunForked(
                    1, [&](size_t) { return apisweep::RunSeed(Path("shrink"), texture, seed, favoured, candidate); });
                // The same breach, or a crash for a run that crashed.
                const bool crashed = failure.rfind("step", 0) != 0;
                return !cells[0].empty() && (crashed ? cells[0].rfind("step", 0) != 0 : ApiSweepKind(cells[0]) == kind);
            };
            for (size_t chunk = kept.size() / 2; chunk >= 1; chunk /= 2)
                for (size_t start = 0; start < kept.size();)
                {
                    std::vector<int> candidate(kept.begin(), kept.begin() + long(start));
                    candidate.insert(candidate.end(), kept.begin() + long(std::min(kept.size(), start + chunk)), kept.end());
                    if (candidate.size() < kept.size() && stillFails(candidate))
                        kept = candidate;
                    else
                        start += chunk;
                }
            failure = ryxsweep::RunForked(
                1, [&](size_t) { return apisweep::RunSeed(Path("one"), texture, seed, favoured, kept, &transcript); })[0];
        }
        std::printf("%s\n", failure.empty() ? "holds" : failure.c_str());
        return;
    }

    const size_t perRow = size_t(size.cells * size.seedsPerCell);
    const size_t cases = size_t(apisweep::eFamilyCount) * perRow;
    // Each run's failure, then after a tab the operations it made, by their place in the table.
    std::vector<std::string> cells = ryxsweep::RunForked(
        cases,
        [&](size_t index)
        {
            const auto family = apisweep::Family(index / perRow);
            const uint64_t seed = index % perRow;
            std::vector<uint64_t> calls;
            std::string cell = apisweep::RunSeed(Path("s" + std::to_string(index)), texture, seed, family, steps, nullptr, &calls);
            cell += "\t";
            for (uint64_t count : calls)
                cell += std::to_string(count) + ",";
            return cell;
        },
        600);
    const std::vector<apisweep::Operation>& operations = apisweep::Operations();
    std::vector<uint64_t> calls(operations.size(), 0);
    for (std::string& cell : cells)
    {
        const size_t tab = cell.rfind('\t');
        if (tab == std::string::npos) continue;
        size_t at = tab + 1;
        for (size_t i = 0; i < calls.size() && at < cell.size(); ++i)
        {
            const size_t comma = cell.find(',', at);
            if (comma == std::string::npos) break;
            calls[i] += std::stoull(cell.substr(at, comma - at));
            at = comma + 1;
        }
        cell.erase(tab);
    }

    SweepTable table("Legal call sequences, " + std::to_string(size.steps) + " steps a run, " +
                         std::to_string(size.seedsPerCell) + " seeds a cell",
                     "operations favoured");
    size_t failed = 0;
    for (size_t index = 0; index < cases; ++index)
    {
        const size_t family = index / perRow;
        const size_t seed = index % perRow;
        const size_t block = seed / size_t(size.seedsPerCell);
        const std::string row = apisweep::kFamilyNames[family];
        const std::string column = "seeds " + std::to_string(block * size_t(size.seedsPerCell)) + "-" +
                                   std::to_string((block + 1) * size_t(size.seedsPerCell) - 1);
        if (table.Cell(row, column).empty()) table.Ok(row, column);
        if (cells[index].empty()) continue;
        ++failed;
        ADD_FAILURE() << "RYX_APISWEEP_SEED=" << seed << " RYX_APISWEEP_FAMILY=" << family << ": " << cells[index];
        if (table.Passes(table.Cell(row, column))) table.Set(row, column, "seed " + std::to_string(seed) + ": " + cells[index]);
    }
    std::printf("api sweep: %zu runs of %d steps, %zu failed; operations made:", cases, size.steps, failed);
    for (size_t i = 0; i < operations.size(); ++i)
        std::printf("%s %s %llu", i ? "," : "", operations[i].name, static_cast<unsigned long long>(calls[i]));
    std::printf("\n");
}

// ---------------------------------------------------------------------------------------------
// Failing runs shrunk to the calls that show them, kept: each is made by hand in a world of two
// managers and held to the sweep's checks (and to what it shows beyond them).

// Writes the scene through the exporter's row and reads the file back into a fresh scene of the
// other manager: "" when both hold, else the refusal.
std::string ApiSweepWriteAndReadBack(apisweep::World& world, int m, YRyxScene& scene, int row, const std::string& path)
{
    YRyxExporter* exporter = world.Manager(m).CreateYRyxExporter();
    exporter->Initialize(path.c_str());
    exporter->SetFileFormat(row);
    const bool written = exporter->Export(scene);
    const std::string refusal = written ? "" : exporter->GetLastErrorString();
    world.Manager(m).DestroyYRyxExporter(exporter);
    if (!written) return "refused: " + refusal;
    YRyxScene* fresh = world.Manager(1 - m).CreateYRyxScene();
    const std::string read = ryxsweep::ImportRow(world.Manager(1 - m), ryxsweep::ImporterRowOf(row), path, "", *fresh);
    world.Manager(1 - m).DestroyYRyxScene(fresh, true);
    return read;
}

struct ApiSweepKeptRun
{
    const char* name;
    void (*calls)(apisweep::World& world, const std::string& folder);
};

const ApiSweepKeptRun kApiSweepKeptRuns[] = {
    // A producer camera replaced on its node (the camera destroyed), then its scene destroyed.
    {"producer camera replaced",
     [](apisweep::World& world, const std::string&)
     {
         YRyxScene* scene = world.Manager(1).GetYRyxScene(0);
         YRyxGlobalCameraSettings* cameras = scene->GetGlobalCameraSettings();
         YRyxCamera* camera = cameras->GetCameraProducerFront();
         world.Destroyed(camera);
         world.Manager(1).DestroyYRyxNodeAttribute(cameras->GetCameraProducerFrontNode()->SetNodeAttribute(world.Manager(1).CreateYRyxMesh()));
         EXPECT_EQ(cameras->GetCameraProducerFront(), nullptr);
         EXPECT_EQ(world.CheckNow(), "");
         world.Manager(1).DestroyYRyxScene(scene, true);
     }},
    // A producer node destroyed alone, then its scene cleared and written.
    {"producer node destroyed",
     [](apisweep::World& world, const std::string& folder)
     {
         YRyxScene* scene = world.Manager(0).GetYRyxScene(0);
         world.Manager(0).DestroyYRyxNode(scene->GetGlobalCameraSettings()->GetCameraProducerBackNode(), false);
         EXPECT_EQ(world.CheckNow(), "");
         scene->Clear();
         EXPECT_EQ(ApiSweepWriteAndReadBack(world, 0, *scene, YRyxExporter::eRyxBinary, folder + "/back.ryx"), "");
     }},
    // A published user property of a producer node destroyed through the manager.
    {"published user property destroyed",
     [](apisweep::World& world, const std::string&)
     {
         YRyxNode* node = world.Manager(1).GetYRyxScene(0)->GetGlobalCameraSettings()->GetCameraProducerRightNode();
         YRyxUserProperty* property = node->FindPropertyByName("RotationActive");
         ASSERT_NE(property, nullptr);
         world.Destroyed(property);
         EXPECT_TRUE(world.Manager(1).DestroyYRyxUserProperty(property));
         EXPECT_EQ(node->FindPropertyByName("RotationActive"), nullptr);
         EXPECT_EQ(world.CheckNow(), "");
     }},
    // The camera switcher destroyed, then the scene written through a version 6 row and read back.
    {"switcher destroyed, version 6 write",
     [](apisweep::World& world, const std::string& folder)
     {
         YRyxScene* scene = world.Manager(0).GetYRyxScene(0);
         world.Manager(0).DestroyYRyxNode(scene->GetCameraSwitcher(), false);
         EXPECT_EQ(ApiSweepWriteAndReadBack(world, 0, *scene, YRyxExporter::eRyxAscii, folder + "/switcher.ryx"), "");
         EXPECT_EQ(world.CheckNow(), "");
     }},
    // A subtree renamed to hold two nodes of one name, taken out and re-added.
    {"subtree whose names repeat",
     [](apisweep::World& world, const std::string& folder)
     {
         YRyxSdkManager& manager = world.Manager(0);
         YRyxScene* scene = manager.GetYRyxScene(0);
         YRyxNode* top = manager.CreateYRyxNode("a");
         scene->GetRootNode()->AddChild(top);
         for (const char* name : {"b", "c"})
             top->AddChild(manager.CreateYRyxNode(name));
         top->GetChild(1)->SetName("b");
         scene->GetRootNode()->RemoveChild(top);
         EXPECT_EQ(world.CheckNow(), "");
         EXPECT_EQ(ApiSweepWriteAndReadBack(world, 0, *scene, YRyxExporter::eRyxBinary, folder + "/out.ryx"), "");
         scene->GetRootNode()->AddChild(top);
         EXPECT_EQ(top->GetParent(), scene->GetRootNode());
         EXPECT_EQ(world.CheckNow(), "");
     }},
    // A character pose made, then its private scene destroyed through the manager.
    {"character pose's scene destroyed",
     [](apisweep::World& world, const std::string&)
     {
         YRyxScene* scene = world.Manager(1).GetYRyxScene(0);
         YRyxCharacterPose* pose = scene->GetCharacterPose(scene->CreateCharacterPose("stance"));
         world.Manager(1).DestroyYRyxScene(pose->GetScene(), false);
         EXPECT_EQ(world.CheckNow(), "");
     }},
    // The root of a scene destroyed, then a 3DS file imported into that scene.
    {"import into a scene whose root was destroyed",
     [](apisweep::World& world, const std::string& folder)
     {
         YRyxSdkManager& manager = world.Manager(0);
         YRyxScene* written = manager.CreateYRyxScene();
         YRyxNode* node = manager.CreateYRyxNode("b");
         YRyxMesh* mesh = manager.CreateYRyxMesh();
         ryxsweep::CubeFaces(*mesh);
         node->SetNodeAttribute(mesh);
         written->GetRootNode()->AddChild(node);
         EXPECT_EQ(ApiSweepWriteAndReadBack(world, 0, *written, YRyxExporter::e3DStudio3ds, folder + "/x.3ds"), "");
         YRyxScene* scene = manager.GetYRyxScene(0);
         manager.DestroyYRyxNode(scene->GetRootNode(), false);
         const int nodes = manager.GetYRyxNodeCount();
         const std::string refusal = ryxsweep::ImportRow(manager, YRyxImporter::e3DStudio3ds, folder + "/x.3ds", "", *scene);
         EXPECT_NE(refusal.find("it has no root node"), std::string::npos) << refusal;
         EXPECT_EQ(manager.GetYRyxNodeCount(), nodes);
         EXPECT_EQ(world.CheckNow(), "");
     }},
};

TEST_F(ApiSweep, KeptRunsHold)
{
    ryxsweep::PinnedFiles pinned;
    const std::string texture = ryxsweep::PrepareFolder(m_dir);
    for (const ApiSweepKeptRun& run : kApiSweepKeptRuns)
    {
        SCOPED_TRACE(run.name);
        apisweep::World world(m_dir, texture);
        world.Transcribe(false);
        run.calls(world, m_dir);
    }
}

// A scene whose root node was destroyed: every importer row refuses to read into it and says why,
// adding nothing; every exporter row writes it or refuses with a reason.
TEST_F(ApiSweep, ASceneWhoseRootWasDestroyedIsRefusedByEveryReaderAndNamedByEveryWriter)
{
    ryxsweep::PinnedFiles pinned;
    const std::string texture = ryxsweep::PrepareFolder(m_dir);
    YRyxSdkManager manager;
    YRyxScene* full = manager.CreateYRyxScene();
    ryxsweep::BuildScene(manager, *full, texture);
    const std::string skeleton = Path("skeleton.asf");
    ryxsweep::WriteAsfSkeleton(manager, *full, skeleton);
    YRyxScene* rootless = manager.CreateYRyxScene();
    ASSERT_TRUE(manager.DestroyYRyxNode(rootless->GetRootNode(), true));
    for (int row = 0; row < YRyxExporter::eFileFormatCount; ++row)
    {
        SCOPED_TRACE(YRyxExporter::GetFileFormatDescription(row));
        const std::string path = Path("scene" + std::to_string(row) + "." + YRyxExporter::GetFileFormatExtension(row));
        YStreamOptions* options = ryxsweep::RowOptions(manager, *full, row, Path("options.asf"));
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(row);
        ASSERT_TRUE(exporter->Export(*full, options)) << exporter->GetLastErrorString();
        exporter->Initialize(Path("rootless." + std::string(YRyxExporter::GetFileFormatExtension(row))).c_str());
        const bool written = exporter->Export(*rootless, options);
        EXPECT_TRUE(written || apisweep::ClearReason(exporter->GetLastErrorString())) << exporter->GetLastErrorString();
        manager.DestroyYRyxExporter(exporter);
        if (options) options->Destroy(0);
        const int importerRow = ryxsweep::ImporterRowOf(row);
        if (importerRow < 0) continue;
        const int nodes = manager.GetYRyxNodeCount();
        const std::string refusal = ryxsweep::ImportRow(manager, importerRow, path, skeleton, *rootless);
        EXPECT_NE(refusal.find("Cannot read into this scene: it has no root node"), std::string::npos) << refusal;
        EXPECT_EQ(manager.GetYRyxNodeCount(), nodes);
    }
}

} // namespace
