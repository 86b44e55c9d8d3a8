// The import's geometry pass on hand-built SDK scenes: parents first, namespaces, the dispatch with
// skeletons, nulls and joints, camera groups, meshes (size-0 polygons, normals, UV sets, damaged
// index arrays), NURBS surfaces, lights, cameras with their helpers, and user-property attributes.
#include "plugin/ryxsornimport.h"

#include "geometry/yryxlayer.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxnurb.h"
#include "geometry/yryxshape.h"
#include "objectmodel/yryxuserproperty.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/ryxsornutility.h"
#include "plugin/sornutility.h"
#include "plugin/tests/ryxsorntest.h"
#include "scene/yryxcamera.h"
#include "scene/yryxlight.h"
#include "scene/yryxmarker.h"
#include "scene/yryxnull.h"
#include "scene/yryxscene.h"
#include "scene/yryxskeleton.h"
#include "sornapi/hscenefile.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{
// Fixture for tests that build an SDK scene by hand and import it without a file. The scene and
// its nodes come from the manager inside m_import, so the importer works on the very objects a
// test holds, and a test can read a node's host path straight from it afterwards. A test either
// runs the whole pass over the scene or calls one creation method on one node.
class RyxSornImportGeometryTest : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        // The parameters are one instance shared by the tests. They are reset here and again in
        // TearDown, so an import type one test sets, such as kExclusiveMerge, does not reach the
        // next.
        GeometryParams()->Reset();
        GeometryParams()->SetBoolParam(RyxSornUserParams::kImportShowUI, false);
        GeometryParams()->SetImportType(YRyxUserParams::kCreate);
        // The scene has to come from the importer's manager: Add casts what that manager makes to
        // RyxSornNode, and the pass starts from this scene's root.
        m_scene = Manager().CreateYRyxScene();
    }
    void TearDown() override
    {
        GeometryParams()->Reset();
        PluginTest::TearDown();
    }
    static RyxSornUserParams* GeometryParams() { return RyxSornUserParams::Instance(); }
    RyxSornSdkManager& Manager() { return m_import.GetSdkManager(); }
    YRyxNode* Root() { return m_scene->GetRootNode(); }
    // Makes a node, hangs it under the parent and then gives it its attribute, if there is one.
    // Without an attribute the node stays bare, which several tests need, because the import
    // treats a bare node by what is above it.
    RyxSornNode* Add(YRyxNode* parent, const char* name, YRyxNodeAttribute* attribute = nullptr)
    {
        // The cast is unchecked. It holds because Manager() is the plug-in's own manager; a node
        // made by a plain SDK manager must not be passed through here.
        auto* node = static_cast<RyxSornNode*>(Manager().CreateYRyxNode(name));
        parent->AddChild(node);
        if (attribute) node->SetNodeAttribute(attribute);
        return node;
    }
    RyxSornNode* AddNull(YRyxNode* parent, const char* name) { return Add(parent, name, Manager().CreateYRyxNull()); }
    RyxSornNode* AddSkeleton(YRyxNode* parent, const char* name, YRyxSkeleton::ESkeletonType type)
    {
        YRyxSkeleton* skeleton = Manager().CreateYRyxSkeleton();
        skeleton->SetSkeletonType(type);
        return Add(parent, name, skeleton);
    }
    // Collects the nodes below the root, then imports them. The collected array stays in m_import,
    // so a test that has run this once can call ImportGeometry() again with other parameters and
    // get the same nodes.
    void RunPass()
    {
        m_import.FillVantoryNodeArray(Root());
        m_import.ImportGeometry();
    }
    // The full host path of an imported node. An empty string means that the node is null or has
    // no host path yet, so tests use it both to check where a node went and to check that nothing
    // was made.
    static std::string PathOf(RyxSornNode* node)
    {
        return node && node->GetDagPath() ? node->GetDagPath()->fullPathName().str() : std::string();
    }
    static HDagPath HostPath(const char* name)
    {
        HDagPath path;
        EXPECT_TRUE(ExtractPath(name, path)) << name;
        return path;
    }
    std::string Errors() const { return m_err.str(); }
    // What the host printed besides the warnings of meshes whose polygon count changed.
    std::string ErrorsBesidesTheWarning() const
    {
        std::string errors = m_err.str();
        const std::string end = "only.: Success\n";
        // Each turn cuts out one warning, from its first words to the end of its closing text, and
        // searches again from the start. The loop ends because the text it looks for is part of
        // what it erases.
        for (std::size_t at; (at = errors.find("Error: Mesh definition warning")) != std::string::npos;)
        {
            const std::size_t last = errors.find(end, at);
            // The count runs from the start of the warning to just after the closing text: with a
            // warning at 0 and the 15 characters of the closing text at 100, 115 characters go. If
            // the closing text is not found, everything from the warning on is erased, and an
            // error printed after it would go unseen.
            errors.erase(at, last == std::string::npos ? std::string::npos : last + end.size() - at);
        }
        return errors;
    }
    // A fresh host scene, the outputs captured again.
    void ResetHost()
    {
        // Only the host starts anew. The SDK scene keeps the nodes of earlier cases, so loops that
        // call this import one node directly instead of running the pass, which would take the
        // earlier nodes in as well.
        host().resetSession();
        host().setOutput(&m_out);
        host().setErrorOutput(&m_err);
        m_err.str("");
    }

    RyxSornImport m_import;
    YRyxScene* m_scene = nullptr;
};

// ---- the pass and the dispatch ----

