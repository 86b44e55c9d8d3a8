// Materials: defaults on curves and properties, clamping and the shininess scale, properties that
// follow the default take (also after a reset and a copy), a fresh take's channels, equality, and
// registration in the scene of the node they are connected to.
#include "geometry/geometry.h"
#include "scene/tests/scenetest.h"

using namespace scenetest;

namespace
{

using Materials = SceneTest;

// Reads through the property itself, not the take's curves, so the tests can compare the two. The
// lookup result is used unchecked, so the name must be one the material has, and the property must
// hold a colour for the data to fit the vector.
YgeRGBVector MaterialColorProperty(YRyxMaterial* material, const char* name)
{
    YgeRGBVector value;
    material->GetPropertyHandler()->FindPropertyByName(name)->GetData(&value, 0, nullptr, nullptr);
    return value;
}

// Gives the number as the property stores it. For shininess that is the scaled value, such as 6.4,
// where the material's own getter answers 0.05. The name must exist here too.
double MaterialFactorProperty(YRyxMaterial* material, const char* name)
{
    return material->GetPropertyHandler()->FindPropertyByName(name)->AsDouble();
}

} // namespace

TEST_F(Materials, NewMaterialHasItsDefaultsInCurvesAndProperties)
{
    YRyxMaterial* material = manager.CreateYRyxMaterial("Red");
    YObject* properties = material->GetPropertyHandler();
    const char* const names[] = {"Emissive", "Ambient", "Diffuse", "Specular", "Opacity", "Reflectivity", "Shininess"};
    // Stops the test on a wrong count, since the loop below dereferences seven properties by
    // position.
    ASSERT_EQ(properties->GetPropertyCount(), 7);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_STREQ(properties->GetProperty(i)->GetPropertyName(), names[i]);
        EXPECT_TRUE(properties->GetProperty(i)->IsAnimatable());
        EXPECT_TRUE(properties->GetProperty(i)->IsAnimated());
    }
    EXPECT_EQ(properties->GetProperty(1)->GetPropertyType(), ePropertyColorRGB);
    EXPECT_EQ(properties->GetProperty(6)->GetPropertyType(), ePropertyDouble);

    // Curves hold floats, so a colour read from the take is the float widened to double.
    // double(0.2f) is not equal to 0.2, hence the casts in these expectations.
    EXPECT_EQ(material->GetAmbient().mRed, double(0.2f));
    EXPECT_EQ(material->GetDiffuse().mGreen, double(0.8f));
    EXPECT_EQ(material->GetSpecular().mBlue, double(0.2f));
    EXPECT_EQ(material->GetEmissive().mRed, 0.0);
    EXPECT_EQ(material->GetEmissive().mAlpha, 1.0);
    EXPECT_EQ(material->GetDefaultOpacity(), 1.0);
    EXPECT_EQ(material->GetDefaultReflectivity(), double(0.3f));
    EXPECT_EQ(material->GetDefaultTakeNode()->GetMaterialShininess()->GetValue(), 6.4f);
    // 6.4 / 128 = 0.05, but 6.4 went through a float, so the quotient is compared with a
    // tolerance.
    EXPECT_NEAR(material->GetDefaultShininess(), 0.05, 1e-7);
    // The property keeps doubles and has not been written from a curve yet, so it matches 6.4
    // exactly, as diffuse matches 0.8 below.
    EXPECT_EQ(MaterialFactorProperty(material, "Shininess"), 6.4);
    EXPECT_EQ(MaterialColorProperty(material, "Diffuse").R, 0.8);
    EXPECT_STREQ(material->GetShadingModel(), "phong");
    EXPECT_FALSE(material->GetMultiLayer());
    EXPECT_EQ(std::string(material->GetTypeName()), "");
    EXPECT_EQ(material->GetNameSpace(), YRyxObject::eMaterial);
    // One callback for each curve: four colours of three members make 12, and opacity,
    // reflectivity and shininess make 15.
    EXPECT_EQ(material->GetDefaultTakeCallbackCount(), 15);

    // Channel groups in order, colours with their members and display colours.
    YFCurveNode* root = material->GetDefaultTakeNode()->GetYFCurveNode();
    ASSERT_EQ(root->GetCount(), 7);
    EXPECT_STREQ(root->Get(0)->GetName(), "Emissive");
    EXPECT_STREQ(root->Get(4)->GetName(), "Opacity");
    EXPECT_EQ(root->Get(1)->GetCount(), 3);
    EXPECT_STREQ(root->Get(1)->GetDataType()->GetName(), "Color");
    EXPECT_STREQ(root->Get(5)->GetDataType()->GetName(), "Number");
}

