/*
 * Reads, edits and walks the polygon meshes held by scene nodes. Per-corner data is addressed by
 * face-vertex, a flat index made of a polygon's offset plus the corner's place in it; vertices,
 * normal ids, UV ids and colours all use that index. Readers reach the geometry through data() and
 * writers through editable(), and both look the node up again on each call. Most setters build
 * their new lists beside the mesh and hand them over at the end, after the input has been checked.
 * The iterators keep a list of indices and a position, and fetch the geometry through their own
 * HFnMesh at each step.
 */
#include "sornapi/hfnmesh.h"

#include "sornapi/hscene.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
// The sign is tested first, because a negative index cast to size_t would turn into a huge number.
bool inRange(int index, std::size_t size)
{
    return index >= 0 && static_cast<std::size_t>(index) < size;
}

// A null name means the first UV set. The result is null for a missing mesh, a mesh without sets
// or an unknown name, so callers test one pointer for all three cases. It points into the mesh and
// must not be kept across a change of its sets.
const HUvSet* findSet(const HMeshData* mesh, const HString* name)
{
    if (!mesh) return nullptr;
    if (!name) return mesh->uvSets.empty() ? nullptr : &mesh->uvSets.front();
    return mesh->uvSet(name->str());
}

// Every index below count, or the indices of a component of the kind wanted that fall below count.
bool walkIndices(const HObject& component, HFn::Type kind, std::size_t count, std::vector<int>& out)
{
    // Cleared before any test, so a refused component leaves an empty list.
    out.clear();
    if (component.isNull())
    {
        // A null component stands for the whole mesh: a count of 3 gives 0, 1, 2.
        for (std::size_t i = 0; i < count; ++i)
            out.push_back(static_cast<int>(i));
        return true;
    }
    const HComponentData* part = hostScene().component(component);
    // A component of another kind is refused, since its numbers would index the wrong list, such
    // as vertex numbers used as polygons.
    if (!part || part->kind != kind) return false;
    // Indices outside the mesh are dropped without failing. With a count of 8, the component {2,
    // 9, 5} gives {2, 5}, in the component's own order.
    for (int index : part->first)
        if (inRange(index, count)) out.push_back(index);
    return true;
}
} // namespace

HFnMesh::HFnMesh(const HObject& object, HStatus* status)
{
    attachObject(object, status); // geometry in flight gets no path
}

HFnMesh::HFnMesh(const HDagPath& path, HStatus* status)
{
    attachPath(path, status, true);
}

bool HFnMesh::accepts(const HObject& object) const
{
    // Goes through geometryNode(), as data() does, so whatever is accepted here can also be read.
    // The node must hold a mesh.
    const HSceneNode* n = hostScene().geometryNode(object);
    return n && n->mesh;
}

const HMeshData* HFnMesh::data() const
{
    const HSceneNode* n = attached() ? hostScene().geometryNode(mObject) : nullptr;
    return n ? n->mesh.get() : nullptr;
}

// The matrix that takes stored object-space values to the space asked for. Only kWorld with a
// valid path has an effect; otherwise the default matrix comes back, so a mesh attached without a
// path reads the same in every space.
HMatrix HFnMesh::spaceMatrix(HSpace::Space space, bool forNormals) const
{
    if (space != HSpace::kWorld || !mPath.isValid()) return HMatrix();
    const HMatrix world = mPath.inclusiveMatrix();
    // Normals take the inverse transpose, which keeps them perpendicular to the surface under
    // uneven scale. With a scale of (2, 1, 1), points use 2 on x and normals use 0.5.
    return forNormals ? world.inverse().transpose() : world;
}

int HFnMesh::numVertices(HStatus* status) const
{
    const HMeshData* mesh = data();
    return hAnswer(status, mesh != nullptr, mesh ? static_cast<int>(mesh->points.size()) : 0);
}

int HFnMesh::numPolygons(HStatus* status) const
{
    const HMeshData* mesh = data();
    return hAnswer(status, mesh != nullptr, mesh ? static_cast<int>(mesh->counts.size()) : 0);
}

// Counts the stored normals, which can differ from the number of face-vertices because corners may
// share a normal through normalIds.
int HFnMesh::numNormals(HStatus* status) const
{
    const HMeshData* mesh = data();
    return hAnswer(status, mesh != nullptr, mesh ? static_cast<int>(mesh->normals.size()) : 0);
}

int HFnMesh::numFaceVertices(HStatus* status) const
{
    const HMeshData* mesh = data();
    return hAnswer(status, mesh != nullptr, mesh ? static_cast<int>(mesh->vertices.size()) : 0);
}

