// The plug-in's dialogs as the host sees them: the exact command strings built, driven through the
// responder, and read back.
#include "sornapi/tests/hosttest.h"

#include <vector>

namespace
{
// The doubled backslashes put a backslash and an n into the command text, and the script
// interpreter turns that pair into a line break when it reads the quoted label. The first import
// test expects real line breaks in the finished text control.
const char* const kAbout =
    "RYX-Sorn import/export plugin.\\nLegal notice, line one.\\nLegal notice, line two.\\n"
    "Build number: 20050511";

// Writes the value out explicitly in both cases, so a box never depends on the control's default.
// The trailing space is part of the flag text.
std::string checkValue(bool on)
{
    return on ? "-v true " : "-v false ";
}

// The import dialog's strings for a file, its takes, the import mode and the file's major version.
std::vector<std::string> importDialog(const std::string& file, const std::vector<std::string>& takes,
                                      int mode, int major, bool pivots)
{
    // The order matters: the window must exist before the layout names it with -p. The texts and
    // separators after the layout give no parent, so they fall into RYXCOLUMNLAYOUT, the layout
    // created last.
    std::vector<std::string> c = {
        "commandEcho -st false",
        "window -rtf true -s false -t \"RYX Importer 6.0.2    for Sorn 65\"  RYXIMPORTWINDOW",
        "columnLayout -p RYXIMPORTWINDOW -w 300 -co \"both\" 10 -rs 5 RYXCOLUMNLAYOUT",
        "text -al \"left\" -label \"File : " + file + "\" ",
        "separator -hr true -st \"none\"",
        "text -label \"Choose the animation take to import\" -al \"left\"",
    };
    // The explicit -p hangs the list on the window and not on the column layout, which is why the
    // layout's child names in the test below do not include it. The separator that follows still
    // goes into the column layout.
    std::string list = "textScrollList -w 280 -p RYXIMPORTWINDOW -numberOfRows 8  -allowMultiSelection false"
                       " -append \"No Animation.\"";
    for (const std::string& take : takes)
        list += " -append \"" + take + "\"";
    // List positions start at 1 and "No Animation." holds the first, so size + 1 preselects the
    // last take. Two takes give item 3; an empty take list gives item 1, which is "No Animation."
    // itself.
    c.push_back(list + " -selectIndexedItem " + std::to_string(takes.size() + 1) + " RYXTAKELIST");
    c.push_back("separator -w 280;");
    // One string holds several statements. The three variables keep the generated names of the
    // radio buttons and must outlive this call, because later commands and the import command
    // refer to them. The two setParent calls at the end leave the collection and the layout, so
    // controls after them no longer join RYXCOLUMNLAYOUT.
    std::string radio = "string $collection1 = `radioCollection`;"
                        "string $rb1_ExclusiveMerge = `radioButton -label \"Exclusive Merge\"`;"
                        "string $rb2_AddToNewScene = `radioButton -label \"Add to new scene\"`;"
                        "string $rb3_Merge = `radioButton -label \"Merge\"`;"
                        "setParent ..; setParent ..;";
    // The mode numbers do not follow the order of the buttons: 0 is the first button, 1 the third
    // (Merge) and 2 the second (Add to new scene). A mode outside 0 to 2 adds no selection
    // statement.
    if (mode == 0) radio += "\tradioCollection -edit -select $rb1_ExclusiveMerge $collection1;";
    if (mode == 1) radio += "\tradioCollection -edit -select $rb3_Merge $collection1;";
    if (mode == 2) radio += "\tradioCollection -edit -select $rb2_AddToNewScene $collection1;";
    c.push_back(radio);
    c.push_back("separator -w 280;");
    c.push_back("setParent ..");
    c.push_back("text -al \"left\" -label \" Import units: centimeter\" ");
    c.push_back("text -al \"left\" -label \" Scale factor: 1\" ");
    c.push_back("separator -w 280;");
    const std::string box = "checkBox -p RYXIMPORTWINDOW -h 20 -label \"";
    c.push_back(box + "Pre-normalize weights\" -al \"left\" " + checkValue(true) +
                " RYXIMPORTFORCEWEIGHTNORMALIZE");
    c.push_back(box + "Convert incoming deforming Nulls to Joints\" -al \"left\" " + checkValue(false) +
                " RYXCONVERTDEFORMINGNULLTOJOINT");
    // Three cases. Above major version 5 the box is off and locked, whatever the mode and the
    // pivots argument say. Up to version 5 it is free in mode 2 and shows the pivots argument; in
    // the other modes it is locked on. So mode 2, version 5 and pivots true give "-v true " with
    // no -en flag, which leaves the box enabled.
    const std::string state = major > 5   ? "-en false -v false"
                              : mode == 2 ? checkValue(pivots)
                                          : "-en false -v true";
    c.push_back(box + "Merge pivot nodes as rotate axis and joint orient\" -al \"left\" " + state +
                " RYXREPLACENULLBYPIVOTS");
    // Keeps the pivot box in step when the user changes the mode, using the same rules as the
    // initial state above. The radio variables stand outside the quoted -cc text, so they are
    // resolved now to name the button being edited. Add to new scene merely unlocks the box and
    // gives no -v, so the value stays as it was.
    if (major <= 5)
    {
        c.push_back("radioButton -edit -cc \"checkBox -e -en false -v true RYXREPLACENULLBYPIVOTS\" "
                    "$rb1_ExclusiveMerge");
        c.push_back(
            "radioButton -edit -cc \"checkBox -e -en true RYXREPLACENULLBYPIVOTS\" $rb2_AddToNewScene");
        c.push_back(
            "radioButton -edit -cc \"checkBox -e -en false -v true RYXREPLACENULLBYPIVOTS\" $rb3_Merge");
    }
    c.push_back(box + "Import Hard Edges \" -al \"left\" " + checkValue(false) + " RYXEXPORTHARDEDGES");
    c.push_back(box + "Protect Driven Keys \" -al \"left\" " + checkValue(true) +
                " RYXIMPORTPROTECTDRIVENKEYS");
    // This row becomes the current parent, so the label and the rate field, which name no parent,
    // land inside it. The separator after them names the window and so stays out of the row.
    c.push_back(
        "rowLayout -p RYXIMPORTWINDOW -numberOfColumns 2 -columnWidth2 150 50 -columnAlign 1 \"left\"\t\t\t\t"
        "-columnAlign 2 \"left\" -columnAttach 1 \"both\" 0 -columnAttach 2 \"both\" 0");
    c.push_back("text -label \"Resampling frame rate (fps)\"");
    c.push_back("floatField -v 30.000000 -precision 3 -step 1 RYXFRAMERATEFIELD");
    c.push_back("separator -p RYXIMPORTWINDOW -hr true -st \"none\"");
    // The quotes pass through two readers. C++ leaves \" in the script text, and the assignment
    // turns that into plain quotes inside the variable. The stored command therefore still quotes
    // the path, and a file name with a space arrives as one argument.
    c.push_back("string $RYXImportButtonCommand = \"RYXImport -f \\\"" + file +
                "\\\" -caller \\\"RYXImportDialog\\\"\"");
    c.push_back(
        "rowLayout -p RYXIMPORTWINDOW -numberOfColumns 4 -columnWidth4 65 75 5 75 -columnAlign 2 \"center\""
        "\t\t\t\t-columnAlign 4 \"center\" -columnAttach 2 \"both\" 0  \t\t\t\t-columnAttach 4 \"both\" 0");
    c.push_back("separator -st \"none\"");
    // The variable is expanded while the button is being built, so the button holds the finished
    // command text and not a reference to the variable.
    c.push_back("button -rs false -label \"Import\" -c $RYXImportButtonCommand  RYXSORNBUTTON");
    c.push_back("separator -st \"none\"");
    // Cancel hides the window without deleting it. The controls and their values survive, and a
    // later showWindow brings them back as they were.
    c.push_back("string $RYXCancelButtonCommand = \"window -e -vis false RYXIMPORTWINDOW\"");
    c.push_back("button -rs false -label \"Cancel\" -c $RYXCancelButtonCommand RYXCANCELBUTTON");
    // Leaves the button row. Without this the next separator, which names no parent, would become
    // a fifth child of the row.
    c.push_back("setParent ..;");
    c.push_back("separator -w 280 -st \"single\";");
    c.push_back("text -p RYXIMPORTWINDOW -label \" \" -al \"center\" RYXSORNSTATUS");
    c.push_back("text -p RYXIMPORTWINDOW -label \" \" -al \"center\" RYXSORNPROGRESSMETER");
    c.push_back("separator -w 280 -st \"single\";");
    c.push_back(std::string("text -p RYXIMPORTWINDOW -label\"") + kAbout + "\" -al \"left\"");
    c.push_back("showWindow RYXIMPORTWINDOW");
    return c;
}

// What the Import button's second "RYXImport" call read back from the window.
struct ReadBack
{
    // Counts the calls that passed the argument check, so 0 proves that the Import button's
    // command did not get through.
    int calls = 0;
    // 0 is Exclusive Merge, 1 is Merge and 2 is Add to new scene, the same numbers importDialog
    // takes. The start value -1 means nothing has been read yet.
    int mode = -1;
    // Index into the takes, counted from 0, with -1 for no take. The start value -2 keeps "not
    // read" apart from "no take chosen".
    int take = -2;
    bool pivots = false;
    bool normalize = false;
    double rate = 0.0;
};

// Fixture for all the dialog tests. It registers a substitute RYXImport whose findings go into
// read; googletest makes a new fixture object for each test, so read starts from its defaults
// every time.
class Dialogs : public HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        // stands in for the plug-in's import command in its dialog mode
        addCommand<10>("RYXImport",
                       [this](HPxCommand& self, const HArgList& args)
                       {
                           // Accepts just the form the Import button sends: -f, the path, -caller
                           // and RYXImportDialog make four arguments, with the caller at index 3.
                           // Anything else fails before the counter or the window is touched.
                           if (args.length() != 4 || args.asString(3) != "RYXImportDialog")
                               return HStatus::kFailure;
                           ++read.calls;
                           int on = 0;
                           HIntArray picked;
                           HGlobal::executeCommand("text -e -label \"Importing...\" RYXSORNSTATUS");
                           HGlobal::executeCommand("radioButton -q -sl $rb1_ExclusiveMerge", on);
                           // Merge is what remains when neither of the other buttons is selected,
                           // so $rb3_Merge is not queried. With Merge chosen both queries give 0
                           // and the mode stays 1; with Add to new scene the first guess of 1 is
                           // raised to 2 below.
                           read.mode = on ? 0 : 1;
                           HGlobal::executeCommand("radioButton -q -sl $rb2_AddToNewScene", on);
                           if (on && read.mode != 0) read.mode = 2;
                           HGlobal::executeCommand("textScrollList -q -sii RYXTAKELIST", picked);
                           // Turns the list position into a take index by removing the 1-based
                           // start and the "No Animation." entry. Item 2 gives 0, the first take;
                           // item 1 gives -1, and so does an empty selection.
                           read.take = picked.length() > 0 && picked[0] - 2 >= 0 ? picked[0] - 2 : -1;
                           HGlobal::executeCommand("checkBox -q -v RYXIMPORTFORCEWEIGHTNORMALIZE", on);
                           read.normalize = on == 1;
                           HGlobal::executeCommand("checkBox -q -v RYXREPLACENULLBYPIVOTS", on);
                           // The box counts in mode 2 alone. In the other two modes the result is
                           // true whatever the query returned.
                           read.pivots = read.mode != 2 || on == 1;
                           HGlobal::executeCommand("floatField -q -v RYXFRAMERATEFIELD", read.rate);
                           self.setResult("Success");
                           // The window is deleted from within its own button's command, and the
                           // check makes the deletion conditional on it still existing. Control
                           // pointers a test took earlier must not be used after this.
                           HGlobal::executeCommand("window -ex RYXIMPORTWINDOW", on);
                           if (on) HGlobal::executeCommand("deleteUI RYXIMPORTWINDOW");
                           return HStatus::kSuccess;
                       });
    }

    // Runs a dialog's strings as the plug-in does, each through executeCommand, and expects no failure.
    void build(const std::vector<std::string>& commands)
    {
        for (const std::string& command : commands)
        {
            HStringArray ignored;
            // EXPECT lets the loop go on after a failure, so one run reports every command that
            // fails, along with its text and the error output.
            EXPECT_TRUE(HGlobal::executeCommand(command, ignored)) << command << "\n" << err.str();
        }
        // Also catches an error that was recorded although the call itself reported success.
        EXPECT_EQ(host().record().errors().size(), 0u);
    }
    // Takes the script variable's name without the dollar sign and returns its value as text. For
    // the radio variables that is the generated control name, which ui().find and the responder
    // accept. An unknown name is reported as a test failure.
    std::string variable(const char* name)
    {
        HValue held;
        EXPECT_TRUE(host().interpreter().variable(name, held)) << name;
        return held.joined();
    }

    ReadBack read;
};

