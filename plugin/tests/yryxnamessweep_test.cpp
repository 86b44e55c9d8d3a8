// Every exporter row × the kinds of name users give × every object the row writes a name for
// (yryxnamessweep.h): the scene written with the name and read back through the importer row that
// reads the row's files, judged against the same scene with the plain names. Then the words of each
// format, as its reader's keyword tables hold them, given as names; then the SDK's rename and copy
// edits on a scene read back, written again through the row. The objects a row writes a name for are
// those its reader gives back from the plain scene, so a row registered later joins the tables.
#include "foundation/tests/sweeptable.h"
#include "foundation/tests/tempfolderfixture.h"
#include "mocap/yryxfileacclaimamc.h"
#include "mocap/yryxfileacclaimasf.h"
#include "mocap/yryxfilebiovision.h"
#include "mocap/yryxfilemotionanalysishtr.h"
#include "mocap/yryxfilepuppeteer.h"
#include "plugin/tests/yryxnamessweep.h"
#include "plugin/tests/yryxsweep.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace ryxsdk_600;
using namespace ryxnames;

// The roads a name takes into the file.
enum NamesSweepRoad
{
    eNamesSweepMade,   // the scene made with the name
    eNamesSweepRename, // a scene read back, its object renamed (YRyxObject::SetName, a texture's file
                       // name, a take's description, the scene's information)
    eNamesSweepCopy,   // a scene read back, its take copied under the name (YRyxScene::CreateTake and
                       // YFCurveNode::CopyFrom of every object's take)
};

const char* const kNamesSweepRoadNames[] = {"made", "rename", "copy"};

// Bytes of the file of the user's that a write replaces, or leaves when it refuses.
const char kNamesSweepUsersBytes[] = "the file of the user's\n";

// What a road needs to be taken: the objects renamed by an edit have their names in the scene read
// back before it, as the build's names in lower case after "was".
std::string NamesSweepBuildName(int object, int instance)
{
    std::string name = std::string("was") + kNamesPlain[object][instance];
    for (char& c : name)
        c = YAsciiToLower(c);
    return name;
}

bool NamesSweepEditApplies(int road, int object)
{
    if (road == eNamesSweepCopy) return object == eNamesTake;
    if (road == eNamesSweepRename) return object != eNamesTake && object != eNamesUserProperty;
    return true;
}

