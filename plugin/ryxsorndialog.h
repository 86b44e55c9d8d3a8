// The dialogs the export and import show through the host: RyxSornConfirmDialog (a message with one
// or two buttons, or an editable text window), RyxSorn3ButtonDialog (a question with three buttons),
// and RyxSornProgressMeter, which keeps a little state and draws nothing.
//
// Texts mark line breaks with the two characters backslash and n; the dialogs turn each into a line
// feed and pass every text to the host as a quoted string, so a title, message or label shows as it
// is whatever it holds (quotes, backslashes, semicolons).
#pragma once

#include "foundation/ystringa.h"

class RyxSornConfirmDialog
{
public:
    RyxSornConfirmDialog();
    ~RyxSornConfirmDialog();

    void Title(const char* title) { m_title = title; }
    void Title(const ryxsdk_600::YString& title) { Title(title.ToChars()); }
    // Sets the message and switches the editable mode off.
    void Message(const char* message);
    void Message(const ryxsdk_600::YString& message) { Message(message.ToChars()); }
    // Sets the message and switches the editable mode on.
    void EditMessage(const char* message);
    void EditMessage(const ryxsdk_600::YString& message) { EditMessage(message.ToChars()); }
    // Index 0 labels the first button, index 1 the second (and makes two); others are ignored.
    void Button(int index, const char* label);
    void Button(int index, const ryxsdk_600::YString& label) { Button(index, label.ToChars()); }

    // Shows the dialog and waits: 1 when the second button was pressed, else 0. The editable
    // window is shown without waiting, and -1 is returned.
    int Pop();

private:
    int PopEditable();

    ryxsdk_600::YString m_title;
    ryxsdk_600::YString m_message;
    ryxsdk_600::YString m_text; // kept for its users; no operation reads it
    int m_buttonCount = 1;
    ryxsdk_600::YString m_button0;
    ryxsdk_600::YString m_button1;
    int m_editable = 0;
};

class RyxSorn3ButtonDialog
{
public:
    RyxSorn3ButtonDialog();
    ~RyxSorn3ButtonDialog();

    void Title(const char* title) { m_title = title; }
    void Title(const ryxsdk_600::YString& title) { Title(title.ToChars()); }
    void Message(const char* message) { m_message = message; }
    void Message(const ryxsdk_600::YString& message) { Message(message.ToChars()); }
    // Index 0, 1 or 2 labels that button (1 and 2 also set the count); others are ignored.
    void Button(int index, const char* label);
    void Button(int index, const ryxsdk_600::YString& label) { Button(index, label.ToChars()); }

    // Shows all three buttons, whatever the count, and waits: the index of the first label equal
    // to the answer, 0 when none is (a dismissed dialog).
    int Pop();

private:
    ryxsdk_600::YString m_title;
    ryxsdk_600::YString m_message;
    ryxsdk_600::YString m_text; // kept for its users; no operation reads it
    int m_buttonCount = 1;
    ryxsdk_600::YString m_buttons[3];
};

// Static only; the commands reset it before every import and export, which feed it their section,
// label and the item they work on, and tell it when the run is done. A long run shows them while
// its dialog is open, in the window's progress text (RYXSORNPROGRESSMETER): at most once every
// smInterval seconds and not before, so a short run runs no command for it. Without the dialog,
// or outside a run the commands started, it shows nothing.
class RyxSornProgressMeter
{
public:
    RyxSornProgressMeter() = delete;

    static void Reset(bool showUI, const char* windowName);
    static void Done();
    static void Activate(const char* item);
    static void Label(const char* text);
    static void Section(const char* text);

    static int smIndex;
    static bool smShowUI;
    static ryxsdk_600::YString smWindowName;
    static ryxsdk_600::YString smSection;
    static ryxsdk_600::YString smLabel;
    static ryxsdk_600::YString smItem;
    static double smInterval;

private:
    static void Show();
};
