// Every row of the exporter and of the importer in the process a host may run them in: its locale
// (a decimal comma, Turkish letter case, set as hosts set them), its standard streams closed, a small
// stack with a deep hierarchy, few descriptors with many textures and embedded media, the temporary
// folder unset, missing or unwritable, and a folder the user may write but not list. Each cell gives
// what the plain process gives (the same bytes written, the same scene read, the file read left as
// the plain read leaves it), or a refusal that names the file and says why; never a crash, a changed
// file of the user's, or a success with something left out. A closed standard stream is watched as a
// host would use it: at each call-out of the read or write the host speaks on it, and a file of the
// SDK's that took its number fails the cell. Each case runs in a child process of its own. The rows
// are the importer's and exporter's own, so a row registered later joins the sweep.
#include "foundation/tests/sweeptable.h"
#include "foundation/tests/tempfolderfixture.h"
#include "io/ystreamoptionsryx.h"
#include "io/tests/yryxoutcome.h"
#include "plugin/tests/yryxenvsweep.h"
#include "plugin/tests/yryxsweep.h"
#include "scene/tests/yryxscenestate.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace ryxsdk_600;

enum EnvSweepForm
{
    eEnvSweepCommaAll,       // LC_ALL=de_DE.UTF-8, setlocale(LC_ALL, "")
    eEnvSweepCommaCxx,       // LC_ALL=fr_FR.UTF-8, the C++ global locale
    eEnvSweepCommaNumeric,   // LC_NUMERIC=de_DE.UTF-8 alone
    eEnvSweepTurkish,        // LC_ALL=tr_TR.UTF-8, the C++ global locale
    eEnvSweepStdinClosed,    // descriptor 0 closed
    eEnvSweepStdoutClosed,   // descriptor 1 closed
    eEnvSweepStderrClosed,   // descriptor 2 closed
    eEnvSweepSmallStack,     // 256 KB of stack, the deepest hierarchy
    eEnvSweepFewDescriptors, // RLIMIT_NOFILE a few above what is open, many textures, media embedded
    eEnvSweepTmpUnset,       // TMPDIR unset
    eEnvSweepTmpMissing,     // TMPDIR names no folder
    eEnvSweepTmpUnwritable,  // TMPDIR a folder the user may not write
    eEnvSweepTmpFile,        // TMPDIR a file
    eEnvSweepTmpRelative,    // TMPDIR the plain temporary folder, relative to the working folder
    eEnvSweepUnlisted,       // the file's folder mode 0311: written and searched, not listed
    eEnvSweepFormCount
};

const char* const kEnvSweepFormNames[eEnvSweepFormCount] = {
    "de_DE (setlocale)", "fr_FR (C++ global)", "LC_NUMERIC de_DE", "tr_TR", "0 closed", "1 closed", "2 closed",
    "256 KB stack",      "few descriptors",    "TMPDIR unset",     "TMPDIR missing", "TMPDIR unwritable",
    "TMPDIR a file",     "TMPDIR relative",    "folder 0311"};

// The forms in which refusing, with the file named and its reason, is as good as the plain result.
bool EnvSweepMayRefuse(int form)
{
    return form == eEnvSweepFewDescriptors || form == eEnvSweepTmpMissing || form == eEnvSweepTmpUnwritable;
}

// The forms a case runs as the user "nobody" in (as root), so that permissions hold.
bool EnvSweepUnprivileged(int form)
{
    return form == eEnvSweepTmpUnwritable || form == eEnvSweepUnlisted;
}

// The scene of each form: the sweep scene, a deep chain of joints, or many textured meshes.
enum EnvSweepScene
{
    eEnvSweepSceneUsual,
    eEnvSweepSceneDeep,
    eEnvSweepSceneTextures,
    eEnvSweepSceneCount
};

EnvSweepScene EnvSweepSceneOf(int form)
{
    return form == eEnvSweepSmallStack       ? eEnvSweepSceneDeep
           : form == eEnvSweepFewDescriptors ? eEnvSweepSceneTextures
                                             : eEnvSweepSceneUsual;
}

// The depths of joint chains a deep scene is made of, deepest first: a reader is given the deepest
// one the plain process reads.
const int kEnvSweepDepths[] = {10000, 1000, 500, 250, 100};
// Meshes with a texture each, their images separate files.
constexpr int kEnvSweepTextures = 40;
// Descriptors a few-descriptors case may open beyond those open when it starts.
constexpr int kEnvSweepSpareDescriptors = 6;

