// Names through the 3DS, DXF and OBJ writers: every node, material and texture written under another
// name than its own is named in the write's message by both names (quoted as YQuotedName quotes
// them); 3DS cuts a name between two UTF-8 characters; a texture's file name keeps a backslash.
#include "foundation/tests/tempfolderfixture.h"
#include "foundation/yhelpers.h"
#include "formats3d/yryxformats3d.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxtexture.h"
#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "objectmodel/yryxuserproperty.h"
#include "scene/yryxentity.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace ryxsdk_600;

class Formats3dNamesTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        YRyxFormats3D_Register();
        std::filesystem::create_directories(Path("images"));
    }

    // A triangle node of the name with a material and, when an image name is given, a texture of
    // an image of that name.
    YRyxNode* Triangle(YRyxSdkManager& manager, YRyxScene& scene, const std::string& name, double x,
                       const std::string& material, const std::string& texture = "", const std::string& image = "")
    {
        YRyxNode* node = manager.CreateYRyxNode(name.c_str());
        YRyxMesh* mesh = manager.CreateYRyxMesh();
        mesh->InitControlPoints(3);
        const double corners[3][2] = {{0, 0}, {1, 0}, {0, 1}};
        for (int i = 0; i < 3; ++i)
            mesh->GetControlPoints()[i] = YRyxVector4(x + corners[i][0], 0.0, corners[i][1], 1.0);
        mesh->BeginPolygon();
        for (int i = 0; i < 3; ++i)
            mesh->AddPolygon(i);
        mesh->EndPolygon();
        mesh->InitMaterialIndices(YRyxLayerElement::eAllSame);
        mesh->AM(manager.CreateYRyxMaterial(material.c_str()), 0);
        if (!image.empty())
        {
            const std::string path = Path("images/" + image);
            std::ofstream(path, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8) << image;
            mesh->InitTextureIndices(YRyxLayerElement::eAllSame);
            YRyxTexture* made = manager.CreateYRyxTexture(texture.c_str());
            made->SetFileName(path.c_str());
            mesh->AT(made, 0);
        }
        node->SetNodeAttribute(mesh);
        scene.GetRootNode()->AddChild(node);
        return node;
    }

    // Written through the row: "" or why not; the message.
    static std::string Write(YRyxSdkManager& manager, YRyxScene& scene, int row, const std::string& path, std::string& message)
    {
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(row);
        const bool written = exporter->Export(scene);
        const std::string fault = written ? "" : std::string("not written: ") + exporter->GetLastErrorString();
        YString said;
        exporter->GetMessage(said);
        message = said.ToChars();
        manager.DestroyYRyxExporter(exporter);
        return fault;
    }

    // The names of the scene read from the file: nodes with geometry, materials, textures.
    static std::string Read(const std::string& path, int row, std::vector<std::string>& names)
    {
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        YRyxImporter* importer = manager.CreateYRyxImporter();
        importer->SetFileFormat(row);
        const bool read = importer->Initialize(path.c_str()) && importer->Import(*scene);
        const std::string fault = read ? "" : std::string("not read: ") + importer->GetLastErrorString();
        manager.DestroyYRyxImporter(importer);
        names.clear();
        YRyxEntity* entity = scene->GetEntity();
        for (int i = 0; i < entity->GetNodeCount(); ++i)
            if (YRyxNode* node = entity->GetNode(i); node && node->GetGeometry())
                names.push_back(std::string("node ") + node->GetNameWithoutNameSpacePrefix().ToChars());
        for (int i = 0; i < entity->GetMaterialCount(); ++i)
            names.push_back(std::string("material ") + entity->GetMaterial(i)->GetNameWithoutNameSpacePrefix().ToChars());
        for (int i = 0; i < entity->GetTextureCount(); ++i)
            names.push_back(std::string("texture ") + entity->GetTexture(i)->GetNameWithoutNameSpacePrefix().ToChars() +
                            " file " + std::filesystem::path(entity->GetTexture(i)->GetFileName()).filename().string());
        return fault;
    }
};

