// Every row of the exporter over scenes of every kind a writer may touch, each over a file of the
// user's: the write leaves the scene it writes exactly as it was (every node's values, both pivot
// sets, limits, points, every take's curves, names, the current take, the settings, the manager's
// objects), and writing it again, into another folder, is the same work done plainly: the same
// bytes, the same message, the same files beside it. A refusal leaves the user's file and the folder
// as they were and names the file. A write that a call-out stops, or that the disk stops, leaves the
// scene as it was too, and the user's file as it was or the file the plain write writes. The rows
// are the exporter's own and the read scenes the importer's, so a row registered later joins the
// sweep.
#include "foundation/tests/sweeptable.h"
#include "foundation/tests/tempfolderfixture.h"
#include "io/tests/yryximportstate.h"
#include "plugin/tests/yryxsweep.h"
#include "scene/tests/yryxscenestate.h"
#include "scene/yryxlimitsutilities.h"
#include "scene/yryxnodelimits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace ryxsdk_600;

// The scenes each row writes, in the table's order; after them one scene read through each row of
// the importer, from what the exporter's row of its format writes of the sweep scene.
enum LeavesSceneKind
{
    eLeavesSweepScene,   // the writer sweep's: a keyed skeleton, keyed markers, a textured cube
    eLeavesContent,      // the reader sweep's: some of everything, settings away from their defaults
    eLeavesPivots,       // the sweep scene with active pivots, rotation orders, limits and a mesh pivot
    eLeavesTakes,        // the sweep scene with three takes, the second current
    eLeavesBuiltCount
};

const char* const kLeavesSceneNames[eLeavesBuiltCount] = {"sweep scene", "content", "pivots", "takes"};

// The ways a write is stopped, each over the pivots and the takes scenes.
enum LeavesStop
{
    eLeavesCalloutStops,    // the middle progress call-out destroys every node under the root
    eLeavesCalloutDestroys, // it destroys a joint, a marker and the mesh
    eLeavesDiskFull,        // RLIMIT_FSIZE at half the file, SIGXFSZ ignored
    eLeavesStopCount
};

const char* const kLeavesStopNames[eLeavesStopCount] = {"call-out stops", "call-out destroys", "disk full"};

// The middle call-out destroys the nodes named, once.
YRyxSdkManager* gLeavesManager = nullptr;
std::vector<std::string> gLeavesDoomed;
int gLeavesCalls = 0;
int gLeavesDestroyAt = 0;
void LeavesProgress(const char*, const char*, float)
{
    ++gLeavesCalls;
    if (gLeavesCalls != gLeavesDestroyAt || !gLeavesManager) return;
    for (const std::string& name : gLeavesDoomed)
        if (YRyxNode* node = gLeavesManager->FindYRyxNode(name.c_str(), 0))
            gLeavesManager->DestroyYRyxNode(node, true);
}

std::vector<std::string> LeavesDoomed(LeavesStop stop)
{
    return stop == eLeavesCalloutStops ? std::vector<std::string>{"Hips", "Markers", "Box"}
                                       : std::vector<std::string>{"Spine", "M2", "Box"};
}

YRyxNode* LeavesNode(YRyxSdkManager& manager, const char* name)
{
    return manager.FindYRyxNode(name, 0);
}

