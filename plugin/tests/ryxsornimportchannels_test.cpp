// SDK files imported by each build of the plug-in, as the sorn program runs it: a node's rotation
// order comes into the host whatever "RotationActive" says (the SDK turns the node by it), static
// and keyed, keyed visibility's constant keys of "next" mode step where the file's do, and a merge
// of another take names the plugs whose keys it leaves, a character without the solver is named, and
// the pivots and pre-rotations of joints and nulls place them where the file does, and a blend-shape
// deformer the import renames is named.
#include "character/yryxcharacter.h"
#include "fcurve/yfcurve.h"
#include "foundation/yhelpers.h"
#include "foundation/tests/tempfolderfixture.h"
#include "io/yryxexporter.h"
#include "io/tests/yryxoutcome.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxshape.h"
#include "plugin/sornutility.h"
#include "plugin/tests/ryxsornrun.h"
#include "ryxformat/yryxformatregistration.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxskeleton.h"
#include "scene/yryxtakeinfo.h"
#include "scene/yryxtakenode.h"
#include "sornapi/hdagpath.h"
#include "sornapi/hhost.h"
#include "sornapi/hscenefile.h"
#include "sornapi/hunits.h"

#include <gtest/gtest.h>

#include <cmath>

#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace ryxsdk_600;

YTime ImportSeconds(double seconds)
{
    YTime time;
    time.SetSecondDouble(seconds);
    return time;
}

// Keys (seconds, value) of one interpolation; constant keys in "next" mode when asked.
void ImportKeys(YFCurve& curve, const std::vector<std::pair<double, float>>& keys, unsigned interpolation,
                 bool next = false)
{
    ASSERT_TRUE(curve.KeyModifyBegin(int(keys.size())));
    for (int i = 0; i < int(keys.size()); ++i)
    {
        curve.KeySet(i, ImportSeconds(keys[size_t(i)].first), keys[size_t(i)].second, interpolation);
        if (next) curve.KeySetConstantMode(i, YFCURVE_CONSTANT_NEXT);
    }
    curve.KeyModifyEnd(int(keys.size()));
}

// The value a listing's "set" line gives the plug ("" when none).
std::string ListedValue(const std::string& listing, const std::string& plug)
{
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("set " + plug + " ")) return line.substr(5 + plug.size());
    return "";
}

// The key lines ("time value") of the curve that drives the plug in a listing.
std::vector<std::string> ListedKeys(const std::string& listing, const std::string& plug)
{
    std::string curve;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string verb, source, destination;
        words >> verb >> source >> destination;
        if (verb == "connect" && destination == plug && source.ends_with(".output"))
            curve = source.substr(0, source.size() - 7);
    }
    std::vector<std::string> keys;
    std::istringstream again(listing);
    for (std::string line; std::getline(again, line);)
    {
        std::istringstream words(line);
        std::string verb, name, time, value;
        words >> verb >> name >> time >> value;
        if (verb == "key" && name == curve && !curve.empty()) keys.push_back(time + " " + value);
    }
    return keys;
}

class PluginImportChannels : public TempFolderTest
{
};

// The scene written to the file, binary; whether it was.
bool ImportWrite(YRyxSdkManager& manager, YRyxScene& scene, const std::string& file)
{
    YRyxExporter* exporter = manager.CreateYRyxExporter();
    bool written = exporter->Initialize(file.c_str());
    exporter->SetFileFormat(YRyxExporter::eRyxBinary);
    written = written && exporter->Export(scene);
    EXPECT_TRUE(written) << exporter->GetLastErrorString();
    manager.DestroyYRyxExporter(exporter);
    return written;
}

// A take of the scene from 0 to the seconds given, made current; whether it was.
bool ImportTake(YRyxScene& scene, const char* name, double seconds)
{
    if (!scene.CreateTake(name) || !scene.SetCurrentTake(name)) return false;
    YRyxTakeInfo info;
    info.mName = name;
    info.mLocalTimeSpan.Set(ImportSeconds(0.0), ImportSeconds(seconds));
    info.mReferenceTimeSpan = info.mLocalTimeSpan;
    return scene.SetTakeInfo(info);
}

// The file imported into a new scene by the build, in a folder of the build's, and the scene listed.
SornSessionOutcome ImportListed(const std::string& folder, int build, const std::string& file)
{
    return RunSornSession(build, folder + "/b" + std::to_string(build), "",
                          {"RYXImportShowUI -v false", "RYXImport -f " + SornQuote(file), "sornListScene"});
}

