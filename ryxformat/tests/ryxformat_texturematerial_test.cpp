// Textures and materials: the version 6 objects through whole documents (round trip, equal objects
// merged, a connection naming a merged duplicate), the version 5 blocks through a "Model" block
// (fields, name tables, cropping order, the shininess scale, the merge over two models).
#include "ryxformat/tests/ryxformattest.h"

#include <array>
#include <filesystem>

#include "geometry/yryxmaterial.h"
#include "geometry/yryxtexture.h"
#include "scene/yryxentity.h"
#include "scene/yryxlight.h"
#include "scene/yryxnode.h"

namespace
{
using namespace ryxformattest;
using ryxtest::RyxField;
using ryxtest::Text;
using E = YRyxLayerElement;

// Works on whole documents: a test builds a scene with the fixture's manager, exports it to a file
// in the test directory, then looks at the text or imports the file into a new scene and compares.
class RyxTextureMaterialTest : public RyxFrameTest
{
protected:
    // Returns the file as written and also leaves it on disk under the name, so a caller can
    // import the same file afterwards. The default name is shared, so a second call needs its own
    // name if the first file is still wanted. A failed export is reported without ending the test,
    // because ASSERT macros cannot be used in a function that returns a value.
    std::string ExportText(YRyxScene& source, int row = YRyxExporter::eRyxAscii, const std::string& name = "tm.ryx")
    {
        EXPECT_TRUE(ExportScene(*manager, source, row, Path(name), ""));
        const Bytes bytes = ryxtest::ReadBytes(Path(name));
        return std::string(bytes.begin(), bytes.end());
    }
    // The version 5 "Model" block of the node, as text; and a node read from such a file.
    std::string Text5(YRyxNode& node)
    {
        RyxModel5Writer writer(*manager, *exporter);
        writer.WriteBlock(Path("tm5.ryx"), false, *options, node);
        const Bytes bytes = ryxtest::ReadBytes(Path("tm5.ryx"));
        return std::string(bytes.begin(), bytes.end());
    }
};

// A texture with every setting away from its default.
void SetUpTexture(YRyxTexture& texture, int n)
{
    texture.SetFileName(("/pictures/brick" + std::to_string(n) + ".png").c_str());
    texture.SetRelativeFileName(("brick" + std::to_string(n) + ".png").c_str());
    // The remainders turn any n from 0 up into a valid enumerator, so textures with different n
    // cover the name tables between them: n from 0 to 7 passes through eight mapping types. For n
    // = 3 this gives mapping type 3, texture use 3, blend mode 3 and planar normal 0.
    texture.SetMappingType(YRyxTexture::EMappingType(n % 8));
    texture.SetPlanarMappingNormal(YRyxTexture::EPlanarMappingNormal(n % 3));
    texture.SetTextureUse(YRyxTexture::ETextureUse(n % 6));
    texture.SetBlendMode(YRyxTexture::EBlendMode(n % 4));
    texture.SetMaterialUse(YRyxTexture::EMaterialUse(n % 2));
    // U and V get opposite modes for any n, so a reader or writer that swaps the two directions is
    // caught.
    texture.SetWrapMode(YRyxTexture::EWrapMode(n % 2), YRyxTexture::EWrapMode((n + 1) % 2));
    texture.SetSwapUV(n % 2 == 1);
    texture.SetAlphaSource(YRyxTexture::EAlphaSource(n % 3));
    // The arguments run left, top, right, bottom, while the files store left, right, top, bottom.
    // For n = 0 the call is (1, 3, 2, 4) and the stored field would be 1,2,3,4.
    texture.SetCropping(1 + n, 3, 2, 4);
    texture.SetUVTranslation(YRyxVector2(0.5, -n));
    texture.SetUVScaling(YRyxVector2(2, 3));
    texture.SetTranslation(n, 0.25);
    texture.SetRotation(10, 20, 30 + n);
    texture.SetScale(1.5, 0.5);
    texture.SetDefaultAlpha(0.75);
}

// Only the shading model and the blue of the ambient colour depend on n: n = 0 gives phong and
// 0.3, n = 1 lambert and 0.4, n = 2 unknown and 0.5. That is enough to tell the materials apart.
void SetUpMaterial(YRyxMaterial& material, int n)
{
    const char* const models[] = {"phong", "lambert", "unknown"};
    material.SetShadingModel(models[n % 3]);
    material.SetAmbient(YRyxColor(0.1, 0.2, 0.3 + 0.1 * n, 1));
    material.SetDiffuse(YRyxColor(0.5, 0.25, 0.125, 1));
    material.SetSpecular(YRyxColor(1, 1, 0, 1));
    material.SetEmissive(YRyxColor(0, 0.5, 1, 1));
    material.SetShininess(0.25);
    material.SetOpacity(0.5);
    material.SetReflectivity(0.125);
}

// The relative file name read is the one given, when given (a version 6 file stores the name
// relative to itself).
void ExpectSameTexture(const YRyxTexture& a, const YRyxTexture& b, const char* relative = nullptr)
{
    // Numbers are compared exactly. The values set by SetUpTexture, such as 0.25, 1.5 and 0.75,
    // are exact binary fractions, so no rounding has to be allowed for.
    EXPECT_STREQ(a.GetFileName(), b.GetFileName());
    EXPECT_STREQ(relative != nullptr ? relative : a.GetRelativeFileName(), b.GetRelativeFileName());
    EXPECT_EQ(a.GetMappingType(), b.GetMappingType());
    EXPECT_EQ(a.GetTextureUse(), b.GetTextureUse());
    EXPECT_EQ(a.GetBlendMode(), b.GetBlendMode());
    EXPECT_EQ(a.GetMaterialUse(), b.GetMaterialUse());
    EXPECT_EQ(a.GetWrapModeU(), b.GetWrapModeU());
    EXPECT_EQ(a.GetWrapModeV(), b.GetWrapModeV());
    EXPECT_EQ(a.GetSwapUV(), b.GetSwapUV());
    EXPECT_EQ(a.GetAlphaSource(), b.GetAlphaSource());
    EXPECT_EQ(a.GetCroppingLeft(), b.GetCroppingLeft());
    EXPECT_EQ(a.GetCroppingRight(), b.GetCroppingRight());
    EXPECT_EQ(a.GetCroppingTop(), b.GetCroppingTop());
    EXPECT_EQ(a.GetCroppingBottom(), b.GetCroppingBottom());
    EXPECT_EQ(a.GetTranslationU(), b.GetTranslationU());
    EXPECT_EQ(a.GetRotationW(), b.GetRotationW());
    EXPECT_EQ(a.GetScaleV(), b.GetScaleV());
    EXPECT_EQ(a.GetDefaultAlpha(), b.GetDefaultAlpha());
}

void ExpectSameMaterial(const YRyxMaterial& a, const YRyxMaterial& b)
{
    EXPECT_STRCASEEQ(a.GetShadingModel(), b.GetShadingModel()) << "stored in lower case";
    // One channel stands for each colour. For ambient it is blue, the channel that SetUpMaterial
    // varies with n, so a mix-up between two materials shows here.
    EXPECT_EQ(a.GetAmbient().mBlue, b.GetAmbient().mBlue);
    EXPECT_EQ(a.GetDiffuse().mGreen, b.GetDiffuse().mGreen);
    EXPECT_EQ(a.GetSpecular().mRed, b.GetSpecular().mRed);
    EXPECT_EQ(a.GetEmissive().mBlue, b.GetEmissive().mBlue);
    // These allow a few units in the last place, because shininess is rescaled in the version 5
    // block (0.25 is stored as 25) and divided again on reading.
    EXPECT_DOUBLE_EQ(a.GetShininess(), b.GetShininess());
    EXPECT_DOUBLE_EQ(a.GetOpacity(), b.GetOpacity());
    EXPECT_DOUBLE_EQ(a.GetReflectivity(), b.GetReflectivity());
}

TEST_F(RyxTextureMaterialTest, Version6TexturesAndMaterialsComeBackAndEqualOnesMerge)
{
    // Two meshes and two layers share textures and materials; "brick7" equals "brick" (trailing
    // digits ignored) and goes on reading, while materials compare their whole names.
    YRyxScene* source = manager->CreateYRyxScene();
    YRyxMesh* a = AddMeshNode(*manager, source->GetRootNode(), "a", 3, {{0, 1, 2}});
    YRyxMesh* b = AddMeshNode(*manager, source->GetRootNode(), "b", 3, {{0, 1, 2}});
    std::vector<YRyxTexture*> textures;
    for (int n = 0; n < 8; ++n)
    {
        // The closing x keeps the number from being a trailing digit, which the comparison of
        // textures would ignore. So t1x stays a texture of its own, as does brick, although both
        // get the settings for n = 1.
        textures.push_back(manager->CreateYRyxTexture(("t" + std::to_string(n) + "x").c_str()));
        SetUpTexture(*textures.back(), n);
    }
    YRyxTexture* brick = manager->CreateYRyxTexture("brick");
    YRyxTexture* brick7 = manager->CreateYRyxTexture("brick7");
    SetUpTexture(*brick, 1);
    SetUpTexture(*brick7, 1);
    // One clip for both (textures with different clips differ).
    brick->SetMediaName("brickclip");
    brick7->SetMediaName("brickclip");
    std::vector<YRyxMaterial*> materials;
    for (int n = 0; n < 3; ++n)
    {
        materials.push_back(manager->CreateYRyxMaterial(("m" + std::to_string(n)).c_str()));
        SetUpMaterial(*materials.back(), n);
    }
    for (YRyxTexture* texture : textures)
        a->AT(texture, 0);
    b->AT(textures[0], 0);
    // The second layer has to exist before the next two calls name layer 1. It lets the test cover
    // textures outside the first layer.
    b->CreateLayer();
    b->AT(textures[1], 1);
    b->AT(brick, 1);
    YRyxMesh* c = AddMeshNode(*manager, source->GetRootNode(), "c", 3, {{0, 1, 2}});
    // brick7 goes to this mesh alone, so the connection written for "c" names the duplicate that
    // the import merges away. The check on readC further down depends on this.
    c->AT(brick7, 0);
    for (YRyxMaterial* material : materials)
    {
        a->AM(material, 0);
        b->AM(material, 0);
    }
    // Every element names its first object for the whole mesh.
    for (YRyxMesh* mesh : {a, b, c})
        for (int l = 0; l < mesh->GetLayerCount(); ++l)
        {
            YRyxLayer& layer = *mesh->GetLayer(l);
            // The two element types are cast to their common base so that one list can hold them.
            // A layer may lack either kind, as "c" has no materials, and the cast keeps a null
            // pointer null, hence the checks.
            for (E* element : {static_cast<E*>(layer.GetTextures()), static_cast<E*>(layer.GetMaterials())})
                if (element != nullptr) element->mMappingMode = E::eAllSame, element->mReferenceMode = E::eIndexToDirect;
            if (layer.GetTextures() != nullptr) layer.GetTextures()->mIndexArray.Add(0);
            if (layer.GetMaterials() != nullptr) layer.GetMaterials()->mIndexArray.Add(0);
        }

    // Both passes export the same source scene, so the binary pass also relies on the text export
    // having left that scene as it was.
    for (const int row : {int(YRyxExporter::eRyxAscii), int(YRyxExporter::eRyxBinary)})
    {
        SCOPED_TRACE(row);
        ASSERT_TRUE(ExportScene(*manager, *source, row, Path("tm6.ryx"), ""));
        YRyxScene* read = manager->CreateYRyxScene();
        ASSERT_TRUE(ImportScene(*manager, *read, Path("tm6.ryx"), ""));
        YRyxEntity& entity = *read->GetEntity();
        // Eight textures t0x to t7x plus brick make nine. The count ends the test on failure
        // because the lines below fetch textures by index, up to 8.
        ASSERT_EQ(entity.GetTextureCount(), 9) << "brick7 merged into brick";
        ASSERT_EQ(entity.GetMaterialCount(), 3);
        for (int n = 0; n < 8; ++n)
        {
            YRyxTexture* texture = entity.GetTexture(n);
            ASSERT_NE(texture, nullptr);
            // The export computes the relative name from the absolute one and the directory of the
            // written file, so the expected value is derived the same way instead of taken from
            // SetUpTexture. With the file in /tmp/x, /pictures/brick0.png becomes
            // ../../pictures/brick0.png. The calculation is purely on the text of the paths, so no
            // picture has to exist.
            const std::string relative = std::filesystem::path(textures[std::size_t(n)]->GetFileName())
                                             .lexically_relative(std::filesystem::path(Path("tm6.ryx")).parent_path())
                                             .string();
            ExpectSameTexture(*textures[std::size_t(n)], *texture, relative.c_str());
            // The scene written keeps its own.
            EXPECT_EQ(textures[std::size_t(n)]->GetRelativeFileName(), "brick" + std::to_string(n) + ".png");
        }
        for (int n = 0; n < 3; ++n)
            ExpectSameMaterial(*materials[std::size_t(n)], *entity.GetMaterial(n));
        YRyxMesh* readA = FindMesh(*read, "a");
        YRyxMesh* readB = FindMesh(*read, "b");
        ASSERT_TRUE(readA != nullptr && readB != nullptr);
        // The pointers are compared, not the contents: two equal copies would fail.
        EXPECT_EQ(readA->GT(0, 0), readB->GT(0, 0)) << "one texture shared by two meshes";
        EXPECT_EQ(readA->GM(2, 0), readB->GM(2, 0));
        YRyxMesh* readC = FindMesh(*read, "c");
        ASSERT_NE(readC, nullptr);
        ASSERT_EQ(readC->GTC(0), 1);
        EXPECT_EQ(readC->GT(0, 0), entity.GetTexture(8)) << "the connection naming brick7 reaches brick";
        // Merged duplicates write the same bytes again.
        ASSERT_TRUE(ExportScene(*manager, *read, row, Path("tm6_again.ryx"), ""));
        // Both files come from the same imported scene, so equal bytes show that the first export
        // left nothing behind in it that changes the second.
        ASSERT_TRUE(ExportScene(*manager, *read, row, Path("tm6_third.ryx"), ""));
        EXPECT_EQ(ryxtest::ReadBytes(Path("tm6_again.ryx")), ryxtest::ReadBytes(Path("tm6_third.ryx")));
        manager->DestroyYRyxScene(read, true);
    }
    manager->DestroyYRyxScene(source, true);
}

// Material and light colours are no display colours: values above 1 come back as they went, in
// every encoding.
TEST_F(RyxTextureMaterialTest, MaterialAndLightColoursAboveOneComeBack)
{
    // The colours in this test mix values below, at and above 1, so clamping to 1 would show, and
    // so would scaling the whole colour down to fit. They are exact binary fractions, which lets
    // the checks below use plain equality.
    const std::array<double, 3> lamp = {2.0, 0.5, 12.0};
    using Getter = YRyxColor& (YRyxMaterial::*)(YRyxColor&) const;
    // Ties the property name used for writing to the typed getter used for reading. Setting by
    // name and reading by getter also shows that both reach the same property.
    struct Colour
    {
        const char* name;
        Getter get;
        std::array<double, 3> rgb;
    };
    const Colour colours[] = {{"Ambient", &YRyxMaterial::GetDefaultAmbientColor, {20.0, 20.0, 20.0}},
                              {"Diffuse", &YRyxMaterial::GetDefaultDiffuseColor, {1.5, 0.25, 3.0}},
                              {"Specular", &YRyxMaterial::GetDefaultSpecularColor, {2.0, 1.0, 0.5}},
                              {"Emissive", &YRyxMaterial::GetDefaultEmissiveColor, {0.0, 7.5, 1.25}}};
    // The scene is built anew for each encoding, and the encoding's name is part of the file name,
    // so no pass can read what another one wrote.
    for (const RyxEncoding& encoding : kRyxEncodings)
    {
        YRyxScene* built = manager->CreateYRyxScene();
        YRyxMaterial* material = manager->CreateYRyxMaterial("bright");
        DressMesh(*AddMeshNode(*manager, built->GetRootNode(), "tri", 3, {{0, 1, 2}}), material,
                  manager->CreateYRyxTexture("plain"));
        for (const Colour& c : colours) material->SetDefaultColorValues(c.name, c.rgb[0], c.rgb[1], c.rgb[2]);
        YRyxLight* light = manager->CreateYRyxLight();
        AddAttributeNode(*manager, built->GetRootNode(), "lamp", light);
        YRyxColor strong;
        strong.mRed = lamp[0], strong.mGreen = lamp[1], strong.mBlue = lamp[2];
        light->SetDefaultColor(strong);
        const std::string path = Path(std::string("bright_") + encoding.name + ".ryx");
        std::string failure;
        ASSERT_TRUE(ExportScene(*manager, *built, encoding.exportRow, path, "", &failure)) << encoding.name << ": " << failure;
        YRyxScene* read = manager->CreateYRyxScene();
        ASSERT_TRUE(ImportScene(*manager, *read, path, "", &failure)) << encoding.name << ": " << failure;
        ASSERT_EQ(read->GetEntity()->GetMaterialCount(), 1) << encoding.name;
        const YRyxMaterial* back = read->GetEntity()->GetMaterial(0);
        for (const Colour& c : colours)
        {
            YRyxColor colour;
            (back->*c.get)(colour);
            // The extra parentheses are needed: without them the preprocessor would split the
            // macro's arguments at the commas inside the braces. Alpha is not part of the
            // comparison.
            EXPECT_EQ((std::array<double, 3>{colour.mRed, colour.mGreen, colour.mBlue}), c.rgb) << encoding.name << " " << c.name;
        }
        YRyxNode* lampNode = read->GetRootNode()->FindChild("lamp");
        // The node is tested first, so the light is not asked for on a null pointer. Stopping here
        // also protects the calls below.
        ASSERT_TRUE(lampNode != nullptr && lampNode->GetLight() != nullptr) << encoding.name;
        YRyxColor colour;
        lampNode->GetLight()->GetDefaultColor(colour);
        EXPECT_EQ((std::array<double, 3>{colour.mRed, colour.mGreen, colour.mBlue}), lamp) << encoding.name << " light";
        manager->DestroyYRyxScene(read, true);
        manager->DestroyYRyxScene(built, true);
    }
}

TEST_F(RyxTextureMaterialTest, Version6FieldsAndNameTables)
{
    YRyxScene* source = manager->CreateYRyxScene();
    YRyxMesh* mesh = AddMeshNode(*manager, source->GetRootNode(), "m", 3, {{0, 1, 2}});
    YRyxTexture* texture = manager->CreateYRyxTexture("t");
    // Four different values, passed as left, top, right, bottom, make the stored order visible:
    // the field must read 1,2,3,4.
    texture->SetCropping(1, 3, 2, 4);
    texture->SetAlphaSource(YRyxTexture::eBlack);
    mesh->AT(texture, 0);
    YRyxMaterial* material = manager->CreateYRyxMaterial("shiny");
    // The capital is deliberate: the field is expected in lower case, as "phong".
    material->SetShadingModel("Phong");
    material->SetMultiLayer(true);
    mesh->AM(material, 0);
    const std::string text = ExportText(*source);
    // The last argument names the head of the object whose field is wanted. It is needed because
    // fields such as Version can occur in more than one object.
    EXPECT_EQ(AsciiFieldValue(text, "Cropping", "Texture: \"Texture::t\""), "1,2,3,4") << "left, right, top, bottom";
    EXPECT_EQ(AsciiFieldValue(text, "Texture_Alpha_Source", "Texture: \"Texture::t\""), "\"Alpha_Black\"");
    EXPECT_EQ(AsciiFieldValue(text, "Version", "Texture: \"Texture::t\""), "202");
    EXPECT_EQ(AsciiFieldValue(text, "ShadingModel", "Material: \"Material::shiny\""), "\"phong\"");
    EXPECT_EQ(AsciiFieldValue(text, "MultiLayer", "Material: \"Material::shiny\""), "1");
    manager->DestroyYRyxScene(source, true);

}

TEST_F(RyxTextureMaterialTest, Version6ReadKeepsTheObjectOrderAndUnindexedObjectsStayConnected)
{
    // The scene lists t0, t2, t1, t3 and m0, m1, but the first node of the file, "a", names t1
    // and m1 first. "b" holds t2 too, which no index names.
    YRyxScene* source = manager->CreateYRyxScene();
    // "a" is added before "b" so that it comes first in the file. A reader that listed objects as
    // the nodes mention them would then put t1 ahead of t0.
    YRyxMesh* a = AddMeshNode(*manager, source->GetRootNode(), "a", 3, {{0, 1, 2}});
    YRyxMesh* b = AddMeshNode(*manager, source->GetRootNode(), "b", 3, {{0, 1, 2}});
    std::vector<YRyxTexture*> textures;
    for (int n = 0; n < 3; ++n)
    {
        textures.push_back(manager->CreateYRyxTexture(("t" + std::to_string(n)).c_str()));
        // The names differ only in a trailing digit, which the comparison of textures ignores, so
        // it is the different settings that keep t0, t1 and t2 from being merged.
        SetUpTexture(*textures.back(), n);
    }
    std::vector<YRyxMaterial*> materials;
    for (int n = 0; n < 2; ++n)
    {
        materials.push_back(manager->CreateYRyxMaterial(("m" + std::to_string(n)).c_str()));
        SetUpMaterial(*materials.back(), n);
    }
    // The order of these five calls is part of the test: "b" is served before "a", and t2 before
    // t1, which gives the scene order t0, t2, t1 although the textures were created as t0, t1, t2.
    b->AT(textures[0], 0);
    b->AT(textures[2], 0);
    b->AM(materials[0], 0);
    a->AT(textures[1], 0);
    a->AM(materials[1], 0);
    for (YRyxMesh* mesh : {a, b})
    {
        YRyxLayer& layer = *mesh->GetLayer(0);
        for (E* element : {static_cast<E*>(layer.GetTextures()), static_cast<E*>(layer.GetMaterials())})
        {
            element->mMappingMode = E::eAllSame;
            element->mReferenceMode = E::eIndexToDirect;
        }
        // One index for the whole mesh, pointing at the first object. On "b" that is t0, which
        // leaves t2 on the layer without an index.
        layer.GetTextures()->mIndexArray.Add(0);
        layer.GetMaterials()->mIndexArray.Add(0);
    }
    // Listed in the scene but on no layer: it is written, and comes back.
    YRyxTexture* unused = manager->CreateYRyxTexture("t3");
    // Settings for n = 3 differ from those of the other textures, so t3 is not merged into one of
    // them.
    SetUpTexture(*unused, 3);
    source->GetEntity()->AddTexture(unused);
    // Puts the texture names before the material names in one list, so a single comparison checks
    // the count and order of both.
    auto names = [](YRyxScene& scene)
    {
        std::vector<std::string> list;
        YRyxEntity& entity = *scene.GetEntity();
        for (int i = 0; i < entity.GetTextureCount(); ++i)
            list.push_back(entity.GetTexture(i)->GetName());
        for (int i = 0; i < entity.GetMaterialCount(); ++i)
            list.push_back(entity.GetMaterial(i)->GetName());
        return list;
    };
    const std::vector<std::string> order = names(*source);
    // Four textures and two materials. This confirms that the source scene itself is complete
    // before its order becomes the expected one.
    ASSERT_EQ(order.size(), 6u);
    // Called for the file it leaves behind, tm.ryx, which the import below reads. The returned
    // text is not needed.
    ExportText(*source);
    YRyxScene* read = manager->CreateYRyxScene();
    ASSERT_TRUE(ImportScene(*manager, *read, Path("tm.ryx"), ""));
    EXPECT_EQ(names(*read), order);
    // The written objects come in the same order again.
    const std::string again = ExportText(*read, YRyxExporter::eRyxAscii, "tm_again.ryx");
    EXPECT_LT(again.find("Texture::t0"), again.find("Texture::t2"));
    EXPECT_LT(again.find("Texture::t2"), again.find("Texture::t1"));
    EXPECT_LT(again.find("Material::m0"), again.find("Material::m1"));

    // t2, which no index names, comes back on "b"'s layer after t0 (in connection order), stays
    // connected to "b", and is written and connected again.
    YRyxMesh* readB = FindMesh(*read, "b");
    ASSERT_NE(readB, nullptr);
    ASSERT_EQ(readB->GTC(0), 2);
    EXPECT_STREQ(readB->GT(0, 0)->GetName(), textures[0]->GetName());
    EXPECT_STREQ(readB->GT(1, 0)->GetName(), textures[2]->GetName());
    // Looked up by name in the scene, so the connection check below concerns the scene's own
    // object and not just what the layer holds.
    YRyxTexture* t2 = read->GetEntity()->GetTexture(YString(textures[2]->GetName()));
    ASSERT_NE(t2, nullptr);
    EXPECT_TRUE(readB->GetNode()->GetPropertyHandler()->IsConnectedSrc(t2->GetPropertyHandler()));
    EXPECT_NE(again.find("Connect: \"OO\", \"Texture::t2\", \"Model::b\""), std::string::npos);
    manager->DestroyYRyxScene(read, true);
    manager->DestroyYRyxScene(source, true);
}

} // namespace

