// Every command of the plug-in, in both builds, run through the sorn program in the process a user's
// host may be: its locale (a decimal comma, Turkish letter case, taken from the environment as hosts
// take it), a standard stream closed, standard output a pipe whose reader has gone or a full device,
// a small stack with a deep hierarchy, few descriptors with many textures embedded, the temporary
// folder unset, missing or unwritable, and the user's files in a folder the user may write but not
// list. Each session reads a RYX file, runs the command, exports, imports and lists the scene; each
// cell compares the session with the same session in the plain process: the same answers and errors
// (those that still have somewhere to go), the same files (RYX files as the scenes they hold), the
// same settings and log; or, where the environment may deny it, a refusal that says why. Output that
// was lost must fail the run with a reason on the error output; nothing crashes. The rows are the
// plug-in's own commands and their usages, so a command added later joins the sweep.
// RYX_ENV_SWEEP_SORN runs it on another build of sorn.
#include "foundation/tests/sweeptable.h"
#include "foundation/tests/tempfolderfixture.h"
#include "plugin/ryxsorn.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/tests/yryxenvsweep.h"
#include "plugin/tests/yryxsweep.h"
#include "scene/tests/yryxscenestate.h"
#include "sornapi/himage.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace ryxsdk_600;

enum SornEnvForm
{
    eSornEnvCommaAll,      // LC_ALL=de_DE.UTF-8, --locale all
    eSornEnvCommaCxx,      // LC_ALL=fr_FR.UTF-8, --locale c++
    eSornEnvCommaNumeric,  // LC_NUMERIC=de_DE.UTF-8, --locale numeric
    eSornEnvTurkish,       // LC_ALL=tr_TR.UTF-8, --locale c++
    eSornEnvStdinClosed,   // descriptor 0 closed
    eSornEnvStdoutClosed,  // descriptor 1 closed
    eSornEnvStderrClosed,  // descriptor 2 closed
    eSornEnvBrokenPipe,    // standard output a pipe whose reader has gone
    eSornEnvFullDevice,    // standard output /dev/full
    eSornEnvSmallStack,    // RLIMIT_STACK 256 KB, a deep hierarchy
    eSornEnvFewDescriptors, // RLIMIT_NOFILE low, many textures embedded
    eSornEnvTmpUnset,      // TMPDIR unset
    eSornEnvTmpMissing,    // TMPDIR names no folder
    eSornEnvTmpUnwritable, // TMPDIR a folder the user may not write
    eSornEnvTmpFile,       // TMPDIR a file
    eSornEnvTmpRelative,   // TMPDIR the plain temporary folder, relative to the work folder
    eSornEnvUnlisted,      // the user's files in a folder of mode 0311
    eSornEnvFormCount
};

const char* const kSornEnvFormNames[eSornEnvFormCount] = {
    "de_DE (all)",  "fr_FR (C++ global)", "LC_NUMERIC de_DE", "tr_TR",           "0 closed",
    "1 closed",     "2 closed",           "pipe, reader gone", "/dev/full",      "256 KB stack",
    "few descriptors", "TMPDIR unset",    "TMPDIR missing",   "TMPDIR unwritable", "TMPDIR a file",
    "TMPDIR relative", "folder 0311"};

// The session's scene: the usual one, with a deep chain of transforms, or with many textures.
enum SornEnvScene
{
    eSornEnvSceneUsual,
    eSornEnvSceneDeep,
    eSornEnvSceneTextures
};

SornEnvScene SornEnvSceneOf(int form)
{
    return form == eSornEnvSmallStack       ? eSornEnvSceneDeep
           : form == eSornEnvFewDescriptors ? eSornEnvSceneTextures
                                            : eSornEnvSceneUsual;
}

bool SornEnvMayRefuse(int form)
{
    return form == eSornEnvFewDescriptors || form == eSornEnvTmpMissing || form == eSornEnvTmpUnwritable;
}

