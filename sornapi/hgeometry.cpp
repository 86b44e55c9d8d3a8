/*
 * Checks and stores polygon meshes and checks surfaces. setTopology comes first for a mesh,
 * because normal ids, colours and UV ids are lists parallel to its face-vertices and are dropped
 * or rebuilt when the polygons change. The setters test all their input before they move it in, so
 * a refused call leaves the mesh as it was and puts the reason in error. The lookup from a vertex
 * to its face-vertices is built on demand and kept until the next setTopology.
 */
#include "sornapi/hgeometry.h"

#include <algorithm>
#include <cmath>

namespace
{
// Returns false so that a check can set the message and leave in one statement.
bool geometryFail(std::string& error, std::string message)
{
    error = std::move(message);
    return false;
}

bool finitePoint(const HPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(p.w);
}

// A direction's knots: (CVs + degree - 1) of them, finite and never decreasing.
bool checkDirection(const char* name, int degree, int form, int cvs, const std::vector<double>& knots,
                    std::string& error)
{
    const std::string dir = name;
    if (degree < 1 || degree > 7) return geometryFail(error, "the degree in " + dir + " must lie in 1 to 7");
    if (form < 0 || form > 4) return geometryFail(error, "the form in " + dir + " must lie in 0 to 4");
    // A cubic direction needs at least 4 CVs. The upper bound also keeps the int sum for the knot
    // count below from overflowing.
    if (cvs < degree + 1 || cvs > (1 << 20))
        return geometryFail(error, "a surface of degree " + std::to_string(degree) + " needs at least " +
                               std::to_string(degree + 1) + " CVs in " + dir);
    // For example, 7 CVs of degree 3 take 9 knots.
    if (knots.size() != static_cast<std::size_t>(cvs + degree - 1))
        return geometryFail(error, "the surface needs " + std::to_string(cvs + degree - 1) + " knots in " + dir +
                               ", not " + std::to_string(knots.size()));
    // Equal neighbours pass, so knots may repeat. The finite test is needed besides the
    // comparison, since comparing with NaN is false and would let it through.
    for (std::size_t i = 0; i < knots.size(); ++i)
        if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1]))
            return geometryFail(error, "the knots in " + dir + " must be finite and never decrease");
    return true;
}
} // namespace

const HUvSet* HMeshData::uvSet(const std::string& name) const
{
    for (const HUvSet& set : uvSets)
        if (set.name == name) return &set;
    return nullptr;
}

std::pair<const int*, const int*> HMeshData::faceVerticesAt(int vertex) const
{
    // The start list has one entry more than there are points, so any other size, such as the 0
    // left by setTopology, means it must be built.
    if (mAdjacencyStart.size() != points.size() + 1)
    {
        // counting sort of the face-vertices by vertex
        mAdjacencyStart.assign(points.size() + 1, 0);
        // Counts go one slot up so that the running sum turns slot v into the start of v's range
        // and slot v + 1 into its end. With 4 points and vertices 0 1 2 0 2 3, the counts 0 2 1 2
        // 1 become 0 2 3 5 6, and vertex 2 owns entries 3 and 4.
        for (int v : vertices)
            ++mAdjacencyStart[static_cast<std::size_t>(v) + 1];
        for (std::size_t i = 1; i < mAdjacencyStart.size(); ++i)
            mAdjacencyStart[i] += mAdjacencyStart[i - 1];
        mAdjacency.assign(vertices.size(), 0);
        // A copy serves as the write positions, because they advance while the starts must stay.
        // Filling in rising order keeps each vertex's face-vertices sorted.
        std::vector<int> next(mAdjacencyStart.begin(), mAdjacencyStart.end() - 1);
        for (std::size_t fv = 0; fv < vertices.size(); ++fv)
            mAdjacency[static_cast<std::size_t>(next[static_cast<std::size_t>(vertices[fv])]++)] =
                static_cast<int>(fv);
    }
    // Two null pointers form an empty range, so a loop such as the one in normalsAt just does
    // nothing.
    if (vertex < 0 || static_cast<std::size_t>(vertex) >= points.size()) return {nullptr, nullptr};
    const int* base = mAdjacency.data();
    return {base + mAdjacencyStart[static_cast<std::size_t>(vertex)],
            base + mAdjacencyStart[static_cast<std::size_t>(vertex) + 1]};
}

std::vector<int> HMeshData::normalsAt(int vertex) const
{
    std::vector<int> out;
    const auto [first, last] = faceVerticesAt(vertex);
    for (const int* fv = first; fv != last; ++fv)
    {
        const int id = normalIds[static_cast<std::size_t>(*fv)];
        // Ids keep the order of their first face-vertex and repeats are dropped, so a vertex whose
        // polygons share one normal yields one id.
        if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
    }
    return out;
}

bool HMeshData::setTopology(std::vector<HPoint> newPoints, std::vector<int> newCounts,
                            std::vector<int> newVertices, std::string& error)
{
    if (!std::all_of(newPoints.begin(), newPoints.end(), finitePoint))
        return geometryFail(error, "a mesh's points must be finite");
    std::vector<int> newOffsets;
    newOffsets.reserve(newCounts.size());
    std::size_t total = 0;
    for (int count : newCounts)
    {
        if (count < 3) return geometryFail(error, "a polygon needs at least 3 vertices");
        // The offset is the total before this polygon is added: counts 4 and 3 give offsets 0 and
        // 4.
        newOffsets.push_back(static_cast<int>(total));
        total += static_cast<std::size_t>(count);
        // Ends the sum once it is too large, so the number in the message below may cover just the
        // first polygons.
        if (total > newVertices.size()) break;
    }
    if (total != newVertices.size())
        return geometryFail(error, "the polygons name " + std::to_string(total) + " vertices, the mesh gives " +
                               std::to_string(newVertices.size()));
    // The adjacency and normal code index by these values without a further test, so a bad one has
    // to be stopped here.
    for (int vertex : newVertices)
        if (vertex < 0 || static_cast<std::size_t>(vertex) >= newPoints.size())
            return geometryFail(error, "vertex " + std::to_string(vertex) + " is not among the " +
                                   std::to_string(newPoints.size()) + " points");
    points = std::move(newPoints);
    // Needed even though faceVerticesAt compares sizes: a new mesh with the same number of points
    // would otherwise keep the old adjacency.
    mAdjacencyStart.clear();
    counts = std::move(newCounts);
    offsets = std::move(newOffsets);
    vertices = std::move(newVertices);
    uvSets.clear();
    colors.clear();
    std::string ignored;
    // An empty list selects the computed normals, a path that can't fail, so its message is
    // ignored.
    return setNormals({}, {}, ignored);
}

