// RyxSornImport: the object through which one import command reads one RYX file into the host. It
// owns its SDK manager (import mode), the importer of the file it opened and, during Import, the
// scene the file was read into and the import log. Import runs the passes in a fixed order; the
// pivot and world-transform preparation lives in ryxsornimportpivot.cpp, the passes that build
// host nodes (ryxsornimportgeometry.cpp, ryxsornimportmesh.cpp, ryxsornimportcamera.cpp),
// materials (ryxsornimportmaterial.cpp), animation (ryxsornimportanim.cpp) and deformers
// (ryxsornimportbinding.cpp) in units of their own.
#pragma once

#include "foundation/yarrayul.h"
#include "foundation/ycharptrseta.h"
#include "foundation/ymathutils.h"
#include "foundation/yryxmatrix.h"
#include "foundation/ystringa.h"
#include "foundation/ytime.h"
#include "io/yryxpluginbase.h"
#include "plugin/ryxsornbuild.h"
#include "plugin/ryxsorncurvemap.h"
#include "plugin/ryxsornsdkmanager.h"
#include "sornapi/hfnanimcurve.h"
#include "sornapi/hfnmesh.h"
#include "sornapi/hfntransform.h"
#include "sornapi/harglist.h"
#include "sornapi/hfnnurbssurface.h"
#include "sornapi/hfntransform.h"
#include "sornapi/hmath.h"
#include "sornapi/hplug.h"
#include "sornapi/hstatus.h"
#include "sornapi/hstring.h"

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <string>
#include <vector>

namespace ryxsdk_600
{
class RyxLogFile;
class YFCurve;
class YRyxLink;
class YRyxSdkManager;
class YRyxImporter;
class YRyxNurb;
class YRyxPose;
class YRyxScene;
class YRyxUserProperty;
class YRyxVector4;
class YRyxGeometry;
class YRyxMesh;
class YRyxTexture;
} // namespace ryxsdk_600

class RyxSornNode;
struct RyxSornBindPoseRecord;

class RyxSornImport : public ryxsdk_600::YRyxPluginImportBase
{
public:
    // Opens no file.
    RyxSornImport();
    // Closes the project; the manager goes with everything it made.
    ~RyxSornImport() override;
    RyxSornImport(const RyxSornImport&) = delete;
    RyxSornImport& operator=(const RyxSornImport&) = delete;

    // --- the import base's customisation (ryxsornimportpivot.cpp) ---
    // A root child named after a motion file's reference node ("BVH:reference", ...) is renamed to
    // the root pattern and taken as a helper root.
    bool IsAlternativeRyxRootNode(ryxsdk_600::YRyxNode* node) override;
    // The base's answer; false for a node bound to an existing host node.
    bool NeedRyxRoot(ryxsdk_600::YRyxNode* node) override;
    // Import master scale on the diagonal, turned +90 degrees about X in a Z-up host.
    void ComputeWorldTransform(YgeAMatrix& world) override;
    // The base's operation; a world transform that is not the identity is kept for
    // PropagateWorldTransformToChildrenOf.
    void CustomApplyWorldTransform(ryxsdk_600::YRyxNode* node, YgeAMatrix& world,
                                   bool worldIsIdentity) override;

    // Closes what was open, then makes an importer and initialises it with the file; the status
    // code 7 (not found) when that fails, success otherwise.
    HStatus OpenProject(const HString& fileName);
    // Destroys the importer and the scene, if any; always succeeds.
    HStatus CloseProject();
    // The take made current after the read.
    void SetTakeName(const char* name);
    const ryxsdk_600::YString& GetTakeName() const { return m_takeName; }
    // The argument after "-f"; failure when there is none.
    static HStatus parseArgs(const HArgList& args, HString& fileName);

