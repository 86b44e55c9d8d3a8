// What the fault sweeps of the importer's and exporter's rows share: every format registered, one
// scene that every writer has something of to write (a keyed skeleton, keyed markers, a textured
// mesh with a material), cases run in child processes so that a crash fails a cell rather than the
// test program, the files of a folder, and a lower privilege for the cases that need a refusal.
#pragma once

#include "fcurve/yfcurve.h"
#include "formats3d/yryxformats3d.h"
#include "foundation/tests/sweepfork.h"
#include "foundation/tests/tempfolderfixture.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxtexture.h"
#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "io/tests/yryxformatrows.h"
#include "io/tests/yryxoutcome.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxmocapregistration.h"
#include "ryxfile/yryx.h"
#include "ryxformat/yryxformatregistration.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxmarker.h"
#include "scene/yryxnode.h"
#include "scene/yryxopticalreference.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxskeleton.h"
#include "scene/yryxtakeinfo.h"
#include "scene/yryxtakenode.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ryxsweep
{
using namespace ryxsdk_600;

inline void RegisterFormats()
{
    YRyxFormat_Register();
    YRyxFormats3D_Register();
    YRyxMocap_RegisterFormats();
}

// The creation time and cipher key block of every RYX file pinned while it lives, so that a sweep
// reads the same bytes at every run.
class PinnedFiles
{
public:
    PinnedFiles()
    {
        yLocalTime time;
        time.year = 2005;
        time.month = 6;
        time.day = 1;
        time.hour = 12;
        YRyx::PinForTests(time, 0x119u);
    }
    ~PinnedFiles() { YRyx::UnpinForTests(); }
    PinnedFiles(const PinnedFiles&) = delete;
    PinnedFiles& operator=(const PinnedFiles&) = delete;
};

// Frames of the sweep scene's take, at 30 frames per second.
inline constexpr int kFrames = 130;

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Readies a sweep's folder: every format registered, the folder open to an unprivileged user, and a
// texture at "images/wood.png" in it; answers that texture's path.
inline std::string PrepareFolder(const std::string& folder)
{
    RegisterFormats();
    chmod(folder.c_str(), 0755);
    std::filesystem::create_directory(folder + "/images");
    const std::string texture = folder + "/images/wood.png";
    WriteBytes(texture, std::string("\x89PNG\r\n\x1a\n", 8) + "wood");
    return texture;
}

// Every entry below the folder (folders too), as paths relative to it; empty when it is missing.
inline std::set<std::string> Entries(const std::string& folder)
{
    std::set<std::string> entries;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        entries.insert(std::filesystem::relative(it->path(), folder).string());
    return entries;
}

// ---- the same work done plainly: what a cell's work left, beside what the plain work left (the
// scene read back whole and the folder are the outcome's: io/tests/yryxoutcome.h)

// How the folder after a cell's work differs from the folder after the plain work: an entry only
// one holds, a file of other bytes or mode (ryxoutcome::OutcomeFolderOf); the replacements give the
// names the cell's work gives the plain work's entries.
inline std::vector<std::string> FolderDifferences(const ryxoutcome::OutcomeFolder& plain,
                                                  const ryxoutcome::OutcomeFolder& got,
                                                  const ryxoutcome::OutcomeOptions& options = {})
{
    ryxoutcome::Outcome reference, cell;
    reference.folder = plain;
    cell.folder = got;
    std::vector<std::string> differences;
    for (const ryxoutcome::RoadDifference& difference : ryxoutcome::OutcomeCompare(reference, cell, options))
        differences.push_back(difference.text);
    return differences;
}

// The folder's outcome without the entries named.
inline ryxoutcome::OutcomeFolder FolderOutcome(const std::string& folder, const std::set<std::string>& leave = {})
{
    ryxoutcome::OutcomeFolder entries = ryxoutcome::OutcomeFolderOf(folder);
    for (const std::string& entry : leave)
        entries.erase(entry);
    return entries;
}

// The lines of a message, blank ones left out, each once.
inline std::set<std::string> MessageLines(const std::string& text)
{
    std::set<std::string> lines;
    size_t start = 0;
    for (size_t end; start <= text.size(); start = end + 1)
    {
        end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.find_first_not_of(" \t\r") != std::string::npos) lines.insert(line);
    }
    return lines;
}

