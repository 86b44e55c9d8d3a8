// The 3DS chunk layer's context, files and databases: reading a file into a chunk tree, numbering the
// keyframe nodes, and writing the tree back with exact lengths.
#include "formats3d/ychunk3ds.h"
#include "foundation/yhelpers.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unordered_map>

namespace ryxsdk_600
{

// ---- the chunk tree

int ChunkRank3ds(uint16_t id)
{
    // A higher rank puts a chunk nearer the front of its parent when Add inserts it: the file
    // release (31) comes before the mesh data (30), which comes before the keyframes (29). Ids
    // that share a rank keep the order in which they were added, and an id not listed here gets 0
    // and goes to the end.
    switch (id)
    {
    case eFileRelease3ds: return 31;
    case eMeshData3ds: return 30;
    case eKeyframes3ds: return 29;
    case eColor24_3ds: return 28;
    case eGammaColor24_3ds: return 27;
    case eMeshRelease3ds: return 26;
    case eMaterialEntry3ds: return 25;
    case eKeyframeHeader3ds: return 24;
    case eMasterScale3ds: return 23;
    case 0x7001: return 22;
    case eLowShadowBias3ds: return 21;
    case eShadowMapSize3ds: return 20;
    case eShadowFilter3ds: return 19;
    case eRayTraceBias3ds: return 18;
    case eConstructionPlane3ds: return 17;
    case eAmbientLight3ds: return 16;
    case eSolidBackground3ds: return 15;
    case eBitmapBackground3ds: return 14;
    case eGradientBackground3ds: return 13;
    case eUseBitmap3ds:
    case eUseSolid3ds:
    case eUseGradient3ds: return 12;
    case 0x2200: return 11;
    case 0x2302: return 10;
    case 0x2300: return 9;
    case 0x3000: return 8;
    case eNamedObject3ds: return 7;
    case eSegment3ds: return 6;
    case eCurrentFrame3ds: return 5;
    case eObjectNode3ds:
    case eCameraNode3ds:
    case eTargetNode3ds:
    case eSpotTargetNode3ds:
    case eSpotNode3ds: return 4;
    case eAmbientNode3ds: return 3;
    case eTriMesh3ds:
    case eLight3ds:
    case eCamera3ds: return 2;
    case eHidden3ds: return 1;
    default: return 0;
    }
}

// Looks at direct children only and gives the first match, or null. The chunk stays owned by this
// parent.
chunk3ds* chunk3ds::Find(uint16_t childId) const
{
    for (const auto& child : children)
        if (child->id == childId) return child.get();
    return nullptr;
}

// Searches from the back, so of several children with the same id the one added or read last is
// returned.
chunk3ds* chunk3ds::FindLast(uint16_t childId) const
{
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->id == childId) return it->get();
    return nullptr;
}

chunk3ds* chunk3ds::Add(uint16_t childId)
{
    return Add(std::make_unique<chunk3ds>(childId));
}

// Walks back from the end past children of lower rank and inserts there, so equal ranks stay in
// order of adding. With children ranked 30, 7, 7, a new rank 25 moves from position 3 to 1 and
// lands right after the 30. The list is not sorted: children already out of order, as a file may
// hold them, stay where they are.
chunk3ds* chunk3ds::Add(std::unique_ptr<chunk3ds> child)
{
    const int rank = ChunkRank3ds(child->id);
    size_t at = children.size();
    while (at > 0 && ChunkRank3ds(children[at - 1]->id) < rank)
        --at;
    // The raw pointer is taken before the move empties child. It stays valid when the vector
    // grows, because the vector moves the owning pointers and not the chunks.
    chunk3ds* added = child.get();
    children.insert(children.begin() + std::ptrdiff_t(at), std::move(child));
    return added;
}

// Puts the child last whatever its rank, for a caller that has its own order to keep.
chunk3ds* chunk3ds::Append(uint16_t childId)
{
    children.push_back(std::make_unique<chunk3ds>(childId));
    return children.back().get();
}

// Drops each direct child with this id together with its subtree. Pointers to them, including
// those cached in the database's lists, must not be used afterwards.
void chunk3ds::Remove(uint16_t childId)
{
    std::erase_if(children, [&](const std::unique_ptr<chunk3ds>& child) { return child->id == childId; });
}

// ---- data readers and writers

bool ChunkReader3ds::Need(size_t count)
{
    // The test subtracts from the size instead of adding to the position, so a huge count cannot
    // wrap round. Once ok is false it stays false here and each later read gives zero, which lets
    // a caller read a whole record and check ok once at the end.
    if (ok && m_size - m_at >= count) return true;
    ok = false;
    return false;
}

uint8_t ChunkReader3ds::U8()
{
    if (!Need(1)) return 0;
    return m_bytes[m_at++];
}

uint16_t ChunkReader3ds::U16()
{
    if (!Need(2)) return 0;
    // The low byte comes first in the file: bytes 34 12 give 0x1234.
    const uint16_t v = uint16_t(m_bytes[m_at] | m_bytes[m_at + 1] << 8);
    m_at += 2;
    return v;
}

uint32_t ChunkReader3ds::U32()
{
    if (!Need(4)) return 0;
    uint32_t v = 0;
    // Goes from the highest byte down, so the byte at the current position ends up lowest. This
    // works the same on a machine of either byte order.
    for (int k = 3; k >= 0; --k)
        v = v << 8 | m_bytes[m_at + size_t(k)];
    m_at += 4;
    return v;
}

float ChunkReader3ds::F32()
{
    const uint32_t bits = U32();
    float v;
    // Copies the bit pattern instead of converting the number. After a failed read the bits are
    // zero and the result is 0.0.
    std::memcpy(&v, &bits, 4);
    return v;
}

point3ds ChunkReader3ds::Point()
{
    point3ds p;
    p.x = F32();
    p.y = F32();
    p.z = F32();
    return p;
}

fcolor3ds ChunkReader3ds::Color()
{
    fcolor3ds c;
    c.r = F32();
    c.g = F32();
    c.b = F32();
    return c;
}

fcolor3ds ChunkReader3ds::Color24(float divisor)
{
    // Three separate statements fix the order in which the bytes are taken: red, green, blue. The
    // divisor sets the scale: with 255 a byte of 255 becomes 1.0.
    fcolor3ds c;
    c.r = float(U8()) / divisor;
    c.g = float(U8()) / divisor;
    c.b = float(U8()) / divisor;
    return c;
}

// Reads up to the terminating zero. The out buffer must have room for longest + 1 characters. On
// failure it holds "" and the position does not move.
void ChunkReader3ds::String(char* out, size_t longest)
{
    out[0] = 0;
    if (!ok) return;
    // The search covers at most the longest text and its terminator, and does not go past the end
    // of the data.
    const size_t window = std::min(m_size - m_at, longest + 1);
    const void* nul = window ? std::memchr(m_bytes + m_at, 0, window) : nullptr;
    if (!nul)
    {
        // Tells two failures apart for ReportBad3ds. With longest 10, eleven bytes without a zero
        // mean the name is too long, while four bytes without one mean the data ended inside the
        // string. With no bytes left neither flag is set and it counts as plain missing data.
        tooLong = window == longest + 1;
        unterminated = window != 0 && !tooLong;
        ok = false;
        return;
    }
    const size_t length = size_t(static_cast<const uint8_t*>(nul) - (m_bytes + m_at));
    std::memcpy(out, m_bytes + m_at, length);
    out[length] = 0;
    m_at += length + 1;
}

