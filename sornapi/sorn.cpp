// sorn: the stand-in host program. Reads a scene, loads one plug-in, runs the commands given with -c
// and the dialog actions given with --press and --set, in the order given, then the lines of a script
// file, prints each result on a line of its own, and unloads the plug-in.
//
//   sorn [--api 6.5|6.0] [--solver] [--locale all|c++|numeric] [--scene FILE]
//        [--answer LABEL | --dismiss]... [-c COMMAND | --press BUTTON | --set CONTROL VALUE]... PLUGIN [SCRIPT]
//
// --locale takes the locale from the environment (LANG, LC_ALL, ...) as a host does at its start: for
// everything (setlocale(LC_ALL, "")), as the C++ global locale, or for numbers alone (LC_NUMERIC).
// Without it the process keeps the "C" locale.
// --solver switches the character solver on (hsolver.h); --scene reads a scene description
// (hscenefile.h) before the plug-in is loaded; --press presses a button of a shown dialog and --set sets
// one of its controls (HResponder::setControl), each running the command the control carries. Results go to
// standard output (an array as its elements joined by one blank, nothing for a command without a result);
// errors go to standard error as "Error: ..." lines, and each failed command as a line naming it, its
// source ("-c" or the script's line) and why it failed (the last error it showed, else its status);
// a failed command's result, if it set one, is
// printed as a success's would be. A plug-in's start-up messages go to standard error too. Every command, action and script line runs even after
// one failed. The exit status is 0 when everything succeeded, 1 when reading the scene, loading, a command,
// an action or unloading failed, and 2 for a bad command line.
//
// The scene and the script must be regular files of at most 64 MiB (kMaxInputBytes); anything else (a
// pipe, a device such as /dev/zero, a larger file) is refused as unreadable before a byte is read.
//
// A standard stream closed at the start is given /dev/null, so that no file opened later takes its
// number. Answers that could not be written (a full disk, a pipe whose reader has gone: SIGPIPE is
// ignored, as hosts do) make the exit status 1, with the reason on standard error.
#include "sornapi/hhost.h"
#include "sornapi/hpluginloader.h"
#include "sornapi/hrecorder.h"
#include "sornapi/hresponder.h"
#include "sornapi/hscenefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const char* const kUsage =
    "usage: sorn [--api 6.5|6.0] [--solver] [--locale all|c++|numeric] [--scene FILE]\n"
    "            [--answer LABEL | --dismiss]... [-c COMMAND | --press BUTTON | --set CONTROL VALUE]... PLUGIN [SCRIPT]";

int usage(const std::string& problem)
{
    std::cerr << "sorn: " << problem << '\n' << kUsage << '\n';
    return 2;
}

bool blank(const std::string& line)
{
    return line.find_first_not_of(" \t\r") == std::string::npos;
}

std::size_t errorCount(HHost& host)
{
    std::size_t count = 0;
    for (const HRecordEntry& entry : host.record().entries())
        count += entry.kind == HRecordEntry::Kind::Error ? 1 : 0;
    return count;
}

// Why a command failed: the last error it showed (the plug-in's or the SDK's reason, naming the
// file), else its status ("Failure", "Not found"), which alone says little.
std::string failureReason(HHost& host, std::size_t errorsBefore, const HStatus& status)
{
    const std::vector<HRecordEntry>& entries = host.record().entries();
    std::size_t errors = errorCount(host);
    // A record cleared meanwhile (a new session) holds only the command's own errors.
    if (errors < errorsBefore) errorsBefore = 0;
    for (auto entry = entries.rbegin(); errors > errorsBefore && entry != entries.rend(); ++entry)
        if (entry->kind == HRecordEntry::Kind::Error) return entry->text;
    return status.errorString().asChar();
}

// Why the answers on standard output could not be written: the system's reason for the first write
// that failed; empty while none has.
std::string gOutputFailure;

void noteOutput(std::ostream& out)
{
    if (out.fail() && gOutputFailure.empty()) gOutputFailure = std::strerror(errno != 0 ? errno : EIO);
}

// Gives /dev/null to each of the standard streams that is closed, in order, so each takes its own
// number.
void fillClosedStreams()
{
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF)
        {
            const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
            if (null > fd)
            {
                dup2(null, fd);
                close(null);
            }
        }
}

// The locale from the environment, taken as the option names it; false for an unknown way.
bool takeLocale(const std::string& way)
{
    if (way == "all")
        std::setlocale(LC_ALL, "");
    else if (way == "numeric")
        std::setlocale(LC_NUMERIC, "");
    else if (way == "c++")
    {
        try
        {
            std::locale::global(std::locale(""));
        }
        catch (const std::exception&)
        {
            std::setlocale(LC_ALL, "");
        }
    }
    else
        return false;
    return true;
}

// Runs one command string and prints its result; false when it failed. A failed command's result,
// if it set one, is printed as well, and where it came from (where) and why it failed go to the
// error output, after the errors the command showed itself.
bool runCommand(HHost& host, const std::string& text, const std::string& where)
{
    HValue result;
    const std::size_t errorsBefore = errorCount(host);
    const HStatus status = host.execute(text, false, false, result);
    if (!status) result = host.failedResult();
    errno = 0;
    if (!result.isNone()) host.output() << result.joined() << '\n' << std::flush;
    noteOutput(host.output());
    if (!status)
        host.errorOutput() << "sorn: " << where << ": \"" << text << "\" failed ("
                           << failureReason(host, errorsBefore, status) << ")\n"
                           << std::flush;
    return static_cast<bool>(status);
}

struct Action
{
    enum class Kind
    {
        Command,
        Press,
        Set,
    };
    Kind kind;
    std::string text;
    std::string value;
};

