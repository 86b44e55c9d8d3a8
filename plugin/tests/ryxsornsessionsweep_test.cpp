// The plug-in in a host as people run it, through the sorn program: every command with every form of
// value a script may type (its type's good values, other spellings, empty, numbers past what the
// settings file holds), every numeric key of the settings file edited by hand, the files sessions
// share (the settings file, the log, a media folder, an output) under two and four sessions of both
// builds at once, every step killed before each change it makes to a file (exports, imports with
// embedded media, SDK writes, settings saves, the log, the bug-report script), and each build loaded,
// used and unloaded again and again, alone and beside the other. Each cell holds what a session was
// told against what it finds afterwards: a value a command cannot take is refused with its usage and
// changes nothing; one it takes is saved and read back the same; what each session was told succeeded
// is there afterwards; nothing grows per cycle; nothing a killed run left stays, or is taken up by the
// next run, unless the README names it. The rows come from the plug-in's own command table (a
// command's value type from its usage) and parameter set.
// RYX_SESSION_SWEEP_BIN names a folder holding another build's sorn, libsornapi.so, ryxsorn65.so and
// ryxsorn60.so (and, when it holds one, submit_bug.sh) to sweep.
#include "foundation/tests/sweeptable.h"
#include "foundation/tests/tempfolderfixture.h"
#include "objectmodel/tests/objecttestutil.h"
#include "plugin/ryxsorn.h"
#include "plugin/ryxsornuserparams.h"
#include "io/tests/yryxoutcome.h"
#include "plugin/tests/yryxsweep.h"
#include "sornapi/hhost.h"
#include "sornapi/hpluginloader.h"
#include "sornapi/hrecorder.h"
#include "sornapi/hvalue.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>


namespace
{
using namespace ryxsdk_600;

// ---- the processes

struct SornSessionRun
{
    int status = -1; // the exit status; 128 + the signal for a run a signal ended
    std::string out;
    std::string err;
    long changes = 0;         // the calls that change a file, traced
    std::string killedBefore; // the kind of call the run was killed before, when it was
};

// What PTRACE_GET_SYSCALL_INFO gives, as the kernel lays it out (the C library's header has the
// request but not the record).
struct SornSessionCall
{
    uint8_t op;
    uint8_t pad[3];
    uint32_t arch;
    uint64_t instructionPointer;
    uint64_t stackPointer;
    struct
    {
        uint64_t nr;
        uint64_t args[6];
    } entry;
    uint32_t more[2];
};
constexpr uint8_t kSornSessionCallEntry = 1;

// The kind of change a system call makes to a file ("open", "write", "rename", ...), or null for
// one that changes none. Writes to the standard streams count when they go to a file other than
// the run's captured output (a script's redirection).
const char* SornSessionChangeKind(pid_t pid, const SornSessionCall& call, const std::set<std::string>& captured)
{
    const auto* a = call.entry.args;
    const unsigned long long writing = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC;
    switch (call.entry.nr)
    {
#ifdef SYS_open
    case SYS_open:
        return (a[1] & writing) ? "open" : nullptr;
#endif
#ifdef SYS_creat
    case SYS_creat:
        return "open";
#endif
    case SYS_openat:
        return (a[2] & writing) ? "open" : nullptr;
    case SYS_write:
    case SYS_pwrite64:
    case SYS_writev:
    case SYS_pwritev:
    case SYS_sendfile:
    case SYS_copy_file_range:
    {
        const int fd = int(call.entry.nr == SYS_copy_file_range ? a[2] : call.entry.nr == SYS_sendfile ? a[0] : a[0]);
        if (fd > 2) return "write";
        char target[4096];
        const ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
        return n > 0 && !captured.count(std::string(target, size_t(n))) && target[0] == '/' &&
                       std::strncmp(target, "/dev/", 5) != 0
                   ? "write"
                   : nullptr;
    }
#ifdef SYS_rename
    case SYS_rename:
#endif
    case SYS_renameat:
    case SYS_renameat2:
        return "rename";
#ifdef SYS_unlink
    case SYS_unlink:
#endif
#ifdef SYS_rmdir
    case SYS_rmdir:
#endif
    case SYS_unlinkat:
        return "remove";
#ifdef SYS_mkdir
    case SYS_mkdir:
#endif
    case SYS_mkdirat:
        return "mkdir";
#ifdef SYS_link
    case SYS_link:
#endif
#ifdef SYS_symlink
    case SYS_symlink:
#endif
    case SYS_linkat:
    case SYS_symlinkat:
        return "link";
    case SYS_ftruncate:
    case SYS_truncate:
        return "truncate";
#ifdef SYS_chmod
    case SYS_chmod:
#endif
    case SYS_fchmod:
    case SYS_fchmodat:
    case SYS_fchown:
    case SYS_fchownat:
        return "mode";
    default:
        return nullptr;
    }
}

// Follows the child (stopped by itself after PTRACE_TRACEME) and every process it starts until all
// have ended; kills them all just before the killAt-th call that changes a file (0: never). The
// child's status, the count of such calls made and the kind killed before.
SornSessionRun SornSessionTrace(pid_t child, long killAt, const std::set<std::string>& captured)
{
    SornSessionRun run;
    int status = 0;
    if (waitpid(child, &status, __WALL) != child || !WIFSTOPPED(status))
    {
        run.status = 125;
        return run;
    }
    ptrace(PTRACE_SETOPTIONS, child, 0,
           PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK | PTRACE_O_TRACECLONE | PTRACE_O_TRACEEXEC |
               PTRACE_O_EXITKILL);
    std::set<pid_t> traced = {child};
    ptrace(PTRACE_SYSCALL, child, 0, 0);
    bool killing = false;
    while (!traced.empty())
    {
        const pid_t pid = waitpid(-1, &status, __WALL);
        if (pid < 0)
        {
            if (errno == EINTR) continue;
            break;
        }
        if (WIFEXITED(status) || WIFSIGNALED(status))
        {
            traced.erase(pid);
            if (pid == child) run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            continue;
        }
        if (!WIFSTOPPED(status)) continue;
        traced.insert(pid);
        int deliver = 0;
        const int signal = WSTOPSIG(status);
        if (signal == (SIGTRAP | 0x80))
        {
            SornSessionCall call{};
            if (!killing && ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof call, &call) > 0 && call.op == kSornSessionCallEntry)
                if (const char* kind = SornSessionChangeKind(pid, call, captured))
                    if (++run.changes == killAt)
                    {
                        run.killedBefore = kind;
                        killing = true;
                        for (const pid_t each : traced)
                            kill(each, SIGKILL);
                    }
        }
        else if (status >> 16 != 0 || signal == SIGSTOP)
            deliver = 0; // an event, or a new process's first stop
        else
            deliver = signal;
        ptrace(PTRACE_SYSCALL, pid, 0, deliver);
    }
    return run;
}

struct SornSessionSetup
{
    std::string folder;                  // the working folder
    std::map<std::string, std::string> environment;
    std::string input;                   // standard input's file, /dev/null without one
};

