// Image converters and the TIFF bridge: buffers, the registry by extension, RGB/RGBA round trips
// (plain and Deflate, over an existing file through its twin), a 2x1 YCbCr file of odd width, the
// "_bad_" fixtures of tests/data (each refused with 0 and a recorded reason, nothing on stderr),
// and a seeded damage sweep over small files.
#include "geometry/geometry.h"
#include "scene/yryxsdkmanager.h"
#include "foundation/tests/tempfolderfixture.h"
#include "scene/yryxsdkmanager.h"

#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <random>

#include <tiffio.h>

using namespace ryxsdk_600;

namespace
{

// ---------------------------------------------------------------------------------------------
// A little-endian classic TIFF put together tag by tag, so fixtures can hold what no writer
// would write. StripOffsets and StripByteCounts are added from the strips.

struct TifRecipe
{
    // tag -> (field type 3 short or 4 long, values)
    std::map<uint16_t, std::pair<uint16_t, std::vector<uint32_t>>> tags;
    // Each string is the raw data of one strip, top strip first. TifBuild works out offsets and
    // byte counts from these strings, so an edit that shortens one also changes the count the file
    // declares for it.
    std::vector<std::string> strips;
};

// Overwrites two bytes in place, low byte first, and drops anything above 16 bits. The string must
// already reach past at + 1, because nothing here grows it.
void TifPut16(std::string& out, size_t at, uint32_t value)
{
    out[at] = char(value & 0xFF);
    out[at + 1] = char((value >> 8) & 0xFF);
}

// The low half goes first, so 0x7FFFFFFF ends up as FF FF FF 7F.
void TifPut32(std::string& out, size_t at, uint32_t value)
{
    TifPut16(out, at, value & 0xFFFF);
    TifPut16(out, at + 2, value >> 16);
}

// Lays the file out as header, directory, out-of-line values, then strip data. The recipe is taken
// by value because two tags are added to it here. Its map keeps the tags in ascending order, which
// TIFF asks of directory entries, so fixtures may set them in any order.
std::string TifBuild(TifRecipe recipe)
{
    const uint16_t kShort = 3, kLong = 4;
    std::vector<uint32_t> counts;
    for (const std::string& strip : recipe.strips)
        counts.push_back(uint32_t(strip.size()));
    // Zeros hold the place of the offsets. The number of values has to be right from the start
    // because it decides how much room the array gets, while the real offsets are known only when
    // the strips are appended.
    recipe.tags[273] = {kLong, std::vector<uint32_t>(recipe.strips.size(), 0)};
    recipe.tags[279] = {kLong, counts};

    const size_t ifd = 8;
    const size_t entries = recipe.tags.size();
    // Header and directory together: 8 bytes, a 2-byte entry count, 12 bytes per entry and a
    // 4-byte link to the next directory, left zero to end the chain. A recipe of eight tags
    // becomes ten entries, so 8 + 2 + 120 + 4 = 134.
    size_t extra = ifd + 2 + entries * 12 + 4;
    std::string out(extra, '\0');
    // The explicit length keeps the zero byte of the magic number, where a plain C string would
    // stop after three characters.
    out.replace(0, 4, std::string("II*\0", 4));
    TifPut32(out, 4, uint32_t(ifd));
    TifPut16(out, ifd, uint32_t(entries));
    // Strip data after the out-of-line values; offsets patched once known.
    size_t offsetsAt = 0;
    size_t slot = ifd + 2;
    for (auto& [tag, field] : recipe.tags)
    {
        const auto& [type, values] = field;
        const size_t size = (type == kShort ? 2 : 4) * values.size();
        TifPut16(out, slot, tag);
        TifPut16(out, slot + 2, type);
        TifPut32(out, slot + 4, uint32_t(values.size()));
        size_t at = slot + 8;
        // Values of up to four bytes sit in the entry itself, and larger ones move to the end of
        // the file with their offset in the entry. Two shorts (4 bytes) stay inline, while three
        // shorts for the bits per sample (6 bytes) move out.
        if (size > 4)
        {
            at = out.size();
            out.append(size, '\0');
            TifPut32(out, slot + 8, uint32_t(at));
        }
        // Remembers where the offset array landed. With one strip that is inside the entry, with
        // several it is out of line, and the patch loop below works for both.
        if (tag == 273) offsetsAt = at;
        for (size_t i = 0; i < values.size(); ++i)
        {
            if (type == kShort)
                TifPut16(out, at + 2 * i, values[i]);
            else
                TifPut32(out, at + 4 * i, values[i]);
        }
        slot += 12;
    }
    for (size_t i = 0; i < recipe.strips.size(); ++i)
    {
        // The offset is taken before the strip is appended, so it marks the strip's first byte.
        // For the 4 x 3 RGB recipe the values after byte 134 take 6 + 12 + 12 bytes, which puts
        // the strips at 164, 176 and 188.
        TifPut32(out, offsetsAt + 4 * i, uint32_t(out.size()));
        out += recipe.strips[i];
    }
    return out;
}

// An uncompressed 8-bit image, one strip per rowsPerStrip rows, pixels counting up from 1.
TifRecipe TifRecipeOf(uint32_t width, uint32_t height, uint32_t photometric, uint32_t samples, uint32_t rowsPerStrip)
{
    TifRecipe r;
    r.tags[256] = {4, {width}};
    r.tags[257] = {4, {height}};
    // One value of 8 per sample, so the length of this array always agrees with the sample count
    // in tag 277 until a fixture edits one of them.
    r.tags[258] = {3, std::vector<uint32_t>(samples, 8)};
    r.tags[259] = {3, {1}};
    r.tags[262] = {3, {photometric}};
    r.tags[277] = {3, {samples}};
    r.tags[278] = {4, {rowsPerStrip}};
    r.tags[284] = {3, {1}};
    // rowsPerStrip must not be 0 here, since the loop below steps by it and would not end. A
    // fixture that wants 0 in the file builds with a real value and edits tag 278 afterwards.
    const size_t row = size_t(width) * samples;
    unsigned char next = 1;
    for (uint32_t y = 0; y < height; y += rowsPerStrip)
    {
        std::string strip;
        // The second condition cuts the last strip short when the height is not a multiple of
        // rowsPerStrip.
        for (uint32_t k = 0; k < rowsPerStrip && y + k < height; ++k)
            for (size_t b = 0; b < row; ++b)
                strip += char(next++);
        r.strips.push_back(strip);
    }
    return r;
}

// 5 x 2 YCbCr, subsampling 2 x 1: three units per row (Y Y Cb Cr), the last one's second luma
// past the width.
TifRecipe TifYCbCrRecipe()
{
    // The base recipe supplies the tags for one strip of two rows. Its pixel data is replaced
    // below, as it counts 5 x 2 x 3 = 30 bytes while the subsampled layout needs three units of 4
    // bytes in each of two rows, or 24.
    TifRecipe r = TifRecipeOf(5, 2, 6, 3, 2);
    r.tags[530] = {3, {2, 1}};
    // 0x99 is the luma beyond column 5. It appears nowhere else in the data, so it would stand out
    // if a reader let it through.
    r.strips = {std::string("\x10\x11\xA0\xB0\x12\x13\xA1\xB1\x14\x99\xA2\xB2"
                            "\x20\x21\xC0\xD0\x22\x23\xC1\xD1\x24\x99\xC2\xD2",
                            24)};
    return r;
}

// Applies the edit to a copy and returns it, so one base recipe can serve several fixtures
// unchanged and each fixture fits in a single initializer.
template <class Edit> TifRecipe TifEdited(TifRecipe r, Edit edit)
{
    edit(r);
    return r;
}

struct TifFixture
{
    // The name also decides how the tests use the file: those containing "_bad_" are expected to
    // be refused.
    const char* file;
    TifRecipe recipe;
};

// Each file holds one fault the reader must refuse.
std::vector<TifFixture> TifFixtures()
{
    // Three strips of 12 bytes, one per row, shared as the starting point of the RGB fixtures
    // below.
    const TifRecipe rgb = TifRecipeOf(4, 3, 2, 3, 1);
    return {
        {"tif_ycbcr_2x1_odd_width.tif", TifYCbCrRecipe()},
        // RowsPerStrip 0 over one strip of all rows: taken as 1, the second row has no strip.
        {"tif_bad_rows_per_strip_0.tif", TifEdited(TifRecipeOf(4, 3, 2, 3, 3), [](TifRecipe& r) { r.tags[278] = {4, {0}}; })},
        {"tif_bad_height_0.tif", TifEdited(rgb, [](TifRecipe& r) { r.tags[257] = {4, {0}}; })},
        // The file ends inside the last strip.
        {"tif_bad_strip_short.tif", TifEdited(rgb, [](TifRecipe& r) { r.strips[2].resize(5); })},
        // (2^31 - 1)^2 x 4 bytes in one strip.
        {"tif_bad_size_overflow.tif", TifEdited(TifRecipeOf(4, 3, 2, 4, 3), [](TifRecipe& r) {
             r.tags[256] = {4, {0x7FFFFFFFu}};
             r.tags[257] = {4, {0x7FFFFFFFu}};
             // With all ones in RowsPerStrip the whole height still counts as one strip, so the
             // size calculation for that strip meets the huge product.
             r.tags[278] = {4, {0xFFFFFFFFu}};
         })},
        {"tif_bad_size_beyond_file.tif", TifEdited(rgb, [](TifRecipe& r) {
             // 4000 x 4000 x 3 is 48,000,000 bytes, which fits a 32-bit size without trouble, yet
             // the file holds 36 bytes of pixels.
             r.tags[256] = {4, {4000}};
             r.tags[257] = {4, {4000}};
         })},
        {"tif_bad_ycbcr_one_sample.tif", TifEdited(TifRecipeOf(4, 3, 6, 1, 1), [](TifRecipe& r) {
             // Subsampling 1 x 1 is spelled out so that the single sample stays the odd thing
             // about this YCbCr file.
             r.tags[530] = {3, {1, 1}};
         })},
        {"tif_bad_bits_16.tif", TifEdited(rgb, [](TifRecipe& r) { r.tags[258] = {3, {16, 16, 16}}; })},
        {"tif_bad_planar_2.tif", TifEdited(rgb, [](TifRecipe& r) { r.tags[284] = {3, {2}}; })},
        {"tif_bad_samples_2.tif", TifEdited(TifRecipeOf(4, 3, 2, 2, 1), [](TifRecipe& r) { (void)r; })},
        {"tif_bad_subsampling_2x2.tif", TifEdited(TifYCbCrRecipe(), [](TifRecipe& r) { r.tags[530] = {3, {2, 2}}; })},
        {"tif_bad_subsampling_4x1.tif", TifEdited(TifYCbCrRecipe(), [](TifRecipe& r) { r.tags[530] = {3, {4, 1}}; })},
        {"tif_bad_grey.tif", TifEdited(TifRecipeOf(4, 3, 1, 3, 1), [](TifRecipe& r) { (void)r; })},
        {"tif_bad_no_photometric.tif", TifEdited(rgb, [](TifRecipe& r) { r.tags.erase(262); })},
    };
}

// The test data folder comes from a macro set by the build, so the tests don't depend on the
// directory they are run from.
std::string TifDataPath(const char* file)
{
    return std::string(RYX_geometry_TEST_DATA) + "/" + file;
}

// Captures stderr for one scope: libtiff must say nothing there.
class TifStderrCapture
{
public:
    // GoogleTest allows one stderr capture at a time and Text() ends it. Call Text() once per
    // object, and before another capture is created; loops that build one per pass rely on this.
    TifStderrCapture() { testing::internal::CaptureStderr(); }
    std::string Text() { return testing::internal::GetCapturedStderr(); }
};

class TifBridge : public TempFolderTest
{
protected:
    // A w x h buffer with distinct bytes.
    static void Fill(ImageConverterBuffer& buffer, int width, int height, int samples, int colorSpace = 0)
    {
        // The assertion below leaves only this function when it fails, so a caller carries on with
        // a buffer that has no pixels.
        buffer.Init(width, height, true, colorSpace, int8_t(samples));
        ASSERT_TRUE(buffer.mValid);
        for (uint64_t i = 0; i < buffer.GetPixelBytes(); ++i)
            buffer.mPixels[i] = static_cast<unsigned char>(i * 7 + 3);
    }
    static std::string Pixels(const ImageConverterBuffer& buffer)
    {
        // Copies by length, so zero bytes inside the image survive and two images can be compared
        // with a plain string comparison. The buffer must have its pixels.
        return std::string(reinterpret_cast<const char*>(buffer.mPixels), buffer.GetPixelBytes());
    }
};

// Shared by the whole program, so a test sets it to 0 before the call it wants to count.
int gTifConverterCalls = 0;
// Reports success with 0 and rewrites the name, which shows that the caller's own string reaches
// the converter.
int TifConverterA(int, YString& name, ImageConverterBuffer&)
{
    ++gTifConverterCalls;
    name = "a.tif";
    return 0;
}
int TifConverterB(int, YString&, ImageConverterBuffer&)
{
    return 0;
}
// A nonzero result stands for a refusal, and Convert is expected to turn it into false.
int TifConverterRefusing(int, YString&, ImageConverterBuffer&)
{
    return 3;
}

} // namespace

