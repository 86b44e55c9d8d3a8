// The C3D binary layer: processor conversions, the block buffer, the header record, parameter
// entries and value arrays, against bytes built by hand.
#include "mocap/viconbase.h"
#include "mocap/tests/vicontest.h"
#include "mocap/tests/yryxmocaptest.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace viconbasetest
{
using namespace ryxmocaptest;
using namespace vicontest;

// The loader's protected reading steps, for the tests.
class ViconLoaderProbe : public YViconLoaderBase
{
public:
    using YViconLoaderBase::StartParameterWalk;
};

class ViconBaseTest : public MocapTest
{
protected:
    // A loader reading the bytes through a file of the folder.
    struct Opened
    {
        FILE* stream = nullptr;
        ViconLoaderProbe loader;
        ~Opened()
        {
            if (stream) std::fclose(stream);
        }
    };
    std::unique_ptr<Opened> Open(const std::string& bytes)
    {
        auto opened = std::make_unique<Opened>();
        opened->stream = std::fopen(Put("in.c3d", bytes).c_str(), "rb");
        opened->loader.SetInput(opened->stream);
        return opened;
    }
    // What a loader writes, as bytes.
    template <class F> std::string Written(F write)
    {
        YViconLoaderBase loader;
        EXPECT_TRUE(loader.OpenOutput(Path("out.c3d").c_str()));
        write(loader);
        EXPECT_TRUE(loader.CloseOutput());
        return ReadFile(Path("out.c3d"));
    }
};

TEST_F(ViconBaseTest, OneInEachProcessorType)
{
    struct Case
    {
        int processorByte;
        std::string one;
        std::string shortBytes; // 0x1234
    } cases[] = {
        {84, std::string("\x00\x00\x80\x3F", 4), "\x34\x12"},
        {85, std::string("\x80\x40\x00\x00", 4), "\x34\x12"},
        {86, std::string("\x3F\x80\x00\x00", 4), "\x12\x34"},
        // Outside 84 to 86: Intel.
        {0, std::string("\x00\x00\x80\x3F", 4), "\x34\x12"},
    };
    for (const Case& c : cases)
    {
        const int type = c.processorByte >= 84 ? c.processorByte - 83 : 1;
        std::string bytes = HeaderBlock(Encoding{type}, Header{});
        bytes += std::string(512, '\0');
        bytes[515] = char(c.processorByte);
        // A zero in both its forms, then 1.0 and the 16-bit value.
        bytes += std::string(4, '\0') + std::string("\x00\x80\x00\x00", 4) + c.one + c.shortBytes;
        auto in = Open(bytes);
        ASSERT_TRUE(in->loader.ReadHeader(in->stream)) << c.processorByte;
        ASSERT_TRUE(in->loader.Goto(2));
        float zero = 1.0f, negativeZero = 1.0f, one = 0.0f;
        short value = 0;
        ASSERT_TRUE(in->loader.GetFloat(zero) && in->loader.GetFloat(negativeZero) && in->loader.GetFloat(one));
        ASSERT_TRUE(in->loader.GetShort(value));
        EXPECT_EQ(one, 1.0f) << c.processorByte;
        EXPECT_EQ(value, 0x1234) << c.processorByte;
        if (c.processorByte != 84 && c.processorByte != 0)
        {
            EXPECT_EQ(zero, 0.0f);
            EXPECT_EQ(negativeZero, 0.0f);
            EXPECT_FALSE(std::signbit(negativeZero));
        }
    }
    // Every type to every other gives back the same value.
    for (float v : {1.0f, -2.5f, 1234.5678f, 1e-20f, -3.0e30f})
        for (int from = 1; from <= 3; ++from)
        {
            const std::string bytes = Encoding{from}.Float(v);
            unsigned char native[4];
            YViconConvertFloat(reinterpret_cast<const unsigned char*>(bytes.data()), from, kViconHostProcessor, native);
            float back = 0.0f;
            std::memcpy(&back, native, 4);
            EXPECT_EQ(back, v) << from;
        }
}

TEST_F(ViconBaseTest, PutFloatWritesDec)
{
    EXPECT_EQ(Written([](YViconLoaderBase& l) { l.PutFloat(1.0f); }), std::string("\x80\x40\x00\x00", 4));
    EXPECT_EQ(Written([](YViconLoaderBase& l) { l.PutFloat(0.0f); }), std::string(4, '\0'));
    EXPECT_EQ(Written([](YViconLoaderBase& l) { l.PutFloat(-0.0f); }), std::string(4, '\0'));
    EXPECT_EQ(Written([](YViconLoaderBase& l) { l.PutFloat(-2.5f); }), Encoding{2}.Float(-2.5f));
    EXPECT_EQ(Written([](YViconLoaderBase& l) { l.PutShort(short(-2)); }), "\xFE\xFF");
}

TEST_F(ViconBaseTest, ValuesStraddlingBlocks)
{
    std::string bytes(1028, '\0');
    bytes[511] = 0x34;
    bytes[512] = 0x12;
    const std::string one = Encoding{1}.Float(1.5f);
    bytes.replace(1022, 4, one);
    auto in = Open(bytes);
    ViconLoaderProbe& loader = in->loader;
    ASSERT_TRUE(loader.Goto(0));
    ASSERT_TRUE(loader.SkipString(511));
    short value = 0;
    ASSERT_TRUE(loader.GetShort(value));
    EXPECT_EQ(value, 0x1234);
    EXPECT_EQ(loader.ReadPosition(), 513);
    ASSERT_TRUE(loader.SetReadPosition(1022));
    float f = 0.0f;
    ASSERT_TRUE(loader.GetFloat(f));
    EXPECT_EQ(f, 1.5f);
    // The end of the file is sticky.
    unsigned short rest = 0;
    ASSERT_TRUE(loader.GetShort(rest));
    EXPECT_FALSE(loader.GetShort(rest));
    char c = 0;
    EXPECT_FALSE(loader.GetChar(c));
    EXPECT_FALSE(loader.SkipChar());
}

TEST_F(ViconBaseTest, HeaderRecord)
{
    // Written: DEC, word 1 0x5002, events none, zeros elsewhere.
    const std::string written = Written(
        [](YViconLoaderBase& l)
        {
            l.m_pointCount = 3;
            l.m_firstFrame = 5;
            l.m_lastFrame = 9;
            l.m_frameRate = 120.0f;
            l.m_analogCount = 0;
            l.m_dataStart = 0;
            l.WriteHeader();
        });
    Header h;
    h.points = 3;
    h.first = 5;
    h.last = 9;
    h.rate = 120.0f;
    h.scale = 0.14490029f;
    h.dataStart = 0;
    EXPECT_EQ(written, HeaderBlock(Encoding{2}, h).substr(0, 302));

    struct Case
    {
        float scale, rate;
        float scaleRead, rateRead;
    } cases[] = {
        {0.0005f, 0.0f, 0.1449f, 30.0f},
        // capture rates of 1,000 a second and more are kept; one past the ticks a second is not
        {2000.0f, 1000.0f, 0.1449f, 1000.0f},
        {0.5f, 2000.0f, 0.5f, 2000.0f},
        {0.5f, 1e12f, 0.5f, 30.0f},
        {0.5f, 120.0f, 0.5f, 120.0f},
        {-1.0f, 999.0f, -1.0f, 999.0f},
        {std::nanf(""), std::nanf(""), 0.1449f, 30.0f},
    };
    for (const Case& c : cases)
    {
        Header read;
        read.scale = c.scale;
        read.rate = c.rate;
        read.events = 2;
        std::string bytes = File(Encoding{1}, read, "", "");
        bytes.replace(302, 4, Encoding{1}.Float(0.25f));
        bytes[310] = 1;
        bytes.replace(312, 8, "LEFTRGHT");
        auto in = Open(bytes);
        ASSERT_TRUE(in->loader.ReadHeader(in->stream));
        EXPECT_EQ(in->loader.m_scale, c.scaleRead) << c.scale;
        EXPECT_EQ(in->loader.m_frameRate, c.rateRead) << c.rate;
        ASSERT_EQ(in->loader.GetEvents().size(), 2u);
        EXPECT_STREQ(in->loader.GetEvents()[1].label, "RGHT");
        EXPECT_EQ(in->loader.GetEvents()[0].time, 0.25f);
        EXPECT_EQ(in->loader.GetEvents()[0].flag, 1);
    }
}

TEST_F(ViconBaseTest, ParameterEntryWithEmptyDescription)
{
    const std::string written = Written(
        [](YViconLoaderBase& l)
        {
            YViconArray used(YViconArray::eShort, {});
            used = 12;
            YViconParameter("USED", 1, false, nullptr, &used).Write(l);
            YViconArray labels(YViconArray::eCharacter, {2, 2});
            std::memcpy(labels.GetVectorPtr(), "ABCD", 4);
            YViconParameter("LABELS", 1, true, "d", &labels).Write(l);
            YViconParameter("POINT", -1, false, nullptr, nullptr).Write(l);
        });
    const Encoding dec{2};
    // Offset word: itself, type, a zero dimension count, the value and the empty description.
    const std::string used = std::string("\x04\x01USED", 6) + dec.Short(2 + 2 + 2 + 1) + "\x02" + std::string(1, '\0') +
                             dec.Short(12) + std::string(1, '\0');
    const std::string labels = std::string("\xFA\x01LABELS", 8) + dec.Short(2 + 4 + 4 + 2) + "\xFF\x02\x02\x02" +
                               "ABCD" + "\x01" + "d";
    const std::string point = std::string("\x05\xFFPOINT", 7) + dec.Short(3) + std::string(1, '\0');
    EXPECT_EQ(written, used + labels + point);

    // Read back: names, ids, the locked flag, values.
    auto in = Open(File(dec, Header{}, used + labels + point, ""));
    ASSERT_TRUE(in->loader.ReadHeader(in->stream));
    ASSERT_TRUE(in->loader.StartParameterWalk());
    std::unique_ptr<YViconParameter> p(in->loader.GetParameter());
    ASSERT_TRUE(p);
    EXPECT_STREQ(p->GetName(), "USED");
    EXPECT_TRUE(p->IsParameter());
    EXPECT_EQ(short(*p->GetArray()), 12);
    p.reset(in->loader.GetParameter());
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->IsLocked());
    EXPECT_STREQ(p->GetDescription(), "d");
    EXPECT_EQ(std::string((*p->GetArray())[1].GetChars(), 2), "CD");
    p.reset(in->loader.GetParameter());
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->IsGroup());
    EXPECT_EQ(p->Id(), 1);
    EXPECT_EQ(in->loader.GetParameter(), nullptr);
}

