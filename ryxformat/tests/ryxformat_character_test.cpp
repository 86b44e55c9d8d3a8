// Characters, poses, control set plugs and constraints beyond the round trip: how hand-made and
// older records read (link matching, old filter-set offsets, unnamed characters, inputs, pose
// entry counts and conflicts, effectors), the version 5 "Constraints" section, links to nodes
// outside the written scene, character poses as nested documents, and the forged documents a
// reader must take apart soundly (each also a seed of the fuzz corpus).
#include "ryxformat/tests/ryxformattest.h"

#include "character/yryxcharacterpose.h"
#include "ryxformat/yryxformatfields.h"
#include "ryxformat/yryxwriterryx.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace ryxformattest;
using ryxtest::Int;
using ryxtest::Real;
using ryxtest::RyxField;
using ryxtest::Text;

// Reads the steps of a version 5 document on their own: the characters (with models made
// beforehand known by their names, as the model step would make them), and the poses of the
// persistence section as the document reads them with option 8.
class CharacterStepReader : public YRyxReaderRyx
{
public:
    using YRyxReaderRyx::YRyxReaderRyx;

    // Open has to succeed before Characters or Poses is called, since it opens the file and its
    // main section and sets m_file, through which Poses reads. It gives false when the file does
    // not open or the main section is not found, and then m_file is not set here.
    bool Open(const std::string& path)
    {
        // The order matters: the main section is asked for only once FileOpen has succeeded,
        // because the short circuit keeps m_ownFile from being used after a failed open.
        if (!FileOpen(path.c_str()) || !m_ownFile->ProjectOpenMainSection()) return false;
        m_file = m_ownFile;
        SetIsBeforeVersion6WithMainSection(false);
        return true;
    }
    // Has to come after Open and before Characters, which looks models up by these names. The node
    // goes into the map as a plain integer, so the map neither owns it nor notices its end: it
    // must outlive the reading.
    void Know(YRyxNode* node) { m_models.Add(node->GetName(), reinterpret_cast<uintptr_t>(node)); }
    bool Characters(YRyxScene& scene) { return ReadCharacter(scene); }
    void Poses(YRyxScene& scene)
    {
        YRyxReadFieldBlock(*m_file, "SceneGenericPersistence",
                           [&]
                           {
                               // ReadPose gets its turn only when ReadCharacterPose returned
                               // false, so the two never both handle the same call. Calling both
                               // without the condition could read a record twice, which the
                               // version 5 round trip below checks with its pose count of one.
                               if (!ReadCharacterPose(scene)) ReadPose(scene);
                           });
    }
};

// Writes only the pose records of the version 5 persistence section.
class PoseStepWriter : public YRyxWriterRyx
{
public:
    using YRyxWriterRyx::YRyxWriterRyx;

protected:
    // Stands in for the writing of the whole document, so a file made with this class holds the
    // one section below and none of the definitions, objects or takes of a full export.
    bool WriteDocument(YRyxScene& scene) override
    {
        RunStep(
            [&]
            {
                YRyxWriteBlockField(*m_file, "SceneGenericPersistence",
                                    [&]
                                    {
                                        WriteCharacterPose(scene);
                                        WritePose(scene);
                                    });
                // The step itself reports success whatever was written. Failures are collected by
                // the writer and come out through WriteFailed at the end, which is what the caller
                // sees.
                return true;
            });
        return !WriteFailed();
    }
};

RyxField CharacterLinkField(const std::string& name, const std::string& templateName)
{
    // The part's name is the value of LINK itself, while the template name sits in the block as
    // NAME. An empty part name is written too; the link test uses that to have links matched by
    // position.
    return RyxField("LINK", {Text('S', name)}, true, {RyxField("NAME", {Text('S', templateName)})});
}

RyxField CharacterParam(const std::string& name, std::vector<RyxField> values)
{
    // The list was taken by value, so putting NAME in front of the values and moving the list on
    // leaves the caller's fields as they were.
    values.insert(values.begin(), RyxField("NAME", {Text('S', name)}));
    return RyxField("PARAM", {}, true, std::move(values));
}

RyxField CharacterPoseNode(const std::string& node, double x, int local)
{
    std::vector<ryxtest::RyxValue> matrix;
    // Sixteen doubles, row by row, forming an identity matrix with a translation. Indices 0, 5, 10
    // and 15 are the diagonal (v % 5 == 0), and index 12, the first of the last row, takes x. With
    // x = 2 the rows are 1 0 0 0, 0 1 0 0, 0 0 1 0 and 2 0 0 1, which a test reads back with
    // Get(3, 0).
    for (int v = 0; v < 16; ++v)
        matrix.push_back(Real('D', v == 12 ? x : v % 5 == 0 ? 1.0 : 0.0));
    return RyxField("PoseNode", {}, true,
                    {RyxField("Node", {Text('S', node)}), RyxField("Matrix", matrix), RyxField("Local", {Int('I', local)})});
}

// A version 6 "Pose" object of the type, with "NbPoseNodes" and the entries.
RyxField CharacterPoseObject(const std::string& name, const std::string& type, int count, std::vector<RyxField> nodes)
{
    // The count is written as given and not taken from the size of the list, so a test can
    // announce more entries than follow, or fewer.
    nodes.insert(nodes.begin(), RyxField("NbPoseNodes", {Int('I', count)}));
    return Doc6Object("Pose", "Pose::" + name, type, std::move(nodes));
}

// A version 6 character pose whose block holds the document given.
RyxField CharacterPoseDocument(const std::string& name, std::vector<RyxField> document)
{
    return Doc6Object("Pose", "Pose::" + name, "CharacterPose", std::move(document));
}

