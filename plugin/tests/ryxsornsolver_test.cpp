// The character-solver bridge with the stand-in's solver on and off: two host characters into the
// export's scene and back into the host, with the solver's addresses, offsets in radians, and names
// from files that stay one argument.
#include "plugin/QELExpImp.h"
#include "plugin/ryxsornexport.h"
#include "plugin/ryxsornsdkmanager.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/sornutility.h"
#include "plugin/tests/ryxsorntest.h"
#include "character/yryxcharacter.h"
#include "io/yryximporter.h"
#include "ryxformat/yryxformatregistration.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "sornapi/hscenefile.h"

#include <algorithm>
#include <iterator>
#include <set>

using namespace ryxsdk_600;

namespace
{
// Drives the character hooks between a small host scene and an SDK scene, then checks both the
// characters that arrive and the commands that were run. The fixture loads this text into the host
// and builds SDK nodes for rig and arm but none for ghost, so one host node has no counterpart. A
// test puts characters on one side, calls a hook or a whole export, and reads the other side.
// Tests that move characters switch the solver on before their first QEL command, and several
// clear the command record so that only the step under test is left in it.
const char kSolverScene[] = "node transform rig\n"
                            "node joint arm -parent |rig\n"
                            "node transform ghost\n";

// The solver's address of a body part, as the host's commands take it.
std::string SolverPart(int id)
{
    int group = 0;
    int index = 0;
    // Body part 67 has no group lookup here: it keeps address 0/0, the one the tests read back as
    // the reference.
    if (id != 67)
    {
        EXPECT_TRUE(YRyxCharacter::GetCharacterGroupIndexByElement(id, &group, &index)) << id;
        // Groups move up by one to leave group 0 to body part 67. An element the SDK places in
        // group 0 at index 0 becomes " -lti 1 -li 0", which stays distinct from the reference's "
        // -lti 0 -li 0".
        ++group;
    }
    return " -lti " + std::to_string(group) + " -li " + std::to_string(index);
}
} // namespace

// Holds the SDK side of each test. The manager is a member, so it exists before SetUp asks it for
// the scene and nodes; the pointers are raw and come from it.
class RyxSornSolverTest : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        std::string error;
        ASSERT_TRUE(HSceneFile::load(kSolverScene, error)) << error;
        m_scene = m_manager.CreateYRyxScene();
        m_rig = m_manager.CreateYRyxNode("rig");
        m_arm = m_manager.CreateYRyxNode("arm");
        ASSERT_TRUE(m_scene->GetRootNode()->AddChild(m_rig));
        ASSERT_TRUE(m_rig->AddChild(m_arm));
    }
    // Uses EXPECT because a fatal ASSERT works only in functions returning void. A failed command
    // therefore marks the test failed, and the caller still gets a string to compare.
    static std::string Ask(const std::string& command)
    {
        HStringArray result;
        EXPECT_TRUE(SornRunCommand(command, result)) << command;
        return SornFirstResult(result);
    }
    // Counts what is in the record since it was last cleared, by the case-sensitive prefix "QEL",
    // so a test must clear the record first to count one step alone.
    static int SolverCommandsRun()
    {
        const std::vector<std::string> all = commands();
        return int(std::count_if(all.begin(), all.end(), [](const std::string& c) { return c.starts_with("QEL"); }));
    }

    RyxSornSdkManager m_manager{RyxSornSdkManager::eExport};
    YRyxScene* m_scene = nullptr;
    YRyxNode* m_rig = nullptr;
    YRyxNode* m_arm = nullptr;
};

// With the solver off, the post hooks return false and change neither side: the SDK scene keeps
// its one character and the host gets none. The pre hooks still return true.
TEST_F(RyxSornSolverTest, WithoutTheSolverNothingHappens)
{
    m_scene->CreateCharacter("hero");
    host().record().clear();
    EXPECT_FALSE(ProcedureExist("QELCreateCharacter"));
    EXPECT_FALSE(RYXCharacterPostSave(m_scene));
    EXPECT_EQ(m_scene->GetCharacterCount(), 1);
    EXPECT_FALSE(RYXCharacterPostLoad(m_scene));
    EXPECT_TRUE(host().scene().characters().empty());
    // Counted before the two pre hooks are called, so it covers the existence check and the post
    // hooks only.
    EXPECT_EQ(SolverCommandsRun(), 0);
    EXPECT_TRUE(RYXCharacterPreSave(m_scene));
    EXPECT_TRUE(RYXCharacterPreLoad(m_scene));
}

