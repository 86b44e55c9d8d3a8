// HSelectionList, a list of selected hierarchy paths (with an optional component) and nodes, and
// HItSelectionList, its walk. The host's active selection is reached through HGlobal.
//
// The stand-in's choices:
// - adding an item the list already holds changes nothing; a name resolves as hscene.h says;
// - hasItem compares whole items: the same path (or node) and the same component, a null component
//   matching only a null one; items are hashed, so asking costs the same for any length;
// - items whose nodes were deleted stay in a list but give failures; the active selection drops them;
// - the walk's filter lets every item through for no filter (0) and for the set-member filter (518);
//   any other kind lets through the items whose node or component has that kind.
#pragma once

#include "sornapi/hdagpath.h"
#include "sornapi/hobject.h"
#include "sornapi/hscene.h"
#include "sornapi/hstatus.h"
#include "sornapi/hstring.h"

#include <unordered_set>
#include <vector>

class HSelectionList
{
public:
    HSelectionList() = default;
    explicit HSelectionList(const std::vector<HSelectionItem>& items);

    HStatus add(const HObject& node);
    HStatus add(const HDagPath& path, const HObject& component = HObject());
    // A name as the scene resolves it, or a component text ("m.vtx[0:3]", hscene.h); kNotFound when
    // it names nothing.
    HStatus add(const HString& name);
    HStatus remove(unsigned index);
    HStatus clear();
    unsigned length(HStatus* status = nullptr) const;
    bool isEmpty(HStatus* status = nullptr) const;
    HStatus getDependNode(unsigned index, HObject& node) const;
    HStatus getDagPath(unsigned index, HDagPath& path, HObject& component) const;
    HStatus getDagPath(unsigned index, HDagPath& path) const;
    bool hasItem(const HDagPath& path, const HObject& component = HObject(), HStatus* status = nullptr) const;
    bool hasItem(const HObject& node, HStatus* status = nullptr) const;

    // The items as the host writes them, components compacted into runs (hscene.h itemTexts).
    HStatus getSelectionStrings(HStringArray& strings) const;

    const std::vector<HSelectionItem>& items() const { return mItems; }

private:
    HStatus addItem(HSelectionItem item);

    std::vector<HSelectionItem> mItems;
    std::unordered_set<std::string> mKeys;
};

class HItSelectionList
{
public:
    explicit HItSelectionList(const HSelectionList& list, HFn::Type filter = HFn::kInvalid,
                              HStatus* status = nullptr);

    HStatus reset();
    bool isDone(HStatus* status = nullptr) const;
    HStatus next();
    HStatus getDagPath(HDagPath& path, HObject& component) const;
    HStatus getDagPath(HDagPath& path) const;
    HStatus getDependNode(HObject& node) const;

private:
    void skipFiltered();

    HSelectionList mList;
    HFn::Type mFilter;
    unsigned mAt = 0;
};