// Moves only when all the bytes are there; otherwise the position stays and ok turns false.
void ChunkReader3ds::Skip(size_t count)
{
    if (Need(count)) m_at += count;
}

void ChunkWriter3ds::U16(uint16_t v)
{
    // Low byte first, the order ChunkReader3ds::U16 expects. Writers append, so a chunk that is to
    // be rewritten must have its data cleared beforehand.
    m_out.push_back(uint8_t(v));
    m_out.push_back(uint8_t(v >> 8));
}

void ChunkWriter3ds::U32(uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        m_out.push_back(uint8_t(v >> (8 * k)));
}

void ChunkWriter3ds::F32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
}

void ChunkWriter3ds::Point(const point3ds& p)
{
    F32(p.x);
    F32(p.y);
    F32(p.z);
}

void ChunkWriter3ds::Color(const fcolor3ds& c)
{
    F32(c.r);
    F32(c.g);
    F32(c.b);
}

namespace
{
// Turns a 0..1 colour component into a byte by cutting off the fraction: 0.5 gives 127.5 and so
// 127, while 0.39216 gives just over 100 and so 100. Both range tests come before the cast,
// because converting a float that does not fit the byte type is undefined.
uint8_t ByteOf3ds(float c)
{
    const float v = c * 255.0f;
    if (!(v > 0)) return 0; // NaN too
    if (v >= 255.0f) return 255;
    return static_cast<uint8_t>(v);
}
} // namespace

void ChunkWriter3ds::Color24(const fcolor3ds& c)
{
    U8(ByteOf3ds(c.r));
    U8(ByteOf3ds(c.g));
    U8(ByteOf3ds(c.b));
}

void ChunkWriter3ds::String(const char* text, size_t longest)
{
    // strnlen stops at longest, so a longer text is cut and a text without a terminator is not
    // read beyond that. A null text writes just the zero byte.
    const size_t length = text ? strnlen(text, longest) : 0;
    Bytes(reinterpret_cast<const uint8_t*>(text ? text : ""), length);
    U8(0);
}

std::string Hex3ds(uint16_t id)
{
    // "0x", four digits and the terminator take 7 characters; a 16-bit id cannot need more than
    // four digits.
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", id);
    return text;
}

// ---- naming chunks in errors

// Only errors ask: a plain table will do.
const char* ChunkName3ds(uint16_t id)
{
    static constexpr const char* kMapNames[eMaterialMapCount3ds] = {
        "texture map",           "texture mask",           "second texture map", "second texture mask",
        "opacity map",           "opacity mask",           "bump map",           "bump mask",
        "specular map",          "specular mask",          "shininess map",      "shininess mask",
        "self-illumination map", "self-illumination mask", "reflection map",     "reflection mask"};
    // The map ids live in tables shared with the parser, so they are matched by a loop before the
    // list of names.
    for (int k = 0; k < eMaterialMapCount3ds; ++k)
    {
        if (id == kMapChunk3ds[k]) return kMapNames[k];
        // Id 0 is excluded so that a zero entry in the table does not give it a name. Parse passes
        // 0 when leftover bytes form no chunk at all.
        if (id == kMapProcedural3ds[k] && id != 0) return "map procedural data";
    }
    static constexpr struct
    {
        uint16_t id;
        const char* name;
    } kNames[] = {
        {eColorF3ds, "colour"},
        {eColor24_3ds, "8-bit colour"},
        {eGammaColor24_3ds, "gamma-corrected 8-bit colour"},
        {eGammaColorF3ds, "gamma-corrected colour"},
        {ePercentInt3ds, "percentage"},
        {ePercentFloat3ds, "percentage"},
        {eFileRelease3ds, "file release"},
        {eMasterScale3ds, "master scale"},
        {eBitmapBackground3ds, "background bitmap"},
        {eSolidBackground3ds, "solid background"},
        {eGradientBackground3ds, "gradient background"},
        {eLowShadowBias3ds, "low shadow bias"},
        {eShadowMapSize3ds, "shadow map size"},
        {eShadowFilter3ds, "shadow filter"},
        {eRayTraceBias3ds, "ray-trace bias"},
        {eConstructionPlane3ds, "construction plane"},
        {eAmbientLight3ds, "ambient light"},
        {eMeshData3ds, "mesh data"},
        {eMeshRelease3ds, "mesh-data release"},
        {eMaterialFile3ds, "material file"},
        {eNamedObject3ds, "named object"},
        {eTriMesh3ds, "triangle mesh"},
        {eVertexList3ds, "vertex list"},
        {eVertexFlags3ds, "vertex flags"},
        {eFaceList3ds, "face list"},
        {eFaceGroup3ds, "face material group"},
        {eTextureVerts3ds, "texture vertices"},
        {eSmoothing3ds, "smoothing groups"},
        {eLocalAxes3ds, "local axes"},
        {eMeshColor3ds, "mesh colour"},
        {eMapInfo3ds, "mapping icon"},
        {eProceduralName3ds, "procedural name"},
        {eProceduralData3ds, "procedural data"},
        {eBoxMap3ds, "box map"},
        {eLight3ds, "light"},
        {eSpotlight3ds, "spot light"},
        {eLocalShadow2_3ds, "local shadow settings"},
        {eProjector3ds, "projector"},
        {eExclude3ds, "excluded object"},
        {eSpotRoll3ds, "spot roll"},
        {eSpotAspect3ds, "spot aspect"},
        {eSpotRayBias3ds, "spot ray-trace bias"},
        {eInnerRange3ds, "inner range"},
        {eOuterRange3ds, "outer range"},
        {eMultiplier3ds, "light multiplier"},
        {eCamera3ds, "camera"},
        {eCameraRanges3ds, "camera ranges"},
        {eSceneFile3ds, "scene file"},
        {eProjectFile3ds, "project file"},
        {eMaterialEntry3ds, "material entry"},
        {eMatName3ds, "material name"},
        {eMatAmbient3ds, "ambient colour"},
        {eMatDiffuse3ds, "diffuse colour"},
        {eMatSpecular3ds, "specular colour"},
        {eMatShininess3ds, "shininess"},
        {eMatShinStrength3ds, "shininess strength"},
        {eMatShinStrength2_3ds, "shininess strength"},
        {eMatTransparency3ds, "transparency"},
        {eMatFalloff3ds, "transparency falloff"},
        {eMatReflectBlur3ds, "reflection blur"},
        {eMatSelfIllum3ds, "self-illumination"},
        {eMatWireSize3ds, "wire size"},
        {eMatShading3ds, "shading"},
        {eMatBumpPercent3ds, "bump percentage"},
        {eMatAutoReflection3ds, "automatic reflection"},
        {eMapFileName3ds, "map file name"},
        {eMapTiling3ds, "map tiling"},
        {eMapBlur3ds, "map blur"},
        {eMapUScale3ds, "map U scale"},
        {eMapVScale3ds, "map V scale"},
        {eMapUOffset3ds, "map U offset"},
        {eMapVOffset3ds, "map V offset"},
        {eMapRotation3ds, "map rotation"},
        {eMapTint1_3ds, "map tint"},
        {eMapTint2_3ds, "map tint"},
        {eMapRedTint3ds, "map red tint"},
        {eMapGreenTint3ds, "map green tint"},
        {eMapBlueTint3ds, "map blue tint"},
        {eKeyframes3ds, "keyframes"},
        {eAmbientNode3ds, "ambient node"},
        {eObjectNode3ds, "object node"},
        {eCameraNode3ds, "camera node"},
        {eTargetNode3ds, "camera target node"},
        {eOmniNode3ds, "omni light node"},
        {eSpotTargetNode3ds, "spot target node"},
        {eSpotNode3ds, "spot light node"},
        {eSegment3ds, "active segment"},
        {eCurrentFrame3ds, "current frame"},
        {eKeyframeHeader3ds, "keyframe header"},
        {eNodeHeader3ds, "node header"},
        {eInstanceName3ds, "instance name"},
        {ePivot3ds, "pivot"},
        {eBoundBox3ds, "bounding box"},
        {eMorphSmooth3ds, "morph smoothing"},
        {ePositionTrack3ds, "position track"},
        {eRotationTrack3ds, "rotation track"},
        {eScaleTrack3ds, "scale track"},
        {eFovTrack3ds, "field-of-view track"},
        {eRollTrack3ds, "roll track"},
        {eColorTrack3ds, "colour track"},
        {eMorphTrack3ds, "morph track"},
        {eHotspotTrack3ds, "hotspot track"},
        {eFalloffTrack3ds, "falloff track"},
        {eHideTrack3ds, "hide track"},
        {eNodeId3ds, "node identifier"},
    };
    // Null for an id that has no name; the callers then leave the name out of the message.
    for (const auto& entry : kNames)
        if (entry.id == id) return entry.name;
    return nullptr;
}