// Nodes the SDK makes ("RotationActive" off) turned in ZXY with still angles and in YZX keyed, and a
// visibility of "next" keys, through each build: the host gets each order (the listing counts
// ZXY 2, YZX 1) with the file's angles, and the visibility's two steps per key, which the log names.
TEST_F(PluginImportChannels, RotationOrdersAndNextStepsOfNodesTheSdkMade)
{
    const std::string file = Path("orders.ryx");
    YRyxFormat_Register();
    {
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        YRyxNode* still = manager.CreateYRyxNode("still");
        YRyxNode* keyed = manager.CreateYRyxNode("keyed");
        YRyxNode* blink = manager.CreateYRyxNode("blink");
        for (YRyxNode* node : {still, keyed, blink})
            ASSERT_TRUE(scene->GetRootNode()->AddChild(node));
        still->SetRotationOrder(YRyxNode::eSourceSet, eEulerZXY);
        keyed->SetRotationOrder(YRyxNode::eSourceSet, eEulerYZX);
        ASSERT_FALSE(still->GetRotationActive());
        still->SetDefaultR(YRyxVector4(30.0, 40.0, 50.0));
        ASSERT_TRUE(ImportTake(*scene, "Walk", 3.0));
        ImportKeys(*keyed->GetCurrentTakeNode()->GetEulerRotationX(), {{0.0, 10.0f}, {1.0, 80.0f}},
                    YFCURVE_INTERPOLATION_LINEAR);
        ImportKeys(*keyed->GetCurrentTakeNode()->GetEulerRotationY(), {{0.0, 20.0f}, {1.0, -60.0f}},
                    YFCURVE_INTERPOLATION_LINEAR);
        ImportKeys(*blink->GetCurrentTakeNode()->GetVisibility(), {{0.0, 1.0f}, {1.0, 0.0f}, {2.0, 1.0f}},
                    YFCURVE_INTERPOLATION_CONSTANT, true);
        ASSERT_TRUE(ImportWrite(manager, *scene, file));
    }
    for (const int build : {65, 60})
    {
        SCOPED_TRACE(build);
        const SornSessionOutcome run = ImportListed(m_dir, build, file);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ListedValue(run.out, "|still.rotateOrder"), "2") << run.out;
        EXPECT_EQ(ListedValue(run.out, "|keyed.rotateOrder"), "1");
        // the still angles as the file holds them, in radians
        EXPECT_EQ(ListedValue(run.out, "|still.rotateX"), "0.5235987755982988");
        EXPECT_EQ(ListedValue(run.out, "|still.rotateY"), "0.6981317007977318");
        EXPECT_EQ(ListedValue(run.out, "|still.rotateZ"), "0.8726646259971648");
        EXPECT_EQ(ListedKeys(run.out, "|keyed.rotateX").size(), 2u) << run.out;
        // each "next" key steps to the next value one tick after its own time
        const std::vector<std::string> blinks = ListedKeys(run.out, "|blink.visibility");
        ASSERT_EQ(blinks.size(), 5u) << run.out;
        EXPECT_EQ(blinks[0], "0 1");
        EXPECT_EQ(blinks[1].substr(blinks[1].find(' ')), " 0");
        EXPECT_EQ(blinks[2], "1 0");
        EXPECT_EQ(blinks[3].substr(blinks[3].find(' ')), " 1");
        EXPECT_EQ(blinks[4], "2 1");
        EXPECT_NE(run.log.find("2 constant keys of \"next\" mode"), std::string::npos) << run.log;
    }
}

// A file of two takes: "Walk" keys the node's translation X and Y, "Run" its X alone. Importing
// "Walk" and merging "Run" into it leaves the Y keys of "Walk" in the scene, and the merge's log
// names that plug, in each build.
TEST_F(PluginImportChannels, MergingASecondTakeNamesThePlugsItLeavesKeyed)
{
    const std::string file = Path("takes.ryx");
    YRyxFormat_Register();
    {
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        YRyxNode* node = manager.CreateYRyxNode("mover");
        ASSERT_TRUE(scene->GetRootNode()->AddChild(node));
        for (const char* take : {"Walk", "Run"})
        {
            ASSERT_TRUE(ImportTake(*scene, take, 2.0));
            ImportKeys(*node->GetCurrentTakeNode()->GetTranslationX(), {{0.0, 1.0f}, {1.0, 5.0f}},
                        YFCURVE_INTERPOLATION_LINEAR);
            if (std::string(take) == "Walk")
                ImportKeys(*node->GetCurrentTakeNode()->GetTranslationY(), {{0.0, 2.0f}, {1.0, 7.0f}},
                            YFCURVE_INTERPOLATION_LINEAR);
        }
        ASSERT_TRUE(ImportWrite(manager, *scene, file));
    }
    for (const int build : {65, 60})
    {
        SCOPED_TRACE(build);
        const SornSessionOutcome run = RunSornSession(
            build, Path("b" + std::to_string(build)), "",
            {"RYXImportShowUI -v false", "RYXImport -f " + SornQuote(file) + " -t 0", "RYXImportMode -v merge",
             "RYXImport -f " + SornQuote(file) + " -t 1", "sornListScene"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ListedKeys(run.out, "|mover.translateY").size(), 2u) << run.out;
        EXPECT_NE(run.log.find("mover.translateY: keyed in the scene and not in the take \"Run\" of the file; its "
                               "keys stay."),
                  std::string::npos)
            << run.log;
        EXPECT_EQ(run.log.find("translateX: keyed in the scene"), std::string::npos) << run.log;
    }
}

// A file's character, imported without the host's character solver, is named in the log: the host
// has nowhere else to put it.
TEST_F(PluginImportChannels, CharactersLeftOutWithoutTheSolverAreNamed)
{
    const std::string file = Path("hero.ryx");
    YRyxFormat_Register();
    {
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        YRyxNode* hips = manager.CreateYRyxNode("hips");
        ASSERT_TRUE(scene->GetRootNode()->AddChild(hips));
        YRyxCharacterLink link;
        link.mNode = hips;
        scene->GetCharacter(scene->CreateCharacter("Hero"))->SetCharacterLink(0, link);
        ASSERT_TRUE(ImportWrite(manager, *scene, file));
    }
    const SornSessionOutcome run =
        RunSornSession(65, Path("b65"), "", {"RYXImportShowUI -v false", "RYXImport -f " + SornQuote(file)});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.log.find("Character \"Hero\" of the file is not imported"), std::string::npos) << run.log;
}