int HFnMesh::polygonVertexCount(int polygon, HStatus* status) const
{
    const HMeshData* mesh = data();
    const bool ok = mesh && inRange(polygon, mesh->counts.size());
    return hAnswer(status, ok, ok ? mesh->counts[static_cast<std::size_t>(polygon)] : 0);
}

HStatus HFnMesh::getPolygonVertices(int polygon, HIntArray& vertices) const
{
    const HMeshData* mesh = data();
    if (!mesh || !inRange(polygon, mesh->counts.size())) return HStatus::kFailure;
    // A polygon's corners lie side by side in the flat vertex list, so the slice starts at corner
    // 0 and runs for the polygon's count. With counts {4, 3}, polygon 1 takes entries 4 to 6.
    const auto first = mesh->vertices.begin() + mesh->faceVertex(polygon, 0);
    vertices = HIntArray(std::vector<int>(first, first + mesh->counts[static_cast<std::size_t>(polygon)]));
    return HStatus::kSuccess;
}

HStatus HFnMesh::getPoint(int vertex, HPoint& point, HSpace::Space space) const
{
    const HMeshData* mesh = data();
    if (!mesh || !inRange(vertex, mesh->points.size())) return HStatus::kFailure;
    point = mesh->points[static_cast<std::size_t>(vertex)] * spaceMatrix(space, false);
    return HStatus::kSuccess;
}

HStatus HFnMesh::getPoints(HPointArray& points, HSpace::Space space) const
{
    const HMeshData* mesh = data();
    if (!mesh) return HStatus::kFailure;
    const HMatrix m = spaceMatrix(space, false);
    std::vector<HPoint> out;
    out.reserve(mesh->points.size());
    for (const HPoint& p : mesh->points)
        out.push_back(p * m);
    // The output array is replaced only once the whole list is built, and the points keep the
    // mesh's vertex order.
    points = HPointArray(std::move(out));
    return HStatus::kSuccess;
}

HStatus HFnMesh::getNormals(HVectorArray& normals, HSpace::Space space) const
{
    const HMeshData* mesh = data();
    if (!mesh) return HStatus::kFailure;
    const HMatrix m = spaceMatrix(space, true);
    std::vector<HVector> out;
    out.reserve(mesh->normals.size());
    // Only world-space normals are rescaled to unit length, because the matrix may change it. In
    // other spaces they come back exactly as stored.
    for (const HVector& n : mesh->normals)
        out.push_back(space == HSpace::kWorld ? (n * m).normal() : n);
    normals = HVectorArray(std::move(out));
    return HStatus::kSuccess;
}

HStatus HFnMesh::getVertexNormal(int vertex, HVector& normal, HSpace::Space space) const
{
    const HMeshData* mesh = data();
    if (!mesh || !inRange(vertex, mesh->points.size())) return HStatus::kFailure;
    // Sums the normals found at the vertex, so each one weighs the same, and normalises once after
    // the change of space. Unlike getNormals(), the result is normalised in every space.
    HVector sum;
    for (int id : mesh->normalsAt(vertex))
        sum = sum + mesh->normals[static_cast<std::size_t>(id)];
    normal = (sum * spaceMatrix(space, true)).normal();
    return HStatus::kSuccess;
}