namespace
{
std::string OffsetText3ds(uint32_t offset)
{
    // kNoOffset3ds marks a position that is not known, and the message then carries no offset.
    return offset == kNoOffset3ds ? std::string() : " at offset " + std::to_string(offset);
}
} // namespace

std::string ChunkPlace3ds(const chunk3ds& chunk, const char* kind)
{
    return (kind ? std::string(kind) + " chunk " : std::string("Chunk ")) + Hex3ds(chunk.id) +
           OffsetText3ds(chunk.offset);
}

// Builds the bracketed tail of a message, such as " [face list, in 0x4100 at offset 40]" where the
// parent has no name. The parts that are not known drop out, and when nothing is left the result
// is empty, without brackets.
std::string ChunkContext3ds(uint16_t id, uint16_t parentId, uint32_t parentOffset)
{
    const char* name = ChunkName3ds(id);
    std::string text = name ? name : "";
    if (parentOffset != kNoOffset3ds)
    {
        const char* parentName = ChunkName3ds(parentId);
        text += std::string(text.empty() ? "" : ", ") + "in " + Hex3ds(parentId) +
                (parentName ? std::string(" ") + parentName : std::string()) + OffsetText3ds(parentOffset);
    }
    return text.empty() ? text : " [" + text + "]";
}

std::string ChunkContext3ds(const chunk3ds& chunk)
{
    return ChunkContext3ds(chunk.id, chunk.parentId, chunk.parentOffset);
}

// A count of 100 with entries of 8 bytes and 40 bytes remaining gives ": count 100 runs past its
// chunk (100 entries of 8 bytes, 40 bytes there)". With atLeast set, the entry size is worded as a
// minimum, for entries whose size varies.
std::string CountFault3ds(size_t count, size_t entrySize, size_t remain, bool atLeast)
{
    return ": count " + std::to_string(count) + " runs past its chunk (" + std::to_string(count) +
           " entries of " + (atLeast ? "at least " : "") + std::to_string(entrySize) + " bytes, " +
           std::to_string(remain) + " bytes there)";
}

void ChunkFail3ds(YToolkit3ds& kit, int error, const chunk3ds& chunk, const std::string& cause,
                  const char* kind)
{
    // Puts a message together in a fixed order: which chunk and where, then the cause, then the
    // chunk's name and parent. Causes therefore begin with their own colon and space.
    kit.Fail(error, ChunkPlace3ds(chunk, kind) + cause + ChunkContext3ds(chunk));
}

// Called once after a record has been read, since ok stays false after the first short read.
// Returns true when the failure has been reported, so the caller can stop there.
bool ReportBad3ds(YToolkit3ds& kit, const ChunkReader3ds& in, const chunk3ds& chunk, const char* kind)
{
    if (in.ok) return false;
    if (in.tooLong)
        ChunkFail3ds(kit, eStringTooLong3ds, chunk, ": name too long", kind);
    else if (in.unterminated)
        ChunkFail3ds(kit, eReadFailed3ds, chunk, ": data cut short, a string without its terminator", kind);
    else
        ChunkFail3ds(kit, eReadFailed3ds, chunk, ": data cut short", kind);
    return true;
}

// Gamma-corrected colours win over plain ones in whatever order they appear, and within each kind
// the last one counts. The colour is left alone when there is none, so the caller's default
// stands. The caller must set bad to null first: it then keeps the first colour chunk that was cut
// short, which still counts as found.
bool ReadColor3ds(const chunk3ds& parent, float divisor, fcolor3ds& color, const chunk3ds*& bad)
{
    bool plainFound = false, gammaFound = false;
    fcolor3ds plain, gamma;
    for (const auto& child : parent.children)
    {
        const bool isGamma = child->id == eGammaColorF3ds || child->id == eGammaColor24_3ds;
        if (child->id != eColorF3ds && child->id != eColor24_3ds && !isGamma) continue;
        ChunkReader3ds in(*child);
        const fcolor3ds c = child->id == eColorF3ds || child->id == eGammaColorF3ds ? in.Color() : in.Color24(divisor);
        if (!in.ok && !bad) bad = child.get();
        (isGamma ? gamma : plain) = c;
        (isGamma ? gammaFound : plainFound) = true;
    }
    if (gammaFound)
        color = gamma;
    else if (plainFound)
        color = plain;
    return gammaFound || plainFound;
}

bool ReadPercent3ds(const chunk3ds& parent, float& fraction, const chunk3ds*& bad)
{
    bool found = false;
    for (const auto& child : parent.children)
    {
        if (child->id != ePercentInt3ds && child->id != ePercentFloat3ds) continue;
        ChunkReader3ds in(*child);
        // The integer form is in hundredths, so 50 gives 0.5; the float form is already a fraction
        // and is taken as it is. When both forms are present the later child wins.
        fraction = child->id == ePercentInt3ds ? float(double(in.I16()) * 0.01) : in.F32();
        if (!in.ok && !bad) bad = child.get();
        found = true;
    }
    return found;
}

