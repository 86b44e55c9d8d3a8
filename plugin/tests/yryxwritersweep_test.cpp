// Every row of the exporter under every way an export can fail, each over a file of the user's:
// afterwards the user's bytes are as they were, nothing else is left in the folder, the error names
// the file and the cause (with the system's reason where the system gave one), and nothing crashes;
// an export that succeeds although a call-out destroyed nodes wrote what it writes without one.
// The rows are the exporter's own, with the writers the format libraries register, so a row
// registered later joins the sweep.
#include "foundation/tests/sweeptable.h"
#include "foundation/tests/tempfolderfixture.h"
#include "plugin/tests/yryxsweep.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{
using namespace ryxsdk_600;

// The ways an export is tried, in the table's order.
enum WriterSweepForm
{
    eWriterSweepWrites,          // the sweep scene over the user's file: written, and it reads back
    eWriterSweepRefusedScene,    // scenes a format may refuse: empty, two nodes of one name, two skeletons
    eWriterSweepForeignOptions,  // the option set of a row of another kind
    eWriterSweepNoOptions,       // Export(scene)
    eWriterSweepReadOnlyFolder,  // the user's file in a folder the user cannot write
    eWriterSweepTargetIsFolder,  // the name is a folder's
    eWriterSweepMissingParent,   // the name's folder does not exist
    eWriterSweepFileSizeLimit,   // RLIMIT_FSIZE at half the row's file, SIGXFSZ ignored
    eWriterSweepCalloutStops,    // the write's middle progress call-out destroys every node under the root
    eWriterSweepCalloutDestroys, // the write's middle progress call-out destroys a joint, a marker and the
                                 // mesh
    eWriterSweepFormCount
};

const char* const kWriterSweepFormNames[eWriterSweepFormCount] = {
    "writes",           "refused scene",  "other options",   "no options",     "read-only folder",
    "target is folder", "missing parent", "file size limit", "call-out stops", "call-out destroys"};

const char kWriterSweepUsersBytes[] = "the user's own bytes\n";

// The progress call-outs of a write are counted; the nodes named are destroyed, once, at the call
// whose number is set (0: none).
YRyxSdkManager* gWriterSweepManager = nullptr;
std::vector<std::string> gWriterSweepDoomed;
int gWriterSweepCalls = 0;
int gWriterSweepDestroyAt = 0;
void WriterSweepProgress(const char*, const char*, float)
{
    if (++gWriterSweepCalls != gWriterSweepDestroyAt || !gWriterSweepManager) return;
    for (const std::string& name : gWriterSweepDoomed)
        if (YRyxNode* node = gWriterSweepManager->FindYRyxNode(name.c_str(), 0))
            gWriterSweepManager->DestroyYRyxNode(node, true);
}

