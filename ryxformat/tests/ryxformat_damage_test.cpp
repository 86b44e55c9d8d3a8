// Seeded damage over the content of small good files (every byte overwritten in turn, and every
// cut), each copy read as the importer reads (options, take descriptions, the read with the
// password): success or a clean error, never a crash, a hang or an unbounded allocation. Each kind
// of content adds documents.
#include "ryxformat/tests/ryxformattest.h"
#include "ryxformat/yryxsummary.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
using namespace ryxformattest;
using ryxtest::Int;
using ryxtest::RyxField;
using ryxtest::Text;

class RyxDamageTest : public RyxFormatTest
{
protected:
    // A scene with a take, written with a password through the exporter's row.
    Bytes Exported(int row)
    {
        YRyxScene* scene = manager->CreateYRyxScene();
        EXPECT_TRUE(scene->CreateTake("W"));
        YRyxTakeInfo take;
        take.mName = "W";
        EXPECT_TRUE(scene->SetTakeInfo(take));
        EXPECT_TRUE(ExportScene(*manager, *scene, row, Path("good.ryx"), "pw"));
        manager->DestroyYRyxScene(scene, true);
        return ryxtest::ReadBytes(Path("good.ryx"));
    }

    // The bytes from `from` on (up to `to`) damaged and cut, each copy read with the password.
    void Sweep(const Bytes& good, size_t from, const std::string& alphabet, uint32_t seed,
               size_t to = std::string::npos)
    {
        YRyxScene* scene = manager->CreateYRyxScene();
        YRyxImporter* importer = manager->CreateYRyxImporter();
        MemoryReader reader(*manager, *importer);
        DamageSweepFrom(
            good, from, seed, alphabet,
            [&](Bytes& damaged, const std::string& label) { ReadDamaged(reader, *scene, damaged, "pw", label); }, to);
        reader.FileClose();
        manager->DestroyYRyxImporter(importer);
        manager->DestroyYRyxScene(scene, true);
    }
};

// The "Summary" of a binary file: from its field to the end of the file. Written by the version 5
// exporter: both versions' writers write it alike (scene information apart, which this scene has
// none of), and the small version 5 document in front of it keeps each copy's read cheap, where
// the version 6 one holds the producer cameras.
TEST_F(RyxDamageTest, BinarySummary)
{
    const Bytes binary = Exported(YRyxExporter::eRyx5Binary);
    Sweep(binary, ryxtest::Find(binary, "Summary") - 13, ryxtest::kBinaryDamage, 61);
}

// The same "Summary" enciphered ends the enciphered file: its takes and the file's end, through
// the cipher layer. The file holds only the password in its main section, in front of the Summary
// the exporter writes for the scene of `Exported`.
TEST_F(RyxDamageTest, EncipheredSummary)
{
    auto write = [&](bool enciphered)
    {
        YRyxTakeInfo take;
        take.mName = "W";
        YRyxSummary summary;
        summary.passwordProtection = 1;
        summary.takes.push_back(&take);
        IRyxObject& file = *YRyxObjectCreate();
        file.SetCreationTimeFields(ryxtest::FixedTime());
        YRyxFileHeaderInfo info;
        info.mFileVersion = 6000;
        EXPECT_TRUE(file.ProjectCreateDirect(Path("summary.ryx").c_str(), true, enciphered, &info));
        EXPECT_TRUE(file.WritePassword("pw"));
        file.ProjectCloseSection();
        EXPECT_TRUE(file.ProjectCreateExtensionSection(false));
        YRyxWriteSummary(file, summary, true);
        file.ProjectCloseSection();
        EXPECT_TRUE(file.ProjectClose()) << file.GetLastErrorString();
        file.Destroy(0);
        return ryxtest::ReadBytes(Path("summary.ryx"));
    };
    const Bytes binary = write(false);
    const size_t tail = binary.size() - (ryxtest::Find(binary, "Takes") - 13);
    const Bytes enciphered = write(true);
    ASSERT_GT(enciphered.size(), tail);
    {
        // The intact file gives its take.
        YRyxImporter* importer = manager->CreateYRyxImporter();
        MemoryReader reader(*manager, *importer);
        Bytes copy = enciphered;
        ASSERT_TRUE(reader.OpenCopy(copy));
        auto* options = dynamic_cast<YStreamOptionsRyx*>(reader.GetReadOptions(true));
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->mTakeInfo.GetCount(), 1);
        reader.Release(options);
        reader.FileClose();
        manager->DestroyYRyxImporter(importer);
    }
    Sweep(enciphered, enciphered.size() - tail, ryxtest::kBinaryDamage, 62);
}