bool CheckRoot3ds(YToolkit3ds& kit, database3ds* database, const char* operation, bool scene, bool project,
                  bool material)
{
    // A missing database or root becomes id 0, which matches none of the three roots and so ends
    // in the same error as a wrong kind. The three flags say which kinds the operation accepts.
    const uint16_t root = database && database->root ? database->root->id : 0;
    if ((scene && root == eSceneFile3ds) || (project && root == eProjectFile3ds) ||
        (material && root == eMaterialFile3ds))
        return true;
    kit.Fail(eWrongDatabase3ds, std::string(operation) + " cannot put into this database");
    return false;
}

// ---- names and sections

std::string ObjectName3ds(const chunk3ds& namedObject)
{
    // A named object read from a file has already had its name checked by ChunkLayout3ds, which
    // refuses the whole file when the name does not fit.
    ChunkReader3ds in(namedObject);
    char name[eObjectNameLength3ds + 1];
    in.String(name);
    return name;
}

// The parser keeps a node header as raw bytes without checking it. A node without a header simply
// has an empty name here, and nothing is reported.
std::string NodeName3ds(const chunk3ds& node)
{
    const chunk3ds* header = node.Find(eNodeHeader3ds);
    if (!header) return {};
    ChunkReader3ds in(*header);
    char name[eObjectNameLength3ds + 1];
    in.String(name);
    return name;
}

std::string NodeInstance3ds(const chunk3ds& node)
{
    const chunk3ds* instance = node.Find(eInstanceName3ds);
    if (!instance) return {};
    ChunkReader3ds in(*instance);
    char name[eObjectNameLength3ds + 1];
    in.String(name);
    return name;
}

namespace
{
bool IsSceneRoot3ds(const database3ds* database)
{
    return database && database->root &&
           (database->root->id == eSceneFile3ds || database->root->id == eProjectFile3ds);
}

bool IsNode3ds(uint16_t id)
{
    // Treats the node ids as one unbroken range, so any id between the two ends counts as a node.
    return id >= eAmbientNode3ds && id <= eSpotNode3ds;
}

// The full name that parent names refer to: the name, and a point and the instance name when there is one.
std::string NodeFullName3ds(const chunk3ds& node)
{
    // A node "Box01" with the instance name "a" gives "Box01.a". Two names of 10 characters and
    // the point make 21, which is eParentNameLength3ds.
    std::string name = NodeName3ds(node);
    const std::string instance = NodeInstance3ds(node);
    if (!instance.empty()) name += "." + instance;
    return name;
}

std::string MaterialName3ds(const chunk3ds& entry)
{
    const chunk3ds* name = entry.Find(eMatName3ds);
    if (!name) return {};
    ChunkReader3ds in(*name);
    char text[eMaterialNameLength3ds + 1];
    in.String(text);
    return text;
}
} // namespace

chunk3ds* MeshData3ds(database3ds* database, bool create)
{
    if (!database || !database->root) return nullptr;
    // A material file has no mesh-data section: its entries sit directly under the root, so the
    // root takes the section's place and the code that looks for materials works on both layouts.
    if (database->root->id == eMaterialFile3ds) return database->root.get();
    chunk3ds* section = database->root->Find(eMeshData3ds);
    // Only a caller that means to add something passes create; a query passes false and leaves the
    // tree as it is, with null for no section.
    if (!section && create) section = database->root->Add(eMeshData3ds);
    return section;
}

chunk3ds* Keyframes3ds(database3ds* database, bool create)
{
    // Null for a material database even when create is set, since that kind holds no keyframes.
    if (!IsSceneRoot3ds(database)) return nullptr;
    chunk3ds* section = database->root->Find(eKeyframes3ds);
    if (!section && create) section = database->root->Add(eKeyframes3ds);
    return section;
}

const database3ds::Lists& database3ds::GetLists()
{
    // The lists are built on first use and hold plain pointers into the tree. Code that adds or
    // removes objects, materials or nodes must reset them, as Reset and WriteDatabase3ds do, or
    // the next caller sees the old set.
    if (lists.built) return lists;
    lists = Lists();
    lists.built = true;
    if (chunk3ds* section = MeshData3ds(this, false))
        for (const auto& child : section->children)
        {
            if (child->id == eMaterialEntry3ds) lists.materials.push_back(child.get());
            if (child->id != eNamedObject3ds) continue;
            // Each named object goes into at most one list: a mesh comes first, then a light, then
            // a camera. A light counts as a spot light when it has a spot light sub-chunk,
            // otherwise as an omni light. An object with none of these is in no list.
            if (child->Find(eTriMesh3ds))
                lists.meshes.push_back(child.get());
            else if (const chunk3ds* light = child->Find(eLight3ds))
                (light->Find(eSpotlight3ds) ? lists.spots : lists.omnis).push_back(child.get());
            else if (child->Find(eCamera3ds))
                lists.cameras.push_back(child.get());
        }
    if (chunk3ds* section = Keyframes3ds(this, false))
        for (const auto& child : section->children)
        {
            // Null means that the node is not looked up by name. Target nodes get a name map but
            // no list of their own, because they carry the name of their light or camera and are
            // found through it.
            std::unordered_map<std::string, chunk3ds*>* byName = nullptr;
            switch (child->id)
            {
            case eObjectNode3ds: lists.objectNodes.push_back(child.get()); break;
            case eOmniNode3ds:
                lists.omniNodes.push_back(child.get());
                byName = &lists.omniByName;
                break;
            case eSpotNode3ds:
                lists.spotNodes.push_back(child.get());
                byName = &lists.spotByName;
                break;
            case eSpotTargetNode3ds: byName = &lists.spotTargetByName; break;
            case eCameraNode3ds:
                lists.cameraNodes.push_back(child.get());
                byName = &lists.cameraByName;
                break;
            case eTargetNode3ds: byName = &lists.cameraTargetByName; break;
            default: break;
            }
            // emplace does not replace an entry, so when several nodes of a kind share a name the
            // first in the file is the one found.
            if (byName) byName->emplace(NodeName3ds(*child), child.get());
        }
    return lists;
}

void database3ds::BuildNames()
{
    // Works like GetLists: filled once, then kept until Reset. For a name that occurs twice the
    // first chunk stays in the map.
    if (namesBuilt) return;
    namesBuilt = true;
    objectsByName.clear();
    materialsByName.clear();
    if (chunk3ds* section = MeshData3ds(this, false))
        for (const auto& child : section->children)
        {
            if (child->id == eNamedObject3ds) objectsByName.emplace(ObjectName3ds(*child), child.get());
            if (child->id == eMaterialEntry3ds) materialsByName.emplace(MaterialName3ds(*child), child.get());
        }
}

