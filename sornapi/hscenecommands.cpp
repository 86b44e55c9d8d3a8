/*
 * Carries out the scene commands on a parsed call: each one checks its arguments, acts on the
 * host's scene and returns a status, with the error text prefixed by the command's name. Attribute
 * access is handed to the scene's plug lookup and then to HSceneFile. The file command picks an
 * access mode and a translator, checks that the two fit, and only then lets the translator run.
 * Checks come before changes where a command can, so a wrong name or flag leaves the scene as it
 * was.
 */
#include "sornapi/hscenecommands.h"

#include "sornapi/hfileobject.h"
#include "sornapi/hhost.h"
#include "sornapi/hscene.h"
#include "sornapi/hscenefile.h"

#include <cmath>
#include <memory>

namespace
{
// The message is taken by value, so a caller can build it from error itself, as deleteNodes does.
HStatus sceneFail(std::string& error, std::string message)
{
    error = std::move(message);
    return HStatus::kFailure;
}
} // namespace

HStatus HSceneCommands::getAttr(HHost& host, const HCall& call, HValue& result, std::string& error)
{
    HPlug plug;
    // Whichever step fails first has written error; the prefix is then added once for both.
    if (!host.scene().plugFromText(call.args[0], plug, error) || !HSceneFile::value(plug, result, error))
    {
        error = "getAttr: " + error;
        return HStatus::kFailure;
    }
    return HStatus::kSuccess;
}

HStatus HSceneCommands::setAttr(HHost& host, const HCall& call, HValue&, std::string& error)
{
    HPlug plug;
    const HFlagUse* type = call.flag("type");
    // Everything after the plug is a value. The call must hold at least the plug, since args[0] is
    // read without a check.
    const std::vector<std::string> values(call.args.begin() + 1, call.args.end());
    if (!host.scene().plugToSet(call.args[0], plug, error) ||
        !HSceneFile::setValues(plug, values, type ? type->args[0] : std::string(), error))
    {
        error = "setAttr: " + error;
        return HStatus::kFailure;
    }
    return HStatus::kSuccess;
}

HStatus HSceneCommands::deleteNodes(HHost& host, const HCall& call, HValue&, std::string& error)
{
    HScene& scene = host.scene();
    // Names become serials first and nothing is removed until all have resolved: deleting "a" and
    // an unknown "b" leaves "a" in place.
    std::vector<std::uint64_t> doomed;
    for (const std::string& name : call.args)
    {
        std::uint64_t serial = 0;
        HNodePath path;
        if (!scene.resolve(name, serial, path, error)) return sceneFail(error, "delete: " + error);
        doomed.push_back(serial);
    }
    // a node may already have gone with an earlier one's subtree
    scene.remove(doomed);
    return HStatus::kSuccess;
}

HStatus HSceneCommands::jointDisplayScale(HHost& host, const HCall& call, HValue& result, std::string& error)
{
    // A reference into the scene's settings, so the assignment at the end changes the scene
    // itself.
    double& scale = host.scene().settings().jointDisplayScale;
    if (call.mode == HCall::Mode::Query)
    {
        result = HValue::ofDouble(scale);
        return HStatus::kSuccess;
    }
    double value = 0.0;
    // Zero is accepted. A value that is no number, not finite or negative fails before the old
    // scale is touched.
    if (!HString::parseDouble(call.args[0], value) || !std::isfinite(value) || value < 0.0)
        return sceneFail(error, "jointDisplayScale: \"" + call.args[0] + "\" is no scale");
    scale = value;
    return HStatus::kSuccess;
}

HStatus HSceneCommands::listScene(HHost&, const HCall&, HValue& result, std::string&)
{
    std::string text = HSceneFile::listing();
    // a result is printed as a line of its own
    if (!text.empty() && text.back() == '\n') text.pop_back();
    result = HValue::ofString(text);
    return HStatus::kSuccess;
}

