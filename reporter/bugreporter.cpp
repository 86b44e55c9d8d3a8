// The bug reporter's window and its submission.
#include "reporter/bugreporter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QUrl>

#include <cstdio>
#include <iterator>

namespace bugreport
{
namespace
{

// Shows the report form, checks what was entered, hands it to a shell script and tells the user
// how that went. RunReporter builds the window, lets finishLaunching prepare and show it, and then
// runs the event loop. Submit checks the fields in turn and starts the script; FinishedSubmission
// clears up after it and progressDidEnd picks the closing alert. m_Task is set only while a script
// runs, and m_ScriptErrors carries its error output to the failure alert. Alerts open without
// blocking, so whatever must follow them sits in callbacks. Closing the window and the Quit alerts
// both end in terminate, whose signal stops the event loop.
const char* const kSubmitFailedTitle = "An error occurred while submitting the bug!";

// One row of a pop-up: the tag is stored as the item's data, so code finds and reads items by tag
// and not by their position in the list.
struct PopUpItem
{
    int tag;
    const char* label;
};

// -1 is the "nothing chosen" item; 5, 6 and 7 are offered only when a launch argument fixes them.
constexpr PopUpItem kIssueTypes[] = {
    {-1, "Choose a type of problem…"},
    {0, "Import problem"},
    {1, "Export problem"},
    {2, "Wrong or missing data"},
    {3, "Slow, or stops responding"},
    {4, "Other problem"},
    {kTypeFatalError, "Fatal error"},
    {kTypeCrash, "Crash"},
    {kTypeExceptionOrAssertion, "Exception or assertion"},
};

// Tags from 0 up are indexes into kReproducableStringsSHScript, so the two lists must stay in
// step: "It happened once" has tag 2 and reaches the script as "FirstTime".
constexpr PopUpItem kReproducibility[] = {
    {-1, "Choose how often…"},
    {0, "Always"},
    {1, "Sometimes"},
    {2, "It happened once"},
};

// The parent owns the pop-up. The first item added becomes the current one, so the -1 row has to
// stand first in the table for the box to open with nothing chosen.
QComboBox* MakePopUp(const char* name, const PopUpItem* items, std::size_t count, QWidget* parent)
{
    auto* popUp = new QComboBox(parent);
    popUp->setObjectName(QLatin1String(name));
    for (std::size_t i = 0; i < count; ++i)
        popUp->addItem(QString::fromUtf8(items[i].label), items[i].tag);
    return popUp;
}

// A box without a current item has no valid data and reads as -1, the same as the "Choose…" row,
// so callers have a single value to test for.
int SelectedTag(const QComboBox* popUp)
{
    const QVariant tag = popUp->currentData();
    return tag.isValid() ? tag.toInt() : -1;
}

// The label starts without text and only holds its place in the grid; ShowRequired fills it in
// after a failed check.
QLabel* MakeRequiredLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(palette);
    return label;
}

// Offers files and folders alike: a selected folder is chosen by Open, a double click enters it.
class AttachmentPanel : public QFileDialog
{
public:
    explicit AttachmentPanel(QWidget* parent) : QFileDialog(parent)
    {
        // The accept override below depends on Qt's own dialog, since a native one would not ask
        // it about a selected folder.
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::ExistingFile);
    }

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (files.size() == 1 && QFileInfo(files.first()).isDir())
        {
            // In ExistingFile mode QFileDialog::accept would enter the folder and stay open. Going
            // straight to QDialog::accept closes the dialog with the folder as its selection and
            // still emits accepted, the signal Choose listens to.
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }
};

// The submission's busy indicator: only the end of the script takes it away.
class ProgressSheet : public QProgressDialog
{
public:
    explicit ProgressSheet(QWidget* parent) : QProgressDialog(parent)
    {
        setObjectName(QStringLiteral("m_Progress"));
        setLabelText(QStringLiteral("Submitting your report…"));
        setCancelButton(nullptr);
        // An empty range from 0 to 0 makes the bar show activity without a percentage, as the
        // script reports no progress.
        setRange(0, 0);
        // Without this the dialog would wait for its usual delay before it appears.
        setMinimumDuration(0);
        setWindowModality(Qt::WindowModal);
    }

