// YRyxMotionNames: the names a motion file gives the objects it writes. A format's rule says what its
// reader gives back of a name (the characters its files cannot hold made "_", the bytes it keeps); a
// name the rule changes, or one that another object of the file holds already, is written otherwise
// (numbered when taken) and the write's message names the object by both names, so that no name is
// changed, cut or merged without a word and no file holds a name twice. YRyxUnnamedText is the line
// of a format that holds no names of the objects at all.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/ystringa.h"

namespace ryxsdk_600
{

class YRyxScene;

class YRyxMotionNames
{
public:
    // The name as the format's reader gives it back.
    using Form = std::string (*)(const std::string& name);

    // what: the objects named ("marker"); rule: the end of the message's line, what the format's
    // names hold ("a TRC file's marker names hold no blank, tab or line break"); longest: the most
    // bytes a name keeps (0 for any), a numbered name cut to keep its number.
    YRyxMotionNames(const char* what, const char* rule, Form form, size_t longest = 0);

    // Adds an object's name; its index.
    size_t Add(const char* name);
    // Names taken in the file already (by objects the rule does not name): none is given to an object.
    void Reserve(const std::string& name) { m_reserved.insert(name); }
    // Gives every name added its written form: a name the rule leaves as it is keeps it when no name
    // before it took it; then every other takes its form or, when that is taken, its form with the
    // first number that makes it new.
    void Resolve();
    // The written name of the index, once resolved.
    const std::string& Get(size_t index) const { return m_written[index]; }
    // The message's lines, one per name written otherwise; empty when none.
    const YString& Message() const { return m_message; }

private:
    std::string Numbered(const std::string& base, unsigned long number) const;

    std::string m_what;
    std::string m_rule;
    Form m_form;
    size_t m_longest;
    std::vector<std::string> m_names;
    std::vector<std::string> m_written;
    std::unordered_set<std::string> m_reserved;
    YString m_message;
};

// The line of a write whose format holds no name of the objects it writes: 'FORMAT files hold no
// WHAT names: the WHATs "A", "B" come back named by their place (AS).'; empty without names.
YString YRyxUnnamedText(const char* format, const char* what, const std::vector<std::string>& names, const char* as);

// The line of a motion write whose file holds no take name: 'FORMAT files hold no take name: take "NAME"
// comes back named after the file.', NAME the scene's current take; empty when the scene has none.
YString YRyxUnnamedTakeText(const char* format, YRyxScene& scene);

// The lines of a motion write for the scene's bind and rest poses and its nodes' user properties,
// which the file does not hold (an HTR reader makes a rest pose of its own, named after the file):
// 'FORMAT files hold none of the scene's poses: "A", "B" do not come back.' and 'FORMAT files hold no
// user properties: those of "C" do not come back.'; empty without either.
YString YRyxUnwrittenSceneText(const char* format, YRyxScene& scene);

// Forms the formats share: every byte of the text that is a blank or another control character
// (below 0x20, 0x7F) made "_"; with blanks, the blank (0x20) too.
std::string YRyxNoControls(const std::string& name, bool blanks);

} // namespace ryxsdk_600
