// The geometry converter: meshes triangulated (zig-zag order, per-polygon indices, UVs, polygons
// dropped), patches and NURBS sampled into triangle meshes (counts, UVs, wraps, flips, shapes,
// links), triangulation in place with the shape curves of the takes, links carried through point
// mappings, normals by polygon vertex, patches to NURBS and NURBS flips, and the manager's kind.
#include "geometry/geometry.h"
#include "scene/tests/scenetest.h"
#include "scene/yryxcamera.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace scenetest;

namespace
{

using Converter = SceneTest;
using ConverterLinks = SceneTest;
using TriangulateMeshes = SceneTest;
using TriangulateSurfaces = SceneTest;
using TriangulateInPlaces = SceneTest;
using NormalsByPolygonVertex = SceneTest;
using PatchToNurb = SceneTest;
using FlipNurbs = SceneTest;

using CornerLists = std::vector<std::vector<int>>;

// A mesh of the polygons over points (i, i * i, 0), as many as the largest index needs (or count).
YRyxMesh* ConverterMesh(YRyxSdkManager& manager, const CornerLists& polygons, int count = 0)
{
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    for (const auto& polygon : polygons)
        for (int v : polygon)
            count = std::max(count, v + 1);
    mesh->InitControlPoints(count);
    for (int i = 0; i < count; ++i)
        mesh->GetControlPoints()[i] = YRyxVector4(i, i * i, 0, 1);
    for (const auto& polygon : polygons)
    {
        mesh->BeginPolygon(-1, -1, -1);
        for (int v : polygon)
            mesh->AddPolygon(v, -1);
        mesh->EndPolygon();
    }
    return mesh;
}

// Each polygon's corners as a list.
CornerLists TriangleCorners(const YRyxMesh* mesh)
{
    CornerLists polygons;
    for (int i = 0; i < mesh->GetPolygonCount(); ++i)
    {
        polygons.emplace_back();
        for (int k = 0; k < mesh->GetPolygonSize(i); ++k)
            polygons.back().push_back(mesh->GetPolygonVertex(i, k));
    }
    return polygons;
}

// A patch of u x v points on a wavy sheet, the given types, closed flags and steps.
YRyxPatch* ConverterPatch(YRyxSdkManager& manager, int u, int v, YRyxPatch::EPatchType uType,
                     YRyxPatch::EPatchType vType, int step = 4, bool uClosed = false, bool vClosed = false)
{
    YRyxPatch* patch = manager.CreateYRyxPatch();
    patch->InitControlPoints(u, uType, v, vType);
    patch->SetStep(step, step);
    patch->SetClosed(uClosed, vClosed);
    for (int j = 0; j < v; ++j)
        for (int i = 0; i < u; ++i)
            patch->GetControlPoints()[j * u + i] = YRyxVector4(i, j, std::sin(i + 0.5 * j), 0.25);
    return patch;
}

// A link's entries as index -> weight.
std::map<int, double> ConvertedEntries(const YRyxLink* link)
{
    std::map<int, double> entries;
    for (int i = 0; i < link->GetControlPointIndicesCount(); ++i)
        entries[link->GetControlPointIndices()[i]] += link->GetControlPointWeights()[i];
    return entries;
}

YRyxLink* ConverterLink(YRyxSdkManager& manager, YRyxLink::ELinkMode mode, std::initializer_list<std::pair<int, double>> entries)
{
    YRyxLink* link = manager.CreateYRyxLink();
    link->SetLinkMode(mode);
    for (const auto& [index, weight] : entries)
        link->AddControlPointIndex(index, weight);
    return link;
}

TEST_F(Converter, ManagerMakesListsAndFreesConverters)
{
    YRyxGeometryConverter* converter = manager.CreateYRyxGeometryConverter();
    ASSERT_NE(converter, nullptr);
    EXPECT_TRUE(manager.DestroyYRyxGeometryConverter(converter));
    EXPECT_FALSE(manager.DestroyYRyxGeometryConverter(converter));
    EXPECT_EQ(manager.GetLastErrorID(), YRyxSdkManager::eObjectNotFound);
    EXPECT_FALSE(manager.DestroyYRyxGeometryConverter(nullptr));
    // One left alive goes with the manager (the sanitizer sees a leak otherwise).
    EXPECT_NE(manager.CreateYRyxGeometryConverter(), nullptr);
}

// Old points 0, 1, 2; new point 0 is half old 0 and half old 1, new 1 is old 1, new 2 is old 2
// (weight 2, normalised to 1), new 3 comes from no old point.
TEST_F(ConverterLinks, WeightsAreAbsoluteSumsOfProductsPerNewPoint)
{
    YRyxWeightedMapping points(3, 4);
    points.Add(0, 0, 0.5);
    points.Add(1, 0, 0.5);
    points.Add(1, 1, 1.0);
    points.Add(2, 2, 2.0);
    YArrayTemplate<YRyxLink*> oldLinks, newLinks;
    oldLinks.Add(ConverterLink(manager, YRyxLink::eAdditive, {{0, 1.0}, {1, 1.0}}));
    oldLinks.Add(ConverterLink(manager, YRyxLink::eAdditive, {{0, 1.0}}));
    oldLinks.Add(ConverterLink(manager, YRyxLink::eAdditive, {{2, -0.5}}));
    // Indices outside the old points carry nothing.
    oldLinks.Add(ConverterLink(manager, YRyxLink::eAdditive, {{3, 1.0}, {1000, 1.0}}));
    const int links = manager.GetYRyxLinkCount();

    YRyxGeometryConverter converter(manager);
    converter.ConvertLinks(oldLinks, 3, newLinks, 99, &points);
    ASSERT_EQ(newLinks.GetCount(), 4);
    EXPECT_EQ(manager.GetYRyxLinkCount(), links + 4);
    const std::map<int, double> expected[] = {{{0, 1.0}, {1, 1.0}}, {{0, 0.5}}, {{2, 0.5}}, {}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(ConvertedEntries(newLinks[i]), expected[i]) << i;
        EXPECT_EQ(newLinks[i]->GetLinkMode(), YRyxLink::eAdditive);
    }
    // ConvertedEntries come in increasing point order.
    EXPECT_EQ(newLinks[0]->GetControlPointIndices()[0], 0);

    // Without old links nothing is made.
    YArrayTemplate<YRyxLink*> none;
    converter.ConvertLinks(none, 3, newLinks, 4, &points);
    EXPECT_EQ(newLinks.GetCount(), 4);
}

// The first link's mode decides: normalize halves the two links' weights on their shared point
// and writes total1; the other modes keep the weights.
TEST_F(ConverterLinks, TheFirstLinksModeDecidesTheNormalisation)
{
    struct Case
    {
        YRyxLink::ELinkMode mode;
        double weight;
        YRyxLink::ELinkMode newMode;
    };
    const Case cases[] = {{YRyxLink::eNormalize, 0.5, YRyxLink::eTotal1},
                          {YRyxLink::eAdditive, 1.0, YRyxLink::eAdditive},
                          {YRyxLink::eTotal1, 1.0, YRyxLink::eTotal1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.mode));
        YRyxWeightedMapping points(2, 2);
        points.Add(0, 0, 1.0);
        points.Add(1, 1, 1.0);
        YArrayTemplate<YRyxLink*> oldLinks, newLinks;
        oldLinks.Add(ConverterLink(manager, c.mode, {{0, 1.0}, {1, 0.25}}));
        oldLinks.Add(ConverterLink(manager, YRyxLink::eAdditive, {{0, 1.0}}));
        YRyxGeometryConverter(manager).ConvertLinks(oldLinks, 2, newLinks, 2, &points);
        ASSERT_EQ(newLinks.GetCount(), 2);
        EXPECT_EQ(ConvertedEntries(newLinks[1]), (std::map<int, double>{{0, c.weight}}));
        EXPECT_EQ(newLinks[0]->GetLinkMode(), c.newMode);
        // Each link keeps its own mode, normalize written as total1.
        EXPECT_EQ(newLinks[1]->GetLinkMode(), YRyxLink::eAdditive);
        // Point 1 has one link: normalised it weighs 1.
        EXPECT_DOUBLE_EQ(ConvertedEntries(newLinks[0])[1], c.mode == YRyxLink::eNormalize ? 1.0 : 0.25);
    }
}