TEST(ImageConverterBuffer, InitTable)
{
    struct Case
    {
        int width, height;
        bool allocate;
        int colorSpace;
        int8_t bytesPerPixel;
        bool valid, pixels;
    };
    // Zero or negative sizes, an unknown colour space and zero bytes per pixel are refused when
    // pixels are asked for. Without allocation even colour space 7 with -1 bytes passes, so those
    // checks belong to the allocating path. In 32 bits 65536 x 65536 would wrap to 0, so the large
    // case also needs a wider size calculation.
    const Case cases[] = {
        {4, 2, true, 0, 3, true, true},     {4, 2, true, 1, 4, true, true},
        {0, 0, false, 0, 3, true, false},   {0, 2, true, 0, 3, false, false},
        {4, 2, true, 2, 3, false, false},   {4, 2, true, 0, 0, false, false},
        {4, 2, false, 7, -1, true, false},  {65536, 65536, true, 0, 4, false, false}, // 16 GiB: not had
        {-3, 2, true, 0, 3, false, false},
    };
    for (const Case& c : cases)
    {
        ImageConverterBuffer buffer;
        buffer.Init(16, 16, true, 0, 3); // an earlier block goes
        buffer.Init(c.width, c.height, c.allocate, c.colorSpace, c.bytesPerPixel);
        EXPECT_EQ(buffer.mValid, c.valid) << c.width << "x" << c.height;
        EXPECT_EQ(buffer.mPixels != nullptr, c.pixels) << c.width << "x" << c.height;
        // The request is recorded as given, also when the allocation was refused.
        EXPECT_EQ(buffer.mPixelsRequested, c.allocate);
    }
    ImageConverterBuffer fresh;
    EXPECT_EQ(fresh.mBytesPerPixel, 3);
    EXPECT_TRUE(fresh.mOriginalFormat);
    EXPECT_FALSE(fresh.mValid);
}

