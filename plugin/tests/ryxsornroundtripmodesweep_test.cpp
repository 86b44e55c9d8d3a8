// The plug-in's round trip swept over how animators take a file back in: every import mode the
// plug-in's mode command takes (its usage lists them) into every destination a user has (a new host;
// the scene the file came from, as it was, with its keys changed, with its nodes renamed, in a
// namespace and in nested ones, with driven keys or plain connections on what the file animates),
// on a pool of the host's own scene files and a scene of every hierarchy kind the host has, every
// keyable number of their hierarchy nodes keyed. Then files other programs write that the host
// cannot hold as they stand: two nodes of one name, and names the host's naming rules refuse.
// What the host evaluates is compared (sweep header); a cell comes back, or every difference is
// named by a warning; a merge makes no node beyond what the file adds, and an import that left a
// part out answers no bare "Success". RYX_SWEEP_FULL=1 runs every cell, RYX_SWEEP_TABLES prints the
// tables; without them a slice runs.
#include "plugin/tests/ryxsornsweep.h"

#include "foundation/tests/sweeptable.h"
#include "foundation/yhelpers.h"
#include "plugin/ryxsorn.h"
#include "sornapi/hfnanimcurve.h"
#include "sornapi/hkinds.h"
#include "sornapi/hscene.h"
#include "sornapi/hscenefile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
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
const char kModePlayback[] = "playback 0 48\ncurrentTime 0\n";

// A scene of the pool: the statements of its nodes before they are animated.
struct ModeScene
{
    std::string name;
    std::string text;
};

// The host's own scene files, and a scene of every kind of hierarchy node the host makes that needs no
// geometry of its own (the files hold meshes and surfaces): transforms of each kind under one top
// transform, each shape kind under a transform of its own, and a user attribute on the top.
std::vector<ModeScene> ModeScenes()
{
    std::vector<ModeScene> scenes;
    for (const auto& [file, text] : SweepHostSceneFiles())
        scenes.push_back({file, text});
    std::string kinds = "node transform modeRig\nattr |modeRig modeUser double -keyable\n";
    int n = 0;
    for (const HKindInfo* kind : HKinds::all())
    {
        if (!kind->creatable || !kind->dag || HKinds::derives(kind->code, HFn::kMesh) ||
            HKinds::derives(kind->code, HFn::kNurbsSurface) || !HKinds::derives(kind->code, HFn::kDependencyNode))
            continue;
        const std::string name = "mode" + std::to_string(++n);
        if (HKinds::isTransform(kind->code))
            kinds += "node " + std::string(kind->name) + " " + name + " -parent |modeRig\n";
        else
            kinds += "node transform " + name + " -parent |modeRig\nnode " + std::string(kind->name) + " " + name +
                     "Shape -parent |modeRig|" + name + "\n";
    }
    scenes.push_back({"every hierarchy kind", kinds});
    return scenes;
}

// A value off the attribute's default that its type holds.
double ModeOffValue(const HAttribute& attribute)
{
    if (attribute.kind == HAttribute::Kind::Enum)
    {
        for (auto it = attribute.fields.rbegin(); it != attribute.fields.rend(); ++it)
            if (it->second != int(attribute.defaultValue)) return it->second;
        return attribute.defaultValue;
    }
    switch (attribute.numericType)
    {
    case HFnNumericData::kBoolean:
        return attribute.defaultValue != 0.0 ? 0.0 : 1.0;
    case HFnNumericData::kFloat:
    case HFnNumericData::kDouble:
    case HFnNumericData::k3Float:
    case HFnNumericData::k3Double:
        return attribute.defaultValue + 0.75;
    default:
        return attribute.defaultValue + 3.0;
    }
}

// The plugs the pool animates: every keyable number of each hierarchy node (each element there is of
// an array) and each blend-shape weight, by the plug's text; what drives one already is replaced.
std::vector<std::string> ModeAnimatedPlugs()
{
    std::vector<std::string> plugs;
    HScene& scene = SweepScene();
    for (std::uint64_t serial : scene.nodes())
    {
        const HSceneNode* node = scene.node(serial);
        if (!node || !SweepCaptured(*node) || !(node->isDag() || HKinds::derives(node->kind, HFn::kBlendShape)))
            continue;
        for (const HAttributePtr& attribute : node->allAttributes())
        {
            if (!attribute->children.empty() || !attribute->keyable || !attribute->writable ||
                (attribute->kind != HAttribute::Kind::Numeric && attribute->kind != HAttribute::Kind::Enum) ||
                (attribute->parent && attribute->parent->array))
                continue;
            const std::string text = scene.uniqueName(serial) + "." + attribute->longName;
            if (!attribute->array)
            {
                plugs.push_back(text);
                continue;
            }
            HPlug array;
            std::string error;
            HIntArray indices;
            if (scene.plugFromText(text, array, error)) array.getExistingArrayAttributeIndices(indices);
            for (int index : indices)
                plugs.push_back(text + "[" + std::to_string(index) + "]");
        }
    }
    return plugs;
}

