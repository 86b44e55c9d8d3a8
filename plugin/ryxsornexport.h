// RyxSornExport: the export object. It walks the host scene (or the active selection), builds an SDK
// scene of RyxSornNode nodes with their attributes, transforms, animation and user properties, and
// writes it through the SDK's exporter, keeping the run's log and showing its warnings and errors.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/ycharptrseta.h"
#include "foundation/yset.h"
#include "io/yryxpluginbase.h"
#include "plugin/QELExpImp.h"
#include "plugin/ryxsorncurvemap.h"
#include "plugin/ryxsornimageonverters.h"
#include "plugin/ryxsornsdkmanager.h"
#include "scene/yryxnode.h"
#include "scene/yryxobjectref.h"
#include "sornapi/hdagpath.h"
#include "sornapi/hfnanimcurve.h"
#include "sornapi/hfndependencynode.h"
#include "sornapi/hfnmesh.h"
#include "sornapi/hfntransform.h"
#include "sornapi/hobject.h"
#include "sornapi/hplug.h"
#include "sornapi/hselection.h"
#include "sornapi/hstatus.h"

namespace ryxsdk_600
{
class RyxLogFile;
class YRyxPose;
class YFCurve;
class YFCurveNode;
class YRyxGeometry;
class YRyxLayer;
class YRyxLink;
class YRyxMaterial;
class YRyxMesh;
class YRyxScene;
class YRyxTakeNode;
} // namespace ryxsdk_600
class RyxSornNode;

// What the camera and look-at builders share with the camera export, per camera or look-at group.
struct YSornExportCameraInfo
{
    HObject mLookAtObject;
    HObject mCameraObject;
};

// The host path -> node table: the first node entered for a path keeps it. Keyed by the path
// itself, whose hash and comparison cost nothing, so no entry holds or builds the path's text.
class RyxSornPathTable
{
public:
    void Add(const HDagPath& path, RyxSornNode* node);
    // Null when no node was entered for the path.
    RyxSornNode* Find(const HDagPath& path) const;
    // Drops the entries of these nodes (a node destroyed leaves no entry behind).
    void Remove(const std::unordered_set<RyxSornNode*>& nodes);
    int GetCount() const { return int(m_nodes.size()); }
    const std::unordered_map<HDagPath, RyxSornNode*>& Entries() const { return m_nodes; }

private:
    std::unordered_map<HDagPath, RyxSornNode*> m_nodes;
};

// A host "Default_Material" the export made for one geometry: the shader is deleted when this goes,
// on every way out. A deletion that runs out of memory hands the shader to left, which the export
// deletes again once its own memory is given back (and stops for memory meanwhile).
struct RyxSornDefaultShader
{
    HObject node;
    HObject* left = nullptr;
    explicit RyxSornDefaultShader(HObject& leftShader) : left(&leftShader) {}
    RyxSornDefaultShader(const RyxSornDefaultShader&) = delete;
    RyxSornDefaultShader& operator=(const RyxSornDefaultShader&) = delete;
    ~RyxSornDefaultShader();
};

// A value of the host's scene the export changes for the length of a shape's export (a smooth-facet
// operator's divisions): the plug, found before the change, and the value it had.
struct RyxSornHostValue
{
    HPlug plug;
    double value = 0.0;
    bool changed = false;
};

class RyxSornExport : public ryxsdk_600::YRyxPluginBase
{
public:
    RyxSornExport();
    ~RyxSornExport() override;

    // One export to that file; success when it was written. Called once per object.
    HStatus Export(const char* fileName);
    // The scope of the next Export: -1 as parameter kExportSelectionOnly says, 0 the whole scene, 1
    // the active selection.
    void SetScope(int scope) { m_scope = scope; }
    // Writes the scene as a binary version 6 file through the SDK exporter.
    HStatus WriteRyxFile(const char* fileName);
    // Failure (logged, and shown with parameter 57) when two nodes of the tree share a name.
    HStatus CheckDuplicateName(RyxSornNode* root);
    // Makes the take current on the node, made as a copy of the default take when missing.
    void SetCurrentTakeOnNode(RyxSornNode* node, const char* takeName);

