// Sets and shading: set members and restrictions, the sets holding a path, the shading groups of a
// mesh's polygons per instance, the shader function sets, and the texture and placement plugs the
// export reads.
#include "sornapi/tests/scenetest.h"

namespace
{
using Shading = SceneTest;

// The node feeding a plug, as the export asks for it; the null object unless exactly one does.
HObject sourceNode(const HPlug& plug)
{
    HPlugArray sources;
    plug.connectedTo(sources, true, false);
    return sources.length() == 1 ? sources[0].node() : HObject();
}

std::vector<std::string> names(const HObjectArray& objects)
{
    std::vector<std::string> out;
    for (const HObject& object : objects)
        out.push_back(HFnDependencyNode(object).name().str());
    return out;
}

TEST_F(Shading, PolygonsTakeTheirShadingGroupsPerInstance)
{
    loadData("cube_shading.sorn");
    HFnMesh mesh(path("cube"));
    HObjectArray shaders;
    HIntArray indices;
    ASSERT_TRUE(mesh.getConnectedShaders(0, shaders, indices));
    EXPECT_EQ(names(shaders), (std::vector<std::string>{"redSG", "blueSG"}));
    EXPECT_EQ(indices, HIntArray({0, 1, 0, 1, 0, 1}));
    EXPECT_FALSE(mesh.getConnectedShaders(1, shaders, indices));

    // a second instance, wholly in a third group; the first instance is partly in it too, but its
    // polygons held by components keep their groups
    load("node transform cube2\ninstance |cube|cubeShape -parent |cube2\nnode shadingGroup greySG\n"
         "member greySG |cube2|cubeShape\nmember greySG |cube|cubeShape\n");
    ASSERT_TRUE(mesh.getConnectedShaders(1, shaders, indices));
    EXPECT_EQ(names(shaders), (std::vector<std::string>{"greySG"}));
    EXPECT_EQ(indices, HIntArray({0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(mesh.getConnectedShaders(0, shaders, indices));
    EXPECT_EQ(indices, HIntArray({0, 1, 0, 1, 0, 1}));

    // a polygon no group holds answers -1; only groups count, not other sets
    host().resetSession();
    load("node transform t\nnode mesh m -parent |t\n"
         "mesh m -points 0 0 0 1 0 0 1 1 0 0 1 0 -polygons 3 0 1 2 3 0 2 3\n"
         "node objectSet plain\nmember plain |t|m\nnode shadingGroup sg\nmember sg |t|m -polygons 1\n");
    ASSERT_TRUE(HFnMesh(path("t")).getConnectedShaders(0, shaders, indices));
    EXPECT_EQ(names(shaders), (std::vector<std::string>{"sg"}));
    EXPECT_EQ(indices, HIntArray({-1, 0}));
}

// A whole-object assignment made on a mesh's transform counts for its shape, after the shape's own
// assignments and under its polygon ones.
TEST_F(Shading, AnAssignmentOnTheTransformCountsForItsShape)
{
    load("node transform t\nnode mesh m -parent |t\n"
         "mesh m -points 0 0 0 1 0 0 1 1 0 0 1 0 -polygons 3 0 1 2 3 0 2 3\n"
         "node shadingGroup whole\nmember whole |t\nnode shadingGroup part\nmember part |t|m -polygons 1\n");
    HObjectArray shaders;
    HIntArray indices;
    ASSERT_TRUE(HFnMesh(path("t")).getConnectedShaders(0, shaders, indices));
    EXPECT_EQ(names(shaders), (std::vector<std::string>{"whole", "part"}));
    EXPECT_EQ(indices, HIntArray({0, 1}));
}

TEST_F(Shading, SetsKnowTheirMembersAndTheSetsOfAPath)
{
    loadData("surface.sorn");
    load("node objectSet outer\nnode objectSet inner\nmember outer inner\nmember inner |tube|tubeShape -cvs "
         "0 1 2 0\n"
         "member outer |sheet\nmember inner outer\n");
    HStatus status;
    HFnSet outer(object("outer"), &status);
    ASSERT_TRUE(status);
    EXPECT_EQ(outer.restriction(), HFnSet::kNone);
    EXPECT_EQ(HFnSet(object("sheetSG")).restriction(), HFnSet::kRenderableOnly);
    HFnSet(object("sheetShape"), &status);
    EXPECT_FALSE(status);

    HSelectionList members;
    ASSERT_TRUE(outer.getMembers(members, false));
    ASSERT_EQ(members.length(), 2u);
    HObject node;
    members.getDependNode(0, node);
    EXPECT_EQ(node, object("inner"));
    // flattened, each set walked once though the two hold each other
    ASSERT_TRUE(outer.getMembers(members, true));
    ASSERT_EQ(members.length(), 2u);
    HDagPath memberPath;
    HObject component;
    ASSERT_TRUE(members.getDagPath(0, memberPath, component));
    EXPECT_EQ(memberPath.fullPathName(), "|tube|tubeShape");
    EXPECT_EQ(component.apiType(), HFn::kSurfaceCVComponent);
    int u = -1, v = -1;
    ASSERT_TRUE(HFnComponent(component).getElement(1, u, v));
    EXPECT_EQ(std::make_pair(u, v), std::make_pair(2, 0));
    ASSERT_TRUE(members.getDagPath(1, memberPath));
    EXPECT_EQ(memberPath.fullPathName(), "|sheet");

    // the sets holding a path: the shape's group, found as the export finds a surface's
    HSelectionList wanted;
    wanted.add(path("|sheet|sheetShape"));
    HObjectArray sets;
    ASSERT_TRUE(HGlobal::getAssociatedSets(wanted, sets));
    EXPECT_EQ(names(sets), (std::vector<std::string>{"sheetSG"}));
    wanted.add(path("|tube|tubeShape"));
    wanted.add(path("|sheet"));
    ASSERT_TRUE(HGlobal::getAssociatedSets(wanted, sets));
    EXPECT_EQ(names(sets), (std::vector<std::string>{"sheetSG", "outer", "inner"}));

    // members go with their nodes, and sets with theirs
    ASSERT_TRUE(run("delete |tube"));
    ASSERT_TRUE(HFnSet(object("inner")).getMembers(members, false));
    EXPECT_EQ(members.length(), 1u); // "outer" is left
    ASSERT_TRUE(run("delete inner"));
    ASSERT_TRUE(outer.getMembers(members, true));
    EXPECT_EQ(members.length(), 1u);
    std::string error;
    EXPECT_FALSE(HSceneFile::load("member outer outer", error));
    EXPECT_NE(error.find("cannot hold itself"), std::string::npos);
    EXPECT_FALSE(HSceneFile::load("member outer |sheet|sheetShape -vertices 0", error));
    EXPECT_NE(error.find("a member must be"), std::string::npos);
    EXPECT_FALSE(HSceneFile::load("member |sheet |sheet", error));
    EXPECT_NE(error.find("only sets take members"), std::string::npos);
}

TEST_F(Shading, ShaderFunctionSetsServeTheirKinds)
{
    loadData("cube_shading.sorn");
    load("node blinn shiny\n");
    struct Case
    {
        const char* name;
        bool lambert, reflect, phong;
    };
    const Case cases[] = {{"red", true, true, true},
                          {"blue", true, false, false},
                          {"shiny", true, true, false},
                          {"wood", false, false, false}};
    for (const Case& c : cases)
    {
        HStatus lambert, reflect, phong;
        HFnLambertShader(object(c.name), &lambert);
        HFnReflectShader(object(c.name), &reflect);
        HFnPhongShader(object(c.name), &phong);
        EXPECT_EQ(static_cast<bool>(lambert), c.lambert) << c.name;
        EXPECT_EQ(static_cast<bool>(reflect), c.reflect) << c.name;
        EXPECT_EQ(static_cast<bool>(phong), c.phong) << c.name;
    }
    HFnPhongShader red(object("red"));
    EXPECT_EQ(red.cosPower(), 64.0f);
    EXPECT_EQ(red.specularColor(), HColor(0.3f, 0.2f, 0.1f));
    EXPECT_EQ(HFnLambertShader(object("blue")).transparency(), HColor(0.3f, 0.6f, 0.9f));
    HFnLambertShader shiny(object("shiny"));
    EXPECT_EQ(shiny.color(), HColor(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(shiny.ambientColor(), HColor(0, 0, 0));
    EXPECT_EQ(HFnReflectShader(object("shiny")).specularColor(), HColor(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(HFnPhongShader().cosPower(), 0.0f);

    // the default material the mesh export makes and deletes again
    HFnPhongShader made;
    HStatus status;
    const HObject shader = made.create(true, &status);
    ASSERT_TRUE(status);
    EXPECT_EQ(made.name(), "phong1");
    EXPECT_EQ(made.setName("Default_Material"), "Default_Material");
    ASSERT_TRUE(made.setCosPower(3.0f));
    ASSERT_TRUE(made.setSpecularColor(HColor(0.3f, 0.3f, 0.3f)));
    ASSERT_TRUE(made.setColor(HColor(0.5f, 0.5f, 0.5f)));
    ASSERT_TRUE(made.setTransparency(HColor(0, 0, 0)));
    ASSERT_TRUE(made.setAmbientColor(HColor(0.4f, 0.4f, 0.4f)));
    EXPECT_EQ(made.ambientColor(), HColor(0.4f, 0.4f, 0.4f));
    ASSERT_TRUE(run("delete Default_Material"));
    EXPECT_EQ(host().scene().node(shader), nullptr);
    EXPECT_FALSE(HFnReflectShader().create(true, &status).hasFn(HFn::kReflect));
    EXPECT_FALSE(status);
    HFnLambertShader plain;
    plain.create();
    EXPECT_EQ(plain.name(), "lambert1");
}

TEST_F(Shading, TexturesAndPlacementsAreReachedThroughTheirPlugs)
{
    loadData("cube_shading.sorn");
    // group to shader to texture to placement, as the material export walks them
    const HObject shader = sourceNode(HFnDependencyNode(object("redSG")).findPlug("surfaceShader"));
    EXPECT_EQ(shader, object("red"));
    const HObject texture = sourceNode(HFnDependencyNode(shader).findPlug("color"));
    ASSERT_TRUE(texture.hasFn(HFn::kFileTexture));
    HFnDependencyNode file(texture);
    EXPECT_EQ(file.findPlug("fileTextureName").asString(), "textures/wood.jpg");
    const HObject placement = sourceNode(file.findPlug("uv"));
    ASSERT_EQ(placement, object("woodPlacement"));
    HFnDependencyNode place(placement);
    EXPECT_EQ(place.findPlug("rotateUV").asDouble(), 1.5707963267948966);
    EXPECT_EQ(place.findPlug("repeatU").asDouble(), 1.0);
    EXPECT_EQ(place.findPlug("translateFrameV").asDouble(), 0.0);
    EXPECT_EQ(sourceNode(HFnDependencyNode(object("blue")).findPlug("color")), HObject());

    // a layered texture's inputs: colour, alpha and blend mode children, by position
    loadData("surface.sorn");
    const HObject layers = sourceNode(HFnDependencyNode(object("sheetMaterial")).findPlug("color"));
    ASSERT_TRUE(layers.hasFn(HFn::kLayeredTexture));
    const HPlug inputs = HFnDependencyNode(layers).findPlug("inputs");
    ASSERT_EQ(inputs.numElements(), 3u);
    struct Case
    {
        unsigned element;
        const char* texture;
        double alpha;
        short blend;
    };
    const Case cases[] = {{0, "first", 1.0, 1}, {1, "second", 0.5, 6}, {2, "third", 1.0, 4}};
    for (const Case& c : cases)
    {
        const HPlug input = inputs.elementByPhysicalIndex(c.element);
        ASSERT_EQ(input.numChildren(), 3u);
        EXPECT_EQ(HFnDependencyNode(sourceNode(input.child(0u))).name(), c.texture);
        EXPECT_EQ(input.child(1u).asDouble(), c.alpha);
        EXPECT_EQ(input.child(2u).asShort(), c.blend);
    }
}
} // namespace
