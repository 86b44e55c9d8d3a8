// The shipped submit_bug.sh in the process the reporter may hand it (the script inherits the reporter's
// locale, standard streams, limits and environment): each form of report under each form of the
// process gives the report the plain process gives (its fields, description and attachment), filed
// once, and an exit status of 0; or a refusal, with nothing filed and nothing left in the outbox. A
// report filed is never answered with a failure, which would have the user send it again.
#include "foundation/tests/sweeptable.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <map>
#include <string>
#include <vector>

namespace
{

enum ScriptEnvReport
{
    eScriptEnvGiven,      // the description as an argument
    eScriptEnvFromInput,  // "-": the description on standard input, as the reporter hands it
    eScriptEnvFile,       // a file attached
    eScriptEnvFolder,     // a folder attached
    eScriptEnvReportCount
};
const char* const kScriptEnvReportNames[eScriptEnvReportCount] = {"description given", "description on input",
                                                                  "a file attached", "a folder attached"};

enum ScriptEnvForm
{
    eScriptEnvCommaAll,     // LC_ALL=de_DE.UTF-8
    eScriptEnvCommaNumeric, // LC_NUMERIC=de_DE.UTF-8
    eScriptEnvTurkish,      // LC_ALL=tr_TR.UTF-8
    eScriptEnvStdinClosed,
    eScriptEnvStdoutClosed,
    eScriptEnvStderrClosed,
    eScriptEnvBrokenPipe, // standard output a pipe whose reader has gone
    eScriptEnvFullDevice, // standard output /dev/full
    eScriptEnvFewDescriptors,
    eScriptEnvTmpUnset,
    eScriptEnvTmpMissing,
    eScriptEnvTmpUnwritable,
    eScriptEnvUnlisted, // the attachment's folder and the data folder of mode 0311
    eScriptEnvFormCount
};
const char* const kScriptEnvFormNames[eScriptEnvFormCount] = {
    "de_DE",          "LC_NUMERIC de_DE", "tr_TR",          "0 closed",       "1 closed",
    "2 closed",       "pipe, reader gone", "/dev/full",     "few descriptors", "TMPDIR unset",
    "TMPDIR missing", "TMPDIR unwritable", "folder 0311"};

const char kScriptEnvDescription[] = "It crashed at 1.5 seconds, frame 1,000.\nIİıi \\ done\n";
constexpr uid_t kScriptEnvNobody = 65534;

std::string ScriptEnvRead(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

void ScriptEnvWrite(const std::string& path, const std::string& bytes)
{
    QFile file(QString::fromStdString(path));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes.data(), qint64(bytes.size()));
}

struct ScriptEnvRun
{
    int status = -1; // the exit status, 128 + the signal for a run a signal ended
    std::string err;
    std::vector<std::string> outbox;         // its entries
    std::map<std::string, std::string> filed; // the report filed: its files, "Filed:" left out
};

class SubmissionScriptEnvironmentSweep : public testing::Test
{
protected:
    std::string Case() const { return m_dir.filePath("case").toStdString(); }

    // The shipped script, copied beside the case when run as root: "nobody" may not reach the
    // checkout (a clone in a folder of mode 0700), but reaches the case's folder.
    std::string Script()
    {
        if (geteuid() != 0) return REPORTER_SHIPPED_SCRIPT;
        const std::string copy = m_dir.filePath("submit_bug.sh").toStdString();
        if (!QFile::exists(QString::fromStdString(copy)))
        {
            ScriptEnvWrite(copy, ScriptEnvRead(REPORTER_SHIPPED_SCRIPT));
            chmod(copy.c_str(), 0755);
        }
        return copy;
    }
    std::string Outbox() const { return Case() + "/data/ryxbugreporter/outbox"; }