    // --- scene walk and node builders ---
    HStatus BuildGeometry(HItDag::TraversalType type, HFn::Type filter);
    bool IsExportable(const HDagPath& path, const HFnDagNode& node);
    RyxSornNode* BuildNullGeometry(const HDagPath& path, const HFnDagNode& node);
    RyxSornNode* BuildJointGeometry(const HDagPath& path, const HFnDagNode& node);
    RyxSornNode* BuildLightGeometry(const HDagPath& path, const HFnDagNode& node);
    RyxSornNode* BuildCameraGeometry(const HDagPath& path, const HFnDagNode& node);
    RyxSornNode* BuildLookAtGeometry(const HDagPath& path, const HFnDagNode& node);
    void WriteNodeJoint(RyxSornNode* node);
    void BuildHierarchy(HItDag::TraversalType type, HFn::Type filter);
    void SetTheParent(const HFnDagNode& node, RyxSornNode* sornNode);
    // Recursive over the subtree, children first.
    void AddUserProperties(RyxSornNode* node);
    int AddUserProperties(const HFnTransform& transform, RyxSornNode* node);

    // --- transforms ---
    HStatus ExportTransform(RyxSornNode* node);
    void ExportPivots(RyxSornNode* node, ryxsdk_600::YRyxNode::EPivotSet set);
    void ExportLimits(RyxSornNode* node);
    void ExportRotationOrder(RyxSornNode* node);
    void ExportDefaultTransform(HFnTransform transform, ryxsdk_600::YRyxTakeNode* take);
    bool ExportAnimatedVisibility(RyxSornNode* node, ryxsdk_600::YFCurve& curve);
    // A visibility the host gives over the times from and to (seconds), shown where shownAt says so:
    // stepped where that changes, at the export's rate. The node is made visible (the curve holds
    // where it is not).
    bool ExportSampledVisibility(RyxSornNode* node, double from, double to, const std::function<bool(double)>& shownAt,
                                 ryxsdk_600::YFCurve& curve);
    HStatus ExportUserProperties(RyxSornNode* node, const HFnTransform& transform);
    void AdjustTransform(RyxSornNode* node, const HFnTransform& transform, ryxsdk_600::YFCurveNode* curveNode);
    bool GetNodeVisibility(const HFnDagNode& node);
    // A node hidden by its shape while its transform is shown and has children: noted as not carried.
    void NoteHiddenShape(RyxSornNode* node, const HFnTransform& transform);

    // --- curves ---
    // The kinds of channel the constant-key reduction knows, each with its own precision setting.
    enum class ChannelKind
    {
        eTranslation,
        eRotation,
        eScaling,
        eOther,
    };
    // The translation, rotation and scale channels into the curve node; without the rotation its
    // curves are not read.
    void ConvertSornCurve(const HFnTransform& transform, ryxsdk_600::YFCurveNode* curveNode, bool resample,
                          bool withoutRotation = false);
    void SetFCurve(const HFnTransform& transform, const char* plugName, ryxsdk_600::YFCurveNode* curveNode,
                   const char* channel, const char* subChannel, bool resample, double factor,
                   ChannelKind kind = ChannelKind::eOther);
    // With a map, values and slopes go through it in place of the factor. With parameter 16 the
    // curve's constant keys are reduced at the kind's precision.
    void SetFCurve(const HFnAnimCurve& animCurve, ryxsdk_600::YFCurve& curve, bool resample, double factor,
                   const RyxSornCurveMap* map = nullptr, ChannelKind kind = ChannelKind::eOther);
    // What the plug takes over time into the curve: its animation curve (SetFCurve), else, for a plug
    // fed by another (RyxSornUtility::LinkSourceOf), the values the host gives it, keyed at the
    // export's rate over the times its source moves, through the map or times the factor (nothing
    // when the source stands still: the caller's default holds). The link is noted as not carried;
    // with parameter 16 the constant keys are reduced at the kind's precision.
    void ExportPlugCurve(const HPlug& plug, ryxsdk_600::YFCurve& curve, double factor,
                         const RyxSornCurveMap* map = nullptr, ChannelKind kind = ChannelKind::eOther);
    // The times over which a plug fed from elsewhere (a curve, a driven key, another plug) changes;
    // false when nothing it reads moves. A driven key or a link is noted as not carried, and counts as
    // read.
    bool FedTimeSpan(const HPlug& plug, double& from, double& to);
    // A host curve read at the value of another plug, its driver (a driven key), rather than at the
    // time: false for a curve read at the time.
    static bool DriverOf(const HFnAnimCurve& animCurve, HPlug& driver);
    // The times over which the curve's value can change: its keys' times, or for a driven key those
    // of the time curves its driver reads through. False when nothing it reads through moves.
    static bool TimeSpanOf(const HFnAnimCurve& animCurve, double& first, double& last);
    // The curve's value as the host gives it at the time (seconds): a driven key at the value its
    // driver has then. The host's current time is put back.
    static double HostCurveValue(const HFnAnimCurve& animCurve, double seconds);
    // A plug by its node's full path and its attribute's long name ("|door.rotateY").
    static std::string PlugPathName(const HPlug& plug);
    // The plug the curve drives, so named; the curve's own name when it drives none.
    static std::string DrivenPlugName(const HFnAnimCurve& animCurve);
    // The plug's value as the host gives it at the time (seconds), through whatever feeds it. The
    // host's current time is put back.
    static double HostPlugValue(const HPlug& plug, double seconds);
    // The export's line on a driven key: what it drives, its driver and what comes back.
    void NoteDrivenKey(const HFnAnimCurve& animCurve, const HPlug& driver, bool moves);
    // The export's line on a plug fed by another one (the link lands on at, the plug or a compound
    // above it): what feeds it and what comes back. The link counts as read.
    void NoteLink(const HPlug& plug, const HPlug& at, const HPlug& source, bool moves);

