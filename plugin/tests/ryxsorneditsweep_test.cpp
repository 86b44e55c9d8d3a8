// The host's edits between trips, swept as animators work, with each build of the plug-in loaded into
// the host as sorn loads it (the host at the build's API version): each command of the host's table
// that changes a scene (and the host's own ways to rename, key, change the time unit, add a user
// attribute and instance a node, which its table holds no command for) on each scene of the
// round-trip pool, applied after the plug-in's import of the scene's file, or after that and the
// host's save and reopen; exported again, read back whole (io/tests/yryxoutcome.h) and held against
// the same edit made on the scene as built and exported directly. A difference passes only where a
// message of the trip (the exports', the import's) names it. After a save and reopen the export gives
// what it gives right after the import, and says the same; no export may change the session's scene;
// an edit of no set leaves every node it keeps in the sets that held it; and the file exported again
// imports into a fresh session as the direct one does, bringing back the characters the host held as
// it exported but for what a message names. Each cell runs in a child process. RYX_SWEEP_FULL=1 runs
// every cell, RYX_SWEEP_TABLES=1 prints the table; without them a slice runs. RYX_EDIT_CELL=TEXT runs
// the cells whose "ryxsornBUILD · scene / edit" holds the text, and RYX_EDIT_DEBUG=1 prints each
// cell's messages and differences.
#include "plugin/tests/ryxsornsweep.h"
#include "plugin/tests/yryxsweep.h"

#include "character/yryxcharacter.h"
#include "foundation/tests/sweeptable.h"
#include "sornapi/hbuiltins.h"
#include "sornapi/hfnanimcurve.h"
#include "sornapi/hpluginloader.h"
#include "sornapi/hscenefile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// A scene of the sweep's own beside the pool: a keyed lamp whose mesh has a material, and a child
// transform holding a light; a host saves the lamp's children by name, which puts the child transform
// before the mesh an import named "mesh1".
const char kHostEditLamp[] = "units -time 8\nplayback 1 30\n"
                             "node transform lamp\nnode mesh lampShape -parent |lamp\n"
                             "mesh |lamp|lampShape -points 0 0 0 1 0 0 1 1 0 0 1 0 -polygons 4 0 1 2 3\n"
                             "node transform lampGlow -parent |lamp\nnode pointLight lampGlowShape -parent |lamp|lampGlow\n"
                             "set |lamp|lampGlow.translate 0 2 0\n"
                             "node phong brass\nnode shadingGroup brassSG\nconnect brass.outColor brassSG.surfaceShader\n"
                             "member brassSG |lamp|lampShape\nset brass.color 0.8 0.6 0.2\n"
                             "curve lampX -type 1\nkey lampX 0.5 0\nkey lampX 1 3\nconnect lampX.output |lamp.translateX\n";

// The scenes: the pool's (the host's own scene files a session loads alone) and the lamp.
std::vector<std::pair<std::string, std::string>> HostEditScenes()
{
    std::vector<std::pair<std::string, std::string>> scenes;
    for (const auto& [name, text] : SweepHostSceneFiles())
    {
        HHost::instance().resetSession();
        std::string error;
        if (HSceneFile::load(text, error)) scenes.emplace_back(name, text);
    }
    HHost::instance().resetSession();
    scenes.emplace_back("lamp", kHostEditLamp);
    return scenes;
}

// What an edit aims at, found by rule on the scene as built so that the same edit reaches the same
// nodes after a trip: hierarchy nodes by their paths, which a trip keeps. What is no hierarchy node
// (a shape, a curve, a material, a deformer) is found again in the session the edit runs in, through
// the hierarchy node it serves.
struct HostEditAims
{
    std::string first;     // the first transform or joint, depth first
    std::string top;       // the first transform at the top
    std::string other;     // another transform at the top, or one of first's siblings
    std::string keyed;     // a plug a curve drives ("|group|arm.translateX")
    std::string parent;    // a transform with a transform below it
    std::string shaded;    // the transform of the first mesh or surface
    std::string mesh;      // the transform of the first mesh
    std::string joint;     // the first joint
    std::string influence; // the first joint a skin binds
    std::string camera;    // the transform of the first camera
};

HScene& HostEditScene()
{
    return HHost::instance().scene();
}

const HSceneNode* HostEditNode(const std::string& text)
{
    std::uint64_t serial = 0;
    HNodePath path;
    std::string error;
    return !text.empty() && HostEditScene().resolve(text, serial, path, error) ? HostEditScene().node(serial) : nullptr;
}

// The shape under a transform that is neither a transform nor an intermediate object, of the kind
// (any for kInvalid); its full path, "" when there is none.
std::string HostEditShape(const std::string& transform, HFn::Type kind = HFn::kInvalid)
{
    const HSceneNode* node = HostEditNode(transform);
    if (!node) return "";
    for (std::uint64_t child : node->children)
    {
        const HSceneNode* shape = HostEditScene().node(child);
        if (shape && !shape->isTransform() && !HostEditScene().isIntermediate(*shape) &&
            (kind == HFn::kInvalid ? shape->mesh || shape->surface : shape->hasFn(kind)))
            return transform + "|" + shape->name;
    }
    return "";
}

// The node feeding a plug ("lambert1.color"), by name; "" when nothing does.
std::string HostEditSource(const std::string& plugText)
{
    HPlug plug;
    HPlug source;
    std::string error;
    if (!HostEditScene().plugFromText(plugText, plug, error) || !HostEditScene().sourceOf(plug, source)) return "";
    return HostEditScene().uniqueName(source.node().serial());
}

// The shading group holding the transform's shape (or the transform, which stands for its shapes),
// and the shader feeding it.
std::string HostEditGroup(const std::string& transform)
{
    for (const HSceneNode* held : {HostEditNode(HostEditShape(transform)), HostEditNode(transform)})
        for (std::uint64_t set : held ? HostEditScene().setsHolding(held->serial) : std::vector<std::uint64_t>())
            if (const HSceneNode* group = HostEditScene().node(set); group && group->kind == HFn::kShadingGroup)
                return HostEditScene().uniqueName(set);
    return "";
}
std::string HostEditShader(const std::string& transform)
{
    const std::string group = HostEditGroup(transform);
    return group.empty() ? "" : HostEditSource(group + ".surfaceShader");
}

