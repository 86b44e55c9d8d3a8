// The names a motion file gives the objects it writes.
#include "mocap/yryxmotionnames.h"

#include <unordered_map>

#include "character/yryxpose.h"
#include "foundation/yhelpers.h"
#include "io/yryxwrittenframes.h"
#include "scene/yryxscene.h"

namespace ryxsdk_600
{

namespace
{
// Works on a copy and changes the first byte alone, so that "marker" opens a message line as
// "Marker"; an empty text stays empty.
std::string Capitalised(std::string text)
{
    if (!text.empty()) text[0] = YAsciiToUpper(text[0]);
    return text;
}
} // namespace

YRyxMotionNames::YRyxMotionNames(const char* what, const char* rule, Form form, size_t longest)
    : m_what(what ? what : ""), m_rule(rule ? rule : ""), m_form(form), m_longest(longest)
{
}

size_t YRyxMotionNames::Add(const char* name)
{
    // A null name is kept as an empty one, so each call takes a slot and the index returned stays
    // in step with the caller's objects.
    m_names.emplace_back(name ? name : "");
    return m_names.size() - 1;
}

std::string YRyxMotionNames::Numbered(const std::string& base, unsigned long number) const
{
    const std::string digits = std::to_string(number);
    // The digits are never cut, only the base. With a longest of 8, "LeftKnee" and 12 leave room
    // for 6 bytes and give "LeftKn12".
    if (m_longest == 0 || base.size() + digits.size() <= m_longest) return base + digits;
    const size_t room = m_longest > digits.size() ? m_longest - digits.size() : 0;
    return base.substr(0, YUtf8Prefix(base.data(), base.size(), room)) + digits;
}

// Runs in two passes so that unchanged names win over changed ones. With blanks made "_", "A b"
// added before "A_b" becomes "A_b1", while "A_b" keeps its name although it came second.
void YRyxMotionNames::Resolve()
{
    m_written.assign(m_names.size(), std::string());
    m_message.Empty();
    // A copy, so the reserved names stay as they were and Resolve can run again after further
    // names are added.
    std::unordered_set<std::string> taken = m_reserved;
    taken.reserve(m_names.size() * 2 + m_reserved.size());
    std::vector<std::string> forms(m_names.size());
    std::vector<bool> done(m_names.size(), false);
    for (size_t i = 0; i < m_names.size(); ++i)
    {
        forms[i] = m_form ? m_form(m_names[i]) : m_names[i];
        if (m_longest > 0 && forms[i].size() > m_longest)
        {
            // the form again: a cut may end on what the form takes away (a blank at the end)
            forms[i].resize(YUtf8Prefix(forms[i].data(), forms[i].size(), m_longest));
            if (m_form) forms[i] = m_form(forms[i]);
        }
        // The comparison comes first on purpose: a form that differs from its name must not be put
        // among the taken ones in this pass.
        if (forms[i] == m_names[i] && taken.insert(forms[i]).second)
        {
            m_written[i] = forms[i];
            done[i] = true;
        }
    }
    // Each base remembers the last number it handed out, so that many names of one form stay linear.
    std::unordered_map<std::string, unsigned long> next;
    // What is left here had its name changed by the rule or lost it to an earlier object, so each
    // one gets a line in the message.
    for (size_t i = 0; i < m_names.size(); ++i)
    {
        if (done[i]) continue;
        std::string line = Capitalised(m_what) + " " + YQuotedName(m_names[i].c_str(), m_names[i].size()) + " is written ";
        if (taken.insert(forms[i]).second)
        {
            m_written[i] = forms[i];
            line += YQuotedName(forms[i].c_str(), forms[i].size()) + ": " + m_rule + ".\n";
        }
        else
        {
            // A new entry starts at 0 and is raised before use, so the first number tried is 1.
            unsigned long& number = next[forms[i]];
            std::string numbered;
            // Repeats because a numbered name can be taken too, by an object really called that or
            // by another base cut to the same bytes.
            do
                numbered = Numbered(forms[i], ++number);
            while (!taken.insert(numbered).second);
            m_written[i] = numbered;
            // The rule is quoted only when it changed the name; for a plain duplicate the clash
            // itself is the whole reason.
            line += YQuotedName(numbered.c_str(), numbered.size()) + ": another " + m_what + " of the file is named " +
                    YQuotedName(forms[i].c_str(), forms[i].size()) +
                    (forms[i] == m_names[i] ? std::string(".\n") : " (" + m_rule + ").\n");
        }
        m_message += line.c_str();
    }
}

YString YRyxUnnamedText(const char* format, const char* what, const std::vector<std::string>& names, const char* as)
{
    if (names.empty()) return YString();
    std::string line = std::string(format) + " files hold no " + what + " names: the " + what + "s ";
    // The names are quoted one by one, since a name may itself hold a comma or a blank.
    for (size_t i = 0; i < names.size(); ++i)
        line += (i ? ", " : "") + YQuotedName(names[i].c_str(), names[i].size());
    line += std::string(" come back named by their place (") + as + ").\n";
    return YString(line.c_str());
}

YString YRyxUnnamedTakeText(const char* format, YRyxScene& scene)
{
    // (a take of no name is a take: only the scene's take information tells one from none)
    const char* take = scene.GetCurrentTakeName();
    if (!scene.GetTakeInfo(YString(take))) return YString();
    const std::string line = std::string(format) + " files hold no take name: take " + YQuotedName(take) +
                             " comes back named after the file.\n";
    return YString(line.c_str());
}

YString YRyxUnwrittenSceneText(const char* format, YRyxScene& scene)
{
    return YString((YRyxUnwrittenPosesLine(format, scene) + YRyxUnwrittenUserPropertiesLine(format, scene)).c_str());
}

std::string YRyxNoControls(const std::string& name, bool blanks)
{
    std::string out = name;
    for (char& c : out)
    {
        // Compared as an unsigned byte: with a signed char, the bytes of a UTF-8 character would
        // be negative and count as below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || (blanks && byte == ' ')) c = '_';
    }
    return out;
}

} // namespace ryxsdk_600
