// Ordered handle lists: a plain array while small, then an index from handle to record and
// tombstones counted out by a Fenwick tree.
#include "objectmodel/yhandlelist.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <unordered_map>

#include "objectmodel/yplug.h"

namespace ryxsdk_600::detail
{

namespace
{

// Lists up to this size stay a plain array; longer ones get the index.
constexpr int kSmallList = 32;
// How far an insert looks for a tombstone to shift into before it opens a run of its own.
constexpr int kTombstoneReach = 64;

// Isolates the lowest set bit: 12 (binary 1100) gives 4. It is also a tree node's span: node i
// counts the live slots among the LowBit(i) slots that end at slot i - 1.
inline int LowBit(int i)
{
    return i & -i;
}

} // namespace

// The per-slot arrays must grow and shrink together with the list's m_slots, and tree stays one
// longer. For live records ids and slotOf are inverses, and `where` holds one entry per record, so
// a handle named twice has two. Shifting a record rewrites ids and slotOf but leaves `where`
// alone.
struct YHandleIndex
{
    std::vector<uint8_t> dead;   // per slot
    std::vector<int32_t> tree;   // live slots, 1-based Fenwick tree; tree[0] unused
    std::vector<int32_t> ids;    // per slot: the id of its record, -1 for a tombstone
    std::vector<int32_t> slotOf; // per id: the slot of its record
    std::vector<int32_t> freeIds;
    std::unordered_multimap<YHandleKey, int32_t, YHandleKeyHash> where; // handle -> id
    std::vector<int32_t> scratch;
    int deadCount = 0;

    int Slots() const { return int(dead.size()); }

    // Live records among slots [0, n).
    int PrefixLive(int n) const
    {
        int sum = 0;
        // Each step drops the lowest bit: n = 6 adds tree[6] (slots 4 and 5) and tree[4] (slots 0
        // to 3).
        for (int p = n; p > 0; p -= LowBit(p))
            sum += tree[size_t(p)];
        return sum;
    }

    // The slot of the k-th live record, k from 1.
    int SlotOfLive(int k) const
    {
        const int n = int(tree.size()) - 1;
        int step = 1;
        while (step * 2 <= n)
            step *= 2;
        int pos = 0;
        for (; step > 0; step /= 2)
        {
            // Strictly less keeps the descent in front of the wanted record. With four slots and
            // slot 1 dead, nodes 1 to 4 hold 1, 1, 1, 3. For k = 2 the step of 4 is refused, the
            // step of 2 is taken and leaves k = 1, the step of 1 is refused, and slot 2 is the
            // answer.
            if (pos + step <= n && tree[size_t(pos + step)] < k)
            {
                pos += step;
                k -= tree[size_t(pos)];
            }
        }
        return pos;
    }

    void Add(int slot, int delta)
    {
        for (int p = slot + 1; p < int(tree.size()); p += LowBit(p))
            tree[size_t(p)] += delta;
    }

    // A live slot at the end.
    void AppendLive()
    {
        const int p = int(tree.size());
        int sum = 1;
        // The new node may span older ones: node 8 adds tree[7], tree[6] and tree[4] to its own 1.
        for (int j = p - 1; j > p - LowBit(p); j -= LowBit(j))
            sum += tree[size_t(j)];
        tree.push_back(sum);
        dead.push_back(0);
        ids.push_back(-1);
    }

    void AllLive(int n)
    {
        dead.assign(size_t(n), 0);
        tree.resize(size_t(n) + 1);
        tree[0] = 0;
        for (int i = 1; i <= n; i++)
            tree[size_t(i)] = LowBit(i);
        deadCount = 0;
    }

    // Recomputes the tree's nodes that cover slots from `from` on; those below stay valid.
    void RebuildTreeFrom(int from)
    {
        const int n = Slots();
        tree.resize(size_t(n) + 1);
        scratch.resize(size_t(n - from) + 1);
        // Reads only nodes up to `from`, which are still valid. Afterwards scratch[i] is the
        // number of live slots before slot from + i.
        scratch[0] = PrefixLive(from);
        for (int j = from; j < n; j++)
            scratch[size_t(j - from) + 1] = scratch[size_t(j - from)] + (dead[size_t(j)] ? 0 : 1);
        for (int i = from + 1; i <= n; i++)
        {
            const int low = i - LowBit(i);
            const int below = low >= from ? scratch[size_t(low - from)] : PrefixLive(low);
            tree[size_t(i)] = scratch[size_t(i - from)] - below;
        }
    }

