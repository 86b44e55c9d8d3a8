// Video clips with embedded media: a version 6 binary write with embedding on and a read that
// extracts into the media folder, with no image converter, with a test converter in both
// directions; the clip's own file is never written over or deleted.
#include "ryxformat/tests/ryxformattest.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "foundation/ytemporaryfilemanager.h"
#include "geometry/yryximageconverter.h"
#include "geometry/yryxtexture.h"
#include "geometry/yryxvideo.h"
#include "scene/yryxentity.h"

namespace
{
using namespace ryxformattest;

// Clip contents that read as images by their first bytes: only such files are embedded.
const std::string kMediaPng = std::string("\x89PNG\r\n\x1a\n", 8) + "image bytes";
const std::string kMediaPsd = std::string("8BPS") + "source image";
const std::string kMediaBmp = std::string("BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18) + "source image";

std::string MediaText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Direction 0: a 2 x 2 RGB image, name kept. Direction 1: accepts and names a ".png" file.
int MediaTestConverter(int direction, YString& name, ImageConverterBuffer& buffer)
{
    if (direction == 0)
    {
        buffer.Init(2, 2, true, ImageConverterBuffer::eRGB, 3);
        for (int i = 0; i < 12; ++i)
            buffer.mPixels[i] = static_cast<unsigned char>(i * 20);
        return 0;
    }
    std::string png = std::string(name.ToChars());
    png = png.substr(0, png.find_last_of('.')) + ".png";
    std::ofstream(png) << "converted " << buffer.mWidth << "x" << buffer.mHeight;
    name = png.c_str();
    return 0;
}

class RyxMediaTest : public RyxFrameTest
{
protected:
    // One mesh with a texture of the file; written as version 6 binary (or the row) with embedding on.
    // What the write said.
    std::string WriteScene(const std::string& image, const std::string& path, int row = YRyxExporter::eRyxBinary)
    {
        YRyxScene* source = manager->CreateYRyxScene();
        YRyxMesh* mesh = AddMeshNode(*manager, source->GetRootNode(), "m", 3, {{0, 1, 2}});
        YRyxTexture* texture = manager->CreateYRyxTexture("t");
        texture->SetFileName(image.c_str());
        mesh->AT(texture, 0);
        YRyxExporter* writer = manager->CreateYRyxExporter();
        writer->Initialize(path.c_str());
        writer->SetFileFormat(row);
        YStreamOptions* exportOptions = writer->GetExportOptions();
        static_cast<YStreamOptionsRyx*>(exportOptions)->SetOption(YStreamOptionsRyx::eEmbedMedia, true);
        EXPECT_TRUE(writer->Export(*source, exportOptions));
        YString said;
        writer->GetMessage(said);
        writer->ReleaseExportOptions(exportOptions);
        manager->DestroyYRyxExporter(writer);
        EXPECT_STREQ(texture->GetFileName(), image.c_str()) << "the scene keeps naming the clip's own file";
        manager->DestroyYRyxScene(source, true);
        return said.ToChars();
    }
    // The texture file name after a read (and its relative name, when asked).
    std::string ReadTextureFile(const std::string& path, std::string* relative = nullptr)
    {
        YRyxScene* read = manager->CreateYRyxScene();
        EXPECT_TRUE(ImportScene(*manager, *read, path, ""));
        std::string name;
        if (read->GetEntity()->GetTextureCount() == 1)
        {
            name = read->GetEntity()->GetTexture(0)->GetFileName();
            if (relative) *relative = read->GetEntity()->GetTexture(0)->GetRelativeFileName();
        }
        manager->DestroyYRyxScene(read, true);
        return name;
    }
};

TEST_F(RyxMediaTest, EmbeddedClipsAreExtractedBesideTheFile)
{
    std::filesystem::create_directories(Path("pictures"));
    std::ofstream(Path("pictures/pic.png")) << kMediaPng;
    WriteScene(Path("pictures/pic.png"), Path("scene.ryx"));
    std::filesystem::remove_all(Path("pictures"));
    const std::string extracted = ReadTextureFile(Path("scene.ryx"));
    EXPECT_EQ(extracted.rfind(Path("scene.rym/"), 0), 0u) << extracted;
    EXPECT_EQ(MediaText(extracted), kMediaPng);

    // A missing file embeds nothing; the read keeps the name written.
    WriteScene(Path("gone.png"), Path("missing.ryx"));
    EXPECT_EQ(ReadTextureFile(Path("missing.ryx")), Path("gone.png"));
}

// A file in a folder whose name holds a backslash: its clips are extracted into that folder, and the
// texture names them there, by its file name and by its relative name, in both versions.
TEST_F(RyxMediaTest, ClipsOfAFileInAFolderNamedWithABackslashAreNamedWhereTheyAre)
{
    std::filesystem::create_directories(Path("pictures"));
    std::filesystem::create_directories(Path("x\\y"));
    for (const int row : {int(YRyxExporter::eRyxBinary), int(YRyxExporter::eRyx5Binary)})
    {
        std::ofstream(Path("pictures/pic.png")) << kMediaPng;
        const std::string path = Path("x\\y/scene" + std::to_string(row) + ".ryx");
        WriteScene(Path("pictures/pic.png"), path, row);
        std::filesystem::remove(Path("pictures/pic.png"));
        std::string relative;
        const std::string extracted = ReadTextureFile(path, &relative);
        EXPECT_EQ(extracted.rfind(Path("x\\y/"), 0), 0u) << row << ": " << extracted;
        EXPECT_EQ(MediaText(extracted), kMediaPng) << row << ": " << extracted;
        EXPECT_EQ(MediaText(Path("x\\y/") + relative), kMediaPng) << row << ": " << relative;
    }
}

// Only a file that everyone may read and that reads as an image or a movie is embedded, a link
// judged by what it leads to, converted or not: anything else is neither offered to a converter nor
// embedded, and the message names it, once, with why.
TEST_F(RyxMediaTest, OnlyWhatTheRuleTakesIsEmbeddedAndTheRestIsNamed)
{
    int offered = 0;
    static int* gOffered = nullptr;
    gOffered = &offered;
    YRyxImageConverter* converter = manager->CreateYRyxImageConverter();
    converter->RegisterConverterFunction("psd", [](int direction, YString& name, ImageConverterBuffer& buffer)
                                         {
                                             ++*gOffered;
                                             return MediaTestConverter(direction, name, buffer);
                                         });
    std::ofstream(Path("key.png")) << "-----BEGIN PRIVATE KEY-----\n";
    std::ofstream(Path("own.png")) << kMediaPng;
    std::ofstream(Path("own.psd")) << kMediaPsd;
    ASSERT_EQ(chmod(Path("own.png").c_str(), 0600), 0);
    ASSERT_EQ(chmod(Path("own.psd").c_str(), 0640), 0);
    std::filesystem::create_symlink(Path("own.png"), Path("link.png"));
    struct Case
    {
        const char* name;
        const char* reason;
    };
    const Case cases[] = {
        {"key.png", "it does not read as an image or a movie"},
        {"own.png", "others may not read it (mode 0600)"},
        {"own.psd", "others may not read it (mode 0640)"},
        {"link.png", "others may not read it (mode 0600)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YRyxScene* source = manager->CreateYRyxScene();
        for (const char* node : {"a", "b"})
        {
            YRyxMesh* mesh = AddMeshNode(*manager, source->GetRootNode(), node, 3, {{0, 1, 2}});
            YRyxTexture* texture = manager->CreateYRyxTexture(node);
            texture->SetFileName(Path(c.name).c_str());
            mesh->AT(texture, 0);
        }
        for (const int row : {int(YRyxExporter::eRyxBinary), int(YRyxExporter::eRyx5Binary)})
        {
            YRyxExporter* writer = manager->CreateYRyxExporter();
            writer->Initialize(Path("left.ryx").c_str());
            writer->SetFileFormat(row);
            YStreamOptions* options = writer->GetExportOptions();
            static_cast<YStreamOptionsRyx*>(options)->SetOption(YStreamOptionsRyx::eEmbedMedia, true);
            EXPECT_TRUE(writer->Export(*source, options));
            YString message;
            writer->GetMessage(message);
            EXPECT_EQ(std::string(message.ToChars()),
                      "Media file \"" + Path(c.name) + "\" not embedded: " + c.reason + ".")
                << row;
            writer->ReleaseExportOptions(options);
            manager->DestroyYRyxExporter(writer);
            YRyxScene* read = manager->CreateYRyxScene();
            EXPECT_TRUE(ImportScene(*manager, *read, Path("left.ryx"), ""));
            ASSERT_EQ(read->GetEntity()->GetTextureCount(), 2);
            for (int i = 0; i < 2; ++i)
                EXPECT_EQ(std::string(read->GetEntity()->GetTexture(i)->GetFileName()), Path(c.name))
                    << "the scene still names it";
            manager->DestroyYRyxScene(read, true);
            EXPECT_TRUE(!std::filesystem::exists(Path("left.rym")) || std::filesystem::is_empty(Path("left.rym")))
                << "nothing came out of the file";
        }
        manager->DestroyYRyxScene(source, true);
    }
    EXPECT_EQ(offered, 0);
    gOffered = nullptr;
}

TEST_F(RyxMediaTest, ConvertedClipsTravelAsTiffAndComeBackThroughTheConverters)
{
    std::ofstream(Path("pic.psd")) << kMediaPsd;
    YRyxImageConverter* converter = manager->CreateYRyxImageConverter();
    converter->RegisterConverterFunction("psd", MediaTestConverter);
    WriteScene(Path("pic.psd"), Path("conv.ryx"));
    EXPECT_EQ(MediaText(Path("pic.psd")), kMediaPsd) << "the clip's own file is never written over";

    // Without a converter that takes it back, the image stays the TIFF it came as.
    manager->DestroyYRyxImageConverter(converter);
    const std::string tiff = ReadTextureFile(Path("conv.ryx"));
    EXPECT_EQ(tiff.rfind(Path("conv.rym/"), 0), 0u) << tiff;
    EXPECT_EQ(tiff.substr(tiff.size() - 4), ".tif");
    ImageConverterBuffer buffer;
    ASSERT_EQ(ReadFromTif(YString(tiff.c_str()), buffer, false), 1) << tiff;
    EXPECT_EQ(buffer.mWidth, 2);
    EXPECT_EQ(buffer.mPixels[5], 100);

    // With one, its file is the clip's.
    std::filesystem::remove_all(Path("conv.rym"));
    converter = manager->CreateYRyxImageConverter();
    converter->RegisterConverterFunction("tif", MediaTestConverter);
    const std::string png = ReadTextureFile(Path("conv.ryx"));
    EXPECT_EQ(png.substr(png.size() - 4), ".png") << png;
    EXPECT_EQ(MediaText(png), "converted 2x2");
    EXPECT_EQ(MediaText(Path("pic.psd")), kMediaPsd);
}

// A converter that keeps the clip's name has its pixels copied into a temporary file of the writer's
// own: with TMPDIR missing, a file or a folder of nothing, that file is made in "/tmp/", so the file
// holds the TIFF copy as with a plain TMPDIR, the write says nothing of it and leaves nothing.
TEST_F(RyxMediaTest, TheWritersOwnTiffCopyIsMadeWhereTmpdirCannotTakeIt)
{
    std::ofstream(Path("pic.psd")) << kMediaPsd;
    std::ofstream(Path("a file")) << "not a folder";
    for (const std::string& tmpdir : {Path("missing"), Path("a file")})
    {
        ScopedEnv env("TMPDIR", tmpdir.c_str());
        YRyxImageConverter* converter = manager->CreateYRyxImageConverter();
        converter->RegisterConverterFunction("psd", MediaTestConverter);
        EXPECT_EQ(WriteScene(Path("pic.psd"), Path("conv.ryx")), "") << tmpdir;
        // read back without the converter: the image stays the TIFF it came as
        manager->DestroyYRyxImageConverter(converter);
        std::filesystem::remove_all(Path("conv.rym"));
        const std::string tiff = ReadTextureFile(Path("conv.ryx"));
        EXPECT_EQ(tiff.substr(tiff.size() - 4), ".tif") << tmpdir;
        EXPECT_EQ(MediaText(tiff).substr(0, 4), std::string("II*\0", 4)) << tmpdir;
    }
    EXPECT_FALSE(std::filesystem::exists(Path("missing")));
    EXPECT_EQ(MediaText(Path("pic.psd")), kMediaPsd);
}

// Direction 0: makes its own temporary file and names it, with a buffer no TIFF can hold.
std::string gMediaTestTemporary;
int MediaTestBadConverter(int direction, YString& name, ImageConverterBuffer& buffer)
{
    if (direction != 0) return 1;
    std::ofstream(gMediaTestTemporary) << "";
    name = gMediaTestTemporary.c_str();
    buffer.Init(2, 2, true, ImageConverterBuffer::eRGB, 2);
    return 0;
}

TEST_F(RyxMediaTest, AFailedTiffCopyLeavesNoTemporaryFileOfTheConverter)
{
    std::ofstream(Path("pic.bmp")) << kMediaBmp;
    gMediaTestTemporary = Path("texfile_made.tif");
    YRyxImageConverter* converter = manager->CreateYRyxImageConverter();
    converter->RegisterConverterFunction("bmp", MediaTestBadConverter);
    // the write says the copy asked for was not made, and why
    EXPECT_EQ(WriteScene(Path("pic.bmp"), Path("bad.ryx")),
              "Media file \"" + Path("pic.bmp") + "\" embedded as it is, not as a TIFF copy: the copy \"" +
                  gMediaTestTemporary + "\" could not be written.");
    EXPECT_FALSE(std::filesystem::exists(gMediaTestTemporary));
    EXPECT_EQ(MediaText(Path("pic.bmp")), kMediaBmp);
    // the clip travels as it is
    manager->DestroyYRyxImageConverter(converter);
    std::filesystem::remove(Path("pic.bmp"));
    EXPECT_EQ(MediaText(ReadTextureFile(Path("bad.ryx"))), kMediaBmp);
}

// The first read extracts the clip; the later ones use that copy, which holds it whole. A process
// that reads the file again and again, each time with a manager of its own, keeps no record of the
// earlier reads.
TEST_F(RyxMediaTest, ReadingTheSameFileAgainKeepsNoRecordOfEarlierCopies)
{
    std::ofstream(Path("pic.png")) << kMediaPng;
    WriteScene(Path("pic.png"), Path("again.ryx"));
    manager.reset();
    YTemporaryFileManager* records = GetTempFileManager();
    ASSERT_NE(records, nullptr);
    std::vector<int> counts;
    std::vector<std::string> copies;
    for (int run = 0; run < 20; ++run)
    {
        auto reading = std::make_unique<YRyxSdkManager>();
        YRyxScene* read = reading->CreateYRyxScene();
        ASSERT_TRUE(ImportScene(*reading, *read, Path("again.ryx"), ""));
        ASSERT_EQ(read->GetEntity()->GetTextureCount(), 1);
        copies.push_back(read->GetEntity()->GetTexture(0)->GetFileName());
        EXPECT_EQ(records->GetFileCount(), 1) << "run " << run << ": the copy of this read is recorded";
        reading->DestroyYRyxScene(read, true);
        reading.reset();
        counts.push_back(records->GetFileCount());
    }
    EXPECT_EQ(counts[1], counts[19]);
    EXPECT_EQ(counts[19], 0);
    EXPECT_EQ(copies[0], copies[19]) << "the copy made whole is used again";
    EXPECT_EQ(MediaText(copies[1]), kMediaPng) << "the copies themselves stay";
}

} // namespace

namespace
{
using namespace ryxformattest;
using ryxtest::Int;
using ryxtest::RyxField;
using ryxtest::Text;

// The "Video" names of a version 5 ASCII "Media" section, in file order.
std::vector<std::string> MediaClipNames(const std::string& text)
{
    std::vector<std::string> names;
    const std::string mark = "Video: \"";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
    {
        const size_t start = at + mark.size();
        names.push_back(text.substr(start, text.find('"', start) - start));
    }
    return names;
}

// Calls the media steps of a reader on a file opened from disk.
class RyxMediaReader : public YRyxReaderRyx
{
public:
    using YRyxReaderRyx::YRyxReaderRyx;

    bool ApplyMedia(const std::string& path, YRyxScene& scene)
    {
        IRyxObject* file = YRyxObjectCreate();
        const bool opened = file->ProjectOpen(path.c_str(), false, true, nullptr);
        if (opened)
        {
            file->SetIsBeforeVersion6(true);
            m_file = file;
            ReadMedia(scene);
            m_file = nullptr;
            file->ProjectClose();
        }
        file->Destroy(0);
        return opened;
    }
};

class RyxMediaNamesTest : public RyxFrameTest
{
};

// Textures name their clips without the extension, cameras with it; one file is one clip however
// often it is used, and a name taken gets the first free number. Read back, the clips give the
// textures and backgrounds their files again.
TEST_F(RyxMediaNamesTest, Version5ClipsAreNamedOncePerFileAndGiveTheFilesBack)
{
    YRyxScene* source = manager->CreateYRyxScene();
    YRyxMesh* mesh = AddMeshNode(*manager, source->GetRootNode(), "m", 3, {{0, 1, 2}});
    const std::vector<std::pair<std::string, std::string>> textures = {
        {"wall", "/d1/brick.png"}, {"floor", "/d2/brick.png"}, {"roof", "/d1/brick.jpg"},
        {"door", "/d1/brick.png"}, {"blank", ""}};
    for (const auto& [name, file] : textures)
    {
        YRyxTexture* texture = manager->CreateYRyxTexture(name.c_str());
        texture->SetFileName(file.c_str());
        mesh->AT(texture, 0);
    }
    const std::vector<std::pair<std::string, std::string>> backgrounds = {
        {"cam_tex", "/d1/brick.png"}, {"cam_sky", "/d3/sky.png"}, {"cam_sky2", "/d4/sky.png"}};
    for (const auto& [name, file] : backgrounds)
        AddAttributeNode(*manager, source->GetRootNode(), name, manager->CreateYRyxCamera())
            ->GetCamera()
            ->SetBackgroundFileName(file.c_str());
    for (const int row : {int(YRyxExporter::eRyx5Ascii), int(YRyxExporter::eRyx5Binary)})
    {
        SCOPED_TRACE(row);
        ASSERT_TRUE(ExportScene(*manager, *source, row, Path("names.ryx"), ""));
        if (row == YRyxExporter::eRyx5Ascii)
        {
            const std::string text = MediaText(Path("names.ryx"));
            EXPECT_EQ(MediaClipNames(text),
                      (std::vector<std::string>{"brick", "brick1", "brick2", "sky.png", "sky.png1"}));
            EXPECT_EQ(AsciiFieldValue(text, "Media", "Model: \"Model::cam_tex\""), "\"brick\"");
            EXPECT_EQ(AsciiFieldValue(text, "Media", "Model: \"Model::cam_sky2\""), "\"sky.png1\"");
            EXPECT_EQ(AsciiFieldValue(text, "Filename", "Video: \"brick1\""), "\"/d2/brick.png\"");
        }
        else
        {
            ASSERT_TRUE(importer->Initialize(Path("names.ryx").c_str()));
            auto* read = dynamic_cast<YStreamOptionsRyx*>(importer->GetImportOptions());
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->GetContentCount(YStreamOptionsRyx::eMediaCount), 5);
            importer->ReleaseImportOptions(read);
        }
        YRyxScene* read = manager->CreateYRyxScene();
        ASSERT_TRUE(ImportScene(*manager, *read, Path("names.ryx"), ""));
        YRyxMesh* back = FindMesh(*read, "m");
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->GTC(0), int(textures.size()));
        for (int i = 0; i < back->GTC(0); ++i)
            EXPECT_STREQ(back->GT(i, 0)->GetFileName(), textures[std::size_t(i)].second.c_str()) << i;
        for (const auto& [name, file] : backgrounds)
        {
            YRyxNode* node = read->GetRootNode()->FindChild(name.c_str());
            ASSERT_TRUE(node != nullptr && node->GetCamera() != nullptr) << name;
            EXPECT_STREQ(node->GetCamera()->GetBackgroundFileName(), file.c_str()) << name;
        }
        manager->DestroyYRyxScene(read, true);
    }
    manager->DestroyYRyxScene(source, true);

    // Nothing with a file: the section is still there, empty, and counts 0.
    ASSERT_TRUE(ExportScene(*manager, *scene, YRyxExporter::eRyx5Ascii, Path("none.ryx"), ""));
    const std::string text = MediaText(Path("none.ryx"));
    EXPECT_NE(text.find("Media:  {"), std::string::npos) << text;
    EXPECT_TRUE(MediaClipNames(text).empty());
    ASSERT_TRUE(ExportScene(*manager, *scene, YRyxExporter::eRyx5Binary, Path("none.ryx"), ""));
    ASSERT_TRUE(importer->Initialize(Path("none.ryx").c_str()));
    auto* read = dynamic_cast<YStreamOptionsRyx*>(importer->GetImportOptions());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetContentCount(YStreamOptionsRyx::eMediaCount), 0);
    importer->ReleaseImportOptions(read);
}