TEST(ImageConverterRegistry, ExtensionsIgnoreCaseAndTheFirstStays)
{
    YRyxSdkManager manager;
    YRyxImageConverter* converter = manager.CreateYRyxImageConverter();
    ASSERT_EQ(manager.GetYRyxImageConverterCount(), 1);
    // The second registration differs only in case and must lose: had it replaced the first, the
    // ".PsD" name below would meet the refusing converter and fail.
    converter->RegisterConverterFunction("psd", TifConverterA);
    converter->RegisterConverterFunction("PSD", TifConverterRefusing);
    converter->RegisterConverterFunction("png", nullptr);
    ImageConverterBuffer buffer;

    struct Case
    {
        const char* name;
        bool converted;
    };
    // The extension is what follows the last dot of the file name itself. A dot in a folder name
    // doesn't count, and "psd" in the middle of "pic.psd.bak" doesn't either. "png" was offered
    // with a null function and so converts nothing.
    const Case cases[] = {{"/x/Pic.PsD", true}, {"/x.psd/pic", false}, {"pic", false}, {"pic.png", false},
                          {"pic.psd.bak", false}};
    for (const Case& c : cases)
    {
        gTifConverterCalls = 0;
        YString name(c.name);
        EXPECT_EQ(converter->Convert(0, name, buffer), c.converted) << c.name;
        EXPECT_EQ(gTifConverterCalls, c.converted ? 1 : 0) << c.name;
        if (c.converted) {
            EXPECT_STREQ(name, "a.tif");
        }
    }

    // A name without a dot finds only the empty extension.
    converter->RegisterConverterFunction("", TifConverterB);
    YString bare("pic");
    EXPECT_TRUE(converter->Convert(1, bare, buffer));
    converter->RegisterConverterFunction("bmp", TifConverterRefusing);
    YString bmp("x.bmp");
    EXPECT_FALSE(converter->Convert(1, bmp, buffer));

    // Unregistering removes the first entry (in extension order) holding the function.
    converter->RegisterConverterFunction("tga", TifConverterRefusing);
    // The refusing function is held under "bmp" and "tga". The first call takes "bmp", the second
    // "tga".
    converter->UnregisterConverterFunction(TifConverterRefusing);
    YString tga("x.tga");
    EXPECT_FALSE(converter->Convert(1, tga, buffer));
    converter->UnregisterConverterFunction(TifConverterRefusing);
    EXPECT_FALSE(converter->Convert(1, tga, buffer));
    converter->UnregisterConverterFunction(TifConverterA);
    YString psd("x.psd");
    EXPECT_FALSE(converter->Convert(0, psd, buffer));

    EXPECT_FALSE(manager.DestroyYRyxImageConverter(nullptr));
    EXPECT_EQ(manager.GetLastErrorID(), YRyxSdkManager::eObjectNotFound);
    EXPECT_EQ(manager.GetYRyxImageConverter(0), converter);
    EXPECT_EQ(manager.GetYRyxImageConverter(1), nullptr);
    EXPECT_TRUE(manager.DestroyYRyxImageConverter(converter));
    // The pointer is stale by now, so the manager has to decide from its own list, without looking
    // into the object.
    EXPECT_FALSE(manager.DestroyYRyxImageConverter(converter));
    manager.CreateYRyxImageConverter(); // freed with the manager
}