// Pivots as files and users set them: both sets active on the root joint with offsets, pivots,
// pre- and post-rotations and other rotation orders; a joint whose rotation space serves its
// manual limits only; a joint with automatic limits and a post-rotation; a cube with a geometric
// transform, a pivot of its own and normals; a marker with a rotation offset.
void LeavesAddPivots(YRyxSdkManager& manager)
{
    const YRyxNode::EPivotSet source = YRyxNode::eSourceSet, destination = YRyxNode::eDestinationSet;
    if (YRyxNode* hips = LeavesNode(manager, "Hips"))
    {
        hips->SetPivotState(source, YRyxNode::ePivotActive);
        hips->SetPreRotation(source, YRyxVector4(10.0, 20.0, 30.0));
        hips->SetPostRotation(source, YRyxVector4(0.0, 0.0, 15.0));
        hips->SetRotationOffset(source, YRyxVector4(1.0, 0.0, 2.0));
        hips->SetRotationPivot(source, YRyxVector4(0.0, 3.0, 0.0));
        hips->SetScalingPivot(source, YRyxVector4(0.5, 0.0, 0.0));
        hips->SetScalingOffset(source, YRyxVector4(0.0, 0.25, 0.0));
        hips->SetRotationOrder(source, eEulerZXY);
        hips->SetPivotState(destination, YRyxNode::ePivotActive);
        hips->SetRotationPivot(destination, YRyxVector4(0.0, 1.0, 0.0));
        hips->SetPreRotation(destination, YRyxVector4(5.0, 0.0, 0.0));
        hips->SetRotationOrder(destination, eEulerYXZ);
    }
    if (YRyxNode* spine = LeavesNode(manager, "Spine"))
    {
        YRyxLimitsUtilities limits(spine->GetLimits());
        limits.SetAuto(YRyxLimitsUtilities::eTranslation, false);
        limits.SetDefault(YRyxLimitsUtilities::eTranslation, YRyxVector4(0.0, 10.0, 0.0));
        limits.SetAuto(YRyxLimitsUtilities::eRotation, false);
        limits.SetDefault(YRyxLimitsUtilities::eRotation, YRyxVector4(0.0, 0.0, 90.0));
        limits.SetRotationAxis(YRyxVector4(0.0, 0.0, -90.0));
        limits.SetRotationType(YRyxLimitsUtilities::eRotationSpheric);
        limits.SetEnable(YRyxLimitsUtilities::eRotation, true);
        limits.SetMin(YRyxLimitsUtilities::eRotation, YRyxVector4(-45.0, -45.0, -45.0));
        limits.SetMax(YRyxLimitsUtilities::eRotation, YRyxVector4(45.0, 45.0, 45.0));
        spine->SetPivotState(source, YRyxNode::ePivotActive);
    }
    if (YRyxNode* head = LeavesNode(manager, "Head"))
    {
        head->SetPivotState(source, YRyxNode::ePivotActive);
        head->SetPostRotation(source, YRyxVector4(0.0, 30.0, 0.0));
        head->SetRotationOrder(source, eEulerYZX);
    }
    if (YRyxNode* box = LeavesNode(manager, "Box"))
    {
        box->SetDefaultT(YRyxVector4(4.0, 0.0, -2.0));
        box->SetPivotState(source, YRyxNode::ePivotActive);
        box->SetGeometricTranslation(source, YRyxVector4(1.0, 2.0, 3.0));
        box->SetGeometricRotation(source, YRyxVector4(0.0, 45.0, 0.0));
        box->SetGeometricScaling(source, YRyxVector4(2.0, 2.0, 2.0, 1.0));
        if (YRyxMesh* mesh = box->GetMesh())
        {
            YRyxXMatrix pivot;
            pivot.SetT(YRyxVector4(0.5, 0.0, 0.0));
            mesh->SetPivot(pivot);
            mesh->ComputeVertexNormals();
        }
    }
    if (YRyxNode* marker = LeavesNode(manager, "M1"))
    {
        marker->SetPivotState(source, YRyxNode::ePivotActive);
        marker->SetRotationOffset(source, YRyxVector4(0.0, 0.0, 1.5));
    }
}

// Two more takes of other keys and spans; the second take of the scene is current.
void LeavesAddTakes(YRyxSdkManager& manager, YRyxScene& scene)
{
    YTime period;
    period.SetTime(0, 0, 0, 1, 0, YTime::eMode30);
    const char* const takes[] = {"Take 002", "Take 003"};
    for (int t = 0; t < 2; ++t)
    {
        scene.CreateTake(takes[t]);
        scene.SetCurrentTake(takes[t]);
        YRyxTakeInfo info;
        info.mName = takes[t];
        info.mDescription = t == 0 ? "the second" : "the third";
        info.mLocalTimeSpan.Set(period * (5 * t), period * (90 + 5 * t));
        info.mReferenceTimeSpan = info.mLocalTimeSpan;
        scene.SetTakeInfo(info);
        for (const char* name : {"Hips", "Spine", "M1", "M3"})
            if (YRyxNode* node = LeavesNode(manager, name); node && node->GetCurrentTakeNode())
            {
                YRyxTakeNode* take = node->GetCurrentTakeNode();
                const float sign = t == 0 ? 1.0f : -1.0f;
                ryxsweep::KeyEachFrame(take->GetTranslationY(), [sign](int f) { return sign * float(f % 17); });
                ryxsweep::KeyEachFrame(take->GetEulerRotationX(), [sign](int f) { return sign * 2.0f * float(f); });
            }
    }
    scene.SetCurrentTake(takes[0]);
}