// Every name a writer changes is named with the name written, and the name read back is that one.
TEST_F(Formats3dNamesTest, EveryChangedNameIsSaidByBothNames)
{
    struct Case
    {
        int row;
        const char* importerExtension;
        std::vector<std::string> said;    // the lines the message holds, in part
        std::vector<std::string> read;    // names the read gives, in part
    };
    const Case cases[] = {
        {YRyxExporter::e3DStudio3ds,
         "3ds",
         {"Node \"W\xC3\xBCrfelturm\" is written \"W\xC3\xBCrfel\"", "Node \"Longname\" is written \"Longnam\"",
          "Material \"Paint job\" of \"W\xC3\xBCrfelturm\" written as \"1.Mat0Tex0\"",
          "Material \"Very long material name\" is written \"Very long ma\"",
          "Texture \"Wood grain\" comes back named \"a\\\\b.png\", after its file"},
         {"node W\xC3\xBCrfel", "material Very long ma", "texture a\\b.png file a\\b.png"}},
        {YRyxExporter::eAutocadDxf,
         "dxf",
         {"Node \"W\xC3\xBCrfelturm\" is written on layer \"W_rfelturm\"", "Material \"Paint job\" is written as colour"},
         {"node W_rfelturm"}},
        {YRyxExporter::eOstalObj,
         "obj",
         {"Material \"Paint job\" is written \"Paint_job\"",
          "Texture \"Wood grain\" comes back named \"Paint_job\", after its material"},
         {"material Paint_job", "texture Paint_job file a\\b.png"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(YRyxExporter::GetFileFormatDescription(c.row));
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        Triangle(manager, *scene, "W\xC3\xBCrfelturm", 0.0, "Paint job", "Wood grain", "a\\b.png");
        Triangle(manager, *scene, "Longname", 5.0, "Very long material name");
        const std::string path = Path(std::string("names.") + c.importerExtension);
        std::string message;
        ASSERT_EQ(Write(manager, *scene, c.row, path, message), "");
        for (const std::string& line : c.said)
            EXPECT_NE(message.find(line), std::string::npos) << line << " in: " << message;
        // a name written as it is goes unsaid
        if (std::string(c.importerExtension) == "obj")
        {
            EXPECT_EQ(message.find("Node \"W\xC3\xBCrfelturm\""), std::string::npos) << message;
        }
        int row = -1;
        for (int r = 0; r < YRyxImporter::eFileFormatCount; ++r)
            if (std::string(c.importerExtension) == YRyxImporter::GetFileFormatExtension(r)) row = r;
        std::vector<std::string> names;
        ASSERT_EQ(Read(path, row, names), "");
        for (const std::string& name : c.read)
            EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
        if (c.row == YRyxExporter::eOstalObj)
        {
            EXPECT_TRUE(std::filesystem::exists(Path("a\\b.png"))) << "the copy beside the file keeps its name";
        }
    }
}

// A texture file whose name an MTL file cannot hold as it is, beginning with a blank, is named in the
// message with the name the MTL file holds.
TEST_F(Formats3dNamesTest, ObjSaysATextureFileNameItsMaterialFileHoldsOtherwise)
{
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    Triangle(manager, *scene, "Tile", 0.0, "Glaze", "Pattern", " leading.png");
    std::string message;
    ASSERT_EQ(Write(manager, *scene, YRyxExporter::eOstalObj, Path("tile.obj"), message), "");
    EXPECT_NE(message.find("Texture file \" leading.png\" is named \"leading.png\" in the MTL file"), std::string::npos)
        << message;
}

// DXF and OBJ files hold no user properties: the write names each node whose properties are lost.
TEST_F(Formats3dNamesTest, DxfAndObjNameTheUserPropertiesTheyLeaveOut)
{
    for (int row : {int(YRyxExporter::eAutocadDxf), int(YRyxExporter::eOstalObj)})
    {
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        YRyxNode* owner = Triangle(manager, *scene, "Own er", 0.0, "Paint");
        Triangle(manager, *scene, "Plain", 2.0, "Paint");
        YRyxUserProperty* property =
            manager.CreateYRyxUserProperty("Weight", YRyxUserProperty::GetPropertyTypeName(YRyxUserProperty::eReal), "");
        property->ModifyFlag(YRyxUserProperty::eUser, true);
        owner->AddProperty(property);
        std::string message;
        const std::string format = row == YRyxExporter::eAutocadDxf ? "DXF" : "OBJ";
        ASSERT_EQ(Write(manager, *scene, row, Path("props." + format), message), "") << format;
        EXPECT_NE(message.find(format + " files hold no user properties: those of \"Own er\" do not come back.\n"),
                  std::string::npos)
            << message;
    }
}

} // namespace
