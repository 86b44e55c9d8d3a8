// Takes read from hand-made documents, for what the writers never write: time warps baked or kept
// (option 11), take files beside the main file (present, missing, named outside the project folder,
// in main files from before and after version 2000), import offsets of both types, and samplings
// that would not end or would not fit. The "_bad_" documents also seed the ryx_scene fuzz corpus.
#include "ryxformat/tests/ryxformattest.h"

#include "fcurve/yfcurveglobal.h"
#include "foundation/yset.h"
#include "objectmodel/ydatatypes.h"
#include "ryxformat/yryxtakes.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>

namespace
{
using namespace ryxformattest;

constexpr int kTakesMainVersion = 5800;
// Before version 2000 a take file that does not open fails the take.
constexpr int kTakesOldVersion = 1999;

// "Arm" with a take "Walk" whose T.X the case keys; its channels go into documents by hand.
class RyxTakesTest : public RyxFormatTest
{
protected:
    void SetUp() override
    {
        RyxFormatTest::SetUp();
        source = manager->CreateYRyxScene();
        arm = AddNode(*manager, source->GetRootNode(), "Arm");
        ASSERT_TRUE(source->CreateTake("Walk"));
        read = manager->CreateYRyxScene();
        std::filesystem::create_directories(m_dir + "/project");
    }
    void TearDown() override
    {
        manager->DestroyYRyxScene(read, true);
        manager->DestroyYRyxScene(source, true);
        RyxFormatTest::TearDown();
    }

    YRyxTakeNode& Walk() { return *TakeNodeNamed(*arm, "Walk"); }
    YFCurveNode* Channel(const char* name) { return Walk().GetYFCurveNode()->FindRecursive(name); }

    // Arm's record of the take: "Version" and its channels, with the time warps of the set
    // (installed while they are written, so that channels name their warp's nick number).
    void WriteArmRecord(YRyx& file, YSet* warps = nullptr)
    {
        file.FieldWriteBegin("Model");
        file.FieldWriteC("Model::Arm");
        file.FieldWriteBlockBegin();
        file.FieldWriteBegin("Version");
        file.FieldWriteD(1.1);
        file.FieldWriteEnd();
        YFCurve_SetTWSet(warps);
        YFCurveNode* root = Walk().GetYFCurveNode();
        for (int i = 0; i < root->GetCount(); ++i)
            root->Get(i)->RyxStore(&file, false, true, true, "Channel", true, true);
        YFCurve_SetTWSet(nullptr);
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }

