/*
 * Runs script text: run has the lexer split it into statements, and runStatement handles each one
 * as a declaration, an assignment or a command call. For a call, resolve evaluates the arguments
 * and, for a built-in command, sorts them into mode, flags and plain arguments; the call is then
 * recorded with the host and passed to the built-in or to a new plugin command object. Evaluation
 * is recursive, as a backtick token goes back through run. The variables in mVariables are shared
 * by all these levels and last from one run to the next.
 */
#include "sornapi/hinterpreter.h"

#include "sornapi/harglist.h"
#include "sornapi/hbuiltins.h"
#include "sornapi/hhost.h"
#include "sornapi/hstring.h"

#include <cctype>
#include <memory>
#include <new>
#include <utility>

namespace
{
bool argumentFits(char type, const std::string& text)
{
    int i = 0;
    double d = 0.0;
    bool b = false;
    // Only a check: the parsed value is dropped and the text itself is what resolve stores. A type
    // other than b, i or d accepts any text.
    switch (type)
    {
    case 'b':
        return HString::parseBool(text, b);
    case 'i':
        return HString::parseInt(text, i);
    case 'd':
        return HString::parseDouble(text, d);
    default:
        return true;
    }
}

const char* typeName(char type)
{
    switch (type)
    {
    case 'b':
        return "a boolean";
    case 'i':
        return "an int";
    case 'd':
        return "a number";
    default:
        return "a string";
    }
}

const char* modeName(HCall::Mode mode)
{
    switch (mode)
    {
    case HCall::Mode::Create:
        return "create";
    case HCall::Mode::Edit:
        return "edit";
    case HCall::Mode::Query:
        return "query";
    }
    return "?";
}

unsigned modeBit(HCall::Mode mode)
{
    switch (mode)
    {
    case HCall::Mode::Create:
        return HFlagDef::kCreate;
    case HCall::Mode::Edit:
        return HFlagDef::kEdit;
    case HCall::Mode::Query:
        return HFlagDef::kQuery;
    }
    return 0;
}

// Reads a bare word as a number value: an int when it is one, else a double.
bool numberValue(const std::string& text, HValue& out)
{
    int i = 0;
    double d = 0.0;
    // The order matters: "5" would also read as a double and then never become an int. out is left
    // alone when neither fits.
    if (HString::parseInt(text, i))
        out = HValue::ofInt(i);
    else if (HString::parseDouble(text, d))
        out = HValue::ofDouble(d);
    else
        return false;
    return true;
}
} // namespace

const HFlagUse* HCall::flag(std::string_view name) const
{
    // Searched from the back, so of a flag given several times the last use is returned. The
    // pointer goes into flags and is good only while that list is unchanged.
    for (auto at = flags.rbegin(); at != flags.rend(); ++at)
        if (at->name == name) return &*at;
    return nullptr;
}

// bare is false for quoted text and for what comes out of a variable or backtick, so a "-q" from
// there is a plain argument. Asking for a letter after the dash keeps -5 a number.
bool HInterpreter::isFlag(const std::string& text, bool bare)
{
    // the negative infinity and NaN as the host writes numbers are numbers, not flags
    return bare && text.size() >= 2 && text[0] == '-' &&
           ((text[1] >= 'a' && text[1] <= 'z') || (text[1] >= 'A' && text[1] <= 'Z')) &&
           text != "-inf" && text != "-nan";
}

bool HInterpreter::isHostCommand(std::string_view name)
{
    return HBuiltins::find(name) != nullptr;
}

bool HInterpreter::variable(const std::string& name, HValue& value) const
{
    auto found = mVariables.find(name);
    if (found == mVariables.end()) return false;
    value = found->second.value;
    return true;
}

HStatus HInterpreter::run(const std::string& text, HValue& result, std::string& error)
{
    result = HValue();
    std::vector<HStatementTokens> statements;
    if (!HScriptLexer::split(text, statements, error)) return HStatus::kFailure;
    // Each statement overwrites result, so the caller sees the last one's value, or none if that
    // was an assignment. A failure stops the run, but what earlier statements did, such as setting
    // variables, stays.
    for (const HStatementTokens& statement : statements)
    {
        HStatus status = runStatement(statement, result, error);
        if (!status)
        {
            result = HValue();
            return status;
        }
    }
    return HStatus::kSuccess;
}

bool HInterpreter::parseCall(const std::string& statement, HCall& call, std::string& error)
{
    std::vector<HStatementTokens> statements;
    if (!HScriptLexer::split(statement, statements, error)) return false;
    if (statements.size() != 1)
    {
        error = "expected one statement, found " + std::to_string(statements.size());
        return false;
    }
    // The command itself is not run, but resolving evaluates its arguments, so backticks among
    // them are executed, with their effects.
    return static_cast<bool>(resolve(statements.front(), call, error));
}

