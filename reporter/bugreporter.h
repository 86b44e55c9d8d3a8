// The bug reporter's window: it collects the report, checks it, runs the submission script and
// says how that went; closing it or quitting an alert ends the program with status 1.
#pragma once

#include "reporter/reportercore.h"

#include <QPointer>
#include <QProcess>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QApplication;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressDialog;
class QPushButton;

namespace bugreport
{

// What the window depends on outside itself; tests replace parts of it.
struct ReporterSetup
{
    int automaticallyLaunchedType = -1; // issue type fixed by a launch argument, -1 for none
    QString shellPath = QStringLiteral("/bin/sh");
    QString scriptPath;
    QString settingsPath;
    std::optional<QString> version;
    std::optional<QString> buildNumber;
    std::shared_ptr<const IUserEmailProvider> emailProvider;
};

// The installed program's setup: script beside the executable, settings under $XDG_CONFIG_HOME,
// version and build number from the build, e-mail proposal from EMAIL.
ReporterSetup DefaultSetup(int automaticallyLaunchedType);

class BugReporter : public QWidget
{
    Q_OBJECT

public:
    explicit BugReporter(ReporterSetup setup, QWidget* parent = nullptr);

    // Fits the issue-type pop-up to the launch type, proposes an e-mail address and shows the window.
    void finishLaunching();

public slots:
    void OpenHelpUrl();
    void Choose();
    void EnterEmail();
    void Submit();
    // Remembers a valid e-mail address and asks for the end of the program with status 1.
    void terminate();

signals:
    void terminated(int status);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowRequired();
    void FailCheck(const QString& title, const QString& message);
    void FinishedSubmission(int exitCode, QProcess::ExitStatus exitStatus);
    void progressDidEnd(int returnCode);
    // A window-modal alert with one button; done runs after it is dismissed, while this window lives.
    void RunSheetAlertPanel(const QString& title, const QString& message, const QString& button,
                            std::function<void()> done);

    ReporterSetup m_Setup;
    QPlainTextEdit* m_Description = nullptr;
    QComboBox* m_TypeOfIssue = nullptr;
    QComboBox* m_Reproducable = nullptr;
    QLineEdit* m_Email = nullptr;
    QLineEdit* m_Pathname = nullptr;
    QLabel* m_TypeOfIssueReq = nullptr;
    QLabel* m_ReproducableReq = nullptr;
    QLabel* m_EmailReq = nullptr;
    QPointer<QProgressDialog> m_Progress;
    QPointer<QProcess> m_Task;
    // The last of what the running script wrote on its error output.
    QByteArray m_ScriptErrors;
    static constexpr qsizetype kKeptScriptErrors = 4096;
    bool m_Terminating = false;
};

// Runs the window until it ends the program; returns the exit status.
int RunReporter(QApplication& app, ReporterSetup setup);

} // namespace bugreport
