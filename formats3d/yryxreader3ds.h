// YRyxReader3DS: the importer's reader of .3ds files (format 15). Through the 3DS chunk layer it
// reads meshes, omni and spot lights, cameras and materials (with up to two textures each), one node
// per keyframe node with its hierarchy and targets, and their tracks as the take "default take".
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/ycharptrseta.h"
#include "formats3d/ytoolkit3ds.h"
#include "io/yryxreader.h"

namespace ryxsdk_600
{

class YFCurve;
class YRyxCamera;
class YRyxLight;
class YRyxMarker;
class YRyxMaterial;
class YRyxMesh;
class YRyxNode;
class YRyxTakeNode;
class YRyxTexture;

class YRyxReader3DS : public YRyxReader
{
public:
    explicit YRyxReader3DS(YRyxSdkManager& manager);
    // Closes the file and gives back every record still held.
    ~YRyxReader3DS() override;

    // --- virtual operations, in slot order ---
    // False, with error 3, when the file cannot be opened for reading.
    bool FileOpen(const char* fileName) override;
    bool FileClose() override;
    bool IsFileOpen() override;
    // A new YStreamOptions3ds at its defaults; the caller destroys it.
    YStreamOptions* GetReadOptions(bool parseFile) override;
    // Fills the scene. Options of another kind (or none) set error 6 and the read goes on with the
    // flags as they are. A damaged file gives false with error 0 and the chunk layer's text; the
    // database, records and files are given back on every road.
    bool Read(YRyxScene& scene, YStreamOptions* options) override;
    // Ambient, background, materials, objects, nodes, hierarchy, animation and take; 1 on success.
    virtual int ImportScene(YRyxScene& scene);
    // The SDK meshes, lights and cameras of the records; 1.
    virtual int ImportAllObjects();

    // The import flags, each from the option of the same number of YStreamOptions3ds.
    struct Flags
    {
        bool createReferenceNode = false; // 1
        bool materials = true;            // 7
        bool textureMapping = true;       // 8
        bool anim = true;                 // 9
        bool geometries = true;           // 10
        bool lights = true;               // 11
        bool camera = true;               // 12
        bool ambientLight = true;         // 13
        bool rescale = true;              // 14
        bool reduceKeys = false;          // 15
        bool smoothGroup = true;          // 16
    };
    const Flags& GetFlags() const { return m_flags; }
    double GetRescaleFactor() const { return m_factor; }

protected:
    // The steps of ImportScene, each 1 on success.
    int ImportMaterials();
    int ConvertMesh3DStoVT(const mesh3ds& record, YRyxMesh& mesh);
    int ConvertOmnilight3DStoVT(const light3ds& record, YRyxLight& light);
    int ConvertSpotlight3DStoVT(const light3ds& record, YRyxLight& light);
    int ConvertCamera3DStoVT(const camera3ds& record, YRyxCamera& camera);
    int Create3DSNodeToYModelLookup();
    int ImportMeshHierarchy();
    int ImportOmnilightHierarchy();
    int ImportSpotlightHierarchy();
    int ImportCameraHierarchy();
    // Makes the node a child of the first node of this read named parent; false when there is none,
    // or when it cannot take the node (the node itself or one of its ancestors).
    bool UniteWithParent(YRyxNode* node, const char* parent);
    int ImportMeshAnim();
    int ImportOmnilightAnim();
    int ImportSpotlightAnim();
    int ImportCameraAnim();

    // Track converters: a node, the key count, the key headers and the values of one track.
    int CreateTransDataFrom3DSAnim(YRyxNode* node, uint32_t count, const keyheader3ds* keys,
                                   const point3ds* values);
    int CreateRotDataFrom3DSAnim(YRyxNode* node, uint32_t count, const keyheader3ds* keys,
                                 const kfrotkey3ds* values);
    int CreateScaleDataFrom3DSAnim(YRyxNode* node, uint32_t count, const keyheader3ds* keys,
                                   const point3ds* values);
    int CreateColorDataFrom3DSAnim(YRyxNode* node, uint32_t count, const keyheader3ds* keys,
                                   const fcolor3ds* values);
    // The cone angle of a spot light (its hotspot track).
    int CreateScalarDataFrom3DSAnim(YRyxNode* node, uint32_t count, const keyheader3ds* keys,
                                    const float* values);
    int CreateFOVDataFrom3DSAnim(YRyxNode* node, uint32_t count, const keyheader3ds* keys,
                                 const float* values);
    int CreateRollDataFrom3DSAnim(YRyxNode* node, uint32_t count, const keyheader3ds* keys,
                                  const float* values);
    // The hide track: the node shown from frame 0, each key turning it hidden or shown again.
    int CreateHideDataFrom3DSAnim(YRyxNode* node, uint32_t count, const keyheader3ds* keys);
    // A one-curve track: the channel of the current take, the value without keys, and the default
    // of the node's attribute, set in the constant case.
    int ScalarTrackFrom3DSAnim(YRyxNode* node, uint32_t count, const keyheader3ds* keys, const float* values,
                               YFCurve* (YRyxTakeNode::*channel)(), double none,
                               void (*setDefault)(YRyxNode& node, double value));