// How the pool's plugs move: keyed over time, keyed with other values, driven by a control's
// translateX (keys against its values), or connected to it.
enum class ModeMotion
{
    Keys,
    ChangedKeys,
    Driven,
    Connected,
};

// Animates the plugs; why not, or "".
std::string ModeAnimate(const std::vector<std::string>& plugs, ModeMotion motion)
{
    HScene& scene = SweepScene();
    std::string error;
    HPlug driver;
    if (motion == ModeMotion::Driven || motion == ModeMotion::Connected)
        if (!HSceneFile::load("node transform modeDriver\ncurve modeDriverCurve -type 1\n"
                              "key modeDriverCurve 0.5 0 -in 2 -out 2\nkey modeDriverCurve 2 3 -in 2 -out 2\n"
                              "connect modeDriverCurve.output |modeDriver.translateX\n",
                              error) ||
            !scene.plugFromText("|modeDriver.translateX", driver, error))
            return error;
    for (const std::string& text : plugs)
    {
        HPlug plug;
        if (!scene.plugFromText(text, plug, error)) return error;
        HPlug source;
        while (scene.sourceOf(plug, source))
            scene.disconnect(source, plug);
        if (motion == ModeMotion::Connected)
        {
            if (!scene.connect(driver, plug, error)) return text + ": " + error;
            continue;
        }
        const HAttribute& attribute = *plug.steps().back().attribute;
        const double base = attribute.defaultValue;
        const double off = ModeOffValue(attribute);
        const bool whole = attribute.kind == HAttribute::Kind::Enum || attribute.numericType == HFnNumericData::kBoolean;
        std::vector<double> values = {base, off, whole ? base : (base + off) / 2};
        if (motion == ModeMotion::ChangedKeys) values = {off, base, off};
        const HFnAnimCurve::AnimCurveType type = attribute.unit == HAttribute::Unit::Angle      ? HFnAnimCurve::kAnimCurveTA
                                                 : attribute.unit == HAttribute::Unit::Distance ? HFnAnimCurve::kAnimCurveTL
                                                                                                : HFnAnimCurve::kAnimCurveTU;
        const bool driven = motion == ModeMotion::Driven;
        HStatus status;
        HFnAnimCurve curve;
        curve.create(plug, driven ? HFnAnimCurve::AnimCurveType(type + 4) : type, &status);
        if (!status) return text + ": no curve";
        const double times[3] = {0.5, 1.0, 2.0};
        const double inputs[3] = {0.0, 1.5, 3.0};
        for (int k = 0; k < 3; ++k)
            curve.addKey(HTime(driven ? inputs[k] : times[k], HTime::kSeconds), values[std::size_t(k)],
                         HFnAnimCurve::kTangentLinear, HFnAnimCurve::kTangentLinear);
        HPlug input;
        if (driven && (!scene.plugFromText(curve.name().str() + ".input", input, error) || !scene.connect(driver, input, error)))
            return text + ": " + error;
    }
    return "";
}

// Puts every node of the scene in a namespace: each in the first of the spaces, or, with
// two, the nodes in turn in each. The spaces are made, each with the ones it nests in.
std::string ModeIntoNamespaces(const std::vector<std::string>& spaces)
{
    HScene& scene = SweepScene();
    std::string error;
    for (const std::string& space : spaces)
        for (std::size_t colon = 0; colon != std::string::npos;)
        {
            colon = space.find(':', colon + 1);
            const std::string part = space.substr(0, colon);
            if (!scene.namespaceExists(part) && !scene.addNamespace(":" + part, error)) return error;
        }
    std::size_t turn = 0;
    for (std::uint64_t serial : scene.nodes())
    {
        const HSceneNode* node = scene.node(serial);
        if (!node || !SweepCaptured(*node)) continue;
        const std::string name = ":" + spaces[turn++ % spaces.size()] + ":" + node->name;
        HStatus status;
        HFnDependencyNode(node->object()).setName(HString(name.c_str()), &status);
        if (!status) return name + ": " + status.errorString().str();
    }
    return "";
}