class WriterSweep : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        m_texture = ryxsweep::PrepareFolder(m_dir);
    }

    // What a successful write of the row leaves, learnt once per child process.
    struct Baseline
    {
        bool done = false;
        std::string fault; // empty when the row writes the sweep scene and it reads back
        size_t size = 0;
        std::string bytes; // the file written
        int calls = 0; // progress call-outs of the write
        std::set<std::string> entries;
    };

    // A fresh folder for one case.
    std::string CaseFolder(int row, int form) const
    {
        const std::string folder = Path("case_" + std::to_string(row) + "_" + std::to_string(form));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        chmod(folder.c_str(), 0755);
        return folder;
    }

    static std::string TargetName(int row)
    {
        return std::string("target.") + YRyxExporter::GetFileFormatExtension(row);
    }

    // An option set of the row's writer, or null; the caller destroys it.
    YStreamOptions* OptionsOf(YRyxSdkManager& manager, int row)
    {
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        exporter->SetFileFormat(row);
        YStreamOptions* options = exporter->GetExportOptions();
        manager.DestroyYRyxExporter(exporter);
        return options;
    }

    // Reads the file through the importer's row of the format into a new scene: empty when it
    // reads, else why not. The AMC row reads onto the skeleton of the ASF row's file of the scene.
    std::string ReadBack(int row, const std::string& path)
    {
        YRyxSdkManager manager;
        const int importerRow = ryxsweep::ImporterRowOf(row);
        if (importerRow < 0) return "";
        YStreamOptions* options = nullptr;
        if (importerRow == YRyxImporter::eAcclaimAmc)
        {
            const std::string skeleton = Path("readback_skeleton.asf");
            if (!WriteScene(manager, YRyxExporter::eAcclaimAsf, skeleton).empty())
                return "no skeleton to read onto";
            options = YStreamOptionsMotionCreate();
            YRyxScene* scratch = manager.CreateYRyxScene();
            YRyxImporter* importer = manager.CreateYRyxImporter();
            importer->SetFileFormat(YRyxImporter::eAcclaimAsf);
            importer->Initialize(skeleton.c_str());
            importer->Import(*scratch, options);
            manager.DestroyYRyxImporter(importer);
            manager.DestroyYRyxScene(scratch, true);
            std::filesystem::remove(skeleton);
        }
        YRyxScene* scene = manager.CreateYRyxScene();
        YRyxImporter* importer = manager.CreateYRyxImporter();
        importer->SetFileFormat(importerRow);
        const bool read = importer->Initialize(path.c_str()) && importer->Import(*scene, options);
        const std::string fault =
            read ? "" : std::string("does not read back: ") + importer->GetLastErrorString();
        manager.DestroyYRyxImporter(importer);
        manager.DestroyYRyxScene(scene, true);
        if (options) options->Destroy(0);
        return fault;
    }

    // The row's option set for the scene; the caller destroys it. An AMC file is written with the
    // options of an ASF export of the same skeleton, which hold that skeleton.
    YStreamOptions* RowOptions(YRyxSdkManager& manager, YRyxScene& scene, int row)
    {
        if (row != YRyxExporter::eAcclaimAmc) return OptionsOf(manager, row);
        YStreamOptions* options = OptionsOf(manager, YRyxExporter::eAcclaimAsf);
        const std::string skeleton = Path("skeleton_for_amc.asf");
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        exporter->Initialize(skeleton.c_str());
        exporter->SetFileFormat(YRyxExporter::eAcclaimAsf);
        exporter->Export(scene, options);
        manager.DestroyYRyxExporter(exporter);
        std::filesystem::remove(skeleton);
        return options;
    }

    // Writes the sweep scene through the row with its options: empty, or what failed.
    std::string WriteScene(YRyxSdkManager& manager, int row, const std::string& path)
    {
        YRyxScene* scene = manager.CreateYRyxScene();
        ryxsweep::BuildScene(manager, *scene, m_texture);
        YStreamOptions* options = RowOptions(manager, *scene, row);
        if (options) options->ProgressCallback = WriterSweepProgress;
        gWriterSweepCalls = gWriterSweepDestroyAt = 0;
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(row);
        const bool written = exporter->Export(*scene, options);
        m_calls = gWriterSweepCalls;
        const std::string fault =
            written ? "" : std::string("not written: ") + exporter->GetLastErrorString();
        if (options) options->Destroy(0);
        manager.DestroyYRyxExporter(exporter);
        manager.DestroyYRyxScene(scene, true);
        return fault;
    }

    Baseline& BaselineOf(int row)
    {
        Baseline& baseline = m_baselines[size_t(row)];
        if (baseline.done) return baseline;
        baseline.done = true;
        const std::string folder = CaseFolder(row, eWriterSweepWrites);
        const std::string target = folder + "/" + TargetName(row);
        ryxsweep::WriteBytes(target, kWriterSweepUsersBytes);
        {
            YRyxSdkManager manager;
            baseline.fault = WriteScene(manager, row, target);
            baseline.calls = m_calls;
        }
        if (baseline.fault.empty() && ryxsweep::ReadBytes(target) == kWriterSweepUsersBytes)
            baseline.fault = "reported success, the user's file unchanged";
        if (baseline.fault.empty()) baseline.fault = ReadBack(row, target);
        baseline.size = std::filesystem::exists(target) ? size_t(std::filesystem::file_size(target)) : 0;
        baseline.bytes = ryxsweep::ReadBytes(target);
        baseline.entries = ryxsweep::Entries(folder);
        std::filesystem::remove_all(folder);
        return baseline;
    }

    // One cell: the row's export under the form.
    std::string RunCase(int row, int form)
    {
        Baseline& baseline = BaselineOf(row);
        if (form == eWriterSweepWrites) return baseline.fault.empty() ? "ok" : baseline.fault;

        const std::string folder = CaseFolder(row, form);
        std::string target = folder + "/" + TargetName(row);
        bool usersFile = true;
        int reason = 0; // the errno whose text the error must give
        bool mayWrite = false;
        switch (form)
        {
        case eWriterSweepTargetIsFolder:
            std::filesystem::create_directory(target);
            ryxsweep::WriteBytes(target + "/inside", kWriterSweepUsersBytes);
            usersFile = false;
            reason = EISDIR;
            break;
        case eWriterSweepMissingParent:
            target = folder + "/missing/" + TargetName(row);
            usersFile = false;
            reason = ENOENT;
            break;
        case eWriterSweepReadOnlyFolder:
            reason = EACCES;
            break;
        case eWriterSweepFileSizeLimit:
            reason = EFBIG;
            break;
        case eWriterSweepForeignOptions:
        case eWriterSweepNoOptions:
        case eWriterSweepCalloutStops:
        case eWriterSweepCalloutDestroys:
            mayWrite = true;
            break;
        default:
            break;
        }
        if (usersFile) ryxsweep::WriteBytes(target, kWriterSweepUsersBytes);
        if (form == eWriterSweepReadOnlyFolder) chmod(folder.c_str(), 0555);
        const std::set<std::string> before = ryxsweep::Entries(folder);

        std::string fault;
        if (form == eWriterSweepRefusedScene)
            fault = RefusedScenes(row, target, folder, before);
        else if (form == eWriterSweepForeignOptions)
            fault = ForeignOptions(row, target, folder, before);
        else
        {
            YRyxSdkManager manager;
            YRyxScene* scene = manager.CreateYRyxScene();
            ryxsweep::BuildScene(manager, *scene, m_texture);
            YStreamOptions* options =
                form == eWriterSweepNoOptions ? nullptr : RowOptions(manager, *scene, row);
            YRyxExporter* exporter = manager.CreateYRyxExporter();
            exporter->Initialize(target.c_str());
            exporter->SetFileFormat(row);
            // The call-out forms destroy at the write's middle call-out.
            const bool callout = form == eWriterSweepCalloutStops || form == eWriterSweepCalloutDestroys;
            gWriterSweepCalls = 0;
            gWriterSweepDestroyAt = callout ? (baseline.calls + 1) / 2 : 0;
            if (callout)
            {
                gWriterSweepManager = &manager;
                gWriterSweepDoomed = form == eWriterSweepCalloutStops
                                         ? std::vector<std::string>{"Hips", "Markers", "Box"}
                                         : std::vector<std::string>{"Spine", "M2", "Box"};
                if (options) options->ProgressCallback = WriterSweepProgress;
            }
            bool written = false;
            bool enforced = true; // as root, a read-only folder refuses nothing
            {
                std::unique_ptr<ryxsweep::Unprivileged> user;
                std::unique_ptr<FileSizeLimit> limit;
                if (form == eWriterSweepReadOnlyFolder) user = std::make_unique<ryxsweep::Unprivileged>();
                enforced = !user || user->Enforced();
                if (form == eWriterSweepFileSizeLimit)
                    limit = std::make_unique<FileSizeLimit>(
                        rlim_t(baseline.size / 2 > 0 ? baseline.size / 2 : 1));
                if (enforced) written = exporter->Export(*scene, options);
            }
            gWriterSweepManager = nullptr;
            const std::string error = exporter->GetLastErrorString();
            if (options) options->Destroy(0);
            manager.DestroyYRyxExporter(exporter);
            manager.DestroyYRyxScene(scene, true);
            if ((callout && baseline.calls == 0) || !enforced)
                fault = "-"; // the row reports no progress, or nothing refuses root
            else
                fault = Judge(row, written, mayWrite, error, target, usersFile, reason, folder, before);
            // A write that goes on after a call-out destroyed nodes had taken all it writes before:
            // its file is the one written without the call-out, nothing less.
            if (callout && written && fault.empty() && ryxsweep::ReadBytes(target) != baseline.bytes)
                fault = "reported success, the file differs from the write without the call-out (" +
                        std::to_string(ryxsweep::ReadBytes(target).size()) + " bytes, not " +
                        std::to_string(baseline.bytes.size()) + ")";
        }
        return Finish(folder, fault);
    }

    static std::string Finish(const std::string& folder, const std::string& fault)
    {
        chmod(folder.c_str(), 0755);
        std::filesystem::remove_all(folder);
        return fault.empty() ? "ok" : fault;
    }

    // The sweep scene exported with an option set of each other kind the rows have (the first row
    // of each kind), each over the user's file: refused well or written whole. The first fault,
    // with the row whose options it was.
    std::string ForeignOptions(int row, const std::string& target, const std::string& folder,
                               const std::set<std::string>& before)
    {
        std::vector<std::string> kinds;
        {
            YRyxSdkManager manager;
            if (YStreamOptions* own = OptionsOf(manager, row))
            {
                kinds.push_back(typeid(*own).name());
                own->Destroy(0);
            }
        }
        for (int other = 0; other < YRyxExporter::eFileFormatCount; ++other)
        {
            YRyxSdkManager manager;
            YStreamOptions* options = OptionsOf(manager, other);
            if (!options) continue;
            const std::string kind = typeid(*options).name();
            if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end())
            {
                options->Destroy(0);
                continue;
            }
            kinds.push_back(kind);
            YRyxScene* scene = manager.CreateYRyxScene();
            ryxsweep::BuildScene(manager, *scene, m_texture);
            YRyxExporter* exporter = manager.CreateYRyxExporter();
            exporter->Initialize(target.c_str());
            exporter->SetFileFormat(row);
            const bool written = exporter->Export(*scene, options);
            const std::string error = exporter->GetLastErrorString();
            options->Destroy(0);
            manager.DestroyYRyxExporter(exporter);
            manager.DestroyYRyxScene(scene, true);
            const std::string fault = Judge(row, written, true, error, target, true, 0, folder, before);
            if (!fault.empty())
                return std::string("with options of ") + YRyxExporter::GetFileFormatExtension(other) + ": " +
                       fault;
            // A written file makes way for the user's again.
            std::filesystem::remove_all(folder);
            std::filesystem::create_directory(folder);
            ryxsweep::WriteBytes(target, kWriterSweepUsersBytes);
        }
        return "";
    }

    // Each scene a format may refuse, exported over the user's file; every one refused must be
    // refused well. "-" when the row writes them all.
    std::string RefusedScenes(int row, const std::string& target, const std::string& folder,
                              const std::set<std::string>& before)
    {
        const char* const kinds[] = {"empty", "twins", "two skeletons"};
        bool refused = false;
        for (const char* kind : kinds)
        {
            YRyxSdkManager manager;
            YRyxScene* scene = manager.CreateYRyxScene();
            YRyxNode* root = scene->GetRootNode();
            if (std::string(kind) == "twins")
                for (int i = 0; i < 2; ++i)
                    root->AddChild(manager.CreateYRyxNode("Twin"));
            if (std::string(kind) == "two skeletons")
                for (const char* name : {"Pelvis", "Hips"})
                {
                    YRyxNode* node = manager.CreateYRyxNode(name);
                    node->SetNodeAttribute(manager.CreateYRyxSkeleton());
                    root->AddChild(node);
                }
            YRyxExporter* exporter = manager.CreateYRyxExporter();
            exporter->Initialize(target.c_str());
            exporter->SetFileFormat(row);
            YStreamOptions* options = exporter->GetExportOptions();
            const bool written = exporter->Export(*scene, options);
            const std::string error = exporter->GetLastErrorString();
            if (options) options->Destroy(0);
            manager.DestroyYRyxExporter(exporter);
            manager.DestroyYRyxScene(scene, true);
            if (written)
            {
                // A scene the row writes: the next one starts from the user's file again.
                std::filesystem::remove_all(folder);
                std::filesystem::create_directory(folder);
                ryxsweep::WriteBytes(target, kWriterSweepUsersBytes);
                continue;
            }
            refused = true;
            const std::string fault = Judge(row, false, false, error, target, true, 0, folder, before);
            if (!fault.empty()) return std::string(kind) + ": " + fault;
        }
        return refused ? "" : "-";
    }

    // What is wrong with the outcome of one export; empty when nothing is.
    std::string Judge(int row, bool written, bool mayWrite, const std::string& error,
                      const std::string& target, bool usersFile, int reason, const std::string& folder,
                      const std::set<std::string>& before)
    {
        const std::string name = std::filesystem::path(target).filename().string();
        if (written)
        {
            if (!mayWrite) return "reported success";
            if (usersFile && ryxsweep::ReadBytes(target) == kWriterSweepUsersBytes)
                return "reported success, the user's file unchanged";
            return ReadBack(row, target);
        }
        std::string fault;
        const auto add = [&fault](const std::string& text) { fault += (fault.empty() ? "" : "; ") + text; };
        if (usersFile && ryxsweep::ReadBytes(target) != kWriterSweepUsersBytes)
            add("file changed (" + std::to_string(ryxsweep::ReadBytes(target).size()) + " bytes)");
        const std::set<std::string> after = ryxsweep::Entries(folder);
        for (const std::string& entry : after)
            if (!before.count(entry)) add("left " + entry);
        for (const std::string& entry : before)
            if (!after.count(entry)) add("removed " + entry);
        if (error.find(name) == std::string::npos)
            add("error names no file: \"" + error + "\"");
        else if (reason != 0 && error.find(std::strerror(reason)) == std::string::npos)
            add("no \"" + std::string(std::strerror(reason)) + "\": \"" + error + "\"");
        return fault;
    }

    ryxsweep::PinnedFiles m_pinned;
    std::string m_texture;
    int m_calls = 0; // the call-outs of the last WriteScene
    Baseline m_baselines[YRyxExporter::eFileFormatCount];
};