TEST_F(Dialogs, ImportDialogIsBuiltChosenInAndPressed)
{
    const std::string file = "/scenes/walk cycle.ryx";
    const std::vector<std::string> commands = importDialog(file, {"A", "B"}, 2, 5, true);
    build(commands);

    const HUiControl* window = ui().window("RYXIMPORTWINDOW");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->visible);
    EXPECT_EQ(window->title, "RYX Importer 6.0.2    for Sorn 65");
    EXPECT_EQ(window->attributes.at("s"), std::vector<std::string>{"false"});
    const HUiControl* list = ui().find("RYXTAKELIST");
    EXPECT_EQ(list->items, (std::vector<std::string>{"No Animation.", "A", "B"}));
    // Item 3 is take B, the last one: two takes plus the "No Animation." entry.
    EXPECT_EQ(list->selection, std::vector<int>{3});
    EXPECT_EQ(ui().windowOf(list->id), window);
    // Controls created without a name get their type and a running number. Only unnamed ones use
    // up a number, so the list of takes and the other named controls leave no gaps.
    EXPECT_EQ(ui().childNames("RYXCOLUMNLAYOUT"),
              (std::vector<std::string>{"text1", "separator1", "text2", "separator2", "radioCollection1",
                                        "radioButton1", "radioButton2", "radioButton3"}));
    EXPECT_EQ(ui().find(variable("rb2_AddToNewScene"))->label, "Add to new scene");
    EXPECT_TRUE(ui().find(variable("rb2_AddToNewScene"))->checked);
    EXPECT_FALSE(ui().find(variable("rb1_ExclusiveMerge"))->checked);
    const HUiControl* pivots = ui().find("RYXREPLACENULLBYPIVOTS");
    EXPECT_TRUE(pivots->enabled && pivots->checked);
    EXPECT_EQ(ui().find("RYXIMPORTPROTECTDRIVENKEYS")->label, "Protect Driven Keys ");
    EXPECT_EQ(ui().find("RYXFRAMERATEFIELD")->number, 30.0);
    EXPECT_EQ(ui().childNames("rowLayout1"), (std::vector<std::string>{"text5", "RYXFRAMERATEFIELD"}));
    EXPECT_EQ(ui().childNames("rowLayout2"),
              (std::vector<std::string>{"separator6", "RYXSORNBUTTON", "separator7", "RYXCANCELBUTTON"}));
    EXPECT_EQ(ui().find("RYXSORNBUTTON")->command,
              "RYXImport -f \"" + file + "\" -caller \"RYXImportDialog\"");
    EXPECT_EQ(ui().find("text6")->label, "RYX-Sorn import/export plugin.\nLegal notice, line one.\n"
                                         "Legal notice, line two.\nBuild number: 20050511");

    // the user picks take A, switches to Merge (which locks the pivot box on) and types a rate
    HResponder& user = host().responder();
    // Item 2 is take A, because item 1 is "No Animation.". The import command later reads this as
    // take 0.
    ASSERT_TRUE(user.selectListItems("RYXTAKELIST", {2}));
    ASSERT_TRUE(user.selectRadioButton(variable("rb3_Merge")));
    EXPECT_TRUE(!pivots->enabled && pivots->checked);
    EXPECT_FALSE(ui().find(variable("rb2_AddToNewScene"))->checked);
    EXPECT_FALSE(user.setCheckBox("RYXREPLACENULLBYPIVOTS", false)) << "a disabled box cannot be clicked";
    ASSERT_TRUE(user.setFloatField("RYXFRAMERATEFIELD", 25.0));
    // The number of commands recorded so far is the index at which the button's own command will
    // appear.
    const std::size_t pressedAt = host().record().commands().size();
    ASSERT_TRUE(user.press("RYXSORNBUTTON"));

    EXPECT_EQ(read.calls, 1);
    EXPECT_EQ(read.mode, 1);
    EXPECT_EQ(read.take, 0);
    EXPECT_TRUE(read.pivots);
    EXPECT_TRUE(read.normalize);
    EXPECT_EQ(read.rate, 25.0);
    // The substitute command deleted the window, so its controls are gone as well. The pointers
    // fetched above are not used from here on.
    EXPECT_EQ(ui().window("RYXIMPORTWINDOW"), nullptr);
    EXPECT_EQ(ui().find("RYXTAKELIST"), nullptr);

    // everything run is in the record, in order: the dialog, the change command, the button's command
    const std::vector<std::string> recorded = host().record().commands();
    ASSERT_GT(recorded.size(), pressedAt);
    EXPECT_TRUE(std::equal(commands.begin(), commands.end(), recorded.begin()));
    // The change command comes directly after the dialog's strings, although the list choice was
    // made before it: picking a list item ran no command here.
    EXPECT_EQ(recorded[commands.size()], "checkBox -e -en false -v true RYXREPLACENULLBYPIVOTS");
    EXPECT_EQ(recorded[pressedAt], "RYXImport -f \"" + file + "\" -caller \"RYXImportDialog\"");
    EXPECT_EQ(recorded[pressedAt + 1], "text -e -label \"Importing...\" RYXSORNSTATUS");
    EXPECT_EQ(recorded.back(), "deleteUI RYXIMPORTWINDOW");
}