// Starts the program with its words in a child whose standard output and error go to files in
// the case folder; traced when asked.
pid_t SornSessionStart(const std::vector<std::string>& words, const SornSessionSetup& setup, const std::string& outPath,
                       const std::string& errPath, bool traced)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child != 0) return child;
    const int in = open(setup.input.empty() ? "/dev/null" : setup.input.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(120);
    clearenv();
    setenv("PATH", "/usr/bin:/bin", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    for (const auto& [name, value] : setup.environment)
        setenv(name.c_str(), value.c_str(), 1);
    if (chdir(setup.folder.c_str()) != 0) _exit(123);
    // A new group, so that a kill reaches what the program starts.
    setpgid(0, 0);
    if (traced && (ptrace(PTRACE_TRACEME, 0, 0, 0) != 0 || raise(SIGSTOP) != 0)) _exit(126);
    std::vector<std::string> copy = words;
    std::vector<char*> argv;
    for (std::string& word : copy)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(copy[0].c_str(), argv.data());
    _exit(124);
}

int SornSessionWait(pid_t child)
{
    int status = 0;
    while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    return child < 0 ? -1 : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// The first line where two texts differ, both sides.
std::string SornSessionLineDifference(const std::string& before, const std::string& now)
{
    std::vector<std::string> a, b;
    for (auto [text, lines] : {std::pair{&before, &a}, std::pair{&now, &b}})
        for (size_t start = 0; start < text->size();)
        {
            const size_t end = text->find('\n', start);
            lines->push_back(text->substr(start, end == std::string::npos ? std::string::npos : end - start));
            start = end == std::string::npos ? text->size() : end + 1;
        }
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
    {
        const std::string left = i < a.size() ? a[i] : "(nothing)";
        const std::string right = i < b.size() ? b[i] : "(nothing)";
        if (left != right) return "\"" + left.substr(0, 90) + "\" came as \"" + right.substr(0, 90) + "\"";
    }
    return "";
}

// A text as one quoted word of the host's scripting language.
std::string SornSessionQuoted(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text)
    {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// A cell's text kept to one line of the printed table.
std::string SornSessionCellText(std::string cell)
{
    for (char& c : cell)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    for (size_t at = cell.find('|'); at != std::string::npos; at = cell.find('|', at + 2))
        cell.insert(at, 1, '\\');
    return cell.size() > 300 ? cell.substr(0, 300) + "..." : cell;
}

// ---- the value forms

// A command's value, as its usage gives it.
enum class SornSessionType
{
    Bool,  // "-v true|false"
    Rate,  // "-v float"
    Word,  // "-v a | b | c"
    File,  // "-f filename"
    Index, // "takeindex"
    Name,  // "takename"
    None,  // a usage without a value
    Caller, // no usage: a dialog's command, typed by hand with its caller
    Free    // no usage: whatever it is given (an obsolete command, one that shows a window)
};

struct SornSessionForm
{
    const char* label;
    // The text typed for each type (null: not a form of that type), and whether that type takes it:
    // the text of the good value it stands for (null: refused).
    std::map<SornSessionType, std::pair<const char*, const char*>> texts;
};

using SornSessionT = SornSessionType;
const SornSessionForm kSornSessionForms[] = {
    {"good", {{SornSessionT::Bool, {"true", "true"}}, {SornSessionT::Rate, {"24", "24"}}, {SornSessionT::Word, {"add", "add"}},
              {SornSessionT::File, {"FILE", "FILE"}}, {SornSessionT::Index, {"0", "0"}}, {SornSessionT::Name, {"Take 001", "Take 001"}},
              {SornSessionT::None, {"", ""}}}},
    {"good, another", {{SornSessionT::Bool, {"false", "false"}}, {SornSessionT::Rate, {"29.97", "29.97"}}, {SornSessionT::Word, {"exmerge", "exmerge"}}}},
    {"other form", {{SornSessionT::Bool, {"1", "true"}}, {SornSessionT::Rate, {"2.4e1", "24"}}, {SornSessionT::Word, {"ExMerge", "exmerge"}},
                    {SornSessionT::Index, {"+0", "0"}}}},
    {"zero", {{SornSessionT::Bool, {"0", "false"}}, {SornSessionT::Rate, {"0", nullptr}}}},
    {"other spelling", {{SornSessionT::Bool, {"True", nullptr}}, {SornSessionT::Rate, {"24,5", nullptr}}, {SornSessionT::Word, {"merged", nullptr}},
                        {SornSessionT::Index, {"first", nullptr}}, {SornSessionT::Name, {"take 001", nullptr}}}},
    {"yes, on", {{SornSessionT::Bool, {"yes", nullptr}}, {SornSessionT::Rate, {"twenty", nullptr}}, {SornSessionT::Word, {"on", nullptr}}}},
    {"empty", {{SornSessionT::Bool, {"", nullptr}}, {SornSessionT::Rate, {"", nullptr}}, {SornSessionT::Word, {"", nullptr}}, {SornSessionT::File, {"", nullptr}},
               {SornSessionT::Index, {"", nullptr}}, {SornSessionT::Name, {"", nullptr}}}},
    {"fraction", {{SornSessionT::Bool, {"1.0", nullptr}}, {SornSessionT::Rate, {"24.5", "24.5"}}, {SornSessionT::Index, {"0.5", nullptr}}}},
    {"nan", {{SornSessionT::Bool, {"nan", nullptr}}, {SornSessionT::Rate, {"nan", nullptr}}, {SornSessionT::Index, {"nan", nullptr}}}},
    {"negative", {{SornSessionT::Bool, {"-1", "true"}}, {SornSessionT::Rate, {"-24", nullptr}}, {SornSessionT::Index, {"-1", nullptr}}}},
    {"trailing text", {{SornSessionT::Bool, {"1x", nullptr}}, {SornSessionT::Rate, {"24abc", nullptr}}, {SornSessionT::Word, {"add1", nullptr}},
                       {SornSessionT::Index, {"0abc", nullptr}}}},
    {"blank around", {{SornSessionT::Bool, {" true", nullptr}}, {SornSessionT::Rate, {" 24", nullptr}}, {SornSessionT::Word, {" add", nullptr}},
                      {SornSessionT::Index, {" 0", nullptr}}}},
    {"past int", {{SornSessionT::Bool, {"99999999999", nullptr}}, {SornSessionT::Index, {"99999999999", nullptr}}}},
    {"past the count", {{SornSessionT::Index, {"1", nullptr}}, {SornSessionT::Name, {"Take 002", nullptr}}}},
    {"past the file, large", {{SornSessionT::Rate, {"1e300", nullptr}}}},
    {"past the file, small", {{SornSessionT::Rate, {"1e-300", nullptr}}}},
    {"finer than time", {{SornSessionT::Rate, {"1e8", nullptr}}}},
    {"infinite", {{SornSessionT::Rate, {"inf", nullptr}}}},
    {"missing file", {{SornSessionT::File, {"MISSING", nullptr}}}},
    {"a folder", {{SornSessionT::File, {"FOLDER", nullptr}}}},
    {"a value too many", {{SornSessionT::None, {"0", nullptr}}}},
    {"typed without its dialog", {{SornSessionT::Caller, {"CALLER", nullptr}}}},
};

// The caller a dialog's button gives its command; typed by hand, no dialog stands behind it.
const std::map<std::string, std::string> kSornSessionDialogCallers = {{"RYXImport", "RYXImportDialog"},
                                                                       {"RYXExport", "RYXExportDialog"},
                                                                       {"RYXSetUserParams", "RYXCommandBatchDialog"}};

const char kSornSessionSceneText[] = R"(units -time TIME
playback 1 30
currentTime 1
node transform rig
node joint shoulder -parent |rig
node joint elbow -parent |rig|shoulder
set |rig|shoulder|elbow.translate 4.25 0.5 0
curve shoulderRotZ -type 2
key shoulderRotZ 0.03333333333333333 0.125
key shoulderRotZ 0.5 0.8
key shoulderRotZ 1 -12.5
connect shoulderRotZ.output |rig|shoulder.rotateZ
node transform NODE
node mesh boardShape -parent |NODE
mesh |NODE|boardShape -points 0 0 0 1 0 0 1 0 1 0 0 1 -polygons 4 0 1 2 3
node fileTexture wood
set wood.fileTextureName "IMAGE"
node phong paint
node shadingGroup paintSG
connect paint.outColor paintSG.surfaceShader
member paintSG |NODE|boardShape -polygons 0
connect wood.outColor paint.color
)";

// ---- the fixture

class PluginSessionSweep : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        ryxsweep::RegisterFormats();
        const char* bin = std::getenv("RYX_SESSION_SWEEP_BIN");
        if (bin && *bin)
        {
            m_sorn = std::string(bin) + "/sorn";
            m_plugin65 = std::string(bin) + "/ryxsorn65.so";
            m_plugin60 = std::string(bin) + "/ryxsorn60.so";
            m_libraries = bin;
            if (std::filesystem::exists(std::string(bin) + "/submit_bug.sh")) m_script = std::string(bin) + "/submit_bug.sh";
        }
        else
        {
            m_sorn = RYX_SORN_PROGRAM;
            m_plugin65 = ryxsweep::PluginBuildOf(65).module;
            m_plugin60 = ryxsweep::PluginBuildOf(60).module;
        }
        std::filesystem::create_directories(Path("inputs"));
        // An image of several pages, so that its copy takes more than one write.
        std::string image = std::string("\x89PNG\r\n\x1a\n", 8);
        for (int i = 0; image.size() < 40000; ++i)
            image += "wood grain " + std::to_string(i) + "\n";
        m_image = image;
        ryxsweep::WriteBytes(Path("inputs/wood.png"), m_image);
        for (const auto& [name, time, node] : {std::tuple{"scene", "8", "board"}, std::tuple{"scene15", "5", "board"},
                                               std::tuple{"scene1", "8", "board1"}, std::tuple{"scene2", "8", "board2"},
                                               std::tuple{"scene3", "8", "board3"}})
        {
            std::string text = kSornSessionSceneText;
            text.replace(text.find("TIME"), 4, time);
            for (size_t at; (at = text.find("NODE")) != std::string::npos;)
                text.replace(at, 4, node);
            text.replace(text.find("IMAGE"), 5, Path("inputs/wood.png"));
            ryxsweep::WriteBytes(Path(std::string("inputs/") + name + ".sorn"), text);
        }
    }

    std::string Case() const { return Path("case"); }
    std::string Work() const { return Case() + "/work"; }
    std::string Plugins() const { return Case() + "/plugins"; }
    std::string Settings() const { return Plugins() + "/" + RyxSornUserParams::GetRegistryPath().ToChars(); }
    std::string Log() const { return Plugins() + "/ryxsornlog.txt"; }
    std::string Scene(const std::string& name = "scene") const { return Path("inputs/" + name + ".sorn"); }
    const std::string& PluginOf(int build) const { return build == 65 ? m_plugin65 : m_plugin60; }

    SornSessionSetup Setup() const
    {
        SornSessionSetup setup;
        setup.folder = Work();
        setup.environment = {{"SORN_PLUG_IN_PATH", Plugins()}, {"HOME", Case() + "/home"}, {"TMPDIR", Case() + "/tmp"}};
        if (!m_libraries.empty()) setup.environment["LD_LIBRARY_PATH"] = m_libraries;
        return setup;
    }

    // The case folder made anew: both builds in the plug-in folder with the settings seed (dialogs off),
    // and the work folder with the RYX file the sessions read (its media embedded).
    void FreshCase()
    {
        const std::string input = Input();
        EmptyCase();
        ryxsweep::WriteBytes(Settings(), SettingsSeed());
        ryxsweep::WriteBytes(Work() + "/in.ryx", input);
    }

    // The case folder with both builds in its plug-in folder and nothing else.
    void EmptyCase()
    {
        std::error_code ignored;
        std::filesystem::remove_all(Case(), ignored);
        for (const std::string& folder : {Work(), Plugins(), Case() + "/home", Case() + "/tmp"})
            std::filesystem::create_directories(folder);
        symlink(m_plugin65.c_str(), (Plugins() + "/ryxsorn65.so").c_str());
        symlink(m_plugin60.c_str(), (Plugins() + "/ryxsorn60.so").c_str());
    }

    std::vector<std::string> Words(int build, const std::string& scene, const std::vector<std::string>& commands) const
    {
        std::vector<std::string> words = {m_sorn, "--api", ryxsweep::PluginBuildOf(build).api, "--scene", scene};
        for (const std::string& command : commands)
        {
            words.push_back("-c");
            words.push_back(command);
        }
        words.push_back(PluginOf(build));
        return words;
    }

    // Runs a session of the build to its end (killed before the killAt-th change when asked, or
    // counting the changes with killAt -1).
    SornSessionRun Session(int build, const std::vector<std::string>& commands, const std::string& scene = "",
                           long killAt = 0, const std::string& name = "session")
    {
        return Program(Words(build, scene.empty() ? Scene() : scene, commands), Setup(), killAt, name);
    }

    SornSessionRun Program(const std::vector<std::string>& words, const SornSessionSetup& setup, long killAt = 0,
                           const std::string& name = "session")
    {
        const std::string out = Case() + "/" + name + ".out", err = Case() + "/" + name + ".err";
        const bool traced = killAt != 0;
        const pid_t child = SornSessionStart(words, setup, out, err, traced);
        SornSessionRun run;
        if (traced)
            run = SornSessionTrace(child, killAt, {out, err});
        else
            run.status = SornSessionWait(child);
        run.out = ryxsweep::ReadBytes(out);
        run.err = ryxsweep::ReadBytes(err);
        std::filesystem::remove(out);
        std::filesystem::remove(err);
        return run;
    }

    // Sessions run at once, each to its end.
    std::vector<SornSessionRun> Together(const std::vector<std::vector<std::string>>& sessions)
    {
        std::vector<pid_t> children;
        for (size_t i = 0; i < sessions.size(); ++i)
            children.push_back(SornSessionStart(sessions[i], Setup(), Case() + "/together" + std::to_string(i) + ".out",
                                                Case() + "/together" + std::to_string(i) + ".err", false));
        std::vector<SornSessionRun> runs(sessions.size());
        for (size_t i = 0; i < sessions.size(); ++i)
        {
            runs[i].status = SornSessionWait(children[i]);
            runs[i].out = ryxsweep::ReadBytes(Case() + "/together" + std::to_string(i) + ".out");
            runs[i].err = ryxsweep::ReadBytes(Case() + "/together" + std::to_string(i) + ".err");
        }
        return runs;
    }

    // The settings file of both builds with the dialogs off, as the plug-in writes it.
    const std::string& SettingsSeed()
    {
        if (!m_seed.empty()) return m_seed;
        EmptyCase();
        for (const int build : {65, 60})
            Session(build, {"RYXImportShowUI -v false", "RYXExportShowUI -v false"});
        m_seed = ryxsweep::ReadBytes(Settings());
        return m_seed;
    }

    // The RYX file the sessions import, with the image embedded (exported by the 6.5 build).
    const std::string& Input()
    {
        if (!m_input.empty()) return m_input;
        const std::string seed = SettingsSeed();
        EmptyCase();
        ryxsweep::WriteBytes(Settings(), seed);
        Session(65, {"RYXExportEmbeddedTextures -v true", "RYXExport -f \"" + Work() + "/in.ryx\""});
        m_input = ryxsweep::ReadBytes(Work() + "/in.ryx");
        return m_input;
    }

    // A RYX file as the scene it holds, or why it does not read; "absent" when there is none. Read
    // from a copy in a folder of its own, so that the media the read extracts land nowhere the
    // sessions look.
    std::string SceneOf(const std::string& file) const
    {
        if (!std::filesystem::exists(file)) return "absent";
        std::string folder = Path("read.XXXXXX");
        if (!mkdtemp(folder.data())) return "no folder to read in";
        const std::string path = folder + "/file.ryx";
        std::filesystem::copy_file(file, path);
        const std::string text = SceneText(path);
        std::filesystem::remove_all(folder);
        return text;
    }

    // The scene the file holds as the outcome's capture gives it, an entry a line (the folder it was
    // read in named "READ"), or why it does not read.
    static std::string SceneText(const std::string& path)
    {
        const std::string folder = path.substr(0, path.rfind('/'));
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        YRyxImporter* importer = manager.CreateYRyxImporter();
        importer->SetFileFormat(YRyxImporter::eRyxBinary);
        std::string text;
        if (importer->Initialize(path.c_str()) && importer->Import(*scene))
        {
            const ryxoutcome::RoadCapture capture =
                ryxoutcome::RoadCaptureScene(*scene, ryxoutcome::RoadSampleTimes(*scene), scene->GetCurrentTakeName(), {}, folder);
            for (const auto& [key, entry] : capture)
            {
                text += key + ": " + entry.text;
                for (const double number : entry.numbers)
                    text += " " + ryxoutcome::RoadNumber(number);
                text += "\n";
            }
        }
        else
            text = std::string("unread: ") + importer->GetLastErrorString();
        for (size_t at; (at = text.find(folder)) != std::string::npos;)
            text.replace(at, folder.size(), "READ");
        manager.DestroyYRyxImporter(importer);
        manager.DestroyYRyxScene(scene, true);
        return text;
    }

    // The log without its dates, which change from run to run.
    std::string LogText() const
    {
        std::string text;
        const std::string log = ryxsweep::ReadBytes(Log());
        for (size_t start = 0; start < log.size();)
        {
            size_t end = log.find('\n', start);
            end = end == std::string::npos ? log.size() : end + 1;
            if (log.compare(start, 6, "Date: ") != 0) text += log.substr(start, end - start);
            start = end;
        }
        return text;
    }

    // The entries of the case's folders that a session may leave (its own output files aside).
    std::set<std::string> Left() const
    {
        std::set<std::string> left;
        for (const std::string& folder : {Work(), Plugins(), Case() + "/tmp", Case() + "/home", Case() + "/data"})
            for (const std::string& entry : ryxsweep::Entries(folder))
                left.insert(folder.substr(Case().size() + 1) + "/" + entry);
        return left;
    }

    std::string m_sorn, m_plugin65, m_plugin60, m_libraries;
    std::string m_script = RYX_SUBMIT_SCRIPT;
    std::string m_image, m_seed, m_input;
};