// An ASCII main section with the fields options are computed from, a take file named (none opens
// for a file read from memory), and scene information with a thumbnail of a size a thumbnail
// cannot have.
TEST_F(RyxDamageTest, AsciiMainSection)
{
    const std::vector<RyxField> main = {
        RyxField("Model", {Text('S', "Model::A:~ryxexport~")}),
        RyxField("Takes", {}, true,
                 {RyxField("Current", {Text('S', "A")}),
                  RyxField("Take", {Text('S', "A")}, true,
                           {RyxField("FileName", {Text('S', "a.tak")}), RyxField("LocalTime", {Int('T', 1), Int('T', 2)})})}),
        RyxField("SceneGenericPersistence", {}, true,
                 {RyxField("SceneInfo", {Text('S', "SceneInfo::GlobalInfo")}, true,
                           {RyxField("Type", {Text('S', "UserData")}),
                            RyxField("Thumbnail", {}, true, {RyxField("Size", {Int('I', 64)})}),
                            RyxField("MetaData", {}, true, {RyxField("Title", {Text('S', "t")})})})}),
    };
    const Bytes ascii =
        ryxtest::WriteRyx(Path("good.ryx"), false, 6000, [&](YRyx& file) { ryxtest::WriteDocument(file, main); });
    Sweep(ascii, ryxtest::Find(ascii, "Model:"), ryxtest::kAsciiDamage, 63);
    // Also a seed of the fuzz corpus: no file the writers make carries these fields yet.
    if (ryxtest::RewriteFixtures())
    {
        const Bytes seed = FuzzInput(ascii, "pw", 4 | 8);
        std::ofstream(std::string(RYX_SCENE_CORPUS) + "/options_ascii_main_section", std::ios::binary)
            .write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
    }
}

// The hand-made version 6 documents the reader must take apart soundly, from "Definitions" on:
// damaged type lists, objects and connections.
TEST_F(RyxDamageTest, Version6Documents)
{
    uint32_t seed = 64;
    for (const RyxBadDocument& document : RyxBadDocuments())
    {
        SCOPED_TRACE(document.name);
        const Bytes ascii = ryxtest::WriteRyx(Path("bad.ryx"), false, 6000,
                                              [&](YRyx& file) { ryxtest::WriteDocument(file, document.main); });
        Sweep(ascii, ryxtest::Find(ascii, "Definitions"), ryxtest::kAsciiDamage, seed++);
    }
}

