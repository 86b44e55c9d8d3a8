// YRyxWriter3DS: writes a scene as a .3ds scene file through the 3DS chunk layer: meshes with their
// materials and texture maps, omni and spot lights, cameras, a dummy for every other node, and the
// keyframe motion of every node sampled at each frame at 30 frames per second. Every node and
// material of the manager is written under a unique name within the format's limits
// (YRenamingStrategy3DS). The scene written is left as it was: names, triangulated surfaces, the
// "Default" material, per-corner meshes and converted field-of-view keys are the writer's own.
#pragma once

#include "formats3d/ytoolkit3ds.h"
#include "foundation/yname.h"
#include "foundation/yryxvector4.h"
#include "foundation/ystringa.h"
#include "foundation/ytime.h"
#include "io/yryxwriter.h"
#include "scene/yrenamingstrategy.h"

#include <initializer_list>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ryxsdk_600
{

class YFCurve;
class YRyxCamera;
class YRyxLight;
class YRyxMesh;
class YRyxNode;
class YRyxObject;
class YRyxScene;
class YObject;
class YRyxTexture;
class YStreamOptions3ds;

// Names made unique within a length limit: the text after the name-space prefix, cut to limit - 3
// characters so that a duplicate number fits, then numbered when seen before (Cube, Cube1, Cube2).
// A numbered result is remembered as well, and a number whose result is already taken is skipped, so
// no two names handed out are equal.
class YRenamingStrategy3DS : public YNumberRenamingStrategy
{
public:
    YRenamingStrategy3DS() = default;
    ~YRenamingStrategy3DS() override;
    void Clear() override;
    // Limit 10.
    bool Rename(YName& name) override;
    YRenamingStrategy* Clone() override { return new YRenamingStrategy3DS; }

    // True when the name was numbered.
    bool Rename(YName& name, int limit);
    // Removes everything up to and including the first "::".
    static bool RemoveVTPrefix(std::string& text);
    // Cuts the text to at most its first n bytes, between two UTF-8 characters.
    static bool ReduceName(std::string& text, int n);

private:
    // The last number given to each text asked for; a table, since a scene's thousands of names
    // would otherwise each be looked for among all those asked before.
    std::unordered_map<std::string, int> m_counters;
    std::unordered_set<std::string> m_taken;
};

class YRyxWriter3DS : public YRyxWriter
{
public:
    explicit YRyxWriter3DS(YRyxSdkManager& manager);
    ~YRyxWriter3DS() override;

    // Opens the output through the chunk layer (a new file put in place when the write ends); false
    // with error 1 when it cannot be opened.
    bool FileCreate(const char* fileName) override;
    // Nothing left to do (the chunk layer closes its files at the end of Write): true.
    bool FileClose() override;
    bool IsFileOpen() override;
    // New 3DS options with their defaults, owned by the caller.
    YStreamOptions* GetWriteOptions() override;
    // The whole file. False when the chunk layer failed; error 2 (no file) for a scene without a
    // node, error 3 when the file could not be written or put in place, error 4 (the write going on
    // with the default flags) for options that are not 3DS options.
    bool Write(YRyxScene& scene, YStreamOptions* options) override;

    // Export flags, by option number.
    enum EFlag
    {
        eReferenceNode,
        eMaterials,
        eTextureMapping,
        eAnim,
        eGeometries,
        eLights,
        eCamera,
        eAmbientLight,
        eRescale,
        eUVPerPolygon,
        eFlagCount
    };
    static constexpr uint32_t kFlagOption[eFlagCount] = {1, 7, 8, 9, 10, 11, 12, 13, 14, 17};
    bool GetFlag(EFlag flag) const { return m_flags[flag] != 0; }

    // Axis conversions, Y-up to Z-up.
    static point3ds ConvTVTto3DS(const YRyxVector4& t);
    static point3ds ConvSVTto3DS(const YRyxVector4& s);
    static YRyxVector4 ConvRVTto3DS(const YRyxVector4& r);
    // The rotation by Euler angles in degrees (X first, then Y, then Z) as a 16-element matrix whose
    // rows are the images of the axes.
    static void EulerMatrix(double* m, double rx, double ry, double rz);

    // A mesh with one control point per polygon corner, made in the manager (the caller's to destroy).
    YRyxMesh* VertexToPoint(YRyxMesh* mesh);

    // The time of frame k at 30 frames per second.
    static YTime Frame30(int64_t k);
    // The frame at 30 frames per second a time falls in, rounded down (up with up set).
    static int64_t FrameOf30(YTime time, bool up);
    // The scene's frame (30 per second) that the file's frame 0 stands for in the innermost write
    // this thread runs: 0, or the first frame of keys before it, which a 3DS file (whose frames start at 0) holds
    // from its frame 0 on. Every sampler reads the curves at file frame k + this frame.
    static int64_t& FirstFrame();

private:
    bool InitWrite(YStreamOptions* options);
    bool Tested();
    bool CleanupWrite();
    // Ends a write that writes nothing: the target stays, the texture copies go, the text is the error.
    bool Refuse(const std::string& text);
    // The line that names the meshes the take places otherwise at frame 0 than they stand at rest
    // (the file's rest is its first keys); "" when there are none.
    std::string RestPoseText();
    // The generic nodes, characters and user properties of the written nodes, which the file has no place for.
    std::string UnheldObjectsText();
    // The lines that name, object by object, the keyed values a 3DS file has no track for (a
    // light's intensity, a material's or texture's values, a camera's or light's visibility).
    std::string UntrackedKeysText();
    // Whether the node is the reference root a 3DS read makes, which the file's master scale stands for.
    bool IsReferenceRoot(YRyxNode* node) const;
    // A failed write: the chunk layer's cause, with the file's name.
    void SetWriteError(const std::string& fileName);
    void ExportRyxNode(YRyxNode* node);
    void ExportNodeOnly(YRyxNode* node);

    mesh3ds* ConvMeshVTto3DS(YRyxMesh* mesh, const YRyxVector4& t, const YRyxVector4& r, const YRyxVector4& s,
                             const char* name);
    material3ds* ConvMaterialVTto3DS(YRyxMesh* mesh, int m, int k, int l);
    // The map record of a texture; a file name too long for the record becomes "Tex" and the index,
    // with a warning in the message text.
    void FillMap(map3ds& map, YRyxTexture* texture, int index, const char* materialName);
    light3ds* ConvOmnilightVTto3DS(YRyxLight* light, const YRyxVector4& t, const char* name);
    light3ds* ConvSpotlightVTto3DS(YRyxLight* light, const YRyxVector4& t, const char* name);
    camera3ds* ConvCameraVTto3DS(YRyxCamera* camera, const YRyxVector4& t, const char* name);

    objectmotion3ds* ConvMeshNodeVTto3DS(YRyxNode* node);
    omnimotion3ds* ConvOmnilightNodeVTto3DS(YRyxNode* node);
    spotmotion3ds* ConvSpotlightNodeVTto3DS(YRyxNode* node);
    cameramotion3ds* ConvCameraNodeVTto3DS(YRyxNode* node);
    uint32_t KeyCount(YRyxNode* node, bool always) const;
    void ParentName(YRyxNode* node, char (&parent)[eParentNameLength3ds + 1], bool objectMotion) const;
    void TargetParentName(YRyxNode* target, char (&parent)[eParentNameLength3ds + 1]) const;

    // The object's name in the file: the one InitWrite gave it, its own without prefix otherwise.
    std::string ShortName(const YRyxObject* object) const;
    // The message's line for an object written under another name than its own, both quoted.
    void SayRenamed(const char* what, const YRyxObject* object, const std::string& written, const char* rule);
    static std::string FileName3ds(YRenamingStrategy3DS& renaming, const YRyxObject* object, int limit);
    // The message's line, once an object, for the listed values of the object (of a camera, light,
    // material or texture) that a 3DS file has no place for: those off their values in a new object
    // of its kind (its list the defaults), but for the kept ones, and those named in also.
    void SayUnplaced(const char* what, const YRyxObject* object, YObject* properties, YObject* defaults,
                     std::initializer_list<const char*> kept, const char* also = nullptr);

    // A material record name that no other record of the file bears, of at most 15 characters.
    std::string UniqueMaterialName(const std::string& built);

    YToolkit3ds m_kit;
    file3ds* m_file = nullptr;
    database3ds* m_database = nullptr;
    meshset3ds* m_meshSet = nullptr;
    YRyxScene* m_scene = nullptr;
    YRyxNode* m_rootNode = nullptr;
    int m_flags[eFlagCount] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 0};
    double m_rootScale = 1.0;
    int m_meshCounter = 0;
    int m_animationOn = 1;
    YTime m_start, m_stop;
    // The end of the take, when a curve goes on changing after its last key: every keyed node is
    // keyed on to it (time 0 otherwise).
    YTime m_framesTo{0};
    std::unordered_set<std::string> m_materialNames;
    std::unordered_map<const YRyxObject*, std::string> m_shortNames;
    // The materials whose name the message gave already.
    std::unordered_set<const YRyxObject*> m_saidMaterials;
    std::unordered_set<const YRyxObject*> m_saidTextures;
    std::unordered_set<const YRyxObject*> m_saidValues;
    // The cameras written, in order: the file's one background is the last one's.
    std::vector<YRyxNode*> m_cameraNodes;
    int m_shortNameCounter = 0;
    // Texture copies this write made beside the file: a write that fails takes them away again.
    std::vector<std::string> m_copiedTextures;
    // Why a record could not hold what the scene gives (a mesh too large for its 16-bit counts):
    // the write fails with it, since the file would lack that part.
    std::string m_refusal;
};

} // namespace ryxsdk_600
