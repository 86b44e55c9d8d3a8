// Seeded damage over a good OBJ file and its MTL library: every damaged or cut copy is read into a
// scene and ends in success or a clean "File is corrupted" error with its line (or, cut to nothing
// of the format, "Not an OBJ file", or to nothing the reader imports).
#include "formats3d/tests/yryxobjtest.h"
#include "ryxfile/tests/ryxtestutil.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

using namespace ryxsdk_600;

namespace
{

// The library line names the library's own memory file, put in front.
const char kDamageObj[] = "\nv 0 0 0\nv 1 0 \\\n 0\nv 1 1 0 2\nvt 0 1\nvn 0 0 1\n#\nusemtl w\ng a b\n"
                          "s 1\nf 1/1/1 2/1 -1//1\nf 1 2 3\ncstype rat bspline\ndeg 1 0\nsurf 0 1 0 1 1 2\n"
                          "parm u 0 0 1 1\nparm v 0 1\nend\n";
const char kDamageMtl[] = "newmtl w\nKa 0 0.5 1\nillum 1\nNs 20\nd 0.5\nmap_Kd  w 1.png \n";
// Delimiters, comment marks, line ends and joins, references and numbers.
const char kDamageAlphabet[] = " \t\r\n\\/#-+0123456789.eEfgsvntu\x00\xff";

// One scene for every copy, emptied after each read: making scenes costs more than reading.
void ReadDamaged(YRyxSdkManager& manager, YRyxScene& scene, const std::string& path, const std::string& label)
{
    SCOPED_TRACE(label);
    const ftestobj::ReadResult result = ftestobj::ReadObj(manager, scene, path);
    ASSERT_TRUE(result.opened);
    // A cut copy may hold nothing of the format, or nothing that makes a node.
    if (!result.ok && result.errorText.rfind("Not an OBJ file: ", 0) != 0 &&
        result.errorText.rfind("Nothing the OBJ reader imports: ", 0) != 0 &&
        result.errorText.find("\"): no face or surface: ") == std::string::npos)
    {
        EXPECT_EQ(result.errorText.rfind("File is corrupted (line ", 0), 0u) << result.errorText;
    }
    YRyxNode* root = scene.GetRootNode();
    while (root->GetChildCount() > 0)
        manager.DestroyYRyxNode(root->GetChild(0), true);
}

// Both files live in memory and are rewritten for each copy: the sweep costs reads, not disk.
class DamageMemoryFile
{
public:
    DamageMemoryFile() : m_fd(memfd_create("damageobj", MFD_CLOEXEC)) {}
    ~DamageMemoryFile() { close(m_fd); }
    bool Ok() const { return m_fd >= 0; }
    std::string Path() const { return "/proc/self/fd/" + std::to_string(m_fd); }
    bool Set(const std::string& text) const
    {
        return ftruncate(m_fd, 0) == 0 && pwrite(m_fd, text.data(), text.size(), 0) == ssize_t(text.size());
    }

private:
    int m_fd;
};

TEST(ObjDamage, SweepOverAnObjFileAndItsLibrary)
{
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    DamageMemoryFile obj;
    DamageMemoryFile mtl;
    ASSERT_TRUE(obj.Ok() && mtl.Ok());
    const std::string goodObj = "mtllib " + mtl.Path() + kDamageObj;
    const std::string alphabet(kDamageAlphabet, sizeof kDamageAlphabet - 1);
    const auto bytes = [](const std::string& text) { return ryxtest::Bytes(text.begin(), text.end()); };
    ASSERT_TRUE(mtl.Set(kDamageMtl));
    ryxtest::DamageSweep(bytes(goodObj), 66, 2, alphabet,
                         [&](ryxtest::Bytes& damaged, const std::string& label)
                         {
                             ASSERT_TRUE(obj.Set(std::string(damaged.begin(), damaged.end())));
                             ReadDamaged(manager, *scene, obj.Path(), "obj " + label);
                         });
    ASSERT_TRUE(obj.Set(goodObj));
    ryxtest::DamageSweep(bytes(kDamageMtl), 67, 2, alphabet,
                         [&](ryxtest::Bytes& damaged, const std::string& label)
                         {
                             ASSERT_TRUE(mtl.Set(std::string(damaged.begin(), damaged.end())));
                             ReadDamaged(manager, *scene, obj.Path(), "mtl " + label);
                         });
}

} // namespace
