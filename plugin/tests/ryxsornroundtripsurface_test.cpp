// Round trips of what shapes hold: shaders assigned by face, some of them textured, layered textures,
// per-channel transparency, UV sets that no texture uses and face-vertices without a UV, NURBS
// forms, knots and display precision; and the import's report of a texture it cannot connect.
#include "plugin/tests/ryxsornroundtrip.h"

#include "geometry/yryxlayer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxtexture.h"
#include "io/yryxexporter.h"
#include "io/ystreamoptionsryx.h"
#include "ryxformat/yryxformatregistration.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "sornapi/hfnmesh.h"
#include "sornapi/hfnnurbssurface.h"
#include "sornapi/hfnshader.h"
#include "sornapi/hglobal.h"
#include "sornapi/hselection.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// A cube of six quads, written as the "mesh" statement's arguments after the shape.
const char kSurfaceTripCube[] =
    " -points -1 -1 1 1 -1 1 -1 1 1 1 1 1 -1 1 -1 1 1 -1 -1 -1 -1 1 -1 -1 "
    "-polygons 4 0 1 3 2 4 2 3 5 4 4 4 5 7 6 4 6 7 1 0 4 1 7 5 3 4 6 0 2 4\n";

// What a shader looks like as the trip can keep it: named values (colours by channel, the cosine
// power of a phong) and, for each texture feeding its colour, the image file with the layer's
// blend and alpha.
struct SurfaceTripShader
{
    std::map<std::string, double> values;
    std::vector<std::string> textures;
};

HObject SurfaceTripSource(const HObject& node, const HPlug& plug)
{
    HPlugArray sources;
    if (!plug.isNull()) plug.connectedTo(sources, true, false);
    (void)node;
    return sources.length() > 0 ? sources[0].node() : HObject();
}

HObject SurfaceTripSource(const HObject& node, const char* plug)
{
    HStatus status;
    const HPlug found = HFnDependencyNode(node).findPlug(plug, &status);
    return status ? SurfaceTripSource(node, found) : HObject();
}

std::string SurfaceTripFile(const HObject& file)
{
    HString name;
    HFnDependencyNode(file).findPlug("fileTextureName").getValue(name);
    return name.str();
}

SurfaceTripShader SurfaceTripReadShader(const HObject& shader)
{
    SurfaceTripShader out;
    if (shader.isNull()) return out;
    const HFnLambertShader lambert(shader);
    const std::pair<const char*, HColor> colours[] = {
        {"color", lambert.color()}, {"transparency", lambert.transparency()}, {"ambient", lambert.ambientColor()}};
    for (const auto& [name, c] : colours)
    {
        const std::string n = name;
        out.values[n + ".r"] = c.r;
        out.values[n + ".g"] = c.g;
        out.values[n + ".b"] = c.b;
    }
    HStatus reflectStatus, phongStatus;
    const HFnReflectShader reflect(shader, &reflectStatus);
    const HColor specular = reflectStatus ? reflect.specularColor() : HColor(0, 0, 0);
    out.values["specular.r"] = specular.r;
    out.values["specular.g"] = specular.g;
    out.values["specular.b"] = specular.b;
    const HFnPhongShader phong(shader, &phongStatus);
    if (phongStatus) out.values["cosinePower"] = phong.cosPower();

    const HObject source = SurfaceTripSource(shader, "color");
    if (source.hasFn(HFn::kFileTexture))
        out.textures.push_back(SurfaceTripFile(source));
    else if (source.hasFn(HFn::kLayeredTexture))
    {
        const HPlug inputs = HFnDependencyNode(source).findPlug("inputs");
        for (unsigned i = 0; i < inputs.numElements(); ++i)
        {
            const HPlug element = inputs.elementByPhysicalIndex(i);
            double alpha = 0.0;
            short blend = 0;
            element.child(1).getValue(alpha);
            element.child(2).getValue(blend);
            const HObject file = SurfaceTripSource(source, element.child(0));
            out.textures.push_back(SurfaceTripFile(file) + " blend " + std::to_string(blend) + " alpha " +
                                   std::to_string(alpha));
        }
    }
    return out;
}

