// Name clashes and renaming between the host and the file.
#include "plugin/ryxsornnameclash.h"

#include "character/yryxpose.h"
#include "foundation/yname.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxtexture.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornsdkmanager.h"
#include "ryxformat/yryxformatfields.h"
#include "scene/yryxnode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

using namespace ryxsdk_600;

namespace
{
using Named = std::vector<std::pair<std::string, YRyxNode*>>;

std::string BareName(const YRyxNode* node)
{
    return node->GetNameWithoutNameSpacePrefix().ToChars();
}

// The subtree's nodes with their bare names, root first, then each child's subtree in order.
Named PreOrder(YRyxNode* root)
{
    Named nodes;
    if (!root) return nodes;
    // An explicit stack: a file can hold hierarchies far deeper than the call stack allows.
    std::vector<std::pair<YRyxNode*, int>> stack{{root, 0}};
    nodes.emplace_back(BareName(root), root);
    while (!stack.empty())
    {
        auto& [node, next] = stack.back();
        if (next >= node->GetChildCount(false))
        {
            stack.pop_back();
            continue;
        }
        YRyxNode* child = node->GetChild(next++);
        if (!child) continue;
        nodes.emplace_back(BareName(child), child);
        stack.emplace_back(child, 0);
    }
    return nodes;
}

// By name, byte by byte; equal names keep their order.
Named SortedByName(Named nodes)
{
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const auto& a, const auto& b) { return std::strcmp(a.first.c_str(), b.first.c_str()) < 0; });
    return nodes;
}