// Renames every node of the scene, as a user renames a rig the file came from.
std::string ModeRename()
{
    HScene& scene = SweepScene();
    for (std::uint64_t serial : scene.nodes())
    {
        const HSceneNode* node = scene.node(serial);
        if (!node || !SweepCaptured(*node)) continue;
        HStatus status;
        HFnDependencyNode(node->object()).setName(HString((node->name + "Was").c_str()), &status);
        if (!status) return node->name + ": " + status.errorString().str();
    }
    return "";
}

// The scenes a file is made from and a destination is made of: the pool's scene keyed, and as
// each destination has it.
enum class ModeStyle
{
    None, // a new host: nothing
    Keys,
    ChangedKeys,
    Renamed,
    Namespace,
    Nested,
    Driven,
    Connected,
};

struct ModeDestination
{
    const char* name;
    ModeStyle file;
    ModeStyle destination;
    bool protect = false; // kProtectDrivenKeys on
};

const ModeDestination kModeDestinations[] = {
    {"a new host", ModeStyle::Keys, ModeStyle::None},
    {"the scene it came from", ModeStyle::Keys, ModeStyle::Keys},
    {"its keys changed", ModeStyle::Keys, ModeStyle::ChangedKeys},
    {"its nodes renamed", ModeStyle::Keys, ModeStyle::Renamed},
    {"in a namespace", ModeStyle::Namespace, ModeStyle::Namespace},
    {"in nested namespaces", ModeStyle::Nested, ModeStyle::Nested},
    {"driven keys", ModeStyle::Keys, ModeStyle::Driven},
    {"driven keys, protected", ModeStyle::Keys, ModeStyle::Driven, true},
    {"plain connections", ModeStyle::Keys, ModeStyle::Connected},
};

// Makes the scene of the style in the session; why not, or "".
std::string ModeBuild(const std::string& text, ModeStyle style)
{
    std::string error;
    if (style == ModeStyle::None) return "";
    if (!HSceneFile::load(kModePlayback + text, error)) return "the scene does not load: " + error;
    const std::vector<std::string> plugs = ModeAnimatedPlugs();
    const ModeMotion motion = style == ModeStyle::ChangedKeys ? ModeMotion::ChangedKeys
                              : style == ModeStyle::Driven    ? ModeMotion::Driven
                              : style == ModeStyle::Connected ? ModeMotion::Connected
                                                              : ModeMotion::Keys;
    error = ModeAnimate(plugs, motion);
    if (!error.empty()) return error;
    if (style == ModeStyle::Renamed) return ModeRename();
    if (style == ModeStyle::Namespace) return ModeIntoNamespaces({"x"});
    if (style == ModeStyle::Nested) return ModeIntoNamespaces({"a:b", "a:b:c:d:e"});
    return "";
}

// The nodes of the scene that no capture found as a counterpart, by kind, with their names.
std::map<std::string, std::vector<std::string>> ModeUnclaimed(const std::vector<const SweepCapture*>& captures)
{
    std::set<std::uint64_t> claimed;
    for (const SweepCapture* capture : captures)
        claimed.insert(capture->serials.begin(), capture->serials.end());
    std::map<std::string, std::vector<std::string>> out;
    for (std::uint64_t serial : SweepScene().nodes())
        if (const HSceneNode* node = SweepScene().node(serial); node && SweepCaptured(*node) && !claimed.count(serial))
            out[HKinds::name(node->kind)].push_back(SweepScene().uniqueName(serial));
    return out;
}

// Words of an import's log that say a part of the file did not come in.
bool ModeSaysAPartFailed(const std::string& log)
{
    for (const char* word : {"failed", "refused", "nothing of the file"})
        if (log.find(word) != std::string::npos) return true;
    return false;
}
} // namespace

