// HScriptLexer: splits a command string of the host's scripting language into statements of tokens.
//
// Rules (strict: anything else is an error, never guessed at):
// - statements end at ";" and at line ends ("\n", "\r") outside strings and backticks;
// - blanks and tabs separate tokens; other control characters are errors;
// - a double-quoted string is one token with the escapes \" \\ \n \t \r; any other escape, or a line
//   end before the closing quote, is an error; "$" and "`" inside it are plain text;
// - quotes, backticks, "$" and "=" also end the word before them, so -label"x", "x.divisions"2 and
//   "left"-v are two tokens each;
// - `...` is one token holding the command text between the backticks, run when the statement is;
// - $name is a variable, name being a letter or "_" followed by letters, digits and "_";
// - "=" is a token of its own;
// - the function-call form `name(arg, arg)` is a statement of its own: a "(" right after a statement's
//   first word opens the argument list, "," separates its arguments (single tokens, blanks allowed
//   around them), ")" closes it and only the end of the statement may follow; it gives the same tokens
//   as `name arg arg`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct HToken
{
    enum class Kind
    {
        Word,
        String,
        Backtick,
        Variable,
        Equals,
    };
    Kind kind = Kind::Word;
    std::string text; // a string's text unescaped; a backtick's command; a variable's name without "$"

    bool operator==(const HToken&) const = default;
};

using HStatementTokens = std::vector<HToken>;

class HScriptLexer
{
public:
    // Empty statements are dropped. Returns false with a message on malformed text.
    static bool split(std::string_view text, std::vector<HStatementTokens>& statements, std::string& error);
};