// The node of the kind first in name order (a trip keeps their names, not their order).
std::string HostEditFirstOf(HFn::Type kind)
{
    std::string first;
    for (std::uint64_t serial : HostEditScene().nodes())
        if (const HSceneNode* node = HostEditScene().node(serial); node && !node->isDefault && node->hasFn(kind))
            if (const std::string name = HostEditScene().uniqueName(serial); first.empty() || name < first) first = name;
    return first;
}

// The skin cluster that binds the joint, by name.
std::string HostEditSkinOf(const std::string& joint)
{
    const HSceneNode* bound = HostEditNode(joint);
    if (!bound) return "";
    for (std::uint64_t serial : HostEditScene().nodes())
    {
        const HSceneNode* node = HostEditScene().node(serial);
        if (!node || !node->hasFn(HFn::kSkinCluster)) continue;
        for (const auto& [key, link] : node->sources)
            if (link.node == bound->serial && !link.ownSteps.empty() && link.ownSteps.front().attribute->longName == "influence")
                return HostEditScene().uniqueName(serial);
    }
    return "";
}

HostEditAims HostEditFind()
{
    HostEditAims aims;
    HScene& scene = HostEditScene();
    const std::vector<std::string> order = RoundTripTransformOrder();
    for (const std::string& path : order)
    {
        const HSceneNode* node = HostEditNode(path);
        if (!node) continue;
        const bool atTop = path.find('|', 1) == std::string::npos;
        if (aims.first.empty()) aims.first = path;
        if (atTop && aims.top.empty()) aims.top = path;
        if (aims.joint.empty() && node->kind == HFn::kJoint) aims.joint = path;
        if (aims.influence.empty() && node->kind == HFn::kJoint && !HostEditSkinOf(path).empty()) aims.influence = path;
        if (aims.shaded.empty() && !HostEditShape(path).empty()) aims.shaded = path;
        if (aims.mesh.empty() && !HostEditShape(path, HFn::kMesh).empty()) aims.mesh = path;
        if (aims.camera.empty() && !HostEditShape(path, HFn::kCamera).empty()) aims.camera = path;
        if (aims.parent.empty())
            for (std::uint64_t child : node->children)
                if (scene.node(child) && scene.node(child)->isTransform()) aims.parent = path;
        if (aims.keyed.empty())
            for (const char* attribute : {"translateX", "translateY", "translateZ", "rotateX", "rotateY", "rotateZ"})
                if (aims.keyed.empty() && !HostEditSource(path + "." + attribute).empty()) aims.keyed = path + "." + attribute;
    }
    // another transform: at the top apart from first's, else beside first
    for (const std::string& path : order)
    {
        const bool atTop = path.find('|', 1) == std::string::npos;
        const std::string above = aims.first.substr(0, aims.first.rfind('|'));
        if (path != aims.first && !path.starts_with(aims.first + "|") && !aims.first.starts_with(path + "|") &&
            (atTop || path.substr(0, path.rfind('|')) == above))
        {
            aims.other = path;
            break;
        }
    }
    return aims;
}

// One edit: the steps it takes in the session it runs in, found from the aims; none when the scene
// has nothing it applies to. A step is a command of the host's table, or "scene ..." a statement of
// the host's scene text, or "api rename NODE NAME", "api moveKey CURVE INDEX SECONDS", "api tangents
// CURVE INDEX TYPE" through the host's API.
struct HostEdit
{
    const char* verb;
    const char* form;
    std::function<std::vector<std::string>(const HostEditAims&)> steps;
};

// The sets each node belongs to (shading groups, a deformer's members), by serial: the sets whose
// members that exist are on it.
std::map<std::uint64_t, std::set<std::uint64_t>> HostEditBelongings()
{
    std::map<std::uint64_t, std::set<std::uint64_t>> out;
    for (std::uint64_t serial : HostEditScene().nodes())
        if (const HSceneNode* node = HostEditScene().node(serial); node && node->set)
            for (const HSelectionItem& item : HostEditScene().members(serial, false))
                out[item.node].insert(serial);
    return out;
}

// What a node that the edit kept belonged to and no longer does, when the edit is none that changes
// what belongs to a set; "" when nothing.
std::string HostEditLeft(const std::map<std::uint64_t, std::set<std::uint64_t>>& before)
{
    const std::map<std::uint64_t, std::set<std::uint64_t>> after = HostEditBelongings();
    for (const auto& [serial, sets] : before)
        for (std::uint64_t set : sets)
        {
            const HSceneNode* node = HostEditScene().node(serial);
            const auto now = after.find(serial);
            if (node && HostEditScene().node(set) && (now == after.end() || !now->second.count(set)))
                return "the edit took " + HostEditScene().uniqueName(serial) + " out of " + HostEditScene().uniqueName(set);
        }
    return "";
}

// A capture as the sweep compares it: a pose's members in name order (a pose is a set: which member
// comes first means nothing to a user), a blend shape's channels by their targets (the import names a
// deformer after its base with "_BlendShaper" added, so a trip renames them, as the README says), and
// a pose without the number the host gave the skin it is named after (a trip's import has numbered
// skins of its own).
ryxoutcome::RoadCapture HostEditNormalized(const ryxoutcome::RoadCapture& capture)
{
    ryxoutcome::RoadCapture out;
    for (const auto& [name, kept] : capture)
    {
        std::string key = name;
        ryxoutcome::RoadEntry entry = kept;
        // a blend shape's channel ("curve Take 001 :: faceBlend.smile") by its target alone
        if (const std::size_t channel = key.find(" :: "), dot = key.rfind('.');
            channel != std::string::npos && dot != std::string::npos && dot > channel)
            key.replace(channel + 4, dot - channel - 4, "(deformer)");
        // a pose the export names after a skin, by the skin's name without the number the host gave it
        if (key.starts_with("|pose "))
            while (std::isdigit(static_cast<unsigned char>(key.back())))
                key.pop_back();
        std::istringstream words(entry.text);
        std::string kind;
        std::vector<std::pair<std::string, std::vector<double>>> members;
        if (entry.aspect == "pose" && words >> kind)
        {
            for (std::string member; words >> member;)
            {
                const std::size_t from = members.size() * 16;
                members.emplace_back(member, std::vector<double>());
                if (entry.numbers.size() >= from + 16)
                    members.back().second.assign(entry.numbers.begin() + std::ptrdiff_t(from),
                                                 entry.numbers.begin() + std::ptrdiff_t(from + 16));
            }
            std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            entry.text = kind;
            entry.numbers.clear();
            for (const auto& [member, matrix] : members)
            {
                entry.text += " " + member;
                entry.numbers.insert(entry.numbers.end(), matrix.begin(), matrix.end());
            }
        }
        out[key] = std::move(entry);
    }
    return out;
}