    int NewId(int slot)
    {
        int id;
        if (!freeIds.empty())
        {
            id = freeIds.back();
            freeIds.pop_back();
            slotOf[size_t(id)] = slot;
        }
        else
        {
            id = int(slotOf.size());
            slotOf.push_back(slot);
        }
        ids[size_t(slot)] = id;
        return id;
    }

    void Forget(const YHandleKey& key, int id)
    {
        // Several records may name the same handle, so the id tells which entry belongs to the
        // record that goes.
        auto range = where.equal_range(key);
        for (auto it = range.first; it != range.second; ++it)
        {
            if (it->second == id)
            {
                where.erase(it);
                return;
            }
        }
    }

    // The tombstone nearest to the slot within reach, the one in front on a tie; -1 when none.
    int NearestDead(int slot) const
    {
        if (deadCount == 0) return -1;
        const uint8_t* base = dead.data();
        const int low = std::max(0, slot - kTombstoneReach);
        const int high = std::min(Slots(), slot + kTombstoneReach);
        const void* before = slot > low ? memrchr(base + low, 1, size_t(slot - low)) : nullptr;
        const void* after = high > slot ? std::memchr(base + slot, 1, size_t(high - slot)) : nullptr;
        const int b = before ? int(static_cast<const uint8_t*>(before) - base) : -1;
        const int a = after ? int(static_cast<const uint8_t*>(after) - base) : -1;
        if (b < 0) return a;
        // Compares how many records each side would move. For slot 10 with tombstones at 7 and 12,
        // both sides move two (8 and 9, or 10 and 11), so 3 <= 3 picks 7.
        if (a < 0 || slot - b <= a - slot + 1) return b;
        return a;
    }
};

template <class Record> YHandleList<Record>::YHandleList() : m_live(0) {}

namespace
{
std::atomic<uint64_t> gLastEditStamp{0};
} // namespace

template <class Record> void YHandleList<Record>::Edited()
{
    // One counter serves all lists in the process, so two lists do not share a stamp. Relaxed
    // order is enough, since only the uniqueness of the number matters. Stamps start at 1; 0 marks
    // a list not yet edited.
    m_editStamp = gLastEditStamp.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Defined here because deleting m_index needs the complete YHandleIndex, which the header only
// declares.
template <class Record> YHandleList<Record>::~YHandleList() = default;

template <class Record> int YHandleList<Record>::SlotOf(int index) const
{
    if (!m_index || m_index->deadCount == 0) return index;
    return m_index->SlotOfLive(index + 1);
}

template <class Record> const Record& YHandleList<Record>::At(int index) const
{
    return m_slots[size_t(SlotOf(index))];
}

template <class Record> Record& YHandleList<Record>::At(int index)
{
    return m_slots[size_t(SlotOf(index))];
}

template <class Record> void YHandleList<Record>::BuildIndex() const
{
    // Searches on a const list come here too, which is why m_index is mutable. A plain list has no
    // tombstones, so record i starts in slot i with id i.
    auto index = std::make_unique<YHandleIndex>();
    const int n = int(m_slots.size());
    index->AllLive(n);
    index->ids.resize(size_t(n));
    index->slotOf.resize(size_t(n));
    index->where.reserve(size_t(n));
    for (int i = 0; i < n; i++)
    {
        index->ids[size_t(i)] = i;
        index->slotOf[size_t(i)] = i;
        index->where.emplace(HandleKeyOf(m_slots[size_t(i)]), i);
    }
    m_index = std::move(index);
}

// Squeezes the tombstones out. The index keeps its ids, so only their slots are rewritten; a list
// that has become small drops the index.
template <class Record> void YHandleList<Record>::Compact()
{
    YHandleIndex& ix = *m_index;
    int w = 0;
    for (int slot = 0; slot < int(m_slots.size()); slot++)
    {
        if (ix.dead[size_t(slot)]) continue;
        m_slots[size_t(w)] = m_slots[size_t(slot)];
        ix.ids[size_t(w)] = ix.ids[size_t(slot)];
        ix.slotOf[size_t(ix.ids[size_t(w)])] = w;
        w++;
    }
    m_slots.resize(size_t(w));
    if (m_live <= kSmallList)
    {
        m_index.reset();
        return;
    }
    ix.ids.resize(size_t(w));
    ix.AllLive(w);
}

template <class Record> void YHandleList<Record>::ShiftBetween(int tombstone, int slot)
{
    // The tombstone must be the nearest on its side, because each slot in between is taken to hold
    // a live record. With tombstone 3 and slot 6, records 4 and 5 move to 3 and 4 and place 5
    // comes free; with tombstone 8 and slot 6, records 6 and 7 move to 7 and 8 and place 6 comes
    // free.
    YHandleIndex& ix = *m_index;
    int first, last; // the slots whose records move
    if (tombstone < slot)
    {
        first = tombstone + 1;
        last = slot;
        std::move(m_slots.begin() + first, m_slots.begin() + last, m_slots.begin() + tombstone);
        std::move(ix.ids.begin() + first, ix.ids.begin() + last, ix.ids.begin() + tombstone);
        first--;
        last--;
    }
    else
    {
        first = slot;
        last = tombstone;
        std::move_backward(m_slots.begin() + first, m_slots.begin() + last, m_slots.begin() + last + 1);
        std::move_backward(ix.ids.begin() + first, ix.ids.begin() + last, ix.ids.begin() + last + 1);
        first++;
        last++;
    }
    // By now first and last bound the new places of the moved records. The freed place may keep a
    // stale id until NewId overwrites it.
    for (int t = first; t < last; t++)
        ix.slotOf[size_t(ix.ids[size_t(t)])] = t;
    // The tombstone is filled; every slot between stays live.
    ix.dead[size_t(tombstone)] = 0;
    ix.Add(tombstone, 1);
    ix.deadCount--;
}

template <class Record> void YHandleList<Record>::OpenGap(int slot, int size)
{
    YHandleIndex& ix = *m_index;
    m_slots.insert(m_slots.begin() + slot, size_t(size), Record{});
    ix.dead.insert(ix.dead.begin() + slot, size_t(size), uint8_t(1));
    ix.ids.insert(ix.ids.begin() + slot, size_t(size), -1);
    // Live records behind the run moved by size slots. Tombstones are passed over, as their id of
    // -1 would index outside slotOf.
    for (int t = slot + size; t < int(m_slots.size()); t++)
        if (!ix.dead[size_t(t)]) ix.slotOf[size_t(ix.ids[size_t(t)])] = t;
    ix.deadCount += size;
    ix.RebuildTreeFrom(slot);
}

template <class Record> void YHandleList<Record>::InsertIndexed(int index, const Record& record)
{
    YHandleIndex& ix = *m_index;
    int at;
    if (index == m_live)
    {
        at = int(m_slots.size());
        m_slots.push_back(record);
        ix.AppendLive();
    }
    else
    {
        int slot = SlotOf(index);
        int tombstone = ix.NearestDead(slot);
        if (tombstone < 0)
        {
            // A run in proportion to the records shifted keeps repeated inserts here cheap; it
            // never takes the tombstones past the live records.
            const int shifted = int(m_slots.size()) - slot;
            // An insert in front of 1000 live records without tombstones opens a run of 1 + 1000 /
            // 8 = 126.
            const int size = std::clamp(1 + shifted / 8, 1, std::max(1, m_live - ix.deadCount));
            OpenGap(slot, size);
            slot += size;
            // The run's last tombstone touches the slot, so ShiftBetween moves no record and only
            // marks that place live.
            tombstone = slot - 1;
        }
        ShiftBetween(tombstone, slot);
        at = tombstone < slot ? slot - 1 : slot;
        m_slots[size_t(at)] = record;
    }
    ix.where.emplace(HandleKeyOf(record), ix.NewId(at));
    m_live++;
}

template <class Record> void YHandleList<Record>::Insert(int index, const Record& record)
{
    index = std::clamp(index, 0, m_live);
    // An append to a list with records leaves the stamp alone, as the earlier records keep their
    // positions. The first record of an empty list counts as an edit.
    if (index != m_live || m_live == 0) Edited();
    if (!m_index)
    {
        // Appends keep a plain list plain at any length. An insert inside does so only below 32
        // records; from 32 on it builds the index first.
        if (index == m_live || m_live < kSmallList)
        {
            m_slots.insert(m_slots.begin() + index, record);
            m_live++;
            return;
        }
        BuildIndex();
    }
    InsertIndexed(index, record);
}

template <class Record> void YHandleList<Record>::RemoveAt(int index)
{
    if (index < 0 || index >= m_live) return;
    Edited();
    if (!m_index)
    {
        if (index == m_live - 1 || m_live <= kSmallList)
        {
            m_slots.erase(m_slots.begin() + index);
            m_live--;
            return;
        }
        BuildIndex();
    }
    YHandleIndex& ix = *m_index;
    const int slot = SlotOf(index);
    const int id = ix.ids[size_t(slot)];
    ix.Forget(HandleKeyOf(m_slots[size_t(slot)]), id);
    ix.freeIds.push_back(id);
    ix.ids[size_t(slot)] = -1;
    ix.dead[size_t(slot)] = 1;
    ix.Add(slot, -1);
    ix.deadCount++;
    m_live--;
    // Trailing tombstones go at once (the tree's entries never cover later slots), so lists emptied
    // from the end never need squeezing.
    while (!m_slots.empty() && ix.dead.back())
    {
        m_slots.pop_back();
        ix.dead.pop_back();
        ix.ids.pop_back();
        ix.tree.pop_back();
        ix.deadCount--;
    }
    // 40 live records with 41 tombstones are squeezed and keep their index; 20 live with 32
    // tombstones, or 16 live, return to a plain array. The distance between 16 here and 32 for
    // building keeps a list from switching form at every small change.
    if ((ix.deadCount > m_live && ix.deadCount >= kSmallList) || m_live <= kSmallList / 2) Compact();
}

template <class Record> void YHandleList<Record>::Set(int index, const Record& record)
{
    Edited();
    const int slot = SlotOf(index);
    if (m_index)
    {
        const YHandleKey before = HandleKeyOf(m_slots[size_t(slot)]);
        const YHandleKey after = HandleKeyOf(record);
        // The id stays with the slot and only its entry in `where` moves to the new handle. An
        // equal handle needs no index work, even if the rest of the record differs.
        if (!(before == after))
        {
            const int id = m_index->ids[size_t(slot)];
            m_index->Forget(before, id);
            m_index->where.emplace(after, id);
        }
    }
    m_slots[size_t(slot)] = record;
}

template <class Record> int YHandleList<Record>::FindSlot(const YHandleKey& key, bool last) const
{
    // The result is a slot, which FindFirst and FindLast turn into a position. The first search of
    // a plain list longer than 32 pays for the index.
    if (!m_index && m_live > kSmallList) BuildIndex();
    if (!m_index)
    {
        if (last)
        {
            for (int i = m_live - 1; i >= 0; i--)
                if (HandleKeyOf(m_slots[size_t(i)]) == key) return i;
        }
        else
        {
            for (int i = 0; i < m_live; i++)
                if (HandleKeyOf(m_slots[size_t(i)]) == key) return i;
        }
        return -1;
    }
    auto range = m_index->where.equal_range(key);
    int best = -1;
    for (auto it = range.first; it != range.second; ++it)
    {
        // The map keeps a handle's entries in no list order, so their slots are all compared.
        const int slot = m_index->slotOf[size_t(it->second)];
        if (best < 0 || (last ? slot > best : slot < best)) best = slot;
    }
    return best;
}

template <class Record> int YHandleList<Record>::FindLast(const YHandleKey& key) const
{
    const int slot = FindSlot(key, true);
    if (slot < 0 || !m_index || m_index->deadCount == 0) return slot;
    // The live records in front of a slot give its position: if only slot 1 is dead, slot 2 is
    // position 1.
    return m_index->PrefixLive(slot);
}

template <class Record> int YHandleList<Record>::FindFirst(const YHandleKey& key) const
{
    const int slot = FindSlot(key, false);
    if (slot < 0 || !m_index || m_index->deadCount == 0) return slot;
    return m_index->PrefixLive(slot);
}

template <class Record> void YHandleList<Record>::Clear()
{
    Edited();
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_live = 0;
    m_index.reset();
}

// The member bodies are visible only in this unit, so a list of another record type needs its own
// line here or it will not link.
template class YHandleList<YConnectionRecord>;
template class YHandleList<HdlYObject>;

} // namespace ryxsdk_600::detail
