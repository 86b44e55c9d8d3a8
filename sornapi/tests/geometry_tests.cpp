// Meshes and NURBS surfaces: their function sets and iterators, components, geometry flowing along
// connections, intermediate shapes, the scene-file statements and the listing of every fixture.
#include "sornapi/tests/scenetest.h"

#include <cmath>

namespace
{
using Geometry = SceneTest;

// Takes the iterator by value, so the caller's own position does not move. The result keeps the
// order of the walk, which lets a test check order as well as membership; an iterator that is
// already done gives an empty vector.
std::vector<int> walkVertices(HItMeshVertex it)
{
    std::vector<int> out;
    for (; !it.isDone(); it.next())
        out.push_back(it.index());
    return out;
}

TEST_F(Geometry, MeshFunctionSetReadsTheCube)
{
    loadData("cube_shading.sorn");
    // Moving the transform makes object and world space differ, so the two getPoint calls below
    // cannot pass by returning the same point.
    load("set |cube.translate 0 0 5\n");
    HStatus status;
    HFnMesh mesh(path("|cube"), &status); // a transform's path reaches its one mesh
    ASSERT_TRUE(status);
    EXPECT_EQ(mesh.object(), object("cubeShape"));
    EXPECT_EQ(mesh.numVertices(), 8);
    EXPECT_EQ(mesh.numPolygons(), 6);
    EXPECT_EQ(mesh.numNormals(), 8); // computed, one per vertex
    // Six quads of four corners each: 6 x 4 = 24. A vertex counts once for each face that uses it.
    EXPECT_EQ(mesh.numFaceVertices(), 24);
    HPoint point;
    ASSERT_TRUE(mesh.getPoint(3, point, HSpace::kObject));
    EXPECT_EQ(point, HPoint(1, 1, 1));
    ASSERT_TRUE(mesh.getPoint(3, point, HSpace::kWorld));
    // World space adds the transform's translation to the stored point: z is 1 + 5 = 6.
    EXPECT_EQ(point, HPoint(1, 1, 6));
    // Vertex ids run from 0 to 7, so 8 is the first one out of range.
    EXPECT_FALSE(mesh.getPoint(8, point));
    HIntArray vertices;
    ASSERT_TRUE(mesh.getPolygonVertices(1, vertices));
    EXPECT_EQ(vertices, HIntArray({2, 3, 5, 4}));
    HVector normal;
    ASSERT_TRUE(mesh.getVertexNormal(3, normal));
    // Three faces meet at the corner (1, 1, 1), facing along x, y and z. Their averaged direction
    // has unit length when each part is 1 / sqrt(3).
    const double third = 1.0 / std::sqrt(3.0);
    EXPECT_TRUE(normal.isEquivalent(HVector(third, third, third), 1e-12));

    HColorArray colors;
    ASSERT_TRUE(mesh.getFaceVertexColors(colors));
    ASSERT_EQ(colors.length(), 24u);
    EXPECT_EQ(colors[1], HColor(0, 1, 0, 1));
    // The array is flat, face after face: face 0 fills entries 0 to 3, so entry 4 is the first
    // corner of face 1.
    EXPECT_EQ(colors[4], HColor(-1, -1, -1, -1));
    int index = -1;
    ASSERT_TRUE(mesh.getFaceVertexColorIndex(1, 2, index));
    // Face 1 starts at entry 4, so its corner 2 has index 4 + 2 = 6. The corner argument counts
    // within the face, which is why corner 4 of a quad fails below.
    EXPECT_EQ(index, 6);
    EXPECT_FALSE(mesh.getFaceVertexColorIndex(1, 4, index));

    HStringArray sets;
    ASSERT_TRUE(mesh.getUVSetNames(sets));
    EXPECT_EQ(sets, HStringArray({"map1", "detail"}));
    const HString detail("detail");
    EXPECT_EQ(mesh.numUVs(), 4);
    EXPECT_EQ(mesh.numUVs(detail), 4);
    HFloatArray u, v;
    ASSERT_TRUE(mesh.getUVs(u, v, &detail));
    EXPECT_EQ(u, HFloatArray({0, 2, 0, 2}));
    ASSERT_TRUE(mesh.getPolygonUVid(1, 2, index, &detail));
    EXPECT_EQ(index, 3);
    HObjectArray textures;
    ASSERT_TRUE(mesh.getAssociatedUVSetTextures(detail, textures));
    EXPECT_EQ(textures, HObjectArray({object("wood")}));
    ASSERT_TRUE(mesh.getAssociatedUVSetTextures("map1", textures));
    // The array still held "wood" from the call before, so a length of 0 also shows that the call
    // empties its output. A set without textures succeeds, while an unknown set name fails.
    EXPECT_EQ(textures.length(), 0u);
    EXPECT_FALSE(mesh.getAssociatedUVSetTextures("none", textures));
}

TEST_F(Geometry, HardEdgesGiveEachFaceVertexItsOwnNormal)
{
    // two quads folded along the edge 1-4, each face with its own normal
    load("node transform fold\nnode mesh foldShape -parent |fold\n"
         "mesh foldShape -points 0 0 0 1 0 0 1 1 0 0 1 0 1 0 1 1 1 1 -polygons 4 0 1 2 3 4 1 4 5 2 "
         "-normals 0 0 1 1 0 0 -normalIds 0 0 0 0 1 1 1 1\n"
         "uvSet foldShape map1 -uvs 0 0 1 1 -ids 0 -1 1 -1 0 -1 1 -1\n");
    HFnMesh mesh(path("fold"));
    // Given normals are counted as stored, not per vertex or per face-vertex: two vectors serve
    // all eight corners through -normalIds.
    EXPECT_EQ(mesh.numNormals(), 2);
    std::vector<std::size_t> perVertex;
    int total = 0;
    for (HItMeshVertex it(path("fold")); !it.isDone(); it.next())
    {
        HVectorArray normals;
        ASSERT_TRUE(it.getNormals(normals));
        total += static_cast<int>(normals.length());
        perVertex.push_back(normals.length());
    }
    // Vertices 1 and 2 are corners of both quads and so carry two normals; the other four belong
    // to one quad each. The sum, 1 + 2 + 2 + 1 + 1 + 1 = 8, equals the number of face-vertices.
    EXPECT_EQ(perVertex, (std::vector<std::size_t>{1, 2, 2, 1, 1, 1}));
    EXPECT_EQ(total, 8);
    HVector shared;
    ASSERT_TRUE(mesh.getVertexNormal(1, shared));
    // Asked for a single normal, a vertex with several gives their normalised average: (0, 0, 1)
    // and (1, 0, 0) lead to (1, 0, 1) scaled to unit length.
    EXPECT_TRUE(shared.isEquivalent(HVector(1, 0, 1).normal(), 1e-12));
    std::vector<int> normalIds;
    for (HItMeshPolygon it(path("fold")); !it.isDone(); it.next())
        for (unsigned l = 0; l < it.polygonVertexCount(); ++l)
            normalIds.push_back(it.normalIndex(static_cast<int>(l)));
    EXPECT_EQ(normalIds, (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1}));
    // a face-vertex without a UV fails and leaves the output alone
    int id = 7;
    // The ids of face 0 are 0 -1 1 -1, where -1 marks a corner without a UV. Corner 1 therefore
    // fails and corner 2 gives id 1. The starting value 7 is no id in use, so a stray write would
    // show.
    EXPECT_FALSE(mesh.getPolygonUVid(0, 1, id));
    EXPECT_EQ(id, 7);
    ASSERT_TRUE(mesh.getPolygonUVid(0, 2, id));
    EXPECT_EQ(id, 1);
}

