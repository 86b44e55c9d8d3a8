// The import's user-property values and curves, and blend-shape targets with their weight curves,
// on hand-built SDK and host scenes.
#include "plugin/ryxsornimport.h"

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "geometry/yryxgeometryconverter.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxnurb.h"
#include "geometry/yryxpatch.h"
#include "scene/yryxnull.h"
#include "geometry/yryxshape.h"
#include "objectmodel/yryxuserproperty.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/ryxsornutility.h"
#include "plugin/sornutility.h"
#include "plugin/tests/ryxsorntest.h"
#include "scene/yryxscene.h"
#include "scene/yryxtakenode.h"
#include "sornapi/hattribute.h"
#include "sornapi/hdagpath.h"
#include "sornapi/hfnanimcurve.h"
#include "sornapi/hfnattribute.h"
#include "sornapi/hfndeformer.h"
#include "sornapi/hglobal.h"
#include "sornapi/hitdependency.h"
#include "sornapi/hfnmesh.h"
#include "sornapi/hfnnurbssurface.h"
#include "sornapi/hfntransform.h"
#include "sornapi/hscenefile.h"
#include "sornapi/hselection.h"

using namespace ryxsdk_600;

namespace
{
// Declared ahead of its body because the first tests already call it. The definition comes in the
// second unnamed namespace further down, which is the same namespace within this translation unit,
// so both name one function.
HObject Dependency(const std::string& name);

// Each test builds a host node and an SDK node that points at it, fills the curves of the SDK
// node's current take, calls one import step directly and then reads the host scene back. No merge
// matching runs here, so a test that needs a merged node sets that state by hand.
class RyxSornImportShapeTest : public ImportPassTest
{
protected:
    // Create is the starting import type for every test; the exclusive-merge test replaces it
    // before it builds its node.
    void SetUp() override
    {
        ImportPassTest::SetUp();
        Params()->SetImportType(YRyxUserParams::kCreate);
    }

    // A host transform (with a quad mesh "<name>Shape" when mesh) and an SDK node bound to it.
    RyxSornNode* Bound(const std::string& name, bool mesh)
    {
        // For "head" with a mesh this gives |head and |head|headShape, a unit square in the XY
        // plane with one four-cornered polygon. ShapeTestMesh uses the same four corners in the
        // same order, so SDK and host points agree by index.
        std::string text = "node transform " + name + "\n";
        if (mesh)
            text += "node mesh " + name + "Shape -parent |" + name + "\nmesh |" + name + "|" + name +
                    "Shape -points 0 0 0 1 0 0 1 1 0 0 1 0 -polygons 4 0 1 2 3\n";
        std::string error;
        // EXPECT is used here and below because the fatal ASSERT macros only compile in functions
        // that return void. A failed load is therefore reported but does not stop the helper.
        EXPECT_TRUE(HSceneFile::load(text, error)) << error;
        // The unchecked cast relies on this manager creating a RyxSornNode for every node it is
        // asked for.
        auto* node = static_cast<RyxSornNode*>(Manager().CreateYRyxNode(name.c_str()));
        m_scene->GetRootNode()->AddChild(node);
        HDagPath path;
        EXPECT_TRUE(ExtractPath(("|" + name).c_str(), path));
        node->SetDagPath(&path);
        return node;
    }
    // Adds a property with an empty label, so the import has only the name to go by. Call it
    // before Take: the tests then look up the property's channel in that take by the same name.
    YRyxUserProperty* Property(RyxSornNode* node, const char* name, YRyxUserProperty::EUserPropertyType type)
    {
        YRyxUserProperty* property =
            Manager().CreateYRyxUserProperty(name, YRyxUserProperty::GetPropertyTypeName(type), "");
        property->ModifyFlag(YRyxUserProperty::eUser, true);
        property->ModifyFlag(YRyxUserProperty::eAnimatable, true);
        node->AddProperty(property);
        return property;
    }
    // The import steps are given only the node, so the curves reach them through its current take.
    // Call this once for each node; a later step that needs the same take should ask for the
    // current one.
    static YRyxTakeNode* Take(RyxSornNode* node)
    {
        node->CreateTakeNode("walk");
        node->SetCurrentTakeNode("walk");
        return node->GetCurrentTakeNode();
    }
    // Null means the take has no curve node of that name, or that the node holds no curve.
    static YFCurve* Curve(YRyxTakeNode* take, const char* path)
    {
        YFCurveNode* found = take->GetYFCurveNode()->FindRecursive(path);
        return found ? found->FCurveGet() : nullptr;
    }
    // Sets two keys one second apart, the second higher by 1, so a start of 10 gives 10 and 11.
    // The tests count these two keys and read their values to tell a transferred curve from a
    // plain value.
    static void Key(YFCurve* curve, float value)
    {
        // A failure here leaves only this helper, not the test that called it. Both keys have to
        // be set between the begin and end calls.
        ASSERT_TRUE(curve->KeyModifyBegin(2));
        YTime t0, t1;
        t1.SetSecondDouble(1.0);
        curve->KeySet(0, t0, value);
        curve->KeySet(1, t1, value + 1.0f);
        curve->KeyModifyEnd(2);
    }
    // If the path or the attribute is not found, the failure is recorded and a default plug is
    // returned, so the caller still goes on.
    static HPlug Plug(const std::string& node, const std::string& attribute)
    {
        HDagPath path;
        HPlug plug;
        EXPECT_TRUE(ExtractPath(node.c_str(), path));
        EXPECT_TRUE(RyxSornUtility::FindPlug(&path, plug, attribute.c_str())) << attribute;
        return plug;
    }
    static double Value(const std::string& node, const std::string& attribute)
    {
        // No test expects -99, so a read that leaves the variable alone cannot pass for a real 0.
        double value = -99.0;
        Plug(node, attribute).getValue(value);
        return value;
    }

};
} // namespace

