// The plug-in's round trip swept over what the host can hold, drawn from the host's own lists: every
// node kind (hkinds.h) with every attribute it and its ancestors hold, the transform above each kind
// of shape, user attributes of every type the host makes, set off their defaults, keyed, driven by
// another attribute and connected to another node or a texture. Each scene goes out, comes back into
// a new session and goes out and back again; what the host evaluates is compared (sweep header), and
// every difference must be none, or named by the export's or the import's warnings; the second trip
// must change nothing. RYX_SWEEP_FULL=1 runs every case, RYX_SWEEP_TABLES prints the tables; without
// them a slice of each table runs.
#include "plugin/tests/ryxsornsweep.h"

#include "foundation/tests/sweeptable.h"
#include "geometry/yryxtexture.h"
#include "plugin/ryxsorn.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "sornapi/hfnanimcurve.h"
#include "sornapi/hfndeformer.h"
#include "sornapi/hkinds.h"
#include "sornapi/hscene.h"
#include "sornapi/hscenefile.h"
#include "sornapi/huimodel.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// A value written so that it reads back exactly.
std::string SweepExact(double value)
{
    char text[40];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// The playback range over the sample times (film frames, 24 per second).
const char kSweepPlayback[] = "playback 0 48\ncurrentTime 0\n";

// A cube as a host makes it: hard edges (a normal per face), one UV set; its points scaled and moved.
std::string SweepCube(const std::string& shape, double scale = 1.0, double offset = 0.0)
{
    const int corners[8][3] = {{-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1}, {-1, 1, -1}, {1, 1, -1}, {-1, -1, -1}, {1, -1, -1}};
    std::string text = "mesh " + shape + " -points";
    for (const auto& corner : corners)
        for (int axis : corner)
            text.append(" ").append(SweepExact(offset + scale * axis));
    text += " -polygons 4 0 1 3 2 4 2 3 5 4 4 4 5 7 6 4 6 7 1 0 4 1 7 5 3 4 6 0 2 4"
            " -normals 0 0 1 0 1 0 0 0 -1 0 -1 0 1 0 0 -1 0 0 -normalIds";
    for (int face = 0; face < 6; ++face)
        for (int k = 0; k < 4; ++k)
            text += " " + std::to_string(face);
    text += "\nuvSet " + shape + " map1 -uvs 0 0 1 0 0 1 1 1 -ids";
    for (int face = 0; face < 6; ++face)
        text += " 0 1 3 2";
    return text + "\n";
}

// A bicubic patch of 4 x 4 CVs, scaled and moved.
std::string SweepPatch(const std::string& shape, double scale = 1.0, double offset = 0.0)
{
    std::string text = "surface " + shape + " -degrees 3 3 -forms 1 1 -cvs 4 4 -knotsU 0 0 0 1 1 1 -knotsV 0 0 0 1 1 1 -points";
    for (int u = 0; u < 4; ++u)
        for (int v = 0; v < 4; ++v)
        {
            for (int at : {u, (u + v) % 2, v})
                text.append(" ").append(SweepExact(offset + scale * at));
            text.append(" 1");
        }
    return text + "\n";
}

// The host's scene files of its own tests, by name, with the nodes each declares ("node KIND NAME
// [-parent PATH]"): kinds that no generic scene holds are swept in the smallest one that has them.
struct SweepFixture
{
    std::string file;
    std::string text;
    std::vector<std::pair<std::string, std::string>> nodes; // kind, path or name
};

const std::vector<SweepFixture>& SweepFixtures()
{
    static const std::vector<SweepFixture> fixtures = []
    {
        std::vector<SweepFixture> made;
        for (const auto& [name, text] : SweepHostSceneFiles())
        {
            SweepFixture fixture{name, text, {}};
            std::istringstream lines(fixture.text);
            for (std::string line; std::getline(lines, line);)
            {
                std::istringstream words(line);
                std::string first, kind, node, flag, parent;
                words >> first >> kind >> node >> flag >> parent;
                if (first != "node" || node.empty()) continue;
                fixture.nodes.emplace_back(kind, flag == "-parent" ? parent + "|" + node : node);
            }
            made.push_back(std::move(fixture));
        }
        return made;
    }();
    return fixtures;
}

// The kinds the sweep leaves out: animation curves are what its keyed and driven cases make; every
// scene holds the host's one shader list; group ids are the host's bookkeeping of a deformer's
// members, swept with the deformers.
bool SweepSkipsKind(const HKindInfo& kind)
{
    // the base of every kind is no node a user makes
    return !kind.creatable || kind.parent == HFn::kInvalid || !HKinds::derives(kind.code, HFn::kDependencyNode) ||
           HKinds::derives(kind.code, HFn::kAnimCurve) || kind.code == HFn::kShaderList || kind.code == HFn::kGroupId;
}

// One leaf of an attribute as the sweep sets it: its plug text on the node (index 0 of each array
// on the way) and its definition; a colour also as a whole, for a texture connected to it.
struct SweepLeaf
{
    std::string plug;
    HAttributePtr attribute;
};

void SweepCollectLeaves(const HAttributePtr& attribute, const std::string& prefix, std::vector<SweepLeaf>& out)
{
    // the host's mark of a deformer's input shape, and its numbering of a deformer's members (group
    // ids): its own bookkeeping, which the deformer rows sweep
    if (attribute->longName == "intermediateObject" || attribute->longName == "groupId") return;
    const std::string plug = prefix + attribute->longName + (attribute->array ? "[0]" : "");
    if (!attribute->children.empty())
    {
        if (attribute->usedAsColor) out.push_back({plug, attribute});
        // below an array a plug names every compound on the way ("inputs[0].color.colorR")
        for (const HAttributePtr& child : attribute->children)
            SweepCollectLeaves(child, attribute->array || !prefix.empty() ? plug + "." : prefix, out);
        return;
    }
    out.push_back({plug, attribute});
}

std::vector<SweepLeaf> SweepLeaves(const std::vector<HAttributePtr>& attributes)
{
    std::vector<SweepLeaf> leaves;
    for (const HAttributePtr& attribute : attributes)
        SweepCollectLeaves(attribute, "", leaves);
    return leaves;
}

// A row of the table: a node of a kind in a scene where it stands as a user has it, and the
// attributes swept on it.
struct SweepRow
{
    std::string name;
    std::string context;
    std::string subject;
    std::vector<SweepLeaf> leaves;
    std::string alone; // the node by itself, when the context holds more
};

// The rows, from the host's kinds and attribute types; newSession gives the fresh session in which
// a user attribute of each type is made to read its definition.
std::vector<SweepRow> SweepKindRows(const std::function<void()>& newSession)
{
    std::vector<SweepRow> rows;
    for (const HKindInfo* kind : HKinds::all())
    {
        if (SweepSkipsKind(*kind)) continue;
        const std::string name = kind->name;
        if (HKinds::isTransform(kind->code))
        {
            std::string context = std::string(kSweepPlayback) + "node " + name + " sweepSubject\n";
            // a look-at group stands above the camera it aims, with its aim and up nodes
            if (HKinds::derives(kind->code, HFn::kLookAt))
                context += "node transform sweepCamera -parent |sweepSubject\n"
                           "node camera sweepCameraShape -parent |sweepSubject|sweepCamera\n"
                           "set |sweepSubject|sweepCamera.translate 0 2 10\n"
                           "node transform sweepAim -parent |sweepSubject\n"
                           "node locator sweepAimShape -parent |sweepSubject|sweepAim\n"
                           "set |sweepSubject|sweepAim.translate 0 0 -10\n"
                           "node transform sweepUp -parent |sweepSubject\n"
                           "node locator sweepUpShape -parent |sweepSubject|sweepUp\n"
                           "set |sweepSubject|sweepUp.translate 0 5 0\n";
            rows.push_back({name, context, "|sweepSubject", SweepLeaves(kind->attributes), ""});
            continue;
        }
        if (kind->dag)
        {
            std::string context = std::string(kSweepPlayback) + "node transform sweepSubject\nnode " + name +
                                  " sweepSubjectShape -parent |sweepSubject\n";
            const std::string shape = "|sweepSubject|sweepSubjectShape";
            const bool mesh = HKinds::derives(kind->code, HFn::kMesh);
            const bool surface = HKinds::derives(kind->code, HFn::kNurbsSurface);
            rows.push_back({name, context + (mesh ? SweepCube(shape) : surface ? SweepPatch(shape) : ""), shape,
                            SweepLeaves(kind->attributes), ""});
            rows.push_back({"transform above " + name, rows.back().context, "|sweepSubject",
                            SweepLeaves(HKinds::info(HFn::kTransform)->attributes), ""});
            // geometry only double precision holds: faces of 0.5 cm at 100 km
            if (mesh || surface)
                rows.push_back({name + " far from the origin", context + (mesh ? SweepCube(shape, 0.25, 10000000.5)
                                                                              : SweepPatch(shape, 0.5, 10000000.5)),
                                shape, {}, ""});
            continue;
        }
        // the smallest of the host's scenes that holds the kind, else the node alone
        const SweepFixture* best = nullptr;
        std::string subject;
        for (const SweepFixture& fixture : SweepFixtures())
            for (const auto& [declared, node] : fixture.nodes)
                if (declared == name && (!best || fixture.nodes.size() < best->nodes.size()))
                {
                    best = &fixture;
                    subject = node;
                    break;
                }
        const std::string alone = std::string(kSweepPlayback) + "node " + name + " sweepSubject\n";
        if (best)
            rows.push_back({name + " (" + best->file + ")", std::string(kSweepPlayback) + best->text, subject,
                            SweepLeaves(kind->attributes), alone});
        else
            rows.push_back({name, alone, "sweepSubject", SweepLeaves(kind->attributes), ""});
    }
    // user attributes of every type the host makes, on a transform
    for (const std::string& type : HSceneFile::attributeTypes())
    {
        std::string context = std::string(kSweepPlayback) + "node transform sweepSubject\n";
        if (type == "compound")
            context += "attr |sweepSubject sweepUser compound\nattr |sweepSubject sweepUserPart double -keyable -parent sweepUser\n";
        else if (type == "enum")
            context += "attr |sweepSubject sweepUser enum -field off 0 -field on 1 -field auto 2 -keyable\n";
        else
            context += "attr |sweepSubject sweepUser " + type + " -keyable\n";
        std::string error;
        newSession();
        std::vector<SweepLeaf> leaves;
        if (HSceneFile::load(context, error))
            if (const HSceneNode* node = SweepScene().node(SweepScene().nodes().back()))
                leaves = SweepLeaves(node->dynamicAttributes);
        rows.push_back({"transform (user attribute " + type + ")", context, "|sweepSubject", leaves, ""});
    }
    return rows;
}

// The value a case sets: off the attribute's default, exactly representable in its type.
double SweepOffValue(const HAttribute& attribute)
{
    switch (attribute.kind == HAttribute::Kind::Enum ? HFnNumericData::kInt : attribute.numericType)
    {
    case HFnNumericData::kBoolean:
        return attribute.defaultValue != 0.0 ? 0.0 : 1.0;
    case HFnNumericData::kFloat:
    case HFnNumericData::k3Float:
        return attribute.defaultValue + 0.375;
    case HFnNumericData::kDouble:
    case HFnNumericData::k3Double:
        return attribute.defaultValue + 0.75;
    default:
        break;
    }
    if (attribute.kind == HAttribute::Kind::Enum)
    {
        for (auto it = attribute.fields.rbegin(); it != attribute.fields.rend(); ++it)
            if (it->second != int(attribute.defaultValue)) return it->second;
        return attribute.defaultValue;
    }
    return attribute.defaultValue + 3.0;
}

// A value only double precision holds, for a double attribute.
double SweepPreciseValue(const HAttribute& attribute)
{
    if (attribute.unit == HAttribute::Unit::Distance) return 123456789.125;
    return SweepOffValue(attribute) + 3e-8;
}

bool SweepIsDouble(const HAttribute& attribute)
{
    return attribute.kind == HAttribute::Kind::Numeric &&
           (attribute.numericType == HFnNumericData::kDouble || attribute.numericType == HFnNumericData::k3Double);
}

bool SweepSettable(const HAttribute& attribute)
{
    return attribute.children.empty() && attribute.writable && attribute.storable &&
           attribute.kind != HAttribute::Kind::Message && attribute.kind != HAttribute::Kind::Geometry &&
           attribute.kind != HAttribute::Kind::Compound;
}

bool SweepKeyable(const HAttribute& attribute)
{
    return SweepSettable(attribute) && attribute.keyable &&
           (attribute.kind == HAttribute::Kind::Numeric || attribute.kind == HAttribute::Kind::Enum);
}

// The tangent types other than the host's default, one per leaf in turn.
HFnAnimCurve::TangentType SweepTangent(std::size_t leaf)
{
    static const HFnAnimCurve::TangentType kTypes[] = {
        HFnAnimCurve::kTangentLinear, HFnAnimCurve::kTangentFlat,    HFnAnimCurve::kTangentStep,
        HFnAnimCurve::kTangentClamped, HFnAnimCurve::kTangentPlateau, HFnAnimCurve::kTangentFixed,
        HFnAnimCurve::kTangentSmooth,  HFnAnimCurve::kTangentSlow,    HFnAnimCurve::kTangentFast};
    return kTypes[leaf % (sizeof kTypes / sizeof kTypes[0])];
}

// One way of setting an attribute off its default: the change made on the scene (an empty text when
// it was made, else why the host cannot make it) and the tolerance its comparison takes.
struct SweepVariant
{
    std::string name;
    std::function<std::string()> make;
    double relative = 1e-6;
};

const char* const kSweepColumns[] = {"static", "keyed", "driven", "connected"};
} // namespace

