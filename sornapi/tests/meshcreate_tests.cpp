// The creating and changing side of the mesh function set: creation with polygons the host leaves
// out, normals by vertex and by face-vertex, UV sets, colours, copies and new points.
#include "sornapi/tests/scenetest.h"

#include <gtest/gtest.h>

namespace
{
class MeshCreate : public SceneTest
{
protected:
    // A quad and a triangle over five points, and a "triangle" of two vertices between them.
    HObject makeMesh(HFnMesh& mesh, const HObject& parent)
    {
        const HFloatPointArray points{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}};
        const HIntArray counts{4, 2, 3};
        const HIntArray connects{0, 1, 2, 3, 1, 4, 1, 4, 2};
        HStatus status;
        const HObject made = mesh.create(5, 3, points, counts, connects, parent, &status);
        EXPECT_TRUE(status);
        return made;
    }
};

TEST_F(MeshCreate, PolygonsOfFewerThanThreeVerticesAreLeftOut)
{
    HFnTransform transform;
    const HObject top = transform.create();
    HFnMesh mesh;
    const HObject shape = makeMesh(mesh, top);
    ASSERT_EQ(shape.apiType(), HFn::kMesh);
    EXPECT_EQ(HFnDagNode(shape).parent(0), top);
    EXPECT_EQ(mesh.numVertices(), 5);
    EXPECT_EQ(mesh.numPolygons(), 2); // the host's count, not the three asked for
    EXPECT_EQ(mesh.polygonVertexCount(1), 3);
    HIntArray vertices;
    ASSERT_TRUE(mesh.getPolygonVertices(1, vertices));
    EXPECT_EQ(vertices, (HIntArray{1, 4, 2}));
    HStringArray sets;
    ASSERT_TRUE(mesh.getUVSetNames(sets));
    EXPECT_EQ(sets, HStringArray{"map1"});

    // at the top, the shape gets a transform of its own, which is returned
    HFnMesh alone;
    const HObject own = makeMesh(alone, HObject());
    EXPECT_EQ(own.apiType(), HFn::kTransform);

    // what does not fit makes nothing
    HFnMesh bad;
    HStatus status;
    const HFloatPointArray two{{0, 0, 0}, {1, 0, 0}};
    EXPECT_TRUE(bad.create(2, 1, two, HIntArray{3}, HIntArray{0, 1, 5}, top, &status).isNull());
    EXPECT_FALSE(status);
    EXPECT_TRUE(bad.create(2, 1, two, HIntArray{4}, HIntArray{0, 1, 1}, top, &status).isNull());
    EXPECT_TRUE(bad.create(3, 1, two, HIntArray{3}, HIntArray{0, 1, 1}, top, &status).isNull());
    // counts, count list and connection list that disagree, or an index beyond the points in a
    // polygon the host would leave out
    const HFloatPointArray three{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    EXPECT_TRUE(bad.create(3, 2, three, HIntArray{3}, HIntArray{0, 1, 2}, top, &status).isNull());
    EXPECT_TRUE(bad.create(3, 1, three, HIntArray{3}, HIntArray{0, 1, 2, 0}, top, &status).isNull());
    EXPECT_TRUE(bad.create(3, 2, three, HIntArray{3, 2}, HIntArray{0, 1, 2, 0, 7}, top, &status).isNull());
    EXPECT_FALSE(bad.create(3, 2, three, HIntArray{3, 2}, HIntArray{0, 1, 2, 0, 1}, top, &status).isNull());
}

TEST_F(MeshCreate, NormalsByVertexAndByFaceVertex)
{
    HFnMesh mesh;
    makeMesh(mesh, HFnTransform().create());
    // vertex 1 is shared: a vertex normal reaches every face-vertex at it
    ASSERT_TRUE(mesh.setVertexNormals(HVectorArray{HVector(1, 0, 0)}, HIntArray{1}));
    HItMeshPolygon polygons(mesh.object());
    HVectorArray normals;
    ASSERT_TRUE(mesh.getNormals(normals));
    EXPECT_EQ(normals[unsigned(polygons.normalIndex(1))], HVector(1, 0, 0));
    polygons.next();
    EXPECT_EQ(normals[unsigned(polygons.normalIndex(0))], HVector(1, 0, 0));

    // a face-vertex normal only there
    ASSERT_TRUE(mesh.setFaceVertexNormals(HVectorArray{HVector(0, 1, 0)}, HIntArray{1}, HIntArray{1}));
    ASSERT_TRUE(mesh.getNormals(normals));
    EXPECT_EQ(normals[unsigned(polygons.normalIndex(0))], HVector(0, 1, 0));
    polygons.reset();
    EXPECT_EQ(normals[unsigned(polygons.normalIndex(1))], HVector(1, 0, 0));

    // lists of unequal length, a polygon without the vertex, a vertex beyond the mesh
    EXPECT_EQ(mesh.setVertexNormals(HVectorArray{}, HIntArray{0}).statusCode(), HStatus::kInvalidParameter);
    EXPECT_EQ(mesh.setFaceVertexNormals(HVectorArray{HVector(0, 0, 1)}, HIntArray{1}, HIntArray{0}).statusCode(),
              HStatus::kInvalidParameter);
    EXPECT_EQ(mesh.setVertexNormals(HVectorArray{HVector(0, 0, 1)}, HIntArray{9}).statusCode(),
              HStatus::kInvalidParameter);
}

TEST_F(MeshCreate, UvSetsRenamedCreatedAndAssigned)
{
    HFnMesh mesh;
    makeMesh(mesh, HFnTransform().create());
    ASSERT_TRUE(mesh.renameUVSet("map1", "uvSet1"));
    EXPECT_EQ(mesh.createUVSet("uvSet2").str(), "uvSet2");
    EXPECT_EQ(mesh.createUVSet("uvSet2").str(), "uvSet21"); // names stay unique
    const HString second("uvSet2");
    ASSERT_TRUE(mesh.setUVs(HFloatArray{0, 1, 1, 0, 2}, HFloatArray{0, 0, 1, 1, 0}, &second));
    ASSERT_TRUE(mesh.assignUVs(HIntArray{4, 3}, HIntArray{0, 1, 2, 3, 1, 4, 2}, &second));
    int id = -1;
    ASSERT_TRUE(mesh.getPolygonUVid(1, 1, id, &second));
    EXPECT_EQ(id, 4);
    EXPECT_FALSE(mesh.getPolygonUVid(1, 1, id)); // the first set has no UVs
    HStringArray sets;
    mesh.getUVSetNames(sets);
    EXPECT_EQ(sets, (HStringArray{"uvSet1", "uvSet2", "uvSet21"}));

    EXPECT_FALSE(mesh.assignUVs(HIntArray{4, 4}, HIntArray{0, 1, 2, 3, 1, 4, 2}, &second));
    EXPECT_FALSE(mesh.assignUVs(HIntArray{4, 3}, HIntArray{0, 1, 2, 3, 1, 4, 9}, &second));
    // a count of 0 leaves a polygon without UVs; the ids are those of the other polygons
    EXPECT_FALSE(mesh.assignUVs(HIntArray{0, 3}, HIntArray{0, 1, 2, 3, 1, 4, 2}, &second));
    ASSERT_TRUE(mesh.assignUVs(HIntArray{0, 3}, HIntArray{1, 4, 2}, &second));
    EXPECT_FALSE(mesh.getPolygonUVid(0, 0, id, &second));
    ASSERT_TRUE(mesh.getPolygonUVid(1, 2, id, &second));
    EXPECT_EQ(id, 2);
    EXPECT_FALSE(mesh.renameUVSet("uvSet1", "uvSet2"));
}

// A polygon that uses a vertex twice in a row: each use is a face-vertex of its own, which a vertex
// setter reaches whole and a face-vertex list names in order by naming the pair again.
TEST_F(MeshCreate, AVertexUsedTwiceInAPolygonHasAFaceVertexPerUse)
{
    HFnMesh mesh;
    const HFloatPointArray points{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    HStatus status;
    mesh.create(4, 1, points, HIntArray{5}, HIntArray{0, 1, 1, 2, 3}, HFnTransform().create(), &status);
    ASSERT_TRUE(status);
    ASSERT_TRUE(mesh.setVertexColors(HColorArray{HColor(1, 0, 0)}, HIntArray{1}));
    HColorArray colors;
    ASSERT_TRUE(mesh.getFaceVertexColors(colors));
    EXPECT_EQ(colors[1], HColor(1, 0, 0));
    EXPECT_EQ(colors[2], HColor(1, 0, 0));
    ASSERT_TRUE(mesh.setFaceVertexColors(HColorArray{HColor(0, 1, 0), HColor(0, 0, 1)}, HIntArray{0, 0},
                                         HIntArray{1, 1}));
    ASSERT_TRUE(mesh.getFaceVertexColors(colors));
    EXPECT_EQ(colors[1], HColor(0, 1, 0));
    EXPECT_EQ(colors[2], HColor(0, 0, 1));

    ASSERT_TRUE(mesh.setFaceVertexNormals(HVectorArray{HVector(1, 0, 0), HVector(0, 1, 0)}, HIntArray{0, 0},
                                          HIntArray{1, 1}));
    HItMeshPolygon polygon(mesh.object());
    HVectorArray normals;
    ASSERT_TRUE(mesh.getNormals(normals));
    EXPECT_EQ(normals[unsigned(polygon.normalIndex(1))], HVector(1, 0, 0));
    EXPECT_EQ(normals[unsigned(polygon.normalIndex(2))], HVector(0, 1, 0));
    // a pair named more often than the polygon uses the vertex sets its last use again
    ASSERT_TRUE(mesh.setFaceVertexNormals(HVectorArray{HVector(1, 0, 0), HVector(0, 1, 0), HVector(0, 0, 1)},
                                          HIntArray{0, 0, 0}, HIntArray{1, 1, 1}));
    ASSERT_TRUE(mesh.getNormals(normals));
    EXPECT_EQ(normals[unsigned(polygon.normalIndex(2))], HVector(0, 0, 1));
}

TEST_F(MeshCreate, ColoursCopiesAndNewPoints)
{
    HFnMesh mesh;
    const HObject top = HFnTransform().create();
    const HObject shape = makeMesh(mesh, top);
    ASSERT_TRUE(mesh.setVertexColors(HColorArray{HColor(1, 0, 0)}, HIntArray{1}));
    ASSERT_TRUE(mesh.setFaceVertexColors(HColorArray{HColor(0, 0, 1)}, HIntArray{0}, HIntArray{3}));
    HColorArray colors;
    ASSERT_TRUE(mesh.getFaceVertexColors(colors));
    ASSERT_EQ(colors.length(), 7u);
    EXPECT_EQ(colors[1], HColor(1, 0, 0));
    EXPECT_EQ(colors[4], HColor(1, 0, 0));
    EXPECT_EQ(colors[3], HColor(0, 0, 1));
    EXPECT_EQ(colors[0], HColor(-1, -1, -1, -1));

    HFnMesh copy;
    const HObject copied = copy.copy(shape, top);
    ASSERT_FALSE(copied.isNull());
    EXPECT_NE(copied, shape);
    EXPECT_EQ(copy.numPolygons(), 2);
    HPointArray points;
    ASSERT_TRUE(copy.getPoints(points));
    HPointArray moved;
    for (const HPoint& p : points)
        moved.append(HPoint(p.x, p.y, p.z + 1.0));
    ASSERT_TRUE(copy.setPoints(moved));
    HPoint p;
    copy.getPoint(4, p);
    EXPECT_EQ(p, HPoint(2, 0, 1));
    mesh.getPoint(4, p);
    EXPECT_EQ(p, HPoint(2, 0, 0)); // the source stays
    EXPECT_EQ(copy.numPolygons(), 2);
    EXPECT_EQ(copy.setPoints(HPointArray{HPoint()}).statusCode(), HStatus::kInvalidParameter);
}
} // namespace