    // Escape ends up here; doing nothing keeps the sheet, and with it the block on the window, in
    // place while the script runs.
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

} // namespace

// shellPath keeps the default from ReporterSetup. The QApplication must exist before this is
// called, because the script's path is worked out from the application's folder.
ReporterSetup DefaultSetup(int automaticallyLaunchedType)
{
    ReporterSetup setup;
    setup.automaticallyLaunchedType = automaticallyLaunchedType;
    setup.scriptPath = SubmissionScriptPath();
    setup.settingsPath = DefaultSettingsPath();
    setup.version = BundleVersion();
    setup.buildNumber = BundleBuildNumber();
    setup.emailProvider = std::make_shared<EnvironmentEmailProvider>();
    return setup;
}

// Builds the form but neither shows it nor reads the launch type or stored address;
// finishLaunching does that. Child widgets belong to the window, so the plain pointers kept as
// members need no delete.
BugReporter::BugReporter(ReporterSetup setup, QWidget* parent) : QWidget(parent), m_Setup(std::move(setup))
{
    setWindowTitle(QStringLiteral("Report a Problem"));

    m_TypeOfIssue = MakePopUp("m_TypeOfIssue", kIssueTypes, std::size(kIssueTypes), this);
    m_Reproducable = MakePopUp("m_Reproducable", kReproducibility, std::size(kReproducibility), this);
    m_Description = new QPlainTextEdit(this);
    m_Description->setObjectName(QStringLiteral("m_Description"));
    m_Email = new QLineEdit(this);
    m_Email->setObjectName(QStringLiteral("m_Email"));
    m_Pathname = new QLineEdit(this);
    m_Pathname->setObjectName(QStringLiteral("m_Pathname"));
    m_TypeOfIssueReq = MakeRequiredLabel("m_TypeOfIssueReq", this);
    m_ReproducableReq = MakeRequiredLabel("m_ReproducableReq", this);
    m_EmailReq = MakeRequiredLabel("m_EmailReq", this);

    auto* choose = new QPushButton(QStringLiteral("Choose…"), this);
    choose->setObjectName(QStringLiteral("choose"));
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("help"));
    auto* submit = new QPushButton(QStringLiteral("Submit"), this);
    submit->setObjectName(QStringLiteral("submit"));
    submit->setDefault(true);

    auto* grid = new QGridLayout(this);
    int row = 0;
    // Adds one line of the form and moves row on. A null third widget leaves the last column
    // empty, and the buddy makes the letter after & in the text jump to the field.
    const auto addRow = [&](const QString& text, QWidget* field, QWidget* after)
    {
        auto* label = new QLabel(text, this);
        label->setBuddy(field);
        const Qt::Alignment vertical = field == m_Description ? Qt::AlignTop : Qt::AlignVCenter;
        grid->addWidget(label, row, 0, Qt::AlignRight | vertical);
        grid->addWidget(field, row, 1);
        if (after) grid->addWidget(after, row, 2);
        ++row;
    };
    addRow(QStringLiteral("&Type of problem:"), m_TypeOfIssue, m_TypeOfIssueReq);
    addRow(QStringLiteral("How &often:"), m_Reproducable, m_ReproducableReq);
    addRow(QStringLiteral("&Description:"), m_Description, nullptr);
    addRow(QStringLiteral("Your &e-mail:"), m_Email, m_EmailReq);
    addRow(QStringLiteral("&Attachment:"), m_Pathname, choose);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(submit);
    grid->addLayout(buttons, row, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    // Row 2 is the description, the third row added above, so it takes up the extra height when
    // the window grows. Inserting a row before it means changing this number.
    grid->setRowStretch(2, 1);
    resize(560, 420);

    connect(choose, &QPushButton::clicked, this, &BugReporter::Choose);
    connect(help, &QPushButton::clicked, this, &BugReporter::OpenHelpUrl);
    connect(submit, &QPushButton::clicked, this, &BugReporter::Submit);
    connect(m_Email, &QLineEdit::returnPressed, this, &BugReporter::EnterEmail);
}

