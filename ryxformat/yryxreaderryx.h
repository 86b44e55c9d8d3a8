// YRyxReaderRyx: the RYX reader, for version 5 and version 6 documents. It works through a file
// object of its own, or one a caller gives for a document nested in another file's block. The
// frame of a read (checks, file object, version rule, password, document steps, clean-up), the read
// options taken from a file's "Summary" or computed from its main section, the rewrite of that
// Summary, and the scene-info and thumbnail blocks.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <unordered_map>
#include <vector>

#include "foundation/yarrayul.h"
#include "foundation/ycharptrseta.h"
#include "foundation/yryxcolor.h"
#include "foundation/ystringa.h"
#include "geometry/yryxlayer.h"
#include "io/yryxreader.h"
#include "ryxformat/yryxnamesakes.h"

namespace ryxsdk_600
{

class IRyxObject;
class YRyxImporter;
class YRyxCamera;
class YRyxCameraSwitcher;
class YRyxCharacter;
class YRyxCharacterPose;
class YRyxControlSet;
class YRyxFilterSet;
class YRyxDeformer;
class YRyxGenericNode;
class YRyxGeometry;
class YRyxLink;
class YRyxShape;
class YRyxLayerContainer;
class YRyxLight;
class YRyxMarker;
class YRyxMaterial;
class YRyxMesh;
class YRyxNode;
class YRyxNodesByName;
class YRyxNull;
class YRyxNurb;
class YRyxPatch;
class YRyxPose;
class YRyxScene;
class YRyxSkeleton;
class YRyxTakeNodeContainer;
class YRyxTakeInfo;
class YRyxTexture;
class YRyxVideo;
class YRyxSceneInfo;
class YRyxThumbnail;
class YStreamOptionsRyx;

// Closes and destroys a file object the reader opened for a while (a take file).
struct YRyxFileCloser
{
    void operator()(IRyxObject* file) const;
};
using YRyxFilePtr = std::unique_ptr<IRyxObject, YRyxFileCloser>;

class YRyxReaderRyx : public YRyxNativeReader
{
public:
    YRyxReaderRyx(YRyxSdkManager& manager, YRyxImporter& importer);
    // Closes a file still held.
    ~YRyxReaderRyx() override;

    // Opens the file (made full from the current folder) for reading, without its main section.
    // A failure keeps the file object: IsFileOpen stays true until FileClose.
    bool FileOpen(const char* fileName) override;
    bool FileClose() override;
    bool IsFileOpen() override { return m_ownFile != nullptr; }
    YStreamOptions* GetReadOptions(bool parseFile) override { return GetReadOptions(nullptr, parseFile); }
    bool Read(YRyxScene& scene, YStreamOptions* options) override { return Read(scene, options, nullptr); }

    // 2 enciphered, 1 binary, 0 ASCII (also without a file).
    int GetImportMode() override;
    // The main section's version; 0.0.0 without a file.
    void GetVersion(int& major, int& minor, int& revision) override;
    // The header's camera resolution, when the last FileOpen found one; the outputs are written
    // only then.
    bool GetDefaultRenderResolution(YString& camera, YString& mode, double& width, double& height) override;
    // New options (the caller destroys them, their scene information through the SDK manager)
    // from the file's "Summary", else, with parseFile, computed from the main section. Null when
    // neither works. A given file object with a section open is read where it stands. The file
    // is never written here.
    YStreamOptions* GetReadOptions(IRyxObject* file, bool parseFile) override;
    // Reads the document into the scene, which is cleared first in every case. The reader's own
    // file, read whole with its password, gets the "Summary" it lacks when it may be written.
    bool Read(YRyxScene& scene, YStreamOptions* options, IRyxObject* file) override;
    // Rewrites the "Summary" of the reader's own file with the caller's scene information and
    // take descriptions. True when a Summary was written; otherwise the error says why.
    bool UpdateImportOptions(YStreamOptions* options) override;
    // Opens the main section for the check when none is open, and closes it again.
    bool PasswordOpens(IRyxObject* file, const YString& password) override;

