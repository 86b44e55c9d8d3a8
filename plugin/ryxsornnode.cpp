// The plug-in's SDK node.
#include "plugin/ryxsornnode.h"

#include "plugin/ryxsornsdkmanager.h"

using namespace ryxsdk_600;

RyxSornNode::RyxSornNode(RyxSornSdkManager& manager, const char* name)
    : YRyxNode(manager, name), mUserPropertyAttributeNames(20)
{
}

RyxSornNode::~RyxSornNode()
{
    // The set holds each string as a plain reference and is cast back to YString here to free it;
    // Clear then drops the entries, which by now point at freed strings.
    for (int i = mUserPropertyAttributeNames.GetCount(); i-- > 0;)
        delete reinterpret_cast<YString*>(mUserPropertyAttributeNames.GetFromIndex(i));
    mUserPropertyAttributeNames.Clear();
}

void RyxSornNode::SetDagPath(const HDagPath* path)
{
    // Copied, so the caller's path need not outlive the call.
    if (path) m_path = *path;
    m_pathSet = path != nullptr;
}

HDagPath* RyxSornNode::GetDagPath()
{
    // Points into the node itself: it dies with the node, and a later SetDagPath changes what it
    // shows.
    return m_pathSet ? &m_path : nullptr;
}

void RyxSornNode::SetShapeObject(const HObject* object)
{
    if (object) m_shape = *object;
    m_shapeSet = object != nullptr;
}

HObject* RyxSornNode::GetShapeObject()
{
    return m_shapeSet ? &m_shape : nullptr;
}

void RyxSornNode::SetRelativePivot(const double* pivot)
{
    // Reads three doubles, so the pointer must not be null.
    for (int i = 0; i < 3; ++i)
        m_relativePivot[i] = pivot[i];
}

void RyxSornNode::SetGlobalTranslation(const YgeTVector& t)
{
    m_globalTranslation.X = t.X;
    m_globalTranslation.Y = t.Y;
    m_globalTranslation.Z = t.Z;
}

void RyxSornNode::SetGlobalRotation(const YgeRVector& r)
{
    m_globalRotation.X = r.X;
    m_globalRotation.Y = r.Y;
    m_globalRotation.Z = r.Z;
}

void RyxSornNode::SetGlobalScaling(const YgeSVector& s)
{
    // The fourth component is not copied and keeps its initial 0.0, whatever s carries.
    m_globalScaling.X = s.X;
    m_globalScaling.Y = s.Y;
    m_globalScaling.Z = s.Z;
}