    // Reads the opened file into a new SDK scene and builds or updates the host scene from it in
    // the import mode of the parameters. Failure when the file does not load: the reason goes to
    // the log ("ryxsornlog.txt" in the master directory) and, with kImportShowUI, to an
    // "RYX import Error" dialog; the host scene is left as it was. The scene is destroyed on
    // every way out.
    HStatus Import();
    // What the last Import gives the command as its result: "Success", or, when a part of the file
    // did not come in (or nothing did), what and where the log names it.
    const std::string& ResultText() const { return m_result; }

    // The node set: every node below the root by full name, reserved cameras and look-at targets
    // left out.
    void FillVantoryNodeArray(ryxsdk_600::YRyxNode* root);
    void AddVantoryNodeArray(ryxsdk_600::YRyxNode* node);
    const ryxsdk_600::YCharPtrSet& GetVantoryNodeSet() const { return m_nodeSet; }
    // Reports the blend-shape failure list (log, and a dialog with kImportShowUI); nothing when empty.
    void DisplayBlendShapeImportWarningDialog();
    // Major at most 5, minor at most 7, and some node below the root with pivot set 0 not in use.
    static bool IsOldVersion(ryxsdk_600::YRyxNode* root, ryxsdk_600::YRyxImporter* importer);
    static bool IsOldVersion(ryxsdk_600::YRyxNode* node);

    // --- pivots and the world transform (ryxsornimportpivot.cpp); recursive unless said ---
    void EnablePivotUse(ryxsdk_600::YRyxNode* node);
    void RemoveRotationPivot(ryxsdk_600::YRyxNode* node);
    // Only on nodes not bound to an existing host node.
    void RemoveRotationPivotOnNotPresentNode(ryxsdk_600::YRyxNode* node);
    // Reports keys on the rotation of "__Pre_" and on any transform channel of "__Post_" nodes.
    void ValidatePreAndPostJoints(ryxsdk_600::YRyxNode* node);
    // Fits pivot set 1 (what the host gets) from set 0 (the file's).
    void SetSornPivotsRecursive(ryxsdk_600::YRyxNode* node);
    // Warns about animated non-uniform scale over children that inherit RrSs; always success.
    HStatus CheckBadScale(ryxsdk_600::YRyxNode* node);
    // Merges the per-polygon-vertex normals' split points of meshes whose polygon vertices use no
    // control point twice.
    void MergeMeshOnNormalPerPolyVertex(ryxsdk_600::YRyxNode* node);
    // Carries the kept world transform into the node's children (not recursive); a child merged
    // into a host node keeps its place there, and the log says so.
    void PropagateWorldTransformToChildrenOf(ryxsdk_600::YRyxNode* node);
    // A helper root of the file whose children all merged into host nodes would stand empty in the
    // scene: it is left out (the log says so, and what its placement was).
    void LeaveOutMergedHelperRoots();
    bool IsLeftOutHelperRoot(ryxsdk_600::YRyxNode* node) const { return m_leftOutHelperRoots.count(node) != 0; }
    // Null while no world transform other than the identity was applied.
    const YgeAMatrix* GetWorldTransform() const { return m_worldTransform.get(); }

    // --- the passes, each in its own unit ---
    void ImportGeometry();
    void BuildMaterialInformation(RyxSornNode* node);
    HStatus ImportAnimation(RyxSornNode* node);
    void BuildClusterInformation(RyxSornNode* node);

    // A resampling rate fit for a loop: finite and above 0. Otherwise one log line naming the
    // parameter, and the global time mode's frame rate in its place.
    double CheckedSamplingRate(bool import);
    // One period of the import's checked rate; a rate too fine for one tick is replaced by the frame
    // rate, with a log line.
    ryxsdk_600::YTime ImportSamplingPeriod();

