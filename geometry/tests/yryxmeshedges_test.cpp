// Mesh normals and hard edges: vertex normals weighed by corner area with both windings, the
// counter-clockwise check, corners naming missing points, the split and the merge carrying
// normals, links and shapes, their refusals leaving the mesh as it was, and the merge list
// against the plain all-pairs scan on random meshes with many coincident points.
#include "geometry/geometry.h"
#include "scene/tests/scenetest.h"

#include <climits>
#include <functional>
#include <cmath>
#include <random>
#include <vector>

using namespace scenetest;

namespace
{

using MeshNormals = SceneTest;
using MeshEdges = SceneTest;

// A mesh from points and polygons given as control point indices.
YRyxMesh* MeshOf(YRyxSdkManager& manager, const std::vector<YRyxVector4>& points, const std::vector<std::vector<int>>& polygons)
{
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    mesh->InitControlPoints(int(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
        mesh->GetControlPoints()[i] = points[i];
    for (const std::vector<int>& polygon : polygons)
    {
        mesh->BeginPolygon();
        for (int index : polygon)
            mesh->AddPolygon(index);
    }
    return mesh;
}

std::vector<YRyxVector4> StoredNormals(const YRyxGeometryBase& geometry)
{
    const YRyxLayerElementNormal* normals = geometry.GetNormalsElement();
    if (!normals) return {};
    return std::vector<YRyxVector4>(normals->mDirectArray.GetArray(), normals->mDirectArray.GetArray() + normals->mDirectArray.GetCount());
}

std::vector<YRyxVector4> PointsOf(const YRyxGeometryBase& geometry)
{
    const YRyxVector4* points = geometry.GetControlPoints();
    return points ? std::vector<YRyxVector4>(points, points + geometry.GetControlPointsCount()) : std::vector<YRyxVector4>();
}

std::vector<int> CornersOf(const YRyxMesh& mesh)
{
    std::vector<int> corners;
    for (int p = 0; p < mesh.GetPolygonCount(); ++p)
        for (int v = 0; v < mesh.GetPolygonSize(p); ++v)
            corners.push_back(mesh.GetPolygonVertex(p, v));
    return corners;
}

// Exact comparison, all four components.
void ExpectVectors(const std::vector<YRyxVector4>& actual, const std::vector<YRyxVector4>& expected, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_DOUBLE_EQ(actual[i][c], expected[i][c]) << what << " " << i << "." << c;
}

TEST_F(MeshNormals, CornersWeighByAreaFacingTheSideTheyRunCounterClockwiseFrom)
{
    const std::vector<YRyxVector4> points = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 5}};
    const double s = std::sqrt(17.0);
    struct Case
    {
        const char* name;
        std::vector<std::vector<int>> polygons;
        bool clockwise;
        std::vector<YRyxVector4> normals; // first four points
    };
    const Case cases[] = {
        {"triangle", {{0, 1, 2}}, false, {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 0, 1}}},
        {"clockwise", {{0, 1, 2}}, true, {{0, 0, -1, 1}, {0, 0, -1, 1}, {0, 0, -1, 1}, {0, 0, 0, 1}}},
        // Point 0 joins an area-4 corner facing z and an area-1 corner facing x.
        {"weighed", {{0, 1, 2}, {0, 3, 4}}, false, {{1 / s, 0, 4 / s, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}}},
        // Degenerate polygons count without adding: point 0's mean shrinks but normalises back.
        {"degenerate", {{0, 1, 2}, {0}, {0, 1}, {0, 1, 1}}, false, {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 0, 1}}},
        // Corners naming missing points are skipped, with the corners next to them.
        {"missing", {{0, 1, 2}, {0, 3, 99}, {-1, 3, 4}}, false, {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 0, 1}}},
    };
    for (const Case& c : cases)
    {
        YRyxMesh* mesh = MeshOf(manager, points, c.polygons);
        mesh->ComputeVertexNormals(c.clockwise);
        std::vector<YRyxVector4> normals = StoredNormals(*mesh);
        ASSERT_EQ(normals.size(), points.size()) << c.name;
        EXPECT_EQ(mesh->GetNormalsElement()->mMappingMode, YRyxLayerElement::eByControlPoint) << c.name;
        EXPECT_EQ(mesh->GetNormalsElement()->mReferenceMode, YRyxLayerElement::eDirect) << c.name;
        normals.resize(4);
        for (size_t i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(normals[i][k], c.normals[i][k], 1e-12) << c.name << " " << i << "." << k;
    }
}

