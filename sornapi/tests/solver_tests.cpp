// The character solver: its commands only while it is on, the commands a save and a load issue, their
// errors, and characters in the scene file and the listing.
#include "sornapi/tests/scenetest.h"

namespace
{
using Solver = SceneTest;

// The same list is checked with the solver off and then on, so a command that exists at all times
// fails the first loop and one that is never added fails the second.
TEST_F(Solver, CommandsExistOnlyWhileTheSolverIsOn)
{
    const char* const commands[] = {"QELGetCharacterCount",    "QELGetCharacterName",
                                    "QELCreateCharacter",      "QELGetCharacterNodeLink",
                                    "QELSetCharacterNodeLink", "QELSetCharacterNodeLinkTRS",
                                    "QELCharacterize"};
    for (const char* command : commands)
        EXPECT_EQ(value(std::string("exists ") + command), HValue::ofInt(0)) << command;
    // With the solver off, running a command has to fail as well, not only be reported as absent
    // by exists.
    EXPECT_FALSE(run("QELGetCharacterCount"));
    host().setSolver(true);
    for (const char* command : commands)
        EXPECT_EQ(value(std::string("exists ") + command), HValue::ofInt(1)) << command;
    EXPECT_EQ(value("QELGetCharacterCount"), HValue::ofInt(0));
    host().resetSession(); // a new session starts without it
    EXPECT_EQ(value("exists QELCharacterize"), HValue::ofInt(0));
}

// Characters are addressed by the index of their creation, starting at 0. Both carry the same name
// here, so only -ci tells them apart.
TEST_F(Solver, CharactersAreMadeLinkedAndCharacterizedByCommand)
{
    host().setSolver(true);
    load("node joint hips\nnode joint spine -parent |hips\nnode transform prop\nnode node loose\n");
    // the commands as a load issues them, blanks and all
    EXPECT_EQ(value("QELCreateCharacter \"Character::Hero\""), HValue::ofInt(0));
    EXPECT_EQ(value("QELCreateCharacter \"Character::Hero\""), HValue::ofInt(1)); // names may repeat
    ASSERT_TRUE(run("QELSetCharacterNodeLink -ci 0 -lti 0 -li 0 -nn hips"));
    // The link is made first because the TRS command below needs one: on an unlinked slot it is
    // refused, as the table of errors further down shows.
    ASSERT_TRUE(run("QELSetCharacterNodeLink -ci 0 -lti 3 -li 2 -nn \"spine\""));
    ASSERT_TRUE(
        run("QELSetCharacterNodeLinkTRS -ci 0 -lti 3 -li 2 -t 1 -2 3 -r 1.5707963267948966 0 0 -s 1 1 2"));
    // 12 and 255 are the highest -lti and -li accepted. The node is a plain one outside the
    // hierarchy, so its name reads back without a leading bar.
    ASSERT_TRUE(run("QELSetCharacterNodeLink -ci 1 -lti 12 -li 255 -nn loose"));
    // Only character 0 is characterized, so the listing must show the flag on one of two
    // characters with equal names.
    ASSERT_TRUE(run("QELCharacterize  -ci 0 -keepTstance"));

    // and as a save reads them back
    EXPECT_EQ(value("QELGetCharacterCount"), HValue::ofInt(2));
    EXPECT_EQ(value("QELGetCharacterName  -ci 1"), HValue::ofString("Character::Hero"));
    HStringArray answer;
    ASSERT_TRUE(HGlobal::executeCommand("QELGetCharacterNodeLink -ci 0 -lti 3 -li 2", answer));
    // The link was made with the short name spine, yet the answer is the full path.
    EXPECT_EQ(answer, HStringArray({"|hips|spine"}));
    EXPECT_EQ(value("QELGetCharacterNodeLink -ci 1 -lti 12 -li 255"), HValue::ofString("loose"));
    // A slot in range that was never linked answers with an empty string and no error; after the
    // delete below, the slot of loose reads the same way.
    EXPECT_EQ(value("QELGetCharacterNodeLink -ci 0 -lti 1 -li 0"), HValue::ofString(""));
    ASSERT_TRUE(run("delete loose"));
    EXPECT_EQ(value("QELGetCharacterNodeLink -ci 1 -lti 12 -li 255"), HValue::ofString(""));

    const std::string list = listing();
    // All characters come before the links, which name them by index. An offset is written only
    // for the link that was given one, so the hips line ends at its path.
    EXPECT_NE(list.find("character Character::Hero -characterized\ncharacter Character::Hero\n"
                        "characterLink 0 0 0 |hips\n"
                        "characterLink 0 3 2 |hips|spine -t 1 -2 3 -r 1.5707963267948966 0 0 -s 1 1 2\n"),
              std::string::npos)
        << list;
    EXPECT_EQ(list.find("characterLink 1"), std::string::npos) << "a deleted node's link is gone";
    // The reset also turns the solver off, so this round trip shows that the scene file restores
    // characters without the commands.
    host().resetSession();
    load(list);
    EXPECT_EQ(listing(), list);

    // The reset above switched the solver off; without this line the commands below would not
    // exist and would fail with other errors than the expected ones.
    host().setSolver(true);
    host().setErrorOutput(&err);
    struct Case
    {
        const char* command;
        const char* error;
    };
    // The reloaded scene holds characters 0 and 1, so 2 is the first index out of range. Slot 5, 5
    // is valid but unlinked, which is what the TRS case needs.
    const Case refused[] = {
        {"QELGetCharacterName", "-ci is missing"},
        {"QELGetCharacterName -ci 2", "there is no character 2"},
        {"QELGetCharacterNodeLink -ci 0 -lti 13 -li 0", "-lti 0 to 12 and -li 0 to 255"},
        {"QELGetCharacterNodeLink -ci 0 -lti 0", "-lti 0 to 12"},
        {"QELSetCharacterNodeLink -ci 0 -lti 0 -li 0", "-nn is missing"},
        {"QELSetCharacterNodeLink -ci 0 -lti 0 -li 0 -nn nobody", "no object matches name \"nobody\""},
        {"QELSetCharacterNodeLinkTRS -ci 0 -lti 5 -li 5 -t 0 0 0", "linked to no node"},
        {"QELCharacterize -ci -1", "there is no character -1"},
        {"QELCreateCharacter", "QELCreateCharacter"},
    };
    for (const Case& c : refused)
    {
        EXPECT_FALSE(run(c.command)) << c.command;
        EXPECT_NE(lastError().find(c.error), std::string::npos) << c.command << ": " << lastError();
    }
    std::string error;
    // The file loader checks index and slot by itself and hands the message back through its
    // argument: character 5 does not exist, and 13 is one past the highest body part.
    EXPECT_FALSE(HSceneFile::load("characterLink 5 0 0 |hips", error));
    EXPECT_NE(error.find("there is no character 5"), std::string::npos);
    EXPECT_FALSE(HSceneFile::load("characterLink 0 13 0 |hips", error));
    EXPECT_NE(error.find("a body part"), std::string::npos);
}
} // namespace
