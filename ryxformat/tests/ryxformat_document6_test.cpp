// The version 6 document: the sections the writer puts out (definitions by option, banners,
// connections under "Model::Scene"), the reader's type list and object dispatch, connections
// without duplicates or cycles, switchers the producer pass replaces, the password of a
// protected document, and the fields of a Model object as the reader takes them.
#include "ryxformat/tests/ryxformattest.h"

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "scene/yryxcameraswitcher.h"

namespace
{
using namespace ryxformattest;
using ryxtest::Int;
using ryxtest::RyxField;
using ryxtest::Text;

class RyxDocument6Test : public RyxFrameTest
{
protected:
    // Reads the ASCII version 6 document with that main section into the scene; the reader's
    // result.
    bool ReadDocument6(const std::vector<RyxField>& main, const std::string& password = "", int* error = nullptr)
    {
        ryxtest::WriteRyx(Path("doc.ryx"), false, 6000, [&](YRyx& file) { ryxtest::WriteDocument(file, main); });
        return ReadFile(Path("doc.ryx"), password, error);
    }

    bool ReadFile(const std::string& path, const std::string& password, int* error = nullptr)
    {
        YRyxReaderRyx reader(*manager, *importer);
        EXPECT_TRUE(reader.FileOpen(path.c_str()));
        options->mPassword = password.c_str();
        const bool read = reader.Read(*scene, options);
        if (error != nullptr) *error = reader.GetLastErrorID();
        m_failure = read ? "" : reader.GetLastErrorString();
        reader.FileClose();
        return read;
    }

    std::string ExportedText(YRyxScene& source, int row = YRyxExporter::eRyxAscii)
    {
        EXPECT_TRUE(ExportScene(*manager, source, row, Path("out.ryx"), ""));
        const ryxtest::Bytes bytes = ryxtest::ReadBytes(Path("out.ryx"));
        return std::string(bytes.begin(), bytes.end());
    }

    YRyxNode* Child(const char* name) const { return scene->GetRootNode()->FindChild(name); }

