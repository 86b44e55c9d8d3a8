// YStringList: copying of string lists, and the lookup index of long lists.
#include "foundation/ystringlist.h"

#include <algorithm>
#include <new>

namespace ryxsdk_600
{

YStringList::YStringList(const YStringList& other) : YStringList()
{
    CopyFrom(&other);
}

YStringList& YStringList::operator=(const YStringList& other)
{
    CopyFrom(&other);
    return *this;
}

YStringList::~YStringList() = default;

void YStringList::CopyFrom(const YStringList* other)
{
    // Self-copy must stop here, because Clear would delete the very items about to be read.
    if (other == this) return;
    Clear();
    if (!other) return;
    for (int i = 0; i < other->GetCount(); ++i)
    {
        const YStringListItem& item = (*other)[i];
        InsertAt(GetCount(), item.ToChars(), item.GetReference());
    }
}

// ---- the lookup index

YStringListIndex* YStringListIndex::Make(const YArrayTemplate<YStringListItem*>& items)
{
    auto* index = new (std::nothrow) YStringListIndex(items);
    if (!index) return nullptr;
    index->m_numbered = items.GetCount();
    // Every item gets its owner and place before the first Enter, which orders equal texts and
    // references by place.
    for (int i = 0; i < items.GetCount(); ++i)
    {
        items[i]->m_owner = index;
        items[i]->m_position = i;
    }
    for (int i = 0; i < items.GetCount() && index->m_usable; ++i)
        index->Enter(items[i]);
    if (index->m_usable) return index;
    // The destructor takes the failed index out of each item's m_owner, so later edits of the
    // items don't call into freed memory.
    delete index;
    return nullptr;
}

// Reads the items through the list's array, so the index has to be deleted while they still exist;
// the list drops it before deleting them.
YStringListIndex::~YStringListIndex()
{
    for (int i = 0; i < m_items.GetCount(); ++i)
        if (m_items[i]->m_owner == this) m_items[i]->m_owner = nullptr;
}

// A moved item still carries a place at or beyond m_numbered, which is how a stale place is
// recognised. After an insertion at 10, the item once at 25 still says 25; as 25 >= 10, everything
// from 10 on is renumbered and it answers 26.
int YStringListIndex::Position(YStringListItem* item)
{
    if (item->m_position >= m_numbered)
    {
        for (int i = m_numbered; i < m_items.GetCount(); ++i)
            m_items[i]->m_position = i;
        m_numbered = m_items.GetCount();
    }
    return item->m_position;
}

int YStringListIndex::FindText(const char* text)
{
    auto it = m_byText.find(std::string_view(text ? text : ""));
    // The front exists because Leave erases a bucket once it is empty.
    return it == m_byText.end() ? -1 : Position(it->second.front());
}

int YStringListIndex::FindReference(uintptr_t reference)
{
    auto it = m_byReference.find(reference);
    return it == m_byReference.end() ? -1 : Position(it->second.front());
}

int YStringListIndex::FindItem(const YStringListItem* item)
{
    if (!item || item->m_owner != this) return -1;
    return Position(const_cast<YStringListItem*>(item));
}

// Buckets keep list order, so the first item of a text or reference is the bucket's front.
void YStringListIndex::Enter(Bucket& bucket, YStringListItem* item)
{
    if (bucket.empty())
    {
        bucket.push_back(item);
        return;
    }
    const int at = Position(item);
    if (Position(bucket.back()) < at)
    {
        bucket.push_back(item);
        return;
    }
    // With equal texts at places 3, 9 and 20, an item at 12 goes in before the one at 20.
    auto it = std::upper_bound(bucket.begin(), bucket.end(), at,
                               [this](int place, YStringListItem* other) { return place < Position(other); });
    bucket.insert(it, item);
}

template <class Map, class Key> void YStringListIndex::Leave(Map& map, const Key& key, YStringListItem* item)
{
    auto entry = map.find(key);
    if (entry == map.end())
    {
        // The item isn't filed under its present key, as when its text changed through a plain
        // YString reference, so the whole index is given up.
        m_usable = false;
        return;
    }
    Bucket& bucket = entry->second;
    auto it = bucket.end();
    // A short bucket is scanned by pointer, which needs no places and so can't set off a
    // renumbering.
    if (bucket.size() <= 8)
        it = std::find(bucket.begin(), bucket.end(), item);
    else
    {
        it = std::lower_bound(bucket.begin(), bucket.end(), Position(item),
                              [this](YStringListItem* other, int place) { return Position(other) < place; });
        // The search gives the first item not before the place, which may be a different one.
        if (it != bucket.end() && *it != item) it = bucket.end();
    }
    if (it == bucket.end())
    {
        m_usable = false;
        return;
    }
    bucket.erase(it);
    if (bucket.empty()) map.erase(entry);
}

void YStringListIndex::Inserted(int at)
{
    if (!m_usable) return;
    YStringListItem* item = m_items[at];
    item->m_owner = this;
    item->m_position = at;
    // An item added at the end keeps every place known; one put before others moves them.
    m_numbered = at == m_numbered && at == m_items.GetCount() - 1 ? at + 1 : std::min(m_numbered, at);
    Enter(item);
}

void YStringListIndex::Enter(YStringListItem* item)
{
    try
    {
        Enter(m_byText[std::string(item->ToChars())], item);
        Enter(m_byReference[item->GetReference()], item);
    }
    catch (...)
    {
        m_usable = false;
    }
}

// Must run while the array still holds the item, since its text, reference and place are needed to
// find its entries.
void YStringListIndex::Removing(int at)
{
    YStringListItem* item = m_items[at];
    if (m_usable)
    {
        Leave(m_byText, std::string_view(item->ToChars()), item);
        Leave(m_byReference, item->GetReference(), item);
    }
    item->m_owner = nullptr;
    // Lowered only after the Leave calls, as they may renumber and raise the mark again.
    m_numbered = std::min(m_numbered, at);
}

void YStringListIndex::TextChanging(YStringListItem* item)
{
    if (m_usable) Leave(m_byText, std::string_view(item->ToChars()), item);
}

void YStringListIndex::TextChanged(YStringListItem* item)
{
    if (!m_usable) return;
    try
    {
        Enter(m_byText[std::string(item->ToChars())], item);
    }
    catch (...)
    {
        // TextEdit's destructor calls this, so an exception must not escape. The failure may leave
        // an empty bucket behind, but an unusable index is dropped before the next lookup.
        m_usable = false;
    }
}

void YStringListIndex::ReferenceChanging(YStringListItem* item)
{
    if (m_usable) Leave(m_byReference, item->GetReference(), item);
}

void YStringListIndex::ReferenceChanged(YStringListItem* item)
{
    if (!m_usable) return;
    try
    {
        Enter(m_byReference[item->GetReference()], item);
    }
    catch (...)
    {
        m_usable = false;
    }
}

} // namespace ryxsdk_600