namespace
{
// A file another program writes: its nodes by path of names, each with the name it has in the file.
// The file is written by the export from a scene of names the host holds, as long as the file's own
// and each found nowhere else, which then become the file's names byte for byte.
struct ModeForeignNode
{
    std::string name;   // the name in the file
    int parent = -1;    // an earlier node of the file, or -1 for the top
};

struct ModeForeignFile
{
    std::string name;
    std::vector<ModeForeignNode> nodes;
};

// Names the host's naming rules refuse (hscene.h): each character the host refuses inside a name, each
// it refuses at the start only, a byte beyond ASCII, and namespaces the rules refuse (a part that
// starts with a digit, an empty part, an empty name after the namespace). Each stands beside the name
// the host would make of it, and has a child.
std::vector<ModeForeignFile> ModeForeignFiles()
{
    std::vector<ModeForeignFile> files = {
        {"two siblings of one name", {{"twin"}, {"twin"}}},
        {"one name under two parents", {{"tips"}, {"ns::odd"}, {"tips", 1}}},
        {"one name under two parents, the inner one first", {{"ns::odd"}, {"tips", 0}, {"tips"}}},
        {"a name beside its namesake's parent", {{"tops"}, {"amid", 0}, {"leaf", 1}, {"leaf", 0}}},
        {"one name at three depths", {{"deep"}, {"deep", 0}, {"deep", 1}}},
        {"one name as parent and child", {{"arms"}, {"arms", 0}}},
        {"names only case tells apart", {{"twin"}, {"Twin"}}},
    };
    std::vector<std::string> refused;
    for (int c = 0x20; c < 0x7f; ++c)
    {
        const std::string inside = std::string("no") + char(c) + "zz";
        const std::string first = std::string(1, char(c)) + "nzz";
        if (!HScene::validName(inside))
            refused.push_back(inside);
        else if (!HScene::validName(first))
            refused.push_back(first);
    }
    refused.push_back("n\xc3\xa4zz");
    for (const char* space : {"1s:nz", "ns::nz", "nzz:"})
        refused.push_back(space);
    for (const std::string& name : refused)
    {
        // the name the host makes of it, beside it
        std::string legal = name;
        for (char& c : legal)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
        if (std::isdigit(static_cast<unsigned char>(legal.front()))) legal.insert(legal.begin(), '_');
        files.push_back({"the name \"" + name + "\"", {{name}, {"kids", 0}, {legal}}});
    }
    return files;
}

// A name of that length (4 or more) that the host holds and that no other text of a file holds.
std::string ModeMarker(std::size_t index, std::size_t length)
{
    std::string marker = "Q";
    for (std::size_t n = index; marker.size() < 4; n /= 26)
        marker += char('a' + n % 26);
    while (marker.size() < length)
        marker += 'x';
    return marker;
}
} // namespace

class RyxSornRoundTripModeSweep : public RyxSornRoundTripTest
{
protected:
    // A file of the pool: the scene it was made from, the export's warnings, and what the scene gives
    // taken into a new host in the mode that makes a new scene (differences, and nodes none found).
    struct Source
    {
        std::string failure;
        std::string file;
        SweepCapture original;
        std::string warnings;
        std::vector<SweepDifference> known;
        std::map<std::string, std::vector<std::string>> extras;
    };

    // Runs a command; its result (joined) in m_result, its error output in m_errors.
    bool Run(const std::string& text)
    {
        m_err.str("");
        HValue result;
        const bool ok = static_cast<bool>(host().execute(text, false, false, result));
        m_result = result.joined();
        m_errors = m_err.str();
        return ok;
    }

    std::string TakeLog()
    {
        const std::string text = Log() + "\n" + m_errors;
        std::remove(Path("ryxsornlog.txt").c_str());
        return text;
    }

    // The mode command's words, from its usage: "Use syntax: RYXImportMode -v exmerge | add | merge".
    std::vector<std::string> Modes()
    {
        Run("RYXImportMode -v");
        host().ui().clear();
        return SweepUsageValues(m_errors, "RYXImportMode");
    }

    void Reset()
    {
        RyxSornUserParams* params = RyxSornUserParams::Instance();
        params->Reset();
        params->SetBoolParam(RyxSornUserParams::kImportShowUI, false);
        params->SetBoolParam(RyxSornUserParams::kExportShowUI, false);
    }

