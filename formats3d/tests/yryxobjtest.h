// Test helpers of the OBJ reader and writer: files in a private folder, a read of an OBJ file into a
// scene through the reader, a write through the writer, small scenes to write, and a summary of the
// faces of a scene (per mesh node: each face's corner positions, normals and UVs with its material
// and texture) that two scenes can be compared by. Free of GoogleTest, so the fuzz target and the
// benchmark share them.
#pragma once

#include "formats3d/yryxreaderobj.h"
#include "formats3d/yryxwriterobj.h"
#include "formats3d/tests/ytoolkit3dstest.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxnurb.h"
#include "geometry/yryxtexture.h"
#include "io/ystreamoptionsobj.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace ftestobj
{
using namespace ryxsdk_600;

using ftest3ds::Folder;

inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The bytes of a texture image: a PNG signature, then the tail.
inline std::string ImageBytes(const std::string& tail)
{
    return std::string("\x89PNG\r\n\x1a\n", 8) + tail;
}

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A flat bilinear surface of one span, the unit square in z = 0, evaluated at one step.
inline YRyxNurb* FlatSheet(YRyxSdkManager& manager)
{
    YRyxNurb* nurb = manager.CreateYRyxNurb();
    nurb->SetOrder(2, 2);
    nurb->InitControlPoints(2, YRyxNurb::eOpen, 2, YRyxNurb::eOpen);
    const double knots[] = {0, 0, 1, 1};
    std::copy(knots, knots + 4, nurb->GetUKnotVector());
    std::copy(knots, knots + 4, nurb->GetVKnotVector());
    for (int i = 0; i < 4; ++i)
        nurb->GetControlPoints()[i] = YRyxVector4(i % 2, i / 2, 0, 1);
    nurb->SetStep(1, 1);
    return nurb;
}

// The names in a folder, sorted.
inline std::vector<std::string> FileNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct ReadResult
{
    bool opened = false;
    bool ok = false;
    int error = -1;
    std::string errorText;
    std::string message;
};

// Reads the file into the scene with option 1 ("Create Reference Node") as given.
inline ReadResult ReadObj(YRyxSdkManager& manager, YRyxScene& scene, const std::string& path, bool referenceNode = false)
{
    ReadResult result;
    YRyxReaderObj reader(manager);
    result.opened = reader.FileOpen(path.c_str());
    if (!result.opened) return result;
    YStreamOptionsObj* options = YStreamOptionsObjCreate();
    options->SetOption(1, referenceNode ? 1 : 0);
    result.ok = reader.Read(scene, options);
    options->Destroy(0);
    result.error = reader.GetLastErrorID();
    result.errorText = reader.GetLastErrorString();
    YString message;
    reader.GetMessage(message);
    result.message = message.ToChars();
    return result;
}

// The text written to path and read into a scene of a manager of its own.
struct ReadAlone
{
    ReadAlone(const std::string& path, const std::string& text, bool referenceNode = false)
    {
        WriteText(path, text);
        result = ReadObj(manager, *scene, path, referenceNode);
    }
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    ReadResult result;
};

struct WriteResult
{
    bool ok = false;
    int error = -1;
    std::string errorText;
    std::string message;
};

inline WriteResult WriteObj(YRyxSdkManager& manager, YRyxScene& scene, const std::string& path,
                            bool forceTriangulation = false, bool evaluateDeformations = true)
{
    WriteResult result;
    YRyxWriterObj writer(manager);
    if (!writer.FileCreate(path.c_str()))
    {
        result.error = writer.GetLastErrorID();
        result.errorText = writer.GetLastErrorString();
        return result;
    }
    YStreamOptionsObj* options = YStreamOptionsObjCreate();
    options->SetOption(2, forceTriangulation ? 1 : 0);
    options->SetOption(3, evaluateDeformations ? 1 : 0);
    result.ok = writer.Write(scene, options);
    options->Destroy(0);
    result.error = writer.GetLastErrorID();
    result.errorText = writer.GetLastErrorString();
    writer.FileClose();
    YString message;
    writer.GetMessage(message);
    result.message = message.ToChars();
    return result;
}

// A write under a file size limit (in bytes) that makes the writes past it fail.
inline WriteResult WriteObjWithinSize(YRyxSdkManager& manager, YRyxScene& scene, const std::string& path,
                                      rlim_t limit)
{
    rlimit saved;
    if (getrlimit(RLIMIT_FSIZE, &saved) != 0) return WriteResult();
    void (*handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &small);
    const WriteResult result = WriteObj(manager, scene, path);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, handler);
    return result;
}