TEST_F(ConverterLinks, NewLinksTakeNodesUserDataAndThreeTransformSets)
{
    YRyxNode* bone = MakeNode("Bone");
    YRyxNode* model = MakeNode("Model");
    YRyxLink* old = ConverterLink(manager, YRyxLink::eAdditive, {{0, 1.0}});
    old->SetLink(bone);
    old->SetAssociateModel(model);
    old->SetUserData("Id", "Data");
    old->SetTransformT(YRyxVector4(1, 2, 3, 1));
    old->SetTransformLinkR(YRyxVector4(10, 20, 30, 1));
    old->SetTransformAssociateModelS(YRyxVector4(2, 2, 2, 1));
    old->SetTransformParentT(YRyxVector4(5, 5, 5, 1));

    YRyxMesh* source = manager.CreateYRyxMesh();
    source->InitControlPoints(1);
    source->AddLink(old);
    YRyxMesh* target = manager.CreateYRyxMesh();
    target->InitControlPoints(2);
    target->AddLink(ConverterLink(manager, YRyxLink::eAdditive, {{1, 1.0}}));
    const int links = manager.GetYRyxLinkCount();
    YRyxWeightedMapping points(1, 2);
    points.Add(0, 1, 1.0);

    YRyxGeometryConverter(manager).ConvertLinks(source, target, &points);
    // The target's old link is destroyed, one new link made.
    EXPECT_EQ(manager.GetYRyxLinkCount(), links);
    ASSERT_EQ(target->GetLinkCount(), 1);
    const YRyxLink* link = target->GetLink(0);
    EXPECT_NE(link, old);
    EXPECT_EQ(link->GetLink(), bone);
    EXPECT_EQ(link->GetAssociateModel(), model);
    EXPECT_STREQ(link->GetUserDataID(), "Id");
    EXPECT_STREQ(link->GetUserData(), "Data");
    YRyxVector4 v;
    EXPECT_EQ(link->GetTransformT(v), YRyxVector4(1, 2, 3, 1));
    EXPECT_EQ(link->GetTransformLinkR(v), YRyxVector4(10, 20, 30, 1));
    EXPECT_EQ(link->GetTransformAssociateModelS(v), YRyxVector4(2, 2, 2, 1));
    EXPECT_FALSE(link->GetParentFlag());
    EXPECT_EQ(link->GetTransformParentT(v), YRyxVector4(0, 0, 0, 1));
    EXPECT_EQ(ConvertedEntries(link), (std::map<int, double>{{1, 1.0}}));
    // The source keeps its link.
    EXPECT_EQ(source->GetLink(0), old);
}

// CornerLists of 4 to 7 corners zig-zag from both ends; a two-corner polygon between them gives
// nothing and the next polygon keeps its own corners.
TEST_F(TriangulateMeshes, PolygonsZigZagIntoTrianglesInOrder)
{
    const CornerLists source = {{0, 1, 2, 3}, {10, 11, 12, 13, 14}, {20, 21}, {30, 31, 32, 33, 34, 35},
                             {40, 41, 42, 43, 44, 45, 46}, {50, 51, 52}};
    YRyxMesh* mesh = ConverterMesh(manager, source);
    YRyxMesh* triangles = YRyxGeometryConverter(manager).TriangulateMesh(mesh);
    ASSERT_NE(triangles, nullptr);
    EXPECT_NE(triangles, mesh);
    const CornerLists expected = {{0, 1, 2},    {2, 3, 0},                                        // 4
                               {10, 11, 12}, {12, 13, 10}, {10, 13, 14},                       // 5
                               {30, 31, 32}, {32, 33, 30}, {30, 33, 35}, {33, 34, 35},         // 6
                               {40, 41, 42}, {42, 43, 40}, {40, 43, 46}, {43, 44, 46}, {46, 44, 45}, // 7
                               {50, 51, 52}};
    EXPECT_EQ(TriangleCorners(triangles), expected);
    for (int i = 0; i < triangles->GetPolygonCount(); ++i)
        EXPECT_EQ(triangles->GetPolygonGroup(i), -1);
    // Points are the source's; the source keeps its polygons.
    EXPECT_EQ(triangles->GetControlPointsCount(), mesh->GetControlPointsCount());
    EXPECT_EQ(triangles->GetControlPoints()[46], mesh->GetControlPoints()[46]);
    EXPECT_EQ(TriangleCorners(mesh), source);
    EXPECT_EQ(YRyxGeometryConverter(manager).TriangulateMesh(nullptr), nullptr);
}

