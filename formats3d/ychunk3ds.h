// Inside the 3DS chunk layer: chunk identifiers, the chunk tree of a database, and the bounded
// little-endian readers and writers of chunk data.
#pragma once

#include "formats3d/ytoolkit3ds.h"

#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ryxsdk_600
{

enum EChunkId3ds : uint16_t
{
    eColorF3ds = 0x0010,
    eColor24_3ds = 0x0011,
    eGammaColor24_3ds = 0x0012,
    eGammaColorF3ds = 0x0013,
    ePercentInt3ds = 0x0030,
    ePercentFloat3ds = 0x0031,
    eFileRelease3ds = 0x0002,
    eMasterScale3ds = 0x0100,
    eBitmapBackground3ds = 0x1100,
    eUseBitmap3ds = 0x1101,
    eSolidBackground3ds = 0x1200,
    eUseSolid3ds = 0x1201,
    eGradientBackground3ds = 0x1300,
    eUseGradient3ds = 0x1301,
    eLowShadowBias3ds = 0x1400,
    eShadowMapSize3ds = 0x1420,
    eShadowFilter3ds = 0x1450,
    eRayTraceBias3ds = 0x1460,
    eConstructionPlane3ds = 0x1500,
    eAmbientLight3ds = 0x2100,
    eMeshData3ds = 0x3D3D,
    eMeshRelease3ds = 0x3D3E,
    eMaterialFile3ds = 0x3DAA,
    eNamedObject3ds = 0x4000,
    eHidden3ds = 0x4010,
    eNotInLofter3ds = 0x4011,
    eNoCastShadow3ds = 0x4012,
    eMatte3ds = 0x4013,
    eFastDisplay3ds = 0x4014,
    eProceduralFlag3ds = 0x4015,
    eFrozen3ds = 0x4016,
    eNoRecvShadow3ds = 0x4017,
    eTriMesh3ds = 0x4100,
    eVertexList3ds = 0x4110,
    eVertexFlags3ds = 0x4111,
    eFaceList3ds = 0x4120,
    eFaceGroup3ds = 0x4130,
    eTextureVerts3ds = 0x4140,
    eSmoothing3ds = 0x4150,
    eLocalAxes3ds = 0x4160,
    eMeshColor3ds = 0x4165,
    eMapInfo3ds = 0x4170,
    eProceduralName3ds = 0x4181,
    eProceduralData3ds = 0x4182,
    eBoxMap3ds = 0x4190,
    eLight3ds = 0x4600,
    eSpotlight3ds = 0x4610,
    eLightOff3ds = 0x4620,
    eRayShadows3ds = 0x4627,
    eAttenuation3ds = 0x4625,
    eCastShadows3ds = 0x4630,
    eLocalShadow3ds = 0x4640,
    eLocalShadow2_3ds = 0x4641,
    eSeeCone3ds = 0x4650,
    eRectangular3ds = 0x4651,
    eOvershoot3ds = 0x4652,
    eProjector3ds = 0x4653,
    eExclude3ds = 0x4654,
    eSpotRoll3ds = 0x4656,
    eSpotAspect3ds = 0x4657,
    eSpotRayBias3ds = 0x4658,
    eInnerRange3ds = 0x4659,
    eOuterRange3ds = 0x465A,
    eMultiplier3ds = 0x465B,
    eCamera3ds = 0x4700,
    eCameraSeeCone3ds = 0x4710,
    eCameraRanges3ds = 0x4720,
    eSceneFile3ds = 0x4D4D,
    eMaterialEntry3ds = 0xAFFF,
    eMatName3ds = 0xA000,
    eMatAmbient3ds = 0xA010,
    eMatDiffuse3ds = 0xA020,
    eMatSpecular3ds = 0xA030,
    eMatShininess3ds = 0xA040,
    eMatShinStrength3ds = 0xA041,
    eMatShinStrength2_3ds = 0xA042,
    eMatTransparency3ds = 0xA050,
    eMatFalloff3ds = 0xA052,
    eMatReflectBlur3ds = 0xA053,
    eMatSelfIllumFlag3ds = 0xA080,
    eMatTwoSided3ds = 0xA081,
    eMatDecal3ds = 0xA083,
    eMatSelfIllum3ds = 0xA084,
    eMatWire3ds = 0xA085,
    eMatWireSize3ds = 0xA087,
    eMatFaceMap3ds = 0xA088,
    eMatFalloffIn3ds = 0xA08A,
    eMatSoften3ds = 0xA08C,
    eMatWireAbs3ds = 0xA08E,
    eMatShading3ds = 0xA100,
    eMatUseFalloff3ds = 0xA240,
    eMatUseBlur3ds = 0xA250,
    eMatBumpPercent3ds = 0xA252,
    eMatAutoReflection3ds = 0xA310,
    eMapFileName3ds = 0xA300,
    eMapTiling3ds = 0xA351,
    eMapBlur3ds = 0xA353,
    eMapUScale3ds = 0xA354,
    eMapVScale3ds = 0xA356,
    eMapUOffset3ds = 0xA358,
    eMapVOffset3ds = 0xA35A,
    eMapRotation3ds = 0xA35C,
    eMapTint1_3ds = 0xA360,
    eMapTint2_3ds = 0xA362,
    eMapRedTint3ds = 0xA364,
    eMapGreenTint3ds = 0xA366,
    eMapBlueTint3ds = 0xA368,
    eKeyframes3ds = 0xB000,
    eAmbientNode3ds = 0xB001,
    eObjectNode3ds = 0xB002,
    eCameraNode3ds = 0xB003,
    eTargetNode3ds = 0xB004,
    eOmniNode3ds = 0xB005,
    eSpotTargetNode3ds = 0xB006,
    eSpotNode3ds = 0xB007,
    eSegment3ds = 0xB008,
    eCurrentFrame3ds = 0xB009,
    eKeyframeHeader3ds = 0xB00A,
    eNodeHeader3ds = 0xB010,
    eInstanceName3ds = 0xB011,
    ePivot3ds = 0xB013,
    eBoundBox3ds = 0xB014,
    eMorphSmooth3ds = 0xB015,
    ePositionTrack3ds = 0xB020,
    eRotationTrack3ds = 0xB021,
    eScaleTrack3ds = 0xB022,
    eFovTrack3ds = 0xB023,
    eRollTrack3ds = 0xB024,
    eColorTrack3ds = 0xB025,
    eMorphTrack3ds = 0xB026,
    eHotspotTrack3ds = 0xB027,
    eFalloffTrack3ds = 0xB028,
    eHideTrack3ds = 0xB029,
    eNodeId3ds = 0xB030,
    eProjectFile3ds = 0xC23D
};

// The map chunks of a material, in the order of EMaterialMap3ds, with their procedural-data chunks
// (0 for the reflection map, which has none).
inline constexpr uint16_t kMapChunk3ds[eMaterialMapCount3ds] = {
    0xA200, 0xA33E, 0xA33A, 0xA340, 0xA210, 0xA342, 0xA230, 0xA344,
    0xA204, 0xA348, 0xA33C, 0xA346, 0xA33D, 0xA34A, 0xA220, 0xA34C};
inline constexpr uint16_t kMapProcedural3ds[eMaterialMapCount3ds] = {
    0xA320, 0xA32A, 0xA321, 0xA32C, 0xA322, 0xA32E, 0xA324, 0xA330,
    0xA325, 0xA332, 0xA326, 0xA334, 0xA328, 0xA336, 0, 0xA338};

// No file offset: a chunk made here, or the parent of the root.
inline constexpr uint32_t kNoOffset3ds = UINT32_MAX;

// One chunk: its identifier, the length it was read with (or 0 when made here; writing puts the true
// length in), its own data and its sub-chunks. A chunk read from a file keeps where it started and
// its parent's identifier and start, so that an error found later can name the place.
struct chunk3ds
{
    uint16_t id = 0;
    uint16_t parentId = 0;
    uint32_t length = 0;
    uint32_t offset = kNoOffset3ds;
    uint32_t parentOffset = kNoOffset3ds;
    std::vector<uint8_t> data;
    std::vector<std::unique_ptr<chunk3ds>> children;
    // Keyframe nodes only: the parent's name (name, a point and instance name), never written.
    std::string parentName;

    explicit chunk3ds(uint16_t chunkId = 0) : id(chunkId) {}
    chunk3ds* Find(uint16_t childId) const;
    // The last child with the identifier, or null.
    chunk3ds* FindLast(uint16_t childId) const;
    // A new child placed by the rank of its identifier, after every sibling of its rank or higher.
    chunk3ds* Add(uint16_t childId);
    chunk3ds* Add(std::unique_ptr<chunk3ds> child);
    // A new child after all others.
    chunk3ds* Append(uint16_t childId);
    void Remove(uint16_t childId);
};

// The chunk tree of a file, with lookups built on first use: the lists of each kind in file order
// (dropped whenever the tree changes) and the first named object and material of each name (kept up
// to date by the Put operations).
struct database3ds
{
    std::unique_ptr<chunk3ds> root; // null: an empty database

    struct Lists
    {
        bool built = false;
        std::vector<chunk3ds*> meshes, omnis, spots, cameras, materials;
        std::vector<chunk3ds*> objectNodes, omniNodes, spotNodes, cameraNodes;
        // The first node of a kind with a name (spot and camera targets included).
        std::unordered_map<std::string, chunk3ds*> omniByName, spotByName, spotTargetByName, cameraByName,
            cameraTargetByName;
    };
    Lists lists;
    bool namesBuilt = false;
    std::unordered_map<std::string, chunk3ds*> objectsByName, materialsByName;

    const Lists& GetLists();
    void BuildNames();
    // The whole tree changed (read, made anew, released).
    void Reset(std::unique_ptr<chunk3ds> newRoot);
};

class ChunkReader3ds;

// What a chunk holds ("vertex list", "material entry"), or null for an identifier the layer does not name.
const char* ChunkName3ds(uint16_t id);
// Where a chunk is, for an error: "Chunk 0x4110 at offset 140" (kind "Material" gives "Material
// chunk ..."; a chunk made here has no offset).
std::string ChunkPlace3ds(const chunk3ds& chunk, const char* kind = nullptr);
// What the chunk is and what holds it, to follow an error's cause:
// " [vertex list, in 0x4100 triangle mesh at offset 120]".
std::string ChunkContext3ds(uint16_t id, uint16_t parentId, uint32_t parentOffset);
std::string ChunkContext3ds(const chunk3ds& chunk);
// The cause of a list whose count needs more bytes than its chunk has left (atLeast: entries of
// varying size, entrySize the smallest).
std::string CountFault3ds(size_t count, size_t entrySize, size_t remain, bool atLeast = false);
// Records a bad chunk: its place, the cause and its context.
void ChunkFail3ds(YToolkit3ds& kit, int error, const chunk3ds& chunk, const std::string& cause,
                  const char* kind = nullptr);
// A reader's fault on a chunk, as "name too long" or "data cut short"; false when the reader is fine.
bool ReportBad3ds(YToolkit3ds& kit, const ChunkReader3ds& in, const chunk3ds& chunk,
                  const char* kind = nullptr);

// Rank of an identifier among its siblings: higher ranks come first.
int ChunkRank3ds(uint16_t id);

// Reads the data of one chunk front to back. A read past the end, or a string without its NUL within
// its longest length, clears ok and gives zeros from then on.
class ChunkReader3ds
{
public:
    ChunkReader3ds(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}
    explicit ChunkReader3ds(const chunk3ds& chunk) : m_bytes(chunk.data.data()), m_size(chunk.data.size()) {}

    bool ok = true;
    bool tooLong = false;      // a string exceeded its longest length
    bool unterminated = false; // a string ran to the end of the data without its NUL

    size_t Remain() const { return ok ? m_size - m_at : 0; }
    size_t Position() const { return m_at; }
    bool Has(size_t count) const { return ok && m_size - m_at >= count; }
    uint8_t U8();
    uint16_t U16();
    int16_t I16() { return static_cast<int16_t>(U16()); }
    uint32_t U32();
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32();
    point3ds Point();
    fcolor3ds Color();
    fcolor3ds Color24(float divisor);
    // A NUL-ended string of at most longest characters, into a buffer of at least longest + 1.
    void String(char* out, size_t longest);
    template <size_t N> void String(char (&out)[N]) { String(out, N - 1); }
    void Skip(size_t count);

private:
    bool Need(size_t count);
    const uint8_t* m_bytes;
    size_t m_size;
    size_t m_at = 0;
};

// Appends little-endian values to chunk data.
class ChunkWriter3ds
{
public:
    explicit ChunkWriter3ds(std::vector<uint8_t>& out) : m_out(out) {}
    explicit ChunkWriter3ds(chunk3ds& chunk) : m_out(chunk.data) {}
    void U8(uint8_t v) { m_out.push_back(v); }
    void U16(uint16_t v);
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void U32(uint32_t v);
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v);
    void Point(const point3ds& p);
    void Color(const fcolor3ds& c);
    // Each component as int(c x 255), clamped to a byte.
    void Color24(const fcolor3ds& c);
    // The text up to its NUL or longest characters, then a NUL.
    void String(const char* text, size_t longest);
    template <size_t N> void String(const char (&text)[N]) { String(text, N - 1); }
    void Bytes(const uint8_t* bytes, size_t count) { m_out.insert(m_out.end(), bytes, bytes + count); }

private:
    std::vector<uint8_t>& m_out;
};

