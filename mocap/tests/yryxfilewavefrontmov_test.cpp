// MOV files: the rate estimate, column groups from the options, key times, the writer's rows and
// round trips, damaged files.
#include "mocap/yryxfilewavefrontmov.h"
#include "mocap/yryxreaderwavefrontmov.h"
#include "mocap/yryxwriterwavefrontmov.h"
#include "mocap/tests/yryxmocaptest.h"
#include "ryxfile/tests/ryxtestutil.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace movtest
{
using namespace ryxmocaptest;

// Tests the MOV reader and writer through small text tables whose rows hold a time and then three
// columns per enabled group for one node after another. Texts go through Put or WriteFile into the
// test's folder, ReadMov turns them into nodes under the scene root, and Curve picks the curve to
// compare. Tests that read several files into the shared scene clear the root between reads, since
// the checks count its children. Rate and start are checked on the default options alone, without
// a read.
class MovTest : public MocapTest
{
protected:
    // Runs open, default options, the caller's changes and the read, in that order. The error is
    // stored once after the options are made and again after the read, so a failure in either step
    // shows; when the open fails, error keeps the value the caller gave it.
    bool ReadMov(const std::string& path, const std::function<void(YStreamOptionsMotion&)>& adjust = {},
                 int* error = nullptr)
    {
        YRyxReaderWavefrontMov reader(m_manager);
        if (!reader.FileOpen(path.c_str())) return false;
        YStreamOptions* options = reader.GetReadOptions(true);
        if (error) *error = reader.GetLastErrorID();
        if (!options) return false;
        if (adjust) adjust(static_cast<YStreamOptionsMotion&>(*options));
        const bool ok = reader.Read(*m_scene, options);
        if (error) *error = reader.GetLastErrorID();
        // The options belong to the caller of GetReadOptions, so they are destroyed here whether
        // or not the read succeeded.
        options->Destroy(0);
        return ok;
    }

    // Options' frame rate and start of a file's default options.
    std::pair<double, double> RateAndStart(const std::string& text)
    {
        YRyxReaderWavefrontMov reader(m_manager);
        EXPECT_TRUE(reader.FileOpen(Put("rate.mov", text).c_str()));
        YStreamOptions* options = reader.GetReadOptions(false);
        // A negative rate and start match none of the expected values, so missing options fail the
        // comparison instead of being dereferenced.
        if (!options) return {-1.0, -1.0};
        auto& motion = static_cast<YStreamOptionsMotion&>(*options);
        const std::pair<double, double> result{motion.GetFrameRate(), motion.GetStart().GetSecondDouble()};
        options->Destroy(0);
        return result;
    }

    static YFCurve* Curve(YRyxNode* node, int index)
    {
        YRyxTakeNode* take = node->GetCurrentTakeNode();
        // Groups lie in the order translation, rotation, scaling with X, Y, Z inside each, so an
        // index is 3 * group + axis: 5 is rotation Z and 6 is scaling X.
        YFCurve* curves[9] = {take->GetTranslationX(),   take->GetTranslationY(),   take->GetTranslationZ(),
                              take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ(),
                              take->GetScaleX(),         take->GetScaleY(),         take->GetScaleZ()};
        return curves[index];
    }

    // Several tests count or index keys on curves whose value does not change, such as a scaling
    // of 1 in both rows. With the constant-key reducer on, such keys could be dropped.
    ReducerOff m_reducerOff;
};

TEST_F(MovTest, RateEstimateFromTheFirstTenTimes)
{
    const double global = YTime::GetFrameRate(YTime::GetGlobalTimeMode());
    struct Case
    {
        std::string text;
        double rate;
        double start;
    };
    std::string rows25, rows25then;
    // Ten rows from 0.5 to 0.86 in steps of 0.04 seconds, which makes 25 frames per second.
    for (int i = 0; i < 10; ++i)
        rows25 += std::to_string(0.5 + 0.04 * i) + " 1 2 3\n";
    // Rows past the tenth do not enter the estimate.
    rows25then = rows25 + "100 0 0 0\n200 0 0 0\n";
    // A single row, or two rows with equal times, gives no interval to measure, so the global time
    // mode's rate is expected. The start is the first row's time in each case, also when no rate
    // can be found.
    const Case cases[] = {
        {"0 1 2 3\n0.04 1 2 3\n0.08 1 2 3\n", 25.0, 0.0},
        {rows25, 25.0, 0.5},
        {rows25then, 25.0, 0.5},
        {"2 1 2 3\n", global, 2.0},
        {"1 0\n1 0\n", global, 1.0},
    };
    for (const Case& c : cases)
    {
        const auto [rate, start] = RateAndStart(c.text);
        EXPECT_NEAR(rate, c.rate, 1e-6) << c.text;
        EXPECT_NEAR(start, c.start, 1e-9) << c.text;
    }
}

TEST_F(MovTest, ColumnGroupsFromTheOptions)
{
    struct Case
    {
        std::string row;
        bool translation, rotation, scaling;
        size_t nodes;
    };
    // The node count is the number of values after the time divided by three per enabled group,
    // rounded down. Seven values with two groups give 7 / 6 = 1 node and a spare column; nine
    // values with rotation alone give 9 / 3 = 3 nodes; two values with translation alone give 0.
    const Case cases[] = {
        {"0 1 2 3 4 5 6", true, true, false, 1},
        {"0 1 2 3 4 5 6 7", true, true, false, 1},
        {"0 1 2 3 4 5 6 7 8 9", true, true, true, 1},
        {"0 1 2 3 4 5 6 7 8 9", false, true, false, 3},
        {"0 1 2", true, false, false, 0},
    };
    for (const Case& c : cases)
    {
        YRyxNode* root = m_scene->GetRootNode();
        // The previous case left its parent in the same scene, and TopNode would find that one
        // first. Child 0 is taken each time because the list shrinks.
        while (root->GetChildCount() > 0)
            m_manager.DestroyYRyxNode(root->GetChild(0), true);
        const std::string path = Put("groups.mov", c.row + "\n" + c.row + "\n");
        int error = -1;
        const bool read = ReadMov(
            path,
            [&](YStreamOptionsMotion& o) {
                o.SetOption(YStreamOptionsMotion::eTranslation, c.translation ? YStreamOptionsMotion::eOn : YStreamOptionsMotion::eOff);
                o.SetOption(YStreamOptionsMotion::eRotation, c.rotation ? YStreamOptionsMotion::eOn : YStreamOptionsMotion::eOff);
                o.SetOption(YStreamOptionsMotion::eScaling, c.scaling ? YStreamOptionsMotion::eOn : YStreamOptionsMotion::eOff);
            },
            &error);
        YRyxNode* parent = TopNode("Model::MOV:reference");
        // Columns too few for one node animate nothing: the file is refused.
        if (c.nodes == 0)
        {
            EXPECT_FALSE(read) << c.row;
            EXPECT_EQ(error, YRyxReader::eFileCorrupted);
            EXPECT_EQ(parent, nullptr);
            continue;
        }
        ASSERT_TRUE(read) << c.row;
        ASSERT_NE(parent, nullptr);
        ASSERT_EQ(size_t(parent->GetChildCount()), c.nodes) << c.row;
        YRyxNode* first = parent->GetChild(0);
        // The first enabled group takes columns 1 to 3; disabled groups get no keys.
        const int group = c.translation ? 0 : 1;
        // Key 1 comes from the second row. Column 3 holds 3 and is the Z of whichever group comes
        // first: index 2 for translation, or 5 when rotation is the first one enabled.
        EXPECT_FLOAT_EQ(Curve(first, 3 * group + 2)->KeyGetValue(1), 3.0f) << c.row;
        EXPECT_EQ(Curve(first, 6)->KeyGetCount(), c.scaling ? 2 : 0) << c.row;
        // With rotation alone the third node owns columns 7 to 9, so its rotation Z is 9.
        if (c.nodes == 3) { EXPECT_FLOAT_EQ(Curve(parent->GetChild(2), 5)->KeyGetValue(0), 9.0f); }
    }
}

TEST_F(MovTest, KeyTimesAndFailures)
{
    // Keys follow the options, not the time column; numbers past the first row's are passed over.
    ASSERT_TRUE(ReadMov(Put("times.mov", "0 1 2 3 4 5 6 7 8 9\n5 1 0 3 4 5 6 7 8 9 10\n"), [](YStreamOptionsMotion& o) {
        // At 10 frames per second from zero, the second key belongs at 0.1 seconds although its
        // row says 5. That row also has eleven numbers against ten in the first, so its last one
        // is dropped.
        o.SetStart(YTime());
        o.SetTimeMode(YTime::eModeGlobal, 10.0);
    }));
    YRyxNode* node = TopNode("Model::MOV:reference")->GetChild(0);
    EXPECT_FLOAT_EQ(Curve(node, 0)->KeyGetValue(1), 1.0f);
    EXPECT_FLOAT_EQ(Curve(node, 1)->KeyGetValue(1), 0.0f);
    EXPECT_EQ(Curve(node, 0)->KeyGetTime(1), PeriodOf(10.0));

    struct Case
    {
        std::string text;
        int error;
        bool groups;
    };
    // A word in place of a number and an empty file count as corrupted. The last text is well
    // formed, but no group is switched on, so it gets a different error and its own message.
    const Case cases[] = {
        {"0 1 x\n", YRyxReader::eFileCorrupted, true},
        {"", YRyxReader::eFileCorrupted, true},
        {"0 1 2 3\n", YRyxReader::eUnidentifiedError, false},
    };
    for (const Case& c : cases)
    {
        // A separate scene per case, because m_scene already holds the nodes of the read above and
        // the check below expects an empty root.
        YRyxScene* scene = m_manager.CreateYRyxScene();
        YRyxReaderWavefrontMov reader(m_manager);
        ASSERT_TRUE(reader.FileOpen(Put("bad.mov", c.text).c_str()));
        // Built by hand instead of by the reader, so the frame count of 4 is more than the texts
        // hold and Read itself has to find the fault.
        YStreamOptionsMotion options;
        options.SetFrameCount(4);
        if (c.groups) options.SetOption(YStreamOptionsMotion::eTranslation, YStreamOptionsMotion::eOn);
        EXPECT_FALSE(reader.Read(*scene, &options)) << c.text;
        EXPECT_EQ(reader.GetLastErrorID(), c.error) << c.text;
        if (!c.groups) { EXPECT_STREQ(reader.GetLastErrorString(), "No animation to import."); }
        EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
    }
    // A long first line and many short rows cannot size a table the file does not hold.
    std::string wide = "0";
    for (int i = 0; i < 3000; ++i)
        wide += " 1";
    wide += "\n";
    // The table would need 3001 rows of 3001 columns, about nine million cells, while the text is
    // only some 12,000 bytes long.
    for (int i = 0; i < 3000; ++i)
        wide += "1\n";
    YRyxReaderWavefrontMov reader(m_manager);
    ASSERT_TRUE(reader.FileOpen(Put("wide.mov", wide).c_str()));
    YStreamOptions* options = reader.GetReadOptions(true);
    ASSERT_NE(options, nullptr);
    EXPECT_FALSE(reader.Read(*m_scene, options));
    options->Destroy(0);
    EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eFileCorrupted);
    EXPECT_STREQ(reader.GetLastErrorString(),
                 "File is corrupted (MOV: more rows and columns than the file holds) in \"wide.mov\"");
}

