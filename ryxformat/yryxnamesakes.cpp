// The models of a RYX file in its order, and what a read says of names several of them bear.
#include "ryxformat/yryxnamesakes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace ryxsdk_600
{

// Keeps the models of a file in reading order and indexes them by full name, so that records
// naming a model by a shared name can be matched by position. Add fills the order, the places and
// the name tables together; Forget takes models out and rebuilds the tables from those that stay.
// YRyxPickInFileOrder reads the filled lists, narrowing each shared name from both ends of the
// record list. The pointers are plain and nothing here deletes a node.
void YRyxFileModels::Clear()
{
    m_models.clear();
    m_place.clear();
    m_first.clear();
    m_shared.clear();
}

void YRyxFileModels::Add(YRyxNode* node)
{
    if (node == nullptr) return;
    // The size is taken before the push, so it equals the index the node is about to get in
    // m_models.
    m_place.emplace(node, m_models.size());
    m_models.push_back(node);
    Index(node);
}

void YRyxFileModels::Index(YRyxNode* node)
{
    const char* name = node->GetName();
    // A model without a name keeps its place in the order but can't be found by name.
    if (name == nullptr) return;
    const auto [first, added] = m_first.emplace(name, node);
    if (added) return;
    std::vector<YRyxNode*>& shared = m_shared[name];
    // The second bearer opens the list, so the first is put in ahead of it. Bearers A at place 0
    // and A at place 2 give a list of two, in that order.
    if (shared.empty()) shared.push_back(first->second);
    shared.push_back(node);
}

void YRyxFileModels::Forget(const std::unordered_set<uintptr_t>& nodes)
{
    if (nodes.empty()) return;
    auto gone = [&nodes](YRyxNode* node) { return nodes.count(reinterpret_cast<uintptr_t>(node)) != 0; };
    if (std::none_of(m_models.begin(), m_models.end(), gone)) return;
    // The models leave before the tables are rebuilt, because Index reads each node's name. Those
    // that stay keep their old place numbers, which still grow along m_models.
    std::erase_if(m_models, gone);
    std::erase_if(m_place, [&gone](const auto& entry) { return gone(entry.first); });
    // Rebuilding drops a name from m_shared when only one bearer is left, and moves m_first on
    // when the first bearer went.
    m_first.clear();
    m_shared.clear();
    for (YRyxNode* node : m_models)
        Index(node);
}

const std::vector<YRyxNode*>* YRyxFileModels::Namesakes(const std::string& name) const
{
    const auto found = m_shared.find(name);
    return found != m_shared.end() ? &found->second : nullptr;
}

std::size_t YRyxFileModels::Place(YRyxNode* node) const
{
    const auto found = m_place.find(node);
    return found != m_place.end() ? found->second : m_place.size();
}

YRyxNode* YRyxFileModels::Model(const std::string& name) const
{
    const auto found = m_first.find(name);
    return found != m_first.end() ? found->second : nullptr;
}

std::vector<YRyxOrderedPick> YRyxPickInFileOrder(const std::vector<std::string>& names,
                                                 const YRyxFileModels& models)
{
    constexpr std::size_t kNone = SIZE_MAX;
    const std::size_t count = names.size();
    std::vector<YRyxOrderedPick> picks(count);
    std::vector<const std::vector<YRyxNode*>*> shared(count, nullptr);
    // The earliest and the latest of a name's models each record leaves room for, as indices into
    // them; a name's models stand in the file's order, so their places grow along them.
    std::vector<std::size_t> earliest(count, kNone), latest(count, kNone);
    auto place = [&models](YRyxNode* node) { return models.Place(node); };
    // One break in the order clears this for the whole list, and then no shared name counts as
    // told.
    bool ordered = true;
    std::size_t before = kNone;
    for (std::size_t j = 0; j < count; ++j)
    {
        shared[j] = models.Namesakes(names[j]);
        if (shared[j] == nullptr)
        {
            picks[j].node = models.Model(names[j]);
            // A name without a model leaves the bound where it was, so its neighbours are still
            // compared with each other.
            if (picks[j].node == nullptr) continue;
            if (before != kNone && place(picks[j].node) <= before) ordered = false;
            before = place(picks[j].node);
            continue;
        }
        const std::vector<YRyxNode*>& namesakes = *shared[j];
        // The search is for a place strictly after the last one, so no model is taken twice. With
        // A at 0, B at 1 and A at 2, the names B, A start the second search after 1 and find the A
        // at 2.
        const auto next = before == kNone ? namesakes.begin()
                                          : std::upper_bound(namesakes.begin(), namesakes.end(), before,
                                                             [&](std::size_t at, YRyxNode* model)
                                                             { return at < place(model); });
        if (next == namesakes.end())
        {
            ordered = false;
            continue;
        }
        earliest[j] = std::size_t(next - namesakes.begin());
        before = place(*next);
    }
    // The second pass runs backwards and takes the last namesake before the following record. For
    // the names A, B in that file, the bound 1 leaves only the A at 0.
    std::size_t after = kNone;
    for (std::size_t j = count; j-- > 0;)
    {
        if (shared[j] == nullptr)
        {
            if (picks[j].node != nullptr) after = place(picks[j].node);
            continue;
        }
        const std::vector<YRyxNode*>& namesakes = *shared[j];
        const auto end = after == kNone ? namesakes.end()
                                        : std::lower_bound(namesakes.begin(), namesakes.end(), after,
                                                           [&](YRyxNode* model, std::size_t at)
                                                           { return place(model) < at; });
        if (end == namesakes.begin())
        {
            ordered = false;
            continue;
        }
        latest[j] = std::size_t(end - namesakes.begin()) - 1;
        after = place(namesakes[latest[j]]);
    }
    for (std::size_t j = 0; j < count; ++j)
    {
        if (shared[j] == nullptr) continue;
        picks[j].node = (*shared[j])[earliest[j] != kNone ? earliest[j] : 0];
        // Equal ends mean one candidate. The name A alone gets earliest 0 and latest 1, so the
        // first A is picked with told false.
        picks[j].told = ordered && earliest[j] != kNone && earliest[j] == latest[j];
    }
    return picks;
}

std::string YRyxFileName(const char* name)
{
    static const char kPrefix[] = "Model::";
    if (name == nullptr) return "";
    // The array's size counts its terminator, so 7 characters are compared and skipped:
    // "Model::Cube" gives "Cube", while a name with another prefix stays whole.
    return std::strncmp(name, kPrefix, sizeof kPrefix - 1) == 0 ? name + sizeof kPrefix - 1 : name;
}

std::string YRyxNamesakeRemark(const std::string& who, const std::string& name, std::size_t count,
                               const std::string& outcome)
{
    // The full stop is added here, so outcome comes without one.
    return who + " names node \"" + name + "\", which " + std::to_string(count) +
           " nodes of the file bear, and the file does not tell which of them: " + outcome + ".";
}

} // namespace ryxsdk_600
