// YRyxGeometry: the base of meshes, NURBS surfaces and patches. Over control points and layers it
// holds the links of a skin, the named blend shapes (each animated by one channel per take of the
// geometry's node and shown as a property of that node) and the pivot that can be baked into the
// control points and normals.
#pragma once

#include <string>
#include <unordered_set>

#include "foundation/yarrayul.h"
#include "foundation/yerror.h"
#include "foundation/yryxxmatrix.h"
#include "foundation/ystringa.h"
#include "geometry/yryxgeometrybase.h"

namespace ryxsdk_600
{

class YFCurve;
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

    explicit YRyxGeometry(YRyxSdkManager& manager);
    // Destroys the links and shapes through the manager.
    ~YRyxGeometry() override;
    // Layers, control points, new links and shapes copied from the source's, and the pivot.
    YRyxGeometry& operator=(const YRyxGeometry& source);

    // --- links (owned) ---
    int GetLinkCount() const { return m_links.GetCount(); }
    // Null and error 0 out of range.
    YRyxLink* GetLink(int index);
    // Appends the link; its index.
    int AddLink(YRyxLink* link);

    // --- shapes (owned) ---
    int GetShapeCount() const { return m_shapes.GetCount(); }
    // Null and error 0 out of range.
    YRyxShape* GetShape(int index);
    const char* GetShapeName(int index);
    // Adds the shape under the name without surrounding blanks and, while attached, gives the node
    // its property and each take its channel. -1 with error 1 for null, 6 for a shape already
    // here, 7 for a blank name, 8 for a name in use.
    int AddShape(YRyxShape* shape, const char* name);
    // The curve of the shape's channel in the take; null and error 9 when there is none.
    YFCurve* GetShapeChannel(YRyxTakeNode* take, int index);

    // --- pivot ---
    YRyxXMatrix& GetPivot(YRyxXMatrix& pivot) const { return pivot = m_pivot; }
    void SetPivot(const YRyxXMatrix& pivot) { m_pivot = pivot; }
    // Transforms the control points by the pivot and layer 0's normals by its rotation; the pivot
    // stays. A pivot with a zero-length row has no rotation: the normals then stay as they are.
    void ApplyPivot();

    // --- attribute operations ---
    // Attaches, then gives the node a property for each shape.
    void SetNode(YRyxNode& node) override;
    // Each shape's channel in the take.
    void AddChannels(YRyxTakeNode* take) override;
    void RemoveChannels(YRyxTakeNode* take) override;

    YError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetLastErrorID(); }
    const char* GetLastErrorString() const { return m_error.GetLastErrorString(); }

private:
    void DestroyLinks();
    void DestroyShapes();
    void AddShapeChannel(YRyxTakeNode* take, int index);
    void AddShapeProperty(YRyxNode& node, const char* name);

    YArrayTemplate<YRyxLink*> m_links{16};
    YArrayTemplate<YRyxShape*> m_shapes{16};
    YArrayTemplate<YString*> m_shapeNames{16};
    // The shapes and their names again, hashed: adding stays flat with many shapes.
    std::unordered_set<YRyxShape*> m_shapeIndex;
    std::unordered_set<std::string> m_shapeNameIndex;
    YRyxXMatrix m_pivot;
    YError m_error;
};

} // namespace ryxsdk_600
