// The import's polygon meshes (points, polygons, normals, UV sets, a blend-shape deformer when the
// mesh has shapes) and NURBS surfaces (points, knots, degrees and forms as the host takes them).
#include "plugin/ryxsornimport.h"

#include "geometry/yryxlayer.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxnurb.h"
#include "plugin/ryxsornimportgeometry.h"
#include "plugin/ryxsornnode.h"
#include "plugin/sornutility.h"
#include "sornapi/hfndeformer.h"
#include "sornapi/hfnmesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{
// The first layer holding vertex colours has some.
bool HasVertexColors(const YRyxMesh& mesh)
{
    const YRyxLayer* layer = mesh.GetLayer(0, YRyxLayerElement::eVertexColor);
    return layer && layer->GetVertexColors() && layer->GetVertexColors()->mDirectArray.GetCount() > 0;
}

// The polygons as the host holds them: the vertex count and vertices of each, and the SDK polygon it
// stands for (-1 for none).
struct HostPolygons
{
    std::vector<int> counts;
    std::vector<int> vertices;
    std::vector<int> firsts;
    std::vector<int> sdkPolygon;
};

// Host polygon k is listed polygon k while the host kept every polygon it was given; otherwise each
// host polygon is matched, in order, with the next listed polygon of the same vertices, so that
// normals and UVs of later polygons are not shifted onto their neighbours.
HostPolygons ReadHostPolygons(const HFnMesh& meshFn, const YRyxMesh& mesh, const std::vector<int>& listed)
{
    HostPolygons host;
    const int count = std::max(meshFn.numPolygons(), 0);
    host.counts.reserve(std::size_t(count));
    host.firsts.reserve(std::size_t(count));
    host.sdkPolygon.assign(std::size_t(count), -1);
    host.vertices.reserve(std::size_t(std::max(meshFn.numFaceVertices(), 0)));
    HIntArray polygon;
    std::size_t next = 0;
    const bool same = std::size_t(count) == listed.size();
    for (int k = 0; k < count; ++k)
    {
        polygon.clear();
        meshFn.getPolygonVertices(k, polygon);
        host.firsts.push_back(int(host.vertices.size()));
        host.counts.push_back(int(polygon.length()));
        host.vertices.insert(host.vertices.end(), polygon.begin(), polygon.end());
        if (same)
        {
            host.sdkPolygon[std::size_t(k)] = listed[std::size_t(k)];
            continue;
        }
        auto matches = [&](int sdk)
        {
            if (mesh.GetPolygonSize(sdk) != int(polygon.length())) return false;
            for (unsigned v = 0; v < polygon.length(); ++v)
                if (mesh.GetPolygonVertex(sdk, int(v)) != polygon[v]) return false;
            return true;
        };
        std::size_t j = next;
        while (j < listed.size() && !matches(listed[j]))
            ++j;
        if (j < listed.size())
        {
            host.sdkPolygon[std::size_t(k)] = listed[j];
            next = j + 1;
        }
    }
    return host;
}

// The corner position of each SDK polygon's first vertex in the polygon-vertex array.
std::vector<int> SdkFirstCorners(const YRyxMesh& mesh)
{
    std::vector<int> firsts(std::size_t(mesh.GetPolygonCount()));
    int position = 0;
    for (int p = 0; p < mesh.GetPolygonCount(); ++p)
    {
        firsts[std::size_t(p)] = position;
        position += std::max(mesh.GetPolygonSize(p), 0);
    }
    return firsts;
}

// The normals of the first layer that holds some: the host keeps one set, wherever the file has it.
const YRyxLayerElementNormal* FirstNormals(const YRyxMesh& mesh)
{
    const YRyxLayer* layer = mesh.GetLayer(0, YRyxLayerElement::eNormal);
    return layer ? layer->GetNormals() : nullptr;
}

// The layers (numbered from 1) after the first that hold the kind, as "layers 2, 3"; "" for none.
std::string LaterLayers(const YRyxMesh& mesh, int type)
{
    std::string numbers;
    for (int n = 1; n < mesh.GetLayerCount(type); ++n)
        numbers += (numbers.empty() ? "" : ", ") + std::to_string(mesh.GetLayerIndex(n, type) + 1);
    if (numbers.empty()) return numbers;
    return (mesh.GetLayerCount(type) > 2 ? "layers " : "layer ") + numbers;
}

// Normals set on the points as they are; any other way they are stored goes corner by corner.
bool NormalsByPoint(const YRyxLayerElementNormal& element)
{
    return element.mMappingMode == YRyxLayerElement::eByControlPoint && element.mReferenceMode == YRyxLayerElement::eDirect;
}