// Past the sizes a fixed table would hold, the order stays the zig-zag one; a polygon naming a
// missing point is skipped.
TEST_F(TriangulateMeshes, LargePolygonsKeepTheOrderAndBadCornersAreSkipped)
{
    std::vector<int> large(200);
    for (int i = 0; i < 200; ++i)
        large[size_t(i)] = i;
    YRyxMesh* mesh = ConverterMesh(manager, {{0, 1, 2}, large, {0, 1, 2, 3}});
    mesh->AddPolygon(1000, -1); // the last polygon names a missing point
    mesh->BeginPolygon(-1, -1, -1);
    mesh->AddPolygon(-1, -1);
    mesh->AddPolygon(0, -1);
    mesh->AddPolygon(1, -1);
    YRyxMesh* triangles = YRyxGeometryConverter(manager).TriangulateMesh(mesh);
    const CornerLists result = TriangleCorners(triangles);
    ASSERT_EQ(result.size(), 1u + 198u);
    // Triangle t of the large polygon, rebuilt from the zig-zag rule.
    std::vector<std::vector<int>> zigzag = {{0, 1, 2}};
    for (int j = 3, back = 199, pivot = 0; zigzag.size() < 198; ++j)
    {
        zigzag.push_back({j - 1, j, pivot});
        if (zigzag.size() == 198) break;
        zigzag.push_back({pivot, j, back});
        pivot = back--;
    }
    EXPECT_EQ(std::vector<std::vector<int>>(result.begin() + 1, result.end()), zigzag);
}

// Material and texture indices by polygon reach both triangles of their quad (a short index array
// reads 0); UV indices by polygon vertex follow their corners, and direct UVs give none.
TEST_F(TriangulateMeshes, TrianglesCarryTheirPolygonsIndicesAndCornerUVs)
{
    for (int reference : {YRyxLayerElement::eIndexToDirect, YRyxLayerElement::eDirect})
    {
        SCOPED_TRACE(reference);
        YRyxMesh* mesh = manager.CreateYRyxMesh();
        mesh->InitControlPoints(6);
        mesh->InitMaterialIndices(YRyxLayerElement::eByPolygon);
        mesh->InitTextureIndices(YRyxLayerElement::eByPolygon);
        mesh->InitTextureUVIndices(YRyxLayerElement::eByPolygonVertex);
        const int quads[3][4] = {{0, 1, 2, 3}, {2, 3, 4, 5}, {5, 4, 1, 0}};
        for (int q = 0; q < 3; ++q)
        {
            mesh->BeginPolygon(q + 1, 7 - q, 9);
            for (int k = 0; k < 4; ++k)
                mesh->AddPolygon(quads[q][k], 10 * q + k);
        }
        // The third polygon's material and texture indices are missing.
        mesh->GetLayer(0)->GetMaterials()->mIndexArray.SetCount(2);
        mesh->GetLayer(0)->GetTextures()->mIndexArray.SetCount(2);
        mesh->GetLayer(0)->GetUVs()->mReferenceMode = reference;

        YRyxMesh* triangles = YRyxGeometryConverter(manager).TriangulateMesh(mesh);
        ASSERT_EQ(triangles->GetPolygonCount(), 6);
        const int materials[6] = {1, 1, 2, 2, 0, 0};
        const int textures[6] = {7, 7, 6, 6, 0, 0};
        const int corners[2][3] = {{0, 1, 2}, {2, 3, 0}};
        for (int t = 0; t < 6; ++t)
        {
            EXPECT_EQ(triangles->GetMaterialIndices()[t], materials[t]) << t;
            EXPECT_EQ(triangles->GetTextureIndices()[t], textures[t]) << t;
            for (int k = 0; k < 3; ++k)
            {
                const int corner = corners[t % 2][k];
                EXPECT_EQ(triangles->GetPolygonVertex(t, k), quads[t / 2][corner]);
                const int uv = reference == YRyxLayerElement::eIndexToDirect ? 10 * (t / 2) + corner : -1;
                EXPECT_EQ(triangles->GetTextureUVIndex(t, k), uv) << t << " " << k;
            }
        }
    }
}

// An open 4 x 4 Bezier patch with steps 4: 13 x 13 samples, 288 triangles and 576 UVs of their
// own, normals by control point, W 1 everywhere; its link and shape sampled along.
TEST_F(TriangulateSurfaces, BezierPatchSamplesPointsNormalsUVsShapesAndLinks)
{
    YRyxPatch* patch = ConverterPatch(manager, 4, 4, YRyxPatch::eBezier, YRyxPatch::eBezier);
    YRyxLink* link = ConverterLink(manager, YRyxLink::eAdditive, {});
    for (int i = 0; i < 16; ++i)
        link->AddControlPointIndex(i, 1.0);
    patch->AddLink(link);
    YRyxShape* raised = manager.CreateYRyxShape();
    raised->InitControlPoints(16);
    for (int i = 0; i < 16; ++i)
    {
        raised->GetControlPoints()[i] = patch->GetControlPoints()[i];
        raised->GetControlPoints()[i].mData[2] += 1.0;
    }
    patch->AddShape(raised, "Raised");
    patch->CreateLayer();

    YRyxMesh* mesh = YRyxGeometryConverter(manager).TriangulatePatch(patch);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetControlPointsCount(), 169);
    EXPECT_EQ(mesh->GetPolygonCount(), 288);
    EXPECT_EQ(mesh->GetTextureUVCount(), 576);
    EXPECT_EQ(mesh->GetTextureUVMappingMode(), YRyxLayerElement::eByPolygonVertex);
    EXPECT_EQ(mesh->GetNormalsMappingMode(), YRyxLayerElement::eByControlPoint);
    ASSERT_NE(mesh->GetNormals(), nullptr);
    const YRyxVector4* points = mesh->GetControlPoints();
    for (int i = 0; i < 169; ++i)
    {
        EXPECT_EQ(points[i].mData[3], 1.0);
        EXPECT_EQ(mesh->GetNormals()[i].mData[3], 1.0);
    }
    // The corners of a Bezier patch are its corner control points.
    EXPECT_EQ(points[0], patch->GetControlPoints()[0]);
    EXPECT_EQ(points[168], patch->GetControlPoints()[15]);
    EXPECT_EQ(points[12], patch->GetControlPoints()[3]);

    ASSERT_EQ(mesh->GetLinkCount(), 1);
    EXPECT_NE(mesh->GetLink(0), link);
    std::map<int, double> entries = ConvertedEntries(mesh->GetLink(0));
    ASSERT_EQ(entries.size(), 169u);
    for (const auto& [index, weight] : entries)
        EXPECT_NEAR(weight, 1.0, 1e-12) << index;

    ASSERT_EQ(mesh->GetShapeCount(), 1);
    EXPECT_STREQ(mesh->GetShapeName(0), "Raised");
    YRyxShape* shape = mesh->GetShape(0);
    ASSERT_EQ(shape->GetControlPointsCount(), 169);
    for (int i = 0; i < 169; ++i)
    {
        const YRyxVector4& p = shape->GetControlPoints()[i];
        EXPECT_EQ(p, YRyxVector4(points[i].mData[0], points[i].mData[1], points[i].mData[2] + 1.0, 1.0)) << i;
    }
    // The source keeps its own.
    EXPECT_EQ(patch->GetLink(0), link);
    EXPECT_EQ(patch->GetShape(0), raised);
}

