// The host's image converters in a fresh folder with the stand-in's images: the extensions
// registered, both directions, compressed and plain TIFFs, targets that exist, hostile original
// names, and an export with converted, embedded media read back.
#include "plugin/ryxsornimageonverters.h"
#include "plugin/ryxsornsdkmanager.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/sornutility.h"
#include "plugin/tests/ryxsorntest.h"
#include "geometry/yryximageconverter.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxtexture.h"
#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "io/ystreamoptionsryx.h"
#include "ryxformat/yryxformatregistration.h"
#include "scene/yryxentity.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>

using namespace ryxsdk_600;

namespace
{
// A width x height image whose rows differ: pixel (x, y) is (10 y, 20 x, 7, 255).
void WriteConverterImage(const std::string& path, unsigned width, unsigned height, const char* format)
{
    // The ASSERT macros here leave only this helper, not the calling test, so after a failed write
    // the test runs on and fails at a later check.
    HImage image;
    ASSERT_TRUE(image.create(width, height));
    // Four bytes per pixel. The cast widens width before multiplying, so the product is computed
    // in size_t and not in unsigned.
    std::vector<unsigned char> pixels(std::size_t(width) * height * 4);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
        {
            // Row-major offset: in a 2 x 3 image pixel (1, 2) starts at (2 * 2 + 1) * 4 = 20.
            unsigned char* p = &pixels[(std::size_t(y) * width + x) * 4];
            // The first byte tells the row and the second the column, so a later test can read
            // from a single byte whether rows were flipped. Both values wrap at 256, so rows stay
            // distinct in order only up to y = 25.
            p[0] = static_cast<unsigned char>(10 * y);
            p[1] = static_cast<unsigned char>(20 * x);
            p[2] = 7;
            p[3] = 255;
        }
    ASSERT_TRUE(image.setPixels(pixels.data(), width, height));
    // The format argument decides the contents whatever the extension is, which is how the tests
    // get a wood.jpg that holds BMP data.
    ASSERT_TRUE(image.writeToFile(HString(path), HString(format))) << path;
}

// The files of a folder, by name, sorted.
std::vector<std::string> ConverterFolderFiles(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives entries in no particular order, so the names are sorted before they
    // are compared with an expected list.
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

// Fixture that runs each test with the TIFF conversion option switched on. The option lives in the
// shared parameter instance, so its old value is kept and put back, or it would leak into tests
// that run later in the same process.
class RyxSornImageConvertersTest : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        m_convert = Params()->GetBoolParam(YRyxUserParams::kExportConvert_2Tiff);
        Params()->SetBoolParam(YRyxUserParams::kExportConvert_2Tiff, true);
    }
    void TearDown() override
    {
        // Restored before the base class tears down, the reverse of the order in SetUp.
        Params()->SetBoolParam(YRyxUserParams::kExportConvert_2Tiff, m_convert);
        PluginTest::TearDown();
    }
    static RyxSornUserParams* Params() { return RyxSornUserParams::Instance(); }
    // The private folder temporary textures go to, learnt from a name made and removed.
    static std::string TextureFolder()
    {
        // Asking for a temporary name also creates the file, so the probe is removed at once;
        // otherwise a later check that the folder is empty would find it.
        const std::string probe = RyxSornTextureTempName().ToChars();
        EXPECT_FALSE(probe.empty());
        std::remove(probe.c_str());
        // Cuts at the last slash, so the folder comes back without a trailing one.
        return probe.substr(0, probe.find_last_of('/'));
    }

    bool m_convert = false;
};

