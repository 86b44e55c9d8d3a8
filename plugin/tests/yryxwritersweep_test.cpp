// Every row of the exporter under every way an export can fail, each over a file of the user's,
// judged against the same export done plainly (the sweep scene over the user's file, in a folder of
// its own): a failed export leaves the user's bytes, the folder and the scene as they were, and its
// error names the file and the cause (with the system's reason where the system gave one); an export
// that succeeds writes the plain export's bytes (under another name, a file that reads back as the
// plain one does), says what it says and leaves beside the file what it leaves; nothing crashes.
// The rows are the exporter's own, with the writers the format libraries register, so a row
// registered later joins the sweep.
#include "foundation/tests/sweeptable.h"
#include "foundation/tests/tempfolderfixture.h"
#include "plugin/tests/yryxsweep.h"
#include "scene/tests/yryxscenestate.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <set>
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

// What the target is, what stands beside it and who else is on the machine, in the second table's
// order. Each starts from a file of the user's (or a link, or nothing) at the name.
enum WriterSweepTarget
{
    eWriterSweepPrivate,      // the user's file, mode 0600: written, mode kept
    eWriterSweepGroup,        // mode 0640: written, mode kept
    eWriterSweepReadOnly,     // mode 0444 in a writable folder: refused with the system's reason
    eWriterSweepLink,         // a symbolic link to the user's file: the file written, the link kept
    eWriterSweepDangling,     // a link whose file is missing: refused, nothing made, the link kept
    eWriterSweepHardLink,     // the user's file has a second name: refused, both kept
    eWriterSweepOtherFs,      // a link to the user's file on another file system (/dev/shm)
    eWriterSweepBackslash,    // the name "a\nb.EXT" beside the user's "a/nb.EXT": written as named
    eWriterSweepNewline,      // a name holding a line feed: written as named
    eWriterSweepNonUtf8,      // a name holding a byte that is no UTF-8: written as named
    eWriterSweepBeside,       // "NAME.ryd" holding the user's files, a "NAME.mtl" and a "wood.png" of the user's
    eWriterSweepWatched,      // another local user opens every new file of the folder as it appears
    eWriterSweepSigint,       // SIGINT at stepped call-outs (or bytes) of the write, then the next run
    eWriterSweepSigterm,      // SIGTERM likewise
    eWriterSweepSigkill,      // SIGKILL likewise
    eWriterSweepTargetCount
};

const char* const kWriterSweepTargetNames[eWriterSweepTargetCount] = {
    "private 0600", "group 0640", "read-only 0444", "link",    "dangling link", "hard link", "other fs", "backslash",
    "line feed",    "not UTF-8",  "beside",         "watched", "SIGINT",        "SIGTERM",   "SIGKILL"};

