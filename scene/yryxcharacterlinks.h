// YRyxCharacterLinks: a node's back-references to the characters that use it, in the order they
// were added. A few are kept in a plain list searched from the front; past that, an index from a
// record to where it sits makes finding or removing one cost no scan of the others, whatever their
// number and the order they leave in.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "scene/yryxstablelist.h"

namespace ryxsdk_600
{

class YRyxCharacter;

// One back-reference from a node to a character that uses it.
struct YRyxLinkToCharacter
{
    YRyxCharacter* character;
    int kind;      // 0 body-part link, 1 control-set link, 2 effector, 3 auxiliary effector
    int nodeId;    // body-part id for kinds 0 and 1, effector id for kinds 2 and 3
    int subIndex;  // kind 3: the auxiliary set id minus one; 0 otherwise

    bool operator==(const YRyxLinkToCharacter&) const = default;
};

class YRyxCharacterLinks
{
public:
    YRyxCharacterLinks();
    ~YRyxCharacterLinks();
    YRyxCharacterLinks(const YRyxCharacterLinks&) = delete;
    YRyxCharacterLinks& operator=(const YRyxCharacterLinks&) = delete;

    int GetCount() const;
    // 0 .. count - 1.
    const YRyxLinkToCharacter& At(int index) const;
    // Appends the record (equal ones may repeat); its index.
    int Add(const YRyxLinkToCharacter& record);
    // The index of the first equal record; -1 when none.
    int Find(const YRyxLinkToCharacter& record) const;
    // Removes the first equal record; its index, or -1 when none.
    int Remove(const YRyxLinkToCharacter& record);
    // Removes every record naming the character.
    void RemoveAll(const YRyxCharacter* character);
    // The records in order.
    std::vector<YRyxLinkToCharacter> GetAll() const;

private:
    struct Indexed;

    // Moves the plain list into the index.
    void BuildIndex();

    std::vector<YRyxLinkToCharacter> m_plain;
    std::unique_ptr<Indexed> m_indexed;
};

} // namespace ryxsdk_600
