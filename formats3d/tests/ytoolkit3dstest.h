// Test helpers of the 3DS chunk layer: a builder of chunk bytes, a walker that lists the chunks of a
// file (checking that every length is exact), files in a private folder, and a pass that reads every
// record of a database. Free of GoogleTest, so the fuzz target shares the pass.
#pragma once

#include "formats3d/ytoolkit3ds.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace ftest3ds
{
using Bytes = std::vector<unsigned char>;

// ---- bytes

inline Bytes U8(unsigned v)
{
    // The cast keeps the low 8 bits, so 0x1FF becomes FF.
    return {static_cast<unsigned char>(v)};
}
// Low byte first, whatever the byte order of the machine: U16(0x1234) gives 34 12. Bits above the
// sixteenth are dropped.
inline Bytes U16(unsigned v)
{
    return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
}
// Low byte first, as in U16: U32(0x01020304) gives 04 03 02 01.
inline Bytes U32(uint32_t v)
{
    return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v >> 16),
            static_cast<unsigned char>(v >> 24)};
}
inline Bytes F32(float f)
{
    uint32_t bits;
    // Copies the bit pattern, because reading a float through an integer pointer is undefined in
    // C++. F32(1.0f) has the bits 0x3F800000 and so gives 00 00 80 3F.
    std::memcpy(&bits, &f, 4);
    return U32(bits);
}
// The text and its NUL.
inline Bytes Str(const std::string& text)
{
    Bytes b(text.begin(), text.end());
    b.push_back(0);
    return b;
}
inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A chunk to encode: its data, then its sub-chunks.
struct Chunk
{
    // Not explicit, and with defaults for data and children, so that tests can write nested chunks
    // as plain braces. The arguments are taken by value and moved, which spares a copy of whole
    // subtrees given as temporaries.
    Chunk(uint16_t chunkId, Bytes chunkData = {}, std::vector<Chunk> chunkChildren = {})
        : id(chunkId), data(std::move(chunkData)), children(std::move(chunkChildren))
    {
    }
    uint16_t id;
    Bytes data;
    std::vector<Chunk> children;
};

// Works from the leaves up: the length stands before the body, so the children must be encoded
// before the header can be made.
inline Bytes Encode(const Chunk& chunk)
{
    Bytes body = chunk.data;
    for (const Chunk& child : chunk.children)
    {
        const Bytes b = Encode(child);
        body.insert(body.end(), b.begin(), b.end());
    }
    // The length counts the 2 bytes of the id and its own 4 as well as the body. A leaf with two
    // data bytes has length 8, and an empty chunk has 6.
    return Cat({U16(chunk.id), U32(uint32_t(body.size() + 6)), body});
}

// ---- listing a file

// Chunks that hold sub-chunks, with the bytes of their own data before them.
inline bool ContainerHeader(uint16_t id, const unsigned char* data, size_t size, size_t& header)
{
    // Here data and size describe the payload after the 6-byte chunk header. The result says
    // whether to look for sub-chunks, and header says how many payload bytes to skip first; it is
    // 0 for a leaf too.
    header = 0;
    switch (id)
    {
    case 0x4D4D: case 0x3DAA: case 0xC23D: case 0x3D3D: case 0xB000: case 0xAFFF: case 0x2100: case 0x1200:
    case 0x4100: case 0xA010: case 0xA020: case 0xA030: case 0xA040: case 0xA041: case 0xA042: case 0xA050:
    case 0xA052: case 0xA053: case 0xA084: case 0xA200: case 0xA33E: case 0xA33A: case 0xA340: case 0xA210:
    case 0xA342: case 0xA230: case 0xA344: case 0xA204: case 0xA348: case 0xA33C: case 0xA346: case 0xA33D:
    case 0xA34A: case 0xA220: case 0xA34C: case 0xB001: case 0xB002: case 0xB003: case 0xB004: case 0xB005:
    case 0xB006: case 0xB007:
        return true;
    // For these kinds the skip is fixed and is not compared with size here. The walker does that
    // before it descends.
    case 0x1300: header = 4; return true;
    case 0x4600: header = 12; return true;
    case 0x4610: header = 20; return true;
    case 0x4700: header = 32; return true;
    case 0x4000:
        // A name and its NUL come first, so "Box" skips 4 bytes. strnlen stops at size; without a
        // NUL in the payload the result is size + 1, which the walker rejects as too long.
        header = strnlen(reinterpret_cast<const char*>(data), size) + 1;
        return true;
    case 0x4120:
        // A 16-bit count, low byte first, is followed by 8 bytes for each entry: a count of 2
        // skips 2 + 16 = 18 bytes. A payload too short for the count is skipped whole, leaving no
        // sub-chunks.
        header = size >= 2 ? 2 + 8 * size_t(data[0] | data[1] << 8) : size;
        return true;
    default: return false;
    }
}