// Where the session's answers cannot arrive: the session must then fail, saying so.
bool SornEnvOutputLost(int form)
{
    return form == eSornEnvBrokenPipe || form == eSornEnvFullDevice;
}

constexpr int kSornEnvDepth = 2000;
constexpr int kSornEnvTextures = 40;
// Descriptors above the three standard ones that a few-descriptors session may have open at once.
constexpr rlim_t kSornEnvDescriptors = 16;
constexpr uid_t kSornEnvNobody = 65534;
const char kSornEnvUsersBytes[] = "the user's own bytes\n";

// The usual scene: keyed joints with fractional keys, a camera, a plane that a cluster weighs by half
// and a quarter, a phong with a file texture (its image at IMAGE).
const char kSornEnvScene[] = R"(units -time 8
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
node transform cam
node camera camShape -parent |cam
set |cam.translate 0.5 5.25 20
node transform handles
node transform softHandle -parent |handles
node clusterHandle softHandleShape -parent |handles|softHandle
node transform plane
node mesh planeShape -parent |plane
node mesh planeShapeOrig -parent |plane
set |plane|planeShapeOrig.intermediateObject 1
mesh |plane|planeShapeOrig -points 0 0 0 1 0 0 1 0 1 0 0 1 -polygons 4 0 1 2 3
mesh |plane|planeShape -points 0 0 0 1 0 0 1 0 1 0 0 1 -polygons 4 0 1 2 3
node cluster soft
set soft.relative 1
set soft.weightList[0].weights[0] 0.5
set soft.weightList[0].weights[1] 0.25
connect |handles|softHandle|softHandleShape.message soft.handle
connect |plane|planeShapeOrig.outMesh soft.input[0].inputGeometry
connect soft.outputGeometry[0] |plane|planeShape.inMesh
node groupId softGroup
connect softGroup.groupId soft.input[0].groupId
node objectSet softSet
connect soft.message softSet.usedBy[0]
member softSet |plane|planeShape -vertices 0 1
node fileTexture wood
set wood.fileTextureName "IMAGE"
node phong red
set red.cosinePower 12.5
node shadingGroup redSG
connect red.outColor redSG.surfaceShader
member redSG |plane|planeShape -polygons 0
connect wood.outColor red.color
)";

struct SornEnvRun
{
    int status = -1;        // the exit status; 128 + the signal for a run a signal ended
    std::string out;        // standard output, when it went to a file
    std::string err;        // standard error, when it went to a file
    std::map<std::string, std::string> files; // the work folder's files: RYX files as scenes, others as bytes
    std::map<std::string, std::string> plugin; // the settings and the log, the log's dates left out
    std::map<std::string, std::string> elsewhere; // what else the case folder holds (its TMPDIR, its home)
};