// Finds which shading group each polygon uses on one instance of the shape. Groups are collected
// by serial per polygon, then turned into a compact list plus one index per polygon. The instance
// is a position in the list of paths to the shape, and one past its end fails.
HStatus HFnMesh::getConnectedShaders(unsigned instance, HObjectArray& shaders, HIntArray& indices) const
{
    const HMeshData* mesh = data();
    const HSceneNode* n = mesh ? hostScene().node(mObject) : nullptr;
    if (!n) return HStatus::kFailure;
    const std::vector<HNodePath> paths = hostScene().pathsTo(n->serial);
    if (instance >= paths.size()) return HStatus::kFailure;
    const HNodePath& path = paths[instance];
    const std::size_t polygons = mesh->counts.size();
    // Serial 0 marks a polygon without a group. The second list remembers which polygons got
    // theirs from a component, so that a component can replace a whole-object group but not an
    // earlier component.
    std::vector<std::uint64_t> byPolygon(polygons, 0);
    std::vector<bool> byComponent(polygons, false);
    // The shape's own memberships, then whole-object ones of the transform above it on this path,
    // which stand for the transform's shapes.
    struct Holder
    {
        std::uint64_t serial;
        HNodePath path;
    };
    // The shape comes first, so its own whole-object membership wins over that of the transform,
    // which only fills polygons still at 0.
    std::vector<Holder> holders{{n->serial, path}};
    // The transform is the path's last entry but one, and its own path is the shape's path without
    // the last entry. A path of one entry has no transform to ask.
    if (path.size() >= 2) holders.push_back({path[path.size() - 2], HNodePath(path.begin(), path.end() - 1)});
    for (const Holder& holder : holders)
        for (std::uint64_t group : hostScene().setsHolding(holder.serial))
        {
            const HSceneNode* g = hostScene().node(group);
            if (!g || !g->hasFn(HFn::kShadingGroup)) continue;
            for (const HSelectionItem* member : g->set->on(holder.serial))
            {
                const HSelectionItem& item = *member;
                // Instances are told apart by path: a member recorded for another instance must
                // not colour this one.
                if (item.path != holder.path || !hostScene().memberExists(item)) continue;
                if (item.component.isNull())
                {
                    // A whole-object member fills only polygons that have no group yet, so it
                    // never undoes a component assignment, whichever of the two is met first.
                    for (std::size_t p = 0; p < polygons; ++p)
                        if (byPolygon[p] == 0) byPolygon[p] = group;
                    continue;
                }
                // Components count only when they are members of the shape itself, since their
                // polygon numbers refer to this mesh.
                if (holder.serial != n->serial) continue;
                const HComponentData* part = hostScene().component(item.component);
                if (part->kind != HFn::kMeshPolygonComponent) continue;
                for (int p : part->first)
                    if (inRange(p, polygons) && !byComponent[static_cast<std::size_t>(p)])
                    {
                        byPolygon[static_cast<std::size_t>(p)] = group;
                        byComponent[static_cast<std::size_t>(p)] = true;
                    }
            }
        }
    // Sorting and removing duplicates gives each group one place in the result. For {7, 0, 5, 7}
    // the groups become {5, 7} and the indices {1, -1, 0, 1}.
    std::vector<std::uint64_t> groups(byPolygon.begin(), byPolygon.end());
    std::sort(groups.begin(), groups.end());
    groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
    // After the sort, the 0 for polygons without a group can only be in front. It is taken out so
    // that it gets no place among the shaders.
    if (!groups.empty() && groups.front() == 0) groups.erase(groups.begin());
    std::vector<int> out;
    out.reserve(polygons);
    // The binary search relies on the sorted list and always finds its group, because the list was
    // made from these same values.
    for (std::uint64_t group : byPolygon)
        out.push_back(group == 0 ? -1
                                 : static_cast<int>(std::lower_bound(groups.begin(), groups.end(), group) -
                                                    groups.begin()));
    shaders.clear();
    for (std::uint64_t group : groups)
        shaders.append(hostScene().node(group)->object());
    indices = HIntArray(std::move(out));
    return HStatus::kSuccess;
}

HStatus HFnMesh::getUVSetNames(HStringArray& names) const
{
    const HMeshData* mesh = data();
    if (!mesh) return HStatus::kFailure;
    names.clear();
    for (const HUvSet& set : mesh->uvSets)
        names.append(HString(set.name));
    return HStatus::kSuccess;
}

int HFnMesh::numUVs(const HString* set, HStatus* status) const
{
    const HUvSet* found = findSet(data(), set);
    return hAnswer(status, found != nullptr, found ? static_cast<int>(found->u.size()) : 0);
}

HStatus HFnMesh::getUVs(HFloatArray& u, HFloatArray& v, const HString* set) const
{
    const HUvSet* found = findSet(data(), set);
    if (!found) return HStatus::kFailure;
    u = HFloatArray(found->u);
    v = HFloatArray(found->v);
    return HStatus::kSuccess;
}

HStatus HFnMesh::getPolygonUVid(int polygon, int vertex, int& uvId, const HString* set) const
{
    const HMeshData* mesh = data();
    const HUvSet* found = findSet(mesh, set);
    if (!found || !inRange(polygon, mesh->counts.size()) ||
        !inRange(vertex, static_cast<std::size_t>(mesh->counts[static_cast<std::size_t>(polygon)])))
        return HStatus::kFailure;
    // Set ids run parallel to the face-vertices, so the corner is first turned into its flat
    // index. A corner without a UV holds a negative id; the call then fails and leaves uvId as it
    // was.
    const int id = found->ids[static_cast<std::size_t>(mesh->faceVertex(polygon, vertex))];
    if (id < 0) return HStatus::kFailure;
    uvId = id;
    return HStatus::kSuccess;
}

HStatus HFnMesh::getAssociatedUVSetTextures(const HString& set, HObjectArray& textures) const
{
    const HUvSet* found = findSet(data(), &set);
    if (!found) return HStatus::kFailure;
    textures.clear();
    // The set stores textures by serial. A serial that no longer leads to a node is passed over,
    // so the list may be shorter than the stored one.
    for (std::uint64_t serial : found->textures)
        if (const HSceneNode* texture = hostScene().node(serial)) textures.append(texture->object());
    return HStatus::kSuccess;
}

