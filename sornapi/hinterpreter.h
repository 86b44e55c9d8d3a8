// HInterpreter: runs command strings of the host's scripting language (lexing rules in hscriptlexer.h).
//
// Statements:
// - `type $name`, `type $name = value`: declares a variable, global across calls; the types are string,
//   int, float, string[], int[] and float[]; declaring a name again with its own type assigns it, with
//   another type is an error;
// - `$name = value`: assigns a declared variable;
// - `command word...`: runs a host command or a registered plug-in command.
// A value is one token: a string, a number, a variable or a backtick command. Conversions on
// assignment: string takes any single value as its text; int takes an int; float an int or a double;
// string[] takes any value's texts; int[] ints; float[] ints or doubles. A bare word that is no number
// is no value.
// An argument is one token: a word, a string, a variable's text or a backtick command's single
// result. A bare word of "-" and a letter is a flag, except "-inf" and "-nan", which are numbers; a
// string, variable or result never is.
// Host commands take a fixed table of flags, each with its count of typed arguments (hbuiltins.h):
// "-e"/"-edit" and "-q" choose edit and query mode, where a flag takes no arguments and exactly one
// flag is queried; other arguments come after the flags (or anywhere among them, for the commands whose
// table says so); an unknown flag, a wrong count or type, or a flag given twice that may not repeat is an
// error. Plug-in commands receive every argument as written.
// A script stops at its first failing statement; its result is that of its last statement.
#pragma once

#include "sornapi/hscriptlexer.h"
#include "sornapi/hstatus.h"
#include "sornapi/hvalue.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

class HHost;

struct HFlagUse
{
    std::string flag; // as written, with its "-"
    std::string name; // the table's name for it, without "-"
    std::vector<std::string> args;

    bool operator==(const HFlagUse&) const = default;
};

// One command statement with its words resolved: the verb, the mode, the flags with their arguments,
// and the remaining arguments (all of a plug-in command's arguments).
struct HCall
{
    enum class Mode
    {
        Create,
        Edit,
        Query,
    };
    std::string verb;
    Mode mode = Mode::Create;
    std::vector<HFlagUse> flags;
    std::vector<std::string> args;
    // every word after the verb as resolved, in the order written (flags and their arguments included)
    std::vector<std::string> words;

    // The last use of a flag, by its table name; null when absent.
    const HFlagUse* flag(std::string_view name) const;
};

class HInterpreter
{
public:
    explicit HInterpreter(HHost& host) : mHost(host) {}

    // Runs a whole string. Errors of the interpreter and of host commands come back in error; a failing
    // plug-in command reports its own.
    HStatus run(const std::string& text, HValue& result, std::string& error);
    // Resolves one statement into its call without running the command (backticks in it do run).
    bool parseCall(const std::string& statement, HCall& call, std::string& error);

    bool variable(const std::string& name, HValue& value) const;
    void clearVariables() { mVariables.clear(); }

    static bool isHostCommand(std::string_view name);
    // A bare word of "-" and a letter, except the numbers "-inf" and "-nan".
    static bool isFlag(const std::string& text, bool bare);

private:
    enum class VarType
    {
        String,
        Int,
        Float,
        StringArray,
        IntArray,
        FloatArray,
    };
    struct Variable
    {
        VarType type;
        HValue value;
    };
    struct Word
    {
        std::string text;
        bool bare;
    };

    HStatus runStatement(const HStatementTokens& tokens, HValue& result, std::string& error);
    HStatus assign(const HStatementTokens& tokens, std::size_t valueAt, const std::string& name, VarType type,
                   std::string& error);
    HStatus value(const HToken& token, HValue& out, std::string& error);
    HStatus word(const HToken& token, Word& out, std::string& error);
    HStatus resolve(const HStatementTokens& tokens, HCall& call, std::string& error);

    HHost& mHost;
    std::map<std::string, Variable> mVariables;
};