    // Imports the file in the mode into the session as it stands.
    bool Import(const std::string& file, const std::string& mode, bool protect)
    {
        Reset();
        if (!Run("RYXImportMode -v " + mode)) return false;
        RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kProtectDrivenKeys, protect);
        TakeLog();
        const bool ok = Run("RYXImport -f " + SornQuote(file));
        Reset();
        return ok;
    }

    const Source& SourceOf(const ModeScene& scene, ModeStyle style, const std::string& newSceneMode)
    {
        const std::string key = scene.name + "/" + std::to_string(int(style));
        auto found = m_sources.find(key);
        if (found != m_sources.end()) return found->second;
        Source& source = m_sources[key];
        NewSession();
        source.failure = ModeBuild(scene.text, style);
        if (!source.failure.empty()) return source;
        source.original = SweepCapturer().Original();
        source.file = Path("mode" + std::to_string(m_sources.size()) + ".ryx");
        Reset();
        TakeLog();
        if (!ExportTo(source.file))
        {
            source.failure = "export failed: " + m_errors.substr(0, 200);
            return source;
        }
        source.warnings = TakeLog();
        NewSession();
        if (!Import(source.file, newSceneMode, false))
        {
            source.failure = "import into a new host failed: " + m_errors.substr(0, 200);
            return source;
        }
        const SweepCapture after = SweepCapturer().Counterpart(source.original);
        source.known = SweepCompare(source.original, after, 1e-6);
        source.extras = ModeUnclaimed({&after});
        return source;
    }

    // One cell: the scene's file (of the destination's file style) imported in the mode into the
    // destination. "comes back", "named", or what went wrong.
    std::string Cell(const ModeScene& scene, const std::string& mode, const ModeDestination& destination,
                     const std::string& newSceneMode, const std::string& exclusiveMode)
    {
        m_details.clear();
        const Source& source = SourceOf(scene, destination.file, newSceneMode);
        if (!source.failure.empty()) return source.failure;
        NewSession();
        const std::string built = ModeBuild(scene.text, destination.destination);
        if (!built.empty()) return "the destination: " + built;
        const SweepCapture before = SweepCapturer().Original();
        if (!Import(source.file, mode, destination.protect)) return "import failed: " + m_errors.substr(0, 200);
        const std::string log = TakeLog();
        const std::string warnings = source.warnings + log;
        const bool fresh = mode == newSceneMode;
        const bool exclusive = mode == exclusiveMode;
        const SweepCapture afterFile = SweepCapturer().Counterpart(source.original);
        const SweepCapture afterScene = SweepCapturer().Counterpart(before);

        std::set<std::string> inDestination;
        if (!fresh)
            for (const SweepNode& node : before.nodes)
                inDestination.insert(node.label);
        std::set<std::string> inFile;
        for (const SweepNode& node : source.original.nodes)
            inFile.insert(node.label);

        bool named = false;
        std::vector<std::string> unnamed;
        auto judge = [&](const SweepCapture& original, const SweepDifference& difference, bool excusable)
        {
            if (excusable)
                for (const SweepDifference& known : source.known)
                    if (known.key == difference.key) return;
            if (SweepNamed(original, difference, warnings))
                named = true;
            else
                unnamed.push_back(difference.text);
        };
        // what the file holds: every node, or in an exclusive merge those of the destination
        auto leftOut = [&](const SweepNode& node)
        { return exclusive && node.kind != "scene" && !inDestination.count(node.label); };
        bool everyLeftOutNamed = true;
        for (std::size_t i = 0; i < source.original.nodes.size(); ++i)
            if (source.original.nodes[i].dag && leftOut(source.original.nodes[i]))
                everyLeftOutNamed = everyLeftOutNamed && SweepNamed(source.original, {"", i, "", {}}, log);
        for (const SweepDifference& difference : SweepCompare(source.original, afterFile, 1e-6))
        {
            const SweepNode& node = source.original.nodes[difference.node];
            // a node that is no hierarchy node goes where the hierarchy nodes it serves go: it is named
            // with them when the import names every hierarchy node it left out
            if (leftOut(node) && !node.dag && everyLeftOutNamed)
                named = true;
            else
                judge(source.original, difference, !leftOut(node));
        }
        if (exclusive)
            for (std::size_t i = 0; i < source.original.nodes.size(); ++i)
            {
                const SweepNode& node = source.original.nodes[i];
                if (node.kind != "scene" && !inDestination.count(node.label) && afterFile.serials[i])
                    unnamed.push_back(node.label + " came in, though an exclusive merge makes no node");
            }
        // what the destination held beyond the file's nodes stays as it was
        if (!fresh)
            for (const SweepDifference& difference : SweepCompare(before, afterScene, 1e-6))
                if (!inFile.count(before.nodes[difference.node].label)) judge(before, difference, false);
        // no node beyond those the file makes in a new host
        const auto extras = ModeUnclaimed({&afterFile, &afterScene});
        for (const auto& [kind, names] : extras)
        {
            const auto allowed = source.extras.find(kind);
            const std::size_t may = allowed == source.extras.end() ? 0 : allowed->second.size();
            if (names.size() > may)
                unnamed.push_back(std::to_string(names.size() - may) + " more " + kind + " than a new host gets (" +
                                  names.front() + (names.size() > 1 ? ", " + names[1] : "") + ")");
        }
        // names the host holds come back as they are, and no line says otherwise
        if (const std::size_t at = log.find(" of the file is named ");
            destination.destination == ModeStyle::None && at != std::string::npos)
            unnamed.push_back("the import says it renamed a node: " + log.substr(at > 60 ? at - 60 : 0, 160));
        // an import that says a part did not come in answers no bare "Success"
        if (ModeSaysAPartFailed(log) && m_result == "Success")
            unnamed.push_back("the import answered \"Success\" after saying that a part did not come in");
        if (unnamed.empty()) return named ? "named" : "comes back";
        for (const std::string& text : unnamed)
            m_details += "\n  " + text;
        return unnamed.front() + (unnamed.size() > 1 ? " (+" + std::to_string(unnamed.size() - 1) + ")" : "");
    }

    // Writes the file another program would write: the export of a scene of marker names, each node
    // with translateX k + 1 (k its place) and translateY keyed from k + 1 at 0.5 s to -(k + 1) at
    // 2 s, then the file's names in place of the markers.
    void WriteForeign(const ModeForeignFile& foreign, const std::string& file)
    {
        std::string statements = kModePlayback;
        std::vector<std::string> markers;
        for (std::size_t k = 0; k < foreign.nodes.size(); ++k)
        {
            const ModeForeignNode& node = foreign.nodes[k];
            markers.push_back(ModeMarker(k, node.name.size()));
            std::string path;
            for (int up = node.parent; up >= 0; up = foreign.nodes[std::size_t(up)].parent)
                path = "|" + markers[std::size_t(up)] + path;
            const std::string at = path + "|" + markers.back();
            const std::string value = std::to_string(k + 1);
            statements += "node transform " + markers.back() + (path.empty() ? "" : " -parent " + path) + "\n" +
                          "set " + at + ".translateX " + value + "\ncurve " + markers.back() + "Y -type 1\nkey " +
                          markers.back() + "Y 0.5 " + value + "\nkey " + markers.back() + "Y 2 -" + value +
                          "\nconnect " + markers.back() + "Y.output " + at + ".translateY\n";
        }
        Build(statements);
        Reset();
        ASSERT_TRUE(ExportTo(file)) << m_errors;
        std::string bytes;
        {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        for (std::size_t k = 0; k < markers.size(); ++k)
            for (std::size_t at = bytes.find(markers[k]); at != std::string::npos; at = bytes.find(markers[k], at))
                bytes.replace(at, markers[k].size(), foreign.nodes[k].name);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }

    std::map<std::string, Source> m_sources;
    std::string m_result;
    std::string m_details;
};