// The expected values must all be there, each within 1e-6; actual may hold more (a lambert comes
// back as a phong).
void ExpectSurfaceTripShader(const SurfaceTripShader& expected, const SurfaceTripShader& actual,
                             const std::string& what)
{
    for (const auto& [name, value] : expected.values)
    {
        const auto found = actual.values.find(name);
        if (found == actual.values.end())
        {
            ADD_FAILURE() << what << ": no " << name;
            continue;
        }
        EXPECT_NEAR(found->second, value, 1e-6 * std::max(1.0, std::fabs(value))) << what << ": " << name;
    }
    EXPECT_EQ(actual.textures, expected.textures) << what;
}

// The shader of each polygon of the mesh under the transform, in polygon order.
std::vector<SurfaceTripShader> SurfaceTripPolygonShaders(const char* transform)
{
    std::vector<SurfaceTripShader> out;
    HDagPath path;
    EXPECT_TRUE(ExtractPath(transform, path)) << transform;
    HStatus status;
    const HFnMesh mesh(path, &status);
    EXPECT_TRUE(status) << transform;
    HObjectArray groups;
    HIntArray groupOf;
    if (!status || !mesh.getConnectedShaders(0, groups, groupOf)) return out;
    for (unsigned p = 0; p < groupOf.length(); ++p)
    {
        const int g = groupOf[p];
        out.push_back(g >= 0 ? SurfaceTripReadShader(SurfaceTripSource(groups[unsigned(g)], "surfaceShader"))
                             : SurfaceTripShader());
    }
    return out;
}

void ExpectSurfaceTripPolygons(const std::vector<SurfaceTripShader>& expected,
                               const std::vector<SurfaceTripShader>& actual, const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t p = 0; p < expected.size(); ++p)
        ExpectSurfaceTripShader(expected[p], actual[p], what + ", polygon " + std::to_string(p));
}

class RyxSornRoundTripSurfaceTest : public RyxSornRoundTripTest
{
};

// Three shaders by face on one cube: an untextured lambert, a textured phong and a phong with
// another texture, each on two faces that are not neighbours. A second cube has a shader with a
// layered texture of three inputs on its last faces only; its first faces get the default material. Every
// face keeps its shader, its texture or none, and its colours; a second trip changes nothing.
const char kSurfaceTripFaces[] =
    "node transform box\n"
    "node mesh boxShape -parent |box\n"
    "node transform crate\n"
    "node mesh crateShape -parent |crate\n"
    "node phong red\n"
    "set red.color 1 1 1\n"
    "set red.cosinePower 30\n"
    "set red.specularColor 0.4 0.3 0.2\n"
    "set red.ambientColor 0.1 0.05 0.05\n"
    "node lambert green\n"
    "set green.color 0.1 0.7 0.2\n"
    "set green.transparency 0.2 0.5 0.8\n"
    "set green.ambientColor 0.05 0.1 0.15\n"
    "node phong blue\n"
    "set blue.color 1 1 1\n"
    "set blue.cosinePower 200\n"
    "set blue.specularColor 0.25 0.25 0.5\n"
    "set blue.transparency 0.3 0.3 0.3\n"
    "node shadingGroup redSG\n"
    "node shadingGroup greenSG\n"
    "node shadingGroup blueSG\n"
    "connect red.outColor redSG.surfaceShader\n"
    "connect green.outColor greenSG.surfaceShader\n"
    "connect blue.outColor blueSG.surfaceShader\n"
    "member greenSG |box|boxShape -polygons 0 3\n"
    "member redSG |box|boxShape -polygons 1 4\n"
    "member blueSG |box|boxShape -polygons 2 5\n"
    "node fileTexture wood\n"
    "set wood.fileTextureName \"/maps/wood.png\"\n"
    "node placement2d woodPlacement\n"
    "set woodPlacement.translateFrameU 0.1\n"
    "connect woodPlacement.outUV wood.uv\n"
    "connect wood.outColor red.color\n"
    "node fileTexture stone\n"
    "set stone.fileTextureName \"/maps/stone.png\"\n"
    "node placement2d stonePlacement\n"
    "set stonePlacement.repeatU 2\n"
    "connect stonePlacement.outUV stone.uv\n"
    "connect stone.outColor blue.color\n"
    "node phong layeredShader\n"
    "set layeredShader.color 1 1 1\n"
    "set layeredShader.cosinePower 10\n"
    "set layeredShader.specularColor 0.5 0.5 0.5\n"
    "node shadingGroup layeredShaderSG\n"
    "connect layeredShader.outColor layeredShaderSG.surfaceShader\n"
    "member layeredShaderSG |crate|crateShape -polygons 3 4 5\n"
    "node layeredTexture stack\n"
    "node fileTexture moss\n"
    "set moss.fileTextureName \"/maps/moss.png\"\n"
    "node placement2d mossPlacement\n"
    "connect mossPlacement.outUV moss.uv\n"
    "node fileTexture brick\n"
    "set brick.fileTextureName \"/maps/brick.png\"\n"
    "node placement2d brickPlacement\n"
    "connect brickPlacement.outUV brick.uv\n"
    "connect moss.outColor stack.inputs[0].color\n"
    "set stack.inputs[0].alpha 0.5\n"
    "set stack.inputs[0].blendMode 6\n"
    "connect brick.outColor stack.inputs[1].color\n"
    "set stack.inputs[1].blendMode 1\n"
    "node fileTexture rust\n"
    "set rust.fileTextureName \"/maps/rust.png\"\n"
    "node placement2d rustPlacement\n"
    "connect rustPlacement.outUV rust.uv\n"
    "connect rust.outColor stack.inputs[2].color\n"
    "set stack.inputs[2].blendMode 5\n"
    "connect stack.outColor layeredShader.color\n";

