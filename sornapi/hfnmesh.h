// The polygon mesh function set and its iterators: HFnMesh (counts, points, normals, the shading groups
// of an instance, UV sets and the textures using them, UVs and polygon UV ids, face-vertex colours),
// HItMeshVertex and HItMeshPolygon. The geometry is the shape's own (hgeometry.h).
//
// The stand-in's choices:
// - HFnMesh attaches to a mesh shape, to a path that ends at one (or at a transform with one mesh
//   shape), or to a mesh data object (a deformer's input, hplug.h), which has no path and no name;
// - space 4 (world) takes points and normals through the path's inclusive matrix (normals through its
//   inverse transpose, normalised); every other space, and a function set without a path, gives them as
//   the mesh holds them (object space);
// - getVertexNormal is the normalised sum of the normals a vertex's face-vertices use, each once;
// - getConnectedShaders looks at the shading groups (sets with restriction 5, in the order they were
//   made) that hold the instance's path: a polygon takes the first group holding it by a polygon
//   component, else the first group holding the whole path, else -1; the list holds the groups some
//   polygon takes, in the order they were made;
// - a UV set named by a null pointer is the mesh's first; getPolygonUVid fails and leaves its output as
//   it was when the face-vertex has no UV in the set;
// - getFaceVertexColors gives one colour per face-vertex, (-1, -1, -1, -1) where none is set, and
//   getFaceVertexColorIndex the face-vertex's position in that list;
// - the iterators walk every vertex or polygon in index order, or those a component of their kind
//   names, in its order (indices beyond the mesh left out); a vertex's normals are those its
//   face-vertices use, each once, in face-vertex order;
// - create refuses a count list whose length is not numPolygons, a connection list of another length
//   than the counts' sum, and indices outside the points; it leaves out the polygons of fewer than
//   three vertices with their vertices, so the mesh may hold fewer polygons than asked;
//   the new mesh has the empty UV set "map1"; made at the top, the shape gets a transform of its own,
//   which create returns (the function set stays on the shape); copy makes a new shape with the same geometry under parent;
// - the normal setters take the space codes of the getters and store object-space normals; the
//   colour setters set every face-vertex of a vertex, or the face-vertices named (a polygon that
//   uses a vertex more than once has its uses named by the pair again, in order); every setter
//   refuses lists of unequal length or indices beyond the mesh (status code 3) and changes nothing;
// - setUVs replaces a set's UVs (its ids then stay only where they still fit), assignUVs its ids from
//   the polygon counts (each the polygon's vertex count, or 0 for a polygon left without UVs) and one
//   id per face-vertex of the polygons given (-1 for a face-vertex left without a UV); createUVSet makes an
//   empty set with the name made unique among the mesh's sets and gives the name back;
// - updateSurface changes nothing (the stand-in draws nothing).
#pragma once

#include "sornapi/hfndependencynode.h"
#include "sornapi/hmath.h"

#include <vector>

struct HMeshData;

class HFnMesh : public HFnDagNode
{
public:
    HFnMesh() = default;
    explicit HFnMesh(const HObject& object, HStatus* status = nullptr);
    explicit HFnMesh(const HDagPath& path, HStatus* status = nullptr);

    HObject create(int numVertices, int numPolygons, const HFloatPointArray& vertexArray,
                   const HIntArray& polygonCounts, const HIntArray& polygonConnects,
                   const HObject& parent = HObject(), HStatus* status = nullptr);
    HObject copy(const HObject& source, const HObject& parent = HObject(), HStatus* status = nullptr);
    HStatus setPoints(const HPointArray& points, HSpace::Space space = HSpace::kObject);
    HStatus setVertexNormals(const HVectorArray& normals, const HIntArray& vertexList,
                             HSpace::Space space = HSpace::kObject);
    HStatus setFaceVertexNormals(const HVectorArray& normals, const HIntArray& faceList, const HIntArray& vertexList,
                                 HSpace::Space space = HSpace::kObject);
    HStatus setVertexColors(const HColorArray& colors, const HIntArray& vertexList);
    HStatus setFaceVertexColors(const HColorArray& colors, const HIntArray& faceList, const HIntArray& vertexList);
    HString createUVSet(const HString& name, HStatus* status = nullptr);
    HStatus renameUVSet(const HString& name, const HString& newName);
    HStatus setUVs(const HFloatArray& u, const HFloatArray& v, const HString* set = nullptr);
    HStatus assignUVs(const HIntArray& uvCounts, const HIntArray& uvIds, const HString* set = nullptr);
    HStatus updateSurface();

