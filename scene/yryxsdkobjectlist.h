// YRyxSdkObjectList: the list the SDK manager keeps of each kind it makes, in creation order.
// Destroying finds an object by pointer through an index, and a removal leaves a gap that the list
// closes only when an indexed read or the gaps' number asks for it, so creating, destroying and
// reading many objects in any order stays near-linear.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace ryxsdk_600
{

template <class T> class YRyxSdkObjectList
{
public:
    int GetCount() const { return static_cast<int>(m_index.size()); }

    // Null outside 0 .. count - 1.
    T* Get(int index)
    {
        if (index < 0 || index >= GetCount()) return nullptr;
        if (HasGaps()) Compact();
        return m_slots[m_head + static_cast<std::size_t>(index)];
    }

    void Add(T* object)
    {
        m_index.emplace(object, m_slots.size());
        m_slots.push_back(object);
    }

    // False when the object is not listed.
    bool Remove(T* object)
    {
        const auto found = m_index.find(object);
        if (found == m_index.end()) return false;
        m_slots[found->second] = nullptr;
        m_index.erase(found);
        // Gaps at either end are dropped at once; those inside wait for a compaction.
        while (m_head < m_slots.size() && !m_slots[m_head])
            ++m_head;
        while (m_slots.size() > m_head && !m_slots.back())
            m_slots.pop_back();
        if (m_head == m_slots.size())
        {
            m_slots.clear();
            m_head = 0;
        }
        else if (m_slots.size() - m_index.size() > m_index.size() + kSlack)
        {
            Compact();
        }
        return true;
    }

    // The first object, in list order, for which the test is true; null when none is.
    template <class Test> T* FindFirst(Test test) const
    {
        for (std::size_t i = m_head; i < m_slots.size(); ++i)
            if (m_slots[i] && test(m_slots[i])) return m_slots[i];
        return nullptr;
    }

    // Takes the objects out one by one, first to last, and hands each to destroy, until the list
    // is empty: destroy may make or destroy other objects of the list.
    template <class Destroy> void Clear(Destroy destroy)
    {
        while (!m_index.empty())
        {
            T* first = m_slots[m_head];
            Remove(first);
            destroy(first);
        }
    }

private:
    static constexpr std::size_t kSlack = 32;

    bool HasGaps() const { return m_slots.size() - m_head != m_index.size(); }

    void Compact()
    {
        std::size_t to = 0;
        for (std::size_t from = m_head; from < m_slots.size(); ++from)
        {
            if (!m_slots[from]) continue;
            m_slots[to] = m_slots[from];
            m_index[m_slots[to]] = to;
            ++to;
        }
        m_slots.resize(to);
        m_head = 0;
    }

    // Live objects and gaps (null); the slots before m_head are dead.
    std::vector<T*> m_slots;
    std::size_t m_head = 0;
    // Object -> its slot.
    std::unordered_map<T*, std::size_t> m_index;
};

} // namespace ryxsdk_600