    // The node read under that object name; null when none was.
    YRyxNode* FindNode(const char* name) const;
    // The first string of the array equal to the text, or -1.
    static int FindString(const YString& text, YArrayTemplate<YString*>& strings);
    // The first of the two names, made full against the project folder, that names an existing
    // file (the absolute one first); else the resolved absolute name, or the resolved relative
    // name when the absolute one is empty, or "".
    YString FindFile(const YString& path, const YString& relativePath);

    // A take file named by a "FileName" value, opened on a file object of its own with its main
    // section open. Only a plain file name (one path component, not "." or "..") of a file that
    // has a project folder is looked for there: any other value counts as a take file that does
    // not open. Null when it does not open, with the file object's error id and message.
    YRyxFilePtr OpenTakeFile(const char* value, int& errorId, YString& message);

    // Character-pose documents nest this deep at most (ours nest one level): a deeper one fails
    // as a failed nested read does, so that a forged file cannot recurse without bound.
    static constexpr int kMaxCharacterPoseNesting = 4;
    // The plain name of a producer camera or of the switcher ("Model::Producer Top" gives
    // "Producer Top"); any other name unchanged. Exact comparison.
    static YString ConvertCameraName(const YString& name);

protected:
    // --- the frame ---
    // Decides whether the current file object reads in the version 5 layout; for version 5.8.0,
    // by whether the main section has "Definitions" (opened for the test when openMain is set).
    // Where the layout the version names finds none of its sections in the main section and the
    // other layout finds some, the file is read in the layout it has (m_layoutNote says so); where
    // neither finds any, m_layoutMissing says why.
    void SetIsBeforeVersion6WithMainSection(bool openMain);
    std::string m_layoutNote;
    std::string m_layoutMissing;
    // True when the file is not protected or the password opens it, also through a listener of
    // event 16.
    bool ReadPassword(const YString& password);
    // False when the open list holds nothing but the records the file container writes itself.
    bool HoldsADocument() const;
    void ReportProgress(const char* text, const char* detail, float percent);

    // --- "Summary" and read options ---
    // Searches the extension sections from the last one; index gets the section of the Summary.
    // damaged (when given) tells whether a section passed over did not open.
    bool ReadOptionsInExtensionSection(int& index, bool* damaged = nullptr);
    void ReadOptionsInMainSection();
    void ReadTakeOptions();
    void ReadOptionsInGenericSection();
    bool WriteOptionsInExtensionSection(bool replaceLast);
    // Why the reader's own file cannot take a rewritten Summary ("" when it can): ASCII,
    // enciphered, in memory, or not open for writing (with the system's reason).
    std::string SummaryCannotBeWritten();
    // After a whole read of the reader's own file: a plain binary file without a Summary, whose
    // extension sections all open, gets one computed from its main section.
    void AddMissingSummary();
    YRyxSceneInfo* ReadSceneInfo();
    // Null unless the type is "UserData" (in any case).
    YRyxSceneInfo* ReadSceneInfo(const YString& type);
    YRyxThumbnail* ReadThumbnail();
    void WriteSceneInfo(YRyxSceneInfo* sceneInfo);
    void WriteThumbnail(YRyxThumbnail* thumbnail);

