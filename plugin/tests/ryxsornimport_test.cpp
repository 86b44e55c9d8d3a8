// The import object and driver through the importer's public interface, with a scripted native
// reader whose scene each test builds: opening, the take, the log, a failed load that leaves the
// host scene alone, the new scene of mode 2, the playback range, refused resampling rates, the node
// set, old files, bind poses and the blend-shape report; then a real file.
#include "plugin/ryxsornimport.h"

#include "character/yryxpose.h"
#include "fcurve/yfcurve.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxlink.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxtexture.h"
#include "scene/yryxskeleton.h"
#include "io/tests/yryxiofakes.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/ryxsornutility.h"
#include "plugin/sornutility.h"
#include "plugin/tests/ryxsorntest.h"
#include "scene/yryxcamera.h"
#include "scene/yryxlight.h"
#include "scene/yryxscene.h"
#include "scene/yryxtakenode.h"
#include "sornapi/hfntransform.h"
#include "sornapi/hscenefile.h"
#include "sornapi/hunits.h"
#include "sornapi/tests/smallstack.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{
// What the reader saw of the takes the import selected, and what it builds into the scene.
std::vector<int> gImportTestSelections;
// Called by ImportTestReader::Read with the import's own manager and scene; an empty function
// leaves the scene as it is. Tests often assign lambdas that capture their locals by reference, so
// the function must not outlive the test that set it.
std::function<void(YRyxSdkManager&, YRyxScene&)> gImportTestBuild;
// Written into the reader's eAnimation option each time the options are fetched, so a test must
// set it before Import() for it to take effect.
bool gImportTestAnimation = true;
// Becomes the reader's message after each read. Left empty, it gives the import nothing to report,
// which the tests for a clean log and for an exact number of dialogs rely on.
std::string gImportTestRemarks;

// Stands in for the native reader. It changes FakeReader at two points, the options handed out and
// the read itself, and leaves success or failure to the script in ryxiotest::gScript. The
// namespace's globals link it to the tests, because the importer creates the reader and a test
// never holds one.
class ImportTestReader : public ryxiotest::FakeReader
{
public:
    ImportTestReader(YRyxSdkManager& manager, YRyxImporter& importer) : FakeReader(manager, &importer, "ryx")
    {
    }

    // The base class makes the options and this override sets one flag on them. The dynamic_cast
    // lets options of another kind, or null, pass through unchanged.
    YStreamOptions* GetReadOptions(bool parse) override
    {
        YStreamOptions* options = FakeReader::GetReadOptions(parse);
        if (auto* native = dynamic_cast<YStreamOptionsRyx*>(options))
            native->SetOption(YStreamOptionsRyx::eAnimation, gImportTestAnimation);
        return options;
    }
    bool Read(YRyxScene& scene, YStreamOptions* options) override
    {
        // Cleared before anything else, so that the list describes the latest read alone, even
        // when the options are not native ones and nothing is added.
        gImportTestSelections.clear();
        if (auto* native = dynamic_cast<YStreamOptionsRyx*>(options))
            for (int i = 0; i < native->mTakeInfo.GetCount(); ++i)
                gImportTestSelections.push_back(native->mTakeInfo[i]->mSelect);
        // Runs before the base read and regardless of its result. A read scripted to fail
        // therefore still leaves nodes in the SDK scene, and a test can show that none of them
        // reached the host.
        if (gImportTestBuild) gImportTestBuild(m_manager, scene);
        // The result is held back so that the remarks can be set after the base call; set earlier,
        // they could be replaced by whatever message that call leaves.
        const bool read = FakeReader::Read(scene, options);
        // what the read says of the file, which the import reports
        m_message = gImportTestRemarks.c_str();
        return read;
    }
};

// The host listing without the playback range and current time, which every animated import sets.
std::string ImportTestNodes()
{
    // rfind(prefix, 0) looks at position 0 alone, so it tests whether a line starts with the
    // prefix: "playback 5 9" is dropped, "node transform rig" is kept. Each kept line gets its
    // newline back, which lets tests search for several consecutive lines as one string.
    std::istringstream in(HSceneFile::listing());
    std::string line, out;
    while (std::getline(in, line))
        if (line.rfind("playback ", 0) != 0 && line.rfind("currentTime ", 0) != 0) out += line + "\n";
    return out;
}

// Appends a new node as the last child of the parent. Children keep the order of these calls, and
// the tests of depth-first order depend on that.
YRyxNode* ImportTestChild(YRyxSdkManager& manager, YRyxNode* parent, const char* name)
{
    YRyxNode* node = manager.CreateYRyxNode(name);
    parent->AddChild(node);
    return node;
}

// Fixture for imports from the scripted reader. The parameters are one shared instance and the
// reader's script is global, so both SetUp and TearDown restore them; otherwise an import type or
// a dialog switch set by one test would carry over into the next.
class RyxSornImportTest : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        ryxiotest::RegisterFakes();
        // Registered after the fakes, so that an importer opened in these tests gets an
        // ImportTestReader and not the plain fake.
        YRyxImporter::RegisterNativeReader(
            [](YRyxSdkManager& manager, YRyxImporter& importer) -> YRyxNativeReader*
            { return new ImportTestReader(manager, importer); });
        // The reset has to come first, because it would undo the two switches below. With the
        // dialogs off, a test that queues no answer does not meet a dialog; tests of dialogs turn
        // kImportShowUI back on.
        Params()->Reset();
        Params()->SetBoolParam(RyxSornUserParams::kImportShowUI, false);
        Params()->SetBoolParam(RyxSornUserParams::kExportShowUI, false);
        // The default file content: one node with a child. The first name carries both a namespace
        // and a suffix, and it reaches the host as "ns:Arm", as the test of mode 2 checks.
        gImportTestBuild = [](YRyxSdkManager& manager, YRyxScene& scene)
        {
            YRyxNode* arm = ImportTestChild(manager, scene.GetRootNode(), "ns:Arm_ncl1_1");
            ImportTestChild(manager, arm, "Hand");
        };
        // Removes a log left by an earlier test, so that what Log() returns was written by this
        // one.
        std::remove(Path("ryxsornlog.txt").c_str());
    }
    void TearDown() override
    {
        // Dropped here because the lambda may refer to locals of the test body, which are gone by
        // now.
        gImportTestBuild = nullptr;
        gImportTestAnimation = true;
        gImportTestRemarks.clear();
        Params()->Reset();
        PluginTest::TearDown();
    }
    static RyxSornUserParams* Params() { return RyxSornUserParams::Instance(); }
    // A fatal assertion in a helper ends the helper, not the test that called it. After a failed
    // open the test goes on, and its own check of Import() is what stops it.
    static void Open(RyxSornImport& import, const char* file = "/scenes/walk.ryx")
    {
        ASSERT_EQ(import.OpenProject(file), HStatus::kSuccess);
    }
    // Takes host scene text in the same line form that HSceneFile::listing() gives back, so that a
    // test can search the listing for the lines it loaded.
    static void LoadHost(const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(HSceneFile::load(text, error)) << error;
    }
};

