// YRyxSdkNameIndex: the SDK manager's side index of one named kind, from an object's full name to
// the objects that have it, in the order they were listed. Finding the n-th object of a name, and
// keeping the index in step when objects are listed, unlisted or renamed, costs about as much as
// a hash lookup, so lookups by name stay near-linear over many objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ryxsdk_600
{

class YRyxObject;

class YRyxSdkNameIndex
{
public:
    using Hasher = std::size_t (*)(std::string_view name);

    // A hasher other than the standard one lets a test make names collide.
    explicit YRyxSdkNameIndex(Hasher hasher = nullptr);
    YRyxSdkNameIndex(const YRyxSdkNameIndex&) = delete;
    YRyxSdkNameIndex& operator=(const YRyxSdkNameIndex&) = delete;
    ~YRyxSdkNameIndex();

    // Files the object under its current name, after every object filed before it.
    void Add(YRyxObject* object);
    // False when the object is not filed.
    bool Remove(YRyxObject* object);
    // Files the object again under its current name, at its place in listing order; false when it
    // is not filed.
    bool Renamed(YRyxObject* object);
    // The object of that full name with that many of the same name filed before it; null when
    // there is none.
    YRyxObject* Find(const char* name, int index);
    void Clear();

private:
    static constexpr std::size_t kSlack = 8;
    static constexpr std::size_t kNone = ~std::size_t(0);

    struct Entry
    {
        uint64_t order;
        YRyxObject* object; // null for a gap
    };
    // The objects of a name two or more have, by listing order; removals leave gaps, closed up
    // when an indexed read or their number asks for it.
    struct Group
    {
        std::vector<Entry> entries;
        std::size_t head = 0; // the entries before it are dead
        std::size_t live = 0;
    };
    // Both tables are open addressed with linear probing and close up on removal, so filing and
    // unfiling a name held by one object make no heap block and touch a slot or two of each.
    // A name's slot: its hash and its one object, or its group with the low bit set; 0 when free.
    struct NameSlot
    {
        std::size_t hash;
        uintptr_t value;
    };
    // An object's filing: its place in listing order and the hash of the name it is filed under
    // (a renamed object's old name is gone by the time it is filed again).
    struct ObjectSlot
    {
        const YRyxObject* object; // null when free
        uint64_t order;
        std::size_t hash;
    };

    static bool IsFree(const NameSlot& slot) { return !slot.value; }
    static bool IsFree(const ObjectSlot& slot) { return !slot.object; }
    std::size_t Home(const NameSlot& slot) const { return NameHome(slot.hash); }
    std::size_t Home(const ObjectSlot& slot) const { return ObjectHome(slot.object); }
    static bool IsGroup(uintptr_t value) { return value & 1; }
    static Group* GroupOf(uintptr_t value) { return reinterpret_cast<Group*>(value & ~uintptr_t(1)); }
    static YRyxObject* ObjectOf(uintptr_t value) { return reinterpret_cast<YRyxObject*>(value); }
    // The full name every object of the slot has.
    static const char* NameOf(const NameSlot& slot);

    std::size_t Hash(std::string_view name) const;
    std::size_t NameHome(std::size_t hash) const;
    std::size_t ObjectHome(const YRyxObject* object) const;
    // The slot of that name, or kNone.
    std::size_t FindName(std::size_t hash, std::string_view name) const;
    // The slot of the object's filing, or kNone.
    std::size_t FindObject(const YRyxObject* object) const;
    // The slot of the name holding the object filed under that hash and order.
    std::size_t FindFiled(std::size_t hash, const YRyxObject* object, uint64_t order) const;
    // The first free slot from there on.
    template <class Slot> static std::size_t FreeFrom(const std::vector<Slot>& slots, std::size_t at);
    // Room for that many at most three quarters full, the slots filed again when the table grows.
    template <class Slot> void Reserve(std::vector<Slot>& slots, std::size_t count, unsigned& shift);
    // Linear probing's removal: the slots after the freed one that would no longer be found move
    // back.
    template <class Slot> void CloseUp(std::vector<Slot>& slots, std::size_t at);

    void File(YRyxObject* object, uint64_t order);
    void Unfile(std::size_t objectSlot);
    static void Compact(Group& group);
    void FreeGroups();

    Hasher m_hasher;
    std::vector<NameSlot> m_names;
    std::vector<ObjectSlot> m_objects;
    std::size_t m_nameCount = 0;
    std::size_t m_objectCount = 0;
    unsigned m_nameShift = 64;
    unsigned m_objectShift = 64;
    uint64_t m_nextOrder = 0;
};

} // namespace ryxsdk_600
