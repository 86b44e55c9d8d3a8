// YRyxReaderDxf: reads the 3D geometry of a DXF text file (LINE, 3DFACE, POLYLINE with its VERTEX
// records, INSERT of blocks) into mesh nodes grouped by layer, by entity or by block, one shared
// material per colour index.
#pragma once

#include "foundation/yryxcolor.h"
#include "foundation/yryxvector4.h"
#include "foundation/ystringa.h"
#include "io/yryxreader.h"
#include "scene/yrenamingstrategy.h"
#include "scene/yryxobjectref.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ryxsdk_600
{

class YRyxMaterial;
class YRyxMesh;
class YRyxNode;

// Points (already in SDK axes) and the polygon stream of a layer, a block or one entity: two header
// integers (some polygon has a colour; a LINE was read), then per polygon its vertex count, colour
// index and vertex indices. With welding on, a point within 1e-6 on each axis of an earlier one
// reuses the earliest such point, found through a grid of cells four tolerances wide centred on the
// multiples of that width (the point's cell and the neighbours it lies within reach of), kept in an
// open-addressing table.
class YDxfArrays
{
public:
    explicit YDxfArrays(bool weld) : m_weld(weld) {}
    int Append(const YRyxVector4& point);
    // The earliest point within 1e-6 when welding, else a new one.
    int WeldOrAppend(const YRyxVector4& point);
    int GetPointCount() const { return int(mPoints.size()); }

    std::vector<YRyxVector4> mPoints;
    std::vector<int> mStream{0, 0};

private:
    struct Cell
    {
        double x, y, z;
        bool operator==(const Cell& other) const { return x == other.x && y == other.y && z == other.z; }
    };
    // The latest point of a cell (-1: an empty slot) and the upper half of its cell's hash.
    struct Slot
    {
        uint32_t tag = 0;
        int head = -1;
    };
    static bool CellOf(const YRyxVector4& point, Cell& cell);
    static uint64_t HashOf(const Cell& cell);
    // The slot holding the cell, or the empty slot where it would go.
    size_t FindSlot(const Cell& cell, uint64_t hash) const;
    void Grow();

    bool m_weld;
    std::vector<Slot> m_slots; // a power of two long, at most half full
    size_t m_cellCount = 0;
    // For each point the one before it in its cell (-1 at the end).
    std::vector<int> m_next;
};

class YRyxReaderDxf : public YRyxReader
{
public:
    explicit YRyxReaderDxf(YRyxSdkManager& manager);
    ~YRyxReaderDxf() override;

    bool FileOpen(const char* fileName) override;
    bool FileClose() override;
    bool IsFileOpen() override { return m_file != nullptr; }
    // A new YStreamOptionsDxf with its defaults.
    YStreamOptions* GetReadOptions(bool parseFile) override;
    // Up to the end of the ENTITIES section. An empty file, one that ends inside a section, a group
    // code that is not a number, a second BLOCKS section or an ENTITIES section after the first,
    // and a file that gives no node (no ENTITIES section before "EOF", or one that is empty or holds
    // nothing the read takes) fail with error 0, the line, the file and the cause in the text, and a
    // binary DXF file with error 1; the reference node goes again with what it holds, nodes made
    // beside it stay. The message names the kinds of entity passed over and how many of each, and
    // the entities of paper space passed over.
    bool Read(YRyxScene& scene, YStreamOptions* options) override;

    // Bytes the line reader looked at in the last read: about the file's size, whatever its lines end in.
    uint64_t LineBytesScanned() const { return m_lineBytesScanned; }

    // The colour of a DXF colour index; indices outside 1 to 255 leave the colour as it is.
    static void TranslateColor(int index, YRyxColor& color);

    // Nested INSERTs below this depth are skipped.
    static constexpr int kMaxBlockDepth = 16;
    // A read copies blocks at most this many times, top-level INSERTs included, and reads at most
    // this much block text for the copies: the larger of a floor and a multiple of the file's size.
    // A file that asks for more fails with the line of the INSERT: a few bytes of INSERT can copy
    // a block of any size.
    static constexpr int kMaxBlockCopies = 10000;
    static constexpr size_t kMinCopiedText = size_t(64) << 20;
    static constexpr size_t kCopiedTextPerByte = 8;

private:
    // One entity's pairs, as far as the reader uses them.
    struct Entity
    {
        std::string layer;
        bool hasColor = false;
        int color = 0;
        double corner[4][3] = {};
        // 70: flags; an INSERT's columns
        int flags = 0;
        // 71 to 74: face indices; a POLYLINE's mesh counts; an INSERT's rows (71)
        int index[4] = {0, 0, 0, 0};
        double scale[3] = {1.0, 1.0, 1.0};
        double angle = 0.0;
        // 44, 45: an INSERT's column and row spacing
        double spacing[2] = {0.0, 0.0};
        // 39 and 210/220/230: the thickness and the extrusion direction (the Z axis of the object's
        // coordinate system)
        double thickness = 0.0;
        double extrusion[3] = {0.0, 0.0, 1.0};
        // 67 = 1: the entity belongs to paper space (a sheet's layout), not to the model
        bool paperSpace = false;
        std::string name;
    };
    // Where a block copy stands in its parent, in DXF axes: its translation, its turn (the columns
    // of the matrix are the images of the block's axes), its scales; the turn is only the insertion
    // angle about Z when the extrusion direction is Z.
    struct Placement
    {
        double translation[3] = {0.0, 0.0, 0.0};
        double turn[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        double scale[3] = {1.0, 1.0, 1.0};
        double angle = 0.0;
        bool aboutZ = true;
    };
    // Where a pair with code 0 stands outside the ENTITIES section.
    struct Place
    {
        bool inSection = false;
        bool blocks = false;
        bool inBlock = false;
    };
    struct Layer
    {
        std::string name; // the spelling met first
        YDxfArrays arrays;
    };

    // The next group-code pair; false at the end of the file or for a code line without a number,
    // with the place and the cause kept for Fail.
    bool GetLine(int& code, std::string& value);
    // The line (from 1) of a place in the text.
    int64_t LineAt(size_t at) const;
    // Reads pairs up to the next one with code 0 and puts the file back to just before it.
    bool ReadEntityPairs(Entity& entity);
    // Error 0 with the line, the file and the cause: the given one at the place given (else the
    // current one), else the last pair's that could not be read, on its line. Before the first
    // section the file is not called damaged: nothing has shown it to be a DXF file.
    bool Fail(const char* cause = nullptr, size_t at = SIZE_MAX);
    // Follows a pair with code 0 (other than "SECTION") outside the ENTITIES section; false, with the
    // error, for an entity of a kind the read takes where it would be lost: outside any section, in
    // a section that holds no entities, or in the BLOCKS section between blocks.
    bool Follow(const std::string& value, Place& place);
    // False, with the error, for a pair with code 0 that no list of entities holds: a VERTEX whose
    // POLYLINE is lost, or the start of a section or the end of the file before the list's end.
    bool InList(const std::string& value);
    // The rest of the file after the ENTITIES section (which began at the place given), up to the
    // pair (0, "EOF"): true unless it is damaged or holds another ENTITIES section.
    bool ReadAfterEntities(size_t entities);
    // Error 0 with the line of the text at `at` and the file: a limit of the reader was reached.
    bool FailLimit(size_t at, const std::string& what);
    // Counts an entity of a kind the read does not take, once per place in the file.
    void NotePassedOver(const std::string& kind);
    // "2 LWPOLYLINE, 1 MESH": the kinds passed over and how many of each.
    std::string PassedOverText() const;
    // "1 INSERT, 2 LINE": the entities of paper space passed over.
    std::string PaperSpaceText() const;
    // Error 0 for an ENTITIES section (its name on the line of `at`) that gave no node: the file
    // holds nothing this reader imports.
    bool FailNothingRead(size_t at);

    // The sections up to the end of the ENTITIES section, the nodes made put under the parent.
    bool ReadSections(YRyxNode* parent);
    bool ReadTables();
    bool ReadEntities(YRyxNode* node);
    bool ReadEntitiesByLayer(YRyxNode* node);
    bool ReadEntitiesAsBlock(YRyxNode* node, const char* name);
    bool ReadBlock(YRyxNode* parent, const std::string& name, const Placement& placement, bool topLevel);
    // The placement of the copy of the INSERT at column and row, in the enclosing block's axes.
    Placement PlacementOf(const Entity& insert, int column, int row) const;
    // True for an entity of paper space outside any block, which the read passes over and counts.
    bool InPaperSpace(const std::string& kind, const Entity& entity);
    // Reads an entity's pairs (its kind's pair read); one of paper space is passed over (a POLYLINE
    // with its VERTEX records), taken false. False when the file cannot be read.
    bool ReadModelSpaceEntity(const std::string& kind, Entity& entity, bool& taken);
    bool ReadInsert(YRyxNode* parent);
    bool FindBlock(const std::string& name);
    bool ReadBlockHeader(double base[3]);

    // The quads of a polygon mesh's vertices, or the mesh passed over (smoothed, or of another count
    // of vertices than its M x N).
    bool AddPolygonMesh(YDxfArrays& arrays, const Entity& header, int color, const std::vector<YRyxVector4>& points);
    // A LINE, 3DFACE or POLYLINE (its pairs read) into the accumulators, counted as taken.
    bool ReadEntityToArrays(const std::string& kind, YDxfArrays& arrays, const Entity& entity);
    // Reads a POLYLINE's VERTEX records without taking them (of paper space).
    bool SkipPolyline(const Entity& header);
    // Into the given accumulators (the by-layer and by-block readers).
    bool ReadLineToArrays(YDxfArrays& arrays, const Entity& entity);
    bool Read3DFaceToArrays(YDxfArrays& arrays, const Entity& entity);
    bool ReadPolylineToArrays(YDxfArrays& arrays, const Entity& header);
    // One VERTEX record (its "VERTEX" pair read); more is true when another VERTEX follows. Every
    // vertex of a 3D polyline is a point of it, but a spline frame point; a polygon mesh's vertices
    // go to meshPoints when it is given.
    bool ReadVertex(YDxfArrays& arrays, int base, int color, const std::string& layer, bool polyline3D, bool& more,
                    std::vector<YRyxVector4>* meshPoints = nullptr);

    YRyxMesh* CreateMeshFromArrays(const YDxfArrays& arrays);
    YRyxMaterial* MaterialOf(int color);
    // The colour index of an entity: its own, else its layer's; 0 (no material) outside 1 to 255.
    // Inside a block copy, colour 0 (by block) is the INSERT's, and an entity of the layer "0" takes
    // the INSERT's layer.
    int ColorOf(const std::string& layer, bool hasColor, int color) const;
    // The layer an entity's colour is looked up in: inside a block copy, the layer "0" is the INSERT's.
    const std::string& LayerOf(const std::string& layer) const;
    // A DXF point in SDK axes, less the base point of the block being read.
    YRyxVector4 Convert(const double point[3]) const;
    YRyxNode* CreateNamedNode(const char* name);

    FILE* m_file = nullptr;
    YString m_path;
    // The whole file, read by Read, and where the reader is in it.
    std::string m_text;
    size_t m_position = 0;
    uint64_t m_lineBytesScanned = 0;
    // Where the last pair that could not be read begins, and why (null after a pair read whole).
    size_t m_failAt = 0;
    const char* m_cause = nullptr;
    // The read of the file's pairs has begun, and a pair of code 0 with a name in capitals (a
    // section, an entity, "EOF") was met: the file is a DXF file.
    bool m_reading = false;
    bool m_formatSeen = false;
    // The failure is of a DXF file that holds nothing this reader imports.
    bool m_nothingToImport = false;
    int m_materialCounter = 0;
    YNumberRenamingStrategy m_renaming;
    // Layer colours by lower-case name; a negative colour marks a layer that is off.
    std::map<std::string, int> m_layers;
    // Just after the "BLOCKS" name pair, 0 while none was met.
    size_t m_blocksPosition = 0;
    // Where each block's name pair ends, by name (the first of a name wins), once looked up.
    bool m_blocksIndexed = false;
    std::unordered_map<std::string, size_t> m_blocks;
    int m_derivation = 0;
    bool m_weld = true;
    bool m_referenceNode = true;
    YRyxObjectRef<YRyxMaterial> m_materials[256];

    // The blocks being read (lower case), innermost last, and the base point their points lose.
    std::vector<std::string> m_blockPath;
    // Inside a block copy: the colour its entities of colour 0 (by block) take, and the layer its
    // entities of the layer "0" take (the INSERT's).
    int m_blockColor = 0;
    std::string m_blockLayer;
    // Entities of paper space passed over, by kind.
    std::map<std::string, int64_t> m_paperSpace;
    double m_offset[3] = {0.0, 0.0, 0.0};
    int m_blockCopies = 0;
    // Block text read by the copies so far, and the most they may read.
    size_t m_copiedText = 0;
    size_t m_copiedTextLimit = 0;
    // Just after the INSERT whose copy is being read, for the line of a limit error.
    size_t m_insertAt = 0;
    bool m_skippedInsert = false;
    // Entities of kinds the read does not take, by kind, and of kinds it takes, all counted where
    // they stand in the file: a block copied again counts nothing again.
    std::map<std::string, int64_t> m_passedOver;
    int64_t m_entitiesTaken = 0;
    // Polyface face records left out for a corner outside their polyline, and where the first is.
    int64_t m_facesDropped = 0;
    size_t m_firstFaceDropped = 0;
    bool m_counting = true;
    // The blocks whose entities were counted, by where their text begins.
    std::unordered_set<size_t> m_blocksCounted;
    // The read's error text is set (a limit, or damage a step found itself).
    bool m_failed = false;
};

} // namespace ryxsdk_600