// ---- commands × value forms

struct SornSessionWork
{
    SornSessionRun first, second;
    std::string settings, settingsAfter, out1, out2, log;
    std::set<std::string> left;
};

class PluginSessionValuesSweep : public PluginSessionSweep
{
protected:
    // A command's value type, from the usage it gives when typed bare.
    SornSessionType TypeOf(const std::string& command)
    {
        if (const auto found = m_types.find(command); found != m_types.end()) return found->second;
        FreshCase();
        const SornSessionRun run = Session(65, {command + " -v \"\" -v \"\" -v \"\""});
        const std::string marker = "Use syntax: " + command;
        const size_t at = run.err.find(marker);
        SornSessionType type = SornSessionT::Caller;
        if (at != std::string::npos)
        {
            const std::string usage = run.err.substr(at + marker.size(), run.err.find('\n', at) - at - marker.size());
            // A take index that goes with a file is the value swept: the files have a command of their own.
            type = usage.find("true|false") != std::string::npos ? SornSessionT::Bool
                   : usage.find("float") != std::string::npos    ? SornSessionT::Rate
                   : usage.rfind(" -v ", 0) == 0                 ? SornSessionT::Word
                   : usage.find("take_index") != std::string::npos ? SornSessionT::Index
                   : usage.find("-f ") != std::string::npos      ? SornSessionT::File
                   : usage.find("takeindex") != std::string::npos ? SornSessionT::Index
                   : usage.find("takename") != std::string::npos  ? SornSessionT::Name
                                                                  : SornSessionT::None;
        }
        // A command without a usage takes whatever it is given, but for a dialog's caller.
        if (type == SornSessionT::Caller && !kSornSessionDialogCallers.count(command)) type = SornSessionT::Free;
        return m_types[command] = type;
    }