TEST_F(Geometry, IteratorsWalkEveryElementOrAComponentsOwn)
{
    loadData("cube_shading.sorn");
    HFnComponent fn;
    // create() also attaches fn to the new component, so the addElement calls below fill the same
    // component that the returned object stands for.
    const HObject vertices = fn.create(HFn::kMeshVertexComponent);
    ASSERT_TRUE(fn.addElement(5));
    // A component knows no mesh, so it accepts 99 although the cube has 8 vertices. The range is
    // applied later, when an iterator pairs the component with a shape.
    ASSERT_TRUE(fn.addElements(HIntArray({1, 99})));
    EXPECT_FALSE(fn.addElement(-1));
    EXPECT_FALSE(fn.addElement(1, 2)); // a pair belongs to a CV component
    EXPECT_EQ(fn.elementCount(), 3);
    EXPECT_EQ(fn.element(2), 99);
    HStatus status;
    // The walk follows the order in which elements were added, not ascending ids, and passes over
    // 99 because the cube has no such vertex.
    EXPECT_EQ(walkVertices(HItMeshVertex(path("cube"), vertices, &status)), (std::vector<int>{5, 1}));
    EXPECT_TRUE(status);
    EXPECT_EQ(walkVertices(HItMeshVertex(object("cubeShape"))).size(), 8u);
    HItMeshVertex wrongKind(path("cube"), HFnComponent().create(HFn::kMeshPolygonComponent), &status);
    EXPECT_FALSE(status);
    // After a failed construction the iterator is already done, so a loop that ignores the status
    // runs zero times.
    EXPECT_TRUE(wrongKind.isDone());

    HFnComponent polygons;
    const HObject faces = polygons.create(HFn::kMeshPolygonComponent);
    polygons.addElements(HIntArray({4, 0}));
    HItMeshPolygon it(path("cube"), faces);
    // The walk visits face 4 and then face 0, as added. vertexIndex takes a corner within the
    // current face, 0 to 3 here, and gives -1 with a failed status beyond that.
    EXPECT_EQ(it.count(), 2);
    EXPECT_EQ(it.index(), 4);
    EXPECT_EQ(it.vertexIndex(3), 3);
    EXPECT_EQ(it.vertexIndex(4, &status), -1);
    EXPECT_FALSE(status);
    it.next();
    HIntArray corners;
    ASSERT_TRUE(it.getVertices(corners));
    EXPECT_EQ(corners, HIntArray({0, 1, 3, 2}));
    it.next();
    EXPECT_TRUE(it.isDone());
    // Past the end there is no current face, so index() gives -1 and fails. reset() returns to the
    // component's first element, face 4, rather than to face 0.
    EXPECT_EQ(it.index(&status), -1);
    EXPECT_FALSE(status);
    it.reset();
    EXPECT_EQ(it.index(), 4);
    // a component outlives nothing: a new scene forgets it
    host().scene().clear();
    // The temporary is made just for its status: attaching to the object kept from before the
    // clear must fail.
    HFnComponent(vertices, &status);
    EXPECT_FALSE(status);
}