TEST_F(MeshNormals, CounterClockwiseCheckNeedsOneStoredNormalClose)
{
    // A quad over four points in z = 0 and an unused point.
    YRyxMesh* mesh = MeshOf(manager, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {3, 3, 3}}, {{0, 1, 2, 3}});
    EXPECT_FALSE(mesh->CheckIfVertexNormalsCCW()); // no normals
    mesh->InitNormals(0);
    mesh->GetNormalsElement()->mDirectArray.Clear();
    EXPECT_FALSE(mesh->CheckIfVertexNormalsCCW()); // none stored

    struct Case
    {
        const char* name;
        std::vector<YRyxVector4> stored;
        bool ccw;
    };
    const YRyxVector4 up(0, 0, 1, 1), down(0, 0, -1, 1);
    const Case cases[] = {
        {"computed", {up, up, up, up, {0, 0, 0, 1}}, true},
        {"all flipped", {down, down, down, down, {1, 0, 0, 1}}, false},
        {"all flipped but one", {down, down, {0, 0.005, 1, 1}, down}, true},
        {"one just outside", {down, {0, 0.011, 1, 1}}, false},
        // Only the unused point agrees: its computed normal is (0, 0, 0, 1).
        {"unused point", {down, down, down, down, {0.001, 0, 0, 0}}, true},
    };
    for (const Case& c : cases)
    {
        YArrayTemplate<YRyxVector4>& stored = mesh->GetNormalsElement()->mDirectArray;
        stored.Clear();
        for (const YRyxVector4& normal : c.stored)
            stored.Add(normal);
        EXPECT_EQ(mesh->CheckIfVertexNormalsCCW(), c.ccw) << c.name;
    }
    // The unused point always agrees with itself; without it the winding decides.
    mesh->ComputeVertexNormals(true);
    EXPECT_TRUE(mesh->CheckIfVertexNormalsCCW());
    YRyxMesh* used = MeshOf(manager, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
    used->ComputeVertexNormals(true);
    EXPECT_FALSE(used->CheckIfVertexNormalsCCW());
    used->ComputeVertexNormals(false);
    EXPECT_TRUE(used->CheckIfVertexNormalsCCW());
}

