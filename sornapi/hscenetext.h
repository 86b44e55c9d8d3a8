// The scene file's text: words and quoting, number text, statement flags and name lookups, shared by
// the statements of hscenefile.cpp and hscenegeometry.cpp, and the names the listing gives nodes.
#pragma once

#include "sornapi/hattribute.h"
#include "sornapi/hobject.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class HSceneNode;

namespace HSceneText
{
struct Word
{
    std::string text;
    bool quoted = false;
};

bool tokenize(std::string_view line, std::vector<Word>& words, std::string& error);
std::string quote(const std::string& text);
// A word as the listing writes it: quoted when it would not read back as one plain word.
std::string word(const std::string& text);
std::string number(double value);
// The shortest text that reads back to the same float.
std::string floatText(float value);
bool isIntegral(const HAttribute& attribute);
std::string numberText(const HAttribute& attribute, double value);

// The flags of one statement, each with its arguments; every flag of the table may be repeated.
struct Flags
{
    std::vector<std::pair<std::string, std::vector<std::string>>> given;

    const std::vector<std::string>* last(const std::string& name) const
    {
        for (auto at = given.rbegin(); at != given.rend(); ++at)
            if (at->first == name) return &at->second;
        return nullptr;
    }
    bool has(const std::string& name) const { return last(name) != nullptr; }
};

// Splits words into positional arguments (count of them, first) and flags of the table (name to
// argument count; -1 takes the number words that follow).
bool parseFlags(const std::vector<Word>& words, std::size_t positional,
                const std::map<std::string, int>& table, std::vector<std::string>& args, Flags& flags,
                std::string& error);
bool toNumber(const std::string& text, double& value, std::string& error);
bool toInt(const std::string& text, int& value, std::string& error);
bool toNumbers(const std::vector<std::string>& texts, std::vector<double>& values, std::string& error);
bool toInts(const std::vector<std::string>& texts, std::vector<int>& values, std::string& error);
bool toKind(const std::string& text, HFn::Type& kind, std::string& error);
bool resolveNode(const std::string& text, HSceneNode*& node, std::string& error);
bool resolveParent(const std::string& text, std::uint64_t& parent, std::string& error);

// The names the listing gives nodes: a hierarchy node's first full path, any other node's name, each
// made once and quoted as a word where needed.
class NodeNames
{
public:
    const std::string& of(const HSceneNode& node);
    const std::string& of(std::uint64_t serial);

private:
    const std::string& path(const HSceneNode& node);
    std::unordered_map<std::uint64_t, std::string> mPaths;
    std::unordered_map<std::uint64_t, std::string> mWords;
};
} // namespace HSceneText

// The statements of geometry, sets and the solver's characters, and their part of the listing.
namespace HSceneGeometry
{
// Runs a statement of this part; handled is false (and nothing happens) for any other verb.
bool run(const std::vector<HSceneText::Word>& words, bool& handled, std::string& error);
// Meshes, UV sets, surfaces and set members of the nodes, in their order.
void list(std::ostream& out, HSceneText::NodeNames& names, const std::vector<const HSceneNode*>& ordered);
void listCharacters(std::ostream& out, HSceneText::NodeNames& names);
} // namespace HSceneGeometry