// The connections the writer makes for a hierarchy with a target, in a binary document that holds
// only the two models in front of them (the writer's own document also holds the producer cameras,
// which every copy would read): the records of the "Connections" block, up to the end its header
// gives (what follows is the file container's).
TEST_F(RyxDamageTest, BinaryConnections)
{
    YRyxScene* scene = manager->CreateYRyxScene();
    YRyxNode* parent = AddNode(*manager, scene->GetRootNode(), "parent");
    YRyxNode* child = AddNode(*manager, parent, "child");
    parent->SetTarget(child);
    EXPECT_TRUE(ExportScene(*manager, *scene, YRyxExporter::eRyxAscii, Path("good.ryx"), ""));
    manager->DestroyYRyxScene(scene, true);
    const Bytes written = ryxtest::ReadBytes(Path("good.ryx"));
    // Each "Connect" line of the writer's file: its quoted values.
    std::vector<RyxField> connects;
    std::istringstream lines(std::string(written.begin(), written.end()));
    for (std::string line; std::getline(lines, line);)
    {
        const size_t at = line.find("Connect:");
        if (at == std::string::npos) continue;
        std::vector<ryxtest::RyxValue> values;
        for (size_t open = line.find('"', at); open != std::string::npos;)
        {
            const size_t close = line.find('"', open + 1);
            if (close == std::string::npos) break;
            values.push_back(Text('S', line.substr(open + 1, close - open - 1)));
            open = line.find('"', close + 1);
        }
        connects.emplace_back("Connect", values);
    }
    ASSERT_EQ(connects.size(), 3u) << "two links to parents, the target's link";
    const Bytes binary = ryxtest::WriteRyx(
        Path("connections.ryx"), true, 6000,
        [&](YRyx& file)
        {
            ryxtest::WriteDocument(file, Doc6({"Model"}, {Doc6Model("parent"), Doc6Model("child")}, connects));
            EXPECT_TRUE(file.WritePassword("pw"));
        });
    const size_t header = ryxtest::Find(binary, "Connections") - 13;
    ASSERT_LE(header + 4, binary.size());
    // A record header begins with its end's offset, big-endian.
    size_t end = 0;
    for (size_t i = 0; i < 4; ++i)
        end = end << 8 | binary[header + i];
    ASSERT_GT(end, header);
    ASSERT_LE(end, binary.size());
    {
        // The intact document links them as the writer's scene had them.
        YRyxScene* read = manager->CreateYRyxScene();
        YRyxImporter* importer = manager->CreateYRyxImporter();
        MemoryReader reader(*manager, *importer);
        Bytes copy = binary;
        ASSERT_TRUE(reader.OpenCopy(copy));
        YStreamOptionsRyx* options = YStreamOptionsRyxCreate();
        options->mPassword = "pw";
        EXPECT_TRUE(reader.Read(*read, options));
        reader.Release(options);
        YRyxNode* readParent = read->GetRootNode()->GetChildCount() == 1 ? read->GetRootNode()->GetChild(0) : nullptr;
        ASSERT_NE(readParent, nullptr);
        ASSERT_EQ(readParent->GetChildCount(), 1);
        EXPECT_EQ(readParent->GetTarget(), readParent->GetChild(0));
        reader.FileClose();
        manager->DestroyYRyxImporter(importer);
        manager->DestroyYRyxScene(read, true);
    }
    Sweep(binary, header, ryxtest::kBinaryDamage, 70, end);
}

} // namespace

namespace
{
using namespace ryxformattest;

// The take record of a node in a version 5 binary file; the file's take names a take file, which
// does not open for a file read from memory.
TEST_F(RyxDamageTest, Version5TakeRecord)
{
    YRyxScene* scene = manager->CreateYRyxScene();
    YRyxNode* node = AddNode(*manager, scene->GetRootNode(), "A");
    EXPECT_TRUE(scene->CreateTake("W"));
    SetTakeKeys(*node, "W", [](YRyxTakeNode& t) { return t.GetTranslationX(); }, {{0.0, 1.f}, {1.0, 2.f}});
    EXPECT_TRUE(ExportScene(*manager, *scene, YRyxExporter::eRyx5Binary, Path("good.ryx"), "pw"));
    manager->DestroyYRyxScene(scene, true);
    const Bytes binary = ryxtest::ReadBytes(Path("good.ryx"));
    const Bytes takes(binary.begin() + std::ptrdiff_t(ryxtest::Find(binary, "Takes")), binary.end());
    const size_t record = binary.size() - takes.size() + ryxtest::Find(takes, "Model::A") - 13;
    // Its head: the record's name, version and the keyed translation (every copy is a whole read).
    Sweep(binary, record, ryxtest::kBinaryDamage, 71, record + 480);
}

} // namespace