// Closed directions add one column (row) of quads whose UVs run to exactly 1.0; every quad has
// four UVs of its own.
TEST_F(TriangulateSurfaces, ClosedDirectionsWrapWithUVsToOne)
{
    struct Case
    {
        bool uClosed, vClosed;
        int x, y, triangles;
    };
    // A B-spline direction of 5 points and step 2: 5 samples open, 10 closed.
    const Case cases[] = {{false, false, 5, 5, 2 * 4 * 4},
                          {true, false, 10, 5, 2 * 10 * 4},
                          {false, true, 5, 10, 2 * 4 * 10},
                          {true, true, 10, 10, 2 * 10 * 10}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.uClosed) + std::to_string(c.vClosed));
        YRyxPatch* patch = ConverterPatch(manager, 5, 5, YRyxPatch::eBSpline, YRyxPatch::eBSpline, 2, c.uClosed, c.vClosed);
        YRyxMesh* mesh = YRyxGeometryConverter(manager).TriangulatePatch(patch);
        ASSERT_EQ(mesh->GetControlPointsCount(), c.x * c.y);
        ASSERT_EQ(mesh->GetPolygonCount(), c.triangles);
        ASSERT_EQ(mesh->GetTextureUVCount(), 2 * c.triangles);
        double maxU = 0, maxV = 0;
        for (int i = 0; i < mesh->GetTextureUVCount(); ++i)
        {
            maxU = std::max(maxU, mesh->GetTextureUV()[i].mData[0]);
            maxV = std::max(maxV, mesh->GetTextureUV()[i].mData[1]);
        }
        EXPECT_EQ(maxU, 1.0);
        EXPECT_EQ(maxV, 1.0);
        // Every triangle's corners are points of the grid, its UV indices its own quad's.
        for (int t = 0; t < mesh->GetPolygonCount(); ++t)
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_LT(mesh->GetPolygonVertex(t, k), c.x * c.y);
                EXPECT_EQ(mesh->GetTextureUVIndex(t, k) / 4, t / 2);
            }
    }
}

// The triangles and UVs of a 3 x 2 grid closed in U, with and without the flip: each corner takes
// the UV of its own grid position, the wrap quad's column 0 at u = 1.
TEST_F(TriangulateSurfaces, ContinuousSurfaceCornersAndFlip)
{
    YRYXSurfaceEvaluator* evaluator = RYXCreateGeneralUniformSurface(YRyxPatch::eBSpline, YRyxPatch::eBSpline);
    evaluator->SetEvaluationModeU(1);
    for (bool flip : {false, true})
    {
        SCOPED_TRACE(flip);
        YRyxMesh* mesh = manager.CreateYRyxMesh();
        YRyxGeometryConverter(manager).TriangulateContinuousSurface(mesh, evaluator, 3, 2, flip);
        CornerLists expected = {{0, 3, 1}, {1, 3, 4}, {1, 4, 2}, {2, 4, 5}, {2, 5, 0}, {0, 5, 3}};
        if (flip)
            for (auto& triangle : expected)
                std::swap(triangle[1], triangle[2]);
        EXPECT_EQ(TriangleCorners(mesh), expected);
        // (u, v) of each corner from its column and row; the wrap quad's column 0 is u = 1.
        for (int t = 0; t < 6; ++t)
            for (int k = 0; k < 3; ++k)
            {
                const int point = mesh->GetPolygonVertex(t, k);
                const YRyxVector2 uv = mesh->GetTextureUV()[mesh->GetTextureUVIndex(t, k)];
                const double u = (t >= 4 && point % 3 == 0) ? 1.0 : (point % 3) / 3.0;
                EXPECT_EQ(uv.mData[0], u) << t << " " << k;
                EXPECT_EQ(uv.mData[1], point / 3) << t << " " << k;
            }
    }
    evaluator->Destroy();
}

// A new patch (steps 0), a NURBS without knots, a Bezier quadric patch of too few points: an empty
// mesh with the surface's layers and pivot.
TEST_F(TriangulateSurfaces, SurfacesOutsideTheDomainGiveAnEmptyMesh)
{
    YRyxPatch* fresh = manager.CreateYRyxPatch();
    fresh->InitControlPoints(4, YRyxPatch::eBezier, 4, YRyxPatch::eBezier);
    fresh->CreateLayer();
    YRyxXMatrix pivot;
    pivot.SetTRS(YRyxVector4(1, 2, 3, 0), YRyxVector4(0, 0, 0, 0), YRyxVector4(1, 1, 1, 0));
    fresh->SetPivot(pivot);
    YRyxNurb* noKnots = manager.CreateYRyxNurb();
    YRyxPatch* few = ConverterPatch(manager, 2, 2, YRyxPatch::eBezierQuadric, YRyxPatch::eBezierQuadric);
    YRyxGeometryConverter converter(manager);
    for (YRyxMesh* mesh : {converter.TriangulatePatch(fresh), converter.TriangulateNurb(noKnots),
                           converter.TriangulatePatch(few)})
    {
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetControlPointsCount(), 0);
        EXPECT_EQ(mesh->GetPolygonCount(), 0);
    }
    YRyxMesh* mesh = converter.TriangulatePatch(fresh);
    EXPECT_EQ(mesh->GetLayerCount(), 1);
    YRyxXMatrix copied;
    EXPECT_EQ(mesh->GetPivot(copied), pivot);
}