// A quad on points 0 to 3 and a triangle on 2, 3, 4 with a normal per polygon vertex, a link
// weighing points 0, 2 and 3, a shape with all five points and normals and one with three points.
class HardEdges : public SceneTest
{
protected:
    void SetUp() override
    {
        mesh = MeshOf(manager, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 1, 0}}, {{0, 1, 2, 3}, {2, 3, 4}});
        mesh->InitNormals(7);
        for (int c = 0; c < 7; ++c)
            mesh->GetNormals()[c] = PolygonVertexNormal(c);
        link = manager.CreateYRyxLink();
        link->SetUserData("id", "data");
        link->SetTransformT(YRyxVector4(1, 2, 3, 1));
        link->AddControlPointIndex(0, 0.1);
        link->AddControlPointIndex(2, 0.5);
        link->AddControlPointIndex(3, 0.25);
        mesh->AddLink(link);
        YRyxShape* smile = manager.CreateYRyxShape();
        smile->InitControlPoints(5);
        smile->InitNormals(5);
        for (int i = 0; i < 5; ++i)
        {
            smile->GetControlPoints()[i] = ShapePoint(i);
            smile->GetNormals()[i] = YRyxVector4(0, i, 1, 0);
        }
        mesh->AddShape(smile, "Smile");
        YRyxShape* frown = manager.CreateYRyxShape();
        frown->InitControlPoints(3);
        for (int i = 0; i < 3; ++i)
            frown->GetControlPoints()[i] = ShapePoint(-i);
        mesh->AddShape(frown, "Frown");
    }

    static YRyxVector4 PolygonVertexNormal(int c) { return YRyxVector4(c, 1, -c, 0.5); }
    static YRyxVector4 ShapePoint(int i) { return YRyxVector4(i, 10 * i, 7, 1); }

    std::vector<std::pair<int, double>> LinkEntries() const
    {
        std::vector<std::pair<int, double>> entries;
        for (int e = 0; e < link->GetControlPointIndicesCount(); ++e)
            entries.emplace_back(link->GetControlPointIndices()[e], link->GetControlPointWeights()[e]);
        return entries;
    }

    // Everything a refused split or merge must leave as it was.
    struct Snapshot
    {
        std::vector<YRyxVector4> points, normals, smile, frown;
        std::vector<int> corners;
        int mapping;
        std::vector<std::pair<int, double>> link;
        bool operator==(const Snapshot& o) const
        {
            const auto same = [](const std::vector<YRyxVector4>& a, const std::vector<YRyxVector4>& b)
            {
                if (a.size() != b.size()) return false;
                for (size_t i = 0; i < a.size(); ++i)
                    for (int c = 0; c < 4; ++c)
                        if (a[i][c] != b[i][c]) return false;
                return true;
            };
            return same(points, o.points) && same(normals, o.normals) && same(smile, o.smile) && same(frown, o.frown) &&
                   corners == o.corners && mapping == o.mapping && link == o.link;
        }
    };
    Snapshot Take() const
    {
        return {PointsOf(*mesh), StoredNormals(*mesh), PointsOf(*mesh->GetShape(0)), PointsOf(*mesh->GetShape(1)),
                CornersOf(*mesh), mesh->GetNormalsMappingMode(), LinkEntries()};
    }

    // Builds, splits and frees the list; whether the split was done.
    bool Split()
    {
        YRyxMesh::SplitList list;
        mesh->BuildSplitList(list, YRyxMesh::ePolygonVertexNormals);
        const bool done = mesh->SplitPointsForHardEdge(list);
        Free(list);
        return done;
    }
    static void Free(YRyxMesh::SplitList& list)
    {
        for (int i = 0; i < list.GetCount(); ++i)
            delete list[i];
        list.Clear();
    }

    YRyxMesh* mesh = nullptr;
    YRyxLink* link = nullptr;
};

TEST_F(HardEdges, SplitGivesEveryFurtherUseItsOwnPointWithWeightsAndShapeValues)
{
    YRyxMesh::SplitList list;
    mesh->BuildSplitList(list, YRyxMesh::ePolygonVertexNormals);
    ASSERT_EQ(list.GetCount(), 5);
    // Records (position, new index, normal's x): further uses numbered from 5 in polygon-vertex order.
    const std::vector<std::vector<std::pair<int, int>>> records = {{{0, 0}}, {{1, 1}}, {{2, 2}, {4, 5}}, {{3, 3}, {5, 6}}, {{6, 4}}};
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_EQ(list[i]->GetCount(), int(records[size_t(i)].size())) << i;
        for (int r = 0; r < list[i]->GetCount(); ++r)
        {
            const YRyxMesh::YDuplicateVertex& record = (*list[i])[r];
            EXPECT_EQ(record.mPolygonVertexIndex, records[size_t(i)][size_t(r)].first) << i;
            EXPECT_EQ(record.mNewIndex, records[size_t(i)][size_t(r)].second) << i;
            EXPECT_EQ(record.mNormal[0], record.mPolygonVertexIndex) << i;
        }
    }
    ASSERT_TRUE(mesh->SplitPointsForHardEdge(list));
    Free(list);

    EXPECT_EQ(CornersOf(*mesh), (std::vector<int>{0, 1, 2, 3, 5, 6, 4}));
    std::vector<YRyxVector4> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}};
    ExpectVectors(PointsOf(*mesh), points, "points");
    // By control point now: each point has the normal of the corner that uses it.
    EXPECT_EQ(mesh->GetNormalsMappingMode(), YRyxLayerElement::eByControlPoint);
    ExpectVectors(StoredNormals(*mesh),
                  {PolygonVertexNormal(0), PolygonVertexNormal(1), PolygonVertexNormal(2), PolygonVertexNormal(3),
                   PolygonVertexNormal(6), PolygonVertexNormal(4), PolygonVertexNormal(5)},
                  "normals");
    EXPECT_EQ(LinkEntries(), (std::vector<std::pair<int, double>>{{0, 0.1}, {2, 0.5}, {3, 0.25}, {5, 0.5}, {6, 0.25}}));
    ExpectVectors(PointsOf(*mesh->GetShape(0)),
                  {ShapePoint(0), ShapePoint(1), ShapePoint(2), ShapePoint(3), ShapePoint(4), ShapePoint(2), ShapePoint(3)},
                  "smile");
    EXPECT_EQ(StoredNormals(*mesh->GetShape(0))[6][1], 3.0);
    // Points the shape lacks read as zero; so do its missing normals.
    const YRyxVector4 zero(0, 0, 0, 0);
    ExpectVectors(PointsOf(*mesh->GetShape(1)), {ShapePoint(0), ShapePoint(-1), ShapePoint(-2), zero, zero, ShapePoint(-2), zero},
                  "frown");
    ExpectVectors(StoredNormals(*mesh->GetShape(1)), std::vector<YRyxVector4>(7, zero), "frown normals");
}