class RyxSornRoundTripSweep : public RyxSornRoundTripTest
{
protected:
    // What a scene gave: the captures of the scene as built and after each trip, the warnings of the
    // first trip's export and import, and why a trip failed ("" when none did).
    struct Run
    {
        std::string failure;
        SweepCapture original;
        SweepCapture first;
        SweepCapture second;
        std::string warnings;
        std::string secondWarnings;
        std::vector<SweepDifference> file; // what the first trip's file says wrong
        std::vector<HAttributePtr> added;  // attributes the first import gave nodes that did not have them
        std::set<std::string> left;        // what the trips left in the folder beyond their files
        bool normalizes = false;          // the import was asked to normalise skin weights
        // the scene as the settings of the run ask it to come back
        SweepCapture Expected() const { return normalizes ? SweepNormalized(original) : original; }
    };

    // A window a command left shown (its dialog, with the settings that show one) is answered as a
    // user who takes its choices would: its first button is pressed. False when a press failed.
    bool PressDialogs()
    {
        for (int round = 0; round < 4; ++round)
        {
            const HUiControl* button = nullptr;
            for (int id : host().ui().windows())
            {
                const HUiControl* window = host().ui().control(id);
                if (!window || !window->visible) continue;
                std::vector<int> open = window->children;
                for (std::size_t k = 0; k < open.size() && !button; ++k)
                {
                    const HUiControl* control = host().ui().control(open[k]);
                    if (!control) continue;
                    if (control->kind == HUiKind::Button && control->enabled)
                        button = control;
                    else
                        open.insert(open.end(), control->children.begin(), control->children.end());
                }
                if (button) break;
            }
            if (!button) return true;
            m_err.str("");
            const bool pressed = static_cast<bool>(user().press(button->name));
            m_errors += m_err.str();
            if (!pressed) return false;
        }
        return true;
    }

