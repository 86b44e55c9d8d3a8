// The plug-in's settings file and log in every form the plug-in's folder can hold them in (missing,
// a link, a folder, unreadable, read-only, damaged, on a full disk), driven as a user drives the
// plug-in: the sorn program loads it from the folder, settings change, a scene whose export has a
// warning for the log is exported with the dialog off, a damaged file is imported, and the plug-in
// is unloaded. Each cell reads what the user saw (sorn's error output) and what is on disk after:
// the user's settings never lost or replaced without a word, what the log could not hold shown, no
// empty log and nothing else left; and the session against the same session with the file an ordinary
// one of the user's: the same answers, the same exported file (as what it holds), every message of
// that session still said, the same files in the work folder; where the settings were not read, the
// warning that says so names what follows from it. The cells run in a child process (a full disk is a small file
// system mounted in a mount namespace of that child's), and sorn, when run as root, without the
// capabilities that pass over file permissions (else as the user "nobody"), so that permissions
// hold. RYX_FILES_SWEEP_SORN and RYX_FILES_SWEEP_PLUGIN run it on other builds.
#include "foundation/tests/sweeptable.h"
#include "foundation/tests/tempfolderfixture.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/tests/yryxenvsweep.h"
#include "plugin/tests/yryxsweep.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
enum FilesSweepForm
{
    eFilesSweepMissing,
    eFilesSweepLink,
    eFilesSweepFolder,
    eFilesSweepUnreadable,
    eFilesSweepReadOnly,
    eFilesSweepDamaged,
    eFilesSweepFullDisk,
    eFilesSweepFormCount
};
const char* const kFilesSweepForms[eFilesSweepFormCount] = {"missing",   "a link",  "a folder",   "unreadable",
                                                            "read-only", "damaged", "a full disk"};

enum FilesSweepFile
{
    eFilesSweepSettings,
    eFilesSweepLog,
    eFilesSweepFileCount
};
const char* const kFilesSweepFiles[eFilesSweepFileCount] = {"settings file", "log"};

// The user's own settings, one value differing from the defaults, and the same file damaged: a line
// of bytes no settings file holds, and a value that is no number.
const char kFilesSweepSettings[] = "[Sorn65]\nkAsciiRyx = 1\nkExportSamplingRate = 25.000000\n";
const char kFilesSweepDamagedSettings[] = "[Sorn65]\nkAsciiRyx = 1\n\x01\x02\x7f\xff\nkExportAnimation = yes\n";
// An earlier log of the user's, and one whose bytes are no text.
const char kFilesSweepLog[] = "\n\nDate: 1/1/2026 9:5\nFile import: old.ryx\n\n\tan earlier message\n";
const char kFilesSweepDamagedLogBytes[] = "\n\nDate: 1/1/2026 9:5\n\0\x01\xfe\xff" "cut";
const std::string kFilesSweepDamagedLog(kFilesSweepDamagedLogBytes, sizeof kFilesSweepDamagedLogBytes - 1);
// The session: the export's warning (a time unit the file has no frame rate for) and the import's
// error, each of which the log holds.
const char kFilesSweepScene[] = "units -time 3\nnode transform box\ncurve boxX -type 1\nkey boxX 0.25 0\n"
                                "key boxX 1.5 4\nconnect boxX.output |box.translateX\n";
const char kFilesSweepExportWarning[] = "counts time in seconds";
const char kFilesSweepDamagedRyx[] = "; RYX 6.0.0 project file\nA: 1\n}\nB: 2\n";
constexpr uid_t kFilesSweepNobody = 65534;

// The bytes of a regular file; "" for anything else.
std::string FilesSweepRead(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return "";
    return ryxsweep::ReadBytes(path);
}