    // The host curve's infinities as the curve's extrapolation (the curve's keys in place; sampled
    // when they are the host curve's samples); what the file cannot hold is noted as not carried.
    void ExportInfinities(const HFnAnimCurve& animCurve, ryxsdk_600::YFCurve& curve, bool sampled);

    // Removes the keys that hold the curve's value on flat stretches: the kind's precision, never
    // more than a ten-thousandth of the curve's range, so that its motion stays. With keepEnds the
    // first and last keys stay; without, a curve whose keys all hold one value keeps none.
    static void ReduceConstantKeys(ryxsdk_600::YFCurve& curve, ChannelKind kind, bool keepEnds = true);

    // --- steps of later parts of the export (ryxsornexportmesh.cpp, ryxsornexportrig.cpp) ---
    RyxSornNode* BuildMeshGeometry(const HDagPath& path, const HFnDagNode& node);
    // A transform whose shape (what, "mesh") cannot be read: the node goes as a null, keeping its
    // place, its transform and its children, and the export names it on the error output and among
    // what the file does not carry.
    RyxSornNode* UnreadShape(const HDagPath& path, const char* what);
    RyxSornNode* ExportGeometryNurb(const HDagPath& path, const HFnDagNode& node);
    void SetNodeGeometryMaterial(RyxSornNode* node);
    bool ExportLights(RyxSornNode* node);
    bool ExportCamera(RyxSornNode* node);
    void ExtractGlobalTransforms(RyxSornNode* node);
    void ExportRigidBinding(RyxSornNode* node);
    void ExportSmoothBinding();
    void ExportShape(RyxSornNode* node);
    void SplitMeshOnNormalPerPolyVertex(RyxSornNode* node);

    // --- state ---
    RyxSornSdkManager& GetSdkManager() { return m_manager; }
    ryxsdk_600::YRyxScene* GetScene() const { return m_scene; }
    RyxSornNode* GetRootNode() const { return m_root; }
    const RyxSornPathTable& GetPathTable() const { return m_pathTable; }
    YSornExportCameraInfo* GetCameraInfo(const char* key) const;
    // The camera table's key of a camera's (its transform's) or a look-at group's path: the full path
    // of the look-at group the camera stands in, else the path's own, so that cameras under one
    // top-level node keep their own records.
    static std::string CameraKeyOf(const HDagPath& path);
    double GetLimbNodeSize() const { return m_limbNodeSize; }
    // The nodes the blend-shape step found as shape targets; removed before writing.
    ryxsdk_600::YArrayTemplate<RyxSornNode*>& GetTargetShapes() { return m_targetShapes; }
    // Destroys the listed target shapes with their subtrees, last first, and drops them from the
    // path table.
    void RemoveTargetShapes();

