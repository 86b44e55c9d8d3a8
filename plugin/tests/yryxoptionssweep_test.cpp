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
#include "plugin/tests/ryxsornroundtrip.h"
#include "plugin/tests/yryxroadsweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "geometry/yryxlink.h"
#include "geometry/yryxshape.h"
#include "io/ystreamoptionsbase.h"
#include "scene/yryxcamera.h"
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
};

const std::vector<std::string> kOptionsSweepNodeAspects = {"geometry", "point", "polygon", "camera", "light",
                                                           "skeleton", "marker", "node"};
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
};
const std::vector<OptionsSweepAsk>& OptionsSweepAsks()
{
    static const std::vector<OptionsSweepAsk> asks = {
        // a null above the file's nodes, added or not
        {"Create Reference Node", {}, {}, {"added node", "node null", "hierarchy"}},
        {"Materials", {"material", "material value", "texture", "media"}, {}, {}},
        // a textured material is named after its texture
        {"Texture Mapping", {"texture", "media"}, {}, {"material"}},
        // a read names its one take however the options go; a node without keys stands at its rest
        // pose, where the plain trip places it at its first key
        {"Anim", {"animation", "key", "key times", "take", "start"}, {}, {"current take", "transform", "orientation"}},
        {"Geometries", {"pose"}, {"mesh"}, {}},
        {"Lights", {}, {"light"}, {}},
        {"Camera", {}, {"camera"}, {}},
        {"Ambient Light", {"global"}, {}, {}},
        {"Rescale", {}, {}, {"transform", "placement", "orientation", "geometry", "animation"}},
        {"Reduce Keys", {}, {}, {"animation", "key times"}},
        {"Smooth Group", {}, {}, {"geometry"}},
        {"UV per polygon", {}, {}, {"texture"}},
        {"Weld Vertices", {}, {}, {"geometry", "polygon"}},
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
        for (const OptionsSweepAsk& ask : OptionsSweepAsks())
            if (name == ask.name)
            {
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
        }
    }
    options->Destroy(0);
    return factors;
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
        ryxoutcome::OutcomeOptions compare;
        compare.replace = {{folder, plainFolder}};
        bool embeds = false, copies = false;
        for (const OptionsSweepFactor* factor : turned)
        {
            if (!factor->judged) return "no judgement for " + OptionsSweepFactorName(*factor);
            embeds = embeds || (factor->row < 0 && factor->aspects.empty());
            // what an option changes is its own, and so is what the plain trip said of it
            compare.passOver.insert(factor->changes.begin(), factor->changes.end());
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
            changes.insert(factor->changes.begin(), factor->changes.end());
        for (const ryxroad::RoadDifference& difference : ryxroad::RoadCompare(plain.scene, cell.scene))
            if (changes.count(difference.aspect) || changes.count(difference.place)) return "changed";
        return "same";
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

} // namespace