TEST_F(HardEdges, MergeAfterSplitRestoresPointsCornersAndNormalsByPolygonVertex)
{
    const Snapshot before = Take();
    ASSERT_TRUE(Split());
    YArrayTemplate<int> merge;
    ASSERT_TRUE(mesh->BuildMergeList(merge, YRyxMesh::ePolygonVertexNormals, false));
    EXPECT_EQ(std::vector<int>(merge.GetArray(), merge.GetArray() + merge.GetCount()), (std::vector<int>{0, 1, 2, 3, 4, 2, 3}));
    ASSERT_TRUE(mesh->MergePointsForPolygonVerteNormals(merge));

    EXPECT_EQ(CornersOf(*mesh), before.corners);
    ExpectVectors(PointsOf(*mesh), before.points, "points");
    EXPECT_EQ(mesh->GetNormalsMappingMode(), YRyxLayerElement::eByPolygonVertex);
    ExpectVectors(StoredNormals(*mesh), before.normals, "normals");
    EXPECT_EQ(LinkEntries(), before.link);
    // The link keeps its transforms (through the matrix setters, which mark the parent set) and
    // loses its user data.
    YRyxVector4 t;
    EXPECT_EQ(link->GetTransformT(t), YRyxVector4(1, 2, 3));
    EXPECT_TRUE(link->GetParentFlag());
    EXPECT_STREQ(link->GetUserDataID(), "");
    // Each shape keeps its own first points.
    ExpectVectors(PointsOf(*mesh->GetShape(0)), before.smile, "smile");
    const YRyxVector4 zero(0, 0, 0, 0);
    ExpectVectors(PointsOf(*mesh->GetShape(1)), {ShapePoint(0), ShapePoint(-1), ShapePoint(-2), zero, zero}, "frown");
    EXPECT_EQ(StoredNormals(*mesh->GetShape(1)).size(), 5u);
}

