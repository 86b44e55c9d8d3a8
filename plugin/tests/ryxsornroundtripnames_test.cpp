// Round trips of names, flags and paths through the plug-in: generated node names (case pairs at
// every length, names holding the renaming's own suffixes, names that look renamed already) come back
// as they went, and a character keeps the links of renamed nodes; a hard-edged cube comes back hard
// with its points, and a hard-edged blend-shape target gives its shape vertex normals; a user
// attribute named like the import's hidden kind marker neither drops nor changes its node; shaders
// and textures the file cannot hold unattached are named; a relative texture name is written
// relative to the file's folder.
#include "plugin/tests/ryxsornroundtrip.h"

#include "geometry/yryxshape.h"
#include "geometry/yryxtexture.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornsdkmanager.h"
#include "scene/yryxentity.h"
#include "sornapi/hfnmesh.h"
#include "sornapi/hselection.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
class RyxSornRoundTripNamesTest : public RyxSornRoundTripTest
{
};

// The node lines of the transforms ("node transform NAME [-parent PATH]") and joints.
std::vector<std::string> NamesTripNodes(const std::string& listing)
{
    std::vector<std::string> lines = RoundTripLines(listing, "node transform ");
    for (const std::string& joint : RoundTripLines(listing, "node joint "))
        lines.push_back(joint);
    return lines;
}

// Top-level transforms of the names, and under each of three groups the names of the second list;
// exact duplicates need different parents in the host.
std::string NamesTripScene(const std::vector<std::string>& top, const std::vector<std::string>& grouped)
{
    std::string scene;
    for (const std::string& name : top)
        scene += "node transform " + name + "\n";
    for (const char* group : {"groupA", "groupB", "groupC"})
    {
        scene += "node transform " + std::string(group) + "\n";
        for (const std::string& name : grouped)
            scene += "node transform " + name + " -parent |" + group + "\n";
    }
    return scene;
}

// Names the renaming could mistake: a name and its case variants at the last and at the first letter,
// at each of the lengths (a case mask reaches past 32 positions from length 26 on, "Model::"
// counted); names ending in every form of suffix the renaming writes or reads, after a name and
// alone; names that look like renamed ones beside the names they would come from; namespaces.
std::vector<std::string> NamesTripGenerated(const std::vector<std::size_t>& lengths)
{
    std::vector<std::string> names;
    for (std::size_t length : lengths)
    {
        std::string lower;
        for (std::size_t i = 0; i < length; ++i)
            lower += char('a' + i % 26);
        std::string last = lower;
        last.back() = char(last.back() - 'a' + 'A');
        names.push_back(lower);
        names.push_back(last);
        if (length > 1)
        {
            std::string first = lower;
            first[0] = 'A';
            names.push_back(first);
        }
    }
    const char* const forms[] = {"_ncl1_2",     "_ncl1_",       "_ncl1_0",        "_ncl2_",      "_ncl2_lu1",
                                 "_ncl2_ul4",   "_ncl2_ul4lu8", "_ncl2_ulx1f",    "_ncl2_lux100000000",
                                 "_ncl0_",      "_ncl0__ncl0_", "_ncl1_2_ncl0_", "_ncl2_ul128_ncl1_1",
                                 "_ncl2_ullu1", "_ncl1_2x"};
    for (const char* form : forms)
    {
        names.push_back(std::string("door") + form);
        names.push_back(form);
    }
    for (const char* name : {"leftHandIndexFingerControl_a1", "leftHandIndexFingerControl_A1", "hinge_ncl2_lu1",
                             "Scene", "Scene_ncl1_1", "Arm_ncl1_1", "Arm_ncl1_2", "arm", "ARM", "Arm_ncl2_ul128",
                             "Arm_ncl2_lu768", "arm_ncl2_ul128", "ARM_NCL2_UL128", "ns:door_ncl1_2",
                             "ns:Door_ncl1_2", "ns:door", "ns:inner:hinge_ncl0_"})
        names.push_back(name);
    return names;
}