    // What the session types for the value: the command with its option and the text quoted.
    std::string Typed(const std::string& command, SornSessionType type, const std::string& text) const
    {
        std::string value = text;
        if (type == SornSessionT::File)
        {
            if (text == "FILE") value = command == "RYXExport" ? Work() + "/out0.ryx" : Work() + "/in.ryx";
            if (text == "MISSING") value = Work() + "/missing.ryx";
            if (text == "FOLDER") value = Case() + "/home";
            return command + " -f " + SornSessionQuoted(value);
        }
        switch (type)
        {
        case SornSessionT::Bool:
        case SornSessionT::Rate:
        case SornSessionT::Word:
            return command + " -v " + SornSessionQuoted(value);
        case SornSessionT::Index:
            return command == "RYXImport" ? command + " -f " + SornSessionQuoted(Work() + "/in.ryx") + " -t " + SornSessionQuoted(value)
                                          : command + " " + SornSessionQuoted(value);
        case SornSessionT::Name:
            return command + " " + SornSessionQuoted(value);
        case SornSessionT::None:
            return value.empty() ? command : command + " " + SornSessionQuoted(value);
        case SornSessionT::Caller:
            // As the dialog's button types it: with the file for the import and the export.
            return command + (command == "RYXSetUserParams" ? std::string() : " -f " + SornSessionQuoted(Work() + "/out0.ryx")) +
                   " -caller " + SornSessionQuoted(kSornSessionDialogCallers.at(command));
        default:
            return command;
        }
    }

    // The work of a cell: a session reads the file, runs the command (none when empty), exports and
    // unloads (saving the settings); a second session exports with what was saved.
    const SornSessionWork& Work2(int build, const std::string& typed)
    {
        const auto key = std::make_pair(build, typed);
        if (const auto found = m_work.find(key); found != m_work.end()) return found->second;
        FreshCase();
        SornSessionWork work;
        std::vector<std::string> commands = {"RYXRead -f \"" + Work() + "/in.ryx\""};
        if (!typed.empty()) commands.push_back(typed);
        commands.push_back("RYXExport -f \"" + Work() + "/out1.ryx\"");
        work.first = Session(build, commands);
        work.settings = ryxsweep::ReadBytes(Settings());
        work.second = Session(build, {"RYXExport -f \"" + Work() + "/out2.ryx\""});
        work.settingsAfter = ryxsweep::ReadBytes(Settings());
        work.out1 = SceneOf(Work() + "/out1.ryx");
        work.out2 = SceneOf(Work() + "/out2.ryx");
        work.log = LogText();
        work.left = Left();
        return m_work[key] = work;
    }

