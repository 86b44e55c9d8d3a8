// YRyxGeometryConverter: turns one kind of geometry into another: meshes, patches and NURBS
// surfaces into triangle meshes (as new objects or in place on a node), skin links carried across
// a change of control points, normals by polygon vertex emulated by control point, patches into
// NURBS surfaces, and NURBS surfaces flipped. What it makes comes from the SDK manager, which owns
// it; it changes its input only in the in-place operations and EmulateNormalsByPolygonVertex.
#pragma once

#include "foundation/yarrayul.h"

namespace ryxsdk_600
{

class YRYXSurfaceEvaluator;
class YRyxGeometry;
class YRyxGeometryBase;
class YRyxLayerContainer;
class YRyxLink;
class YRyxMesh;
class YRyxNode;
class YRyxNurb;
class YRyxPatch;
class YRyxSdkManager;
class YRyxWeightedMapping;

class YRyxGeometryConverter
{
public:
    explicit YRyxGeometryConverter(YRyxSdkManager& manager) : m_manager(manager) {}
    YRyxGeometryConverter(const YRyxGeometryConverter&) = delete;
    YRyxGeometryConverter& operator=(const YRyxGeometryConverter&) = delete;

    // --- triangulation ---
    // A new mesh of triangles: each polygon of n >= 3 corners zig-zagged into n - 2 triangles that
    // keep its material, texture and UV indices; shorter polygons, and polygons whose record or
    // corners lie outside the mesh, give none. Null for a null mesh.
    YRyxMesh* TriangulateMesh(YRyxMesh* mesh);
    // A new mesh sampled from the surface with its normals, UVs, shapes and links. A surface
    // outside the evaluators' domain (too few points for its order, steps below 1) gives a mesh
    // with its layers and pivot but no points and no polygons. Null for a null surface.
    YRyxMesh* TriangulatePatch(YRyxPatch* patch);
    YRyxMesh* TriangulateNurb(YRyxNurb* nurb);
    // Replaces the node's mesh, patch or NURBS by its triangulation, carrying the shape curves of
    // every take but the default one. False, with the node unchanged, for any other attribute
    // and for a surface that gives no points.
    bool TriangulateInPlace(YRyxNode* node);

    // A new mesh with the surface's layers and pivot, no points and no polygons.
    YRyxMesh* CreateMeshFromParametricSurface(YRyxGeometry* surface);
    void InitializeWeightInControlPoints(YRyxGeometryBase* geometry);
    // W = 1 on the normals of the first layer that has normals.
    void InitializeWeightInNormals(YRyxLayerContainer* container);
    // Samples each shape of the source with the evaluator (configured for the source) onto a new
    // shape of the target under the same name.
    void ConvertShapes(YRyxGeometry* source, YRyxGeometry* target, YRYXSurfaceEvaluator* evaluator, int uCount,
                       int vCount);
    // Two triangles and four UVs of their own per quad of the sampled X x Y grid, with the wrap
    // quads of closed directions; flip exchanges the last two corners of every triangle.
    void TriangulateContinuousSurface(YRyxMesh* mesh, YRYXSurfaceEvaluator* evaluator, unsigned x, unsigned y,
                                      bool flip);

    // --- links ---
    // Replaces the target's links by the source's carried through the point mapping (source
    // control points to target control points).
    void ConvertLinks(YRyxGeometry* source, YRyxGeometry* target, YRyxWeightedMapping* pointMapping);
    // Appends one new link per old link; the new point count is the mapping's destination count.
    void ConvertLinks(YArrayTemplate<YRyxLink*>& oldLinks, int oldCount, YArrayTemplate<YRyxLink*>& newLinks,
                      int newCount, YRyxWeightedMapping* pointMapping);
    // Links (source set) to the control points they hold (destination set).
    void BuildLinkToSourceMapping(YArrayTemplate<YRyxLink*>& links, YRyxWeightedMapping* linkMapping);
    // A check of the link weight sums that changes nothing: kept as a step, reads nothing.
    void CheckLinkToSourceMapping(YRyxWeightedMapping* linkMapping);
    // Gives the new link, for every new point that link number i reaches, the absolute sum of the
    // products of link and point weights, in increasing point order.
    void ConvertLink(int link, YRyxWeightedMapping* linkMapping, YRyxWeightedMapping* pointMapping, YRyxLink* newLink);

    // --- normals by polygon vertex ---
    // One control point per polygon vertex (in the mesh and its shapes), the normals then read by
    // control point, the links carried along. False, with nothing changed, when the normals (of
    // the mesh or a shape) are missing or not one per polygon vertex, a shape's point count
    // differs, or a polygon vertex names no control point.
    bool EmulateNormalsByPolygonVertex(YRyxMesh* mesh);
    // The points become one copy of points[v] per polygon-vertex entry v. False, with nothing
    // changed, when an entry is not a point's index.
    bool DuplicateControlPoints(YRyxGeometryBase* points, const int* polygonVertices, int polygonVertexCount);

    // --- patches and NURBS ---
    // The NURBS of the patch's control points; null when a direction is neither Bezier,
    // B-spline nor linear.
    YRyxNurb* CreateNurbFromPatch(YRyxPatch* patch);
    // CreateNurbFromPatch, then the shape weights repaired.
    YRyxNurb* ConvertPatchToNurb(YRyxPatch* patch);
    // Replaces the node's patch by its NURBS, carrying the shape curves of every take but the
    // default one. False, with the node unchanged, without a patch or a NURBS form of it.
    bool ConvertPatchToNurbInPlace(YRyxNode* node);
    // W = 1 on every shape point and shape normal whose W is not above 0.
    void CheckForZeroWeightInShape(YRyxGeometry* geometry);
    // A copy of the NURBS with U and V exchanged (swap UV) and, independently, its link indices
    // renumbered for the exchanged layout (swap links). Null for null.
    YRyxNurb* FlipNurb(YRyxNurb* nurb, bool swapUV, bool swapLinks);

private:
    struct LinkSums;
    // Samples the surface with the evaluator, configured but for its source, which it destroys.
    YRyxMesh* TriangulateSurface(YRyxGeometry& surface, YRYXSurfaceEvaluator* evaluator, int uCount, int vCount);
    void ConvertLink(int link, YRyxWeightedMapping& linkMapping, YRyxWeightedMapping& pointMapping, YRyxLink& newLink,
                     LinkSums& sums);

    YRyxSdkManager& m_manager;
};

} // namespace ryxsdk_600