TEST_F(TifBridge, RgbAndRgbaRoundTripPlainAndDeflate)
{
    struct Case
    {
        int width, height, samples;
        bool compress;
    };
    const Case cases[] = {{5, 3, 3, false}, {5, 3, 3, true}, {7, 2, 4, false}, {64, 40, 4, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.samples << " " << c.compress);
        const std::string path = Path(c.compress ? "deflate.tif" : "plain.tif");
        ImageConverterBuffer out;
        Fill(out, c.width, c.height, c.samples);
        // The name set here is expected back in the image description tag checked below.
        out.SetOriginalFileName("/art/wood.psd");
        TifStderrCapture quiet;
        ASSERT_TRUE(WriteToTif(path.c_str(), c.compress, out));
        EXPECT_EQ(IsCompressedTif(path.c_str()), c.compress);

        // Opens the file with libtiff directly, so the tags are checked without going through the
        // reader that is also under test.
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        ASSERT_NE(tif, nullptr);
        uint16_t count = 0, *extra = nullptr;
        EXPECT_EQ(TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &extra) == 1, c.samples == 4);
        if (c.samples == 4 && count == 1) {
            EXPECT_EQ(extra[0], EXTRASAMPLE_ASSOCALPHA);
        }
        char* description = nullptr;
        // The text belongs to the open TIFF handle and has to be compared before TIFFClose.
        ASSERT_TRUE(TIFFGetField(tif, TIFFTAG_IMAGEDESCRIPTION, &description));
        EXPECT_STREQ(description, "Image created from the original file:/art/wood.psd");
        TIFFClose(tif);

        ImageConverterBuffer in;
        // The last argument asks for the file to be deleted after a successful read, which the
        // Exists check below confirms.
        ASSERT_EQ(ReadFromTif(path.c_str(), in, true), 1);
        EXPECT_EQ(in.mWidth, c.width);
        EXPECT_EQ(in.mHeight, c.height);
        EXPECT_EQ(in.mBytesPerPixel, c.samples);
        EXPECT_EQ(in.mColorSpace, 0);
        EXPECT_EQ(Pixels(in), Pixels(out));
        EXPECT_FALSE(Exists(path)) << "deleted after reading";
        // Also ends the capture, which the next pass needs before it can start its own.
        EXPECT_EQ(quiet.Text(), "");
    }
}