TEST_F(RyxSornImportGeometryTest, ParentsFirstAndTheDispatchBySkeletonType)
{
    RyxSornNode* zed = AddNull(Root(), "Zed");
    RyxSornNode* arm = AddNull(zed, "Arm"); // sorts before its parent
    RyxSornNode* hips = AddSkeleton(Root(), "Hips", YRyxSkeleton::eRoot);
    RyxSornNode* spine = AddSkeleton(hips, "Spine", YRyxSkeleton::eLimbNode);
    RyxSornNode* tip = Add(spine, "Tip"); // no attribute under a skeleton
    RyxSornNode* rig = AddSkeleton(Root(), "Rig", YRyxSkeleton::eRoot);
    RyxSornNode* hand = AddSkeleton(rig, "Hand", YRyxSkeleton::eEffector);
    RyxSornNode* limb = AddSkeleton(Root(), "Limb", YRyxSkeleton::eLimb);
    RyxSornNode* marker = Add(Root(), "Marker", Manager().CreateYRyxMarker());
    RyxSornNode* bare = Add(Root(), "Bare");

    // mode 0 creates nothing and ends in the root namespace
    GeometryParams()->SetImportType(YRyxUserParams::kExclusiveMerge);
    const std::string before = HSceneFile::listing();
    RunPass();
    EXPECT_EQ(HSceneFile::listing(), before);
    // Even a pass that creates nothing sets the root namespace, and that is the one command it may
    // run.
    EXPECT_EQ(commands(), std::vector<std::string>{"namespace -set \":\""});
    EXPECT_EQ(PathOf(arm), "");

    GeometryParams()->SetImportType(YRyxUserParams::kMerge);
    // Uses the node array filled by RunPass above, now with a mode that creates. That the nodes
    // are made here shows that the first pass did not mark them as done.
    m_import.ImportGeometry();
    struct Expected
    {
        RyxSornNode* node;
        const char* path;
        HFn::Type type;
        int id; // hidden skeleton type, 0 none
    };
    // Hips and Rig are both root skeletons, yet Hips becomes a joint and Rig a transform; in the
    // scene they differ in the child, a limb node under one and an effector under the other. Both
    // keep the id 2, so the skeleton type survives even where the host node is no joint. Tip has
    // no attribute but sits under a skeleton, so it becomes a joint with the effector's id 3,
    // while Bare, under the root, becomes a plain transform with 0.
    for (const Expected& e : std::vector<Expected>{{zed, "|Zed", HFn::kTransform, 0},
                                                   {arm, "|Zed|Arm", HFn::kTransform, 0},
                                                   {hips, "|Hips", HFn::kJoint, 2},
                                                   {spine, "|Hips|Spine", HFn::kJoint, 5},
                                                   {tip, "|Hips|Spine|Tip", HFn::kJoint, 3},
                                                   {rig, "|Rig", HFn::kTransform, 2},
                                                   {hand, "|Rig|Hand", HFn::kJoint, 3},
                                                   {limb, "|Limb", HFn::kJoint, 4},
                                                   {marker, "|Marker", HFn::kTransform, 0},
                                                   {bare, "|Bare", HFn::kTransform, 0}})
    {
        SCOPED_TRACE(e.path);
        ASSERT_EQ(PathOf(e.node), e.path);
        EXPECT_EQ(e.node->GetDagPath()->apiType(), e.type);
        EXPECT_EQ(VSGetVantoryID(e.node->GetDagPath()->node()), e.id);
    }
    // nulls carry a locator shape; joints none
    for (RyxSornNode* null : {zed, rig, marker, bare})
    {
        const HFnDagNode transform(null->GetDagPath()->node());
        // At least one and not exactly one, because Zed also has Arm below it. The locator must
        // still be child 0: the shape is made with its own node, before the nodes under it.
        ASSERT_GE(transform.childCount(), 1u) << PathOf(null);
        EXPECT_EQ(transform.child(0).apiType(), HFn::kLocator) << PathOf(null);
    }
    // The single child is Spine. A locator under the joint would make the count 2.
    EXPECT_EQ(HFnDagNode(hips->GetDagPath()->node()).childCount(), 1u);
    EXPECT_EQ(commands().back(), "namespace -set \":\"");
    EXPECT_TRUE(Errors().empty()) << Errors();
}

TEST_F(RyxSornImportGeometryTest, NamespacesAreAddedOnceAndTheRootIsCurrentAfterwards)
{
    // The window is a witness: it must still be there after the pass, as a sign that the odd
    // namespace text below was taken as text and not run as a command.
    MakeTargetWindow();
    RyxSornNode* a = AddNull(Root(), "a");
    RyxSornNode* b = AddNull(Root(), "b");
    RyxSornNode* plain = AddNull(Root(), "plain");
    for (RyxSornNode* node : {a, b})
        node->mNameSpace = "chars";
    // Only the first node of "chars" asks for the namespace to be created; the second just names
    // it. Both must land in it while the command that adds it runs once.
    a->mCreateNameSpace = true;
    // a namespace text from a file reaches the host as one quoted argument
    RyxSornNode* hostile = AddNull(Root(), "hostile");
    hostile->mNameSpace = HostileTexts()[0].c_str();
    hostile->mCreateNameSpace = true;
    RunPass();

    EXPECT_EQ(PathOf(a), "|chars:a");
    EXPECT_EQ(PathOf(b), "|chars:b");
    EXPECT_EQ(PathOf(plain), "|plain");
    EXPECT_FALSE(PathOf(hostile).empty());
    EXPECT_TRUE(TargetWindowExists());
    const std::vector<std::string> ran = commands();
    EXPECT_EQ(std::count(ran.begin(), ran.end(), "namespace -add \":chars\""), 1);
    // Asks the host itself instead of reading the command list, so the check holds for the state
    // the pass leaves behind and not merely for the last command.
    HStringArray current;
    SornRunCommand("namespaceInfo -currentNamespace", current);
    EXPECT_EQ(SornFirstResult(current), ":");
}

TEST_F(RyxSornImportGeometryTest, CameraGroups)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, bool>> children; // name, is a camera
        const char* aim;                                     // the child the cameras aim at
        bool group;
    };
    // only a camera with a target makes a group; by name, or by any name with the target beside it
    const std::vector<Case> cases = {
        {"group1_group", {{"cam1", true}, {"cam1_aim", false}, {"cam1_up", false}}, "cam1_aim", true},
        {"x_group", {{"x_aim", false}}, nullptr, false},
        {"y_group", {{"y_aim", false}, {"y_up", false}}, nullptr, false},
        {"z_group", {{"z", true}, {"z_up", false}}, "z_up", true},
        {"w_group", {{"w", true}, {"w_aim", false}}, "w_aim", true},
        {"v_group", {{"v", true}, {"v_aim", false}}, nullptr, false},
        {"group", {{"g", true}, {"g_aim", false}}, "g_aim", true},
        {"shotRig", {{"shot", true}, {"aimer", false}}, "aimer", true},
    };
    std::vector<RyxSornNode*> groups;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RyxSornNode* group = AddNull(Root(), c.name);
        // The cast gives the two branches a common type: pointers to a camera and to a null do not
        // convert to each other, but both convert to the attribute base.
        for (const auto& [child, camera] : c.children)
            Add(group, child, camera ? static_cast<YRyxNodeAttribute*>(Manager().CreateYRyxCamera())
                                     : Manager().CreateYRyxNull());
        if (c.aim)
            for (int i = 0; i < group->GetChildCount(); ++i)
                if (group->GetChild(i)->GetCamera()) group->GetChild(i)->SetTarget(group->FindChild(c.aim, false));
        // Asked before anything is imported: the answer comes from the SDK nodes alone, their
        // names, attributes and targets.
        EXPECT_EQ(RyxSornImport::IsCameraGroupNode(group), c.group);
        groups.push_back(group);
    }
    EXPECT_FALSE(RyxSornImport::IsCameraGroupNode(nullptr));

    // a camera group, with a null attribute or none, is the group its camera's creation makes, under
    // its own name; another group gets a null, its children under it
    RyxSornNode* bare = Add(Root(), "bare_group");
    RyxSornNode* bareCamera = Add(bare, "bare", Manager().CreateYRyxCamera());
    bareCamera->SetTarget(AddNull(bare, "bare_aim"));
    AddNull(bare, "bare_up");
    RunPass();
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        const std::string path = PathOf(groups[i]);
        EXPECT_EQ(path, "|" + std::string(cases[i].name)) << cases[i].name;
        const HObject own = groups[i]->GetDagPath()->node();
        // The kind of host node tells who made it. A camera group is the look-at node that came
        // with its camera, and any other group is an ordinary transform.
        EXPECT_EQ(own.apiType(), cases[i].group ? HFn::kLookAt : HFn::kTransform) << cases[i].name;
        for (int c = 0; c < groups[i]->GetChildCount(); ++c)
        {
            const std::string child = PathOf(static_cast<RyxSornNode*>(groups[i]->GetChild(c)));
            // The separator is part of the comparison, so a child of "|w_group1" would not pass as
            // a child of "|w_group".
            EXPECT_EQ(child.substr(0, path.size() + 1), path + "|") << child;
        }
    }
    EXPECT_EQ(PathOf(bare), "|bare_group");
    // Child 1 is the aim node, since the children were added in the order camera, aim, up. It must
    // be inside the group although the group itself has no attribute to import.
    EXPECT_EQ(PathOf(static_cast<RyxSornNode*>(bare->GetChild(1))), "|bare_group|bare_aim");
}