// The names as the file would hold them and as an import gives them back (namespace, ":", name).
std::vector<std::string> NamesTripThroughTheManagers(const std::vector<std::string>& names,
                                                     std::vector<std::string>& written)
{
    RyxSornSdkManager exported(RyxSornSdkManager::eExport);
    for (const std::string& name : names)
        exported.CreateRyxSornNode(name.c_str(), nullptr);
    exported.ResolveNameClashing();
    written.clear();
    for (int i = 0; i < exported.GetYRyxNodeCount(); ++i)
        written.push_back(exported.GetYRyxNode(i)->GetNameWithoutNameSpacePrefix().ToChars());
    RyxSornSdkManager imported(RyxSornSdkManager::eImport);
    for (const std::string& name : written)
        imported.CreateRyxSornNode(name.c_str(), nullptr);
    imported.ResolveNameClashing();
    std::vector<std::string> restored;
    for (int i = 0; i < imported.GetYRyxNodeCount(); ++i)
    {
        auto* node = static_cast<RyxSornNode*>(imported.GetYRyxNode(i));
        const std::string nameSpace = node->mNameSpace.ToChars();
        restored.push_back((nameSpace.empty() ? "" : nameSpace + ":") + node->GetNameWithoutNameSpacePrefix().ToChars());
    }
    return restored;
}

} // namespace

// As a property of the renaming alone, over every length to 100, each name three times over and
// the names a first renaming of them wrote beside them: the file's names are unique, and each comes
// back as it went.
TEST_F(RyxSornRoundTripNamesTest, RenamingGivesBackEveryName)
{
    std::vector<std::size_t> lengths;
    for (std::size_t length = 1; length <= 100; ++length)
        lengths.push_back(length);
    const std::vector<std::string> once = NamesTripGenerated(lengths);
    std::vector<std::string> names;
    for (int copy = 0; copy < 3; ++copy)
        names.insert(names.end(), once.begin(), once.end());
    std::vector<std::string> written;
    NamesTripThroughTheManagers(names, written);
    names.insert(names.end(), written.begin(), written.end());
    const std::vector<std::string> restored = NamesTripThroughTheManagers(names, written);
    EXPECT_EQ(std::set<std::string>(written.begin(), written.end()).size(), written.size()) << "the file's names";
    ASSERT_EQ(restored.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(restored[i], names[i]) << "written as " << written[i];
}

// Through the plug-in, at the lengths around those where a case mask outgrows 32 bits: every name
// comes back as it went, where it stood; the second trip changes nothing.
TEST_F(RyxSornRoundTripNamesTest, EveryNameComesBack)
{
    const std::string scene = NamesTripScene(NamesTripGenerated({1, 2, 24, 25, 26, 27, 32, 33, 40, 70}),
                                             {"Arm", "arm", "door_ncl1_2", "Arm_ncl1_1", "leftHandIndexFingerControl_a1"});
    const RoundTripResult trip = RoundTrip(scene, {});
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> original = NamesTripNodes(trip.original.listing);
    const std::vector<std::string> back = NamesTripNodes(trip.first.listing);
    EXPECT_EQ(back.size(), original.size());
    const std::set<std::string> before(original.begin(), original.end());
    for (const std::string& line : back)
        EXPECT_TRUE(before.count(line)) << "came back as " << line;
    const std::set<std::string> after(back.begin(), back.end());
    for (const std::string& line : original)
        EXPECT_TRUE(after.count(line)) << "lost " << line;
}

namespace
{
// A character of the solver whose body parts are nodes the export renames: two of one name under two
// parents, two differing by case, and one whose name holds a suffix.
const char kNamesTripCharacter[] = R"(node transform rig
node transform arm -parent |rig
node transform leg
node transform arm -parent |leg
node transform Hand
node transform hand
node transform door_ncl1_2
character hero
characterLink 0 1 0 |rig|arm
characterLink 0 2 0 |leg|arm
characterLink 0 2 1 |hand
characterLink 0 3 0 |Hand
characterLink 0 3 1 |door_ncl1_2
)";
} // namespace

// Each body part comes back linked to its own node.
TEST_F(RyxSornRoundTripNamesTest, CharacterLinksOfRenamedNodesComeBack)
{
    Build(kNamesTripCharacter);
    host().setSolver(true);
    const std::vector<std::string> links = RoundTripLines(HSceneFile::listing(), "characterLink ");
    ASSERT_EQ(links.size(), 5u);
    ASSERT_TRUE(ExportTo(Path("hero.ryx"))) << m_errors;
    NewSession();
    host().setSolver(true);
    ASSERT_TRUE(RunCommand("RYXImport -f " + SornQuote(Path("hero.ryx")))) << m_errors;
    EXPECT_EQ(RoundTripLines(HSceneFile::listing(), "characterLink "), links);
}

