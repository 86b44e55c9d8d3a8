/*
 * Checks how command text is turned into calls and results: splitting words, flags and arguments,
 * reporting errors, keeping variables, running backticks and converting results. Most tests send
 * text through run() or value() and then read the host's state: controls through ui(), variables
 * through interpreter(), entries and messages through record(), and the streams out and err. One
 * test calls parseCall directly and compares the split call. Tests that need a plug-in command
 * register a small lambda with addCommand, whose template number differs between the commands of
 * one test. Statements within a test build on each other, so their order matters.
 */
#include "sornapi/tests/hosttest.h"

namespace
{
using Mode = HCall::Mode;

// Gives the tests below a host with one plug-in command, testPlain, beside the built-in ones.
// GoogleTest builds a new fixture object for each test, so counters, variables and controls made
// in one test do not reach the next, and two tests may both use number 6 for a command.
class Interpreter : public HostTest
{
protected:
    void SetUp() override
    {
        // The base part is set up before addCommand, which needs the host to register with.
        HostTest::SetUp();
        // testPlain accepts what it is given and sets no result, so it can show how words are
        // split without any rule about flags getting in the way.
        addCommand<1>("testPlain", [](HPxCommand&, const HArgList&) { return HStatus::kSuccess; });
    }
};

TEST_F(Interpreter, PluginStringsSplitIntoVerbFlagsAndArguments)
{
    // Both variables must exist before the table is parsed, because two cases use $rb1 and $cmd as
    // arguments. After the C++ escapes the interpreter still sees \" inside the value of $cmd and
    // turns it into a plain quote, which is why the button case expects RYXImport -f "x" -caller
    // "D".
    ASSERT_TRUE(
        run("string $rb1 = \"radioButton1\"; string $cmd = \"RYXImport -f \\\"x\\\" -caller \\\"D\\\"\""));
    // the parts of the call the text gives (the resolved words are checked elsewhere)
    struct Expected
    {
        std::string verb;
        Mode mode;
        // Uses stay in written order, and a repeated flag is not merged: -columnAlign 1 "left" and
        // -columnAlign 2 "left" give two entries. An entry holds the flag as written, the name it
        // resolves to and its arguments; -selectIndexedItem resolves to "sii", while -label stays
        // "label".
        std::vector<HFlagUse> flags;
        std::vector<std::string> args;
    };
    struct Case
    {
        const char* text;
        Expected expected;
    };
    // -q, -e and -edit set the mode and do not appear among the expected flags. In query mode a
    // flag takes no argument, so in "checkBox -q -v RYXEXPORTHARDEDGES" the last word becomes the
    // argument of the call instead of the value of -v. A minus sign alone does not make a flag
    // either: -2.5 after -v is its value. A variable is replaced by its content as one word, so
    // the spaces in $cmd do not split it.
    const Case cases[] = {
        // a closing quote ends its token, even with a flag right behind it
        {"checkBox -h 20 -label \"Batch Import Mode (No dialog on import RYX)\" -al \"left\"-v false "
         "RYXIMPORTUI",
         {"checkBox",
          Mode::Create,
          {{"-h", "h", {"20"}},
           {"-label", "label", {"Batch Import Mode (No dialog on import RYX)"}},
           {"-al", "al", {"left"}},
           {"-v", "v", {"false"}}},
          {"RYXIMPORTUI"}}},
        // and an opening quote ends the word before it; \n is the newline escape
        {"text -p RYXIMPORTWINDOW -label\"RYX-Sorn import/export plugin.\\nBuild number: 20050511\" -al "
         "\"left\"",
         {"text",
          Mode::Create,
          {{"-p", "p", {"RYXIMPORTWINDOW"}},
           {"-label", "label", {"RYX-Sorn import/export plugin.\nBuild number: 20050511"}},
           {"-al", "al", {"left"}}},
          {}}},
        {"rowLayout -p RYXIMPORTWINDOW -numberOfColumns 2 -columnWidth2 150 50 -columnAlign 1 "
         "\"left\"\t\t\t\t"
         "-columnAlign 2 \"left\" -columnAttach 1 \"both\" 0 -columnAttach 2 \"both\" 0",
         {"rowLayout",
          Mode::Create,
          {{"-p", "p", {"RYXIMPORTWINDOW"}},
           {"-numberOfColumns", "numberOfColumns", {"2"}},
           {"-columnWidth2", "columnWidth2", {"150", "50"}},
           {"-columnAlign", "columnAlign", {"1", "left"}},
           {"-columnAlign", "columnAlign", {"2", "left"}},
           {"-columnAttach", "columnAttach", {"1", "both", "0"}},
           {"-columnAttach", "columnAttach", {"2", "both", "0"}}},
          {}}},
        {"textScrollList -w 280 -p RYXIMPORTWINDOW -numberOfRows 8  -allowMultiSelection false -append \"No "
         "Animation.\""
         " -append \"Walk\" -selectIndexedItem 2 RYXTAKELIST",
         {"textScrollList",
          Mode::Create,
          {{"-w", "w", {"280"}},
           {"-p", "p", {"RYXIMPORTWINDOW"}},
           {"-numberOfRows", "numberOfRows", {"8"}},
           {"-allowMultiSelection", "allowMultiSelection", {"false"}},
           {"-append", "append", {"No Animation."}},
           {"-append", "append", {"Walk"}},
           {"-selectIndexedItem", "sii", {"2"}}},
          {"RYXTAKELIST"}}},
        {"window -rtf true -s false -t \"RYX Importer 6.0.2    for Sorn 65\"  RYXIMPORTWINDOW",
         {"window",
          Mode::Create,
          {{"-rtf", "rtf", {"true"}},
           {"-s", "s", {"false"}},
           {"-t", "t", {"RYX Importer 6.0.2    for Sorn 65"}}},
          {"RYXIMPORTWINDOW"}}},
        {"checkBox -q -v RYXEXPORTHARDEDGES",
         {"checkBox", Mode::Query, {{"-v", "v", {}}}, {"RYXEXPORTHARDEDGES"}}},
        {"radioButton -edit -cc \"checkBox -e -en false -v true RYXREPLACENULLBYPIVOTS\" $rb1",
         {"radioButton",
          Mode::Edit,
          {{"-cc", "cc", {"checkBox -e -en false -v true RYXREPLACENULLBYPIVOTS"}}},
          {"radioButton1"}}},
        {"button -rs false -label \"Import\" -c $cmd  RYXSORNBUTTON",
         {"button",
          Mode::Create,
          {{"-rs", "rs", {"false"}},
           {"-label", "label", {"Import"}},
           {"-c", "c", {"RYXImport -f \"x\" -caller \"D\""}}},
          {"RYXSORNBUTTON"}}},
        {"floatField -v -2.5 -precision 3 -step 1 F",
         {"floatField",
          Mode::Create,
          {{"-v", "v", {"-2.5"}}, {"-precision", "precision", {"3"}}, {"-step", "step", {"1"}}},
          {"F"}}},
        // quoted text stays data: no variable, backtick or flag inside it
        {"text -label \"-v is $rb1 and `exists text`\" T",
         {"text", Mode::Create, {{"-label", "label", {"-v is $rb1 and `exists text`"}}}, {"T"}}},
        {"setParent ..", {"setParent", Mode::Create, {}, {".."}}},
        // a plug-in command gets every word as written, quotes removed
        {"testPlain \"x.divisions\"2 -f \"/tmp/a b.ryx\" -caller \"RYXSornTranslator\"",
         {"testPlain",
          Mode::Create,
          {},
          {"x.divisions", "2", "-f", "/tmp/a b.ryx", "-caller", "RYXSornTranslator"}}},
        // the function-call form gives the same words; the infinities are numbers, never flags
        {"testPlain(1, \"a b\" ,-inf)", {"testPlain", Mode::Create, {}, {"1", "a b", "-inf"}}},
        {"testPlain()", {"testPlain", Mode::Create, {}, {}}},
        {"setAttr |j.bindPose -type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 -inf 0 nan 1",
         {"setAttr",
          Mode::Create,
          {{"-type", "type", {"matrix"}}},
          {"|j.bindPose", "1", "0", "0", "0", "0", "1", "0", "0", "0", "0", "1", "0", "-inf", "0", "nan",
           "1"}}},
        {"jointDisplayScale -q -a", {"jointDisplayScale", Mode::Query, {{"-a", "a", {}}}, {}}},
    };
    for (const Case& c : cases)
    {
        // A new call per case, so flags or arguments of the case before cannot leak into the
        // comparison.
        HCall call;
        std::string error;
        // Parsing does not need the named controls to exist: nothing in this test creates
        // RYXIMPORTWINDOW or the others. A text that fails to parse ends the test here, since
        // comparing its call would say nothing.
        ASSERT_TRUE(host().interpreter().parseCall(c.text, call, error)) << c.text << ": " << error;
        EXPECT_EQ(call.verb, c.expected.verb) << c.text;
        EXPECT_EQ(call.mode, c.expected.mode) << c.text;
        EXPECT_EQ(call.flags, c.expected.flags) << c.text;
        EXPECT_EQ(call.args, c.expected.args) << c.text;
    }
}

TEST_F(Interpreter, MalformedStringsFailWithAClearError)
{
    struct Case
    {
        const char* text;
        // Looked for as a part of the last error, so the message may hold more text around it.
        const char* error;
    };
    // Some texts depend on the C++ escapes: "bad \\q" reaches the interpreter as a backslash and a
    // q, while "two\nlines" holds a real line end, which a quoted string may not span. In
    // "checkBox -v -en true X" the word -en counts as the next flag, so -v is left without its
    // value.
    const Case cases[] = {
        {"checkBox -bogus true", "checkBox: unknown flag -bogus"},
        {"checkBox -v", "checkBox: flag -v takes 1 argument"},
        {"checkBox -v -en true X", "checkBox: flag -v takes 1 argument"},
        {"rowLayout -columnWidth2 150", "rowLayout: flag -columnWidth2 takes 2 arguments"},
        {"checkBox -v maybe X", "checkBox: flag -v wants a boolean, not \"maybe\""},
        {"separator -w wide", "separator: flag -w wants an int"},
        {"separator -w 280 S1 S2", "separator: 2 arguments after the flags, expects 0 to 1"},
        {"checkBox X -v true", "checkBox: argument \"X\" stands before flag -v"},
        {"checkBox -label \"a\" -label \"b\"", "checkBox: flag -label given more than once"},
        {"checkBox -e -q -v X", "checkBox: edit and query mode at once"},
        {"checkBox -q -v -en X", "checkBox: a query takes exactly one flag"},
        {"checkBox -q X", "checkBox: a query takes exactly one flag"},
        {"checkBox -q -cc X", "checkBox: flag -cc cannot be used in query mode"},
        {"checkBox -e -en false", "checkBox: 0 arguments after the flags, expects the name of what to edit"},
        {"separator -q -w S", "separator: unknown flag -q"},
        {"confirmDialog -t \"T\" -m \"M\"", "confirmDialog: a dialog needs at least one -b button"},
        {"setParent RYXCOLUMNLAYOUT", "setParent: only \"..\" is supported"},
        {"text -label \"open", "string without its closing quote"},
        {"text -label \"bad \\q\"", "unknown escape \\q in a string"},
        {"text -label \"two\nlines\"", "string without its closing quote"},
        {"text -label `exists text", "backtick without its closing backtick"},
        {"text -label $", "\"$\" without a variable name"},
        {"text -label $undeclared", "$undeclared is not declared"},
        {"noSuchCommand 1", "unknown command \"noSuchCommand\""},
        {"\"text\" -label x", "a statement must start with a command name"},
        {"text -label = x", "unexpected \"=\""},
        {"text -label \"a\"\x01", "control character 1 in a command"},
        {"testPlain(1 2)", "\",\" expected between the arguments of a call"},
        {"testPlain(1,", "call without its closing \")\""},
        {"testPlain(,1)", "\",\" without an argument before it in a call"},
        {"testPlain(1) 2", "nothing may follow a call's closing \")\""},
        {"(1)", "\"(\" without a command name before it"},
        {"jointDisplayScale -q -a 2",
         "jointDisplayScale: 1 argument after the flags, expects none in query mode"},
    };
    for (const Case& c : cases)
    {
        // Compares with kFailure itself, because a command can also fail with another code, as
        // testNotFound does further down.
        EXPECT_EQ(run(c.text), HStatus::kFailure) << c.text;
        EXPECT_NE(lastError().find(c.error), std::string::npos) << c.text << " gave: " << lastError();
    }
    // err gathers the output of the whole loop, so the message of the first case is still in it,
    // now with its "Error: " prefix and a line end.
    EXPECT_NE(err.str().find("Error: checkBox: unknown flag -bogus\n"), std::string::npos);
}

TEST_F(Interpreter, FailedCreationLeavesNothingBehind)
{
    ASSERT_TRUE(run("window W"));
    // The list gets one item but is asked to select the second; indices count from 1.
    EXPECT_FALSE(run("textScrollList -append \"a\" -sii 2 L"));
    EXPECT_FALSE(run("checkBox -label \"x\" 1bad"));
    // The name is already taken by the window made above, so the count of windows below must stay
    // at 1.
    EXPECT_FALSE(run("window W"));
    EXPECT_EQ(ui().find("L"), nullptr);
    // Looks at the children as well as the name L, so a control left behind under any other name
    // would show too.
    EXPECT_TRUE(ui().childNames("W").empty());
    EXPECT_EQ(ui().windows().size(), 1u);
}

TEST_F(Interpreter, VariablesAreTypedAndLastAcrossCalls)
{
    ASSERT_TRUE(run(
        "window W; columnLayout; checkBox -v true C; textScrollList -append \"a\" -append \"b\" -sii 2 L"));
    ASSERT_TRUE(run("string $s = \"first\""));
    ASSERT_TRUE(run("int $n = 5"));
    // An int widens to a float. The table below sees 2.5 for $f, from the later declaration, so
    // this line checks just that the widening is accepted.
    ASSERT_TRUE(run("float $f = $n"));
    // The query's result becomes text when the variable is a string: a ticked box gives "1".
    ASSERT_TRUE(run("string $ticked = `checkBox -q -v C`"));
    ASSERT_TRUE(run("int[] $picked = `textScrollList -q -sii L`"));
    ASSERT_TRUE(run("string $empty"));
    ASSERT_TRUE(run("$s = \"second\""));
    ASSERT_TRUE(run("string $s")); // a repeated declaration keeps the value
    // Unlike the bare repeat above, a repeated declaration with a value does assign it.
    ASSERT_TRUE(run("float $f = 2.5"));

    struct Case
    {
        const char* name;
        HValue expected;
    };
    // The type counts as well as the value: $f must be held as a double and $picked as an int
    // array, even with one element.
    const Case cases[] = {
        {"s", HValue::ofString("second")}, {"n", HValue::ofInt(5)},         {"f", HValue::ofDouble(2.5)},
        {"ticked", HValue::ofString("1")}, {"picked", HValue::ofInts({2})}, {"empty", HValue::ofString("")},
    };
    for (const Case& c : cases)
    {
        HValue held;
        ASSERT_TRUE(host().interpreter().variable(c.name, held)) << c.name;
        EXPECT_EQ(held, c.expected) << c.name;
    }
    // Creating a control returns its name, here "T"; the content of $s went into the label.
    EXPECT_EQ(value("text -label $s T").joined(), "T");
    EXPECT_EQ(ui().find("T")->label, "second");

    struct Bad
    {
        const char* text;
        const char* error;
    };
    // Conversion goes one way: an int fits a float, but 2.5 does not fit an int, nor does the text
    // "5". An array is not unpacked even when it holds one value, so $picked, which is {2}, cannot
    // serve as a label.
    const Bad bad[] = {
        {"int $s = 1", "$s is already declared with another type"},
        {"int $i = \"5\"", "$i cannot hold a string"},
        {"int $i = 2.5", "$i cannot hold a double"},
        {"string $t = `textScrollList -q -sii L`", "$t cannot hold an int array"},
        {"string $t = abc", "\"abc\" is no value"},
        {"string $t = \"a\" \"b\"", "$t: an assignment takes exactly one value"},
        {"$undeclared = 1", "$undeclared is not declared"},
        {"text -label $picked", "$picked holds 1 values where one argument is needed"},
    };
    for (const Bad& b : bad)
    {
        EXPECT_FALSE(run(b.text)) << b.text;
        EXPECT_NE(lastError().find(b.error), std::string::npos) << b.text << " gave: " << lastError();
    }
    // Two of the texts above tried to declare $i, and both failed on the value.
    HValue none;
    EXPECT_FALSE(host().interpreter().variable("i", none)) << "a failed declaration declares nothing";
}

TEST_F(Interpreter, BackticksRunTheirCommandAndGiveItsResult)
{
    ASSERT_TRUE(run("window W; columnLayout; checkBox -v true A; checkBox -en false B"));
    // the export dialog's tie between two check boxes
    ASSERT_TRUE(run("checkBox -e -en `checkBox -q -v A` B"));
    EXPECT_TRUE(ui().find("B")->enabled);
    // The opposite direction, with both statements in one text: the second must see the state the
    // first has just set.
    ASSERT_TRUE(run("checkBox -e -v false A; checkBox -e -en `checkBox -q -v A` B"));
    EXPECT_FALSE(ui().find("B")->enabled);
    // a backtick may hold several statements; the last gives the result
    EXPECT_EQ(value("testPlain `string $z = \"q\"; exists window`").joined(), "");
    HValue z;
    // Backticks share the variables of the text around them: $z was declared inside one and is
    // still there afterwards.
    EXPECT_TRUE(host().interpreter().variable("z", z));

    addCommand<2>("testPair",
                  [](HPxCommand& self, const HArgList&)
                  {
                      self.setResult(HDoubleArray{1.0, 2.0});
                      return HStatus::kSuccess;
                  });
    EXPECT_FALSE(run("text -label `testPair`"));
    EXPECT_NE(lastError().find("`testPair` holds 2 values where one argument is needed"), std::string::npos);
    // The error of the command inside the backticks is the one reported.
    EXPECT_FALSE(run("text -label `noSuchCommand`"));
    EXPECT_NE(lastError().find("unknown command \"noSuchCommand\""), std::string::npos);
}

TEST_F(Interpreter, CommandDeregisteredByItsOwnArgumentsIsUnknown)
{
    // the command name is checked before the arguments' backticks run, and again after them
    int echoed = 0;
    addCommand<9>("fzEcho",
                  [&](HPxCommand&, const HArgList&)
                  {
                      ++echoed;
                      return HStatus::kSuccess;
                  });
    // Runs its first argument as a command while the outer statement is still being put together,
    // and sets a result so that the backtick has a value to hand over.
    addCommand<10>("fzRun",
                  [](HPxCommand& self, const HArgList& args)
                  {
                      self.setResult("ran");
                      return HGlobal::executeCommand(args.asString(0));
                  });
    addCommand<11>("fzDeregister",
                  [this](HPxCommand&, const HArgList& args)
                  { return host().deregisterCommand(fake, args.asString(0).str()); });
    // The backtick ends the word fzEcho without a space. fzEcho is known at first; then fzRun runs
    // fzDeregister, which removes it; the second look-up fails, so its lambda is not reached and
    // echoed stays 0.
    EXPECT_FALSE(run("fzEcho`fzRun\"fzDeregister fzEcho\"`"));
    EXPECT_NE(lastError().find("unknown command \"fzEcho\""), std::string::npos) << lastError();
    EXPECT_EQ(echoed, 0);
    EXPECT_FALSE(host().commandExists("fzEcho"));
}

TEST_F(Interpreter, StatementsSplitAtSemicolonsAndLineEndsAndStopAtAFailure)
{
    int calls = 0;
    addCommand<3>("testCount",
                  [&](HPxCommand& self, const HArgList&)
                  {
                      self.setResult(++calls);
                      return HStatus::kSuccess;
                  });
    HValue result;
    // Three calls: the semicolon inside "a;b" does not split, and the empty statements after the
    // \r\n neither fail nor replace the last result, which stays 3.
    ASSERT_TRUE(run("testCount;\ttestCount\ntestCount \"a;b\"\r\n;;", &result));
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(result, HValue::ofInt(3));
    // Statements are handled one after another: the first testCount has already run, taking the
    // count from 3 to 4, when the bad flag stops the rest.
    EXPECT_FALSE(run("testCount; checkBox -bogus 1; testCount"));
    EXPECT_EQ(calls, 4);
}

TEST_F(Interpreter, PluginCommandStatusAndResultPassThrough)
{
    addCommand<4>("testNotFound",
                  [](HPxCommand& self, const HArgList&)
                  {
                      self.setResult("ignored on failure");
                      return HStatus::kNotFound;
                  });
    // The return type has to be spelled out, since a lambda that only throws would be deduced to
    // return void. The thrown int is no std::exception, so a handler for that type alone would
    // miss it.
    addCommand<5>("testThrow", [](HPxCommand&, const HArgList&) -> HStatus { throw 1; });
    HValue result;
    EXPECT_EQ(run("testNotFound", &result), HStatus::kNotFound);
    // A result set before a failing return is dropped.
    EXPECT_TRUE(result.isNone());
    EXPECT_EQ(host().record().entries().back().status, HStatus::kNotFound);
    EXPECT_FALSE(run("testThrow"));
    EXPECT_EQ(lastError(), "testThrow: the command ended with an exception");
}

// A command's error and warning each go to the error output as a line of their own and into the
// record, each kept apart.
TEST_F(Interpreter, CommandErrorsAndWarningsAreShownAndRecordedApart)
{
    // Returns success although it displays an error: showing one does not by itself make the
    // command fail.
    addCommand<6>("testTell",
                  [](HPxCommand&, const HArgList&)
                  {
                      HPxCommand::displayWarning("the log could not be written");
                      HPxCommand::displayError("the file could not be read");
                      return HStatus::kSuccess;
                  });
    ASSERT_TRUE(run("testTell"));
    EXPECT_EQ(err.str(), "Warning: the log could not be written\nError: the file could not be read\n");
    EXPECT_EQ(host().record().warnings(), std::vector<std::string>{"the log could not be written"});
    EXPECT_EQ(host().record().errors(), std::vector<std::string>{"the file could not be read"});
}

TEST_F(Interpreter, ExistsAndCommandEcho)
{
    EXPECT_EQ(value("exists window"), HValue::ofInt(1));
    EXPECT_EQ(value("exists testPlain"), HValue::ofInt(1));
    EXPECT_EQ(value("exists QELCreateCharacter"), HValue::ofInt(0));
    // "string" starts a declaration but is not a command, so it does not count as existing.
    EXPECT_EQ(value("exists string"), HValue::ofInt(0));

    ASSERT_TRUE(run("commandEcho -st false"));
    EXPECT_EQ(out.str(), "");
    ASSERT_TRUE(run("commandEcho -st true"));
    EXPECT_EQ(value("commandEcho -q -st"), HValue::ofInt(1));
    // The line that switched the echo on is not in the output; the query after it is the first to
    // be written.
    EXPECT_EQ(out.str(), "commandEcho -q -st\n");
    HStringArray ignored;
    ASSERT_TRUE(run("commandEcho -st false"));
    // Empties the output so that the last check sees one command alone. The echo is off by then,
    // and the true passed to executeCommand asks for it for that single call.
    out.str("");
    ASSERT_TRUE(HGlobal::executeCommand("exists window", ignored, true));
    EXPECT_EQ(out.str(), "exists window\n");
}

TEST_F(Interpreter, DeepNestingFailsInsteadOfOverflowing)
{
    // Calls itself without an end, so that the limit on nesting has to stop it before the stack
    // runs out.
    addCommand<6>("testRecurse",
                  [](HPxCommand&, const HArgList&) { return HGlobal::executeCommand("testRecurse"); });
    EXPECT_FALSE(run("testRecurse"));
    // Takes the first error recorded, which comes from the innermost level; anything the outer
    // calls add while returning comes later.
    EXPECT_NE(host().record().errors().front().find("nested more than 64 deep"), std::string::npos);
}

TEST_F(Interpreter, ExecuteCommandConvertsResultsToTheKindAskedFor)
{
    ASSERT_TRUE(
        run("window W; columnLayout; floatField -v 30.000000 F; textScrollList -append \"a\" -sii 1 L"));
    addCommand<7>("testSpan",
                  [](HPxCommand& self, const HArgList&)
                  {
                      self.setResult(HDoubleArray{0.0, 30.0});
                      return HStatus::kSuccess;
                  });
    // Starting values that no query below returns, so a call that left its output untouched would
    // show.
    int i = -1;
    double d = -1.0;
    HStringArray strings;
    HIntArray ints;
    HDoubleArray doubles;
    EXPECT_TRUE(HGlobal::executeCommand("exists window", i));
    EXPECT_EQ(i, 1);
    EXPECT_TRUE(HGlobal::executeCommand("floatField -q -v F", d));
    EXPECT_EQ(d, 30.0);
    // An int result widens to a double when one is asked for.
    EXPECT_TRUE(HGlobal::executeCommand("exists window", d));
    EXPECT_EQ(d, 1.0);
    EXPECT_TRUE(HGlobal::executeCommand("textScrollList -q -sii L", ints));
    EXPECT_EQ(ints, HIntArray({1}));
    EXPECT_TRUE(HGlobal::executeCommand("testSpan", doubles));
    EXPECT_EQ(doubles, HDoubleArray({0.0, 30.0}));
    // Numbers turn into text in their short form, 30.0 as "30", and a single value becomes a list
    // of one.
    EXPECT_TRUE(HGlobal::executeCommand("testSpan", strings));
    EXPECT_EQ(strings, HStringArray({"0", "30"}));
    EXPECT_TRUE(HGlobal::executeCommand("floatField -q -v F", strings));
    EXPECT_EQ(strings, HStringArray({"30"}));
    // A command without a result succeeds and empties the list, which still held "30" from the
    // call before.
    EXPECT_TRUE(HGlobal::executeCommand("commandEcho -st false", strings));
    EXPECT_EQ(strings.length(), 0u);

    // text never turns into a number, and a failure leaves an empty result
    i = 7;
    EXPECT_FALSE(HGlobal::executeCommand("window -q -t W", i));
    EXPECT_EQ(i, 0);
    EXPECT_EQ(lastError(), "result of \"window -q -t W\" is a string, not the kind asked for");
    // Two values do not fit a single int, so this fails as well.
    EXPECT_FALSE(HGlobal::executeCommand("testSpan", i));
    strings = HStringArray({"stale"});
    EXPECT_FALSE(HGlobal::executeCommand("checkBox -q -v Missing", strings));
    EXPECT_EQ(strings.length(), 0u);

    // The query's own entry is second from the end, because one more entry follows it here.
    // testNotFound, which displays no error, leaves its entry last.
    const HRecordEntry& last = host().record().entries()[host().record().entries().size() - 2];
    EXPECT_EQ(last.text, "checkBox -q -v Missing");
    EXPECT_EQ(last.status, HStatus::kFailure);
    EXPECT_FALSE(last.echo);
    EXPECT_FALSE(last.undo);
}
} // namespace