// Character poses nested depth deep, as ASCII text without indentation (indented, a hundred
// levels would take megabytes; binary blocks do not nest that deep). Version 6: each level a
// document with a model and a "CharacterPose" object holding the next; version 5: "PoseScene"
// within "PoseScene", each holding a persistence section.
std::string CharacterNestedPoses(int depth, bool version6)
{
    // The innermost level: in version 6 a document with one model that nothing connects, in
    // version 5 no text at all, so the deepest "PoseScene" block is empty.
    std::string level = version6 ? "Definitions:  {\nObjectType: \"Model\" {\nCount: 1\n}\n}\nObjects:  {\n"
                                   "Model: \"Model::leaf\", \"Null\" {\nType: \"Null\"\n}\n}\n"
                                 : "";
    // Built from the inside out: each turn wraps the text so far in one more pose. P0 is therefore
    // the innermost pose, and with a depth of 100 the outermost is P99. In version 6 each turn
    // also adds a model "level" joined to its scene, by which a test can tell that a level was
    // really read.
    for (int i = 0; i < depth; ++i)
    {
        const std::string pose = "Pose::P" + std::to_string(i);
        if (version6)
            level = "Definitions:  {\nObjectType: \"Model\" {\nCount: 1\n}\nObjectType: \"Pose\" {\nCount: 1\n}\n}\n"
                    "Objects:  {\nModel: \"Model::level\", \"Null\" {\nType: \"Null\"\n}\nPose: \"" +
                    pose + "\", \"CharacterPose\" {\n" + level +
                    "}\n}\nConnections:  {\nConnect: \"OO\", \"Model::level\", \"Model::Scene\"\n}\n";
        else
            level = "SceneGenericPersistence:  {\nPose: \"" + pose +
                    "\" {\nType: \"CharacterPose\"\nPoseScene:  {\n" + level + "}\n}\n}\n";
    }
    return level;
}

// The character poses nested in the scene's first one, one level each.
int CharacterPoseChain(const YRyxScene& scene)
{
    int depth = 0;
    // Goes down through pose 0 of each scene until one has no character pose. A scene without any
    // gives 0, and further poses beside the first are not counted.
    for (const YRyxScene* at = &scene; at->GetCharacterPoseCount() > 0; ++depth)
        at = at->GetCharacterPose(0)->GetScene();
    return depth;
}

// The helpers share one file, "doc.ryx": ReadFields and WriteFlatAscii replace it, and FileSeed
// takes whatever was written there last. FileSeed therefore has to be called after the write it is
// meant to keep and before the next one.
class RyxCharacterTest : public RyxFrameTest
{
protected:
    // Writes the fields as the main section and imports them into the fixture's scene. A failed
    // import is already reported here with its message, so callers may ignore the result. The
    // tests that call it in a loop count on a second read replacing the content of the first, not
    // adding to it.
    bool ReadFields(const std::vector<RyxField>& main, int version, bool binary = false)
    {
        ryxtest::WriteRyx(Path("doc.ryx"), binary, version, [&](YRyx& file) { ryxtest::WriteDocument(file, main); });
        std::string failure;
        const bool read = ImportScene(*manager, *scene, Path("doc.ryx"), "", &failure);
        EXPECT_TRUE(read) << failure;
        return read;
    }

    const YRyxCharacter* Character(int index) const { return scene->GetCharacter(index); }

    // Gives "-" for a link that is not set, which keeps it apart from a link that is set with an
    // empty template name.
    std::string TemplateOf(int index, int id) const
    {
        YRyxCharacterLink link;
        return Character(index)->GetCharacterLink(id, &link) ? link.mTemplateName.ToChars() : "-";
    }

    // The file the exporter row writes, as text.
    std::string Exported(YRyxScene& source, int row)
    {
        std::string failure;
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. After
        // a failed export the function goes on and returns what the file holds.
        EXPECT_TRUE(ExportScene(*manager, source, row, Path("out.ryx"), "", &failure)) << failure;
        const Bytes bytes = ryxtest::ReadBytes(Path("out.ryx"));
        return std::string(bytes.begin(), bytes.end());
    }

    // "doc.ryx": an ASCII file of the version whose main section is the text given.
    void WriteFlatAscii(int version, const std::string& main)
    {
        // The usual writer makes the header for the version, with a field "Marker" as the only
        // content. The text is then cut where that field starts and the given text put in its
        // place, so whatever the writer put after the marker is dropped too.
        const Bytes marked = ryxtest::WriteRyx(Path("doc.ryx"), false, version,
                                               [](YRyx& file) { ryxtest::WriteDocument(file, {RyxField("Marker", {})}); });
        std::string text(marked.begin(), marked.end());
        const size_t at = text.find("Marker:");
        // Without the marker, substr would take the whole text and the given section would end up
        // behind a complete document.
        ASSERT_NE(at, std::string::npos);
        text = text.substr(0, at) + main;
        ryxtest::WriteBytes(Path("doc.ryx"), Bytes(text.begin(), text.end()));
    }

