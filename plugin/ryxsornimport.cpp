// The import object: open, take, the import driver with its node set, playback range, bind poses and
// blend-shape report, and the file-level helpers of the import.
#include "plugin/ryxsornimport.h"

#include "character/yryxcharacter.h"
#include "character/yryxpose.h"
#include "foundation/ryxlogfile.h"
#include "foundation/yhelpers.h"
#include "foundation/yposixpath.h"
#include "foundation/ystringa.h"
#include "geometry/yryxgeometry.h"
#include "geometry/yryxlink.h"
#include "io/yryximporter.h"
#include "plugin/QELExpImp.h"
#include "plugin/ryxsorndialog.h"
#include "plugin/ryxsornimageonverters.h"
#include "plugin/ryxsornmergenodematcher.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/ryxsornutility.h"
#include "plugin/ryxsornwalk.h"
#include "plugin/sornutility.h"
#include "scene/yrenamingstrategy.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxnodeattribute.h"
#include "scene/yryxpivotreplace.h"
#include "scene/yryxscene.h"
#include "scene/yryxskeleton.h"
#include "scene/yryxtakeinfo.h"
#include "sornapi/hdgmodifier.h"
#include "sornapi/hdagpath.h"
#include "sornapi/hfndependencynode.h"
#include "sornapi/hfntransform.h"
#include "sornapi/hpxcommand.h"
#include "sornapi/hunits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>

using namespace ryxsdk_600;

namespace
{
RyxSornUserParams* Params()
{
    return RyxSornUserParams::Instance();
}

// Decides only what the user sees, that is the dialogs and the progress window. The log gets its
// lines whatever this returns.
bool ShowUI()
{
    return Params()->GetBoolParam(RyxSornUserParams::kImportShowUI);
}

// A new scene: nothing in the host's hierarchy yet.
bool HostHierarchyIsEmpty()
{
    return HItDag().isDone();
}

// The host's time unit of the file's frame rate. A rate the host has no unit for changes nothing:
// the line the log gets for it, else "".
std::string SetHostTimeUnit(const YRyxScene& scene)
{
    // Without time settings the host's unit stays as it is and no log line results.
    const YRyxGlobalTimeSettings* settings = scene.GetGlobalTimeSettings();
    if (!settings) return "";
    const YTime::ETimeMode mode = settings->GetTimeMode();
    const double rate = YTime::GetFrameRate(mode);
    bool found = false;
    // The first unit of exactly the same rate wins and the rest are skipped through found. The
    // comparison is exact, so a rate that is merely close to a unit's counts as one the host has
    // no unit for.
    for (HTime::Unit unit : {HTime::kFilm, HTime::kPALFrame, HTime::kNTSCFrame, HTime::kShowScan, HTime::kPALField,
                             HTime::kNTSCField, HTime::kGames, HTime::kMilliseconds})
        if (!found && HTime::perSecond(unit) == rate)
        {
            HTime::setUIUnit(unit);
            found = true;
        }
    // the mode an export writes for the host's unit then: a unit keeps a rate, not a timecode's numbering
    const double kept = HTime::perSecond(HTime::uiUnit());
    // The way back is worked out from the rate alone, after the unit was set. Two time modes can
    // share one rate, so a matching unit may still lead to another mode on export. The function is
    // silent only when the unit was found and the mode survives too.
    const YTime::ETimeMode written = YTime::ConvertFrameRateToTimeMode(kept, 0.0);
    if (found && written == mode) return "";
    // std::to_chars writes no terminator and follows no locale. The size passed is one less than
    // the buffer, which keeps room for the '\0' put at the returned end.
    char text[2][32];
    const double values[2] = {rate, kept};
    for (int i = 0; i < 2; ++i)
        *std::to_chars(text[i], text[i] + sizeof text[i] - 1, values[i]).ptr = '\0';
    const auto modeText = [](YTime::ETimeMode m)
    {
        const char* name = YTime_GetTimeModeName(m);
        return std::to_string(int(m)) + (name && *name ? std::string(" (") + name + ")" : std::string());
    };
    const std::string file = std::string("The file's frame rate, ") + text[0] + " frames per second (time mode " +
                             modeText(mode) + "), ";
    if (found)
        return file + "keeps its rate in the host's time unit of " + text[1] +
               " frames per second, not its timecode's numbering: an export writes the time mode " + modeText(written) +
               ".";
    return file + "is no time unit of the host's: the scene's time unit stays " + text[1] +
           " frames per second, the keys keep their times, and an export writes that frame rate.";
}

// The name after its namespace prefix (the text up to "::").
std::string BarePoseName(const char* name)
{
    // A null name counts as an empty one.
    return YRyxPluginRenamingStrategy::NoPrefixName(name ? name : "");
}

// The initial name with the node's default prefix cut off when it starts with it.
std::string InitialNameWithoutPrefix(YRyxNode* node)
{
    // The prefix is cut only where the name begins with it; the same text further in stays. A node
    // without an initial name gives "". ImportBindPoses uses the result as the key under which a
    // pose entry finds its node.
    const char* initial = node->GetInitialName();
    std::string name = initial ? initial : "";
    const YString prefix = node->GetNameSpacePrefix();
    const std::size_t length = std::strlen(prefix);
    if (length && name.compare(0, length, prefix.ToChars()) == 0) name.erase(0, length);
    return name;
}

// The full initial name, prefix included, and "" for a null node. ImportBindPoses keys its earlier
// records with it, so parent and child must both be looked up through this same form.
std::string InitialName(YRyxNode* node)
{
    const char* initial = node ? node->GetInitialName() : nullptr;
    return initial ? initial : "";
}
} // namespace

RyxSornImport::RyxSornImport() : m_manager(RyxSornSdkManager::eImport), m_nodeSet(20) {}

// The log is closed before the project. An exception must not leave a destructor, since that would
// end the process, so a failed allocation while writing drops the log instead: reset only frees
// memory.
RyxSornImport::~RyxSornImport()
{
    // A log still open (an import stopped by a failed allocation) is written with what it holds.
    try
    {
        CloseLog();
    }
    catch (const std::bad_alloc&)
    {
        m_log.reset();
    }
    CloseProject();
}

// With m_passLog set the text is dropped here instead of being written. The reset makes a second
// call do nothing, so the destructor may call this after Import has already closed the log.
void RyxSornImport::CloseLog()
{
    if (m_log && !m_passLog) RyxSornWriteLog(*m_log, "RYXImport");
    m_log.reset();
}

// An earlier project is closed first, so the object holds at most one importer. When opening fails
// the importer is kept, which lets FailedLoad still read its error text; the next OpenProject,
// CloseProject or the destructor releases it.
HStatus RyxSornImport::OpenProject(const HString& fileName)
{
    CloseProject();
    m_importer = m_manager.CreateYRyxImporter();
    if (!m_importer || !m_importer->Initialize(fileName.asChar())) return HStatus::kNotFound;
    // The plug-in reads RYX files whatever their name: one not named ".ryx" is opened now too, so
    // that a missing or foreign file is said at once.
    if (!m_importer->IsFileOpen() && !m_importer->FileOpen()) return HStatus::kNotFound;
    return HStatus::kSuccess;
}

// Can be called repeatedly and with nothing open, as both pointers are nulled once released. The
// status is kSuccess in each case.
HStatus RyxSornImport::CloseProject()
{
    if (m_importer) m_manager.DestroyYRyxImporter(m_importer);
    m_importer = nullptr;
    DestroyScene();
    return HStatus::kSuccess;
}

