// YRyxSdkNameIndex: the SDK manager's side index of one named kind, from an object's full name to
// the objects that have it, in the order they were listed. Finding the n-th object of a name, and
// keeping the index in step when objects are listed, unlisted or renamed, costs about as much as
// a hash lookup, so lookups by name stay near-linear over many objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ryxsdk_600
{

class YRyxObject;

class YRyxSdkNameIndex
{
public:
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

    struct Entry
    {
        uint64_t order;
        YRyxObject* object; // null for a gap
    };
    // The objects of one name by listing order; removals leave gaps, closed up when an indexed
    // read or their number asks for it.
    struct Bucket
    {
        std::vector<Entry> entries;
        std::size_t head = 0; // the entries before it are dead
        std::size_t live = 0;
    };
    // Found by a name's text without copying it.
    struct NameHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
    };
    using Buckets = std::unordered_map<std::string, Bucket, NameHash, std::equal_to<>>;
    struct Filed
    {
        uint64_t order;
        Buckets::value_type* bucket; // element references stay valid across rehashing
    };

    void File(YRyxObject* object, uint64_t order);
    void Unfile(const Filed& filed);
    static void Compact(Bucket& bucket);

    Buckets m_buckets;
    std::unordered_map<const YRyxObject*, Filed> m_filed;
    uint64_t m_nextOrder = 0;
};

} // namespace ryxsdk_600
