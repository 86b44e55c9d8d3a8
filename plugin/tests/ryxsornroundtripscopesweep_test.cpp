// The plug-in's round trip swept over what an export takes: each scope the plug-in and the host offer
// (everything; the selection setting with a node of a kind alone, whose parent is not selected, with
// everything but its parent, with its parent, and with nothing; the host's Export Selected with the
// node alone), on a scene of each of the host's kinds (hkinds.h): the smallest of the host's own scenes
// that holds the kind, else the node by itself, all of it placed under a moved, turned, scaled and
// keyed parent, which is also shown, hidden or keyed hidden for a while (each keyable attribute every
// hierarchy node has, set and keyed). What comes back is compared as the round-trip sweep compares it
// (sweep header): each node the scope takes must come back where it stood in the world and shown
// where it was shown, or have the rest named by a warning; no node outside it may come back; an
// export that would write no node is refused, says so and leaves the user's file. RYX_SWEEP_FULL=1
// runs every row (without it, one in eleven), RYX_SWEEP_TABLES prints the table.
#include "plugin/tests/ryxsornsweep.h"

#include "fcurve/yfcurve.h"
#include "foundation/tests/sweeptable.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxtakenode.h"
#include "sornapi/hfnanimcurve.h"
#include "sornapi/hkinds.h"
#include "sornapi/hscene.h"
#include "sornapi/hscenefile.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The scopes, as the plug-in's export and the host's file menu offer them.
enum class ScopeKind
{
    Everything,     // the selection setting off
    Alone,          // the setting on, the node alone selected
    AllButParent,   // the setting on, every hierarchy node but the node's parent selected
    WithParent,     // the setting on, the node and its parent selected
    Nothing,        // the setting on, nothing selected
    HostSelected,   // the host's Export Selected (file -es), the node alone selected, the setting off
};

struct ScopeColumn
{
    const char* name;
    ScopeKind kind;
};

const ScopeColumn kScopeColumns[] = {
    {"everything", ScopeKind::Everything},
    {"the node alone", ScopeKind::Alone},
    {"all but its parent", ScopeKind::AllButParent},
    {"the node and its parent", ScopeKind::WithParent},
    {"nothing selected", ScopeKind::Nothing},
    {"the node alone, host's Export Selected", ScopeKind::HostSelected},
};

// A row: a scene holding a node of a kind, and that node (a path, or a name off the hierarchy), and
// what is set on the parent the scene is placed under besides its place.
struct ScopeRow
{
    std::string name;
    std::string context;
    std::string subject;
    bool dag = false;
    std::string holder;
};

// The kinds a user makes, as the round-trip sweep takes them: animation curves are what keys make,
// the shader list and group ids are the host's bookkeeping.
bool ScopeSkipsKind(const HKindInfo& kind)
{
    return !kind.creatable || kind.parent == HFn::kInvalid || !HKinds::derives(kind.code, HFn::kDependencyNode) ||
           HKinds::derives(kind.code, HFn::kAnimCurve) || kind.code == HFn::kShaderList || kind.code == HFn::kGroupId;
}

// The host's own scenes (its tests' data), each with the nodes it declares: kind and path (or name).
std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> ScopeHostScenes()
{
    std::vector<std::string> names;
    DIR* dir = opendir(SORN_TEST_DATA);
    while (const dirent* entry = dir ? readdir(dir) : nullptr)
    {
        const std::string name = entry->d_name;
        if (name.ends_with(".sorn") && !name.starts_with("_bad_")) names.push_back(name);
    }
    if (dir) closedir(dir);
    std::sort(names.begin(), names.end());
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> scenes;
    for (const std::string& name : names)
    {
        scenes.push_back({name, {}});
        std::istringstream lines(RoundTripData(name.c_str()));
        for (std::string line; std::getline(lines, line);)
        {
            std::istringstream words(line);
            std::string verb, kind, node, flag, parent;
            words >> verb >> kind >> node >> flag >> parent;
            if (verb == "node" && !node.empty())
                scenes.back().second.emplace_back(kind, flag == "-parent" ? parent + "|" + node : node);
        }
    }
    return scenes;
}

// What varies on the parent besides its place: each keyable attribute that every hierarchy node has
// (the host's hierarchy kind: its visibility), which the host gives the node's children through it,
// set away from its default, and keyed away from it and back in steps. The name is "" for the
// parent as placed.
std::vector<std::pair<std::string, std::string>> ScopeHolderStates()
{
    std::vector<std::pair<std::string, std::string>> states = {{"", ""}};
    const HKindInfo* dag = HKinds::info(HFn::kDagNode);
    if (!dag) return states;
    for (const HAttributePtr& attribute : dag->attributes)
    {
        if (attribute->kind != HAttribute::Kind::Numeric || !attribute->keyable || !attribute->children.empty() ||
            attribute->array)
            continue;
        const std::string name = attribute->longName;
        const std::string from = SweepNumber(attribute->defaultValue);
        const std::string to = SweepNumber(attribute->numericType == HFnNumericData::kBoolean
                                               ? 1.0 - attribute->defaultValue
                                               : attribute->defaultValue + 1.0);
        const int type = attribute->unit == HAttribute::Unit::Angle      ? HFnAnimCurve::kAnimCurveTA
                         : attribute->unit == HAttribute::Unit::Distance ? HFnAnimCurve::kAnimCurveTL
                                                                         : HFnAnimCurve::kAnimCurveTU;
        const std::string curve = "scopeHolder_" + name;
        const std::string step = " -in " + std::to_string(HFnAnimCurve::kTangentStep) + " -out " +
                                 std::to_string(HFnAnimCurve::kTangentStep) + "\n";
        states.emplace_back("parent's " + name + " " + to, "set |scopeHolder." + name + " " + to + "\n");
        states.emplace_back("parent's " + name + " keyed",
                            "curve " + curve + " -type " + std::to_string(type) + "\nkey " + curve + " 0.5 " + from +
                                step + "key " + curve + " 1 " + to + step + "key " + curve + " 1.5 " + from + step +
                                "connect " + curve + ".output |scopeHolder." + name + "\n");
    }
    return states;
}