// The solver's characters as the host holds them: each one's name, whether it is characterized, and
// its links by body part, to the node's path with the offsets (translation, rotation, scaling).
struct HostEditCharacter
{
    std::string name;
    bool characterized = false;
    std::map<std::pair<int, int>, std::pair<std::string, std::vector<double>>> links;
};

std::vector<HostEditCharacter> HostEditCharacterList()
{
    std::vector<HostEditCharacter> out;
    for (const HSolverCharacter& character : HostEditScene().characters())
    {
        HostEditCharacter& made = out.emplace_back();
        made.name = character.name;
        made.characterized = character.characterized;
        for (const auto& [part, link] : character.links)
        {
            const std::vector<HNodePath> paths = HostEditScene().pathsTo(link.node);
            auto& [node, offsets] = made.links[part];
            node = paths.empty() ? "nothing" : HostEditScene().fullPathName(paths.front());
            for (const HVector& v : {link.translate, link.rotate, link.scale})
                offsets.insert(offsets.end(), {v.x, v.y, v.z});
        }
    }
    return out;
}

std::string HostEditCharacters()
{
    std::string text;
    for (const HostEditCharacter& character : HostEditCharacterList())
    {
        text += character.name + (character.characterized ? " (characterized):" : ":");
        for (const auto& [part, link] : character.links)
        {
            text += " " + std::to_string(part.first) + "/" + std::to_string(part.second) + " " + link.first;
            for (std::size_t i = 0; i < link.second.size(); ++i)
                text += (i % 3 ? "," : " ") + SweepNumber(link.second[i]);
        }
        text += "; ";
    }
    return text;
}

// What of the characters the host held as it exported did not come back through the file into a new
// session: "" when all did, "named" when only offsets a line of the messages names for the character
// did not, else the first difference. A character
// comes back named as the file names it (the kind prefix "Constraint::" before what follows a first
// "::") and characterized, as the import makes each one: the README says both.
std::string HostEditCharactersLost(const std::vector<HostEditCharacter>& before, const std::vector<HostEditCharacter>& after,
                                   const std::string& messages)
{
    if (before.size() != after.size())
        return std::to_string(before.size()) + " characters came back " + std::to_string(after.size());
    std::string verdict;
    for (std::size_t i = 0; i < before.size(); ++i)
    {
        const HostEditCharacter& was = before[i];
        const HostEditCharacter& now = after[i];
        const std::string named = "character \"" + was.name + "\"";
        if (now.name != ryxsdk_600::YRyxSdkManager::PrefixName("Constraint::", was.name.c_str()).ToChars())
            return named + " came back named \"" + now.name + "\"";
        if (!now.characterized) return named + " came back not characterized";
        bool offsetsNamed = false;
        std::istringstream lines(messages);
        for (std::string line; !offsetsNamed && std::getline(lines, line);)
            offsetsNamed = line.find("\"" + was.name + "\"") != std::string::npos && line.find("offset") != std::string::npos;
        for (const auto& [part, link] : was.links)
        {
            const std::string where = named + ", body part " + std::to_string(part.first) + "/" + std::to_string(part.second);
            const auto found = now.links.find(part);
            if (found == now.links.end()) return where + ": its link to " + link.first + " did not come back";
            if (found->second.first != link.first) return where + ": linked to " + link.first + ", came back to " + found->second.first;
            for (std::size_t k = 0; k < link.second.size(); ++k)
                if (std::fabs(found->second.second[k] - link.second[k]) > 1e-12 * std::max(1.0, std::fabs(link.second[k])))
                {
                    if (!offsetsNamed)
                        return where + ": offset " + std::to_string(k) + " " + SweepNumber(link.second[k]) + " came back " +
                               SweepNumber(found->second.second[k]) + ", and no message says so";
                    verdict = "named";
                }
        }
        if (now.links.size() != was.links.size()) return named + ": came back with links it did not have";
    }
    return verdict;
}

// An image beside the test's files, for the edits that name one.
const char kHostEditImage[] = "editimage.bmp";

// The solver's address of the character's hips (the file's body part 1), as the character bridge
// carries it: its group in the file plus one, and its index there.
std::string HostEditHips()
{
    int group = 0, index = 0;
    ryxsdk_600::YRyxCharacter::GetCharacterGroupIndexByElement(1, &group, &index);
    return " -lti " + std::to_string(group + 1) + " -li " + std::to_string(index);
}

std::string HostEditQuoted(const std::string& text)
{
    return "\"" + text + "\"";
}

