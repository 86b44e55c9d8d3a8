// The importer's RYX rows: a file that holds nothing of the format is refused naming the file, and
// a refused read (a cut file, a wrong password), which clears the scene before it fills it, leaves
// the caller's scene as it was.
#include "ryxformat/tests/ryxformattest.h"
#include "io/tests/yryximportstate.h"

namespace ryxformattest
{

class RyxImporterRowsTest : public RyxFormatTest
{
protected:
    importstate::ImportResult Import(int row, const std::string& path, const char* password = nullptr)
    {
        return importstate::ImportIntoContent(*manager, row, path, nullptr, password);
    }
};

TEST_F(RyxImporterRowsTest, NothingOfTheFormatIsRefused)
{
    std::vector<std::string> files = importstate::WriteNothingOfAFormat(Path(""), ".ryx");
    files.push_back(Path("drawing.ryx"));
    WriteFile(files.back(), "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
    for (int row : {int(YRyxImporter::eRyxAscii), int(YRyxImporter::eRyxBinary), int(YRyxImporter::eRyxEncrypted)})
        for (const std::string& path : files)
        {
            SCOPED_TRACE(row);
            EXPECT_EQ(importstate::RefusalFault(Import(row, path), path, false), "") << path;
        }
}

// Each encoding's file cut short, and a protected binary file read with the wrong password: refused,
// and the scene the read cleared first is as it was, its root the same node.
TEST_F(RyxImporterRowsTest, ARefusedReadLeavesTheSceneAsItWas)
{
    YRyxScene* written = manager->CreateYRyxScene();
    scenestate::AddSceneContent(*manager, *written);
    for (const RyxEncoding& encoding : kRyxEncodings)
    {
        const std::string whole = Path(std::string(encoding.name) + ".ryx");
        std::string failure;
        ASSERT_TRUE(ExportScene(*manager, *written, encoding.exportRow, whole, "", &failure)) << failure;
        const Bytes bytes = ryxtest::ReadBytes(whole);
        for (size_t kept : {bytes.size() / 2, bytes.size() * 9 / 10})
        {
            const std::string cut = Path(std::string(encoding.name) + "_cut.ryx");
            ryxtest::WriteBytes(cut, Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(kept)));
            EXPECT_EQ(importstate::RefusalFault(Import(YRyxImporter::eRyxAscii, cut), cut), "")
                << encoding.name << " kept " << kept;
        }
        // What an ASCII file written with a password holds is another matter: the binary ones here.
        if (!encoding.binary) continue;
        const std::string secret = Path(std::string(encoding.name) + "_secret.ryx");
        ASSERT_TRUE(ExportScene(*manager, *written, encoding.exportRow, secret, "open sesame", &failure)) << failure;
        EXPECT_EQ(importstate::RefusalFault(Import(YRyxImporter::eRyxAscii, secret, "wrong"), secret), "")
            << encoding.name << " wrong password";
    }
}

} // namespace ryxformattest