// A row for each kind: the smallest host scene that holds one (its first node of the kind that has a
// parent of its own, else its first), else the node by itself (a shape under a transform of its own);
// each under the parent in each of its states.
std::vector<ScopeRow> ScopeRows()
{
    const auto scenes = ScopeHostScenes();
    const auto states = ScopeHolderStates();
    std::vector<ScopeRow> rows;
    auto add = [&rows, &states](const ScopeRow& row)
    {
        for (const auto& [name, statements] : states)
        {
            rows.push_back(row);
            if (!name.empty()) rows.back().name += ", " + name;
            rows.back().holder = statements;
        }
    };
    for (const HKindInfo* kind : HKinds::all())
    {
        if (ScopeSkipsKind(*kind)) continue;
        const std::string name = kind->name;
        std::size_t best = scenes.size();
        std::string subject;
        for (std::size_t s = 0; s < scenes.size(); ++s)
        {
            std::string found;
            for (const auto& [declared, node] : scenes[s].second)
                if (declared == name && (found.empty() || (found.rfind('|') == 0 && node.rfind('|') > 0)))
                    found = node;
            if (!found.empty() && (best == scenes.size() || scenes[s].second.size() < scenes[best].second.size()))
            {
                best = s;
                subject = found;
            }
        }
        const bool dag = kind->dag;
        if (best < scenes.size())
            add({name + " (" + scenes[best].first + ")", RoundTripData(scenes[best].first.c_str()), subject, dag, ""});
        else if (HKinds::isTransform(kind->code) || !dag)
            add({name, "node " + name + " scopeSubject\n", dag ? "|scopeSubject" : "scopeSubject", dag, ""});
        else
            add({name, "node transform scopeSubject\nnode " + name + " scopeSubjectShape -parent |scopeSubject\n",
                 "|scopeSubject|scopeSubjectShape", dag, ""});
    }
    return rows;
}

// The parent every scene is placed under: away from the origin, turned, scaled and keyed, so that a
// node's local values are not where it stands in the world, at any time.
const char kScopeHolder[] = "node transform scopeHolder\n"
                            "set |scopeHolder.translate 3.5 11 0.15\n"
                            "set |scopeHolder.rotate 0.3 0 -0.2\n"
                            "set |scopeHolder.scale 2 2 2\n"
                            "curve scopeHolderTX -type 1\n"
                            "key scopeHolderTX 0.5 3.5 -in 2 -out 2\n"
                            "key scopeHolderTX 2 6 -in 2 -out 2\n"
                            "connect scopeHolderTX.output |scopeHolder.translateX\n"
                            "curve scopeHolderRY -type 0\n"
                            "key scopeHolderRY 0.5 0.1 -in 2 -out 2\n"
                            "key scopeHolderRY 2 0.9 -in 2 -out 2\n"
                            "connect scopeHolderRY.output |scopeHolder.rotateY\n";

// The scene statements with every path starting at the holder and every hierarchy node made at the
// top made under it.
std::string ScopeUnder(const std::string& holder, const std::string& statements)
{
    std::string text;
    std::istringstream lines(statements);
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string word; words >> word;)
            tokens.push_back(word.starts_with("|") ? "|" + holder + word : word);
        const HKindInfo* kind = tokens.size() > 2 && tokens[0] == "node" ? HKinds::byName(tokens[1]) : nullptr;
        if (kind && kind->dag && std::find(tokens.begin(), tokens.end(), "-parent") == tokens.end())
            tokens.insert(tokens.end(), {"-parent", "|" + holder});
        for (const std::string& token : tokens)
            text += token + " ";
        text += "\n";
    }
    return text;
}

const char kScopeUsersFile[] = "the user's own file, which a refused export leaves as it is\n";

std::string ScopeReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string("(none)");
}

// The first path to a node, or none off the hierarchy.
HNodePath ScopePathTo(std::uint64_t serial)
{
    const std::vector<HNodePath> paths = SweepScene().pathsTo(serial);
    return paths.empty() ? HNodePath() : paths.front();
}

void ScopeSelect(std::uint64_t serial)
{
    HSelectionItem item;
    item.node = serial;
    item.path = ScopePathTo(serial);
    SweepScene().select(item);
}
} // namespace

