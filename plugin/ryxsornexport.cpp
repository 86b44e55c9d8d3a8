// The export object: the driver, the scene walk and node builders, transforms and curve conversion.
#include "plugin/ryxsornexport.h"

#include "foundation/yhelpers.h"
#include "foundation/ystringa.h"
#include "objectmodel/yryxpropertyhandler.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvefilterconstantkeyreducer.h"
#include "fcurve/yfcurvefiltermatrixconverter.h"
#include "fcurve/yfcurveglobal.h"
#include "fcurve/yfcurvenode.h"
#include "foundation/ryxlogfile.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxtexture.h"
#include "io/yryxexporter.h"
#include "io/yryxwrittenframes.h"
#include "plugin/ryxsorndialog.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/ryxsornutility.h"
#include "plugin/sornutility.h"
#include "scene/yryxcamera.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxlight.h"
#include "scene/yryxnodefinder.h"
#include "scene/yryxnodelimits.h"
#include "scene/yryxnull.h"
#include "scene/yryxpivotreplace.h"
#include "scene/yryxscene.h"
#include "scene/yryxskeleton.h"
#include "scene/yryxtakeinfo.h"
#include "scene/yryxtakenode.h"
#include "objectmodel/yryxuserproperty.h"
#include "sornapi/hfnattribute.h"
#include "sornapi/hfnlight.h"
#include "sornapi/hglobal.h"
#include "sornapi/hpxcommand.h"
#include "sornapi/hunits.h"

using namespace ryxsdk_600;

namespace
{
constexpr double kExportRadToDeg = 57.29577951308232;
constexpr double kTangentEpsilon = 2.220446049250313e-16;
constexpr float kOneThird = 0.3333333432674408f;
// The most times a value is sampled at over one span.
constexpr std::int64_t kMostSamples = std::int64_t(1) << 28;
constexpr int kMaxListedNames = 40;

const char* const kExportError = "RYX Export Error";
const char* const kExportWarning = "RYX Export Warning";
const char* const kExportFailed = "File Export Failed.";
const char* const kDuplicateNames = "Unable to export RYX project because these models share same name : ";

bool ExportShowUI()
{
    return RyxSornUserParams::Instance()->GetBoolParam(RyxSornUserParams::kExportShowUI);
}

// A weight in the middle of its nearest step: curves keep weights in steps of 1/9999, truncating,
// so a weight that came from a file goes out on the step it came from.
float NearestWeightStep(double weight)
{
    return float((std::round(weight * 9999.0) + 0.5) / 9999.0);
}

// The host shows a node wherever its visibility is not 0.
bool Shows(double visibility)
{
    return visibility != 0.0 && !std::isnan(visibility);
}

// A key of a visibility curve: 1 or 0, held up to the next key (a plain constant key: one that
// takes the next key's value reads a step early).
void SetVisibilityKey(YFCurveKey* key, YTime time, bool shown)
{
    key->Set(time, shown ? 1.0f : 0.0f, YFCURVE_INTERPOLATION_CONSTANT, YFCURVE_TANGEANT_AUTO, 0.0f, 0.0f, 0,
             kOneThird, kOneThird, 0.0f, 0.0f);
    key->SetConstantMode(YFCURVE_CONSTANT_STANDARD);
}

// The nearest tick: a time read from a file and handed to the host as seconds comes back to its tick.
YTime SecondsToYTime(double seconds)
{
    YTime time;
    const double ticks = std::round(seconds * double(YTime::kTicksPerSecond));
    if (ticks > -9.2e18 && ticks < 9.2e18)
        time.Set(int64_t(ticks));
    else
        time.SetSecondDouble(seconds);
    return time;
}

// A host time unit as the export's messages name it.
const char* TimeUnitName(HTime::Unit unit)
{
    switch (unit)
    {
    case HTime::kHours: return "hours";
    case HTime::kMinutes: return "minutes";
    case HTime::kSeconds: return "seconds";
    case HTime::kMilliseconds: return "milliseconds";
    case HTime::kGames: return "frames at 15 per second";
    default: return "a unit of its own";
    }
}

// A host distance unit as the export's messages name it.
const char* DistanceUnitName(HDistance::Unit unit)
{
    switch (unit)
    {
    case HDistance::kInches: return "inches";
    case HDistance::kFeet: return "feet";
    case HDistance::kYards: return "yards";
    case HDistance::kMiles: return "miles";
    case HDistance::kMillimeters: return "millimetres";
    case HDistance::kCentimeters: return "centimetres";
    case HDistance::kKilometers: return "kilometres";
    case HDistance::kMeters: return "metres";
    default: return "a unit of its own";
    }
}

// A host angle unit as the export's messages name it.
const char* AngleUnitName(HAngle::Unit unit)
{
    switch (unit)
    {
    case HAngle::kRadians: return "radians";
    case HAngle::kDegrees: return "degrees";
    case HAngle::kAngMinutes: return "minutes of arc";
    case HAngle::kAngSeconds: return "seconds of arc";
    default: return "a unit of its own";
    }
}

double KeySeconds(const HFnAnimCurve& curve, unsigned index)
{
    return curve.time(index).as(HTime::kSeconds);
}

// SDK rotation order of a host code 1 to 6; -1 for any other code.
int SdkRotationOrder(int hostCode)
{
    static const int kOrders[7] = {-1, eEulerXYZ, eEulerYZX, eEulerZXY, eEulerXZY, eEulerYXZ, eEulerZYX};
    return hostCode >= 1 && hostCode <= 6 ? kOrders[hostCode] : -1;
}

// Euler XYZ angles (degrees) of the inverse of the rotation block.
YRyxVector4 InverseAnglesXYZ(const YgeRMatrix& rotation)
{
    YgeRMatrix inverse;
    YmRi(inverse.mData, rotation.mData);
    double angles[3] = {0.0, 0.0, 0.0};
    YmRtoVXYZ(angles, inverse.mData);
    return YRyxVector4(angles[0], angles[1], angles[2]);
}

void ConfirmDialog(const char* title, const std::string& message)
{
    RyxSornConfirmDialog dialog;
    dialog.Title(title);
    dialog.Message(message.c_str());
    dialog.Button(0, "Ok");
    dialog.Pop();
}

// A material or texture name with a namespace: a ':' past the prefix when it has the prefix, else
// anywhere.
bool HasNamespace(const char* name, const char* prefix, size_t from)
{
    const std::string text(name ? name : "");
    if (text.compare(0, std::strlen(prefix), prefix) == 0) return text.find(':', from) != std::string::npos;
    return text.find(':') != std::string::npos;
}

// HFnTransform(path.transform()), which builds the transform's first path from the top, made from
// the given path instead where that is the same path.
HFnTransform TransformOf(const HDagPath& path, HStatus* status = nullptr)
{
    // asked of the path itself, which remembers the answer for the next call
    const bool first = path.isFirstPath();
    const HObject object = path.transform();
    HDagPath above = path;
    if (!object.isNull() && !(above.node() == object)) above.pop(1);
    if (first && !object.isNull() && above.node() == object) return HFnTransform(above, status);
    return HFnTransform(object, status);
}

} // namespace

// --- path table ---

void RyxSornPathTable::Add(const HDagPath& path, RyxSornNode* node)
{
    m_nodes.emplace(path, node);
}

void RyxSornPathTable::Remove(const std::unordered_set<RyxSornNode*>& nodes)
{
    if (nodes.empty()) return;
    std::erase_if(m_nodes, [&](const auto& entry) { return nodes.count(entry.second) != 0; });
}

RyxSornNode* RyxSornPathTable::Find(const HDagPath& path) const
{
    auto it = m_nodes.find(path);
    return it == m_nodes.end() ? nullptr : it->second;
}

// --- driver ---

RyxSornExport::RyxSornExport()
    : m_manager(RyxSornSdkManager::eExport), m_cameraTable(20), m_bindPoseConflicts(20), m_promptedNodes(20),
      m_targetShapes(16)
{
    m_scene = m_manager.CreateYRyxScene();
    m_root = m_scene ? static_cast<RyxSornNode*>(m_scene->GetRootNode()) : nullptr;
}

RyxSornExport::~RyxSornExport()
{
    for (int i = 0; i < m_cameraTable.GetCount(); ++i)
        delete reinterpret_cast<YSornExportCameraInfo*>(m_cameraTable.GetFromIndex(i));
    // A log still open (an export stopped by a failed allocation) is written with what it holds.
    try
    {
        EndRun();
    }
    catch (const std::bad_alloc&)
    {
        m_ownLog.reset();
    }
    // A default shader whose deletion found no memory goes now, and host values put back, the
    // export's own memory given back first: an export never leaves the host's scene changed.
    if (!m_shaderLeft.isNull() || m_hostValuesLeft[0].changed)
    {
        m_manager.Clear();
        try
        {
            if (!m_shaderLeft.isNull()) HGlobal::deleteNode(m_shaderLeft);
            for (RyxSornHostValue& value : m_hostValuesLeft)
                if (value.changed) value.plug.setValue(value.value);
        }
        catch (const std::bad_alloc&)
        {
        }
    }
}

YSornExportCameraInfo* RyxSornExport::GetCameraInfo(const char* key) const
{
    return reinterpret_cast<YSornExportCameraInfo*>(m_cameraTable.Get(key));
}

YTime RyxSornExport::ResamplingPeriod()
{
    double rate = RyxSornUserParams::Instance()->GetResamplingRate(false);
    if (!std::isfinite(rate) || rate <= 0.0) rate = 30.0;
    YTime period = SecondsToYTime(1.0 / rate);
    // a rate past the tick resolution still moves forward
    if (period.Get() <= 0) period.Set(1);
    return period;
}

YTime RyxSornExport::SampleStart(YTime time)
{
    return RyxSornUtility::PeriodStart(time, ResamplingPeriod());
}

void RyxSornExport::Report(const char* title, const std::vector<std::string>& logLines,
                           const std::string& dialogMessage)
{
    if (m_log)
    {
        for (size_t i = 0; i < logLines.size(); ++i)
        {
            const std::string line = i == 0 ? std::string(title) + ": " + logLines[0] : logLines[i];
            *m_log += line.c_str();
        }
    }
    if (ExportShowUI()) ConfirmDialog(title, dialogMessage);
}

HStatus RyxSornExport::Export(const char* fileName)
{
    RyxSornUserParams* params = RyxSornUserParams::Instance();
    const std::string name(fileName ? fileName : "");

    if (m_scope > 0 || (m_scope < 0 && params->GetBoolParam(RyxSornUserParams::kExportSelectionOnly)))
    {
        m_selection = new HSelectionList;
        HGlobal::getActiveSelectionList(*m_selection);
    }
    m_ownLog = RyxSornMakeLog("File Export : " + name);
    m_log = m_ownLog.get();

    RYXCharacterPreSave(m_scene);

    double displayScale = 1.0;
    if (!HGlobal::executeCommand("jointDisplayScale -q -a", displayScale)) displayScale = 1.0;
    else if (displayScale < 1e-7) displayScale = 1e-7;
    m_limbNodeSize = displayScale * 100.0;

    RyxSornRegisterImageConverters(&m_manager);

    RyxSornProgressMeter::Section("Exporting geometry...");
    m_wrapWarningShown = 0;
    BuildGeometry(HItDag::kDepthFirst, HFn::kInvalid);
    StopIfHostLeftChanged();
    // the file keeps a look-at group as its camera's target: one without a camera is a plain node
    for (int i = 0; i < m_cameraTable.GetCount(); ++i)
        if (const auto* info = reinterpret_cast<YSornExportCameraInfo*>(m_cameraTable.GetFromIndex(i));
            info && !info->mLookAtObject.isNull() && info->mCameraObject.isNull())
            NotCarried("Look-at group \"" + std::string(HFnDagNode(info->mLookAtObject).fullPathName().asChar()) +
                           "\": it holds no camera, and the file keeps a look-at group only with its camera; it "
                           "comes back as a transform, without its twist.",
                       info->mLookAtObject);

    RyxSornProgressMeter::Section("Exporting hierarchy...");
    BuildHierarchy(HItDag::kDepthFirst, HFn::kInvalid);
    StopIfHostLeftChanged();
    // a selection that gives the file no node is refused, not written as an empty scene
    if (m_selection && m_root->GetChildCount() == 0)
    {
        const std::string text = "Nothing was exported to \"" + name +
                                 "\": the selection holds no node the RYX file can hold (a transform, joint, "
                                 "mesh, NURBS surface, light or camera); no file was written.";
        Report(kExportError, {text, ""}, text);
        *m_log += kExportFailed;
        HPxCommand::displayError(HString(("RYXExport: " + text).c_str()));
        EndRun();
        return HStatus::kFailure;
    }
    AddUserProperties(m_root);
    m_manager.ResolveNameClashing();
    NoteRenamedForFile();
    WarnMaterialNamespaces();
    WarnSharedRootNamespaces();

    if (!CheckDuplicateName(m_root))
    {
        *m_log += kExportFailed;
        EndRun();
        return HStatus::kFailure;
    }

    RyxSornProgressMeter::Section("Exporting animations...");
    if (!ExportTransform(m_root))
    {
        *m_log += kExportFailed;
        EndRun();
        return HStatus::kFailure;
    }
    ExtractGlobalTransforms(m_root);
    AdjustRoot();

    RyxSornProgressMeter::Section("Exporting clusters...");
    ExportRigidBinding(m_root);
    if (params->GetBoolParam(YRyxUserParams::kExportPivotToNull))
        ReplacePivotExport(m_root, YRyxNode::eSourceSet, m_manager);

    RyxSornProgressMeter::Section("Exporting skin clusters...");
    ExportSmoothBinding();

    RyxSornProgressMeter::Section("Exporting shapes...");
    ExportShape(m_root);

    std::vector<std::string> charactersNotSaved;
    RYXCharacterPostSave(m_scene, &charactersNotSaved);
    for (const std::string& line : charactersNotSaved)
        NotCarried(line);
    RemoveTargetShapes();
    if (params->GetBoolParam(RyxSornUserParams::kExportHardEdges)) SplitMeshOnNormalPerPolyVertex(m_root);
    DescribeTakes();

    // the file counts in the host's time unit when the file format has a frame rate for it: one of
    // its time modes (milliseconds are mode 12's 1,000 frames a second)
    const YTime::ETimeMode timeMode = YTime::ConvertFrameRateToTimeMode(HTime::perSecond(HTime::uiUnit()), 0.0);
    if (timeMode != YTime::eModeGlobal && m_scene->GetGlobalTimeSettings())
        m_scene->GetGlobalTimeSettings()->SetTimeMode(timeMode);
    else if (timeMode == YTime::eModeGlobal)
        NotCarried(std::string("Scene: it counts time in ") + TimeUnitName(HTime::uiUnit()) +
                   ", for which the RYX file has no frame rate; it comes back at 30 frames per second, its keys "
                   "at the same times.");
    NoteSceneUnits();
    for (const std::string& line : params->UnfollowedSettings(false))
        *m_log += line.c_str();

    NoteUnattachedShading();
    NoteUncarriedAnimation();
    NoteUncarriedNodes();
    NoteUncarriedLinks();
    ReportNotCarried();

    RyxSornProgressMeter::Section("Writing output file...");
    m_scene->SetCurrentTake("Take 001");
    const HStatus status = WriteRyxFile(fileName);
    if (!status)
    {
        *m_log += kExportFailed;
        EndRun();
        return status;
    }
    // The file is in place: the export has succeeded, and a log that finds no memory to be written
    // is said lost rather than failing it.
    try
    {
        EndRun();
    }
    catch (const std::bad_alloc&)
    {
        m_ownLog.reset();
        m_log = nullptr;
        m_reportLost = true;
    }
    if (m_reportLost) WarnReportLost(name);
    return status;
}

