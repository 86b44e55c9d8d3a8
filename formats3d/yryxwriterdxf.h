// YRyxWriterDxf: writes the meshes of a scene as a DXF text file, one layer and one polyface mesh
// (POLYLINE, a VERTEX per point and per face, SEQEND) per mesh node, points in global space. NURBS
// surfaces, patches and (by default) meshes are triangulated in place and shapes and skin links baked
// into the points: the scene written is changed.
#pragma once

#include "foundation/yhelpers.h"
#include "foundation/yryxcolor.h"
#include "foundation/ystringa.h"
#include "io/yryxwriter.h"

#include <string>

namespace ryxsdk_600
{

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
    // error 2 for a scene without a mesh, NURBS surface or patch, error 3 when it could not be
    // written.
    bool Write(YRyxScene& scene, YStreamOptions* options) override;

    // The DXF colour index nearest to a colour.
    static int GetACIFromRYXColor(const YRyxColor& color);

private:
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
};

} // namespace ryxsdk_600