TEST_F(TifBridge, WritingReplacesAFileOnlyWhenComplete)
{
    const std::string path = Path("clip.tif");
    WriteFile(path, "old content");
    // An unusual mode, so that a replacement file created with default permissions would be
    // noticed.
    chmod(path.c_str(), 0640);
    ImageConverterBuffer buffer;
    Fill(buffer, 3, 2, 3, 1);
    ASSERT_TRUE(WriteToTif(path.c_str(), false, buffer));
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    // One entry means the twin used for writing is gone from the folder.
    EXPECT_EQ(EntryCount(), 1u);
    ImageConverterBuffer back;
    ASSERT_EQ(ReadFromTif(path.c_str(), back, false), 1);
    EXPECT_EQ(back.mColorSpace, 1);
    EXPECT_EQ(Pixels(back), Pixels(buffer));

    // No pixels, or a folder that cannot take the twin: false, the old file as it was.
    const std::string before = ReadFile(path);
    ImageConverterBuffer empty;
    // The size is set but no pixels are allocated, so there is nothing to write for a nonzero
    // height.
    empty.Init(3, 2, false, 0, 3);
    EXPECT_FALSE(WriteToTif(path.c_str(), false, empty));
    EXPECT_EQ(GetTifError().GetLastErrorID(), eTifWriteFailed);
    EXPECT_FALSE(WriteToTif(Path("missing/clip.tif").c_str(), false, buffer));
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(EntryCount(), 1u);

    // Height 0 writes no row and reports true.
    ImageConverterBuffer none;
    none.Init(0, 0, false, 0, 3);
    TifStderrCapture quiet;
    EXPECT_TRUE(WriteToTif(Path("none.tif").c_str(), false, none));
    EXPECT_EQ(quiet.Text(), "");
}