class PluginEnvironmentSweep : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        ryxsweep::RegisterFormats();
        chmod(m_dir.c_str(), 0755);
        const char* sorn = std::getenv("RYX_ENV_SWEEP_SORN");
        m_sorn = sorn && *sorn ? sorn : RYX_SORN_PROGRAM;
        m_plugins = {{65, RYX_SORN_PLUGIN}, {60, RYX_SORN_PLUGIN60}};
        // "nobody", whom the sessions run as under root, may not reach the checkout (a clone in a
        // folder of mode 0700): the programs go beside the cases, where it may.
        if (geteuid() == 0)
        {
            const std::string programs = Path("programs");
            std::filesystem::create_directories(programs);
            chmod(programs.c_str(), 0755);
            const std::string library = std::filesystem::path(m_sorn).parent_path() / "libsornapi.so";
            for (const std::string& file : {m_sorn, library, m_plugins[65], m_plugins[60]})
            {
                const std::string copy = programs + "/" + std::filesystem::path(file).filename().string();
                std::error_code ignored;
                std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing, ignored);
                chmod(copy.c_str(), 0755);
            }
            m_sorn = programs + "/" + std::filesystem::path(m_sorn).filename().string();
            for (auto& [build, plugin] : m_plugins)
                plugin = programs + "/" + std::filesystem::path(plugin).filename().string();
            m_libraries = programs;
        }
        std::filesystem::create_directories(Path("images"));
        chmod(Path("images").c_str(), 0755);
        // The usual scene's image is one the host reads, so that an export asked to convert it does.
        HImage bmp;
        bmp.create(3, 2);
        for (unsigned i = 0; i < 3 * 2 * 4; ++i)
            bmp.pixels()[i] = static_cast<unsigned char>(40 * i + 7);
        ASSERT_TRUE(bmp.writeToFile(HString(Image(0)), HString("bmp")));
        for (int i = 1; i <= kSornEnvTextures; ++i)
            ryxsweep::WriteBytes(Image(i), std::string("\x89PNG\r\n\x1a\n", 8) + "image " + std::to_string(i));
        std::filesystem::create_directories(Path("inputs"));
        for (int kind = eSornEnvSceneUsual; kind <= eSornEnvSceneTextures; ++kind)
            ryxsweep::WriteBytes(SceneFile(SornEnvScene(kind)), SceneText(SornEnvScene(kind)));
    }

    std::string Image(int i) const { return Path("images/image" + std::to_string(i) + (i == 0 ? ".bmp" : ".png")); }
    std::string SceneFile(SornEnvScene kind) const { return Path("inputs/scene" + std::to_string(kind) + ".sorn"); }
    std::string Case() const { return Path("case"); }
    std::string Work() const { return Case() + "/work"; }
    std::string Plugins() const { return Case() + "/plugins"; }

    std::string SceneText(SornEnvScene kind) const
    {
        std::string text = kSornEnvScene;
        text.replace(text.find("IMAGE"), 5, Image(0));
        if (kind == eSornEnvSceneDeep)
        {
            for (int level = 0; level < kSornEnvDepth; ++level)
                text += "node transform deep" + std::to_string(level) +
                        (level == 0 ? std::string() : " -parent deep" + std::to_string(level - 1)) + "\n";
        }
        if (kind == eSornEnvSceneTextures)
            for (int i = 1; i <= kSornEnvTextures; ++i)
            {
                const std::string n = std::to_string(i);
                text += "node transform tile" + n + "\nnode mesh tileShape" + n + " -parent |tile" + n +
                        "\nmesh |tile" + n + "|tileShape" + n + " -points 0 0 0 1 0 0 1 0 1 0 0 1 -polygons 4 0 1 2 3\n" +
                        "node fileTexture image" + n + "\nset image" + n + ".fileTextureName \"" + Image(i) + "\"\n" +
                        "node lambert paint" + n + "\nnode shadingGroup paint" + n + "SG\nconnect paint" + n +
                        ".outColor paint" + n + "SG.surfaceShader\nmember paint" + n + "SG |tile" + n + "|tileShape" + n +
                        " -polygons 0\nconnect image" + n + ".outColor paint" + n + ".color\n";
            }
        return text;
    }

    const char* Plugin(int build) { return m_plugins[build].c_str(); }

    // The words of the command's part of a session: its usage's "-v" value ("true" for a switch, else
    // the last one offered, a number with a fraction for "float"), its "-f" file, or its take; bare
    // without a usage.
    std::string Invocation(const std::string& command)
    {
        if (const auto found = m_usages.find(command); found != m_usages.end()) return found->second;
        std::string& invocation = m_usages[command];
        FreshCase(65, eSornEnvSceneUsual);
        const SornEnvRun run = Sorn(65, eSornEnvSceneUsual, -1, {command});
        const std::string marker = "Use syntax: " + command + " ";
        const size_t at = run.err.find(marker);
        invocation = command;
        if (at == std::string::npos) return invocation;
        const std::string usage = run.err.substr(at + marker.size(), run.err.find('\n', at) - at - marker.size());
        if (usage.rfind("-v ", 0) == 0)
        {
            std::string values = usage.substr(3);
            std::string last = values.substr(values.find_last_of("| ") == std::string::npos ? 0 : values.find_last_of("| ") + 1);
            // A switch is turned on, so that its row does what it switches (most are off by default);
            // without dialogs, which a session cannot answer.
            if (values == "true|false") last = "true";
            if (command.find("ShowUI") != std::string::npos) last = "false";
            invocation += " -v " + (last == "float" ? std::string("24.5") : last);
        }
        else if (usage.rfind("-f ", 0) == 0)
            invocation += " -f \"" + Work() + (command.find("Export") != std::string::npos ? "/out.ryx\"" : "/in.ryx\"");
        else if (usage.find("takeindex") != std::string::npos)
            invocation += " 0";
        else if (usage.find("takename") != std::string::npos)
            invocation += " \"Take 001\"";
        return invocation;
    }

    // The session of a command: the file read (first, so that the read's file is open when the first
    // answer is written), the command, an export and an import of the file, and the scene listed.
    std::vector<std::string> Session(const std::string& command, SornEnvScene kind)
    {
        // Textures embedded, so that the media the file holds are the user's to compare.
        std::vector<std::string> session = {"RYXRead -f \"" + Work() + "/in.ryx\"", "RYXImportShowUI -v false",
                                            "RYXExportShowUI -v false", "RYXExportEmbeddedTextures -v true"};
        session.push_back(Invocation(command));
        session.push_back("RYXExport -f \"" + Work() + "/out.ryx\"");
        session.push_back("RYXImport -f \"" + Work() + "/in.ryx\"");
        session.push_back("sornListScene");
        return session;
    }

    // The case folder made anew: the plug-in's folder, and the work folder with the file read (when
    // made) and a file of the user's where the export writes.
    void FreshCase(int build, SornEnvScene kind)
    {
        std::error_code ignored;
        std::filesystem::permissions(Work(), std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(Case(), ignored);
        std::filesystem::create_directories(Work());
        std::filesystem::create_directories(Plugins());
        std::filesystem::create_directories(Case() + "/tmp");
        std::filesystem::create_directories(Case() + "/home");
        ryxsweep::WriteBytes(Case() + "/home/not_a_folder", "not a folder\n");
        symlink(Plugin(build), (Plugins() + "/ryxsorn" + std::to_string(build) + ".so").c_str());
        const std::string in = Path("inputs/in" + std::to_string(build) + "_" + std::to_string(kind) + ".ryx");
        if (std::filesystem::exists(in)) std::filesystem::copy_file(in, Work() + "/in.ryx");
        ryxsweep::WriteBytes(Work() + "/out.ryx", kSornEnvUsersBytes);
        if (geteuid() == 0)
            for (const auto& entry : std::filesystem::recursive_directory_iterator(Case()))
                (void)!lchown(entry.path().c_str(), kSornEnvNobody, kSornEnvNobody);
        (void)!chown(Case().c_str(), kSornEnvNobody, kSornEnvNobody);
    }

    // The RYX file the sessions of a build read, exported once from the scene in the plain process.
    void MakeInput(int build, SornEnvScene kind)
    {
        const std::string in = Path("inputs/in" + std::to_string(build) + "_" + std::to_string(kind) + ".ryx");
        if (std::filesystem::exists(in)) return;
        FreshCase(build, kind);
        const std::vector<std::string> session = {"RYXExportShowUI -v false", "RYXExportEmbeddedTextures -v true",
                                                  "RYXExport -f \"" + Work() + "/in.ryx\""};
        Sorn(build, kind, -1, session);
        std::error_code ignored;
        std::filesystem::copy_file(Work() + "/in.ryx", in, ignored);
    }

    // Runs sorn on the case in the form's process (-1: the plain one), as "nobody" when run as root.
    SornEnvRun Sorn(int build, SornEnvScene kind, int form, const std::vector<std::string>& commands,
                    const std::map<std::string, std::string>& variables = {})
    {
        std::vector<std::string> words = {m_sorn, "--api", build == 65 ? "6.5" : "6.0", "--scene", SceneFile(kind)};
        const char* way = form == eSornEnvCommaAll                                   ? "all"
                          : form == eSornEnvCommaCxx || form == eSornEnvTurkish ? "c++"
                          : form == eSornEnvCommaNumeric                        ? "numeric"
                                                                                : nullptr;
        if (way)
        {
            words.push_back("--locale");
            words.push_back(way);
        }
        for (const std::string& command : commands)
        {
            words.push_back("-c");
            words.push_back(command);
        }
        words.push_back(Plugin(build));
        const std::string outPath = Case() + "/out.txt";
        const std::string errPath = Case() + "/err.txt";
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0)
        {
            const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
            const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (null < 0 || out < 0 || err < 0 || dup2(null, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(120);
            clearenv();
            setenv("PATH", "/usr/bin:/bin", 1);
            setenv("SORN_PLUG_IN_PATH", Plugins().c_str(), 1);
            setenv("HOME", (Case() + "/home").c_str(), 1);
            setenv("TMPDIR", (Case() + "/tmp").c_str(), 1);
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            if (!m_libraries.empty()) setenv("LD_LIBRARY_PATH", m_libraries.c_str(), 1);
            for (const auto& [name, value] : variables)
                if (value.empty())
                    unsetenv(name.c_str());
                else
                    setenv(name.c_str(), value.c_str(), 1);
            switch (form)
            {
            case eSornEnvCommaAll:
                setenv("LC_ALL", "de_DE.UTF-8", 1);
                break;
            case eSornEnvCommaCxx:
                setenv("LC_ALL", "fr_FR.UTF-8", 1);
                break;
            case eSornEnvCommaNumeric:
                setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
                break;
            case eSornEnvTurkish:
                setenv("LC_ALL", "tr_TR.UTF-8", 1);
                break;
            case eSornEnvStdinClosed:
            case eSornEnvStdoutClosed:
            case eSornEnvStderrClosed:
                close(form - eSornEnvStdinClosed);
                break;
            case eSornEnvBrokenPipe:
            {
                int ends[2];
                if (pipe(ends) != 0 || dup2(ends[1], 1) < 0) _exit(121);
                close(ends[0]);
                close(ends[1]);
                // As a shell leaves it for the programs it starts.
                std::signal(SIGPIPE, SIG_DFL);
                break;
            }
            case eSornEnvFullDevice:
            {
                const int full = open("/dev/full", O_WRONLY);
                if (full < 0 || dup2(full, 1) < 0) _exit(121);
                close(full);
                break;
            }
            case eSornEnvSmallStack:
            {
                const rlimit stack = {rlim_t(ryxenvsweep::kSmallStack), rlim_t(ryxenvsweep::kSmallStack)};
                if (setrlimit(RLIMIT_STACK, &stack) != 0) _exit(121);
                break;
            }
            case eSornEnvFewDescriptors:
            {
                const rlimit files = {kSornEnvDescriptors, kSornEnvDescriptors};
                if (setrlimit(RLIMIT_NOFILE, &files) != 0) _exit(121);
                break;
            }
            case eSornEnvTmpUnset:
                unsetenv("TMPDIR");
                break;
            case eSornEnvTmpMissing:
                setenv("TMPDIR", (Case() + "/no_such_folder").c_str(), 1);
                break;
            case eSornEnvTmpUnwritable:
                chmod((Case() + "/tmp").c_str(), 0555);
                if (geteuid() == 0 && chown((Case() + "/tmp").c_str(), 0, 0) != 0) _exit(121);
                break;
            case eSornEnvTmpFile:
                setenv("TMPDIR", (Case() + "/home/not_a_folder").c_str(), 1);
                break;
            case eSornEnvTmpRelative:
                setenv("TMPDIR", "../tmp", 1);
                break;
            case eSornEnvUnlisted:
                chmod(Work().c_str(), 0311);
                break;
            default:
                break;
            }
            if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kSornEnvNobody) != 0 || setuid(kSornEnvNobody) != 0))
                _exit(122);
            if (chdir(Work().c_str()) != 0) _exit(123);
            std::vector<char*> argv;
            for (std::string& word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            execv(m_sorn.c_str(), argv.data());
            _exit(124);
        }
        SornEnvRun run;
        int status = 0;
        while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR)
        {
        }
        run.status = child < 0 ? -1 : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
        chmod(Work().c_str(), 0755);
        run.out = form == eSornEnvStdoutClosed || SornEnvOutputLost(form) ? "" : ryxsweep::ReadBytes(outPath);
        run.err = form == eSornEnvStderrClosed ? "" : ryxsweep::ReadBytes(errPath);
        for (const std::string& entry : ryxsweep::Entries(Work()))
        {
            const std::string path = Work() + "/" + entry;
            if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path))) continue;
            const std::string bytes = ryxsweep::ReadBytes(path);
            run.files[entry] = entry.ends_with(".ryx") && bytes != kSornEnvUsersBytes ? ryxenvsweep::RyxFileText(path) : bytes;
        }
        for (const std::string& entry : ryxsweep::Entries(Plugins()))
        {
            if (entry.ends_with(".so")) continue;
            std::string text;
            for (const std::string& line : Lines(ryxsweep::ReadBytes(Plugins() + "/" + entry)))
                if (line.rfind("Date: ", 0) != 0) text += line + "\n";
            run.plugin[entry] = text;
        }
        // Links are named, not followed: the plug-in's folder holds one to the plug-in.
        std::error_code error, ignored;
        for (auto it = std::filesystem::recursive_directory_iterator(Case(), error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        {
            const std::string entry = it->path().lexically_relative(Case()).string();
            if (entry == "work" || entry == "plugins") it.disable_recursion_pending();
            if (entry == "out.txt" || entry == "err.txt" || entry == "work" || entry == "plugins") continue;
            const std::filesystem::file_status status = it->symlink_status();
            run.elsewhere[entry] = std::filesystem::is_regular_file(status) ? ryxsweep::ReadBytes(it->path().string())
                                   : std::filesystem::is_symlink(status)
                                       ? "link to " + std::filesystem::read_symlink(it->path(), ignored).string()
                                       : std::string("(folder)");
        }
        return run;
    }

    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        for (size_t start = 0; start < text.size();)
        {
            const size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
            start = end == std::string::npos ? text.size() : end + 1;
        }
        return lines;
    }

    // What differs between two runs' files; "" when nothing does.
    static std::string FileDifferences(const std::map<std::string, std::string>& plain,
                                       const std::map<std::string, std::string>& now, const std::string& where)
    {
        std::string fault;
        for (const auto& [name, content] : plain)
            if (!now.count(name))
                fault += (fault.empty() ? "" : "; ") + std::string("no ") + where + name;
            else if (now.at(name) != content)
                fault += (fault.empty() ? "" : "; ") + where + name + " differs: " + LineDifference(content, now.at(name));
        for (const auto& [name, content] : now)
            if (!plain.count(name)) fault += (fault.empty() ? "" : "; ") + std::string("left ") + where + name;
        return fault;
    }

    // The first line where two texts differ, both sides.
    static std::string LineDifference(const std::string& plain, const std::string& now)
    {
        const std::vector<std::string> a = Lines(plain), b = Lines(now);
        for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
        {
            const std::string left = i < a.size() ? a[i] : "(nothing)";
            const std::string right = i < b.size() ? b[i] : "(nothing)";
            if (left != right) return "\"" + left.substr(0, 100) + "\" came as \"" + right.substr(0, 100) + "\"";
        }
        return "";
    }

    const SornEnvRun& Plain(int build, const std::string& command, SornEnvScene kind)
    {
        const auto key = std::make_tuple(build, command, int(kind));
        if (const auto found = m_plain.find(key); found != m_plain.end()) return found->second;
        MakeInput(build, kind);
        const std::vector<std::string> session = Session(command, kind);
        FreshCase(build, kind);
        return m_plain[key] = Sorn(build, kind, -1, session);
    }

    // One cell: the command's session in the form's process against the plain one.
    std::string Cell(int build, const std::string& command, int form)
    {
        const SornEnvScene kind = SornEnvSceneOf(form);
        const SornEnvRun& plain = Plain(build, command, kind);
        if (plain.status > 1) return "plain run: exit " + std::to_string(plain.status) + " " + plain.err.substr(0, 200);
        const std::vector<std::string> session = Session(command, kind);
        FreshCase(build, kind);
        const SornEnvRun now = Sorn(build, kind, form, session);
        if (now.status > 1 && now.status != 128 + SIGPIPE) return now.status > 128 ? "crash (" + std::string(strsignal(now.status - 128)) + ")" : "exit " + std::to_string(now.status);
        std::vector<std::string> faults;
        const std::string files = FileDifferences(plain.files, now.files, "");
        const std::string settings = FileDifferences(plain.plugin, now.plugin, "plug-in folder: ");
        const std::string elsewhere = FileDifferences(plain.elsewhere, now.elsewhere, "case folder: ");
        const bool lostOutput = SornEnvOutputLost(form) && !plain.out.empty();
        if (lostOutput)
        {
            if (now.status == 128 + SIGPIPE) faults.push_back("killed by SIGPIPE");
            else if (now.status == 0) faults.push_back("exit 0 with its answers lost");
            if (now.err.find("could not all be written to standard output") == std::string::npos)
                faults.push_back("no word of the lost answers");
        }
        else if (now.status != plain.status)
            faults.push_back("exit " + std::to_string(now.status) + ", not " + std::to_string(plain.status));
        if (form != eSornEnvStdoutClosed && !SornEnvOutputLost(form) && now.out != plain.out)
            faults.push_back("output: " + LineDifference(plain.out, now.out));
        // The error output of a run that lost its answers ends with the word of it.
        std::string err = now.err;
        if (lostOutput && err.find("sorn: the answers") != std::string::npos) err = err.substr(0, err.rfind("sorn: the answers"));
        bool refused = false;
        if (form != eSornEnvStderrClosed && err != plain.err)
        {
            // A refusal said on the error output, the files as the plain run left them, but for the export's,
            // which may be the user's still.
            std::map<std::string, std::string> kept = now.files;
            if (kept.count("out.ryx") && kept["out.ryx"] == kSornEnvUsersBytes && plain.files.count("out.ryx"))
                kept["out.ryx"] = plain.files.at("out.ryx");
            refused = SornEnvMayRefuse(form) && now.status == 1 && err.find("failed (") != std::string::npos &&
                      FileDifferences(plain.files, kept, "").empty();
            if (!refused) faults.push_back("errors: " + LineDifference(plain.err, err));
            else if (faults.empty() && settings.empty() && elsewhere.empty())
                return "refused";
        }
        if (!files.empty() && !refused) faults.push_back(files);
        if (!settings.empty()) faults.push_back(settings);
        if (!elsewhere.empty()) faults.push_back(elsewhere);
        std::string cell;
        for (const std::string& fault : faults)
            cell += (cell.empty() ? "" : "; ") + fault;
        // Host paths ("|rig|shoulder") would split the printed table's cells.
        for (size_t at = cell.find('|'); at != std::string::npos; at = cell.find('|', at + 2))
            cell.insert(at, 1, '\\');
        return cell.empty() ? "ok" : cell;
    }

    std::string m_sorn;
    std::map<int, std::string> m_plugins;
    std::string m_libraries; // the copies' folder, when the programs were copied
    std::map<std::string, std::string> m_usages;
    std::map<std::tuple<int, std::string, int>, SornEnvRun> m_plain;
};