namespace
{
using namespace ryxformattest;

// Files with a character and a pose, damaged where their records differ from other blocks: the
// version 6 pose entry and the character's named links, the version 5 character's input and
// first link block. Short windows: every copy reads a whole character, a heavy object.
class RyxCharacterDamageTest : public RyxFormatTest
{
protected:
    // A pose, and a character when asked (reading one costs far more than the rest).
    Bytes Written(int row, bool character)
    {
        YRyxScene* scene = manager->CreateYRyxScene();
        YRyxNode* hips = AddNode(*manager, scene->GetRootNode(), "hips");
        if (character)
        {
            YRyxCharacter* made = AddCharacter(*scene, "C");
            EXPECT_TRUE(made->SetCharacterLink(eCharacterHips, CharacterLinkOf(1, "h", hips)));
            EXPECT_TRUE(made->SetCharacterLink(eCharacterReference, CharacterLinkOf(2, "ref")));
            EXPECT_TRUE(made->GetControlSet().SetControlSetLink(eCharacterHips, {hips, "cs"}));
        }
        YRyxPose* pose = manager->CreateYRyxPose("bind", true);
        EXPECT_GE(pose->Add("Model::hips", YRyxMatrix()), 0);
        EXPECT_TRUE(scene->AddPose(pose));
        EXPECT_TRUE(ExportScene(*manager, *scene, row, Path("good.ryx"), ""));
        manager->DestroyYRyxScene(scene, true);
        return ryxtest::ReadBytes(Path("good.ryx"));
    }