// Every import mode into every destination, on every scene of the pool.
TEST_F(RyxSornRoundTripModeSweep, ModesAndDestinations)
{
    const std::vector<std::string> modes = Modes();
    ASSERT_FALSE(modes.empty()) << m_errors;
    // the mode that makes a new scene and the one that makes no node, as the plug-in's parameters
    // name them
    std::string newSceneMode, exclusiveMode;
    for (const std::string& mode : modes)
    {
        Reset();
        ASSERT_TRUE(Run("RYXImportMode -v " + mode)) << m_errors;
        const int type = int(RyxSornUserParams::Instance()->GetImportType());
        if (type == ryxsdk_600::YRyxUserParams::kCreate) newSceneMode = mode;
        if (type == ryxsdk_600::YRyxUserParams::kExclusiveMerge) exclusiveMode = mode;
    }
    Reset();
    ASSERT_FALSE(newSceneMode.empty());
    SweepTable table("Plug-in round trip: import mode x destination", "scene, mode");
    for (const ModeDestination& destination : kModeDestinations)
        table.Columns({destination.name});
    table.Holding({"comes back", "named"});
    std::vector<ModeScene> scenes;
    // the host's scene files that a session loads by themselves (not those of its dialogs)
    for (const ModeScene& scene : ModeScenes())
    {
        NewSession();
        std::string error;
        if (HSceneFile::load(scene.text, error)) scenes.push_back(scene);
    }
    std::size_t cell = 0;
    for (const ModeScene& scene : scenes)
        for (const std::string& mode : modes)
            for (const ModeDestination& destination : kModeDestinations)
            {
                // without the whole sweep: the host's small scene, every ninth cell
                if (!SweepTable::Full() && (scene.name != "scene.sorn" || cell++ % 9 != 0)) continue;
                const std::string text = Cell(scene, mode, destination, newSceneMode, exclusiveMode);
                table.Set(scene.name + ", " + mode, destination.name, text);
                EXPECT_TRUE(table.Passes(text)) << scene.name << ", " << mode << ", " << destination.name << ": " << text
                                                << m_details;
            }
}