class NamesSweep : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        ryxsweep::PrepareFolder(m_dir);
    }

    // Writes the scene through the row to the file (which holds the user's bytes before), reads it
    // back into a new scene of the manager: the outcome, the scene read left in read.
    static void WriteAndRead(YRyxSdkManager& manager, YRyxScene& scene, int row, const std::string& folder,
                             YRyxSdkManager& into, YRyxScene*& read, NamesOutcome& outcome)
    {
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/scene." + YRyxExporter::GetFileFormatExtension(row);
        ryxsweep::WriteBytes(path, kNamesSweepUsersBytes);
        const std::set<std::string> before = ryxsweep::Entries(folder);
        const ryxroad::RoadWrite write = ryxroad::RoadExport(manager, scene, row, path);
        outcome.written = write.written;
        outcome.error = write.error;
        outcome.message = write.message;
        for (const std::string& entry : ryxsweep::Entries(folder))
            if (!before.count(entry)) outcome.folder.insert(entry);
        if (!write.written)
        {
            outcome.targetKept = ryxsweep::ReadBytes(path) == kNamesSweepUsersBytes && ryxsweep::Entries(folder) == before;
            return;
        }
        read = into.CreateYRyxScene();
        outcome.read = ryxroad::RoadImport(into, *read, row, path, &scene);
    }

    // The object's instance found in the scene read back by its name there (the build's, as the row
    // gave it back).
    static YRyxObject* NamesSweepFind(YRyxScene& scene, int object, const std::string& name)
    {
        YRyxEntity* entity = scene.GetEntity();
        const auto same = [&name](YRyxObject* o) { return o && name == o->GetNameWithoutNameSpacePrefix().ToChars(); };
        switch (object)
        {
        case eNamesNode:
        case eNamesMarker:
        case eNamesJoint:
            for (int i = 0; i < entity->GetNodeCount(); ++i)
                if (same(entity->GetNode(i))) return entity->GetNode(i);
            break;
        case eNamesMaterial:
            for (int i = 0; i < entity->GetMaterialCount(); ++i)
                if (same(entity->GetMaterial(i))) return entity->GetMaterial(i);
            break;
        case eNamesTexture:
            for (int i = 0; i < entity->GetTextureCount(); ++i)
                if (same(entity->GetTexture(i))) return entity->GetTexture(i);
            break;
        case eNamesPose:
            for (int i = 0; i < scene.GetPoseCount(); ++i)
                if (same(scene.GetPose(i))) return scene.GetPose(i);
            break;
        case eNamesCharacter:
            for (int i = 0; i < scene.GetCharacterCount(); ++i)
                if (same(scene.GetCharacter(i))) return scene.GetCharacter(i);
            break;
        case eNamesCharacterPose:
            for (int i = 0; i < scene.GetCharacterPoseCount(); ++i)
                if (same(scene.GetCharacterPose(i))) return scene.GetCharacterPose(i);
            break;
        default: break;
        }
        return nullptr;
    }

    // The edit of the road on the scene read back: each named instance of the object given its name.
    // "" when made, else why it cannot be.
    std::string Edit(YRyxSdkManager& manager, YRyxScene& scene, int road, int object, const NamesNaming& naming,
                     const std::string& folder)
    {
        const std::vector<NamesFound> found = NamesRead(scene, object);
        for (const auto& [key, name] : naming)
        {
            if (key.first != object) continue;
            const std::string was = NamesSweepBuildName(object, key.second);
            // the instance as the row gave it back: by the build's name, or by the file's name for it
            const auto at = std::find_if(found.begin(), found.end(), [&was](const NamesFound& f) { return f.name.find(was) != std::string::npos; });
            if (road == eNamesSweepCopy)
            {
                const std::string from = at == found.end() ? "" : at->name;
                const YRyxTakeInfo* source = scene.GetTakeInfo(YString(from.c_str()));
                if (!source) return "no take to copy";
                YRyxTakeInfo info = *source;
                info.mName = name.c_str();
                if (!scene.CreateTake(name.c_str())) return "the SDK makes no such take: " + std::string(scene.GetLastErrorString());
                YRyxEntity* entity = scene.GetEntity();
                std::vector<YRyxTakeNodeContainer*> holders;
                for (int i = 0; i < entity->GetNodeCount(); ++i)
                    holders.push_back(entity->GetNode(i));
                for (int i = 0; i < entity->GetMaterialCount(); ++i)
                    holders.push_back(entity->GetMaterial(i));
                for (int i = 0; i < entity->GetTextureCount(); ++i)
                    holders.push_back(entity->GetTexture(i));
                for (YRyxTakeNodeContainer* holder : holders)
                {
                    YRyxTakeNode* copyFrom = nullptr;
                    YRyxTakeNode* copyTo = nullptr;
                    for (int t = 0; t < holder->GetTakeNodeCount(); ++t)
                    {
                        if (from == holder->GetTakeNodeName(t)) copyFrom = holder->GetTakeNode(t);
                        if (name == holder->GetTakeNodeName(t)) copyTo = holder->GetTakeNode(t);
                    }
                    if (copyFrom && copyTo) copyTo->GetYFCurveNode()->CopyFrom(copyFrom->GetYFCurveNode());
                }
                if (!scene.SetTakeInfo(info)) return "no take information for the copy";
                if (key.second == 0 && !scene.SetCurrentTake(name.c_str())) return "the copy cannot be made current";
                continue;
            }
            if (object == eNamesTextureFile)
            {
                const std::string image = folder + "/images/" + name + ".png";
                ryxsweep::WriteBytes(image, std::string("\x89PNG\r\n\x1a\n", 8) + "renamed " + std::to_string(key.second));
                if (std::error_code missing; !std::filesystem::exists(image, missing)) return "the system holds no such file name";
                YRyxEntity* entity = scene.GetEntity();
                bool renamed = false;
                for (int i = 0; i < entity->GetTextureCount() && !renamed; ++i)
                    if (YRyxTexture* texture = entity->GetTexture(i);
                        texture && std::filesystem::path(texture->GetFileName()).filename().string().find(was) != std::string::npos)
                        renamed = texture->SetFileName(image.c_str());
                if (!renamed) return "no texture file to rename";
                continue;
            }
            if (object == eNamesTakeText)
            {
                const std::vector<std::string> takes = ryxroad::RoadTakeNames(scene);
                bool set = false;
                for (const std::string& take : takes)
                    if (const YRyxTakeInfo* info = scene.GetTakeInfo(YString(take.c_str()));
                        info && std::string(info->mDescription.ToChars()).find(was) != std::string::npos)
                    {
                        YRyxTakeInfo changed = *info;
                        changed.mDescription = name.c_str();
                        set = scene.SetTakeInfo(changed);
                    }
                if (!set) return "no take description to change";
                continue;
            }
            if (object == eNamesSceneText)
            {
                YRyxSceneInfo* info = scene.GetSceneInfo();
                if (!info) return "no scene information to change";
                for (YString* field : {&info->mTitle, &info->mSubject, &info->mAuthor, &info->mKeywords, &info->mRevision,
                                       &info->mComment})
                    *field = name.c_str();
                continue;
            }
            YRyxObject* target = at == found.end() ? nullptr : NamesSweepFind(scene, object, at->name);
            if (!target) return "no " + std::string(kNamesObjectNames[object]) + " to rename";
            target->SetName(name.c_str());
        }
        (void)manager;
        return "";
    }

    // One road of a case: the scene built with the naming (on the made road) or with the build's
    // names and then edited to the naming, written through the row and read back.
    NamesOutcome Run(int row, int road, int object, const NamesNaming& naming, const std::string& folder)
    {
        NamesOutcome outcome;
        outcome.where = folder;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        NamesNaming built = naming;
        if (road != eNamesSweepMade)
            for (auto& [key, name] : built)
                name = NamesSweepBuildName(key.first, key.second);
        outcome.made = NamesBuild(manager, *scene, folder, built);
        if (outcome.made.empty() && road == eNamesSweepMade) outcome.made = NamesHeld(*scene, naming);
        if (!outcome.made.empty()) return outcome;
        YRyxSdkManager firstManager;
        YRyxScene* source = scene;
        YRyxSdkManager* sourceManager = &manager;
        if (road != eNamesSweepMade)
        {
            NamesOutcome first;
            YRyxScene* read = nullptr;
            WriteAndRead(manager, *scene, row, folder + "/first", firstManager, read, first);
            if (!first.written || !first.read.empty() || !read)
            {
                outcome.made = "the first trip fails: " + first.error + first.read;
                return outcome;
            }
            outcome.made = Edit(firstManager, *read, road, object, naming, folder);
            if (outcome.made.empty()) outcome.made = NamesHeld(*read, naming);
            if (!outcome.made.empty()) return outcome;
            source = read;
            sourceManager = &firstManager;
        }
        YRyxSdkManager readManager;
        YRyxScene* read = nullptr;
        WriteAndRead(*sourceManager, *source, row, folder + "/out", readManager, read, outcome);
        if (read && outcome.read.empty()) NamesTake(outcome, *read);
        return outcome;
    }

    // The plain case of the row and road (on an edit's road, of as many objects as the case edits),
    // run once per process: the tests share it (its folder is named by its outcome's where).
    const NamesOutcome& Plain(int row, int road, int object, int instances = 1)
    {
        static std::map<std::tuple<int, int, int>, NamesOutcome> plains;
        const std::tuple<int, int, int> key{row, road, road == eNamesSweepMade ? -1 : object * 4 + instances};
        auto found = plains.find(key);
        if (found != plains.end()) return found->second;
        NamesNaming naming;
        if (road != eNamesSweepMade)
            for (int i = 0; i < instances && i < NamesInstances(object); ++i)
                naming[{object, i}] = kNamesPlain[object][i];
        return plains[key] = Run(row, road, object, naming, Path("plain"));
    }

    // The objects the row writes: those its reader gives back from the plain scene written by any
    // row of files of its extension (a row that drops one its reader reads must say so).
    std::vector<int> Objects(int row)
    {
        std::vector<int> objects;
        const NamesOutcome& own = Plain(row, eNamesSweepMade, -1);
        if (!own.written || !own.read.empty()) return objects;
        const std::string extension = YRyxExporter::GetFileFormatExtension(row);
        for (int object = 0; object < eNamesObjectCount; ++object)
            for (int other = 0; other < YRyxExporter::eFileFormatCount; ++other)
                if (extension == YRyxExporter::GetFileFormatExtension(other) &&
                    !Plain(other, eNamesSweepMade, -1).names[object].empty())
                {
                    objects.push_back(object);
                    break;
                }
        return objects;
    }

    // One cell; run in a child process, which an exception must not leave running the tests.
    std::string Cell(int row, int road, int object, const std::vector<std::string>& names)
    {
        try
        {
            return CellHere(row, road, object, names);
        }
        catch (const std::exception& error)
        {
            return std::string("exception: ") + error.what();
        }
    }

    std::string CellHere(int row, int road, int object, const std::vector<std::string>& names)
    {
        if (!NamesSweepEditApplies(road, object)) return "-";
        const NamesOutcome& plain = Plain(row, road, object, int(names.size()));
        if (!plain.made.empty()) return "-";
        if (!plain.written || !plain.read.empty())
            return "the plain scene fails: " + NamesShown(plain.error + plain.read);
        const NamesNaming naming = NamesNamingOf(object, names);
        if (names.size() > size_t(NamesInstances(object))) return "-";
        const NamesOutcome test = Run(row, road, object, naming, Path("case"));
        return NamesVerdict(ryxroad::RoadFormatWords(row), object, naming, plain, test);
    }

    ryxsweep::PinnedFiles m_pinned;
};