    // A version 5 main section with the node "Arm" and a "Takes" section whose "Walk" block the
    // function fills.
    // The file object writes versions 5800 and 6000 only: an older version goes into the ASCII
    // header afterwards.
    Bytes WriteMain(const std::string& path, int version, const std::function<void(YRyx&)>& take)
    {
        Bytes bytes = WriteMainAs5800(path, take);
        if (version == kTakesMainVersion) return bytes;
        std::string text(bytes.begin(), bytes.end());
        const std::string dotted = std::to_string(version / 1000) + "." + std::to_string(version % 1000 / 100) + "." +
                                   std::to_string(version % 100);
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"RYX 5.8.0 project", "RYX " + dotted + " project"},
                                       {"RYXVersion: 5800", "RYXVersion: " + std::to_string(version)}})
        {
            const size_t at = text.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos) text.replace(at, from.size(), to);
        }
        bytes.assign(text.begin(), text.end());
        ryxtest::WriteBytes(path, bytes);
        return bytes;
    }
    Bytes WriteMainAs5800(const std::string& path, const std::function<void(YRyx&)>& take)
    {
        return ryxtest::WriteRyx(path, false, kTakesMainVersion,
                                 [&](YRyx& file)
                                 {
                                     ryxtest::WriteDocument(file, {ryxtest::RyxField("Model", {ryxtest::Text('S', "Model::Arm")}, true,
                                                                                     {ryxtest::RyxField("Type", {ryxtest::Text('S', "Null")})})});
                                     file.FieldWriteBegin("Takes");
                                     file.FieldWriteBlockBegin();
                                     file.FieldWriteBegin("Current");
                                     file.FieldWriteC("Walk");
                                     file.FieldWriteEnd();
                                     file.FieldWriteBegin("Take");
                                     file.FieldWriteC("Walk");
                                     file.FieldWriteBlockBegin();
                                     file.FieldWriteBegin("LocalTime");
                                     file.FieldWriteTS(Seconds(1.0, 2.0));
                                     file.FieldWriteEnd();
                                     file.FieldWriteBegin("ReferenceTime");
                                     file.FieldWriteTS(Seconds(0.0, 4.0));
                                     file.FieldWriteEnd();
                                     take(file);
                                     file.FieldWriteBlockEnd();
                                     file.FieldWriteEnd();
                                     file.FieldWriteBlockEnd();
                                     file.FieldWriteEnd();
                                 });
    }

    // A time warp node with the keys (seconds, warped seconds) and its nick number in the set.
    YFCurveNode* MakeWarp(YSet& set, int nick, const std::vector<std::pair<double, double>>& keys)
    {
        YFCurveNode* warp = YFCurveNodeCreate("TimeWarp", YDataTypeTimeWarp::DataType);
        YFCurve* curve = YFCurveCreate();
        warp->FCurveSet(curve, true);
        for (const auto& [at, value] : keys)
        {
            YTime time;
            time.SetSecondDouble(at);
            YFCurveKey key;
            key.Set(time, float(value));
            curve->KeyAdd(time, key);
        }
        set.Add(uintptr_t(nick), reinterpret_cast<uintptr_t>(warp));
        return warp;
    }

    // "TimeWarps" with the set's warps.
    void WriteTimeWarps(YRyx& file, YSet& set)
    {
        file.FieldWriteBegin("TimeWarps");
        file.FieldWriteBlockBegin();
        file.FieldWriteBegin("Version");
        file.FieldWriteI(100);
        file.FieldWriteEnd();
        for (int i = 0; i < set.GetCount(); ++i)
        {
            uintptr_t nick = 0;
            auto* warp = reinterpret_cast<YFCurveNode*>(set.GetFromIndex(i, &nick));
            file.FieldWriteBegin("TW");
            file.FieldWriteI(int(nick));
            file.FieldWriteBlockBegin();
            warp->RyxStore(&file, false, true, true, "Channel", true, true);
            file.FieldWriteBlockEnd();
            file.FieldWriteEnd();
        }
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }

    // Reads the file through the importer with its own options, changed as the case asks.
    bool Read(const std::string& path, const std::function<void(YStreamOptionsRyx&)>& adjust = {},
              int* errorId = nullptr)
    {
        YRyxImporter* importer = manager->CreateYRyxImporter();
        EXPECT_TRUE(importer->Initialize(path.c_str()));
        auto* options = dynamic_cast<YStreamOptionsRyx*>(importer->GetImportOptions(0));
        EXPECT_NE(options, nullptr);
        if (options == nullptr) return false;
        if (adjust) adjust(*options);
        const bool ok = importer->Import(*read, options);
        if (errorId != nullptr) *errorId = ok ? -1 : int(importer->GetLastErrorID());
        m_failure = ok ? "" : importer->GetLastErrorString();
        importer->ReleaseImportOptions(options);
        manager->DestroyYRyxImporter(importer);
        return ok;
    }

    // The importer's message of the last read that failed.
    std::string m_failure;

    YRyxNode* ReadArm() { return read->GetRootNode()->FindChild("Arm"); }
    // The read Arm's T.X in "Walk".
    YFCurve* ReadCurve(const char* channel = "T")
    {
        YRyxNode* node = ReadArm();
        YRyxTakeNode* take = node != nullptr ? TakeNodeNamed(*node, "Walk") : nullptr;
        YFCurveNode* found = take != nullptr ? take->GetYFCurveNode()->FindRecursive(channel) : nullptr;
        return found != nullptr && found->Get(0) != nullptr ? found->Get(0)->FCurveGet() : nullptr;
    }

    void FileSeed(const std::string& name, const Bytes& file)
    {
        if (!ryxtest::RewriteFixtures()) return;
        const Bytes seed = FuzzInput(file, "", 0);
        std::ofstream(std::string(RYX_SCENE_CORPUS) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
    }

    YRyxScene* source = nullptr;
    YRyxScene* read = nullptr;
    YRyxNode* arm = nullptr;
};

