// Geometries: links, shapes with their channels and node properties, pivot, assignment.
#include "geometry/yryxgeometry.h"

#include <cmath>

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "foundation/ymathutils.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxlink.h"
#include "geometry/yryxshape.h"
#include "objectmodel/ydatatypes.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/yryxpropertyhandler.h"
#include "scene/yryxnode.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

namespace
{

const char* const kErrorTable[] = {
    "Parameter out of range.", "Parameter is NULL.",        "Material not found.",          "Material already added.",
    "Texture not found.",      "Texture already added.",    "Shape already added.",         "Shape name is invalid.",
    "Shape name is already used.", "No shape curve found.",
};

// Channel colours of shapes, by position modulo 20.
const float kShapeColors[20][3] = {
    {1.0f, 0.0f, 0.0f},    {0.0f, 1.0f, 0.0f},    {0.0f, 0.0f, 1.0f},     {1.0f, 1.0f, 0.0f},
    {0.0f, 1.0f, 1.0f},    {1.0f, 0.0f, 1.0f},    {0.47f, 0.0f, 0.0f},    {0.3f, 0.61f, 0.0f},
    {0.51f, 0.75f, 1.0f},  {1.0f, 0.49f, 0.0f},   {0.57f, 0.0f, 1.0f},    {1.0f, 0.78f, 1.0f},
    {0.0f, 0.35f, 0.0f},   {1.0f, 0.98f, 0.61f},  {0.65f, 0.49f, 0.31f},  {0.8f, 0.8f, 0.8f},
    {0.78f, 1.0f, 0.61f},  {1.0f, 0.86f, 0.73f},  {0.37f, 0.0f, 0.37f},   {0.65f, 0.65f, 0.0f},
};

// The rotation of the pivot's linear part as Euler XYZ rotation rows; false when a row has no
// length (a zero scale), which leaves no rotation to take.
bool PivotRotation(const YRyxXMatrix& pivot, double rotation[3][3])
{
    double rows[3][3];
    double lengths[3];
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            rows[r][c] = pivot.Get(r, c);
        lengths[r] = std::sqrt(rows[r][0] * rows[r][0] + rows[r][1] * rows[r][1] + rows[r][2] * rows[r][2]);
        if (!(lengths[r] > 0.0) || !std::isfinite(lengths[r])) return false;
    }
    const double cross[3] = {rows[0][1] * rows[1][2] - rows[0][2] * rows[1][1],
                             rows[0][2] * rows[1][0] - rows[0][0] * rows[1][2],
                             rows[0][0] * rows[1][1] - rows[0][1] * rows[1][0]};
    const double sign = cross[0] * rows[2][0] + cross[1] * rows[2][1] + cross[2] * rows[2][2] < 0.0 ? -1.0 : 1.0;
    double unit[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            unit[r * 4 + c] = rows[r][c] / (sign * lengths[r]);
    double degrees[3];
    YmRtoVXYZ(degrees, unit);
    const double k = 0.017453292519943295;
    const double cx = std::cos(degrees[0] * k), sx = std::sin(degrees[0] * k);
    const double cy = std::cos(degrees[1] * k), sy = std::sin(degrees[1] * k);
    const double cz = std::cos(degrees[2] * k), sz = std::sin(degrees[2] * k);
    const double result[3][3] = {{cy * cz, cy * sz, -sy},
                                 {sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy},
                                 {cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rotation[r][c] = result[r][c];
    return true;
}

} // namespace

YRyxGeometry::YRyxGeometry(YRyxSdkManager& manager)
    : YRyxGeometryBase(manager), m_error(kErrorTable, int(sizeof(kErrorTable) / sizeof(kErrorTable[0])))
{
}

YRyxGeometry::~YRyxGeometry()
{
    DestroyLinks();
    DestroyShapes();
}

void YRyxGeometry::DestroyLinks()
{
    while (m_links.GetCount() > 0)
        GetSdkManager().DestroyYRyxLink(m_links.RemoveLast());
}

void YRyxGeometry::DestroyShapes()
{
    // Shape channels stay in the takes; the caller removes them where it must.
    m_shapeIndex.clear();
    m_shapeNameIndex.clear();
    while (m_shapes.GetCount() > 0)
    {
        delete m_shapeNames.RemoveLast();
        GetSdkManager().DestroyYRyxShape(m_shapes.RemoveLast());
    }
}

YRyxGeometry& YRyxGeometry::operator=(const YRyxGeometry& source)
{
    if (&source == this) return *this;
    Hold hold(this);
    CopyLayers(source);
    Copy(source);
    DestroyLinks();
    for (int i = 0; i < source.m_links.GetCount(); ++i)
    {
        YRyxLink* link = GetSdkManager().CreateYRyxLink();
        if (!link) continue;
        *link = *source.m_links[i];
        AddLink(link);
    }
    // Channels of the old shapes leave the takes of the node first.
    if (YRyxNode* node = GetNode())
        for (int t = 0; t < node->GetTakeNodeCount(); ++t)
            RemoveChannels(node->GetTakeNode(t));
    DestroyShapes();
    for (int i = 0; i < source.m_shapes.GetCount(); ++i)
    {
        YRyxShape* shape = GetSdkManager().CreateYRyxShape();
        if (!shape) continue;
        *shape = *source.m_shapes[i];
        if (AddShape(shape, static_cast<const char*>(*source.m_shapeNames[i])) < 0) GetSdkManager().DestroyYRyxShape(shape);
    }
    m_pivot = source.m_pivot;
    return *this;
}

YRyxLink* YRyxGeometry::GetLink(int index)
{
    if (m_links.ValidateIndex(index)) return m_links[index];
    m_error.SetLastErrorID(eParameterOutOfRange);
    return nullptr;
}

int YRyxGeometry::AddLink(YRyxLink* link)
{
    return AddDoubling(m_links, link);
}

YRyxShape* YRyxGeometry::GetShape(int index)
{
    if (m_shapes.ValidateIndex(index)) return m_shapes[index];
    m_error.SetLastErrorID(eParameterOutOfRange);
    return nullptr;
}

const char* YRyxGeometry::GetShapeName(int index)
{
    if (m_shapeNames.ValidateIndex(index)) return static_cast<const char*>(*m_shapeNames[index]);
    m_error.SetLastErrorID(eParameterOutOfRange);
    return nullptr;
}

int YRyxGeometry::AddShape(YRyxShape* shape, const char* name)
{
    if (!shape)
    {
        m_error.SetLastErrorID(eParameterIsNull);
        return -1;
    }
    if (m_shapeIndex.count(shape))
    {
        m_error.SetLastErrorID(eShapeAlreadyAdded);
        return -1;
    }
    const YString trimmed = YString(name ? name : "").UnPad(YString::ePadBoth);
    if (trimmed.IsEmpty())
    {
        m_error.SetLastErrorID(eShapeNameIsInvalid);
        return -1;
    }
    if (m_shapeNameIndex.count(static_cast<const char*>(trimmed)))
    {
        m_error.SetLastErrorID(eShapeNameIsAlreadyUsed);
        return -1;
    }
    const int index = AddDoubling(m_shapes, shape);
    AddDoubling(m_shapeNames, new YString(trimmed));
    m_shapeIndex.insert(shape);
    m_shapeNameIndex.insert(static_cast<const char*>(trimmed));
    if (YRyxNode* node = GetNode())
    {
        // The property and the channels call out: the node and this geometry are held, and the
        // loop stops when the geometry leaves the node meanwhile.
        Hold hold(this);
        YRyxTakeNodeContainer::Hold holdNode(node);
        AddShapeProperty(*node, static_cast<const char*>(trimmed));
        for (int t = 0; GetNode() == node && t < node->GetTakeNodeCount(); ++t)
            AddShapeChannel(node->GetTakeNode(t), index);
    }
    return index;
}

void YRyxGeometry::AddShapeProperty(YRyxNode& node, const char* name)
{
    YRyxPropertyHandler* handler = node.GetPropertyHandler();
    if (!handler || handler->FindPropertyByName(name)) return;
    YDataType* type = YDataTypeShape::DataType;
    YProperty* property = handler->CreatePropertyFromType(name, DataTypeToPropertyType(type), type, true, false, nullptr);
    if (!property) return;
    property->ModifyPropertyFlag(ePropertyFlagAnimated, true);
    property->SetDouble(0.0);
}

void YRyxGeometry::AddShapeChannel(YRyxTakeNode* take, int index)
{
    if (!take || !take->GetYFCurveNode() || !m_shapeNames.ValidateIndex(index)) return;
    const YString& name = *m_shapeNames[index];
    // The channel's new curve is announced to its listeners, which may destroy the take: the
    // channel is held until its curve has its colour.
    YFCurveNode* channel = take->GetYFCurveNode()->FindOrCreate(static_cast<const char*>(name), false);
    YFCurveNode::Hold holdChannel(channel);
    if (channel && !channel->FCurveGet()) channel->FCurveSet(YFCurveCreate(), false);
    if (channel && channel->FCurveGet()) channel->FCurveGet()->SetColor(kShapeColors[index % 20]);
}

YFCurve* YRyxGeometry::GetShapeChannel(YRyxTakeNode* take, int index)
{
    YFCurveNode* root = take ? take->GetYFCurveNode() : nullptr;
    YFCurveNode* channel =
        root && m_shapeNames.ValidateIndex(index) ? root->FindRecursive(static_cast<const char*>(*m_shapeNames[index])) : nullptr;
    YFCurve* curve = channel ? channel->FCurveGet() : nullptr;
    if (!curve) m_error.SetLastErrorID(eNoShapeCurveFound);
    return curve;
}

void YRyxGeometry::SetNode(YRyxNode& node)
{
    Hold hold(this);
    YRyxTakeNodeContainer::Hold holdNode(&node);
    YRyxGeometryBase::SetNode(node);
    for (int i = 0; GetNode() == &node && i < m_shapeNames.GetCount(); ++i)
        AddShapeProperty(node, static_cast<const char*>(*m_shapeNames[i]));
}

void YRyxGeometry::AddChannels(YRyxTakeNode* take)
{
    for (int i = 0; i < m_shapes.GetCount(); ++i)
        AddShapeChannel(take, i);
}

void YRyxGeometry::RemoveChannels(YRyxTakeNode* take)
{
    YFCurveNode* root = take ? take->GetYFCurveNode() : nullptr;
    if (!root) return;
    for (int i = 0; i < m_shapeNames.GetCount(); ++i)
    {
        const int position = root->Find(static_cast<const char*>(*m_shapeNames[i]));
        if (position >= 0) root->Delete(position);
    }
}

void YRyxGeometry::ApplyPivot()
{
    YRyxVector4* points = GetControlPoints();
    for (int i = 0; i < GetControlPointsCount(); ++i)
    {
        const double x = points[i].mData[0], y = points[i].mData[1], z = points[i].mData[2];
        for (int c = 0; c < 3; ++c)
            points[i].mData[c] = x * m_pivot.Get(0, c) + y * m_pivot.Get(1, c) + z * m_pivot.Get(2, c) + m_pivot.Get(3, c);
    }
    YRyxLayerElementTemplate<YRyxVector4>* normals = GetNormalsElement();
    double rotation[3][3];
    if (!normals || !PivotRotation(m_pivot, rotation)) return;
    for (int i = 0; i < normals->mDirectArray.GetCount(); ++i)
    {
        YRyxVector4& normal = normals->mDirectArray[i];
        const double x = normal.mData[0], y = normal.mData[1], z = normal.mData[2];
        for (int c = 0; c < 3; ++c)
            normal.mData[c] = x * rotation[0][c] + y * rotation[1][c] + z * rotation[2][c];
    }
}

} // namespace ryxsdk_600