// How a cell's message differs from the plain work's: lines it says that the plain work does not
// (but those that name one of `named`), and lines of the plain work's it no longer says.
inline std::vector<std::string> MessageDifferences(const std::string& plain, const std::string& got,
                                                   const std::vector<std::string>& named = {})
{
    std::vector<std::string> differences;
    const std::set<std::string> was = MessageLines(plain), is = MessageLines(got);
    for (const std::string& line : was)
        if (!is.count(line)) differences.push_back("no longer says \"" + line + "\"");
    for (const std::string& line : is)
        if (!was.count(line) && std::none_of(named.begin(), named.end(), [&line](const std::string& name)
                                             { return !name.empty() && line.find(name) != std::string::npos; }))
            differences.push_back("says \"" + line + "\"");
    return differences;
}

// The first byte at which two texts differ (the shorter one's size when one begins the other).
inline size_t FirstDifferingByte(const std::string& plain, const std::string& got)
{
    size_t at = 0;
    while (at < plain.size() && at < got.size() && plain[at] == got[at])
        ++at;
    return at;
}

// Where two files first differ; empty when they hold the same bytes.
inline std::string BytesDifference(const std::string& plain, const std::string& got)
{
    if (plain == got) return "";
    const size_t at = FirstDifferingByte(plain, got);
    return "the file differs from the plain work's from byte " + std::to_string(at) + " (" +
           std::to_string(got.size()) + " bytes, not " + std::to_string(plain.size()) + ")";
}

// A cell: "" when nothing differs, else the first difference and how many more.
inline std::string FirstDifference(const std::vector<std::string>& differences)
{
    if (differences.empty()) return "";
    return differences.front() +
           (differences.size() > 1 ? " (+" + std::to_string(differences.size() - 1) + " more)" : "");
}

// Keys each frame of the take on a curve: value(frame).
inline void KeyEachFrame(YFCurve* curve, const std::function<float(int)>& value)
{
    if (!curve || !curve->KeyModifyBegin(kFrames)) return;
    YTime period;
    period.SetTime(0, 0, 0, 1, 0, YTime::eMode30);
    for (int f = 0; f < kFrames; ++f)
        curve->KeySet(f, period * f, value(f));
    curve->KeyModifyEnd(kFrames);
}

// The points and faces of a unit cube, on the mesh.
inline void CubeFaces(YRyxMesh& mesh)
{
    const double corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                  {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    mesh.InitControlPoints(8);
    for (int i = 0; i < 8; ++i)
        mesh.GetControlPoints()[i] = YRyxVector4(corners[i][0], corners[i][1], corners[i][2], 1.0);
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& quad : quads)
    {
        mesh.BeginPolygon();
        for (int point : quad)
            mesh.AddPolygon(point);
        mesh.EndPolygon();
    }
}

// A unit cube with the material and the texture named, the texture's image at texturePath.
inline YRyxMesh* BoxMesh(YRyxSdkManager& manager, const char* material, const char* textureName,
                         const std::string& texturePath)
{
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    CubeFaces(*mesh);
    mesh->InitMaterialIndices(YRyxLayerElement::eAllSame);
    mesh->AM(manager.CreateYRyxMaterial(material), 0);
    YRyxTexture* texture = manager.CreateYRyxTexture(textureName);
    texture->SetFileName(texturePath.c_str());
    mesh->InitTextureIndices(YRyxLayerElement::eAllSame);
    mesh->AT(texture, 0);
    return mesh;
}