TEST_F(RyxSornImportTest, OpenProject)
{
    // Before any open there is no importer, but the SDK manager already exists in import mode.
    // Later tests use that to build scenes straight in the manager without opening a file.
    RyxSornImport import;
    EXPECT_EQ(import.GetImporter(), nullptr);
    EXPECT_EQ(import.GetSdkManager().GetMode(), RyxSornSdkManager::eImport);
    EXPECT_EQ(import.OpenProject("/scenes/walk.ryx"), HStatus::kSuccess);
    ASSERT_NE(import.GetImporter(), nullptr);
    EXPECT_EQ(ryxiotest::gScript.openedName, "/scenes/walk.ryx");
    // The scripted file describes two takes. The take selection test indexes takes 0 and 1 on the
    // strength of this.
    EXPECT_EQ(import.GetImporter()->GetTakeCount(), 2);

    // a file the importer cannot be initialised with
    ryxiotest::gScript.openOk = false;
    // A refused open is reported as kNotFound, and the same import object can be used again: the
    // open at the end of this sequence succeeds after two refusals.
    EXPECT_EQ(import.OpenProject("/scenes/missing.ryx"), HStatus::kNotFound);
    // a file of another name is opened at once too: the plug-in reads it as RYX
    EXPECT_EQ(import.OpenProject("/scenes/walk.bin"), HStatus::kNotFound);
    ryxiotest::gScript.openOk = true;
    EXPECT_EQ(import.OpenProject("/scenes/walk.bin"), HStatus::kSuccess);
    EXPECT_EQ(ryxiotest::gScript.openedName, "/scenes/walk.bin");
    // Closing drops the importer, and the fakes' count of live objects must be back at zero. Since
    // the count belongs to the fakes, it also covers the earlier opens on this object, refused
    // ones included.
    EXPECT_EQ(import.CloseProject(), HStatus::kSuccess);
    EXPECT_EQ(import.GetImporter(), nullptr);
    EXPECT_EQ(ryxiotest::gScript.alive, 0);

    // The word after "-f" is the file name, taken whole with its space, and the unrelated "-x"
    // before it does no harm. A "-f" with nothing after it makes parseArgs return false.
    HString file;
    EXPECT_TRUE(RyxSornImport::parseArgs(HArgList(std::vector<HString>{"-x", "-f", "a b.ryx"}), file));
    EXPECT_STREQ(file.asChar(), "a b.ryx");
    EXPECT_FALSE(RyxSornImport::parseArgs(HArgList(std::vector<HString>{"-f"}), file));
}

TEST_F(RyxSornImportTest, ImportsTheChosenTakeAndWritesTheLog)
{
    RyxSornImport import;
    Open(import);
    YRyxImporter* importer = import.GetImporter();
    // The selection is made on the importer's take infos after the open and before Import(). It
    // has to travel through the read options to the reader, which records it in file order, hence
    // {0, 1} below.
    importer->GetTakeInfo(0)->mSelect = 0;
    importer->GetTakeInfo(1)->mSelect = 1;
    import.SetTakeName("Take 1");
    std::string current;
    gImportTestBuild = [&](YRyxSdkManager& manager, YRyxScene& scene)
    {
        ImportTestChild(manager, scene.GetRootNode(), "Arm");
        scene.CreateTake("Take 1");
    };
    LoadHost("node transform keep\n");

    ASSERT_EQ(import.Import(), HStatus::kSuccess);
    EXPECT_EQ(gImportTestSelections, (std::vector<int>{0, 1}));
    // the scene lives only during the import; merge mode leaves the host's nodes
    EXPECT_EQ(import.GetScene(), nullptr);
    // The log object exists during the import only, like the scene, and the SDK nodes are gone as
    // well. An import object that stays alive afterwards holds no nodes of the file.
    EXPECT_EQ(import.GetLog(), nullptr);
    EXPECT_EQ(import.GetSdkManager().GetYRyxNodeCount(), 0);
    EXPECT_NE(HSceneFile::listing().find("node transform keep"), std::string::npos);

    // a clean import has nothing to log
    EXPECT_TRUE(Log().empty());
}

// A file that does not load: reported, and the host scene, mode 2 included, left as it was.
TEST_F(RyxSornImportTest, AFailedLoadLeavesTheHostSceneAsItWas)
{
    // The text includes a playback range because a failed load must not touch that either. For the
    // same reason the complete listing is compared here and not ImportTestNodes(), which leaves
    // the range out.
    LoadHost("node transform rig\nnode joint arm -parent |rig\nset |rig.translateX 2\nplayback 5 9\n");
    const std::string before = HSceneFile::listing();
    // The first round expects one dialog, the second none. The log entry and the unchanged host
    // scene are expected in both.
    for (const bool showUI : {true, false})
    {
        SCOPED_TRACE(showUI);
        // The record and the log file are emptied per round, so that the dialogs counted and the
        // text found below belong to this round.
        host().record().clear();
        std::remove(Path("ryxsornlog.txt").c_str());
        // kCreate is the mode that empties the host scene, so it is the one where clearing too
        // early would show in the listing.
        Params()->SetImportType(YRyxUserParams::kCreate);
        Params()->SetBoolParam(RyxSornUserParams::kImportShowUI, showUI);
        // Opening still succeeds with this setting; the failure comes in the read, after the
        // import has begun.
        ryxiotest::gScript.readOk = false;
        RyxSornImport import;
        // The quotes in the name must come through to the log as they are, without an escape
        // character added.
        Open(import, "/scenes/broken \"name\".ryx");
        // Queued before Import() because the dialog is answered while the import runs. In the
        // silent round nobody takes the answer, and user().clear() at the end of the round
        // discards it.
        user().queueAnswer("Ok");
        EXPECT_EQ(import.Import(), HStatus::kFailure);
        EXPECT_EQ(import.GetScene(), nullptr);
        EXPECT_EQ(HSceneFile::listing(), before);
        // The importer stays open after a failed import, so its error text can still be read. The
        // dialog must show exactly this text, and the log must contain it.
        const std::string error = import.GetImporter()->GetLastErrorString();
        ASSERT_FALSE(error.empty());

        const std::vector<HRecordEntry> shown = dialogs();
        ASSERT_EQ(shown.size(), showUI ? 1u : 0u);
        if (showUI)
        {
            EXPECT_EQ(shown[0].title, "RYX import Error");
            EXPECT_EQ(shown[0].message, error);
            EXPECT_EQ(shown[0].buttons, std::vector<std::string>{"Ok"});
        }
        const std::string log = Log();
        EXPECT_NE(log.find("File import: /scenes/broken \"name\".ryx"), std::string::npos) << log;
        EXPECT_NE(log.find(error), std::string::npos) << log;
        user().clear();
    }
    // without a file opened there is nothing to read
    RyxSornImport unopened;
    // With no importer there is no file to read, and the call must return a failure without
    // clearing the host scene, although the import type is still kCreate.
    EXPECT_EQ(unopened.Import(), HStatus::kFailure);
    EXPECT_EQ(HSceneFile::listing(), before);
}

