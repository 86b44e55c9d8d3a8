// DXF files read from disk: the damaged fixtures, a seeded damage sweep over a file holding every
// entity kind, and the public files of other writers, in each derivation.
#include "formats3d/tests/yryxdxftest.h"
#include "foundation/tests/corpusfolder.h"
#include "ryxfile/tests/ryxtestutil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/mman.h>
#include <unistd.h>

using namespace ryxsdk_600;

namespace
{

const YStreamOptionsDxf::EObjectDerivation kDxfFilesDerivations[] = {
    YStreamOptionsDxf::eByLayer, YStreamOptionsDxf::eByEntity, YStreamOptionsDxf::eByBlock};

std::string DxfFixture(const char* name)
{
    return std::string(RYX_FORMATS3D_TEST_DATA) + "/dxf/" + name;
}

TEST(DxfFiles, DamagedFixtures)
{
    struct Case
    {
        const char* file;
        bool ok;
        int polygons; // over all meshes, by layer
        int materials;
    };
    const Case cases[] = {
        {"reader_bad_self_insert.dxf", true, 1, 0},
        {"reader_bad_colors.dxf", true, 2, 0},
        {"reader_bad_face_indices.dxf", true, 1, 0},
        {"reader_bad_cut_pair.dxf", false, 0, 0},
    };
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    for (const Case& c : cases)
    {
        for (auto derivation : kDxfFilesDerivations)
        {
            SCOPED_TRACE(std::string(c.file) + " " + std::to_string(int(derivation)));
            ftestdxf::ClearScene(manager, *scene);
            ftestdxf::ReadSettings settings;
            settings.derivation = derivation;
            const auto result = ftestdxf::ReadDxfFile(manager, *scene, DxfFixture(c.file), settings);
            ASSERT_TRUE(result.opened);
            EXPECT_EQ(result.ok, c.ok);
            if (!c.ok)
            {
                EXPECT_EQ(result.error, YRyxReader::eFileCorrupted);
                EXPECT_EQ(result.errorText.rfind("File is corrupted (line ", 0), 0u) << result.errorText;
                continue;
            }
            int polygons = 0, materials = 0;
            for (YRyxNode* node : ftestdxf::AllNodes(*scene))
                if (YRyxMesh* mesh = node->GetMesh())
                {
                    polygons += mesh->GetPolygonCount();
                    materials += mesh->GMC(0);
                    for (int p = 0; p < mesh->GetPolygonCount(); ++p)
                        for (int k = 0; k < mesh->GetPolygonSize(p); ++k)
                        {
                            EXPECT_GE(mesh->GetPolygonVertex(p, k), 0);
                            EXPECT_LT(mesh->GetPolygonVertex(p, k), mesh->GetControlPointsCount());
                        }
                }
            EXPECT_EQ(polygons, c.polygons);
            EXPECT_EQ(materials, c.materials);
        }
    }
}

// The copies live in memory and are rewritten for each read: the sweep costs reads, not disk.
class DxfMemoryFile
{
public:
    DxfMemoryFile() : m_fd(memfd_create("damagedxf", MFD_CLOEXEC)) {}
    ~DxfMemoryFile() { close(m_fd); }
    bool Ok() const { return m_fd >= 0; }
    std::string Path() const { return "/proc/self/fd/" + std::to_string(m_fd); }
    bool Set(const ryxtest::Bytes& bytes) const
    {
        return ftruncate(m_fd, 0) == 0 &&
               (bytes.empty() || pwrite(m_fd, bytes.data(), bytes.size(), 0) == ssize_t(bytes.size()));
    }

private:
    int m_fd;
};

TEST(DxfFiles, DamageSweepReadsCleanly)
{
    std::ifstream in(DxfFixture("sweep.dxf"), std::ios::binary);
    const ryxtest::Bytes good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(good.size(), 100u);
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    DxfMemoryFile file;
    ASSERT_TRUE(file.Ok());
    // Digits, signs, points, blanks, line ends and the words that open records.
    const std::string alphabet = std::string("0123456789-+.eE \t\r\n\0", 20) + "BLOCKEOF";
    int turn = 0;
    ryxtest::DamageSweep(good, 78, 3, alphabet,
                         [&](ryxtest::Bytes& bytes, const std::string& label)
                         {
                             SCOPED_TRACE(label);
                             ASSERT_TRUE(file.Set(bytes));
                             ftestdxf::ReadSettings settings;
                             settings.derivation = kDxfFilesDerivations[turn++ % 3];
                             const auto result = ftestdxf::ReadDxfFile(manager, *scene, file.Path(), settings);
                             ASSERT_TRUE(result.opened);
                             // Damage before the first section leaves nothing of a DXF file, and
                             // damage of the entities may leave none the read takes.
                             if (!result.ok)
                             {
                                 EXPECT_TRUE(result.errorText.rfind("File is corrupted (line ", 0) == 0 ||
                                             result.errorText.rfind("Not a DXF file: ", 0) == 0 ||
                                             result.errorText.rfind("Nothing the DXF reader imports: ", 0) == 0)
                                     << result.errorText;
                             }
                             ftestdxf::ClearScene(manager, *scene);
                         });
}

// Every public file reads in each derivation, to success or a clean error, with every polygon
// inside its mesh.
TEST(DxfFiles, PublicFilesOfOtherWriters)
{
    const std::string corpus = CorpusFolder(RYX_CORPUS_DIR, "dxf");
    if (corpus.empty()) GTEST_SKIP() << "no corpus";
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus))
    {
        std::string extension = entry.path().extension().string();
        for (char& c : extension)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (extension != ".dxf") continue;
        ++files;
        // A file of megabytes is read once, by layer: the sanitized reads of it cost seconds.
        const bool large = std::filesystem::file_size(entry.path()) > 1000000;
        for (auto derivation : kDxfFilesDerivations)
        {
            if (large && derivation != YStreamOptionsDxf::eByLayer) continue;
            SCOPED_TRACE(entry.path().filename().string() + " " + std::to_string(int(derivation)));
            ftestdxf::ReadSettings settings;
            settings.derivation = derivation;
            const auto result = ftestdxf::ReadDxfFile(manager, *scene, entry.path().string(), settings);
            ASSERT_TRUE(result.opened);
            // These files are sound: one that gives nothing the read takes (2D entities alone) says
            // so, and none is called damaged.
            if (!result.ok)
            {
                EXPECT_EQ(result.errorText.rfind("Nothing the DXF reader imports: \"" + entry.path().string() + "\"", 0),
                          0u)
                    << result.errorText;
            }
            int titles = 0;
            for (YRyxNode* node : ftestdxf::AllNodes(*scene))
            {
                YRyxMesh* mesh = node->GetMesh();
                for (int p = 0; mesh && p < mesh->GetPolygonCount(); ++p)
                    for (int k = 0; k < mesh->GetPolygonSize(p); ++k)
                        ASSERT_LT(unsigned(mesh->GetPolygonVertex(p, k)), unsigned(mesh->GetControlPointsCount()));
                // Its INSERT of "Section Title" draws that block's three lines, not the two of
                // "Section Callout".
                if (ftestdxf::ShortName(node->GetName()) == "Section Title")
                {
                    ++titles;
                    EXPECT_EQ(mesh ? mesh->GetPolygonCount() : 0, 3);
                }
            }
            // That INSERT stands in paper space, the drawing's sheet with its frame: passed over, and named.
            if (entry.path().filename() == "api-cw750-details.dxf")
            {
                EXPECT_EQ(titles, 0);
                EXPECT_NE(result.message.find("Entities of paper space (a sheet's layout, not the model) passed over: "
                                              "2 INSERT, 3 LINE\n"),
                          std::string::npos)
                    << result.message;
            }
            // The kinds passed over beside the 3DFACEs of a 2018 drawing are named and counted; a
            // drawing whose ENTITIES section is empty is refused.
            if (entry.path().filename() == "3dface.dxf")
            {
                EXPECT_EQ(result.message,
                          "Entities passed over, of kinds not read: 5 LWPOLYLINE, 16 MTEXT, 6 TEXT\n");
            }
            if (entry.path().filename() == "Minimal_DXF_AC1021.dxf")
            {
                EXPECT_NE(result.errorText.find(": no entity: the ENTITIES section is empty)"),
                          std::string::npos)
                    << result.errorText;
            }
            ftestdxf::ClearScene(manager, *scene);
        }
    }
    CorpusFilesRead(corpus, files);
    EXPECT_GT(files, 10);
}

} // namespace