// One chunk as found in the file. The length is the stored one, including the 6 header bytes, and
// the offset points at the chunk's id, counted from the start of the file. Top-level chunks have
// depth 0.
struct Listed
{
    int depth;
    uint16_t id;
    uint32_t length;
    size_t offset;
};

// Every chunk in file order; exact is false when a chunk's sub-chunks do not end at its end.
inline std::vector<Listed> List(const Bytes& file, bool& exact)
{
    std::vector<Listed> out;
    exact = true;
    // The references let the recursive calls fill one list and one flag. The flag is set to false
    // on a fault and never back to true by a deeper or later call.
    struct Walker
    {
        const Bytes& f;
        std::vector<Listed>& out;
        bool& exact;
        // Walks the chunks that lie one after another from at up to, but not including, end. A
        // return on a bad chunk ends this level alone; the level above goes on with its next
        // chunk, whose place it knows from the parent's length.
        void Walk(size_t at, size_t end, int depth)
        {
            while (at < end)
            {
                // Fewer than 6 bytes cannot hold an id and a length, so they are left-over bytes
                // inside the parent or at the end of the file.
                if (end - at < 6) { exact = false; return; }
                const uint16_t id = uint16_t(f[at] | f[at + 1] << 8);
                const uint32_t length = uint32_t(f[at + 2]) | uint32_t(f[at + 3]) << 8 | uint32_t(f[at + 4]) << 16 |
                                        uint32_t(f[at + 5]) << 24;
                // A length under 6 would not even cover the header, and 0 would keep the loop on
                // the same spot for ever. The upper check compares with the bytes left instead of
                // adding to at, so a huge length cannot overflow.
                if (length < 6 || length > end - at) { exact = false; return; }
                // Added before the descent, so a parent stands ahead of its sub-chunks, in file
                // order.
                out.push_back({depth, id, length, at});
                size_t header;
                if (ContainerHeader(id, f.data() + at + 6, length - 6, header))
                {
                    // Without this check, a header longer than the payload would start the inner
                    // walk past the chunk's end.
                    if (header > length - 6) { exact = false; return; }
                    Walk(at + 6 + header, at + length, depth + 1);
                }
                at += length;
            }
        }
    };
    Walker{file, out, exact}.Walk(0, file.size(), 0);
    return out;
}

// "depth:id" of every chunk, for comparing orders ("0:4D4D 1:0002 ...").
inline std::string Outline(const Bytes& file)
{
    // Left unset because List assigns it before anything else; it is read again once the loop is
    // done.
    bool exact;
    std::string text;
    for (const Listed& c : List(file, exact))
    {
        char item[16];
        // The buffer holds a space, nine digits of depth, the colon, four hex digits and the NUL,
        // which is 16 bytes. snprintf would cut a longer item instead of running over.
        std::snprintf(item, sizeof item, "%s%d:%04X", text.empty() ? "" : " ", c.depth, c.id);
        text += item;
    }
    return exact ? text : text + " (inexact)";
}

// ---- files

inline Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, since the stream iterator is then at its
    // end from the start. The round brackets matter: they select the constructor that takes a
    // range.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A new file each time: truncating one in place makes some file systems flush it to disk on close.
