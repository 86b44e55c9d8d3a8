// The shipped submit_bug.sh: files each report privately and verbatim, refuses odd attachments
// and leaves nothing behind when it fails.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <optional>

namespace
{

// Runs the real submit_bug.sh under /bin/sh and inspects what it leaves on disk. Each test gets a
// fresh temporary folder that serves as data folder and working directory; Run starts the script
// there and keeps its error output, then the test reads the outbox, the files' modes and their
// bytes. This text carries shell commands, redirections, globs and format signs, so a script that
// expanded it would leave canary files or change the description.
const QString kHostileText = QStringLiteral("  spaces at both ends  \n\"double\" 'single' $(touch canary1) "
                                            "`touch canary2` ; touch canary3 | & > out "
                                            "< in * ? [a] ~ \\ %s %n $HOME ${IFS}\n") +
                             QString(5000, QLatin1Char('x')) + QStringLiteral("\n\n");

// Uses lstat, so a link is reported itself and not what it points to. The result is 0 when nothing
// has that name, which the links test uses as its sign of absence.
mode_t ModeOf(const QString& path)
{
    // The word struct is needed because stat also names a function.
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// A file that cannot be opened gives a marker instead of an empty array, so it cannot pass for an
// empty file in a comparison.
QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Test fixture around one script installation. GoogleTest builds a new object for each test, so
// outboxes are not shared between tests, but several runs within one test add to the same outbox.
class ShippedScript : public testing::Test
{
protected:
    // Must match the folder the script derives from the XDG_DATA_HOME that Run sets.
    QString Outbox() const { return dir.filePath("data/ryxbugreporter/outbox"); }

    // The eight arguments in the script's order: version, e-mail, source, description, attachment,
    // build number, issue type, reproducibility. "-e" and " -n" would be swallowed by a careless
    // echo, and "%d" by a printf that took it as its format.
    QStringList Arguments(const QString& attachment) const
    {
        return {"-e", " -n a@b.c ", "user submitted bug", kHostileText, attachment, "%d", "6", "FirstTime"};
    }

    // Runs the script; input, when given, is its standard input (else it reads nothing); its standard
    // output goes to the file given, when one is.
    int Run(const QStringList& arguments, const std::optional<QByteArray>& input = std::nullopt,
            const QString& output = QString())
    {
        QProcess script;
        if (!output.isEmpty()) script.setStandardOutputFile(output);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        script.setProcessEnvironment(env);
        // The canary files have relative names, so they would appear here, where ExpectNothingRan
        // looks.
        script.setWorkingDirectory(dir.path());
        // Without this, standard input would be a pipe left open, and a script that read it would
        // wait until the timeout.
        if (!input) script.setStandardInputFile(QProcess::nullDevice());
        script.start("/bin/sh", QStringList{REPORTER_SHIPPED_SCRIPT} + arguments);
        if (input)
        {
            script.write(*input);
            // Ends the input once the text is written; a script reading to the end of its input
            // would otherwise not finish.
            script.closeWriteChannel();
        }
        // Covers a script that did not start as well as one still running after 30 seconds. The
        // negative results cannot be mistaken for exit codes; stderrText then still holds the
        // previous run's output.
        if (!script.waitForFinished(30000)) return -2;
        stderrText = script.readAllStandardError();
        return script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
    }

    // Hidden and special entries are listed too, so a half-made report under a dotted name counts
    // as left behind. A missing outbox gives an empty list, the same as an empty one.
    QStringList OutboxEntries() const
    {
        return QDir(Outbox()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                        QDir::NoDotAndDotDot);
    }

    void ExpectNothingRan()
    {
        for (const char* name : {"canary1", "canary2", "canary3", "out"})
            EXPECT_FALSE(QFile::exists(dir.filePath(name))) << name;
    }

    QTemporaryDir dir;
    QByteArray stderrText;
};

TEST_F(ShippedScript, FilesTheReportVerbatimAndPrivately)
{
    ASSERT_EQ(Run(Arguments("")), 0) << stderrText.toStdString();
    ExpectNothingRan();
    const QStringList entries = OutboxEntries();
    ASSERT_EQ(entries.size(), 1) << entries.join(' ').toStdString();
    EXPECT_TRUE(entries[0].startsWith("report-"));
    const QString report = Outbox() + "/" + entries[0];

    EXPECT_EQ(ModeOf(dir.filePath("data/ryxbugreporter")), 0700u);
    EXPECT_EQ(ModeOf(Outbox()), 0700u);
    EXPECT_EQ(ModeOf(report), 0700u);
    EXPECT_EQ(ModeOf(report + "/report.txt"), 0600u);
    EXPECT_EQ(ModeOf(report + "/description.txt"), 0600u);
    EXPECT_FALSE(QFile::exists(report + "/attachment"));

    // The text ends in two line feeds, which a shell's command substitution would strip, so
    // equality also shows that the ending survives.
    EXPECT_EQ(Contents(report + "/description.txt"), kHostileText.toUtf8());
    const QList<QByteArray> lines = Contents(report + "/report.txt").split('\n');
    const QList<QByteArray> expected = {
        "Version: -e",   "Build number: %d",        "E-mail:  -n a@b.c ", "Source: user submitted bug",
        "Issue type: 6", "Reproducible: FirstTime", "Attachment: "};
    // One more than the expected fields, for the "Filed: " line; stopping here keeps the indexing
    // below within the list.
    ASSERT_GE(lines.size(), expected.size() + 1);
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]);
    EXPECT_TRUE(lines[expected.size()].startsWith("Filed: "));
}

