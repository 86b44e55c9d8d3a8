/*
 * Turns lines of the scene file into words, checks and converts those words, and makes the text
 * written back for strings, numbers and nodes. On the way in, tokenize cuts a line, parseFlags
 * sorts the words into positional arguments and flags, and the conversion and resolve functions
 * turn their text into numbers, kinds and scene nodes. Bad input comes back as false with a
 * message in error. On the way out, quote and word keep to the escapes tokenize reads, and
 * NodeNames caches names by node serial. Node lookups go through hostScene().
 */
#include "sornapi/hscenetext.h"

#include "sornapi/hinterpreter.h"
#include "sornapi/hscene.h"
#include "sornapi/hstring.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace HSceneText
{
// Appends to words without clearing it, so the words read before an error stay in it. A quote also
// ends a plain word: ab"c d" gives ab and then a quoted c d.
bool tokenize(std::string_view line, std::vector<Word>& words, std::string& error)
{
    std::size_t at = 0;
    while (at < line.size())
    {
        const char c = line[at];
        if (c == ' ' || c == '\t' || c == '\r')
        {
            ++at;
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
        {
            error = "control character " + std::to_string(static_cast<unsigned char>(c));
            return false;
        }
        Word word;
        if (c != '"')
        {
            const std::size_t start = at;
            // The unsigned cast keeps bytes from 0x80 up, as in UTF-8 names, inside the word where
            // char is signed. The checks above leave a first character that passes this test, so
            // the word is not empty and the outer loop moves on.
            while (at < line.size() && static_cast<unsigned char>(line[at]) > ' ' && line[at] != 0x7f &&
                   line[at] != '"')
                ++at;
            word.text.assign(line.substr(start, at - start));
            words.push_back(std::move(word));
            continue;
        }
        word.quoted = true;
        for (++at;; ++at)
        {
            if (at >= line.size())
            {
                error = "string without its closing quote";
                return false;
            }
            if (line[at] == '"') break;
            if (line[at] != '\\')
            {
                word.text += line[at];
                continue;
            }
            // A backslash at the very end of the line yields '\0' here, which ends in the unknown
            // escape error instead of a read past the line.
            const char escaped = ++at < line.size() ? line[at] : '\0';
            if (escaped == 'n')
                word.text += '\n';
            else if (escaped == 't')
                word.text += '\t';
            else if (escaped == '"' || escaped == '\\')
                word.text += escaped;
            else
            {
                error = "unknown escape in a string";
                return false;
            }
        }
        ++at;
        words.push_back(std::move(word));
    }
    return true;
}

// Escapes just the four characters tokenize has escapes for; others go out raw, which tokenize
// accepts between quotes.
std::string quote(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
        if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    return out + "\"";
}

std::string word(const std::string& text)
{
    // Empty text needs quotes or it would vanish from the line. A leading '-' gets them because
    // parseFlags hands the quoted mark to its flag test.
    const bool plain =
        !text.empty() && text.front() != '#' && text.front() != '-' &&
        std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c != '"' && c != 0x7f; });
    return plain ? text : quote(text);
}

std::string number(double value)
{
    return HString::formatDouble(value);
}

bool isIntegral(const HAttribute& attribute)
{
    // An enum is integral whatever its numericType holds, so this comes before the switch.
    if (attribute.kind == HAttribute::Kind::Enum) return true;
    switch (attribute.numericType)
    {
    case HFnNumericData::kBoolean:
    case HFnNumericData::kByte:
    case HFnNumericData::kChar:
    case HFnNumericData::kShort:
    case HFnNumericData::kInt:
        return true;
    default:
        return false;
    }
}

std::string numberText(const HAttribute& attribute, double value)
{
    // The cast drops the fraction, so 2.9 is written as 2. Infinities and NaN have no integer form
    // and go on to the cases below.
    if (isIntegral(attribute) && std::isfinite(value)) return std::to_string(static_cast<long long>(value));
    // a float's own shortest text reads back to the same float
    if (attribute.numericType == HFnNumericData::kFloat) return floatText(static_cast<float>(value));
    return number(value);
}

// Expects the statement's verb in words[0] and args empty on entry, since the size of args is what
// counts the positional arguments.
bool parseFlags(const std::vector<Word>& words, std::size_t positional,
                const std::map<std::string, int>& table, std::vector<std::string>& args, Flags& flags,
                std::string& error)
{
    std::size_t at = 1;
    for (; at < words.size() && args.size() < positional; ++at)
    {
        if (HInterpreter::isFlag(words[at].text, !words[at].quoted)) break;
        args.push_back(words[at].text);
    }
    if (args.size() < positional)
    {
        error = words[0].text + " takes " + std::to_string(positional) + " argument" +
                (positional == 1 ? "" : "s") + " before its flags";
        return false;
    }
    while (at < words.size())
    {
        const Word& flag = words[at];
        // Table names carry no dash, so the flag's first character is cut off. A word that is no
        // flag gets table.end() too and shares the error below.
        auto spec =
            HInterpreter::isFlag(flag.text, !flag.quoted) ? table.find(flag.text.substr(1)) : table.end();
        if (spec == table.end())
        {
            error = words[0].text + ": unexpected \"" + flag.text + "\"";
            return false;
        }
        std::vector<std::string> values;
        for (++at; at < words.size() && !HInterpreter::isFlag(words[at].text, !words[at].quoted); ++at)
        {
            // With a count of 2, "-f 1 2 3" stops before 3, which the outer loop then reports as
            // unexpected, while "-f 1" fails the count check below. With -1 the values run to the
            // next flag or the end, and may be none.
            if (spec->second >= 0 && values.size() == static_cast<std::size_t>(spec->second)) break;
            values.push_back(words[at].text);
        }
        if (spec->second >= 0 && values.size() != static_cast<std::size_t>(spec->second))
        {
            error = words[0].text + ": " + flag.text + " takes " + std::to_string(spec->second) +
                    " argument" + (spec->second == 1 ? "" : "s");
            return false;
        }
        // Repeated flags are kept in the order written, which is what lets Flags::last find the
        // latest one.
        flags.given.emplace_back(spec->first, std::move(values));
    }
    return true;
}

