// YRyxWriterRyx: the version 5 RYX writer (header version 5800): "Model" blocks at the top level
// of the main section, with media, gobos, characters, poses, constraints and the global settings
// in sections of their own. It also writes documents nested in another file's block (character
// poses) through a file object the caller gives.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/yarrayul.h"
#include "ryxformat/yryxwriterryxbase.h"
#include "scene/yryxrotationorderbake.h"

namespace ryxsdk_600
{

class YRyxRenamedNodes;

class YRyxCharacter;
class YRyxCharacterPose;
class YRyxControlSet;
class YRyxFilterSet;
class YRyxGeometry;
class YRyxLink;
class YRyxMaterial;
class YRyxMesh;
class YRyxNode;
class YRyxPose;
class YRyxSceneContent;
class YRyxShape;
class YRyxNurb;
class YRyxPatch;
class YRyxTexture;

class YRyxWriterRyx : public YRyxWriterRyxBase
{
public:
    YRyxWriterRyx(YRyxSdkManager& manager, YRyxExporter& exporter);

    // The first string of the array equal to the text, or -1.
    static int FindString(const YString& text, YArrayTemplate<YString*>& strings);

protected:
    bool WriteDocument(YRyxScene& scene) override;
    // Shape channels take their version 5 names for the write and their version 6 names after it.
    void BeforeWrite(YRyxScene& scene) override;
    void AfterWrite(YRyxScene& scene) override;
    int GetMediaCount() const override { return m_mediaCount; }

    // --- the document's steps, in the order WriteDocument runs them ---
    void ConvertShapeNamesToV5Format(YRyxNode* root);
    void RevertShapeNamesToV6Format(YRyxNode* root);
    // Option 2: the "Media" section; sets the media count the Summary reports.
    bool WriteMedia(YRyxScene& scene);
    bool WriteCameraSwitcher(YRyxScene& scene);
    void FindAnimatedChannels(YRyxScene& scene);
    // The "Model" blocks of the nodes below the root.
    bool WriteNodes(YRyxScene& scene);
    // Option 7: the "Takes" section.
    bool WriteAnimation(YRyxScene& scene);
    void ClearAnimatedChannels();
    // Option 6.
    bool WriteGobo(YRyxScene& scene);
    // Option 8, in this order, checked once after the three.
    bool WriteMarkerSet(YRyxScene& scene);
    bool WriteActor(YRyxScene& scene);
    bool WriteCharacter(YRyxScene& scene);
    bool WriteSceneGenericPersistenceSection(YRyxScene& scene);
    // Option 8.
    bool WriteConstraint(YRyxScene& scene);
    // Option 9, in this order.
    bool WriteGlobalLightSettings(YRyxScene& scene);
    bool WriteGlobalCameraAndTimeSettings(YRyxScene& scene);
    // The "GoboManager" block's records and links.
    void WriteGoboSection(YRyxScene& scene);
    // A producer camera of the version 5 "Settings" block: its node's fields and its camera record.
    void WriteProducerCamera(YRyxNode& node);

    // --- the "Model" block of a node ---
    bool WriteYRyxNode(YRyxNode& node);
    // "Model" with the node's name, its block opened; closed again by WriteYRyxNodeEnd.
    void WriteYRyxNodeBegin(YRyxNode& node);
    void WriteYRyxNodeEnd();
    void WriteYRyxNodeParameters(YRyxNode& node);
    void WriteYRyxNodeVersion();
    void WriteYRyxNodeLimits(YRyxNode& node);
    // The "Pivots" block: both pivot sets, as far as the block holds them; nothing for a node
    // whose sets a reader makes alike without it.
    void WriteYRyxNodePivots(YRyxNode& node);
    void WriteYRyxNodeTarget(YRyxNode& node);
    // The animated-property name lists, then one "UserProperty" block per user property.
    void WriteYRyxNodeAnimatedProperties(YRyxNode& node);
    // "AnimatedProperty" and "Animated" (nothing until they are built).
    void WriteYRyxNodeAnimatedPropertyNames(YRyxNode& node);
    // The top-level channels of the default take, default values only.
    void WriteYRyxNodeDefaultAttributes(YRyxNode& node);
    void WriteYRyxNodeChildrenList(YRyxNode& node);