// Sends two host characters to the SDK scene, edits one link there, then empties the host and
// loads them back. The character order must hold both ways, because index 0 is taken as hero and 1
// as villain throughout.
TEST_F(RyxSornSolverTest, TwoCharactersOutAndBack)
{
    host().setSolver(true);
    EXPECT_TRUE(ProcedureExist("QELCreateCharacter"));
    EXPECT_FALSE(ProcedureExist("QELNoSuchCommand"));
    const int hips = 1;
    const int hand = 12;
    ASSERT_TRUE(SornRunCommand("QELCreateCharacter hero"));
    ASSERT_TRUE(SornRunCommand("QELCreateCharacter villain"));
    ASSERT_TRUE(SornRunCommand("QELSetCharacterNodeLink -ci 0" + SolverPart(67) + " -nn rig"));
    ASSERT_TRUE(SornRunCommand("QELSetCharacterNodeLink -ci 0" + SolverPart(hips) + " -nn |rig|arm"));
    // ghost was not exported: no SDK node of that name, no link.
    ASSERT_TRUE(SornRunCommand("QELSetCharacterNodeLink -ci 1" + SolverPart(hand) + " -nn ghost"));
    ASSERT_TRUE(SornRunCommand("QELSetCharacterNodeLink -ci 1" + SolverPart(hips) + " -nn arm"));

    // Drops the set-up commands, so the search below can only find what the save itself asked.
    host().record().clear();
    std::vector<std::string> notSaved;
    ASSERT_TRUE(RYXCharacterPostSave(m_scene, &notSaved));
    ASSERT_EQ(m_scene->GetCharacterCount(), 2);
    const std::vector<std::string> asked = commands();
    // The comparison is of whole strings, so the two spaces before -ci are part of what is
    // expected.
    EXPECT_NE(std::find(asked.begin(), asked.end(), "QELGetCharacterName  -ci 1"), asked.end());
    YRyxCharacter* hero = m_scene->GetCharacter(0);
    YRyxCharacter* villain = m_scene->GetCharacter(1);
    EXPECT_STREQ(hero->GetName(), "Constraint::hero");
    EXPECT_STREQ(villain->GetName(), "Constraint::villain");
    YRyxCharacterLink link;
    ASSERT_TRUE(hero->GetCharacterLink(67, &link));
    EXPECT_EQ(link.mNode, m_rig);
    ASSERT_TRUE(hero->GetCharacterLink(hips, &link));
    EXPECT_EQ(link.mNode, m_arm);
    EXPECT_FALSE(villain->GetCharacterLink(hand, &link));
    ASSERT_TRUE(villain->GetCharacterLink(hips, &link));
    EXPECT_EQ(link.mNode, m_arm);
    // what the file does not get is said: the offsets of every character that links a node (the solver
    // answers none), and the link to a node not exported
    const std::string offsets = "the character solver gives no offsets of a link to read, so its ";
    const std::string none = "to the file without offsets (no translation or rotation, scaling 1), and an import links ";
    // Messages come in character order, a missing link ahead of the offsets. Villain was given two
    // links, but ghost's does not reach the file, so its text counts one ("link goes") where
    // hero's says "2 links go".
    EXPECT_EQ(notSaved,
              (std::vector<std::string>{"Character \"hero\": " + offsets + "2 links go " + none + "them so.",
                                        "Character \"villain\": its body part \"LeftArm\" links \"|ghost\", which is not "
                                        "exported; the file holds no link of that body part.",
                                        "Character \"villain\": " + offsets + "link goes " + none + "it so."}));

    // Back into a host without characters, with offsets on one link.
    hero->GetCharacterLink(hips, &link);
    link.mOffsetT = YRyxVector4(1.0, 2.0, 3.0, 1.0);
    // The SDK side holds degrees. The host is expected to hold radians after the load, while
    // translation and scaling pass unchanged.
    link.mOffsetR = YRyxVector4(90.0, 0.0, -45.0, 1.0);
    link.mOffsetS = YRyxVector4(2.0, 1.0, 0.5, 1.0);
    ASSERT_TRUE(hero->SetCharacterLink(hips, link));
    // The load adds characters after those already held, so the old two must go for the indices 0
    // and 1 below to mean the new ones.
    host().scene().characters().clear();
    host().record().clear();
    ASSERT_TRUE(RYXCharacterPostLoad(m_scene));
    const std::vector<HSolverCharacter>& made = host().scene().characters();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].name, "Constraint::hero") << "the full name, kind prefix included";
    EXPECT_TRUE(made[0].characterized && made[1].characterized);
    EXPECT_EQ(Ask("QELGetCharacterNodeLink -ci 0" + SolverPart(67)), "|rig");
    EXPECT_EQ(Ask("QELGetCharacterNodeLink -ci 0" + SolverPart(hips)), "|rig|arm");
    EXPECT_EQ(Ask("QELGetCharacterNodeLink -ci 1" + SolverPart(hand)), "");
    EXPECT_EQ(Ask("QELGetCharacterNodeLink -ci 1" + SolverPart(hips)), "|rig|arm");
    const HSolverLink& reference = made[0].links.at({0, 0});
    EXPECT_EQ(reference.rotate.x, 0.0) << "the reference keeps default offsets";
    EXPECT_EQ(reference.scale.y, 1.0);
    int group = 0;
    int index = 0;
    ASSERT_TRUE(YRyxCharacter::GetCharacterGroupIndexByElement(hips, &group, &index));
    // Needs the same shift by one as SolverPart, since the key is the host's address and not the
    // SDK's group.
    const HSolverLink& moved = made[0].links.at({group + 1, index});
    EXPECT_EQ(moved.translate.x, 1.0);
    EXPECT_EQ(moved.translate.z, 3.0);
    // 90 degrees times pi/180 is 1.5707963…, and the -45 on z gives -0.7853981….
    EXPECT_DOUBLE_EQ(moved.rotate.x, 1.5707963267948966);
    EXPECT_DOUBLE_EQ(moved.rotate.z, -0.7853981633974483);
    EXPECT_EQ(moved.scale.x, 2.0);
    EXPECT_EQ(moved.scale.z, 0.5);
    const std::vector<std::string> run = commands();
    EXPECT_NE(std::find(run.begin(), run.end(), "QELCharacterize  -ci 1 -keepTstance"), run.end());
}

