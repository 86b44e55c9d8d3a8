// The options sweep: every content switch of the native option set (YStreamOptionsRyx) and every
// state of the exporter, each off its default alone and in every pair, on the write's side and on
// the read's, × every native row of the exporter, on a scene of every kind of content the rows
// carry (a skeleton skinning a textured, blend-shaped box, markers, a camera, a light, keys in a
// take). Each cell is held against the plain trip (io/tests/yryxoutcome.h) less what its options
// leave out: content left out is left out whole and nothing else goes, content kept comes back
// whole and, when the options ask it out, the write's or the read's message says it was kept; any
// other difference must be named by the messages.
#include "foundation/tests/sweeptable.h"
#include "plugin/tests/ryxsornroundtrip.h"
#include "plugin/tests/yryxroadsweep.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "geometry/yryxlink.h"
#include "geometry/yryxshape.h"
#include "scene/yryxcamera.h"
#include "scene/yryxlight.h"

namespace
{
using namespace ryxsdk_600;

// One factor: a switch of the option set on the write's side or the read's, or a state of the
// exporter (which a write without options follows), turned from its default.
struct OptionsSweepFactor
{
    const char* name;
    enum Side
    {
        eWrite,
        eRead,
        eState
    } side;
    int index;                       // the option, or the state
    std::vector<std::string> aspects; // what it asks left out, as the outcome names it
};

const std::vector<std::string> kOptionsSweepNodeAspects = {"geometry", "point", "polygon", "camera", "light",
                                                           "skeleton", "marker", "node"};
const std::vector<std::string> kOptionsSweepMaterialAspects = {"material", "material value"};
const std::vector<std::string> kOptionsSweepTextureAspects = {"texture", "media"};
const std::vector<std::string> kOptionsSweepLinkAspects = {"link", "skin ", "pose"};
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
        for (int i = 0; read && i < importer->GetTakeCount(); ++i)
            if (const YRyxTakeInfo* take = importer->GetTakeInfo(i)) takes.push_back(take->mName.ToChars());
        read = read && importer->Import(*back, readOptions);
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
        bool embeds = false;
        for (const OptionsSweepFactor* factor : turned)
            embeds = embeds || factor->aspects.empty();
        // embedded media are a folder beside the file, named where the file's images come from
        if (embeds) compare.passOver = {"folder", "file mode", "texture", "media"};
        // the file the options write otherwise is theirs: what else is left is the plain work's
        ryxoutcome::Outcome plainLeft = plain, cellLeft = cell;
        plainLeft.folder.erase("scene.ryx");
        cellLeft.folder.erase("scene.ryx");
        std::vector<ryxroad::RoadDifference> differences = ryxoutcome::OutcomeCompare(plainLeft, cellLeft, compare);
        std::string verdict;
        bool leftOut = false, keptSaid = false;
        for (const OptionsSweepFactor* factor : turned)
        {
            if (factor->aspects.empty()) continue;
            const std::set<std::string> aspects(factor->aspects.begin(), factor->aspects.end());
            // what the plain trip brings of the factor's content, and what of it the cell brings alike
            size_t held = 0, same = 0;
            for (const auto& [key, entry] : plain.scene)
                if (aspects.count(entry.aspect) && entry.set)
                {
                    ++held;
                    const auto found = cell.scene.find(key);
                    same += found != cell.scene.end() && found->second.text == entry.text &&
                            found->second.numbers == entry.numbers;
                }
            const size_t changed = std::erase_if(differences, [&aspects](const ryxroad::RoadDifference& difference)
                                                 { return aspects.count(difference.aspect) > 0; });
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
        return leftOut && keptSaid ? "left out in part, said" : leftOut ? "left out" : keptSaid ? "kept, said" : "same";
    }

    ryxsweep::PinnedFiles m_pinned;
};

// Every factor alone and every pair × every native row; without RYX_SWEEP_FULL, a slice: each factor
// alone through one of the rows.
TEST_F(OptionsSweep, EveryOptionDoesWhatItSaysAloneAndInPairs)
{
    const std::vector<OptionsSweepFactor> factors = OptionsSweepFactors();
    const int rows[] = {YRyxExporter::eRyxBinary, YRyxExporter::eRyxAscii, YRyxExporter::eRyxEncrypted,
                        YRyxExporter::eRyx5Binary, YRyxExporter::eRyx5Ascii};
    struct Planned
    {
        int row;
        std::vector<size_t> turned;
    };
    std::vector<Planned> cells;
    for (size_t r = 0; r < std::size(rows); ++r)
    {
        const int row = rows[r];
        for (size_t i = 0; i < factors.size(); ++i)
        {
            // the slice: each factor alone through one row, the rows taken in turn
            if (SweepTable::Full() || i % std::size(rows) == r) cells.push_back({row, {i}});
            // the exporter's states reach a write given no options, and its switches one given them
            for (size_t j = i + 1; SweepTable::Full() && j < factors.size(); ++j)
                if ((factors[i].side == OptionsSweepFactor::eState) == (factors[j].side == OptionsSweepFactor::eState) ||
                    (factors[i].side != OptionsSweepFactor::eWrite && factors[j].side != OptionsSweepFactor::eWrite))
                    cells.push_back({row, {i, j}});
        }
    }
    // the plain trip of each row, once: every cell of the row is held against it
    std::map<int, ryxoutcome::Outcome> plains;
    for (const int row : rows)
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
    const std::string slice = SweepTable::Full() ? "" : " (a slice: each alone, through one row)";
    SweepTable alone("Options alone × native rows" + slice, "option");
    SweepTable pairs("Options in pairs × native rows", "options");
    alone.Holding({"same", "left out", "kept, said", "left out in part, said", "named"});
    pairs.Holding({"same", "left out", "kept, said", "left out in part, said", "named"});
    for (size_t n = 0; n < cells.size(); ++n)
    {
        std::string name;
        for (size_t f : cells[n].turned)
            name += (name.empty() ? "" : " + ") + OptionsSweepFactorName(factors[f]);
        const std::string column = YRyxExporter::GetFileFormatDescription(cells[n].row);
        SweepTable& table = cells[n].turned.size() == 1 ? alone : pairs;
        table.Set(name, column, results[n]);
        EXPECT_TRUE(table.Passes(results[n])) << name << " × " << column << ": " << results[n];
    }
}

} // namespace