TEST_F(Materials, FactorsAreClampedWhenSetAndShininessScaledBy128)
{
    YRyxMaterial* material = manager.CreateYRyxMaterial("Red");
    // Fetched once and read after each set below, which relies on the setter writing into this
    // same curve.
    YFCurve* shininess = material->GetDefaultTakeNode()->GetMaterialShininess();
    struct Case
    {
        double set, stored, read;
    };
    // Clamping comes before scaling: 2.0 becomes 1.0 and is stored as 128, -1.0 becomes 0, and 0.5
    // is stored as 64 and read back as 64 / 128. All these values are exact in a float, so
    // equality is enough.
    for (const Case& c : {Case{2.0, 128.0, 1.0}, Case{-1.0, 0.0, 0.0}, Case{0.5, 64.0, 0.5}})
    {
        material->SetDefaultShininess(c.set);
        EXPECT_EQ(shininess->GetValue(), float(c.stored)) << c.set;
        EXPECT_EQ(material->GetShininess(), c.read) << c.set;
        EXPECT_EQ(MaterialFactorProperty(material, "Shininess"), c.stored) << c.set;
    }
    material->SetDefaultOpacity(1.5);
    EXPECT_EQ(material->GetOpacity(), 1.0);
    material->SetReflectivity(-0.5);
    EXPECT_EQ(material->GetReflectivity(), 0.0);
    // Read back as stored, without clamping.
    material->GetDefaultTakeNode()->GetMaterialOpacity()->SetValue(2.0f);
    // The value written straight to the curve bypassed the setter and its clamp, yet it shows in
    // both the getter and the property. The property therefore follows the curve, not the setter.
    EXPECT_EQ(material->GetDefaultOpacity(), 2.0);
    EXPECT_EQ(MaterialFactorProperty(material, "Opacity"), 2.0);
    // Colours are stored as the colour holds them.
    material->SetDiffuse(YRyxColor(0.25, 0.5, 0.75));
    EXPECT_EQ(MaterialColorProperty(material, "Diffuse").G, 0.5);
}

TEST_F(Materials, PropertiesFollowTheDefaultTakeAcrossResetAndCopy)
{
    YRyxMaterial* material = manager.CreateYRyxMaterial("Red");
    material->SetDefaultDiffuseColor(YRyxColor(0.5, 0.25, 0.125));
    material->SetShadingModel("lambert");
    material->SetMultiLayer(true);
    // A second take, so that the count of one after the reset shows that it was dropped.
    material->CreateTakeNode("Walk");
    material->Reset();
    // The new default take starts from the properties.
    EXPECT_EQ(material->GetTakeNodeCount(), 1);
    // The colour set before the reset survives it, because the property still held 0.25. Shading
    // model and multi-layer flag have no such source and return to their defaults.
    EXPECT_EQ(material->GetDiffuse().mGreen, 0.25);
    EXPECT_STREQ(material->GetShadingModel(), "phong");
    EXPECT_FALSE(material->GetMultiLayer());
    // The new default take's curves have their callbacks again, and the next set proves that they
    // reach the properties.
    EXPECT_EQ(material->GetDefaultTakeCallbackCount(), 15);
    material->SetDefaultEmissiveColor(YRyxColor(1.0, 0.0, 0.0));
    EXPECT_EQ(MaterialColorProperty(material, "Emissive").R, 1.0);

    // A take filled fresh starts from the properties but gets no callback.
    YRyxTakeNode walk("Walk");
    material->AddChannels(&walk);
    EXPECT_EQ(walk.GetMaterialDiffuseColorR()->GetValue(), 0.5f);
    // Still 15: filling a take that is not the material's default must not tie its curves to the
    // properties.
    EXPECT_EQ(material->GetDefaultTakeCallbackCount(), 15);

    YRyxMaterial* copy = manager.CreateYRyxMaterial("Blue");
    // Set only on the target. After the assignment it is still true although the source has false,
    // so assignment leaves this flag alone while it copies name and shading model.
    copy->SetMultiLayer(true);
    material->SetShadingModel("Blinn");
    *copy = *material;
    EXPECT_STREQ(copy->GetName(), "Material::Red");
    EXPECT_STREQ(copy->GetShadingModel(), "Blinn");
    EXPECT_TRUE(copy->GetMultiLayer());
    EXPECT_EQ(MaterialColorProperty(copy, "Diffuse").G, 0.25);
    EXPECT_EQ(MaterialColorProperty(copy, "Emissive").R, 1.0);
    copy->SetAmbient(YRyxColor(0.0, 0.0, 1.0));
    EXPECT_EQ(MaterialColorProperty(copy, "Ambient").B, 1.0);
    // Changing the copy must not reach the source, whose ambient was never set and so still reads
    // as the exact default 0.2.
    EXPECT_EQ(MaterialColorProperty(material, "Ambient").B, 0.2);
}