// The clips of a "Media" section go to the textures and camera backgrounds that name them and to
// the lights whose gobo file is a clip's name; an empty name, a name read before and a type other
// than "Clip" are passed over.
TEST_F(RyxMediaNamesTest, Version5ClipsReachTexturesCamerasAndGobos)
{
    auto clip = [](const std::string& name, const std::string& type, const std::string& file)
    {
        return RyxField("Video", {Text('S', name)}, true,
                        {RyxField("Type", {Text('S', type)}), RyxField("Filename", {Text('S', file)}),
                         RyxField("RelativeFilename", {Text('S', "")})});
    };
    ryxtest::WriteRyx(Path("clips.ryx"), false, 5800,
                      [&](YRyx& file)
                      {
                          ryxtest::WriteDocument(
                              file, {RyxField("Media", {}, true,
                                              {RyxField("Video", {}, true,
                                                        {clip("", "Clip", "/x/empty.png"),
                                                         clip("tex", "Clip", "/x/tex.png"),
                                                         clip("tex", "Clip", "/x/again.png"),
                                                         clip("bg.png", "Clip", "/x/bg.png"),
                                                         clip("gobo", "Clip", "/x/gobo.png"),
                                                         clip("other", "Sound", "/x/other.png")})})});
                      });
    YRyxMesh* mesh = AddMeshNode(*manager, scene->GetRootNode(), "m", 3, {{0, 1, 2}});
    for (const char* media : {"tex", "other", ""})
    {
        YRyxTexture* texture = manager->CreateYRyxTexture(media);
        texture->SetMediaName(media);
        texture->SetFileName("/kept.png");
        mesh->AT(texture, 0);
    }
    YRyxCamera* camera = manager->CreateYRyxCamera();
    camera->SetBackgroundMediaName("bg.png");
    AddAttributeNode(*manager, scene->GetRootNode(), "cam", camera);
    YRyxLight* light = manager->CreateYRyxLight();
    light->SetFileName("gobo");
    AddAttributeNode(*manager, scene->GetRootNode(), "light", light);

    RyxMediaReader reader(*manager, *importer);
    ASSERT_TRUE(reader.ApplyMedia(Path("clips.ryx"), *scene));
    EXPECT_STREQ(mesh->GT(0, 0)->GetFileName(), "/x/tex.png") << "the first clip of a name";
    EXPECT_STREQ(mesh->GT(1, 0)->GetFileName(), "/kept.png");
    EXPECT_STREQ(mesh->GT(2, 0)->GetFileName(), "/kept.png");
    EXPECT_STREQ(camera->GetBackgroundFileName(), "/x/bg.png");
    EXPECT_STREQ(light->GetFileName(), "/x/gobo.png");
}

