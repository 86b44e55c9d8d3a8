// What the sweeps of the process environment share: the host locales (a decimal comma, Turkish letter
// case) set as a host sets them, the descriptors a process holds, a RYX file as what it holds, and a
// case run in a child process of its own, so that what one case does to its process (a locale, a
// closed stream, a limit, the environment) never reaches another.
#pragma once

#include "foundation/tests/sweepfork.h"
#include "geometry/yryxtexture.h"
#include "io/tests/yryxoutcome.h"
#include "io/yryximporter.h"
#include "scene/tests/yryxscenestate.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <locale>
#include <string>
#include <vector>

namespace ryxenvsweep
{

// The small stack a case runs on: 256 KB. The address sanitizer's frames are several times larger, so
// its builds give the same depths the stack they need for them.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr size_t kSmallStack = 4 * 256 * 1024;
#else
inline constexpr size_t kSmallStack = 256 * 1024;
#endif

// How a host sets its locale: from the environment for everything (setlocale(LC_ALL, "")), as the
// C++ global locale (which sets the C one too), or for numbers alone.
enum class LocaleWay
{
    eAll,
    eCxxGlobal,
    eNumeric
};

// Sets the process's locale to the one named, as a host would: the variable LC_ALL (LC_NUMERIC for
// the numbers alone) names it and the process takes it from there. "" when it took, else why not.
inline std::string SetHostLocale(const char* name, LocaleWay way)
{
    setenv(way == LocaleWay::eNumeric ? "LC_NUMERIC" : "LC_ALL", name, 1);
    if (way == LocaleWay::eNumeric) unsetenv("LC_ALL");
    const char* set = nullptr;
    switch (way)
    {
    case LocaleWay::eAll:
        set = std::setlocale(LC_ALL, "");
        break;
    case LocaleWay::eNumeric:
        set = std::setlocale(LC_NUMERIC, "");
        break;
    case LocaleWay::eCxxGlobal:
        try
        {
            std::locale::global(std::locale(""));
            set = std::setlocale(LC_ALL, nullptr);
        }
        catch (const std::exception&)
        {
            set = nullptr;
        }
        break;
    }
    if (!set) return std::string("no locale ") + name + " (the test command installs locales-all)";
    return "";
}

// The highest descriptor open in this process; -1 when none.
inline int HighestDescriptor()
{
    int highest = -1;
    if (DIR* dir = opendir("/proc/self/fd"))
    {
        const int own = dirfd(dir);
        while (const dirent* entry = readdir(dir))
        {
            const int fd = std::atoi(entry->d_name);
            if (entry->d_name[0] >= '0' && entry->d_name[0] <= '9' && fd != own && fd > highest) highest = fd;
        }
        closedir(dir);
    }
    return highest;
}

// What a descriptor of this process is: the path it stands for, "" when it is closed.
inline std::string DescriptorPath(int fd)
{
    char target[4096];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
    return n > 0 ? std::string(target, size_t(n)) : std::string();
}

// What a read gave, as text two reads compare by: each node (walked without recursion, named with
// its parent, so that a deep chain gives text of its own size) with its values, properties, takes
// and attribute, then the materials, textures and takes.
inline std::string SceneText(ryxsdk_600::YRyxScene& scene)
{
    std::string text;
    std::vector<ryxsdk_600::YRyxNode*> pending = {scene.GetRootNode()};
    while (!pending.empty())
    {
        ryxsdk_600::YRyxNode* node = pending.back();
        pending.pop_back();
        text += std::string("node ") + node->GetName() + " under " + (node->GetParent() ? node->GetParent()->GetName() : "-") + "\n";
        ryxsdk_600::YRyxVector4 value;
        scenestate::AppendExact(text, "T", node->GetDefaultT(value));
        scenestate::AppendExact(text, "R", node->GetDefaultR(value));
        scenestate::AppendExact(text, "S", node->GetDefaultS(value));
        text += "\n";
        scenestate::AppendAllProperties(text, *node);
        scenestate::AppendAllTakes(text, *node);
        scenestate::AppendAttribute(text, *node);
        for (int i = node->GetChildCount(false); i-- > 0;)
            if (ryxsdk_600::YRyxNode* child = node->GetChild(i)) pending.push_back(child);
    }
    ryxsdk_600::YRyxEntity* entity = scene.GetEntity();
    for (int i = 0; i < entity->GetMaterialCount(); ++i)
        if (ryxsdk_600::YRyxMaterial* material = entity->GetMaterial(i))
        {
            text += std::string("material ") + material->GetName() + "\n";
            scenestate::AppendAllProperties(text, *material);
        }
    for (int i = 0; i < entity->GetTextureCount(); ++i)
        if (ryxsdk_600::YRyxTexture* texture = entity->GetTexture(i))
            text += std::string("texture ") + texture->GetName() + " " + texture->GetFileName() + " | " +
                    texture->GetRelativeFileName() + " | " + texture->GetMediaName() + "\n";
    for (int i = 0; i < scene.GetTakeInfoCount(); ++i)
        text += std::string("take ") + scene.GetTakeInfo(i)->mName.ToChars() + "\n";
    return text;
}

// The scene whole as the outcome's capture sees it (io/tests/yryxoutcome.h: take order and current
// take, every key and its time, the bytes and format of each texture's image, ...), sampled at its
// own times, textures named from the folder given: a text two runs compare by, every number exact.
inline std::string CaptureText(ryxsdk_600::YRyxScene& scene, const std::string& folder = "")
{
    const ryxoutcome::RoadTimes times = ryxoutcome::RoadSampleTimes(scene);
    const ryxoutcome::RoadCapture capture = ryxoutcome::RoadCaptureScene(scene, times, scene.GetCurrentTakeName(), {}, folder);
    std::string text;
    for (const auto& [key, entry] : capture)
    {
        text += key + ": " + entry.text;
        for (const double number : entry.numbers)
            text += " " + scenestate::Exact(number);
        text += "\n";
    }
    return text;
}

// A RYX file as the scene it holds (its identity and date change from run to run, so its bytes do),
// with the media it holds as the read gives them back (their bytes tell a TIFF copy from the host's
// own image), or why it does not read.
inline std::string RyxFileText(const std::string& path)
{
    using namespace ryxsdk_600;
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    YRyxImporter* importer = manager.CreateYRyxImporter();
    importer->SetFileFormat(YRyxImporter::eRyxBinary);
    const bool read = importer->Initialize(path.c_str()) && importer->Import(*scene);
    std::string text = read ? SceneText(*scene) + CaptureText(*scene, std::filesystem::path(path).parent_path().string())
                            : std::string("unread: ") + importer->GetLastErrorString();
    // The file's own name is no part of what it holds, nor the random name of the private folder
    // this read put its media in, nor that of the temporary TIFF copy an export embedded.
    for (size_t at; (at = text.find(path)) != std::string::npos;)
        text.replace(at, path.size(), "FILE");
    for (const std::string random : {"ryxmedia.", "texfile"})
        for (size_t at = text.find(random); at != std::string::npos; at = text.find(random, at + 1))
            if (at + random.size() + 6 <= text.size()) text.replace(at + random.size(), 6, "XXXXXX");
    for (int i = 0; read && i < scene->GetEntity()->GetTextureCount(); ++i)
        if (YRyxTexture* texture = scene->GetEntity()->GetTexture(i))
        {
            std::ifstream in(texture->GetFileName(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            char start[16];
            std::snprintf(start, sizeof start, "%02x%02x%02x%02x", bytes.size() > 0 ? (unsigned char)bytes[0] : 0u,
                          bytes.size() > 1 ? (unsigned char)bytes[1] : 0u, bytes.size() > 2 ? (unsigned char)bytes[2] : 0u,
                          bytes.size() > 3 ? (unsigned char)bytes[3] : 0u);
            text += std::string("media of ") + texture->GetName() + ": " + std::to_string(bytes.size()) +
                    " bytes, starting " + start + ", hash " + std::to_string(std::hash<std::string>{}(bytes)) + "\n";
        }
    manager.DestroyYRyxImporter(importer);
    manager.DestroyYRyxScene(scene, true);
    return text;
}

// Runs the case in a child process of its own: its cell, or how the child ended.
inline std::string Isolated(const std::function<std::string()>& run, unsigned seconds = 120)
{
    return SweepRunForked(1, [&](size_t) { return run(); }, seconds)[0];
}

} // namespace ryxenvsweep