// The copy carries the user properties of each type with their labels, flags, limits and values,
// and the keys of their channels in another take.
TEST_F(Materials, ACopyKeepsTheUserProperties)
{
    YRyxMaterial* material = manager.CreateYRyxMaterial("Red");
    // The length of the value list also steers the test: three numbers mean a colour or vector,
    // one number a scalar.
    const struct
    {
        const char* name;
        const char* type;
        std::vector<double> value;
    } cases[] = {{"Gloss", "Real", {0.75}},      {"Matte", "Bool", {1}},           {"Layers", "Integer", {3}},
                 {"Tint", "Color", {0.25, 0.5, 1}}, {"Flow", "Vector", {1, -2, 3.5}}};
    for (const auto& c : cases)
    {
        YRyxUserProperty* property = manager.CreateYRyxUserProperty(c.name, c.type, "label");
        property->ModifyFlag(YRyxUserProperty::eUser | YRyxUserProperty::eAnimatable, true);
        material->AddProperty(property);
        // The argument's C++ type picks the overload, so the stored double is turned into a bool
        // or int first. Matte's 1 becomes true and Layers' 3 an int.
        if (c.value.size() == 3) property->SetDefaultValue(c.value[0], c.value[1], c.value[2]);
        else if (std::string(c.type) == "Bool") property->SetDefaultValue(c.value[0] != 0.0);
        else if (std::string(c.type) == "Integer") property->SetDefaultValue(int(c.value[0]));
        else property->SetDefaultValue(c.value[0]);
    }
    material->FindPropertyByName("Gloss")->SetLimits(0.0, 2.0);
    // Made after the properties are added, since the lookup that follows expects this take to hold
    // a Gloss curve already.
    material->CreateTakeNode("Walk");
    YFCurve* keyed = material->GetTakeNode(1)->GetYFCurve(nullptr, "Gloss", nullptr);
    ASSERT_NE(keyed, nullptr);
    YTime second;
    second.SetSecondDouble(1.0);
    // KeyAdd returns the index of the key that KeySet then fills.
    keyed->KeySet(keyed->KeyAdd(YTime()), YTime(), 0.5);
    keyed->KeySet(keyed->KeyAdd(second), second, 1.5);

    YRyxMaterial* copy = manager.CreateYRyxMaterial("Blue");
    *copy = *material;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        YRyxUserProperty* property = copy->FindPropertyByName(c.name);
        ASSERT_NE(property, nullptr);
        EXPECT_STREQ(YRyxUserProperty::GetPropertyTypeName(property->GetPropertyType()), c.type);
        EXPECT_STREQ(property->GetLabel(false), "label");
        EXPECT_TRUE(property->GetFlag(YRyxUserProperty::eUser));
        EXPECT_TRUE(property->GetFlag(YRyxUserProperty::eAnimatable));
        // A scalar fills only the first element, and the comparison below stops at the length of
        // the case's value list.
        double values[3] = {};
        if (c.value.size() == 3) property->GetDefaultValue(values[0], values[1], values[2]);
        else property->GetDefaultValue(values[0]);
        for (size_t k = 0; k < c.value.size(); ++k)
            EXPECT_DOUBLE_EQ(values[k], c.value[k]);
    }
    EXPECT_EQ(copy->FindPropertyByName("Gloss")->GetMaxLimit(), 2.0);
    YFCurve* copied = copy->GetTakeNode(1)->GetYFCurve(nullptr, "Gloss", nullptr);
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->KeyGetCount(), 2);
    // Key 1 is the one at one second, with 1.5.
    EXPECT_EQ(copied->KeyGetValue(1), 1.5f);
}