// The NURBS of a patch samples the patch's surface: a Bezier patch (12 samples per segment at
// step 4) against its one-span NURBS at step 12, and a B-spline patch closed in U (periodic NURBS,
// control indices wrapping) at the same step. The points agree, the NURBS's last samples of a span
// falling just inside it; the triangles and UVs match too.
TEST_F(TriangulateSurfaces, NurbOfAPatchSamplesThePatchesSurface)
{
    struct Case
    {
        YRyxPatch::EPatchType type;
        int u, v, patchStep, nurbStep;
        bool uClosed;
    };
    const Case cases[] = {{YRyxPatch::eBezier, 4, 4, 4, 12, false}, {YRyxPatch::eBSpline, 8, 5, 3, 3, true}};
    YRyxGeometryConverter converter(manager);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.type));
        YRyxPatch* patch = ConverterPatch(manager, c.u, c.v, c.type, c.type, c.patchStep, c.uClosed, false);
        YRyxNurb* nurb = converter.CreateNurbFromPatch(patch);
        nurb->SetStep(c.nurbStep, c.nurbStep);
        // Weights other than 1 on every point: a rational surface of equal weights is the same one.
        for (int i = 0; i < nurb->GetControlPointsCount(); ++i)
            nurb->GetControlPoints()[i].mData[3] = 3.0;
        YRyxMesh* fromPatch = converter.TriangulatePatch(patch);
        YRyxMesh* fromNurb = converter.TriangulateNurb(nurb);
        const int count = fromPatch->GetControlPointsCount();
        ASSERT_GT(count, 0);
        ASSERT_EQ(fromNurb->GetControlPointsCount(), count);
        EXPECT_EQ(TriangleCorners(fromNurb), TriangleCorners(fromPatch));
        EXPECT_EQ(fromNurb->GetTextureUVCount(), fromPatch->GetTextureUVCount());
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(fromNurb->GetControlPoints()[i].mData[k], fromPatch->GetControlPoints()[i].mData[k], 1e-6)
                    << i;
        EXPECT_EQ(fromNurb->GetControlPoints()[0].mData[3], 1.0);
    }
}

// A curve with one key at the value, at one second.
void KeyAtOneSecond(YFCurve* curve, float value)
{
    const int key = curve->KeyAdd(Seconds(1.0));
    curve->KeySetValue(key, value);
}

// A node with the default take and Walk and Run, its geometry carrying three shapes whose
// channels hold one key each (value 10 * take + shape).
template <class Geometry> YRyxNode* ShapedNode(YRyxSdkManager& manager, Geometry* geometry, int points)
{
    YRyxNode* node = manager.CreateYRyxNode("Face");
    node->CreateTakeNode("Walk");
    node->CreateTakeNode("Run");
    for (const char* name : {"A", "B", "C"})
    {
        YRyxShape* shape = manager.CreateYRyxShape();
        shape->InitControlPoints(points);
        geometry->AddShape(shape, name);
    }
    node->SetNodeAttribute(geometry);
    for (int t = 0; t < 3; ++t)
        for (int j = 0; j < 3; ++j)
            KeyAtOneSecond(geometry->GetShapeChannel(node->GetTakeNode(t), j), float(10 * t + j));
    return node;
}

// The shape curves of every take but the default one come across, keys included; the default
// take's channels start anew. The old geometry is destroyed.
TEST_F(TriangulateInPlaces, MeshesAndSurfacesCarryTheTakesShapeCurves)
{
    enum Kind
    {
        eMesh,
        ePatch,
        eNurb
    };
    for (Kind kind : {eMesh, ePatch, eNurb})
    {
        SCOPED_TRACE(int(kind));
        YRyxGeometryConverter converter(manager);
        YRyxGeometry* geometry = nullptr;
        if (kind == eMesh)
            geometry = ConverterMesh(manager, {{0, 1, 2, 3}});
        else if (kind == ePatch)
            geometry = ConverterPatch(manager, 4, 4, YRyxPatch::eBezier, YRyxPatch::eBezier);
        else
            geometry = converter.CreateNurbFromPatch(ConverterPatch(manager, 4, 4, YRyxPatch::eBezier, YRyxPatch::eBezier));
        YRyxNode* node = ShapedNode(manager, geometry, geometry->GetControlPointsCount());

        ASSERT_TRUE(converter.TriangulateInPlace(node));
        YRyxMesh* mesh = node->GetMesh();
        ASSERT_NE(mesh, nullptr);
        EXPECT_NE(static_cast<YRyxGeometry*>(mesh), geometry);
        // The NURBS of the patch has one span of step 4 per direction.
        EXPECT_EQ(mesh->GetPolygonCount(), kind == eMesh ? 2 : kind == ePatch ? 288 : 32);
        ASSERT_EQ(mesh->GetShapeCount(), 3);
        for (int j = 0; j < 3; ++j)
        {
            YFCurve* fresh = mesh->GetShapeChannel(node->GetTakeNode(0), j);
            ASSERT_NE(fresh, nullptr);
            EXPECT_EQ(fresh->KeyGetCount(), 0);
            for (int t = 1; t < 3; ++t)
            {
                YFCurve* curve = mesh->GetShapeChannel(node->GetTakeNode(t), j);
                ASSERT_NE(curve, nullptr);
                ASSERT_EQ(curve->KeyGetCount(), 1);
                EXPECT_EQ(curve->KeyGetValue(0), float(10 * t + j));
            }
        }
    }
}