TEST_F(RyxSornImportTest, ModeTwoEmptiesTheHostSceneOnlyAfterAGoodLoad)
{
    // Taken before anything is loaded, as the reference for what a new host scene contains.
    const std::string empty = ImportTestNodes();
    LoadHost("node transform rig\nnode joint arm -parent |rig\n");
    const std::string loaded = ImportTestNodes();
    // what the file's two nodes become
    const std::string imported = "node transform ns:Arm\nnode transform Hand -parent |ns:Arm\n";
    {
        // Merge mode first: the file's nodes are added and the host's own two stay. The second
        // import then starts from a scene holding both sets, so it has more to clear than the
        // loaded text.
        Params()->SetImportType(YRyxUserParams::kMerge);
        RyxSornImport import;
        Open(import);
        ASSERT_EQ(import.Import(), HStatus::kSuccess);
        EXPECT_NE(ImportTestNodes().find(imported), std::string::npos);
        EXPECT_NE(ImportTestNodes().find("node transform rig\nnode joint arm -parent |rig\n"), std::string::npos);
    }
    Params()->SetImportType(YRyxUserParams::kCreate);
    RyxSornImport import;
    Open(import);
    ASSERT_EQ(import.Import(), HStatus::kSuccess);
    // a new scene, counting in the file's frame rate (30 per second)
    std::string emptyAt30 = empty;
    // " -time 6" is 8 characters long and its replacement has the same length, so the rest of the
    // reference text stays as it was. The time unit is the one difference from an empty scene that
    // the import is allowed to make.
    emptyAt30.replace(emptyAt30.find(" -time 6"), 8, " -time 8");
    // A result of 0 from rfind at position 0 means the listing begins with the empty scene's text.
    // The imported nodes come after it, and a search for "rig" must find nothing.
    EXPECT_EQ(ImportTestNodes().rfind(emptyAt30, 0), 0u) << ImportTestNodes();
    EXPECT_NE(ImportTestNodes().find(imported), std::string::npos);
    EXPECT_EQ(ImportTestNodes().find("rig"), std::string::npos);
}

