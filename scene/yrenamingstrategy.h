// Renaming strategies: turn names into unique ones as they arrive one by one, and undo it later.
// YNumberRenamingStrategy appends a running number to repeated names. YRyxPluginRenamingStrategy is
// the plug-in's: towards the file it makes names unique, also against names that differ only in
// letter case, with suffixes that record how to get the replaced name back ("_ncl1_" and a counter
// for a duplicate, "_ncl2_" with "ul"/"lu" case masks for a case-only clash); from the file it
// strips them, restores the letter case and replaces what is not a letter or digit.
// Letter case and classification are ASCII only, whatever the process locale.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>

#include "foundation/yname.h"
#include "foundation/ystringa.h"

namespace ryxsdk_600
{

class YRenamingStrategy
{
public:
    YRenamingStrategy() = default;
    YRenamingStrategy(const YRenamingStrategy&) = delete;
    YRenamingStrategy& operator=(const YRenamingStrategy&) = delete;
    virtual ~YRenamingStrategy() = default;
    virtual void Clear() = 0;
    // True when the current name was changed.
    virtual bool Rename(YName& name) = 0;
    // A new strategy of the same kind (the caller deletes it), or null.
    virtual YRenamingStrategy* Clone() = 0;
};

class YNumberRenamingStrategy : public YRenamingStrategy
{
public:
    YNumberRenamingStrategy() = default;
    ~YNumberRenamingStrategy() override = default;
    // Forgets every name seen.
    void Clear() override { m_counters.clear(); }
    // A name seen before gets its counter appended (a, a, a give a, a1, a2); a new one is
    // remembered and left as it is.
    bool Rename(YName& name) override;
    // Starts with no name seen.
    YRenamingStrategy* Clone() override { return new YNumberRenamingStrategy; }

private:
    // Each name seen with the number of times it was repeated.
    std::unordered_map<std::string, int> m_counters;
};

class YRyxPluginRenamingStrategy : public YRenamingStrategy
{
public:
    enum EMode
    {
        eToRYX = 0,
        eFromRYX = 1,
    };
    enum EClashType
    {
        eAllClashes = 0,
        eExactDuplicates = 1,
        eCaseClashes = 2,
    };

    // Mode 0 renames towards the file (export), any other from it (import). With replaceParentheses
    // the parentheses around a numeric suffix become "_" in the initial name an import stores.
    YRyxPluginRenamingStrategy(EMode mode, bool replaceParentheses);
    ~YRyxPluginRenamingStrategy() override = default;

    // A different type forgets the names handed out so far.
    void SetClashSoverType(EClashType type);
    EClashType GetClashSoverType() const { return m_clashType; }

    // The names handed out are kept for the strategy's whole life.
    void Clear() override {}
    bool Rename(YName& name) override { return m_mode == eToRYX ? RenameToRYX(name) : RenameFromRYX(name); }
    YRenamingStrategy* Clone() override { return nullptr; }

    // A name equal to one handed out before, or equal but for letter case, gets the suffix that
    // records the clash; every name handed out is remembered.
    virtual bool RenameToRYX(YName& name);
    // Strips a counter suffix ("_ncl1_" and a number, or a parenthesised number), restores the
    // letter case a case suffix records, then replaces what is not a letter or digit by "_".
    virtual bool RenameFromRYX(YName& name);
    // Case masks count their bits from the first character of the name that was renamed towards
    // the file. A name handed back without its first characters (a kind prefix such as "Model::")
    // sets their count here, so that bit j restores character j - offset; 0 at construction.
    void SetCaseMaskOffset(unsigned offset) { m_caseMaskOffset = offset; }
    unsigned GetCaseMaskOffset() const { return m_caseMaskOffset; }
    // Every byte of the text that is not an ASCII letter or digit becomes the replacement's first
    // character (nothing changes for an empty replacement); the text itself is answered.
    virtual YString& ReplaceNonAlphaNum(YString& text, const char* replacement);

    // The name after its first "::", or the whole name. The text stays valid until the next call.
    static char* NoPrefixName(const char* name);
    static char* NoPrefixName(const YString& name) { return NoPrefixName(name.ToChars()); }

protected:
    // The names handed out, found again by exact name or by name folded to lower case; entries stay
    // where they are.
    class ClashNames
    {
    public:
        struct Entry
        {
            std::string name;
            int counter = 0;
        };
        ClashNames() = default;
        ClashNames(const ClashNames&) = delete;
        ClashNames& operator=(const ClashNames&) = delete;

        void Clear();
        void Remember(const std::string& name);
        // The first entry, in the order names were handed out, that clashes with the name under
        // the type; null when none.
        Entry* FirstQualifying(const std::string& name, EClashType type);

    private:
        // The entries that fold to one name: the first of them and the first whose name differs
        // from the first's, which together give the first entry that qualifies for any clash type.
        struct Bucket
        {
            Entry* first = nullptr;
            Entry* firstOther = nullptr;
        };
        // Every name handed out, in order.
        std::deque<Entry> m_names;
        std::unordered_map<std::string, Entry*> m_firstExact;
        std::unordered_map<std::string, Bucket> m_folded;
    };

private:
    EMode m_mode;
    EClashType m_clashType = eAllClashes;
    ClashNames m_handedOut;
    bool m_replaceParentheses;
    unsigned m_caseMaskOffset = 0;
};

} // namespace ryxsdk_600