class RyxSornRoundTripScopeSweep : public RyxSornRoundTripTest
{
protected:
    // What a cell gave: why it could not be made ("" when it was), the captures, the warnings, the
    // nodes that came back though the scope left them out, and, for a refused export, whether it said
    // so and left the user's file.
    struct ScopeRun
    {
        std::string failure;
        bool refused = false;
        std::string refusal; // what was wrong with a refusal ("" when it was sound)
        std::string result;
        SweepCapture original;
        SweepCapture expected; // the original, only the nodes the scope takes
        SweepCapture first;
        SweepCapture second;
        std::string warnings;
        std::vector<std::string> extra;
    };

    // A new session whose user takes the choices of any dialog.
    void FreshScope()
    {
        NewSession();
        user().takeFirstButtons(true);
    }

    // The row's scene, built under the holder. The subject's serial, or 0 with the reason.
    std::uint64_t BuildScope(const ScopeRow& row, std::string& error)
    {
        FreshScope();
        std::uint64_t subject = 0;
        HNodePath path;
        const std::string named = row.subject.starts_with("|") ? "|scopeHolder" + row.subject : row.subject;
        if (!HSceneFile::load(std::string("playback 0 48\n") + kScopeHolder + row.holder +
                                  ScopeUnder("scopeHolder", row.context),
                              error) ||
            !SweepScene().resolve(named, subject, path, error))
            return 0;
        return subject;
    }

    // The hierarchy nodes the scope selects.
    static std::vector<std::uint64_t> Selection(ScopeKind kind, std::uint64_t subject)
    {
        const HNodePath path = ScopePathTo(subject);
        const std::uint64_t parent = path.size() > 1 ? path[path.size() - 2] : 0;
        switch (kind)
        {
        case ScopeKind::Alone:
        case ScopeKind::HostSelected:
            return {subject};
        case ScopeKind::WithParent:
            return {subject, parent};
        case ScopeKind::AllButParent:
        {
            std::vector<std::uint64_t> all;
            for (std::uint64_t serial : SweepScene().nodes())
                if (const HSceneNode* node = SweepScene().node(serial);
                    node && node->isDag() && !node->isDefault && serial != parent)
                    all.push_back(serial);
            return all;
        }
        default:
            return {};
        }
    }

    // The nodes a scope takes: the selected transforms (with a selected shape, with a selected look-at
    // group),
    // their shapes, and every node off the hierarchy linked to them, directly or through such nodes;
    // every node when the scope is the whole scene.
    static std::vector<bool> Taken(const SweepCapture& capture, bool whole, const std::vector<std::uint64_t>& selected)
    {
        std::vector<bool> taken(capture.nodes.size(), whole);
        if (whole) return taken;
        std::set<std::uint64_t> chosen(selected.begin(), selected.end());
        for (std::size_t i = 0; i < capture.nodes.size(); ++i)
        {
            const std::uint64_t serial = capture.serials[i];
            if (!capture.nodes[i].transform) continue;
            const HNodePath path = ScopePathTo(serial);
            bool in = chosen.count(serial) != 0;
            // a selected shape brings its transform
            for (std::uint64_t child : SweepScene().children(serial))
                if (const HSceneNode* node = SweepScene().node(child); node && !node->isTransform())
                    in = in || chosen.count(child) != 0;
            if (path.size() > 1)
                if (const HSceneNode* group = SweepScene().node(path[path.size() - 2]))
                    in = in || (chosen.count(group->serial) && HKinds::derives(group->kind, HFn::kLookAt));
            taken[i] = in;
        }
        for (std::size_t i = 0; i < capture.nodes.size(); ++i)
            if (capture.nodes[i].dag && !capture.nodes[i].transform)
                for (std::size_t j = 0; j < capture.nodes.size(); ++j)
                    if (capture.nodes[j].label == capture.nodes[i].parentPath) taken[i] = taken[j];
        for (bool grew = true; grew;)
        {
            grew = false;
            for (std::size_t i = 0; i < capture.nodes.size(); ++i)
            {
                if (capture.nodes[i].dag || capture.nodes[i].kind == "scene" || taken[i]) continue;
                for (const SweepLink& link : capture.nodes[i].links)
                    if (taken[link.other])
                    {
                        taken[i] = grew = true;
                        break;
                    }
            }
        }
        for (std::size_t i = 0; i < capture.nodes.size(); ++i)
            if (capture.nodes[i].kind == "scene") taken[i] = true;
        return taken;
    }

