// The shipped submit_bug.sh in the process the reporter may hand it (the script inherits the reporter's
// locale, standard streams, limits and environment), and with the names an attachment may have: each
// form of report under each form of the process, and with each name, gives what the plain process
// gives with the plain name (the report filed once, byte for byte: its fields, description and
// attachment, the name standing for the plain one; its messages; nothing left in its temporary folder,
// the attachment as it was) and an exit status of 0; or a refusal that says why, with nothing filed and
// nothing left in the outbox. A report filed is never answered with a failure, which would have the
// user send it again.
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
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// The names an attachment is given beside the plain one ("scene.ryx", "scenes"): one that is not
// UTF-8 (as an older system or another machine's archive leaves them), one of bytes no encoding
// reads, one holding each character the report's one-line fields escape (backslash, line feed,
// carriage return), and one the shell and cp could take for an option or for code.
struct ScriptEnvName
{
    const char* column;
    std::string name;
};
const ScriptEnvName kScriptEnvNames[] = {
    {"name Latin-1", "sc\xe8ne \xe9t\xe9"},
    {"name of bad bytes", "\xff\xfe\x80\xc3"},
    {"name with \\, LF, CR", "a\\b\nc\rd"},
    {"name -x $(y) 'z'", "-x $(y) 'z'"},
};
constexpr int kScriptEnvNameCount = int(std::size(kScriptEnvNames));

const char kScriptEnvDescription[] = "It crashed at 1.5 seconds, frame 1,000.\nIİıi \\ done\n";
constexpr uid_t kScriptEnvNobody = 65534;

