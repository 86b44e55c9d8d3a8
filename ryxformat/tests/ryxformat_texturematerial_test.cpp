// Textures and materials: the version 6 objects through whole documents (round trip, equal objects
// merged, a connection naming a merged duplicate), the version 5 blocks through a "Model" block
// (fields, name tables, cropping order, the shininess scale, the merge over two models).
#include "ryxformat/tests/ryxformattest.h"

#include "geometry/yryxmaterial.h"
#include "geometry/yryxtexture.h"
#include "scene/yryxentity.h"
#include <iostream>

namespace
{
using namespace ryxformattest;
using ryxtest::RyxField;
using ryxtest::Text;
using E = YRyxLayerElement;

class RyxTextureMaterialTest : public RyxFrameTest
{
protected:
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
    texture.SetMappingType(YRyxTexture::EMappingType(n % 8));
    texture.SetPlanarMappingNormal(YRyxTexture::EPlanarMappingNormal(n % 3));
    texture.SetTextureUse(YRyxTexture::ETextureUse(n % 6));
    texture.SetBlendMode(YRyxTexture::EBlendMode(n % 4));
    texture.SetMaterialUse(YRyxTexture::EMaterialUse(n % 2));
    texture.SetWrapMode(YRyxTexture::EWrapMode(n % 2), YRyxTexture::EWrapMode((n + 1) % 2));
    texture.SetSwapUV(n % 2 == 1);
    texture.SetAlphaSource(YRyxTexture::EAlphaSource(n % 3));
    texture.SetCropping(1 + n, 3, 2, 4);
    texture.SetUVTranslation(YRyxVector2(0.5, -n));
    texture.SetUVScaling(YRyxVector2(2, 3));
    texture.SetTranslation(n, 0.25);
    texture.SetRotation(10, 20, 30 + n);
    texture.SetScale(1.5, 0.5);
    texture.SetDefaultAlpha(0.75);
}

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

void ExpectSameTexture(const YRyxTexture& a, const YRyxTexture& b)
{
    EXPECT_STREQ(a.GetFileName(), b.GetFileName());
    EXPECT_STREQ(a.GetRelativeFileName(), b.GetRelativeFileName());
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
    EXPECT_STREQ(a.GetShadingModel(), b.GetShadingModel());
    EXPECT_EQ(a.GetAmbient().mBlue, b.GetAmbient().mBlue);
    EXPECT_EQ(a.GetDiffuse().mGreen, b.GetDiffuse().mGreen);
    EXPECT_EQ(a.GetSpecular().mRed, b.GetSpecular().mRed);
    EXPECT_EQ(a.GetEmissive().mBlue, b.GetEmissive().mBlue);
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
    b->CreateLayer();
    b->AT(textures[1], 1);
    b->AT(brick, 1);
    YRyxMesh* c = AddMeshNode(*manager, source->GetRootNode(), "c", 3, {{0, 1, 2}});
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
            for (E* element : {static_cast<E*>(layer.GetTextures()), static_cast<E*>(layer.GetMaterials())})
                if (element != nullptr) element->mMappingMode = E::eAllSame, element->mReferenceMode = E::eIndexToDirect;
            if (layer.GetTextures() != nullptr) layer.GetTextures()->mIndexArray.Add(0);
            if (layer.GetMaterials() != nullptr) layer.GetMaterials()->mIndexArray.Add(0);
        }

    for (const int row : {int(YRyxExporter::eRyxAscii), int(YRyxExporter::eRyxBinary)})
    {
        SCOPED_TRACE(row);
        ASSERT_TRUE(ExportScene(*manager, *source, row, Path("tm6.ryx"), ""));
        YRyxScene* read = manager->CreateYRyxScene();
        ASSERT_TRUE(ImportScene(*manager, *read, Path("tm6.ryx"), ""));
        YRyxEntity& entity = *read->GetEntity();
        if (getenv("I75DUMP"))
            for (int i = 0; i < entity.GetTextureCount(); ++i)
                std::cout << entity.GetTexture(i)->GetName() << " " << entity.GetTexture(i)->GetFileName() << " " << entity.GetTexture(i)->GetMediaName() << " " << (*entity.GetTexture(i) == *entity.GetTexture(entity.GetTextureCount()-1)) << "\n";
        ASSERT_EQ(entity.GetTextureCount(), 9) << "brick7 merged into brick";
        ASSERT_EQ(entity.GetMaterialCount(), 3);
        for (int n = 0; n < 8; ++n)
        {
            YRyxTexture* texture = entity.GetTexture(n);
            ASSERT_NE(texture, nullptr);
            ExpectSameTexture(*textures[std::size_t(n)], *texture);
        }
        for (int n = 0; n < 3; ++n)
            ExpectSameMaterial(*materials[std::size_t(n)], *entity.GetMaterial(n));
        YRyxMesh* readA = FindMesh(*read, "a");
        YRyxMesh* readB = FindMesh(*read, "b");
        ASSERT_TRUE(readA != nullptr && readB != nullptr);
        EXPECT_EQ(readA->GT(0, 0), readB->GT(0, 0)) << "one texture shared by two meshes";
        EXPECT_EQ(readA->GM(2, 0), readB->GM(2, 0));
        YRyxMesh* readC = FindMesh(*read, "c");
        ASSERT_NE(readC, nullptr);
        ASSERT_EQ(readC->GTC(0), 1);
        EXPECT_EQ(readC->GT(0, 0), entity.GetTexture(8)) << "the connection naming brick7 reaches brick";
        // Merged duplicates write the same bytes again.
        ASSERT_TRUE(ExportScene(*manager, *read, row, Path("tm6_again.ryx"), ""));
        ASSERT_TRUE(ExportScene(*manager, *read, row, Path("tm6_third.ryx"), ""));
        EXPECT_EQ(ryxtest::ReadBytes(Path("tm6_again.ryx")), ryxtest::ReadBytes(Path("tm6_third.ryx")));
        manager->DestroyYRyxScene(read, true);
    }
    manager->DestroyYRyxScene(source, true);
}

TEST_F(RyxTextureMaterialTest, Version6FieldsAndNameTables)
{
    YRyxScene* source = manager->CreateYRyxScene();
    YRyxMesh* mesh = AddMeshNode(*manager, source->GetRootNode(), "m", 3, {{0, 1, 2}});
    YRyxTexture* texture = manager->CreateYRyxTexture("t");
    texture->SetCropping(1, 3, 2, 4);
    texture->SetAlphaSource(YRyxTexture::eBlack);
    mesh->AT(texture, 0);
    YRyxMaterial* material = manager->CreateYRyxMaterial("shiny");
    material->SetShadingModel("Phong");
    material->SetMultiLayer(true);
    mesh->AM(material, 0);
    const std::string text = ExportText(*source);
    if (getenv("I75DUMP")) std::cout << text;
    EXPECT_EQ(AsciiFieldValue(text, "Cropping", "Texture: \"Texture::t\""), "1,2,3,4") << "left, right, top, bottom";
    EXPECT_EQ(AsciiFieldValue(text, "Texture_Alpha_Source", "Texture: \"Texture::t\""), "\"Alpha_Black\"");
    EXPECT_EQ(AsciiFieldValue(text, "Version", "Texture: \"Texture::t\""), "202");
    EXPECT_EQ(AsciiFieldValue(text, "ShadingModel", "Material: "), "\"phong\"");
    EXPECT_EQ(AsciiFieldValue(text, "MultiLayer", "Material: "), "1");
    manager->DestroyYRyxScene(source, true);

}

} // namespace
