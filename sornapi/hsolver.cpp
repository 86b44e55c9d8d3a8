/*
 * Answers the solver commands by reading and changing the characters kept in the scene, so nothing
 * is stored here between calls. Commands that take -ci first turn it into a character, and the
 * link commands then turn -lti and -li into a key of that character's link map. A failure returns
 * kFailure with the reason in error, and the checks come before the write, so a failed call leaves
 * the characters as they were. A part must be linked with setNodeLink before setNodeLinkTRS
 * accepts offsets for it.
 */
#include "sornapi/hsolver.h"

#include "sornapi/hhost.h"
#include "sornapi/hscene.h"

namespace
{
// message is taken by value, so a caller may build it from error itself, as setNodeLink does: the
// new text is complete before error is replaced.
HStatus solverFail(std::string& error, std::string message)
{
    error = std::move(message);
    return HStatus::kFailure;
}

// An absent flag and a text that is no int both clear given and return 0. Since 0 is also a valid
// index, callers must test given and not the value.
int intFlag(const HCall& call, const char* name, bool& given)
{
    const HFlagUse* use = call.flag(name);
    int value = 0;
    given = use && HString::parseInt(use->args[0], value);
    return value;
}

// The character -ci names; null (with the reason) when there is none.
HSolverCharacter* character(HHost& host, const HCall& call, std::string& error)
{
    bool given = false;
    const int index = intFlag(call, "ci", given);
    std::vector<HSolverCharacter>& all = host.scene().characters();
    if (!given || index < 0 || static_cast<std::size_t>(index) >= all.size())
    {
        error =
            call.verb + ": " + (given ? "there is no character " + std::to_string(index) : "-ci is missing");
        return nullptr;
    }
    // The pointer leads into the scene's vector, so it holds only until the next character is
    // added; create may move the storage.
    return &all[static_cast<std::size_t>(index)];
}

// The body part -lti and -li name.
bool part(const HCall& call, std::pair<int, int>& key, std::string& error)
{
    bool group = false;
    bool index = false;
    // key is written even when the part is then refused, so callers may use it only after a true
    // return.
    key = {intFlag(call, "lti", group), intFlag(call, "li", index)};
    if (group && index && key.first >= 0 && key.first < HSolverCommands::kGroups && key.second >= 0 &&
        key.second < HSolverCommands::kIndices)
        return true;
    error = call.verb + ": a body part needs -lti 0 to " + std::to_string(HSolverCommands::kGroups - 1) +
            " and -li 0 to " + std::to_string(HSolverCommands::kIndices - 1);
    return false;
}

// An absent flag counts as success and leaves out alone, which is how setNodeLinkTRS keeps the
// offsets a call does not name. out is set once all three numbers have parsed.
bool vector(const HCall& call, const char* name, HVector& out)
{
    const HFlagUse* use = call.flag(name);
    if (!use) return true;
    double values[3];
    for (int i = 0; i < 3; ++i)
        if (!HString::parseDouble(use->args[static_cast<std::size_t>(i)], values[i])) return false;
    out = HVector(values[0], values[1], values[2]);
    return true;
}
} // namespace

HStatus HSolverCommands::count(HHost& host, const HCall&, HValue& result, std::string&)
{
    result = HValue::ofInt(static_cast<int>(host.scene().characters().size()));
    return HStatus::kSuccess;
}

HStatus HSolverCommands::name(HHost& host, const HCall& call, HValue& result, std::string& error)
{
    const HSolverCharacter* found = character(host, call, error);
    if (!found) return HStatus::kFailure;
    result = HValue::ofString(found->name);
    return HStatus::kSuccess;
}

HStatus HSolverCommands::create(HHost& host, const HCall& call, HValue& result, std::string&)
{
    std::vector<HSolverCharacter>& all = host.scene().characters();
    all.push_back(HSolverCharacter{call.args[0], {}, false});
    result = HValue::ofInt(static_cast<int>(all.size() - 1));
    return HStatus::kSuccess;
}

HStatus HSolverCommands::nodeLink(HHost& host, const HCall& call, HValue& result, std::string& error)
{
    const HSolverCharacter* found = character(host, call, error);
    std::pair<int, int> key;
    if (!found || !part(call, key, error)) return HStatus::kFailure;
    std::string text;
    auto link = found->links.find(key);
    const HScene& scene = host.scene();
    // The link holds the node's serial, so the name is looked up anew on each call. No link and a
    // link to a vanished node both leave the text empty and still succeed.
    if (const HSceneNode* node = link == found->links.end() ? nullptr : scene.node(link->second.node))
        text = node->isDag() ? scene.fullPathName(scene.pathsTo(node->serial).front()) : node->name;
    result = HValue::ofString(text);
    return HStatus::kSuccess;
}

HStatus HSolverCommands::setNodeLink(HHost& host, const HCall& call, HValue&, std::string& error)
{
    HSolverCharacter* found = character(host, call, error);
    std::pair<int, int> key;
    if (!found || !part(call, key, error)) return HStatus::kFailure;
    const HFlagUse* name = call.flag("nn");
    if (!name) return solverFail(error, call.verb + ": -nn is missing");
    std::uint64_t serial = 0;
    HNodePath path;
    if (!host.scene().resolve(name->args[0], serial, path, error))
        return solverFail(error, call.verb + ": " + error);
    // A fresh link replaces the part's old one, so linking again also drops offsets set earlier.
    HSolverLink link;
    link.node = serial;
    found->links[key] = link;
    return HStatus::kSuccess;
}

HStatus HSolverCommands::setNodeLinkTRS(HHost& host, const HCall& call, HValue&, std::string& error)
{
    HSolverCharacter* found = character(host, call, error);
    std::pair<int, int> key;
    if (!found || !part(call, key, error)) return HStatus::kFailure;
    auto link = found->links.find(key);
    if (link == found->links.end() || !host.scene().node(link->second.node))
        return solverFail(error, call.verb + ": body part " + std::to_string(key.first) + " " +
                               std::to_string(key.second) + " is linked to no node");
    // Work on a copy: if -t parses but -r does not, the stored link keeps its old translation too.
    HSolverLink changed = link->second;
    if (!vector(call, "t", changed.translate) || !vector(call, "r", changed.rotate) ||
        !vector(call, "s", changed.scale))
        return solverFail(error, call.verb + ": an offset is no number");
    link->second = changed;
    return HStatus::kSuccess;
}

HStatus HSolverCommands::characterize(HHost& host, const HCall& call, HValue&, std::string& error)
{
    HSolverCharacter* found = character(host, call, error);
    if (!found) return HStatus::kFailure;
    found->characterized = true;
    return HStatus::kSuccess;
}