// Each property takes a different way to its value. A channel without keys that is exactly 0
// counts as untouched and gives way to the property's default, any other unkeyed value is
// converted to the attribute's type, and a keyed channel hands over its keys.
TEST_F(RyxSornImportShapeTest, UserPropertyValuesFollowTheCurveOrThePropertyDefault)
{
    RyxSornNode* node = Bound("Prop", false);
    // The import refuses a node without a node attribute, as the last user-property test shows, so
    // an empty one is attached first.
    node->SetNodeAttribute(Manager().CreateYRyxNull());
    Property(node, "offB", YRyxUserProperty::eBool)->SetDefaultValue(true);
    Property(node, "onB", YRyxUserProperty::eBool);
    Property(node, "real", YRyxUserProperty::eReal)->SetDefaultValue(2.5);
    Property(node, "keyedReal", YRyxUserProperty::eReal)->SetDefaultValue(2.5);
    Property(node, "count", YRyxUserProperty::eInteger);
    Property(node, "gearbox", YRyxUserProperty::eInteger);
    {
        // an existing byte attribute the label maps to, as a merge would have found it
        HDagPath path;
        // The attribute has to exist before the import runs, since the name map below only points
        // to it and does not create it.
        ASSERT_TRUE(ExtractPath("|Prop", path));
        HFnTransform transform(path);
        HFnNumericAttribute byte;
        const HObject attribute = byte.create("gear", "gear", HFnNumericData::kByte, 0.0);
        ASSERT_TRUE(transform.addAttribute(attribute, HFnDependencyNode::kLocalDynamicAttr));
        // The map stores its values as integers that are really YString pointers, so the string is
        // put on the heap to outlive this block. The key is the property's name because its label
        // is empty.
        node->mUserPropertyAttributeNames.Add("gearbox", reinterpret_cast<uintptr_t>(new YString("gear")));
    }
    YRyxTakeNode* take = Take(node);
    ASSERT_NE(Curve(take, "offB"), nullptr) << "an animatable property has a channel";
    Curve(take, "offB")->SetValue(0.0f);     // no keys, default exactly 0: the property's true
    Curve(take, "onB")->SetValue(0.5f);      // > 0: true
    Curve(take, "real")->SetValue(0.0f);     // the property's 2.5
    Key(Curve(take, "keyedReal"), 0.0f);     // keyed: its own default, 0
    // Sets the curve's own default to the same exact 0 that "real" has, so the keys are the only
    // thing that separates the two cases.
    Curve(take, "keyedReal")->SetValue(0.0f);
    Curve(take, "count")->SetValue(3.7f);    // truncated
    Curve(take, "gearbox")->SetValue(300.0f); // a byte's largest, 255
    // Runs after all the channels are set, since the values are read from the take during this
    // call.
    ASSERT_TRUE(m_import.ImportUserProperties(node));

    EXPECT_EQ(Value("|Prop", "offB"), 1.0);
    EXPECT_EQ(Value("|Prop", "onB"), 1.0);
    EXPECT_EQ(Value("|Prop", "real"), 2.5);
    EXPECT_EQ(Value("|Prop", "count"), 3.0);
    EXPECT_EQ(Value("|Prop", "gear"), 255.0);
    // The mapped name "gear" received the value, so creating "gearbox" as well would leave the
    // host with two attributes for one property.
    EXPECT_FALSE(HFnDependencyNode(Dependency("Prop")).hasAttribute("gearbox")) << "no second attribute";
    EXPECT_EQ(HFnAnimCurve(Plug("|Prop", "keyedReal")).numKeys(), 2u) << "keys transferred";
    // Only the fallback value was written for "real": a plug without a curve reports no keys.
    EXPECT_EQ(HFnAnimCurve(Plug("|Prop", "real")).numKeys(), 0u);
}