namespace
{
using namespace ryxformattest;
using ryxtest::RyxField;
using ryxtest::Text;

// Works on a single "Model" block instead of a whole document: Write puts one node's block in a
// file, and Read loads such a block into a new node under parent. ReadHand does the same for
// fields put together by the test.
class RyxTextureMaterial5Test : public RyxFrameTest
{
protected:
    void SetUp() override
    {
        // The base has to run first, since it provides the manager and the scene used here.
        RyxFrameTest::SetUp();
        parent = manager->CreateYRyxNode("parent");
        scene->GetRootNode()->AddChild(parent);
    }
    // The path is the same on each call, so a second call replaces the first file. A test that
    // needs two blocks at once must copy the first one away, as SharedObjectsMergeAfterTheRead
    // does.
    std::string Write(YRyxNode& node, bool binary)
    {
        RyxModel5Writer writer(*manager, *exporter);
        writer.WriteBlock(Path("tm5.ryx"), binary, *options, node);
        return Path("tm5.ryx");
    }
    std::string Text5(YRyxNode& node)
    {
        const Bytes bytes = ryxtest::ReadBytes(Write(node, false));
        return std::string(bytes.begin(), bytes.end());
    }
    // The counter gives the nodes distinct names, read1, read2 and so on. The node joins the tree
    // before the block is read, so the objects created land in the scene that parent belongs to.
    // The result is null when the block yields no mesh, so callers check it.
    YRyxMesh* Read(const std::string& path)
    {
        YRyxNode* node = manager->CreateYRyxNode(("read" + std::to_string(++reads)).c_str());
        EXPECT_TRUE(parent->AddChild(node));
        RyxModel5Reader reader(*manager, *importer);
        EXPECT_TRUE(reader.ReadBlock(path, *options, *node));
        return node->GetMesh();
    }
    // A mesh "Model" block holding the fields, in a version 5 file of that version.
    YRyxMesh* ReadHand(int version, const std::vector<RyxField>& fields)
    {
        // The block starts with a small piece of geometry so that it counts as a mesh, and the
        // caller's fields follow. A test therefore lists only the fields it is about.
        std::vector<RyxField> all = {RyxField("Vertices", Reals6({0, 0, 0, 1, 0, 0, 0, 1, 0})),
                                     RyxField("PolygonVertexIndex", Ints6({0, 1, -3}))};
        all.insert(all.end(), fields.begin(), fields.end());
        const Bytes bytes = ryxtest::WriteRyx(Path("hand5.ryx"), false, 5800, [&](YRyx& file) {
            ryxtest::WriteDocument(file, {RyxField("Model", {Text('S', "Model::m")}, true, all)});
        });
        // Files are made at 5800 only: an older version goes into the header text.
        std::string text(bytes.begin(), bytes.end());
        const size_t at = text.find("RYXVersion: 5800");
        EXPECT_NE(at, std::string::npos);
        // The 16 characters replaced are "RYXVersion: 5800". This works only because the file is
        // written as text, and the four-digit versions used by the tests keep its length
        // unchanged.
        if (at != std::string::npos) text.replace(at, 16, "RYXVersion: " + std::to_string(version));
        ryxtest::WriteBytes(Path("hand5.ryx"), Bytes(text.begin(), text.end()));
        return Read(Path("hand5.ryx"));
    }

