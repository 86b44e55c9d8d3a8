// Running out of memory on every road: each writer row and each reader row of the exporter's and
// importer's tables, and the plug-in's RYXImport (each import mode) and RYXExport, under address-space
// limits stepped from none to where the operation succeeds. At each step: no crash; a failure that
// says memory and names the file, the user's file as it was and nothing left beside it, and the
// caller's scene (the SDK's or the host's) as it was; or a success that is the plain one, with
// enough memory: the same bytes written and left beside the file, the same scene read, the same
// messages (a difference passes only when the step's message says memory).
//
// Each case runs in a fresh process of this program (memory that earlier tests freed stays mapped
// and would be room that a limit does not count), which forks once per limit. A limit cannot work
// under the address sanitizer, which reserves terabytes of address space: there the cases skip.
#include "fcurve/yfcurve.h"
#include "foundation/tests/sweeptable.h"
#include "formats3d/yryxformats3d.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxtexture.h"
#include "io/tests/yryximportstate.h"
#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxmocapregistration.h"
#include "plugin/ryxsorn.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/sornutility.h"
#include "plugin/tests/ryxsorntest.h"
#include "plugin/tests/yryxsweep.h"
#include "ryxformat/yryxformatregistration.h"
#include "scene/tests/yryxscenestate.h"
#include "scene/yryxmarker.h"
#include "scene/yryxopticalreference.h"
#include "scene/yryxtakenode.h"
#include "sornapi/hscenefile.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

#if defined(__SANITIZE_ADDRESS__)
#define RYX_MEMORY_SWEEP_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RYX_MEMORY_SWEEP_UNDER_ASAN 1
#endif
#endif

namespace memorysweep
{
using namespace ryxsdk_600;

// Set in the process that runs one case: the case's number.
constexpr const char kMemorySweepCase[] = "RYX_MEMORY_SWEEP_CASE";
// A line of a case's process that carries a cell: the prefix, the column, a tab, the cell.
constexpr const char kMemorySweepCell[] = "@memory-sweep-cell\t";
// The line that carries its count of steps and of those that failed for memory.
constexpr const char kMemorySweepSteps[] = "@memory-sweep-steps";

std::string MemorySweepMegabytes(size_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f MB", double(bytes) / (1 << 20));
    return text;
}

bool MemorySweepSaysMemory(const std::string& text)
{
    std::string lower = text;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("memory") != std::string::npos;
}

// Touches a few MB of stack, so that a limit set afterwards is not met by the stack's own growth,
// which no program can answer (the kernel ends it with SIGSEGV).
[[gnu::noinline]] void MemorySweepGrowStack()
{
    volatile char room[4 << 20];
    for (size_t i = 0; i < sizeof room; i += 4096)
        room[i] = 0;
}

// The address-space limit of a step: set in the step's process, lifted by the operation as soon as
// the call under test returns, so that building its verdict has memory.
rlimit gMemorySweepOldLimit = {RLIM_INFINITY, RLIM_INFINITY};
bool gMemorySweepLimited = false;

void MemorySweepLift()
{
    if (!gMemorySweepLimited) return;
    setrlimit(RLIMIT_AS, &gMemorySweepOldLimit);
    gMemorySweepLimited = false;
}

// What one step found, in the process that ran it.
struct MemoryStepVerdict
{
    MemoryStepVerdict() = default;
    MemoryStepVerdict(bool succeeded, std::string column, std::string fault, std::string outcome = "",
                      std::string said = "")
        : succeeded(succeeded), column(std::move(column)), fault(std::move(fault)), outcome(std::move(outcome)),
          said(std::move(said))
    {
    }

    bool succeeded = false;
    // Empty when the step held; else what went wrong, short, with the column it goes in.
    std::string column;
    std::string fault;
    // Of a success, what the user sees of it (the scene it left, as text) and what it said; the
    // step without a limit gives the plain ones.
    std::string outcome;
    std::string said;
};

// One operation under stepped limits, each step in a fork of this process: the operation runs
// with `margin` bytes more address space than the process holds, then the limit is lifted so that
// the step's checks have memory, and the verdict comes back through a pipe. `after` runs in this
// process once the step's process is gone (for what only the disk shows).
class MemoryStepper
{
public:
    using Operation = std::function<MemoryStepVerdict()>;
    using After = std::function<MemoryStepVerdict(bool succeeded)>;

    MemoryStepper(Operation operation, After after) : m_operation(std::move(operation)), m_after(std::move(after)) {}