// The scene every row writes: under the root a skeleton "Hips" > "Spine" > "Head", a marker set
// "Markers" of three markers, and a cube "Box" with a material "Paint" and the texture "Wood" (the
// image at texturePath); the take "Take 001" of kFrames frames keys the skeleton and the markers.
inline void BuildScene(YRyxSdkManager& manager, YRyxScene& scene, const std::string& texturePath)
{
    YRyxNode* root = scene.GetRootNode();
    std::vector<YRyxNode*> joints;
    YRyxNode* parent = root;
    for (const char* name : {"Hips", "Spine", "Head"})
    {
        YRyxNode* joint = manager.CreateYRyxNode(name);
        YRyxSkeleton* skeleton = manager.CreateYRyxSkeleton();
        skeleton->SetSkeletonType(joints.empty() ? YRyxSkeleton::eRoot : YRyxSkeleton::eLimbNode);
        joint->SetNodeAttribute(skeleton);
        if (!joints.empty()) joint->SetDefaultT(YRyxVector4(0.0, 10.0, 0.0));
        parent->AddChild(joint);
        joints.push_back(joint);
        parent = joint;
    }
    YRyxNode* set = manager.CreateYRyxNode("Markers");
    set->SetNodeAttribute(manager.CreateYRyxOpticalReference());
    root->AddChild(set);
    std::vector<YRyxNode*> markers;
    for (const char* name : {"M1", "M2", "M3"})
    {
        YRyxNode* node = manager.CreateYRyxNode(name);
        YRyxMarker* marker = manager.CreateYRyxMarker();
        marker->SetType(YRyxMarker::eOpticalMarker);
        node->SetNodeAttribute(marker);
        set->AddChild(node);
        markers.push_back(node);
    }

    YRyxNode* box = manager.CreateYRyxNode("Box");
    box->SetNodeAttribute(BoxMesh(manager, "Paint", "Wood", texturePath));
    root->AddChild(box);

    scene.GetGlobalTimeSettings()->SetTimeMode(YTime::eMode30);
    scene.CreateTake("Take 001");
    scene.SetCurrentTake("Take 001");
    YRyxTakeInfo info;
    info.mName = "Take 001";
    YTime period;
    period.SetTime(0, 0, 0, 1, 0, YTime::eMode30);
    info.mLocalTimeSpan.Set(YTime(0), period * (kFrames - 1));
    scene.SetTakeInfo(info);
    for (size_t j = 0; j < joints.size(); ++j)
    {
        YRyxTakeNode* take = joints[j]->GetCurrentTakeNode();
        if (!take) continue;
        KeyEachFrame(take->GetEulerRotationZ(), [j](int f) { return float(3 * f) + float(j); });
        if (j == 0) KeyEachFrame(take->GetTranslationX(), [](int f) { return float(f) * 0.5f; });
    }
    for (size_t m = 0; m < markers.size(); ++m)
    {
        YRyxTakeNode* take = markers[m]->GetCurrentTakeNode();
        if (!take) continue;
        KeyEachFrame(take->GetTranslationX(), [m](int f) { return float(m) * 10.0f + float(f); });
        KeyEachFrame(take->GetTranslationY(), [m](int f) { return float(m) - float(f) * 0.25f; });
        KeyEachFrame(take->GetTranslationZ(), [](int f) { return float(f % 3); });
    }
}

// A lower privilege for the cases whose refusal the system gives only to an unprivileged user: as
// root, the effective user becomes "nobody" until the end of the scope; otherwise nothing changes.
class Unprivileged
{
public:
    Unprivileged()
    {
        if (geteuid() != 0) return;
        m_changed = setegid(65534) == 0 && seteuid(65534) == 0;
    }
    // False when permissions are not enforced: root that could not become another user.
    bool Enforced() const { return m_changed || geteuid() != 0; }
    ~Unprivileged()
    {
        if (!m_changed) return;
        if (seteuid(0) != 0 || setegid(0) != 0) _exit(97);
    }
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;

private:
    bool m_changed = false;
};

// Each case in a child process (foundation/tests/sweepfork.h).
inline std::vector<std::string> RunForked(size_t count, const std::function<std::string(size_t)>& run,
                                          unsigned secondsPerCase = 120)
{
    return SweepRunForked(count, run, secondsPerCase);
}