TEST_F(ViconBaseTest, ValueArrays)
{
    const Encoding e{1};
    const std::string entries = Labels(e, {"AAAA", "BBBB", "CCCC"}, 4) +
                                Entry(e, "FLAGS", 1, 1, {3}, std::string("\x07\x00\x01", 3)) +
                                Entry(e, "BIG", 1, 4, {}, e.Float(1e20f)) +
                                Entry(e, "ODD", 1, 3, {}, "xyz") +
                                // Dimensions of 255 x 255 x 255 floats in an entry of a few bytes.
                                Entry(e, "HUGE", 1, 4, {255, 255, 255}, "abcd") + Entry(e, "AFTER", 1, 2, {}, e.Short(5));
    auto in = Open(File(e, Header{}, entries, ""));
    ASSERT_TRUE(in->loader.ReadHeader(in->stream));
    ASSERT_TRUE(in->loader.StartParameterWalk());
    std::vector<std::unique_ptr<YViconParameter>> read;
    while (YViconParameter* p = in->loader.GetParameter())
        read.emplace_back(p);
    ASSERT_EQ(read.size(), 6u);

    const YViconArray& labels = *read[0]->GetArray();
    EXPECT_EQ(labels.GetDimensions(), 2);
    EXPECT_EQ(labels.GetSize(0), 3);
    EXPECT_EQ(labels.GetSize(1), 4);
    EXPECT_EQ(labels.GetSize(2), 0);
    EXPECT_EQ(std::string(labels[2].GetChars(), 4), "CCCC");
    EXPECT_EQ(labels[3].GetChars(), nullptr);
    EXPECT_EQ(labels[-1].GetCount(), 0);

    const YViconArray& flags = *read[1]->GetArray();
    EXPECT_EQ(flags.GetType(), uint32_t(YViconArray::eByte));
    const auto* bytes = static_cast<const unsigned char*>(flags.GetVectorPtr());
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 1);
    EXPECT_EQ(int(flags), 1);
    EXPECT_EQ(flags.GetChars(), nullptr);

    const YViconArray& big = *read[2]->GetArray();
    EXPECT_EQ(big.Value<short>(), 32767);
    EXPECT_EQ(big.Value<int64_t>(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(double(big), double(1e20f));

    EXPECT_FALSE(read[3]->GetArray()->IsValid());
    EXPECT_FALSE(read[4]->GetArray()->IsValid());
    EXPECT_EQ(read[4]->GetArray()->GetVectorPtr(), nullptr);
    // Whatever an entry could not use is skipped: the next one reads.
    EXPECT_EQ(short(*read[5]->GetArray()), 5);

    YViconArray made(YViconArray::eShort, {2, 3});
    EXPECT_EQ(made.GetCount(), 6);
    made = 40000.0;
    EXPECT_EQ(short(made), 32767);
    made = -7;
    EXPECT_EQ(made[0].Value<int>(), -7);
    EXPECT_EQ(made[2].GetCount(), 2);
}

} // namespace viconbasetest