// T's X, Y, Z sit below T, which carries the channel's time warp.
TEST_F(RyxTakesTest, TimeWarpsAreBakedWithOption11AndKeptWithout)
{
    SetTakeKeys(*arm, "Walk", [](YRyxTakeNode& t) { return t.GetTranslationX(); }, {{0.0, 0.f}, {2.0, 20.f}});
    YSet warps;
    YFCurveNode* warp = MakeWarp(warps, 7, {{0.0, 0.0}, {1.0, 2.0}});
    Channel("T")->TimeWarpSet(warp);
    const std::string path = Path("project/warped.ryx");
    WriteMain(path, kTakesMainVersion,
              [&](YRyx& file)
              {
                  WriteTimeWarps(file, warps);
                  WriteArmRecord(file, &warps);
              });
    // What a baked key must hold: X at the warped time.
    auto expected = [&](YTime t)
    {
        const double warped = warp->FCurveGet()->Evaluate(t);
        YTime local;
        local.SetSecondDouble(warped);
        return Walk().GetTranslationX()->Evaluate(local);
    };
    for (const bool merge : {false, true})
    {
        SCOPED_TRACE(merge ? "merged" : "kept");
        ASSERT_TRUE(Read(path, [&](YStreamOptionsRyx& options)
                         { options.SetOption(YStreamOptionsRyx::eMergeLayersAndTimeWarps, merge); }));
        YRyxTakeNode* take = TakeNodeNamed(*ReadArm(), "Walk");
        ASSERT_NE(take, nullptr);
        YFCurveNode* t = take->GetYFCurveNode()->FindRecursive("T");
        YFCurve* x = take->GetTranslationX();
        ASSERT_TRUE(t != nullptr && x != nullptr);
        if (!merge)
        {
            EXPECT_EQ(x->KeyGetCount(), 2);
            ASSERT_NE(t->TimeWarpGet(), nullptr);
            EXPECT_EQ(t->TimeWarpGet()->FCurveGet()->KeyGetCount(), 2);
            continue;
        }
        // Sampled every 1/30 s over the warp's 0 to 1 s, the stop itself left out.
        EXPECT_EQ(t->TimeWarpGet(), nullptr);
        EXPECT_EQ(t->Get(0)->TimeWarpGet(), nullptr);
        ASSERT_EQ(x->KeyGetCount(), 30);
        const YTime period = YFCURVE_GetPlotPeriod();
        for (int k : {0, 1, 15, 29})
        {
            EXPECT_EQ(x->KeyGetTime(k), period * k);
            EXPECT_NEAR(x->KeyGetValue(k), expected(period * k), 1e-4) << k;
        }
    }
}