// Every node of the scene, depth first.
template <class Visit> void VisitNodes(YRyxScene& scene, Visit visit)
{
    std::vector<YRyxNode*> stack = {scene.GetRootNode()};
    while (!stack.empty())
    {
        YRyxNode* node = stack.back();
        stack.pop_back();
        if (!node) continue;
        visit(node);
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            stack.push_back(node->GetChild(i));
    }
}

// A node holding a new mesh of the given points (W 1) and polygons, added under the parent.
inline YRyxMesh* AddMesh(YRyxSdkManager& manager, YRyxNode* parent, const char* name,
                         const std::vector<YRyxVector4>& points, const std::vector<std::vector<int>>& polygons)
{
    YRyxNode* node = manager.CreateYRyxNode(name);
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    mesh->InitControlPoints(int(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
        mesh->GetControlPoints()[i] = points[i];
    for (const std::vector<int>& polygon : polygons)
    {
        mesh->BeginPolygon();
        for (int point : polygon)
            mesh->AddPolygon(point);
        mesh->EndPolygon();
    }
    node->SetNodeAttribute(mesh);
    parent->AddChild(node);
    return mesh;
}

// The unit cube: 8 points, 6 quads facing out, with the corner normals (by control point) when asked.
inline YRyxMesh* AddCube(YRyxSdkManager& manager, YRyxNode* parent, const char* name, bool normals)
{
    const std::vector<YRyxVector4> points = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1},
                                             {0, 0, 1, 1}, {1, 0, 1, 1}, {1, 1, 1, 1}, {0, 1, 1, 1}};
    YRyxMesh* mesh = AddMesh(manager, parent, name, points,
                             {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}});
    if (normals)
    {
        mesh->InitNormals(0);
        for (int i = 0; i < 8; ++i)
        {
            YRyxVector4 n = points[size_t(i)] - YRyxVector4(0.5, 0.5, 0.5, 1);
            n.Normalize();
            n[3] = 0.0;
            mesh->GetNormals()[i] = n;
        }
    }
    return mesh;
}

// ---- scene summaries

inline std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.5f", std::fabs(value) < 5e-6 ? 0.0 : value);
    return text;
}

inline std::string Vector(const double* v, int n)
{
    std::string text = "(";
    for (int i = 0; i < n; ++i)
        text += (i ? " " : "") + Number(v[i]);
    return text + ")";
}

