// YRyxWriterDxf: writes the meshes of a scene as a DXF text file, one layer and one polyface mesh
// (POLYLINE, a VERTEX per point and per face, SEQEND) per mesh node, points in global space. NURBS
// surfaces, patches and (by default) meshes are written as their triangulations and shapes and skin
// links baked into the points, all on the writer's own copies: the scene written is left as it was.
// A layer is named after its node, as DXF names may
// be (see LayerName), and no two layers share a name, case aside.
#pragma once

#include "formats3d/yryxbaking.h"
#include "foundation/yhelpers.h"
#include "foundation/yryxcolor.h"
#include "foundation/ystringa.h"
#include "io/yryxwriter.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace ryxsdk_600
{

class YRyxMesh;
class YRyxNode;

class YRyxWriterDxf : public YRyxWriter
{
public:
    explicit YRyxWriterDxf(YRyxSdkManager& manager);
    ~YRyxWriterDxf() override;

    // The file is written under a temporary name beside the path and put in its place once whole, so
    // a failed write leaves an existing file as it was.
    bool FileCreate(const char* fileName) override;
    // Drops a file that Write has not put in place.
    bool FileClose() override;
    bool IsFileOpen() override;
    // A new YStreamOptionsDxf with its defaults.
    YStreamOptions* GetWriteOptions() override;
    // The whole file: false with error 4 for options of another kind, error 1 without an open file,
    // error 2 for a scene without a mesh, NURBS surface or patch or whose meshes hold no face (a
    // file the reader would refuse), error 3 when it could not be written.
    bool Write(YRyxScene& scene, YStreamOptions* options) override;

    // The DXF colour index nearest to a colour.
    static int GetACIFromRYXColor(const YRyxColor& color);
    // A node's name without its class prefix ("Model::") as a DXF name: each character other than
    // an ASCII letter, digit, '_', '-' or '$' made '_' (a UTF-8 character one '_'), "_" for an
    // empty name, at most kMaxLayerName characters.
    static std::string LayerName(const char* name);
    static constexpr size_t kMaxLayerName = 255;

private:
    bool WriteDrawing(YRyxScene& scene, YStreamOptions* options);
    // The mesh written for the node: its triangulation when it has one, else its own mesh.
    YRyxMesh* MeshOf(YRyxNode* node) const;
    // Names every mesh node's layer: a name met again (case aside) takes the first number that
    // makes it new, after the names that are new as they stand.
    void NameLayers(YRyxNode* root);
    void WriteLayerTable(YRyxNode* node);
    void WritePolyfaceMesh(YRyxNode* node);
    void Code(int code);
    void Pair(int code, const char* value);
    void IntPair(int code, int value);
    void RealPair(int code, double value);
    void NamePair(int code, const char* name);
    void Flush(bool all);

    YFileReplacer m_file;
    YString m_path;
    // The system's reason (errno) of the first write that failed; 0 while none did.
    int m_writeError = 0;
    std::string m_text;
    bool m_forceTriangulation = true;
    bool m_evaluateDeformations = true;
    std::unordered_map<const YRyxNode*, std::string> m_layers;
    // The triangulations of the write under way, by node.
    YWriterTriangulations m_triangulated;
    // Face records written: a file without one reads as nothing.
    int64_t m_faceRecords = 0;
    // What the message gets once the file is in place: the layers and materials named otherwise.
    YString m_renamedText;
};

} // namespace ryxsdk_600