    // The reader's message of the last read that failed.
    std::string m_failure;
};

int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(RyxDocument6Test, TheWriterDefinesRelatesAndConnectsEveryObject)
{
    YRyxScene* source = manager->CreateYRyxScene();
    YRyxNode* parent = AddNode(*manager, source->GetRootNode(), "parent");
    AddNode(*manager, parent, "child");
    EXPECT_TRUE(source->AddGenericNode(manager->CreateYRyxGenericNode("generic")));
    source->SetSceneInfo(MakeSceneInfo(*manager, {"Title"}, nullptr));
    const char* rootName = source->GetRootNode()->GetName();
    const std::string rootBefore = rootName;

    const std::string text = ExportedText(*source);
    // Three nodes with the root, seven producer cameras, the switcher; the generic node; the
    // scene information.
    EXPECT_NE(text.find("Count: 12"), std::string::npos) << text.substr(0, 800);
    EXPECT_NE(text.find("ObjectType: \"Model\" {\n        Count: 10"), std::string::npos);
    EXPECT_NE(text.find("ObjectType: \"GenericNode\" {\n        Count: 1"), std::string::npos);
    EXPECT_NE(text.find("ObjectType: \"SceneInfo\" {\n        Count: 1"), std::string::npos);
    EXPECT_EQ(text.find("ObjectType: \"Material\""), std::string::npos) << "no material, no entry";
    for (const char* banner : {"; Object definitions", "; Object properties", "; Object relations", "; Object connections"})
        EXPECT_EQ(CountOf(text, banner), 1) << banner;
    // Objects and Relations name each model once, in the same order.
    const size_t relations = text.find("Relations:");
    ASSERT_NE(relations, std::string::npos);
    EXPECT_EQ(CountOf(text.substr(0, relations), "Model: \""), 10);
    EXPECT_EQ(CountOf(text.substr(relations), "Model: \""), 10);
    EXPECT_LT(text.find("Model: \"Model::parent\""), text.find("Model: \"Model::child\""));
    EXPECT_LT(text.find("Model: \"Model::child\""), text.find("Model: \"Model::Producer Perspective\""));
    EXPECT_NE(text.find("Connect: \"OO\", \"Model::parent\", \"Model::Scene\""), std::string::npos);
    EXPECT_NE(text.find("Connect: \"OO\", \"Model::child\", \"Model::parent\""), std::string::npos);
    EXPECT_EQ(source->GetRootNode()->GetName(), rootBefore) << "the root keeps its name";

    // A binary file carries no comments.
    const std::string binary = ExportedText(*source, YRyxExporter::eRyxBinary);
    EXPECT_EQ(binary.find("Object definitions"), std::string::npos);
    EXPECT_NE(binary.find("Definitions"), std::string::npos);
    manager->DestroyYRyxScene(source, true);
}

TEST_F(RyxDocument6Test, BadDocumentsReadSoundly)
{
    const std::map<std::string, std::function<void()>> checks = {
        {"_bad_oo_cycle",
         [&]
         {
             // A under the root, B under A, C under B: the links back up the chain are skipped,
             // and the repeated link makes no second child.
             ASSERT_EQ(scene->GetRootNode()->GetChildCount(), 1);
             YRyxNode* a = Child("A");
             ASSERT_NE(a, nullptr);
             ASSERT_EQ(a->GetChildCount(), 1);
             EXPECT_STREQ(a->GetChild(0)->GetName(), "Model::B");
             ASSERT_EQ(a->GetChild(0)->GetChildCount(), 1);
             EXPECT_EQ(a->GetChild(0)->GetChild(0)->GetChildCount(), 0);
             EXPECT_EQ(scene->GetRootNode()->GetChildCount(true), 3);
         }},
        {"_bad_replaced_switcher",
         [&]
         {
             // The later switcher in name order is the scene's; links naming the earlier one reach
             // nothing.
             ASSERT_NE(scene->GetCameraSwitcher(), nullptr);
             EXPECT_STREQ(scene->GetCameraSwitcher()->GetName(), "Model::Switch 2");
             EXPECT_EQ(manager->FindYRyxNode("Model::Switch 1", 0), nullptr);
             EXPECT_NE(Child("Switch 2"), nullptr);
             YRyxNode* child = Child("Child");
             ASSERT_NE(child, nullptr);
             EXPECT_EQ(child->GetParent(), scene->GetRootNode());
         }},
        {"_bad_unknown_type",
         [&]
         {
             ASSERT_EQ(scene->GetRootNode()->GetChildCount(), 1);
             EXPECT_NE(Child("M"), nullptr);
         }},
        {"_bad_model_twice",
         [&]
         {
             EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 1);
             EXPECT_NE(manager->FindYRyxNode("Model::Once", 0), nullptr);
             EXPECT_EQ(manager->FindYRyxNode("Model::Once", 1), nullptr) << "read once";
         }},
    };
    for (const RyxBadDocument& document : RyxBadDocuments())
    {
        SCOPED_TRACE(document.name);
        EXPECT_TRUE(ReadDocument6(document.main));
        checks.at(document.name)();
        if (!ryxtest::RewriteFixtures()) continue;
        const ryxtest::Bytes seed = FuzzInput(ryxtest::ReadBytes(Path("doc.ryx")), "", 0);
        std::ofstream(std::string(RYX_SCENE_CORPUS) + "/" + document.name, std::ios::binary)
            .write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
    }
}

TEST_F(RyxDocument6Test, OnlyTheTypesDefinitionsListsAreRead)
{
    // Models that "Definitions" does not list, or lists with no "Objects" to hold them, are a
    // damaged name: the read fails saying where, where it would have read an empty scene.
    std::vector<RyxField> main = Doc6({"Model"}, {Doc6Model("A")}, {Doc6Connect("OO", "Model::A", "Model::Scene")});
    const std::vector<RyxField> whole = main;
    main.erase(main.begin());
    int error = -1;
    EXPECT_FALSE(ReadDocument6(main, "", &error));
    EXPECT_EQ(error, YRyxReader::eFileCorrupted);
    EXPECT_EQ(m_failure, "File is corrupted " + Path("doc.ryx") +
                             ": the \"Objects\" block at line 26 holds models, but the file has no \"Definitions\" "
                             "to list their type");
    main = Doc6({"GenericNode"}, {Doc6Model("A")}, {});
    EXPECT_FALSE(ReadDocument6(main, "", &error));
    EXPECT_NE(m_failure.find("holds models, but \"Definitions\" at line 26 does not list their type"), std::string::npos)
        << m_failure;
    main = whole;
    main.erase(main.begin() + 1);
    EXPECT_FALSE(ReadDocument6(main, "", &error));
    EXPECT_NE(m_failure.find("\"Definitions\" at line 26 lists models, but the file has no \"Objects\" block"),
              std::string::npos)
        << m_failure;

    // Generic nodes are read when listed, with their properties published.
    EXPECT_TRUE(ReadDocument6(
        Doc6({"GenericNode"},
             {Doc6Object("GenericNode", "generic", "GenericNode",
                         {RyxField("Version", {Int('I', 100)}),
                          RyxField("Properties60", {}, true,
                                   {RyxField("Property", {Text('S', "weight"), Text('S', "Real"), Text('S', "A+U"),
                                                          ryxtest::Real('D', 0.5), ryxtest::Real('D', 0.0),
                                                          ryxtest::Real('D', 1.0)})})}),
              Doc6Object("Material", "Material::not listed", "")},
             {})));
    ASSERT_EQ(scene->GetGenericNodeCount(), 1);
    EXPECT_STREQ(scene->GetGenericNode(0)->GetName(), "generic");
    EXPECT_NE(scene->GetGenericNode(0)->FindPropertyByName("weight"), nullptr);
    EXPECT_EQ(manager->FindYRyxMaterial("Material::not listed", 0), nullptr);
}