bool HMeshData::setNormals(std::vector<HVector> newNormals, std::vector<int> ids, std::string& error)
{
    if (newNormals.empty())
    {
        // one per vertex: the sum of the normals of the polygons around it (Newell's method)
        normals.assign(points.size(), HVector());
        for (std::size_t p = 0; p < counts.size(); ++p)
        {
            // A unit square in the XY plane, listed counter-clockwise from the origin, sums to (0,
            // 0, 2): twice its area, pointing along +Z.
            HVector normal;
            const int first = offsets[p];
            for (int l = 0; l < counts[p]; ++l)
            {
                const HPoint& a =
                    points[static_cast<std::size_t>(vertices[static_cast<std::size_t>(first + l)])];
                // The remainder joins the last corner back to the first, which closes the polygon.
                const HPoint& b = points[static_cast<std::size_t>(
                    vertices[static_cast<std::size_t>(first + (l + 1) % counts[p])])];
                normal.x += (a.y - b.y) * (a.z + b.z);
                normal.y += (a.z - b.z) * (a.x + b.x);
                normal.z += (a.x - b.x) * (a.y + b.y);
            }
            // Scaled to unit length before it is added, so a large polygon weighs no more than a
            // small one at a shared vertex.
            normal = normal.normal();
            for (int l = 0; l < counts[p]; ++l)
            {
                HVector& sum =
                    normals[static_cast<std::size_t>(vertices[static_cast<std::size_t>(first + l)])];
                sum = sum + normal;
            }
        }
        for (HVector& normal : normals)
            normal = normal.normal();
        // With one normal per vertex, a face-vertex's normal id is its vertex id.
        normalIds = vertices;
        return true;
    }
    if (ids.size() != vertices.size())
        return geometryFail(error,
                    "a mesh needs one normal id per face-vertex (" + std::to_string(vertices.size()) + ")");
    for (int id : ids)
        if (id < 0 || static_cast<std::size_t>(id) >= newNormals.size())
            return geometryFail(error, "normal " + std::to_string(id) + " is not among the " +
                                   std::to_string(newNormals.size()) + " normals");
    for (const HVector& n : newNormals)
        if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z))
            return geometryFail(error, "a mesh's normals must be finite");
    normals = std::move(newNormals);
    normalIds = std::move(ids);
    return true;
}

bool HMeshData::setColors(std::vector<HColor> newColors, std::string& error)
{
    // An empty list is accepted and removes the colours.
    if (!newColors.empty() && newColors.size() != vertices.size())
        return geometryFail(error,
                    "a mesh needs one colour per face-vertex (" + std::to_string(vertices.size()) + ")");
    colors = std::move(newColors);
    return true;
}

bool HMeshData::setUvSet(HUvSet set, std::string& error)
{
    if (set.name.empty()) return geometryFail(error, "a UV set needs a name");
    if (set.u.size() != set.v.size()) return geometryFail(error, "a UV set needs as many V values as U values");
    if (set.ids.size() != vertices.size())
        return geometryFail(error,
                    "a UV set needs one UV id per face-vertex (" + std::to_string(vertices.size()) + ")");
    // -1 is allowed and points to no UV. It is tested apart because cast to an unsigned size it
    // would become huge and be refused.
    for (int id : set.ids)
        if (id < -1 || (id >= 0 && static_cast<std::size_t>(id) >= set.u.size()))
            return geometryFail(error, "UV " + std::to_string(id) + " is not among the " +
                                   std::to_string(set.u.size()) + " UVs of \"" + set.name + "\"");
    // A set of the same name is replaced where it stands, so it keeps its place in the list and
    // uvSet finds one set per name.
    for (HUvSet& existing : uvSets)
        if (existing.name == set.name)
        {
            existing = std::move(set);
            return true;
        }
    uvSets.push_back(std::move(set));
    return true;
}

bool HSurfaceData::check(const HSurfaceData& surface, std::string& error)
{
    // U is checked before V and the first failure ends the check, so error describes a single
    // problem.
    if (!checkDirection("U", surface.degreeU, surface.formU, surface.cvsU, surface.knotsU, error) ||
        !checkDirection("V", surface.degreeV, surface.formV, surface.cvsV, surface.knotsV, error))
        return false;
    // Both counts are widened before the product, which can exceed an int even when each direction
    // passed its own bound.
    if (surface.cvs.size() != static_cast<std::size_t>(surface.cvsU) * static_cast<std::size_t>(surface.cvsV))
        return geometryFail(error, "the surface needs " + std::to_string(surface.cvsU) + " x " +
                               std::to_string(surface.cvsV) + " CVs, not " +
                               std::to_string(surface.cvs.size()));
    if (!std::all_of(surface.cvs.begin(), surface.cvs.end(), finitePoint))
        return geometryFail(error, "a surface's CVs must be finite");
    return true;
}