    // What differs between a cell's work and the reference work, "" when nothing does; a refused
    // command's own errors and sorn's line naming it aside.
    static std::string Compare(const SornSessionWork& reference, const SornSessionWork& now, bool refused,
                               const std::string& typed, SornSessionType type)
    {
        std::vector<std::string> faults;
        std::string err = now.first.err;
        if (refused)
        {
            std::vector<std::string> lines;
            for (size_t start = 0; start < err.size();)
            {
                const size_t end = err.find('\n', start);
                lines.push_back(err.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start));
                start = end == std::string::npos ? err.size() : end + 1;
            }
            const std::string failed = "sorn: -c: \"" + typed + "\" failed";
            size_t at = 0;
            while (at < lines.size() && lines[at].rfind(failed, 0) != 0)
                ++at;
            if (at == lines.size() || now.first.status != 1)
                faults.push_back("not refused (exit " + std::to_string(now.first.status) + ")");
            else
            {
                size_t from = at;
                while (from > 0 && lines[from - 1].rfind("Error: ", 0) == 0)
                    --from;
                std::string said;
                for (size_t i = from; i < at; ++i)
                    said += lines[i];
                if (from == at)
                    faults.push_back("refused without a word");
                else if (at - from > 1)
                    faults.push_back("refused with " + std::to_string(at - from) + " errors: " + said);
                else if (type != SornSessionT::Caller && said.find("Use syntax: ") == std::string::npos &&
                         said.find("No such take") == std::string::npos &&
                         said.find(typed.substr(0, typed.find(' ')) + " error: ") == std::string::npos)
                    faults.push_back("refused without its usage or a reason: " + said);
                lines.erase(lines.begin() + long(from), lines.begin() + long(at) + 1);
                err.clear();
                for (const std::string& line : lines)
                    err += line;
            }
        }
        else if (now.first.status != reference.first.status)
            faults.push_back("exit " + std::to_string(now.first.status) + ", not " + std::to_string(reference.first.status));
        if (now.first.out != reference.first.out)
            faults.push_back("output: " + SornSessionLineDifference(reference.first.out, now.first.out));
        if (err != reference.first.err) faults.push_back("errors: " + SornSessionLineDifference(reference.first.err, err));
        if (now.second.err != reference.second.err)
            faults.push_back("next session's errors: " + SornSessionLineDifference(reference.second.err, now.second.err));
        if (now.settings != reference.settings)
            faults.push_back("settings: " + SornSessionLineDifference(reference.settings, now.settings));
        if (now.settingsAfter != reference.settingsAfter)
            faults.push_back("settings after the next session: " +
                             SornSessionLineDifference(reference.settingsAfter, now.settingsAfter));
        if (now.out1 != reference.out1) faults.push_back("export: " + SornSessionLineDifference(reference.out1, now.out1));
        if (now.out2 != reference.out2)
            faults.push_back("next session's export: " + SornSessionLineDifference(reference.out2, now.out2));
        // An import or export refused says so in the log too.
        if (now.log != reference.log && !refused) faults.push_back("log: " + SornSessionLineDifference(reference.log, now.log));
        for (const std::string& entry : now.left)
            if (!reference.left.count(entry) && !(refused && entry == "plugins/ryxsornlog.txt")) faults.push_back("left " + entry);
        std::string cell;
        for (const std::string& fault : faults)
            cell += (cell.empty() ? "" : "; ") + fault;
        return cell;
    }

    std::string Cell(int build, const std::string& command, const SornSessionForm& form)
    {
        SornSessionType type = TypeOf(command);
        if (form.texts.count(SornSessionT::Caller) && kSornSessionDialogCallers.count(command)) type = SornSessionT::Caller;
        const auto found = form.texts.find(type);
        // Exporting to a file not there yet is the usual export.
        if (found == form.texts.end() || (type == SornSessionT::File && command == "RYXExport" && std::string(form.label) == "missing file"))
            return "-";
        auto [text, taken] = found->second;
        std::string plain = taken ? Typed(command, type, taken) : std::string();
        // the import takes a negative whole number for no take index: its plain import, the file's take
        if (command == "RYXImport" && type == SornSessionT::Index && std::string(form.label) == "negative")
        {
            taken = "";
            plain = Typed(command, SornSessionT::File, "FILE");
        }
        const std::string typed = Typed(command, type, text);
        const SornSessionWork& now = Work2(build, typed);
        const SornSessionWork& reference = Work2(build, plain);
        const std::string fault = Compare(reference, now, taken == nullptr, typed, type);
        return fault.empty() ? (taken ? "taken" : "refused") : SornSessionCellText(fault);
    }

    std::map<std::string, SornSessionType> m_types;
    std::map<std::pair<int, std::string>, SornSessionWork> m_work;
};

// Every command of both builds × every form of value its type has; without RYX_SWEEP_FULL, a
// boolean typed "True", a rate past the file and a take index with trailing text, on the 6.5 build.
TEST_F(PluginSessionValuesSweep, EveryCommandWithEveryValueForm)
{
    SweepTable table("Commands × the forms of value typed by hand (taken: as its good value; refused: with its "
                     "usage, nothing changed)" +
                         std::string(SweepTable::Full() ? "" : " (a slice: \"-\" also marks a case not run)"),
                     "command");
    table.Holding({"taken", "refused"});
    std::vector<std::string> columns;
    for (const SornSessionForm& form : kSornSessionForms)
        columns.push_back(form.label);
    table.Columns(columns);
    const std::set<std::tuple<int, std::string, std::string>> slice = {
        {65, "RYXExportEmbeddedTextures", "other spelling"},
        {65, "RYXResamplingRate", "past the file, large"},
        {65, "RYXGetTakeName", "trailing text"}};
    struct Case
    {
        int build;
        std::string command;
        size_t form;
    };
    std::vector<Case> cases;
    for (const int build : {65, 60})
        for (int i = 0; i < RyxSornPlugin::kCommandCount; ++i)
            for (size_t form = 0; form < std::size(kSornSessionForms); ++form)
            {
                const std::string command = RyxSornPlugin::CommandName(i);
                table.Set("ryxsorn" + std::to_string(build) + " " + command, kSornSessionForms[form].label, "-");
                if (SweepTable::Full() || slice.count({build, command, kSornSessionForms[form].label}))
                    cases.push_back({build, command, form});
            }
    // The cases of a child share the references it made.
    const std::vector<std::string> each = ryxsweep::RunForked(
        cases.size(), [&](size_t i) { return Cell(cases[i].build, cases[i].command, kSornSessionForms[cases[i].form]); }, 600);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const std::string row = "ryxsorn" + std::to_string(cases[i].build) + " " + cases[i].command;
        table.Set(row, kSornSessionForms[cases[i].form].label, each[i]);
        EXPECT_TRUE(table.Passes(each[i])) << row << ", " << kSornSessionForms[cases[i].form].label << ": " << each[i];
    }
}


// ---- sessions side by side

enum SornSessionShared
{
    eSornSessionSettings,
    eSornSessionLog,
    eSornSessionMedia,
    eSornSessionOutput,
    eSornSessionSharedCount
};
const char* const kSornSessionSharedNames[eSornSessionSharedCount] = {"the settings file", "the log", "a media folder",
                                                                      "an output"};

// What each session sets, and the key that holds it.
const std::pair<const char*, const char*> kSornSessionSetters[] = {
    {"RYXExportHardEdges", "kExportHardEdges"},
    {"RYXImportHardEdges", "kImportHardEdges"},
    {"RYXImportProtectDrivenKeys", "kProtectDrivenKeys"},
    {"RYXImportConvertDeformingNullsToJoint", "kImportDeformNullsAsJoints"}};

class PluginSessionTogetherSweep : public PluginSessionSweep
{
protected:
    // The value of the key in the section of the settings text, "" when it has none.
    static std::string SettingOf(const std::string& text, const std::string& section, const std::string& key)
    {
        bool inside = false;
        for (size_t start = 0; start < text.size();)
        {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            start = end + 1;
            if (!line.empty() && line[0] == '[')
                inside = line == "[" + section + "]";
            else if (inside && line.rfind(key + " = ", 0) == 0)
                return line.substr(key.size() + 3);
        }
        return "";
    }