void SetNormals(RyxSornImport& import, const std::string& what, HFnMesh& meshFn, const YRyxMesh& mesh,
                const HostPolygons& host, const std::vector<int>& sdkFirsts, std::vector<HVector>& vertexNormals,
                std::vector<int>& vertexIndices)
{
    const YRyxLayerElementNormal* element = FirstNormals(mesh);
    if (!element || NormalsByPoint(*element))
    {
        if (vertexNormals.empty()) return;
        import.CheckHostCall(meshFn.setVertexNormals(HVectorArray(std::move(vertexNormals)),
                                                     HIntArray(std::move(vertexIndices)), HSpace::kObject),
                             what + ": normals");
        return;
    }
    std::vector<HVector> normals;
    std::vector<int> faces;
    std::vector<int> vertices;
    normals.reserve(host.vertices.size());
    faces.reserve(host.vertices.size());
    vertices.reserve(host.vertices.size());
    for (std::size_t p = 0; p < host.counts.size(); ++p)
    {
        const int sdk = host.sdkPolygon[p];
        if (sdk < 0) continue;
        const int size = mesh.GetPolygonSize(sdk);
        for (int v = 0; v < size; ++v)
        {
            // each corner's own normal, whatever the mapping; one the arrays do not hold is skipped
            const int at = YDirectIndexAt(*element, mesh.GetPolygonVertex(sdk, v), sdkFirsts[std::size_t(sdk)] + v, sdk);
            if (at < 0) continue;
            const YRyxVector4& n = element->mDirectArray[at];
            normals.emplace_back(n.mData[0], n.mData[1], n.mData[2]);
            faces.push_back(int(p));
            vertices.push_back(mesh.GetPolygonVertex(sdk, v));
        }
    }
    if (normals.empty()) return;
    import.CheckHostCall(meshFn.setFaceVertexNormals(HVectorArray(std::move(normals)), HIntArray(std::move(faces)),
                                                     HIntArray(std::move(vertices)), HSpace::kObject),
                         what + ": normals");
}

// One UV layer as the set "uvSet" + (number + 1); the first renames the host's default set.
void SetUVSet(RyxSornImport& import, const std::string& what, HFnMesh& meshFn, const YRyxMesh& mesh,
              const YRyxLayerElementUV& uvs, int number, const HostPolygons& host, const std::vector<int>& sdkFirsts,
              std::vector<int>& polygonCounts)
{
    const HString wanted(("uvSet" + std::to_string(number + 1)).c_str());
    HString setName = wanted;
    if (number == 0)
        import.CheckHostCall(meshFn.renameUVSet("map1", wanted), what + ": UV set \"" + wanted.str() + "\"");
    else
    {
        HStatus status;
        setName = meshFn.createUVSet(wanted, &status);
        import.CheckHostCall(status, what + ": UV set \"" + wanted.str() + "\"");
    }

    const int uvCount = uvs.mDirectArray.GetCount();
    std::vector<float> us(static_cast<std::size_t>(uvCount)), vs(static_cast<std::size_t>(uvCount));
    for (int i = 0; i < uvCount; ++i)
    {
        us[std::size_t(i)] = float(uvs.mDirectArray[i].mData[0]);
        vs[std::size_t(i)] = float(uvs.mDirectArray[i].mData[1]);
    }
    import.CheckHostCall(meshFn.setUVs(HFloatArray(std::move(us)), HFloatArray(std::move(vs)), &setName),
                         what + ": the UVs of set \"" + setName.str() + "\"", "UVs set problems");

    // A face-vertex whose id the arrays do not hold (-1 among them) has no UV in this set; a polygon
    // with none at all is given none (count 0).
    const auto uvIn = [uvCount](int id) { return id >= 0 && id < uvCount; };
    std::vector<int> counts(host.counts.size(), 0);
    std::vector<int> ids;
    ids.reserve(host.vertices.size());
    for (std::size_t k = 0; k < host.counts.size(); ++k)
    {
        const int length = host.counts[k];
        if (k < polygonCounts.size() && polygonCounts[k] != length)
        {
            const std::string warning = "UVs define problem: expecting " + std::to_string(polygonCounts[k]) +
                                        " vertices for polygon " + std::to_string(k) + " received " +
                                        std::to_string(length);
            HStatus(HStatus::kSuccess).perror(warning.c_str());
        }
        const int sdk = host.sdkPolygon[k];
        const std::size_t start = ids.size();
        bool any = false;
        for (int v = 0; v < length && sdk >= 0; ++v)
        {
            // the corner's own UV in every mapping and reference mode
            const int id = YDirectIndexAt(uvs, host.vertices[std::size_t(host.firsts[k] + v)],
                                          sdkFirsts[std::size_t(sdk)] + v, sdk);
            any = any || uvIn(id);
            ids.push_back(uvIn(id) ? id : -1);
        }
        if (any)
            counts[k] = length;
        else
            ids.resize(start);
    }
    import.CheckHostCall(meshFn.assignUVs(HIntArray(std::move(counts)), HIntArray(std::move(ids)), &setName),
                         what + ": the face-vertices' UVs of set \"" + setName.str() + "\"", "UV assign problems");
}