    // Exports by the scope's road into the file (where the user's file stands); true on success.
    bool ExportScope(ScopeKind kind, const std::string& file, std::string& result)
    {
        RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportSelectionOnly,
                                                    kind != ScopeKind::Everything && kind != ScopeKind::HostSelected);
        m_err.str("");
        HValue value;
        const std::string command =
            kind == ScopeKind::HostSelected ? "file -es " + SornQuote(file) : "RYXExport -f " + SornQuote(file);
        const bool ok = static_cast<bool>(host().execute(command, false, false, value));
        m_errors = m_err.str();
        result = value.joined();
        RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportSelectionOnly, false);
        return ok;
    }

    // The capture as the file holds what the scope takes: a hierarchy node whose parent is left out
    // stands at the top, those below it follow; every label changes in the records, the entries'
    // keys and what the entries read (sources, influences, members).
    static SweepCapture AsTaken(const SweepCapture& original, const std::vector<bool>& taken)
    {
        SweepCapture out = original;
        std::vector<std::pair<std::string, std::string>> moved; // old label, new
        std::map<std::string, std::string> labels;
        for (std::size_t i = 0; i < original.nodes.size(); ++i)
            if (original.nodes[i].dag && taken[i]) labels[original.nodes[i].label] = original.nodes[i].label;
        // a node under a taken parent follows the parent's new label; any other stands at the top
        for (bool changed = true; changed;)
        {
            changed = false;
            for (auto& [old, made] : labels)
            {
                const std::size_t bar = old.rfind('|');
                const auto parent = bar == 0 ? labels.end() : labels.find(old.substr(0, bar));
                const std::string want = (parent == labels.end() ? "" : parent->second) + old.substr(bar);
                if (want != made)
                {
                    made = want;
                    changed = true;
                }
            }
        }
        for (const auto& [old, made] : labels)
            if (old != made) moved.emplace_back(old, made);
        if (moved.empty()) return out;
        std::sort(moved.begin(), moved.end(),
                  [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
        auto part = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '|' || c == ':'; };
        // each label in the text that stands whole, replaced once
        auto relabel = [&](const std::string& text)
        {
            std::string result;
            for (std::size_t at = 0; at < text.size();)
            {
                bool done = false;
                if (text[at] == '|' && (at == 0 || !part(text[at - 1])))
                    for (const auto& [old, made] : moved)
                        if (text.compare(at, old.size(), old) == 0 &&
                            (at + old.size() == text.size() || !part(text[at + old.size()])))
                        {
                            result += made;
                            at += old.size();
                            done = true;
                            break;
                        }
                if (!done) result += text[at++];
            }
            return result;
        };
        for (SweepNode& node : out.nodes)
        {
            node.label = relabel(node.label);
            node.parentPath = relabel(node.parentPath);
        }
        std::map<std::string, SweepEntry> entries;
        for (auto& [key, entry] : out.entries)
        {
            SweepEntry copy = entry;
            copy.plug = relabel(copy.plug);
            copy.text = relabel(copy.text);
            entries[relabel(key)] = copy;
        }
        out.entries = std::move(entries);
        return out;
    }

    ScopeRun Run(const ScopeRow& row, ScopeKind kind)
    {
        ScopeRun run;
        std::string error;
        const std::uint64_t subject = BuildScope(row, error);
        if (!subject)
        {
            run.failure = "the scene does not build: " + error;
            return run;
        }
        const std::vector<std::uint64_t> selected = Selection(kind, subject);
        for (std::uint64_t serial : selected)
            ScopeSelect(serial);
        SweepCapturer capturer;
        run.original = capturer.Original();
        const std::vector<bool> taken = Taken(run.original, kind == ScopeKind::Everything, selected);
        run.expected = AsTaken(run.original, taken);
        for (std::size_t i = 0; i < taken.size(); ++i)
            if (!taken[i]) run.expected.serials[i] = 0;
        std::remove(Path("ryxsornlog.txt").c_str());
        const std::string file = Path("scope1.ryx");
        {
            std::ofstream users(file, std::ios::binary | std::ios::trunc);
            users << kScopeUsersFile;
        }
        const bool exported = ExportScope(kind, file, run.result);
        run.warnings = Log() + "\n" + m_errors;
        std::remove(Path("ryxsornlog.txt").c_str());
        bool any = false;
        for (std::size_t i = 0; i < taken.size(); ++i)
            any = any || (taken[i] && run.original.nodes[i].dag);
        if (!any)
        {
            // nothing the file holds a node for: refused, said, and the user's file left
            run.refused = true;
            if (exported && run.result == "Success") run.refusal = "\"Success\"";
            else if (exported) run.refusal = "succeeded";
            if (ScopeReadFile(file) != kScopeUsersFile)
                run.refusal += std::string(run.refusal.empty() ? "" : ", ") + "the user's file changed";
            if (m_errors.find("RYX") == std::string::npos && run.warnings.find("Error") == std::string::npos)
                run.refusal += std::string(run.refusal.empty() ? "" : ", ") + "nothing said";
            return run;
        }
        if (!exported)
        {
            run.failure = "export failed: " + m_errors.substr(0, 200);
            return run;
        }
        // what came back, then the user exports it again, whole, and reads it into a new session
        FreshScope();
        if (!RunCommand("RYXImport -f " + SornQuote(file)))
        {
            run.failure = "import failed: " + m_errors.substr(0, 200);
            return run;
        }
        run.warnings += Log() + "\n" + m_errors;
        SweepCapturer after;
        run.first = after.Counterpart(run.expected);
        for (std::size_t i = 0; i < taken.size(); ++i)
            if (!taken[i] && run.original.nodes[i].transform && run.first.serials[i])
                run.extra.push_back(run.original.nodes[i].label);
        if (!ExportTo(Path("scope2.ryx")))
        {
            run.failure = "second export failed: " + m_errors.substr(0, 200);
            return run;
        }
        FreshScope();
        if (!RunCommand("RYXImport -f " + SornQuote(Path("scope2.ryx"))))
        {
            run.failure = "second import failed: " + m_errors.substr(0, 200);
            return run;
        }
        SweepCapturer again;
        run.second = again.Counterpart(run.expected);
        std::remove(Path("ryxsornlog.txt").c_str());
        return run;
    }

    // "comes back", "named" or what went wrong. Differences the whole scene shows too (baseline) are
    // the scene's, not the scope's.
    std::string Verdict(const ScopeRun& run, const ScopeRun* baseline)
    {
        m_details.clear();
        if (!run.failure.empty()) return run.failure;
        if (run.refused) return run.refusal.empty() ? "named" : "no node, yet " + run.refusal;
        std::set<std::string> known;
        if (baseline && baseline->failure.empty() && !baseline->refused)
        {
            for (const SweepDifference& difference : SweepCompare(baseline->expected, baseline->first, 1e-6))
                known.insert(difference.key);
            for (const SweepDifference& difference : SweepCompare(baseline->first, baseline->second, 1e-12))
                known.insert("second " + difference.key);
        }
        bool named = false;
        std::vector<std::string> open;
        for (const std::string& label : run.extra)
            open.push_back(label + " came back, though the scope left it out");
        for (const SweepDifference& difference : SweepCompare(run.expected, run.first, 1e-6))
        {
            if (known.count(difference.key)) continue;
            // where a node stands in the world, and when it shows, come back whatever the scope: the file
            // holds both for a node at its top, and no warning excuses them
            const auto entry = run.expected.entries.find(difference.key);
            const bool world = entry != run.expected.entries.end() &&
                               (entry->second.probe == SweepProbe::World || entry->second.probe == SweepProbe::Visible);
            if (!world && SweepNamed(run.expected, difference, run.warnings))
                named = true;
            else
                open.push_back(difference.text);
        }
        SweepCapture firstTaken = run.first;
        for (std::size_t i = 0; i < firstTaken.serials.size(); ++i)
            if (!run.expected.serials[i]) firstTaken.serials[i] = 0;
        for (const SweepDifference& difference : SweepCompare(firstTaken, run.second, 1e-12))
            if (!known.count("second " + difference.key)) open.push_back("second trip: " + difference.text);
        if (open.empty()) return named ? "named" : "comes back";
        for (const std::string& text : open)
            m_details += "\n  " + text;
        return open.front() + (open.size() > 1 ? " (+" + std::to_string(open.size() - 1) + ")" : "");
    }

    std::string m_details;
};

