/*
 * Holds the session state behind one HHost object and runs command strings against it. A command
 * goes from execute, which deals with running out of memory, to executeRecorded, which opens a
 * record entry, tracks the nesting and calls the interpreter. mDepth and mOpenEntries describe the
 * commands now running and must rise and fall together. Plug-ins are known by serial, and each
 * command or translator registration carries its owner's serial, which is what lets removePlugin
 * find them.
 */
#include "sornapi/hhost.h"

#include "sornapi/himage.h"
#include "sornapi/hinterpreter.h"
#include "sornapi/hrecorder.h"
#include "sornapi/hresponder.h"
#include "sornapi/hscene.h"
#include "sornapi/huimodel.h"

#include <algorithm>
#include <iostream>
#include <new>

HHost& HHost::instance()
{
    static HHost host;
    return host;
}

HScene& hostScene()
{
    return HHost::instance().scene();
}

// Members are built in the order the class declares them, so the interpreter and the responder
// receive a reference to a host that is only partly built. Their constructors must not use members
// that come later.
HHost::HHost()
    : mInterpreter(std::make_unique<HInterpreter>(*this)), mScene(std::make_unique<HScene>()),
      mUi(std::make_unique<HUiModel>()), mResponder(std::make_unique<HResponder>(*this)),
      mRecord(std::make_unique<HRecorder>()), mOutput(&std::cout), mErrorOutput(&std::cerr)
{
}

// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs their full definitions.
HHost::~HHost() = default;

// The API version and the serial counter are left alone too, so a plug-in loaded later cannot get
// the serial of one still loaded.
void HHost::resetSession()
{
    mInterpreter->clearVariables();
    mScene->clear();
    mUi->clear();
    mResponder->clear();
    mRecord->clear();
    mEcho = false;
    mSolver = false;
    mPreferences = Preferences();
    HImage::forgetFormats();
    mOutput = &std::cout;
    mErrorOutput = &std::cerr;
}

void HHost::newScene()
{
    mScene->clear();
    // Exactly one open entry means the outermost command is asking. With two or more, an outer
    // command is still running; with none, no command is, and the record stays as it was.
    if (mOpenEntries.size() == 1) mRecord->forgetBefore(mOpenEntries.front());
}

void HHost::setOutput(std::ostream* stream)
{
    // The stream is not owned: it must outlive its use here, until another is set or the session
    // is reset. Null goes back to the standard output.
    mOutput = stream ? stream : &std::cout;
}

void HHost::setErrorOutput(std::ostream* stream)
{
    mErrorOutput = stream ? stream : &std::cerr;
}

void HHost::showError(const std::string& message)
{
    *mErrorOutput << "Error: " << message << '\n' << std::flush;
    // Recorded after the line is written, so the message is already out if recording it runs out
    // of memory.
    mRecord->addError(message);
}

void HHost::showWarning(const std::string& message)
{
    *mErrorOutput << "Warning: " << message << '\n' << std::flush;
    mRecord->addWarning(message);
}

HStatus HHost::execute(const std::string& text, bool echo, bool undo, HValue& result)
{
    result = HValue();
    // A command that runs out of memory fails with that reason, and the session goes on.
    try
    {
        return executeRecorded(text, echo, undo, result);
    }
    catch (const std::bad_alloc&)
    {
        result = HValue();
        // A command run by a running command (a plug-in's) hands the failure to it, as any host call
        // that finds no memory does: that command knows what it had done and puts it back.
        if (mDepth > 0) throw;
        // Building and recording this message needs memory as well, so the fallback writes a fixed
        // text and records nothing.
        try
        {
            showError("Not enough memory to run \"" + text + "\"");
        }
        catch (const std::bad_alloc&)
        {
            *mErrorOutput << "Error: Not enough memory to run the command\n" << std::flush;
        }
        return HStatus::kFailure;
    }
}

HStatus HHost::executeRecorded(const std::string& text, bool echo, bool undo, HValue& result)
{
    // The entry is made before the nesting check, so a command refused for its depth is still
    // recorded, as failed.
    const std::size_t entry = mRecord->addCommand(text, echo, undo);
    // Failed until it ends: a command that runs out of memory leaves by an exception.
    mRecord->setStatus(entry, HStatus::kFailure);
    if (echo || mEcho) *mOutput << text << '\n' << std::flush;

    HStatus status = HStatus::kFailure;
    std::string error;
    // Cleared only by an outermost command; a nested one must not wipe a result that was set
    // earlier in the same run.
    if (mDepth == 0) mFailedResult = HValue();
    // mDepth does not yet count this command: at 63 it still runs, as the 64th, and at 64 it is
    // refused.
    if (mDepth >= kMaxNesting)
        error = "commands nested more than " + std::to_string(kMaxNesting) + " deep";
    else
    {
        // Pushed before the guard exists: if the push throws, no destructor runs, so nothing is
        // popped and mDepth is unchanged.
        mOpenEntries.push_back(entry);
        // The nesting is unwound by any road out of the command.
        struct Nesting
        {
            HHost& host;
            explicit Nesting(HHost& running) : host(running) { ++host.mDepth; }
            ~Nesting()
            {
                host.mOpenEntries.pop_back();
                --host.mDepth;
            }
        } nesting(*this);
        status = mInterpreter->run(text, result, error);
    }
    if (!error.empty()) showError(error);
    // A failed command hands no value back, even if the interpreter had set one.
    if (!status) result = HValue();
    mRecord->setStatus(entry, status.statusCode());
    return status;
}

