// The options sweep: every content switch of the native option set (YStreamOptionsRyx) and every
// state of the exporter, each off its default alone and in every pair, on the write's side and on
// the read's, × every native row of the exporter; and every option the 3DS, DXF and OBJ option sets
// declare (each value off its default, on the side its mode gives), alone and in pairs through its
// row. The scene holds every kind of content the rows carry (a skeleton skinning a textured,
// blend-shaped box, markers, a camera, a light, keys in a take). Each cell is held against the
// plain trip through its row (io/tests/yryxoutcome.h) less what its options leave out: content left
// out is left out whole and nothing else goes, content kept comes back whole and, when the options
// ask it out, the write's or the read's message says it was kept; what an option changes (a
// reference node, triangles, a scale) changes only the aspects it names; any other difference must
// be named by the messages.
#include "foundation/tests/sweeptable.h"
#include "io/tests/yryxoutcomemesh.h"
#include "plugin/sornutility.h"
#include "plugin/tests/ryxsornroundtrip.h"
#include "plugin/tests/ryxsornrun.h"
#include "plugin/tests/yryxroadsweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "geometry/yryxlayer.h"
#include "geometry/yryxlink.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxshape.h"
#include "io/ystreamoptionsbase.h"
#include "scene/yryxcamera.h"
#include "scene/yryxgloballightsettings.h"
#include "scene/yryxlight.h"

