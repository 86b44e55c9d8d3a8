/*
 * Keeps an ordered list of selected items without duplicates and walks it with an optional filter
 * by kind. The list holds the items in a vector and their selection keys in a set, and each change
 * must update both or the duplicate check goes wrong. Items name nodes by serial and path, so they
 * are checked against hostScene() when added singly and again when read. The iterator walks its
 * own copy of the list, so later changes to the original do not reach it.
 */
#include "sornapi/hselection.h"

#include "sornapi/hhost.h"

#include <algorithm>

namespace
{
bool itemExists(const HSelectionItem& item)
{
    // An empty path is fine for an item that names just a node; otherwise the path must still be
    // valid as well.
    return hostScene().node(item.node) && (item.path.empty() || hostScene().validPath(item.path));
}
} // namespace

HSelectionList::HSelectionList(const std::vector<HSelectionItem>& items)
{
    // Items are taken without the existence check that addItem makes. Of equal items the first is
    // kept, in its place.
    for (const HSelectionItem& item : items)
        if (mKeys.insert(HScene::selectionKey(item)).second) mItems.push_back(item);
}

HStatus HSelectionList::addItem(HSelectionItem item)
{
    if (!itemExists(item)) return HStatus::kFailure;
    // The insert result tells whether the key is new; a duplicate still reports success. The key
    // is made before the item is moved from.
    if (mKeys.insert(HScene::selectionKey(item)).second) mItems.push_back(std::move(item));
    return HStatus::kSuccess;
}

HStatus HSelectionList::add(const HObject& node)
{
    const HSceneNode* n = hostScene().node(node);
    if (!n) return HStatus::kFailure;
    HSelectionItem item;
    item.node = n->serial;
    // A node reachable by several paths is added under the first one; the overload taking a path
    // selects a particular one.
    if (n->isDag()) item.path = hostScene().pathsTo(n->serial).front();
    return addItem(std::move(item));
}

HStatus HSelectionList::add(const HDagPath& path, const HObject& component)
{
    if (!path.isValid()) return HStatus::kFailure;
    return addItem(HSelectionItem{path.nodes(), path.nodes().back(), component});
}

HStatus HSelectionList::add(const HString& name)
{
    HSelectionItem item;
    std::string ignored;
    if (!hostScene().resolveItem(name.str(), item, ignored)) return HStatus::kNotFound;
    return addItem(std::move(item));
}

HStatus HSelectionList::getSelectionStrings(HStringArray& strings) const
{
    strings.clear();
    // The strings need not match the items by index, since an item may give more than one text.
    for (const HSelectionItem& item : mItems)
        for (const std::string& text : hostScene().itemTexts(item))
            strings.append(HString(text));
    return HStatus::kSuccess;
}

HStatus HSelectionList::remove(unsigned index)
{
    if (index >= mItems.size()) return HStatus::kFailure;
    // The key is built from the item, so it goes first. A key left behind would make a later add
    // of the same item do nothing. Items after the index move down by one, which matters to
    // callers removing in a loop.
    mKeys.erase(HScene::selectionKey(mItems[index]));
    mItems.erase(mItems.begin() + index);
    return HStatus::kSuccess;
}

HStatus HSelectionList::clear()
{
    mItems.clear();
    mKeys.clear();
    return HStatus::kSuccess;
}

unsigned HSelectionList::length(HStatus* status) const
{
    if (status) *status = HStatus::kSuccess;
    return static_cast<unsigned>(mItems.size());
}

bool HSelectionList::isEmpty(HStatus* status) const
{
    if (status) *status = HStatus::kSuccess;
    return mItems.empty();
}

HStatus HSelectionList::getDependNode(unsigned index, HObject& node) const
{
    if (index >= mItems.size() || !itemExists(mItems[index])) return HStatus::kFailure;
    node = hostScene().node(mItems[index].node)->object();
    return HStatus::kSuccess;
}

HStatus HSelectionList::getDagPath(unsigned index, HDagPath& path, HObject& component) const
{
    // Fails for an item added as a plain node, which has no path; getDependNode still works for
    // it. Both outputs are untouched on failure.
    if (index >= mItems.size() || mItems[index].path.empty() || !itemExists(mItems[index]))
        return HStatus::kFailure;
    path = HDagPath(mItems[index].path);
    component = mItems[index].component;
    return HStatus::kSuccess;
}

HStatus HSelectionList::getDagPath(unsigned index, HDagPath& path) const
{
    HObject ignored;
    return getDagPath(index, path, ignored);
}

bool HSelectionList::hasItem(const HDagPath& path, const HObject& component, HStatus* status) const
{
    if (status) *status = HStatus::kSuccess;
    // An empty path gets node 0, as back() must not be called on an empty vector.
    const HSelectionItem wanted{path.nodes(), path.nodes().empty() ? 0 : path.nodes().back(), component};
    return mKeys.count(HScene::selectionKey(wanted)) != 0;
}

bool HSelectionList::hasItem(const HObject& node, HStatus* status) const
{
    if (status) *status = HStatus::kSuccess;
    const HSceneNode* n = hostScene().node(node);
    // Compares serials instead of keys, so a hierarchy node is found whichever path its item
    // carries. Items with a component do not count.
    return n && std::any_of(mItems.begin(), mItems.end(),
                            [&](const HSelectionItem& item)
                            { return item.node == n->serial && item.component.isNull(); });
}

HItSelectionList::HItSelectionList(const HSelectionList& list, HFn::Type filter, HStatus* status)
    : mList(list), mFilter(filter)
{
    if (status) *status = HStatus::kSuccess;
    // Places the walk on the first item that passes, so isDone and the getters are right before
    // any call to next.
    skipFiltered();
}

void HItSelectionList::skipFiltered()
{
    if (mFilter == HFn::kInvalid || mFilter == HFn::kSetMemberFilter) return;
    const auto& items = mList.items();
    while (mAt < items.size())
    {
        // The node may have been deleted since the item was added, so n can be null; the component
        // is tested on its own.
        const HSceneNode* n = hostScene().node(items[mAt].node);
        if ((n && n->hasFn(mFilter)) || items[mAt].component.hasFn(mFilter)) return;
        ++mAt;
    }
}

HStatus HItSelectionList::reset()
{
    mAt = 0;
    skipFiltered();
    return HStatus::kSuccess;
}

bool HItSelectionList::isDone(HStatus* status) const
{
    if (status) *status = HStatus::kSuccess;
    return mAt >= mList.length();
}

HStatus HItSelectionList::next()
{
    // At the end the position stays put and the call fails.
    if (isDone()) return HStatus::kFailure;
    ++mAt;
    // If items 0 and 2 pass the filter and item 1 does not, one call goes from 0 to 2.
    skipFiltered();
    return HStatus::kSuccess;
}

HStatus HItSelectionList::getDagPath(HDagPath& path, HObject& component) const
{
    // Past the end, the list's own index check turns this into a failure.
    return mList.getDagPath(mAt, path, component);
}

HStatus HItSelectionList::getDagPath(HDagPath& path) const
{
    return mList.getDagPath(mAt, path);
}

HStatus HItSelectionList::getDependNode(HObject& node) const
{
    return mList.getDependNode(mAt, node);
}