namespace
{
// A cube of eight points whose faces each have their own normal at every corner.
#define NAMES_TRIP_CUBE_POLYGONS "-polygons 4 0 1 3 2 4 2 3 5 4 4 4 5 7 6 4 6 7 1 0 4 1 7 5 3 4 6 0 2 4 "
#define NAMES_TRIP_CUBE_HARD                                                                                  \
    NAMES_TRIP_CUBE_POLYGONS "-normals 0 0 1 0 1 0 0 0 -1 0 -1 0 1 0 0 -1 0 0 "                                 \
                             "-normalIds 0 0 0 0 1 1 1 1 2 2 2 2 3 3 3 3 4 4 4 4 5 5 5 5\n"
#define NAMES_TRIP_CUBE_POINTS "-points -1 -1 1 1 -1 1 -1 1 1 1 1 1 -1 1 -1 1 1 -1 -1 -1 -1 1 -1 -1 "
const char kNamesTripCube[] = "node transform box\n"
                              "node mesh boxShape -parent |box\n"
                              "mesh |box|boxShape " NAMES_TRIP_CUBE_POINTS NAMES_TRIP_CUBE_HARD;
// A smooth cube deformed by a blend shape whose target is a shown hard-edged cube of twice its size.
const char kNamesTripCubeTarget[] =
    "node transform box\n"
    "node mesh boxShape -parent |box\n"
    "node mesh boxShapeOrig -parent |box\n"
    "set |box|boxShapeOrig.intermediateObject 1\n"
    "mesh |box|boxShapeOrig " NAMES_TRIP_CUBE_POINTS NAMES_TRIP_CUBE_POLYGONS "\n"
    "mesh |box|boxShape " NAMES_TRIP_CUBE_POINTS NAMES_TRIP_CUBE_POLYGONS "\n"
    "node transform big\n"
    "node mesh bigShape -parent |big\n"
    "mesh |big|bigShape -points -2 -2 2 2 -2 2 -2 2 2 2 2 2 -2 2 -2 2 2 -2 -2 -2 -2 2 -2 -2 " NAMES_TRIP_CUBE_HARD
    "node blendShape box_BlendShaper\n"
    "connect |box|boxShapeOrig.outMesh box_BlendShaper.input[0].inputGeometry\n"
    "connect box_BlendShaper.outputGeometry[0] |box|boxShape.inMesh\n"
    "connect |big|bigShape.outMesh box_BlendShaper.target[0].targetGroup[0].targetGeometry[6000]\n"
    "set box_BlendShaper.weight[0] 0.5\n";
#undef NAMES_TRIP_CUBE_POINTS
#undef NAMES_TRIP_CUBE_HARD
#undef NAMES_TRIP_CUBE_POLYGONS

// The mesh's point count, then each corner in polygon order: its point and its normal.
std::vector<double> NamesTripCorners(const char* transform)
{
    HDagPath path;
    EXPECT_TRUE(ExtractPath(transform, path)) << transform;
    HStatus status;
    const HFnMesh mesh(path, &status);
    EXPECT_TRUE(status) << transform;
    if (!status) return {};
    std::vector<double> out{double(mesh.numVertices())};
    HVectorArray normals;
    mesh.getNormals(normals);
    HDagPath shape = path;
    shape.extendToShape();
    for (HItMeshPolygon it(shape); !it.isDone(); it.next())
        for (int l = 0; l < int(it.polygonVertexCount()); ++l)
        {
            HPoint p;
            mesh.getPoint(it.vertexIndex(l), p);
            const HVector n = normals[unsigned(it.normalIndex(l))];
            out.insert(out.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        }
    return out;
}
} // namespace

// With the default settings the cube comes back with its eight points and a normal of its face at
// every corner; with the split asked for, its points split along the edges and the corners stay.
TEST_F(RyxSornRoundTripNamesTest, HardEdgesComeBackByDefault)
{
    for (bool split : {false, true})
    {
        SCOPED_TRACE(split);
        RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportHardEdges, split);
        Build(kNamesTripCube);
        const std::vector<double> original = NamesTripCorners("|box");
        ASSERT_EQ(original.size(), 1u + 24u * 6u);
        RoundTrip(kNamesTripCube, {});
        ASSERT_FALSE(HasFatalFailure());
        std::vector<double> back = NamesTripCorners("|box");
        ASSERT_EQ(back.size(), original.size());
        EXPECT_EQ(back[0], split ? 24.0 : 8.0) << "points";
        for (std::size_t i = 1; i < original.size(); ++i)
            EXPECT_NEAR(back[i], original[i], 1e-6) << "corner value " << i;
    }
}