    // Also a seed of the fuzz corpus, when small enough for a fuzzer to mutate well.
    static void FileSeed(const Bytes& file, const std::string& name)
    {
        const Bytes seed = FuzzInput(file, "", 0);
        if (!ryxtest::RewriteFixtures() || seed.size() > 16 * 1024) return;
        std::ofstream(std::string(RYX_SCENE_CORPUS) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
    }

    void Sweep(const Bytes& good, size_t from, size_t to, const std::string& alphabet, uint32_t seed)
    {
        YRyxScene* scene = manager->CreateYRyxScene();
        YRyxImporter* importer = manager->CreateYRyxImporter();
        MemoryReader reader(*manager, *importer);
        DamageSweepFrom(
            good, from, seed, alphabet,
            [&](Bytes& damaged, const std::string& label) { ReadDamaged(reader, *scene, damaged, "", label); },
            to);
        reader.FileClose();
        manager->DestroyYRyxImporter(importer);
        manager->DestroyYRyxScene(scene, true);
    }
};

TEST_F(RyxCharacterDamageTest, Version6PoseAndCharacter)
{
    const Bytes poses = Written(YRyxExporter::eRyxBinary, false);
    FileSeed(poses, "poses_damage_v6_binary");
    const size_t pose = ryxtest::Find(poses, "NbPoseNodes") - 13;
    Sweep(poses, pose, pose + 32, ryxtest::kBinaryDamage, 80);
    const Bytes binary = Written(YRyxExporter::eRyxBinary, true);
    FileSeed(binary, "character_damage_v6_binary");
    const size_t groups = ryxtest::Find(binary, "BASE") - 13;
    Sweep(binary, groups, groups + 16, ryxtest::kBinaryDamage, 81);
}

TEST_F(RyxCharacterDamageTest, Version5Character)
{
    const Bytes ascii = Written(YRyxExporter::eRyx5Ascii, true);
    FileSeed(ascii, "character_damage_v5_ascii");
    const size_t from = ryxtest::Find(ascii, "INPUTOUTPUTTYPE");
    Sweep(ascii, from, from + 32, ryxtest::kAsciiDamage, 82);
}

// Hand-made version 5 global settings and gobo sections: a forged shadow-plane count, producer
// records with unknown names, links naming missing lights.
TEST_F(RyxDamageTest, GlobalSettingsDocuments)
{
    uint32_t seed = 80;
    for (const RyxBadDocument& document : GlobalSettingsBadDocuments())
    {
        SCOPED_TRACE(document.name);
        const Bytes ascii = ryxtest::WriteRyx(Path("bad.ryx"), false, 5800,
                                              [&](YRyx& file) { ryxtest::WriteDocument(file, document.main); });
        Sweep(ascii, ryxtest::Find(ascii, document.main.front().name), ryxtest::kAsciiDamage, seed++);
    }
}

} // namespace

namespace
{
// A small hand-made binary mesh document, swept over its "Layer" blocks (the whole mesh is swept
// block by block with the mesh tests): layers named by numbers and typed indices.
TEST_F(RyxDamageTest, MeshDocuments)
{
    const Bytes good =
        ryxtest::WriteRyx(Path("mesh.ryx"), true, 6000, [&](YRyx& file) { ryxtest::WriteDocument(file, RyxSmallMeshDocument()); });
    if (ryxtest::RewriteFixtures())
    {
        const Bytes seed = FuzzInput(good, "", 0);
        std::ofstream(std::string(RYX_SCENE_CORPUS) + "/mesh6_small_binary", std::ios::binary)
            .write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
    }
    // The first "Layer" field: its name's length byte, then the name.
    Sweep(good, ryxtest::Find(good, std::string("\x05Layer")) - 12, ryxtest::kBinaryDamage, 71,
          ryxtest::Find(good, "Connections") - 13);
}
} // namespace

namespace
{
// The surface, shape and link documents with forged counts, swept over their objects, binary
// and ASCII in turn.
TEST_F(RyxDamageTest, SurfaceDocuments)
{
    uint32_t seed = 80;
    bool binary = true;
    for (const RyxBadDocument& document : RyxBadSurfaceDocuments())
    {
        SCOPED_TRACE(document.name);
        const Bytes good = ryxtest::WriteRyx(Path("surface.ryx"), binary, 6000,
                                             [&](YRyx& file) { ryxtest::WriteDocument(file, document.main); });
        Sweep(good, ryxtest::Find(good, "Objects") - (binary ? 13 : 0),
              binary ? ryxtest::kBinaryDamage : ryxtest::kAsciiDamage, seed++,
              ryxtest::Find(good, "Connections") - (binary ? 13 : 0));
        binary = !binary;
    }
}
} // namespace

namespace
{
// Nodes below the root, at any depth.
int DamagedFileNodeCount(const YRyxNode* node)
{
    int count = 0;
    for (int i = 0; i < node->GetChildCount(); ++i)
        count += 1 + DamagedFileNodeCount(node->GetChild(i));
    return count;
}

// Good files in every encoding, damaged as users' files are: cut inside a block, a closing brace
// lost, a string length of 2^31 - 1, a cut anywhere, a header that says version 7. Each copy is
// imported: it fails with an error that names the file and the place (line, or offset and record),
// or it reads every node; never a success with less in it.
TEST_F(RyxDamageTest, DamagedFilesFailWithTheFileAndThePlace)
{
    const RyxSceneCase media = [] {
        for (RyxSceneCase& c : RyxSceneTable())
            if (c.name == "textures_materials") return c;
        return RyxSceneCase{};
    }();
    ASSERT_TRUE(media.build);
    YRyxScene* built = manager->CreateYRyxScene();
    media.build(*manager, *built);
    for (int n = 0; n < 9; ++n)
        AddNode(*manager, built->GetRootNode(), "null" + std::to_string(n));
    const int nodes = DamagedFileNodeCount(built->GetRootNode());

    struct Variant
    {
        std::string label;
        Bytes bytes;
        bool mustFail; // otherwise a read that gives every node back passes too
    };
    for (const RyxEncoding& encoding : kRyxEncodings)
    {
        SCOPED_TRACE(encoding.name);
        const std::string good = Path(std::string("good_") + encoding.name + ".ryx");
        ASSERT_TRUE(ExportScene(*manager, *built, encoding.exportRow, good, ""));
        const Bytes bytes = ryxtest::ReadBytes(good);
        {
            YRyxScene* read = manager->CreateYRyxScene();
            ASSERT_TRUE(ImportScene(*manager, *read, good, ""));
            ASSERT_EQ(DamagedFileNodeCount(read->GetRootNode()), nodes);
            manager->DestroyYRyxScene(read, true);
        }
        std::vector<Variant> variants;
        if (!encoding.binary)
        {
            // Line by line: a cut after each line that opens a block, and each closing brace left out.
            std::vector<size_t> lineEnds;
            for (size_t i = 0; i < bytes.size(); ++i)
                if (bytes[i] == '\n') lineEnds.push_back(i + 1);
            size_t start = 0;
            int opens = 0, closes = 0;
            for (size_t end : lineEnds)
            {
                std::string line(bytes.begin() + std::ptrdiff_t(start), bytes.begin() + std::ptrdiff_t(end));
                while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
                    line.pop_back();
                const bool video = line.find("Video") != std::string::npos;
                if (!line.empty() && line.back() == '{' && (video || opens++ % 5 == 0))
                    variants.push_back({"cut after line \"" + line + "\"", Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(end)), true});
                if (line.find_first_not_of(" \t") != std::string::npos && line.substr(line.find_first_not_of(" \t")) == "}" &&
                    closes++ % 5 == 0)
                {
                    Bytes lost(bytes.begin(), bytes.begin() + std::ptrdiff_t(start));
                    lost.insert(lost.end(), bytes.begin() + std::ptrdiff_t(end), bytes.end());
                    variants.push_back({"closing brace at offset " + std::to_string(start) + " left out", lost, true});
                }
                start = end;
            }
        }
        else if (!encoding.enciphered)
        {
            // The length of the first string of "Property" records (version 5: "Model" records).
            const std::string record = encoding.version5 ? std::string("\x05Model") : std::string("\x08Property");
            int found = 0;
            for (size_t at = ryxtest::Find(bytes, record); at != std::string::npos && found < 6;)
            {
                const size_t length = at + record.size() + 1; // past the name and the value's type code
                if (bytes[length - 1] == 'S')
                {
                    ++found;
                    Bytes forged = bytes;
                    const bool bigEndian = bytes[22] == 1;
                    for (int k = 0; k < 4; ++k)
                        forged[length + size_t(k)] = static_cast<unsigned char>(0x7FFFFFFFu >> (bigEndian ? 24 - 8 * k : 8 * k));
                    variants.push_back({"a string's length at offset " + std::to_string(length) + " says 2^31 - 1", forged, true});
                }
                const Bytes rest(bytes.begin() + std::ptrdiff_t(at + 1), bytes.end());
                const size_t next = ryxtest::Find(rest, record);
                at = next == std::string::npos ? next : at + 1 + next;
            }
            EXPECT_GT(found, 0);
        }
        if (encoding.binary)
        {
            for (int k = 1; k < 16; ++k)
            {
                const size_t cut = bytes.size() * size_t(k) / 16;
                variants.push_back({"cut at offset " + std::to_string(cut), Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)), false});
            }
            Bytes seven = bytes;
            const bool bigEndian = bytes[22] == 1;
            for (int k = 0; k < 4; ++k)
                seven[23 + size_t(k)] = static_cast<unsigned char>(7000u >> (bigEndian ? 24 - 8 * k : 8 * k));
            variants.push_back({"header version 7000", seven, true});
        }
        ASSERT_FALSE(variants.empty());
        for (const Variant& variant : variants)
        {
            const std::string path = Path("damaged.ryx");
            ryxtest::WriteBytes(path, variant.bytes);
            YRyxScene* read = manager->CreateYRyxScene();
            YRyxImporter* importer = manager->CreateYRyxImporter();
            bool ok = importer->Initialize(path.c_str()) && importer->Import(*read);
            const int count = DamagedFileNodeCount(read->GetRootNode());
            const std::string error = importer->GetLastErrorString();
            const int id = importer->GetLastErrorID();
            manager->DestroyYRyxImporter(importer);
            manager->DestroyYRyxScene(read, true);
            if (ok)
            {
                EXPECT_FALSE(variant.mustFail) << variant.label << ": read with " << count << " of " << nodes << " nodes";
                EXPECT_EQ(count, nodes) << variant.label << ": a success with less in it";
                continue;
            }
            EXPECT_TRUE(id == YRyxIO::eFileCorrupted || id == YRyxIO::eFileVersionNotSupportedYet) << variant.label << ": " << error;
            EXPECT_NE(error.find(path), std::string::npos) << variant.label << ": " << error;
            const bool place = error.find(" line ") != std::string::npos || error.find(" offset ") != std::string::npos ||
                               id == YRyxIO::eFileVersionNotSupportedYet;
            EXPECT_TRUE(place) << variant.label << ": " << error;
        }
    }
    manager->DestroyYRyxScene(built, true);
}
} // namespace

