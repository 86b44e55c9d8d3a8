// Managers on threads at once: each thread, with its own SDK managers and folder, writes the sweep
// scene through every row of the exporter and reads every row of the importer back, all threads
// together, run after run; every file written and every scene read must equal what one thread
// alone gives. The rows are the exporter's and importer's own, so a row registered later joins.
#include "foundation/tests/sweeptable.h"
#include "foundation/tests/tempfolderfixture.h"
#include "plugin/tests/yryxsweep.h"
#include "scene/tests/yryxscenestate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <latch>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace ryxsdk_600;

// What one thread made: each row's files (name and bytes) and each row's scene read, as text.
struct ThreadsSweepResult
{
    std::vector<std::string> written;
    std::vector<std::string> read;
};

// The row's output folder, "<folder>/e<row>", every file in it with its bytes.
std::string ThreadsSweepFiles(const std::string& folder)
{
    std::string text;
    for (const std::string& entry : ryxsweep::Entries(folder))
    {
        text += entry + "\n";
        if (std::filesystem::is_regular_file(folder + "/" + entry)) text += ryxsweep::ReadBytes(folder + "/" + entry);
    }
    return text;
}

// One worker's whole run, in its folder (which holds the sweep's texture).
ThreadsSweepResult ThreadsSweepWork(const std::string& folder, const std::string& texture)
{
    ThreadsSweepResult result;
    {
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        ryxsweep::BuildScene(manager, *scene, texture);
        for (int row = 0; row < YRyxExporter::eFileFormatCount; ++row)
        {
            const std::string out = folder + "/e" + std::to_string(row);
            std::filesystem::create_directory(out);
            const std::string path = out + "/scene." + YRyxExporter::GetFileFormatExtension(row);
            YStreamOptions* options = ryxsweep::RowOptions(manager, *scene, row, out + "/skeleton.asf");
            YRyxExporter* exporter = manager.CreateYRyxExporter();
            exporter->Initialize(path.c_str());
            exporter->SetFileFormat(row);
            const bool written = exporter->Export(*scene, options);
            const std::string error = exporter->GetLastErrorString();
            manager.DestroyYRyxExporter(exporter);
            if (options) options->Destroy(0);
            result.written.push_back((written ? "written\n" : "refused: " + error + "\n") + ThreadsSweepFiles(out));
        }
        manager.DestroyYRyxScene(scene, true);
    }
    for (int row = 0; row < YRyxImporter::eFileFormatCount; ++row)
    {
        const int from = ryxsweep::ExporterRowOf(row);
        const std::string path = folder + "/e" + std::to_string(from) + "/scene." +
                                 YRyxExporter::GetFileFormatExtension(from);
        // A manager per read: managers are made and destroyed on every thread at once too.
        YRyxSdkManager manager;
        YStreamOptions* options = nullptr;
        if (row == YRyxImporter::eAcclaimAmc)
        {
            // An AMC file is read onto the skeleton that the ASF read leaves in the options.
            options = YStreamOptionsMotionCreate();
            YRyxScene* skeleton = manager.CreateYRyxScene();
            YRyxImporter* importer = manager.CreateYRyxImporter();
            importer->SetFileFormat(YRyxImporter::eAcclaimAsf);
            const int asf = ryxsweep::ExporterRowOf(YRyxImporter::eAcclaimAsf);
            const std::string asfPath = folder + "/e" + std::to_string(asf) + "/scene." +
                                        YRyxExporter::GetFileFormatExtension(asf);
            if (!importer->Initialize(asfPath.c_str()) || !importer->Import(*skeleton, options))
            {
                options->Destroy(0);
                options = nullptr;
            }
            manager.DestroyYRyxImporter(importer);
            manager.DestroyYRyxScene(skeleton, true);
        }
        YRyxScene* scene = manager.CreateYRyxScene();
        YRyxImporter* importer = manager.CreateYRyxImporter();
        importer->SetFileFormat(row);
        const bool read = importer->Initialize(path.c_str()) && importer->Import(*scene, options);
        result.read.push_back(read ? scenestate::SceneDeepStateText(*scene)
                                   : std::string("refused: ") + importer->GetLastErrorString());
        manager.DestroyYRyxImporter(importer);
        manager.DestroyYRyxScene(scene, true);
        if (options) options->Destroy(0);
    }
    return result;
}

// The first line where two texts part, for a cell.
std::string ThreadsSweepDifference(const std::string& expected, const std::string& got)
{
    size_t at = 0;
    while (at < expected.size() && at < got.size() && expected[at] == got[at])
        ++at;
    const size_t line = size_t(std::count(expected.begin(), expected.begin() + std::ptrdiff_t(at), '\n')) + 1;
    return "differs at line " + std::to_string(line);
}

class ThreadsSweep : public TempFolderTest
{
};