HStatus HFnMesh::getFaceVertexColors(HColorArray& colors) const
{
    const HMeshData* mesh = data();
    if (!mesh) return HStatus::kFailure;
    // A mesh without colours still answers one entry per face-vertex, with -1 in all four channels
    // meaning unset. Callers can index the result the same way in both cases.
    colors = mesh->colors.empty()
                 ? HColorArray(std::vector<HColor>(mesh->vertices.size(), HColor(-1.0f, -1.0f, -1.0f, -1.0f)))
                 : HColorArray(mesh->colors);
    return HStatus::kSuccess;
}

HStatus HFnMesh::getFaceVertexColorIndex(int polygon, int vertex, int& index) const
{
    const HMeshData* mesh = data();
    if (!mesh || !inRange(polygon, mesh->counts.size()) ||
        !inRange(vertex, static_cast<std::size_t>(mesh->counts[static_cast<std::size_t>(polygon)])))
        return HStatus::kFailure;
    // Colours are stored one per face-vertex, so the flat face-vertex index is the colour index,
    // matching the order of getFaceVertexColors().
    index = mesh->faceVertex(polygon, vertex);
    return HStatus::kSuccess;
}

HItMeshBase::HItMeshBase(const HObject& mesh, HFn::Type kind, HStatus* status) : mMesh(mesh), mKind(kind)
{
    walk(HObject(), kind, status);
}

HItMeshBase::HItMeshBase(const HDagPath& path, const HObject& component, HFn::Type kind, HStatus* status)
    : mMesh(path), mKind(kind)
{
    walk(component, kind, status);
}

// Fixes the list of indices to visit, once, at construction. With no mesh, or with a component of
// the wrong kind, the list is empty and isDone() is true at once.
void HItMeshBase::walk(const HObject& component, HFn::Type kind, HStatus* status)
{
    const HMeshData* m = data();
    const std::size_t size = !m ? 0 : kind == HFn::kMeshVertexComponent ? m->points.size() : m->counts.size();
    const bool ok = m && walkIndices(component, kind, size, mIndices);
    if (status) *status = ok ? HStatus::kSuccess : HStatus::kFailure;
}

HStatus HItMeshBase::reset()
{
    // Goes back to the start of the same list. The indices are not gathered again, even if the
    // mesh has changed.
    mAt = 0;
    return data() ? HStatus::kSuccess : HStatus::kFailure;
}

bool HItMeshBase::isDone(HStatus* status) const
{
    return hAnswer(status, true, mAt >= mIndices.size());
}

HStatus HItMeshBase::next()
{
    if (isDone()) return HStatus::kFailure;
    ++mAt;
    return HStatus::kSuccess;
}

// The length of the list made at construction, not the number of steps left.
int HItMeshBase::count(HStatus* status) const
{
    return hAnswer(status, data() != nullptr, static_cast<int>(mIndices.size()));
}

int HItMeshBase::index(HStatus* status) const
{
    // the mesh may have changed since the walk began
    const HMeshData* m = data();
    const std::size_t size = !m                                   ? 0
                             : mKind == HFn::kMeshVertexComponent ? m->points.size()
                                                                  : m->counts.size();
    // isDone() must be tested first, as it guards the read of mIndices. The -1 on failure is what
    // the derived iterators test before touching the mesh.
    const bool ok = !isDone() && inRange(mIndices[mAt], size);
    return hAnswer(status, ok, ok ? mIndices[mAt] : -1);
}

HItMeshVertex::HItMeshVertex(const HObject& mesh, HStatus* status)
    : HItMeshBase(mesh, HFn::kMeshVertexComponent, status)
{
}

HItMeshVertex::HItMeshVertex(const HDagPath& path, const HObject& component, HStatus* status)
    : HItMeshBase(path, component, HFn::kMeshVertexComponent, status)
{
}

HPoint HItMeshVertex::position(HSpace::Space space, HStatus* status) const
{
    HPoint point;
    const int vertex = index();
    // index() already covers a finished walk and an index the mesh no longer has, so its -1
    // becomes a failure here and the point stays at its default.
    const HStatus read = vertex < 0 ? HStatus(HStatus::kFailure) : mMesh.getPoint(vertex, point, space);
    if (status) *status = read;
    return point;
}

HStatus HItMeshVertex::getNormals(HVectorArray& normals, HSpace::Space space) const
{
    const HMeshData* m = data();
    const int vertex = index();
    // A vertex of 0 or more also proves that the mesh pointer is not null, because index() needs
    // the geometry to succeed. The loop below depends on that.
    if (vertex < 0) return HStatus::kFailure;
    const HMatrix matrix = mMesh.spaceMatrix(space, true);
    normals.clear();
    for (int id : m->normalsAt(vertex))
    {
        const HVector& n = m->normals[static_cast<std::size_t>(id)];
        normals.append(space == HSpace::kWorld ? (n * matrix).normal() : n);
    }
    return HStatus::kSuccess;
}