// Paths as bytes: a name that is not UTF-8 is read and written as it stands.
std::string ScriptEnvRead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ScriptEnvWrite(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every entry below the folder, by its path from there: a file's bytes, or what else it is.
std::map<std::string, std::string> ScriptEnvTree(const std::string& folder)
{
    std::map<std::string, std::string> tree;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    {
        const std::filesystem::file_status status = it->symlink_status();
        tree[std::filesystem::relative(it->path(), folder).string()] =
            std::filesystem::is_regular_file(status) ? ScriptEnvRead(it->path().string())
            : std::filesystem::is_directory(status)  ? std::string("(folder)")
                                                     : std::string("(other)");
    }
    return tree;
}

// A field of report.txt as the script writes it on one line.
std::string ScriptEnvOneLine(const std::string& text)
{
    std::string line;
    for (const char c : text)
        line += c == '\\' ? std::string("\\\\") : c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
    return line;
}

struct ScriptEnvRun
{
    int status = -1; // the exit status, 128 + the signal for a run a signal ended
    std::string err;
    std::vector<std::string> outbox;         // its entries
    std::map<std::string, std::string> filed; // the report filed: its files, "Filed:" left out
    std::map<std::string, std::string> left;  // the case folder but for the outbox: attachments, TMPDIR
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

    // The plain names of the file and the folder attached.
    static std::string AttachmentName(int report) { return report == eScriptEnvFolder ? "scenes" : "scene.ryx"; }

    // The case folder made anew: the attachments in a folder of their own (the one attached under the
    // name given, "" for its plain name), the data folder empty.
    void FreshCase(int report, const std::string& name)
    {
        std::error_code ignored;
        std::filesystem::remove_all(Case(), ignored);
        for (const char* folder : {"", "/data", "/tmp", "/home", "/files", "/files/scenes"})
            std::filesystem::create_directories(Case() + folder);
        ScriptEnvWrite(Case() + "/files/scene.ryx", "a scene\n");
        ScriptEnvWrite(Case() + "/files/scenes/one.ryx", "one\n");
        ScriptEnvWrite(Case() + "/files/scenes/two.txt", "two\n");
        ScriptEnvWrite(Case() + "/description.txt", kScriptEnvDescription);
        if (!name.empty() && (report == eScriptEnvFile || report == eScriptEnvFolder))
            std::filesystem::rename(Case() + "/files/" + AttachmentName(report), Case() + "/files/" + name);
        if (geteuid() == 0)
        {
            chmod(m_dir.path().toLocal8Bit().constData(), 0755);
            for (const auto& entry : std::filesystem::recursive_directory_iterator(Case()))
                (void)!lchown(entry.path().c_str(), kScriptEnvNobody, kScriptEnvNobody);
            (void)!chown(Case().c_str(), kScriptEnvNobody, kScriptEnvNobody);
        }
    }

    // Runs the script for the report in the form's process (-1: the plain one), its attachment under
    // the name given ("": the plain name), as "nobody" when run as root so that permissions hold.
    ScriptEnvRun Run(int report, int form, const std::string& name = "")
    {
        FreshCase(report, name);
        const std::string attachment =
            report == eScriptEnvFile || report == eScriptEnvFolder
                ? Case() + "/files/" + (name.empty() ? AttachmentName(report) : name)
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
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(Outbox(), error))
            run.outbox.push_back(entry.path().filename().string());
        if (run.outbox.size() == 1)
        {
            run.filed = ScriptEnvTree(Outbox() + "/" + run.outbox[0]);
            if (const auto found = run.filed.find("report.txt"); found != run.filed.end())
            {
                std::string& bytes = found->second;
                const size_t filed = bytes.find("Filed: ");
                if (filed != std::string::npos) bytes.erase(filed, bytes.find('\n', filed) - filed);
            }
        }
        for (const auto& [path, bytes] : ScriptEnvTree(Case()))
            if (!path.starts_with("data") && path != "err.txt") run.left[path] = bytes;
        return run;
    }

    // What the plain run gives, its attachment under the name given: the files filed and those left
    // with that name for the plain one, and report.txt's attachment line naming it.
    ScriptEnvRun Expected(int report, const std::string& name)
    {
        ScriptEnvRun expected = Plain(report);
        if (name.empty() || (report != eScriptEnvFile && report != eScriptEnvFolder)) return expected;
        const std::string plainName = AttachmentName(report);
        const auto renamed = [&](const std::map<std::string, std::string>& tree, const std::string& prefix)
        {
            std::map<std::string, std::string> out;
            for (const auto& [path, bytes] : tree)
                out[path.starts_with(prefix + plainName) ? prefix + name + path.substr(prefix.size() + plainName.size())
                                                         : path] = bytes;
            return out;
        };
        expected.filed = renamed(expected.filed, "attachment/");
        expected.left = renamed(expected.left, "files/");
        if (const auto found = expected.filed.find("report.txt"); found != expected.filed.end())
        {
            const std::string from = "Attachment: " + ScriptEnvOneLine(Case() + "/files/" + plainName) + "\n";
            const std::string to = "Attachment: " + ScriptEnvOneLine(Case() + "/files/" + name) + "\n";
            if (const size_t at = found->second.find(from); at != std::string::npos) found->second.replace(at, from.size(), to);
        }
        return expected;
    }

    // The first entry where two trees differ: "name differs", "no name", "left name"; "" when none does.
    static std::string TreeDifference(const std::map<std::string, std::string>& plain,
                                      const std::map<std::string, std::string>& now, const std::string& where)
    {
        for (const auto& [path, bytes] : plain)
            if (!now.count(path))
                return "no " + where + Printable(path);
            else if (now.at(path) != bytes)
                return where + Printable(path) + " differs";
        for (const auto& [path, bytes] : now)
            if (!plain.count(path)) return "left " + where + Printable(path);
        return "";
    }

    // A name as a cell shows it: bytes outside printable ASCII as \xNN.
    static std::string Printable(const std::string& text)
    {
        std::string out;
        for (const unsigned char c : text)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", unsigned(c));
            out += c >= 0x20 && c < 0x7f && c != '|' ? std::string(1, char(c)) : std::string(escaped);
        }
        return out;
    }

    // One cell: the report in the form's process (-1: the plain one), its attachment under the name
    // ("": the plain one), against the plain run with the plain name.
    std::string Cell(int report, int form, const std::string& name = "")
    {
        const ScriptEnvRun& plain = Plain(report);
        if (plain.status != 0 || plain.outbox.size() != 1) return "plain run: exit " + std::to_string(plain.status) + " " + plain.err;
        const ScriptEnvRun expected = Expected(report, name);
        const ScriptEnvRun now = Run(report, form, name);
        const bool filed = !now.outbox.empty();
        // The attachment and the folders around it stay as they were, whatever the outcome.
        const std::string left = TreeDifference(expected.left, now.left, "");
        if (now.status == 0)
        {
            if (now.outbox.size() != 1) return "exit 0, " + std::to_string(now.outbox.size()) + " entries in the outbox";
            if (const std::string differs = TreeDifference(expected.filed, now.filed, "filed "); !differs.empty())
                return differs;
            if (form != eScriptEnvStderrClosed && now.err != expected.err)
                return "said \"" + Printable(now.err.substr(0, 120)) + "\"";
            return left.empty() ? "ok" : left;
        }
        if (filed)
            return (now.outbox.size() == 1 && now.filed == expected.filed ? "filed, yet exit " : "left in the outbox, exit ") +
                   std::to_string(now.status);
        if (form != eScriptEnvStderrClosed && now.err.find("submit_bug.sh: ") == std::string::npos)
            return "refused without a word (exit " + std::to_string(now.status) + ")";
        return left.empty() ? "refused" : "refused; " + left;
    }

    const ScriptEnvRun& Plain(int report)
    {
        if (const auto found = m_plain.find(report); found != m_plain.end()) return found->second;
        return m_plain[report] = Run(report, -1);
    }

    QTemporaryDir m_dir;
    std::map<int, ScriptEnvRun> m_plain;
};

