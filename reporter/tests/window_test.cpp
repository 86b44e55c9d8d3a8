// The report window driven as a user would, with the stub submit_bug.sh that the test build puts
// at ../share/ryxbugreporter beside this program and that records its arguments one per line.
#include "reporter/bugreporter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

namespace bugreport
{
namespace
{

// The support address is a macro pasted on by literal concatenation, so it must expand to a string
// literal. Alerts are compared with this text word for word; when the script gives a reason, the
// reason follows it after a blank line.
const QString kContactMessage = QStringLiteral(
    "Please make sure you are connected to the internet. Alternatively you can report bugs via "
    "e-mail.\n" RYX_REPORTER_SUPPORT_EMAIL);
const QString kSubmitFailed = QStringLiteral("An error occurred while submitting the bug!");

// Gives the same answer on each call; an empty optional plays an environment that has no address
// to offer.
class FixedEmail : public IUserEmailProvider
{
public:
    explicit FixedEmail(std::optional<QString> email) : m_email(std::move(email)) {}
    std::optional<QString> UserEmail() const override { return m_email; }

private:
    std::optional<QString> m_email;
};

// QDesktopServices calls the slot by its name, "open", so renaming it breaks the help test without
// a compile error. Q_OBJECT in a .cpp file is also why the .moc is included at the end.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

// A test makes a Setup, adjusts it, and passes it to Launch; Fill and ClickSubmit then act on the
// window, and AnswerAlert waits for the outcome. What the script received is read back from files
// in dir, and what the window reported is read from terminations. Settings and records outlive a
// relaunch within one test, so loops over cases clear or rewrite them where it matters.
class ReportWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The script is a child process and inherits this environment, so the path has to be set
        // before a submission starts it.
        qputenv("REPORTER_STUB_RECORD", QFile::encodeName(RecordPath()));
        qunsetenv("REPORTER_STUB_EXIT");
    }

    void TearDown() override
    {
        // The window's terminated handler writes to terminations, a member declared after window
        // and so destroyed before it. Ending the window here keeps that list alive for as long as
        // the handler can run.
        window.reset();
        qunsetenv("REPORTER_STUB_EXIT");
    }

    QString SettingsPath() const { return dir.filePath("config/ryx/ryxbugreporter.ini"); }
    QString RecordPath() const { return dir.filePath("arguments.txt"); }

    // A launch type of -1 stands for a window the user opened. providerEmail is copied as it is
    // now, so a test must set it before calling this.
    ReporterSetup Setup(int launchType = -1) const
    {
        ReporterSetup setup;
        setup.automaticallyLaunchedType = launchType;
        setup.scriptPath = SubmissionScriptPath();
        setup.settingsPath = SettingsPath();
        setup.version = QStringLiteral("6.0.2");
        setup.buildNumber = QStringLiteral("1234");
        setup.emailProvider = std::make_shared<FixedEmail>(providerEmail);
        return setup;
    }