TEST_F(RyxSornImportTest, PlaybackRangeFollowsTheKeys)
{
    struct Case
    {
        const char* name;
        std::vector<double> keys; // seconds, on the translation X of one node
        double start, end;
    };
    // The second case has keys but no span: both lie at 2 s, and the result is the same as without
    // keys, 0 to 1/24 s, not a range at 2 s. The third has its keys out of order, so the range
    // must come from the smallest and largest times, 1.5 and 3, not from the first and last added.
    const std::vector<Case> cases = {
        {"no keys", {}, 0.0, 1.0 / 24.0},
        {"keys at one time", {2.0, 2.0}, 0.0, 1.0 / 24.0},
        {"keys over a span", {1.5, 3.0, 2.0}, 1.5, 3.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The starting range 7 to 9 and current time 8 match none of the expected values, so a
        // case cannot pass because the import left them alone.
        LoadHost("playback 7 9\ncurrentTime 8\n");
        gImportTestBuild = [&](YRyxSdkManager& manager, YRyxScene& scene)
        {
            YRyxNode* node = ImportTestChild(manager, scene.GetRootNode(), "Mover");
            YFCurve* curve = node->GetDefaultTakeNode()->GetTranslationX();
            // Inside the lambda a fatal assertion returns from the lambda only. The read continues
            // with a node without keys, and the test is marked as failed.
            ASSERT_NE(curve, nullptr);
            for (double t : c.keys)
            {
                YTime time;
                time.SetSecondDouble(t);
                curve->KeyAdd(time);
            }
        };
        RyxSornImport import;
        Open(import);
        ASSERT_EQ(import.Import(), HStatus::kSuccess);
        EXPECT_NEAR(HAnimControl::minTime().as(HTime::kSeconds), c.start, 1e-9);
        EXPECT_NEAR(HAnimControl::maxTime().as(HTime::kSeconds), c.end, 1e-9);
        // The current time moves to the start of the new range, so it does not stay at a time
        // outside it.
        EXPECT_NEAR(HAnimControl::currentTime().as(HTime::kSeconds), c.start, 1e-9);
    }
    // without animation the range stays
    LoadHost("playback 7 9\n");
    // The full listing, with the playback line that ImportTestNodes() would remove, since the
    // range is what must stay.
    const std::string before = HSceneFile::listing();
    gImportTestAnimation = false;
    RyxSornImport still;
    Open(still);
    ASSERT_EQ(still.Import(), HStatus::kSuccess);
    EXPECT_EQ(HSceneFile::listing(), before);
}

// A resampling rate that would divide by zero or never end is refused before any loop.
TEST_F(RyxSornImportTest, UnusableResamplingRatesAreReplaced)
{
    // The rate that replaces an unusable one: the frame rate of the SDK's global time mode.
    const double globalRate = YTime::GetFrameRate(YTime::GetGlobalTimeMode());
    // Each value defeats a simple check in its own way. A test for zero misses -24, comparisons
    // with NaN are false, and infinity is greater than zero but gives a time step of zero.
    for (const double rate :
         {0.0, -24.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        SCOPED_TRACE(rate);
        std::remove(Path("ryxsornlog.txt").c_str());
        // The rate is set in the export parameter. The log must name that parameter and not
        // kImportSamplingRate, so the message has to say which of the two was read.
        Params()->SetDoubleParam(YRyxUserParams::kExportSamplingRate, rate);
        gImportTestBuild = [](YRyxSdkManager& manager, YRyxScene& scene)
        {
            YRyxNode* node = ImportTestChild(manager, scene.GetRootNode(), "Mover");
            // Two keys one second apart give the curve a span to resample. Without a span a bad
            // step would have no loop to spoil.
            for (double t : {0.0, 1.0})
            {
                YTime time;
                time.SetSecondDouble(t);
                node->GetDefaultTakeNode()->GetTranslationX()->KeyAdd(time);
            }
        };
        RyxSornImport import;
        Open(import);
        // Returning at all is part of the check, because a step of zero would keep a resampling
        // loop running for ever.
        ASSERT_EQ(import.Import(), HStatus::kSuccess);
        // the log block: header, blank line, the message tab-indented
        const std::string log = Log();
        EXPECT_NE(log.find("File import: /scenes/walk.ryx\n\n\tkExportSamplingRate "), std::string::npos)
            << log;
        EXPECT_EQ(log.find("kImportSamplingRate"), std::string::npos) << log;
        // A backslash in the log would mean that line breaks or tabs were written as escape
        // sequences and not as the characters themselves.
        EXPECT_EQ(log.find('\\'), std::string::npos) << log;
    }
    Params()->SetDoubleParam(YRyxUserParams::kImportSamplingRate, 0.0);
    RyxSornImport import;
    // With true, the rate is read from the import parameter: 0 is replaced by the global rate,
    // while 48 comes back unchanged.
    EXPECT_EQ(import.CheckedSamplingRate(true), globalRate);
    Params()->SetDoubleParam(YRyxUserParams::kImportSamplingRate, 48.0);
    EXPECT_EQ(import.CheckedSamplingRate(true), 48.0);
}

TEST_F(RyxSornImportTest, NodeSetDropsReservedCamerasAndTargets)
{
    // No file is opened here. The tree is built in the import's own manager and passed straight to
    // FillVantoryNodeArray.
    RyxSornImport import;
    RyxSornSdkManager& manager = import.GetSdkManager();
    YRyxScene* scene = manager.CreateYRyxScene();
    YRyxNode* root = scene->GetRootNode();
    // Has all that gets a node dropped: a reserved name, a camera, and a place directly under the
    // root. The nodes "top" and "side" below each lack one of these and are kept.
    YRyxNode* persp = ImportTestChild(manager, root, "persp");
    persp->SetNodeAttribute(manager.CreateYRyxCamera());
    ImportTestChild(manager, persp, "perspAim");
    YRyxNode* top = ImportTestChild(manager, root, "top"); // no camera: kept
    // A camera whose name is not reserved stays in the set. Its target is left out of the set but
    // remains in the tree, still a child of the root.
    YRyxNode* shot = ImportTestChild(manager, root, "ns:Shot");
    shot->SetNodeAttribute(manager.CreateYRyxCamera());
    YRyxNode* target = ImportTestChild(manager, root, "Target");
    shot->SetTarget(target);
    YRyxNode* deep = ImportTestChild(manager, top, "side"); // not directly under the root: kept
    deep->SetNodeAttribute(manager.CreateYRyxCamera());

    import.FillVantoryNodeArray(root);
    std::vector<std::string> keys;
    for (int i = 0; i < import.GetVantoryNodeSet().GetCount(); ++i)
    {
        const char* key = nullptr;
        import.GetVantoryNodeSet().GetFromIndex(i, &key);
        keys.push_back(key);
    }
    // The keys are "Model::" followed by the full name, namespace included, and come out in sorted
    // order, not tree order: "side" precedes its parent "top".
    EXPECT_EQ(keys, (std::vector<std::string>{"Model::ns:Shot", "Model::side", "Model::top"}));
    // Left under the root are top, ns:Shot and Target. The camera persp was removed together with
    // its child, and the two lookups below show that the manager no longer knows either node.
    EXPECT_EQ(root->GetChildCount(false), 3);
    EXPECT_EQ(manager.FindYRyxNode("persp", 0), nullptr);
    EXPECT_EQ(manager.FindYRyxNode("perspAim", 0), nullptr);
    EXPECT_EQ(target->GetParent(), root);
    // The scene was created by the test and not by Import(), so the test has to destroy it.
    manager.DestroyYRyxScene(scene, true);
}

TEST_F(RyxSornImportTest, OldVersion)
{
    struct Case
    {
        int major, minor;
        bool pivotsUnused; // on a grandchild
        bool old;
    };
    // A file counts as old only if its version is below 5.8 and a node under the root does not use
    // its pivots. The pair 5.7 and 5.8 fixes the boundary, and 5.7 with pivots in use shows that
    // the version alone is not enough.
    for (const Case& c : std::vector<Case>{{5, 7, true, true},
                                           {5, 8, true, false},
                                           {6, 1, true, false},
                                           {5, 7, false, false},
                                           {4, 0, true, true}})
    {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        // Set before the open, so that the importer consulted by IsOldVersion reports this version
        // for the file.
        ryxiotest::gScript.version[0] = c.major;
        ryxiotest::gScript.version[1] = c.minor;
        RyxSornImport import;
        ASSERT_EQ(import.OpenProject("/scenes/old.ryx"), HStatus::kSuccess);
        YRyxScene* scene = import.GetSdkManager().CreateYRyxScene();
        // The child always has active pivots. The rows expected to be old can therefore pass only
        // if the search goes on down to the grandchild.
        YRyxNode* child = ImportTestChild(import.GetSdkManager(), scene->GetRootNode(), "a");
        child->SetPivotState(YRyxNode::eSourceSet, YRyxNode::ePivotActive);
        YRyxNode* grandchild = ImportTestChild(import.GetSdkManager(), child, "b");
        grandchild->SetPivotState(YRyxNode::eSourceSet,
                                  c.pivotsUnused ? YRyxNode::ePivotReference : YRyxNode::ePivotActive);
        // the root itself does not count
        scene->GetRootNode()->SetPivotState(YRyxNode::eSourceSet, YRyxNode::ePivotReference);
        EXPECT_EQ(RyxSornImport::IsOldVersion(scene->GetRootNode(), import.GetImporter()), c.old);
        import.GetSdkManager().DestroyYRyxScene(scene, true);
    }
}

// Two bind poses that hold the same joint: after the deformation pass the joint stands as before.
TEST_F(RyxSornImportTest, BindPosesAreRestoredFromTheLastToTheFirst)
{
    // The joint stands at translation X 4 and rotation Z 0.25, well away from the bind matrix used
    // below. A pass that forgot to put the joint back would show at once in the comparison.
    LoadHost("node joint hip\nnode joint knee -parent |hip\nset |hip|knee.translateX 4\nset "
             "|hip|knee.rotateZ 0.25\n");
    HDagPath kneePath;
    ASSERT_TRUE(ExtractPath("|hip|knee", kneePath));
    YRyxMatrix before;
    RyxSornUtility::GetHFnTransformNode(HFnTransform(kneePath), before);

    gImportTestBuild = [&](YRyxSdkManager& manager, YRyxScene& scene)
    {
        // Bound to the host node without being merged, as a node the import created is.
        auto* knee = static_cast<RyxSornNode*>(ImportTestChild(manager, scene.GetRootNode(), "KneeJoint"));
        knee->SetDagPath(&kneePath);
        // its default take agrees with the host (single precision), which the animation pass writes back
        knee->SetDefaultT(YRyxVector4(4, 0, 0));
        // The host holds the angle in radians and the SDK node in degrees: 0.25 times 57.2958 is
        // about 14.32 degrees.
        knee->SetDefaultR(YRyxVector4(0, 0, 0.25 * 57.29577951308232));
        // bind poses of a scene agree on a node's matrix
        const YRyxMatrix bind(YRyxVector4(10, 1, 2), YRyxVector4(0, 30, 0), YRyxVector4(1, 1, 1));
        // With two poses the order of undoing matters. The state saved when the second is applied
        // may already be the bind matrix of the first, so undoing the first one last is what
        // brings back the original position.
        for (const char* name : {"first", "second"})
        {
            YRyxPose* pose = manager.CreateYRyxPose(name, true);
            pose->Add("Model::RootNode", YRyxMatrix(), false);
            // Add returns the index of the new entry, and a negative value means it was refused.
            // The pose refers to the node by its "Model::" name, so the node has to exist before
            // this line.
            ASSERT_GE(pose->Add("Model::KneeJoint", bind, false), 0);
            scene.AddPose(pose);
        }
    };
    RyxSornImport import;
    Open(import);
    ASSERT_EQ(import.Import(), HStatus::kSuccess);
    YRyxMatrix after;
    RyxSornUtility::GetHFnTransformNode(HFnTransform(kneePath), after);
    // The tolerance is wider than the 1e-12 used for the bind matrices, because the joint's values
    // pass through single precision on their way back.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(after.mData[i], before.mData[i], 1e-6) << i;

    // each pose of the file is a host bind pose of its name holding the joint with the pose's matrix,
    // where an export finds the bind matrix again
    const YRyxMatrix bind(YRyxVector4(10, 1, 2), YRyxVector4(0, 30, 0), YRyxVector4(1, 1, 1));
    for (const char* name : {"first", "second"})
    {
        SCOPED_TRACE(name);
        HObject pose;
        ASSERT_EQ(SornFindNode(name, pose), HStatus::kSuccess);
        const HFnDependencyNode poseNode(pose);
        EXPECT_TRUE(poseNode.findPlug("bindPose").asBool());
        HPlugArray sources;
        // The arguments ask for the plugs that feed this one, not those it feeds. Member 0 is the
        // joint even though the pose lists the root node first, as the root has no node in the
        // host.
        poseNode.findPlug("members").elementByLogicalIndex(0).connectedTo(sources, true, false);
        ASSERT_EQ(sources.length(), 1u);
        EXPECT_EQ(sources[0].node(), kneePath.node());
        HMatrix world;
        ASSERT_TRUE(poseNode.findPlug("worldMatrix").elementByLogicalIndex(0).getValue(world));
        // The SDK matrix is read as a flat array and the host matrix by row and column: i = 13 is
        // row 3, column 1. The two must agree without a transpose.
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(world(unsigned(i / 4), unsigned(i % 4)), bind.mData[i], 1e-12) << i;
    }
    // A new manager in export mode and a new node share nothing with the import but the host path,
    // so the matrix found below can come only from what the import left in the host scene.
    RyxSornSdkManager manager(RyxSornSdkManager::eExport);
    RyxSornNode* knee = manager.CreateRyxSornNode("knee", &kneePath);
    YRyxMatrix found;
    ASSERT_TRUE(RyxSornUtility::GetBindPoseMatrix(knee, found));
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(found.mData[i], bind.mData[i], 1e-12) << i;
    manager.DestroyRyxSornNode(knee, false);
}

// What the reader says of the file goes to the log, and with the dialog on, to a warning.
TEST_F(RyxSornImportTest, WhatTheReaderSaysIsReported)
{
    // Two lines, one with quotes, to check that every line is indented separately and that the
    // quotes are neither dropped nor escaped.
    gImportTestRemarks = "A link names node \"twin\".\nAnother line.";
    Params()->SetBoolParam(RyxSornUserParams::kImportShowUI, true);
    user().queueAnswer("Ok");
    RyxSornImport import;
    Open(import);
    ASSERT_EQ(import.Import(), HStatus::kSuccess);
    EXPECT_NE(
        Log().find("\tThe file was read; the reader says:\n\tA link names node \"twin\".\n\tAnother line.\n"),
        std::string::npos)
        << Log();
    // The dialog shows the same text as the log in another layout: a blank line after the heading
    // and four spaces where the log has a tab.
    const std::vector<HRecordEntry> shown = dialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "RYX import Warning");
    EXPECT_EQ(shown[0].message,
              "The file was read; the reader says:\n\n    A link names node \"twin\".\n    Another line.\n");
}

TEST_F(RyxSornImportTest, SkinWithoutBindPoseIsReported)
{
    gImportTestBuild = [](YRyxSdkManager& manager, YRyxScene& scene)
    {
        YRyxNode* joint = ImportTestChild(manager, scene.GetRootNode(), "joint");
        YRyxNode* skin = ImportTestChild(manager, scene.GetRootNode(), "skin");
        YRyxMesh* mesh = manager.CreateYRyxMesh();
        skin->SetNodeAttribute(mesh);
        // The link ties the mesh to the joint and so makes it a skin. No pose is added to the
        // scene, and that is the combination the warning is about.
        YRyxLink* link = manager.CreateYRyxLink();
        link->SetLink(joint);
        mesh->AddLink(link);
    };
    // The same file is imported in both modes: kExclusiveMerge must stay silent and kMerge must
    // warn, in the log as well as in the dialog.
    for (const auto mode : {YRyxUserParams::kExclusiveMerge, YRyxUserParams::kMerge})
    {
        SCOPED_TRACE(mode);
        std::remove(Path("ryxsornlog.txt").c_str());
        host().record().clear();
        Params()->SetImportType(mode);
        Params()->SetBoolParam(RyxSornUserParams::kImportShowUI, true);
        user().queueAnswer("Ok");
        RyxSornImport import;
        Open(import);
        ASSERT_EQ(import.Import(), HStatus::kSuccess);
        const std::vector<HRecordEntry> shown = dialogs();
        // One flag drives the checks of both the dialog and the log, so that the two cannot
        // disagree about whether the warning was given.
        const bool reported = mode != YRyxUserParams::kExclusiveMerge;
        ASSERT_EQ(shown.size(), reported ? 1u : 0u);
        EXPECT_EQ(Log().find("does not contain a BindPose section") != std::string::npos, reported);
        if (!reported) continue;
        EXPECT_EQ(shown[0].title, "RYX import Warning");
        EXPECT_EQ(
            shown[0].message,
            "This .ryx file does not contain a BindPose section. \nExecuting the command 'Go to Bind Pose' "
            "may not give the expected results.");
        user().clear();
    }
}

TEST_F(RyxSornImportTest, BlendShapeReport)
{
    RyxSornImport import;
    RyxSornSdkManager& manager = import.GetSdkManager();
    std::vector<YRyxNode*> nodes;
    // The nodes belong to no scene. The report needs only their names, and the test fills
    // mBlendShapeFailures itself, so no import has to run.
    for (const char* name : {"Face", "Brow", "Lip", "Jaw"})
        nodes.push_back(manager.CreateYRyxNode(name));
    // as the host shows it: each backslash-n a line break
    const std::string head = "Import of blendshape animation failed for the following nodes:\n\n";
    const std::string tail = "\nMake sure the animation function curves exist on these nodes.\n"
                             " (Make sure each blendshape have at least a key)\n";
    struct Case
    {
        std::size_t count;
        std::string rows;
    };
    // Names are set three to a row, and a comma follows the third only when another name comes
    // after it. Three names end in "Lip" without a comma; with four, the row ends in "Lip, " and
    // "Jaw" starts a new one. An indented empty line closes the list each time.
    for (const Case& c : std::vector<Case>{{3, "        Face, Brow, Lip\n        \n"},
                                           {4, "        Face, Brow, Lip, \n        Jaw\n        \n"},
                                           {1, "        Face\n        \n"}})
    {
        SCOPED_TRACE(c.count);
        host().record().clear();
        Params()->SetBoolParam(RyxSornUserParams::kImportShowUI, true);
        import.mBlendShapeFailures.clear();
        for (std::size_t i = 0; i < c.count; ++i)
            import.mBlendShapeFailures.push_back(static_cast<RyxSornNode*>(nodes[i]));
        user().queueAnswer("Ok");
        import.DisplayBlendShapeImportWarningDialog();
        const std::vector<HRecordEntry> shown = dialogs();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, "RYX import error");
        EXPECT_EQ(shown[0].message, head + c.rows + tail);
        user().clear();
    }
    // With no failures recorded there must be no dialog, although the last round left
    // kImportShowUI on.
    host().record().clear();
    import.mBlendShapeFailures.clear();
    import.DisplayBlendShapeImportWarningDialog();
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(RyxSornImportTest, FileLevelHelpers)
{
    RyxSornImport import;
    RyxSornSdkManager& manager = import.GetSdkManager();
    YRyxScene* scene = manager.CreateYRyxScene();
    YRyxNode* root = scene->GetRootNode();
    YRyxNode* a = ImportTestChild(manager, root, "a");
    YRyxNode* b = ImportTestChild(manager, a, "b");
    YRyxNode* c = ImportTestChild(manager, root, "c");
    // Has no parent, so it lies outside the tree under root. It is used to show what the sort does
    // with a node it cannot place.
    YRyxNode* outside = manager.CreateYRyxNode("outside");

    std::vector<YRyxNode*> order;
    CollectNodesDepthFirst(root, order);
    // Each node comes before its children, and a whole branch before the next sibling: b, under a,
    // precedes c.
    EXPECT_EQ(order, (std::vector<YRyxNode*>{root, a, b, c}));

    auto record = [](YRyxNode* node)
    {
        RyxSornBindPoseRecord r;
        r.mNode = static_cast<RyxSornNode*>(node);
        return r;
    };
    std::vector<RyxSornBindPoseRecord> list = {record(c), record(outside), record(b), record(a)};
    // The records are put in the order of the tree, and the one for "outside" is dropped, so four
    // become three: a, b, c.
    SortBySceneOrder(list, root);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].mNode, a);
    EXPECT_EQ(list[1].mNode, b);
    EXPECT_EQ(list[2].mNode, c);
    // A list of one is returned as it is. Its node is not looked up, so even "outside" stays,
    // unlike in the longer list above.
    std::vector<RyxSornBindPoseRecord> single = {record(outside)};
    SortBySceneOrder(single, root);
    EXPECT_EQ(single.size(), 1u);

    // The sort compares names without their namespace and keeps one node per name. "ns::a" and "a"
    // count as the same name, so four entries become three.
    std::vector<YRyxNode*> names = {c, manager.CreateYRyxNode("ns::a"), a, b};
    SortNodeArray(names);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_STREQ(names[0]->GetNameWithoutNameSpacePrefix(), "a");
    EXPECT_STREQ(names[1]->GetNameWithoutNameSpacePrefix(), "b");
    EXPECT_STREQ(names[2]->GetNameWithoutNameSpacePrefix(), "c");

    // a deforming null becomes a limb-node joint
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    c->SetNodeAttribute(mesh);
    YRyxLink* link = manager.CreateYRyxLink();
    link->SetLink(b);
    mesh->AddLink(link);
    // CountSkinLinks takes the counter by reference, so it is started at zero here.
    int links = 0;
    CountSkinLinks(root, links);
    EXPECT_EQ(links, 1);
    // Checked before the conversion as well: b has no attribute of its own, so the skeleton found
    // afterwards must come from ConvertDeformingNullsToJoints.
    EXPECT_FALSE(IsSkeletonNode(b));
    ConvertDeformingNullsToJoints(root, manager);
    ASSERT_TRUE(IsSkeletonNode(b));
    EXPECT_EQ(b->GetSkeleton()->GetSkeletonType(), YRyxSkeleton::eLimbNode);
    EXPECT_FALSE(IsSkeletonNode(nullptr));
    manager.DestroyYRyxScene(scene, true);

    // a plug driven through a curve by another plug is protected only when the parameter says so
    LoadHost("node transform driver\nnode transform driven\ncurve drive -type 1\nkey drive 0 0\n"
             "connect driver.translateX drive.input\nconnect drive.output driven.translateY\n");
    HDagPath driven;
    ASSERT_TRUE(ExtractPath("|driven", driven));
    HPlug drivenY, drivenX;
    ASSERT_TRUE(RyxSornUtility::FindPlug(&driven, drivenY, "translateY"));
    ASSERT_TRUE(RyxSornUtility::FindPlug(&driven, drivenX, "translateX"));
    // The plug is driven all along, but after the fixture's reset kProtectDrivenKeys is off and
    // the answer is false. With the parameter on it becomes true, while translateX, which nothing
    // drives, stays unprotected.
    EXPECT_FALSE(IsProtectedDrivenPlug(drivenY));
    Params()->SetBoolParam(RyxSornUserParams::kProtectDrivenKeys, true);
    EXPECT_TRUE(IsProtectedDrivenPlug(drivenY));
    EXPECT_FALSE(IsProtectedDrivenPlug(drivenX));
}

