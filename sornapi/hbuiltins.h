// HBuiltins: the host's own commands, each with its fixed table of flags: the window, layout and
// control commands of the plug-in's dialogs, confirmDialog, exists, commandEcho, setParent, showWindow
// and deleteUI, and the scene commands of hscenecommands.h.
//
// The stand-in's choices:
// - a control made returns its name; edit mode returns nothing; a query returns an int for a boolean
//   or int, a double, a string, or the int array of a list's selection;
// - "window -ex NAME" answers 1 or 0 for a window of that name, and takes no other flag;
// - "setParent .." moves the current parent up one level and stays at a window; no other argument;
// - "exists NAME" answers 1 for a host command or a registered plug-in command, else 0;
// - confirmDialog takes its answer from the responder (hresponder.h); its result is the label of the
//   button pressed, or "dismiss" when dismissed; an answer that is none of its buttons fails it;
// - commandEcho -st turns the echo of every command run from outside the interpreter on or off;
// - programmatic changes (-v, -select, -sii) run no "-c" or "-cc" command: only the responder does;
// - the character solver's commands (hsolver.h) exist only while the solver is on.
#pragma once

#include "sornapi/hinterpreter.h"
#include "sornapi/hstatus.h"
#include "sornapi/hvalue.h"

#include <string>
#include <string_view>
#include <vector>

class HHost;

struct HFlagDef
{
    enum Mode : unsigned
    {
        kCreate = 1,
        kEdit = 2,
        kQuery = 4,
    };
    const char* name;
    const char* alias;   // a second spelling, or null
    const char* args;    // one letter per argument: b bool, i int, d double, s string
    unsigned modes;      // where the flag may be used
    bool repeat = false; // may be given more than once
};

struct HCommandDef
{
    const char* verb;
    std::vector<HFlagDef> flags;
    bool edit;
    bool query;
    int minArgs; // arguments after the flags in create mode; edit and query take one name if maxArgs > 0
    int maxArgs;
    HStatus (*run)(HHost& host, const HCall& call, HValue& result, std::string& error);
    // flags may stand between and after the arguments ("setAttr a.m -type \"matrix\" 1 0 ...")
    bool flagsAnywhere = false;
    // the arguments edit and query take when that is not the one name of the rule above
    int modeArgs = -1;
    // a command of the character solver, there only while the solver is on (hsolver.h)
    bool solver = false;

    const HFlagDef* flag(std::string_view written) const;
};

class HBuiltins
{
public:
    static const HCommandDef* find(std::string_view verb);
    // Every verb of the table in name order, the solver's commands included whether or not it is on.
    static std::vector<std::string> verbs();
};