    void Launch(ReporterSetup setup)
    {
        // The old window goes before the list is cleared, so nothing it emits while being
        // destroyed counts against the new one.
        window.reset();
        terminations.clear();
        window = std::make_unique<BugReporter>(std::move(setup));
        // Connected before finishLaunching, so an end reported during launch would be recorded
        // too.
        QObject::connect(window.get(), &BugReporter::terminated,
                         [this](int status) { terminations << status; });
        window->finishLaunching();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Looks widgets up by object name, so renaming one in the window fails here at run time. A
    // missing widget, or one of another type, records a failure and yields null.
    template <class T> T* Child(const char* name) const
    {
        T* child = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // Keeps the items' order, so comparing with a list checks both which items exist and how they
    // are arranged.
    static QList<int> Tags(const QComboBox* popUp)
    {
        QList<int> tags;
        for (int i = 0; i < popUp->count(); ++i)
            tags << popUp->itemData(i).toInt();
        return tags;
    }

    // Both numbers are item tags, not positions: tag -1 is the first item of each pop-up, so
    // findData(-1) gives index 0.
    void Fill(int issueType, int reproducable, const QString& email, const QString& description,
              const QString& attachment = QString())
    {
        auto* type = Child<QComboBox>("m_TypeOfIssue");
        // A disabled widget still obeys setCurrentIndex, so without this test the type fixed by
        // the launch would be overwritten.
        if (type->isEnabled()) type->setCurrentIndex(type->findData(issueType));
        auto* often = Child<QComboBox>("m_Reproducable");
        often->setCurrentIndex(often->findData(reproducable));
        auto* field = Child<QLineEdit>("m_Email");
        // The field may already hold a stored or provided address, and the typed keys would be
        // added to it.
        field->clear();
        QTest::keyClicks(field, email);
        Child<QPlainTextEdit>("m_Description")->setPlainText(description);
        Child<QLineEdit>("m_Pathname")->setText(attachment);
    }

    // The click returns before the alert is answered, so these tests rely on Submit opening its
    // dialogs without a nested event loop. A blocking exec() would keep AnswerAlert from being
    // reached.
    void ClickSubmit() { QTest::mouseClick(Child<QPushButton>("submit"), Qt::LeftButton); }

    // Waiting runs the event loop, which is also what lets the window learn that the script has
    // ended. Gives null if no such dialog shows within ten seconds.
    template <class Dialog> Dialog* WaitForVisible() const
    {
        Dialog* found = nullptr;
        (void)QTest::qWaitFor(
            [&]
            {
                // The search covers children at every depth, but a dialog without the window as
                // ancestor is not found. Hidden ones are skipped, since an answered dialog may
                // still exist.
                for (Dialog* d : window->findChildren<Dialog*>())
                    if (d->isVisible()) found = d;
                return found != nullptr;
            },
            10000);
        return found;
    }

    // Checks the one alert on the window word for word and presses its only button.
    void AnswerAlert(const QString& title, const QString& message, const QString& button)
    {
        // The alert may be deleted once it is answered; the QPointer then turns null, and the wait
        // at the end tests for that before asking about visibility.
        QPointer<QMessageBox> alert = WaitForVisible<QMessageBox>();
        ASSERT_TRUE(alert) << "no alert for " << title.toStdString();
        EXPECT_EQ(alert->text(), title);
        EXPECT_EQ(alert->informativeText(), message);
        EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
        ASSERT_EQ(alert->buttons().size(), 1);
        EXPECT_EQ(alert->buttons().first()->text(), button);
        QTest::mouseClick(alert->buttons().first(), Qt::LeftButton);
        // Waiting until the alert is gone keeps the next WaitForVisible from picking up the same
        // one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !alert || !alert->isVisible(); }, 5000));
    }

    // A missing file reads as empty text. Runs add to the file, so two submissions in one test
    // leave both sets of lines.
    QString Recorded() const
    {
        QFile file(RecordPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The description the script last read on its standard input.
    QByteArray RecordedDescription() const
    {
        QFile file(RecordPath() + QStringLiteral(".description"));
        // The marker tells a script that did not run from one that read an empty description.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    QTemporaryDir dir;
    std::optional<QString> providerEmail;
    std::unique_ptr<BugReporter> window;
    // Each status in the order it was emitted, so comparing with a one-element list also proves
    // the window ended only once.
    QList<int> terminations;
};

TEST_F(ReportWindow, LaunchTypeFixesTheIssueTypeOrHidesItsItems)
{
    for (const int launchType : {-1, kTypeFatalError, kTypeCrash, kTypeExceptionOrAssertion})
    {
        Launch(Setup(launchType));
        const auto* type = Child<QComboBox>("m_TypeOfIssue");
        if (launchType == -1)
        {
            EXPECT_EQ(Tags(type), QList<int>({-1, 0, 1, 2, 3, 4}));
            EXPECT_EQ(type->currentData().toInt(), -1);
            EXPECT_TRUE(type->isEnabled());
        }
        else
        {
            // Tags 5 to 7 exist only when a launch type is given. A crash, for example, is tag 6,
            // which a user opening the window by hand cannot choose.
            EXPECT_EQ(Tags(type), QList<int>({-1, 0, 1, 2, 3, 4, 5, 6, 7}));
            EXPECT_EQ(type->currentData().toInt(), launchType);
            EXPECT_FALSE(type->isEnabled());
        }
        EXPECT_EQ(Tags(Child<QComboBox>("m_Reproducable")), QList<int>({-1, 0, 1, 2}));
    }
}

TEST_F(ReportWindow, EachFailedCheckAlertsMarksTheRequiredFieldsAndSendsNothing)
{
    struct Case
    {
        int issueType;
        int reproducable;
        const char* email;
        const char* title;
        const char* message;
    };
    const char* const kEmailMessage =
        "Please provide your e-mail adress in case we need to contact you for more information.";
    // Rows with several faults pin the order of the checks: type first, then frequency, then
    // e-mail. The second row lacks all three and expects the question about the type; the fourth
    // has a type and expects "How often?".
    const Case cases[] = {
        {-1, 0, "a@b.c", "What type of problem?", "Please select which type of problem you are reporting"},
        {-1, -1, "", "What type of problem?", "Please select which type of problem you are reporting"},
        {1, -1, "a@b.c", "How often?", "Please tell us how often you are seeing this problem"},
        {1, -1, "", "How often?", "Please tell us how often you are seeing this problem"},
        {1, 0, "", "Your email", kEmailMessage},
        {4, 2, "no at sign", "Your email", kEmailMessage},
    };
    for (const Case& c : cases)
    {
        Launch(Setup());
        const char* const labels[] = {"m_TypeOfIssueReq", "m_ReproducableReq", "m_EmailReq"};
        for (const char* label : labels)
            EXPECT_EQ(Child<QLabel>(label)->text(), QString()) << label;
        Fill(c.issueType, c.reproducable, QString::fromLatin1(c.email), QStringLiteral("text"));
        // Moves the focus away from the e-mail field, so finding it there afterwards shows that
        // the failed check put it there.
        Child<QPlainTextEdit>("m_Description")->setFocus();
        ClickSubmit();
        AnswerAlert(QString::fromLatin1(c.title), QString::fromLatin1(c.message), QStringLiteral("OK"));
        // All three labels are marked whichever check failed, even those whose fields were filled
        // in.
        for (const char* label : labels)
            EXPECT_EQ(Child<QLabel>(label)->text(), QStringLiteral("(required)")) << c.title << " " << label;
        EXPECT_EQ(window->focusWidget(), Child<QLineEdit>("m_Email")) << c.title;
        EXPECT_FALSE(QFile::exists(RecordPath())) << c.title;
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(terminations.isEmpty());
    }
}

TEST_F(ReportWindow, SubmitRunsTheScriptWithNineArgumentsAndTheDescriptionOnItsInputThenQuits)
{
    struct Case
    {
        int launchType;
        int issueType;
        int reproducable;
        std::optional<QString> version;
        std::optional<QString> buildNumber;
        QString attachment;
        QStringList expectedTail; // build number, tag, reproducibility
        QString expectedVersion;
    };
    // Full of characters a shell would act on. If any step expanded the text, touch would leave a
    // file named canary, which the end of the test looks for in the current directory.
    const QString hostile =
        QStringLiteral("  leading and trailing  \n\"double\" 'single' $(touch canary) `id`; ls | "
                       "cat & > out < in * ? ~ \\ %i %s $HOME\n") +
        QString(3000, QLatin1Char('y'));
    // A missing version or build number, an empty one and the DEVELOPMENT_ placeholders should all
    // arrive as "unknown". In the first row Fill leaves the locked type alone, so its -1 is unused
    // and tag 6 is sent. The second row's spaces must survive unchanged.
    const Case cases[] = {
        {kTypeCrash,
         -1,
         2,
         QStringLiteral("DEVELOPMENT_VERSION"),
         std::nullopt,
         QString(),
         {"unknown", "6", "FirstTime"},
         "unknown"},
        {-1,
         3,
         0,
         QStringLiteral("6.0.2"),
         QStringLiteral("DEVELOPMENT_BUILD_NUMBER"),
         " /tmp/a b/-take.ryx ",
         {"unknown", "3", "Always"},
         "6.0.2"},
        {-1,
         0,
         1,
         QString(),
         QStringLiteral("1234"),
         QStringLiteral("/tmp/scenes/"),
         {"1234", "0", "Sometimes"},
         "unknown"},
    };
    // Passes the window's address check despite its quotes, spaces and $(id), and must reach both
    // the script and the settings exactly as typed.
    const QString email = QStringLiteral(" \"o'neil\"@example.com;$(id) ");
    for (const Case& c : cases)
    {
        // Without this, the lines of the previous case would still be at the top of the record.
        QFile::remove(RecordPath());
        ReporterSetup setup = Setup(c.launchType);
        setup.version = c.version;
        setup.buildNumber = c.buildNumber;
        Launch(std::move(setup));
        Fill(c.issueType, c.reproducable, email, hostile, c.attachment);
        ClickSubmit();
        AnswerAlert(
            QStringLiteral("Thank You"),
            QStringLiteral("Your report has been submitted.\nThank you for helping us solve this issue."),
            QStringLiteral("Quit"));
        // The description's text is on no command line: "-" stands in its place.
        const QStringList expected =
            QStringList{
                SubmissionScriptPath(), c.expectedVersion, email, QStringLiteral("user submitted bug"),
                QStringLiteral("-"),    c.attachment} +
            c.expectedTail;
        // Nine lines: the script's own path, version, e-mail, the fixed subject, "-", attachment,
        // build number, tag and frequency. None of these values holds a line break, so one line is
        // one argument.
        EXPECT_EQ(Recorded(), expected.join('\n') + '\n');
        EXPECT_EQ(RecordedDescription(), hostile.toUtf8());
        // A successful submission also ends with status 1, the same as closing the window.
        EXPECT_EQ(terminations, QList<int>({1}));
        EXPECT_EQ(LoadStoredEmail(SettingsPath()), email);
    }
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("canary")));
}

TEST_F(ReportWindow, OneSubmissionAtATimeBehindABusySheet)
{
    Launch(Setup());
    Fill(1, 0, QStringLiteral("a@b.c"), QStringLiteral("once"));
    // Called directly, so the sheet can be examined before the event loop has a chance to report
    // the script's end.
    window->Submit();
    QPointer<QProgressDialog> progress = window->findChild<QProgressDialog*>(QStringLiteral("m_Progress"));
    ASSERT_TRUE(progress);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->windowModality(), Qt::WindowModal);
    // An equal minimum and maximum of 0 makes Qt show a busy indicator without a percentage.
    EXPECT_EQ(progress->minimum(), 0);
    EXPECT_EQ(progress->maximum(), 0);
    // Escape would normally cancel a QProgressDialog and hide it.
    QTest::keyClick(progress, Qt::Key_Escape);
    EXPECT_TRUE(progress->isVisible()) << "only the end of the script removes the sheet";
    // A second call while the script runs must do nothing; a second run would bring the record to
    // 18 lines.
    window->Submit();
    AnswerAlert(QStringLiteral("Thank You"),
                QStringLiteral("Your report has been submitted.\nThank you for helping us solve this issue."),
                QStringLiteral("Quit"));
    EXPECT_TRUE(!progress || !progress->isVisible());
    EXPECT_EQ(Recorded().count('\n'), 9) << "the script ran once";
}

TEST_F(ReportWindow, FailedScriptKeepsTheWindowForAnotherTry)
{
    Launch(Setup());
    Fill(2, 1, QStringLiteral("a@b.c"), QStringLiteral("keep me"));
    // The stub takes its exit status from this variable, so it is set before the click starts the
    // script.
    qputenv("REPORTER_STUB_EXIT", "3");
    ClickSubmit();
    AnswerAlert(kSubmitFailed, kContactMessage, QStringLiteral("Try Again"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(terminations.isEmpty());
    EXPECT_EQ(Child<QPlainTextEdit>("m_Description")->toPlainText(), QStringLiteral("keep me"));

    qunsetenv("REPORTER_STUB_EXIT");
    ClickSubmit();
    AnswerAlert(QStringLiteral("Thank You"),
                QStringLiteral("Your report has been submitted.\nThank you for helping us solve this issue."),
                QStringLiteral("Quit"));
    EXPECT_EQ(terminations, QList<int>({1}));
    // The record is not removed between the attempts, so it holds 2 x 9 lines.
    EXPECT_EQ(Recorded().count('\n'), 18) << "both attempts reached the script";
}

TEST_F(ReportWindow, LaunchFailureAlertsAndQuitsWithStatusOne)
{
    ReporterSetup setup = Setup();
    // Nothing creates this path, so the process cannot start at all. Unlike a script that fails,
    // this offers Quit and not another try.
    setup.shellPath = dir.filePath("no-such-shell");
    Launch(std::move(setup));
    Fill(1, 0, QStringLiteral("kept@example.com"), QStringLiteral("text"));
    ClickSubmit();
    AnswerAlert(kSubmitFailed, kContactMessage, QStringLiteral("Quit"));
    EXPECT_EQ(terminations, QList<int>({1}));
    // The address is remembered even though no report went out.
    EXPECT_EQ(LoadStoredEmail(SettingsPath()), QStringLiteral("kept@example.com"));
}

// No argument holds the description, so a description longer than any argument the kernel takes
// reaches the script whole.
TEST_F(ReportWindow, ADescriptionLongerThanAnyArgumentGoesThroughWhole)
{
    // Lines keep the text view quick.
    QString text;
    while (text.toUtf8().size() <= 2 * kMaxArgumentBytes)
        text += QString(99, QChar(0xE9)) + QLatin1Char('\n');
    Launch(Setup());
    Fill(1, 0, QStringLiteral("a@b.c"), text);
    ClickSubmit();
    AnswerAlert(QStringLiteral("Thank You"),
                QStringLiteral("Your report has been submitted.\nThank you for helping us solve this issue."),
                QStringLiteral("Quit"));
    EXPECT_EQ(RecordedDescription(), text.toUtf8());
    EXPECT_EQ(Recorded().count('\n'), 9);
}

// A line break in a single-line field would add lines of its own to the report: an e-mail address
// holding one is neither proposed nor taken, an attachment's path holding one is refused.
TEST_F(ReportWindow, LineBreaksInSingleLineFieldsAreRefused)
{
    providerEmail = QStringLiteral("a@b.c\nSource: FORGED");
    Launch(Setup());
    EXPECT_EQ(Child<QLineEdit>("m_Email")->text(), QString());

    const char* const kEmailMessage =
        "Please provide your e-mail adress in case we need to contact you for more information.";
    // A carriage return and the Unicode line separator U+2028 count as line breaks too, not just
    // the newline.
    for (const QString& email : {QStringLiteral("a@b.c\nSource: FORGED"), QStringLiteral("a@b.c\rX"),
                                 QStringLiteral("a@b.c\u2028X")})
    {
        Launch(Setup());
        Fill(1, 0, QString(), QStringLiteral("text"));
        // Set as text, because a line break sent through Fill's key clicks would arrive as a key
        // press and not as part of the address.
        Child<QLineEdit>("m_Email")->setText(email);
        ClickSubmit();
        AnswerAlert(QStringLiteral("Your email"), QString::fromLatin1(kEmailMessage), QStringLiteral("OK"));
    }
    Launch(Setup());
    Fill(1, 0, QStringLiteral("a@b.c"), QStringLiteral("text"));
    // The other fields are valid here, so the check on the attachment is the one that answers.
    Child<QLineEdit>("m_Pathname")->setText(QStringLiteral("/tmp/scene\nSource: FORGED.ryx"));
    ClickSubmit();
    AnswerAlert(
        QStringLiteral("Your attachment"),
        QStringLiteral("The attachment's name holds a line break. Please rename it, or choose another "
                       "file or folder."),
        QStringLiteral("OK"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(terminations.isEmpty());
    EXPECT_FALSE(QFile::exists(RecordPath()));
}

// An attachment the report cannot carry is named with why, never taken for a lost connection: a file
// whose name is not UTF-8 (the window has it with replacement characters, so the script would be
// handed a name of nothing) is refused before the script runs; a refusal of the script's own (the
// shipped one, given an attachment that is gone) reaches the failure alert with its reason.
TEST_F(ReportWindow, AnAttachmentTheReportCannotCarryIsNamedWithWhy)
{
    // In UTF-8 the byte E8 opens a three-byte sequence, and the "n" after it cannot continue one,
    // so the name is malformed. That "n" is no hex digit either, so the escape ends where it
    // should.
    const QByteArray bytes = QFile::encodeName(dir.path()) + QByteArray("/sc\xe8ne.ryx");
    // Made with the system call, as the exact bytes could not pass through a QString unchanged.
    const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const QString shown = QFile::decodeName(bytes);
    ASSERT_TRUE(shown.contains(QChar(QChar::ReplacementCharacter))) << "the name the file dialog gives";
    Launch(Setup());
    Fill(1, 0, QStringLiteral("a@b.c"), QStringLiteral("text"), shown);
    ClickSubmit();
    AnswerAlert(QStringLiteral("Your attachment"),
                QStringLiteral("The attachment \"") + shown +
                    QStringLiteral("\" cannot be sent: its name is not UTF-8 text (the characters shown as \uFFFD "
                                   "stand for bytes that are not), so it cannot be handed on under its own name. "
                                   "Please rename it, or choose another file or folder."),
                QStringLiteral("OK"));
    EXPECT_FALSE(QFile::exists(RecordPath())) << "the script did not run";
    EXPECT_EQ(window->focusWidget(), Child<QLineEdit>("m_Pathname"));
    EXPECT_TRUE(terminations.isEmpty());

    ReporterSetup shipped = Setup();
    // The shipped script replaces the stub here, because its own refusal and wording are what is
    // being tested.
    shipped.scriptPath = QStringLiteral(REPORTER_SHIPPED_SCRIPT);
    Launch(std::move(shipped));
    const QString gone = dir.filePath(QStringLiteral("gone.ryx"));
    Fill(1, 0, QStringLiteral("a@b.c"), QStringLiteral("text"), gone);
    ClickSubmit();
    // The script's reason is shown below the general message and ends with a full stop after the
    // path. Try Again is offered, since the user can pick another attachment.
    AnswerAlert(kSubmitFailed,
                kContactMessage +
                    QStringLiteral("\n\nThe report could not be filed: the attachment is neither a regular file nor a "
                                   "folder: ") +
                    gone + QStringLiteral("."),
                QStringLiteral("Try Again"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(terminations.isEmpty());
}

TEST_F(ReportWindow, StoredEmailWinsOverTheEnvironmentsWhenValid)
{
    struct Case
    {
        std::optional<QString> stored;
        std::optional<QString> provided;
        QString expected;
    };
    const Case cases[] = {
        {"old@example.com", "env@example.com", "old@example.com"},
        {"nobody", "env@example.com", "env@example.com"},
        {"", "env@example.com", "env@example.com"},
        {std::nullopt, "env@example.com", "env@example.com"},
        {"nobody", "nobody either", ""},
        {std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases)
    {
        // Removes what the previous case stored, so that a row without a stored address starts
        // with no settings at all.
        QFile::remove(SettingsPath());
        if (c.stored)
        {
            ASSERT_TRUE(StoreEmail(SettingsPath(), *c.stored));
        }
        providerEmail = c.provided;
        Launch(Setup());
        EXPECT_EQ(Child<QLineEdit>("m_Email")->text(), c.expected) << c.expected.toStdString();
    }
}

TEST_F(ReportWindow, ClosingEndsWithStatusOneAndRemembersOnlyAValidEmail)
{
    struct Case
    {
        QString typed;
        QString stored;
    };
    const Case cases[] = {
        {"new@example.com", "new@example.com"},
        {"not an address", "old@example.com"},
        {"", "old@example.com"},
    };
    for (const Case& c : cases)
    {
        // Written again for each case, since a valid address typed in the case before has replaced
        // it.
        ASSERT_TRUE(StoreEmail(SettingsPath(), "old@example.com"));
        Launch(Setup());
        EXPECT_EQ(Child<QLineEdit>("m_Email")->text(), QStringLiteral("old@example.com"));
        Child<QLineEdit>("m_Email")->clear();
        QTest::keyClicks(Child<QLineEdit>("m_Email"), c.typed);
        EXPECT_TRUE(window->close());
        // The window has already ended by closing; a further terminate must not emit a second
        // status.
        window->terminate();
        EXPECT_EQ(terminations, QList<int>({1})) << "once, with status 1";
        EXPECT_EQ(LoadStoredEmail(SettingsPath()), c.stored);
    }
}

TEST_F(ReportWindow, RunReporterReturnsStatusOneWhenTheWindowCloses)
{
    // RunReporter does not return until its event loop ends, so the closing is queued beforehand
    // and runs inside that loop. The window is RunReporter's own, not the fixture's, and has to be
    // found among the top-level widgets.
    QTimer::singleShot(0,
                       []
                       {
                           for (QWidget* top : QApplication::topLevelWidgets())
                           {
                               if (auto* reporter = qobject_cast<BugReporter*>(top)) reporter->close();
                           }
                       });
    EXPECT_EQ(RunReporter(*qApp, Setup()), 1);
}

TEST_F(ReportWindow, HelpOpensTheHelpPage)
{
    UrlCatcher catcher;
    const QString scheme = QUrl(QStringLiteral(RYX_REPORTER_HELP_URL)).scheme();
    QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    Launch(Setup());
    QTest::mouseClick(Child<QPushButton>("help"), Qt::LeftButton);
    // Qt keeps a pointer to the handler, so it is withdrawn before catcher goes out of scope.
    QDesktopServices::unsetUrlHandler(scheme);
    EXPECT_EQ(catcher.urls, QList<QUrl>({QUrl(QStringLiteral(RYX_REPORTER_HELP_URL))}));
    EXPECT_TRUE(terminations.isEmpty());
}

TEST_F(ReportWindow, ChooseAcceptsAFileOrAFolder)
{
    const QString folder = dir.filePath("a folder");
    const QString file = folder + "/take one.ryx";
    ASSERT_TRUE(QDir().mkpath(folder));
    // Opening for writing creates an empty file, and the temporary QFile closes it at once.
    QFile(file).open(QIODevice::WriteOnly);
    for (const QString& path : {file, folder})
    {
        Launch(Setup());
        QTest::mouseClick(Child<QPushButton>("choose"), Qt::LeftButton);
        QFileDialog* panel = WaitForVisible<QFileDialog>();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
        panel->selectFile(path);
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog*>(panel)->accept(); // the Open button's action
        EXPECT_EQ(Child<QLineEdit>("m_Pathname")->text(), path);
    }
}

TEST_F(ReportWindow, ScreenshotOfTheRealWindow)
{
    Launch(Setup());
    Fill(2, 1, QStringLiteral("ann@example.com"),
         QStringLiteral("After importing take 3 the character's left arm points backwards.\nIt happens with "
                        "every file exported from the old version."),
         QStringLiteral("/home/ann/scenes/take3.ryx"));
    window->repaint();
    // Gives the display time to show the repainted window before its pixels are read back.
    QTest::qWait(200);
    const QImage shot = window->screen()->grabWindow(window->winId()).toImage();
    ASSERT_TRUE(shot.save(QStringLiteral(REPORTER_SCREENSHOT)));

    const QImage saved(QStringLiteral(REPORTER_SCREENSHOT));
    // The size of a widget is in logical units and the grabbed image in device pixels: at a ratio
    // of 2, a width of 600 gives 1200.
    const QSize expected = window->size() * window->devicePixelRatio();
    EXPECT_EQ(saved.size(), expected);
    // The X server's pixels are the window Qt drew: mostly the same as its own rendering, with text in them.
    const QImage drawn = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Both images get the same format, so equal colours compare as equal pixel values.
    const QImage got = saved.convertToFormat(QImage::Format_RGB32);
    // The loop reads both images at the same coordinates, so it may not start unless their sizes
    // agree.
    ASSERT_EQ(drawn.size(), got.size());
    qsizetype same = 0, dark = 0;
    QSet<QRgb> colours;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
        {
            const QRgb pixel = got.pixel(x, y);
            colours.insert(pixel);
            same += pixel == drawn.pixel(x, y);
            dark += qGray(pixel) < 96;
        }
    const qsizetype total = qsizetype(got.width()) * got.height();
    // Leaves room for small differences: of 240000 pixels, more than 228000 must match.
    EXPECT_GT(same, total * 95 / 100);
    // An empty window would match its own rendering perfectly, so the number of colours and of
    // dark pixels show that something was really drawn.
    EXPECT_GT(colours.size(), 16);
    EXPECT_GT(dark, 500);
}

} // namespace
} // namespace bugreport

#include "window_test.moc"