void RyxSornExport::WarnReportLost(const std::string& fileName)
{
    try
    {
        HPxCommand::displayWarning(
            HString(("RYXExport: \"" + fileName + "\" was written; not enough memory to report all of the export's warnings and log.").c_str()));
    }
    catch (const std::bad_alloc&)
    {
        try
        {
            HPxCommand::displayWarning(HString("RYXExport: not enough memory to report the export's warnings."));
        }
        catch (const std::bad_alloc&)
        {
        }
    }
}

void RyxSornExport::StopIfHostLeftChanged() const
{
    // the export would go on reading a scene that is not the user's
    if (!m_shaderLeft.isNull() || m_hostValuesLeft[0].changed) throw std::bad_alloc();
}

void RyxSornExport::EndRun()
{
    delete m_selection;
    m_selection = nullptr;
    if (m_ownLog) RyxSornWriteLog(*m_ownLog, "RYXExport");
    m_ownLog.reset();
    m_log = nullptr;
}

void RyxSornExport::NoteRenamedForFile()
{
    // The host's name: a node's of the host node it stands for, a texture's as the name clash pass
    // found it (its initial name).
    const auto note = [this](const char* what, YRyxObject* object)
    {
        const std::string prefix = object->GetNameSpacePrefix().ToChars();
        std::string host = object->GetInitialName() ? object->GetInitialName() : "";
        if (!prefix.empty() && host.rfind(prefix, 0) == 0) host.erase(0, prefix.size());
        if (auto* node = dynamic_cast<RyxSornNode*>(object); node && node->GetDagPath())
            host = HFnDependencyNode(node->GetDagPath()->node()).name().asChar();
        const std::string file = object->GetNameWithoutNameSpacePrefix().ToChars();
        if (host == file) return;
        NotCarried(std::string(what) + " " + YQuotedName(host.c_str(), host.size()) + " is written " +
                   YQuotedName(file.c_str(), file.size()) +
                   ": the file holds no two names apart in letter case alone or equal (nor \"Scene\"), and the "
                   "import gives this one back.");
    };
    for (int i = 0; i < m_manager.GetYRyxNodeCount(); ++i)
        if (YRyxNode* node = m_manager.GetYRyxNode(i); node && node != m_root) note("Node", node);
    for (int i = 0; i < m_manager.GetYRyxTextureCount(); ++i)
        note("Texture", m_manager.GetYRyxTexture(i));
}

void RyxSornExport::WarnMaterialNamespaces()
{
    std::vector<std::string> names;
    for (int i = 0; i < m_manager.GetYRyxMaterialCount(); ++i)
    {
        const char* name = m_manager.GetYRyxMaterial(i)->GetName();
        if (HasNamespace(name, "Material::", 10)) names.emplace_back(name);
    }
    for (int i = 0; i < m_manager.GetYRyxTextureCount(); ++i)
    {
        const char* name = m_manager.GetYRyxTexture(i)->GetName();
        if (HasNamespace(name, "Texture::", 9)) names.emplace_back(name);
    }
    if (names.empty()) return;

    const std::vector<std::string> text = {
        "PANTOMAT does not handle namespaces in materials/textures.",
        "The scene will be exported anyway. However it is recommended to remove",
        "the namespaces from the materials/textures before exporting to insure",
        "compatibility during import/export/mergeback. The faulty items are: "};
    std::vector<std::string> log = text;
    log.emplace_back("");
    log.insert(log.end(), names.begin(), names.end());
    log.emplace_back("");

    std::string message = text[0] + "\\n" + text[1] + "\\n" + text[2] + "\\n" + text[3] + "\\n\\n";
    const size_t shown = std::min(names.size(), size_t(kMaxListedNames));
    for (size_t i = names.size() - shown; i < names.size(); ++i)
        message += "    " + names[i] + "\\n";
    if (names.size() > size_t(kMaxListedNames)) message += "   ...\\n";
    Report(kExportWarning, log, message);
}

void RyxSornExport::NoteSceneUnits()
{
    // the file counts in centimetres and degrees and keeps no unit of the scene's: sizes and angles
    // come back the same, in the units of the scene they are read into
    if (HDistance::uiUnit() != HDistance::kCentimeters)
        NotCarried(std::string("Scene: its distance unit is ") + DistanceUnitName(HDistance::uiUnit()) +
                   "; the RYX file counts in centimetres and keeps no distance unit, so the scene comes back in "
                   "the distance unit of the scene it is read into (centimetres in a new one), its sizes the "
                   "same.");
    if (HAngle::uiUnit() != HAngle::kDegrees)
        NotCarried(std::string("Scene: its angle unit is ") + AngleUnitName(HAngle::uiUnit()) +
                   "; the RYX file counts in degrees and keeps no angle unit, so the scene comes back in the "
                   "angle unit of the scene it is read into (degrees in a new one), its angles the same.");
}

void RyxSornExport::NotCarried(const std::string& line)
{
    if (m_notCarriedSeen.insert(line).second) m_notCarried.push_back(line);
}

void RyxSornExport::NotCarried(const std::string& line, const HObject& node)
{
    m_namedNodes.insert(node.serial());
    NotCarried(line);
}

void RyxSornExport::ReportNotCarried()
{
    ReportList("The file cannot carry the following; they come back as said:", m_notCarried);
}

void RyxSornExport::ReportWriterMessage(const std::string& said)
{
    ReportList("The file was written; the writer says:", SornLines(said));
}

void RyxSornExport::ReportList(const std::string& head, const std::vector<std::string>& lines)
{
    if (lines.empty()) return;
    std::vector<std::string> log = {head};
    log.insert(log.end(), lines.begin(), lines.end());
    log.emplace_back("");
    std::string message = head + "\\n\\n";
    const size_t shown = std::min(lines.size(), size_t(kMaxListedNames));
    for (size_t i = 0; i < shown; ++i)
        message += "    " + lines[i] + "\\n";
    if (lines.size() > shown) message += "   ...\\n(the other lines can be found in the log file)\\n";
    Report(kExportWarning, log, message);
}

void RyxSornExport::WarnSharedRootNamespaces()
{
    const int count = m_root->GetChildCount();
    bool shared = false;
    for (int i = 0; i < count && !shared; ++i)
    {
        const YString& a = static_cast<RyxSornNode*>(m_root->GetChild(i))->mNameSpace;
        if (a.IsEmpty()) continue;
        for (int j = i + 1; j < count && !shared; ++j)
            shared = a == static_cast<RyxSornNode*>(m_root->GetChild(j))->mNameSpace;
    }
    if (!shared) return;
    const std::vector<std::string> text = {
        "PANTOMAT does not handle shared namespaces in root nodes.",
        "The scene will be exported anyway. However it is recommended to correct",
        "them otherwise the compatibility may be broken during mergeback."};
    std::vector<std::string> log = text;
    log.emplace_back("");
    Report(kExportWarning, log, text[0] + "\\n" + text[1] + "\\n" + text[2] + "\\n\\n");
}

HStatus RyxSornExport::CheckDuplicateName(RyxSornNode* root)
{
    YRyxNodeFinderDuplicateName finder(nullptr);
    finder.SetState(YRyxNodeFinderDuplicateName::eNodeName, true);
    finder.SetState(YRyxNodeFinderDuplicateName::eMaterialName, false);
    finder.SetState(YRyxNodeFinderDuplicateName::eTextureName, false);
    YArrayTemplate<YRyxNode*>& found = finder.Apply(root);
    const int n = found.GetCount();
    if (n == 0) return HStatus::kSuccess;

    std::vector<std::string> log = {kDuplicateNames};
    std::string lines;
    const int m = std::min(n, kMaxListedNames);
    for (int i = m - 1; i >= 0; --i)
    {
        auto* node = static_cast<RyxSornNode*>(found[i]);
        const std::string path = node->GetDagPath()
                                     ? std::string(RyxSornUtility::MakeReadablePath(node->GetDagPath()).ToChars())
                                     : std::string(node->GetName());
        log.push_back(path);
        lines += "    " + path + "\\n";
    }
    if (n > kMaxListedNames)
    {
        log.emplace_back("   ...");
        lines += "   ...\\n";
    }
    log.emplace_back("");
    Report(kExportError, log, std::string(kDuplicateNames) + "\\n\\n" + lines);
    return HStatus::kFailure;
}

void RyxSornExport::AdjustRoot()
{
    const double s = RyxSornUserParams::Instance()->GetDoubleParam(YRyxUserParams::kExportMasterScale);
    // A file's scene is Y-up: a Z-up host's is turned -90 degrees about X into it, as an import into
    // such a host turns the file's +90 degrees (and drops the root that this turn made).
    const bool zUp = SornUpAxisIsZ();
    if (s == 1.0 && !zUp) return;
    YgeAMatrix world;
    world.mData[0] = world.mData[5] = world.mData[10] = s;
    if (zUp)
    {
        YgeAMatrix rotation;
        rotation.mData[5] = rotation.mData[10] = 0.0;
        rotation.mData[6] = -1.0;
        rotation.mData[9] = 1.0;
        YmAA(world.mData, rotation.mData, world.mData);
    }
    YRyxXMatrix placement;
    placement = world;

    // A root of the pattern's name that the placement undoes is dropped below, and one with keys
    // takes the placement into them; any other is placed as the nodes beside it are, by the root
    // the export adds.
    const auto keyed = [](YRyxNode* node)
    {
        YRyxTakeNode* take = node->GetCurrentTakeNode();
        for (const char* channel : {"T", "R", "S"})
            for (const char* axis : {"X", "Y", "Z"})
                if (YFCurve* curve = take ? take->GetYFCurve("Transform", channel, axis) : nullptr; curve && curve->KeyGetCount() > 0)
                    return true;
        return false;
    };
    std::vector<YRyxNode*> rootNamed;
    std::vector<YRyxNode*> others;
    bool rootKept = false;
    for (int i = 0; i < m_root->GetChildCount(); ++i)
    {
        YRyxNode* child = m_root->GetChild(i);
        double product[16];
        std::copy(std::begin(YmIdentity), std::end(YmIdentity), product);
        if (IsRyxRootNode(child)) YmAA(product, child->GetGlobalMatrix(YRyxNode::eSourceSet, false), world);
        const bool undone = YRyxPluginImportBase::IsAffineIdentity(product);
        (IsRyxRootNode(child) && (undone || keyed(child)) ? rootNamed : others).push_back(child);
        rootKept = rootKept || (IsRyxRootNode(child) && !undone);
    }
    if (!others.empty())
    {
        // the file tells nodes apart by name: beside a root of the pattern's name that stays, the
        // added root takes a name no node has, and is an ordinary node of the file
        std::string name = m_rootPattern.ToChars();
        for (int n = 1; rootKept && m_root->FindChild(name.c_str()); ++n)
            name = std::string(m_rootPattern.ToChars()) + std::to_string(n);
        RyxSornNode* wrapper = m_manager.CreateRyxSornNode(name.c_str(), nullptr);
        if (wrapper)
        {
            wrapper->SetDefaultR(placement.GetR());
            wrapper->SetDefaultS(placement.GetS());
            for (YRyxNode* child : others)
                wrapper->AddChild(child);
            m_root->AddChild(wrapper);
            if (rootKept)
                NotCarried("Node \"" + name + "\": the export adds it above " + YRyxListedNodeNames(others) +
                           " to carry its master scale and up axis, and names it so because the scene holds a node \"" +
                           m_rootPattern.ToChars() + "\" at its top; it comes back as a node of its own.");
        }
    }
    if (rootNamed.empty()) return;

    YFCurveFilterMatrixConverter converter;
    converter.SetResamplingPeriod(ResamplingPeriod());
    converter.SetGenerateLastKeyExactlyAtEndTime(true);
    converter.SetApplyUnroll(false);
    converter.SetResampleTranslation(false);
    converter.SetApplyConstantKeyReducer(true);
    converter.SetSourceMatrix(YFCurveFilterMatrixConverter::eInnerTransform, world);
    for (YRyxNode* node : rootNamed)
    {
        double product[16];
        std::copy(std::begin(YmIdentity), std::end(YmIdentity), product);
        // the file's placement first, then the node's global matrix
        YmAA(product, node->GetGlobalMatrix(YRyxNode::eSourceSet, false), world);
        if (YRyxPluginImportBase::IsAffineIdentity(product))
        {
            m_root->RemoveChild(node);
            while (node->GetChildCount() > 0)
                m_root->AddChild(node->GetChild(0));
        }
        else if (YRyxTakeNode* take = node->GetCurrentTakeNode())
        {
            if (YFCurveNode* curves = take->GetYFCurveNode()) converter.Apply(*curves, true);
        }
    }
}

