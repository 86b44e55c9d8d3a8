// HUiModel: the windows, layouts and controls that command strings build, kept as data and drawn
// nowhere, so that tests can read them back and the responder can drive them.
//
// The stand-in's choices:
// - a window is a container of its own: controls may sit in it directly or in its layouts;
// - a window name is unique among windows, any other name unique within its window; a name is a letter
//   or "_" followed by letters, digits and "_"; an unnamed control gets its kind and a number
//   ("checkBox1"), the first such name not in use;
// - a short name that several open windows use finds the control made last;
// - a new window or layout becomes the current parent; a window starts hidden until shown;
// - a radio button joins the collection made last in its parent; none is selected at first;
// - a text scroll list allows one selection unless told otherwise; its selection is 1-based;
// - a flag with no meaning to the model (widths, offsets, alignment, ...) is kept as given, by name.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

enum class HUiKind
{
    Window,
    ColumnLayout,
    RowLayout,
    Text,
    Separator,
    TextScrollList,
    RadioCollection,
    RadioButton,
    CheckBox,
    FloatField,
    Button,
    TextField,
};

struct HUiControl
{
    int id = -1;
    HUiKind kind = HUiKind::Text;
    std::string name;
    int parent = -1; // -1 for a window
    std::vector<int> children;
    std::string title; // window
    std::string label;
    std::string text; // text field
    bool enabled = true;
    bool visible = true;
    bool checked = false; // a ticked check box or a selected radio button
    double number = 0.0;  // float field
    std::vector<std::string> items;
    std::vector<int> selection; // 1-based, ascending
    bool multiSelect = false;
    int collection = -1;       // radio button: its collection's id
    std::string command;       // "-c": run when a button is pressed
    std::string changeCommand; // "-cc": run when the user changes the control
    std::map<std::string, std::vector<std::string>> attributes;

    bool isContainer() const
    {
        return kind == HUiKind::Window || kind == HUiKind::ColumnLayout || kind == HUiKind::RowLayout;
    }
};

class HUiModel
{
public:
    // Makes a control under parent (-1 only for a window). Fails on a bad or taken name.
    int create(HUiKind kind, const std::string& name, int parent, std::string& error);
    // Removes a control with everything below it.
    void remove(int id);
    void clear();

    HUiControl* control(int id);
    const HUiControl* control(int id) const;
    HUiControl* find(const std::string& name);
    const HUiControl* find(const std::string& name) const;
    const HUiControl* window(const std::string& name) const;
    // The window a control sits in.
    const HUiControl* windowOf(int id) const;
    std::vector<int> windows() const;
    // The names of a control's children, in order.
    std::vector<std::string> childNames(const std::string& name) const;

    int currentParent() const { return mCurrentParent; }
    void setCurrentParent(int id) { mCurrentParent = id; }
    int currentCollection(int parent) const;
    void setCurrentCollection(int parent, int collection) { mCollections[parent] = collection; }

    static const char* kindName(HUiKind kind);
    static bool validName(const std::string& name);

private:
    bool nameTaken(const std::string& name, HUiKind kind, int window) const;
    void removeTree(int id);

    std::vector<std::unique_ptr<HUiControl>> mControls; // by id; null once removed
    std::unordered_map<std::string, std::vector<int>> mByName;
    std::map<HUiKind, int> mCounters;
    std::map<int, int> mCollections;
    int mCurrentParent = -1;
};