// Must be called before Import, which makes this take current on the loaded scene and later looks
// up its time span for the playback range.
void RyxSornImport::SetTakeName(const char* name)
{
    m_takeName = name;
}

// Takes the argument after the first "-f" that has one: "-x", "-f", "a.ryx" gives "a.ryx". The
// loop stops one short of the end, so a "-f" in last place, like an empty list, gives kFailure.
// Otherwise the status is that of reading the argument.
HStatus RyxSornImport::parseArgs(const HArgList& args, HString& fileName)
{
    for (unsigned i = 0; i + 1 < args.length(); ++i)
        if (args.asString(i) == "-f")
        {
            HStatus status;
            fileName = args.asString(i + 1, &status);
            return status;
        }
    return HStatus::kFailure;
}

// Runs at the start and end of Import, after a failed load and from CloseProject. The containers
// are emptied before the scene goes, because the node set holds plain node pointers stored as
// integers, which would dangle. With no scene it only empties them.
void RyxSornImport::DestroyScene()
{
    // The node set, the kept world transform and the renamed helper roots belong to the scene they
    // were made from.
    m_nodeSet.Clear();
    mHostBindPoses.clear();
    mNodesByInitialName.clear();
    mNodesByInitialNameBuilt = false;
    m_worldTransform.reset();
    m_alternativeRoots.clear();
    m_leftOutHelperRoots.clear();
    if (m_scene) m_manager.DestroyYRyxScene(m_scene, true);
    m_scene = nullptr;
    m_root = nullptr;
}

// Lines sent while no log is open are dropped, and a null line adds nothing, so callers need not
// test for either.
void RyxSornImport::Log(const char* line)
{
    if (m_log) *m_log += line ? line : "";
}

// The lines go to the log whatever show says; show governs only the dialog. FailedLoad passes an
// empty list, because it has logged its error and closed the log by then.
void RyxSornImport::Report(const char* title, const std::vector<std::string>& logLines,
                           const std::string& message, bool show)
{
    for (const std::string& line : logLines)
        Log(line.c_str());
    if (!show) return;
    RyxSornConfirmDialog dialog;
    dialog.Title(title);
    dialog.Message(message.c_str());
    dialog.Button(0, "Ok");
    dialog.Pop();
}

// Returns true when the host accepted the call. A refusal is kept as "what (host's error text)",
// so that the import goes on and Import can count the failures and name them together at the end.
bool RyxSornImport::CheckHostCall(const HStatus& status, const std::string& what, const char* message)
{
    DebugCheckStatus(status, message);
    if (status) return true;
    NoteHostFailure(what, status.errorString().str());
    return false;
}

void RyxSornImport::NoteHostFailure(const std::string& what, const std::string& reason)
{
    mHostFailures.push_back(what + " (" + reason + ")");
}

// A line already in the list is not added again, so a property met on fifty nodes with the same
// wording is one entry. The number in Import's result text therefore counts different lines, in
// the order they first came up.
void RyxSornImport::NoteNotCarried(const std::string& line)
{
    if (std::find(mNotCarried.begin(), mNotCarried.end(), line) == mNotCarried.end()) mNotCarried.push_back(line);
}

// The list is moved out and then cleared, since a moved-from vector has no promised content.
// Anything that needs the number of entries, such as Import's result text, has to read it before
// this call.
void RyxSornImport::ReportNotCarried()
{
    const std::string file = m_importer ? m_importer->GetFileName().ToChars() : "";
    const std::vector<std::string> lines = std::move(mNotCarried);
    mNotCarried.clear();
    ReportLines("RYX import Warning",
                "The scene has no place for these of file \"" + file + "\"; they are left out:", lines);
}

// Shared by the reports at the end of an import; no lines means neither log entry nor dialog. The
// log gets the head and each line, the dialog at most the first 20. With 25 lines the log holds 26
// entries and the dialog shows 20 and the note about the log file; with exactly 20 the note is
// absent.
void RyxSornImport::ReportLines(const char* title, const std::string& head,
                                const std::vector<std::string>& lines)
{
    if (lines.empty()) return;
    std::vector<std::string> log = {head};
    log.insert(log.end(), lines.begin(), lines.end());
    // The breaks in the dialog text are the two characters backslash and n, not a line feed. Text
    // added to the message has to use the same form.
    std::string message = head + "\\n\\n";
    constexpr std::size_t kShown = 20;
    for (std::size_t i = 0; i < lines.size() && i < kShown; ++i)
        message += "    " + lines[i] + "\\n";
    if (lines.size() > kShown) message += "   ...\\n(the other lines can be found in the log file)\\n";
    Report(title, log, message, ShowUI());
}

// Empties the list as ReportNotCarried does, so Import counts the failed parts before calling it.
void RyxSornImport::ReportHostFailures()
{
    const std::string file = m_importer ? m_importer->GetFileName().ToChars() : "";
    const std::vector<std::string> lines = std::move(mHostFailures);
    mHostFailures.clear();
    ReportLines("RYX import error",
                "The host refused part of file \"" + file + "\"; these are missing:", lines);
}

void RyxSornImport::ReportReaderMessage()
{
    if (!m_importer) return;
    ryxsdk_600::YString said;
    m_importer->GetMessage(said);
    ReportLines("RYX import Warning", "The file was read; the reader says:", SornLines(said.ToChars()));
}

// The resampling rate of the settings when it is a finite number above zero. Zero, a negative
// number, infinity or NaN gives the frame rate of the global time mode and a log line. Callers
// divide by the result, so it must not be handed on unchecked.
double RyxSornImport::CheckedSamplingRate(bool import)
{
    const double rate = Params()->GetResamplingRate(import);
    if (std::isfinite(rate) && rate > 0.0) return rate;
    const double fallback = YTime::GetFrameRate(YTime::GetGlobalTimeMode());
    // "%g" as the C locale writes it, whatever the host's locale.
    const auto text = [](double value)
    {
        // std::to_chars writes no terminator, so the string is built from the returned end. Should
        // the conversion fail, begin and end are the same and the text is empty.
        char number[64];
        const auto written = std::to_chars(number, number + sizeof number, value, std::chars_format::general, 6);
        return std::string(number, written.ec == std::errc() ? written.ptr : number);
    };
    const std::string line = std::string(import ? "kImportSamplingRate" : "kExportSamplingRate") + " " + text(rate) +
                             " is not a usable resampling rate; " + text(fallback) +
                             " frames per second are used instead.";
    Log(line.c_str());
    return fallback;
}

// The time between two samples, for example 1/30 second at a rate of 30. Time is held in whole
// steps, so a very high rate can round to a period of 0, and a loop stepping by that would not
// advance. The period of the global frame rate replaces it then.
YTime RyxSornImport::ImportSamplingPeriod()
{
    YTime period;
    period.SetSecondDouble(1.0 / CheckedSamplingRate(true));
    if (period.Get() <= 0)
    {
        Log("kImportSamplingRate is finer than the time resolution; the frame rate is used instead.");
        period.SetSecondDouble(1.0 / YTime::GetFrameRate(YTime::GetGlobalTimeMode()));
    }
    return period;
}