bool runAction(HHost& host, const Action& action)
{
    switch (action.kind)
    {
    case Action::Kind::Command:
        return runCommand(host, action.text, "-c");
    case Action::Kind::Press:
        return static_cast<bool>(host.responder().press(action.text));
    case Action::Kind::Set:
        return static_cast<bool>(host.responder().setControl(action.text, action.value));
    }
    return false;
}

// The most a scene or script file may hold.
constexpr std::uint64_t kMaxInputBytes = std::uint64_t(64) << 20;

// The bytes of a regular file of at most kMaxInputBytes; false (with the reason) for anything else.
bool readFile(const std::string& path, std::string& text, std::string& reason)
{
    // opened without waiting for a writer, in case it is a pipe
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
    {
        reason = std::strerror(errno);
        return false;
    }
    struct stat info;
    bool ok = fstat(fd, &info) == 0;
    if (ok && !S_ISREG(info.st_mode))
    {
        reason = "not a regular file";
        ok = false;
    }
    else if (ok && std::uint64_t(info.st_size) > kMaxInputBytes)
    {
        reason = "larger than " + std::to_string(kMaxInputBytes >> 20) + " MiB";
        ok = false;
    }
    text.clear();
    // up to the size it had and one byte more, so that a file still growing is seen
    const std::size_t limit = ok ? std::size_t(info.st_size) + 1 : 0;
    if (ok) text.resize(limit);
    std::size_t done = 0;
    while (ok && done < limit)
    {
        const ssize_t got = read(fd, text.data() + done, limit - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) reason = std::strerror(errno);
        ok = got >= 0;
        if (got <= 0) break;
        done += std::size_t(got);
    }
    close(fd);
    if (ok && done == limit)
    {
        reason = "changed while it was read";
        ok = false;
    }
    text.resize(ok ? done : 0);
    return ok;
}

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
} // namespace

// Whether the answers reached standard output; false (said on standard error) when they did not.
bool finishOutput()
{
    errno = 0;
    std::cout.flush();
    noteOutput(std::cout);
    errno = 0;
    if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && gOutputFailure.empty())
        gOutputFailure = std::strerror(errno != 0 ? errno : EIO);
    if (gOutputFailure.empty()) return true;
    std::cerr << "sorn: the answers could not all be written to standard output (" << gOutputFailure << ")\n"
              << std::flush;
    return false;
}

int main(int argc, char** argv)
{
    fillClosedStreams();
    std::signal(SIGPIPE, SIG_IGN);
    gOutputFailure.clear();
    HHost& host = HHost::instance();
    std::vector<Action> actions;
    std::vector<std::string> positional;
    std::string scenePath;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "-h" || arg == "--help")
        {
            std::cout << kUsage << '\n';
            return 0;
        }
        if (arg == "--set")
        {
            if (i + 2 >= argc) return usage("--set needs a control and a value");
            actions.push_back({Action::Kind::Set, argv[i + 1], argv[i + 2]});
            i += 2;
        }
        else if (arg == "--api" || arg == "-c" || arg == "--answer" || arg == "--press" || arg == "--scene" ||
                 arg == "--locale")
        {
            if (!hasValue) return usage(arg + " needs a value");
            const std::string value = argv[++i];
            if (arg == "-c")
                actions.push_back({Action::Kind::Command, value, {}});
            else if (arg == "--press")
                actions.push_back({Action::Kind::Press, value, {}});
            else if (arg == "--scene")
            {
                if (!scenePath.empty()) return usage("give one --scene");
                scenePath = value;
            }
            else if (arg == "--answer")
                host.responder().queueAnswer(value);
            else if (arg == "--locale")
            {
                if (!takeLocale(value)) return usage("--locale takes all, c++ or numeric, not " + value);
            }
            else if (value == "6.5")
                host.setApiVersion(HHost::kApi65);
            else if (value == "6.0")
                host.setApiVersion(HHost::kApi60);
            else
                return usage("--api takes 6.5 or 6.0, not " + value);
        }
        else if (arg == "--dismiss")
            host.responder().queueDismiss();
        else if (arg == "--solver")
            host.setSolver(true);
        else if (arg.size() > 1 && arg[0] == '-')
            return usage("unknown option " + arg);
        else
            positional.push_back(arg);
    }
    if (positional.empty() || positional.size() > 2) return usage("name one plug-in and at most one script");

    // read before loading, so a missing script fails before the plug-in runs anything
    std::vector<std::string> lines;
    std::string reason;
    if (positional.size() == 2)
    {
        std::string text;
        if (!readFile(positional[1], text, reason))
            return usage("cannot read script " + positional[1] + ": " + reason);
        lines = splitLines(text);
    }
    if (!scenePath.empty())
    {
        std::string text;
        std::string error;
        if (!readFile(scenePath, text, reason))
            return usage("cannot read scene " + scenePath + ": " + reason);
        if (!HSceneFile::load(text, error))
        {
            std::cerr << "sorn: " << scenePath << ": " << error << '\n';
            return 1;
        }
    }

    HPluginLoader loader;
    std::string error;
    if (!loader.load(positional[0], error))
    {
        std::cerr << "sorn: " << error << '\n';
        return 1;
    }
    bool ok = true;
    for (const Action& action : actions)
        ok = runAction(host, action) && ok;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!blank(lines[i]))
            ok = runCommand(host, lines[i], positional[1] + ": line " + std::to_string(i + 1)) && ok;
    if (!loader.unload(error))
    {
        std::cerr << "sorn: " << error << '\n';
        ok = false;
    }
    if (!finishOutput()) ok = false;
    // Errors nobody could read still fail the run.
    std::cerr.flush();
    if (!std::cerr) ok = false;
    return ok ? 0 : 1;
}