TEST_F(RyxSornRoundTripSurfaceTest, ShadersByFaceKeepTheirTexturesAndColours)
{
    const std::string scene = std::string(kSurfaceTripFaces) + "mesh |box|boxShape" + kSurfaceTripCube +
                              "mesh |crate|crateShape" + kSurfaceTripCube;
    Build(scene);
    const std::vector<SurfaceTripShader> box = SurfaceTripPolygonShaders("|box");
    const std::vector<SurfaceTripShader> crate = SurfaceTripPolygonShaders("|crate");
    ASSERT_EQ(box.size(), 6u);
    ASSERT_EQ(box[1].textures, std::vector<std::string>{"/maps/wood.png"});
    ASSERT_TRUE(box[0].textures.empty());
    ASSERT_EQ(crate[3].textures.size(), 3u);

    RoundTrip(scene, {});
    ASSERT_FALSE(HasFatalFailure());
    // the host holds the second trip's scene; a cosine power beyond the file's shininess comes back
    // at its largest
    std::vector<SurfaceTripShader> boxExpected = box;
    boxExpected[2].values["cosinePower"] = boxExpected[5].values["cosinePower"] = 128.0;
    ExpectSurfaceTripPolygons(boxExpected, SurfaceTripPolygonShaders("|box"), "box");
    const std::vector<SurfaceTripShader> crateAfter = SurfaceTripPolygonShaders("|crate");
    ASSERT_EQ(crateAfter.size(), 6u);
    // a layer that subtracts comes back over the others, as the first export said
    SurfaceTripShader layered = crate[3];
    layered.textures[2] = "/maps/rust.png blend 1 alpha 1.000000";
    for (int p = 3; p < 6; ++p)
        ExpectSurfaceTripShader(layered, crateAfter[std::size_t(p)], "crate " + std::to_string(p));
    Build(scene);
    ASSERT_TRUE(ExportTo(Path("blend.ryx"))) << m_errors;
    for (const char* line :
         {"Layered texture \"stack\", input 2: its blend mode \"subtract\" comes back \"over\".",
          "Shader \"blue\": its cosine power 200 comes back 128.",
          "Placement of texture \"wood\": its frame translation and UV rotation come back added into its offset and "
          "frame rotation."})
        EXPECT_NE(Log().find(line), std::string::npos) << line << "\n" << Log();
    // the faces without a shader share the default material, untextured
    for (int p = 0; p < 3; ++p)
        EXPECT_TRUE(crateAfter[std::size_t(p)].textures.empty()) << "crate " << p;
}