// Plain binary search: the first item of that name the probes meet, or -1.
template <class NameOf> int BinarySearch(int count, const char* name, NameOf nameOf)
{
    int low = 0;
    int high = count - 1;
    while (low <= high)
    {
        const int middle = low + (high - low) / 2;
        const int order = std::strcmp(name, nameOf(middle).c_str());
        if (order == 0) return middle;
        if (order < 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return -1;
}

// The place after every item not greater than the name.
template <class NameOf> int UpperBound(int count, const char* name, NameOf nameOf)
{
    int low = 0;
    int high = count;
    while (low < high)
    {
        const int middle = low + (high - low) / 2;
        if (std::strcmp(name, nameOf(middle).c_str()) < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

// What the import's renaming gives one name.
struct Restored
{
    std::string read;     // the name as it came
    std::string restored; // suffixes undone, host-legal
};

// The object's initial and current names (full names), each set only when it changes: every change
// files the object again in the manager's name index, which costs in proportion to the objects of
// that name filed after it.
void SetNames(YRyxObject* object, const std::string& initial, const char* current)
{
    const char* before = object->GetInitialName();
    if (!before || initial != before) object->SetInitialName(initial.c_str());
    const char* now = object->GetName();
    if (!now || std::strcmp(now, current ? current : "") != 0) object->SetName(current);
}

// Case masks written on export count from the first character of the full name, kind prefix
// included; the name renamed here has lost that prefix.
Restored RenameFromFile(RyxSornRenamingStrategy& strategy, const std::string& bare, std::size_t prefixLength)
{
    strategy.SetCaseMaskOffset(unsigned(prefixLength));
    YName name(bare.c_str());
    strategy.Rename(name);
    return {name.GetInitialName(), name.GetCurrentName()};
}

// A strategy of the caller's installed as the manager's node strategy for the length of a scope, and
// the one before put back on every way out: a renaming that runs out of memory must not leave the
// manager holding (and at its end deleting) the caller's object.
class InstalledStrategy
{
public:
    InstalledStrategy(YRenamingStrategy*& slot, YRenamingStrategy* strategy) : m_slot(slot), m_previous(slot)
    {
        m_slot = strategy;
    }
    ~InstalledStrategy() { m_slot = m_previous; }
    InstalledStrategy(const InstalledStrategy&) = delete;
    InstalledStrategy& operator=(const InstalledStrategy&) = delete;

private:
    YRenamingStrategy*& m_slot;
    YRenamingStrategy* const m_previous;
};
} // namespace

// ---------------------------------------------------------------------------------------------
// Suffixes

namespace
{
const char kDuplicateSuffix[] = "_ncl1_";
const char kCaseSuffix[] = "_ncl2_";
const char kKeepMark[] = "_ncl0_";
constexpr std::size_t kSuffixLength = 6;

bool AllDigits(const std::string& s, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// A duplicate's counter at the end ("Arm_ncl1_2"), after one character at least: where it starts.
std::size_t DuplicateSuffixAt(const std::string& s)
{
    const std::size_t at = s.rfind(kDuplicateSuffix);
    if (at == std::string::npos || at == 0 || at + kSuffixLength == s.size()) return std::string::npos;
    return AllDigits(s, at + kSuffixLength, s.size()) ? at : std::string::npos;
}

// A parenthesised number at the end ("Leg(3)", as other writers number names): where it starts.
std::size_t CountSuffixAt(const std::string& s)
{
    if (s.empty() || s.back() != ')') return std::string::npos;
    const std::size_t open = s.rfind('(');
    if (open == std::string::npos || open == 0) return std::string::npos;
    return AllDigits(s, open + 1, s.size() - 1) ? open : std::string::npos;
}

// The mark that keeps a name as it is, at the end after one character at least.
bool EndsWithKeepMark(const std::string& s)
{
    return s.size() > kSuffixLength && s.compare(s.size() - kSuffixLength, kSuffixLength, kKeepMark) == 0;
}

// Bit j of a case mask stands for position j of the name the export renamed.
using CaseMask = std::vector<bool>;

// One mask at s[p]: "x" and hexadecimal digits, or a decimal number as files of earlier versions
// hold it (a 32-bit value, negative when bit 31 is set). Bits from limit on are dropped, so a long
// mask costs no more than its text. False when none stands there.
bool ReadCaseMask(const std::string& s, std::size_t& p, std::size_t limit, CaseMask& mask)
{
    mask.assign(limit, false);
    if (p < s.size() && s[p] == 'x')
    {
        std::size_t end = p + 1;
        auto hexValue = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
        while (end < s.size() && hexValue(s[end]) >= 0)
            ++end;
        if (end == p + 1) return false;
        // the last digit holds bits 0 to 3
        for (std::size_t i = end; i-- > p + 1;)
        {
            const std::size_t base = (end - 1 - i) * 4;
            if (base >= limit) break;
            const int value = hexValue(s[i]);
            for (int b = 0; b < 4; ++b)
                if ((value >> b) & 1 && base + std::size_t(b) < limit) mask[base + std::size_t(b)] = true;
        }
        p = end;
        return true;
    }
    std::size_t end = p;
    const bool negative = end < s.size() && s[end] == '-';
    if (negative) ++end;
    const std::size_t digits = end;
    while (end < s.size() && s[end] >= '0' && s[end] <= '9')
        ++end;
    // at most what a 64-bit number holds; the low 32 bits count
    if (end == digits || end - digits > 19) return false;
    uint64_t value = 0;
    for (std::size_t i = digits; i < end; ++i)
        value = value * 10 + uint64_t(s[i] - '0');
    if (negative) value = uint64_t(0) - value;
    for (std::size_t b = 0; b < 32 && b < limit; ++b)
        if ((value >> b) & 1) mask[b] = true;
    p = end;
    return true;
}

// A case suffix at the end ("Arm_ncl2_ul128", "Arm_ncl2_lux1f00000000"): where it starts and its
// masks, of the positions below limit. False when the name ends otherwise.
bool CaseSuffixAt(const std::string& s, std::size_t limit, std::size_t& at, CaseMask& ul, CaseMask& lu)
{
    at = s.rfind(kCaseSuffix);
    if (at == std::string::npos || at == 0) return false;
    std::size_t p = at + kSuffixLength;
    ul.assign(limit, false);
    lu.assign(limit, false);
    if (s.compare(p, 2, "ul") == 0 && !ReadCaseMask(s, p += 2, limit, ul)) return false;
    if (s.compare(p, 2, "lu") == 0 && !ReadCaseMask(s, p += 2, limit, lu)) return false;
    return p == s.size();
}

// A mask as the export writes it: decimal while every bit lies below 32, else "x" and hexadecimal.
std::string CaseMaskText(const CaseMask& mask)
{
    std::size_t top = mask.size();
    while (top > 0 && !mask[top - 1])
        --top;
    if (top <= 32)
    {
        uint64_t value = 0;
        for (std::size_t b = 0; b < top; ++b)
            if (mask[b]) value |= uint64_t(1) << b;
        return std::to_string(value);
    }
    std::string text = "x";
    for (std::size_t nibble = (top + 3) / 4; nibble-- > 0;)
    {
        int value = 0;
        for (int b = 0; b < 4; ++b)
            if (nibble * 4 + std::size_t(b) < top && mask[nibble * 4 + std::size_t(b)]) value |= 1 << b;
        text += "0123456789abcdef"[value];
    }
    return text;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Renaming strategy

bool RyxSornRenamingStrategy::CarriesSuffix(const std::string& bareName)
{
    std::size_t at = 0;
    CaseMask ul, lu;
    return DuplicateSuffixAt(bareName) != std::string::npos || CountSuffixAt(bareName) != std::string::npos ||
           CaseSuffixAt(bareName, 0, at, ul, lu) || EndsWithKeepMark(bareName);
}

std::string RyxSornRenamingStrategy::Protect(const std::string& bareName)
{
    return CarriesSuffix(bareName) ? bareName + kKeepMark : bareName;
}

bool RyxSornRenamingStrategy::RenameToRYX(YName& name)
{
    // a new clash type starts from no name handed out
    if (GetClashSoverType() != m_seenType)
    {
        m_names.Clear();
        m_seenType = GetClashSoverType();
    }
    const char* current = name.GetCurrentName();
    const std::string n = current ? current : "";
    ClashNames::Entry* entry = m_names.FirstQualifying(n, GetClashSoverType());
    if (!entry)
    {
        m_names.Remember(n);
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
        // every position where the letters differ: of ul where the earlier name has an upper-case
        // letter there, else of lu
        CaseMask ul(n.size(), false);
        CaseMask lu(n.size(), false);
        for (std::size_t p = 0; p < entry->name.size() && p < n.size(); ++p)
            if (entry->name[p] != n[p]) (YAsciiIsUpper(entry->name[p]) ? ul : lu)[p] = true;
        renamed += kCaseSuffix;
        if (std::find(ul.begin(), ul.end(), true) != ul.end()) renamed += "ul" + CaseMaskText(ul);
        if (std::find(lu.begin(), lu.end(), true) != lu.end()) renamed += "lu" + CaseMaskText(lu);
    }
    name.SetCurrentName(renamed.c_str());
    m_names.Remember(renamed);
    return true;
}

// Undone from the end, one of each: the counter (or a parenthesised number), then the case suffix,
// then the mark that kept a name as it was.
bool RyxSornRenamingStrategy::RenameFromRYX(YName& name)
{
    const char* current = name.GetCurrentName();
    const std::string read = current ? current : "";
    std::string s = read;
    bool undone = false;
    if (const std::size_t at = DuplicateSuffixAt(s); at != std::string::npos)
    {
        s.resize(at);
        undone = true;
    }
    else if (const std::size_t open = CountSuffixAt(s); open != std::string::npos)
    {
        s.resize(open);
        undone = true;
    }
    const std::size_t offset = GetCaseMaskOffset();
    std::size_t at = 0;
    CaseMask ul, lu;
    // only positions of the name before the suffix can change
    if (CaseSuffixAt(s, offset + s.size(), at, ul, lu))
    {
        for (std::size_t p = 0; p < at; ++p)
        {
            if (ul[offset + p]) s[p] = YAsciiToLower(s[p]);
            if (lu[offset + p]) s[p] = YAsciiToUpper(s[p]);
        }
        s.resize(at);
        undone = true;
    }
    if (EndsWithKeepMark(s))
    {
        s.resize(s.size() - kSuffixLength);
        undone = true;
    }
    m_meant = s;
    YString restored(s.c_str());
    ReplaceNonAlphaNum(restored, "_");
    name.SetInitialName(read.c_str());
    name.SetCurrentName(restored.ToChars());
    return undone;
}

namespace
{
// A name the host holds starts with a letter or "_": one that starts with a digit gets "_" before
// it, as the host gives it.
YString& UnderscoreBeforeDigit(YString& name)
{
    const char* text = name.ToChars();
    if (text && text[0] >= '0' && text[0] <= '9') name = (std::string("_") + text).c_str();
    return name;
}
} // namespace

YString& RyxSornRenamingStrategy::ReplaceNonAlphaNum(YString& name, const char* replacement)
{
    const std::string text = name.ToChars();
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        m_nameSpace = "";
    else
    {
        // nested namespaces ("chr:face:jaw"): each level made host-legal, the ':' between them kept
        // levels, an empty one (from "::") left out
        std::string nameSpace;
        for (std::size_t start = 0; start <= colon;)
        {
            const std::size_t end = text.find(':', start);
            YString level(text.substr(start, end - start).c_str());
            UnderscoreBeforeDigit(YRyxPluginRenamingStrategy::ReplaceNonAlphaNum(level, replacement));
            if (level.GetLen() > 0) nameSpace += (nameSpace.empty() ? "" : ":") + std::string(level.ToChars());
            start = end + 1;
        }
        m_nameSpace = nameSpace.c_str();
        name = text.substr(colon + 1).c_str();
    }
    return UnderscoreBeforeDigit(YRyxPluginRenamingStrategy::ReplaceNonAlphaNum(name, replacement));
}

// ---------------------------------------------------------------------------------------------
// Sorted node array

void RyxSornYRyxNodeSortedArray::Add(YRyxNode* node)
{
    if (!node) return;
    const std::string name = BareName(node);
    const int at = UpperBound(m_nodes.GetCount(), name.c_str(), [this](int i) { return BareName(m_nodes[i]); });
    YRequireGrowth(m_nodes.InsertAt(at, node) >= 0);
}

void RyxSornYRyxNodeSortedArray::AddSubtree(YRyxNode* root)
{
    MergeSorted(SortedByName(PreOrder(root)));
}

void RyxSornYRyxNodeSortedArray::MergeSorted(const Named& sorted)
{
    Named held;
    held.reserve(std::size_t(m_nodes.GetCount()));
    for (int i = 0; i < m_nodes.GetCount(); ++i)
        held.emplace_back(BareName(m_nodes[i]), m_nodes[i]);
    Named merged;
    merged.reserve(held.size() + sorted.size());
    // Equal names: the nodes held first.
    std::merge(held.begin(), held.end(), sorted.begin(), sorted.end(), std::back_inserter(merged),
               [](const auto& a, const auto& b) { return std::strcmp(a.first.c_str(), b.first.c_str()) < 0; });
    m_nodes.Clear();
    m_nodes.Reserve(int(merged.size()));
    for (const auto& [name, node] : merged)
        YAppend(m_nodes, node);
}

YRyxNode* RyxSornYRyxNodeSortedArray::Find(const char* bareName) const
{
    if (!bareName) return nullptr;
    const int at = BinarySearch(m_nodes.GetCount(), bareName, [this](int i) { return BareName(m_nodes[i]); });
    return at < 0 ? nullptr : m_nodes[at];
}

// ---------------------------------------------------------------------------------------------
// Name-clash table

RyxNameClashTable::RyxNameClashTable(YRyxNode* root) : m_clashes(16)
{
    RyxSornYRyxNodeSortedArray seen;
    BuildTable(root, seen);
}

RyxNameClashTable::~RyxNameClashTable()
{
    for (int i = m_clashes.GetCount(); i-- > 0;)
        delete m_clashes[i];
    m_clashes.Clear();
}

RyxNameClashTable::Clash* RyxNameClashTable::Find(const char* bareName) const
{
    if (!bareName) return nullptr;
    const int at = BinarySearch(m_clashes.GetCount(), bareName,
                                [this](int i) { return std::string(m_clashes[i]->mName.ToChars()); });
    return at < 0 ? nullptr : m_clashes[at];
}

void RyxNameClashTable::Add(Clash* clash)
{
    if (!clash) return;
    const int at = UpperBound(m_clashes.GetCount(), clash->mName,
                              [this](int i) { return std::string(m_clashes[i]->mName.ToChars()); });
    YRequireGrowth(m_clashes.InsertAt(at, clash) >= 0);
}

// Node by node in visiting order: a name with an entry gets the node appended; else a name that a
// seen node bears gets a new entry of that node and this one; the node is then seen. Done here by
// one stable sort of the visited nodes by name, which gives every group of equal names in visiting
// order at once.
void RyxNameClashTable::BuildTable(YRyxNode* root, RyxSornYRyxNodeSortedArray& seen)
{
    const Named sorted = SortedByName(PreOrder(root));
    std::vector<Clash*> made;
    for (std::size_t first = 0; first < sorted.size();)
    {
        std::size_t end = first + 1;
        while (end < sorted.size() && sorted[end].first == sorted[first].first)
            ++end;
        const char* name = sorted[first].first.c_str();
        Clash* clash = Find(name);
        if (!clash)
        {
            YRyxNode* earlier = seen.Find(name);
            if (earlier || end - first >= 2)
            {
                clash = new Clash;
                clash->mName = name;
                if (earlier) YAppend(clash->mNodes, earlier);
                made.push_back(clash);
            }
        }
        if (clash)
        {
            clash->mNodes.Reserve(clash->mNodes.GetCount() + int(end - first));
            for (std::size_t i = first; i < end; ++i)
                YAppend(clash->mNodes, sorted[i].second);
        }
        first = end;
    }
    // The new entries come sorted, and no name is both among them and in the table.
    std::vector<Clash*> all;
    all.reserve(std::size_t(m_clashes.GetCount()) + made.size());
    std::merge(m_clashes.GetArray(), m_clashes.GetArray() + m_clashes.GetCount(), made.begin(), made.end(),
               std::back_inserter(all),
               [](const Clash* a, const Clash* b) { return std::strcmp(a->mName, b->mName) < 0; });
    m_clashes.Clear();
    m_clashes.Reserve(int(all.size()));
    for (Clash* clash : all)
        YAppend(m_clashes, clash);
    seen.MergeSorted(sorted);
}

// ---------------------------------------------------------------------------------------------
// The manager's renaming

void RyxSornSdkManager::ResolveNameClashing()
{
    if (m_mode == eExport)
        ResolveNameClashingToFile();
    else
        ResolveNameClashingFromFile();
}

void RyxSornSdkManager::ResolveNameClashingToFile()
{
    RyxSornRenamingStrategy strategy(YRyxPluginRenamingStrategy::eToRYX, false);
    const InstalledStrategy installed(m_nodeRenamingStrategy, &strategy);

    // A name the import would shorten (the user's "door_ncl1_2") takes the mark that keeps it;
    // materials and textures too, which the import renames as it renames nodes.
    auto protect = [](YRyxObject* object)
    {
        const std::string bare = object->GetNameWithoutNameSpacePrefix().ToChars();
        if (!RyxSornRenamingStrategy::CarriesSuffix(bare)) return;
        const YString prefix = object->GetNameSpacePrefix();
        object->SetName((prefix.ToChars() + RyxSornRenamingStrategy::Protect(bare)).c_str());
    };
    for (int i = 0; i < GetYRyxNodeCount(); ++i)
        protect(GetYRyxNode(i));
    for (int i = 0; i < GetYRyxMaterialCount(); ++i)
        protect(GetYRyxMaterial(i));
    for (int i = 0; i < GetYRyxTextureCount(); ++i)
        protect(GetYRyxTexture(i));

    // Case-only clashes first, then exact duplicates, each over every node in creation order; the
    // names compared keep the kind prefix.
    strategy.SetClashSoverType(YRyxPluginRenamingStrategy::eCaseClashes);
    const std::size_t prefixLength = std::strlen("Model::");
    for (int i = 0; i < GetYRyxNodeCount(); ++i)
    {
        YRyxNode* node = GetYRyxNode(i);
        const std::string full = node->GetName();
        const std::size_t colon = full.find(':', prefixLength);
        if (colon != std::string::npos && colon > prefixLength)
            if (auto* sornNode = dynamic_cast<RyxSornNode*>(node))
            {
                sornNode->mNameSpace = full.substr(prefixLength, colon - prefixLength).c_str();
                sornNode->mCreateNameSpace = true;
            }
        YName name(full.c_str());
        strategy.Rename(name);
        SetNames(node, full, name.GetCurrentName());
    }
    strategy.SetClashSoverType(YRyxPluginRenamingStrategy::eExactDuplicates);
    // The export writes version 6 files, whose root bears this name: a node of that name takes the
    // duplicate suffix, which the import strips again.
    YName rootName(kRyxRootObjectName);
    strategy.Rename(rootName);
    auto unique = [&strategy](YRyxObject* object)
    {
        const std::string full = object->GetName();
        YName name(full.c_str());
        strategy.Rename(name);
        SetNames(object, full, name.GetCurrentName());
    };
    for (int i = 0; i < GetYRyxNodeCount(); ++i)
        unique(GetYRyxNode(i));
    // A host texture used in ways one texture object cannot hold goes as several of its name: they
    // take the suffix as nodes do.
    for (int i = 0; i < GetYRyxTextureCount(); ++i)
        unique(GetYRyxTexture(i));
}

void RyxSornSdkManager::ResolveNameClashingFromFile()
{
    RyxSornRenamingStrategy strategy(YRyxPluginRenamingStrategy::eFromRYX, false);
    const InstalledStrategy installed(m_nodeRenamingStrategy, &strategy);

    // Each object keeps the name as read as its initial name and gets the restored one.
    auto rename = [&strategy](YRyxObject* object)
    {
        const YString prefix = object->GetNameSpacePrefix();
        const Restored names =
            RenameFromFile(strategy, object->GetNameWithoutNameSpacePrefix().ToChars(), prefix.GetLen());
        SetNames(object, prefix.ToChars() + names.read, (prefix.ToChars() + names.restored).c_str());
    };

    YString previousNameSpace;
    for (int i = 0; i < GetYRyxNodeCount(); ++i)
    {
        YRyxNode* node = GetYRyxNode(i);
        rename(node);
        if (auto* sornNode = dynamic_cast<RyxSornNode*>(node)) sornNode->mFileName = strategy.GetMeantName().c_str();
        const YString& nameSpace = strategy.GetNameSpace();
        if (nameSpace.GetLen() == 0) continue;
        if (auto* sornNode = dynamic_cast<RyxSornNode*>(node))
        {
            sornNode->mNameSpace = nameSpace;
            sornNode->mCreateNameSpace = nameSpace != previousNameSpace;
        }
        previousNameSpace = nameSpace;
    }
    // Materials and textures lose the namespace the strategy splits off.
    for (int i = 0; i < GetYRyxMaterialCount(); ++i)
        rename(GetYRyxMaterial(i));
    for (int i = 0; i < GetYRyxTextureCount(); ++i)
        rename(GetYRyxTexture(i));
    // Pose entries keep the node name as read, without its kind prefix.
    for (int i = 0; i < GetYRyxPoseCount(); ++i)
    {
        YRyxPose* pose = GetYRyxPose(i);
        for (int entry = 0; entry < pose->GetCount(); ++entry)
        {
            const char* full = pose->GetNodeName(entry);
            const char* colons = std::strstr(full, "::");
            const Restored names = RenameFromFile(strategy, colons ? colons + 2 : full, 0);
            pose->ReplaceNodeName(entry, names.read.c_str());
        }
    }
}