// A hard-edged mesh that is a blend-shape target gives the shape the normals of its vertices, one
// per point (the corner directions of a cube), not the normals of its first polygon vertices.
TEST_F(RyxSornRoundTripNamesTest, HardEdgedTargetsGiveTheirShapesVertexNormals)
{
    Build(kNamesTripCubeTarget);
    ASSERT_TRUE(ExportTo(Path("target.ryx"))) << m_errors;
    RyxSornReadBack read(Path("target.ryx"));
    ASSERT_NE(read.GetScene(), nullptr);
    ryxsdk_600::YRyxNode* box = read.GetScene()->GetRootNode()->FindChild("box", true);
    ASSERT_NE(box, nullptr);
    ryxsdk_600::YRyxGeometry* geometry = box->GetGeometry();
    ASSERT_NE(geometry, nullptr);
    ASSERT_EQ(geometry->GetShapeCount(), 1);
    ryxsdk_600::YRyxShape* shape = geometry->GetShape(0);
    ASSERT_EQ(shape->GetNormalsElement() ? shape->GetNormalsElement()->mDirectArray.GetCount() : 0, 8);
    const double corner = 1.0 / std::sqrt(3.0);
    for (int i = 0; i < 8; ++i)
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(std::fabs(shape->GetNormals()[i][axis]), corner, 1e-6) << "normal " << i;
}

namespace
{
// User attributes named like the hidden marker of a joint's kind: of other types and forms, and of
// the marker's own form with a value no import writes. Each node has a child.
const char kNamesTripMarkers[] = R"(node transform door
attr |door vantoryTypeID int
set |door.vantoryTypeID 7
node transform knob -parent |door
node transform latch
attr |latch vantoryTypeID short -short ryxID
set |latch.vantoryTypeID 5
node transform bolt -parent |latch
node transform crate
attr |crate vantoryTypeID short -short ryxID -hidden -notConnectable
set |crate.vantoryTypeID -3
node transform lid -parent |crate
node joint hip
attr |hip vantoryTypeID double
set |hip.vantoryTypeID 2
node joint knee -parent |hip
)";
} // namespace

// Every node comes back of its kind, where it stood, and each attribute with its value; the export
// says nothing failed.
TEST_F(RyxSornRoundTripNamesTest, UserAttributesNamedLikeTheKindMarkerAreTheUsers)
{
    const RoundTripResult trip = RoundTrip(kNamesTripMarkers, {});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(NamesTripNodes(trip.first.listing), NamesTripNodes(trip.original.listing)) << trip.first.listing;
    EXPECT_EQ(RoundTripLines(trip.first.listing, "set |door.vantoryTypeID"),
              std::vector<std::string>{"set |door.vantoryTypeID 7"});
    EXPECT_EQ(RoundTripLines(trip.first.listing, "set |latch.vantoryTypeID"),
              std::vector<std::string>{"set |latch.vantoryTypeID 5"});
    EXPECT_EQ(RoundTripLines(trip.first.listing, "set |crate.vantoryTypeID"),
              std::vector<std::string>{"set |crate.vantoryTypeID -3"});
    EXPECT_EQ(RoundTripLines(trip.first.listing, "set |hip.vantoryTypeID"),
              std::vector<std::string>{"set |hip.vantoryTypeID 2"});
    EXPECT_EQ(RoundTripLines(trip.first.listing, "attr |hip ").size(), 1u) << trip.first.listing;
}

namespace
{
// A mesh with a textured shader; beside it a shader assigned to nothing with a texture on its colour,
// a texture connected to nothing, and a layered texture connected to nothing.
const char kNamesTripLoose[] = R"(node transform tri
node mesh triShape -parent |tri
mesh |tri|triShape -points 0 0 0 1 0 0 0 1 0 -polygons 3 0 1 2
node phong used
node shadingGroup usedSG
connect used.outColor usedSG.surfaceShader
member usedSG |tri|triShape
node fileTexture usedGrain
set usedGrain.fileTextureName "/maps/used.png"
connect usedGrain.outColor used.color
node lambert spare
node fileTexture spareGrain
set spareGrain.fileTextureName "/maps/grain.png"
connect spareGrain.outColor spare.color
node fileTexture loose
set loose.fileTextureName "/maps/loose.png"
node layeredTexture looseLayers
)";
} // namespace

