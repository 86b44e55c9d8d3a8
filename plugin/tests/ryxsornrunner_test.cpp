// The command runner and the node lookup the import reaches the host with, and names from files
// pasted into every command form the import builds: each stays one argument and runs no command.
#include "plugin/sornutility.h"
#include "plugin/tests/ryxsorntest.h"

#include <string>
#include <vector>

namespace
{
using RunnerTest = PluginTest;

// The statements the interpreter ran for the last command run from outside.
std::vector<HRecordedCall> RunnerLastCalls()
{
    const std::vector<HRecordEntry>& entries = HHost::instance().record().entries();
    // Walks from the newest entry back, so entries of other kinds recorded after the command are
    // skipped. The calls are returned as a copy, which later commands cannot change.
    for (auto at = entries.rbegin(); at != entries.rend(); ++at)
        if (at->kind == HRecordEntry::Kind::Command) return at->calls;
    // With no command recorded the list is empty, so callers check its size before they read an
    // element.
    return {};
}

TEST_F(RunnerTest, ResultFormsEchoAndFailures)
{
    HStringArray names;
    ASSERT_TRUE(SornRunCommand("createNode transform -n cube", names));
    EXPECT_EQ(SornFirstResult(names), "cube");
    // This refers into the record's own list, so both flags are read before the next command adds
    // an entry and may move it.
    const HRecordEntry& made = host().record().entries().back();
    EXPECT_FALSE(made.echo);
    EXPECT_FALSE(made.undo);

    // A bool as second argument asks for echo; an array or an int there receives the result
    // instead.
    ASSERT_TRUE(SornRunCommand("objectMoveCommand", true));
    EXPECT_TRUE(host().record().entries().back().echo);
    EXPECT_NE(m_out.str().find("objectMoveCommand"), std::string::npos);

    int answer = -1;
    ASSERT_TRUE(SornRunCommand("exists createNode", answer));
    EXPECT_EQ(answer, 1);

    // a failed command: its error printed, an empty result, the caller told
    names = HStringArray{"stale"};
    // The array held "stale" before the call, so a length of 0 shows that a failure clears the old
    // result.
    EXPECT_FALSE(SornRunCommand("createNode noSuchKind", names));
    EXPECT_EQ(names.length(), 0u);
    EXPECT_EQ(SornFirstResult(names), "");
    EXPECT_NE(m_err.str().find("noSuchKind"), std::string::npos) << m_err.str();
    EXPECT_NE(m_err.str().find("Failure: Failure"), std::string::npos) << m_err.str(); // DebugCheckStatus
    answer = 5;
    // The answer goes from 5 to 0: a caller that ignores the returned bool reads "no", not what
    // was there before.
    EXPECT_FALSE(SornRunCommand("exists", answer));
    EXPECT_EQ(answer, 0);

    // quiet: the failure is only returned
    const std::string before = m_err.str();
    // Quiet silences the helper's own status line only; the interpreter still records its error,
    // so the count rises by exactly one.
    const std::size_t errors = host().record().errors().size();
    EXPECT_FALSE(SornRunCommand("parent nothing cube", false, SornReport::kQuiet));
    EXPECT_EQ(host().record().errors().size(), errors + 1); // the interpreter's own error
    // The search starts where the earlier text ended, because the failures above already left
    // "Failure: Failure" in the stream.
    EXPECT_EQ(m_err.str().find("Failure: Failure", before.size()), std::string::npos);
}

TEST_F(RunnerTest, FindsNodesByNameThroughASelectionList)
{
    HStringArray names;
    // The locator sits under cube, so the first lookup below finds a node that is not at the top
    // level by its bare name.
    ASSERT_TRUE(SornRunCommand("createNode transform -n cube; createNode locator -p cube -n mark", names));
    HObject node;
    ASSERT_TRUE(SornFindNode("mark", node));
    EXPECT_EQ(node.apiType(), HFn::kLocator);
    ASSERT_TRUE(SornFindNode("|cube", node));
    EXPECT_EQ(node.apiType(), HFn::kTransform);
    // The handle still holds cube from the lookup before, so the null check shows that a failed
    // lookup resets it.
    EXPECT_EQ(SornFindNode("nothing", node).statusCode(), HStatus::kNotFound);
    EXPECT_TRUE(node.isNull());
}

TEST_F(RunnerTest, HostileNamesStayOneArgumentInEveryCommandForm)
{
    // Made once before the loop, so that the check after each name's forms has a window to miss.
    MakeTargetWindow();
    for (const std::string& name : HostileTexts())
    {
        // Nodes and sets left by the previous name would affect this one's commands. The clear
        // also removes rig, which several forms refer to, so it is made again.
        host().scene().clear();
        HStringArray made;
        ASSERT_TRUE(SornRunCommand("createNode transform -n rig", made));
        // the forms the import builds, each with the argument the name must arrive as
        struct Form
        {
            std::string command;
            std::string verb;
            std::string argument;
        };
        // Suffixes and the leading bar are joined to the name before quoting, so the whole must
        // arrive as one argument: for the name x;y, the second select form must deliver
        // x;y.vtx[3].
        const std::vector<Form> forms = {
            {"namespace -add " + SornQuote(name), "namespace", name},
            {"namespace -set " + SornQuote(name), "namespace", name},
            {"createNode transform -n " + SornQuote(name), "createNode", name},
            {"sets -renderable true -noSurfaceShader true -empty -name " + SornQuote(name + "SG"), "sets",
             name + "SG"},
            {"connectAttr -f " + SornQuote(name + ".outColor") + "  " + SornQuote("rig.visibility") + "  ",
             "connectAttr", name + ".outColor"},
            {"sets -e -forceElement " + SornQuote(name + "SG") + "  " + SornQuote(name), "sets", name},
            {"parent " + SornWord(name) + " " + SornWord("rig"), "parent", name},
            {"select -tgl " + SornWord(name) + " " + SornWord("rig"), "select", name},
            {"select -r " + SornWord(name + ".vtx[3]"), "select", name + ".vtx[3]"},
            {"setDrivenKeyframe -q -cd " + SornWord(name + ".translateX"), "setDrivenKeyframe",
             name + ".translateX"},
            {"cluster -n " + SornWord(name) + " -bf -bs 1.0  -wn " + SornWord("|rig") + "  " + SornWord("|rig"),
             "cluster", name},
            {"percent -v 0.500000 " + SornWord(name) + "  " + SornWord(name + ".vtx[3]"), "percent", name},
            {"skinPercent -tv " + SornWord("|" + name) + " 0 " + SornWord(name), "skinPercent", "|" + name},
            {"setAttr " + SornQuote(name + ".normalizeWeights") + " 0", "setAttr", name + ".normalizeWeights"},
            {"transformLimits -tx 0 1 -etx 1 1 " + SornWord("|" + name), "transformLimits", "|" + name},
        };
        for (const Form& form : forms)
        {
            HStringArray ignored;
            // The result is dropped because a form may well fail on nodes that do not exist; only
            // how the interpreter split the text matters here.
            SornRunCommand(form.command, ignored, false, SornReport::kQuiet);
            const std::vector<HRecordedCall> calls = RunnerLastCalls();
            // A name that ended its statement early would give a second call. The assertion also
            // guards the reads of the first call below.
            ASSERT_EQ(calls.size(), 1u) << form.command;
            EXPECT_EQ(calls[0].verb, form.verb) << form.command;
            // The position differs from form to form, as flags and other names may come first, so
            // all arguments are searched. The match is exact: a name cut, split or left with its
            // escapes is not found.
            EXPECT_NE(std::find(calls[0].args.begin(), calls[0].args.end(), form.argument), calls[0].args.end())
                << form.command;
        }
        EXPECT_TRUE(TargetWindowExists()) << name;
    }
}
} // namespace