// A knot vector without its first and last knots, as the file gives them; the host form of the
// direction: open, closed or periodic as the file says. A closed direction's repeated points are
// CVs of their own in the host (wrapped is set), a periodic one's stand again for its first ones.
HFnNurbsSurface::Form HostKnots(const double* knots, int count, YRyxNurb::ENurbType type, HDoubleArray& out,
                                bool& wrapped)
{
    std::vector<double> kept;
    kept.reserve(std::size_t(std::max(count - 2, 0)));
    for (int i = 1; i + 1 < count; ++i)
        kept.push_back(knots[i]);
    out = HDoubleArray(std::move(kept));
    switch (type)
    {
    case YRyxNurb::ePeriodic: return HFnNurbsSurface::kPeriodic;
    case YRyxNurb::eClosed: wrapped = true; return HFnNurbsSurface::kClosed;
    default: return HFnNurbsSurface::kOpen;
    }
}
} // namespace

void RyxSornImport::CreateMeshGeometry(RyxSornNode* node)
{
    YRyxMesh* mesh = node ? node->GetMesh() : nullptr;
    if (!mesh) return;
    HStatus status;
    HFnTransform transformFn;
    const HObject transform = transformFn.create(RyxSornHostParentOf(node), &status);
    DebugCheckStatus(status, "Cannot create Mesh Node");
    RyxSornNameAndBind(node, transform);

    // 1. points, and normals by control point
    const int pointCount = mesh->GetControlPointsCount();
    const YRyxVector4* controlPoints = mesh->GetControlPoints();
    const YRyxLayerElementNormal* normalElement = FirstNormals(*mesh);
    const bool byPolygonVertex = !normalElement || !NormalsByPoint(*normalElement);
    const int normalCount = normalElement ? normalElement->mDirectArray.GetCount() : 0;
    // the host makes a mesh from single-precision points; the file's doubles are set on it after
    std::vector<HFloatPoint> points;
    std::vector<HPoint> exact;
    points.reserve(std::size_t(pointCount));
    exact.reserve(std::size_t(pointCount));
    std::vector<HVector> vertexNormals;
    std::vector<int> vertexIndices;
    if (!byPolygonVertex && normalCount > 0)
    {
        vertexNormals.reserve(std::size_t(std::min(pointCount, normalCount)));
        vertexIndices.reserve(std::size_t(std::min(pointCount, normalCount)));
    }
    for (int i = 0; i < pointCount; ++i)
    {
        const YRyxVector4& p = controlPoints[i];
        points.emplace_back(float(p.mData[0]), float(p.mData[1]), float(p.mData[2]), 1.0f);
        exact.emplace_back(p.mData[0], p.mData[1], p.mData[2], 1.0);
        // a point without a normal in the array gets none
        if (!byPolygonVertex && i < normalCount)
        {
            const YRyxVector4& n = normalElement->mDirectArray[i];
            vertexNormals.emplace_back(n.mData[0], n.mData[1], n.mData[2]);
            vertexIndices.push_back(i);
        }
    }

    // 2. the polygons of at least one vertex
    const int sdkPolygons = mesh->GetPolygonCount();
    const std::vector<int> sdkFirsts = SdkFirstCorners(*mesh);
    std::vector<int> counts;
    std::vector<int> connects;
    std::vector<int> listed;
    counts.reserve(std::size_t(sdkPolygons));
    listed.reserve(std::size_t(sdkPolygons));
    connects.reserve(std::size_t(sdkPolygons > 0 ? sdkFirsts.back() + std::max(mesh->GetPolygonSize(sdkPolygons - 1), 0) : 0));
    for (int p = 0; p < sdkPolygons; ++p)
    {
        const int size = mesh->GetPolygonSize(p);
        if (size <= 0) continue;
        counts.push_back(size);
        listed.push_back(p);
        for (int v = 0; v < size; ++v)
            connects.push_back(mesh->GetPolygonVertex(p, v));
    }

    // 3. the mesh, given the number of polygons listed (polygons of size 0 are not)
    HFnMesh meshFn;
    const int listedCount = int(counts.size());
    meshFn.create(pointCount, listedCount, HFloatPointArray(std::move(points)), HIntArray(counts),
                  HIntArray(std::move(connects)), transform, &status);
    const std::string what = "Mesh \"" + std::string(node->GetNameWithoutNameSpacePrefix().ToChars()) + "\"";
    CheckHostCall(status, what, "Cannot create Mesh");
    if (status) CheckHostCall(meshFn.setPoints(HPointArray(std::move(exact))), what + ": its points");

    // 4. the host may leave polygons out; its own counts are used from here on
    const int hostCount = meshFn.numPolygons();
    if (hostCount != sdkPolygons)
    {
        const std::string warning = "Mesh definition warning: the number of polygons from the source object (" +
                                    std::to_string(sdkPolygons) + ") don't match in the destination mesh (" +
                                    std::to_string(int16_t(hostCount)) + ")\n" +
                                    "possibly because of triangles defined with 2 vertices only.";
        status.perror(warning.c_str());
    }
    const HostPolygons host = ReadHostPolygons(meshFn, *mesh, listed);
    if (hostCount != sdkPolygons) counts = host.counts;

    // 5. normals
    SetNormals(*this, what, meshFn, *mesh, host, sdkFirsts, vertexNormals, vertexIndices);
    if (const std::string later = LaterLayers(*mesh, YRyxLayerElement::eNormal); !later.empty())
        NoteNotCarried(what + ": the normals of its " + later + " (the host holds one set of normals).");

    // 6. vertex colours
    if (HasVertexColors(*mesh) && !SetVertexColors(mesh, meshFn))
        NoteHostFailure(what + ": vertex colours", "they do not fit the mesh, or the host refused them");
    if (const std::string later = LaterLayers(*mesh, YRyxLayerElement::eVertexColor); !later.empty())
        NoteNotCarried(what + ": the vertex colours of its " + later + " (the host holds one colour set).");

    // 7. UV sets
    const int uvLayers = mesh->GetLayerCount(YRyxLayerElement::eUV);
    for (int i = 0; i < uvLayers; ++i)
    {
        const YRyxLayer* layer = mesh->GetLayer(i, YRyxLayerElement::eUV);
        const YRyxLayerElementUV* uvs = layer ? layer->GetUVs() : nullptr;
        if (uvs && uvs->mDirectArray.GetCount() > 0)
            SetUVSet(*this, what, meshFn, *mesh, *uvs, i, host, sdkFirsts, counts);
    }

    // the host holds no polygon groups
    bool grouped = mesh->GetLayerCount(YRyxLayerElement::ePolygonGroup) > 0;
    for (int p = 0; p < sdkPolygons && !grouped; ++p)
        grouped = mesh->GetPolygonGroup(p) != -1;
    if (grouped) NoteNotCarried(what + ": its polygon groups (the host holds none).");

    // 8. user properties
    HStatus transformStatus;
    HFnTransform userFn(transform, &transformStatus);
    if (transformStatus) AddUserProperties(userFn, node);
    meshFn.updateSurface();

    // 9. the deformer that shapes will drive
    if (mesh->GetShapeCount() > 0)
    {
        HFnBlendShapeDeformer blendShape;
        HStatus deformerStatus;
        blendShape.create(transform, 0, 0, &deformerStatus);
        DebugCheckStatus(deformerStatus);
    }
}