namespace
{
using namespace ryxsdk_600;

// One factor: a switch of the option set on the write's side or the read's, or a state of the
// exporter (which a write without options follows), turned from its default.
struct OptionsSweepFactor
{
    std::string name;
    enum Side
    {
        eWrite,
        eRead,
        eState
    } side;
    int index;                       // the option, or the state
    std::vector<std::string> aspects; // what it asks left out, as the outcome names it
    int row = -1;                    // the row whose option set declares it; -1: a native one, of every native row
    int value = 0;                   // a declared option's value off its default
    std::vector<std::string> kinds{};   // the kinds of node it leaves out, each node with all it holds
    std::vector<std::string> changes{}; // the aspects it changes rather than leaves out
    bool judged = true;               // whether the sweep knows what it asks
    std::string said{};               // what the messages must say of it
};

const std::vector<std::string> kOptionsSweepNodeAspects = {
    "geometry", "point", "polygon", "smoothing", "uv", "camera", "light", "skeleton", "marker", "node"};
// The kinds of node the sweep scene holds.
const std::vector<std::string> kOptionsSweepNodeKinds = {"mesh",  "skeleton", "marker",           "camera",
                                                         "light", "null",     "optical reference"};
const std::vector<std::string> kOptionsSweepMaterialAspects = {"material", "material value"};
const std::vector<std::string> kOptionsSweepTextureAspects = {"texture", "media"};
const std::vector<std::string> kOptionsSweepLinkAspects = {"link", "skin ", "pose"};
// What places a node rather than what it holds.
const std::set<std::string> kOptionsSweepPlaceAspects = {"node",  "hierarchy",     "transform",    "placement",
                                                         "orientation", "visibility", "pivot", "rotate order",
                                                         "joint orient", "limit"};
const std::vector<std::string> kOptionsSweepAnimationAspects = {"animation", "key", "key times", "take", "start",
                                                                "current take"};

std::vector<OptionsSweepFactor> OptionsSweepFactors()
{
    using O = YStreamOptionsRyx;
    std::vector<OptionsSweepFactor> factors;
    const struct
    {
        const char* name;
        int option;
        std::vector<std::string> aspects;
    } switches[] = {
        {"node attributes", O::eNodeAttributes, kOptionsSweepNodeAspects},
        {"materials", O::eMaterials, kOptionsSweepMaterialAspects},
        {"textures", O::eTextures, kOptionsSweepTextureAspects},
        {"videos", O::eVideos, {"video"}},
        {"links and deformers", O::eLinksAndDeformers, kOptionsSweepLinkAspects},
        {"shapes", O::eShapes, {"shape"}},
        {"gobos", O::eGobos, {"gobo"}},
        {"animation", O::eAnimation, kOptionsSweepAnimationAspects},
        {"characters", O::eCharacters, {"character"}},
        {"global settings", O::eGlobalSettings, {"rate", "frame rate", "global"}},
        {"pivots", O::ePivots, {"pivot"}},
        {"merge layers", O::eMergeLayersAndTimeWarps, {}},
        {"embed media", O::eEmbedMedia, {}},
    };
    for (const auto& s : switches)
    {
        factors.push_back({s.name, OptionsSweepFactor::eWrite, s.option, s.aspects});
        factors.push_back({s.name, OptionsSweepFactor::eRead, s.option, s.aspects});
    }
    factors.push_back({"state: node attributes", OptionsSweepFactor::eState, 0, kOptionsSweepNodeAspects});
    factors.push_back({"state: materials", OptionsSweepFactor::eState, 1, kOptionsSweepMaterialAspects});
    factors.push_back({"state: textures", OptionsSweepFactor::eState, 2, kOptionsSweepTextureAspects});
    factors.push_back({"state: embed media", OptionsSweepFactor::eState, 3, {}});
    return factors;
}

// What a declared option asks, by the name its option set gives it: the aspects it leaves out, the
// kinds of node it leaves out, the aspects it changes. An option not listed here has no judgement,
// and its cells fail.
struct OptionsSweepAsk
{
    const char* name;
    std::vector<std::string> aspects, kinds, changes;
    // of the aspects, those a read keeps (its option names less than the write's), and what its
    // message says of them
    std::vector<std::string> readKeeps{};
    const char* readSays = "";
};
const std::vector<OptionsSweepAsk>& OptionsSweepAsks()
{
    static const std::vector<OptionsSweepAsk> asks = {
        // a null above the file's nodes, added or not
        {"Create Reference Node", {}, {}, {"added node", "node null", "hierarchy"}},
        {"Materials", {"material", "material value", "texture", "media"}, {}, {}},
        // a textured material is named after its texture; without UVs, a point is no longer copied
        // for each of its UVs; a read leaves out the textures alone, and says so
        {"Texture Mapping",
         {"texture", "media", "uv"},
         {},
         {"material", "point"},
         {"uv"},
         "left out (option \"Texture Mapping\" off); the texture coordinates are kept"},
        // a read names its one take however the options go; a node without keys stands at its rest
        // pose, where the plain trip places it at its first key
        {"Anim", {"animation", "key", "key times", "take", "start"}, {}, {"current take", "transform", "orientation"}},
        {"Geometries", {"pose"}, {"mesh"}, {}},
        {"Lights", {}, {"light"}, {}},
        {"Camera", {}, {"camera"}, {}},
        {"Ambient Light", {"global"}, {}, {}},
        {"Rescale", {}, {}, {"transform", "placement", "orientation", "geometry", "animation"}},
        {"Reduce Keys", {}, {}, {"animation", "key times"}},
        {"Smooth Group", {}, {}, {"geometry", "point", "smoothing"}},
        {"UV per polygon", {}, {}, {"texture", "point", "uv"}},
        {"Weld Vertices", {}, {}, {"geometry", "polygon", "point"}},
        // objects named after their block or entity kind
        {"Layer~Block~Entity", {}, {}, {"name", "node", "hierarchy", "geometry", "polygon"}},
        {"Force Triangulation", {}, {}, {"polygon"}},
        {"Evaluate Link/Shape deformations", {}, {}, {"geometry", "deformation"}},
    };
    return asks;
}

// Every option the row's option set declares (its own table: valid, a flag or a choice), each value
// off its default, on the write's side, the read's or both as its mode says.
std::vector<OptionsSweepFactor> OptionsSweepDeclared(YRyxSdkManager& manager, int row)
{
    std::vector<OptionsSweepFactor> factors;
    auto* options = dynamic_cast<YStreamOptionsBase*>(ryxsweep::OptionsOf(manager, row));
    if (options == nullptr) return factors;
    const std::string format = YRyxExporter::GetFileFormatExtension(row);
    for (uint32_t index = 1; index < uint32_t(YStreamOptionsBase::eOptionCount); ++index)
    {
        const YStreamOptionsBase::EOptionType type = options->GetType(index);
        if (!options->IsValid(index) || type == YStreamOptionsBase::eLabel) continue;
        const std::string name = options->GetName(index).ToChars();
        const int choices = type == YStreamOptionsBase::eBool ? 2 : int(std::count(name.begin(), name.end(), '~')) + 1;
        OptionsSweepFactor factor{format + " " + name, OptionsSweepFactor::eWrite, int(index), {}, row};
        factor.judged = false;
        const OptionsSweepAsk* asked = nullptr;
        for (const OptionsSweepAsk& ask : OptionsSweepAsks())
            if (name == ask.name)
            {
                asked = &ask;
                factor.judged = true;
                factor.aspects = ask.aspects;
                factor.kinds = ask.kinds;
                factor.changes = ask.changes;
            }
        for (int value = 0; value < choices; ++value)
        {
            if (value == options->GetOption(index)) continue;
            factor.value = value;
            if (choices > 2) factor.name = format + " " + name + " = " + std::to_string(value);
            const YStreamOptionsBase::EOptionMode mode = options->GetMode(index);
            if (mode != YStreamOptionsBase::eImport) factors.push_back(factor);
            if (mode == YStreamOptionsBase::eExport) continue;
            factors.push_back(factor);
            factors.back().side = OptionsSweepFactor::eRead;
            if (!asked) continue;
            std::erase_if(factors.back().aspects, [asked](const std::string& aspect)
                          { return std::count(asked->readKeeps.begin(), asked->readKeeps.end(), aspect) > 0; });
            factors.back().said = asked->readSays;
        }
    }
    options->Destroy(0);
    return factors;
}

// The aspects a factor changes: those it names, and where it moves the points, the normals and UVs
// of the corners, which are found by where they stand.
std::set<std::string> OptionsSweepChanges(const OptionsSweepFactor& factor)
{
    std::set<std::string> changes(factor.changes.begin(), factor.changes.end());
    if (changes.count("geometry")) changes.insert({"smoothing", "uv"});
    return changes;
}

std::string OptionsSweepFactorName(const OptionsSweepFactor& factor)
{
    const char* side = factor.side == OptionsSweepFactor::eWrite ? "write: " : factor.side == OptionsSweepFactor::eRead ? "read: " : "";
    return side + std::string(factor.name);
}

// The switch's value off its default: every switch is on but merging layers and embedding media.
bool OptionsSweepFlipped(int option)
{
    return option == YStreamOptionsRyx::eMergeLayersAndTimeWarps || option == YStreamOptionsRyx::eEmbedMedia;
}

// ---- the plug-in's settings and command flags

// A setting of the plug-in's settings table off its default (a boolean turned over, a number
// doubled, 0 made 1), or a flag of its import or export command; what it asks, as a row's option
// does (its side: the export's or the import's).
struct PluginSweepFactor
{
    OptionsSweepFactor ask;
    std::string setting; // the settings file's line; empty for a flag
    std::string importFlag, exportFlag;
    std::string unfollowed; // the log's line for a setting the plug-in does not follow
};

// The row a plug-in factor gives its OptionsSweepFactor: no exporter row, and what the plain trip's
// log said of its own settings is the factor's to change.
constexpr int kPluginSweepRow = 1000;
const std::vector<std::string> kPluginSweepPlacement = {
    "transform", "placement", "orientation", "geometry",    "animation", "added node",
    "node",      "hierarchy", "deformation", "bind matrix", "pose"};
const std::vector<std::string> kPluginSweepPivots = {"node",        "hierarchy", "added node",
                                                     "transform",   "pivot",     "placement",
                                                     "orientation", "animation", "key times"};

// What a setting or flag asks, by its name: a setting not listed changes nothing the outcome
// holds (one the plug-in does not follow says so).
const std::vector<OptionsSweepAsk>& PluginSweepAsks()
{
    static const std::vector<OptionsSweepAsk> asks = {
        // the scale and placement of every node, and a top node that carries them
        {"kExportMasterScale", {}, {}, kPluginSweepPlacement},
        {"kImportMasterScale", {}, {}, kPluginSweepPlacement},
        // the keys, sampled at another rate or filtered otherwise
        {"kExportSamplingRate", {}, {}, {"animation", "key times"}},
        {"kImportSamplingRate", {}, {}, {"animation", "key times"}},
        {"kExportApplyCstKeyRed", {}, {}, {"animation", "key times"}},
        {"kImportApplyCstKeyRed", {}, {}, {"animation", "key times"}},
        {"kExportApplyKeyReduce", {}, {}, {"animation", "key times"}},
        {"kImportApplyKeyReduce", {}, {}, {"animation", "key times"}},
        {"kExportApplyKeySync", {}, {}, {"animation", "key times"}},
        {"kImportApplyKeySync", {}, {}, {"animation", "key times"}},
        {"kExportApplyKeysOnFrm", {}, {}, {"animation", "key times"}},
        {"kImportApplyKeysOnFrm", {}, {}, {"animation", "key times"}},
        {"kExportApplyUnroll", {}, {}, {"animation", "key times"}},
        {"kImportApplyUnroll", {}, {}, {"animation", "key times"}},
        // the images beside the file
        {"kExportEmbedTextures", {}, {}, {"texture", "media"}},
        {"kExportConvert_2Tiff", {}, {}, {"texture", "media"}},
        {"kExportBindPose", {"pose"}, {}, {}},
        // pivots as nulls above their nodes, and nulls merged back into pivots
        {"kExportPivotToNull", {}, {}, kPluginSweepPivots},
        {"kImportNullsToPivot", {}, {}, kPluginSweepPivots},
        // with nothing selected, nothing is exported
        {"kExportSelectionOnly", {}, kOptionsSweepNodeKinds, {}},
        {"-selection", {}, kOptionsSweepNodeKinds, {}},
        // hard edges as vertices of their own, and merged back; a point split at a hard edge keeps
        // its skin weights and shapes in each of its copies
        {"kExportHardEdges",
         {},
         {},
         {"geometry", "polygon", "point", "smoothing", "link", "skin weight", "deformation"}},
        {"kImportHardEdges", {}, {}, {"geometry", "polygon", "point", "smoothing"}},
        {"kImportForceWeightNormalize", {}, {}, {"skin weight", "deformation"}},
        {"kImportDeformNullsAsJoints", {}, {}, {"node"}},
    };
    return asks;
}

// Every setting of the plug-in's settings table that a user sets off its default (the dialogs'
// own switches aside: a dialog waits for the user), then the flags of the import and export
// commands. Each says the line the plug-in logs for it when it does not follow it.
std::vector<PluginSweepFactor> PluginSweepFactors()
{
    std::vector<PluginSweepFactor> factors;
    RyxSornUserParams* params = RyxSornUserParams::Instance();
    params->Reset();
    for (uint32_t i = 0; i < uint32_t(params->GetNbParameters()); ++i)
    {
        const YRyxUserParamEntry* entry = params->Entry(i);
        const std::string name = entry->mName.ToChars();
        if (entry->mType == YRyxUserParamEntry::eString || name.ends_with("ShowUI")) continue;
        const bool flag = entry->mType == YRyxUserParamEntry::eBool;
        const double now = flag ? double(params->GetBoolParam(i)) : params->GetDoubleParam(i);
        const double value = flag ? 1.0 - now : now == 0.0 ? 1.0 : 2.0 * now;
        char text[32];
        std::snprintf(text, sizeof text, flag ? "%.0f" : "%g", value);
        PluginSweepFactor factor;
        factor.setting = name + " = " + std::string(text);
        const bool exporting = name.find("Export") != std::string::npos;
        factor.ask = {factor.setting,
                      exporting ? OptionsSweepFactor::eWrite : OptionsSweepFactor::eRead,
                      int(i),
                      {},
                      kPluginSweepRow};
        if (flag)
            params->SetBoolParam(i, value != 0.0);
        else
            params->SetDoubleParam(i, value);
        for (const bool import : {false, true})
            for (const std::string& line : params->UnfollowedSettings(import))
                if (line.starts_with("Setting " + name + " "))
                {
                    factor.unfollowed = line;
                    if (!import) factor.ask.side = OptionsSweepFactor::eWrite;
                }
        params->Reset();
        factors.push_back(factor);
    }
    PluginSweepFactor take;
    take.importFlag = " -t 0";
    take.ask = {"RYXImport -t 0", OptionsSweepFactor::eRead, -1, {}, kPluginSweepRow};
    factors.push_back(take);
    PluginSweepFactor selection;
    selection.exportFlag = " -selection true";
    selection.ask = {
        "RYXExport -selection true, nothing selected", OptionsSweepFactor::eWrite, -1, {}, kPluginSweepRow};
    factors.push_back(selection);
    for (PluginSweepFactor& factor : factors)
    {
        const std::string name =
            factor.setting.empty() ? factor.ask.name : factor.setting.substr(0, factor.setting.find(' '));
        for (const OptionsSweepAsk& ask : PluginSweepAsks())
            if (name == ask.name || (factor.setting.empty() && name.find(ask.name) != std::string::npos))
            {
                factor.ask.aspects = ask.aspects;
                factor.ask.kinds = ask.kinds;
                factor.ask.changes = ask.changes;
            }
    }
    return factors;
}

// The verdicts a cell holds with.
bool OptionsSweepHolds(const std::string& verdict)
{
    static const std::set<std::string> holding = {
        "same", "left out", "kept, said", "left out in part, said", "changed", "named"};
    return holding.count(verdict) > 0;
}

// The plug-in's columns: each build, reading and writing, in each import mode (a merge into the
// scene the file came from, imported first).
struct PluginSweepColumn
{
    int build;
    const char* mode;
    std::string name;
};
const std::vector<PluginSweepColumn>& PluginSweepColumns()
{
    static const std::vector<PluginSweepColumn> columns = {{65, "add", "plug-in 6.5, add"},
                                                           {65, "merge", "plug-in 6.5, merge"},
                                                           {65, "exmerge", "plug-in 6.5, exclusive merge"},
                                                           {60, "add", "plug-in 6.0, add"},
                                                           {60, "merge", "plug-in 6.0, merge"},
                                                           {60, "exmerge", "plug-in 6.0, exclusive merge"}};
    return columns;
}

// Whether two entries hold the same, as the outcome's comparison measures it (absent ones alike).
bool PluginSweepAlike(const ryxroad::RoadEntry* a, const ryxroad::RoadEntry* b)
{
    if (!a || !b) return a == b;
    // a node's place in the hierarchy's order moves with any node another option adds above it, and
    // its ancestors above its parent are its parent's, held on that node
    if (a->aspect == "hierarchy")
        return a->text.substr(0, a->text.find('/')) == b->text.substr(0, b->text.find('/'));
    if (a->text != b->text || a->aspect == "node") return a->text == b->text;
    if (a->numbers.size() != b->numbers.size()) return false;
    double scale = 0.0;
    for (double v : a->numbers)
        scale = std::max(scale, std::fabs(v));
    for (size_t k = 0; k < a->numbers.size(); ++k)
        if (!(std::fabs(a->numbers[k] - b->numbers[k]) <= 0.01 + 1e-5 * scale)) return false;
    return true;
}

// A pair against what its two factors give alone: each entry as the plain trip's where neither
// changes it, as the one's that changes it, as either's where both do; each line the two say of a
// setting not followed said again; a failure only where one alone fails.
std::string PluginSweepPairVerdict(const ryxoutcome::Outcome& plain, const ryxoutcome::Outcome& one,
                                   const ryxoutcome::Outcome& other, const ryxoutcome::Outcome& pair,
                                   const std::vector<const PluginSweepFactor*>& turned)
{
    if (!pair.failed.empty())
        return pair.failed == one.failed || pair.failed == other.failed ? "fails as alone" : pair.failed;
    std::set<std::string> keys;
    for (const ryxoutcome::Outcome* outcome : {&plain, &one, &other, &pair})
        for (const auto& [key, entry] : outcome->scene)
            keys.insert(key);
    const auto at = [](const ryxoutcome::Outcome& outcome,
                       const std::string& key) -> const ryxroad::RoadEntry*
    {
        const auto found = outcome.scene.find(key);
        return found == outcome.scene.end() ? nullptr : &found->second;
    };
    // the aspects each changes on what the plain trip holds: on what the other adds, it changes them too
    const auto changedAspects = [&plain](const ryxoutcome::Outcome& alone)
    {
        std::set<std::string> aspects;
        for (const auto& [key, entry] : plain.scene)
            if (const auto found = alone.scene.find(key);
                found != alone.scene.end() && !PluginSweepAlike(&entry, &found->second))
                aspects.insert(entry.aspect);
        return aspects;
    };
    const std::set<std::string> changedByOne = changedAspects(one), changedByOther = changedAspects(other);
    for (const std::string& key : keys)
    {
        const ryxroad::RoadEntry *p = at(plain, key), *a = at(one, key), *b = at(other, key),
                                 *x = at(pair, key);
        bool byOne = !PluginSweepAlike(p, a), byOther = !PluginSweepAlike(p, b);
        if (!p && x)
        {
            byOne = byOne || changedByOne.count(x->aspect) > 0;
            byOther = byOther || changedByOther.count(x->aspect) > 0;
        }
        const ryxroad::RoadEntry* expected = byOne ? a : byOther ? b : p;
        // a node the pair adds is named by its messages
        if ((byOne && byOther) || PluginSweepAlike(expected, x) ||
            (x && !p && ryxoutcome::RoadHasName(pair.messages, x->node)))
            continue;
        return "not as alone: " + key + (x ? "" : " missing");
    }
    for (const PluginSweepFactor* factor : turned)
        if (!factor->unfollowed.empty() && pair.messages.find(factor->unfollowed) == std::string::npos)
            return factor->setting + " not followed, nothing said";
    return "as alone";
}

class OptionsSweep : public RoadPoolTest
{
protected:
    // The sweep scene with a skin, a blend shape, a camera and a light beside what it holds.
    static void BuildOptionsScene(YRyxSdkManager& manager, YRyxScene& scene, const std::string& texture)
    {
        ryxsweep::BuildScene(manager, scene, texture);
        YRyxNode* root = scene.GetRootNode();
        YRyxNode* hips = root->GetChild(0);
        YRyxNode* box = nullptr;
        for (int i = 0; i < root->GetChildCount(); ++i)
            if (std::string(root->GetChild(i)->GetNameWithoutNameSpacePrefix().ToChars()) == "Box") box = root->GetChild(i);
        if (YRyxGeometry* geometry = box != nullptr ? box->GetGeometry() : nullptr)
        {
            YRyxLink* link = manager.CreateYRyxLink();
            link->SetLink(hips);
            link->SetLinkMode(YRyxLink::eNormalize);
            for (int i = 0; i < geometry->GetControlPointsCount(); ++i)
                link->AddControlPointIndex(i, 1.0);
            geometry->AddLink(link);
            YRyxShape* shape = manager.CreateYRyxShape();
            shape->Copy(static_cast<const YRyxGeometryBase&>(*geometry));
            shape->GetControlPoints()[0].mData[1] += 1.0;
            geometry->AddShape(shape, "Bulge");
            // half on: a write that evaluates deformations moves the point
            geometry->SetDefaultShape(0, 50.0);
        }
        // hard edges and a UV seam at every point: each corner its face's normal and its own UV
        if (YRyxMesh* mesh = box != nullptr ? box->GetMesh() : nullptr; mesh && mesh->GetLayer(0))
        {
            YRyxLayer& layer = *mesh->GetLayer(0);
            layer.SetNormals(new YRyxLayerElementNormal);
            layer.SetUVs(new YRyxLayerElementUV);
            for (YRyxLayerElement* element : {static_cast<YRyxLayerElement*>(layer.GetNormals()),
                                              static_cast<YRyxLayerElement*>(layer.GetUVs())})
            {
                element->mMappingMode = YRyxLayerElement::eByPolygonVertex;
                element->mReferenceMode = YRyxLayerElement::eDirect;
            }
            const YRyxVector4* points = mesh->GetControlPoints();
            for (int p = 0; p < mesh->GetPolygonCount(); ++p)
            {
                const YRyxVector4 a =
                    points[mesh->GetPolygonVertex(p, 1)] - points[mesh->GetPolygonVertex(p, 0)];
                const YRyxVector4 b =
                    points[mesh->GetPolygonVertex(p, 2)] - points[mesh->GetPolygonVertex(p, 0)];
                const YRyxVector4 normal(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                                         a[0] * b[1] - a[1] * b[0], 0.0);
                for (int v = 0; v < mesh->GetPolygonSize(p); ++v)
                {
                    layer.GetNormals()->mDirectArray.Add(normal);
                    layer.GetUVs()->mDirectArray.Add(
                        YRyxVector2(v == 1 || v == 2 ? 1.0 : 0.0, v >= 2 ? 1.0 : 0.0));
                }
            }
        }
        scene.GetGlobalLightSettings()->SetAmbientColor(YRyxColor(0.2, 0.3, 0.4));
        YRyxNode* camera = manager.CreateYRyxNode("Cam");
        camera->SetNodeAttribute(manager.CreateYRyxCamera());
        camera->SetDefaultT(YRyxVector4(0.0, 20.0, 100.0));
        root->AddChild(camera);
        YRyxNode* light = manager.CreateYRyxNode("Lamp");
        light->SetNodeAttribute(manager.CreateYRyxLight());
        light->SetDefaultT(YRyxVector4(10.0, 50.0, 0.0));
        root->AddChild(light);
    }

