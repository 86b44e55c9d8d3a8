// Reads a file through the importer into a new scene with content of every kind and says whether
// the read left that scene as it was, and what is wrong with a refusal; and files that hold nothing
// of any format (empty, a folder, an image, a letter). Free of GoogleTest, so the readers' tests of
// every folder share it.
#pragma once

#include "io/yryximporter.h"
#include "scene/tests/yryxscenestate.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace importstate
{

using namespace ryxsdk_600;

struct ImportResult
{
    bool ok = false;
    std::string text;
    // The scene holds what it held before, its root the same node.
    bool unchanged = false;
    // What the scene held after the read.
    std::string state;
    // What the read said beside its error.
    std::string message;
};

inline ImportResult ImportIntoContent(YRyxSdkManager& manager, int row, const std::string& path,
                                      YStreamOptions* options = nullptr, const char* password = nullptr)
{
    YRyxScene* scene = manager.CreateYRyxScene();
    scenestate::AddSceneContent(manager, *scene);
    YRyxNode* root = scene->GetRootNode();
    const std::string before = scenestate::SceneStateText(*scene);
    YRyxImporter* importer = manager.CreateYRyxImporter();
    importer->SetFileFormat(row);
    if (password) importer->SetPassword(password);
    ImportResult result;
    result.ok = importer->Initialize(path.c_str()) && importer->Import(*scene, options);
    result.text = importer->GetLastErrorString();
    YString message;
    importer->GetMessage(message);
    result.message = message.ToChars();
    result.state = scenestate::SceneStateText(*scene);
    result.unchanged = result.state == before && scene->GetRootNode() == root;
    manager.DestroyYRyxImporter(importer);
    manager.DestroyYRyxScene(scene, true);
    return result;
}

// What is wrong with the import of a file that must be refused; empty when it was refused, its text
// named the file (a folder with the one wording and the system's reason, when asked) and the scene
// was left as it was.
inline std::string RefusalFault(const ImportResult& result, const std::string& path, bool folderWording = true)
{
    if (result.ok) return "read as a success";
    if (result.text.find(std::filesystem::path(path).filename().string()) == std::string::npos)
        return "the text does not name the file: " + result.text;
    if (folderWording && std::filesystem::is_directory(path) &&
        result.text != "Cannot open file \"" + path + "\" for reading (Is a directory).")
        return "a folder is worded otherwise: " + result.text;
    return result.unchanged ? "" : "the scene changed";
}

// In the folder, each name followed by the extension: an empty file, a folder, the start of a PNG
// image and a letter. Their paths.
inline std::vector<std::string> WriteNothingOfAFormat(const std::string& folder, const std::string& extension = "")
{
    static const char kPng[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0";
    const std::string image(kPng, sizeof kPng - 1);
    const std::vector<std::pair<std::string, std::string>> files = {
        {"empty", ""}, {"image", image}, {"letter", "Dear reader,\nthis is a letter.\nRegards\n"}};
    const std::string in = !folder.empty() && folder.back() == '/' ? folder : folder + "/";
    std::vector<std::string> paths;
    for (const auto& [name, bytes] : files)
    {
        paths.push_back(in + name + extension);
        std::ofstream(paths.back(), std::ios::binary | std::ios::trunc) << bytes;
    }
    paths.push_back(in + "folder" + extension);
    std::filesystem::create_directories(paths.back());
    return paths;
}

} // namespace importstate