// ---- meshes ----

// A quad, a polygon of size 0 and a triangle over five points.
YRyxMesh* GeometryTestMesh(YRyxSdkManager& manager)
{
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    mesh->InitControlPoints(5);
    const double points[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}};
    for (int i = 0; i < 5; ++i)
        mesh->GetControlPoints()[i] = YRyxVector4(points[i][0], points[i][1], points[i][2], 1.0);
    // The polygons have 4, 0 and 3 corners, 7 in all, so arrays by polygon vertex hold 7 entries
    // and the triangle's begin at 4. The triangle is polygon 2 in the SDK and polygon 1 in the
    // host, which drops the empty one; many expected values below rest on that shift. Points 1 and
    // 2 belong to both faces, point 4 to the triangle alone.
    for (const std::vector<int>& polygon : std::vector<std::vector<int>>{{0, 1, 2, 3}, {}, {1, 4, 2}})
    {
        mesh->BeginPolygon();
        for (int v : polygon)
            mesh->AddPolygon(v);
    }
    return mesh;
}

YRyxLayerElementUV* GeometryTestUVs(YRyxMesh* mesh, int layer, YRyxLayerElement::EMappingMode mode, int uvCount,
                                    const std::vector<int>& indices)
{
    // Adds layers until the wanted one exists, so asking for layer 1 on a mesh with none makes
    // two.
    while (mesh->GetLayerCount() <= layer)
        mesh->CreateLayer();
    auto* uvs = new YRyxLayerElementUV;
    uvs->mMappingMode = mode;
    // The element refers through its index array even when the list of indices is empty. The cases
    // without indices depend on this: they show what the import does when the indices are
    // announced but not there.
    uvs->mReferenceMode = YRyxLayerElement::eIndexToDirect;
    for (int i = 0; i < uvCount; ++i)
        uvs->mDirectArray.Add(YRyxVector2(0.1 * i, 0.5));
    for (int index : indices)
        uvs->mIndexArray.Add(index);
    mesh->GetLayer(layer)->SetUVs(uvs);
    return uvs;
}

// The UV ids of each host polygon in a set; an empty list for a polygon without UVs.
std::vector<std::vector<int>> GeometryTestUVIds(const HFnMesh& mesh, const char* set)
{
    const HString name(set);
    std::vector<std::vector<int>> ids;
    for (int p = 0; p < mesh.numPolygons(); ++p)
    {
        HIntArray vertices;
        mesh.getPolygonVertices(p, vertices);
        // -1 for a face-vertex without a UV; nothing for a polygon without any
        std::vector<int> polygon;
        bool any = false;
        for (unsigned v = 0; v < vertices.length(); ++v)
        {
            int id = -1;
            // A failed read may leave anything in the id, so it is set back to -1 and a corner
            // without a UV looks the same however the host reports it.
            if (!mesh.getPolygonUVid(p, int(v), id, &name)) id = -1;
            any = any || id >= 0;
            polygon.push_back(id);
        }
        // One corner with a UV keeps the whole list: 4, -1, -1 stays as it is, while -1, -1, -1
        // becomes an empty list.
        ids.push_back(any ? polygon : std::vector<int>());
    }
    return ids;
}

TEST_F(RyxSornImportGeometryTest, MeshWithASizeZeroPolygonAndTwoUVLayers)
{
    YRyxMesh* mesh = GeometryTestMesh(Manager());
    // by polygon vertex, one id per corner; by polygon, one per SDK polygon (the size-0 one too)
    GeometryTestUVs(mesh, 0, YRyxLayerElement::eByPolygonVertex, 7, {0, 1, 2, 3, 4, 5, 6});
    // Three UVs for three SDK polygons. The triangle must get id 2; an import that counted host
    // polygons would give it 1, the entry of the empty polygon.
    GeometryTestUVs(mesh, 1, YRyxLayerElement::eByPolygon, 3, {0, 1, 2});
    mesh->AddShape(Manager().CreateYRyxShape(), "smile");
    RyxSornNode* node = Add(AddNull(Root(), "Body"), "Skin", mesh);
    RunPass();

    ASSERT_EQ(PathOf(node), "|Body|Skin");
    HFnMesh host(*node->GetDagPath());
    EXPECT_EQ(host.numPolygons(), 2);
    EXPECT_NE(Errors().find("Mesh definition warning: the number of polygons from the source object (3) don't "
                            "match in the destination mesh (2)\npossibly because of triangles defined with 2 "
                            "vertices only."),
              std::string::npos)
        << Errors();
    // The warning about the polygon count is expected here. These two checks make sure that it is
    // not joined by a failure to assign the UVs or to create something.
    EXPECT_EQ(Errors().find("problems"), std::string::npos) << Errors();
    EXPECT_EQ(Errors().find("Cannot"), std::string::npos) << Errors();
    HStringArray sets;
    ASSERT_TRUE(host.getUVSetNames(sets));
    EXPECT_EQ(sets, (HStringArray{"uvSet1", "uvSet2"}));
    EXPECT_EQ(GeometryTestUVIds(host, "uvSet1"), (std::vector<std::vector<int>>{{0, 1, 2, 3}, {4, 5, 6}}));
    // the triangle is SDK polygon 2, whatever host index it has
    EXPECT_EQ(GeometryTestUVIds(host, "uvSet2"), (std::vector<std::vector<int>>{{0, 0, 0, 0}, {2, 2, 2}}));
    // the mesh has a shape: a blend-shape deformer waits for it
    EXPECT_NE(HSceneFile::listing().find("node blendShape"), std::string::npos) << HSceneFile::listing();
}