// The choice between channel and default is made for the property as a whole, not for each
// component. One component away from 0 makes all three come from the channels; only when all of
// them are 0 does the property's default apply.
TEST_F(RyxSornImportShapeTest, ColorWithAMissingChildAndVectorWithoutAnimation)
{
    RyxSornNode* node = Bound("Paint", false);
    node->SetNodeAttribute(Manager().CreateYRyxNull());
    Property(node, "tint", YRyxUserProperty::eColor)->SetDefaultValue(0.1, 0.2, 0.3);
    Property(node, "still", YRyxUserProperty::eVector)->SetDefaultValue(4.0, 5.0, 6.0);
    YRyxTakeNode* take = Take(node);
    YFCurveNode* tint = take->GetYFCurveNode()->FindRecursive("tint");
    ASSERT_NE(tint, nullptr);
    ASSERT_NE(tint->FindRecursive("X"), nullptr);
    // A value other than 0 here marks the whole colour as animated. Z, at exactly 0, therefore
    // stays 0 and does not fall back to its default of 0.3.
    tint->FindRecursive("X")->FCurveGet()->SetValue(0.75f);
    tint->FindRecursive("Z")->FCurveGet()->SetValue(0.0f);
    // "Y" is dropped: its component stays 0 since X counts as animated
    tint->FindRecursive("Y")->FCurveSet(nullptr, true);
    // All three axes are set to exactly 0, so nothing counts as animated and the default 4, 5, 6
    // is expected.
    YFCurveNode* still = take->GetYFCurveNode()->FindRecursive("still");
    for (const char* axis : {"X", "Y", "Z"})
        still->FindRecursive(axis)->FCurveGet()->SetValue(0.0f);
    ASSERT_TRUE(m_import.ImportUserProperties(node));

    const HPlug color = Plug("|Paint", "tint");
    const double expected[3] = {0.75, 0.0, 0.0};
    for (unsigned c = 0; c < 3; ++c)
    {
        // Starts at -1 because 0 is an expected result for two of the components, and a read that
        // did nothing must not look like one.
        double value = -1;
        color.child(c).getValue(value);
        EXPECT_FLOAT_EQ(static_cast<float>(value), static_cast<float>(expected[c])) << c;
    }
    const HPlug vector = Plug("|Paint", "still");
    for (unsigned c = 0; c < 3; ++c)
    {
        double value = -1;
        vector.child(c).getValue(value);
        // The defaults rise by one for each axis, so 4.0 + c gives 4, 5 and 6 and would also show
        // components that were swapped.
        EXPECT_EQ(value, 4.0 + c) << "no child animated: the property's default";
    }
}

TEST_F(RyxSornImportShapeTest, ExclusiveMergeSkipsPropertiesWithoutAnAttribute)
{
    // Replaces the Create type from SetUp. In this mode a property may only fill an attribute the
    // host node already has.
    Params()->SetImportType(YRyxUserParams::kExclusiveMerge);
    RyxSornNode* node = Bound("Kept", false);
    node->SetNodeAttribute(Manager().CreateYRyxNull());
    Property(node, "extra", YRyxUserProperty::eReal);
    Take(node);
    // Leaving a property out is not an error, so the import still reports success.
    EXPECT_TRUE(m_import.ImportUserProperties(node));
    HDagPath path;
    ASSERT_TRUE(ExtractPath("|Kept", path));
    EXPECT_FALSE(HFnDependencyNode(path.node()).hasAttribute("extra"));
    // False is reserved for a node the step cannot handle at all; this one is bound to a host
    // transform but has no node attribute.
    EXPECT_FALSE(m_import.ImportUserProperties(Bound("Bare", false))) << "no node attribute";
}