    // The scene written through the row with the factors turned, and read back with them: the
    // outcome, with the folder's path as it is.
    ryxoutcome::Outcome Work(int row, const std::vector<const OptionsSweepFactor*>& turned, const std::string& folder)
    {
        ryxoutcome::Outcome outcome;
        std::filesystem::create_directories(folder);
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        BuildOptionsScene(manager, *scene, m_texture);
        const ryxroad::RoadTimes times = ryxroad::RoadSampleTimes(*scene);
        const std::string current = scene->GetCurrentTakeName();
        const std::string path = folder + "/scene.ryx";
        outcome.folderBefore = ryxoutcome::OutcomeFolderOf(folder);
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(row);
        bool states = false;
        for (const OptionsSweepFactor* factor : turned)
            if (factor->side == OptionsSweepFactor::eState)
            {
                exporter->SetState(factor->index, factor->index == 3);
                states = true;
            }
        // the states reach a write given no options; the switches, the options the row gives
        YStreamOptions* options = states ? nullptr : exporter->GetExportOptions();
        if (auto* native = dynamic_cast<YStreamOptionsRyx*>(options))
            for (const OptionsSweepFactor* factor : turned)
                if (factor->side == OptionsSweepFactor::eWrite)
                    native->SetOption(uint32_t(factor->index), OptionsSweepFlipped(factor->index));
        if (auto* declared = dynamic_cast<YStreamOptionsBase*>(options))
            for (const OptionsSweepFactor* factor : turned)
                if (factor->side == OptionsSweepFactor::eWrite) declared->SetOption(uint32_t(factor->index), factor->value);
        const bool written = exporter->Export(*scene, options);
        YString said;
        exporter->GetMessage(said);
        outcome.messages = said.ToChars();
        if (!written) outcome.failed = "not written: " + std::string(exporter->GetLastErrorString());
        if (options) exporter->ReleaseExportOptions(options);
        manager.DestroyYRyxExporter(exporter);
        if (!written)
        {
            outcome.folder = ryxoutcome::OutcomeFolderOf(folder);
            return outcome;
        }
        YRyxSdkManager readManager;
        YRyxScene* back = readManager.CreateYRyxScene();
        YRyxImporter* importer = readManager.CreateYRyxImporter();
        importer->SetFileFormat(ryxsweep::ImporterRowOf(row));
        bool read = importer->Initialize(path.c_str());
        std::vector<std::string> takes;
        YStreamOptions* readOptions = read ? importer->GetImportOptions() : nullptr;
        if (auto* native = dynamic_cast<YStreamOptionsRyx*>(readOptions))
            for (const OptionsSweepFactor* factor : turned)
                if (factor->side == OptionsSweepFactor::eRead)
                    native->SetOption(uint32_t(factor->index), OptionsSweepFlipped(factor->index));
        if (auto* declared = dynamic_cast<YStreamOptionsBase*>(readOptions))
            for (const OptionsSweepFactor* factor : turned)
                if (factor->side == OptionsSweepFactor::eRead) declared->SetOption(uint32_t(factor->index), factor->value);
        const bool nativeRow = row >= YRyxExporter::eRyxBinary && row <= YRyxExporter::eRyx5Ascii;
        for (int i = 0; read && nativeRow && i < importer->GetTakeCount(); ++i)
            if (const YRyxTakeInfo* take = importer->GetTakeInfo(i)) takes.push_back(take->mName.ToChars());
        read = read && importer->Import(*back, readOptions);
        if (!nativeRow) takes = ryxroad::RoadTakeNames(*back);
        importer->GetMessage(said);
        outcome.messages += "\n" + std::string(said.ToChars());
        if (!read) outcome.failed = "not read: " + std::string(importer->GetLastErrorString());
        if (readOptions) importer->ReleaseImportOptions(readOptions);
        readManager.DestroyYRyxImporter(importer);
        outcome.scene = ryxroad::RoadCaptureScene(*back, times, current, {}, folder);
        ryxoutcome::RoadAddSurface(outcome.scene, *back);
        ryxroad::RoadAddTakeIndex(outcome.scene, takes, times, current);
        outcome.folder = ryxoutcome::OutcomeFolderOf(folder);
        return outcome;
    }

