// The models of a RYX file in its order, and what a read says of names several of them bear.
#include "ryxformat/yryxnamesakes.h"

#include <algorithm>
#include <cstring>

namespace ryxsdk_600
{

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
    m_place.emplace(node, m_models.size());
    m_models.push_back(node);
    Index(node);
}

void YRyxFileModels::Index(YRyxNode* node)
{
    const char* name = node->GetName();
    if (name == nullptr) return;
    const auto [first, added] = m_first.emplace(name, node);
    if (added) return;
    std::vector<YRyxNode*>& shared = m_shared[name];
    if (shared.empty()) shared.push_back(first->second);
    shared.push_back(node);
}

void YRyxFileModels::Forget(const std::unordered_set<uintptr_t>& nodes)
{
    if (nodes.empty()) return;
    auto gone = [&nodes](YRyxNode* node) { return nodes.count(reinterpret_cast<uintptr_t>(node)) != 0; };
    if (std::none_of(m_models.begin(), m_models.end(), gone)) return;
    std::erase_if(m_models, gone);
    std::erase_if(m_place, [&gone](const auto& entry) { return gone(entry.first); });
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

YRyxNode* YRyxNamesakeTurns::Next(const std::string& name)
{
    const std::vector<YRyxNode*>* namesakes = m_models.Namesakes(name);
    if (namesakes == nullptr) return nullptr;
    std::size_t& turn = m_turns[name];
    return (*namesakes)[std::min(turn++, namesakes->size() - 1)];
}

std::string YRyxFileName(const char* name)
{
    static const char kPrefix[] = "Model::";
    if (name == nullptr) return "";
    return std::strncmp(name, kPrefix, sizeof kPrefix - 1) == 0 ? name + sizeof kPrefix - 1 : name;
}

std::string YRyxNamesakeRemark(const std::string& who, const std::string& name, std::size_t count,
                               const std::string& outcome)
{
    return who + " names node \"" + name + "\", which " + std::to_string(count) +
           " nodes of the file bear, and the file does not tell which of them: " + outcome + ".";
}

} // namespace ryxsdk_600
