// What the 3DS, DXF and OBJ writers share: the baking of blend shapes and skin links into exported
// points (on the scene's default state), the element-wise matrix steps of the skinning, the default
// local and global transforms of a node, the copy of a texture image beside the written file, and
// the walk over a node tree.
#pragma once

#include "foundation/yryxvector4.h"
#include "foundation/yryxxmatrix.h"
#include "foundation/ystringa.h"
#include "scene/yryxnode.h"

#include <deque>

namespace ryxsdk_600
{

class YRyxMesh;
class YRyxNode;
class YRyxSdkManager;

// Adds every shape's offset from the points, at its default weight (a percentage, so divided by
// 100), to the points; offsets are all taken against the points as given, so the shapes add up in
// any order. points holds one entry per control point of the mesh; points beyond a shorter shape
// keep their place. The node is not used.
void ComputeShapeDeformation(YRyxNode* node, YRyxMesh* mesh, YRyxVector4* points);

// Replaces the points by their skinned positions. The mode of link 0 governs every link; links
// without a linked node, weights of exactly 0 and indices outside the mesh's control points are
// skipped; a point no link moves keeps its position. global is the mesh node's global matrix.
void ComputeLinkDeformation(YRyxXMatrix& global, YRyxMesh* mesh, YRyxVector4* points);

// Replaces the node's mesh, patch or NURBS by its triangulation (a converter made for the call) and
// gives the new geometry's shapes the default weights the old ones had: the triangulation carries
// the shape curves of the other takes only, and the baking reads the default ones. False, with the
// node unchanged, when there was nothing to triangulate.
bool TriangulateKeepingShapeWeights(YRyxSdkManager& manager, YRyxNode* node);

// All 16 elements times s.
void MatrixScale(YRyxXMatrix& m, double s);
// d added to elements 0, 5, 10 and 15.
void MatrixAddToDiagonal(YRyxXMatrix& m, double d);
// Each element of b added to the same element of a.
void MatrixAdd(YRyxXMatrix& a, YRyxXMatrix& b);

// The node's default translation, rotation (Euler XYZ, degrees) and scaling as a matrix.
YRyxXMatrix GetLocalPosition(YRyxNode* node);
// The parent's global matrix times the node's local one, up to the root.
YRyxXMatrix GetGlobalPosition(YRyxNode* node);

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