    int numVertices(HStatus* status = nullptr) const;
    int numPolygons(HStatus* status = nullptr) const;
    int numNormals(HStatus* status = nullptr) const;
    int numFaceVertices(HStatus* status = nullptr) const;
    int polygonVertexCount(int polygon, HStatus* status = nullptr) const;
    HStatus getPolygonVertices(int polygon, HIntArray& vertices) const;

    HStatus getPoint(int vertex, HPoint& point, HSpace::Space space = HSpace::kObject) const;
    HStatus getPoints(HPointArray& points, HSpace::Space space = HSpace::kObject) const;
    HStatus getNormals(HVectorArray& normals, HSpace::Space space = HSpace::kObject) const;
    HStatus getVertexNormal(int vertex, HVector& normal, HSpace::Space space = HSpace::kObject) const;

    HStatus getConnectedShaders(unsigned instance, HObjectArray& shaders, HIntArray& indices) const;

    HStatus getUVSetNames(HStringArray& names) const;
    int numUVs(const HString* set = nullptr, HStatus* status = nullptr) const;
    int numUVs(const HString& set, HStatus* status = nullptr) const { return numUVs(&set, status); }
    HStatus getUVs(HFloatArray& u, HFloatArray& v, const HString* set = nullptr) const;
    HStatus getPolygonUVid(int polygon, int vertex, int& uvId, const HString* set = nullptr) const;
    HStatus getAssociatedUVSetTextures(const HString& set, HObjectArray& textures) const;

    HStatus getFaceVertexColors(HColorArray& colors) const;
    HStatus getFaceVertexColorIndex(int polygon, int vertex, int& index) const;

protected:
    friend class HItMeshBase;
    friend class HItMeshVertex;
    bool accepts(const HObject& object) const override;
    const HMeshData* data() const;
    HMeshData* editable();
    // The face-vertex of a vertex of a polygon, or -1 when the polygon does not use it: its nth use
    // in the polygon (its last when it has fewer).
    int faceVertexOf(int polygon, int vertex, int nth = 0) const;
    // The face-vertex each pair of the lists names, a pair named again taking its vertex's next use in
    // the polygon; false when a pair names none.
    bool faceVerticesOf(const HIntArray& faceList, const HIntArray& vertexList, std::vector<int>& out) const;
    // The matrix that takes object space to the space asked for; the normals' own when forNormals.
    HMatrix spaceMatrix(HSpace::Space space, bool forNormals) const;
};

// What the vertex and polygon iterators share: the mesh and the indices they walk.
class HItMeshBase
{
public:
    HStatus reset();
    bool isDone(HStatus* status = nullptr) const;
    HStatus next();
    int count(HStatus* status = nullptr) const;
    int index(HStatus* status = nullptr) const;

protected:
    // Walks the mesh's vertices or polygons (kind 537 or 21), all or a component's.
    HItMeshBase(const HObject& mesh, HFn::Type kind, HStatus* status);
    HItMeshBase(const HDagPath& path, const HObject& component, HFn::Type kind, HStatus* status);
    const HMeshData* data() const { return mMesh.data(); }

    HFnMesh mMesh;

private:
    void walk(const HObject& component, HFn::Type kind, HStatus* status);

    HFn::Type mKind;
    std::vector<int> mIndices;
    std::size_t mAt = 0;
};

class HItMeshVertex : public HItMeshBase
{
public:
    explicit HItMeshVertex(const HObject& mesh, HStatus* status = nullptr);
    explicit HItMeshVertex(const HDagPath& path, const HObject& component = HObject(),
                           HStatus* status = nullptr);

    HPoint position(HSpace::Space space = HSpace::kObject, HStatus* status = nullptr) const;
    HStatus getNormals(HVectorArray& normals, HSpace::Space space = HSpace::kObject) const;
};

class HItMeshPolygon : public HItMeshBase
{
public:
    explicit HItMeshPolygon(const HObject& mesh, HStatus* status = nullptr);
    explicit HItMeshPolygon(const HDagPath& path, const HObject& component = HObject(),
                            HStatus* status = nullptr);

    unsigned polygonVertexCount(HStatus* status = nullptr) const;
    int vertexIndex(int local, HStatus* status = nullptr) const;
    int normalIndex(int local, HStatus* status = nullptr) const;
    HStatus getVertices(HIntArray& vertices) const;

private:
    // The current polygon's first face-vertex plus local, or -1 when there is no such face-vertex.
    int faceVertex(int local) const;
};
