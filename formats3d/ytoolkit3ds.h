// The 3DS chunk layer: the records the 3DS reader and writer exchange with a .3ds file, and the
// toolkit context (YToolkit3ds) whose operations read a file into a chunk database, hand its records
// out, take records in and write the database back.
#pragma once

#include "foundation/yhelpers.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace ryxsdk_600
{

// Longest texts, in characters without the NUL; record strings are arrays of one more.
enum ENameLength3ds
{
    eObjectNameLength3ds = 10,   // objects, nodes, instances, excluded objects, morph targets
    eMaterialNameLength3ds = 16, // materials, map files, face groups, box maps
    eBitmapNameLength3ds = 12,   // background and projector bitmaps, procedural names
    eParentNameLength3ds = 21,   // a node name, a point and an instance name
    eHeaderNameLength3ds = 512   // the keyframe header
};

using objectname3ds = char[eObjectNameLength3ds + 1];
using materialname3ds = char[eMaterialNameLength3ds + 1];
using bitmapname3ds = char[eBitmapNameLength3ds + 1];

// Copies text into a record string, cut to fit; a null text gives "".
template <size_t N> void SetName3ds(char (&field)[N], const char* text)
{
    size_t k = 0;
    for (; text && text[k] && k + 1 < N; ++k)
        field[k] = text[k];
    field[k] = 0;
}

struct point3ds
{
    float x = 0, y = 0, z = 0;
};

struct fcolor3ds
{
    float r = 0, g = 0, b = 0;
};

struct textvert3ds
{
    float u = 0, v = 0;
};

// A rotation key: an angle (radians) about an axis, relative to the previous key.
struct kfrotkey3ds
{
    float angle = 0;
    float x = 0, y = 0, z = 0;
};

// Spline flag bits say which of the five floats a key carries in the file.
enum ESplineFlag3ds : uint16_t
{
    eTension3ds = 0x0001,
    eContinuity3ds = 0x0002,
    eBias3ds = 0x0004,
    eEaseTo3ds = 0x0008,
    eEaseFrom3ds = 0x0010
};

struct keyheader3ds
{
    uint32_t frame = 0;
    uint16_t splineFlags = 0;
    float tension = 0, continuity = 0, bias = 0, easeTo = 0, easeFrom = 0;
};

// A keyframe track: keyCount keys (the arrays hold at least that many), the track flags and, but for
// the hide track, one value per key.
struct keytrack3ds
{
    uint32_t keyCount = 0;
    uint16_t flags = 0;
    std::vector<keyheader3ds> keys;
};

template <class T> struct track3ds : keytrack3ds
{
    std::vector<T> values;
};

// An object name in a list (excluded objects, morph targets).
struct name3ds
{
    objectname3ds name = {};
};

// Settings of the mesh-data section.
struct meshset3ds
{
    float masterScale = 1.0f;
    uint32_t unusedWord = 0; // neither read nor written
    float lowShadowBias = 1.0f;
    float rayTraceBias = 1.0f;
    int16_t shadowMapSize = 512;
    float shadowFilter = 3.0f;
    fcolor3ds ambientLight = {0.39216f, 0.39216f, 0.39216f};
    point3ds constructionPlane;
};

enum EBackgroundUse3ds
{
    eBackgroundNone3ds = 0,
    eBackgroundSolid3ds = 1,
    eBackgroundGradient3ds = 2,
    eBackgroundBitmap3ds = 3
};

struct background3ds
{
    bitmapname3ds bitmap = {};
    fcolor3ds solid;
    float gradientMidpoint = 0.5f;
    fcolor3ds gradientTop, gradientMiddle, gradientBottom;
    int inUse = eBackgroundNone3ds;
};

struct face3ds
{
    uint16_t a = 0, b = 1, c = 2;
    uint16_t flags = 0;
};

// The faces of one material.
struct facegroup3ds
{
    materialname3ds material = {};
    uint16_t faceCount = 0;
    std::vector<uint16_t> faces;
};

// The mapping icon of a mesh.
struct mapinfo3ds
{
    uint16_t mappingType = 0;
    float tileU = 0, tileV = 0;
    point3ds iconPosition;
    float iconScale = 0;
    float iconMatrix[12] = {};
    float planarWidth = 0, planarHeight = 0, cylinderHeight = 0;
};

// Array bits of InitMeshObj3ds and InitMeshObjField3ds.
enum EMeshField3ds : uint32_t
{
    eMeshVertices3ds = 0x0001,
    eMeshTextureVertices3ds = 0x0002,
    eMeshFaces3ds = 0x0004,
    eMeshFaceGroups3ds = 0x0008,
    eMeshSmoothing3ds = 0x0010,
    eMeshProcedural3ds = 0x0020,
    eMeshVertexFlags3ds = 0x0040
};

// A triangle mesh. Each count says how many entries of its array are used; a Put refuses an array
// shorter than its count. The smoothing array, when not empty, has one word per face.
struct mesh3ds
{
    objectname3ds name = {};
    uint8_t hidden = 0, notInLofter = 0, matte = 0, castsNoShadow = 0, fastDisplay = 0, receivesNoShadow = 0,
            frozen = 0;
    uint16_t vertexCount = 0;
    std::vector<point3ds> vertices;
    uint16_t vertexFlagCount = 0;
    std::vector<int16_t> vertexFlags;
    uint16_t textureVertexCount = 0;
    std::vector<textvert3ds> textureVertices;
    uint8_t hasMapInfo = 0;
    mapinfo3ds mapInfo;
    float localMatrix[12] = {}; // X, Y and Z axis rows, then the origin
    uint16_t faceCount = 0;
    std::vector<face3ds> faces;
    std::vector<uint32_t> smoothing;
    uint8_t hasBoxMap = 0;
    materialname3ds boxMap[6] = {};
    uint8_t meshColor = 0;
    uint16_t faceGroupCount = 0;
    std::vector<facegroup3ds> faceGroups;
    uint8_t procedural = 0;
    bitmapname3ds proceduralName = {};
    uint32_t proceduralSize = 0;
    std::vector<uint8_t> proceduralData;
};

enum ETiling3ds
{
    eTile3ds = 1,
    eDecal3ds = 2,
    eDecalAndTile3ds = 3
};

// A texture, bump, reflection ... map of a material.
struct map3ds
{
    materialname3ds fileName = {};
    float strength = 0;
    int tiling = eTile3ds;
    uint8_t ignoreAlpha = 0;
    int filtering = 0; // 0 pyramidal, 1 summed area
    float blur = 0;
    uint8_t mirror = 0, negative = 0;
    float uScale = 1, vScale = 1;
    float uOffset = 0, vOffset = 0;
    float rotation = 0; // degrees
    int tintSource = 0; // 0 none, 1 alpha, 2 tint, 3 tint with alpha, 4 RGB tint
    fcolor3ds tint1, tint2 = {1, 1, 1};
    fcolor3ds redTint = {1, 0, 0}, greenTint = {0, 1, 0}, blueTint = {0, 0, 1};
    uint32_t proceduralSize = 0;
    std::vector<uint8_t> proceduralData;
};

// The sixteen maps of a material, in their order.
enum EMaterialMap3ds
{
    eTextureMap3ds,
    eTextureMask3ds,
    eTexture2Map3ds,
    eTexture2Mask3ds,
    eOpacityMap3ds,
    eOpacityMask3ds,
    eBumpMap3ds,
    eBumpMask3ds,
    eSpecularMap3ds,
    eSpecularMask3ds,
    eShininessMap3ds,
    eShininessMask3ds,
    eSelfIllumMap3ds,
    eSelfIllumMask3ds,
    eReflectionMap3ds,
    eReflectionMask3ds,
    eMaterialMapCount3ds
};

struct material3ds
{
    materialname3ds name = {};
    fcolor3ds ambient, diffuse, specular;
    // Fractions 0..1; a negative falloff is inward.
    float shininess = 0, shininessStrength = 0, reflectionBlur = 0, transparency = 0, transparencyFalloff = 0,
          selfIllumination = 0;
    float wireSize = 1.0f;
    int shading = 3;
    uint8_t useReflectionBlur = 0, useFalloff = 0, twoSided = 0, selfIlluminated = 0, decal = 0, wireframe = 0,
            wireAbsolute = 0, faceMap = 0, soften = 0;
    map3ds maps[eMaterialMapCount3ds];
    int16_t bumpPercent = 100;
    uint8_t useAutoReflection = 0, autoReflectionFirstFrame = 0, autoReflectionFlatMirror = 0;
    uint32_t autoReflectionSize = 100, autoReflectionFrameStep = 1;
};

struct spotlight3ds
{
    point3ds target = {1, 1, 1};
    float hotspot = 44, falloff = 45; // degrees
    float roll = 0, aspect = 1.0f;
    uint8_t castsShadows = 0, rayTracedShadows = 0, localShadows = 0;
    float shadowBias = 1.0f, shadowFilter = 3.0f;
    int16_t shadowMapSize = 512;
    float rayTraceBias = 1.0f;
    uint8_t rectangular = 0, showCone = 0, overshoot = 0, projector = 0;
    bitmapname3ds projectorName = {};
};

struct light3ds
{
    objectname3ds name = {};
    point3ds position;
    fcolor3ds color = {0.70885f, 0.70885f, 0.70885f};
    float multiplier = 1.0f;
    uint8_t off = 0, attenuated = 0;
    float innerRange = 10, outerRange = 100;
    std::vector<name3ds> excluded;
    std::unique_ptr<spotlight3ds> spot; // absent for an omni light
};

struct camera3ds
{
    objectname3ds name = {};
    point3ds position, target = {1, 1, 1};
    float roll = 0;         // degrees
    float fieldOfView = 45; // degrees; the file holds 2400 / field of view
    uint8_t showCone = 0;
    float nearRange = 10, farRange = 1000;
};

// What every keyframe node record holds. The parent name is the parent node's name, a point and its
// instance name when it has one; empty without a parent.
struct motionbase3ds
{
    objectname3ds name = {};
    char parent[eParentNameLength3ds + 1] = {};
    uint16_t flags1 = 0, flags2 = 0;
};

struct objectmotion3ds : motionbase3ds
{
    point3ds pivot;
    objectname3ds instance = {};
    point3ds boundMin, boundMax;
    float morphSmoothing = 24;
    track3ds<point3ds> position;
    track3ds<kfrotkey3ds> rotation;
    track3ds<point3ds> scale;
    track3ds<name3ds> morph;
    keytrack3ds hide;
};

struct omnimotion3ds : motionbase3ds
{
    track3ds<point3ds> position;
    track3ds<fcolor3ds> color;
};

// A light or camera node with its target node.
struct targetmotion3ds : motionbase3ds
{
    char targetParent[eParentNameLength3ds + 1] = {};
    uint16_t targetFlags1 = 0, targetFlags2 = 0;
    track3ds<point3ds> position;
    track3ds<point3ds> targetPosition;
};

struct spotmotion3ds : targetmotion3ds
{
    track3ds<fcolor3ds> color;
    track3ds<float> hotspot, falloff, roll;
};

struct cameramotion3ds : targetmotion3ds
{
    track3ds<float> fieldOfView, roll;
};

struct kfsettings3ds
{
    int32_t animationLength = 30;
    int32_t currentFrame = 0;
    uint8_t segmentInUse = 0;
    int32_t segmentBegin = 0, segmentEnd = 30;
};

// Database kinds of CreateNewDatabase3ds.
enum EDatabaseKind3ds
{
    eSceneDatabase3ds = 1,    // root 0x4D4D
    eProjectDatabase3ds = 2,  // root 0xC23D
    eMaterialDatabase3ds = 3  // root 0x3DAA
};

enum EError3ds
{
    eOpenFailed3ds = 1,
    eReadFailed3ds,
    eWriteFailed3ds,
    eInvalidChunk3ds,
    eMissingChunk3ds,
    eStringTooLong3ds,
    eWrongDatabase3ds,
    eBadArgument3ds,
    eOutOfMemory3ds
};

class YToolkit3ds;
struct database3ds;

// A file opened by the toolkit. A file opened for writing is a new file beside the target, renamed
// over it when the file is closed after every write succeeded; its name is the target's.
class file3ds
{
public:
    const char* GetFileName() const { return m_name.c_str(); }
    bool IsWriting() const { return m_writing; }

private:
    friend class YToolkit3ds;
    std::string m_name;
    bool m_writing = false;
    FILE* m_input = nullptr;
    YFileReplacer m_output;
    bool m_written = false; // a database went out whole
};

// One reader's or writer's use of the chunk layer: its error flag and list and its open files, so
// that a failure in one file never touches another. Every operation sets ftkerr3ds when it fails;
// a caller counts an error when ftkerr3ds is set and ignoreftkerr3ds is not. Files still open when the
// context ends are closed, and a file being written is then dropped without touching its target.
class YToolkit3ds
{
public:
    YToolkit3ds();
    ~YToolkit3ds();
    YToolkit3ds(const YToolkit3ds&) = delete;
    YToolkit3ds& operator=(const YToolkit3ds&) = delete;

    uint8_t ftkerr3ds = 0;
    uint8_t ignoreftkerr3ds = 0;

    bool HasError() const { return ftkerr3ds != 0 && ignoreftkerr3ds == 0; }
    // Forgets the errors; the open files stay.
    void ClearErrors();
    int GetErrorCount() const { return static_cast<int>(m_errors.size()); }
    int GetErrorId(int index) const;
    // "" outside the list.
    const char* GetErrorText(int index) const;
    // The text of the last error, "" when there is none.
    const char* GetLastErrorText() const;

    // Files: mode "rb" or "wb".
    file3ds* OpenFile3ds(const char* fileName, const char* mode);
    void CloseFile3ds(file3ds* file);
    void CloseAllFiles3ds();

    // Databases.
    void InitDatabase3ds(database3ds** database);
    void CreateDatabase3ds(file3ds* file, database3ds* database);
    void CreateNewDatabase3ds(database3ds* database, int kind);
    void WriteDatabase3ds(file3ds* file, database3ds* database);
    void ReleaseDatabase3ds(database3ds** database);

    // Mesh-data settings.
    void InitMeshSet3ds(meshset3ds** record);
    void GetMeshSet3ds(database3ds* database, meshset3ds** record);
    void PutMeshSet3ds(database3ds* database, const meshset3ds* record);
    void ReleaseMeshSet3ds(meshset3ds** record);

    void InitBackground3ds(background3ds** record);
    void GetBackground3ds(database3ds* database, background3ds** record);
    void PutBackground3ds(database3ds* database, const background3ds* record);
    void ReleaseBackground3ds(background3ds** record);

    // Meshes, in file order.
    uint32_t GetMeshCount3ds(database3ds* database);
    void GetMeshByIndex3ds(database3ds* database, uint32_t index, mesh3ds** mesh);
    void InitMeshObj3ds(mesh3ds** mesh, uint16_t vertexCount, uint16_t faceCount, uint32_t fields);
    void InitMeshObjField3ds(mesh3ds* mesh, uint32_t fields);
    void InitMatArrayIndex3ds(mesh3ds* mesh, uint16_t group, uint16_t faceCount);
    void PutMesh3ds(database3ds* database, const mesh3ds* mesh);
    void RelMeshObj3ds(mesh3ds** mesh);

    uint32_t GetMaterialCount3ds(database3ds* database);
    void GetMaterialByIndex3ds(database3ds* database, uint32_t index, material3ds** material);
    void InitMaterial3ds(material3ds** material);
    void PutMaterial3ds(database3ds* database, const material3ds* material);
    void ReleaseMaterial3ds(material3ds** material);

    uint32_t GetOmnilightCount3ds(database3ds* database);
    void GetOmnilightByIndex3ds(database3ds* database, uint32_t index, light3ds** light);
    uint32_t GetSpotlightCount3ds(database3ds* database);
    void GetSpotlightByIndex3ds(database3ds* database, uint32_t index, light3ds** light);
    void InitLight3ds(light3ds** light);
    void InitSpotlight3ds(light3ds** light);
    void PutOmnilight3ds(database3ds* database, const light3ds* light);
    void PutSpotlight3ds(database3ds* database, const light3ds* light);
    void ReleaseLight3ds(light3ds** light);

    uint32_t GetCameraCount3ds(database3ds* database);
    void GetCameraByIndex3ds(database3ds* database, uint32_t index, camera3ds** camera);
    void InitCamera3ds(camera3ds** camera);
    void PutCamera3ds(database3ds* database, const camera3ds* camera);
    void ReleaseCamera3ds(camera3ds** camera);

    // Keyframe nodes. Object nodes go by their position among the object nodes; the others by the
    // name of the index-th node of their kind (the first node of that kind with the name).
    uint32_t GetObjectNodeCount3ds(database3ds* database);
    void GetObjectMotionByIndex3ds(database3ds* database, uint32_t index, objectmotion3ds** motion);
    void InitObjectMotion3ds(objectmotion3ds** motion, uint32_t positionKeys, uint32_t rotationKeys,
                             uint32_t scaleKeys, uint32_t morphKeys, uint32_t hideKeys);
    void PutObjectMotion3ds(database3ds* database, const objectmotion3ds* motion);
    void ReleaseObjectMotion3ds(objectmotion3ds** motion);

    uint32_t GetOmnilightNodeCount3ds(database3ds* database);
    void GetOmnilightMotionByIndex3ds(database3ds* database, uint32_t index, omnimotion3ds** motion);
    void InitOmnilightMotion3ds(omnimotion3ds** motion, uint32_t positionKeys, uint32_t colorKeys);
    void PutOmnilightMotion3ds(database3ds* database, const omnimotion3ds* motion);
    void ReleaseOmnilightMotion3ds(omnimotion3ds** motion);

    uint32_t GetSpotlightNodeCount3ds(database3ds* database);
    void GetSpotlightMotionByIndex3ds(database3ds* database, uint32_t index, spotmotion3ds** motion);
    void InitSpotlightMotion3ds(spotmotion3ds** motion, uint32_t positionKeys, uint32_t colorKeys,
                                uint32_t hotspotKeys, uint32_t falloffKeys, uint32_t rollKeys,
                                uint32_t targetKeys);
    void PutSpotlightMotion3ds(database3ds* database, const spotmotion3ds* motion);
    void ReleaseSpotlightMotion3ds(spotmotion3ds** motion);

    uint32_t GetCameraNodeCount3ds(database3ds* database);
    void GetCameraMotionByIndex3ds(database3ds* database, uint32_t index, cameramotion3ds** motion);
    void InitCameraMotion3ds(cameramotion3ds** motion, uint32_t positionKeys, uint32_t fieldOfViewKeys,
                             uint32_t rollKeys, uint32_t targetKeys);
    void PutCameraMotion3ds(database3ds* database, const cameramotion3ds* motion);
    void ReleaseCameraMotion3ds(cameramotion3ds** motion);

    void InitKfSets3ds(kfsettings3ds** settings);
    void GetKfSets3ds(database3ds* database, kfsettings3ds** settings);
    void PutKfSets3ds(database3ds* database, const kfsettings3ds* settings);
    void ReleaseKfSets3ds(kfsettings3ds** settings);

    // Records a failure: sets ftkerr3ds and appends to the list. For the layer's own units.
    void Fail(int id, const std::string& text);

private:
    struct Error
    {
        int id;
        std::string text;
    };
    std::vector<Error> m_errors;
    std::vector<std::unique_ptr<file3ds>> m_files;
};

} // namespace ryxsdk_600
