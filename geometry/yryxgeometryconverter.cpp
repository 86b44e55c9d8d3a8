// Geometry converter: triangulation of meshes and sampled surfaces, links carried through
// weighted mappings, normals by polygon vertex, patches to NURBS, NURBS flips, and the attribute
// swap of the in-place operations.
#include "geometry/yryxgeometryconverter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "fcurve/yfcurve.h"
#include "foundation/ygeomutils.h"
#include "foundation/ytime.h"
#include "geometry/yryxgeometry.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxlink.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxnurb.h"
#include "geometry/yryxnurbsurfaceevaluator.h"
#include "geometry/yryxpatch.h"
#include "geometry/yryxshape.h"
#include "geometry/yryxsurfaceevaluator.h"
#include "geometry/yryxuniformsurfaceutils.h"
#include "geometry/yryxweightedmapping.h"
#include "scene/yryxnode.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

namespace
{

using Mapping = YRyxWeightedMapping;

double* Doubles(YRyxVector4* points)
{
    return points ? points[0].mData : nullptr;
}

// The number of polygon vertices: the polygons follow each other in the polygon-vertex array.
int PolygonVertexCount(const YRyxMesh& mesh)
{
    int64_t count = 0;
    for (int i = 0; i < mesh.GetPolygonCount(); ++i)
        count += std::max(0, mesh.GetPolygonSize(i));
    return int(std::min<int64_t>(count, INT_MAX));
}

// Entry i of a by-polygon element's index array; 0 otherwise, and past a short array.
template <class Element> int PolygonIndex(const Element* element, int polygon)
{
    if (!element || element->mMappingMode != YRyxLayerElement::eByPolygon ||
        (element->mReferenceMode != YRyxLayerElement::eIndex && element->mReferenceMode != YRyxLayerElement::eIndexToDirect))
        return 0;
    return element->mIndexArray.ValidateIndex(polygon) ? element->mIndexArray[polygon] : 0;
}

// What an element holds per corner or per polygon follows the triangles: corners[k] is the source
// corner of triangle corner k, polygons[t] the source polygon of triangle t (a polygon past a short
// index array reads 0, as the triangles' materials and textures do). Other mappings stay.
template <class T>
void FollowTriangles(YRyxLayerElementTemplate<T>* element, const YRyxLayerElementTemplate<T>* source,
                     const std::vector<int>& corners, const std::vector<int>& polygons)
{
    if (!element || !source) return;
    if (source->mMappingMode == YRyxLayerElement::eByPolygonVertex) YFollowEntries(*element, *source, corners);
    if (source->mMappingMode == YRyxLayerElement::eByPolygon) YFollowEntries(*element, *source, polygons, 0);
}

bool AllIndicesBelow(const int* indices, int count, int limit)
{
    for (int i = 0; i < count; ++i)
        if (indices[i] < 0 || indices[i] >= limit) return false;
    return true;
}

// A quad of the sampled grid: its corners (row r column c, then c + 1, then row r + 1 at c and
// c + 1) with their UVs, which the wrap quads append in another order.
struct Quad
{
    int point[4];
    YRyxVector2 uv[4];
};

// Appends the quad's four UVs in the order given (corner numbers) and its two triangles, each
// corner with the UV of its own grid position; flip exchanges the last two corners.
void AddQuad(YRyxMesh& mesh, YRyxLayerElementUV& uvs, const Quad& quad, const int (&order)[4], bool flip)
{
    int uvIndex[4];
    for (int corner : order)
        uvIndex[corner] = uvs.mDirectArray.Add(quad.uv[corner]);
    static const int kTriangles[2][2][3] = {{{0, 2, 1}, {1, 2, 3}}, {{0, 1, 2}, {1, 3, 2}}};
    for (const auto& triangle : kTriangles[flip ? 1 : 0])
    {
        mesh.BeginPolygon(-1, -1, -1);
        for (int corner : triangle)
            mesh.AddPolygon(quad.point[corner], uvIndex[corner]);
        mesh.EndPolygon();
    }
}

// Fills one direction's knot vector of K knots by the patch type, never writing past K.
void FillKnots(double* knots, int count, YRyxPatch::EPatchType type)
{
    if (!knots) return;
    int k = 0;
    auto put = [&](double value)
    {
        if (k < count) knots[k++] = value;
    };
    switch (type)
    {
    case YRyxPatch::eBezier:
    {
        // 0, groups of three 0, 1, 2, ..., the last value once more: clamped for 3m + 1 points.
        put(0.0);
        const int groups = count / 3;
        for (int g = 0; g < groups; ++g)
            for (int i = 0; i < 3; ++i)
                put(double(g));
        put(double(std::max(groups - 1, 0)));
        break;
    }
    case YRyxPatch::eBSpline:
        for (int i = 0; i < count; ++i)
            put(double(i));
        break;
    default:
        // Linear: 0, 0, 1, 2, ..., K - 3, K - 3.
        put(0.0);
        put(0.0);
        for (int i = 1; i <= count - 3; ++i)
            put(double(i));
        put(double(count - 3));
        break;
    }
}

// Puts the new geometry on the node in place of the old one and carries the old geometry's shape
// curves of every take but the default one onto the new geometry's channels (copy (i - 1) *
// shapes + j for take i and shape j), then destroys the old geometry. Attaching calls out: the
// node and both geometries are held, and the curves go only to takes the node still has while it
// still carries the new geometry.
bool ReplaceGeometry(YRyxSdkManager& manager, YRyxNode& node, YRyxGeometry& oldGeometry, YRyxGeometry& newGeometry)
{
    YRyxTakeNodeContainer::Hold holdNode(&node);
    YRyxNodeAttribute::Hold holdOld(&oldGeometry);
    YRyxNodeAttribute::Hold holdNew(&newGeometry);
    const int shapes = oldGeometry.GetShapeCount();
    std::vector<YFCurve*> saved;
    for (int t = 1; t < node.GetTakeNodeCount(); ++t)
        for (int j = 0; j < shapes; ++j)
        {
            YFCurve* curve = oldGeometry.GetShapeChannel(node.GetTakeNode(t), j);
            saved.push_back(curve ? curve->Copy(YTime::kMinusInfinity, YTime::kPlusInfinity) : nullptr);
        }
    const int takes = shapes ? int(saved.size()) / shapes + 1 : 0;

    node.SetNodeAttribute(&newGeometry);
    for (int t = 1; t < takes && t < node.GetTakeNodeCount() && node.GetNodeAttribute() == &newGeometry; ++t)
        for (int j = 0; j < shapes && j < newGeometry.GetShapeCount(); ++j)
        {
            YFCurve* copy = saved[size_t(t - 1) * shapes + j];
            YFCurve* channel = newGeometry.GetShapeChannel(node.GetTakeNode(t), j);
            if (!copy || !channel) continue;
            YFCurve::Hold holdChannel(channel);
            channel->CopyFrom(*copy, true);
            if (node.GetNodeAttribute() != &newGeometry || t >= node.GetTakeNodeCount()) break;
        }
    // A listener may have put the old geometry back or kept the new one off the node: destroy
    // only what no node holds.
    const bool replaced = node.GetNodeAttribute() == &newGeometry;
    if (!oldGeometry.GetNode()) manager.DestroyYRyxNodeAttribute(&oldGeometry);
    if (!replaced && !newGeometry.GetNode()) manager.DestroyYRyxNodeAttribute(&newGeometry);
    for (size_t i = saved.size(); i-- > 0;)
        if (saved[i]) saved[i]->Destroy();
    return replaced;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Triangulation

YRyxMesh* YRyxGeometryConverter::TriangulateMesh(YRyxMesh* source)
{
    if (!source) return nullptr;
    YRyxMesh* mesh = m_manager.CreateYRyxMesh();
    if (!mesh) return nullptr;
    // Everything of the source but its polygons, which the triangles replace.
    static_cast<YRyxGeometry&>(*mesh) = *source;

    const YRyxLayer* layer = source->GetLayer(0);
    const YRyxLayerElementMaterial* materials = layer ? layer->GetMaterials() : nullptr;
    const YRyxLayerElementTexture* textures = layer ? layer->GetTextures() : nullptr;
    const YRyxLayerElementUV* uvs = layer ? layer->GetUVs() : nullptr;
    const bool uvByCorner = uvs && uvs->mMappingMode == YRyxLayerElement::eByPolygonVertex;
    const int* vertices = source->GetPolygonVertices();
    const int vertexCount = PolygonVertexCount(*source);
    const int pointCount = source->GetControlPointsCount();
    const YRyxVector4* points = source->GetControlPoints();
    // Sized for the largest polygon met, reused for every polygon.
    std::vector<int> table(3);
    std::vector<double> xyz;
    // The source corner of each triangle corner and the source polygon of each triangle, by which
    // every layer's elements follow the triangles.
    std::vector<int> corners, polygons;
    int p = 0;
    for (int i = 0; i < source->GetPolygonCount(); p += std::max(0, source->GetPolygonSize(i)), ++i)
    {
        const int n = source->GetPolygonSize(i);
        if (n < 3 || n > vertexCount - p || !AllIndicesBelow(vertices + p, n, pointCount)) continue;
        if (size_t(n - 2) * 3 > table.size()) table.resize(size_t(n - 2) * 3);
        xyz.resize(size_t(n) * 3);
        for (int k = 0; k < n; ++k)
            std::copy(points[vertices[p + k]].mData, points[vertices[p + k]].mData + 3, xyz.begin() + 3 * k);
        YTriangulatePolygon(table.data(), xyz.data(), n);
        const int material = PolygonIndex(materials, i);
        const int texture = PolygonIndex(textures, i);
        for (int t = 0; t < n - 2; ++t)
        {
            mesh->BeginPolygon(material, texture, source->GetPolygonGroup(i));
            polygons.push_back(i);
            for (int k = 0; k < 3; ++k)
            {
                const int corner = table[size_t(t) * 3 + k];
                mesh->AddPolygon(vertices[p + corner], uvByCorner ? source->GetTextureUVIndex(i, corner) : -1);
                corners.push_back(p + corner);
            }
            mesh->EndPolygon();
        }
    }
    for (int l = 0; l < mesh->GetLayerCount(); ++l)
    {
        YRyxLayer& target = *mesh->GetLayer(l);
        const YRyxLayer* from = source->GetLayer(l);
        if (!from) continue;
        FollowTriangles(target.GetNormals(), from->GetNormals(), corners, polygons);
        FollowTriangles(target.GetMaterials(), from->GetMaterials(), corners, polygons);
        FollowTriangles(target.GetTextures(), from->GetTextures(), corners, polygons);
        FollowTriangles(target.GetPolygonGroups(), from->GetPolygonGroups(), corners, polygons);
        FollowTriangles(target.GetUVs(), from->GetUVs(), corners, polygons);
        FollowTriangles(target.GetVertexColors(), from->GetVertexColors(), corners, polygons);
    }
    return mesh;
}

YRyxMesh* YRyxGeometryConverter::CreateMeshFromParametricSurface(YRyxGeometry* surface)
{
    YRyxMesh* mesh = m_manager.CreateYRyxMesh();
    if (!mesh || !surface) return mesh;
    mesh->CopyLayers(*surface);
    mesh->CopyPivot(*surface);
    return mesh;
}

void YRyxGeometryConverter::InitializeWeightInControlPoints(YRyxGeometryBase* geometry)
{
    if (!geometry) return;
    YRyxVector4* points = geometry->GetControlPoints();
    for (int i = 0; i < geometry->GetControlPointsCount(); ++i)
        points[i].mData[3] = 1.0;
}

void YRyxGeometryConverter::InitializeWeightInNormals(YRyxLayerContainer* container)
{
    const YRyxLayer* layer = container ? container->GetLayer(0, YRyxLayerElement::eNormal) : nullptr;
    if (!layer) return;
    YArrayTemplate<YRyxVector4>& normals = layer->GetNormals()->mDirectArray;
    for (int i = 0; i < normals.GetCount(); ++i)
        normals[i].mData[3] = 1.0;
}

namespace
{

// Points and normals of X x Y samples on the geometry, W set to 1, as the evaluator's destination.
void PrepareDestination(YRyxGeometryConverter& converter, YRyxGeometryBase& geometry, YRYXSurfaceEvaluator& evaluator,
                        int count)
{
    geometry.InitControlPoints(count);
    geometry.InitNormals(0);
    // The evaluator fills count points and normals: a geometry that could not take them is a
    // conversion that ran out of memory.
    YRequireGrowth(geometry.GetControlPointsCount() == std::max(count, 0) &&
                   (count <= 0 || (geometry.GetNormalsElement() && geometry.GetNormalsElement()->mDirectArray.GetCount() >= count)));
    evaluator.SetDestinationArray(Doubles(geometry.GetControlPoints()));
    evaluator.SetDestinationNormalArray(Doubles(geometry.GetNormals()));
    converter.InitializeWeightInControlPoints(&geometry);
    converter.InitializeWeightInNormals(&geometry);
}

// The evaluator's point count, 0 outside its domain or past an int.
int SampleCount(YRYXSurfaceEvaluator& evaluator)
{
    const int64_t count = int64_t(evaluator.GetCurvePointCountX()) * evaluator.GetCurvePointCountY();
    return count > 0 && count <= INT_MAX ? int(count) : 0;
}

} // namespace

void YRyxGeometryConverter::ConvertShapes(YRyxGeometry* source, YRyxGeometry* target, YRYXSurfaceEvaluator* evaluator,
                                          int uCount, int vCount)
{
    if (!source || !target || !evaluator || uCount < 0 || vCount < 0) return;
    const int64_t sourceCount = int64_t(uCount) * vCount;
    for (int i = 0; i < source->GetShapeCount(); ++i)
    {
        YRyxShape* shape = source->GetShape(i);
        YRyxShape* sampled = m_manager.CreateYRyxShape();
        if (!sampled) continue;
        *sampled = *shape;
        const int count = SampleCount(*evaluator);
        PrepareDestination(*this, *sampled, *evaluator, count);
        // A shape of another point count would be read past its end: it keeps the surface's own
        // samples, a neutral target, so that names and channels still match.
        const bool fits = shape->GetControlPointsCount() == sourceCount;
        const YRyxVector4* points = target->GetControlPoints();
        if (fits)
            evaluator->SetSourceArray(Doubles(shape->GetControlPoints()), unsigned(uCount), unsigned(vCount));
        if (!fits || !evaluator->EvaluateSurface(nullptr))
            for (int k = 0; points && k < count && k < target->GetControlPointsCount(); ++k)
                sampled->GetControlPoints()[k] = points[k];
        if (target->AddShape(sampled, source->GetShapeName(i)) < 0) m_manager.DestroyYRyxShape(sampled);
    }
}

void YRyxGeometryConverter::TriangulateContinuousSurface(YRyxMesh* mesh, YRYXSurfaceEvaluator* evaluator, unsigned x,
                                                         unsigned y, bool flip)
{
    if (!mesh || !evaluator || int64_t(x) * y > INT_MAX) return;
    const bool openU = evaluator->GetEvaluationModeU() != 1;
    const bool openV = evaluator->GetEvaluationModeV() != 1;
    const int X = int(x), Y = int(y);
    const double du = openU ? X - 1 : X;
    const double dv = openV ? Y - 1 : Y;

    YRyxLayer* layer = mesh->GetLayer(0, YRyxLayerElement::eUV);
    if (!layer)
    {
        if (mesh->GetLayerCount() == 0) mesh->CreateLayer();
        layer = mesh->GetLayer(0);
        layer->SetUVs(new YRyxLayerElementUV);
    }
    YRyxLayerElementUV& uvs = *layer->GetUVs();
    uvs.mMappingMode = YRyxLayerElement::eByPolygonVertex;
    uvs.mReferenceMode = YRyxLayerElement::eIndexToDirect;
    if (X < 1 || Y < 1) return;
    const int64_t quads = int64_t(openU ? X - 1 : X) * (openV ? Y - 1 : Y);
    const int64_t wanted = uvs.mDirectArray.GetCount() + 4 * quads;
    if (wanted <= INT_MAX && wanted > uvs.mDirectArray.GetCapacity()) uvs.mDirectArray.Reserve(int(wanted));

    static const int kRegular[4] = {0, 1, 2, 3};
    // Wrap quads append the UVs of (r, X - 1), (r + 1, 0), (r + 1, X - 1), (r, 0).
    static const int kWrap[4] = {0, 3, 2, 1};
    auto regular = [&](int r, int c, int below)
    {
        const int k = r * X + c;
        const Quad quad{{k, k + 1, below, below + 1},
                        {YRyxVector2(c / du, r / dv), YRyxVector2((c + 1) / du, r / dv),
                         YRyxVector2(c / du, (r + 1) / dv), YRyxVector2((c + 1) / du, (r + 1) / dv)}};
        AddQuad(*mesh, uvs, quad, kRegular, flip);
    };
    // The quad joining column X - 1 of row r to column 0, below given as the row under r.
    auto wrap = [&](int r, int belowRow, double rowDivisor)
    {
        const double u = X - 1;
        const Quad quad{{r * X + X - 1, r * X, belowRow * X + X - 1, belowRow * X},
                        {YRyxVector2(u / X, r / rowDivisor), YRyxVector2((u + 1) / X, r / rowDivisor),
                         YRyxVector2(u / X, (r + 1) / rowDivisor), YRyxVector2((u + 1) / X, (r + 1) / rowDivisor)}};
        AddQuad(*mesh, uvs, quad, kWrap, flip);
    };
    for (int r = 0; r + 1 < Y; ++r)
    {
        for (int c = 0; c + 1 < X; ++c)
            regular(r, c, (r + 1) * X + c);
        if (!openU) wrap(r, r + 1, dv);
    }
    if (!openV)
    {
        for (int c = 0; c + 1 < X; ++c)
            regular(Y - 1, c, c);
        if (!openU) wrap(Y - 1, 0, Y);
    }
}

namespace
{

// Owns a surface evaluator for one triangulation.
struct EvaluatorHolder
{
    YRYXSurfaceEvaluator* evaluator;
    ~EvaluatorHolder()
    {
        if (evaluator) evaluator->Destroy();
    }
};

} // namespace

YRyxMesh* YRyxGeometryConverter::TriangulateSurface(YRyxGeometry& surface, YRYXSurfaceEvaluator* evaluator, int uCount,
                                                    int vCount)
{
    EvaluatorHolder holder{evaluator};
    YRyxMesh* mesh = CreateMeshFromParametricSurface(&surface);
    if (!mesh || !evaluator || uCount < 0 || vCount < 0 ||
        int64_t(uCount) * vCount != surface.GetControlPointsCount())
        return mesh;
    evaluator->SetSourceArray(Doubles(surface.GetControlPoints()), unsigned(uCount), unsigned(vCount));
    const int count = SampleCount(*evaluator);
    if (count == 0) return mesh;
    PrepareDestination(*this, *mesh, *evaluator, count);
    Mapping mapping(surface.GetControlPointsCount(), count);
    if (!evaluator->EvaluateSurface(&mapping))
    {
        // Outside the evaluator's domain after all: the empty mesh, as for any such surface.
        m_manager.DestroyYRyxNodeAttribute(mesh);
        return CreateMeshFromParametricSurface(&surface);
    }
    ConvertShapes(&surface, mesh, evaluator, uCount, vCount);
    ConvertLinks(&surface, mesh, &mapping);
    TriangulateContinuousSurface(mesh, evaluator, unsigned(evaluator->GetCurvePointCountX()),
                                 unsigned(evaluator->GetCurvePointCountY()), false);
    return mesh;
}

YRyxMesh* YRyxGeometryConverter::TriangulatePatch(YRyxPatch* patch)
{
    if (!patch) return nullptr;
    YRYXSurfaceEvaluator* evaluator = RYXCreateGeneralUniformSurface(patch->GetUType(), patch->GetVType());
    // Steps below 1 are outside the evaluator's domain.
    if (evaluator && patch->GetUStep() >= 1 && patch->GetVStep() >= 1)
    {
        evaluator->SetEvaluationModeU(patch->GetUClosed() ? 1 : 0);
        evaluator->SetEvaluationModeV(patch->GetVClosed() ? 1 : 0);
        evaluator->SetEvaluationStepU(unsigned(patch->GetUStep()));
        evaluator->SetEvaluationStepV(unsigned(patch->GetVStep()));
    }
    else if (evaluator)
    {
        evaluator->Destroy();
        evaluator = nullptr;
    }
    return TriangulateSurface(*patch, evaluator, patch->GetUCount(), patch->GetVCount());
}

YRyxMesh* YRyxGeometryConverter::TriangulateNurb(YRyxNurb* nurb)
{
    if (!nurb) return nullptr;
    const int count = nurb->GetControlPointsCount();
    std::vector<double> weights(size_t(std::max(count, 0)));
    std::vector<double> scratch(size_t(std::max(count, 0)) * 3);
    const YRyxVector4* points = nurb->GetControlPoints();
    for (int i = 0; i < count; ++i)
        weights[size_t(i)] = points[i].mData[3];
    YRYXSurfaceEvaluator* evaluator = YRYXNURBSurfaceEvaluatorCreate(nurb->GetUOrder(), nurb->GetVOrder());
    if (evaluator && nurb->GetUStep() >= 1 && nurb->GetVStep() >= 1)
    {
        evaluator->SetEvaluationModeU(nurb->GetUType() != YRyxNurb::eOpen ? 1 : 0);
        evaluator->SetEvaluationModeV(nurb->GetVType() != YRyxNurb::eOpen ? 1 : 0);
        evaluator->SetEvaluationStepU(unsigned(nurb->GetUStep()));
        evaluator->SetEvaluationStepV(unsigned(nurb->GetVStep()));
        evaluator->SetAuxSourceArray(1, nurb->GetUKnotVector());
        evaluator->SetAuxSourceArray(2, nurb->GetVKnotVector());
        evaluator->SetAuxSourceArray(0, weights.data());
        evaluator->SetAuxSourceArray(5, scratch.data());
    }
    else if (evaluator)
    {
        evaluator->Destroy();
        evaluator = nullptr;
    }
    // The evaluator goes before the arrays it was given.
    return TriangulateSurface(*nurb, evaluator, nurb->GetUCount(), nurb->GetVCount());
}

bool YRyxGeometryConverter::TriangulateInPlace(YRyxNode* node)
{
    if (!node) return false;
    YRyxGeometry* old = node->GetGeometry();
    YRyxMesh* mesh = nullptr;
    if (YRyxMesh* source = node->GetMesh())
        mesh = TriangulateMesh(source);
    else if (YRyxPatch* patch = node->GetPatch())
        mesh = TriangulatePatch(patch);
    else if (YRyxNurb* nurb = node->GetNurb())
        mesh = TriangulateNurb(nurb);
    if (!mesh) return false;
    // A surface outside the evaluators' domain gives no points: the node keeps it.
    if (old->GetAttributeType() != YRyxNodeAttribute::eMesh && mesh->GetControlPointsCount() == 0)
    {
        m_manager.DestroyYRyxNodeAttribute(mesh);
        return false;
    }
    return ReplaceGeometry(m_manager, *node, *old, *mesh);
}

// ---------------------------------------------------------------------------------------------
// Normals by polygon vertex

bool YRyxGeometryConverter::DuplicateControlPoints(YRyxGeometryBase* geometry, const int* polygonVertices,
                                                   int polygonVertexCount)
{
    if (!geometry || polygonVertexCount < 0 || (polygonVertexCount > 0 && !polygonVertices)) return false;
    const int count = geometry->GetControlPointsCount();
    if (!AllIndicesBelow(polygonVertices, polygonVertexCount, count)) return false;
    const std::vector<YRyxVector4> points(geometry->GetControlPoints(), geometry->GetControlPoints() + count);
    geometry->InitControlPoints(polygonVertexCount);
    YRequireGrowth(geometry->GetControlPointsCount() == std::max(polygonVertexCount, 0));
    YRyxVector4* duplicated = geometry->GetControlPoints();
    for (int k = 0; k < geometry->GetControlPointsCount(); ++k)
        duplicated[k] = points[size_t(polygonVertices[k])];
    return true;
}

namespace
{

// The normals element of the first layer that has normals.
YRyxLayerElementNormal* FirstNormals(const YRyxLayerContainer& container)
{
    const YRyxLayer* layer = container.GetLayer(0, YRyxLayerElement::eNormal);
    return layer ? layer->GetNormals() : nullptr;
}

} // namespace

bool YRyxGeometryConverter::EmulateNormalsByPolygonVertex(YRyxMesh* mesh)
{
    if (!mesh) return false;
    const int points = mesh->GetControlPointsCount();
    const int n = PolygonVertexCount(*mesh);
    int* vertices = mesh->GetPolygonVertices();
    YRyxLayerElementNormal* normals = FirstNormals(*mesh);
    // normals by polygon vertex, one per corner (given through an index, each corner's own)
    if (!normals || normals->mMappingMode != YRyxLayerElement::eByPolygonVertex ||
        (normals->mReferenceMode == YRyxLayerElement::eDirect ? normals->mDirectArray.GetCount()
                                                              : normals->mIndexArray.GetCount()) != n ||
        (n > 0 && !vertices) || !AllIndicesBelow(vertices, n, points))
        return false;
    for (int i = 0; i < mesh->GetShapeCount(); ++i)
    {
        const YRyxShape* shape = mesh->GetShape(i);
        const YRyxLayerElementNormal* shapeNormals = FirstNormals(*shape);
        if (shape->GetControlPointsCount() != points || !shapeNormals || shapeNormals->mDirectArray.GetCount() != n)
            return false;
    }

    if (normals->mReferenceMode != YRyxLayerElement::eDirect && n > 0)
    {
        // each corner's normal of its own, as the points get theirs
        YRyxLayerElementNormal values = *normals;
        values.mReferenceMode = YRyxLayerElement::eDirect;
        const std::vector<int> at(&normals->mIndexArray[0], &normals->mIndexArray[0] + n);
        YFollowEntries(*normals, values, at);
        normals->mReferenceMode = YRyxLayerElement::eDirect;
        normals->mIndexArray.Clear();
    }
    // Every other element by point follows its point onto the corners' new points.
    const std::vector<int> pointOf(vertices, vertices + n);
    for (int l = 0; l < mesh->GetLayerCount(); ++l)
        mesh->GetLayer(l)->FollowPoints(pointOf, normals);
    normals->mMappingMode = YRyxLayerElement::eByControlPoint;
    DuplicateControlPoints(mesh, vertices, n);
    for (int i = 0; i < mesh->GetShapeCount(); ++i)
    {
        YRyxShape* shape = mesh->GetShape(i);
        FirstNormals(*shape)->mMappingMode = YRyxLayerElement::eByControlPoint;
        DuplicateControlPoints(shape, vertices, n);
    }

    // The old links stay with the manager, which owns them.
    YArrayTemplate<YRyxLink*> oldLinks, newLinks;
    for (int i = 0; i < mesh->GetLinkCount(); ++i)
        AddDoubling(oldLinks, mesh->GetLink(i));
    mesh->ClearLink();
    Mapping mapping(points, n);
    for (int k = 0; k < n; ++k)
        mapping.Add(vertices[k], k, 1.0);
    ConvertLinks(oldLinks, points, newLinks, n, &mapping);
    for (int i = 0; i < newLinks.GetCount(); ++i)
        mesh->AddLink(newLinks[i]);

    for (int k = 0; k < n; ++k)
        vertices[k] = k;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Patches to NURBS, NURBS flips

YRyxNurb* YRyxGeometryConverter::CreateNurbFromPatch(YRyxPatch* patch)
{
    if (!patch) return nullptr;
    auto convertible = [](YRyxPatch::EPatchType type)
    { return type == YRyxPatch::eBezier || type == YRyxPatch::eBSpline || type == YRyxPatch::eLinear; };
    if (!convertible(patch->GetUType()) || !convertible(patch->GetVType())) return nullptr;
    YRyxNurb* nurb = m_manager.CreateYRyxNurb();
    if (!nurb) return nullptr;
    nurb->CopyLinks(*patch);
    nurb->CopyShapes(*patch);
    nurb->CopyLayers(*patch);
    nurb->CopyPivot(*patch);

    // Bezier: cubic, open; B-spline: cubic, periodic; linear: order 2, closed. A direction the
    // patch does not close is open whatever its type.
    auto order = [](YRyxPatch::EPatchType type) { return type == YRyxPatch::eLinear ? 2u : 4u; };
    auto nurbType = [](YRyxPatch::EPatchType type, bool closed)
    {
        if (!closed || type == YRyxPatch::eBezier) return YRyxNurb::eOpen;
        return type == YRyxPatch::eBSpline ? YRyxNurb::ePeriodic : YRyxNurb::eClosed;
    };
    nurb->SetOrder(order(patch->GetUType()), order(patch->GetVType()));
    nurb->InitControlPoints(patch->GetUCount(), nurbType(patch->GetUType(), patch->GetUClosed()), patch->GetVCount(),
                            nurbType(patch->GetVType(), patch->GetVClosed()));
    nurb->SetStep(patch->GetUStep(), patch->GetVStep());
    FillKnots(nurb->GetUKnotVector(), nurb->GetUKnotCount(), patch->GetUType());
    FillKnots(nurb->GetVKnotVector(), nurb->GetVKnotCount(), patch->GetVType());
    nurb->YRyxGeometryBase::Copy(*patch);
    InitializeWeightInControlPoints(nurb);
    return nurb;
}

YRyxNurb* YRyxGeometryConverter::ConvertPatchToNurb(YRyxPatch* patch)
{
    YRyxNurb* nurb = CreateNurbFromPatch(patch);
    if (nurb) CheckForZeroWeightInShape(nurb);
    return nurb;
}

void YRyxGeometryConverter::CheckForZeroWeightInShape(YRyxGeometry* geometry)
{
    if (!geometry) return;
    auto repair = [](YRyxVector4& v)
    {
        if (!(v.mData[3] > 0.0)) v.mData[3] = 1.0;
    };
    for (int i = 0; i < geometry->GetShapeCount(); ++i)
    {
        YRyxShape* shape = geometry->GetShape(i);
        for (int k = 0; k < shape->GetControlPointsCount(); ++k)
            repair(shape->GetControlPoints()[k]);
        for (int l = 0; l < shape->GetLayerCount(); ++l)
            if (YRyxLayerElementNormal* normals = shape->GetLayer(l)->GetNormals())
                for (int k = 0; k < normals->mDirectArray.GetCount(); ++k)
                    repair(normals->mDirectArray[k]);
    }
}

bool YRyxGeometryConverter::ConvertPatchToNurbInPlace(YRyxNode* node)
{
    YRyxPatch* patch = node ? node->GetPatch() : nullptr;
    YRyxNurb* nurb = ConvertPatchToNurb(patch);
    return nurb && ReplaceGeometry(m_manager, *node, *patch, *nurb);
}

YRyxNurb* YRyxGeometryConverter::FlipNurb(YRyxNurb* nurb, bool swapUV, bool swapLinks)
{
    if (!nurb) return nullptr;
    YRyxNurb* copy = m_manager.CreateYRyxNurb();
    if (!copy) return nullptr;
    *copy = *nurb;
    const int cu = nurb->GetUCount(), cv = nurb->GetVCount();
    if (swapUV)
    {
        copy->SetOrder(nurb->GetVOrder(), nurb->GetUOrder());
        copy->SetStep(nurb->GetVStep(), nurb->GetUStep());
        copy->InitControlPoints(cv, nurb->GetVType(), cu, nurb->GetUType());
        // The vectors change direction with their counts: copy what both sides hold.
        auto copyVector = [](auto* to, int toCount, const auto* from, int fromCount)
        {
            for (int i = 0; to && from && i < toCount && i < fromCount; ++i)
                to[i] = from[i];
        };
        copyVector(copy->GetUKnotVector(), copy->GetUKnotCount(), nurb->GetVKnotVector(), nurb->GetVKnotCount());
        copyVector(copy->GetVKnotVector(), copy->GetVKnotCount(), nurb->GetUKnotVector(), nurb->GetUKnotCount());
        copyVector(copy->GetUMultiplicityVector(), copy->GetUCount(), nurb->GetVMultiplicityVector(), cv);
        copyVector(copy->GetVMultiplicityVector(), copy->GetVCount(), nurb->GetUMultiplicityVector(), cu);
        const YRyxVector4* from = nurb->GetControlPoints();
        YRyxVector4* to = copy->GetControlPoints();
        const int64_t fromCount = nurb->GetControlPointsCount(), toCount = copy->GetControlPointsCount();
        for (int64_t u = 0; u < cu; ++u)
            for (int64_t v = 0; v < cv; ++v)
                if (u * cv + v < toCount && v * cu + u < fromCount) to[u * cv + v] = from[v * cu + u];
    }
    if (swapLinks && cu > 0)
        for (int i = 0; i < copy->GetLinkCount(); ++i)
        {
            YRyxLink* link = copy->GetLink(i);
            int* indices = link->GetControlPointIndices();
            for (int k = 0; k < link->GetControlPointIndicesCount(); ++k)
            {
                const int64_t moved = indices[k] / cu + int64_t(cv) * (indices[k] % cu);
                if (moved >= 0 && moved <= INT_MAX) indices[k] = int(moved);
            }
        }
    return copy;
}

// ---------------------------------------------------------------------------------------------
// Links

// Per new point, the sum of one link's weights; only the points a link touched are reset.
struct YRyxGeometryConverter::LinkSums
{
    std::vector<double> sums;
    std::vector<int> touched;
};

void YRyxGeometryConverter::ConvertLinks(YRyxGeometry* source, YRyxGeometry* target, YRyxWeightedMapping* pointMapping)
{
    if (!source || !target || !pointMapping || source == target) return;
    YArrayTemplate<YRyxLink*> oldLinks;
    for (int i = 0; i < source->GetLinkCount(); ++i)
        AddDoubling(oldLinks, source->GetLink(i));
    // Each link leaves the list as it goes.
    while (target->GetLinkCount() > 0)
        m_manager.DestroyYRyxLink(target->RemoveLink(target->GetLinkCount() - 1));
    YArrayTemplate<YRyxLink*> newLinks;
    ConvertLinks(oldLinks, source->GetControlPointsCount(), newLinks, target->GetControlPointsCount(), pointMapping);
    for (int i = 0; i < newLinks.GetCount(); ++i)
        target->AddLink(newLinks[i]);
}

void YRyxGeometryConverter::ConvertLinks(YArrayTemplate<YRyxLink*>& oldLinks, int oldCount,
                                         YArrayTemplate<YRyxLink*>& newLinks, int /*newCount*/,
                                         YRyxWeightedMapping* pointMapping)
{
    if (oldLinks.GetCount() == 0 || !pointMapping || !oldLinks[0]) return;
    const YRyxLink::ELinkMode mode = oldLinks[0]->GetLinkMode();
    pointMapping->Normalize(Mapping::eDestination, true);
    Mapping linkMapping(oldLinks.GetCount(), oldCount);
    BuildLinkToSourceMapping(oldLinks, &linkMapping);
    if (mode == YRyxLink::eNormalize)
        linkMapping.Normalize(Mapping::eDestination, true);
    else if (mode == YRyxLink::eTotal1)
        CheckLinkToSourceMapping(&linkMapping);

    LinkSums sums;
    sums.sums.assign(size_t(std::max(0, pointMapping->GetElementCount(Mapping::eDestination))), 0.0);
    for (int i = 0; i < oldLinks.GetCount(); ++i)
    {
        const YRyxLink* old = oldLinks[i];
        YRyxLink* link = old ? m_manager.CreateYRyxLink() : nullptr;
        if (!link) continue;
        link->SetLink(old->GetLink());
        link->SetAssociateModel(old->GetAssociateModel());
        link->SetUserData(old->GetUserDataID(), old->GetUserData());
        link->SetLinkMode(old->GetLinkMode() == YRyxLink::eNormalize ? YRyxLink::eTotal1 : old->GetLinkMode());
        YRyxVector4 v;
        link->SetTransformT(old->GetTransformT(v));
        link->SetTransformR(old->GetTransformR(v));
        link->SetTransformS(old->GetTransformS(v));
        link->SetTransformLinkT(old->GetTransformLinkT(v));
        link->SetTransformLinkR(old->GetTransformLinkR(v));
        link->SetTransformLinkS(old->GetTransformLinkS(v));
        link->SetTransformAssociateModelT(old->GetTransformAssociateModelT(v));
        link->SetTransformAssociateModelR(old->GetTransformAssociateModelR(v));
        link->SetTransformAssociateModelS(old->GetTransformAssociateModelS(v));
        ConvertLink(i, linkMapping, *pointMapping, *link, sums);
        AddDoubling(newLinks, link);
    }
}

void YRyxGeometryConverter::BuildLinkToSourceMapping(YArrayTemplate<YRyxLink*>& links, YRyxWeightedMapping* linkMapping)
{
    if (!linkMapping) return;
    for (int i = 0; i < links.GetCount(); ++i)
    {
        const YRyxLink* link = links[i];
        if (!link) continue;
        const int* indices = link->GetControlPointIndices();
        const double* weights = link->GetControlPointWeights();
        // Indices outside the old points are refused by the mapping.
        for (int j = 0; j < link->GetControlPointIndicesCount(); ++j)
            linkMapping->Add(i, indices[j], weights[j]);
    }
}

void YRyxGeometryConverter::CheckLinkToSourceMapping(YRyxWeightedMapping* linkMapping)
{
    // The sums it would read change nothing, so nothing is read.
    (void)linkMapping;
}

void YRyxGeometryConverter::ConvertLink(int link, YRyxWeightedMapping* linkMapping, YRyxWeightedMapping* pointMapping,
                                        YRyxLink* newLink)
{
    if (!linkMapping || !pointMapping || !newLink) return;
    LinkSums sums;
    sums.sums.assign(size_t(std::max(0, pointMapping->GetElementCount(Mapping::eDestination))), 0.0);
    ConvertLink(link, *linkMapping, *pointMapping, *newLink, sums);
}

void YRyxGeometryConverter::ConvertLink(int link, YRyxWeightedMapping& linkMapping, YRyxWeightedMapping& pointMapping,
                                        YRyxLink& newLink, LinkSums& sums)
{
    for (int r = 0; r < linkMapping.GetRelationCount(Mapping::eSource, link); ++r)
    {
        const Mapping::YRelation* toOld = linkMapping.GetRelation(Mapping::eSource, link, r);
        const int old = toOld->mIndex;
        for (int k = 0; k < pointMapping.GetRelationCount(Mapping::eSource, old); ++k)
        {
            const Mapping::YRelation* toNew = pointMapping.GetRelation(Mapping::eSource, old, k);
            const int d = toNew->mIndex;
            if (sums.sums[size_t(d)] == 0.0) sums.touched.push_back(d);
            sums.sums[size_t(d)] += std::fabs(toOld->mWeight * toNew->mWeight);
        }
    }
    // Increasing point order; a point whose sum stayed 0 gets no entry.
    std::sort(sums.touched.begin(), sums.touched.end());
    sums.touched.erase(std::unique(sums.touched.begin(), sums.touched.end()), sums.touched.end());
    for (int d : sums.touched)
    {
        if (sums.sums[size_t(d)] != 0.0) newLink.AddControlPointIndex(d, sums.sums[size_t(d)]);
        sums.sums[size_t(d)] = 0.0;
    }
    sums.touched.clear();
}

} // namespace ryxsdk_600