void HHost::recordCall(const HCall& call)
{
    // The call goes to the innermost running command's entry.
    if (!mOpenEntries.empty()) mRecord->addCall(mOpenEntries.back(), HRecordedCall{call.verb, call.words});
}

HObject HHost::addPlugin(const std::string& path)
{
    HPluginRecord record;
    // Serials start at 1, so the default owner of 0 in a registration matches no plug-in.
    record.serial = mNextSerial++;
    record.path = path;
    mPlugins[record.serial] = record;
    return HObject(HFn::kPluginObject, record.serial);
}

// Returns command names first, in name order, then translator names in the order they were
// registered. An unknown plug-in gives an empty list.
std::vector<std::string> HHost::removePlugin(const HObject& plugin)
{
    std::vector<std::string> removed;
    if (!this->plugin(plugin)) return removed;
    const std::uint64_t owner = plugin.serial();
    for (auto at = mCommands.begin(); at != mCommands.end();)
    {
        if (at->second.owner == owner)
        {
            removed.push_back(at->first);
            at = mCommands.erase(at);
        }
        else
            ++at;
    }
    // Names are collected before erase_if, which destroys the entries that hold them.
    for (const HTranslatorRegistration& entry : mTranslators)
        if (entry.owner == owner) removed.push_back(entry.name);
    std::erase_if(mTranslators, [&](const HTranslatorRegistration& entry) { return entry.owner == owner; });
    mPlugins.erase(owner);
    return removed;
}

HPluginRecord* HHost::plugin(const HObject& plugin)
{
    // The kind is checked as well as the number, so another kind of object with an equal serial is
    // not taken for a plug-in.
    if (!plugin.hasFn(HFn::kPluginObject)) return nullptr;
    auto found = mPlugins.find(plugin.serial());
    return found == mPlugins.end() ? nullptr : &found->second;
}

HStatus HHost::registerCommand(const HObject& owner, const std::string& name, HCommandCreator creator)
{
    // commandExists covers host commands too, so a plug-in can neither replace one nor register a
    // name twice; the assignment below therefore adds a new entry.
    if (!plugin(owner) || !creator || !HUiModel::validName(name) || commandExists(name))
        return HStatus::kFailure;
    mCommands[name] = HCommandRegistration{name, creator, owner.serial()};
    return HStatus::kSuccess;
}

HStatus HHost::deregisterCommand(const HObject& owner, const std::string& name)
{
    auto found = mCommands.find(name);
    // Only the owner may remove a command; another loaded plug-in gets a failure.
    if (!plugin(owner) || found == mCommands.end() || found->second.owner != owner.serial())
        return HStatus::kFailure;
    mCommands.erase(found);
    return HStatus::kSuccess;
}

HStatus HHost::registerTranslator(const HObject& owner, HTranslatorRegistration entry)
{
    if (!plugin(owner) || !entry.creator || entry.name.empty() || translator(entry.name))
        return HStatus::kFailure;
    // Whatever owner the caller filled in is overwritten, as removal relies on this field.
    entry.owner = owner.serial();
    mTranslators.push_back(std::move(entry));
    return HStatus::kSuccess;
}

HStatus HHost::deregisterTranslator(const HObject& owner, const std::string& name)
{
    auto found = std::find_if(mTranslators.begin(), mTranslators.end(),
                              [&](const HTranslatorRegistration& entry) { return entry.name == name; });
    if (!plugin(owner) || found == mTranslators.end() || found->owner != owner.serial())
        return HStatus::kFailure;
    mTranslators.erase(found);
    return HStatus::kSuccess;
}

const HPluginRecord* HHost::pluginRecord(std::uint64_t serial) const
{
    const auto found = mPlugins.find(serial);
    return found == mPlugins.end() ? nullptr : &found->second;
}

const HCommandRegistration* HHost::pluginCommand(const std::string& name) const
{
    auto found = mCommands.find(name);
    return found == mCommands.end() ? nullptr : &found->second;
}

// The pointer leads into a vector, so registering or removing a translator can invalidate it;
// don't keep it across such calls.
const HTranslatorRegistration* HHost::translator(const std::string& name) const
{
    for (const HTranslatorRegistration& entry : mTranslators)
        if (entry.name == name) return &entry;
    return nullptr;
}

std::vector<std::string> HHost::pluginCommandNames() const
{
    std::vector<std::string> names;
    for (const auto& [name, entry] : mCommands)
        names.push_back(name);
    return names;
}

std::vector<std::string> HHost::translatorNames() const
{
    std::vector<std::string> names;
    for (const HTranslatorRegistration& entry : mTranslators)
        names.push_back(entry.name);
    return names;
}

std::unique_ptr<HPxFileTranslator> HHost::createTranslator(const std::string& name) const
{
    const HTranslatorRegistration* entry = translator(name);
    // The caller owns the new object. A registered creator is not null, because registerTranslator
    // refuses a null one.
    return std::unique_ptr<HPxFileTranslator>(entry ? entry->creator() : nullptr);
}

bool HHost::commandExists(const std::string& name) const
{
    return HInterpreter::isHostCommand(name) || pluginCommand(name) != nullptr;
}