    void FileSeed(const std::string& name)
    {
        // An ordinary run leaves the corpus alone; files are written there only when the fixtures
        // are being rewritten.
        if (!ryxtest::RewriteFixtures()) return;
        const Bytes seed = FuzzInput(ryxtest::ReadBytes(Path("doc.ryx")), "", 0);
        std::ofstream(std::string(RYX_SCENE_CORPUS) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
    }
};

TEST_F(RyxCharacterTest, LinksMatchByNameWithinTheGroupsUpToTheirOwnOrByPosition)
{
    // Ten links without names for a group with nine entries: n0 to n8 land on Neck1 and the eight
    // after it, n9 has no place to go.
    std::vector<RyxField> neck;
    for (int i = 0; i < 10; ++i)
        neck.push_back(CharacterLinkField("", "n" + std::to_string(i)));
    const std::vector<RyxField> body = {
        // Named: groups 0 to 2 are searched, so Hips (group 0) is found and Neck1 (group 9) is
        // not; an empty or unknown name after a named first link is skipped.
        RyxField("SPINE", {}, true,
                 {CharacterLinkField("Hips", "hips"), CharacterLinkField("Neck1", "x"), CharacterLinkField("", "x"),
                  CharacterLinkField("Spine2", "spine2"), CharacterLinkField("NoSuchPart", "x")}),
        RyxField("BASE", {}, true, {CharacterLinkField("Neck1", "x"), CharacterLinkField("Spine", "spine")}),
        // By position: the tenth has no entry in the group.
        RyxField("NECK", {}, true, neck),
        RyxField("REFERENCE", {}, true, {RyxField("NAME", {Text('S', "ref")}), RyxField("SOFFSETY", {Real('D', 3)})}),
    };
    // The same body goes in as a "CHARACTER" record in version 5 and as the block of a
    // "Constraint" object in version 6, and both must give the same links.
    for (const int version : {5800, 6000})
    {
        SCOPED_TRACE(version);
        if (version == 5800)
            ReadFields({RyxField("CHARACTER", {}, true, body)}, version);
        else
            ReadFields(Doc6({"Constraint"}, {Doc6Object("Constraint", "Constraint::A", "Character", body)}, {}), version);
        ASSERT_EQ(scene->GetCharacterCount(), 1);
        EXPECT_EQ(TemplateOf(0, eCharacterHips), "hips");
        EXPECT_EQ(TemplateOf(0, eCharacterSpine), "spine");
        EXPECT_EQ(TemplateOf(0, eCharacterSpine2), "spine2");
        // Counts on the nine neck ids following each other in the enumeration. That Neck1 is "n0"
        // also shows that the two "Neck1" links of the SPINE and BASE groups did not reach it.
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(TemplateOf(0, eCharacterNeck1 + i), "n" + std::to_string(i));
        std::vector<std::string> lines = CharacterLinkLines(*Character(0), true);
        // Thirteen links: Hips, Spine and Spine2, the nine of the neck, and the reference.
        EXPECT_EQ(lines.size(), 13u) << "nothing else is linked";
        // The reference is link 67, has no node, and takes its name straight from its group
        // without a LINK. SOFFSETY sets the Y scale to 3 while the scales not given stay at 1.
        EXPECT_NE(std::find(lines.begin(), lines.end(), "67 - 'ref' 0,0,0 0,0,0 1,3,1"), lines.end());
        FileSeed(version == 5800 ? "_bad_link_names_v5" : "_bad_link_names_v6");
    }
}

TEST_F(RyxCharacterTest, FilterSetsTakeOldOffsetsAndSkipUnknownParameters)
{
    // The name is asked of the filter set, so the test always has a parameter that exists at index
    // 0 and whose default mode it can compare with.
    const char* first = YRyxFilterSet::GetParameterName(0);
    // Four cases: an old offset with VALUE0 to VALUE2, which become its X, Y and Z parameters; an
    // old offset with a single VALUE, which goes to all three; a name nobody knows, which must not
    // disturb the ones after it; and a current parameter with a mode out of range.
    ReadFields({RyxField("CHARACTER", {}, true,
                         {RyxField("FILTERSET", {}, true,
                                   {CharacterParam("HipsTOffset", {RyxField("VALUE0", {Real('D', 1)}),
                                                                   RyxField("VALUE1", {Real('D', 2)}),
                                                                   RyxField("VALUE2", {Real('D', 3)})}),
                                    CharacterParam("ChestTOffset", {RyxField("VALUE", {Real('D', 5)})}),
                                    CharacterParam("NoSuchParameter", {RyxField("VALUE0", {Real('D', 9)})}),
                                    CharacterParam(first, {RyxField("MODE", {Int('I', 99)}),
                                                           RyxField("VALUE0", {Real('D', 0.5)})})})})},
               5800);
    ASSERT_EQ(scene->GetCharacterCount(), 1);
    const YRyxFilterSet& filterSet = Character(0)->GetFilterSet();
    auto value = [&](const char* name) { return filterSet.GetParameterValue(YRyxFilterSet::GetParameterIndex(name)); };
    EXPECT_EQ(value("HipsTOffsetX"), 1);
    EXPECT_EQ(value("HipsTOffsetY"), 2);
    EXPECT_EQ(value("HipsTOffsetZ"), 3);
    for (const char* name : {"ChestTOffsetX", "ChestTOffsetY", "ChestTOffsetZ"})
        EXPECT_EQ(value(name), 5) << name;
    // The value of the parameter is kept although its mode is refused: a bad MODE costs the mode
    // alone, which stays at its default.
    EXPECT_EQ(value(first), 0.5);
    EXPECT_EQ(filterSet.GetParameterMode(0), YRyxFilterSet::GetParameterDefaultMode(0)) << "a mode out of range";
}

TEST_F(RyxCharacterTest, UnnamedCharactersAndInputsResolvedOnceAllExist)
{
    auto character = [](std::vector<RyxField> fields) { return RyxField("CHARACTER", {}, true, std::move(fields)); };
    // The type says which kind of input is meant and the second field gives its index: here 1 goes
    // with "CHARACTERINDEX" and 0 with "ACTORINDEX".
    auto input = [](int type, const char* field, int index)
    { return std::vector<RyxField>{RyxField("INPUTOUTPUTTYPE", {Int('I', type)}), RyxField(field, {Int('I', index)})}; };
    std::vector<RyxField> third = input(1, "CHARACTERINDEX", 0);
    third.insert(third.begin(), RyxField("CONSTRAINT", {Text('S', "Third")}));
    // Record 0 names character 2 and record 2 names character 0, so neither reading order would
    // find both while the records are still being read. Record 1 names an index that does not
    // exist, record 3 an actor the scene does not have, and the last record has no block.
    ReadFields({character(input(1, "CHARACTERINDEX", 2)), character(input(1, "CHARACTERINDEX", 7)), character(third),
                character(input(0, "ACTORINDEX", 0)), RyxField("CHARACTER", {})},
               5800);
    ASSERT_EQ(scene->GetCharacterCount(), 4) << "a record without a block makes none";
    EXPECT_STREQ(Character(0)->GetName(), "Constraint::Character");
    EXPECT_STREQ(Character(1)->GetName(), "Constraint::Character1");
    EXPECT_STREQ(Character(2)->GetName(), "Constraint::Third");
    // The number counts the unnamed characters and not the position: the fourth record becomes
    // Character2, since "Third" has a name of its own.
    EXPECT_STREQ(Character(3)->GetName(), "Constraint::Character2");
    EXPECT_EQ(Character(0)->GetInputObject(), Character(2)) << "a forward reference";
    EXPECT_EQ(Character(2)->GetInputObject(), Character(0));
    // The input type is kept even where no object is found for the index, so the type alone does
    // not tell that GetInputObject gives a character.
    EXPECT_EQ(Character(1)->GetInputType(), eCharacterInputCharacter);
    EXPECT_EQ(Character(1)->GetInputObject(), nullptr) << "an index past the characters";
    EXPECT_EQ(Character(3)->GetInputType(), eCharacterInputActor);
    EXPECT_EQ(Character(3)->GetInputObject(), nullptr);
}

TEST_F(RyxCharacterTest, ControlSetsNameModelsReadBefore)
{
    // Both nodes belong to the manager and are never added to the scene. The reader can find them
    // only through Know.
    YRyxNode* hips = manager->CreateYRyxNode("hips");
    YRyxNode* aux = manager->CreateYRyxNode("aux");
    auto effector = [](const char* name, const char* model, std::vector<RyxField> flags = {})
    {
        // Both inserts go to the front, so the later one comes first: the record reads NAME,
        // MODEL, then the flags.
        flags.insert(flags.begin(), RyxField("MODEL", {Text('S', model)}));
        flags.insert(flags.begin(), RyxField("NAME", {Text('S', name)}));
        return RyxField("LINK", {}, true, std::move(flags));
    };
    const std::vector<RyxField> main = {RyxField(
        "CHARACTER", {}, true,
        {RyxField("BASE", {}, true,
                  {RyxField("LINK", {Text('S', "Hips")}, true,
                            {RyxField("MODEL", {Text('S', "Model::hips")}), RyxField("NAME", {Text('S', "t")})}),
                   RyxField("LINK", {Text('S', "Head")}, true, {RyxField("MODEL", {Text('S', "Model::gone")})})}),
         RyxField("PT_CONTROLSET", {}, true,
                  {RyxField("TYPE", {Int('I', 5)}), RyxField("LOCK_PICK", {Int('I', 1)}),
                   RyxField("REFERENCE", {}, true, {RyxField("NAME", {Text('S', "ref")})}),
                   RyxField("BASE", {}, true,
                            {RyxField("LINK", {Text('S', "")}, true, {RyxField("MODEL", {Text('S', "hips")})}),
                             RyxField("LINK", {Text('S', "")}, true, {RyxField("MODEL", {Text('S', "gone")})})}),
                   RyxField("EFFECTOR", {}, true,
                            {effector("HipsEffector", "Model::hips",
                                      {RyxField("SHOW", {Int('I', 0)}), RyxField("RACTIVE", {Int('I', 1)})}),
                             effector("NoSuchEffector", "Model::hips"), effector("HeadEffector", "Model::gone")}),
                   RyxField("EFFECTOR_AUX1", {}, true,
                            {effector("LeftAnkleEffector", "Model::aux"), effector("Unknown", "Model::aux")})})})};
    ryxtest::WriteRyx(Path("doc.ryx"), false, 5800, [&](YRyx& file) { ryxtest::WriteDocument(file, main); });
    // The step is run on its own and not through ReadFields, as a whole import would offer no
    // chance to make the models known beforehand.
    CharacterStepReader reader(*manager, *importer);
    ASSERT_TRUE(reader.Open(Path("doc.ryx")));
    reader.Know(hips);
    reader.Know(aux);
    EXPECT_TRUE(reader.Characters(*scene));
    ASSERT_EQ(scene->GetCharacterCount(), 1);
    // A model not read leaves the link without node; a link without node and name is not set.
    EXPECT_EQ(CharacterLinkLines(*Character(0), true),
              (std::vector<std::string>{"0 Model::hips 't' 0,0,0 0,0,0 1,1,1"}));
    // Three things are absent on purpose: the second unnamed link and "HeadEffector", whose model
    // "gone" is unknown, and the effectors with unknown names, even though their models exist. The
    // plain "hips" finds the same node as "Model::hips".
    EXPECT_EQ(ControlSetLines(Character(0)->GetControlSet(), true),
              (std::vector<std::string>{"type 5 locks 01", "link 0 Model::hips ''", "link 67 - 'ref'",
                                        "effector 0 Model::hips 00100", "aux 1 Model::aux"}));
}

// A listener of a linked node that has the scene destroy the character being read at the first
// connection notification.
class CharacterReadSaboteur : public YPlug
{
public:
    int PlugNotify(YPlugCallstack*, yPlugAction, YPlug*, int, YPlug*, yConnectionType, YPlug*) override
    {
        // The pointer is cleared before the character is destroyed, so notifications set off by
        // the destruction itself find it null and do nothing. Notifications that arrive while the
        // scene has no character do not use up the one shot.
        if (scene != nullptr && scene->GetCharacterCount() > 0) std::exchange(scene, nullptr)->DestroyCharacter(0);
        return 1;
    }
    // Not owned. Set by the test to arm the listener, and null again once it has struck.
    YRyxScene* scene = nullptr;
};

TEST_F(RyxCharacterTest, ACharacterDestroyedByACallOutIsNotTouchedAgain)
{
    YRyxNode* hips = manager->CreateYRyxNode("hips");
    auto character = [](const char* name, int input)
    {
        return RyxField("CHARACTER", {}, true,
                        {RyxField("CONSTRAINT", {Text('S', name)}), RyxField("INPUTOUTPUTTYPE", {Int('I', 1)}),
                         RyxField("CHARACTERINDEX", {Int('I', input)}),
                         RyxField("BASE", {}, true,
                                  {RyxField("LINK", {Text('S', "Hips")}, true,
                                            {RyxField("MODEL", {Text('S', "Model::hips")})})})});
    };
    // Each character names the other as its input, so the step that resolves inputs meets an index
    // whose character is gone. Both link the same node, but the listener is spent after the first.
    const std::vector<RyxField> main = {character("First", 1), character("Second", 0)};
    ryxtest::WriteRyx(Path("doc.ryx"), false, 5800, [&](YRyx& file) { ryxtest::WriteDocument(file, main); });
    auto* saboteur = new CharacterReadSaboteur;
    saboteur->scene = scene;
    hips->GetPropertyHandler()->RegisterNotify(saboteur);
    {
        // The reader lives in a block of its own, so its destruction, too, happens before the
        // checks and before the listener is taken away.
        CharacterStepReader reader(*manager, *importer);
        ASSERT_TRUE(reader.Open(Path("doc.ryx")));
        reader.Know(hips);
        EXPECT_TRUE(reader.Characters(*scene));
    }
    // Shows that the destruction did happen during the read, so that the character left over below
    // is the result of it.
    EXPECT_EQ(saboteur->scene, nullptr) << "the call-out came";
    ASSERT_EQ(scene->GetCharacterCount(), 1);
    EXPECT_STREQ(Character(0)->GetName(), "Constraint::Second");
    // The listener is taken off the node before it is destroyed; otherwise the node would still
    // hold a plug that no longer exists.
    hips->GetPropertyHandler()->RemoveNotify(saboteur);
    saboteur->Destroy(0);
}

TEST_F(RyxCharacterTest, PoseEntriesAreBoundedByTheFieldsAndKeptOncePerNode)
{
    // The largest 32-bit signed integer, as a count that no file could back with entries. A reader
    // that reserved or looped by it would run out of memory or time.
    const int most = 2147483647;
    // "three" announces 3 entries and has 2, "one" announces 1 and has 2, and "huge" lists "c"
    // twice. The smaller of count and fields decides: a and b are kept in the first, a alone in
    // the second, and the first "c" with d in the third. The type "SomePose" is unknown and makes
    // no pose.
    ReadFields(Doc6({"Pose"},
                    {CharacterPoseObject("three", "RestPose", 3, {CharacterPoseNode("a", 1, 1), CharacterPoseNode("b", 2, 0)}),
                     CharacterPoseObject("one", "RestPose", 1, {CharacterPoseNode("a", 1, 1), CharacterPoseNode("b", 2, 1)}),
                     CharacterPoseObject("huge", "BindPose", most,
                                         {CharacterPoseNode("c", 3, 1), CharacterPoseNode("c", 3, 0),
                                          CharacterPoseNode("d", 4, 0)}),
                     // Another matrix for "c" in a bind pose of the manager: that entry is lost.
                     CharacterPoseObject("clash", "BindPose", 2, {CharacterPoseNode("c", 9, 0), CharacterPoseNode("e", 5, 0)}),
                     CharacterPoseObject("odd", "SomePose", 1, {CharacterPoseNode("f", 1, 0)})},
                    {}),
               6000);
    FileSeed("_bad_pose_node_count");
    std::vector<std::string> lines;
    for (int i = 0; i < scene->GetPoseCount(); ++i)
    {
        YRyxPose* pose = scene->GetPose(i);
        std::string line = std::string(pose->GetName()) + ":";
        // An entry reads as name, local flag, "@" and the x translation, so "a1@1" is node a,
        // local, with x = 1. Entry "c" of "huge" is written with Local 1 and must come back as
        // c0@3.
        for (int e = 0; e < pose->GetCount(); ++e)
            line += " " + std::string(pose->GetNodeName(e).ToChars()) + std::to_string(pose->IsLocalMatrix(e)) + "@" +
                    std::to_string(int(pose->GetMatrix(e).Get(3, 0)));
        lines.push_back(line);
    }
    // A bind pose takes no "Local".
    EXPECT_EQ(lines, (std::vector<std::string>{"Pose::three: a1@1 b0@2", "Pose::one: a1@1", "Pose::huge: c0@3 d0@4",
                                               "Pose::clash: e0@5"}));
}

// A pose's document: the model "hips" and the character "PoseCharacter" linking it as its hips.
std::vector<RyxField> PoseDocumentWithHips()
{
    // The link comes from two places: the LINK record gives the template name "tpl", and the "OP"
    // connection to the property "HipsLink" gives the node. The connection from "Model::hips" to
    // "Model::Scene" puts the node under the root of the pose's scene.
    return Doc6({"Model", "Constraint"},
                {Doc6Model("hips"), Doc6Object("Constraint", "Constraint::PoseCharacter", "Character",
                                               {RyxField("BASE", {}, true, {CharacterLinkField("Hips", "tpl")})})},
                {Doc6Connect("OO", "Model::hips", "Model::Scene"),
                 RyxField("Connect", {Text('S', "OP"), Text('S', "Model::hips"), Text('S', "Constraint::PoseCharacter"),
                                      Text('S', "HipsLink")})});
}

TEST_F(RyxCharacterTest, CharacterPoseHoldsItsNodesAndCharacterInItsOwnScene)
{
    const std::vector<RyxField> inside = PoseDocumentWithHips();
    ReadFields(Doc6({"Model", "Pose"}, {Doc6Model("outer"), CharacterPoseDocument("Stance", inside)},
                    {Doc6Connect("OO", "Model::outer", "Model::Scene")}),
               6000);
    // The outer scene keeps just its own model: neither the model nor the character of the nested
    // document may leak into it.
    EXPECT_EQ(Outline(*scene).size(), 1u);
    EXPECT_EQ(scene->GetRootNode()->FindChild("Model::hips", true), nullptr);
    EXPECT_EQ(scene->GetCharacterCount(), 0);
    ASSERT_EQ(scene->GetCharacterPoseCount(), 1);
    YRyxCharacterPose* pose = scene->GetCharacterPose(0);
    EXPECT_STREQ(pose->GetName(), "Pose::Stance");
    YRyxNode* hips = pose->GetRootNode()->FindChild("Model::hips", true);
    ASSERT_NE(hips, nullptr);
    ASSERT_EQ(pose->GetScene()->GetCharacterCount(), 1);
    EXPECT_EQ(CharacterLinkLines(*pose->GetCharacter(), true),
              (std::vector<std::string>{"0 Model::hips 'tpl' 0,0,0 0,0,0 1,1,1"}));
}

// A pose's private scene as a read leaves it: its settings, producer cameras (their default take
// left unbuilt or not), switcher, nodes and characters.
std::string PoseSceneState(const YRyxScene& scene)
{
    // Two scenes are compared by this text alone, so a setting that is not written here can differ
    // without a test noticing.
    std::ostringstream out;
    YRyxGlobalCameraSettings* cameras = scene.GetGlobalCameraSettings();
    out << "default " << cameras->GetDefaultCamera() << " ambient " << scene.GetGlobalLightSettings()->GetAmbientColor().mRed
        << " time " << int(scene.GetGlobalTimeSettings()->GetTimeMode()) << "\n";
    for (int i = 0; i < YRyxGlobalCameraSettings::eProducerCount; ++i)
    {
        const auto which = YRyxGlobalCameraSettings::EProducer(i);
        YRyxCamera* camera = cameras->GetCameraProducer(which);
        YRyxNode* node = cameras->GetCameraProducerNode(which);
        const YRyxVector4 position = camera->GetPosition();
        out << node->GetName() << " built " << node->GetDefaultTakeNode()->IsTreeBuilt() << " at " << position[0]
            << "," << position[1] << "," << position[2] << " up " << camera->GetUpVector()[2] << " roll "
            << camera->GetRoll() << " turn " << camera->GetTurnTable() << " planes " << camera->GetNearPlane() << ","
            << camera->GetFarPlane() << " angle " << camera->GetAngleOfView() << " projection "
            << int(camera->GetProjectionType()) << " film " << int(camera->GetApertureFormat()) << " "
            << camera->GetApertureWidth() << " frame " << camera->GetFrameColor().mRed << "\n";
        // Read after the values: reading a curve builds the tree.
        out << " curves " << camera->GetDefaultRoll() << "," << camera->GetDefaultFieldOfView() << ","
            << camera->GetDefaultBackgroundColor().mRed << " callbacks " << node->GetDefaultTakeCallbackCount()
            << "\n";
    }
    // A scene may have no switcher, which is written as "-" and thus still compared.
    const YRyxNode* switcher = scene.GetCameraSwitcher();
    out << "switcher " << (switcher ? switcher->GetName() : "-") << " takes " << scene.GetRootNode()->GetTakeNodeCount()
        << " children " << scene.GetRootNode()->GetChildCount(false) << " characters " << scene.GetCharacterCount()
        << "\n";
    for (int i = 0; i < scene.GetCharacterCount(); ++i)
        out << scene.GetCharacter(i)->GetName() << "\n";
    return out.str();
}

// A pose read is made without the character and the clear that the read's own clear undoes: it
// ends as a pose made whole and cleared, then read into.
TEST_F(RyxCharacterTest, APoseReadEndsAsAPoseMadeWholeThenRead)
{
    const std::vector<RyxField> inside = PoseDocumentWithHips();
    const std::vector<RyxField> empty = Doc6({"Model"}, {Doc6Model("hips")}, {Doc6Connect("OO", "Model::hips", "Model::Scene")});
    // With and without a character in the nested document. The second case shows that the read
    // does not leave behind a character the file does not have.
    for (const bool withCharacter : {true, false})
    {
        SCOPED_TRACE(withCharacter);
        ReadFields(Doc6({"Model", "Pose"}, {Doc6Model("outer"), CharacterPoseDocument("Stance", withCharacter ? inside : empty)},
                        {Doc6Connect("OO", "Model::outer", "Model::Scene")}),
                   6000);
        ASSERT_EQ(scene->GetCharacterPoseCount(), 1);
        // Kept as text, since the read of the next turn replaces the content of the scene it came
        // from.
        const std::string read = PoseSceneState(*scene->GetCharacterPose(0)->GetScene());

        // The same pose made whole, then cleared as the read clears it and given the file's model and
        // character (their contents are pinned above).
        YRyxScene* other = manager->CreateYRyxScene();
        YRyxCharacterPose* made = other->GetCharacterPose(other->CreateCharacterPose("Stance"));
        ASSERT_NE(made->GetCharacter(), nullptr);
        YRyxScene* own = made->GetScene();
        // Takes away the character the pose was made with, which is why it is created again below
        // when the document has one. Without this call the case without a character would have one
        // too many.
        own->Clear();
        YRyxNode* hips = manager->CreateYRyxNode("Model::hips");
        // Does by hand what the document's connection to "Model::Scene" does on a read.
        own->GetRootNode()->AddChild(hips);
        if (withCharacter) own->CreateCharacter("PoseCharacter");
        EXPECT_EQ(read, PoseSceneState(*own));
        manager->DestroyYRyxScene(other, true);
    }
}

TEST_F(RyxCharacterTest, CharacterPosesNestOnlySoDeep)
{
    // Each level deeper than the limit fails as a failed nested read does: that pose goes, and
    // the read around it goes on.
    WriteFlatAscii(6000, CharacterNestedPoses(100, true));
    std::string failure;
    EXPECT_TRUE(ImportScene(*manager, *scene, Path("doc.ryx"), "", &failure)) << failure;
    // Has to stay ahead of the next WriteFlatAscii, which replaces "doc.ryx" with the version 5
    // text.
    FileSeed("_bad_pose_scene_nested_v6");
    // The outermost document came through with its own model although a pose far inside it was
    // refused.
    EXPECT_NE(scene->GetRootNode()->FindChild("level"), nullptr);
    // The file nests 100 poses, so this holds only while the limit does not go past 100; a higher
    // limit needs a deeper file.
    EXPECT_EQ(CharacterPoseChain(*scene), YRyxReaderRyx::kMaxCharacterPoseNesting);
    EXPECT_NE(scene->GetCharacterPose(0)->GetRootNode()->FindChild("level"), nullptr) << "a level read";

    WriteFlatAscii(5800, CharacterNestedPoses(100, false));
    FileSeed("_bad_pose_scene_nested_v5");
    // A scene of its own, because the fixture's scene still holds the chain read from version 6.
    YRyxScene* poses = manager->CreateYRyxScene();
    {
        CharacterStepReader reader(*manager, *importer);
        ASSERT_TRUE(reader.Open(Path("doc.ryx")));
        reader.Poses(*poses);
    }
    // Less strict than for version 6: at least one level has to arrive, and the limit must not be
    // passed.
    EXPECT_GE(CharacterPoseChain(*poses), 1);
    EXPECT_LE(CharacterPoseChain(*poses), YRyxReaderRyx::kMaxCharacterPoseNesting);
    manager->DestroyYRyxScene(poses, true);
}

TEST_F(RyxCharacterTest, Version5CharacterPosesAreNestedDocuments)
{
    const int index = scene->CreateCharacterPose("Stance");
    YRyxCharacterPose* pose = scene->GetCharacterPose(index);
    ASSERT_NE(pose, nullptr);
    ASSERT_TRUE(pose->GetCharacter()->SetCharacterLink(eCharacterHead, CharacterLinkOf(2, "head")));
    // An ordinary pose beside the character pose, so that both record kinds stand in the section
    // and the reader has to tell them apart.
    YRyxPose* bind = manager->CreateYRyxPose("bind", true);
    ASSERT_GE(bind->Add("Model::a", YRyxMatrix()), 0);
    ASSERT_TRUE(scene->AddPose(bind));
    for (const bool binary : {false, true})
    {
        SCOPED_TRACE(binary);
        {
            // The writer is closed and gone at the end of this block, before the file is read
            // back.
            PoseStepWriter writer(*manager, *exporter);
            writer.SetExportMode(binary ? 1 : 0);
            ASSERT_TRUE(writer.FileCreate(Path("poses.ryx").c_str()));
            EXPECT_TRUE(writer.Write(*scene, options));
            EXPECT_TRUE(writer.FileClose());
        }
        const Bytes bytes = ryxtest::ReadBytes(Path("poses.ryx"));
        // The nested document: the pose's character and its constraint, no takes or settings.
        EXPECT_EQ(ryxtest::Count(bytes, "PT_CONTROLSET"), 1u);
        EXPECT_EQ(ryxtest::Count(bytes, "Constraints"), 1u);
        EXPECT_EQ(ryxtest::Count(bytes, "Summary"), binary ? 1u : 0u) << "the outer document's only";

        YRyxScene* read = manager->CreateYRyxScene();
        {
            CharacterStepReader reader(*manager, *importer);
            ASSERT_TRUE(reader.Open(Path("poses.ryx")));
            reader.Poses(*read);
        }
        // The nested character belongs to the pose's own scene and must not appear in the scene
        // being read.
        EXPECT_EQ(read->GetCharacterCount(), 0);
        EXPECT_EQ(read->GetPoseCount(), 1) << "read once";
        ASSERT_EQ(read->GetCharacterPoseCount(), 1);
        YRyxCharacterPose* back = read->GetCharacterPose(0);
        EXPECT_STREQ(back->GetName(), "Pose::Stance");
        ASSERT_EQ(back->GetScene()->GetCharacterCount(), 1);
        EXPECT_STREQ(back->GetCharacter()->GetName(), "Constraint::PoseCharacter");
        EXPECT_EQ(CharacterLinkLines(*back->GetCharacter(), true), CharacterLinkLines(*pose->GetCharacter(), true));
        manager->DestroyYRyxScene(read, true);
    }
}

TEST_F(RyxCharacterTest, LinksToNodesOutsideTheSceneKeepTheirTemplateName)
{
    // Made by the manager but never added under the scene's root, so an export of the scene does
    // not write it as an object.
    YRyxNode* outside = manager->CreateYRyxNode("outside");
    YRyxNode* inside = AddNode(*manager, scene->GetRootNode(), "inside");
    YRyxCharacter* character = AddCharacter(*scene, "C");
    // Three cases: a node outside with a template name, a node outside without one, and a node
    // inside without one. The control set link below is a fourth, outside and without a name.
    ASSERT_TRUE(character->SetCharacterLink(eCharacterHips, CharacterLinkOf(1, "named", outside)));
    ASSERT_TRUE(character->SetCharacterLink(eCharacterHead, CharacterLinkOf(2, "", outside)));
    ASSERT_TRUE(character->SetCharacterLink(eCharacterNeck, CharacterLinkOf(3, "", inside)));
    ASSERT_TRUE(character->GetControlSet().SetControlSetLink(eCharacterHips, {outside, ""}));

    const std::string v5 = Exported(*scene, YRyxExporter::eRyx5Ascii);
    EXPECT_EQ(ryxtest::Count(Bytes(v5.begin(), v5.end()), "\"Model::outside\""), 1u) << "the named link only";
    const std::string v6 = Exported(*scene, YRyxExporter::eRyxAscii);
    EXPECT_NE(v6.find("\"named\""), std::string::npos);
    YRyxScene* read = manager->CreateYRyxScene();
    ASSERT_TRUE(ImportScene(*manager, *read, Path("out.ryx"), ""));
    ASSERT_EQ(read->GetCharacterCount(), 1);
    // The hips link loses its node but keeps its name and offsets, the head link had nothing else
    // and is gone, and the neck link (19) keeps its node. The number given to CharacterLinkOf
    // shows in the offsets: 3 gives the translation 3,-3,0.5, the rotation 30,0,-90 and the scale
    // 4,2,0.25.
    EXPECT_EQ(CharacterLinkLines(*read->GetCharacter(0), true),
              (std::vector<std::string>{"0 - 'named' 1,-1,0.5 10,0,-90 2,2,0.25",
                                        "19 Model::inside '' 3,-3,0.5 30,0,-90 4,2,0.25"}));
    manager->DestroyYRyxScene(read, true);
}

TEST_F(RyxCharacterTest, ConstraintsListTheCharactersOfVersion5)
{
    std::string text = Exported(*scene, YRyxExporter::eRyx5Ascii);
    EXPECT_EQ(text.find("Constraints"), std::string::npos) << "no character, no section";
    AddCharacter(*scene, "One");
    AddCharacter(*scene, "Two");
    text = Exported(*scene, YRyxExporter::eRyx5Ascii);
    const Bytes bytes(text.begin(), text.end());
    EXPECT_EQ(ryxtest::Count(bytes, "Constraints:"), 1u);
    EXPECT_EQ(ryxtest::Count(bytes, "Group: \"Constraint Group\""), 1u);
    // One entry for each of the two characters. The opening quote and prefix in the pattern keep
    // the section's name and its group from being counted.
    EXPECT_EQ(ryxtest::Count(bytes, "Constraint: \"Constraint::"), 2u);
    EXPECT_NE(text.find("Version: 4\n"), std::string::npos) << "the double 4.0";
    EXPECT_EQ(ryxtest::Count(bytes, "Description: \"Character\""), 2u);
    // The read options count them.
    ASSERT_TRUE(importer->Initialize(Path("out.ryx").c_str()));
    auto* read = dynamic_cast<YStreamOptionsRyx*>(importer->GetImportOptions());
    ASSERT_NE(read, nullptr);
    // The two characters are counted under both headings, as constraints and as characters.
    EXPECT_EQ(read->GetContentCount(YStreamOptionsRyx::eConstraintCount), 2);
    EXPECT_EQ(read->GetContentCount(YStreamOptionsRyx::eCharacterCount), 2);
    importer->ReleaseImportOptions(read);
}

TEST_F(RyxCharacterTest, CharacterContentNeedsItsOption)
{
    YRyxCharacter* character = AddCharacter(*scene, "C");
    YRyxNode* hips = AddNode(*manager, scene->GetRootNode(), "hips");
    ASSERT_TRUE(character->SetCharacterLink(eCharacterHips, CharacterLinkOf(1, "", hips)));
    scene->CreateControlSetPlug("Plug");
    // The scene has a character, a linked node and a control set plug, so with this option on
    // there would be content to write for what is searched below.
    options->SetOption(YStreamOptionsRyx::eCharacters, false);
    for (const int row : {YRyxExporter::eRyxAscii, YRyxExporter::eRyx5Ascii})
    {
        ASSERT_TRUE(exporter->Initialize(Path("off.ryx").c_str()));
        exporter->SetFileFormat(row);
        ASSERT_TRUE(exporter->Export(*scene, options));
        const Bytes bytes = ryxtest::ReadBytes(Path("off.ryx"));
        // The search is for plain pieces of text: "Constraint" also covers the "Constraints"
        // section, and "HipsLink" a connection left over from the link to the node, which is
        // itself still exported.
        for (const char* absent : {"ControlSetPlug", "Constraint", "CHARACTER", "HipsLink"})
            EXPECT_EQ(ryxtest::Count(bytes, absent), 0u) << row << " " << absent;
    }
}

} // namespace