// Baking that would never end (a plot period of 0) or would not fit (a warp over 10^9 seconds)
// leaves the channel as read, keys and time warp.
TEST_F(RyxTakesTest, BakingThatCannotEndLeavesTheChannelAsRead)
{
    SetTakeKeys(*arm, "Walk", [](YRyxTakeNode& t) { return t.GetTranslationX(); }, {{0.0, 0.f}, {2.0, 20.f}});
    struct Case
    {
        const char* name;
        double warpStop;
        int64_t periodTicks; // 0: the global period stays
    } const cases[] = {
        {"_bad_time_warp_span", 1e9, 0},
        {"zero_plot_period", 1.0, -1},
    };
    const YTime period = YFCURVE_GetPlotPeriod();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YSet warps;
        YFCurveNode* warp = MakeWarp(warps, 1, {{0.0, 0.0}, {c.warpStop, c.warpStop}});
        Channel("T")->TimeWarpSet(warp);
        const std::string path = Path(std::string("project/") + c.name + ".ryx");
        const Bytes file = WriteMain(path, kTakesMainVersion,
                                     [&](YRyx& f)
                                     {
                                         WriteTimeWarps(f, warps);
                                         WriteArmRecord(f, &warps);
                                     });
        Channel("T")->TimeWarpSet(nullptr);
        if (c.periodTicks < 0) YFCURVE_SetPlotPeriod(YTime(0));
        const bool ok = Read(path, [](YStreamOptionsRyx& options)
                             { options.SetOption(YStreamOptionsRyx::eMergeLayersAndTimeWarps, true); });
        YFCURVE_SetPlotPeriod(period);
        ASSERT_TRUE(ok);
        YRyxTakeNode* take = TakeNodeNamed(*ReadArm(), "Walk");
        ASSERT_NE(take, nullptr);
        EXPECT_EQ(take->GetTranslationX()->KeyGetCount(), 2);
        EXPECT_NE(take->GetYFCurveNode()->FindRecursive("T")->TimeWarpGet(), nullptr);
        if (c.name[0] == '_') FileSeed(c.name, file);
    }
    EXPECT_GT(kYRyxMaxBakedKeys, int64_t(30) * 3600 * 4) << "far above real takes";
}