    // Read-only: the importer and the scene are destroyed through this object alone.
    const RyxSornSdkManager& GetSdkManager() const { return m_manager; }
    RyxSornSdkManager& GetSdkManager() { return m_manager; }
    // Null until a project is opened.
    ryxsdk_600::YRyxImporter* GetImporter() const { return m_importer; }
    // The scene of the running import; null outside Import.
    ryxsdk_600::YRyxScene* GetScene() const { return m_scene; }
    ryxsdk_600::YRyxNode* GetRootNode() const { return m_root; }
    // The running import's log; null outside Import.
    ryxsdk_600::RyxLogFile* GetLog() const { return m_log.get(); }
    // Adds a line to the running import's log; nothing outside Import.
    void Log(const char* line);
    // The log lines, then, with the show flag, a dialog of that title with the single button "Ok".
    void Report(const char* title, const std::vector<std::string>& logLines, const std::string& message,
                bool show);

    const ryxsdk_600::YTime& GetCurrentTime() const { return m_currentTime; }
    bool IsOldFile() const { return m_oldFile; }
    int mLockedAttributeAnswer = 1;
    int mLimitEditor = 0;
    // The material pass's shaders, the material's name in the file (FileName) -> shader in the order
    // made (the first one made for a name wins), kept for the import object's life.
    std::vector<std::pair<std::string, HObject>> mMaterialShaderList;
    std::unordered_map<std::string, std::size_t> mMaterialShaderIndex;
    // Nodes whose blend-shape animation failed.
    std::vector<RyxSornNode*> mBlendShapeFailures;
    // Host calls that failed and lost part of the file (geometry, UVs, shading, textures, user
    // attributes): what was lost, where, and the host's reason, one line each, in the order met.
    std::vector<std::string> mHostFailures;
    // Prints the host's error and the message (as DebugCheckStatus does) and, when the status is a
    // failure, notes the line with the host's reason; false then.
    bool CheckHostCall(const HStatus& status, const std::string& what, const char* message = nullptr);
    // Notes the line with the reason, printing nothing.
    void NoteHostFailure(const std::string& what, const std::string& reason);
    // What the file holds and the scene has no place for, one line each, in the order met; a line
    // noted twice is kept once.
    std::vector<std::string> mNotCarried;
    void NoteNotCarried(const std::string& line);
    // Reports the noted lines with the file's name, then forgets them.
    void ReportNotCarried();
    // The lines in the log under the head, and with kImportShowUI, the first of them in a dialog of
    // that title; nothing when there are none.
    void ReportLines(const char* title, const std::string& head, const std::vector<std::string>& lines);
    // Reports the noted lines with the file's name, then forgets them.
    void ReportHostFailures();
    // What the reader said of the file it read (a link it could not tell apart, the file read in
    // place of the one named).
    void ReportReaderMessage();
    // Names in the log each node the host holds under another name than the file's (a name the host
    // refuses, or one a node beside it bears already).
    void ReportRenamedNodes();
    // Logs an object of the file (what: "Material", "Texture", ...) the host holds under another
    // name, both names quoted; nothing when they are the same.
    void LogRenamed(const std::string& what, const std::string& file, const std::string& host);
    // An object's name as the file gives it (its initial name, kept when the name clash pass gave it
    // the host's form), without its kind's prefix.
    static std::string FileName(const ryxsdk_600::YRyxObject& object);
    // In an exclusive merge, names each node of the file that no node of the scene stands for;
    // true when no node of the file has one.
    bool ReportUnmatchedNodes();
    std::string m_result = "Success";
    // The host bind pose made for each bind pose of the file; a skin built for a geometry of the pose
    // is connected to it.
    std::unordered_map<const ryxsdk_600::YRyxPose*, HObject> mHostBindPoses;
    // The node of the file a blend shape's target name names: the first of the node set with that
    // initial name (no default prefix) whose geometry is of the base's kind and point count, has a
    // host node and is not the base; null when none. The names are indexed on the first call.
    RyxSornNode* FileTargetNode(const std::string& name, RyxSornNode* base);
    std::unordered_map<std::string, std::vector<RyxSornNode*>> mNodesByInitialName;
    bool mNodesByInitialNameBuilt = false;

