// The sweeps' verdict (yryxoutcome.h): what a user sees of two outcomes and what tells them apart.
// Each case is a fault that an earlier verdict let pass: a take moved to the front, another current
// take, keys moved in time with their values kept, an image of other bytes, a warning lost, a file
// left behind by a failed write; and what names a difference, the messages or the README's list.
#include "foundation/tests/tempfolderfixture.h"
#include "io/tests/yryxoutcome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace ryxsdk_600;
using namespace ryxoutcome;

YTime OutcomeTestFrame(int frame)
{
    YTime period;
    period.SetTime(0, 0, 0, 1, 0, YTime::eMode30);
    return period * frame;
}

// A scene of one node "Arm" (a mesh with a texture of the image when one is given) and the takes
// made in that order, the last current, each keying the arm's translation X at the frames with the
// value 1 throughout.
struct OutcomeTestScene
{
    std::vector<std::string> takes = {"Run", "Walk"};
    std::vector<int> keyFrames = {0, 10, 20};
    std::string image;
    std::string current; // the take made current, the last one when empty
};

RoadCapture OutcomeTestCapture(const OutcomeTestScene& made, const RoadTimes* times = nullptr)
{
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    scene->GetGlobalTimeSettings()->SetTimeMode(YTime::eMode30);
    YRyxNode* arm = manager.CreateYRyxNode("Arm");
    if (!made.image.empty())
    {
        YRyxMesh* mesh = manager.CreateYRyxMesh();
        mesh->InitControlPoints(3);
        for (int i = 0; i < 3; ++i)
            mesh->GetControlPoints()[i] = YRyxVector4(double(i), double(i * i), 0.0, 1.0);
        mesh->BeginPolygon();
        for (int i = 0; i < 3; ++i)
            mesh->AddPolygon(i);
        mesh->EndPolygon();
        YRyxTexture* texture = manager.CreateYRyxTexture("Skin");
        texture->SetFileName(made.image.c_str());
        mesh->InitTextureIndices(YRyxLayerElement::eAllSame);
        mesh->AT(texture, 0);
        arm->SetNodeAttribute(mesh);
    }
    scene->GetRootNode()->AddChild(arm);
    for (const std::string& take : made.takes)
    {
        scene->CreateTake(take.c_str());
        scene->SetCurrentTake(take.c_str());
        YRyxTakeInfo info;
        info.mName = take.c_str();
        info.mLocalTimeSpan.Set(YTime(0), OutcomeTestFrame(20));
        scene->SetTakeInfo(info);
        YFCurve* curve = arm->GetCurrentTakeNode()->GetTranslationX();
        for (int frame : made.keyFrames)
        {
            YFCurveKey key;
            key.Set(OutcomeTestFrame(frame), 1.0);
            curve->KeyAdd(OutcomeTestFrame(frame), key);
        }
    }
    if (!made.current.empty()) scene->SetCurrentTake(made.current.c_str());
    const RoadTimes own = RoadSampleTimes(*scene);
    return RoadCaptureScene(*scene, times ? *times : own, "Walk");
}

RoadTimes OutcomeTestTimes()
{
    RoadTimes times;
    for (const char* take : {"Run", "Walk"})
        times[take] = {YTime(0), OutcomeTestFrame(5), OutcomeTestFrame(10), OutcomeTestFrame(15), OutcomeTestFrame(20)};
    return times;
}

// The aspects of the differences, in order.
std::vector<std::string> OutcomeTestAspects(const std::vector<RoadDifference>& differences)
{
    std::vector<std::string> aspects;
    for (const RoadDifference& difference : differences)
        aspects.push_back(difference.aspect);
    return aspects;
}

