// Launch arguments, e-mail validity, bundle values, argument sizes and the stored e-mail.
#include "reporter/reportercore.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

#include <vector>

namespace bugreport
{
namespace
{

// Checks the reporter's core functions, some through tables of input and expected result, others
// against real files, the application's folder and the process environment. The tables fix a
// common rule: text is compared exactly and handed on untrimmed. The script path needs a live
// QCoreApplication. Changes to the environment outlast a test, since the tests share one process.
TEST(LaunchArguments, ExactMatchesFixTheTypeAndTheLastOneWins)
{
    struct Case
    {
        std::vector<const char*> argv;
        int expected;
    };
    const Case cases[] = {
        {{"/opt/bin/ryxbugreporter"}, -1},
        {{"/opt/bin/ryxbugreporter", "-Crashbug"}, kTypeCrash},
        {{"/opt/bin/ryxbugreporter", "-FatalError"}, kTypeFatalError},
        {{"/opt/bin/ryxbugreporter", "-CocoaExceptionOrAssertion"}, kTypeExceptionOrAssertion},
        {{"-FatalError"}, kTypeFatalError}, // the program path counts too
        {{"prog", "-Crashbug", "-FatalError"}, kTypeFatalError},
        {{"prog", "-FatalError", "x", "-Crashbug"}, kTypeCrash},
        {{"prog", "-Crashbug", "-unknown"}, kTypeCrash},
        {{"prog", "-crashbug", "--Crashbug", "-Crashbug ", " -Crashbug", "Crashbug", "-Crash"}, -1},
        {{}, -1},
    };
    for (const Case& c : cases)
    {
        std::string shown;
        for (const char* a : c.argv)
            shown += std::string("[") + a + "]";
        // For the empty case the count is 0 and data() may be null, so the count has to be looked
        // at first.
        EXPECT_EQ(LaunchTypeFromArguments(int(c.argv.size()), c.argv.data()), c.expected) << shown;
    }
}

// An address passes when it holds an @ and no line break; its form is not checked further, so a
// bare @ passes. U+0085 and U+2029 count as line breaks beside \n and \r, a tab does not.
TEST(IsValidEmail, NeedsTextWithAnAt)
{
    struct Case
    {
        std::optional<QString> text;
        bool expected;
    };
    const Case cases[] = {
        {std::nullopt, false},
        {QString(), false},
        {"", false},
        {"nobody", false},
        {"a@b.c", true},
        {"@", true},
        {" x@y ", true},
        {"\"quoted\"@host", true},
        // a line break would add a line of its own to the report
        {"a@b.c\nSource: FORGED", false},
        {"a@b.c\r", false},
        {"a@b\u0085.c", false},
        {"a@b\u2029c", false},
        {"a@b.c\t", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidEmail(c.text), c.expected) << (c.text ? c.text->toStdString() : "<none>");
}

// The placeholder is matched whole, with case, and against the one passed for that value:
// DEVELOPMENT_VERSION is replaced as a version but kept as a build number.
TEST(BundleValue, MissingEmptyOrPlaceholderIsSentAsUnknown)
{
    struct Case
    {
        std::optional<QString> value;
        const char* placeholder;
        const char* expected;
    };
    const Case cases[] = {
        {std::nullopt, "DEVELOPMENT_VERSION", "unknown"},
        {"", "DEVELOPMENT_VERSION", "unknown"},
        {"DEVELOPMENT_VERSION", "DEVELOPMENT_VERSION", "unknown"},
        {"6.0.2", "DEVELOPMENT_VERSION", "6.0.2"},
        {"development_version", "DEVELOPMENT_VERSION", "development_version"},
        {std::nullopt, "DEVELOPMENT_BUILD_NUMBER", "unknown"},
        {"DEVELOPMENT_BUILD_NUMBER", "DEVELOPMENT_BUILD_NUMBER", "unknown"},
        {"DEVELOPMENT_VERSION", "DEVELOPMENT_BUILD_NUMBER", "DEVELOPMENT_VERSION"},
        {" 1234 ", "DEVELOPMENT_BUILD_NUMBER", " 1234 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BundleValueOrUnknown(c.value, QString::fromLatin1(c.placeholder)),
                  QString::fromLatin1(c.expected));
}

// The limit is inclusive: exactly kMaxArgumentBytes bytes fit, one more does not. The two-byte
// case relies on an odd limit: 9 gives (9 + 1) / 2 = 5 characters, so 10 bytes, while 10 would
// also give 10 bytes, which fit.
TEST(ArgumentLimits, CountBytesOfEachArgument)
{
    const QString ascii(kMaxArgumentBytes, QLatin1Char('a'));
    EXPECT_TRUE(ArgumentsFitForLaunch("/bin/sh", {"x", ascii, ""}));
    EXPECT_FALSE(ArgumentsFitForLaunch("/bin/sh", {"x", ascii + QLatin1Char('a'), ""}));
    // Two bytes per character: fewer characters than the limit, more bytes.
    EXPECT_FALSE(ArgumentsFitForLaunch("/bin/sh", {QString((kMaxArgumentBytes + 1) / 2, QChar(0xE9))}));
    // Many arguments that each fit can still overflow the whole block.
    const QStringList many(int(sysconf(_SC_ARG_MAX) / kMaxArgumentBytes) + 1, ascii);
    // The division rounds down and one is added, so the texts alone exceed the block: a block of
    // 100 and a limit of 30 give 3 + 1 arguments, 120 bytes.
    EXPECT_FALSE(ArgumentsFitForLaunch("/bin/sh", many));
}

TEST(ScriptPath, IsBesideTheExecutablesFolder)
{
    const QString path = SubmissionScriptPath();
    // cleanPath folds the ".." away: an executable in /opt/bin gives
    // /opt/share/ryxbugreporter/submit_bug.sh.
    EXPECT_EQ(path, QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                    "/../share/ryxbugreporter/submit_bug.sh"));
    EXPECT_TRUE(QFileInfo(path).isAbsolute());
    EXPECT_FALSE(path.contains("/../"));
    EXPECT_TRUE(QFileInfo::exists(path)) << "the test build installs a stub there";
}

TEST(StoredEmail, IsReplacedThroughARenameAndReadBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("not/yet/there/reporter.ini");
    EXPECT_EQ(LoadStoredEmail(path), std::nullopt);
    // The parent folders do not exist yet, so storing has to create them.
    ASSERT_TRUE(StoreEmail(path, " first@example.com "));
    EXPECT_EQ(LoadStoredEmail(path), QString(" first@example.com "));

    // A second name for the old file keeps the old text only if the new one was renamed into place.
    const QString oldCopy = dir.filePath("old.ini");
    ASSERT_EQ(link(QFile::encodeName(path).constData(), QFile::encodeName(oldCopy).constData()), 0);
    ASSERT_TRUE(StoreEmail(path, "second@example.com"));
    EXPECT_EQ(LoadStoredEmail(path), QString("second@example.com"));
    EXPECT_EQ(LoadStoredEmail(oldCopy), QString(" first@example.com "));
}

TEST(EnvironmentEmail, ReadsEmailWhenSet)
{
    const EnvironmentEmailProvider provider;
    qunsetenv("EMAIL");
    EXPECT_EQ(provider.UserEmail(), std::nullopt);
    qputenv("EMAIL", "Ann <ann@example.com>");
    // The provider was built before the variable was set, so it has to read the environment at the
    // call, not when constructed.
    EXPECT_EQ(provider.UserEmail(), QString("Ann <ann@example.com>"));
    qunsetenv("EMAIL");
}

} // namespace
} // namespace bugreport