TEST_F(RyxSornImageConvertersTest, RegisteredExtensionsAndTheConversionSwitch)
{
    // A null manager has to be tolerated; the real registration follows.
    RyxSornRegisterImageConverters(nullptr);
    RyxSornSdkManager manager(RyxSornSdkManager::eExport);
    RyxSornRegisterImageConverters(&manager);
    // One converter object serves the whole list of extensions below, so index 0 is the one to
    // ask.
    ASSERT_EQ(manager.GetYRyxImageConverterCount(), 1);
    YRyxImageConverter* converter = manager.GetYRyxImageConverter(0);
    // The upper-case JPG at the end checks that the lookup ignores case.
    const std::string registered[] = {"als", "bmp", "cin", "gif", "iff", "jpg", "jpe", "jpeg", "jfif", "rgb",
                                      "rgba", "sgi", "pic", "tga", "tif", "tiff", "rla", "yuv", "JPG"};
    const std::string source = Path("source.bmp");
    WriteConverterImage(source, 2, 2, "bmp");
    for (bool convert : {true, false})
    {
        Params()->SetBoolParam(YRyxUserParams::kExportConvert_2Tiff, convert);
        for (const std::string& extension : registered)
        {
            // The stand-in reads by content: every file here holds a BMP.
            const std::string path = Path("image." + extension);
            // The second round of the outer loop finds the files of the first, hence the overwrite
            // option.
            std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing);
            YString name(path.c_str());
            ImageConverterBuffer buffer;
            // With the switch on, the converter answers true, marks the buffer as not in the
            // original format and replaces the name. With it off, it answers false, sets the
            // original-format mark and leaves the name alone. The original file name is recorded
            // either way.
            EXPECT_EQ(converter->Convert(0, name, buffer), convert) << extension;
            EXPECT_EQ(buffer.mOriginalFormat, !convert) << extension;
            EXPECT_EQ(std::string(buffer.mOriginalFileName.ToChars()), path);
            EXPECT_EQ(std::string(name.ToChars()) == path, !convert) << extension;
            // Only a converted name points at a temporary TIFF. Without conversion it is still the
            // copy in the test folder.
            if (convert) std::remove(name.ToChars());
        }
    }
    YString png(Path("image.png").c_str());
    ImageConverterBuffer buffer;
    EXPECT_FALSE(converter->Convert(0, png, buffer)) << "not registered";
}

