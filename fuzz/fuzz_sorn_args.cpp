// The sorn program's command line: argument lists from the input run through the program's own main
// (built into this target under another name) with the test plug-in, a script and a scene written
// from the input. Any exit status of the program's three is fine; a fault is not.
//
// The words "@plugin", "@script" and "@scene" stand for those files. Every other "/" becomes "_",
// and the program runs in the target's own folder, so the input names no file outside it.
#include "sornapi/hhost.h"
#include "fuzz/fuzzinput.h"

#include <dlfcn.h>
#include <unistd.h>

#include <iostream>
#include <sstream>

int sorn_main(int argc, char** argv);

namespace
{
std::string Script()
{
    return ryxfuzz::Sandbox() + "/script.sorn";
}
std::string Scene()
{
    return ryxfuzz::Sandbox() + "/scene.sorn";
}

std::ostringstream gOutput;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FUZZ_CHECK(chdir(ryxfuzz::Sandbox().c_str()) == 0);
    setenv("SORN_PLUG_IN_PATH", ryxfuzz::Sandbox().c_str(), 1);
    // loaded once for good: the program's own load and unload then neither map nor unmap it
    FUZZ_CHECK(dlopen(RYX_FUZZ_SORN_PLUGIN, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE) != nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ryxfuzz::Input in(data, size);
    ryxfuzz::WriteFile(Script(), in.Text());
    ryxfuzz::WriteFile(Scene(), in.Text());
    std::vector<std::string> args = {"sorn"};
    while (!in.Empty() && args.size() < 64)
    {
        std::string arg = in.Text(4000);
        if (arg == "@plugin")
            arg = RYX_FUZZ_SORN_PLUGIN;
        else if (arg == "@script")
            arg = Script();
        else if (arg == "@scene")
            arg = Scene();
        else
            for (char& c : arg)
                if (c == '/') c = '_';
        args.push_back(arg);
    }
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    HHost& host = HHost::instance();
    host.resetSession();
    host.setApiVersion(HHost::kApi65);
    gOutput.str("");
    host.setOutput(&gOutput);
    host.setErrorOutput(&gOutput);
    std::streambuf* out = std::cout.rdbuf(gOutput.rdbuf());
    std::streambuf* err = std::cerr.rdbuf(gOutput.rdbuf());
    const int status = sorn_main(int(args.size()), argv.data());
    std::cout.rdbuf(out);
    std::cerr.rdbuf(err);
    FUZZ_CHECK(status >= 0 && status <= 2);
    host.resetSession();
    host.setApiVersion(HHost::kApi65);
    return 0;
}