// Creates one character for each hostile text the SDK accepts and expects the load to recreate
// each name exactly, with no host error and the target window still present.
TEST_F(RyxSornSolverTest, NamesFromFilesStayOneArgument)
{
    host().setSolver(true);
    MakeTargetWindow();
    std::vector<std::string> names;
    for (const std::string& hostile : HostileTexts())
    {
        const int made = m_scene->CreateCharacter(hostile.c_str());
        // A refused name is skipped before it is recorded, so names[i] and the host's character i
        // stay in step.
        if (made < 0) continue;
        YRyxCharacter* character = m_scene->GetCharacter(made);
        // The name is read back rather than taken from the input, because the SDK's form can
        // differ: "hero" reads as "Constraint::hero" elsewhere in these tests.
        names.push_back(character->GetName());
        YRyxCharacterLink link;
        link.mNode = m_arm;
        character->SetCharacterLink(67, link);
    }
    // Without this, a run in which every name was refused would pass with nothing compared.
    ASSERT_FALSE(names.empty());
    ASSERT_TRUE(RYXCharacterPostLoad(m_scene));
    EXPECT_TRUE(TargetWindowExists());
    const std::vector<HSolverCharacter>& made = host().scene().characters();
    ASSERT_EQ(made.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ(made[i].name, names[i]);
        EXPECT_EQ(made[i].links.size(), 1u) << names[i];
    }
    EXPECT_TRUE(host().record().errors().empty());
}