const std::vector<HostEdit>& HostEdits()
{
    using Steps = std::vector<std::string>;
    using A = HostEditAims;
    static const std::vector<HostEdit> edits = {
        {"", "none", [](const A&) { return Steps{"objectMoveCommand"}; }},
        {"setAttr", "a transform's value",
         [](const A& a) { return a.first.empty() ? Steps{} : Steps{"setAttr " + a.first + ".translateX 2.5"}; }},
        {"setAttr", "hidden",
         [](const A& a) { return a.first.empty() ? Steps{} : Steps{"setAttr " + a.first + ".visibility 0"}; }},
        {"setAttr", "a keyed value, off its keys",
         [](const A& a) { return a.keyed.empty() ? Steps{} : Steps{"setAttr " + a.keyed + " 1.25"}; }},
        {"setAttr", "a material's colour",
         [](const A& a)
         {
             const std::string shader = HostEditShader(a.shaded);
             return shader.empty() ? Steps{} : Steps{"setAttr " + shader + ".color 0.2 0.4 0.6"};
         }},
        {"setAttr", "a texture's file",
         [](const A&)
         {
             const std::string texture = HostEditFirstOf(HFn::kFileTexture);
             return texture.empty() ? Steps{}
                                    : Steps{"setAttr " + texture + ".fileTextureName -type \"string\" " +
                                            HostEditQuoted(kHostEditImage)};
         }},
        {"delete", "a keyed node",
         [](const A& a) { return a.keyed.empty() ? Steps{} : Steps{"delete " + a.keyed.substr(0, a.keyed.find('.'))}; }},
        {"delete", "a node with children", [](const A& a) { return a.parent.empty() ? Steps{} : Steps{"delete " + a.parent}; }},
        {"delete", "a joint a skin binds", [](const A& a) { return a.influence.empty() ? Steps{} : Steps{"delete " + a.influence}; }},
        {"delete", "a shape's transform", [](const A& a) { return a.shaded.empty() ? Steps{} : Steps{"delete " + a.shaded}; }},
        {"delete", "a material",
         [](const A& a)
         {
             const std::string shader = HostEditShader(a.shaded);
             return shader.empty() ? Steps{} : Steps{"delete " + shader};
         }},
        {"createNode", "a transform at the top",
         [](const A&) { return Steps{"createNode transform -n editTop", "setAttr |editTop.translate 1 2 3"}; }},
        {"createNode", "a transform under a shape's transform",
         [](const A& a)
         {
             return a.shaded.empty() ? Steps{}
                                     : Steps{"createNode transform -n editChild -p " + a.shaded,
                                             "setAttr " + a.shaded + "|editChild.translateY 1"};
         }},
        {"createNode", "a locator", [](const A&) { return Steps{"createNode locator -n editMarkShape"}; }},
        {"createNode", "a joint under a joint",
         [](const A& a)
         {
             return a.joint.empty() ? Steps{}
                                    : Steps{"createNode joint -n editJoint -p " + a.joint,
                                            "setAttr " + a.joint + "|editJoint.translateX 1"};
         }},
        {"shadingNode", "a shader nothing uses", [](const A&) { return Steps{"shadingNode -as phong -n editPhong"}; }},
        {"shadingNode", "a texture on a material",
         [](const A& a)
         {
             const std::string shader = HostEditShader(a.shaded);
             return shader.empty() ? Steps{}
                                   : Steps{"shadingNode -at file -n editFile",
                                           "setAttr editFile.fileTextureName -type \"string\" " + HostEditQuoted(kHostEditImage),
                                           "connectAttr -f editFile.outColor " + shader + ".color"};
         }},
        {"parent", "a shape's transform under another",
         [](const A& a)
         {
             if (a.shaded.empty()) return Steps{};
             return Steps{"createNode transform -n editHolder", "setAttr |editHolder.translateX 2",
                          "parent " + a.shaded + " |editHolder"};
         }},
        {"parent", "a group around the first node",
         [](const A& a)
         {
             return a.top.empty() ? Steps{} : Steps{"createNode transform -n editGroup", "parent " + a.top + " |editGroup"};
         }},
        {"connectAttr", "a value driving another node's",
         [](const A& a)
         {
             return a.first.empty() || a.other.empty() ? Steps{}
                                                       : Steps{"connectAttr -f " + a.first + ".translateX " + a.other + ".translateY"};
         }},
        {"sets", "a new material on a shape",
         [](const A& a)
         {
             const std::string shape = HostEditShape(a.shaded);
             return shape.empty() ? Steps{}
                                  : Steps{"shadingNode -as lambert -n editLambert", "setAttr editLambert.color 0.1 0.7 0.3",
                                          "sets -renderable true -noSurfaceShader true -empty -name editLambertSG",
                                          "connectAttr -f editLambert.outColor editLambertSG.surfaceShader",
                                          "sets -e -forceElement editLambertSG " + shape};
         }},
        {"sets", "a new material on a face",
         [](const A& a)
         {
             const std::string shape = HostEditShape(a.mesh, HFn::kMesh);
             return shape.empty() ? Steps{}
                                  : Steps{"shadingNode -as lambert -n editFace", "setAttr editFace.color 0.9 0.1 0.1",
                                          "sets -renderable true -noSurfaceShader true -empty -name editFaceSG",
                                          "connectAttr -f editFace.outColor editFaceSG.surfaceShader",
                                          "sets -e -forceElement editFaceSG " + shape + ".f[0]"};
         }},
        {"camera", "a camera", [](const A&) { return Steps{"camera -fl 50 -ncp 0.5"}; }},
        {"cameraMakeNode", "an aim for a camera",
         [](const A& a)
         {
             if (a.camera.empty()) return Steps{"camera -fl 50", "cameraMakeNode 2 \"\""};
             return Steps{"select -r " + a.camera, "cameraMakeNode 2 \"\""};
         }},
        {"upAxis", "z up", [](const A&) { return Steps{"upAxis -axis z"}; }},
        {"transformLimits", "limits on a node",
         [](const A& a) { return a.first.empty() ? Steps{} : Steps{"transformLimits -tx -1 4 -etx 1 1 " + a.first}; }},
        {"jointDisplayScale", "joints drawn larger", [](const A&) { return Steps{"jointDisplayScale 2"}; }},
        {"namespace", "a node made in a namespace",
         [](const A&)
         {
             return Steps{"namespace -add editSpace", "namespace -set editSpace", "createNode transform -n editSpaced",
                          "namespace -set \":\""};
         }},
        {"newSkinCluster", "a mesh skinned to a new joint",
         [](const A& a)
         {
             return a.mesh.empty() ? Steps{}
                                   : Steps{"createNode joint -n editBone", "select -r |editBone " + a.mesh,
                                           "newSkinCluster \"-toSelectedBones\""};
         }},
        {"newBindSkin", "a mesh bound rigidly to a new joint",
         [](const A& a)
         {
             return a.mesh.empty() ? Steps{}
                                   : Steps{"createNode joint -n editRigid", "select -r |editRigid " + a.mesh, "newBindSkin \"\""};
         }},
        {"skinPercent", "a point's weight",
         [](const A& a)
         {
             // the first point of the shape the skin feeds (none through another node, a smoother)
             const std::string skin = HostEditSkinOf(a.influence);
             HPlug output;
             std::string error;
             if (skin.empty() || !HostEditScene().plugFromText(skin + ".outputGeometry[0]", output, error)) return Steps{};
             for (const HPlug& fed : HostEditScene().connections(output, false, true))
                 if (const HSceneNode* shape = HostEditScene().node(fed.node().serial()); shape && (shape->mesh || shape->surface))
                 {
                     const std::string path = HostEditScene().fullPathName(HostEditScene().pathsTo(shape->serial).front());
                     return Steps{"skinPercent -tv " + a.influence + " 0.25 " + skin + " " + path + (shape->mesh ? ".vtx[0]" : ".cv[0][0]")};
                 }
             return Steps{};
         }},
        {"cluster", "a cluster on a mesh",
         [](const A& a)
         {
             return a.mesh.empty() ? Steps{} : Steps{"select -r " + a.mesh, "cluster -n editCluster"};
         }},
        {"percent", "a cluster's weight",
         [](const A& a)
         {
             const std::string shape = HostEditShape(a.mesh, HFn::kMesh);
             return shape.empty() ? Steps{}
                                  : Steps{"select -r " + a.mesh, "cluster -n editWeighed", "percent -v 0.5 editWeighed " + shape + ".vtx[0]"};
         }},
        {"file", "a new scene", [](const A&) { return Steps{"file -f -new"}; }},
        {"QELCreateCharacter", "a character", [](const A&) { return Steps{"QELCreateCharacter editCharacter"}; }},
        {"QELSetCharacterNodeLink", "a node linked to a character",
         [](const A& a)
         {
             return a.first.empty() ? Steps{}
                                    : Steps{"QELCreateCharacter editCharacter",
                                            "QELSetCharacterNodeLink -ci 0" + HostEditHips() + " -nn " + a.first};
         }},
        {"QELSetCharacterNodeLinkTRS", "a link's offsets",
         [](const A& a)
         {
             return a.first.empty() ? Steps{}
                                    : Steps{"QELCreateCharacter editCharacter",
                                            "QELSetCharacterNodeLink -ci 0" + HostEditHips() + " -nn " + a.first,
                                            "QELSetCharacterNodeLinkTRS -ci 0" + HostEditHips() + " -t 0 1 0 -r 0 0.5 0"};
         }},
        {"QELCharacterize", "a character characterized",
         [](const A& a)
         {
             return a.first.empty() ? Steps{}
                                    : Steps{"QELCreateCharacter editCharacter",
                                            "QELSetCharacterNodeLink -ci 0" + HostEditHips() + " -nn " + a.first,
                                            "QELCharacterize -ci 0"};
         }},
        {"", "renamed", [](const A& a) { return a.first.empty() ? Steps{} : Steps{"api rename " + a.first + " editRenamed"}; }},
        {"", "a key added",
         [](const A& a)
         {
             const std::string curve = HostEditSource(a.keyed);
             return curve.empty() ? Steps{} : Steps{"scene key " + curve + " 0.75 4"};
         }},
        {"", "a key moved",
         [](const A& a)
         {
             const std::string curve = HostEditSource(a.keyed);
             return curve.empty() ? Steps{} : Steps{"api moveKey " + curve + " 0 0.1"};
         }},
        {"", "tangents changed",
         [](const A& a)
         {
             const std::string curve = HostEditSource(a.keyed);
             return curve.empty() ? Steps{} : Steps{"api tangents " + curve + " 0 5"};
         }},
        {"", "the time unit", [](const A&) { return Steps{"scene units -time 6"}; }},
        {"", "a user attribute",
         [](const A& a)
         {
             return a.first.empty() ? Steps{}
                                    : Steps{"scene attr " + a.first + " editUser double -keyable", "setAttr " + a.first + ".editUser 3.5"};
         }},
        {"", "an instance",
         [](const A& a)
         {
             return a.shaded.empty() ? Steps{}
                                     : Steps{"createNode transform -n editCopy", "setAttr |editCopy.translateZ 3",
                                             "scene instance " + HostEditShape(a.shaded) + " -parent |editCopy"};
         }},
    };
    return edits;
}