void RyxSornExport::RemoveTargetShapes()
{
    std::unordered_set<RyxSornNode*> removed;
    while (m_targetShapes.GetCount() > 0)
    {
        RyxSornNode* node = m_targetShapes[m_targetShapes.GetCount() - 1];
        // a node listed twice, or inside a subtree already destroyed, is gone
        if (node && !removed.count(node))
        {
            if (YRyxNode* parent = node->GetParent()) parent->RemoveChild(node);
            std::vector<RyxSornNode*> subtree = {node};
            for (size_t i = 0; i < subtree.size(); ++i)
            {
                removed.insert(subtree[i]);
                for (int c = 0; c < subtree[i]->GetChildCount(); ++c)
                    subtree.push_back(static_cast<RyxSornNode*>(subtree[i]->GetChild(c)));
            }
            m_manager.DestroyRyxSornNode(node, true);
        }
        m_targetShapes.RemoveAt(m_targetShapes.GetCount() - 1);
    }
    m_pathTable.Remove(removed);
}

void RyxSornExport::DescribeTakes()
{
    YArrayTemplate<YString*> names;
    m_scene->FillTakeNameArray(names);
    // a scene without animation still has a playback range: a take holds it, with no channel
    bool animated = false;
    for (int i = 0; i < names.GetCount(); ++i)
        animated = animated || YAsciiCaseCompare(*names[i], "Default") != 0;
    if (!animated && m_root && m_root->CreateTakeNode("Take 001")) m_scene->FillTakeNameArray(names);
    const YTime start = SecondsToYTime(HAnimControl::minTime().as(HTime::kSeconds));
    const YTime stop = SecondsToYTime(HAnimControl::maxTime().as(HTime::kSeconds));
    for (int i = 0; i < names.GetCount(); ++i)
    {
        YRyxTakeInfo info;
        info.mName = *names[i];
        info.mLocalTimeSpan.Set(start, stop);
        info.mReferenceTimeSpan.Set(start, stop);
        m_scene->SetTakeInfo(info);
    }
    for (int i = 0; i < names.GetCount(); ++i)
        delete names[i];
}

HStatus RyxSornExport::WriteRyxFile(const char* fileName)
{
    YRyxExporter* exporter = m_manager.CreateYRyxExporter();
    if (!exporter) return HStatus::kFailure;
    exporter->Initialize(fileName);
    exporter->SetState(3, RyxSornUserParams::Instance()->GetBoolParam(YRyxUserParams::kExportEmbedTextures));
    exporter->SetFileFormat(0);
    if (exporter->Export(*m_scene, nullptr))
    {
        // What the writer says of a write that succeeded (a texture it did not embed, and why) is
        // reported as the export's other warnings are.
        try
        {
            YString said;
            exporter->GetMessage(said);
            ReportWriterMessage(said.ToChars());
        }
        catch (const std::bad_alloc&)
        {
            m_reportLost = true;
        }
        return HStatus::kSuccess;
    }
    // The SDK's reason names the file and what went wrong.
    const std::string error = exporter->GetLastErrorString();
    if (m_log) *m_log += error.c_str();
    HPxCommand::displayError(HString(("RYXExport error: " + error).c_str()));
    return HStatus::kFailure;
}

void RyxSornExport::SetCurrentTakeOnNode(RyxSornNode* node, const char* takeName)
{
    if (!node || !takeName) return;
    const char* current = node->GetCurrentTakeNodeName();
    if (current && std::strcmp(current, takeName) == 0) return;
    if (node->SetCurrentTakeNode(takeName)) return;
    if (node->CreateTakeNode(takeName)) node->SetCurrentTakeNode(takeName);
}

// --- scene walk ---

bool RyxSornExport::InSelection(const HDagPath& path) const
{
    if (!m_selection || m_selection->hasItem(path)) return true;
    // a selected shape brings its transform: the file's node holds the two together
    for (unsigned i = 0; i < path.childCount(); ++i)
    {
        HDagPath shape = path;
        if (!path.child(i).hasFn(HFn::kTransform) && shape.push(path.child(i)) && m_selection->hasItem(shape))
            return true;
    }
    // the camera, aim and up nodes of a selected look-at group are the group's own: without them it
    // would be no look-at group
    HDagPath group = path;
    return group.length() > 1 && group.pop(1) && group.apiType() == HFn::kLookAt && m_selection->hasItem(group);
}

void RyxSornExport::AddToPathTable(const HDagPath& path, RyxSornNode* node)
{
    m_pathTable.Add(path, node);
}

RyxSornNode* RyxSornExport::MakeNode(const HDagPath& path, const HFnDagNode& node)
{
    return m_manager.CreateRyxSornNode(node.name().asChar(), &path);
}

bool RyxSornExport::IsExportable(const HDagPath& path, const HFnDagNode&)
{
    return path.hasFn(HFn::kTransform);
}

HStatus RyxSornExport::BuildGeometry(HItDag::TraversalType type, HFn::Type filter)
{
    HStatus status;
    HItDag it(type, filter, &status);
    if (!status)
    {
        status.perror("HItDag constructor");
        return status;
    }
    const bool bypassRrs = RyxSornUserParams::Instance()->GetBoolParam(RyxSornUserParams::kExportBypassRrsInheritance);
    for (; !it.isDone(); it.next())
    {
        // after each node: a second value left changed would take the first one's place
        StopIfHostLeftChanged();
        HDagPath path;
        status = it.getPath(path);
        if (!status)
        {
            status.perror("HItDag::getPath");
            continue;
        }
        if (!InSelection(path)) continue;
        HFnDagNode dagNode(path, &status);
        if (!status)
        {
            status.perror("HFnDagNode constructor");
            continue;
        }
        if (!IsExportable(path, dagNode)) continue;

        RyxSornNode* node = nullptr;
        bool joint = false;
        if (path.hasFn(HFn::kMesh))
            node = BuildMeshGeometry(path, dagNode);
        else if (path.hasFn(HFn::kNurbsSurface) || path.hasFn(HFn::kNurbsSurfaceAlt))
            node = ExportGeometryNurb(path, dagNode);
        // a joint stays a joint when a cluster handle is its shape (a rigid bind)
        else if (path.hasFn(HFn::kJoint))
        {
            joint = true;
            node = BuildJointGeometry(path, dagNode);
        }
        else if (path.hasFn(HFn::kClusterHandle))
            node = BuildNullGeometry(path, dagNode);
        else if (path.hasFn(HFn::kBlendShape))
            continue;
        else if (path.hasFn(HFn::kLight))
            node = BuildLightGeometry(path, dagNode);
        else if (path.hasFn(HFn::kCamera))
        {
            // the host's default cameras stand at the top; a camera of such a name below is the user's
            if (path.length() > 1 || !RyxSornUtility::IsCameraNameReserved(dagNode.name().asChar()))
                node = BuildCameraGeometry(path, dagNode);
        }
        else if (path.hasFn(HFn::kLookAt))
            node = BuildLookAtGeometry(path, dagNode);
        else if (path.hasFn(HFn::kPlainNullKind))
            node = BuildNullGeometry(path, dagNode);
        else if (path.hasFn(HFn::kTransform))
        {
            const int id = VSGetVantoryID(path.node());
            if (id == 0 || id == 1)
            {
                // the host's ground plane stands at the top; a node of that name below is the user's
                if (path.length() > 1 || std::strcmp(dagNode.name().asChar(), "groundPlane_transform") != 0)
                    node = BuildNullGeometry(path, dagNode);
            }
            else if (id >= 2 && id <= 5)
            {
                node = MakeNode(path, dagNode);
                if (node)
                {
                    AddToPathTable(path, node);
                    WriteNodeJoint(node);
                }
            }
        }
        if (!node) continue;
        RyxSornProgressMeter::Activate(node->GetName());
        node->SetTransformationInheritType(joint && !bypassRrs ? eInheritRrs : eInheritRSrs);
    }
    return HStatus::kSuccess;
}

RyxSornNode* RyxSornExport::BuildNullGeometry(const HDagPath& path, const HFnDagNode& dagNode)
{
    RyxSornNode* node = MakeNode(path, dagNode);
    if (!node) return nullptr;
    // a hidden locator hides the node as a hidden mesh, light or camera shape does
    bool visible = GetNodeVisibility(dagNode);
    for (unsigned i = 0; visible && path.apiType() == HFn::kTransform && i < path.childCount(); ++i)
    {
        const HObject child = path.child(i);
        if (!child.hasFn(HFn::kPlainNullKind) && !child.hasFn(HFn::kClusterHandle)) continue;
        HDagPath shape = path;
        if (shape.push(child)) visible = GetNodeVisibility(HFnDagNode(shape));
        break;
    }
    node->SetVisibility(visible);
    AddToPathTable(path, node);
    node->SetNodeAttribute(m_manager.CreateYRyxNull());
    return node;
}

RyxSornNode* RyxSornExport::BuildJointGeometry(const HDagPath& path, const HFnDagNode& dagNode)
{
    HStatus status;
    HFnIkJoint joint(path, &status);
    if (!status)
    {
        status.perror("HFnIkJoint constructor");
        return nullptr;
    }
    RyxSornNode* node = MakeNode(path, dagNode);
    if (!node) return nullptr;
    node->SetVisibility(GetNodeVisibility(dagNode));
    AddToPathTable(path, node);
    WriteNodeJoint(node);
    return node;
}

void RyxSornExport::WriteNodeJoint(RyxSornNode* node)
{
    if (!node || !node->GetDagPath()) return;
    const int id = VSGetVantoryID(node->GetDagPath()->node());
    YRyxSkeleton* skeleton = m_manager.CreateYRyxSkeleton();
    if (!skeleton) return;
    switch (id)
    {
    case 2: skeleton->SetSkeletonType(YRyxSkeleton::eRoot); break;
    case 3: skeleton->SetSkeletonType(YRyxSkeleton::eEffector); break;
    case 4: skeleton->SetSkeletonType(YRyxSkeleton::eLimb); break;
    default: skeleton->SetSkeletonType(YRyxSkeleton::eLimbNode); break;
    }
    if (id != 2) skeleton->SetLimbNodeSize(m_limbNodeSize);
    node->SetNodeAttribute(skeleton);
}

RyxSornNode* RyxSornExport::BuildLightGeometry(const HDagPath& path, const HFnDagNode& dagNode)
{
    RyxSornNode* node = MakeNode(path, dagNode);
    if (!node) return nullptr;
    AddToPathTable(path, node);

    YRyxLight* light = m_manager.CreateYRyxLight();
    if (!light) return node;
    if (path.hasFn(HFn::kSpotLight))
        // the gobo file name stays empty: the node's name is no image
        light->SetLightType(YRyxLight::eSpot);
    else if (path.hasFn(HFn::kDirectionalLight))
        light->SetLightType(YRyxLight::eInfinite);
    else
    {
        // the file has no type for ambient, area and volume lights: they go as the point light that
        // comes nearest, with their colour, intensity and visibility, and the export says so
        light->SetLightType(YRyxLight::ePoint);
        if (!path.hasFn(HFn::kPointLight) && path.apiType() == HFn::kTransform && path.childCount() >= 1)
            NotCarried("Light \"" + std::string(path.fullPathName().asChar()) + "\" (" +
                       HFnDependencyNode(RyxSornUtility::ShapeOf(path, HFn::kLight)).typeName().asChar() +
                       "): the RYX file has no type for it; it comes back as a point light with its colour, "
                       "intensity and visibility.");
    }
    node->SetNodeAttribute(light);
    if (path.apiType() == HFn::kTransform && path.childCount() >= 1)
    {
        HStatus status;
        const HFnLight shape(RyxSornUtility::ShapeOf(path, HFn::kLight), &status);
        if (status) node->SetVisibility(GetNodeVisibility(shape));
    }
    return node;
}

std::string RyxSornExport::CameraKeyOf(const HDagPath& path)
{
    HDagPath group = path;
    if (path.apiType() != HFn::kLookAt && group.pop(1) && group.length() > 0 && group.apiType() == HFn::kLookAt)
        return group.fullPathName().asChar();
    return path.fullPathName().asChar();
}

RyxSornNode* RyxSornExport::BuildCameraGeometry(const HDagPath& path, const HFnDagNode& dagNode)
{
    HStatus status;
    HFnCamera camera(path, &status);
    const std::string key = CameraKeyOf(path);
    if (YSornExportCameraInfo* info = GetCameraInfo(key.c_str()))
        info->mCameraObject = camera.object();
    else
    {
        auto* made = new YSornExportCameraInfo;
        made->mCameraObject = camera.object();
        RyxSornSetAdd(m_cameraTable, key.c_str(), reinterpret_cast<uintptr_t>(made));
    }
    YRyxCamera* attribute = m_manager.CreateYRyxCamera();
    RyxSornNode* node = MakeNode(path, dagNode);
    if (!node) return nullptr;
    if (attribute)
    {
        attribute->SetShowAxis(true);
        attribute->SetShowName(true);
    }
    AddToPathTable(path, node);
    if (attribute) node->SetNodeAttribute(attribute);
    node->SetVisibility(GetNodeVisibility(camera));
    return node;
}