// An ASCII file embeds nothing, with the option on, in both versions: no clip "Version",
// "OriginalFormat", "OriginalFilename" or "Content".
TEST_F(RyxMediaNamesTest, AsciiFilesEmbedNothing)
{
    std::ofstream(Path("pic.png")) << kMediaPng;
    YRyxScene* source = manager->CreateYRyxScene();
    YRyxMesh* mesh = AddMeshNode(*manager, source->GetRootNode(), "m", 3, {{0, 1, 2}});
    YRyxTexture* texture = manager->CreateYRyxTexture("t");
    texture->SetFileName(Path("pic.png").c_str());
    mesh->AT(texture, 0);
    for (const int row : {int(YRyxExporter::eRyxAscii), int(YRyxExporter::eRyx5Ascii)})
    {
        YRyxExporter* writer = manager->CreateYRyxExporter();
        writer->Initialize(Path("ascii.ryx").c_str());
        writer->SetFileFormat(row);
        YStreamOptions* exportOptions = writer->GetExportOptions();
        static_cast<YStreamOptionsRyx*>(exportOptions)->SetOption(YStreamOptionsRyx::eEmbedMedia, true);
        EXPECT_TRUE(writer->Export(*source, exportOptions));
        writer->ReleaseExportOptions(exportOptions);
        manager->DestroyYRyxExporter(writer);
        const std::string text = MediaText(Path("ascii.ryx"));
        const size_t clip = text.find("Video: \"");
        ASSERT_NE(clip, std::string::npos) << row;
        const std::string body = text.substr(clip, text.find("RelativeFilename", clip) - clip);
        EXPECT_NE(body.find("Filename: \"" + Path("pic.png")), std::string::npos) << row << body;
        for (const char* field : {"Version:", "OriginalFormat", "OriginalFilename", "Content"})
            EXPECT_EQ(body.find(field), std::string::npos) << row << " " << field;
        EXPECT_EQ(text.find("Content"), std::string::npos) << row;
        EXPECT_FALSE(std::filesystem::exists(Path("ascii.rym"))) << row;
    }
    manager->DestroyYRyxScene(source, true);
}

} // namespace