TEST_F(RyxSornImportGeometryTest, NormalsByEachMapping)
{
    for (const auto mode : {YRyxLayerElement::eByControlPoint, YRyxLayerElement::eByPolygonVertex})
    {
        SCOPED_TRACE(mode);
        ResetHost();
        YRyxMesh* mesh = GeometryTestMesh(Manager());
        // One normal for each of the 5 points, or one for each of the 7 corners of the two faces.
        mesh->InitNormals(mode == YRyxLayerElement::eByControlPoint ? 5 : 7);
        YRyxLayerElementNormal* normals = mesh->GetNormalsElement();
        normals->mMappingMode = mode;
        // by control point: normal i is (i, 0, 1); by polygon vertex: the quad's up, the triangle's +x
        for (int i = 0; i < normals->mDirectArray.GetCount(); ++i)
            normals->mDirectArray[i] = mode == YRyxLayerElement::eByControlPoint ? YRyxVector4(i, 0, 1, 0)
                                       : i < 4                                   ? YRyxVector4(0, 0, 1, 0)
                                                                                 : YRyxVector4(1, 0, 0, 0);
        RyxSornNode* node = Add(Root(), mode == YRyxLayerElement::eByControlPoint ? "ByPoint" : "ByCorner", mesh);
        m_import.CreateMeshGeometry(node);
        ASSERT_FALSE(PathOf(node).empty());
        HItMeshVertex vertex(*node->GetDagPath());
        for (; !vertex.isDone(); vertex.next())
        {
            HVectorArray at;
            // Points 1 and 2 are corners of both faces, so by corner they must give two normals,
            // the quad's (0, 0, 1) first and the triangle's (1, 0, 0) second. The other points lie
            // on one face and give one.
            vertex.getNormals(at);
            const int v = vertex.index();
            if (mode == YRyxLayerElement::eByControlPoint)
            {
                HVector normal;
                ASSERT_TRUE(HFnMesh(*node->GetDagPath()).getVertexNormal(v, normal));
                // The file's normals are not of unit length and the host's are: point 2 has (2, 0,
                // 1) in the file and about (0.894, 0, 0.447) in the host, so the expected vector
                // is normalized before the comparison.
                EXPECT_TRUE(normal.isEquivalent(HVector(v, 0, 1).normal(), 1e-12)) << v;
            }
            else if (v == 1 || v == 2)
                EXPECT_EQ(at, (HVectorArray{{0, 0, 1}, {1, 0, 0}})) << v;
            else
                EXPECT_EQ(at, (HVectorArray{v == 4 ? HVector(1, 0, 0) : HVector(0, 0, 1)})) << v;
        }
        EXPECT_EQ(ErrorsBesidesTheWarning(), "") << Errors();
    }
}