    // One round of n sessions (the builds taking turns, 6.5 first) at once on the shared file; "" when
    // each finds what it was told.
    std::string Round(int shared, int n)
    {
        FreshCase();
        if (shared == eSornSessionOutput) Session(65, {"RYXExport -f \"" + Work() + "/out.ryx\""}, Scene("scene1"));
        std::vector<std::vector<std::string>> sessions;
        for (int i = 0; i < n; ++i)
        {
            const int build = i % 2 == 0 ? 65 : 60;
            const std::string out = Work() + "/out" + std::to_string(i) + ".ryx";
            switch (shared)
            {
            case eSornSessionSettings:
                sessions.push_back(Words(build, Scene(), {std::string(kSornSessionSetters[i].first) + " -v true"}));
                break;
            case eSornSessionLog:
                sessions.push_back(Words(build, Scene("scene15"), {"RYXExport -f \"" + out + "\""}));
                break;
            case eSornSessionMedia:
                sessions.push_back(Words(build, Scene(), {"RYXImport -f \"" + Work() + "/in.ryx\""}));
                break;
            default:
                sessions.push_back(Words(build, Scene(i == 0 ? "scene" : "scene" + std::to_string(i)),
                                         {"RYXExport -f \"" + Work() + "/out.ryx\""}));
                break;
            }
        }
        const std::vector<SornSessionRun> runs = Together(sessions);
        std::vector<std::string> faults;
        for (int i = 0; i < n; ++i)
            if (runs[i].status != 0)
                faults.push_back("session " + std::to_string(i) + ": exit " + std::to_string(runs[i].status) + " (" +
                                 runs[i].err.substr(runs[i].err.find('\n') + 1, 200) + ")");
        switch (shared)
        {
        case eSornSessionSettings:
        {
            const std::string settings = ryxsweep::ReadBytes(Settings());
            for (int i = 0; i < n; ++i)
                if (SettingOf(settings, i % 2 == 0 ? "Sorn65" : "Sorn60", kSornSessionSetters[i].second) != "1")
                    faults.push_back(std::string("session ") + std::to_string(i) + "'s " + kSornSessionSetters[i].second +
                                     " lost");
            break;
        }
        case eSornSessionLog:
        {
            const std::string log = ryxsweep::ReadBytes(Log());
            for (int i = 0; i < n; ++i)
            {
                const std::string header = "File Export : " + Work() + "/out" + std::to_string(i) + ".ryx\n\n\t";
                size_t count = 0;
                for (size_t at = log.find(header); at != std::string::npos; at = log.find(header, at + 1))
                    ++count;
                if (count != 1) faults.push_back("session " + std::to_string(i) + "'s block " + std::to_string(count) + " times in the log");
            }
            break;
        }
        case eSornSessionMedia:
        {
            const std::set<std::string> media = ryxsweep::Entries(Work() + "/in.rym");
            if (media != std::set<std::string>{"wood.png"})
            {
                std::string listed;
                for (const std::string& entry : media)
                    listed += (listed.empty() ? "" : ", ") + entry;
                faults.push_back("media folder holds " + listed);
            }
            for (const std::string& entry : media)
                if (std::filesystem::is_regular_file(Work() + "/in.rym/" + entry) &&
                    ryxsweep::ReadBytes(Work() + "/in.rym/" + entry) != m_image)
                    faults.push_back(entry + " is not the image whole");
            break;
        }
        default:
        {
            const std::string scene = SceneOf(Work() + "/out.ryx");
            int whole = 0;
            for (int i = 0; i < n; ++i)
                whole += ("\n" + scene).find("\n" + (i == 0 ? std::string("board") : "board" + std::to_string(i)) + "|node:") !=
                         std::string::npos;
            if (whole != 1 || scene.rfind("unread", 0) == 0) faults.push_back("the output is " + scene.substr(0, 120));
            break;
        }
        }
        for (const std::string& entry : Left())
            if (entry.find(".ryxpart-") != std::string::npos || entry.find(".ryxnew-") != std::string::npos ||
                entry.rfind("tmp/", 0) == 0 || (shared != eSornSessionOutput && entry.find("/out.ryx") != std::string::npos))
                faults.push_back("left " + entry);
        std::string cell;
        for (const std::string& fault : faults)
            cell += (cell.empty() ? "" : "; ") + fault;
        return cell;
    }
};

// Every file sessions share × two and four sessions of both builds at once, many rounds when whole;
// without RYX_SWEEP_FULL, one round of two sessions saving the settings.
TEST_F(PluginSessionTogetherSweep, SessionsSideBySideOnTheFilesTheyShare)
{
    const int rounds = SweepTable::Full() ? 20 : 1;
    SweepTable table("The files sessions share × sessions of both builds at once (" + std::to_string(rounds) +
                         " rounds a cell)" + std::string(SweepTable::Full() ? "" : " (a slice: \"-\" also marks a case not run)"),
                     "shared file");
    table.Columns({"2 sessions", "4 sessions"});
    struct Case
    {
        int shared;
        int sessions;
    };
    std::vector<Case> cases;
    for (int shared = 0; shared < eSornSessionSharedCount; ++shared)
        for (const int n : {2, 4})
        {
            table.Set(kSornSessionSharedNames[shared], std::to_string(n) + " sessions", "-");
            if (SweepTable::Full() || (shared == eSornSessionSettings && n == 2)) cases.push_back({shared, n});
        }
    const std::vector<std::string> cells = ryxsweep::RunForked(
        cases.size(),
        [&](size_t i)
        {
            int failed = 0;
            std::string first;
            for (int round = 0; round < rounds; ++round)
                if (const std::string fault = Round(cases[i].shared, cases[i].sessions); !fault.empty())
                {
                    if (first.empty()) first = fault;
                    ++failed;
                }
            return failed == 0 ? std::string("ok")
                               : SornSessionCellText(first + " (" + std::to_string(failed) + " of " + std::to_string(rounds) +
                                                     " rounds)");
        },
        1800);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const std::string column = std::to_string(cases[i].sessions) + " sessions";
        table.Set(kSornSessionSharedNames[cases[i].shared], column, cells[i]);
        EXPECT_TRUE(table.Passes(cells[i])) << kSornSessionSharedNames[cases[i].shared] << ", " << column << ": " << cells[i];
    }
}

// ---- runs killed

enum SornSessionStep
{
    eSornSessionExport,
    eSornSessionExportMedia,
    eSornSessionImportMedia,
    eSornSessionSave,
    eSornSessionLogStep,
    eSornSessionSdkWrite,
    eSornSessionScript,
    eSornSessionStepCount
};
const char* const kSornSessionStepNames[eSornSessionStepCount] = {
    "export over a file",      "export, media embedded", "import, media extracted", "settings saved",
    "log with a block before", "SDK write over a file",  "bug-report script"};
const char* const kSornSessionKinds[] = {"open", "write", "rename", "remove", "mkdir", "link", "truncate", "mode"};

class PluginSessionKillsSweep : public PluginSessionSweep
{
protected:
    std::string Outbox() const { return Case() + "/data/ryxbugreporter/outbox"; }

    // The step's run, killed before its killAt-th change (-1: to its end, counting its changes).
    SornSessionRun Step(int step, int build, long killAt)
    {
        const std::string out = "RYXExport -f \"" + Work() + "/out.ryx\"";
        switch (step)
        {
        case eSornSessionExport:
            return Session(build, {out}, Scene(), killAt);
        case eSornSessionExportMedia:
            return Session(build, {"RYXExportEmbeddedTextures -v true", out}, Scene(), killAt);
        case eSornSessionImportMedia:
            return Session(build, {"RYXImport -f \"" + Work() + "/in.ryx\"", "sornListScene"}, Scene("scene1"), killAt);
        case eSornSessionSave:
            return Session(build, {"RYXResamplingRate -v 25"}, Scene(), killAt);
        case eSornSessionLogStep:
            return Session(build, {out}, Scene("scene15"), killAt);
        case eSornSessionSdkWrite:
            return SdkWrite(killAt);
        default:
        {
            SornSessionSetup setup = Setup();
            setup.environment["XDG_DATA_HOME"] = Case() + "/data";
            ryxsweep::WriteBytes(Case() + "/description.txt", "It stopped.\n");
            setup.input = Case() + "/description.txt";
            return Program({"/bin/sh", m_script, "6.0.2", "a@b.c", "user submitted bug", "-", Work() + "/in.ryx",
                            "1234", "6", "Always"},
                           setup, killAt);
        }
        }
    }