// The media folder is the file's path with its extension changed: "a.ryx" has "a.rym". Names are
// relative to that folder and sorted, because MediaLeft searches them by bisection. The error-code
// forms are used so that a missing folder gives an empty list rather than an exception.
std::vector<std::string> RyxSornImport::MediaFilesOf(const std::string& file)
{
    std::vector<std::string> files;
    const std::string folder = YPosixChangeExtension(file.c_str(), ".rym").ToChars();
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file(error)) files.push_back(std::filesystem::relative(it->path(), folder, error).string());
    std::sort(files.begin(), files.end());
    return files;
}

// Names the files that are in the media folder now but not in before, which must be sorted as
// MediaFilesOf returns it. Three names are written out: with five new files the text ends in "and
// 2 more". The result begins with a space because it is appended to an error message, and is ""
// when nothing was added.
std::string RyxSornImport::MediaLeft(const std::string& file, const std::vector<std::string>& before)
{
    std::vector<std::string> left;
    for (const std::string& name : MediaFilesOf(file))
        if (!std::binary_search(before.begin(), before.end(), name)) left.push_back(name);
    if (left.empty()) return "";
    std::string names;
    constexpr std::size_t kNamed = 3;
    for (std::size_t i = 0; i < left.size() && i < kNamed; ++i)
        names += (i ? ", " : "") + YQuotedName(left[i].c_str(), left[i].size());
    if (left.size() > kNamed) names += " and " + std::to_string(left.size() - kNamed) + " more";
    return " The media it extracted stay in folder " +
           YQuotedName(YPosixChangeExtension(file.c_str(), ".rym").ToChars()) + " beside the file: " +
           names + ", each whole; the next import of the file uses them.";
}

// The one way out for an import that cannot load, always with kFailure. The error text is copied
// first, while the importer can still give it; then come the log, the host's error output, the
// character post-load, the release of the scene, the closing of the log and the dialog.
HStatus RyxSornImport::FailedLoad()
{
    YString error = m_importer ? YString(m_importer->GetLastErrorString()) : YString("No file is open.");
    if (m_importer) error += MediaLeft(m_importer->GetFileName().ToChars(), m_mediaBefore).c_str();
    Log(error);
    // The host's error output has it too, for a run without the dialog.
    HPxCommand::displayError(HString((std::string("RYXImport error: ") + error.ToChars()).c_str()));
    // Import runs the characters' pre-load as soon as a scene exists, so the post-load answers it
    // here too, and must do so before the scene is destroyed.
    if (m_scene) RYXCharacterPostLoad(m_scene);
    DestroyScene();
    CloseLog();
    // Last: the dialog is a call-out, after which nothing of this object is touched.
    Report("RYX import Error", {}, error.ToChars(), ShowUI());
    return HStatus::kFailure;
}

