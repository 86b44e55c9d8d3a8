// YRyxWriterRyx6: the version 6 RYX writer (header version 6000): object definitions, the objects,
// their relations and connections, the takes and, with the global settings option, those settings
// in their version 5 form.
#pragma once

#include <deque>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/ystringa.h"
#include "ryxformat/yryxwriterryxbase.h"
#include "scene/yryxtakenodecontainer.h"

namespace ryxsdk_600
{

class YRyxRenamedNodes;

class YPlug;
class YRyxCharacter;
class YRyxGeometry;
class YRyxLayerContainer;
class YRyxLayerElement;
class YRyxMesh;
class YRyxPose;
class YRyxSceneContent;
class YRyxNode;
class YRyxObject;
class YRyxPropertyHandler;
class YRyxShape;
class YRyxDeformer;
class YRyxNurb;
class YRyxPatch;
template <class T> class YRyxLayerElementTemplate;
class YRyxMaterial;
class YRyxTexture;
class YRyxVideo;

class YRyxWriterRyx6 : public YRyxWriterRyxBase
{
public:
    YRyxWriterRyx6(YRyxSdkManager& manager, YRyxExporter& exporter);

protected:
    bool WriteDocument(YRyxScene& scene) override;

    // --- the document's steps, in the order WriteDocument runs them ---
    // Connects materials, textures and videos to their users and makes deformers from links.
    void PrepareScene(YRyxScene& scene);
    // Whether the media go into the file (option 12, a binary file).
    bool EmbedsMedia() const;
    // Option 3, or media embedded: those travel in the videos.
    bool ListsVideos() const;
    bool WriteObjectDefinition(YRyxScene& scene);
    // What the write keeps although the options leave it out, said in its message.
    void RemarkKeptContent(YRyxScene& scene, bool videosForMedia);
    bool WriteObjectProperties(YRyxScene& scene);
    bool WriteObjectRelations(YRyxScene& scene);
    bool WriteObjectConnections(YRyxScene& scene);
    // The "Takes" section, whatever the animation option says.
    bool WriteAnimation(YRyxScene& scene);
    // Option 9: the "Version5" block.
    bool WriteVersion5Settings(YRyxScene& scene);
    // Inside "Version5", in this order.
    bool WriteGlobalLightSettings(YRyxScene& scene);
    bool WriteGlobalTimeSettings(YRyxScene& scene);
    bool WriteGlobalCameraSettings(YRyxScene& scene);
    // Removes what PrepareScene made for the write, whether or not a step failed; once.
    void RestoreScene(YRyxScene& scene);
    // Any road out of a write: what PrepareScene made goes.
    void AfterWrite(YRyxScene& scene) override;
    // The scene PrepareScene changed, until RestoreScene, and the clips and deformers there before.
    YRyxScene* m_prepared = nullptr;
    bool m_noted = false;
    std::unordered_set<const YRyxVideo*> m_videosBefore;
    std::unordered_set<const YRyxDeformer*> m_deformersBefore;
    // The clips PrepareScene made, held until RestoreScene destroys them (a call-out may have).
    std::vector<YRyxVideo*> m_madeVideos;
    std::deque<YRyxTakeNodeContainer::Hold> m_madeVideoHolds;
    // The deformers PrepareScene made from links, likewise: the scene's own stay.
    std::vector<YRyxDeformer*> m_madeDeformers;
    std::deque<YRyxTakeNodeContainer::Hold> m_madeDeformerHolds;

    // The four comment lines before a section (ASCII files only).
    void WriteSectionBanner(const char* title);
    // The nodes below the root, each before its children, then the seven producer camera nodes
    // and the camera-switcher node.
    void ForEachModel(YRyxScene& scene, const std::function<void(YRyxNode&)>& visit);
    // An object record with an empty block, as "Relations" lists it.
    void WriteRelation(const char* type, const char* name, const char* subtype);

    // --- the "Model" object of a node ---
    bool WriteYRyxNode(YRyxNode& node);
    // "Model" with the node's name and type name, its block opened; closed by WriteYRyxNodeEnd.
    void WriteYRyxNodeBegin(YRyxNode& node);
    void WriteYRyxNodeEnd();
    void WriteYRyxNodeParameters(YRyxNode& node);
    void WriteYRyxNodeVersion();
    // "GenericNode" objects, in the scene's order.
    void WriteYRyxGenericNodes(YRyxScene& scene);