// What a damaged byte makes of a document's objects, where the document itself shows it: fewer
// models than "Definitions" counts, an object or a connection whose name is no text, nodes with no
// "Connections" to place them. Each is refused with the place; read as it stood, each would give
// a scene with nodes missing.
TEST_F(RyxDocument6Test, ObjectsTheDocumentContradictsAreRefused)
{
    const RyxField connectA = Doc6Connect("OO", "Model::A", "Model::Scene");
    std::vector<RyxField> fewer = Doc6({"Model"}, {Doc6Model("A")}, {connectA});
    fewer[0].children[1].children[0].values = {Int('I', 2)}; // "Definitions" counts two models
    std::vector<RyxField> rawName = Doc6({"Model"}, {Doc6Model("A")}, {connectA});
    rawName[1].children[0].values[0] = Text('R', "Model::A");
    std::vector<RyxField> rawConnect = Doc6({"Model"}, {Doc6Model("A")}, {connectA});
    rawConnect[2].children[0].values[1] = Text('R', "Model::A");
    std::vector<RyxField> unplaced = Doc6({"Model"}, {Doc6Model("A")}, {});
    unplaced.pop_back();
    struct Case
    {
        const char* name;
        const std::vector<RyxField>& main;
        const char* failure;
    };
    const Case cases[] = {
        {"fewer models", fewer, "holds fewer models (1) than \"Definitions\" at offset "},
        {"a name of raw bytes", rawName, "\"Model\" record 1 of the \"Objects\" block at offset "},
        {"a connection of raw bytes", rawConnect, "\"Connect\" record 1 of the \"Connections\" block at offset "},
        {"no connections", unplaced, "holds nodes (\"Model::A\" first), but the file has no \"Connections\" block"},
    };
    for (const Case& c : cases)
    {
        ryxtest::WriteRyx(Path("doc.ryx"), true, 6000, [&](YRyx& file) { ryxtest::WriteDocument(file, c.main); });
        int error = -1;
        EXPECT_FALSE(ReadFile(Path("doc.ryx"), "", &error)) << c.name;
        EXPECT_EQ(error, YRyxReader::eFileCorrupted) << c.name;
        EXPECT_EQ(m_failure.rfind("File is corrupted " + Path("doc.ryx") + ": ", 0), 0u) << c.name << ": " << m_failure;
        EXPECT_NE(m_failure.find(c.failure), std::string::npos) << c.name << ": " << m_failure;
    }
    // The same documents as the writer would have them read.
    rawName[1].children[0].values[0] = Text('S', "Model::A");
    EXPECT_TRUE(ReadDocument6(rawName)) << m_failure;
    EXPECT_NE(Child("A"), nullptr);
}

// The producer cameras and the switcher of a document are models too: read again and again into
// one scene, a document leaves the manager holding what the scene holds, no more.
TEST_F(RyxDocument6Test, ReadingAgainLeavesNothingBehind)
{
    YRyxScene* source = manager->CreateYRyxScene();
    AddNode(*manager, AddNode(*manager, source->GetRootNode(), "parent"), "child");
    ASSERT_TRUE(ExportScene(*manager, *source, YRyxExporter::eRyxBinary, Path("again.ryx"), ""));
    manager->DestroyYRyxScene(source, true);
    EXPECT_TRUE(ReadFile(Path("again.ryx"), ""));
    const int nodes = manager->GetYRyxNodeCount();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(ReadFile(Path("again.ryx"), ""));
    EXPECT_EQ(manager->GetYRyxNodeCount(), nodes);
    EXPECT_NE(Child("parent"), nullptr);
}

