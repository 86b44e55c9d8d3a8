// The confirm and three-button dialogs as the host sees them: the exact command strings, the
// answers through the responder, texts that would break a command string, and the progress meter.
#include "plugin/ryxsorndialog.h"
#include "plugin/tests/ryxsorntest.h"

namespace
{
using RyxSornDialogs = PluginTest;

// Pop gives back the position of the pressed button: 1 when the answer equals the second label,
// otherwise 0. A dismissed dialog therefore reads the same as a press on the first button, which
// the fourth row pins down.
TEST_F(RyxSornDialogs, ConfirmDialogStringsAndAnswers)
{
    struct Case
    {
        const char* button1; // null: one button
        const char* answer;  // null: dismissed
        const char* command;
        int expected;
    };
    // The doubled backslash is one backslash in memory, so dialog and command string both carry
    // the two characters \n. The host turns them into a line feed when it runs the command, which
    // is why the recorded message is compared with a real line break.
    const Case cases[] = {
        {nullptr, "Ok", "confirmDialog -t \"RYX export Warning\" -m \"Line one\\nLine two\" -b \"Ok\"", 0},
        {"No", "No", "confirmDialog -t \"RYX export Warning\" -m \"Line one\\nLine two\" -b \"Yes\" -b \"No\"", 1},
        {"No", "Yes", "confirmDialog -t \"RYX export Warning\" -m \"Line one\\nLine two\" -b \"Yes\" -b \"No\"", 0},
        {"No", nullptr, "confirmDialog -t \"RYX export Warning\" -m \"Line one\\nLine two\" -b \"Yes\" -b \"No\"", 0},
        // both labels alike: either press matches the second
        {"Yes", "Yes", "confirmDialog -t \"RYX export Warning\" -m \"Line one\\nLine two\" -b \"Yes\" -b \"Yes\"", 1},
    };
    for (const Case& c : cases)
    {
        // The record is emptied for each row, since the checks below expect exactly one command
        // and one dialog in it.
        host().record().clear();
        RyxSornConfirmDialog dialog;
        dialog.Title("RYX export Warning");
        dialog.Message("Line one\\nLine two");
        // With no Button call the dialog keeps its built-in single "Ok". Setting index 1 is what
        // adds a second -b to the command.
        if (c.button1)
        {
            dialog.Button(0, "Yes");
            dialog.Button(1, c.button1);
        }
        // Index 5 lies past the two buttons. The call must change nothing, and the exact command
        // compared below would show an extra or overwritten label.
        dialog.Button(5, "ignored");
        // The answer has to be waiting before Pop runs, because Pop sends the command and reads
        // the reply in one call.
        if (c.answer)
            user().queueAnswer(c.answer);
        else
            user().queueDismiss();
        EXPECT_EQ(dialog.Pop(), c.expected) << c.command;
        EXPECT_EQ(commands(), std::vector<std::string>{c.command});
        // Fatal on purpose: the next line indexes the first dialog and would read past the end of
        // an empty list.
        ASSERT_EQ(dialogs().size(), 1u);
        EXPECT_EQ(dialogs()[0].message, "Line one\nLine two");
    }
}

TEST_F(RyxSornDialogs, ConfirmDialogDefaults)
{
    // Title and button are left alone, so the command shows the defaults: the class name as title
    // and one "Ok".
    RyxSornConfirmDialog dialog;
    dialog.Message("Left as built");
    EXPECT_EQ(dialog.Pop(), 0);
    EXPECT_EQ(commands(), std::vector<std::string>{
                              "confirmDialog -t \"RyxSornConfirmDialog\" -m \"Left as built\" -b \"Ok\""});
}

// EditMessage switches Pop from confirmDialog to a window of its own. Pop returns once that window
// is shown, without waiting for a press, so it has no button to report and gives -1, a value
// outside the button positions.
TEST_F(RyxSornDialogs, EditableMessageWindow)
{
    RyxSornConfirmDialog dialog;
    dialog.Title("Log");
    dialog.Button(0, "Close");
    dialog.EditMessage("line 1\\nline 2");
    EXPECT_EQ(dialog.Pop(), -1);
    // The first string asks whether the window exists. On this first run it does not, so creation
    // follows directly; compare the second run below, where a deleteUI comes in between.
    const std::vector<std::string> expected = {
        "window -ex RYXEDITMSGDIALOG",
        "window -rtf true -s false -t \"Log\" RYXEDITMSGDIALOG; columnLayout -w 250 -co \"both\" 10 -rs 5 ",
        "separator -hr true -st \"none\";textField -ed true -w 250 -h 250 -tx \"line 1\\nline 2\"; separator -hr "
        "true -st \"none\";",
        "\t\t\trowLayout -numberOfColumns 2 -columnWidth2 175 75 -columnAlign 1 \"center\"\t\t\t-columnAlign 2 "
        "\"center\" -columnAttach 1 \"both\" 0 -columnAttach 2 \"both\" 0;\t\t\tseparator -hr false -st \"none\";"
        "\t\t\tbutton -label \"Close\" -c \"window -e -vis false RYXEDITMSGDIALOG\";",
        "showWindow RYXEDITMSGDIALOG",
    };
    EXPECT_EQ(commands(), expected);
    // No modal dialog may be recorded, which proves that the confirmDialog path was not taken as
    // well.
    EXPECT_TRUE(dialogs().empty());
    EXPECT_TRUE(host().record().errors().empty()) << m_err.str();
    // The text field is created without a name, so it is looked up by the name the host gives it,
    // textField1.
    EXPECT_EQ(host().ui().find("textField1")->text, "line 1\nline 2");

    // the button only hides the window; the next editable dialog replaces it
    ASSERT_TRUE(user().press("button1"));
    // Hidden is not deleted: the window still holds its name, and that is the state the second Pop
    // has to cope with.
    EXPECT_FALSE(host().ui().window("RYXEDITMSGDIALOG")->visible);
    host().record().clear();
    dialog.EditMessage("again");
    EXPECT_EQ(dialog.Pop(), -1);
    // Guards the index 1 used on the next line.
    ASSERT_GE(commands().size(), 2u);
    // Position 0 is the existence query. It now answers yes, so the old window is removed before
    // another is created under the same name.
    EXPECT_EQ(commands()[1], "deleteUI RYXEDITMSGDIALOG");
    EXPECT_TRUE(host().ui().window("RYXEDITMSGDIALOG")->visible);
}

TEST_F(RyxSornDialogs, ThreeButtonDialog)
{
    struct Case
    {
        bool setAll;
        const char* answer; // null: dismissed
        int expected;
    };
    // As in the confirm dialog, a dismissal gives 0, the same as a press on the first button. The
    // blanks around the labels are part of them and must match in the answer.
    const Case cases[] = {
        {true, " Unlock All ", 0},
        {true, " Unlock ", 1},
        {true, " Keep All Locked ", 2},
        {true, nullptr, 0},
        // labels 1 and 2 never set both read "Left empty": label 1 is compared first
        {false, "Left empty", 1},
    };
    for (const Case& c : cases)
    {
        host().record().clear();
        RyxSorn3ButtonDialog dialog;
        dialog.Title("RYX import Warning");
        dialog.Message("Animated attribute is locked");
        if (c.setAll)
        {
            dialog.Button(0, " Unlock All ");
            dialog.Button(1, " Unlock ");
            dialog.Button(2, " Keep All Locked ");
        }
        // An index below the range is dropped just like one above it; the label list compared
        // below has no trace of it.
        dialog.Button(-1, "ignored");
        if (c.answer)
            user().queueAnswer(c.answer);
        else
            user().queueDismiss();
        EXPECT_EQ(dialog.Pop(), c.expected);
        // When nothing is set, button 0 reads "Ok" while 1 and 2 share one placeholder text, so
        // all three -b parts still appear in the command.
        const std::string labels = c.setAll ? " -b \" Unlock All \" -b \" Unlock \" -b \" Keep All Locked \""
                                            : " -b \"Ok\" -b \"Left empty\" -b \"Left empty\"";
        EXPECT_EQ(commands(), std::vector<std::string>{
                                  "confirmDialog -t \"RYX import Warning\" -m \"Animated attribute is locked\"" + labels});
    }
}

// Titles, messages and labels read from files show as they are and run nothing.
TEST_F(RyxSornDialogs, HostileTextsShowAsTheyAre)
{
    // This window is the bait: a text that broke out of its quotes could delete it, and the check
    // at the end of each round looks for it.
    MakeTargetWindow();
    for (const std::string& text : HostileTexts())
    {
        host().record().clear();
        RyxSornConfirmDialog confirm;
        confirm.Title(text.c_str());
        confirm.Message(text.c_str());
        // The harmless label comes first, so a result of 1 needs the hostile label to come back
        // from the host unchanged and match.
        confirm.Button(0, "Keep");
        confirm.Button(1, text.c_str());
        user().queueAnswer(text);
        EXPECT_EQ(confirm.Pop(), 1) << text;

        RyxSorn3ButtonDialog three;
        three.Title(text.c_str());
        three.Message(text.c_str());
        three.Button(0, "a");
        three.Button(1, "b");
        three.Button(2, text.c_str());
        user().queueAnswer(text);
        EXPECT_EQ(three.Pop(), 2) << text;

        // The record was cleared once, before the confirm dialog, so it must now hold both dialogs
        // of this round.
        ASSERT_EQ(dialogs().size(), 2u) << text;
        for (const HRecordEntry& dialog : dialogs())
        {
            EXPECT_EQ(dialog.title, text);
            EXPECT_EQ(dialog.message, text);
            // The hostile text is the last label in both dialogs, at index 1 in one and 2 in the
            // other, so back() serves for both.
            EXPECT_EQ(dialog.buttons.back(), text);
        }
        // The same object is reused: its title stays set, and EditMessage moves it to the window
        // path, where the text is quoted into other commands.
        confirm.EditMessage(text.c_str());
        EXPECT_EQ(confirm.Pop(), -1);
        EXPECT_EQ(host().ui().window("RYXEDITMSGDIALOG")->title, text);
        EXPECT_TRUE(TargetWindowExists()) << text;
        EXPECT_TRUE(host().record().errors().empty()) << text << "\n" << m_err.str();
    }
}

// The meter keeps what it is fed and shows it in its window's progress text while a run the
// commands started goes on, at most once an interval; it shows nothing without the dialog, after
// the run, or when its window has gone.
TEST_F(RyxSornDialogs, ProgressMeterShowsALongRunInItsOpenDialog)
{
    // The interval is static and outlives the test. Putting it back in a destructor also covers
    // the early return of a failed ASSERT.
    struct Interval
    {
        ~Interval() { RyxSornProgressMeter::smInterval = 1.0; }
    } restore;
    ASSERT_TRUE(HGlobal::executeCommand("window -t \"Export\" RYXEXPORTWINDOW; columnLayout -p RYXEXPORTWINDOW; "
                                        "text -p RYXEXPORTWINDOW -label \" \" RYXSORNPROGRESSMETER; showWindow RYXEXPORTWINDOW"));
    // Looks the control up by name on each call and uses the result unchecked, so it may be called
    // only while the window exists.
    const auto shown = [this] { return host().ui().find("RYXSORNPROGRESSMETER")->label; };

    // A leftover count is planted so that the check after Reset can tell a real zeroing from a
    // value that was 0 already.
    RyxSornProgressMeter::smIndex = 4;
    // Far longer than the test takes, so no update falls due and the label must keep its single
    // blank.
    RyxSornProgressMeter::smInterval = 3600.0;
    RyxSornProgressMeter::Reset(true, "RYXEXPORTWINDOW");
    EXPECT_EQ(RyxSornProgressMeter::smIndex, 0);
    host().record().clear();
    RyxSornProgressMeter::Section("Exporting geometry...");
    RyxSornProgressMeter::Activate("box");
    EXPECT_STREQ(RyxSornProgressMeter::smSection, "Exporting geometry...");
    EXPECT_TRUE(commands().empty()) << "a short run runs no command";
    EXPECT_EQ(shown(), " ");

    // With an interval of zero the next call is due at once. The section stored earlier appears
    // although it was never shown, and "ball" has replaced "box".
    RyxSornProgressMeter::smInterval = 0.0;
    RyxSornProgressMeter::Activate("ball");
    EXPECT_EQ(shown(), "Exporting geometry... - ball");
    // The label goes between section and item, and the item from the earlier Activate is kept. The
    // quotes must be escaped on the way to the host to read back like this.
    RyxSornProgressMeter::Label("Pass \"1\" of 2");
    EXPECT_EQ(shown(), "Exporting geometry... - Pass \"1\" of 2 - ball");

    RyxSornProgressMeter::Done();
    RyxSornProgressMeter::Activate("cone");
    EXPECT_EQ(shown(), "Exporting geometry... - Pass \"1\" of 2 - ball") << "the run is over";
    RyxSornProgressMeter::Reset(false, "RYXEXPORTWINDOW");
    RyxSornProgressMeter::Activate("cone");
    EXPECT_EQ(shown(), "Exporting geometry... - Pass \"1\" of 2 - ball") << "no dialog";
    // Reset also empties the section, so text from an earlier run cannot turn up in the next one.
    EXPECT_STREQ(RyxSornProgressMeter::smSection, "");

    ASSERT_TRUE(HGlobal::executeCommand("deleteUI RYXEXPORTWINDOW"));
    // The run starts with a dialog named but its window already deleted. The meter has to ask the
    // host first, because editing a missing control would leave an error in the record.
    RyxSornProgressMeter::Reset(true, "RYXEXPORTWINDOW");
    host().record().clear();
    RyxSornProgressMeter::Activate("cone");
    EXPECT_EQ(commands(), std::vector<std::string>{"window -ex RYXEXPORTWINDOW"}) << "looked for, not shown";
    EXPECT_TRUE(host().record().errors().empty());
    // The meter's state is static, so the run is ended here rather than left open for later tests.
    RyxSornProgressMeter::Done();
}
} // namespace