// The commands of the host's table that change no scene: the dialogs' controls and the host's
// editors, the questions, and the selection (which only the export of the selection reads, swept
// apart).
const std::set<std::string>& HostEditKeepsScene()
{
    static const std::set<std::string> verbs = {
        // windows, layouts and controls, and the host's editors
        "window", "columnLayout", "rowLayout", "text", "separator", "textScrollList", "radioCollection", "radioButton",
        "checkBox", "floatField", "button", "textField", "showWindow", "deleteUI", "setParent", "confirmDialog",
        "isAttributeEditorVisible", "setAttributeEditorVisible", "setChannelBoxVisible", "openAEWindow", "refreshAE",
        "objectMoveCommand",
        // questions and the session's own settings
        "exists", "commandEcho", "getAttr", "sornListScene", "namespaceInfo", "setDrivenKeyframe", "about", "optionVar",
        // what is selected, and the character solver's questions
        "select", "QELGetCharacterCount", "QELGetCharacterName", "QELGetCharacterNodeLink"};
    return verbs;
}

// When the edit is made: right after the plug-in's import, or after the host has also saved the
// scene and opened it again.
const char* const kHostEditMoments[] = {"after the import", "after a save and reopen"};
} // namespace

class RyxSornHostEditSweep : public RyxSornRoundTripTest
{
protected:
    void SetUp() override
    {
        RyxSornRoundTripTest::SetUp();
        ryxsweep::RegisterFormats();
        std::filesystem::copy_file(std::string(SORN_TEST_DATA) + "/image.bmp", Path(kHostEditImage));
    }
    void TearDown() override
    {
        // the plug-in linked into the test program back in the host, for the fixture to unload
        if (m_loader)
        {
            std::string error;
            m_loader->unload(error);
            m_loader.reset();
            m_modulePath.reset();
            host().setApiVersion(HHost::kApi65);
            EXPECT_TRUE(LoadPluginFrom(Path(""), m_plugin, m_pluginPath));
        }
        RyxSornRoundTripTest::TearDown();
    }