namespace
{
HObject Dependency(const std::string& name)
{
    // Looks a node up by its plain name. A null object means nothing was found, which the tests
    // also use to show that a node was not created.
    HSelectionList list;
    HObject node;
    if (!list.add(HString(name)) || !list.getDependNode(0, node)) return HObject();
    return node;
}

// The blend shape upstream of the node's first shape, or a null object.
HObject BlendShapeOf(const std::string& transform)
{
    HDagPath path;
    if (!ExtractPath(transform.c_str(), path)) return HObject();
    // The first child of the transform is taken as the base shape, so the targets, which sit under
    // transforms of their own, are not mistaken for it.
    const HObject shape = HFnDagNode(path.transform()).child(0);
    // Stays null when the search meets no blend shape, which is how the merge test sees that the
    // deformer has gone.
    HObject found;
    RyxSornUtility::GetDependencyOfThisType(&shape, HFn::kBlendShape, &found, HItDependencyGraph::kUpstream,
                                            HFn::kInvalid);
    return found;
}
} // namespace

// A four-point mesh node with shapes of the given names; each shape moves point 0 up by 1 and
// has as many points as given (the mesh has 4).
YRyxMesh* ShapeTestMesh(RyxSornSdkManager& manager, RyxSornNode* node,
                        const std::vector<std::pair<const char*, int>>& shapes)
{
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    mesh->InitControlPoints(4);
    // The table has four rows, and both the mesh and the shapes index into it, so a shape may be
    // given at most 4 points.
    const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        mesh->GetControlPoints()[i] = YRyxVector4(corners[i][0], corners[i][1], 0);
    mesh->BeginPolygon();
    for (int c = 0; c < 4; ++c)
        mesh->AddPolygon(c);
    for (const auto& [name, count] : shapes)
    {
        YRyxShape* shape = manager.CreateYRyxShape();
        shape->InitControlPoints(count);
        for (int i = 0; i < count; ++i)
            shape->GetControlPoints()[i] = YRyxVector4(corners[i][0], corners[i][1], i == 0 ? 1.0 : 0.0);
        mesh->AddShape(shape, name);
    }
    // Attaching the mesh replaces the node's former attribute. The merge test relies on this to
    // give one node a new set of shapes, or none.
    node->SetNodeAttribute(mesh);
    return mesh;
}