    // --- meshes, NURBS surfaces, materials, textures and vertex colours (ryxsornexportmesh.cpp,
    // ryxsornexportmaterial.cpp) ---
    // What one shader brings to a geometry: the layers and texture keys (layer * 1024 + index, -1
    // for none) it uses, how often each key was met, and its material's index in layer 0.
    struct YLayerMapping
    {
        int mDefaultTextureMapping = 4;
        int mAlternativeTextureMapping = 4;
        int mMaterialMapping = 4;
        int mPolygonCount = 0;
        HObject mShader;
        int mHoldsData = 0;
        std::vector<int> mLayers;
        std::vector<int> mKeys;
        std::vector<int> mUseCounts;
        std::vector<HObject> mTextureObjects;
        int mMaterialIndex = -1;

        void AddData(int layer, int textureIndex, const HObject& texture);
    };
    // The shape, undeformed shape and input geometry of a host path: a transform's shape of the kind,
    // wherever it stands among its children (its place in childIndex). A skin or cluster deformer's
    // input stands for the shape,
    // and a smooth-facet operator's divisions are set to 0 until restore is put back.
    // wrapShown keeps the wrap warning's dialog to once per export. True when a shape was found.
    bool GetExportShape(ryxsdk_600::RyxLogFile* log, const HDagPath& path, const HFnDagNode& node,
                               HStatus& status, HFn::Type kind, unsigned& childIndex, HObject& shape,
                               HObject& undeformedShape, HObject& inputGeometry, RyxSornHostValue& restore, int* wrapShown);
    void WriteNodeMesh(const HFnMesh& finalMesh, RyxSornNode* node, const HObject& undeformedShape,
                       const HObject& inputGeometry);
    HObject FindShadingGroup(const HDagPath& path);
    HObject FindShader(const HObject& shadingGroup);
    // The host Phong "Default_Material" that stands in for a geometry without a shader, made for its
    // geometry only (made deletes it again); null when the host refuses it.
    HObject CreateDefaultShader(RyxSornDefaultShader& made);
    // True when shader is a phong with made's values, none of them driven.
    static bool SameAsDefaultShader(const HObject& shader, const HObject& made);
    // The first material of each name in layer 0 of one geometry, for the many lookups of a mesh's
    // shading groups: entries appended since the last lookup join it; an answer no longer true
    // (an entry emptied or replaced) sends the lookup to the search.
    struct LayerMaterialNames
    {
        std::unordered_map<std::string, int> first;
        int indexed = 0;
    };
    // The geometry's layer 0 material of that name, else the manager's, else a new one made from
    // the shader; names, when given, stands for the search of layer 0.
    int DefineMaterial(const char* name, const HObject& shader, ryxsdk_600::YRyxGeometry* geometry,
                       LayerMaterialNames* names = nullptr);
    bool DefineTextures(const HObject& shader, RyxSornNode* node, YLayerMapping& record);
    bool SetTexture(RyxSornNode* node, const HObject& texture, YLayerMapping& record, int connection, int layer,
                    float alpha, int alphaSource);
    bool SetLayeredTexture(RyxSornNode* node, const HObject& layered, YLayerMapping& record);
    // What a texture object of the file holds of one use of a host texture: its file, alpha, blend
    // mode (-1 left as made) and placement on the geometry.
    struct TextureUse
    {
        std::string fileName;
        int alphaSource = 0;
        double alpha = 1.0;
        int blendMode = -1;
        double scale[2] = {1.0, 1.0};
        double translation[2] = {0.0, 0.0};
        double rotation = 0.0;
        bool swapUV = false;
        // NaN equals NaN: a use equals itself
        bool operator==(const TextureUse& other) const;
    };
    // The texture object of the host texture whose use is this one; made (named after the host
    // texture, and noted when it is not the first) when no earlier use agrees. Null when none can
    // be made.
    ryxsdk_600::YRyxTexture* TextureOfUse(const HObject& texture, const std::string& name, const TextureUse& use);
    void FillLayerData(const YLayerMapping& record, ryxsdk_600::YRyxGeometry* geometry, bool textured);
    bool SetVertexColors(ryxsdk_600::YRyxMesh* mesh, const HFnMesh& finalMesh);
    // Shaders assigned to nothing and textures that feed no assigned shader, which the file cannot
    // hold without a geometry, noted as not carried (of a selection, only those selected).
    void NoteUnattachedShading();
    // The geometry's layer of that index, made with the layers before it when missing.
    static ryxsdk_600::YRyxLayer* MakeLayer(ryxsdk_600::YRyxGeometry* geometry, int index);
    // Something of the host scene the file cannot carry, one line saying what and what comes back
    // in its place; the lines are logged, and shown with parameter 57, once at the end of the run.
    // A line already noted is not noted again.
    void NotCarried(const std::string& line);
    // The same, for a line that names a host node the file does not carry.
    void NotCarried(const std::string& line, const HObject& node);
    // A host node the file carries beside the path table's nodes and those read for their values
    // (a deformer with the sets it fills, a bind pose, a blend shape, a layered texture, a target).
    void NoteCarried(const HObject& node) { m_carriedNodes.insert(node.serial()); }
    // A deformer the file carries, with the sets that hold its members.
    void NoteDeformerCarried(const HObject& deformer);
    // Every node of the scene (of a selection, only those selected) that the file does not carry and
    // no other line names, noted as not carried.
    void NoteUncarriedNodes();