// The main file's "Take" block keys T.X with 1, the take file with 2. A take file is looked for
// only by a plain name inside the main file's folder.
TEST_F(RyxTakesTest, TakeFilesBesideTheMainFile)
{
    SetTakeKeys(*arm, "Walk", [](YRyxTakeNode& t) { return t.GetTranslationX(); }, {{0.0, 2.f}});
    ryxtest::WriteRyx(Path("project/Walk.tak"), false, kTakesMainVersion, [&](YRyx& file) { WriteArmRecord(file); });
    ryxtest::WriteRyx(Path("x.tak"), false, kTakesMainVersion, [&](YRyx& file) { WriteArmRecord(file); });
    ryxtest::WriteRyx(Path("project/absolute.tak"), false, kTakesMainVersion, [&](YRyx& file) { WriteArmRecord(file); });
    Walk().GetTranslationX()->KeyClear();
    SetTakeKeys(*arm, "Walk", [](YRyxTakeNode& t) { return t.GetTranslationX(); }, {{0.0, 1.f}});
    struct Case
    {
        const char* name;
        int version;
        std::string fileName;
        float expected; // 0: the take fails
    } const cases[] = {
        {"present", kTakesMainVersion, "Walk.tak", 2.f},
        {"present_old", kTakesOldVersion, "Walk.tak", 2.f},
        {"missing", kTakesMainVersion, "Gone.tak", 1.f},
        {"missing_old", kTakesOldVersion, "Gone.tak", 0.f},
        {"_bad_take_file_parent", kTakesOldVersion, "../x.tak", 0.f},
        {"_bad_take_file_absolute", kTakesOldVersion, Path("project/absolute.tak"), 0.f},
        {"parent_falls_back", kTakesMainVersion, "../x.tak", 1.f},
        {"absolute_falls_back", kTakesMainVersion, Path("project/absolute.tak"), 1.f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = Path(std::string("project/") + c.name + ".ryx");
        const Bytes file = WriteMain(path, c.version,
                                     [&](YRyx& f)
                                     {
                                         f.FieldWriteBegin("FileName");
                                         f.FieldWriteC(c.fileName.c_str());
                                         f.FieldWriteEnd();
                                         WriteArmRecord(f);
                                     });
        int errorId = -1;
        const bool ok = Read(path, {}, &errorId);
        if (c.expected == 0.f)
        {
            EXPECT_FALSE(ok);
            EXPECT_EQ(errorId, YRyxIO::eFileNotOpened);
            // Which take file, named where, and why.
            EXPECT_NE(m_failure.find(c.fileName), std::string::npos) << m_failure;
            EXPECT_NE(m_failure.find(c.fileName[0] == 'G' ? "No such file or directory" : "line "), std::string::npos)
                << m_failure;
        }
        else
        {
            ASSERT_TRUE(ok);
            YFCurve* x = ReadCurve();
            ASSERT_NE(x, nullptr);
            ASSERT_EQ(x->KeyGetCount(), 1);
            EXPECT_EQ(x->KeyGetValue(0), c.expected);
        }
        if (c.name[0] == '_') FileSeed(c.name, file);
    }
}

// Type 1 moves the keys by the offset; other types move the take's first key to the offset; a take
// with nothing animated does not move. The local span moves along, the reference span stays.
TEST_F(RyxTakesTest, ImportOffsetsMoveTheTake)
{
    SetTakeKeys(*arm, "Walk", [](YRyxTakeNode& t) { return t.GetTranslationX(); }, {{3.0, 1.f}, {4.0, 2.f}});
    const std::string animated = Path("project/animated.ryx");
    WriteMain(animated, kTakesMainVersion, [&](YRyx& f) { WriteArmRecord(f); });
    Walk().GetTranslationX()->KeyClear();
    const std::string still = Path("project/still.ryx");
    WriteMain(still, kTakesMainVersion, [&](YRyx& f) { WriteArmRecord(f); });
    struct Case
    {
        const char* name;
        const std::string* path;
        int type;
        double offset;
        double shift; // seconds the keys and the local span move
    } const cases[] = {
        {"type 1, no offset", &animated, 1, 0.0, 0.0},
        {"type 1", &animated, 1, 5.0, 5.0},
        {"type 0", &animated, 0, 10.0, 7.0},
        {"type 0, nothing animated", &still, 0, 10.0, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YTime offset;
        offset.SetSecondDouble(c.offset);
        ASSERT_TRUE(Read(*c.path,
                         [&](YStreamOptionsRyx& options)
                         {
                             ASSERT_EQ(options.mTakeInfo.GetCount(), 1);
                             options.mTakeInfo.GetAt(0)->mImportOffsetType = c.type;
                             options.mTakeInfo.GetAt(0)->mImportOffset = offset;
                         }));
        const YRyxTakeInfo* info = read->GetTakeInfo(YString("Walk"));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(SpanText(info->mLocalTimeSpan), SpanText(Seconds(1.0 + c.shift, 2.0 + c.shift)));
        EXPECT_EQ(SpanText(info->mReferenceTimeSpan), SpanText(Seconds(0.0, 4.0)));
        EXPECT_STREQ(read->GetCurrentTakeName(), "Walk");
        if (c.path != &animated) continue;
        YFCurve* x = ReadCurve();
        ASSERT_NE(x, nullptr);
        ASSERT_EQ(x->KeyGetCount(), 2);
        EXPECT_EQ(x->KeyGetTime(0), Seconds(3.0 + c.shift, 0.0).GetStart());
        EXPECT_EQ(x->KeyGetTime(1), Seconds(4.0 + c.shift, 0.0).GetStart());
    }
}

// The read's time shift, driven on a scene made here.
class RyxTimeShifter : public YRyxReaderRyx
{
public:
    using YRyxReaderRyx::TimeShiftNodeAnimation;
    using YRyxReaderRyx::YRyxReaderRyx;
};

// A character's keys move with the rest of the take: by a relative offset, and by an absolute one
// from the take's first key, which here is the character's.
TEST_F(RyxTakesTest, ImportOffsetsMoveACharactersKeys)
{
    struct Case
    {
        const char* name;
        int type;
        double offset;
        double shift; // seconds every key moves
    } const cases[] = {
        {"relative", 1, 5.0, 5.0},
        {"absolute, from the character's first key", 0, 10.0, 8.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YRyxScene* scene = manager->CreateYRyxScene();
        YRyxNode* leg = AddNode(*manager, scene->GetRootNode(), "Leg");
        ASSERT_TRUE(scene->CreateTake("Walk"));
        SetTakeKeys(*leg, "Walk", [](YRyxTakeNode& t) { return t.GetTranslationX(); }, {{3.0, 1.f}, {4.0, 2.f}});
        YRyxCharacter* hero = AddCharacter(*scene, "Hero");
        YRyxUserProperty* gain = AddUserProperty(*manager, hero, "Gain", "Real", "");
        ASSERT_NE(hero->CreateTakeNode("Walk"), nullptr);
        const auto gainOf = [gain](YRyxTakeNode& t) { return t.GetPropertyAnimation(gain, 0); };
        SetTakeKeys(*hero, "Walk", gainOf, {{2.0, 0.f}, {2.5, 1.f}});
        YRyxTakeInfo take;
        take.mName = take.mImportName = "Walk";
        take.mLocalTimeSpan = Seconds(2.0, 4.0);
        take.mImportOffsetType = c.type;
        take.mImportOffset.SetSecondDouble(c.offset);
        YRyxImporter* importer = manager->CreateYRyxImporter();
        {
            RyxTimeShifter shifter(*manager, *importer);
            EXPECT_TRUE(shifter.TimeShiftNodeAnimation(*scene, take));
        }
        manager->DestroyYRyxImporter(importer);
        EXPECT_EQ(SpanText(take.mLocalTimeSpan), SpanText(Seconds(2.0 + c.shift, 4.0 + c.shift)));
        for (const auto& [object, curveOf, first] :
             {std::tuple<YRyxTakeNodeContainer*, std::function<YFCurve*(YRyxTakeNode&)>, double>{
                  leg, [](YRyxTakeNode& t) { return t.GetTranslationX(); }, 3.0},
              {hero, gainOf, 2.0}})
        {
            YFCurve* curve = curveOf(*TakeNodeNamed(*object, "Walk"));
            ASSERT_EQ(curve->KeyGetCount(), 2);
            EXPECT_EQ(curve->KeyGetTime(0), Seconds(first + c.shift, 0.0).GetStart()) << object->GetName();
        }
        manager->DestroyYRyxScene(scene, true);
    }
}

} // namespace

namespace
{
using namespace ryxformattest;

// Keys that cannot have memory fail the read with the out-of-memory error, in every encoding,
// rather than reading as a curve with keys left out.
TEST_F(RyxTakesTest, KeysWithoutMemoryFailTheRead)
{
    SetTakeKeys(*arm, "Walk", [](YRyxTakeNode& t) { return t.GetTranslationX(); }, {{0.0, 1.f}, {1.0, 2.f}});
    for (const RyxEncoding& encoding : kRyxEncodings)
    {
        const std::string path = m_dir + "/keys_" + encoding.name + ".ryx";
        std::string failure;
        ASSERT_TRUE(ExportScene(*manager, *source, encoding.exportRow, path, "", &failure)) << failure;
        YFCurveRefuseKeyStoreForTests(true);
        const bool read = ImportScene(*manager, *this->read, path, "", &failure);
        YFCurveRefuseKeyStoreForTests(false);
        EXPECT_FALSE(read) << encoding.name;
        EXPECT_EQ(failure.rfind(path + ": Not enough memory to read the file", 0), 0u) << failure;
        ASSERT_TRUE(ImportScene(*manager, *this->read, path, "", &failure)) << failure;
        ASSERT_NE(ReadCurve(), nullptr) << encoding.name;
        EXPECT_EQ(ReadCurve()->KeyGetCount(), 2) << encoding.name;
    }
}

} // namespace

namespace
{
using namespace ryxformattest;

// A write without animation lists no take, in binary as in ASCII: a reader offers none to import,
// where a binary version 5 file listed them with no animation to give.
TEST_F(RyxTakesTest, AWriteWithoutAnimationListsNoTake)
{
    SetTakeKeys(*arm, "Walk", [](YRyxTakeNode& t) { return t.GetTranslationX(); }, {{0.0, 1.f}, {1.0, 2.f}});
    source->SetCurrentTake("Walk");
    YRyxTakeInfo info;
    info.mName = "Walk";
    info.mLocalTimeSpan = Seconds(0.0, 1.0);
    ASSERT_TRUE(source->SetTakeInfo(info));
    YStreamOptionsRyx* written = YStreamOptionsRyxCreate();
    written->SetOption(YStreamOptionsRyx::eAnimation, false);
    for (const int row : {YRyxExporter::eRyx5Binary, YRyxExporter::eRyx5Ascii})
    {
        SCOPED_TRACE(row);
        const std::string path = m_dir + "/still" + std::to_string(row) + ".ryx";
        YRyxExporter* exporter = manager->CreateYRyxExporter();
        ASSERT_TRUE(exporter->Initialize(path.c_str()));
        exporter->SetFileFormat(row);
        EXPECT_TRUE(exporter->Export(*source, written)) << exporter->GetLastErrorString();
        manager->DestroyYRyxExporter(exporter);
        YRyxImporter* importer = manager->CreateYRyxImporter();
        ASSERT_TRUE(importer->Initialize(path.c_str()));
        auto* options = dynamic_cast<YStreamOptionsRyx*>(importer->GetImportOptions());
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->mTakeInfo.GetCount(), 0);
        EXPECT_STREQ(options->mCurrentTakeName.ToChars(), "");
        importer->ReleaseImportOptions(options);
        manager->DestroyYRyxImporter(importer);
    }
    written->Destroy(0);
}

// A read asked to leave out the file's current take says which take is current instead.
TEST_F(RyxTakesTest, AReadThatLeavesOutTheCurrentTakeSaysSo)
{
    SetTakeKeys(*arm, "Walk", [](YRyxTakeNode& t) { return t.GetTranslationX(); }, {{0.0, 1.f}, {1.0, 2.f}});
    ASSERT_TRUE(source->CreateTake("Run"));
    source->SetCurrentTake("Walk");
    const std::string path = m_dir + "/current.ryx";
    std::string failure;
    ASSERT_TRUE(ExportScene(*manager, *source, YRyxExporter::eRyxBinary, path, "", &failure)) << failure;
    for (const bool leftOut : {false, true})
    {
        SCOPED_TRACE(leftOut);
        YRyxScene* scene = manager->CreateYRyxScene();
        YRyxImporter* importer = manager->CreateYRyxImporter();
        ASSERT_TRUE(importer->Initialize(path.c_str()));
        auto* options = dynamic_cast<YStreamOptionsRyx*>(importer->GetImportOptions(0));
        ASSERT_NE(options, nullptr);
        for (int i = 0; i < options->mTakeInfo.GetCount(); ++i)
            if (options->mTakeInfo.GetAt(i)->mName == "Walk" && leftOut) options->mTakeInfo.GetAt(i)->mSelect = 0;
        EXPECT_TRUE(importer->Import(*scene, options)) << importer->GetLastErrorString();
        YString message;
        importer->GetMessage(message);
        const bool said = std::string(message.ToChars()).find("Take \"Walk\", the file's current take, is not read") !=
                          std::string::npos;
        EXPECT_EQ(said, leftOut) << message.ToChars();
        if (!leftOut)
        {
            EXPECT_STREQ(scene->GetCurrentTakeName(), "Walk");
        }
        importer->ReleaseImportOptions(options);
        manager->DestroyYRyxImporter(importer);
        manager->DestroyYRyxScene(scene, true);
    }
}

// After SetCurrentTake of a name no object has, every object plays its default take: each row
// names that take current, says so, and the scene keeps the name it was given.
TEST_F(RyxTakesTest, ACurrentTakeNoObjectHasIsWrittenAsTheTakeTheObjectsPlay)
{
    SetTakeKeys(*arm, "Walk", [](YRyxTakeNode& t) { return t.GetTranslationX(); }, {{0.0, 1.f}, {1.0, 2.f}});
    source->SetCurrentTake("Nowhere");
    for (const int row : {YRyxExporter::eRyxBinary, YRyxExporter::eRyxAscii, YRyxExporter::eRyx5Binary})
    {
        SCOPED_TRACE(row);
        const std::string path = m_dir + "/nowhere.ryx";
        YRyxExporter* exporter = manager->CreateYRyxExporter();
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(row);
        EXPECT_TRUE(exporter->Export(*source)) << exporter->GetLastErrorString();
        YString message;
        exporter->GetMessage(message);
        EXPECT_NE(std::string(message.ToChars()).find("No object has a take \"Nowhere\""), std::string::npos)
            << message.ToChars();
        manager->DestroyYRyxExporter(exporter);
        EXPECT_STREQ(source->GetCurrentTakeName(), "Nowhere");
        YRyxScene* scene = manager->CreateYRyxScene();
        YRyxImporter* importer = manager->CreateYRyxImporter();
        ASSERT_TRUE(importer->Initialize(path.c_str()));
        EXPECT_TRUE(importer->Import(*scene)) << importer->GetLastErrorString();
        EXPECT_STREQ(scene->GetCurrentTakeName(), "Default");
        manager->DestroyYRyxImporter(importer);
        manager->DestroyYRyxScene(scene, true);
    }
}

} // namespace

namespace
{
using namespace ryxformattest;

// A character keyed in the scene's current take stands on that take after a version 6 read, as every
// node does: its weight plays the keys, not the default take's value.
TEST_F(RyxTakesTest, ACharacterStandsOnTheCurrentTakeAfterTheRead)
{
    SetTakeKeys(*arm, "Walk", [](YRyxTakeNode& t) { return t.GetTranslationX(); }, {{0.0, 1.f}, {1.0, 2.f}});
    YRyxCharacter* hero = AddCharacter(*source, "Hero");
    ASSERT_NE(hero->CreateTakeNode("Walk"), nullptr);
    const auto weightOf = [](YRyxTakeNode& t)
    {
        YFCurveNode* channel = t.GetYFCurveNode() ? t.GetYFCurveNode()->FindRecursive("Weight") : nullptr;
        return channel ? channel->FCurveGet() : nullptr;
    };
    SetTakeKeys(*hero, "Walk", weightOf, {{0.0, 100.f}, {1.0, 40.f}});
    source->SetCurrentTake("Walk");
    ASSERT_TRUE(hero->SetCurrentTakeNode("Walk"));
    for (const RyxEncoding& encoding : kRyxEncodings)
    {
        if (encoding.version5) continue;
        SCOPED_TRACE(encoding.name);
        const std::string path = m_dir + "/hero_" + encoding.name + ".ryx";
        const std::string password = encoding.enciphered ? "p@ss" : "";
        std::string failure;
        ASSERT_TRUE(ExportScene(*manager, *source, encoding.exportRow, path, password, &failure)) << failure;
        YRyxScene* back = manager->CreateYRyxScene();
        ASSERT_TRUE(ImportScene(*manager, *back, path, password, &failure)) << failure;
        ASSERT_EQ(back->GetCharacterCount(), 1);
        YRyxTakeNode* current = back->GetCharacter(0)->GetCurrentTakeNode();
        ASSERT_NE(current, nullptr);
        EXPECT_STREQ(current->GetName(), "Walk");
        YFCurve* weight = weightOf(*current);
        ASSERT_NE(weight, nullptr);
        EXPECT_NEAR(weight->Evaluate(YTime(YTime::kTicksPerSecond / 2)), 70.0, 1e-3);
        manager->DestroyYRyxScene(back, true);
    }
}

} // namespace