// The part of a shape name before the dot gives the deformer its name and the part after it names
// the target; without a dot the node's own name is the base. So "face.smile" on "head" gives
// face_BlendShaper with the target "smile", while "open" on "jaw" gives jaw_BlendShaper with the
// target "open".
TEST_F(RyxSornImportShapeTest, TargetsNamedFromTheShapeNamesWithWeightCurves)
{
    // One row of input names followed by the expected names: the node and its first shape, then
    // the deformer, the target shape and the transform above the target. The transform keeps the
    // full shape name, not just the part after the dot.
    struct Case
    {
        const char* node;
        const char* shape;
        const char* deformer;
        const char* target;
        const char* transform;
    };
    // a base name that already ends with the suffix (an earlier import's deformer) keeps it once
    for (const Case& c : {Case{"head", "face.smile", "face_BlendShaper", "smile", "face_smile"},
                          Case{"jaw", "open", "jaw_BlendShaper", "open", "open"},
                          Case{"lip", "lip_BlendShaper.pout", "lip_BlendShaper", "pout", "lip_BlendShaper_pout"}})
    {
        SCOPED_TRACE(c.shape);
        RyxSornNode* node = Bound(c.node, true);
        node->SetName((std::string("ns::") + c.node).c_str()); // the base name leaves the namespace out
        // the second shape has fewer points than the mesh: only its first two are set
        YRyxMesh* mesh = ShapeTestMesh(Manager(), node, {{c.shape, 4}, {"short", 2}});
        // the first shape turns its normals too: the target has them
        YRyxShape* turning = mesh->GetShape(0);
        // One normal for each control point. The vector (0, -0.6, 0.8) has length 1, so it reads
        // back the same even if it is normalised on the way, and it differs from the flat quad's
        // own normal along Z.
        turning->InitNormals(4);
        for (int i = 0; i < 4; ++i)
            turning->GetNormals()[i] = YRyxVector4(0.0, -0.6, 0.8, 0.0);
        YRyxTakeNode* take = Take(node);
        // Shape channels hold percentages, so the keys 0 and 1 should arrive as 0 and 0.01, and
        // the plain 40 on the second channel as 0.4.
        Key(mesh->GetShapeChannel(take, 0), 0.0f);
        mesh->GetShapeChannel(take, 1)->SetValue(40.0f);
        m_import.ImportShapeAnimation(node);

        const HObject deformer = BlendShapeOf(std::string("|") + c.node);
        ASSERT_FALSE(deformer.isNull());
        EXPECT_EQ(HFnDependencyNode(deformer).name().str(), c.deformer);
        HDagPath basePath;
        ASSERT_TRUE(ExtractPath((std::string("|") + c.node).c_str(), basePath));
        const HObject base = HFnDagNode(basePath.transform()).child(0);
        HObjectArray targets;
        // Asks for the targets of weight 0 only, which belongs to the first shape; the second
        // shape has its own weight.
        ASSERT_TRUE(HFnBlendShapeDeformer(deformer).getTargets(base, 0, targets));
        ASSERT_EQ(targets.length(), 1u);
        const HFnDagNode target(targets[0]);
        EXPECT_EQ(target.name().str(), c.target);
        const HFnDagNode targetTransform(target.parent(0));
        EXPECT_EQ(targetTransform.name().str(), c.transform) << "the host makes '.' a '_'";
        HDagPath targetPath;
        ASSERT_TRUE(target.getPath(targetPath));
        HPointArray points;
        ASSERT_TRUE(HFnMesh(targetPath).getPoints(points));
        ASSERT_EQ(points.length(), 4u);
        // Point 0 is the one the shape moved, while point 2 keeps the X of its corner, so the
        // target holds whole positions and not offsets.
        EXPECT_EQ(points[0].z, 1.0);
        EXPECT_EQ(points[2].x, 1.0);
        for (int i = 0; i < 4; ++i)
        {
            HVector normal;
            ASSERT_TRUE(HFnMesh(targetPath).getVertexNormal(i, normal));
            EXPECT_NEAR(normal.y, -0.6, 1e-9) << i;
            EXPECT_NEAR(normal.z, 0.8, 1e-9) << i;
        }
        // The target's transform is expected to be hidden. The start value of -1 keeps an unread
        // plug from passing as 0.
        double visible = -1;
        HPlug(targetTransform.object(), targetTransform.attribute(HString("visibility"))).getValue(visible);
        EXPECT_EQ(visible, 0.0);
        HDagPath shortPath;
        // A shape name without a dot serves for both the transform and the target below it, hence
        // the doubled path.
        ASSERT_TRUE(ExtractPath("|short|short", shortPath));
        ASSERT_TRUE(HFnMesh(shortPath).getPoints(points));
        ASSERT_EQ(points.length(), 4u) << "the mesh's own points beyond the shape's";
        EXPECT_EQ(points[0].z, 1.0);
        // The shape ends after point 1, so the Y of 1 at point 3 can only come from the base mesh.
        // A target filled up with zeros would fail here.
        EXPECT_EQ(points[3].y, 1.0);

        HFnBlendShapeDeformer blend(deformer);
        // Both shapes share one deformer, named after the first shape, and get one weight each.
        EXPECT_EQ(blend.numWeights(), 2u);
        const HPlug weights(deformer, blend.attribute(HString("weight")));
        HFnAnimCurve curve(weights.elementByLogicalIndex(0));
        ASSERT_EQ(curve.numKeys(), 2u);
        EXPECT_DOUBLE_EQ(curve.value(1), 0.01) << "percent to fraction";
        // the weight without keys: its value, no curve
        HStatus attached;
        // The status tells whether a curve was found on the plug, so a false one is the expected
        // result here.
        HFnAnimCurve(weights.elementByLogicalIndex(1), &attached);
        EXPECT_FALSE(attached);
        EXPECT_FLOAT_EQ(weights.elementByLogicalIndex(1).asFloat(), 0.4f);
        // Every round makes a target called "short". A leftover one would clash with the next
        // round's and make the fixed path |short|short ambiguous.
        HGlobal::deleteNode(Dependency("short"));
    }
}