    // One cell against the plain trip through its row: "same", "left out", "kept, said", "named", or
    // what fails.
    std::string Cell(int row, const std::vector<const OptionsSweepFactor*>& turned, const ryxoutcome::Outcome& plain,
                     const std::string& plainFolder, const std::string& folder)
    {
        const ryxoutcome::Outcome cell = Work(row, turned, folder);
        std::filesystem::remove_all(folder);
        return Judge(turned, plain, cell, plainFolder, folder);
    }

    // The cell's outcome against the plain one, as Cell says.
    static std::string Judge(const std::vector<const OptionsSweepFactor*>& turned,
                             const ryxoutcome::Outcome& plain, const ryxoutcome::Outcome& cell,
                             const std::string& plainFolder, const std::string& folder)
    {
        ryxoutcome::OutcomeOptions compare;
        compare.replace = {{folder, plainFolder}};
        bool embeds = false, copies = false;
        for (const OptionsSweepFactor* factor : turned)
        {
            if (!factor->judged) return "no judgement for " + OptionsSweepFactorName(*factor);
            // what it leaves out is said, unless another option leaves it, or the nodes holding it, out first
            const auto leftByAnother = [&](const std::string& aspect)
            {
                return std::any_of(turned.begin(), turned.end(),
                                   [&](const OptionsSweepFactor* other)
                                   {
                                       return other != factor &&
                                              (!other->kinds.empty() ||
                                               std::count(other->aspects.begin(), other->aspects.end(), aspect));
                                   });
            };
            if (!factor->said.empty() && cell.messages.find(factor->said) == std::string::npos &&
                std::none_of(factor->aspects.begin(), factor->aspects.end(), leftByAnother))
                return OptionsSweepFactorName(*factor) + " not said";
            embeds = embeds || (factor->row < 0 && factor->aspects.empty());
            // what an option changes is its own, and so is what the plain trip said of it
            const std::set<std::string> changes = OptionsSweepChanges(*factor);
            compare.passOver.insert(changes.begin(), changes.end());
            if (factor->row >= 0) compare.passOver.insert("message");
            // without textures, no copy of their images beside the file
            if (std::find(factor->aspects.begin(), factor->aspects.end(), "texture") != factor->aspects.end() ||
                std::find(factor->kinds.begin(), factor->kinds.end(), "mesh") != factor->kinds.end())
                copies = true;
        }
        // embedded media are a folder beside the file, named where the file's images come from
        if (embeds) compare.passOver.insert({"folder", "file mode", "texture", "media"});
        // the file the options write otherwise is theirs: what else is left is the plain work's
        ryxoutcome::Outcome plainLeft = plain, cellLeft = cell;
        plainLeft.folder.erase("scene.ryx");
        cellLeft.folder.erase("scene.ryx");
        std::vector<ryxroad::RoadDifference> differences = ryxoutcome::OutcomeCompare(plainLeft, cellLeft, compare);
        if (copies)
            std::erase_if(differences, [](const ryxroad::RoadDifference& difference)
                          { return difference.aspect == "folder" && difference.text.ends_with(" is not left"); });
        std::string verdict;
        bool leftOut = false, keptSaid = false;
        // the nodes the plain trip moves: a curve of theirs takes more than one value
        std::set<std::string> moving;
        for (const auto& [key, entry] : plain.scene)
            if (key.find("|curve ") != std::string::npos &&
                std::adjacent_find(entry.numbers.begin(), entry.numbers.end(), std::not_equal_to<>()) != entry.numbers.end())
                moving.insert(entry.node);
        for (const OptionsSweepFactor* factor : turned)
        {
            if (factor->aspects.empty() && factor->kinds.empty()) continue;
            const std::set<std::string> aspects(factor->aspects.begin(), factor->aspects.end());
            // the nodes of the kinds it leaves out, with all they hold
            std::set<std::string> nodes;
            for (const auto& [key, entry] : plain.scene)
                if (entry.aspect == "node" &&
                    std::find(factor->kinds.begin(), factor->kinds.end(), entry.text) != factor->kinds.end())
                {
                    nodes.insert(entry.node);
                    nodes.insert(entry.node + ".Target"); // the target node a row gives a camera or light
                }
            const auto ofIt = [&](const std::string& aspect, const std::string& node)
            { return aspects.count(aspect) > 0 || (!node.empty() && nodes.count(node) > 0); };
            // what the plain trip brings of the factor's content, and what of it the cell brings alike:
            // of a node left out, what it holds (it may stay as a null, in its place); of animation,
            // the motion of what moves (a row may give a still camera its curves)
            const auto counts = [&](const ryxroad::RoadEntry& entry)
            {
                if (!entry.set || !ofIt(entry.aspect, entry.node)) return false;
                if (nodes.count(entry.node) && !aspects.count(entry.aspect))
                    return !kOptionsSweepPlaceAspects.count(entry.aspect) && entry.aspect != "animation";
                return entry.aspect != "animation" && entry.aspect != "key times" ? true
                                                                                  : entry.node.empty() || moving.count(entry.node) > 0;
            };
            size_t held = 0, same = 0;
            for (const auto& [key, entry] : plain.scene)
                if (counts(entry))
                {
                    ++held;
                    const auto found = cell.scene.find(key);
                    const bool alike = found != cell.scene.end() && found->second.text == entry.text &&
                                       found->second.numbers == entry.numbers;
                    same += alike;
                    if (alike && std::getenv("RYX_ROAD_DEBUG")) std::fprintf(stderr, "options: kept %s\n", key.c_str());
                }
            const size_t changed = std::erase_if(differences, [&ofIt](const ryxroad::RoadDifference& difference)
                                                 { return ofIt(difference.aspect, difference.node); });
            if (held == 0) continue;
            if (same == held && changed == 0)
            {
                if (cell.messages.find("although the options leave") == std::string::npos)
                    verdict = verdict.empty() ? OptionsSweepFactorName(*factor) + " kept, nothing said" : verdict;
                keptSaid = true;
            }
            else if (same == 0)
                leftOut = true;
            // a part kept by the writer or reader must be said
            else if (cell.messages.find("although the options leave") != std::string::npos)
                keptSaid = leftOut = true;
            else if (verdict.empty())
                verdict = OptionsSweepFactorName(*factor) + " left out in part (" + std::to_string(same) + " of " +
                          std::to_string(held) + " kept), nothing said";
        }
        if (!verdict.empty()) return verdict;
        const std::string rest = ryxoutcome::OutcomeVerdict(differences, cell);
        if (rest != "same") return rest;
        if (leftOut || keptSaid)
            return leftOut && keptSaid ? "left out in part, said" : leftOut ? "left out" : "kept, said";
        // whether what the options change changed
        std::set<std::string> changes;
        for (const OptionsSweepFactor* factor : turned)
            changes.merge(OptionsSweepChanges(*factor));
        for (const ryxroad::RoadDifference& difference : ryxroad::RoadCompare(plain.scene, cell.scene))
            if (changes.count(difference.aspect) || changes.count(difference.place)) return "changed";
        return "same";
    }