// Each scope × each kind: every node the scope takes comes back where it stood, or is named; nothing
// else comes back; a scope of no node is refused.
TEST_F(RyxSornRoundTripScopeSweep, ScopesAndKinds)
{
    SweepTable table("Plug-in round trip: export scope x kind", "kind (scene)");
    std::vector<std::string> columns;
    for (const ScopeColumn& column : kScopeColumns)
        columns.push_back(column.name);
    table.Columns(columns);
    table.Holding({"comes back", "named"});
    table.NotApplicable({"the host has none"});
    const std::vector<ScopeRow> rows = ScopeRows();
    ASSERT_FALSE(rows.empty());
    for (std::size_t r = 0; r < rows.size(); ++r)
    {
        // without the whole sweep: one row in eleven (each of the parent's states in turn), every scope
        if (!SweepTable::Full() && r % 11 != 2) continue;
        const ScopeRow& row = rows[r];
        const ScopeRun baseline = Run(row, ScopeKind::Everything);
        for (const ScopeColumn& column : kScopeColumns)
        {
            std::string verdict;
            if (!row.dag && (column.kind == ScopeKind::AllButParent || column.kind == ScopeKind::WithParent))
                verdict = "the host has none";
            else if (column.kind == ScopeKind::Everything)
                verdict = Verdict(baseline, nullptr);
            else
                verdict = Verdict(Run(row, column.kind), &baseline);
            table.Set(row.name, column.name, verdict);
            EXPECT_TRUE(table.Passes(verdict)) << row.name << ", " << column.name << ": " << verdict << m_details;
        }
    }
}

class RyxSornExportScopeTest : public RyxSornRoundTripTest
{
protected:
    // The matrix of a plug of the host scene ("skin.bindPreMatrix[1]"); the identity when it has none.
    static HMatrix MatrixOf(const std::string& plugText)
    {
        HPlug plug;
        std::string error;
        HMatrix matrix;
        if (SweepScene().plugFromText(plugText, plug, error)) SweepScene().readMatrix(plug, matrix, error);
        return matrix;
    }
    // The element of the node's array attribute fed by the member's message ("members", "influence").
    static int ElementFedBy(const std::string& node, const char* attribute, const std::string& member)
    {
        std::uint64_t serial = 0, memberSerial = 0;
        HNodePath path;
        std::string error;
        if (!SweepScene().resolve(node, serial, path, error) || !SweepScene().resolve(member, memberSerial, path, error))
            return -1;
        for (const auto& [key, link] : SweepScene().node(serial)->sources)
            if (link.node == memberSerial && !link.ownSteps.empty() && link.ownSteps.back().attribute->longName == attribute)
                return link.ownSteps.back().index;
        return -1;
    }
    // The name of the first node of the kind.
    static std::string FirstOfKind(HFn::Type kind)
    {
        for (std::uint64_t serial : SweepScene().nodes())
            if (const HSceneNode* node = SweepScene().node(serial); node && node->kind == kind) return node->name;
        return "";
    }
};