    // --- the document's steps, in the order Read runs them while no result-bearing step failed ---
    // Version 6: the object types "Definitions" lists (m_objectTypes), and where it stands.
    bool ReadDefinitionSection();
    bool ReadCameraSwitcher(YRyxScene& scene);
    // Version 5: the "Model" blocks.
    bool ReadNode(YRyxScene& scene);
    // Version 6: the "Objects" section. False, with the damage noted, when the type list and the
    // section contradict each other: models in a section whose types do not list them, fewer
    // models than the list counts, or models listed without a section.
    bool ReadObjectSection(YRyxScene& scene);
    bool ResolveHierarchy(YRyxScene& scene);
    // Version 6: producer cameras and camera switchers among the models read.
    void InstallProducerCameras(YRyxScene& scene);
    bool ResolveCameraBackgrounds(YRyxScene& scene);
    void RemoveDuplicateTextures(YRyxScene& scene);
    void RemoveDuplicateMaterials(YRyxScene& scene);
    // Option 2: version 5 media.
    bool ReadMedia(YRyxScene& scene);
    // Option 6.
    bool ReadGobo(YRyxScene& scene);
    // Option 8, in this order.
    bool ReadMarkerSet(YRyxScene& scene);
    bool ReadActor(YRyxScene& scene);
    bool ReadCharacter(YRyxScene& scene);
    bool ReadSceneGenericPersistenceSection(YRyxScene& scene);
    // Option 9, from the current field list (the main section's, or the "Version5" block's).
    bool ReadGlobalSettings(YRyxScene& scene);
    // Version 6: the "Connections" section. False, with the damage noted, for a record whose kind
    // or names are no text, or for nodes with no section to place them.
    bool ReadConnectionSection(YRyxScene& scene);
    // Option 7 with take descriptions in the options: the "Takes" section.
    bool ReadAnimation(YRyxScene& scene);
    // Version 6, after a successful read.
    void PostPass(YRyxScene& scene);
    void ReorderCameraSwitcherIndices(YRyxScene& scene);

    // --- version 6 objects ---
    // One object of the "Objects" block, its block entered: made, read and registered by type.
    void ReadObject(YRyxScene& scene, const YString& type, const YString& subtype, const YString& name);
    // Each property of the object's handler that the object does not have yet becomes one of its
    // user properties.
    void PublishYRyxProperties(YRyxTakeNodeContainer& object);

    // --- global settings and gobos ---
    // Restore the defaults of their settings first (version 6 camera settings: nothing).
    void ReadGlobalLightSettings(YRyxScene& scene);
    void ReadAmbientColor(YRyxScene& scene);
    void ReadFogOption(YRyxScene& scene);
    void ReadShadowPlane(YRyxScene& scene);
    void ReadGlobalCameraAndTimeSettings(YRyxScene& scene);
    void ReadGlobalTimeSettings(YRyxScene& scene);
    void ReadGlobalCameraSettings(YRyxScene& scene);
    // "RendererSetting", and the time fields and markers of "Settings" (with producer cameras in
    // version 5 files).
    void ReadRendererSetting(YRyxScene& scene);
    void ReadSettings(YRyxScene& scene, bool producerCameras);
    void ReadGoboSection(YRyxScene& scene);

    // --- "Model" blocks: each reads the current block into a node made under the Model's name ---
    bool ReadYRyxNode(YRyxNode& node);
    bool ReadYRyxGenericNode(YRyxGenericNode& genericNode);
    void ReadYRyxNodeShading(YRyxNode& node);
    void ReadYRyxNodeCullingType(YRyxNode& node);
    void ReadYRyxNodeTarget(YRyxNode& node);
    void ReadYRyxNodeChildrenName(YRyxNode& node);
    void ReadYRyxNodeAttribute(YRyxNode& node);
    void ReadYRyxNodeLimits(YRyxNode& node);
    void ReadYRyxNodePivots(YRyxNode& node);
    void ReadYRyxNodeProperties(YRyxNode& node);
    void ReadYRyxNodeAnimationSettings(YRyxNode& node);
    void ReadYRyxNodeDefaultAttributes(YRyxNode& node);
    void ReadUserProperties(YRyxNode& node);
    void UpdatePropertiesDefaultValues(YRyxNode& node);
    // Version 5: the names of the "Channel" fields of the Model block being read, taken before any
    // of them is read when the block holds user properties. A user property's "Name" has lost the
    // type suffix its whole name may end in; its channel has its whole name. Each channel is listed,
    // in file order, under its own name and under its name without a type suffix; a user property
    // takes the first channel not taken yet under its "Name".
    std::vector<std::string> m_modelChannels;
    struct ModelChannels
    {
        std::vector<size_t> indices;
        size_t next = 0; // those before it are taken
    };
    std::unordered_map<std::string, ModelChannels> m_modelChannelsByName;
    std::vector<bool> m_modelChannelTaken;
    void ListModelChannels();
    // The whole name of a version 5 user property of the node from its "Name" and "Type".
    YString UserPropertyName(YRyxNode& node, const YString& name, const YString& type);

