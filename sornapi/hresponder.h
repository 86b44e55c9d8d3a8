// HResponder: the user in front of the stand-in host. It answers confirm dialogs from a queue and
// works the controls of shown windows, running their commands as the host would on a click.
//
// The stand-in's choices:
// - a dialog takes the next queued answer, a button label or "dismissed"; with none queued it is
//   dismissed and recorded as unanswered, or, once the responder is told to take the dialogs'
//   choices, answered with its first button;
// - a control can be worked only when it exists, is of the right kind, is enabled and sits in a shown
//   window; otherwise the call fails and changes nothing;
// - pressing a button runs its "-c" string; a change to a check box, radio button, float field or
//   list selection runs the control's "-cc" string, and only when the value really changed (selecting
//   a radio button runs its own string, not that of the one it turns off);
// - the strings run through the host like any command and are recorded; the call returns their status.
#pragma once

#include "sornapi/hstatus.h"

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

class HHost;
struct HUiControl;
enum class HUiKind;

struct HAnswer
{
    bool dismissed = false;
    std::string label;
};

class HResponder
{
public:
    explicit HResponder(HHost& host) : mHost(host) {}

    void queueAnswer(const std::string& label) { mAnswers.push_back(HAnswer{false, label}); }
    void queueDismiss() { mAnswers.push_back(HAnswer{true, {}}); }
    std::size_t pending() const { return mAnswers.size(); }
    // With nothing queued, a dialog is answered with its first button (the user takes its choice).
    void takeFirstButtons(bool on) { mFirstButtons = on; }
    bool takesFirstButtons() const { return mFirstButtons; }
    // No answers queued, dialogs dismissed again (a new session).
    void clear()
    {
        mAnswers.clear();
        mFirstButtons = false;
    }
    // The next queued answer; false when none is queued.
    bool takeAnswer(HAnswer& answer);

    HStatus press(const std::string& button);
    HStatus setCheckBox(const std::string& name, bool ticked);
    HStatus selectRadioButton(const std::string& name);
    HStatus setFloatField(const std::string& name, double value);
    HStatus selectListItems(const std::string& name, const std::vector<int>& oneBased);
    // Sets a control from text, by its kind: a check box to a boolean, a float field to a number, a
    // radio button selected by "true" or "1", a list's selection to one-based indices joined by ",".
    HStatus setControl(const std::string& name, const std::string& value);

private:
    HUiControl* usable(const std::string& name, HUiKind kind, const char* action);
    HStatus runCommand(const std::string& command);

    HHost& mHost;
    std::deque<HAnswer> mAnswers;
    bool mFirstButtons = false;
};
