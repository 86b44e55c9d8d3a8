/*
 * Splits command text into statements of tokens in one pass from left to right, without running
 * anything or looking up variables. HScriptLexer::split picks a branch by the current character,
 * and the helpers for strings and backticks move the shared position past what they read. Tokens
 * gather in the current statement until a separator or the end of the text moves it to the output.
 * A few flags track the call form, so that it yields the same tokens as the plain form. The first
 * error stops the pass.
 */
#include "sornapi/hscriptlexer.h"

namespace
{
bool variableStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool variableChar(char c)
{
    return variableStart(c) || (c >= '0' && c <= '9');
}
bool lineEnd(char c)
{
    return c == '\n' || c == '\r';
}
bool control(char c)
{
    // The cast keeps bytes from 0x80 up from counting as control characters where char is signed.
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

// Reads a string whose opening quote is at text[at]; leaves at after the closing quote.
bool readString(std::string_view text, std::size_t& at, std::string& out, std::string& error)
{
    for (++at; at < text.size(); ++at)
    {
        const char c = text[at];
        if (c == '"')
        {
            ++at;
            return true;
        }
        // A line end or the end of the text leaves the loop for the missing quote error below.
        if (lineEnd(c)) break;
        if (c != '\\')
        {
            out += c;
            continue;
        }
        // Steps onto the escaped character, so an escaped quote does not end the string. A
        // backslash as the last character of the text has nothing to escape and counts as an
        // unclosed string.
        if (++at == text.size()) break;
        switch (text[at])
        {
        case '"':
            out += '"';
            break;
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            error = std::string("unknown escape \\") + text[at] + " in a string";
            return false;
        }
    }
    error = "string without its closing quote";
    return false;
}

// Reads a backtick command whose opening backtick is at text[at], keeping its strings as written.
bool readBacktick(std::string_view text, std::size_t& at, std::string& out, std::string& error)
{
    const std::size_t start = ++at;
    while (at < text.size() && text[at] != '`' && !lineEnd(text[at]))
    {
        if (text[at] == '"')
        {
            // The string is read just to find its end, so a backtick inside quotes does not close
            // the command. Its unescaped text is dropped because the command is copied as written,
            // escapes included.
            std::string ignored;
            if (!readString(text, at, ignored, error)) return false;
            continue;
        }
        ++at;
    }
    if (at == text.size() || text[at] != '`')
    {
        error = "backtick without its closing backtick";
        return false;
    }
    out.assign(text.substr(start, at - start));
    ++at;
    return true;
}
} // namespace

bool HScriptLexer::split(std::string_view text, std::vector<HStatementTokens>& statements, std::string& error)
{
    // Earlier results are dropped, but statements completed before an error stay in the list, so
    // the return value must be checked before using it.
    statements.clear();
    HStatementTokens current;
    auto endStatement = [&]
    {
        if (!current.empty()) statements.push_back(std::move(current));
        // A moved-from vector has no specified content, so it is cleared before the next statement
        // uses it.
        current.clear();
    };

    // the call form: inside its parentheses, after one of its arguments, after its closing ")"
    bool inCall = false;
    // True from an argument until the comma or parenthesis after it. callArgs counts the arguments
    // so far, leaving out the command name in current[0].
    bool callArgument = false;
    bool afterCall = false;
    std::size_t callArgs = 0;
    std::size_t at = 0;
    while (at < text.size())
    {
        const char c = text[at];
        if (c == ';' || lineEnd(c))
        {
            // A separator inside the parentheses is an error, so a call cannot run over several
            // lines.
            if (inCall)
            {
                error = "call without its closing \")\"";
                return false;
            }
            afterCall = false;
            endStatement();
            ++at;
        }
        else if (c == ' ' || c == '\t')
            ++at;
        else if (afterCall)
        {
            // Separators and blanks were handled above, so "f(a) ;" passes while "f(a) b" ends
            // here.
            error = "nothing may follow a call's closing \")\" in its statement";
            return false;
        }
        else if (c == '"')
        {
            HToken token{HToken::Kind::String, {}};
            if (!readString(text, at, token.text, error)) return false;
            current.push_back(std::move(token));
        }
        else if (c == '`')
        {
            HToken token{HToken::Kind::Backtick, {}};
            if (!readBacktick(text, at, token.text, error)) return false;
            current.push_back(std::move(token));
        }
        else if (c == '$')
        {
            const std::size_t start = ++at;
            if (at == text.size() || !variableStart(text[at]))
            {
                error = "\"$\" without a variable name";
                return false;
            }
            while (at < text.size() && variableChar(text[at]))
                ++at;
            current.push_back({HToken::Kind::Variable, std::string(text.substr(start, at - start))});
        }
        else if (c == '=')
        {
            current.push_back({HToken::Kind::Equals, "="});
            ++at;
        }
        else if (control(c))
        {
            error = "control character " + std::to_string(static_cast<unsigned char>(c)) + " in a command";
            return false;
        }
        else if (inCall && (c == ',' || c == ')'))
        {
            // With no arguments yet, ")" is accepted, so f() is valid. Both f(,a) and f(a,) fail,
            // the second because the comma reset callArgument while callArgs is already 1.
            if (!callArgument && (c == ',' || callArgs > 0))
            {
                error = std::string("\"") + c + "\" without an argument before it in a call";
                return false;
            }
            ++at;
            callArgument = false;
            if (c == ')')
            {
                inCall = false;
                afterCall = true;
            }
        }
        else
        {
            // the first word of a statement is a command name, which a "(" ends for the call form
            const bool name = current.empty();
            const std::size_t start = at;
            while (at < text.size())
            {
                const char w = text[at];
                // "(" ends just the first word of a statement. In "$x = foo(1)" the word foo is
                // not first, so foo(1) stays one word.
                if (w == ';' || w == ' ' || w == '\t' || w == '"' || w == '`' || w == '$' || w == '=' ||
                    control(w) || (name && w == '(') || (inCall && (w == ',' || w == ')')))
                    break;
                ++at;
            }
            // The branches above took the other characters that stop the loop at once, so an empty
            // word can only mean a "(" at the start of a statement.
            if (at == start)
            {
                error = "\"(\" without a command name before it";
                return false;
            }
            current.push_back({HToken::Kind::Word, std::string(text.substr(start, at - start))});
            // The "(" must touch the name: "f (a)" gives the two plain words f and (a).
            if (name && at < text.size() && text[at] == '(')
            {
                ++at;
                inCall = true;
                callArgs = 0;
                callArgument = false;
            }
        }
        // True when this pass added an argument token, whichever branch made it. In f(a b) the
        // token b arrives with callArgument still set and is refused; in f(a, b) the comma has
        // cleared it.
        if (inCall && current.size() > 1 + callArgs)
        {
            if (callArgument)
            {
                error = "\",\" expected between the arguments of a call";
                return false;
            }
            callArgs = current.size() - 1;
            callArgument = true;
        }
    }
    if (inCall)
    {
        error = "call without its closing \")\"";
        return false;
    }
    // The last statement needs no separator after it.
    endStatement();
    return true;
}
