// The quoting of texts pasted into command strings: every text comes back from the host's lexer as
// one string token holding exactly the text, and plain names stay bare words.
#include "plugin/sornutility.h"
#include "plugin/tests/ryxsorntest.h"

#include <random>

namespace
{
// The tokens of a command string that is one statement.
HStatementTokens QuoteTestTokens(const std::string& command)
{
    std::vector<HStatementTokens> statements;
    std::string error;
    EXPECT_TRUE(HScriptLexer::split(command, statements, error)) << command << ": " << error;
    EXPECT_EQ(statements.size(), 1u) << command;
    return statements.empty() ? HStatementTokens() : statements[0];
}

TEST(SornQuote, EscapesExactlyWhatTheLexerReads)
{
    struct Case
    {
        std::string text;
        std::string quoted;
    };
    const Case cases[] = {
        {"", "\"\""},
        {"plain name", "\"plain name\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\dir\\", "\"C:\\\\dir\\\\\""},
        {"a\nb\rc\td", "\"a\\nb\\rc\\td\""},
        // "$", "`", ";" and "=" are plain text inside a string
        {"$x `cmd`; y = 1", "\"$x `cmd`; y = 1\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SornQuote(c.text), c.quoted) << c.text;
}

TEST(SornQuote, WordsStayBareOnlyWhenPlain)
{
    struct Case
    {
        std::string text;
        std::string pasted;
    };
    const Case cases[] = {
        {"|group|arm.bindPose", "|group|arm.bindPose"},
        {"bindPose1.worldMatrix[0]", "bindPose1.worldMatrix[0]"},
        {"ns:arm_1.translateX", "ns:arm_1.translateX"},
        {"", "\"\""},
        {"-v", "\"-v\""},
        {"|a b|c.tx", "\"|a b|c.tx\""},
        {"x;deleteUI W", "\"x;deleteUI W\""},
        {"$name", "\"$name\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SornWord(c.text), c.pasted) << c.text;
}

// Texts drawn from the bytes that matter to the language come back whole, once quoted and twice
// (a string pasted into a string that is pasted into a command).
TEST(SornQuote, RandomTextsComeBackWhole)
{
    const std::string alphabet = "\"\\\n\r\t;`$=|.[]-( ) ,ab:_\x7f\x01\xc3\xa9";
    std::mt19937 random(64);
    for (int round = 0; round < 300; ++round)
    {
        std::string text;
        const int length = round % 50 == 0 ? 2000 : int(random() % 24);
        for (int i = 0; i < length; ++i)
            text += alphabet[random() % alphabet.size()];

        const HStatementTokens once = QuoteTestTokens("echo " + SornQuote(text));
        ASSERT_EQ(once.size(), 2u) << text;
        EXPECT_EQ(once[1].kind, HToken::Kind::String);
        EXPECT_EQ(once[1].text, text);

        const std::string inner = "echo " + SornQuote(text);
        const HStatementTokens outer = QuoteTestTokens("button -c " + SornQuote(inner));
        ASSERT_EQ(outer.size(), 3u) << text;
        EXPECT_EQ(outer[2].text, inner);

        const HStatementTokens word = QuoteTestTokens("getAttr " + SornWord(text));
        ASSERT_EQ(word.size(), 2u) << text;
        EXPECT_EQ(word[1].text, text);
    }
}
} // namespace