    // Each texture of the file whose relative name, taken from the file's folder, names another file
    // than its absolute name: a reader that finds the file by it reads another one.
    static std::vector<SweepDifference> FileTextures(const std::string& file, const SweepCapture& original)
    {
        std::vector<SweepDifference> out;
        RyxSornReadBack read(file);
        if (!read.GetScene()) return out;
        ryxsdk_600::YArrayTemplate<ryxsdk_600::YRyxTexture*> textures;
        read.GetScene()->FillTextureArray(textures);
        const std::filesystem::path folder = std::filesystem::path(file).parent_path();
        for (int i = 0; i < textures.GetCount(); ++i)
        {
            std::string name = textures[i]->GetName();
            if (name.find("::") != std::string::npos) name = name.substr(name.find("::") + 2);
            const std::string relative = textures[i]->GetRelativeFileName();
            const std::string absolute = textures[i]->GetFileName();
            if (relative.empty() || absolute.empty()) continue;
            const std::string reached = (folder / relative).lexically_normal().string();
            // a name that is not absolute is read from the current folder
            if (reached == std::filesystem::absolute(absolute).lexically_normal().string()) continue;
            for (std::size_t n = 0; n < original.nodes.size(); ++n)
                if (original.nodes[n].name == name)
                    out.push_back({name + "|fileTextureName (relative name in the file)", n,
                                   "texture " + name + ": the file's relative name \"" + relative + "\" names " +
                                       reached + ", not " + absolute,
                                   {"relative"}});
        }
        return out;
    }

    // The log's text since it was last taken away, with the host's error output of the command.
    std::string TakeLog()
    {
        const std::string text = Log() + "\n" + m_errors;
        std::remove(Path("ryxsornlog.txt").c_str());
        return text;
    }

    // A new session whose user takes the choices of the dialogs a setting shows.
    void Fresh()
    {
        NewSession();
        user().takeFirstButtons(true);
    }

    // Builds the scene: the context in a new session, with the change made; why not, or "".
    std::string BuildScene(const std::string& context, const std::function<std::string()>& change)
    {
        Fresh();
        std::string error;
        if (!HSceneFile::load(context, error)) return "the scene does not load: " + error;
        return change ? change() : "";
    }

    // The scene taken round: trips times out and into a new session, or with mergeBack into the scene
    // as built again (the import's merge of a file into the scene it came from). Before each later
    // export, again is what the user does again on the scene that came back (selects what the first
    // export took).
    Run Trips(const std::string& context, const std::function<std::string()>& change, int trips = 2,
              bool mergeBack = false, const std::function<void()>& again = nullptr)
    {
        Run run;
        const std::set<std::string> before = FolderNames();
        run.failure = BuildScene(context, change);
        if (!run.failure.empty()) return run;
        SweepCapturer capturer;
        run.original = capturer.Original();
        run.normalizes = RyxSornUserParams::Instance()->GetBoolParam(RyxSornUserParams::kImportForceWeightNormalize);
        TakeLog();
        for (int trip = 1; trip <= trips; ++trip)
        {
            const std::string file = Path("sweep" + std::to_string(trip) + ".ryx");
            std::string& warnings = trip == 1 ? run.warnings : run.secondWarnings;
            if (trip > 1 && again) again();
            if (!ExportTo(file) || !PressDialogs())
            {
                run.failure = "export " + std::to_string(trip) + " failed: " + m_errors.substr(0, 200);
                return run;
            }
            warnings += TakeLog();
            if (trip == 1) run.file = FileTextures(file, run.original);
            if (!mergeBack) Fresh();
            const bool imported = (!mergeBack || BuildScene(context, change).empty()) &&
                                  RunCommand("RYXImport -f " + SornQuote(file));
            if (!imported || !PressDialogs())
            {
                run.failure = "import " + std::to_string(trip) + " failed: " + m_errors.substr(0, 200);
                return run;
            }
            warnings += TakeLog();
            SweepCapturer after;
            (trip == 1 ? run.first : run.second) = after.Counterpart(run.original);
            for (std::size_t i = 0; trip == 1 && i < run.first.nodes.size(); ++i)
            {
                const std::uint64_t serial = run.first.serials[i];
                const HSceneNode* node = serial && serial != SweepCapturer::kSceneSerial ? SweepScene().node(serial) : nullptr;
                const std::vector<std::string>& had = run.first.nodes[i].dynamics;
                for (const HAttributePtr& attribute : node ? node->dynamicAttributes : std::vector<HAttributePtr>())
                    if (std::find(had.begin(), had.end(), attribute->longName) == had.end()) run.added.push_back(attribute);
            }
        }
        if (trips == 1) run.second = run.first;
        for (const std::string& name : FolderNames())
            if (!before.count(name) && !(name.starts_with("sweep") && name.ends_with(".ryx"))) run.left.insert(name);
        return run;
    }

    // The verdict of a run against its scene as built without the change: "comes back", "named", or
    // what went wrong. Differences the baseline shows too are the scene's, not the change's, unless
    // they concern the plug the change was made on.
    std::string Verdict(const Run& run, const Run* baseline, const std::string& subjectPlug, double relative,
                        const std::function<bool(const SweepCapture&, const SweepDifference&)>& asked = nullptr)
    {
        m_details.clear();
        if (!run.failure.empty()) return run.failure;
        auto excused = [&](const std::vector<SweepDifference>& known, const SweepDifference& difference)
        {
            if (!subjectPlug.empty() && difference.key.find("|" + subjectPlug) != std::string::npos) return false;
            for (const SweepDifference& other : known)
                if (other.key == difference.key) return true;
            return false;
        };
        const std::vector<SweepDifference> known1 =
            baseline && baseline->failure.empty() ? SweepCompare(baseline->Expected(), baseline->first, relative)
                                                  : std::vector<SweepDifference>();
        const std::vector<SweepDifference> known2 =
            baseline && baseline->failure.empty() ? SweepCompare(baseline->first, baseline->second, 1e-12)
                                                  : std::vector<SweepDifference>();
        bool named = false;
        std::vector<std::string> unnamed;
        std::vector<SweepDifference> differences = SweepCompare(run.Expected(), run.first, relative);
        differences.insert(differences.end(), run.file.begin(), run.file.end());
        std::vector<SweepDifference> knownFirst = known1;
        if (baseline) knownFirst.insert(knownFirst.end(), baseline->file.begin(), baseline->file.end());
        // a node's world matrix and visibility follow from its own attributes and its parents': they
        // count as named when a difference of the node or of a node above it is
        auto derived = [&run](const SweepDifference& difference)
        {
            const auto entry = run.original.entries.find(difference.key);
            return entry != run.original.entries.end() &&
                   (entry->second.probe == SweepProbe::World || entry->second.probe == SweepProbe::Visible);
        };
        std::vector<std::string> namedLabels;
        std::vector<const SweepDifference*> open;
        // the first trip changed the scene (as the scene as built does too, as asked, named or not)
        const bool changed = !differences.empty();
        for (const SweepDifference& difference : differences)
        {
            if (excused(knownFirst, difference)) continue;
            if (asked && asked(run.original, difference)) continue;
            if (SweepNamed(run.original, difference, run.warnings))
            {
                named = true;
                namedLabels.push_back(run.original.nodes[difference.node].label);
            }
            else
                open.push_back(&difference);
        }
        for (const SweepDifference* difference : open)
        {
            const std::string& label = run.original.nodes[difference->node].label;
            bool explained = false;
            for (const std::string& above : namedLabels)
                explained = explained || (derived(*difference) && (label == above || label.starts_with(above + "|")));
            if (!explained) unnamed.push_back(difference->text);
        }
        for (const SweepDifference& difference : SweepCompare(run.first, run.second, 1e-12))
            if (!excused(known2, difference)) unnamed.push_back("second trip: " + difference.text);
        // a scene that came back whole is taken round again saying nothing the first trip did not:
        // it has nothing more to lose or change
        const std::set<std::string> said = SaidLines(run.warnings);
        for (const std::string& line : changed ? std::set<std::string>() : SaidLines(run.secondWarnings))
            if (!said.count(line)) unnamed.push_back("second trip says: \"" + line.substr(0, 120) + "\"");
        // nothing is left in the folder but the trips' files, as the scene as built leaves it
        for (const std::string& name : run.left)
            if (!baseline || !baseline->left.count(name)) unnamed.push_back("left " + name + " in the folder");
        // the plug the change was made on first
        std::stable_partition(unnamed.begin(), unnamed.end(), [&subjectPlug](const std::string& text)
                              { return !subjectPlug.empty() && text.find("|" + subjectPlug) != std::string::npos; });
        if (unnamed.empty()) return named ? "named" : "comes back";
        for (const std::string& text : unnamed)
            m_details += "\n  " + text;
        return unnamed.front() + (unnamed.size() > 1 ? " (+" + std::to_string(unnamed.size() - 1) + ")" : "");
    }