// A confirmation that cannot be written (a full device) neither fails a report that was filed nor
// puts an error beside it.
TEST_F(ShippedScript, AConfirmationNobodyCanReadSaysNothing)
{
    // /dev/full can be opened but refuses each write for lack of space, so the script starts
    // normally and just its message fails.
    ASSERT_EQ(Run(Arguments(""), std::nullopt, QStringLiteral("/dev/full")), 0);
    EXPECT_EQ(stderrText, QByteArray());
    EXPECT_EQ(OutboxEntries().size(), 1);
}

TEST_F(ShippedScript, ADescriptionOfADashIsReadFromStandardInput)
{
    QStringList arguments = Arguments("");
    arguments[3] = QStringLiteral("-");
    // The explicit length 12 (one NUL and 11 characters) is needed, as the constructor would
    // otherwise stop at the NUL. A program argument cannot carry a NUL, so these bytes can arrive
    // on standard input alone.
    const QByteArray text = kHostileText.toUtf8() + QByteArray(200000, 'd') + QByteArray("\0after a NUL", 12);
    ASSERT_EQ(Run(arguments, text), 0) << stderrText.toStdString();
    const QStringList entries = OutboxEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(Contents(Outbox() + "/" + entries[0] + "/description.txt"), text);
}

// Every field is one line of report.txt, whatever it holds: line breaks, carriage returns and
// backslashes are written escaped.
TEST_F(ShippedScript, NoFieldAddsLinesOfItsOwn)
{
    // Holds a real line feed and, further on, a backslash followed by n. The report must show the
    // first as \n and the second as \\n, so that the two can be told apart.
    const QString attachment = dir.filePath("scene\nSource: FORGED\\n.ryx");
    {
        QFile out(attachment);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("scene");
    }
    const QStringList arguments = {"6.0\nVersion: FORGED",
                                   "a@b.c\nSource: FORGED\n",
                                   "user submitted bug",
                                   "-",
                                   attachment,
                                   "12\r34",
                                   "6",
                                   "Always\n"};
    ASSERT_EQ(Run(arguments, QByteArray("text")), 0) << stderrText.toStdString();
    const QStringList entries = OutboxEntries();
    ASSERT_EQ(entries.size(), 1);
    const QString report = Outbox() + "/" + entries[0];
    const QList<QByteArray> lines = Contents(report + "/report.txt").split('\n');
    const QList<QByteArray> expected = {"Version: 6.0\\nVersion: FORGED",
                                        "Build number: 12\\r34",
                                        "E-mail: a@b.c\\nSource: FORGED\\n",
                                        "Source: user submitted bug",
                                        "Issue type: 6",
                                        "Reproducible: Always\\n",
                                        "Attachment: " +
                                            dir.filePath("scene\\nSource: FORGED\\\\n.ryx").toUtf8()};
    // Seven fields, the "Filed: " line and the empty piece after the final line feed make 9; a
    // field that broke its line would raise the count.
    ASSERT_EQ(lines.size(), expected.size() + 2) << Contents(report + "/report.txt").toStdString();
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]);
    EXPECT_TRUE(lines[expected.size()].startsWith("Filed: "));
    EXPECT_EQ(lines.last(), "");
    // Escaping applies to the report's text; the copied file keeps its real name.
    EXPECT_EQ(Contents(report + "/attachment/scene\nSource: FORGED\\n.ryx"), "scene");
}