// A triangle node under the scene's root with the material on the whole triangle and each texture
// in a layer of its own, in order.
void SurfaceTripTriangle(ryxsdk_600::YRyxSdkManager& manager, ryxsdk_600::YRyxScene& scene, const char* name,
                         ryxsdk_600::YRyxMaterial* material, const std::vector<ryxsdk_600::YRyxTexture*>& textures)
{
    using namespace ryxsdk_600;
    YRyxNode* node = manager.CreateYRyxNode(name);
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    node->SetNodeAttribute(mesh);
    ASSERT_TRUE(scene.GetRootNode()->AddChild(node));
    mesh->InitControlPoints(3);
    mesh->GetControlPoints()[1] = YRyxVector4(1, 0, 0, 1);
    mesh->GetControlPoints()[2] = YRyxVector4(0, 1, 0, 1);
    mesh->BeginPolygon(-1, -1, -1);
    for (int i = 0; i < 3; ++i)
        mesh->AddPolygon(i);
    mesh->EndPolygon();
    mesh->AM(material, 0);
    YRyxLayerElementMaterial* materials = mesh->GetLayer(0)->GetMaterials();
    materials->mMappingMode = YRyxLayerElement::eAllSame;
    materials->mReferenceMode = YRyxLayerElement::eIndexToDirect;
    materials->mIndexArray.Add(0);
    for (std::size_t i = 0; i < textures.size(); ++i)
    {
        mesh->AT(textures[i], unsigned(i));
        YRyxLayerElementTexture* element = mesh->GetLayer(int(i))->GetTextures();
        element->mMappingMode = YRyxLayerElement::eAllSame;
        element->mReferenceMode = YRyxLayerElement::eIndexToDirect;
        element->mIndexArray.Add(0);
    }
}

// Three triangles share one material: the first two with its texture "wood", the last with the
// textures "moss" and "brick". The import makes the shared shader once; the first triangle feeds
// its colour from "wood", once, so the second finds it done; the layered texture of the last cannot
// reach the colour any more. The import still succeeds, and
// its log names the textures, the plug and the file.
TEST_F(RyxSornRoundTripSurfaceTest, TextureTheShaderCannotTakeIsReportedWithTheFile)
{
    using namespace ryxsdk_600;
    const std::string file = Path("shared.ryx");
    {
        YRyxSdkManager manager;
        YRyxFormat_Register();
        YRyxScene* scene = manager.CreateYRyxScene();
        YRyxMaterial* shared = manager.CreateYRyxMaterial("shared");
        auto texture = [&](const char* name)
        {
            YRyxTexture* made = manager.CreateYRyxTexture(name);
            made->SetFileName((std::string("/maps/") + name + ".png").c_str());
            return made;
        };
        YRyxTexture* wood = texture("wood");
        SurfaceTripTriangle(manager, *scene, "plank", shared, {wood});
        SurfaceTripTriangle(manager, *scene, "board", shared, {wood});
        SurfaceTripTriangle(manager, *scene, "layered", shared, {texture("moss"), texture("brick")});
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        ASSERT_TRUE(exporter->Initialize(file.c_str()));
        exporter->SetFileFormat(YRyxExporter::eRyxBinary);
        YStreamOptions* options = exporter->GetExportOptions();
        ASSERT_TRUE(exporter->Export(*scene, options));
        exporter->ReleaseExportOptions(options);
        manager.DestroyYRyxExporter(exporter);
    }
    ASSERT_TRUE(ImportIntoNewSession(file)) << m_errors;

    HObject shader;
    HSelectionList list;
    ASSERT_TRUE(list.add("shared") && list.getDependNode(0, shader));
    const HObject feeding = SurfaceTripSource(shader, "color");
    ASSERT_TRUE(feeding.hasFn(HFn::kFileTexture));
    EXPECT_EQ(SurfaceTripFile(feeding), "/maps/wood.png");
    const std::string listing = HSceneFile::listing();
    EXPECT_EQ(RoundTripLines(listing, "node fileTexture ").size(), 1u) << listing;
    EXPECT_EQ(RoundTripLines(listing, "node layeredTexture ").size(), 0u) << listing;

    const std::string log = Log();
    EXPECT_NE(log.find("The host refused part of file \"" + file + "\""), std::string::npos) << log;
    EXPECT_NE(log.find("Layered texture of \"moss\", \"brick\" on \"shared.color\" (the plug already takes "
                       "\"wood.outColor\")"),
              std::string::npos)
        << log;
}

