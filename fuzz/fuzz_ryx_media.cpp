// Embedded-media extraction with hostile names: a binary file of "Content" fields is made from the
// input (each a source name, a relative name and the bytes), opened, and each value extracted
// under its names into a caller's folder, the media folder beside the file, or (for a file read
// from memory) a private temporary folder. Links planted in the folders point outside. Whatever
// the names, nothing outside the folder extracted into changes, and each file reported lies in it
// and holds the value's bytes.
//
// Most inputs build the file in memory and open it from there; one in eight (by its hash) writes it
// through the file object and opens it from disk, the only way to the media folder.
#include "ryxfile/yryx.h"
#include "fuzz/fuzzinput.h"
#include "ryxfile/yryxformatconstants.h"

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

// Plants the folders, the outside files and the links.
void Layout()
{
    for (const char* folder : {"outside/dir", "given", "project/scene.rym", "tmp"})
        fs::create_directories(At(folder));
    // The media folder is used only while others cannot write to it, whatever the umask.
    fs::permissions(At("project/scene.rym"), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                 fs::perms::others_read | fs::perms::others_exec);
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

// The sandbox every input starts from: laid out once; what an input adds is removed after it.
const std::map<std::string, std::string>& Baseline()
{
    static const std::map<std::string, std::string> baseline = []
    {
        Layout();
        return Snapshot(ryxfuzz::Sandbox());
    }();
    return baseline;
}

struct Source
{
    std::string name;
    std::string relative;
    std::string content;
};

void Put32(std::string& bytes, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<char>(value >> shift));
}

// The file the writer makes, less the identity records it adds: the binary header, one "Content"
// record per source holding its bytes as a raw value, and the null record that ends the list.
std::string SceneImage(const std::vector<Source>& sources)
{
    std::string bytes(kRyxBinaryMagic, kRyxBinaryMagicLength);
    bytes += '\0';
    bytes += static_cast<char>(kRyxBinaryMarkByte);
    bytes += static_cast<char>(kRyxBigEndianOrderByte);
    Put32(bytes, 6000);
    static const std::string kName = "Content";
    for (const Source& source : sources)
    {
        const size_t start = bytes.size();
        const uint32_t valueBytes = 1 + 4 + static_cast<uint32_t>(source.content.size());
        Put32(bytes, static_cast<uint32_t>(start + 13 + kName.size() + valueBytes));
        Put32(bytes, 1);
        Put32(bytes, valueBytes);
        bytes += static_cast<char>(kName.size());
        bytes += kName;
        bytes += 'R';
        Put32(bytes, static_cast<uint32_t>(source.content.size()));
        bytes += source.content;
    }
    bytes.append(13, '\0');
    return bytes;
}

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
    // a caller's folder, else the media folder of a file read from disk, or the private folder of
    // one read from memory
    const bool fromDisk = ryxfuzz::InSlice(data, size, 8);
    const int where = in.Int(0, 2) == 0 ? 0 : fromDisk ? 1 : 2;
    std::vector<Source> sources;
    while (!in.Empty() && sources.size() < 8)
    {
        Source source;
        source.name = in.Text(600);
        source.relative = in.Text(600);
        source.content = in.Text(4096);
        sources.push_back(std::move(source));
    }
    const auto& before = Baseline();

    const std::string scene = At("project/scene.ryx");
    std::string image;
    if (fromDisk)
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
    else
        image = SceneImage(sources);
    image.reserve(image.size() + 1);

    YRyx file;
    const bool opened = fromDisk ? file.ProjectOpenDirect(scene.c_str(), false, true, nullptr)
                                 : file.ProjectOpen(image.data(), static_cast<unsigned>(image.size()), false, true,
                                                    nullptr);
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

    // What changed lies in the folder extracted into and is what was written there (the file read
    // is the input's own).
    auto after = Snapshot(ryxfuzz::Sandbox());
    after.erase(scene);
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
    // Back to the baseline for the next input: what appeared goes, inner entries first.
    for (auto it = after.rbegin(); it != after.rend(); ++it)
        if (!before.count(it->first)) fs::remove(it->first);
    return 0;
}
