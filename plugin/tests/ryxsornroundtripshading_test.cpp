// Round trips of geometry and shading through the plug-in: a hard-edged mesh with two UV sets shaded
// by a phong with a placed texture and a lambert, and a rational NURBS surface with a placed texture,
// come back with the same corners, normals, UVs, shader values, placements and control vertices, and
// a second trip changes nothing.
#include "plugin/tests/ryxsornroundtrip.h"

#include "geometry/yryxtexture.h"
#include "scene/yryxscene.h"
#include "sornapi/hfnmesh.h"
#include "sornapi/hfnnurbssurface.h"
#include "sornapi/hfnshader.h"
#include "sornapi/hglobal.h"
#include "sornapi/hselection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// A cube whose faces share one normal each, with two UV sets; its even faces take a phong with a
// placed file texture, its odd faces a lambert. A rational open surface of degree 2 by 2 whose phong
// holds a placed texture too. The textured shaders have the colours the file gives a textured
// material (white on a mesh, grey and grey ambient on a surface).
const char kShadingTripScene[] =
    "node transform box\n"
    "node mesh boxShape -parent |box\n"
    "mesh |box|boxShape -points -1 -1 1 1 -1 1 -1 1 1 1 1 1 -1 1 -1 1 1 -1 -1 -1 -1 1 -1 -1 "
    "-polygons 4 0 1 3 2 4 2 3 5 4 4 4 5 7 6 4 6 7 1 0 4 1 7 5 3 4 6 0 2 4 "
    "-normals 0 0 1 0 1 0 0 0 -1 0 -1 0 1 0 0 -1 0 0 "
    "-normalIds 0 0 0 0 1 1 1 1 2 2 2 2 3 3 3 3 4 4 4 4 5 5 5 5\n"
    "uvSet |box|boxShape map1 -uvs 0 0 1 0 0 1 1 1 -ids 0 1 3 2 0 1 3 2 0 1 3 2 0 1 3 2 0 1 3 2 0 1 3 2\n"
    "uvSet |box|boxShape detail -uvs 0 0 2 0 0 2.5 2 2.5 0.5 0.5 -ids 0 1 3 2 4 1 3 2 0 1 3 2 0 4 3 2 0 1 3 2 0 1 4 2\n"
    "node phong shiny\n"
    "set shiny.color 1 1 1\n"
    "set shiny.cosinePower 32\n"
    "set shiny.specularColor 1.4 0.3 0.2\n"
    "set shiny.ambientColor 0.1 0.1 0.1\n"
    "node lambert matte\n"
    "set matte.color 0.2 2.5 0.7\n"
    "set matte.transparency 0.25 0.25 0.25\n"
    "set matte.ambientColor 0.05 0.1 20\n"
    "node shadingGroup shinySG\n"
    "node shadingGroup matteSG\n"
    "connect shiny.outColor shinySG.surfaceShader\n"
    "connect matte.outColor matteSG.surfaceShader\n"
    "member shinySG |box|boxShape -polygons 0 2 4\n"
    "member matteSG |box|boxShape -polygons 1 3 5\n"
    "node fileTexture wood\n"
    "set wood.fileTextureName \"/maps/wood.png\"\n"
    "node placement2d woodPlacement\n"
    "set woodPlacement.rotateFrame 0.3\n"
    "set woodPlacement.rotateUV 0.2\n"
    "set woodPlacement.translateFrameU 0.1\n"
    "set woodPlacement.translateFrameV 0.05\n"
    "set woodPlacement.offsetU 0.25\n"
    "set woodPlacement.offsetV -0.15\n"
    "set woodPlacement.repeatU 2\n"
    "set woodPlacement.repeatV 3\n"
    "connect woodPlacement.outUV wood.uv\n"
    "connect wood.outColor shiny.color\n"
    "node transform sail\n"
    "node nurbsSurface sailShape -parent |sail\n"
    "surface |sail|sailShape -degrees 2 2 -forms 1 1 -cvs 3 3 -knotsU 0 0 1 1 -knotsV 0 0 1 1 "
    "-points 0 0 0 1 0 1 0 0.5 0 2 0 1 1 0 1 2 1 1 1 0.25 1 2 1 1.5 2 0 0 1 2 1 0.5 0.75 2 2 0 1\n"
    "node phong cloth\n"
    "set cloth.color 0.5 0.5 0.5\n"
    "set cloth.ambientColor 0.5 0.5 0.5\n"
    "set cloth.cosinePower 12\n"
    "set cloth.specularColor 0.2 0.2 0.2\n"
    "node shadingGroup clothSG\n"
    "connect cloth.outColor clothSG.surfaceShader\n"
    "member clothSG |sail|sailShape\n"
    "node fileTexture canvas\n"
    "set canvas.fileTextureName \"/maps/canvas.png\"\n"
    "node placement2d canvasPlacement\n"
    "set canvasPlacement.rotateFrame -0.4\n"
    "set canvasPlacement.translateFrameU -0.05\n"
    "set canvasPlacement.offsetU 0.1\n"
    "set canvasPlacement.offsetV 0.2\n"
    "set canvasPlacement.repeatU 1.5\n"
    "set canvasPlacement.repeatV 2\n"
    "connect canvasPlacement.outUV canvas.uv\n"
    "connect canvas.outColor cloth.color\n";

