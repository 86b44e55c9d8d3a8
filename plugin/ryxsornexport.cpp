// The export object: the driver, the scene walk and node builders, transforms and curve conversion.
#include "plugin/ryxsornexport.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvefilterconstantkeyreducer.h"
#include "fcurve/yfcurvefiltermatrixconverter.h"
#include "fcurve/yfcurvenode.h"
#include "foundation/ryxlogfile.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxtexture.h"
#include "io/yryxexporter.h"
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
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kTangentEpsilon = 2.220446049250313e-16;
constexpr float kOneThird = 0.3333333432674408f;
constexpr int kMaxListedNames = 40;

const char* const kExportError = "RYX Export Error";
const char* const kExportWarning = "RYX Export Warning";
const char* const kExportFailed = "File Export Failed.";
const char* const kDuplicateNames = "Unable to export RYX project because these models share same name : ";

bool ShowUI()
{
    return RyxSornUserParams::Instance()->GetBoolParam(RyxSornUserParams::kExportShowUI);
}

// A weight in the middle of its nearest step: curves keep weights in steps of 1/9999, truncating,
// so a weight that came from a file goes out on the step it came from.
float NearestWeightStep(double weight)
{
    return float((std::round(weight * 9999.0) + 0.5) / 9999.0);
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

// HFnDagNode(dagNode.parent(0)) likewise: the first path to the first parent is the node's own
// first path less its last node.
HFnDagNode FirstParentOf(const HFnDagNode& dagNode)
{
    HDagPath path;
    if (dagNode.getPath(path) && path.length() >= 2 && path.isFirstPath() && path.pop(1)) return HFnDagNode(path);
    return HFnDagNode(dagNode.parent(0));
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
    if (ShowUI()) ConfirmDialog(title, dialogMessage);
}

HStatus RyxSornExport::Export(const char* fileName)
{
    RyxSornUserParams* params = RyxSornUserParams::Instance();
    const std::string name(fileName ? fileName : "");

    if (params->GetBoolParam(RyxSornUserParams::kExportSelectionOnly))
    {
        m_selection = new HSelectionList;
        HGlobal::getActiveSelectionList(*m_selection);
    }
    m_log = new RyxLogFile("ryxsornlog.txt", ("File Export : " + name).c_str(), true, true);

    RYXCharacterPreSave(m_scene);

    double displayScale = 1.0;
    if (!HGlobal::executeCommand("jointDisplayScale -q -a", displayScale)) displayScale = 1.0;
    else if (displayScale < 1e-7) displayScale = 1e-7;
    m_limbNodeSize = displayScale * 100.0;

    RyxSornRegisterImageConverters(&m_manager);

    RyxSornProgressMeter::Section("Exporting geometry...");
    m_wrapWarningShown = 0;
    BuildGeometry(HItDag::kDepthFirst, HFn::kInvalid);

    RyxSornProgressMeter::Section("Exporting hierarchy...");
    BuildHierarchy(HItDag::kDepthFirst, HFn::kInvalid);
    AddUserProperties(m_root);
    m_manager.ResolveNameClashing();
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

    RYXCharacterPostSave(m_scene);
    RemoveTargetShapes();
    if (params->GetBoolParam(RyxSornUserParams::kExportHardEdges)) SplitMeshOnNormalPerPolyVertex(m_root);
    DescribeTakes();

    // the file counts in the host's time unit when the file format has a frame rate for it
    const YTime::ETimeMode timeMode = YTime::ConvertFrameRateToTimeMode(HTime::perSecond(HTime::uiUnit()), 0.0);
    if (timeMode != YTime::eModeGlobal && m_scene->GetGlobalTimeSettings())
        m_scene->GetGlobalTimeSettings()->SetTimeMode(timeMode);

    RyxSornProgressMeter::Section("Writing output file...");
    m_scene->SetCurrentTake("Take 001");
    const HStatus status = WriteRyxFile(fileName);
    if (!status) *m_log += kExportFailed;
    EndRun();
    return status;
}

void RyxSornExport::EndRun()
{
    delete m_selection;
    m_selection = nullptr;
    delete m_log;
    m_log = nullptr;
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
    if (s == 1.0) return;

    std::vector<YRyxNode*> rootNamed;
    std::vector<YRyxNode*> others;
    for (int i = 0; i < m_root->GetChildCount(); ++i)
    {
        YRyxNode* child = m_root->GetChild(i);
        (IsRyxRootNode(child) ? rootNamed : others).push_back(child);
    }
    if (!others.empty())
    {
        RyxSornNode* wrapper = m_manager.CreateRyxSornNode(m_rootPattern.ToChars(), nullptr);
        if (wrapper)
        {
            wrapper->SetDefaultS(YRyxVector4(s, s, s, 1.0));
            for (YRyxNode* child : others)
                wrapper->AddChild(child);
            m_root->AddChild(wrapper);
        }
    }
    if (rootNamed.empty()) return;

    YgeAMatrix scaling;
    scaling.mData[0] = s;
    scaling.mData[5] = s;
    scaling.mData[10] = s;
    YFCurveFilterMatrixConverter converter;
    converter.SetResamplingPeriod(ResamplingPeriod());
    converter.SetGenerateLastKeyExactlyAtEndTime(true);
    converter.SetApplyUnroll(false);
    converter.SetResampleTranslation(false);
    converter.SetApplyConstantKeyReducer(true);
    converter.SetSourceMatrix(YFCurveFilterMatrixConverter::eInnerTransform, scaling);
    for (YRyxNode* node : rootNamed)
    {
        double product[16];
        std::copy(std::begin(YmIdentity), std::end(YmIdentity), product);
        // scaling first, then the node's global matrix
        YmAA(product, node->GetGlobalMatrix(YRyxNode::eSourceSet, false), scaling);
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
    if (exporter->Export(*m_scene, nullptr)) return HStatus::kSuccess;
    // The SDK's reason names the file and what went wrong.
    const std::string error = exporter->GetLastErrorString();
    if (m_log) *m_log += (error + "\n").c_str();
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
    return !m_selection || m_selection->hasItem(path);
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
        else if (path.hasFn(HFn::kClusterHandle))
            node = BuildNullGeometry(path, dagNode);
        else if (path.hasFn(HFn::kJoint))
        {
            joint = true;
            node = BuildJointGeometry(path, dagNode);
        }
        else if (path.hasFn(HFn::kBlendShape))
            continue;
        else if (path.hasFn(HFn::kLight))
            node = BuildLightGeometry(path, dagNode);
        else if (path.hasFn(HFn::kCamera))
        {
            if (!RyxSornUtility::IsCameraNameReserved(dagNode.name().asChar()))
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
                if (std::strcmp(dagNode.name().asChar(), "groundPlane_transform") != 0)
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
    node->SetVisibility(GetNodeVisibility(dagNode));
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
    if (path.hasFn(HFn::kLightWithoutAttribute)) return node;

    YRyxLight* light = m_manager.CreateYRyxLight();
    if (!light) return node;
    HFn::Type kind;
    if (path.hasFn(HFn::kPointLight))
        kind = HFn::kPointLight, light->SetLightType(YRyxLight::ePoint);
    else if (path.hasFn(HFn::kSpotLight))
        // the gobo file name stays empty: the node's name is no image
        kind = HFn::kSpotLight, light->SetLightType(YRyxLight::eSpot);
    else if (path.hasFn(HFn::kDirectionalLight))
        kind = HFn::kDirectionalLight, light->SetLightType(YRyxLight::eInfinite);
    else
    {
        light->SetLightType(YRyxLight::ePoint);
        node->SetNodeAttribute(light);
        node->SetVisibility(false);
        return node;
    }
    node->SetNodeAttribute(light);
    if (path.apiType() == HFn::kTransform && path.childCount() >= 1)
    {
        const HObject shape = path.child(0);
        HStatus status;
        if (kind == HFn::kPointLight)
        {
            HFnPointLight fn(shape, &status);
            if (status) node->SetVisibility(GetNodeVisibility(fn));
        }
        else if (kind == HFn::kSpotLight)
        {
            HFnSpotLight fn(shape, &status);
            if (status) node->SetVisibility(GetNodeVisibility(fn));
        }
        else
        {
            HFnDirectionalLight fn(shape, &status);
            if (status) node->SetVisibility(GetNodeVisibility(fn));
        }
    }
    return node;
}

namespace
{
// The full path from its first "|" to its second (excluded).
YString CameraKey(const HString& fullPath)
{
    YString key(fullPath.asChar());
    RyxSornUtility::GetStringBetweenToken(key, '|', '|');
    return key;
}
} // namespace

RyxSornNode* RyxSornExport::BuildCameraGeometry(const HDagPath& path, const HFnDagNode& dagNode)
{
    HStatus status;
    HFnCamera camera(path, &status);
    const YString key = CameraKey(camera.fullPathName());
    if (YSornExportCameraInfo* info = GetCameraInfo(key.ToChars()))
        info->mCameraObject = camera.object();
    else
    {
        auto* made = new YSornExportCameraInfo;
        made->mCameraObject = camera.object();
        m_cameraTable.Add(key.ToChars(), reinterpret_cast<uintptr_t>(made));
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
    const YString key = CameraKey(dagNode.fullPathName());
    if (GetCameraInfo(key.ToChars())) return nullptr;
    auto* made = new YSornExportCameraInfo;
    made->mLookAtObject = path.node();
    m_cameraTable.Add(key.ToChars(), reinterpret_cast<uintptr_t>(made));
    RyxSornNode* node = MakeNode(path, dagNode);
    if (node) AddToPathTable(path, node);
    return node;
}

void RyxSornExport::BuildHierarchy(HItDag::TraversalType type, HFn::Type filter)
{
    HStatus status;
    HItDag it(type, filter, &status);
    if (!status) return;
    for (; !it.isDone(); it.next())
    {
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
    // only the first parent of an instanced node counts
    const HFnDagNode parent = FirstParentOf(dagNode);
    RyxSornNode* found = m_pathTable.Find(parent.dagPath());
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
        if (status) AddUserProperties(transform, done);
    }
}

namespace
{
bool IsSkippedUserAttribute(const HString& name)
{
    const char* text = name.asChar();
    return std::strlen(text) >= 3 && text[0] == 'm' && text[1] == 'i' && std::isupper(static_cast<unsigned char>(text[2]));
}

bool IsTriple(const HObject& attribute)
{
    return attribute.apiType() == HFn::kTripleAttribute || attribute.apiType() == HFn::kTripleAttributeAlt;
}
} // namespace

int RyxSornExport::AddUserProperties(const HFnTransform& transform, RyxSornNode* node)
{
    HStatus status;
    const unsigned count = transform.attributeCount(&status);
    if (!status || !node->GetNodeAttribute()) return 0;
    for (unsigned i = 0; i < count; ++i)
    {
        const HObject attribute = transform.attribute(i);
        if (transform.attributeClass(attribute) != HFnDependencyNode::kLocalDynamicAttr) continue;
        const HFnAttribute fnAttribute(attribute);
        if (IsSkippedUserAttribute(fnAttribute.name()) || VSIsVantoryAttribute(fnAttribute.name())) continue;
        const HFnNumericAttribute numeric(attribute);
        const bool triple = IsTriple(attribute);
        YRyxUserProperty::EUserPropertyType type = YRyxUserProperty::eUnidentified;
        const int unit = numeric.unitType();
        if (triple)
            type = fnAttribute.isUsedAsColor() ? YRyxUserProperty::eColor : YRyxUserProperty::eVector;
        else if (attribute.apiType() == HFn::kNumericAttribute && !IsTriple(fnAttribute.parent()))
        {
            if (unit == HFnNumericData::kBoolean) type = YRyxUserProperty::eBool;
            else if (unit == HFnNumericData::kByte || unit == HFnNumericData::kChar || unit == HFnNumericData::kShort ||
                     unit == HFnNumericData::kInt)
                type = YRyxUserProperty::eInteger;
            else if (unit == HFnNumericData::kFloat || unit == HFnNumericData::kDouble)
                type = YRyxUserProperty::eReal;
        }
        if (type == YRyxUserProperty::eUnidentified) continue;

        const HString shortName = fnAttribute.shortName();
        HStatus plugStatus;
        const HPlug plug = transform.findPlug(shortName, &plugStatus);
        YRyxUserProperty* property = m_manager.CreateYRyxUserProperty(
            shortName.asChar(), YRyxUserProperty::GetPropertyTypeName(type), shortName.asChar());
        if (!property) continue;
        property->ModifyFlag(YRyxUserProperty::eUser | YRyxUserProperty::eAnimatable, true);
        node->AddProperty(property);

        if (triple)
        {
            if (unit != HFnNumericData::k3Float && unit != HFnNumericData::k3Double) continue;
            double v[3] = {0.0, 0.0, 0.0};
            bool read = plugStatus && !plug.isNull();
            for (unsigned j = 0; read && j < 3; ++j)
                read = bool(plug.child(j).getValue(v[j]));
            if (!read) numeric.getDefault(v[0], v[1], v[2]);
            property->SetDefaultValue(v[0], v[1], v[2]);
            continue;
        }
        const bool havePlug = plugStatus && !plug.isNull();
        if (type == YRyxUserProperty::eBool)
        {
            bool value = false;
            if (!havePlug || !plug.getValue(value)) numeric.getDefault(value);
            property->SetDefaultValue(value);
        }
        else if (type == YRyxUserProperty::eInteger)
        {
            int value = 0;
            if (unit == HFnNumericData::kByte || unit == HFnNumericData::kChar)
            {
                char c = 0;
                if (!havePlug || !plug.getValue(c)) numeric.getDefault(c);
                value = c;
            }
            else if (!havePlug || !plug.getValue(value))
                numeric.getDefault(value);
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
        // the hard limit where there is one (the value can never leave it), else the soft one, else
        // none: a new property's range is 0 to 100 until set
        double limit = 0.0;
        double minimum = -std::numeric_limits<double>::infinity();
        double maximum = std::numeric_limits<double>::infinity();
        if (numeric.hasMin() ? bool(numeric.getMin(limit)) : numeric.hasSoftMin() && numeric.getSoftMin(limit))
            minimum = limit;
        if (numeric.hasMax() ? bool(numeric.getMax(limit)) : numeric.hasSoftMax() && numeric.getSoftMax(limit))
            maximum = limit;
        property->SetLimits(minimum, maximum);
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
                ConvertSornCurve(transform, curves, false);
                if (!cameraWithTarget) AdjustTransform(node, transform, curves);
                if (isCamera)
                {
                    for (YFCurve* curve : {take->GetScaleX(), take->GetScaleY(), take->GetScaleZ()})
                        if (curve)
                        {
                            curve->Delete(YTime(INT64_MIN), YTime(INT64_MAX));
                            curve->SetValue(1.0f);
                        }
                    if (cameraWithTarget)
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

        if (isCamera)
            if (YRyxTakeNode* defaults = node->GetDefaultTakeNode())
                for (YFCurve* curve : {defaults->GetScaleX(), defaults->GetScaleY(), defaults->GetScaleZ()})
                    if (curve) curve->SetValue(1.0f);
        if (!cameraWithTarget)
            if (YRyxTakeNode* defaults = node->GetDefaultTakeNode())
                AdjustTransform(node, transform, defaults->GetYFCurveNode());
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
        {&limits->mRotationLimits, HFnTransform::kRotateMinX, kRadToDeg, &YRyxNodeLimits::SetRotationLimitActive},
        {&limits->mScalingLimits, HFnTransform::kScaleMinX, 1.0, &YRyxNodeLimits::SetScalingLimitActive},
    };
    for (const Channel& channel : channels)
    {
        bool any = false;
        for (int side = 0; side < 2; ++side) // minimum, then maximum
        {
            bool marked[3] = {false, false, false};
            double values[3] = {0.0, 0.0, 0.0};
            for (int axis = 0; axis < 3; ++axis)
            {
                const auto code = static_cast<HFnTransform::LimitType>(channel.firstCode + 2 * axis + side);
                if (!transform.isLimited(code)) continue;
                marked[axis] = true;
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
    const double values[9] = {t.x, t.y, t.z, r.x * kRadToDeg, r.y * kRadToDeg, r.z * kRadToDeg, s[0], s[1], s[2]};
    YFCurve* curves[9] = {take->GetTranslationX(), take->GetTranslationY(),   take->GetTranslationZ(),
                          take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ(),
                          take->GetScaleX(),        take->GetScaleY(),         take->GetScaleZ()};
    for (int i = 0; i < 9; ++i)
        if (curves[i]) curves[i]->SetValue(float(values[i]));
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
    if (!status) return false;
    SetFCurve(animCurve, curve, false, 1.0);
    if (curve.KeyGetCount() == 0) return false;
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
        HStatus status;
        const HFnAnimCurve animCurve(plug, &status);
        if (!status || animCurve.numKeys() == 0) return;
        YFCurve* curve = YFCurveCreate();
        if (!curve) return;
        SetFCurve(animCurve, *curve, false, 1.0);
        channel->FCurveSet(curve, true);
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
    const HMatrix m = transform.rotateOrientation(HSpace::kTransform).asMatrix() * HMatrix(fixed);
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

void RyxSornExport::ConvertSornCurve(const HFnTransform& transform, YFCurveNode* curveNode, bool resample)
{
    static const struct
    {
        const char* plug;
        const char* channel;
        const char* sub;
        double factor;
    } kChannels[9] = {
        {"translateX", "T", "X", 1.0},      {"translateY", "T", "Y", 1.0},      {"translateZ", "T", "Z", 1.0},
        {"scaleX", "S", "X", 1.0},          {"scaleY", "S", "Y", 1.0},          {"scaleZ", "S", "Z", 1.0},
        {"rotateX", "R", "X", kRadToDeg}, {"rotateY", "R", "Y", kRadToDeg}, {"rotateZ", "R", "Z", kRadToDeg},
    };
    for (const auto& row : kChannels)
        SetFCurve(transform, row.plug, curveNode, row.channel, row.sub, resample, row.factor);
}

void RyxSornExport::SetFCurve(const HFnTransform& transform, const char* plugName, YFCurveNode* curveNode,
                              const char* channel, const char* subChannel, bool resample, double factor)
{
    if (!curveNode) return;
    HStatus status;
    const HPlug plug = transform.findPlug(plugName, &status);
    if (!status) return;
    const HFnAnimCurve animCurve(plug, &status);
    if (!status) return;
    YFCurveNode* found = curveNode->FindRecursive(channel);
    if (found) found = found->FindRecursive(subChannel);
    if (!found || !found->FCurveGet()) return;
    SetFCurve(animCurve, *found->FCurveGet(), resample, factor);
}

void RyxSornExport::SetFCurve(const HFnAnimCurve& animCurve, YFCurve& curve, bool resample, double factor)
{
    const unsigned n = animCurve.numKeys();
    if (n == 0) return;
    const int curveType = animCurve.animCurveType();
    static const double kFlatThreshold[9] = {0.001, 0.001, 0.001, 0.001, 0.001, 0.001, 0.001, 0.001, 0.001};
    const double flatThreshold = curveType >= 0 && curveType < 9 ? kFlatThreshold[curveType] : 0.001;

    for (unsigned i = 0; !resample && i < n; ++i)
    {
        const int in = animCurve.inTangentType(i);
        resample = in == HFnAnimCurve::kTangentSlow || in == HFnAnimCurve::kTangentFast;
    }

    auto tangent = [&animCurve](unsigned index, bool inSide, double& x, double& y) {
        x = 0.0;
        y = 0.0;
        animCurve.getTangent(index, x, y, inSide);
        if (std::fabs(x) <= kTangentEpsilon) x = 1.0;
    };

    if (resample)
    {
        const YTime period = ResamplingPeriod();
        const YTime first = SecondsToYTime(KeySeconds(animCurve, 0));
        const YTime stop = SecondsToYTime(KeySeconds(animCurve, n - 1));
        const YTime start = (first / period) * period;
        if (stop.Get() <= start.Get()) return;
        const int64_t spans = (stop - start).Get() / period.Get();
        if (spans <= 0) return;
        // the key store is sized once; a span too long for it is cut there
        const int64_t capacity = std::min<int64_t>(spans + 2, int64_t(1) << 28);
        // Memory refused ends the export as any of its allocations does.
        if (!curve.KeyModifyBegin(int(capacity)))
        {
            curve.KeyModifyEnd(0);
            throw std::bad_alloc();
        }
        int written = 0;
        for (YTime t = start; t < stop + period && written < capacity; t = t + period)
        {
            const double value = animCurve.evaluate(HTime(t.GetSecondDouble(), HTime::kSeconds));
            curve.KeyGetPtr(written)->Set(t, float(value * factor), YFCURVE_INTERPOLATION_CUBIC,
                                          YFCURVE_TANGEANT_AUTO, 0.0f, 0.0f, 0, kOneThird, kOneThird, 0.0f, 0.0f);
            ++written;
        }
        curve.KeyModifyEnd(written);
    }
    else
    {
        const bool room = curve.KeyModifyBegin(int(n));
        curve.KeyModifyEnd(room ? int(n) : 0);
        if (!room) throw std::bad_alloc();
        curve.KeyModifyBegin();
        const bool weighted = animCurve.isWeighted();
        unsigned interpolation = 0;
        unsigned tangentMode = 0;
        for (unsigned i = 0; i < n; ++i)
        {
            const bool last = i + 1 == n;
            const double t = KeySeconds(animCurve, i);
            const double span = last ? 0.0 : KeySeconds(animCurve, i + 1) - t;
            double x, y;
            tangent(i, false, x, y);
            const double slope = y / x;
            const int outType = animCurve.outTangentType(i);
            const int nextOutType = animCurve.outTangentType(last ? i : i + 1);
            const double value = animCurve.value(i);
            double rightSlope = 0.0;
            bool setRightAuto = false, setLeftAuto = false;
            float rightAuto = 0.0f, leftAuto = 0.0f;
            switch (outType)
            {
            case HFnAnimCurve::kTangentGlobal:
                // the host's default: smooth, cubic with auto tangents, before any key set an
                // interpolation; after that the previous key's kind, and in auto mode auto values 0
                // (the slope in their place would read back as an auto value)
                if (interpolation == 0)
                {
                    interpolation = YFCURVE_INTERPOLATION_CUBIC;
                    tangentMode = YFCURVE_TANGEANT_AUTO;
                }
                rightSlope = slope;
                if (tangentMode == YFCURVE_TANGEANT_AUTO) setRightAuto = true, setLeftAuto = true;
                break;
            case HFnAnimCurve::kTangentSmooth:
                interpolation = YFCURVE_INTERPOLATION_CUBIC;
                tangentMode = YFCURVE_TANGEANT_AUTO;
                rightSlope = slope;
                setRightAuto = true, setLeftAuto = true;
                break;
            case HFnAnimCurve::kTangentFixed:
                interpolation = YFCURVE_INTERPOLATION_CUBIC;
                tangentMode = animCurve.tangentsLocked(i) ? YFCURVE_TANGEANT_USER : YFCURVE_TANGEANT_USER_BREAK;
                rightSlope = slope;
                break;
            case HFnAnimCurve::kTangentLinear:
                interpolation = nextOutType == HFnAnimCurve::kTangentLinear ? YFCURVE_INTERPOLATION_LINEAR
                                                                             : YFCURVE_INTERPOLATION_CUBIC;
                tangentMode = YFCURVE_TANGEANT_AUTO;
                rightSlope = slope;
                setRightAuto = true, rightAuto = 100.0f;
                break;
            case HFnAnimCurve::kTangentFlat:
                interpolation = YFCURVE_INTERPOLATION_CUBIC;
                tangentMode = YFCURVE_TANGEANT_USER;
                break;
            case HFnAnimCurve::kTangentStep:
                interpolation = YFCURVE_INTERPOLATION_CONSTANT;
                tangentMode = YFCURVE_TANGEANT_AUTO;
                setLeftAuto = true, leftAuto = 100.0f;
                break;
            case HFnAnimCurve::kTangentClamped:
            {
                const double next = last ? -value : animCurve.value(i + 1);
                interpolation = std::fabs(value - next) < flatThreshold ? YFCURVE_INTERPOLATION_LINEAR
                                                                         : YFCURVE_INTERPOLATION_CUBIC;
                tangentMode = YFCURVE_TANGEANT_USER;
                rightSlope = slope;
                break;
            }
            default: // slow, fast, plateau and any newer type
                interpolation = YFCURVE_INTERPOLATION_CUBIC;
                tangentMode = 0;
                break;
            }
            // every key of a weighted curve gets a right weight from its own out tangent
            const float rightWeight = last || span <= 0.0 ? 0.33f : float(x / (span * 3.0));
            double nextLeftSlope = 0.0;
            float nextLeftWeight = 0.33f;
            if (!last)
            {
                double nx, ny;
                tangent(i + 1, true, nx, ny);
                nextLeftSlope = ny / nx;
                if (span > 0.0) nextLeftWeight = float(nx / (span * 3.0));
            }
            curve.KeyGetPtr(int(i))->Set(SecondsToYTime(t), float(value * factor), interpolation, tangentMode,
                                         float(rightSlope * factor), float(nextLeftSlope * factor), 0, kOneThird,
                                         kOneThird, 0.0f, 0.0f);
            if (weighted)
            {
                curve.KeySetRightTangeantWeight(int(i), NearestWeightStep(rightWeight));
                if (!last) curve.KeySetLeftTangeantWeight(int(i + 1), NearestWeightStep(nextLeftWeight));
            }
            if (interpolation == YFCURVE_INTERPOLATION_CONSTANT) curve.KeySetConstantMode(int(i), 0);
            if (setRightAuto) curve.KeySetRightAuto(int(i), rightAuto);
            if (setLeftAuto) curve.KeySetLeftAuto(int(i), leftAuto);

            double ix, iy;
            tangent(i, true, ix, iy);
            switch (animCurve.inTangentType(i))
            {
            case HFnAnimCurve::kTangentFixed:
            case HFnAnimCurve::kTangentClamped: curve.KeySetLeftDerivative(int(i), float(factor * iy / ix)); break;
            case HFnAnimCurve::kTangentLinear: curve.KeySetLeftAuto(int(i), 100.0f); break;
            case HFnAnimCurve::kTangentFlat:
            case HFnAnimCurve::kTangentStep: curve.KeySetLeftDerivative(int(i), 0.0f); break;
            case HFnAnimCurve::kTangentSmooth: curve.KeySetLeftAuto(int(i), 0.0f); break;
            default: break;
            }
        }
        curve.KeyModifyEnd();
    }

    if (RyxSornUserParams::Instance()->GetBoolParam(YRyxUserParams::kExportApplyCstKeyRed))
    {
        YFCurveFilterConstantKeyReducer reducer;
        reducer.SetKeepFirstAndLastKeys(true);
        // the filter takes the option but may still drop the ends of a flat curve: put them back,
        // so the curve keeps its span and its values
        const int count = curve.KeyGetCount();
        if (count == 0) return;
        const YFCurveKey first = curve.KeyGet(0);
        const YFCurveKey last = curve.KeyGet(count - 1);
        reducer.Apply(curve);
        if (curve.KeyGetCount() == 0 || curve.KeyGetTime(0) != first.GetTime()) curve.KeyAdd(first.GetTime(), first);
        if (curve.KeyGetTime(curve.KeyGetCount() - 1) != last.GetTime()) curve.KeyAdd(last.GetTime(), last);
    }
}