    // --- the animation pass (ryxsornimportanim.cpp) ---
    // Curve transfer: the node form finds the attribute's plug (its status in status); the plug form
    // decides on driven plugs, existing curves and locks; the curve form copies the keys into an
    // attached host curve, values and slopes divided by a: tangents go per second in the curve's
    // internal unit, as the export reads them, so the slope divisor b has nothing to convert.
    HStatus SetSornCurve(const HFnDependencyNode& node, const char* attribute, ryxsdk_600::YFCurve* curve,
                         HFnAnimCurve::AnimCurveType type, double a, double b, HStatus& status);
    HStatus SetSornCurve(HPlug& plug, ryxsdk_600::YFCurve* curve, HFnAnimCurve::AnimCurveType type, double a,
                         double b);
    HStatus SetSornCurve(HFnAnimCurve& animCurve, ryxsdk_600::YFCurve* curve, double a, double b,
                         const HStatus& status);
    // The plug that feeds a curve's input (a driven key's driver), "" for a curve of time.
    static std::string DriverOf(const HFnAnimCurve& curve);
    // The curve form's steps: the curve's extrapolation as the host curve's infinities (the curve's
    // keys, or its samples when spanKept is false, already in place), and the sides of keys that
    // the host would draw otherwise given as fixed tangents of the curve's slopes; what the host
    // cannot hold is logged with the plug's name.
    void SetSornInfinities(HFnAnimCurve& animCurve, ryxsdk_600::YFCurve* curve, const std::string& name,
                           bool spanKept);
    void FixSornSides(HFnAnimCurve& animCurve, ryxsdk_600::YFCurve* curve,
                      const std::vector<unsigned>& hostKeys, double a);
    // The plug form, then the host keys' values and fixed slopes through the map, in double
    // precision (a driven plug is left alone).
    HStatus SetSornCurve(HPlug& plug, ryxsdk_600::YFCurve* curve, HFnAnimCurve::AnimCurveType type,
                         const RyxSornCurveMap& map);
    // The three curves' values at the import's current host time.
    void SetTransformVector(double values[3], ryxsdk_600::YFCurve* x, ryxsdk_600::YFCurve* y,
                            ryxsdk_600::YFCurve* z);
    HStatus ImportTransformAnimation(RyxSornNode* node);
    HStatus ImportTransformAnimation(HFnTransform& transform, RyxSornNode* node);
    void ImportPivots(HFnTransform& transform, RyxSornNode* node);
    void ImportLimits(HFnTransform& transform, RyxSornNode* node);
    void ImportRotationOrder(HFnTransform& transform, RyxSornNode* node);
    // The status of finding the "visibility" plug.
    HStatus ImportAnimationVisibility(RyxSornNode* node);
    HStatus ImportAnimationLight(RyxSornNode* node);
    // Failure when the node's host path is not a camera.
    HStatus ImportAnimationCamera(RyxSornNode* node);
    // The curves of each material's take on the shader made for it: colours, opacity as the
    // transparency of all three channels, shininess as the cosine power.
    void ImportMaterialAnimation();
    void SetCurrentTime(const ryxsdk_600::YTime& time) { m_currentTime = time; }
    void SetOldFile(bool oldFile) { m_oldFile = oldFile; }
    // A log for passes run outside Import (tests); Import opens its own.
    void OpenPassLog();
    // Writes the log of the import and closes it (RyxSornWriteLog: what it cannot take is shown).
    void CloseLog();
    // 60 runs the attribute-editor guard around the first limited node's commands; the build's own
    // version unless a test sets it.
    int mHostVersion = RyxSornBuild::HostVersion();

