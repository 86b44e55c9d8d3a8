// The models of a RYX file in the file's order, for the names several of them bear, and the placing
// of models by that order. The writers lay the nodes out each before its children and each subtree
// before the next sibling, and list every record that names nodes (children, links, take records,
// camera lists) in that same order: a record that names a node by a name several nodes bear is told
// apart by where it stands, and where nothing tells, the read says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "scene/yryxnode.h"

namespace ryxsdk_600
{

class YRyxFileModels
{
public:
    void Clear();
    // The next model of the file.
    void Add(YRyxNode* node);
    // Models about to be destroyed leave the lists.
    void Forget(const std::unordered_set<uintptr_t>& nodes);

    bool AnyShared() const { return !m_shared.empty(); }
    bool Has(const std::string& name) const { return m_first.count(name) != 0; }
    // The models that bear the full name, in the file's order; null unless two or more bear it.
    const std::vector<YRyxNode*>* Namesakes(const std::string& name) const;
    const std::vector<YRyxNode*>& InOrder() const { return m_models; }
    // The first model of the full name; null when none bears it.
    YRyxNode* Model(const std::string& name) const;
    // The model's place in the file's order; models compare by it.
    std::size_t Place(YRyxNode* node) const;

private:
    void Index(YRyxNode* node);

    std::vector<YRyxNode*> m_models;
    std::unordered_map<YRyxNode*, std::size_t> m_place;
    std::unordered_map<std::string, YRyxNode*> m_first;
    // Only the names several models bear, each with all of them.
    std::unordered_map<std::string, std::vector<YRyxNode*>> m_shared;
};

// A record of a list that names models in the file's order, each once at most (a take's records):
// the model it names, and whether the order told it apart from the others of its name.
struct YRyxOrderedPick
{
    YRyxNode* node = nullptr;
    bool told = true;
};

// For each record of such a list, by its full name: a name one model bears gives that one (null for
// none); a name several bear, the one of them the records around it leave room for, or the earliest
// of those (told false) when they leave room for more, or when the list does not keep the order.
std::vector<YRyxOrderedPick> YRyxPickInFileOrder(const std::vector<std::string>& names,
                                                 const YRyxFileModels& models);

// For maps keyed by a pair (a parent and a child's name, say).
struct YRyxPairHash
{
    template <class A, class B> std::size_t operator()(const std::pair<A, B>& pair) const
    {
        return std::hash<A>()(pair.first) * 31u ^ std::hash<B>()(pair.second);
    }
};

// The name as a file shows it: without the "Model::" every node's name starts with.
std::string YRyxFileName(const char* name);
// What a read says of a record that names a node by a name several nodes of the file bear: who
// names it, how many bear it, and what the read did.
std::string YRyxNamesakeRemark(const std::string& who, const std::string& name, std::size_t count,
                               const std::string& outcome);

// Where the placing put a model: under parent (null: the root), or nowhere.
struct YRyxPlacement
{
    YRyxNode* parent = nullptr;
    bool placed = false;
    // False when another model of the parent's name stands on the chain too: the order does not
    // tell which of them the parent is.
    bool told = true;
};

// Places the models in the order given. The chain holds the last model placed and its ancestors;
// a model goes under the innermost of them that claims it (claim(parent, model) takes the claim
// when there is one; parent null for the root, which stands below the chain), and the models above
// that one leave the chain. A model with claims (hasClaims) that nothing on the chain claims shows a
// file laid out in another order: it and every model after it stay unplaced. Each model scanned
// above its parent leaves the chain, so the whole placing is linear in the models.
template <class HasClaims, class Claim>
std::vector<YRyxPlacement> YRyxPlaceInFileOrder(const std::vector<YRyxNode*>& models, HasClaims hasClaims,
                                                Claim claim)
{
    std::vector<YRyxPlacement> placements(models.size());
    std::vector<YRyxNode*> chain;
    std::unordered_map<std::string_view, int> onChain;
    auto nameOf = [](YRyxNode* node)
    { return std::string_view(node->GetName() != nullptr ? node->GetName() : ""); };
    for (std::size_t i = 0; i < models.size(); ++i)
    {
        YRyxNode* model = models[i];
        if (model == nullptr || !hasClaims(model)) continue;
        std::size_t depth = chain.size();
        bool claimed = false;
        for (;;)
        {
            if (claim(depth > 0 ? chain[depth - 1] : nullptr, model))
            {
                claimed = true;
                break;
            }
            if (depth == 0) break;
            --depth;
        }
        if (!claimed) break;
        while (chain.size() > depth)
        {
            --onChain[nameOf(chain.back())];
            chain.pop_back();
        }
        YRyxNode* parent = depth > 0 ? chain[depth - 1] : nullptr;
        placements[i] = {parent, true, parent == nullptr || onChain[nameOf(parent)] < 2};
        chain.push_back(model);
        ++onChain[nameOf(model)];
    }
    return placements;
}

} // namespace ryxsdk_600
