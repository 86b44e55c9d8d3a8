// The geometry a scene node holds: a polygon mesh (points, polygons, normals, UV sets, face-vertex
// colours) or a NURBS surface (degrees, forms, knots, CVs), and the components that name parts of them.
//
// The stand-in's choices:
// - the stand-in evaluates no geometry: each mesh and surface shape holds its own points, as the scene
//   gave them, and a deformer passes its input on unchanged (hplug.h);
// - a polygon has at least three vertices; face-vertices are numbered polygon by polygon;
// - a mesh given without normals gets one per vertex, the normalised sum of the normals of the polygons
//   around it (a vertex no polygon uses gets (0, 0, 0)), and each face-vertex uses its vertex's normal;
// - a UV id of -1 means the face-vertex has no UV in that set; a face-vertex colour with a negative
//   component is unset, and a mesh without colours has them all unset;
// - a surface's CVs are numbered u * (CVs in V) + v; each direction has (CVs + degree - 1) knots, in
//   non-decreasing order; forms are 0 invalid, 1 open, 2 closed, 3 periodic, 4 last (an invalid form
//   that scenes may still hold, to test what refuses it); a periodic direction's CV count includes the
//   (degree) CVs that stand again for its first ones;
// - a component holds indices in the order added, a CV component pairs (u, v); an index may repeat.
#pragma once

#include "sornapi/hmath.h"
#include "sornapi/hobject.h"

#include <cstdint>
#include <utility>
#include <string>
#include <vector>

struct HUvSet
{
    std::string name;
    std::vector<float> u;
    std::vector<float> v;
    std::vector<int> ids;                // one per face-vertex, -1 for none
    std::vector<std::uint64_t> textures; // the textures that use the set, by node serial
};

struct HMeshData
{
    std::vector<HPoint> points;
    std::vector<int> counts;   // vertices per polygon
    std::vector<int> offsets;  // each polygon's first face-vertex
    std::vector<int> vertices; // the vertex of each face-vertex
    std::vector<HVector> normals;
    std::vector<int> normalIds; // the normal of each face-vertex
    std::vector<HUvSet> uvSets;
    std::vector<HColor> colors; // one per face-vertex, or none

private:
    mutable std::vector<int> mAdjacencyStart; // per vertex, then the end
    mutable std::vector<int> mAdjacency;

public:
    int faceVertex(int polygon, int local) const
    {
        return offsets[static_cast<std::size_t>(polygon)] + local;
    }
    const HUvSet* uvSet(const std::string& name) const;
    // The face-vertices at a vertex, in face-vertex order (a table built on first use).
    std::pair<const int*, const int*> faceVerticesAt(int vertex) const;
    // The normals used at a vertex, each once, in the order its face-vertices first use them.
    std::vector<int> normalsAt(int vertex) const;
    // Replaces points and polygons (and drops normals, UV sets and colours); false with the reason when
    // a count or an index does not fit.
    bool setTopology(std::vector<HPoint> newPoints, std::vector<int> newCounts, std::vector<int> newVertices,
                     std::string& error);
    // Sets the normals; empty ones give the computed normals.
    bool setNormals(std::vector<HVector> newNormals, std::vector<int> ids, std::string& error);
    bool setColors(std::vector<HColor> newColors, std::string& error);
    // Adds or replaces a UV set.
    bool setUvSet(HUvSet set, std::string& error);
};

struct HSurfaceData
{
    int degreeU = 1;
    int degreeV = 1;
    int formU = 1;
    int formV = 1;
    int cvsU = 0;
    int cvsV = 0;
    std::vector<double> knotsU;
    std::vector<double> knotsV;
    std::vector<HPoint> cvs;

    // Checks a whole surface; false with the reason when something does not fit.
    static bool check(const HSurfaceData& surface, std::string& error);
};

struct HComponentData
{
    HFn::Type kind = HFn::kInvalid;
    std::vector<int> first;  // indices, or the u of each CV
    std::vector<int> second; // the v of each CV
};
