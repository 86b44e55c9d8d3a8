// A session of the stand-in host as a user runs it: sorn with one build of the plug-in, in a folder
// of its own (the plug-in folder "plugins" holding the build, a home, a fresh log), on a scene file
// and a list of commands; how it ended and what it said.
#pragma once

#include "plugin/ryxsornuserparams.h"
#include "plugin/tests/yryxsweep.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

struct SornSessionOutcome
{
    int status = -1; // the exit status, 128 and the signal for a session killed; -1 when it did not run
    std::string out;
    std::string err;
    std::string log; // the plug-in's log
};

// Runs sorn of the build in the folder with the scene file (none when empty) and the commands; the
// plug-in's settings file holds the settings given (none when empty); with solver, the character
// solver is on.
inline SornSessionOutcome RunSornSession(int build, const std::string& folder, const std::string& scene,
                                     const std::vector<std::string>& commands, const std::string& settings = "",
                                     bool solver = false)
{
    const std::string plugins = folder + "/plugins";
    std::filesystem::remove_all(plugins);
    std::filesystem::create_directories(plugins);
    if (!settings.empty()) ryxsweep::WriteBytes(plugins + "/" + RyxSornUserParams::GetRegistryPath().ToChars(), settings);
    std::filesystem::create_directories(folder + "/home");
    const ryxsweep::PluginBuild& plugin = ryxsweep::PluginBuildOf(build);
    if (symlink(plugin.module, (plugins + "/ryxsorn" + std::to_string(build) + ".so").c_str()) != 0)
        return {};
    std::vector<std::string> words = {RYX_SORN_PROGRAM, "--api", plugin.api};
    if (solver) words.push_back("--solver");
    if (!scene.empty())
    {
        words.push_back("--scene");
        words.push_back(scene);
    }
    for (const std::string& command : commands)
    {
        words.push_back("-c");
        words.push_back(command);
    }
    words.push_back(plugin.module);
    const std::string outPath = folder + "/out.txt", errPath = folder + "/err.txt";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
    {
        const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (null < 0 || out < 0 || err < 0 || dup2(null, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(120);
        setenv("SORN_PLUG_IN_PATH", plugins.c_str(), 1);
        setenv("HOME", (folder + "/home").c_str(), 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        if (chdir(folder.c_str()) != 0) _exit(123);
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        execv(RYX_SORN_PROGRAM, argv.data());
        _exit(124);
    }
    SornSessionOutcome run;
    int status = 0;
    while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    run.status = child < 0 ? -1 : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    run.out = ryxsweep::ReadBytes(outPath);
    run.err = ryxsweep::ReadBytes(errPath);
    run.log = ryxsweep::ReadBytes(plugins + "/ryxsornlog.txt");
    return run;
}