// Drives one import: load the file, prepare its node tree, bind nodes to existing host nodes, then
// make geometry, materials, animation and deformations in that order. Each stage relies on what
// the earlier ones left in the scene, the node set and the nodes' host paths. kSuccess means that
// the file loaded; parts that failed or found no place are told in m_result and the log.
HStatus RyxSornImport::Import()
{
    // 1. what an earlier import left
    DestroyScene();
    m_result = "Success";
    mNotCarried.clear();
    // 2. the log, written when the import ends
    {
        YString header("File import: ");
        if (m_importer) header += m_importer->GetFileName();
        // The log is opened ahead of the load, so that a failed load is recorded too. From here
        // until CloseLog each Log line lands in it.
        m_log = RyxSornMakeLog(header.ToChars());
        m_passLog = false;
    }
    const int mode = Params()->GetImportType();
    // Worked out here because later it could not be: once step 20 has made nodes, the hierarchy is
    // no longer empty. Step 23 uses it to decide whether the scene takes the file's frame rate.
    const bool newScene = mode == YRyxUserParams::kCreate || HostHierarchyIsEmpty();
    // 4. the scene, and the characters' pre-load
    RyxSornRegisterImageConverters(&m_manager);
    m_scene = m_manager.CreateYRyxScene();
    m_root = m_scene ? m_scene->GetRootNode() : nullptr;
    if (m_scene) RYXCharacterPreLoad(m_scene);
    // 5. the load; a file that does not load leaves the host scene as it was (and says what media it
    // left beside the file)
    if (m_importer && !std::exchange(m_mediaBeforeGiven, false))
        m_mediaBefore = MediaFilesOf(m_importer->GetFileName().ToChars());
    // A missing importer, a missing scene and a failed read share this exit, so the steps below
    // use m_importer and m_scene without testing them. The host scene has not been touched yet at
    // this point.
    if (!m_importer || !m_scene || !m_importer->Import(*m_scene)) return FailedLoad();
    // 3. a new host scene, only once the file has loaded
    if (mode == YRyxUserParams::kCreate) SornRunCommand("file -f -new");
    // 6.
    m_oldFile = IsOldVersion(m_root, m_importer);
    mLockedAttributeAnswer = 1;
    for (const std::string& line : Params()->UnfollowedSettings(true))
        Log(line.c_str());
    // 7. world transform and helper roots
    Preprocess(m_root);
    // 8.
    m_scene->SetCurrentTake(m_takeName);
    // The host keeps no take names: the take's animation becomes the scene's, and an export names its
    // one take "Take 001".
    if (m_scene->GetTakeInfo(m_takeName) && m_takeName != "Take 001")
        Log(("Take " + YQuotedName(m_takeName.ToChars(), m_takeName.GetLen()) +
             " of the file is the scene's animation: the scene keeps no take names, and an export names its take "
             "\"Take 001\".")
                .c_str());
    // 9.
    RyxSornProgressMeter::Reset(ShowUI(), "RYXIMPORTWINDOW");
    // 10.
    CheckBadScale(m_root);
    // 11.
    // pivot nodes fold back into the nodes they stand for in any file: the export writes them into
    // new files too
    const bool nullsToPivot = Params()->GetBoolParam(YRyxUserParams::kImportNullsToPivot);
    // Three cases follow: with the setting on, pivot nodes are folded whatever the file's age;
    // with it off, an old file gets its pivots enabled; with it off and a new file, nothing is
    // done. ImportBindPoses reads the same setting to treat the matching pose entries alike.
    if (nullsToPivot)
    {
        ValidatePreAndPostJoints(m_root);
        ReplacePivotImport(m_root, YRyxNode::eSourceSet, m_manager);
    }
    else if (m_oldFile)
        EnablePivotUse(m_root);
    // 12.
    m_manager.ResolveNameClashing();
    // 13.
    if (Params()->GetBoolParam(RyxSornUserParams::kImportHardEdges)) MergeMeshOnNormalPerPolyVertex(m_root);
    // 14.
    if (mode != YRyxUserParams::kExclusiveMerge) RyxSornProgressMeter::Section("Importing geometry...");
    // The set is keyed by node name, so it is filled only after name clashes are resolved. The
    // matching, the name reports and the bind poses below all read it.
    FillVantoryNodeArray(m_root);
    // 15. bound to the host nodes that exist, in every mode
    if (RyxSornMergeNodeMatcher* matcher = m_manager.CreateRyxSornMergeNodeMatcher())
    {
        // The matcher is given this import before Apply runs, and lives only for this step. Nodes
        // it binds have a host path afterwards, which is how later steps tell a matched node.
        matcher->SetImport(this);
        matcher->Apply(m_root, HFn::kInvalid);
        m_manager.DestroyRyxSornMergeNodeMatcher(matcher);
    }
    LeaveOutMergedHelperRoots();
    // The count is made only in exclusive merge, the test before && sparing the other modes its
    // log lines. It has to follow the matching, since it judges a node by its host path.
    const bool nothingMerged = mode == YRyxUserParams::kExclusiveMerge && ReportUnmatchedNodes();
    // 16.
    PropagateWorldTransformToChildrenOf(m_root);
    // 17.
    m_currentTime.SetSecondDouble(HAnimControl::currentTime().as(HTime::kSeconds));
    // 18. pivots: the import rate and the file's set for old files, the export rate and the host's
    // set for new ones
    if (m_oldFile)
    {
        // A new scene has no nodes that could keep pivots of their own, so the whole tree is
        // treated. In the merge modes only the nodes without a counterpart in the host scene are.
        if (mode == YRyxUserParams::kCreate)
            RemoveRotationPivot(m_root);
        else
            RemoveRotationPivotOnNotPresentNode(m_root);
        m_root->ConvertPivotAnimation(YRyxNode::eSourceSet, CheckedSamplingRate(true), true);
    }
    else
    {
        // The host's pivots must be in place first, because the conversion on the next line
        // carries the animation over to the destination set.
        SetSornPivotsRecursive(m_root);
        m_root->ConvertPivotAnimationRecursive(YRyxNode::eDestinationSet, CheckedSamplingRate(false), true);
    }
    // 19.
    if (Params()->GetBoolParam(RyxSornUserParams::kImportDeformNullsAsJoints))
        ConvertDeformingNullsToJoints(m_root, m_manager);
    // 20.
    ImportGeometry();
    // Host names can be compared with the file's only now, as the host may have altered a name
    // when the node was made.
    ReportRenamedNodes();
    // 21.
    if (mode != YRyxUserParams::kExclusiveMerge) RyxSornProgressMeter::Section("Importing materials...");
    // Texture bookkeeping starts empty for each import, so that no entry of an earlier one is
    // taken for a node of this file. The two containers are emptied again at the end.
    smLayeredTextureCount = 0;
    mTextureFileNodes.clear();
    mLayeredTexturesMade.clear();
    for (int i = 0; i < m_root->GetChildCount(false); ++i)
        BuildMaterialInformation(static_cast<RyxSornNode*>(m_root->GetChild(i)));
    // 22.
    mLimitEditor = 0;
    // Animation comes after geometry and materials, because the curves are put on host nodes that
    // those steps made or bound. Material animation follows in a call of its own.
    RyxSornProgressMeter::Section("Importing animations...");
    for (int i = 0; i < m_root->GetChildCount(false); ++i)
        ImportAnimation(static_cast<RyxSornNode*>(m_root->GetChild(i)));
    ImportMaterialAnimation();
    // 23. a new scene counts in the file's frame rate, the playback range included
    if (newScene)
        if (const std::string kept = SetHostTimeUnit(*m_scene); !kept.empty()) Log(kept.c_str());
    if (m_importer->GetState(6)) SetPlaybackRange();
    // 24.
    ImportBindPoses();
    // 25. (without the host's character solver the file's characters have no place: each is named)
    if (!RYXCharacterPostLoad(m_scene))
        for (int i = 0; i < m_scene->GetCharacterCount(); ++i)
            if (YRyxCharacter* character = m_scene->GetCharacter(i))
                Log(("Character " + YQuotedName(character->GetNameWithoutNameSpacePrefix().ToChars()) +
                     " of the file is not imported: the host's character solver is not loaded.")
                        .c_str());
    // 26.
    const std::size_t failedParts = mBlendShapeFailures.size() + mHostFailures.size();
    // Only one text is kept, the gravest first: nothing merged, then failed parts, then properties
    // without a place. It is composed before the reports below, since those empty the lists
    // counted here.
    if (nothingMerged)
        m_result = "Nothing imported: no node of the file has a node of its name in the scene to merge onto; "
                   "the log, ryxsornlog.txt, names them.";
    else if (failedParts > 0)
        m_result = "Imported with errors: " + std::to_string(failedParts) +
                   (failedParts == 1 ? " part" : " parts") +
                   " of the file did not come in; the log, ryxsornlog.txt, names them.";
    else if (!mNotCarried.empty())
        m_result = "Imported: " + std::to_string(mNotCarried.size()) +
                   (mNotCarried.size() == 1 ? " property of the file has" : " properties of the file have") +
                   " no place in the scene; the log, ryxsornlog.txt, names them.";
    // The reports stand before DestroyScene because this one asks the file's nodes for their
    // names, and before CloseLog because they write to the log. The list of failures is cleared
    // straight after, as its pointers end with the scene.
    DisplayBlendShapeImportWarningDialog();
    mBlendShapeFailures.clear();
    ReportReaderMessage();
    ReportHostFailures();
    ReportNotCarried();
    mTextureFileNodes.clear();
    mLayeredTexturesMade.clear();
    // 27.
    DestroyScene();
    CloseLog();
    return HStatus::kSuccess;
}

// Sets the host's first and last time and moves the current time to the start. Three sources are
// tried in turn: the take's own span, the extent of the keys, and a fixed one-frame range.
void RyxSornImport::SetPlaybackRange()
{
    // Start values that form no range: if the search for keys leaves them alone, stop > start is
    // false and the fixed range below is used.
    YTime start = YTime::kPlusInfinity;
    YTime stop(0);
    // the take's own span when it has one, else the keys' extent
    // (a take of no name is a take like any other)
    const YRyxTakeInfo* take = m_scene->GetTakeInfo(m_takeName);
    // A span of no length, with stop equal to start, is treated like no span, and the extent of
    // the keys decides.
    if (take && take->mLocalTimeSpan.GetStop() > take->mLocalTimeSpan.GetStart())
    {
        start = take->mLocalTimeSpan.GetStart();
        stop = take->mLocalTimeSpan.GetStop();
    }
    else
        m_root->GetAnimationInterval(start, stop);
    if (stop > start)
    {
        // Times cross over in seconds, so the result does not depend on which time unit the host
        // counts in.
        HAnimControl::setMinTime(HTime(start.GetSecondDouble(), HTime::kSeconds));
        HAnimControl::setMaxTime(HTime(stop.GetSecondDouble(), HTime::kSeconds));
        HAnimControl::setCurrentTime(HTime(start.GetSecondDouble(), HTime::kSeconds));
    }
    else
    {
        // Nothing is animated: the range runs from 0 to 1/24 second, which is one frame at 24
        // frames per second.
        HAnimControl::setMinTime(HTime(0.0, HTime::kSeconds));
        HAnimControl::setMaxTime(HTime(0.041666666666666664, HTime::kSeconds));
        HAnimControl::setCurrentTime(HTime(0.0, HTime::kSeconds));
    }
}

// ---- names ----