TEST_F(Materials, EqualityIgnoresShadingModelCaseButNotNames)
{
    YRyxMaterial* a = manager.CreateYRyxMaterial("Red");
    YRyxMaterial* b = manager.CreateYRyxMaterial("Red");
    YRyxMaterial* other = manager.CreateYRyxMaterial("Red1");
    b->SetShadingModel("PHONG");
    b->SetMultiLayer(true);
    // The two differ in the case of the shading model and in the multi-layer flag, and neither
    // counts.
    EXPECT_TRUE(*a == *b);
    EXPECT_FALSE(*a == *other);
    struct Case
    {
        const char* what;
        std::function<void(YRyxMaterial*)> change;
    };
    // Each change touches one attribute and leaves the rest at the defaults. For specular only
    // blue moves, from 0.2 to 0.3.
    const Case cases[] = {
        {"specular", [](YRyxMaterial* m) { m->SetSpecular(YRyxColor(0.2, 0.2, 0.3)); }},
        {"opacity", [](YRyxMaterial* m) { m->SetOpacity(0.5); }},
        {"shininess", [](YRyxMaterial* m) { m->SetShininess(0.5); }},
        {"reflectivity", [](YRyxMaterial* m) { m->SetReflectivity(0.5); }},
        {"model", [](YRyxMaterial* m) { m->SetShadingModel("lambert"); }},
    };
    for (const Case& c : cases)
    {
        // A new material for each case, with the same name as the reference, so that neither the
        // name nor an earlier change can cause the inequality.
        YRyxMaterial* changed = manager.CreateYRyxMaterial("Red");
        c.change(changed);
        EXPECT_TRUE(*a != *changed) << c.what;
    }
}

TEST_F(Materials, ConnectingToANodeRegistersInItsScene)
{
    YRyxEntity entity{manager};
    YRyxNode* node = MakeNode("Cube");
    ASSERT_TRUE(node->SetEntity(&entity, true));
    YRyxMaterial* material = manager.CreateYRyxMaterial("Red");
    YRyxNode* loose = MakeNode("Loose");
    ASSERT_TRUE(loose->GetPropertyHandler()->ConnectSrc(material->GetPropertyHandler()));
    // The connection itself succeeds, but the loose node has no scene, so there is nowhere to
    // register the material.
    EXPECT_EQ(entity.GetMaterialCount(), 0);
    ASSERT_TRUE(node->GetPropertyHandler()->ConnectSrc(material->GetPropertyHandler()));
    ASSERT_EQ(entity.GetMaterialCount(), 1);
    EXPECT_EQ(entity.GetMaterial(0), material);
    // A second material of the same name is not added.
    YRyxMaterial* twin = manager.CreateYRyxMaterial("Red");
    ASSERT_TRUE(node->GetPropertyHandler()->ConnectSrc(twin->GetPropertyHandler()));
    EXPECT_EQ(entity.GetMaterialCount(), 1);
    // The twin has to go before the lookups, as index 1 asks for a second material called Red and
    // must find none.
    EXPECT_TRUE(manager.DestroyYRyxMaterial(twin));
    // The prefix does not take part in the match: the material is found although Model:: is not
    // its own prefix.
    EXPECT_EQ(manager.FindYRyxMaterial("Model::Red", 0), material);
    EXPECT_EQ(manager.FindYRyxMaterial("Red", 1), nullptr);
    EXPECT_EQ(manager.GetLastErrorID(), YRyxSdkManager::eObjectNotFound);
}
