// Names between the host and the file: RyxSornRenamingStrategy (the SDK's plug-in strategy that
// also splits a host namespace off), RyxNameClashTable (the bare names that several nodes of a tree
// bear) and RyxSornYRyxNodeSortedArray. RyxSornSdkManager::ResolveNameClashing is defined here too.
#pragma once

#include "foundation/yarrayul.h"
#include "foundation/ystringa.h"
#include "scene/yrenamingstrategy.h"

#include <string>
#include <utility>
#include <vector>

namespace ryxsdk_600
{
class YRyxNode;
}

// Renames so that every name comes back as it went, whatever it holds. Towards the file a name
// equal to one handed out before takes "_ncl1_" and a counter, one equal but for letter case takes
// "_ncl2_" with the case masks of every position ("ul"/"lu" and a decimal number while all positions
// lie below 32, else "ulx"/"lux" and a hexadecimal one). From the file, each suffix is undone at the
// end of the name only, one of each kind, the counter first: a name of the user's that ends in a
// form the import would undo goes out with the mark "_ncl0_" added (Protect), which the import takes
// off last.
class RyxSornRenamingStrategy : public ryxsdk_600::YRyxPluginRenamingStrategy
{
public:
    RyxSornRenamingStrategy(EMode mode, bool replaceParentheses) : YRyxPluginRenamingStrategy(mode, replaceParentheses)
    {
    }
    ~RyxSornRenamingStrategy() override = default;

    bool RenameToRYX(ryxsdk_600::YName& name) override;
    bool RenameFromRYX(ryxsdk_600::YName& name) override;

    // Whether the import would take something off the name (given without its kind prefix).
    static bool CarriesSuffix(const std::string& bareName);
    // The name as the export writes it so that the import gives it back: with the mark when it
    // carries a suffix, else as it is.
    static std::string Protect(const std::string& bareName);

    // Host-legal: the text before the last ':' becomes the namespace, each of its levels with what
    // is not a letter or digit replaced ("chr:face"), the name the text after it; then every byte
    // of the name that is not an ASCII letter or digit is replaced. A level or a name that then
    // starts with a digit gets "_" before it, as the host gives it. Without a ':' the namespace
    // becomes "".
    ryxsdk_600::YString& ReplaceNonAlphaNum(ryxsdk_600::YString& name, const char* replacement) override;

    // The namespace split off by the last ReplaceNonAlphaNum.
    const ryxsdk_600::YString& GetNameSpace() const { return m_nameSpace; }
    // The last name RenameFromRYX restored, namespace and all, before it was made host-legal: the
    // name the file means.
    const std::string& GetMeantName() const { return m_meant; }

private:
    ryxsdk_600::YString m_nameSpace;
    std::string m_meant;
    // The names handed out under the clash type they were handed out for.
    EClashType m_seenType = eAllClashes;
    ClashNames m_names;
};

// Nodes kept sorted by bare name (the name without its kind prefix), byte by byte; equal names in
// the order they were added. Owns nothing but its buffer.
class RyxSornYRyxNodeSortedArray
{
public:
    RyxSornYRyxNodeSortedArray() : m_nodes(16) {}

    // At its sorted place, after the nodes of an equal name.
    void Add(ryxsdk_600::YRyxNode* node);
    // Every node of the subtree (root first, then each child's subtree in order) at its sorted
    // place, as Add would put them one by one, in one sort.
    void AddSubtree(ryxsdk_600::YRyxNode* root);
    // A node of that bare name met by binary search; null when none.
    ryxsdk_600::YRyxNode* Find(const char* bareName) const;

    int GetCount() const { return m_nodes.GetCount(); }
    ryxsdk_600::YRyxNode* Get(int index) const { return m_nodes.GetAt(index); }

private:
    friend class RyxNameClashTable;
    using Named = std::vector<std::pair<std::string, ryxsdk_600::YRyxNode*>>;
    // Merges nodes sorted by bare name into the array, after the nodes of an equal name it holds.
    void MergeSorted(const Named& sorted);

    ryxsdk_600::YArrayTemplate<ryxsdk_600::YRyxNode*> m_nodes;
};

// The bare names that at least two nodes of a tree bear, sorted, each with its nodes in visiting
// order (root first, then each child's subtree in order). Owns its entries, not the nodes.
class RyxNameClashTable
{
public:
    struct Clash
    {
        Clash() : mNodes(16) {}
        ryxsdk_600::YString mName;
        ryxsdk_600::YArrayTemplate<ryxsdk_600::YRyxNode*> mNodes;
    };

    // The table of root's subtree, root included; an empty table for null.
    explicit RyxNameClashTable(ryxsdk_600::YRyxNode* root);
    ~RyxNameClashTable();
    RyxNameClashTable(const RyxNameClashTable&) = delete;
    RyxNameClashTable& operator=(const RyxNameClashTable&) = delete;

    // Null when fewer than two nodes bear the name.
    Clash* Find(const char* bareName) const;
    // Takes the entry at its sorted place (after an entry of an equal name).
    void Add(Clash* clash);
    // Fills the table and the seen nodes from the subtree.
    void BuildTable(ryxsdk_600::YRyxNode* root, RyxSornYRyxNodeSortedArray& seen);

    int GetCount() const { return m_clashes.GetCount(); }
    Clash* Get(int index) const { return m_clashes.GetAt(index); }

private:
    ryxsdk_600::YArrayTemplate<Clash*> m_clashes;
};