    // --- characters, poses and constraints (the nodes of the scene written: sceneContent) ---
    void WriteYRyxCharacter(YRyxScene& scene, int index, const YRyxSceneContent& sceneContent);
    void WriteYRyxCharacterLinkGroup(YRyxCharacter& character, int group, const YRyxSceneContent& sceneContent,
                                     bool forced);
    // forced: the offsets also for a link not usable (0 and scaling 1).
    void WriteYRyxCharacterLink(YRyxCharacter& character, int id, const YRyxSceneContent& sceneContent, bool forced);
    void WriteYRyxFilterSet(YRyxFilterSet& filterSet);
    void WriteYRyxControlSet(YRyxControlSet& controlSet, const YRyxSceneContent& sceneContent, bool forced);
    void WriteYRyxControlSetLinkGroup(YRyxControlSet& controlSet, int group, const YRyxSceneContent& sceneContent);
    void WriteYRyxControlSetLink(YRyxControlSet& controlSet, int id, const YRyxSceneContent& sceneContent);
    void WriteYRyxEffector(YRyxControlSet& controlSet, int id, const YRyxSceneContent& sceneContent);
    void WriteYRyxEffectorAux(YRyxControlSet& controlSet, int id, const YRyxSceneContent& sceneContent);
    // The character-pose "Pose" records (each a nested document); false when the scene has none.
    bool WriteCharacterPose(YRyxScene& scene);
    // The private scene written into the current block by a version 5 writer of its own through
    // the same file object.
    bool WriteYRyxCharacterPose(YRyxCharacterPose& pose);
    // The bind and rest "Pose" records.
    bool WritePose(YRyxScene& scene);
    void WriteYRyxPose(YRyxPose& pose, const YRyxRenamedNodes& renamed);

    // --- animated channels of textures and materials, noted by FindAnimatedChannels ---
    // The noted flags (bit i for the i-th name of the kind's list); 0 without a note.
    int GetAnimatedTextureChannels(const YRyxTexture& texture) const;
    int GetAnimatedMaterialChannels(const YRyxMaterial& material) const;
    // "AnimatedProperty" and "Animated" of a texture or material record; nothing without a flag.
    void WriteYRyxTextureAnimatedProperties(const YRyxTexture& texture);
    void WriteYRyxMaterialAnimatedProperties(const YRyxMaterial& material);