// Replacing the root frees the old tree, so everything that points into it is dropped in the same
// step. A null root makes the database empty.
void database3ds::Reset(std::unique_ptr<chunk3ds> newRoot)
{
    root = std::move(newRoot);
    lists = Lists();
    namesBuilt = false;
    objectsByName.clear();
    materialsByName.clear();
}

// ---- the context

YToolkit3ds::YToolkit3ds() = default;

YToolkit3ds::~YToolkit3ds()
{
    // Files left open are closed; one still being written is dropped, never renamed over its target.
    for (auto& file : m_files)
    {
        if (file->m_input) std::fclose(file->m_input);
        file->m_output.Abandon();
    }
}

void YToolkit3ds::ClearErrors()
{
    // CloseFile3ds asks HasError before it renames a written file, so errors forgotten before the
    // close no longer hold the rename back.
    ftkerr3ds = 0;
    m_errors.clear();
}

void YToolkit3ds::Fail(int id, const std::string& text)
{
    // The flag is set before the list grows. If there is no memory for the entry the failure still
    // counts, only without its text. The exception is swallowed because Fail is itself called from
    // handlers for lack of memory.
    ftkerr3ds = 1;
    try
    {
        m_errors.push_back({id, text});
    }
    catch (const std::bad_alloc&)
    {
    }
}

int YToolkit3ds::GetErrorId(int index) const
{
    // 0 outside the list cannot be mistaken for an error, since the error ids begin at 1.
    return index >= 0 && index < GetErrorCount() ? m_errors[size_t(index)].id : 0;
}

const char* YToolkit3ds::GetErrorText(int index) const
{
    // The pointer belongs to the list entry: copy the text if it is needed after another failure
    // or ClearErrors.
    return index >= 0 && index < GetErrorCount() ? m_errors[size_t(index)].text.c_str() : "";
}

const char* YToolkit3ds::GetLastErrorText() const
{
    return m_errors.empty() ? "" : m_errors.back().text.c_str();
}

// ---- files

file3ds* YToolkit3ds::OpenFile3ds(const char* fileName, const char* mode)
{
    if (!fileName || !*fileName || !mode || (std::strcmp(mode, "rb") != 0 && std::strcmp(mode, "wb") != 0))
    {
        Fail(eBadArgument3ds, "OpenFile3ds needs a file name and the mode \"rb\" or \"wb\"");
        return nullptr;
    }
    try
    {
        auto file = std::make_unique<file3ds>();
        file->m_name = fileName;
        file->m_writing = mode[0] == 'w';
        if (file->m_writing)
            file->m_output.Open(fileName);
        else
            file->m_input = YOpenRegularFile(fileName);
        const bool opened = file->m_writing ? file->m_output.IsOK() : file->m_input != nullptr;
        if (!opened)
        {
            // The caller words the failure from errno.
            const int error = errno;
            Fail(eOpenFailed3ds, std::string("Cannot open ") + fileName + ": " + YSystemErrorText(errno));
            // Building and storing the message may change errno, so the saved value is put back
            // last.
            errno = error;
            return nullptr;
        }
        // The context owns the file. The caller gets a borrowed pointer that is good until
        // CloseFile3ds, CloseAllFiles3ds or the end of the context.
        m_files.push_back(std::move(file));
        return m_files.back().get();
    }
    catch (const std::bad_alloc&)
    {
        Fail(eOutOfMemory3ds, "Not enough memory opening a file");
        // The caller words the failure from errno.
        errno = ENOMEM;
        return nullptr;
    }
}

void YToolkit3ds::CloseFile3ds(file3ds* file)
{
    if (!file) return;
    // The pointer is compared with the open files before it is used, so one that this context does
    // not hold is ignored.
    for (auto it = m_files.begin(); it != m_files.end(); ++it)
    {
        if (it->get() != file) continue;
        if (file->m_input) std::fclose(file->m_input);
        if (file->m_writing)
        {
            // Renamed over the target only when a database went out whole and nothing failed since.
            if (file->m_written && file->m_output.IsOK() && !HasError())
            {
                errno = 0;
                if (!file->m_output.Commit())
                    Fail(eWriteFailed3ds, YFileWriteErrorText(file->m_name.c_str(), file->m_output.GetError()).ToChars());
            }
            else
                file->m_output.Abandon();
        }
        // Erasing destroys the file object and invalidates the iterator, so the loop must end here
        // and the caller's pointer is dead.
        m_files.erase(it);
        return;
    }
}

void YToolkit3ds::CloseAllFiles3ds()
{
    // Each call removes the front entry, which is what ends the loop.
    while (!m_files.empty())
        CloseFile3ds(m_files.front().get());
}

// ---- reading

namespace
{
// Limits the recursion of Parse, and with it that of Measure3ds and Output3ds::Write on a tree
// read from a file. The root is at depth 0, so depth 32 is still accepted and 33 is refused.
constexpr int kMaxDepth3ds = 32;

bool IsRoot3ds(uint16_t id)
{
    return id == eSceneFile3ds || id == eProjectFile3ds || id == eMaterialFile3ds;
}

// Whether a chunk holds sub-chunks, and how many bytes of its own data come before them.
enum class Layout3ds
{
    eLeaf,
    eChildren,
    eError
};

// Decides from the id whether the data holds sub-chunks, and sets header to the number of the
// chunk's own bytes before the first of them. The size is what is really present, which is less
// than the chunk claims when the file is cut.
Layout3ds ChunkLayout3ds(uint16_t id, const uint8_t* data, size_t size, size_t& header, bool& tooLong)
{
    header = 0;
    // For chunks with a fixed number of own bytes. A light needs 12: with 10 it is an error, with
    // exactly 12 it is complete and has no sub-chunks.
    auto fixed = [&](size_t n)
    {
        header = n;
        return size >= n ? Layout3ds::eChildren : Layout3ds::eError;
    };
    for (uint16_t map : kMapChunk3ds)
        if (id == map) return Layout3ds::eChildren;
    switch (id)
    {
    case eSceneFile3ds:
    case eProjectFile3ds:
    case eMaterialFile3ds:
    case eMeshData3ds:
    case eKeyframes3ds:
    case eMaterialEntry3ds:
    case eAmbientLight3ds:
    case eSolidBackground3ds:
    case eTriMesh3ds:
    case eMatAmbient3ds:
    case eMatDiffuse3ds:
    case eMatSpecular3ds:
    case eMatShininess3ds:
    case eMatShinStrength3ds:
    case eMatShinStrength2_3ds:
    case eMatTransparency3ds:
    case eMatFalloff3ds:
    case eMatReflectBlur3ds:
    case eMatSelfIllum3ds:
    case eAmbientNode3ds:
    case eObjectNode3ds:
    case eCameraNode3ds:
    case eTargetNode3ds:
    case eOmniNode3ds:
    case eSpotTargetNode3ds:
    case eSpotNode3ds: return Layout3ds::eChildren;
    case eGradientBackground3ds: return fixed(4);
    case eLight3ds: return fixed(12);
    case eSpotlight3ds: return fixed(20);
    case eCamera3ds: return fixed(32);
    case eNamedObject3ds:
    {
        // The own part is the name with its terminator, so its size varies: "Box" takes 4 bytes
        // and the sub-chunks begin at the fifth.
        ChunkReader3ds in(data, size);
        char name[eObjectNameLength3ds + 1];
        in.String(name);
        tooLong = in.tooLong;
        header = in.Position();
        return in.ok ? Layout3ds::eChildren : Layout3ds::eError;
    }
    case eFaceList3ds:
    {
        ChunkReader3ds in(data, size);
        const uint16_t count = in.U16();
        // After the two-byte count come 8 bytes per face, the four 16-bit numbers of face3ds. For
        // 12 faces the sub-chunks begin 2 + 96 = 98 bytes in. A count that does not fit makes Skip
        // fail, and Parse then reports it.
        in.Skip(size_t(count) * 8);
        header = in.Position();
        return in.ok ? Layout3ds::eChildren : Layout3ds::eError;
    }
    // An id that is not known is kept as raw bytes, sub-chunks included, so writing the database
    // puts it back with its contents unchanged.
    default: return Layout3ds::eLeaf;
    }
}

class Parser3ds
{
public:
    // Keeps references to both, so the bytes must outlive the parser.
    Parser3ds(YToolkit3ds& kit, const std::vector<uint8_t>& bytes) : m_kit(kit), m_bytes(bytes) {}