    // The file into the plug-in of the column's build with the factors (the settings file holding
    // the settings, the commands the flags) and out again; the file written and what the session said
    // stay in the folder: "" or why the session ended.
    static std::string PluginRun(const PluginSweepColumn& column,
                                 const std::vector<const PluginSweepFactor*>& turned, const std::string& in,
                                 const std::string& folder)
    {
        std::filesystem::create_directories(folder);
        std::string settings = "[Sorn" + std::to_string(column.build) + "]\n", importFlags, exportFlags;
        for (const PluginSweepFactor* factor : turned)
        {
            if (!factor->setting.empty()) settings += factor->setting + "\n";
            importFlags += factor->importFlag;
            exportFlags += factor->exportFlag;
        }
        std::vector<std::string> commands = {"RYXImportShowUI -v false", "RYXExportShowUI -v false"};
        if (std::string(column.mode) != "add")
            commands.insert(commands.end(), {"RYXImportMode -v add", "RYXImport -f " + SornQuote(in)});
        commands.insert(commands.end(), {std::string("RYXImportMode -v ") + column.mode,
                                         "RYXImport -f " + SornQuote(in) + importFlags,
                                         "RYXExport -f " + SornQuote(folder + "/out.ryx") + exportFlags});
        const SornSessionOutcome run = RunSornSession(column.build, folder, "", commands, settings);
        ryxsweep::WriteBytes(folder + "/said.txt", run.log + "\n" + run.err);
        return run.status == 0 ? ""
                               : "sorn ended " + std::to_string(run.status) + ": " + run.err.substr(0, 120);
    }