// A cube of that name with one UV set, at the origin.
std::string ShadingTripCube(const std::string& cube)
{
    return "node transform " + cube + "\nnode mesh " + cube + "Shape -parent |" + cube + "\nmesh |" + cube + "|" + cube +
           "Shape -points -1 -1 1 1 -1 1 -1 1 1 1 1 1 -1 1 -1 1 1 -1 -1 -1 -1 1 -1 -1 "
           "-polygons 4 0 1 3 2 4 2 3 5 4 4 4 5 7 6 4 6 7 1 0 4 1 7 5 3 4 6 0 2 4\n"
           "uvSet |" + cube + "|" + cube + "Shape map1 -uvs 0 0 1 0 0 1 1 1 -ids 0 1 3 2 0 1 3 2 0 1 3 2 "
           "0 1 3 2 0 1 3 2 0 1 3 2\n";
}

// Whether two values agree within 1e-6 of the larger magnitude (at least 1).
bool ShadingTripNear(double a, double b)
{
    return std::fabs(a - b) <= 1e-6 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

void ExpectShadingTripValues(const std::vector<double>& expected, const std::vector<double>& actual,
                             const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(ShadingTripNear(expected[i], actual[i]))
            << what << " value " << i << ": " << actual[i] << ", expected " << expected[i];
}

HObject ShadingTripSource(const HObject& node, const char* plug)
{
    HPlugArray sources;
    HStatus status;
    const HPlug found = HFnDependencyNode(node).findPlug(plug, &status);
    if (status) found.connectedTo(sources, true, false);
    return sources.length() > 0 ? sources[0].node() : HObject();
}

double ShadingTripPlug(const HObject& node, const char* plug)
{
    double value = -999.0;
    HFnDependencyNode(node).findPlug(plug).getValue(value);
    return value;
}

// A shader as the file carries it: colour, transparency, ambient, specular (black without a specular
// part), cosine power where there is one, and its texture's file and placement. The placement is
// taken as what it does, the offset less the frame translation and the sum of the two rotations,
// which is what the export reads and the import gives back.
std::vector<double> ShadingTripShader(const HObject& shader, std::string& texture)
{
    std::vector<double> values;
    const HFnLambertShader lambert(shader);
    for (const HColor& c : {lambert.color(), lambert.transparency(), lambert.ambientColor()})
        values.insert(values.end(), {c.r, c.g, c.b});
    HStatus reflectStatus, phongStatus;
    const HFnReflectShader reflect(shader, &reflectStatus);
    const HColor specular = reflectStatus ? reflect.specularColor() : HColor(0, 0, 0);
    values.insert(values.end(), {specular.r, specular.g, specular.b});
    const HFnPhongShader phong(shader, &phongStatus);
    if (phongStatus) values.push_back(phong.cosPower());
    texture.clear();
    const HObject file = ShadingTripSource(shader, "color");
    if (file.isNull()) return values;
    HString name;
    HFnDependencyNode(file).findPlug("fileTextureName").getValue(name);
    texture = name.str();
    const HObject place = ShadingTripSource(file, "uv");
    if (place.isNull()) return values;
    values.push_back(ShadingTripPlug(place, "offsetU") - ShadingTripPlug(place, "translateFrameU"));
    values.push_back(ShadingTripPlug(place, "offsetV") - ShadingTripPlug(place, "translateFrameV"));
    values.push_back(ShadingTripPlug(place, "rotateFrame") + ShadingTripPlug(place, "rotateUV"));
    values.push_back(ShadingTripPlug(place, "repeatU"));
    values.push_back(ShadingTripPlug(place, "repeatV"));
    return values;
}

// The mesh under the transform corner by corner, in polygon order: position, normal, the UV of each
// set in set order; then the shader of each polygon. Points split along hard edges or renamed sets
// leave this as it is.
struct ShadingTripMesh
{
    std::vector<double> corners;
    std::vector<std::vector<double>> shaders;
    std::vector<std::string> textures;
};

ShadingTripMesh ShadingTripReadMesh(const char* transform)
{
    ShadingTripMesh out;
    HDagPath path;
    EXPECT_TRUE(ExtractPath(transform, path)) << transform;
    HStatus status;
    HFnMesh mesh(path, &status);
    EXPECT_TRUE(status) << transform;
    if (!status) return out;
    HVectorArray normals;
    mesh.getNormals(normals);
    HStringArray sets;
    mesh.getUVSetNames(sets);
    std::vector<std::array<HFloatArray, 2>> uvs(sets.length());
    for (unsigned s = 0; s < sets.length(); ++s)
        mesh.getUVs(uvs[s][0], uvs[s][1], &sets[s]);
    HDagPath shape = path;
    shape.extendToShape();
    int polygon = 0;
    for (HItMeshPolygon it(shape); !it.isDone(); it.next(), ++polygon)
        for (int l = 0; l < int(it.polygonVertexCount()); ++l)
        {
            HPoint p;
            mesh.getPoint(it.vertexIndex(l), p);
            const HVector n = normals[unsigned(it.normalIndex(l))];
            out.corners.insert(out.corners.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
            for (unsigned s = 0; s < sets.length(); ++s)
            {
                int id = -1;
                mesh.getPolygonUVid(polygon, l, id, &sets[s]);
                out.corners.insert(out.corners.end(), {uvs[s][0][unsigned(id)], uvs[s][1][unsigned(id)]});
            }
        }
    HObjectArray groups;
    HIntArray groupOf;
    EXPECT_TRUE(mesh.getConnectedShaders(0, groups, groupOf));
    for (unsigned p = 0; p < groupOf.length(); ++p)
    {
        std::string texture;
        const int g = groupOf[p];
        out.shaders.push_back(g >= 0 ? ShadingTripShader(ShadingTripSource(groups[unsigned(g)], "surfaceShader"), texture)
                                     : std::vector<double>());
        out.textures.push_back(texture);
    }
    return out;
}

// The shader of the first shading group the shape under the transform is a member of.
HObject ShadingTripShaderOf(const std::string& transform)
{
    HDagPath shape;
    if (!ExtractPath(transform.c_str(), shape)) return HObject();
    shape.extendToShape();
    HSelectionList list;
    list.add(shape);
    HObjectArray sets;
    HGlobal::getAssociatedSets(list, sets);
    for (const HObject& set : sets)
        if (!ShadingTripSource(set, "surfaceShader").isNull()) return ShadingTripSource(set, "surfaceShader");
    return HObject();
}

// The surface under the transform as numbers (RoundTripSurfaceValues); then its shader.
std::vector<double> ShadingTripReadSurface(const char* transform, std::vector<double>& shader, std::string& texture)
{
    std::vector<double> out = RoundTripSurfaceValues(transform);
    shader.clear();
    texture.clear();
    const HObject found = out.empty() ? HObject() : ShadingTripShaderOf(transform);
    if (!found.isNull()) shader = ShadingTripShader(found, texture);
    return out;
}

struct ShadingTripState
{
    ShadingTripMesh box;
    std::vector<double> sail;
    std::vector<double> sailShader;
    std::string sailTexture;
};

ShadingTripState ShadingTripRead()
{
    ShadingTripState state;
    state.box = ShadingTripReadMesh("|box");
    state.sail = ShadingTripReadSurface("|sail", state.sailShader, state.sailTexture);
    return state;
}

void ExpectShadingTripSame(const ShadingTripState& expected, const ShadingTripState& actual, const std::string& what)
{
    ExpectShadingTripValues(expected.box.corners, actual.box.corners, what + ": box corners");
    ASSERT_EQ(actual.box.shaders.size(), expected.box.shaders.size()) << what;
    for (std::size_t p = 0; p < expected.box.shaders.size(); ++p)
    {
        ExpectShadingTripValues(expected.box.shaders[p], actual.box.shaders[p],
                                what + ": shader of box polygon " + std::to_string(p));
        EXPECT_EQ(actual.box.textures[p], expected.box.textures[p]) << what << " polygon " << p;
    }
    ExpectShadingTripValues(expected.sail, actual.sail, what + ": sail");
    ExpectShadingTripValues(expected.sailShader, actual.sailShader, what + ": sail shader");
    EXPECT_EQ(actual.sailTexture, expected.sailTexture) << what;
}

class RyxSornRoundTripShadingTest : public RyxSornRoundTripTest
{
};

// With hard edges exported: the cube's points split along its edges, every corner keeps its
// position, normal and both UVs; a lambert comes back as a phong of the same values with black
// specular (its cosine power is left out of the comparison); the placements do the same; the
// surface keeps its weights.
TEST_F(RyxSornRoundTripShadingTest, MeshSurfaceMaterialsAndPlacedTexturesComeBack)
{
    RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportHardEdges, true);
    Build(kShadingTripScene);
    ShadingTripState original = ShadingTripRead();
    ASSERT_EQ(original.box.shaders.size(), 6u);
    ASSERT_EQ(original.box.corners.size(), 24u * 10u) << "two UV sets on every corner";
    ASSERT_EQ(original.box.textures[0], "/maps/wood.png");
    ASSERT_EQ(original.sailTexture, "/maps/canvas.png");

    const RoundTripResult trip = RoundTrip(kShadingTripScene, {});
    ASSERT_FALSE(HasFatalFailure());
    // the host holds the second trip's scene, whose listing is the first's
    ShadingTripState first = ShadingTripRead();
    // the lambert has no cosine power to compare with the phong it becomes
    for (std::size_t p = 1; p < first.box.shaders.size(); p += 2)
        if (!first.box.shaders[p].empty()) first.box.shaders[p].pop_back();
    ExpectShadingTripSame(original, first, "after the trips");
    EXPECT_EQ(RoundTripLines(trip.first.listing, "uvSet |box|").size(), 2u) << trip.first.listing;
    EXPECT_EQ(RoundTripLines(trip.first.listing, "surface |sail|").size(), 1u);
}

// One file texture, "textures/checker.bmp" beside the file, shared by two cubes through one shader,
// its placement's repeat keyed: the file holds one texture object of that name with its file names,
// both cubes come back with it, and the keyed repeat goes as its value, named.
TEST_F(RyxSornRoundTripShadingTest, AFileTextureSharedByTwoMeshesIsOneTextureOfTheFile)
{
    std::string scene = "playback 0 48\n" + ShadingTripCube("left") + ShadingTripCube("right");
    scene += "set |right.translate 4 0 0\n"
             "node phong checkered\nnode shadingGroup checkeredSG\n"
             "connect checkered.outColor checkeredSG.surfaceShader\n"
             "node phong other\nnode shadingGroup otherSG\n"
             "connect other.outColor otherSG.surfaceShader\n"
             "member checkeredSG |left|leftShape\nmember otherSG |right|rightShape\n"
             "node fileTexture checker\nset checker.fileTextureName \"" + Path("textures/checker.bmp") + "\"\n"
             "node placement2d checkerPlacement\nconnect checkerPlacement.outUV checker.uv\n"
             "connect checker.outColor checkered.color\n"
             "curve checkerRepeat -type 3\nkey checkerRepeat 0.5 1 -in 2 -out 2\nkey checkerRepeat 2 4 -in 2 -out 2\n"
             "connect checkerRepeat.output checkerPlacement.repeatU\nconnect checker.outColor other.color\n";
    Build(scene);
    const std::string file = Path("shared.ryx");
    ASSERT_TRUE(ExportTo(file)) << m_errors;
    // the keyed repeat goes as its value, named
    EXPECT_NE(Log().find("checkerPlacement.repeatU"), std::string::npos) << Log();
    // in the file's bytes: one texture object (its UV translation written once), and every relative
    // name (the texture's and its image clip's) is the texture's
    const std::string bytes = ReadFile(file);
    EXPECT_EQ(Count(bytes, "ModelUVTranslation"), 1) << "one texture object per file texture";
    EXPECT_EQ(Count(bytes, "textures/checker.bmp") - Count(bytes, Path("textures/checker.bmp")),
              Count(bytes, "RelativeFilename"))
        << "a relative name that is not the texture's";
    {
        RyxSornReadBack read(file);
        ASSERT_NE(read.GetScene(), nullptr);
        ryxsdk_600::YArrayTemplate<ryxsdk_600::YRyxTexture*> textures;
        read.GetScene()->FillTextureArray(textures);
        ASSERT_EQ(textures.GetCount(), 1);
        EXPECT_EQ(std::string(textures[0]->GetRelativeFileName()), "textures/checker.bmp");
        EXPECT_EQ(std::string(textures[0]->GetFileName()), Path("textures/checker.bmp"));
    }
    ASSERT_TRUE(ImportIntoNewSession(file)) << m_errors;
    for (const char* cube : {"|left", "|right"})
    {
        const ShadingTripMesh mesh = ShadingTripReadMesh(cube);
        ASSERT_FALSE(mesh.textures.empty()) << cube;
        for (const std::string& texture : mesh.textures)
            EXPECT_EQ(texture, Path("textures/checker.bmp")) << cube;
    }
}

// Each use of a file texture by the shader of a geometry, as the host shades with it: the file, the
// alpha and blend mode of the layered texture's input it comes through (1 and -1 for a texture on the
// colour itself), and what its placement does (offset less frame translation, the two rotations
// added, the repeats).
struct ShadingTripUse
{
    std::string file;
    double alpha = 1.0;
    int blend = -1;
    std::vector<double> placement;
};

std::vector<ShadingTripUse> ShadingTripUses(const std::string& transform)
{
    std::vector<ShadingTripUse> uses;
    const HObject shader = ShadingTripShaderOf(transform);
    const HObject source = shader.isNull() ? HObject() : ShadingTripSource(shader, "color");
    auto add = [&uses](const HObject& file, double alpha, int blend)
    {
        ShadingTripUse use;
        HString name;
        HFnDependencyNode(file).findPlug("fileTextureName").getValue(name);
        use.file = name.str();
        use.alpha = alpha;
        use.blend = blend;
        const HObject place = ShadingTripSource(file, "uv");
        if (!place.isNull())
            use.placement = {ShadingTripPlug(place, "offsetU") - ShadingTripPlug(place, "translateFrameU"),
                             ShadingTripPlug(place, "offsetV") - ShadingTripPlug(place, "translateFrameV"),
                             ShadingTripPlug(place, "rotateFrame") + ShadingTripPlug(place, "rotateUV"),
                             ShadingTripPlug(place, "repeatU"), ShadingTripPlug(place, "repeatV")};
        uses.push_back(use);
    };
    if (source.isNull()) return uses;
    if (!source.hasFn(HFn::kLayeredTexture))
    {
        add(source, 1.0, -1);
        return uses;
    }
    const HPlug inputs = HFnDependencyNode(source).findPlug("inputs");
    for (unsigned i = 0; i < inputs.numElements(); ++i)
    {
        const HPlug element = inputs.elementByPhysicalIndex(i);
        double alpha = 1.0;
        short blend = 0;
        HPlugArray files;
        for (unsigned c = 0; c < element.numChildren(); ++c)
        {
            const HPlug child = element.child(c);
            const std::string name = child.partialName(false, false, false, false, false, true).str();
            if (name.ends_with("alpha")) child.getValue(alpha);
            if (name.ends_with("blendMode")) child.getValue(blend);
            if (name.ends_with("color")) child.connectedTo(files, true, false);
        }
        for (const HPlug& file : files)
            add(file.node(), alpha, blend);
    }
    return uses;
}

// One file texture (with a turned, offset and repeated placement) used by two geometries through
// their shaders, with what the file keeps on a texture object (alpha, blend mode, placement) the same
// or not: one texture object where all of it agrees, else one per use, each of its own name with the
// file's relative name; every use comes back as the host shaded with it, and a second trip changes
// nothing. The export names a texture it writes as several.
TEST_F(RyxSornRoundTripShadingTest, UsesOfASharedTextureThatDifferKeepTheirOwnProperties)
{
    // how a geometry's shader takes the texture: "" on its colour, else through a layered texture's
    // first input of that alpha and blend mode (a second input takes another texture)
    struct Use
    {
        const char* geometry;
        bool layered;
        double alpha;
        int blend;
    };
    const struct
    {
        const char* what;
        Use uses[2];
        int textureObjects;
    } cases[] = {
        {"alike, through layered textures", {{"left", true, 0.5, 4}, {"right", true, 0.5, 4}}, 1},
        {"alpha", {{"left", true, 0.3, 1}, {"right", true, 0.7, 1}}, 2},
        {"blend mode", {{"left", true, 1.0, 4}, {"right", true, 1.0, 6}}, 2},
        {"on a colour and through a layered texture", {{"left", false, 1.0, 1}, {"right", true, 0.5, 1}}, 2},
        {"placement on a mesh and on a surface", {{"left", false, 1.0, 1}, {"sail", false, 1.0, 1}}, 2},
    };
    const std::string checker = Path("textures/checker.bmp");
    for (const auto& c : cases)
    {
        std::string scene = "playback 0 48\n" + ShadingTripCube("left") + ShadingTripCube("right") +
                            "set |right.translate 4 0 0\n"
                            "node transform sail\nnode nurbsSurface sailShape -parent |sail\n"
                            "surface |sail|sailShape -degrees 2 2 -forms 1 1 -cvs 3 3 -knotsU 0 0 1 1 -knotsV 0 0 1 1 "
                            "-points 0 0 0 1 0 1 0 1 0 2 0 1 1 0 0 1 1 1 0 1 1 2 0 1 2 0 0 1 2 1 0 1 2 2 0 1\n"
                            "node fileTexture checker\nset checker.fileTextureName \"" + checker + "\"\n"
                            "node placement2d checkerPlacement\nconnect checkerPlacement.outUV checker.uv\n"
                            "set checkerPlacement.rotateFrame 0.3\nset checkerPlacement.offsetU 0.1\n"
                            "set checkerPlacement.offsetV -0.2\nset checkerPlacement.repeatU 2\n"
                            "node fileTexture dots\nset dots.fileTextureName \"" + Path("textures/dots.bmp") + "\"\n"
                            "node placement2d dotsPlacement\nconnect dotsPlacement.outUV dots.uv\n";
        for (const Use& use : c.uses)
        {
            const std::string g = use.geometry;
            scene += "node phong " + g + "Shader\nnode shadingGroup " + g + "SG\nconnect " + g + "Shader.outColor " + g +
                     "SG.surfaceShader\nmember " + g + "SG |" + g + "|" + g + "Shape\n";
            if (!use.layered)
            {
                scene += "connect checker.outColor " + g + "Shader.color\n";
                continue;
            }
            scene += "node layeredTexture " + g + "Layers\nconnect " + g + "Layers.outColor " + g + "Shader.color\n" +
                     "connect checker.outColor " + g + "Layers.inputs[0].color\nset " + g + "Layers.inputs[0].alpha " +
                     std::to_string(use.alpha) + "\nset " + g + "Layers.inputs[0].blendMode " + std::to_string(use.blend) +
                     "\nconnect dots.outColor " + g + "Layers.inputs[1].color\n";
        }
        Build(scene);
        std::vector<std::vector<ShadingTripUse>> before;
        for (const Use& use : c.uses)
            before.push_back(ShadingTripUses(std::string("|") + use.geometry));
        ASSERT_FALSE(before[0].empty()) << c.what;
        const std::string files[2] = {Path("uses1.ryx"), Path("uses2.ryx")};
        for (int trip = 0; trip < 2; ++trip)
        {
            std::remove(Path("ryxsornlog.txt").c_str());
            ASSERT_TRUE(ExportTo(files[trip])) << c.what << m_errors;
            // the first trip's texture in several objects is named; the second's are textures of their own
            EXPECT_EQ(Log().find("Texture \"checker\": its uses differ") != std::string::npos,
                      trip == 0 && c.textureObjects > 1)
                << c.what << Log();
            {
                RyxSornReadBack read(files[trip]);
                ASSERT_NE(read.GetScene(), nullptr) << c.what;
                ryxsdk_600::YArrayTemplate<ryxsdk_600::YRyxTexture*> textures;
                read.GetScene()->FillTextureArray(textures);
                std::vector<std::string> names;
                for (int i = 0; i < textures.GetCount(); ++i)
                {
                    if (std::string(textures[i]->GetFileName()) != checker) continue;
                    names.push_back(textures[i]->GetName());
                    EXPECT_EQ(std::string(textures[i]->GetRelativeFileName()), "textures/checker.bmp")
                        << c.what << ", " << names.back();
                }
                EXPECT_EQ(int(names.size()), c.textureObjects) << c.what << ", trip " << trip + 1;
                std::sort(names.begin(), names.end());
                EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << c.what << ": a name twice";
            }
            ASSERT_TRUE(ImportIntoNewSession(files[trip])) << c.what << m_errors;
            for (std::size_t u = 0; u < 2; ++u)
            {
                const std::vector<ShadingTripUse> after = ShadingTripUses(std::string("|") + c.uses[u].geometry);
                ASSERT_EQ(after.size(), before[u].size()) << c.what << ", " << c.uses[u].geometry;
                for (std::size_t k = 0; k < after.size(); ++k)
                {
                    EXPECT_EQ(after[k].file, before[u][k].file) << c.what << ", trip " << trip + 1;
                    EXPECT_NEAR(after[k].alpha, before[u][k].alpha, 1e-6) << c.what << ", trip " << trip + 1;
                    EXPECT_EQ(after[k].blend, before[u][k].blend) << c.what << ", trip " << trip + 1;
                    ExpectShadingTripValues(before[u][k].placement, after[k].placement,
                                            std::string(c.what) + ", trip " + std::to_string(trip + 1) + ", " +
                                                c.uses[u].geometry + " placement");
                }
            }
        }
    }
}
} // namespace
