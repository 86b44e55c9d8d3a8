// Embedded-media extraction with hostile names: a binary file of "Content" fields is written from
// the input (each a source name, a relative name and the bytes), opened, and each value extracted
// under its names into a caller's folder, the media folder beside the file, or (for a file read
// from memory) a private temporary folder. Links planted in the folders point outside. Whatever
// the names, nothing outside the folder extracted into changes, and each file reported lies in it
// and holds the value's bytes.
#include "ryxfile/yryx.h"
#include "fuzz/fuzzinput.h"

#include <filesystem>
#include <map>
#include <vector>

using namespace ryxsdk_600;
namespace fs = std::filesystem;

namespace
{
std::string At(const std::string& relative)
{
    return ryxfuzz::Sandbox() + "/" + relative;
}

// Every entry below root, links not followed: "D" a folder, "L:" a link's target, "F:" a file's content.
std::map<std::string, std::string> Snapshot(const std::string& root)
{
    std::map<std::string, std::string> entries;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::end(it);
         it.increment(error))
    {
        const std::string path = it->path().string();
        if (it->is_symlink())
            entries[path] = "L:" + fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            entries[path] = "D";
        else
            entries[path] = "F:" + ryxfuzz::ReadFile(path);
    }
    return entries;
}

// Drops what earlier inputs extracted, then plants the folders, the outside files and the links.
void Layout()
{
    for (const char* folder : {"given", "project/scene.rym", "tmp"})
        fs::remove_all(At(folder));
    for (const char* folder : {"outside/dir", "given", "project/scene.rym", "tmp"})
        fs::create_directories(At(folder));
    ryxfuzz::WriteFile(At("outside/target.tif"), "outside");
    ryxfuzz::WriteFile(At("given/exists.tif"), "taken");
    ryxfuzz::WriteFile(At("project/scene.rym/exists.tif"), "taken");
    for (const char* folder : {"given/", "project/scene.rym/"})
    {
        fs::create_symlink(At("outside/target.tif"), At(std::string(folder) + "planted.tif"));
        fs::create_symlink(At("outside/dir"), At(std::string(folder) + "1"));
        fs::create_symlink(At("outside"), At(std::string(folder) + "up"));
    }
}

struct Source
{
    std::string name;
    std::string relative;
    std::string content;
};

bool Inside(const std::string& path, const std::string& folder)
{
    const fs::path canonical = fs::weakly_canonical(path);
    const fs::path root = fs::weakly_canonical(folder);
    auto [rootEnd, pathAt] = std::mismatch(root.begin(), root.end(), canonical.begin(), canonical.end());
    return rootEnd == root.end() && pathAt != canonical.end();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Made now: a merge or a crash minimisation runs no input here before its children need TMPDIR.
    fs::create_directories(At("tmp"));
    setenv("TMPDIR", (ryxfuzz::Sandbox() + "/tmp").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ryxfuzz::Input in(data, size);
    const int where = in.Int(0, 2); // a caller's folder, the media folder, memory: a private folder
    std::vector<Source> sources;
    while (!in.Empty() && sources.size() < 8)
    {
        Source source;
        source.name = in.Text(600);
        source.relative = in.Text(600);
        source.content = in.Text(4096);
        sources.push_back(std::move(source));
    }
    Layout();

    const std::string scene = At("project/scene.ryx");
    {
        YRyx writer;
        YRyxFileHeaderInfo info;
        FUZZ_CHECK(writer.ProjectCreateDirect(scene.c_str(), true, false, &info));
        for (const Source& source : sources)
        {
            writer.FieldWriteBegin("Content");
            writer.FieldWriteR(source.content.data(), static_cast<int>(source.content.size()));
            writer.FieldWriteEnd();
        }
        FUZZ_CHECK(writer.ProjectClose());
    }
    std::string image = ryxfuzz::ReadFile(scene);
    image.reserve(image.size() + 1);
    const auto before = Snapshot(ryxfuzz::Sandbox());

    YRyx file;
    const bool opened = where == 2 ? file.ProjectOpen(image.data(), static_cast<unsigned>(image.size()), false, true,
                                                      nullptr)
                                   : file.ProjectOpenDirect(scene.c_str(), false, true, nullptr);
    FUZZ_CHECK(opened);
    const std::string given = At("given/");
    const std::string folder = where == 0 ? given : where == 1 ? At("project/scene.rym/") : At("tmp/");
    std::map<std::string, std::string> written; // file -> content
    for (size_t i = 0; i < sources.size(); ++i)
    {
        FUZZ_CHECK(file.FieldReadBegin("Content", static_cast<int>(i)));
        YString name = sources[i].name.c_str();
        YString relative = sources[i].relative.c_str();
        bool extracted = false;
        const bool ok = file.FieldReadEmbeddedFile(name, relative, where == 0 ? given.c_str() : nullptr, &extracted);
        file.FieldReadEnd();
        if (!ok || !extracted) continue;
        const std::string path = name.ToChars();
        if (!Inside(path, folder))
        {
            std::fprintf(stderr, "extracted to %s, outside %s\n", path.c_str(), folder.c_str());
            FUZZ_CHECK(false);
        }
        FUZZ_CHECK(!fs::is_symlink(path) && ryxfuzz::ReadFile(path) == sources[i].content);
        FUZZ_CHECK(written.emplace(fs::weakly_canonical(path).string(), sources[i].content).second);
    }
    file.ProjectClose();

    // What changed lies in the folder extracted into and is what was written there.
    const auto after = Snapshot(ryxfuzz::Sandbox());
    for (const auto& [path, entry] : before)
    {
        const auto found = after.find(path);
        if (found == after.end() || found->second != entry)
        {
            std::fprintf(stderr, "%s changed\n", path.c_str());
            FUZZ_CHECK(false);
        }
    }
    for (const auto& [path, entry] : after)
    {
        if (before.count(path)) continue;
        if (!Inside(path, folder) || (entry[0] == 'F' && !written.count(fs::weakly_canonical(path).string())) ||
            entry[0] == 'L')
        {
            std::fprintf(stderr, "%s appeared\n", path.c_str());
            FUZZ_CHECK(false);
        }
    }
    return 0;
}