namespace
{
using namespace ryxformattest;
using ryxtest::Int;
using ryxtest::RyxField;
using ryxtest::Text;

// Every entry below the folder (links not followed), with a file's content or a link's target.
std::map<std::string, std::string> HostileTree(const std::string& folder)
{
    std::map<std::string, std::string> tree;
    for (auto it = std::filesystem::recursive_directory_iterator(folder); it != std::filesystem::end(it); ++it)
    {
        const std::string path = it->path().string();
        if (it->is_symlink())
            tree[path] = "-> " + std::filesystem::read_symlink(it->path()).string();
        else if (it->is_regular_file())
            tree[path] = MediaText(path);
        else
            tree[path] = "<folder>";
    }
    return tree;
}

// With RYX_WRITE_FIXTURES=1, files the file as a seed of the ryx_scene fuzz corpus.
void MediaSeed(const Bytes& file, const std::string& name)
{
    if (!ryxtest::RewriteFixtures()) return;
    const Bytes seed = FuzzInput(file, "", 0);
    std::ofstream(std::string(RYX_SCENE_CORPUS) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
}

// A clip's values as the file holds them: the names, whether the content is a TIFF copy.
struct HostileClip
{
    std::string fileName;
    std::string originalName;
    bool converted;
};

class RyxHostileMediaTest : public RyxFrameTest
{
protected:
    void SetUp() override
    {
        RyxFrameTest::SetUp();
        // A 2 x 2 TIFF: the content of every clip (a converted one is read back as TIFF).
        ImageConverterBuffer buffer;
        buffer.Init(2, 2, true, ImageConverterBuffer::eRGB, 3);
        ASSERT_TRUE(WriteToTif(YString(Path("image.tif").c_str()), true, buffer));
        tiff = MediaText(Path("image.tif"));
        std::filesystem::remove(Path("image.tif"));
        // What must not change: files beside and above the media folder, and links planted in it
        // where the extraction or the conversion would write.
        std::filesystem::create_directories(Path("outside"));
        std::filesystem::create_directories(Path("scene/hostile.rym"));
        std::ofstream(Path("outside/victim.tif")) << "victim tif";
        std::ofstream(Path("outside/victim.png")) << "victim png";
        std::ofstream(Path("scene/x.tif")) << "beside the file";
        std::ofstream(Path("scene/keep.tif")) << "the user's";
        std::filesystem::create_symlink(Path("outside/victim.tif"), Path("scene/hostile.rym/planted.tif"));
        std::filesystem::create_symlink(Path("outside/victim.png"), Path("scene/hostile.rym/linked.png"));
    }

    std::vector<HostileClip> Clips() const
    {
        return {
            {"../x.tif", "../x.tif", true},
            {"../../outside/victim.psd", "/etc/passwd", true},
            {Path("outside/victim.png"), Path("outside/victim.png"), false},
            {Path("scene/keep.psd"), Path("scene/keep.tif"), true},
            {".", ".", true},
            {"..", "", false},
            {"a/b/../planted.psd", "planted.tif", true},
            {"a\\b\\linked.png", "", false},
            {"sub/dir/", "", true},
        };
    }

    // Reads the file and checks that only the media folder changed, and that nothing followed
    // the planted links.
    void ReadAndCheck(const std::string& path)
    {
        const auto before = HostileTree(m_dir);
        YRyxScene* read = manager->CreateYRyxScene();
        std::string failure;
        ImportScene(*manager, *read, path, "", &failure);
        manager->DestroyYRyxScene(read, true);
        const auto after = HostileTree(m_dir);
        const std::string media = Path("scene/hostile.rym/");
        for (const auto& [entry, content] : before)
        {
            // The reader may give the file a "Summary" of its own.
            if (entry == path) continue;
            const auto found = after.find(entry);
            ASSERT_NE(found, after.end()) << entry << " was deleted";
            EXPECT_TRUE(found->second == content) << entry << " changed";
        }
        // One image per clip, the converted ones written back as TIFF under a free name.
        size_t images = 0;
        for (const auto& [entry, content] : after)
            if (before.count(entry) == 0)
            {
                EXPECT_EQ(entry.rfind(media, 0), 0u) << entry << " made outside the media folder";
                ImageConverterBuffer buffer;
                images += content != "<folder>" && ReadFromTif(YString(entry.c_str()), buffer, false) == 1;
            }
        EXPECT_EQ(images, Clips().size());
    }

    std::string tiff;
};

TEST_F(RyxHostileMediaTest, Version5ClipNamesStayInTheMediaFolder)
{
    std::vector<RyxField> clips;
    int n = 0;
    for (const HostileClip& clip : Clips())
        clips.push_back(RyxField("Video", {Text('S', "clip" + std::to_string(n++))}, true,
                                 {RyxField("Type", {Text('S', "Clip")}), RyxField("Version", {Int('I', 101)}),
                                  RyxField("OriginalFormat", {Int('I', clip.converted ? 0 : 1)}),
                                  RyxField("OriginalFilename", {Text('S', clip.originalName)}),
                                  RyxField("Filename", {Text('S', clip.fileName)}),
                                  RyxField("RelativeFilename", {Text('S', clip.fileName)}),
                                  RyxField("Content", {Text('R', tiff)})}));
    MediaSeed(ryxtest::WriteRyx(Path("scene/hostile.ryx"), true, 5800,
                                [&](YRyx& file) {
                                    ryxtest::WriteDocument(
                                        file, {RyxField("Media", {}, true, {RyxField("Video", {}, true, clips)})});
                                }),
              "_bad_media_names_v5");
    ReadAndCheck(Path("scene/hostile.ryx"));
}

TEST_F(RyxHostileMediaTest, Version6VideoNamesStayInTheMediaFolder)
{
    std::vector<RyxField> videos;
    int n = 0;
    for (const HostileClip& clip : Clips())
        videos.push_back(Doc6Object(
            "Video", "Video::clip" + std::to_string(n++), "Clip",
            {RyxField("Type", {Text('S', "Clip")}),
             RyxField("Properties60", {}, true,
                      {RyxField("Property", {Text('S', "Path"), Text('S', "charptr"), Text('S', ""),
                                             Text('S', clip.fileName)})}),
             RyxField("UseMipMap", {Int('I', 0)}), RyxField("Version", {Int('I', 101)}),
             RyxField("OriginalFormat", {Int('I', clip.converted ? 0 : 1)}),
             RyxField("OriginalFilename", {Text('S', clip.originalName)}),
             RyxField("Filename", {Text('S', clip.fileName)}), RyxField("RelativeFilename", {Text('S', clip.fileName)}),
             RyxField("Content", {Text('R', tiff)})}));
    MediaSeed(ryxtest::WriteRyx(Path("scene/hostile.ryx"), true, 6000,
                                [&](YRyx& file) { ryxtest::WriteDocument(file, Doc6({"Video"}, videos, {})); }),
              "_bad_media_names_v6");
    ReadAndCheck(Path("scene/hostile.ryx"));
}

} // namespace

namespace
{
using namespace ryxformattest;

// Files with embedded content, damaged over their media records: every copy is read as the
// importer reads it, from memory (the extraction then goes to a private folder, made here in the
// test's folder).
class RyxMediaDamageTest : public RyxFrameTest
{
protected:
    void SetUp() override
    {
        RyxFrameTest::SetUp();
        const char* old = std::getenv("TMPDIR");
        oldTemp = old != nullptr ? old : "";
        hadTemp = old != nullptr;
        setenv("TMPDIR", m_dir.c_str(), 1);
    }
    void TearDown() override
    {
        if (hadTemp)
            setenv("TMPDIR", oldTemp.c_str(), 1);
        else
            unsetenv("TMPDIR");
        RyxFrameTest::TearDown();
    }