HItMeshPolygon::HItMeshPolygon(const HObject& mesh, HStatus* status)
    : HItMeshBase(mesh, HFn::kMeshPolygonComponent, status)
{
}

HItMeshPolygon::HItMeshPolygon(const HDagPath& path, const HObject& component, HStatus* status)
    : HItMeshBase(path, component, HFn::kMeshPolygonComponent, status)
{
}

unsigned HItMeshPolygon::polygonVertexCount(HStatus* status) const
{
    const int polygon = index();
    return hAnswer(status, polygon >= 0,
                   polygon >= 0 ? static_cast<unsigned>(data()->counts[static_cast<std::size_t>(polygon)])
                                : 0u);
}

// Turns a corner of the current polygon into its flat face-vertex index, or -1 if the walk is done
// or the corner is out of range. vertexIndex() and normalIndex() both go through it, so they share
// the same checks.
int HItMeshPolygon::faceVertex(int local) const
{
    const int polygon = index();
    if (polygon < 0 ||
        !inRange(local, static_cast<std::size_t>(data()->counts[static_cast<std::size_t>(polygon)])))
        return -1;
    return data()->faceVertex(polygon, local);
}

int HItMeshPolygon::vertexIndex(int local, HStatus* status) const
{
    const int fv = faceVertex(local);
    return hAnswer(status, fv >= 0, fv >= 0 ? data()->vertices[static_cast<std::size_t>(fv)] : -1);
}

int HItMeshPolygon::normalIndex(int local, HStatus* status) const
{
    const int fv = faceVertex(local);
    return hAnswer(status, fv >= 0, fv >= 0 ? data()->normalIds[static_cast<std::size_t>(fv)] : -1);
}

HStatus HItMeshPolygon::getVertices(HIntArray& vertices) const
{
    const int polygon = index();
    return polygon < 0 ? HStatus::kFailure : mMesh.getPolygonVertices(polygon, vertices);
}

// The writable counterpart of data(). It looks the object up with node() instead of
// geometryNode(), so the setters fail when node() finds nothing, even where reading works.
HMeshData* HFnMesh::editable()
{
    HSceneNode* n = attached() ? hostScene().node(mObject) : nullptr;
    return n ? n->mesh.get() : nullptr;
}

// Finds the flat index of a vertex within a polygon, where nth picks among repeats, counted from
// 0. If the polygon starts at 10 and reads {3, 5, 3}, vertex 3 gives 10 for nth 0 and 12 for nth
// 1. A larger nth settles on the last match, here 12; -1 means the vertex is not in the polygon.
int HFnMesh::faceVertexOf(int polygon, int vertex, int nth) const
{
    const HMeshData* mesh = data();
    if (!mesh || !inRange(polygon, mesh->counts.size())) return -1;
    const std::size_t p = static_cast<std::size_t>(polygon);
    int found = -1;
    for (int l = 0; l < mesh->counts[p]; ++l)
        if (mesh->vertices[static_cast<std::size_t>(mesh->offsets[p] + l)] == vertex)
        {
            found = mesh->offsets[p] + l;
            if (nth-- == 0) break;
        }
    return found;
}

// Resolves face and vertex pairs to flat indices, in list order. Both lists must have the same
// length, which the callers check first. One pair that cannot be found fails the whole call.
bool HFnMesh::faceVerticesOf(const HIntArray& faceList, const HIntArray& vertexList, std::vector<int>& out) const
{
    std::map<std::pair<int, int>, int> named;
    out.clear();
    out.reserve(faceList.length());
    for (unsigned k = 0; k < faceList.length(); ++k)
    {
        // Counts how often each pair has been named, so a repeated pair moves on to the vertex's
        // next corner in that polygon instead of hitting the first again.
        const int fv = faceVertexOf(faceList[k], vertexList[k], named[{faceList[k], vertexList[k]}]++);
        if (fv < 0) return false;
        out.push_back(fv);
    }
    return true;
}

