// Shapes of both versions: the "Shape" block (the control points a shape moves, as offsets taken
// through the geometry pivot, and for meshes the offsets of their normals), its reading, and the
// version 5 names of shapes and their channels for the length of a version 5 write. An index or a
// triple of a "Shape" block that names nothing in the geometry is ignored.
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/yryxpropertyhandler.h"
#include "geometry/yryxgeometry.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxshape.h"
#include "io/ystreamoptionsryx.h"
#include "ryxfile/iryxobject.h"
#include "ryxformat/yryxformatfields.h"
#include "ryxformat/yryxmeshfields.h"
#include "ryxformat/yryxreaderryx.h"
#include "ryxformat/yryxwriterryx.h"
#include "ryxformat/yryxwriterryx6.h"
#include "scene/yryxnode.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

namespace
{
using Element = YRyxLayerElement;

// Layer 0's normals when they are by control point, direct, one per point; else null.
const YRyxLayerElementNormal* PointNormals(const YRyxGeometryBase& geometry)
{
    YRyxLayerElementNormal* normals = geometry.GetLayerCount() > 0 && const_cast<YRyxGeometryBase&>(geometry).GetLayer(0)
                                          ? const_cast<YRyxGeometryBase&>(geometry).GetLayer(0)->GetNormals()
                                          : nullptr;
    if (normals == nullptr || normals->mMappingMode != Element::eByControlPoint ||
        normals->mReferenceMode != Element::eDirect ||
        normals->mDirectArray.GetCount() != geometry.GetControlPointsCount())
        return nullptr;
    return normals;
}

// The positions where the shape's point differs from the geometry's in x, y or z (exactly), when
// both have as many points; else none.
std::vector<int> ShapeValidIndices(const YRyxShape& shape, const YRyxGeometry& geometry)
{
    std::vector<int> indices;
    const int count = geometry.GetControlPointsCount();
    if (shape.GetControlPointsCount() != count) return indices;
    const YRyxVector4* s = shape.GetControlPoints();
    const YRyxVector4* g = geometry.GetControlPoints();
    for (int i = 0; i < count; ++i)
        if (s[i].mData[0] != g[i].mData[0] || s[i].mData[1] != g[i].mData[1] || s[i].mData[2] != g[i].mData[2])
            indices.push_back(i);
    return indices;
}

YRyxVector4 ThroughPivot(const YRyxVector4& p, const YRyxXMatrix& pivot)
{
    YRyxVector4 out;
    for (int c = 0; c < 3; ++c)
        out.mData[c] = YRyxThroughPivot(p, pivot, c);
    return out;
}

void WriteShapeBlock(IRyxObject& file, YRyxShape& shape, const char* name, YRyxGeometry& geometry)
{
    std::vector<int> indices = ShapeValidIndices(shape, geometry);
    // No point moved, or another number of points: one index 0 with a zero offset.
    const bool moved = !indices.empty();
    if (!moved) indices.assign(1, 0);
    YRyxXMatrix pivot;
    geometry.GetPivot(pivot);
    file.FieldWriteBegin("Shape");
    file.FieldWriteC(name != nullptr ? name : "");
    YRyxWriteBlockAndEnd(
        file,
        [&]
        {
            file.FieldWriteBegin("Indexes");
            for (int index : indices)
                file.FieldWriteI(index);
            file.FieldWriteEnd();
            file.FieldWriteBegin("Vertices");
            for (int index : indices)
            {
                YRyxVector4 offset;
                if (moved)
                {
                    const YRyxVector4 s = ThroughPivot(shape.GetControlPoints()[index], pivot);
                    const YRyxVector4 g = ThroughPivot(geometry.GetControlPoints()[index], pivot);
                    for (int c = 0; c < 3; ++c)
                        offset.mData[c] = s.mData[c] - g.mData[c];
                }
                for (int c = 0; c < 3; ++c)
                    file.FieldWriteD(moved ? offset.mData[c] : 0.0);
            }
            file.FieldWriteEnd();
            if (geometry.GetAttributeType() != YRyxNodeAttribute::eMesh) return;
            const YRyxLayerElementNormal* g = PointNormals(geometry);
            const YRyxLayerElementNormal* s = PointNormals(shape);
            file.FieldWriteBegin("Normals");
            for (int index : indices)
            {
                const bool real = g != nullptr && s != nullptr && index < g->mDirectArray.GetCount() &&
                                  index < s->mDirectArray.GetCount();
                for (int c = 0; c < 3; ++c)
                    file.FieldWriteD(real ? s->mDirectArray[index].mData[c] - g->mDirectArray[index].mData[c] : 0.0);
            }
            file.FieldWriteEnd();
        });
}

// Calls visit for every node below and including the root, children before their parent, each
// node on the way down held; without a stack frame per level.
template <class Visit> void ForEachNodeChildrenFirst(YRyxNode* root, Visit visit)
{
    if (root == nullptr) return;
    struct Level
    {
        YRyxNode* node;
        int next;
    };
    std::vector<Level> path{{root, 0}};
    std::deque<YRyxTakeNodeContainer::Hold> holds;
    holds.emplace_back(root);
    while (!path.empty())
    {
        Level& level = path.back();
        // The count asked again at each step, as a call-out may have changed the children.
        if (level.next < level.node->GetChildCount())
        {
            YRyxNode* child = level.node->GetChild(level.next++);
            if (child == nullptr) continue;
            path.push_back({child, 0});
            holds.emplace_back(child);
            continue;
        }
        visit(*level.node);
        path.pop_back();
        holds.pop_back();
    }
}
} // namespace