RyxSornNode* RyxSornExport::BuildLookAtGeometry(const HDagPath& path, const HFnDagNode& dagNode)
{
    const std::string key = CameraKeyOf(path);
    if (GetCameraInfo(key.c_str())) return nullptr;
    auto* made = new YSornExportCameraInfo;
    made->mLookAtObject = path.node();
    RyxSornSetAdd(m_cameraTable, key.c_str(), reinterpret_cast<uintptr_t>(made));
    RyxSornNode* node = MakeNode(path, dagNode);
    if (!node) return nullptr;
    AddToPathTable(path, node);
    // the group's own visibility: hidden, it hides the camera and its aim and up nodes
    int shown = 1;
    HStatus found;
    const HPlug visibility = dagNode.findPlug("visibility", &found);
    if (found && visibility.getValue(shown)) node->SetVisibility(shown != 0);
    // a null, as the file reads any node without one: so that the group's user properties go too
    node->SetNodeAttribute(m_manager.CreateYRyxNull());
    return node;
}

void RyxSornExport::BuildHierarchy(HItDag::TraversalType type, HFn::Type filter)
{
    HStatus status;
    HItDag it(type, filter, &status);
    if (!status) return;
    for (; !it.isDone(); it.next())
    {
        StopIfHostLeftChanged();
        HDagPath path;
        if (!it.getPath(path) || !InSelection(path)) continue;
        HFnDagNode dagNode(path, &status);
        if (!status) continue;
        RyxSornNode* node = m_pathTable.Find(path);
        if (!node) continue;
        RyxSornProgressMeter::Activate(node->GetName());
        SetNodeGeometryMaterial(node);
        SetTheParent(dagNode, node);
    }
}

void RyxSornExport::SetTheParent(const HFnDagNode& dagNode, RyxSornNode* node)
{
    if (dagNode.parentCount() == 0) return;
    // the parent on the node's own path: each path to an instanced node is a node of its own, under
    // the parent that path goes through, so that every copy stays where it is
    HDagPath parentPath = node->GetDagPath() ? *node->GetDagPath() : dagNode.dagPath();
    RyxSornNode* found = parentPath.pop(1) && parentPath.length() > 0 ? m_pathTable.Find(parentPath) : nullptr;
    if (found && found->GetDagPath() && InSelection(*found->GetDagPath()))
    {
        found->AddChild(node);
        return;
    }
    m_root->AddChild(node);
}

void RyxSornExport::AddUserProperties(RyxSornNode* node)
{
    // children first, then the node; a loop rather than recursion, as a file can nest deeply
    struct Frame
    {
        RyxSornNode* node;
        int next;
    };
    std::vector<Frame> stack;
    if (node) stack.push_back({node, 0});
    while (!stack.empty())
    {
        Frame& top = stack.back();
        if (top.next < top.node->GetChildCount())
        {
            auto* child = static_cast<RyxSornNode*>(top.node->GetChild(top.next++));
            if (child) stack.push_back({child, 0});
            continue;
        }
        RyxSornNode* done = top.node;
        stack.pop_back();
        if (!done->GetDagPath()) continue;
        HStatus status;
        HFnTransform transform = TransformOf(*done->GetDagPath(), &status);
        if (!status) continue;
        AddUserProperties(transform, done);
        // the file keeps user properties of the node only, not of its shapes
        for (unsigned c = 0; c < transform.childCount(); ++c)
        {
            const HObject child = transform.child(c);
            if (child.hasFn(HFn::kTransform)) continue;
            const HFnDependencyNode shape(child);
            for (unsigned a = 0; a < shape.attributeCount(); ++a)
            {
                const HObject attribute = shape.attribute(a);
                if (shape.attributeClass(attribute) != HFnDependencyNode::kLocalDynamicAttr) continue;
                const HFnAttribute fnAttribute(attribute);
                if (!fnAttribute.parent().isNull()) continue;
                NotCarried("User attribute \"" + shape.name().str() + "." + fnAttribute.name().str() +
                           "\": attributes of shapes are not carried.");
            }
        }
    }
}

namespace
{
bool IsSkippedUserAttribute(const HString& name)
{
    const char* text = name.asChar();
    return std::strlen(text) >= 3 && text[0] == 'm' && text[1] == 'i' && YAsciiIsUpper(text[2]);
}

bool IsTriple(const HObject& attribute)
{
    return attribute.apiType() == HFn::kTripleAttribute || attribute.apiType() == HFn::kTripleAttributeAlt;
}

// True when a bind pose of the host holds the joint with the matrix given: the file's pose carries
// it, and the import gives the joint that bind matrix again.
bool HeldByBindPose(const HObject& joint, const HMatrix& bind)
{
    HStatus status;
    const HPlug message = HFnDependencyNode(joint).findPlug("message", &status);
    if (!status) return false;
    HPlugArray targets;
    message.connectedTo(targets, false, true);
    for (const HPlug& target : targets)
    {
        const HObject pose = target.node();
        if (!pose.hasFn(HFn::kPoseNode) || target.isNull()) continue;
        const HFnDependencyNode fn(pose);
        HStatus found;
        const HPlug flag = fn.findPlug("bindPose", &found);
        if (!found || !flag.asBool()) continue;
        const unsigned index = target.logicalIndex(&found);
        HMatrix held;
        const HPlug world = found ? fn.findPlug("worldMatrix", &found) : HPlug();
        if (found && world.elementByLogicalIndex(index).getValue(held) && held == bind) return true;
    }
    return false;
}

// What a user attribute of this kind is called in the export's messages, with its article.
const char* UserAttributeKind(const HObject& attribute, int unit)
{
    switch (attribute.apiType())
    {
    case HFn::kTypedAttribute: return "a string";
    case HFn::kEnumAttribute: return "an enum";
    case HFn::kMatrixAttribute: return "a matrix";
    case HFn::kMessageAttribute: return "a message";
    case HFn::kCompoundAttribute: return "a compound";
    default: break;
    }
    switch (unit)
    {
    case HFnNumericData::kByte: return "a byte";
    case HFnNumericData::kChar: return "a char";
    case HFnNumericData::kShort: return "a short";
    default: return "a numeric";
    }
}
} // namespace

int RyxSornExport::AddUserProperties(const HFnTransform& transform, RyxSornNode* node)
{
    HStatus status;
    const unsigned count = transform.attributeCount(&status);
    if (!status) return 0;
    const std::string nodeName = transform.name().asChar();
    std::unordered_set<std::string> attributeNames; // the names of the node attribute's properties
    for (unsigned i = 0; i < count; ++i)
    {
        const HObject attribute = transform.attribute(i);
        if (transform.attributeClass(attribute) != HFnDependencyNode::kLocalDynamicAttr) continue;
        const HFnAttribute fnAttribute(attribute);
        if (IsSkippedUserAttribute(fnAttribute.name()) || VSIsVantoryAttribute(transform.object(), attribute)) continue;
        // the children of a three-value compound go with it; a joint's bind matrix goes with the
        // file's bind pose (another node's attribute of that name is the user's)
        if (IsTriple(fnAttribute.parent())) continue;
        if (attribute.apiType() == HFn::kMatrixAttribute && fnAttribute.name() == HString("bindPose") &&
            transform.object().hasFn(HFn::kJoint))
            continue;
        const std::string longName = fnAttribute.name().asChar();
        const std::string shortName = fnAttribute.shortName().asChar();
        const std::string where = "User attribute \"" + nodeName + "." + longName + "\"";
        // a joint's bind matrix goes with the file's bind pose that holds it so
        if (attribute.apiType() == HFn::kMatrixAttribute && longName == "bindPose" &&
            transform.object().hasFn(HFn::kJoint))
        {
            HMatrix bind;
            const bool posed = RyxSornUserParams::Instance()->GetBoolParam(YRyxUserParams::kExportBindPose) &&
                               transform.findPlug(attribute).getValue(bind) &&
                               HeldByBindPose(transform.object(), bind);
            if (!posed)
                NotCarried(where +
                           ": the joint's bind matrix goes only as a bind pose of the file holds it, and "
                           "none holds this one; it comes back as its skin's, or not at all.");
            continue;
        }
        if (!node->GetNodeAttribute())
        {
            NotCarried(where + ": its node has no attribute in the file; it is not carried.");
            continue;
        }
        const HFnNumericAttribute numeric(attribute);
        const bool triple = IsTriple(attribute);
        YRyxUserProperty::EUserPropertyType type = YRyxUserProperty::eUnidentified;
        const int unit = numeric.unitType();
        if (triple)
            type = fnAttribute.isUsedAsColor() ? YRyxUserProperty::eColor : YRyxUserProperty::eVector;
        else if (attribute.apiType() == HFn::kNumericAttribute)
        {
            if (unit == HFnNumericData::kBoolean) type = YRyxUserProperty::eBool;
            else if (unit == HFnNumericData::kByte || unit == HFnNumericData::kChar || unit == HFnNumericData::kShort ||
                     unit == HFnNumericData::kInt)
                type = YRyxUserProperty::eInteger;
            else if (unit == HFnNumericData::kFloat || unit == HFnNumericData::kDouble)
                type = YRyxUserProperty::eReal;
        }
        if (type == YRyxUserProperty::eUnidentified)
        {
            NotCarried(where + ": " + UserAttributeKind(attribute, unit) +
                       (attribute.apiType() == HFn::kCompoundAttribute
                            ? " attribute is not carried; its number children come back as attributes of their own."
                            : " attribute is not carried."));
            continue;
        }

        // the long name names the property: the file keeps one name, and the import gives it to
        // both of the attribute's names
        HStatus plugStatus;
        const HPlug plug = transform.findPlug(HString(longName.c_str()), &plugStatus);
        double v[3] = {0.0, 0.0, 0.0};
        double d[3] = {0.0, 0.0, 0.0};
        bool haveDefault = false;
        bool outOfRange = false;
        if (triple)
        {
            bool read = plugStatus && !plug.isNull();
            for (unsigned j = 0; read && j < 3; ++j)
                read = bool(plug.child(j).getValue(v[j]));
            haveDefault = bool(numeric.getDefault(d[0], d[1], d[2]));
            if (!read)
                for (int j = 0; j < 3; ++j)
                    v[j] = d[j];
            // the file's colours hold 0 to 1: a colour beyond goes as a vector, its value whole
            outOfRange = type == YRyxUserProperty::eColor &&
                         std::any_of(v, v + 3, [](double c) { return c < 0.0 || c > 1.0; });
            if (outOfRange) type = YRyxUserProperty::eVector;
        }
        // the file keeps the node's and its attribute's own properties in one list with the user
        // properties: a user property of one of their names would be read back as theirs
        if (attributeNames.empty())
        {
            YArrayTemplate<YProperty*> list(16);
            node->GetNodeAttribute()->FillPropertyList(&list);
            for (int p = 0; p < list.GetCount(); ++p)
                if (list[p]) attributeNames.insert(list[p]->GetPropertyName());
            attributeNames.insert(""); // filled
        }
        const auto taken = [&](const std::string& name)
        {
            YRyxPropertyHandler* own = node->GetPropertyHandler();
            return (own && own->FindPropertyByName(name.c_str())) || attributeNames.count(name) != 0;
        };
        std::string name = longName;
        for (int n = 0; taken(name); ++n)
            name = longName + "_" + std::to_string(n);
        // the label is the host's name, by which the curves are found
        YRyxUserProperty* property = m_manager.CreateYRyxUserProperty(
            name.c_str(), YRyxUserProperty::GetPropertyTypeName(type), longName.c_str());
        if (!property) continue;
        property->ModifyFlag(YRyxUserProperty::eUser | YRyxUserProperty::eAnimatable, true);
        node->AddProperty(property);

        // what comes back otherwise than it went, said in one line
        std::vector<std::string> changes;
        if (name != longName)
            changes.push_back("its name is one of the file's own properties; it comes back as \"" + name + "\"");
        else if (shortName != longName)
            changes.push_back("its short name \"" + shortName + "\" comes back as \"" + longName + "\"");
        if (unit == HFnNumericData::kByte || unit == HFnNumericData::kChar || unit == HFnNumericData::kShort)
            changes.push_back(std::string(UserAttributeKind(attribute, unit)) + " comes back as an int");
        else if (unit == HFnNumericData::kFloat)
            changes.push_back("a float comes back as a double");
        else if (outOfRange)
            changes.push_back("a colour beyond 0 to 1 comes back as a double3");
        else if (unit == HFnNumericData::k3Float && !fnAttribute.isUsedAsColor())
            changes.push_back("a float3 comes back as a double3");
        if (!fnAttribute.isKeyable()) changes.push_back("it comes back keyable");
        if (fnAttribute.isHidden()) changes.push_back("it comes back shown");

        bool nonZeroDefault = false;
        if (triple)
        {
            nonZeroDefault = haveDefault && (d[0] != 0.0 || d[1] != 0.0 || d[2] != 0.0);
            property->SetDefaultValue(v[0], v[1], v[2]);
        }
        else
        {
            const bool havePlug = plugStatus && !plug.isNull();
            double defaultValue = 0.0;
            nonZeroDefault = numeric.getDefault(defaultValue) && defaultValue != 0.0;
            if (type == YRyxUserProperty::eBool)
            {
                bool value = false;
                if (!havePlug || !plug.getValue(value)) numeric.getDefault(value);
                property->SetDefaultValue(value);
            }
            else if (type == YRyxUserProperty::eInteger)
            {
                // read as an int: a byte holds up to 255, which a char cannot
                int value = 0;
                if (!havePlug || !plug.getValue(value)) value = int(defaultValue);
                property->SetDefaultValue(value);
            }
            else
            {
                double value = 0.0;
                if (unit == HFnNumericData::kFloat)
                {
                    float f = 0.0f;
                    if (!havePlug || !plug.getValue(f)) numeric.getDefault(f);
                    value = f;
                }
                else if (!havePlug || !plug.getValue(value))
                    numeric.getDefault(value);
                property->SetDefaultValue(value);
            }
            // the hard limit where there is one (the value can never leave it), else the soft one,
            // else none: a new property's range is 0 to 100 until set
            double limit = 0.0;
            double minimum = -std::numeric_limits<double>::infinity();
            double maximum = std::numeric_limits<double>::infinity();
            if (numeric.hasMin() ? bool(numeric.getMin(limit)) : numeric.hasSoftMin() && numeric.getSoftMin(limit))
                minimum = limit;
            if (numeric.hasMax() ? bool(numeric.getMax(limit)) : numeric.hasSoftMax() && numeric.getSoftMax(limit))
                maximum = limit;
            property->SetLimits(minimum, maximum);
            if (type == YRyxUserProperty::eBool)
                ; // the import gives a boolean no range
            else if (numeric.hasMin() || numeric.hasMax())
                changes.push_back(std::string("its hard range comes back as a soft one") +
                                  (numeric.hasSoftMin() || numeric.hasSoftMax() ? ", its soft range is not carried" : ""));
        }
        if (nonZeroDefault) changes.push_back("its default value is not carried (it comes back 0)");
        if (changes.empty()) continue;
        std::string line = where + ":";
        for (std::size_t c = 0; c < changes.size(); ++c)
            line += (c == 0 ? " " : "; ") + changes[c];
        NotCarried(line + ".");
    }
    return 1;
}

