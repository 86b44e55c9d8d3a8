// HImage: BMP and TIFF read by their content and written back exactly, other layouts through libtiff,
// added format names, and damaged or forged files failing cleanly.
//
// Fixtures in tests/data: image.bmp (24-bit) and image.tif (uncompressed 8-bit RGB), 2 x 2 pixels,
// top row red and green, bottom row blue and white; _bad_truncated.* lose their last bytes;
// _bad_forged_size.* claim 60000 x 60000 pixels.
#include "sornapi/tests/hosttest.h"

#include <tiffio.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

// Counts the calls that set the umask to 0 (a writer that reads the mask by changing it changes the
// mode of files other threads create meanwhile); forwards to the C library's own.
namespace
{
int gImageUmaskZeroCalls = 0;
} // namespace

extern "C" mode_t umask(mode_t mask)
{
    using Umask = mode_t (*)(mode_t);
    static const Umask real = reinterpret_cast<Umask>(dlsym(RTLD_NEXT, "umask"));
    if (mask == 0) ++gImageUmaskZeroCalls;
    return real(mask);
}

namespace
{
class Images : public HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        char pattern[] = "/tmp/himage-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        std::filesystem::remove_all(folder);
        HostTest::TearDown();
    }
    std::string file(const std::string& name) const { return folder + "/" + name; }
    static std::string data(const std::string& name) { return std::string(SORN_TEST_DATA) + "/" + name; }

    std::string folder;
};

std::vector<unsigned char> pixelsOf(const HImage& image)
{
    unsigned width = 0, height = 0;
    if (!image.getSize(width, height)) return {};
    return std::vector<unsigned char>(image.pixels(), image.pixels() + std::size_t(width) * height * 4);
}

// A 3 x 2 image with every channel different, some alpha neither 0 nor 255.
HImage sample()
{
    HImage image;
    const unsigned char pixels[] = {255, 0,  0,  255, 0,  255, 0,  128, 0,  0,   255, 0,
                                    10,  20, 30, 40,  50, 60,  70, 80,  90, 100, 110, 255};
    image.setPixels(pixels, 3, 2);
    return image;
}

TEST_F(Images, FixturesAreReadTopRowFirst)
{
    const std::vector<unsigned char> expected = {255, 0, 0,   255, 0,   255, 0,   255,
                                                 0,   0, 255, 255, 255, 255, 255, 255};
    for (const char* name : {"image.bmp", "image.tif"})
    {
        HImage image;
        ASSERT_TRUE(image.readFromFile(data(name))) << name;
        unsigned width = 0, height = 0;
        ASSERT_TRUE(image.getSize(width, height));
        EXPECT_EQ(width, 2u);
        EXPECT_EQ(height, 2u);
        EXPECT_EQ(pixelsOf(image), expected) << name;
    }
}