void RyxSornImport::ReportRenamedNodes()
{
    // Compares each node's name in the file with the one its host node bears and logs the
    // differences. Nodes without a host path, or without a noted file name, have nothing to
    // compare and are passed over.
    for (int i = 0; i < m_nodeSet.GetCount(); ++i)
    {
        auto* node = reinterpret_cast<RyxSornNode*>(m_nodeSet.GetFromIndex(i));
        if (!node || !node->GetDagPath() || node->mFileName.IsEmpty()) continue;
        const std::string host = HFnDependencyNode(node->GetDagPath()->node()).name().asChar();
        const std::string file = node->mFileName.ToChars();
        if (host == file) continue;
        const std::string nameSpace = node->mNameSpace.ToChars();
        const std::string bare = node->GetNameWithoutNameSpacePrefix().ToChars();
        // The form of the name that the host can hold, which lies between the file's name and the
        // host's. Comparing it with both tells the two reasons for a change apart.
        const std::string legal = nameSpace.empty() ? bare : nameSpace + ":" + bare;
        if (node->mMerged)
        {
            Log(("Node " + YQuotedName(file.c_str(), file.size()) + " of the file is merged onto " +
                 YQuotedName(host.c_str(), host.size()) + " in the scene, the node that " +
                 (legal == host ? "holds its name as the scene can hold it." : "the scene made of it."))
                    .c_str());
            continue;
        }
        // At least one reason applies, because host and file differ here: if legal equals file,
        // then host must differ from legal. Both apply when, say, the file has "a b", the legal
        // form is "a_b" and the host node is "a_b1".
        std::string why;
        if (legal != file)
            why = "a name there holds only letters, digits and \"_\", starts with no digit, and so does each "
                  "namespace before its \":\"";
        if (host != legal)
            why += (why.empty() ? "" : ", and ") + std::string("a node beside it bears \"") + legal + "\" already";
        Log(("Node " + YQuotedName(file.c_str(), file.size()) + " of the file is named " +
             YQuotedName(host.c_str(), host.size()) + " in the scene: " + why + ".")
                .c_str());
    }
}

// The name without its namespace prefix, cut only where the name begins with it. An object without
// an initial name gives "".
std::string RyxSornImport::FileName(const YRyxObject& object)
{
    std::string name = object.GetInitialName() ? object.GetInitialName() : "";
    const std::string prefix = object.GetNameSpacePrefix().ToChars();
    if (!prefix.empty() && name.rfind(prefix, 0) == 0) name.erase(0, prefix.size());
    return name;
}

// Writes nothing when the names agree, so callers can pass each pair without comparing first.
// CreateHostBindPose uses it for poses.
void RyxSornImport::LogRenamed(const std::string& what, const std::string& file, const std::string& host)
{
    if (file == host) return;
    Log((what + " " + YQuotedName(file.c_str(), file.size()) + " of the file is named " +
         YQuotedName(host.c_str(), host.size()) +
         " in the scene: a name there holds only letters, digits and \"_\", starts with no digit, and is "
         "not one another node bears.")
            .c_str());
}

// Logs each node of the set that has no host path and answers whether the merge came to nothing.
// True needs no bound node and at least one unmatched: 0 bound and 3 unmatched gives true, 1 bound
// and 3 unmatched gives three lines and false. A set with no node to count gives false.
bool RyxSornImport::ReportUnmatchedNodes()
{
    int bound = 0;
    std::vector<std::string> unmatched;
    for (int i = 0; i < m_nodeSet.GetCount(); ++i)
    {
        auto* node = reinterpret_cast<RyxSornNode*>(m_nodeSet.GetFromIndex(i));
        // a helper root that stands for nothing goes in every mode; one the file placed its nodes
        // with is left out as any other node
        if (!node || node == m_root || IsExcludedRyxRoot(node)) continue;
        if (node->GetDagPath())
        {
            ++bound;
            continue;
        }
        // The name as the file has it is preferred, since that is what the user can look up; the
        // node's present name stands in when none was noted.
        unmatched.push_back(node->mFileName.IsEmpty() ? node->GetNameWithoutNameSpacePrefix().ToChars()
                                                      : node->mFileName.ToChars());
    }
    for (const std::string& name : unmatched)
        Log(("Exclusive merge: node \"" + name + "\" of the file has no node of its name in the scene, and is left out.")
                .c_str());
    if (bound > 0 || unmatched.empty()) return false;
    Log("Exclusive merge: nothing of the file was merged, as no node of the file has a node of its name in the scene.");
    return true;
}

// ---- the node set ----

namespace
{
// Removes the record of that key whose value is the node; equal keys stand side by side.
void RemoveFromNodeSet(YCharPtrSet& set, const char* key, YRyxNode* node)
{
    // The lookup lands on some record of the key, not necessarily this node's, because several
    // nodes may bear one name. Hence the search by value to both sides of it. A key that is not in
    // the set leaves the set as it is.
    int index = -1;
    set.Get(key, &index);
    if (index < 0) return;
    const uintptr_t value = reinterpret_cast<uintptr_t>(node);
    auto sameKey = [&](int i)
    {
        // Keys are compared without regard to ASCII case, so "Arm" and "arm" belong to one run.
        const char* other = nullptr;
        set.GetFromIndex(i, &other);
        return other && ryxsdk_600::YAsciiCaseCompare(other, key) == 0;
    };
    // Downwards first, with the found record included, then upwards from the one after it. Each
    // loop returns right after removing, because the removal shifts the indexes.
    for (int i = index; i >= 0 && sameKey(i); --i)
        if (set.GetFromIndex(i) == value) return set.RemoveFromIndex(i);
    for (int i = index + 1; i < set.GetCount() && sameKey(i); ++i)
        if (set.GetFromIndex(i) == value) return set.RemoveFromIndex(i);
}
} // namespace

// Enters the node and its whole subtree under their names, each with its pointer as the value.
// Code reading the set casts that value back to a node.
void RyxSornImport::AddVantoryNodeArray(YRyxNode* node)
{
    RyxSornWalkSubtree(node,
                       [this](YRyxNode* at)
                       {
                           RyxSornSetAdd(m_nodeSet, at->GetName(), reinterpret_cast<uintptr_t>(at));
                           return true;
                       });
}

// Fills the set with the nodes below the root, the root itself left out, and then takes out what
// must not become a host node: cameras named like the host's own, with their subtrees, and look-at
// targets.
void RyxSornImport::FillVantoryNodeArray(YRyxNode* root)
{
    if (!root) return;
    for (int i = 0; i < root->GetChildCount(false); ++i)
        AddVantoryNodeArray(root->GetChild(i));

    // Cameras named like the host's own are dropped with everything below them.
    std::vector<YRyxNode*> reserved;
    // Only direct children of the root are tested. They are collected first and removed
    // afterwards, as removing a child inside this loop would shift the indexes still to come.
    for (int i = 0; i < root->GetChildCount(false); ++i)
    {
        YRyxNode* child = root->GetChild(i);
        YRyxNodeAttribute* attribute = child->GetNodeAttribute();
        if (attribute && attribute->GetAttributeType() == YRyxNodeAttribute::eCamera &&
            RyxSornUtility::IsCameraNameReserved(child->GetNameWithoutNameSpacePrefix()))
            reserved.push_back(child);
    }
    for (YRyxNode* camera : reserved)
    {
        // Its descendants leave the set too: the set never holds a destroyed node.
        std::vector<YRyxNode*> subtree;
        // The subtree is listed while it is still whole. The records go first, since they need
        // each node's name, then the camera is detached from the root and destroyed.
        CollectNodesDepthFirst(camera, subtree);
        for (YRyxNode* node : subtree)
            RemoveFromNodeSet(m_nodeSet, node->GetName(), node);
        root->RemoveChild(camera);
        m_manager.DestroyYRyxNode(camera, true);
    }

    // Look-at targets are never made as host nodes.
    std::vector<YRyxNode*> targets;
    // Targets too are gathered before removal, so that the set does not change while it is walked
    // by index. Only the target's own record goes; its node stays in the scene. A target shared by
    // two cameras is listed twice, and the second removal finds nothing.
    for (int i = 0; i < m_nodeSet.GetCount(); ++i)
    {
        auto* node = reinterpret_cast<YRyxNode*>(m_nodeSet.GetFromIndex(i));
        if (node && node->GetCamera() && node->GetTarget()) targets.push_back(node->GetTarget());
    }
    for (YRyxNode* target : targets)
        RemoveFromNodeSet(m_nodeSet, target->GetName(), target);
}