    // The names in the test's folder.
    std::set<std::string> FolderNames() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir))
            names.insert(entry.path().filename().string());
        return names;
    }

    // The lines of what a trip said, its own files' names and the log's dates left out.
    std::set<std::string> SaidLines(const std::string& text) const
    {
        std::set<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
        {
            if (line.empty() || line.starts_with("Date: ")) continue;
            for (const char* trip : {"sweep1.ryx", "sweep2.ryx"})
                for (size_t at; (at = line.find(trip)) != std::string::npos;)
                    line.replace(at, std::strlen(trip), "FILE");
            lines.insert(line);
        }
        return lines;
    }

    // Resolves a plug of the built scene, made when it is a joint's bind matrix.
    static bool PlugOf(const std::string& text, HPlug& plug, std::string& error)
    {
        return SweepScene().plugToSet(text, plug, error);
    }

    // A transform whose translateX is keyed from 0 at 0.5 s to 3 at 2 s: the driver of driven keys
    // and of connections.
    // Loads the statements unless the scene holds the node already (a scene with several changes
    // shares one driver, texture or node).
    static bool LoadOnce(const std::string& node, const std::string& statements, std::string& error)
    {
        std::uint64_t serial = 0;
        HNodePath path;
        std::string ignored;
        return SweepScene().resolve(node, serial, path, ignored) || HSceneFile::load(statements, error);
    }

    static std::string MakeDriver(HPlug& driver)
    {
        std::string error;
        if (!LoadOnce("|sweepDriver", "node transform sweepDriver\ncurve sweepDriverCurve -type 1\n"
                              "key sweepDriverCurve 0.5 0 -in 2 -out 2\nkey sweepDriverCurve 2 3 -in 2 -out 2\n"
                              "connect sweepDriverCurve.output |sweepDriver.translateX\n",
                              error))
            return error;
        return PlugOf("|sweepDriver.translateX", driver, error) ? "" : error;
    }

    // The values of keys at 0.5, 1 and 2 s (or at the driver's 0, 1.5 and 3) for a leaf.
    static std::vector<double> KeyValues(const HAttribute& attribute, const std::string& variant)
    {
        const double base = attribute.defaultValue;
        const double off = SweepOffValue(attribute);
        if (variant == "tiny")
        {
            // motion a constant-key reducer must keep: 0.006 cm, 0.00012 rad, 0.001 to 0.004
            if (attribute.unit == HAttribute::Unit::Distance) return {0.0, 0.006, 0.003};
            if (attribute.unit == HAttribute::Unit::Angle) return {0.0, 0.00012, 0.00006};
            return {0.001, 0.004, 0.002};
        }
        if (variant == "far") return {5e7, 5e7 + 2.5, 5e7 + 1.25};
        return {base, off, attribute.kind == HAttribute::Kind::Numeric && SweepIsDouble(attribute) ? (base + off) / 2 : base};
    }

    static std::string Key(const std::string& plugText, const HAttribute& attribute, const std::vector<double>& values,
                           HFnAnimCurve::TangentType type, const HPlug* driver)
    {
        HPlug plug;
        std::string error;
        if (!PlugOf(plugText, plug, error)) return error;
        if (!Unplug(plug)) return "-";
        HStatus status;
        HFnAnimCurve curve;
        HFnAnimCurve probe;
        const HFnAnimCurve::AnimCurveType timeType =
            attribute.unit == HAttribute::Unit::Angle      ? HFnAnimCurve::kAnimCurveTA
            : attribute.unit == HAttribute::Unit::Distance ? HFnAnimCurve::kAnimCurveTL
                                                           : HFnAnimCurve::kAnimCurveTU;
        const HObject made = curve.create(plug, driver ? HFnAnimCurve::AnimCurveType(timeType + 4) : timeType, &status);
        if (!status) return "no curve: " + status.errorString().str();
        const double times[3] = {0.5, 1.0, 2.0};
        const double inputs[3] = {0.0, 1.5, 3.0};
        for (int k = 0; k < 3; ++k)
        {
            // a driven key's time is its driver's value, as the host keeps it
            curve.addKey(HTime(driver ? inputs[k] : times[k], HTime::kSeconds), values[std::size_t(k)], type, type);
            if (type == HFnAnimCurve::kTangentFixed)
            {
                curve.setTangent(unsigned(k), 1.0, 0.25, true);
                curve.setTangent(unsigned(k), 1.0, 0.25, false);
            }
        }
        if (!driver) return "";
        HPlug input;
        if (!SweepScene().plugFromText(curve.name().str() + ".input", input, error) ||
            !SweepScene().connect(*driver, input, error))
            return "no driven key: " + error;
        (void)made;
        return "";
    }

    // Takes away what feeds a value plug (a texture, a curve, another node), on it or on a compound
    // above it, as a user breaks a connection before setting the value. A shader that feeds a shading
    // group stays: that link is the group's shader, not a value. False when one does.
    static bool Unplug(const HPlug& plug)
    {
        for (HPlug at = plug; !at.isNull(); at = at.isChild() ? at.parent() : HPlug())
            for (const HPlug& source : SweepScene().connections(at, true, false))
            {
                if (HKinds::derives(source.node().apiType(), HFn::kLambert)) return false;
                SweepScene().disconnect(source, at);
            }
        return true;
    }

    // The plug of the text, or when it is connected already and stands in an array, the first free
    // element of the nearest array on the way. False, with no error, when there is none.
    static bool FreePlug(const std::string& text, HPlug& plug, std::string& error)
    {
        if (!PlugOf(text, plug, error)) return false;
        HPlug source;
        if (!SweepScene().sourceOf(plug, source)) return true;
        const std::size_t open = text.rfind('[');
        if (open == std::string::npos) return false;
        const std::size_t close = text.find(']', open);
        for (int index = 1; index < 1000; ++index)
        {
            const std::string next = text.substr(0, open + 1) + std::to_string(index) + text.substr(close);
            if (PlugOf(next, plug, error) && !SweepScene().sourceOf(plug, source)) return true;
        }
        return false;
    }

    // The plug texts of every element there is of the arrays a plug text names at index 0
    // ("weightList[0].weights[0]" gives each weight of each point); the text itself when none is.
    static std::vector<std::string> Elements(const std::string& text)
    {
        std::vector<std::string> done = {""};
        std::size_t at = 0;
        while (at < text.size())
        {
            const std::size_t open = text.find("[0]", at);
            const std::string part = text.substr(at, open == std::string::npos ? std::string::npos : open - at);
            std::vector<std::string> next;
            for (const std::string& head : done)
            {
                if (open == std::string::npos)
                {
                    next.push_back(head + part);
                    continue;
                }
                HPlug array;
                std::string error;
                HIntArray indices;
                if (PlugOf(head + part, array, error)) array.getExistingArrayAttributeIndices(indices);
                if (indices.length() == 0) indices.append(0);
                for (int index : indices)
                    next.push_back(head + part + "[" + std::to_string(index) + "]");
            }
            done = next;
            at = open == std::string::npos ? text.size() : open + 3;
        }
        return done;
    }

    // A target the host's blend-shape function set adds under a weight of its own: a moved, shown
    // copy of the base shape with its points raised.
    static std::string AddBlendTarget(const std::string& blend)
    {
        std::uint64_t serial = 0;
        HNodePath path;
        std::string error;
        if (!SweepScene().resolve(blend, serial, path, error)) return error;
        HStatus status;
        HFnBlendShapeDeformer fn(HObject(HFn::kBlendShape, serial), &status);
        HObjectArray bases;
        HIntArray weights;
        if (!status || !fn.getBaseObjects(bases) || bases.length() == 0) return "-";
        fn.weightIndexList(weights);
        int free = 0;
        for (int w : weights)
            free = std::max(free, w + 1);
        const HSceneNode* base = SweepScene().node(bases[0].serial());
        if (!base || !base->mesh) return "-";
        std::string points;
        for (const HPoint& p : base->mesh->points)
            points += " " + SweepExact(p.x) + " " + SweepExact(p.y) + " " + SweepExact(p.z + 0.5);
        std::string polygons;
        for (std::size_t f = 0; f < base->mesh->counts.size(); ++f)
        {
            polygons += " " + std::to_string(base->mesh->counts[f]);
            for (int k = 0; k < base->mesh->counts[f]; ++k)
                polygons += " " + std::to_string(base->mesh->vertices[std::size_t(base->mesh->faceVertex(int(f), k))]);
        }
        if (!HSceneFile::load("node transform sweepTarget\nset |sweepTarget.translate 3 0 0\n"
                              "node mesh sweepTargetShape -parent |sweepTarget\n"
                              "mesh |sweepTarget|sweepTargetShape -points" + points + " -polygons" + polygons + "\n",
                              error))
            return error;
        std::uint64_t target = 0;
        if (!SweepScene().resolve("|sweepTarget|sweepTargetShape", target, path, error)) return error;
        status = fn.addTarget(bases[0], free, HObject(HFn::kMesh, target), 1.0);
        return status ? "" : status.errorString().str();
    }

    // The ways a column sets the leaf; none when the host cannot.
    std::vector<SweepVariant> Variants(const SweepRow& row, const SweepLeaf& leaf, std::size_t index,
                                       const std::string& column)
    {
        std::vector<SweepVariant> variants;
        const HAttribute& attribute = *leaf.attribute;
        const std::string plugText = row.subject + "." + leaf.plug;
        if (column == "static" && SweepSettable(attribute))
        {
            // an element of an array stands for the array: every element there is takes the value
            auto set = [plugText, &attribute](double number) -> std::string
            {
                std::vector<std::string> texts;
                if (attribute.kind == HAttribute::Kind::String)
                    texts = {"textures/sweep.bmp"};
                else if (attribute.kind == HAttribute::Kind::Matrix)
                    texts = {"1", "0", "0", "0", "0", "1", "0", "0", "0", "0", "1", "0", "1.5", "2.5", "3.5", "1"};
                else
                    texts = {SweepExact(number)};
                bool any = false;
                for (const std::string& element : Elements(plugText))
                {
                    HPlug plug;
                    std::string error;
                    if (!PlugOf(element, plug, error)) return error;
                    if (!Unplug(plug)) continue;
                    if (!HSceneFile::setValues(plug, texts, "", error)) return error;
                    any = true;
                }
                return any ? "" : "-";
            };
            variants.push_back({"value", [set, &attribute] { return set(SweepOffValue(attribute)); }, 1e-6});
            if (SweepIsDouble(attribute))
                variants.push_back({"precise", [set, &attribute] { return set(SweepPreciseValue(attribute)); }, 1e-9});
        }
        else if (column == "keyed" && SweepKeyable(attribute))
        {
            const HFnAnimCurve::TangentType type = SweepTangent(index);
            for (const char* variant : {"keys", "tiny", "far"})
            {
                const std::string name = variant;
                if (name == "tiny" && !SweepIsDouble(attribute)) continue;
                if (name == "far" && (!SweepIsDouble(attribute) || attribute.unit != HAttribute::Unit::Distance)) continue;
                variants.push_back({name,
                                    [plugText, &attribute, type, name]
                                    { return Key(plugText, attribute, KeyValues(attribute, name), type, nullptr); },
                                    name == "far" ? 1e-9 : 1e-6});
            }
        }
        else if (column == "driven" && SweepKeyable(attribute))
        {
            const HFnAnimCurve::TangentType type = SweepTangent(index);
            variants.push_back({"driven",
                                [plugText, &attribute, type]
                                {
                                    HPlug driver;
                                    const std::string refused = MakeDriver(driver);
                                    if (!refused.empty()) return refused;
                                    return Key(plugText, attribute, KeyValues(attribute, "keys"), type, &driver);
                                },
                                1e-6});
        }
        else if (column == "connected" && attribute.writable && attribute.connectable)
        {
            const bool colour = attribute.usedAsColor && !attribute.children.empty();
            const bool number = attribute.children.empty() && attribute.kind == HAttribute::Kind::Numeric &&
                                attribute.storable;
            // a node's own message is what it gives, not an input
            const bool message = attribute.kind == HAttribute::Kind::Message && attribute.longName != "message";
            const bool target = attribute.kind == HAttribute::Kind::Geometry && attribute.parent &&
                                attribute.parent->longName == "targetGroup";
            if (target)
                variants.push_back({"connected", [&row] { return AddBlendTarget(row.subject); }, 1e-6});
            if (colour || number || message)
                variants.push_back({"connected",
                                    [plugText, colour, message]() -> std::string
                                    {
                                        HPlug destination;
                                        std::string error;
                                        // a value fed already is freed as a user frees it; a message
                                        // input goes to a free element
                                        if (!message && PlugOf(plugText, destination, error))
                                        {
                                            if (!Unplug(destination)) return "-";
                                        }
                                        else if (!FreePlug(plugText, destination, error))
                                            return error.empty() ? "-" : error;
                                        HPlug source;
                                        if (colour)
                                        {
                                            if (!LoadOnce("sweepTexture", "node fileTexture sweepTexture\nset sweepTexture.fileTextureName \"" +
                                                                      std::string(SORN_TEST_DATA) + "/image.bmp\"\n",
                                                                  error) ||
                                                !SweepScene().plugFromText("sweepTexture.outColor", source, error))
                                                return error;
                                        }
                                        else if (message)
                                        {
                                            if (!LoadOnce("|sweepOther", "node transform sweepOther\n", error) ||
                                                !SweepScene().plugFromText("|sweepOther.message", source, error))
                                                return error;
                                        }
                                        else
                                        {
                                            const std::string refused = MakeDriver(source);
                                            if (!refused.empty()) return refused;
                                        }
                                        return SweepScene().connect(source, destination, error) ? "" : error;
                                    },
                                    1e-6});
        }
        return variants;
    }

    // Runs a cell's variants: the first that fails gives the cell its text ("variant: what"); else
    // "named" when one was named, "comes back" when all did, "the host has none" when none could be made.
    std::string Cell(const SweepRow& row, const SweepLeaf& leaf, std::size_t index, const std::string& column)
    {
        const std::vector<SweepVariant> variants = Variants(row, leaf, index, column);
        bool named = false;
        bool made = false;
        for (const SweepVariant& variant : variants)
        {
            const Run run = Trips(row.context, variant.make);
            if (run.failure == "-") continue;
            made = true;
            const std::string verdict = Verdict(run, &Baseline(row), leaf.plug, variant.relative);
            if (verdict == "named")
                named = true;
            else if (verdict != "comes back")
                return variant.name + ": " + verdict;
        }
        if (!made) return "the host has none";
        return named ? "named" : "comes back";
    }

    // The row's scene as built, taken round without a change, once per scene.
    const Run& Baseline(const SweepRow& row)
    {
        auto found = m_baselines.find(row.context);
        if (found == m_baselines.end()) found = m_baselines.emplace(row.context, Trips(row.context, nullptr)).first;
        return found->second;
    }

    // The parameters as the sweep runs them: the defaults, without dialogs.
    static void ResetParameters()
    {
        RyxSornUserParams* params = RyxSornUserParams::Instance();
        params->Reset();
        params->SetBoolParam(RyxSornUserParams::kImportShowUI, false);
        params->SetBoolParam(RyxSornUserParams::kExportShowUI, false);
    }

    // A scene a setting is tried on: a row's scene with one change (none for the scene as built).
    struct PoolScene
    {
        std::string name;
        std::string context;
        std::function<std::string()> change;
    };

    // Each row's scene as built (once per scene), then for each column and way the row's scene with
    // that way on every leaf it applies to (each leaf keyed with its own tangent type); the transform
    // above a shape counts once, as "transform".
    std::vector<PoolScene> Pool(const std::vector<SweepRow>& rows)
    {
        std::vector<PoolScene> pool;
        std::set<std::string> contexts;
        for (const SweepRow& row : rows)
        {
            if (contexts.insert(row.context).second) pool.push_back({row.name + " as built", row.context, nullptr});
            if (row.name.starts_with("transform above ")) continue;
            for (const char* column : kSweepColumns)
            {
                std::map<std::string, std::vector<std::function<std::string()>>> ways;
                std::vector<std::string> order;
                for (std::size_t i = 0; i < row.leaves.size(); ++i)
                    for (const SweepVariant& variant : Variants(row, row.leaves[i], i, column))
                    {
                        if (!ways.count(variant.name)) order.push_back(variant.name);
                        ways[variant.name].push_back(variant.make);
                    }
                for (const std::string& way : order)
                    pool.push_back({row.name + ", every leaf " + column + " (" + way + ")", row.context,
                                    [changes = ways[way]]() -> std::string
                                    {
                                        for (const auto& change : changes)
                                        {
                                            const std::string refused = change();
                                            // a leaf the scene cannot take this way (connected already) is left out
                                            if (!refused.empty() && refused != "-") return refused;
                                        }
                                        return "";
                                    }});
            }
        }
        return pool;
    }

    std::map<std::string, Run> m_baselines;
    std::string m_details; // every unnamed difference of the last verdict, one a line
};

