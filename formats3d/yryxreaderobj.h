// YRyxReaderObj: reads a Wavefront OBJ file, with the materials of the MTL libraries it names, into a
// scene: one mesh node per group, a NURBS node per rational B-spline surface. Beside it the records a
// read keeps: a surface corner (YIndexGroup), the faces of one group (YObjMesh) and a surface block
// (YObjSurf).
#pragma once

#include "foundation/yryxvector2.h"
#include "foundation/yryxvector4.h"
#include "foundation/ystringa.h"
#include "io/yryxreader.h"
#include "scene/yrenamingstrategy.h"
#include "scene/yryxobjectref.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ryxsdk_600
{

class YRyxMaterial;
class YRyxMesh;
class YRyxNode;
class YRyxNurb;
class YRyxTexture;

// One corner: indices from 0 once converted, -1 for none. The corner number is the mesh builder's.
struct YIndexGroup
{
    int mVertex = 0;
    int mTextureVertex = 0;
    int mNormal = 0;
    int mCorner = 0;

    // The three indices only.
    bool operator==(const YIndexGroup& other) const
    {
        return mVertex == other.mVertex && mTextureVertex == other.mTextureVertex && mNormal == other.mNormal;
    }
    bool operator!=(const YIndexGroup& other) const { return !(*this == other); }
};

// Values appended one by one and kept in blocks, each (from the second on) twice the one before:
// growing never moves nor copies them, so the memory of a file's many coordinates and corners is
// written once, and a small list stays small. Throws std::bad_alloc as a vector would.
template <class T, unsigned FirstShift = 10> class YObjBlockList
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const T& operator[](size_t index) const { return At(index); }
    T& operator[](size_t index) { return At(index); }
    void push_back(const T& value)
    {
        if (m_size == m_blockEnd) Reach(m_size);
        new (m_block + (m_size - m_blockStart)) T(value);
        ++m_size;
    }
    // Forgets the values from size on (their blocks are kept for the next ones).
    void Truncate(size_t size)
    {
        m_size = std::min(size, m_size);
        // The next value finds its block afresh.
        m_blockStart = m_blockEnd = m_size;
    }

private:
    // Block 0 holds the first kFirst values, block k > 0 the kFirst << (k - 1) values from there on.
    static constexpr unsigned kFirstShift = FirstShift;
    static constexpr size_t kFirst = size_t(1) << kFirstShift;
    static size_t BlockOf(size_t index) { return size_t(std::bit_width(index >> kFirstShift)); }
    static size_t StartOf(size_t block) { return block == 0 ? 0 : kFirst << (block - 1); }
    T& At(size_t index) const
    {
        const size_t block = BlockOf(index);
        return m_blocks[block].get()[index - StartOf(block)];
    }
    // Makes the block of index the one appended to, made when new.
    void Reach(size_t index)
    {
        const size_t block = BlockOf(index);
        if (block >= m_blocks.size())
        {
            const size_t count = block == 0 ? kFirst : kFirst << (block - 1);
            if (block >= 48 || count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
            m_blocks.emplace_back(static_cast<T*>(::operator new(count * sizeof(T))));
        }
        m_block = m_blocks[block].get();
        m_blockStart = StartOf(block);
        m_blockEnd = StartOf(block + 1);
    }
    struct Free
    {
        void operator()(T* block) const { ::operator delete(block); }
    };

    std::vector<std::unique_ptr<T, Free>> m_blocks;
    size_t m_size = 0;
    // The block the next value goes to, and the indices it holds.
    T* m_block = nullptr;
    size_t m_blockStart = 0;
    size_t m_blockEnd = 0;
};

// The faces of one group: a record per face and, per corner, its vertex, texture vertex and normal
// (the last two kept only once a corner names one).
class YObjMesh
{
public:
    enum EFaceFlag : uint8_t
    {
        eFaceNormals = 1,         // every corner has a normal
        eFaceTextureVertices = 2, // every corner has a texture vertex
        eFaceTextured = 4,        // read while its material had a texture
    };
    struct Face
    {
        uint32_t mFirst;          // its first corner in the arrays
        uint32_t mCount;
        uint32_t mSmoothingGroup; // the group as an unsigned key
        int32_t mMaterial;        // the reader's material entry, -1 for none
        uint8_t mFlags;
    };

    // A face is read in place: AddCorner appends its corners (indices from 0, -1 for none), then
    // EndFace keeps them as a face from corner first on (false, with nothing kept, when the arena
    // would pass 2^31 corners) or DropFace drops them.
    void AddCorner(int vertex, int textureVertex, int normal)
    {
        mVertices.push_back(vertex);
        AddReference(mTextureVertices, textureVertex);
        AddReference(mNormals, normal);
    }
    // A corner's texture vertex and normal, -1 for none.
    int TextureVertexAt(size_t corner) const
    {
        return corner < mTextureVertices.size() ? mTextureVertices[corner] : -1;
    }
    int NormalAt(size_t corner) const { return corner < mNormals.size() ? mNormals[corner] : -1; }
    void SetNormalAt(size_t corner, int normal)
    {
        while (mNormals.size() < mVertices.size())
            mNormals.push_back(-1);
        mNormals[corner] = normal;
    }
    bool EndFace(size_t first, int smoothingGroup, int material, uint8_t flags);
    void DropFace(size_t first);
    size_t GetCornerCount() const { return mVertices.size(); }
    // Copies count faces of the other mesh, from its face first on; false at the same limit.
    bool AppendFaces(const YObjMesh& from, size_t first, size_t count);
    int GetCount() const { return int(mFaces.size()); }
    void Display() const {}
    // The faces by smoothing group (ascending unsigned keys), in file order within each.
    std::vector<uint32_t> BuildOrder() const;

    bool mAllNormals = true;
    bool mAllTextureVertices = true;
    bool mAllTextured = true;
    bool mSomeTextured = false;
    YObjBlockList<Face, 8> mFaces;
    YObjBlockList<int> mVertices;

private:
    // A list of texture vertices or normals stays empty while no corner names one; from the first
    // that does, it holds one per corner.
    void AddReference(YObjBlockList<int>& list, int reference)
    {
        if (reference < 0 && list.empty()) return;
        while (list.size() + 1 < mVertices.size())
            list.push_back(-1);
        list.push_back(reference);
    }

    YObjBlockList<int> mTextureVertices;
    YObjBlockList<int> mNormals;
    // The mesh's flags with a face of these flags added.
    void NoteFlags(uint8_t flags);
};

// One "surf" block.
class YObjSurf
{
public:
    enum ECurveType
    {
        eNoCurveType = 0,
        eBasisMatrix = 1,
        eBezier = 2,
        eBSpline = 3,
        eCardinal = 4,
        eTaylor = 5,
    };

    // Keeps the vertex only; refuses (0) a corner without one.
    int AddVertexGroup(const YIndexGroup& group);
    // A "parm" statement's text: "u" or "v" and the values of that direction. 1 when the text has
    // more than one word.
    int ReadParm(const char* text);
    const YString& GetGroupName() const { return mGroupName; }

    YString mGroupName;
    ECurveType mCurveType = eNoCurveType;
    YRyxMaterial* mMaterial = nullptr;
    YRyxTexture* mTexture = nullptr;
    bool mRational = false;
    int mDegreeU = 0;
    int mDegreeV = 0;
    int mControlPointCount = 0;
    double mS0 = 0.0, mS1 = 0.0, mT0 = 0.0, mT1 = 0.0;
    std::vector<int> mControlPoints;
    std::vector<double> mU;
    std::vector<double> mV;
};

class YObjLineReader;

class YRyxReaderObj : public YRyxReader
{
public:
    explicit YRyxReaderObj(YRyxSdkManager& manager);
    ~YRyxReaderObj() override;

    bool FileOpen(const char* fileName) override;
    bool FileClose() override;
    bool IsFileOpen() override { return m_file != nullptr; }
    // A new YStreamOptionsObj with its defaults.
    YStreamOptions* GetReadOptions(bool parseFile) override;
    // The whole file. A statement that cannot be read (a vertex or normal with fewer than three
    // numbers, a texture or parameter vertex without one, a surface before any curve type) fails
    // the read with error 0, the line, the file and what is wrong in the text; so does a file
    // without any vertex, element or free-form statement, which is no OBJ file. What the format
    // does not cover is noted in the message text. Where a file names objects ("o") and has no
    // group ("g"), its objects are its groups. Group and material names are told apart by case.
    bool Read(YRyxScene& scene, YStreamOptions* options) override;

    // Group and surface nodes a read makes at most: a node weighs kilobytes, whatever the few
    // bytes of file that ask for it. A larger file may make one node per kFileBytesPerNode bytes,
    // which every file the OBJ writer writes keeps within (it writes a node in 26 bytes at the
    // least: "g a", a vertex of three "nan" and "f 1 1 1", each on its line). A file that asks for
    // more fails with its line.
    static constexpr int kMaxNodes = 10000;
    static constexpr int kFileBytesPerNode = 16;

private:
    // Kept from one read to the next, so the material and texture read null once destroyed; such
    // an entry is read again from the libraries when it is next used.
    struct MaterialEntry
    {
        YRyxObjectRef<YRyxMaterial> material;
        YRyxObjectRef<YRyxTexture> texture;
        bool textured = false;
        bool IsGone() const;
    };
    struct Group
    {
        std::string name;
        std::unique_ptr<YObjMesh> mesh;
    };
    struct Library;

    // Error 0 with the line (none for 0) and the file in its text; what the read holds is let go.
    bool Fail(int64_t line);
    // The same with what is wrong.
    bool FailWith(int64_t line, const char* what);
    // The read's memory ran out: the out-of-memory error, what the read holds let go.
    bool FailForMemory();
    // A read that fails leaves the scene as it was: the nodes it added go again.
    void RemoveMadeNodes();
    bool ReadLine(YObjLineReader& in, std::string_view& keyword, std::string_view& text, int64_t& line);
    // Notes each library that cannot be opened, with the system's reason.
    bool OpenLibrary(std::string_view text);
    void CloseMtlLibrary();
    bool ReadMaterial(const std::string& name, YRyxMaterial*& material, YRyxTexture*& texture);
    void UseMaterial(std::string_view text);
    enum EFaceParse
    {
        eFaceRead,
        eFaceUnusable, // fewer than three corners, or one that cannot be read
        eFaceZeroIndex,
    };
    // Appends the face's corners to the mesh; dropped counts the corners that name no vertex, flags
    // tells whether all corners have normals and texture vertices.
    EFaceParse ParseObjFace(YObjMesh& mesh, std::string_view text, int& dropped, uint8_t& flags);
    // Statements left out, counted and noted once at the end of the read.
    struct LeftOut
    {
        int64_t count = 0;
        int64_t firstLine = 0;
    };
    static void NoteLeftOut(LeftOut& what, int64_t line);
    void ReportLeftOut();
    bool FailLimit(int64_t line);
    // The node name a "g" or "o" statement gives.
    static std::string GroupName(std::string_view text);
    // A face added while objects name the groups: the runs of faces per object, in file order.
    void NoteObjectRun();
    // The first group of a file that named objects: the faces read so far go to "default".
    bool FoldObjects();
    bool ParseObjSurf(YObjSurf& surf, std::string_view text);
    int ConvertIndex(int64_t index, size_t count) const;
    // Null when a new group would pass the read's node limit.
    YObjMesh* CurrentMesh();
    bool ReadSurface(YObjLineReader& in, YRyxScene& scene, std::string_view text, bool& cutShort);
    bool LoadScene(YRyxScene& scene);
    YRyxMesh* CreateRyxMeshFromObjMesh(YObjMesh& mesh);
    YRyxNurb* CreateRyxGeometryFromObjSurf(const YObjSurf& surf);
    bool FillNormals(YObjMesh& mesh);
    static YRyxVector4 ComputeDefaultNormal(const YRyxVector4& a, const YRyxVector4& b, const YRyxVector4& c);
    static int SwapArrayIndex(int index, int uCount, int vCount);
    YRyxVector4 Normal(int index) const;
    void DeleteObjMeshes();
    YRyxMaterial* DefaultMaterial();

    FILE* m_file = nullptr;
    YString m_path;
    YNumberRenamingStrategy m_renaming;
    bool m_referenceNode = true;
    bool m_libraryNamed = false;
    bool m_texturedMaterial = false;

    // Groups and materials by name, case included; the materials also by the name in lower case
    // (the first entry of that name).
    std::vector<Group> m_groups;
    std::unordered_map<std::string, int> m_groupIndex;
    std::vector<MaterialEntry> m_materials;
    std::unordered_map<std::string, int> m_materialIndex;
    std::unordered_map<std::string, int> m_materialFolded;
    YRyxObjectRef<YRyxMaterial> m_defaultMaterial;
    std::vector<std::shared_ptr<Library>> m_libraries;
    // The nodes this read added to the scene (surfaces, the reference node, groups).
    std::vector<YRyxObjectRef<YRyxNode>> m_madeNodes;

    YObjBlockList<YRyxVector4> m_vertices;
    YObjBlockList<YRyxVector2> m_textureVertices;
    // Normals as x, y and z: their w is 0.
    YObjBlockList<std::array<double, 3>> m_normals;
    std::vector<YRyxVector4> m_parameterVertices;
    // The smoothing-group sums' index per vertex, -1 between uses.
    std::vector<int> m_vertexSlots;

    // What a read is at: the group (and its mesh once a face needed it), smoothing group, material
    // and curve settings.
    std::string m_groupName;
    YObjMesh* m_currentMesh = nullptr;
    int m_currentGroup = -1;
    // Objects name the groups until a "g" is met; the runs of faces each object took till then.
    bool m_groupSeen = false;
    bool m_objectsNamed = false;
    std::vector<std::pair<int, uint32_t>> m_objectRuns;
    int m_smoothingGroup = 0;
    int m_material = -1;
    YObjSurf::ECurveType m_curveType = YObjSurf::eNoCurveType;
    bool m_rational = false;
    int m_degreeU = 0;
    int m_degreeV = 0;
    int m_surfaceCount = 0;
    // Group and surface nodes this read may make.
    size_t m_nodeLimit = kMaxNodes;
    bool m_limitReached = false;
    // A surface's geometry could not have its memory.
    bool m_surfaceOutOfMemory = false;
    LeftOut m_facesLeftOut;
    LeftOut m_facesCut;
    LeftOut m_linesLeftOut;
    LeftOut m_pointsLeftOut;
    LeftOut m_curvesLeftOut;
    LeftOut m_surfacesLeftOut;
    LeftOut m_surfacesCut;
};

} // namespace ryxsdk_600