    // What a run left in its folder: the file written, read back and captured with its rig, and what
    // the session and the read said.
    static ryxoutcome::Outcome PluginOutcome(const std::string& folder, const ryxroad::RoadTimes& times,
                                             const std::string& current)
    {
        ryxoutcome::Outcome outcome;
        outcome.messages = ryxsweep::ReadBytes(folder + "/said.txt");
        const std::string path = folder + "/out.ryx";
        if (!std::filesystem::exists(path))
        {
            outcome.failed = "not written";
            return outcome;
        }
        YRyxSdkManager manager;
        YRyxScene* back = manager.CreateYRyxScene();
        ryxroad::RoadRead gave;
        const std::string fault =
            ryxroad::RoadImport(manager, *back, YRyxExporter::eRyxBinary, path, nullptr, {}, &gave);
        outcome.messages += "\n" + gave.message;
        if (!fault.empty()) outcome.failed = "not read: " + fault;
        outcome.scene = ryxroad::RoadCaptureScene(*back, times, current, {}, folder);
        ryxoutcome::RoadAddRig(outcome.scene, *back);
        ryxoutcome::RoadAddSurface(outcome.scene, *back);
        ryxroad::RoadAddTakeIndex(outcome.scene, gave.takes, times, current);
        return outcome;
    }