HObject HFnMesh::create(int numVertices, int numPolygons, const HFloatPointArray& vertexArray,
                        const HIntArray& polygonCounts, const HIntArray& polygonConnects, const HObject& parent,
                        HStatus* status)
{
    // The point array may be longer than numVertices, and the surplus is ignored, but it must not
    // be shorter.
    if (numVertices < 0 || numPolygons < 0 || static_cast<unsigned>(numVertices) > vertexArray.length())
        return hAnswer(status, false, HObject());
    std::vector<HPoint> points;
    points.reserve(static_cast<std::size_t>(numVertices));
    for (int i = 0; i < numVertices; ++i)
    {
        const HFloatPoint& p = vertexArray[static_cast<unsigned>(i)];
        points.emplace_back(p.x, p.y, p.z);
    }
    // polygons of fewer than three vertices are left out with their vertices
    std::vector<int> counts;
    std::vector<int> vertices;
    std::size_t at = 0;
    const std::vector<int>& connects = polygonConnects.items();
    // the polygon count, the count list and the connection list must agree, every index a point
    if (polygonCounts.length() != static_cast<unsigned>(numPolygons)) return hAnswer(status, false, HObject());
    // Checks the whole connection list, including the entries of polygons that are left out
    // further down.
    for (const int vertex : connects)
        if (vertex < 0 || vertex >= numVertices) return hAnswer(status, false, HObject());
    const unsigned polygons = polygonCounts.length();
    for (unsigned p = 0; p < polygons; ++p)
    {
        const int count = polygonCounts[p];
        // Tested before the slice is taken, so the iterators below stay inside the connection
        // list.
        if (count < 0 || at + static_cast<std::size_t>(count) > connects.size())
            return hAnswer(status, false, HObject());
        // With counts {4, 2, 3} and nine connections, entries 0 to 3 and 6 to 8 are kept and the
        // counts become {4, 3}. The position moves on for the skipped polygon too, or the next one
        // would read its entries.
        if (count >= 3)
        {
            counts.push_back(count);
            vertices.insert(vertices.end(), connects.begin() + static_cast<std::ptrdiff_t>(at),
                            connects.begin() + static_cast<std::ptrdiff_t>(at + static_cast<std::size_t>(count)));
        }
        at += static_cast<std::size_t>(count);
    }
    // Connections left over mean that the two lists disagree, and the mesh is refused.
    if (at != connects.size()) return hAnswer(status, false, HObject());
    HMeshData geometry;
    std::string ignored;
    if (!geometry.setTopology(std::move(points), std::move(counts), std::move(vertices), ignored))
        return hAnswer(status, false, HObject());
    // A new mesh starts with one UV set that has no UVs, and every corner is marked -1. Calls that
    // pass a null set name therefore have a set to find.
    HUvSet map;
    map.name = "map1";
    map.ids.assign(geometry.vertices.size(), -1);
    geometry.setUvSet(std::move(map), ignored);

    // The scene is touched only now, after the geometry has passed its checks, so refused input
    // leaves no empty node behind.
    const HObject made = createKind(HFn::kMesh, parent, status);
    // createKind() has attached this function set to the new shape, and editable() below relies on
    // that to reach it.
    if (made.isNull()) return made;
    *editable() = std::move(geometry);
    // made at the top: the transform made for it is what comes back
    return parent.isNull() ? HFnDagNode(made).parent(0) : made;
}

HObject HFnMesh::copy(const HObject& source, const HObject& parent, HStatus* status)
{
    const HFnMesh from(source);
    const HMeshData* geometry = from.data();
    if (!geometry) return hAnswer(status, false, HObject());
    // Copied before the new node is made, so the pointer into the source is not used after the
    // scene has changed.
    HMeshData kept = *geometry;
    const HObject made = createKind(HFn::kMesh, parent, status);
    if (made.isNull()) return made;
    *editable() = std::move(kept);
    // made at the top: the transform made for it is what comes back
    return parent.isNull() ? HFnDagNode(made).parent(0) : made;
}

HStatus HFnMesh::setPoints(const HPointArray& points, HSpace::Space space)
{
    HMeshData* mesh = editable();
    if (!mesh) return HStatus::kFailure;
    // Only positions may change here. The count has to match because the topology refers to points
    // by index.
    if (points.length() != mesh->points.size()) return HStatus::kInvalidParameter;
    // World positions are brought back to object space, where the mesh stores them. In other
    // spaces the points are taken as given.
    const HMatrix back = spaceMatrix(space, false).inverse();
    std::vector<HPoint> moved;
    for (const HPoint& p : points)
    {
        moved.push_back(space == HSpace::kWorld ? p * back : p);
        // A NaN or an infinity refuses the call. The points gather in a separate list, so the mesh
        // is still untouched at this moment.
        if (!std::isfinite(moved.back().x) || !std::isfinite(moved.back().y) || !std::isfinite(moved.back().z))
            return HStatus::kInvalidParameter;
    }
    // the topology, normals, UVs and colours stay
    mesh->points = std::move(moved);
    return HStatus::kSuccess;
}

