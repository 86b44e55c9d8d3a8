// One structural change at a time to small files of every native row (a brace or a quote deleted
// or added in ASCII text, a byte of a record's frame changed in binary), each copy imported from
// disk: the import fails naming the file and the place (a line, or an offset), or it gives the
// nodes of the intact file. A success with fewer nodes is the fault this catches.
#include "ryxformat/tests/ryxformattest.h"

#include <random>
#include <set>

namespace
{
using namespace ryxformattest;

// Copies per file of each kind of change, drawn with a fixed seed, beside the names of the records
// that hold a version 6 document's objects: enough to reach every kind of record, few enough for
// the sanitized build.
constexpr size_t kStructureCopies = 30;

// The nodes of a scene: each one's depth and name, in hierarchy order; then the title of its
// scene information (binary files carry it in their "Summary").
std::vector<std::string> StructureNodes(const YRyxScene& scene)
{
    std::vector<std::string> nodes;
    nodes.push_back(scene.GetSceneInfo() != nullptr ? scene.GetSceneInfo()->mTitle.ToChars() : "<no scene info>");
    for (const std::string& line : Outline(scene))
    {
        // "depth name type ...": the first two words.
        const size_t second = line.find(' ', line.find(' ') + 1);
        nodes.push_back(line.substr(0, second));
    }
    return nodes;
}

// The offsets of a binary record list's frame from `at` on: every record header, value type code
// and text or raw length, in every nested list (a record's name is content: one damaged reads as a
// record of another name); in objects, the first name byte of each record of the top two levels
// that holds or lists the objects, which a version 6 document names twice. Stops at the null record
// or at anything that does not fit (the file is the writer's, so it does not happen).
void StructureFrameOffsets(const Bytes& file, size_t at, size_t end, std::vector<size_t>& out,
                           std::vector<size_t>& objects, int depth = 0)
{
    static const std::set<std::string> kObjectRecords = {"Definitions", "ObjectType", "Objects", "Model"};
    auto u32 = [&](size_t p)
    { return uint32_t(file[p]) << 24 | uint32_t(file[p + 1]) << 16 | uint32_t(file[p + 2]) << 8 | file[p + 3]; };
    while (at + 13 <= end)
    {
        const uint32_t recordEnd = u32(at);
        for (size_t k = 0; k < 4; ++k)
            out.push_back(at + k);
        if (recordEnd == 0) return;
        const uint32_t count = u32(at + 4);
        const uint32_t nameLength = file[at + 12];
        for (size_t k = 4; k < 13; ++k)
            out.push_back(at + k);
        const std::string name(file.begin() + std::ptrdiff_t(at + 13), file.begin() + std::ptrdiff_t(at + 13 + nameLength));
        if (depth <= 1 && kObjectRecords.count(name) != 0) objects.push_back(at + 13);
        size_t value = at + 13 + nameLength;
        for (uint32_t v = 0; v < count && value < recordEnd; ++v)
        {
            const char type = char(file[value]);
            out.push_back(value);
            if (type == 'S' || type == 'R')
            {
                for (size_t k = 1; k < 5; ++k)
                    out.push_back(value + k);
                value += 5 + u32(value + 1);
            }
            else
                value += type == 'C' ? 2 : type == 'I' || type == 'F' ? 5 : 9;
        }
        if (value < recordEnd) StructureFrameOffsets(file, value, recordEnd, out, objects, depth + 1);
        if (recordEnd <= at || recordEnd > end) return;
        at = recordEnd;
    }
}

// The offsets of the ASCII text from `from` on where c stands, and where c may be added: every
// place outside a quoted text on its line (inside one a brace is only a letter of the text).
std::vector<size_t> StructureCharOffsets(const std::string& text, size_t from, char c, bool present)
{
    std::vector<size_t> offsets;
    bool quoted = false;
    for (size_t i = from; i < text.size(); ++i)
    {
        if (text[i] == '\n') quoted = false;
        if (present ? text[i] == c : !quoted) offsets.push_back(i);
        if (text[i] == '"') quoted = !quoted;
    }
    return offsets;
}

class RyxStructureDamageTest : public RyxFormatTest
{
protected:
    // A hierarchy, a mesh with a material, and a take with keys.
    void BuildScene(YRyxScene& scene)
    {
        YRyxNode* hips = AddNode(*manager, scene.GetRootNode(), "Hips");
        YRyxNode* spine = AddNode(*manager, hips, "Spine");
        AddNode(*manager, spine, "Head");
        scene.SetSceneInfo(MakeSceneInfo(*manager, {"Title"}, nullptr));
        AddMeshNode(*manager, scene.GetRootNode(), "Box", 4, {{0, 1, 2}, {0, 2, 3}});
        EXPECT_TRUE(scene.CreateTake("Walk"));
        YRyxTakeInfo take;
        take.mName = "Walk";
        EXPECT_TRUE(scene.SetTakeInfo(take));
        SetTakeKeys(*spine, "Walk", [](YRyxTakeNode& t) { return t.GetTranslationX(); }, {{0.0, 1.f}, {1.0, 2.f}});
    }