    // Steps the limit; records the first fault of each column. The operation must succeed without a
    // limit; the margin it needs is found by doubling (the largest address space a process held
    // passes to its forks, so it cannot be read). Then: a few small margins, evenly up to that one,
    // and twice it, which must succeed.
    void Run(const std::vector<std::string>& columns)
    {
        for (const std::string& column : columns)
            m_faults[column];
        const MemoryStepVerdict free = Step(0, false);
        if (!free.fault.empty() || !free.succeeded)
        {
            Note("success", "fails without a limit: " + free.fault);
            return;
        }
        m_plain = free;
        size_t need = 1 << 20;
        for (; need < (size_t(1) << 34); need *= 2)
        {
            ++m_steps;
            const MemoryStepVerdict verdict = Step(need, true);
            if (!verdict.fault.empty()) Note(verdict.column, verdict.fault + " at " + MemorySweepMegabytes(need));
            if (verdict.succeeded) break;
        }
        std::vector<size_t> margins = {0, 64 << 10, 512 << 10};
        const int steps = SweepTable::Full() ? 48 : 2;
        for (int i = 1; i < steps; ++i)
            margins.push_back(need * size_t(i) / size_t(steps));
        for (const size_t margin : margins)
        {
            ++m_steps;
            const MemoryStepVerdict verdict = Step(margin, true);
            if (!verdict.fault.empty()) Note(verdict.column, verdict.fault + " at " + MemorySweepMegabytes(margin));
            m_failures += !verdict.succeeded;
        }
        const size_t plenty = 2 * need;
        ++m_steps;
        const MemoryStepVerdict last = Step(plenty, true);
        if (!last.fault.empty()) Note(last.column, last.fault + " at " + MemorySweepMegabytes(plenty));
        if (!last.succeeded) Note("success", "no success at " + MemorySweepMegabytes(plenty));
    }

    // Each column's cell, "ok" or the first fault, and the steps taken and failed for memory.
    void Print() const
    {
        for (const auto& [column, fault] : m_faults)
            std::printf("%s%s\t%s\n", kMemorySweepCell, column.c_str(), fault.empty() ? "ok" : fault.c_str());
        std::printf("%s\t%d\t%d\n", kMemorySweepSteps, m_steps, m_failures);
        std::fflush(stdout);
    }

private:
    void Note(const std::string& column, const std::string& fault)
    {
        std::string& cell = m_faults[column];
        if (cell.empty()) cell = fault;
    }

    MemoryStepVerdict Step(size_t margin, bool limited)
    {
        int channel[2];
        if (pipe(channel) != 0) return {false, "success", "no pipe"};
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child < 0) return {false, "success", "no fork"};
        if (child == 0)
        {
            close(channel[0]);
            alarm(120);
            MemorySweepGrowStack();
            getrlimit(RLIMIT_AS, &gMemorySweepOldLimit);
            const size_t before = ProcessAddressSpace();
            if (limited)
            {
                const rlimit limit = {rlim_t(before + margin), gMemorySweepOldLimit.rlim_max};
                if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
                gMemorySweepLimited = true;
            }
            MemoryStepVerdict verdict;
            // No exception may leave a call of the SDK or a command of the host.
            try
            {
                verdict = m_operation();
            }
            catch (const std::exception& thrown)
            {
                MemorySweepLift();
                verdict = {false, "crash", std::string("threw ") + thrown.what()};
            }
            catch (...)
            {
                MemorySweepLift();
                verdict = {false, "crash", "threw"};
            }
            MemorySweepLift();
            // The verdict's line, then what the step said and its outcome, apart.
            std::string text = std::string(verdict.succeeded ? "1" : "0") + "\t" + verdict.column + "\t" + verdict.fault;
            for (char& c : text)
                if (c == '\n') c = ' ';
            text += "\n" + verdict.said + '\x02' + verdict.outcome;
            for (size_t at = 0; at < text.size();)
            {
                const ssize_t n = write(channel[1], text.data() + at, text.size() - at);
                if (n <= 0) break;
                at += size_t(n);
            }
            _exit(0);
        }
        close(channel[1]);
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, size_t(n));
        close(channel[0]);
        int status = 0;
        waitpid(child, &status, 0);
        MemoryStepVerdict verdict;
        if (WIFSIGNALED(status))
        {
            verdict = {false, "crash", std::string("crash (") + strsignal(WTERMSIG(status)) + ")"};
        }
        else if (text.empty())
        {
            verdict = {false, "crash", "ended with " + std::to_string(WEXITSTATUS(status)) + " before its verdict"};
        }
        else
        {
            const size_t line = text.find('\n');
            std::istringstream fields(text.substr(0, line));
            std::string succeeded;
            std::getline(fields, succeeded, '\t');
            std::getline(fields, verdict.column, '\t');
            std::getline(fields, verdict.fault);
            verdict.succeeded = succeeded == "1";
            if (line != std::string::npos)
            {
                const std::string rest = text.substr(line + 1);
                const size_t apart = rest.find('\x02');
                verdict.said = rest.substr(0, apart);
                if (apart != std::string::npos) verdict.outcome = rest.substr(apart + 1);
            }
        }
        if (verdict.fault.empty())
        {
            const MemoryStepVerdict after = m_after(verdict.succeeded);
            if (!after.fault.empty()) verdict = {verdict.succeeded, after.column, after.fault};
        }
        // A success is the plain one: what it left and said as the step without a limit, unless what
        // it said tells of memory.
        if (verdict.fault.empty() && verdict.succeeded && limited && !MemorySweepSaysMemory(verdict.said))
        {
            std::string unlike = ryxsweep::TextDifference(m_plain.outcome, verdict.outcome);
            if (unlike.empty() && verdict.said != m_plain.said)
                unlike = "said \"" + verdict.said.substr(0, 120) + "\" where the plain one said \"" +
                         m_plain.said.substr(0, 120) + "\"";
            if (!unlike.empty()) verdict = {true, "success", "unlike the plain success: " + unlike};
        }
        return verdict;
    }

    Operation m_operation;
    After m_after;
    MemoryStepVerdict m_plain; // the step without a limit
    std::map<std::string, std::string> m_faults;
    int m_steps = 0;
    int m_failures = 0;
};