    // Where Read hangs its nodes. A test may point it at a node of another scene to have the
    // objects read go there.
    YRyxNode* parent = nullptr;
    int reads = 0;
};

TEST_F(RyxTextureMaterial5Test, BlocksWriteTheirFieldsAndReadBack)
{
    YRyxMesh* mesh = AddMeshNode(*manager, parent, "m", 3, {{0, 1, 2}});
    YRyxTexture* texture = manager->CreateYRyxTexture("t");
    SetUpTexture(*texture, 3);
    // Replaces the cropping from SetUpTexture, which for n = 3 is (4, 3, 2, 4). With left and
    // bottom both 4, the stored order could not be told.
    texture->SetCropping(1, 3, 2, 4);
    YRyxTexture* unmapped = manager->CreateYRyxTexture("u");
    // A value with no entry in the name table. The writer falls back to "UV", so it comes back as
    // eUV and not as 9.
    unmapped->SetMappingType(YRyxTexture::EMappingType(9));
    mesh->AT(texture, 0);
    mesh->AT(unmapped, 0);
    YRyxMaterial* material = manager->CreateYRyxMaterial("shiny");
    SetUpMaterial(*material, 1);
    material->SetShadingModel("Lambert");
    mesh->AM(material, 0);
    const std::string text = Text5(*mesh->GetNode());
    const std::string t = "Texture: \"Texture::t\"";
    EXPECT_EQ(AsciiFieldValue(text, "Cropping", t), "1,2,3,4") << "left, right, top, bottom";
    // With n = 3 the expected texts below follow from SetUpTexture: mapping type 3 is
    // "Cylindrical", texture use 3 is "SphericalReflexionMap", and the last rotation is 30 + 3 =
    // 33.
    EXPECT_EQ(AsciiFieldValue(text, "Texture_Mapping_Type", t), "\"Cylindrical\"");
    EXPECT_EQ(AsciiFieldValue(text, "Texture_Mapping_Type", "Texture: \"Texture::u\""), "\"UV\"")
        << "a value outside the table";
    EXPECT_EQ(AsciiFieldValue(text, "TextureUse", t), "\"SphericalReflexionMap\"");
    EXPECT_EQ(AsciiFieldValue(text, "Translation", t), "3,0.25");
    EXPECT_EQ(AsciiFieldValue(text, "Rotation", t), "10,20,33");
    EXPECT_EQ(AsciiFieldValue(text, "AnimatedProperty", t), "<none>");
    EXPECT_EQ(AsciiFieldValue(text, "Animated", t), "<none>");
    EXPECT_EQ(AsciiFieldValue(text, "ShadingModel", "Material: "), "\"lambert\"");
    // The block holds shininess times 100: 0.25 becomes 25.
    EXPECT_EQ(AsciiFieldValue(text, "Shininess", "Material: "), "25");

    for (const bool binary : {false, true})
    {
        YRyxMesh* read = Read(Write(*mesh->GetNode(), binary));
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->GTC(0), 2);
        ASSERT_EQ(read->GMC(0), 1);
        // The file name travels in the media section, not in the block.
        YRyxTexture* back = read->GT(0, 0);
        // With both names filled in from the source, ExpectSameTexture can be used as it is. Its
        // two name checks hold by construction here, and the other fields are what is tested.
        back->SetFileName(texture->GetFileName());
        back->SetRelativeFileName(texture->GetRelativeFileName());
        ExpectSameTexture(*texture, *back);
        EXPECT_EQ(read->GT(1, 0)->GetMappingType(), YRyxTexture::eUV);
        ExpectSameMaterial(*material, *read->GM(0, 0));
    }
}