namespace
{
// A setting of the plug-in at a value other than its default, how a user sets it, and what the user
// does on the scene with it (none for most).
struct SweepSetting
{
    std::string name;
    std::function<void()> apply;
    std::function<void()> prepare;
    bool mergeOnly = false; // a mode of the import's merge: it acts on a scene that holds the file's nodes
    // a difference it asks for
    std::function<bool(const SweepCapture&, const SweepDifference&)> asks;
};

// What a setting asks the round trip to change: nulls that deform come back as joints; without bind
// poses written, no bind pose comes back.
bool SweepJointMade(const SweepCapture&, const SweepDifference& difference)
{
    return difference.text.find("|node: \"transform\" came back \"joint\"") != std::string::npos;
}
bool SweepPoseLeftOut(const SweepCapture& before, const SweepDifference& difference)
{
    return before.nodes[difference.node].kind == "pose" || difference.key.ends_with("|sources of bindPose");
}
const std::pair<const char*, bool (*)(const SweepCapture&, const SweepDifference&)> kSweepAsked[] = {
    {"RYXImportConvertDeformingNullsToJoint", SweepJointMade}, {"kExportBindPose", SweepPoseLeftOut}};

// Settings of one side that a setting of the other side undoes, as a user pairs them: a master scale
// with its inverse, pivots written as nulls with the nulls merged back into pivots, hard edges split
// into vertices of their own with the vertices merged back.
const std::pair<const char*, const char*> kSweepPartners[] = {{"kExportMasterScale", "kImportMasterScale"},
                                                              {"kExportPivotToNull", "kImportNullsToPivot"},
                                                              {"kExportHardEdges", "kImportHardEdges"}};

// Adds to a setting that changed the parameter at index the other parameter of its pair: a boolean
// at the same value, a number at its inverse.
void SweepAddPartner(SweepSetting& setting, uint32_t index)
{
    RyxSornUserParams* params = RyxSornUserParams::Instance();
    const std::string name = params->Entry(index)->mName.ToChars();
    for (const auto& [one, other] : kSweepPartners)
        for (uint32_t k = 0; k < uint32_t(params->GetNbParameters()); ++k)
        {
            const std::string partner = params->Entry(k)->mName.ToChars();
            if (!((name == one && partner == other) || (name == other && partner == one))) continue;
            const bool flag = params->Entry(k)->mType == ryxsdk_600::YRyxUserParamEntry::eBool;
            const bool on = params->GetBoolParam(index);
            const double value = flag ? 0.0 : 1.0 / params->GetDoubleParam(index);
            setting.name += " with " + partner + " " + (flag ? (on ? "true" : "false") : SweepExact(value));
            setting.apply = [apply = setting.apply, k, flag, on, value]
            {
                apply();
                if (flag)
                    RyxSornUserParams::Instance()->SetBoolParam(k, on);
                else
                    RyxSornUserParams::Instance()->SetDoubleParam(k, value);
            };
        }
}

// The selection a setting of the selection exports: every hierarchy node, as a user selects the
// whole scene (the setting exports exactly the selected nodes, not what stands below them).
void SweepSelectAll()
{
    std::vector<HNodePath> open;
    for (std::uint64_t top : SweepScene().topChildren())
        open.push_back({top});
    while (!open.empty())
    {
        const HNodePath path = open.back();
        open.pop_back();
        HSelectionItem item;
        item.node = path.back();
        item.path = path;
        SweepScene().select(item);
        for (std::uint64_t child : SweepScene().children(path.back()))
        {
            HNodePath below = path;
            below.push_back(child);
            open.push_back(below);
        }
    }
}

// Every parameter's value as text, and the import mode.
std::vector<std::string> SweepParameters()
{
    RyxSornUserParams* params = RyxSornUserParams::Instance();
    std::vector<std::string> values;
    for (uint32_t i = 0; i < uint32_t(params->GetNbParameters()); ++i)
        values.push_back(params->Entry(i)->mValue.ToChars());
    values.push_back(std::to_string(int(params->GetImportType())));
    return values;
}

// The settings: every command of the plug-in whose usage takes "-v" (the option commands), at each
// value the usage offers that changes a parameter from the sweep's own (reset gives them), then every
// parameter no command reaches, its boolean turned over or its number doubled (0 made 1). A value the
// usage calls "float" is tried as 24.
std::vector<SweepSetting> SweepSettingsOf(const std::function<bool(const std::string&, std::string&)>& run,
                                          const std::function<void()>& reset)
{
    std::vector<SweepSetting> settings;
    RyxSornUserParams* params = RyxSornUserParams::Instance();
    std::set<std::size_t> reached;
    for (int i = 0; i < RyxSornPlugin::kCommandCount; ++i)
    {
        const std::string command = RyxSornPlugin::CommandName(i);
        std::string usage;
        run(command + " -v", usage);
        for (const std::string& value : SweepUsageValues(usage, command))
        {
            reset();
            const std::vector<std::string> before = SweepParameters();
            std::string ignored;
            if (!run(command + " -v " + value, ignored)) continue;
            const std::vector<std::string> after = SweepParameters();
            if (after == before) continue;
            for (std::size_t k = 0; k < after.size(); ++k)
                if (after[k] != before[k]) reached.insert(k);
            const std::string text = command + " -v " + value;
            settings.push_back({text, [run, text] { std::string ignored; run(text, ignored); }, nullptr,
                                after.back() != before.back(), nullptr});
            for (const auto& [asking, asked] : kSweepAsked)
                if (command == asking) settings.back().asks = asked;
            for (std::size_t k = 0; k + 1 < after.size(); ++k)
                if (after[k] != before[k]) SweepAddPartner(settings.back(), uint32_t(k));
        }
    }
    reset();
    for (uint32_t i = 0; i < uint32_t(params->GetNbParameters()); ++i)
    {
        const ryxsdk_600::YRyxUserParamEntry* entry = params->Entry(i);
        if (reached.count(i) || entry->mType == ryxsdk_600::YRyxUserParamEntry::eString) continue;
        const std::string name = entry->mName.ToChars();
        const bool flag = entry->mType == ryxsdk_600::YRyxUserParamEntry::eBool;
        const double value = flag ? (params->GetBoolParam(i) ? 0.0 : 1.0)
                                  : params->GetDoubleParam(i) == 0.0 ? 1.0 : 2.0 * params->GetDoubleParam(i);
        auto text = [flag](double number) { return flag ? std::string(number != 0.0 ? "true" : "false") : SweepExact(number); };
        auto set = [flag](uint32_t index, double number)
        {
            if (flag)
                RyxSornUserParams::Instance()->SetBoolParam(index, number != 0.0);
            else
                RyxSornUserParams::Instance()->SetDoubleParam(index, number);
        };
        SweepSetting setting{name + " " + text(value), [set, i, value] { set(i, value); }, nullptr, false, nullptr};
        for (const auto& [asking, asked] : kSweepAsked)
            if (name == asking) setting.asks = asked;
        set(i, value);
        SweepAddPartner(setting, i);
        reset();
        if (name == "kExportSelectionOnly")
        {
            setting.name += ", every node selected";
            setting.prepare = SweepSelectAll;
        }
        settings.push_back(setting);
    }
    reset();
    return settings;
}
} // namespace

