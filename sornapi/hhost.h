// HHost: the one host state that the sorn program and every plug-in it loads share through
// libsornapi.so: loaded plug-ins, registered commands and translators, the interpreter with its
// variables, the scene, the UI model, the responder, the record, and the output and error streams.
//
// The stand-in's choices: the host offers API 6.5 (650) unless set to 6.0 (600); command echo is off
// at start; commands may nest (a plug-in command running commands) at most 64 deep, deeper is an error;
// an exception escaping a plug-in command is caught and fails that command. Like the host's main
// thread, it is used from one thread only.
#pragma once

#include "sornapi/hobject.h"
#include "sornapi/hpxcommand.h"
#include "sornapi/hpxfiletranslator.h"
#include "sornapi/hstatus.h"
#include "sornapi/hvalue.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct HCall;
class HInterpreter;
class HRecorder;
class HResponder;
class HScene;
class HUiModel;

struct HCommandRegistration
{
    std::string name;
    HCommandCreator creator = nullptr;
    std::uint64_t owner = 0; // the plug-in's serial
};

struct HTranslatorRegistration
{
    std::string name;
    std::string pixmapName;
    std::string optionsScriptName;
    std::string defaultOptions;
    bool requiresFullScripting = false;
    HTranslatorCreator creator = nullptr;
    std::uint64_t owner = 0;
};

struct HPluginRecord
{
    std::uint64_t serial = 0;
    std::string path;
    std::string vendor = "Unknown";
    std::string version = "Unknown";
    std::string apiVersion = "Any";
};

class HHost
{
public:
    static constexpr int kApi65 = 650;
    static constexpr int kApi60 = 600;
    static constexpr int kMaxNesting = 64;

    static HHost& instance();
    HHost(const HHost&) = delete;
    HHost& operator=(const HHost&) = delete;
    ~HHost();

    // Back to a fresh session: a new scene (holding only its default shader list), UI, variables,
    // record, queued answers, echo, solver, the image formats tests added, and streams. Loaded plug-ins
    // and their registrations stay.
    void resetSession();
    // A new, empty scene: the old one goes. Asked for by a command from outside (not one a running
    // command ran, whose caller may still read what it ran), the record of the commands before it,
    // which belonged to the old scene, goes too.
    void newScene();

    std::ostream& output() { return *mOutput; }
    std::ostream& errorOutput() { return *mErrorOutput; }
    void setOutput(std::ostream* stream);
    void setErrorOutput(std::ostream* stream);
    // Writes "Error: <message>" as a line to the error output and records the message.
    void showError(const std::string& message);
    // The same with "Warning: ".
    void showWarning(const std::string& message);

    int apiVersion() const { return mApiVersion; }
    void setApiVersion(int version) { mApiVersion = version; }
    bool echo() const { return mEcho; }
    void setEcho(bool on) { mEcho = on; }
    // The host's own windows and preferences as the import's commands see them: batch mode (off),
    // the attribute editor's and channel box's visibility (on) and the integer option variables
    // (an unset one reads 0). A new session restores them.
    struct Preferences
    {
        bool batch = false;
        bool attributeEditorVisible = true;
        bool channelBoxVisible = true;
        std::map<std::string, int> optionVars;
    };
    Preferences& preferences() { return mPreferences; }
    // The character solver (hsolver.h); off at start and in every new session.
    bool solver() const { return mSolver; }
    void setSolver(bool on) { mSolver = on; }

    // Runs a command string from outside the interpreter: records it, echoes it to the output when
    // asked or when echo is on, and runs it. Errors of the interpreter are shown on the error output.
    // A command that runs out of memory fails saying so; one run by a running command (a plug-in's
    // executeCommand) throws std::bad_alloc to that command instead.
    HStatus execute(const std::string& text, bool echo, bool undo, HValue& result);
    // The result a plug-in command set before it failed, in the last command string run from
    // outside (none when nothing failed or the command set none).
    const HValue& failedResult() const { return mFailedResult; }
    // The commands running, the innermost included (0 outside any).
    int depth() const { return mDepth; }
    void setFailedResult(const HValue& value) { mFailedResult = value; }
    // Adds a statement the interpreter is about to run to the record entry of the command being run
    // from outside (nothing outside such a command).
    void recordCall(const HCall& call);

    HObject addPlugin(const std::string& path);
    // Forgets the plug-in and removes what it left registered; returns the names removed.
    std::vector<std::string> removePlugin(const HObject& plugin);
    HPluginRecord* plugin(const HObject& plugin);

    HStatus registerCommand(const HObject& owner, const std::string& name, HCommandCreator creator);
    HStatus deregisterCommand(const HObject& owner, const std::string& name);
    HStatus registerTranslator(const HObject& owner, HTranslatorRegistration entry);
    HStatus deregisterTranslator(const HObject& owner, const std::string& name);
    const HCommandRegistration* pluginCommand(const std::string& name) const;
    const HTranslatorRegistration* translator(const std::string& name) const;
    // The loaded plug-in of the serial (a registration's owner); null when none is loaded.
    const HPluginRecord* pluginRecord(std::uint64_t serial) const;
    std::vector<std::string> pluginCommandNames() const;
    std::vector<std::string> translatorNames() const;
    // A translator object made by its registered creator; null when none is registered by that name.
    std::unique_ptr<HPxFileTranslator> createTranslator(const std::string& name) const;
    // True for host commands and registered plug-in commands.
    bool commandExists(const std::string& name) const;

    HInterpreter& interpreter() { return *mInterpreter; }
    HScene& scene() { return *mScene; }
    HUiModel& ui() { return *mUi; }
    HResponder& responder() { return *mResponder; }
    HRecorder& record() { return *mRecord; }

private:
    HHost();
    HStatus executeRecorded(const std::string& text, bool echo, bool undo, HValue& result);

    std::unique_ptr<HInterpreter> mInterpreter;
    std::unique_ptr<HScene> mScene;
    std::unique_ptr<HUiModel> mUi;
    std::unique_ptr<HResponder> mResponder;
    std::unique_ptr<HRecorder> mRecord;
    std::ostream* mOutput;
    std::ostream* mErrorOutput;
    int mApiVersion = kApi65;
    bool mEcho = false;
    bool mSolver = false;
    Preferences mPreferences;
    int mDepth = 0;
    HValue mFailedResult;
    std::vector<std::size_t> mOpenEntries; // the record entries of the commands running, innermost last
    std::uint64_t mNextSerial = 1;
    std::map<std::uint64_t, HPluginRecord> mPlugins;
    std::map<std::string, HCommandRegistration> mCommands;
    std::vector<HTranslatorRegistration> mTranslators;
};