void RyxSornImport::GetNURBData(const YRyxNurb& nurb, const YRyxVector4* points, HPointArray& hostPoints,
                                HDoubleArray& uKnots, HDoubleArray& vKnots, unsigned& uDegree, unsigned& vDegree,
                                HFnNurbsSurface::Form& uForm, HFnNurbsSurface::Form& vForm, HStatus& status,
                                bool& sdkUNonUniform, bool& sdkVNonUniform)
{
    sdkUNonUniform = false;
    sdkVNonUniform = false;
    const int uCount = nurb.GetUCount(), vCount = nurb.GetVCount();
    const int uOrder = int(nurb.GetUOrder()), vOrder = int(nurb.GetVOrder());
    const bool uWraps = nurb.GetUType() != YRyxNurb::eOpen, vWraps = nurb.GetVType() != YRyxNurb::eOpen;
    const int uKnotCount = nurb.GetUKnotCount(), vKnotCount = nurb.GetVKnotCount();
    // What a damaged file may leave: no points for the grid, no knots, orders the grid cannot repeat.
    if (!points || uCount < 1 || vCount < 1 || uOrder < 1 || vOrder < 1 ||
        (int64_t(uCount) * vCount > int64_t(nurb.GetControlPointsCount())) || !nurb.GetUKnotVector() ||
        !nurb.GetVKnotVector() || uKnotCount < 2 || vKnotCount < 2 || (uWraps && uOrder - 1 > uCount) ||
        (vWraps && vOrder - 1 > vCount))
    {
        status = HStatus::kInvalidParameter;
        return;
    }
    // 1. rows of SDK V, each its U points and, wrapping, its first U order - 1 again; then, wrapping
    // in V, the first V order - 1 rows again
    const int uRepeat = uWraps ? uOrder - 1 : 0, vRepeat = vWraps ? vOrder - 1 : 0;
    std::vector<HPoint> out;
    out.reserve(std::size_t(uCount + uRepeat) * std::size_t(vCount + vRepeat));
    for (int row = 0; row < vCount + vRepeat; ++row)
    {
        const int r = row % vCount;
        for (int u = 0; u < uCount + uRepeat; ++u)
        {
            // the point's weight; a point never given one (0) is not rational
            const YRyxVector4& p = points[(u % uCount) + uCount * r];
            out.emplace_back(p.mData[0], p.mData[1], p.mData[2], p.mData[3] > 0.00001 ? p.mData[3] : 1.0);
        }
    }
    hostPoints = HPointArray(std::move(out));
    // 2.-4. host U is SDK V
    uForm = HostKnots(nurb.GetVKnotVector(), vKnotCount, nurb.GetVType(), uKnots, sdkVNonUniform);
    vForm = HostKnots(nurb.GetUKnotVector(), uKnotCount, nurb.GetUType(), vKnots, sdkUNonUniform);
    uDegree = unsigned(vOrder - 1);
    vDegree = unsigned(uOrder - 1);
    status = HStatus::kSuccess;
}