// One node goes through three stages: a first import that builds the deformer, a merge that may
// only refresh curves already there, and a merge without shapes that removes the deformer. Each
// stage depends on the host state the one before it left.
TEST_F(RyxSornImportShapeTest, MergedNodeGetsOnlyWeightCurvesOrLosesItsDeformer)
{
    // a first import makes the deformer with two targets, the first one animated
    RyxSornNode* first = Bound("face", true);
    YRyxMesh* mesh = ShapeTestMesh(Manager(), first, {{"a", 4}, {"b", 4}});
    Key(mesh->GetShapeChannel(Take(first), 0), 10.0f);
    m_import.ImportShapeAnimation(first);
    // The handle is kept through the merge, so the later checks show that this same deformer was
    // updated and not a new one made.
    const HObject deformer = BlendShapeOf("|face");
    ASSERT_FALSE(deformer.isNull());
    {
        // the weight without keys gets no curve
        HFnBlendShapeDeformer made(deformer);
        const HPlug weights(deformer, made.attribute(HString("weight")));
        HStatus attached;
        HFnAnimCurve(weights.elementByLogicalIndex(1), &attached);
        // The merge stage depends on this: since weight 1 has no curve, its new keys have nowhere
        // to go and the node must be reported.
        ASSERT_FALSE(attached);
    }

    // merged: the existing curve takes the new keys, the unanimated weight is reported once, the
    // third shape beyond the targets is skipped; no new targets
    first->mMerged = true;
    YRyxMesh* again = ShapeTestMesh(Manager(), first, {{"a", 4}, {"b", 4}, {"c", 4}});
    // Reuses the take made in the first stage. The new mesh brings shapes of its own, so their
    // channels have to be fetched and keyed again.
    YRyxTakeNode* take = first->GetCurrentTakeNode();
    Key(again->GetShapeChannel(take, 0), 50.0f);
    Key(again->GetShapeChannel(take, 1), 50.0f);
    Key(again->GetShapeChannel(take, 2), 50.0f);
    m_import.ImportShapeAnimation(first);
    // The second run changes nothing in the scene but meets the same failure again, which shows
    // that a node is listed only once.
    m_import.ImportShapeAnimation(first);
    HFnBlendShapeDeformer blend(deformer);
    EXPECT_EQ(blend.numWeights(), 2u);
    EXPECT_TRUE(Dependency("c").isNull());
    const HPlug weights(deformer, blend.attribute(HString("weight")));
    HFnAnimCurve curve(weights.elementByLogicalIndex(0));
    // Still two keys, not four: the new ones took the place of the old. The first was 10 percent
    // and is now 50, which reads as 0.5.
    ASSERT_EQ(curve.numKeys(), 2u);
    EXPECT_DOUBLE_EQ(curve.value(0), 0.5);
    ASSERT_EQ(m_import.mBlendShapeFailures.size(), 1u);
    EXPECT_EQ(m_import.mBlendShapeFailures[0], first);

    // merged without shapes: the deformer goes
    ShapeTestMesh(Manager(), first, {});
    // The node is still marked as merged, and the mesh attached just before has no shapes at all,
    // which is what makes the import drop the deformer.
    m_import.ImportShapeAnimation(first);
    EXPECT_TRUE(BlendShapeOf("|face").isNull());
}