// ---- old files ----

bool RyxSornImport::IsOldVersion(YRyxNode* root, YRyxImporter* importer)
{
    // The version number only admits a file to the test: 5.7 goes on to the nodes, 5.8 and 6.0 do
    // not. An admitted file counts as old when a node below the root has a source pivot set in the
    // reference state.
    if (!root || !importer) return false;
    int major = 0, minor = 0, revision = 0;
    importer->GetFileVersion(major, minor, revision);
    if (major > 5 || minor > 7) return false;
    for (int i = 0; i < root->GetChildCount(false); ++i)
        if (IsOldVersion(root->GetChild(i))) return true;
    return false;
}

bool RyxSornImport::IsOldVersion(YRyxNode* node)
{
    bool found = false;
    RyxSornWalkSubtree(node,
                       [&found](const YRyxNode* at)
                       {
                           // The default is the active state, so a node whose state is not filled
                           // in does not count as a sign of an old file.
                           YRyxNode::EPivotState state = YRyxNode::ePivotActive;
                           if (!found) at->GetPivotState(YRyxNode::eSourceSet, state);
                           found = found || state == YRyxNode::ePivotReference;
                           // False once a hit is found, which tells the walk to go no deeper; any
                           // visit still made then asks the node nothing.
                           return !found;
                       });
    return found;
}

// ---- bind poses ----

void RyxSornImport::RewriteFoldedBindPoses()
{
    // Each name with the matrix of its "__Post_" entry when the pose has one.
    std::vector<std::pair<std::string, YRyxMatrix>> noted;
    // The first pass only notes names and matrices; the poses are changed in the second, so no
    // entry moves while it is being read.
    for (int p = 0; p < m_scene->GetPoseCount(); ++p)
    {
        YRyxPose* pose = m_scene->GetPose(p);
        if (!pose || !pose->IsBindPose()) continue;
        for (int i = 0; i < pose->GetCount(); ++i)
        {
            const std::string name = pose->GetNodeName(i).ToChars();
            if (name.find("__Pre_") != std::string::npos || name.find("__Post_") != std::string::npos)
                continue;
            // Where "arm" has an entry "arm__Post_", the bind matrix of that entry is taken for
            // "arm", because the pivot helpers have been folded into the node. Without one the
            // node keeps its own matrix.
            const int post = pose->Find((name + "__Post_").c_str());
            noted.emplace_back(name, pose->GetMatrix(post >= 0 ? post : i));
        }
    }
    for (const auto& [name, matrix] : noted)
    {
        YArrayTemplate<YRyxPose*> poses;
        YArrayTemplate<int> indexes;
        // Looks through the bind poses for those that hold the name, so the arrays have to be
        // fresh for each name.
        RyxSornBindPosesHolding(m_manager, name.c_str(), poses, indexes);
        for (int k = 0; k < poses.GetCount(); ++k)
        {
            YRyxPose* pose = poses.GetAt(k);
            const int at = pose->Find(name.c_str());
            if (at >= 0) pose->Remove(at);
        }
        // Adding is a second loop, after the name has been taken out of the listed poses. The Find
        // test then tells a pose already served from one still waiting.
        for (int k = 0; k < poses.GetCount(); ++k)
        {
            YRyxPose* pose = poses.GetAt(k);
            // A pose that held the name twice is listed twice: it gets the name once.
            if (pose->Find(name.c_str()) < 0) pose->Add(name.c_str(), matrix, false);
        }
    }
}