TEST_F(TifBridge, IsCompressedTifNeedsTheExtensionAndTheFile)
{
    ImageConverterBuffer buffer;
    Fill(buffer, 2, 2, 3);
    // Both files hold Deflate data. Only the names differ, so the different answers below come
    // from the extension, whose case doesn't matter.
    ASSERT_TRUE(WriteToTif(Path("a.TIFF").c_str(), true, buffer));
    ASSERT_TRUE(WriteToTif(Path("a.tif.bak").c_str(), true, buffer));
    EXPECT_TRUE(IsCompressedTif(Path("a.TIFF").c_str()));
    EXPECT_FALSE(IsCompressedTif(Path("a.tif.bak").c_str()));
    EXPECT_FALSE(IsCompressedTif(Path("missing.tif").c_str()));
    EXPECT_FALSE(IsCompressedTif(m_dir.c_str()));
}

TEST_F(TifBridge, FixturesMatchTheirRecipes)
{
    // RYX_WRITE_FIXTURES=1 writes them anew into the source tree.
    const bool write = std::getenv("RYX_WRITE_FIXTURES") != nullptr;
    for (const TifFixture& f : TifFixtures())
    {
        const std::string bytes = TifBuild(f.recipe);
        // Only the presence of the variable is tested, so RYX_WRITE_FIXTURES=0 writes as well.
        // After a write the comparison below reads back what was just stored; otherwise it catches
        // a stored file that no longer matches its recipe.
        if (write) WriteFile(TifDataPath(f.file), bytes);
        EXPECT_EQ(ReadFile(TifDataPath(f.file)), bytes) << f.file;
    }
}

TEST_F(TifBridge, YCbCrTwoByOneOfOddWidthDropsThePixelPastTheWidth)
{
    ImageConverterBuffer buffer;
    // Reads the file in the source tree, so deletion must stay off.
    ASSERT_EQ(ReadFromTif(TifDataPath("tif_ycbcr_2x1_odd_width.tif").c_str(), buffer, false), 1);
    EXPECT_EQ(buffer.mWidth, 5);
    EXPECT_EQ(buffer.mHeight, 2);
    EXPECT_EQ(buffer.mColorSpace, 1);
    // Each pair of lumas shares one Cb and Cr: the unit 10 11 A0 B0 becomes the pixels 10 A0 B0
    // and 11 A0 B0. The last unit, 14 99 A2 B2, gives one pixel, for 5 x 2 x 3 = 30 bytes in all.
    const std::string expected("\x10\xA0\xB0\x11\xA0\xB0\x12\xA1\xB1\x13\xA1\xB1\x14\xA2\xB2"
                               "\x20\xC0\xD0\x21\xC0\xD0\x22\xC1\xD1\x23\xC1\xD1\x24\xC2\xD2",
                               30);
    EXPECT_EQ(Pixels(buffer), expected);
    EXPECT_TRUE(Exists(TifDataPath("tif_ycbcr_2x1_odd_width.tif")));
}