// A surface node's shapes become NURBS targets; a patch left unconverted (a node bound to an existing
// host surface) gets them through an equivalent surface, its zero-weight shape points repaired.
TEST_F(RyxSornImportShapeTest, SurfaceAndPatchShapesBecomeSurfaceTargets)
{
    // Both rounds make the same host surface from a converted patch. They differ in what the SDK
    // node holds when its shapes are imported: the converted surface itself, or the patch it came
    // from.
    for (const bool patchNode : {false, true})
    {
        SCOPED_TRACE(patchNode ? "patch" : "surface");
        const std::string name = patchNode ? "Patch" : "Sheet";
        YRyxPatch* patch = Manager().CreateYRyxPatch();
        // Four Bezier points in each direction make 16 control points, stored row by row at u + 4
        // * v. The shape further down uses the same layout.
        patch->InitControlPoints(4, YRyxPatch::eBezier, 4, YRyxPatch::eBezier);
        for (int v = 0; v < 4; ++v)
            for (int u = 0; u < 4; ++u)
                patch->GetControlPoints()[u + 4 * v] = YRyxVector4(u, v, 0, 1.0);
        YRyxGeometryConverter* converter = Manager().CreateYRyxGeometryConverter();
        // The conversion returns a new surface and leaves the patch in place, so each round later
        // destroys whichever of the two it does not need.
        YRyxNurb* nurb = converter->ConvertPatchToNurb(patch);
        Manager().DestroyYRyxGeometryConverter(converter);
        ASSERT_NE(nurb, nullptr);
        RyxSornNode* node = Add(name.c_str());
        node->SetNodeAttribute(nurb);
        // Builds the host surface and binds the node to it, for which the node has to hold the
        // converted surface at this point.
        m_import.CreateNurbGeometry(node);
        ASSERT_NE(node->GetDagPath(), nullptr);

        YRyxGeometry* geometry = nurb;
        if (patchNode)
        {
            // The patch is attached before the converted surface is destroyed, so the node never
            // holds a destroyed attribute. The host surface stays as it was made.
            node->SetNodeAttribute(patch);
            Manager().DestroyYRyxNodeAttribute(nurb);
            geometry = patch;
        }
        else
            Manager().DestroyYRyxNodeAttribute(patch);
        YRyxShape* shape = Manager().CreateYRyxShape();
        // One shape point for each of the 16 control points. Only index 5, which is u 1 and v 1,
        // is raised to a Z of 2, and all the weights are 0 on purpose.
        shape->InitControlPoints(16);
        for (int v = 0; v < 4; ++v)
            for (int u = 0; u < 4; ++u)
                shape->GetControlPoints()[u + 4 * v] = YRyxVector4(u, v, u + 4 * v == 5 ? 2.0 : 0.0, 0.0);
        // The part before the dot equals the node's name, so the expected deformer name is that
        // name with the suffix, and the target is "bulge".
        geometry->AddShape(shape, (name + ".bulge").c_str());
        Key(geometry->GetShapeChannel(Take(node), 0), 0.0f);
        m_import.ImportShapeAnimation(node);

        const HObject deformer = BlendShapeOf("|" + name);
        ASSERT_FALSE(deformer.isNull());
        EXPECT_EQ(HFnDependencyNode(deformer).name().str(), name + "_BlendShaper");
        const HObject base = HFnDagNode(node->GetDagPath()->transform()).child(0);
        HObjectArray targets;
        ASSERT_TRUE(HFnBlendShapeDeformer(deformer).getTargets(base, 0, targets));
        ASSERT_EQ(targets.length(), 1u);
        HDagPath targetPath;
        ASSERT_TRUE(HFnDagNode(targets[0]).getPath(targetPath));
        EXPECT_EQ(HFnDagNode(targets[0]).name().str(), "bulge");
        HFnNurbsSurface target(targetPath);
        ASSERT_EQ(target.numCVsInU() * target.numCVsInV(), 16);
        HPointArray points, basePoints;
        ASSERT_TRUE(target.getCVs(points));
        ASSERT_TRUE(HFnNurbsSurface(*node->GetDagPath()).getCVs(basePoints));
        ASSERT_EQ(points.length(), basePoints.length());
        // Counts the points that differ from the base instead of checking index 5, so the result
        // does not depend on the order in which the host lists its control points.
        int moved = 0;
        for (unsigned p = 0; p < points.length(); ++p)
        {
            if (points[p].z != basePoints[p].z) ++moved;
            if (points[p].z != 0.0)
            {
                EXPECT_DOUBLE_EQ(points[p].z, 2.0);
            }
            EXPECT_GT(points[p].w, 0.0) << "a zero weight is made 1";
        }
        // The base is flat at Z 0, so exactly one moved point means that the bulge arrived and the
        // other 15 points stayed where they were.
        EXPECT_EQ(moved, 1);
        const HPlug weights(deformer, HFnBlendShapeDeformer(deformer).attribute(HString("weight")));
        EXPECT_EQ(HFnAnimCurve(weights.elementByLogicalIndex(0)).numKeys(), 2u);
    }
}