TEST_F(RyxSornSolverTest, TheExportCarriesTheHostCharactersIntoTheFile)
{
    YRyxFormat_Register();
    host().setSolver(true);
    ASSERT_TRUE(SornRunCommand("QELCreateCharacter hero"));
    ASSERT_TRUE(SornRunCommand("QELSetCharacterNodeLink -ci 0" + SolverPart(1) + " -nn |rig|arm"));
    RyxSornUserParams* params = RyxSornUserParams::Instance();
    // The parameters are a shared instance, so the old value is kept and put back after the export
    // for whatever runs next.
    const bool showUI = params->GetBoolParam(RyxSornUserParams::kExportShowUI);
    params->SetBoolParam(RyxSornUserParams::kExportShowUI, false);
    const std::string file = Path("hero.ryx");
    host().record().clear();
    {
        RyxSornExport exporter;
        // EXPECT rather than ASSERT: a fatal failure would return here and skip restoring the
        // parameter.
        EXPECT_TRUE(exporter.Export(file.c_str()));
    }
    params->SetBoolParam(RyxSornUserParams::kExportShowUI, showUI);
    // each link asked of the host once, for the file and for what it does not get
    const std::vector<std::string> asked = commands();
    std::vector<std::string> linkQueries;
    std::copy_if(asked.begin(), asked.end(), std::back_inserter(linkQueries),
                 [](const std::string& c) { return c.starts_with("QELGetCharacterNodeLink "); });
    // Guards the next check, which would hold for no queries at all (0 equals 0).
    EXPECT_FALSE(linkQueries.empty());
    // A set drops repeats, so equal sizes mean that no query ran twice; three queries with one
    // repeated would give 2 against 3.
    EXPECT_EQ(std::set<std::string>(linkQueries.begin(), linkQueries.end()).size(), linkQueries.size());

    RyxSornSdkManager manager(RyxSornSdkManager::eImport);
    YRyxScene* read = manager.CreateYRyxScene();
    YRyxImporter* importer = manager.CreateYRyxImporter();
    ASSERT_TRUE(importer->Initialize(file.c_str()));
    ASSERT_TRUE(importer->Import(*read));
    // The importer goes first; the scene was created by the manager and is still read below.
    manager.DestroyYRyxImporter(importer);
    ASSERT_EQ(read->GetCharacterCount(), 1);
    YRyxCharacterLink link;
    ASSERT_TRUE(read->GetCharacter(0)->GetCharacterLink(1, &link));
    ASSERT_NE(link.mNode, nullptr);
    EXPECT_STREQ(link.mNode->GetName(), "Model::arm");
}

// Characters a file brings are made after those the host holds, which keep their links, offsets and
// state: the file's first character is not the host's first.
TEST_F(RyxSornSolverTest, AnImportBesideTheHostsCharactersLeavesThemAsTheyWere)
{
    host().setSolver(true);
    ASSERT_TRUE(SornRunCommand("QELCreateCharacter hero"));
    ASSERT_TRUE(SornRunCommand("QELSetCharacterNodeLink -ci 0" + SolverPart(1) + " -nn |rig"));
    ASSERT_TRUE(SornRunCommand("QELSetCharacterNodeLinkTRS -ci 0" + SolverPart(1) + " -t 0 2 0 -r 0.5 0 0"));
    // A copy, not a reference, so it keeps the state from before the load; the later one refers to
    // the host's live list.
    const std::vector<HSolverCharacter> before = host().scene().characters();
    const int made = m_scene->CreateCharacter("villain");
    ASSERT_GE(made, 0);
    YRyxCharacterLink link;
    link.mNode = m_arm;
    link.mOffsetT = YRyxVector4(1.0, 0.0, 0.0, 1.0);
    ASSERT_TRUE(m_scene->GetCharacter(made)->SetCharacterLink(1, link));

    ASSERT_TRUE(RYXCharacterPostLoad(m_scene));
    const std::vector<HSolverCharacter>& now = host().scene().characters();
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[0].name, "hero");
    // Only the imported character is characterized; hero was never characterized and must stay so.
    EXPECT_FALSE(now[0].characterized);
    ASSERT_EQ(now[0].links.size(), 1u);
    const HSolverLink& kept = now[0].links.begin()->second;
    EXPECT_EQ(kept.node, before[0].links.begin()->second.node);
    EXPECT_EQ(kept.translate.y, 2.0);
    EXPECT_EQ(kept.rotate.x, 0.5);
    // The file's character 0 lands at host index 1, so its commands need the shifted index. It
    // carries the SDK's prefix, while hero keeps the plain name the host gave it.
    EXPECT_EQ(now[1].name, "Constraint::villain");
    EXPECT_TRUE(now[1].characterized);
    EXPECT_EQ(Ask("QELGetCharacterNodeLink -ci 1" + SolverPart(1)), "|rig|arm");
    ASSERT_EQ(now[1].links.size(), 1u);
    EXPECT_EQ(now[1].links.begin()->second.translate.x, 1.0);
}