// A shape's weight lives in its channel of the default take (SetDefaultShape, a version 5 file), and
// a version 6 file holds it as the shape's property: each shape property of the node gets its
// channel's value. Returns the properties changed with their values before.
void YRyxPropertyFromDefaultTake(YObject& handler, YRyxNode& node, const char* name,
                                 std::vector<std::pair<YProperty*, double>>& kept)
{
    YRyxTakeNode* take = node.GetDefaultTakeNode();
    YFCurveNode* root = take != nullptr ? take->GetYFCurveNode() : nullptr;
    YFCurveNode* channel = root != nullptr && name != nullptr ? root->FindRecursive(name) : nullptr;
    YFCurve* curve = channel != nullptr ? channel->FCurveGet() : nullptr;
    YProperty* property = curve != nullptr ? handler.FindPropertyByName(name) : nullptr;
    if (property == nullptr || property->AsDouble() == double(curve->GetValue())) return;
    kept.emplace_back(property, property->AsDouble());
    property->SetDouble(curve->GetValue());
}

std::vector<std::pair<YProperty*, double>> YRyxShapePropertiesFromDefaultTake(YRyxNode& node)
{
    std::vector<std::pair<YProperty*, double>> kept;
    YRyxGeometry* geometry = node.GetGeometry();
    YRyxPropertyHandler* handler = node.GetPropertyHandler();
    for (int i = 0; geometry != nullptr && handler != nullptr && i < geometry->GetShapeCount(); ++i)
        YRyxPropertyFromDefaultTake(*handler, node, geometry->GetShapeName(i), kept);
    return kept;
}

void YRyxWriterRyx::WriteYRyxShape(YRyxShape& shape, const char* name, YRyxGeometry& geometry)
{
    WriteShapeBlock(*m_file, shape, name, geometry);
}

void YRyxWriterRyx6::WriteYRyxShape(YRyxShape& shape, const char* name, YRyxGeometry& geometry)
{
    WriteShapeBlock(*m_file, shape, name, geometry);
}

void YRyxWriterRyx::ConvertShapeNamesToV5Format(YRyxNode* root)
{
    ForEachNodeChildrenFirst(root,
                             [&](YRyxNode& node)
                             {
                                 YRyxGeometry* geometry = node.GetGeometry();
                                 if (geometry == nullptr) return;
                                 YRyxNodeAttribute::Hold hold(geometry);
                                 // A surface's shapes take numbered names in the file.
                                 if (geometry->GetAttributeType() != YRyxNodeAttribute::eMesh)
                                     for (int i = 0; i < geometry->GetShapeCount(); ++i)
                                     {
                                         const std::string numbered =
                                             std::string(i + 1 < 10 ? "Shape 0" : "Shape ") + std::to_string(i + 1);
                                         const char* name = geometry->GetShapeName(i);
                                         if (name != nullptr && numbered == name) continue;
                                         NoteNotKept(eNotKeptShapeNames, node);
                                         break;
                                     }
                                 geometry->ClearTemporaryShapeNames();
                                 for (int t = 0; t < node.GetTakeNodeCount() && !geometry->IsDestroyPending(); ++t)
                                     geometry->ConvertShapeNamesToV5Format(node.GetTakeNode(t));
                             });
}