// The rows the sweep runs: every row when whole, else a slice.
std::vector<int> NamesSweepRows(const std::vector<int>& slice)
{
    std::vector<int> rows;
    for (int row = 0; row < YRyxExporter::eFileFormatCount; ++row)
        if (SweepTable::Full() || std::find(slice.begin(), slice.end(), row) != slice.end()) rows.push_back(row);
    return rows;
}

// The words of the keyword tables of the reader of the exporter's row.
std::vector<std::string> NamesSweepFormatWords(int row)
{
    std::vector<std::string> words;
    const auto add = [&words](const YToken* table)
    {
        for (; table && table->mToken && *table->mToken; ++table)
            words.push_back(table->mToken);
    };
    switch (ryxsweep::ImporterRowOf(row))
    {
    case YRyxImporter::eBiovisionBvh:
        for (const YToken* table : {YRyxFileBiovision::mMain, YRyxFileBiovision::mHierarchy, YRyxFileBiovision::mJoint,
                                    YRyxFileBiovision::mChannels, YRyxFileBiovision::mMotion})
            add(table);
        break;
    case YRyxImporter::eMotionAnalysisHtr:
        for (const YToken* table : {YRyxFileMotionAnalysisHtr::mMainT, YRyxFileMotionAnalysisHtr::mHeaderT,
                                    YRyxFileMotionAnalysisHtr::mFileTypeT, YRyxFileMotionAnalysisHtr::mDataTypeT,
                                    YRyxFileMotionAnalysisHtr::mRotationOrderT, YRyxFileMotionAnalysisHtr::mCalibrationUnitsT,
                                    YRyxFileMotionAnalysisHtr::mRotationUnitsT, YRyxFileMotionAnalysisHtr::mAxisT})
            add(table);
        break;
    case YRyxImporter::ePuppeteerVpm: add(YRyxFilePuppeteer::mMain); break;
    case YRyxImporter::eAcclaimAsf:
        for (const char* word : YRyxFileAcclaimAsf::Keywords())
            words.push_back(word);
        break;
    case YRyxImporter::eAcclaimAmc:
        for (const char* word : YRyxFileAcclaimAmc::Keywords())
            words.push_back(word);
        break;
    default: break;
    }
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

} // namespace

