// Node back-references to characters: the plain list and the index that takes over from it.
#include "scene/yryxcharacterlinks.h"

#include <algorithm>
#include <functional>

namespace ryxsdk_600
{

namespace
{
// Beyond this many records the plain list gives way to the index.
constexpr std::size_t kPlainRecords = 16;

struct RecordHash
{
    std::size_t operator()(const YRyxLinkToCharacter& record) const
    {
        std::size_t hash = std::hash<const void*>()(record.character);
        for (int value : {record.kind, record.nodeId, record.subIndex})
            hash = hash * 1000003u ^ std::hash<int>()(value);
        return hash;
    }
};
} // namespace

struct YRyxCharacterLinks::Indexed
{
    static constexpr std::size_t kNone = ~std::size_t(0);
    // The slots of the equal records, in order, as a chain through next.
    struct Chain
    {
        std::size_t first;
        std::size_t last;
    };

    YRyxStableList<YRyxLinkToCharacter> records;
    std::unordered_map<YRyxLinkToCharacter, Chain, RecordHash> chains;
    // By slot: the slot of the next equal record, or none.
    std::vector<std::size_t> next;

    void Append(const YRyxLinkToCharacter& record)
    {
        const std::size_t slot = records.Append(record);
        next.resize(records.GetSlotCount(), kNone);
        const auto [found, made] = chains.try_emplace(record, Chain{slot, slot});
        if (made) return;
        next[found->second.last] = slot;
        found->second.last = slot;
    }

    // The slots were renumbered: the chains follow.
    void Rechain()
    {
        chains.clear();
        next.assign(records.GetSlotCount(), kNone);
        records.ForEach(
            [this](std::size_t slot, const YRyxLinkToCharacter& record)
            {
                const auto [found, made] = chains.try_emplace(record, Chain{slot, slot});
                if (made) return;
                next[found->second.last] = slot;
                found->second.last = slot;
            });
    }
};
YRyxCharacterLinks::YRyxCharacterLinks() = default;
YRyxCharacterLinks::~YRyxCharacterLinks() = default;

int YRyxCharacterLinks::GetCount() const
{
    return m_indexed ? int(m_indexed->records.GetCount()) : int(m_plain.size());
}

const YRyxLinkToCharacter& YRyxCharacterLinks::At(int index) const
{
    return m_indexed ? m_indexed->records[std::size_t(index)] : m_plain[std::size_t(index)];
}

void YRyxCharacterLinks::BuildIndex()
{
    m_indexed = std::make_unique<Indexed>();
    for (const YRyxLinkToCharacter& record : m_plain)
        m_indexed->Append(record);
    std::vector<YRyxLinkToCharacter>().swap(m_plain);
}

int YRyxCharacterLinks::Add(const YRyxLinkToCharacter& record)
{
    if (!m_indexed && m_plain.size() == kPlainRecords) BuildIndex();
    if (!m_indexed)
    {
        m_plain.push_back(record);
        return int(m_plain.size()) - 1;
    }
    m_indexed->Append(record);
    return GetCount() - 1;
}

int YRyxCharacterLinks::Find(const YRyxLinkToCharacter& record) const
{
    if (!m_indexed)
    {
        const auto found = std::find(m_plain.begin(), m_plain.end(), record);
        return found == m_plain.end() ? -1 : int(found - m_plain.begin());
    }
    const auto found = m_indexed->chains.find(record);
    return found == m_indexed->chains.end() ? -1 : int(m_indexed->records.PositionOf(found->second.first));
}

int YRyxCharacterLinks::Remove(const YRyxLinkToCharacter& record)
{
    if (!m_indexed)
    {
        const int index = Find(record);
        if (index >= 0) m_plain.erase(m_plain.begin() + index);
        return index;
    }
    const auto found = m_indexed->chains.find(record);
    if (found == m_indexed->chains.end()) return -1;
    const std::size_t slot = found->second.first;
    const int index = int(m_indexed->records.PositionOf(slot));
    if (slot == found->second.last)
        m_indexed->chains.erase(found);
    else
        found->second.first = m_indexed->next[slot];
    if (m_indexed->records.Erase(slot))
        m_indexed->Rechain();
    else
        m_indexed->next.resize(m_indexed->records.GetSlotCount());
    return index;
}

void YRyxCharacterLinks::RemoveAll(const YRyxCharacter* character)
{
    if (!m_indexed)
    {
        std::erase_if(m_plain, [character](const YRyxLinkToCharacter& record) { return record.character == character; });
        return;
    }
    for (const YRyxLinkToCharacter& record : GetAll())
        if (record.character == character) Remove(record);
}

std::vector<YRyxLinkToCharacter> YRyxCharacterLinks::GetAll() const
{
    if (!m_indexed) return m_plain;
    std::vector<YRyxLinkToCharacter> all;
    all.reserve(m_indexed->records.GetCount());
    m_indexed->records.ForEach([&all](std::size_t, const YRyxLinkToCharacter& record) { all.push_back(record); });
    return all;
}

} // namespace ryxsdk_600