    // The SDK's exporter writing the scene over out.ryx, in a child of this process.
    SornSessionRun SdkWrite(long killAt)
    {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0)
        {
            if (killAt != 0 && (ptrace(PTRACE_TRACEME, 0, 0, 0) != 0 || raise(SIGSTOP) != 0)) _exit(126);
            YRyxSdkManager manager;
            YRyxScene* scene = manager.CreateYRyxScene();
            ryxsweep::BuildScene(manager, *scene, Path("inputs/wood.png"));
            YRyxExporter* exporter = manager.CreateYRyxExporter();
            const bool written = exporter->Initialize((Work() + "/out.ryx").c_str()) && exporter->Export(*scene);
            _exit(written ? 0 : 1);
        }
        SornSessionRun run;
        if (killAt != 0)
            run = SornSessionTrace(child, killAt, {});
        else
            run.status = SornSessionWait(child);
        return run;
    }

    // The case before the step: the files it changes there already, as an earlier run left them.
    void Before(int step, int build)
    {
        FreshCase();
        if (step == eSornSessionExport || step == eSornSessionExportMedia || step == eSornSessionSdkWrite)
            Session(build, {"RYXExport -f \"" + Work() + "/out.ryx\""}, Scene("scene1"));
        if (step == eSornSessionLogStep) Session(build, {"RYXExport -f \"" + Work() + "/old.ryx\""}, Scene("scene15"));
        if (step == eSornSessionScript) Step(step, build, 0);
    }

    // What a user finds of the step: the files it makes or changes, as what they hold.
    std::map<std::string, std::string> Found(int step)
    {
        std::map<std::string, std::string> found;
        switch (step)
        {
        case eSornSessionExport:
        case eSornSessionExportMedia:
        case eSornSessionSdkWrite:
            found["out.ryx"] = SceneOf(Work() + "/out.ryx");
            break;
        case eSornSessionImportMedia:
            for (const std::string& entry : ryxsweep::Entries(Work() + "/in.rym"))
                if (std::filesystem::is_regular_file(Work() + "/in.rym/" + entry))
                    found["in.rym/" + entry] = ryxsweep::ReadBytes(Work() + "/in.rym/" + entry) == m_image ? "whole" : "cut";
            break;
        case eSornSessionSave:
            found["settings"] = ryxsweep::ReadBytes(Settings());
            break;
        case eSornSessionLogStep:
            found["log"] = LogText();
            break;
        default:
            // The reports filed, each whole or not; a killed run's ".partial." folder is judged apart.
            for (const std::string& entry : ryxsweep::Entries(Outbox()))
                if (entry.find('/') == std::string::npos && entry.rfind(".partial.", 0) != 0)
                    found["report"] += (entry.rfind("report-", 0) == 0 && std::filesystem::exists(Outbox() + "/" + entry + "/report.txt") &&
                                                std::filesystem::exists(Outbox() + "/" + entry + "/description.txt")
                                            ? "report"
                                            : entry) +
                                       "\n";
            break;
        }
        return found;
    }

    // Whether what is found after a kill is a state the user may meet: as before, or as after a
    // whole run.
    static bool Whole(int step, const std::map<std::string, std::string>& found, const std::map<std::string, std::string>& before,
                      const std::map<std::string, std::string>& after)
    {
        if (found == before || found == after) return true;
        if (step == eSornSessionImportMedia)
            return std::all_of(found.begin(), found.end(), [](const auto& entry) { return entry.second == "whole"; });
        return false;
    }

    // One kill: the case before the step, the step killed before its n-th change, then the step again
    // to its end. "" when the kill left a state a user may meet, and the next run did its work whole
    // and left nothing.
    std::string Kill(int step, int build, long n, const std::map<std::string, std::string>& before,
                     const std::map<std::string, std::string>& after, const SornSessionRun& plain, std::string& kind)
    {
        Before(step, build);
        const std::set<std::string> leftBefore = Left();
        const SornSessionRun killed = Step(step, build, n);
        kind = killed.killedBefore;
        if (kind.empty()) return "";
        std::vector<std::string> faults;
        if (!Whole(step, Found(step), before, after)) faults.push_back("torn after the kill");
        for (const std::string& entry : Left())
            // What the README names a stopped run leaving: a replacement's ".ryxpart-" file and the
            // script's ".partial." folder, both gone at the next run.
            if (!leftBefore.count(entry) && entry.find(".ryxpart-") == std::string::npos &&
                entry.find("/.partial.") == std::string::npos && !Found(step).count(entry) &&
                entry.rfind("work/in.rym", 0) != 0 && entry.find("/report-") == std::string::npos &&
                entry != "work/out.ryx" && entry.find(RyxSornUserParams::GetRegistryPath().ToChars()) == std::string::npos &&
                entry != "plugins/ryxsornlog.txt")
                faults.push_back("the kill left " + entry);
        const SornSessionRun next = Step(step, build, 0);
        if (next.status != plain.status) faults.push_back("next run: exit " + std::to_string(next.status) + " " + next.err.substr(0, 160));
        // The script names the report it filed, by the time.
        if (next.out != plain.out && step != eSornSessionScript)
            faults.push_back("next run's output: " + SornSessionLineDifference(plain.out, next.out));
        const std::map<std::string, std::string> now = Found(step);
        if (step == eSornSessionImportMedia)
        {
            if (now != after)
            {
                std::string listed;
                for (const auto& [name, state] : now)
                    listed += (listed.empty() ? "" : ", ") + name + " " + state;
                faults.push_back("next run's media folder holds " + listed);
            }
        }
        else if (step == eSornSessionScript)
        {
            if (now.at("report").find("report\nreport\n") == std::string::npos)
                faults.push_back("next run's outbox: " + now.at("report"));
        }
        else if (step == eSornSessionLogStep)
        {
            if (now.at("log").find(after.at("log").substr(before.at("log").size())) == std::string::npos)
                faults.push_back("next run's log lacks its block");
        }
        else if (now != after)
            faults.push_back("next run: " + SornSessionLineDifference(after.begin()->second, now.begin()->second));
        for (const std::string& entry : Left())
            if (entry.find(".ryxpart-") != std::string::npos || entry.find(".ryxnew-") != std::string::npos ||
                entry.find("/.partial") != std::string::npos || entry.rfind("tmp/", 0) == 0)
                faults.push_back("after the next run, left " + entry);
        std::string cell;
        for (const std::string& fault : faults)
            cell += (cell.empty() ? "" : "; ") + fault;
        return cell;
    }
};

// Every step of both builds killed before each change it makes to a file, then run again; without
// RYX_SWEEP_FULL, an export killed before its rename and the script killed before its first change.
TEST_F(PluginSessionKillsSweep, RunsKilledAtEveryChangeTheyMake)
{
    SweepTable table("Steps × the change a kill came before (every kill point when whole)" +
                         std::string(SweepTable::Full() ? "" : " (a slice: \"-\" also marks a case not run)"),
                     "step");
    std::vector<std::string> columns(std::begin(kSornSessionKinds), std::end(kSornSessionKinds));
    columns.push_back("kill points");
    table.Columns(columns);
    table.Informative({"kill points"});
    struct Case
    {
        int step;
        int build;
    };
    std::vector<Case> cases;
    for (int step = 0; step < eSornSessionStepCount; ++step)
        for (const int build : {65, 60})
        {
            if ((step == eSornSessionSdkWrite || step == eSornSessionScript) && build == 60) continue;
            if (SweepTable::Full() || (step == eSornSessionExport && build == 65) || step == eSornSessionScript)
                cases.push_back({step, build});
        }
    const std::vector<std::string> cells = ryxsweep::RunForked(
        cases.size(),
        [&](size_t i)
        {
            const int step = cases[i].step, build = cases[i].build;
            Before(step, build);
            const std::map<std::string, std::string> before = Found(step);
            const SornSessionRun plain = Step(step, build, -1);
            const std::map<std::string, std::string> after = Found(step);
            std::vector<long> points;
            for (long n = 1; n <= plain.changes; ++n)
                points.push_back(n);
            if (!SweepTable::Full() && plain.changes > 0)
                points = {step == eSornSessionScript ? 1 : plain.changes};
            // Per kind: the points killed, the first fault and how many failed.
            std::map<std::string, std::tuple<int, std::string, int>> kinds;
            for (const long n : points)
            {
                std::string kind;
                const std::string fault = Kill(step, build, n, before, after, plain, kind);
                if (kind.empty()) continue;
                auto& [count, first, failed] = kinds[kind];
                ++count;
                if (!fault.empty())
                {
                    if (first.empty()) first = "at " + std::to_string(n) + ": " + fault;
                    ++failed;
                }
            }
            std::string cell = std::to_string(plain.changes) + (plain.status == 0 ? "" : " (exit " + std::to_string(plain.status) + ")");
            for (const auto& [kind, result] : kinds)
            {
                const auto& [count, first, failed] = result;
                cell += "\x1e" + kind + "\x1d" +
                        (failed == 0 ? std::string("ok")
                                     : first + " (" + std::to_string(failed) + " of " + std::to_string(count) + " points)");
            }
            return cell;
        },
        3600);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const std::string row = std::string(kSornSessionStepNames[cases[i].step]) +
                                (cases[i].step == eSornSessionSdkWrite || cases[i].step == eSornSessionScript
                                     ? ""
                                     : ", ryxsorn" + std::to_string(cases[i].build));
        for (const char* kind : kSornSessionKinds)
            table.Set(row, kind, "-");
        const std::string& cell = cells[i];
        size_t at = cell.find('\x1e');
        table.Set(row, "kill points", cell.substr(0, at));
        if (cell.find("crash") != std::string::npos || cell.find("hang") != std::string::npos || cell.rfind("exit", 0) == 0)
        {
            table.Set(row, "open", cell);
            ADD_FAILURE() << row << ": " << cell;
            continue;
        }
        while (at != std::string::npos)
        {
            const size_t next = cell.find('\x1e', at + 1);
            const std::string part = cell.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
            const size_t split = part.find('\x1d');
            const std::string kind = part.substr(0, split), result = SornSessionCellText(part.substr(split + 1));
            table.Set(row, kind, result);
            EXPECT_TRUE(table.Passes(result)) << row << ", killed before a change of kind " << kind << ": " << result;
            at = next;
        }
    }
}

