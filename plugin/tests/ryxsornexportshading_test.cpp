// The export's normals and materials as the file must carry them: hard edges found by the normals a
// vertex uses, not by how many normals the mesh holds, the specular colour of a shader without a
// specular part, and the material of a surface shaded through its transform (as the import shades it).
#include "plugin/ryxsornexport.h"

#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxnurb.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/sornutility.h"
#include "plugin/tests/ryxsorntest.h"
#include "scene/yryxscene.h"
#include "sornapi/hscenefile.h"

#include <string>

using namespace ryxsdk_600;

namespace
{
using RyxSornExportShadingTest = ExportPassTest;

// The scene of the statements added to the host's; the reason when one does not load.
std::string ExportShadingLoad(const std::string& statements)
{
    std::string error;
    return HSceneFile::load(statements, error) ? std::string() : error.empty() ? "not loaded" : error;
}

// A cube whose faces share one normal each (6 normals for 8 vertices) has hard edges; two triangles
// whose face-vertices hold normals of their own, all equal, have none.
TEST_F(RyxSornExportShadingTest, HardEdgesFromTheNormalsAVertexUses)
{
    struct Case
    {
        const char* name;
        std::string scene;
        YRyxLayerElement::EMappingMode exported;
        int pointsInFile; // after the end-of-export split
    };
    const Case cases[] = {
        {"shared face normals",
         "node transform box\nnode mesh boxShape -parent |box\n"
         "mesh |box|boxShape -points -1 -1 1 1 -1 1 -1 1 1 1 1 1 -1 1 -1 1 1 -1 -1 -1 -1 1 -1 -1 "
         "-polygons 4 0 1 3 2 4 2 3 5 4 4 4 5 7 6 4 6 7 1 0 4 1 7 5 3 4 6 0 2 4 "
         "-normals 0 0 1 0 1 0 0 0 -1 0 -1 0 1 0 0 -1 0 0 "
         "-normalIds 0 0 0 0 1 1 1 1 2 2 2 2 3 3 3 3 4 4 4 4 5 5 5 5\n",
         YRyxLayerElement::eByPolygonVertex, 24},
        {"equal normals apart",
         "node transform box\nnode mesh boxShape -parent |box\n"
         "mesh |box|boxShape -points 0 0 0 1 0 0 1 1 0 0 1 0 -polygons 3 0 1 2 3 0 2 3 "
         "-normals 0 0 1 0 0 1 0 0 1 0 0 1 0 0 1 0 0 1 -normalIds 0 1 2 3 4 5\n",
         YRyxLayerElement::eByControlPoint, 4},
    };
    RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportHardEdges, true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        host().resetSession();
        host().setOutput(&m_out);
        host().setErrorOutput(&m_err);
        ASSERT_EQ(ExportShadingLoad(c.scene), "");
        RyxSornExport exporter;
        HDagPath path;
        ASSERT_TRUE(ExtractPath("|box", path));
        RyxSornNode* node = exporter.BuildMeshGeometry(path, HFnDagNode(path));
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->GetMesh(), nullptr);
        EXPECT_EQ(node->GetMesh()->GetNormalsMappingMode(), c.exported);
        if (c.exported == YRyxLayerElement::eByControlPoint)
        {
            EXPECT_DOUBLE_EQ(node->GetMesh()->GetNormals()[2][2], 1.0);
        }

        RyxSornExport written;
        ASSERT_EQ(written.Export(Path("hard.ryx").c_str()), HStatus::kSuccess);
        RyxSornReadBack file(Path("hard.ryx"));
        ASSERT_NE(file.GetScene(), nullptr);
        YRyxNode* read = file.GetScene()->GetRootNode()->FindChild("box", true);
        ASSERT_TRUE(read && read->GetMesh());
        EXPECT_EQ(read->GetMesh()->GetControlPointsCount(), c.pointsInFile);
    }
}

// Specular comes from the shader's specular part, and is black for a shader without one (the
// material's own default would make a lambert shiny).
TEST_F(RyxSornExportShadingTest, SpecularOfShadersWithAndWithoutASpecularPart)
{
    ASSERT_EQ(ExportShadingLoad("node lambert matte\nnode phong gloss\nset gloss.specularColor 0.1 0.2 "
                                "0.3\nnode shadingGroup bareSG\n"),
              "");
    struct Case
    {
        const char* shader;
        double red, green, blue;
    };
    const Case cases[] = {{"matte", 0, 0, 0}, {"gloss", 0.1, 0.2, 0.3}, {"bareSG", 0, 0, 0}};
    RyxSornExport exporter;
    YRyxMesh* mesh = exporter.GetSdkManager().CreateYRyxMesh();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shader);
        HObject shader;
        ASSERT_TRUE(SornFindNode(c.shader, shader));
        YRyxMaterial* material = mesh->GM(exporter.DefineMaterial(c.shader, shader, mesh), 0);
        ASSERT_NE(material, nullptr);
        EXPECT_NEAR(material->GetSpecular().mRed, c.red, 1e-6);
        EXPECT_NEAR(material->GetSpecular().mGreen, c.green, 1e-6);
        EXPECT_NEAR(material->GetSpecular().mBlue, c.blue, 1e-6);
    }
}

// A shading group that holds the surface's transform as a whole shades the surface.
TEST_F(RyxSornExportShadingTest, SurfaceShadedThroughItsTransform)
{
    ASSERT_EQ(
        ExportShadingLoad("node transform sail\nnode nurbsSurface sailShape -parent |sail\n"
                          "surface |sail|sailShape -degrees 1 1 -forms 1 1 -cvs 2 2 -knotsU 0 1 -knotsV 0 1 "
                          "-points 0 0 0 1 0 1 0 1 1 0 0 1 1 1 0 1\n"
                          "node lambert cloth\nset cloth.color 0.1 0.2 0.3\nnode shadingGroup clothSG\n"
                          "connect cloth.outColor clothSG.surfaceShader\nmember clothSG |sail\n"),
        "");
    RyxSornExport exporter;
    ASSERT_EQ(exporter.Export(Path("sail.ryx").c_str()), HStatus::kSuccess);
    auto* sail = static_cast<RyxSornNode*>(exporter.GetRootNode()->FindChild("sail", true));
    ASSERT_TRUE(sail && sail->GetNurb());
    ASSERT_EQ(sail->GetNurb()->GMC(0), 1);
    EXPECT_STREQ(sail->GetNurb()->GM(0, 0)->GetName(), "Material::cloth");
    EXPECT_NEAR(sail->GetNurb()->GM(0, 0)->GetDiffuse().mGreen, 0.2, 1e-6);
}
} // namespace
