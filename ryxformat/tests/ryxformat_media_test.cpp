// Video clips with embedded media: a version 6 binary write with embedding on and a read that
// extracts into the media folder, with no image converter, with a test converter in both
// directions; the clip's own file is never written over or deleted.
#include "ryxformat/tests/ryxformattest.h"

#include <filesystem>
#include <fstream>

#include "geometry/yryximageconverter.h"
#include "geometry/yryxtexture.h"
#include "geometry/yryxvideo.h"
#include "scene/yryxentity.h"

namespace
{
using namespace ryxformattest;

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
    // One mesh with a texture of the file; written as version 6 binary with embedding on.
    void WriteScene(const std::string& image, const std::string& path)
    {
        YRyxScene* source = manager->CreateYRyxScene();
        YRyxMesh* mesh = AddMeshNode(*manager, source->GetRootNode(), "m", 3, {{0, 1, 2}});
        YRyxTexture* texture = manager->CreateYRyxTexture("t");
        texture->SetFileName(image.c_str());
        mesh->AT(texture, 0);
        YRyxExporter* writer = manager->CreateYRyxExporter();
        writer->Initialize(path.c_str());
        writer->SetFileFormat(YRyxExporter::eRyxBinary);
        YStreamOptions* exportOptions = writer->GetExportOptions();
        static_cast<YStreamOptionsRyx*>(exportOptions)->SetOption(YStreamOptionsRyx::eEmbedMedia, true);
        EXPECT_TRUE(writer->Export(*source, exportOptions));
        writer->ReleaseExportOptions(exportOptions);
        manager->DestroyYRyxExporter(writer);
        EXPECT_STREQ(texture->GetFileName(), image.c_str()) << "the scene keeps naming the clip's own file";
        manager->DestroyYRyxScene(source, true);
    }
    // The texture file name after a read.
    std::string ReadTextureFile(const std::string& path)
    {
        YRyxScene* read = manager->CreateYRyxScene();
        EXPECT_TRUE(ImportScene(*manager, *read, path, ""));
        std::string name;
        if (read->GetEntity()->GetTextureCount() == 1) name = read->GetEntity()->GetTexture(0)->GetFileName();
        manager->DestroyYRyxScene(read, true);
        return name;
    }
};

TEST_F(RyxMediaTest, EmbeddedClipsAreExtractedBesideTheFile)
{
    std::filesystem::create_directories(Path("pictures"));
    std::ofstream(Path("pictures/pic.png")) << "image bytes";
    WriteScene(Path("pictures/pic.png"), Path("scene.ryx"));
    std::filesystem::remove_all(Path("pictures"));
    const std::string extracted = ReadTextureFile(Path("scene.ryx"));
    EXPECT_EQ(extracted.rfind(Path("scene.rym/"), 0), 0u) << extracted;
    EXPECT_EQ(MediaText(extracted), "image bytes");

    // A missing file embeds nothing; the read keeps the name written.
    WriteScene(Path("gone.png"), Path("missing.ryx"));
    EXPECT_EQ(ReadTextureFile(Path("missing.ryx")), Path("gone.png"));
}

TEST_F(RyxMediaTest, ConvertedClipsTravelAsTiffAndComeBackThroughTheConverters)
{
    std::ofstream(Path("pic.psd")) << "source image";
    YRyxImageConverter* converter = manager->CreateYRyxImageConverter();
    converter->RegisterConverterFunction("psd", MediaTestConverter);
    WriteScene(Path("pic.psd"), Path("conv.ryx"));
    EXPECT_EQ(MediaText(Path("pic.psd")), "source image") << "the clip's own file is never written over";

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
    EXPECT_EQ(MediaText(Path("pic.psd")), "source image");
}

} // namespace