// The progress call-outs of a write are counted; the nodes named are destroyed, once, at the call
// whose number is set (0: none).
YRyxSdkManager* gWriterSweepManager = nullptr;
std::vector<std::string> gWriterSweepDoomed;
int gWriterSweepCalls = 0;
int gWriterSweepDestroyAt = 0;
int gWriterSweepSignal = 0;   // raised on the write's own process at call-out gWriterSweepSignalAt
int gWriterSweepSignalAt = 0;
void WriterSweepProgress(const char*, const char*, float)
{
    ++gWriterSweepCalls;
    if (gWriterSweepSignal != 0 && gWriterSweepCalls == gWriterSweepSignalAt) raise(gWriterSweepSignal);
    if (gWriterSweepCalls != gWriterSweepDestroyAt || !gWriterSweepManager) return;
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
        std::string message;                       // what the write said, its folder and file as "<folder>", "<file>"
        ryxoutcome::OutcomeFolder beside;          // what it left beside the file
        std::string target;                        // the file, kept where it was written
        bool backTaken = false;
        ryxsweep::ReadOutcome back;                // the file read back whole, when a case asks for it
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
    static YStreamOptions* OptionsOf(YRyxSdkManager& manager, int row) { return ryxsweep::OptionsOf(manager, row); }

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
            options = ryxsweep::SkeletonOptions(manager, skeleton);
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

    // The row's option set for the scene; the caller destroys it (an AMC row's holds the skeleton).
    YStreamOptions* RowOptions(YRyxSdkManager& manager, YRyxScene& scene, int row)
    {
        return ryxsweep::RowOptions(manager, scene, row, Path("skeleton_for_amc.asf"));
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
        const std::string before = scenestate::SceneDeepStateText(*scene);
        const bool written = exporter->Export(*scene, options);
        m_calls = gWriterSweepCalls;
        m_message = MessageOf(*exporter);
        std::string fault = written ? "" : std::string("not written: ") + exporter->GetLastErrorString();
        if (scenestate::SceneDeepStateText(*scene) != before)
            fault += std::string(fault.empty() ? "" : "; ") + "the write changed the scene";
        if (options) options->Destroy(0);
        manager.DestroyYRyxExporter(exporter);
        manager.DestroyYRyxScene(scene, true);
        return fault;
    }

    static std::string MessageOf(YRyxExporter& exporter)
    {
        YString message;
        exporter.GetMessage(message);
        return message.ToChars();
    }

    // A message with the folder and the file it names as "<folder>" and "<file>", so that the same
    // work elsewhere, or under another name, says the same.
    static std::string Normalized(std::string text, const std::string& target)
    {
        const std::string folder = std::filesystem::path(target).parent_path().string();
        const std::string name = std::filesystem::path(target).filename().string();
        const std::string stem = std::filesystem::path(target).stem().string();
        for (const auto& [from, to] : {std::pair<std::string, std::string>{folder, "<folder>"}, {name, "<file>"},
                                       {stem + ".", "<stem>."}})
            for (size_t at = 0; !from.empty() && (at = text.find(from, at)) != std::string::npos; at += to.size())
                text.replace(at, from.size(), to);
        return text;
    }

    // The file a written AMC row's file reads back onto.
    std::string ReadBackSkeleton(int row)
    {
        if (row != YRyxExporter::eAcclaimAmc) return "";
        const std::string skeleton = Path("plain_skeleton.asf");
        if (!std::filesystem::exists(skeleton))
        {
            YRyxSdkManager manager;
            WriteScene(manager, YRyxExporter::eAcclaimAsf, skeleton);
        }
        return skeleton;
    }

    // How a written export differs from the plain export of the row: the file (its bytes, or under
    // another name the scene it reads back as), what the write said, and what it left beside the
    // file (the entries the plain write makes, of the stem written). Empty when nothing does.
    // What the user had beside the file (`users`) stays: the plain write's entry of such a name goes to
    // the next free name ("target1.mtl"), which the message names.
    // A difference passes ("named") where a line the plain write does not say names the cell's
    // condition (one of `condition`).
    std::string AgainstPlain(int row, const std::string& target, const std::string message, bool sameName,
                             const std::string& given = "", const std::set<std::string>& users = {},
                             const std::vector<std::string>& condition = {})
    {
        Baseline& baseline = BaselineOf(row);
        std::vector<std::string> differences;
        if (!sameName && !baseline.backTaken)
        {
            baseline.backTaken = true;
            baseline.back = ryxsweep::ReadWhole(row, baseline.target, ReadBackSkeleton(row));
        }
        if (sameName)
        {
            if (const std::string bytes = ryxsweep::BytesDifference(baseline.bytes, ryxsweep::ReadBytes(target));
                !bytes.empty())
                differences.push_back(bytes);
        }
        else
        {
            // a reader that names what it makes after the file (the OBJ reader's root) names it after
            // the stem given
            ryxsweep::ReadOutcome back = ryxsweep::ReadWhole(row, target, ReadBackSkeleton(row), &baseline.back);
            const std::string stem = std::filesystem::path(target).stem().string();
            ryxoutcome::RoadCapture renamed;
            for (const auto& [key, read] : back.scene)
            {
                std::string name = key;
                ryxoutcome::RoadEntry entry = read;
                for (std::string* text : {&name, &entry.node, &entry.text})
                    for (size_t at = 0; (at = text->find(stem, at)) != std::string::npos; at += 6)
                        text->replace(at, stem.size(), "target");
                renamed[name] = entry;
            }
            back.scene = renamed;
            for (const std::string& line : ryxsweep::ReadDifferences(baseline.back, back))
                differences.push_back(line);
        }
        const std::string folder = std::filesystem::path(given.empty() ? target : given).parent_path().string();
        const std::string stem = std::filesystem::path(given.empty() ? target : given).stem().string();
        std::vector<std::string> renamed;
        const ryxoutcome::OutcomeFolder here = ryxsweep::FolderOutcome(folder);
        for (const auto& [entry, what] : baseline.beside)
        {
            std::string as = entry.rfind("target", 0) == 0 ? stem + entry.substr(6) : entry;
            if (users.count(as))
            {
                const std::filesystem::path name(as);
                as = name.stem().string() + "1" + name.extension().string();
                renamed.push_back(as);
            }
            if (const auto found = here.find(as); found != here.end() && what.starts_with("file ") &&
                                                  found->second.substr(9) != what.substr(9))
                differences.push_back(as + " differs from the plain write's");
        }
        const std::string said = Normalized(message, given.empty() ? target : given);
        for (const std::string& line : ryxsweep::MessageDifferences(baseline.message, said, renamed))
            differences.push_back(line);
        if (differences.empty()) return "";
        // the entries the write gave the next free names are part of its condition
        std::vector<std::string> words = condition;
        words.insert(words.end(), renamed.begin(), renamed.end());
        const std::set<std::string> plainLines = ryxsweep::MessageLines(baseline.message);
        for (const std::string& line : ryxsweep::MessageLines(said))
            if (!plainLines.count(line))
                for (const std::string& word : words)
                    if (line.find(word) != std::string::npos) return "named";
        return ryxsweep::FirstDifference(differences);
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
        baseline.message = Normalized(m_message, target);
        if (baseline.fault.empty() && ryxsweep::ReadBytes(target) == kWriterSweepUsersBytes)
            baseline.fault = "reported success, the user's file unchanged";
        if (baseline.fault.empty()) baseline.fault = ReadBack(row, target);
        baseline.size = std::filesystem::exists(target) ? size_t(std::filesystem::file_size(target)) : 0;
        baseline.bytes = ryxsweep::ReadBytes(target);
        baseline.entries = ryxsweep::Entries(folder);
        baseline.beside = ryxsweep::FolderOutcome(folder, {TargetName(row)});
        // The file stays for a case that reads it back whole.
        baseline.target = target;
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
            const std::string sceneBefore = scenestate::SceneDeepStateText(*scene);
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
            m_message = MessageOf(*exporter);
            // A call-out that destroys nodes changes the scene itself.
            const bool sceneKept = callout || scenestate::SceneDeepStateText(*scene) == sceneBefore;
            if (options) options->Destroy(0);
            manager.DestroyYRyxExporter(exporter);
            manager.DestroyYRyxScene(scene, true);
            if ((callout && baseline.calls == 0) || !enforced)
                fault = "-"; // the row reports no progress, or nothing refuses root
            else
                fault = Judge(row, written, mayWrite, error, target, usersFile, reason, folder, before);
            if (fault != "-" && !sceneKept) AddFault(fault, "the write changed the scene");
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
        bool named = false;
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
            const std::string sceneBefore = scenestate::SceneDeepStateText(*scene);
            const bool written = exporter->Export(*scene, options);
            const std::string error = exporter->GetLastErrorString();
            m_message = MessageOf(*exporter);
            const bool sceneKept = scenestate::SceneDeepStateText(*scene) == sceneBefore;
            options->Destroy(0);
            manager.DestroyYRyxExporter(exporter);
            manager.DestroyYRyxScene(scene, true);
            std::string fault = Judge(row, written, true, error, target, true, 0, folder, before, {"options"});
            if (!sceneKept) AddFault(fault, "the write changed the scene");
            if (fault == "named")
            {
                named = true;
                fault.clear();
            }
            if (!fault.empty())
                return std::string("with options of ") + YRyxExporter::GetFileFormatExtension(other) + ": " +
                       fault;
            // A written file makes way for the user's again.
            std::filesystem::remove_all(folder);
            std::filesystem::create_directory(folder);
            ryxsweep::WriteBytes(target, kWriterSweepUsersBytes);
        }
        return named ? "named" : "";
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
            const std::string sceneBefore = scenestate::SceneDeepStateText(*scene);
            const bool written = exporter->Export(*scene, options);
            const std::string error = exporter->GetLastErrorString();
            const bool sceneKept = scenestate::SceneDeepStateText(*scene) == sceneBefore;
            if (options) options->Destroy(0);
            manager.DestroyYRyxExporter(exporter);
            manager.DestroyYRyxScene(scene, true);
            if (!sceneKept) return std::string(kind) + ": the write changed the scene";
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
    // A written export that differs from the plain one passes ("named") where its message names the
    // cell's condition (words of `condition`).
    std::string Judge(int row, bool written, bool mayWrite, const std::string& error,
                      const std::string& target, bool usersFile, int reason, const std::string& folder,
                      const std::set<std::string>& before, const std::vector<std::string>& condition = {})
    {
        const std::string name = std::filesystem::path(target).filename().string();
        if (written)
        {
            if (!mayWrite) return "reported success";
            if (usersFile && ryxsweep::ReadBytes(target) == kWriterSweepUsersBytes)
                return "reported success, the user's file unchanged";
            const std::string said = m_message; // the export's (a read back of an AMC file writes its skeleton)
            if (const std::string fault = ReadBack(row, target); !fault.empty()) return fault;
            return AgainstPlain(row, target, said, true, "", {}, condition);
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


    // ---- the target's forms

    static unsigned ModeOf(const std::string& path)
    {
        struct stat status;
        return lstat(path.c_str(), &status) == 0 ? unsigned(status.st_mode & 07777) : 0u;
    }
    static std::string LinkOf(const std::string& path)
    {
        char text[4096];
        const ssize_t n = readlink(path.c_str(), text, sizeof text);
        return n > 0 ? std::string(text, size_t(n)) : std::string();
    }

    // What a write of the row leaves beside its file, named for the stem it writes.
    std::set<std::string> MadeBeside(int row, const std::string& stem)
    {
        std::set<std::string> made;
        for (const std::string& entry : BaselineOf(row).entries)
            made.insert(entry.rfind("target", 0) == 0 ? stem + entry.substr(6) : entry);
        return made;
    }

    // Entries after the write that were neither there before nor made by a write of the row.
    // An entry that the file written names (a material library a line feed could not be part of)
    // is named, and so the write's too.
    std::string LeftBehind(int row, const std::string& stem, const std::string& folder,
                           const std::set<std::string>& before, const std::set<std::string>& allowed = {},
                           const std::string& written = std::string())
    {
        const std::set<std::string> made = stem == "-" ? std::set<std::string>() : MadeBeside(row, stem);
        const std::string text = written.empty() ? std::string() : ryxsweep::ReadBytes(written);
        std::string fault;
        for (const std::string& entry : ryxsweep::Entries(folder))
            if (!before.count(entry) && !made.count(entry) && !allowed.count(entry) &&
                (text.empty() || text.find(entry) == std::string::npos))
                fault += (fault.empty() ? "left " : ", ") + entry;
        for (const std::string& entry : before)
            if (!std::filesystem::exists(std::filesystem::symlink_status(folder + "/" + entry)))
                fault += (fault.empty() ? "" : "; ") + std::string("removed ") + entry;
        return fault;
    }

    // The sweep scene written over the name: empty, or the fault (and the error when it failed).
    std::string Export(int row, const std::string& target, std::string* error = nullptr)
    {
        YRyxSdkManager manager;
        const std::string fault = WriteScene(manager, row, target);
        if (error) *error = fault;
        return fault;
    }

    // A refusal: nothing written, the error names the file and holds the reason.
    static std::string JudgeRefusal(const std::string& fault, const std::string& target, const std::string& reason)
    {
        if (fault.empty()) return "reported success";
        if (fault.find("the write changed the scene") != std::string::npos) return "the write changed the scene";
        const std::string name = std::filesystem::path(target).filename().string();
        if (fault.find(name) == std::string::npos) return "error names no file: \"" + fault + "\"";
        if (fault.find(reason) == std::string::npos) return "no \"" + reason + "\": \"" + fault + "\"";
        return "";
    }

    static void AddFault(std::string& fault, const std::string& text)
    {
        if (!text.empty()) fault += (fault.empty() ? "" : "; ") + text;
    }

    // Opens, as the user "nobody", every file made in the folder the moment it appears, and on the
    // stop reads each: the bytes another user could read during the write. -1 when it cannot watch.
    class Watcher
    {
    public:
        // What the watcher reads that is the texture's (a copy of the user's image) is not counted.
        Watcher(const std::string& folder, const std::string& texture)
        {
            int ready[2];
            if (geteuid() != 0 || pipe(m_stop) != 0 || pipe(m_result) != 0 || pipe(ready) != 0) return;
            m_pid = fork();
            if (m_pid == 0)
            {
                close(ready[0]);
                const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
                if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0 ||
                    setgid(65534) != 0 || setuid(65534) != 0)
                    _exit(90);
                char c = 1;
                if (write(ready[1], &c, 1) != 1) _exit(91);
                std::vector<int> opened;
                std::vector<std::string> names;
                long long readable = 0;
                for (bool stop = false; !stop;)
                {
                    pollfd waits[2] = {{watch, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
                    if (poll(waits, 2, 1000) < 0 && errno != EINTR) break;
                    stop = (waits[1].revents & POLLIN) != 0;
                    alignas(inotify_event) char events[8192];
                    const ssize_t n = read(watch, events, sizeof events);
                    for (ssize_t at = 0; n > 0 && at < n;)
                    {
                        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                        at += ssize_t(sizeof(inotify_event) + event->len);
                        if (event->len == 0) continue;
                        const std::string name = event->name;
                        const int fd = open((folder + "/" + name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                        if (fd >= 0)
                        {
                            opened.push_back(fd);
                            names.push_back(name);
                        }
                    }
                }
                std::string seen;
                size_t index = 0;
                for (const std::string& name : names)
                {
                    std::string content;
                    char buffer[65536];
                    for (ssize_t got; (got = read(opened[index], buffer, sizeof buffer)) > 0;)
                        content.append(buffer, size_t(got));
                    ++index;
                    // A copy of the user's texture holds the texture's bytes, not the scene's.
                    if (content.empty() || texture.compare(0, content.size(), content) == 0) continue;
                    readable += (long long)content.size();
                    seen += (seen.empty() ? "" : ", ") + name;
                }
                const std::string report = std::to_string(readable) + " " + seen;
                if (write(m_result[1], report.data(), report.size()) < 0) _exit(92);
                _exit(0);
            }
            close(ready[1]);
            char c = 0;
            m_watching = m_pid > 0 && read(ready[0], &c, 1) == 1;
            close(ready[0]);
        }
        bool Watching() const { return m_watching; }
        // "" when nothing could be read, else what was.
        std::string Stop()
        {
            if (m_pid <= 0) return "no watcher";
            char c = 1;
            if (write(m_stop[1], &c, 1) != 1) return "no stop";
            close(m_result[1]);
            std::string report;
            char buffer[4096];
            for (ssize_t n; (n = read(m_result[0], buffer, sizeof buffer)) > 0;)
                report.append(buffer, size_t(n));
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_pid = -1;
            if (report.empty()) return "watcher failed";
            const size_t blank = report.find(' ');
            if (report.substr(0, blank) == "0") return "";
            return "another user read " + report.substr(0, blank) + " bytes of " + report.substr(blank + 1);
        }
        ~Watcher()
        {
            if (m_pid > 0)
            {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, nullptr, 0);
            }
            for (int fd : {m_stop[0], m_stop[1], m_result[0], m_result[1]})
                if (fd >= 0) close(fd);
        }

    private:
        pid_t m_pid = -1;
        int m_stop[2] = {-1, -1};
        int m_result[2] = {-1, -1};
        bool m_watching = false;
    };

    // Kills a write of the row at stepped call-outs with the signal, each time in a process of its
    // own, over the user's private file; after each: the user's file as it was. Then the next run
    // writes, and nothing is left that it did not clean or name.
    std::string Interrupted(int row, int signal, const std::string& folder, const std::string& target)
    {
        const Baseline& baseline = BaselineOf(row);
        const std::set<std::string> before = ryxsweep::Entries(folder);
        std::string fault;
        const int steps = SweepTable::Full() ? 4 : 2;
        // At stepped call-outs; a row without them at stepped byte counts of what it writes.
        const bool byCallout = baseline.calls >= steps;
        for (int step = 1; step <= steps; ++step)
        {
            const size_t at = byCallout ? size_t(baseline.calls * step / (steps + 1))
                                        : std::max<size_t>(1, baseline.size * size_t(step) / size_t(steps + 1));
            const std::string where = (byCallout ? "call-out " : "byte ") + std::to_string(at);
            std::fflush(nullptr);
            const pid_t child = fork();
            if (child == 0)
            {
                std::signal(signal, SIG_DFL);
                gWriterSweepSignal = signal;
                if (byCallout)
                    gWriterSweepSignalAt = int(at);
                else
                {
                    // The write that crosses the byte count raises the signal.
                    std::signal(SIGXFSZ, [](int) { raise(gWriterSweepSignal); });
                    const rlimit limit = {rlim_t(at), RLIM_INFINITY};
                    setrlimit(RLIMIT_FSIZE, &limit);
                }
                Export(row, target);
                _exit(0);
            }
            int status = 0;
            waitpid(child, &status, 0);
            if (!WIFSIGNALED(status) || WTERMSIG(status) != signal) AddFault(fault, where + ": not stopped");
            if (ryxsweep::ReadBytes(target) != kWriterSweepUsersBytes || ModeOf(target) != 0600)
                AddFault(fault, where + ": the user's file changed");
        }
        if (!fault.empty()) return fault;
        const std::string next = Export(row, target);
        if (!next.empty()) return "next run: " + next;
        const std::string said = m_message;
        if (const std::string read = ReadBack(row, target); !read.empty())
            AddFault(fault, read);
        else
            AddFault(fault, AgainstPlain(row, target, said, true));
        if (ModeOf(target) != 0600) AddFault(fault, "next run: mode " + ModeText(ModeOf(target)));
        AddFault(fault, LeftBehind(row, "target", folder, before));
        return fault;
    }

    static std::string ModeText(unsigned mode)
    {
        char text[8];
        std::snprintf(text, sizeof text, "%04o", mode);
        return text;
    }

    // One cell of the second table: the row's export over the target form.
    std::string RunTarget(int row, int form)
    {
        const Baseline& baseline = BaselineOf(row);
        if (!baseline.fault.empty()) return "-"; // the first table says why the row does not write
        const std::string folder = CaseFolder(row, 100 + form);
        const std::string extension = YRyxExporter::GetFileFormatExtension(row);
        std::string stem = "target";
        std::string target = folder + "/" + TargetName(row);
        std::string fault;
        const auto usersFile = [&](const std::string& path, unsigned mode)
        {
            ryxsweep::WriteBytes(path, kWriterSweepUsersBytes);
            chmod(path.c_str(), mode);
        };
        const auto unchanged = [&](const std::string& path, unsigned mode, const std::string& what)
        {
            if (ryxsweep::ReadBytes(path) != kWriterSweepUsersBytes) AddFault(fault, what + " changed");
            else if (ModeOf(path) != mode) AddFault(fault, what + " mode " + ModeText(ModeOf(path)));
        };
        // Written as the plain export writes, through the name given, by the user's files; or otherwise
        // with the message saying how (named).
        std::set<std::string> users;
        bool named = false;
        const auto writtenWithMode = [&](const std::string& path, unsigned mode)
        {
            const std::string said = m_message; // the export's (a read back of an AMC file writes its skeleton)
            if (ryxsweep::ReadBytes(path) == kWriterSweepUsersBytes) AddFault(fault, "the user's file unchanged");
            else if (const std::string read = ReadBack(row, path); !read.empty()) AddFault(fault, read);
            else if (const std::string plain = AgainstPlain(row, path, said, true, target, users); plain == "named")
                named = true;
            else
                AddFault(fault, plain);
            if (ModeOf(path) != mode) AddFault(fault, "mode " + ModeText(ModeOf(path)) + ", not " + ModeText(mode));
        };
        std::string far; // a folder on another file system
        switch (form)
        {
        case eWriterSweepPrivate:
        case eWriterSweepGroup:
        {
            const unsigned mode = form == eWriterSweepPrivate ? 0600 : 0640;
            usersFile(target, mode);
            const auto before = ryxsweep::Entries(folder);
            const std::string error = Export(row, target);
            if (!error.empty()) return Finish(folder, error);
            writtenWithMode(target, mode);
            AddFault(fault, LeftBehind(row, stem, folder, before));
            break;
        }
        case eWriterSweepReadOnly:
        case eWriterSweepHardLink:
        {
            usersFile(target, form == eWriterSweepReadOnly ? 0444 : 0644);
            if (form == eWriterSweepHardLink) link(target.c_str(), (folder + "/other." + extension).c_str());
            const auto before = ryxsweep::Entries(folder);
            AddFault(fault, JudgeRefusal(Export(row, target), target,
                                         form == eWriterSweepReadOnly ? std::strerror(EACCES) : "hard link"));
            unchanged(target, form == eWriterSweepReadOnly ? 0444 : 0644, "the user's file");
            AddFault(fault, LeftBehind(row, "-", folder, before));
            break;
        }
        case eWriterSweepLink:
        case eWriterSweepOtherFs:
        {
            std::string real = folder + "/real." + extension;
            if (form == eWriterSweepOtherFs)
            {
                struct statfs here, shm;
                if (statfs(folder.c_str(), &here) != 0 || statfs("/dev/shm", &shm) != 0 ||
                    here.f_type == shm.f_type || access("/dev/shm", W_OK) != 0)
                    return Finish(folder, "-"); // no second file system
                char pattern[] = "/dev/shm/ryxsweep.XXXXXX";
                if (!mkdtemp(pattern)) return Finish(folder, "-");
                far = pattern;
                chmod(far.c_str(), 0755);
                real = far + "/real." + extension;
            }
            usersFile(real, 0640);
            symlink(real.c_str(), target.c_str());
            const auto before = ryxsweep::Entries(folder);
            const auto farBefore = far.empty() ? std::set<std::string>() : ryxsweep::Entries(far);
            const std::string error = Export(row, target);
            if (!error.empty())
                AddFault(fault, error);
            else
            {
                if (LinkOf(target) != real) AddFault(fault, "the link was replaced");
                writtenWithMode(real, 0640);
            }
            AddFault(fault, LeftBehind(row, stem, folder, before));
            if (!far.empty())
            {
                // What the row makes beside its file goes beside the name given, not the file.
                for (const std::string& entry : ryxsweep::Entries(far))
                    if (!farBefore.count(entry)) AddFault(fault, "left " + entry + " on the other file system");
                std::filesystem::remove_all(far);
            }
            break;
        }
        case eWriterSweepDangling:
        {
            symlink("gone/missing.ryxsweep", target.c_str());
            std::filesystem::create_directory(folder + "/gone");
            const auto before = ryxsweep::Entries(folder);
            AddFault(fault, JudgeRefusal(Export(row, target), target, std::strerror(ENOENT)));
            if (LinkOf(target) != "gone/missing.ryxsweep") AddFault(fault, "the link was replaced");
            AddFault(fault, LeftBehind(row, "-", folder, before));
            break;
        }
        case eWriterSweepBackslash:
        case eWriterSweepNewline:
        case eWriterSweepNonUtf8:
        {
            stem = form == eWriterSweepBackslash ? "a\\nb" : form == eWriterSweepNewline ? "line\nfeed" : "caf\xe9";
            target = folder + "/" + stem + "." + extension;
            if (form == eWriterSweepBackslash)
            {
                std::filesystem::create_directory(folder + "/a");
                usersFile(folder + "/a/nb." + extension, 0644);
            }
            const auto before = ryxsweep::Entries(folder);
            const std::string error = Export(row, target);
            if (!error.empty()) AddFault(fault, error);
            else
            {
                if (!std::filesystem::exists(target)) AddFault(fault, "no file of the name given");
                else AddFault(fault, AgainstPlain(row, target, m_message, false));
            }
            if (form == eWriterSweepBackslash) unchanged(folder + "/a/nb." + extension, 0644, "the user's a/nb");
            AddFault(fault, LeftBehind(row, stem, folder, before, {}, target));
            break;
        }
        case eWriterSweepBeside:
        {
            usersFile(target, 0644);
            std::filesystem::create_directory(folder + "/target.ryd");
            usersFile(folder + "/target.ryd/Project.txt", 0644);
            usersFile(folder + "/target.ryd/notes.txt", 0644);
            usersFile(folder + "/target.mtl", 0644);
            usersFile(folder + "/wood.png", 0644);
            const auto before = ryxsweep::Entries(folder);
            users = before;
            const std::string error = Export(row, target);
            if (!error.empty()) AddFault(fault, error);
            else writtenWithMode(target, 0644);
            for (const char* mine : {"target.ryd/Project.txt", "target.ryd/notes.txt", "target.mtl", "wood.png"})
                if (std::filesystem::exists(folder + "/" + mine)) unchanged(folder + "/" + mine, 0644, mine);
            // A material library or texture copy of the next free name is the write's, and named.
            AddFault(fault, LeftBehind(row, stem, folder, before, {"target1.mtl", "wood1.png"}));
            break;
        }
        case eWriterSweepWatched:
        {
            usersFile(target, 0600);
            const auto before = ryxsweep::Entries(folder);
            const int tries = SweepTable::Full() ? 12 : 3;
            for (int i = 0; i < tries && fault.empty(); ++i)
            {
                Watcher watcher(folder, ryxsweep::ReadBytes(m_texture));
                if (!watcher.Watching()) return Finish(folder, "-"); // no second user
                const std::string error = Export(row, target);
                AddFault(fault, watcher.Stop());
                if (!error.empty()) AddFault(fault, error);
            }
            if (fault.empty()) writtenWithMode(target, 0600);
            AddFault(fault, LeftBehind(row, stem, folder, before));
            break;
        }
        case eWriterSweepSigint:
        case eWriterSweepSigterm:
        case eWriterSweepSigkill:
            usersFile(target, 0600);
            fault = Interrupted(row, form == eWriterSweepSigint ? SIGINT : form == eWriterSweepSigterm ? SIGTERM : SIGKILL,
                                folder, target);
            break;
        default:
            break;
        }
        if (!far.empty()) std::filesystem::remove_all(far);
        return Finish(folder, fault.empty() && named ? "named" : fault);
    }

    ryxsweep::PinnedFiles m_pinned;
    std::string m_texture;
    int m_calls = 0; // the call-outs of the last WriteScene
    std::string m_message; // what the last export said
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
    table.Holding({"named"});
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
        EXPECT_TRUE(cells[i] == "ok" || cells[i] == "-" || cells[i] == "named")
            << YRyxExporter::GetFileFormatDescription(row) << ", " << kWriterSweepFormNames[form] << ": "
            << cells[i];
    }
}

} // namespace

namespace
{
// Every row × every form of the target, of what stands beside it, of another user and of a signal;
// without RYX_SWEEP_FULL, a diagonal slice.
TEST_F(WriterSweep, EveryRowOverEveryTarget)
{
    SweepTable table(SweepTable::Full()
                         ? "Writers × the target"
                         : "Writers × the target (a slice: \"-\" also marks a case not run)",
                     "exporter row");
    table.Holding({"named"});
    std::vector<std::pair<int, int>> cases;
    for (int row = 0; row < YRyxExporter::eFileFormatCount; ++row)
        for (int form = 0; form < eWriterSweepTargetCount; ++form)
        {
            table.Set(YRyxExporter::GetFileFormatDescription(row), kWriterSweepTargetNames[form], "-");
            if (SweepTable::Full() || (row * 2 + form) % 9 == 0) cases.push_back({row, form});
        }
    const std::vector<std::string> cells =
        ryxsweep::RunForked(cases.size(), [&](size_t i) { return RunTarget(cases[i].first, cases[i].second); });
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto [row, form] = cases[i];
        table.Set(YRyxExporter::GetFileFormatDescription(row), kWriterSweepTargetNames[form], cells[i]);
        EXPECT_TRUE(cells[i] == "ok" || cells[i] == "-" || cells[i] == "named")
            << YRyxExporter::GetFileFormatDescription(row) << ", " << kWriterSweepTargetNames[form] << ": "
            << cells[i];
    }
}
} // namespace
