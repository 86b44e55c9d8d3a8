// Managers on threads at once: each thread, with its own SDK managers and folder, writes the sweep
// scene through every row of the exporter and reads every row of the importer back, all threads
// together, run after run; every file written, every scene read, what each write and read said and
// what a read left beside its file must equal what one thread alone gives. The rows are the
// exporter's and importer's own, so a row registered later joins.
#include "foundation/tests/sweeptable.h"
#include "foundation/tests/tempfolderfixture.h"
#include "plugin/tests/yryxenvsweep.h"
#include "plugin/tests/yryxsweep.h"
#include "scene/tests/yryxscenestate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace ryxsdk_600;

// One worker's whole run, in its folder (which holds the sweep's texture): a text per row, the
// exporter's rows first (whether it wrote and what it said, then each file it made with its bytes),
// then the importer's (the scene read and what the read said, or the refusal; then each file beside
// the file read, with its bytes).
std::vector<std::string> ThreadsSweepWork(const std::string& folder, const std::string& texture)
{
    std::vector<std::string> texts;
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
            YString message;
            exporter->GetMessage(message);
            std::string text = written ? "written, saying: " + std::string(message.ToChars()) + "\n"
                                       : std::string("refused: ") + exporter->GetLastErrorString() + "\n";
            manager.DestroyYRyxExporter(exporter);
            if (options) options->Destroy(0);
            for (const std::string& entry : ryxsweep::Entries(out))
            {
                text += entry + "\n";
                if (std::filesystem::is_regular_file(out + "/" + entry)) text += ryxsweep::ReadBytes(out + "/" + entry);
            }
            texts.push_back(text);
        }
        manager.DestroyYRyxScene(scene, true);
    }
    const auto written = [&folder](int row)
    {
        const int from = ryxsweep::ExporterRowOf(row);
        return folder + "/e" + std::to_string(from) + "/scene." + YRyxExporter::GetFileFormatExtension(from);
    };
    for (int row = 0; row < YRyxImporter::eFileFormatCount; ++row)
    {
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
            if (!importer->Initialize(written(YRyxImporter::eAcclaimAsf).c_str()) ||
                !importer->Import(*skeleton, options))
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
        const bool read = importer->Initialize(written(row).c_str()) && importer->Import(*scene, options);
        YString message;
        importer->GetMessage(message);
        // The scene deep, and whole as the outcome's capture sees it (take order, every key's time,
        // the images' bytes).
        std::string text = read ? scenestate::SceneDeepStateText(*scene) + ryxenvsweep::CaptureText(*scene) + "saying: " +
                                      message.ToChars() + "\n"
                                : std::string("refused: ") + importer->GetLastErrorString() + "\n";
        // What the read left beside the file (the media it gave back), with the bytes.
        const std::string beside = std::filesystem::path(written(row)).parent_path().string();
        for (const std::string& entry : ryxsweep::Entries(beside))
        {
            text += entry + "\n";
            if (std::filesystem::is_regular_file(beside + "/" + entry)) text += ryxsweep::ReadBytes(beside + "/" + entry);
        }
        texts.push_back(text);
        manager.DestroyYRyxImporter(importer);
        manager.DestroyYRyxScene(scene, true);
        if (options) options->Destroy(0);
    }
    return texts;
}

std::string ThreadsSweepRowName(size_t index)
{
    const size_t exporters = size_t(YRyxExporter::eFileFormatCount);
    return index < exporters ? std::string("write ") + YRyxExporter::GetFileFormatDescription(int(index))
                             : std::string("read ") + YRyxImporter::GetFileFormatDescription(int(index - exporters));
}