// Joints and nulls with rotation and scaling pivots and offsets, and a null with a pre-rotation, keyed,
// imported by each build: the host places each node and the nodes below it where the file does at
// every time (a joint's pivot once, not also baked into its translation; the null's pre-rotation,
// which a host transform has no place for, in its rotation).
TEST_F(PluginImportChannels, PivotsPlaceJointsAndNullsWhereTheFileDoes)
{
    const std::string file = Path("pivots.ryx");
    const std::vector<double> times = {0.0, 0.5, 1.0, 1.5, 2.0};
    const std::vector<std::string> paths = {"|Hip", "|Hip|Knee", "|Hip|Knee|Toe", "|Stand", "|Stand|Box", "|Arm", "|Arm|Hand"};
    std::vector<std::vector<ryxoutcome::RoadPlacement>> expected;
    YRyxFormat_Register();
    {
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        YRyxNode* root = scene->GetRootNode();
        auto make = [&](const char* name, YRyxNode* parent, bool joint)
        {
            YRyxNode* node = manager.CreateYRyxNode(name);
            if (joint)
            {
                YRyxSkeleton* skeleton = manager.CreateYRyxSkeleton();
                skeleton->SetSkeletonType(parent == root ? YRyxSkeleton::eRoot : YRyxSkeleton::eLimbNode);
                node->SetNodeAttribute(skeleton);
            }
            node->SetPivotState(YRyxNode::eSourceSet, YRyxNode::ePivotActive);
            node->SetRotationActive(true);
            EXPECT_TRUE(parent->AddChild(node));
            return node;
        };
        YRyxNode* hip = make("Hip", root, true);
        YRyxNode* knee = make("Knee", hip, true);
        YRyxNode* toe = make("Toe", knee, false);
        YRyxNode* stand = make("Stand", root, false);
        YRyxNode* box = make("Box", stand, false);
        YRyxNode* arm = make("Arm", root, false);
        YRyxNode* hand = make("Hand", arm, false);
        arm->SetPreRotation(YRyxNode::eSourceSet, YRyxVector4(10.0, 0.0, 20.0));
        hand->SetDefaultT(YRyxVector4(2.0, 1.0, 0.0));
        for (YRyxNode* node : {hip, stand})
        {
            node->SetDefaultT(YRyxVector4(3.0, 10.0, -2.0));
            node->SetRotationPivot(YRyxNode::eSourceSet, YRyxVector4(1.0, 2.0, -1.0));
            node->SetRotationOffset(YRyxNode::eSourceSet, YRyxVector4(0.5, 0.0, 1.0));
        }
        knee->SetDefaultT(YRyxVector4(0.0, -4.0, 0.0));
        knee->SetDefaultS(YRyxVector4(1.5, 0.5, 1.0));
        knee->SetRotationPivot(YRyxNode::eSourceSet, YRyxVector4(0.0, 1.0, 0.0));
        knee->SetScalingPivot(YRyxNode::eSourceSet, YRyxVector4(0.5, -1.0, 0.5));
        knee->SetScalingOffset(YRyxNode::eSourceSet, YRyxVector4(0.0, 0.5, 0.0));
        toe->SetDefaultT(YRyxVector4(0.0, -3.0, 1.0));
        box->SetDefaultT(YRyxVector4(0.0, -3.0, 1.0));
        ASSERT_TRUE(ImportTake(*scene, "Walk", 2.0));
        for (YRyxNode* node : {hip, stand, arm})
            ImportKeys(*node->GetCurrentTakeNode()->GetEulerRotationZ(), {{0.0, 0.0f}, {2.0, 60.0f}},
                       YFCURVE_INTERPOLATION_LINEAR);
        ImportKeys(*knee->GetCurrentTakeNode()->GetEulerRotationX(), {{0.0, 10.0f}, {2.0, -50.0f}},
                   YFCURVE_INTERPOLATION_LINEAR);
        for (YRyxNode* node : {hip, knee, toe, stand, box, arm, hand})
        {
            expected.emplace_back();
            const std::string take = "Walk";
            for (double seconds : times)
                expected.back().push_back(ryxoutcome::RoadWorld(*node, *scene, &take, ImportSeconds(seconds)));
        }
        ASSERT_TRUE(ImportWrite(manager, *scene, file));
    }
    for (const int build : {65, 60})
    {
        SCOPED_TRACE(build);
        const SornSessionOutcome run = ImportListed(m_dir, build, file);
        ASSERT_EQ(run.status, 0) << run.err;
        HHost::instance().resetSession();
        std::string error;
        ASSERT_TRUE(HSceneFile::load(run.out.substr(run.out.find("units ")), error)) << error;
        for (size_t t = 0; t < times.size(); ++t)
        {
            HAnimControl::setCurrentTime(HTime(times[t], HTime::kSeconds));
            for (size_t n = 0; n < paths.size(); ++n)
            {
                HDagPath path;
                ASSERT_TRUE(ExtractPath(paths[n].c_str(), path)) << paths[n];
                const HMatrix world = path.inclusiveMatrix();
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 3; ++c)
                        EXPECT_NEAR(world(r, c), expected[n][t].m[c][r], 1e-4)
                            << paths[n] << " at " << times[t] << " s, row " << r << " column " << c;
            }
        }
    }
    HHost::instance().resetSession();
}

} // namespace

