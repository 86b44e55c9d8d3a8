// The script interpreter: any script runs against the host commands and a few plug-in commands that
// echo, run a command string, register and deregister commands, so that a script may change the
// command table in the middle of a statement. Any verdict is fine; a fault is not.
#include "sornapi/sornapi.h"
#include "fuzz/fuzzinput.h"

#include <sstream>

namespace
{
HObject gPlugin;

HHost& Host()
{
    return HHost::instance();
}

// fzEcho: its arguments joined by "|".
class Echo : public HPxCommand
{
public:
    static HPxCommand* creator() { return new Echo; }
    HStatus doIt(const HArgList& args) override
    {
        HString joined;
        for (unsigned i = 0; i < args.length(); ++i)
        {
            if (i > 0) joined += "|";
            joined += args.asString(i);
        }
        setResult(joined);
        return HStatus::kSuccess;
    }
};

// fzRun: runs each argument as a command string; its result is "ran".
class Run : public HPxCommand
{
public:
    static HPxCommand* creator() { return new Run; }
    HStatus doIt(const HArgList& args) override
    {
        setResult("ran");
        HStatus status = HStatus::kSuccess;
        for (unsigned i = 0; i < args.length() && status; ++i)
            status = HGlobal::executeCommand(args.asString(i));
        return status;
    }
};

// fzDeregister / fzRegister: take the named commands out of the table, or put them back as echoes.
class Deregister : public HPxCommand
{
public:
    static HPxCommand* creator() { return new Deregister; }
    HStatus doIt(const HArgList& args) override
    {
        for (unsigned i = 0; i < args.length(); ++i)
            Host().deregisterCommand(gPlugin, args.asString(i).str());
        return HStatus::kSuccess;
    }
};

class Register : public HPxCommand
{
public:
    static HPxCommand* creator() { return new Register; }
    HStatus doIt(const HArgList& args) override
    {
        for (unsigned i = 0; i < args.length(); ++i)
            Host().registerCommand(gPlugin, args.asString(i).str(), Echo::creator);
        return HStatus::kSuccess;
    }
};

const struct
{
    const char* name;
    HCommandCreator creator;
} kCommands[] = {{"fzEcho", Echo::creator},
                 {"fzRun", Run::creator},
                 {"fzDeregister", Deregister::creator},
                 {"fzRegister", Register::creator}};

std::ostringstream gOutput;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gPlugin = Host().addPlugin("fuzz plug-in");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string script(reinterpret_cast<const char*>(data), size);
    HHost& host = Host();
    host.resetSession();
    gOutput.str("");
    host.setOutput(&gOutput);
    host.setErrorOutput(&gOutput);
    for (const auto& command : kCommands)
        host.registerCommand(gPlugin, command.name, command.creator);
    HValue result;
    host.execute(script, false, false, result);
    // whatever the script registered or left goes, so every input starts from the same table
    for (const std::string& name : host.pluginCommandNames())
        host.deregisterCommand(gPlugin, name);
    host.resetSession();
    return 0;
}