class OutcomeTest : public TempFolderTest
{
protected:
    std::string Image(const std::string& name, const std::string& bytes)
    {
        const std::string path = Path(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

// The scene's own aspects a round trip must bring back, each told apart from the same scene: the
// order of its takes, its current take, the times of its keys where the values between them stay,
// and the bytes of the image its texture names.
TEST_F(OutcomeTest, EachAspectAUserSeesIsComparedApart)
{
    const RoadTimes times = OutcomeTestTimes();
    const std::string wood = Image("wood.png", std::string("\x89PNG\r\n\x1a\n", 8) + "wood");
    std::filesystem::create_directories(Path("other"));
    const std::string other = Image("other/wood.png", std::string("\x89PNG\r\n\x1a\n", 8) + "pine");
    OutcomeTestScene plain;
    plain.image = wood;
    struct Case
    {
        const char* name;
        std::function<void(OutcomeTestScene&)> change;
        std::vector<std::string> aspects;
    };
    const Case cases[] = {
        {"nothing changed", [](OutcomeTestScene&) {}, {}},
        // the take that moved to the front is the host's take 0
        {"the takes' order",
         [](OutcomeTestScene& s)
         {
             s.takes = {"Walk", "Run"};
             s.current = "Walk";
         },
         {"take"}},
        {"the current take", [](OutcomeTestScene& s) { s.current = "Run"; }, {"current take"}},
        // the curve is 1 throughout: only the keys' times tell
        {"a key's time", [](OutcomeTestScene& s) { s.keyFrames = {0, 12, 20}; }, {"key times", "key times"}},
        {"the image's bytes", [&other](OutcomeTestScene& s) { s.image = other; }, {"media"}},
    };
    const RoadCapture reference = OutcomeTestCapture(plain, &times);
    for (const Case& c : cases)
    {
        OutcomeTestScene changed = plain;
        c.change(changed);
        const std::vector<RoadDifference> differences = RoadCompare(reference, OutcomeTestCapture(changed, &times));
        EXPECT_EQ(OutcomeTestAspects(differences), c.aspects) << c.name;
        for (const RoadDifference& difference : differences)
            EXPECT_EQ(difference.node, difference.aspect == "take" || difference.aspect == "current take" ? "" : "Arm")
                << c.name << ": " << difference.text;
    }
    // the file's take list is its own entry: a file whose takes came in another order differs
    RoadCapture written = reference, read = reference;
    RoadAddTakeIndex(written, {"Run", "Walk"}, times, "Walk");
    RoadAddTakeIndex(read, {"Walk", "Run"}, times, "Walk");
    EXPECT_EQ(OutcomeTestAspects(RoadCompare(written, read)), std::vector<std::string>{"take"});
}

// Namesakes are told apart by their order: the second "Twin" keeps its own parent and values.
TEST_F(OutcomeTest, NamesakesKeepTheirOwnEntries)
{
    const auto capture = [](double second)
    {
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        for (double x : {1.0, second})
        {
            YRyxNode* node = manager.CreateYRyxNode("Twin");
            node->SetDefaultT(YRyxVector4(x, 0.0, 0.0));
            scene->GetRootNode()->AddChild(node);
        }
        return RoadCaptureScene(*scene, {}, "");
    };
    const RoadCapture reference = capture(2.0);
    EXPECT_TRUE(reference.count("Twin|transform") && reference.count("Twin#2|transform"));
    const std::vector<RoadDifference> differences = RoadCompare(reference, capture(3.0));
    ASSERT_FALSE(differences.empty());
    for (const RoadDifference& difference : differences)
    {
        EXPECT_EQ(difference.node, "Twin#2") << difference.text;
        // a message names a namesake by its name
        EXPECT_TRUE(RoadMessageNames("Twin: its translation and world position changed", difference)) << difference.text;
    }
}

// A message names an object by its name quoted as the SDK quotes names, whatever bytes it holds, and
// a texture's media by its file's name; a message naming another file or no aspect names nothing.
TEST_F(OutcomeTest, QuotedNamesNameTheirObjectAndTheirMedia)
{
    const RoadDifference media{"media", "media", "NodeA", "NodeA|media: \"a\tb.png png 17 bytes 1;\" came back \"a\tb.png missing;\""};
    const RoadDifference node{"transform", "transform", "a\nb", "a\nb|transform: 1 came back 2"};
    struct Case
    {
        const char* message;
        const RoadDifference& difference;
        bool names;
    };
    const Case cases[] = {
        {"Texture file \"a\\tb.png\" is not copied beside the file.", media, true},
        {"Texture file \"/out/a\\tb.png\" is not copied beside the file.", media, true},
        {"Texture file \"a\\nb.png\" is not copied beside the file.", media, false},
        {"Texture file \"b.png\" is not copied beside the file.", media, false},
        {"\"a\\tb.png\" was written.", media, false},
        {"Node \"a\\nb\": its transform is written otherwise.", node, true},
        {"Node \"a\\tb\": its transform is written otherwise.", node, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoadMessageNames(c.message, c.difference), c.names) << c.message;
    EXPECT_EQ(RoadQuotedNames("\"a\\x01\\\"b\" and \"c"), std::vector<std::string>{"a\x01\"b"});
}

// A cell against the plain work: its result, the messages and the folder, then what names each
// difference.
TEST_F(OutcomeTest, TheVerdictNamesWhatDiffersOrFails)
{
    Outcome plain;
    plain.messages = "Paint: 2 textures copied\nHead: its limits do not come back";
    plain.folder = {{"scene.obj", "file 0644 10 bytes 1"}, {"scene.mtl", "file 0644 5 bytes 2"}};
    struct Case
    {
        const char* name;
        std::function<void(Outcome&)> change;
        std::string verdict;
    };
    const Case cases[] = {
        {"the same", [](Outcome&) {}, "same"},
        {"a warning lost", [](Outcome& o) { o.messages = "Paint: 2 textures copied"; },
         "the message lost \"Head: its limits do not come back\""},
        {"other bytes, unsaid", [](Outcome& o) { o.folder["scene.mtl"] = "file 0644 5 bytes 3"; },
         "scene.mtl: file 0644 5 bytes 2 came out file 0644 5 bytes 3"},
        {"other bytes, said", [](Outcome& o)
         {
             o.folder["scene.mtl"] = "file 0644 5 bytes 3";
             o.messages += "\nscene.mtl: the material file was written with other colours";
         },
         "named"},
        {"another mode", [](Outcome& o) { o.folder["scene.mtl"] = "file 0600 5 bytes 2"; },
         "scene.mtl: mode 0644 came out 0600"},
        // a failed write that gives its reason and leaves the folder as it was
        {"failed cleanly", [](Outcome& o)
         {
             o.failed = "not written: no space left on the device";
             o.messages.clear();
             o.folderBefore = o.folder = {{"scene.obj", "file 0644 3 bytes 9"}};
         },
         "named"},
        {"failed, its part left", [](Outcome& o)
         {
             o.failed = "not written: no space left on the device";
             o.folderBefore = {};
             o.folder = {{".scene.obj.ryxpart-abc", "file 0600 3 bytes 9"}};
         },
         ".scene.obj.ryxpart-abc (file 0600 3 bytes 9) is left"},
    };
    for (const Case& c : cases)
    {
        Outcome cell = plain;
        c.change(cell);
        EXPECT_EQ(OutcomeVerdict(OutcomeCompare(plain, cell), cell), c.verdict) << c.name;
    }
    // the cell's own folder named in its messages is the reference's
    Outcome cell = plain;
    cell.messages = "Paint: 2 textures copied\nHead: its limits do not come back";
    cell.folder = {{"scene.obj", "file 0644 10 bytes 1"}, {"scene.mtl", "file 0644 5 bytes 2"}};
    plain.messages += "\nwritten to /plain/scene.obj";
    cell.messages += "\nwritten to /cell/scene.obj";
    OutcomeOptions options;
    options.replace = {{"/cell/", "/plain/"}};
    EXPECT_EQ(OutcomeVerdict(OutcomeCompare(plain, cell, options), cell), "same");
    options.passOver = {"message"};
    EXPECT_EQ(OutcomeVerdict(OutcomeCompare(plain, Outcome{plain.scene, "", "", plain.folder, {}}, options), cell),
              "same");
}

// A difference in an aspect a format has no place for passes where the README's list names the
// format and the aspect; one it has a place for needs the message.
TEST_F(OutcomeTest, TheReadmeNamesWhatAFormatHasNoPlaceFor)
{
    const RoadDifference renamed = {"name", "name mesh", "my box", "my box (mesh) came back named my_box"};
    const RoadDifference posed = {"pose", "pose", "", "|pose bind did not come back"};
    EXPECT_TRUE(RoadReadmeSays(YRyxExporter::eOstalObj, renamed.place));
    EXPECT_FALSE(RoadReadmeSays(YRyxExporter::eOstalObj, posed.place));
    const std::set<std::string> none;
    EXPECT_EQ(RoadClassify(YRyxExporter::eOstalObj, {renamed}, none, ""), "no place");
    EXPECT_EQ(RoadClassify(YRyxExporter::eOstalObj, {posed}, none, ""), posed.text);
    EXPECT_EQ(RoadClassify(YRyxExporter::eOstalObj, {posed}, {"pose"}, "the bind pose is not written"), "named");
    Outcome cell;
    EXPECT_EQ(OutcomeVerdict({renamed}, cell, YRyxExporter::eOstalObj, &none), "named");
    EXPECT_EQ(OutcomeVerdict({renamed}, cell), renamed.text);
}

// A bullet names the loss of an aspect for a format only where it does not say that format keeps
// it: "RYX files keep ... time markers" excuses no lost marker of a RYX row, however many words
// match. Each case is a README-like bullet, the row, the aspect and whether it excuses the loss.
TEST_F(OutcomeTest, ABulletThatSaysAFormatKeepsAnAspectExcusesNoLossOfIt)
{
    const char* const ryx = "RYX files (version 5 and version 6, binary and ASCII) keep key times, take spans, time "
                            "markers and the import offset to the tick, every time mode and the snapping.";
    const char* const motion = "The motion files (BVH, TRC) and 3DS files keep a frame rate, not a time mode, and no "
                               "time markers or reference span.";
    const char* const pivots = "A version 5 file keeps a node's pivots and its limits. Its node record has no place "
                               "for the pivot update offsets.";
    struct Case
    {
        const char* bullet;
        int row;
        const char* aspect;
        bool excuses;
    } const cases[] = {
        {ryx, YRyxExporter::eRyxBinary, "time markers", false},
        {ryx, YRyxExporter::eRyx5Ascii, "rate", false},
        {ryx, YRyxExporter::eRyxAscii, "key times", false},
        {"A version 6 file keeps no time markers.", YRyxExporter::eRyxBinary, "time markers", true},
        {motion, YRyxExporter::eBiovisionBvh, "time markers", true},
        {motion, YRyxExporter::e3DStudio3ds, "reference span", true},
        // the rate is kept, the time mode ("not a time mode") is not
        {motion, YRyxExporter::eMotionAnalysisTrc, "rate", true},
        {"3DS files keep a frame rate and no time markers.", YRyxExporter::e3DStudio3ds, "rate", false},
        // another format's keep says nothing of this one's
        {"TRC files keep time markers, and BVH files hold none.", YRyxExporter::eMotionAnalysisTrc, "time markers", false},
        {"TRC files keep time markers, and BVH files hold none.", YRyxExporter::eBiovisionBvh, "time markers", true},
        {"BVH files keep time markers only at frame 0.", YRyxExporter::eBiovisionBvh, "time markers", true},
        // a loss named in another sentence of the same bullet
        {pivots, YRyxExporter::eRyx5Binary, "pivot", true},
        {"A version 5 file keeps a node's pivots and its limits.", YRyxExporter::eRyx5Binary, "pivot", false},
        // a bullet that names neither the format nor the aspect
        {"A version 6 file keeps no time markers.", YRyxExporter::eRyx5Binary, "time markers", false},
        {"A version 6 file keeps no label of a user property.", YRyxExporter::eRyxBinary, "time markers", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoadBulletSays(c.bullet, c.row, c.aspect), c.excuses)
            << c.bullet << " (" << YRyxExporter::GetFileFormatDescription(c.row) << ", " << c.aspect << ")";
    // the project's own list: version 6 files keep their time markers, motion files have no place for them
    EXPECT_FALSE(RoadReadmeSays(YRyxExporter::eRyxBinary, "time markers"));
    EXPECT_TRUE(RoadReadmeSays(YRyxExporter::eBiovisionBvh, "time markers"));
}

} // namespace