TEST_F(Images, BothFormatsWriteAndReadBackExactly)
{
    const HImage image = sample();
    for (const char* format : {"bmp", "tif", "tiff"})
    {
        const std::string path = file(std::string("out.") + format);
        ASSERT_TRUE(image.writeToFile(path, format)) << format;
        HImage back;
        ASSERT_TRUE(back.readFromFile(path)) << format;
        EXPECT_EQ(pixelsOf(back), pixelsOf(image)) << format;
        // the content tells the format, whatever the name says
        const std::string misnamed = file(std::string("misnamed.") + (format[0] == 'b' ? "tif" : "bmp"));
        std::filesystem::copy_file(path, misnamed, std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(back.readFromFile(misnamed));
        EXPECT_EQ(pixelsOf(back), pixelsOf(image)) << format;
    }
    // only the writer's own names and the names added for tests
    EXPECT_FALSE(image.writeToFile(file("a.jpg"), "jpg"));
    EXPECT_FALSE(std::filesystem::exists(file("a.jpg")));
    EXPECT_FALSE(HImage::addFormat("jpg", "png"));
    ASSERT_TRUE(HImage::addFormat("jpg", "bmp"));
    ASSERT_TRUE(image.writeToFile(file("a.jpg"), "jpg"));
    HImage back;
    ASSERT_TRUE(back.readFromFile(file("a.jpg")));
    EXPECT_EQ(pixelsOf(back), pixelsOf(image));
    host().resetSession();
    EXPECT_FALSE(image.writeToFile(file("b.jpg"), "jpg"));
    EXPECT_FALSE(HImage().writeToFile(file("empty.bmp"), "bmp")); // no pixels
    EXPECT_FALSE(image.writeToFile(folder + "/none/x.bmp", "bmp"));
    // nothing left behind in the folder but the images
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

TEST_F(Images, OtherLayoutsGoThroughTheirReaders)
{
    // LZW-compressed RGB scanlines keep their values; a palette image comes through libtiff's conversion
    const std::string lzw = file("lzw.tif");
    TIFF* tif = TIFFOpen(lzw.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 2);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    unsigned char row[] = {1, 2, 3, 250, 251, 252};
    ASSERT_EQ(TIFFWriteScanline(tif, row, 0, 0), 1);
    TIFFClose(tif);
    HImage image;
    ASSERT_TRUE(image.readFromFile(lzw));
    EXPECT_EQ(pixelsOf(image), (std::vector<unsigned char>{1, 2, 3, 255, 250, 251, 252, 255}));

    const std::string palette = file("palette.tif");
    tif = TIFFOpen(palette.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 2);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
    std::vector<std::uint16_t> red(256, 0), green(256, 0), blue(256, 0);
    red[1] = 65535;
    blue[2] = 65535;
    TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    unsigned char indices[] = {1, 2};
    ASSERT_EQ(TIFFWriteScanline(tif, indices, 0, 0), 1);
    TIFFClose(tif);
    ASSERT_TRUE(image.readFromFile(palette));
    EXPECT_EQ(pixelsOf(image), (std::vector<unsigned char>{255, 0, 0, 255, 0, 0, 255, 255}));

    // a 32-bit BMP without an alpha mask whose alpha bytes are all 0 is opaque
    std::ifstream in(data("image.bmp"), std::ios::binary);
    std::vector<char> bmp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<char> wide(bmp.begin(), bmp.begin() + 54);
    wide[28] = 32;
    for (int p = 0; p < 4; ++p)
        for (int c = 0; c < 4; ++c)
            wide.push_back(c < 3 ? char(p * 10 + c) : 0);
    const std::string opaque = file("opaque.bmp");
    std::ofstream(opaque, std::ios::binary).write(wide.data(), std::streamsize(wide.size()));
    ASSERT_TRUE(image.readFromFile(opaque));
    EXPECT_EQ(pixelsOf(image)[3], 255);
    EXPECT_EQ(pixelsOf(image)[0], 22); // the top row is the file's second: its red is byte 2 of pixel 2
}

TEST_F(Images, NewFilesTakeTheUmaskWhichStaysUnchanged)
{
    const mode_t saved = ::umask(027);
    gImageUmaskZeroCalls = 0;
    const bool bmp = static_cast<bool>(sample().writeToFile(file("new.bmp"), "bmp"));
    const bool tif = static_cast<bool>(sample().writeToFile(file("new.tif"), "tif"));
    const int zeroCalls = gImageUmaskZeroCalls;
    ::umask(saved);
    ASSERT_TRUE(bmp && tif);
    EXPECT_EQ(zeroCalls, 0) << "the umask was changed while writing";
    for (const char* name : {"new.bmp", "new.tif"})
    {
        struct stat info;
        ASSERT_EQ(stat(file(name).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0640u) << name;
    }
}

// The file's size never sizes a buffer: a huge sparse file reads as far as its header says, and
// what is no regular file is refused without being read.
TEST_F(Images, OnlyWhatTheHeaderGivesIsRead)
{
    std::ifstream in(data("image.bmp"), std::ios::binary);
    const std::vector<char> bmp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const off_t huge = off_t(64) << 30;
    const std::string headed = file("headed.bmp");
    std::ofstream(headed, std::ios::binary).write(bmp.data(), std::streamsize(bmp.size()));
    ASSERT_EQ(truncate(headed.c_str(), huge), 0);
    HImage image;
    ASSERT_TRUE(image.readFromFile(headed));
    HImage fixture;
    ASSERT_TRUE(fixture.readFromFile(data("image.bmp")));
    EXPECT_EQ(pixelsOf(image), pixelsOf(fixture));

    const std::string bare = file("bare.bmp");
    std::ofstream(bare, std::ios::binary) << "BM";
    ASSERT_EQ(truncate(bare.c_str(), huge), 0);
    const std::string fifo = file("pipe.bmp");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {bare, fifo, std::string("/dev/zero")})
        EXPECT_EQ(image.readFromFile(path), HStatus::kFailure) << path;
    EXPECT_EQ(pixelsOf(image), pixelsOf(fixture)) << "a failed read keeps the image";
}

TEST_F(Images, DamagedAndForgedFilesFailCleanly)
{
    HImage image = sample();
    const std::vector<unsigned char> before = pixelsOf(image);
    for (const char* name : {"_bad_truncated.bmp", "_bad_forged_size.bmp", "_bad_truncated.tif",
                             "_bad_forged_size.tif", "none.bmp", "."})
    {
        EXPECT_EQ(image.readFromFile(data(name)), HStatus::kFailure) << name;
        EXPECT_EQ(pixelsOf(image), before) << "a failed read keeps the image";
    }
    // every window of damaged bytes reads or fails, never more
    std::mt19937 random(31);
    for (const char* format : {"bmp", "tif"})
    {
        const std::string path = file(std::string("good.") + format);
        ASSERT_TRUE(sample().writeToFile(path, format));
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::size_t at = 0; at < good.size(); ++at)
        {
            std::vector<char> bad = good;
            for (std::size_t i = at; i < std::min(at + 4, bad.size()); ++i)
                bad[i] = static_cast<char>(random() & 0xff);
            if (at % 3 == 0) bad.resize(at + 1);
            const std::string damaged = file(std::string("bad.") + format);
            std::ofstream(damaged, std::ios::binary | std::ios::trunc)
                .write(bad.data(), std::streamsize(bad.size()));
            HImage read;
            if (read.readFromFile(damaged))
            {
                unsigned width = 0, height = 0;
                ASSERT_TRUE(read.getSize(width, height));
                EXPECT_LE(std::uint64_t(width) * height * 4, std::uint64_t(bad.size()) * 4096) << at;
            }
        }
    }
    unsigned width = 0, height = 0;
    EXPECT_FALSE(HImage().getSize(width, height));
    EXPECT_EQ(HImage().pixels(), nullptr);
    EXPECT_FALSE(HImage().create(0, 1));
    HImage black;
    ASSERT_TRUE(black.create(1, 1));
    EXPECT_EQ(pixelsOf(black), (std::vector<unsigned char>{0, 0, 0, 255}));
}
} // namespace