    // The build's module loaded into the host as sorn loads it, the host at the build's API version, with
    // its dialogs off; the plug-in linked into the test program is unloaded first. The scenes' trips and
    // references are the build's own. "" or why it does not load.
    std::string UseBuild(int build)
    {
        if (m_build == build) return "";
        std::string error;
        if (m_loader)
            m_loader->unload(error);
        else
            UnloadPlugin(m_plugin, m_pluginPath);
        m_loader = std::make_unique<HPluginLoader>();
        m_build = build;
        m_references.clear();
        m_trips.clear();
        // its settings and log in the test's folder, which holds a file of the plug-in's name
        if (!m_modulePath)
            m_modulePath = std::make_unique<PluginEnv>("SORN_PLUG_IN_PATH", Path("").substr(0, Path("").size() - 1).c_str());
        host().setApiVersion(build * 10);
        if (!m_loader->load(ryxsweep::PluginBuildOf(build).module, error)) return "ryxsorn" + std::to_string(build) + " does not load: " + error;
        if (!RunCommand("RYXImportShowUI -v false") || !RunCommand("RYXExportShowUI -v false")) return "the dialogs stay on: " + m_errors;
        return "";
    }

    // A fresh session, with the character solver on for the solver's edits (its characters go to the
    // file and come back only while it is on).
    void Fresh()
    {
        NewSession();
        host().setSolver(m_solver);
    }

    // The export's and import's log since the last call, with what the command wrote to the error
    // output; the log is taken away.
    std::string TakeLog()
    {
        const std::string text = Log() + "\n" + m_errors;
        std::filesystem::remove(Path("ryxsornlog.txt"));
        return text;
    }

    // Runs the edit's steps in the session; "" or why a step failed. An edit of no set (a command
    // other than sets, delete and file) leaves every node it keeps in the sets that held it.
    std::string Apply(const HostEdit& edit, const std::vector<std::string>& steps)
    {
        const std::set<std::string> changingSets = {"sets", "delete", "file"};
        const auto belongings = HostEditBelongings();
        // an image named by a relative path is looked for where the host runs
        const std::filesystem::path was = std::filesystem::current_path();
        std::filesystem::current_path(Path(""));
        std::string failure;
        for (const std::string& step : steps)
        {
            std::string error;
            bool ok = true;
            if (step.starts_with("scene "))
                ok = HSceneFile::load(step.substr(6), error);
            else if (step.starts_with("api "))
                ok = ApiStep(step.substr(4), error);
            else
            {
                ok = RunCommand(step);
                error = m_errors;
            }
            if (!ok)
            {
                failure = "\"" + step + "\" fails: " + error.substr(0, 160);
                break;
            }
        }
        std::filesystem::current_path(was);
        if (failure.empty() && !changingSets.count(edit.verb)) failure = HostEditLeft(belongings);
        return failure;
    }

    static bool ApiStep(const std::string& text, std::string& error)
    {
        std::istringstream words(text);
        std::string what, name;
        words >> what >> name;
        const HSceneNode* node = HostEditNode(name);
        if (!node)
        {
            error = "no node " + name;
            return false;
        }
        HStatus status;
        if (what == "rename")
        {
            std::string to;
            words >> to;
            HFnDependencyNode(node->object()).setName(HString(to.c_str()), &status);
        }
        else
        {
            unsigned index = 0;
            double value = 0.0;
            words >> index >> value;
            HFnAnimCurve curve(node->object(), &status);
            if (status && what == "moveKey") status = curve.setTime(index, HTime(value, HTime::kSeconds));
            if (status && what == "tangents")
            {
                status = curve.setInTangentType(index, HFnAnimCurve::TangentType(int(value)));
                if (status) status = curve.setOutTangentType(index, HFnAnimCurve::TangentType(int(value)));
            }
        }
        if (!status) error = what + " " + name + ": " + status.errorString().str();
        return bool(status);
    }

    // Exports the session's scene to the file; "" or why not. The export may not change the scene.
    std::string Export(const std::string& file, std::string& log)
    {
        TakeLog();
        const std::string before = HSceneFile::listing();
        const bool ok = ExportTo(file);
        log = TakeLog();
        if (HSceneFile::listing() != before) return "the export changed the scene";
        return ok ? "" : "export failed: " + m_errors.substr(0, 200);
    }

    // Imports the file into a fresh session; "" or why not; its result in result.
    std::string Import(const std::string& file, std::string& log, std::string* result = nullptr)
    {
        TakeLog();
        Fresh();
        m_err.str("");
        HValue value;
        const bool ok = static_cast<bool>(host().execute("RYXImport -f " + SornQuote(file), false, false, value));
        m_errors = m_err.str();
        log = TakeLog();
        if (result) *result = value.joined();
        return ok ? "" : "import failed: " + m_errors.substr(0, 200);
    }

    // The file read back whole, with the messages that may name what differs.
    ryxoutcome::Outcome Read(const std::string& file, const std::string& messages, const ryxsweep::ReadOutcome* plain)
    {
        const ryxsweep::ReadOutcome read = ryxsweep::ReadWhole(ryxsdk_600::YRyxExporter::eRyxBinary, file, "", plain);
        ryxoutcome::Outcome outcome;
        outcome.scene = HostEditNormalized(read.scene);
        outcome.failed = read.read ? "" : "the file does not read: " + read.why;
        outcome.messages = messages;
        return outcome;
    }

