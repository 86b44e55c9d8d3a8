// Confirm and three-button dialogs as command strings of the host's language, and the progress meter.
#include "plugin/ryxsorndialog.h"

#include "plugin/sornutility.h"
#include "sornapi/hglobal.h"

#include <chrono>
#include <string>

using namespace ryxsdk_600;

namespace
{
// The text as the host shows it (and answers it, for a label): each backslash-n marker a line feed.
std::string Shown(const char* text)
{
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p)
    {
        // At the last character p[1] is the terminating zero, so looking ahead stays inside the
        // string. A backslash not followed by n is copied unchanged.
        if (p[0] == '\\' && p[1] == 'n')
        {
            out += '\n';
            // Skips the backslash; the loop's own step then skips the n.
            ++p;
        }
        else
            out += *p;
    }
    return out;
}

std::string DialogText(const char* text)
{
    // Markers are resolved before quoting, because quoting first could change the very backslash a
    // marker is recognised by.
    return SornQuote(Shown(text));
}

std::string ConfirmCommand(const YString& title, const YString& message)
{
    return "confirmDialog -t " + DialogText(title) + " -m " + DialogText(message);
}

// The pressed button's label; empty when the dialog could not be shown.
std::string Answer(const std::string& command)
{
    HStringArray answer;
    // A failed command and an empty result look the same to callers: both give an empty label.
    if (!HGlobal::executeCommand(command, answer) || answer.length() == 0) return std::string();
    return answer[0].str();
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Confirm dialog

RyxSornConfirmDialog::RyxSornConfirmDialog()
    : m_title("RyxSornConfirmDialog"), m_message("Left empty"), m_button0("Ok"), m_button1("Left empty")
{
}

RyxSornConfirmDialog::~RyxSornConfirmDialog() = default;

void RyxSornConfirmDialog::Message(const char* message)
{
    m_message = message;
    m_editable = 0;
}

void RyxSornConfirmDialog::EditMessage(const char* message)
{
    m_message = message;
    m_editable = 1;
}

void RyxSornConfirmDialog::Button(int index, const char* label)
{
    if (index == 0)
        m_button0 = label;
    else if (index == 1)
    {
        m_button1 = label;
        // The count never goes back to 1, so once a second label is set each later non-editable
        // Pop shows two buttons.
        m_buttonCount = 2;
    }
}

int RyxSornConfirmDialog::Pop()
{
    if (m_editable) return PopEditable();
    std::string command = ConfirmCommand(m_title, m_message) + " -b " + DialogText(m_button0);
    if (m_buttonCount == 1)
    {
        // With one button there is nothing to tell apart, so the answer is not read.
        HGlobal::executeCommand(command);
        return 0;
    }
    command += " -b " + DialogText(m_button1);
    // The host answers with the label as displayed, so the stored label needs the same marker
    // conversion before comparing. A failed command gives an empty answer, which counts as the
    // first button unless the second label is empty too.
    return Answer(command) == Shown(m_button1) ? 1 : 0;
}

int RyxSornConfirmDialog::PopEditable()
{
    int exists = 0;
    HGlobal::executeCommand("window -ex RYXEDITMSGDIALOG", exists);
    // The window name is fixed, so one left from an earlier call has to go before it can be
    // created again.
    if (exists) HGlobal::executeCommand("deleteUI RYXEDITMSGDIALOG");
    HGlobal::executeCommand("window -rtf true -s false -t " + DialogText(m_title) +
                            " RYXEDITMSGDIALOG; columnLayout -w 250 -co \"both\" 10 -rs 5 ");
    HGlobal::executeCommand("separator -hr true -st \"none\";textField -ed true -w 250 -h 250 -tx " +
                            DialogText(m_message) + "; separator -hr true -st \"none\";");
    // The button only hides the window. It goes on existing until the next editable Pop finds and
    // deletes it.
    HGlobal::executeCommand("\t\t\trowLayout -numberOfColumns 2 -columnWidth2 175 75 -columnAlign 1 \"center\""
                            "\t\t\t-columnAlign 2 \"center\" -columnAttach 1 \"both\" 0 -columnAttach 2 \"both\" 0;"
                            "\t\t\tseparator -hr false -st \"none\";"
                            "\t\t\tbutton -label " +
                            DialogText(m_button0) + " -c \"window -e -vis false RYXEDITMSGDIALOG\";");
    HGlobal::executeCommand("showWindow RYXEDITMSGDIALOG");
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Three-button dialog

RyxSorn3ButtonDialog::RyxSorn3ButtonDialog()
    : m_title("RyxSorn3ButtonDialog"), m_message("Left empty"), m_buttons{"Ok", "Left empty", "Left empty"}
{
}

RyxSorn3ButtonDialog::~RyxSorn3ButtonDialog() = default;

void RyxSorn3ButtonDialog::Button(int index, const char* label)
{
    if (index < 0 || index > 2) return;
    m_buttons[index] = label;
    // Holds the last index set plus one, not the highest: labelling 2 and then 1 leaves 2. Pop
    // does not depend on it.
    if (index > 0) m_buttonCount = index + 1;
}

int RyxSorn3ButtonDialog::Pop()
{
    std::string command = ConfirmCommand(m_title, m_message);
    for (const YString& label : m_buttons)
        command += " -b " + DialogText(label);
    const std::string answer = Answer(command);
    // The lowest index wins among equal labels. With only button 0 labelled, the other two both
    // read "Left empty", and pressing the third returns 1.
    for (int i = 0; i < 3; ++i)
        if (answer == Shown(m_buttons[i])) return i;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Progress meter

int RyxSornProgressMeter::smIndex = 0;
bool RyxSornProgressMeter::smShowUI = true;
constinit YString RyxSornProgressMeter::smWindowName;
constinit YString RyxSornProgressMeter::smSection;
constinit YString RyxSornProgressMeter::smLabel;
constinit YString RyxSornProgressMeter::smItem;
double RyxSornProgressMeter::smInterval = 1.0;

namespace
{
// When the meter last showed its texts (or was reset), and whether a run is under way.
std::chrono::steady_clock::time_point gProgressShown;
bool gProgressRunning = false;
} // namespace

void RyxSornProgressMeter::Reset(bool showUI, const char* windowName)
{
    smIndex = 0;
    smShowUI = showUI;
    smWindowName = windowName;
    smSection = "";
    smLabel = "";
    smItem = "";
    // Starting the interval here keeps the first text back for smInterval seconds. The steady
    // clock is unaffected by changes to the system time.
    gProgressShown = std::chrono::steady_clock::now();
    gProgressRunning = true;
}

void RyxSornProgressMeter::Done()
{
    // The texts stay stored; only showing them stops until the next Reset.
    gProgressRunning = false;
}

void RyxSornProgressMeter::Activate(const char* item)
{
    smItem = item ? item : "";
    Show();
}

void RyxSornProgressMeter::Label(const char* text)
{
    smLabel = text ? text : "";
    Show();
}

void RyxSornProgressMeter::Section(const char* text)
{
    smSection = text ? text : "";
    Show();
}

void RyxSornProgressMeter::Show()
{
    if (!smShowUI || !gProgressRunning) return;
    const auto now = std::chrono::steady_clock::now();
    // With an interval of 1 and a reset at 0 s, calls at 0.4 and 0.9 s show nothing and one at 1.2
    // s does. A skipped text stays stored and appears at the next showing unless replaced by then.
    if (std::chrono::duration<double>(now - gProgressShown).count() < smInterval) return;
    // Stamped before the window is looked up, so a closed window also costs at most one query per
    // interval.
    gProgressShown = now;
    // the dialog may be closed (a run the dialog did not start)
    int open = 0;
    if (!HGlobal::executeCommand("window -ex " + SornWord(smWindowName.ToChars()), open) || !open) return;
    std::string text;
    // Empty parts leave no separator behind: section "Writing", no label and item "cube" give
    // "Writing - cube".
    for (const YString* part : {&smSection, &smLabel, &smItem})
        if (!part->IsEmpty()) text += (text.empty() ? "" : " - ") + std::string(part->ToChars());
    HGlobal::executeCommand("text -e -label " + SornQuote(text) + " RYXSORNPROGRESSMETER");
}