// The mesh-data section of a database (the root itself for a material file), or null.
chunk3ds* MeshData3ds(database3ds* database, bool create);
// The keyframe section, or null.
chunk3ds* Keyframes3ds(database3ds* database, bool create);
// Name of a named object, node or material.
std::string ObjectName3ds(const chunk3ds& namedObject);
std::string NodeName3ds(const chunk3ds& node);
std::string NodeInstance3ds(const chunk3ds& node);

// Runs an operation, turning a failed allocation into an out-of-memory error: no exception leaves the
// layer.
template <class Fn> void Guard3ds(YToolkit3ds& kit, const char* operation, Fn fn)
{
    try
    {
        fn();
    }
    catch (const std::exception&)
    {
        kit.Fail(eOutOfMemory3ds, std::string("Not enough memory in ") + operation);
    }
}

// Allocates the record when the pointer is null, else gives it its defaults back.
template <class T> void InitRecord3ds(T** record)
{
    if (!*record)
        *record = new T();
    else
        **record = T();
}

// Hands a record out: into the caller's record, or a new one when the pointer is null.
template <class T> void Deliver3ds(T** record, T&& value)
{
    if (!*record)
        *record = new T(std::move(value));
    else
        **record = std::move(value);
}

template <class T> void Release3ds(T** record)
{
    if (!record) return;
    delete *record;
    *record = nullptr;
}

std::string Hex3ds(uint16_t id);

// A value cut toward zero to a 16-bit integer, kept in range (NaN gives 0).
inline int16_t Int16Of3ds(float value)
{
    if (!(value > -32768.0f)) return value != value ? 0 : -32768;
    if (value >= 32767.0f) return 32767;
    return static_cast<int16_t>(value);
}

// The colour of a chunk's colour sub-chunks: the last gamma-corrected one wherever it stands, else the
// last plain one; 8-bit components divided by divisor. False when none is there; the first short one
// is left in bad.
bool ReadColor3ds(const chunk3ds& parent, float divisor, fcolor3ds& color, const chunk3ds*& bad);
// A percentage sub-chunk as a fraction (the last one); false when none is there; the first short one
// is left in bad.
bool ReadPercent3ds(const chunk3ds& parent, float& fraction, const chunk3ds*& bad);

// A Put needs a database of one of the given roots; false with the error set otherwise.
bool CheckRoot3ds(YToolkit3ds& kit, database3ds* database, const char* operation, bool scene, bool project,
                  bool material);

} // namespace ryxsdk_600
