// Seeded damage through each reader: every damaged or cut copy of a good file reads or fails
// cleanly, and a failed read leaves nothing in the scene; the tracker and table readers' refusals
// name their cause.
#include "mocap/yryxreaderadaptiveoptics.h"
#include "mocap/yryxreaderascension.h"
#include "mocap/yryxreadermotionanalysistrc.h"
#include "mocap/yryxreaderpuppeteer.h"
#include "mocap/yryxreaderwavefrontmov.h"
#include "mocap/tests/yryxmocaptest.h"
#include "ryxfile/tests/ryxtestutil.h"

#include <memory>
#include <string>

namespace damagetest
{
using namespace ryxmocaptest;

// Delimiters, line ends, signs, digits, exponents, the infinity words' letters and header words.
const std::string kMocapDamage = " \t\r\n\n0123456789.-+eE=#iInNfFxXyYzZ";

class MocapDamageTest : public MocapTest
{
protected:
    // Small files: every copy is a whole sanitized read.
    void Sweep(const std::string& good, uint32_t seed, const std::function<YRyxReaderMotionBase*()>& make)
    {
        const ryxtest::Bytes bytes(good.begin(), good.end());
        YRyxNode* root = m_scene->GetRootNode();
        const int nodes = m_manager.GetYRyxNodeCount();
        int read = 0, failed = 0;
        ryxtest::DamageSweep(bytes, seed, 3, kMocapDamage,
                             [&](ryxtest::Bytes& damaged, const std::string& label)
                             {
                                 WriteFile(m_path, std::string(damaged.begin(), damaged.end()));
                                 std::unique_ptr<YRyxReaderMotionBase> reader(make());
                                 const bool ok = ReadInto(*reader, m_path);
                                 ++(ok ? read : failed);
                                 if (!ok)
                                 {
                                     EXPECT_EQ(root->GetChildCount(), 0) << label;
                                 }
                                 EXPECT_LE(root->GetChildCount(), 1) << label;
                                 while (root->GetChildCount() > 0)
                                     m_manager.DestroyYRyxNode(root->GetChild(0), true);
                             });
        EXPECT_GT(read, 0);
        EXPECT_GT(failed, 0);
        // Nothing of any read is left with the manager.
        EXPECT_EQ(m_manager.GetYRyxNodeCount(), nodes);
    }
    std::string m_path;
};

TEST_F(MocapDamageTest, AdaptiveOptics)
{
    m_path = Path("damaged.aoa");
    Sweep("frames = 3 markers = 2 Hz = 60\n1.5 2 -3\n0 0 0\n4 5e1 6\n7 8 9\n1 1 1\ninf -inf 2\n", 63,
          [this] { return new YRyxReaderAdaptiveOptics(m_manager, false); });
}

TEST_F(MocapDamageTest, MotionAnalysisTrc)
{
    m_path = Path("damaged.trc");
    Sweep("PathFileType\t4\t(X/Y/Z)\tx\nDataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\tOrigDataRate\t"
          "OrigDataStartFrame\tOrigNumFrames\n60\t60\t2\t2\tmm\t60\t3\t2\nFrame#\tTime\tA b\tUnnamed\n"
          "X1\tY1\tZ1\tX2\tY2\tZ2\n3\t0\t1\t2\t3\t\t\t\t7\t8\t9\n4\t1\t1\t\t3\t4\t5\t6\t1\t2\t3 \n",
          64, [this] { return new YRyxReaderMotionAnalysisTrc(m_manager); });
}

// A VPM segment block: the header, the two label lines and the rows.
std::string DamageVpmBlock(const std::string& name, const std::string& frames, const std::string& frameTime,
                           const std::string& rows)
{
    return "Segment:\t" + name + "\nFrames:\t" + frames + "\nFrame Time:\t" + frameTime +
           "\nXTRAN\tYTRAN\tZTRAN\tXROT\tYROT\tZROT\tXSCALE\tYSCALE\tZSCALE\n"
           "INCHES\tINCHES\tINCHES\tDEGREES\tDEGREES\tDEGREES\tPERCENT\tPERCENT\tPERCENT\n" +
           rows;
}

TEST_F(MocapDamageTest, TrackerAndTableRefusalsNameTheirCause)
{
    const std::string row = "1 2 3 4 5 6 7 8 9\n";
    struct Case
    {
        const char* format;
        std::string text;
        const char* cause; // after the format, as the error gives it
        // The whole text, for a file that is not damaged: of another kind, or of nothing to read.
        const char* whole = nullptr;
    } cases[] = {
        {"brd", "1 1 P 0 0 0 Q 0 0 0 1 0 0\n1 x P 0 0 0 Q 0 0 0 1 0 0\n", ", line 2: frame and sensor numbers expected"},
        {"brd", "1 1 P 0 0\n", ", line 1: \"P\" and three numbers expected"},
        {"brd", "1 1 P 0 0 0 q 0 0 0 1 0 0\n", ", line 1: \"Q\" and four numbers expected"},
        {"brd", "1 1 P 0 0 0 Q 0 0\n", ", line 1: \"Q\" and four numbers expected"},
        {"brd", "1 1 P 0 0 0 Q 0 0 0 1 5\n", ", line 1: seconds and microseconds expected"},
        {"brd", "0 1 P 0 0 0 Q 0 0 0 1 0 0\n2000000000 1 P 0 0 0 Q 0 0 0 1 9 0\n",
         ": frames 0 to 2000000000: more keys than a read makes"},
        {"vpm", "Segment:\nFrames: 1\nFrame Time: 0.04\n", ", line 1: \"Segment:\" and a name expected"},
        {"vpm", DamageVpmBlock("A", "-1", "0.04", row), ", line 2: \"Frames:\" and a count expected"},
        {"vpm", DamageVpmBlock("A", "1", "0", row), ", line 3: \"Frame Time:\" and a time above 0 expected"},
        {"vpm", DamageVpmBlock("A", "1", "1e-300", row), ", line 3: Frame Time: out of range"},
        {"vpm", "Segment: A\nFrames: 1\nFrame Time: 0.04\n", ", line 3: column labels missing"},
        {"vpm", DamageVpmBlock("A", "2000000000", "0.04", row), ", line 5: more rows than the rest of the file holds"},
        {"vpm", DamageVpmBlock("A", "1", "0.04", "1 2 3 4 5 6 7 8\n"), ", line 6: frame 1: nine numbers expected"},
        {"vpm", DamageVpmBlock("A", "4", "0.04", row + row), ", line 7: frame 3 of 4 missing"},
        {"vpm", DamageVpmBlock("A", "1", "0.04", row) + DamageVpmBlock("B", "2", "0.04", row + "1 2 3\n"),
         ", line 13: frame 2: nine numbers expected"},
        {"vpm", DamageVpmBlock("A", "1", "0.04", row) + DamageVpmBlock("A", "1", "0.04", row), ": duplicate node names"},
        {"mov", "", ": empty file"},
        {"mov", "0 1 2 3 x\n1 2 3\n", ", line 1: only numbers expected on the first row"},
        {"mov", "0 1 2 3 4 5 6 7 8 9\n\n0.1 1 2 3 4 5 6 7 8\n", ", line 3: frame 2: 10 numbers expected"},
        {"mov", "0 1 2 3 4 5 6 7 8 9\n0.1 1 2 3 x 5 6 7 8 9\n", ", line 2: frame 2: 10 numbers expected"},
        {"vpm", DamageVpmBlock("A", "0", "0.04", ""), "",
         "Nothing the VPM reader imports: \"refused.vpm\" (line 2: the header counts no frame)"},
        {"vpm", "HIERARCHY\nROOT Hips\n", "",
         "Not a VPM file: \"refused.vpm\" (line 1: \"Segment:\" and a name expected)"},
        {"brd", "  0\nSECTION\n", "", "Not a BRD file: \"refused.brd\" (line 1: frame and sensor numbers expected)"},
        {"mov", "0 1 x\n1 2 3\n", "",
         "Not an MOV file: \"refused.mov\" (line 1: only numbers expected on the first row)"},
        {"mov", "  0\nSECTION\n", "",
         "Not an MOV file: \"refused.mov\" (the first row holds 1 number, a time and 9 values per node expected)"},
    };
    for (const Case& c : cases)
    {
        const std::string name = std::string("refused.") + c.format;
        const std::string path = Put(name, c.text);
        std::unique_ptr<YRyxReader> reader;
        if (c.format[0] == 'b')
            reader = std::make_unique<YRyxReaderAscension>(m_manager);
        else if (c.format[0] == 'v')
            reader = std::make_unique<YRyxReaderPuppeteer>(m_manager);
        else
            reader = std::make_unique<YRyxReaderWavefrontMov>(m_manager);
        ASSERT_TRUE(reader->FileOpen(path.c_str())) << c.text;
        bool read = false;
        if (YStreamOptions* options = reader->GetReadOptions(true))
        {
            read = reader->Read(*m_scene, options);
            options->Destroy(0);
        }
        EXPECT_FALSE(read) << c.text;
        EXPECT_EQ(reader->GetLastErrorID(), YRyxReader::eFileCorrupted) << c.text;
        std::string format = c.format;
        for (char& ch : format)
            ch = char(ch - 'a' + 'A');
        EXPECT_EQ(reader->GetLastErrorString(),
                  c.whole ? std::string(c.whole) : "File is corrupted (" + format + c.cause + ") in \"" + name + "\"")
            << c.text;
        EXPECT_EQ(m_scene->GetRootNode()->GetChildCount(), 0) << c.text;
    }
}

} // namespace damagetest