TEST_F(RyxDocument6Test, AProtectedDocumentAsksForItsPassword)
{
    YRyxScene* source = manager->CreateYRyxScene();
    AddNode(*manager, source->GetRootNode(), "secret");
    ASSERT_TRUE(ExportScene(*manager, *source, YRyxExporter::eRyxBinary, Path("p.ryx"), "pw"));
    manager->DestroyYRyxScene(source, true);
    for (const char* wrong : {"", "PW"})
    {
        int error = -1;
        EXPECT_FALSE(ReadFile(Path("p.ryx"), wrong, &error)) << wrong;
        EXPECT_EQ(error, YRyxReader::eWrongPassword) << wrong;
        EXPECT_EQ(Child("secret"), nullptr);
    }
    EXPECT_TRUE(ReadFile(Path("p.ryx"), "pw"));
    EXPECT_NE(Child("secret"), nullptr);
}

// What the reader makes of a Model object's own fields, absent and unrecognised values included.
TEST_F(RyxDocument6Test, ModelFieldsAsTheReaderTakesThem)
{
    struct Case
    {
        std::vector<RyxField> fields;
        std::string expected; // visible, shading, culling, multi-layer, multi-take, attribute type
    };
    auto type = [](const char* name) { return RyxField("Type", {Text('S', name)}); };
    const Case cases[] = {
        // No "Type": a mesh; no "Shading": 0, not a new node's 3; multi-layer 1 when absent.
        {{}, "v1 s0 c0 l1 t0 Mesh"},
        {{type("Null"), RyxField("Hidden", {Text('S', "true")}), RyxField("Shading", {Int('C', 'T')})},
         "v0 s4 c0 l1 t0 Null"},
        {{type("Null"), RyxField("Hidden", {Text('S', "TRUE")}), RyxField("Shading", {Int('C', 'Q')})},
         "v0 s0 c0 l1 t0 Null"},
        {{type("Null"), RyxField("Hidden", {Text('S', "False")}), RyxField("Culling", {Text('S', "CullingOnCW")})},
         "v1 s0 c2 l1 t0 Null"},
        {{type("Null"), RyxField("Culling", {Text('S', "cullingoncw")}), RyxField("MultiLayer", {Int('I', 0)}),
          RyxField("MultiTake", {Int('I', 1)})},
         "v1 s0 c0 l0 t1 Null"},
        // An unknown type leaves the node without attribute.
        {{type("Device")}, "v1 s0 c0 l1 t0 -"},
        // The attribute chooses its modes first, the file's values come after.
        {{type("Light"), RyxField("MultiTake", {Int('I', 1)})}, "v1 s0 c0 l1 t1 Light"},
        // A mode this version does not know is kept as it stands, to be written back.
        {{type("Null"), RyxField("MultiTake", {Int('I', 32769)})}, "v1 s0 c0 l1 t32769 Null"},
    };
    for (const Case& c : cases)
    {
        std::vector<RyxField> fields = c.fields;
        // Shading letters go as a character.
        ASSERT_TRUE(ReadDocument6(Doc6({"Model"}, {Doc6Object("Model", "Model::M", "Null", fields)},
                                       {Doc6Connect("OO", "Model::M", "Model::Scene")})));
        YRyxNode* node = Child("M");
        ASSERT_NE(node, nullptr);
        std::ostringstream line;
        line << "v" << node->GetVisibility() << " s" << node->GetShadingMode() << " c" << node->mCullingType << " l"
             << node->GetMultiLayer() << " t" << node->GetMultiTakeMode() << " "
             << (node->GetNodeAttribute() != nullptr ? node->GetTypeName().ToChars() : "-");
        EXPECT_EQ(line.str(), c.expected) << c.expected;
    }
}