// The names in a folder and, below each folder among them, theirs ("name/inner"); links not followed.
std::set<std::string> FilesSweepEntries(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    {
        const std::string name = entry.path().filename().string();
        names.insert(name);
        if (entry.is_directory(error) && !entry.is_symlink(error))
            for (const auto& inner : std::filesystem::directory_iterator(entry.path(), error))
                names.insert(name + "/" + inner.path().filename().string());
    }
    return names;
}

// What a session gave the user beyond the settings file and the log: its answers, the exported file
// as what it holds, its error output, and the work folder's files but for those.
struct FilesSweepSession
{
    std::string answers;
    std::string exported;
    std::string errors;
    std::set<std::string> work;
};

// What a path is, as the user would see it: its kind, mode, content or link target.
std::string FilesSweepState(const std::string& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return "missing";
    char mode[8];
    std::snprintf(mode, sizeof mode, "%03o", unsigned(info.st_mode & 0777));
    if (S_ISLNK(info.st_mode))
    {
        char target[4096];
        const ssize_t n = readlink(path.c_str(), target, sizeof target);
        return "link to " + std::string(target, n > 0 ? size_t(n) : 0);
    }
    if (S_ISDIR(info.st_mode))
    {
        std::string entries;
        for (const std::string& entry : FilesSweepEntries(path))
            entries += entry + " ";
        return std::string("folder ") + mode + " [" + entries + "]";
    }
    return std::string("file ") + mode + " " + FilesSweepRead(path);
}