const char kLeavesUsersBytes[] = "the user's own bytes\n";

class WriterLeavesTheSceneSweep : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        m_texture = ryxsweep::PrepareFolder(m_dir);
    }

    static int ColumnCount() { return int(eLeavesBuiltCount) + int(YRyxImporter::eFileFormatCount); }

    static std::string ColumnName(int column)
    {
        if (column < eLeavesBuiltCount) return kLeavesSceneNames[column];
        return std::string("read ") + YRyxImporter::GetFileFormatExtension(column - eLeavesBuiltCount) + " (" +
               std::to_string(column - eLeavesBuiltCount) + ")";
    }

    // A fresh folder.
    std::string Folder(const std::string& name) const
    {
        const std::string folder = Path(name);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        return folder;
    }

    // Writes the scene through the row with the options: empty, or why not; what the write said, with
    // its folder as "<folder>", in said when asked.
    static std::string Write(YRyxSdkManager& manager, YRyxScene& scene, int row, YStreamOptions* options,
                             const std::string& path, std::string* said = nullptr)
    {
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(row);
        const bool written = exporter->Export(scene, options);
        const std::string fault = written ? "" : std::string("not written: ") + exporter->GetLastErrorString();
        if (said)
        {
            YString message;
            exporter->GetMessage(message);
            *said = message.ToChars();
            const std::string folder = std::filesystem::path(path).parent_path().string();
            for (size_t at = 0; (at = said->find(folder, at)) != std::string::npos; at += 8)
                said->replace(at, folder.size(), "<folder>");
        }
        manager.DestroyYRyxExporter(exporter);
        return fault;
    }

    // What a refused or stopped write did not leave as it was: the user's file (its bytes), the
    // folder (an entry left or removed), or an error that names no file; "" when all is.
    static std::string LeftAsItWas(const std::string& path, const std::string& error,
                                   const ryxoutcome::OutcomeFolder& before)
    {
        std::vector<std::string> faults;
        if (ryxsweep::ReadBytes(path) != kLeavesUsersBytes) faults.push_back("the user's file changed");
        for (const std::string& line :
             ryxsweep::FolderDifferences(before, ryxsweep::FolderOutcome(std::filesystem::path(path).parent_path().string())))
            faults.push_back(line);
        if (error.find(std::filesystem::path(path).filename().string()) == std::string::npos)
            faults.push_back("the error names no file: \"" + error + "\"");
        return ryxsweep::FirstDifference(faults);
    }

    // The file that the importer's row reads the scene of the column from: what the exporter's row
    // of its format writes of the sweep scene (an AMC file with its ASF file beside it). Empty when
    // no row writes the format.
    std::string SourceFile(int importerRow)
    {
        const int row = ryxsweep::ExporterRowOf(importerRow);
        if (row < 0) return "";
        const std::string folder = Folder("source_" + std::to_string(importerRow));
        const std::string path = folder + "/source." + YRyxExporter::GetFileFormatExtension(row);
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        ryxsweep::BuildScene(manager, *scene, m_texture);
        if (row == YRyxExporter::eAcclaimAmc)
        {
            YStreamOptions* options = ryxsweep::OptionsOf(manager, YRyxExporter::eAcclaimAsf);
            Write(manager, *scene, YRyxExporter::eAcclaimAsf, options, folder + "/source.asf");
            Write(manager, *scene, row, options, path);
            if (options) options->Destroy(0);
        }
        else
        {
            YStreamOptions* options = ryxsweep::OptionsOf(manager, row);
            Write(manager, *scene, row, options, path);
            if (options) options->Destroy(0);
        }
        manager.DestroyYRyxScene(scene, true);
        return std::filesystem::exists(path) ? path : "";
    }

    // Reads the file into the scene through the importer's row (an AMC file onto the skeleton of
    // the ASF file beside it); false when it does not read.
    static bool ReadInto(YRyxSdkManager& manager, YRyxScene& scene, int importerRow, const std::string& path)
    {
        YStreamOptions* options = nullptr;
        bool read = true;
        if (importerRow == YRyxImporter::eAcclaimAmc)
        {
            options = YStreamOptionsMotionCreate();
            YRyxImporter* importer = manager.CreateYRyxImporter();
            importer->SetFileFormat(YRyxImporter::eAcclaimAsf);
            const std::string skeleton = std::filesystem::path(path).replace_extension(".asf").string();
            read = importer->Initialize(skeleton.c_str()) && importer->Import(scene, options);
            manager.DestroyYRyxImporter(importer);
        }
        YRyxImporter* importer = manager.CreateYRyxImporter();
        importer->SetFileFormat(importerRow);
        read = read && importer->Initialize(path.c_str()) && importer->Import(scene, options);
        manager.DestroyYRyxImporter(importer);
        if (options) options->Destroy(0);
        return read;
    }

    // Builds the column's scene; false when it cannot be had (no row writes the format read).
    bool BuildColumn(YRyxSdkManager& manager, YRyxScene& scene, int column)
    {
        switch (column)
        {
        case eLeavesSweepScene: ryxsweep::BuildScene(manager, scene, m_texture); return true;
        case eLeavesContent: scenestate::AddSceneContent(manager, scene); return true;
        case eLeavesPivots:
            ryxsweep::BuildScene(manager, scene, m_texture);
            LeavesAddPivots(manager);
            return true;
        case eLeavesTakes:
            ryxsweep::BuildScene(manager, scene, m_texture);
            LeavesAddTakes(manager, scene);
            return true;
        default: break;
        }
        const int importerRow = column - eLeavesBuiltCount;
        std::string& source = m_sources[importerRow];
        if (source.empty()) source = SourceFile(importerRow);
        return !source.empty() && ReadInto(manager, scene, importerRow, source);
    }

    // The first line where two states differ, both sides, shortened.
    static std::string FirstDifference(const std::string& before, const std::string& after)
    {
        size_t at = 0;
        while (at < before.size() && at < after.size() && before[at] == after[at])
            ++at;
        const size_t start = before.rfind('\n', at == 0 ? 0 : at - 1);
        const size_t from = start == std::string::npos ? 0 : start + 1;
        // The node or object the line belongs to.
        const size_t owner = before.rfind("\nnode ", from);
        std::string where;
        if (owner != std::string::npos)
            where = before.substr(owner + 1, before.find('\n', owner + 1) - owner - 1) + ": ";
        const auto line = [from](const std::string& text)
        {
            const size_t end = text.find('\n', from);
            std::string shown = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
            return shown.size() > 90 ? shown.substr(0, 90) + "..." : shown;
        };
        return where + "\"" + line(before) + "\" became \"" + line(after) + "\"";
    }

    // Where two files of a row first differ; empty when they are the same bytes.
    static std::string FileDifference(const std::string& first, const std::string& second)
    {
        if (first == second) return "";
        size_t at = 0;
        while (at < first.size() && at < second.size() && first[at] == second[at])
            ++at;
        return "the second file differs from byte " + std::to_string(at) + " (" + std::to_string(first.size()) +
               " and " + std::to_string(second.size()) + " bytes)";
    }

    // What one write of the row leaves of the column's scene, learnt once per child process: the
    // progress call-outs and the file's size.
    struct Baseline
    {
        bool done = false;
        int calls = 0;
        size_t size = 0;
        std::string bytes; // the file the write wrote
    };

    // One cell: the row writes the column's scene twice. Empty, "refused" when the row does not
    // write it (and leaves it as it was), or what went wrong.
    std::string Writes(int row, int column)
    {
        const std::string one = Folder("one"), two = Folder("two");
        const std::string name = std::string("/target.") + YRyxExporter::GetFileFormatExtension(row);
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        if (!BuildColumn(manager, *scene, column))
        {
            manager.DestroyYRyxScene(scene, true);
            return "-";
        }
        YStreamOptions* options = ryxsweep::RowOptions(manager, *scene, row, Path("skeleton_for_amc.asf"));
        if (options) options->ProgressCallback = LeavesProgress;
        const std::string before = scenestate::SceneDeepStateText(*scene);
        gLeavesCalls = gLeavesDestroyAt = 0;
        ryxsweep::WriteBytes(one + name, kLeavesUsersBytes);
        const ryxoutcome::OutcomeFolder folderBefore = ryxsweep::FolderOutcome(one);
        std::string firstSaid;
        const std::string first = Write(manager, *scene, row, options, one + name, &firstSaid);
        Baseline& baseline = m_baselines[{row, column}];
        baseline.done = true;
        baseline.calls = gLeavesCalls;
        baseline.bytes = first.empty() ? ryxsweep::ReadBytes(one + name) : std::string();
        baseline.size = baseline.bytes.size();
        const std::string after = scenestate::SceneDeepStateText(*scene);
        std::string fault;
        if (after != before) fault = "the write changed the scene: " + FirstDifference(before, after);
        if (first.empty())
        {
            // The second write is the first done again, plainly: nothing of the user's there.
            std::string secondSaid;
            const std::string second = Write(manager, *scene, row, options, two + name, &secondSaid);
            std::vector<std::string> differences;
            if (!second.empty())
                differences.push_back("the second write failed: " + second);
            else
            {
                if (const std::string files = FileDifference(ryxsweep::ReadBytes(one + name), ryxsweep::ReadBytes(two + name));
                    !files.empty())
                    differences.push_back(files);
                for (const std::string& line : ryxsweep::MessageDifferences(firstSaid, secondSaid))
                    differences.push_back("the second write " + line);
                for (const std::string& line : ryxsweep::FolderDifferences(ryxsweep::FolderOutcome(one, {name.substr(1)}),
                                                                           ryxsweep::FolderOutcome(two, {name.substr(1)})))
                    differences.push_back("beside the second file: " + line);
            }
            if (!differences.empty()) fault += (fault.empty() ? "" : "; ") + ryxsweep::FirstDifference(differences);
        }
        else if (const std::string kept = LeftAsItWas(one + name, first, folderBefore); !kept.empty())
            fault += (fault.empty() ? "refused, but " : "; refused, but ") + kept;
        if (options) options->Destroy(0);
        manager.DestroyYRyxScene(scene, true);
        if (!fault.empty()) return fault;
        return first.empty() ? "ok" : "refused";
    }

    // One cell of a stopped write of the column's scene: afterwards the scene is what it would be
    // had the call-out destroyed its nodes without any write, or, for a full disk, as it was.
    std::string Stopped(int row, int column, LeavesStop stop)
    {
        Baseline& baseline = m_baselines[{row, column}];
        if (!baseline.done) Writes(row, column);
        if (stop != eLeavesDiskFull && baseline.calls == 0) return "-"; // the row reports no progress
        if (stop == eLeavesDiskFull && baseline.size == 0) return "-";  // the row writes nothing
        const std::string one = Folder("one");
        const std::string path = one + "/target." + YRyxExporter::GetFileFormatExtension(row);

        std::string expected;
        {
            YRyxSdkManager manager;
            YRyxScene* scene = manager.CreateYRyxScene();
            BuildColumn(manager, *scene, column);
            YStreamOptions* options = ryxsweep::RowOptions(manager, *scene, row, Path("skeleton_for_amc.asf"));
            if (stop != eLeavesDiskFull)
                for (const std::string& doomed : LeavesDoomed(stop))
                    if (YRyxNode* node = manager.FindYRyxNode(doomed.c_str(), 0)) manager.DestroyYRyxNode(node, true);
            expected = scenestate::SceneDeepStateText(*scene);
            if (options) options->Destroy(0);
            manager.DestroyYRyxScene(scene, true);
        }

        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        BuildColumn(manager, *scene, column);
        YStreamOptions* options = ryxsweep::RowOptions(manager, *scene, row, Path("skeleton_for_amc.asf"));
        if (options) options->ProgressCallback = LeavesProgress;
        gLeavesCalls = 0;
        gLeavesDestroyAt = stop == eLeavesDiskFull ? 0 : (baseline.calls + 1) / 2;
        gLeavesManager = &manager;
        gLeavesDoomed = stop == eLeavesDiskFull ? std::vector<std::string>() : LeavesDoomed(stop);
        std::string written;
        ryxsweep::WriteBytes(path, kLeavesUsersBytes);
        const ryxoutcome::OutcomeFolder folderBefore = ryxsweep::FolderOutcome(one);
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (stop == eLeavesDiskFull) limit = std::make_unique<FileSizeLimit>(rlim_t(std::max<size_t>(1, baseline.size / 2)));
            written = Write(manager, *scene, row, options, path);
        }
        gLeavesManager = nullptr;
        const std::string after = scenestate::SceneDeepStateText(*scene);
        if (options) options->Destroy(0);
        manager.DestroyYRyxScene(scene, true);
        if (after != expected) return "the scene is not as it was: " + FirstDifference(expected, after);
        // Stopped: the user's file as it was, the disk's reason given; gone on: the plain write's file.
        if (!written.empty())
        {
            if (const std::string kept = LeftAsItWas(path, written, folderBefore); !kept.empty()) return kept;
            if (stop == eLeavesDiskFull && written.find(std::strerror(EFBIG)) == std::string::npos)
                return "no \"" + std::string(std::strerror(EFBIG)) + "\": \"" + written + "\"";
        }
        else if (const std::string files = FileDifference(baseline.bytes, ryxsweep::ReadBytes(path)); !files.empty())
            return "went on, but " + files;
        return "ok";
    }

    ryxsweep::PinnedFiles m_pinned;
    std::string m_texture;
    std::map<int, std::string> m_sources;
    std::map<std::pair<int, int>, Baseline> m_baselines;
};