// The verdict of a failed operation's text: it says memory, not damage, and names the file.
MemoryStepVerdict MemorySweepFailure(const std::string& error, const std::string& path)
{
    if (!MemorySweepSaysMemory(error) || error.find("corrupt") != std::string::npos)
        return {false, "error", "says \"" + error.substr(0, 160) + "\""};
    if (error.find(std::filesystem::path(path).filename().string()) == std::string::npos)
        return {false, "error", "names no file: \"" + error.substr(0, 160) + "\""};
    return {false, "", ""};
}

// The names in a folder other than those given, sorted.
std::vector<std::string> MemorySweepOthers(const std::string& folder, const std::set<std::string>& expected)
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        if (!expected.count(entry.path().filename().string())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What the write without a limit left in the folder: the first success's.
struct MemorySweepPlainFolder
{
    bool taken = false;
    ryxoutcome::OutcomeFolder contents;
};

// After a step that wrote to the folder's target over the user's bytes: a failed write left those
// bytes and nothing beside them; a success left what the plain write left (the same bytes written,
// the same files beside them). What a success made goes, and the user's file comes back.
MemoryStepVerdict MemorySweepFolderAfter(const std::string& folder, const std::string& target,
                                         const std::string& users, bool succeeded, MemorySweepPlainFolder& plain)
{
    MemoryStepVerdict verdict;
    const std::vector<std::string> others =
        MemorySweepOthers(folder, {std::filesystem::path(target).filename().string()});
    if (!succeeded)
    {
        std::ifstream in(target, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes != users)
            verdict = {false, "user's file", "user's file changed (" + std::to_string(bytes.size()) + " bytes)"};
        else if (!others.empty())
            verdict = {false, "stray files", "left " + others.front()};
    }
    else if (!plain.taken)
    {
        plain.taken = true;
        plain.contents = ryxsweep::FolderOutcome(folder);
    }
    else if (const std::string unlike =
                 ryxsweep::FirstDifference(ryxsweep::FolderDifferences(plain.contents, ryxsweep::FolderOutcome(folder)));
             !unlike.empty())
        verdict = {true, "success", "unlike the plain success: " + unlike};
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder, ignored);
    std::ofstream(target, std::ios::binary) << users;
    return verdict;
}

// The scene's state as the refusal tests compare it, with every key of every take of every node.
std::string MemorySweepSceneState(YRyxScene& scene)
{
    std::string text = scenestate::SceneStateText(scene);
    YRyxEntity* entity = scene.GetEntity();
    for (int i = 0; i < entity->GetNodeCount(); ++i)
    {
        YRyxNode* node = entity->GetNode(i);
        for (int t = 0; t < node->GetTakeNodeCount(); ++t)
        {
            YRyxTakeNode* take = node->GetTakeNode(t);
            if (!take) continue;
            for (YFCurve* curve : {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ(),
                                   take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ()})
            {
                if (!curve || curve->KeyGetCount() == 0) continue;
                text += std::string(node->GetName()) + " " + take->GetName() + " keys";
                for (int k = 0; k < curve->KeyGetCount(); ++k)
                    text += " " + std::to_string(curve->KeyGetTime(k).Get()) + ":" + std::to_string(curve->KeyGetValue(k));
                text += "\n";
            }
        }
    }
    return text;
}

