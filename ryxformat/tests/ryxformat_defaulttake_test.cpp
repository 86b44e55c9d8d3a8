// Files read into nodes whose default take is kept unbuilt until asked for: the scene then written
// holds the bytes recorded for it. Nodes with and without user properties, a take made at the
// read, and old files whose default channels hold plain values or more than kept values can
// (another channel, a layer type left out, keys, names in another case with a suffix), and nodes
// whose default take such a file leaves unbuilt (without user properties, or with a vector only).
#include "ryxformat/tests/ryxformattest.h"

namespace
{
using namespace ryxformattest;

class RyxDefaultTakeTest : public RyxFormatTest
{
};

// The text with the first "from" after the start of the node's default channels replaced.
void DefaultTakeEdit(std::string& text, const std::string& node, const std::string& from, const std::string& to)
{
    const std::size_t model = text.find("Model: \"Model::" + node + "\" {");
    ASSERT_NE(model, std::string::npos) << node;
    const std::size_t at = text.find(from, text.find("    Channel: ", model));
    ASSERT_NE(at, std::string::npos) << node << " " << from;
    text.replace(at, from.size(), to);
}

TEST_F(RyxDefaultTakeTest, FilesReadWriteBackTheRecordedBytes)
{
    YRyxScene* made = manager->CreateYRyxScene();
    for (const char* name : {"plain", "bare", "extra", "layered", "keyed", "suffixed", "aimed"})
    {
        YRyxNode* node = AddNode(*manager, made->GetRootNode(), name);
        if (std::string(name) == "bare") continue;
        if (std::string(name) == "aimed")
        {
            AddUserProperty(*manager, node, "aim", "Vector", "")->SetDefaultValue(4.0, 5.0, 6.0);
            continue;
        }
        AddUserProperty(*manager, node, "gain", "Real", "")->SetDefaultValue(0.25);
        AddUserProperty(*manager, node, "on", "Bool", "")->SetDefaultValue(true);
        AddUserProperty(*manager, node, "aim", "Vector", "")->SetDefaultValue(1.0, 2.0, 3.0);
    }
    ASSERT_TRUE(made->CreateTake("Take 001"));
    for (int i = 0; i < made->GetRootNode()->GetChildCount(); ++i)
    {
        YRyxNode* node = made->GetRootNode()->GetChild(i);
        SetTakeKeys(*node, "Take 001", [](YRyxTakeNode& t) { return t.GetTranslationX(); }, {{0.0, 1.f}, {1.0, 2.f}});
        if (i != 1)
            SetTakeKeys(*node, "Take 001", [](YRyxTakeNode& t) { return t.GetYFCurve(nullptr, "aim", "Y"); },
                        {{0.5, 4.f}});
    }
    ASSERT_TRUE(ExportScene(*manager, *made, YRyxExporter::eRyxAscii, Path("made6.ryx"), ""));
    ASSERT_TRUE(ExportScene(*manager, *made, YRyxExporter::eRyx5Ascii, Path("made5.ryx"), ""));

    // The old file's default channels, edited node by node; values that a float does not hold.
    std::string old = ReadFile(Path("made5.ryx"));
    DefaultTakeEdit(old, "plain", "Default: 0\n", "Default: 0.1\n");
    DefaultTakeEdit(old, "bare", "Default: 0\n", "Default: 0.2\n");
    DefaultTakeEdit(old, "aimed", "Default: 1\n", "Default: 1.3\n");
    DefaultTakeEdit(old, "aimed", "Default: 5\n", "Default: -5.5\n");
    DefaultTakeEdit(old, "plain", "Default: 0.25\n", "Default: 0.7\n");
    DefaultTakeEdit(old, "extra", "    Channel: \"gain\" {", "    Channel: \"extra\" {\n        Default: 7\n    }\n    Channel: \"gain\" {");
    DefaultTakeEdit(old, "layered", "        Default: 1\n        LayerType: 1\n", "        Default: 0.5\n");
    DefaultTakeEdit(old, "keyed", "        Default: 0.25\n",
                    "        Default: 0.3\n        KeyVer: 4005\n        KeyCount: 1\n        Key: 0,2,L\n");
    DefaultTakeEdit(old, "suffixed", "    Channel: \"gain\" {\n        Default: 0.25", "    Channel: \"GAIN (Real)\" {\n        Default: 0.9");
    WriteFile(Path("edited5.ryx"), old);

    // Recorded from the reader that built every default take as it read; the old file's user
    // properties then took their names and values from its channels ("gain", not "gain (Real)" of
    // value 0 beside a stray channel "gain").
    const struct
    {
        const char* file;
        int row;
        uint64_t hash;
    } cases[] = {
        // a version 6 file holds the cameras' fields of view of their default takes (40), and the
        // producer cameras take the read cameras' with the rest of their values
        {"made6.ryx", YRyxExporter::eRyxBinary, 7522535568902357390ull},
        {"made6.ryx", YRyxExporter::eRyx5Ascii, 13156824434194260971ull},
        {"edited5.ryx", YRyxExporter::eRyxAscii, 5695900402688834352ull},
        {"edited5.ryx", YRyxExporter::eRyx5Ascii, 11738383554007559631ull},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + " row " + std::to_string(c.row));
        YRyxScene* read = manager->CreateYRyxScene();
        std::string failure;
        ASSERT_TRUE(ImportScene(*manager, *read, Path(c.file), "", &failure)) << failure;
        ASSERT_TRUE(ExportScene(*manager, *read, c.row, Path("written.ryx"), "", &failure)) << failure;
        const Bytes bytes = ryxtest::ReadBytes(Path("written.ryx"));
        EXPECT_EQ(WrittenBytesHash(bytes), c.hash);
        manager->DestroyYRyxScene(read, true);
    }
    // The version 6 file written from what it read is the file read.
    YRyxScene* again = manager->CreateYRyxScene();
    ASSERT_TRUE(ImportScene(*manager, *again, Path("made6.ryx"), ""));
    ASSERT_TRUE(ExportScene(*manager, *again, YRyxExporter::eRyxAscii, Path("again6.ryx"), ""));
    EXPECT_TRUE(ReadFile(Path("again6.ryx")) == ReadFile(Path("made6.ryx")));
}

} // namespace