// An option set of the row's writer, or null; the caller destroys it.
inline YStreamOptions* OptionsOf(YRyxSdkManager& manager, int row)
{
    YRyxExporter* exporter = manager.CreateYRyxExporter();
    exporter->SetFileFormat(row);
    YStreamOptions* options = exporter->GetExportOptions();
    manager.DestroyYRyxExporter(exporter);
    return options;
}

// The row's option set for the scene; the caller destroys it. An AMC file is written with the
// options of an ASF export of the same skeleton (to the scratch path, removed afterwards), which
// hold that skeleton.
inline YStreamOptions* RowOptions(YRyxSdkManager& manager, YRyxScene& scene, int row, const std::string& scratch)
{
    if (row != YRyxExporter::eAcclaimAmc) return OptionsOf(manager, row);
    YStreamOptions* options = OptionsOf(manager, YRyxExporter::eAcclaimAsf);
    YRyxExporter* exporter = manager.CreateYRyxExporter();
    exporter->Initialize(scratch.c_str());
    exporter->SetFileFormat(YRyxExporter::eAcclaimAsf);
    exporter->Export(scene, options);
    manager.DestroyYRyxExporter(exporter);
    std::filesystem::remove(scratch);
    return options;
}

// The rows that read and write the same files.
using ryxformatrows::ImporterRowOf;
using ryxformatrows::ExporterRowOf;

// Writes the scene's skeleton as the ASF file at path, for an AMC file of the scene to be read onto.
inline void WriteAsfSkeleton(YRyxSdkManager& manager, YRyxScene& scene, const std::string& path)
{
    YStreamOptions* options = OptionsOf(manager, YRyxExporter::eAcclaimAsf);
    YRyxExporter* exporter = manager.CreateYRyxExporter();
    exporter->Initialize(path.c_str());
    exporter->SetFileFormat(YRyxExporter::eAcclaimAsf);
    exporter->Export(scene, options);
    manager.DestroyYRyxExporter(exporter);
    if (options) options->Destroy(0);
}

// Motion options holding the skeleton of the ASF file at path, to read an AMC file onto it (the
// given options, else new ones); the caller destroys them.
inline YStreamOptions* AsfSkeletonOptions(YRyxSdkManager& manager, const std::string& path,
                                          YStreamOptions* options = nullptr)
{
    if (!options) options = YStreamOptionsMotionCreate();
    YRyxScene* scratch = manager.CreateYRyxScene();
    YRyxImporter* importer = manager.CreateYRyxImporter();
    importer->SetFileFormat(YRyxImporter::eAcclaimAsf);
    importer->Initialize(path.c_str());
    importer->Import(*scratch, options);
    manager.DestroyYRyxImporter(importer);
    manager.DestroyYRyxScene(scratch, true);
    return options;
}

// Motion options holding the skeleton of an ASF file, for an AMC file to be read onto; the file is
// removed. The caller destroys the options.
inline YStreamOptions* SkeletonOptions(YRyxSdkManager& manager, const std::string& skeleton)
{
    YStreamOptions* options = AsfSkeletonOptions(manager, skeleton);
    std::filesystem::remove(skeleton);
    return options;
}

// Reads the file through the importer's row into the scene, an AMC file (with the options its
// importer gives, which count its frames) onto the skeleton of the ASF file at skeleton: "" when it
// reads, else the importer's reason. What the read said, when asked, in message.
inline std::string ImportRow(YRyxSdkManager& manager, int importerRow, const std::string& path,
                             const std::string& skeleton, YRyxScene& scene, std::string* message = nullptr)
{
    YRyxImporter* importer = manager.CreateYRyxImporter();
    importer->SetFileFormat(importerRow);
    const bool opened = importer->Initialize(path.c_str());
    YStreamOptions* options = nullptr;
    if (opened && importerRow == YRyxImporter::eAcclaimAmc)
        options = AsfSkeletonOptions(manager, skeleton, importer->GetImportOptions());
    const bool read = opened && importer->Import(scene, options);
    const std::string said = read ? "" : importer->GetLastErrorString();
    if (message)
    {
        YString text;
        importer->GetMessage(text);
        *message = text.ToChars();
    }
    manager.DestroyYRyxImporter(importer);
    if (options) options->Destroy(0);
    return read ? "" : said.empty() ? "not read" : said;
}