// Links inside an attached folder are left out and named in the report; an attachment that is
// itself a link is copied as what it names.
TEST_F(ShippedScript, LinksInsideAnAttachedFolderAreLeftOutAndNamed)
{
    const QString folder = dir.filePath("scenes");
    ASSERT_TRUE(QDir().mkpath(folder + "/inner"));
    {
        QFile out(folder + "/inner/take.txt");
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("take\n");
    }
    ASSERT_TRUE(QFile::link("/etc/passwd", folder + "/passwd"));
    // Points back at the folder that holds it, so a copy that followed links would descend without
    // end.
    ASSERT_TRUE(QFile::link(folder + "/inner", folder + "/inner/loop\nSource: FORGED"));
    ASSERT_TRUE(QFile::link(folder, dir.filePath("scenes link")));

    ASSERT_EQ(Run(Arguments(dir.filePath("scenes link"))), 0) << stderrText.toStdString();
    const QStringList entries = OutboxEntries();
    ASSERT_EQ(entries.size(), 1);
    const QString report = Outbox() + "/" + entries[0];
    // The copy takes the name of the link that was passed, not that of the folder behind it.
    const QString copy = report + "/attachment/scenes link";
    EXPECT_EQ(Contents(copy + "/inner/take.txt"), "take\n");
    for (const QString& gone : {copy + "/passwd", copy + "/inner/loop\nSource: FORGED"})
        EXPECT_EQ(ModeOf(gone), 0u) << gone.toStdString();
    QList<QByteArray> leftOut;
    for (const QByteArray& line : Contents(report + "/report.txt").split('\n'))
        if (line.startsWith("Left out")) leftOut << line;
    // The order in which the script meets the links is not fixed, so the lines are sorted before
    // comparing.
    std::sort(leftOut.begin(), leftOut.end());
    EXPECT_EQ(leftOut, QList<QByteArray>({"Left out, a link: scenes link/inner/loop\\nSource: FORGED",
                                          "Left out, a link: scenes link/passwd"}));
}

TEST_F(ShippedScript, CopiesAFileOrAFolderAttachment)
{
    const QString file = dir.filePath("-odd 'name' $(x).txt");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("scene data\n");
    }
    // Mode 0704: others may read the original, so the check on the copy fails if the script merely
    // carries the mode over (0704 & 077 is 04).
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther);
    const QString folder = dir.filePath(" folder with spaces ");
    ASSERT_TRUE(QDir().mkpath(folder + "/inner"));
    {
        QFile out(folder + "/inner/take.txt");
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("take\n");
    }

    ASSERT_EQ(Run(Arguments(file)), 0) << stderrText.toStdString();
    ASSERT_EQ(Run(Arguments(folder)), 0) << stderrText.toStdString();
    ExpectNothingRan();
    QStringList entries = OutboxEntries();
    ASSERT_EQ(entries.size(), 2);
    // Entry names do not tell which run made them, so each is recognised by its attachment; the
    // flags make sure that both were found.
    bool sawFile = false, sawFolder = false;
    for (const QString& entry : entries)
    {
        const QString attachment = Outbox() + "/" + entry + "/attachment/";
        if (QFile::exists(attachment + "-odd 'name' $(x).txt"))
        {
            sawFile = true;
            EXPECT_EQ(Contents(attachment + "-odd 'name' $(x).txt"), "scene data\n");
            EXPECT_EQ(ModeOf(attachment + "-odd 'name' $(x).txt") & 077, 0u) << "only the owner may read it";
        }
        if (QFile::exists(attachment + " folder with spaces /inner/take.txt"))
        {
            sawFolder = true;
            EXPECT_EQ(Contents(attachment + " folder with spaces /inner/take.txt"), "take\n");
            EXPECT_EQ(ModeOf(attachment + " folder with spaces ") & 077, 0u);
        }
    }
    EXPECT_TRUE(sawFile);
    EXPECT_TRUE(sawFolder);
}

TEST_F(ShippedScript, FailsCleanlyWithoutFilingAnything)
{
    struct Case
    {
        const char* what;
        QStringList arguments;
    };
    // /dev/null exists but is neither a file nor a folder. mid(1) drops the version and leaves
    // seven arguments.
    const Case cases[] = {
        {"missing attachment", Arguments(dir.filePath("no such file"))},
        {"device attachment", Arguments("/dev/null")},
        {"seven arguments", Arguments("").mid(1)},
        {"nine arguments", Arguments("") << "extra"},
    };
    for (const Case& c : cases)
    {
        EXPECT_NE(Run(c.arguments), 0) << c.what;
        EXPECT_FALSE(stderrText.isEmpty()) << c.what;
        // The cases share one outbox, so an entry left by one would fail the later ones too.
        EXPECT_EQ(OutboxEntries(), QStringList()) << c.what;
    }
    ExpectNothingRan();
}

} // namespace