TEST_F(Geometry, SurfaceFunctionSetAndCVWalks)
{
    loadData("surface.sorn");
    HStatus status;
    HFnNurbsSurface sheet(path("sheet"), &status);
    ASSERT_TRUE(status);
    EXPECT_EQ(sheet.degreeU(), 3);
    EXPECT_EQ(sheet.degreeV(), 3);
    EXPECT_EQ(sheet.numCVsInU(), 6);
    EXPECT_EQ(sheet.numCVsInV(), 5);
    // The knot count is CVs + degree - 1: 6 + 3 - 1 = 8 in U and 5 + 3 - 1 = 7 in V. The last
    // valid V knot is therefore 6, and asking for 7 gives 0.0 with a failed status.
    EXPECT_EQ(sheet.numKnotsInU(), 8);
    EXPECT_EQ(sheet.numKnotsInV(), 7);
    EXPECT_EQ(sheet.formInU(), HFnNurbsSurface::kOpen);
    EXPECT_EQ(sheet.knotInV(3), 1.0);
    EXPECT_EQ(sheet.knotInV(7, &status), 0.0);
    EXPECT_FALSE(status);
    HPoint cv;
    ASSERT_TRUE(sheet.getCV(2, 3, cv));
    // The fixture puts CV (u, v) at the point (u, v, 0) with weight 1, so a swap of the two
    // indices would show. The component walk below relies on the same layout.
    EXPECT_EQ(cv, HPoint(2, 3, 0, 1));
    EXPECT_FALSE(sheet.getCV(6, 0, cv));
    EXPECT_EQ(sheet.findPlug("curvePrecisionShaded").asDouble(), 20.0);
    HFnNurbsSurface tube(object("tubeShape"));
    EXPECT_EQ(tube.formInU(), HFnNurbsSurface::kPeriodic);
    // In a periodic direction the last CVs, as many as the degree, repeat the first ones. Taking
    // the degree away leaves the 7 distinct CVs around the tube.
    EXPECT_EQ(tube.numCVsInU() - tube.degreeU(), 7);

    // the whole walk, row by row along U: index u * 5 + v
    std::vector<int> indices;
    int rows = 0;
    // The inner loop stops at the end of a row without entering the next one; nextRow() in the
    // outer loop does that. With one u per row and v running along it, the 6 x 5 surface gives 6
    // rows and 30 CVs.
    for (HItSurfaceCV it(path("sheet")); !it.isDone(); it.nextRow(), ++rows)
        for (; !it.isRowDone(); it.next())
            indices.push_back(it.index());
    EXPECT_EQ(rows, 6);
    ASSERT_EQ(indices.size(), 30u);
    // Entry 7 is the CV at u = 1, v = 2: 1 * 5 + 2 = 7.
    EXPECT_EQ(indices[7], 7);
    // a component's CVs, in its order; rows along V
    HFnComponent fn;
    const HObject cvs = fn.create(HFn::kSurfaceCVComponent);
    fn.addElement(5, 4);
    fn.addElement(1, 2);
    fn.addElement(9, 0); // beyond the surface
    std::vector<std::pair<int, int>> walked;
    for (HItSurfaceCV it(path("sheet"), cvs); !it.isDone(); it.next())
    {
        int u = -1, v = -1;
        ASSERT_TRUE(it.getIndex(u, v));
        walked.emplace_back(u, v);
        EXPECT_EQ(it.position(), HPoint(u, v, 0, 1));
    }
    // U runs from 0 to 5, so (9, 0) is passed over without ending or failing the walk.
    EXPECT_EQ(walked, (std::vector<std::pair<int, int>>{{5, 4}, {1, 2}}));
    // With false the walk runs along U first: one step from (0, 0) reaches (1, 0), where the
    // default direction would reach (0, 1).
    HItSurfaceCV byV(object("sheetShape"), false);
    byV.next();
    int u = -1, v = -1;
    byV.getIndex(u, v);
    EXPECT_EQ(std::make_pair(u, v), std::make_pair(1, 0));
    // a mesh is no surface
    loadData("cube_shading.sorn");
    HFnNurbsSurface none(path("cube"), &status);
    EXPECT_FALSE(status);
    // The null component asks for the whole surface, so the failure here comes from the mesh path
    // alone.
    HItSurfaceCV noWalk(path("cube"), HObject(), true, &status);
    EXPECT_FALSE(status);
}