HStatus HInterpreter::value(const HToken& token, HValue& out, std::string& error)
{
    switch (token.kind)
    {
    case HToken::Kind::String:
        out = HValue::ofString(token.text);
        return HStatus::kSuccess;
    case HToken::Kind::Word:
        if (numberValue(token.text, out)) return HStatus::kSuccess;
        error = "\"" + token.text + "\" is no value: quote text";
        return HStatus::kFailure;
    case HToken::Kind::Variable:
        if (variable(token.text, out)) return HStatus::kSuccess;
        error = "$" + token.text + " is not declared";
        return HStatus::kFailure;
    case HToken::Kind::Backtick:
        // The text goes through run as a script of its own, with the same variables, and the
        // result of its last statement becomes the value.
        return run(token.text, out, error);
    case HToken::Kind::Equals:
        break;
    }
    error = "unexpected \"=\"";
    return HStatus::kFailure;
}

HStatus HInterpreter::word(const HToken& token, Word& out, std::string& error)
{
    if (token.kind == HToken::Kind::Word || token.kind == HToken::Kind::String)
    {
        // Unquoted words keep their mark so that resolve can tell the flag -e from the quoted text
        // "-e".
        out = Word{token.text, token.kind == HToken::Kind::Word};
        return HStatus::kSuccess;
    }
    HValue resolved;
    HStatus status = value(token, resolved, error);
    if (!status) return status;
    const std::vector<std::string> texts = resolved.texts();
    const std::string what = token.kind == HToken::Kind::Variable ? "$" + token.text : "`" + token.text + "`";
    if (resolved.isArray() || texts.size() != 1)
    {
        error = what + " holds " + std::to_string(texts.size()) + " values where one argument is needed";
        return HStatus::kFailure;
    }
    out = Word{texts.front(), false};
    return HStatus::kSuccess;
}

HStatus HInterpreter::assign(const HStatementTokens& tokens, std::size_t valueAt, const std::string& name,
                             VarType type, std::string& error)
{
    // valueAt is the place after "=": 3 in int $x = 5 and 2 in $x = 5, which must have 4 and 3
    // tokens.
    if (tokens.size() != valueAt + 1)
    {
        error = "$" + name + ": an assignment takes exactly one value";
        return HStatus::kFailure;
    }
    HValue given;
    // Evaluated before the variable is written, so in $x = $x, or with a backtick that reads $x,
    // the old value is seen.
    HStatus status = value(tokens[valueAt], given, error);
    if (!status) return status;

    HValue stored;
    bool fits = true;
    int i = 0;
    double d = 0.0;
    std::vector<int> ints;
    std::vector<double> doubles;
    switch (type)
    {
    case VarType::String:
        fits = !given.isNone() && !given.isArray();
        if (fits) stored = HValue::ofString(given.texts().front());
        break;
    case VarType::Int:
        fits = given.toInt(i);
        stored = HValue::ofInt(i);
        break;
    case VarType::Float:
        fits = given.toDouble(d);
        stored = HValue::ofDouble(d);
        break;
    case VarType::StringArray:
        fits = !given.isNone();
        stored = HValue::ofStrings(given.texts());
        break;
    case VarType::IntArray:
        fits = given.toInts(ints);
        stored = HValue::ofInts(ints);
        break;
    case VarType::FloatArray:
        fits = given.toDoubles(doubles);
        stored = HValue::ofDoubles(doubles);
        break;
    }
    // A failed conversion may have left something in stored, such as an int that was never parsed;
    // it is dropped here and the variable keeps its value.
    if (!fits)
    {
        error = "$" + name + " cannot hold " + HValue::kindName(given.kind());
        return HStatus::kFailure;
    }
    mVariables[name].value = stored;
    return HStatus::kSuccess;
}

