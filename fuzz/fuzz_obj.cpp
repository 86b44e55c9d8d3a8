// The OBJ reader: the input split into a choice of the reference node, an OBJ text and the MTL text
// its first "mtllib" names, both written into the target's own folder and read into a scene. A read ends in
// success or a clean error; what was read names only points, UVs, materials and textures that exist; and the
// writer's file of it, unless the writer refuses a scene without a face, reads back with at least as many
// faces.
#include "formats3d/formats3d.h"
#include "formats3d/tests/yryxobjtest.h"
#include "fuzz/fuzzinput.h"

using namespace ryxsdk_600;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    YRyxFormats3D_Register();
    return 0;
}

namespace
{

// The file name the first "mtllib" line gives, when it is a plain name; else "lib.mtl".
std::string LibraryName(const std::string& obj)
{
    const size_t at = obj.find("mtllib ");
    if (at == std::string::npos) return "lib.mtl";
    size_t start = obj.find_first_not_of(' ', at + 7);
    size_t end = start == std::string::npos ? start : obj.find_first_of(" \t\r\n", start);
    const std::string name = start == std::string::npos ? "" : obj.substr(start, end - start);
    if (name.empty() || name.size() > 64 || name.find_first_of(std::string("/\\\0", 3)) != std::string::npos ||
        name == "." || name == "..")
        return "lib.mtl";
    return name;
}

// Checks every index of the meshes under the node; their total face count. geometry counts the
// nodes an OBJ file can hold (meshes and surfaces).
int CheckMeshes(YRyxScene& scene, int* geometry = nullptr)
{
    int faces = 0;
    std::vector<YRyxNode*> stack = {scene.GetRootNode()};
    while (!stack.empty())
    {
        YRyxNode* node = stack.back();
        stack.pop_back();
        for (int i = 0; i < node->GetChildCount(); ++i)
            stack.push_back(node->GetChild(i));
        if (geometry && node->GetGeometry()) ++*geometry;
        YRyxMesh* mesh = node->GetMesh();
        if (!mesh) continue;
        const int points = mesh->GetControlPointsCount();
        const int uvs = mesh->GetTextureUVCount();
        const int* materials = mesh->GetMaterialMappingMode() == YRyxLayerElement::eByPolygon ? mesh->GetMaterialIndices() : nullptr;
        const int* textures = mesh->GetTextureMappingMode() == YRyxLayerElement::eByPolygon ? mesh->GetTextureIndices() : nullptr;
        for (int p = 0; p < mesh->GetPolygonCount(); ++p)
        {
            FUZZ_CHECK(mesh->GetPolygonSize(p) >= 3);
            for (int k = 0; k < mesh->GetPolygonSize(p); ++k)
            {
                const int point = mesh->GetPolygonVertex(p, k);
                FUZZ_CHECK(point >= 0 && point < points);
                const int uv = mesh->GetTextureUVIndex(p, k);
                FUZZ_CHECK(uv >= -1 && uv < uvs);
            }
            if (materials) FUZZ_CHECK(materials[p] >= 0 && materials[p] < mesh->GMC(0));
            if (textures) FUZZ_CHECK(textures[p] >= 0 && textures[p] < mesh->GTC(0));
            ++faces;
        }
        // No texture image of the input is copied by the write below.
        for (int t = 0; t < mesh->GTC(0); ++t)
            if (YRyxTexture* texture = mesh->GT(t, 0)) texture->SetFileName("absent.png");
    }
    return faces;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ryxfuzz::Input input(data, size);
    // The first byte chooses the reference node.
    const bool referenceNode = input.Bool();
    const std::string obj = input.Text();
    const std::string mtl = input.Rest();
    static const std::string folder = [] {
        const std::string made = ryxfuzz::Sandbox() + "/obj";
        std::filesystem::create_directory(made);
        return made;
    }();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        std::filesystem::remove(entry.path(), ignored);
    ryxfuzz::WriteFile(folder + "/input.obj", obj);
    ryxfuzz::WriteFile(folder + "/" + LibraryName(obj), mtl);

    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    const ftestobj::ReadResult read = ftestobj::ReadObj(manager, *scene, folder + "/input.obj", referenceNode);
    FUZZ_CHECK(read.opened);
    if (!read.ok)
    {
        FUZZ_CHECK(read.error == YRyxReader::eFileCorrupted &&
                   (read.errorText.rfind("File is corrupted", 0) == 0 ||
                    read.errorText.rfind("Not an OBJ file: ", 0) == 0 ||
                    read.errorText.rfind("Nothing the OBJ reader imports: ", 0) == 0 ||
                    read.errorText.rfind("Limit reached", 0) == 0));
        return 0;
    }
    int geometry = 0;
    const int faces = CheckMeshes(*scene, &geometry);
    const ftestobj::WriteResult written = ftestobj::WriteObj(manager, *scene, folder + "/output.obj");
    // A read that made no mesh nor surface leaves nothing to write, and one of surfaces alone may
    // leave no face once they are triangles (a surface of one point): the writer refuses both.
    if (!written.ok)
    {
        FUZZ_CHECK(written.error == YRyxWriter::eFileNotCreated && (geometry == 0 || faces == 0));
        return 0;
    }
    FUZZ_CHECK(geometry > 0);
    YRyxSdkManager again;
    YRyxScene* copy = again.CreateYRyxScene();
    const ftestobj::ReadResult reread = ftestobj::ReadObj(again, *copy, folder + "/output.obj");
    FUZZ_CHECK(reread.ok);
    // Surfaces come back as triangles, so there may be more faces, never fewer.
    FUZZ_CHECK(CheckMeshes(*copy) >= faces);
    return 0;
}