TEST_F(HardEdges, RefusedSplitsLeaveTheMeshAsItWas)
{
    struct Case
    {
        const char* name;
        std::function<void(YRyxMesh&)> prepare;          // before the list is built
        std::function<void(YRyxMesh::SplitList&)> tamper; // after
    };
    const auto none = [](YRyxMesh&) {};
    const auto keep = [](YRyxMesh::SplitList&) {};
    const Case cases[] = {
        {"normals by control point", [](YRyxMesh& m) { m.SetNormalsMappingMode(YRyxLayerElement::eByControlPoint); }, keep},
        {"no normals", [](YRyxMesh& m) { delete m.GetLayer(0)->GetNormals(); m.GetLayer(0)->SetNormals(nullptr); }, keep},
        {"corner naming no point",
         [](YRyxMesh& m)
         {
             m.BeginPolygon();
             m.AddPolygon(5);
             m.GetNormalsElement()->mDirectArray.Add(YRyxVector4());
         },
         keep},
        {"list of another mesh", none, [](YRyxMesh::SplitList& l) { delete l[4]; l.RemoveLast(); }},
        {"new index out of range", none, [](YRyxMesh::SplitList& l) { (*l[2])[1].mNewIndex = 1000000000; }},
        {"new index repeated", none, [](YRyxMesh::SplitList& l) { (*l[3])[1].mNewIndex = 5; }},
        {"new index of an old point", none, [](YRyxMesh::SplitList& l) { (*l[3])[1].mNewIndex = 4; }},
        {"position out of range", none, [](YRyxMesh::SplitList& l) { (*l[4])[0].mPolygonVertexIndex = 7; }},
    };
    for (const Case& c : cases)
    {
        SetUp();
        c.prepare(*mesh);
        const Snapshot before = Take();
        YRyxMesh::SplitList list;
        mesh->BuildSplitList(list, YRyxMesh::ePolygonVertexNormals);
        if (list.GetCount() == 5) c.tamper(list);
        EXPECT_FALSE(mesh->SplitPointsForHardEdge(list)) << c.name;
        EXPECT_TRUE(Take() == before) << c.name;
        Free(list);
    }
    // Other split objects build nothing; a list not empty is left alone.
    YRyxMesh::SplitList list;
    mesh->BuildSplitList(list, YRyxMesh::ESplitObject(1));
    EXPECT_EQ(list.GetCount(), 0);
    list.Add(nullptr);
    mesh->BuildSplitList(list, YRyxMesh::ePolygonVertexNormals);
    EXPECT_EQ(list.GetCount(), 1);
}

TEST_F(HardEdges, RefusedMergesLeaveTheMeshAsItWas)
{
    ASSERT_TRUE(Split());
    struct Case
    {
        const char* name;
        std::vector<int> list;
        std::function<void(YRyxMesh&)> prepare;
    };
    const auto none = [](YRyxMesh&) {};
    const Case cases[] = {
        {"no merge", {0, 1, 2, 3, 4, 5, 6}, none},
        {"list too short", {0, 1, 2, 3, 4, 2}, none},
        {"entry out of range", {0, 1, 2, 3, 4, 2, 7}, none},
        {"negative entry", {0, 1, 2, 3, 4, 2, -1}, none},
        // Point 6 is used and would be removed.
        {"used point left behind", {0, 1, 2, 3, 4, 2, 6}, none},
        {"used point onto a removed one", {0, 1, 2, 3, 4, 2, 5}, none},
        {"point used twice", {0, 1, 2, 3, 4, 2, 3}, [](YRyxMesh& m) { m.BeginPolygon(); m.AddPolygon(1); }},
        {"corner naming no point", {0, 1, 2, 3, 4, 2, 3}, [](YRyxMesh& m) { m.BeginPolygon(); m.AddPolygon(7); }},
    };
    for (const Case& c : cases)
    {
        SetUp();
        ASSERT_TRUE(Split());
        c.prepare(*mesh);
        const Snapshot before = Take();
        YArrayTemplate<int> list;
        for (int entry : c.list)
            list.Add(entry);
        EXPECT_FALSE(mesh->MergePointsForPolygonVerteNormals(list)) << c.name;
        EXPECT_TRUE(Take() == before) << c.name;
    }
    // Other merge objects: false, the list untouched.
    YArrayTemplate<int> list;
    list.Add(9);
    EXPECT_FALSE(mesh->BuildMergeList(list, YRyxMesh::ESplitObject(2), true));
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list[0], 9);
}

