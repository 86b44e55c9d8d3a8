/*
 * Defines the host's built-in commands: one table gives each verb its flags, argument limits and
 * handler, and the user interface handlers are written here as well. HBuiltins::find looks a verb
 * up, and the handler it leads to receives the parsed call. Handlers index arguments and flag
 * values directly, so the limits and value types in the table must have been enforced before they
 * run. The control commands share one template that checks the flags first and then changes the
 * HUiModel, whose current parent and current radio collection decide where the next control
 * belongs.
 */
#include "sornapi/hbuiltins.h"

#include "sornapi/hdeformcommands.h"
#include "sornapi/hhost.h"
#include "sornapi/hnodecommands.h"
#include "sornapi/hrecorder.h"
#include "sornapi/hresponder.h"
#include "sornapi/hscenecommands.h"
#include "sornapi/hsolver.h"
#include "sornapi/hstring.h"
#include "sornapi/huimodel.h"

#include <algorithm>
#include <map>

namespace
{
// The modes a flag may be used in, shortened to keep the table rows readable. They are bits and
// combine, as in C | E | Q.
constexpr unsigned C = HFlagDef::kCreate;
constexpr unsigned E = HFlagDef::kEdit;
constexpr unsigned Q = HFlagDef::kQuery;

// The text a confirm dialog gives back when it was closed without a button.
const char* const kDismissed = "dismiss";

// This helper and the two after it drop the parser's status, so a caller cannot tell unreadable
// text from a real false or 0. They suit flag values whose type was already checked against the
// table.
bool asBool(const std::string& text)
{
    bool value = false;
    HString::parseBool(text, value);
    return value;
}

int asInt(const std::string& text)
{
    int value = 0;
    HString::parseInt(text, value);
    return value;
}

double asDouble(const std::string& text)
{
    double value = 0.0;
    HString::parseDouble(text, value);
    return value;
}

// Sets the error text and yields the failure status in one expression, so that a handler can leave
// with a single return.
HStatus fail(std::string& error, std::string message)
{
    error = std::move(message);
    return HStatus::kFailure;
}

// Checks what could make flags fail on a control (or on a fresh one of that kind), before anything changes.
bool checkFlags(HHost& host, const HUiControl& target, const HCall& call, std::string& error)
{
    if (target.kind == HUiKind::TextScrollList)
    {
        // Items appended by the same call count too, wherever they stand among the flags, because
        // applyFlags sets the selection only after all appends. On a new list, two append flags
        // and sii 2 pass, since 0 + 2 = 2, while sii 3 is refused.
        int count = static_cast<int>(target.items.size());
        for (const HFlagUse& use : call.flags)
            if (use.name == "append") ++count;
        // Indices are 1-based, so the valid range is 1 to count, and on an empty list every index
        // is refused.
        for (const HFlagUse& use : call.flags)
            if (use.name == "sii" && (asInt(use.args[0]) < 1 || asInt(use.args[0]) > count))
            {
                error = call.verb + ": item " + use.args[0] + " is not among the " + std::to_string(count) +
                        " items";
                return false;
            }
    }
    if (const HFlagUse* select = call.flag("select"))
    {
        const HUiControl* button = host.ui().find(select->args[0]);
        // The name must belong to a radio button that joined this very collection. applyFlags
        // looks the same name up again and uses the result without a test, so it depends on this
        // check.
        if (!button || button->kind != HUiKind::RadioButton || button->collection != target.id)
        {
            error = call.verb + ": \"" + select->args[0] + "\" is no radio button of \"" + target.name + "\"";
            return false;
        }
    }
    return true;
}

// Must run only after checkFlags has accepted the same call. Flags are applied in the order
// written, so when a single-value flag is repeated the last one stays; the list indices are
// gathered along the way and applied at the end.
void applyFlags(HHost& host, HUiControl& target, const HCall& call)
{
    HUiModel& ui = host.ui();
    std::vector<int> indices;
    for (const HFlagUse& use : call.flags)
    {
        const std::string& name = use.name;
        // The parent was settled by controlCommand when the control was created. Without this skip
        // the flag would end up among the kept attributes below.
        if (name == "p") continue;
        // The flag v is a number on a float field and a check state on other kinds, so the branch
        // for float fields has to come before the general one.
        if (name == "t")
            target.title = use.args[0];
        else if (name == "label")
            target.label = use.args[0];
        else if (name == "tx")
            target.text = use.args[0];
        else if (name == "v" && target.kind == HUiKind::FloatField)
            target.number = asDouble(use.args[0]);
        else if (name == "v")
            target.checked = asBool(use.args[0]);
        else if (name == "en")
            target.enabled = asBool(use.args[0]);
        else if (name == "vis")
            target.visible = asBool(use.args[0]);
        else if (name == "c")
            target.command = use.args[0];
        else if (name == "cc")
            target.changeCommand = use.args[0];
        else if (name == "append")
            target.items.push_back(use.args[0]);
        else if (name == "allowMultiSelection")
            target.multiSelect = asBool(use.args[0]);
        else if (name == "sii")
            indices.push_back(asInt(use.args[0]));
        else if (name == "select")
        {
            // Clears the other buttons of the collection before checking the chosen one, so that
            // one button at most stays on. Only the children of the button's own parent are
            // visited, and buttons of another collection in the same layout keep their state.
            HUiControl* button = ui.find(use.args[0]);
            for (int sibling : ui.control(button->parent)->children)
            {
                HUiControl* other = ui.control(sibling);
                if (other->kind == HUiKind::RadioButton && other->collection == target.id)
                    other->checked = false;
            }
            // Comes after the loop, because the chosen button is one of its parent's children and
            // was cleared there too.
            button->checked = true;
        }
        else
        {
            // A flag with no field of its own is kept as text under its name. Repeated uses add to
            // the same list, so two columnAttach flags of three values each leave six strings in a
            // row.
            auto& kept = target.attributes[name];
            kept.insert(kept.end(), use.args.begin(), use.args.end());
        }
    }
    // A call without sii leaves the earlier selection as it was.
    if (indices.empty()) return;
    // A single-selection list keeps just the last index given: sii 1 followed by sii 3 selects 3.
    // The allowMultiSelection flag has already been applied by now, so its place in the call does
    // not matter.
    if (!target.multiSelect)
        target.selection = {indices.back()};
    else
    {
        // On a multi-selection list the new indices join the old ones instead of replacing them.
        // With 2 and 4 selected, adding 4 and 1 gives 1, 2, 4.
        target.selection.insert(target.selection.end(), indices.begin(), indices.end());
        // The sort is needed for more than order: std::unique drops only neighbouring duplicates.
        std::sort(target.selection.begin(), target.selection.end());
        target.selection.erase(std::unique(target.selection.begin(), target.selection.end()),
                               target.selection.end());
    }
}

// Answers one query flag from the control's fields. A name not handled here gives an empty HValue
// and no error, so a flag newly marked with Q in the table also needs a line here.
HValue queryFlag(const HUiControl& target, const std::string& name)
{
    if (name == "t") return HValue::ofString(target.title);
    if (name == "label") return HValue::ofString(target.label);
    // As in applyFlags, the float field has to be tested before the general v, or the query would
    // return the check state.
    if (name == "v" && target.kind == HUiKind::FloatField) return HValue::ofDouble(target.number);
    if (name == "v" || name == "sl") return HValue::ofInt(target.checked ? 1 : 0);
    if (name == "en") return HValue::ofInt(target.enabled ? 1 : 0);
    if (name == "vis") return HValue::ofInt(target.visible ? 1 : 0);
    if (name == "sii") return HValue::ofInts(target.selection);
    return HValue();
}

// The window, layout and control commands: create, edit or query one control of kind K.
template <HUiKind K>
HStatus controlCommand(HHost& host, const HCall& call, HValue& result, std::string& error)
{
    HUiModel& ui = host.ui();
    const std::string kind = HUiModel::kindName(K);
    // Edit and query both work on an existing control, named by the first argument.
    if (call.mode != HCall::Mode::Create)
    {
        HUiControl* target = ui.find(call.args[0]);
        // The kind has to match as well as the name, so checkBox cannot edit a button that happens
        // to bear the given name.
        if (!target || target->kind != K)
            return fail(error, kind + ": there is no " + kind + " \"" + call.args[0] + "\"");
        if (call.mode == HCall::Mode::Query)
        {
            // Only the first flag is answered, and it is read without a test, so a query has to
            // arrive with at least one flag.
            result = queryFlag(*target, call.flags.front().name);
            return HStatus::kSuccess;
        }
        // Checking everything before applying anything means that a refused edit leaves the
        // control as it was.
        if (!checkFlags(host, *target, call, error)) return HStatus::kFailure;
        applyFlags(host, *target, call);
        return HStatus::kSuccess;
    }

    // -1 stands for no parent, which is what a window is created with.
    int parent = -1;
    if (K != HUiKind::Window)
    {
        // The current parent is the default; a p flag overrides it for this one control, provided
        // that it names a window or layout.
        parent = ui.currentParent();
        if (const HFlagUse* given = call.flag("p"))
        {
            const HUiControl* container = ui.find(given->args[0]);
            if (!container || !container->isContainer())
                return fail(error, kind + ": there is no window or layout \"" + given->args[0] + "\"");
            parent = container->id;
        }
    }
    // The control does not exist yet, so the flags are checked against a blank one of the same
    // kind. That way a bad flag fails before ui.create and leaves no half-made control behind.
    HUiControl fresh;
    fresh.kind = K;
    if (!checkFlags(host, fresh, call, error)) return HStatus::kFailure;
    // Without an argument the name is passed as empty text. A negative id means that create
    // refused, and the error text is then its own.
    const int id = ui.create(K, call.args.empty() ? std::string() : call.args[0], parent, error);
    if (id < 0) return HStatus::kFailure;
    HUiControl& made = *ui.control(id);
    // A button joins the collection that is current for its parent, so a script has to create the
    // radioCollection before the buttons that belong to it.
    if (K == HUiKind::RadioButton) made.collection = ui.currentCollection(parent);
    // From here on, new radio buttons under the same parent join this collection, until another
    // one is created there.
    if (K == HUiKind::RadioCollection) ui.setCurrentCollection(parent, id);
    applyFlags(host, made, call);
    // A new window or layout becomes the current parent, so the controls that follow land inside
    // it until setParent climbs out again. A leaf control leaves the current parent alone.
    if (made.isContainer()) ui.setCurrentParent(id);
    // Returns the name from the model and not the argument, since the call may have given none.
    result = HValue::ofString(made.name);
    return HStatus::kSuccess;
}

HStatus windowCommand(HHost& host, const HCall& call, HValue& result, std::string& error)
{
    // The flag ex only asks whether a window exists. It has to be caught here, because
    // controlCommand would take the call as a request to create the window.
    if (!call.flag("ex")) return controlCommand<HUiKind::Window>(host, call, result, error);
    if (call.flags.size() != 1 || call.args.size() != 1)
        return fail(error, "window: -ex takes the window's name and no other flag");
    // A name that belongs to a control other than a window is not looked for with find, so the
    // question stays limited to what window() knows.
    result = HValue::ofInt(host.ui().window(call.args[0]) ? 1 : 0);
    return HStatus::kSuccess;
}

HStatus setParentCommand(HHost& host, const HCall& call, HValue&, std::string& error)
{
    HUiModel& ui = host.ui();
    if (call.args[0] != "..")
        return fail(error, "setParent: only \"..\" is supported, not \"" + call.args[0] + "\"");
    const HUiControl* current = ui.control(ui.currentParent());
    if (!current) return fail(error, "setParent: there is no current layout");
    // At the top of the tree the parent is -1; the call then succeeds and the current parent stays
    // where it is.
    if (current->parent != -1) ui.setCurrentParent(current->parent);
    return HStatus::kSuccess;
}

HStatus showWindowCommand(HHost& host, const HCall& call, HValue&, std::string& error)
{
    const HUiControl* found = host.ui().window(call.args[0]);
    if (!found) return fail(error, "showWindow: there is no window \"" + call.args[0] + "\"");
    // The lookup result is held as const, so the control is fetched again by its id to be changed.
    host.ui().control(found->id)->visible = true;
    return HStatus::kSuccess;
}

HStatus deleteUICommand(HHost& host, const HCall& call, HValue&, std::string& error)
{
    // The lookup does not test the kind, so one command removes windows, layouts and single
    // controls alike.
    const HUiControl* found = host.ui().find(call.args[0]);
    if (!found) return fail(error, "deleteUI: there is nothing named \"" + call.args[0] + "\"");
    host.ui().remove(found->id);
    return HStatus::kSuccess;
}

HStatus existsCommand(HHost& host, const HCall& call, HValue& result, std::string&)
{
    // Asks the host and not the table here, so the answer follows the host's own view of which
    // commands exist.
    result = HValue::ofInt(host.commandExists(call.args[0]) ? 1 : 0);
    return HStatus::kSuccess;
}

HStatus commandEchoCommand(HHost& host, const HCall& call, HValue& result, std::string&)
{
    // A query reads the echo state. Otherwise only an st flag changes it, and a call without one
    // succeeds and does nothing.
    if (call.mode == HCall::Mode::Query)
        result = HValue::ofInt(host.echo() ? 1 : 0);
    else if (const HFlagUse* state = call.flag("st"))
        host.setEcho(asBool(state->args[0]));
    return HStatus::kSuccess;
}

// Settles a dialog without waiting for a user: the answer comes from the host's responder, and the
// dialog with its outcome goes into the record. The script gets back the label of a button, or the
// dismissed text.
HStatus confirmDialogCommand(HHost& host, const HCall& call, HValue& result, std::string& error)
{
    HRecordEntry dialog;
    if (const HFlagUse* title = call.flag("t")) dialog.title = title->args[0];
    if (const HFlagUse* message = call.flag("m")) dialog.message = message->args[0];
    for (const HFlagUse& use : call.flags)
        if (use.name == "b") dialog.buttons.push_back(use.args[0]);
    // Tested before the responder is asked, so a call without buttons takes no answer; it also
    // makes buttons.front() below valid.
    if (dialog.buttons.empty()) return fail(error, "confirmDialog: a dialog needs at least one -b button");

    HAnswer answer;
    // A prepared answer comes first. Only when there is none may the first button stand in, and
    // only if the responder is set to do so.
    dialog.answered = host.responder().takeAnswer(answer);
    if (!dialog.answered && host.responder().takesFirstButtons())
    {
        answer.label = dialog.buttons.front();
        dialog.answered = true;
    }
    // With no answer from either source the dialog counts as dismissed, just as when the answer
    // itself says so. For buttons Yes and No, the script then gets "dismiss".
    dialog.dismissed = !dialog.answered || answer.dismissed;
    dialog.answer = dialog.dismissed ? kDismissed : answer.label;
    // A dismissal is valid although it is no button; any other answer must equal one of the labels
    // exactly, including case.
    const bool known = dialog.dismissed || std::find(dialog.buttons.begin(), dialog.buttons.end(),
                                                     answer.label) != dialog.buttons.end();
    // Recorded before the failure below, so that the record also shows a dialog whose answer did
    // not fit, together with that answer.
    host.record().addDialog(dialog);
    if (!known)
        return fail(error, "confirmDialog: the answer \"" + answer.label + "\" is none of its buttons");
    result = HValue::ofString(dialog.answer);
    return HStatus::kSuccess;
}

// The map is built on the first call and then kept for the life of the process, so pointers to its
// entries stay valid. std::less<> lets find search with a string_view without building a
// std::string.
const std::map<std::string, HCommandDef, std::less<>>& table()
{
    static const std::map<std::string, HCommandDef, std::less<>> commands = []
    {
        // The rows are positional, so the order of the values matters. The two booleans after the
        // flags go along with the modes used in the row: radioCollection has true, false and only
        // an E flag, commandEcho false, true and a Q flag. Next come the least and greatest number
        // of arguments, where 1 << 20 serves as no practical limit. A flag's type text has one
        // letter per value, so "isi" takes three.
        const std::vector<HCommandDef> defs = {
            {"window",
             {{"rtf", nullptr, "b", C},
              {"s", nullptr, "b", C},
              {"t", nullptr, "s", C | E | Q},
              {"vis", nullptr, "b", C | E | Q},
              {"ex", nullptr, "", C}},
             true,
             true,
             0,
             1,
             windowCommand},
            {"columnLayout",
             {{"p", nullptr, "s", C},
              {"w", nullptr, "i", C},
              {"co", nullptr, "si", C},
              {"rs", nullptr, "i", C}},
             false,
             false,
             0,
             1,
             controlCommand<HUiKind::ColumnLayout>},
            {"rowLayout",
             {{"p", nullptr, "s", C},
              {"numberOfColumns", nullptr, "i", C},
              {"columnWidth2", nullptr, "ii", C},
              {"columnWidth4", nullptr, "iiii", C},
              {"columnAlign", nullptr, "is", C, true},
              {"columnAttach", nullptr, "isi", C, true}},
             false,
             false,
             0,
             1,
             controlCommand<HUiKind::RowLayout>},
            {"text",
             {{"p", nullptr, "s", C}, {"al", nullptr, "s", C}, {"label", nullptr, "s", C | E | Q}},
             true,
             true,
             0,
             1,
             controlCommand<HUiKind::Text>},
            {"separator",
             {{"p", nullptr, "s", C},
              {"hr", nullptr, "b", C},
              {"st", nullptr, "s", C},
              {"w", nullptr, "i", C}},
             false,
             false,
             0,
             1,
             controlCommand<HUiKind::Separator>},
            {"textScrollList",
             {{"w", nullptr, "i", C},
              {"p", nullptr, "s", C},
              {"numberOfRows", nullptr, "i", C},
              {"allowMultiSelection", nullptr, "b", C},
              {"append", nullptr, "s", C | E, true},
              {"sii", "selectIndexedItem", "i", C | E | Q, true},
              {"cc", nullptr, "s", C | E}},
             true,
             true,
             0,
             1,
             controlCommand<HUiKind::TextScrollList>},
            {"radioCollection",
             {{"select", nullptr, "s", E}},
             true,
             false,
             0,
             1,
             controlCommand<HUiKind::RadioCollection>},
            {"radioButton",
             {{"label", nullptr, "s", C | E | Q}, {"cc", nullptr, "s", C | E}, {"sl", nullptr, "", Q}},
             true,
             true,
             0,
             1,
             controlCommand<HUiKind::RadioButton>},
            {"checkBox",
             {{"p", nullptr, "s", C},
              {"h", nullptr, "i", C},
              {"label", nullptr, "s", C | E | Q},
              {"al", nullptr, "s", C},
              {"v", nullptr, "b", C | E | Q},
              {"en", nullptr, "b", C | E | Q},
              {"cc", nullptr, "s", C | E}},
             true,
             true,
             0,
             1,
             controlCommand<HUiKind::CheckBox>},
            {"floatField",
             {{"v", nullptr, "d", C | E | Q},
              {"precision", nullptr, "i", C},
              {"step", nullptr, "d", C},
              {"cc", nullptr, "s", C | E}},
             true,
             true,
             0,
             1,
             controlCommand<HUiKind::FloatField>},
            {"button",
             {{"rs", nullptr, "b", C}, {"label", nullptr, "s", C}, {"c", nullptr, "s", C}},
             false,
             false,
             0,
             1,
             controlCommand<HUiKind::Button>},
            {"textField",
             {{"ed", nullptr, "b", C},
              {"w", nullptr, "i", C},
              {"h", nullptr, "i", C},
              {"tx", nullptr, "s", C}},
             false,
             false,
             0,
             1,
             controlCommand<HUiKind::TextField>},
            {"showWindow", {}, false, false, 1, 1, showWindowCommand},
            {"deleteUI", {}, false, false, 1, 1, deleteUICommand},
            {"setParent", {}, false, false, 1, 1, setParentCommand},
            {"confirmDialog",
             {{"t", nullptr, "s", C}, {"m", nullptr, "s", C}, {"b", nullptr, "s", C, true}},
             false,
             false,
             0,
             0,
             confirmDialogCommand},
            {"exists", {}, false, false, 1, 1, existsCommand},
            {"commandEcho", {{"st", nullptr, "b", C | Q}}, false, true, 0, 0, commandEchoCommand},
            {"getAttr", {}, false, false, 1, 1, HSceneCommands::getAttr},
            {"setAttr", {{"type", nullptr, "s", C}}, false, false, 2, 17, HSceneCommands::setAttr, true},
            {"delete", {}, false, false, 1, 1 << 20, HSceneCommands::deleteNodes},
            {"jointDisplayScale",
             {{"a", "absolute", "", C | Q}},
             false,
             true,
             1,
             1,
             HSceneCommands::jointDisplayScale,
             false,
             0},
            {"sornListScene", {}, false, false, 0, 0, HSceneCommands::listScene},
            {"file",
             {{"o", "open", "", C},
              {"i", "import", "", C},
              {"ea", "exportAll", "", C},
              {"es", "exportSelected", "", C},
              {"type", nullptr, "s", C},
              {"options", nullptr, "s", C},
              {"f", "force", "", C},
              {"new", nullptr, "", C}},
             false,
             false,
             0,
             1,
             HSceneCommands::file},
            {"createNode", {{"n", "name", "s", C}, {"p", "parent", "s", C}}, false, false, 1, 1,
             HNodeCommands::createNode, true},
            {"shadingNode",
             {{"at", "asTexture", "", C},
              {"au", "asUtility", "", C},
              {"as", "asShader", "", C},
              {"n", "name", "s", C}},
             false,
             false,
             1,
             1,
             HNodeCommands::shadingNode,
             true},
            {"namespace", {{"add", nullptr, "s", C}, {"set", nullptr, "s", C}}, false, false, 0, 0,
             HNodeCommands::namespaceCommand},
            {"namespaceInfo", {{"lon", "listOnlyNamespaces", "", C}, {"currentNamespace", "cur", "", C}}, false,
             false, 0, 0, HNodeCommands::namespaceInfo},
            {"select",
             {{"cl", "clear", "", C}, {"tgl", "toggle", "", C}, {"r", "replace", "", C}, {"add", nullptr, "", C},
              {"d", "deselect", "", C}},
             false,
             false,
             0,
             1 << 20,
             HNodeCommands::select},
            {"parent", {}, false, false, 2, 2, HNodeCommands::parent},
            {"connectAttr", {{"f", "force", "", C}}, false, false, 2, 2, HNodeCommands::connectAttr, true},
            {"sets",
             {{"renderable", nullptr, "b", C},
              {"noSurfaceShader", nullptr, "b", C},
              {"empty", nullptr, "", C},
              {"name", "n", "s", C},
              {"forceElement", "fe", "", E}},
             true,
             false,
             0,
             1 << 20,
             HNodeCommands::sets,
             false,
             2},
            {"camera",
             {{"centerOfInterest", "coi", "d", C},
              {"focalLength", "fl", "d", C},
              {"lensSqueezeRatio", "lsr", "d", C},
              {"cameraScale", "cs", "d", C},
              {"horizontalFilmAperture", "hfa", "d", C},
              {"horizontalFilmOffset", "hfo", "d", C},
              {"verticalFilmAperture", "vfa", "d", C},
              {"verticalFilmOffset", "vfo", "d", C},
              {"filmFit", "ff", "s", C},
              {"overscan", "ovr", "d", C},
              {"motionBlur", "mb", "b", C},
              {"shutterAngle", "sa", "d", C},
              {"nearClipPlane", "ncp", "d", C},
              {"farClipPlane", "fcp", "d", C},
              {"orthographic", "o", "b", C},
              {"orthographicWidth", "ow", "d", C}},
             false,
             false,
             0,
             0,
             HNodeCommands::camera},
            {"objectMoveCommand", {}, false, false, 0, 0, HNodeCommands::objectMoveCommand},
            {"cameraMakeNode", {}, false, false, 2, 2, HNodeCommands::cameraMakeNode},
            {"upAxis", {{"axis", "ax", "s", C | Q}}, false, true, 0, 0, HNodeCommands::upAxis},
            {"setDrivenKeyframe", {{"cd", "currentDriver", "", Q}}, false, true, 1, 1,
             HNodeCommands::setDrivenKeyframe},
            {"transformLimits",
             {{"tx", nullptr, "dd", C},
              {"ty", nullptr, "dd", C},
              {"tz", nullptr, "dd", C},
              {"rx", nullptr, "dd", C},
              {"ry", nullptr, "dd", C},
              {"rz", nullptr, "dd", C},
              {"sx", nullptr, "dd", C},
              {"sy", nullptr, "dd", C},
              {"sz", nullptr, "dd", C},
              {"etx", nullptr, "bb", C},
              {"ety", nullptr, "bb", C},
              {"etz", nullptr, "bb", C},
              {"erx", nullptr, "bb", C},
              {"ery", nullptr, "bb", C},
              {"erz", nullptr, "bb", C},
              {"esx", nullptr, "bb", C},
              {"esy", nullptr, "bb", C},
              {"esz", nullptr, "bb", C}},
             false,
             false,
             1,
             1,
             HNodeCommands::transformLimits},
            {"about", {{"b", "batch", "", C}}, false, false, 0, 0, HNodeCommands::about},
            {"optionVar", {{"q", nullptr, "s", C}, {"iv", "intValue", "si", C}}, false, false, 0, 0,
             HNodeCommands::optionVar},
            {"isAttributeEditorVisible", {}, false, false, 0, 0, HNodeCommands::editorVisibility},
            {"setAttributeEditorVisible", {}, false, false, 1, 1, HNodeCommands::editorVisibility},
            {"setChannelBoxVisible", {}, false, false, 1, 1, HNodeCommands::editorVisibility},
            {"openAEWindow", {}, false, false, 0, 0, HNodeCommands::editorVisibility},
            {"refreshAE", {}, false, false, 0, 0, HNodeCommands::objectMoveCommand},
            {"newSkinCluster", {}, false, false, 0, 1, HDeformCommands::newSkinCluster},
            {"newBindSkin", {}, false, false, 0, 1, HDeformCommands::newBindSkin},
            {"skinPercent",
             {{"tv", "transformValue", "sd", C, true}, {"prw", "pruneWeights", "d", C}, {"normalize", "nrm", "s", C}},
             false,
             false,
             1,
             1 << 20,
             HDeformCommands::skinPercent},
            {"percent", {{"v", "value", "d", C}}, false, false, 2, 1 << 20, HDeformCommands::percent},
            {"cluster",
             {{"n", "name", "s", C},
              {"rel", "relative", "", C},
              {"bf", "before", "", C},
              {"bs", "bindState", "d", C},
              {"wn", "weightedNode", "ss", C}},
             false,
             false,
             0,
             0,
             HDeformCommands::cluster},
            {"QELGetCharacterCount", {}, false, false, 0, 0, HSolverCommands::count, false, -1, true},
            {"QELGetCharacterName",
             {{"ci", nullptr, "i", C}},
             false,
             false,
             0,
             0,
             HSolverCommands::name,
             false,
             -1,
             true},
            {"QELCreateCharacter", {}, false, false, 1, 1, HSolverCommands::create, false, -1, true},
            {"QELGetCharacterNodeLink",
             {{"ci", nullptr, "i", C}, {"lti", nullptr, "i", C}, {"li", nullptr, "i", C}},
             false,
             false,
             0,
             0,
             HSolverCommands::nodeLink,
             false,
             -1,
             true},
            {"QELSetCharacterNodeLink",
             {{"ci", nullptr, "i", C},
              {"lti", nullptr, "i", C},
              {"li", nullptr, "i", C},
              {"nn", nullptr, "s", C}},
             false,
             false,
             0,
             0,
             HSolverCommands::setNodeLink,
             false,
             -1,
             true},
            {"QELSetCharacterNodeLinkTRS",
             {{"ci", nullptr, "i", C},
              {"lti", nullptr, "i", C},
              {"li", nullptr, "i", C},
              {"t", nullptr, "ddd", C},
              {"r", nullptr, "ddd", C},
              {"s", nullptr, "ddd", C}},
             false,
             false,
             0,
             0,
             HSolverCommands::setNodeLinkTRS,
             false,
             -1,
             true},
            {"QELCharacterize",
             {{"ci", nullptr, "i", C}, {"keepTstance", nullptr, "", C}},
             false,
             false,
             0,
             0,
             HSolverCommands::characterize,
             false,
             -1,
             true},
        };
        // The map also sorts the verbs, so the rows above may stand in any order.
        std::map<std::string, HCommandDef, std::less<>> byVerb;
        // emplace keeps the first entry for a key, so a second row with the same verb would be
        // ignored without notice.
        for (const HCommandDef& def : defs)
            byVerb.emplace(def.verb, def);
        return byVerb;
    }();
    return commands;
}
} // namespace

// Accepts either spelling of a flag and returns its definition, or null if the command has no such
// flag. The control handlers compare with the name alone, for example "sii" and not
// "selectIndexedItem", so a parsed flag has to be stored under the definition's name. The pointer
// is valid as long as this HCommandDef lives.
const HFlagDef* HCommandDef::flag(std::string_view written) const
{
    // The alias is tested for null first, because comparing a string_view with a null character
    // pointer is undefined.
    for (const HFlagDef& def : flags)
        if (written == def.name || (def.alias && written == def.alias)) return &def;
    return nullptr;
}

const HCommandDef* HBuiltins::find(std::string_view verb)
{
    auto found = table().find(verb);
    // A solver command is treated as unknown while the host has no solver, so callers need no
    // separate test. The check is made on each lookup, and the same verb can be found later once a
    // solver is there.
    if (found == table().end() || (found->second.solver && !HHost::instance().solver())) return nullptr;
    return &found->second;
}

// Lists the whole table in sorted order. Solver verbs are included even while find returns null
// for them, so a listed verb is not necessarily one that can be called now.
std::vector<std::string> HBuiltins::verbs()
{
    std::vector<std::string> out;
    for (const auto& [verb, def] : table())
        out.push_back(verb);
    return out;
}
