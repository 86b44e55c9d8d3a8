// YRyxWriterObj: writes the meshes of a scene as a Wavefront OBJ file (one group of global-space
// vertices, texture vertices, normals and faces per mesh node) and, when the geometry carries
// materials or textures, an MTL file beside it, with the diffuse texture images copied there. NURBS
// surfaces and patches are written as their triangulations, shapes and skin links baked in, all on
// the writer's own copies: the scene written is left as it was. YObjMaterial is one entry of the
// MTL file.
#pragma once

#include "formats3d/yryxbaking.h"
#include "foundation/yhelpers.h"
#include "foundation/ystringa.h"
#include "io/yryxwriter.h"
#include "scene/yrenamingstrategy.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ryxsdk_600
{

class YRyxMaterial;
class YRyxNode;
class YRyxTexture;

// The first lines of every MTL file this writer makes, by which it and the reader know its files.
inline constexpr char kObjWriterMtlHeader[] =
    "# \n# Wavefront material file\n# Created with Dorvane RYX\n# \n";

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

    // The file is written under a temporary name beside the path and put in its place by a Write
    // that succeeds: a failed or refused write, or none, leaves an existing file as it was. False,
    // with error 1 and the system's reason, when the file cannot be made.
    bool FileCreate(const char* fileName) override;
    bool FileClose() override;
    bool IsFileOpen() override;
    // A new YStreamOptionsObj with its defaults.
    YStreamOptions* GetWriteOptions() override;
    // The whole scene, then both files closed and put in place: false with error 3 and the system's
    // reason when a byte could not be written or a file not put in place, with error 4 for options
    // of another kind, with error 2 for a scene without a root node, without any mesh, NURBS
    // surface or patch, or without a face of three corners (a file the reader would refuse). A
    // write that fails removes what it made (the material file, the texture copies) and puts back
    // the material file it replaced. Every node is a group and every material an entry of a name of
    // its own, read back as written: one word, numbered when met again.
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
    void WriteNode(YRyxNode* node);
    // The message's line for a node's group or a material written under another name.
    void SayRenamed(const char* what, const YString& name, const std::string& written);
    // The message's line for what of a texture the file leaves out.
    void SayTextureLoss(const YRyxTexture* texture, const char* what);
    bool WriteMaterial(const YString& name, YRyxMaterial* material, YRyxTexture* texture);
    // Hands the text gathered so far to the files.
    void Flush(bool all);
    // Keeps the first failed write's reason (errno) and file.
    void NoteWriteError(const std::string& path);
    // Error 2 with the output's name and why; nothing is written.
    bool Refuse(const char* why);
    // Puts the material file, then the OBJ file, in place; on failure removes what the write made.
    bool Commit();
    // Drops what the write has not put in place for good: the temporary files, the material file it
    // claimed and the texture copies it made.
    void Discard();

    YFileReplacer m_obj;
    YFileReplacer m_mtl;
    bool m_mtlOpen = false;
    std::string m_objText;
    std::string m_mtlText;
    YString m_path;
    YString m_mtlName;
    std::string m_mtlPath;
    // The MTL file this write made new and put in place; removed again when the OBJ file fails.
    std::string m_mtlClaimed;
    // The MTL file replaces one this writer made, which the OBJ file being replaced names.
    bool m_mtlReplacing = false;
    // The texture copies this write made.
    std::vector<std::string> m_copied;
    // The textures whose name the message gave already.
    std::unordered_set<const YRyxTexture*> m_saidTextures;
    // The textures whose loss (of a use, a layer or a placement an MTL map has no place for) the
    // message gave already.
    std::unordered_set<const YRyxTexture*> m_saidLosses;
    // The materials whose values an MTL file has no place for the message gave already.
    std::unordered_set<const YRyxMaterial*> m_saidMaterials;
    int m_writeError = 0;
    std::string m_writeErrorPath;
    int m_geometryNodes = 0;
    // Face lines of three corners or more: the reader leaves the others out.
    int64_t m_facesWritten = 0;
    bool m_forceTriangulation = false;
    bool m_evaluateDeformations = true;
    bool m_sceneHasMaterials = false;
    // The OBJ numbers of the next "v", "vt" and "vn" lines.
    int64_t m_vertexBase = 1;
    int64_t m_textureVertexBase = 1;
    int64_t m_normalBase = 1;
    YRyxMaterial* m_defaultMaterial = nullptr;
    // The triangulations of the write under way.
    YWriterTriangulations m_triangulated;
    std::vector<std::unique_ptr<YObjMaterial>> m_materials;
    // The entries by their pair.
    struct PairHash
    {
        size_t operator()(const std::pair<YRyxMaterial*, YRyxTexture*>& pair) const;
    };
    std::unordered_map<std::pair<YRyxMaterial*, YRyxTexture*>, int, PairHash> m_materialIndex;
    YNumberRenamingStrategy m_renaming;

    // The names one write hands out: a name taken already gets the first number (name1, name2 and
    // on) that makes it one no other name is, nor one reserved for a name that is to come.
    class Names
    {
    public:
        void Clear();
        void Reserve(const std::string& name) { m_reserved.insert(name); }
        // The name itself when it is free and not numbered, else numbered.
        std::string Take(const std::string& name, bool numbered);

    private:
        std::unordered_set<std::string> m_reserved;
        std::unordered_set<std::string> m_taken;
        std::unordered_map<std::string, int> m_next;
    };
    // Group names, by the names of the nodes written; MTL entry names, by the materials' names.
    Names m_groupNames;
    Names m_entryNames;
};

} // namespace ryxsdk_600
