// YStringList: an owning, ordered list of texts, each with a pointer-wide reference, and its
// one-line text form joined with "~".
#pragma once

#include "foundation/yarrayul.h"
#include "foundation/ystringa.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <strings.h>

namespace ryxsdk_600
{

// A text with a reference that callers use for an id, an enumeration value or a pointer.
class YStringListItem : public YString
{
public:
    explicit YStringListItem(const char* text = "", uintptr_t reference = 0)
        : YString(text), m_reference(reference)
    {
    }

    // Assigning a text keeps the reference.
    using YString::operator=;

    uintptr_t GetReference() const { return m_reference; }
    void SetReference(uintptr_t reference) { m_reference = reference; }

private:
    uintptr_t m_reference;
};

template <class T> class YStringListTemplate
{
public:
    YStringListTemplate() : m_items(16) {}
    YStringListTemplate(const YStringListTemplate&) = delete;
    YStringListTemplate& operator=(const YStringListTemplate&) = delete;

    virtual ~YStringListTemplate() { DeleteItems(); }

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
        delete m_items[index];
        m_items.RemoveAt(index);
    }

    virtual void Clear()
    {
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
        if (at < 0) delete item; // the list could not grow; it owns the item all the same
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
    int FindItem(const T* item) const { return m_items.Find(const_cast<T*>(item)); }
    int FindIndex(uintptr_t reference) const
    {
        for (int i = 0; i < GetCount(); ++i)
            if (m_items[i]->GetReference() == reference) return i;
        return -1;
    }
    // Exact byte comparison of the texts.
    int FindIndex(const char* text) const
    {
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
        T** items = m_items.GetArray();
        if (items)
            std::sort(items, items + GetCount(),
                      [](const T* a, const T* b) { return strcasecmp(a->ToChars(), b->ToChars()) < 0; });
    }
    // Binary search of a list ordered by Sort, ignoring case; the matching slot or null.
    T** FindEqual(const char* text) const
    {
        T** items = m_items.GetArray();
        if (!items || !text) return nullptr;
        T** end = items + GetCount();
        T** at = std::lower_bound(items, end, text,
                                  [](const T* a, const char* t) { return strcasecmp(a->ToChars(), t) < 0; });
        return at != end && strcasecmp((*at)->ToChars(), text) == 0 ? at : nullptr;
    }

protected:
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

} // namespace ryxsdk_600
