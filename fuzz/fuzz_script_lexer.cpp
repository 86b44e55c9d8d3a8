// The script lexer: any text splits into statements or gives an error, never both; statements are
// never empty; and the statements written back in plain form (words, quoted strings, variables,
// backticks, "=") split into the same tokens again.
#include "sornapi/hscriptlexer.h"
#include "fuzz/fuzzinput.h"

namespace
{
// Wraps the text in quotes and puts a backslash before a quote or backslash; newline, tab and
// carriage return become `\n`, `\t` and `\r`, and other bytes pass unchanged. A text of a, quote,
// b comes out as `"a\"b"`.
std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
        switch (c)
        {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    return out + "\"";
}

// Only String tokens are escaped. Words, variables and backtick texts go out exactly as held, so
// the round trip also demands that the lexer never puts into them a character that would end or
// split them when read again.
std::string Written(const std::vector<HStatementTokens>& statements)
{
    std::string text;
    for (const HStatementTokens& statement : statements)
    {
        for (const HToken& token : statement)
        {
            switch (token.kind)
            {
            case HToken::Kind::Word:
                text += token.text;
                break;
            case HToken::Kind::String:
                text += Quoted(token.text);
                break;
            case HToken::Kind::Backtick:
                text += "`" + token.text + "`";
                break;
            case HToken::Kind::Variable:
                text += "$" + token.text;
                break;
            case HToken::Kind::Equals:
                text += "=";
                break;
            }
            // The blank keeps neighbours apart: words `a` and `b` give `a b ;`, where without it
            // they would merge into one word `ab`.
            text += " ";
        }
        text += ";\n";
    }
    return text;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<HStatementTokens> statements;
    std::string error;
    if (!HScriptLexer::split(text, statements, error))
    {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    for (const HStatementTokens& statement : statements)
        FUZZ_CHECK(!statement.empty());

    const std::string written = Written(statements);
    std::vector<HStatementTokens> again;
    // The vectors are compared only after a successful split, and the comparison covers the number
    // of statements and their borders as well as the tokens.
    if (!HScriptLexer::split(written, again, error) || again != statements)
    {
        std::fprintf(stderr, "written back as:\n%s\n%s\n", written.c_str(), error.c_str());
        FUZZ_CHECK(false);
    }
    return 0;
}