    // --- attribute and object bodies, read by the parts that build them (each true) ---
    bool ReadYRyxNull(YRyxNull& null);
    bool ReadYRyxMarker(YRyxMarker& marker);
    bool ReadYRyxSkeleton(YRyxSkeleton& skeleton);
    bool ReadYRyxMesh(YRyxMesh& mesh);
    bool ReadYRyxNurb(YRyxNurb& nurb);
    bool ReadYRyxPatch(YRyxPatch& patch);
    bool ReadYRyxLight(YRyxLight& light);
    bool ReadYRyxCamera(YRyxCamera& camera);
    bool ReadYRyxCameraSwitcher(YRyxCameraSwitcher& switcher);
    bool ReadYRyxMaterial(YRyxMaterial& material);
    bool ReadYRyxTexture(YRyxTexture& texture);
    bool ReadYRyxVideo(YRyxVideo& video);
    bool ReadYRyxDeformer(YRyxDeformer& deformer);
    // The "PoseNode" entries into the pose; always true.
    bool ReadYRyxPose(YRyxPose& pose);
    // The current block read as a document into the pose's private scene, by a reader of its own
    // through the same file object; false when that read fails or nests too deep.
    bool ReadYRyxCharacterPose(YRyxCharacterPose& pose);
    bool ReadYRyxCharacter(YRyxCharacter& character);

    // --- version 5 references, resolved once every "Model" block is read ---
    // Each link of a geometry below the node (depth first) gets the nodes its names find.
    bool ResolveLinks(YRyxNode& root, YRyxNode& node);
    // The node found by name as a link finds it; of a name several models bear, the read says so in
    // the words of who names it.
    YRyxNode* FindNamedNode(const YRyxNodesByName& nodes, const YString& name, const std::string& who);
    bool ResolveTargets(YRyxNode& root);
    bool ResolveUpNodes(YRyxNode& root);

    // --- takes: the "Take" block entered ---
    // One selected take, from its take file or the main file, then shifted in time.
    bool ReadTakeAnimation(YRyxScene& scene, YRyxTakeInfo& take);
    // The take's records of the source (the take file, or the main file's "Take" block).
    bool ReadNodeAnimation(IRyxObject& source, YRyxScene& scene, YRyxTakeInfo& take);
    // The take node of that name made on the object and read from the current record's block.
    void ReadTakeNode(IRyxObject& source, YRyxTakeNodeContainer& object, const YString& takeName, bool cleanShapes,
                      bool merge);
    // Moves the take to its import offset and makes "Default" current again.
    bool TimeShiftNodeAnimation(YRyxScene& scene, YRyxTakeInfo& take);