// Call it once, after the terminated signal is connected, since from here on the user can close
// the window.
void BugReporter::finishLaunching()
{
    const int launchType = m_Setup.automaticallyLaunchedType;
    if (launchType == -1)
    {
        for (const int tag : {kTypeFatalError, kTypeCrash, kTypeExceptionOrAssertion})
        {
            // The position is looked up again for each tag because every removal shifts the rest:
            // tag 5 sits at index 6, and once it is gone tag 6 has moved to index 6.
            const int index = m_TypeOfIssue->findData(tag);
            if (index >= 0) m_TypeOfIssue->removeItem(index);
        }
    }
    else
    {
        // Launch type 6, for example, selects the item at index 7. The box is then disabled, so
        // the type given at launch is the one that gets sent.
        m_TypeOfIssue->setCurrentIndex(m_TypeOfIssue->findData(launchType));
        m_TypeOfIssue->setEnabled(false);
    }

    // A valid stored address wins over the provider's. The provider may be null, and its answer
    // must pass the same check, so the field is either filled with a valid address or left empty.
    std::optional<QString> proposal = LoadStoredEmail(m_Setup.settingsPath);
    if (!IsValidEmail(proposal))
    {
        proposal = m_Setup.emailProvider ? m_Setup.emailProvider->UserEmail() : std::nullopt;
        if (!IsValidEmail(proposal)) proposal.reset();
    }
    if (proposal) m_Email->setText(*proposal);

    show();
    raise();
    activateWindow();
}

void BugReporter::OpenHelpUrl()
{
    QDesktopServices::openUrl(QUrl(kHelpUrl));
}

void BugReporter::Choose()
{
    auto* panel = new AttachmentPanel(this);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    // The panel is opened without waiting, so the choice is taken from its accepted signal. A
    // cancelled panel leaves the path field as it was.
    connect(panel, &QDialog::accepted, this,
            [this, panel]
            {
                const QStringList files = panel->selectedFiles();
                if (!files.isEmpty()) m_Pathname->setText(files.first());
            });
    panel->open();
}

void BugReporter::EnterEmail() {}

void BugReporter::ShowRequired()
{
    for (QLabel* label : {m_TypeOfIssueReq, m_ReproducableReq, m_EmailReq})
        label->setText(QStringLiteral("(required)"));
}

// For the fields that must be filled in. The marks are set once the alert is dismissed, because
// until then it blocks the window.
void BugReporter::FailCheck(const QString& title, const QString& message)
{
    RunSheetAlertPanel(title, message, QStringLiteral("OK"),
                       [this]
                       {
                           m_Email->setFocus();
                           ShowRequired();
                       });
}