// --- transforms ---

HStatus RyxSornExport::ExportTransform(RyxSornNode* node)
{
    // the node, then each child's subtree first to last, then the progress note; a loop rather
    // than recursion, as a file can nest deeply. No step fails.
    struct Frame
    {
        RyxSornNode* node;
        int next;
    };
    std::vector<Frame> stack;
    if (node)
    {
        ExportNodeTransform(node);
        stack.push_back({node, 0});
    }
    while (!stack.empty())
    {
        Frame& top = stack.back();
        if (top.next < top.node->GetChildCount())
        {
            auto* child = static_cast<RyxSornNode*>(top.node->GetChild(top.next++));
            if (!child) continue;
            ExportNodeTransform(child);
            stack.push_back({child, 0});
            continue;
        }
        RyxSornProgressMeter::Activate(top.node->GetName());
        stack.pop_back();
    }
    return HStatus::kSuccess;
}

void RyxSornExport::ExportNodeTransform(RyxSornNode* node)
{
    if (const HDagPath* path = node->GetDagPath())
    {
        const HDagPath hostPath = *path; // held: the steps below call out to the host
        bool light = false;
        bool camera = false;
        if (hostPath.hasFn(HFn::kLight)) light = ExportLights(node);
        else if (hostPath.hasFn(HFn::kCamera)) camera = ExportCamera(node);
        const bool isCamera = hostPath.hasFn(HFn::kCamera) && !hostPath.hasFn(HFn::kLight);
        const bool cameraWithTarget = isCamera && node->GetTarget();

        ExportPivots(node, YRyxNode::eSourceSet);
        ExportLimits(node);
        ExportRotationOrder(node);
        HFnTransform transform = TransformOf(hostPath);
        ExportDefaultTransform(transform, node->GetDefaultTakeNode());

        YFCurve* visibility = YFCurveCreate();
        const bool visibilityAnimated = visibility && ExportAnimatedVisibility(node, *visibility);
        NoteHiddenShape(node, transform);
        const bool transformAnimated = RyxSornUtility::IsAnimated(transform);
        const bool userAnimated = RyxSornUtility::IsUserPropertiesAnimated(transform);

        if (light || camera || visibilityAnimated || transformAnimated || userAnimated)
        {
            SetCurrentTakeOnNode(node, "Take 001");
            YRyxTakeNode* take = node->GetCurrentTakeNode();
            YFCurveNode* curves = take ? take->GetYFCurveNode() : nullptr;
            if (take && curves && (transformAnimated || light || camera))
            {
                ExportDefaultTransform(transform, take);
                // a camera with a target is turned by it: what animates its rotation is not read, and
                // is named as not carried; it keeps its scale, which the file holds as any node's
                ConvertSornCurve(transform, curves, false, cameraWithTarget);
                if (!cameraWithTarget) AdjustTransform(node, transform, curves);
                if (cameraWithTarget)
                {
                    for (YFCurve* curve :
                         {take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ()})
                        if (curve)
                        {
                            curve->Delete(YTime(INT64_MIN), YTime(INT64_MAX));
                            curve->SetValue(0.0f);
                        }
                }
            }
            if (take && visibilityAnimated)
                if (YFCurve* target = take->GetVisibility()) target->CopyFrom(*visibility, true);
            if (take && userAnimated) ExportUserProperties(node, transform);
        }
        if (visibility) visibility->Destroy();

        if (!cameraWithTarget)
            if (YRyxTakeNode* defaults = node->GetDefaultTakeNode())
                AdjustTransform(node, transform, defaults->GetYFCurveNode());
        // a node whose host parent the file does not hold stands at the top
        if (node->GetParent() == m_root && hostPath.length() > 1)
        {
            if (!cameraWithTarget) KeepWorldPlace(node, hostPath, transform);
            // after its place: a take made here copies the default take's values as they now stand
            KeepWorldVisibility(node, hostPath);
        }
    }
}

void RyxSornExport::ExportPivots(RyxSornNode* node, YRyxNode::EPivotSet set)
{
    const HFnTransform transform = TransformOf(*node->GetDagPath());
    HPoint orient;
    RyxSornUtility::GetJointOrient(transform, orient);
    node->SetPreRotation(set, YRyxVector4(orient.x, orient.y, orient.z));

    HPoint axis;
    RyxSornUtility::GetRotateAxis(transform, axis);
    YgeRMatrix rotation;
    YgeRVector angles;
    angles.X = axis.x;
    angles.Y = axis.y;
    angles.Z = axis.z;
    YPTRotationOrder{0}.V2M(rotation, angles);
    node->SetPostRotation(set, InverseAnglesXYZ(rotation));

    const HPoint rotatePivot = transform.rotatePivot(HSpace::kTransform);
    const HVector rotateOffset = transform.rotatePivotTranslation(HSpace::kTransform);
    const HPoint scalePivot = transform.scalePivot(HSpace::kTransform);
    const HVector scaleOffset = transform.scalePivotTranslation(HSpace::kTransform);
    node->SetRotationPivot(set, YRyxVector4(rotatePivot.x, rotatePivot.y, rotatePivot.z));
    node->SetRotationOffset(set, YRyxVector4(rotateOffset.x, rotateOffset.y, rotateOffset.z));
    node->SetScalingPivot(set, YRyxVector4(scalePivot.x, scalePivot.y, scalePivot.z));
    node->SetScalingOffset(set, YRyxVector4(scaleOffset.x, scaleOffset.y, scaleOffset.z));
    node->SetPivotState(set, YRyxNode::ePivotActive);
    node->GetLimits()->SetRotationLimitActive(true);
}

void RyxSornExport::ExportLimits(RyxSornNode* node)
{
    const HFnTransform transform = TransformOf(*node->GetDagPath());
    YRyxNodeLimits* limits = node->GetLimits();
    struct Channel
    {
        YRyxLimits* limits;
        int firstCode;
        double factor;
        void (YRyxNodeLimits::*activate)(bool);
    };
    const Channel channels[3] = {
        {&limits->mTranslationLimits, HFnTransform::kTranslateMinX, 1.0, &YRyxNodeLimits::SetTranslationLimitActive},
        {&limits->mRotationLimits, HFnTransform::kRotateMinX, kExportRadToDeg, &YRyxNodeLimits::SetRotationLimitActive},
        {&limits->mScalingLimits, HFnTransform::kScaleMinX, 1.0, &YRyxNodeLimits::SetScalingLimitActive},
    };
    for (const Channel& channel : channels)
    {
        bool any = false;
        for (int side = 0; side < 2; ++side) // minimum, then maximum
        {
            bool marked[3] = {false, false, false};
            double values[3] = {0.0, 0.0, 0.0};
            // a limit that is off keeps its value too: it is the user's, ready for when it is turned on
            for (int axis = 0; axis < 3; ++axis)
            {
                const auto code = static_cast<HFnTransform::LimitType>(channel.firstCode + 2 * axis + side);
                marked[axis] = transform.isLimited(code);
                values[axis] = transform.limitValue(code) * channel.factor;
            }
            const YRyxVector4 vector(values[0], values[1], values[2]);
            if (side == 0)
            {
                channel.limits->SetLimitMinActive(marked[0], marked[1], marked[2]);
                channel.limits->SetLimitMin(vector);
            }
            else
            {
                channel.limits->SetLimitMaxActive(marked[0], marked[1], marked[2]);
                channel.limits->SetLimitMax(vector);
            }
            any = any || marked[0] || marked[1] || marked[2];
        }
        if (any) (limits->*channel.activate)(true);
    }
    // the file has translation, rotation and scale limits only
    for (int code = HFnTransform::kShearMinXY; code <= HFnTransform::kShearMaxYZ; ++code)
    {
        const auto shear = static_cast<HFnTransform::LimitType>(code);
        if (!transform.isLimited(shear) && transform.limitValue(shear) == 0.0) continue;
        NotCarried("Node \"" + std::string(transform.fullPathName().asChar()) +
                   "\": its shear limits; they come back off, at 0.");
        break;
    }
}

void RyxSornExport::ExportRotationOrder(RyxSornNode* node)
{
    const HFnTransform transform = TransformOf(*node->GetDagPath());
    const int order = SdkRotationOrder(transform.rotationOrder());
    if (order >= 0) node->SetRotationOrder(YRyxNode::eSourceSet, static_cast<ERotationOrder>(order));
}

void RyxSornExport::ExportDefaultTransform(HFnTransform transform, YRyxTakeNode* take)
{
    if (!take) return;
    const HVector t = transform.translation(HSpace::kTransform);
    HEulerRotation r;
    transform.getRotation(r);
    double s[3] = {1.0, 1.0, 1.0};
    transform.getScale(s);
    const double values[9] = {t.x, t.y, t.z, r.x * kExportRadToDeg, r.y * kExportRadToDeg, r.z * kExportRadToDeg, s[0], s[1], s[2]};
    YFCurve* curves[9] = {take->GetTranslationX(), take->GetTranslationY(),   take->GetTranslationZ(),
                          take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ(),
                          take->GetScaleX(),        take->GetScaleY(),         take->GetScaleZ()};
    for (int i = 0; i < 9; ++i)
        if (curves[i]) curves[i]->SetValue(values[i]);
}

bool RyxSornExport::ExportAnimatedVisibility(RyxSornNode* node, YFCurve& curve)
{
    if (!node->GetDagPath()) return false;
    HStatus status;
    const HFnDependencyNode dependency(node->GetDagPath()->node(), &status);
    if (!status) return false;
    const HPlug plug = dependency.findPlug("visibility", &status);
    if (!status) return false;
    const HFnAnimCurve animCurve(plug, &status);
    HPlug driver;
    if (!status || DriverOf(animCurve, driver))
    {
        // read through a driven key or a link: the values the host gives it where what it reads moves
        double from = 0.0, to = 0.0;
        return RyxSornUtility::IsFed(plug) && FedTimeSpan(plug, from, to) &&
               ExportSampledVisibility(node, from, to, [&plug](double seconds) { return Shows(HostPlugValue(plug, seconds)); },
                                       curve);
    }
    m_curvesRead.insert(animCurve.object().serial());
    const unsigned n = animCurve.numKeys();
    if (n == 0) return false;
    // The host shows the node wherever the curve is not 0, between keys of any tangent too; the file's
    // visibility steps from key to key. So each key goes as 1 or 0, stepped, and a 0 whose curve
    // leaves 0 at once is shown again a tick after its key.
    const int capacity = int(std::min<std::uint64_t>(2ull * n, std::uint64_t(1) << 28));
    if (!curve.KeyModifyBegin(capacity))
    {
        curve.KeyModifyEnd(0);
        throw std::bad_alloc();
    }
    int written = 0;
    auto add = [&curve, &written](YTime time, bool shown) { SetVisibilityKey(curve.KeyGetPtr(written++), time, shown); };
    for (unsigned i = 0; i < n && written + 2 <= capacity; ++i)
    {
        const YTime time = SecondsToYTime(KeySeconds(animCurve, i));
        const double value = animCurve.value(i);
        const bool shown = Shows(value);
        add(time, shown);
        if (shown || i + 1 == n) continue;
        const double from = KeySeconds(animCurve, i);
        const double to = KeySeconds(animCurve, i + 1);
        const YTime after(time.Get() + 1);
        if (SecondsToYTime(to) <= after) continue;
        // a curve segment is a cubic at most: 0 at four inner times, it is 0 all along
        bool zero = true;
        for (int k = 1; k <= 4 && zero; ++k)
            zero = animCurve.evaluate(HTime(from + (to - from) * k / 5.0, HTime::kSeconds)) == 0.0;
        if (!zero) add(after, true);
    }
    curve.KeyModifyEnd(written);
    if (written == 0) return false;
    node->SetVisibility(true);
    return true;
}