#if defined(__SANITIZE_ADDRESS__)
#define RYX_DAMAGE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RYX_DAMAGE_UNDER_ASAN 1
#endif
#endif

namespace
{
// A small file of many nulls needs far more memory than its size: read in a fresh process whose
// address space is limited, the import fails with an error that names the file, and the process
// goes on (it ends normally, not by the abort of an allocation that was not caught). The reading
// process is this program started again for this test alone: a forked copy of a process that has
// run other tests may hold enough freed heap within the limit to read the file whole.
TEST_F(RyxDamageTest, AFileThatNeedsMoreMemoryThanAllowedFailsCleanly)
{
#ifdef RYX_DAMAGE_UNDER_ASAN
    GTEST_SKIP() << "the address sanitizer reserves more address space than a limit can allow";
#endif
    constexpr const char* kChildPath = "RYX_DAMAGE_MEMORY_CHILD";
    if (const char* given = std::getenv(kChildPath))
    {
        // 24 MB more than the process holds now.
        if (!LimitAddressSpace(rlim_t(24) << 20)) _exit(3);
        YRyxScene* read = manager->CreateYRyxScene();
        YRyxImporter* importer = manager->CreateYRyxImporter();
        const std::string path = given;
        const bool ok = importer->Initialize(path.c_str()) && importer->Import(*read);
        const std::string error = importer->GetLastErrorString();
        std::fprintf(stderr, "%s\n", error.c_str());
        const int code = ok ? 1 : error.rfind(path + ": Not enough memory", 0) == 0 ? 0 : 2;
        // Its own temporary folder goes, as the test's end would take it.
        TearDown();
        _exit(code);
    }
    // 8,000 nulls: about 100 MB of nodes from a file of about 1 MB.
    std::vector<RyxField> objects;
    std::vector<RyxField> connections;
    for (int n = 0; n < 8000; ++n)
    {
        objects.push_back(Doc6Model("n" + std::to_string(n)));
        connections.push_back(Doc6Connect("OO", "Model::n" + std::to_string(n), "Model::Scene"));
    }
    const std::string path = Path("nulls.ryx");
    ryxtest::WriteRyx(path, false, 6000,
                      [&](YRyx& file) { ryxtest::WriteDocument(file, Doc6({"Model"}, std::move(objects), std::move(connections))); });
    const ::testing::TestInfo* self = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + self->test_suite_name() + "." + self->name();
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        setenv(kChildPath, path.c_str(), 1);
        execl("/proc/self/exe", "ryxformat_tests", filter.c_str(), static_cast<char*>(nullptr));
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the reading process ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the file was read whole; 2: another error; 3: no limit; 4: not started";
}
} // namespace

#undef RYX_DAMAGE_UNDER_ASAN