class PluginFilesSweep : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        ryxsweep::RegisterFormats();
        chmod(m_dir.c_str(), 0755);
        const char* sorn = std::getenv("RYX_FILES_SWEEP_SORN");
        const char* plugin = std::getenv("RYX_FILES_SWEEP_PLUGIN");
        m_sorn = sorn && *sorn ? sorn : RYX_SORN_PROGRAM;
        m_plugin = plugin && *plugin ? plugin : RYX_SORN_PLUGIN;
    }

    // One cell: "ok" when it holds, else what is wrong; "-" with a printed reason when the case cannot
    // be made here. Run in a child process (RunForked), whose mount namespace a full disk changes.
    std::string Cell(int file, int form)
    {
        try
        {
            return CellHere(file, form);
        }
        catch (const std::exception& error)
        {
            return std::string("exception: ") + error.what();
        }
    }

    // The file's plain session, once per child process: the file an ordinary one of the user's.
    const FilesSweepSession& Plain(int file)
    {
        if (const auto found = m_plain.find(file); found != m_plain.end()) return found->second;
        FilesSweepSession& plain = m_plain[file];
        CellHere(file, -1, &plain);
        return plain;
    }

    // One cell, or with form -1 the plain session (its outcome in plain).
    std::string CellHere(int file, int form, FilesSweepSession* plainOut = nullptr)
    {
        const FilesSweepSession* plain = form < 0 ? nullptr : &Plain(file);
        const std::string cell = Path("cell" + std::to_string(file) + "_" + std::to_string(form + 1));
        const std::string folder = cell + "/plugins";
        const std::string work = cell + "/work";
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(work);
        const bool root = geteuid() == 0;
        // Root keeps its files and drops what lets it pass over their permissions, where it may;
        // else it runs sorn as "nobody", the cell's files given to it.
        const bool dropCapabilities = root && prctl(PR_CAPBSET_READ, CAP_SETPCAP) == 1;
        if (form == eFilesSweepFullDisk)
        {
            // A disk of 64 KiB of the cell's own, in a mount namespace of the child process that runs
            // the cells (the test program's own is left alone).
            if (!root || unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("ryxsweep", folder.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0)
            {
                std::printf("PluginFilesSweep: %s on a full disk not run: a small file system cannot be mounted "
                            "here (%s)\n",
                            kFilesSweepFiles[file], root ? std::strerror(errno) : "not root");
                return "-";
            }
        }
        const std::string settings = folder + "/" + RyxSornUserParams::GetRegistryPath().ToChars();
        const std::string log = folder + "/ryxsornlog.txt";
        const std::string path = file == eFilesSweepSettings ? settings : log;
        const std::string users = file == eFilesSweepSettings ? kFilesSweepSettings : kFilesSweepLog;
        if (symlink(m_plugin.c_str(), (folder + "/ryxsorn65.so").c_str()) != 0) return "no link to the plug-in";
        ryxsweep::WriteBytes(work + "/scene.sorn", kFilesSweepScene);
        ryxsweep::WriteBytes(work + "/bad.ryx", kFilesSweepDamagedRyx);
        ryxsweep::WriteBytes(work + "/mine.txt", users);
        switch (form)
        {
        case -1:
            ryxsweep::WriteBytes(path, users);
            chmod(path.c_str(), 0644);
            break;
        case eFilesSweepLink:
            symlink((work + "/mine.txt").c_str(), path.c_str());
            break;
        case eFilesSweepFolder:
            std::filesystem::create_directory(path);
            ryxsweep::WriteBytes(path + "/note.txt", "the user's");
            break;
        case eFilesSweepUnreadable:
        case eFilesSweepReadOnly:
            ryxsweep::WriteBytes(path, users);
            chmod(path.c_str(), form == eFilesSweepUnreadable ? 0 : 0444);
            break;
        case eFilesSweepDamaged:
            ryxsweep::WriteBytes(path, file == eFilesSweepSettings ? kFilesSweepDamagedSettings : kFilesSweepDamagedLog);
            break;
        case eFilesSweepFullDisk:
            // The settings are there (a save replaces them), the log not yet (none may be left empty).
            ryxsweep::WriteBytes(settings, kFilesSweepSettings);
            {
                const int fd = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                const std::string block(4096, 'x');
                while (fd >= 0 && write(fd, block.data(), block.size()) > 0)
                {
                }
                while (fd >= 0 && write(fd, block.data(), 1) > 0)
                {
                }
                if (fd >= 0) close(fd);
            }
            break;
        default:
            break;
        }
        if (root && !dropCapabilities)
        {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(cell))
                if (lchown(entry.path().c_str(), kFilesSweepNobody, kFilesSweepNobody) != 0) return "no chown";
            if (lchown(cell.c_str(), kFilesSweepNobody, kFilesSweepNobody) != 0) return "no chown";
        }
        const std::string before = FilesSweepState(path);
        const std::string errors = RunSorn(folder, work, root, dropCapabilities);
        // The cell's own folder named alike in every session.
        const auto anywhere = [&cell](std::string text)
        {
            for (size_t at; (at = text.find(cell)) != std::string::npos;)
                text.replace(at, cell.size(), "CELL");
            return text;
        };
        FilesSweepSession session;
        session.answers = anywhere(FilesSweepRead(work + "/out.txt"));
        session.exported = anywhere(ryxenvsweep::RyxFileText(work + "/out.ryx"));
        session.errors = anywhere(errors);
        for (const std::string& entry : FilesSweepEntries(work))
            if (entry != "out.txt" && entry != "err.txt" && entry != "mine.txt" && !entry.starts_with("mine.txt/")) session.work.insert(entry);
        if (plainOut) *plainOut = session;
        std::string verdict = errors.rfind("exit ", 0) == 0 || errors.rfind("crash", 0) == 0
                                  ? errors
                                  : form < 0 ? "ok" : Verdict(file, form, folder, path, before, errors);
        if (plain && verdict == "ok") verdict = AgainstPlain(file, form, *plain, session);
        if (form == eFilesSweepFullDisk) umount(folder.c_str());
        return verdict;
    }

    // Runs the session; sorn's error output, or how it ended when it did not end by itself.
    std::string RunSorn(const std::string& folder, const std::string& work, bool root, bool dropCapabilities)
    {
        const pid_t child = fork();
        if (child == 0)
        {
            const int out = open((work + "/out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const int err = open((work + "/err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(120);
            setenv("SORN_PLUG_IN_PATH", folder.c_str(), 1);
            setenv("HOME", work.c_str(), 1);
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            if (dropCapabilities)
            {
                // Out of the bounding set, so that the program run as root has them no more.
                if (prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE) != 0 || prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH) != 0)
                    _exit(121);
            }
            else if (root && (setgid(kFilesSweepNobody) != 0 || setuid(kFilesSweepNobody) != 0))
                _exit(121);
            const std::vector<std::string> words = {m_sorn,
                                                    "--scene",
                                                    work + "/scene.sorn",
                                                    "-c",
                                                    "RYXImportShowUI -v false",
                                                    "-c",
                                                    "RYXExportShowUI -v false",
                                                    "-c",
                                                    "RYXResamplingRate -v 24",
                                                    "-c",
                                                    "RYXExport -f \"" + work + "/out.ryx\"",
                                                    "-c",
                                                    "RYXImport -f \"" + work + "/bad.ryx\"",
                                                    m_plugin};
            std::vector<char*> argv;
            for (const std::string& word : words)
                argv.push_back(const_cast<char*>(word.c_str()));
            argv.push_back(nullptr);
            execv(m_sorn.c_str(), argv.data());
            _exit(122);
        }
        if (child < 0) return "exit (no fork)";
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR)
        {
        }
        if (WIFSIGNALED(status)) return std::string("crash (") + strsignal(WTERMSIG(status)) + ")";
        // sorn ends with 1 for the damaged file's import; anything above is no run at all.
        if (WEXITSTATUS(status) > 1) return "exit " + std::to_string(WEXITSTATUS(status));
        return FilesSweepRead(work + "/err.txt");
    }

    // What is wrong with what the user saw and what is on disk; empty when the cell holds.
    static std::string Verdict(int file, int form, const std::string& folder, const std::string& path,
                               const std::string& before, const std::string& errors)
    {
        std::vector<std::string> faults;
        const auto said = [&errors](const std::string& text) { return errors.find(text) != std::string::npos; };
        const std::string after = FilesSweepState(path);
        if (file == eFilesSweepSettings)
        {
            const bool unread = form == eFilesSweepLink || form == eFilesSweepFolder ||
                                form == eFilesSweepUnreadable || form == eFilesSweepDamaged;
            if (unread && !said("Warning: ryxsorn: The settings were not read whole"))
                faults.push_back("defaults in use, not said");
            if (form == eFilesSweepMissing)
            {
                if (FilesSweepRead(path).find("kExportSamplingRate = 24.000000") == std::string::npos)
                    faults.push_back("the setting is not saved");
            }
            else
            {
                if (!said("not saved")) faults.push_back("a setting lost, not said");
                if (after != before) faults.push_back("the user's file " + std::string(unread ? "replaced" : "changed"));
            }
        }
        else
        {
            const bool written = form == eFilesSweepMissing || form == eFilesSweepDamaged;
            const std::string log = FilesSweepRead(path);
            if (written)
            {
                if (log.find(kFilesSweepExportWarning) == std::string::npos || log.find("bad.ryx") == std::string::npos)
                    faults.push_back("the log lacks its messages");
                if (form == eFilesSweepDamaged && log.rfind(kFilesSweepDamagedLog, 0) != 0)
                    faults.push_back("the old log lost");
            }
            else
            {
                if (!said("the log could not be written")) faults.push_back("the log's failure not said");
                if (!said(std::string("RYXExport: ") + "Scene: it " + kFilesSweepExportWarning) ||
                    !said("RYXImport: File is corrupted"))
                    faults.push_back("its messages lost");
                struct stat info;
                const bool empty = lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0;
                if (after != before)
                    faults.push_back(empty ? "an empty log left" : "the user's " + std::string(kFilesSweepForms[form]) + " changed");
            }
        }
        // Nothing but the files of the session: no temporary file of an interrupted write.
        const std::set<std::string> known = {"ryxsorn65.so", "filler", RyxSornUserParams::GetRegistryPath().ToChars(),
                                             "ryxsornlog.txt"};
        for (const std::string& entry : FilesSweepEntries(folder))
            if (!known.count(entry) && entry.rfind(std::string(std::filesystem::path(path).filename()) + "/", 0) != 0)
                faults.push_back("left " + entry);
        std::string cell;
        for (const std::string& fault : faults)
            cell += (cell.empty() ? "" : "; ") + fault;
        return cell.empty() ? "ok" : cell;
    }

    // The session against the plain one: "ok", else what differs. Settings missing (a new user's) or
    // not read (which the warning must say: Verdict) leave the defaults in use, and what follows from
    // them is named so; otherwise the answers and the exported file are the plain session's.
    static std::string AgainstPlain(int file, int form, const FilesSweepSession& plain, const FilesSweepSession& now)
    {
        std::vector<std::string> faults;
        const bool defaults = file == eFilesSweepSettings && form != eFilesSweepReadOnly && form != eFilesSweepFullDisk;
        if (!defaults && now.answers != plain.answers) faults.push_back("other answers");
        if (!defaults && now.exported != plain.exported) faults.push_back("another file exported");
        // every line the plain session said is said again
        for (size_t start = 0, end; (end = plain.errors.find('\n', start)) != std::string::npos; start = end + 1)
        {
            const std::string line = plain.errors.substr(start, end - start);
            if (!line.empty() && now.errors.find(line) == std::string::npos)
            {
                faults.push_back("not said: \"" + line.substr(0, 100) + "\"");
                break;
            }
        }
        for (const std::string& entry : now.work)
            if (!plain.work.count(entry)) faults.push_back("left work/" + entry);
        for (const std::string& entry : plain.work)
            if (!now.work.count(entry)) faults.push_back("no work/" + entry);
        std::string cell;
        for (const std::string& fault : faults)
            cell += (cell.empty() ? "" : "; ") + fault;
        return cell.empty() ? "ok" : cell;
    }

    std::string m_sorn;
    std::string m_plugin;
    std::map<int, FilesSweepSession> m_plain;
};