TEST_F(MovTest, WriterRowsAndRoundTrip)
{
    YRyxNode* set = AddMarkerSet();
    const YTime period = PeriodOf(4.0);
    AddMarker(set, "A", {{1, 2, 3, 0}, {4, 5, 6, 0}}, YTime(), period);
    AddMarker(set, "B", {{-1, 0.5, 0, 0}, {7, 8, 9, 0}}, YTime(), period);
    const std::string path = Path("out.mov");
    YRyxWriterWavefrontMov writer(m_manager);
    ASSERT_TRUE(writer.FileCreate(path.c_str()));
    YStreamOptions* options = writer.GetWriteOptions();
    // The same options object serves the three writes below, so the two frames and the rate of 4
    // carry over and only the group switches change. It is destroyed after the last write.
    auto& motion = static_cast<YStreamOptionsMotion&>(*options);
    motion.SetFrameCount(2);
    motion.SetTimeMode(YTime::eModeGlobal, 4.0);
    ASSERT_TRUE(writer.Write(*m_scene, options));
    ASSERT_TRUE(writer.FileClose());
    const std::string text = ReadFile(path);
    // Nine values per marker follow the time: the keyed translation, rotation 0 and scaling 1.
    // Each value ends with a tab, the last one included, and the second row's time is 1 / 4 =
    // 0.25.
    EXPECT_EQ(text, "0\t1\t2\t3\t0\t0\t0\t1\t1\t1\t-1\t0.5\t0\t0\t0\t0\t1\t1\t1\t\n"
                    "0.25\t4\t5\t6\t0\t0\t0\t1\t1\t1\t7\t8\t9\t0\t0\t0\t1\t1\t1\t\n");

    // No group: refused, and the file stays; no selected node: the markers are written.
    ASSERT_TRUE(writer.FileCreate(path.c_str()));
    // Relies on the three group options being numbered 0 to 2.
    for (int g = 0; g < 3; ++g)
        motion.SetOption(uint32_t(g), YStreamOptionsMotion::eOff);
    EXPECT_FALSE(writer.Write(*m_scene, options));
    EXPECT_EQ(writer.GetLastErrorID(), YRyxWriter::eFileNotCreated);
    EXPECT_STREQ(writer.GetLastErrorString(),
                 "No animation to export: translation, rotation and scaling are all off in the options.");
    // Closing after the refused write still answers true, and the earlier content must be found
    // unchanged in the file.
    EXPECT_TRUE(writer.FileClose());
    EXPECT_EQ(ReadFile(path), text);
    ASSERT_TRUE(writer.FileCreate(path.c_str()));
    motion.SetOption(YStreamOptionsMotion::eTranslation, YStreamOptionsMotion::eOn);
    for (int i = 0; i < set->GetChildCount(); ++i)
        set->GetChild(i)->SetSelected(false);
    ASSERT_TRUE(writer.Write(*m_scene, options));
    EXPECT_TRUE(writer.FileClose());
    // With translation alone each row shrinks to the time and three values per marker.
    EXPECT_EQ(ReadFile(path), "0\t1\t2\t3\t-1\t0.5\t0\t\n0.25\t4\t5\t6\t7\t8\t9\t\n");
    options->Destroy(0);

    // The first file reads back to the same keys.
    WriteFile(path, text);
    ASSERT_TRUE(ReadMov(path));
    YRyxNode* parent = TopNode("Model::MOV:reference");
    // The last write left the short rows in the file, so the first text was put back. Its 18
    // values per row make two nodes of nine with the default groups.
    ASSERT_EQ(parent->GetChildCount(), 2);
    EXPECT_FLOAT_EQ(Curve(parent->GetChild(1), 2)->KeyGetValue(1), 9.0f);
    EXPECT_FLOAT_EQ(Curve(parent->GetChild(1), 6)->KeyGetValue(1), 1.0f);
    // No rate was given to this read: 4 frames per second comes from the 0.25 between the two
    // times in the file.
    EXPECT_EQ(Curve(parent->GetChild(0), 0)->KeyGetTime(1), PeriodOf(4.0));
}