// A NURBS surface statement: CV (u, v) at (u, v, f(u, v)) with weight w(u, v), for CVs whose
// positions repeat where a test wants them to (wrap gives the index a closed or periodic
// direction repeats).
std::string SurfaceTripSurface(const std::string& shape, int degreeU, int degreeV, int formU, int formV, int cvsU,
                               int cvsV, const std::vector<double>& knotsU, const std::vector<double>& knotsV,
                               int wrapU, int wrapV)
{
    std::ostringstream out;
    out << "surface " << shape << " -degrees " << degreeU << ' ' << degreeV << " -forms " << formU << ' ' << formV
        << " -cvs " << cvsU << ' ' << cvsV << " -knotsU";
    for (double k : knotsU)
        out << ' ' << k;
    out << " -knotsV";
    for (double k : knotsV)
        out << ' ' << k;
    out << " -points";
    for (int u = 0; u < cvsU; ++u)
        for (int v = 0; v < cvsV; ++v)
        {
            const int iu = wrapU > 0 ? u % wrapU : u, iv = wrapV > 0 ? v % wrapV : v;
            out << ' ' << iu << ' ' << iv << ' ' << 0.25 * iu * iv << ' ' << 1.0 + 0.5 * ((iu + iv) % 3);
        }
    out << '\n';
    return out.str();
}

// The surface under the transform as numbers (RoundTripSurfaceValues), then its display precision.
std::vector<double> SurfaceTripReadSurface(const char* transform)
{
    std::vector<double> out = RoundTripSurfaceValues(transform);
    HDagPath path;
    if (out.empty() || !ExtractPath(transform, path)) return out;
    double precision = -1.0;
    HFnNurbsSurface(path).findPlug("curvePrecisionShaded").getValue(precision);
    out.push_back(precision);
    return out;
}

// Surfaces of every form: closed along U at degree 1 and 3 (the last CVs their first ones again),
// periodic along V with uneven knots, a display precision beyond 15. Each comes back with its
// degrees, forms, knots, CVs and precision; a second trip changes nothing. A texture placed on the
// closed surface keeps its placement.
TEST_F(RyxSornRoundTripSurfaceTest, NurbsFormsKnotsAndPrecisionComeBack)
{
    const std::string scene =
        "node transform tube\nnode nurbsSurface tubeShape -parent |tube\n" +
        SurfaceTripSurface("|tube|tubeShape", 1, 2, 2, 1, 5, 3, {0, 1, 2, 3, 4}, {0, 0, 1, 1}, 4, 0) +
        "set |tube|tubeShape.curvePrecisionShaded 24\n"
        "node transform ring\nnode nurbsSurface ringShape -parent |ring\n" +
        SurfaceTripSurface("|ring|ringShape", 3, 1, 2, 3, 8, 4, {0, 0, 0, 1, 2, 3.5, 5, 5, 5, 5}, {0, 1.5, 2, 4}, 5, 3) +
        "node transform hoop\nnode nurbsSurface hoopShape -parent |hoop\n" +
        SurfaceTripSurface("|hoop|hoopShape", 2, 3, 1, 3, 3, 7, {0, 0, 1, 1}, {-2, -1, 0, 1, 2.5, 3, 4, 5, 6}, 0, 4) +
        "set |hoop|hoopShape.curvePrecisionShaded 7\n"
        "node phong cloth\n"
        "set cloth.color 0.5 0.5 0.5\n"
        "set cloth.ambientColor 0.5 0.5 0.5\n"
        "node shadingGroup clothSG\n"
        "connect cloth.outColor clothSG.surfaceShader\n"
        "member clothSG |tube|tubeShape\n"
        "node fileTexture canvas\n"
        "set canvas.fileTextureName \"/maps/canvas.png\"\n"
        "node placement2d canvasPlacement\n"
        "set canvasPlacement.offsetU 0.1\n"
        "set canvasPlacement.offsetV 0.2\n"
        "set canvasPlacement.repeatU 3\n"
        "connect canvasPlacement.outUV canvas.uv\n"
        "connect canvas.outColor cloth.color\n";
    Build(scene);
    const char* const surfaces[] = {"|tube", "|ring", "|hoop"};
    std::vector<std::vector<double>> original;
    for (const char* surface : surfaces)
        original.push_back(SurfaceTripReadSurface(surface));
    ASSERT_EQ(original[0][2], double(HFnNurbsSurface::kClosed));
    ASSERT_EQ(original[2][3], double(HFnNurbsSurface::kPeriodic));
    const auto placement = [&]()
    {
        HObject canvas;
        HSelectionList list;
        if (!list.add("canvas") || !list.getDependNode(0, canvas)) return std::vector<double>();
        const HObject place = SurfaceTripSource(canvas, "uv");
        std::vector<double> values;
        for (const char* plug : {"offsetU", "offsetV", "repeatU", "repeatV", "rotateFrame"})
        {
            double value = 0.0;
            HFnDependencyNode(place).findPlug(plug).getValue(value);
            values.push_back(value);
        }
        return values;
    };
    const std::vector<double> placed = placement();

    RoundTrip(scene, {});
    ASSERT_FALSE(HasFatalFailure());
    for (std::size_t i = 0; i < original.size(); ++i)
    {
        const std::vector<double> after = SurfaceTripReadSurface(surfaces[i]);
        ASSERT_EQ(after.size(), original[i].size()) << surfaces[i];
        for (std::size_t k = 0; k < after.size(); ++k)
            EXPECT_NEAR(after[k], original[i][k], 1e-12) << surfaces[i] << " value " << k;
    }
    const std::vector<double> placedAfter = placement();
    ASSERT_EQ(placedAfter.size(), placed.size());
    for (std::size_t k = 0; k < placed.size(); ++k)
        EXPECT_NEAR(placedAfter[k], placed[k], 1e-6) << "placement value " << k;
}