    // --- host nodes (ryxsornimportgeometry.cpp), meshes and surfaces (ryxsornimportmesh.cpp),
    // lights and cameras (ryxsornimportcamera.cpp) ---
    // The host node of one SDK node, its unbound ancestors first; nothing for a node with a path.
    void ImportGeometry(RyxSornNode* node);
    // A node with a camera child that has a look-at target (the camera command makes the group) and
    // either no attribute of its own (or a null) and that target among its children, or a name
    // ending in _group over at least two of: cameras named after it, _aim and _up children, one of
    // them an _aim child. False for null.
    static bool IsCameraGroupNode(ryxsdk_600::YRyxNode* node);
    // The node's first child that is a camera with a look-at target; null when none.
    static ryxsdk_600::YRyxNode* CameraOfGroup(ryxsdk_600::YRyxNode* node);
    // The camera of a camera group (IsCameraGroupNode, CameraOfGroup), null for any other node,
    // kept for the geometry pass: the scene's root, which never gets a host node, is asked again
    // for every node below it, and its test walks all its children.
    ryxsdk_600::YRyxNode* CameraOfGroupInPass(ryxsdk_600::YRyxNode* node);
    std::unordered_map<const ryxsdk_600::YRyxNode*, ryxsdk_600::YRyxNode*> mCameraGroupsInPass;
    // Type -1: the node's own skeleton type. A joint (a null for a root without limb children),
    // with the hidden type id of the skeleton type.
    void CreateSkeletonGeometry(RyxSornNode* node, int type);
    // A transform with a locator shape, which is returned; nothing for the scene's root.
    HObject CreateNullGeometry(RyxSornNode* node);
    void CreateJointGeometry(RyxSornNode* node);
    void CreateMeshGeometry(RyxSornNode* node);
    void CreateNurbGeometry(RyxSornNode* node);
    // The SDK surface as the host takes it: host U is SDK V. Points with the repeated rows and
    // columns of periodic and closed directions, knots without their ends, the forms the file gives
    // (open, closed, periodic); the non-uniform flag of each closed direction is set, whose repeated
    // points are CVs of their own in the host. Failure for a surface whose points or knots do not
    // fill its grid.
    static void GetNURBData(const ryxsdk_600::YRyxNurb& nurb, const ryxsdk_600::YRyxVector4* points,
                            HPointArray& hostPoints, HDoubleArray& uKnots, HDoubleArray& vKnots,
                            unsigned& uDegree, unsigned& vDegree, HFnNurbsSurface::Form& uForm,
                            HFnNurbsSurface::Form& vForm, HStatus& status, bool& sdkUNonUniform,
                            bool& sdkVNonUniform);
    void CreateLightGeometry(RyxSornNode* node);
    void CreateCameraGeometry(RyxSornNode* node);
    // One dynamic attribute per user property of the node (none without a node attribute).
    void AddUserProperties(HFnTransform& transform, RyxSornNode* node);
    // Named after the label, blanks as '_', then label1 ... label9 on clashes; recorded in the
    // node's name map. Given up after ten failed attempts, noted among the host failures.
    void AddUserProperty(ryxsdk_600::YRyxUserProperty* property, HFnTransform& transform, RyxSornNode* node);
    // --- materials, shaders and textures (ryxsornimportmaterial.cpp) ---
    // One material use that may receive textures: the first polygon that got it (-1: the whole
    // geometry), its shader, and the textures found for it with their layers' blend modes.
    struct FaceAttributes
    {
        ryxsdk_600::YRyxGeometry* mGeometry = nullptr;
        int mPolygon = -1;
        HObject mShader;
        std::vector<int> mBlendModes;
        std::vector<ryxsdk_600::YRyxTexture*> mTextures;
    };
    // The shading group made for one slot of the node; its actual host name.
    HString ConnectMaterialShader(const HObject& shaderList, const char* nodeName, const HObject& shader);
    void FillSetWith(const HString& setName, const char* member, HStringArray result, bool forceElement);
    void ConnectTexture(const HObject& shader, ryxsdk_600::YRyxTexture* texture, ryxsdk_600::YRyxGeometry* geometry);
    void ConnectTexture(HPlug& plug, ryxsdk_600::YRyxTexture* texture, ryxsdk_600::YRyxGeometry* geometry);
    void ConnectLayeredTexture(FaceAttributes* attributes);
    // The texture's placement on a new placement node, as the export reads it back.
    void SetPlacement(HFnDependencyNode& placementNode, const ryxsdk_600::YRyxTexture* texture,
                      const ryxsdk_600::YRyxGeometry* geometry);
    // The take's T, R, S at the current time on the host transform, and the node's global transform
    // recorded from its parent's recorded one.
    void SetDefaultGeometry(RyxSornNode* node, HFnTransform& transform);
    // The first colour layer's colours on the host mesh, (0, 0, 0, 0) left out; false when the
    // by-control-point colours do not match the points or the host refuses them.
    bool SetVertexColors(ryxsdk_600::YRyxMesh* mesh, HFnMesh& hostMesh);
    // The shader made for a material name; null object when none. The first one made wins.
    HObject FindMaterialShader(const std::string& name) const;
    // Layered textures made by the running import's material pass (0 when it starts), for their
    // names: each import names them alike, and the host makes a name unique in the scene.
    static int smLayeredTextureCount;
    // The file texture made for each texture of the file, fed to every plug that texture reaches,
    // and the layered textures made, with what they hold; both per import.
    std::unordered_map<const ryxsdk_600::YRyxTexture*, HObject> mTextureFileNodes;
    struct LayeredTextureMade
    {
        HObject node;
        std::vector<ryxsdk_600::YRyxTexture*> textures;
        std::vector<int> blendModes;
    };
    std::vector<LayeredTextureMade> mLayeredTexturesMade;
    // --- user properties and blend shapes (ryxsornimportshape.cpp) ---
    // Each user property's curve and value on the host attribute its label maps to; the attribute
    // added first unless the import is an exclusive merge.
    HStatus ImportUserProperties(RyxSornNode* node);
    // The geometry's shapes as targets of a blend-shape deformer with animated weights; a merged
    // node with a deformer only gets its weight curves, and one without shapes loses the deformer.
    void ImportShapeAnimation(RyxSornNode* node);