// Brings in the bind poses and the skin deformations that depend on them. The host nodes are moved
// to their bind places, the deformations are built while they stand there, and then the saved
// transforms are put back. Runs after the animation step, and needs the node set and the host
// paths.
void RyxSornImport::ImportBindPoses()
{
    const int mode = Params()->GetImportType();
    const bool nullsToPivot = Params()->GetBoolParam(YRyxUserParams::kImportNullsToPivot);
    mHostBindPoses.clear();
    std::vector<YRyxPose*> bindPoses;
    for (int p = 0; p < m_scene->GetPoseCount(); ++p)
        if (YRyxPose* pose = m_scene->GetPose(p); pose && pose->IsBindPose())
            bindPoses.push_back(pose);
        else if (pose)
        {
            const std::string name = BarePoseName(pose->GetName());
            Log(("Rest pose " + YQuotedName(name.c_str(), name.size()) +
                 " of the file is not imported: the scene's poses are bind poses.")
                    .c_str());
        }

    // Kept as a function because it runs at one of two moments: at once when the file has no bind
    // pose, or after the nodes were moved to theirs.
    auto deformations = [this]
    {
        RyxSornProgressMeter::Section("Importing deformations...");
        for (int i = 0; i < m_root->GetChildCount(false); ++i)
            BuildClusterInformation(static_cast<RyxSornNode*>(m_root->GetChild(i)));
    };

    if (bindPoses.empty())
    {
        // The warning is given only when there is skinning that could suffer from the lack of a
        // bind pose, and not in exclusive merge.
        int links = 0;
        CountSkinLinks(m_root, links);
        if (links > 0 && mode != YRyxUserParams::kExclusiveMerge)
        {
            const std::string first = "This .ryx file does not contain a BindPose section. ";
            const std::string second =
                "Executing the command 'Go to Bind Pose' may not give the expected results.";
            Report("RYX import Warning", {first, second}, first + "\\n" + second, ShowUI());
        }
        deformations();
        return;
    }

    // Done before any entry is looked up, so that the loops below read the rewritten matrices.
    // Entries of the folded helpers are skipped there under the same setting.
    if (nullsToPivot) RewriteFoldedBindPoses();

    // The node of each initial name (default prefix cut off), the first in node-set order.
    std::unordered_map<std::string, RyxSornNode*> byInitialName;
    for (int i = 0; i < m_nodeSet.GetCount(); ++i)
        if (auto* node = reinterpret_cast<RyxSornNode*>(m_nodeSet.GetFromIndex(i)))
            byInitialName.emplace(InitialNameWithoutPrefix(node), node);

    // One list per pose, all kept until the end for restoring. A node in two poses shows why the
    // order matters: the first list saves its original transform, the second saves what the first
    // pose set. Undoing the second and then the first ends at the original.
    std::vector<std::vector<RyxSornBindPoseRecord>> lists;
    for (YRyxPose* pose : bindPoses)
    {
        // This reference stays good for the whole turn, because lists grows again only at the
        // start of the next one.
        std::vector<RyxSornBindPoseRecord>& list = lists.emplace_back();
        // an entry of the scene's root, which stands for the world; a node the user named so keeps
        // its entry
        for (int i = 0; i < pose->GetCount(); ++i)
            if (const std::string name = BarePoseName(pose->GetNodeName(i).ToChars());
                name == "RootNode" && !byInitialName.count(name))
            {
                // The loop must end here, since removing the entry shifts the ones after it.
                pose->Remove(i);
                break;
            }
        for (int i = 0; i < pose->GetCount(); ++i)
        {
            const std::string name = BarePoseName(pose->GetNodeName(i).ToChars());
            if (nullsToPivot &&
                (name.find("__Pre_") != std::string::npos || name.find("__Post_") != std::string::npos))
                continue;
            // An entry whose node is not in the file, or has no host node, is passed over; there
            // is nothing to move or to save.
            auto found = byInitialName.find(name);
            if (found == byInitialName.end() || !found->second->GetDagPath()) continue;
            RyxSornBindPoseRecord record;
            record.mNode = found->second;
            record.mBind = pose->GetMatrix(i);
            HFnTransform transform(*record.mNode->GetDagPath());
            // The transform is saved before the bind matrix is applied further down, and is what
            // the last loop puts back.
            record.mSavedTranslation = transform.translation(HSpace::kTransform);
            transform.getRotation(record.mSavedRotation);
            transform.getScale(record.mSavedScale);
            list.push_back(record);
        }
        // Scene order puts parents ahead of their children, and the loop below depends on that to
        // find a parent's record already noted. From here on the list must not change, as earlier
        // keeps pointers into it.
        SortBySceneOrder(list, m_root);
        CreateHostBindPose(pose, list);
        // a joint keeps its bind matrix of its own too, as the pose gives it
        for (const RyxSornBindPoseRecord& record : list)
            if (!record.mNode->mMerged && record.mNode->GetDagPath()->hasFn(HFn::kJoint))
                RyxSornUtility::SetPlugMatrix(record.mNode->GetDagPath()->fullPathName() + ".bindPose",
                                              record.mBind.mData);

        // The nearest earlier record of each initial name, kept as the walk goes down the list.
        std::unordered_map<std::string, const RyxSornBindPoseRecord*> earlier;
        for (const RyxSornBindPoseRecord& record : list)
        {
            RyxSornNode* node = record.mNode;
            YRyxNode* parent = node->GetParent();
            // The parent's matrix comes from one of three places: its record in this pose, else
            // its host node when the parent is not the scene's root, else identity.
            YRyxMatrix parentMatrix;
            bool haveParent = false;
            if (parent)
            {
                if (auto it = earlier.find(InitialName(parent)); it != earlier.end())
                {
                    // The parent's bind matrix as the pose holds it, in the same space as the node's.
                    parentMatrix = it->second->mBind;
                    haveParent = true;
                }
                else if (parent->GetParent())
                {
                    auto* host = dynamic_cast<RyxSornNode*>(parent);
                    if (host && host->GetDagPath())
                    {
                        HFnTransform transform(*host->GetDagPath());
                        RyxSornUtility::GetHFnTransformNode(transform, parentMatrix);
                        haveParent = true;
                    }
                }
            }
            // For a node directly under the root, or one whose parent has no host node, the bind
            // matrix itself becomes the local one.
            if (!haveParent) parentMatrix.SetIdentity();
            // Noted before merged nodes are skipped, so that children of a merged node still find
            // its bind matrix.
            earlier[InitialName(node)] = &record;
            // A merged node belongs to the user's scene and is not moved; the restoring loop
            // leaves it out in the same way.
            if (node->mMerged) continue;
            YRyxMatrix local;
            // Turns the bind matrix into one relative to the parent, by way of the parent's
            // inverse. With plain translations, a parent at x = 10 and a node at x = 15 give a
            // local x of 5.
            double inverse[16];
            YmAi(inverse, parentMatrix.mData);
            // Elements 3, 7, 11 and 15 are the last column, which is 0, 0, 0, 1 for a matrix
            // without perspective. Setting them keeps rounding from the inversion out of the
            // product.
            inverse[3] = inverse[7] = inverse[11] = 0.0;
            inverse[15] = 1.0;
            YmAA(local.mData, inverse, record.mBind.mData);
            // The node's pre- and post-rotation have to come out of the matrix before it is
            // written to the host's transform.
            RyxSornUtility::RemovePreAndPostFromRotation(node, local);
            HFnTransform transform(*node->GetDagPath());
            RyxSornUtility::SetHFnTransformNode(transform, local);
        }
    }

    // Must run between the loop that sets the bind places and the one that restores: the skinning
    // is built with the nodes where the file says they were bound.
    deformations();

    // Back from the last pose to the first: each list saved what the earlier ones had set.
    for (auto list = lists.rbegin(); list != lists.rend(); ++list)
        for (const RyxSornBindPoseRecord& record : *list)
        {
            if (record.mNode->mMerged || !record.mNode->GetDagPath()) continue;
            HFnTransform transform(*record.mNode->GetDagPath());
            DebugCheckStatus(transform.setTranslation(record.mSavedTranslation, HSpace::kTransform));
            DebugCheckStatus(transform.setRotation(record.mSavedRotation));
            DebugCheckStatus(transform.setScale(record.mSavedScale));
        }
}

// Makes one host pose node for the file's pose. Member i and world matrix i belong together by
// index, so both are written in one loop. Merged nodes are not members, and a pose left without
// members is logged and not made.
void RyxSornImport::CreateHostBindPose(const YRyxPose* pose, const std::vector<RyxSornBindPoseRecord>& list)
{
    std::vector<const RyxSornBindPoseRecord*> members;
    for (const RyxSornBindPoseRecord& record : list)
        if (!record.mNode->mMerged && record.mNode->GetDagPath()) members.push_back(&record);
    const std::string name = BarePoseName(pose->GetName());
    if (members.empty())
    {
        Log(("Bind pose " + YQuotedName(name.c_str(), name.size()) +
             " of the file is not imported: none of its nodes is in the scene.")
                .c_str());
        return;
    }
    // named as the file names it, else as the host names a bind pose
    HStringArray result;
    // Two attempts follow. The first uses the file's name and fails when that is empty, the
    // command is refused or the new node is not found; the second uses "bindPose". If that fails
    // as well, the function ends with no entry in mHostBindPoses.
    HObject made;
    if ((name.empty() || !SornRunCommand("createNode pose -n " + SornWord(name), result) ||
         !SornFindNode(SornFirstResult(result), made)) &&
        (!SornRunCommand("createNode pose -n bindPose", result) || !SornFindNode(SornFirstResult(result), made)))
        return;
    const HFnDependencyNode poseNode(made);
    LogRenamed("Bind pose", name, poseNode.name().str());
    poseNode.findPlug("bindPose").setValue(true);
    const HPlug memberPlugs = poseNode.findPlug("members");
    const HPlug worldMatrices = poseNode.findPlug("worldMatrix");
    // The connections are gathered here and made together by doIt after the loop; until then no
    // member is attached.
    HDGModifier connections;
    for (std::size_t i = 0; i < members.size(); ++i)
    {
        const RyxSornBindPoseRecord& record = *members[i];
        const HPlug message = HFnDependencyNode(record.mNode->GetDagPath()->node()).findPlug("message");
        connections.connect(message, memberPlugs.elementByLogicalIndex(static_cast<unsigned>(i)));
        // The 16 values are laid out row by row: k = 13 goes to row 3, column 1.
        double values[4][4];
        for (int k = 0; k < 16; ++k)
            values[k / 4][k % 4] = record.mBind.mData[k];
        worldMatrices.elementByLogicalIndex(static_cast<unsigned>(i)).setValue(HMatrix(values));
    }
    DebugCheckStatus(connections.doIt(), "Cannot connect the members of the bind pose.");
    // Remembers which host node stands for the file's pose. The map is emptied with the scene,
    // whose poses are its keys.
    mHostBindPoses[pose] = made;
}