    // --- animation of shaders, and what the file cannot carry (ryxsornexportanim.cpp) ---
    // The shader's animated colours, transparency and cosine power into the material's "Take 001".
    void ExportMaterialCurves(ryxsdk_600::YRyxMaterial* material, const HObject& shader);
    // Every animated plug of an exported node whose curve was not read, noted as not carried.
    void NoteUncarriedAnimation();
    // A host node read by the export (a shader, a texture, a placement): its animated plugs are
    // checked too.
    void NoteExportedNode(const HObject& node) { m_exportedNodes.emplace(node.serial(), node); }
    // Every link into a plug of an exported node (a value, a texture, a message from another node)
    // that the export did not read, noted as not carried; curves are NoteUncarriedAnimation's.
    void NoteUncarriedLinks();

private:
    // A warning or error: log lines always, a one-button dialog with parameter 57. Log lines are
    // the title, ": " and the first line, then each further line.
    void Report(const char* title, const std::vector<std::string>& logLines, const std::string& dialogMessage);
    void WarnMaterialNamespaces();
    // Names, in the warning of what the file does not carry, each node and texture the name clash
    // pass writes under another name than the host's.
    void NoteRenamedForFile();
    void WarnSharedRootNamespaces();
    void ReportNotCarried();
    // The writer's message of a write that succeeded, one warning of the export.
    void ReportWriterMessage(const std::string& said);
    // Stops the export for memory when a default shader it made could not be deleted, or a host
    // value it changed could not be put back.
    void StopIfHostLeftChanged() const;
    // Says that the file was written but memory ran out for some of what the export reports.
    static void WarnReportLost(const std::string& fileName);
    // A warning of a head and lines: every line in the log, the first lines in the dialog.
    void ReportList(const std::string& head, const std::vector<std::string>& lines);
    // The scene's distance and angle units, which the file does not keep, noted as not carried.
    void NoteSceneUnits();
    void AdjustRoot();
    void DescribeTakes();
    void EndRun();
    // Every path, or with a selection its paths (a selected look-at group's with it, a transform
    // whose shape is selected).
    bool InSelection(const HDagPath& path) const;
    void AddToPathTable(const HDagPath& path, RyxSornNode* node);
    // A node whose host parent the file does not hold stands at the file's top: its translation,
    // rotation and scaling become those of its place in the world (sampled at the export's rate where
    // it or a node above it moves), and the export says so.
    void KeepWorldPlace(RyxSornNode* node, const HDagPath& path, const HFnTransform& transform);
    // Such a node shows where the host shows it: hidden where a node above it is (its visibility
    // sampled at the export's rate where one of them is keyed), and the export says so.
    void KeepWorldVisibility(RyxSornNode* node, const HDagPath& path);
    // The transform export of one node, without its children.
    void ExportNodeTransform(RyxSornNode* node);
    // Made through the manager with the host node's name and the path.
    RyxSornNode* MakeNode(const HDagPath& path, const HFnDagNode& node);
    // The period of the export's resampling rate; a rate that is not a finite positive number
    // counts as 30 frames per second.
    static ryxsdk_600::YTime ResamplingPeriod();
    // The sample of that period at or before the time (before 0 too): the first a span from the
    // time is sampled at.
    static ryxsdk_600::YTime SampleStart(ryxsdk_600::YTime time);
    // Cubic auto keys at the export's rate from the rate's step at or before first to the first at or
    // after last (seconds), each the value given for its time (seconds); the span is cut at 2^28
    // keys. False, the curve untouched, when the span holds no step. Memory refused ends the export
    // (std::bad_alloc).
    static bool SampleKeys(ryxsdk_600::YFCurve& curve, double first, double last,
                           const std::function<double(double)>& valueAt);