    // --- the deformation pass (ryxsornimportbinding.cpp); each does nothing for an empty list ---
    // Normalize and total1 links on joints: one skin cluster holding the file's weights.
    void BuildSmoothBinding(RyxSornNode* node, ryxsdk_600::RyxLogFile* log, ryxsdk_600::YRyxSdkManager& manager,
                            ryxsdk_600::YArrayTemplate<ryxsdk_600::YRyxLink*>& links);
    // Additive links bound rigidly, by closest point.
    void BuildRigidBinding(RyxSornNode* node, ryxsdk_600::RyxLogFile* log, ryxsdk_600::YRyxSdkManager& manager,
                           ryxsdk_600::YArrayTemplate<ryxsdk_600::YRyxLink*>& links);
    // One weighted cluster per additive link, reused by later geometries of the same linked node.
    void BuildWeightedDeformers(RyxSornNode* node, ryxsdk_600::RyxLogFile* log,
                                ryxsdk_600::YRyxSdkManager& manager, ryxsdk_600::YArrayTemplate<ryxsdk_600::YRyxLink*>& links);
    // The link's indices ascending, each weight with its index.
    static void SortControlPointsOnSmoothSkin(ryxsdk_600::YRyxLink* link);
    // The files in the media folder beside the file ("NAME.rym", where a read extracts embedded
    // media), by their paths below it, sorted.
    static std::vector<std::string> MediaFilesOf(const std::string& file);
    // What a refused import of the file leaves in that folder: a sentence naming the files that are
    // not among before (whole: the next import of the file uses them), or "" when it left none.
    static std::string MediaLeft(const std::string& file, const std::vector<std::string>& before);
    // The media folder's files as the caller listed them just before Import, which then does not
    // list them again.
    void SetMediaBefore(std::vector<std::string> files)
    {
        m_mediaBefore = std::move(files);
        m_mediaBeforeGiven = true;
    }

private:
    void DestroyScene();
    HStatus FailedLoad();
    void SetPlaybackRange();
    // Bind poses applied, the deformation pass, the transforms restored.
    void ImportBindPoses();
    // A host bind pose holding the records' nodes (merged ones excepted) with their matrices.
    void CreateHostBindPose(const ryxsdk_600::YRyxPose* pose, const std::vector<RyxSornBindPoseRecord>& list);
    void RewriteFoldedBindPoses();