// Nodes whose attribute is no geometry, and surfaces outside the domain, stay as they are.
TEST_F(TriangulateInPlaces, OtherAttributesAndEmptySurfacesLeaveTheNode)
{
    YRyxGeometryConverter converter(manager);
    YRyxNode* camera = MakeNode("Camera");
    YRyxCamera* attribute = manager.CreateYRyxCamera();
    camera->SetNodeAttribute(attribute);
    EXPECT_FALSE(converter.TriangulateInPlace(camera));
    EXPECT_EQ(camera->GetNodeAttribute(), attribute);
    EXPECT_FALSE(converter.TriangulateInPlace(MakeNode("Empty")));
    EXPECT_FALSE(converter.TriangulateInPlace(nullptr));

    YRyxNode* node = MakeNode("Patch");
    YRyxPatch* patch = manager.CreateYRyxPatch(); // steps 0
    patch->InitControlPoints(4, YRyxPatch::eBezier, 4, YRyxPatch::eBezier);
    node->SetNodeAttribute(patch);
    EXPECT_FALSE(converter.TriangulateInPlace(node));
    EXPECT_EQ(node->GetPatch(), patch);
}

// A listener of a take's channel destroys the node while the new mesh gives the take its shape
// channels: the conversion ends without touching what went.
TEST_F(TriangulateInPlaces, AListenerMayDestroyTheNodeWhileTheMeshIsAttached)
{
    YRyxMesh* mesh = ConverterMesh(manager, {{0, 1, 2, 3}});
    YRyxNode* node = ShapedNode(manager, mesh, 4);
    // A second channel named after shape A, without a curve: it is the one the new mesh finds
    // once the old mesh's channel has left, and it reports its new curve.
    YFCurveNode* spare = YFCurveNodeCreate("A", static_cast<YDataType*>(nullptr));
    node->GetTakeNode(1)->GetYFCurveNode()->Add(spare);
    bool destroyed = false;
    auto destroy = [&]
    {
        if (destroyed) return;
        destroyed = true;
        manager.DestroyYRyxNode(node, true);
    };
    spare->CallbackRegister([](YFCurveNode*, YFCurveNodeEvent*, void* data) { (*static_cast<decltype(destroy)*>(data))(); },
                            &destroy);
    YRyxGeometryConverter(manager).TriangulateInPlace(node);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(manager.GetYRyxNodeCount(), 0);
}

// The listener puts the old mesh back instead: the conversion reports false, the node keeps its
// mesh alive, and the new one, held by no node, goes.
TEST_F(TriangulateInPlaces, AListenerMayPutTheOldMeshBack)
{
    YRyxMesh* mesh = ConverterMesh(manager, {{0, 1, 2, 3}});
    YRyxNode* node = ShapedNode(manager, mesh, 4);
    YFCurveNode* spare = YFCurveNodeCreate("A", static_cast<YDataType*>(nullptr));
    node->GetTakeNode(1)->GetYFCurveNode()->Add(spare);
    bool restored = false;
    auto restore = [&]
    {
        if (restored) return;
        restored = true;
        node->SetNodeAttribute(mesh);
    };
    spare->CallbackRegister([](YFCurveNode*, YFCurveNodeEvent*, void* data) { (*static_cast<decltype(restore)*>(data))(); },
                            &restore);
    EXPECT_FALSE(YRyxGeometryConverter(manager).TriangulateInPlace(node));
    ASSERT_TRUE(restored);
    ASSERT_EQ(node->GetMesh(), mesh);
    EXPECT_EQ(mesh->GetPolygonCount(), 1);
    EXPECT_EQ(mesh->GetNode(), node);
}

// A cube of 8 points and 6 quads with 24 normals: one point per polygon vertex, each a copy of
// its corner's point; a link's entry on a corner reaches the three points made from it.
TEST_F(NormalsByPolygonVertex, EveryPolygonVertexGetsItsOwnPoint)
{
    const CornerLists cube = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    YRyxMesh* mesh = ConverterMesh(manager, cube);
    mesh->InitNormals(24);
    for (int k = 0; k < 24; ++k)
        mesh->GetNormals()[k] = YRyxVector4(k, 0, 0, 1);
    mesh->AddLink(ConverterLink(manager, YRyxLink::eAdditive, {{0, 0.5}, {6, 1.0}}));
    YRyxShape* shape = manager.CreateYRyxShape();
    shape->InitControlPoints(8);
    shape->InitNormals(24);
    for (int i = 0; i < 8; ++i)
        shape->GetControlPoints()[i] = YRyxVector4(0, 0, i, 1);
    mesh->AddShape(shape, "S");

    ASSERT_TRUE(YRyxGeometryConverter(manager).EmulateNormalsByPolygonVertex(mesh));
    ASSERT_EQ(mesh->GetControlPointsCount(), 24);
    EXPECT_EQ(mesh->GetNormalsMappingMode(), YRyxLayerElement::eByControlPoint);
    EXPECT_EQ(mesh->GetNormals()[23], YRyxVector4(23, 0, 0, 1));
    std::map<int, double> expected;
    for (int k = 0; k < 24; ++k)
    {
        const int old = cube[size_t(k / 4)][size_t(k % 4)];
        EXPECT_EQ(mesh->GetPolygonVertices()[k], k);
        EXPECT_EQ(mesh->GetControlPoints()[k], YRyxVector4(old, old * old, 0, 1)) << k;
        EXPECT_EQ(shape->GetControlPoints()[k], YRyxVector4(0, 0, old, 1)) << k;
        if (old == 0) expected[k] = 0.5;
        if (old == 6) expected[k] = 1.0;
    }
    EXPECT_EQ(shape->GetControlPointsCount(), 24);
    EXPECT_EQ(shape->GetLayer(0)->GetNormals()->mMappingMode, YRyxLayerElement::eByControlPoint);
    ASSERT_EQ(mesh->GetLinkCount(), 1);
    EXPECT_EQ(ConvertedEntries(mesh->GetLink(0)), expected);
    EXPECT_EQ(expected.size(), 6u);
}