TEST_F(Geometry, GeometryFlowsThroughOperatorsToWhatReadsIt)
{
    loadData("clusters.sorn");
    loadData("wrapped_smoothed.sorn");
    struct Case
    {
        const char* plug;
        const char* shape; // whose geometry arrives; null when none does
    };
    // The plugs cover both sides of an operator, the ends of a chain, and inputs or elements that
    // nothing feeds. An unfed plug must fail instead of giving empty data.
    const Case cases[] = {
        {"hard.input[0].inputGeometry", "planeShapeOrig"}, // through the other cluster
        {"soft.outputGeometry[0]", "planeShapeOrig"},
        {"planeShape.inMesh", "planeShapeOrig"},
        {"planeShapeOrig.outMesh", "planeShapeOrig"},
        {"smoothedShape.inMesh", "smoothedShapeOrig"}, // through the smooth-facet operator
        {"planeShapeOrig.inMesh", nullptr},
        {"soft.input[1].inputGeometry", nullptr},
        {"soft.outputGeometry[1]", nullptr},
    };
    for (const Case& c : cases)
    {
        HObject data;
        const HStatus status = plug(c.plug).getValue(data);
        // Reading must fail exactly when the shape is null.
        EXPECT_EQ(static_cast<bool>(status), c.shape != nullptr) << c.plug;
        if (!c.shape) continue;
        EXPECT_EQ(data.apiType(), HFn::kMeshData) << c.plug;
        HStatus attached;
        // Attaching to data instead of a node gives a working mesh that stands nowhere in the
        // scene: its points can be read, but it has an empty name and no path.
        HFnMesh mesh(data, &attached);
        ASSERT_TRUE(attached) << c.plug;
        EXPECT_EQ(mesh.name(), "") << "data has no name";
        HDagPath none;
        EXPECT_FALSE(mesh.getPath(none));
        HPoint p;
        mesh.getPoint(0, p);
        EXPECT_EQ(mesh.numVertices(), 4) << c.plug;
        // Mesh data is refused by the surface function set, just as a mesh node is.
        HFnNurbsSurface(data, &attached);
        EXPECT_FALSE(attached) << c.plug;
    }
    // a deleted shape takes its geometry with it
    HObject data;
    // The data is fetched before the delete and used after it, so the test shows that holding the
    // object does not keep the geometry alive.
    ASSERT_TRUE(plug("planeShape.inMesh").getValue(data));
    ASSERT_TRUE(run("delete |plane|planeShapeOrig"));
    HStatus attached;
    HFnMesh gone(data, &attached);
    EXPECT_FALSE(attached);
}

