// Test helpers of the DXF reader and writer: a read of DXF text through the reader in a chosen
// derivation, and the meshes of a scene in a form tests compare. Free of GoogleTest, so the fuzz
// target and the benchmark share them.
#pragma once

#include "formats3d/yryxreaderdxf.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "io/ystreamoptionsdxf.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ftestdxf
{
using namespace ryxsdk_600;

struct ReadResult
{
    bool opened = false;
    bool ok = false;
    int error = -1;
    std::string errorText;
    std::string message;
    uint64_t lineBytesScanned = 0;
};

struct ReadSettings
{
    YStreamOptionsDxf::EObjectDerivation derivation = YStreamOptionsDxf::eByLayer;
    bool weld = true;
    bool referenceNode = false;
};

// Reads the file at path into the scene.
inline ReadResult ReadDxfFile(YRyxSdkManager& manager, YRyxScene& scene, const std::string& path,
                              const ReadSettings& settings = {})
{
    ReadResult result;
    YRyxReaderDxf reader(manager);
    result.opened = reader.FileOpen(path.c_str());
    if (!result.opened) return result;
    YStreamOptionsDxf* options = YStreamOptionsDxfCreate();
    options->SetObjectDerivation(settings.derivation);
    options->SetOption(4, settings.weld ? 1 : 0);
    options->SetOption(1, settings.referenceNode ? 1 : 0);
    result.ok = reader.Read(scene, options);
    options->Destroy(0);
    result.error = reader.GetLastErrorID();
    result.errorText = reader.GetLastErrorString();
    result.lineBytesScanned = reader.LineBytesScanned();
    YString message;
    reader.GetMessage(message);
    result.message = message.ToChars();
    return result;
}

// Writes text to a private file, reads it and removes the file.
inline ReadResult ReadDxfText(YRyxSdkManager& manager, YRyxScene& scene, const std::string& text,
                              const ReadSettings& settings = {})
{
    std::string path = (std::filesystem::temp_directory_path() / "ryxdxf.XXXXXX").string();
    const int fd = mkstemp(path.data());
    if (fd < 0) return {};
    close(fd);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    ReadResult result = ReadDxfFile(manager, scene, path, settings);
    std::remove(path.c_str());
    return result;
}

// The children of a node, depth first, as nodes.
inline void CollectNodes(YRyxNode* node, std::vector<YRyxNode*>& nodes)
{
    for (int i = 0; i < node->GetChildCount(false); ++i)
    {
        YRyxNode* child = node->GetChild(i);
        nodes.push_back(child);
        CollectNodes(child, nodes);
    }
}

inline std::vector<YRyxNode*> AllNodes(YRyxScene& scene)
{
    std::vector<YRyxNode*> nodes;
    CollectNodes(scene.GetRootNode(), nodes);
    return nodes;
}

// Each polygon's corners.
inline std::vector<std::vector<int>> Polygons(YRyxMesh* mesh)
{
    std::vector<std::vector<int>> polygons;
    for (int p = 0; p < mesh->GetPolygonCount(); ++p)
    {
        std::vector<int> corners;
        for (int k = 0; k < mesh->GetPolygonSize(p); ++k)
            corners.push_back(mesh->GetPolygonVertex(p, k));
        polygons.push_back(corners);
    }
    return polygons;
}

// Empties the scene below its root.
inline void ClearScene(YRyxSdkManager& manager, YRyxScene& scene)
{
    YRyxNode* root = scene.GetRootNode();
    while (root->GetChildCount() > 0)
        manager.DestroyYRyxNode(root->GetChild(0), true);
}

// A name without its namespace prefix.
inline std::string ShortName(const char* name)
{
    const std::string text = name ? name : "";
    const size_t colons = text.rfind("::");
    return colons == std::string::npos ? text : text.substr(colons + 2);
}

// A DXF text from pairs.
inline std::string Pairs(std::initializer_list<std::pair<int, const char*>> pairs)
{
    std::string text;
    for (const auto& [code, value] : pairs)
        text += std::to_string(code) + "\n" + value + "\n";
    return text;
}

} // namespace ftestdxf