    // --- meshes and the geometry part (the base's attribute dispatch calls WriteYRyxMesh) ---
    friend class YRyxWriterRyxBase;
    using YRyxWriterRyxBase::WriteYRyxMesh;
    // The mesh fields, then the ten parameters when neither count is 0. True.
    bool WriteYRyxMesh(YRyxMesh& mesh);
    // Materials, textures (layer after layer), links, shapes, then the "GeometryLayer" blocks.
    bool WriteYRyxGeometry(YRyxGeometry& geometry);
    void WriteYRyxMeshVertices(YRyxMesh& mesh);
    void WriteYRyxMeshNormals(YRyxMesh& mesh);
    void WriteYRyxMeshMaterial(YRyxMesh& mesh);
    void WriteYRyxMeshTexture(YRyxMesh& mesh);
    // Empty polygons are left out, with their entries in the per-polygon fields.
    void WriteYRyxMeshPolyVertexIndex(YRyxMesh& mesh);
    void WriteYRyxMeshPolyGroupIndex(YRyxMesh& mesh);
    void WriteYRyxMeshGeometryUVInfo(YRyxMesh& mesh);
    void WriteYRyxMeshVertexColors(YRyxMesh& mesh);
    void WriteYRyxMeshParameters(YRyxMesh& mesh);
    // One "GeometryLayer" block per layer holding textures, from the second for a mesh, and one
    // per later layer of a mesh that holds UVs without textures, in layer order.
    void WriteYRyxGeometryLayer(YRyxGeometry& geometry);
    // The block of the ordinal-th layer holding textures; false (only "LayerIndex" written) for a
    // texture element that does not qualify. The scene is not changed.
    bool WriteYRyxGeometryTextureLayer(YRyxGeometry& geometry, int ordinal, int blockIndex);
    // The block of the layer; a layer without textures is written as one whose texture element
    // names none.
    bool WriteYRyxGeometryLayerBlock(YRyxGeometry& geometry, int layerIndex, int blockIndex);
    // The blocks of the geometry part's other parts (nothing until they are written).
    void WriteYRyxMaterial(YRyxMaterial& material);
    void WriteYRyxTexture(YRyxTexture& texture);
    bool WriteYRyxLink(YRyxLink& link);
    void WriteYRyxShape(YRyxShape& shape, const char* name, YRyxGeometry& geometry);
    // NURBS surfaces and patches (the base's attribute dispatch calls these); nothing without
    // control points.
    using YRyxWriterRyxBase::WriteYRyxNurb;
    using YRyxWriterRyxBase::WriteYRyxPatch;
    void WriteYRyxNurb(YRyxNurb& nurb);
    void WriteYRyxPatch(YRyxPatch& patch);
    void WriteYRyxPatchType(YRyxPatch& patch, int type);
    int m_mediaCount = 0;
    // What the node records have no place for, by kind, with the names of the nodes concerned; one
    // line of the write's message per kind.
    enum ENotKept
    {
        eNotKeptRotationOrder,
        eNotKeptPivotVectors,
        eNotKeptSecondSet,
        eNotKeptLimitOnly,
        eNotKeptLimitValues,
        eNotKeptLayers,
        eNotKeptTextureAlpha,
        eNotKeptShapeNames,
        eNotKeptUnlistedTextures,
        eNotKeptInheritType,
        eNotKeptCornerNormals,
        eNotKeptMaterials,
        eNotKeptGroups,
        eNotKeptCameraValues,
        eNotKeptLightValues,
        eNotKeptTextureValues,
        kNotKeptKinds
    };
    struct NotKept
    {
        std::vector<std::string> names; // the first few
        std::size_t count = 0;
    };
    NotKept m_notKept[kNotKeptKinds];
    void NoteNotKept(int kind, YRyxNode& node);
    // The rotations of nodes of another Euler order than XYZ, written as Euler XYZ: each take's
    // curves converted for the length of its record (the scene's, for the write's takes); the names
    // of those nodes, every one, for the write's message.
    YRyxRotationOrderBake m_rotationBake;
    YRyxScene* m_scene = nullptr;
    // The node whose attribute is being written, for the notes of its mesh fields.
    YRyxNode* m_attributeNode = nullptr;
    void NoteMeshNotKept(int kind);
    std::vector<std::string> m_convertedRotations;
    // Of those, the nodes whose rotation limits the conversion leaves on the Euler XYZ angles.
    NotKept m_convertedLimits;
    // What the file's lack of a scaling offset and of geometric transforms moves, every node named:
    // the nodes placed otherwise (those of the offset and all below them), and the geometries.
    std::vector<std::string> m_unplacedNodes;
    std::vector<std::string> m_unplacedGeometries;
    void NoteConvertedRotation(YRyxNode& node);
    void WriteNodeTakeRecord(YRyxNode& node, const char* takeName) override;
    // The notes of a geometry: layers, texture alphas and blend modes, textures connected to the
    // node that no layer lists. (Surface shape names are noted as they are converted.)
    void NoteGeometryNotKept(YRyxNode& node);
    // The notes of a camera's, a light's or a geometry's textures' values the records have no field
    // for, set off what a new object holds.
    void NoteValuesNotKept(YRyxNode& node);
    // The materials written, for the remark on those no geometry's first layer holds.
    std::unordered_set<const YRyxMaterial*> m_writtenMaterials;
    // The scene's objects a version 5 file has no record for: generic nodes, control set plugs.
    void RemarkObjectsNotKept(YRyxScene& scene);
    void RemarkNotKept();
    // One clip's fields after "Type"; the embedding result, else true.
    bool WriteMediaClip(YString& fileName, bool embed, bool& converted);
    // The temporary TIFF copies this write made, deleted after the media section.
    std::vector<YString> m_temporaryClips;
};

} // namespace ryxsdk_600
