// YRyxWriterObj: writes the meshes of a scene as a Wavefront OBJ file (one group of global-space
// vertices, texture vertices, normals and faces per mesh node) and, when the geometry carries
// materials or textures, an MTL file beside it, with the diffuse texture images copied there. NURBS
// surfaces and patches are triangulated first, shapes and skin links baked in: the scene written is
// changed. YObjMaterial is one entry of the MTL file.
#pragma once

#include "foundation/yhelpers.h"
#include "foundation/ystringa.h"
#include "io/yryxwriter.h"
#include "scene/yrenamingstrategy.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ryxsdk_600
{

class YRyxMaterial;
class YRyxNode;
class YRyxTexture;

// One (material, texture) pair of the MTL file and the name it is written under.
class YObjMaterial
{
public:
    YRyxMaterial* mMaterial = nullptr;
    YRyxTexture* mTexture = nullptr;
    YString mName;
};

class YRyxWriterObj : public YRyxWriter
{
public:
    explicit YRyxWriterObj(YRyxSdkManager& manager);
    ~YRyxWriterObj() override;

    // The file is written under a temporary name beside the path and put in its place by Write (or
    // by FileClose when nothing was written), so a failed write leaves an existing file as it was.
    bool FileCreate(const char* fileName) override;
    bool FileClose() override;
    bool IsFileOpen() override;
    // A new YStreamOptionsObj with its defaults.
    YStreamOptions* GetWriteOptions() override;
    // The whole scene, then both files closed: false with error 3 when a byte could not be written
    // or a file not put in place, with error 4 for options of another kind; false without an error
    // for a scene without a root node.
    bool Write(YRyxScene& scene, YStreamOptions* options) override;

private:
    static bool IsGeometryNode(YRyxNode* node);
    void TriangulateGeometry(YRyxNode* node);
    bool InitNodes(YRyxNode* node);
    bool InitMtlLib();
    void CheckMaterials(YRyxNode* node);
    int FindObjMaterial(YRyxMaterial* material, YRyxTexture* texture) const;
    // The entry of the pair, made (and written to the MTL file) when new.
    const YString& SelectMaterial(YRyxMaterial* material, YRyxTexture* texture);
    // Deletes the entries and closes the MTL file; false when it could not be written.
    bool DestroyObjMaterials();
    void WriteNode(YRyxNode* node);
    bool WriteMaterial(const YString& name, YRyxMaterial* material, YRyxTexture* texture);
    // Hands the text gathered so far to the file.
    void Flush(bool all);

    YFileReplacer m_obj;
    YFileReplacer m_mtl;
    bool m_mtlOpen = false;
    std::string m_objText;
    std::string m_mtlText;
    YString m_path;
    YString m_mtlName;
    // The MTL path this writer claimed by creating it empty; removed again when the write fails.
    std::string m_mtlClaimed;
    bool m_forceTriangulation = false;
    bool m_evaluateDeformations = true;
    bool m_sceneHasMaterials = false;
    // The OBJ numbers of the next "v", "vt" and "vn" lines.
    int64_t m_vertexBase = 1;
    int64_t m_textureVertexBase = 1;
    int64_t m_normalBase = 1;
    YRyxMaterial* m_defaultMaterial = nullptr;
    std::vector<std::unique_ptr<YObjMaterial>> m_materials;
    YNumberRenamingStrategy m_renaming;
};

} // namespace ryxsdk_600