// A skinned cylinder under a moved, turned, scaled and keyed parent; its tip joint (whose parent
// joint turns too) and the cylinder exported without their parents: the tip comes back at the top
// where it stood in the world at every time, its bind pose holds the same matrix for it, and the
// skin's bind pre-matrix is that matrix's inverse; the log names the tip and what became of it.
TEST_F(RyxSornExportScopeTest, ANodeExportedWithoutItsParentKeepsItsPlaceInTheWorld)
{
    Build(std::string("playback 0 48\n") + kScopeHolder + ScopeUnder("scopeHolder", RoundTripData("skinned_cylinder.sorn")) +
          "curve rootTurn -type 0\nkey rootTurn 0.5 0 -in 2 -out 2\nkey rootTurn 2 0.8 -in 2 -out 2\n"
          "connect rootTurn.output |scopeHolder|root.rotateZ\n"
          "select |scopeHolder|root|tip\nselect |scopeHolder|cylinder\n");
    const std::vector<double> times = {0.5, 0.8, 1.2, 2.0};
    std::vector<HMatrix> worlds;
    for (double t : times)
    {
        SweepSetTime(t);
        worlds.push_back(RoundTripWorld("|scopeHolder|root|tip"));
    }
    const HMatrix pose = MatrixOf("bindPose1.worldMatrix[" +
                                  std::to_string(ElementFedBy("bindPose1", "members", "|scopeHolder|root|tip")) + "]");
    RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportSelectionOnly, true);
    const std::string file = Path("tip.ryx");
    ASSERT_TRUE(ExportTo(file)) << m_errors;
    EXPECT_NE(Log().find("Node \"|scopeHolder|root|tip\": exported without its parent \"|scopeHolder|root\""),
              std::string::npos)
        << Log();
    ASSERT_TRUE(ImportIntoNewSession(file)) << m_errors;
    for (std::size_t i = 0; i < times.size(); ++i)
    {
        SweepSetTime(times[i]);
        const HMatrix after = RoundTripWorld("|tip");
        for (unsigned r = 0; r < 4; ++r)
            for (unsigned c = 0; c < 4; ++c)
                EXPECT_NEAR(after(r, c), worlds[i](r, c), 1e-6) << "at " << times[i] << " s, row " << r;
    }
    const std::string posed = FirstOfKind(HFn::kPoseNode);
    const std::string skin = FirstOfKind(HFn::kSkinCluster);
    ASSERT_FALSE(posed.empty());
    ASSERT_FALSE(skin.empty());
    const HMatrix posedAfter = MatrixOf(posed + ".worldMatrix[" + std::to_string(ElementFedBy(posed, "members", "|tip")) + "]");
    const HMatrix pre = MatrixOf(skin + ".bindPreMatrix[" + std::to_string(ElementFedBy(skin, "influence", "|tip")) + "]");
    const HMatrix product = pre * posedAfter;
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
        {
            EXPECT_NEAR(posedAfter(r, c), pose(r, c), 1e-9) << "bind pose, row " << r;
            EXPECT_NEAR(product(r, c), r == c ? 1.0 : 0.0, 1e-9) << "bind pre-matrix, row " << r;
        }
}

// A selection that gives the file no node (nothing, a shader alone), by the setting and by the host's
// Export Selected: refused with a message and a log line, no "Success", the user's file as it was.
TEST_F(RyxSornExportScopeTest, ASelectionOfNoNodeIsRefusedAndTheUsersFileStays)
{
    const struct
    {
        const char* selection;
        bool host;
    } cases[] = {{"", false}, {"select red\n", false}, {"", true}, {"select red\n", true}};
    for (const auto& c : cases)
    {
        Build(RoundTripData("cube_shading.sorn") + c.selection);
        RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportSelectionOnly, !c.host);
        const std::string file = Path("users.ryx");
        {
            std::ofstream users(file, std::ios::binary | std::ios::trunc);
            users << kScopeUsersFile;
        }
        std::remove(Path("ryxsornlog.txt").c_str());
        m_err.str("");
        HValue result;
        const std::string command = c.host ? "file -es " + SornQuote(file) : "RYXExport -f " + SornQuote(file);
        const bool ok = static_cast<bool>(host().execute(command, false, false, result));
        const std::string what = std::string(c.selection) + (c.host ? " (Export Selected)" : " (selection setting)");
        EXPECT_FALSE(ok) << what;
        EXPECT_NE(result.joined(), "Success") << what;
        EXPECT_NE(m_err.str().find("Nothing was exported to \"" + file + "\""), std::string::npos) << what << m_err.str();
        EXPECT_NE(Log().find("RYX Export Error: Nothing was exported"), std::string::npos) << what << Log();
        EXPECT_NE(Log().find("File Export Failed."), std::string::npos) << what;
        EXPECT_EQ(ScopeReadFile(file), kScopeUsersFile) << what;
    }
}