// Index arrays that are short or name entries their arrays do not hold: the face-vertices concerned
// get no UV in that set (-1), a polygon with none at all gets nothing, the others keep theirs, and
// nothing is read past an array.
TEST_F(RyxSornImportGeometryTest, _bad_IndexArraysSkipWhatTheyCannotName)
{
    struct Case
    {
        const char* name;
        YRyxLayerElement::EMappingMode mode;
        int uvCount;
        std::vector<int> indices;
        std::vector<std::vector<int>> ids; // per host polygon
    };
    // With 5 indices for 7 corners, the quad uses the first four, the triangle's first corner gets
    // 4 and its other two get nothing. An index of 9 among 7 UVs costs just that corner its UV. By
    // polygon, the single index serves polygon 0, and the triangle, polygon 2, finds none. By
    // point with 4 UVs, the triangle 1, 4, 2 loses its middle corner because there is no UV 4.
    const std::vector<Case> cases = {
        {"by corner, short", YRyxLayerElement::eByPolygonVertex, 7, {0, 1, 2, 3, 4}, {{0, 1, 2, 3}, {4, -1, -1}}},
        {"by corner, beyond the UVs", YRyxLayerElement::eByPolygonVertex, 7, {0, 1, 9, 3, 4, 5, 6},
         {{0, 1, -1, 3}, {4, 5, 6}}},
        {"by corner, negative", YRyxLayerElement::eByPolygonVertex, 7, {0, 1, 2, 3, -4, 5, 6},
         {{0, 1, 2, 3}, {-1, 5, 6}}},
        {"by corner, none in the second", YRyxLayerElement::eByPolygonVertex, 7, {0, 1, 2, 3, -1, -1, -1},
         {{0, 1, 2, 3}, {}}},
        {"by polygon, short", YRyxLayerElement::eByPolygon, 3, {1}, {{1, 1, 1, 1}, {}}},
        // no index at all: the UVs are read as they stand, one per polygon
        {"by polygon, no index", YRyxLayerElement::eByPolygon, 3, {}, {{0, 0, 0, 0}, {2, 2, 2}}},
        {"by point, fewer UVs", YRyxLayerElement::eByControlPoint, 4, {}, {{0, 1, 2, 3}, {1, -1, 2}}},
        {"all same", YRyxLayerElement::eAllSame, 1, {0}, {{0, 0, 0, 0}, {0, 0, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetHost();
        YRyxMesh* mesh = GeometryTestMesh(Manager());
        GeometryTestUVs(mesh, 0, c.mode, c.uvCount, c.indices);
        // normals for fewer corners than the mesh has
        mesh->InitNormals(7);
        // Cuts the normals from 7 to 3, so even the quad has too few. The mesh must still be made
        // with the expected UVs and without an error, whatever becomes of the normals.
        mesh->GetNormalsElement()->mDirectArray.SetCount(3);
        RyxSornNode* node = Add(Root(), "Damaged", mesh);
        m_import.CreateMeshGeometry(node);
        ASSERT_FALSE(PathOf(node).empty());
        HFnMesh host(*node->GetDagPath());
        EXPECT_EQ(GeometryTestUVIds(host, "uvSet1"), c.ids);
        EXPECT_EQ(ErrorsBesidesTheWarning(), "") << Errors();
    }
}

// ---- NURBS surfaces ----

// A surface of 4 x 3 points (point u + 4 v is (u, v, 0)), orders 3 and 2, with the knots given.
YRyxNurb* GeometryTestNurb(YRyxSdkManager& manager, YRyxNurb::ENurbType uType, const std::vector<double>& uKnots,
                           int uStep = 0, int vStep = 0)
{
    YRyxNurb* nurb = manager.CreateYRyxNurb();
    nurb->SetOrder(3, 2);
    EXPECT_TRUE(nurb->InitControlPoints(4, uType, 3, YRyxNurb::eOpen));
    // U runs fastest, and a point's x and y repeat its u and v, so a swapped or shifted point
    // shows in its coordinates. The weight of 2 differs from the usual 1, so a lost weight shows
    // too.
    for (int v = 0; v < 3; ++v)
        for (int u = 0; u < 4; ++u)
            nurb->GetControlPoints()[u + 4 * v] = YRyxVector4(u, v, 0, 2.0);
    // With 4 points of order 3, an open U has 4 + 3 = 7 knots, and a periodic or closed one has 4
    // + 2 * 3 - 1 = 9. The caller's list must have that length; the loop below stops at the
    // shorter of the two, so a wrong list fails this check without reading past its end.
    EXPECT_EQ(nurb->GetUKnotCount(), int(uKnots.size()));
    for (int i = 0; i < nurb->GetUKnotCount() && i < int(uKnots.size()); ++i)
        nurb->GetUKnotVector()[i] = uKnots[std::size_t(i)];
    // Gives the V knots 0, 0, 1, 2, 2 for 3 points of order 2.
    for (int i = 0; i < nurb->GetVKnotCount(); ++i)
        nurb->GetVKnotVector()[i] = i < 2 ? 0.0 : i < 3 ? 1.0 : 2.0;
    nurb->SetStep(uStep, vStep);
    return nurb;
}

TEST_F(RyxSornImportGeometryTest, NurbsDataForTheHost)
{
    struct Case
    {
        const char* name;
        YRyxNurb::ENurbType uType;
        std::vector<double> uKnots;
        std::vector<double> hostV; // host V knots
        HFnNurbsSurface::Form vForm;
        bool uNonUniform;
    };
    // The host's V knots are the file's U knots without the first and the last: 9 become 7 for a
    // surface that wraps, and 7 become 5 for an open one. The values must match exactly, with no
    // rounding or respacing.
    const std::vector<Case> cases = {
        {"periodic, even", YRyxNurb::ePeriodic, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7},
         HFnNurbsSurface::kPeriodic, false},
        // the file's form whatever the knots' spacing; knots exactly as the file gives them
        {"periodic, one uneven step", YRyxNurb::ePeriodic, {0, 1, 2, 3, 4.5, 5, 6, 7, 8}, {1, 2, 3, 4.5, 5, 6, 7},
         HFnNurbsSurface::kPeriodic, false},
        {"closed, knots kept", YRyxNurb::eClosed, {0, 0.1234567, 1.1234567, 2.1234567, 3, 4, 5, 6, 7},
         {0.1234567, 1.1234567, 2.1234567, 3, 4, 5, 6}, HFnNurbsSurface::kClosed, true},
        {"open", YRyxNurb::eOpen, {0, 0, 0, 1, 3, 3, 3}, {0, 0, 1, 3, 3}, HFnNurbsSurface::kOpen, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YRyxNurb* nurb = GeometryTestNurb(Manager(), c.uType, c.uKnots);
        HPointArray points;
        HDoubleArray uKnots, vKnots;
        // No case expects a degree of 9 or an invalid form, so an output the call leaves untouched
        // fails its check.
        unsigned uDegree = 9, vDegree = 9;
        HFnNurbsSurface::Form uForm = HFnNurbsSurface::kInvalid, vForm = HFnNurbsSurface::kInvalid;
        HStatus status;
        bool uFlag = true, vFlag = true;
        RyxSornImport::GetNURBData(*nurb, nurb->GetControlPoints(), points, uKnots, vKnots, uDegree, vDegree, uForm,
                                   vForm, status, uFlag, vFlag);
        ASSERT_TRUE(status);
        // host U is SDK V: degree 1, open, knots without the ends
        EXPECT_EQ(uDegree, 1u);
        EXPECT_EQ(vDegree, 2u);
        EXPECT_EQ(uForm, HFnNurbsSurface::kOpen);
        // The V knots of the helper, 0, 0, 1, 2, 2, without their two ends.
        EXPECT_EQ(uKnots, (HDoubleArray{0, 1, 2}));
        EXPECT_EQ(vKnots, HDoubleArray(c.hostV));
        EXPECT_EQ(vForm, c.vForm);
        EXPECT_EQ(uFlag, c.uNonUniform);
        EXPECT_FALSE(vFlag);
        // each row of SDK V carries the first U order - 1 points again when U wraps, with its weight
        const int rowLength = c.uType == YRyxNurb::eOpen ? 4 : 6;
        // A row is 4 points when U is open and 4 + 3 - 1 = 6 when it wraps, which makes 12 or 18
        // points in all. In a wrapped row, entries 4 and 5 are points 0 and 1 again, hence the
        // remainder by 4 in the check.
        ASSERT_EQ(points.length(), unsigned(3 * rowLength));
        for (int row = 0; row < 3; ++row)
            for (int u = 0; u < rowLength; ++u)
                EXPECT_EQ(points[unsigned(row * rowLength + u)], HPoint(u % 4, row, 0, 2)) << row << " " << u;
    }

    // what a damaged surface leaves: no knot vectors, too few points
    YRyxNurb* empty = Manager().CreateYRyxNurb();
    empty->SetOrder(3, 2);
    HPointArray points;
    HDoubleArray uKnots, vKnots;
    unsigned uDegree = 0, vDegree = 0;
    HFnNurbsSurface::Form uForm, vForm;
    HStatus status;
    bool uFlag, vFlag;
    RyxSornImport::GetNURBData(*empty, nullptr, points, uKnots, vKnots, uDegree, vDegree, uForm, vForm, status, uFlag,
                               vFlag);
    // A refusal is told by the status alone. The forms and flags of this part have no starting
    // value, so they must not be read after a failed call.
    EXPECT_FALSE(status);
    YRyxNurb* shortPoints = GeometryTestNurb(Manager(), YRyxNurb::eOpen, {0, 0, 0, 1, 3, 3, 3});
    // Calls the base class's version by name, which changes the number of points and leaves the
    // surface's own counts and knots alone. The surface still speaks of 4 x 3 = 12 points but
    // holds 5.
    shortPoints->YRyxGeometryBase::InitControlPoints(5);
    RyxSornImport::GetNURBData(*shortPoints, shortPoints->GetControlPoints(), points, uKnots, vKnots, uDegree,
                               vDegree, uForm, vForm, status, uFlag, vFlag);
    EXPECT_FALSE(status);
}

TEST_F(RyxSornImportGeometryTest, NurbsSurfacesInTheHost)
{
    struct Case
    {
        int uStep, vStep;
        int precision;
    };
    // The host has one precision for both directions. It follows the larger step, kept between 0
    // and 32767: 4 and 10 give 10, -3 and -5 give 0, and 70000 and 2 give 32767.
    for (const Case& c : std::vector<Case>{{4, 10, 10}, {-3, -5, 0}, {70000, 2, 32767}})
    {
        SCOPED_TRACE(c.precision);
        ResetHost();
        RyxSornNode* node =
            Add(Root(), "Sheet", GeometryTestNurb(Manager(), YRyxNurb::ePeriodic, {0, 1, 2, 3, 4, 5, 6, 8, 9}, c.uStep,
                                                  c.vStep));
        m_import.CreateNurbGeometry(node);
        ASSERT_EQ(PathOf(node), "|Sheet");
        // The knots above step from 6 to 8, yet neither flag is set on the node: one uneven step
        // in a periodic surface is not marked, as in the data test before.
        EXPECT_FALSE(node->mSdkUNonUniform);
        EXPECT_FALSE(node->mSdkVNonUniform);
        HFnNurbsSurface surface(*node->GetDagPath());
        EXPECT_EQ(surface.formInV(), HFnNurbsSurface::kPeriodic);
        // The directions change places: the host's U takes the 3 points of the SDK's V, and its V
        // takes the 4 of the SDK's U plus the 2 repeated to close the surface.
        EXPECT_EQ(surface.numCVsInU(), 3);
        EXPECT_EQ(surface.numCVsInV(), 6);
        HPlug precision;
        HDagPath shape = *node->GetDagPath();
        // The path is a copy, so going down to the shape, where the precision is, leaves the
        // node's own path at the transform.
        shape.extendToShape();
        ASSERT_TRUE(RyxSornUtility::FindPlug(&shape, precision, "curvePrecisionShaded"));
        EXPECT_EQ(precision.asInt(), c.precision);
    }
    // normals and colours a surface of the host has no place for are named
    ResetHost();
    YRyxNurb* coloured = GeometryTestNurb(Manager(), YRyxNurb::eOpen, {0, 0, 0, 1, 3, 3, 3});
    coloured->CreateLayer();
    // Colours and normals sit on different layers, so both are named only if the import looks
    // beyond the first layer.
    coloured->GetLayer(0)->SetVertexColors(new YRyxLayerElementVertexColor);
    coloured->CreateLayer();
    coloured->GetLayer(1)->SetNormals(new YRyxLayerElementNormal);
    // The list belongs to the importer and outlives a host reset. It is emptied so that the exact
    // comparison below sees the notes of this surface alone.
    m_import.mNotCarried.clear();
    m_import.CreateNurbGeometry(Add(Root(), "Coloured", coloured));
    EXPECT_EQ(m_import.mNotCarried,
              (std::vector<std::string>{
                  "NURBS surface \"Coloured\": its normals (the host's surface holds none).",
                  "NURBS surface \"Coloured\": its vertex colours (the host's surface holds none)."}));
    // a surface the host refuses ends the node's steps
    ResetHost();
    YRyxNurb* refused = GeometryTestNurb(Manager(), YRyxNurb::eOpen, {0, 0, 0, 1, 3, 3, 3});
    // The knots become 0, 0, 0, -1, 3, 3, 3. Their number is still right, so the data reaches the
    // host, and it is the host that turns them down.
    refused->GetUKnotVector()[3] = -1.0; // decreasing
    RyxSornNode* node = Add(Root(), "Refused", refused);
    m_import.CreateNurbGeometry(node);
    EXPECT_NE(Errors().find("Cannot create Nurb"), std::string::npos) << Errors();
    EXPECT_EQ(HSceneFile::listing().find("nurbsSurface"), std::string::npos);
}

// ---- lights and cameras ----

TEST_F(RyxSornImportGeometryTest, LightsOfEachType)
{
    struct Case
    {
        int type;
        const char* kind; // the shape's kind in the listing; null: nothing made
    };
    RyxSornNode* parent = AddNull(Root(), "Stage");
    // The light method is called directly below, without the pass, so the parent must already be
    // in the host for the lights to go under it.
    m_import.ImportGeometry(parent);
    for (const Case& c : std::vector<Case>{{YRyxLight::ePoint, "pointLight"},
                                           {YRyxLight::eInfinite, "directionalLight"},
                                           {YRyxLight::eSpot, "spotLight"},
                                           {7, nullptr}})
    {
        SCOPED_TRACE(c.type);
        YRyxLight* light = Manager().CreateYRyxLight();
        light->SetLightType(YRyxLight::ELightType(c.type));
        const std::string name = "Lamp" + std::to_string(c.type);
        RyxSornNode* node = Add(parent, name.c_str(), light);
        m_import.CreateLightGeometry(node);
        if (!c.kind)
        {
            // For a type that is none of the three, the node must be left without a host path, so
            // nothing later can take it for imported.
            EXPECT_EQ(node->GetDagPath(), nullptr);
            continue;
        }
        EXPECT_EQ(PathOf(node), "|Stage|" + name);
        // The line break closes the searched text, so the parent's path has to end exactly with
        // the light's name.
        EXPECT_NE(HSceneFile::listing().find("node " + std::string(c.kind) + " " + name + "Shape -parent |Stage|" +
                                             name + "\n"),
                  std::string::npos)
            << HSceneFile::listing();
        // the node's shape object ends as the transform
        ASSERT_NE(node->GetShapeObject(), nullptr);
        EXPECT_EQ(*node->GetShapeObject(), node->GetDagPath()->node());
    }
}

TEST_F(RyxSornImportGeometryTest, CamerasWithTheirHelpers)
{
    struct Case
    {
        const char* name;
        bool target, up, underGroup;
        // The camera and its helpers counted together: 1 alone, 2 with an aim, 3 with an up node
        // as well. The same number appears in the selection and at the end of the camera command.
        unsigned items;
    };
    for (const Case& c : std::vector<Case>{{"target and up", true, true, false, 3},
                                           {"target only", true, false, false, 2},
                                           {"none", false, false, false, 1},
                                           {"in a camera group", true, true, true, 3}})
    {
        SCOPED_TRACE(c.name);
        ResetHost();
        RyxSornNode* rig = AddNull(Root(), "Rig");
        YRyxNode* parent = rig;
        if (c.underGroup)
        {
            // Shot_group, with Shot and Shot_aim in it, is a camera group by its names. The node
            // the camera really aims at is ShotAim, made below under the root.
            parent = AddNull(rig, "Shot_group");
            AddNull(parent, "Shot_aim");
        }
        YRyxCamera* camera = Manager().CreateYRyxCamera();
        camera->SetProjectionType(YRyxCamera::eOrthographic);
        camera->SetNearPlane(2.0);
        camera->SetFarPlane(500.0);
        camera->SetFocalLength(50.0);
        camera->SetSqueezeRatio(2.0);
        RyxSornNode* shot = Add(parent, "Shot", camera);
        RyxSornNode* aim = c.target ? AddNull(Root(), "ShotAim") : nullptr;
        RyxSornNode* up = c.up ? AddNull(Root(), "ShotUp") : nullptr;
        if (aim) shot->SetTarget(aim);
        if (up) shot->SetTargetUp(up);
        // Only the camera is passed, but the rig has to be in the host before the camera can go
        // under it. The aim and up nodes are children of the root in the SDK scene and still end
        // beside the camera, since the host makes them together with it.
        m_import.ImportGeometry(shot);

        HSelectionList selection;
        HGlobal::getActiveSelectionList(selection);
        EXPECT_EQ(selection.length(), c.items);
        // moved under the rig: the camera's group when it has a target, else the camera itself; the
        // group takes the name of the file's camera group
        const std::string top = c.underGroup ? "|Rig|Shot_group" : c.target ? "|Rig|camera1_group" : "|Rig";
        ASSERT_EQ(PathOf(shot), top + "|Shot");
        // The node got its path when the camera was made and the camera was moved afterwards, so
        // the stored path must have followed the move. The aim's is checked for the same reason.
        EXPECT_TRUE(shot->GetDagPath()->isValid());
        ASSERT_NE(shot->GetShapeObject(), nullptr);
        // Unlike a light, whose shape object ends as the transform, a camera's must be something
        // the camera functions can read.
        HFnCamera shape(*shot->GetShapeObject());
        EXPECT_TRUE(shape.isOrtho());
        EXPECT_TRUE(shape.isClippingPlanes());
        // The command below makes the camera with planes at 0.01 and 1000, a focal length of 35
        // and a squeeze of 1. Reading 2, 500, 50 and 2 here shows that the file's values are set
        // on the shape after the command has run.
        EXPECT_EQ(shape.nearClippingPlane(), 2.0);
        EXPECT_EQ(shape.farClippingPlane(), 500.0);
        EXPECT_EQ(shape.focalLength(), 50.0);
        EXPECT_EQ(shape.lensSqueezeRatio(), 2.0);
        // the film apertures are the command's
        EXPECT_DOUBLE_EQ(shape.horizontalFilmAperture(), 1.41732);
        EXPECT_DOUBLE_EQ(shape.verticalFilmAperture(), 0.94488);
        if (aim) { EXPECT_EQ(PathOf(aim), top + "|ShotAim"); }
        if (up) { EXPECT_EQ(PathOf(up), top + "|ShotUp"); }
        if (aim) { EXPECT_TRUE(aim->GetDagPath()->isValid()); }
        const std::vector<std::string> ran = commands();
        // The whole text is compared, so changing a default or the order of the flags in the
        // camera command fails this test. The number near the end asks for the camera alone or for
        // its helpers too.
        const std::string made =
            "camera -centerOfInterest 5 -focalLength 35 -lensSqueezeRatio 1 -cameraScale 1 "
            "-horizontalFilmAperture 1.41732 -horizontalFilmOffset 0 -verticalFilmAperture 0.94488 "
            "-verticalFilmOffset 0 -filmFit Horizontal -overscan 1 -motionBlur 0 -shutterAngle 144 "
            "-nearClipPlane 0.01 -farClipPlane 1000 -orthographic 0 -orthographicWidth 30; objectMoveCommand; "
            "cameraMakeNode " +
            std::to_string(c.items) + " \"\"";
        EXPECT_NE(std::find(ran.begin(), ran.end(), made), ran.end());
        ASSERT_FALSE(ran.empty());
        // The move is the last command. It names camera1_group even where the group ends as
        // Shot_group, so the group gets the file's name after the move and not through a command
        // of its own.
        EXPECT_EQ(ran.back(), c.target ? "parent camera1_group Rig" : "parent Shot Rig");
        // the group of the file is the group the command made
        if (c.underGroup) { EXPECT_EQ(PathOf(static_cast<RyxSornNode*>(parent)), top); }
    }
}

// A camera directly under the root has no host parent to go to. It must keep its name and place,
// and no command that begins with "parent " may be run for it.
TEST_F(RyxSornImportGeometryTest, ACameraUnderTheRootStaysWhereItIs)
{
    RyxSornNode* shot = Add(Root(), "Shot", Manager().CreateYRyxCamera());
    RunPass();
    EXPECT_EQ(PathOf(shot), "|Shot");
    for (const std::string& command : commands())
        EXPECT_NE(command.rfind("parent ", 0), 0u) << command;
}

// ---- user-property attributes ----

YRyxUserProperty* GeometryTestProperty(RyxSornSdkManager& manager, RyxSornNode* node, const char* name,
                                       YRyxUserProperty::EUserPropertyType type, const char* label, bool user = true)
{
    // The property's name and label are given separately because the import treats them
    // differently: the host attribute is named after the label, and after the name if the label is
    // empty.
    YRyxUserProperty* property =
        manager.CreateYRyxUserProperty(name, YRyxUserProperty::GetPropertyTypeName(type), label);
    // The flag decides whether a property becomes an attribute. Leaving it off gives a property
    // that the import must pass over.
    if (user) property->ModifyFlag(YRyxUserProperty::eUser, true);
    node->AddProperty(property);
    return property;
}

TEST_F(RyxSornImportGeometryTest, UserPropertiesOfEachTypeWithClashesAndLimits)
{
    RyxSornNode* node = AddNull(Root(), "Prop");
    GeometryTestProperty(Manager(), node, "dist", YRyxUserProperty::eReal, "Blend Amount")->SetLimits(0.0, 10.0);
    // The label is empty, so the attribute must be called "count" after the property. The limits
    // must arrive as soft limits on an integer, as they do on the real number above.
    GeometryTestProperty(Manager(), node, "count", YRyxUserProperty::eInteger, "")->SetLimits(-2.0, 5.0);
    GeometryTestProperty(Manager(), node, "on", YRyxUserProperty::eBool, "on");
    // The colour has limits, and so has the unidentified property below, but neither gets them in
    // the host: soft limits are expected for real numbers and integers alone.
    GeometryTestProperty(Manager(), node, "tint", YRyxUserProperty::eColor, "tint")->SetLimits(0.0, 1.0);
    GeometryTestProperty(Manager(), node, "dir", YRyxUserProperty::eVector, "dir");
    GeometryTestProperty(Manager(), node, "what", YRyxUserProperty::eUnidentified, "what")->SetLimits(1.0, 2.0);
    // a label that is already an attribute's name, twice
    GeometryTestProperty(Manager(), node, "a", YRyxUserProperty::eReal, "translateX");
    // Two properties with different names and one label. "translateX" belongs to the transform, so
    // the first becomes translateX1, and the second, finding that taken too, translateX2.
    GeometryTestProperty(Manager(), node, "b", YRyxUserProperty::eReal, "translateX");
    GeometryTestProperty(Manager(), node, "hidden", YRyxUserProperty::eReal, "notUser", false);
    RunPass();
    ASSERT_FALSE(PathOf(node).empty());
    const HFnDependencyNode host(node->GetDagPath()->node());

    struct Expected
    {
        const char* label;
        const char* attribute;
        HFnNumericData::Type type;
        bool color;
        double softMin, softMax; // NaN: none
    };
    const double none = std::numeric_limits<double>::quiet_NaN();
    for (const Expected& e : std::vector<Expected>{{"Blend Amount", "Blend_Amount", HFnNumericData::kDouble, false, 0, 10},
                                                   {"count", "count", HFnNumericData::kInt, false, -2, 5},
                                                   {"on", "on", HFnNumericData::kBoolean, false, none, none},
                                                   {"tint", "tint", HFnNumericData::k3Float, true, none, none},
                                                   {"dir", "dir", HFnNumericData::k3Double, false, none, none},
                                                   {"what", "what", HFnNumericData::kDouble, false, none, none}})
    {
        SCOPED_TRACE(e.label);
        HStatus status;
        const HFnNumericAttribute attribute(host.attribute(e.attribute), &status);
        ASSERT_TRUE(status);
        EXPECT_EQ(attribute.name().str(), e.attribute);
        EXPECT_EQ(attribute.shortName().str(), e.attribute);
        EXPECT_EQ(attribute.unitType(), e.type);
        EXPECT_EQ(attribute.isUsedAsColor(), e.color);
        EXPECT_TRUE(attribute.isKeyable());
        EXPECT_FALSE(attribute.isHidden());
        // NaN stands for no limit, so the presence of a limit is checked first, and its value is
        // read only where there is one.
        EXPECT_EQ(attribute.hasSoftMin(), !std::isnan(e.softMin));
        EXPECT_EQ(attribute.hasSoftMax(), !std::isnan(e.softMax));
        double value = 0.0;
        if (attribute.hasSoftMin() && attribute.getSoftMin(value)) { EXPECT_EQ(value, e.softMin); }
        if (attribute.hasSoftMax() && attribute.getSoftMax(value)) { EXPECT_EQ(value, e.softMax); }
        EXPECT_EQ(host.attributeClass(host.attribute(e.attribute)), HFnDependencyNode::kLocalDynamicAttr);
    }
    EXPECT_FALSE(host.hasAttribute("notUser"));
    // the map: label to the name used; the clashing label twice, as translateX1 and translateX2
    std::vector<std::pair<std::string, std::string>> map;
    for (int i = 0; i < node->mUserPropertyAttributeNames.GetCount(); ++i)
    {
        const char* key = nullptr;
        // The map keeps its values as plain handles, which here are pointers to strings owned
        // elsewhere. It can hold one label more than once, so the entries are read by position and
        // not looked up by label.
        const auto* name = reinterpret_cast<YString*>(node->mUserPropertyAttributeNames.GetFromIndex(i, &key));
        map.emplace_back(key, name->ToChars());
    }
    // Sorted so that the comparison does not depend on the order in which the map keeps its
    // entries.
    std::sort(map.begin(), map.end());
    EXPECT_EQ(map, (std::vector<std::pair<std::string, std::string>>{{"Blend Amount", "Blend_Amount"},
                                                                     {"count", "count"},
                                                                     {"dir", "dir"},
                                                                     {"on", "on"},
                                                                     {"tint", "tint"},
                                                                     {"translateX", "translateX1"},
                                                                     {"translateX", "translateX2"},
                                                                     {"what", "what"}}));
}

// Ten names taken, or a name the host never takes: given up silently after ten attempts.
TEST_F(RyxSornImportGeometryTest, UserPropertiesGivenUpAfterTenAttempts)
{
    RyxSornNode* node = AddNull(Root(), "Prop");
    m_import.ImportGeometry(node);
    ASSERT_FALSE(PathOf(node).empty());
    HFnTransform transform(*node->GetDagPath());
    // Eleven properties share the label "w". The first takes "w" and the next nine take "w1" to
    // "w9"; the eleventh finds all ten names used and is dropped, so there is no "w10", no map
    // entry for it and no error.
    for (int i = 0; i <= 10; ++i)
    {
        YRyxUserProperty* property =
            GeometryTestProperty(Manager(), node, ("p" + std::to_string(i)).c_str(), YRyxUserProperty::eReal, "w");
        m_import.AddUserProperty(property, transform, node);
    }
    YRyxUserProperty* invalid =
        GeometryTestProperty(Manager(), node, "bad", YRyxUserProperty::eReal, HostileTexts()[0].c_str());
    m_import.AddUserProperty(invalid, transform, node);
    const HFnDependencyNode host(node->GetDagPath()->node());
    for (const char* name : {"w", "w1", "w9"})
        EXPECT_TRUE(host.hasAttribute(name)) << name;
    EXPECT_FALSE(host.hasAttribute("w10"));
    // ten of the "w"s, and the hostile label in the form of a name the host takes
    EXPECT_EQ(node->mUserPropertyAttributeNames.GetCount(), 11);
    EXPECT_TRUE(Errors().empty()) << Errors();
    // nothing without a node attribute
    RyxSornNode* plain = Add(Root(), "NoAttribute");
    GeometryTestProperty(Manager(), plain, "x", YRyxUserProperty::eReal, "x");
    // The transform passed is that of "Prop" while the node is another one without an attribute.
    // An attribute made by mistake would therefore appear on "Prop", which is where the next check
    // looks.
    m_import.AddUserProperties(transform, plain);
    EXPECT_FALSE(host.hasAttribute("x"));
    EXPECT_EQ(plain->mUserPropertyAttributeNames.GetCount(), 0);
}
} // namespace