// Files other programs write that the host cannot hold as they stand, in every import mode, into a
// new host and again into the scene that the first import made: every node of the file comes back
// once, under its parent, with its value and keys, named as the file names it or with a warning that
// names the file's name and the host's; a second import makes no node.
TEST_F(RyxSornRoundTripModeSweep, FilesOtherProgramsWrite)
{
    const std::vector<std::string> modes = Modes();
    ASSERT_FALSE(modes.empty()) << m_errors;
    std::string newSceneMode;
    for (const std::string& mode : modes)
    {
        Reset();
        ASSERT_TRUE(Run("RYXImportMode -v " + mode)) << m_errors;
        if (RyxSornUserParams::Instance()->GetImportType() == ryxsdk_600::YRyxUserParams::kCreate) newSceneMode = mode;
    }
    Reset();
    SweepTable table("Plug-in import: files other programs write", "file");
    table.Holding({"comes back", "named"});
    std::size_t index = 0;
    for (const ModeForeignFile& foreign : ModeForeignFiles())
    {
        if (!SweepTable::Full() && index++ % 16 != 0) continue;
        const std::string file = Path("foreign.ryx");
        WriteForeign(foreign, file);
        ASSERT_FALSE(HasFatalFailure());

        for (const std::string& mode : modes)
            for (const bool again : {false, true})
            {
                const std::string column = mode + (again ? ", into what it made" : ", into a new host");
                NewSession();
                if (again && !Import(file, newSceneMode, false))
                {
                    table.Set(foreign.name, column, "the first import failed: " + m_errors.substr(0, 200));
                    continue;
                }
                const std::size_t before = SweepScene().nodes().size();
                std::string verdict;
                if (!Import(file, mode, false))
                    verdict = "import failed: " + m_errors.substr(0, 200);
                const std::string log = TakeLog();
                // each file node by its value
                std::vector<std::uint64_t> found(foreign.nodes.size(), 0);
                bool named = false;
                std::vector<std::string> wrong;
                for (std::size_t k = 0; verdict.empty() && k < foreign.nodes.size(); ++k)
                {
                    const ModeForeignNode& node = foreign.nodes[k];
                    int count = 0;
                    for (std::uint64_t serial : SweepScene().nodes())
                    {
                        const HSceneNode* host = SweepScene().node(serial);
                        if (!host || host->isDefault || !host->isTransform()) continue;
                        double x = 0.0;
                        std::string error;
                        HPlug plug;
                        if (SweepScene().plugFromText(SweepScene().uniqueName(serial) + ".translateX", plug, error) &&
                            SweepScene().readNumber(plug, x, error) && x == double(k + 1))
                        {
                            ++count;
                            found[k] = serial;
                        }
                    }
                    const std::string shown = "\"" + node.name + "\"";
                    // the import's log quotes a name as the SDK quotes names in messages
                    const std::string quoted = ryxsdk_600::YQuotedName(node.name.c_str(), node.name.size());
                    // a line of the log that names the node by the file's name, and the host's when it has one
                    auto said = [&log, &shown, &quoted](const std::string& hostName)
                    {
                        std::istringstream lines(log);
                        for (std::string line; std::getline(lines, line);)
                            if ((line.find(shown) != std::string::npos || line.find(quoted) != std::string::npos) &&
                                (hostName.empty() || SweepHasName(line, hostName)))
                                return true;
                        return false;
                    };
                    if (count == 0 && said(""))
                    {
                        named = true;
                        continue;
                    }
                    if (count != 1)
                    {
                        wrong.push_back(shown + (count == 0 ? " did not come back" : " came in " + std::to_string(count) + " times"));
                        continue;
                    }
                    const HSceneNode* host = SweepScene().node(found[k]);
                    const std::uint64_t parent = host->parents.empty() ? 0 : host->parents.front();
                    if (parent != (node.parent < 0 ? 0 : found[std::size_t(node.parent)]))
                        wrong.push_back(shown + " came back under another parent");
                    SweepSetTime(2.0);
                    double y = 0.0;
                    std::string error;
                    HPlug plug;
                    if (!SweepScene().plugFromText(SweepScene().uniqueName(found[k]) + ".translateY", plug, error) ||
                        !SweepScene().readNumber(plug, y, error) || y != -double(k + 1))
                        wrong.push_back(shown + " came back without its keys");
                    SweepSetTime(0.0);
                    if (host->name == node.name) continue;
                    if (said(host->name))
                        named = true;
                    else
                        wrong.push_back(shown + " came back as \"" + host->name + "\", and no warning names both");
                }
                if (verdict.empty() && again && SweepScene().nodes().size() != before)
                    wrong.push_back(std::to_string(SweepScene().nodes().size() - before) + " nodes more after the second import");
                if (verdict.empty())
                    verdict = !wrong.empty() ? wrong.front() + (wrong.size() > 1 ? " (+" + std::to_string(wrong.size() - 1) + ")" : "")
                              : named     ? "named"
                                          : "comes back";
                table.Set(foreign.name, column, verdict);
                EXPECT_TRUE(table.Passes(verdict)) << foreign.name << ", " << column << ": " << verdict;
            }
    }
}