bool RyxSornExport::ExportSampledVisibility(RyxSornNode* node, double from, double to,
                                            const std::function<bool(double)>& shownAt, YFCurve& curve)
{
    // shown or hidden at the export's rate, a step where that changes
    const YTime period = ResamplingPeriod();
    const YTime start = SampleStart(SecondsToYTime(from));
    const YTime stop = SecondsToYTime(to);
    std::vector<std::pair<YTime, bool>> steps;
    std::int64_t samples = 0;
    for (YTime t = start; t < stop + period && samples++ < kMostSamples; t = t + period)
    {
        const bool shown = shownAt(t.GetSecondDouble());
        if (steps.empty() || steps.back().second != shown) steps.emplace_back(t, shown);
    }
    if (steps.empty()) return false;
    if (!curve.KeyModifyBegin(int(steps.size())))
    {
        curve.KeyModifyEnd(0);
        throw std::bad_alloc();
    }
    for (std::size_t i = 0; i < steps.size(); ++i)
        SetVisibilityKey(curve.KeyGetPtr(int(i)), steps[i].first, steps[i].second);
    curve.KeyModifyEnd(int(steps.size()));
    node->SetVisibility(true);
    return true;
}

HStatus RyxSornExport::ExportUserProperties(RyxSornNode* node, const HFnTransform& transform)
{
    if (!node->GetNodeAttribute()) return HStatus::kSuccess;
    YRyxTakeNode* take = node->GetCurrentTakeNode();
    YFCurveNode* curves = take ? take->GetYFCurveNode() : nullptr;
    if (!curves) return HStatus::kSuccess;
    auto convert = [this](const HPlug& plug, YFCurveNode* channel) {
        if (!RyxSornUtility::IsFed(plug)) return;
        YFCurve* curve = YFCurveCreate();
        if (!curve) return;
        ExportPlugCurve(plug, *curve, 1.0);
        // without keys (what feeds it stands still) the channel keeps the value it has
        if (curve->KeyGetCount() > 0)
            channel->FCurveSet(curve, true);
        else
            curve->Destroy();
    };
    for (int i = 0; i < node->GetPropertyCount(); ++i)
    {
        YRyxUserProperty* property = node->GetProperty(i);
        if (!property || !property->GetFlag(YRyxUserProperty::eUser)) continue;
        YFCurveNode* channel = curves->FindRecursive(property->GetName().ToChars());
        HStatus status;
        const HPlug plug = transform.findPlug(property->GetLabel(true).ToChars(), &status);
        if (!channel || !status || plug.isNull()) continue;
        switch (property->GetPropertyType())
        {
        case YRyxUserProperty::eColor:
        case YRyxUserProperty::eVector:
            for (int j = 0; j < channel->GetCount(); ++j)
                if (YFCurveNode* child = channel->Get(j)) convert(plug.child(unsigned(j)), child);
            break;
        case YRyxUserProperty::eBool:
        case YRyxUserProperty::eReal:
        case YRyxUserProperty::eInteger: convert(plug, channel); break;
        default: break;
        }
    }
    return HStatus::kSuccess;
}

void RyxSornExport::AdjustTransform(RyxSornNode* node, const HFnTransform& transform, YFCurveNode*)
{
    const HDagPath* path = node->GetDagPath();
    if (!path) return;
    double fixed[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    if (path->hasFn(HFn::kSpotLight) || path->hasFn(HFn::kDirectionalLight))
    {
        const double quarterX[4][4] = {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}};
        std::memcpy(fixed, quarterX, sizeof fixed);
    }
    else if (path->hasFn(HFn::kCamera) && !path->hasFn(HFn::kPlainNullKind))
    {
        const double quarterY[4][4] = {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}};
        std::memcpy(fixed, quarterY, sizeof fixed);
    }
    else
        return;
    // the file's light or camera turned onto the host's axis first, then about the rotate axis
    const HMatrix m = HMatrix(fixed) * transform.rotateOrientation(HSpace::kTransform).asMatrix();
    YgeRMatrix rotation;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rotation.mData[4 * r + c] = m(unsigned(r), unsigned(c));
    int order = SdkRotationOrder(transform.rotationOrder());
    if (order < 0) order = 0;
    YRyxVector4 post;
    if (order == 0)
        post = InverseAnglesXYZ(rotation);
    else
    {
        YgeRMatrix inverse;
        YmRi(inverse.mData, rotation.mData);
        YgeRVector angles;
        YPTRotationOrder{2 * order}.M2V(angles, inverse); // its codes count the orders in twos
        post = YRyxVector4(angles.X, angles.Y, angles.Z);
    }
    node->SetPostRotation(YRyxNode::eSourceSet, post);
}

void RyxSornExport::NoteHiddenShape(RyxSornNode* node, const HFnTransform& transform)
{
    // hidden by its shape alone: the file's one visibility hides the transform, and its children
    int shown = 0;
    HStatus found;
    const HPlug plug = transform.findPlug("visibility", &found);
    if (node->GetVisibility() || node->GetChildCount() == 0 || !found || !plug.getValue(shown) || shown == 0) return;
    NotCarried("Node \"" + std::string(transform.fullPathName().asChar()) +
               "\": its shape is hidden, not the node; the file keeps one visibility per node, so the node comes "
               "back hidden and its children with it.");
}

bool RyxSornExport::GetNodeVisibility(const HFnDagNode& dagNode)
{
    HDagPath path;
    if (!dagNode.getPath(path)) return true;
    // read through the node's plug: naming it by its full path would cost the path's depth
    auto query = [](const HDagPath& target, int& value) {
        HStatus found;
        const HPlug plug = HFnDependencyNode(target.node()).findPlug("visibility", &found);
        return found && plug.getValue(value);
    };
    int result = 0;
    if (!query(path, result)) return true;
    if (result != 0 && path.apiType() != HFn::kTransform)
    {
        HDagPath parent = path;
        if (parent.pop(1) && parent.apiType() == HFn::kTransform)
        {
            int parentValue = 0;
            if (query(parent, parentValue)) result = parentValue;
        }
    }
    return result != 0;
}

// --- curves ---

namespace
{
// A host key as the curve conversion reads it: both tangents (x at least the epsilon) and types.
struct HostKey
{
    double seconds = 0.0;
    double value = 0.0;
    int in = 0;
    int out = 0;
    double inSlope = 0.0;
    double outSlope = 0.0;
    double inX = 1.0;
    double outX = 1.0;
    bool locked = true;
};

// The host draws every kind but fixed, linear, flat, step and clamped as smooth (its default type
// among them); smooth and linear sides are the ones a curve key keeps as auto values.
bool AutoSide(int type)
{
    return type != HFnAnimCurve::kTangentFixed && type != HFnAnimCurve::kTangentFlat &&
           type != HFnAnimCurve::kTangentStep && type != HFnAnimCurve::kTangentClamped;
}

// Key by key: each segment a step, a line (both of its ends linear) or a cubic with the host's
// slopes at its ends; a key whose two sides are smooth or linear keeps them as auto values (0 for
// smooth, 100 for linear), any other key its slopes, broken unless the host locked two equal ones.
void ConvertKeys(const HFnAnimCurve& animCurve, YFCurve& curve, double factor, const RyxSornCurveMap* map)
{
    const unsigned n = animCurve.numKeys();
    std::vector<HostKey> keys(n);
    for (unsigned i = 0; i < n; ++i)
    {
        HostKey& key = keys[i];
        key.seconds = KeySeconds(animCurve, i);
        const double value = animCurve.value(i);
        // values and slopes in the file's unit from here on
        key.value = map ? map->value(value) : value * factor;
        const double scale = map ? map->slope(value) : factor;
        key.in = animCurve.inTangentType(i);
        key.out = animCurve.outTangentType(i);
        key.locked = animCurve.tangentsLocked(i);
        double x = 0.0, y = 0.0;
        animCurve.getTangent(i, x, y, true);
        key.inX = std::fabs(x) <= kTangentEpsilon ? 1.0 : x;
        key.inSlope = y / key.inX * scale;
        x = 0.0, y = 0.0;
        animCurve.getTangent(i, x, y, false);
        key.outX = std::fabs(x) <= kTangentEpsilon ? 1.0 : x;
        key.outSlope = y / key.outX * scale;
    }

    std::vector<unsigned> interpolation(n, YFCURVE_INTERPOLATION_CUBIC);
    std::vector<unsigned> mode(n, YFCURVE_TANGEANT_AUTO);
    for (unsigned i = 0; i < n; ++i)
    {
        const HostKey& key = keys[i];
        const bool last = i + 1 == n;
        // the last key has no segment: cubic, so that its own mode tells how its left side reads
        if (!last && key.out == HFnAnimCurve::kTangentStep)
            interpolation[i] = YFCURVE_INTERPOLATION_CONSTANT;
        else if (!last && key.out == HFnAnimCurve::kTangentLinear &&
                 keys[i + 1].in == HFnAnimCurve::kTangentLinear)
            interpolation[i] = YFCURVE_INTERPOLATION_LINEAR;
        if (interpolation[i] != YFCURVE_INTERPOLATION_CUBIC) continue;
        if ((i == 0 || AutoSide(key.in)) && (last || AutoSide(key.out))) continue;
        const bool locked =
            key.locked && !AutoSide(key.in) && !AutoSide(key.out) && key.inSlope == key.outSlope;
        mode[i] = locked ? YFCURVE_TANGEANT_USER : YFCURVE_TANGEANT_USER_BREAK;
    }
    // a key whose own segment is a line or a step has its left side read through the mode of the
    // cubic key before it: a slope there needs that key to hold slopes
    for (unsigned i = 1; i < n; ++i)
        if (interpolation[i] != YFCURVE_INTERPOLATION_CUBIC &&
            interpolation[i - 1] == YFCURVE_INTERPOLATION_CUBIC && mode[i - 1] == YFCURVE_TANGEANT_AUTO &&
            !AutoSide(keys[i].in))
            mode[i - 1] = YFCURVE_TANGEANT_USER_BREAK;

    // Memory refused ends the export as any of its allocations does.
    const bool room = curve.KeyModifyBegin(int(n));
    curve.KeyModifyEnd(room ? int(n) : 0);
    if (!room) throw std::bad_alloc();
    curve.KeyModifyBegin();
    const bool weighted = animCurve.isWeighted();
    for (unsigned i = 0; i < n; ++i)
    {
        const HostKey& key = keys[i];
        const bool last = i + 1 == n;
        const double span = last ? 0.0 : keys[i + 1].seconds - key.seconds;
        const bool constant = interpolation[i] == YFCURVE_INTERPOLATION_CONSTANT;
        // a cubic auto key's slots take auto values below
        const bool autoKey =
            interpolation[i] == YFCURVE_INTERPOLATION_CUBIC && mode[i] == YFCURVE_TANGEANT_AUTO;
        curve.KeyGetPtr(int(i))->Set(SecondsToYTime(key.seconds), key.value, interpolation[i], mode[i],
                                     constant || autoKey ? 0.0f : float(key.outSlope),
                                     last ? 0.0f : float(keys[i + 1].inSlope), 0, kOneThird, kOneThird, 0.0f,
                                     0.0f);
        if (weighted)
        {
            // every key of a weighted curve gets a right weight from its own out tangent
            const float rightWeight = last || span <= 0.0 ? 0.33f : float(key.outX / (span * 3.0));
            curve.KeySetRightTangeantWeight(int(i), NearestWeightStep(rightWeight));
            if (!last)
                curve.KeySetLeftTangeantWeight(
                    int(i + 1),
                    NearestWeightStep(span > 0.0 ? float(keys[i + 1].inX / (span * 3.0)) : 0.33f));
        }
        if (constant) curve.KeySetConstantMode(int(i), 0);
    }
    // The sides, once every key's value is in place: an auto value is measured against the key's
    // two secants. The host weighs them by the intervals for a smooth side, an auto value by its
    // own amount; an end key's smooth slope is its one secant, auto value 0.
    auto smoothAuto = [&](unsigned i, double slope, bool right)
    {
        if (i == 0 || i + 1 == n) return 0.0f;
        double toLeft = 0.0, toRight = 0.0;
        YFCURVE_ComputeToLeftAndToRight(toLeft, toRight, &curve, int(i));
        const double own = right ? toRight : toLeft;
        const double other = right ? toLeft : toRight;
        // the secants come from single-precision values: ones equal but for that (keys on a line)
        // give the mean, the smooth slope, not a ratio of rounding errors
        if (std::fabs(own - other) <= 1e-5 * std::max(std::fabs(own), std::fabs(other))) return 0.0f;
        const double value = (200.0 * slope - 100.0 * own - 100.0 * other) / (own - other);
        return std::isfinite(value) ? float(std::clamp(value, -100.0, 100.0)) : 0.0f;
    };
    for (unsigned i = 0; i < n; ++i)
    {
        const HostKey& key = keys[i];
        if (interpolation[i] == YFCURVE_INTERPOLATION_CUBIC && mode[i] == YFCURVE_TANGEANT_AUTO && i + 1 < n)
            curve.KeySetRightAuto(
                int(i), key.out == HFnAnimCurve::kTangentLinear ? 100.0f : smoothAuto(i, key.outSlope, true));
        if (i == 0 || interpolation[i - 1] != YFCURVE_INTERPOLATION_CUBIC) continue;
        const bool autoLeft = interpolation[i] == YFCURVE_INTERPOLATION_CUBIC
                                  ? mode[i] == YFCURVE_TANGEANT_AUTO
                                  : mode[i - 1] == YFCURVE_TANGEANT_AUTO;
        if (autoLeft)
            curve.KeySetLeftAuto(
                int(i), key.in == HFnAnimCurve::kTangentLinear ? 100.0f : smoothAuto(i, key.inSlope, false));
        else
            curve.KeySetLeftDerivative(int(i), float(key.inSlope));
    }
    curve.KeyModifyEnd();
}
} // namespace