// Every row × object × kind of name, on the road of the scene made with the name. Without
// RYX_SWEEP_FULL a slice: the version 6 binary, TRC and BVH rows and a few kinds.
TEST_F(NamesSweep, EveryRowKeepsOrSaysEveryName)
{
    const std::vector<int> rows = NamesSweepRows({YRyxExporter::eRyxBinary, YRyxExporter::eMotionAnalysisTrc,
                                                  YRyxExporter::eBiovisionBvh});
    const std::set<std::string> sliceKinds = {"blank", "line feed", "empty", "colon", "pair: blank and _", "1,000 bytes"};
    struct Case
    {
        int row, object;
        size_t kind;
    };
    std::vector<Case> cases;
    std::map<int, std::vector<int>> objects;
    for (int row : rows)
    {
        objects[row] = Objects(row);
        for (int object : objects[row])
            for (size_t k = 0; k < NamesKinds().size(); ++k)
                if (SweepTable::Full() || sliceKinds.count(NamesKinds()[k].column)) cases.push_back({row, object, k});
    }
    const std::vector<std::string> cells = ryxsweep::RunForked(
        cases.size(), [&](size_t i) { return Cell(cases[i].row, eNamesSweepMade, cases[i].object, NamesKinds()[cases[i].kind].names); });
    SweepTable table(std::string("Exporter rows × objects × kinds of name, written and read back") +
                         (SweepTable::Full() ? "" : " (a slice)"),
                     "row · object");
    table.Holding(NamesHolding());
    table.NotApplicable(NamesNotApplicable());
    for (const NamesKind& kind : NamesKinds())
        table.Columns({kind.column});
    for (int row : rows)
        if (objects[row].empty())
        {
            const NamesOutcome& plain = Plain(row, eNamesSweepMade, -1);
            const std::string why = "the plain scene fails: " + NamesShown(plain.error + plain.read);
            table.Set(YRyxExporter::GetFileFormatDescription(row), NamesKinds().front().column, why);
            ADD_FAILURE() << YRyxExporter::GetFileFormatDescription(row) << ": " << why;
        }
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const std::string row = std::string(YRyxExporter::GetFileFormatDescription(cases[i].row)) + " · " +
                                kNamesObjectNames[cases[i].object];
        table.Set(row, NamesKinds()[cases[i].kind].column, cells[i]);
        EXPECT_TRUE(table.Passes(cells[i])) << row << " × " << NamesKinds()[cases[i].kind].column << ": " << cells[i];
    }
}