// The host's Export Selected writes the selection whatever the setting; its Export All the whole
// scene, even with the setting on; the setting itself stays as the user left it.
TEST_F(RyxSornExportScopeTest, TheHostsExportSelectedAndExportAllWriteWhatTheyName)
{
    for (const bool setting : {false, true})
    {
        Build("node transform kept\nnode transform other\nselect |kept\n");
        RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportSelectionOnly, setting);
        ASSERT_TRUE(RunCommand("file -es " + SornQuote(Path("selected.ryx")))) << m_errors;
        ASSERT_TRUE(RunCommand("file -ea " + SornQuote(Path("all.ryx")))) << m_errors;
        EXPECT_EQ(RyxSornUserParams::Instance()->GetBoolParam(RyxSornUserParams::kExportSelectionOnly), setting);
        ASSERT_TRUE(ImportIntoNewSession(Path("selected.ryx"))) << m_errors;
        std::uint64_t serial = 0;
        HNodePath path;
        std::string error;
        EXPECT_TRUE(SweepScene().resolve("|kept", serial, path, error)) << "setting " << setting;
        EXPECT_FALSE(SweepScene().resolve("|other", serial, path, error)) << "setting " << setting;
        ASSERT_TRUE(ImportIntoNewSession(Path("all.ryx"))) << m_errors;
        EXPECT_TRUE(SweepScene().resolve("|kept", serial, path, error)) << "setting " << setting;
        EXPECT_TRUE(SweepScene().resolve("|other", serial, path, error)) << "setting " << setting;
    }
}

// Under a parent scaled on one axis, a turned child stands sheared in the world: exported alone, it
// comes back at its place (its translation) without the shear, and the log says so.
TEST_F(RyxSornExportScopeTest, AShearFromTheParentsLeftOutIsNamed)
{
    Build("node transform squash\nset |squash.scale 1 3 1\nset |squash.translate 1 2 3\n"
          "node transform leaning -parent |squash\nset |squash|leaning.rotate 0 0 0.7\n"
          "set |squash|leaning.translate 0 1 0\nselect |squash|leaning\n");
    const HMatrix before = RoundTripWorld("|squash|leaning");
    RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportSelectionOnly, true);
    ASSERT_TRUE(ExportTo(Path("leaning.ryx"))) << m_errors;
    EXPECT_NE(Log().find("the shear its parents give it does not come back"), std::string::npos) << Log();
    ASSERT_TRUE(ImportIntoNewSession(Path("leaning.ryx"))) << m_errors;
    const HMatrix after = RoundTripWorld("|leaning");
    for (unsigned c = 0; c < 3; ++c)
        EXPECT_NEAR(after(3, c), before(3, c), 1e-9) << "translation " << c;
}

// A joint with a joint orient (0.2 rad about Y, and a turn of its own) under a moved and turned
// parent, exported without the parent: it comes back where it stood in the world, its orient kept.
TEST_F(RyxSornExportScopeTest, AJointWithAnOrientExportedWithoutItsParentKeepsItsPlace)
{
    Build("node transform holder\nset |holder.translate 1 2 3\nset |holder.rotate 0 0 0.4\n"
          "node joint elbow -parent |holder\nset |holder|elbow.jointOrient 0 0.2 0\n"
          "set |holder|elbow.rotate 0.1 0 0\nset |holder|elbow.translate 0 1 0\nselect |holder|elbow\n");
    const HMatrix before = RoundTripWorld("|holder|elbow");
    RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportSelectionOnly, true);
    ASSERT_TRUE(ExportTo(Path("elbow.ryx"))) << m_errors;
    ASSERT_TRUE(ImportIntoNewSession(Path("elbow.ryx"))) << m_errors;
    const HMatrix after = RoundTripWorld("|elbow");
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            EXPECT_NEAR(after(r, c), before(r, c), 1e-9) << "row " << r << ", column " << c;
}

// Whether the host shows the node at each of the sweep's times (empty when there is no such node).
std::vector<double> ScopeShownAtTimes(const std::string& pathText)
{
    std::vector<double> shown;
    std::uint64_t serial = 0;
    HNodePath path;
    std::string error;
    if (!SweepScene().resolve(pathText, serial, path, error)) return shown;
    for (double t : SweepTimes())
    {
        SweepSetTime(t);
        shown.push_back(SweepShown(path) ? 1.0 : 0.0);
    }
    return shown;
}

// Whether a node of a file read back shows at the time: its visibility curve in "Take 001" where that
// has keys, else its one value, and so every node above it.
bool ScopeFileShown(ryxsdk_600::YRyxNode* node, double seconds)
{
    for (; node && node->GetParent(); node = node->GetParent())
    {
        ryxsdk_600::YFCurve* curve = node->SetCurrentTakeNode("Take 001") && node->GetCurrentTakeNode()
                                         ? node->GetCurrentTakeNode()->GetVisibility()
                                         : nullptr;
        ryxsdk_600::YTime time;
        time.SetSecondDouble(seconds);
        if (curve && curve->KeyGetCount() > 0 ? curve->Evaluate(time) == 0.0f : !node->GetVisibility()) return false;
    }
    return true;
}