// A surface closed along U whose last CVs are not its first ones again goes out open, with every
// CV; the export says so, and the surface comes back open with the same CVs.
TEST_F(RyxSornRoundTripSurfaceTest, ClosedSurfaceTheFileCannotKeepClosedComesBackOpenAndSaysSo)
{
    const std::string scene = "node transform lid\nnode nurbsSurface lidShape -parent |lid\n" +
                              SurfaceTripSurface("|lid|lidShape", 3, 1, 2, 1, 6, 2, {0, 0, 0, 1, 2, 2, 2, 2}, {0, 1},
                                                 0, 0);
    Build(scene);
    std::vector<double> expected = SurfaceTripReadSurface("|lid");
    expected[2] = HFnNurbsSurface::kOpen;
    RoundTrip(scene, {});
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<double> after = SurfaceTripReadSurface("|lid");
    ASSERT_EQ(after.size(), expected.size());
    for (std::size_t k = 0; k < after.size(); ++k)
        EXPECT_NEAR(after[k], expected[k], 1e-12) << "value " << k;
    EXPECT_NE(Log().find("NURBS surface \"lid\": its closed form in U (its last 3 CVs are not its first ones "
                         "again); it comes back open with the same CVs."),
              std::string::npos)
        << Log();
}

// Each UV set of the mesh under the transform, in set order: per face-vertex in polygon order its
// (u, v), or "none".
std::vector<std::vector<std::string>> SurfaceTripUVs(const char* transform)
{
    std::vector<std::vector<std::string>> out;
    HDagPath path;
    EXPECT_TRUE(ExtractPath(transform, path)) << transform;
    const HFnMesh mesh(path);
    HStringArray sets;
    mesh.getUVSetNames(sets);
    for (unsigned s = 0; s < sets.length(); ++s)
    {
        HFloatArray u, v;
        mesh.getUVs(u, v, &sets[s]);
        std::vector<std::string>& corners = out.emplace_back();
        for (int p = 0; p < mesh.numPolygons(); ++p)
            for (int l = 0; l < mesh.polygonVertexCount(p); ++l)
            {
                int id = -1;
                corners.push_back(mesh.getPolygonUVid(p, l, id, &sets[s])
                                      ? std::to_string(u[unsigned(id)]) + " " + std::to_string(v[unsigned(id)])
                                      : "none");
            }
    }
    return out;
}