// What decides how a scene looks and has no place in the host: a texture of each use but the
// colour stays off the shader's colour, a mesh's exchanged U and V, a light's aim, a layer's blend
// modes the host has no match for, and a material's, a camera's and a light's values set off those of
// a new one that the host's kinds do not hold are each named in the log and the result; a camera at
// the top aiming at a node beside it leaves the other top nodes at the top.
TEST_F(RyxSornImportTest, WhatLooksAndHasNoPlaceIsNamed)
{
    // One row per mesh. The name also forms the names of its material, "<name>Skin", and of its
    // textures, "<name>Map0" and "<name>Map1", so a log line can be traced back to its row.
    struct Case
    {
        const char* name;
        YRyxTexture::ETextureUse use;
        bool swap;
        int blend; // of a second layer; -1 for none
        const char* said; // in the log; null for nothing
    };
    const Case cases[] = {
        {"plain", YRyxTexture::eStandard, false, -1, nullptr},
        {"bumpy", YRyxTexture::eBumpNormalMap, false, -1, "its use as a bump map"},
        {"mirror", YRyxTexture::eSphericalReflexionMap, false, -1, "its use as a spherical reflection map"},
        {"ball", YRyxTexture::eSphereReflexionMap, false, -1, "its use as a sphere reflection map"},
        {"shade", YRyxTexture::eShadowMap, false, -1, "its use as a shadow map"},
        {"baked", YRyxTexture::eLightMap, false, -1, "its use as a light map"},
        {"turned", YRyxTexture::eStandard, true, -1, "its U and V exchanged"},
        {"twice", YRyxTexture::eStandard, false, YRyxLayerElementTexture::eModulate2, "\"modulate 2\""},
        {"most", YRyxTexture::eStandard, false, YRyxLayerElementTexture::eMaxBlend, "\"max blend\""},
    };
    Params()->SetImportType(YRyxUserParams::kCreate);
    gImportTestBuild = [&](YRyxSdkManager& manager, YRyxScene& scene)
    {
        YRyxNode* root = scene.GetRootNode();
        YRyxNode* cam = ImportTestChild(manager, root, "cam");
        YRyxCamera* camera = manager.CreateYRyxCamera();
        cam->SetNodeAttribute(camera);
        // display values the host's camera and light have no place for
        camera->GetPropertyHandler()->FindPropertyByName("ShowGrid")->SetDouble(0.0);
        // The target is a sibling of the camera under the root. The checks for "|plain" and the
        // other paths below confirm that handling this aim does not move the other top nodes under
        // a new parent.
        cam->SetTarget(ImportTestChild(manager, root, "camAim"));
        YRyxNode* spot = ImportTestChild(manager, root, "spot");
        YRyxLight* light = manager.CreateYRyxLight();
        light->SetLightType(YRyxLight::eSpot);
        spot->SetNodeAttribute(light);
        light->GetPropertyHandler()->FindPropertyByName("DrawGroundProjection")->SetDouble(0.0);
        spot->SetTarget(ImportTestChild(manager, root, "spotAim"));
        for (const Case& c : cases)
        {
            YRyxNode* node = ImportTestChild(manager, root, c.name);
            YRyxMesh* mesh = manager.CreateYRyxMesh();
            node->SetNodeAttribute(mesh);
            // Makes three points, of which 1 and 2 are then given positions. One triangle is
            // enough, since the test looks at materials and textures and not at the shape.
            mesh->InitControlPoints(3);
            mesh->SetControlPointAt(YRyxVector4(1, 0, 0), YRyxVector4(0, 0, 1), 1);
            mesh->SetControlPointAt(YRyxVector4(0, 1, 0), YRyxVector4(0, 0, 1), 2);
            mesh->BeginPolygon();
            for (int i = 0; i < 3; ++i)
                mesh->AddPolygon(i);
            mesh->EndPolygon();
            mesh->InitMaterialIndices(YRyxLayerElement::eAllSame);
            YRyxMaterial* skin = manager.CreateYRyxMaterial((std::string(c.name) + "Skin").c_str());
            mesh->AM(skin, 0);
            // a glow and a reflectivity the host's shader has no place for
            if (std::string(c.name) == "mirror")
            {
                skin->SetEmissive(YRyxColor(0.25, 0.5, 0.75, 1.0));
                skin->SetReflectivity(0.75);
            }
            // Rows with a blend mode get two layers, the others one. The row "twice" therefore has
            // twiceMap0 and twiceMap1.
            for (int layer = 0; layer < (c.blend >= 0 ? 2 : 1); ++layer)
            {
                YRyxTexture* texture =
                    manager.CreateYRyxTexture((std::string(c.name) + "Map" + std::to_string(layer)).c_str());
                texture->SetFileName(("/maps/" + std::string(c.name) + std::to_string(layer) + ".png").c_str());
                texture->SetTextureUse(c.use);
                texture->SetSwapUV(c.swap);
                // Layers are made on demand, because GetLayer below needs the layer of that index
                // to exist.
                while (mesh->GetLayerCount() <= layer)
                    mesh->CreateLayer();
                auto* element = new YRyxLayerElementTexture;
                element->mMappingMode = YRyxLayerElement::eAllSame;
                // The mode under test goes on the second layer, so what the log says of it
                // concerns the Map1 texture. The first layer keeps the same mode in all rows.
                element->mBlendMode = layer == 1 ? c.blend : YRyxLayerElementTexture::eTranslucent;
                element->mDirectArray.Add(texture);
                element->mIndexArray.Add(0);
                mesh->GetLayer(layer)->SetTextures(element);
            }
        }
    };
    RyxSornImport import;
    Open(import);
    ASSERT_EQ(import.Import(), HStatus::kSuccess);
    const std::string log = Log();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HDagPath path;
        EXPECT_TRUE(ExtractPath(("|" + std::string(c.name)).c_str(), path)) << "at the top";
        HSelectionList list;
        HObject shader;
        ASSERT_TRUE(list.add(HString(std::string(c.name) + "Skin")) && list.getDependNode(0, shader));
        HPlugArray sources;
        HFnDependencyNode(shader).findPlug("color").connectedTo(sources, true, false);
        // Textures of standard use are connected to the shader's colour, the one with exchanged U
        // and V included. In the two-layer rows the colour still has a single source.
        EXPECT_EQ(sources.length(), c.use == YRyxTexture::eStandard ? 1u : 0u);
        if (c.said)
        {
            EXPECT_NE(log.find(std::string(c.name) + "Map"), std::string::npos) << log;
            EXPECT_NE(log.find(c.said), std::string::npos) << log;
        }
    }
    // Five textures with another use and the one with exchanged U and V make six. The blend modes
    // are reported on Map1, and plainMap0 is not named at all.
    EXPECT_EQ(Count(log, "Map0"), 6) << log;
    EXPECT_NE(log.find("Light \"spot\": its aim at node \"spotAim\""), std::string::npos) << log;
    EXPECT_NE(log.find("Material \"mirrorSkin\": its Emissive, Reflectivity"), std::string::npos) << log;
    // A material that keeps the values of a new one must not appear, or every import would fill
    // the log with defaults.
    EXPECT_EQ(log.find("Material \"plainSkin\""), std::string::npos) << log;
    EXPECT_NE(log.find("Camera \"cam\": its ShowGrid (the host's camera"), std::string::npos) << log;
    EXPECT_NE(log.find("Light \"spot\": its DrawGroundProjection (the host's light"), std::string::npos) << log;
    // The SDK scene's root stands for the scene itself and must not turn into a host node.
    EXPECT_EQ(HSceneFile::listing().find("RootNode"), std::string::npos) << HSceneFile::listing();
    // The twelve are the six Map0 textures, two blend modes, the light's aim, and one entry each
    // for the material, the camera and the light. The material's two values count as one entry.
    EXPECT_NE(import.ResultText().find("12 properties of the file have no place"), std::string::npos)
        << import.ResultText();
}

