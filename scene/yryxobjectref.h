// YRyxObjectRef: a pointer to an SDK object that reads null once the object is destroyed, by
// whatever road. It watches the object's property handler, which forgets its owner when the owner
// goes and is itself guarded by a handle, so a freed object is never read and an object made later
// at the same address is never taken for it. YRyxObjectRefList: a list of such pointers that drops
// its dead entries, read in constant time while nothing it may hold has died.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "objectmodel/yhandle.h"
#include "objectmodel/yryxpropertyhandler.h"

namespace ryxsdk_600
{

template <class T> class YRyxObjectRef
{
public:
    YRyxObjectRef() = default;
    explicit YRyxObjectRef(T* object) { Set(object); }

    // An object without a property handler cannot be watched: it is kept as given.
    void Set(T* object)
    {
        m_object = object;
        YRyxPropertyHandler* handler = object ? object->GetPropertyHandler() : nullptr;
        m_handler = HdlYPlug(handler);
        m_watched = handler != nullptr;
    }

    T* Get() const
    {
        if (!m_object || !m_watched) return m_object;
        auto* handler = static_cast<YRyxPropertyHandler*>(m_handler.GetPlug());
        return handler && handler->GetYRyxObject() == m_object ? m_object : nullptr;
    }

private:
    T* m_object = nullptr;
    HdlYPlug m_handler;
    bool m_watched = false;
};

// Process-wide count of owners let go by their property handlers, moved before the handler reads
// null (YRyxContainerProperties::ForgetOwner). An owner's handler outlives that moment, so a
// YRyxObjectRef to such an object turns null only after the count moved.
inline std::atomic<uint64_t> gYRyxOwnersForgotten{0};

inline uint64_t YRyxOwnersForgotten()
{
    return gYRyxOwnersForgotten.load(std::memory_order_relaxed);
}

inline void NoteYRyxOwnerForgotten()
{
    gYRyxOwnersForgotten.fetch_add(1, std::memory_order_relaxed);
}

// The entries in order, without the dead ones: they are dropped at the first call after the count
// above moved, so a reader sees the counts and indexes of a list pruned at every call. For objects
// whose handler forgets its owner through YRyxContainerProperties (characters, control-set plugs).
template <class T> class YRyxObjectRefList
{
public:
    int Count()
    {
        Prune();
        return static_cast<int>(m_refs.size());
    }

    T* Get(int index)
    {
        Prune();
        return index >= 0 && index < static_cast<int>(m_refs.size()) ? m_refs[std::size_t(index)].Get() : nullptr;
    }

    // The new entry's index.
    int Append(T* object)
    {
        Prune();
        m_refs.emplace_back(object);
        // one that is already gone (null, or added from its own destruction) goes at the next call
        if (!m_refs.back().Get()) m_stale = true;
        return static_cast<int>(m_refs.size()) - 1;
    }

    // The object the entry held; null for an index outside the list.
    T* RemoveAt(int index)
    {
        Prune();
        if (index < 0 || index >= static_cast<int>(m_refs.size())) return nullptr;
        T* object = m_refs[std::size_t(index)].Get();
        m_refs.erase(m_refs.begin() + index);
        return object;
    }

    // Empties the list and gives its entries, dead ones included.
    std::vector<YRyxObjectRef<T>> TakeAll()
    {
        std::vector<YRyxObjectRef<T>> taken;
        taken.swap(m_refs);
        m_stale = false;
        m_prunedAt = YRyxOwnersForgotten();
        return taken;
    }

private:
    void Prune()
    {
        const uint64_t forgotten = YRyxOwnersForgotten();
        if (forgotten == m_prunedAt && !m_stale) return;
        m_prunedAt = forgotten;
        m_stale = false;
        std::erase_if(m_refs, [](const YRyxObjectRef<T>& ref) { return ref.Get() == nullptr; });
    }

    std::vector<YRyxObjectRef<T>> m_refs;
    uint64_t m_prunedAt = 0;
    bool m_stale = false;
};

} // namespace ryxsdk_600