YTime MemorySweepSeconds(double seconds)
{
    YTime time;
    time.SetSecondDouble(seconds);
    return time;
}

constexpr int kMemorySweepFrames = 480;
constexpr int kMemorySweepJoints = 40;
constexpr int kMemorySweepMarkers = 24;
constexpr int kMemorySweepCrowd = 1500;

// Keys on every frame of the node's current take: translation and rotation, each channel its own
// wave.
void MemorySweepKeyNode(YRyxNode* node, int seed, bool translation, bool rotation)
{
    YRyxTakeNode* take = node->GetCurrentTakeNode();
    YFCurve* curves[6] = {take->GetTranslationX(),   take->GetTranslationY(),   take->GetTranslationZ(),
                          take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ()};
    for (int c = 0; c < 6; ++c)
    {
        if ((c < 3 && !translation) || (c >= 3 && !rotation)) continue;
        ASSERT_TRUE(curves[c]->KeyModifyBegin(kMemorySweepFrames));
        for (int f = 0; f < kMemorySweepFrames; ++f)
        {
            const double value = (c < 3 ? 10.0 : 170.0) * std::sin(0.05 * f + 0.3 * c + 0.7 * seed);
            curves[c]->KeySet(f, MemorySweepSeconds(f / 30.0), float(value));
        }
        curves[c]->KeyModifyEnd(kMemorySweepFrames);
    }
}

// A scene every writer row can write: a textured mesh, one skeleton and a set of markers, keyed on
// every frame of the current take "Take 001" at 30 frames per second.
void MemorySweepRichScene(YRyxSdkManager& manager, YRyxScene& scene, const std::string& texturePath)
{
    YRyxNode* root = scene.GetRootNode();
    // A grid of quads.
    constexpr int kSide = 24;
    YRyxNode* plane = manager.CreateYRyxNode("Plane");
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    mesh->InitControlPoints(kSide * kSide);
    for (int i = 0; i < kSide * kSide; ++i)
        mesh->GetControlPoints()[i] = YRyxVector4(i % kSide, 0.0, i / kSide, 1.0);
    for (int y = 0; y + 1 < kSide; ++y)
        for (int x = 0; x + 1 < kSide; ++x)
        {
            mesh->BeginPolygon();
            for (const int corner : {y * kSide + x, y * kSide + x + 1, (y + 1) * kSide + x + 1, (y + 1) * kSide + x})
                mesh->AddPolygon(corner);
            mesh->EndPolygon();
        }
    mesh->InitMaterialIndices(YRyxLayerElement::eAllSame);
    mesh->AM(manager.CreateYRyxMaterial("Paint"), 0);
    YRyxTexture* texture = manager.CreateYRyxTexture("Wood");
    texture->SetFileName(texturePath.c_str());
    mesh->AT(texture, 0);
    mesh->InitTextureIndices(YRyxLayerElement::eAllSame);
    mesh->InitTextureUVIndices(YRyxLayerElement::eByControlPoint);
    for (int i = 0; i < kSide * kSide; ++i)
        mesh->AddTextureUV(YRyxVector2(double(i % kSide) / kSide, double(i / kSide) / kSide));
    plane->SetNodeAttribute(mesh);
    root->AddChild(plane);

    std::vector<YRyxNode*> joints;
    YRyxNode* parent = root;
    for (int j = 0; j < kMemorySweepJoints; ++j)
    {
        YRyxNode* joint = manager.CreateYRyxNode(("Bone" + std::to_string(j)).c_str());
        YRyxSkeleton* skeleton = manager.CreateYRyxSkeleton();
        skeleton->SetSkeletonType(j == 0 ? YRyxSkeleton::eRoot : YRyxSkeleton::eLimbNode);
        joint->SetNodeAttribute(skeleton);
        joint->SetDefaultT(YRyxVector4(0.0, j == 0 ? 90.0 : 4.0, 0.0));
        parent->AddChild(joint);
        parent = joint;
        joints.push_back(joint);
    }
    // A crowd of nulls, which a RYX file holds and the other formats pass over.
    YRyxNode* crowd = manager.CreateYRyxNode("Crowd");
    root->AddChild(crowd);
    for (int n = 0; n < kMemorySweepCrowd; ++n)
        crowd->AddChild(manager.CreateYRyxNode(("Null" + std::to_string(n)).c_str()));
    YRyxNode* set = manager.CreateYRyxNode("Markers");
    set->SetNodeAttribute(manager.CreateYRyxOpticalReference());
    root->AddChild(set);
    std::vector<YRyxNode*> markers;
    for (int m = 0; m < kMemorySweepMarkers; ++m)
    {
        YRyxNode* node = manager.CreateYRyxNode(("M" + std::to_string(m)).c_str());
        YRyxMarker* marker = manager.CreateYRyxMarker();
        marker->SetType(YRyxMarker::eOpticalMarker);
        node->SetNodeAttribute(marker);
        set->AddChild(node);
        markers.push_back(node);
    }

    scene.GetGlobalTimeSettings()->SetTimeMode(YTime::eMode30);
    scene.CreateTake("Take 001");
    scene.SetCurrentTake("Take 001");
    YRyxTakeInfo info;
    info.mName = "Take 001";
    info.mLocalTimeSpan.Set(YTime(0), MemorySweepSeconds((kMemorySweepFrames - 1) / 30.0));
    info.mReferenceTimeSpan = info.mLocalTimeSpan;
    scene.SetTakeInfo(info);
    for (size_t j = 0; j < joints.size(); ++j)
        MemorySweepKeyNode(joints[j], int(j), j == 0, true);
    for (size_t m = 0; m < markers.size(); ++m)
        MemorySweepKeyNode(markers[m], int(m), true, false);
}