TEST_F(RyxTextureMaterial5Test, NameTablesCompareExactlyAndShininessScalesBySectionVersion)
{
    struct Case
    {
        int version;
        double shininess;
    };
    // The same stored value, 50, is read with a different divisor: 50 / 100 = 0.5 at version 5000
    // and 50 / 128 = 0.390625 at version 2000. The cases fix the result at these two versions, not
    // the point where the divisor changes.
    for (const Case c : {Case{5000, 0.5}, Case{2000, 0.390625}})
    {
        YRyxMesh* mesh = ReadHand(
            c.version,
            {RyxField("Material", {Text('S', "Material::m")}, true, {RyxField("Shininess", Reals6({50}))}),
             RyxField("Texture", {Text('S', "Texture::t")}, true,
                      {RyxField("Texture_Mapping_Type", {Text('S', "planar")}),
                       RyxField("Texture_Planar_Mapping_Normal", {Text('S', "Z")}),
                       RyxField("TextureUse", {Text('S', "LightMap")}), RyxField("TextureAlpha", Reals6({3})),
                       RyxField("Cropping", Ints6({5, 6, 7, 8}))})});
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->GMC(0), 1);
        EXPECT_DOUBLE_EQ(mesh->GM(0, 0)->GetShininess(), c.shininess) << c.version;
        // The block has no ShadingModel field, so this is the default.
        EXPECT_STREQ(mesh->GM(0, 0)->GetShadingModel(), "phong");
        ASSERT_EQ(mesh->GTC(0), 1);
        YRyxTexture* texture = mesh->GT(0, 0);
        // An unknown name read gives eNull, whereas an unknown value written gives "UV". The two
        // directions have different fallbacks.
        EXPECT_EQ(texture->GetMappingType(), YRyxTexture::eNull) << "\"planar\" is not \"Planar\"";
        EXPECT_EQ(texture->GetPlanarMappingNormal(), YRyxTexture::ePlanarNormalZ);
        EXPECT_EQ(texture->GetTextureUse(), YRyxTexture::eLightMap);
        // The block holds 3, which is brought down to the upper limit of 1.
        EXPECT_EQ(texture->GetDefaultAlpha(), 1.0) << "clamped";
        EXPECT_EQ(texture->GetCroppingLeft(), 5);
        EXPECT_EQ(texture->GetCroppingRight(), 6);
        EXPECT_EQ(texture->GetCroppingTop(), 7);
        EXPECT_EQ(texture->GetCroppingBottom(), 8);
    }
}