    ryxsweep::PinnedFiles m_pinned;
};

// Every native factor alone and every pair × every native row, and every declared option alone and
// in pairs through its row; without RYX_SWEEP_FULL, a slice: each native factor alone through one of
// the rows, and every fourth declared option alone.
TEST_F(OptionsSweep, EveryOptionDoesWhatItSaysAloneAndInPairs)
{
    const bool full = SweepTable::Full() || std::getenv("RYX_OPTIONSSWEEP_CELL") != nullptr;
    std::vector<OptionsSweepFactor> factors = OptionsSweepFactors();
    const size_t natives = factors.size();
    const int rows[] = {YRyxExporter::eRyxBinary, YRyxExporter::eRyxAscii, YRyxExporter::eRyxEncrypted,
                        YRyxExporter::eRyx5Binary, YRyxExporter::eRyx5Ascii};
    const int declaredRows[] = {YRyxExporter::e3DStudio3ds, YRyxExporter::eAutocadDxf, YRyxExporter::eOstalObj};
    {
        YRyxSdkManager manager;
        for (const int row : declaredRows)
            for (OptionsSweepFactor& factor : OptionsSweepDeclared(manager, row))
                factors.push_back(std::move(factor));
    }
    struct Planned
    {
        int row;
        std::vector<size_t> turned;
    };
    std::vector<Planned> cells;
    for (size_t i = natives; i < factors.size(); ++i)
    {
        if (full || (i - natives) % 4 == 0) cells.push_back({factors[i].row, {i}});
        // a pair of the same row, but not two values of one option on one side
        for (size_t j = i + 1; full && j < factors.size(); ++j)
            if (factors[j].row == factors[i].row &&
                (factors[j].index != factors[i].index || factors[j].side != factors[i].side))
                cells.push_back({factors[i].row, {i, j}});
    }
    for (size_t r = 0; r < std::size(rows); ++r)
    {
        const int row = rows[r];
        for (size_t i = 0; i < natives; ++i)
        {
            // the slice: each factor alone through one row, the rows taken in turn
            if (full || i % std::size(rows) == r) cells.push_back({row, {i}});
            // the exporter's states reach a write given no options, and its switches one given them
            for (size_t j = i + 1; full && j < natives; ++j)
                if ((factors[i].side == OptionsSweepFactor::eState) == (factors[j].side == OptionsSweepFactor::eState) ||
                    (factors[i].side != OptionsSweepFactor::eWrite && factors[j].side != OptionsSweepFactor::eWrite))
                    cells.push_back({row, {i, j}});
        }
    }
    const auto cellName = [&factors](const Planned& cell)
    {
        std::string name;
        for (size_t f : cell.turned)
            name += (name.empty() ? "" : " + ") + OptionsSweepFactorName(factors[f]);
        return name;
    };
    // RYX_OPTIONSSWEEP_CELL=NAME runs the cell of the whole sweep of that name (the table's row)
    if (const char* only = std::getenv("RYX_OPTIONSSWEEP_CELL"))
        std::erase_if(cells, [&](const Planned& cell) { return cellName(cell) != only; });
    // the plain trip of each row, once: every cell of the row is held against it
    std::map<int, ryxoutcome::Outcome> plains;
    for (const int row : rows)
        plains[row] = Work(row, {}, Path("plain_" + std::to_string(row)));
    for (const int row : declaredRows)
        plains[row] = Work(row, {}, Path("plain_" + std::to_string(row)));
    const std::vector<std::string> results = ryxsweep::RunForked(
        cells.size(),
        [&](size_t n)
        {
            std::vector<const OptionsSweepFactor*> turned;
            for (size_t f : cells[n].turned)
                turned.push_back(&factors[f]);
            return Cell(cells[n].row, turned, plains[cells[n].row], Path("plain_" + std::to_string(cells[n].row)),
                        Path("cell_" + std::to_string(n)));
        },
        120);
    const std::string slice = full ? "" : " (a slice: each alone, through one row)";
    SweepTable alone("Options alone × rows" + slice, "option");
    SweepTable pairs("Options in pairs × rows", "options");
    alone.Holding({"same", "left out", "kept, said", "left out in part, said", "changed", "named"});
    pairs.Holding({"same", "left out", "kept, said", "left out in part, said", "changed", "named"});
    for (size_t n = 0; n < cells.size(); ++n)
    {
        const std::string name = cellName(cells[n]);
        const std::string column = YRyxExporter::GetFileFormatDescription(cells[n].row);
        SweepTable& table = cells[n].turned.size() == 1 ? alone : pairs;
        table.Set(name, column, results[n]);
        EXPECT_TRUE(table.Passes(results[n])) << name << " × " << column << ": " << results[n];
    }
}

// Every setting of the plug-in's settings table and every flag of its import and export commands,
// alone in every column (each build reading and writing, in each import mode) and in pairs, each
// pair in one column (the columns in turn): alone, held against the plain trip as a row's option
// is, a setting the plug-in does not follow named in its log; a pair, against what its two give
// alone. Without RYX_SWEEP_FULL, a slice: two settings alone and together in one column.
// RYX_OPTIONSSWEEP_CELL=NAME runs the cells of the whole sweep of that row name.
TEST_F(OptionsSweep, EveryPluginSettingDoesWhatItSaysAloneAndInPairs)
{
    const bool full = SweepTable::Full() || std::getenv("RYX_OPTIONSSWEEP_CELL") != nullptr;
    const std::vector<PluginSweepFactor> factors = PluginSweepFactors();
    ASSERT_GT(factors.size(), 30u);
    const std::vector<PluginSweepColumn>& columns = PluginSweepColumns();
    const std::string in = Path("plugin_in.ryx");
    ryxroad::RoadTimes times;
    std::string current;
    {
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        BuildOptionsScene(manager, *scene, m_texture);
        times = ryxroad::RoadSampleTimes(*scene);
        current = scene->GetCurrentTakeName();
        ASSERT_TRUE(ryxroad::RoadExport(manager, *scene, YRyxExporter::eRyxBinary, in).written);
    }
    // the slice: the export's master scale and the import's nulls made pivots, alone and together,
    // through the 6.0 build's exclusive merge
    const size_t sliceColumn = columns.size() - 1;
    std::vector<size_t> sliced;
    for (size_t f = 0; f < factors.size(); ++f)
        if (factors[f].setting.starts_with("kExportMasterScale ") ||
            factors[f].setting.starts_with("kImportNullsToPivot "))
            sliced.push_back(f);
    ASSERT_EQ(sliced.size(), 2u);
    std::vector<std::pair<size_t, size_t>> alone; // factor, column
    for (size_t f = 0; f < factors.size(); ++f)
        for (size_t c = 0; c < columns.size(); ++c)
            if (full || (c == sliceColumn && std::count(sliced.begin(), sliced.end(), f) > 0))
                alone.emplace_back(f, c);
    struct Pair
    {
        size_t one, other, column;
    };
    std::vector<Pair> pairs;
    for (size_t f = 0; f < factors.size(); ++f)
        for (size_t g = f + 1; g < factors.size(); ++g)
            if (full || (f == sliced[0] && g == sliced[1]))
                pairs.push_back({f, g, full ? pairs.size() % columns.size() : sliceColumn});
    const auto pairName = [&factors](const Pair& pair)
    {
        return OptionsSweepFactorName(factors[pair.one].ask) + " + " +
               OptionsSweepFactorName(factors[pair.other].ask);
    };
    if (const char* only = std::getenv("RYX_OPTIONSSWEEP_CELL"))
    {
        std::erase_if(pairs, [&](const Pair& pair) { return pairName(pair) != only; });
        std::erase_if(alone,
                      [&](const std::pair<size_t, size_t>& cell)
                      {
                          for (const Pair& pair : pairs)
                              if ((pair.one == cell.first || pair.other == cell.first) &&
                                  pair.column == cell.second)
                                  return false;
                          return OptionsSweepFactorName(factors[cell.first].ask) != only;
                      });
    }
    const auto plainFolder = [this](size_t c) { return Path("plugin_plain_" + std::to_string(c)); };
    const auto aloneFolder = [this](size_t f, size_t c)
    { return Path("plugin_" + std::to_string(f) + "_" + std::to_string(c)); };
    // the plain trips first, then each factor alone, then the pairs, which are held against both
    std::vector<size_t> plainColumns;
    for (size_t c = 0; c < columns.size(); ++c)
        if (full || c == sliceColumn) plainColumns.push_back(c);
    const std::vector<std::string> plains = ryxsweep::RunForked(
        plainColumns.size(),
        [&](size_t n) { return PluginRun(columns[plainColumns[n]], {}, in, plainFolder(plainColumns[n])); },
        120);
    for (size_t n = 0; n < plains.size(); ++n)
        ASSERT_EQ(plains[n], "") << columns[plainColumns[n]].name;
    const std::vector<std::string> aloneResults = ryxsweep::RunForked(
        alone.size(),
        [&](size_t n)
        {
            const auto [f, c] = alone[n];
            PluginRun(columns[c], {&factors[f]}, in, aloneFolder(f, c));
            const ryxoutcome::Outcome plain = PluginOutcome(plainFolder(c), times, current);
            const ryxoutcome::Outcome cell = PluginOutcome(aloneFolder(f, c), times, current);
            const std::string verdict =
                Judge({&factors[f].ask}, plain, cell, plainFolder(c), aloneFolder(f, c));
            if (factors[f].unfollowed.empty() || !OptionsSweepHolds(verdict)) return verdict;
            return cell.messages.find(factors[f].unfollowed) == std::string::npos
                       ? std::string("not followed, nothing said")
                       : "not followed, said";
        },
        120);
    const std::vector<std::string> pairResults = ryxsweep::RunForked(
        pairs.size(),
        [&](size_t n)
        {
            const Pair& pair = pairs[n];
            const std::string folder = Path("plugin_pair_" + std::to_string(n));
            PluginRun(columns[pair.column], {&factors[pair.one], &factors[pair.other]}, in, folder);
            const std::string verdict = PluginSweepPairVerdict(
                PluginOutcome(plainFolder(pair.column), times, current),
                PluginOutcome(aloneFolder(pair.one, pair.column), times, current),
                PluginOutcome(aloneFolder(pair.other, pair.column), times, current),
                PluginOutcome(folder, times, current), {&factors[pair.one], &factors[pair.other]});
            std::filesystem::remove_all(folder);
            return verdict;
        },
        120);
    const std::string slice = full ? "" : " (a slice)";
    SweepTable aloneTable("Plug-in settings and flags alone × columns" + slice, "setting or flag");
    SweepTable pairTable("Plug-in settings and flags in pairs, each in one column" + slice,
                         "settings or flags");
    aloneTable.Holding({"same", "left out", "kept, said", "left out in part, said", "changed", "named",
                        "not followed, said"});
    pairTable.Holding({"as alone", "fails as alone"});
    for (const PluginSweepColumn& column : columns)
        aloneTable.Columns({column.name});
    for (size_t n = 0; n < alone.size(); ++n)
    {
        const std::string name = OptionsSweepFactorName(factors[alone[n].first].ask);
        aloneTable.Set(name, columns[alone[n].second].name, aloneResults[n]);
        EXPECT_TRUE(aloneTable.Passes(aloneResults[n]))
            << name << " × " << columns[alone[n].second].name << ": " << aloneResults[n];
    }
    for (size_t n = 0; n < pairs.size(); ++n)
    {
        const std::string name = pairName(pairs[n]);
        pairTable.Set(name, columns[pairs[n].column].name, pairResults[n]);
        EXPECT_TRUE(pairTable.Passes(pairResults[n]))
            << name << " × " << columns[pairs[n].column].name << ": " << pairResults[n];
    }
}

} // namespace
