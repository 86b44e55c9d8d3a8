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

// Case masks written on export count from the first character of the full name, kind prefix
// included; the name renamed here has lost that prefix.
Restored RenameFromFile(RyxSornRenamingStrategy& strategy, const std::string& bare, std::size_t prefixLength)
{
    strategy.SetCaseMaskOffset(unsigned(prefixLength));
    YName name(bare.c_str());
    strategy.Rename(name);
    return {name.GetInitialName(), name.GetCurrentName()};
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Renaming strategy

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
            YRyxPluginRenamingStrategy::ReplaceNonAlphaNum(level, replacement);
            if (level.GetLen() > 0) nameSpace += (nameSpace.empty() ? "" : ":") + std::string(level.ToChars());
            start = end + 1;
        }
        m_nameSpace = nameSpace.c_str();
        name = text.substr(colon + 1).c_str();
    }
    return YRyxPluginRenamingStrategy::ReplaceNonAlphaNum(name, replacement);
}

// ---------------------------------------------------------------------------------------------
// Sorted node array

void RyxSornYRyxNodeSortedArray::Add(YRyxNode* node)
{
    if (!node) return;
    const std::string name = BareName(node);
    const int at = UpperBound(m_nodes.GetCount(), name.c_str(), [this](int i) { return BareName(m_nodes[i]); });
    m_nodes.InsertAt(at, node);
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
        m_nodes.Add(node);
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
    m_clashes.InsertAt(at, clash);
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
                if (earlier) clash->mNodes.Add(earlier);
                made.push_back(clash);
            }
        }
        if (clash)
        {
            clash->mNodes.Reserve(clash->mNodes.GetCount() + int(end - first));
            for (std::size_t i = first; i < end; ++i)
                clash->mNodes.Add(sorted[i].second);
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
        m_clashes.Add(clash);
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
    // Installed for the length of the call only.
    RyxSornRenamingStrategy strategy(YRyxPluginRenamingStrategy::eToRYX, false);
    YRenamingStrategy* const previous = m_nodeRenamingStrategy;
    m_nodeRenamingStrategy = &strategy;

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
        node->SetInitialName(full.c_str());
        node->SetName(name.GetCurrentName());
    }
    strategy.SetClashSoverType(YRyxPluginRenamingStrategy::eExactDuplicates);
    // The export writes version 6 files, whose root bears this name: a node of that name takes the
    // duplicate suffix, which the import strips again.
    YName rootName(kRyxRootObjectName);
    strategy.Rename(rootName);
    for (int i = 0; i < GetYRyxNodeCount(); ++i)
    {
        YRyxNode* node = GetYRyxNode(i);
        const std::string full = node->GetName();
        YName name(full.c_str());
        strategy.Rename(name);
        node->SetInitialName(full.c_str());
        node->SetName(name.GetCurrentName());
    }
    m_nodeRenamingStrategy = previous;
}

void RyxSornSdkManager::ResolveNameClashingFromFile()
{
    RyxSornRenamingStrategy strategy(YRyxPluginRenamingStrategy::eFromRYX, false);
    YRenamingStrategy* const previous = m_nodeRenamingStrategy;
    m_nodeRenamingStrategy = &strategy;

    // Each object keeps the name as read as its initial name and gets the restored one.
    auto rename = [&strategy](YRyxObject* object)
    {
        const YString prefix = object->GetNameSpacePrefix();
        const Restored names =
            RenameFromFile(strategy, object->GetNameWithoutNameSpacePrefix().ToChars(), prefix.GetLen());
        object->SetInitialName((prefix.ToChars() + names.read).c_str());
        object->SetName((prefix.ToChars() + names.restored).c_str());
    };

    YString previousNameSpace;
    for (int i = 0; i < GetYRyxNodeCount(); ++i)
    {
        YRyxNode* node = GetYRyxNode(i);
        rename(node);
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
    m_nodeRenamingStrategy = previous;
}