// One mesh's faces, each on a line: its material and texture file (with the texture's scale and
// offset when not the defaults), then per corner the position, the normal (when the mesh has one
// per control point) and the UV (when the corner has one).
inline std::string DescribeMesh(YRyxMesh& mesh, bool normals = true)
{
    std::string text;
    const YRyxVector4* points = mesh.GetControlPoints();
    const YRyxVector4* normalArray = normals ? mesh.GetNormals() : nullptr;
    const YRyxVector2* uvs = mesh.GetTextureUV();
    const int uvCount = mesh.GetTextureUVCount();
    YRyxLayer* layer = mesh.GetLayer(0);
    const YRyxLayerElementMaterial* materials = layer ? layer->GetMaterials() : nullptr;
    const YRyxLayerElementTexture* textures = layer ? layer->GetTextures() : nullptr;
    for (int p = 0; p < mesh.GetPolygonCount(); ++p)
    {
        int m = -1;
        if (materials && materials->mMappingMode == YRyxLayerElement::eByPolygon && p < materials->mIndexArray.GetCount())
            m = materials->mIndexArray[p];
        else if (materials && materials->mMappingMode == YRyxLayerElement::eAllSame)
            m = 0;
        YRyxMaterial* material = mesh.GM(m, 0);
        int t = -1;
        if (textures && textures->mMappingMode == YRyxLayerElement::eByPolygon && p < textures->mIndexArray.GetCount())
            t = textures->mIndexArray[p];
        else if (textures && textures->mMappingMode == YRyxLayerElement::eAllSame)
            t = mesh.GTC(0) - 1;
        YRyxTexture* texture = mesh.GT(t, 0);
        text += "[";
        text += material ? material->GetNameWithoutNameSpacePrefix().ToChars() : "-";
        text += texture && *texture->GetFileName() ? std::string(" ") + texture->GetFileName() : std::string();
        // Its scale and offset, when not the defaults.
        if (texture && (texture->GetScaleU() != 1.0 || texture->GetScaleV() != 1.0))
            text += " s(" + Number(texture->GetScaleU()) + " " + Number(texture->GetScaleV()) + ")";
        if (texture && (texture->GetTranslationU() != 0.0 || texture->GetTranslationV() != 0.0))
            text +=
                " o(" + Number(texture->GetTranslationU()) + " " + Number(texture->GetTranslationV()) + ")";
        text += "]";
        for (int k = 0; k < mesh.GetPolygonSize(p); ++k)
        {
            const int point = mesh.GetPolygonVertex(p, k);
            text += " " + Vector(points[point], 3);
            if (normalArray) text += "n" + Vector(normalArray[point], 3);
            int uv = -1;
            if (mesh.GetTextureUVMappingMode() == YRyxLayerElement::eByPolygonVertex)
                uv = mesh.GetTextureUVIndex(p, k);
            else if (mesh.GetTextureUVMappingMode() == YRyxLayerElement::eByControlPoint)
                uv = point;
            if (uvs && uv >= 0 && uv < uvCount) text += "t" + Vector(uvs[uv], 2);
        }
        text += "\n";
    }
    return text;
}

// Every mesh node of the scene by name, with its faces.
inline std::map<std::string, std::string> DescribeScene(YRyxScene& scene, bool normals = true)
{
    std::map<std::string, std::string> meshes;
    std::vector<YRyxNode*> stack = {scene.GetRootNode()};
    while (!stack.empty())
    {
        YRyxNode* node = stack.back();
        stack.pop_back();
        if (!node) continue;
        if (YRyxMesh* mesh = node->GetMesh()) meshes[node->GetNameWithoutNameSpacePrefix().ToChars()] = DescribeMesh(*mesh, normals);
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            stack.push_back(node->GetChild(i));
    }
    return meshes;
}

// The node of that name (without its prefix) in the scene, depth first; null when none.
inline YRyxNode* FindNode(YRyxScene& scene, const std::string& name)
{
    std::vector<YRyxNode*> stack = {scene.GetRootNode()};
    while (!stack.empty())
    {
        YRyxNode* node = stack.back();
        stack.pop_back();
        if (!node) continue;
        if (name == node->GetNameWithoutNameSpacePrefix().ToChars()) return node;
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            stack.push_back(node->GetChild(i));
    }
    return nullptr;
}

// The write's message without its lines about names (a node, material or texture written under
// another name, a texture's file named otherwise), which the name tests check.
inline std::string WithoutNameLines(const std::string& message)
{
    std::string kept;
    size_t start = 0;
    while (start < message.size())
    {
        size_t end = message.find('\n', start);
        end = end == std::string::npos ? message.size() : end + 1;
        const std::string line = message.substr(start, end - start);
        const bool named = line.rfind("Node \"", 0) == 0 || line.rfind("Material \"", 0) == 0 ||
                           line.rfind("Texture \"", 0) == 0 ||
                           (line.rfind("Texture file \"", 0) == 0 && line.find("\" in the MTL file") != std::string::npos);
        if (!named || (line.find(" is written \"") == std::string::npos && line.find(" comes back named ") == std::string::npos &&
                          line.find(" is named \"") == std::string::npos))
            kept += line;
        start = end;
    }
    return kept;
}

} // namespace ftestobj