// Every word of the keyword tables of a row's reader, given as the name of each object the row
// writes a name for.
TEST_F(NamesSweep, EveryFormatsOwnWordsAreNamesToo)
{
    const std::vector<int> rows = NamesSweepRows({YRyxExporter::eMotionAnalysisHtr});
    struct Case
    {
        int row, object;
        std::string word;
    };
    std::vector<Case> cases;
    for (int row : rows)
    {
        const std::vector<std::string> words = NamesSweepFormatWords(row);
        if (words.empty()) continue;
        for (int object : Objects(row))
            for (const std::string& word : words)
                cases.push_back({row, object, word});
    }
    if (!SweepTable::Full() && cases.size() > 12) cases.resize(12);
    const std::vector<std::string> cells = ryxsweep::RunForked(
        cases.size(), [&](size_t i) { return Cell(cases[i].row, eNamesSweepMade, cases[i].object, {cases[i].word}); });
    SweepTable table(std::string("The words of each format's reader × objects, written and read back") +
                         (SweepTable::Full() ? "" : " (a slice)"),
                     "row: word");
    table.Holding(NamesHolding());
    table.NotApplicable(NamesNotApplicable());
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const std::string row = std::string(YRyxExporter::GetFileFormatDescription(cases[i].row)) + ": " + cases[i].word;
        table.Set(row, kNamesObjectNames[cases[i].object], cells[i]);
        EXPECT_TRUE(table.Passes(cells[i])) << row << " × " << kNamesObjectNames[cases[i].object] << ": " << cells[i];
    }
}

// The SDK's rename and copy edits × every row × object × kind: a scene read back, edited to the name,
// written through the row again and read back, judged against the same edit to the plain names.
TEST_F(NamesSweep, EveryEditKeepsOrSaysEveryName)
{
    const std::vector<int> rows = NamesSweepRows({YRyxExporter::eRyx5Binary});
    const std::set<std::string> sliceKinds = {"line feed", "empty", "pair: case apart"};
    struct Case
    {
        int road, row, object;
        size_t kind;
    };
    std::vector<Case> cases;
    for (int road : {eNamesSweepRename, eNamesSweepCopy})
        for (int row : rows)
            for (int object : Objects(row))
                if (NamesSweepEditApplies(road, object))
                    for (size_t k = 0; k < NamesKinds().size(); ++k)
                        if (SweepTable::Full() || sliceKinds.count(NamesKinds()[k].column)) cases.push_back({road, row, object, k});
    const std::vector<std::string> cells = ryxsweep::RunForked(
        cases.size(), [&](size_t i) { return Cell(cases[i].row, cases[i].road, cases[i].object, NamesKinds()[cases[i].kind].names); });
    SweepTable table(std::string("The SDK's edits × exporter rows × objects × kinds of name") + (SweepTable::Full() ? "" : " (a slice)"),
                     "edit · row · object");
    table.Holding(NamesHolding());
    table.NotApplicable(NamesNotApplicable());
    for (const NamesKind& kind : NamesKinds())
        table.Columns({kind.column});
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const std::string row = std::string(kNamesSweepRoadNames[cases[i].road]) + " · " +
                                YRyxExporter::GetFileFormatDescription(cases[i].row) + " · " + kNamesObjectNames[cases[i].object];
        table.Set(row, NamesKinds()[cases[i].kind].column, cells[i]);
        EXPECT_TRUE(table.Passes(cells[i])) << row << " × " << NamesKinds()[cases[i].kind].column << ": " << cells[i];
    }
}
