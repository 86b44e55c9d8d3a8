// What the 3DS, DXF and OBJ writers share: the baking of blend shapes and skin links into exported
// points (on the scene's default state), the meshes they make for their own use, the element-wise matrix steps of the skinning, the default
// local and global transforms of a node, the copy of a texture image beside the written file, and
// the walk over a node tree.
#pragma once

#include "foundation/yryxvector4.h"
#include "foundation/yryxxmatrix.h"
#include "foundation/ystringa.h"
#include "foundation/ytime.h"
#include "scene/yryxnode.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <initializer_list>
#include <string>
#include <unordered_set>
#include <vector>

namespace ryxsdk_600
{

class YObject;
class YProperty;
class YRyxMaterial;
class YRyxMesh;
class YRyxNode;
class YRyxNodeAttribute;
class YRyxSdkManager;
class YRyxTexture;

// Adds every shape's offset from the points, at its default weight (a percentage, so divided by
// 100), to the points; offsets are all taken against the points as given, so the shapes add up in
// any order. points holds one entry per control point of the mesh; points beyond a shorter shape
// keep their place. The node is not used.
void ComputeShapeDeformation(YRyxNode* node, YRyxMesh* mesh, YRyxVector4* points);

// Replaces the points by their skinned positions. The mode of link 0 governs every link; links
// without a linked node, weights of exactly 0 and indices outside the mesh's control points are
// skipped; a point no link moves keeps its position. global is the mesh node's global matrix.
void ComputeLinkDeformation(YRyxXMatrix& global, YRyxMesh* mesh, YRyxVector4* points);

// The same, with the weights given (percentages, by shape): for a mesh no node holds, whose shapes
// have no default weight of their own.
void ComputeShapeDeformation(const std::vector<double>& weights, YRyxMesh* mesh, YRyxVector4* points);

// The default weight of each shape of the node's geometry, in order.
std::vector<double> DefaultShapeWeights(YRyxNode* node);

// A mesh or material a writer makes for its own use (a triangulation, a copy), destroyed with its
// holder, so that a write never changes the scene's own objects on any road out.
// The value of a listed property that a file may store and a user may set (a number, flag,
// enumeration or colour), as numbers; none for any other, and none for one not stored or read-only.
std::vector<double> YRyxStoredValue(YProperty& property);
// The names of the listed values (numbers, flags, enumerations, colours) of properties that stand off
// their values in defaults (the list of a new object of the kind), but for the kept ones, after also
// when given, as a list ("Fog, DrawGroundProjection"): what a file with no place for them loses.
std::string OffDefaultValues(YObject* properties, YObject* defaults, std::initializer_list<const char*> kept,
                             const char* also = nullptr);

void DestroyWriterObject(YRyxSdkManager& manager, YRyxMesh* mesh);
void DestroyWriterObject(YRyxSdkManager& manager, YRyxMaterial* material);
void DestroyWriterObject(YRyxSdkManager& manager, YRyxNodeAttribute* attribute);
void DestroyWriterObject(YRyxSdkManager& manager, YRyxTexture* texture);
void DestroyWriterObject(YRyxSdkManager& manager, YRyxNode* node);
// A new node of the manager holding the attribute as a scene's node holds one (its channels at
// their defaults), the writer's to destroy with it; null, the attribute destroyed, when there is
// none or no node.
YRyxNode* HeldAttribute(YRyxSdkManager& manager, YRyxNodeAttribute* attribute);
template <class T> class YWriterOwned
{
public:
    explicit YWriterOwned(YRyxSdkManager& manager, T* object = nullptr) : m_manager(&manager), m_object(object) {}
    YWriterOwned(YWriterOwned&& other) noexcept : m_manager(other.m_manager), m_object(other.m_object)
    {
        other.m_object = nullptr;
    }
    YWriterOwned& operator=(YWriterOwned&& other) noexcept
    {
        if (this != &other)
        {
            Reset(other.m_object);
            m_manager = other.m_manager;
            other.m_object = nullptr;
        }
        return *this;
    }
    YWriterOwned(const YWriterOwned&) = delete;
    YWriterOwned& operator=(const YWriterOwned&) = delete;
    ~YWriterOwned() { Reset(); }
    void Reset(T* object = nullptr)
    {
        if (m_object && m_object != object) DestroyWriterObject(*m_manager, m_object);
        m_object = object;
    }
    T* Get() const { return m_object; }

private:
    YRyxSdkManager* m_manager;
    T* m_object;
};

// The triangulation of the node's mesh, patch or NURBS as a mesh of the writer's own (a converter
// made for the call), the node left as it is; null for any other attribute and for a surface that
// gives no points. Its shapes have no default weights: DefaultShapeWeights gives the node's.
YRyxMesh* TriangulatedCopy(YRyxSdkManager& manager, YRyxNode* node);
// The triangulations one write makes, by node: each node is held until they are cleared, so that
// no other node takes its place while a call-out destroys it.
class YWriterTriangulations
{
public:
    explicit YWriterTriangulations(YRyxSdkManager& manager) : m_manager(manager) {}
    // The node's triangulation (TriangulatedCopy) kept for it; false when there is none.
    bool Add(YRyxNode* node);
    // The mesh written for the node: its triangulation when it has one, else its own mesh.
    YRyxMesh* MeshOf(YRyxNode* node) const;
    // Destroys the triangulations and lets the nodes go.
    void Clear() { m_meshes.clear(); }

private:
    struct Entry
    {
        Entry(YRyxSdkManager& manager, YRyxNode* node, YRyxMesh* mesh)
            : hold(std::make_unique<YRyxTakeNodeContainer::Hold>(node)), mesh(manager, mesh)
        {
        }
        std::unique_ptr<YRyxTakeNodeContainer::Hold> hold;
        YWriterOwned<YRyxMesh> mesh; // destroyed before the node is let go
    };
    YRyxSdkManager& m_manager;
    std::unordered_map<const YRyxNode*, Entry> m_meshes;
};

// A copy of the mesh, no node's, made in the manager.
YRyxMesh* MeshCopy(YRyxSdkManager& manager, const YRyxMesh& mesh);

// All 16 elements times s.
void MatrixScale(YRyxXMatrix& m, double s);
// d added to elements 0, 5, 10 and 15.
void MatrixAddToDiagonal(YRyxXMatrix& m, double d);
// Each element of b added to the same element of a.
void MatrixAdd(YRyxXMatrix& a, YRyxXMatrix& b);

// "" when every number that places the node's geometry in a written file is finite (a rotation
// within kYRyxMaxWrittenRotation): the transforms of the node and its ancestors (with their current
// take's curves when takeCurves), the geometry's control points, what materials says of its
// materials' factors and colours (within what a material holds: YRyxUnheldMaterialNumber) and, when
// deformations are baked,
// its shapes' points, its skin links' weights and the transforms of their linked nodes, whose global
// matrix must have an inverse. Otherwise the first that is not, with the node and the field: the
// writers refuse such a scene, whose file would hold numbers that are none, or spread them.
// The nodes whose transforms were looked at go into checked, and are not looked at again.
// What of its materials a file keeps in the ranges of a material (YRyxUnheldMaterialNumber).
enum class YRyxWrittenMaterials
{
    eNone,
    eFactors,
    eFactorsAndColors
};
std::string UnwritableGeometryNumber(YRyxNode& node, bool deformations, bool takeCurves,
                                     YRyxWrittenMaterials materials, YTime period,
                                     std::unordered_set<const YRyxNode*>& checked);

// The node's placement in its parent with its default values, every part of its transform composed
// (YRyxDefaultLocalPlacement).
YRyxXMatrix GetLocalPosition(YRyxNode* node);
// The parent's global matrix times the node's local one, up to the root (YRyxWorldPlacement).
YRyxXMatrix GetGlobalPosition(YRyxNode* node);
// The node's default translation, rotation and scaling as its default take holds them (what a write's
// pivot bake keys there), else as its default values.
void DefaultTransform(YRyxNode* node, YRyxVector4& t, YRyxVector4& r, YRyxVector4& s);
// Where the node's geometry stands in the world: its global matrix and its geometric transform, shear
// and mirroring kept; the points a file of points in the world holds.
YRyxXMatrix GetGeometryPosition(YRyxNode* node);

// A mesh of at least one polygon: what the DXF, 3DS and OBJ files hold of a mesh.
bool HasPolygons(const YRyxMesh* mesh);

// What a file that holds no hierarchy says of the meshes it writes (those written says yes of) that
// stand below another node than the root: they come back at the top, each placed where it stood in the
// world. "" when there are none.
std::string FlattenedMeshesText(const char* format, YRyxNode* root,
                                const std::function<bool(YRyxNode*)>& written);

// What a file format holds of a mesh's layers beside its first layer's materials and textures.
enum EHeldLayers : unsigned
{
    eHeldNothing = 0,
    eHeldNormals = 1, // the first layer's normals, a normal per corner
    eHeldUVs = 2,     // the first layer's UVs
    eHeldPolygonMaterials = 4, // one material per polygon, or none on every polygon
};
// What a file says of the meshes it writes (meshOf gives each node's, or null) whose layers hold what
// the format does not (held: EHeldLayers): normals, the first UV set, the UV sets after it, vertex
// colours, polygon groups, materials that are not one per polygon and (one material per polygon
// held) later layers' materials other than the first layer's, one line per kind naming the meshes;
// and the meshes without polygons, which such a file does not hold. "" when nothing is left out.
std::string UncarriedLayersText(const char* format, YRyxNode* root, unsigned held,
                                const std::function<YRyxMesh*(YRyxNode*)>& meshOf);

// Copies the texture image into the folder of outputPath under its own file name; true when it is
// there afterwards. An existing file is never replaced (it counts as present); the source is taken
// by the rule every road that copies or embeds a file a scene names follows (YOpenMediaFile: a link
// followed, only a regular file that everyone may read and that reads as an image or a movie), and
// copied under a temporary name moved in place without replacing anything, with the source's
// permission bits under the umask. Failures append one line to message: "Unable to locate texture
// file" for a source that cannot be read, "Texture file ... not copied: " and the rule's reason for
// one it leaves out (refused is then set), "Error writing texture file" for the destination (also
// for a file name that is empty, "." or ".." or holds control characters). copiedTo, when given,
// receives the copy's path when this call made it (a writer whose write fails removes it again).
bool CopyTextureFile(const char* outputPath, const char* texturePath, YString& message,
                     bool* refused = nullptr, YString* copiedTo = nullptr);

// The node, then its subtree depth first, each node held while it is worked on; a loop, since a
// file can hold hierarchies deeper than the call stack.
template <class Visit> void WalkNodes(YRyxNode* root, Visit visit)
{
    struct Frame
    {
        explicit Frame(YRyxNode* n) : node(n), hold(n) {}
        YRyxNode* node;
        YRyxTakeNodeContainer::Hold hold;
        int next = 0;
    };
    std::deque<Frame> path;
    path.emplace_back(root);
    visit(root);
    while (!path.empty())
    {
        Frame& top = path.back();
        if (top.node->IsDestroyPending() || top.next >= top.node->GetChildCount(false))
        {
            path.pop_back();
            continue;
        }
        YRyxNode* child = top.node->GetChild(top.next++);
        if (!child) continue;
        path.emplace_back(child);
        visit(child);
    }
}

} // namespace ryxsdk_600