// ---- load, use, unload

// The process's open descriptors.
size_t SornSessionDescriptors()
{
    size_t count = 0;
    if (DIR* dir = opendir("/proc/self/fd"))
    {
        while (readdir(dir))
            ++count;
        closedir(dir);
    }
    return count;
}

// The mappings of the plug-ins' files: a library mapped again at each load shows here, and the
// allocator's own mappings (which a sanitizer's heap makes as it grows) do not.
size_t SornSessionMappings()
{
    const std::string maps = ryxsweep::ReadBytes("/proc/self/maps");
    size_t count = 0;
    for (size_t at = maps.find("/ryxsorn6"); at != std::string::npos; at = maps.find("/ryxsorn6", at + 1))
        ++count;
    return count;
}

class PluginSessionCyclesSweep : public PluginSessionSweep
{
protected:
    // In this process: the other build loaded first and kept (0: none), then the build loaded, used
    // when asked (a setting, an export, a read) and unloaded the number of times. The growth per cycle of the
    // heap, the descriptors and the mappings over the cycles after the first two, and what a refused
    // load said.
    std::map<std::string, std::string> Cycles(int build, int beside, bool used, int cycles)
    {
        FreshCase();
        setenv("SORN_PLUG_IN_PATH", Plugins().c_str(), 1);
        setenv("HOME", (Case() + "/home").c_str(), 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        HHost& host = HHost::instance();
        host.setApiVersion(HHost::kApi65);
        std::ostringstream out, err;
        host.setOutput(&out);
        host.setErrorOutput(&err);
        HPluginLoader other;
        std::string error;
        std::map<std::string, std::string> cells;
        if (beside && !other.load(PluginOf(beside), error)) cells["refusal"] = "the other build did not load: " + error;
        std::vector<size_t> heap, descriptors, mappings;
        std::string refusal;
        for (int cycle = 0; cycle < cycles; ++cycle)
        {
            HPluginLoader loader;
            if (loader.load(PluginOf(build), error))
            {
                HValue result;
                const std::vector<std::string> commands = {"RYXExportEmbeddedTextures -v true",
                                                           "RYXExport -f \"" + Work() + "/out.ryx\"",
                                                           "RYXRead -f \"" + Work() + "/in.ryx\"", "RYXGetTakeCount"};
                for (size_t i = 0; used && i < commands.size(); ++i)
                    host.execute(commands[i], false, false, result);
                loader.unload(error);
            }
            else
                refusal = error + " " + err.str().substr(0, 300);
            host.record().clear();
            out.str("");
            err.str("");
            heap.push_back(ryxsdk_600::test::HeapBytesInUse());
            descriptors.push_back(SornSessionDescriptors());
            mappings.push_back(SornSessionMappings());
        }
        host.setOutput(nullptr);
        host.setErrorOutput(nullptr);
        const auto growth = [&](const std::vector<size_t>& values, double allowed, const char* unit)
        {
            const double per = (double(values.back()) - double(values[2])) / double(values.size() - 3);
            char text[96];
            std::snprintf(text, sizeof text, "%+.0f %s per cycle", per, unit);
            return per > allowed ? std::string("grows ") + text : std::string("ok");
        };
        cells["heap"] = growth(heap, 1024, "bytes");
        cells["descriptors"] = growth(descriptors, 0, "descriptors");
        cells["mappings"] = growth(mappings, 0, "mappings");
        if (beside && !cells.count("refusal"))
            cells["refusal"] = refusal.empty() ? std::string("loaded beside the other")
                               : refusal.find("translator \"Ryx\"") != std::string::npos &&
                                       refusal.find(beside == 65 ? "ryxsorn65" : "ryxsorn60") != std::string::npos
                                   ? std::string("ok")
                                   : "refused without naming the other build: " + refusal;
        return cells;
    }
};

// Each build loaded, used and unloaded again and again, alone and beside the other build (whose
// translator it then cannot register); 40 cycles when whole, 4 of the 6.5 build alone and beside the
// 6.0 build in the test suite's slice.
TEST_F(PluginSessionCyclesSweep, LoadUseUnloadCycles)
{
    const int cycles = SweepTable::Full() ? 40 : 4;
    SweepTable table("Load, use and unload cycles (" + std::to_string(cycles) + " a row): growth per cycle", "build");
    table.Columns({"heap", "descriptors", "mappings", "refusal"});
    struct Case
    {
        int build;
        int beside;
        bool used;
    };
    std::vector<Case> cases = {{65, 0, false}, {65, 0, true}, {60, 0, false}, {60, 0, true}, {65, 60, false}, {60, 65, false}};
    if (!SweepTable::Full()) cases = {{65, 0, false}, {65, 60, false}};
    const std::vector<std::string> cells = ryxsweep::RunForked(
        cases.size(),
        [&](size_t i)
        {
            std::string cell;
            for (const auto& [column, text] : Cycles(cases[i].build, cases[i].beside, cases[i].used, cycles))
                cell += column + "\x1d" + SornSessionCellText(text) + "\x1e";
            return cell;
        },
        1800);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const std::string row = "ryxsorn" + std::to_string(cases[i].build) +
                                (cases[i].beside ? " beside ryxsorn" + std::to_string(cases[i].beside) : " alone") +
                                (cases[i].used ? ", used (a setting, an export, a read)" : ", loaded and unloaded");
        const std::string& cell = cells[i];
        if (cell.find('\x1d') == std::string::npos)
        {
            table.Set(row, "heap", cell);
            ADD_FAILURE() << row << ": " << cell;
            continue;
        }
        for (size_t start = 0; start < cell.size();)
        {
            const size_t end = cell.find('\x1e', start);
            const std::string part = cell.substr(start, end - start);
            const size_t split = part.find('\x1d');
            table.Set(row, part.substr(0, split), part.substr(split + 1));
            EXPECT_TRUE(table.Passes(part.substr(split + 1))) << row << ", " << part.substr(0, split) << ": " << part.substr(split + 1);
            start = end + 1;
        }
    }
}

} // namespace