// A file's blend-shape deformer ("legBlend" of "legBlend.twist") takes "_BlendShaper" in the host, so
// the next export names its shapes otherwise: each build's log names the deformer's old and new name;
// one that has the suffix already keeps its name, and nothing is said.
TEST_F(PluginImportChannels, BlendShapeDeformersTheImportRenamesAreNamed)
{
    struct Case
    {
        const char* shape;
        const char* deformer; // in the host
        bool renamed;
    };
    for (const Case& c : {Case{"legBlend.twist", "legBlend_BlendShaper", true},
                          Case{"legBlend_BlendShaper.twist", "legBlend_BlendShaper", false}})
    {
        const std::string file = Path(std::string(c.renamed ? "renamed" : "kept") + ".ryx");
        YRyxFormat_Register();
        {
            YRyxSdkManager manager;
            YRyxScene* scene = manager.CreateYRyxScene();
            YRyxNode* leg = manager.CreateYRyxNode("leg");
            YRyxMesh* mesh = manager.CreateYRyxMesh();
            mesh->InitControlPoints(4);
            for (int i = 0; i < 4; ++i)
                mesh->GetControlPoints()[i] = YRyxVector4(i % 3 == 0 ? 0 : 1, i < 2 ? 0 : 1, 0);
            mesh->BeginPolygon();
            for (int i = 0; i < 4; ++i)
                mesh->AddPolygon(i);
            mesh->EndPolygon();
            YRyxShape* shape = manager.CreateYRyxShape();
            shape->Copy(static_cast<const YRyxGeometryBase&>(*mesh));
            shape->GetControlPoints()[2].mData[2] += 1.0;
            mesh->AddShape(shape, c.shape);
            leg->SetNodeAttribute(mesh);
            ASSERT_TRUE(scene->GetRootNode()->AddChild(leg));
            ASSERT_TRUE(ImportWrite(manager, *scene, file));
        }
        const std::string line = "Blend-shape deformer " + YQuotedName("legBlend") + " of the file";
        for (const int build : {65, 60})
        {
            const SornSessionOutcome run = ImportListed(Path(c.renamed ? "renamed" : "kept"), build, file);
            ASSERT_EQ(run.status, 0) << build << ": " << run.err;
            EXPECT_NE(run.out.find(std::string("node blendShape ") + c.deformer + "\n"), std::string::npos)
                << build << ": " << run.out;
            const size_t at = run.log.find(line);
            if (!c.renamed)
            {
                EXPECT_EQ(run.log.find("Blend-shape deformer "), std::string::npos) << build << ": " << run.log;
                continue;
            }
            ASSERT_NE(at, std::string::npos) << build << ": " << run.log;
            const std::string said = run.log.substr(at, run.log.find('\n', at) - at);
            EXPECT_NE(said.find("is named " + YQuotedName(c.deformer)), std::string::npos) << build << ": " << said;
        }
    }
}
