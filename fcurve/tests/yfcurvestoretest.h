// Helpers of the curve storage tests: fields written through the file object into a file of a fresh
// folder and read back from it, field documents written as they stand (for damaged trees), a
// printout of the fields of a block, and a key-by-key comparison of curves.
#pragma once

#include "fcurve/tests/yfcurvetest.h"
#include "ryxfile/tests/yryxtestutil.h"
#include "ryxfile/yryx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace fcurvetest
{

// The field-document builders of the storage tests.
using ryxtest::Int;
using ryxtest::Real;
using ryxtest::RyxField;
using ryxtest::RyxValue;
using ryxtest::Text;

// The two encodings, for parameterised tests.
struct Encoding
{
    bool binary;
};

inline std::string EncodingName(const ::testing::TestParamInfo<Encoding>& info)
{
    return info.param.binary ? "Binary" : "Ascii";
}

class RyxFileTest : public TempFolderTest
{
protected:
    // Creates the file with ProjectCreate, lets write fill a "Take" block of its main section and
    // closes it.
    void WriteTake(bool binary, const std::function<void(YRyx&)>& write, int version = 6000)
    {
        YRyx file;
        YRyxFileHeaderInfo info;
        info.mFileVersion = version;
        ASSERT_TRUE(file.ProjectCreate(TakePath().c_str(), binary, false, &info)) << file.GetLastErrorString();
        file.FieldWriteBegin("Take");
        file.FieldWriteBlockBegin();
        write(file);
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
        ASSERT_TRUE(file.ProjectClose()) << file.GetLastErrorString();
    }

    // Opens the file with ProjectOpen and lets read work inside its "Take" block.
    void ReadTake(const std::function<void(YRyx&)>& read)
    {
        YRyx file;
        ASSERT_TRUE(file.ProjectOpen(TakePath().c_str(), true, true, nullptr)) << file.GetLastErrorString();
        ASSERT_TRUE(file.FieldReadBegin("Take"));
        ASSERT_TRUE(file.FieldReadBlockBegin());
        read(file);
        file.FieldReadBlockEnd();
        file.FieldReadEnd();
        file.ProjectClose();
    }

    // A field document written as it stands, for trees no writer of ours makes.
    void WriteDocument(bool binary, const std::vector<ryxtest::RyxField>& fields, int version = 6000)
    {
        WriteTake(binary, [&](YRyx& file) { ryxtest::WriteDocument(file, fields); }, version);
    }

    // The fields of the "Take" block as the field walker prints them (binary files show types).
    std::string Printed()
    {
        ryxtest::TestRyx file;
        EXPECT_TRUE(file.ProjectOpen(TakePath().c_str(), true, true, nullptr));
        ryxtest::RyxWalk walk;
        if (file.FieldReadBegin("Take") && file.FieldReadBlockBegin()) ryxtest::WalkRyx(file, walk);
        EXPECT_TRUE(walk.ok);
        return walk.text;
    }

    // The block of the "Channel" field named X in an ASCII file, its lines without their indent:
    // the fields in the order written.
    std::string ChannelText()
    {
        const std::string text = ReadFile(TakePath());
        const std::string head = "Channel: \"X\" {\n";
        const size_t start = text.find(head);
        const size_t end = text.rfind("\n    }\n}");
        if (start == std::string::npos || end == std::string::npos || end < start) return text;
        std::string lines;
        for (size_t at = start + head.size(); at < end;)
        {
            size_t stop = text.find('\n', at);
            if (stop == std::string::npos || stop > end) stop = end;
            const size_t first = std::min(text.find_first_not_of(' ', at), stop);
            lines += std::string(text, first, stop - first) + "\n";
            at = stop + 1;
        }
        return lines;
    }

    std::string TakePath() const { return Path("take.ryx"); }
};

// Key fields a file keeps: time, value, the flag bits other than selection, display and velocity,
// and the data area (slots, weights or TCB values; velocities are not stored and read as 0).
inline void ExpectSameKeys(YFCurve& expected, YFCurve& actual, const std::string& where = "")
{
    ASSERT_EQ(expected.KeyGetCount(), actual.KeyGetCount()) << where;
    constexpr unsigned kKept = ~(YFCURVE_SELECTION_MASK | YFCURVE_TANGEANT_VISIBILITY_MASK | YFCURVE_VELOCITY_MASK);
    for (int i = 0; i < expected.KeyGetCount(); ++i)
    {
        const YFCurveKey* e = expected.KeyGetPtr(i);
        const YFCurveKey* a = actual.KeyGetPtr(i);
        EXPECT_EQ(e->GetTime(), a->GetTime()) << where << " key " << i;
        EXPECT_EQ(e->GetValue(), a->GetValue()) << where << " key " << i;
        EXPECT_EQ(e->GetFlags() & kKept, a->GetFlags() & kKept) << where << " key " << i;
        EXPECT_EQ(0, std::memcmp(e->GetDataPtr(), a->GetDataPtr(), 3 * sizeof(float))) << where << " key " << i;
    }
}

} // namespace fcurvetest