const char kEnvSweepUsersBytes[] = "the user's own bytes\n";
constexpr uid_t kEnvSweepNobody = 65534;

// Without RYX_SWEEP_FULL, a few cells of small scenes: the decimal comma and Turkish case, a standard
// output closed, a temporary folder that cannot be written or is a file and a folder that cannot be
// listed.
bool EnvSweepWriterSlice(int row, int form)
{
    return (row == YRyxExporter::eRyxBinary && form == eEnvSweepCommaAll) ||
           (row == YRyxExporter::eRyxEncrypted && form == eEnvSweepTmpUnwritable) ||
           (row == YRyxExporter::eRyxEncrypted && form == eEnvSweepTmpFile) ||
           (row == YRyxExporter::eRyxAscii && form == eEnvSweepStdoutClosed) ||
           (row == YRyxExporter::eBiovisionBvh && form == eEnvSweepTurkish) ||
           (std::string(YRyxExporter::GetFileFormatExtension(row)) == "obj" && form == eEnvSweepUnlisted);
}

bool EnvSweepReaderSlice(int row, int form)
{
    return (row == YRyxImporter::eRyxBinary && form == eEnvSweepStdoutClosed) ||
           (row == YRyxImporter::eRyxAscii && form == eEnvSweepCommaCxx) ||
           (std::string(YRyxImporter::GetFileFormatExtension(row)) == "dxf" && form == eEnvSweepCommaNumeric) ||
           (std::string(YRyxImporter::GetFileFormatExtension(row)) == "obj" && form == eEnvSweepUnlisted);
}

// The host at a call-out: for each standard stream closed at the start, speaks on it as a host
// does (reads its input, writes its answers), and notes a file that took its number.
int gEnvSweepClosed = -1;
std::string gEnvSweepTaken;
void EnvSweepHostSpeaks()
{
    if (gEnvSweepClosed < 0 || !gEnvSweepTaken.empty()) return;
    const std::string path = ryxenvsweep::DescriptorPath(gEnvSweepClosed);
    if (path.empty()) return;
    gEnvSweepTaken = path;
    char buffer[64];
    if (gEnvSweepClosed == 0)
        (void)!read(0, buffer, sizeof buffer);
    else
        (void)!write(gEnvSweepClosed, "Success\n", 8);
}
void EnvSweepProgress(const char*, const char*, float)
{
    EnvSweepHostSpeaks();
}

// A text on one line, as a case's cell carries it out of its process.
std::string EnvSweepOneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// The entries of one set that the other lacks, each way.
std::string EnvSweepListed(const std::set<std::string>& now, const std::set<std::string>& plain)
{
    std::string text;
    for (const std::string& entry : now)
        if (!plain.count(entry)) text += (text.empty() ? "" : ", ") + entry;
    for (const std::string& entry : plain)
        if (!now.count(entry)) text += (text.empty() ? "" : ", ") + std::string("no ") + entry;
    return text;
}

// Runs the work on a thread of the stack size given.
void EnvSweepOnStack(size_t bytes, const std::function<void()>& work)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, bytes);
    pthread_t thread;
    auto call = [](void* argument) -> void*
    {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    if (pthread_create(&thread, &attributes, call, const_cast<std::function<void()>*>(&work)) == 0)
        pthread_join(thread, nullptr);
    else
        work();
    pthread_attr_destroy(&attributes);
}