// Every exporter row × every scene, and the stopped writes of the pivots and takes scenes; without
// RYX_SWEEP_FULL, a diagonal slice of them.
TEST_F(WriterLeavesTheSceneSweep, EveryRowLeavesEveryScene)
{
    SweepTable table(SweepTable::Full() ? "Writers × the scene they write"
                                        : "Writers × the scene they write (a slice: \"-\" also marks a case not run)",
                     "exporter row");
    table.Holding({"refused"});
    struct Case
    {
        int row;
        int column; // a scene, or past them a stopped write (of the pivots scene, then the takes scene)
    };
    std::vector<std::string> columns;
    for (int column = 0; column < ColumnCount(); ++column)
        columns.push_back(ColumnName(column));
    for (int scene : {eLeavesPivots, eLeavesTakes})
        for (int stop = 0; stop < eLeavesStopCount; ++stop)
            columns.push_back(std::string(kLeavesStopNames[stop]) + " (" + kLeavesSceneNames[scene] + ")");
    table.Columns(columns);
    std::vector<Case> cases;
    for (int row = 0; row < YRyxExporter::eFileFormatCount; ++row)
        for (int column = 0; column < int(columns.size()); ++column)
        {
            table.Set(YRyxExporter::GetFileFormatDescription(row), columns[size_t(column)], "-");
            if (SweepTable::Full() || (row * 5 + column) % 11 == 0) cases.push_back({row, column});
        }
    const std::vector<std::string> cells = ryxsweep::RunForked(
        cases.size(),
        [&](size_t i)
        {
            const auto [row, column] = cases[i];
            if (column < ColumnCount()) return Writes(row, column);
            const int stopped = column - ColumnCount();
            return Stopped(row, stopped < eLeavesStopCount ? eLeavesPivots : eLeavesTakes,
                           LeavesStop(stopped % eLeavesStopCount));
        });
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto [row, column] = cases[i];
        table.Set(YRyxExporter::GetFileFormatDescription(row), columns[size_t(column)], cells[i]);
        EXPECT_TRUE(table.Passes(cells[i]))
            << YRyxExporter::GetFileFormatDescription(row) << ", " << columns[size_t(column)] << ": " << cells[i];
    }
}

} // namespace