    // Imports the copy from disk; on success its nodes, on failure the importer's message.
    bool Import(const Bytes& copy, std::vector<std::string>& nodes, std::string& failure)
    {
        ryxtest::WriteBytes(m_path, copy);
        YRyxScene* scene = manager->CreateYRyxScene();
        const bool read = ImportScene(*manager, *scene, m_path, "", &failure);
        if (read) nodes = StructureNodes(*scene);
        manager->DestroyYRyxScene(scene, true);
        return read;
    }

    // The copy fails naming the file and the place, or reads as the intact file.
    void Check(const Bytes& copy, const std::vector<std::string>& intact, const std::string& where, bool binary)
    {
        std::vector<std::string> nodes;
        std::string failure;
        if (Import(copy, nodes, failure))
        {
            EXPECT_EQ(nodes, intact) << where << ": a success with other nodes";
            return;
        }
        EXPECT_NE(failure.find(m_path), std::string::npos) << where << ": " << failure;
        EXPECT_NE(failure.find(binary ? "offset " : "line "), std::string::npos) << where << ": " << failure;
    }

    // Writes the scene through the row and sweeps its copies.
    void Sweep(const RyxEncoding& encoding, uint32_t seed)
    {
        m_path = Path("damaged.ryx");
        YRyxScene* scene = manager->CreateYRyxScene();
        BuildScene(*scene);
        std::string failure;
        ASSERT_TRUE(ExportScene(*manager, *scene, encoding.exportRow, Path("good.ryx"), "", &failure)) << failure;
        manager->DestroyYRyxScene(scene, true);
        const Bytes good = ryxtest::ReadBytes(Path("good.ryx"));
        std::vector<std::string> intact;
        ASSERT_TRUE(Import(good, intact, failure)) << encoding.name << ": " << failure;
        ASSERT_EQ(intact.size(), 5u) << encoding.name;

        std::mt19937 random(seed);
        auto draw = [&](std::vector<size_t> offsets, size_t count)
        {
            std::shuffle(offsets.begin(), offsets.end(), random);
            if (offsets.size() > count) offsets.resize(count);
            std::sort(offsets.begin(), offsets.end());
            return offsets;
        };
        if (encoding.binary)
        {
            // The main section's records (the "Summary" after them holds texts about the scene,
            // whose damage reads as other texts).
            std::vector<size_t> frame;
            std::vector<size_t> objects;
            StructureFrameOffsets(good, 27, good.size(), frame, objects);
            frame = draw(frame, 3 * kStructureCopies);
            if (!encoding.version5)
            {
                EXPECT_GE(objects.size(), 12u);
                frame.insert(frame.end(), objects.begin(), objects.end());
            }
            std::uniform_int_distribution<size_t> pick(0, ryxtest::kBinaryDamage.size() - 1);
            for (size_t at : frame)
            {
                Bytes copy = good;
                const unsigned char was = copy[at];
                copy[at] = static_cast<unsigned char>(ryxtest::kBinaryDamage[pick(random)]);
                if (copy[at] == was) copy[at] ^= 0x40;
                Check(copy, intact, std::string(encoding.name) + ": byte at " + std::to_string(at), true);
            }
            return;
        }
        const std::string text(good.begin(), good.end());
        // The header's comment lines are the file container's.
        const size_t from = text.find("RYXHeaderExtension");
        ASSERT_NE(from, std::string::npos);
        for (const char c : {'{', '}', '"'})
        {
            for (const bool remove : {true, false})
            {
                for (size_t at : draw(StructureCharOffsets(text, from, c, remove), kStructureCopies))
                {
                    Bytes copy = good;
                    if (remove)
                        copy.erase(copy.begin() + std::ptrdiff_t(at));
                    else
                        copy.insert(copy.begin() + std::ptrdiff_t(at), static_cast<unsigned char>(c));
                    Check(copy, intact,
                          std::string(encoding.name) + ": '" + c + (remove ? "' removed at " : "' added at ") +
                              std::to_string(at),
                          false);
                }
            }
        }
    }

    std::string m_path;
};

TEST_F(RyxStructureDamageTest, EveryNativeRow)
{
    uint32_t seed = 113;
    for (const RyxEncoding& encoding : kRyxEncodings)
    {
        if (encoding.enciphered) continue; // the cipher hides the frame; its damage tests are the file's
        SCOPED_TRACE(encoding.name);
        Sweep(encoding, seed++);
    }
}

} // namespace