bool toNumber(const std::string& text, double& value, std::string& error)
{
    if (HString::parseDouble(text, value)) return true;
    error = "\"" + text + "\" is no number";
    return false;
}

bool toInt(const std::string& text, int& value, std::string& error)
{
    if (HString::parseInt(text, value)) return true;
    error = "\"" + text + "\" is no whole number";
    return false;
}

bool toKind(const std::string& text, HFn::Type& kind, std::string& error)
{
    int code = 0;
    // Text that parses as an integer is looked up as a kind code and not tried as a name.
    const HKindInfo* info =
        HString::parseInt(text, code) ? HKinds::info(static_cast<HFn::Type>(code)) : HKinds::byName(text);
    if (!info || !HKinds::derives(info->code, HFn::kDependencyNode))
    {
        error = "\"" + text + "\" is no kind of node";
        return false;
    }
    kind = info->code;
    return true;
}

bool resolveNode(const std::string& text, HSceneNode*& node, std::string& error)
{
    std::uint64_t serial = 0;
    HNodePath path;
    if (!hostScene().resolve(text, serial, path, error)) return false;
    node = hostScene().node(serial);
    return true;
}

bool resolveParent(const std::string& text, std::uint64_t& parent, std::string& error)
{
    if (text == "|")
    {
        // Serial 0 stands for the top of the hierarchy; NodeNames::path ends its climb at the same
        // value.
        parent = 0;
        return true;
    }
    HSceneNode* node = nullptr;
    if (!resolveNode(text, node, error)) return false;
    parent = node->serial;
    return true;
}

std::string floatText(float value)
{
    if (!std::isfinite(value)) return number(value);
    char buffer[32];
    auto done = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the end of the text comes from done.ptr.
    return std::string(buffer, done.ptr);
}

bool toNumbers(const std::vector<std::string>& texts, std::vector<double>& values, std::string& error)
{
    // Sized before parsing, so after a failure values already has its new length, with the entries
    // ahead of the bad one filled in.
    values.resize(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (!toNumber(texts[i], values[i], error)) return false;
    return true;
}

bool toInts(const std::vector<std::string>& texts, std::vector<int>& values, std::string& error)
{
    values.resize(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (!toInt(texts[i], values[i], error)) return false;
    return true;
}

const std::string& NodeNames::path(const HSceneNode& node)
{
    auto found = mPaths.find(node.serial);
    if (found != mPaths.end()) return found->second;
    // the first path runs through the first parents, whose names are made (and kept) top down; gathered
    // in a list, not by calling this per level, so a deep hierarchy cannot run out of stack
    std::vector<const HSceneNode*> missing{&node};
    const std::string* above = nullptr;
    for (const HSceneNode* at = &node; at->isDag() && at->parents.front() != 0;)
    {
        at = hostScene().node(at->parents.front());
        found = mPaths.find(at->serial);
        if (found != mPaths.end())
        {
            // References into an unordered_map survive later insertions, so above, and the
            // references handed out to callers, stay valid while mPaths grows.
            above = &found->second;
            break;
        }
        missing.push_back(at);
    }
    // The list runs from the node upwards, so it is walked backwards. For c under b under a it
    // makes |a, then |a|b, then |a|b|c, each built on the one before. A node outside the hierarchy
    // gets its bare name.
    for (auto at = missing.rbegin(); at != missing.rend(); ++at)
    {
        std::string made = above ? *above : std::string();
        if ((*at)->isDag()) made += '|';
        made += (*at)->name;
        above = &mPaths.emplace((*at)->serial, std::move(made)).first->second;
    }
    return *above;
}

const std::string& NodeNames::of(const HSceneNode& node)
{
    auto found = mWords.find(node.serial);
    if (found != mWords.end()) return found->second;
    // Quoting is applied to the whole path and kept apart from mPaths, whose raw text must stay
    // unquoted for children to extend. Cached names are not refreshed, so a NodeNames should not
    // outlive a rename or a change of parents.
    return mWords.emplace(node.serial, word(path(node))).first->second;
}

const std::string& NodeNames::of(std::uint64_t serial)
{
    // The serial must belong to a node in the scene, as the lookup is dereferenced unchecked.
    return of(*hostScene().node(serial));
}
} // namespace HSceneText