// Every kind, attribute and way of setting it: each cell comes back or is named.
TEST_F(RyxSornRoundTripSweep, KindsAndAttributes)
{
    SweepTable table("Plug-in round trip: kind x attribute", "kind.attribute");
    table.Columns({std::begin(kSweepColumns), std::end(kSweepColumns)});
    table.Holding({"comes back", "named"});
    table.NotApplicable({"the host has none"});
    std::vector<SweepRow> rows = SweepKindRows([this] { NewSession(); });
    SweepTable nodes("Plug-in round trip: each kind's scene as built, and its node alone", "kind");
    nodes.Columns({"as built", "alone"});
    nodes.Holding({"comes back", "named"});
    std::set<std::string> reserved;
    for (std::size_t r = 0; r < rows.size(); ++r)
    {
        // without the whole sweep: one row in five, and in it the first leaf of one column, the
        // columns in turn
        if (!SweepTable::Full() && r % 5 != 3) continue;
        const SweepRow row = rows[r];
        const Run& baseline = Baseline(row);
        // an attribute the import gives its own nodes is one a user's node may hold too: it joins the
        // rows as a user attribute of a transform
        for (const HAttributePtr& added : baseline.added)
        {
            if (!added->children.empty() || !reserved.insert(added->longName).second) continue;
            const std::string context = std::string(kSweepPlayback) + "node transform sweepSubject\nattr |sweepSubject " +
                                        added->longName + " " + HSceneFile::attributeType(*added) + " -keyable\n";
            NewSession();
            std::string error;
            std::vector<SweepLeaf> leaves;
            if (HSceneFile::load(context, error))
                if (const HSceneNode* node = SweepScene().node(SweepScene().nodes().back()))
                    leaves = SweepLeaves(node->dynamicAttributes);
            rows.push_back({"transform (user attribute " + added->longName + ", as the import names one)", context,
                            "|sweepSubject", leaves, ""});
        }
        // as built, every value comes back to the precision it has
        const std::string asBuilt = Verdict(baseline, nullptr, "", 1e-9);
        nodes.Set(row.name, "as built", asBuilt);
        EXPECT_TRUE(nodes.Passes(asBuilt)) << row.name << ": " << asBuilt << m_details;
        if (!row.alone.empty())
        {
            // a node of the kind by itself: assigned to nothing, connected to nothing
            const std::string alone = Verdict(Trips(row.alone, nullptr), nullptr, "", 1e-9);
            nodes.Set(row.name, "alone", alone);
            EXPECT_TRUE(nodes.Passes(alone)) << row.name << " alone: " << alone << m_details;
        }
        const std::string sliced = kSweepColumns[(r / 5) % std::size(kSweepColumns)];
        bool taken = false;
        for (std::size_t i = 0; i < row.leaves.size(); ++i)
            for (const char* column : kSweepColumns)
            {
                if (!SweepTable::Full() && (taken || column != sliced || Variants(row, row.leaves[i], i, column).empty()))
                    continue;
                taken = true;
                const std::string text = Cell(row, row.leaves[i], i, column);
                table.Set(row.name + "." + row.leaves[i].plug, column, text);
                EXPECT_TRUE(table.Passes(text)) << row.name << "." << row.leaves[i].plug << " " << column << ": " << text
                                                << m_details;
            }
    }
}