// The checks run in a fixed order and stop at the first failure, so the user sees one alert at a
// time. Nothing is started until all of them pass, and the entered text stays in the window.
void BugReporter::Submit()
{
    if (m_Task) // the progress sheet blocks the window; this guards the slot itself
        return;
    const int issueType = SelectedTag(m_TypeOfIssue);
    const int reproducable = SelectedTag(m_Reproducable);
    const QString email = m_Email->text();
    if (issueType == -1)
    {
        FailCheck(QStringLiteral("What type of problem?"),
                  QStringLiteral("Please select which type of problem you are reporting"));
        return;
    }
    // Besides catching the -1 row, this bound protects the array lookup further down, which uses
    // the same value as its index.
    if (reproducable < 0 || reproducable >= int(kReproducableStringsSHScript.size()))
    {
        FailCheck(QStringLiteral("How often?"),
                  QStringLiteral("Please tell us how often you are seeing this problem"));
        return;
    }
    if (!IsValidEmail(email))
    {
        FailCheck(QStringLiteral("Your email"),
                  QStringLiteral("Please provide your e-mail adress in case we need to contact you for more "
                                 "information."));
        return;
    }
    // The attachment's path is one line of the report.
    if (HasLineBreak(m_Pathname->text()))
    {
        // The attachment may be left empty, so this does not go through FailCheck, which would
        // mark the required fields. An empty path passes both attachment checks and is still sent
        // as an empty argument, which keeps the later arguments in their positions.
        RunSheetAlertPanel(
            QStringLiteral("Your attachment"),
            QStringLiteral("The attachment's name holds a line break. Please rename it, or choose "
                           "another file or folder."),
            QStringLiteral("OK"), [this] { m_Pathname->setFocus(); });
        return;
    }
    // A name whose bytes are not UTF-8 reaches the window with replacement characters in their place:
    // the script would be handed another name, which names nothing.
    if (const QString refusal = AttachmentNameRefusal(m_Pathname->text()); !refusal.isEmpty())
    {
        RunSheetAlertPanel(QStringLiteral("Your attachment"), refusal, QStringLiteral("OK"),
                           [this] { m_Pathname->setFocus(); });
        return;
    }

    // The description goes through the script's standard input, "-" in its place among the
    // arguments: a command line is readable by every user while the script runs.
    const QStringList arguments = {
        m_Setup.scriptPath,
        BundleValueOrUnknown(m_Setup.version, QStringLiteral("DEVELOPMENT_VERSION")),
        email,
        QStringLiteral("user submitted bug"),
        QStringLiteral("-"),
        m_Pathname->text(),
        BundleValueOrUnknown(m_Setup.buildNumber, QStringLiteral("DEVELOPMENT_BUILD_NUMBER")),
        QString::number(issueType),
        QLatin1String(kReproducableStringsSHScript[std::size_t(reproducable)]),
    };
    // Too long for the kernel: keep the window and its text rather than fail the launch and quit.
    if (!ArgumentsFitForLaunch(m_Setup.shellPath, arguments))
    {
        // With an empty callback the alert simply closes, and the user can shorten the text and
        // submit again.
        RunSheetAlertPanel(QLatin1String(kSubmitFailedTitle), kContactSupport, QStringLiteral("Try Again"),
                           {});
        return;
    }

    // An argument vector straight to the shell: the user's texts are never parsed as commands. Its
    // error output is passed on as it comes, and kept: a failure shows the script's reason.
    auto* task = new QProcess(this);
    // The script's standard output goes straight to this program's own, while its error output
    // stays readable here for the handler below.
    task->setProcessChannelMode(QProcess::ForwardedOutputChannel);
    // Drops what an earlier attempt left behind, so that a second failure does not show the first
    // one's reason.
    m_ScriptErrors.clear();
    connect(task, &QProcess::readyReadStandardError, this,
            [this, task]
            {
                const QByteArray said = task->readAllStandardError();
                std::fwrite(said.constData(), 1, size_t(said.size()), stderr);
                std::fflush(stderr);
                // Only the tail is kept: 4000 bytes held and 500 new ones make 4500, of which the
                // first 404 are dropped.
                m_ScriptErrors += said;
                // the reason is in its last lines
                if (m_ScriptErrors.size() > kKeptScriptErrors) m_ScriptErrors = m_ScriptErrors.right(kKeptScriptErrors);
            });
    connect(task, &QProcess::finished, this, &BugReporter::FinishedSubmission);
    task->start(m_Setup.shellPath, arguments);
    // m_Task is still null at this point and no progress sheet exists, so a failed start has only
    // the process object to clear up.
    if (!task->waitForStarted())
    {
        task->deleteLater();
        RunSheetAlertPanel(QLatin1String(kSubmitFailedTitle), kContactSupport, QStringLiteral("Quit"),
                           [this] { terminate(); });
        return;
    }
    // Written as the script reads it; the end of the input ends the description.
    task->write(m_Description->toPlainText().toUtf8());
    // The channel closes once the pending text has been written, so nothing is cut off. Without
    // this the script would wait for more input and never see the end of the description.
    task->closeWriteChannel();
    // Set only after a successful start; from now until FinishedSubmission clears it, a further
    // Submit returns at once.
    m_Task = task;
    m_Progress = new ProgressSheet(this);
    m_Progress->show();
}

