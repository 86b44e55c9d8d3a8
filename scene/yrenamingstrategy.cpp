// Renaming strategies.
#include "scene/yrenamingstrategy.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ryxsdk_600
{

namespace
{

const char kDuplicateSuffix[] = "_ncl1_";
const char kCaseSuffix[] = "_ncl2_";

std::string Folded(const std::string& text)
{
    std::string folded(text);
    for (char& c : folded)
        c = YAsciiToLower(c);
    return folded;
}

// The decimal number at the text, as atoi reads it; the low 32 bits of what it reads.
uint32_t ReadMask(const char* text)
{
    return uint32_t(uint64_t(std::strtoll(text, nullptr, 10)));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Number strategy

bool YNumberRenamingStrategy::Rename(YName& name)
{
    const char* current = name.GetCurrentName();
    auto [entry, added] = m_counters.try_emplace(current ? current : "", 0);
    if (added) return false;
    ++entry->second;
    name.SetCurrentName((entry->first + std::to_string(entry->second)).c_str());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Plug-in strategy

YRyxPluginRenamingStrategy::YRyxPluginRenamingStrategy(EMode mode, bool replaceParentheses)
    : m_mode(mode), m_replaceParentheses(replaceParentheses)
{
}

void YRyxPluginRenamingStrategy::SetClashSoverType(EClashType type)
{
    if (type != m_clashType) m_handedOut.Clear();
    m_clashType = type;
}

void YRyxPluginRenamingStrategy::ClashNames::Clear()
{
    m_names.clear();
    m_firstExact.clear();
    m_folded.clear();
}

void YRyxPluginRenamingStrategy::ClashNames::Remember(const std::string& name)
{
    Entry& entry = m_names.emplace_back(Entry{name, 0});
    m_firstExact.try_emplace(entry.name, &entry);
    Bucket& bucket = m_folded[Folded(entry.name)];
    if (!bucket.first)
        bucket.first = &entry;
    else if (!bucket.firstOther && entry.name != bucket.first->name)
        bucket.firstOther = &entry;
}

// An exact duplicate (unless only case clashes count) or a case-only clash (unless only exact
// duplicates count).
YRyxPluginRenamingStrategy::ClashNames::Entry* YRyxPluginRenamingStrategy::ClashNames::FirstQualifying(
    const std::string& name, EClashType type)
{
    if (type == eExactDuplicates)
    {
        auto found = m_firstExact.find(name);
        return found == m_firstExact.end() ? nullptr : found->second;
    }
    auto found = m_folded.find(Folded(name));
    if (found == m_folded.end()) return nullptr;
    const Bucket& bucket = found->second;
    if (type == eAllClashes || bucket.first->name != name) return bucket.first;
    return bucket.firstOther;
}

bool YRyxPluginRenamingStrategy::RenameToRYX(YName& name)
{
    const char* current = name.GetCurrentName();
    const std::string n = current ? current : "";
    ClashNames::Entry* entry = m_handedOut.FirstQualifying(n, m_clashType);
    if (!entry)
    {
        m_handedOut.Remember(n);
        return false;
    }
    std::string renamed = entry->name;
    if (entry->name == n)
    {
        ++entry->counter;
        renamed += kDuplicateSuffix + std::to_string(entry->counter);
    }
    else
    {
        // Where the letters differ: bit p of ul when the earlier name has an upper-case letter at
        // p, else of lu; the masks hold positions 0 to 31.
        uint32_t ul = 0;
        uint32_t lu = 0;
        for (std::size_t p = 0; p < entry->name.size() && p < n.size() && p < 32; ++p)
        {
            if (entry->name[p] == n[p]) continue;
            (YAsciiIsUpper(entry->name[p]) ? ul : lu) |= uint32_t(1) << p;
        }
        renamed += kCaseSuffix;
        if (ul) renamed += "ul" + std::to_string(int32_t(ul));
        if (lu) renamed += "lu" + std::to_string(int32_t(lu));
    }
    name.SetCurrentName(renamed.c_str());
    m_handedOut.Remember(renamed);
    return true;
}

bool YRyxPluginRenamingStrategy::RenameFromRYX(YName& name)
{
    const char* current = name.GetCurrentName();
    std::string s = current ? current : "";
    bool result = false;

    // A counter suffix: "_ncl1_" and a number, or a parenthesised number at the end.
    long b = -1;
    long end = -1;
    bool accepted = true;
    if (const std::size_t at = s.find(kDuplicateSuffix); at != std::string::npos)
    {
        b = long(at);
    }
    else
    {
        const std::size_t open = s.rfind('(');
        const std::size_t close = s.rfind(')');
        b = open == std::string::npos ? -1 : long(open);
        end = close == std::string::npos ? -1 : long(close);
        if (b >= 0 && end >= 0 && b < end)
            for (long i = b + 1; i < end && accepted; ++i)
                accepted = s[std::size_t(i)] >= '0' && s[std::size_t(i)] <= '9';
    }
    if (accepted && b >= 1)
    {
        name.SetInitialName(s.substr(0, std::size_t(b)).c_str());
        if (m_replaceParentheses)
        {
            if (std::size_t(b) < s.size()) s[std::size_t(b)] = '_';
            if (end > b && std::size_t(end) < s.size()) s[std::size_t(end)] = '_';
        }
        name.SetCurrentName(s.c_str());
        result = true;
    }

    // A case suffix restores the letter case; without one the names swap, so the full name is
    // kept as initial name and the shortened one is current.
    const std::size_t c = s.find(kCaseSuffix);
    if (c == std::string::npos)
    {
        const std::string formerInitial = name.GetInitialName() ? name.GetInitialName() : "";
        const std::string formerCurrent = name.GetCurrentName() ? name.GetCurrentName() : "";
        name.SetInitialName(formerCurrent.c_str());
        name.SetCurrentName(formerInitial.c_str());
    }
    else
    {
        const std::string tail = s.substr(c);
        const std::size_t ulAt = tail.find("ul");
        const std::size_t luAt = tail.find("lu");
        const uint32_t ul = ulAt == std::string::npos ? 0 : ReadMask(tail.c_str() + ulAt + 2);
        const uint32_t lu = luAt == std::string::npos ? 0 : ReadMask(tail.c_str() + luAt + 2);
        name.SetInitialName(s.c_str());
        // Only positions inside the name before the suffix can change (a mask read from a file
        // may name any of the 32).
        for (std::size_t bit = m_caseMaskOffset; bit < 32 && bit - m_caseMaskOffset < c; ++bit)
        {
            const std::size_t p = bit - m_caseMaskOffset;
            if (ul & (uint32_t(1) << bit)) s[p] = YAsciiToLower(s[p]);
            if (lu & (uint32_t(1) << bit)) s[p] = YAsciiToUpper(s[p]);
        }
        name.SetCurrentName(s.substr(0, c).c_str());
        result = true;
    }

    YString replaced(name.GetCurrentName());
    name.SetCurrentName(ReplaceNonAlphaNum(replaced, "_").ToChars());
    return result;
}

YString& YRyxPluginRenamingStrategy::ReplaceNonAlphaNum(YString& text, const char* replacement)
{
    if (!replacement || !*replacement) return text;
    char* bytes = text.Buffer();
    const unsigned length = text.GetLen();
    for (unsigned i = 0; bytes && i < length; ++i)
        if (!YAsciiIsAlnum(bytes[i])) bytes[i] = replacement[0];
    return text;
}

char* YRyxPluginRenamingStrategy::NoPrefixName(const char* name)
{
    // One buffer for each thread, grown to the name: the text lives until the thread's next call.
    thread_local std::vector<char> buffer;
    const char* text = name ? name : "";
    if (const char* colons = std::strstr(text, "::")) text = colons + 2;
    const std::size_t length = std::strlen(text);
    buffer.assign(text, text + length);
    buffer.push_back('\0');
    return buffer.data();
}

} // namespace ryxsdk_600