std::vector<std::string> ThreadsSweepSplit(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    for (size_t start = 0, end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    return parts;
}

class ThreadsSweep : public TempFolderTest
{
};

// Each run starts its threads in a child process that has run nothing of the SDK yet (so that
// what is made at first use is made by threads at once), and a run that crashes fails its own
// cells. Every thread's texts, as hashes, are then held against what one thread alone makes in
// the same folder. A cell is a row's for one run: "ok", or how many threads differed.
TEST_F(ThreadsSweep, ManagersOnThreadsAtOnceWriteAndReadWhatOneThreadAloneDoes)
{
    const bool full = SweepTable::Full();
    const int threads = full ? 8 : 6;
    const int runs = full ? 5 : 1;
    const int rounds = full ? 4 : 1;
    const size_t rows = size_t(YRyxExporter::eFileFormatCount) + size_t(YRyxImporter::eFileFormatCount);
    ryxsweep::PinnedFiles pinned;
    ryxsweep::RegisterFormats();

    // Each thread's folder (a path may be written enciphered, so each keeps its own files).
    const auto folderOf = [this](int thread) { return Path("t" + std::to_string(thread)); };
    const auto prepare = [](const std::string& folder)
    {
        std::filesystem::create_directory(folder);
        return ryxsweep::PrepareFolder(folder);
    };
    const auto hash = [](const std::string& text) { return std::to_string(std::hash<std::string>{}(text)); };

    // Per row, per thread, ",": the hash of its text, or "rounds differ" when its rounds disagree.
    const std::vector<std::string> cells = ryxsweep::RunForked(
        size_t(runs),
        [&](size_t)
        {
            std::vector<std::string> folders, textures;
            for (int t = 0; t < threads; ++t)
            {
                folders.push_back(folderOf(t));
                textures.push_back(prepare(folders.back()));
            }
            // The threads start together and each does its work several times over, so that they
            // overlap.
            std::vector<std::vector<std::string>> hashes(static_cast<size_t>(threads), std::vector<std::string>(rows));
            std::vector<std::thread> workers;
            std::latch start(threads);
            for (size_t t = 0; t < size_t(threads); ++t)
                workers.emplace_back(
                    [&, t]
                    {
                        start.arrive_and_wait();
                        for (int round = 0; round < rounds; ++round)
                        {
                            const std::vector<std::string> texts = ThreadsSweepWork(folders[t], textures[t]);
                            for (size_t row = 0; row < rows && row < texts.size(); ++row)
                                if (round == 0)
                                    hashes[t][row] = hash(texts[row]);
                                else if (hashes[t][row] != hash(texts[row]))
                                    hashes[t][row] = "rounds differ";
                            for (int row = 0; row < YRyxExporter::eFileFormatCount; ++row)
                                std::filesystem::remove_all(folders[t] + "/e" + std::to_string(row));
                        }
                    });
            for (std::thread& worker : workers)
                worker.join();
            std::string cell;
            for (size_t row = 0; row < rows; ++row)
            {
                for (size_t t = 0; t < size_t(threads); ++t)
                    cell += hashes[t][row] + ",";
                cell += ";";
            }
            for (const std::string& folder : folders)
                std::filesystem::remove_all(folder);
            return cell;
        },
        600);

    // What one thread alone makes in each folder.
    std::vector<std::vector<std::string>> expected;
    for (int t = 0; t < threads; ++t)
    {
        const std::vector<std::string> texts = ThreadsSweepWork(folderOf(t), prepare(folderOf(t)));
        ASSERT_EQ(texts.size(), rows);
        std::filesystem::remove_all(folderOf(t));
        expected.emplace_back();
        for (const std::string& text : texts)
            expected.back().push_back(hash(text));
        if (t > 0) continue;
        for (size_t row = 0; row < rows; ++row)
            EXPECT_NE(texts[row].rfind("refused: ", 0), 0u) << ThreadsSweepRowName(row) << ": " << texts[row];
    }

    SweepTable table("Managers on " + std::to_string(threads) + " threads at once, " + std::to_string(rounds) +
                         " rounds each",
                     "row");
    for (size_t run = 0; run < cells.size(); ++run)
    {
        const std::string column = "run " + std::to_string(run + 1);
        const std::vector<std::string> parts = ThreadsSweepSplit(cells[run], ';');
        for (size_t row = 0; row < rows; ++row)
        {
            // A run that crashed or hung fails every row with what ended it.
            std::string cell = cells[run];
            if (parts.size() == rows)
            {
                const std::vector<std::string> got = ThreadsSweepSplit(parts[row], ',');
                int differing = 0;
                for (size_t t = 0; t < size_t(threads); ++t)
                    differing += t >= got.size() || got[t] != expected[t][row];
                cell = differing == 0 ? "ok"
                                      : std::to_string(differing) + " of " + std::to_string(threads) + " threads differ";
            }
            table.Set(ThreadsSweepRowName(row), column, cell);
            EXPECT_EQ(cell, "ok") << ThreadsSweepRowName(row) << ", " << column;
        }
    }
}

} // namespace