    // --- characters and poses ---
    // The character record's body (both versions); inputIndex gets the version 5 input index
    // (-1 when none).
    bool ReadYRyxCharacter(YRyxCharacter& character, int& inputIndex);
    void ReadYRyxCharacterLinkGroup(YRyxCharacter& character, int group);
    void ReadYRyxCharacterLink(YRyxCharacter& character, int id);
    void ReadYRyxFilterSet(YRyxFilterSet& filterSet);
    void ReadYRyxControlSet(YRyxControlSet& controlSet);
    void ReadYRyxControlSetLinkGroup(YRyxControlSet& controlSet, int group);
    void ReadYRyxControlSetLink(YRyxControlSet& controlSet, int id);
    void ReadYRyxEffector(YRyxControlSet& controlSet);
    void ReadYRyxEffectorAux(YRyxControlSet& controlSet);
    // The "Pose" records of the current block, all three kinds; false when a bind or rest pose
    // was among them.
    bool ReadCharacterPose(YRyxScene& scene);
    // The bind and rest "Pose" records of the current block not read yet.
    bool ReadPose(YRyxScene& scene);
    // Destroys the scene's character pose, when the scene still holds it.
    void DestroyCharacterPose(YRyxScene& scene, const YRyxCharacterPose* pose);
    // The node read under "Model::" and the name (cut at its first "::"); null for an empty name.
    // Of a name several models bear, the first in the file's order, and the read says so in the
    // words of who names it.
    YRyxNode* FindModel(const char* name, const std::string& who);
    // Each "LINK" of the current group block, matched to a body part by name (within the groups
    // up to this one) or by position, read by read(id) inside its block.
    void ReadLinkGroup(int group, const std::function<void(int)>& read);
    // --- meshes, layer elements and the version 5 geometry part ---
    // Each reads its fields from the current "Model" block; true unless a step says otherwise.
    bool ReadYRyxMeshVertices(YRyxMesh& mesh);
    // Polygons that name a vertex outside the control points are dropped.
    bool ReadYRyxMeshPolygonIndex(YRyxMesh& mesh);
    bool ReadYRyxMeshNormals(YRyxMesh& mesh);
    bool ReadYRyxMeshPolyGroupIndex(YRyxMesh& mesh);
    // False, with layer 0's colours emptied, for a block that does not match the mesh.
    bool ReadYRyxMeshVertexColors(YRyxMesh& mesh);
    // Version 5: materials, textures (into m_modelTextures), links, shapes, "GeometryLayer" blocks.
    bool ReadYRyxGeometry(YRyxGeometry& geometry);
    bool ReadYRyxMeshAssignation(YRyxMesh& mesh);
    bool ReadYRyxMeshMaterialsID(YRyxMesh& mesh);
    bool ReadYRyxMeshTexturesID(YRyxMesh& mesh);
    bool ReadYRyxMeshParameters(YRyxMesh& mesh);
    bool ReadYRyxMeshTextureType(YRyxMesh& mesh);
    bool ReadYRyxMeshTextureUV(YRyxMesh& mesh);
    bool ReadYRyxMeshTextureIndex(YRyxMesh& mesh);
    // Old files (geometry version up to 123) with several texture layers: the direct arrays
    // completed from the Model's textures.
    bool CorrectTextureLayers(YRyxMesh& mesh);
    // Version 6: the element blocks and "Layer" blocks of one geometry.
    bool ReadLayerElements(YRyxGeometry& geometry);
    void ReadLayerElementsMaterial(std::vector<std::unique_ptr<YRyxLayerElementMaterial>>& elements);
    void ReadLayerElementsNormal(std::vector<std::unique_ptr<YRyxLayerElementNormal>>& elements);
    void ReadLayerElementsVertexColor(std::vector<std::unique_ptr<YRyxLayerElementVertexColor>>& elements);
    void ReadLayerElementsPolygonGroup(std::vector<std::unique_ptr<YRyxLayerElementPolygonGroup>>& elements);
    void ReadLayerElementsTexture(std::vector<std::unique_ptr<YRyxLayerElementTexture>>& elements);
    void ReadLayerElementsUV(std::vector<std::unique_ptr<YRyxLayerElementUV>>& elements);
    // Version 5: one new layer per "GeometryLayer" block that holds texture information; true when
    // the Model has any "GeometryLayer" block.
    bool ReadYRyxGeometryLayer(YRyxGeometry& geometry);
    // The current "LayerTextureInfo" block into the layer; false for an unknown texture or UV mode.
    bool ReadYRyxGeometryTextureLayer(YRyxGeometry& geometry, int layer);
    // The "Link" and "Shape" blocks of the current Model (nothing until they are read).
    bool ReadYRyxGeometryLinks(YRyxGeometry& geometry);
    bool ReadYRyxGeometryShapes(YRyxGeometry& geometry);
    // The "Link" record whose field is current; always true. With a point count of 0 or more, an
    // index not below it is dropped with its weight.
    bool ReadYRyxLink(YRyxLink& link);
    bool ReadYRyxLink(YRyxLink& link, int pointCount);
    // One "Shape" block into the shape; indices and triples that name nothing are ignored. True.
    bool ReadYRyxShape(YRyxShape& shape, YRyxGeometry& geometry);
    // The next value of the current field as a patch type; any other name gives 4 ("Linear").
    int ReadYRyxPatchType();
    // What follows a surface's own fields: the version 5 geometry part, or the version 6 layer
    // elements, links and shapes.
    void ReadYRyxSurfaceGeometry(YRyxGeometry& geometry);
    // Version 6, before the deformers become links: cluster indices outside the control points of
    // a geometry their skin deforms are dropped with their weights.
    void DropClusterIndicesOutside(YRyxScene& scene);
    // Index entries that name nothing: material and texture entries (index to direct) become -1
    // when withObjects is set; UV and colour elements with such an entry are emptied. A container
    // so mended is noted, and its node named by RemarkMendedLayers.
    void CheckLayerIndices(YRyxLayerContainer& container, bool withObjects);
    void RemarkMendedLayers(YRyxNode& node);
    std::unordered_set<const YRyxLayerContainer*> m_mendedLayers;
    // Version 6 post-pass, once materials and textures are in their direct arrays: the check above
    // on every geometry of the scene.
    void CheckSceneLayerIndices(YRyxScene& scene);
    // Empties the Model's texture list, destroying the textures no layer of the geometry took.
    void ReleaseModelTextures(YRyxGeometry* geometry);
    // The textures of the "Texture" blocks of the Model being read (version 5), in read order.
    std::vector<YRyxTexture*> m_modelTextures;
    // Version 6: the textures and materials of the "Objects" section, in read order, for the merge
    // of equal ones; the merge then lists the survivors in the registry in that order.
    std::vector<YRyxTexture*> m_readTextures;
    std::vector<YRyxMaterial*> m_readMaterials;
    // Removes the objects equal to an earlier one of the list; their layer entries and registered
    // names go to the survivor. Returns duplicate to survivor.
    template <class T, class Key, class Steps>
    std::unordered_map<T*, T*> RemoveDuplicates(YRyxScene& scene, std::vector<T*>& list, Key key, Steps& steps);
    // The geometries of the scene's tree and of the models read, each once.
    std::vector<YRyxGeometry*> Geometries(YRyxScene& scene);
    // One version 5 clip: its file name (empty when none).
    YString ReadMediaClip();
    // Converted content just extracted: back from its TIFF copy through the image converters; the
    // file name and relative name as the steps leave them (version 6: a new name empties the
    // relative one).
    void ReadConvertedContent(YString& fileName, YString& relativeFileName, const YString& originalName,
                              bool version6);