TEST_F(RyxSornImageConvertersTest, ExportDirectionReadsPixelsIntoANewTemporaryTiff)
{
    const std::string wood = Path("wood.jpg");
    WriteConverterImage(wood, 2, 3, "bmp");
    const std::string before = ReadFile(wood);
    YString name(wood.c_str());
    ImageConverterBuffer buffer;
    // Direction 0 goes from file to pixels. Unlike the converter's method, which returns a bool,
    // this function returns 0 when it did the work and 1 when it declined.
    ASSERT_EQ(Convert(0, name, buffer), 0);
    const std::string temporary = name.ToChars();
    const std::string base = temporary.substr(temporary.find_last_of('/') + 1);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(base.rfind("texfile", 0), 0u) << temporary;
    EXPECT_EQ(temporary.substr(temporary.size() - 4), ".tif");
    struct stat info;
    // lstat does not follow links, so a symbolic link under this name would fail the regular-file
    // check below.
    ASSERT_EQ(lstat(temporary.c_str(), &info), 0) << "made exclusively, already there";
    EXPECT_TRUE(S_ISREG(info.st_mode));
    ASSERT_EQ(stat(temporary.substr(0, temporary.find_last_of('/')).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "the process's private folder";
    EXPECT_EQ(buffer.mWidth, 2);
    EXPECT_EQ(buffer.mHeight, 3);
    EXPECT_EQ(buffer.mBytesPerPixel, 4);
    EXPECT_EQ(buffer.mColorSpace, 0);
    EXPECT_FALSE(buffer.mOriginalFormat);
    ASSERT_NE(buffer.mPixels, nullptr);
    // Rows travel last row first.
    EXPECT_EQ(buffer.mPixels[0], 20);
    // A row is 2 * 4 = 8 bytes, so bytes 0, 8 and 16 start the rows y = 2, 1 and 0 with 20, 10 and
    // 0. Byte 5 is the second component of pixel x = 1, which is 20 * 1 = 20.
    EXPECT_EQ(buffer.mPixels[8], 10);
    EXPECT_EQ(buffer.mPixels[16], 0);
    EXPECT_EQ(buffer.mPixels[4 + 1], 20);
    EXPECT_EQ(ReadFile(wood), before);
    std::remove(temporary.c_str());

    // Not an image: declined, name kept.
    WriteFile(Path("broken.jpg"), "not an image");
    YString broken(Path("broken.jpg").c_str());
    EXPECT_EQ(Convert(0, broken, buffer), 1);
    EXPECT_EQ(std::string(broken.ToChars()), Path("broken.jpg"));

    // TIFFs: an uncompressed one is converted, a compressed one kept; other directions decline.
    struct Case
    {
        const char* name;
        bool compress;
        int expected;
    };
    // The upper-case name shows that the compression check does not depend on the case of the
    // extension.
    const Case cases[] = {{"plain.tif", false, 0}, {"packed.tiff", true, 1}, {"PACKED.TIF", true, 1}};
    for (const Case& c : cases)
    {
        ImageConverterBuffer pixels;
        pixels.Init(2, 2, true, 0, 4);
        // 16 bytes is the whole image: 2 * 2 pixels of 4 bytes.
        std::fill(pixels.mPixels, pixels.mPixels + 16, static_cast<unsigned char>(9));
        const std::string path = Path(c.name);
        ASSERT_TRUE(WriteToTif(YString(path.c_str()), c.compress, pixels));
        YString tif(path.c_str());
        ImageConverterBuffer answer;
        EXPECT_EQ(ConvertTif(0, tif, answer), c.expected) << c.name;
        // A compressed TIFF that is kept is marked as being in its original format; the import
        // direction later goes by that mark.
        EXPECT_EQ(answer.mOriginalFormat, c.expected == 1) << c.name;
        if (c.expected == 0) std::remove(tif.ToChars());
        // Only 0 and 1 are directions; 2 and -1 stand for values on either side, which both
        // functions must decline.
        EXPECT_EQ(ConvertTif(2, tif, answer), 1);
        EXPECT_EQ(Convert(-1, tif, answer), 1);
    }
}

TEST_F(RyxSornImageConvertersTest, ImportDirectionWritesBesideTheTiffAndNeverOver)
{
    // These two names become formats the image class can write. gif is deliberately not added,
    // because the wood.gif row depends on it being refused.
    ASSERT_TRUE(HImage::addFormat("jpg", "bmp"));
    ASSERT_TRUE(HImage::addFormat("jpeg", "bmp"));
    WriteFile(Path("outside.jpg"), "outside");
    enum Preset
    {
        kNothing,
        kFile,
        kLink
    };
    struct Case
    {
        std::string original;
        Preset preset; // at folder/wood.jpg
        int expected;
        std::string result; // the name handed back, in the folder; "" for the TIFF kept
        std::vector<std::string> files;
    };
    // The new name comes from what follows the last forward slash, so "../../wood.jpg" stays in
    // the TIFF's folder, while a backslash path is not split and is declined. A taken name, file
    // or link, gets "(1)". clip.tif is not created beforehand: where it is expected, ConvertTif
    // wrote it from the buffer, even in rows that return 1.
    const Case cases[] = {
        {"/src/wood.jpg", kNothing, 0, "wood.jpg", {"wood.jpg"}},
        {"C:/src/WOOD.JPEG", kNothing, 0, "WOOD.JPEG", {"WOOD.JPEG"}},
        {"../../wood.jpg", kNothing, 0, "wood.jpg", {"wood.jpg"}},
        {"/src/wood.jpg", kFile, 0, "wood(1).jpg", {"wood(1).jpg", "wood.jpg"}},
        {"/src/wood.jpg", kLink, 0, "wood(1).jpg", {"wood(1).jpg", "wood.jpg"}},
        {"/src/wood.tga", kNothing, 1, "", {"clip.tif"}},
        {"/src/wood.tiff", kNothing, 0, "", {"clip.tif"}},
        {"/src/wood.png", kNothing, 1, "", {"clip.tif"}},
        {"/src/wood.gif", kNothing, 1, "", {"clip.tif"}}, // the host cannot write it
        {"/src/..", kNothing, 1, "", {"clip.tif"}},
        {"/src/.", kNothing, 1, "", {"clip.tif"}},
        {"/src/", kNothing, 1, "", {"clip.tif"}},
        {"", kNothing, 1, "", {"clip.tif"}},
        {"C:\\src\\wood.jpg", kNothing, 1, "", {"clip.tif"}},
    };
    int run = 0;
    for (const Case& c : cases)
    {
        // Each row gets its own numbered folder, so the file lists do not mix.
        const std::string folder = Path("case" + std::to_string(run++));
        std::filesystem::create_directory(folder);
        if (c.preset == kFile) WriteFile(folder + "/wood.jpg", "mine");
        if (c.preset == kLink) std::filesystem::create_symlink(Path("outside.jpg"), folder + "/wood.jpg");
        const std::string tiff = folder + "/clip.tif";
        YString name(tiff.c_str());
        ImageConverterBuffer buffer;
        buffer.Init(2, 3, true, 0, 4);
        // 2 * 3 * 4 = 24 bytes with values from 0 to 230, so none wraps and each one tells its own
        // position.
        for (int i = 0; i < 24; ++i)
            buffer.mPixels[i] = static_cast<unsigned char>(i * 10);
        buffer.SetOriginalFormat(false);
        buffer.SetOriginalFileName(YString(c.original.c_str()));
        EXPECT_EQ(ConvertTif(1, name, buffer), c.expected) << c.original;
        EXPECT_EQ(std::string(name.ToChars()), c.result.empty() ? tiff : folder + "/" + c.result) << c.original;
        std::vector<std::string> expectedFiles = c.files;
        std::sort(expectedFiles.begin(), expectedFiles.end());
        EXPECT_EQ(ConverterFolderFiles(folder), expectedFiles) << c.original;
        if (c.expected == 0 && !c.result.empty())
        {
            HImage written;
            unsigned width = 0, height = 0;
            ASSERT_TRUE(written.readFromFile(HString(name.ToChars()))) << c.original;
            ASSERT_TRUE(written.getSize(width, height));
            // Checks both sizes in one comparison: 2 * 10 + 3 = 23.
            EXPECT_EQ(width * 10 + height, 23u);
            // Byte 4 begins the second pixel of the first row, 4 * 10 = 40. Had the rows been
            // flipped on writing, it would be byte 20 of the buffer, 200.
            EXPECT_EQ(written.pixels()[4], 40);
        }
        // Reached by the wood.tiff row alone, where the original was itself a TIFF and the result
        // keeps the clip.tif name.
        if (c.result.empty() && c.expected == 0) { EXPECT_FALSE(IsCompressedTif(name)) << "rewritten uncompressed"; }
    }
    // case3 is the row with kFile and is found by its position; a row inserted before it in the
    // table shifts this number.
    EXPECT_EQ(ReadFile(Path("case3/wood.jpg")), "mine");
    EXPECT_EQ(ReadFile(Path("outside.jpg")), "outside");

    // An image stored in its own format is not the converter's.
    ImageConverterBuffer kept;
    kept.SetOriginalFormat(true);
    kept.SetOriginalFileName("wood.jpg");
    YString name(Path("kept.tif").c_str());
    EXPECT_EQ(ConvertTif(1, name, kept), 1);
    // Unlike the declined rows above, nothing is written here, because the original-format mark
    // stops the work before the TIFF is made.
    EXPECT_FALSE(Exists(Path("kept.tif")));
    EXPECT_EQ(Convert(1, name, kept), 1);
    kept.SetOriginalFormat(false);
    EXPECT_EQ(Convert(1, name, kept), 0);
}

TEST_F(RyxSornImageConvertersTest, ConvertedEmbeddedMediaRoundTrip)
{
    YRyxFormat_Register();
    // The import has to write a wood.jpg again, which needs jpg as a writable format.
    ASSERT_TRUE(HImage::addFormat("jpg", "bmp"));
    // Learnt before the export, so that the same folder can be checked for leftovers afterwards.
    const std::string textures = TextureFolder();
    const std::string wood = Path("wood.jpg");
    WriteConverterImage(wood, 2, 3, "bmp");
    const std::string before = ReadFile(wood);
    const std::string file = Path("scene.ryx");
    {
        RyxSornSdkManager manager(RyxSornSdkManager::eExport);
        RyxSornRegisterImageConverters(&manager);
        // The block ends the export manager's life before the leftovers are checked and before the
        // import manager is made.
        WriteEmbeddedTextureScene(manager, wood, file);
    }
    EXPECT_EQ(ReadFile(wood), before) << "the source image is untouched";
    EXPECT_TRUE(ConverterFolderFiles(textures).empty()) << "no temporary TIFF is left";
    // With the source gone, the import can take the picture only from the media embedded in the
    // file.
    std::filesystem::remove(wood);

    RyxSornSdkManager manager(RyxSornSdkManager::eImport);
    RyxSornRegisterImageConverters(&manager);
    YRyxScene* scene = manager.CreateYRyxScene();
    YRyxImporter* importer = manager.CreateYRyxImporter();
    ASSERT_TRUE(importer->Initialize(file.c_str()));
    ASSERT_TRUE(importer->Import(*scene));
    manager.DestroyYRyxImporter(importer);
    ASSERT_EQ(scene->GetEntity()->GetTextureCount(), 1);
    const std::string extracted = scene->GetEntity()->GetTexture(0)->GetFileName();
    EXPECT_EQ(extracted.substr(extracted.find_last_of('/') + 1), "wood.jpg") << extracted;
    const std::string folder = extracted.substr(0, extracted.find_last_of('/'));
    EXPECT_EQ(ConverterFolderFiles(folder), std::vector<std::string>{"wood.jpg"}) << "the TIFF copy is gone";
    HImage image;
    ASSERT_TRUE(image.readFromFile(HString(extracted)));
    unsigned width = 0, height = 0;
    ASSERT_TRUE(image.getSize(width, height));
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(height, 3u);
    // Rows stay in the order they travelled in: the image's last row comes back first.
    EXPECT_EQ(image.pixels()[0], 20);
    // The export turned the rows round and the import did not turn them back, so the first pixel
    // is (0, 2) of the source: 10 * 2 = 20, then 20 * 0 = 0.
    EXPECT_EQ(image.pixels()[1], 0);
}

namespace
{
// Runs sorn in its own process with the plug-in, the scene and the commands, TMPDIR as given (unset
// when empty), in the folder; as "nobody" when run as root and asked, so that permissions hold.
// Its exit status and error output.
std::pair<int, std::string> ConverterSorn(const std::string& folder, const std::string& scene,
                                          const std::vector<std::string>& commands, const std::string& tmpdir,
                                          bool unprivileged)
{
    std::vector<std::string> words = {RYX_SORN_PROGRAM, "--api", "6.5", "--scene", scene};
    for (const std::string& command : commands)
    {
        words.push_back("-c");
        words.push_back(command);
    }
    words.push_back(RYX_SORN_PLUGIN);
    // The same file is truncated by each run in the folder, so its text is read into the result
    // before returning.
    const std::string err = folder + "/err.txt";
    // Empties the stdio buffers before the fork, so the child starts without a copy of pending
    // output.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
    {
        // Both descriptors close on exec, but the copies dup2 puts on 1 and 2 do not carry that
        // flag and stay open for sorn. The error file is opened before any change of user, so
        // "nobody" can still write to it.
        const int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
        const int errors = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        // The child leaves by _exit, which skips the test process's exit handlers. The codes tell
        // the steps apart: 120 for the streams, 121 for the change of user, 122 for the folder,
        // 123 for a failed exec.
        if (out < 0 || errors < 0 || dup2(out, 1) < 0 || dup2(errors, 2) < 0) _exit(120);
        // Also drops any inherited TMPDIR, so an empty argument really leaves it unset.
        clearenv();
        setenv("PATH", "/usr/bin:/bin", 1);
        setenv("HOME", folder.c_str(), 1);
        setenv("SORN_PLUG_IN_PATH", folder.c_str(), 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        if (!tmpdir.empty()) setenv("TMPDIR", tmpdir.c_str(), 1);
        // The group goes first, since a process that has given up root may no longer change it.
        if (unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(121);
        // A relative TMPDIR is resolved against this folder.
        if (chdir(folder.c_str()) != 0) _exit(122);
        std::vector<char*> argv;
        // The pointers refer to the strings in words, which must stay unchanged until execv; the
        // list has to end with a null pointer.
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(123);
    }
    int status = 0;
    // A signal can interrupt the wait, in which case it is simply repeated.
    while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    std::ifstream in(err, std::ios::binary);
    // Death by a signal is reported the way a shell does it: signal 6 gives 134.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
}
} // namespace

// "Convert to TIFF" with TMPDIR missing, a file, a relative path to nothing, or a folder the user may
// not write: the temporary copy is made elsewhere, so the file holds the TIFF copy the plain process
// embeds, and the export says nothing more than it does there.
TEST_F(RyxSornImageConvertersTest, ConversionFindsATemporaryFolderWhereTmpdirHasNone)
{
    YRyxFormat_Register();
    // "nobody" must be able to pass through the test folder to reach work.
    chmod(m_dir.c_str(), 0755);
    const std::string work = Path("work");
    std::filesystem::create_directory(work);
    WriteConverterImage(work + "/wood.bmp", 2, 3, "bmp");
    // The texture is wired through the material and shading group to the triangle's only face, so
    // it belongs to something the export writes.
    WriteFile(work + "/scene.sorn", "node transform board\nnode mesh boardShape -parent |board\n"
                                    "mesh |board|boardShape -points 0 0 0 1 0 0 1 0 1 -polygons 3 0 1 2\n"
                                    "node fileTexture wood\nset wood.fileTextureName \"" + work + "/wood.bmp\"\n"
                                    "node lambert paint\nnode shadingGroup paintSG\n"
                                    "connect paint.outColor paintSG.surfaceShader\n"
                                    "member paintSG |board|boardShape -polygons 0\nconnect wood.outColor paint.color\n");
    WriteFile(work + "/a file", "not a folder");
    std::filesystem::create_directory(work + "/plain");
    std::filesystem::create_directory(work + "/closed");
    // Set with chmod because the mode of a newly created folder is cut down by the umask. work
    // must be writable for the unprivileged run, which puts out.ryx there.
    chmod(work.c_str(), 0777);
    chmod((work + "/plain").c_str(), 01777);
    // Readable and searchable but not writable. Root ignores these bits, which is why the row that
    // uses this folder runs unprivileged.
    chmod((work + "/closed").c_str(), 0555);
    // The export's exit status, the first bytes of the image the file holds, and the error output.
    const auto exportWith = [&](const std::string& tmpdir, bool unprivileged)
    {
        const std::string file = work + "/out.ryx";
        // Without this, a failed export would leave the previous run's file to be read back as if
        // it were new.
        std::remove(file.c_str());
        // The three options come before the export command that depends on them.
        const auto [status, errors] = ConverterSorn(
            work, work + "/scene.sorn",
            {"RYXExportShowUI -v false", "RYXExportEmbeddedTextures -v true", "RYXExportConvert2Tif -v true",
             "RYXExport -f " + SornQuote(file)},
            tmpdir, unprivileged);
        RyxSornReadBack read(file);
        // This text stays if the file cannot be read or does not hold exactly one texture, so the
        // comparison fails with a readable reason.
        std::string media = "no file read";
        if (read.GetScene() && read.GetScene()->GetEntity()->GetTextureCount() == 1)
            media = ReadFile(read.GetScene()->GetEntity()->GetTexture(0)->GetFileName()).substr(0, 4);
        return std::make_tuple(status, media, errors);
    };
    // The reference run with a usable TMPDIR. Its checks are ASSERTs because every row below is
    // compared with its results.
    const auto [plainStatus, plainMedia, plainErrors] = exportWith(work + "/plain", false);
    ASSERT_EQ(plainStatus, 0) << plainErrors;
    // "II*" and a zero byte open a little-endian TIFF. The explicit length 4 is needed, since the
    // zero would otherwise end the string after three characters.
    ASSERT_EQ(plainMedia, std::string("II*\0", 4)) << "the plain process embeds a TIFF copy";
    struct Case
    {
        const char* name;
        std::string tmpdir;
        bool unprivileged;
    };
    const Case cases[] = {{"missing", work + "/no such folder", false},
                          {"a file", work + "/a file", false},
                          {"relative", "no such folder", false},
                          {"unwritable", work + "/closed", true}};
    for (const Case& c : cases)
    {
        // Files left by the earlier runs belong to root, so they are handed over. "closed" keeps
        // its owner, as an owner could change the mode back. The row comes last, so the other rows
        // run before ownership changes.
        if (c.unprivileged && geteuid() == 0)
        {
            // "nobody" must reach the folder and its files
            for (const auto& entry : std::filesystem::recursive_directory_iterator(work))
                if (entry.path().filename() != "closed") (void)!lchown(entry.path().c_str(), 65534, 65534);
        }
        const auto [status, media, errors] = exportWith(c.tmpdir, c.unprivileged);
        EXPECT_EQ(status, 0) << c.name << ": " << errors;
        EXPECT_EQ(media, plainMedia) << c.name << ": the host's own image was embedded";
        // Equal text, not empty text, is required: whatever the reference run prints is allowed,
        // but no additional warning about the temporary folder is.
        EXPECT_EQ(errors, plainErrors) << c.name;
        EXPECT_TRUE(std::filesystem::is_empty(work + "/closed")) << c.name;
    }
}