HStatus HSceneCommands::file(HHost& host, const HCall& call, HValue&, std::string& error)
{
    // The two arrays share one index, and reading modes come first: "i" is 1 and reads, "ea" is 2
    // and writes. Keep them in step when adding a mode.
    const char* const modes[] = {"o", "i", "ea", "es"};
    const HPxFileTranslator::AccessMode access[] = {
        HPxFileTranslator::kAccessOpen, HPxFileTranslator::kAccessImport, HPxFileTranslator::kAccessExport,
        HPxFileTranslator::kAccessExportSelected};
    // Handled before the mode flags are looked at, so those have no effect beside -new.
    if (call.flag("new"))
    {
        // a new, empty scene; the open one is thrown away without a question
        if (!call.args.empty()) return sceneFail(error, "file: -new takes no path");
        host.newScene();
        return HStatus::kSuccess;
    }
    if (call.args.size() != 1) return sceneFail(error, "file: give the path of the file");
    int chosen = -1;
    for (int i = 0; i < 4; ++i)
        if (call.flag(modes[i]))
        {
            // A second mode flag is an error, not an override.
            if (chosen >= 0) return sceneFail(error, "file: give one of -o, -i, -ea and -es");
            chosen = i;
        }
    if (chosen < 0) return sceneFail(error, "file: give one of -o, -i, -ea and -es");
    const bool reading = chosen < 2;
    const HFileObject target{HString(call.args[0])};

    std::unique_ptr<HPxFileTranslator> translator;
    const HTranslatorRegistration* entry = nullptr;
    if (const HFlagUse* type = call.flag("type"))
    {
        entry = host.translator(type->args[0]);
        if (!entry) return sceneFail(error, "file: there is no translator \"" + type->args[0] + "\"");
        translator = host.createTranslator(entry->name);
    }
    else
    {
        // the first that claims the file, else the first that might read it
        for (const HPxFileTranslator::FileKind wanted :
             {HPxFileTranslator::kFileIsMine, HPxFileTranslator::kFileMightBeMine})
        {
            // Each pass asks the translators in the order of translatorNames. A sure claim from a
            // later one beats a "might be" from an earlier one, because the weaker answer is only
            // accepted in the second pass. Every question goes to a fresh object, and one that is
            // not chosen is destroyed at once.
            for (const std::string& name : host.translatorNames())
            {
                std::unique_ptr<HPxFileTranslator> candidate = host.createTranslator(name);
                if (candidate && candidate->identifyFile(target, nullptr, 0) == wanted)
                {
                    entry = host.translator(name);
                    translator = std::move(candidate);
                    break;
                }
            }
            if (translator) break;
        }
        if (!translator) return sceneFail(error, "file: no translator knows \"" + call.args[0] + "\"");
    }
    // Only a translator named by -type can be null here; the search has already dropped those that
    // made no object.
    if (!translator) return sceneFail(error, "file: the translator \"" + entry->name + "\" made no object");
    if (reading ? !translator->haveReadMethod() : !translator->haveWriteMethod())
        return sceneFail(error,
                    "file: the translator \"" + entry->name + "\" cannot " + (reading ? "read" : "write"));
    const HFlagUse* given = call.flag("options");
    // Given options replace the registered defaults as a whole; the two are not merged.
    const HString options(given ? given->args[0] : entry->defaultOptions);
    // Copied because entry belongs to the host's registration and may be gone after the run, when
    // the error text still needs the name.
    const std::string name = entry->name;
    // Emptying waits until the translator is known and able to read, so a mistyped -o keeps the
    // open scene. A read that fails afterwards does not bring it back.
    if (chosen == 0) host.scene().clear();
    // the translator may run any command, even one that deregisters it: its object is ours
    const HStatus status = reading ? translator->reader(target, options, access[chosen])
                                   : translator->writer(target, options, access[chosen]);
    if (!status)
        error = "file: the translator \"" + name + "\" could not " + (reading ? "read \"" : "write \"") +
                call.args[0] + "\"";
    return status;
}