    // The case folder made anew: the attachments in a folder of their own, the data folder empty.
    void FreshCase()
    {
        QDir(QString::fromStdString(Case())).removeRecursively();
        for (const char* folder : {"", "/data", "/tmp", "/home", "/files", "/files/scenes"})
            QDir().mkpath(QString::fromStdString(Case() + folder));
        ScriptEnvWrite(Case() + "/files/scene.ryx", "a scene\n");
        ScriptEnvWrite(Case() + "/files/scenes/one.ryx", "one\n");
        ScriptEnvWrite(Case() + "/files/scenes/two.txt", "two\n");
        ScriptEnvWrite(Case() + "/description.txt", kScriptEnvDescription);
        if (geteuid() == 0)
        {
            QDir().mkpath(QString::fromStdString(Case()));
            chmod(m_dir.path().toLocal8Bit().constData(), 0755);
            for (const std::string& path : {Case(), Case() + "/data", Case() + "/tmp", Case() + "/home", Case() + "/files",
                                            Case() + "/files/scenes", Case() + "/files/scene.ryx",
                                            Case() + "/files/scenes/one.ryx", Case() + "/files/scenes/two.txt",
                                            Case() + "/description.txt"})
                (void)!chown(path.c_str(), kScriptEnvNobody, kScriptEnvNobody);
        }
    }