    // --- the objects their parts write (each nothing until then) ---
    void WriteYRyxPoses(YRyxScene& scene);
    void WriteYRyxMaterials(YRyxScene& scene);
    void WriteYRyxDeformers(YRyxScene& scene);
    void WriteYRyxVideos(YRyxScene& scene);
    void WriteYRyxTextures(YRyxScene& scene);
    void WriteYRyxControlSetPlugs(YRyxScene& scene);
    void WriteYRyxCharacters(YRyxScene& scene);
    // One texture object; the block of one material object.
    void WriteYRyxTexture(YRyxTexture& texture);
    void WriteYRyxMaterial(YRyxMaterial& material);
    // The body of one "Video" object under the file name given (which a converter may change);
    // converted tells whether a temporary TIFF copy was written. The embedding result, else true.
    bool WriteYRyxVideo(YRyxVideo& video, YString& fileName, bool& converted, bool embed);
    // The temporary TIFF copies this write made, deleted after the video objects.
    std::vector<YString> m_temporaryClips;

    // --- characters, control set plugs and poses ---
    void WriteYRyxCharacter(YRyxScene& scene, int index, const YRyxSceneContent& sceneContent);
    void WriteYRyxCharacterLinkGroup(YRyxCharacter& character, int group, const YRyxSceneContent& sceneContent);
    void WriteYRyxCharacterLink(YRyxCharacter& character, int id, const YRyxSceneContent& sceneContent);
    void WriteYRyxPose(YRyxPose& pose, const YRyxRenamedNodes& renamed);

    // --- "Connections" ---
    // The records of the object and, while walking, of the objects that are its handler's
    // sources, each before the next; root is written as "Model::Scene".
    void WriteConnectionsFrom(YRyxObject& start, bool walk, YRyxNode* root);
    // "OO" or "OP" for a link whose source is an object's handler; nothing for other links.
    void WriteFieldConnection(YPlug* source, YPlug* destination, YRyxNode* root);

    // --- meshes and the geometry tail (the base's attribute dispatch calls WriteYRyxMesh) ---
    friend class YRyxWriterRyxBase;
    using YRyxWriterRyxBase::WriteYRyxMesh;
    // Element block numbers of one geometry's tail, by element.
    using ElementNumbers = std::unordered_map<const YRyxLayerElement*, int>;
    // Nothing for a mesh without control points.
    void WriteYRyxMesh(YRyxMesh& mesh);
    void WriteYRyxMeshVertices(YRyxMesh& mesh);
    // Empty polygons are left out, with their entries in the per-polygon arrays of the tail.
    void WriteYRyxMeshPolyVertexIndex(YRyxMesh& mesh);
    // "GeometryVersion", the element blocks (normals, polygon groups, colours and UVs of meshes
    // only), materials, textures, the "Layer" blocks and the shapes. True.
    bool WriteYRyxGeometry(YRyxGeometry& geometry);
    void WriteYRyxLayerElementNormals(YRyxLayerContainer& container, ElementNumbers& numbers);
    void WriteYRyxLayerElementMaterials(YRyxLayerContainer& container, ElementNumbers& numbers);
    void WriteYRyxLayerElementTextures(YRyxLayerContainer& container, ElementNumbers& numbers);
    void WriteYRyxLayerElementPolygonGroups(YRyxLayerContainer& container, ElementNumbers& numbers);
    void WriteYRyxLayerElementVertexColors(YRyxLayerContainer& container, ElementNumbers& numbers);
    void WriteYRyxLayerElementUVs(YRyxLayerContainer& container, ElementNumbers& numbers);
    void WriteYRyxLayers(YRyxLayerContainer& container, ElementNumbers& numbers);
    // The number written for the index-to-direct entry at that position: the last of the handler's
    // material (texture) connections that is the object the entry designates, counted from the
    // first; -1 for -1, an entry that designates nothing, or an object not connected.
    int MapLayeredMaterialIndexToConnectionIndex(YRyxPropertyHandler* handler,
                                                 YRyxLayerElementTemplate<YRyxMaterial*>& element, int position);
    int MapLayeredTextureIndexToConnectionIndex(YRyxPropertyHandler* handler,
                                                YRyxLayerElementTemplate<YRyxTexture*>& element, int position);
    // One "Shape" block (nothing until shapes are written).
    void WriteYRyxShape(YRyxShape& shape, const char* name, YRyxGeometry& geometry);
    // NURBS surfaces and patches (the base's attribute dispatch calls these); nothing without
    // control points.
    using YRyxWriterRyxBase::WriteYRyxNurb;
    using YRyxWriterRyxBase::WriteYRyxPatch;
    void WriteYRyxNurb(YRyxNurb& nurb);
    void WriteYRyxPatch(YRyxPatch& patch);
    void WriteYRyxPatchType(YRyxPatch& patch, int type);
    // Skin and cluster bodies, from "Version" on.
    void WriteYRyxDeformer(YRyxDeformer& deformer);
    // The polygons of the mesh being written that have no vertex, in order; empty for other kinds.
    std::vector<int> m_emptyPolygons;
};

} // namespace ryxsdk_600