TEST_F(TifBridge, BadFixturesAreRefusedQuietly)
{
    for (const TifFixture& f : TifFixtures())
    {
        // Passes over the valid YCbCr file, which has a test of its own.
        if (!std::strstr(f.file, "_bad_")) continue;
        // Each read runs on a copy, since a success would delete the file.
        const std::string copy = Path(f.file);
        WriteFile(copy, ReadFile(TifDataPath(f.file)));
        ImageConverterBuffer buffer;
        TifStderrCapture quiet;
        EXPECT_EQ(ReadFromTif(copy.c_str(), buffer, true), 0) << f.file;
        EXPECT_GE(GetTifError().GetLastErrorID(), 0) << f.file;
        EXPECT_STRNE(GetTifError().GetLastErrorString(), "") << f.file;
        EXPECT_EQ(quiet.Text(), "") << f.file;
        // Deletion was asked for, but a failed read must leave the file in place.
        EXPECT_TRUE(Exists(copy)) << f.file;
    }
    ImageConverterBuffer buffer;
    EXPECT_EQ(ReadFromTif(Path("missing.tif").c_str(), buffer, false), 0);
    EXPECT_EQ(ReadFromTif(m_dir.c_str(), buffer, false), 0);
}

TEST_F(TifBridge, SeededDamageGivesAnImageOrAZero)
{
    // Small files of each layout: every window of four bytes overwritten with values that matter
    // to the format (zero, all ones, small counts, tag-type numbers, sign bits).
    ImageConverterBuffer source;
    Fill(source, 5, 3, 4);
    ASSERT_TRUE(WriteToTif(Path("deflate.tif").c_str(), true, source));
    ASSERT_TRUE(WriteToTif(Path("plain.tif").c_str(), false, source));
    const std::vector<std::string> originals = {ReadFile(Path("deflate.tif")), ReadFile(Path("plain.tif")),
                                                TifBuild(TifYCbCrRecipe())};
    const unsigned char kValues[] = {0x00, 0xFF, 0x01, 0x02, 0x03, 0x04, 0x06, 0x08, 0x7F, 0x80, 0x10};
    // A fixed seed, and a generator whose sequence the C++ standard defines, make a failing run
    // repeatable.
    std::mt19937 random(4545);
    const std::string damaged = Path("damaged.tif");
    int read = 0;
    TifStderrCapture quiet;
    for (const std::string& original : originals)
    {
        // The limit is written as a sum because size() - 4 would wrap around for an original
        // shorter than four bytes.
        for (size_t at = 0; at + 4 <= original.size(); ++at)
        {
            // Starts from the intact file on each pass, so damage never adds up and a failure can
            // be traced to one window.
            std::string bytes = original;
            for (size_t k = 0; k < 4; ++k)
                bytes[at + k] = char(kValues[random() % sizeof kValues]);
            WriteFile(damaged, bytes);
            ImageConverterBuffer buffer;
            // A refusal is as good as an image here. What counts is that a reported success comes
            // with a valid, non-empty buffer.
            if (ReadFromTif(damaged.c_str(), buffer, false) == 1)
            {
                ++read;
                ASSERT_TRUE(buffer.mValid);
                ASSERT_NE(buffer.mPixels, nullptr);
                ASSERT_GT(buffer.GetPixelBytes(), 0u);
            }
        }
    }
    // Guards the sweep itself: if every damaged file were refused, the checks on successful reads
    // would never have run.
    EXPECT_GT(read, 0);
    EXPECT_EQ(quiet.Text(), "");
}