    // One textured triangle whose image is embedded, written through the row.
    Bytes Written(int row)
    {
        std::ofstream(Path("pic.png")) << kMediaPng;
        YRyxScene* source = manager->CreateYRyxScene();
        YRyxMesh* mesh = AddMeshNode(*manager, source->GetRootNode(), "m", 3, {{0, 1, 2}});
        YRyxTexture* texture = manager->CreateYRyxTexture("t");
        texture->SetFileName(Path("pic.png").c_str());
        mesh->AT(texture, 0);
        YRyxExporter* writer = manager->CreateYRyxExporter();
        writer->Initialize(Path("good.ryx").c_str());
        writer->SetFileFormat(row);
        YStreamOptions* exportOptions = writer->GetExportOptions();
        static_cast<YStreamOptionsRyx*>(exportOptions)->SetOption(YStreamOptionsRyx::eEmbedMedia, true);
        EXPECT_TRUE(writer->Export(*source, exportOptions));
        writer->ReleaseExportOptions(exportOptions);
        manager->DestroyYRyxExporter(writer);
        manager->DestroyYRyxScene(source, true);
        return ryxtest::ReadBytes(Path("good.ryx"));
    }

    // The record named, from its header to the end its header gives.
    static std::pair<size_t, size_t> Record(const Bytes& binary, const std::string& name)
    {
        const size_t at = ryxtest::Find(binary, std::string(1, char(name.size())) + name);
        EXPECT_NE(at, std::string::npos) << name;
        if (at == std::string::npos) return {0, 0};
        const size_t header = at - 12;
        size_t end = 0;
        for (size_t i = 0; i < 4; ++i)
            end = end << 8 | binary[header + i];
        EXPECT_GT(end, header);
        EXPECT_LE(end, binary.size());
        return {header, std::min(end, binary.size())};
    }