TEST_F(Geometry, IntermediateShapesStandAside)
{
    loadData("skinned_cylinder.sorn");
    HDagPath cylinder = path("|cylinder");
    // The transform holds two meshes, but cylinderShapeOrig is intermediate and does not count.
    // One candidate is left, so the transform can stand for it and extendToShape() has a clear
    // target.
    EXPECT_TRUE(cylinder.hasFn(HFn::kMesh));
    ASSERT_TRUE(cylinder.extendToShape());
    EXPECT_EQ(cylinder.fullPathName(), "|cylinder|cylinderShape");
    ASSERT_TRUE(run("setAttr |cylinder|cylinderShapeOrig.intermediateObject 0"));
    // A new path is looked up because extendToShape() moved the old one down to the shape. With
    // the flag cleared there are two candidates, and the transform stands for neither.
    EXPECT_FALSE(path("|cylinder").hasFn(HFn::kMesh)); // two shapes now
    HStatus status;
    HFnMesh(path("|cylinder"), &status);
    EXPECT_FALSE(status);
}

TEST_F(Geometry, GeometryStatementsRefuseWhatDoesNotFit)
{
    const std::string mesh = "node mesh m\nnode transform t\n";
    const std::string surface = "node nurbsSurface s\n";
    struct Case
    {
        const char* text;
        // Part of the expected message, matched anywhere in the text, so a prefix or suffix around
        // it does not matter.
        const char* error;
    };
    // The counts in the messages follow from the statements. The uvSet cases work on a mesh
    // without polygons, hence 0 face-vertices; a surface of degree 1 with 2 CVs needs 2 + 1 - 1 =
    // 2 knots; and 2 x 2 CVs need four points of four numbers, where one is given.
    const Case cases[] = {
        {"mesh t -points -polygons", "\"t\" is no mesh"},
        {"mesh m -points 0 0 0", "give -points and -polygons"},
        {"mesh m -points 0 0 -polygons", "points take 3 numbers each"},
        {"mesh m -points 0 0 0 1 0 0 -polygons 2 0 1", "at least 3 vertices"},
        {"mesh m -points 0 0 0 1 0 0 1 1 0 -polygons 3 0 1", "fewer vertices than its count"},
        {"mesh m -points 0 0 0 1 0 0 1 1 0 -polygons 3 0 1 3", "vertex 3 is not among the 3 points"},
        {"mesh m -points 0 0 0 1 0 0 nan 1 0 -polygons 3 0 1 2", "must be finite"},
        {"mesh m -points 0 0 0 1 0 0 1 1 0 -polygons 3 0 1 2 -normals 0 0 1", "with -normalIds"},
        {"mesh m -points 0 0 0 1 0 0 1 1 0 -polygons 3 0 1 2 -normals 0 0 1 -normalIds 0 0",
         "one normal id per face-vertex (3)"},
        {"mesh m -points 0 0 0 1 0 0 1 1 0 -polygons 3 0 1 2 -normals 0 0 1 -normalIds 0 0 1",
         "normal 1 is not among the 1 normals"},
        {"mesh m -points 0 0 0 1 0 0 1 1 0 -polygons 3 0 1 2 -colors 1 1 1 1", "one colour per face-vertex"},
        {"uvSet m map1 -uvs 0 0 -ids 0", "one UV id per face-vertex (0)"},
        {"uvSet m map1 -uvs 0 -ids", "2 numbers each"},
        {"uvSet m map1 -uvs -ids -textures nowhere", "no object matches name \"nowhere\""},
        {"surface s -degrees 1 1 -forms 1 1 -cvs 2 2 -knotsU 0 1 -knotsV 0 1 -points 0 0 0 1",
         "2 x 2 CVs, not 1"},
        {"surface s -degrees 0 1 -forms 1 1 -cvs 2 2 -knotsU 0 1 -knotsV 0 1 -points",
         "degree in U must lie in 1 to 7"},
        {"surface s -degrees 1 1 -forms 5 1 -cvs 2 2 -knotsU 0 1 -knotsV 0 1 -points",
         "form in U must lie in 0 to 4"},
        {"surface s -degrees 3 1 -forms 1 1 -cvs 3 2 -knotsU 0 1 -knotsV 0 1 -points", "at least 4 CVs in U"},
        {"surface s -degrees 1 1 -forms 1 1 -cvs 2 2 -knotsU 0 1 2 -knotsV 0 1 -points",
         "needs 2 knots in U, not 3"},
        {"surface s -degrees 1 1 -forms 1 1 -cvs 2 2 -knotsU 1 0 -knotsV 0 1 -points", "never decrease"},
        {"surface s -degrees 1 1 -forms 1 1 -knotsU 0 1 -knotsV 0 1 -points", "give -cvs with 2 numbers"},
        {"surface m -degrees 1 1", "\"m\" is no NURBS surface"},
    };
    for (const Case& c : cases)
    {
        // A new session for each case leaves m and s empty again, so no case depends on what an
        // earlier one left behind.
        host().resetSession();
        load(mesh + surface);
        std::string error;
        EXPECT_FALSE(HSceneFile::load(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
    }
    // a refused mesh keeps what it had
    host().resetSession();
    load(mesh + "mesh m -points 0 0 0 1 0 0 1 1 0 -polygons 3 0 1 2\n");
    std::string error;
    // One point is given but the polygon names vertex 1, so the statement is refused. The count of
    // 3 below shows that the new points did not replace the old ones.
    EXPECT_FALSE(HSceneFile::load("mesh m -points 0 0 0 -polygons 3 0 0 1", error));
    EXPECT_EQ(HFnMesh(object("m")).numVertices(), 3);
}

TEST_F(Geometry, EveryFixtureListsAndLoadsBackTheSame)
{
    for (const char* name : {"cube_shading.sorn", "skinned_cylinder.sorn", "rigid_bind.sorn", "clusters.sorn",
                             "blend_shape.sorn", "wrapped_smoothed.sorn", "surface.sorn"})
    {
        host().resetSession();
        loadData(name);
        const std::string first = listing();
        // Without this reset the second listing would describe the scene already in memory and
        // prove nothing about loading. Two listings are compared, not a listing with the fixture,
        // so the fixture's own layout is free to differ.
        host().resetSession();
        load(first);
        EXPECT_EQ(listing(), first) << name;
    }
}

TEST_F(Geometry, CompoundAttributesMadeByTheSceneFileListAndLoadBack)
{
    // A parent attribute must come before the attributes that name it with -parent. Values are set
    // in element 3 alone, and size gets 4 so that it differs from its default of 2.
    load(
        "node node n\nattr n bundle compound -short bd -array\nattr n size double -parent bundle -default 2\n"
        "attr n tint color -parent bundle\nattr n inner compound -parent bundle\n"
        "attr n label string -parent inner\nset n.bundle[3].size 4\nset n.bundle[3].inner.label \"x y\"\n");
    const std::string first = listing();
    EXPECT_NE(
        first.find("attr n bundle compound -short bd -array\nattr n size double -parent bundle -default 2\n"),
        std::string::npos)
        << first;
    EXPECT_NE(first.find("set n.bundle[3].size 4\n"), std::string::npos) << first;
    host().resetSession();
    load(first);
    EXPECT_EQ(listing(), first);
    // The space checks that the listing quotes strings; unquoted, the value would split into two
    // words.
    EXPECT_EQ(plug("n.bundle[3].inner.label").asString(), "x y");
    std::string error;
    EXPECT_FALSE(HSceneFile::load("attr n other double -parent size", error));
    EXPECT_NE(error.find("\"size\" is no compound attribute"), std::string::npos) << error;
    // The different type does not help: the name is already taken on the node.
    EXPECT_FALSE(HSceneFile::load("attr n size float -parent bundle", error));
    EXPECT_NE(error.find("already has an attribute named like \"size\""), std::string::npos) << error;
    EXPECT_FALSE(HSceneFile::load("attr n other compound -default 1", error));
}
} // namespace