// Two models sharing a texture and a material write each twice; after the merge one of each is
// left and both meshes point at it. "brick" and "brick1" with the same settings are equal.
class RyxMergeReader : public RyxModel5Reader
{
public:
    using RyxModel5Reader::RyxModel5Reader;
    // Runs the two merge steps on their own, outside a read. The file pointer is therefore set by
    // hand for their duration. It is only borrowed, and is cleared at the end because the caller
    // destroys the file right afterwards.
    void Merge(YRyxScene& scene, IRyxObject& file)
    {
        m_file = &file;
        RemoveDuplicateTextures(scene);
        RemoveDuplicateMaterials(scene);
        m_file = nullptr;
    }
};

TEST_F(RyxTextureMaterial5Test, SharedObjectsMergeAfterTheRead)
{
    YRyxTexture* brick = manager->CreateYRyxTexture("brick");
    YRyxTexture* brick1 = manager->CreateYRyxTexture("brick1");
    YRyxMaterial* red = manager->CreateYRyxMaterial("red");
    YRyxMesh* one = AddMeshNode(*manager, parent, "one", 3, {{0, 1, 2}});
    YRyxMesh* two = AddMeshNode(*manager, parent, "two", 3, {{0, 1, 2}});
    one->AT(brick, 0);
    one->AM(red, 0);
    // brick1 comes before brick on purpose: after the merge both places on this mesh must lead to
    // one texture, which tests the redirection and the handling of a repeat together.
    two->AT(brick1, 0);
    two->AT(brick, 0);
    two->AM(red, 0);
    // The bytes are taken before the second Write, which would overwrite the same file.
    const Bytes first = ryxtest::ReadBytes(Write(*one->GetNode(), true));
    ryxtest::WriteBytes(Path("one.ryx"), first);
    ryxtest::WriteBytes(Path("two.ryx"), ryxtest::ReadBytes(Write(*two->GetNode(), true)));
    YRyxScene* read = manager->CreateYRyxScene();
    // From here on Read attaches its nodes to the new scene, so the counts below include only what
    // was read and not the objects built above.
    parent = manager->CreateYRyxNode("readparent");
    read->GetRootNode()->AddChild(parent);
    YRyxMesh* readOne = Read(Path("one.ryx"));
    YRyxMesh* readTwo = Read(Path("two.ryx"));
    ASSERT_TRUE(readOne != nullptr && readTwo != nullptr);
    // Nothing is merged while the blocks are read: "one" brings brick, and "two" brings brick1 and
    // brick, which makes three. The material red arrives once with each block, which makes two.
    ASSERT_EQ(read->GetEntity()->GetTextureCount(), 3);
    ASSERT_EQ(read->GetEntity()->GetMaterialCount(), 2);
    RyxMergeReader merger(*manager, *importer);
    IRyxObject* file = YRyxObjectCreate();
    merger.Merge(*read, *file);
    // Destroyed only after Merge has returned and let go of it.
    file->Destroy(0);
    ASSERT_EQ(read->GetEntity()->GetTextureCount(), 1);
    ASSERT_EQ(read->GetEntity()->GetMaterialCount(), 1);
    EXPECT_EQ(readOne->GT(0, 0), read->GetEntity()->GetTexture(0));
    // The merge redirects references but does not shorten the list, so the mesh keeps two entries,
    // and both now point at the surviving texture.
    ASSERT_EQ(readTwo->GTC(0), 2) << "the repeat is kept";
    EXPECT_EQ(readTwo->GT(0, 0), readOne->GT(0, 0));
    EXPECT_EQ(readTwo->GT(1, 0), readOne->GT(0, 0));
    EXPECT_EQ(readTwo->GM(0, 0), readOne->GM(0, 0));
    manager->DestroyYRyxScene(read, true);
}

} // namespace