// A node exported without its parent shows where the host showed it: hidden under a hidden or
// keyed-hidden parent or grandparent, its own keys and theirs together, at every time on the export's
// frames, in the file's curves as in the host; it stands where it stood (a take made for its own keyed
// visibility too), a second trip changes nothing, and the log names the node where its visibility
// changes.
TEST_F(RyxSornExportScopeTest, ANodeExportedWithoutItsParentShowsWhereItShowed)
{
    // keyed hidden from 1 s to 1.5 s (steps), and one hidden from 1.2 s to 1.8 s
    const std::string keyed = "curve %s -type 3\nkey %s 0.5 1 -in 5 -out 5\nkey %s 1 0 -in 5 -out 5\n"
                              "key %s 1.5 1 -in 5 -out 5\nconnect %s.output %p.visibility\n";
    const std::string later = "curve %s -type 3\nkey %s 0.5 1 -in 5 -out 5\nkey %s 1.2 0 -in 5 -out 5\n"
                              "key %s 1.8 1 -in 5 -out 5\nconnect %s.output %p.visibility\n";
    auto on = [](std::string text, const std::string& curve, const std::string& plugOwner)
    {
        for (std::size_t at; (at = text.find("%s")) != std::string::npos;)
            text.replace(at, 2, curve);
        for (std::size_t at; (at = text.find("%p")) != std::string::npos;)
            text.replace(at, 2, plugOwner);
        return text;
    };
    const struct
    {
        const char* what;
        std::string statements;
        std::vector<std::string> selected;
        bool named; // the log names the node's visibility
    } cases[] = {
        {"a hidden parent", "set |up|mid.visibility 0\n", {"|up|mid|leaf"}, true},
        {"a keyed parent", on(keyed, "midShown", "|up|mid"), {"|up|mid|leaf"}, true},
        {"a hidden grandparent, the parent exported", "set |up.visibility 0\n", {"|up|mid", "|up|mid|leaf"}, true},
        {"its own keys and a keyed grandparent",
         on(keyed, "upShown", "|up") + on(later, "leafShown", "|up|mid|leaf"), {"|up|mid|leaf"}, true},
        {"its own keys under a hidden parent", "set |up|mid.visibility 0\n" + on(later, "leafShown", "|up|mid|leaf"),
         {"|up|mid|leaf"}, true},
        {"its own keys under a shown parent", on(later, "leafShown", "|up|mid|leaf"), {"|up|mid|leaf"}, false},
        {"a keyed parent that never hides", on("curve %s -type 3\nkey %s 0.5 1\nkey %s 2 1\nconnect %s.output %p.visibility\n",
                                                "midShown", "|up|mid"),
         {"|up|mid|leaf"}, false},
    };
    for (const auto& c : cases)
    {
        std::string scene = "playback 0 48\nnode transform up\nset |up.translate 1 2 3\nnode transform mid -parent |up\n"
                            "set |up|mid.rotate 0 0.4 0\nset |up|mid.scale 2 2 2\n"
                            "node transform leaf -parent |up|mid\nset |up|mid|leaf.translate 0 1 0\n" +
                            c.statements;
        for (const std::string& path : c.selected)
            scene += "select " + path + "\n";
        Build(scene);
        std::remove(Path("ryxsornlog.txt").c_str());
        const std::vector<double> shown = ScopeShownAtTimes("|up|mid|leaf");
        const HMatrix world = RoundTripWorld("|up|mid|leaf");
        RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportSelectionOnly, true);
        ASSERT_TRUE(ExportTo(Path("shown.ryx"))) << c.what << m_errors;
        RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportSelectionOnly, false);
        const std::string top = c.selected.front().substr(c.selected.front().rfind('|'));
        const bool named = Log().find("Node \"" + c.selected.front() + "\": exported without its parent, it is hidden") !=
                           std::string::npos;
        EXPECT_EQ(named, c.named) << c.what << Log();
        const std::string leaf = c.selected.size() > 1 ? top + "|leaf" : top;
        {
            RyxSornReadBack read(Path("shown.ryx"));
            ASSERT_NE(read.GetScene(), nullptr) << c.what;
            ryxsdk_600::YRyxNode* node = read.GetScene()->GetRootNode()->FindChild("leaf", true);
            std::vector<double> inFile;
            for (double t : SweepTimes())
                inFile.push_back(ScopeFileShown(node, t) ? 1.0 : 0.0);
            EXPECT_EQ(inFile, shown) << c.what << ", the file's curves";
        }
        for (int trip = 1; trip <= 2; ++trip)
        {
            ASSERT_TRUE(ImportIntoNewSession(Path(trip == 1 ? "shown.ryx" : "again.ryx"))) << c.what << m_errors;
            EXPECT_EQ(ScopeShownAtTimes(leaf), shown) << c.what << ", trip " << trip;
            SweepSetTime(0.0);
            const HMatrix after = RoundTripWorld(leaf);
            for (unsigned r = 0; r < 4; ++r)
                for (unsigned col = 0; col < 4; ++col)
                    EXPECT_NEAR(after(r, col), world(r, col), 1e-9) << c.what << ", trip " << trip << ", row " << r;
            if (trip == 1)
            {
                ASSERT_TRUE(ExportTo(Path("again.ryx"))) << c.what << m_errors;
            }
        }
    }
}