// Gives every corner that uses a listed vertex the same normal, by spreading the list into face,
// vertex and normal triples for setFaceVertexNormals(). The space is passed on and the conversion
// happens there, once.
HStatus HFnMesh::setVertexNormals(const HVectorArray& normals, const HIntArray& vertexList, HSpace::Space space)
{
    const HMeshData* mesh = data();
    if (!mesh) return HStatus::kFailure;
    if (normals.length() != vertexList.length()) return HStatus::kInvalidParameter;
    HIntArray faces;
    HIntArray vertices;
    HVectorArray each;
    for (unsigned k = 0; k < vertexList.length(); ++k)
    {
        if (!inRange(vertexList[k], mesh->points.size())) return HStatus::kInvalidParameter;
        const auto [first, last] = mesh->faceVerticesAt(vertexList[k]);
        for (const int* fv = first; fv != last; ++fv)
        {
            // the polygon of the face-vertex
            const auto after = std::upper_bound(mesh->offsets.begin(), mesh->offsets.end(), *fv);
            // The first offset above the face-vertex belongs to the next polygon, so one step back
            // is the owner. With offsets {0, 4, 7}, face-vertex 5 finds position 2 and so belongs
            // to polygon 1.
            faces.append(static_cast<int>(after - mesh->offsets.begin()) - 1);
            vertices.append(vertexList[k]);
            each.append(normals[k]);
        }
    }
    return setFaceVertexNormals(each, faces, vertices, space);
}

HStatus HFnMesh::setFaceVertexNormals(const HVectorArray& normals, const HIntArray& faceList,
                                      const HIntArray& vertexList, HSpace::Space space)
{
    HMeshData* mesh = editable();
    if (!mesh) return HStatus::kFailure;
    if (normals.length() != faceList.length() || normals.length() != vertexList.length())
        return HStatus::kInvalidParameter;
    // Works on copies, so a bad pair found later leaves the mesh's normals as they were.
    std::vector<HVector> all = mesh->normals;
    std::vector<int> ids = mesh->normalIds;
    // Undoes the inverse transpose used for reading normals, so a world normal set here reads back
    // with the same direction.
    const HMatrix back = spaceMatrix(space, true).inverse();
    std::vector<int> named;
    if (!faceVerticesOf(faceList, vertexList, named)) return HStatus::kInvalidParameter;
    for (unsigned k = 0; k < normals.length(); ++k)
    {
        // New normals are appended instead of overwriting old ones, because an old normal may be
        // shared by corners that were not named. With 8 normals stored, the first new one gets id
        // 8 and only the named corner points to it.
        all.push_back(space == HSpace::kWorld ? (normals[k] * back).normal() : normals[k]);
        ids[static_cast<std::size_t>(named[k])] = static_cast<int>(all.size()) - 1;
    }
    std::string ignored;
    return mesh->setNormals(std::move(all), std::move(ids), ignored) ? HStatus::kSuccess : HStatus::kInvalidParameter;
}

// Same spreading as setVertexNormals(): each corner at a listed vertex gets the vertex's colour.
// If a vertex is listed twice, its later colour wins.
HStatus HFnMesh::setVertexColors(const HColorArray& colors, const HIntArray& vertexList)
{
    const HMeshData* mesh = data();
    if (!mesh) return HStatus::kFailure;
    if (colors.length() != vertexList.length()) return HStatus::kInvalidParameter;
    HColorArray each;
    HIntArray faces;
    HIntArray vertices;
    for (unsigned k = 0; k < vertexList.length(); ++k)
    {
        if (!inRange(vertexList[k], mesh->points.size())) return HStatus::kInvalidParameter;
        const auto [first, last] = mesh->faceVerticesAt(vertexList[k]);
        for (const int* fv = first; fv != last; ++fv)
        {
            // Finds the owning polygon by the first offset above the face-vertex, which needs the
            // offsets in ascending order.
            const auto after = std::upper_bound(mesh->offsets.begin(), mesh->offsets.end(), *fv);
            faces.append(static_cast<int>(after - mesh->offsets.begin()) - 1);
            vertices.append(vertexList[k]);
            each.append(colors[k]);
        }
    }
    return setFaceVertexColors(each, faces, vertices);
}

HStatus HFnMesh::setFaceVertexColors(const HColorArray& colors, const HIntArray& faceList, const HIntArray& vertexList)
{
    HMeshData* mesh = editable();
    if (!mesh) return HStatus::kFailure;
    if (colors.length() != faceList.length() || colors.length() != vertexList.length())
        return HStatus::kInvalidParameter;
    std::vector<HColor> all = mesh->colors;
    // A mesh without colours first gets the unset colour at every corner, so corners that are not
    // named keep reading as -1.
    if (all.empty()) all.assign(mesh->vertices.size(), HColor(-1.0f, -1.0f, -1.0f, -1.0f));
    std::vector<int> named;
    if (!faceVerticesOf(faceList, vertexList, named)) return HStatus::kInvalidParameter;
    for (unsigned k = 0; k < colors.length(); ++k)
        all[static_cast<std::size_t>(named[k])] = colors[k];
    std::string ignored;
    return mesh->setColors(std::move(all), ignored) ? HStatus::kSuccess : HStatus::kInvalidParameter;
}