// Normals per control point, a shape that does not match, or a corner naming no point: false
// and the mesh unchanged.
TEST_F(NormalsByPolygonVertex, MismatchesChangeNothing)
{
    enum Fault
    {
        eNormalsByPoint,
        eNoNormals,
        eShapePoints,
        eShapeNormals,
        eBadCorner
    };
    for (Fault fault : {eNormalsByPoint, eNoNormals, eShapePoints, eShapeNormals, eBadCorner})
    {
        SCOPED_TRACE(int(fault));
        YRyxMesh* mesh = ConverterMesh(manager, {{0, 1, 2}, {2, 1, 3}});
        if (fault == eBadCorner) mesh->AddPolygon(4, -1);
        const int corners = fault == eBadCorner ? 7 : 6;
        if (fault == eNormalsByPoint) mesh->InitNormals(0);
        if (fault != eNormalsByPoint && fault != eNoNormals) mesh->InitNormals(corners);
        YRyxShape* shape = manager.CreateYRyxShape();
        shape->InitControlPoints(fault == eShapePoints ? 3 : 4);
        if (fault != eShapeNormals) shape->InitNormals(corners);
        mesh->AddShape(shape, "S");
        const CornerLists before = TriangleCorners(mesh);

        EXPECT_FALSE(YRyxGeometryConverter(manager).EmulateNormalsByPolygonVertex(mesh));
        EXPECT_EQ(mesh->GetControlPointsCount(), 4);
        EXPECT_EQ(TriangleCorners(mesh), before);
    }
}

// Per direction: patch type, closed flag and point count against the NURBS order, type and knots.
TEST_F(PatchToNurb, DirectionsGetTheirOrderTypeAndKnots)
{
    struct Case
    {
        YRyxPatch::EPatchType type;
        bool closed;
        int count;
        unsigned order;
        YRyxNurb::ENurbType nurbType;
        std::vector<double> knots;
    };
    const Case cases[] = {
        {YRyxPatch::eBezier, false, 4, 4, YRyxNurb::eOpen, {0, 0, 0, 0, 1, 1, 1, 1}},
        {YRyxPatch::eBezier, false, 7, 4, YRyxNurb::eOpen, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}},
        {YRyxPatch::eBezier, true, 4, 4, YRyxNurb::eOpen, {0, 0, 0, 0, 1, 1, 1, 1}},
        // Not 3m + 1 points: the filling stops at the knot count.
        {YRyxPatch::eBezier, false, 5, 4, YRyxNurb::eOpen, {0, 0, 0, 0, 1, 1, 1, 2, 2}},
        {YRyxPatch::eBezier, false, 6, 4, YRyxNurb::eOpen, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2}},
        {YRyxPatch::eBSpline, true, 8, 4, YRyxNurb::ePeriodic, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {YRyxPatch::eBSpline, false, 8, 4, YRyxNurb::eOpen, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {YRyxPatch::eLinear, false, 3, 2, YRyxNurb::eOpen, {0, 0, 1, 2, 2}},
        {YRyxPatch::eLinear, true, 3, 2, YRyxNurb::eClosed, {0, 0, 1, 2, 3, 3}},
        {YRyxPatch::eLinear, false, 1, 2, YRyxNurb::eOpen, {0, 0, 0}},
        {YRyxPatch::eLinear, false, 0, 2, YRyxNurb::eOpen, {0, 0}},
    };
    YRyxGeometryConverter converter(manager);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.closed) + " " + std::to_string(c.count));
        // The case in U against a linear open V of 2 points, then in V.
        for (bool inU : {true, false})
        {
            YRyxPatch* patch = inU ? ConverterPatch(manager, c.count, 2, c.type, YRyxPatch::eLinear, 3, c.closed, false)
                                   : ConverterPatch(manager, 2, c.count, YRyxPatch::eLinear, c.type, 3, false, c.closed);
            YRyxNurb* nurb = converter.ConvertPatchToNurb(patch);
            ASSERT_NE(nurb, nullptr);
            EXPECT_EQ(inU ? nurb->GetUOrder() : nurb->GetVOrder(), c.order);
            EXPECT_EQ(inU ? nurb->GetUType() : nurb->GetVType(), c.nurbType);
            const int count = inU ? nurb->GetUKnotCount() : nurb->GetVKnotCount();
            const double* knots = inU ? nurb->GetUKnotVector() : nurb->GetVKnotVector();
            ASSERT_EQ(count, int(c.knots.size()));
            EXPECT_EQ(std::vector<double>(knots, knots + count), c.knots);
            const int* multiplicities = inU ? nurb->GetUMultiplicityVector() : nurb->GetVMultiplicityVector();
            for (int i = 0; i < c.count; ++i)
                EXPECT_EQ(multiplicities[i], 1);
            EXPECT_EQ(nurb->GetUStep(), 3);
        }
    }
}

// The NURBS takes the patch's points with W 1, new links, shapes (W repaired where not above 0),
// layers and pivot; Bezier quadric and cardinal directions have no NURBS form.
TEST_F(PatchToNurb, PointsLinksShapesAndRefusedTypes)
{
    YRyxPatch* patch = ConverterPatch(manager, 4, 4, YRyxPatch::eBezier, YRyxPatch::eBSpline);
    YRyxLink* link = ConverterLink(manager, YRyxLink::eAdditive, {{5, 1.0}});
    patch->AddLink(link);
    YRyxShape* shape = manager.CreateYRyxShape();
    shape->InitControlPoints(3);
    shape->InitNormals(0);
    const double weights[3] = {0.0, -2.0, 0.5};
    for (int i = 0; i < 3; ++i)
    {
        shape->GetControlPoints()[i].mData[3] = weights[i];
        shape->GetNormals()[i].mData[3] = weights[i];
    }
    patch->AddShape(shape, "S");
    YRyxGeometryConverter converter(manager);

    YRyxNurb* nurb = converter.ConvertPatchToNurb(patch);
    ASSERT_NE(nurb, nullptr);
    EXPECT_EQ(nurb->GetUCount(), 4);
    EXPECT_EQ(nurb->GetVCount(), 4);
    ASSERT_EQ(nurb->GetControlPointsCount(), 16);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(nurb->GetControlPoints()[i], patch->GetControlPoints()[i]);
        EXPECT_EQ(nurb->GetControlPoints()[i].mData[3], 1.0);
    }
    ASSERT_EQ(nurb->GetLinkCount(), 1);
    EXPECT_NE(nurb->GetLink(0), link);
    EXPECT_EQ(ConvertedEntries(nurb->GetLink(0)), (std::map<int, double>{{5, 1.0}}));
    ASSERT_EQ(nurb->GetShapeCount(), 1);
    const double repaired[3] = {1.0, 1.0, 0.5};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(nurb->GetShape(0)->GetControlPoints()[i].mData[3], repaired[i]);
        EXPECT_EQ(nurb->GetShape(0)->GetNormals()[i].mData[3], repaired[i]);
    }
    // CreateNurbFromPatch alone leaves the shape weights.
    EXPECT_EQ(converter.CreateNurbFromPatch(patch)->GetShape(0)->GetControlPoints()[0].mData[3], 0.0);
    EXPECT_EQ(shape->GetControlPoints()[0].mData[3], 0.0);

    for (auto type : {YRyxPatch::eBezierQuadric, YRyxPatch::eCardinal})
    {
        EXPECT_EQ(converter.ConvertPatchToNurb(ConverterPatch(manager, 4, 4, YRyxPatch::eBezier, type)), nullptr);
        EXPECT_EQ(converter.CreateNurbFromPatch(ConverterPatch(manager, 4, 4, type, YRyxPatch::eLinear)), nullptr);
    }
    EXPECT_EQ(converter.ConvertPatchToNurb(nullptr), nullptr);
}