    void Sweep(const Bytes& good, std::pair<size_t, size_t> range, uint32_t seed)
    {
        YRyxScene* read = manager->CreateYRyxScene();
        YRyxImporter* reading = manager->CreateYRyxImporter();
        MemoryReader reader(*manager, *reading);
        DamageSweepFrom(
            good, range.first, seed, ryxtest::kBinaryDamage,
            [&](Bytes& damaged, const std::string& label) { ReadDamaged(reader, *read, damaged, "", label); },
            range.second);
        reader.FileClose();
        manager->DestroyYRyxImporter(reading);
        manager->DestroyYRyxScene(read, true);
    }

    std::string oldTemp;
    bool hadTemp = false;
};

TEST_F(RyxMediaDamageTest, Version5MediaSection)
{
    const Bytes good = Written(YRyxExporter::eRyx5Binary);
    MediaSeed(good, "media_embedded_v5_binary");
    Sweep(good, Record(good, "Media"), 90);
}

// A document of one video object (the writer's would hold the producer cameras, which every copy
// would read), swept over its objects.
TEST_F(RyxMediaDamageTest, Version6VideoObject)
{
    using ryxtest::Int;
    using ryxtest::RyxField;
    using ryxtest::Text;
    const Bytes good = ryxtest::WriteRyx(
        Path("video.ryx"), true, 6000,
        [&](YRyx& file)
        {
            ryxtest::WriteDocument(
                file, Doc6({"Video"},
                           {Doc6Object("Video", "Video::clip", "Clip",
                                       {RyxField("Type", {Text('S', "Clip")}),
                                        RyxField("Properties60", {}, true,
                                                 {RyxField("Property", {Text('S', "Path"), Text('S', "charptr"),
                                                                        Text('S', ""), Text('S', "pic.png")})}),
                                        RyxField("UseMipMap", {Int('I', 1)}), RyxField("Version", {Int('I', 101)}),
                                        RyxField("OriginalFormat", {Int('I', 1)}),
                                        RyxField("OriginalFilename", {Text('S', "pic.png")}),
                                        RyxField("Filename", {Text('S', "pic.png")}),
                                        RyxField("RelativeFilename", {Text('S', "pic.png")}),
                                        RyxField("Content", {Text('R', "png bytes")})})},
                           {}));
        });
    MediaSeed(good, "media_embedded_v6_binary");
    Sweep(good, {Record(good, "Objects").first, Record(good, "Connections").first}, 91);
}

} // namespace