// The exporter's row into the path, of the scene, with the options given or its default ones; the
// error text or "".
std::string MemorySweepExport(YRyxSdkManager& manager, YRyxScene& scene, int row, const std::string& path,
                              YStreamOptions* given = nullptr, std::string* said = nullptr)
{
    YRyxExporter* exporter = manager.CreateYRyxExporter();
    exporter->Initialize(path.c_str());
    exporter->SetFileFormat(row);
    YStreamOptions* options = given || row <= YRyxExporter::eRyx5Ascii ? given : exporter->GetExportOptions();
    const bool written = exporter->Export(scene, options);
    MemorySweepLift();
    const std::string error = written ? "" : exporter->GetLastErrorString();
    if (said)
    {
        YString message;
        exporter->GetMessage(message);
        *said = message.ToChars();
    }
    if (options && options != given) options->Destroy(0);
    manager.DestroyYRyxExporter(exporter);
    return written ? "" : error.empty() ? "failed" : error;
}

// The options an AMC export writes with: those an ASF export of the scene's skeleton has just used
// (written beside the path). Null for any other row.
YStreamOptions* MemorySweepSkeletonOptions(YRyxSdkManager& manager, YRyxScene& scene, int row, const std::string& path)
{
    if (row != YRyxExporter::eAcclaimAmc) return nullptr;
    YStreamOptions* options = YStreamOptionsMotionCreate();
    const std::string error = MemorySweepExport(manager, scene, YRyxExporter::eAcclaimAsf, path + ".asf", options);
    EXPECT_EQ(error, "");
    return options;
}

// Runs the cases of a sweep: this process spawns a fresh one of this program per case, with the
// case's number in kMemorySweepCase, and reads back the cells it prints.
class MemorySweepTest : public PluginTest
{
protected:
    static int CaseOfThisProcess()
    {
        const char* value = std::getenv(kMemorySweepCase);
        return value && *value ? std::atoi(value) : -1;
    }

    // The cells of the case, run in a fresh process; empty with the reason in `failure`. Its steps
    // and failures for memory are added to the counts.
    static std::map<std::string, std::string> RunCase(int number, std::string& failure, int& steps, int& failed)
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
        const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry)
            if (std::strncmp(*entry, kMemorySweepCase, std::strlen(kMemorySweepCase)) != 0) environment.push_back(*entry);
        environment.push_back(std::string(kMemorySweepCase) + "=" + std::to_string(number));
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string arg0 = program;
        std::string arg1 = filter;
        char* argv[] = {arg0.data(), arg1.data(), nullptr};

        int channel[2];
        std::map<std::string, std::string> cells;
        if (pipe(channel) != 0)
        {
            failure = "no pipe";
            return cells;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, channel[0]);
        pid_t child = 0;
        const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(channel[1]);
        std::string output;
        if (spawned == 0)
        {
            char buffer[4096];
            for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
                output.append(buffer, size_t(n));
        }
        close(channel[0]);
        if (spawned != 0)
        {
            failure = std::string("no process: ") + std::strerror(spawned);
            return cells;
        }
        int status = 0;
        waitpid(child, &status, 0);
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);)
        {
            if (line.rfind(kMemorySweepSteps, 0) == 0)
            {
                int taken = 0, refused = 0;
                if (std::sscanf(line.c_str() + std::strlen(kMemorySweepSteps), "%d %d", &taken, &refused) == 2)
                    steps += taken, failed += refused;
                continue;
            }
            if (line.rfind(kMemorySweepCell, 0) != 0) continue;
            line.erase(0, std::strlen(kMemorySweepCell));
            const size_t tab = line.find('\t');
            if (tab != std::string::npos) cells[line.substr(0, tab)] = line.substr(tab + 1);
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            failure = WIFSIGNALED(status) ? std::string("case process: ") + strsignal(WTERMSIG(status))
                                          : "case process ended with " + std::to_string(WEXITSTATUS(status));
        return cells;
    }

    // Fills the table from every case (every sixth one but for the whole sweep) and prints it with
    // the counts of steps; each cell must hold.
    void Sweep(SweepTable& table, const std::vector<std::string>& rows)
    {
        int steps = 0;
        int failed = 0;
        for (size_t i = 0; i < rows.size(); ++i)
        {
            if (!SweepTable::Full() && i % 6 != 0) continue;
            std::string failure;
            const std::map<std::string, std::string> cells = RunCase(int(i), failure, steps, failed);
            for (const auto& [column, cell] : cells)
                table.Set(rows[i], column, cell);
            if (!failure.empty()) table.Set(rows[i], "process", failure);
            for (const auto& [column, cell] : cells)
                EXPECT_EQ(cell, "ok") << rows[i] << ", " << column;
            EXPECT_EQ(failure, "") << rows[i];
        }
        table.Print();
        if (SweepTable::Printing())
            std::printf("%d steps under a limit, %d of them failed for memory\n", steps, failed);
    }

    // The case process's end: its cells printed, its folder gone, no test teardown.
    [[noreturn]] void EndCase(const MemoryStepper& stepper)
    {
        stepper.Print();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
        std::fflush(nullptr);
        _exit(0);
    }
};