    // The edit on the scene as built, exported directly: the reference of the cells of the scene.
    struct Reference
    {
        std::string failure;
        bool applies = true;
        HostEditAims aims;
        std::string file;
        ryxsweep::ReadOutcome read;
        ryxoutcome::Outcome outcome;
        std::string imported;   // the import's result of the file into a fresh session
        std::string characters; // and the characters it brought
        HTime time;             // the scene's current time as built
    };

    const Reference& ReferenceOf(std::size_t scene, std::size_t edit)
    {
        m_solver = std::string(HostEdits()[edit].verb).starts_with("QEL");
        const auto key = std::make_pair(scene, edit);
        if (const auto found = m_references.find(key); found != m_references.end()) return found->second;
        Reference& made = m_references[key];
        Fresh();
        std::string error;
        if (!HSceneFile::load(m_scenes[scene].second, error))
        {
            made.failure = "the scene does not load: " + error;
            return made;
        }
        made.aims = HostEditFind();
        made.time = HostEditScene().settings().currentTime;
        const std::vector<std::string> steps = HostEdits()[edit].steps(made.aims);
        made.applies = !steps.empty();
        if (!made.applies) return made;
        made.failure = Apply(HostEdits()[edit], steps);
        if (!made.failure.empty())
        {
            made.failure = "on the scene as built, " + made.failure;
            return made;
        }
        made.file = Path("reference" + std::to_string(scene) + "_" + std::to_string(edit) + ".ryx");
        std::string log;
        made.failure = Export(made.file, log);
        if (made.failure == "the export changed the scene") return made;
        // an export refused (a scene emptied has nothing to export): the trip's must be refused alike
        if (!made.failure.empty())
        {
            made.outcome.failed = made.failure;
            made.failure.clear();
            return made;
        }
        made.read = ryxsweep::ReadWhole(ryxsdk_600::YRyxExporter::eRyxBinary, made.file);
        made.outcome = Read(made.file, log, &made.read);
        std::string importLog;
        made.failure = Import(made.file, importLog, &made.imported);
        made.characters = HostEditCharacters();
        return made;
    }

    // The scene as built, exported by the plug-in: the file each cell of the scene imports.
    const std::pair<std::string, std::string>& TripOf(std::size_t scene)
    {
        if (const auto found = m_trips.find(scene); found != m_trips.end()) return found->second;
        auto& trip = m_trips[scene];
        Fresh();
        std::string error;
        if (!HSceneFile::load(m_scenes[scene].second, error)) return trip;
        trip.first = Path("trip" + std::to_string(scene) + ".ryx");
        std::string log;
        const std::string failure = Export(trip.first, log);
        if (!failure.empty()) trip.first = "";
        trip.second = failure.empty() ? log : failure;
        return trip;
    }

    // The scene's file imported into a fresh session, saved and opened again when asked, the edit
    // made and exported again: the outcome (with the messages of the whole trip) in edited, the
    // export's own messages in exportLog and the characters the host held as it exported in characters,
    // its file in file; "" or what failed on the way.
    std::string Edited(std::size_t scene, std::size_t edit, std::size_t moment, const std::string& file,
                       ryxoutcome::Outcome& edited, std::string& exportLog, std::vector<HostEditCharacter>& characters)
    {
        const Reference& reference = ReferenceOf(scene, edit);
        const auto& [tripFile, tripLog] = TripOf(scene);
        if (tripFile.empty()) return "the scene as built does not export: " + tripLog.substr(0, 200);
        std::string importLog;
        std::string failure = Import(tripFile, importLog);
        if (!failure.empty()) return failure;
        if (moment == 1)
        {
            const std::string saved = HSceneFile::listing();
            Fresh();
            std::string error;
            if (!HSceneFile::load(saved, error)) return "the saved scene does not open: " + error;
        }
        // the file keeps no current time (the README says so): the user goes back to the scene's, where
        // the values of what is animated are read
        HostEditScene().settings().currentTime = reference.time;
        failure = Apply(HostEdits()[edit], HostEdits()[edit].steps(reference.aims));
        if (!failure.empty()) return "after the trip, " + failure;
        characters = HostEditCharacterList();
        std::filesystem::remove(file);
        failure = Export(file, exportLog);
        if (failure == "the export changed the scene") return failure;
        const std::string messages = tripLog + "\n" + importLog + "\n" + exportLog;
        if (failure.empty())
            edited = Read(file, messages, &reference.read);
        else
        {
            edited.failed = failure;
            edited.messages = messages;
        }
        return "";
    }