TEST_F(PatchToNurb, InPlaceReplacesOnlyConvertiblePatches)
{
    YRyxGeometryConverter converter(manager);
    YRyxPatch* patch = ConverterPatch(manager, 4, 4, YRyxPatch::eBezier, YRyxPatch::eBezier);
    YRyxNode* node = ShapedNode(manager, patch, 16);
    ASSERT_TRUE(converter.ConvertPatchToNurbInPlace(node));
    YRyxNurb* nurb = node->GetNurb();
    ASSERT_NE(nurb, nullptr);
    EXPECT_EQ(nurb->GetControlPointsCount(), 16);
    YFCurve* curve = nurb->GetShapeChannel(node->GetTakeNode(2), 1);
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->KeyGetCount(), 1);
    EXPECT_EQ(curve->KeyGetValue(0), 21.0f);
    EXPECT_EQ(nurb->GetShapeChannel(node->GetTakeNode(0), 1)->KeyGetCount(), 0);

    EXPECT_FALSE(converter.ConvertPatchToNurbInPlace(node)); // no patch any more
    YRyxNode* quadric = MakeNode("Quadric");
    YRyxPatch* refused = ConverterPatch(manager, 4, 4, YRyxPatch::eBezierQuadric, YRyxPatch::eBezier);
    quadric->SetNodeAttribute(refused);
    EXPECT_FALSE(converter.ConvertPatchToNurbInPlace(quadric));
    EXPECT_EQ(quadric->GetPatch(), refused);
}

// A 3 x 2 NURBS: swap UV exchanges every per-direction setting and transposes the points; swap
// links renumbers the indices for the transposed layout, with or without the points.
TEST_F(FlipNurbs, SwapUVAndSwapLinksWorkApart)
{
    YRyxNurb* nurb = manager.CreateYRyxNurb();
    nurb->SetOrder(3, 2);
    nurb->SetStep(5, 6);
    nurb->InitControlPoints(3, YRyxNurb::eOpen, 2, YRyxNurb::ePeriodic);
    for (int i = 0; i < nurb->GetUKnotCount(); ++i)
        nurb->GetUKnotVector()[i] = 100 + i;
    for (int i = 0; i < nurb->GetVKnotCount(); ++i)
        nurb->GetVKnotVector()[i] = 200 + i;
    nurb->GetVMultiplicityVector()[1] = 2;
    for (int i = 0; i < 6; ++i)
        nurb->GetControlPoints()[i] = YRyxVector4(i, 0, 0, 1);
    nurb->AddLink(ConverterLink(manager, YRyxLink::eAdditive, {{4, 1.0}, {2, 0.5}}));
    nurb->SetApplyFlipUV(true);
    YRyxGeometryConverter converter(manager);

    YRyxNurb* flipped = converter.FlipNurb(nurb, true, false);
    ASSERT_NE(flipped, nullptr);
    EXPECT_EQ(flipped->GetUCount(), 2);
    EXPECT_EQ(flipped->GetVCount(), 3);
    EXPECT_EQ(flipped->GetUOrder(), 2u);
    EXPECT_EQ(flipped->GetVOrder(), 3u);
    EXPECT_EQ(flipped->GetUStep(), 6);
    EXPECT_EQ(flipped->GetUType(), YRyxNurb::ePeriodic);
    EXPECT_EQ(flipped->GetVType(), YRyxNurb::eOpen);
    ASSERT_EQ(flipped->GetUKnotCount(), nurb->GetVKnotCount());
    EXPECT_EQ(flipped->GetUKnotVector()[2], 202);
    EXPECT_EQ(flipped->GetVKnotVector()[5], 105);
    EXPECT_EQ(flipped->GetUMultiplicityVector()[1], 2);
    // Row 1, column 0 of the result is row 0, column 1 of the given.
    const int order[6] = {0, 3, 1, 4, 2, 5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(flipped->GetControlPoints()[i].mData[0], order[i]) << i;
    EXPECT_EQ(flipped->GetControlPoints()[1 * 2 + 0], nurb->GetControlPoints()[0 * 3 + 1]);
    EXPECT_EQ(ConvertedEntries(flipped->GetLink(0)), (std::map<int, double>{{4, 1.0}, {2, 0.5}}));
    EXPECT_TRUE(flipped->GetApplyFlipUV());

    YRyxNurb* relinked = converter.FlipNurb(nurb, false, true);
    EXPECT_EQ(relinked->GetUCount(), 3);
    EXPECT_EQ(relinked->GetControlPoints()[1], nurb->GetControlPoints()[1]);
    EXPECT_EQ(ConvertedEntries(relinked->GetLink(0)), (std::map<int, double>{{3, 1.0}, {4, 0.5}}));
    EXPECT_EQ(ConvertedEntries(nurb->GetLink(0)), (std::map<int, double>{{4, 1.0}, {2, 0.5}}));

    YRyxNurb* both = converter.FlipNurb(nurb, true, true);
    EXPECT_EQ(ConvertedEntries(both->GetLink(0)), (std::map<int, double>{{3, 1.0}, {4, 0.5}}));
    EXPECT_EQ(both->GetControlPoints()[3], nurb->GetControlPoints()[4]);
    EXPECT_EQ(converter.FlipNurb(nullptr, true, true), nullptr);
}

} // namespace
