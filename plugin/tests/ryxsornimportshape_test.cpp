// The import's user-property values and curves, and blend-shape targets with their weight curves,
// on hand-built SDK and host scenes.
#include "plugin/ryxsornimport.h"

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "geometry/yryxmesh.h"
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
#include "sornapi/hfnmesh.h"
#include "sornapi/hfntransform.h"
#include "sornapi/hscenefile.h"
#include "sornapi/hselection.h"

using namespace ryxsdk_600;

namespace
{
class RyxSornImportShapeTest : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        Params()->Reset();
        Params()->SetBoolParam(RyxSornUserParams::kImportShowUI, false);
        Params()->SetImportType(YRyxUserParams::kCreate);
        m_scene = Manager().CreateYRyxScene();
        m_import.OpenPassLog();
    }
    void TearDown() override
    {
        Manager().DestroyYRyxScene(m_scene, true);
        Params()->Reset();
        PluginTest::TearDown();
    }
    static RyxSornUserParams* Params() { return RyxSornUserParams::Instance(); }
    RyxSornSdkManager& Manager() { return m_import.GetSdkManager(); }

    // A host transform (with a quad mesh "<name>Shape" when mesh) and an SDK node bound to it.
    RyxSornNode* Bound(const std::string& name, bool mesh)
    {
        std::string text = "node transform " + name + "\n";
        if (mesh)
            text += "node mesh " + name + "Shape -parent |" + name + "\nmesh |" + name + "|" + name +
                    "Shape -points 0 0 0 1 0 0 1 1 0 0 1 0 -polygons 4 0 1 2 3\n";
        std::string error;
        EXPECT_TRUE(HSceneFile::load(text, error)) << error;
        auto* node = static_cast<RyxSornNode*>(Manager().CreateYRyxNode(name.c_str()));
        m_scene->GetRootNode()->AddChild(node);
        HDagPath path;
        EXPECT_TRUE(ExtractPath(("|" + name).c_str(), path));
        node->SetDagPath(&path);
        return node;
    }
    YRyxUserProperty* Property(RyxSornNode* node, const char* name, YRyxUserProperty::EUserPropertyType type)
    {
        YRyxUserProperty* property =
            Manager().CreateYRyxUserProperty(name, YRyxUserProperty::GetPropertyTypeName(type), "");
        property->ModifyFlag(YRyxUserProperty::eUser, true);
        property->ModifyFlag(YRyxUserProperty::eAnimatable, true);
        node->AddProperty(property);
        return property;
    }
    static YRyxTakeNode* Take(RyxSornNode* node)
    {
        node->CreateTakeNode("walk");
        node->SetCurrentTakeNode("walk");
        return node->GetCurrentTakeNode();
    }
    static YFCurve* Curve(YRyxTakeNode* take, const char* path)
    {
        YFCurveNode* found = take->GetYFCurveNode()->FindRecursive(path);
        return found ? found->FCurveGet() : nullptr;
    }
    static void Key(YFCurve* curve, float value)
    {
        curve->KeyModifyBegin(2);
        YTime t0, t1;
        t1.SetSecondDouble(1.0);
        curve->KeySet(0, t0, value);
        curve->KeySet(1, t1, value + 1.0f);
        curve->KeyModifyEnd(2);
    }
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
        double value = -99.0;
        Plug(node, attribute).getValue(value);
        return value;
    }

    RyxSornImport m_import;
    YRyxScene* m_scene = nullptr;
};
} // namespace

TEST_F(RyxSornImportShapeTest, UserPropertyValuesFollowTheCurveOrThePropertyDefault)
{
    RyxSornNode* node = Bound("Prop", false);
    node->SetNodeAttribute(Manager().CreateYRyxNull());
    Property(node, "offB", YRyxUserProperty::eBool)->SetDefaultValue(true);
    Property(node, "onB", YRyxUserProperty::eBool);
    Property(node, "real", YRyxUserProperty::eReal)->SetDefaultValue(2.5);
    Property(node, "keyedReal", YRyxUserProperty::eReal)->SetDefaultValue(2.5);
    Property(node, "count", YRyxUserProperty::eInteger);
    YRyxTakeNode* take = Take(node);
    ASSERT_NE(Curve(take, "offB"), nullptr) << "an animatable property has a channel";
    Curve(take, "offB")->SetValue(0.0f);     // no keys, default exactly 0: the property's true
    Curve(take, "onB")->SetValue(0.5f);      // > 0: true
    Curve(take, "real")->SetValue(0.0f);     // the property's 2.5
    Key(Curve(take, "keyedReal"), 0.0f);     // keyed: its own default, 0
    Curve(take, "keyedReal")->SetValue(0.0f);
    Curve(take, "count")->SetValue(3.7f);    // truncated
    ASSERT_TRUE(m_import.ImportUserProperties(node));

    EXPECT_EQ(Value("|Prop", "offB"), 1.0);
    EXPECT_EQ(Value("|Prop", "onB"), 1.0);
    EXPECT_EQ(Value("|Prop", "real"), 2.5);
    EXPECT_EQ(Value("|Prop", "count"), 3.0);
    EXPECT_EQ(HFnAnimCurve(Plug("|Prop", "keyedReal")).numKeys(), 2u) << "keys transferred";
    EXPECT_EQ(HFnAnimCurve(Plug("|Prop", "real")).numKeys(), 0u);
}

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
    tint->FindRecursive("X")->FCurveGet()->SetValue(0.75f);
    tint->FindRecursive("Z")->FCurveGet()->SetValue(0.0f);
    // "Y" is dropped: its component stays 0 since X counts as animated
    tint->FindRecursive("Y")->FCurveSet(nullptr, true);
    YFCurveNode* still = take->GetYFCurveNode()->FindRecursive("still");
    for (const char* axis : {"X", "Y", "Z"})
        still->FindRecursive(axis)->FCurveGet()->SetValue(0.0f);
    ASSERT_TRUE(m_import.ImportUserProperties(node));

    const HPlug color = Plug("|Paint", "tint");
    const double expected[3] = {0.75, 0.0, 0.0};
    for (unsigned c = 0; c < 3; ++c)
    {
        double value = -1;
        color.child(c).getValue(value);
        EXPECT_FLOAT_EQ(static_cast<float>(value), static_cast<float>(expected[c])) << c;
    }
    const HPlug vector = Plug("|Paint", "still");
    for (unsigned c = 0; c < 3; ++c)
    {
        double value = -1;
        vector.child(c).getValue(value);
        EXPECT_EQ(value, 4.0 + c) << "no child animated: the property's default";
    }
}

TEST_F(RyxSornImportShapeTest, ExclusiveMergeSkipsPropertiesWithoutAnAttribute)
{
    Params()->SetImportType(YRyxUserParams::kExclusiveMerge);
    RyxSornNode* node = Bound("Kept", false);
    node->SetNodeAttribute(Manager().CreateYRyxNull());
    Property(node, "extra", YRyxUserProperty::eReal);
    Take(node);
    EXPECT_TRUE(m_import.ImportUserProperties(node));
    HDagPath path;
    ASSERT_TRUE(ExtractPath("|Kept", path));
    EXPECT_FALSE(HFnDependencyNode(path.node()).hasAttribute("extra"));
    EXPECT_FALSE(m_import.ImportUserProperties(Bound("Bare", false))) << "no node attribute";
}