void YRyxWriterRyx::RevertShapeNamesToV6Format(YRyxNode* root)
{
    ForEachNodeChildrenFirst(root,
                             [](YRyxNode& node)
                             {
                                 YRyxGeometry* geometry = node.GetGeometry();
                                 if (geometry == nullptr) return;
                                 YRyxNodeAttribute::Hold hold(geometry);
                                 for (int t = 0; t < node.GetTakeNodeCount() && !geometry->IsDestroyPending(); ++t)
                                     geometry->RevertShapeNamesToV6Format(node.GetTakeNode(t));
                                 geometry->ClearTemporaryShapeNames();
                             });
}

bool YRyxReaderRyx::ReadYRyxGeometryShapes(YRyxGeometry& geometry)
{
    if (!m_options->GetOption(YStreamOptionsRyx::eShapes)) return true;
    YRyxNodeAttribute::Hold hold(&geometry);
    IRyxObject& file = *m_file;
    for (int i = file.FieldGetInstanceCount("Shape"); i > 0 && !geometry.IsDestroyPending(); --i)
    {
        if (!file.FieldReadBegin("Shape")) break;
        const YString name = file.FieldReadC();
        if (YRyxShape* shape = m_manager.CreateYRyxShape())
        {
            ReadYRyxShape(*shape, geometry);
            if (geometry.AddShape(shape, name.ToChars()) < 0) m_manager.DestroyYRyxShape(shape);
        }
        file.FieldReadEnd();
    }
    return true;
}

bool YRyxReaderRyx::ReadYRyxShape(YRyxShape& shape, YRyxGeometry& geometry)
{
    IRyxObject& file = *m_file;
    YRyxReadBlock block(file);
    if (!block.Entered()) return true;
    std::vector<int> indices;
    if (file.FieldReadBegin("Indexes"))
    {
        indices.resize(std::size_t(std::max(file.FieldReadGetCount(), 0)));
        for (int& index : indices)
            index = file.FieldReadI();
        file.FieldReadEnd();
    }
    // Only the triples that have an index, and only indices inside the array, are applied.
    const auto addTriples = [&](const char* name, YRyxVector4* values, int count)
    {
        if (!file.FieldReadBegin(name)) return false;
        const int triples = std::min(file.FieldReadGetCount() / 3, int(indices.size()));
        for (int i = 0; i < triples; ++i)
        {
            double offset[3];
            for (double& value : offset)
                value = file.FieldReadD();
            const int index = indices[std::size_t(i)];
            if (index < 0 || index >= count) continue;
            for (int c = 0; c < 3; ++c)
                values[index].mData[c] += offset[c];
        }
        file.FieldReadEnd();
        return true;
    };
    if (file.FieldGetInstanceCount("Vertices") > 0)
    {
        shape.Copy(static_cast<const YRyxGeometryBase&>(geometry));
        addTriples("Vertices", shape.GetControlPoints(), shape.GetControlPointsCount());
    }
    if (geometry.GetAttributeType() != YRyxNodeAttribute::eMesh) return true;
    if (shape.GetLayerCount() == 0) shape.CreateLayer();
    YRyxLayer* layer = shape.GetLayer(0);
    if (layer->GetNormals() == nullptr) layer->SetNormals(new YRyxLayerElementNormal);
    YRyxLayerElementNormal* normals = layer->GetNormals();
    normals->mMappingMode = Element::eByControlPoint;
    normals->mReferenceMode = Element::eDirect;
    normals->mDirectArray.Clear();
    if (YRyxLayerElementNormal* source = geometry.GetLayerCount() > 0 && geometry.GetLayer(0) ? geometry.GetLayer(0)->GetNormals() : nullptr)
        normals->mDirectArray = source->mDirectArray;
    if (normals->mDirectArray.GetCount() > 0)
        addTriples("Normals", &normals->mDirectArray[0], normals->mDirectArray.GetCount());
    return true;
}

} // namespace ryxsdk_600
