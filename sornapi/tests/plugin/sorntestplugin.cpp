// A small plug-in for the host's own tests: one file translator and a few commands that show what the
// host hands a command and what it does with the results. Built in variants by compile definitions:
// SORN_TEST_API_VERSION sets HApiVersion; SORN_TEST_LEAVE_COMMAND keeps one command registered at unload.
#include "sornapi/hfnplugin.h"
#include "sornapi/hglobal.h"

#ifndef SORN_TEST_API_VERSION
#define SORN_TEST_API_VERSION "650"
#endif

namespace
{
// sornTestEcho: its arguments joined by "|".
class EchoCommand : public HPxCommand
{
public:
    static HPxCommand* creator() { return new EchoCommand; }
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

// sornTestCount: the number of its arguments.
class CountCommand : public HPxCommand
{
public:
    static HPxCommand* creator() { return new CountCommand; }
    HStatus doIt(const HArgList& args) override
    {
        setResult(static_cast<int>(args.length()));
        return HStatus::kSuccess;
    }
};

// sornTestScale: each argument read as a double and multiplied by 30; fails on text that is no number.
class ScaleCommand : public HPxCommand
{
public:
    static HPxCommand* creator() { return new ScaleCommand; }
    HStatus doIt(const HArgList& args) override
    {
        HDoubleArray scaled;
        for (unsigned i = 0; i < args.length(); ++i)
        {
            HStatus status;
            const double value = args.asDouble(i, &status);
            if (!status)
            {
                displayError(HString("sornTestScale: ") + args.asString(i) + " is no number");
                return status;
            }
            scaled.append(value * 30.0);
        }
        setResult(scaled);
        return HStatus::kSuccess;
    }
};

// sornTestFail: shows an error and returns not-found.
class FailCommand : public HPxCommand
{
public:
    static HPxCommand* creator() { return new FailCommand; }
    HStatus doIt(const HArgList&) override
    {
        displayError("sornTestFail was asked to fail");
        return HStatus::kNotFound;
    }
};

// sornTestRun: runs its one argument as a command string; the result's texts joined by ",".
class RunCommand : public HPxCommand
{
public:
    static HPxCommand* creator() { return new RunCommand; }
    HStatus doIt(const HArgList& args) override
    {
        if (args.length() != 1)
        {
            displayError("Use syntax: sornTestRun command");
            return HStatus::kFailure;
        }
        HStringArray result;
        HStatus status = HGlobal::executeCommand(args.asString(0), result);
        HString joined;
        for (unsigned i = 0; i < result.length(); ++i)
        {
            if (i > 0) joined += ",";
            joined += result[i];
        }
        setResult(joined);
        return status;
    }
};

// Reads a file by running sornTestEcho on it, as a translator that leaves the work to a command.
class Translator : public HPxFileTranslator
{
public:
    static HPxFileTranslator* creator() { return new Translator; }
    HStatus reader(const HFileObject& file, const HString&, AccessMode) override
    {
        return HGlobal::executeCommand(HString("sornTestEcho read \"") + file.fullName() + "\"");
    }
    bool haveReadMethod() const override { return true; }
    HString defaultExtension() const override { return "stp"; }
    FileKind identifyFile(const HFileObject& file, const char*, short) const override
    {
        return file.name().str().ends_with(".stp") ? kFileIsMine : kFileNotMine;
    }
};

struct Entry
{
    const char* name;
    HCommandCreator creator;
};
const Entry kCommands[] = {
    {"sornTestEcho", EchoCommand::creator},   {"sornTestCount", CountCommand::creator},
    {"sornTestScale", ScaleCommand::creator}, {"sornTestFail", FailCommand::creator},
    {"sornTestRun", RunCommand::creator},
};
} // namespace

extern "C" HPLUGIN_EXPORT const char HApiVersion[] = SORN_TEST_API_VERSION;

extern "C" HPLUGIN_EXPORT HStatus initializePlugin(HObject object)
{
    HFnPlugin plugin(object, "Sorn tests", "1.0", "6.5");
    HStatus status = plugin.registerFileTranslator("SornTest", "", Translator::creator);
    if (!status)
    {
        status.perror("registerFileTranslator");
        return status;
    }
    for (const Entry& entry : kCommands)
        plugin.registerCommand(entry.name, entry.creator);
    return status;
}

extern "C" HPLUGIN_EXPORT HStatus uninitializePlugin(HObject object)
{
    HFnPlugin plugin(object);
    HStatus status = plugin.deregisterFileTranslator("SornTest");
    if (!status)
    {
        status.perror("deregisterFileTranslator");
        return status;
    }
    for (const Entry& entry : kCommands)
    {
#ifdef SORN_TEST_LEAVE_COMMAND
        if (HString(entry.name) == "sornTestEcho") continue;
#endif
        plugin.deregisterCommand(entry.name);
    }
    return status;
}