// Definitions count the models the Objects block holds, whatever the scene lacks or holds apart
// from its registry: the switcher or a producer camera gone, a producer put under the root, a
// subtree whose names repeat taken out (or left outside the registry, which no RYX file can tell
// apart: refused). Each version 6 row's file reads back with the same hierarchy.
TEST_F(RyxDocument6Test, TheModelCountIsOfTheModelsWritten)
{
    using Settings = YRyxGlobalCameraSettings;
    const auto twins = [&](YRyxScene& s)
    {
        YRyxNode* top = AddNode(*manager, s.GetRootNode(), "top");
        AddNode(*manager, top, "twin");
        AddNode(*manager, top, "other")->SetName("twin");
        s.GetRootNode()->RemoveChild(top);
        return top;
    };
    struct Case
    {
        const char* name;
        std::function<void(YRyxScene&)> edit;
        bool refused;
    };
    const Case cases[] = {
        {"switcher destroyed", [&](YRyxScene& s) { manager->DestroyYRyxNode(s.GetCameraSwitcher(), true); }, false},
        {"switcher replaced by none", [&](YRyxScene& s) { s.ReplaceCameraSwitcher(nullptr); }, false},
        {"producer destroyed",
         [&](YRyxScene& s) { manager->DestroyYRyxNode(s.GetGlobalCameraSettings()->GetCameraProducerNode(Settings::eTop), true); },
         false},
        {"producer under the root",
         [&](YRyxScene& s) { s.GetRootNode()->AddChild(s.GetGlobalCameraSettings()->GetCameraProducerNode(Settings::eTop)); },
         false},
        {"subtree whose names repeat taken out", [&](YRyxScene& s) { twins(s); }, false},
        {"subtree whose names repeat put back", [&](YRyxScene& s) { EXPECT_FALSE(s.GetRootNode()->AddChild(twins(s))); }, true},
    };
    for (const Case& c : cases)
        for (const RyxEncoding& encoding : kRyxEncodings)
        {
            if (encoding.version5) continue;
            SCOPED_TRACE(std::string(c.name) + " " + encoding.name);
            YRyxScene* source = manager->CreateYRyxScene();
            AddNode(*manager, source->GetRootNode(), "kept");
            c.edit(*source);
            const std::string path = Path(std::string("models_") + encoding.name + ".ryx");
            std::string failure;
            EXPECT_EQ(ExportScene(*manager, *source, encoding.exportRow, path, "", &failure), !c.refused) << failure;
            if (c.refused)
            {
                EXPECT_NE(failure.find("2 nodes are named \"twin\""), std::string::npos) << failure;
            }
            else
            {
                YRyxScene* read = manager->CreateYRyxScene();
                EXPECT_TRUE(ImportScene(*manager, *read, path, "", &failure)) << failure;
                EXPECT_EQ(Outline(*read), Outline(*source));
                manager->DestroyYRyxScene(read, true);
            }
            manager->DestroyYRyxScene(source, true);
        }
}

} // namespace

namespace
{
// A take's channel tree, one line per channel: depth, name, and its curve's value and keys.
void Document6TakeTree(YFCurveNode* node, int depth, std::ostringstream& out)
{
    out << std::string(std::size_t(depth), ' ') << node->GetName();
    if (YFCurve* curve = node->FCurveGet())
    {
        out << " value=" << curve->GetValue() << " keys=";
        for (int k = 0; k < curve->KeyGetCount(); ++k)
            out << curve->KeyGetTime(k).Get() << ":" << curve->KeyGetValue(k) << " ";
    }
    out << "\n";
    for (int i = 0; i < node->GetCount(); ++i)
        if (YFCurveNode* child = node->Get(i)) Document6TakeTree(child, depth + 1, out);
}

// Every take of the node with its tree, the user properties in order and the default values the
// node's properties show.
std::string Document6Takes(YRyxNode& node)
{
    std::ostringstream out;
    for (int t = 0; t < node.GetTakeNodeCount(); ++t)
    {
        out << "take " << node.GetTakeNodeName(t) << "\n";
        Document6TakeTree(node.GetTakeNode(t)->GetYFCurveNode(), 1, out);
    }
    for (const std::string& text : UserProperties(&node))
        out << "user " << text << "\n";
    return out.str();
}
} // namespace