HStatus HInterpreter::runStatement(const HStatementTokens& tokens, HValue& result, std::string& error)
{
    result = HValue();
    static const std::map<std::string, VarType, std::less<>> types = {
        {"string", VarType::String},        {"int", VarType::Int},        {"float", VarType::Float},
        {"string[]", VarType::StringArray}, {"int[]", VarType::IntArray}, {"float[]", VarType::FloatArray}};

    const HToken& first = tokens.front();
    auto declared = first.kind == HToken::Kind::Word ? types.find(first.text) : types.end();
    // A type name counts as one only when a variable follows; otherwise the statement goes on to
    // resolve like any call.
    if (declared != types.end() && tokens.size() >= 2 && tokens[1].kind == HToken::Kind::Variable)
    {
        const std::string& name = tokens[1].text;
        auto existing = mVariables.find(name);
        // Declaring again with the same type is allowed and without "=" keeps the value: int $x =
        // 5 and then int $x leaves 5.
        if (existing != mVariables.end() && existing->second.type != declared->second)
        {
            error = "$" + name + " is already declared with another type";
            return HStatus::kFailure;
        }
        if (tokens.size() > 2 && tokens[2].kind != HToken::Kind::Equals)
        {
            error = "$" + name + ": \"=\" expected after the declaration";
            return HStatus::kFailure;
        }
        if (existing == mVariables.end())
        {
            static const std::map<VarType, HValue> empty = {
                {VarType::String, HValue::ofString("")}, {VarType::Int, HValue::ofInt(0)},
                {VarType::Float, HValue::ofDouble(0.0)}, {VarType::StringArray, HValue::ofStrings({})},
                {VarType::IntArray, HValue::ofInts({})}, {VarType::FloatArray, HValue::ofDoubles({})}};
            // declared only once the value is known good, so a failed declaration leaves nothing behind
            if (tokens.size() > 2)
            {
                // The entry goes in first because assign fills in only the value, not the type.
                // The right-hand side therefore already sees the empty value: int $n = $n stores
                // 0. The erase below takes the entry away again on failure.
                mVariables[name] = Variable{declared->second, empty.at(declared->second)};
                HStatus status = assign(tokens, 3, name, declared->second, error);
                if (!status) mVariables.erase(name);
                return status;
            }
            mVariables[name] = Variable{declared->second, empty.at(declared->second)};
            return HStatus::kSuccess;
        }
        return tokens.size() > 2 ? assign(tokens, 3, name, declared->second, error) : HStatus::kSuccess;
    }
    if (first.kind == HToken::Kind::Variable && tokens.size() >= 2 && tokens[1].kind == HToken::Kind::Equals)
    {
        auto existing = mVariables.find(first.text);
        if (existing == mVariables.end())
        {
            error = "$" + first.text + " is not declared";
            return HStatus::kFailure;
        }
        return assign(tokens, 2, first.text, existing->second.type, error);
    }

    HCall call;
    HStatus status = resolve(tokens, call, error);
    if (!status) return status;
    // Recorded once the call has resolved but before it runs, so a command that fails is on record
    // and one with an unknown flag is not. Calls in backticks ran during resolve and so are
    // recorded ahead of this one.
    mHost.recordCall(call);

    if (const HCommandDef* def = HBuiltins::find(call.verb)) return def->run(mHost, call, result, error);

    // Looked up again: a backtick among the arguments may have deregistered the command.
    const HCommandRegistration* entry = mHost.pluginCommand(call.verb);
    if (!entry)
    {
        error = "unknown command \"" + call.verb + "\"";
        return HStatus::kFailure;
    }
    std::vector<HString> args(call.args.begin(), call.args.end());
    // copied: the command may deregister itself while it runs
    const HCommandCreator creator = entry->creator;
    std::unique_ptr<HPxCommand> command(creator());
    if (!command)
    {
        error = call.verb + ": its creator made no command object";
        return HStatus::kFailure;
    }
    try
    {
        status = command->doIt(HArgList(std::move(args)));
    }
    catch (const std::bad_alloc&)
    {
        // Run by a running command: that command gets the failure (HHost::execute).
        if (mHost.depth() > 1) throw;
        error = call.verb + ": not enough memory to run the command";
        return HStatus::kFailure;
    }
    catch (...)
    {
        error = call.verb + ": the command ended with an exception";
        return HStatus::kFailure;
    }
    // On failure the caller gets no result; what the command had set goes to the host instead, if
    // there is anything.
    if (status)
        result = std::move(command->mResult);
    else if (!command->result().isNone())
        mHost.setFailedResult(command->result());
    return status;
}