    // Runs the script for the report in the form's process (-1: the plain one), as "nobody" when run as
    // root so that permissions hold.
    ScriptEnvRun Run(int report, int form)
    {
        FreshCase();
        const std::string attachment = report == eScriptEnvFile     ? Case() + "/files/scene.ryx"
                                       : report == eScriptEnvFolder ? Case() + "/files/scenes"
                                                                    : std::string();
        std::vector<std::string> words = {"/bin/sh", Script(), "6.0.2", "a@b.c", "user submitted bug",
                                          report == eScriptEnvFromInput ? "-" : kScriptEnvDescription, attachment,
                                          "1234", "6", "Always"};
        const std::string errPath = Case() + "/err.txt";
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0)
        {
            const int in = open((report == eScriptEnvFromInput ? Case() + "/description.txt" : std::string("/dev/null")).c_str(),
                                O_RDONLY | O_CLOEXEC);
            const int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
            const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(120);
            clearenv();
            setenv("PATH", "/usr/bin:/bin", 1);
            setenv("HOME", (Case() + "/home").c_str(), 1);
            setenv("XDG_DATA_HOME", (Case() + "/data").c_str(), 1);
            setenv("TMPDIR", (Case() + "/tmp").c_str(), 1);
            // As the reporter's shell inherits it.
            std::signal(SIGPIPE, SIG_DFL);
            switch (form)
            {
            case eScriptEnvCommaAll:
                setenv("LC_ALL", "de_DE.UTF-8", 1);
                break;
            case eScriptEnvCommaNumeric:
                setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
                break;
            case eScriptEnvTurkish:
                setenv("LC_ALL", "tr_TR.UTF-8", 1);
                break;
            case eScriptEnvStdinClosed:
            case eScriptEnvStdoutClosed:
            case eScriptEnvStderrClosed:
                close(form - eScriptEnvStdinClosed);
                break;
            case eScriptEnvBrokenPipe:
            {
                int ends[2];
                if (pipe(ends) != 0 || dup2(ends[1], 1) < 0) _exit(121);
                close(ends[0]);
                close(ends[1]);
                break;
            }
            case eScriptEnvFullDevice:
            {
                const int full = open("/dev/full", O_WRONLY);
                if (full < 0 || dup2(full, 1) < 0) _exit(121);
                close(full);
                break;
            }
            case eScriptEnvFewDescriptors:
            {
                const rlimit files = {16, 16};
                if (setrlimit(RLIMIT_NOFILE, &files) != 0) _exit(121);
                break;
            }
            case eScriptEnvTmpUnset:
                unsetenv("TMPDIR");
                break;
            case eScriptEnvTmpMissing:
                setenv("TMPDIR", (Case() + "/no_such_folder").c_str(), 1);
                break;
            case eScriptEnvTmpUnwritable:
                chmod((Case() + "/tmp").c_str(), 0555);
                if (geteuid() == 0 && chown((Case() + "/tmp").c_str(), 0, 0) != 0) _exit(121);
                break;
            case eScriptEnvUnlisted:
                chmod((Case() + "/files").c_str(), 0311);
                chmod((Case() + "/data").c_str(), 0311);
                break;
            default:
                break;
            }
            if (geteuid() == 0 && (setgid(kScriptEnvNobody) != 0 || setuid(kScriptEnvNobody) != 0)) _exit(122);
            if (chdir(Case().c_str()) != 0) _exit(123);
            std::vector<char*> argv;
            for (std::string& word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            execv("/bin/sh", argv.data());
            _exit(124);
        }
        ScriptEnvRun run;
        int status = 0;
        while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR)
        {
        }
        run.status = child < 0 ? -1 : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
        chmod((Case() + "/files").c_str(), 0755);
        chmod((Case() + "/data").c_str(), 0755);
        run.err = form == eScriptEnvStderrClosed ? "" : ScriptEnvRead(errPath);
        const QDir outbox(QString::fromStdString(Outbox()));
        for (const QString& entry : outbox.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            run.outbox.push_back(entry.toStdString());
        if (run.outbox.size() == 1)
        {
            const std::string report = Outbox() + "/" + run.outbox[0];
            const std::string base = report + "/";
            std::vector<std::string> pending = {report};
            while (!pending.empty())
            {
                const QDir folder(QString::fromStdString(pending.back()));
                pending.pop_back();
                for (const QFileInfo& entry : folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                {
                    const std::string path = entry.filePath().toStdString();
                    if (entry.isDir())
                        pending.push_back(path);
                    else
                    {
                        std::string bytes = ScriptEnvRead(path);
                        if (entry.fileName() == "report.txt")
                        {
                            const size_t filed = bytes.find("Filed: ");
                            if (filed != std::string::npos) bytes.erase(filed, bytes.find('\n', filed) - filed);
                        }
                        run.filed[path.substr(base.size())] = bytes;
                    }
                }
            }
        }
        return run;
    }

    // One cell: the report in the form's process against the plain one.
    std::string Cell(int report, int form)
    {
        const ScriptEnvRun& plain = Plain(report);
        if (plain.status != 0 || plain.outbox.size() != 1) return "plain run: exit " + std::to_string(plain.status) + " " + plain.err;
        const ScriptEnvRun now = Run(report, form);
        const bool filed = !now.outbox.empty();
        if (now.status == 0)
        {
            if (now.outbox.size() != 1) return "exit 0, " + std::to_string(now.outbox.size()) + " entries in the outbox";
            if (now.filed != plain.filed)
            {
                for (const auto& [name, bytes] : plain.filed)
                    if (!now.filed.count(name) || now.filed.at(name) != bytes) return name + " differs";
                return "filed more than the plain run";
            }
            return "ok";
        }
        if (filed)
            return (now.outbox.size() == 1 && now.filed == plain.filed ? "filed, yet exit " : "left in the outbox, exit ") +
                   std::to_string(now.status);
        if (form != eScriptEnvStderrClosed && now.err.find("submit_bug.sh: ") == std::string::npos)
            return "refused without a word (exit " + std::to_string(now.status) + ")";
        return "refused";
    }

    const ScriptEnvRun& Plain(int report)
    {
        if (const auto found = m_plain.find(report); found != m_plain.end()) return found->second;
        return m_plain[report] = Run(report, -1);
    }

    QTemporaryDir m_dir;
    std::map<int, ScriptEnvRun> m_plain;
};

// Every form of report × every form of the process; without RYX_SWEEP_FULL, a report on standard
// input with standard input closed and one whose reader has gone.
TEST_F(SubmissionScriptEnvironmentSweep, EveryReportInEveryProcess)
{
    ASSERT_TRUE(m_dir.isValid());
    SweepTable table(SweepTable::Full() ? "The submission script × the process environment"
                                        : "The submission script × the process environment (a slice: \"-\" also marks a "
                                          "case not run)",
                     "report");
    table.Holding({"refused"});
    table.Columns(std::vector<std::string>(std::begin(kScriptEnvFormNames), std::end(kScriptEnvFormNames)));
    for (int report = 0; report < eScriptEnvReportCount; ++report)
        for (int form = 0; form < eScriptEnvFormCount; ++form)
        {
            const bool slice = report == eScriptEnvFromInput && (form == eScriptEnvStdinClosed || form == eScriptEnvBrokenPipe);
            if (!SweepTable::Full() && !slice)
            {
                table.Set(kScriptEnvReportNames[report], kScriptEnvFormNames[form], "-");
                continue;
            }
            const std::string cell = Cell(report, form);
            table.Set(kScriptEnvReportNames[report], kScriptEnvFormNames[form], cell);
            EXPECT_TRUE(table.Passes(cell)) << kScriptEnvReportNames[report] << ", " << kScriptEnvFormNames[form] << ": " << cell;
        }
}

} // namespace