// A cube with three UV sets: "map1", which its texture uses, "spare", which nothing uses, and
// "patchy", where some face-vertices and one whole face have no UV. All three come back (named by
// the import) with the same UV on every face-vertex, and none where there was none.
TEST_F(RyxSornRoundTripSurfaceTest, UVSetsNoTextureUsesAndFaceVerticesWithoutUVsComeBack)
{
    const std::string scene =
        std::string("node transform card\nnode mesh cardShape -parent |card\nmesh |card|cardShape") +
        kSurfaceTripCube +
        "node phong paper\nset paper.color 1 1 1\n"
        "node shadingGroup paperSG\nconnect paper.outColor paperSG.surfaceShader\nmember paperSG |card|cardShape\n"
        "node fileTexture print\nset print.fileTextureName \"/maps/print.png\"\n"
        "node placement2d printPlacement\nconnect printPlacement.outUV print.uv\nconnect print.outColor paper.color\n"
        "uvSet |card|cardShape map1 -uvs 0 0 1 0 0 1 1 1 -ids 0 1 3 2 0 1 3 2 0 1 3 2 0 1 3 2 0 1 3 2 0 1 3 2 "
        "-textures print\n"
        "uvSet |card|cardShape spare -uvs 0.5 0.5 0.25 0.75 0.75 0.25 "
        "-ids 0 1 2 0 1 2 0 1 2 0 1 2 0 1 2 0 1 2 0 1 2 0 1 2\n"
        "uvSet |card|cardShape patchy -uvs 0.1 0.2 0.3 0.4 "
        "-ids 0 1 -1 1 -1 -1 -1 -1 1 0 1 0 -1 0 0 0 1 1 1 1 0 -1 0 -1\n";
    Build(scene);
    const std::vector<std::vector<std::string>> original = SurfaceTripUVs("|card");
    ASSERT_EQ(original.size(), 3u);
    ASSERT_EQ(original[2][2], "none");

    RoundTrip(scene, {});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(SurfaceTripUVs("|card"), original);
}

// Face-vertex colours on some faces of a cube, none on the others: each face-vertex comes back with
// its colour, alpha included, or without one.
TEST_F(RyxSornRoundTripSurfaceTest, FaceVertexColoursComeBack)
{
    std::string colours;
    for (int corner = 0; corner < 24; ++corner)
        colours += corner == 23                 ? " 0 0 0 0"
                   : corner < 8 || corner >= 20 ? " " + std::to_string(corner / 24.0) + " 0.5 " +
                                                      std::to_string(1.0 - corner / 24.0) + " 0.75"
                                                : " -1 -1 -1 -1";
    std::string cube = kSurfaceTripCube;
    cube.pop_back();
    const std::string scene =
        "node transform paint\nnode mesh paintShape -parent |paint\nmesh |paint|paintShape" + cube + " -colors" +
        colours + "\n";
    const auto read = []()
    {
        HDagPath path;
        EXPECT_TRUE(ExtractPath("|paint", path));
        HColorArray found;
        HFnMesh(path).getFaceVertexColors(found);
        std::vector<std::string> out;
        for (const HColor& c : found)
            out.push_back(std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " +
                          std::to_string(c.a));
        return out;
    };
    Build(scene);
    const std::vector<std::string> original = read();
    ASSERT_EQ(original.size(), 24u);
    ASSERT_EQ(original[10], "-1.000000 -1.000000 -1.000000 -1.000000");
    RoundTrip(scene, {});
    ASSERT_FALSE(HasFatalFailure());
    // all but transparent black, which the file takes for no colour, as the export says
    std::vector<std::string> expected = original;
    expected[23] = "-1.000000 -1.000000 -1.000000 -1.000000";
    EXPECT_EQ(read(), expected);
    Build(scene);
    ASSERT_TRUE(ExportTo(Path("colours.ryx"))) << m_errors;
    EXPECT_NE(Log().find("Mesh \"paintShape\": its face-vertex colours of (0, 0, 0, 0) come back unset."),
              std::string::npos)
        << Log();
}