using WriterMemorySweep = MemorySweepTest;
using ReaderMemorySweep = MemorySweepTest;

const std::vector<std::string> kMemorySweepWriterColumns = {"crash", "error", "user's file", "stray files", "success"};
const std::vector<std::string> kMemorySweepReaderColumns = {"crash", "error", "scene", "success"};

// Each exporter row writes the rich scene over a file of the user's.
TEST_F(WriterMemorySweep, EveryRow)
{
#ifdef RYX_MEMORY_SWEEP_UNDER_ASAN
    GTEST_SKIP() << "the address sanitizer reserves more address space than a limit can allow";
#endif
    std::vector<std::string> rows;
    for (int row = 0; row < YRyxExporter::eFileFormatCount; ++row)
        rows.push_back(YRyxExporter::GetFileFormatDescription(row));
    const int row = CaseOfThisProcess();
    if (row < 0)
    {
        SweepTable table("Writers out of memory at stepped limits", "writer row");
        Sweep(table, rows);
        return;
    }

    ryxsweep::RegisterFormats();
    const ryxsweep::PinnedFiles pinned; // every step writes the same bytes as the plain one
    std::filesystem::create_directories(Path("src"));
    std::filesystem::create_directories(Path("out"));
    WriteFile(Path("src/wood.png"), std::string("\x89PNG\r\n\x1a\n", 8) + std::string(4000, 'w'));
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    MemorySweepRichScene(manager, *scene, Path("src/wood.png"));
    const std::string target = Path(std::string("out/target.") + YRyxExporter::GetFileFormatExtension(row));
    const std::string users = "the user's own bytes\n";
    WriteFile(target, users);
    YStreamOptions* skeleton = MemorySweepSkeletonOptions(manager, *scene, row, Path("src/skeleton"));
    MemorySweepPlainFolder plain;
    MemoryStepper stepper(
        [&]
        {
            std::string said;
            const std::string error = MemorySweepExport(manager, *scene, row, target, skeleton, &said);
            return error.empty() ? MemoryStepVerdict{true, "", "", "", said} : MemorySweepFailure(error, target);
        },
        [&](bool succeeded) { return MemorySweepFolderAfter(Path("out"), target, users, succeeded, plain); });
    stepper.Run(kMemorySweepWriterColumns);
    EndCase(stepper);
}