// User properties made before the takes and after them, keyed in several takes: every take reads
// back with its channels in order, their values and keys, in both encodings.
TEST_F(RyxDocument6Test, UserPropertiesInSeveralTakesReadAsWritten)
{
    YRyxScene* source = manager->CreateYRyxScene();
    YRyxNode* arm = AddNode(*manager, source->GetRootNode(), "Arm");
    AddUserProperty(*manager, arm, "gain (Real)", "Real", "Gain")->SetDefaultValue(0.5);
    AddUserProperty(*manager, arm, "aim", "Vector", "Aim")->SetDefaultValue(1.0, 2.0, 3.0);
    ASSERT_TRUE(source->CreateTake("Walk"));
    ASSERT_TRUE(source->CreateTake("Run"));
    AddUserProperty(*manager, arm, "on (Bool)", "Bool", "On")->SetDefaultValue(true);
    SetTakeKeys(*arm, "Walk", [](YRyxTakeNode& take) { return take.GetTranslationX(); }, {{0.0, 1.0f}, {1.0, 2.0f}});
    SetTakeKeys(*arm, "Run", [](YRyxTakeNode& take) { return take.GetYFCurve(nullptr, "gain (Real)", nullptr); },
                {{0.5, 4.0f}});
    SetTakeKeys(*arm, "Run", [](YRyxTakeNode& take) { return take.GetYFCurve(nullptr, "aim", "Y"); }, {{2.0, 8.0f}});
    const std::string written = Document6Takes(*arm);
    for (int row : {int(YRyxExporter::eRyxBinary), int(YRyxExporter::eRyxAscii)})
    {
        ASSERT_TRUE(ExportScene(*manager, *source, row, Path("takes.ryx"), ""));
        scene->Clear();
        ASSERT_TRUE(importer->Initialize(Path("takes.ryx").c_str()) && importer->Import(*scene)) << row;
        YRyxNode* read = Child("Arm");
        ASSERT_NE(read, nullptr) << row;
        EXPECT_EQ(Document6Takes(*read), written) << row;
    }
    manager->DestroyYRyxScene(source, true);
}

// A file of another writer whose models share a name (which this writer refuses to write): each is
// read, under its own parent, with its own take keys; the links and take records of the name tell
// them apart by their order in the file. Written here with names of their own, then given the shared
// names in the text.
TEST_F(RyxDocument6Test, ModelsThatShareANameAreEachRead)
{
    YRyxScene* source = manager->CreateYRyxScene();
    YRyxNode* first = AddNode(*manager, source->GetRootNode(), "twin");
    YRyxNode* second = AddNode(*manager, source->GetRootNode(), "twiQ");
    AddNode(*manager, first, "kidA")->SetDefaultT(YRyxVector4(3, 0, 0));
    AddNode(*manager, second, "kidB")->SetDefaultT(YRyxVector4(4, 0, 0));
    YRyxNode* arms = AddNode(*manager, source->GetRootNode(), "arms");
    AddNode(*manager, arms, "armQ")->SetDefaultT(YRyxVector4(6, 0, 0));
    first->SetDefaultT(YRyxVector4(1, 0, 0));
    second->SetDefaultT(YRyxVector4(2, 0, 0));
    arms->SetDefaultT(YRyxVector4(5, 0, 0));
    ASSERT_TRUE(source->CreateTake("Walk"));
    SetTakeKeys(*first, "Walk", [](YRyxTakeNode& t) { return t.GetTranslationY(); }, {{0.0, 10.f}});
    SetTakeKeys(*second, "Walk", [](YRyxTakeNode& t) { return t.GetTranslationY(); }, {{0.0, 20.f}});
    std::string text = ExportedText(*source);
    manager->DestroyYRyxScene(source, true);
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"twiQ", "twin"}, {"armQ", "arms"}})
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
            text.replace(at, from.size(), to);
    std::ofstream(Path("shared.ryx"), std::ios::binary) << text;
    ASSERT_TRUE(importer->Initialize(Path("shared.ryx").c_str()) && importer->Import(*scene));
    EXPECT_EQ(Outline(*scene),
              (std::vector<std::string>{
                  "1 Model::twin Null v1 s3 c0 l0 t1 T1,0,0 R0,0,0 S1,1,1",
                  "2 Model::kidA Null v1 s3 c0 l0 t1 T3,0,0 R0,0,0 S1,1,1",
                  "1 Model::twin Null v1 s3 c0 l0 t1 T2,0,0 R0,0,0 S1,1,1",
                  "2 Model::kidB Null v1 s3 c0 l0 t1 T4,0,0 R0,0,0 S1,1,1",
                  "1 Model::arms Null v1 s3 c0 l0 t1 T5,0,0 R0,0,0 S1,1,1",
                  "2 Model::arms Null v1 s3 c0 l0 t1 T6,0,0 R0,0,0 S1,1,1",
              }));
    YRyxNode* root = scene->GetRootNode();
    ASSERT_GE(root->GetChildCount(), 2);
    for (int i = 0; i < 2; ++i)
    {
        YRyxTakeNode* take = TakeNodeNamed(*root->GetChild(i), "Walk");
        ASSERT_NE(take, nullptr) << i;
        ASSERT_GT(take->GetTranslationY()->KeyGetCount(), 0) << i;
        EXPECT_EQ(take->GetTranslationY()->KeyGetValue(0), i == 0 ? 10.f : 20.f) << i;
    }
}