// Every setting at its other value, on the first scene where it makes a difference to what comes
// back (taken into a new session; for a setting of the import's merge, or one that changes nothing
// there, merged back into the scene as built): each comes back, or is named.
TEST_F(RyxSornRoundTripSweep, Settings)
{
    SweepTable table("Plug-in round trip: settings", "setting, on the first scene where it makes a difference");
    table.Columns({"round trip"});
    table.Holding({"comes back", "named"});
    table.NotApplicable({"makes no difference"});
    const std::vector<SweepRow> rows = SweepKindRows([this] { NewSession(); });
    const std::vector<PoolScene> pool = Pool(rows);
    const std::vector<SweepSetting> settings = SweepSettingsOf(
        [this](const std::string& text, std::string& errors)
        {
            const bool ok = RunCommand(text);
            errors = m_errors;
            host().ui().clear();
            return ok;
        },
        ResetParameters);
    ASSERT_FALSE(settings.empty());
    std::map<std::pair<std::size_t, bool>, Run> defaults;
    for (std::size_t s = 0; s < settings.size(); ++s)
    {
        // without the whole sweep: a few settings, on the first scene
        if (!SweepTable::Full() && s % 15 != 0) continue;
        const SweepSetting& setting = settings[s];
        const std::size_t tried = SweepTable::Full() ? pool.size() : 1;
        std::string scene = "makes no difference";
        std::string verdict = "makes no difference";
        for (bool mergeBack : {false, true})
        {
            if (setting.mergeOnly && !mergeBack) continue;
            // a setting of the export writes the same file whichever way it is read back
            if (mergeBack && setting.name.find("Export") != std::string::npos) continue;
            for (std::size_t p = 0; p < tried && scene == "makes no difference"; ++p)
            {
                const std::function<std::string()> change = [&setting, &pool, p]() -> std::string
                {
                    const std::string refused = pool[p].change ? pool[p].change() : "";
                    if (refused.empty() && setting.prepare) setting.prepare();
                    return refused;
                };
                ResetParameters();
                auto found = defaults.find({p, mergeBack});
                if (found == defaults.end())
                    found = defaults.emplace(std::make_pair(p, mergeBack), Trips(pool[p].context, pool[p].change, 1, mergeBack)).first;
                setting.apply();
                const Run once = Trips(pool[p].context, change, 1, mergeBack);
                ResetParameters();
                const Run& usual = found->second;
                // a difference in what comes back, or in what the setting asks to come back
                const bool differs =
                    once.failure != usual.failure ||
                    (once.failure.empty() && (!SweepCompare(usual.first, once.first, 1e-9).empty() ||
                                              !SweepCompare(once.first, usual.first, 1e-9).empty() ||
                                              !SweepCompare(usual.Expected(), once.Expected(), 1e-9).empty()));
                if (!differs) continue;
                scene = pool[p].name + (mergeBack ? ", merged back" : "");
                const Run before = Trips(pool[p].context, pool[p].change, 2, mergeBack);
                setting.apply();
                const Run run = Trips(pool[p].context, change, 2, mergeBack, setting.prepare);
                ResetParameters();
                verdict = Verdict(run, &before, "", 1e-6, setting.asks);
            }
            if (scene != "makes no difference") break;
        }
        table.Set(setting.name + (scene == verdict ? "" : ", on " + scene), "round trip", verdict);
        EXPECT_TRUE(table.Passes(verdict)) << setting.name << " on " << scene << ": " << verdict << m_details;
    }
}