// Every row × every form; without RYX_SWEEP_FULL, each row's write and the rows and forms on a
// diagonal slice.
TEST_F(WriterSweep, EveryRowUnderEveryFailure)
{
    SweepTable table(SweepTable::Full()
                         ? "Writers × failure forms"
                         : "Writers × failure forms (a slice: \"-\" also marks a case not run)",
                     "exporter row");
    std::vector<std::pair<int, int>> cases;
    for (int row = 0; row < YRyxExporter::eFileFormatCount; ++row)
        for (int form = 0; form < eWriterSweepFormCount; ++form)
        {
            table.Set(YRyxExporter::GetFileFormatDescription(row), kWriterSweepFormNames[form], "-");
            if (SweepTable::Full() || form == eWriterSweepWrites || (row + form) % 3 == 0)
                cases.push_back({row, form});
        }
    const std::vector<std::string> cells =
        ryxsweep::RunForked(cases.size(), [&](size_t i) { return RunCase(cases[i].first, cases[i].second); });
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto [row, form] = cases[i];
        table.Set(YRyxExporter::GetFileFormatDescription(row), kWriterSweepFormNames[form], cells[i]);
        EXPECT_TRUE(cells[i] == "ok" || cells[i] == "-")
            << YRyxExporter::GetFileFormatDescription(row) << ", " << kWriterSweepFormNames[form] << ": "
            << cells[i];
    }
}

} // namespace