TEST_F(Dialogs, VersionSixFileWithoutTakesAndCancel)
{
    // The last argument asks for pivots, but version 6 overrides it, so the box is expected off
    // and locked.
    build(importDialog("/scenes/still.ryx", {}, 0, 6, true));
    const HUiControl* pivots = ui().find("RYXREPLACENULLBYPIVOTS");
    EXPECT_TRUE(!pivots->enabled && !pivots->checked);
    EXPECT_EQ(ui().find("RYXTAKELIST")->selection, std::vector<int>{1});
    EXPECT_TRUE(ui().find(variable("rb1_ExclusiveMerge"))->checked);

    // no change command is tied to the buttons of a version 6 file
    const std::size_t before = host().record().commands().size();
    ASSERT_TRUE(host().responder().selectRadioButton(variable("rb2_AddToNewScene")));
    EXPECT_EQ(host().record().commands().size(), before);
    EXPECT_TRUE(!pivots->enabled && !pivots->checked);

    ASSERT_TRUE(host().responder().press("RYXCANCELBUTTON"));
    EXPECT_FALSE(ui().window("RYXIMPORTWINDOW")->visible);
    EXPECT_FALSE(host().responder().press("RYXSORNBUTTON")) << "a hidden window's button cannot be pressed";
    EXPECT_EQ(read.calls, 0);

    // shown again, Import reads the only item as no take and the stored mode
    ASSERT_TRUE(run("showWindow RYXIMPORTWINDOW"));
    ASSERT_TRUE(host().responder().press("RYXSORNBUTTON"));
    // The single list item has position 1, and 1 - 2 gives -1, no take.
    EXPECT_EQ(read.take, -1);
    // The mode is the one chosen before Cancel, which shows that hiding and showing the window
    // kept the selection.
    EXPECT_EQ(read.mode, 2);
}