namespace
{
// A transform keyed on translateX at 0.5, 1 and 2 s (linear), with the playback range over them in
// the time unit given.
std::string SweepUnitScene(int distance, int angle, int time)
{
    const double perSecond = HTime::perSecond(static_cast<HTime::Unit>(time));
    return "units -distance " + std::to_string(distance) + " -angle " + std::to_string(angle) + " -time " +
           std::to_string(time) + "\nplayback 0 " + SweepExact(2.0 * perSecond) +
           "\ncurrentTime 0\nnode transform sweepSubject\nnode locator sweepSubjectShape -parent |sweepSubject\n"
           "curve sweepSubjectCurve -type 1\nkey sweepSubjectCurve 0.5 0 -in 2 -out 2\n"
           "key sweepSubjectCurve 1 2.5 -in 2 -out 2\nkey sweepSubjectCurve 2 1 -in 2 -out 2\n"
           "connect sweepSubjectCurve.output |sweepSubject.translateX\n";
}

// Node names as the host allows them (hscene.h): letters, digits, "_" and namespaces.
std::string SweepNameOfLength(std::size_t length)
{
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    std::string name;
    for (std::size_t i = 0; i < length; ++i)
        name += letters[i % letters.size()];
    return name;
}
} // namespace

// The scene's own settings and its names: each unit of time, distance and angle the host has;
// pairs of names that differ only in case, at lengths about the file's own limits; names in
// namespaces; and names that hold what the export adds to names to make them unique (found by
// exporting names that clash). Each comes back, or is named.
TEST_F(RyxSornRoundTripSweep, UnitsAndNames)
{
    SweepTable table("Plug-in round trip: units and names", "scene");
    table.Columns({"round trip"});
    table.Holding({"comes back", "named"});
    std::vector<std::pair<std::string, std::string>> scenes;
    for (int time = HTime::kInvalid + 1; time < HTime::kLast; ++time)
        scenes.emplace_back("time unit " + std::to_string(time) + " (" + SweepExact(HTime::perSecond(HTime::Unit(time))) +
                                " per second)",
                            SweepUnitScene(HDistance::kCentimeters, HAngle::kDegrees, time));
    for (int distance = HDistance::kInvalid + 1; distance < HDistance::kLast; ++distance)
        scenes.emplace_back("distance unit " + std::to_string(distance) + " (" +
                                SweepExact(HDistance::centimetres(HDistance::Unit(distance))) + " cm)",
                            SweepUnitScene(distance, HAngle::kDegrees, HTime::kFilm));
    for (int angle = HAngle::kInvalid + 1; angle < HAngle::kLast; ++angle)
        scenes.emplace_back("angle unit " + std::to_string(angle), SweepUnitScene(HDistance::kCentimeters, angle, HTime::kFilm));
    // names that differ in the case of their last letter only, at lengths about any limit a name has
    for (std::size_t length : {2u, 16u, 24u, 25u, 26u, 29u, 32u, 40u, 64u})
    {
        std::string upper = SweepNameOfLength(length);
        upper.back() = char(std::toupper(static_cast<unsigned char>(upper.back())));
        scenes.emplace_back("names \"" + SweepNameOfLength(length) + "\" and \"" + upper + "\"",
                            std::string(kSweepPlayback) + "node transform " + SweepNameOfLength(length) +
                                "\nnode transform " + upper + "\n");
    }
    scenes.emplace_back("names in namespaces",
                        std::string(kSweepPlayback) + "node transform rig:door\nnode transform rig:arm:door\nnode transform door\n");
    // the names the export makes when names clash, found in the file it writes
    const std::string clashes = std::string(kSweepPlayback) +
                                "node transform left\nnode transform door -parent |left\nnode transform right\n"
                                "node transform door -parent |right\nnode transform Scene\n"
                                "node transform " + SweepNameOfLength(29) + "\nnode transform " +
                                SweepNameOfLength(28) + "C\n";
    Build(clashes);
    ASSERT_TRUE(ExportTo(Path("clashes.ryx"))) << m_errors;
    std::set<std::string> hostNames;
    for (std::uint64_t serial : SweepScene().nodes())
        if (const HSceneNode* node = SweepScene().node(serial)) hostNames.insert(node->name);
    std::set<std::string> made;
    {
        RyxSornReadBack read(Path("clashes.ryx"));
        ASSERT_NE(read.GetScene(), nullptr);
        std::vector<ryxsdk_600::YRyxNode*> open = {read.GetScene()->GetRootNode()};
        while (!open.empty())
        {
            ryxsdk_600::YRyxNode* node = open.back();
            open.pop_back();
            for (int i = 0; i < node->GetChildCount(); ++i)
                open.push_back(node->GetChild(i));
            std::string name = node->GetName();
            if (name.find("::") != std::string::npos) name = name.substr(name.find("::") + 2);
            if (node != read.GetScene()->GetRootNode() && !hostNames.count(name)) made.insert(name);
        }
    }
    EXPECT_FALSE(made.empty()) << "the export made no name of its own for names that clash";
    for (const std::string& name : made)
        scenes.emplace_back("names \"" + name + "\" and \"" + name + "_2\" (as the export makes names)",
                            std::string(kSweepPlayback) + "node transform " + name + "\nnode transform " + name + "_2\n");
    std::size_t index = 0;
    for (const auto& [name, context] : scenes)
    {
        if (!SweepTable::Full() && index++ % 4 != 0) continue;
        const Run run = Trips(context, nullptr);
        const std::string verdict = Verdict(run, nullptr, "", 1e-6);
        table.Set(name, "round trip", verdict);
        EXPECT_TRUE(table.Passes(verdict)) << name << ": " << verdict << m_details;
    }
}