TEST_F(MovTest, DamagedCopiesReadOrFailCleanly)
{
    // Mixes plain numbers with a sign, an exponent, a lone point and inf, so that the damage also
    // falls on the less common number forms.
    const std::string good = "0 1 2 3 4 5 6 1 1 1\n0.5 -1 2e1 3 . 5 6 1 1 1\n1 inf 2 3 4 5 6 1 1 1\n";
    const ryxtest::Bytes bytes(good.begin(), good.end());
    const std::string path = Path("damaged.mov");
    YRyxNode* root = m_scene->GetRootNode();
    int read = 0, failed = 0;
    ryxtest::DamageSweep(bytes, 12, 3, " \t\r\n0123456789.-+eEinfx",
                         [&](ryxtest::Bytes& damaged, const std::string& label)
                         {
                             WriteFile(path, std::string(damaged.begin(), damaged.end()));
                             const bool ok = ReadMov(path);
                             ++(ok ? read : failed);
                             // A read that succeeds leaves exactly one parent under the root
                             // however many nodes it holds, and a failed one must leave nothing
                             // behind.
                             EXPECT_EQ(root->GetChildCount(), ok ? 1 : 0) << label;
                             // Emptied after each copy, or the next count would include this one's
                             // parent.
                             while (root->GetChildCount() > 0)
                                 m_manager.DestroyYRyxNode(root->GetChild(0), true);
                         });
    // Both outcomes have to occur; if all copies read or all failed, the check inside the sweep
    // would have covered only one side.
    EXPECT_GT(read, 0);
    EXPECT_GT(failed, 0);
}

} // namespace movtest
