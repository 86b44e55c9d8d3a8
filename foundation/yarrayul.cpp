// YBaseArray: block-wise capacity over a buffer that grows ahead, insertion and removal by byte
// moves, bulk sizing.
#include "foundation/yarrayul.h"

#include <cstring>

namespace ryxsdk_600
{

int ArrayTemplateCompareFctU32(const void* first, const void* second)
{
    uint32_t a;
    uint32_t b;
    std::memcpy(&a, first, sizeof a);
    std::memcpy(&b, second, sizeof b);
    return a < b ? -1 : (a > b ? 1 : 0);
}

YBaseArray::YBaseArray(int itemsPerBlock, int itemSize)
    : m_count(0), m_blockCount(0), m_itemsPerBlock(itemsPerBlock > 0 ? itemsPerBlock : 1),
      m_itemSize(itemSize), m_buffer(nullptr)
{
}

YBaseArray::~YBaseArray()
{
    Clear();
}

unsigned YBaseArray::BlocksFor(unsigned count) const
{
    unsigned per = static_cast<unsigned>(m_itemsPerBlock);
    unsigned blocks = (count + per - 1) / per;
    return blocks ? blocks : 1;
}

namespace
{
// Capacities beyond the signed 32-bit count are out of reach.
constexpr uint64_t kMaxItems = 0x7FFFFFFFu;
// A buffer of this size or more grows ahead of its capacity; smaller ones, most arrays, keep
// exactly their capacity, and copying them once per block costs little.
constexpr uint64_t kGrowAheadFromBytes = 4096;
} // namespace

bool YBaseArray::Reallocate(unsigned blocks, bool ahead)
{
    const uint64_t items = uint64_t(blocks) * uint64_t(m_itemsPerBlock);
    if (items > kMaxItems) return false;
    const uint64_t allocated = uint64_t(m_allocated);
    auto resized = [this](uint64_t room)
    {
        size_t bytes = size_t(room) * size_t(m_itemSize);
        return std::realloc(m_buffer, bytes ? bytes : 1);
    };
    if (items > allocated)
    {
        uint64_t room = items;
        if (ahead && allocated * uint64_t(m_itemSize) >= kGrowAheadFromBytes)
        {
            room = allocated + allocated / 2;
            if (room > kMaxItems) room = kMaxItems;
            if (room < items) room = items;
        }
        void* buffer = resized(room);
        // Room ahead is a saving, not a need: without it, the capacity alone.
        if (!buffer && room > items)
        {
            room = items;
            buffer = resized(room);
        }
        if (!buffer) return false;
        m_buffer = static_cast<char*>(buffer);
        m_allocated = static_cast<int>(room);
    }
    else if (items < allocated && !ahead)
    {
        // A buffer that cannot shrink keeps its room.
        if (void* buffer = resized(items))
        {
            m_buffer = static_cast<char*>(buffer);
            m_allocated = static_cast<int>(items);
        }
    }
    m_blockCount = static_cast<int>(blocks);
    return true;
}

int YBaseArray::InsertAt(int index, const void* item)
{
    if (index > m_count) index = m_count;
    if (index < 0) index = 0;
    if (m_count >= GetCapacity() && !Reallocate(static_cast<unsigned>(m_blockCount) + 1, true)) return -1;
    if (index < m_count)
        std::memmove(ItemAddress(index + 1), ItemAddress(index),
                     size_t(m_count - index) * size_t(m_itemSize));
    std::memcpy(ItemAddress(index), item, size_t(m_itemSize));
    ++m_count;
    return index;
}

void YBaseArray::RemoveAt(int index)
{
    if (!ValidateIndex(index)) return;
    if (index + 1 < m_count)
        std::memmove(ItemAddress(index), ItemAddress(index + 1),
                     size_t(m_count - index - 1) * size_t(m_itemSize));
    --m_count;
}

void YBaseArray::Clear()
{
    std::free(m_buffer);
    m_buffer = nullptr;
    m_count = 0;
    m_blockCount = 0;
    m_allocated = 0;
}

int YBaseArray::Reserve(int count)
{
    if (count <= 0) return GetCapacity();
    int oldBlocks = m_blockCount;
    unsigned blocks = BlocksFor(static_cast<unsigned>(count));
    if (blocks != static_cast<unsigned>(oldBlocks) && !Reallocate(blocks)) return GetCapacity();
    char* end = ItemAddress(GetCapacity());
    if (static_cast<int>(blocks) > oldBlocks)
        std::memset(ItemAddress(m_count), 0, size_t(end - ItemAddress(m_count)));
    else if (count < m_count)
    {
        std::memset(ItemAddress(count), 0, size_t(end - ItemAddress(count)));
        m_count = count;
    }
    return GetCapacity();
}

bool YBaseArray::Resize(int count)
{
    if (count < 0) return false;
    int oldBlocks = m_blockCount;
    unsigned blocks = BlocksFor(static_cast<unsigned>(count));
    // Growing step by step, as SetCount does, must not reallocate at every block either.
    const bool grows = blocks > static_cast<unsigned>(oldBlocks);
    if (blocks != static_cast<unsigned>(oldBlocks) && !Reallocate(blocks, grows)) return false;
    char* end = ItemAddress(GetCapacity());
    if (static_cast<int>(blocks) > oldBlocks)
        std::memset(ItemAddress(m_count), 0, size_t(end - ItemAddress(m_count)));
    else if (count < m_count)
        std::memset(ItemAddress(count), 0, size_t(end - ItemAddress(count)));
    else if (count > m_count)
        std::memset(ItemAddress(m_count), 0, size_t(count - m_count) * size_t(m_itemSize));
    m_count = count;
    return true;
}

bool YBaseArray::AddMultiple(int count)
{
    if (count <= 0) return count == 0;
    uint64_t total = uint64_t(m_count) + uint64_t(count);
    if (total > 0x7FFFFFFFu) return false;
    unsigned blocks = BlocksFor(static_cast<unsigned>(total));
    if (static_cast<int>(blocks) > m_blockCount && !Reallocate(blocks, true)) return false;
    // Zeroes through the end of the blocks the new count needs, never beyond the buffer.
    uint64_t zeroEnd = uint64_t(blocks) * uint64_t(m_itemsPerBlock);
    if (zeroEnd > uint64_t(GetCapacity())) zeroEnd = uint64_t(GetCapacity());
    std::memset(ItemAddress(m_count), 0, size_t(zeroEnd - uint64_t(m_count)) * size_t(m_itemSize));
    m_count = static_cast<int>(total);
    return true;
}

bool YBaseArray::SetCount(int count)
{
    if (count < 0) return false;
    if (count > m_count) return AddMultiple(count - m_count);
    m_count = count;
    return true;
}

} // namespace ryxsdk_600