// ---- blend shapes ----

void RyxSornImport::DisplayBlendShapeImportWarningDialog()
{
    // Reports nodes whose blend-shape animation failed, with the names packed into rows for the
    // dialog and one to a line in the log. It reads names from the nodes, so the scene must still
    // exist.
    const int count = static_cast<int>(mBlendShapeFailures.size());
    if (count == 0) return;
    const char* head = "Import of blendshape animation failed for the following nodes:";
    const char* curves = "Make sure the animation function curves exist on these nodes.";
    const char* keys = " (Make sure each blendshape have at least a key)";
    std::vector<std::string> lines = {head};
    // The loop below runs to count + 3 to get the closing row. Four names give the rows 0 to 2 and
    // 3, then a row at 6 with only the indent; three names give one full row and the indent row.
    std::string message = std::string(head) + "\\n\\n";
    // Rows of up to three names; the last row holds only the indent.
    for (int i = 0; i < count + 3; i += 3)
    {
        message += "        ";
        for (int j = i; j < i + 3 && j < count; ++j)
        {
            message += mBlendShapeFailures[j]->GetNameWithoutNameSpacePrefix().ToChars();
            // A comma follows each name but the very last, at the end of a row too.
            if (j != count - 1) message += ", ";
        }
        message += "\\n";
    }
    for (RyxSornNode* node : mBlendShapeFailures)
        lines.emplace_back(node->GetNameWithoutNameSpacePrefix().ToChars());
    lines.emplace_back(curves);
    lines.emplace_back(keys);
    message += std::string("\\n") + curves + "\\n" + keys + "\\n";
    Report("RYX import error", lines, message, ShowUI());
}

// ---- helpers ----

void CollectNodesDepthFirst(YRyxNode* node, std::vector<YRyxNode*>& list)
{
    // Appends to the list without emptying it, so a caller wanting only this subtree passes an
    // empty one.
    RyxSornWalkSubtree(node,
                       [&list](YRyxNode* at)
                       {
                           list.push_back(at);
                           return true;
                       });
}

// Puts the records in the order the scene's tree is walked. The walk meets a node once, so of
// several records for one node only the last stays, and a record whose node is not under the root
// drops out. A list of one is returned untouched, without that test.
void SortBySceneOrder(std::vector<RyxSornBindPoseRecord>& list, YRyxNode* root)
{
    if (list.size() == 1) return;
    std::vector<YRyxNode*> tree;
    CollectNodesDepthFirst(root, tree);
    // Each node's records, the last first, as a search from the end of the old list finds them.
    std::unordered_map<YRyxNode*, std::vector<std::size_t>> byNode;
    for (std::size_t i = 0; i < list.size(); ++i)
        byNode[list[i].mNode].push_back(i);
    std::vector<RyxSornBindPoseRecord> sorted;
    sorted.reserve(list.size());
    for (YRyxNode* node : tree)
    {
        auto found = byNode.find(node);
        if (found == byNode.end() || found->second.empty()) continue;
        sorted.push_back(list[found->second.back()]);
        found->second.pop_back();
    }
    list = std::move(sorted);
}

// Adds the found poses to both arrays, which must be of equal length on entry. A hit that added
// nothing, or left the lengths unequal, means that an array could not grow; it is raised as
// std::bad_alloc instead of leaving the caller an incomplete list.
bool RyxSornBindPosesHolding(YRyxSdkManager& manager, const char* name, YArrayTemplate<YRyxPose*>& poses,
                             YArrayTemplate<int>& indexes)
{
    const int before = poses.GetCount();
    const bool found = YRyxPose::GetBindPoseContaining(manager, name, poses, indexes);
    if (found && (poses.GetCount() == before || poses.GetCount() != indexes.GetCount())) throw std::bad_alloc();
    return found;
}

// False for a null node and for one without an attribute, so callers can pass what a link returns.
bool IsSkeletonNode(YRyxNode* node)
{
    if (!node) return false;
    const YRyxNodeAttribute* attribute = node->GetNodeAttribute();
    return attribute && attribute->GetAttributeType() == YRyxNodeAttribute::eSkeleton;
}

// Gives nodes that deform a geometry a limb-node skeleton attribute, so that they come in as
// joints. It must run before ImportGeometry makes the host nodes.
void ConvertDeformingNullsToJoints(YRyxNode* node, YRyxSdkManager& manager)
{
    RyxSornWalkSubtree(node,
                       [&manager](YRyxNode* at)
                       {
                           YRyxGeometry* geometry = at->GetGeometry();
                           for (int i = 0; geometry && i < geometry->GetLinkCount(); ++i)
                           {
                               YRyxLink* link = geometry->GetLink(i);
                               YRyxNode* linked = link ? link->GetLink() : nullptr;
                               // The test is only whether the node is a skeleton already. A node
                               // linked by several geometries is thus converted at the first link
                               // and passed over at the rest.
                               if (!linked || IsSkeletonNode(linked)) continue;
                               YRyxSkeleton* skeleton = manager.CreateYRyxSkeleton();
                               if (!skeleton) continue;
                               linked->SetNodeAttribute(skeleton);
                               skeleton->SetSkeletonType(YRyxSkeleton::eLimbNode);
                           }
                           return true;
                       });
}

// Adds to count rather than setting it, so the caller starts it at 0.
void CountSkinLinks(YRyxNode* node, int& count)
{
    RyxSornWalkSubtree(node,
                       [&count](YRyxNode* at)
                       {
                           if (YRyxGeometry* geometry = at->GetGeometry()) count += geometry->GetLinkCount();
                           return true;
                       });
}

// Tells whether a plug must be left alone because driven keys control it. With the setting off,
// the host is not asked at all.
bool IsProtectedDrivenPlug(const HPlug& plug)
{
    if (!Params()->GetBoolParam(RyxSornUserParams::kProtectDrivenKeys)) return false;
    HStringArray result;
    SornRunCommand("setDrivenKeyframe -q -cd " + SornWord(plug.name().asChar()), result, false,
                   SornReport::kQuiet);
    // The host answers with the driver's name or with the text "No drivers."; an empty answer, as
    // from a refused command, also counts as not driven.
    return result.length() > 0 && std::string(result[0].asChar()) != "No drivers.";
}

// Sorts by name without the namespace and keeps one node per name. Nodes b, a and a second b
// become a, b, b and then a, b. Nodes whose names differ only in the namespace count as equal, so
// just the first of them stays.
void SortNodeArray(std::vector<YRyxNode*>& list)
{
    auto bare = [](YRyxNode* node) { return std::string(node->GetNameWithoutNameSpacePrefix().ToChars()); };
    for (bool exchanged = true; exchanged;)
    {
        // Passes repeat until one makes no exchange. Only a strictly greater name moves, so equal
        // names keep their order, and the one that came first survives the removal below.
        exchanged = false;
        for (std::size_t i = 1; i < list.size(); ++i)
            if (bare(list[i - 1]) > bare(list[i]))
            {
                std::swap(list[i - 1], list[i]);
                exchanged = true;
            }
    }
    // Runs from the back, so erasing does not shift the entries still to be compared. The last
    // index visited is 1, and a list of none or one is left as it is.
    for (std::size_t i = list.size(); i-- > 1;)
        if (bare(list[i]) == bare(list[i - 1])) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
}