    RyxSornSdkManager m_manager;
    ryxsdk_600::YRyxScene* m_scene = nullptr;
    RyxSornNode* m_root = nullptr;
    RyxSornPathTable m_pathTable;
    ryxsdk_600::YCharPtrSet m_cameraTable;
    ryxsdk_600::YCharPtrSet m_bindPoseConflicts;
    // The cluster links made by the rigid binding pass, in order, with their deformer and shape: put
    // in the order of the shape's deformer chain once the pass is done.
    struct ClusterLink
    {
        ryxsdk_600::YRyxGeometry* geometry;
        ryxsdk_600::YRyxLink* link;
        HObject deformer;
        HObject shape;
    };
    std::vector<ClusterLink> m_clusterLinks;
    void OrderClusterLinks();
    ryxsdk_600::YSet m_promptedNodes;
    int m_bindPoseAbort = 0;
    int m_wrapWarningShown = 0;
    // Memory ran out for a report after the file was written.
    bool m_reportLost = false;
    // A default shader whose deletion ran out of memory (deleted when the export ends).
    HObject m_shaderLeft;
    // Host values whose putting back ran out of memory (put back when the export ends).
    RyxSornHostValue m_hostValuesLeft[2];
    HSelectionList* m_selection = nullptr;
    int m_scope = -1;
    ryxsdk_600::RyxLogFile* m_log = nullptr;
    // The log Export made (m_log points to it), written when the export ends.
    std::unique_ptr<ryxsdk_600::RyxLogFile> m_ownLog;
    ryxsdk_600::YArrayTemplate<RyxSornNode*> m_targetShapes;
    double m_limbNodeSize = 100.0;
    std::vector<std::string> m_notCarried;
    std::unordered_set<std::string> m_notCarriedSeen;
    // The host curves converted and the host nodes read beside the path table's, by host serial
    // number.
    std::unordered_set<std::uint64_t> m_curvesRead;
    std::unordered_map<std::uint64_t, HObject> m_exportedNodes;
    // The nodes noted as carried, and those a line of what is not carried names already.
    std::unordered_set<std::uint64_t> m_carriedNodes;
    std::unordered_set<std::uint64_t> m_namedNodes;
    // The stand-in shaders made for geometry without one that the file calls "Default_Material"
    // though the host named them otherwise: beside an identical shader of that name.
    std::unordered_set<std::uint64_t> m_defaultShaders;
    // The texture objects made for each host texture (by serial), with the use each holds.
    std::unordered_map<std::uint64_t,
                       std::vector<std::pair<TextureUse, ryxsdk_600::YRyxObjectRef<ryxsdk_600::YRyxTexture>>>>
        m_texturesOfHost;
    // The plugs whose incoming link the export read (their values, a texture, a placement), by
    // PlugKey.
    std::unordered_set<std::string> m_linksRead;
    // The nodes the export read: every path's node, its transform and its shapes, and those noted.
    std::unordered_map<std::uint64_t, HObject> ExportedHostNodes() const;

public:
    // A plug's identity among the links read: its node's serial and its full attribute path.
    static std::string PlugKey(const HPlug& plug);
    // The link into this plug counts as read (the file keeps what it brings).
    void NoteLinkRead(const HPlug& plug) { m_linksRead.insert(PlugKey(plug)); }

private:

    // --- lights and cameras, global transforms and bind poses, binding and blend shapes
    // (ryxsornexportrig.cpp) ---
public:
    void ExportLightAttributesDefaults(const HDagPath& path, RyxSornNode* node);
    bool ExportLightAttributesCurves(RyxSornNode* node);
    void ExportCameraAttributesDefaults(RyxSornNode* node, YSornExportCameraInfo* info);
    void ExportCameraCurvesDefaults(RyxSornNode* node, YSornExportCameraInfo* info);
    bool ExportCameraCurves(RyxSornNode* node, YSornExportCameraInfo* info);
    // The host's bind matrix of the link node (else the one known, else, on a fallback, its current
    // global matrix) into matrix; with a pose, entries for the node and its ancestors; the nodes
    // entered go into nodes.
    void GetLinkBindMatrix(RyxSornNode* node, ryxsdk_600::YRyxMatrix& matrix, ryxsdk_600::YRyxPose* pose,
                           ryxsdk_600::YSet* nodes, const ryxsdk_600::YRyxMatrix* known = nullptr);
    // Asks (or, without dialogs, logs) whether the current transform may stand in for a missing bind
    // matrix; the answer Yes clears abort.
    void PromptForFallbackMatrix(const HDagPath& path, int& abort, ryxsdk_600::RyxLogFile* log);
    // The node of root's subtree bound to that path or to its transform (the path is one of the
    // node's host children); null when none.
    RyxSornNode* GetNodeWithThisChildren(RyxSornNode* root, const HDagPath& path);
    // GetRyxNodeFromDagPath through the path map while the binding and shape steps run.
    RyxSornNode* GetNodeOfPath(RyxSornNode* root, const HDagPath& path);
    void ExportRigidBinding(const HDagPath& ownerPath, RyxSornNode* owner, const HObject& deformer,
                            ryxsdk_600::YRyxPose* pose);
    // With the matrices of the host's bind pose the skin is bound with (by member node), the pose
    // holds that pose's members and the skin adds no entry of its geometry or the influences'
    // ancestors; an influence's bind matrix is its member's.
    // With a pose hint, each link names the host pose the skin is bound with, which the file's poses
    // alone do not tell when several hold its influences and none its geometry.
    void ExportSmoothBinding(const HObject& skinCluster, int number, int count, ryxsdk_600::YRyxPose* pose,
                             const std::unordered_map<std::uint64_t, ryxsdk_600::YRyxMatrix>* hostMatrices = nullptr,
                             const char* poseHint = nullptr);
    void SetShapeOnModels(const HDagPath& path, RyxSornNode* node);
    // Builds the host-path maps of the tree under the root (answers equal to the tree searches; a
    // node destroyed since gives null); ClearPathMaps goes back to the searches. The binding and
    // shape steps build and clear them.
    void BuildPathMaps();
    void ClearPathMaps();
    ryxsdk_600::YCharPtrSet& GetBindPoseConflicts() { return m_bindPoseConflicts; }
    int& GetBindPoseAbort() { return m_bindPoseAbort; }
    // Lets a test call the steps with a log of its own; the export sets it per run.
    void SetLog(ryxsdk_600::RyxLogFile* log) { m_log = log; }

private:
    // Entries read null once their node is destroyed.
    using PathMap = std::unordered_map<HDagPath, ryxsdk_600::YRyxObjectRef<RyxSornNode>>;
    void ReportBindPoseConflicts();
    // A pose with entries and no abort goes to the scene; any other is destroyed.
    // True when the pose was kept.
    bool KeepOrDropPose(ryxsdk_600::YRyxPose* pose);
    void ExportRigidBindingOfNode(RyxSornNode* node);
    static void ExtractGlobalTransform(RyxSornNode* node);

    bool m_pathMapsBuilt = false;
    PathMap m_nodeOfPath;  // a node's own host path
    PathMap m_ownerOfPath; // a node's host path and the paths of its host children
};