class EnvironmentSweep : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        m_texture = ryxsweep::PrepareFolder(m_dir);
        std::filesystem::create_directory(Path("textures"));
        chmod(Path("textures").c_str(), 0755);
        for (int i = 0; i < kEnvSweepTextures; ++i)
            ryxsweep::WriteBytes(TexturePath(i), std::string("\x89PNG\r\n\x1a\n", 8) + "texture " + std::to_string(i));
        std::filesystem::create_directory(Path("files"));
        std::filesystem::create_directory(TemporaryFolder());
        chmod(TemporaryFolder().c_str(), 01777);
    }

    std::string TexturePath(int i) const { return Path("textures/t" + std::to_string(i) + ".png"); }
    // The temporary folder of the plain process (TMPDIR), which every case's process starts with.
    std::string TemporaryFolder() const { return Path("tmp"); }
    // Every case works in this folder, made anew, so that every file names the same paths.
    std::string RunFolder() const { return Path("run"); }

    void BuildScene(YRyxSdkManager& manager, YRyxScene& scene, EnvSweepScene kind, int depth)
    {
        ryxsweep::BuildScene(manager, scene, m_texture);
        if (kind == eEnvSweepSceneDeep)
        {
            // A chain of joints under the head, the last one holding a mesh.
            YRyxNode* parent = scene.GetRootNode()->FindChild("Head");
            if (!parent) parent = scene.GetRootNode();
            for (int level = 0; level < depth; ++level)
            {
                YRyxNode* joint = manager.CreateYRyxNode(("Deep" + std::to_string(level)).c_str());
                YRyxSkeleton* skeleton = manager.CreateYRyxSkeleton();
                skeleton->SetSkeletonType(YRyxSkeleton::eLimbNode);
                joint->SetNodeAttribute(skeleton);
                joint->SetDefaultT(YRyxVector4(0.0, 1.0, 0.0));
                parent->AddChild(joint);
                parent = joint;
            }
            YRyxNode* tip = manager.CreateYRyxNode("DeepBox");
            tip->SetNodeAttribute(ryxsweep::BoxMesh(manager, "TipPaint", "TipImage", m_texture));
            parent->AddChild(tip);
        }
        if (kind == eEnvSweepSceneTextures)
            for (int i = 0; i < kEnvSweepTextures; ++i)
            {
                YRyxNode* node = manager.CreateYRyxNode(("Tile" + std::to_string(i)).c_str());
                const std::string tile = "Tile" + std::to_string(i);
                node->SetNodeAttribute(ryxsweep::BoxMesh(manager, (tile + "Paint").c_str(), (tile + "Image").c_str(), TexturePath(i)));
                node->SetDefaultT(YRyxVector4(2.0 * i, 0.0, 0.0));
                scene.GetRootNode()->AddChild(node);
            }
    }

    static std::string TargetName(int row) { return std::string("scene.") + YRyxExporter::GetFileFormatExtension(row); }

    // A fresh run folder: the user's file at the target's name (for a write), the files given (for a read).
    void FreshRunFolder(const std::map<std::string, std::string>& files)
    {
        chmod(RunFolder().c_str(), 0755);
        std::filesystem::remove_all(RunFolder());
        std::filesystem::create_directory(RunFolder());
        chmod(RunFolder().c_str(), 0755);
        for (const auto& [name, bytes] : files)
            ryxsweep::WriteBytes(RunFolder() + "/" + name, bytes);
    }

    // The files of the run folder, by name, with their bytes.
    std::map<std::string, std::string> RunFiles() const
    {
        std::map<std::string, std::string> files;
        for (const std::string& entry : ryxsweep::Entries(RunFolder()))
            if (std::filesystem::is_regular_file(RunFolder() + "/" + entry))
                files[entry] = ryxsweep::ReadBytes(RunFolder() + "/" + entry);
        return files;
    }

    // Gives the run folder (and what is in it) to "nobody", for a case that runs as that user.
    void GiveRunFolder(unsigned mode)
    {
        for (const std::string& entry : ryxsweep::Entries(RunFolder()))
            (void)!lchown((RunFolder() + "/" + entry).c_str(), kEnvSweepNobody, kEnvSweepNobody);
        (void)!chown(RunFolder().c_str(), kEnvSweepNobody, kEnvSweepNobody);
        chmod(RunFolder().c_str(), mode);
    }

    // The environment of the form, set in this (child) process before the read or write: "" when it
    // is set, else why the case cannot be made.
    std::string Enter(int form)
    {
        gEnvSweepClosed = -1;
        gEnvSweepTaken.clear();
        switch (form)
        {
        case eEnvSweepCommaAll:
            return ryxenvsweep::SetHostLocale("de_DE.UTF-8", ryxenvsweep::LocaleWay::eAll);
        case eEnvSweepCommaCxx:
            return ryxenvsweep::SetHostLocale("fr_FR.UTF-8", ryxenvsweep::LocaleWay::eCxxGlobal);
        case eEnvSweepCommaNumeric:
            return ryxenvsweep::SetHostLocale("de_DE.UTF-8", ryxenvsweep::LocaleWay::eNumeric);
        case eEnvSweepTurkish:
            return ryxenvsweep::SetHostLocale("tr_TR.UTF-8", ryxenvsweep::LocaleWay::eCxxGlobal);
        case eEnvSweepStdinClosed:
        case eEnvSweepStdoutClosed:
        case eEnvSweepStderrClosed:
            gEnvSweepClosed = form - eEnvSweepStdinClosed;
            close(gEnvSweepClosed);
            return "";
        case eEnvSweepFewDescriptors:
        {
            const rlim_t limit = rlim_t(ryxenvsweep::HighestDescriptor() + 1 + kEnvSweepSpareDescriptors);
            const rlimit low = {limit, limit};
            return setrlimit(RLIMIT_NOFILE, &low) == 0 ? "" : std::string("no limit: ") + std::strerror(errno);
        }
        case eEnvSweepTmpUnset:
            unsetenv("TMPDIR");
            return "";
        case eEnvSweepTmpMissing:
            setenv("TMPDIR", Path("no_such_folder").c_str(), 1);
            return "";
        case eEnvSweepTmpUnwritable:
            std::filesystem::create_directory(Path("closed_tmp"));
            chmod(Path("closed_tmp").c_str(), 0555);
            setenv("TMPDIR", Path("closed_tmp").c_str(), 1);
            GiveRunFolder(0755);
            return "";
        case eEnvSweepTmpFile:
            ryxsweep::WriteBytes(Path("tmp_file"), "not a folder\n");
            setenv("TMPDIR", Path("tmp_file").c_str(), 1);
            return "";
        case eEnvSweepTmpRelative:
        {
            std::error_code error;
            const std::filesystem::path relative = std::filesystem::relative(TemporaryFolder(), error);
            if (error || relative.empty() || relative.is_absolute()) return "no relative path to " + TemporaryFolder();
            setenv("TMPDIR", relative.c_str(), 1);
            return "";
        }
        case eEnvSweepUnlisted:
            GiveRunFolder(0311);
            return "";
        default:
            return "";
        }
    }

    // Runs the work as the form asks: on a small stack, or as "nobody"; false when the case cannot
    // be made (root that cannot become another user).
    static bool Run(int form, const std::function<void()>& work)
    {
        std::unique_ptr<ryxsweep::Unprivileged> user;
        if (EnvSweepUnprivileged(form))
        {
            user = std::make_unique<ryxsweep::Unprivileged>();
            if (!user->Enforced()) return false;
        }
        if (form == eEnvSweepSmallStack)
            EnvSweepOnStack(ryxenvsweep::kSmallStack, work);
        else
            work();
        return true;
    }

    static void WithRowOptions(YStreamOptions* options, bool embed)
    {
        if (!options) return;
        options->ProgressCallback = EnvSweepProgress;
        if (embed && options->Is(YStreamOptionsRyx::ClassId))
            static_cast<YStreamOptionsRyx*>(options)->SetOption(YStreamOptionsRyx::eEmbedMedia, true);
    }

    // ---- writers

    struct WriteResult
    {
        bool written = false;
        int depth = 0; // of the deep scene's chain
        std::string error;
        std::string message;                      // what the write said, on one line
        std::map<std::string, std::string> files; // the run folder after the write
        std::set<std::string> temporary;          // what the write left in the temporary folder
    };

    // Writes the scene of the kind through the row into the run folder, over the user's file.
    WriteResult Write(int row, EnvSweepScene kind, int depth, int form)
    {
        WriteResult result;
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        BuildScene(manager, *scene, kind, depth);
        YStreamOptions* options = ryxsweep::RowOptions(manager, *scene, row, Path("files/skeleton_for_amc.asf"));
        WithRowOptions(options, kind == eEnvSweepSceneTextures);
        const std::string target = RunFolder() + "/" + TargetName(row);
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        exporter->SetFileFormat(row);
        const bool ran = Run(form,
                             [&]
                             {
                                 exporter->Initialize(target.c_str());
                                 EnvSweepHostSpeaks();
                                 result.written = exporter->Export(*scene, options);
                                 EnvSweepHostSpeaks();
                             });
        result.error = ran ? exporter->GetLastErrorString() : "-";
        YString message;
        exporter->GetMessage(message);
        result.message = EnvSweepOneLine(message.ToChars());
        if (options) options->Destroy(0);
        manager.DestroyYRyxExporter(exporter);
        manager.DestroyYRyxScene(scene, true);
        chmod(RunFolder().c_str(), 0755);
        result.files = RunFiles();
        result.temporary = ryxsweep::Entries(TemporaryFolder());
        return result;
    }

    // The plain write in a child process of its own, so that a write that crashes on a deep scene
    // (whose cell then fails on the small stack too) leaves the others be: not written, with how it
    // ended.
    WriteResult PlainWriteOf(int row, EnvSweepScene kind, int depth)
    {
        const std::string outcome = ryxenvsweep::Isolated(
            [&]
            {
                const WriteResult result = Write(row, kind, depth, -1);
                return result.written ? "written: " + result.message : "refused: " + result.error;
            });
        WriteResult result;
        result.written = outcome.starts_with("written: ");
        result.depth = depth;
        result.error = result.written ? "" : outcome;
        result.message = result.written ? outcome.substr(9) : "";
        result.files = RunFiles();
        result.temporary = ryxsweep::Entries(TemporaryFolder());
        return result;
    }

    // The plain write of the row for each scene, learnt once per child process: of the deep scene, the
    // deepest the row writes.
    const WriteResult& PlainWrite(int row, EnvSweepScene kind)
    {
        const auto key = std::make_pair(row, int(kind));
        if (const auto found = m_plainWrites.find(key); found != m_plainWrites.end()) return found->second;
        WriteResult& result = m_plainWrites[key];
        std::string deeper; // why the row refused a deeper chain
        for (const int depth : kEnvSweepDepths)
        {
            FreshRunFolder({{TargetName(row), kEnvSweepUsersBytes}});
            result = PlainWriteOf(row, kind, depth);
            if (result.written || kind != eEnvSweepSceneDeep) break;
            if (deeper.empty()) deeper = result.error;
        }
        if (result.written && !deeper.empty() && SweepTable::Printing())
            std::printf("EnvironmentSweep: %s writes a chain of %d joints, not of %d: %s\n",
                        YRyxExporter::GetFileFormatDescription(row), result.depth, kEnvSweepDepths[0], deeper.c_str());
        if (!result.written && SweepTable::Printing())
            std::printf("EnvironmentSweep: %s does not write the %s scene: %s\n", YRyxExporter::GetFileFormatDescription(row),
                        kind == eEnvSweepSceneDeep ? "deep" : kind == eEnvSweepSceneTextures ? "textured" : "sweep",
                        result.error.c_str());
        return result;
    }

    // What differs between the files of two runs; "" when nothing does.
    static std::string Differences(const std::map<std::string, std::string>& plain,
                                   const std::map<std::string, std::string>& now)
    {
        std::string fault;
        const auto add = [&fault](const std::string& text) { fault += (fault.empty() ? "" : "; ") + text; };
        for (const auto& [name, bytes] : plain)
        {
            const auto found = now.find(name);
            if (found == now.end())
                add("no " + name);
            else if (found->second != bytes)
                add(name + " differs (" + std::to_string(found->second.size()) + " bytes, not " +
                    std::to_string(bytes.size()) + ")");
        }
        for (const auto& [name, bytes] : now)
            if (!plain.count(name)) add("left " + name);
        return fault;
    }

    // A refusal that is as good as the plain result: the user's file as it was, nothing else left,
    // the error naming the file.
    static std::string JudgeRefusal(const WriteResult& result, const std::string& target)
    {
        std::string fault;
        const auto found = result.files.find(target);
        if (found == result.files.end() || found->second != kEnvSweepUsersBytes) fault = "the user's file changed";
        if (result.files.size() != 1) fault += std::string(fault.empty() ? "" : "; ") + "files left";
        if (result.error.find(target) == std::string::npos)
            fault += std::string(fault.empty() ? "" : "; ") + "error names no file: \"" + result.error + "\"";
        return fault;
    }

    // One cell of the writers' table.
    std::string WriteCase(int row, int form)
    {
        const EnvSweepScene kind = EnvSweepSceneOf(form);
        const WriteResult& plain = PlainWrite(row, kind);
        if (!plain.written) return "-"; // the scene is not the row's to write (the plain write refused it)
        FreshRunFolder({{TargetName(row), kEnvSweepUsersBytes}});
        return ryxenvsweep::Isolated(
            [&]() -> std::string
            {
                const std::string cannot = Enter(form);
                if (!cannot.empty()) return cannot;
                const WriteResult now = Write(row, kind, plain.depth, form);
                if (now.error == "-") return "-";
                std::string fault;
                if (!gEnvSweepTaken.empty()) fault = "descriptor " + std::to_string(gEnvSweepClosed) + " held " + gEnvSweepTaken;
                if (now.written)
                {
                    const std::string differs = Differences(plain.files, now.files);
                    if (!differs.empty()) fault += std::string(fault.empty() ? "" : "; ") + differs;
                    if (now.message != plain.message)
                        fault += std::string(fault.empty() ? "" : "; ") + "said \"" + now.message.substr(0, 160) +
                                 "\", not \"" + plain.message.substr(0, 160) + "\"";
                }
                else
                {
                    const std::string refusal = JudgeRefusal(now, TargetName(row));
                    if (!EnvSweepMayRefuse(form) || !refusal.empty())
                        fault += std::string(fault.empty() ? "" : "; ") + "refused: " + now.error +
                                 (refusal.empty() ? "" : " (" + refusal + ")");
                    else if (fault.empty() && now.temporary == plain.temporary)
                        return "refused";
                }
                if (now.temporary != plain.temporary)
                    fault += std::string(fault.empty() ? "" : "; ") + "left in the temporary folder: " +
                             EnvSweepListed(now.temporary, plain.temporary);
                return fault.empty() ? "ok" : fault;
            });
    }

    // ---- readers

    struct ReadResult
    {
        bool read = false;
        std::string error;
        std::string message; // what the read said
        std::string scene;
        ryxoutcome::Outcome outcome; // the scene read whole as the outcome's capture sees it
        ryxoutcome::RoadTimes times; // the times it was sampled at: the plain read's
        std::string current;         // under the plain read's current take
        std::map<std::string, std::string> files; // the run folder after the read
        std::set<std::string> temporary;          // what the read left in the temporary folder
    };

    // The files the exporter's row of the importer's row writes of the scene (the file and what it
    // writes beside it), by name; empty when that row does not write it.
    std::map<std::string, std::string> GoodFiles(int row, EnvSweepScene kind, int depth)
    {
        const int exporterRow = ryxsweep::ExporterRowOf(row);
        if (exporterRow < 0) return {};
        FreshRunFolder({});
        const WriteResult written = PlainWriteOf(exporterRow, kind, depth);
        if (!written.written) return {};
        std::map<std::string, std::string> files = written.files;
        // The file read takes the importer's extension.
        const auto file = files.find(TargetName(exporterRow));
        if (file == files.end()) return {};
        const std::string bytes = file->second;
        files.erase(file);
        files[ReadName(row)] = bytes;
        return files;
    }

    static std::string ReadName(int row) { return std::string("scene.") + YRyxImporter::GetFileFormatExtension(row); }

    // Reads the run folder's file through the row into a new scene, captured whole at the times of
    // the plain read given (none: its own).
    ReadResult Read(int row, int form, const ReadResult* plain = nullptr)
    {
        ReadResult result;
        YRyxSdkManager manager;
        YStreamOptions* options = nullptr;
        // The motion reads onto the skeleton of the ASF file of the same scene.
        if (row == YRyxImporter::eAcclaimAmc) options = ryxsweep::AsfSkeletonOptions(manager, Path("files/skeleton.asf"));
        YRyxScene* scene = manager.CreateYRyxScene();
        YRyxImporter* importer = manager.CreateYRyxImporter();
        importer->SetFileFormat(row);
        const std::string path = RunFolder() + "/" + ReadName(row);
        const bool ran = Run(form,
                             [&]
                             {
                                 if (!importer->Initialize(path.c_str())) return;
                                 EnvSweepHostSpeaks();
                                 if (!options) options = importer->GetImportOptions();
                                 WithRowOptions(options, false);
                                 result.read = importer->Import(*scene, options);
                                 EnvSweepHostSpeaks();
                             });
        result.error = ran ? importer->GetLastErrorString() : "-";
        YString message;
        importer->GetMessage(message);
        result.message = message.ToChars();
        if (ran)
        {
            result.scene = ryxenvsweep::SceneText(*scene);
            result.times = plain ? plain->times : ryxoutcome::RoadSampleTimes(*scene);
            result.current = plain ? plain->current : std::string(scene->GetCurrentTakeName());
            result.outcome.scene = ryxoutcome::RoadCaptureScene(*scene, result.times, result.current, {}, RunFolder());
            result.outcome.failed = result.read ? "" : result.error;
            result.outcome.messages = result.message;
        }
        manager.DestroyYRyxImporter(importer);
        manager.DestroyYRyxScene(scene, true);
        if (options) options->Destroy(0);
        chmod(RunFolder().c_str(), 0755);
        result.files = RunFiles();
        result.temporary = ryxsweep::Entries(TemporaryFolder());
        return result;
    }

    struct PlainRead
    {
        int depth = 0; // of the deep scene's chain
        std::map<std::string, std::string> files; // the files read, as written
        ReadResult result;
    };

    // The plain read of the row for each scene, learnt once per child process: of the deep scene,
    // the deepest the row reads.
    const PlainRead& PlainReadOf(int row, EnvSweepScene kind)
    {
        const auto key = std::make_pair(row, int(kind));
        if (const auto found = m_plainReads.find(key); found != m_plainReads.end()) return found->second;
        PlainRead& plain = m_plainReads[key];
        for (const int depth : kEnvSweepDepths)
        {
            plain.depth = depth;
            if (row == YRyxImporter::eAcclaimAmc)
            {
                // The skeleton the motion reads onto, of the same depth.
                FreshRunFolder({});
                const WriteResult skeleton = PlainWriteOf(YRyxExporter::eAcclaimAsf, kind, depth);
                const auto file = skeleton.files.find(TargetName(YRyxExporter::eAcclaimAsf));
                ryxsweep::WriteBytes(Path("files/skeleton.asf"), file != skeleton.files.end() ? file->second : "");
            }
            plain.files = GoodFiles(row, kind, depth);
            if (plain.files.empty()) continue;
            FreshRunFolder(plain.files);
            // A read that crashes on the deep scene's file in the plain process reads nothing of it.
            if (kind == eEnvSweepSceneDeep)
                if (const std::string outcome = ryxenvsweep::Isolated([&] { Read(row, -1); return std::string("ok"); });
                    outcome != "ok")
                {
                    plain.result = ReadResult();
                    plain.result.error = outcome;
                    continue;
                }
            FreshRunFolder(plain.files);
            plain.result = Read(row, -1);
            if (plain.result.read || kind != eEnvSweepSceneDeep) break;
        }
        if (kind == eEnvSweepSceneDeep && SweepTable::Printing())
            std::printf("EnvironmentSweep: %s reads a chain of %s\n", YRyxImporter::GetFileFormatDescription(row),
                        plain.result.read ? std::to_string(plain.depth).c_str() : "no depth given");
        return plain;
    }

    // One cell of the readers' table.
    std::string ReadCase(int row, int form)
    {
        const PlainRead& plain = PlainReadOf(row, EnvSweepSceneOf(form));
        if (plain.files.empty()) return "-"; // no row writes the row's files
        FreshRunFolder(plain.files);
        return ryxenvsweep::Isolated(
            [&]() -> std::string
            {
                const std::string cannot = Enter(form);
                if (!cannot.empty()) return cannot;
                const ReadResult now = Read(row, form, &plain.result);
                if (now.error == "-") return "-";
                std::string fault;
                const auto add = [&fault](const std::string& text) { fault += (fault.empty() ? "" : "; ") + text; };
                if (!gEnvSweepTaken.empty()) add("descriptor " + std::to_string(gEnvSweepClosed) + " held " + gEnvSweepTaken);
                const std::string differs = Differences(plain.result.files, now.files);
                if (now.read != plain.result.read)
                {
                    if (now.read) add("read, where the plain read refused: " + plain.result.error);
                    else if (!EnvSweepMayRefuse(form) || now.error.find(ReadName(row)) == std::string::npos)
                        add("refused: " + now.error);
                    else if (differs.empty() && fault.empty() && now.temporary == plain.result.temporary)
                        return "refused";
                }
                else if (now.read)
                {
                    // the scene read whole (take order, current take, every key and its time, the
                    // images' bytes), and the rest of the capture the sweeps have always compared
                    const std::vector<ryxoutcome::RoadDifference> differences =
                        ryxoutcome::RoadCompare(plain.result.outcome.scene, now.outcome.scene);
                    if (!differences.empty())
                        add("another scene read (" + differences.front().text +
                            (differences.size() > 1 ? ", +" + std::to_string(differences.size() - 1) + " more" : "") + ")");
                    else if (now.scene != plain.result.scene)
                        add("another scene read (" + FirstDifference(plain.result.scene, now.scene) + ")");
                }
                if (now.read == plain.result.read && (now.read ? now.message != plain.result.message
                                                               : now.error != plain.result.error))
                    add("said \"" + EnvSweepOneLine(now.read ? now.message : now.error).substr(0, 160) + "\", not \"" +
                        EnvSweepOneLine(now.read ? plain.result.message : plain.result.error).substr(0, 160) + "\"");
                if (!differs.empty()) add(differs);
                if (now.temporary != plain.result.temporary)
                    add("left in the temporary folder: " + EnvSweepListed(now.temporary, plain.result.temporary));
                return fault.empty() ? "ok" : fault;
            });
    }

    // The line where two scene texts first differ, as the plain text has it.
    static std::string FirstDifference(const std::string& plain, const std::string& now)
    {
        size_t at = 0;
        while (at < plain.size() && at < now.size() && plain[at] == now[at])
            ++at;
        const size_t start = plain.rfind('\n', at) == std::string::npos ? 0 : plain.rfind('\n', at) + 1;
        const size_t nowStart = now.rfind('\n', at) == std::string::npos ? 0 : now.rfind('\n', at) + 1;
        return "\"" + plain.substr(start, std::min<size_t>(80, plain.find('\n', start) - start)) + "\" came back \"" +
               now.substr(nowStart, std::min<size_t>(80, now.find('\n', nowStart) - nowStart)) + "\"";
    }

    // The table of the writers (the exporter's rows) or of the readers (the importer's).
    void Sweep(bool writers)
    {
        const std::string what = writers ? "Writers" : "Readers";
        SweepTable table(SweepTable::Full() ? what + " × the process environment"
                                            : what + " × the process environment (a slice: \"-\" also marks a case not run)",
                         writers ? "exporter row" : "importer row");
        table.Holding({"refused"});
        table.Columns(std::vector<std::string>(std::begin(kEnvSweepFormNames), std::end(kEnvSweepFormNames)));
        const auto rowName = [writers](int row)
        { return writers ? YRyxExporter::GetFileFormatDescription(row) : YRyxImporter::GetFileFormatDescription(row); };
        std::vector<std::pair<int, int>> cases;
        const int rows = writers ? int(YRyxExporter::eFileFormatCount) : int(YRyxImporter::eFileFormatCount);
        for (int row = 0; row < rows; ++row)
            for (int form = 0; form < eEnvSweepFormCount; ++form)
            {
                table.Set(rowName(row), kEnvSweepFormNames[form], "-");
                if (SweepTable::Full() || (writers ? EnvSweepWriterSlice(row, form) : EnvSweepReaderSlice(row, form)))
                    cases.push_back({row, form});
            }
        const std::vector<std::string> cells = ryxsweep::RunForked(
            cases.size(),
            [&](size_t i)
            {
                setenv("TMPDIR", TemporaryFolder().c_str(), 1);
                return writers ? WriteCase(cases[i].first, cases[i].second) : ReadCase(cases[i].first, cases[i].second);
            },
            600);
        for (size_t i = 0; i < cases.size(); ++i)
        {
            const auto [row, form] = cases[i];
            table.Set(rowName(row), kEnvSweepFormNames[form], cells[i]);
            EXPECT_TRUE(table.Passes(cells[i])) << rowName(row) << ", " << kEnvSweepFormNames[form] << ": " << cells[i];
        }
    }

    ryxsweep::PinnedFiles m_pinned;
    std::string m_texture;
    std::map<std::pair<int, int>, WriteResult> m_plainWrites;
    std::map<std::pair<int, int>, PlainRead> m_plainReads;
};

// Every row × every form; without RYX_SWEEP_FULL, the slice above.
TEST_F(EnvironmentSweep, EveryWriterInEveryProcess)
{
    Sweep(true);
}

TEST_F(EnvironmentSweep, EveryReaderInEveryProcess)
{
    Sweep(false);
}

} // namespace