// A file can nest its nodes as deep as it has nodes: the import's passes over the SDK tree must not
// nest a call per level.
TEST_F(RyxSornImportTest, PassesOverADeepChainNeedNoStackPerLevel)
{
    RyxSornImport import;
    RyxSornSdkManager& manager = import.GetSdkManager();
    YRyxScene* scene = manager.CreateYRyxScene();
    // Holds the nodes from the root downwards, so an index is also a depth: 5001 entries, the root
    // and the nodes n0 to n4999.
    std::vector<YRyxNode*> chain = {scene->GetRootNode()};
    for (int i = 0; i < 5000; ++i)
        chain.push_back(ImportTestChild(manager, chain.back(), ("n" + std::to_string(i)).c_str()));
    YRyxNode* root = chain.front();
    YRyxNode* deepest = chain.back();
    // the deepest node's mesh is deformed by the node above it
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    deepest->SetNodeAttribute(mesh);
    YRyxLink* link = manager.CreateYRyxLink();
    // Links to n4998, the parent of the node with the mesh. The skin passes must reach the bottom
    // of the chain to find the link and then convert a joint one level above it.
    link->SetLink(chain[chain.size() - 2]);
    mesh->AddLink(link);
    // Set on the deepest node alone, so IsOldVersion can answer true only after going down the
    // whole chain.
    deepest->SetPivotState(YRyxNode::eSourceSet, YRyxNode::ePivotReference);
    deepest->SetRotationPivot(YRyxNode::eSourceSet, YRyxVector4(1.0, 2.0, 3.0, 1.0));

    // The passes run with little stack, so one call per level over 5000 levels would overflow it.
    // For the calls at the end whose results are not checked, returning is the check.
    RunOnSmallStack(
        [&]
        {
            std::vector<YRyxNode*> order;
            CollectNodesDepthFirst(root, order);
            EXPECT_EQ(order, chain);
            int links = 0;
            CountSkinLinks(root, links);
            EXPECT_EQ(links, 1);
            ConvertDeformingNullsToJoints(root, manager);
            EXPECT_TRUE(IsSkeletonNode(chain[chain.size() - 2]));
            // Called without an importer, so there is no file version to consult and the pivots
            // decide. EnablePivotUse then turns the same answer to false.
            EXPECT_TRUE(RyxSornImport::IsOldVersion(root));
            import.EnablePivotUse(root);
            EXPECT_FALSE(RyxSornImport::IsOldVersion(root));
            import.RemoveRotationPivot(root);
            // The X of the pivot was set to 1 above, so a zero here shows that the removal reached
            // the last node.
            EXPECT_EQ(deepest->GetRotationPivot(YRyxNode::eSourceSet)[0], 0.0);
            import.FillVantoryNodeArray(root);
            import.RemoveRotationPivotOnNotPresentNode(root);
            import.ValidatePreAndPostJoints(root);
            import.SetSornPivotsRecursive(root);
            import.MergeMeshOnNormalPerPolyVertex(root);
            import.ImportAnimation(static_cast<RyxSornNode*>(root));
            import.BuildClusterInformation(static_cast<RyxSornNode*>(root));
            import.BuildMaterialInformation(static_cast<RyxSornNode*>(root));
        });
    // Done outside the small stack, so the test says nothing about how deep destroying a scene
    // goes.
    manager.DestroyYRyxScene(scene, true);
}
} // namespace

