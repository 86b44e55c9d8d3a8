// YRyxGeometry: the base of meshes, NURBS surfaces and patches. Over control points and layers it
// holds the links of a skin, the named blend shapes (each animated by one channel per take of the
// geometry's node and shown as a property of that node) and the pivot that can be baked into the
// control points and normals.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/yarrayul.h"
#include "foundation/yerror.h"
#include "foundation/yryxxmatrix.h"
#include "foundation/ystringa.h"
#include "geometry/yryxgeometrybase.h"

namespace ryxsdk_600
{

class YFCurve;
class YFCurveNode;
class YRyxEntity;
class YRyxLink;
class YRyxShape;
class YRyxTakeNode;

class YRyxGeometry : public YRyxGeometryBase
{
public:
    enum EError
    {
        eParameterOutOfRange = 0,
        eParameterIsNull = 1,
        eMaterialNotFound = 2,
        eMaterialAlreadyAdded = 3,
        eTextureNotFound = 4,
        eTextureAlreadyAdded = 5,
        eShapeAlreadyAdded = 6,
        eShapeNameIsInvalid = 7,
        eShapeNameIsAlreadyUsed = 8,
        eNoShapeCurveFound = 9,
    };

    // The display mode of NURBS surfaces and patches; any 32-bit value is kept (4 after a reset).
    enum ESurfaceMode : int
    {
    };

    explicit YRyxGeometry(YRyxSdkManager& manager);
    // Leaves the registry, then destroys the links and shapes through the manager (the shape
    // channels stay in the takes).
    ~YRyxGeometry() override;
    // Layers, control points, new links and shapes copied from the source's, and the pivot.
    YRyxGeometry& operator=(const YRyxGeometry& source);
    // This geometry's links destroyed, then a new link per source link.
    void CopyLinks(const YRyxGeometry& source);
    // This geometry's shapes cleared and destroyed, then a new shape per source shape under its name.
    void CopyShapes(const YRyxGeometry& source);

    // --- links (owned; a link destroyed by any road leaves the list) ---
    int GetLinkCount() const { return m_links.GetCount(); }
    // Null and error 0 out of range.
    YRyxLink* GetLink(int index);
    // Appends the link; its index.
    int AddLink(YRyxLink* link);
    // Takes the link out of the list and hands it back undestroyed; null and error 0 out of range.
    YRyxLink* RemoveLink(int index);
    // Empties the list without destroying the links.
    void ClearLink();

    // --- shapes (owned; a shape destroyed by any road leaves the list with its name, its channels
    // staying in the takes as when the geometry goes) ---
    int GetShapeCount() const { return m_shapes.GetCount(); }
    // Null and error 0 out of range.
    YRyxShape* GetShape(int index);
    const char* GetShapeName(int index);
    // Adds the shape under the name without surrounding blanks and, while attached, gives the node
    // its property and each take its channel; the shape joins the geometry's registry. -1 with
    // error 1 for null, 6 for a shape already here, 7 for a blank name, 8 for a name in use.
    int AddShape(YRyxShape* shape, const char* name);
    // Takes every shape's channel out of the node's takes (staying attached), takes the shapes out
    // of the registry and empties the list without destroying them.
    void ClearShape();
    // The curve of the shape's channel in the take; null and error 9 when there is none.
    YFCurve* GetShapeChannel(YRyxTakeNode* take, int index);
    // The default value of the shape's channel in the node's default take (single precision);
    // nothing without a node, error 9 without a curve.
    void SetDefaultShape(int index, double value);
    // 0 without a node or a curve.
    double GetDefaultShape(int index);

    // --- version 5 names, around writing and reading a version 5 file; nothing without a node ---
    // Renames the shapes and their channels in the take to the version 5 convention, recording
    // the names of the first take converted for the later ones and for the revert.
    void ConvertShapeNamesToV5Format(YRyxTakeNode* take);
    // Gives the shapes and their channels in the take their recorded names back.
    void RevertShapeNamesToV6Format(YRyxTakeNode* take);
    void ClearTemporaryShapeNames();
    // After a version 5 read: moves the curves of a version 5 channel into the channel named after
    // the shape (a surface's numbered channel too).
    void CleanShapeChannels(YRyxTakeNode* take);