// Every form of report × every form of the process and every name of its attachment; without
// RYX_SWEEP_FULL, a report on standard input with standard input closed and one whose reader has gone,
// and a file attached under a name that is not UTF-8.
TEST_F(SubmissionScriptEnvironmentSweep, EveryReportInEveryProcess)
{
    ASSERT_TRUE(m_dir.isValid());
    SweepTable table(SweepTable::Full() ? "The submission script × the process environment"
                                        : "The submission script × the process environment (a slice: \"-\" also marks a "
                                          "case not run)",
                     "report");
    table.Holding({"refused"});
    std::vector<std::string> columns(std::begin(kScriptEnvFormNames), std::end(kScriptEnvFormNames));
    for (const ScriptEnvName& name : kScriptEnvNames)
        columns.push_back(name.column);
    table.Columns(columns);
    for (int report = 0; report < eScriptEnvReportCount; ++report)
        for (int column = 0; column < eScriptEnvFormCount + kScriptEnvNameCount; ++column)
        {
            // A name column runs the plain process with the attachment so named; a report without an
            // attachment has no name to give.
            const bool named = column >= eScriptEnvFormCount;
            const int form = named ? -1 : column;
            const std::string name = named ? kScriptEnvNames[column - eScriptEnvFormCount].name : "";
            const bool attached = report == eScriptEnvFile || report == eScriptEnvFolder;
            const bool slice = (report == eScriptEnvFromInput && (form == eScriptEnvStdinClosed || form == eScriptEnvBrokenPipe)) ||
                               (report == eScriptEnvFile && named && column == eScriptEnvFormCount);
            if ((!SweepTable::Full() && !slice) || (named && !attached))
            {
                table.Set(kScriptEnvReportNames[report], columns[size_t(column)], "-");
                continue;
            }
            const std::string cell = Cell(report, form, name);
            table.Set(kScriptEnvReportNames[report], columns[size_t(column)], cell);
            EXPECT_TRUE(table.Passes(cell)) << kScriptEnvReportNames[report] << ", " << columns[size_t(column)] << ": " << cell;
        }
}

} // namespace