void RyxSornExport::ConvertSornCurve(const HFnTransform& transform, YFCurveNode* curveNode, bool resample,
                                     bool withoutRotation)
{
    constexpr ChannelKind kT = ChannelKind::eTranslation, kR = ChannelKind::eRotation, kS = ChannelKind::eScaling;
    static const struct
    {
        const char* plug;
        const char* channel;
        const char* sub;
        double factor;
        ChannelKind kind;
    } kChannels[9] = {
        {"translateX", "T", "X", 1.0, kT},       {"translateY", "T", "Y", 1.0, kT},
        {"translateZ", "T", "Z", 1.0, kT},       {"scaleX", "S", "X", 1.0, kS},
        {"scaleY", "S", "Y", 1.0, kS},           {"scaleZ", "S", "Z", 1.0, kS},
        {"rotateX", "R", "X", kExportRadToDeg, kR},    {"rotateY", "R", "Y", kExportRadToDeg, kR},
        {"rotateZ", "R", "Z", kExportRadToDeg, kR},
    };
    for (const auto& row : kChannels)
        if (!(withoutRotation && row.kind == kR))
            SetFCurve(transform, row.plug, curveNode, row.channel, row.sub, resample, row.factor, row.kind);
}

void RyxSornExport::SetFCurve(const HFnTransform& transform, const char* plugName, YFCurveNode* curveNode,
                              const char* channel, const char* subChannel, bool resample, double factor,
                              ChannelKind kind)
{
    if (!curveNode) return;
    HStatus status;
    const HPlug plug = transform.findPlug(plugName, &status);
    if (!status) return;
    YFCurveNode* found = curveNode->FindRecursive(channel);
    if (found) found = found->FindRecursive(subChannel);
    if (!found || !found->FCurveGet()) return;
    const HFnAnimCurve animCurve(plug, &status);
    if (status)
        SetFCurve(animCurve, *found->FCurveGet(), resample, factor, nullptr, kind);
    else
        ExportPlugCurve(plug, *found->FCurveGet(), factor, nullptr, kind);
}

namespace
{
// Hops through driven keys and connections before a chain counts as a loop.
constexpr int kMostDriverHops = 64;

// The plug that feeds this one: a connection into it or into its compound.
bool SourceOf(const HPlug& plug, HPlug& source)
{
    HPlugArray sources;
    for (HPlug at = plug; !at.isNull();)
    {
        if (at.connectedTo(sources, true, false) && sources.length() > 0)
        {
            source = sources[0];
            return true;
        }
        HStatus status;
        at = at.parent(&status);
        if (!status) break;
    }
    return false;
}

// The times over which the plug's value can change, through the curves and connections it reads.
bool PlugTimeSpan(const HPlug& plug, double& first, double& last, int hops)
{
    if (hops > kMostDriverHops) return false;
    HStatus status;
    const HFnAnimCurve curve(plug, &status);
    if (!status)
    {
        // a plug fed by another plug moves as that one does
        HPlug source;
        return SourceOf(plug, source) && PlugTimeSpan(source, first, last, hops + 1);
    }
    if (curve.numKeys() == 0) return false;
    HPlug driver;
    if (RyxSornExport::DriverOf(curve, driver)) return PlugTimeSpan(driver, first, last, hops + 1);
    first = KeySeconds(curve, 0);
    last = KeySeconds(curve, curve.numKeys() - 1);
    return last > first;
}
} // namespace

namespace
{
constexpr double kPi = 3.141592653589793;

// A node's translation, rotation (radians, in its rotation order) and scaling that put it where the
// world matrix says, its rotate axis, joint orient and pivots kept; false when the matrix holds a
// shear, which they cannot give (the nearest without it is given).
bool WorldPlaceValues(const HMatrix& world, const HTransformationMatrix& local, const HPoint& orient,
                      const HEulerRotation& near, double values[9])
{
    double scale[3];
    for (unsigned r = 0; r < 3; ++r)
        scale[r] = std::sqrt(world(r, 0) * world(r, 0) + world(r, 1) * world(r, 1) + world(r, 2) * world(r, 2));
    if (world.det3x3() < 0.0)
        for (double& s : scale)
            s = -s;
    HMatrix turn;
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 3; ++c)
            turn(r, c) = scale[r] != 0.0 ? world(r, c) / scale[r] : (r == c ? 1.0 : 0.0);
    bool sheared = false;
    const HMatrix square = turn * turn.transpose();
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 3; ++c)
            sheared = sheared || std::fabs(square(r, c) - (r == c ? 1.0 : 0.0)) > 1e-9;
    // world = scale, rotate axis, rotation, joint orient (row vectors): the rotation is what is left
    const HMatrix jointOrient = HEulerRotation(orient.x, orient.y, orient.z).asMatrix();
    const HMatrix folded = local.rotateOrientation().asMatrix().transpose() * turn;
    HEulerRotation rotation = HEulerRotation::decompose(folded * jointOrient.transpose(), near.order);
    // the turn nearest the one before, so that keys between samples do not spin
    for (auto [angle, before] : {std::pair{&rotation.x, near.x}, {&rotation.y, near.y}, {&rotation.z, near.z}})
        *angle += 2.0 * kPi * std::round((before - *angle) / (2.0 * kPi));
    HTransformationMatrix placed = local;
    placed.setRotation(HEulerRotation::decompose(folded, near.order));
    placed.setScale(scale);
    placed.setTranslation(HVector());
    const HMatrix without = placed.asMatrix();
    const double made[9] = {world(3, 0) - without(3, 0), world(3, 1) - without(3, 1), world(3, 2) - without(3, 2),
                            rotation.x, rotation.y, rotation.z, scale[0], scale[1], scale[2]};
    std::copy(std::begin(made), std::end(made), values);
    return !sheared;
}
} // namespace

void RyxSornExport::KeepWorldPlace(RyxSornNode* node, const HDagPath& path, const HFnTransform& transform)
{
    HDagPath parent = path;
    if (!parent.pop(1) || parent.length() == 0) return;
    // the span over which it or a node above it moves
    double from = 0.0, to = 0.0;
    bool moves = false;
    for (HDagPath at = path; at.length() > 0; at.pop(1))
    {
        HStatus status;
        const HFnTransform above(at.transform(&status), &status);
        for (const char* name : {"translateX", "translateY", "translateZ", "rotateX", "rotateY", "rotateZ", "scaleX",
                                 "scaleY", "scaleZ"})
        {
            double first = 0.0, last = 0.0;
            const HPlug plug = status ? above.findPlug(name) : HPlug();
            if (plug.isNull() || !PlugTimeSpan(plug, first, last, 1)) continue;
            from = moves ? std::min(from, first) : first;
            to = moves ? std::max(to, last) : last;
            moves = true;
        }
        if (at.length() == 1) break;
    }
    // the orient in radians, as the placement takes it (the utility gives degrees, for the file)
    HPoint orient;
    RyxSornUtility::GetJointOrient(transform, orient);
    orient = HPoint(orient.x / kExportRadToDeg, orient.y / kExportRadToDeg, orient.z / kExportRadToDeg);
    HEulerRotation near;
    transform.getRotation(near);
    near.order = transform.transformation().eulerRotation().order;
    bool sheared = false;
    // the values at a time; the host's time is put back
    auto at = [&](double seconds, double values[9])
    {
        const HTime was = HAnimControl::currentTime();
        HAnimControl::setCurrentTime(HTime(seconds, HTime::kSeconds));
        sheared = !WorldPlaceValues(path.inclusiveMatrix(), transform.transformation(), orient, near, values) || sheared;
        HAnimControl::setCurrentTime(was);
        near = HEulerRotation(values[3], values[4], values[5], near.order);
    };
    const double factor[9] = {1, 1, 1, kExportRadToDeg, kExportRadToDeg, kExportRadToDeg, 1, 1, 1};
    double now[9];
    at(HAnimControl::currentTime().as(HTime::kSeconds), now);
    auto curvesOf = [](YRyxTakeNode* take)
    {
        return std::array<YFCurve*, 9>{take->GetTranslationX(),   take->GetTranslationY(),   take->GetTranslationZ(),
                                       take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ(),
                                       take->GetScaleX(),         take->GetScaleY(),         take->GetScaleZ()};
    };
    // every take the node has: one made for its keyed visibility alone holds the values it had
    for (YRyxTakeNode* take : {node->GetDefaultTakeNode(), node->GetCurrentTakeNode()})
    {
        if (!take) continue;
        const auto curves = curvesOf(take);
        for (int i = 0; i < 9; ++i)
            if (curves[size_t(i)]) curves[size_t(i)]->SetValue(now[i] * factor[i]);
    }
    if (moves && to > from)
    {
        SetCurrentTakeOnNode(node, "Take 001");
        if (YRyxTakeNode* take = node->GetCurrentTakeNode())
        {
            // each time's nine values once, in time order, for the nine curves
            std::vector<std::pair<double, std::array<double, 9>>> samples;
            auto sample = [&](int channel)
            {
                return [&, channel](double seconds)
                {
                    auto found = std::lower_bound(samples.begin(), samples.end(), seconds,
                                                  [](const auto& s, double t) { return s.first < t; });
                    if (found == samples.end() || found->first != seconds)
                    {
                        std::array<double, 9> values{};
                        at(seconds, values.data());
                        found = samples.insert(found, {seconds, values});
                    }
                    return found->second[size_t(channel)] * factor[channel];
                };
            };
            const auto curves = curvesOf(take);
            const ChannelKind kinds[3] = {ChannelKind::eTranslation, ChannelKind::eRotation, ChannelKind::eScaling};
            const bool reduce = RyxSornUserParams::Instance()->GetBoolParam(YRyxUserParams::kExportApplyCstKeyRed);
            for (int i = 0; i < 9; ++i)
            {
                YFCurve* curve = curves[size_t(i)];
                if (!curve) continue;
                curve->Delete(YTime(INT64_MIN), YTime(INT64_MAX));
                curve->SetValue(now[i] * factor[i]);
                if (SampleKeys(*curve, from, to, sample(i)) && reduce) ReduceConstantKeys(*curve, kinds[i / 3]);
            }
        }
    }
    NotCarried("Node \"" + std::string(path.fullPathName().asChar()) + "\": exported without its parent \"" +
                   parent.fullPathName().asChar() +
                   "\", it stands at the top of the file where it stood in the world: its translate, rotate and "
                   "scale come back as the world's" +
                   (moves ? ", keyed at the export's rate where it or a node above it is animated" : "") +
                   (sheared ? "; the shear its parents give it does not come back (the file keeps none)." : "."),
               path.node());
}

void RyxSornExport::KeepWorldVisibility(RyxSornNode* node, const HDagPath& path)
{
    // the host shows a node only where every node above it is visible too
    std::vector<HPlug> above;
    double from = 0.0, to = 0.0;
    bool moves = false;
    for (HDagPath at = path; at.length() > 1 && at.pop(1);)
    {
        HStatus found;
        const HPlug plug = HFnDependencyNode(at.node()).findPlug("visibility", &found);
        if (!found || plug.isNull()) continue;
        above.push_back(plug);
        double first = 0.0, last = 0.0;
        if (!PlugTimeSpan(plug, first, last, 1)) continue;
        from = moves ? std::min(from, first) : first;
        to = moves ? std::max(to, last) : last;
        moves = true;
    }
    auto aboveShown = [&above](double seconds)
    {
        for (const HPlug& plug : above)
            if (!Shows(HostPlugValue(plug, seconds))) return false;
        return true;
    };
    // what the file holds for the node itself: its keyed visibility, else its one value
    YRyxTakeNode* take = node->GetCurrentTakeNode();
    YFCurve* own = take && take != node->GetDefaultTakeNode() ? take->GetVisibility() : nullptr;
    if (own && own->KeyGetCount() == 0) own = nullptr;
    const bool ownShown = node->GetVisibility();
    auto ownAt = [own, ownShown](double seconds) { return own ? own->Evaluate(SecondsToYTime(seconds)) != 0.0f : ownShown; };
    const std::string hidden = "Node \"" + std::string(path.fullPathName().asChar()) +
                               "\": exported without its parent, it is hidden where a node above it is hidden; its "
                               "visibility comes back as the host shows it";
    const double now = HAnimControl::currentTime().as(HTime::kSeconds);
    if (!moves)
    {
        if (aboveShown(now)) return;
        // hidden from above all along
        node->SetVisibility(false);
        if (own)
        {
            own->Delete(YTime(INT64_MIN), YTime(INT64_MAX));
            own->SetValue(0.0f);
        }
        NotCarried(hidden + ", hidden.", path.node());
        return;
    }
    if (own)
    {
        from = std::min(from, own->KeyGetTime(0).GetSecondDouble());
        to = std::max(to, own->KeyGetTime(own->KeyGetCount() - 1).GetSecondDouble());
    }
    // nothing to do unless something above hides it where it would show
    const YTime period = ResamplingPeriod();
    bool hides = false;
    std::int64_t samples = 0;
    for (YTime t = SampleStart(SecondsToYTime(from)), stop = SecondsToYTime(to) + period;
         t < stop && !hides && samples++ < kMostSamples; t = t + period)
        hides = ownAt(t.GetSecondDouble()) && !aboveShown(t.GetSecondDouble());
    if (!hides) return;
    const std::unique_ptr<YFCurve, void (*)(YFCurve*)> sampled(YFCurveCreate(), [](YFCurve* curve) { curve->Destroy(); });
    if (!sampled) throw std::bad_alloc();
    if (ExportSampledVisibility(
            node, from, to, [&](double seconds) { return ownAt(seconds) && aboveShown(seconds); }, *sampled))
    {
        SetCurrentTakeOnNode(node, "Take 001");
        if (YRyxTakeNode* current = node->GetCurrentTakeNode())
            if (YFCurve* target = current->GetVisibility()) target->CopyFrom(*sampled, true);
    }
    NotCarried(hidden + ", stepped at the export's rate.", path.node());
}

