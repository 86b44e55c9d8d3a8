// The SDK manager's index of objects by full name.
#include "scene/yryxsdknameindex.h"

#include <algorithm>

#include "objectmodel/yryxobject.h"

namespace ryxsdk_600
{

void YRyxSdkNameIndex::Add(YRyxObject* object)
{
    File(object, m_nextOrder++);
}

bool YRyxSdkNameIndex::Remove(YRyxObject* object)
{
    const auto found = m_filed.find(object);
    if (found == m_filed.end()) return false;
    Unfile(found->second);
    m_filed.erase(found);
    return true;
}

bool YRyxSdkNameIndex::Renamed(YRyxObject* object)
{
    const auto found = m_filed.find(object);
    if (found == m_filed.end()) return false;
    const Filed filed = found->second;
    if (filed.bucket->first == object->GetName()) return true;
    Unfile(filed);
    m_filed.erase(found);
    File(object, filed.order);
    return true;
}

YRyxObject* YRyxSdkNameIndex::Find(const char* name, int index)
{
    if (!name || index < 0) return nullptr;
    const auto found = m_buckets.find(std::string_view(name));
    if (found == m_buckets.end()) return nullptr;
    Bucket& bucket = found->second;
    if (std::size_t(index) >= bucket.live) return nullptr;
    if (bucket.entries.size() - bucket.head != bucket.live) Compact(bucket);
    return bucket.entries[bucket.head + std::size_t(index)].object;
}

void YRyxSdkNameIndex::Clear()
{
    m_buckets.clear();
    m_filed.clear();
}

void YRyxSdkNameIndex::File(YRyxObject* object, uint64_t order)
{
    Buckets::value_type& bucket = *m_buckets.try_emplace(object->GetName()).first;
    std::vector<Entry>& entries = bucket.second.entries;
    const Entry entry{order, object};
    if (entries.empty() || entries.back().order < order)
        entries.push_back(entry);
    else
        // An object renamed into a name that later objects have: its place by listing order.
        entries.insert(std::lower_bound(entries.begin() + std::ptrdiff_t(bucket.second.head), entries.end(),
                                        entry,
                                        [](const Entry& a, const Entry& b) { return a.order < b.order; }),
                       entry);
    ++bucket.second.live;
    m_filed[object] = Filed{order, &bucket};
}

void YRyxSdkNameIndex::Unfile(const Filed& filed)
{
    Bucket& bucket = filed.bucket->second;
    std::vector<Entry>& entries = bucket.entries;
    const auto at =
        std::lower_bound(entries.begin() + std::ptrdiff_t(bucket.head), entries.end(), filed.order,
                         [](const Entry& e, uint64_t order) { return e.order < order; });
    at->object = nullptr;
    if (--bucket.live == 0)
    {
        m_buckets.erase(filed.bucket->first);
        return;
    }
    // Gaps at either end go at once, the rest when the dead outnumber the live entries.
    while (!entries[bucket.head].object)
        ++bucket.head;
    while (!entries.back().object)
        entries.pop_back();
    if (entries.size() > 2 * bucket.live + kSlack) Compact(bucket);
}

void YRyxSdkNameIndex::Compact(Bucket& bucket)
{
    std::size_t to = 0;
    for (std::size_t from = bucket.head; from < bucket.entries.size(); ++from)
        if (bucket.entries[from].object) bucket.entries[to++] = bucket.entries[from];
    bucket.entries.resize(to);
    bucket.head = 0;
}

} // namespace ryxsdk_600
