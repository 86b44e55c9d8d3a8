// YRyxStableList: items in the order they came, any of which can leave without disturbing the
// order of the rest. Each item sits in a slot, numbered in that order; an item that leaves empties
// its slot, and a Fenwick tree over the filled slots turns positions into slots and back in
// logarithmic time (directly while no slot is empty). Empty slots at the end are dropped at once;
// the others are squeezed out when they are as many as the filled ones, which renumbers the slots
// (their order stays) and tells the caller so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace ryxsdk_600
{

template <class T> class YRyxStableList
{
public:
    std::size_t GetCount() const { return m_items.size() - m_empty; }
    bool IsEmpty() const { return GetCount() == 0; }
    // The number of slots, filled or not.
    std::size_t GetSlotCount() const { return m_items.size(); }
    bool IsFilled(std::size_t slot) const { return slot < m_filled.size() && m_filled[slot] != 0; }
    T& AtSlot(std::size_t slot) { return m_items[slot]; }
    const T& AtSlot(std::size_t slot) const { return m_items[slot]; }

    // The slot of the item at a position, 0 .. GetCount() - 1.
    std::size_t SlotAt(std::size_t position) const
    {
        if (m_empty == 0) return position;
        std::size_t slot = 0;
        std::size_t left = position + 1;
        std::size_t step = 1;
        while (step * 2 <= m_tree.size())
            step *= 2;
        for (; step > 0; step /= 2)
            if (slot + step <= m_tree.size() && m_tree[slot + step - 1] < left)
            {
                slot += step;
                left -= m_tree[slot - 1];
            }
        return slot;
    }
    // The position of the item in a filled slot.
    std::size_t PositionOf(std::size_t slot) const { return m_empty == 0 ? slot : FilledUpTo(slot + 1) - 1; }
    T& operator[](std::size_t position) { return m_items[SlotAt(position)]; }
    const T& operator[](std::size_t position) const { return m_items[SlotAt(position)]; }

    // Appends the item; its slot.
    std::size_t Append(T item)
    {
        const std::size_t index = m_items.size() + 1; // in the tree, from 1
        const std::size_t below = index - (index & (~index + 1));
        // Room in the three lists first: they grow together or not at all.
        for (std::size_t room : {m_tree.capacity(), m_items.capacity(), m_filled.capacity()})
            if (room < index)
            {
                m_tree.reserve(2 * index);
                m_items.reserve(2 * index);
                m_filled.reserve(2 * index);
                break;
            }
        m_tree.push_back(std::uint32_t(1 + FilledUpTo(index - 1) - FilledUpTo(below)));
        m_items.push_back(std::move(item));
        m_filled.push_back(1);
        return index - 1;
    }

    // Empties a filled slot. True when the slots were renumbered afterwards (squeezed): the caller
    // takes the new slots from ForEach.
    bool Erase(std::size_t slot)
    {
        m_filled[slot] = 0;
        m_items[slot] = T();
        ++m_empty;
        for (std::size_t index = slot + 1; index <= m_tree.size(); index += index & (~index + 1))
            --m_tree[index - 1];
        // The tree's entries below the last slot never count it, so the end can simply go.
        while (!m_filled.empty() && !m_filled.back())
        {
            m_filled.pop_back();
            m_items.pop_back();
            m_tree.pop_back();
            --m_empty;
        }
        if (m_empty < 16 || m_empty < GetCount()) return false;
        Squeeze();
        return true;
    }

    // The filled slots in order: visit (slot, item).
    template <class Visit> void ForEach(Visit visit)
    {
        for (std::size_t slot = 0; slot < m_items.size(); ++slot)
            if (m_filled[slot]) visit(slot, m_items[slot]);
    }


    // Squeezes the empty slots out and hands the items over in order (slot = position), for a
    // caller that reorders them in place.
    std::vector<T>& Items()
    {
        Squeeze();
        return m_items;
    }

    void Clear()
    {
        m_items.clear();
        m_filled.clear();
        m_tree.clear();
        m_empty = 0;
    }

private:
    // The number of filled slots among the first count.
    std::size_t FilledUpTo(std::size_t count) const
    {
        std::size_t sum = 0;
        for (std::size_t index = count; index > 0; index -= index & (~index + 1))
            sum += m_tree[index - 1];
        return sum;
    }

    void Squeeze()
    {
        if (m_empty == 0) return;
        std::size_t out = 0;
        for (std::size_t slot = 0; slot < m_items.size(); ++slot)
        {
            if (!m_filled[slot]) continue;
            if (out != slot) m_items[out] = std::move(m_items[slot]);
            ++out;
        }
        m_items.resize(out);
        m_filled.assign(out, 1);
        // Every slot filled: each entry counts the whole range it covers.
        m_tree.resize(out);
        for (std::size_t index = 1; index <= out; ++index)
            m_tree[index - 1] = std::uint32_t(index & (~index + 1));
        m_empty = 0;
    }

    std::vector<T> m_items;
    std::vector<std::uint8_t> m_filled;
    std::vector<std::uint32_t> m_tree;
    std::size_t m_empty = 0;
};

} // namespace ryxsdk_600