// What a read of a file gave: the scene read back whole (the outcome's capture, sampled at the
// times of the plain read's scene, under its current take), what the read said, or why it failed.
struct ReadOutcome
{
    bool read = false;
    std::string why;
    std::string message;
    ryxoutcome::RoadCapture scene;
    ryxoutcome::RoadTimes times; // where the scene was sampled, and its current take
    std::string current;
};

// The file read through the importer's row that reads the exporter row's files (an AMC file onto the
// skeleton of the ASF file at skeleton) into a new scene of a manager of its own, captured at the
// plain read's times when it is given (else at its own); the folder's path in what the read said
// stands as "<folder>", so that the same work in another folder reads alike.
inline ReadOutcome ReadWhole(int exporterRow, const std::string& path, const std::string& skeleton = "",
                             const ReadOutcome* plain = nullptr)
{
    ReadOutcome outcome;
    const int row = ImporterRowOf(exporterRow);
    if (row < 0)
    {
        outcome.why = "no importer row reads it";
        return outcome;
    }
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    outcome.why = ImportRow(manager, row, path, skeleton, *scene, &outcome.message);
    outcome.read = outcome.why.empty();
    if (outcome.read)
    {
        outcome.times = plain ? plain->times : ryxoutcome::RoadSampleTimes(*scene);
        outcome.current = plain ? plain->current : std::string(scene->GetCurrentTakeName());
        const std::string folder = std::filesystem::path(path).parent_path().string();
        outcome.scene = ryxoutcome::RoadCaptureScene(*scene, outcome.times, outcome.current, {}, folder);
        ryxoutcome::RoadAddTakeIndex(outcome.scene, ryxoutcome::RoadTakeNames(*scene), outcome.times, outcome.current);
    }
    manager.DestroyYRyxScene(scene, true);
    const std::string folder = std::filesystem::path(path).parent_path().string();
    for (size_t at; !folder.empty() && (at = outcome.message.find(folder)) != std::string::npos;)
        outcome.message.replace(at, folder.size(), "<folder>");
    return outcome;
}

// How a cell's file read back differs from the plain work's, each difference a line; why it was not
// read when it was not.
inline std::vector<std::string> ReadDifferences(const ReadOutcome& plain, const ReadOutcome& got)
{
    if (!got.read) return {"does not read back: " + got.why};
    std::vector<std::string> differences;
    for (const ryxoutcome::RoadDifference& difference : ryxoutcome::RoadCompare(plain.scene, got.scene))
        differences.push_back(difference.text);
    return differences;
}

// Where two texts (of read scenes, say) first differ, as the line of each; "" when they are the same.
inline std::string TextDifference(const std::string& plain, const std::string& got)
{
    if (plain == got) return "";
    const size_t at = FirstDifferingByte(plain, got);
    const size_t from = at == 0 ? 0 : plain.rfind('\n', at - 1) + 1;
    const auto line = [from](const std::string& text)
    {
        const std::string shown = text.substr(from, text.find('\n', from) - from);
        return shown.size() > 100 ? shown.substr(0, 100) + "..." : shown;
    };
    return "\"" + line(got) + "\" where the plain work's has \"" + line(plain) + "\"";
}

// The plug-in's two builds as the host loads them: the build's number, its module and the host API
// version it is built for (sorn's --api).
struct PluginBuild
{
    int build;
    const char* module;
    const char* api;
};
inline const std::vector<PluginBuild>& PluginBuilds()
{
    static const std::vector<PluginBuild> builds = {{65, RYX_SORN_PLUGIN, "6.5"}, {60, RYX_SORN_PLUGIN60, "6.0"}};
    return builds;
}
inline const PluginBuild& PluginBuildOf(int build)
{
    return PluginBuilds()[build == 65 ? 0 : 1];
}

} // namespace ryxsweep