    // The file's root chunk; null after an error.
    std::unique_ptr<chunk3ds> ParseRoot() { return Parse(0, SIZE_MAX, nullptr, 0); }

private:
    // The chunk at offset at, inside parent (null for the root), which must end by end: the parent's
    // end, which lies past the end of the bytes when the file is cut inside the parent. A cut file is
    // blamed on the innermost chunk the cut falls in. Null after an error.
    std::unique_ptr<chunk3ds> Parse(size_t at, size_t end, const chunk3ds* parent, int depth)
    {
        const size_t size = m_bytes.size();
        const uint8_t* p = m_bytes.data() + at;
        // The bytes that can really be read, up to the parent's end or the end of the file,
        // whichever is nearer. The subtraction cannot wrap: a chunk that reaches past the file
        // does not parse successfully, so no sibling starts beyond it.
        const size_t there = std::min(end, size) - at;
        if (there < 6)
        {
            const uint16_t id = there >= 2 ? uint16_t(p[0] | p[1] << 8) : 0;
            // Only a sub-chunk can be short of its header: the root has the file's six bytes or more.
            // Bytes left over before the parent's end are no chunk: only the parent is named.
            if (end <= size || !parent)
                return Error(eReadFailed3ds,
                             "Chunk header cut short at offset " + std::to_string(at) +
                                 (parent ? ChunkContext3ds(0, parent->id, parent->offset) : ""));
            // The file ends exactly between two sub-chunks: there is no byte of a next one to
            // name, so the parent is reported as cut.
            if (there == 0) return CutShort(*parent);
            return Error(eReadFailed3ds,
                         (there >= 2 ? "Chunk " + Hex3ds(id) : std::string("Chunk header")) + " at offset " +
                             std::to_string(at) + ": header cut short by the end of the file at offset " +
                             std::to_string(size) + ChunkContext3ds(id, parent->id, parent->offset));
        }
        auto chunk = std::make_unique<chunk3ds>(uint16_t(p[0] | p[1] << 8));
        // Each byte is widened before the shift; as a plain int, a top byte of 0x80 or more
        // shifted by 24 would run into the sign bit.
        chunk->length = uint32_t(p[2]) | uint32_t(p[3]) << 8 | uint32_t(p[4]) << 16 | uint32_t(p[5]) << 24;
        // Every chunk lies inside the root, whose length is 32 bits: offsets fit.
        chunk->offset = uint32_t(at);
        if (parent)
        {
            chunk->parentId = parent->id;
            chunk->parentOffset = parent->offset;
        }
        const std::string length = std::to_string(chunk->length);
        // The stored length includes the 6-byte header. A smaller one must be refused, because the
        // loop over the sub-chunks advances by this length and would stand still at 0.
        if (chunk->length < 6)
            return Fail(eReadFailed3ds, *chunk, ": length " + length + " is shorter than a chunk header");
        // For the root, end is SIZE_MAX and this test does not trip; a root longer than the file
        // is caught as a cut below.
        if (chunk->length > end - at)
            return Fail(eReadFailed3ds, *chunk,
                        ": length " + length + " runs past its parent, which ends at offset " +
                            std::to_string(end));
        if (depth > kMaxDepth3ds)
            return Fail(eReadFailed3ds, *chunk,
                        ": chunks nested too deep (more than " + std::to_string(kMaxDepth3ds) + " levels)");
        const size_t dataAt = at + 6, chunkEnd = at + chunk->length;
        const bool cut = chunkEnd > size;
        const size_t dataEnd = std::min(chunkEnd, size);
        size_t header = 0;
        bool tooLong = false;
        const Layout3ds layout = ChunkLayout3ds(chunk->id, p + 6, dataEnd - dataAt, header, tooLong);
        // Sub-chunks of a cut chunk are read up to the cut, which one of them holds.
        if (cut && layout != Layout3ds::eChildren) return CutShort(*chunk);
        // With at least two bytes the face count itself could be read, so the message can name it
        // and compare it with the room left after it.
        if (layout == Layout3ds::eError && chunk->id == eFaceList3ds && dataEnd - dataAt >= 2)
            return Fail(eReadFailed3ds, *chunk,
                        CountFault3ds(size_t(p[6] | p[7] << 8), 8, dataEnd - dataAt - 2));
        if (layout == Layout3ds::eError)
            return Fail(tooLong ? eStringTooLong3ds : eReadFailed3ds, *chunk,
                        tooLong ? ": name too long" : ": data cut short");
        if (layout == Layout3ds::eLeaf) header = dataEnd - dataAt;
        // Only the chunk's own bytes are copied here. The rest lives in the children, and keeping
        // it twice would write it twice.
        chunk->data.assign(p + 6, p + 6 + header);
        // Sub-chunks must fill the parent exactly: fewer than six bytes left at the end are an
        // error. They are appended in file order, without the ranking of Add.
        if (layout == Layout3ds::eChildren)
            for (size_t next = dataAt + header; next < chunkEnd;)
            {
                std::unique_ptr<chunk3ds> child = Parse(next, chunkEnd, chunk.get(), depth + 1);
                if (!child) return nullptr;
                // The length is read before the next line moves the child away.
                next += child->length;
                chunk->children.push_back(std::move(child));
            }
        return chunk;
    }

    // Returns a null chunk so that a caller can report and give up in one statement; the null then
    // passes up through each level of Parse.
    std::unique_ptr<chunk3ds> Error(int id, const std::string& text)
    {
        m_kit.Fail(id, text);
        return nullptr;
    }

    std::unique_ptr<chunk3ds> Fail(int id, const chunk3ds& chunk, const std::string& cause)
    {
        ChunkFail3ds(m_kit, id, chunk, cause);
        return nullptr;
    }