// Undoes what Submit set up before any alert is shown, so that "Try Again" finds the window ready
// for a new run.
void BugReporter::FinishedSubmission(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (QProcess* task = m_Task)
    {
        m_Task = nullptr;
        // Collects what arrived after the last read signal; the script's reason is often in these
        // final bytes.
        m_ScriptErrors += task->readAllStandardError();
        // This slot is called from the process's own signal, so the object must not be deleted on
        // the spot.
        task->deleteLater();
    }
    if (QProgressDialog* progress = m_Progress)
    {
        m_Progress = nullptr;
        // ProgressSheet ignores close and reject, so hiding it is the way to take it down.
        progress->hide();
        progress->deleteLater();
    }
    // A script killed by a signal has not sent the report, whatever its exit code reads.
    progressDidEnd(exitStatus == QProcess::NormalExit ? exitCode : -1);
}

// Only 0 counts as sent. Any other value, including the -1 for a killed script, keeps the window
// open with its contents for another attempt.
void BugReporter::progressDidEnd(int returnCode)
{
    if (returnCode == 0)
    {
        RunSheetAlertPanel(
            QStringLiteral("Thank You"),
            QStringLiteral("Your report has been submitted.\nThank you for helping us solve this issue."),
            QStringLiteral("Quit"), [this] { terminate(); });
        return;
    }
    RunSheetAlertPanel(QLatin1String(kSubmitFailedTitle), WithScriptReason(kContactSupport, m_ScriptErrors),
                       QStringLiteral("Try Again"), {});
}

// Returns at once while the alert is still showing, so callers must put follow-up work into done
// and not after the call.
void BugReporter::RunSheetAlertPanel(const QString& title, const QString& message, const QString& button,
                                     std::function<void()> done)
{
    auto* alert = new QMessageBox(this);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setWindowTitle(title);
    alert->setText(title);
    alert->setInformativeText(message);
    alert->setDefaultButton(alert->addButton(button, QMessageBox::AcceptRole));
    // The finished signal comes however the alert is dismissed, by its button or by Escape, so
    // done runs in both cases. An empty done is left unconnected, since calling it would throw.
    if (done) connect(alert, &QMessageBox::finished, this, [done = std::move(done)](int) { done(); });
    alert->open();
}

void BugReporter::terminate()
{
    // Both a Quit alert and the window's close event lead here; the flag makes sure the address is
    // stored and the signal emitted only once.
    if (m_Terminating) return;
    m_Terminating = true;
    const QString email = m_Email->text();
    // An invalid entry is not written, so the address remembered from an earlier run survives it.
    if (IsValidEmail(email)) StoreEmail(m_Setup.settingsPath, email);
    emit terminated(1);
}

void BugReporter::closeEvent(QCloseEvent* event)
{
    event->accept();
    terminate();
}

int RunReporter(QApplication& app, ReporterSetup setup)
{
    // The window's end decides the status; the last window closing must not quit with 0 first.
    app.setQuitOnLastWindowClosed(false);
    // Lives on the stack until the event loop returns, so the window must not be given
    // WA_DeleteOnClose.
    BugReporter window(std::move(setup));
    QObject::connect(&window, &BugReporter::terminated, &app,
                     [](int status) { QCoreApplication::exit(status); });
    window.finishLaunching();
    return app.exec();
}

} // namespace bugreport