// The import object on real files: the formats registered as the plug-in registers them (the fake
// fixture above re-registers its reader in its own SetUp).
#include "formats3d/yryxformats3d.h"
#include "mocap/yryxmocapregistration.h"
#include "plugin/ryxsornexport.h"
#include "ryxformat/yryxformatregistration.h"

// Fixture for files written by the real exporter or the real formats. Nothing is scripted, so what
// a test reads it must first have produced in its own folder.
class RyxSornImportRealFileTest : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        // Registered in every SetUp and not once for the program, since a test of the other
        // fixture may have run before in the same process and left its fake reader in place.
        ryxsdk_600::YRyxFormat_Register();
        ryxsdk_600::YRyxFormats3D_Register();
        ryxsdk_600::YRyxMocap_RegisterFormats();
        // Besides switching the dialogs off below, this clears an import type such as kCreate that
        // an earlier test may have set.
        RyxSornUserParams::Instance()->Reset();
        RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kImportShowUI, false);
        RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportShowUI, false);
    }
    void TearDown() override
    {
        RyxSornUserParams::Instance()->Reset();
        PluginTest::TearDown();
    }
};

// What the export wrote merges back onto the same host nodes; a damaged copy fails cleanly.
TEST_F(RyxSornImportRealFileTest, MergesWhatTheExportWroteAndRefusesADamagedCopy)
{
    std::string error;
    ASSERT_TRUE(HSceneFile::load("node transform rig\nnode joint arm -parent |rig\n", error)) << error;
    const std::string file = Path("real.ryx");
    {
        // The exporter lives in its own block, so that it is destroyed, and with it whatever it
        // holds of the file, before the import opens that file.
        RyxSornExport exporter;
        ASSERT_TRUE(exporter.Export(file.c_str()));
    }
    const std::string nodes = ImportTestNodes();
    RyxSornImport import;
    ASSERT_TRUE(import.OpenProject(file.c_str()));
    ASSERT_TRUE(import.Import());
    EXPECT_EQ(import.GetScene(), nullptr);
    // An equal listing means the file's nodes were matched to those in the host and no copies were
    // added. The playback lines are left out because an animated import sets them.
    EXPECT_EQ(ImportTestNodes(), nodes);
    const std::string before = HSceneFile::listing();

    // Cut in half: a clean failure, the host scene as it was, in mode 2 too.
    RyxSornUserParams::Instance()->SetImportType(YRyxUserParams::kCreate);
    const std::string bytes = ReadFile(file);
    const std::string cut = Path("cut.ryx");
    WriteFile(cut, bytes.substr(0, bytes.size() / 2));
    RyxSornImport damaged;
    // Half a file may be refused by the open or by the import, and both are accepted. In either
    // case the host must equal the listing taken after the good import.
    if (damaged.OpenProject(cut.c_str()))
    {
        EXPECT_EQ(damaged.Import(), HStatus::kFailure);
    }
    EXPECT_EQ(damaged.GetScene(), nullptr);
    EXPECT_EQ(HSceneFile::listing(), before);
}