    // The end is summed in 64 bits, since an offset and a 32-bit length together can exceed 32
    // bits.
    std::unique_ptr<chunk3ds> CutShort(const chunk3ds& chunk)
    {
        return Fail(eReadFailed3ds, chunk,
                    ": cut short by the end of the file at offset " + std::to_string(m_bytes.size()) +
                        ", its length " + std::to_string(chunk.length) + " runs to offset " +
                        std::to_string(uint64_t(chunk.offset) + chunk.length));
    }

    YToolkit3ds& m_kit;
    const std::vector<uint8_t>& m_bytes;
};

// Parent names from the parent identifiers of the node headers. Without an identifier on every node
// the nodes count 0, 1, 2 ... in file order (the ambient node takes no number).
void NameParents3ds(database3ds* database)
{
    chunk3ds* keyframes = Keyframes3ds(database, false);
    if (!keyframes) return;
    std::vector<chunk3ds*> nodes;
    // One node without an identifier switches all nodes to counting, because stored and counted
    // numbers mixed together could clash.
    bool allNumbered = true;
    for (const auto& child : keyframes->children)
        if (IsNode3ds(child->id))
        {
            nodes.push_back(child.get());
            const chunk3ds* id = child->Find(eNodeId3ds);
            if (!id || id->data.size() < 2) allNumbered = false;
        }
    std::unordered_map<int, chunk3ds*> byId;
    int counter = 0;
    for (chunk3ds* node : nodes)
    {
        int id;
        if (allNumbered)
        {
            ChunkReader3ds in(*node->Find(eNodeId3ds));
            id = in.I16();
        }
        else
            id = node->id == eAmbientNode3ds ? -1 : counter++;
        byId.emplace(id, node);
    }
    // A second pass, because a node may name a parent that comes later in the file. The parent is
    // kept as a name, since numbers change when nodes are added or removed before writing.
    for (chunk3ds* node : nodes)
    {
        node->parentName.clear();
        const chunk3ds* header = node->Find(eNodeHeader3ds);
        if (!header) continue;
        ChunkReader3ds in(*header);
        char name[eObjectNameLength3ds + 1];
        in.String(name);
        in.U16();
        in.U16();
        const int parent = in.I16();
        // -1 means no parent. A header too short to hold the field is passed over without an
        // error, and the node then has no parent.
        if (!in.ok || parent == -1) continue;
        const auto found = byId.find(parent);
        // An unknown number or a node that names itself also leaves the parent name empty.
        if (found != byId.end() && found->second != node) node->parentName = NodeFullName3ds(*found->second);
    }
}

bool ReadAll3ds(FILE* input, std::vector<uint8_t>& bytes)
{
    // Starts from the beginning each time, so the same open file can be read into a database more
    // than once.
    if (std::fseek(input, 0, SEEK_SET) != 0) return false;
    // The size is only a hint to avoid repeated growth. The loop below reads to the end of the
    // file whatever the size says.
    struct stat st;
    if (fstat(fileno(input), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        bytes.reserve(size_t(st.st_size));
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, input)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    // fread gives 0 both at the end and on an error; ferror tells the two apart.
    return !std::ferror(input);
}
} // namespace

void YToolkit3ds::InitDatabase3ds(database3ds** database)
{
    if (!database) return Fail(eBadArgument3ds, "InitDatabase3ds needs a database pointer");
    try
    {
        // An existing database is emptied and reused, so the caller's pointer must be null or
        // valid on entry, not uninitialised.
        if (*database)
            (*database)->Reset(nullptr);
        else
            *database = new database3ds();
    }
    catch (const std::bad_alloc&)
    {
        Fail(eOutOfMemory3ds, "Not enough memory making a database");
    }
}

void YToolkit3ds::CreateDatabase3ds(file3ds* file, database3ds* database)
{
    if (!file || file->m_writing || !file->m_input)
        return Fail(eReadFailed3ds, "CreateDatabase3ds needs a file opened for reading");
    if (!database) return Fail(eBadArgument3ds, "CreateDatabase3ds needs a database");
    try
    {
        // The old content goes first, so a read that fails leaves an empty database and not the
        // previous scene.
        database->Reset(nullptr);
        std::vector<uint8_t> bytes;
        if (!ReadAll3ds(file->m_input, bytes))
            return Fail(eReadFailed3ds, "Cannot read " + file->m_name + ": " + YSystemErrorText(errno));
        if (bytes.size() < 6)
            return Fail(eReadFailed3ds, file->m_name + " is shorter than a chunk header (" +
                                            std::to_string(bytes.size()) + " bytes at offset 0)");
        // Any other root is no scene, material or project file: the database stays empty.
        if (!IsRoot3ds(uint16_t(bytes[0] | bytes[1] << 8))) return;
        Parser3ds parser(*this, bytes);
        std::unique_ptr<chunk3ds> root = parser.ParseRoot();
        if (!root) return;
        // The tree is handed over only when it has parsed completely. NameParents3ds comes after
        // this because it finds the nodes through the database's root.
        database->Reset(std::move(root));
        NameParents3ds(database);
    }
    catch (const std::bad_alloc&)
    {
        database->Reset(nullptr);
        Fail(eOutOfMemory3ds, "Not enough memory reading " + file->m_name);
    }
}

void YToolkit3ds::CreateNewDatabase3ds(database3ds* database, int kind)
{
    if (!database) return Fail(eBadArgument3ds, "CreateNewDatabase3ds needs a database");
    uint16_t root;
    switch (kind)
    {
    case eSceneDatabase3ds: root = eSceneFile3ds; break;
    case eProjectDatabase3ds: root = eProjectFile3ds; break;
    case eMaterialDatabase3ds: root = eMaterialFile3ds; break;
    default: return Fail(eBadArgument3ds, "Unknown database kind " + std::to_string(kind));
    }
    try
    {
        // The new root is made before Reset runs, so if memory runs out the database keeps what it
        // had.
        database->Reset(std::make_unique<chunk3ds>(root));
    }
    catch (const std::bad_alloc&)
    {
        Fail(eOutOfMemory3ds, "Not enough memory making a database");
    }
}

void YToolkit3ds::ReleaseDatabase3ds(database3ds** database)
{
    if (!database) return;
    delete *database;
    *database = nullptr;
}

// ---- writing

namespace
{
// The release chunks, and a keyframe section with its header (revision 5) when missing.
void PrepareScene3ds(database3ds* database)
{
    chunk3ds* root = database->root.get();
    chunk3ds* release = root->Find(eFileRelease3ds);
    if (!release) release = root->Add(eFileRelease3ds);
    release->data.clear();
    // The data was cleared because the writer appends; the chunk ends up as the four bytes 03 00
    // 00 00.
    ChunkWriter3ds(*release).U32(3);
    // With create set this gives a section, since the caller has already checked that the root is
    // a scene or project.
    chunk3ds* meshData = MeshData3ds(database, true);
    chunk3ds* meshRelease = meshData->Find(eMeshRelease3ds);
    if (!meshRelease) meshRelease = meshData->Add(eMeshRelease3ds);
    meshRelease->data.clear();
    ChunkWriter3ds(*meshRelease).U32(3);
    chunk3ds* keyframes = Keyframes3ds(database, true);
    chunk3ds* header = keyframes->Find(eKeyframeHeader3ds);
    // A header without room for the two revision bytes is rebuilt whole. The new one has 7 bytes:
    // the revision 05 00, the single zero of an empty name, and 30 as four bytes.
    if (!header || header->data.size() < 2)
    {
        if (!header) header = keyframes->Add(eKeyframeHeader3ds);
        header->data.clear();
        ChunkWriter3ds out(*header);
        out.I16(5);
        out.String("", 0);
        out.I32(30);
    }
    else
    {
        // Only the two revision bytes are replaced, so the name and the rest of an existing header
        // survive.
        header->data[0] = 5;
        header->data[1] = 0;
    }
}

// Numbers the keyframe nodes in file order and points each header's parent field at the node its
// parent name names. Target nodes carry their light's or camera's name, so they are never taken for
// a parent: the light or camera is.
void NumberNodes3ds(database3ds* database)
{
    chunk3ds* keyframes = Keyframes3ds(database, false);
    if (!keyframes) return;
    std::unordered_map<std::string, int> idByName;
    std::vector<std::pair<chunk3ds*, int>> nodes;
    int counter = 0;
    for (const auto& child : keyframes->children)
    {
        chunk3ds* node = child.get();
        if (!IsNode3ds(node->id)) continue;
        const int id = node->id == eAmbientNode3ds ? -1 : counter++;
        chunk3ds* idChunk = node->Find(eNodeId3ds);
        if (!idChunk)
        {
            // Inserted at the front by hand: eNodeId3ds has rank 0, so Add would put it behind the
            // node's other chunks.
            node->children.insert(node->children.begin(), std::make_unique<chunk3ds>(eNodeId3ds));
            idChunk = node->children.front().get();
        }
        idChunk->data.clear();
        ChunkWriter3ds(*idChunk).I16(int16_t(id));
        nodes.emplace_back(node, id);
        // The first node with a given full name keeps the entry. An ambient node, whose id is -1,
        // is left out as well.
        if (id >= 0 && node->id != eTargetNode3ds && node->id != eSpotTargetNode3ds)
            idByName.emplace(NodeFullName3ds(*node), id);
    }
    // The parents are resolved in a second pass, when the numbers of all nodes are known,
    // including those that come later.
    for (auto& [node, id] : nodes)
    {
        chunk3ds* header = node->Find(eNodeHeader3ds);
        if (!header) continue;
        ChunkReader3ds in(*header);
        char name[eObjectNameLength3ds + 1];
        in.String(name);
        // Steps over the two 16-bit flag words between the name and the parent field. For "Box01"
        // the name takes 6 bytes, so the parent number sits in bytes 10 and 11.
        in.Skip(4);
        if (!in.Has(2)) continue;
        int parent = -1;
        if (!node->parentName.empty())
        {
            const auto found = idByName.find(node->parentName);
            // A parent name that matches nothing, or only the node itself, is written as -1, no
            // parent.
            if (found != idByName.end() && found->second != id) parent = found->second;
        }
        // The field is overwritten in place so that the header's other bytes stay as they were. -1
        // becomes FF FF.
        header->data[in.Position()] = uint8_t(parent);
        header->data[in.Position() + 1] = uint8_t(uint16_t(parent) >> 8);
    }
}

// True lengths of the tree, put in place of the stored ones; false past 4 GB.
bool Measure3ds(chunk3ds& chunk, uint64_t& length)
{
    // A chunk with 4 bytes of its own and one child of 10 measures 6 + 4 + 10 = 20. The sum is
    // kept in 64 bits so that a total beyond the 32-bit length field is noticed instead of
    // wrapping. Children are measured first, since a parent's length depends on theirs.
    length = 6 + chunk.data.size();
    for (const auto& child : chunk.children)
    {
        uint64_t part;
        if (!Measure3ds(*child, part)) return false;
        length += part;
    }
    if (length > UINT32_MAX) return false;
    chunk.length = uint32_t(length);
    return true;
}

class Output3ds
{
public:
    Output3ds(YFileReplacer& file, uint64_t total) : m_file(file) { m_buffer.reserve(size_t(std::min<uint64_t>(total, kSize))); }
    void Write(const chunk3ds& chunk)
    {
        // The six header bytes go straight into the buffer, which may then exceed kSize by that
        // much; the Put that follows flushes it, even for a chunk without data.
        ChunkWriter3ds out(m_buffer);
        out.U16(chunk.id);
        out.U32(chunk.length);
        Put(chunk.data.data(), chunk.data.size());
        // The children follow the chunk's own data, each with its header, and rely on the lengths
        // Measure3ds has stored.
        for (const auto& child : chunk.children)
            Write(*child);
    }
    bool Finish()
    {
        // Sends out the last partly filled buffer. Write errors are not checked on the way; the
        // file's state is asked once, here.
        Flush();
        return m_file.IsOK();
    }

private:
    static constexpr size_t kSize = 1 << 20;
    void Put(const uint8_t* bytes, size_t count)
    {
        // The buffer already holds this chunk's header, so a block of kSize or more leads to a
        // flush first. The direct write below therefore keeps the bytes in order.
        if (m_buffer.size() + count > kSize) Flush();
        if (count >= kSize)
            m_file.Write(bytes, count);
        else
            m_buffer.insert(m_buffer.end(), bytes, bytes + count);
    }
    void Flush()
    {
        m_file.Write(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
    }
    YFileReplacer& m_file;
    std::vector<uint8_t> m_buffer;
};
} // namespace

void YToolkit3ds::WriteDatabase3ds(file3ds* file, database3ds* database)
{
    if (!file || !file->m_writing) return Fail(eWriteFailed3ds, "WriteDatabase3ds needs a file opened for writing");
    if (!database || !database->root) return Fail(eWrongDatabase3ds, "WriteDatabase3ds needs a database with a root");
    try
    {
        if (IsSceneRoot3ds(database))
        {
            // These steps change the database itself, and they must come before Measure3ds,
            // because they can add chunks and so alter the lengths.
            PrepareScene3ds(database);
            NumberNodes3ds(database);
            // The tree may have gained sections, so the cached lists are dropped and built again
            // when next asked for.
            database->lists = database3ds::Lists();
        }
        uint64_t length;
        if (!Measure3ds(*database->root, length))
            return Fail(eWriteFailed3ds, "The database is too large for a 3DS file");
        Output3ds out(file->m_output, length);
        out.Write(*database->root);
        if (!out.Finish())
            return Fail(eWriteFailed3ds, YFileWriteErrorText(file->m_name.c_str(), file->m_output.GetError()).ToChars());
        // Set only after all bytes went out without an error. CloseFile3ds needs it to rename the
        // new file over the target, so the target does not change until the file is closed.
        file->m_written = true;
    }
    catch (const std::bad_alloc&)
    {
        Fail(eOutOfMemory3ds, "Not enough memory writing " + file->m_name);
    }
}

} // namespace ryxsdk_600
