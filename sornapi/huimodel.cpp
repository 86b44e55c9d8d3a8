/*
 * Keeps a tree of user interface controls, addressed by integer ids, with an index by name beside
 * it. An id is a slot in mControls, and a removed control leaves its slot null, so ids are not
 * used again until clear starts over. create enters a control in the slots, the name index and its
 * parent's children, and remove takes it out of all three, so these must change together.
 */
#include "sornapi/huimodel.h"

#include <algorithm>

namespace
{
bool uiNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool uiNameChar(char c)
{
    return uiNameStart(c) || (c >= '0' && c <= '9');
}
} // namespace

// create also builds generated names from these words without running validName, so each must
// itself be a valid name.
const char* HUiModel::kindName(HUiKind kind)
{
    switch (kind)
    {
    case HUiKind::Window:
        return "window";
    case HUiKind::ColumnLayout:
        return "columnLayout";
    case HUiKind::RowLayout:
        return "rowLayout";
    case HUiKind::Text:
        return "text";
    case HUiKind::Separator:
        return "separator";
    case HUiKind::TextScrollList:
        return "textScrollList";
    case HUiKind::RadioCollection:
        return "radioCollection";
    case HUiKind::RadioButton:
        return "radioButton";
    case HUiKind::CheckBox:
        return "checkBox";
    case HUiKind::FloatField:
        return "floatField";
    case HUiKind::Button:
        return "button";
    case HUiKind::TextField:
        return "textField";
    }
    return "control";
}

bool HUiModel::validName(const std::string& name)
{
    return !name.empty() && uiNameStart(name.front()) && std::all_of(name.begin(), name.end(), uiNameChar);
}

// Climbs the parent ids to the control whose parent is -1, which create allows only for a window.
// The result is null when id names no live control.
const HUiControl* HUiModel::windowOf(int id) const
{
    const HUiControl* at = control(id);
    while (at && at->parent != -1)
        at = control(at->parent);
    return at;
}

bool HUiModel::nameTaken(const std::string& name, HUiKind kind, int window) const
{
    auto found = mByName.find(name);
    if (found == mByName.end()) return false;
    for (int id : found->second)
    {
        const HUiControl* other = control(id);
        // A window's name must differ only from other windows' names, while any other control's
        // must be unique within its window. Two windows may thus each hold an "ok" button. As
        // windowOf a window is that window, a control cannot take its own window's name.
        if (kind == HUiKind::Window ? other->kind == HUiKind::Window : windowOf(id)->id == window)
            return true;
    }
    return false;
}

int HUiModel::create(HUiKind kind, const std::string& name, int parent, std::string& error)
{
    const HUiControl* container = control(parent);
    // The uses of windowOf(parent) and mControls[parent] below rely on this check, as they do not
    // test for null.
    if (kind == HUiKind::Window ? parent != -1 : !(container && container->isContainer()))
    {
        error = std::string(kindName(kind)) + ": no window or layout to put it in";
        return -1;
    }
    const int window = kind == HUiKind::Window ? -1 : windowOf(parent)->id;
    std::string finalName = name;
    if (finalName.empty())
    {
        // generated names avoid every name in use, so they never clash in any window
        int& counter = mCounters[kind];
        // Counters run per kind and do not go back on removal. If "button1" was already given by
        // hand, the first generated button name is "button2".
        do
            finalName = kindName(kind) + std::to_string(++counter);
        while (mByName.count(finalName) != 0);
    }
    else if (!validName(finalName))
    {
        error = std::string(kindName(kind)) + ": \"" + finalName + "\" is no valid name";
        return -1;
    }
    else if (nameTaken(finalName, kind, window))
    {
        error = std::string(kindName(kind)) + ": the name \"" + finalName + "\" is already in use";
        return -1;
    }

    auto made = std::make_unique<HUiControl>();
    // The id is the index of the slot that push_back fills below, so nothing else may be added to
    // mControls in between.
    made->id = static_cast<int>(mControls.size());
    made->kind = kind;
    made->name = finalName;
    made->parent = parent;
    made->visible = kind != HUiKind::Window;
    mByName[finalName].push_back(made->id);
    if (parent != -1) mControls[parent]->children.push_back(made->id);
    mControls.push_back(std::move(made));
    return mControls.back()->id;
}

// Frees a control after everything beneath it. The parent's children list is left alone, since in
// the nested calls the loop is walking that very list; remove unhooks the top control beforehand.
void HUiModel::removeTree(int id)
{
    HUiControl* gone = control(id);
    if (!gone) return;
    for (int child : gone->children)
        removeTree(child);
    auto& ids = mByName[gone->name];
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
    // An empty list must not stay: find calls back() on it, and create takes the mere presence of
    // an entry as a name in use.
    if (ids.empty()) mByName.erase(gone->name);
    mCollections.erase(id);
    if (mCurrentParent == id) mCurrentParent = -1;
    // This comes last because gone points at the object freed here.
    mControls[id].reset();
}

void HUiModel::remove(int id)
{
    HUiControl* gone = control(id);
    if (!gone) return;
    // A window has parent -1, for which control gives null, so there is no list to unhook it from.
    if (HUiControl* parent = control(gone->parent))
        parent->children.erase(std::remove(parent->children.begin(), parent->children.end(), id),
                               parent->children.end());
    removeTree(id);
}

void HUiModel::clear()
{
    // Ids start from 0 again afterwards, so an id held from before may then name a different
    // control.
    mControls.clear();
    mByName.clear();
    mCounters.clear();
    mCollections.clear();
    mCurrentParent = -1;
}

HUiControl* HUiModel::control(int id)
{
    return id >= 0 && id < static_cast<int>(mControls.size()) ? mControls[id].get() : nullptr;
}

const HUiControl* HUiModel::control(int id) const
{
    return id >= 0 && id < static_cast<int>(mControls.size()) ? mControls[id].get() : nullptr;
}

HUiControl* HUiModel::find(const std::string& name)
{
    auto found = mByName.find(name);
    // Of several controls sharing the name, the one made last wins, because create appends to the
    // list.
    return found == mByName.end() ? nullptr : control(found->second.back());
}

const HUiControl* HUiModel::find(const std::string& name) const
{
    auto found = mByName.find(name);
    return found == mByName.end() ? nullptr : control(found->second.back());
}

const HUiControl* HUiModel::window(const std::string& name) const
{
    auto found = mByName.find(name);
    if (found == mByName.end()) return nullptr;
    // At most one window can match, as nameTaken refuses a second window of the same name.
    for (int id : found->second)
        if (control(id)->kind == HUiKind::Window) return control(id);
    return nullptr;
}

std::vector<int> HUiModel::windows() const
{
    std::vector<int> out;
    for (const auto& made : mControls)
        if (made && made->kind == HUiKind::Window) out.push_back(made->id);
    return out;
}

std::vector<std::string> HUiModel::childNames(const std::string& name) const
{
    std::vector<std::string> out;
    // An unknown name gives an empty list, just like a control without children.
    if (const HUiControl* at = find(name))
        for (int child : at->children)
            out.push_back(control(child)->name);
    return out;
}

int HUiModel::currentCollection(int parent) const
{
    auto found = mCollections.find(parent);
    // A removed collection can still be recorded under its parent. Its slot stays null, so the
    // lookup notices this and answers -1.
    return found == mCollections.end() || !control(found->second) ? -1 : found->second;
}