TEST_F(Dialogs, ExportDialogTiesTheTiffBoxToEmbedTextures)
{
    // Both boxes must exist before the -edit line, which attaches a change command to the first
    // one that acts on the second.
    build({
        "window -rtf true -s false -t \"RYX Exporter 6.0.2  for Sorn 65\"  RYXEXPORTWINDOW",
        "columnLayout -p RYXEXPORTWINDOW -w 300 -co \"both\" 10 -rs 5 RYXCOLUMNLAYOUT",
        "checkBox -p RYXEXPORTWINDOW -h 20 -label \"Embed Textures\" -al \"left\" -v false -en true  "
        "RYXEXPORTEMBEDTEXTURES",
        "checkBox -p RYXEXPORTWINDOW -h 20 -label \"Portable format (TIFF)\" -al \"left\" -en false -v true  "
        "RYXEXPORTCONVERT2TIF",
        "checkBox -edit -cc \"checkBox -e -en `checkBox -q -v RYXEXPORTEMBEDTEXTURES` RYXEXPORTCONVERT2TIF\" "
        "RYXEXPORTEMBEDTEXTURES",
        "showWindow RYXEXPORTWINDOW",
    });
    // the backtick stays text inside the stored string until the change runs it
    EXPECT_EQ(ui().find("RYXEXPORTEMBEDTEXTURES")->changeCommand,
              "checkBox -e -en `checkBox -q -v RYXEXPORTEMBEDTEXTURES` RYXEXPORTCONVERT2TIF");
    const HUiControl* tiff = ui().find("RYXEXPORTCONVERT2TIF");
    EXPECT_FALSE(tiff->enabled);
    // The new value must be stored before the change command runs, because the command queries
    // this same box for the -en argument. Ticking it thus enables the TIFF box, and clearing it
    // disables the TIFF box again.
    ASSERT_TRUE(host().responder().setCheckBox("RYXEXPORTEMBEDTEXTURES", true));
    EXPECT_TRUE(tiff->enabled);
    ASSERT_TRUE(host().responder().setCheckBox("RYXEXPORTEMBEDTEXTURES", false));
    EXPECT_FALSE(tiff->enabled);
}