TEST_F(MeshEdges, MergeSkipsUnusedPointsAndTakesAFirstDuplicateOfPointZeroAsItsOwn)
{
    // Point 1 is unused; points 3 and 4 repeat point 0 and point 2. Without all points the scan
    // stops at point 3, whose entry (0) then becomes its own: point 3 stays, point 4 folds into 2.
    YRyxMesh* mesh = MeshOf(manager, {{0, 0, 0}, {9, 9, 9}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {{0, 2, 3, 4}});
    mesh->InitNormals(4);
    for (int c = 0; c < 4; ++c)
        mesh->GetNormals()[c] = YRyxVector4(c, 0, 0, 0);
    mesh->SetNormalsMappingMode(YRyxLayerElement::eByControlPoint); // one per point: point 1's is missing
    YArrayTemplate<int> list;
    ASSERT_TRUE(mesh->BuildMergeList(list, YRyxMesh::ePolygonVertexNormals, false));
    EXPECT_EQ(std::vector<int>(list.GetArray(), list.GetArray() + list.GetCount()), (std::vector<int>{0, 1, 2, 3, 2}));
    ASSERT_TRUE(mesh->MergePointsForPolygonVerteNormals(list));
    EXPECT_EQ(mesh->GetControlPointsCount(), 4);
    EXPECT_EQ(CornersOf(*mesh), (std::vector<int>{0, 2, 3, 2}));
    // Normals follow the corners: corner c used point (0, 2, 3, 4)[c], whose normal was (index, 0,
    // 0, 0); point 4 had none.
    ExpectVectors(StoredNormals(*mesh), {{0, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}, {0, 0, 0, 0}}, "normals");
}

// The merge list as the plain scan gives it: every point compared with every later one.
bool ScanMergeList(const std::vector<YRyxVector4>& points, std::vector<int>& list, bool allPoints)
{
    list.resize(points.size(), 0);
    int first = INT_MAX;
    bool merged = false;
    for (int i = 0; i < int(points.size()); ++i)
    {
        if (list[size_t(i)] == 0) list[size_t(i)] = i;
        if (first != INT_MAX && i >= first && !allPoints) break;
        for (int j = i + 1; j < int(points.size()); ++j)
            if (points[size_t(i)] == points[size_t(j)])
            {
                list[size_t(j)] = i;
                merged = true;
                first = std::min(first, j);
            }
    }
    return merged;
}

TEST_F(MeshEdges, MergeListEqualsTheAllPairsScanOnRandomMeshes)
{
    // Points gather around a few centres with offsets below, near and above the 1e-6 tolerance,
    // so that coincidence is not transitive; the centres sit near 0, across the cell boundary at
    // 2^30 and far beyond it (offsets there in steps of the number's representation); a few
    // points are not finite.
    const double scales[] = {1.0, 1073741824.0, 3.0e12, -5.0e9};
    const double offsets[] = {0.0, 4e-7, -4e-7, 9e-7, -9e-7, 1.3e-6, -1.6e-6, 3e-6, 8e-6, -8.1e-6};
    std::mt19937 random(47);
    int merges = 0;
    for (int round = 0; round < 48; ++round)
    {
        const double scale = scales[round % 4];
        const int centres = 1 + int(random() % 12);
        const int count = 50 + int(random() % 250);
        std::vector<YRyxVector4> points;
        for (int i = 0; i < count; ++i)
        {
            const int centre = int(random() % unsigned(centres));
            YRyxVector4 point;
            for (int axis = 0; axis < 3; ++axis)
            {
                double value = centre == 0 ? 0.0 : scale + (centre - 3) * (axis + 1) * 1e-5;
                if (std::fabs(scale) > 1e9 && random() % 2)
                    for (int step = int(random() % 9) - 4; step != 0; step += step > 0 ? -1 : 1)
                        value = std::nextafter(value, step > 0 ? INFINITY : -INFINITY);
                else
                    value += offsets[random() % 10];
                point[axis] = value;
            }
            if (random() % 40 == 0) point[int(random() % 3)] = random() % 2 ? NAN : -INFINITY;
            points.push_back(point);
        }
        YRyxMesh* mesh = MeshOf(manager, points, {});
        for (bool allPoints : {false, true})
        {
            // Entries already there stay unless the scan writes them.
            std::vector<int> expected;
            YArrayTemplate<int> list;
            const int held = int(random() % 4) * count / 2;
            for (int i = 0; i < held; ++i)
            {
                expected.push_back(int(random() % 3) == 0 ? int(random() % unsigned(count)) : 0);
                list.Add(expected.back());
            }
            const bool scanned = ScanMergeList(points, expected, allPoints);
            EXPECT_EQ(mesh->BuildMergeList(list, YRyxMesh::ePolygonVertexNormals, allPoints), scanned) << round;
            EXPECT_EQ(std::vector<int>(list.GetArray(), list.GetArray() + list.GetCount()), expected)
                << "round " << round << (allPoints ? " all points" : "");
            merges += scanned;
        }
        manager.DestroyYRyxNodeAttribute(mesh);
    }
    EXPECT_GT(merges, 80);
}

} // namespace