// Each run starts its threads in a child process, so that a run that crashes fails its own cells.
// A cell is a row's for one run: "ok", or how many of the threads differed from the lone thread.
TEST_F(ThreadsSweep, ManagersOnThreadsAtOnceWriteAndReadWhatOneThreadAloneDoes)
{
    const bool full = SweepTable::Full();
    const int threads = full ? 8 : 6;
    const int runs = full ? 5 : 1;
    const int rounds = full ? 4 : 2;
    ryxsweep::PinnedFiles pinned;
    ryxsweep::RegisterFormats();

    // Each thread's folder, and what one thread alone makes in it (a path may be written
    // enciphered, so each folder has its own).
    const auto folderOf = [this](int thread) { return Path("t" + std::to_string(thread)); };
    const auto prepare = [](const std::string& folder)
    {
        std::filesystem::create_directory(folder);
        return ryxsweep::PrepareFolder(folder);
    };
    std::vector<ThreadsSweepResult> expected;
    for (int t = 0; t < threads; ++t)
    {
        expected.push_back(ThreadsSweepWork(folderOf(t), prepare(folderOf(t))));
        std::filesystem::remove_all(folderOf(t));
    }
    for (int row = 0; row < YRyxExporter::eFileFormatCount; ++row)
        EXPECT_EQ(expected[0].written[size_t(row)].rfind("written\n", 0), 0u)
            << YRyxExporter::GetFileFormatDescription(row) << ": " << expected[0].written[size_t(row)].substr(0, 200);
    for (int row = 0; row < YRyxImporter::eFileFormatCount; ++row)
        EXPECT_NE(expected[0].read[size_t(row)].rfind("refused: ", 0), 0u)
            << YRyxImporter::GetFileFormatDescription(row) << ": " << expected[0].read[size_t(row)];

    const std::vector<std::string> cells = ryxsweep::RunForked(
        size_t(runs),
        [&](size_t run)
        {
            std::vector<std::string> folders, textures;
            for (int t = 0; t < threads; ++t)
            {
                folders.push_back(folderOf(t));
                textures.push_back(prepare(folders.back()));
            }
            // The threads start together and each does its work several times over, so that they
            // overlap; a thread keeps the first round that differs from its lone run.
            std::vector<ThreadsSweepResult> results(static_cast<size_t>(threads));
            std::vector<std::thread> workers;
            std::latch start(threads);
            for (size_t t = 0; t < size_t(threads); ++t)
                workers.emplace_back(
                    [&, t]
                    {
                        start.arrive_and_wait();
                        for (int round = 0; round < rounds; ++round)
                        {
                            results[t] = ThreadsSweepWork(folders[t], textures[t]);
                            if (results[t].written != expected[t].written || results[t].read != expected[t].read) break;
                            for (int row = 0; row < YRyxExporter::eFileFormatCount; ++row)
                                std::filesystem::remove_all(folders[t] + "/e" + std::to_string(row));
                        }
                    });
            for (std::thread& worker : workers)
                worker.join();
            // Each row's cell, ";" between rows: writes first, then reads.
            std::string cell;
            const auto judge = [&](const std::vector<std::string> ThreadsSweepResult::*part)
            {
                for (size_t row = 0; row < (expected[0].*part).size(); ++row)
                {
                    int differing = 0;
                    std::string first;
                    for (size_t t = 0; t < results.size(); ++t)
                    {
                        const std::string& want = (expected[t].*part)[row];
                        const std::string& got = row < (results[t].*part).size() ? (results[t].*part)[row] : "";
                        if (got == want) continue;
                        if (differing++ == 0) first = ThreadsSweepDifference(want, got);
                    }
                    cell += differing == 0 ? std::string("ok")
                                           : std::to_string(differing) + " of " + std::to_string(threads) +
                                                 " threads differ (" + first + ")";
                    cell += ";";
                }
            };
            judge(&ThreadsSweepResult::written);
            judge(&ThreadsSweepResult::read);
            for (const std::string& folder : folders)
                std::filesystem::remove_all(folder);
            return cell;
        },
        600);

    SweepTable table("Managers on " + std::to_string(threads) + " threads at once", "row");
    const auto rowName = [](size_t index)
    {
        const size_t exporters = size_t(YRyxExporter::eFileFormatCount);
        return index < exporters
                   ? std::string("write ") + YRyxExporter::GetFileFormatDescription(int(index))
                   : std::string("read ") + YRyxImporter::GetFileFormatDescription(int(index - exporters));
    };
    const size_t rows = size_t(YRyxExporter::eFileFormatCount) + size_t(YRyxImporter::eFileFormatCount);
    for (size_t run = 0; run < cells.size(); ++run)
    {
        const std::string column = "run " + std::to_string(run + 1);
        std::vector<std::string> parts;
        for (size_t start = 0, end; (end = cells[run].find(';', start)) != std::string::npos; start = end + 1)
            parts.push_back(cells[run].substr(start, end - start));
        // A run that crashed or hung fails every row with what ended it.
        if (parts.size() != rows) parts.assign(rows, cells[run]);
        for (size_t row = 0; row < rows; ++row)
        {
            table.Set(rowName(row), column, parts[row]);
            EXPECT_EQ(parts[row], "ok") << rowName(row) << ", " << column;
        }
    }
}

} // namespace