    RyxSornSdkManager m_manager;
    ryxsdk_600::YRyxImporter* m_importer = nullptr;
    // The media folder's files before the read, for what a failed read leaves there.
    std::vector<std::string> m_mediaBefore;
    bool m_mediaBeforeGiven = false;
    ryxsdk_600::YRyxNode* m_root = nullptr;
    ryxsdk_600::YRyxScene* m_scene = nullptr;
    ryxsdk_600::YCharPtrSet m_nodeSet;
    std::unique_ptr<YgeAMatrix> m_worldTransform;
    // The nodes IsAlternativeRyxRootNode renamed to the root pattern.
    std::unordered_set<ryxsdk_600::YRyxNode*> m_alternativeRoots;
    std::unordered_set<ryxsdk_600::YRyxNode*> m_leftOutHelperRoots;
    std::unique_ptr<ryxsdk_600::RyxLogFile> m_log;
    // The log is a test's pass log (OpenPassLog), which is never written.
    bool m_passLog = false;
    ryxsdk_600::YString m_takeName;
    ryxsdk_600::YTime m_currentTime;
    bool m_oldFile = false;
};

// --- helpers of the import ---
// The node, then each child's subtree in order.
void CollectNodesDepthFirst(ryxsdk_600::YRyxNode* node, std::vector<ryxsdk_600::YRyxNode*>& list);
// A record of the bind-pose step: the node, the pose's matrix and the host transform's values
// before it, kept as they are so that they come back to the last bit.
struct RyxSornBindPoseRecord
{
    RyxSornNode* mNode = nullptr;
    ryxsdk_600::YRyxMatrix mBind;
    HVector mSavedTranslation;
    HEulerRotation mSavedRotation;
    double mSavedScale[3] = {1.0, 1.0, 1.0};
};
// Records in the tree's depth-first order from root; records of nodes outside it are dropped. A
// list of one record is left alone.
void SortBySceneOrder(std::vector<RyxSornBindPoseRecord>& list, ryxsdk_600::YRyxNode* root);
bool IsSkeletonNode(ryxsdk_600::YRyxNode* node);
// The bind poses holding the node name, each with the entry's index (YRyxPose::GetBindPoseContaining);
// std::bad_alloc when the lists could not hold what was found.
bool RyxSornBindPosesHolding(ryxsdk_600::YRyxSdkManager& manager, const char* name,
                             ryxsdk_600::YArrayTemplate<ryxsdk_600::YRyxPose*>& poses,
                             ryxsdk_600::YArrayTemplate<int>& indexes);
// Every non-skeleton node a geometry's link names becomes a limb-node skeleton.
void ConvertDeformingNullsToJoints(ryxsdk_600::YRyxNode* node, ryxsdk_600::YRyxSdkManager& manager);
void CountSkinLinks(ryxsdk_600::YRyxNode* node, int& count);
// With kProtectDrivenKeys: the plug has a driver by "setDrivenKeyframe -q -cd".
bool IsProtectedDrivenPlug(const HPlug& plug);
// Bubble sort by name without namespace prefix, then equal neighbours removed.
void SortNodeArray(std::vector<ryxsdk_600::YRyxNode*>& list);