    // --- pivot ---
    YRyxXMatrix& GetPivot(YRyxXMatrix& pivot) const { return pivot = m_pivot; }
    void SetPivot(const YRyxXMatrix& pivot) { m_pivot = pivot; }
    void CopyPivot(const YRyxGeometry& source) { m_pivot = source.m_pivot; }
    // Transforms the control points by the pivot and layer 0's normals by its rotation; the pivot
    // stays. A pivot with a zero-length row has no rotation: the normals then stay as they are.
    void ApplyPivot();
    // The rotation ApplyPivot turns normals by, as rows (row vector times it); false, and the
    // rows untouched, for a pivot with a zero-length row.
    bool GetPivotRotation(double rotation[3][3]) const;

    // --- attribute operations ---
    // Attaches, then gives the node a property for each shape; the shapes and the geometry join
    // the node's registry.
    void SetNode(YRyxNode& node) override;
    // Leaves the registry (geometry, then shapes), then detaches, taking the shape channels out of
    // the takes; the shape properties stay on the node.
    void UnsetNode() override;
    // Each shape's channel in the take.
    void AddChannels(YRyxTakeNode* take) override;
    void RemoveChannels(YRyxTakeNode* take) override;

    // Lists the materials and textures of the geometry and of its shapes in the registry (none
    // for null), after unlisting them from the one they were in. The node calls it as it moves
    // between registries, so the geometry always counts in its node's registry.
    void MoveToEntity(YRyxEntity* entity);

    YError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetLastErrorID(); }
    const char* GetLastErrorString() const { return m_error.GetLastErrorString(); }

protected:
    // U count times V count control points (0, 0, 0, 0), the grid of a surface or patch. A
    // negative count becomes 0; a grid beyond an int, or one the allocator refuses, leaves both
    // counts 0 and no points.
    void InitGrid(int& uCount, int& vCount);

private:
    friend class YRyxLink;
    friend class YRyxShape;

    void DestroyLinks();
    // A link or shape being destroyed: every entry of it goes.
    void ForgetLink(YRyxLink* link);
    void ForgetShape(YRyxShape* shape);
    // Takes this geometry once out of a link's or shape's holders.
    void Unhold(std::vector<YRyxGeometry*>& holders);
    // The shape's channel under a take's root curve node, made.
    void AddShapeChannel(YFCurveNode* root, int index);
    // Every shape's channel under a take's root curve node, deleted, but those of the kept names
    // (folded to capitals).
    void RemoveShapeChannels(YFCurveNode* root, const std::unordered_set<std::string>& kept = {});
    // ClearShape, the channels of the kept names staying in the takes.
    void ClearShapeKeeping(const std::unordered_set<std::string>& kept);
    void AddShapeProperty(YRyxNode& node, const char* name);
    // Renames a shape, keeping the name index in step.
    void RenameShape(int index, const YString& name);
    // The node's takes, each root curve node held while work calls out; stops when the geometry
    // leaves the node meanwhile.
    template <class Work> void ForEachTake(Work work);
    static void DestroyNames(YArrayTemplate<YString*>& names);

    YArrayTemplate<YRyxLink*> m_links{16};
    YArrayTemplate<YRyxShape*> m_shapes{16};
    YArrayTemplate<YString*> m_shapeNames{16};
    // The version 5 conversion's records, entry i for shape i.
    YArrayTemplate<YString*> m_v6ShapeNames{16};
    YArrayTemplate<YString*> m_v5ShapeNames{16};
    YArrayTemplate<YString*> m_v5ChannelNames{16};
    // The shapes and their names again, hashed: adding stays flat with many shapes.
    std::unordered_set<YRyxShape*> m_shapeIndex;
    std::unordered_multiset<std::string> m_shapeNameIndex;
    YRyxXMatrix m_pivot;
    YError m_error;
};

} // namespace ryxsdk_600