// The file keeps materials and textures as a geometry uses them: the others are named, the used ones
// are not.
TEST_F(RyxSornRoundTripNamesTest, ShadersAndTexturesOfNoGeometryAreNamed)
{
    Build(kNamesTripLoose);
    ASSERT_TRUE(ExportTo(Path("loose.ryx"))) << m_errors;
    const std::string log = Log();
    for (const char* line : {
             "Shader \"spare\": it is assigned to nothing; the file keeps the shaders of geometry only, so it does "
             "not come back.",
             "Texture \"spareGrain\": it feeds no shader assigned to geometry; the file keeps the textures of "
             "geometry only, so it does not come back.",
             "Texture \"loose\": it feeds no shader assigned to geometry; the file keeps the textures of geometry "
             "only, so it does not come back.",
             "Texture \"looseLayers\": it feeds no shader assigned to geometry; the file keeps the textures of "
             "geometry only, so it does not come back.",
         })
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    for (const char* used : {"\"used\"", "\"usedGrain\""})
        EXPECT_EQ(log.find(used), std::string::npos) << used << "\n" << log;
}

namespace
{
// The working directory for the object's lifetime.
class NamesTripWorkingDirectory
{
public:
    explicit NamesTripWorkingDirectory(const std::string& folder)
    {
        char buffer[4096];
        if (getcwd(buffer, sizeof buffer)) m_old = buffer;
        m_ok = chdir(folder.c_str()) == 0;
    }
    ~NamesTripWorkingDirectory()
    {
        if (!m_old.empty()) (void)chdir(m_old.c_str());
    }
    NamesTripWorkingDirectory(const NamesTripWorkingDirectory&) = delete;
    NamesTripWorkingDirectory& operator=(const NamesTripWorkingDirectory&) = delete;
    bool ok() const { return m_ok; }

private:
    std::string m_old;
    bool m_ok = false;
};

const char kNamesTripRelativeTexture[] = R"(node transform tri
node mesh triShape -parent |tri
mesh |tri|triShape -points 0 0 0 1 0 0 0 1 0 -polygons 3 0 1 2
uvSet |tri|triShape map1 -uvs 0 0 1 0 0 1 -ids 0 1 2
node phong wood
node shadingGroup woodSG
connect wood.outColor woodSG.surfaceShader
member woodSG |tri|triShape
node fileTexture woodGrain
set woodGrain.fileTextureName "textures/wood.bmp"
connect woodGrain.outColor wood.color
)";
} // namespace

// The host reads "textures/wood.bmp" from the working directory, the user's project: the file, in a
// folder of the project, gets that path, and the name relative to its own folder. The import gives
// the host the same path.
TEST_F(RyxSornRoundTripNamesTest, RelativeTextureNamesStartAtTheFilesFolder)
{
    namespace fs = std::filesystem;
    const std::string project = Path("project");
    fs::create_directories(project + "/textures");
    fs::create_directories(project + "/scenes");
    std::ofstream(project + "/textures/wood.bmp") << "BM not an image";
    const std::string file = project + "/scenes/scene.ryx";
    NamesTripWorkingDirectory inProject(project);
    ASSERT_TRUE(inProject.ok());
    Build(kNamesTripRelativeTexture);
    ASSERT_TRUE(ExportTo(file)) << m_errors;
    {
        RyxSornReadBack read(file);
        ASSERT_NE(read.GetScene(), nullptr);
        ryxsdk_600::YRyxEntity* entity = read.GetScene()->GetEntity();
        ASSERT_EQ(entity->GetTextureCount(), 1);
        EXPECT_STREQ(entity->GetTexture(0)->GetRelativeFileName(), "../textures/wood.bmp");
        EXPECT_EQ(fs::path(entity->GetTexture(0)->GetFileName()), fs::path(project + "/textures/wood.bmp"));
    }
    ASSERT_TRUE(ImportIntoNewSession(file)) << m_errors;
    HString name;
    HSelectionList list;
    ASSERT_TRUE(list.add(HString("woodGrain")));
    HObject texture;
    ASSERT_TRUE(list.getDependNode(0, texture));
    ASSERT_TRUE(HFnDependencyNode(texture).findPlug("fileTextureName").getValue(name));
    EXPECT_EQ(fs::path(name.str()), fs::path(project + "/textures/wood.bmp"));
}