// Two chains of joints of one name, each joint keyed on its own values: a merge puts every joint's
// channel back on the joint at its own path.
TEST_F(RyxSornImportRealFileTest, MergeOverClashingNamesPutsEachChannelOnItsOwnJoint)
{
    // All four joints share one short name, so only the full path tells them apart. The index into
    // this array is also the number of the curve.
    const char* const joints[] = {"|g0|joint", "|g0|joint|joint", "|g1|joint", "|g1|joint|joint"};
    std::string scene = "node transform g0\nnode joint joint -parent |g0\nnode joint joint -parent |g0|joint\n"
                        "node transform g1\nnode joint joint -parent |g1\nnode joint joint -parent |g1|joint\n";
    // Curve i has the keys 10i+1 at time 0 and 10i+2 at time 1; for i = 2 these are 21 and 22. No
    // two joints share a value.
    for (int i = 0; i < 4; ++i)
    {
        const std::string curve = "c" + std::to_string(i);
        scene += "curve " + curve + "\nkey " + curve + " 0 " + std::to_string(10 * i + 1) + "\nkey " + curve +
                 " 1 " + std::to_string(10 * i + 2) + "\nconnect " + curve + ".output " + joints[i] + ".translateX\n";
    }
    std::string error;
    ASSERT_TRUE(HSceneFile::load(scene, error)) << error;
    const std::string file = Path("clash.ryx");
    {
        RyxSornExport exporter;
        ASSERT_TRUE(exporter.Export(file.c_str()));
    }
    // the host's curves deleted, and the joints moved, so that only the file can put each value back
    ASSERT_TRUE(SornRunCommand("delete c0 c1 c2 c3"));
    // -5 lies outside the range of every curve, so a joint whose channel was not restored fails
    // the check below.
    for (const char* joint : joints)
        ASSERT_TRUE(SornRunCommand(std::string("setAttr ") + joint + ".translateX -5"));
    RyxSornUserParams::Instance()->SetImportType(YRyxUserParams::kMerge);
    RyxSornImport import;
    ASSERT_TRUE(import.OpenProject(file.c_str()));
    ASSERT_TRUE(import.Import());
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(joints[i]);
        HDagPath path;
        ASSERT_TRUE(ExtractFullPath(HString(joints[i]), path));
        double value = 0;
        ASSERT_TRUE(HFnDependencyNode(path.node()).findPlug("translateX").getValue(value));
        // the joint's own curve, between its two keys
        EXPECT_GE(value, 10 * i + 1);
        EXPECT_LE(value, 10 * i + 2);
    }
}

// A damaged file refused after its embedded media were extracted leaves them beside it, whole (the
// next import uses them): the refusal says so, naming the folder and the files. One refused before
// any was extracted says nothing of media.
TEST_F(RyxSornImportRealFileTest, ARefusedImportSaysWhatMediaItLeft)
{
    const std::string image = Path("wood.bmp");
    std::filesystem::copy_file(std::string(SORN_TEST_DATA) + "/image.bmp", image);
    const std::string file = Path("textured.ryx");
    {
        ryxsdk_600::YRyxSdkManager manager;
        WriteEmbeddedTextureScene(manager, image, file);
    }
    const std::string bytes = ReadFile(file);
    const std::string damaged = Path("damaged.ryx");
    // The media folder takes the name of the damaged file with another ending. The message is
    // expected to give exactly this path.
    const std::string media = Path("damaged.rym");
    // the file damaged by 64 bytes at places from its end back: both kinds of refusal are met
    bool before = false, after = false;
    // Starts 96 bytes before the end and moves back by 512 at a time. The last step is shortened
    // so that the unsigned position stops at 64 and cannot wrap: from 300 the step is 236. The
    // loop also stops once both kinds of refusal have been seen.
    for (std::size_t at = bytes.size() - 96; at > 64 && !(before && after); at -= std::min<std::size_t>(at - 64, 512))
    {
        // Media from the previous position would make a refusal before extraction look like one
        // after it, so the folder is removed each time; the error text and the log are cleared for
        // the same reason.
        std::filesystem::remove_all(media);
        std::string copy = bytes;
        // The 64 damaged bytes always lie inside the file, because the first position leaves 96
        // bytes to the end and later ones leave more.
        std::fill(copy.begin() + std::ptrdiff_t(at), copy.begin() + std::ptrdiff_t(at + 64), char(0x7f));
        WriteFile(damaged, copy);
        m_err.str("");
        std::remove(Path("ryxsornlog.txt").c_str());
        RyxSornImport import;
        // Positions that the open refuses, or where the import succeeds in spite of the damage, do
        // not count for either kind.
        if (!import.OpenProject(damaged.c_str()) || import.Import()) continue;
        // What is really on disk decides which message to expect, so the text is checked against
        // the files and not against the place of the damage.
        const std::vector<std::string> left = RyxSornImport::MediaFilesOf(damaged);
        const std::size_t said = m_err.str().find("The media it extracted stay in folder \"" + media + "\" beside the file: ");
        if (left.empty())
        {
            before = true;
            EXPECT_EQ(m_err.str().find("media it extracted"), std::string::npos) << at << ": " << m_err.str();
            continue;
        }
        after = true;
        SCOPED_TRACE(at);
        ASSERT_NE(said, std::string::npos) << m_err.str();
        // The search begins where the folder was named, so the file name must follow in the same
        // message and cannot be matched in earlier output.
        EXPECT_NE(m_err.str().find("\"" + left.front() + "\", each whole; the next import of the file uses them.", said),
                  std::string::npos)
            << m_err.str();
        EXPECT_NE(Log().find("The media it extracted stay in folder"), std::string::npos) << Log();
    }
    // Without this check the loop could end having met one kind only, and the test would pass
    // without having tried the other.
    EXPECT_TRUE(before && after) << "no damage met both kinds of refusal";
}