// Each importer row reads a file that its exporter row wrote of the rich scene, into a scene with
// content (keys included); the AMC row reads onto the skeleton of the ASF file beside it.
TEST_F(ReaderMemorySweep, EveryRow)
{
#ifdef RYX_MEMORY_SWEEP_UNDER_ASAN
    GTEST_SKIP() << "the address sanitizer reserves more address space than a limit can allow";
#endif
    std::vector<std::string> rows;
    for (int row = 0; row < YRyxImporter::eFileFormatCount; ++row)
        rows.push_back(YRyxImporter::GetFileFormatDescription(row));
    const int row = CaseOfThisProcess();
    if (row < 0)
    {
        SweepTable table("Readers out of memory at stepped limits", "reader row");
        Sweep(table, rows);
        return;
    }

    ryxsweep::RegisterFormats();
    WriteFile(Path("wood.png"), std::string("\x89PNG\r\n\x1a\n", 8) + std::string(4000, 'w'));
    YRyxSdkManager manager;
    const auto pathOf = [&](int importerRow)
    { return Path(std::string("input.") + YRyxImporter::GetFileFormatExtension(importerRow)); };
    // The files are written in a process of their own: the memory their scene took and gave back
    // would stay this process's, room that a limit does not count.
    std::fflush(nullptr);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0)
    {
        bool written = true;
        for (const int importerRow : {row, row == YRyxImporter::eAcclaimAmc ? int(YRyxImporter::eAcclaimAsf) : row})
        {
            YRyxScene* rich = manager.CreateYRyxScene();
            MemorySweepRichScene(manager, *rich, Path("wood.png"));
            const int writerRow = ryxsweep::ExporterRowOf(importerRow);
            YStreamOptions* options = MemorySweepSkeletonOptions(manager, *rich, writerRow, pathOf(importerRow));
            written = MemorySweepExport(manager, *rich, writerRow, pathOf(importerRow), options).empty() && written;
            if (options) options->Destroy(0);
        }
        _exit(written ? 0 : 1);
    }
    int status = 0;
    waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the input was not written";
    const std::string input = pathOf(row);

    YRyxScene* scene = manager.CreateYRyxScene();
    scenestate::AddSceneContent(manager, *scene);
    // Keys of the user's on the take "Walk".
    YRyxNode* knee = manager.FindYRyxNode("Knee", 0);
    if (knee && knee->GetCurrentTakeNode())
    {
        YFCurve* curve = knee->GetCurrentTakeNode()->GetTranslationX();
        ASSERT_TRUE(curve->KeyModifyBegin(3));
        for (int k = 0; k < 3; ++k)
            curve->KeySet(k, MemorySweepSeconds(k * 0.5), float(k + 1));
        curve->KeyModifyEnd(3);
    }
    // Nodes of the user's that a read clearing the scene sets aside and gives back.
    YRyxNode* users = manager.CreateYRyxNode("UserGroup");
    scene->GetRootNode()->AddChild(users);
    for (int n = 0; n < 300; ++n)
        users->AddChild(manager.CreateYRyxNode(("UserNull" + std::to_string(n)).c_str()));
    YStreamOptionsMotion* skeleton = nullptr;
    if (row == YRyxImporter::eAcclaimAmc)
    {
        skeleton = YStreamOptionsMotionCreate();
        YRyxImporter* importer = manager.CreateYRyxImporter();
        importer->SetFileFormat(YRyxImporter::eAcclaimAsf);
        EXPECT_TRUE(importer->Initialize(pathOf(YRyxImporter::eAcclaimAsf).c_str()) && importer->Import(*scene, skeleton))
            << importer->GetLastErrorString();
        manager.DestroyYRyxImporter(importer);
    }
    const std::string before = MemorySweepSceneState(*scene);
    YRyxNode* root = scene->GetRootNode();
    MemoryStepper stepper(
        [&]
        {
            YRyxImporter* importer = manager.CreateYRyxImporter();
            importer->SetFileFormat(row);
            const bool read = importer->Initialize(input.c_str()) && importer->Import(*scene, skeleton);
            MemorySweepLift();
            const std::string error = read ? "" : importer->GetLastErrorString();
            YString message;
            importer->GetMessage(message);
            manager.DestroyYRyxImporter(importer);
            // A success gives the scene and says what the read without a limit gives and says.
            if (read) return MemoryStepVerdict{true, "", "", MemorySweepSceneState(*scene), message.ToChars()};
            MemoryStepVerdict verdict = MemorySweepFailure(error, input);
            if (!verdict.fault.empty()) return verdict;
            if (scene->GetRootNode() != root || MemorySweepSceneState(*scene) != before)
                return MemoryStepVerdict{false, "scene", "scene changed"};
            return verdict;
        },
        [](bool) { return MemoryStepVerdict{}; });
    stepper.Run(kMemorySweepReaderColumns);
    EndCase(stepper);
}


// The plug-in loaded on the host session, without dialogs.
class PluginMemorySweep : public MemorySweepTest
{
protected:
    void SetUp() override
    {
        MemorySweepTest::SetUp();
        ASSERT_TRUE(LoadPluginFrom(Path(""), m_plugin, m_path));
        Params()->SetBoolParam(RyxSornUserParams::kImportShowUI, false);
        Params()->SetBoolParam(RyxSornUserParams::kExportShowUI, false);
    }
    void TearDown() override
    {
        UnloadPlugin(m_plugin, m_path);
        MemorySweepTest::TearDown();
    }
    static RyxSornUserParams* Params() { return static_cast<RyxSornUserParams*>(RyxSornUserParams::Instance()); }