    // Releases the mesh-data settings and the database, forgets the texture pairs and closes every
    // file; 1 when the chunk layer reports no error.
    int CleanupRead();

private:
    struct TexturePair
    {
        YRyxTexture* first = nullptr;
        YRyxTexture* second = nullptr;
    };
    // A light or camera node with its target node and the record it found (-1: none).
    struct TargetNode
    {
        YRyxNode* node = nullptr;
        YRyxNode* target = nullptr;
        int record = -1;
    };

    // "File is corrupted (3DS, CAUSE) in "NAME"".
    YString CorruptedText(const std::string& cause) const;
    // A file that is not damaged: not a 3DS file, or one that holds nothing this reader imports.
    YString RefusalText(YRefusal refusal, const char* cause) const;
    // True, with error 0 and the chunk layer's text, when the chunk layer failed.
    bool ToolkitFailed();
    // Step 1 of Read.
    void ReadFlags(YStreamOptions* options);
    // Steps 3 to 11 of Read; false at the first error of the chunk layer.
    bool ReadRecords();
    // Gives back the records, the mesh-data settings and the database, and forgets the texture pairs.
    void ReleaseRecords();
    // The same, and closes every file.
    void ReleaseAll();

    // The first record of the name in a table (-1: none).
    static int FindNamed(const std::unordered_map<std::string, int>& names, const char* name);
    // The solid colour of the file's background; false when the chunk layer failed.
    bool GetBackgroundColor(fcolor3ds& color);
    YRyxTexture* CreateTexture(const char* fileName, int material, bool second);
    // Placement, alpha and wrap of a texture from its map.
    static void PlaceTexture(YRyxTexture& texture, const map3ds& map, bool first);
    // A file position turned into the scene's axes, scaled unless the reference node scales.
    void ScenePoint(const point3ds& point, double out[3]) const;
    double PositionFactor() const { return m_flags.createReferenceNode ? 1.0 : m_factor; }
    YRyxNode* HierarchyRoot() const;
    // A node made by this read: null or listed under its full name.
    YRyxNode* Listed(YRyxNode* node);
    void UniteTargetNode(const TargetNode& entry, const targetmotion3ds& motion);
    // The three curves of the current take's channel, false when one is missing.
    static bool TransformCurves(YRyxNode* node, char channel, YFCurve* curves[3]);
    // Sets the kept keys of an animated track on its curves; value(k, out) gives file key k's values.
    template <class Value>
    void SetKeys(YFCurve* const* curves, int curveCount, uint32_t count, const keyheader3ds* keys,
                 Value value);
    // The key reducer over the curves when "Reduce Keys" is on.
    void ReduceKeys(YFCurve* const* curves, int curveCount) const;
    // One key at time 0 on each curve (the constant colour, cone, field of view and roll).
    static void SetSingleKey(YFCurve* const* curves, int curveCount, const double* values);
    bool Animated(uint32_t count) const { return count > 1 && m_flags.anim; }

    YToolkit3ds m_kit;
    std::string m_folder; // of the file open: where its relative texture names are
    file3ds* m_file = nullptr;
    database3ds* m_database = nullptr;
    meshset3ds* m_meshSet = nullptr;
    Flags m_flags;
    double m_factor = 1.0;
    float m_ambient[3] = {0, 0, 0};
    YRyxScene* m_scene = nullptr;
    YRyxNode* m_referenceNode = nullptr;

    // Records and what was made from them, table by table.
    std::vector<mesh3ds*> m_meshRecords;
    std::vector<YRyxMesh*> m_meshes;
    std::vector<light3ds*> m_omniRecords;
    std::vector<YRyxLight*> m_omnis;
    std::vector<light3ds*> m_spotRecords;
    std::vector<YRyxLight*> m_spots;
    std::vector<YRyxMarker*> m_spotTargets;
    std::vector<camera3ds*> m_cameraRecords;
    std::vector<YRyxCamera*> m_cameras;
    std::vector<YRyxMarker*> m_cameraTargets;
    std::vector<material3ds*> m_materialRecords;
    std::vector<YRyxMaterial*> m_materials;
    std::vector<objectmotion3ds*> m_objectMotions;
    std::vector<YRyxNode*> m_objectNodes;
    std::vector<omnimotion3ds*> m_omniMotions;
    std::vector<TargetNode> m_omniNodes; // no target
    std::vector<spotmotion3ds*> m_spotMotions;
    std::vector<TargetNode> m_spotNodes;
    std::vector<cameramotion3ds*> m_cameraMotions;
    std::vector<TargetNode> m_cameraNodes;
    // The first record of each name, for the lookups by name.
    std::unordered_map<std::string, int> m_meshNames, m_omniNames, m_spotNames, m_cameraNames,
        m_materialNames;
    // The first node and material of each full name made by this read: parents and face materials are
    // found among them, never among the objects of other scenes of the manager.
    std::unordered_map<std::string, YRyxNode*> m_nodesByName;
    std::unordered_map<std::string, YRyxMaterial*> m_materialsByName;

    // Material name to 1 + the index of its texture pair.
    YCharPtrSet m_texturePairNames{20};
    std::deque<TexturePair> m_texturePairs;
};

} // namespace ryxsdk_600