TEST_F(Dialogs, ConfirmDialogsTakeQueuedAnswers)
{
    const std::string twoButtons =
        "confirmDialog -t \"RYX import Warning\" -m \"First line\\nSecond line\" -b \"Yes\" -b \"No\"";
    HResponder& user = host().responder();
    // Answers are used up in the order they are queued, one for each dialog, so the first four
    // cases below must stay in this order. The fifth case finds the queue empty.
    user.queueAnswer("No");
    user.queueDismiss();
    user.queueAnswer(" Unlock ");
    user.queueAnswer("Maybe");

    struct Case
    {
        std::string command;
        bool ok;
        std::string result;
        // True when an entry was taken from the queue, even if it was a dismissal or an answer the
        // dialog then refused.
        bool answered;
        bool dismissed;
    };
    const Case cases[] = {
        {twoButtons, true, "No", true, false},
        {twoButtons, true, "dismiss", true, true},
        {"confirmDialog -t \"T\" -m \"Locked\" -b \" Unlock All \" -b \" Unlock \" -b \" Keep All Locked \"",
         true, " Unlock ", true, false},
        {twoButtons, false, "", true, false},
        {"confirmDialog -t \"RYX export Error\" -m \"Nothing queued\" -b \"Ok\"", true, "dismiss", false,
         true},
    };
    for (const Case& c : cases)
    {
        HStringArray answer;
        EXPECT_EQ(static_cast<bool>(HGlobal::executeCommand(c.command, answer)), c.ok) << c.command;
        // A refused answer leaves the result array empty, which is compared as an empty string.
        EXPECT_EQ(answer.length() ? answer[0].str() : std::string(), c.result) << c.command;
        const HRecordEntry dialog = host().record().dialogs().back();
        EXPECT_EQ(dialog.answered, c.answered) << c.command;
        EXPECT_EQ(dialog.dismissed, c.dismissed) << c.command;
    }
    const HRecordEntry first = host().record().dialogs().front();
    EXPECT_EQ(first.title, "RYX import Warning");
    EXPECT_EQ(first.message, "First line\nSecond line");
    EXPECT_EQ(first.buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(lastError(), "confirmDialog: the answer \"Maybe\" is none of its buttons");
    // The refused "Maybe" was consumed too, so it cannot reach a later dialog.
    EXPECT_EQ(user.pending(), 0u);

    // a user who takes the dialogs' choices: the first button, unless an answer is queued
    user.takeFirstButtons(true);
    user.queueAnswer("No");
    // The queued "No" goes first; the second dialog finds the queue empty and takes its first
    // button, "Yes".
    for (const char* expected : {"No", "Yes"})
    {
        HStringArray answer;
        ASSERT_TRUE(HGlobal::executeCommand(twoButtons, answer));
        EXPECT_EQ(answer[0].str(), expected);
        EXPECT_TRUE(host().record().dialogs().back().answered);
    }
    user.takeFirstButtons(false);
}

TEST_F(Dialogs, EditableMessageWindowIsBuiltAndHiddenByItsButton)
{
    // The opening query names a window that does not exist yet. It must succeed without recording
    // an error, since build checks both.
    build({
        "window -ex RYXEDITMSGDIALOG",
        "window -rtf true -s false -t \"Log\" RYXEDITMSGDIALOG; columnLayout -w 250 -co \"both\" 10 -rs 5 ",
        "separator -hr true -st \"none\";",
        "textField -ed true -w 250 -h 250 -tx \"line 1\\nline 2\"; separator -hr true -st \"none\";",
        "\t\t\trowLayout -numberOfColumns 2 -columnWidth2 175 75 -columnAlign 1 \"center\"\t\t\t-columnAlign "
        "2 "
        "\"center\" -columnAttach 1 \"both\" 0 -columnAttach 2 \"both\" 0;\t\t\tseparator -hr false -st "
        "\"none\";"
        "\t\t\tbutton -label \"Ok\" -c \"window -e -vis false RYXEDITMSGDIALOG\";",
        "showWindow RYXEDITMSGDIALOG",
    });
    EXPECT_EQ(ui().find("textField1")->text, "line 1\nline 2");
    ASSERT_EQ(ui().childNames("rowLayout1"), (std::vector<std::string>{"separator3", "button1"}));
    // Ok merely hides the window, so the -ex query below still gives 1 until deleteUI removes it.
    ASSERT_TRUE(host().responder().press("button1"));
    EXPECT_FALSE(ui().window("RYXEDITMSGDIALOG")->visible);
    EXPECT_EQ(value("window -ex RYXEDITMSGDIALOG"), HValue::ofInt(1));
    ASSERT_TRUE(run("deleteUI RYXEDITMSGDIALOG"));
    EXPECT_EQ(value("window -ex RYXEDITMSGDIALOG"), HValue::ofInt(0));
}

TEST_F(Dialogs, ResponderRefusesWhatAUserCouldNotDo)
{
    // The faulty command of the button Bad is stored without being parsed, so building the window
    // succeeds and the unknown flag shows up when the button is pressed.
    ASSERT_TRUE(run(
        "window W; columnLayout; checkBox -en false Off; checkBox On; button -c \"checkBox -bogus 1\" Bad; "
        "textScrollList -append \"a\" -append \"b\" L"));
    HResponder& user = host().responder();
    EXPECT_FALSE(user.press("On")) << "not a button";
    EXPECT_FALSE(user.setCheckBox("On", true)) << "window not shown";
    ASSERT_TRUE(run("showWindow W"));
    EXPECT_FALSE(user.setCheckBox("Off", true));
    EXPECT_FALSE(user.press("Missing"));
    // The list has two items, so the valid positions are 1 and 2.
    EXPECT_FALSE(user.selectListItems("L", {3}));
    EXPECT_FALSE(user.selectListItems("L", {1, 2})) << "one selection only";
    EXPECT_TRUE(user.selectListItems("L", {2}));
    // a button whose command fails reports that command's failure
    EXPECT_FALSE(user.press("Bad"));
    EXPECT_EQ(lastError(), "checkBox: unknown flag -bogus");
    // The refused clicks must leave the control's value unchanged.
    EXPECT_FALSE(ui().find("Off")->checked);
}
} // namespace