HStatus HInterpreter::resolve(const HStatementTokens& tokens, HCall& call, std::string& error)
{
    call = HCall();
    const HToken& first = tokens.front();
    if (first.kind != HToken::Kind::Word)
    {
        error = "a statement must start with a command name";
        return HStatus::kFailure;
    }
    call.verb = first.text;
    // The name is checked before the arguments are evaluated, so an unknown command runs none of
    // the backticks after it.
    const HCommandDef* def = HBuiltins::find(call.verb);
    if (!def && !mHost.pluginCommand(call.verb))
    {
        error = "unknown command \"" + call.verb + "\"";
        return HStatus::kFailure;
    }

    std::vector<Word> words;
    for (std::size_t at = 1; at < tokens.size(); ++at)
    {
        Word resolved;
        HStatus status = word(tokens[at], resolved, error);
        if (!status) return status;
        call.words.push_back(resolved.text);
        words.push_back(std::move(resolved));
    }
    if (!def)
    {
        // For a plugin command no flag is parsed: each word, dashes included, goes to args and
        // call.flags stays empty.
        for (Word& w : words)
            call.args.push_back(std::move(w.text));
        return HStatus::kSuccess;
    }

    const std::string& verb = call.verb;
    bool edit = false;
    bool query = false;
    // The mode is found in a pass of its own, since it decides which flags are allowed and whether
    // they take arguments: in verb -w -q obj, the -q comes after -w yet governs it.
    for (const Word& w : words)
    {
        edit = edit || (def->edit && w.bare && (w.text == "-e" || w.text == "-edit"));
        query = query || (def->query && w.bare && w.text == "-q");
    }
    if (edit && query)
    {
        error = verb + ": edit and query mode at once";
        return HStatus::kFailure;
    }
    call.mode = edit ? HCall::Mode::Edit : query ? HCall::Mode::Query : HCall::Mode::Create;

    for (std::size_t at = 0; at < words.size();)
    {
        const Word& w = words[at];
        if (!isFlag(w.text, w.bare))
        {
            call.args.push_back(w.text);
            ++at;
            continue;
        }
        // flagsAnywhere lifts the rule that flags precede arguments; without it, verb obj -q fails
        // here.
        if (!call.args.empty() && !def->flagsAnywhere)
        {
            error = verb + ": argument \"" + call.args.back() + "\" stands before flag " + w.text;
            return HStatus::kFailure;
        }
        // The mode flags are already accounted for and are not added to call.flags. In a command
        // without that mode, the same word is looked up below as an ordinary flag.
        if ((edit && (w.text == "-e" || w.text == "-edit")) || (query && w.text == "-q"))
        {
            ++at;
            continue;
        }
        const HFlagDef* flag = def->flag(w.text.substr(1));
        if (!flag)
        {
            error = verb + ": unknown flag " + w.text;
            return HStatus::kFailure;
        }
        if ((flag->modes & modeBit(call.mode)) == 0)
        {
            error = verb + ": flag " + w.text + " cannot be used in " + modeName(call.mode) + " mode";
            return HStatus::kFailure;
        }
        // Compared by flag->name and not by the typed text, so two spellings that def->flag maps
        // to one entry count as the same flag.
        if (!flag->repeat && call.flag(flag->name))
        {
            error = verb + ": flag " + w.text + " given more than once";
            return HStatus::kFailure;
        }
        HFlagUse use{w.text, flag->name, {}};
        // A queried flag takes no arguments, so in verb -q -w obj the word obj is left over as the
        // name that query mode needs.
        const std::string_view types = call.mode == HCall::Mode::Query ? std::string_view() : flag->args;
        for (std::size_t k = 0; k < types.size(); ++k)
        {
            const std::size_t argAt = at + 1 + k;
            // An unquoted word that looks like a flag cannot serve as an argument; -5 can, and so
            // can a quoted "-x".
            if (argAt >= words.size() || isFlag(words[argAt].text, words[argAt].bare))
            {
                error = verb + ": flag " + w.text + " takes " + std::to_string(types.size()) + " argument" +
                        (types.size() == 1 ? "" : "s");
                return HStatus::kFailure;
            }
            if (!argumentFits(types[k], words[argAt].text))
            {
                error = verb + ": flag " + w.text + " wants " + typeName(types[k]) + ", not \"" +
                        words[argAt].text + "\"";
                return HStatus::kFailure;
            }
            use.args.push_back(words[argAt].text);
        }
        call.flags.push_back(std::move(use));
        at += 1 + types.size();
    }

    const int count = static_cast<int>(call.args.size());
    // edit and query name what they work on, except for a command that takes no names at all
    const int named = def->modeArgs >= 0 ? def->modeArgs : def->maxArgs == 0 ? 0 : 1;
    // Create mode allows a range, edit and query an exact number: with modeArgs below 0 and
    // maxArgs 2, an edit needs one name.
    if (call.mode == HCall::Mode::Create ? (count < def->minArgs || count > def->maxArgs) : count != named)
    {
        error = verb + ": " + std::to_string(count) + " argument" + (count == 1 ? "" : "s") +
                " after the flags, ";
        if (call.mode != HCall::Mode::Create && named == 0)
            error += "expects none in " + std::string(modeName(call.mode)) + " mode";
        else if (call.mode != HCall::Mode::Create)
            error += "expects the name of what to " + std::string(modeName(call.mode));
        else if (def->minArgs == def->maxArgs)
            error += "expects " + std::to_string(def->minArgs);
        else
            error += "expects " + std::to_string(def->minArgs) + " to " + std::to_string(def->maxArgs);
        return HStatus::kFailure;
    }
    // The -q itself was skipped above, so flags holds only what is asked for: verb -q obj fails
    // with 0 flags, and asking for two at once fails as well.
    if (call.mode == HCall::Mode::Query && call.flags.size() != 1)
    {
        error = verb + ": a query takes exactly one flag";
        return HStatus::kFailure;
    }
    return HStatus::kSuccess;
}