    YRyxImporter& m_importer;
    // The reader's own file object, and the one the call under way works through (a given one, or
    // the own one).
    IRyxObject* m_ownFile = nullptr;
    IRyxObject* m_file = nullptr;
    // Set only while Read or an option operation runs.
    YStreamOptionsRyx* m_options = nullptr;
    // Object name to node (FindNode), and the names the hierarchy step resolves; all compare names
    // exactly.
    YCharPtrSet m_models{20};
    YCharPtrSet m_targetNames{20};
    YCharPtrSet m_upVectorNames{20};
    YCharPtrSet m_cameraBackgroundNames{20};
    // The background colour of the version 5 camera record read last, before its node's default
    // take set the colour's curves.
    YRyxColor m_cameraBackground;
    // The models read, in the file's order: the records that name one of several models of a name
    // tell them apart by that order.
    YRyxFileModels m_fileModels;
    // Says once what the read did with a record it could not tell apart (the message the caller
    // reads after the read).
    void Remark(const std::string& text);
    // What a read keeps although the options leave it out, said in its message: the materials,
    // textures, links with deformers, characters and node attributes the scene holds, before and
    // after the read.
    static std::array<int, 5> KeptContentCounts(YRyxScene& scene);
    void RemarkKeptContent(YRyxScene& scene, const std::array<int, 5>& before, bool version6);
    std::unordered_set<std::string> m_remarks;
    // The pose entries read, by pose, node name and whether the pose kept them: those of a name
    // several models bear are reported once the document is read.
    struct PoseEntry
    {
        std::string pose;
        bool bind;
        std::string node;
        bool kept;
    };
    std::vector<PoseEntry> m_poseEntries;
    void ReportPoseNamesakes();
    // A version 6 file's default camera, read before the connections put its node below the root:
    // given to the settings once they have.
    YString m_defaultCamera;
    // The character whose record is being read, for what the read says of its links.
    std::string m_characterName;
    // Version 6: the object types "Definitions" lists, in order, each once, and the place of its
    // block ("" without one).
    std::vector<std::string> m_objectTypes;
    std::string m_definitionsPlace;
    // Where the "Objects" block stands ("" without one).
    std::string m_objectsPlace;
    // The "Count" of the "Model" type there; -1 when it gives none.
    int m_modelCount = -1;
    // The names of the materials, textures and clips in the order the file lists them (version 6:
    // its objects), for the scene's registry to keep; emptied as a document's objects are read.
    std::vector<std::string> m_materialOrder;
    std::vector<std::string> m_textureOrder;
    std::vector<std::string> m_videoOrder;
    void ClearMediaOrder();
    // The scene's registry in the order recorded.
    void ApplyMediaOrder(YRyxScene& scene);

private:
    // Makes the file object the call's own (a given one, or the reader's own) with its name registry
    // set aside for the call; false, with id 3, when there is none.
    bool ChooseFile(IRyxObject* given);
    // Puts the reader's own file object back, and a given one's registry.
    void ReleaseFile(IRyxObject* given);
    void ClearNameSets();
    // A record of one of the name sets; a set that cannot take it stops the read for memory (a
    // model missing from them would be left out of the scene and stay in the manager).
    static void AddName(YCharPtrSet& set, const char* name, uintptr_t value);
    // Destroys options made here, their scene information through the manager.
    void DestroyOptions(YStreamOptionsRyx* options);
    // Sets the options' scene information, destroying the one it had.
    void ReplaceSceneInfo(YStreamOptionsRyx& options, YRyxSceneInfo* sceneInfo);
    // The steps of the document, run by Read after the checks.
    bool ReadDocument(YRyxScene& scene);
    // Nodes about to be destroyed leave the file's name registry and the four name sets. The sets
    // only compare the pointers they hold, so they may also be cleaned after the destruction,
    // once for many nodes (each pass costs the sets' size).
    void ForgetNodes(const std::vector<YRyxNode*>& nodes);
    void UnregisterNodes(const std::vector<YRyxNode*>& nodes);
    void RemoveFromNameSets(const std::unordered_set<uintptr_t>& nodes);
    // Version 6, after "Connections": the models the scene does not hold (no parent, neither the
    // root nor the switcher: the producer cameras once copied, models no connection placed) are
    // destroyed with their subtrees, so that a read leaves nothing behind in the manager.
    void DestroyModelsOutsideTheScene(YRyxScene& scene);

    // What opening the file said (which file was read in place of the one named), the start of the
    // message of each read.
    YString m_openNotice;
    bool m_hasRenderResolution = false;
    YString m_renderCamera;
    YString m_renderMode;
    double m_renderWidth = 0.0;
    double m_renderHeight = 0.0;
};

} // namespace ryxsdk_600