// Every cell; without RYX_SWEEP_FULL, four of them (a damaged and a read-only settings file, a log
// that is a link and one on a full disk).
TEST_F(PluginFilesSweep, SettingsFileAndLogInEveryForm)
{
    SweepTable table(SweepTable::Full() ? "The plug-in's settings file and log × forms, through sorn"
                                        : "The plug-in's settings file and log × forms, through sorn (a slice: \"-\" also "
                                          "marks a case not run)",
                     "file");
    table.Columns(std::vector<std::string>(std::begin(kFilesSweepForms), std::end(kFilesSweepForms)));
    struct Case
    {
        int file;
        int form;
    };
    std::vector<Case> cases;
    for (int file = 0; file < eFilesSweepFileCount; ++file)
        for (int form = 0; form < eFilesSweepFormCount; ++form)
        {
            table.Set(kFilesSweepFiles[file], kFilesSweepForms[form], "-");
            const bool slice = (file == eFilesSweepSettings && (form == eFilesSweepDamaged || form == eFilesSweepReadOnly)) ||
                               (file == eFilesSweepLog && (form == eFilesSweepLink || form == eFilesSweepFullDisk));
            if (SweepTable::Full() || slice) cases.push_back({file, form});
        }
    const std::vector<std::string> cells =
        ryxsweep::RunForked(cases.size(), [&](size_t i) { return Cell(cases[i].file, cases[i].form); }, 60);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        table.Set(kFilesSweepFiles[c.file], kFilesSweepForms[c.form], cells[i]);
        EXPECT_TRUE(cells[i] == "ok" || cells[i] == "-")
            << kFilesSweepFiles[c.file] << ", " << kFilesSweepForms[c.form] << ": " << cells[i];
    }
}

} // namespace
