/*
 * Plays the part of the user: hands out queued dialog answers and works the controls of the UI
 * model. A control call first goes through usable, which finds the control or shows the reason it
 * cannot be worked, then stores the new state in the model, and last runs the control's command
 * through the host. The state is stored before the command runs, so a command that queries the
 * control sees the new value. setControl is the text entrance: it parses the value by the
 * control's kind and hands over to the typed calls.
 */
#include "sornapi/hresponder.h"

#include "sornapi/hhost.h"
#include "sornapi/hstring.h"
#include "sornapi/huimodel.h"

#include <algorithm>

bool HResponder::takeAnswer(HAnswer& answer)
{
    if (mAnswers.empty()) return false;
    answer = mAnswers.front();
    mAnswers.pop_front();
    return true;
}

// The tests run in this order because the later ones need the earlier: the target is dereferenced
// only after the null test. A failure is shown here as one host error and null comes back, so
// callers just return kFailure without reporting it again.
HUiControl* HResponder::usable(const std::string& name, HUiKind kind, const char* action)
{
    HUiModel& ui = mHost.ui();
    HUiControl* target = ui.find(name);
    std::string problem;
    if (!target || target->kind != kind)
        problem = std::string("there is no ") + HUiModel::kindName(kind) + " \"" + name + "\"";
    else if (!target->enabled)
        problem = "\"" + name + "\" is disabled";
    else if (!ui.windowOf(target->id)->visible)
        problem = "\"" + name + "\" is in a window that is not shown";
    if (problem.empty()) return target;
    mHost.showError(std::string("cannot ") + action + ": " + problem);
    return nullptr;
}

// A control without a command counts as worked, so an empty string is a success and nothing
// reaches the host.
HStatus HResponder::runCommand(const std::string& command)
{
    if (command.empty()) return HStatus::kSuccess;
    HValue ignored;
    return mHost.execute(command, false, false, ignored);
}

HStatus HResponder::press(const std::string& button)
{
    HUiControl* target = usable(button, HUiKind::Button, "press");
    return target ? runCommand(target->command) : HStatus::kFailure;
}

HStatus HResponder::setCheckBox(const std::string& name, bool ticked)
{
    HUiControl* target = usable(name, HUiKind::CheckBox, "set");
    if (!target) return HStatus::kFailure;
    if (target->checked == ticked) return HStatus::kSuccess;
    target->checked = ticked;
    return runCommand(target->changeCommand);
}

HStatus HResponder::selectRadioButton(const std::string& name)
{
    HUiControl* target = usable(name, HUiKind::RadioButton, "select");
    if (!target) return HStatus::kFailure;
    if (target->checked) return HStatus::kSuccess;
    // the other buttons of its collection sit beside it
    if (target->collection != -1)
        for (int sibling : mHost.ui().control(target->parent)->children)
        {
            HUiControl* other = mHost.ui().control(sibling);
            if (other->kind == HUiKind::RadioButton && other->collection == target->collection)
                other->checked = false;
        }
    // Set after the loop, because the target is one of its parent's children too and the loop
    // would clear it again.
    target->checked = true;
    return runCommand(target->changeCommand);
}

HStatus HResponder::setFloatField(const std::string& name, double value)
{
    HUiControl* target = usable(name, HUiKind::FloatField, "set");
    if (!target) return HStatus::kFailure;
    if (target->number == value) return HStatus::kSuccess;
    target->number = value;
    return runCommand(target->changeCommand);
}

HStatus HResponder::selectListItems(const std::string& name, const std::vector<int>& oneBased)
{
    HUiControl* target = usable(name, HUiKind::TextScrollList, "select in");
    if (!target) return HStatus::kFailure;
    // Sorted and without duplicates, {3, 1, 3} becomes {1, 3}. This lets the comparison with the
    // stored selection ignore the order asked for, and keeps {2, 2} from counting as two
    // selections below. An empty list passes the checks and clears the selection.
    std::vector<int> selection = oneBased;
    std::sort(selection.begin(), selection.end());
    selection.erase(std::unique(selection.begin(), selection.end()), selection.end());
    const int count = static_cast<int>(target->items.size());
    if (std::any_of(selection.begin(), selection.end(),
                    [&](int index) { return index < 1 || index > count; }))
    {
        mHost.showError("cannot select in \"" + name + "\": it has " + std::to_string(count) + " items");
        return HStatus::kFailure;
    }
    if (selection.size() > 1 && !target->multiSelect)
    {
        mHost.showError("cannot select in \"" + name + "\": it allows one selection");
        return HStatus::kFailure;
    }
    if (target->selection == selection) return HStatus::kSuccess;
    target->selection = selection;
    return runCommand(target->changeCommand);
}

HStatus HResponder::setControl(const std::string& name, const std::string& value)
{
    const HUiControl* target = mHost.ui().find(name);
    bool flag = false;
    double number = 0.0;
    std::vector<int> items;
    if (target && target->kind == HUiKind::TextScrollList)
    {
        std::size_t start = 0;
        int index = 0;
        // Traced for "1,3": the first pass finds the comma at 1 and parses "1", the second starts
        // at 2, finds no comma, parses "3" and hands {1, 3} over. A part that is no number breaks
        // out to the error below with the control untouched.
        for (std::size_t comma = 0; comma != std::string::npos; start = comma + 1)
        {
            comma = value.find(',', start);
            if (!HString::parseInt(value.substr(start, comma == std::string::npos ? comma : comma - start),
                                   index))
                break;
            items.push_back(index);
            if (comma == std::string::npos) return selectListItems(name, items);
        }
    }
    else if (target && target->kind == HUiKind::CheckBox && HString::parseBool(value, flag))
        return setCheckBox(name, flag);
    else if (target && target->kind == HUiKind::FloatField && HString::parseDouble(value, number))
        return setFloatField(name, number);
    else if (target && target->kind == HUiKind::RadioButton && HString::parseBool(value, flag) && flag)
        return selectRadioButton(name);
    // Reached when no control has the name, its kind cannot be set from text, or the text does not
    // parse. A radio button asked to be off ends here too, since it goes off by selecting another
    // of its collection.
    mHost.showError("cannot set \"" + name + "\" to \"" + value + "\"");
    return HStatus::kFailure;
}