    // Runs a command: true on success; the error output since the last run in m_errors.
    bool Run(const std::string& text)
    {
        m_err.str("");
        HValue value;
        const bool done = bool(host().execute(text, false, false, value));
        m_errors = m_err.str();
        return done;
    }

    // A host scene of a rig with `count` keyed transforms under it, and the user's own few nodes.
    static std::string HostSceneText(int count)
    {
        std::string text = "units -time 8\nplayback 1 30\nnode transform rig\nnode joint arm -parent |rig\n"
                           "curve armX -type 1\nkey armX 0 0\nkey armX 1 10\nconnect armX.output |rig|arm.translateX\n";
        for (int n = 0; n < count; ++n)
        {
            const std::string name = "n" + std::to_string(n);
            text += "node transform " + name + " -parent |rig\ncurve " + name + "X -type 1\nkey " + name + "X 0 0\nkey " +
                    name + "X 1 " + std::to_string(n) + "\nconnect " + name + "X.output |rig|" + name + ".translateX\n";
        }
        return text;
    }

    HObject m_plugin;
    std::unique_ptr<PluginEnv> m_path;
    std::string m_errors;
};

const std::vector<std::string> kMemorySweepPluginColumns = {"crash", "error", "host scene", "user's file", "stray files",
                                                            "success"};

// RYXImport in each import mode of a file of 1,500 keyed nodes into the user's scene (whose rig the
// file's nodes merge onto), and RYXExport of that many over a file of the user's.
TEST_F(PluginMemorySweep, ImportAndExport)
{
#ifdef RYX_MEMORY_SWEEP_UNDER_ASAN
    GTEST_SKIP() << "the address sanitizer reserves more address space than a limit can allow";
#endif
    std::vector<std::string> rows;
    constexpr int kModes = YRyxUserParams::kCreate + 1;
    for (int mode = 0; mode < kModes; ++mode)
        rows.push_back("RYXImport " + std::string(YRyxUserParams::LoadModeToString(YRyxUserParams::ELoadMode(mode)).ToChars()));
    rows.push_back("RYXExport");
    const int number = CaseOfThisProcess();
    if (number < 0)
    {
        SweepTable table("The plug-in out of memory at stepped limits, through sorn", "command");
        Sweep(table, rows);
        return;
    }

    const ryxsweep::PinnedFiles pinned; // every step writes the same bytes as the plain one
    std::string error;
    ASSERT_TRUE(HSceneFile::load(HostSceneText(1500), error)) << error;
    std::filesystem::create_directories(Path("out"));
    const std::string file = Path("scene.ryx");
    const bool exporting = number == kModes;
    const std::string target = exporting ? Path("out/target.ryx") : file;
    const std::string users = "the user's own bytes\n";
    if (exporting)
    {
        WriteFile(target, users);
    }
    else
    {
        ASSERT_TRUE(Run("RYXExport -f " + SornQuote(file))) << m_errors;
        host().scene().clear();
        ASSERT_TRUE(HSceneFile::load(HostSceneText(3), error)) << error;
        Params()->SetImportType(YRyxUserParams::ELoadMode(number));
    }
    const std::string before = HSceneFile::listing();
    const std::string command = std::string(exporting ? "RYXExport" : "RYXImport") + " -f " + SornQuote(target);
    MemorySweepPlainFolder plain;
    MemoryStepper stepper(
        [&]
        {
            m_err.str("");
            HValue value;
            const bool done = bool(host().execute(command, false, false, value));
            MemorySweepLift();
            const std::string errors = m_err.str();
            // A success leaves the host's scene (an import's) and says what the plain one does.
            if (done) return MemoryStepVerdict{true, "", "", exporting ? std::string() : HSceneFile::listing(), errors};
            MemoryStepVerdict verdict = MemorySweepFailure(errors, target);
            if (!verdict.fault.empty()) return verdict;
            if (HSceneFile::listing() != before) return MemoryStepVerdict{false, "host scene", "host scene changed"};
            if (!Run("RYXImportShowUI -v false"))
                return MemoryStepVerdict{false, "crash", "the host runs no command"};
            return verdict;
        },
        [&](bool succeeded)
        {
            return exporting ? MemorySweepFolderAfter(Path("out"), target, users, succeeded, plain) : MemoryStepVerdict{};
        });
    stepper.Run(kMemorySweepPluginColumns);
    EndCase(stepper);
}

} // namespace memorysweep

#undef RYX_MEMORY_SWEEP_UNDER_ASAN