// A UV set linked to a texture of a layered texture's upper layer goes to that layer; the import
// links no texture to a set, which the export says.
TEST_F(RyxSornRoundTripSurfaceTest, UVSetOfAnUpperLayerSaysItsLinkIsNotCarried)
{
    const std::string scene =
        std::string("node transform slab\nnode mesh slabShape -parent |slab\nmesh |slab|slabShape") +
        kSurfaceTripCube +
        "node phong stone\nnode shadingGroup stoneSG\nconnect stone.outColor stoneSG.surfaceShader\n"
        "member stoneSG |slab|slabShape\nnode layeredTexture strata\n"
        "node fileTexture top\nset top.fileTextureName \"/maps/top.png\"\n"
        "node fileTexture base\nset base.fileTextureName \"/maps/base.png\"\n"
        "connect top.outColor strata.inputs[0].color\nconnect base.outColor strata.inputs[1].color\n"
        "connect strata.outColor stone.color\n"
        "uvSet |slab|slabShape map1 -uvs 0 0 1 1 -ids 0 1 1 0 0 1 1 0 0 1 1 0 0 1 1 0 0 1 1 0 0 1 1 0 -textures base\n"
        "uvSet |slab|slabShape fine -uvs 0 0 4 4 -ids 0 1 1 0 0 1 1 0 0 1 1 0 0 1 1 0 0 1 1 0 0 1 1 0 -textures top\n";
    Build(scene);
    ASSERT_TRUE(ExportTo(Path("strata.ryx"))) << m_errors;
    EXPECT_NE(Log().find("UV set \"fine\" of \"slabShape\": its link to texture \"top\" is not carried; the texture "
                         "comes back using the mesh's first set."),
              std::string::npos)
        << Log();
    EXPECT_EQ(Log().find("UV set \"map1\""), std::string::npos) << "the first layer's set needs no link";
    RyxSornReadBack back(Path("strata.ryx"));
    ASSERT_NE(back.GetScene(), nullptr);
    ryxsdk_600::YRyxNode* slab = back.GetScene()->GetRootNode()->FindChild("slab", true);
    ASSERT_TRUE(slab && slab->GetMesh());
    const ryxsdk_600::YRyxLayer* upper = slab->GetMesh()->GetLayer(1);
    ASSERT_TRUE(upper && upper->GetUVs() && upper->GetUVs()->mDirectArray.GetCount() == 2);
    EXPECT_DOUBLE_EQ(upper->GetUVs()->mDirectArray[1].mData[0], 4.0);
}
// A mesh without a shading group gets the default material, and a UV set behind one a texture uses
// comes back at another place: the export says both.
TEST_F(RyxSornRoundTripSurfaceTest, DefaultMaterialAndAMovedUVSetAreSaid)
{
    const std::string ids = " -ids 0 1 1 0 0 1 1 0 0 1 1 0 0 1 1 0 0 1 1 0 0 1 1 0";
    const std::string scene =
        std::string("node transform bare\nnode mesh bareShape -parent |bare\nmesh |bare|bareShape") + kSurfaceTripCube +
        "node transform slab\nnode mesh slabShape -parent |slab\nmesh |slab|slabShape" + kSurfaceTripCube +
        "node phong stone\nnode shadingGroup stoneSG\nconnect stone.outColor stoneSG.surfaceShader\n"
        "member stoneSG |slab|slabShape\nnode fileTexture base\nset base.fileTextureName \"/maps/base.png\"\n"
        "connect base.outColor stone.color\n"
        "uvSet |slab|slabShape map1 -uvs 0 0 1 1" + ids + "\nuvSet |slab|slabShape fine -uvs 0 0 4 4" + ids +
        " -textures base\n";
    Build(scene);
    ASSERT_TRUE(ExportTo(Path("moved.ryx"))) << m_errors;
    EXPECT_NE(Log().find("Mesh \"bareShape\": its polygons without a shading group or shader are written with the "
                         "material \"Default_Material\""),
              std::string::npos)
        << Log();
    EXPECT_NE(Log().find("UV set \"map1\" of \"slabShape\" comes back as the mesh's set 2, \"uvSet2\""),
              std::string::npos)
        << Log();
    EXPECT_NE(Log().find("UV set \"fine\" of \"slabShape\" comes back as the mesh's set 1, \"uvSet1\""),
              std::string::npos)
        << Log();
    EXPECT_EQ(Log().find("Mesh \"slabShape\""), std::string::npos) << Log();
}
} // namespace