// The cases, each alone: a merge back onto nodes in namespaces of any depth makes no node;
// two nodes of one name both come back, the second numbered and named in the log, and both merge
// back onto themselves; an import of nothing answers no "Success".
TEST_F(RyxSornRoundTripModeSweep, NestedNamespacesMergeOntoThemselves)
{
    const std::string scene = std::string(kModePlayback) +
                              "node transform a:b:c:d:e:node\nnode transform a:b:node\nnode transform x:tip\n"
                              "curve nodeX -type 1\nkey nodeX 0.5 0\nkey nodeX 2 3\nconnect nodeX.output |a:b:c:d:e:node.translateX\n";
    Build(scene);
    const std::string file = Path("namespaces.ryx");
    ASSERT_TRUE(ExportTo(file)) << m_errors;
    const std::size_t nodes = SweepScene().nodes().size();
    ASSERT_TRUE(Import(file, "merge", false)) << m_errors;
    EXPECT_EQ(SweepScene().nodes().size(), nodes) << HSceneFile::listing();
    for (const char* path : {"|a:b:c:d:e:node", "|a:b:node", "|x:tip"})
        EXPECT_EQ(RoundTripLines(HSceneFile::listing(), std::string("node transform ") + (path + 1)).size(), 1u) << path;
    EXPECT_EQ(m_result, "Success");
}

TEST_F(RyxSornRoundTripModeSweep, NodesOfOneNameBothComeBackAndMergeOntoThemselves)
{
    const std::string file = Path("twins.ryx");
    WriteForeign({"twins", {{"twin"}, {"twin"}, {"tips"}, {"ns::odd"}, {"tips", 3}}}, file);
    ASSERT_FALSE(HasFatalFailure());
    NewSession();
    ASSERT_TRUE(Import(file, "add", false)) << m_errors;
    const std::string log = TakeLog();
    for (const auto& [path, x] : std::vector<std::pair<std::string, double>>{
             {"|twin", 1}, {"|twin1", 2}, {"|tips", 3}, {"|ns:odd", 4}, {"|ns:odd|tips", 5}})
    {
        EXPECT_EQ(RoundTripPlugNumber(path + ".translateX"), x) << path;
        SweepSetTime(2.0);
        EXPECT_EQ(RoundTripPlugNumber(path + ".translateY"), -x) << path << ": its own keys";
        SweepSetTime(0.0);
    }
    EXPECT_NE(log.find("Node \"twin\" of the file is named \"twin1\" in the scene: a node beside it bears \"twin\" already."),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Node \"ns::odd\" of the file is named \"ns:odd\" in the scene"), std::string::npos) << log;
    // merged again, each onto itself
    const std::size_t nodes = SweepScene().nodes().size();
    for (const char* mode : {"merge", "exmerge"})
    {
        ASSERT_TRUE(Import(file, mode, false)) << m_errors;
        EXPECT_EQ(SweepScene().nodes().size(), nodes) << mode << ": " << HSceneFile::listing();
        EXPECT_EQ(RoundTripPlugNumber("|twin1.translateX"), 2.0) << mode;
    }
}

// What the reader says of a file reaches the import's log: of three nodes of one name, each under the
// one before, nothing in the file tells under which of the outer two the innermost hangs.
TEST_F(RyxSornRoundTripModeSweep, WhatTheReaderSaysReachesTheLog)
{
    const std::string file = Path("depths.ryx");
    WriteForeign({"depths", {{"deep"}, {"deep", 0}, {"deep", 1}}}, file);
    ASSERT_FALSE(HasFatalFailure());
    NewSession();
    ASSERT_TRUE(Import(file, "add", false)) << m_errors;
    const std::string log = TakeLog();
    EXPECT_NE(log.find("The file was read; the reader says:"), std::string::npos) << log;
    EXPECT_NE(
        log.find(
            "The link of node \"deep\" to its parent names node \"deep\", which 3 nodes of the file bear, "
            "and the file does not tell which of them: it is placed under the innermost of them."),
        std::string::npos)
        << log;
    EXPECT_EQ(RoundTripPlugNumber("|deep|deep|deep.translateX"), 3.0);
}

TEST_F(RyxSornRoundTripModeSweep, AnImportOfNothingAnswersNoSuccess)
{
    Build(std::string(kModePlayback) + "node transform door\n");
    const std::string file = Path("door.ryx");
    ASSERT_TRUE(ExportTo(file)) << m_errors;
    NewSession();
    ASSERT_TRUE(Import(file, "exmerge", false)) << m_errors;
    EXPECT_EQ(m_result.rfind("Nothing imported: ", 0), 0u) << m_result;
    EXPECT_NE(TakeLog().find("Exclusive merge: node \"door\" of the file has no node of its name in the scene, and is left out."),
              std::string::npos);
}