void RyxSornImport::CreateNurbGeometry(RyxSornNode* node)
{
    YRyxNurb* nurb = node ? node->GetNurb() : nullptr;
    if (!nurb) return;
    HStatus status;
    HFnTransform transformFn;
    const HObject transform = transformFn.create(RyxSornHostParentOf(node), &status);
    DebugCheckStatus(status, "Cannot create Nurb");
    RyxSornNameAndBind(node, transform);

    HPointArray points;
    HDoubleArray uKnots, vKnots;
    unsigned uDegree = 0, vDegree = 0;
    HFnNurbsSurface::Form uForm = HFnNurbsSurface::kOpen, vForm = HFnNurbsSurface::kOpen;
    GetNURBData(*nurb, nurb->GetControlPoints(), points, uKnots, vKnots, uDegree, vDegree, uForm, vForm, status,
                node->mSdkUNonUniform, node->mSdkVNonUniform);
    HObject surface;
    if (status)
    {
        HFnNurbsSurface surfaceFn;
        surface = surfaceFn.create(points, uKnots, vKnots, uDegree, vDegree, uForm, vForm, true, transform, &status);
    }
    const std::string what = "NURBS surface \"" + std::string(node->GetNameWithoutNameSpacePrefix().ToChars()) + "\"";
    if (!CheckHostCall(status, what, "Cannot create Nurb") || surface.isNull()) return;

    // the host's surface holds neither normals nor colours of its own
    for (const auto& [type, words] : {std::pair{int(YRyxLayerElement::eNormal), "normals"},
                                      std::pair{int(YRyxLayerElement::eVertexColor), "vertex colours"}})
        if (nurb->GetLayerCount(type) > 0)
            NoteNotCarried(what + ": its " + words + " (the host's surface holds none).");

    // the finer of the two steps, never below 0
    const int step = std::clamp(std::max(nurb->GetUStep(), nurb->GetVStep()), 0, int(INT16_MAX));
    HStatus plugStatus;
    HPlug precision = HFnDependencyNode(surface).findPlug("curvePrecisionShaded", &plugStatus);
    if (plugStatus) CheckHostCall(precision.setValue(short(step)), what + ": its display precision");

    HStatus transformStatus;
    HFnTransform userFn(transform, &transformStatus);
    if (transformStatus) AddUserProperties(userFn, node);
    if (nurb->GetShapeCount() > 0)
    {
        HFnBlendShapeDeformer blendShape;
        HStatus deformerStatus;
        blendShape.create(transform, 0, 0, &deformerStatus);
        DebugCheckStatus(deformerStatus);
    }
}