inline void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::error_code ignored;
    // The error code overload does not throw, and a file that is not there yet is no error to it.
    std::filesystem::remove(path, ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A private folder removed when the object goes.
class Folder
{
public:
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ryx3ds.XXXXXX").string();
        // mkdtemp replaces the six X in place and creates the folder, so pattern must be a
        // writable string. If it fails, m_path stays empty and marks that there is nothing to
        // remove.
        if (mkdtemp(pattern.data())) m_path = pattern;
    }
    ~Folder()
    {
        std::error_code ignored;
        // The error code form keeps the destructor from throwing when something in the folder
        // cannot be deleted.
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would own the same folder, and the first of the two to go would delete it under the
    // other.
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const std::string& Path() const { return m_path; }
    std::string Path(const std::string& name) const { return m_path + "/" + name; }
    // Counts the entries directly in the folder, subfolders included but not their contents. The
    // iterator throws if the folder cannot be opened.
    size_t Count() const
    {
        size_t n = 0;
        for (auto it = std::filesystem::directory_iterator(m_path); it != std::filesystem::directory_iterator(); ++it)
            ++n;
        return n;
    }

private:
    std::string m_path;
};

// A file in memory that its path opens again: a damage sweep rewrites it for each copy, costing reads,
// not file creation or disk.
class MemoryInput
{
public:
    // m_fd is declared before m_path and so is initialised first, which the path needs since it
    // contains the number. The path works only inside this process and while the descriptor is
    // open.
    MemoryInput() : m_fd(memfd_create("input3ds", MFD_CLOEXEC)), m_path("/proc/self/fd/" + std::to_string(m_fd)) {}
    ~MemoryInput()
    {
        if (m_fd >= 0) close(m_fd);
    }
    // Two objects with the same descriptor would close it twice, the second time perhaps hitting a
    // file opened since.
    MemoryInput(const MemoryInput&) = delete;
    MemoryInput& operator=(const MemoryInput&) = delete;
    bool IsOpen() const { return m_fd >= 0; }
    const std::string& Path() const { return m_path; }
    bool Write(const Bytes& bytes)
    {
        // Cutting to zero first means that shorter data leaves no tail of the previous copy.
        // pwrite at offset 0 does not depend on the file position. A partial write counts as
        // failure.
        return ftruncate(m_fd, 0) == 0 && pwrite(m_fd, bytes.data(), bytes.size(), 0) == ssize_t(bytes.size());
    }

private:
    int m_fd;
    std::string m_path;
};

// Writes a database to a file and gives what went out (empty after a failure).
inline Bytes WriteDatabase(ryxsdk_600::YToolkit3ds& kit, ryxsdk_600::database3ds* database, const std::string& path)
{
    ryxsdk_600::file3ds* file = kit.OpenFile3ds(path.c_str(), "wb");
    kit.WriteDatabase3ds(file, database);
    // Closed before the file is read back, so that nothing still buffered is missing from the
    // bytes returned.
    kit.CloseFile3ds(file);
    // The error is asked for once, after the three calls. An error the toolkit already had on
    // entry gives an empty result too.
    return kit.HasError() ? Bytes() : ReadBytes(path);
}

// Reads a file into a new database (the caller releases it).
inline ryxsdk_600::database3ds* ReadDatabase(ryxsdk_600::YToolkit3ds& kit, const std::string& path)
{
    ryxsdk_600::database3ds* database = nullptr;
    // Init makes the empty database that CreateDatabase3ds then fills from the file. It is
    // returned after an error as well, so callers check HasError themselves.
    kit.InitDatabase3ds(&database);
    ryxsdk_600::file3ds* file = kit.OpenFile3ds(path.c_str(), "rb");
    kit.CreateDatabase3ds(file, database);
    kit.CloseFile3ds(file);
    return database;
}

// Runs every count and Get operation over a database and releases what it got; gives the number of
// records handed out. Stops at the first error, as the toolkit's callers do.
inline int GetEverything(ryxsdk_600::YToolkit3ds& kit, ryxsdk_600::database3ds* database)
{
    using namespace ryxsdk_600;
    int records = 0;
    // Fetches and releases the records of one kind, one at a time. The error test in the loop
    // stops it at the first failure, and later kinds are then not entered at all.
    auto each = [&](uint32_t count, auto get, auto release)
    {
        for (uint32_t i = 0; i < count && !kit.HasError(); ++i)
        {
            // decltype does not run the release call; it just takes its return type. That is why
            // each release lambda returns its pointer: it names the record type for this line.
            decltype(release(nullptr)) record = nullptr;
            get(i, &record);
            // A Get may leave the pointer null, and such a record is not counted. The release
            // follows even when the Get has set an error, so a partly filled record is handed
            // back.
            if (record) ++records;
            release(record);
        }
    };
    // The three single records up to the keyframe settings are fetched but not added to the count.
    // For the sample scene, the kinds below give 1 + 2 + 1 + 1 + 1 + 3 + 1 + 1 + 1 = 12.
    meshset3ds* set = nullptr;
    kit.InitMeshSet3ds(&set);
    kit.GetMeshSet3ds(database, &set);
    kit.ReleaseMeshSet3ds(&set);
    background3ds* background = nullptr;
    kit.GetBackground3ds(database, &background);
    kit.ReleaseBackground3ds(&background);
    kfsettings3ds* settings = nullptr;
    kit.GetKfSets3ds(database, &settings);
    kit.ReleaseKfSets3ds(&settings);
    each(kit.GetMeshCount3ds(database), [&](uint32_t i, mesh3ds** r) { kit.GetMeshByIndex3ds(database, i, r); },
         [&](mesh3ds* r) { kit.RelMeshObj3ds(&r); return r; });
    each(kit.GetMaterialCount3ds(database),
         [&](uint32_t i, material3ds** r) { kit.GetMaterialByIndex3ds(database, i, r); },
         [&](material3ds* r) { kit.ReleaseMaterial3ds(&r); return r; });
    each(kit.GetOmnilightCount3ds(database),
         [&](uint32_t i, light3ds** r) { kit.GetOmnilightByIndex3ds(database, i, r); },
         [&](light3ds* r) { kit.ReleaseLight3ds(&r); return r; });
    each(kit.GetSpotlightCount3ds(database),
         [&](uint32_t i, light3ds** r) { kit.GetSpotlightByIndex3ds(database, i, r); },
         [&](light3ds* r) { kit.ReleaseLight3ds(&r); return r; });
    each(kit.GetCameraCount3ds(database), [&](uint32_t i, camera3ds** r) { kit.GetCameraByIndex3ds(database, i, r); },
         [&](camera3ds* r) { kit.ReleaseCamera3ds(&r); return r; });
    each(kit.GetObjectNodeCount3ds(database),
         [&](uint32_t i, objectmotion3ds** r) { kit.GetObjectMotionByIndex3ds(database, i, r); },
         [&](objectmotion3ds* r) { kit.ReleaseObjectMotion3ds(&r); return r; });
    each(kit.GetOmnilightNodeCount3ds(database),
         [&](uint32_t i, omnimotion3ds** r) { kit.GetOmnilightMotionByIndex3ds(database, i, r); },
         [&](omnimotion3ds* r) { kit.ReleaseOmnilightMotion3ds(&r); return r; });
    each(kit.GetSpotlightNodeCount3ds(database),
         [&](uint32_t i, spotmotion3ds** r) { kit.GetSpotlightMotionByIndex3ds(database, i, r); },
         [&](spotmotion3ds* r) { kit.ReleaseSpotlightMotion3ds(&r); return r; });
    each(kit.GetCameraNodeCount3ds(database),
         [&](uint32_t i, cameramotion3ds** r) { kit.GetCameraMotionByIndex3ds(database, i, r); },
         [&](cameramotion3ds* r) { kit.ReleaseCameraMotion3ds(&r); return r; });
    return records;
}

// ---- a scene with every record kind

inline ryxsdk_600::keyheader3ds Key(uint32_t frame, uint16_t flags = 0, float tension = 0, float bias = 0)
{
    // Continuity and the two easing values are not parameters; a caller that needs them sets them
    // on the key afterwards.
    ryxsdk_600::keyheader3ds key;
    key.frame = frame;
    key.splineFlags = flags;
    key.tension = tension;
    key.bias = bias;
    return key;
}

// Puts into a new scene database: mesh-data settings, background, two materials (every map of the
// first filled), a two-face mesh with groups and smoothing, an omni and a spot light, a camera, a
// dummy node with a mesh under it and an instance of that mesh, light and camera nodes, settings.
inline void PutSampleScene(ryxsdk_600::YToolkit3ds& kit, ryxsdk_600::database3ds* database)
{
    using namespace ryxsdk_600;
    meshset3ds* set = nullptr;
    kit.InitMeshSet3ds(&set);
    set->masterScale = 2.0f;
    set->ambientLight = {0.25f, 0.5f, 0.75f};
    set->shadowMapSize = 500;
    set->rayTraceBias = 3.0f;
    kit.PutMeshSet3ds(database, set);
    kit.ReleaseMeshSet3ds(&set);

    background3ds* background = nullptr;
    kit.InitBackground3ds(&background);
    SetName3ds(background->bitmap, "sky.tga");
    background->solid = {0.125f, 0.25f, 0.5f};
    background->gradientMidpoint = 0.4f;
    background->gradientTop = {1, 0, 0};
    background->gradientMiddle = {0, 1, 0};
    background->gradientBottom = {0, 0, 1};
    background->inUse = eBackgroundSolid3ds;
    kit.PutBackground3ds(database, background);
    kit.ReleaseBackground3ds(&background);

    material3ds* material = nullptr;
    kit.InitMaterial3ds(&material);
    SetName3ds(material->name, "Brick");
    // Colours that show the 8-bit rule: 0.2 x 255 is a whole 51, while 0.5 and 0.9 end in a half
    // and are cut.
    material->ambient = {0.2f, 0.2f, 0.2f};
    material->diffuse = {1.0f, 0.5f, 0.0f};
    material->specular = {0.9f, 0.9f, 0.9f};
    material->shininess = 0.5f;
    material->shininessStrength = 0.25f;
    material->transparency = 0.3f;
    // The negative sign stands for the inward direction.
    material->transparencyFalloff = -0.4f;
    material->reflectionBlur = 0.2f;
    material->selfIllumination = 0.1f;
    material->twoSided = 1;
    material->wireSize = 2.0f;
    material->shading = 2;
    material->soften = 1;
    material->bumpPercent = 50;
    material->useAutoReflection = 1;
    material->autoReflectionFlatMirror = 1;
    material->autoReflectionSize = 256;
    for (int k = 0; k < eMaterialMapCount3ds; ++k)
    {
        map3ds& map = material->maps[k];
        // The index goes into the name so that the tests can tell the maps apart.
        SetName3ds(map.fileName, ("map" + std::to_string(k) + ".tga").c_str());
        map.strength = 0.75f;
    }
    map3ds& texture = material->maps[eTextureMap3ds];
    texture.tiling = eDecal3ds;
    texture.uScale = 2.0f;
    texture.uOffset = 0.25f;
    texture.rotation = 30.0f;
    texture.blur = 0.5f;
    texture.mirror = 1;
    texture.tintSource = 4;
    texture.redTint = {1, 0, 0};
    map3ds& texture2 = material->maps[eTexture2Map3ds];
    texture2.tiling = eDecalAndTile3ds;
    texture2.filtering = 1;
    texture2.tintSource = 3;
    texture2.tint1 = {0.2f, 0.4f, 0.6f};
    // The size must match the number of bytes on the next line, as both are checked after reading.
    material->maps[eBumpMap3ds].proceduralSize = 3;
    material->maps[eBumpMap3ds].proceduralData = {1, 2, 3};
    kit.PutMaterial3ds(database, material);
    // Reuses the record for the second material. It must follow the Put of Brick, and it sets the
    // fields back, since Plain is expected to show no map names or falloff.
    kit.InitMaterial3ds(&material);
    SetName3ds(material->name, "Plain");
    material->diffuse = {0, 0, 1};
    kit.PutMaterial3ds(database, material);
    kit.ReleaseMaterial3ds(&material);

    mesh3ds* mesh = nullptr;
    // Makes room for 4 vertices and 2 faces. The flags add the optional arrays, which the code
    // below then fills by index without resizing.
    kit.InitMeshObj3ds(&mesh, 4, 2, eMeshTextureVertices3ds | eMeshSmoothing3ds);
    SetName3ds(mesh->name, "Box");
    const point3ds corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.5f}};
    for (int k = 0; k < 4; ++k)
    {
        mesh->vertices[size_t(k)] = corners[k];
        mesh->textureVertices[size_t(k)] = {corners[k].x, corners[k].y};
    }
    // Three corner indices and the face flags. The two triangles share the edge from corner 0 to
    // corner 2.
    mesh->faces[0] = {0, 1, 2, 7};
    mesh->faces[1] = {0, 2, 3, 7};
    mesh->smoothing = {1, 4};
    const float axes[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7};
    std::memcpy(mesh->localMatrix, axes, sizeof axes);
    mesh->meshColor = 3;
    mesh->fastDisplay = 1;
    // The count has to be set first: the next call gets just the mesh and the field, so it can
    // learn the number of groups nowhere else.
    mesh->faceGroupCount = 2;
    kit.InitMeshObjField3ds(mesh, eMeshFaceGroups3ds);
    // Gives group 0 room for one face, which must happen before faces[0] is written. Group 1 is
    // treated the same way, so each of the two faces belongs to one group.
    kit.InitMatArrayIndex3ds(mesh, 0, 1);
    SetName3ds(mesh->faceGroups[0].material, "Brick");
    mesh->faceGroups[0].faces[0] = 0;
    kit.InitMatArrayIndex3ds(mesh, 1, 1);
    SetName3ds(mesh->faceGroups[1].material, "Plain");
    mesh->faceGroups[1].faces[0] = 1;
    kit.PutMesh3ds(database, mesh);
    kit.RelMeshObj3ds(&mesh);

    light3ds* light = nullptr;
    kit.InitLight3ds(&light);
    SetName3ds(light->name, "Lamp");
    light->position = {1, 2, 3};
    light->color = {1, 0.5f, 0.25f};
    light->multiplier = 1.5f;
    light->attenuated = 1;
    light->excluded.resize(2);
    SetName3ds(light->excluded[0].name, "Box");
    SetName3ds(light->excluded[1].name, "Other");
    kit.PutOmnilight3ds(database, light);
    // Turns the same record into a spot light. This must come before light->spot is used below.
    kit.InitSpotlight3ds(&light);
    SetName3ds(light->name, "Spot");
    light->position = {0, 0, 10};
    light->spot->target = {0, 0, 0};
    light->spot->hotspot = 20;
    light->spot->falloff = 30;
    light->spot->aspect = 2;
    light->spot->castsShadows = 1;
    light->spot->localShadows = 1;
    light->spot->shadowMapSize = 256;
    light->spot->projector = 1;
    SetName3ds(light->spot->projectorName, "slide.tga");
    kit.PutSpotlight3ds(database, light);
    kit.ReleaseLight3ds(&light);

    camera3ds* camera = nullptr;
    kit.InitCamera3ds(&camera);
    SetName3ds(camera->name, "Cam");
    camera->position = {0, -10, 2};
    camera->target = {0, 0, 0};
    camera->roll = 5;
    camera->fieldOfView = 60;
    camera->nearRange = 1;
    camera->farRange = 500;
    kit.PutCamera3ds(database, camera);
    kit.ReleaseCamera3ds(&camera);

    objectmotion3ds* object = nullptr;
    // The numbers are the key counts of the position, rotation, scale, morph and hide tracks, in
    // that order.
    kit.InitObjectMotion3ds(&object, 1, 1, 1, 0, 0);
    SetName3ds(object->name, "$$$DUMMY");
    SetName3ds(object->instance, "Null");
    object->boundMin = {-0.5f, -0.5f, -0.5f};
    object->boundMax = {0.5f, 0.5f, 0.5f};
    object->scale.values[0] = {1, 1, 1};
    kit.PutObjectMotion3ds(database, object);
    kit.InitObjectMotion3ds(&object, 3, 2, 1, 1, 2);
    SetName3ds(object->name, "Box");
    SetName3ds(object->parent, "$$$DUMMY.Null");
    // Bit 0 decides whether the smoothing angle on the next line is written. The third node leaves
    // it clear to show the other case.
    object->flags2 = 1;
    object->morphSmoothing = 30;
    object->pivot = {0.5f, 0.5f, 0};
    object->position.flags = 2;
    for (uint32_t k = 0; k < 3; ++k)
    {
        // Gives frames 0, 10 and 20. All three keys hold a tension and a bias, but only key 1 has
        // the flags for them, so the others must read back 0.
        object->position.keys[k] = Key(10 * k, k == 1 ? 0x1F : 0, 0.5f, -0.25f);
        object->position.values[k] = {float(k), 2 * float(k), 0};
    }
    object->position.keys[1].continuity = 0.125f;
    object->position.keys[1].easeTo = 1;
    object->position.keys[1].easeFrom = 2;
    object->rotation.keys[1] = Key(10);
    // The angle comes first and the axis after it: 1.5 about z.
    object->rotation.values[1] = {1.5f, 0, 0, 1};
    object->scale.values[0] = {2, 2, 2};
    SetName3ds(object->morph.values[0].name, "Target");
    object->hide.keys[1] = Key(5);
    kit.PutObjectMotion3ds(database, object);
    // Same name as the node before, told apart by its instance name, with a lone position key so
    // that empty tracks are covered too.
    kit.InitObjectMotion3ds(&object, 1, 0, 0, 0, 0);
    SetName3ds(object->name, "Box");
    SetName3ds(object->instance, "Copy");
    SetName3ds(object->parent, "Box");
    kit.PutObjectMotion3ds(database, object);
    kit.ReleaseObjectMotion3ds(&object);

    omnimotion3ds* omni = nullptr;
    kit.InitOmnilightMotion3ds(&omni, 1, 2);
    SetName3ds(omni->name, "Lamp");
    SetName3ds(omni->parent, "Box.Copy");
    omni->color.values[1] = {0, 1, 0};
    omni->color.keys[1] = Key(20);
    kit.PutOmnilightMotion3ds(database, omni);
    kit.ReleaseOmnilightMotion3ds(&omni);

    spotmotion3ds* spot = nullptr;
    // The third count is for the hotspot and the last for the target position, which get 2 and 3
    // keys. The values set below rely on these sizes.
    kit.InitSpotlightMotion3ds(&spot, 1, 1, 2, 1, 1, 3);
    SetName3ds(spot->name, "Spot");
    SetName3ds(spot->targetParent, "Box");
    // Assigns the whole vector, so its length must stay equal to the 2 keys requested above.
    spot->hotspot.values = {20, 25};
    spot->hotspot.keys[1] = Key(15);
    spot->targetPosition.values[2] = {0, 0, -1};
    spot->targetPosition.keys[2] = Key(30);
    kit.PutSpotlightMotion3ds(database, spot);
    kit.ReleaseSpotlightMotion3ds(&spot);

    cameramotion3ds* cameraMotion = nullptr;
    kit.InitCameraMotion3ds(&cameraMotion, 2, 1, 1, 1);
    SetName3ds(cameraMotion->name, "Cam");
    // The spot light and its target node share this name, which makes the lookup of the parent a
    // case worth testing.
    SetName3ds(cameraMotion->parent, "Spot");
    cameraMotion->position.keys[1] = Key(40);
    cameraMotion->fieldOfView.values[0] = 60;
    cameraMotion->roll.values[0] = 5;
    kit.PutCameraMotion3ds(database, cameraMotion);
    kit.ReleaseCameraMotion3ds(&cameraMotion);

    kfsettings3ds* settings = nullptr;
    kit.InitKfSets3ds(&settings);
    // The five numbers are all different, so a mix-up of any two fields shows in the settings
    // test.
    settings->animationLength = 60;
    settings->currentFrame = 5;
    settings->segmentInUse = 1;
    settings->segmentBegin = 10;
    settings->segmentEnd = 20;
    kit.PutKfSets3ds(database, settings);
    kit.ReleaseKfSets3ds(&settings);
}

} // namespace ftest3ds