HString HFnMesh::createUVSet(const HString& name, HStatus* status)
{
    HMeshData* mesh = editable();
    if (!mesh || name.length() == 0) return hAnswer(status, false, HString());
    std::string chosen = name.str();
    // Tries the plain name, then adds 1, 2 and so on until it is free. If "map1" is taken, the
    // next try is "map11". The caller must use the returned name, which can differ from the one
    // asked for.
    for (int n = 1; mesh->uvSet(chosen); ++n)
        chosen = name.str() + std::to_string(n);
    HUvSet set;
    set.name = chosen;
    set.ids.assign(mesh->vertices.size(), -1);
    std::string ignored;
    mesh->setUvSet(std::move(set), ignored);
    return hAnswer(status, true, HString(chosen));
}

HStatus HFnMesh::renameUVSet(const HString& name, const HString& newName)
{
    HMeshData* mesh = editable();
    if (!mesh) return HStatus::kFailure;
    // Set names stay unique, since lookups go by name. Renaming a set to its own name is allowed
    // and changes nothing.
    if (newName.length() == 0 || (name.str() != newName.str() && mesh->uvSet(newName.str())))
        return HStatus::kInvalidParameter;
    for (HUvSet& set : mesh->uvSets)
        if (set.name == name.str())
        {
            set.name = newName.str();
            return HStatus::kSuccess;
        }
    return HStatus::kInvalidParameter;
}

HStatus HFnMesh::setUVs(const HFloatArray& u, const HFloatArray& v, const HString* set)
{
    HMeshData* mesh = editable();
    const HUvSet* found = findSet(mesh, set);
    if (!found) return HStatus::kFailure;
    if (u.length() != v.length()) return HStatus::kInvalidParameter;
    HUvSet changed = *found;
    changed.u = u.items();
    changed.v = v.items();
    // Corners keep their ids where these still fit the new list. After a cut from 4 UVs to 3, a
    // corner with id 3 becomes -1, which means no UV.
    for (int& id : changed.ids)
        if (!inRange(id, changed.u.size())) id = -1;
    std::string ignored;
    return mesh->setUvSet(std::move(changed), ignored) ? HStatus::kSuccess : HStatus::kInvalidParameter;
}

HStatus HFnMesh::assignUVs(const HIntArray& uvCounts, const HIntArray& uvIds, const HString* set)
{
    HMeshData* mesh = editable();
    const HUvSet* found = findSet(mesh, set);
    if (!found) return HStatus::kFailure;
    // a polygon's count is its vertex count, or 0 for a polygon left without UVs
    if (uvCounts.length() != mesh->counts.size()) return HStatus::kInvalidParameter;
    std::size_t given = 0;
    for (std::size_t p = 0; p < mesh->counts.size(); ++p)
    {
        const int count = uvCounts[static_cast<unsigned>(p)];
        // Polygons are taken whole or not at all, and a negative count fails here too, before it
        // is added to the total.
        if (count != 0 && count != mesh->counts[p]) return HStatus::kInvalidParameter;
        given += static_cast<std::size_t>(count);
    }
    if (uvIds.length() != given) return HStatus::kInvalidParameter;
    HUvSet changed = *found;
    // Starts from no UVs anywhere, so a polygon with count 0 loses the ids it had. The u and v
    // lists are kept from the old set.
    changed.ids.assign(mesh->vertices.size(), -1);
    std::size_t next = 0;
    for (std::size_t p = 0; p < mesh->counts.size(); ++p)
    {
        if (uvCounts[static_cast<unsigned>(p)] == 0) continue;
        const int first = mesh->faceVertex(static_cast<int>(p), 0);
        // The id list is packed, holding nothing for skipped polygons. With vertex counts {4, 3}
        // and UV counts {0, 3}, ids 0 to 2 of the list go to face-vertices 4 to 6.
        for (int v = 0; v < mesh->counts[p]; ++v)
            changed.ids[static_cast<std::size_t>(first + v)] = uvIds[static_cast<unsigned>(next++)];
    }
    std::string ignored;
    return mesh->setUvSet(std::move(changed), ignored) ? HStatus::kSuccess : HStatus::kInvalidParameter;
}

// Only reports whether there is a mesh. The setters write straight into the node's geometry, so no
// pending edits are applied here.
HStatus HFnMesh::updateSurface()
{
    return data() ? HStatus::kSuccess : HStatus::kFailure;
}