    // One cell: the edit after the trip held against the reference, and after a save and reopen also
    // against the same edit right after the import, which the save and reopen may not change.
    // "same", "named", "-" (the scene has nothing the edit applies to), or what went wrong.
    std::string Cell(int build, std::size_t scene, std::size_t edit, std::size_t moment)
    {
        if (const std::string refused = UseBuild(build); !refused.empty()) return refused;
        const Reference& reference = ReferenceOf(scene, edit);
        if (!reference.failure.empty()) return reference.failure;
        if (!reference.applies) return "-";
        const std::string file = Path("edited.ryx");
        ryxoutcome::Outcome outcome;
        std::string exportLog;
        std::vector<HostEditCharacter> characters;
        const std::string failure = Edited(scene, edit, moment, file, outcome, exportLog, characters);
        if (!failure.empty()) return failure;
        const bool debug = std::getenv("RYX_EDIT_DEBUG") != nullptr;
        const auto show = [&](const std::vector<ryxoutcome::RoadDifference>& differences, const char* against)
        {
            if (!debug) return;
            std::fprintf(stderr, "%s / %s / %s, against %s; messages:\n%s\n", m_scenes[scene].first.c_str(),
                         HostEdits()[edit].form, kHostEditMoments[moment], against, outcome.messages.c_str());
            for (const ryxoutcome::RoadDifference& difference : differences)
                std::fprintf(stderr, "  %s\n", difference.text.c_str());
        };
        if (moment == 1)
        {
            // the same scene saved and opened again exports the same file, and says the same of it
            const std::string imported = Path("imported.ryx");
            ryxoutcome::Outcome before;
            std::string beforeLog;
            std::vector<HostEditCharacter> held;
            if (Edited(scene, edit, 0, imported, before, beforeLog, held).empty())
            {
                before.messages = beforeLog;
                ryxoutcome::Outcome after = outcome;
                after.messages = exportLog;
                ryxoutcome::OutcomeOptions same;
                same.replace = {{file, imported}};
                const std::vector<ryxoutcome::RoadDifference> differences = ryxoutcome::OutcomeCompare(before, after, same);
                show(differences, "the edit right after the import");
                if (!differences.empty())
                    return "the save and reopen changes the export: " + differences.front().text +
                           (differences.size() > 1 ? " (+" + std::to_string(differences.size() - 1) + " more)" : "");
            }
        }
        // the trip renames what the file keeps no name for (a shading group, a curve): the messages
        // name those otherwise, and the scene read back is what they are held to
        ryxoutcome::OutcomeOptions options;
        options.replace = {{file, reference.file}};
        options.passOver = {"message"};
        const std::vector<ryxoutcome::RoadDifference> differences = ryxoutcome::OutcomeCompare(reference.outcome, outcome, options);
        show(differences, "the reference");
        std::string verdict = ryxoutcome::OutcomeVerdict(differences, outcome);
        if (verdict != "same" && verdict != "named") return verdict;
        // exported again, the file imports into a fresh session as the direct one does
        if (outcome.failed.empty())
        {
            std::string result, log;
            const std::string imported = Import(file, log, &result);
            if (!imported.empty()) return imported;
            if (result != reference.imported)
                return "imports with \"" + result.substr(0, 80) + "\" where the direct file gives \"" + reference.imported.substr(0, 80) + "\"";
            const std::string back = HostEditCharacters();
            if (debug) std::fprintf(stderr, "characters: \"%s\", directly \"%s\"\n", back.c_str(), reference.characters.c_str());
            if (back != reference.characters)
                return "the characters came back \"" + back.substr(0, 120) + "\" where the direct file gives \"" +
                       reference.characters.substr(0, 120) + "\"";
            // and brings back the characters the host held as it exported, but for what a message names
            const std::string lost = HostEditCharactersLost(characters, HostEditCharacterList(), outcome.messages);
            if (lost == "named")
                verdict = "named";
            else if (!lost.empty())
                return lost;
        }
        return verdict;
    }

    std::vector<std::pair<std::string, std::string>> m_scenes;
    bool m_solver = false;
    int m_build = 0; // the build whose module is loaded, 0 for the plug-in linked into the test program
    std::unique_ptr<HPluginLoader> m_loader;
    std::unique_ptr<PluginEnv> m_modulePath;
    std::map<std::pair<std::size_t, std::size_t>, Reference> m_references;
    std::map<std::size_t, std::pair<std::string, std::string>> m_trips;
};

// Every command of the host's table either edits a scene (a row of the sweep) or is known to change
// none: a command added to the table joins the sweep or says why not.
TEST_F(RyxSornHostEditSweep, EveryCommandOfTheTableIsSwept)
{
    std::set<std::string> swept;
    for (const HostEdit& edit : HostEdits())
        if (*edit.verb) swept.insert(edit.verb);
    for (const std::string& verb : HBuiltins::verbs())
        EXPECT_TRUE(swept.count(verb) || HostEditKeepsScene().count(verb))
            << verb << ": a command of the table that the edit sweep neither sweeps nor knows to change no scene";
}

TEST_F(RyxSornHostEditSweep, EditsBetweenTrips)
{
    m_scenes = HostEditScenes();
    ASSERT_FALSE(m_scenes.empty());
    struct Case
    {
        int build;
        std::size_t scene, edit, moment;
    };
    // without the whole sweep: the lamp and the host's small scene, a few edits, on both builds
    const std::set<std::tuple<int, std::string, std::string, std::size_t>> slice = {
        {65, "lamp", "none", 0},
        {65, "lamp", "none", 1},
        {65, "lamp", "a shape's transform under another", 0},
        {65, "lamp", "a shape's transform under another", 1},
        {65, "cube_shading.sorn", "a new material on a face", 1},
        {65, "lamp", "a link's offsets", 0},
        {60, "lamp", "a shape's transform under another", 1},
        {60, "lamp", "a link's offsets", 0}};
    std::vector<Case> cases;
    for (const ryxsweep::PluginBuild& plugin : ryxsweep::PluginBuilds())
        for (std::size_t scene = 0; scene < m_scenes.size(); ++scene)
            for (std::size_t edit = 0; edit < HostEdits().size(); ++edit)
                for (std::size_t moment = 0; moment < 2; ++moment)
                {
                    // RYX_EDIT_CELL=TEXT runs the cells whose "ryxsornBUILD · scene / edit" holds the text
                    const std::string& name = m_scenes[scene].first;
                    const std::string form = HostEdits()[edit].form;
                    const char* only = std::getenv("RYX_EDIT_CELL");
                    if (only ? ("ryxsorn" + std::to_string(plugin.build) + " · " + name + " / " + form).find(only) != std::string::npos
                             : SweepTable::Full() || slice.count({plugin.build, name, form, moment}))
                        cases.push_back({plugin.build, scene, edit, moment});
                }
    const std::vector<std::string> cells = ryxsweep::RunForked(
        cases.size(), [&](std::size_t i) { return Cell(cases[i].build, cases[i].scene, cases[i].edit, cases[i].moment); });
    SweepTable table("Plug-in trips with host edits between them: build · edit x scene, moment", "build · edit");
    table.Holding({"same", "named"});
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        const HostEdit& edit = HostEdits()[cases[i].edit];
        const std::string row = "ryxsorn" + std::to_string(cases[i].build) + " · " + (*edit.verb ? edit.verb : "(host)") + ": " + edit.form;
        const std::string column = m_scenes[cases[i].scene].first + ", " + kHostEditMoments[cases[i].moment];
        table.Set(row, column, cells[i]);
        EXPECT_TRUE(table.Passes(cells[i])) << row << " / " << column << ": " << cells[i];
    }
}
