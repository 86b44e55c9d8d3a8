// YStringList: an owning, ordered list of texts, each with a pointer-wide reference, and its
// one-line text form joined with "~".
#pragma once

#include "foundation/yarrayul.h"
#include "foundation/ystringa.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace ryxsdk_600
{

class YStringListIndex;

// A text with a reference that callers use for an id, an enumeration value or a pointer. Its
// setters (the text operations of YString and SetReference) keep the index of the list holding it
// in step; a text changed through a plain YString reference to the item is not seen by that index.
class YStringListItem : public YString
{
public:
    explicit YStringListItem(const char* text = "", uintptr_t reference = 0)
        : YString(text), m_reference(reference)
    {
    }
    // A copy takes the text and the reference, never the place in a list.
    YStringListItem(const YStringListItem& other) : YString(other), m_reference(other.m_reference) {}
    YStringListItem& operator=(const YStringListItem& other)
    {
        if (this != &other)
        {
            *this = static_cast<const YString&>(other);
            SetReference(other.m_reference);
        }
        return *this;
    }
    ~YStringListItem() = default;

    // Assigning or appending a text keeps the reference.
    template <class V>
        requires(!std::is_base_of_v<YStringListItem, std::remove_cvref_t<V>> &&
                 std::is_assignable_v<YString&, const V&>)
    YStringListItem& operator=(const V& value)
    {
        TextEdit edit(*this);
        YString::operator=(value);
        return *this;
    }
    template <class V> YStringListItem& operator+=(const V& value)
    {
        TextEdit edit(*this);
        YString::operator+=(value);
        return *this;
    }
    YStringListItem& Append(const char* text) { return *this += text; }
    YStringListItem& AppendN(const char* source, unsigned count)
    {
        TextEdit edit(*this);
        YString::AppendN(source, count);
        return *this;
    }
    YStringListItem& Copy(int count, const char* text)
    {
        TextEdit edit(*this);
        YString::Copy(count, text);
        return *this;
    }
    void Empty() { FreeBuffer(); }
    void FreeBuffer()
    {
        TextEdit edit(*this);
        YString::FreeBuffer();
    }
    void Invalidate()
    {
        TextEdit edit(*this);
        YString::Invalidate();
    }
    int FindAndReplace(const char* find, const char* replacement, unsigned start = 0)
    {
        TextEdit edit(*this);
        return YString::FindAndReplace(find, replacement, start);
    }
    int AllocBuffer(unsigned count)
    {
        TextEdit edit(*this);
        return YString::AllocBuffer(count);
    }
    int AssignCopy(unsigned count, const char* source)
    {
        TextEdit edit(*this);
        return YString::AssignCopy(count, source);
    }
    int ConcatCopy(unsigned count1, const char* source1, unsigned count2, const char* source2)
    {
        TextEdit edit(*this);
        return YString::ConcatCopy(count1, source1, count2, source2);
    }
    int ConcatInPlace(unsigned count, const char* source)
    {
        TextEdit edit(*this);
        return YString::ConcatInPlace(count, source);
    }
    // Writable text: the list's index cannot follow what is written, so it is built again.
    char* Buffer()
    {
        TextHandedOut();
        return YString::Buffer();
    }
    char* GetBuffer() { return Buffer(); }
    char& operator[](unsigned index)
    {
        TextHandedOut();
        return YString::operator[](index);
    }
    char operator[](unsigned index) const { return YString::operator[](index); }

    uintptr_t GetReference() const { return m_reference; }
    void SetReference(uintptr_t reference);

private:
    friend class YStringListIndex;

    // Takes the item out of its list's index for the length of a text change.
    class TextEdit
    {
    public:
        explicit TextEdit(YStringListItem& item) : m_item(item) { m_item.TextChanging(); }
        ~TextEdit() { m_item.TextChanged(); }
        TextEdit(const TextEdit&) = delete;
        TextEdit& operator=(const TextEdit&) = delete;

    private:
        YStringListItem& m_item;
    };
    void TextChanging();
    void TextChanged();
    void TextHandedOut();

    uintptr_t m_reference;
    YStringListIndex* m_owner = nullptr; // the index of the list holding the item, if any
    int m_position = -1;                 // the item's place in that list, while the index trusts it
};

// The lookup index of a string list: its items by text and by reference, each in list order, and
// the items' places, renumbered lazily from the first place a change moved. Kept in step by the
// list's operations and by the items' setters; lookups cost O(1) on average.
class YStringListIndex
{
public:
    // Null when the heap refuses.
    static YStringListIndex* Make(const YArrayTemplate<YStringListItem*>& items);
    ~YStringListIndex();
    YStringListIndex(const YStringListIndex&) = delete;
    YStringListIndex& operator=(const YStringListIndex&) = delete;

    // False once a change could not be followed (the heap refused, or an item's text was handed
    // out for writing): the list then drops the index and builds it again when it needs it.
    bool IsUsable() const { return m_usable; }

    // The first item in list order, or -1.
    int FindText(const char* text);
    int FindReference(uintptr_t reference);
    int FindItem(const YStringListItem* item);

    // The array has just taken an item at the place; is about to drop the item at the place.
    void Inserted(int at);
    void Removing(int at);

    void TextChanging(YStringListItem* item);
    void TextChanged(YStringListItem* item);
    void ReferenceChanging(YStringListItem* item);
    void ReferenceChanged(YStringListItem* item);
    void TextHandedOut() { m_usable = false; }

private:
    struct TextHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    using Bucket = std::vector<YStringListItem*>; // in list order

    explicit YStringListIndex(const YArrayTemplate<YStringListItem*>& items) : m_items(items) {}
    int Position(YStringListItem* item);
    void Enter(YStringListItem* item);
    void Enter(Bucket& bucket, YStringListItem* item);
    template <class Map, class Key> void Leave(Map& map, const Key& key, YStringListItem* item);

    const YArrayTemplate<YStringListItem*>& m_items;
    std::unordered_map<std::string, Bucket, TextHash, std::equal_to<>> m_byText;
    std::unordered_map<uintptr_t, Bucket> m_byReference;
    int m_numbered = 0; // items before this place carry their place
    bool m_usable = true;
};

inline void YStringListItem::TextChanging()
{
    if (m_owner) m_owner->TextChanging(this);
}
inline void YStringListItem::TextChanged()
{
    if (m_owner) m_owner->TextChanged(this);
}
inline void YStringListItem::TextHandedOut()
{
    if (m_owner) m_owner->TextHandedOut();
}
inline void YStringListItem::SetReference(uintptr_t reference)
{
    if (m_owner) m_owner->ReferenceChanging(this);
    m_reference = reference;
    if (m_owner) m_owner->ReferenceChanged(this);
}

template <class T> class YStringListTemplate
{
public:
    YStringListTemplate() : m_items(16) {}
    YStringListTemplate(const YStringListTemplate&) = delete;
    YStringListTemplate& operator=(const YStringListTemplate&) = delete;

    virtual ~YStringListTemplate()
    {
        DropIndex();
        DeleteItems();
    }

    // 0 for an index outside the list; otherwise replaces the text (null leaves it invalid) and 1.
    virtual int SetStringAt(int index, const char* text)
    {
        if (index < 0 || index >= GetCount()) return 0;
        *m_items[index] = text;
        return 1;
    }

    // Inserts a new item with a copy of the text; the index it went to.
    virtual int InsertAt(int index, const char* text, uintptr_t reference = 0)
    {
        T* item = new (std::nothrow) T(text, reference);
        return item ? InsertItemAt(index, item) : -1;
    }

    // The index must be valid.
    virtual void RemoveAt(int index)
    {
        if (!m_items.ValidateIndex(index)) return;
        if (m_index) m_index->Removing(index);
        delete m_items[index];
        m_items.RemoveAt(index);
    }

    virtual void Clear()
    {
        DropIndex();
        DeleteItems();
        m_items.Empty();
    }

    // Appends the item texts with one "~" between consecutive items; text is not cleared first.
    virtual void GetText(YString& text) const
    {
        for (int i = 0; i < GetCount(); ++i)
        {
            if (i > 0) text += '~';
            const T& item = *m_items[i];
            text.ConcatInPlace(item.GetLen(), item.ToChars());
        }
    }

    // Replaces the list by the pieces between "~"; a trailing empty piece adds nothing.
    virtual void SetText(const char* text)
    {
        // Copied first: the text may belong to one of the items about to be deleted.
        YString scratch(text ? text : "");
        Clear();
        const char* p = scratch.ToChars();
        unsigned len = scratch.GetLen();
        unsigned start = 0;
        for (unsigned i = 0; i < len; ++i)
        {
            if (p[i] != '~') continue;
            InsertAt(GetCount(), YString(p + start, i - start).ToChars(), 0);
            start = i + 1;
        }
        if (start < len) InsertAt(GetCount(), p + start, 0);
    }

    int Add(const char* text, uintptr_t reference = 0) { return InsertAt(GetCount(), text, reference); }
    // The list takes over an item made with new.
    int AddItem(T* item) { return InsertItemAt(GetCount(), item); }
    int InsertItemAt(int index, T* item)
    {
        int at = m_items.InsertAt(index, item);
        if (at < 0)
            delete item; // the list could not grow; it owns the item all the same
        else if (m_index)
            m_index->Inserted(at);
        return at;
    }

    int GetCount() const { return m_items.GetCount(); }
    T* GetItemAt(int index) const { return m_items[index]; }
    T& operator[](int index) const { return *m_items[index]; }
    // The item's text, or null for an index outside the list.
    const char* GetStringAt(int index) const
    {
        return index >= 0 && index < GetCount() ? m_items[index]->ToChars() : nullptr;
    }
    uintptr_t GetReferenceAt(int index) const { return m_items[index]->GetReference(); }
    void SetReferenceAt(int index, uintptr_t reference) { m_items[index]->SetReference(reference); }

    // Searches by identity of the item.
    int Find(const T& item) const { return FindItem(&item); }
    int FindItem(const T* item) const
    {
        if (YStringListIndex* index = Index()) return index->FindItem(item);
        return m_items.Find(const_cast<T*>(item));
    }
    // The first item with the reference.
    int FindIndex(uintptr_t reference) const
    {
        if (YStringListIndex* index = Index()) return index->FindReference(reference);
        for (int i = 0; i < GetCount(); ++i)
            if (m_items[i]->GetReference() == reference) return i;
        return -1;
    }
    // The first item with the text, compared exactly byte by byte.
    int FindIndex(const char* text) const
    {
        if (YStringListIndex* index = Index()) return index->FindText(text);
        for (int i = 0; i < GetCount(); ++i)
            if (m_items[i]->Compare(text) == 0) return i;
        return -1;
    }
    uintptr_t FindReference(const char* text) const
    {
        int i = FindIndex(text);
        return i < 0 ? 0 : m_items[i]->GetReference();
    }

    int Remove(const T& item) { return RemoveFound(Find(item)); }
    int Remove(const char* text) { return RemoveFound(FindIndex(text)); }
    // Removes the first item whose text matches that of the given copy.
    int RemoveIt(T item) { return RemoveFound(FindIndex(item.ToChars())); }
    void RemoveLast() { RemoveAt(GetCount() - 1); }

    // Orders the items by text ignoring case.
    void Sort()
    {
        DropIndex(); // every place changes
        T** items = m_items.GetArray();
        if (items)
            std::sort(items, items + GetCount(),
                      [](const T* a, const T* b) { return YAsciiCaseCompare(a->ToChars(), b->ToChars()) < 0; });
    }
    // Binary search of a list ordered by Sort, ignoring case; the matching slot or null.
    T** FindEqual(const char* text) const
    {
        T** items = m_items.GetArray();
        if (!items || !text) return nullptr;
        T** end = items + GetCount();
        T** at = std::lower_bound(items, end, text,
                                  [](const T* a, const char* t) { return YAsciiCaseCompare(a->ToChars(), t) < 0; });
        return at != end && YAsciiCaseCompare((*at)->ToChars(), text) == 0 ? at : nullptr;
    }

protected:
    // Lists shorter than this are searched by a plain scan.
    static constexpr int kIndexFrom = 32;

    // The lookup index once the list has kIndexFrom items; null otherwise or when the heap refuses.
    YStringListIndex* Index() const
    {
        if constexpr (!std::is_same_v<T, YStringListItem>)
            return nullptr;
        else
        {
            if (m_index && !m_index->IsUsable()) DropIndex();
            if (!m_index && GetCount() >= kIndexFrom) m_index = YStringListIndex::Make(m_items);
            return m_index;
        }
    }
    void DropIndex() const
    {
        delete m_index;
        m_index = nullptr;
    }
    void DeleteItems()
    {
        for (int i = 0; i < GetCount(); ++i)
            delete m_items[i];
    }
    int RemoveFound(int index)
    {
        if (index < 0) return 0;
        RemoveAt(index);
        return 1;
    }

    YArrayTemplate<T*> m_items;
    mutable YStringListIndex* m_index = nullptr;
};

class YStringList : public YStringListTemplate<YStringListItem>
{
public:
    YStringList() = default;
    YStringList(const YStringList& other);
    YStringList& operator=(const YStringList& other);
    ~YStringList() override;

    // Replaces the items by copies of the other list's texts and references.
    void CopyFrom(const YStringList* other);
};

// A list of the texts in order, each with reference 0.
// A list that cannot grow is a failed allocation, as a container's.
inline YStringList YStringListOf(std::initializer_list<const char*> texts)
{
    YStringList list;
    for (const char* text : texts)
        YRequireGrowth(list.Add(text) >= 0);
    return list;
}

} // namespace ryxsdk_600