// With no folder of its own for settings and log (none on the plug-in path, the per-user one
// refused), the plug-in says so at its start and keeps its word: no log anywhere, the current folder
// included, and the log's messages shown on the error output instead.
TEST_F(PluginEnvironmentSweep, WithoutAFolderOfItsOwnNoLogIsWritten)
{
    MakeInput(65, eSornEnvSceneUsual);
    FreshCase(65, eSornEnvSceneUsual);
    // The per-user folder's place holds a file: it cannot be made.
    ryxsweep::WriteBytes(Case() + "/home/state", "not a folder");
    const SornEnvRun run = Sorn(65, eSornEnvSceneUsual, -1,
                                {"RYXExportShowUI -v false", "RYXExport -f \"" + Work() + "/out.ryx\""},
                                {{"SORN_PLUG_IN_PATH", Case() + "/home"}, {"XDG_STATE_HOME", Case() + "/home/state"}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("settings and log are not kept in a folder of their own"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("RYXExport: no log is kept"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Could not retrieve bind pose"), std::string::npos) << run.err;
    for (const std::string& entry : ryxsweep::Entries(Case()))
        EXPECT_EQ(entry.find("ryxsornlog"), std::string::npos) << entry;
}

// Every command of both builds × every form; without RYX_SWEEP_FULL, four cells: an import in a
// decimal-comma locale, a read with standard output closed, an export to a full device and the
// switch to TIFF copies with TMPDIR a file.
TEST_F(PluginEnvironmentSweep, EveryCommandInEveryProcess)
{
    SweepTable table(SweepTable::Full() ? "The plug-in's commands × the process environment, through sorn"
                                        : "The plug-in's commands × the process environment, through sorn (a slice: \"-\" "
                                          "also marks a case not run)",
                     "command");
    table.Holding({"refused"});
    table.Columns(std::vector<std::string>(std::begin(kSornEnvFormNames), std::end(kSornEnvFormNames)));
    struct Case
    {
        int build;
        std::string command;
        int form;
    };
    const std::set<std::tuple<int, std::string, int>> slice = {{65, "RYXImport", eSornEnvCommaAll},
                                                               {60, "RYXRead", eSornEnvStdoutClosed},
                                                               {65, "RYXExport", eSornEnvFullDevice},
                                                               {60, "RYXExportConvert2Tif", eSornEnvTmpFile}};
    std::vector<Case> cases;
    for (const int build : {65, 60})
        for (int i = 0; i < RyxSornPlugin::kCommandCount; ++i)
            for (int form = 0; form < eSornEnvFormCount; ++form)
            {
                const std::string command = RyxSornPlugin::CommandName(i);
                const std::string row = "ryxsorn" + std::to_string(build) + " " + command;
                table.Set(row, kSornEnvFormNames[form], "-");
                if (SweepTable::Full() || slice.count({build, command, form})) cases.push_back({build, command, form});
            }
    const std::vector<std::string> cells = ryxsweep::RunForked(
        cases.size(), [&](size_t i) { return Cell(cases[i].build, cases[i].command, cases[i].form); }, 300);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        const std::string row = "ryxsorn" + std::to_string(c.build) + " " + c.command;
        table.Set(row, kSornEnvFormNames[c.form], cells[i]);
        EXPECT_TRUE(table.Passes(cells[i])) << row << ", " << kSornEnvFormNames[c.form] << ": " << cells[i];
    }
}

} // namespace