bool RyxSornExport::DriverOf(const HFnAnimCurve& animCurve, HPlug& driver)
{
    HStatus status;
    const HPlug input = animCurve.findPlug("input", &status);
    return status && !input.isNull() && SourceOf(input, driver);
}

bool RyxSornExport::TimeSpanOf(const HFnAnimCurve& animCurve, double& first, double& last)
{
    const unsigned n = animCurve.numKeys();
    if (n == 0) return false;
    HPlug driver;
    if (DriverOf(animCurve, driver)) return PlugTimeSpan(driver, first, last, 1);
    first = KeySeconds(animCurve, 0);
    last = KeySeconds(animCurve, n - 1);
    return last > first;
}

double RyxSornExport::HostCurveValue(const HFnAnimCurve& animCurve, double seconds)
{
    HStatus status;
    const HPlug input = animCurve.findPlug("input", &status);
    HPlug driver;
    if (!status || input.isNull() || !SourceOf(input, driver))
        return animCurve.evaluate(HTime(seconds, HTime::kSeconds));
    // the host reads the input through its connection at the current time, whatever drives it
    const HTime was = HAnimControl::currentTime();
    HAnimControl::setCurrentTime(HTime(seconds, HTime::kSeconds));
    double at = 0.0;
    const bool read = static_cast<bool>(input.getValue(at));
    HAnimControl::setCurrentTime(was);
    return animCurve.evaluate(HTime(read ? at : 0.0, HTime::kSeconds));
}

std::string RyxSornExport::PlugPathName(const HPlug& plug)
{
    HStatus status;
    const HObject node = plug.node();
    const HFnDagNode dag(node, &status);
    const std::string owner = status ? dag.fullPathName().str() : HFnDependencyNode(node).name().str();
    return owner + "." + plug.partialName(false, false, false, false, false, true).str();
}

std::string RyxSornExport::DrivenPlugName(const HFnAnimCurve& animCurve)
{
    HStatus status;
    const HPlug output = animCurve.findPlug("output", &status);
    HPlugArray destinations;
    if (status && output.connectedTo(destinations, false, true) && destinations.length() > 0)
        return PlugPathName(destinations[0]);
    return animCurve.name().str();
}

void RyxSornExport::NoteDrivenKey(const HFnAnimCurve& animCurve, const HPlug& driver, bool moves)
{
    HStatus status;
    const HPlug output = animCurve.findPlug("output", &status);
    HPlugArray driven;
    if (!status || !output.connectedTo(driven, false, true)) return;
    for (const HPlug& plug : driven)
        NotCarried("Attribute \"" + PlugPathName(plug) + "\": driven by \"" + PlugPathName(driver) +
                   "\"; the file keeps no driven keys: it comes back as " +
                   (moves ? "the values it takes over time, keyed at the export's rate, not linked to its driver."
                          : "the value it has, not linked to its driver."));
}

void RyxSornExport::SetFCurve(const HFnAnimCurve& animCurve, YFCurve& curve, bool resample, double factor,
                              const RyxSornCurveMap* map, ChannelKind kind)
{
    m_curvesRead.insert(animCurve.object().serial());
    const unsigned n = animCurve.numKeys();
    if (n == 0) return;
    // A driven key is read at its driver's value, not at a time: what goes is the value the host
    // gives the plug, sampled over the times its driver moves, or its value alone (the caller's
    // default) when nothing moves it.
    HPlug driver;
    const bool driven = DriverOf(animCurve, driver);
    double from = 0.0, to = 0.0;
    if (driven)
    {
        const bool moves = TimeSpanOf(animCurve, from, to);
        NoteDrivenKey(animCurve, driver, moves);
        if (!moves) return;
        resample = true;
    }
    bool slowOrFast = false;
    for (unsigned i = 0; !resample && i < n; ++i)
    {
        const int in = animCurve.inTangentType(i);
        resample = slowOrFast = in == HFnAnimCurve::kTangentSlow || in == HFnAnimCurve::kTangentFast;
    }
    if (slowOrFast)
    {
        NotCarried(
            "Curve of \"" + DrivenPlugName(animCurve) +
            "\": its slow or fast tangents are none of the file's: it goes as keys at the export's rate, and "
            "comes back the same at those times, not between them.");
    }

    if (resample)
    {
        if (!driven)
        {
            from = KeySeconds(animCurve, 0);
            to = KeySeconds(animCurve, n - 1);
        }
        const bool sampled =
            SampleKeys(curve, from, to,
                       [&](double seconds)
                       {
                           const double value = driven ? HostCurveValue(animCurve, seconds)
                                                       : animCurve.evaluate(HTime(seconds, HTime::kSeconds));
                           return map ? map->value(value) : value * factor;
                       });
        if (!sampled) return;
    }
    else
        ConvertKeys(animCurve, curve, factor, map);
    // a driven key's curve counts its driver's values, not time: it has no infinities in time
    if (!driven) ExportInfinities(animCurve, curve, resample);

    if (RyxSornUserParams::Instance()->GetBoolParam(YRyxUserParams::kExportApplyCstKeyRed))
        ReduceConstantKeys(curve, kind);
}

void RyxSornExport::ExportInfinities(const HFnAnimCurve& animCurve, YFCurve& curve, bool sampled)
{
    const int count = curve.KeyGetCount();
    const unsigned n = animCurve.numKeys();
    if (count < 2 || n < 2) return;
    const std::string name = DrivenPlugName(animCurve);
    // the samples' span is the keys' only when the samples start and end on them
    const bool spanKept =
        !sampled ||
        (std::fabs(curve.KeyGetTime(0).GetSecondDouble() - KeySeconds(animCurve, 0)) < 1e-9 &&
         std::fabs(curve.KeyGetTime(count - 1).GetSecondDouble() - KeySeconds(animCurve, n - 1)) < 1e-9);
    for (const bool before : {true, false})
    {
        const int type = before ? animCurve.preInfinityType() : animCurve.postInfinityType();
        unsigned mode = YFCURVE_EXTRAPOLATION_CONSTANT;
        switch (type)
        {
        case HFnAnimCurve::kLinear:
            mode = YFCURVE_EXTRAPOLATION_KEEP_SLOPE;
            break;
        case HFnAnimCurve::kCycle:
        case HFnAnimCurve::kCycleRelative:
            mode = YFCURVE_EXTRAPOLATION_REPETITION;
            break;
        case HFnAnimCurve::kOscillate:
            mode = YFCURVE_EXTRAPOLATION_MIRROR;
            break;
        default:
            continue;
        }
        // the host's infinities have no end
        if (before)
        {
            curve.SetPreExtrapolation(mode);
            curve.SetPreExtrapolationCount(0xFFFFFFFFul);
        }
        else
        {
            curve.SetPostExtrapolation(mode);
            curve.SetPostExtrapolationCount(0xFFFFFFFFul);
        }
        const std::string side = before ? "before its keys" : "after its keys";
        if (type == HFnAnimCurve::kCycleRelative)
            NotCarried("Curve of \"" + name + "\": " + side +
                       " it cycles with an offset, which the file keeps no place for: it comes back "
                       "repeating its keys "
                       "without the offset.");
        else if (!spanKept && mode != YFCURVE_EXTRAPOLATION_KEEP_SLOPE)
            NotCarried("Curve of \"" + name + "\": " + side +
                       " it runs its keys again, and goes as samples that do not start and end on its keys: "
                       "it comes "
                       "back running its samples again, over their span.");
    }
}

bool RyxSornExport::SampleKeys(YFCurve& curve, double first, double last,
                               const std::function<double(double)>& valueAt)
{
    const YTime period = ResamplingPeriod();
    const YTime stop = SecondsToYTime(last);
    // from the sample at or before the first key on to the first at or after the last: a curve
    // shorter than the period still gets the samples about it, not none
    const YTime start = SampleStart(SecondsToYTime(first));
    if (stop.Get() < start.Get()) return false;
    const int64_t spans = (stop - start).Get() / period.Get();
    // the key store is sized once; a span too long for it is cut there
    const int64_t capacity = std::min<int64_t>(spans + 2, kMostSamples);
    // Memory refused ends the export as any of its allocations does.
    if (!curve.KeyModifyBegin(int(capacity)))
    {
        curve.KeyModifyEnd(0);
        throw std::bad_alloc();
    }
    int written = 0;
    for (YTime t = start; t < stop + period && written < capacity; t = t + period)
        curve.KeyGetPtr(written++)->Set(t, valueAt(t.GetSecondDouble()), YFCURVE_INTERPOLATION_CUBIC,
                                        YFCURVE_TANGEANT_AUTO, 0.0f, 0.0f, 0, kOneThird, kOneThird, 0.0f, 0.0f);
    curve.KeyModifyEnd(written);
    return true;
}

double RyxSornExport::HostPlugValue(const HPlug& plug, double seconds)
{
    const HTime was = HAnimControl::currentTime();
    HAnimControl::setCurrentTime(HTime(seconds, HTime::kSeconds));
    double value = 0.0;
    plug.getValue(value);
    HAnimControl::setCurrentTime(was);
    return value;
}

std::string RyxSornExport::PlugKey(const HPlug& plug)
{
    return std::to_string(plug.node().serial()) + ":" +
           plug.partialName(false, false, false, false, true, true).str();
}

void RyxSornExport::NoteLink(const HPlug& plug, const HPlug& at, const HPlug& source, bool moves)
{
    NoteLinkRead(at);
    NotCarried("Attribute \"" + PlugPathName(plug) + "\": connected from \"" + PlugPathName(source) +
               "\"; the file keeps no connections between attributes: it comes back as " +
               (moves ? "the values it takes over time, keyed at the export's rate, not connected."
                      : "the value it has, not connected."));
}

bool RyxSornExport::FedTimeSpan(const HPlug& plug, double& from, double& to)
{
    HStatus status;
    const HFnAnimCurve animCurve(plug, &status);
    if (status)
    {
        m_curvesRead.insert(animCurve.object().serial());
        HPlug driver;
        const bool moves = TimeSpanOf(animCurve, from, to);
        if (DriverOf(animCurve, driver)) NoteDrivenKey(animCurve, driver, moves);
        return moves;
    }
    HPlug source, at;
    if (!RyxSornUtility::LinkSourceOf(plug, source, &at)) return false;
    const bool moves = PlugTimeSpan(source, from, to, 1);
    NoteLink(plug, at, source, moves);
    return moves;
}

void RyxSornExport::ExportPlugCurve(const HPlug& plug, YFCurve& curve, double factor, const RyxSornCurveMap* map,
                                    ChannelKind kind)
{
    HStatus status;
    const HFnAnimCurve animCurve(plug, &status);
    if (status)
    {
        SetFCurve(animCurve, curve, false, factor, map, kind);
        return;
    }
    double from = 0.0, to = 0.0;
    if (!FedTimeSpan(plug, from, to)) return;
    // the values the host gives the plug through its link, where its source moves
    const bool sampled = SampleKeys(curve, from, to,
                                    [&](double seconds)
                                    {
                                        const double value = HostPlugValue(plug, seconds);
                                        return map ? map->value(value) : value * factor;
                                    });
    if (sampled && RyxSornUserParams::Instance()->GetBoolParam(YRyxUserParams::kExportApplyCstKeyRed))
        ReduceConstantKeys(curve, kind);
}

void RyxSornExport::ReduceConstantKeys(YFCurve& curve, ChannelKind kind, bool keepEnds)
{
    const int count = curve.KeyGetCount();
    if (count == 0) return;
    static constexpr YRyxUserParams::EParam kPrecisions[4] = {
        YRyxUserParams::kExportCstKeyRedTPrec, YRyxUserParams::kExportCstKeyRedRPrec,
        YRyxUserParams::kExportCstKeyRedSPrec, YRyxUserParams::kExportCstKeyRedOPrec};
    double tolerance = RyxSornUserParams::Instance()->GetDoubleParam(kPrecisions[static_cast<int>(kind)]);
    double low = curve.KeyGetValueD(0), high = low;
    for (int i = 1; i < count; ++i)
    {
        low = std::min(low, curve.KeyGetValueD(i));
        high = std::max(high, curve.KeyGetValueD(i));
    }
    const double range = high - low;
    tolerance = std::isfinite(range) ? std::min(tolerance, range * 1e-4) : 0.0;
    // a setting of no number, or below 0, reduces only keys that hold the very same value
    if (!(tolerance >= 0.0)) tolerance = 0.0;
    YFCurveFilterConstantKeyReducer reducer;
    reducer.SetValueTolerance(tolerance);
    reducer.SetDerivativeTolerance(tolerance);
    reducer.SetKeepFirstAndLastKeys(keepEnds);
    // the filter takes the option but may still drop the ends of a flat curve: put them back,
    // so the curve keeps its span and its values
    const YFCurveKey first = curve.KeyGet(0);
    const YFCurveKey last = curve.KeyGet(count - 1);
    reducer.Apply(curve);
    if (!keepEnds) return;
    if (curve.KeyGetCount() == 0 || curve.KeyGetTime(0) != first.GetTime()) curve.KeyAdd(first.GetTime(), first);
    if (curve.KeyGetTime(curve.KeyGetCount() - 1) != last.GetTime()) curve.KeyAdd(last.GetTime(), last);
}
